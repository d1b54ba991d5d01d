// Kestrum's start-up through its window over the device libraries and the simulated modules, one
// process per simulation settings file (the libraries read theirs once per process): CTest runs
// this program once per file in tests/app/fixtures, naming it in KESTRUM_SIM_CONFIG. Each case is
// a series of start-up runs: the window's own at its start, then one per press of the find button
// or change of the module chosen; the faults of a file are counted over the process, so each run
// meets the next one. After each run: the error dialog's caption and text exactly once (none where
// the search ends silently), the window's caption, the status LED's colour and hint, the module
// list, and the controls' state; at the end, the settings file made with the defaults.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DeviceApi.h"
#include "app/InitAndConfigThread.h"
#include "app/Settings.h"
#include "app/Z83AdcChannelPanel.h"
#include "app/Z83MainForm.h"
#include "classlib/core/IniFiles.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOGroupBox.h"
#include "components/controls/KWOPageControl.h"
#include "components/controls/KWOSimplePanel.h"
#include "components/controls/KWOSpeedButton.h"
#include "devices/sim/SimSettings.h"
#include "tests/classlib/core/TempDir.h"

namespace {

constexpr char8_t Configured[] =
    u8"Z83_Tolv (версия 1.0) | Преобразователь: Z83 (S/N Z83-000117, версия микропрограммы: 2.5.1)";
// The search failed, or the module is not a Z83.
constexpr char8_t Unknown[] = u8"Z83_Tolv (версия 1.0) | Преобразователь: Unknown";
// Re-opened for the set-up, which failed before the module told its firmware.
constexpr char8_t NotSetUp[] =
    u8"Z83_Tolv (версия 1.0) | Преобразователь: Z83 (S/N Z83-000117, версия микропрограммы: 0.0.0)";
constexpr char8_t Ok[] = u8"Статус модуля 'Z83' -> OK";
constexpr char8_t Bad[] = u8"Статус модуля 'Z83' -> BAD";
constexpr char8_t UnknownBad[] = u8"Статус изделия '?\?\?' -> BAD";
constexpr char8_t NotOpened[] = u8"Ошибка установления связи с модулем\nZ83 (S/N Z83-000117)";

// What starts a run after the window's first.
enum class TTrigger { FindButton, ChooseLastModule };  // the last: End in the module list

struct TRun {
  TTrigger Trigger;
  const char8_t* Message;  // the one dialog's text; null: no dialog
  const char8_t* Caption;  // the window's
  bool Configured;         // also: the LED lime (else red)
  const char8_t* Hint;
  std::vector<const char*> Serials;  // the module list
  int Chosen;
};

struct TCase {
  const char* File;         // the simulation settings file in tests/app/fixtures
  const char* SavedSerial;  // the saved module in the program's settings file; null: no file
  std::vector<TRun> Runs;
};

constexpr auto Find = TTrigger::FindButton;

const std::vector<const char*> OneModule{"Z83-000117"};

// Z83-000201 to Z83-000215, then P-000216.
std::vector<const char*> sixteenModules() {
  static const std::vector<std::string> serials = [] {
    std::vector<std::string> out;
    for (int i = 1; i <= 15; ++i) out.push_back("Z83-000" + std::to_string(200 + i));
    out.push_back("P-000216");
    return out;
  }();
  std::vector<const char*> out;
  for (const std::string& s : serials) out.push_back(s.c_str());
  return out;
}

const std::vector<TCase>& cases() {
  static const std::vector<TCase> all = {
      // The search's silent failures, then each failure with a message (startup_failures.cfg says
      // which call fails in which run); then the module is configured.
      {"startup_failures.cfg",
       nullptr,
       {{Find, nullptr, Unknown, false, UnknownBad, {}, -1},
        {Find, nullptr, Unknown, false, UnknownBad, {}, -1},
        {Find, nullptr, Unknown, false, UnknownBad, {}, -1},
        {Find, NotOpened, Unknown, false, UnknownBad, OneModule, 0},
        {Find, u8"Не могу закрыть соединение с модулем Z83!", Unknown, false, UnknownBad, OneModule, 0},
        {Find, NotOpened, NotSetUp, false, Bad, OneModule, 0},
        {Find, u8"Не могу остановить сбор данных!", NotSetUp, false, Bad, OneModule, 0},
        {Find, u8"Не могу установить внутреннюю опорную частоту синхронизации!", NotSetUp, false, Bad, OneModule, 0},
        {Find, u8"Не могу установить режим генерации частоты синхронизации!", NotSetUp, false, Bad, OneModule, 0},
        {Find, u8"Не могу установить режим генерации частоты синхронизации!", NotSetUp, false, Bad, OneModule, 0},
        {Find, u8"Не могу получить информацию о модуле!", NotSetUp, false, Bad, OneModule, 0},
        {Find, nullptr, Configured, true, Ok, OneModule, 0}}},
      {"startup_no_module.cfg",
       nullptr,
       {{Find, u8"Не могу найти ни одного изделия типа Z83!!!", Unknown, false, UnknownBad, {}, -1}}},
      // The saved module is not among them: the first one is opened. Then the user chooses the
      // last, which the list calls a Z83 like every module, and the module itself says it is not.
      {"startup_16_modules.cfg",
       "Z83-000117",
       {{Find, nullptr,
         u8"Z83_Tolv (версия 1.0) | Преобразователь: Z83 (S/N Z83-000201, версия микропрограммы: 3.10.7)", true, Ok,
         sixteenModules(), 0},
        {TTrigger::ChooseLastModule, u8"Обнаружен неизвестный модуль!!!", Unknown, false, UnknownBad, sixteenModules(),
         15}}},
      {"startup_17_modules.cfg",
       nullptr,
       {{Find,
         u8"Превышено максимальноо возможное кол-во обнаруженных изделий типа Z83!!!",
         Unknown,
         false,
         UnknownBad,
         {},
         -1}}},
  };
  return all;
}

// The name of the simulation settings file of this process.
std::string simulationFile() {
  const char* path = std::getenv(kestrum::sim::kSettingsVariable);
  const std::string p = path != nullptr ? path : "";
  const std::size_t slash = p.find_last_of("/\\");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// A dialog or box the program showed, answered at once as the user answers it.
struct TShown {
  TModalKind Kind;
  AnsiString Caption, Text;
  std::vector<AnsiString> Buttons;
};

class StartUpTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    KWOStartControls();
    RegisterProgramClasses();
    SetDeviceApi(&ImportedDeviceApi());
    // The runs' pauses shortened (their lengths are the thread's own tests'): a quick run also
    // shows that the window's wait for the thread cannot miss it.
    SetPauseProc([](std::uint32_t) { Sleep(1); });
  }
  void SetUp() override {
    previous_ = SetModalHook([this](TModalRequest& request) { return answer(request); });
  }
  void TearDown() override {
    if (MainForm != nullptr) close();
    SetModalHook(std::move(previous_));
  }

