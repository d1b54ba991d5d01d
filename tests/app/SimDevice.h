// The program's device table over a simulated module on a virtual clock, for the app's tests.
//
// A TSimDevice installs itself as DeviceApi() and as the pause procedure for its lifetime (one at
// a time): every device call of the code under test goes to its own sim::Library (settings from
// a text in the simulation's settings format, with its faults: "fail Q717_SetLChannel 3 -3"),
// and is written to a call log; every pause is logged, not slept (the caller only yields its
// processor). Receives move the virtual clock as far as they wait, so a test takes no real time.
// Calls may come from any thread.
//
//   TSimDevice device;                       // the default module (Z83-000117)
//   const Q717HANDLE h = device.Open();       // a descriptor connected to the first module
//   SetAdcRate(h, rate, kadr, report);
//   EXPECT_EQ(device.Calls(), (std::vector<std::string>{"Q717_GetRefFreqValue()", ...}));
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/DeviceApi.h"
#include "devices/sim/SimLibrary.h"

class TSimDevice {
public:
  // Settings in the simulation's format; empty: the built-in default module.
  explicit TSimDevice(std::string_view settings = {});
  ~TSimDevice();
  TSimDevice(const TSimDevice&) = delete;
  TSimDevice& operator=(const TSimDevice&) = delete;

  kestrum::sim::Library& Library() { return *library_; }
  kestrum::sim::VirtualClock& Clock() { return *clock_; }

  // A new descriptor connected to the module with that serial (the first listed when empty),
  // made outside the log. The simulation counts it as a Q717_Create, a Z83_GetDeviceList and a
  // Q717_OpenDevice (faults of the other calls are left to the code under test).
  Q717HANDLE Open(std::string_view serial = {});

  // The calls since the last ClearCalls, as "Q717_SetLChannel(0, 4, 1, 0, 0)": the name and the
  // arguments after the descriptor (doubles as %g, pointers not shown), oldest first.
  std::vector<std::string> Calls() const;
  // The calls whose log line begins with prefix.
  int Count(const std::string& prefix) const;
  void ClearCalls();
  // The pauses, in milliseconds.
  std::vector<std::uint32_t> Pauses() const;
  // Called with each call's log line once it is logged, before the call goes on, on the caller's
  // thread (a test stops a thread at a chosen call). Set it before the calls begin.
  std::function<void(const std::string& Line)> OnCall;
  // Called with each pause once it is logged, on the pausing thread (a test holds a thread in
  // its waits). Set it before the pauses begin.
  std::function<void(std::uint32_t Ms)> OnPause;

  // What a DAC output of the descriptor holds (volts; NaN for none).
  double DacOutput(Q717HANDLE h, std::uint32_t channel) { return library_->dacOutput(h, channel); }

  // For the table's entries: the device installed now, and its log.
  static TSimDevice& Current();
  void Log(std::string call);
  void LogPause(std::uint32_t ms);

private:
  std::unique_ptr<kestrum::sim::Library> library_;
  kestrum::sim::VirtualClock* clock_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::uint32_t> pauses_;
};
