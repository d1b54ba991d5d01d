// TMainForm: Kestrum's main window, laid out by its form file (TMAINFORM): the module choice and
// status, START/STOP, the settings file, the group channel controls, the ADC rate and the DAC
// outputs, and 32 channel rows (Z83AdcChannelPanel.h) in two columns of 16. It starts the
// start-up thread once it is first shown and the measurement thread on START, through its two
// messages (WM_START_INIT_DEVICES_THREAD, WM_START_MAIN_THREAD), and it is the view through which
// both threads read and change it (MainWindowView.h).
//
// Every control handler returns at once while UpdatingControls is set, else holds it for its
// duration; every handler that changes settings, the DAC outputs, the page or the module stops
// the measurement thread first (StopMainThread).
//
// The hand-shake: the poster clears CanPostInit / CanStartMain and posts; the message's handler
// makes the thread and pumps messages in 50 ms steps until the thread reports that it started,
// or has ended, then sets the flag again. A close that comes while the start-up thread runs or a
// handler waits is deferred until it is over, and then runs in full.
//
// Windows build only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/MainFormRules.h"
#include "app/MainWindowView.h"
#include "app/Settings.h"
#include "classlib/visual/Forms.h"

class TBevel;
class TButton;
class TComboBox;
class TIniFile;
class TInitAndConfigThread;
class TKWOButton;
class TKWOCheckBox;
class TKWOComboBox;
class TKWOEdit;
class TKWOGroupBox;
class TKWOLabel;
class TKWOOpenDialog;
class TKWOPageControl;
class TKWOSaveDialog;
class TKWOScrollBox;
class TKWOSimplePanel;
class TKWOSpeedButton;
class TKWOTabSheet;
class TMainThread;
class TMenuItem;
class TShape;
class TSplitter;
class TVxVersionInfo;
class TZ83AdcChannelFrame;
class TqzALed;

class TMainForm : public TForm, public TMainWindowView {
  KESTRUM_CLASS(TMainForm, TForm)
  KESTRUM_MESSAGE_MAP(TMainForm, TForm, {WM_START_INIT_DEVICES_THREAD, &TMainForm::OnStartInitDevicesThread},
                      {WM_START_MAIN_THREAD, &TMainForm::OnStartMainThread})

public:
  // Reads the form file, then: hints, application events, icon, texts, flags, the 32 rows, the
  // layout, and the caption tracing by the Windows version.
  explicit TMainForm(TComponent* owner);
  ~TMainForm() override;

