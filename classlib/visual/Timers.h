// TTimer: OnTimer every Interval milliseconds on the user-interface thread, while Enabled.
//
// The ticks are WM_TIMER messages of one hidden window, so they come only while the thread's
// message loop runs. A handler may disable, re-time or free its own timer. An exception raised by
// OnTimer goes to Application->HandleException.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"

struct TimerDispatch;

class TTimer : public TComponent {
  KESTRUM_CLASS(TTimer, TComponent)

public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Milliseconds; 0 stops the timer. The system's shortest interval is about 10 ms.
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned value);

  TNotifyEvent OnTimer;

  // The number of timers running (tests of leaks).
  static int RunningCount();

protected:
  friend struct TimerDispatch;
  void Loaded() override;
  // Fires OnTimer.
  virtual void Timer();

private:
  void update();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  unsigned long long id_ = 0;  // the system timer's identifier while running
};
