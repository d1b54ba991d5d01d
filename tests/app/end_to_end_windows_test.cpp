// Kestrum end to end: the program's window with its form files and resources, over the simulated
// default module in virtual time, driven by mouse messages as a user drives it. START measures
// the module's known signals in rows 1-16, STOP and START again, a settings change stops a run,
// an injected fault ends a run in one dialog and the next START measures, an unplugged module
// reports, and closing frees the module and saves the settings.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ChannelDisplay.h"
#include "app/InitAndConfigThread.h"
#include "app/MainThread.h"
#include "app/Settings.h"
#include "app/Z83AdcChannelPanel.h"
#include "app/Z83MainForm.h"
#include "classlib/core/TypInfo.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/StdCtrls.h"
#include "classlib/core/IniFiles.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOSpeedButton.h"
#include "tests/app/SimDevice.h"
#include "tests/app/StartButtonClickWindows.h"
#include "tests/classlib/visual/ScreenshotPng.h"

namespace {

// The default simulated module, written out so that faults can follow it.
constexpr char DefaultModule[] =
    "module Z83 Z83-000117\n"
    "  flags 1\n  firmware 2.5.1\n"
    "  adc_coef 0 1.0012 -37.5\n  adc_coef 1 0.9987 21.25\n  adc_coef 2 1.0021 -12\n  adc_coef 3 0.9976 44.75\n"
    "  dac_coef 0 1.0005 -0.0021\n  dac_coef 1 0.9993 0.0017\n"
    "  channel 0 dc 1.25\n  channel 1 sine 2 1000 0\n  channel 2 dc 0.1 sine 0.5 50 0\n"
    "  channel 3 noise 0.05\n  channel 4 sine 1 10000 0\n  channel 5 dac 0\n"
    "  channel 6 sine 3 2500 90\n  channel 7 dac 1\n";

// What rows 1-16 show with a fresh settings file (16 channels, "sum", "rms", "volt", 1 s, AC+DC):
// AC and DC in mV, with how far each may be off.
struct RowTruth {
  double Ac, AcTolerance, Dc, DcTolerance;
};
// "sum" over whole periods is exact to the code step and the display step.
constexpr double Exact = -1;
constexpr RowTruth Truth[RowsPerColumn] = {
    {0, Exact, 1250, Exact},    {1414.21, Exact, 0, Exact}, {353.55, Exact, 100, Exact}, {50, 1.5, 0, 2.5},
    {707.11, Exact, 0, Exact},  {0, Exact, 1000, Exact},    {2121.32, Exact, 0, Exact},  {0, Exact, 1000, Exact},
    {0, Exact, 0, Exact},       {0, Exact, 0, Exact},       {0, Exact, 0, Exact},        {0, Exact, 0, Exact},
    {0, Exact, 0, Exact},       {0, Exact, 0, Exact},       {0, Exact, 0, Exact},        {0, Exact, 0, Exact}};

double Within(double truth, double tolerance) {
  return tolerance != Exact ? tolerance : 0.0002 * std::abs(truth) + 0.01 + 0.01;  // reading, code and display
}

class EndToEndTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    KWOStartControls();
    RegisterProgramClasses();
  }
  // Every test starts without a settings file: the start-up thread writes the defaults.
  void SetUp() override { DeleteFile(SettingsPath()); }
  void TearDown() override {
    if (MainForm != nullptr) Close();
    Pump();
  }
  static AnsiString SettingsPath() {
    return IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())) + SettingsFileName;
  }

  // The window over a module of the given settings, shown, with its module configured.
  void StartUp(const std::string& settings = DefaultModule) {
    device_.reset();  // one simulated device at a time
    device_ = std::make_unique<TSimDevice>(settings);
    MainForm = new TMainForm(Application);
    MainForm->Show();
    PumpUntil([] {
      return MainForm->StartupState == StartupPosted && MainForm->CanPostInit.load() == 1 &&
             MainForm->InitThreadRunning.load() == 0;
    });
    ASSERT_EQ(MainForm->Module().ModuleStatus, msConfigured);
  }
  // Closes the window as its close box does (or lets a close already asked for arrive), and waits
  // until it is gone.
  void Close(bool ask = true) {
    if (ask) PostMessage(MainForm->Handle(), WM_CLOSE, 0, 0);
    PumpUntil([] { return !MainForm->Visible() && !MainForm->StartUpThreadActive(); });
    delete MainForm;
    MainForm = nullptr;
  }

  // Closes the window: the module is closed and freed once, by the window's last calls, after
  // the threads' calls.
  void CloseAndExpectTheModuleFreedLast(bool ask = true) {
    Close(ask);
    const std::vector<std::string> calls = device_->Calls();
    EXPECT_EQ(device_->Count("Q717_Free"), 1);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "Q717_Close()");
    EXPECT_EQ(calls.back(), "Q717_Free()");
  }

  static void ClickStartButton() {
    PostStartButtonClick();
    Pump();
  }
  // Clicks the find button, which runs the start-up thread's search and set-up again, and waits
  // until that run has ended.
  void ClickFindButtonAndWait() {
    TKWOButton* find = MainForm->FindDeviceKWOButton;
    const LPARAM at = MAKELPARAM(find->Width() / 2, find->Height() / 2);
    const int searches = device_->Count("Z83_UsbGetSerialList");
    PostMessage(find->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessage(find->Handle(), WM_LBUTTONUP, 0, at);
    PumpUntil([&] { return device_->Count("Z83_UsbGetSerialList") > searches; });
    PumpUntil([] { return !MainForm->StartUpThreadActive() && MainForm->CanPostInit.load() == 1; });
  }
  static bool Measuring() {
    return MainForm->StartMultimeterKWOSpeedButton->Caption() == AnsiString(StopCaption) &&
           MainForm->MainThreadRunning.load() == 1;
  }
  // START is back (a thread that ended on an error waits to be deleted by the next START).
  static bool Idle() {
    return MainForm->StartMultimeterKWOSpeedButton->Caption() == AnsiString(StartCaption) &&
           MainForm->MeasurementIdle.load() == 1;
  }
  // The text of a thread's error dialog (its one label), and its one button.
  static AnsiString DialogText(const TModalRequest& shown) {
    auto* dialog = dynamic_cast<TForm*>(shown.Source);
    for (int i = 0; dialog != nullptr && i < dialog->ControlCount(); ++i)
      if (auto* label = dynamic_cast<TLabel*>(dialog->Controls(i))) return label->Caption();
    return "";
  }
  static TButton* DialogButton(const TModalRequest& shown) {
    auto* dialog = dynamic_cast<TForm*>(shown.Source);
    for (int i = 0; dialog != nullptr && i < dialog->ControlCount(); ++i)
      if (auto* button = dynamic_cast<TButton*>(dialog->Controls(i))) return button;
    return nullptr;
  }
  // Queues count answers that take the dialog's text and press its button.
  static void AnswerDialogs(TModalScript& script, std::vector<AnsiString>& texts, int count) {
    for (int i = 0; i < count; ++i)
      script.AnswerWith([&texts](TModalRequest& shown) {
        texts.push_back(DialogText(shown));
        return static_cast<int>(mrOk);
      });
  }
  static AnsiString FieldText(int row, int field) {
    TZ83AdcChannelFrame* frame = MainForm->AdcChannelFrames[static_cast<std::size_t>(row)];
    return (field == 1 ? frame->Value1KWOEdit : frame->Value2KWOEdit)->Text();
  }
  // Clicks START and waits for values in every row that takes part; blocks processed after the click.
  int StartAndWaitForValues() {
    const int before = device_->Count("Q717_ProcessAdcData");
    ClickStartButton();
    PumpUntil([] { return Measuring(); });
    PumpUntil([&] { return device_->Count("Q717_ProcessAdcData") > before; });
    PumpUntil([] {
      for (int row = 0; row < RowsPerColumn; ++row)
        if (FieldText(row, 1).IsEmpty() || FieldText(row, 2).IsEmpty()) return false;
      return true;
    });
    return device_->Count("Q717_ProcessAdcData") - before;
  }
  // Rows 1-16 against the module's signals.
  static void ExpectTheSimulatedTruth() {
    for (int row = 0; row < RowsPerColumn; ++row) {
      const RowTruth& t = Truth[row];
      double ac = 0, dc = 0;
      ASSERT_TRUE(TryStrToFloat(FieldText(row, 1), ac)) << row << ": " << FieldText(row, 1).c_str();
      ASSERT_TRUE(TryStrToFloat(FieldText(row, 2), dc)) << row << ": " << FieldText(row, 2).c_str();
      EXPECT_NEAR(ac, t.Ac, Within(t.Ac, t.AcTolerance)) << "row " << row + 1;
      EXPECT_NEAR(dc, t.Dc, Within(t.Dc, t.DcTolerance)) << "row " << row + 1;
    }
  }

  static void Pump() {
    Application->ProcessMessages();
    CheckSynchronize(5);
  }
  template <class F>
  static void PumpUntil(F&& done) {
    for (int i = 0; i < 3000 && !done(); ++i) Pump();
    ASSERT_TRUE(done());
  }

  std::unique_ptr<TSimDevice> device_;
};

