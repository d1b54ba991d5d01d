// The radio button.
#include "components/controls/KWORadioButton.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/graphics/ThemedElements.h"

#include <algorithm>

void TKWORadioButton::Publish(TPublisher<TKWORadioButton>& p) {
  p.Property("Checked", &TKWORadioButton::Checked, &TKWORadioButton::SetChecked)
      .Stored(&TKWORadioButton::IsCheckedStored);
  p.Property("HelpContext", &TKWORadioButton::HelpContext, &TKWORadioButton::SetHelpContext).Default(0);
  p.Property("GlyphTransparent", &TKWORadioButton::GetBool, &TKWORadioButton::SetBool, 1).Default(true);
  p.Property("TabStop", &TKWORadioButton::TabStop, &TKWORadioButton::SetTabStop).Default(false);
}

TKWORadioButton::TKWORadioButton(TComponent* owner) : TKWOButtonControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csDoubleClicks});
  SetGlyphSize(13);
  SetBool(1, true);
  SetTabStop(false);
}

bool TKWORadioButton::isSibling(TControl* control) const {
  return control != this && dynamic_cast<TKWORadioButton*>(control) != nullptr;
}

// The flag changes before the siblings are touched, and each sibling is cleared through its own
// SetChecked(false), which takes the other branch: no Click and no further walk, so the recursion
// ends after one level. Click comes last, when the parent's other radio buttons are already
// unchecked.
void TKWORadioButton::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  if (value) {
    // Without a parent there are no siblings to uncheck.
    if (TWinControl* parent = Parent())
      for (int i = 0; i < parent->ControlCount(); ++i)
        if (isSibling(parent->Controls(i))) static_cast<TKWORadioButton*>(parent->Controls(i))->SetChecked(false);
    if (!ClickGuard()) Click();
  } else if (HandleAllocated() && Focused()) {
    // The form is found through Owner, not Parent, so a button owned by a group rather than a form
    // skips this.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner())) form->SetActiveControl(nullptr);
  }
  if (HandleAllocated()) DrawGlyph(nullptr);
}

int TKWORadioButton::GlyphCell() { return KWORadioButtonCell(CellInput(checked_ ? 1 : 0, 2)); }

void TKWORadioButton::CreateStandardGlyph() {
  if (IsThemed()) return;
  const unsigned cells[4] = {DFCS_BUTTONRADIO, DFCS_BUTTONRADIO | DFCS_INACTIVE, DFCS_BUTTONRADIO | DFCS_CHECKED,
                             DFCS_BUTTONRADIO | DFCS_CHECKED | DFCS_INACTIVE};
  DrawSystemStrip(cells, 4);
}

int TKWORadioButton::ImageListCellCount(int) { return Flat() ? 8 : 4; }

int TKWORadioButton::ThemedElement(int cell) {
  // Cells go in pairs, the even one enabled and the odd one disabled; each four hold the unchecked
  // pair, then the checked one. A strip that is not flat has no hot cells, so 4 is added to skip
  // them: cell 2 gives n = 6, kind 1, state 0 and so offset 4; cell 3 gives n = 7, state 3 and
  // offset 7.
  const int n = cell + (Flat() ? 0 : 4);
  if (n < 0 || n > 11) return -1;
  static constexpr int kLook[3] = {1, 0, 2};  // hot, normal, pressed
  const int kind = (n % 4) / 2;
  const int state = n % 2 ? 3 : kLook[n / 4];
  return tbRadioButtonUncheckedNormal + kind * 4 + state;
}

bool TKWORadioButton::FocusMarkAround(TRect& rect) {
  if (FocusStyle() != fcText) return !rect.IsEmpty();
  rect = TRect(rect.Left - 2, std::max(rect.Top - 1, 0), rect.Right, rect.Bottom);
  return true;
}

void TKWORadioButton::DoEnter() {
  TKWOButtonControl::DoEnter();
  if (!checked_ && CanModify()) SetChecked(true);
  if (HandleAllocated()) Repaint();
}

void TKWORadioButton::DoFlatChanged() {
  if (!IMLEmpty()) Invalidate();
  RemoveGlyph();
}

void TKWORadioButton::CMDialogChar(TWMKey& message) {
  if (!IsCaptionAccel(message, this)) {
    TKWOButtonControl::CMDialogChar(message);
    return;
  }
  // Only the focus moves here; on gaining it, DoEnter does the checking, and leaves a read-only
  // button as it is.
  SetFocus();
  message.Result = 1;
}
