// The main window over the simulated module: its form files read with every component bound,
// the rows' names and places, the layout within 1280 x 768, the start-up states and the start-up
// thread run to a configured module, START and STOP with the measurement thread, the numeric
// fields, the group controls over the rows, the start state's reviewed screenshot, the deferred
// close, the LED, and what the user meets with mouse and keys: the group check box's one click,
// hints as wide as their text, and a numeric field's font through ENTER; the settings file's
// saved position kept on the work area, and a settings file saved as UTF-8.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
#include "components/controls/KWORadioGroup.h"
#include "components/controls/KWOScrollBox.h"
#include "components/controls/KWOSimplePanel.h"
#include "components/controls/KWOSpeedButton.h"
#include "components/graphics/KWO3DCaption.h"
#include "tests/app/SimDevice.h"
#include "tests/app/StartButtonClickWindows.h"
#include "tests/classlib/core/TempDir.h"
#include "tests/classlib/visual/ScreenshotPng.h"

namespace {

class MainFormTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // As the program starts: hints on, the application's hint window made before the window.
    Application->Initialize();
    Application->SetShowHint(true);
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
  // Closes the window and frees it, for a test that starts it again.
  static void CloseAndFreeWindow() {
    MainForm->Close();
    PumpUntil([] { return !MainForm->Visible(); });
    delete MainForm;
    Pump();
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
  // Esc on the first page stops the run (and leaves the key unhandled); START comes back up.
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
  EXPECT_EQ(form->AllChannelsKWOCheckBox->State(), cbGrayed);  // rows 1-16 on, 17-32 off
  // Unchecking one row keeps the group check box grey, and the module takes the 15 rows still checked.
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

namespace {

// A click with mouse messages at the middle of a windowed control, as the user's click arrives.
void ClickAtMiddle(TWinControl* control) {
  const LPARAM at = MAKELPARAM(control->Width() / 2, control->Height() / 2);
  PostMessage(control->Handle(), WM_MOUSEMOVE, 0, at);
  PostMessage(control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessage(control->Handle(), WM_LBUTTONUP, 0, at);
}

// "Все каналы": one click from unchecked checks it and every row that takes part; one click from
// grey checks all; grey comes only from rows that differ.
TEST_F(MainFormTest, OneClickOnTheGroupCheckBoxChecksEveryTakingRow) {
  StartUp();
  TMainForm* form = MainForm;
  TKWOCheckBox* all = form->AllChannelsKWOCheckBox;
  const auto rowsChecked = [form](int count) {
    int checked = 0;
    for (int i = 0; i < count; ++i)
      checked += form->AdcChannelFrames[static_cast<std::size_t>(i)]->ChannelNumberKWOCheckBox->Checked();
    return checked;
  };
  ASSERT_EQ(all->State(), cbChecked);
  ClickAtMiddle(all);
  PumpUntil([all] { return all->State() == cbUnchecked; });
  EXPECT_EQ(rowsChecked(RowsPerColumn), 0);
  ClickAtMiddle(all);
  PumpUntil([all] { return all->State() != cbUnchecked; });
  EXPECT_EQ(all->State(), cbChecked);
  EXPECT_EQ(rowsChecked(RowsPerColumn), RowsPerColumn);
  // One row off: grey; one click checks all again.
  ClickAtMiddle(form->AdcChannelFrames[2]->ChannelNumberKWOCheckBox);
  PumpUntil([all] { return all->State() == cbGrayed; });
  ClickAtMiddle(all);
  PumpUntil([all] { return all->State() != cbGrayed; });
  EXPECT_EQ(all->State(), cbChecked);
  EXPECT_EQ(rowsChecked(RowsPerColumn), RowsPerColumn);
  EXPECT_TRUE(form->AdcChannelFrames[2]->Value1KWOEdit->Enabled());
}

// Every hint of the window comes up in a box as wide as its text (measured in the hint window's
// font) and its margins.
TEST_F(MainFormTest, HintsAreAsWideAsTheirText) {
  StartUp();
  TMainForm* form = MainForm;
  ASSERT_NE(form->HintWindow, nullptr);
  std::vector<TControl*> controls;
  const std::function<void(TWinControl*)> collect = [&](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      if (!GetShortHint(c->Hint()).IsEmpty() && c->Showing()) controls.push_back(c);
      if (auto* w = dynamic_cast<TWinControl*>(c)) collect(w);
    }
  };
  collect(form);
  int shown = 0;
  for (TControl* c : controls) {
    const TPoint centre = c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2));
    if (FindDragTarget(centre, false) != c) continue;
    SetCursorPos(centre.x, centre.y);
    Application->ActivateHint(centre);
    THintWindow* hint = form->HintWindow;
    ASSERT_TRUE(hint->HintVisible()) << c->Name().c_str();
    RECT box{};
    GetWindowRect(hint->Handle(), &box);
    // The text as the hint shows it: the short hint, up to its first 0 byte.
    const AnsiString shortHint = GetShortHint(c->Hint());
    const UnicodeString text(AnsiString(shortHint.c_str()));
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, hint->Canvas()->Font()->Handle());
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_bstr(), text.Length(), &extent);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_GE(box.right - box.left, extent.cx) << c->Name().c_str();
    EXPECT_LE(box.right - box.left, extent.cx + 6) << c->Name().c_str();
    EXPECT_LE(box.bottom - box.top, extent.cy + 4) << c->Name().c_str();
    Application->HideHint();
    ++shown;
  }
  SetCursorPos(5, 5);
  // The find button, the auto-save box, the save button, the group box, the rate and DAC fields
  // and the rows' combo boxes at least.
  EXPECT_GE(shown, 8);
}

// The ink of the text in an edit: its rows and how many pixels differ from the field's background.
struct TextInk {
  int Top = -1, Bottom = -1, Pixels = 0;
};

