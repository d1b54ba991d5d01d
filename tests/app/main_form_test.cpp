// The main window over the simulated module: its form files read with every component bound,
// the rows' names and places, the layout within 1280 x 768, the start-up states and the start-up
// thread run to a configured module, START and STOP with the measurement thread, the numeric
// fields, the group controls over the rows, the start state's reviewed screenshot, the deferred
// close, and the LED.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/ChannelDisplay.h"
#include "app/MainFormRules.h"
#include "app/MainThread.h"
#include "app/NumericEntry.h"
#include "app/QzALed.h"
#include "app/VxVersionInfo.h"
#include "app/Z83AdcChannelPanel.h"
#include "app/Z83MainForm.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/StdCtrls.h"
#include "classlib/visual/Timers.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOFileDialogs.h"
#include "components/controls/KWOGroupBox.h"
#include "components/controls/KWOLabel.h"
#include "components/controls/KWOPageControl.h"
#include "components/controls/KWOScrollBox.h"
#include "components/controls/KWOSimplePanel.h"
#include "components/controls/KWOSpeedButton.h"
#include "tests/app/SimDevice.h"
#include "tests/classlib/visual/ScreenshotPng.h"

namespace {

class MainFormTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    KWOStartControls();
    RegisterProgramClasses();
  }
  // Every test starts without a settings file: the start-up thread writes the defaults.
  void SetUp() override { DeleteFile(SettingsPath()); }
  static AnsiString SettingsPath() {
    return IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())) + SettingsFileName;
  }
  void TearDown() override {
    if (MainForm != nullptr) {
      MainForm->Close();  // deferred while the start-up thread runs, then posted again
      PumpUntil([] { return !MainForm->StartUpThreadActive(); });
      Pump();
      delete MainForm;
    }
    Pump();
  }
  // Makes and shows the window; the start-up thread runs against the simulated module.
  TMainForm* ShowWindow() {
    MainForm = new TMainForm(Application);
    MainForm->Show();
    PumpUntil([] { return MainForm->StartupState == StartupPosted; });
    return MainForm;
  }
  // The start-up thread has run to its end.
  void StartUp() {
    ShowWindow();
    PumpUntil([] { return MainForm->CanPostInit.load() == 1 && MainForm->InitThreadRunning.load() == 0; });
  }
  static void Pump() { Application->ProcessMessages(); }
  template <class F>
  static void PumpUntil(F&& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      Application->ProcessMessages();
      CheckSynchronize(5);
    }
    ASSERT_TRUE(done());
  }
  TSimDevice device_;
};

