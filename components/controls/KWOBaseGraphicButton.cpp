// The windowless button engine.
#include "components/controls/KWOBaseGraphicButton.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOShadow.h"
#include "components/controls/KWOShadowWindows.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOPNGImageList.h"

#include <algorithm>

namespace {

// Runs a button that has no window of its own: it turns mouse, accelerator and timer input into a
// face state, clicks, option-group toggles and drop-down menus, and draws glyph and caption for
// that state. Mouse handling goes mostly through StateChange, which decides on repainting and
// starts or stops the hover timer; SetPressed, the group release and the enabled and visible
// handlers write state_ directly. The field pressed_ holds the lasting option state, tracking_ a
// press in progress, and prevState_ the state to return to after hovering. Buttons of a group find
// each other through a message broadcast by their parent. Changes that affect the size only set
// autoSizePending_, and the next drawing does the measuring.
bool disabledState(TKWOButtonState state) { return state == bsDisabledUp || state == bsDisabledDown; }

// The union of the non-empty rectangles among a and b.
TRect unionOf(const TRect& a, const TRect& b) {
  // An empty rectangle must not take part, or its coordinates would stretch the result. For
  // example, (30,5,80,20) and (8,4,24,20) give (8,4,80,20), while an empty (0,0,0,0) leaves the
  // other rectangle as it is.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom));
}

}  // namespace

void TKWOBaseGraphicButton::Publish(TPublisher<TKWOBaseGraphicButton>& p) {
  using B = TKWOBaseGraphicButton;
  p.Property("Caption", &B::Caption, &B::SetCaption).Stored(&B::IsCaptionStored);
  p.Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp).Default(false);
  p.Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex).Default(0);
  p.Property("Pressed", &B::Pressed, &B::SetPressed).Default(false);
  p.Property("AutoSize", &B::AutoSize, &B::SetAutoSize).Default(false);
  p.Property("ButtonLayout", &B::ButtonLayout, &B::SetButtonLayout);
  p.Property("FontFX", &B::FontFX, &B::SetFontFX);
  p.Property("Glyph", &B::Glyph, &B::SetGlyph).Stored(&B::isCustomGlyph);
  p.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1);
  p.Property("PngGlyph", &B::PngGlyph, &B::SetPngGlyph);
  p.Property("UsePngGlyph", &B::UsePngGlyph, &B::SetUsePngGlyph).Default(false);
  p.Property("ImageList", &B::ImageList, &B::SetImageList);
  // ImageIndex and ListIndex share one pair of accessors, which tell them apart by the index 0 or
  // 1.
  p.Property("ImageIndex", &B::GetIndex, &B::SetIndex, 0).Default(0);
  p.Property("ListIndex", &B::GetIndex, &B::SetIndex, 1).Default(0);
  p.Property("EnterColor", &B::EnterColor, &B::SetEnterColor).Default(clCaptionText).Idents(ColorIdents);
  p.Property("EnterColorChange", &B::EnterColorChange, &B::SetEnterColorChange).Default(false);
  p.Property("HideHint", &B::HideHint, &B::SetHideHint).Default(true);
  p.Property("MultiLine", &B::MultiLine, &B::SetMultiLine).Default(false);
  p.Property("UseCaption", &B::UseCaption, &B::SetUseCaption).Default(true);
  p.Property("RepeatedClick", &B::RepeatedClick, &B::SetRepeatedClick).Default(false);
  p.Property("RepeatingDelay", &B::RepeatingDelay, &B::SetRepeatingDelay).Default(500);
  p.Property("RepeatingInterval", &B::RepeatingInterval, &B::SetRepeatingInterval).Default(100);
  p.Property("UseGlobalTimer", &B::UseGlobalTimer, &B::SetUseGlobalTimer).Default(false);
  p.Property("DropDownMenu", &B::DropDownMenu, &B::SetDropDownMenu);
  p.Property("DropDownCombo", &B::DropDownCombo, &B::SetDropDownCombo).Default(false);
  p.Property("DropDownComboWidth", &B::DropDownComboWidth, &B::SetDropDownComboWidth).Default(12);
  p.Property("DropDownIndent", &B::DropDownIndent, &B::SetDropDownIndent).Default(0);
  p.Property("DropDownRight", &B::DropDownRight, &B::SetDropDownRight).Default(false);
  p.Property("OnDropDown", &B::OnDropDown);
}

