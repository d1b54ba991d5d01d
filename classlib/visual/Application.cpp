// The application object (message loop, Synchronize, hints, exceptions, message boxes) and the
// screen object.
#include "classlib/core/Threads.h"
#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"

#include <algorithm>
#include <atomic>

using namespace controls_detail;

// Runs the main thread's message loop and keeps what the forms share: the main form, the control
// under the mouse, the current hint, cursors and fonts. Run calls HandleMessage until WM_QUIT sets
// terminated_. A message passes the dock drag, OnMessage, the hint check and the shortcut check
// before it is dispatched; an empty queue leads to idle, which tracks the mouse, runs OnIdle and
// sleeps. A hidden window made by Handle receives the hint timer, activation and the wake-ups of
// other threads. Exceptions raised by handlers end in HandleException, so that the loop can go on.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// The application's window, read by the threads that wake the loop.
std::atomic<HWND> applicationWindow{nullptr};

// May run on another thread, so it uses just the atomic handle and PostMessageW, which does not
// wait for the receiver. The message makes appWndProc call CheckSynchronize and also ends a
// WaitMessage in idle.
void wakeMainThread() {
  if (HWND window = applicationWindow.load()) PostMessageW(window, WM_KESTRUM_SYNC, 0, 0);
}

// One timer id serves both for showing and for hiding a hint; hintTimerKind_ tells which of the
// two is pending.
constexpr UINT_PTR kHintTimer = 1;

// The screen and application objects live from start-up; the application's forms are freed at
// exit (the objects themselves stay: threads still running may reach them).
struct Globals {
  Globals() {
    Screen = new TScreen(nullptr);
    Application = new TApplication(nullptr);
  }
  ~Globals() {
    if (!Application) return;
    // An exception that left this destructor would end the process through std::terminate, so
    // errors raised by the forms stop here.
    try {
      // Counts down, so that the indexes still to come stay valid if a call removes the component
      // at i. The forms are told before DestroyComponents frees any of them.
      for (int i = Application->ComponentCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TCustomForm*>(Application->Components(i))) form->BeforeDestruction();
      Application->DestroyComponents();
    } catch (...) {
    }
  }
} globals;

}  // namespace

void controls_detail::EnsureApplicationWindow() {
  if (Application) Application->Handle();
}

// ---------------------------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------------------------

void TApplication::Publish(TPublisher<TApplication>&) {}

TApplication::TApplication(TComponent* owner)
    : TComponent(owner), icon_(std::make_unique<TIcon>()), hintWindowClass_(THintWindow::StaticClass()) {
  showHint_ = true;
}

TApplication::~TApplication() {
  stopHintTimer();
  for (int i = ComponentCount() - 1; i >= 0; --i)
    if (auto* form = dynamic_cast<TCustomForm*>(Components(i))) form->BeforeDestruction();
  DestroyComponents();
  if (handle_) {
    // The hook goes first, then the published handle, then the window, so that new wake-ups are
    // not aimed at a window that is being destroyed.
    SetWakeMainThreadHook(nullptr);
    applicationWindow.store(nullptr);
    DestroyWindow(handle_);
    handle_ = nullptr;
  }
  if (Application == this) Application = nullptr;
}

// Makes the window at the first call and returns the same one afterwards. The thread that makes
// that call owns the window, and its queue receives the window's messages.
HWND TApplication::Handle() {
  if (handle_) return handle_;
  // A function-local static registers the class once per process. A failed registration is
  // remembered too, so later calls throw again without another attempt.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // While CreateWindowExW runs, handle_ is still null, so the creation messages take the
      // default path. The same happens to messages that arrive once Application has been cleared.
      if (!Application || window != Application->handle_) return DefWindowProcW(window, msg, wParam, lParam);
      TMessage message(msg, wParam, lParam);
      // A C++ exception must not unwind through the Windows code that called this procedure, so it
      // is reported here and the message returns the Result it has so far.
      try {
        Application->appWndProc(message);
      } catch (...) {
        Application->HandleException(Application);
      }
      return message.Result;
    };
    wc.hInstance = Instance();
    wc.lpszClassName = L"TApplication";
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) throw EOutOfResources("Cannot register the application's window class");
  const std::u16string title = Wide(title_);
  // Set before the window exists, so that the first messages find it.
  HWND window = CreateWindowExW(0, L"TApplication", W(title), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU,
                                0, 0, 0, 0, nullptr, nullptr, Instance(), nullptr);
  if (!window) throw EOutOfResources("Cannot create the application's window: " + SysErrorMessage(static_cast<int>(GetLastError())));
  handle_ = window;
  // Stored before the hook is installed, so that a thread calling the hook at once already finds a
  // window to post to.
  applicationWindow.store(window);
  SetWakeMainThreadHook(&wakeMainThread);
  return handle_;
}