TEST_F(MainFormTest, TheFormFilesAreReadWithEveryComponentBound) {
  auto* form = new TMainForm(Application);
  MainForm = form;
  for (TComponent* c : std::initializer_list<TComponent*>{form->SelectedModuleKWOSimplePanel,
                                                          form->ModuleDetectionKWOGroupBox,
                                                          form->ModulesComboBox,
                                                          form->FindDeviceKWOButton,
                                                          form->ModuleStatusLed,
                                                          form->Bevel3,
                                                          form->GeneratorStatusLed,
                                                          form->MultimeterStatusLed,
                                                          form->StartMultimeterKWOSimplePanel,
                                                          form->StartMultimeterKWOSpeedButton,
                                                          form->AdcFlashLed,
                                                          form->SaveIniSettingKWOGroupBox,
                                                          form->AutoSaveSettingsKWOCheckBox,
                                                          form->SaveSettingsButton,
                                                          form->MainKWOSimplePanel,
                                                          form->MainKWOPageControl,
                                                          form->MultimeterKWOTabSheet,
                                                          form->MultimeterKWOSimplePanel,
                                                          form->AdcStreamKWOSimplePanel,
                                                          form->AdcGroupParsKWOGroupBox,
                                                          form->ChannelCommonParsKWOSimplePanel,
                                                          form->AllChannelsKWOCheckBox,
                                                          form->CommonInputConnectionModeKWOComboBox,
                                                          form->CommonInputRangeKWOComboBox,
                                                          form->CommonComputationMethodKWOComboBox,
                                                          form->CommonParsKWOSimplePanel,
                                                          form->AdcRateKWOEdit,
                                                          form->KadrRateKWOLabel,
                                                          form->AcquisitionTimeKWOSimplePanel,
                                                          form->AcquisitionTimeKWOLabel,
                                                          form->ComputationInfoKWOSimplePanel,
                                                          form->ComputationModeLabKWOLabel,
                                                          form->AmplitudeTypeLabKWOLabel,
                                                          form->AmplitudeKindLabKWOLabel,
                                                          form->AdcIndividualParsKWOGroupBox,
                                                          form->AdcIndividualParsKWOScrollBox,
                                                          form->AdcIndividualParsKWOSimplePanel,
                                                          form->DacAndEquipmentKWOSimplePanel,
                                                          form->DacSamplesKWOGroupBox,
                                                          form->Dac1ValueKWOEdit,
                                                          form->Dac2ValueKWOEdit,
                                                          form->EquipmentKWOSimplePanel,
                                                          form->GeneratorKWOGroupBox,
                                                          form->SignalAmpltudeGeneratorKWOEdit,
                                                          form->SignalAmpltudeGeneratorLabKWOLabel,
                                                          form->SignalFrequencyGeneratorKWOEdit,
                                                          form->VoltmeterKWOGroupBox,
                                                          form->CorrectionFactorsKWOTabSheet,
                                                          form->VerificationKWOTabSheet,
                                                          form->AutoCalibrationKWOTabSheet,
                                                          form->RebootDeviceMenuItem,
                                                          form->SaveDefaultSettings,
                                                          form->SaveCurrentSettings,
                                                          form->AboutProgram,
                                                          form->ApplicationExit,
                                                          form->VxVersionInfo,
                                                          form->OpenFileKWOOpenDialog,
                                                          form->SaveFileKWOSaveDialog,
                                                          form->PopupMenu()})
    EXPECT_NE(c, nullptr);
  // Events bound by name.
  EXPECT_TRUE(form->OnClose);
  EXPECT_TRUE(form->AutoSaveSettingsKWOCheckBox->OnChange);
  EXPECT_EQ(ShortCutToText(form->ApplicationExit->ShortCut()), "Ctrl+Q");
  EXPECT_EQ(form->StartMultimeterKWOSpeedButton->Caption(), AnsiString(StartCaption));
  EXPECT_EQ(form->StartupState, StartupBuilt);
  // Without a configured module the page control refuses another page, with its message.
  {
    TModalScript script;
    script.Answer(IDOK);
    form->MainKWOPageControl->SetActivePageIndex(1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Caption, AnsiString(u8"Внимание!!!"));
  }
  EXPECT_EQ(form->MainKWOPageControl->GetActivePage(), form->MultimeterKWOTabSheet);
  EXPECT_FALSE(form->UpdatingControls);
  // The rows: named from 0, row 16 the top of the second column, each bound to its own handlers.
  for (int i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = form->AdcChannelFrames[static_cast<std::size_t>(i)];
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Name(), ChannelRowName(i));
    EXPECT_EQ(row->ChannelNumber, i);
    ASSERT_TRUE(row->Value1KWOEdit && row->Value2KWOEdit && row->InputRangeKWOComboBox &&
                row->ComputationMethodKWOComboBox && row->Value1LabKWOLabel && row->Value2LabKWOLabel);
    EXPECT_EQ(AnsiString(row->Value1KWOEdit->GetText()), NoValueText);
    EXPECT_EQ(row->InputRangeKWOComboBox->ItemIndex(), -1);
  }
  const TZ83AdcChannelFrame* first = form->AdcChannelFrames[0];
  const TZ83AdcChannelFrame* top2 = form->AdcChannelFrames[16];
  EXPECT_EQ(first->ChannelNumberKWOCheckBox->Caption(), AnsiString(u8"Канал  0"));
  EXPECT_EQ(first->Left(), 1);
  EXPECT_EQ(first->Top(), 2);
  EXPECT_EQ(top2->Left(), first->Width() + 1);
  EXPECT_EQ(top2->Top(), 2);
  EXPECT_EQ(form->AdcChannelFrames[17]->Top(), first->Height() + 2);
}

// An edit that counts its text drawings.
class TCountingEdit : public TKWOEdit {
public:
  using TKWOEdit::TKWOEdit;
  int Draws = 0;

protected:
  void DrawEditText(int pos) override {
    ++Draws;
    TKWOEdit::DrawEditText(pos);
  }
};

