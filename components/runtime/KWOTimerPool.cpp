// The timer pool.
#include "components/runtime/KWOTimerPool.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>
#include <climits>

namespace {

// Drives many logical timers from one periodic source. An expiry enters TimerMessage, which
// refuses nested messages and calls HandleTimers; that pass walks the item list and runs the
// enabled items whose tick divisor fits the current tick. Adding an item goes through
// UpdateMainTimer, which creates the source on demand through the installed factory and restarts
// it. Removal during a pass just marks the item, and the outermost pass deletes marked items when
// it ends. Because a handler may destroy the pool, watches on the stack tell the running pass to
// stop.
TKWOBaseTimerFactory baseTimerFactory = nullptr;

}  // namespace

void KWOSetBaseTimerFactory(TKWOBaseTimerFactory factory) { baseTimerFactory = factory; }

// ---- TKWOTimerItem ----------------------------------------------------------------------------

TKWOTimerItem::TKWOTimerItem(TKWOTimerPool* pool, std::uint16_t id) : pool_(pool), id_(id) {
  if (!pool) throw EInvalidOperation(ClassName() + ": Invalid Owner or List");
  // Matches the default interval_ of 1000: base 50 gives 20 ticks. SetInterval returns early for
  // an equal interval, so an item added with 1000 keeps this value.
  ticks_ = std::max(1, 1000 / pool->MinInterval());
}

void TKWOTimerItem::SetCallCount(int value) {
  callCount_ = value < -1 ? -1 : value;
  if (callCount_ == 0) SetEnabled(false);
}

void TKWOTimerItem::SetEnabled(bool value) {
  if (value && callCount_ == 0) return;
  if (removed_ && value) return;
  if (value == enabled_) return;
  // The base timer is left as it is; a disabled item is simply passed over by HandleTimers.
  enabled_ = value;
  count_ = 0;
}

void TKWOTimerItem::SetInterval(TKWOTimerInterval value) {
  const TKWOTimerInterval base = pool_->MinInterval();
  if (value == 0) value = base;
  if (value == interval_ || value % base != 0) return;
  interval_ = value;
  // With a base of 50, an interval of 200 gives 4, so the item runs on every fourth tick.
  ticks_ = value / base;
  count_ = 0;
}

void TKWOTimerItem::run() {
  // The count wraps to 0 rather than overflowing.
  count_ = count_ == INT_MAX ? 0 : count_ + 1;
  // The item stops itself after its calls; the count it reached is still reported.
  if (count_ == callCount_) enabled_ = false;
  if (OnTimer.Assigned()) {
    // RemoveTimer clears OnTimer, so the call goes through a copy. Nothing of the item is touched
    // afterwards, as the handler may have freed the pool and its items.
    const TNotifyEvent handler = OnTimer;  // the handler may remove the item
    handler(pool_);
  } else if (pool_->OnTimer.Assigned()) {
    const TKWOTimerPoolEvent handler = pool_->OnTimer;
    handler(pool_, id_, count_);
  }
}

// ---- TKWOTimerPool ----------------------------------------------------------------------------