void TApplication::appWndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KESTRUM_SYNC: CheckSynchronize(); break;
    case WM_TIMER:
      if (message.WParam == kHintTimer) hintTimerExpired();
      break;
    case WM_ACTIVATEAPP:
      SetActive(message.WParam != 0);
      message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
      break;
    case WM_CLOSE:
      // DefWindowProcW would destroy the hidden window on WM_CLOSE. The request goes to the main
      // form instead, and the hidden window stays.
      if (mainForm_) mainForm_->Close();
      break;
    default: message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
  }
}

void TApplication::Initialize() {
  Handle();
  if (showHint_) ensureHintWindow();
}

void TApplication::formCreated(TCustomForm* form) {
  // The first form created becomes the main form. It is recorded before AfterConstruction, so that
  // code run from there already finds it.
  if (!mainForm_) mainForm_ = form;
  form->AfterConstruction();
}

// Drops the pointers to components that are going away. Callers that delete the hint window
// themselves clear hintWindow_ beforehand, so this comparison does not match for them.
void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == mainForm_) mainForm_ = nullptr;
  if (component == hintWindow_) {
    hintWindow_ = nullptr;
    hintActive_ = false;
  }
}

void TApplication::SetTitle(const AnsiString& value) {
  title_ = value;
  // Before the window exists the title is just stored; Handle passes it to CreateWindowExW later.
  if (handle_) SetWindowTextW(handle_, W(Wide(value)));
}

void TApplication::SetIcon(TIcon* value) { icon_->Assign(value); }

AnsiString TApplication::ExeName() const {
  wchar_t path[MAX_PATH * 2];
  // n is the number of characters written. A failed call gives 0, and so an empty string.
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return AnsiString(UnicodeString(std::u16string(reinterpret_cast<const char16_t*>(path), n)));
}

// ---- the loop ----

