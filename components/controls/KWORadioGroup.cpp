// The radio group and its buttons.
#include "components/controls/KWORadioGroup.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"

namespace {

// WM_NEXTDLGCTL's direction: the Shift key's pressed bit (set: to the previous control).
WPARAM shiftDirection() { return static_cast<WPARAM>(static_cast<std::uint16_t>(GetKeyState(VK_SHIFT)) & 0x8000); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWORadioGroupButton
// ---------------------------------------------------------------------------------------------

void TKWORadioGroupButton::Publish(TPublisher<TKWORadioGroupButton>&) {}

// The group is both owner and registry: it must not be null, and it has to outlive the button,
// whose destructor calls back into it.
TKWORadioGroupButton::TKWORadioGroupButton(TKWOCustomRadioGroup* group) : TKWORadioButton(group), group_(group) {
  group->AdoptButton(this);
  OnClick = TNotifyEvent(group, &TKWOCustomRadioGroup::buttonClick);
}

TKWORadioGroupButton::~TKWORadioGroupButton() { group_->UnRegisterButton(this); }

void TKWORadioGroupButton::DblClick() {
  TKWORadioButton::DblClick();
  if (group_->OnDblClick) group_->OnDblClick(group_);
}

void TKWORadioGroupButton::WndProc(TMessage& message) {
  const bool designing = ComponentState().Contains(csDesigning);
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      TKWORadioButton::WndProc(message);
      if (group_->HandleAllocated()) SendMessageW(group_->Handle(), message.Msg, message.WParam, message.LParam);
      return;
    case WM_CHAR:
      // A read-only group's buttons do not change by space or backspace.
      if ((message.WParam == VK_SPACE || message.WParam == VK_BACK) && !group_->CanModify()) {
        message.Result = 0;
        return;
      }
      TKWORadioButton::WndProc(message);
      if (group_->HandleAllocated()) SendMessageW(group_->Handle(), message.Msg, message.WParam, message.LParam);
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
      if (!designing) {
        // The group's mouse events fire; it does not take the press as its own click.
        group_->ShowMouseMessage(message);
      }
      TKWORadioButton::WndProc(message);
      return;
    case WM_LBUTTONUP: {
      // The coordinates are signed: when the mouse is dragged out to the left, a low word of
      // 0xFFFB has to reach the handler as -5, not 65531. They stay relative to the button, which
      // is also the sender.
      if (!designing && group_->OnMouseUp)
        group_->OnMouseUp(this, mbLeft, KeysToShiftState(static_cast<unsigned>(message.WParam)),
                          static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam)));
      TKWORadioButton::WndProc(message);
      // A button checked while its click guard was set has fired no Click, so the group still
      // holds the old index; this late Click brings buttonClick the change.
      if (!designing && Checked() && group_->ItemIndex() != group_->IndexOfButton(this)) Click();
      return;
    }
    default: TKWORadioButton::WndProc(message);
  }
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomRadioGroup
// ---------------------------------------------------------------------------------------------

void TKWOCustomRadioGroup::Publish(TPublisher<TKWOCustomRadioGroup>& p) {
  using G = TKWOCustomRadioGroup;
  p.Property("ItemIndex", &G::ItemIndex, &G::SetItemIndex).Default(-1);
  p.Property("GlyphTransparent", &G::GlyphTransparent, &G::SetGlyphTransparent).Default(true);
}

TKWOCustomRadioGroup::TKWOCustomRadioGroup(TComponent* owner) : TKWOCustomButtonGroup(owner) {
  SetGlyphTransparent(true);
  SetGlyphSize(13);
}

// The buttons go while this object is still a whole radio group, because each one's destructor
// calls UnRegisterButton on it.
TKWOCustomRadioGroup::~TKWOCustomRadioGroup() { SetButtonCount(0); }