  static AnsiString SettingsPath() {
    return IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())) + SettingsFileName;
  }

  int answer(TModalRequest& request) {
    TShown shown{request.Kind, request.Caption, request.Text, {}};
    if (auto* dialog = dynamic_cast<TForm*>(request.Source)) {
      for (int i = 0; i < dialog->ControlCount(); ++i) {
        if (auto* label = dynamic_cast<TLabel*>(dialog->Controls(i))) shown.Text = label->Caption();
        if (auto* button = dynamic_cast<TButton*>(dialog->Controls(i))) shown.Buttons.push_back(button->Caption());
      }
    }
    shown_.push_back(shown);
    return request.Kind == TModalKind::Form ? static_cast<int>(mrOk) : IDOK;
  }

  template <class F>
  static bool pumpUntil(F&& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) {
      Application->ProcessMessages();
      CheckSynchronize(5);
    }
    return done();
  }
  // The start-up run the window posted has started and ended.
  static bool runEnded() { return MainForm->CanPostInit.load() == 1 && !MainForm->StartUpThreadActive(); }

  void startWindow() {
    MainForm = new TMainForm(Application);
    MainForm->Show();
    ASSERT_TRUE(pumpUntil([] { return MainForm->StartupState == StartupPosted && runEnded(); }));
  }
  // Starts a run as the user does, with mouse or key messages: the find button clicked, or the last
  // module chosen in the list. They are sent, so the window has posted its run when they return.
  static void startRun(TTrigger trigger) {
    if (trigger == TTrigger::FindButton) {
      const HWND find = MainForm->FindDeviceKWOButton->Handle();
      const LPARAM at =
          MAKELPARAM(MainForm->FindDeviceKWOButton->Width() / 2, MainForm->FindDeviceKWOButton->Height() / 2);
      SendMessage(find, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessage(find, WM_LBUTTONUP, 0, at);
    } else {
      // End on the closed list selects its last entry.
      SendMessage(MainForm->ModulesComboBox->Handle(), WM_KEYDOWN, VK_END, 0);
    }
    ASSERT_EQ(MainForm->CanPostInit.load(), 0) << "no run was posted";
    ASSERT_TRUE(pumpUntil(runEnded));
  }
  void close() {
    PostMessage(MainForm->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(pumpUntil([] { return !MainForm->Visible() && !MainForm->StartUpThreadActive(); }));
    delete MainForm;
    MainForm = nullptr;
  }

  // The window after a run: dialogs shown since `before`, caption, LED, list, controls.
  void expectRun(const TRun& run, std::size_t before) {
    TMainForm* form = MainForm;
    if (run.Message == nullptr) {
      EXPECT_EQ(shown_.size(), before) << "a dialog where none was expected: " << shown_.back().Text.ToUtf8();
    } else {
      ASSERT_EQ(shown_.size(), before + 1);
      const TShown& d = shown_.back();
      EXPECT_EQ(d.Kind, TModalKind::Form);
      EXPECT_EQ(d.Caption, AnsiString(InitAndConfigThreadCaption));
      EXPECT_EQ(d.Text, AnsiString(run.Message)) << d.Text.ToUtf8();
      EXPECT_EQ(d.Buttons, std::vector<AnsiString>{AnsiString(u8"Принято")});
    }
    EXPECT_EQ(form->Caption(), AnsiString(run.Caption)) << form->Caption().ToUtf8();
    EXPECT_EQ(Application->Title(), AnsiString(u8"Z83_Tolv (версия 1.0)"));
    EXPECT_EQ(form->ModuleStatusLed->Brush()->Color(), run.Configured ? clLime : clRed);
    EXPECT_EQ(form->ModuleStatusLed->Hint(), AnsiString(run.Hint)) << form->ModuleStatusLed->Hint().ToUtf8();
    EXPECT_EQ(form->Module().ModuleStatus == msConfigured, run.Configured);

    std::vector<AnsiString> items, expected;
    for (int i = 0; i < form->ModulesComboBox->Items()->Count(); ++i)
      items.push_back(form->ModulesComboBox->Items()->Strings(i));
    for (const char* serial : run.Serials) expected.push_back(" Z83 (S/N "_a + serial + ")");
    EXPECT_EQ(items, expected);
    EXPECT_EQ(form->ModulesComboBox->ItemIndex(), run.Chosen);

    // A new search is always possible; measuring only with a configured module.
    EXPECT_TRUE(form->FindDeviceKWOButton->Enabled());
    EXPECT_TRUE(form->ModulesComboBox->Enabled());
    EXPECT_TRUE(form->MainKWOPageControl->Enabled());
    // START's panel hides the button (a graphic control, which takes no keys) from the user.
    EXPECT_EQ(form->StartMultimeterKWOSimplePanel->Visible(), run.Configured);
    if (run.Configured) {
      EXPECT_TRUE(form->StartMultimeterKWOSpeedButton->Enabled());
    }
    EXPECT_EQ(form->AdcGroupParsKWOGroupBox->Enabled(), run.Configured);
    EXPECT_EQ(form->CommonInputRangeKWOComboBox->Enabled(), run.Configured);
    EXPECT_EQ(form->AdcRateKWOEdit->Enabled(), run.Configured);
    for (int row : {0, RowsPerColumn - 1, RowsPerColumn}) {
      // A fresh settings file measures 16 channels: rows 17-32 stay disabled.
      EXPECT_EQ(form->AdcChannelFrames[static_cast<std::size_t>(row)]->ChannelNumberKWOCheckBox->Enabled(),
                run.Configured && row < RowsPerColumn)
          << "row " << row + 1;
    }
  }

  std::vector<TShown> shown_;
  TModalHook previous_;
};

TEST_F(StartUpTest, EachRunShowsItsOneDialogCaptionLedListAndControls) {
  const std::string file = simulationFile();
  const TCase* found = nullptr;
  for (const TCase& c : cases())
    if (file == c.File) found = &c;
  ASSERT_NE(found, nullptr) << "no case for the simulation settings file '" << file
                            << "': run with KESTRUM_SIM_CONFIG naming a file tests/app/fixtures/startup_*.cfg";
  const kestrum::sim::SettingsResult simulation = kestrum::sim::settingsFromEnvironment();
  ASSERT_TRUE(simulation.settings.has_value()) << simulation.error;

  DeleteFile(SettingsPath());
  if (found->SavedSerial != nullptr) {
    std::unique_ptr<TIniFile> ini;
    ASSERT_TRUE(CreateDefaultIniFile(ini, SettingsPath(), [](const AnsiString&, const AnsiString&) {}));
    ini->WriteString(AnsiString(DetectionSection), AnsiString(SerialKey), found->SavedSerial);
    ini->UpdateFile();
  }
  const std::string fresh = FileContents(std::string(KESTRUM_TOP) + "/tests/app/fixtures/default.ini");
  ASSERT_FALSE(fresh.empty());

  startWindow();
  for (std::size_t i = 0; i < found->Runs.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    const TRun& run = found->Runs[i];
    const std::size_t before = i == 0 ? 0 : shown_.size();
    if (i > 0) startRun(run.Trigger);
    expectRun(run, before);
    if (HasFatalFailure()) return;
  }
  if (found->SavedSerial == nullptr) {
    // The missing settings file was made with the defaults (and nothing written since).
    EXPECT_EQ(FileContents(SettingsPath().c_str()), fresh);
  }
  close();
  EXPECT_EQ(shown_.size(), [&] {
    std::size_t dialogs = 0;
    for (const TRun& run : found->Runs) dialogs += run.Message != nullptr;
    return dialogs;
  }());
}

}  // namespace
