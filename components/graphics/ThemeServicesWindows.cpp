// TThemeServices: theme handles, themed drawing, the hook on the application's window.
#include "components/graphics/ThemeServicesWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/visual/Forms.h"

#include <utility>

namespace {

// Keeps one theme handle per element kind and draws through function pointers of the visual-styles
// binding. A drawing call takes an (element, part, state) triple, fetches the element's handle
// from GetTheme, which opens it on demand, and passes the platform's result back. A hook on the
// window sees theme changes: hookProc leads through hookDispatch to WindowProc, which drops the
// cached handles, reads the state again and tells the listener before the message goes on. The
// binding must be loaded before the state is read and released only after the handles are closed.
RECT toRect(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
TRect fromRect(const RECT& r) { return TRect(r.left, r.top, r.right, r.bottom); }

// The cast relies on wchar_t being 16 bits wide on Windows, like char16_t. The element is not
// checked here, so GetTheme rejects values past the table first.
LPCWSTR className(TThemedElement element) { return reinterpret_cast<LPCWSTR>(ThemedElementClassNames[element]); }

// ---- the hook ----
// Each hooked object has a window procedure of its own, so that two objects may hook one window
// and each still passes the messages on to the procedure it replaced. A slot keeps the replaced
// procedure after its object has gone: a procedure installed later may still call it.

struct THookSlot {
  TThemeServices* Object = nullptr;
  WNDPROC Previous = nullptr;
  bool Used = false;
};
constexpr int kHookSlots = 16;
THookSlot hookSlots[kHookSlots];

LRESULT hookDispatch(int slot, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TThemeServices* object = hookSlots[slot].Object;
  // With its object gone, a slot still forwards to the procedure it replaced, so a later hook that
  // calls this one does not break the chain.
  if (!object) return CallWindowProcW(hookSlots[slot].Previous, window, msg, wParam, lParam);
  TMessage message(msg, wParam, lParam);
  // Exceptions stop here because they must not unwind through the system code that called the
  // window procedure.
  try {
    object->WindowProc(message);
  } catch (...) {
    if (Application) Application->HandleException(object);
  }
  return message.Result;
}

// A WNDPROC has no parameter for user data, so the slot number is compiled into the function:
// kHookProcs[3] is hookProc<3>, which reads hookSlots[3].
template <int Slot>
LRESULT CALLBACK hookProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return hookDispatch(Slot, window, msg, wParam, lParam);
}

template <int... Slots>
constexpr std::array<WNDPROC, sizeof...(Slots)> makeHookProcs(std::integer_sequence<int, Slots...>) {
  return {&hookProc<Slots>...};
}
constexpr std::array<WNDPROC, kHookSlots> kHookProcs = makeHookProcs(std::make_integer_sequence<int, kHookSlots>());

TThemeServices* themeServices = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

TThemeServices::TThemeServices(HWND window) : window_(window) {
  if (window_) hook();
  // The library comes before UpdateThemes, which calls through the binding's function pointers.
  themesAvailable_ = Uxtheme::InitThemeLibrary();
  UpdateThemes();
}

TThemeServices::~TThemeServices() {
  // Unhooking comes first so that no message reaches a half-destroyed object; the handles are
  // closed while the binding's CloseThemeData can still be called.
  if (Hooked()) unhook();
  UnloadThemeData();
  Uxtheme::FreeThemeLibrary();
}

void TThemeServices::hook() {
  int slot = 0;
  while (slot < kHookSlots && hookSlots[slot].Used) ++slot;
  if (slot == kHookSlots) return;  // no procedure left: the object works unhooked
  previousWndProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC));
  if (!previousWndProc_) return;  // not a window
  // The slot is filled before the procedure is installed, since messages sent from then on look up
  // the object and the previous procedure there.
  hookSlots[slot] = THookSlot{this, previousWndProc_, true};
  hookSlot_ = slot;
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kHookProcs[slot]));
}

void TThemeServices::unhook() {
  THookSlot& slot = hookSlots[hookSlot_];
  if (IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousWndProc_));
  // The slot is free again once its procedure is no longer the window's.
  slot.Object = nullptr;
  slot.Used = IsWindow(window_) &&
              reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC)) != previousWndProc_;
  hookSlot_ = -1;
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

