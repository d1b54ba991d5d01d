// Platform utilities over Windows.
#include "components/runtime/KWOUtilsWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Clipbrd.h"
#include "components/runtime/KWOSysInfo.h"
#include "components/runtime/KWOUnicode.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <thread>

namespace {

// ---- msimg32 ----
using AlphaBlendProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using TransparentBltProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
// KWOBindMsimg32 sets these three and KWOUnbindMsimg32 clears them. While a function pointer is
// null, the blending functions below take their GDI fallback, so they can be called before binding
// and after unbinding.
HMODULE msimg32 = nullptr;
AlphaBlendProc alphaBlend = nullptr;
TransparentBltProc transparentBlt = nullptr;

template <class F>
F procAddress(HMODULE module, const char* name) {
  // An export that is not found stays null through both casts, which is what the callers test for.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

// A system library by its full path in the system folder, never from the program's or the
// current folder.
HMODULE KWOLoadSystemLibrary(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  // n leaves out the terminator, 1 is for the backslash, and the sum must stay below MAX_PATH so
  // that the terminator fits. With n 19 and "msimg32.dll" (11) the path takes 31 characters. A
  // system folder too long for the buffer returns its needed size and is refused here as well.
  if (n == 0 || n + 1 + std::wcslen(name) >= MAX_PATH) return nullptr;
  std::wcscat(path, L"\\");
  std::wcscat(path, name);
  return LoadLibraryW(path);
}

AnsiString KWOWideText(const wchar_t* text, std::size_t length) {
  if (!text) return AnsiString();
  // length is only an upper bound: the text ends at the first zero, or at length if there is none,
  // so a completely filled fixed-size field needs no terminator.
  const std::size_t n = wcsnlen(text, length);
  return AnsiString(UnicodeString(std::u16string(reinterpret_cast<const char16_t*>(text), n)));
}

namespace {

// ---- utility windows ----
struct UtilityWindow {
  // The record hangs on the window's GWLP_USERDATA: KWOAllocateHWND creates it and
  // KWODeallocateHWND deletes it.
  TKWOWndMethod method;
};

LRESULT CALLBACK utilityWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* record = reinterpret_cast<UtilityWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages sent while the window is being created arrive before the record is stored, and those
  // of its destruction after it is detached; both get the default handling.
  if (!record || !record->method.Assigned()) return DefWindowProcA(window, msg, wParam, lParam);
  TMessage message(msg, wParam, lParam);
  // A copy, because the handler may call KWODeallocateHWND on this very window, which deletes the
  // record while the method is still running.
  const TKWOWndMethod method = record->method;
  try {
    method(message);
  } catch (...) {
    // No exception may pass through the system's message dispatch.
    if (Application) Application->HandleException(Application);
  }
  return message.Result;
}

TRect monitorRectOf(HWND window) {
  // The primary monitor has its origin at (0, 0), so without a window that point selects it.
  HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                            : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info))
    return TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return TRect(info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom);
}

