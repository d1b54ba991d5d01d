// The Unicode window classes, wide texts and characters, the UTF-7 companions of wide properties,
// wide text output and the hint window.
#include "components/controls/KWOUnicodeControls.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/runtime/KWOUnicode.h"

#include <algorithm>
#include <string>

namespace {

// The pointer belongs to s and is good only while s lives unchanged. The cast relies on wchar_t
// having 16 bits, as it does on Windows.
const wchar_t* W(const UnicodeString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

[[noreturn]] void raiseLastError() {
  // The code is fetched before anything else because building the message could make calls that
  // overwrite it.
  const int code = static_cast<int>(GetLastError());
  throw EOSError("System Error. Code: " + AnsiString(std::to_string(code).c_str()) + ".\r\n" + SysErrorMessage(code),
                 code);
}

HINSTANCE moduleInstance() { return GetModuleHandleW(nullptr); }

// The class library's window procedure: the one its registered class of params runs.
WNDPROC libraryWindowProc(const TCreateParams& params) {
  WNDCLASSW wc{};
  // The class library must have registered its own class for params already; otherwise this
  // raises.
  if (!GetClassInfoW(moduleInstance(), W(params.WinClassName), &wc)) raiseLastError();
  return wc.lpfnWndProc;
}

}  // namespace

UnicodeString KWOUnicodeClassName(const UnicodeString& winClassName) {
  // Only the first 64 units are kept, so two long names that differ later share one Unicode class
  // name. createHandle therefore compares the window procedure of a class it finds.
  std::u16string name = winClassName.Units().substr(0, 64);
  name += kKWOUnicodeClassSuffix;
  return UnicodeString(std::move(name));
}

namespace {

// The order matters: the default procedure is set and the class registered before the window is
// made, since messages arrive during creation itself. The caption follows once the window exists.
void createHandle(TWinControl* control, const TCreateParams& params, const UnicodeString& subclassName, bool mdiChild) {
  HWND mdiClient = nullptr;
  if (mdiChild) {
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    // The main form cannot be its own MDI child, so it gets no client here and ends in the
    // exception.
    mdiClient = main && main != control ? main->ClientHandle() : nullptr;
    if (!mdiClient) throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
  }
  if (!subclassName.IsEmpty()) {
    WNDCLASSW sub{};
    // Classes of this module are looked up first, then those of the system, which are found with a
    // null instance. The procedure found becomes the default for messages the control leaves
    // unhandled.
    if (!GetClassInfoW(moduleInstance(), W(subclassName), &sub) && !GetClassInfoW(nullptr, W(subclassName), &sub))
      raiseLastError();
    control->SetDefWndProc(reinterpret_cast<void*>(sub.lpfnWndProc));
  } else {
    // An MDI child needs its own default procedure, as DefWindowProcW does not do the MDI handling
    // of activation, sizing and menus.
    control->SetDefWndProc(mdiChild ? reinterpret_cast<void*>(&DefMDIChildProcW)
                                    : reinterpret_cast<void*>(&DefWindowProcW));
  }

  const WNDPROC proc = libraryWindowProc(params);
  const UnicodeString className = KWOUnicodeClassName(params.WinClassName);
  WNDCLASSW existing{};
  bool registered = GetClassInfoW(moduleInstance(), W(className), &existing) != 0;
  // A class of that name running another procedure is replaced. Windows refuses to unregister it
  // while one of its windows exists; RegisterClassW below then fails and raises.
  if (registered && existing.lpfnWndProc != proc) {
    UnregisterClassW(W(className), moduleInstance());
    registered = false;
  }
  if (!registered) {
    const TWndClassInfo& c = params.WindowClass;
    WNDCLASSW wc{};
    wc.style = c.style;
    wc.lpfnWndProc = proc;
    wc.cbClsExtra = c.cbClsExtra;
    wc.cbWndExtra = c.cbWndExtra;
    wc.hInstance = moduleInstance();
    wc.hIcon = c.hIcon;
    wc.hCursor = c.hCursor;
    wc.hbrBackground = c.hbrBackground;
    wc.lpszClassName = W(className);
    if (!RegisterClassW(&wc)) raiseLastError();
  }

  // The class library binds the window to the control it is making on the window's first message.
  HWND window =
      mdiChild ? CreateMDIWindowW(W(className), nullptr, params.Style & ~static_cast<DWORD>(WS_POPUP), params.X,
                                  params.Y, params.Width, params.Height, mdiClient, moduleInstance(),
                                  reinterpret_cast<LPARAM>(params.Param))
               : CreateWindowExW(params.ExStyle, W(className), nullptr, params.Style, params.X, params.Y, params.Width,
                                 params.Height, params.WndParent, nullptr, moduleInstance(), params.Param);
  if (!window) raiseLastError();
  // A child window without an id gets its handle as id, which keeps it distinct from its siblings.
  if (!mdiChild && (params.Style & WS_CHILD) && GetWindowLongPtrW(window, GWLP_ID) == 0)
    SetWindowLongPtrW(window, GWLP_ID, reinterpret_cast<LONG_PTR>(window));
  // The window was created with a null title, so its text is set here as UTF-16.
  if (!SetWindowTextW(window, W(params.Caption))) raiseLastError();
}

}  // namespace

void KWOCreateControlHandle(TWinControl* control, const TCreateParams& params, const UnicodeString& subclassName) {
  createHandle(control, params, subclassName, false);
}

// A subclassName given here still takes precedence over the MDI default procedure.
void KWOCreateMDIWindowHandle(TWinControl* control, const TCreateParams& params, const UnicodeString& subclassName) {
  createHandle(control, params, subclassName, true);
}

UnicodeString KWOGetControlText(TControl* control) { return control->WideText(); }

void KWOSetControlText(TControl* control, const UnicodeString& text) {
  auto* windowed = dynamic_cast<TWinControl*>(control);
  // With a window the text goes straight to it; without one WM_SETTEXT is performed on the control
  // with a pointer to wide text. CM_TEXTCHANGED follows in both cases, when the new text can
  // already be read.
  if (windowed && windowed->HandleAllocated()) {
    if (!SetWindowTextW(windowed->Handle(), W(text))) raiseLastError();
  } else {
    control->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  control->Perform(CM_TEXTCHANGED);
}

// Keeps the low 16 bits, one UTF-16 unit; a character outside the basic plane arrives as two
// messages.
char16_t KWOGetCharFromMsg(const TWMKey& message) { return static_cast<char16_t>(message.CharCode); }

std::intptr_t KWOSendMessage(HWND window, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  return SendMessageW(window, msg, wParam, lParam);
}

void KWOTextRect(TCanvas* canvas, const TRect& r, int x, int y, const UnicodeString& text) {
  // The canvas has to bring its handle, font and brush up to date first, because the text is drawn
  // by a direct GDI call on its DC.
  canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
  HDC dc = canvas->Handle();
  unsigned options = static_cast<unsigned>(canvas->TextFlags()) | ETO_CLIPPED;
  // A clear brush leaves the background as it is; otherwise the whole rectangle is filled behind
  // the text.
  if (canvas->Brush()->Style() != bsClear) options |= ETO_OPAQUE;
  // In a mirrored DC with right-to-left reading the start moves by the text's width plus 1: x 10
  // and width 50 give 61.
  if ((options & ETO_RTLREADING) && (GetLayout(dc) & LAYOUT_RTL)) x += canvas->TextWidth(text) + 1;
  const RECT clip{r.Left, r.Top, r.Right, r.Bottom};
  ExtTextOutW(dc, x, y, options, &clip, W(text), static_cast<UINT>(text.Length()), nullptr);
}

void KWODefineUnicodeProperties(TFiler* filer, TPersistent* instance) {
  for (const TPropInfo* prop : ClassOf(instance)->Properties()) {
    // Only writable wide string properties get a companion: Caption would be streamed as
    // CaptionUTF7 too.
    if (prop->Kind() != tkWString || !prop->CanWrite()) continue;
    // The companion follows the property's own stored rule: its function if there is one, else its
    // constant.
    const bool stored = prop->StoredProc ? prop->StoredProc(instance) : prop->StoredConst;
    filer->DefineProperty(
        prop->Name + "UTF7", TReaderProc::FromFunction([instance, prop](TReader* reader) {
          prop->Access->SetWideStr(instance, KWOConvertUTF7ToUTF16(reader->ReadString(), true));
        }),
        TWriterProc::FromFunction([instance, prop](TWriter* writer) {
          writer->WriteString(KWOConvertUTF16ToUTF7(prop->Access->GetWideStr(instance), false, false));
        }),
        stored);
  }
}

// ---------------------------------------------------------------------------------------------
// TKWOHintWindow
// ---------------------------------------------------------------------------------------------

void TKWOHintWindow::Publish(TPublisher<TKWOHintWindow>&) {}

TKWOHintWindow::TKWOHintWindow(TComponent* owner) : THintWindow(owner) {
  SetColor(static_cast<TColor>(0x0080FFFF));
  // Screen can be null, in which case the canvas keeps its own font.
  if (Screen) Canvas()->Font()->Assign(Screen->HintFont());
  Canvas()->Brush()->SetStyle(bsClear);
}

UnicodeString TKWOHintWindow::Caption() const { return KWOGetControlText(const_cast<TKWOHintWindow*>(this)); }

void TKWOHintWindow::SetCaption(const UnicodeString& value) { KWOSetControlText(this, value); }

void TKWOHintWindow::CreateParams(TCreateParams& params) {
  THintWindow::CreateParams(params);
  // Style and ExStyle are replaced, dropping what the base class chose, while the window class
  // only gains a bit. Right-to-left reading must therefore be added after ExStyle is set.
  params.Style = WS_POPUP | WS_BORDER;
  params.WindowClass.style |= CS_SAVEBITS;
  params.ExStyle = WS_EX_TOOLWINDOW;
  if (UseRightToLeftReading()) params.ExStyle |= WS_EX_RTLREADING;
}

void TKWOHintWindow::CreateWindowHandle(const TCreateParams& params) { KWOCreateControlHandle(this, params, {}); }

void TKWOHintWindow::ActivateHint(TRect r, const UnicodeString& hint) {
  // SetCaption raises CM_TEXTCHANGED, whose handler would resize the window to the bare text; the
  // flag stops that so the bounds from r hold.
  activating_ = true;
  const TScopeExit done([this] { activating_ = false; });
  SetCaption(hint);
  r.Bottom += 4;
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  const TRect desktop =
      Screen ? Screen->DesktopRect() : TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // The hint is moved back, not shrunk: left 1850 and width 120 on a desktop ending at 1920 give
  // 1800. The left edge is corrected last, so a hint wider than the desktop shows its beginning.
  if (r.Top + Height() > desktop.Bottom) r.Top = desktop.Bottom - Height();
  if (r.Left + Width() > desktop.Right) r.Left = desktop.Right - Width();
  r.Left = std::max(r.Left, desktop.Left);
  SetBounds(r.Left, r.Top, Width(), Height());
  HWND window = Handle();
  SetWindowPos(window, HWND_TOPMOST, r.Left, r.Top, Width(), Height(), SWP_NOACTIVATE);

  const std::uint32_t now = GetTickCount();
  // Only a short hint that is not yet visible is animated, and only after more than 250 ms without
  // one, so passing quickly over several controls shows their hints at once.
  if (now - lastActive_ > 250 && hint.Length() < 100 && !IsWindowVisible(window)) {
    BOOL animation = FALSE, fade = FALSE;
    SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0);
    if (animation) {
      SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
      DWORD flags = AW_SLIDE;
      POINT cursor{};
      GetCursorPos(&cursor);
      if (fade) flags |= AW_BLEND;
      else flags |= cursor.y <= r.Top ? AW_VER_POSITIVE : AW_VER_NEGATIVE;
      AnimateWindow(window, 100, flags);
    }
  }
  // For a top-level window this sets the owner, not a parent, so the hint belongs to the
  // application's window.
  if (Application) SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Application->Handle()));
  ShowWindow(window, SW_SHOWNOACTIVATE);
  Invalidate();
  // Taken again after the animation, so that its duration does not count towards the 250 ms.
  lastActive_ = GetTickCount();
}

