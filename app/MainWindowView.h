// The main window as its two worker threads see it: the module fields they share with it, the
// running flags they set, what they read of its settings and controls, and what their steps do to
// its controls. TMainForm implements it; the threads' tests implement it with a recording fake.
//
// Every operation runs on the user-interface thread (the threads call them inside Synchronize),
// except the two marked "any thread". The operations take UpdatingControls as they find it (a
// handler of the window may be waiting for the thread meanwhile, with it set). Where a change would
// run a handler of the window, the operation holds UpdatingControls for that change and then puts
// it back: SetActivePageIndex, and ApplySettings for the group and row controls and the rate field
// (it then commits the DAC fields through their ENTER handler, which needs it clear). The other changes (captions,
// texts, enabled and visible states, the module list, the LED) run no handler of the window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/ModuleConfig.h"
#include "app/ModuleTypes.h"
#include "app/ThreadErrorDialog.h"
#include "classlib/core/Colors.h"
#include "classlib/core/IniFiles.h"
#include "devices/q717api/q717api.h"

// Modules the serial list holds.
inline constexpr int MaxModules = 16;

// The window's module fields, in its order: the descriptor, the module's information, the serials
// found and the module's state. The start-up thread writes them (on its own thread only while the
// window's module controls are disabled); the measurement thread reads the descriptor.
struct TModuleState {
  Q717HANDLE ModuleHandle = nullptr;  // Q717_Create's descriptor; null when none
  TDeviceInfo DevInfo{};
  char SerialList[MaxModules][32]{};  // zero-terminated serials of the modules found
  TModuleStatus ModuleStatus = msNone;

  // Clears the module status record: no module, no information (the descriptor stays).
  void ClearStatus() {
    ModuleStatus = msNone;
    DevInfo = TDeviceInfo{};
  }
};

// The window's controls whose state the start-up thread sets, by their names in the window.
enum class TViewControl {
  MainKWOPageControl,
  MainKWOPageControlPage0,  // page 0 of the page control
  MainKWOSimplePanel,
  ModuleDetectionKWOGroupBox,
  FindDeviceKWOButton,
  SelectedModuleKWOSimplePanel,
  SaveSettingsButton,
  StartMultimeterKWOSimplePanel,
  StartMultimeterKWOSpeedButton,
  MultimeterKWOSimplePanel,
  AdcStreamKWOSimplePanel,
  AdcGroupParsKWOGroupBox,
  AdcIndividualParsKWOGroupBox,
  AdcIndividualParsKWOScrollBox,
  AdcIndividualParsKWOSimplePanel,
};

// The first two parts of a file's version (TVxVersionInfo::GetFileVersionNumber: V1, V2).
struct TProgramVersion {
  std::uint16_t Major = 0;
  std::uint16_t Minor = 0;
};

// The hour-glass screen cursor (crHourGlass).
inline constexpr std::int16_t HourGlassCursor = -11;

// The module choice: the item index of the module combo box (-1: none) and that item's text.
struct TModuleChoice {
  int ItemIndex = -1;
  AnsiString Text;
};

// A channel row as the measurement thread reads it.
struct TChannelRowState {
  bool PanelEnabled = false;   // the row's inner panel (Z83AdcChannelKWOSimplePanel)
  bool Checked = false;        // its check box
  int Range = -1;              // its range combo's item index (TInputRange)
  int Method = -1;             // its measurement combo's item index (TComputationMethod)
  bool Value1Enabled = false;  // its two value fields
  bool Value2Enabled = false;
};

// What the measurement thread reads of the window in its synchronized steps.
struct TMeasurementSettings {
  int ConnectionMode = cnDifferential;  // the connection-mode combo's item index
  bool AllChannels = false;             // the group check box is checked
  std::array<TChannelRowState, ChannelRows> Rows{};
  double MaxAcquisitionTime = 0.0;  // seconds
  double AdcRate = 0.0;             // Hz
  double KadrRate = 0.0;            // Hz
  AnsiString AmplitudeType;         // "rms" or "amp"
  AnsiString AmplitudeKind;         // "volt" or "code"
  // Display patterns per input range.
  std::array<AnsiString, InputRangeCount> DcFormats, AcFormats, FrFormats;
  TChannelCodes Codes;  // LChannelModeCodes, LChannelRangeCodes
};

