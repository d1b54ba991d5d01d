// The application object over Windows: the timer window, the previous instance, the theme
// broadcast, the bitmaps, the check-box size and the shutdown.
#include "components/runtime/KWOApplicationWindows.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Timers.h"
#include "components/runtime/KWOControlMessages.h"
#include "components/runtime/KWOSysInfo.h"
#include "components/runtime/KWOUnicode.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <cstring>

namespace {

// The pool's base timer: window timer 1 of a hidden utility window.
class WindowBaseTimer : public IKWOBaseTimer {
public:
  // The window procedure is bound to this object and its pool, so both have to stay at their
  // addresses while the window exists. The window is created here, but no timer runs until Start.
  explicit WindowBaseTimer(TKWOTimerPool* pool) : pool_(pool) {
    window_ = KWOAllocateHWND(TKWOWndMethod(this, &WindowBaseTimer::wndProc));
  }
  // The timer is stopped before its window is released; without a window there is nothing to kill.
  ~WindowBaseTimer() override {
    if (window_) KillTimer(window_, 1);
    KWODeallocateHWND(window_);
  }
  // With no callback given, the ticks arrive as WM_TIMER in wndProc. Starting again under the same
  // ID 1 replaces the running timer with the new interval. False means there is no window or the
  // system refused the timer.
  bool Start(unsigned milliseconds) override { return window_ && SetTimer(window_, 1, milliseconds, nullptr) != 0; }
  void Stop() override {
    if (window_) KillTimer(window_, 1);
  }

private:
  // An exception from a tick is reported here with the pool as sender, so it doesn't travel back
  // through the system's message dispatch. The tick counts as handled either way.
  void wndProc(TMessage& message) {
    if (message.Msg == WM_TIMER) {
      try {
        pool_->TimerMessage();
      } catch (Exception& e) {
        // Other exceptions go on to the utility window's own handler.
        if (!KWOApplication) throw;
        KWOApplication->HandleException(pool_, &e);
      }
      message.Result = 0;
      return;
    }
    // The utility window's class is an ANSI one.
    message.Result = DefWindowProcA(window_, message.Msg, message.WParam, message.LParam);
  }

  // Not owned: each tick dereferences it, so the pool has to outlive this object.
  TKWOTimerPool* pool_;
  HWND window_ = nullptr;
};

std::unique_ptr<IKWOBaseTimer> makeBaseTimer(TKWOTimerPool* pool) { return std::make_unique<WindowBaseTimer>(pool); }

// A TKWOTimer that is not global: a TTimer of the class library.
class LocalTimer : public IKWOLocalTimer {
public:
  // The timer is kept disabled until both interval and handler are set, so it can't start half
  // configured; the requested state is applied last.
  LocalTimer(unsigned interval, bool enabled, const TNotifyEvent& onTimer) : timer_(nullptr) {
    timer_.SetEnabled(false);
    timer_.SetInterval(interval);
    timer_.OnTimer = onTimer;
    timer_.SetEnabled(enabled);
  }
  void SetEnabled(bool enabled) override { timer_.SetEnabled(enabled); }
  void SetInterval(unsigned interval) override { timer_.SetInterval(interval); }

private:
  TTimer timer_;
};

std::unique_ptr<IKWOLocalTimer> makeLocalTimer(unsigned interval, bool enabled, const TNotifyEvent& onTimer) {
  return std::make_unique<LocalTimer>(interval, enabled, onTimer);
}

// HandleAllocated is asked before Handle, so a null control or one without a window simply gives
// null.
HWND handleOf(TWinControl* control) { return control && control->HandleAllocated() ? control->Handle() : nullptr; }

// WM_THEMECHANGED to every windowed descendant whose window exists, depth first.
void sendThemeChanged(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (!child) continue;
    // The recursion comes before the handle check, so a child without a window of its own doesn't
    // cut off its descendants.
    sendThemeChanged(child);
    if (HWND h = handleOf(child)) SendMessageW(h, WM_THEMECHANGED, 0, 0);
  }
}

}  // namespace

