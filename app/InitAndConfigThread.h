// TInitAndConfigThread: the start-up thread, which brings the window from its bare state to a
// configured module. It finds the modules (StartMode 1), opens the saved or the first one and sets
// it up, shows the version and the module's state, applies the settings file, and always ends
// with the controls' final state. It frees itself when it ends.
//
// Steps (Sync = through Synchronize on the user-interface thread; pauses through Pause):
//   1 the window's InitThreadRunning (its first act), the pop-up menu's AutoPopup off, 50 ms,
//     Sync InitApplicationView, 100 ms
//   2 100 ms; after an error, straight to 8
//   3 Sync RestoreMainPanelPosition, 100 ms
//   4 StartMode 1: Sync DiscoverModules, 100 ms; when it opened a module, OpenAndSetupModule on
//     the thread, 100 ms; Sync ShowVersionAndStatus, 100 ms
//   5 another odd StartMode: OpenAndSetupModule, 100 ms, Sync ShowVersionAndStatus, 100 ms
//   6 without an error: Sync InitApplicationParameters (the window's ApplySettings), 100 ms
//   8 Sync FinishInitView, in every case
// With StartMode 1 the module is opened twice: in the discovery and again in the set-up.
//
// The first error of a run is shown in the thread error dialog (caption InitAndConfigThreadCaption)
// and sets ErrorFlag; later ones are not shown. Failures of Q717_Create and of the serial list
// end the discovery without a message (the status LED then shows red).
#pragma once

#include <cstdint>
#include <memory>

#include "app/MainWindowView.h"
#include "classlib/core/IniFiles.h"
#include "classlib/core/Threads.h"

inline constexpr char8_t InitAndConfigThreadCaption[] = u8"Сообщение TInitAndConfigThread::Execute()!!!";

class TInitAndConfigThread : public TThread {
public:
  // StartMode 1: find the modules, then open and set up the chosen one; another odd value: only
  // re-open and set up the module chosen in the window; even: neither. FirstStart: the saved serial
  // and the window's position come from the settings file. Runs at once unless CreateSuspended;
  // frees itself when it ends.
  TInitAndConfigThread(bool CreateSuspended, int StartMode, bool FirstStart, TMainWindowView& View);
  ~TInitAndConfigThread() override;

protected:
  void Execute() override;

private:
  void InitThreadStarted();
  void InitApplicationView();
  bool OpenSettingsFile();
  void RestoreMainPanelPosition();
  void EnableMainControls(bool Enable);
  void DiscoverModules();
  bool discover();
  void OpenAndSetupModule();
  void ShowVersionAndStatus(bool Full);
  void InitApplicationParameters();
  void FinishInitView();
  void ShowThreadError();
  // ErrorText = Text, then ShowThreadError on the user-interface thread.
  void reportError(const AnsiString& Text);
  void sync(void (TInitAndConfigThread::*step)());

  bool FirstStart;
  int StartMode;
  AnsiString SavedSerial;             // the serial of the module to select
  AnsiString ModuleType;              // "Z83" once a re-open succeeded, else empty
  bool ErrorFlag = false;             // set by the first error
  std::unique_ptr<TCustomIniFile> IniFile;  // the thread's own handle on the settings file
  std::int16_t SavedCursor = 0;
  AnsiString ErrorText;

  TMainWindowView& view_;
  TModuleState& module_;  // the window's module fields
  TModuleChoice choice_;  // the module chosen, as a synchronized step last saw it
};
