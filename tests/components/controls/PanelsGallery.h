// The gallery of the library's panels, group boxes, button groups and labels, shared by the
// reviewed screenshots, the leak test and the timed report: simple panels in each bevel mode, a
// parent panel whose image shows through transparent labels, group boxes with captions on the four
// sides, radio and check groups as the main window places them, and labels with a bevel, a 3D
// caption and turned text, and a status bar with a text panel, a panel control and a stretched last
// panel, and a button panel of five buttons in a grid. UsePanelsGallery exercises it (clicks, focus through the groups, twinkling, back bitmaps
// rebuilt by resizing, tracing switched off, the status bar's panel controls and messages).
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/ImgList.h"
#include "components/controls/KWOButtonPanel.h"
#include "components/controls/KWOCheckGroup.h"
#include "components/controls/KWOGroupBox.h"
#include "components/controls/KWOLabel.h"
#include "components/controls/KWOParentPanel.h"
#include "components/controls/KWORadioGroup.h"
#include "components/controls/KWOSimplePanel.h"
#include "components/controls/KWOStatusBar.h"

#include <string>
#include <type_traits>
#include <vector>

struct TPanelsGallery {
  TForm* Form = nullptr;
  std::vector<TKWOSimplePanel*> Panels;
  TKWOCustomParentPanel* Parent = nullptr;
  std::vector<TKWOGroupBox*> Boxes;
  TKWORadioGroup* Radio = nullptr;
  TKWOCheckGroup* Check = nullptr;
  std::vector<TKWOLabel*> Labels;
  TKWOStatusBar* Status = nullptr;
  TKWOButtonPanel* ButtonPanel = nullptr;
};

template <class T>
T* PanelsGalleryPlace(TWinControl* parent, int left, int top, int width, int height, const AnsiString& caption) {
  auto* c = new T(parent->Owner() ? parent->Owner() : parent);
  c->SetParent(parent);
  if constexpr (std::is_base_of_v<TKWOLabel, T>) c->SetBool(0, false);  // the gallery's sizes, not the text's
  c->SetBounds(left, top, width, height);
  c->SetCaption(caption);
  return c;
}

inline TPanelsGallery MakePanelsGallery() {
  TPanelsGallery g;
  g.Form = new TForm(nullptr);
  g.Form->SetBorderStyle(bsDialog);
  g.Form->SetCaption(u8"Панели");
  g.Form->SetBounds(80, 80, 650, 450);
  g.Form->SetColor(clBtnFace);
  g.Form->Font()->SetName("Tahoma");
  g.Form->Font()->SetHeight(-11);

  // Simple panels in each bevel mode, each with a label.
  const char* const modes[] = {"bmEdge", "bmStandard", "bmCustom", "bmWindows"};
  for (int i = 0; i < 4; ++i) {
    auto* p = PanelsGalleryPlace<TKWOSimplePanel>(g.Form, 8 + i * 156, 8, 148, 44, "");
    switch (i) {
      case 0:
        p->Bevel()->SetMode(bmEdge);
        p->Bevel()->SetStyleInner(bvFrameRaised);
        break;
      case 1:
        p->Bevel()->SetMode(bmStandard);
        p->Bevel()->SetStyle(lsFrameOffset);
        break;
      case 2:
        p->Bevel()->SetMode(bmCustom);
        p->Bevel()->SetStyleOuter(bvRaised);
        p->Bevel()->SetStyleInner(bvLowered);
        break;
      default: p->Bevel()->SetMode(bmWindows);
    }
    auto* l = PanelsGalleryPlace<TKWOLabel>(p, 10, 12, 120, 16, modes[i]);
    g.Labels.push_back(l);
    g.Panels.push_back(p);
  }

  // Group boxes with their captions on the four sides, a child in each.
  const TKWOGroupCaptionAlign sides[] = {gcaTopLeft, gcaLeftCenter, gcaBottomRight, gcaRightTop};
  const AnsiString sideCaptions[] = {u8"&Вход", "Left", "Bottom", "Right"};
  for (int i = 0; i < 4; ++i) {
    auto* b = PanelsGalleryPlace<TKWOGroupBox>(g.Form, 8 + i * 156, 60, 148, 90, sideCaptions[i]);
    b->SetAlignment(sides[i]);
    if (i == 2) {
      b->Bevel()->SetMode(bmCustom);
      b->Bevel()->SetStyleOuter(bvLowered);
      b->Bevel()->SetStyleInner(bvRaised);
    }
    auto* l = PanelsGalleryPlace<TKWOLabel>(b, 30, 36, 80, 16, "inside");
    g.Labels.push_back(l);
    g.Boxes.push_back(b);
  }

  // The main window's groups: a radio group of three in two columns, a check group of four.
  g.Radio = PanelsGalleryPlace<TKWORadioGroup>(g.Form, 8, 158, 240, 84, u8"Режим");
  g.Radio->SetColumns(2);
  g.Radio->SetGlyphSize(12);
  g.Radio->SetItemHeight(24);
  g.Radio->SetItemOffset(15);
  for (const char8_t* item : {u8"Однократно", u8"Непрерывно", u8"По запуску"}) g.Radio->Items()->Add(item);
  g.Radio->SetItemIndex(1);
  g.Radio->CaptionFont3D()->SetTracing(1);
  g.Check = PanelsGalleryPlace<TKWOCheckGroup>(g.Form, 256, 158, 160, 120, u8"Каналы");
  g.Check->SetItemOffset(10);
  for (const char* item : {"1", "2", "3", "4"}) g.Check->Items()->Add(item);
  g.Check->SetValue(5);

  // A parent panel holding an image, transparent labels over it.
  g.Parent = PanelsGalleryPlace<TKWOCustomParentPanel>(g.Form, 424, 158, 212, 120, "");
  g.Parent->Bevel()->SetMode(bmEdge);
  auto* images = new TImageList(g.Form);
  images->SetSize(16, 16);
  TBitmap image;
  image.SetSize(16, 16);
  image.Canvas()->Brush()->SetColor(TColor(RGB(120, 170, 220)));
  image.Canvas()->FillRect(TRect(0, 0, 16, 16));
  image.Canvas()->Brush()->SetColor(TColor(RGB(60, 110, 180)));
  image.Canvas()->FillRect(TRect(0, 0, 8, 8));
  image.Canvas()->FillRect(TRect(8, 8, 16, 16));
  images->Add(&image, nullptr);
  g.Parent->SetImageList(images);
  for (int i = 0; i < 3; ++i) {
    auto* l = PanelsGalleryPlace<TKWOLabel>(g.Parent, 10, 10 + i * 30, 180, 22, "Transparent");
    l->SetTransparent(true);
    l->Font()->SetColor(clWhite);
    l->Font()->SetStyle(TFontStyles{fsBold});
    g.Labels.push_back(l);
  }

  // Labels: a bevel, a raised 3D caption, turned text.
  auto* beveled = PanelsGalleryPlace<TKWOLabel>(g.Form, 8, 290, 160, 24, u8"Значение 12.345");
  beveled->SetTransparent(false);
  beveled->SetColor(clWindow);
  beveled->Bevel()->SetStyleOuter(bvLowered);
  beveled->SetAlignment(agCenter);
  auto* raised = PanelsGalleryPlace<TKWOLabel>(g.Form, 176, 290, 160, 30, "START");
  raised->Font()->SetHeight(-20);
  raised->Font()->SetColor(clNavy);
  raised->FontFX()->SetStyle(tdRaised);
  auto* turned = PanelsGalleryPlace<TKWOLabel>(g.Form, 344, 286, 30, 100, "Turned");
  turned->Font()->SetName("Arial");
  turned->FontFX()->SetAngle(90);
  turned->SetAlignment(agBottomLeft);
  g.Labels.push_back(beveled);
  g.Labels.push_back(raised);
  g.Labels.push_back(turned);

  // A status bar: a text panel, a panel hosting a control, and the last panel stretched to the grip.
  g.Status = new TKWOStatusBar(g.Form);
  g.Status->SetParent(g.Form);
  g.Status->SetBoolean(1, false);
  for (const int size : {140, 60, 120}) g.Status->Panels()->Add()->SetInteger(0, size);
  g.Status->Panels()->Items(0)->SetText(u8"Готово");
  g.Status->Panels()->Items(1)->SetStyle(spPanel);
  g.Status->Panels()->Items(1)->PanelControl()->SetColor(clWindow);
  g.Status->Panels()->Items(2)->SetText("Z83");
  g.Status->Panels()->Items(2)->SetAlignment(agCenter);

  // A button panel: five buttons in 45 pixels make two columns of three rows.
  g.ButtonPanel = new TKWOButtonPanel(g.Form);
  g.ButtonPanel->SetParent(g.Form);
  for (const char* caption : {"1", "2", "3", "4", "5"})
    g.ButtonPanel->Buttons()->Items(g.ButtonPanel->AddButton())->SetString(0, caption);
  g.ButtonPanel->SetBounds(424, 290, 45, 20);

  g.Form->Show();
  SetForegroundWindow(g.Form->Handle());
  Application->ProcessMessages();
  return g;
}