TEST_F(EndToEndTest, StartMeasuresTheSimulatedSignalsUntilStopAndAgain) {
  StartUp();
  StartAndWaitForValues();
  ExpectTheSimulatedTruth();
  EXPECT_EQ(FieldText(0, 2), "1250.00");
  EXPECT_EQ(FieldText(1, 1), "1414.21");
  // Rows 17-32 do not take part in differential mode.
  EXPECT_EQ(FieldText(16, 1), AnsiString(NoValueText));

  ClickStartButton();  // STOP
  PumpUntil([] { return Idle(); });
  EXPECT_FALSE(MainForm->StartMultimeterKWOSpeedButton->Down());
  StartAndWaitForValues();
  ExpectTheSimulatedTruth();

  // A settings change while measuring stops the run and brings START back.
  TObject* range = MainForm->CommonInputRangeKWOComboBox;
  SetOrdProp(range, "ItemIndex", (GetOrdProp(range, "ItemIndex") + 1) % InputRangeCount);
  MainForm->CommonInputRangeKWOComboBoxChange(range);
  PumpUntil([] { return Idle(); });
  EXPECT_EQ(MainForm->MainThread(), nullptr);

  // Closing with auto-save on writes the settings and frees the module.
  MainForm->AutoSaveSettingsKWOCheckBox->SetChecked(true);
  DeleteFile(SettingsPath());
  Close();
  EXPECT_TRUE(FileExists(SettingsPath()));
  EXPECT_EQ(device_->Count("Q717_Free"), 1);
}

