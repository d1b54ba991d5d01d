// The themed combo box.
#include "components/controls/KWOThemedComboBox.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/graphics/KWOThemeServicesWindows.h"

namespace {

// The frame part's states.
constexpr int kFrameNormal = 1, kFrameHot = 2, kFrameDisabled = 4;
// Windows identifies a subclass by procedure and id together, so installing and removing must use
// the same pair.
constexpr UINT_PTR kListSubclassId = 0x4B574F;

}  // namespace

// The drop-down list's procedure while themed: its background filled once with the combo box's
// colour, then the list's own painting.
struct ComboListHook {
  // data is the combo box pointer given by subclassList. It is not owned, so the hook has to be
  // off the list before the combo box is destroyed.
  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* combo = reinterpret_cast<TKWOThemedComboBox*>(data);
    switch (msg) {
      case WM_PAINT:
      case WM_PRINTCLIENT:
        if (combo->eraseList_) {
          // Cleared before the fill, so later paints go straight to the list until DoThemeChanged
          // sets the flag again.
          combo->eraseList_ = false;
          RECT r;
          GetClientRect(window, &r);
          HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(combo->Color())));
          if (msg == WM_PAINT) {
            // GetDC is used instead of BeginPaint because BeginPaint would validate the update
            // region, and the list's own painting afterwards would find nothing to draw.
            HDC dc = GetDC(window);
            FillRect(dc, &r, brush);
            ReleaseDC(window, dc);
          } else {
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
          }
          DeleteObject(brush);
        }
        break;
      case WM_NCDESTROY:
        // The window goes: nothing of ours stays on it.
        RemoveWindowSubclass(window, &ComboListHook::Proc, kListSubclassId);
        // Forgetting the handle keeps releaseList away from a window that is gone. The test leaves
        // the field alone if another list has been hooked since.
        if (combo->subclassedList_ == window) combo->subclassedList_ = nullptr;
        break;
      default: break;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
  }
};

void TKWOThemedComboBox::Publish(TPublisher<TKWOThemedComboBox>& p) {
  using C = TKWOThemedComboBox;
  // The defaults equal the initial values of the two fields in the class; change them together.
  p.Property("ThemeMode", &C::ThemeMode, &C::SetThemeMode).Default(ttmPlatform);
  p.Property("ThemeGlobalMode", &C::ThemeGlobalMode, &C::SetThemeGlobalMode).Default(false);
}

TKWOThemedComboBox::TKWOThemedComboBox(TComponent* owner) : TCustomComboBox(owner), TKWOBoundLabelHost(this) {
  updateButtonWidth();
}

// The hook holds a raw pointer to this object, so it is removed before the object goes.
TKWOThemedComboBox::~TKWOThemedComboBox() { releaseList(); }

TKWOThemeMode TKWOThemedComboBox::UseThemeMode() const { return KWOUseThemeMode(themeGlobalMode_, themeMode_); }

void TKWOThemedComboBox::updateButtonWidth() {
  int width = KWOThemeServices()->GetThemeSysSize(UseThemeMode(), teComboBox, SM_CXVSCROLL);
  if (width < 1) width = GetSystemMetrics(SM_CXHTHUMB);
  buttonWidth_ = width;
}

void TKWOThemedComboBox::SetThemeMode(TKWOThemeMode value) {
  if (themeMode_ == value) return;
  // The field is set first because IsThemed below must answer for the new mode. The list and the
  // colour are handled here even while loading, when DoThemeChanged returns at once.
  themeMode_ = value;
  if (IsThemed()) {
    if (HandleAllocated()) subclassList(ListHandle());
  } else {
    restoreColor();
    releaseList();
  }
  DoThemeChanged();
}

void TKWOThemedComboBox::SetThemeGlobalMode(bool value) {
  if (themeGlobalMode_ == value) return;
  themeGlobalMode_ = value;
  DoThemeChanged();
}

void TKWOThemedComboBox::SetCtlXP(bool value) { SetThemeMode(KWOThemeModeOfCtlXP(value)); }

void TKWOThemedComboBox::restoreColor() {
  // clNone means that no colour has been kept yet, so the current one stays.
  if (savedColor_ != clNone) SetColor(savedColor_);
}

// Shared end of the mode setters and of both theme messages. Recreating the window passes through
// DestroyWnd and CreateWnd, which unhook the old list and hook the new one if still themed.
void TKWOThemedComboBox::DoThemeChanged() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading)) return;
  updateButtonWidth();
  eraseList_ = true;
  if (HandleAllocated()) RecreateWnd();
  // The colour the user chose is kept in SavedColor already: what Color holds while themed may be
  // the style's.
  if (!IsThemed()) restoreColor();
  Invalidate();
}