// Only registers the two factories; no window or timer is made until one of them is called.
void KWOInstallApplicationTimers() {
  KWOSetBaseTimerFactory(&makeBaseTimer);
  KWOSetLocalTimerFactory(&makeLocalTimer);
}

TKWOWinApplication::TKWOWinApplication(TComponent* owner) : TKWOApplication(owner) {}

// The mapping stays open until here because its name exists only while some process holds a handle
// to it; closing it earlier would hide this instance from later ones.
TKWOWinApplication::~TKWOWinApplication() {
  if (instanceMapping_) CloseHandle(instanceMapping_);
}

AnsiString TKWOWinApplication::ApplicationTitle() { return Application ? Application->Title() : AnsiString(); }

AnsiString TKWOWinApplication::ProgramFileName() { return KWOProgramFileName(); }

std::int64_t TKWOWinApplication::PerformanceCounter() {
  LARGE_INTEGER counter{};
  return QueryPerformanceCounter(&counter) ? counter.QuadPart : 0;
}

// The fallback is 1 rather than 0, so the result can serve as a divisor.
std::int64_t TKWOWinApplication::PerformanceFrequency() {
  LARGE_INTEGER frequency{};
  return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 1;
}

void TKWOWinApplication::ProcessMessages() {
  if (Application) Application->ProcessMessages();
}

void TKWOWinApplication::ShowException(Exception* e) {
  if (Application && e) Application->ShowException(e);
}

void TKWOWinApplication::ReadCheckSize(int& width, int& height) {
  // The system's check-box strip: 4 glyphs across, 3 down.
  HBITMAP strip = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32759));
  BITMAP info{};
  if (strip && GetObjectW(strip, sizeof info, &info)) {
    // A strip of 52 x 39 pixels gives 13 x 13. If the strip can't be loaded or read, width and
    // height keep the caller's values.
    width = info.bmWidth / 4;
    height = info.bmHeight / 3;
  }
  if (strip) DeleteObject(strip);
}

void TKWOWinApplication::FindPreviousInstance() {
  // Asked once: the mapping this object holds is the answer for the whole run.
  if (instanceMapping_) return;
  // The name: the program's file name, ASCII letters upper-cased.
  std::string name = ExtractFileName(KWOProgramFileName()).Bytes();
  // Names of kernel objects are case-sensitive, so "Tool.exe" and "TOOL.EXE" would otherwise give
  // two different mappings.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Backed by the paging file, 16 bytes long. An existing mapping of that name is opened and also
  // returns a valid handle, so the handle alone doesn't tell first from second.
  instanceMapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16,
                                        UnicodeString(AnsiString(name)).c_bstr());
  // Whether it existed is known only straight after the creation.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (!instanceMapping_) return;
  auto* view = static_cast<std::uint32_t*>(MapViewOfFile(instanceMapping_, FILE_MAP_ALL_ACCESS, 0, 0, 16));
  if (!view) return;
  if (existed) {
    prevInstance_ = true;
    // The first instance stored its application window in word 1; the value is 0 if it had none at
    // that time.
    prevInstanceHandle_ = static_cast<std::uintptr_t>(view[1]);
  } else {
    // Window handles fit in 32 bits on every Windows; the module handle is cut to its low word.
    view[0] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)));
    view[1] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Application ? Application->Handle() : nullptr));
    view[2] = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(Application ? handleOf(Application->MainForm()) : nullptr));
  }
  // Only the view goes; the handle stays open and keeps the name and contents alive.
  UnmapViewOfFile(view);
}

void TKWOWinApplication::DoThemeChange() {
  if (!Screen) return;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    // Hidden forms get this message too; the broadcast and the window messages below go to visible
    // forms only. XPKWOOnly spares just the form's own window, not its descendants.
    form->Perform(CMKWOThemeChanged, 0, 0);
    if (form->Visible()) {
      TMessage message(CMKWOThemeChanged, 0, 0);
      form->Broadcast(&message);
      sendThemeChanged(form);
      if (!XPKWOOnly())
        if (HWND h = handleOf(form)) SendMessageW(h, WM_THEMECHANGED, 0, 0);
    }
  }
}

