// A form of 500 controls for the leak test and the timed report: 50 panels, each with 3 labels
// (windowless), 2 edits, 2 combo boxes and 2 check boxes; the stand-ins paint what such controls
// show (350 windows in all).
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/Forms.h"

namespace standin {

// Fills a form with small controls that draw themselves through Canvas. MakeForm makes the form
// the owner of every control, while the parent differs: panels sit on the form and the other
// controls on their panel. TComboBox builds on TEdit, taking over its style, border and painting
// and adding only a button. The form itself has no owner, so the caller must free it, and that
// frees the controls with it.
class TPanel : public TCustomControl {
public:
  explicit TPanel(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls, csOpaque});
    SetColor(clBtnFace);
  }

protected:
  void Paint() override {
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    RECT edge{r.Left, r.Top, r.Right, r.Bottom};
    DrawEdge(Canvas()->Handle(), &edge, BDR_RAISEDOUTER, BF_RECT);
  }
};

class TLabel : public TGraphicControl {
public:
  explicit TLabel(TComponent* owner) : TGraphicControl(owner) {}

protected:
  void Paint() override {
    Canvas()->Font()->Assign(Font());
    // A clear brush keeps TextOut from filling behind the letters, so the panel's colour shows
    // through.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextOut(0, 0, Caption());
  }
};

class TEdit : public TCustomControl {
public:
  explicit TEdit(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() - TControlStyle{csSetCaption} + TControlStyle{csOpaque});
    SetTabStop(true);
  }

protected:
  void CreateParams(TCreateParams& params) override {
    // The base fills in params first; the border bit is then added to its ExStyle instead of being
    // overwritten.
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(clWindow);
    Canvas()->FillRect(ClientRect());
    Canvas()->Font()->Assign(Font());
    Canvas()->TextOut(2, 1, Text());
  }
};

class TComboBox : public TEdit {
public:
  using TEdit::TEdit;

protected:
  void Paint() override {
    TEdit::Paint();
    // Client coordinates: the client edge takes 2 pixels a side, so a 70 x 20 combo has a 66 x 16
    // client and the button spans x 50 to 66.
    RECT button{Width() - 20, 0, Width() - 4, Height() - 4};
    DrawFrameControl(Canvas()->Handle(), &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
  }
};

class TCheckBox : public TCustomControl {
public:
  explicit TCheckBox(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
    SetTabStop(true);
  }

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    RECT box{0, 2, 13, 15};
    DrawFrameControl(Canvas()->Handle(), &box, DFC_BUTTON, DFCS_BUTTONCHECK);
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextOut(16, 1, Caption());
  }
};

// Builds the form (not shown) and returns it.
inline TForm* MakeForm() {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1200, 700);
  form->SetCaption(u8"500 элементов");
  // Holds back alignment while the children are added and placed; it needs the matching
  // EnableAlign below.
  form->DisableAlign();
  for (int p = 0; p < 50; ++p) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    // Five columns and ten rows: panel 7 is in column 2, row 1, at (476, 70).
    panel->SetBounds((p % 5) * 236 + 4, (p / 5) * 66 + 4, 232, 62);
    const AnsiString n = IntToStr(p);
    for (int i = 0; i < 3; ++i) {
      auto* label = new TLabel(form);
      label->SetParent(panel);
      label->SetBounds(4 + i * 76, 2, 70, 14);
      label->SetCaption(u8"Канал " + n);
    }
    for (int i = 0; i < 2; ++i) {
      auto* edit = new TEdit(form);
      edit->SetParent(panel);
      edit->SetBounds(4 + i * 114, 18, 110, 20);
      edit->SetText("0.125" + n);
      auto* combo = new TComboBox(form);
      combo->SetParent(panel);
      combo->SetBounds(4 + i * 114, 40, 70, 20);
      combo->SetText(u8"10 В");
      auto* check = new TCheckBox(form);
      check->SetParent(panel);
      // The check box fills the gap after its combo: for i = 1 the combo ends at 188 and the box
      // runs from 192 to 232, the panel's full width.
      check->SetBounds(78 + i * 114, 40, 40, 20);
      check->SetCaption(u8"Вкл");
    }
  }
  form->EnableAlign();
  return form;
}

}  // namespace standin
