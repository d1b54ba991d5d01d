// The gallery of the scroll box and its neighbours, shared by the reviewed screenshots, the leak test
// and the timed report: scroll boxes framed by the window's border, by a custom bevel and by an edge
// (transparent, over a form-level provider's background), each holding channel rows. UseScrollGallery
// exercises the rest: scrolling line by line, windows freed out of view and given back
// (SaveResources), a hint, both file dialogs (answered through the class library's modal hook) and
// a form display switching between hosted forms.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOFileDialogs.h"
#include "components/controls/KWOFormDisplay.h"
#include "components/controls/KWOScrollBox.h"
#include "components/controls/KWOUnicodeControls.h"
#include "tests/components/controls/ControlsGallery.h"

#include <string>
#include <vector>

struct TScrollGallery {
  TForm* Form = nullptr;
  std::vector<TKWOScrollBox*> Boxes;  // window border, custom bevel, transparent edge
  std::vector<TPanel*> Rows;          // the rows of the first box
};

// A row of a channel: a raised panel with its caption, 24 pixels high, its width given.
inline TPanel* MakeGalleryRow(TComponent* owner, TWinControl* parent, int index, int width) {
  auto* row = new TPanel(owner);
  row->SetParent(parent);
  row->SetBounds(0, index * 24, width, 24);
  std::u16string caption = u"Канал ";
  for (char c : std::to_string(index + 1)) caption += static_cast<char16_t>(c);
  row->SetWideText(UnicodeString(caption));
  return row;
}

inline TScrollGallery MakeScrollGallery() {
  TScrollGallery g;
  g.Form = new TForm(nullptr);
  g.Form->SetBorderStyle(bsDialog);
  g.Form->SetCaption(u8"Прокрутка");
  g.Form->SetBounds(80, 80, 560, 240);
  g.Form->Font()->SetName("Tahoma");
  g.Form->Font()->SetHeight(-11);
  new TGalleryBackProvider(g.Form, 560, 240);

  const auto box = [&](int left, const char* name) {
    auto* b = new TKWOScrollBox(g.Form);
    b->SetName(name);
    b->SetParent(g.Form);
    b->SetBounds(left, 10, 170, 180);
    g.Boxes.push_back(b);
    return b;
  };
  TKWOScrollBox* windows = box(10, "WindowBorder");
  for (int i = 0; i < 32; ++i) g.Rows.push_back(MakeGalleryRow(g.Form, windows, i, 148));

  TKWOScrollBox* custom = box(190, "CustomBevel");
  custom->Bevel()->SetMode(bmCustom);
  custom->Bevel()->SetStyleOuter(bvRaised);
  custom->Bevel()->SetStyleInner(bvLowered);
  custom->Bevel()->SetBorderWidth(2);
  for (int i = 0; i < 12; ++i) MakeGalleryRow(g.Form, custom, i, 140);

  TKWOScrollBox* glass = box(370, "TransparentEdge");
  glass->Bevel()->SetMode(bmEdge);
  glass->Bevel()->SetEdgeStyle(etSunken);
  glass->SetTransparent(true);
  for (int i = 0; i < 3; ++i) {
    auto* dot = new TGalleryDot(g.Form);
    dot->SetParent(glass);
    dot->SetBounds(10, 10 + i * 50, 120, 40);
    dot->SetTransparent(i != 1);
    dot->SetColor(clTeal);
  }

  g.Form->Show();
  SetForegroundWindow(g.Form->Handle());
  Application->ProcessMessages();
  return g;
}

inline void FreeScrollGallery(const TScrollGallery& g) { delete g.Form; }

// Uses every part once (see the top of this file).
inline void UseScrollGallery(TScrollGallery& g) {
  for (TKWOScrollBox* box : g.Boxes) {
    box->SetDelta(2);
    for (int i = 0; i < 6; ++i) SendMessageW(box->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(box->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
    SendMessageW(box->Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
    SendMessageW(box->Handle(), WM_HSCROLL, SB_ENDSCROLL, 0);
  }
  TKWOScrollBox* rows = g.Boxes.front();
  rows->SetSaveResources(true);
  rows->VertScrollBar()->SetIncrement(24);
  for (int i = 0; i < 10; ++i) SendMessageW(rows->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  Application->ProcessMessages();  // the box's window made again
  SendMessageW(rows->Handle(), WM_VSCROLL, SB_TOP, 0);
  rows->SetSaveResources(false);

  auto* hint = new TKWOHintWindow(g.Form);
  hint->ActivateHint(TRect(100, 100, 200, 120), UnicodeString(u"Подсказка ✓"));
  hint->ReleaseHandle();
  delete hint;

  {
    TModalScript script;
    script.ChooseFile("C:\\data.csv");
    script.Answer(0);
    TKWOOpenDialog open(g.Form);
    open.Execute();
    TKWOSaveDialog save(g.Form);
    save.Execute();
  }

  auto* display = new TKWOFormDisplay(g.Form);
  display->SetParent(g.Form);
  display->SetBounds(10, 10, 200, 100);
  display->SetHookWindowProc(true);
  for (int i = 0; i < 3; ++i) {
    auto* hosted = new TForm(display);
    MakeGalleryRow(hosted, hosted, 0, 80);
    display->AddForm(hosted, i == 0);
  }
  display->SelectNextForm(true);
  display->SetPosition(fdpCenter);
  display->Execute(new TForm(g.Form));
  delete display;
  RedrawWindow(g.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->ProcessMessages();
}