// What the measurement thread copies from the window as it starts.
struct TMeasurementStart {
  bool FirstPageActive = false;              // page 0 was the active page when START was pressed
  const Q717HANDLE* ModuleHandle = nullptr;  // the window's descriptor field
  AnsiString ComputationMode, AmplitudeType, AmplitudeKind;
  TCalibrationBlock MeasureCalibrationBlock{};
};

class TMainWindowView {
public:
  virtual ~TMainWindowView() = default;

  // ---- The hand-shake (any thread; the window's flags take release stores) ----

  // InitThreadRunning = 1: the start-up thread has started (the window's wait ends).
  virtual void InitThreadStarted() = 0;
  // MeasurementIdle = 0 when FirstPageActive, then MainThreadRunning = 1; returns what the thread
  // copies, which the window took before it started the thread and changes none of while it runs.
  virtual TMeasurementStart MainThreadStarted() = 0;

  // ---- The start-up thread ----

  // The window's module fields (the thread takes the reference when it is made).
  virtual TModuleState& Module() = 0;
  // The automatic pop-up of the window's pop-up menu (PopupMenu->AutoPopup).
  virtual void SetPopupMenuAutoPopup(bool AutoPopup) = 0;
  // Sets the screen cursor; returns the one it replaces.
  virtual std::int16_t SetScreenCursor(std::int16_t Cursor) = 0;
  // MainKWOPageControl's active page.
  virtual void SetActivePageIndex(int Index) = 0;
  // A control's Enabled, and its Visible.
  virtual void SetControlEnabled(TViewControl Control, bool Enabled) = 0;
  virtual void SetControlVisible(TViewControl Control, bool Visible) = 0;
  // Sets the control's Enabled, then walks its windowed children recursively setting each child's;
  // when enabling, the rows inside AdcIndividualParsKWOSimplePanel keep their own states. The
  // control is repainted.
  virtual void EnableControlTree(TViewControl Control, bool Enabled) = 0;
  // The window's SetModuleControlsState (its module configuration).
  virtual void SetModuleControlsState(bool Enable) = 0;
  // AutoSaveSettingsKWOCheckBox is checked.
  virtual bool AutoSaveChecked() = 0;
  // The module combo box: its choice, and its items replaced with one of them chosen (-1: none).
  virtual TModuleChoice ModuleChoice() = 0;
  virtual void SetModuleList(const std::vector<AnsiString>& Items, int ItemIndex) = 0;
  // ModuleStatusLed's brush colour and hint.
  virtual void SetModuleStatusLed(TColor BrushColor, const AnsiString& Hint) = 0;
  // The window's caption before the module is known; the window's caption and the application's
  // title.
  virtual AnsiString CaptionTemplate() = 0;
  virtual void SetCaption(const AnsiString& Caption, const AnsiString& Title) = 0;
  // The program's own file, and its version (VxVersionInfo pointed at that file); nullopt when
  // the file has no version information.
  virtual AnsiString ProgramFileName() = 0;
  virtual std::optional<TProgramVersion> ProgramVersion() = 0;
  // The window's Top and Left (nullopt: left as it is), kept on the work area of the monitor
  // nearest to that place (KeptOnWorkArea).
  virtual void SetWindowPosition(std::optional<int> Top, std::optional<int> Left) = 0;
  // The window's CreateDefaultIniFile and ApplySettings (its settings file); they report their
  // own failures.
  virtual bool CreateDefaultIniFile(const AnsiString& FileName) = 0;
  virtual bool ApplySettings(TCustomIniFile* Ini, bool FirstStart) = 0;

  // ---- The measurement thread ----

  virtual TMeasurementSettings MeasurementSettings() = 0;
  // StartMultimeterKWOSpeedButton's caption and font colour; Release: it is no longer pressed.
  virtual void SetStartButton(const AnsiString& Caption, TColor FontColor, bool Release) = 0;
  // AcquisitionTimeKWOLabel's text.
  virtual void SetAcquisitionTimeText(const AnsiString& Text) = 0;
  // AdcFlashLed lit or dark (ChangeValue).
  virtual void SetAdcFlashLed(bool Lit) = 0;
  // The text of a row's value field (Field 1: Value1KWOEdit, 2: Value2KWOEdit).
  virtual void SetValueText(int Channel, int Field, const AnsiString& Text) = 0;
  // MeasurementIdle = 1: the measurement run has ended.
  virtual void MeasurementEnded() = 0;

  // ---- Both ----

  // Shows a thread's error dialog modally over the window (BuildMessageDialog); its modal result.
  virtual int ShowMessageDialog(const TThreadDialogRequest& Request) = 0;
};