// The settings file's method, measurements and amplitude, applied by the find button (which reads
// the file again).
TEST_F(EndToEndTest, TheFilesMethodAndAmplitudeReachTheMeasurement) {
  struct Check {
    int Row, Field;
    double Value, RelativeTolerance, AbsoluteTolerance;
  };
  struct Case {
    const char* Name;
    std::vector<std::pair<AnsiString, AnsiString>> Settings;  // the file's old values come back after the case
    std::vector<Check> Checks;
  };
  const AnsiString ac = "1";  // the AC measurement: "fft" shows the frequency (kHz) in its second field
  const Case cases[] = {
      // The sine rows measure AC and frequency; the constant rows' DC (the other rows read only
      // their peak band).
      {"fft",
       {{AnsiString(ComputationModeKey), "fft"},
        {AnsiString(CommonMethodKey), "-1"},
        {ChannelMethodKey(2), ac},
        {ChannelMethodKey(3), ac},
        {ChannelMethodKey(5), ac},
        {ChannelMethodKey(7), ac}},
       {{1, 1, 1414.21, 0.0005, 0.01},
        {2, 1, 353.55, 0.0005, 0.01},
        {4, 1, 707.11, 0.0005, 0.01},
        {6, 1, 2121.32, 0.0005, 0.01},
        {1, 2, 1.0, 0.0001, 0.00001},
        {2, 2, 0.05, 0.0001, 0.00001},
        {4, 2, 10.0, 0.0001, 0.00001},
        {6, 2, 2.5, 0.0001, 0.00001},
        {0, 2, 1250, 0.0005, 0.01},
        {5, 2, 1000, 0.0005, 0.01},
        {7, 2, 1000, 0.0005, 0.01}}},
      // 1.25 V in the 10 V range is 4096 codes.
      {"code", {{AnsiString(AmplitudeKindKey), "code"}}, {{0, 2, 4096, 0, 1}}},
      {"amp", {{AnsiString(AmplitudeTypeKey), "amp"}}, {{1, 1, 2000, 0.0002, 0.02}, {6, 1, 3000, 0.0002, 0.02}}},
  };
  StartUp();
  const AnsiString section(ModuleSection);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<AnsiString> before;
    for (const auto& [key, value] : c.Settings) {
      TIniFile file(SettingsPath());
      before.push_back(file.ReadString(section, key, ""));
      file.WriteString(section, key, value);
    }
    ClickFindButtonAndWait();
    ASSERT_EQ(MainForm->Module().ModuleStatus, msConfigured);
    StartAndWaitForValues();
    for (const Check& check : c.Checks) {
      double value = 0;
      ASSERT_TRUE(TryStrToFloat(FieldText(check.Row, check.Field), value)) << FieldText(check.Row, check.Field).c_str();
      EXPECT_NEAR(value, check.Value, check.RelativeTolerance * check.Value + check.AbsoluteTolerance)
          << "row " << check.Row + 1 << ", field " << check.Field;
    }
    ClickStartButton();  // STOP
    PumpUntil([] { return Idle(); });
    for (std::size_t i = 0; i < c.Settings.size(); ++i)
      TIniFile(SettingsPath()).WriteString(section, c.Settings[i].first, before[i]);
  }
}