void TThemeServices::UpdateThemes() {
  // GetTheme opens handles only while useThemes_ is true, so there is nothing to close otherwise.
  // The old flag has to be tested before it is overwritten.
  if (useThemes_) UnloadThemeData();
  useThemes_ = Uxtheme::UseThemes();
  // The version has its major number in the high word: 6.0 is 6 * 65536 = 0x60000.
  if (Uxtheme::CommonControlsVersion() < 0x60000) {
    controlsEnabled_ = false;
  } else {
    controlsEnabled_ = Uxtheme::GetThemeAppProperties &&
                       (Uxtheme::GetThemeAppProperties() & Uxtheme::STAP_ALLOW_CONTROLS) != 0;
  }
}

void TThemeServices::UnloadThemeData() {
  // A null window_ passes this test, so handles opened without a window are closed too.
  if (window_ && !IsWindow(window_)) return;
  for (Uxtheme::HTHEME& theme : themes_) {
    if (!theme) continue;
    if (Uxtheme::CloseThemeData) Uxtheme::CloseThemeData(theme);
    theme = nullptr;
  }
}

// Takes the same two steps as the WM_THEMECHANGED case; an object without a hook gets no such
// message and depends on this call. The state is read first so that the listener sees the new one.
void TThemeServices::ApplyThemeChange() {
  UpdateThemes();
  DoOnThemeChange();
}

void TThemeServices::DoOnThemeChange() {
  if (OnThemeChange) OnThemeChange(this);
}

void TThemeServices::WindowProc(TMessage& message) {
  const WNDPROC previous = previousWndProc_;
  switch (message.Msg) {
    case WM_DESTROY:
      // The window gets its old procedure back now, so the messages that follow WM_DESTROY bypass
      // this object. This one still goes on through the local copy below.
      if (Hooked()) unhook();
      break;
    case WM_THEMECHANGED:
      // The refresh runs before the message is passed on, so a previous procedure that repaints
      // already finds the new state.
      UpdateThemes();
      DoOnThemeChange();
      break;
    default: break;
  }
  if (previous) message.Result = CallWindowProcW(previous, window_, message.Msg, message.WParam, message.LParam);
}

Uxtheme::HTHEME TThemeServices::GetTheme(TThemedElement element) {
  if (element >= kThemedElementCount) return nullptr;
  // A reference into the cache, so a newly opened handle is stored for the next call and a refused
  // one stays null and is tried again.
  Uxtheme::HTHEME& theme = themes_[element];
  if (useThemes_ && !theme && Uxtheme::OpenThemeData) theme = Uxtheme::OpenThemeData(window_, className(element));
  return theme;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

TColor TThemeServices::ColorToRGB(TColor color, const TThemedElementDetails* details) {
  if (color >= 0 || !details) return color;
  // Clearing the high bit leaves the system colour's index: 0x8000000F gives 15, which is
  // COLOR_BTNFACE.
  const int index = color & 0x7FFFFFFF;
  if (!Uxtheme::GetThemeSysColor) return static_cast<TColor>(GetSysColor(index));
  return static_cast<TColor>(Uxtheme::GetThemeSysColor(GetTheme(details->Element), index));
}

TRect TThemeServices::ContentRect(HDC dc, const TThemedElementDetails& details, const TRect& boundingRect) {
  if (!Uxtheme::GetThemeBackgroundContentRect) return boundingRect;
  const RECT bounding = toRect(boundingRect);
  RECT content = bounding;
  Uxtheme::GetThemeBackgroundContentRect(GetTheme(details.Element), dc, details.Part, details.State, &bounding,
                                         &content);
  return fromRect(content);
}

HRESULT TThemeServices::DrawEdge(HDC dc, const TThemedElementDetails& details, const TRect& r, unsigned edge,
                                 unsigned flags, TRect* contentRect) {
  if (!Uxtheme::DrawThemeEdge) return E_NOTIMPL;
  const RECT rect = toRect(r);
  // Starts as the full rectangle, so a caller's contentRect has a defined value even if the
  // platform writes none.
  RECT content = rect;
  const HRESULT result = Uxtheme::DrawThemeEdge(GetTheme(details.Element), dc, details.Part, details.State, &rect,
                                                edge, flags, contentRect ? &content : nullptr);
  if (contentRect) *contentRect = fromRect(content);
  return result;
}

HRESULT TThemeServices::DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& r,
                                    const TRect* clipRect) {
  if (!Uxtheme::DrawThemeBackground) return E_NOTIMPL;
  const RECT rect = toRect(r);
  RECT clip = clipRect ? toRect(*clipRect) : RECT{};
  return Uxtheme::DrawThemeBackground(GetTheme(details.Element), dc, details.Part, details.State, &rect,
                                      clipRect ? &clip : nullptr);
}

