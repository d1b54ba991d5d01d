// The library's combo box.
#include "components/controls/KWOComboBox.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOComboBoxRules.h"
#include "components/runtime/KWOApplication.h"

// Turns the choices, keys and mouse movement of a themed combo box into list changes, focus moves
// and border painting. A choice arrives in CNCommand and runs through select(): OnSelect and
// validation first, then the MRU rules, then the hand-over. A key restarts the timer in KeyDown,
// and its tick in searchTimer completes the text. mruCount_ says how many leading items are MRU
// copies, so it must change together with the item list. The border is painted after the inherited
// drawing, its look chosen from hover, focus and exiting_.
void TKWOCustomComboBox::Publish(TPublisher<TKWOCustomComboBox>& p) {
  using C = TKWOCustomComboBox;
  p.Property("TabStop", &C::TabStop, &C::SetTabStop).Default(true);
  // The index after the accessors picks the field: for the integers 0 is dropDownWidth_ and 1
  // mruMax_, for the booleans 0 is flat_ and 1 mruList_.
  p.Property("DropDownWidth", &C::GetInteger, &C::SetInteger, 0).Default(0);
  p.Property("Flat", &C::GetBoolean, &C::SetBoolean, 0).Default(false);
  p.Property("FocusControl", &C::FocusControl, &C::SetFocusControl);
  p.Property("HelpContext", &C::HelpContext, &C::SetHelpContext).Default(0);
  p.Property("Interval", &C::Interval, &C::SetInterval).Default(1500);
  p.Property("MRUList", &C::GetBoolean, &C::SetBoolean, 1).Default(false);
  p.Property("MRUMax", &C::GetInteger, &C::SetInteger, 1).Default(5);
  p.Property("Search", &C::Search, &C::SetSearch).Default(false);
  p.Property("UseGlobalTimer", &C::UseGlobalTimer, &C::SetUseGlobalTimer).Default(false);
  p.Property("ValidationMsgString", &C::GetValidationMsgString, &C::SetValidationMsgString);
  p.Property("Validator", &C::GetValidator, &C::SetValidator);
  p.Property("ValidatedValue", &C::ValidatedValue, &C::SetValidatedValue).Default(vlvText);
  p.Property("OnEditClick", &C::OnEditClick);
  p.Property("OnSelect", &C::OnSelect);
  p.Property("OnValidationError", &C::OnValidationError);
}

TKWOCustomComboBox::TKWOCustomComboBox(TComponent* owner) : TKWOThemedComboBox(owner) {
  TControlStyle style = ControlStyle();
  style << csReplicatable;
  SetControlStyle(style);
  SetTabStop(true);
}

TKWOCustomComboBox::~TKWOCustomComboBox() {
  // The callback points into this object, so it is cut before the members go.
  if (searchTimer_) searchTimer_->OnTimer = nullptr;
}

bool TKWOCustomComboBox::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOValidatedControl::IID) {
    // The cast is needed: the interface is a second base with its own address, and a void pointer
    // keeps no type by which to adjust it later.
    object = static_cast<IKWOValidatedControl*>(this);
    return true;
  }
  return TKWOThemedComboBox::GetInterface(iid, object);
}

UINT TKWOCustomComboBox::HandOverMessage() {
  static const UINT message = RegisterWindowMessageW(L"KWOComboBoxHandOver");
  return message;
}

// ---- settings ----

void TKWOCustomComboBox::SetBoolean(int index, bool value) {
  if (index == 0) {
    if (flat_ == value) return;
    flat_ = value;
    RepaintBorder();
    return;
  }
  if (mruList_ == value) return;
  // Set before SetStyle: if the new style makes the window anew, CreateWnd already sees mruList_
  // and sets the taller items. Switching off leaves the style as it is.
  mruList_ = value;
  if (!value) KWOMRUClear(Items(), mruCount_);
  else SetStyle(csOwnerDrawFixed);
}

void TKWOCustomComboBox::SetInteger(int index, int value) {
  if (index == 0) {
    dropDownWidth_ = value;
    if (HandleAllocated()) PostMessageW(Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max(value, 0)), 0);
    return;
  }
  mruMax_ = KWOMRUMaxLimit(value);
  KWOMRULimit(Items(), mruCount_, mruMax_);
}