// The window measuring the default module, as reviewed: the numbers are the ones checked above.
TEST_F(EndToEndTest, TheMeasuringWindowMatchesTheReviewedImage) {
  StartUp();
  StartAndWaitForValues();
  ClickStartButton();  // the last values stay; the LED stops blinking
  PumpUntil([] { return Idle(); });
  ExpectTheSimulatedTruth();
  PumpMessagesFor(200);
  HideCaret(nullptr);
  const RgbImage actual = CaptureClientOnceShown(MainForm->Handle());
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/app/measuring_window.png",
                                     BesideTheProgram("measuring_window.actual.png")),
            "");
}

// Faults of the simulated module during a run: each ends the run in exactly one dialog of the
// measurement thread, closed with Esc as a user may close it (the window never hears that Esc);
// START comes back and measures again; closing while it measures frees the module.
TEST_F(EndToEndTest, AFaultInARunShowsOneDialogAndTheNextStartMeasures) {
  struct Case {
    const char* Fault;
    const char8_t* Message;
  };
  const Case cases[] = {
      {"fail Q717_Recv 3 -11", u8"Не могу получить данные с модуля!"},
      {"short_convert Q717_ProcessAdcData 1 100", u8"Не могу обработать полученные данные с модуля!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fault);
    StartUp(std::string(DefaultModule) + c.Fault + "\n");
    // The window's short-cut handler, which hears every key of the program, counts the Esc presses
    // it is given.
    int windowEscapes = 0;
    const TShortCutEvent window = Application->OnShortCut;
    Application->OnShortCut = TShortCutEvent::FromFunction([&](TWMKey& key, bool& handled) {
      if (key.CharCode == VK_ESCAPE) ++windowEscapes;
      window(key, handled);
    });
    TModalScript script;
    AnsiString text;
    script.AnswerWith([&](TModalRequest& shown) {
      auto* dialog = dynamic_cast<TForm*>(shown.Source);
      const TButton* button = DialogButton(shown);
      EXPECT_NE(dialog, nullptr);
      EXPECT_NE(button, nullptr);
      if (dialog == nullptr || button == nullptr) return static_cast<int>(mrAbort);
      EXPECT_EQ(dialog->Width(), 570);
      EXPECT_EQ(button->Caption(), AnsiString(u8"Принято"));
      text = DialogText(shown);
      PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
      return 0;  // the dialog runs until the Esc closes it
    });
    ClickStartButton();
    PumpUntil([&] { return script.Shown().size() == 1; });
    PumpUntil([&] { return Idle(); });
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Caption, AnsiString(MainThreadCaption));
    EXPECT_EQ(text, AnsiString(c.Message));
    EXPECT_EQ(windowEscapes, 0);
    // The fault was a one-off: the next START measures, until the window is closed.
    StartAndWaitForValues();
    ExpectTheSimulatedTruth();
    EXPECT_EQ(script.Shown().size(), 1u);
    CloseAndExpectTheModuleFreedLast();
  }
}

