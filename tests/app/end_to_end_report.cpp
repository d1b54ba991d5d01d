// Timed report (a program, not a test): Kestrum's window over the device libraries and the
// simulated default module on the real clock, the pauses slept, as the program runs.
//   1. Process start to a configured module (goal <= 3 s warm; the start-up pauses alone take
//      0.45 s before the module is configured).
//   2. START (mouse messages) to the first values in rows 1-16 (goal <= block time + 0.5 s).
//   3. While measuring: a message's round trip to the window from another thread (goal p99 <= 30
//      ms, max <= 100 ms).
//   4. STOP to idle (goal <= 600 ms).
//   tools/wine-run build/windows/tests/app/app_end_to_end_report.exe
#include "classlib/core/WinApi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/DeviceApi.h"
#include "app/MainThread.h"
#include "app/Settings.h"
#include "app/Z83AdcChannelPanel.h"
#include "app/Z83MainForm.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/controls/KWOEdit.h"
#include "tests/app/StartButtonClickWindows.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds since the process was created.
double msSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

template <class F>
bool pumpUntil(F&& done, double timeoutMs = 20000) {
  const Clock::time_point start = Clock::now();
  while (!done()) {
    if (msSince(start) > timeoutMs) return false;
    Application->ProcessMessages();
    CheckSynchronize(1);
  }
  return true;
}

bool valuesShown() {
  for (int row = 0; row < RowsPerColumn; ++row) {
    TZ83AdcChannelFrame* frame = MainForm->AdcChannelFrames[static_cast<std::size_t>(row)];
    if (frame->Value1KWOEdit->Text().IsEmpty() || frame->Value2KWOEdit->Text().IsEmpty()) return false;
  }
  return true;
}

bool idle() {
  return MainForm->MeasurementIdle.load() == 1 && MainForm->MainThreadRunning.load() == 0 &&
         MainForm->StartMultimeterKWOSpeedButton->Caption() == AnsiString(StartCaption);
}

}  // namespace

int main() {
  Application->Initialize();
  KWOStartControls();
  RegisterProgramClasses();
  SetDeviceApi(&ImportedDeviceApi());
  DeleteFile(IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())) + SettingsFileName);

  // 1.
  MainForm = new TMainForm(Application);
  MainForm->Show();
  if (!pumpUntil([] { return !MainForm->StartUpThreadActive() && MainForm->CanPostInit.load() == 1; }) ||
      MainForm->Module().ModuleStatus != msConfigured) {
    std::printf("the module was not configured\n");
    return 1;
  }
  std::printf("process start to a configured module: %.0f ms (goal <= 3000 ms warm)\n", msSinceProcessStart());

  // 2.
  Clock::time_point start = Clock::now();
  PostStartButtonClick();
  if (!pumpUntil(valuesShown)) {
    std::printf("no values after START\n");
    return 1;
  }
  std::printf("START to first values: %.0f ms (goal <= block time %.2f s + 500 ms)\n", msSince(start),
              MainForm->MaxAcquisitionTime);

  // 3.
  std::vector<double> trips;
  std::atomic<bool> done{false};
  const HWND window = MainForm->Handle();
  std::thread sender([&] {
    for (int i = 0; i < 300; ++i) {
      const Clock::time_point sent = Clock::now();
      SendMessageW(window, WM_NULL, 0, 0);
      trips.push_back(msSince(sent));
      Sleep(10);
    }
    done = true;
  });
  pumpUntil([&] { return done.load(); }, 60000);
  sender.join();
  std::sort(trips.begin(), trips.end());
  std::printf("message round trip while measuring (%zu): median %.2f ms, p99 %.2f ms (goal <= 30), max %.2f ms "
              "(goal <= 100)\n",
              trips.size(), trips[trips.size() / 2], trips[trips.size() * 99 / 100], trips.back());

  // 4.
  start = Clock::now();
  PostStartButtonClick();
  pumpUntil(idle);
  std::printf("STOP to idle: %.0f ms (goal <= 600 ms)\n", msSince(start));

  PostMessage(window, WM_CLOSE, 0, 0);
  pumpUntil([] { return !MainForm->Visible(); });
  delete MainForm;
  KWOEndControls();
  return 0;
}
