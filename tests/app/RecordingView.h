// A main window for the worker threads' tests: it implements the threads' view of the window in
// memory, keeps the state each operation leaves (texts, colours, control states, the running
// flags, the dialogs asked for) and a log of the operations in order.
//
//   TRecordingView view;                      // the window after its constructor, a fresh file's settings
//   view.UseModule(device.Open());             // a configured module, as the start-up thread leaves it
//   TMainThread thread(false, 0, view);
//   ... pump Synchronize until done; view.Dialogs, view.Values[0][0], view.Log() ...
//
// Controls keep their own Enabled and Visible; EnableControlTree also sets those of the controls
// it holds in this layout, which is the window's:
//   ModuleDetectionKWOGroupBox   SelectedModuleKWOSimplePanel, FindDeviceKWOButton, SaveSettingsButton,
//                                StartMultimeterKWOSimplePanel > StartMultimeterKWOSpeedButton
//   MainKWOSimplePanel           MainKWOPageControl > page 0 > MultimeterKWOSimplePanel >
//                                AdcStreamKWOSimplePanel, AdcGroupParsKWOGroupBox,
//                                AdcIndividualParsKWOGroupBox > ...ScrollBox > ...SimplePanel
// Operations run on the test's (main) thread but for the two the threads call on their own.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindowView.h"
#include "app/Settings.h"
#include "tests/app/RecordedReports.h"

class TRecordingView : public TMainWindowView {
public:
  TRecordingView();
  ~TRecordingView() override;

  // A configured module on that descriptor: its information read (outside any log the test
  // keeps: call before ClearCalls), the calibration the measurement thread copies computed.
  void UseModule(Q717HANDLE Handle);

  // ---- What the window holds, for the test to set ----
  TModuleState ModuleFields;
  TMeasurementSettings Settings;  // the fresh file's: 16 channels, 1.0 s, "rms", "volt", AC+DC
  TMeasurementStart Start;        // "sum", page 0; its ModuleHandle points at ModuleFields
  AnsiString ProgramFile;         // the settings file goes beside it
  std::optional<TProgramVersion> Version = TProgramVersion{1, 0};
  AnsiString Template;  // CaptionTemplate
  bool AutoSave = false;
  // The window's settings routines; by default CreateDefaultIniFile writes the file (its reports
  // in Reports) and ApplySettings succeeds with a file.
  std::function<bool(const AnsiString& FileName)> OnCreateDefaultIniFile;
  std::function<bool(TCustomIniFile* Ini, bool FirstStart)> OnApplySettings;
  // Called after each operation is logged, with its log line.
  std::function<void(const std::string& Line)> OnRecord;

  // ---- What the operations left ----
  std::atomic<int> InitThreadRunning{0};
  std::atomic<int> MainThreadRunning{0};
  std::atomic<int> MeasurementIdle{1};
  std::vector<TThreadDialogRequest> Dialogs;
  TRecordedReports Reports;  // the settings routines' reports
  AnsiString Caption, Title;
  TColor LedColor = clBtnFace;
  AnsiString LedHint;
  std::vector<AnsiString> ModuleItems;
  int ModuleIndex = -1;
  std::map<TViewControl, bool> Enabled, Visible;  // every control starts enabled and visible
  bool ModuleControls = false;                    // SetModuleControlsState
  std::int16_t Cursor = 0;
  int ActivePage = -1;
  bool AutoPopup = true;
  std::optional<int> Top, Left;
  std::array<std::array<AnsiString, 2>, ChannelRows> Values;  // fields 1 and 2 of each row
  AnsiString StartCaption;
  TColor StartColor = 0;
  bool StartPressed = true;  // START is down while a run goes
  AnsiString AcquisitionText;
  bool FlashLed = false;

  // The operations so far, "Name(arguments)" in UTF-8, oldest first; Count: those beginning so.
  std::vector<std::string> Log() const;
  int Count(const std::string& prefix) const;
  void ClearLog();

  // ---- The view ----
  void InitThreadStarted() override;
  TMeasurementStart MainThreadStarted() override;
  TModuleState& Module() override { return ModuleFields; }
  void SetPopupMenuAutoPopup(bool AutoPopup) override;
  std::int16_t SetScreenCursor(std::int16_t Cursor) override;
  void SetActivePageIndex(int Index) override;
  void SetControlEnabled(TViewControl Control, bool Enabled) override;
  void SetControlVisible(TViewControl Control, bool Visible) override;
  void EnableControlTree(TViewControl Control, bool Enabled) override;
  void SetModuleControlsState(bool Enable) override;
  bool AutoSaveChecked() override { return AutoSave; }
  TModuleChoice ModuleChoice() override;
  void SetModuleList(const std::vector<AnsiString>& Items, int ItemIndex) override;
  void SetModuleStatusLed(TColor BrushColor, const AnsiString& Hint) override;
  AnsiString CaptionTemplate() override { return Template; }
  void SetCaption(const AnsiString& Caption, const AnsiString& Title) override;
  AnsiString ProgramFileName() override { return ProgramFile; }
  std::optional<TProgramVersion> ProgramVersion() override { return Version; }
  void SetWindowPosition(std::optional<int> Top, std::optional<int> Left) override;
  bool CreateDefaultIniFile(const AnsiString& FileName) override;
  bool ApplySettings(TCustomIniFile* Ini, bool FirstStart) override;
  TMeasurementSettings MeasurementSettings() override;
  void SetStartButton(const AnsiString& Caption, TColor FontColor, bool Release) override;
  void SetAcquisitionTimeText(const AnsiString& Text) override;
  void SetAdcFlashLed(bool Lit) override;
  void SetValueText(int Channel, int Field, const AnsiString& Text) override;
  void MeasurementEnded() override;
  int ShowMessageDialog(const TThreadDialogRequest& Request) override;

private:
  void record(const std::string& line);

  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::unique_ptr<TIniFile> iniFile_;  // the window's own settings file object
};

// The name of a view control, for messages.
const char* ControlName(TViewControl Control);

// Runs the threads' Synchronize calls on this (the main) thread until done() holds, at most
// seconds of real time; whether it held.
bool PumpUntil(const std::function<bool()>& done, double seconds = 120.0);