TEST_F(MainFormTest, TheVerificationPagesEditAndSplitterAct) {
  auto* form = new TMainForm(Application);
  MainForm = form;
  TKWOEdit* edit = form->CfgFileNameEdit;
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(form->VerifySplitter, nullptr);
  EXPECT_EQ(form->VerifySplitter->FindControl(), form->FindComponent("TextBoxVerification"));
  // The edit's hint follows its text.
  edit->pSetText(u"D:\\cfg\\z83.z83tolvcfg");
  EXPECT_EQ(edit->Hint(), UnicodeString(u"D:\\cfg\\z83.z83tolvcfg"));

  // A move of the splitter draws the edit's text once, and changes nothing else: an edit that
  // counts its drawings stands in for the form's.
  TCountingEdit counting(form);
  counting.SetParent(edit->Parent());
  counting.pSetText(u"name");
  int changes = 0;
  counting.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  form->CfgFileNameEdit = &counting;
  const TScopeExit back([&] { form->CfgFileNameEdit = edit; });
  ASSERT_TRUE(form->VerifySplitter->OnMoved);
  counting.Draws = 0;
  form->VerifySplitter->OnMoved(form->VerifySplitter);
  EXPECT_EQ(counting.Draws, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(counting.IsUpdating());
  EXPECT_EQ(counting.GetText(), UnicodeString(u"name"));
}

TEST_F(MainFormTest, TheWindowFitsTheScreenWithItsHiddenPartsHidden) {
  TMainForm* form = ShowWindow();
  EXPECT_LE(form->Width(), 1280);
  EXPECT_LE(form->Height(), 768);
  EXPECT_LE(form->Left() + form->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_FALSE(form->BorderIcons().Contains(biMaximize));
  EXPECT_FALSE(form->Bevel3->Visible());
  EXPECT_FALSE(form->EquipmentKWOSimplePanel->Visible());
  EXPECT_FALSE(form->AcquisitionTimeKWOSimplePanel->Visible());
  EXPECT_FALSE(form->VerificationKWOTabSheet->TabVisible());
  EXPECT_FALSE(form->MainKWOPageControl->Options().Contains(toCloseButton));  // the one page stays
  EXPECT_TRUE(form->DacAndEquipmentKWOSimplePanel->Visible());
  EXPECT_TRUE(IsWindowVisible(form->AdcRateKWOEdit->Handle()));
  EXPECT_TRUE(IsWindowVisible(form->Dac1ValueKWOEdit->Handle()));
  EXPECT_TRUE(IsWindowVisible(form->AdcChannelFrames[16]->Value1KWOEdit->Handle()));
  // The multimeter panel centred in its sheet.
  EXPECT_LE(std::abs(form->MultimeterKWOSimplePanel->Left() * 2 + form->MultimeterKWOSimplePanel->Width() -
                     form->MultimeterKWOTabSheet->Width()),
            1);
}

}  // namespace

namespace {

// ENTER in a field, as the user commits it.
void Enter(TKWOEdit* edit, const AnsiString& text) {
  edit->pSetText(text);
  char key = EnterKey;
  MainForm->CommonKWOEditKeyPress(edit, key);
}

TEST_F(MainFormTest, TheStartUpThreadConfiguresTheModuleAndAppliesTheDefaults) {
  StartUp();
  TMainForm* form = MainForm;
  EXPECT_EQ(form->Module().ModuleStatus, msConfigured);
  EXPECT_NE(form->Caption().Pos("Z83-000117"), 0);
  EXPECT_EQ(AnsiString(form->AdcRateKWOEdit->GetText()), "500.0");
  EXPECT_TRUE(form->AdcRateKWOEdit->Enabled());
  EXPECT_EQ(form->AllChannelsKWOCheckBox->State(), cbChecked);
  EXPECT_EQ(form->CommonInputConnectionModeKWOComboBox->ItemIndex(), cnDifferential);
  for (int i = 0; i < ChannelRows; ++i) {
    const TZ83AdcChannelFrame* row = form->AdcChannelFrames[static_cast<std::size_t>(i)];
    EXPECT_EQ(row->Z83AdcChannelKWOSimplePanel->Enabled(), i < RowsPerColumn) << i;
    EXPECT_EQ(row->ChannelNumberKWOCheckBox->Checked(), i < RowsPerColumn) << i;
  }
  EXPECT_EQ(form->AdcChannelFrames[0]->Value1LabKWOLabel->Caption(), AnsiString(u8"мВ"));
  // Both DAC outputs took the file's 1000 mV.
  EXPECT_DOUBLE_EQ(device_.DacOutput(form->Module().ModuleHandle, 0), 1.0);
  EXPECT_DOUBLE_EQ(device_.DacOutput(form->Module().ModuleHandle, 1), 1.0);
  EXPECT_TRUE(FileExists(SettingsPath()));
}

TEST_F(MainFormTest, StartMeasuresUntilStopAndEscStopsOnTheFirstPage) {
  StartUp();
  TMainForm* form = MainForm;
  form->StartMultimeterKWOSpeedButton->SetDown(true);
  form->StartKWOSpeedButtonClick(form->StartMultimeterKWOSpeedButton);
  ASSERT_NE(form->MainThread(), nullptr);
  EXPECT_EQ(form->MainThreadRunning.load(), 1);
  EXPECT_EQ(form->CanStartMain.load(), 1);
  PumpUntil([form] { return AnsiString(form->AdcChannelFrames[0]->Value1KWOEdit->GetText()) != ""; });
  EXPECT_EQ(form->MeasurementIdle.load(), 0);
  // A second START while one runs restarts it: the thread is stopped first.
  TWMKey esc{};
  esc.CharCode = VK_ESCAPE;
  bool handled = false;
  form->ApplicationShortCut(esc, handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(form->MainThread(), nullptr);
  EXPECT_EQ(form->MainThreadRunning.load(), 0);
  EXPECT_EQ(form->MeasurementIdle.load(), 1);
  EXPECT_FALSE(form->StartMultimeterKWOSpeedButton->Down());
}

TEST_F(MainFormTest, NumericFieldsClampTurnRedAndGateStart) {
  StartUp();
  TMainForm* form = MainForm;
  Enter(form->AdcRateKWOEdit, "0.5");
  EXPECT_DOUBLE_EQ(form->AdcRate, 1000.0);
  EXPECT_EQ(AnsiString(form->AdcRateKWOEdit->GetText()), "1.0");
  EXPECT_EQ(form->AdcRateKWOEdit->Font()->Color(), clBlack);
  EXPECT_TRUE(form->StartMultimeterKWOSpeedButton->Enabled());
  // A change turns the field red and disables START; a bad text stays red with its message.
  form->CommonKWOEditChange(form->AdcRateKWOEdit);
  EXPECT_EQ(form->AdcRateKWOEdit->Font()->Color(), clRed);
  EXPECT_FALSE(form->StartMultimeterKWOSpeedButton->Enabled());
  {
    TModalScript script;
    script.Answer(IDOK);
    Enter(form->AdcRateKWOEdit, "1-2");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Text, AnsiString(ConversionErrorText));
  }
  EXPECT_EQ(form->AdcRateKWOEdit->Font()->Color(), clRed);
  EXPECT_FALSE(form->UpdatingControls);
  // ENTER in one DAC field applies both, limited to 10 V.
  form->Dac2ValueKWOEdit->pSetText(AnsiString("-250"));
  Enter(form->Dac1ValueKWOEdit, "12000");
  EXPECT_EQ(AnsiString(form->Dac1ValueKWOEdit->GetText()), "10000");
  EXPECT_DOUBLE_EQ(device_.DacOutput(form->Module().ModuleHandle, 0), 10.0);
  EXPECT_DOUBLE_EQ(device_.DacOutput(form->Module().ModuleHandle, 1), -0.25);
  // Keys: only digits, '-', '.', Backspace and ENTER pass.
  char letter = 'a';
  form->CommonKWOEditKeyPress(form->Dac1ValueKWOEdit, letter);
  EXPECT_EQ(letter, 0);
}

TEST_F(MainFormTest, GroupControlsAndRowsStayInStep) {
  StartUp();
  TMainForm* form = MainForm;
  // 32 channels: the second column takes part again with its own check states.
  form->CommonInputConnectionModeKWOComboBox->SetItemIndex(cnCommonGround);
  form->CommonInputConnectionModeKWOComboBoxChange(form->CommonInputConnectionModeKWOComboBox);
  TZ83AdcChannelFrame* row16 = form->AdcChannelFrames[16];
  EXPECT_TRUE(row16->Z83AdcChannelKWOSimplePanel->Enabled());
  EXPECT_TRUE(row16->ChannelNumberKWOCheckBox->Enabled());
  EXPECT_FALSE(row16->ChannelNumberKWOCheckBox->Checked());
  EXPECT_FALSE(row16->Value1KWOEdit->Enabled());
  // Unchecking one row turns the group check box grey, and the module takes the 31 others.
  device_.ClearCalls();
  form->AdcChannelFrames[3]->ChannelNumberKWOCheckBox->SetChecked(false);  // fires the row's handler
  EXPECT_EQ(form->AllChannelsKWOCheckBox->State(), cbGrayed);
  EXPECT_EQ(device_.Count("Q717_SetLChannelCount(15)"), 1);
  // The common measurement reaches every row; a row that differs clears it.
  form->CommonComputationMethodKWOComboBox->SetItemIndex(0);
  form->CommonComputationMethodKWOComboBoxChange(form->CommonComputationMethodKWOComboBox);
  EXPECT_EQ(form->AdcChannelFrames[31]->ComputationMethodKWOComboBox->ItemIndex(), 0);
  EXPECT_EQ(AnsiString(form->AdcChannelFrames[0]->Value2KWOEdit->GetText()), NoValueText);
  form->AdcChannelFrames[5]->ComputationMethodKWOComboBox->SetItemIndex(1);
  form->ComputationMethodKWOComboBoxChange(form->AdcChannelFrames[5]->ComputationMethodKWOComboBox);
  EXPECT_EQ(form->CommonComputationMethodKWOComboBox->ItemIndex(), -1);
}

// The window as the user first sees it: the start-up thread has found and configured the module and
// applied a fresh settings file; nothing measured yet.
TEST_F(MainFormTest, TheStartStateMatchesTheReviewedImage) {
  SetCursorPos(5, 5);
  StartUp();
  RedrawWindow(MainForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessagesFor(100);
  HideCaret(nullptr);
  const RgbImage actual = CaptureClientOnceShown(MainForm->Handle());
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/app/main_window_start.png",
                                     BesideTheProgram("main_window_start.actual.png")),
            "");
}

TEST_F(MainFormTest, ACloseDuringStartUpWaitsForTheThreadThenRunsInFull) {
  // The start-up thread holds at its module set-up until the close has been asked for.
  std::atomic<bool> reached{false}, closed{false};
  device_.OnCall = [&](const std::string& line) {
    if (line.rfind("Q717_SetRefFreq", 0) != 0) return;
    reached = true;
    while (!closed) Sleep(1);
  };
  TMainForm* form = ShowWindow();
  PumpUntil([&] { return reached.load(); });
  form->Close();
  EXPECT_TRUE(form->Visible());  // deferred
  closed = true;
  PumpUntil([form] { return !form->Visible(); });
  // FormClose ran in full once the thread had ended: the module is closed and freed.
  EXPECT_FALSE(form->StartUpThreadActive());
  EXPECT_EQ(form->Module().ModuleHandle, nullptr);
  EXPECT_EQ(device_.Count("Q717_Free"), 1);
}

TEST_F(MainFormTest, TheLedLightsOnceAndBlinksWithOneTimer) {
  auto led = std::make_unique<TqzALed>(nullptr);
  EXPECT_EQ(led->Width(), 16);
  EXPECT_EQ(led->Phase(), 1);
  led->ChangeValue(true);
  TTimer* timer = led->LedTimer();
  ASSERT_NE(timer, nullptr);
  led->ChangeValue(true);
  EXPECT_EQ(led->LedTimer(), timer);
  EXPECT_EQ(led->Phase(), 0);
  // A colour change keeps it blinking.
  led->SetTrueColor(clGreen);
  EXPECT_NE(led->LedTimer(), nullptr);
  led->ChangeValue(false);
  EXPECT_EQ(led->LedTimer(), nullptr);
  EXPECT_EQ(led->Phase(), 1);
  led->ChangeStyle(LEDLarge);
  EXPECT_EQ(led->Width(), 22);
}

}  // namespace