TKWOBaseGraphicButton::TKWOBaseGraphicButton(TComponent* owner)
    : TKWOBaseGraphicControl(owner), buttonLayout_(std::make_unique<TKWOButtonLayout>(this)),
      fontFX_(std::make_unique<TKWOFxCaption>(this)), glyph_(std::make_unique<TKWOGlyph>()),
      pngGlyph_(std::make_unique<TKWOPNGObject>()) {
  buttonLayout_->OnChange = TNotifyEvent(this, &TKWOBaseGraphicButton::GetChange);
  fontFX_->OnChange = TNotifyEvent(this, &TKWOBaseGraphicButton::FontChange);
  glyph_->OnChange = TNotifyEvent(this, &TKWOBaseGraphicButton::GetChange);
  DisableTransMode();
  TControlStyle style = ControlStyle();
  style << csCaptureMouse << csOpaque << csDoubleClicks;
  // Without csSetCaption the caption does not follow the component's name.
  style >> csSetCaption;
  SetControlStyle(style);
  SetBounds(Left(), Top(), 25, 25);
}

TKWOBaseGraphicButton::~TKWOBaseGraphicButton() {
  // Both timers call methods of this object, and the three helpers notify it of changes, so all of
  // them are cut off before the members are destroyed.
  deactivateTimer(0);
  deactivateTimer(1);
  buttonLayout_->OnChange = nullptr;
  fontFX_->OnChange = nullptr;
  glyph_->OnChange = nullptr;
}

// ---- option groups ----

void TKWOBaseGraphicButton::SetPressed(bool value) {
  // The group rules may refuse the requested value, so the outcome is compared with the current
  // one instead of the value itself.
  const bool after = KWOPressedAfter(groupIndex_, allowAllUp_, pressed_, value);
  if (after == pressed_) return;
  pressed_ = after;
  if (pressed_) {
    state_ = bsOptionSet;
    Invalidate();
    // Only a button that becomes pressed informs the group; pressed_ is already set by then,
    // because the receivers read it from the sender.
    InformOptionSet();
  } else {
    state_ = bsUp;
    Invalidate();
  }
}

void TKWOBaseGraphicButton::InformOptionSet() {
  // Group 0 means no group, so such a button never broadcasts.
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage message(CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this));
  Parent()->Broadcast(&message);
}

void TKWOBaseGraphicButton::CMButtonPressed(TMessage& message) {
  if (static_cast<int>(message.WParam) != groupIndex_) return;
  auto* sender = dynamic_cast<TKWOBaseGraphicButton*>(reinterpret_cast<TControl*>(message.LParam));
  // The broadcast also comes back to the button that sent it, which must not release itself.
  if (!sender || sender == this) return;
  if (sender->pressed_ && pressed_) releaseSilently();
  // The whole group follows the sender's AllowAllUp. Writing the field directly, not through the
  // setter, avoids a further broadcast from each receiver.
  allowAllUp_ = sender->allowAllUp_;
}

// Releases this button because another one of its group was pressed. It bypasses SetPressed and
// StateChange, so no message is sent and no click is fired, and a hovered button keeps its hover
// face.
void TKWOBaseGraphicButton::releaseSilently() {
  pressed_ = false;
  if (state_ == bsMouseOver && IsHotState()) state_ = bsMouseOver;
  else state_ = Enabled() ? bsUp : bsDisabledUp;
  Invalidate();
}

void TKWOBaseGraphicButton::SetGroupIndex(int value) {
  if (groupIndex_ == value) return;
  groupIndex_ = value;
  // If this button is pressed, the pressed buttons of the group it joins are released, and all of
  // that group's buttons take over its AllowAllUp.
  InformOptionSet();
}

void TKWOBaseGraphicButton::SetAllowAllUp(bool value) {
  if (allowAllUp_ == value) return;
  allowAllUp_ = value;
  InformOptionSet();
}

// ---- setters ----

void TKWOBaseGraphicButton::recomputeCombo() { hasCombo_ = dropDownMenu_ && dropDownCombo_; }