// The narrow overloads convert the hint and join the wide one, so placing and showing happen in
// one place.
void TKWOHintWindow::ActivateHint(TRect r, const AnsiString& hint) { ActivateHint(r, KWOConvertUnicodeHint(hint)); }

void TKWOHintWindow::ActivateHintData(TRect r, const AnsiString& hint, void*) {
  ActivateHint(r, KWOConvertUnicodeHint(hint));
}

TRect TKWOHintWindow::CalcHintRect(int maxWidth, const UnicodeString& hint) {
  RECT r{0, 0, maxWidth, 0};
  Canvas()->RequiredState(TCanvasState{csHandleValid, csFontValid});
  // Measures without drawing. The word-break and no-prefix flags must match those in Paint, or the
  // text would wrap differently from the room reserved for it.
  DrawTextW(Canvas()->Handle(), W(hint), static_cast<int>(hint.Length()), &r,
            DrawTextBiDiModeFlags(DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX));
  // Leaves room for the 2 pixel inset in Paint and the edge. Text of 100 x 16 gives 106 x 18, and
  // ActivateHint adds 4 more to the height.
  return TRect(0, 0, r.right + 6, r.bottom + 2);
}

TRect TKWOHintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void*) {
  return CalcHintRect(maxWidth, KWOConvertUnicodeHint(hint));
}