TRect TKWOThemedComboBox::GetBtnRect() {
  TRect r = ClientRect();
  r.Left += 1;
  r.Top += 1;
  r.Right -= 1;
  r.Bottom -= 1;
  // With a client of 120 x 22 and a button width of 17 the result is (102, 1, 119, 21).
  r.Left = r.Right - buttonWidth_;
  return r;
}

// ---- the list ----

void TKWOThemedComboBox::subclassList(HWND list) {
  // A null handle or the list already hooked changes nothing. If the hook cannot be set,
  // subclassedList_ stays null and a later call can try again.
  if (!list || list == subclassedList_) return;
  releaseList();
  if (SetWindowSubclass(list, &ComboListHook::Proc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    subclassedList_ = list;
}

void TKWOThemedComboBox::releaseList() {
  if (!subclassedList_) return;
  // The list may have been destroyed already, so the handle is checked before it is used.
  if (IsWindow(subclassedList_)) RemoveWindowSubclass(subclassedList_, &ComboListHook::Proc, kListSubclassId);
  subclassedList_ = nullptr;
}

void TKWOThemedComboBox::CreateWnd() {
  // The base call comes first because the list window has to exist before it can be hooked.
  TCustomComboBox::CreateWnd();
  if (IsThemed()) subclassList(ListHandle());
}

void TKWOThemedComboBox::DestroyWnd() {
  // Unhooked while the list window is still there; the base call then takes the windows down.
  releaseList();
  TCustomComboBox::DestroyWnd();
}

void TKWOThemedComboBox::WMCtlColor(TWMCtlColor& message) {
  // Where the class library did not learn the list's window, its first colour request names it.
  if (message.Msg == WM_CTLCOLORLISTBOX && IsThemed() && !subclassedList_ && !ListHandle()) {
    subclassList(message.ChildWnd);
    return;
  }
  TCustomComboBox::WMCtlColor(message);
}

// ---- painting ----

void TKWOThemedComboBox::WMPaint(TWMPaint& message) {
  // A paint that brings its own DC is left to the base class, as is one without a theme:
  // BeginPaint below is only for a real paint of this window.
  if (!IsThemed() || message.DC || !HandleAllocated()) {
    TCustomComboBox::WMPaint(message);
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  RECT client;
  ::GetClientRect(Handle(), &client);
  HDC memory = CreateCompatibleDC(dc);
  // At least 1 x 1, so an empty client area still gets a usable bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Runs on each way out, exceptions included. The old bitmap is selected back first because a
  // bitmap must not be deleted while selected in a DC, and EndPaint closes the BeginPaint above.
  const TScopeExit done([&] {
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(Handle(), &ps);
  });
  // The control's own background and content go into the memory bitmap, while Paint draws frame
  // and button straight on the window. Sending the paint to DefaultHandler keeps it from coming
  // back into this method.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), reinterpret_cast<LPARAM>(memory));
  TMessage paint(WM_PAINT, reinterpret_cast<WPARAM>(memory), 0);
  DefaultHandler(&paint);
  Paint(dc);
  // Only the inside: the frame and the button stay as the style drew them.
  const int right = client.right - 2 - (buttonWidth_ + 1);
  if (right > 2 && client.bottom > 4)
    BitBlt(dc, 2, 2, right - 2, client.bottom - 4, memory, 2, 2, SRCCOPY);
  message.Result = 0;
}

void TKWOThemedComboBox::Paint(HDC dc) {
  const TKWOThemeMode mode = UseThemeMode();
  if (mode == ttmNone) return;
  // Tells CMColorChanged that the colour set below is the style's, so it is not kept as the
  // user's. The scope exit clears the flag even if drawing throws.
  painting_ = true;
  const TScopeExit done([&] { painting_ = false; });
  int frame = kFrameNormal;
  TThemedComboBox button = tcDropDownButtonNormal;
  if (!Enabled()) {
    frame = kFrameDisabled;
    button = tcDropDownButtonDisabled;
  } else if (mouseAbove_) {
    frame = kFrameHot;
    button = tcDropDownButtonHot;
  }
  const TColor fill = KWOThemeServices()->GetThemeColor(mode, teComboBox, 0, frame, kKWOFillColorProp);
  // The first time the style's colour replaces the user's, the user's is kept.
  if (savedColor_ == clNone) savedColor_ = Color();
  SetColor(fill == clNone ? clWindow : fill);
  // Pressed wins over hot. A disabled combo box keeps the disabled button whatever the mouse flags
  // say.
  if (Enabled()) {
    if (mouseOverButton_) button = tcDropDownButtonHot;
    if (buttonPressed_) button = tcDropDownButtonPressed;
  }
  KWOThemeServices()->DrawElement(mode, dc, TThemedElementDetails{teComboBox, 0, frame}, ClientRect());
  KWOThemeServices()->DrawElement(mode, dc, button, GetBtnRect());
}

void TKWOThemedComboBox::WMThemeChanged(TMessage& message) {
  DoThemeChanged();
  message.Result = 1;
}

void TKWOThemedComboBox::CMKWOThemeChanged(TMessage&) { DoThemeChanged(); }

void TKWOThemedComboBox::CMColorChanged(TMessage& message) {
  TCustomComboBox::CMColorChanged(message);
  const TComponentState state = ComponentState();
  // A colour set while themed, say red, is kept here; the next Paint may replace Color with the
  // style's fill, but red returns when theming ends.
  if (!painting_ && !state.Contains(csLoading) && !state.Contains(csReading)) savedColor_ = Color();
}

// ---- mouse ----

void TKWOThemedComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (GetBtnRect().Contains(TPoint(x, y))) {
    buttonPressed_ = true;
    Invalidate();
  }
  TCustomComboBox::MouseDown(button, shift, x, y);
}

void TKWOThemedComboBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // A release ends the pressed look wherever the pointer is, not just over the button.
  if (buttonPressed_) {
    buttonPressed_ = false;
    Invalidate();
  }
  TCustomComboBox::MouseUp(button, shift, x, y);
}

void TKWOThemedComboBox::MouseMove(TShiftState shift, int x, int y) {
  const bool over = GetBtnRect().Contains(TPoint(x, y));
  // Repaints only when the pointer crosses the button's edge, not on each move.
  if (over != mouseOverButton_) {
    mouseOverButton_ = over;
    Invalidate();
  }
  TCustomComboBox::MouseMove(shift, x, y);
}

void TKWOThemedComboBox::MouseEnter() {
  mouseAbove_ = true;
  Invalidate();
}

void TKWOThemedComboBox::MouseExit() {
  // The pressed state is dropped as well, so the button does not stay down if the release happens
  // elsewhere.
  mouseAbove_ = mouseOverButton_ = buttonPressed_ = false;
  Invalidate();
}

void TKWOThemedComboBox::CMMouseEnter(TMessage& message) {
  TCustomComboBox::CMMouseEnter(message);
  MouseEnter();
}

void TKWOThemedComboBox::CMMouseLeave(TMessage& message) {
  TCustomComboBox::CMMouseLeave(message);
  MouseExit();
}

// ---- the label and the stream ----

void TKWOThemedComboBox::SetBounds(int left, int top, int width, int height) {
  // The base class moves the control first, so that HostMoved works from the new bounds.
  TCustomComboBox::SetBounds(left, top, width, height);
  HostMoved();
}

void TKWOThemedComboBox::SetParent(TWinControl* parent) {
  TCustomComboBox::SetParent(parent);
  HostParentChanged();
}

void TKWOThemedComboBox::SetName(const AnsiString& newName) {
  // Unlike the neighbouring overrides this calls the host before the base class, while the control
  // still has its old name.
  HostRenaming(newName);
  TCustomComboBox::SetName(newName);
}

void TKWOThemedComboBox::CMVisibleChanged(TMessage& message) {
  TCustomComboBox::CMVisibleChanged(message);
  HostVisibleChanged();
}

void TKWOThemedComboBox::CMEnabledChanged(TMessage& message) {
  TCustomComboBox::CMEnabledChanged(message);
  HostEnabledChanged();
}

void TKWOThemedComboBox::CMBiDiModeChanged(TMessage& message) {
  TCustomComboBox::CMBiDiModeChanged(message);
  HostBiDiModeChanged();
}

void TKWOThemedComboBox::CMKWOBoundLabelChange(TMessage&) { HostMoved(); }

void TKWOThemedComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  HostNotification(component, operation);
}

void TKWOThemedComboBox::DefineProperties(TFiler* filer) {
  TCustomComboBox::DefineProperties(filer);
  // Without a writer and with stored false, CtlXP is read from form data but not written back.
  filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOThemedComboBox::readCtlXP), nullptr, false);
  HostDefineProperties(filer);
}

void TKWOThemedComboBox::readCtlXP(TReader* reader) { SetCtlXP(reader->ReadBoolean()); }

void TKWOThemedComboBox::Loaded() {
  TCustomComboBox::Loaded();
  // The colour read is the user's.
  savedColor_ = Color();
  HostMoved();
}
