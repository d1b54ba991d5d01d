// TTimer over WM_TIMER of one hidden message window.
#include "classlib/visual/Timers.h"

#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/Forms.h"

#include <unordered_map>

using namespace controls_detail;

struct TimerDispatch {
  static void tick(TTimer* timer) { timer->Timer(); }
};

namespace {

struct TimerTable {
  HWND window = nullptr;
  std::unordered_map<UINT_PTR, TTimer*> timers;
  // Ids only count up, so a WM_TIMER still queued for a stopped timer finds no entry instead of
  // reaching a newer timer.
  UINT_PTR nextId = 1;
};

// Made on first use and never freed, so timers destroyed at program exit still find it.
TimerTable& table() {
  static auto* t = new TimerTable;
  return *t;
}

LRESULT CALLBACK timerWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_TIMER) return DefWindowProcW(window, msg, wParam, lParam);
  auto& t = table();
  auto it = t.timers.find(wParam);
  if (it == t.timers.end()) return 0;
  TTimer* timer = it->second;
  ++MessageDepth;
  // An exception must not leave the window procedure through the system's message dispatch.
  try {
    // The handler may free, stop or re-time its own timer: nothing of it is used afterwards.
    TimerDispatch::tick(timer);
  } catch (...) {
    if (Application) Application->HandleException(timer);
  }
  // A handler can run a message loop of its own; only the outermost message, back at depth 0,
  // frees the device contexts.
  if (--MessageDepth == 0) TControlCanvas::FreeDeviceContexts();
  return 0;
}

HWND timerWindow() {
  auto& t = table();
  if (t.window) return t.window;
  WNDCLASSW wc{};
  wc.lpfnWndProc = timerWindowProc;
  wc.hInstance = Instance();
  wc.lpszClassName = L"TTimerWindow";
  RegisterClassW(&wc);
  t.window = CreateWindowExW(0, L"TTimerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(), nullptr);
  if (!t.window) throw EOutOfResources("Not enough timers available");
  return t.window;
}

}  // namespace

void TTimer::Publish(TPublisher<TTimer>& p) {
  p.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  p.Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  p.Property("OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) { update(); }

TTimer::~TTimer() {
  // With enabled_ false, update() stops the timer and returns before starting another.
  enabled_ = false;
  update();
}

void TTimer::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  update();
}

void TTimer::SetInterval(unsigned value) {
  if (interval_ == value) return;
  interval_ = value;
  update();
}

// update() starts nothing under csLoading, so the timer starts here, with the values as read.
void TTimer::Loaded() {
  TComponent::Loaded();
  update();
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

// Stops the running timer, then starts a new one if the state allows; changing Interval from 1000
// to 250 thus begins a full 250 ms period.
void TTimer::update() {
  auto& t = table();
  if (id_) {
    KillTimer(t.window, static_cast<UINT_PTR>(id_));
    t.timers.erase(static_cast<UINT_PTR>(id_));
    id_ = 0;
  }
  if (!enabled_ || interval_ == 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
    return;
  HWND window = timerWindow();
  const UINT_PTR id = t.nextId++;
  if (!SetTimer(window, id, interval_, nullptr)) throw EOutOfResources("Not enough timers available");
  // Recorded only once SetTimer has succeeded: after a throw id_ stays 0 and the table has no
  // entry.
  t.timers[id] = this;
  id_ = id;
}

int TTimer::RunningCount() { return static_cast<int>(table().timers.size()); }