  // ---- Components (the form file's) ----
  TKWOSimplePanel* SelectedModuleKWOSimplePanel = nullptr;
  TKWOGroupBox* ModuleDetectionKWOGroupBox = nullptr;
  TComboBox* ModulesComboBox = nullptr;
  TKWOButton* FindDeviceKWOButton = nullptr;
  TShape* ModuleStatusLed = nullptr;
  TBevel* Bevel3 = nullptr;
  TShape* GeneratorStatusLed = nullptr;
  TShape* MultimeterStatusLed = nullptr;
  TKWOSimplePanel* StartMultimeterKWOSimplePanel = nullptr;
  TKWOSpeedButton* StartMultimeterKWOSpeedButton = nullptr;
  TqzALed* AdcFlashLed = nullptr;
  TKWOGroupBox* SaveIniSettingKWOGroupBox = nullptr;
  TKWOCheckBox* AutoSaveSettingsKWOCheckBox = nullptr;
  TButton* SaveSettingsButton = nullptr;
  TKWOSimplePanel* MainKWOSimplePanel = nullptr;
  TKWOPageControl* MainKWOPageControl = nullptr;
  TKWOTabSheet* MultimeterKWOTabSheet = nullptr;
  TKWOSimplePanel* MultimeterKWOSimplePanel = nullptr;
  TKWOSimplePanel* AdcStreamKWOSimplePanel = nullptr;
  TKWOGroupBox* AdcGroupParsKWOGroupBox = nullptr;
  TKWOSimplePanel* ChannelCommonParsKWOSimplePanel = nullptr;
  TKWOCheckBox* AllChannelsKWOCheckBox = nullptr;
  TKWOComboBox* CommonInputConnectionModeKWOComboBox = nullptr;
  TKWOComboBox* CommonInputRangeKWOComboBox = nullptr;
  TKWOComboBox* CommonComputationMethodKWOComboBox = nullptr;
  TKWOSimplePanel* CommonParsKWOSimplePanel = nullptr;
  TKWOEdit* AdcRateKWOEdit = nullptr;
  TKWOLabel* KadrRateKWOLabel = nullptr;
  TKWOSimplePanel* AcquisitionTimeKWOSimplePanel = nullptr;
  TKWOLabel* AcquisitionTimeKWOLabel = nullptr;
  TKWOSimplePanel* ComputationInfoKWOSimplePanel = nullptr;
  TKWOLabel* ComputationModeLabKWOLabel = nullptr;
  TKWOLabel* AmplitudeTypeLabKWOLabel = nullptr;
  TKWOLabel* AmplitudeKindLabKWOLabel = nullptr;
  TKWOGroupBox* AdcIndividualParsKWOGroupBox = nullptr;
  TKWOScrollBox* AdcIndividualParsKWOScrollBox = nullptr;
  TKWOSimplePanel* AdcIndividualParsKWOSimplePanel = nullptr;
  TKWOSimplePanel* DacAndEquipmentKWOSimplePanel = nullptr;
  TKWOGroupBox* DacSamplesKWOGroupBox = nullptr;
  TKWOEdit* Dac1ValueKWOEdit = nullptr;
  TKWOEdit* Dac2ValueKWOEdit = nullptr;
  TKWOSimplePanel* EquipmentKWOSimplePanel = nullptr;
  TKWOGroupBox* GeneratorKWOGroupBox = nullptr;
  TKWOEdit* SignalAmpltudeGeneratorKWOEdit = nullptr;
  TKWOLabel* SignalAmpltudeGeneratorLabKWOLabel = nullptr;
  TKWOEdit* SignalFrequencyGeneratorKWOEdit = nullptr;
  TKWOGroupBox* VoltmeterKWOGroupBox = nullptr;
  TKWOTabSheet* CorrectionFactorsKWOTabSheet = nullptr;
  TKWOTabSheet* VerificationKWOTabSheet = nullptr;
  TKWOTabSheet* AutoCalibrationKWOTabSheet = nullptr;
  TKWOEdit* CfgFileNameEdit = nullptr;
  TSplitter* VerifySplitter = nullptr;
  TMenuItem* RebootDeviceMenuItem = nullptr;
  TMenuItem* SaveDefaultSettings = nullptr;
  TMenuItem* SaveCurrentSettings = nullptr;
  TMenuItem* AboutProgram = nullptr;
  TMenuItem* ApplicationExit = nullptr;
  TVxVersionInfo* VxVersionInfo = nullptr;
  TKWOOpenDialog* OpenFileKWOOpenDialog = nullptr;
  TKWOSaveDialog* SaveFileKWOSaveDialog = nullptr;

  // ---- The window's data, in its order ----
  std::atomic<std::uint8_t> CanPostInit{0};
  std::atomic<std::uint8_t> CanStartMain{0};
  std::unique_ptr<TIniFile> IniFile;
  std::array<std::uint16_t, InputRangeCount> DcPrecision{}, AcPrecision{}, FrPrecision{};
  TCalibrationBlock CalibrationBlock{};
  std::array<TKWOEdit*, 2> DacValueEdits{};
  std::uint8_t StartupState = 0;
  THintWindow* HintWindow = nullptr;
  HWND DialogHandle = nullptr;
  void* DialogWndProcInstance = nullptr;
  void* DialogOldWndProc = nullptr;
  std::uint32_t WindowsVersion = 0;
  // Held while the form file is read (the page control activates its first page as it loads,
  // before any module could be configured); the constructor clears it first.
  bool UpdatingControls = true;
  std::atomic<std::uint8_t> InitThreadRunning{0};
  std::atomic<std::uint8_t> MainThreadRunning{0};
  std::atomic<std::uint8_t> MeasurementIdle{0};
  TModuleState ModuleState;  // ModuleHandle, DevInfo, SerialList, ModuleStatus
  std::array<double, InputRangeCount> AdcRangeValues{};
  double AdcRate = 0.0;
  double KadrRate = 0.0;
  TCalibrationBlock MeasureCalibrationBlock{};
  double MaxAcquisitionTime = 0.0;
  std::array<TZ83AdcChannelFrame*, ChannelRows> AdcChannelFrames{};
  AnsiString CaptionTemplateText;
  AnsiString ComputationMode, AmplitudeType, AmplitudeKind;
  std::array<AnsiString, InputRangeCount> DcFormats, AcFormats, FrFormats;
  TChannelCodes ChannelCodes;  // LChannelModeCodes, LChannelRangeCodes
  std::array<TKWOTabSheet*, 1> PageTable{};
  std::uint16_t PageNumber = 0;

