// The simulated module used from two threads on the real clock, as the main program does:
// a worker waits in receives while the window's thread sets DAC outputs, then stops and frees
// the descriptor under it. The waiting receive must return, without touching freed state.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devices/sim/SimLibrary.h"

namespace sim = kestrum::sim;

namespace {

// The built-in module on the real clock.
sim::Library realTimeLibrary() {
  sim::SettingsResult settings;
  settings.settings = sim::defaultSettings();
  return sim::Library(std::move(settings), std::make_unique<sim::RealClock>());
}

// A descriptor streaming physical channel `phys` at the slowest rate: about 6 words a second.
void* slowStream(sim::Library& lib, std::uint32_t phys) {
  void* h = lib.create();
  EXPECT_EQ(lib.open(sim::Call::OpenUsb, h, "Z83-000117"), sim::kOk);
  EXPECT_EQ(lib.setLChannelCount(h, 1), sim::kOk);
  EXPECT_EQ(lib.setLChannel(h, 0, phys, 0, 0, 0), sim::kOk);
  EXPECT_EQ(lib.setAdcFreqDivider(h, sim::kMaxDivider), sim::kOk);
  EXPECT_EQ(lib.configure(h, 0), sim::kOk);
  EXPECT_EQ(lib.streamsEnable(h, 1), sim::kOk);
  EXPECT_EQ(lib.streamsStart(h), sim::kOk);
  return h;
}

// What a receive of 1000 words without time-out on another thread returns once it waits and
// action has run here.
template <class Action>
std::int32_t receiveWhile(sim::Library& lib, void* h, Action action) {
  std::atomic<bool> waiting{false};
  std::int32_t got = 0;
  std::thread worker([&] {
    std::vector<std::uint32_t> buffer(1000);
    waiting = true;
    got = lib.recv(h, buffer.data(), 1000, 0xFFFFFFFFu);
  });
  while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  action();
  worker.join();
  return got;
}

}  // namespace

TEST(SimThreads, ReceiveOnOneThreadWhileAnotherSetsStopsAndFrees) {
  sim::Library lib = realTimeLibrary();
  void* h = slowStream(lib, 5);  // loop-back of DAC 0
  ASSERT_FALSE(HasFailure());

  std::atomic<int> receives{0};
  std::atomic<std::int32_t> last{0};
  std::thread worker([&] {
    std::vector<std::uint32_t> buffer(1000);
    for (;;) {
      const std::int32_t n = lib.recv(h, buffer.data(), 1000, 100);  // never complete: 1000 words take minutes
      last = n;
      ++receives;
      if (n < 0) return;
    }
  });
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(lib.asyncOutDac(h, 0, 0.1 * i, 3), sim::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  while (receives < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(lib.streamsStop(h), sim::kOk);
  EXPECT_EQ(lib.free(h), sim::kOk);
  worker.join();
  EXPECT_LT(last.load(), 0);  // the freed descriptor ends the worker's loop with a code
}

// A receive that would wait for ever (no time-out to speak of, data that take minutes) returns
// with what it has as soon as another thread stops the streams.
TEST(SimThreads, StoppingTheStreamsEndsAWaitingReceive) {
  sim::Library lib = realTimeLibrary();
  void* h = slowStream(lib, 0);
  ASSERT_FALSE(HasFailure());

  const std::int32_t got = receiveWhile(lib, h, [&] { EXPECT_EQ(lib.streamsStop(h), sim::kOk); });
  EXPECT_GE(got, 0);
  EXPECT_LT(got, 1000);
  EXPECT_EQ(lib.free(h), sim::kOk);
}

// A module unplugged by another thread's call ends a receive waiting on it with the not-connected
// code.
TEST(SimThreads, UnpluggingEndsAWaitingReceive) {
  sim::SettingsResult settings;
  settings.settings = sim::defaultSettings();
  sim::Fault unplug;
  unplug.kind = sim::Fault::Kind::Unplug;
  unplug.call = sim::Call::AsyncOutDac;
  settings.settings->faults.push_back(unplug);
  sim::Library lib(std::move(settings), std::make_unique<sim::RealClock>());
  void* h = slowStream(lib, 0);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(receiveWhile(lib, h, [&] { EXPECT_EQ(lib.asyncOutDac(h, 0, 1.0, 3), sim::kNotOpen); }), sim::kNotOpen);
  EXPECT_EQ(lib.free(h), sim::kOk);
}
