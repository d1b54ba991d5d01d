// Stand-ins for the component library's controls that the main window's form files name and
// that are not built yet: small classes registered under the library's names, accepting the
// properties the form files use and publishing what the window reads (app/WindowControls.h).
// Each goes once the library's own class is built. Linked into the program and its tests.
#include "classlib/core/WinApi.h"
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

// Registered before the program reads its forms.
const bool registered = [] {
  RegisterClasses({TKWOEdit::StaticClass()});
  return true;
}();

}  // namespace
