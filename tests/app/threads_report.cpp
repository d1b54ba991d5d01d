// Timed report (a program, not a test): the measurement thread through its seams, on the simulated
// module in virtual time (the module's data cost nothing to wait for; the pauses are not slept).
//   1. One block at 32 channels and 500 kHz, "fft" and "sum", 1 s: from the last chunk received
//      to the values shown (conversion, the 32 channels' computation, the drain and the texts),
//      against the block's own time.
//   2. 1,000 short blocks: the process's private bytes, handles and GDI objects at block 10 and at
//      block 1,000 (run first).
//   wine build/windows/tests/app/app_threads_report.exe
#include "classlib/core/WinApi.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/MainThread.h"
#include "tests/app/RecordingView.h"
#include "tests/app/SimDevice.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TCounters {
  double privateMB = 0;
  std::uintptr_t nextHandle = 0;
  int gdi = 0;
};

TCounters counters() {
  TCounters c;
  // The commit charge (PagefileUsage: the private bytes; Wine leaves PrivateUsage 0).
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
    c.privateMB = static_cast<double>(memory.PagefileUsage) / (1024.0 * 1024.0);
  // Wine counts no handles (GetProcessHandleCount gives 0): the next handle the system hands out
  // stays where it is as long as none leaks.
  HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  c.nextHandle = reinterpret_cast<std::uintptr_t>(probe);
  CloseHandle(probe);
  c.gdi = CountGdiObjects();
  return c;
}

// Runs a measurement thread; onBlock(n) after block n is shown (on this thread) says whether to go on.
void run(TRecordingView& view, TSimDevice& device, const std::function<bool(int)>& onBlock) {
  std::unique_ptr<TMainThread> thread;
  int shown = 0;
  bool lit = false;
  view.OnRecord = [&](const std::string& line) {
    if (line == "MeasurementEnded()") thread->Terminate();
    if (line != "SetAdcFlashLed(1)") return;
    if (!lit) {  // the set-up's
      lit = true;
      return;
    }
    if (!onBlock(++shown)) thread->Terminate();
  };
  thread = std::make_unique<TMainThread>(true, 0, view);
  thread->Start();
  PumpUntil(std::function<bool()>([&] { return thread->Finished(); }), 3600.0);
  thread->WaitFor();
  if (!view.Dialogs.empty()) std::printf("  error: %s\n", view.Dialogs[0].Text.ToUtf8().c_str());
  view.OnRecord = nullptr;
  (void)device;
}

// 1. The block's processing at 32 channels and 500 kHz.
void blockProcessing(const char* method) {
  TSimDevice device;
  TRecordingView view;
  view.UseModule(device.Open());
  view.Start.ComputationMode = method;
  view.Settings.ConnectionMode = cnCommonGround;
  for (auto& row : view.Settings.Rows) row = {true, true, 0, cmAcDc, true, true};
  view.Settings.KadrRate = 15625.0;
  Clock::time_point received;
  std::vector<double> ms;
  device.OnCall = [&](const std::string& line) {
    if (line == "Q717_StreamsDisable(1)") received = Clock::now();  // the call after the block's last chunk
  };
  run(view, device, [&](int block) {
    // ShowAdcActivity follows the values and the pause, which is not slept here.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - received).count());
    device.ClearCalls();
    view.ClearLog();
    return block < 6;
  });
  device.OnCall = nullptr;
  std::sort(ms.begin(), ms.end());
  const double blockMs = std::string(method) == "fft" ? 16384.0 / 15625.0 * 1000.0 : 1000.0;
  std::printf(
      "%-4s 32 channels, 500 kHz, block %.0f ms: last chunk to values shown %.1f ms median, %.1f ms max "
      "(%.2f %% of the block)\n",
      method, blockMs, ms[ms.size() / 2], ms.back(), 100.0 * ms[ms.size() / 2] / blockMs);
}

// 2. Memory and handles over 1,000 blocks.
void thousandBlocks() {
  TSimDevice device;
  TRecordingView view;
  view.UseModule(device.Open());
  view.Settings.MaxAcquisitionTime = 0.01;  // short blocks: 5,000 words at 16 channels
  // Counted once first: reading the GDI handle table commits its 1.5 MB of pages under Wine.
  TCounters at10 = counters(), at1000;
  const Clock::time_point start = Clock::now();
  run(view, device, [&](int block) {
    device.ClearCalls();  // the logs of the test doubles would grow otherwise
    view.ClearLog();
    if (block == 10) at10 = counters();
    if (block == 1000) at1000 = counters();
    return block < 1000;
  });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "1,000 blocks (%.1f s): private %.2f MB at block 10, %.2f MB at block 1,000 (%+.3f MB); next handle "
      "%#llx -> %#llx; GDI objects %d -> %d\n",
      seconds, at10.privateMB, at1000.privateMB, at1000.privateMB - at10.privateMB,
      static_cast<unsigned long long>(at10.nextHandle), static_cast<unsigned long long>(at1000.nextHandle), at10.gdi,
      at1000.gdi);
}

}  // namespace

int main() {
  // The long run first: the large blocks of the others, once freed, would leave the heap to settle
  // during it.
  thousandBlocks();
  blockProcessing("fft");
  blockProcessing("sum");
  return 0;
}