void TKWOCustomComboBox::SetSearch(bool value) {
  if (search_ == value) return;
  search_ = value;
  if (value && !Sorted()) SetSorted(true);
}

// A wait already running keeps its old delay; KeyDown passes the new one on with the next search
// key.
void TKWOCustomComboBox::SetInterval(int value) { interval_ = KWOSearchInterval(value); }

void TKWOCustomComboBox::SetFocusControl(TWinControl* value) {
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = value == this ? nullptr : value;
  if (focusControl_) focusControl_->FreeNotification(this);
}

void TKWOCustomComboBox::SetValidator(TKWOValidationEntity* validator) {
  if (validator_) validator_->RemoveFreeNotification(this);
  validator_ = validator;
  if (validator_) validator_->FreeNotification(this);
}

void TKWOCustomComboBox::Notification(TComponent* component, TOperation operation) {
  TKWOThemedComboBox::Notification(component, operation);
  // Without this, handOver or the next validation would use a freed object.
  if (operation != opRemove) return;
  if (component == focusControl_) focusControl_ = nullptr;
  if (component == validator_) validator_ = nullptr;
}

void TKWOCustomComboBox::Loaded() {
  TKWOThemedComboBox::Loaded();
  if (HandleAllocated() && dropDownWidth_ > 0)
    PostMessageW(Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(dropDownWidth_), 0);
}

void TKWOCustomComboBox::CreateWnd() {
  TKWOThemedComboBox::CreateWnd();
  // The MRU section's items are taller (room for its parting lines).
  if (mruList_ && Style() == csOwnerDrawFixed) SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, ItemHeight() + 4);
  if (dropDownWidth_ > 0) SendMessageW(Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(dropDownWidth_), 0);
}

void TKWOCustomComboBox::DoThemeChanged() {
  TKWOThemedComboBox::DoThemeChanged();
  RepaintBorder();
}

// ---- choosing ----

void TKWOCustomComboBox::CNCommand(TWMCommand& message) {
  TKWOThemedComboBox::CNCommand(message);
  if (message.NotifyCode == CBN_SELCHANGE) select();
}

void TKWOCustomComboBox::select() {
  DoSelect();
  // Comes after DoSelect, so OnSelect sees the index the user chose. An added copy shifts the
  // items: choosing item 4 with an empty section puts the copy at 0, moves the original to 5 and
  // selects 0.
  if (mruList_) SetItemIndex(KWOMRUChoose(Items(), mruCount_, mruMax_, ItemIndex()));
  // Arrow keys change the selection too; without the keyNavigation_ test the first one would take
  // the focus away.
  if (!DroppedDown() && !keyNavigation_ && focusControl_) {
    handOver();
    ExitCtrl();
  }
}

void TKWOCustomComboBox::DoSelect() {
  if (OnSelect) OnSelect(this);
  if (validator_ && validator_->Validate(this) <= 0) validationInvalid_ = false;
}

void TKWOCustomComboBox::handOver() {
  if (!focusControl_) return;
  TCustomForm* mine = GetParentForm();
  TCustomForm* theirs = focusControl_->GetParentForm();
  if (theirs == mine) {
    if (focusControl_->CanFocus()) focusControl_->SetFocus();
    return;
  }
  // Another window: activated and focused once this one's list has closed.
  if (HandleAllocated()) PostMessageW(Handle(), HandOverMessage(), 0, 0);
}

void TKWOCustomComboBox::CMHandOver(TMessage&) {
  // The message was posted, so the control may have gone since.
  if (!focusControl_) return;
  if (DroppedDown()) SetDroppedDown(false);
  if (TCustomForm* form = focusControl_->GetParentForm(); form && form->HandleAllocated())
    SetForegroundWindow(form->Handle());
  if (focusControl_->CanFocus()) focusControl_->SetFocus();
}

void TKWOCustomComboBox::Change() {
  // A passing result clears the flag, which RespondToError raises. Done first, so that code run by
  // the inherited Change reads the new state.
  if (validator_ && validator_->Validate(this) <= 0) validationInvalid_ = false;
  TKWOThemedComboBox::Change();
}

UnicodeString TKWOCustomComboBox::GetValueToValidate() {
  if (validatedValue_ == vlvIndex) return UnicodeString(IntToStr(ItemIndex()));
  return UnicodeString(Text());
}

