// The check box.
#include "components/controls/KWOCheckBox.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/ThemedElements.h"

// Keeps a three-valued state and turns it into a picture and events. Clicks, the space key and the
// accelerator go through Toggle, which picks the next state and hands it to SetState, where the
// redraw and OnChange happen. For drawing, GlyphCell turns the state into a cell number, which
// ThemedElement maps to a theme element; the standard strip and the image list's cell count follow
// the same numbering.
void TKWOCustomCheckBox::Publish(TPublisher<TKWOCustomCheckBox>& p) {
  using C = TKWOCustomCheckBox;
  p.Property("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed).Default(false);
  p.Property("GlyphNumber", &C::GlyphNumber, &C::SetGlyphNumber).Default(3);
  p.Property("State", &C::State, &C::SetState).Default(cbUnchecked).Stored(&C::isStateStored);
  p.Property("Checked", &C::getStateChecked, &C::setStateChecked).Default(false).Stored(&C::IsCheckedStored);
  p.Property("HelpContext", &C::HelpContext, &C::SetHelpContext).Default(0);
  p.Property("TabStop", &C::TabStop, &C::SetTabStop).Default(true);
  p.Property("Color", &C::Color, &C::SetColor).Default(clBtnFace).Idents(ColorIdents);
}

TKWOCustomCheckBox::TKWOCustomCheckBox(TComponent* owner) : TKWOButtonControl(owner) {
  SetTabStop(true);
  SetGlyphSize(13);
}

void TKWOCustomCheckBox::SetState(TCheckBoxState value) {
  if (state_ == value) return;
  // Stored before the redraw and the event, so both see the new state, and a handler that sets the
  // same state again ends at the test above.
  state_ = value;
  if (HandleAllocated()) DrawGlyph(nullptr);
  if (!ComponentState().Contains(csLoading) && OnChange) OnChange(this);
}

void TKWOCustomCheckBox::SetChecked(bool value) {
  // A grayed box already counts as not checked, so SetChecked(false) leaves it grayed.
  if (GetChecked() == value) return;
  SetState(value ? cbChecked : cbUnchecked);
  Changed();
}

void TKWOCustomCheckBox::SetGlyphNumber(int value) {
  if (value < 0 || value > 255) throw EReadError("Invalid property value");
  glyphNumber_ = value == 0 ? 1 : value;
  GetIMLChange(nullptr);
}

int TKWOCustomCheckBox::GetNumGlyphs() { return IMLEmpty() ? 3 : glyphNumber_; }

void TKWOCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TKWOCustomCheckBox::Click() {
  if (CanModify()) Toggle();
  Changed();
  TKWOButtonControl::Click();
}

int TKWOCustomCheckBox::GlyphCell() { return KWOCheckBoxCell(CellInput(state_, GetNumGlyphs())); }

void TKWOCustomCheckBox::CreateStandardGlyph() {
  if (IsThemed()) return;  // the theme draws the box
  // The order must match KWOCheckBoxCell: twice the state, plus one when disabled.
  const unsigned cells[6] = {DFCS_BUTTONCHECK,
                             DFCS_BUTTONCHECK | DFCS_INACTIVE,
                             DFCS_BUTTONCHECK | DFCS_CHECKED,
                             DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
                             DFCS_BUTTON3STATE | DFCS_CHECKED,
                             DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_INACTIVE};
  DrawSystemStrip(cells, 6);
}

int TKWOCustomCheckBox::ImageListCellCount(int) {
  // Must agree with the image list case of KWOCheckBoxCellCount, which bounds the cell that is
  // picked.
  return 2 * GetNumGlyphs() * (1 + (DownGlyph() ? 1 : 0) + (Flat() ? 1 : 0));
}

int TKWOCustomCheckBox::ThemedElement(int cell) {
  const int n = KWOCheckBoxThemedCell(cell, Flat());
  if (n < 0) return -1;
  // Each look (hot, normal, pressed) holds unchecked, checked and mixed, each enabled and disabled.
  static constexpr int kLook[3] = {1, 0, 2};  // the element's Hot, Normal, Pressed offsets
  const int kind = (n % 6) / 2;
  // Cell 14 is pressed, checked and enabled: kind 1 and state 2, so 6 past the first element. Odd
  // cells are disabled and share offset 3 in every look.
  const int state = n % 2 ? 3 : kLook[n / 6];
  return tbCheckBoxUncheckedNormal + kind * 4 + state;
}

void TKWOCustomCheckBox::DoEnter() {
  TKWOButtonControl::DoEnter();
  if (HandleAllocated()) Repaint();
}

void TKWOCustomCheckBox::DoFlatChanged() {
  if (!IMLEmpty()) Invalidate();
  RemoveGlyph();
}

void TKWOCustomCheckBox::WMKeyDown(TWMKey& message) {
  if (message.CharCode == VK_SPACE && Focused() && CanModify()) {
    Toggle();
    // Returning here keeps the toggling space from the inherited handler; a box that cannot be
    // modified passes the key on.
    return;
  }
  TKWOButtonControl::WMKeyDown(message);
}

void TKWOCustomCheckBox::CMDialogChar(TWMKey& message) {
  if (!IsCaptionAccel(message, this)) {
    TKWOButtonControl::CMDialogChar(message);
    return;
  }
  SetFocus();
  // Focus is tested again because SetFocus need not leave it here; the key counts as handled even
  // if nothing toggles.
  if (Focused() && CanModify()) Toggle();
  message.Result = 1;
}