TRect desktopRect() {
  // The virtual screen spans all monitors. Its origin is negative when a monitor lies left of or
  // above the primary one, so it can't be taken as 0.
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return TRect(x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TRect windowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return TRect(r.left, r.top, r.right, r.bottom);
}

void moveWindow(HWND window, TPoint p) {
  // The flags make the call ignore the zero size and the null insert-after window; only the
  // position changes, and the focus stays where it is.
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A wait that the optimiser cannot remove: delay units of 0.1 ms.
void stepDelay(int delay) { std::this_thread::sleep_for(std::chrono::microseconds(100 * delay)); }

// Step j of n on the way from one rectangle to another, each edge moved in equal steps.
TRect between(const TRect& from, const TRect& to, int j, int n) {
  // Multiplying before dividing keeps the rounding small and lands exactly on b at j == n: from 0
  // to 10 in 4 steps gives 2, 5, 7, 10.
  auto at = [&](int a, int b) { return a + (b - a) * j / n; };
  return TRect(at(from.Left, to.Left), at(from.Top, to.Top), at(from.Right, to.Right), at(from.Bottom, to.Bottom));
}

// The zoom animation: one phase grows the point (x, y) into the form's rectangle; two phases first
// move a width x height rectangle from (x, y) to the form's horizontal middle, then grow it.
void explode(TCustomForm* form, int x, int y, bool twoPhases, int delay, int width, int height, int steps) {
  if (!form) return;
  // A negative x asks for the cursor position; the y passed in is then ignored too.
  if (x < 0) {
    POINT cursor{};
    GetCursorPos(&cursor);
    x = cursor.x;
    y = cursor.y;
  }
  // At least 4 steps leave 2 or more for each of the two phases, so the divisions in between never
  // meet a zero step count.
  if (steps < 4) steps = 40;
  if (delay < 1) delay = 1;
  const TRect target = form->HandleAllocated() ? windowRect(form->Handle()) : form->BoundsRect();
  const int half = steps / 2;
  const int middle = target.Left + target.Width() / 2;
  auto small = [&](int cx) { return TRect(cx - width / 2, y - height / 2, cx + width / 2, y + height / 2); };
  auto stepRect = [&](int i) {
    if (!twoPhases) return between(TRect(x, y, x, y), target, i, steps);
    // At i == half the first phase ends exactly on small(middle), where the second begins, so the
    // movement has no jump. With 40 steps each phase takes 20.
    if (i <= half) return between(small(x), small(middle), i, half);
    return between(small(middle), target, i - half, steps - half);
  };
  HDC dc = GetDC(nullptr);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass erases the first
    for (int i = 1; i <= steps; ++i) {
      const TRect r = stepRect(i);
      const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
      // DrawFocusRect inverts pixels, so drawing the same rectangle again restores the screen.
      // Both passes must therefore walk identical rectangles, which is why target and the start
      // point are fixed before the loop.
      DrawFocusRect(dc, &rect);
      // The waits add up over both passes: 40 steps with a delay of 3 take at least 2 * 40 * 0.3 =
      // 24 ms, and the calling thread is blocked meanwhile.
      stepDelay(delay);
    }
  }
  ReleaseDC(nullptr, dc);
}

std::string utf16le(const UnicodeString& text) {
  std::string bytes;
  for (char16_t c : text.View()) {
    // The low byte goes first whatever the machine's own order, so "A" becomes 41 00. Surrogate
    // pairs pass through as two units.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The 8-bit hint layout: ANSI text, 0, UTF-16 LE, 00 00, FE FF.
AnsiString hintLayout(const AnsiString& ansi, const UnicodeString& wide) {
  // The explicit lengths 1 and 4 matter, since a std::string made from a plain literal would end
  // at its first zero. "Hi" in both texts gives 48 69, 00, 48 00 69 00, 00 00, FE FF.
  return AnsiString(ansi.Bytes() + std::string(1, '\0') + utf16le(wide) + std::string("\0\0\xFE\xFF", 4));
}

AnsiString shortHint(const AnsiString& hint) {
  const int bar = hint.Pos("|");
  // "Save|Saves the file" gives "Save"; a hint that starts with the bar gives an empty text.
  return bar > 0 ? hint.SubString(1, bar - 1) : hint;
}

}  // namespace

// ---- blending ----

void KWOBindMsimg32() {
  // Each successful load adds a reference that KWOUnbindMsimg32 releases once, so the two calls
  // must be paired. A missing library or export is no error; it only leaves the fallbacks in use.
  msimg32 = KWOLoadSystemLibrary(L"msimg32.dll");
  if (!msimg32) return;
  alphaBlend = procAddress<AlphaBlendProc>(msimg32, "AlphaBlend");
  transparentBlt = procAddress<TransparentBltProc>(msimg32, "TransparentBlt");
}

void KWOUnbindMsimg32() {
  // The pointers are cleared before the library is freed, so that none is left pointing into
  // unloaded code.
  alphaBlend = nullptr;
  transparentBlt = nullptr;
  if (msimg32) FreeLibrary(msimg32);
  msimg32 = nullptr;
}

bool KWOMsimg32Bound() { return alphaBlend && transparentBlt; }

bool KWOAlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                   TKWOBlendFunction blend) {
  if (alphaBlend) {
    const BLENDFUNCTION f{blend.BlendOp, blend.BlendFlags, blend.SourceConstantAlpha, blend.AlphaFormat};
    return alphaBlend(dest, x, y, w, h, src, sx, sy, sw, sh, f) != FALSE;
  }
  // The fallback is a plain opaque copy: it ignores blend and does not stretch, so sw and sh play
  // no part.
  return BitBlt(dest, x, y, w, h, src, sx, sy, SRCCOPY) != FALSE;
}

bool KWOTransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                       unsigned transparent) {
  // Outside the NT family the masked copy is used even when the export is bound. It draws at the
  // source size and leaves w and h unused.
  if (transparentBlt && KWOSIWindowsNT) return transparentBlt(dest, x, y, w, h, src, sx, sy, sw, sh, transparent) != FALSE;
  return KWOMaskBlit(dest, x, y, src, sx, sy, sw, sh, transparent);
}