void TKWOCustomComboBox::RespondToError(int level) {
  validationInvalid_ = level > 0;
  if (validationInvalid_ && OnValidationError) OnValidationError(this, level);
}

// ---- keys and search ----

void TKWOCustomComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  TKWOThemedComboBox::KeyDown(key, shift);
  // Made at the first key, and again after ExitCtrl has dropped it, so a change of useGlobalTimer_
  // reaches only the next timer made.
  if (!searchTimer_) {
    searchTimer_ = std::make_unique<TKWOTimer>(static_cast<TKWOTimerInterval>(interval_),
                                               TNotifyEvent(this, &TKWOCustomComboBox::searchTimer), false,
                                               useGlobalTimer_ ? tmGlobalTimer : tmNormal);
  }
  searchTimer_->SetEnabled(false);
  if (search_) {
    // Backspace is code 8 and needs its own test; Delete is 46 and would pass the second one, but
    // takes the longer wait. With an interval of 1500 a letter waits 1500 ms, these two 2500.
    // Enter, Tab and Shift lie below 32 and start no search.
    const bool deletion = key == VK_BACK || key == VK_DELETE;
    if (deletion || key >= 32) {
      searchTimer_->SetInterval(static_cast<TKWOTimerInterval>(KWOSearchDelay(interval_, deletion)));
      searchTimer_->SetEnabled(true);
    }
  }
  keyNavigation_ = key == VK_PRIOR || key == VK_NEXT || key == VK_LEFT || key == VK_UP || key == VK_RIGHT ||
                   key == VK_DOWN;
  if (key == VK_RETURN && focusControl_) {
    handOver();
    ExitCtrl();
  }
}

void TKWOCustomComboBox::searchTimer(TObject*) {
  // The timer stays until the next key or the exit: it is not freed inside its own call.
  searchTimer_->SetEnabled(false);
  if (!Sorted()) return;
  const AnsiString text = Text();
  const int index = KWOSearchItem(Items(), text);
  if (index < 0) return;
  // Selecting an item replaces the text and loses the caret. With "Be" typed and "Berlin" found,
  // the caret returns to 2 and the selection covers the 4 letters "rlin", which the next typed
  // letter replaces.
  const int caret = SelStart();
  SetItemIndex(index);
  SetSelStart(caret);
  SetSelLength(Items()->Get(index).Length() - caret);
}

void TKWOCustomComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // After arrow keys, a choice by mouse must again count as one in select().
  keyNavigation_ = false;
  TKWOThemedComboBox::MouseDown(button, shift, x, y);
}

void TKWOCustomComboBox::EditWndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS: focusFlag_ = true; break;
    case WM_KILLFOCUS: focusFlag_ = false; break;
    case WM_LBUTTONDOWN:
      if (OnEditClick) OnEditClick(this);
      break;
    default: break;
  }
  TKWOThemedComboBox::EditWndProc(message);
}

// ---- the MRU section ----

void TKWOCustomComboBox::CNMeasureItem(TWMMeasureItem& message) {
  TKWOThemedComboBox::CNMeasureItem(message);
  // Fixed-height items share one height, so the extra 4 pixels are not limited to the MRU entries;
  // CreateWnd adds the same 4.
  if (mruList_) static_cast<MEASUREITEMSTRUCT*>(message.MeasureItemStruct)->itemHeight += 4;
}

void TKWOCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  TKWOThemedComboBox::DrawItem(index, rect, state);
  if (!mruList_ || index != mruCount_ - 1 || !DroppedDown()) return;
  // Only in the dropped list, not in the box's own text.
  if (!ListHandle() || WindowFromDC(Canvas()->Handle()) != ListHandle()) return;
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(clBlack);
  // Both lines fall within the 4 added pixels: with a bottom of 20 those are rows 16 to 19, and
  // the lines lie on 17 and 19.
  for (int y : {rect.Bottom - 3, rect.Bottom - 1}) {
    canvas->MoveTo(rect.Left, y);
    canvas->LineTo(rect.Right, y);
  }
}

// ---- the flat border ----

// The class library's mouse-enter and leave messages keep it.
bool TKWOCustomComboBox::mouseOver() { return MouseAbove(); }

