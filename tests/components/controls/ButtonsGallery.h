// The gallery of the library's buttons, shared by the reviewed screenshots, the leak test and the
// timed report: speed buttons in every style, and in every state with and without a combo part;
// push buttons plain, default, focused, disabled and with a standard glyph; check boxes in their
// three states, plain and with flat glyphs, enabled and disabled; radio buttons. UseButtonsGallery
// exercises it (hover, press, repeated clicks, drop-down menus answered through the modal hook, glyph
// strips made again).
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWORadioButton.h"
#include "components/controls/KWOSpeedButton.h"

#include <string>
#include <vector>

// A speed button shown in a state of its own choosing (no hot tracking to take it back).
class TGallerySpeedButton : public TKWOSpeedButton {
public:
  explicit TGallerySpeedButton(TComponent* owner) : TKWOSpeedButton(owner) {}
  void ShowState(TKWOButtonState state) {
    SetHotTrack(false);
    DoStateChange(state, true);
  }
};

struct TButtonsGallery {
  TForm* Form = nullptr;
  std::vector<TGallerySpeedButton*> Speed;
  std::vector<TKWOButton*> Push;
  std::vector<TKWOCheckBox*> Boxes;
  std::vector<TKWORadioButton*> Radios;
  TPopupMenu* Menu = nullptr;
};

template <class T, class Caption>
T* ButtonsGalleryPlace(TButtonsGallery& g, int left, int top, int width, int height, const std::string& name,
                       const Caption& caption) {
  auto* c = new T(g.Form);
  c->SetName(name.c_str());
  c->SetParent(g.Form);
  c->SetBounds(left, top, width, height);
  c->SetCaption(caption);
  return c;
}

inline TButtonsGallery MakeButtonsGallery() {
  TButtonsGallery g;
  g.Form = new TForm(nullptr);
  g.Form->SetBorderStyle(bsDialog);
  g.Form->SetCaption(u8"Кнопки");
  g.Form->SetBounds(80, 80, 640, 330);
  g.Form->SetColor(clBtnFace);
  g.Form->Font()->SetName("Tahoma");
  g.Form->Font()->SetHeight(-11);
  g.Menu = new TPopupMenu(g.Form);
  auto* item = new TMenuItem(g.Form);
  item->SetCaption("One");
  g.Menu->Items()->Add(item);

  // Every style at rest.
  for (int s = 0; s <= static_cast<int>(ubsWin40Ext); ++s) {
    auto* b = ButtonsGalleryPlace<TGallerySpeedButton>(g, 8 + s * 44, 8, 40, 24, "Style" + std::to_string(s), "Go");
    b->SetButtonStyle(static_cast<TKWOUserButtonStyle>(s));
    g.Speed.push_back(b);
  }
  // Two styles in every state, the last with a combo part.
  const TKWOButtonState states[] = {bsUp, bsMouseOver, bsDown, bsOptionSet, bsDisabledUp, bsDisabledDown};
  const TKWOUserButtonStyle rows[] = {ubsWin40, ubsStudio};
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < 7; ++i) {
      auto* b = ButtonsGalleryPlace<TGallerySpeedButton>(g, 8 + i * 64, 40 + r * 30, 60, 26,
                                                         "State" + std::to_string(r) + std::to_string(i), "&Start");
      b->SetButtonStyle(rows[r]);
      b->SetGroupIndex(1 + r * 10 + i);
      b->SetAllowAllUp(true);
      if (i < 6) {
        const TKWOButtonState state = states[i];
        if (state == bsOptionSet || state == bsDisabledDown) b->SetPressed(true);
        if (state == bsDisabledUp || state == bsDisabledDown) b->SetEnabled(false);
        else b->ShowState(state);
      } else {
        b->SetDropDownMenu(g.Menu);
        b->SetDropDownCombo(true);
        b->SetBounds(b->Left(), b->Top(), 60, 26);
        b->ShowState(bsDropDownOpen);
      }
      g.Speed.push_back(b);
    }
  }
  auto* raised = ButtonsGalleryPlace<TGallerySpeedButton>(g, 470, 40, 150, 56, "Raised", "START");
  raised->SetButtonStyle(ubsStudio);
  raised->Font()->SetHeight(-20);
  raised->Font()->SetColor(clNavy);
  raised->FontFX()->SetStyle(tdRaised);
  raised->FontFX()->SetColor(0, clYellow);
  g.Speed.push_back(raised);

  // Push buttons: plain, default, focused, disabled, with a standard glyph.
  const char* pushCaptions[] = {"Plain", "Default", "Focused", "Disabled", "Add"};
  for (int i = 0; i < 5; ++i) {
    auto* b = ButtonsGalleryPlace<TKWOButton>(g, 8 + i * 96, 110, 90, 28, "Push" + std::to_string(i), pushCaptions[i]);
    g.Push.push_back(b);
  }
  g.Push[1]->SetDefault(true);
  g.Push[3]->SetEnabled(false);
  g.Push[4]->SetGlyphKind(gkPlus);

  // Check boxes: three states, plain and flat glyphs, enabled and disabled.
  const char* boxCaptions[] = {"Unchecked", "Checked", "Grayed"};
  for (int flat = 0; flat < 2; ++flat)
    for (int i = 0; i < 6; ++i) {
      auto* box =
          ButtonsGalleryPlace<TKWOCheckBox>(g, 8 + (i % 3) * 100 + flat * 310, 150 + (i / 3) * 22, 96, 20,
                                            "Box" + std::to_string(flat) + std::to_string(i), boxCaptions[i % 3]);
      box->SetAllowGrayed(true);
      box->SetBool(2, flat == 1);
      box->SetState(static_cast<TCheckBoxState>(i % 3));
      box->SetEnabled(i < 3);
      g.Boxes.push_back(box);
    }
  // The channel row's box: the caption left of a flat 15-pixel box.
  auto* row = ButtonsGalleryPlace<TKWOCheckBox>(g, 8, 200, 110, 20, "RowBox", u8"Канал 01");
  row->SetBool(2, true);
  row->SetGlyphSize(15);
  row->Alignment()->SetAlignText2Glyph(taLeft);
  row->Alignment()->SetAlignment(agCenterLeft);
  row->SetState(cbChecked);
  g.Boxes.push_back(row);

  // Radio buttons on the form: one checked, one not, one disabled.
  const char* radioCaptions[] = {"First", "Second", "Third"};
  for (int i = 0; i < 3; ++i)
    g.Radios.push_back(ButtonsGalleryPlace<TKWORadioButton>(g, 8 + i * 100, 230, 96, 20, "Radio" + std::to_string(i),
                                                            radioCaptions[i]));
  g.Radios[0]->SetChecked(true);
  g.Radios[2]->SetEnabled(false);

  g.Form->Show();
  SetForegroundWindow(g.Form->Handle());
  g.Push[2]->SetFocus();
  Application->ProcessMessages();
  return g;
}

