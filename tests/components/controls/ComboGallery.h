// The gallery of the combo boxes and the link label, shared by the reviewed screenshots, the leak
// test and the timed report: drop-down lists plain, flat at rest and hot, one with an MRU section,
// an editable one, labeled ones with their label above and to the left, and link labels plain, as a
// link and visited. UseComboGallery exercises the rest: drop-downs opened and closed, choices into
// the MRU section, a search on its timer, theme modes switched (windows recreated, lists subclassed
// and given back), the labels moved with their combo boxes and the link menu shown.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWOSimpleLabel.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

#include <vector>

struct TComboGallery {
  TForm* Form = nullptr;
  std::vector<TKWOCustomComboBox*> Combos;  // plain, flat, flat hot, MRU, editable, labeled above, labeled left
  std::vector<TKWOCustomSimpleLabel*> Links;  // plain, link, visited
};

inline TComboGallery MakeComboGallery() {
  TComboGallery g;
  SetCursorPos(5, 5);  // away from the gallery
  g.Form = new TForm(nullptr);
  g.Form->SetBorderStyle(bsDialog);
  g.Form->SetCaption(u8"Списки");
  g.Form->SetBounds(80, 80, 480, 230);
  g.Form->Font()->SetName("Tahoma");
  g.Form->Font()->SetHeight(-11);
  const char* const ranges[] = {" 10.0B ", "  2.5B", "0.625B", "0.156B"};
  const auto combo = [&](TKWOCustomComboBox* c, int left, int top, TComboBoxStyle style) {
    c->SetParent(g.Form);
    c->SetBounds(left, top, 100, 24);
    c->SetStyle(style);
    c->SetDropDownCount(6);
    for (const char* r : ranges) c->Items()->Add(r);
    c->SetItemIndex(static_cast<int>(g.Combos.size()) % 4);
    g.Combos.push_back(c);
    return c;
  };
  combo(new TKWOComboBox(g.Form), 10, 10, csDropDownList);
  combo(new TKWOComboBox(g.Form), 120, 10, csDropDownList)->SetBoolean(0, true);
  combo(new TKWOComboBox(g.Form), 230, 10, csDropDownList)->SetBoolean(0, true);
  TKWOCustomComboBox* mru = combo(new TKWOComboBox(g.Form), 340, 10, csDropDownList);
  mru->SetBoolean(1, true);
  mru->SetItemHeight(16);
  combo(new TKWOComboBox(g.Form), 10, 50, csDropDown)->SetText("abc");
  auto* above = new TKWOLabeledComboBox(g.Form);
  above->EditLabel()->SetCaption(u8"Диапазон");
  combo(above, 120, 70, csDropDownList);
  auto* left = new TKWOLabeledComboBox(g.Form);
  left->EditLabel()->SetCaption(u8"Режим");
  left->SetLabelPosition(lpLeft);
  combo(left, 340, 70, csDropDownList);

  const char16_t* const texts[] = {u"Метка", u"www.example.org", u"mail@example.org"};
  for (int i = 0; i < 3; ++i) {
    auto* l = new TKWOCustomSimpleLabel(g.Form);
    l->SetParent(g.Form);
    l->SetBounds(10 + i * 130, 120, 120, 16);
    l->SetCaption(AnsiString(UnicodeString(texts[i])));
    if (i > 0) l->SetJumpMode(kKWOJumpAction);
    if (i == 2) l->Execute();  // visited
    g.Links.push_back(l);
  }

  g.Form->Show();
  SetForegroundWindow(g.Form->Handle());
  g.Combos[0]->SetFocus();
  // The hot flat one: the mouse over it (as the class library tells it).
  g.Combos[2]->Perform(CM_MOUSEENTER, 0, 0);
  Pump();
  return g;
}

inline void UseComboGallery(TComboGallery& g) {
  for (TKWOCustomComboBox* c : g.Combos) {
    c->SetDroppedDown(true);
    Pump();
    c->SetDroppedDown(false);
  }
  // Choices into the MRU section.
  TKWOCustomComboBox* mru = g.Combos[3];
  for (int index : {1, 3, 2}) {
    SendMessageW(mru->Handle(), CB_SETCURSEL, static_cast<WPARAM>(mru->MRUCount() + index), 0);
    SendMessageW(g.Form->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(mru->Handle()));
  }
  // A search on its timer.
  TKWOCustomComboBox* edit = g.Combos[4];
  edit->SetSearch(true);
  edit->SetInterval(20);
  edit->SetFocus();
  std::uint16_t key = 'A';
  edit->Perform(WM_KEYDOWN, key, 0);
  PumpUntil([&] { return !edit->SearchTimer() || !edit->SearchTimer()->Enabled(); });
  // Theme modes: windows recreated, lists given back and subclassed again.
  for (TKWOThemeMode mode : {ttmNone, ttmNative, ttmPlatform}) g.Combos[0]->SetThemeMode(mode);
  g.Combos[5]->SetLeft(g.Combos[5]->Left() + 5);
  g.Combos[6]->SetLabelSync(true);
  // The link menu, answered with nothing chosen.
  TModalScript script;
  g.Links[1]->SetJumpMode(kKWOJumpURL);
  g.Links[1]->SetShowTargetMenu(true);
  const TPoint p = g.Links[1]->ClientToScreen(TPoint(2, 2));
  g.Links[1]->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(p.x, p.y));
  Pump();
}

inline void FreeComboGallery(TComboGallery& g) {
  delete g.Form;
  g = {};
}