bool TKWOHintWindow::IsHintMsg(tagMSG& message) {
  const UINT m = message.message;
  // Both number ranges include their end values; a message that meets none of the tests gives
  // false.
  return (m >= 0x0100 && m <= 0x0108) || m == WM_COMMAND || m == CM_ACTIVATE || m == CM_DEACTIVATE ||
         m == CM_APPKEYDOWN || m == CM_APPSYSCOMMAND || (m >= 0x0201 && m <= 0x020A) || m == WM_NCMOUSEMOVE;
}

void TKWOHintWindow::Paint() {
  TRect r = ClientRect();
  r.Left += 2;
  r.Top += 2;
  TCanvas* canvas = Canvas();
  // The colour is read again on each paint, while the rest of the font was taken over in the
  // constructor.
  if (Screen) canvas->Font()->SetColor(Screen->HintFont()->Color());
  canvas->Brush()->SetStyle(bsClear);
  canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
  const UnicodeString text = Caption();
  RECT rr{r.Left, r.Top, r.Right, r.Bottom};
  DrawTextW(canvas->Handle(), W(text), static_cast<int>(text.Length()), &rr,
            DrawTextBiDiModeFlags(DT_LEFT | DT_WORDBREAK | DT_NOPREFIX));
}

void TKWOHintWindow::NCPaint(HDC dc) {
  // The hint window is the application's: the application's theme mode says whether themes draw it.
  // The edge then takes the colours of the style's tooltip.
  const TKWOThemeMode mode = KWOUseThemeMode(true, ttmPlatform);
  // The style's edge is tried only in a theme mode; if it reports false, the plain edge below is
  // drawn instead.
  if (mode != ttmNone &&
      KWOThemeServices()->DrawThemeEdge(mode, dc, ThemedElementDetails(tttToolTipRoot), TRect(0, 0, Width(), Height()),
                                        BDR_RAISEDOUTER, BF_RECT, nullptr))
    return;
  RECT r{0, 0, Width(), Height()};
  DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
}