bool TApplication::processMessage(tagMSG& msg) {
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  bool handled = false;
  try {
    // A dock drag has the keyboard's Escape as it has the mouse: keys go to the focused window.
    handled = EndDockDragOnEscape(msg);
    if (!handled && OnMessage) OnMessage(msg, handled);
    // isHintMsg may cancel the hint but lets the message through. When isKeyMsg returns true the
    // key is used up: without TranslateMessage, no WM_CHAR follows from it.
    if (!handled && !isHintMsg(msg) && !isKeyMsg(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  } catch (...) {
    HandleException(this);
  }
  TControlCanvas::FreeDeviceContexts();
  return true;
}

// Empties the queue and returns without idling or waiting, so a long-running handler can call it
// to keep the windows responsive.
void TApplication::ProcessMessages() {
  Handle();
  MSG msg;
  while (processMessage(msg)) {
  }
  TControlCanvas::FreeDeviceContexts();
}

void TApplication::HandleMessage() {
  Handle();
  MSG msg;
  if (!processMessage(msg)) idle(msg);
}

void TApplication::idle(const tagMSG&) {
  // The handlers run here (CM_MOUSEENTER and CM_MOUSELEAVE, OnIdle) raise to no loop: a modal
  // loop would end with their exception.
  try {
    doMouseIdle();
  } catch (...) {
    HandleException(this);
  }
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
  } catch (...) {
    HandleException(this);
  }
  // Work done by CheckSynchronize may have changed what the loop has to do, so the loop makes
  // another pass instead of sleeping.
  if (CheckSynchronize()) done = false;
  // Sleeps until a new message arrives. An OnIdle handler that sets done to false keeps the loop
  // turning without a pause.
  if (done) WaitMessage();
}

void TApplication::Run() {
  Handle();
  if (!mainForm_) return;
  if (showMainForm_) {
    if (mainForm_->WindowState() == wsMinimized) mainForm_->SetWindowState(wsMinimized);
    mainForm_->SetVisible(true);
  }
  while (!terminated_) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
}

// Windows delivers WM_QUIT after the other posted messages, so those already in the queue are
// still handled before Run ends.
void TApplication::Terminate() { PostQuitMessage(0); }

bool TApplication::isKeyMsg(tagMSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  HWND window = msg.hwnd;
  TWinControl* control = ControlOf(window);
  // The focused window may be a child that belongs to no control, such as an inner part of a
  // system control. Climbing the parents finds the control that contains it.
  while (!control && window) {
    window = GetParent(window);
    control = ControlOf(window);
  }
  if (!control) return false;
  TMessage key(msg.message, msg.wParam, msg.lParam);
  if (OnShortCut) {
    bool handled = false;
    OnShortCut(reinterpret_cast<TWMKey&>(key), handled);
    if (handled) return true;
  }
  // A nonzero answer means that the control used the key, and processMessage then does not
  // dispatch it.
  return control->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

bool TApplication::isHintMsg(tagMSG& msg) {
  if (hintActive_ && hintWindow_ && hintWindow_->IsHintMsg(msg)) CancelHint();
  return false;
}

// ---- exceptions and message boxes ----

void TApplication::HandleException(TObject* sender) {
  // Nonnull only while an exception is being handled, so this method must be called from inside a
  // catch block. Elsewhere it returns without doing anything.
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  // Called where exceptions must stop (window procedures, the loop): showing the error may fail
  // too, and that failure goes no further.
  auto show = [this](Exception& e) {
    try {
      ShowException(&e);
    } catch (...) {
    }
  };
  auto report = [&](Exception& e) {
    // A handler in OnException takes the place of the message box. If it raises an exception
    // itself, that one is shown instead, except for EAbort, which ends silently.
    if (OnException) {
      try {
        OnException(sender, &e);
        return;
      } catch (const EAbort&) {
        return;
      } catch (Exception& again) {
        show(again);
        return;
      } catch (...) {
        Exception unknown("Unknown exception");
        show(unknown);
        return;
      }
    }
    show(e);
  };
  try {
    // Throwing the exception again lets the catch clauses sort it by type. EAbort comes before
    // Exception and is dropped without a message; foreign exceptions are wrapped so that
    // OnException gets an Exception in every case.
    std::rethrow_exception(current);
  } catch (const EAbort&) {
  } catch (Exception& e) {
    report(e);
  } catch (const std::exception& e) {
    Exception wrapped(AnsiString::FromUtf8(e.what()));
    report(wrapped);
  } catch (...) {
    Exception wrapped("Unknown exception");
    report(wrapped);
  }
}

void TApplication::ShowException(Exception* e) {
  AnsiString text = e ? e->Message() : AnsiString("Unknown exception");
  // Adds a full stop if the last character sorts after '.' (0x2E). "Disk full" ends in 'l' (0x6C)
  // and becomes "Disk full."; "Stop!" ends in '!' (0x21) and stays as it is.
  if (!text.IsEmpty() && static_cast<unsigned char>(text[text.Length()]) > '.') text += '.';
  AnsiString caption = title_;
  if (caption.IsEmpty()) caption = ChangeFileExt(ExtractFileName(ExeName()), "");
  MessageBox(text, caption, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
  TModalRequest request;
  request.Kind = TModalKind::MessageBox;
  request.Caption = caption;
  request.Text = text;
  request.Flags = static_cast<unsigned>(flags);
  int result = 0;
  // A hook that answers the request supplies the result, and no box appears.
  if (CallModalHook(request, result)) return result;
  const std::u16string wideText = Wide(text), wideCaption = Wide(caption);
  HWND owner = ActiveWindowHandle();
  ModalStarted();
  const int answer = ::MessageBoxW(owner, W(wideText), caption.IsEmpty() ? nullptr : W(wideCaption),
                                 static_cast<UINT>(flags));
  ModalFinished();
  return answer;
}

HWND TApplication::ActiveWindowHandle() {
  HWND active = GetActiveWindow();
  // The thread's active window is used as owner if it belongs to a control or is the application's
  // own. Otherwise the active form serves, if it has a handle, and the hidden window comes last.
  if (active && (ControlOf(active) || active == handle_)) return active;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) return Screen->ActiveForm()->Handle();
  return Handle();
}

// Returns just the windows that it disabled itself. One that was already disabled is not in the
// list, so EnableTaskWindows does not enable it by mistake when modal states are nested.
std::vector<HWND> TApplication::DisableTaskWindows(HWND activeWindow) {
  struct Data {
    HWND active;
    HWND application;
    std::vector<HWND> windows;
  } data{activeWindow, handle_, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        auto* d = reinterpret_cast<Data*>(param);
        if (window != d->active && window != d->application && IsWindowVisible(window) && IsWindowEnabled(window))
          d->windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&data));
  for (HWND window : data.windows) EnableWindow(window, FALSE);
  return data.windows;
}

void TApplication::EnableTaskWindows(const std::vector<HWND>& windows) {
  // A window may have been destroyed since DisableTaskWindows collected it.
  for (HWND window : windows)
    if (IsWindow(window)) EnableWindow(window, TRUE);
}

void TApplication::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (!active) CancelHint();
  try {
    if (active && OnActivate) OnActivate(this);
    if (!active && OnDeactivate) OnDeactivate(this);
  } catch (...) {
    HandleException(this);
  }
}