bool KWOMaskBlit(HDC dest, int x, int y, HDC src, int sx, int sy, int sw, int sh, unsigned transparent) {
  HDC memory = CreateCompatibleDC(dest);
  HBITMAP mask = CreateBitmap(sw, sh, 1, 1, nullptr);
  if (!memory || !mask) {
    if (mask) DeleteObject(mask);
    if (memory) DeleteDC(memory);
    return false;
  }
  HGDIOBJ old = SelectObject(memory, mask);
  const int srcState = SaveDC(src);
  // Copying colour to a monochrome bitmap turns pixels equal to the source's background colour
  // into 1 and the rest into 0. The caller's own background colour comes back with RestoreDC.
  SetBkColor(src, transparent);
  BitBlt(memory, 0, 0, sw, sh, src, sx, sy, SRCCOPY);  // transparent pixels become white (1)
  RestoreDC(src, srcState);
  const int destState = SaveDC(dest);
  // When the mask is copied to a colour context, 1 bits take the background colour and 0 bits the
  // text colour. White for 1 and black for 0 make the AND below keep transparent pixels and clear
  // opaque ones.
  SetBkColor(dest, RGB(255, 255, 255));
  SetTextColor(dest, RGB(0, 0, 0));
  // XOR, AND, XOR combine the pictures without a second bitmap. With destination 0F and source 33
  // the first step gives 3C. A transparent pixel keeps 3C, and the last XOR returns 0F; an opaque
  // one is cleared to 00 and ends as 33.
  bool ok = BitBlt(dest, x, y, sw, sh, src, sx, sy, SRCINVERT) != FALSE;
  // ok is tested after the call, so a failed step does not skip the later ones; the last XOR is
  // needed to undo the first on transparent pixels.
  ok = BitBlt(dest, x, y, sw, sh, memory, 0, 0, SRCAND) != FALSE && ok;
  ok = BitBlt(dest, x, y, sw, sh, src, sx, sy, SRCINVERT) != FALSE && ok;
  RestoreDC(dest, destState);
  // A bitmap can't be deleted while it is selected into a context, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(mask);
  DeleteDC(memory);
  return ok;
}

// ---- utility windows ----

HWND KWOAllocateHWND(const TKWOWndMethod& method, const char* className, const char* windowName) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSA existing{};
  const bool registered = GetClassInfoA(instance, className, &existing) != FALSE;
  // A class of this name with another procedure would never look at the record, so it is replaced;
  // one that already uses utilityWindowProc is shared by further windows.
  if (registered && existing.lpfnWndProc != utilityWindowProc) UnregisterClassA(className, instance);
  if (!registered || existing.lpfnWndProc != utilityWindowProc) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = utilityWindowProc;
    cls.hInstance = instance;
    cls.lpszClassName = className;
    RegisterClassA(&cls);
  }
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, className, windowName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  // The record is made only once the window exists, so a failed creation leaves nothing to free.
  if (!window) return nullptr;
  auto* record = new UtilityWindow{method};
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  return window;
}

