// The main window over the simulated module: its form files read with every component bound,
// the rows' names and places, the layout within 1280 x 768, the start-up states and the start-up
// thread run to a configured module, START and STOP with the measurement thread, the numeric
// fields, the group controls over the rows, the deferred close, and the LED.
#include <gtest/gtest.h>

#include <memory>

#include "app/ChannelDisplay.h"
#include "app/MainFormRules.h"
#include "app/MainThread.h"
#include "app/QzALed.h"
#include "app/VxVersionInfo.h"
#include "app/WindowControls.h"
#include "app/Z83AdcChannelPanel.h"
#include "app/Z83MainForm.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/StdCtrls.h"
#include "classlib/visual/Timers.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOFileDialogs.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/controls/KWOLabel.h"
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
  for (TComponent* c : std::initializer_list<TComponent*>{
           form->SelectedModuleKWOSimplePanel, form->ModuleDetectionKWOGroupBox, form->ModulesComboBox,
           form->FindDeviceKWOButton, form->ModuleStatusLed, form->Bevel3, form->GeneratorStatusLed,
           form->MultimeterStatusLed, form->StartMultimeterKWOSimplePanel, form->StartMultimeterKWOSpeedButton,
           form->AdcFlashLed, form->SaveIniSettingKWOGroupBox, form->AutoSaveSettingsKWOCheckBox,
           form->SaveSettingsButton, form->MainKWOSimplePanel, form->MainKWOPageControl, form->MultimeterKWOTabSheet,
           form->MultimeterKWOSimplePanel, form->AdcStreamKWOSimplePanel, form->AdcGroupParsKWOGroupBox,
           form->ChannelCommonParsKWOSimplePanel, form->AllChannelsKWOCheckBox,
           form->CommonInputConnectionModeKWOComboBox, form->CommonInputRangeKWOComboBox,
           form->CommonComputationMethodKWOComboBox, form->CommonParsKWOSimplePanel, form->AdcRateKWOEdit,
           form->KadrRateKWOLabel, form->AcquisitionTimeKWOSimplePanel, form->AcquisitionTimeKWOLabel,
           form->ComputationInfoKWOSimplePanel, form->ComputationModeLabKWOLabel, form->AmplitudeTypeLabKWOLabel,
           form->AmplitudeKindLabKWOLabel, form->AdcIndividualParsKWOGroupBox, form->AdcIndividualParsKWOScrollBox,
           form->AdcIndividualParsKWOSimplePanel, form->DacAndEquipmentKWOSimplePanel, form->DacSamplesKWOGroupBox,
           form->Dac1ValueKWOEdit, form->Dac2ValueKWOEdit, form->EquipmentKWOSimplePanel, form->GeneratorKWOGroupBox,
           form->SignalAmpltudeGeneratorKWOEdit, form->SignalAmpltudeGeneratorLabKWOLabel,
           form->SignalFrequencyGeneratorKWOEdit, form->VoltmeterKWOGroupBox, form->CorrectionFactorsKWOTabSheet,
           form->VerificationKWOTabSheet, form->AutoCalibrationKWOTabSheet, form->RebootDeviceMenuItem,
           form->SaveDefaultSettings, form->SaveCurrentSettings, form->AboutProgram, form->ApplicationExit,
           form->VxVersionInfo, form->OpenFileKWOOpenDialog, form->SaveFileKWOSaveDialog, form->PopupMenu()})
    EXPECT_NE(c, nullptr);
  // Events bound by name.
  EXPECT_TRUE(form->OnClose);
  EXPECT_TRUE(form->AutoSaveSettingsKWOCheckBox->OnChange);
  EXPECT_EQ(ShortCutToText(form->ApplicationExit->ShortCut()), "Ctrl+Q");
  EXPECT_EQ(form->StartMultimeterKWOSpeedButton->Caption(), AnsiString(StartCaption));
  EXPECT_EQ(form->StartupState, StartupBuilt);
  // The rows: named from 0, row 16 the top of the second column, each bound to its own handlers.
  for (int i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = form->AdcChannelFrames[static_cast<std::size_t>(i)];
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Name(), ChannelRowName(i));
    EXPECT_EQ(row->ChannelNumber, i);
    ASSERT_TRUE(row->Value1KWOEdit && row->Value2KWOEdit && row->InputRangeKWOComboBox &&
                row->ComputationMethodKWOComboBox && row->Value1LabKWOLabel && row->Value2LabKWOLabel);
    EXPECT_EQ(EditText(row->Value1KWOEdit), NoValueText);
    EXPECT_EQ(ComboItemIndex(row->InputRangeKWOComboBox), -1);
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

TEST_F(MainFormTest, TheWindowFitsTheScreenWithItsHiddenPartsHidden) {
  TMainForm* form = ShowWindow();
  EXPECT_LE(form->Width(), 1280);
  EXPECT_LE(form->Height(), 768);
  EXPECT_FALSE(form->BorderIcons().Contains(biMaximize));
  EXPECT_FALSE(form->Bevel3->Visible());
  EXPECT_FALSE(form->EquipmentKWOSimplePanel->Visible());
  EXPECT_FALSE(form->AcquisitionTimeKWOSimplePanel->Visible());
  EXPECT_EQ(GetOrdProp(form->VerificationKWOTabSheet, "TabVisible"), 0);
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