TextInk InkOf(TWinControl* edit) {
  const RgbImage image = CaptureClient(edit->Handle());
  // A focused field's caret is no ink.
  POINT caret{-10, 0};
  if (GetFocus() != edit->Handle() || !GetCaretPos(&caret)) caret.x = -10;
  const auto at = [&image](int x, int y) { return &image.rgb[static_cast<std::size_t>((y * image.width + x) * 3)]; };
  const std::uint8_t* back = at(image.width - 5, image.height / 2);
  TextInk ink;
  for (int y = 3; y < image.height - 3; ++y)
    for (int x = 3; x < image.width - 5; ++x) {
      const std::uint8_t* p = at(x, y);
      if (x >= caret.x - 1 && x <= caret.x + 2) continue;
      if (std::abs(p[0] - back[0]) + std::abs(p[1] - back[1]) + std::abs(p[2] - back[2]) < 96) continue;
      ++ink.Pixels;
      if (ink.Top < 0) ink.Top = y;
      ink.Bottom = y;
    }
  return ink;
}

// Types text into a field with key messages.
void Type(TWinControl* edit, const std::wstring& text) {
  for (const wchar_t c : text) PostMessageW(edit->Handle(), WM_CHAR, c, 1);
}

// The numeric fields keep their font while red and after ENTER: the same glyph height and weight
// as before and as the neighbouring field's for the same text.
TEST_F(MainFormTest, ANumericFieldKeepsItsFontThroughEnter) {
  StartUp();
  TMainForm* form = MainForm;
  TKWOEdit* dac1 = form->Dac1ValueKWOEdit;
  TKWOEdit* dac2 = form->Dac2ValueKWOEdit;
  ASSERT_EQ(AnsiString(dac1->GetText()), "1000");
  ASSERT_EQ(AnsiString(dac2->GetText()), "1000");
  Pump();
  const TextInk before = InkOf(dac1);
  const TextInk neighbour = InkOf(dac2);
  ASSERT_GT(before.Pixels, 0);
  EXPECT_EQ(before.Pixels, neighbour.Pixels);
  dac1->SetFocus();
  dac1->SelectAll();
  Type(dac1, L"1000");
  PumpUntil([dac1] { return dac1->Font()->Color() == clRed && AnsiString(dac1->GetText()) == "1000"; });
  const TextInk red = InkOf(dac1);
  PostMessageW(dac1->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(dac1->Handle(), WM_CHAR, VK_RETURN, 1);
  PostMessageW(dac1->Handle(), WM_KEYUP, VK_RETURN, 0xC0000001);
  PumpUntil([dac1] { return dac1->Font()->Color() == clBlack; });
  Pump();
  const TextInk committed = InkOf(dac1);
  for (const TextInk& ink : {red, committed}) {
    EXPECT_EQ(ink.Bottom - ink.Top, before.Bottom - before.Top);
    EXPECT_EQ(ink.Pixels, before.Pixels);
  }
}

}  // namespace

namespace {

// ---- Untested paths: the measurement thread's creation, closes during the waits, the caption
// tracing, the menu's short-cuts and the dialogs ----

// Under Wine (Windows 7 and later) every caption object of the window's group boxes, radio groups,
// buttons and check boxes traces nothing, also those the form files give a tracing.
TEST_F(MainFormTest, TheCaptionsTraceNothingFromWindows7On) {
  auto* form = new TMainForm(Application);
  MainForm = form;
  EXPECT_GT(form->WindowsVersion, 8u);
  int groups = 0, radios = 0, buttons = 0, checks = 0;
  const std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      TKWO3DCaption* caption = nullptr;
      if (auto* b = dynamic_cast<TKWOButton*>(c)) {
        caption = b->FontFX();
        ++buttons;
      } else if (auto* k = dynamic_cast<TKWOCheckBox*>(c)) {
        caption = k->Font3D();
        ++checks;
      } else if (auto* g = dynamic_cast<TKWOGroupBox*>(c)) {
        caption = g->CaptionFont3D();
        ++groups;
      } else if (auto* r = dynamic_cast<TKWORadioGroup*>(c)) {
        caption = r->CaptionFont3D();
        ++radios;
      }
      if (caption != nullptr) {
        EXPECT_EQ(caption->Tracing(), 0) << c->Name().c_str();
      }
      if (auto* w = dynamic_cast<TWinControl*>(c)) walk(w);
    }
  };
  walk(form);
  EXPECT_GE(groups, 5);
  EXPECT_GE(radios, 3);
  EXPECT_GE(buttons, 5);
  EXPECT_GE(checks, ChannelRows + 2);  // the rows' boxes among them
}

// START whose thread cannot be made: one box (MB_OK), START's wait ends, and the window closes in
// full.
TEST_F(MainFormTest, AMeasurementThreadThatCannotBeMadeReleasesStartAndTheWindowCloses) {
  StartUp();
  TMainForm* form = MainForm;
  form->MainThreadFactory = [](std::uint16_t) -> std::unique_ptr<TMainThread> { throw EThread("no thread"); };
  TModalScript script;
  script.Answer(IDOK);
  PostStartButtonClick();
  PumpUntil([form] { return !form->Visible(); });
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text, AnsiString(u8"Не могу открыть поток 'MainThread'!"));
  EXPECT_EQ(script.Shown()[0].Caption, AnsiString(u8"Ошибка OnStartMainThread()!"));
  EXPECT_EQ(script.Shown()[0].Flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<unsigned>(MB_OK));
  EXPECT_EQ(form->CanStartMain.load(), 1);
  EXPECT_EQ(form->MainThread(), nullptr);
  EXPECT_EQ(form->Module().ModuleHandle, nullptr);
  EXPECT_EQ(device_.Count("Q717_Free"), 1);
}

// The module is closed and freed once, after every call of the threads.
void ExpectTheModuleFreedLast(const TSimDevice& device) {
  const std::vector<std::string> calls = device.Calls();
  EXPECT_EQ(device.Count("Q717_Free"), 1);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "Q717_Close()");
  EXPECT_EQ(calls.back(), "Q717_Free()");
}

// A close that arrives while OnStartMainThread waits for its thread to start is carried out once
// the wait is over, in full: the measurement is stopped before the module is closed.
TEST_F(MainFormTest, ACloseWhileStartWaitsForItsThreadComesAfterTheWait) {
  StartUp();
  TMainForm* form = MainForm;
  int made = 0;
  form->MainThreadFactory = [form, &made](std::uint16_t page) {
    ++made;
    PostMessage(form->Handle(), WM_CLOSE, 0, 0);  // handled inside the wait that follows
    return std::make_unique<TMainThread>(true, page, *form);
  };
  PostStartButtonClick();
  PumpUntil([form] { return !form->Visible(); });
  EXPECT_EQ(made, 1);
  EXPECT_EQ(form->MainThread(), nullptr);
  EXPECT_EQ(form->MainThreadRunning.load(), 0);
  ExpectTheModuleFreedLast(device_);
}