// The module unplugged during a run: one dialog, START back; every later call on it fails
// quietly, so the next START ends in one more dialog and a search finds no module; closing frees
// the descriptor.
TEST_F(EndToEndTest, AnUnpluggedModuleEndsTheRunInOneDialogAndIsFreedOnClose) {
  StartUp(std::string(DefaultModule) + "unplug Q717_Recv 3\n");
  TModalScript script;
  std::vector<AnsiString> texts;
  AnswerDialogs(script, texts, 3);
  ClickStartButton();
  PumpUntil([&] { return script.Shown().size() == 1 && Idle(); });
  ClickStartButton();
  PumpUntil([&] { return script.Shown().size() == 2 && Idle(); });
  EXPECT_FALSE(MainForm->StartMultimeterKWOSpeedButton->Down());
  ClickFindButtonAndWait();
  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].Caption, AnsiString(MainThreadCaption));
  EXPECT_EQ(texts[0], AnsiString(u8"Не могу получить данные с модуля!"));
  // The run's first device call.
  EXPECT_EQ(script.Shown()[1].Caption, AnsiString(MainThreadCaption));
  EXPECT_EQ(texts[1], AnsiString(u8"Не могу запретить синхронные потоки на ввод/вывод данных!"));
  EXPECT_EQ(script.Shown()[2].Caption, AnsiString(InitAndConfigThreadCaption));
  EXPECT_EQ(texts[2], AnsiString(u8"Не могу найти ни одного изделия типа Z83!!!"));
  EXPECT_NE(MainForm->Module().ModuleStatus, msConfigured);
  EXPECT_EQ(MainForm->ModuleStatusLed->Brush()->Color(), clRed);
  EXPECT_TRUE(MainForm->FindDeviceKWOButton->Enabled());
  CloseAndExpectTheModuleFreedLast();
}

// Closing while the start-up thread sets the module up, and while a run's dialog shows: each
// close comes back once the thread or the dialog is done, and the window goes (closing while
// measuring: above).
TEST_F(EndToEndTest, ClosingDuringSetUpOrWhileARunsDialogShowsWaitsForThem) {
  for (const bool settingUp : {true, false}) {
    SCOPED_TRACE(settingUp ? "setting up" : "dialog shown");
    TModalScript script;
    std::atomic<HWND> window{nullptr};
    if (settingUp) {
      device_ = std::make_unique<TSimDevice>(DefaultModule);
      device_->OnCall = [&](const std::string& line) {
        if (line.rfind("Q717_SetRefFreq", 0) == 0) PostMessageW(window.load(), WM_CLOSE, 0, 0);
      };
      MainForm = new TMainForm(Application);
      window.store(MainForm->Handle());
      MainForm->Show();
    } else {
      StartUp(std::string(DefaultModule) + "fail Q717_Recv 3 -11\n");
      script.AnswerWith([](TModalRequest&) {
        PostMessageW(MainForm->Handle(), WM_CLOSE, 0, 0);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
        return 0;  // the dialog runs until the Esc closes it
      });
      ClickStartButton();
    }
    CloseAndExpectTheModuleFreedLast(false);
    EXPECT_EQ(device_->Count("Q717_GetDevInfo"), 1);  // the set-up went on to its end
    EXPECT_EQ(script.Shown().size(), settingUp ? 0u : 1u);
    device_->OnCall = nullptr;
    device_.reset();
  }
}

}  // namespace