inline void FreeButtonsGallery(const TButtonsGallery& g) { delete g.Form; }

// Uses every part once: hover, press and release, a repeated click, the drop-down menus (answered
// through the modal hook), focus, glyph strips made again.
inline void UseButtonsGallery(TButtonsGallery& g) {
  TModalScript script;
  script.AnswerWith([](TModalRequest&) { return 0; });
  HWND form = g.Form->Handle();
  for (TGallerySpeedButton* b : g.Speed) {
    if (!b->Enabled()) continue;
    const LPARAM at = MAKELPARAM(b->Left() + 3, b->Top() + 3);
    b->Perform(CM_MOUSEENTER);
    b->SetRepeatedClick(b->DropDownMenu() == nullptr);
    b->SetRepeatingDelay(0);
    SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Application->ProcessMessages();
    SendMessageW(form, WM_LBUTTONUP, 0, at);
    b->Perform(CM_MOUSELEAVE);
    if (b->DropDownMenu()) b->DropDown();
  }
  for (TKWOButton* b : g.Push) {
    if (!b->Enabled()) continue;
    b->Perform(CM_MOUSEENTER);
    b->SetRepeatedClick(true);
    b->SetRepeatingDelay(0);
    SendMessageW(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    Application->ProcessMessages();
    SendMessageW(b->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    b->Perform(CM_MOUSELEAVE);
  }
  g.Push[0]->SetDropDownMenu(g.Menu);
  g.Push[0]->DropDown();
  g.Push[0]->SetDropDownMenu(nullptr);
  for (TKWOCheckBox* box : g.Boxes) {
    box->Perform(CM_MOUSEENTER);
    box->SetFlat(!box->Flat());
    box->SetFlat(!box->Flat());
    box->SetGlyphSize(box->GlyphSize());
    box->Perform(CM_MOUSELEAVE);
  }
  for (TKWORadioButton* r : g.Radios)
    if (r->Enabled()) r->SetFocus();
  RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->ProcessMessages();
}
