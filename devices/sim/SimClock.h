// The clocks of the simulation. The running programs use real time, so that samples arrive
// at exactly the reported rates; tests use a virtual clock that jumps to whatever time a
// receive waits for, so that time-outs and long acquisitions take no time at all.
#pragma once

#include <condition_variable>
#include <mutex>

namespace kestrum::sim {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since an arbitrary origin.
  virtual double now() const = 0;
  // Waits until `time` (or returns at once if it has passed), or until wake() is called.
  // `lock` is held on entry and on return; a real wait releases it meanwhile.
  virtual void sleepUntil(double time, std::unique_lock<std::mutex>& lock) = 0;
  // Ends the waits of sleepUntil early, so that waiters see a change made meanwhile (a stop,
  // a close). Called with the same lock held.
  virtual void wake() {}
};

class RealClock final : public Clock {
 public:
  RealClock();
  double now() const override;
  void sleepUntil(double time, std::unique_lock<std::mutex>& lock) override;
  void wake() override { woken_.notify_all(); }

 private:
  double originNs_;
  std::condition_variable woken_;
};

class VirtualClock final : public Clock {
 public:
  double now() const override { return now_; }
  void sleepUntil(double time, std::unique_lock<std::mutex>&) override {
    if (time > now_) now_ = time;
  }
  // Lets a test move time on, as if the program had been busy elsewhere.
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

}  // namespace kestrum::sim