void TKWOCustomRadioGroup::SetItemIndex(int value) {
  if (ReadingGroup()) {
    // While the group is being read its buttons may not exist yet, so the index is kept as it
    // comes; Loaded fits it to the list.
    value_ = value;
    return;
  }
  value = KWOClampItemIndex(value, ButtonCount());
  if (value == value_) return;
  const TScopeExit done([&, was = UpdatingButtons()] { SetUpdatingButtons(was); });
  SetUpdatingButtons(true);
  bool hadFocus = false;
  if (value_ >= 0 && value_ < ButtonCount()) {
    TKWOButtonControl* old = Buttons(value_);
    // The focus is noted so that it can follow the selection to the new button; a group without it
    // does not grab it when code sets ItemIndex.
    hadFocus = old->HandleAllocated() && old->Focused();
    old->SetChecked(false);
  }
  // Set before the new button is checked, so a handler run by that check already reads the new
  // ItemIndex.
  value_ = value;
  if (value_ >= 0) {
    TKWOButtonControl* now = Buttons(value_);
    now->SetChecked(true);
    if (hadFocus && now->CanFocus()) now->SetFocus();
  }
}

// A new button is not stored here: its constructor registers it through AdoptButton, and the loop
// relies on that to raise ButtonCount.
void TKWOCustomRadioGroup::SetButtonCount(int count) {
  while (ButtonCount() < count) new TKWORadioGroupButton(this);
  while (ButtonCount() > count) FreeLastButton();
}

void TKWOCustomRadioGroup::UpdateButtons() {
  SetButtonCount(Items()->Count());
  {
    const TScopeExit done([&] { SetUpdatingButtons(false); });
    SetUpdatingButtons(true);
    for (int i = 0; i < ButtonCount(); ++i) {
      TKWOButtonControl* b = Buttons(i);
      b->UpDateNow(true);
      ApplyCommonSettings(b, i);
      b->SetChecked(false);
      b->UpDateNow(false);
    }
    // Fits the selection to the buttons left: index 4 with three buttons becomes 2, and with none
    // it becomes -1, so nothing gets checked.
    if (value_ >= ButtonCount()) value_ = ButtonCount() - 1;
    if (value_ >= 0) Buttons(value_)->SetChecked(true);
  }
  ArrangeButtons();
}

int TKWOCustomRadioGroup::ClickValue(int index, bool& skipClick) {
  skipClick = false;
  // A click that did not check its button (a read-only group's) leaves the value.
  return index >= 0 && Buttons(index)->GetChecked() ? index : value_;
}

void TKWOCustomRadioGroup::ItemsChange(TObject* sender) {
  if (ReadingGroup()) return;
  // Only the position is kept, not the item: delete item 0 while index 2 of five is selected, and
  // index 2 now names the former item 3.
  if (Items()->Count() <= value_) value_ = Items()->Count() - 1;
  TKWOCustomButtonGroup::ItemsChange(sender);
}

void TKWOCustomRadioGroup::Loaded() {
  TKWOCustomButtonGroup::Loaded();
  // A stored index past the items keeps to the list.
  value_ = KWOClampItemIndex(value_, ButtonCount());
}

void TKWOCustomRadioGroup::CMDialogChar(TWMKey& message) {
  if (!IsCaptionAccel(message, this) || !CanFocus()) {
    TKWOCustomButtonGroup::CMDialogChar(message);
    return;
  }
  message.Result = 1;
  if (value_ >= 0) {
    if (Buttons(value_)->CanFocus()) Buttons(value_)->SetFocus();
  } else {
    SelectFirst();
  }
}

void TKWOCustomRadioGroup::WMSetFocus(TWMSetFocus& message) {
  if (CanFocus() && value_ >= 0 && value_ < ButtonCount()) {
    message.Result = 1;
    TKWOButtonControl* checked = Buttons(value_);
    // The focus came from the checked button itself, as when Shift+Tab steps back to the group;
    // returning it would trap the user inside, so the parent is told to move on. With lParam 0,
    // wParam is a direction: 0x8000 while Shift is held means the previous control, 0 the next.
    if (checked->HandleAllocated() && message.FocusedWnd == checked->Handle()) {
      if (Parent() && Parent()->HandleAllocated()) SendMessageW(Parent()->Handle(), WM_NEXTDLGCTL, shiftDirection(), 0);
    } else if (checked->CanFocus()) {
      checked->SetFocus();
    }
    return;
  }
  // Reached when there is no selected button to hand the focus to, or the group cannot take it:
  // the focus moves on in the same way, and only without a parent window does the inherited
  // handling run.
  if (Parent() && Parent()->HandleAllocated()) {
    SendMessageW(Parent()->Handle(), WM_NEXTDLGCTL, shiftDirection(), 0);
    return;
  }
  TKWOCustomButtonGroup::WMSetFocus(message);
}