// A close that arrives while STOP waits for the thread to end is carried out after it, in full.
TEST_F(MainFormTest, ACloseWhileStopWaitsForTheThreadComesAfterIt) {
  StartUp();
  TMainForm* form = MainForm;
  PostStartButtonClick();
  // Once a block is shown the thread is in its cycle, which stops no stream: the next
  // Q717_StreamsStop is its exit steps' (its start calls it twice too).
  PumpUntil([form] { return AnsiString(form->AdcChannelFrames[0]->Value1KWOEdit->GetText()) != ""; });
  const HWND window = form->Handle();
  std::atomic<bool> stopping{false};
  device_.OnCall = [&](const std::string& line) {
    // The thread's exit steps, while the window waits in StopMainThread.
    if (stopping && line.rfind("Q717_StreamsStop", 0) == 0) PostMessage(window, WM_CLOSE, 0, 0);
  };
  stopping = true;
  PostStartButtonClick();  // STOP
  PumpUntil([form] { return !form->Visible(); });
  device_.OnCall = nullptr;
  EXPECT_EQ(form->MainThread(), nullptr);
  EXPECT_EQ(form->MeasurementIdle.load(), 1);
  ExpectTheModuleFreedLast(device_);
}

// Two clicks on START before its thread reports make one thread.
TEST_F(MainFormTest, TwoStartClicksBeforeTheThreadReportsMakeOneThread) {
  StartUp();
  TMainForm* form = MainForm;
  int made = 0;
  form->MainThreadFactory = [form, &made](std::uint16_t page) {
    ++made;
    return std::make_unique<TMainThread>(true, page, *form);
  };
  PostStartButtonClick();
  PostStartButtonClick();  // handled inside the first click's wait
  PumpUntil([form] { return form->MainThreadRunning.load() == 1 && form->CanStartMain.load() == 1; });
  Pump();
  EXPECT_EQ(made, 1);
  EXPECT_NE(form->MainThread(), nullptr);
}

// A short-cut of the window's pop-up menu, with Ctrl held, at the control with the focus.
void PressCtrl(char key) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  const HWND focus = GetFocus() != nullptr ? GetFocus() : MainForm->Handle();
  PostMessage(focus, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  PostMessage(focus, WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
  Application->ProcessMessages();
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

// Ctrl+S writes the window's settings into the file, Ctrl+D the defaults; neither changes the
// window's controls. Ctrl+R and Ctrl+A do nothing.
TEST_F(MainFormTest, CtrlSAndCtrlDWriteTheSettingsFileCtrlRAndCtrlADoNothing) {
  StartUp();
  TMainForm* form = MainForm;
  const std::filesystem::path file(SettingsPath().c_str());
  const std::string defaults = FileContents(file);
  ASSERT_FALSE(defaults.empty());
  form->CommonInputRangeKWOComboBox->SetItemIndex(3);
  form->CommonInputRangeKWOComboBoxChange(form->CommonInputRangeKWOComboBox);
  TModalScript script;  // no box or dialog expected
  PressCtrl('R');
  PressCtrl('A');
  EXPECT_EQ(FileContents(file), defaults);
  PressCtrl('S');
  const std::string saved = FileContents(file);
  EXPECT_NE(saved, defaults);
  EXPECT_NE(saved.find("0.156"), std::string::npos);
  PressCtrl('D');
  EXPECT_EQ(FileContents(file), defaults);
  EXPECT_EQ(form->AdcChannelFrames[0]->InputRangeKWOComboBox->ItemIndex(), 3);
  EXPECT_EQ(form->CommonInputRangeKWOComboBox->ItemIndex(), 3);
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_TRUE(form->Visible());
}

// The settings file with every default, and the window's saved position (-1: none).
void WriteSettingsWithPosition(const AnsiString& path, int top, int left) {
  std::unique_ptr<TIniFile> ini;
  ASSERT_TRUE(CreateDefaultIniFile(ini, path, [](const AnsiString&, const AnsiString&) {}));
  ini->WriteInteger(AnsiString(AppSection), AnsiString(TopKey), top);
  ini->WriteInteger(AnsiString(AppSection), AnsiString(LeftKey), left);
  ini->UpdateFile();
}

// The saved position is restored at start, kept on the work area: one saved on a larger screen,
// or edited, would leave the desktop empty, or START cut in half and the rows off the screen. A
// position where the window fits is taken as it stands.
TEST_F(MainFormTest, ASavedPositionIsRestoredOnTheWorkArea) {
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  const TRect work(area.left, area.top, area.right, area.bottom);
  // The window's size and the place it takes without a saved position.
  StartUp();
  const int width = MainForm->Width(), height = MainForm->Height();
  const TPoint unsaved(MainForm->Left(), MainForm->Top());
  ASSERT_LE(width, work.Width() - 2);
  ASSERT_LE(height, work.Height());
  CloseAndFreeWindow();
  const TPoint corner(work.Right - width, work.Bottom - height);  // the bottom-right corner
  struct Case {
    const char* name;
    int top, left;
    TPoint expected;
  };
  const Case cases[] = {
      {"far beyond the screen", 2000, 3000, corner},
      {"partly beyond it", 400, 600, corner},
      {"before its left and top", -300, -2000, work.TopLeft()},
      {"on the screen", work.Bottom - height, work.Left + 1, {work.Left + 1, work.Bottom - height}},
      {"only the left saved", -1, 3000, {corner.x, unsaved.y}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettingsWithPosition(SettingsPath(), c.top, c.left);
    StartUp();
    const std::pair expected(c.expected.x, c.expected.y);
    EXPECT_EQ(std::pair(MainForm->Left(), MainForm->Top()), expected);
    RECT shown{};
    GetWindowRect(MainForm->Handle(), &shown);
    EXPECT_EQ(std::pair(static_cast<int>(shown.left), static_cast<int>(shown.top)), expected);
    CloseAndFreeWindow();
    if (HasFatalFailure()) return;
  }
}

// A settings file that an editor saved as UTF-8, with the byte-order mark and without: the window
// starts with its values, and Ctrl+S writes it back in Windows-1251, each section once, the
// user's own line kept.
TEST_F(MainFormTest, ASettingsFileSavedAsUtf8IsReadAndSavedInWindows1251) {
  std::string utf8 = "; правлено в редакторе\r\n" +
                     Cp1251ToUtf8(FileContents(std::string(KESTRUM_TOP) + "/tests/app/fixtures/default.ini"));
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"кГц=500", "кГц=125"},
                                 {"подключения каналов=1", "подключения каналов=0"},
                                 {"канала 1, мВ=1000", "канала 1, мВ=-250"}}) {
    const std::size_t at = utf8.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    utf8.replace(at, from.size(), to);
  }
  for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(mark.empty() ? "without the mark" : "with the mark");
    WriteFileAtomically(SettingsPath(), mark + utf8);
    StartUp();
    TMainForm* form = MainForm;
    EXPECT_EQ(form->AdcRateKWOEdit->GetText().ToUtf8(), "125.0");
    EXPECT_EQ(form->CommonInputConnectionModeKWOComboBox->ItemIndex(), cnCommonGround);
    EXPECT_TRUE(form->AdcChannelFrames[31]->ChannelNumberKWOCheckBox->Checked());
    EXPECT_EQ(form->Dac1ValueKWOEdit->GetText().ToUtf8(), "-250");
    EXPECT_DOUBLE_EQ(device_.DacOutput(form->Module().ModuleHandle, 0), -0.25);

    TModalScript script;  // no box or dialog expected
    PressCtrl('S');
    EXPECT_TRUE(script.Shown().empty());
    const std::string saved = FileContents(SettingsPath().c_str());
    EXPECT_EQ(saved.rfind(Utf8ToCp1251("; правлено в редакторе\r\n[Приложение. Общие]\r\n"), 0), 0u);
    for (const char* header : {"[Приложение. Общие]", "[Приложение. Обнаружение]", "[Модуль Z83]"}) {
      const std::string h = Utf8ToCp1251(header);
      EXPECT_EQ(saved.find(h), saved.rfind(h)) << header;
    }
    EXPECT_NE(saved.find(Utf8ToCp1251("АЦП. Частота работы, кГц=125\r\n")), std::string::npos);
    EXPECT_NE(saved.find(Utf8ToCp1251("канала 1, мВ=-250\r\n")), std::string::npos);
    EXPECT_NE(saved.find(Utf8ToCp1251("Серийный номер модуля=Z83-000117\r\n")), std::string::npos);
    CloseAndFreeWindow();
    if (HasFatalFailure()) return;
  }
}