// Mouse messages pass through to the window below, so the hint does not get in the way of what it
// describes.
void TKWOHintWindow::WMNCHitTest(TWMNCHitTest& message) { message.Result = HTTRANSPARENT; }

void TKWOHintWindow::WMNCPaint(TMessage&) {
  HWND window = Handle();
  // The window DC covers the frame too, with its origin at the window's corner, which is what
  // NCPaint's coordinates expect.
  HDC dc = GetWindowDC(window);
  NCPaint(dc);
  ReleaseDC(window, dc);
}

void TKWOHintWindow::WMPrint(TMessage& message) {
  // The base class prints first and the edge goes on top. AnimateWindow draws through WM_PRINT, so
  // the edge is needed here as well as in WMNCPaint.
  THintWindow::WMPrint(message);
  NCPaint(reinterpret_cast<HDC>(message.WParam));
}

void TKWOHintWindow::CMTextChanged(TMessage& message) {
  THintWindow::CMTextChanged(message);
  // While ActivateHint runs it sets the bounds itself; a caption changed at another time resizes
  // the window here.
  if (activating_) return;
  const UnicodeString text = Caption();
  const TSize size = Canvas()->TextExtent(AnsiString(text));
  // Text measured as 80 x 13 gives a window of 86 x 17; the position stays.
  SetBounds(Left(), Top(), size.cx + 6, size.cy + 4);
}
