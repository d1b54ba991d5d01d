// The recording main window of the threads' tests.
#include "tests/app/RecordingView.h"

#include <chrono>

#include "app/DeviceApi.h"
#include "classlib/core/Threads.h"

namespace {

// Plays the main window for the threads under test. A setter stores its arguments in fields and
// then records a text line such as SetActivePageIndex(0), so whoever reacts to the line already
// finds the new state. Questions are answered from fields a test fills beforehand or by handlers
// it can replace. mutex_ guards only the log, while the running and idle flags are atomic.
// PumpUntil lets a test wait while calls from the threads are served. The controls listed here are
// those the constructor gives a starting state.
constexpr TViewControl kAllControls[] = {
    TViewControl::MainKWOPageControl,
    TViewControl::MainKWOPageControlPage0,
    TViewControl::MainKWOSimplePanel,
    TViewControl::ModuleDetectionKWOGroupBox,
    TViewControl::FindDeviceKWOButton,
    TViewControl::SelectedModuleKWOSimplePanel,
    TViewControl::SaveSettingsButton,
    TViewControl::StartMultimeterKWOSimplePanel,
    TViewControl::StartMultimeterKWOSpeedButton,
    TViewControl::MultimeterKWOSimplePanel,
    TViewControl::AdcStreamKWOSimplePanel,
    TViewControl::AdcGroupParsKWOGroupBox,
    TViewControl::AdcIndividualParsKWOGroupBox,
    TViewControl::AdcIndividualParsKWOScrollBox,
    TViewControl::AdcIndividualParsKWOSimplePanel,
};

// The controls that a control holds, in the window's layout.
std::vector<TViewControl> childrenOf(TViewControl control) {
  using C = TViewControl;
  // Only direct children are given, and a control without a case is a leaf. The layout must stay
  // free of cycles, because EnableControlTree follows it without remembering where it has been.
  switch (control) {
    case C::ModuleDetectionKWOGroupBox:
      return {C::SelectedModuleKWOSimplePanel, C::FindDeviceKWOButton, C::SaveSettingsButton,
              C::StartMultimeterKWOSimplePanel};
    case C::StartMultimeterKWOSimplePanel: return {C::StartMultimeterKWOSpeedButton};
    case C::MainKWOSimplePanel: return {C::MainKWOPageControl};
    case C::MainKWOPageControl: return {C::MainKWOPageControlPage0};
    case C::MainKWOPageControlPage0: return {C::MultimeterKWOSimplePanel};
    case C::MultimeterKWOSimplePanel:
      return {C::AdcStreamKWOSimplePanel, C::AdcGroupParsKWOGroupBox, C::AdcIndividualParsKWOGroupBox};
    case C::AdcIndividualParsKWOGroupBox: return {C::AdcIndividualParsKWOScrollBox};
    case C::AdcIndividualParsKWOScrollBox: return {C::AdcIndividualParsKWOSimplePanel};
    default: return {};
  }
}

// The quotes keep an empty text visible in a log line and set it apart from the commas between
// arguments.
std::string text(const AnsiString& s) { return "\"" + s.ToUtf8() + "\""; }

}  // namespace

// The enumerator's value is the index into the table, so the names must stand in the order of
// TViewControl, starting at 0; a new control needs its name at the same place.
const char* ControlName(TViewControl Control) {
  static const char* const kNames[] = {
      "MainKWOPageControl",           "MainKWOPageControlPage0",       "MainKWOSimplePanel",
      "ModuleDetectionKWOGroupBox",   "FindDeviceKWOButton",           "SelectedModuleKWOSimplePanel",
      "SaveSettingsButton",           "StartMultimeterKWOSimplePanel", "StartMultimeterKWOSpeedButton",
      "MultimeterKWOSimplePanel",     "AdcStreamKWOSimplePanel",       "AdcGroupParsKWOGroupBox",
      "AdcIndividualParsKWOGroupBox", "AdcIndividualParsKWOScrollBox", "AdcIndividualParsKWOSimplePanel"};
  return kNames[static_cast<int>(Control)];
}