void KWODeallocateHWND(HWND window) {
  if (!window) return;
  // The record is detached first: WM_DESTROY and WM_NCDESTROY go to the default procedure, not
  // to an object that may be on its way out.
  auto* record = reinterpret_cast<UtilityWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  delete record;
  // Windows lets only the creating thread destroy a window, so this must run on the thread that
  // called KWOAllocateHWND.
  DestroyWindow(window);
}

// ---- drawing and fonts ----

void KWODrawTriangle(TCanvas* canvas, int x, int y, int size, TColor color, TKWOTriangleKind kind,
                     TKWOTriangleState state) {
  if (!canvas || size < 2 || size > 15) return;
  TPen* pen = canvas->Pen();
  // The pen belongs to the canvas, so its colour, width and style are kept here and put back at
  // the end for the caller's later drawing.
  const TColor oldColor = pen->Color();
  const int oldWidth = pen->Width();
  const TPenStyle oldStyle = pen->Style();
  pen->SetWidth(1);
  pen->SetStyle(psSolid);
  auto draw = [&](int dx, int dy, TColor c) {
    pen->SetColor(c);
    for (const TRect& line : KWOTriangleLines(x + dx, y + dy, size, kind)) {
      canvas->MoveTo(line.Left, line.Top);
      canvas->LineTo(line.Right, line.Bottom);
    }
  };
  if (state == TKWOTriangleState::Disabled) {
    // The highlight copy lies one pixel down and right and must be drawn first: the grey triangle
    // then covers all but its edge, which gives the engraved look.
    draw(1, 1, clBtnHighlight);
    draw(0, 0, clGrayText);
  } else {
    draw(0, 0, color);
  }
  pen->SetColor(oldColor);
  pen->SetWidth(oldWidth);
  pen->SetStyle(oldStyle);
}

namespace {

// Asks ask(dc) of a screen device context with the font selected; false without a context.
template <class Ask>
bool askScreenFont(TFont* font, Ask ask) {
  HDC dc = font ? GetDC(nullptr) : nullptr;
  if (!dc) return false;
  HGDIOBJ old = SelectObject(dc, font->Handle());
  const bool ok = ask(dc);
  // The font is taken out of the context before the release, as the context is borrowed from the
  // system and the font belongs to the caller.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return ok;
}

}  // namespace

