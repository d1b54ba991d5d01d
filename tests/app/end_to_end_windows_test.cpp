// Kestrum end to end: the program's window with its form files and resources, over the simulated
// default module in virtual time, driven by mouse messages as a user drives it. START measures
// the module's known signals in rows 1-16, STOP and START again, a settings change stops a run,
// an injected fault ends a run in one dialog and the next START measures, an unplugged module
// reports, and closing frees the module and saves the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ChannelDisplay.h"
#include "app/MainThread.h"
#include "app/Settings.h"
#include "app/Z83AdcChannelPanel.h"
#include "app/Z83MainForm.h"
#include "classlib/core/TypInfo.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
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
  // Closes the window as its close box does, and waits until it is gone.
  void Close() {
    PostMessage(MainForm->Handle(), WM_CLOSE, 0, 0);
    PumpUntil([] { return !MainForm->Visible() && !MainForm->StartUpThreadActive(); });
    delete MainForm;
    MainForm = nullptr;
  }

  static void ClickStartButton() {
    PostStartButtonClick();
    Pump();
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
  // The text of a thread's error dialog (its one label).
  static AnsiString DialogText(const TModalRequest& shown) {
    auto* dialog = dynamic_cast<TForm*>(shown.Source);
    for (int i = 0; dialog != nullptr && i < dialog->ControlCount(); ++i)
      if (auto* label = dynamic_cast<TLabel*>(dialog->Controls(i))) return label->Caption();
    return "";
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

// The settings file's method and amplitude, applied by the find button (which reads the file again).
TEST_F(EndToEndTest, TheFilesMethodAndAmplitudeReachTheMeasurement) {
  struct Check {
    int Row, Field;
    double Value, RelativeTolerance, AbsoluteTolerance;
  };
  struct Case {
    const char8_t* Key;
    const char* Value;
    const char* Default;  // written back after the case
    std::vector<Check> Checks;
  };
  const Case cases[] = {
      // The sine rows' AC, and the DC of the constant rows (the other rows read their peak band only).
      {ComputationModeKey,
       "fft",
       "sum",
       {{1, 1, 1414.21, 0.0005, 0.01},
        {2, 1, 353.55, 0.0005, 0.01},
        {4, 1, 707.11, 0.0005, 0.01},
        {6, 1, 2121.32, 0.0005, 0.01},
        {0, 2, 1250, 0.0005, 0.01},
        {5, 2, 1000, 0.0005, 0.01},
        {7, 2, 1000, 0.0005, 0.01}}},
      // 1.25 V in the 10 V range is 4096 codes.
      {AmplitudeKindKey, "code", "volt", {{0, 2, 4096, 0, 1}}},
      {AmplitudeTypeKey, "amp", "rms", {{1, 1, 2000, 0.0002, 0.02}, {6, 1, 3000, 0.0002, 0.02}}},
  };
  StartUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    TIniFile(SettingsPath()).WriteString(AnsiString(ModuleSection), AnsiString(c.Key), c.Value);
    TKWOButton* find = MainForm->FindDeviceKWOButton;
    const LPARAM at = MAKELPARAM(find->Width() / 2, find->Height() / 2);
    PostMessage(find->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessage(find->Handle(), WM_LBUTTONUP, 0, at);
    const int opened = device_->Count("Q717_GetDevInfo");
    PumpUntil([&] { return device_->Count("Q717_GetDevInfo") > opened; });
    PumpUntil([] {
      return !MainForm->StartUpThreadActive() && MainForm->CanPostInit.load() == 1 &&
             MainForm->Module().ModuleStatus == msConfigured;
    });
    StartAndWaitForValues();
    for (const Check& check : c.Checks) {
      double value = 0;
      ASSERT_TRUE(TryStrToFloat(FieldText(check.Row, check.Field), value)) << FieldText(check.Row, check.Field).c_str();
      EXPECT_NEAR(value, check.Value, check.RelativeTolerance * check.Value + check.AbsoluteTolerance)
          << "row " << check.Row + 1 << ", field " << check.Field;
    }
    ClickStartButton();  // STOP
    PumpUntil([] { return Idle(); });
    TIniFile(SettingsPath()).WriteString(AnsiString(ModuleSection), AnsiString(c.Key), c.Default);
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
// measurement thread, answered as the user answers it; START comes back and measures again.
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
    TModalScript script;
    AnsiString text;
    script.AnswerWith([&](TModalRequest& shown) {
      auto* dialog = dynamic_cast<TForm*>(shown.Source);
      EXPECT_NE(dialog, nullptr);
      if (dialog != nullptr) {
        EXPECT_EQ(dialog->Width(), 570);
      }
      text = DialogText(shown);
      return static_cast<int>(mrOk);
    });
    ClickStartButton();
    PumpUntil([&] { return script.Shown().size() == 1; });
    PumpUntil([&] { return Idle(); });
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Caption, AnsiString(MainThreadCaption));
    EXPECT_NE(text.Pos(AnsiString(c.Message)), 0) << text.ToUtf8();
    // The fault was a one-off: the next START measures.
    StartAndWaitForValues();
    ExpectTheSimulatedTruth();
    EXPECT_EQ(script.Shown().size(), 1u);
    Close();
  }
}

// The module unplugged during a run: one dialog, START back; closing frees the module.
TEST_F(EndToEndTest, AnUnpluggedModuleEndsTheRunInOneDialogAndIsFreedOnClose) {
  StartUp(std::string(DefaultModule) + "unplug Q717_Recv 3\n");
  TModalScript script;
  AnsiString text;
  script.AnswerWith([&](TModalRequest& shown) {
    text = DialogText(shown);
    return static_cast<int>(mrOk);
  });
  ClickStartButton();
  PumpUntil([&] { return script.Shown().size() == 1 && Idle(); });
  PumpMessagesFor(100);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Caption, AnsiString(MainThreadCaption));
  EXPECT_NE(text.Pos(AnsiString(u8"Не могу получить данные с модуля!")), 0) << text.ToUtf8();
  Close();
  EXPECT_EQ(device_->Count("Q717_Free"), 1);
}

}  // namespace