TRecordingView::TRecordingView() {
  for (TViewControl c : kAllControls) {
    Enabled[c] = true;
    Visible[c] = true;
  }
  Settings.ConnectionMode = cnDifferential;
  Settings.AllChannels = true;
  for (int ch = 0; ch < ChannelRows; ++ch) {
    // The first RowsPerColumn rows take part in the measurement and the rest are off, so a test
    // starts with both kinds.
    const bool taking = ch < RowsPerColumn;
    Settings.Rows[static_cast<std::size_t>(ch)] = {taking, taking, 0, 2, taking, taking};
  }
  Settings.MaxAcquisitionTime = 1.0;
  Settings.AdcRate = 500000.0;
  // One sixteenth of AdcRate: 500000 / 16 = 31250. A test that changes one rate alone changes this
  // ratio.
  Settings.KadrRate = 31250.0;
  Settings.AmplitudeType = "rms";
  Settings.AmplitudeKind = "volt";
  Settings.DcFormats.fill(DisplayFormat(2));
  Settings.AcFormats.fill(DisplayFormat(2));
  Settings.FrFormats.fill(DisplayFormat(5));
  Start.FirstPageActive = true;
  // Points into this view, so a handle set later by UseModule is seen through copies of Start too;
  // such a copy must not be used after the view is gone.
  Start.ModuleHandle = &ModuleFields.ModuleHandle;
  Start.ComputationMode = "sum";
  Start.AmplitudeType = "rms";
  Start.AmplitudeKind = "volt";
  Template = "Z83_Tolv (версия ?.?) | Преобразователь: ?\?\? ..."_a;
  OnCreateDefaultIniFile = [this](const AnsiString& FileName) {
    // The leading :: picks the program's own routine; without it the name would find the member
    // function, which takes only the file name. What the routine reports ends up in Reports.
    return ::CreateDefaultIniFile(iniFile_, FileName, Reports.proc());
  };
  // By default any settings file is accepted without being read, and only a null one is refused.
  OnApplySettings = [](TCustomIniFile* Ini, bool) { return Ini != nullptr; };
}

TRecordingView::~TRecordingView() = default;

void TRecordingView::UseModule(Q717HANDLE Handle) {
  ModuleFields.ModuleHandle = Handle;
  // DevInfo has to be filled before ComputeScaleFactors reads it below. This is test setup, so no
  // line is recorded.
  DeviceApi().Q717_GetDevInfo(Handle, &ModuleFields.DevInfo);
  ModuleFields.ModuleStatus = msConfigured;
  ComputeScaleFactors(ModuleFields.DevInfo, Start.MeasureCalibrationBlock);
}

void TRecordingView::record(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    log_.push_back(line);
  }
  // Runs after the lock is released, in the thread that made the call. A handler may therefore use
  // Log(), Count() or ClearLog(), which lock mutex_ themselves.
  if (OnRecord) OnRecord(line);
}

std::vector<std::string> TRecordingView::Log() const {
  std::lock_guard lock(mutex_);
  // A copy, so the test can walk through it while threads go on recording.
  return log_;
}

void TRecordingView::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

int TRecordingView::Count(const std::string& prefix) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  // Only the start of a line is compared: "SetActivePageIndex(1" counts index 1 but also 10, and
  // an empty prefix counts every line.
  for (const std::string& line : log_) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

void TRecordingView::InitThreadStarted() {
  InitThreadRunning.store(1, std::memory_order_release);
  record("InitThreadStarted()");
}

TMeasurementStart TRecordingView::MainThreadStarted() {
  // Cleared before MainThreadRunning is set, so a reader that sees the thread running through an
  // acquire load also sees the measurement as busy. With another page active the flag keeps its
  // value. MeasurementEnded sets it back to 1.
  if (Start.FirstPageActive) MeasurementIdle.store(0, std::memory_order_release);
  MainThreadRunning.store(1, std::memory_order_release);
  record("MainThreadStarted()");
  return Start;
}

void TRecordingView::SetPopupMenuAutoPopup(bool value) {
  AutoPopup = value;
  record("SetPopupMenuAutoPopup(" + std::to_string(value) + ")");
}

std::int16_t TRecordingView::SetScreenCursor(std::int16_t value) {
  // The old cursor goes back to the caller, which can restore it later.
  const std::int16_t previous = Cursor;
  Cursor = value;
  record("SetScreenCursor(" + std::to_string(value) + ")");
  return previous;
}

void TRecordingView::SetActivePageIndex(int Index) {
  ActivePage = Index;
  record("SetActivePageIndex(" + std::to_string(Index) + ")");
}

void TRecordingView::SetControlEnabled(TViewControl Control, bool value) {
  Enabled[Control] = value;
  record(std::string("SetControlEnabled(") + ControlName(Control) + ", " + std::to_string(value) + ")");
}

void TRecordingView::SetControlVisible(TViewControl Control, bool value) {
  Visible[Control] = value;
  record(std::string("SetControlVisible(") + ControlName(Control) + ", " + std::to_string(value) + ")");
}

void TRecordingView::EnableControlTree(TViewControl Control, bool value) {
  // A worklist instead of recursion. ModuleDetectionKWOGroupBox, for example, reaches six
  // controls: itself, its four children and the speed button inside one of them. Visible is left
  // alone, and the whole tree gives one log line.
  std::vector<TViewControl> pending{Control};
  while (!pending.empty()) {
    const TViewControl c = pending.back();
    pending.pop_back();
    Enabled[c] = value;
    for (TViewControl child : childrenOf(c)) pending.push_back(child);
  }
  record(std::string("EnableControlTree(") + ControlName(Control) + ", " + std::to_string(value) + ")");
}