inline void FreePanelsGallery(const TPanelsGallery& g) { delete g.Form; }

// Uses every part once: clicks on both groups, the focus through the groups, the caption's tracing
// switched off, twinkling on and off, the parent panel grown and shrunk.
inline void UsePanelsGallery(TPanelsGallery& g) {
  auto click = [](TWinControl* c) {
    SendMessageW(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageW(c->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  };
  click(g.Radio->Buttons(2));
  click(g.Check->Buttons(1));
  g.Radio->SetFocus();
  g.Check->SetFocus();
  g.Boxes[0]->Perform(CM_DIALOGCHAR, 0xE2, 0);  // the Cyrillic accelerator of the first box
  for (TKWOGroupBox* b : g.Boxes) b->CaptionFont3D()->SetTracing(0);
  g.Radio->CaptionFont3D()->SetTracing(0);
  g.Labels[0]->SetInteger(0, 10);
  g.Labels[0]->SetInteger(1, 10);
  g.Labels[0]->SetBool(3, true);
  for (int i = 0; i < 3; ++i) {
    Sleep(12);
    Application->ProcessMessages();
  }
  g.Labels[0]->SetBool(3, false);
  g.Parent->SetBounds(g.Parent->Left(), g.Parent->Top(), 220, 130);
  g.Parent->SetBounds(g.Parent->Left(), g.Parent->Top(), 212, 120);
  g.Radio->Items()->Add("extra");
  g.Radio->Items()->Delete(3);
  click(g.Status);
  g.Status->SetErrorMessage(u"Too high", 1);
  g.Status->Panels()->Items(1)->SetStyle(spText);
  g.Status->Panels()->Items(1)->SetStyle(spPanel);
  g.Status->SetBoolean(0, true);
  g.Status->SetBoolean(0, false);
  g.Status->Panels()->Add()->SetStyle(spPanel);
  g.Status->Panels()->Delete(3);
  click(g.ButtonPanel);
  g.ButtonPanel->Buttons()->Items(1)->Button()->SetVisible(false);
  g.ButtonPanel->SetBorders();
  g.ButtonPanel->Buttons()->Items(1)->Button()->SetVisible(true);
  g.ButtonPanel->SetBorders();
  RedrawWindow(g.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->ProcessMessages();
}
