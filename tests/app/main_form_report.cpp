// Timed report (a program, not a test): the main window over the simulated module (the pauses
// not slept).
//   1. The form files and the 32 rows (the constructor), and start to the window shown with the
//      start-up thread done.
//   2. A group-control change over the 32 rows with its device calls; a full repaint; a save.
//   3. GDI and USER objects after 10 and after 100 rounds of reset (the find button's clearing)
//      and the settings file applied.
//   wine build/windows/tests/app/app_window_report.exe
#include "classlib/core/WinApi.h"

#include <chrono>
#include <cstdio>

#include "app/Settings.h"
#include "app/Z83MainForm.h"
#include "classlib/core/IniFiles.h"
#include "classlib/core/Threads.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOControlsUnits.h"
#include "tests/app/SimDevice.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <class F>
void pumpUntil(F&& done) {
  for (int i = 0; i < 20000 && !done(); ++i) {
    Application->ProcessMessages();
    CheckSynchronize(1);
  }
}

int userObjects() { return static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)); }

}  // namespace

int main() {
  Application->Initialize();
  KWOStartControls();
  RegisterProgramClasses();
  TSimDevice device;
  DeleteFile(IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())) + SettingsFileName);

  // 1.
  Clock::time_point start = Clock::now();
  MainForm = new TMainForm(Application);
  const double construct = msSince(start);
  MainForm->Show();
  const double showCall = msSince(start) - construct;
  pumpUntil([] { return MainForm->StartupState == 3; });
  const double shown = msSince(start);
  pumpUntil([] { return !MainForm->StartUpThreadActive() && MainForm->CanPostInit.load() == 1; });
  const double configured = msSince(start);
  std::printf("form files and 32 rows (constructor): %.1f ms (goal <= 300 ms)\n", construct);
  std::printf(
      "start to window shown: %.1f ms (goal <= 1500 ms; Show itself %.1f ms); to the module configured "
      "(pauses not slept): %.1f ms\n",
      shown, showCall, configured);

  // 2.
  TMainForm* form = MainForm;
  start = Clock::now();
  form->AllChannelsKWOCheckBox->SetChecked(false);  // the group check box's handler: 32 rows and the module
  const double group = msSince(start);
  start = Clock::now();
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const double repaint = msSince(start);
  start = Clock::now();
  form->SaveIniFile(form->SettingsFilePath());
  const double save = msSince(start);
  std::printf("group check box over 32 rows with its device calls: %.2f ms (goal <= 50 ms)\n", group);
  std::printf("full repaint: %.2f ms (goal <= 100 ms)\n", repaint);
  std::printf("settings saved: %.2f ms (goal <= 50 ms)\n", save);

  // 3.
  int gdi10 = 0, user10 = 0;
  for (int round = 1; round <= 100; ++round) {
    form->FindDeviceKWOButtonClick(nullptr);
    pumpUntil([form] { return !form->StartUpThreadActive() && form->CanPostInit.load() == 1; });
    if (round == 10) {
      gdi10 = CountGdiObjects();
      user10 = userObjects();
    }
  }
  std::printf("GDI objects after 10 / 100 reset-and-apply rounds: %d / %d; USER objects: %d / %d (Wine counts none)\n",
              gdi10, CountGdiObjects(), user10, userObjects());
  form->Close();
  pumpUntil([form] { return !form->Visible(); });
  delete form;
  KWOEndControls();
  return 0;
}