// What the timer saw of the open dialog while it showed.
struct TDialogSeen {
  bool Shown = false;
  RECT Dialog{};
  LONG_PTR ShownProc = 0, OldProc = 0, RestoredProc = 0;
};
TDialogSeen* DialogSeen = nullptr;

void CALLBACK LookAtTheDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = MainForm->DialogHandle;
  if (DialogSeen->Shown || dialog == nullptr || !IsWindowVisible(dialog)) return;
  KillTimer(nullptr, timer);
  DialogSeen->Shown = true;
  GetWindowRect(dialog, &DialogSeen->Dialog);
  DialogSeen->ShownProc = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
  DialogSeen->OldProc = reinterpret_cast<LONG_PTR>(MainForm->DialogOldWndProc);
  MainForm->DialogClose(MainForm->OpenFileKWOOpenDialog);  // gives the former procedure back
  DialogSeen->RestoredProc = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The open dialog shows centred over the window, through the window's replacement procedure,
// which DialogClose takes back.
TEST_F(MainFormTest, TheOpenDialogShowsCentredOverTheWindow) {
  StartUp();
  TMainForm* form = MainForm;
  TDialogSeen seen;
  DialogSeen = &seen;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &LookAtTheDialog);
  EXPECT_FALSE(form->OpenFileKWOOpenDialog->Execute(form->Handle()));
  KillTimer(nullptr, timer);
  DialogSeen = nullptr;
  ASSERT_TRUE(seen.Shown);
  RECT window{};
  GetWindowRect(form->Handle(), &window);
  const int width = seen.Dialog.right - seen.Dialog.left, height = seen.Dialog.bottom - seen.Dialog.top;
  EXPECT_EQ(seen.Dialog.left, window.left + (window.right - window.left - width) / 2);
  EXPECT_EQ(seen.Dialog.top, window.top + (window.bottom - window.top - height) / 2);
  EXPECT_NE(seen.OldProc, 0);
  EXPECT_NE(seen.ShownProc, seen.OldProc);
  EXPECT_EQ(seen.RestoredProc, seen.OldProc);
  EXPECT_EQ(form->DialogHandle, nullptr);
  EXPECT_EQ(form->DialogOldWndProc, nullptr);
}

// The LED's own pixels in every shape, borderless: the face in TrueColor while lit and FalseColor
// while dark, the ground in BorderColor.
TEST_F(MainFormTest, TheLedPaintsItsFaceAndGroundInItsColours) {
  constexpr TColor lit = static_cast<TColor>(0x00C000), dark = static_cast<TColor>(0x604020),
                   ground = static_cast<TColor>(0x123456);
  TForm* holder = new TForm(Application);
  const TScopeExit freeHolder([holder] { delete holder; });
  holder->SetBounds(100, 100, 200, 120);
  holder->Show();
  auto* led = new TqzALed(holder);
  led->SetParent(holder);
  led->SetBounds(20, 20, 16, 16);
  led->ChangeBlink(false);
  led->ChangeBorder(false);
  led->SetTrueColor(lit);
  led->SetFalseColor(dark);
  led->SetBordColor(ground);
  const auto pixel = [led](int x, int y) {
    const TPoint at = led->ClientToScreen(TPoint(x, y));
    const RgbImage image = CaptureScreen(at.x, at.y, 1, 1);
    return static_cast<TColor>(image.rgb[0] | (image.rgb[1] << 8) | (image.rgb[2] << 16));
  };
  for (int style = 0; style < LedStyleCount; ++style) {
    led->ChangeStyle(static_cast<TLEDStyle>(style));
    SCOPED_TRACE(LedBitmap(style).Borderless);
    for (const bool value : {true, false}) {
      led->ChangeValue(value);
      led->Repaint();
      // Until the screen shows it (a newly shown window may not have been drawn yet).
      const TColor face = value ? lit : dark;
      PumpUntil([&] { return pixel(led->Width() / 2, led->Height() / 2) == face && pixel(0, 0) == ground; });
    }
  }
}