  // ---- Start-up and the threads ----
  // Makes the measurement thread for START, suspended, with the page's number; when empty, a
  // TMainThread over this window. A test sets it to make the creation fail (it throws) or to watch it.
  std::function<std::unique_ptr<TMainThread>(std::uint16_t pageNumber)> MainThreadFactory;
  void PostStartInitMessage(int startMode, bool firstStart);
  void StartThread();
  void StopMainThread();
  // The measurement thread while one exists.
  TMainThread* MainThread() const { return mainThread_.get(); }
  // The start-up thread has been made and has not ended.
  bool StartUpThreadActive() const { return !initEnded_.load(std::memory_order_acquire); }
  // A handler is inside its 50 ms message-pumping wait.
  bool WaitActive() const { return waits_ > 0; }

  // ---- Settings file ----
  bool SaveIniFile(const AnsiString& fileName);
  // The settings file beside the program.
  AnsiString SettingsFilePath() const;

  // ---- Module configuration ----
  bool SetControlTable();
  bool SetAdcRate();
  void EnableChildControls(TControl* control, bool enable);

  // ---- Rows ----
  void ResetChannelFrame(int index);
  void UpdateChannelCaptions(int index);
  // The group check box from the rows (checked, unchecked or greyed).
  void UpdateAllChannelsCheckBox();