void TKWOCustomComboBox::RepaintBorder() {
  if (IsThemed() || !HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  RECT r;
  GetWindowRect(Handle(), &r);
  // A window context has its origin at the window's corner, so the screen rectangle is moved
  // there: a window of 200 by 24 at 100, 50 gives 0, 0, 200, 24.
  OffsetRect(&r, -r.left, -r.top);
  drawBorder(dc, TRect(r.left, r.top, r.right, r.bottom));
  ReleaseDC(Handle(), dc);
}

void TKWOCustomComboBox::drawBorder(HDC dc, const TRect& rect) {
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  // exiting_ outweighs the other tests because Focused() may still be true while the control is
  // being left. In the designer the active border shows.
  const bool idle = flat_ && (exiting_ || (!ComponentState().Contains(csDesigning) && !mouseOver() && !Focused() &&
                                           !focusFlag_));
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  if (idle) {
    FrameRect(dc, &r, face);
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, face);
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  } else {
    // The order matters: the dark frame sits one pixel right of and below the face frame, and the
    // edge drawn last covers the dark right and bottom sides, so dark lines remain only inside the
    // top and left.
    RECT frame{r.left + 1, r.top + 1, r.right, r.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    frame = {r.left, r.top, r.right - 1, r.bottom - 1};
    FrameRect(dc, &frame, face);
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
}

void TKWOCustomComboBox::ExitCtrl() {
  if (!mouseOver() && !focusFlag_) {
    exiting_ = true;
    RepaintBorder();
    exiting_ = false;
  }
  // A search still waiting ends here, so no text is completed after the exit; KeyDown makes a new
  // timer when one is needed.
  if (search_ && searchTimer_) {
    searchTimer_->OnTimer = nullptr;
    searchTimer_.reset();
  }
}

void TKWOCustomComboBox::WMPaint(TWMPaint& message) {
  if (IsThemed() || message.DC || !HandleAllocated()) {
    TKWOThemedComboBox::WMPaint(message);
    if (!IsThemed()) RepaintBorder();
    return;
  }
  // The border goes on the paint's own context when that reaches the whole window: a second,
  // window context for every paint is dear on Wine (a repaint of the main window paints some 70 of
  // these). Otherwise (a frame outside the client area, or a paint of a part) on the window's, as
  // the border must cover all of the window.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  RECT window, client, box;
  GetWindowRect(Handle(), &window);
  ::GetClientRect(Handle(), &client);
  const bool whole = window.right - window.left == client.right && window.bottom - window.top == client.bottom &&
                     GetClipBox(dc, &box) == SIMPLEREGION && EqualRect(&box, &client);
  // The inherited painting may change the clipping or other state of the context, which could cut
  // off the border drawn afterwards.
  const int saved = SaveDC(dc);
  // Lends the context to the inherited painting; it is taken out of the message again before
  // EndPaint ends its use.
  message.DC = dc;
  TKWOThemedComboBox::WMPaint(message);
  message.DC = nullptr;
  RestoreDC(dc, saved);
  if (whole) drawBorder(dc, TRect(0, 0, client.right, client.bottom));
  EndPaint(Handle(), &ps);
  if (!whole) RepaintBorder();
}

void TKWOCustomComboBox::CMEnter(TMessage& message) {
  TKWOThemedComboBox::CMEnter(message);
  RepaintBorder();
}

void TKWOCustomComboBox::CMExit(TMessage& message) {
  TKWOThemedComboBox::CMExit(message);
  ExitCtrl();
}

void TKWOCustomComboBox::CMMouseEnter(TMessage& message) {
  // Runs first, so that the hover state is up to date when drawBorder asks for it.
  TKWOThemedComboBox::CMMouseEnter(message);
  if (flat_ && !Focused()) RepaintBorder();
}

void TKWOCustomComboBox::CMMouseLeave(TMessage& message) {
  TKWOThemedComboBox::CMMouseLeave(message);
  if (flat_ && !Focused() && !DroppedDown() && !focusFlag_) RepaintBorder();
}

// ---------------------------------------------------------------------------------------------
// TKWOLabeledComboBox
// ---------------------------------------------------------------------------------------------

void TKWOLabeledComboBox::Publish(TPublisher<TKWOLabeledComboBox>& p) { KWOPublishBoundLabel(p); }

TKWOLabeledComboBox::TKWOLabeledComboBox(TComponent* owner) : TKWOCustomComboBox(owner) { SetHasLabel(true); }