// Kept on the stack by a pass (and a timer message) while handlers run: when a handler frees the
// pool, the pool's destructor marks every watch, and the pass ends without touching the pool.
class TKWOTimerPool::Watch {
public:
  // Nested watches form a chain from the innermost outwards, headed by the pool's watch_.
  explicit Watch(TKWOTimerPool* pool) : pool_(pool), outer_(pool->watch_) { pool->watch_ = this; }
  ~Watch() {
    if (!gone_) pool_->watch_ = outer_;
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  bool Gone() const { return gone_; }

private:
  friend class TKWOTimerPool;
  TKWOTimerPool* pool_;
  Watch* outer_;
  bool gone_ = false;
};

void TKWOTimerPool::Publish(TPublisher<TKWOTimerPool>& p) {
  p.Property("MinInterval", &TKWOTimerPool::MinInterval, &TKWOTimerPool::SetInterval).Default(1000);
  p.Property("OnTimer", &TKWOTimerPool::OnTimer);
}

// A zero base becomes 1, and SetInterval refuses 0, so the divisions and remainders by the base
// stay defined.
TKWOTimerPool::TKWOTimerPool(TComponent* owner, TKWOTimerInterval minInterval)
    : TKWOCustomComponent(owner), minInterval_(minInterval == 0 ? 1 : minInterval) {}

TKWOTimerPool::~TKWOTimerPool() {
  // Must come first, so that passes still on the stack learn of the destruction.
  for (Watch* w = watch_; w; w = w->outer_) w->gone_ = true;
  ClearTimers();
  // Inside a handler passing_ is not 0 and ClearTimers leaves the marked items in the list, so
  // they are deleted here.
  freeRemoved();
  base_.reset();
}

int TKWOTimerPool::AddTimer(std::uint16_t id, TKWOTimerInterval interval, const TNotifyEvent& onTimer) {
  // Items marked as removed do not count, so a handler can remove an ID and add it again within
  // the same tick.
  if (IndexOf(id) >= 0) throw EListError(Format("List index out of bounds (%d)", static_cast<int>(id)));
  if (interval < minInterval_ || interval % minInterval_ != 0)
    throw EInvalidOperation("Interval not compatible with MinInterval property!");
  auto* item = new TKWOTimerItem(this, id);
  items_.push_back(item);
  item->SetInterval(interval);
  item->OnTimer = onTimer;
  try {
    // The item must already be listed, since the base timer starts only if GetActiveTimers finds
    // an enabled one.
    UpdateMainTimer(true);
  } catch (...) {
    // A timer that cannot run is not kept: the ID stays free for the next attempt.
    items_.pop_back();
    delete item;
    throw;
  }
  return IndexOf(id);
}

int TKWOTimerPool::AddTimerExt(std::uint16_t id, TKWOTimerInterval interval, bool enabled, int callCount,
                               const TNotifyEvent& onTimer) {
  const int index = AddTimer(id, interval, onTimer);
  if (index < 0) return index;
  TKWOTimerItem* item = GetTimer(id);
  // A callCount of 0 leaves the item disabled whatever enabled says, because SetEnabled then
  // refuses true.
  item->SetCallCount(callCount);
  item->SetEnabled(enabled);
  return index;
}

void TKWOTimerPool::RemoveTimer(std::uint16_t id) {
  TKWOTimerItem* item = GetTimer(id);
  if (!item) return;
  // HandleTimers returns at once while this is set, so no pass starts in the middle of a removal.
  removing_ = true;
  item->SetEnabled(false);
  item->OnTimer = nullptr;
  item->removed_ = true;
  anyRemoved_ = true;
  if (passing_ == 0) freeRemoved();
  removing_ = false;
  if (GetCount() == 0) UpdateMainTimer(false);
}

void TKWOTimerPool::ClearTimers() {
  UpdateMainTimer(false);
  for (TKWOTimerItem* item : items_) {
    item->SetEnabled(false);
    item->OnTimer = nullptr;
    item->removed_ = true;
  }
  anyRemoved_ = !items_.empty();
  if (passing_ == 0) freeRemoved();
}

void TKWOTimerPool::freeRemoved() {
  if (!anyRemoved_) return;
  anyRemoved_ = false;
  std::vector<TKWOTimerItem*> doomed;
  // Partitioning keeps the order of the survivors and leaves the removed pointers intact behind
  // them; they leave items_ before being deleted.
  auto keep = std::stable_partition(items_.begin(), items_.end(), [](TKWOTimerItem* i) { return !i->removed_; });
  doomed.assign(keep, items_.end());
  items_.erase(keep, items_.end());
  for (TKWOTimerItem* item : doomed) delete item;
}

TKWOTimerItem* TKWOTimerPool::GetTimer(std::uint16_t id) const {
  for (TKWOTimerItem* item : items_)
    if (!item->removed_ && item->id_ == id) return item;
  return nullptr;
}

int TKWOTimerPool::IndexOf(std::uint16_t id) const {
  // Removed items wait for the end of the tick and no longer count.
  int index = 0;
  for (TKWOTimerItem* item : items_) {
    if (item->removed_) continue;
    if (item->id_ == id) return index;
    ++index;
  }
  return -1;
}

int TKWOTimerPool::GetCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](TKWOTimerItem* i) { return !i->removed_; }));
}

int TKWOTimerPool::GetActiveTimers() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](TKWOTimerItem* i) { return !i->removed_ && i->enabled_; }));
}

void TKWOTimerPool::SetInterval(TKWOTimerInterval value) {
  const TComponentState state = ComponentState();
  if (value == 0 || !(state.Contains(csLoading) || state.Contains(csDesigning))) return;
  minInterval_ = value;
}

void TKWOTimerPool::UpdateMainTimer(bool start) {
  if (ComponentState().Contains(csDesigning)) return;
  if (start && !base_ && baseTimerFactory) base_ = baseTimerFactory(this);
  active_ = false;
  if (base_) base_->Stop();
  if (start && base_ && GetActiveTimers() > 0) {
    if (!base_->Start(minInterval_)) throw EOutOfResources("Not enough timers available");
    // Starting at 1 makes an item with 20 ticks run first on the twentieth expiry. Each restart
    // begins this count again.
    tick_ = 1;
    active_ = true;
  }
}

void TKWOTimerPool::TimerMessage() {
  if (inHandler_) return;
  const Watch watch(this);
  inHandler_ = true;
  // Declared after watch and so run before it is destroyed; it also resets the flag when a handler
  // throws.
  const TScopeExit restore([&] { if (!watch.Gone()) inHandler_ = false; });
  HandleTimers();
}

void TKWOTimerPool::endPass() {
  // HandleTimers can be called directly from a handler, so only the outermost pass may shrink the
  // list.
  if (--passing_ == 0) freeRemoved();
}

void TKWOTimerPool::HandleTimers() {
  if (removing_) return;
  const Watch watch(this);
  ++passing_;
  const TScopeExit done([&] {
    if (!watch.Gone()) endPass();
  });
  // Items added by a handler join the pass; removed ones are skipped.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    TKWOTimerItem* item = items_[i];
    if (item->removed_ || !item->enabled_ || tick_ % static_cast<std::uint32_t>(item->ticks_) != 0) continue;
    item->run();
    if (watch.Gone()) return;
  }
  tick_ = tick_ == static_cast<std::uint32_t>(INT_MAX) ? 0 : tick_ + 1;
}