bool KWOIsTrueTypeFont(TFont* font) {
  TEXTMETRICW metrics{};
  // The order of the && matters: metrics is filled by the left side and read only if that
  // succeeded.
  return askScreenFont(font, [&](HDC dc) { return GetTextMetricsW(dc, &metrics) != FALSE; }) &&
         (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

bool KWOIsTrueTypeFontCheck(TCanvas* canvas) {
  if (!canvas) return false;
  TEXTMETRICW metrics{};
  // Unlike KWOIsTrueTypeFont, this asks the canvas's own context, so the answer is for the font
  // selected there.
  return GetTextMetricsW(canvas->Handle(), &metrics) && (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

int KWOGetFontHeight(TFont* font) {
  SIZE size{};
  return askScreenFont(font, [&](HDC dc) { return GetTextExtentPoint32W(dc, L"Wq", 2, &size) != FALSE; }) ? size.cy
                                                                                                          : 0;
}

void KWOInvalidateRect(HWND window, const TRect* rect, bool erase) {
  if (!rect) {
    InvalidateRect(window, nullptr, erase);
    return;
  }
  const RECT r{rect->Left, rect->Top, rect->Right, rect->Bottom};
  InvalidateRect(window, &r, erase);
}

// ---- controls and forms ----

bool KWOIsChild(TControl* control, TControl* parent) {
  if (!control || !parent) return false;
  // The walk starts at the control itself, so a control counts as its own child.
  for (TControl* c = control; c; c = c->Parent())
    if (c == parent) return true;
  return false;
}

void KWOSetEnabledState(TWinControl* control, bool enabled) {
  if (!control) return;
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    child->SetEnabled(enabled);
    auto* win = dynamic_cast<TWinControl*>(child);
    // The given control itself is not switched, only what lies below it. The recursion enters
    // children that accept controls; other windowed children are switched as a whole and their
    // inner controls left alone.
    if (win && win->ControlStyle().Contains(csAcceptsControls)) KWOSetEnabledState(win, enabled);
  }
}

TCustomForm* KWOGetOwnerForm(TComponent* component) {
  // The search follows Owner, not Parent, and begins with the component, so a form yields itself.
  for (TComponent* c = component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

TComponent* KWOGetOwnerFrameForm(TComponent* component) {
  // The nearest match wins: a component owned by a frame gives the frame, not the form around it.
  for (TComponent* c = component; c; c = c->Owner())
    if (dynamic_cast<TCustomForm*>(c) || dynamic_cast<TCustomFrame*>(c)) return c;
  return nullptr;
}

bool KWOSetForegroundWindow(HWND window) {
  if (!window) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  if (GetForegroundWindow() == window) return true;
  // This branch serves NT up to version 4 and Windows 95. Later systems restrict which process may
  // take the foreground, so they need the steps in the other branch.
  if (!((KWOSIWindowsNT && KWOSIMajorVersionNr() > 4) || KWOSIWindows98 || KWOSIWindowsME)) {
    BringWindowToTop(window);
    SetForegroundWindow(window);
  } else {
    const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    // Sharing input state with the foreground thread lets this request pass as that thread's own.
    // A thread can't be attached to itself, and attached records whether there is anything to
    // undo.
    const bool attached = foregroundThread != thread && AttachThreadInput(thread, foregroundThread, TRUE);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached) AttachThreadInput(thread, foregroundThread, FALSE);
    if (GetForegroundWindow() != window) {
      // The lock timeout is a setting of the whole session, not of this program, so it is read
      // first, set to 0 for a single attempt and then put back. The SET call takes the value
      // itself in the pointer argument, not an address.
      DWORD timeout = 0;
      SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
      SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
      BringWindowToTop(window);
      SetForegroundWindow(window);
      SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(timeout)),
                            SPIF_SENDCHANGE);
    }
  }
  return GetForegroundWindow() == window;
}

void KWOActivatePrevInstance() {
  if (KWOApplication && KWOApplication->PrevInstance())
    KWOSetForegroundWindow(reinterpret_cast<HWND>(KWOApplication->PrevInstanceHandle()));
}

void KWOWait(unsigned milliseconds) {
  // Elapsed time as a difference of a 64-bit tick count: no wrap after 49.7 days.
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    // Messages are handled before the time is tested, so a wait of 0 still pumps once, and a
    // request to quit ends the wait early.
    if (Application) Application->ProcessMessages();
    if (Application && Application->Terminated()) return;
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed >= milliseconds) return;
    // Sleeps until input arrives or the rest of the time is over: of 500 ms with 120 elapsed, at
    // most 380. The test above keeps the difference above zero, so it can't wrap.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds - elapsed), QS_ALLINPUT);
  }
}

void KWOCenterWindow(HWND window, int n) {
  if (!window) return;
  // The main form decides the monitor; while it has no window handle, the primary monitor is used.
  // Handle is asked for only after HandleAllocated, so that this does not create the window.
  HWND mainWindow = Application && Application->MainForm() && Application->MainForm()->HandleAllocated()
                        ? Application->MainForm()->Handle()
                        : nullptr;
  const TRect r = windowRect(window);
  moveWindow(window, KWOCenterWindowPos(monitorRectOf(mainWindow), r.Width(), r.Height(), n));
}

void KWOCenterChildWindow(HWND parent, HWND child) {
  if (!parent || !child) return;
  const TRect c = windowRect(child);
  const TRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  moveWindow(child, KWOCenterChildPos(windowRect(parent), c.Width(), c.Height(), screen));
}

