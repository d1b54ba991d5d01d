// Stand-ins for the component library's controls that the main window's form files name and
// that are not built yet: small classes registered under the library's names, accepting the
// properties the form files use and publishing what the window reads (app/WindowControls.h).
// Each goes once the library's own class is built. Linked into the program and its tests.
#include "classlib/core/WinApi.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/StdCtrls.h"

namespace {

// ---- TKWOEdit: the edit with the library's mouse events and focus-on-mouse switch ----
class TKWOEdit : public TEdit {
  KESTRUM_CLASS(TKWOEdit, TEdit)

public:
  explicit TKWOEdit(TComponent* owner) : TEdit(owner) {}
  bool FocusOnMouseAbove = false;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;
  int GetSelStart() { return SelStart(); }
  int GetSelLength() { return SelLength(); }

protected:
  void CMMouseEnter(TMessage& message) override {
    TEdit::CMMouseEnter(message);
    if (OnMouseEnter) OnMouseEnter(this);
  }
  void CMMouseLeave(TMessage& message) override {
    TEdit::CMMouseLeave(message);
    if (OnMouseExit) OnMouseExit(this);
  }
};

void TKWOEdit::Publish(TPublisher<TKWOEdit>& p) {
  p.Property("FocusOnMouseAbove", &TKWOEdit::FocusOnMouseAbove).Default(false);
  p.Property("SelStart", &TKWOEdit::GetSelStart, &TKWOEdit::SetSelStart);
  p.Property("SelLength", &TKWOEdit::GetSelLength, &TKWOEdit::SetSelLength);
  p.Property("OnMouseEnter", &TKWOEdit::OnMouseEnter);
  p.Property("OnMouseExit", &TKWOEdit::OnMouseExit);
}

// ---- TKWOTabSheet and TKWOPageControl: sheets under a strip of tabs ----
class TKWOTabSheet : public TCustomPanel {
  KESTRUM_CLASS(TKWOTabSheet, TCustomPanel)

public:
  explicit TKWOTabSheet(TComponent* owner) : TCustomPanel(owner) {
    SetBevelOuter(TBevelCut::bvNone);
    SetParentColor(true);
  }
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);

protected:
  void CreateParams(TCreateParams& params) override {
    TCustomPanel::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
  }

private:
  bool tabVisible_ = true;
};

class TKWOPageControl : public TCustomControl {
  KESTRUM_CLASS(TKWOPageControl, TCustomControl)

public:
  static constexpr int TabHeight = 22;
  explicit TKWOPageControl(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    SetParentColor(true);
  }
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int value) {
    active_ = value;
    arrange();
    if (OnChange) OnChange(this);
  }
  TNotifyEvent OnChange;
  // Places the sheets: the active one shown below the tabs.
  void arrange() {
    int index = 0;
    for (int i = 0; i < ControlCount(); ++i) {
      auto* sheet = dynamic_cast<TKWOTabSheet*>(Controls(i));
      if (sheet == nullptr) continue;
      sheet->SetBounds(2, TabHeight + 2, std::max(0, Width() - 4), std::max(0, Height() - TabHeight - 4));
      sheet->SetVisible(index == active_);
      ++index;
    }
    Invalidate();
  }

protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
  }
  void Loaded() override {
    TCustomControl::Loaded();
    arrange();
  }
  void Resize() override {
    TCustomControl::Resize();
    arrange();
  }
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    RECT body{0, TabHeight, Width(), Height()};
    DrawEdge(c->Handle(), &body, EDGE_RAISED, BF_RECT);
    c->Font()->Assign(Font());
    int x = 2, index = 0;
    for (int i = 0; i < ControlCount(); ++i) {
      auto* sheet = dynamic_cast<TKWOTabSheet*>(Controls(i));
      if (sheet == nullptr) continue;
      if (sheet->TabVisible()) {
        const int w = c->TextWidth(sheet->Caption()) + 20;
        RECT tab{x, index == active_ ? 0 : 2, x + w, TabHeight + 1};
        DrawEdge(c->Handle(), &tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        c->TextOut(x + 10, 4, sheet->Caption());
        x += w;
      }
      ++index;
    }
  }

private:
  int active_ = 0;
};

void TKWOTabSheet::SetTabVisible(bool value) {
  tabVisible_ = value;
  if (auto* pages = dynamic_cast<TKWOPageControl*>(Parent())) pages->Invalidate();
}

void TKWOTabSheet::Publish(TPublisher<TKWOTabSheet>& p) {
  p.Property("Caption", &TKWOTabSheet::Caption, &TKWOTabSheet::SetCaption);
  p.Property("TabVisible", &TKWOTabSheet::TabVisible, &TKWOTabSheet::SetTabVisible).Default(true);
}

void TKWOPageControl::Publish(TPublisher<TKWOPageControl>& p) {
  p.Property("ActivePageIndex", &TKWOPageControl::ActivePageIndex, &TKWOPageControl::SetActivePageIndex).Default(0);
  p.Property("OnChange", &TKWOPageControl::OnChange);
}

// Registered before the program reads its forms.
const bool registered = [] {
  RegisterClasses({TKWOEdit::StaticClass(), TKWOTabSheet::StaticClass(), TKWOPageControl::StaticClass()});
  return true;
}();

}  // namespace