// ---- the mouse ----

void TApplication::SetMouseControl(TControl* control) {
  if (control == mouseControl_) return;
  TControl* old = mouseControl_;
  // Set before the old control is told, so that a CM_MOUSELEAVE handler sees the new state. The
  // handler may move the mouse control on again, hence the second comparison before CM_MOUSEENTER
  // is sent.
  mouseControl_ = control;
  if (!control && hintControl_) {
    HideHint();
    hintControl_ = nullptr;
  }
  if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
  if (control && mouseControl_ == control) control->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(control));
}

void TApplication::doMouseIdle() {
  POINT p;
  if (!GetCursorPos(&p)) return;
  SetMouseControl(FindDragTarget(TPoint(p.x, p.y), true));
}

void TApplication::ControlDestroyed(TControl* control) {
  // The pointer is cleared without CM_MOUSELEAVE, because the control is being destroyed and must
  // not get messages through it any more.
  if (mouseControl_ == control) mouseControl_ = nullptr;
  if (hintControl_ == control) {
    HideHint();
    hintControl_ = nullptr;
  }
}

// ---- hints ----

namespace {

bool hasHint(TControl* control) { return control && control->ShowHint() && !GetShortHint(control->Hint()).IsEmpty(); }

}  // namespace

void TApplication::SetHint(const AnsiString& value) {
  if (hint_ == value) return;
  hint_ = value;
  try {
    if (OnHint) OnHint(this);
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::SetShowHint(bool value) {
  if (showHint_ == value) return;
  showHint_ = value;
  if (!value) {
    HideHint();
    hintControl_ = nullptr;
  } else if (handle_) {
    ensureHintWindow();
  }
}

void TApplication::SetHintWindowClass(TClass value) {
  if (!value || !value->InheritsFrom(THintWindow::StaticClass())) throw EInvalidOperation("Not a hint window class");
  if (value == hintWindowClass_) return;
  hintWindowClass_ = value;
  if (hintWindow_) {
    HideHint();
    THintWindow* old = hintWindow_;
    // Cleared before the delete, so that nothing reached from the destructor uses the dying
    // window.
    hintWindow_ = nullptr;
    delete old;
    if (showHint_) ensureHintWindow();
  }
}

void TApplication::ensureHintWindow() {
  if (hintWindow_ && ClassOf(hintWindow_) == hintWindowClass_) return;
  if (hintWindow_) {
    THintWindow* old = hintWindow_;
    hintWindow_ = nullptr;
    delete old;
  }
  TComponent* created = hintWindowClass_->Create ? hintWindowClass_->Create(this) : nullptr;
  hintWindow_ = dynamic_cast<THintWindow*>(created);
  if (!hintWindow_) {
    // Deleting a null pointer is harmless, so this covers both a class without Create and one
    // whose object is not a THintWindow.
    delete created;
    throw EInvalidOperation("The hint window class cannot be created");
  }
}

void TApplication::startHintTimer(int kind, int delay) {
  stopHintTimer();
  // A negative delay starts no timer: a hint shown with a negative HideTimeout stays until
  // something else hides it. A delay of 0 is raised to 1.
  if (delay < 0) return;
  hintTimerKind_ = kind;
  SetTimer(Handle(), kHintTimer, static_cast<UINT>(std::max(delay, 1)), nullptr);
}

void TApplication::stopHintTimer() {
  if (hintTimerKind_ && handle_) KillTimer(handle_, kHintTimer);
  hintTimerKind_ = 0;
}

void TApplication::hintTimerExpired() {
  // Copied first, because stopHintTimer resets the kind to 0. Windows timers repeat, so the timer
  // has to be stopped for a single shot.
  const int kind = hintTimerKind_;
  stopHintTimer();
  if (kind == 1 && hintControl_) showHintFor(hintControl_, hintMousePos_);
  else if (kind == 2) HideHint();
}

// Entering a control starts the long pause, hintPause_. While a hint is visible, moving to another
// control hides it and starts the shorter hintShortPause_. Moves inside the same control just
// update the position, so a hint that has timed out does not come back until another control has
// been entered.
void TApplication::HintMouseMessage(TControl* control, TPoint screenPos) {
  if (!control) return;
  if (control != hintControl_) SetHint(GetLongHint(control->Hint()));
  if (!showHint_) return;
  if (hintActive_) {
    if (control == hintControl_ && hintCursorRect_.Contains(screenPos)) return;
    HideHint();
    hintControl_ = control;
    hintMousePos_ = screenPos;
    if (hasHint(control)) startHintTimer(1, hintShortPause_);
    return;
  }
  hintMousePos_ = screenPos;
  if (control == hintControl_) return;
  hintControl_ = control;
  stopHintTimer();
  if (hasHint(control)) startHintTimer(1, hintPause_);
}

void TApplication::ActivateHint(TPoint cursorPos) {
  TControl* control = FindDragTarget(cursorPos, false);
  if (!control) control = hintControl_;
  if (!control) return;
  hintControl_ = control;
  hintMousePos_ = cursorPos;
  showHintFor(control, cursorPos);
}

void TApplication::showHintFor(TControl* control, TPoint cursorPos) {
  if (!showHint_ || !hasHint(control)) return;
  THintInfo info;
  info.HintControl = control;
  info.HintWindowClass = hintWindowClass_;
  // The hint starts 20 pixels below the cursor: a cursor at (300, 200) gives (300, 220). The
  // control and OnShowHint may still change the position, as rect is moved there only later.
  info.HintPos = TPoint(cursorPos.x, cursorPos.y + 20);
  info.HintMaxWidth = Screen ? Screen->Width() : 1024;
  info.HintColor = hintColor_;
  info.CursorRect = control->ClientRect();
  try {
    info.CursorPos = control->ScreenToClient(cursorPos);
  } catch (const EInvalidOperation&) {
    return;
  }
  info.HideTimeout = hintHidePause_;
  info.HintStr = GetShortHint(control->Hint());
  // The control answers CM_HINTSHOW with nonzero to refuse the hint, and may edit info. OnShowHint
  // is asked only after the control has agreed.
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  if (!canShow || info.HintStr.IsEmpty()) return;
  if (info.HintWindowClass && info.HintWindowClass != hintWindowClass_ &&
      info.HintWindowClass->InheritsFrom(THintWindow::StaticClass()))
    hintWindowClass_ = info.HintWindowClass;
  ensureHintWindow();
  hintWindow_->SetColor(info.HintColor);
  TRect rect = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  rect.Offset(info.HintPos.x, info.HintPos.y);
  hintWindow_->ActivateHintData(rect, info.HintStr, info.HintData);
  hintActive_ = true;
  const TPoint topLeft = control->ClientToScreen(info.CursorRect.TopLeft());
  // Kept in screen coordinates, as HintMouseMessage compares screen positions. A CursorRect of 80
  // x 25 at the client origin of a control at (400, 300) becomes the 80 x 25 rectangle starting at
  // (400, 300).
  hintCursorRect_ = Bounds(topLeft.x, topLeft.y, info.CursorRect.Width(), info.CursorRect.Height());
  startHintTimer(2, info.HideTimeout);
}

// The hint window object is kept for the next hint, and hintControl_ is left alone; callers that
// need it cleared do so themselves.
void TApplication::HideHint() {
  stopHintTimer();
  if (hintWindow_) hintWindow_->ReleaseHandle();
  hintActive_ = false;
}

void TApplication::CancelHint() { HideHint(); }

// ---------------------------------------------------------------------------------------------
// TScreen
// ---------------------------------------------------------------------------------------------

void TScreen::Publish(TPublisher<TScreen>&) {}

namespace {

void setFontFrom(TFont* font, const LOGFONTW& description) {
  HFONT handle = CreateFontIndirectW(&description);
  if (handle) font->SetHandle(handle);
}

}  // namespace

TScreen::TScreen(TComponent* owner)
    : TComponent(owner),
      hintFont_(std::make_unique<TFont>()),
      menuFont_(std::make_unique<TFont>()),
      iconFont_(std::make_unique<TFont>()) {
  NONCLIENTMETRICSW metrics{};
  // SystemParametersInfoW uses cbSize to recognise the version of the structure, so it must be set
  // before the call.
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    setFontFrom(hintFont_.get(), metrics.lfStatusFont);
    setFontFrom(menuFont_.get(), metrics.lfMenuFont);
  }
  LOGFONTW icon{};
  if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0)) setFontFrom(iconFont_.get(), icon);
  hintFont_->SetColor(clInfoText);
}