// The blink timer toggles the phase and calls OnTimer.
TEST_F(MainFormTest, TheLedsTimerTogglesThePhaseAndCallsOnTimer) {
  auto led = std::make_unique<TqzALed>(nullptr);
  std::vector<int> phases;
  led->OnTimer = TNotifyEvent::FromFunction([&](TObject*) { phases.push_back(led->Phase()); });
  led->SetInterval(10);
  led->ChangeValue(true);  // lit: phase 0, blinking
  PumpUntil([&] { return phases.size() >= 3; });
  led->ChangeValue(false);
  EXPECT_EQ(phases[0], 1);
  EXPECT_EQ(phases[1], 0);
  EXPECT_EQ(phases[2], 1);
}

}  // namespace

namespace {

// ---- The connection mode's module update, the value fields' pointing and the application's
// activation, and the mouse wheel over the rows ----

// A change of the connection mode gives the module the new channel table and its rates, as a
// change of the rows does: the frame-rate label reads the rate that the module then runs at, and
// the next run asks the module for it (no inter-frame delay, chunks of 0.1 s at that rate). Each
// case has every row checked, has run in the mode it leaves (so the module holds that mode's
// table) and has its rate entered there. Switching to 16 channels disables rows 17-32 whole and
// keeps them checked; switching to 32 gives them back.
TEST_F(MainFormTest, AConnectionModeChangeGivesTheModuleItsTableAndTheLabelItsFrameRate) {
  StartUp();
  TMainForm* form = MainForm;
  const auto setMode = [form](int mode) {
    form->CommonInputConnectionModeKWOComboBox->SetItemIndex(mode);
    form->CommonInputConnectionModeKWOComboBoxChange(form->CommonInputConnectionModeKWOComboBox);
  };
  const auto press = [form](bool down) {
    form->StartMultimeterKWOSpeedButton->SetDown(down);
    form->StartKWOSpeedButtonClick(form->StartMultimeterKWOSpeedButton);
  };
  // START, until one block has been converted.
  const auto start = [&] {
    const int blocks = device_.Count("Q717_ProcessAdcData");
    press(true);
    PumpUntil([&] { return device_.Count("Q717_ProcessAdcData") > blocks; });
  };
  const auto label = [form] { return std::string(form->KadrRateKWOLabel->Caption().c_str()); };
  struct TCase {
    int From, To;
    const char* Rate;  // kHz, entered in the mode left
    const char* FromLabel;
    const char* ToLabel;
    const char* Table;  // what the run in the new mode asks of the module
    const char* Requested;
    const char* Chunk;
  };
  const TCase cases[] = {
      {cnCommonGround, cnDifferential, "500", "15.62", "31.25", "Q717_SetLChannelCount(16)",
       "Q717_SetAdcFreq(500000, 31250)", "Q717_Recv(50000, 500)"},
      {cnDifferential, cnCommonGround, "100", "6.25", "3.12", "Q717_SetLChannelCount(32)",
       "Q717_SetAdcFreq(100000, 3125)", "Q717_Recv(10000, 500)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table);
    setMode(cnCommonGround);
    form->AllChannelsKWOCheckBox->SetChecked(true);
    ASSERT_EQ(form->AllChannelsKWOCheckBox->State(), cbChecked);
    setMode(c.From);
    start();
    press(false);
    Enter(form->AdcRateKWOEdit, c.Rate);
    ASSERT_EQ(label(), c.FromLabel);

    setMode(c.To);
    EXPECT_EQ(label(), c.ToLabel);
    EXPECT_TRUE(form->AdcRateKWOEdit->Enabled());
    for (int i = RowsPerColumn; i < ChannelRows; ++i) {
      const TZ83AdcChannelFrame* row = form->AdcChannelFrames[static_cast<std::size_t>(i)];
      const bool taking = c.To == cnCommonGround;
      EXPECT_EQ(row->Z83AdcChannelKWOSimplePanel->Enabled(), taking) << i;
      EXPECT_EQ(row->ChannelNumberKWOCheckBox->Enabled(), taking) << i;
      EXPECT_TRUE(row->ChannelNumberKWOCheckBox->Checked()) << i;
      EXPECT_EQ(row->Value1KWOEdit->Enabled(), taking) << i;
      if (!taking) {
        EXPECT_EQ(AnsiString(row->Value1KWOEdit->GetText()), NoValueText) << i;
      }
    }
    EXPECT_EQ(form->AllChannelsKWOCheckBox->State(), cbChecked);

    device_.ClearCalls();
    start();
    EXPECT_EQ(device_.Count(c.Table), 1);
    EXPECT_EQ(device_.Count(c.Requested), 1);
    EXPECT_GT(device_.Count(c.Chunk), 0);
    EXPECT_EQ(label(), c.ToLabel);
    press(false);
  }
}

// The value fields' mouse handlers as the application's activation sets them: while the
// application is active a field takes the focus and selects its value when pointed at, and drops
// the selection when left; a field that shows "--------" selects nothing. While it is inactive,
// pointing does neither. The activation comes as the window's WM_ACTIVATEAPP.
TEST_F(MainFormTest, PointingAtAValueFieldSelectsItsValueOnlyWhileTheApplicationIsActive) {
  StartUp();
  TMainForm* form = MainForm;
  TZ83AdcChannelFrame* row = form->AdcChannelFrames[0];
  // Row 0 measures DC: its first field holds a value, its second shows "--------".
  row->ComputationMethodKWOComboBox->SetItemIndex(cmDc);
  form->ComputationMethodKWOComboBoxChange(row->ComputationMethodKWOComboBox);
  row->Value1KWOEdit->pSetText(AnsiString("1250.00"));
  ASSERT_EQ(AnsiString(row->Value2KWOEdit->GetText()), NoValueText);
  form->FindDeviceKWOButton->SetFocus();
  // The mouse over a field, as the application's idle step finds the control under it.
  const auto point = [](TKWOEdit* edit) {
    const TPoint centre = edit->ClientToScreen(TPoint(edit->Width() / 2, edit->Height() / 2));
    SetCursorPos(centre.x, centre.y);
    TControl* under = FindDragTarget(centre, true);
    ASSERT_EQ(under, edit);
    Application->SetMouseControl(under);
  };
  const auto leave = [] {
    SetCursorPos(5, 5);
    Application->SetMouseControl(nullptr);
  };
  const auto activate = [form](bool active) {
    SendMessage(form->Handle(), WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    ASSERT_EQ(Application->Active(), active);
  };
  // How many rows have both fields set for that state.
  const auto rowsSetFor = [form](bool active) {
    int set = 0;
    for (const TZ83AdcChannelFrame* r : form->AdcChannelFrames)
      set += r->EditsActive == (active ? 1u : 0u) && r->Value1KWOEdit->FocusOnMouseAbove() == active &&
             r->Value2KWOEdit->FocusOnMouseAbove() == active;
    return set;
  };

  activate(false);
  EXPECT_EQ(rowsSetFor(false), ChannelRows);
  point(row->Value1KWOEdit);
  EXPECT_FALSE(row->Value1KWOEdit->Focused());
  EXPECT_EQ(row->Value1KWOEdit->SelLength(), 0);
  leave();

  activate(true);
  EXPECT_EQ(rowsSetFor(true), ChannelRows);
  point(row->Value1KWOEdit);
  EXPECT_TRUE(row->Value1KWOEdit->Focused());
  EXPECT_EQ(row->Value1KWOEdit->SelLength(), 7);
  leave();
  EXPECT_EQ(row->Value1KWOEdit->SelLength(), 0);
  point(row->Value2KWOEdit);
  EXPECT_EQ(row->Value2KWOEdit->SelLength(), 0);
  leave();
}

// The wheel over the rows' scroll box, while it shows its vertical bar, moves the rows one step
// (down +1, up -1) and is handled; over a row, or while the box shows no bar (the rows fit the
// window), it moves nothing and is left to the default handling.
TEST_F(MainFormTest, TheWheelOverTheRowsScrollBoxMovesTheRowsOneStep) {
  StartUp();
  TMainForm* form = MainForm;
  TKWOScrollBox* box = form->AdcIndividualParsKWOScrollBox;
  TControlScrollBar* bar = box->VertScrollBar();
  // The wheel at a place of the screen, as the window's own wheel message: the result says
  // whether it was handled.
  const auto wheel = [form](TPoint at, int delta) {
    return SendMessageW(form->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(at.x, at.y));
  };
  // Just inside the box's right edge: its vertical bar when it shows one.
  const auto boxEdge = [box] {
    RECT r{};
    GetWindowRect(box->Handle(), &r);
    return TPoint(r.right - 5, (r.top + r.bottom) / 2);
  };
  TZ83AdcChannelFrame* row = form->AdcChannelFrames[3];
  const TPoint overRow = row->ClientToScreen(TPoint(row->Width() / 2, row->Height() / 2));

  ASSERT_EQ(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  ASSERT_EQ(FindDragTarget(boxEdge(), true), box);
  EXPECT_EQ(wheel(boxEdge(), -WHEEL_DELTA), 0);
  EXPECT_EQ(bar->Position(), 0);

  // A lower box shows its bar.
  box->SetHeight(box->Height() / 2);
  Pump();
  ASSERT_NE(GetWindowLongW(box->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  ASSERT_EQ(FindDragTarget(boxEdge(), true), box);
  EXPECT_NE(wheel(boxEdge(), -WHEEL_DELTA), 0);
  EXPECT_EQ(bar->Position(), 1);
  EXPECT_NE(wheel(boxEdge(), -WHEEL_DELTA), 0);
  EXPECT_EQ(bar->Position(), 2);
  EXPECT_NE(wheel(boxEdge(), WHEEL_DELTA), 0);
  EXPECT_EQ(bar->Position(), 1);
  EXPECT_EQ(GetScrollPos(box->Handle(), SB_VERT), 1);
  EXPECT_EQ(wheel(overRow, -WHEEL_DELTA), 0);
  EXPECT_EQ(bar->Position(), 1);
}

// ---- Every wait of the window for a thread, and what can arrive during it ----
//
// The seam: the simulated module's hooks hold a thread at one of its steps while the window gets a
// message there (posted from the held thread; during a thread's error dialog, dispatched by the
// answer as the dialog's modal loop would). The thread goes on once the window has asked it to stop
// or has handled the message. Whatever the window did, each case ends with it closed in full: no
// thread left, no thread made after the close, the module closed and freed after every call, and
// no dialog but the runs' own errors.

// Where the thread is held.
enum class THold {
  Idle,          // no thread: the window configured, START never pressed
  StartUpSetUp,  // the start-up thread at its module set-up (Q717_SetRefFreq)
  EntryStop,     // the measurement thread's first Q717_StreamsStop, before its first block
  StopDisable,   // STOP: the exit steps' Q717_StreamsDisable, the window in StopMainThread's wait
  StopStreams,   // STOP: the exit steps' Q717_StreamsStop; Synchronize(ShowStartButton) comes next
  ErrorDialog,   // a run's error: its dialog shows, the thread waits in Synchronize for the answer
  ErrorDisable,  // after the error: the exit steps' Q717_StreamsDisable, the window free
  ErrorStreams,  // after the error: the exit steps' Q717_StreamsStop
  ErrorIdle,     // after the error: START back, the thread idles until the window stops it
};
constexpr const char* HoldNames[] = {"Idle",        "StartUpSetUp", "EntryStop",    "StopDisable", "StopStreams",
                                     "ErrorDialog", "ErrorDisable", "ErrorStreams", "ErrorIdle"};

// What arrives during the hold: a close, a click on START/STOP, Esc, a module search, a settings
// change ("Все каналы"), a close followed by a click (a click queued behind the close), a click
// followed by a close (a close that comes while the run the click started sets itself up), and a
// close followed by ENTER in the rate field or in DAC 1 (an entry committed behind the close).
// clang-format off
enum class TArrival {
  Close, Click, Esc, Search, Settings, CloseThenClick, ClickThenClose, CloseThenRateEnter, CloseThenDacEnter
};
constexpr const char* ArrivalNames[] = {
  "Close", "Click", "Esc", "Search", "Settings", "CloseThenClick", "ClickThenClose", "CloseThenRateEnter",
  "CloseThenDacEnter"};
// clang-format on

struct TPosted {
  HWND Window;
  UINT Msg;
  WPARAM W;
  LPARAM L;
};

// The messages of an arrival, taken on the window's thread before the thread is held.
std::vector<TPosted> MessagesOf(TArrival arrival, TMainForm* form) {
  const auto click = [](HWND window, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    return std::vector<TPosted>{
        {window, WM_MOUSEMOVE, 0, at}, {window, WM_LBUTTONDOWN, MK_LBUTTON, at}, {window, WM_LBUTTONUP, 0, at}};
  };
  const auto clickAtMiddle = [&](TWinControl* c) { return click(c->Handle(), c->Width() / 2, c->Height() / 2); };
  TKWOSpeedButton* start = form->StartMultimeterKWOSpeedButton;
  const std::vector<TPosted> startClick =
      click(start->Parent()->Handle(), start->Left() + start->Width() / 2, start->Top() + start->Height() / 2);
  const TPosted close{form->Handle(), WM_CLOSE, 0, 0};
  const auto closeThenEnter = [&](TWinControl* field) {
    return std::vector<TPosted>{
        close, {field->Handle(), WM_KEYDOWN, VK_RETURN, 1}, {field->Handle(), WM_KEYUP, VK_RETURN, 0xC0000001}};
  };
  switch (arrival) {
    case TArrival::Close: return {close};
    case TArrival::Click: return startClick;
    case TArrival::Esc:
      return {{form->Handle(), WM_KEYDOWN, VK_ESCAPE, 1}, {form->Handle(), WM_KEYUP, VK_ESCAPE, 0xC0000001}};
    case TArrival::Search: return clickAtMiddle(form->FindDeviceKWOButton);
    case TArrival::Settings: return clickAtMiddle(form->AllChannelsKWOCheckBox);
    case TArrival::CloseThenClick: {
      std::vector<TPosted> both{close};
      both.insert(both.end(), startClick.begin(), startClick.end());
      return both;
    }
    case TArrival::ClickThenClose: {
      std::vector<TPosted> both = startClick;
      both.push_back(close);
      return both;
    }
    case TArrival::CloseThenRateEnter: return closeThenEnter(form->AdcRateKWOEdit);
    case TArrival::CloseThenDacEnter: return closeThenEnter(form->Dac1ValueKWOEdit);
  }
  return {};
}

// Posted behind an arrival's messages: once the window takes it from its queue, it has handled
// them (or waits for the thread inside one of their handlers).
constexpr UINT ArrivalHandled = WM_APP + 0x31;

TEST_F(MainFormTest, EveryWaitForAThreadEndsWhateverArrivesAndTheWindowClosesInFull) {
  const DWORD windowThread = GetCurrentThreadId();
  std::atomic<bool> handled{false};
  const TMessageEvent previous = Application->OnMessage;
  Application->OnMessage = TMessageEvent::FromFunction([&](tagMSG& msg, bool&) {
    if (msg.message == ArrivalHandled) handled = true;
  });
  const TScopeExit restore([&] {
    Application->OnMessage = previous;
    device_.OnCall = nullptr;
    device_.OnPause = nullptr;
  });
  using enum THold;
  using enum TArrival;
  // Each wait with what can change its course (the exit steps' two device calls alike for what
  // arrives; while STOP waits, the window takes its messages only after the thread has ended).
  // clang-format off
  const std::pair<THold, TArrival> cases[] = {
      {Idle, CloseThenRateEnter}, {Idle, CloseThenDacEnter},
      {StartUpSetUp, Click}, {StartUpSetUp, Esc},         {StartUpSetUp, Search},  {EntryStop, Close},
      {EntryStop, Click},    {EntryStop, CloseThenClick}, {EntryStop, Settings},   {StopDisable, CloseThenClick},
      {StopStreams, Close},  {StopStreams, Click},        {StopStreams, Esc},      {ErrorDialog, Close},
      {ErrorDialog, Click},  {ErrorDialog, Search},       {ErrorDialog, Settings}, {ErrorDisable, Close},
      {ErrorStreams, Click}, {ErrorStreams, Search},      {ErrorIdle, Click},      {ErrorIdle, Esc},
      {ErrorIdle, Settings}, {ErrorIdle, ClickThenClose}, {ErrorIdle, CloseThenDacEnter},
  };
  // clang-format on
  for (const auto& [hold, arrival] : cases) {
    const std::string name = std::string(HoldNames[static_cast<int>(hold)]) + " + " + ArrivalNames[static_cast<int>(arrival)];
    SCOPED_TRACE(name);
    // A line per case: the test harness takes a program that prints nothing for minutes as hung.
    std::printf("  case %s\n", name.c_str());
    std::fflush(stdout);
    DeleteFile(SettingsPath());
    device_.ClearCalls();
    const bool startUp = hold == THold::StartUpSetUp;
    const bool error = hold >= THold::ErrorDialog;
    std::atomic<bool> held{false}, released{false}, exitBegun{false}, exitStopped{false};
    std::atomic<int> disables{0}, stops{0}, made{0}, madeAfterClose{0};
    std::atomic<TMainThread*> measuring{nullptr};  // the first run's thread
    std::atomic<TMainThread*> latest{nullptr};     // the last run's thread
    // A click that starts a second run with the close queued behind it: the second run is held at
    // its first call until the close has stopped it, so that the close comes before its set-up.
    const bool closeBeforeSecondSetUp = error && arrival == TArrival::ClickThenClose;
    std::atomic<bool> startReturned{false};
    std::vector<TPosted> messages;
    std::atomic<bool> ready{false};  // the messages are taken
    const auto postArrival = [&] {
      handled = false;
      for (const TPosted& m : messages) PostMessage(m.Window, m.Msg, m.W, m.L);
      PostMessage(messages.front().Window, ArrivalHandled, 0, 0);
    };
    // On the held thread: the arrival, then on once the window has stopped the thread or handled it.
    const auto holdHere = [&] {
      held = true;
      while (!ready) Sleep(1);
      postArrival();
      while (!handled && !(measuring.load() != nullptr && measuring.load()->Terminated())) Sleep(1);
      released = true;
    };
    device_.OnCall = [&](const std::string& line) {
      // Only the second run calls once it is made: the first has ended before the click makes it.
      if (closeBeforeSecondSetUp && made == 2 && GetCurrentThreadId() != windowThread)
        while (!latest.load()->Terminated()) Sleep(1);
      if (GetCurrentThreadId() == windowThread || held) return;
      if (startUp) {
        if (line.rfind("Q717_SetRefFreq", 0) == 0) holdHere();
        return;
      }
      if (measuring.load() == nullptr) return;  // the start-up thread
      const bool disableAll = line == "Q717_StreamsDisable(115)";
      const bool stop = line == "Q717_StreamsStop()";
      if (disableAll && ++disables == 2) exitBegun = true;
      if (stop) ++stops;
      // An error run fails once START's handler has returned: its dialog comes while no handler
      // holds the guard, as after any block.
      if (error && stop && stops == 1)
        while (!startReturned) Sleep(1);
      if (stop && exitBegun) exitStopped = true;
      if ((hold == THold::EntryStop && stop && stops == 1) ||
          ((hold == THold::StopDisable || hold == THold::ErrorDisable) && disableAll && exitBegun) ||
          ((hold == THold::StopStreams || hold == THold::ErrorStreams) && stop && exitBegun))
        holdHere();
    };
    device_.OnPause = [&](std::uint32_t) {
      if (hold == THold::ErrorIdle && !held && exitStopped && GetCurrentThreadId() != windowThread &&
          measuring.load() != nullptr)
        holdHere();
    };
    TModalScript script;
    if (hold == THold::ErrorDialog) {
      script.AnswerWith([&](TModalRequest&) {
        held = true;
        for (const TPosted& m : messages) PostMessage(m.Window, m.Msg, m.W, m.L);
        Application->ProcessMessages();  // what the dialog's modal loop dispatches
        released = true;
        return IDOK;
      });
    }
    TMainForm* form = nullptr;
    const auto countThreads = [&] {
      form->MainThreadFactory = [&, form](std::uint16_t page) {
        ++made;
        if (form->Module().ModuleHandle == nullptr) ++madeAfterClose;
        auto thread = std::make_unique<TMainThread>(true, page, *form);
        if (measuring.load() == nullptr) measuring = thread.get();
        latest = thread.get();
        return thread;
      };
    };
    if (startUp) {
      form = ShowWindow();
      countThreads();
      messages = MessagesOf(arrival, form);
      ready = true;
    } else {
      StartUp();
      form = MainForm;
      countThreads();
      messages = MessagesOf(arrival, form);
      ready = true;
      if (hold == THold::Idle) {
        postArrival();
        PumpUntil([&] { return handled.load(); });
        released = true;
      }
      // No channel takes part: the run's set-up fails, with its dialog, before its first block.
      if (error) form->AllChannelsKWOCheckBox->SetChecked(false);
      if (hold != THold::Idle) PostStartButtonClick();  // START
      if (error) {
        PumpUntil([&] { return made > 0 && form->CanStartMain.load() == 1 && !form->WaitActive(); });
        startReturned = true;
      }
      if (!error && hold != THold::EntryStop && hold != THold::Idle) {
        PumpUntil([form] { return AnsiString(form->AdcChannelFrames[0]->Value1KWOEdit->GetText()) != ""; });
        PostStartButtonClick();  // STOP
      }
    }
    PumpUntil([&] { return released.load(); });
    // A run the arrival started fails its set-up too, and shows its dialog, unless a close stops
    // it first: the close waits for that dialog, as a close by the user would come after it.
    if (error && !closeBeforeSecondSetUp)
      PumpUntil([&] { return static_cast<int>(script.Shown().size()) == made.load(); });
    // The window closes in full, whatever it did with the arrival.
    PumpUntil([&] { return !form->StartUpThreadActive(); });
    Pump();
    if (startUp) {
      // A START queued into the start-up would measure over the module while it is set up.
      EXPECT_EQ(made.load(), 0) << "a measurement started during the start-up";
      EXPECT_FALSE(form->StartMultimeterKWOSpeedButton->Down());
    }
    form->Close();
    PumpUntil([&] { return !form->Visible() && !form->StartUpThreadActive() && form->MainThread() == nullptr; });
    Pump();
    EXPECT_EQ(form->MainThreadRunning.load(), 0);
    EXPECT_EQ(madeAfterClose.load(), 0) << "a measurement thread made after the module was closed";
    ExpectTheModuleFreedLast(device_);
    // The runs' own errors only: each measurement of an error case fails its set-up, but for a run
    // that a close stopped before its set-up (it never failed, and the user has closed the window).
    if (closeBeforeSecondSetUp) {
      EXPECT_EQ(made.load(), 2);
    }
    const int failedRuns = error ? made.load() - (closeBeforeSecondSetUp ? 1 : 0) : 0;
    const auto described = [](const TModalRequest& r) { return r.Caption.ToUtf8() + ": " + r.Text.ToUtf8(); };
    std::string shownList;
    for (const TModalRequest& shown : script.Shown()) shownList += "\n  " + described(shown);
    EXPECT_EQ(static_cast<int>(script.Shown().size()), failedRuns) << "shown:" << shownList;
    for (const TModalRequest& shown : script.Shown())
      EXPECT_EQ(shown.Caption, AnsiString(MainThreadCaption)) << "shown: " << described(shown);
    device_.OnCall = nullptr;
    device_.OnPause = nullptr;
    delete form;
    Pump();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