void TKWOWinApplication::SendThemeChangedToApplication() {
  if (Application) SendMessageW(Application->Handle(), WM_THEMECHANGED, 0, 0);
}

UnicodeString TKWOWinApplication::GetUnicodeTitle() {
  if (!Application || !KWOIsUnicodePlatform()) return UnicodeString();
  HWND h = Application->Handle();
  const int n = GetWindowTextLengthW(h);
  // One extra character for the terminator: for "Demo", n is 4, the buffer holds 5 and 4 are
  // copied. The text is then cut to the copied count, since the reported length may exceed it.
  std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(h, reinterpret_cast<wchar_t*>(text.data()), n + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return UnicodeString(std::move(text));
}

void TKWOWinApplication::SetUnicodeTitle(const UnicodeString& title) {
  if (Application && KWOIsUnicodePlatform()) SetWindowTextW(Application->Handle(), title.c_bstr());
}

int TKWOWinApplication::GetCheckCustomWidth() { return checkBitmap_ ? checkBitmap_->GetWidth() / 6 : 0; }
int TKWOWinApplication::GetCheckCustomHeight() { return checkBitmap_ ? checkBitmap_->GetHeight() : 0; }

void TKWOWinApplication::SetCheckBitmap(TBitmap* bitmap) {
  if (!checkBitmap_) checkBitmap_ = std::make_unique<TBitmap>();
  checkBitmap_->Assign(bitmap);
}

TBitmap* TKWOWinApplication::GetBrushBitmap(TColor color) {
  // The bitmap is tested first, so even a first request for the initial brushColor_ gets painted.
  if (brushBitmap_ && color == brushColor_) return brushBitmap_.get();
  if (!brushBitmap_) {
    brushBitmap_ = std::make_unique<TBitmap>();
    brushBitmap_->SetSize(8, 8);
  }
  const auto pattern = KWOCheckerPattern(color);
  TCanvas* canvas = brushBitmap_->Canvas();
  // Pixel x = 3, y = 2 reads entry 19. A new colour is painted into the same bitmap, so pointers
  // handed out earlier show it too.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) canvas->SetPixels(x, y, pattern[static_cast<std::size_t>(y * 8 + x)]);
  brushColor_ = color;
  return brushBitmap_.get();
}

TBitmap* TKWOWinApplication::GetBitmap() {
  if (!bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    // The first call also leaves the cached brush black; later calls don't touch it.
    bitmap_->Assign(GetBrushBitmap(clBlack));
  }
  return bitmap_.get();
}

bool TKWOWinApplication::QuitWindows(TKWOExitCode code) {
  // Zero flags mean a plain log-off, which needs no privilege, so ecRestart skips the whole block.
  UINT flags = 0;
  if (code != ecRestart) {
    if (KWOSIWindowsNT) {
      HANDLE token = nullptr;
      if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
      TOKEN_PRIVILEGES privileges{};
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      const bool found = LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid);
      // AdjustTokenPrivileges can succeed without granting the privilege; only the last error
      // tells, so it is read before CloseHandle can change it.
      const bool adjusted = found && AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                            GetLastError() == ERROR_SUCCESS;
      CloseHandle(token);
      if (!adjusted) return false;
    }
    flags = code == ecQuit ? EWX_SHUTDOWN | EWX_FORCE : EWX_REBOOT | EWX_FORCE;
  }
  const bool ok = exitWindows_(flags);
  // The program ends itself only once the system has accepted the request; after a refusal it
  // keeps running.
  if (ok && Application) Application->Terminate();
  return ok;
}

bool (*TKWOWinApplication::exitWindows_)(unsigned) = [](unsigned flags) {
  return ExitWindowsEx(flags, SHTDN_REASON_FLAG_PLANNED) != FALSE;
};