void KWOCenterChild(TControl* parent, TControl* child) {
  if (!parent || !child) return;
  // With another position setting the form would place itself when shown and undo the bounds set
  // below.
  if (auto* form = dynamic_cast<TCustomForm*>(child)) form->SetPosition(poDesigned);
  auto* winParent = dynamic_cast<TWinControl*>(parent);
  const TRect monitor = monitorRectOf(winParent && winParent->HandleAllocated() ? winParent->Handle() : nullptr);
  const TRect placed = KWOPlaceRect(child->Width(), child->Height(), parent->BoundsRect(), bpCenter, monitor);
  child->SetBounds(std::max(placed.Left, 0), std::max(placed.Top, 0), child->Width(), child->Height());
}

void KWOCenterForm(TCustomForm* form) {
  if (!form) return;
  HWND reference = nullptr;
  if (Application && Application->MainForm()) {
    // The active form goes before the main form, so a dialog opens on the monitor the user is
    // working on. Without a main form the primary monitor is taken.
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    TCustomForm* ref = active ? active : Application->MainForm();
    if (ref->HandleAllocated()) reference = ref->Handle();
  }
  const TRect monitor = monitorRectOf(reference);
  const TRect placed = KWOPlaceRect(form->Width(), form->Height(), monitor, bpCenter, monitor);
  form->SetBounds(placed.Left, placed.Top, form->Width(), form->Height());
}

TRect KWODlgGetTargetRect(TKWODlgPosRel relation) {
  const TRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  switch (relation) {
    case brScreen: return screen;
    case brScreenWorkArea: {
      RECT work{};
      // The work area leaves out the taskbar; if the query fails, the whole primary screen serves
      // instead.
      if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return TRect(work.left, work.top, work.right, work.bottom);
      return screen;
    }
    case brMainForm:
      return Application && Application->MainForm() ? Application->MainForm()->BoundsRect() : screen;
    case brActiveWindow: return Screen && Screen->ActiveForm() ? Screen->ActiveForm()->BoundsRect() : screen;
  }
  return screen;
}

void KWOPositionWindow(HWND window, const TRect& target, TKWODlgPosition position) {
  if (!window) return;
  const TRect r = windowRect(window);
  // The limit is the virtual desktop, not one monitor, so a target on a secondary monitor keeps
  // its window there.
  moveWindow(window, KWOPlaceRect(r.Width(), r.Height(), target, position, desktopRect()).TopLeft());
}

void KWOExplodeFormExt(TCustomForm* form, int x, int y, int delay, int steps) {
  explode(form, x, y, false, delay, 0, 0, steps);
}

void KWOExplodeForm(TCustomForm* form) {
  // The -1 starts the animation at the cursor; 3 is the delay while no application object exists.
  KWOExplodeFormExt(form, -1, -1, KWOApplication ? KWOApplication->ExplodeCount : 3, 40);
}

void KWOExplodeFormExt2(TCustomForm* form, int x, int y, bool twoPhases, int delay, int width, int height, int steps) {
  explode(form, x, y, twoPhases, delay, width, height, steps);
}

void KWOExplodeForm2(TCustomForm* form) {
  KWOExplodeFormExt2(form, -1, -1, true, KWOApplication ? KWOApplication->ExplodeCount : 3, 10, 20, 40);
}

// ---- clipboard ----

bool KWOHasClipboardFormat(HWND window, unsigned format) {
  // Opening fails while another program holds the clipboard, so false can also mean that it could
  // not be asked.
  if (!OpenClipboard(window)) return false;
  bool found = false;
  for (UINT f = EnumClipboardFormats(0); f != 0 && !found; f = EnumClipboardFormats(f)) found = f == format;
  CloseClipboard();
  return found;
}

AnsiString KWOGetClipboardFormatName(unsigned format) {
  // The table is asked first because GetClipboardFormatNameA knows only registered formats and
  // gives nothing for the standard ones.
  const AnsiString standard = KWOStandardClipboardFormatName(format);
  if (!standard.IsEmpty()) return standard;
  char name[129] = {};
  const int n = GetClipboardFormatNameA(format, name, 128);
  return n > 0 ? AnsiString(name, n) : AnsiString();
}