void TKWOBaseGraphicButton::SetDropDownMenu(TPopupMenu* value) {
  if (dropDownMenu_ == value) return;
  // The free notification is moved from the old menu to the new one, so that Notification can
  // clear the pointer when the menu is destroyed.
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = value;
  if (dropDownMenu_) dropDownMenu_->FreeNotification(this);
  recomputeCombo();
  if (dropDownCombo_) GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetDropDownCombo(bool value) {
  if (dropDownCombo_ == value) return;
  dropDownCombo_ = value;
  // The arrow part is added to or taken from the width, so the main part keeps its size: 25 with
  // an arrow of 12 becomes 37, and goes back to 25. While loading, the width is left as it is
  // being read.
  if (!ComponentState().Contains(csLoading))
    SetBounds(Left(), Top(), Width() + (value ? dropDownComboWidth_ : -dropDownComboWidth_), Height());
  recomputeCombo();
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetDropDownComboWidth(int value) {
  if (dropDownComboWidth_ == value) return;
  // Must run before the field is overwritten, since the old arrow width is subtracted here: 37 -
  // 12 + 16 = 41.
  if (!ComponentState().Contains(csLoading) && dropDownCombo_)
    SetBounds(Left(), Top(), Width() - dropDownComboWidth_ + value, Height());
  dropDownComboWidth_ = value;
  recomputeCombo();
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetDropDownIndent(int value) {
  if (dropDownIndent_ == value) return;
  dropDownIndent_ = value;
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetDropDownRight(bool value) {
  if (dropDownRight_ == value) return;
  dropDownRight_ = value;
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetEnterColor(TColor value) {
  if (enterColor_ == value) return;
  enterColor_ = value;
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetEnterColorChange(bool value) {
  if (enterColorChange_ == value) return;
  enterColorChange_ = value;
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetMultiLine(bool value) {
  if (multiLine_ == value) return;
  multiLine_ = value;
  autoSizePending_ = true;
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetUseCaption(bool value) {
  if (useCaption_ == value) return;
  useCaption_ = value;
  autoSizePending_ = true;
  GetChange(nullptr);
}

void TKWOBaseGraphicButton::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  // Switching AutoSize on does not measure here; the repaint requested below does it in
  // DrawGlyphAndText. Switching it off keeps the current width.
  if (value) {
    autoSizePending_ = true;
    Invalidate();
  }
}

void TKWOBaseGraphicButton::SetGlyph(TBitmap* value) {
  // A glyph set at run time replaces the image list as the source of the picture. While loading,
  // both properties may arrive, and neither may wipe out the other.
  if (!ComponentState().Contains(csLoading) && ImageList()) SetImageList(nullptr);
  glyph_->SetGlyph(value);
  autoSizePending_ = true;
  Invalidate();
}

void TKWOBaseGraphicButton::SetNumGlyphs(int value) {
  glyph_->SetNumGlyphs(std::max(value, 1));
  Invalidate();
}

void TKWOBaseGraphicButton::SetPngGlyph(TKWOPNGObject* value) {
  pngGlyph_->Assign(value);
  autoSizePending_ = true;
  Invalidate();
}

void TKWOBaseGraphicButton::SetUsePngGlyph(bool value) {
  usePngGlyph_ = value;
  autoSizePending_ = true;
  Invalidate();
}

AnsiString TKWOBaseGraphicButton::GetCaption() const { return useCaption_ ? Caption() : AnsiString(); }

HPALETTE TKWOBaseGraphicButton::GetPalette() { return glyph_->Glyph() ? glyph_->Glyph()->Palette() : nullptr; }

void TKWOBaseGraphicButton::GetChange(TObject* sender) {
  // Only a change of layout or glyph can alter the needed width here; setters passing a null
  // sender set the flag themselves when they need it.
  if (sender == buttonLayout_.get() || sender == glyph_.get()) autoSizePending_ = true;
  TKWOBaseGraphicControl::GetChange(sender);
}

void TKWOBaseGraphicButton::FontChange(TObject* sender) {
  autoSizePending_ = true;
  if (sender == Font()) SetParentFont(false);
  if (!ComponentState().Contains(csLoading)) {
    // Rotated text needs a TrueType font. Whichever side changed last wins: a new font that cannot
    // be rotated resets the angle, while a change of the effects switches the font instead.
    if (fontFX_->Angle() != 0 && !KWOIsTrueTypeFont(Font())) {
      if (sender == Font()) fontFX_->SetAngle(0);
      else Font()->SetName("Arial");
    }
  }
  GetChange(nullptr);
}

// ---- state machine ----

void TKWOBaseGraphicButton::StateChange(TKWOButtonState newState, bool force) {
  // While the application is inactive, buttons owned by MDI forms ignore state changes. The one
  // exception is the cursor check at the end of MouseUp, whose hover request is turned into bsUp
  // so that the button does not stay down.
  if (auto* form = dynamic_cast<TCustomForm*>(Owner());
      form && (form->FormStyle() == fsMDIChild || form->FormStyle() == fsMDIForm) && Application &&
      !Application->Active()) {
    if (cursorRecheck_ != 1 || newState != bsMouseOver) return;
    newState = bsUp;
  }
  if (newState == state_ && !force) return;
  TKWOFaceLook look;
  look.GlyphStyle = glyph_->Style();
  look.NumGlyphs = glyph_->NumGlyphs();
  look.RepaintOnMouse = RepaintOnMouse();
  look.HotTrack = hotTrack_;
  look.EnterColorChange = enterColorChange_;
  look.ButtonColorChange = ButtonColorChange();
  // Both the repaint decision and prevState_ depend on the old state, so they are worked out
  // before state_ is overwritten. The painting below then reads the new one.
  const bool repaint = force || KWOStateChangeRepaints(state_, newState, look);
  prevState_ = KWOPreviousState(state_, newState);
  state_ = newState;
  if (repaint && Visible()) {
    if (!Transparent() || CheckOptimized()) paintNow();
    else Invalidate();
  }
  if (!hotTrack_) return;
  // Timer 0 polls the cursor only while an unpressed button is shown as hovered; leaving that
  // state stops it.
  if (state_ != bsMouseOver) deactivateTimer(0);
  else if (!pressed_) activateTimer(0, 100, &TKWOBaseGraphicButton::verifyMouseOver);
}

void TKWOBaseGraphicButton::paintNow() {
  // An opaque face (or one over a known background) is painted straight into the parent's window,
  // without the parent's paint cycle.
  TWinControl* parent = Parent();
  if (!parent || !parent->HandleAllocated()) return;
  HDC dc = GetDC(parent->Handle());
  // The saved state brings back the parent's origin and clipping, which are narrowed to this
  // button so that its drawing code can use coordinates starting at 0,0.
  const int saved = SaveDC(dc);
  SetViewportOrgEx(dc, Left(), Top(), nullptr);
  IntersectClipRect(dc, 0, 0, Width(), Height());
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  RestoreDC(dc, saved);
  ReleaseDC(parent->Handle(), dc);
}

bool TKWOBaseGraphicButton::Inside(int x, int y, bool release) {
  // With a custom hit test the shape alone decides, and the bounds below are not consulted.
  if (customHitTest_) return VerifyTransparency(x, y);
  const int width = ClientWidth(), height = ClientHeight();
  return x >= 0 && (release ? x < width : x <= width) && y >= 0 && y <= height;
}

void TKWOBaseGraphicButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKWOBaseGraphicControl::MouseDown(button, shift, x, y);
  if (customHitTest_ && !VerifyTransparency(x, y)) return;
  if (!Enabled() || button != mbLeft) return;
  TKWOButtonState newState = state_;
  if (dropDownMenu_) {
    // A press while the menu is counted as open only ends that state; it does not open the menu
    // again.
    if (state_ == bsDropDownOpen) {
      StateChange(bsMouseOver);
      return;
    }
    // Without a combo the whole button opens the menu; with one only the arrow part at the right
    // does. At a client width of 37 and an arrow of 12, x from 25 on opens the menu and smaller
    // values press the button.
    if (!hasCombo_ || x >= ClientWidth() - dropDownComboWidth_) {
      // DropDown leaves the button in bsMouseOver, so the state from before the press is put back
      // afterwards.
      const TKWOButtonState before = state_;
      DropDown();
      StateChange(before);
      return;
    }
  }
  tracking_ = true;
  // A set option button that is being hovered goes back to its set face when pressed, instead of
  // showing bsDown.
  if (prevState_ == bsOptionSet && state_ == bsMouseOver && groupIndex_ != 0) {
    newState = bsOptionSet;
  } else if (!pressed_) {
    newState = bsDown;
    if (repeatedClick_) {
      // The first click comes at once, before the timer exists, so the timer created below starts
      // with the full RepeatingDelay.
      DoRepeatedClick();
      if (!tracking_) return;  // the click ended the press (capture lost, disabled, hidden)
      activateTimer(1, repeatingDelay_, &TKWOBaseGraphicButton::executeRepeatedClick);
    }
  }
  StateChange(newState);
}

void TKWOBaseGraphicButton::MouseMove(TShiftState shift, int x, int y) {
  if (state_ == bsDropDownOpen) return;
  TKWOBaseGraphicControl::MouseMove(shift, x, y);
  if (!Enabled()) return;
  const bool inside = Inside(x, y, false);
  TKWOButtonState newState = state_;
  if (customHitTest_ && hotTrack_) {
    if (inside) {
      if (!(groupIndex_ != 0 && state_ == bsOptionSet)) newState = bsMouseOver;
    } else if (state_ == bsMouseOver) {
      newState = prevState_;
    }
  }
  // During a press the face follows the pointer: dragging out of a plain button shows bsUp and
  // dragging back in shows bsDown, while tracking_ stays set until the release or a cancel.
  if (tracking_) {
    if (inside) newState = pressed_ ? bsOptionSet : bsDown;
    else if (groupIndex_ == 0 || state_ == bsDown) newState = pressed_ ? bsOptionSet : bsUp;
  }
  StateChange(newState);
  // Picks up hovering again when the pointer is already inside but the state does not show it, for
  // instance after a press has been cancelled.
  if (inside && state_ != bsMouseOver && !tracking_) {
    TKWOBaseControl::MouseEnter();
    if (state_ == bsUp && hotTrack_) StateChange(bsMouseOver);
  }
}

void TKWOBaseGraphicButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (state_ == bsDropDownOpen) return;
  TKWOBaseGraphicControl::MouseUp(button, shift, x, y);
  if (!tracking_) return;
  // Tracking ends first, so that no repeated click or tracked move can occur while the rest of
  // this method and the Click handler run.
  endTracking();
  const bool inside = Inside(x, y, true);
  TKWOButtonState newState = disabledState(state_) ? state_ : bsUp;
  bool setByPressed = false;
  if (groupIndex_ != 0 && inside) {
    // The pressed button of a group that must keep one pressed stays as it is, and no Click is
    // fired.
    if (state_ == bsOptionSet && !allowAllUp_) return;
    SetPressed(!pressed_);
    // SetPressed has already chosen state_, so the StateChange calls below must not override it.
    setByPressed = true;
    if (hotTrack_) newState = pressed_ ? state_ : bsUp;
  } else if (groupIndex_ != 0 && pressed_) {
    newState = bsOptionSet;
  }
  if (groupIndex_ == 0 && inside && hotTrack_ && !disabledState(state_)) newState = bsMouseOver;
  if (!inside) {
    if (!setByPressed) StateChange(newState);
    return;
  }
  if (glyph_->NumGlyphs() < 3 && glyph_->Style() == gsStandard && !setByPressed) StateChange(newState);
  // With repeated clicks the press and its timer fire Click, and the release adds none.
  if (repeatedClick_) return;
  const TKWOButtonState stateBefore = state_;
  const bool pressedBefore = pressed_;
  Click();
  // The handler may have disabled the button, toggled it or changed its state; whatever it set is
  // kept.
  if (state_ != stateBefore || pressed_ != pressedBefore || setByPressed || disabledState(state_)) return;
  if (glyph_->NumGlyphs() < 3 && !IsHotState()) return;
  // The handler may have taken a while or opened a window, so the coordinates passed in can be out
  // of date. The real cursor position decides whether the button ends up hovered.
  POINT cursor;
  GetCursorPos(&cursor);
  const TPoint p = ScreenToClient(TPoint(cursor.x, cursor.y));
  if (Inside(p.x, p.y, true)) {
    cursorRecheck_ = 1;
    // Resets the marker even if the repaint throws; otherwise StateChange would keep treating
    // later hover requests in an inactive MDI application as this check.
    const TScopeExit reset([&] { cursorRecheck_ = 0; });
    StateChange(newState == bsUp ? bsMouseOver : newState);
  } else {
    StateChange(newState);
  }
}

void TKWOBaseGraphicButton::MouseEnter() {
  TKWOBaseGraphicControl::MouseEnter();
  if (customHitTest_ || ComponentState().Contains(csDesigning)) return;
  const bool hotOptionSet = state_ == bsOptionSet && IsHotOptionsetMode();
  if ((state_ == bsUp || hotOptionSet) && hotTrack_ && Enabled()) {
    // The state stays bsOptionSet, so force is needed: an unchanged state would return without
    // repainting. MouseExit does the same to remove the hover look.
    if (state_ == bsOptionSet) StateChange(bsOptionSet, true);
    else StateChange(bsMouseOver);
  }
}

void TKWOBaseGraphicButton::MouseExit() {
  TKWOBaseGraphicControl::MouseExit();
  if (ComponentState().Contains(csDesigning)) return;
  if (state_ == bsOptionSet && IsHotOptionsetMode()) StateChange(bsOptionSet, true);
  else if (state_ == bsMouseOver) StateChange(prevState_);
  if (hideHint_ && Application) Application->CancelHint();
}

void TKWOBaseGraphicButton::endTracking() {
  tracking_ = false;
  deactivateTimer(1);
}

// The system ends the press, for example when a dialog opens. The button returns to its resting
// face without a click or a toggle.
void TKWOBaseGraphicButton::WMCancelMode(TMessage& message) {
  TKWOBaseGraphicControl::WMCancelMode(message);
  if (!tracking_) return;
  endTracking();
  StateChange(pressed_ ? bsOptionSet : bsUp);
}

void TKWOBaseGraphicButton::WMMouseButton(TWMMouse& message) {
  if (message.Msg != WM_LBUTTONDBLCLK) {
    TKWOBaseGraphicControl::WMMouseButton(message);
    return;
  }
  // The second press of a double click presses like the first; only a pressed button fires DblClick.
  message.Msg = WM_LBUTTONDOWN;
  TKWOBaseGraphicControl::WMMouseButton(message);
  // The message is put back to a double click after the base class has handled it as a press, so
  // later readers see what really arrived.
  message.Msg = WM_LBUTTONDBLCLK;
  if (pressed_) DblClick();
}

// ---- timers ----

void TKWOBaseGraphicButton::activateTimer(int index, int interval, void (TKWOBaseGraphicButton::*event)(TObject*)) {
  auto& slot = timers_[static_cast<std::size_t>(index)];
  // A running timer is neither restarted nor given the new interval; it has to be deactivated
  // first.
  if (slot) return;
  slot = std::make_unique<TKWOTimer>(KWOTimerInterval(interval), TNotifyEvent(this, event), true,
                                     useGlobalTimer_ ? tmGlobalTimer : tmNormal);
}

void TKWOBaseGraphicButton::deactivateTimer(int index) { KWOStopTimer(timers_[static_cast<std::size_t>(index)]); }

// Polls the cursor because a button without a window may get no message when the pointer leaves it
// quickly. The change to bsUp also stops this timer.
void TKWOBaseGraphicButton::verifyMouseOver(TObject*) {
  POINT cursor;
  GetCursorPos(&cursor);
  const TPoint p = ScreenToClient(TPoint(cursor.x, cursor.y));
  if (Enabled() && !pressed_ && !Inside(p.x, p.y, true)) StateChange(bsUp);
}

void TKWOBaseGraphicButton::executeRepeatedClick(TObject*) {
  if (!tracking_) return;
  if (!MouseCapture()) {  // a modal window or WM_CANCELMODE took the mouse away
    endTracking();
    StateChange(pressed_ ? bsOptionSet : bsUp);
    return;
  }
  // Dragging off the button changes the state to bsUp, which pauses the clicks while the timer
  // keeps running; they resume when the pointer returns.
  if (state_ == bsDown && !clicking_) DoRepeatedClick();
}

void TKWOBaseGraphicButton::DoRepeatedClick() {
  // A Click handler that runs a message loop lets the timer fire again, and this flag stops clicks
  // from nesting.
  if (clicking_) return;
  // On the first timer tick this replaces the delay with the shorter interval. With the published
  // defaults, clicks come at 0, 500, 600 and 700 ms.
  if (TKWOTimer* timer = timers_[1].get()) timer->SetInterval(KWOTimerInterval(repeatingInterval_));
  clicking_ = true;
  const TScopeExit done([&] { clicking_ = false; });
  Click();
}

// ---- messages ----

void TKWOBaseGraphicButton::CMDialogChar(TWMKey& message) {
  if (!IsAccel(message.CharCode, Caption()) || !Enabled() || !Visible() || !Parent() || !Parent()->Enabled() ||
      !Parent()->Showing()) {
    TKWOBaseGraphicControl::CMDialogChar(message);
    return;
  }
  // A non-zero result tells the form that the accelerator has been handled.
  message.Result = 1;
  if (dropDownMenu_) {
    if (state_ == bsDropDownOpen) StateChange(bsMouseOver);
    else DropDown();
    return;
  }
  if (groupIndex_ == 0) {
    Click();
    return;
  }
  // The same rule as in MouseUp: the accelerator cannot release the button of a group that must
  // keep one pressed.
  if (pressed_ && state_ == bsOptionSet && !allowAllUp_) return;
  SetPressed(!pressed_);
  if (!hotTrack_) return;
  if (pressed_) {
    StateChange(bsOptionSet);
    Click();
  } else {
    StateChange(bsUp);
  }
}

void TKWOBaseGraphicButton::CMEnabledChanged(TMessage&) {
  if (!Enabled()) endTracking();
  deactivateTimer(0);
  // Written directly, because StateChange could ignore the request or start the hover timer;
  // Invalidate takes care of the face.
  if (Enabled()) state_ = pressed_ ? bsOptionSet : bsUp;
  else state_ = pressed_ ? bsDisabledDown : bsDisabledUp;
  Invalidate();
}

void TKWOBaseGraphicButton::CMVisibleChanged(TMessage& message) {
  TKWOBaseGraphicControl::CMVisibleChanged(message);
  if (Visible()) return;
  endTracking();
  deactivateTimer(0);
  // A hidden button drops its pressed-down or hover face so that it reappears at rest. A disabled
  // face is kept, since hiding does not enable the button.
  if (!disabledState(state_)) state_ = pressed_ ? bsOptionSet : bsUp;
}

void TKWOBaseGraphicButton::CMFontChanged(TMessage& message) {
  TKWOBaseGraphicControl::CMFontChanged(message);
  FontChange(Font());
}

void TKWOBaseGraphicButton::CMTextChanged(TMessage& message) {
  TKWOBaseGraphicControl::CMTextChanged(message);
  autoSizePending_ = true;
  Invalidate();
}

// ---- drop-down ----

void TKWOBaseGraphicButton::DropDown() {
  if (!dropDownMenu_ || state_ == bsDropDownOpen) return;
  // Set before the event and the popup, so that a nested call returns at the check above and mouse
  // moves and releases are ignored meanwhile.
  StateChange(bsDropDownOpen);
  // Fired before the popup, which lets the handler fill the menu just in time.
  if (OnDropDown) OnDropDown(this);
  // The menu opens at the right edge or below the button, and the indent shifts it along that
  // edge. For a 25 by 25 button and an indent of 3 the corner is (25,3) or (3,25).
  const TPoint corner = dropDownRight_ ? TPoint(Width(), dropDownIndent_) : TPoint(dropDownIndent_, Height());
  const TPoint at = ClientToScreen(corner);
  dropDownMenu_->SetPopupComponent(this);
  dropDownMenu_->Popup(at.x, at.y);
  KWOEndDropDownMenu();
  StateChange(bsMouseOver);
}

// ---- glyph and caption ----

void TKWOBaseGraphicButton::DrawGlyphAndText(TCanvas* canvas, const TRect& rect) {
  canvas->SetFont(Font());
  // The range test depends on the order of the state enumeration: every state declared between
  // these two gets the enter colour as well.
  if (state_ >= bsMouseOver && state_ <= bsDropDownOpen && hotTrack_ && enterColorChange_)
    canvas->Font()->SetColor(enterColor_);
  if (glyph_->Glyph()->Empty() && !IsCustom()) RequestDefaultGlyph();

  // A PNG is drawn through a glyph of its own, on the colour that becomes transparent.
  TKWOPNGObject* png = nullptr;
  // The button's own PNG comes first, then one from a PNG image list with a valid index; otherwise
  // the ordinary glyph is drawn.
  if (usePngGlyph_ && !pngGlyph_->Empty()) {
    png = pngGlyph_.get();
  } else if (auto* pngs = dynamic_cast<TKWOPNGImageList*>(ImageList());
             pngs && ImageIndex() >= 0 && ImageIndex() < pngs->Count()) {
    png = pngs->GetPNGs(ImageIndex());
  }
  TKWOGlyph* glyph = glyph_.get();
  // Declared outside the block below, because glyph points into it until the drawing is finished.
  std::unique_ptr<TKWOGlyph> pngGlyph;
  if (png && !png->Empty()) {
    TBitmap picture;
    picture.SetSize(png->Width(), png->Height());
    picture.Canvas()->Brush()->SetColor(clFuchsia);
    picture.Canvas()->FillRect(TRect(0, 0, png->Width(), png->Height()));
    png->Draw(picture.Canvas(), TRect(0, 0, png->Width(), png->Height()));
    picture.SetTransparentColor(clFuchsia);
    pngGlyph = std::make_unique<TKWOGlyph>();
    pngGlyph->SetGlyph(&picture);
    glyph = pngGlyph.get();
  }
  const TKWODrawTextStyles styles = Enabled() ? TKWODrawTextStyles{dtEnabled} : TKWODrawTextStyles{dtDisabled};
  glyph->DrawButtonGlyphAndText(canvas, GetCaption(), fontFX_.get(), rect, state_, buttonLayout_.get(), styles,
                                multiLine_, 0);
  // Copied before the measuring below, which draws through glyph_ again and would overwrite its
  // rectangles.
  glyphRect_ = glyph->GlyphRect;
  textRect_ = glyph->TextRect;

  if (!autoSize_ || !autoSizePending_) return;
  // Cleared before SetBounds, so that the repaint caused by the resize does not measure again. A
  // needed width of 60 with a spacing of 4 gives 60 + 2 * 4 = 68; the height is never changed.
  autoSizePending_ = false;
  const int needed = GetNeededSizeRect().Width() + 2 * buttonLayout_->Spacing();
  if (needed > 0 && needed != Width()) SetBounds(Left(), Top(), needed, Height());
}

// Lays out glyph and caption in calculation mode on a tiny scratch bitmap and returns the size of
// their union, moved to 0,0. The width of 32767 keeps the present button width from limiting the
// caption.
TRect TKWOBaseGraphicButton::GetNeededSizeRect() {
  TBitmap scratch;
  scratch.SetSize(1, 1);
  scratch.Canvas()->SetFont(Font());
  glyph_->DrawButtonGlyphAndText(scratch.Canvas(), GetCaption(), fontFX_.get(), TRect(0, 0, 32767, Height()), state_,
                                 buttonLayout_.get(), TKWODrawTextStyles{dtEnabled, dtCalculate}, multiLine_, 0);
  const TRect used = unionOf(glyph_->TextRect, glyph_->GlyphRect);
  return TRect(0, 0, used.Width(), used.Height());
}

// ---- image list and life cycle ----

void TKWOBaseGraphicButton::GetIMLChange(TObject*) {
  KWOSetImageListGlyph(glyph_.get(), ImageList(), ListIndex(), ImageIndex());
  autoSizePending_ = true;
  Invalidate();
}

void TKWOBaseGraphicButton::ActionChange(TObject* sender, bool checkDefaults) {
  TKWOBaseGraphicControl::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action || !ActionChangeable()) return;
  // An action without a usable image clears the glyph, except while loading, when the glyph being
  // read must survive.
  if (!KWOSetActionGlyph(glyph_.get(), action) && !ComponentState().Contains(csLoading)) glyph_->SetGlyph(nullptr);
  autoSizePending_ = true;
  Invalidate();
}

void TKWOBaseGraphicButton::Loaded() {
  TKWOBaseGraphicControl::Loaded();
  recomputeCombo();
  autoSizePending_ = true;
  // The glyph is taken from a collection image list here, once all properties, including both
  // indexes, have been read.
  if (ImageList() && KWOIsCollectionImageList(ImageList())) GetIMLChange(nullptr);
}

void TKWOBaseGraphicButton::Notification(TComponent* component, TOperation operation) {
  TKWOBaseGraphicControl::Notification(component, operation);
  // The menu is being destroyed, so the pointer is dropped and the cached combo flag follows;
  // otherwise a later press would use a dead menu.
  if (operation == opRemove && component == dropDownMenu_) {
    dropDownMenu_ = nullptr;
    recomputeCombo();
  }
}