TScreen::~TScreen() {
  // The screen owns the cursors given to SetCursors. Stock cursors loaded by Cursors are shared by
  // Windows and never enter this list.
  for (auto& c : cursors_) DestroyCursor(c.second);
  if (Screen == this) Screen = nullptr;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
int TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

TRect TScreen::WorkAreaRect() const {
  // Filled with the whole primary screen beforehand, so that a failed call still gives a usable
  // rectangle.
  RECT r{0, 0, Width(), Height()};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return FromRECT(r);
}

TRect TScreen::DesktopRect() const {
  // The origin can be negative: with a 1920-wide monitor to the left of an equal primary one, left
  // is -1920 and the width 3840.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return Bounds(left, top, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

void TScreen::SetCursor(TCursor value) {
  cursor_ = value;
  if (value != crDefault) {
    ::SetCursor(Cursors(value));
    return;
  }
  POINT p;
  if (!GetCursorPos(&p)) return;
  // With crDefault, the window under the pointer is asked to choose its cursor again, as if the
  // mouse had moved. Windows of other threads are left out, since SendMessageW would wait for
  // them.
  HWND window = WindowFromPoint(p);
  if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

HCURSOR TScreen::Cursors(TCursor index) {
  // Registered cursors are searched first, so SetCursors can replace a stock cursor under its own
  // index. An index that is found nowhere gives the arrow.
  for (auto& c : cursors_)
    if (c.first == index) return c.second;
  const wchar_t* id = IDC_ARROW;
  switch (index) {
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: id = IDC_WAIT; break;
    case crNoDrop:
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: break;
  }
  return LoadCursorW(nullptr, id);
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor) {
  for (auto& c : cursors_)
    if (c.first == index) {
      // Registering the same handle again must not destroy it.
      if (c.second != cursor) DestroyCursor(c.second);
      c.second = cursor;
      return;
    }
  cursors_.emplace_back(index, cursor);
}

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return forms_[static_cast<std::size_t>(index)];
}

void TScreen::addForm(TCustomForm* form) { forms_.push_back(form); }

void TScreen::removeForm(TCustomForm* form) {
  // Taken off the list before setActiveForm, so that an OnActiveFormChange handler no longer finds
  // the form there.
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (activeForm_ == form) setActiveForm(nullptr);
  if (activeControl_ && activeControl_->GetParentForm() == form) activeControl_ = nullptr;
}

void TScreen::setActiveForm(TCustomForm* form) {
  if (activeForm_ == form) return;
  activeForm_ = form;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::setActiveControl(TWinControl* control) {
  if (activeControl_ == control) return;
  activeControl_ = control;
  if (OnActiveControlChange) OnActiveControlChange(this);
}

TStrings* TScreen::Fonts() {
  if (fonts_) return fonts_.get();
  fonts_ = std::make_unique<TStringList>();
  // Windows reports a family once per character set, and dupIgnore works on a sorted list, so both
  // settings come before the first Add. The list is built once and belongs to the screen.
  fonts_->SetSorted(true);
  fonts_->SetDuplicates(dupIgnore);
  LOGFONTW description{};
  description.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(
      graphics_detail::ScreenDC(), &description,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
        // Names starting with '@' are the versions of fonts for vertical writing and are left out.
        if (font->lfFaceName[0] != L'@') {
          const auto* name = reinterpret_cast<const char16_t*>(font->lfFaceName);
          reinterpret_cast<TStringList*>(param)->Add(AnsiString(UnicodeString(name)));
        }
        return 1;
      },
      reinterpret_cast<LPARAM>(fonts_.get()), 0);
  return fonts_.get();
}