void TRecordingView::SetModuleControlsState(bool Enable) {
  ModuleControls = Enable;
  record("SetModuleControlsState(" + std::to_string(Enable) + ")");
}

TModuleChoice TRecordingView::ModuleChoice() {
  record("ModuleChoice()");
  TModuleChoice choice;
  choice.ItemIndex = ModuleIndex;
  // An index outside the list, such as -1 for no selection, is still passed on, but Text then
  // keeps its initial value.
  if (ModuleIndex >= 0 && ModuleIndex < static_cast<int>(ModuleItems.size()))
    choice.Text = ModuleItems[static_cast<std::size_t>(ModuleIndex)];
  return choice;
}

void TRecordingView::SetModuleList(const std::vector<AnsiString>& Items, int ItemIndex) {
  ModuleItems = Items;
  ModuleIndex = ItemIndex;
  // Only the number of items is logged: three items with the first selected give SetModuleList(3,
  // 0).
  record("SetModuleList(" + std::to_string(Items.size()) + ", " + std::to_string(ItemIndex) + ")");
}

void TRecordingView::SetModuleStatusLed(TColor BrushColor, const AnsiString& Hint) {
  LedColor = BrushColor;
  LedHint = Hint;
  record("SetModuleStatusLed(" + std::to_string(BrushColor) + ", " + text(Hint) + ")");
}

void TRecordingView::SetCaption(const AnsiString& value, const AnsiString& title) {
  Caption = value;
  Title = title;
  record("SetCaption(" + text(value) + ", " + text(title) + ")");
}

void TRecordingView::SetWindowPosition(std::optional<int> top, std::optional<int> left) {
  // A missing coordinate keeps its earlier value and is logged as "-", as in SetWindowPosition(10,
  // -).
  if (top) Top = top;
  if (left) Left = left;
  record("SetWindowPosition(" + (top ? std::to_string(*top) : "-") + ", " + (left ? std::to_string(*left) : "-") + ")");
}

bool TRecordingView::CreateDefaultIniFile(const AnsiString& FileName) {
  // Recorded before the handler runs, so the request is in the log even when the handler refuses
  // it.
  record("CreateDefaultIniFile(" + text(FileName) + ")");
  return OnCreateDefaultIniFile(FileName);
}

bool TRecordingView::ApplySettings(TCustomIniFile* Ini, bool FirstStart) {
  record(std::string("ApplySettings(") + (Ini != nullptr ? "ini" : "null") + ", " + std::to_string(FirstStart) + ")");
  return OnApplySettings(Ini, FirstStart);
}

TMeasurementSettings TRecordingView::MeasurementSettings() {
  record("MeasurementSettings()");
  return Settings;
}

void TRecordingView::SetStartButton(const AnsiString& value, TColor FontColor, bool Release) {
  StartCaption = value;
  StartColor = FontColor;
  // Release can only let the button up; false leaves StartPressed as it was.
  if (Release) StartPressed = false;
  record("SetStartButton(" + text(value) + ", " + std::to_string(FontColor) + ", " + std::to_string(Release) + ")");
}

void TRecordingView::SetAcquisitionTimeText(const AnsiString& value) {
  AcquisitionText = value;
  record("SetAcquisitionTimeText(" + text(value) + ")");
}

void TRecordingView::SetAdcFlashLed(bool Lit) {
  FlashLed = Lit;
  record("SetAdcFlashLed(" + std::to_string(Lit) + ")");
}

void TRecordingView::SetValueText(int Channel, int Field, const AnsiString& value) {
  // Channel counts from 0 but Field from 1, so Field 1 lands at index 0. at() throws for a number
  // out of range, and then no line is recorded.
  Values.at(static_cast<std::size_t>(Channel)).at(static_cast<std::size_t>(Field - 1)) = value;
  record("SetValueText(" + std::to_string(Channel) + ", " + std::to_string(Field) + ", " + text(value) + ")");
}

void TRecordingView::MeasurementEnded() {
  MeasurementIdle.store(1, std::memory_order_release);
  record("MeasurementEnded()");
}

int TRecordingView::ShowMessageDialog(const TThreadDialogRequest& Request) {
  // Nothing is shown and nobody is waited for: the request is kept for the test, and the caller
  // gets its answer at once.
  Dialogs.push_back(Request);
  record("ShowMessageDialog(" + text(Request.Caption) + ", " + text(Request.Text) + ")");
  return 1;  // mrOk
}

bool PumpUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so one that already holds gives true even with 0
  // seconds.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Runs the calls that threads have queued for the main thread, waiting up to 5 ms for one.
    // Without it a thread blocked in such a call would never go on, so PumpUntil belongs on the
    // main thread.
    CheckSynchronize(5);
  }
  return true;
}