unsigned KWOGetClipboardFormatIndex(const AnsiString& name) {
  // Standard names must be caught before the registration: registering "TEXT" would create a
  // separate format instead of giving CF_TEXT. For other names this is more than a lookup, since
  // an unknown one becomes registered.
  if (const unsigned standard = KWOStandardClipboardFormat(name)) return standard;
  if (name.IsEmpty()) return 0;
  return RegisterClipboardFormatA(name.UpperCase().c_str());
}

namespace {

// The clipboard's data of a format as units up to the first zero: another program's block, so
// read no further than it reaches. False when the format is not there.
template <class Unit>
bool clipboardUnits(TClipboard* clipboard, unsigned format, std::basic_string<Unit>& text) {
  auto* block = static_cast<HGLOBAL>(clipboard->GetAsHandle(format));
  if (!block) return false;
  // The size is in bytes, and an incomplete last unit is dropped: 7 bytes hold 3 UTF-16 units.
  const SIZE_T units = GlobalSize(block) / sizeof(Unit);
  if (const auto* data = static_cast<const Unit*>(GlobalLock(block))) {
    std::size_t n = 0;
    while (n < units && data[n]) ++n;
    text.assign(data, n);
    GlobalUnlock(block);
  }
  // True also for an empty text, which keeps KWOGetTextFromClipBoard from falling back to CF_TEXT
  // when Unicode text is present but empty.
  return true;
}

}  // namespace

UnicodeString KWOGetTextFromClipBoard() {
  TClipboard* clipboard = Clipboard();
  try {
    clipboard->Open();
  } catch (const Exception&) {
    return UnicodeString();
  }
  std::u16string wide;
  std::string ansi;
  {
    // The inner scope closes the clipboard, also after an exception, before the conversion starts,
    // because other programs can't open it until then.
    const TScopeExit close([&] { clipboard->Close(); });
    if (!clipboardUnits(clipboard, CF_UNICODETEXT, wide)) clipboardUnits(clipboard, CF_TEXT, ansi);
  }
  if (!ansi.empty()) {
    // Another program's 8-bit text is in the system's code page.
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    wide.assign(static_cast<std::size_t>(std::max(units, 0)), u'\0');
    if (units > 0)
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), reinterpret_cast<wchar_t*>(wide.data()),
                          units);
  }
  return UnicodeString(std::move(wide));
}

void KWOCopyTextToClipboard(const UnicodeString& text) {
  TClipboard* clipboard = Clipboard();
  // Unlike in KWOGetTextFromClipBoard, a failure to open goes on to the caller. The closing guard
  // is made only afterwards, so it never closes a clipboard that was not opened.
  clipboard->Open();
  const TScopeExit close([&] { clipboard->Close(); });
  clipboard->Clear();
  const std::u16string& units = text.Units();
  // The terminating zero is part of the data: "abc" is stored as (3 + 1) * 2 = 8 bytes.
  clipboard->SetBuffer(CF_UNICODETEXT, units.c_str(), static_cast<int>((units.size() + 1) * 2));
  // The 8-bit copy is for programs that read only CF_TEXT; characters the system's code page lacks
  // are replaced in it. An empty text gives 0 bytes and is stored as a lone terminator.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_bstr(), text.Length(), nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text.c_bstr(), text.Length(), ansi.data(), bytes, nullptr, nullptr);
  clipboard->SetBuffer(CF_TEXT, ansi.c_str(), static_cast<int>(ansi.size() + 1));
}

// ---- hints ----

void KWOConvertPlatformHintShow(const AnsiString& ansiHint, const UnicodeString& wideHint, THintInfo& info) {
  if (wideHint.IsEmpty()) return;
  // While HintStr still holds the plain short hint, both texts are packed with the ANSI one first,
  // so a reader that stops at the first zero still sees it. A HintStr changed in the meantime is
  // replaced by the converted wide hint.
  if (info.HintStr == shortHint(ansiHint))
    info.HintStr = hintLayout(shortHint(ansiHint), KWOWideGetShortHint(wideHint));
  else
    info.HintStr = KWOConvertPlatformHint(wideHint);
}
