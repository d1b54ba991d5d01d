// A pool of logical timers served by one base timer: every item runs on the base ticks that its
// interval (a multiple of the base interval) divides. The application object keeps one pool with
// a 50 ms base for every timer of the controls.
//
// The base timer is a window timer in the Windows build (a hidden utility window receiving
// WM_TIMER); where none is installed, the pool is driven by calling TimerMessage or HandleTimers.
// Everything runs on the user-interface thread.
//
// A handler may remove its own item or any other, and add items, during a tick: removed items are
// only marked, skipped for the rest of the pass and freed after it. A handler may even free the
// pool (its owner closing): the pass then ends at once without touching it.
#pragma once

#include "components/runtime/KWOObject.h"

#include <cstdint>
#include <memory>
#include <vector>

using TKWOTimerInterval = std::uint16_t;  // milliseconds, 1..65535

class TKWOTimerPool;

using TKWOTimerPoolEvent = TClosure<void(TObject* Sender, std::uint16_t Ident, int Counter)>;

// One logical timer of a pool. Items are made and freed by their pool (AddTimer, RemoveTimer).
class TKWOTimerItem : public TObject {
public:
  TKWOTimerPool* Pool() const { return pool_; }
  std::uint16_t ID() const { return id_; }

  // Calls before the item disables itself; -1 unlimited. Values below -1 become -1; 0 disables.
  int CallCount() const { return callCount_; }
  void SetCallCount(int value);
  // Calls since the item was last enabled or re-timed.
  int Count() const { return count_; }
  // Enabling is refused while CallCount is 0; any change resets Count.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Ignored when equal or not a multiple of the pool's base interval; 0 becomes the base interval.
  TKWOTimerInterval Interval() const { return interval_; }
  void SetInterval(TKWOTimerInterval value);
  // Base ticks per call (Interval / base interval).
  int Ticks() const { return ticks_; }

  TNotifyEvent OnTimer;

private:
  friend class TKWOTimerPool;
  // Raises EInvalidOperation "<class>: Invalid Owner or List" without a pool.
  TKWOTimerItem(TKWOTimerPool* pool, std::uint16_t id);
  void run();

  TKWOTimerPool* pool_;
  std::uint16_t id_;
  int callCount_ = -1;
  int count_ = 0;
  bool enabled_ = true;
  TKWOTimerInterval interval_ = 1000;
  int ticks_ = 1;
  bool removed_ = false;  // taken out during a tick, freed after it
};

// The timer that drives a pool: Start (re)starts it with a period, Stop stops it; each expiry
// calls the pool's TimerMessage.
class IKWOBaseTimer {
public:
  virtual ~IKWOBaseTimer() = default;
  virtual bool Start(unsigned milliseconds) = 0;
  virtual void Stop() = 0;
};
using TKWOBaseTimerFactory = std::unique_ptr<IKWOBaseTimer> (*)(TKWOTimerPool* pool);
// Installs how pools make their base timer (null: none; the pool is driven by hand).
void KWOSetBaseTimerFactory(TKWOBaseTimerFactory factory);

// MinInterval and OnTimer are published, so that a form file places a pool and sets them.
class TKWOTimerPool : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOTimerPool, TKWOCustomComponent)

public:
  explicit TKWOTimerPool(TComponent* owner, TKWOTimerInterval minInterval = 1000);
  ~TKWOTimerPool() override;

  // Adds an item and returns its index. A second item with the same ID raises EListError
  // "List index out of bounds (<id>)"; an interval below MinInterval or not a multiple of it raises
  // EInvalidOperation "Interval not compatible with MinInterval property!". Starts the base timer
  // when an item is enabled (EOutOfResources "Not enough timers available" when it cannot start;
  // the item is then not kept).
  int AddTimer(std::uint16_t id, TKWOTimerInterval interval, const TNotifyEvent& onTimer);
  int AddTimerExt(std::uint16_t id, TKWOTimerInterval interval, bool enabled, int callCount,
                  const TNotifyEvent& onTimer);
  // Frees the item (after the tick when one runs); the base timer stops with the last item.
  void RemoveTimer(std::uint16_t id);
  void ClearTimers();
  TKWOTimerItem* GetTimer(std::uint16_t id) const;
  int IndexOf(std::uint16_t id) const;
  int GetCount() const;
  int GetActiveTimers() const;
  bool HasTimerProc() const { return OnTimer.Assigned(); }

  TKWOTimerInterval MinInterval() const { return minInterval_; }
  // Takes effect only while the pool is being loaded or designed.
  void SetInterval(TKWOTimerInterval value);
  bool Active() const { return active_; }
  // The base ticks counted since the base timer (re)started.
  int Tick() const { return static_cast<int>(tick_); }

  // Stops the base timer and, with start and an enabled item, starts it again.
  void UpdateMainTimer(bool start);
  // One base timer expiry: HandleTimers, unless one is already running (a handler that pumps
  // messages cannot nest the pass).
  void TimerMessage();
  // One pass: every enabled item whose Ticks divides Tick runs, in list order; then Tick += 1.
  void HandleTimers();

  TKWOTimerPoolEvent OnTimer;

protected:
  // For tests of the counter's wrap.
  void SetTickForTest(std::uint32_t tick) { tick_ = tick; }

private:
  friend class TKWOTimerItem;
  class Watch;
  void freeRemoved();
  void endPass();

  std::vector<TKWOTimerItem*> items_;
  std::unique_ptr<IKWOBaseTimer> base_;
  TKWOTimerInterval minInterval_;
  std::uint32_t tick_ = 0;  // wraps to 0 after 2^31 - 1 as the signed counter would
  int passing_ = 0;         // nesting depth of HandleTimers
  Watch* watch_ = nullptr;  // the innermost pass or message watching for the pool's destruction
  bool active_ = false;
  bool inHandler_ = false;
  bool removing_ = false;
  bool anyRemoved_ = false;
};