  // ---- Handlers (bound by name) ----
  void FormCreate(TObject* sender);
  void FormActivate(TObject* sender);
  void FormShow(TObject* sender);
  void FormResize(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormCloseQuery(TObject* sender, bool& canClose);
  void FormDestroy(TObject* sender);
  void FormMouseWheelDown(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled);
  void FormMouseWheelUp(TObject* sender, TShiftState shift, TPoint mousePos, bool& handled);
  void StartKWOSpeedButtonClick(TObject* sender);
  void ApplicationExitClick(TObject* sender);
  void AutoSaveSettingsKWOCheckBoxChange(TObject* sender);
  void SaveSettingsButtonClick(TObject* sender);
  void SaveDefaultSettingsClick(TObject* sender);
  void SaveCurrentSettingsClick(TObject* sender);
  void FindDeviceKWOButtonClick(TObject* sender);
  void ModulesComboBoxChange(TObject* sender);
  void AllChannelsKWOCheckBoxChange(TObject* sender);
  void EnaChannelKWOCheckBoxChange(TObject* sender);
  void CommonInputRangeKWOComboBoxChange(TObject* sender);
  void InputRangeKWOComboBoxChange(TObject* sender);
  void CommonComputationMethodKWOComboBoxChange(TObject* sender);
  void ComputationMethodKWOComboBoxChange(TObject* sender);
  void CommonInputConnectionModeKWOComboBoxChange(TObject* sender);
  void CommonKWOEditChange(TObject* sender);
  void CommonKWOEditKeyPress(TObject* sender, char& key);
  void MainKWOPageControlChange(TObject* sender);
  void MainKWOPageControlChanging(TObject* sender, bool& allowChange);
  void MainKWOPageControlChangingEx(TObject* sender, TKWOTabSheet* newPage, bool& cancel);
  void AcfFilterFreqmeterKWOComboBoxChange(TObject* sender);
  // The verification page: the file name edit's hint is its text; a move of the splitter
  // repaints the edit (its text refreshed inside its update bracket).
  void CfgFileNameEditChange(TObject* sender);
  void VerifySplitterMoved(TObject* sender);
  void DoNothing(TObject* sender);
  void DoNothingWithIndex(TObject* sender, int buttonIndex);  // the button groups' OnChange
  void DialogShow(TObject* sender);
  void DialogClose(TObject* sender);

  // ---- Application events ----
  void ApplicationShortCut(TWMKey& message, bool& handled);
  void ApplicationIdle(TObject* sender, bool& done);
  void ApplicationActivate(TObject* sender);
  void ApplicationDeactivate(TObject* sender);
  void ApplicationShowHint(AnsiString& hintStr, bool& canShow, THintInfo& hintInfo);

  // ---- TMainWindowView ----
  void InitThreadStarted() override;
  TMeasurementStart MainThreadStarted() override;
  TModuleState& Module() override { return ModuleState; }
  void SetPopupMenuAutoPopup(bool autoPopup) override;
  std::int16_t SetScreenCursor(std::int16_t cursor) override;
  void SetActivePageIndex(int index) override;
  void SetControlEnabled(TViewControl control, bool enabled) override;
  void SetControlVisible(TViewControl control, bool visible) override;
  void EnableControlTree(TViewControl control, bool enabled) override;
  void SetModuleControlsState(bool enable) override;
  bool AutoSaveChecked() override;
  TModuleChoice ModuleChoice() override;
  void SetModuleList(const std::vector<AnsiString>& items, int itemIndex) override;
  void SetModuleStatusLed(TColor brushColor, const AnsiString& hint) override;
  AnsiString CaptionTemplate() override { return CaptionTemplateText; }
  void SetCaption(const AnsiString& caption, const AnsiString& title) override;
  AnsiString ProgramFileName() override;
  std::optional<TProgramVersion> ProgramVersion() override;
  void SetWindowPosition(std::optional<int> top, std::optional<int> left) override;
  bool CreateDefaultIniFile(const AnsiString& fileName) override;
  bool ApplySettings(TCustomIniFile* ini, bool firstStart) override;
  TMeasurementSettings MeasurementSettings() override;
  void SetStartButton(const AnsiString& caption, TColor fontColor, bool release) override;
  void SetAcquisitionTimeText(const AnsiString& text) override;
  void SetAdcFlashLed(bool lit) override;
  void SetValueText(int channel, int field, const AnsiString& text) override;
  void MeasurementEnded() override;
  int ShowMessageDialog(const TThreadDialogRequest& request) override;

protected:
  // The window's message map: its two thread-start messages.
  virtual void OnStartInitDevicesThread(TMessage& message);
  virtual void OnStartMainThread(TMessage& message);

private:
  void InitAndConfigThreadTerminate(TObject* sender);
  void MainThreadTerminate(TObject* sender);
  // Pumps messages in 50 ms steps until done() holds; a close that came meanwhile is posted again
  // once no wait is left.
  template <class F>
  void waitUntil(F&& done);
  void closeIfDeferred();
  void layOut();
  // The wheel over a scroll box that shows its vertical bar moves the rows by step; whether it did.
  bool scrollRows(TPoint mousePos, int step);
  void switchTracingOff(TWinControl* control);
  TControl* viewControl(TViewControl control);
  void reportBox(const AnsiString& text, const AnsiString& caption);
  // The module update after a change of the rows taking part: table and rate, then the fields.
  void updateModuleRate();
  void showRates(bool ok);
  bool configured() const { return ModuleState.ModuleStatus == msConfigured; }
  TModuleSettings settingsFromControls();
  void applyModuleSettings(const TModuleSettings& settings);
  bool loadRateAndDacSettings(TCustomIniFile& ini, const TModuleSettings& settings);
  void commitEntry(TKWOEdit* edit);
  void updateStartButtonState();
  int rowOfCheckBox(TObject* sender) const;
  int rowOfMethodCombo(TObject* sender) const;

  std::unique_ptr<TMainThread> mainThread_;
  TMeasurementStart measurementStart_;
  std::atomic<bool> initStarted_{false};  // latches: set by the thread, never cleared by its end
  std::atomic<bool> mainStarted_{false};
  std::atomic<bool> initEnded_{true};
  int waits_ = 0;
  int threadDialogs_ = 0;  // a thread's error dialog shows (it waits in Synchronize for its answer)
  bool closeDeferred_ = false;
  bool closing_ = false;
  std::array<double, 2> lastDacMillivolts_{1000.0, 1000.0};  // last applied or read
};

extern TMainForm* MainForm;

// Registers the program's classes and those of the class library that its form files name.
void RegisterProgramClasses();