HRESULT TThemeServices::DrawIcon(HDC dc, const TThemedElementDetails& details, const TRect& r, HIMAGELIST imageList,
                                 int index) {
  if (!Uxtheme::DrawThemeIcon) return E_NOTIMPL;
  const RECT rect = toRect(r);
  return Uxtheme::DrawThemeIcon(GetTheme(details.Element), dc, details.Part, details.State, &rect, imageList, index);
}

HRESULT TThemeServices::DrawText(HDC dc, const TThemedElementDetails& details, const UnicodeString& text,
                                 const TRect& r, unsigned flags, unsigned flags2) {
  if (!Uxtheme::DrawThemeText) return E_NOTIMPL;
  const RECT rect = toRect(r);
  return Uxtheme::DrawThemeText(GetTheme(details.Element), dc, details.Part, details.State, text.c_bstr(),
                                text.Length(), flags, flags2, &rect);
}

HRESULT TThemeServices::DrawParentBackground(HWND window, HDC dc, const TThemedElementDetails* details,
                                             bool onlyIfTransparent, const TRect* bounds) {
  // Tested before the library check, so S_FALSE is also the answer when the transparency call
  // itself is absent. Without details the flag has no effect.
  if (onlyIfTransparent && details && !HasTransparentParts(*details)) return S_FALSE;
  if (!Uxtheme::DrawThemeParentBackground) return E_NOTIMPL;
  RECT rect = bounds ? toRect(*bounds) : RECT{};
  return Uxtheme::DrawThemeParentBackground(window, dc, bounds ? &rect : nullptr);
}

bool TThemeServices::HasTransparentParts(const TThemedElementDetails& details) {
  return Uxtheme::IsThemeBackgroundPartiallyTransparent &&
         Uxtheme::IsThemeBackgroundPartiallyTransparent(GetTheme(details.Element), details.Part, details.State) != 0;
}

void TThemeServices::PaintBorder(TWinControl* control, bool eraseLRCorner) {
  if (!control) return;
  HWND window = control->Handle();
  if ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0) return;
  RECT windowRect{};
  GetWindowRect(window, &windowRect);
  // A window DC has its origin at the window's top left corner, so the screen position is removed:
  // a window at (100, 50, 300, 80) gives (0, 0, 200, 30), and inner becomes (2, 2, 198, 28).
  const TRect r(0, 0, windowRect.right - windowRect.left, windowRect.bottom - windowRect.top);
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  const TScopeExit release([&] { ReleaseDC(window, dc); });
  TRect inner = r;
  inner.Inflate(-2, -2);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  // The corner exists only when both scroll bars show. With 17-pixel bars and the inner rectangle
  // above it is (181, 11, 198, 28). It lies inside inner, so it has to be filled before inner is
  // clipped out.
  if (eraseLRCorner && (style & WS_HSCROLL) && (style & WS_VSCROLL)) {
    const RECT corner{inner.Right - GetSystemMetrics(SM_CXVSCROLL), inner.Bottom - GetSystemMetrics(SM_CYHSCROLL),
                      inner.Right, inner.Bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  // Leaves just the 2-pixel frame paintable; otherwise the edit background would cover the client
  // area and the scroll bars.
  ExcludeClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
  DrawElement(dc, GetElementDetails(teEditTextNormal), r);
}

// ---------------------------------------------------------------------------------------------
// The accessor
// ---------------------------------------------------------------------------------------------

TThemeServices* ThemeServices() {
  // The window is fixed at the first call. If Application does not exist yet, the object works
  // with a null window and is never hooked.
  if (!themeServices) themeServices = new TThemeServices(Application ? Application->Handle() : nullptr);
  return themeServices;
}

// The pointer is cleared as well, so a later ThemeServices() call would make a new object.
void FreeThemeServices() { FreeAndNil(themeServices); }
