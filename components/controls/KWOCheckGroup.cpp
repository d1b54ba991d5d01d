// The check group and its buttons.
#include "components/controls/KWOCheckGroup.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"

namespace {

// Keeps a set of check boxes and an integer mask in step. One way, UpdateButtons matches the
// number of boxes to the items and UpdateValue checks them from the mask; the other way,
// ClickValue and SetItemCheck recount the mask from the boxes. The updating flag is raised while
// code sets up the boxes. The limit on the item count is not tested while form data is read;
// CheckRead tests it instead.
constexpr const char* kListCountError = "List count out of bounds (%d)";

bool shiftHeld() { return (static_cast<std::uint16_t>(GetKeyState(VK_SHIFT)) & 0x8000) != 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOCheckGroupButton
// ---------------------------------------------------------------------------------------------

void TKWOCheckGroupButton::Publish(TPublisher<TKWOCheckGroupButton>&) {}

TKWOCheckGroupButton::TKWOCheckGroupButton(TKWOCustomCheckGroup* group) : TKWOCustomCheckBox(group), group_(group) {
  group->AdoptButton(this);
  OnChange = TNotifyEvent(group, &TKWOCustomCheckGroup::buttonChange);
}

// The group must still be alive here, which is why it frees its buttons in its own destructor.
TKWOCheckGroupButton::~TKWOCheckGroupButton() { group_->UnRegisterButton(this); }

void TKWOCheckGroupButton::WndProc(TMessage& message) {
  const UINT msg = message.Msg;
  if (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL && !ComponentState().Contains(csDesigning)) {
    // The group's mouse events fire; it does not take the press as its own click.
    group_->ShowMouseMessage(message);
    TKWOCustomCheckBox::WndProc(message);
    return;
  }
  // In a read-only group these two characters stop here: neither the box nor, through the forward
  // below, the group gets them.
  if (msg == WM_CHAR && (message.WParam == VK_SPACE || message.WParam == VK_BACK) && !group_->CanModify()) {
    message.Result = 0;
    return;
  }
  TKWOCustomCheckBox::WndProc(message);
  if ((msg == WM_KEYDOWN || msg == WM_CHAR) && group_->HandleAllocated())
    SendMessageW(group_->Handle(), msg, message.WParam, message.LParam);
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomCheckGroup
// ---------------------------------------------------------------------------------------------

void TKWOCustomCheckGroup::Publish(TPublisher<TKWOCustomCheckGroup>& p) {
  using G = TKWOCustomCheckGroup;
  p.Property("IgnoreValue", &G::IgnoreValue, &G::SetIgnoreValue).Default(false);
  p.Property("Value", &G::Value, &G::SetValue).Default(0);
  p.Property("GlyphNumber", &G::GlyphNumber, &G::SetNumGlyphs).Default(3);
  p.Property("GlyphTransparent", &G::GlyphTransparent, &G::SetGlyphTransparent).Default(false);
}

TKWOCustomCheckGroup::TKWOCustomCheckGroup(TComponent* owner) : TKWOCustomButtonGroup(owner) {
  value_ = 0;
  SetGlyphSize(13);
  SetGlyphTransparent(false);
}

TKWOCustomCheckGroup::~TKWOCustomCheckGroup() { SetButtonCount(0); }

void TKWOCustomCheckGroup::SetValue(int value) {
  value_ = ignoreValue_ ? 0 : value;
  // During reading the number is only stored; UpdateButtons later brings it to the boxes through
  // UpdateValue.
  if (!ReadingGroup()) UpdateValue();
}

void TKWOCustomCheckGroup::SetIgnoreValue(bool value) {
  // Tested before the field changes, so a refused switch leaves the group as it was.
  if (!value && !ReadingGroup() && Items()->Count() > kKWOMaxValueItems)
    throw EListError(Format(kListCountError, Items()->Count()));
  ignoreValue_ = value;
  if (value) value_ = 0;
}

void TKWOCustomCheckGroup::SetNumGlyphs(int value) {
  if (value < 0 || value > 255) throw EReadError("Invalid property value");
  if (glyphNumber_ == value) return;
  glyphNumber_ = value;
  GetIMLGlyphChange(nullptr);
}

void TKWOCustomCheckGroup::UpdateValue() {
  if (ignoreValue_) return;
  // Restores the earlier flag instead of clearing it, so a call from within another update does
  // not end that update, even when an exception leaves the loop.
  const TScopeExit done([&, was = UpdatingButtons()] { SetUpdatingButtons(was); });
  SetUpdatingButtons(true);
  // A negative number has its high bits set, and -1 has them all, so it is taken as 0 to check
  // nothing. A value of 5 checks boxes 0 and 2.
  const int v = std::max(GetFieldValue(), 0);
  for (int i = 0; i < ButtonCount(); ++i) {
    auto* b = static_cast<TKWOCustomCheckBox*>(Buttons(i));
    b->UpDateNow(true);
    b->SetState(KWOValueBit(v, i) ? cbChecked : cbUnchecked);
    b->UpDateNow(false);
  }
}

void TKWOCustomCheckGroup::SetItemCheck(int index, bool checked) {
  if (index < 0 || index >= ButtonCount()) return;
  auto* b = static_cast<TKWOCustomCheckBox*>(Buttons(index));
  if (b->GetChecked() == checked) return;
  b->SetState(checked ? cbChecked : cbUnchecked);
  if (ignoreValue_) {
    value_ = 0;
    return;
  }
  // Recounts the boxes instead of flipping one bit, because value_ may be a negative number that
  // no box shows: from -1 with three clear boxes, checking box 1 gives 2.
  std::vector<bool> states;
  for (int i = 0; i < ButtonCount(); ++i) states.push_back(Buttons(i)->GetChecked());
  value_ = KWOValueOf(states);
}

bool TKWOCustomCheckGroup::GetItemCheck(int index) const {
  return index >= 0 && index < ButtonCount() && Buttons(index)->GetChecked();
}

// A new button is not stored here: its constructor hands it to the group and its destructor
// unregisters it, which is what brings ButtonCount to count.
void TKWOCustomCheckGroup::SetButtonCount(int count) {
  while (ButtonCount() < count) new TKWOCheckGroupButton(this);
  while (ButtonCount() > count) FreeLastButton();
}

void TKWOCustomCheckGroup::UpdateButtons() {
  SetButtonCount(Items()->Count());
  {
    // The flag falls at the end of this block, so UpdateValue and ArrangeButtons start with it
    // off.
    const TScopeExit done([&] { SetUpdatingButtons(false); });
    SetUpdatingButtons(true);
    for (int i = 0; i < ButtonCount(); ++i) {
      auto* b = static_cast<TKWOCustomCheckBox*>(Buttons(i));
      b->UpDateNow(true);
      ApplyCommonSettings(b, i);
      b->SetGlyphNumber(glyphNumber_);
      b->SetTabStop(TabStop());
      b->UpDateNow(false);
    }
  }
  UpdateValue();
  ArrangeButtons();
}

int TKWOCustomCheckGroup::ClickValue(int, bool& skipClick) {
  skipClick = ignoreValue_;
  if (ignoreValue_) return 0;
  std::vector<bool> states;
  for (int i = 0; i < ButtonCount(); ++i) states.push_back(Buttons(i)->GetChecked());
  return KWOValueOf(states);
}

void TKWOCustomCheckGroup::ItemsChange(TObject* sender) {
  if (ReadingGroup()) return;
  // Thrown before the inherited call, so the buttons are not rebuilt for a refused list.
  if (!ignoreValue_ && Items()->Count() > kKWOMaxValueItems)
    throw EListError(Format(kListCountError, Items()->Count()));
  TKWOCustomButtonGroup::ItemsChange(sender);
}

void TKWOCustomCheckGroup::CheckRead() {
  if (!ignoreValue_ && Items()->Count() > kKWOMaxValueItems)
    throw EReadError(Format(kListCountError, Items()->Count()));
}

void TKWOCustomCheckGroup::WMSetFocus(TWMSetFocus& message) {
  if (ButtonCount() > 0 && !shiftHeld()) {
    TKWOCustomButtonGroup::WMSetFocus(message);
    if (Buttons(0)->CanFocus()) Buttons(0)->SetFocus();
    return;
  }
  // With Shift held or no buttons the focus is passed on: a nonzero WPARAM asks the dialog for the
  // previous control, 0 for the next. Keeping it on Shift+Tab would send the user back to the
  // first button.
  message.Result = 0;
  if (Parent() && Parent()->HandleAllocated())
    SendMessageW(Parent()->Handle(), WM_NEXTDLGCTL, shiftHeld() ? 0x8000 : 0, 0);
}
