// TMainForm: construction and layout, the thread-start messages and their hand-shake, the
// application's events, closing, and the view the threads drive.
#include "app/Z83MainForm.h"

#include "app/ChannelDisplay.h"
#include "app/DeviceApi.h"
#include "app/InitAndConfigThread.h"
#include "app/MainFormRules.h"
#include "app/MainThread.h"
#include "app/NumericEntry.h"
#include "app/QzALed.h"
#include "app/VxVersionInfo.h"
#include "app/WindowsVersion.h"
#include "app/Z83AdcChannelPanel.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/Threads.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/FileDialogs.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOComboBox.h"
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
#include "components/memo/QuendaMemoUnitWindows.h"

// Set outside the constructor and cleared by the destructor. dialogWndProc reaches the window
// through it, because a plain window procedure has no object of its own.
TMainForm* MainForm = nullptr;

// The class list covers the form, the channel row and the component classes the form files may
// name. A component class newly placed on a form belongs here too, as the form reader looks
// classes up by name.
void RegisterProgramClasses() {
  QdStartMemoUnit();  // the memo's classes, for the hidden pages
  RegisterClasses({TMainForm::StaticClass(), TZ83AdcChannelFrame::StaticClass(), TqzALed::StaticClass(),
                   TVxVersionInfo::StaticClass(), TShape::StaticClass(), TBevel::StaticClass(),
                   TComboBox::StaticClass(), TButton::StaticClass(), TEdit::StaticClass(), TPopupMenu::StaticClass(),
                   TMenuItem::StaticClass(), TSplitter::StaticClass()});
}

namespace {

// Gives the usable part of a monitor, without the taskbar. A null monitor or a failed query falls
// back to the screen's work area, so callers get a rectangle in either case.
TRect workAreaOfMonitor(HMONITOR monitor) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the structure's size is filled in first.
  info.cbSize = sizeof info;
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info))
    return TRect(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
  // Also the way out before the window has a handle, if no monitor is found for the null window.
  return Screen->WorkAreaRect();
}

// The work area of the monitor that holds the window.
TRect workAreaOf(HWND window) { return workAreaOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)); }

// The work area of the monitor nearest to a rectangle of the screen (which may lie on none).
TRect workAreaNearest(const TRect& rect) {
  // MonitorFromRect wants the Windows structure, so the class library's rectangle is copied field
  // by field.
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  return workAreaOfMonitor(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
  // Reads the form file and fills the component fields bound in Publish, so it has to come before
  // every line below that uses one of them.
  InitInheritedComponent(this, TForm::StaticClass());
  // 1-2: hints and the application's events.
  Application->SetHintPause(HintPause);
  Application->SetHintHidePause(HintHidePause);
  Application->SetHintColor(static_cast<TColor>(HintColor));
  // These events are bound before the rows are created, which is why the activate and deactivate
  // handlers test each row for null.
  Application->OnShortCut = TShortCutEvent(this, &TMainForm::ApplicationShortCut);
  Application->OnIdle = TIdleEvent(this, &TMainForm::ApplicationIdle);
  Application->OnActivate = TNotifyEvent(this, &TMainForm::ApplicationActivate);
  Application->OnDeactivate = TNotifyEvent(this, &TMainForm::ApplicationDeactivate);
  Application->OnShowHint = TShowHintEvent(this, &TMainForm::ApplicationShowHint);
  // 3: the icon.
  if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"APPL_ICON")) Application->Icon()->SetHandle(icon);
  // 4: the hint window.
  for (int i = 0; i < Application->ComponentCount() && HintWindow == nullptr; ++i)
    HintWindow = dynamic_cast<THintWindow*>(Application->Components(i));
  // The search above may find no hint window. HintWindow then stays null, and ApplicationShowHint
  // leaves the hint's position as it is.
  if (HintWindow != nullptr) {
    TFont* font = HintWindow->Canvas()->Font();
    font->SetName("Courier New");
    font->SetSize(12);
    font->SetStyle(TFontStyles{fsBold});
  }
  // 5: texts.
  CaptionTemplateText = AnsiString(u8"Z83_Tolv (версия ?.?) | Преобразователь: ??? ...");
  ModuleStatusLed->SetHint(AnsiString(u8"Статус модуля -> ???"));
  GeneratorStatusLed->SetHint(AnsiString(u8"Статус генератора -> ???"));
  MultimeterStatusLed->SetHint(AnsiString(u8"Статус мультиметра -> ???"));
  // 6: numbers use '.' (the class library's conversions always do).
  // 7: flags.
  UpdatingControls = false;
  // The start-up state moves on from here to StartupBuilt at the end of the constructor, then
  // through FormShow and FormResize, until one resize posts the first device search.
  StartupState = StartupBuilding;
  // StartThread looks the active page up in this table, and the index it finds becomes the page
  // number handed to the measurement thread.
  PageTable[0] = MultimeterKWOTabSheet;
  // The two start hand-shakes open in the state that permits a start: no thread running and a
  // start message allowed. PostStartInitMessage tests the first pair, StartThread the second.
  InitThreadRunning.store(0, std::memory_order_release);
  CanPostInit.store(1, std::memory_order_release);
  MainThreadRunning.store(0, std::memory_order_release);
  CanStartMain.store(1, std::memory_order_release);
  // 1 means that nothing measures. MainThreadStarted clears it and MeasurementEnded sets it again;
  // the Escape key's rules read it.
  MeasurementIdle.store(1, std::memory_order_release);
  // Null stands for no module held, and FormClose then skips closing and freeing.
  ModuleState.ModuleHandle = nullptr;
  ChannelCodes = TChannelCodes{};
  // 8-10: the rest with the guard held.
  UpdatingControls = true;
  ComputationModeLabKWOLabel->SetCaption("---");
  AmplitudeTypeLabKWOLabel->SetCaption("---");
  AmplitudeKindLabKWOLabel->SetCaption("---");
  AdcRateKWOEdit->pSetText(AnsiString(NoRateText));
  KadrRateKWOLabel->SetCaption(NoRateText);
  AcquisitionTimeKWOLabel->SetCaption("----");
  AdcFlashLed->SetTrueColor(clGreen);
  AdcFlashLed->SetFalseColor(clBtnFace);
  AdcFlashLed->ChangeValue(false);
  AllChannelsKWOCheckBox->SetChecked(false);
  // An index of -1 selects nothing, so the common boxes stay blank until a setting is made.
  CommonInputRangeKWOComboBox->SetItemIndex(-1);
  CommonComputationMethodKWOComboBox->SetItemIndex(-1);
  CommonInputConnectionModeKWOComboBox->SetItemIndex(-1);
  // 11: the rows.
  for (int i = 0; i < ChannelRows; ++i) {
    // The window is passed as owner and so frees the row; AdcChannelFrames only points at it.
    auto* row = new TZ83AdcChannelFrame(this, static_cast<std::uint16_t>(i));
    AdcChannelFrames[static_cast<std::size_t>(i)] = row;
    row->SetParent(AdcIndividualParsKWOSimplePanel);
    row->SetName(ChannelRowName(i));
    // The row's size is taken from its inner panel as laid out in the form file, not from the
    // frame's own bounds; the row number then gives the place.
    const TSize size = ChannelRowSize(row->Z83AdcChannelKWOSimplePanel->BoundsRect());
    row->SetBoundsRect(ChannelRowBounds(i, size));
    // The rows share one handler for each kind of control, so a handler has to find out from its
    // sender which row was changed.
    row->ChannelNumberKWOCheckBox->OnChange = TNotifyEvent(this, &TMainForm::EnaChannelKWOCheckBoxChange);
    row->InputRangeKWOComboBox->OnChange = TNotifyEvent(this, &TMainForm::InputRangeKWOComboBoxChange);
    row->ComputationMethodKWOComboBox->OnChange = TNotifyEvent(this, &TMainForm::ComputationMethodKWOComboBoxChange);
    // Runs with the handlers already bound, but still under UpdatingControls.
    ResetChannelFrame(i);
    row->Show();
  }
  // 12-14.
  DacValueEdits = {Dac1ValueKWOEdit, Dac2ValueKWOEdit};
  Dac1ValueKWOEdit->pSetText(UnicodeString());
  Dac2ValueKWOEdit->pSetText(UnicodeString());
  // The member is filled from the global table of the same name. Without the leading :: the line
  // would assign the member to itself.
  AdcRangeValues = ::AdcRangeValues;
  MainKWOPageControl->SetActivePageIndex(0);
  // 15: the layout.
  layOut();
  // 16-17.
  UpdatingControls = false;
  // Stored only after the layout is complete and the guard is down, so that the next show or
  // resize event is judged as one of the finished window.
  StartupState = StartupBuilt;
  WindowsVersion = static_cast<std::uint32_t>(WindowsVersionClass());
  // Comes last because the walk through the controls must also reach the rows created above.
  if (WindowsVersion > TracingOffAboveClass) switchTracingOff(this);
}

// OnStartInitDevicesThread clears initEnded_; the thread's terminate handler or a failed creation
// sets it again, which ends the loop below. CheckSynchronize has to be called in that loop, since
// a thread waiting in Synchronize could otherwise never finish.
TMainForm::~TMainForm() {
  // A window freed without closing still lets the start-up thread end (it works on the window
  // through Synchronize) and ends the measurement thread before its rows go.
  while (!initEnded_.load(std::memory_order_acquire)) CheckSynchronize(10);
  // StopMainThread leaves this null once it has ended a thread, so there is work here only if the
  // thread was not stopped that way before.
  if (mainThread_) {
    mainThread_->Terminate();
    mainThread_->WaitFor();
    mainThread_.reset();
  }
  // Cleared only if it names this very window, so that destroying another instance does not take
  // the pointer away from the one in use.
  if (MainForm == this) MainForm = nullptr;
}

// Runs once, from the constructor and under UpdatingControls, so FormResize ignores the size
// changes made here. The steps build on each other: the shift of step 2 and the minimum width of
// step 3 are used again in step 6.
void TMainForm::layOut() {
  // 1: a fixed frame without the maximize button.
  const int designMinWidth = Constraints()->MinWidth();
  // Both design minimums are read before step 3 overwrites the constraints, because the later
  // calculations start from the design values.
  const int designMinHeight = Constraints()->MinHeight();
  SetBorderIcons(BorderIcons() - TBorderIcons{biMaximize});
  SetBorderStyle(bsSingle);
  // One frame on the left and one on the right.
  const int frameAllowance = 2 * GetSystemMetrics(SM_CXDLGFRAME);
  // 2: the top row closes the gap of the hidden status lamps.
  const int shift = TopRowShift(SelectedModuleKWOSimplePanel->Width(), Bevel3->Left());
  // The first panel gets narrower by the shift and the two beside it move left by the same amount,
  // which keeps the distances between the three.
  SelectedModuleKWOSimplePanel->SetWidth(SelectedModuleKWOSimplePanel->Width() - shift);
  StartMultimeterKWOSimplePanel->SetLeft(StartMultimeterKWOSimplePanel->Left() - shift);
  SaveIniSettingKWOGroupBox->SetLeft(SaveIniSettingKWOGroupBox->Left() - shift);
  // 3: the height and width from the design sizes; the multimeter panel centred in its sheet.
  const TRect workArea = workAreaOf(HandleAllocated() ? Handle() : nullptr);
  // The value step 6 starts from when the screen is too low for the block below. With a design
  // width of 1000 and a frame of 3 on each side it is 1006.
  int minWidth = designMinWidth + frameAllowance;
  // On a lower screen the window keeps the size and constraints of the form file, and the panel
  // keeps its place in the sheet.
  if (GetSystemMetrics(SM_CYSCREEN) >= MinScreenHeight) {
    const int height = WindowHeight(GetSystemMetrics(SM_CYCAPTION), designMinHeight, GetSystemMetrics(SM_CYDLGFRAME),
                                    workArea.Height());
    Constraints()->SetMinHeight(height);
    SetHeight(height);
    // The sheet's width is read here while the window still has its old width, and the work area's
    // width is passed along with it.
    minWidth = WindowMinWidth(designMinWidth, frameAllowance, MultimeterKWOSimplePanel->Width(),
                              MultimeterKWOTabSheet->Width(), workArea.Width());
    Constraints()->SetMinWidth(minWidth);
    SetWidth(minWidth);
    // Has to follow SetHeight and SetWidth, since it centres the panel by the size the sheet has
    // after them.
    MultimeterKWOSimplePanel->SetBoundsRect(
        PanelInSheet(TSize(MultimeterKWOSimplePanel->Width(), MultimeterKWOSimplePanel->Height()),
                     TSize(MultimeterKWOTabSheet->Width(), MultimeterKWOTabSheet->Height())));
  }
  // 4: the parts without behaviour hidden; the group panels move to the middle.
  for (TControl* control : std::initializer_list<TControl*>{
           Bevel3, GeneratorStatusLed, MultimeterStatusLed, AcquisitionTimeKWOSimplePanel,
           ComputationInfoKWOSimplePanel, EquipmentKWOSimplePanel, GeneratorKWOGroupBox, VoltmeterKWOGroupBox})
    control->SetVisible(false);
  // A hidden control keeps its width, so the room the two hidden panels gave up can still be
  // worked out here.
  const int panelsShift =
      HiddenPanelsShift(AcquisitionTimeKWOSimplePanel->Width(), ComputationInfoKWOSimplePanel->Width());
  ChannelCommonParsKWOSimplePanel->SetLeft(ChannelCommonParsKWOSimplePanel->Left() + panelsShift);
  CommonParsKWOSimplePanel->SetLeft(CommonParsKWOSimplePanel->Left() + panelsShift);
  // 5: the other pages' tabs hidden.
  CorrectionFactorsKWOTabSheet->SetTabVisible(false);
  // Only the tabs are hidden. The sheets and their components still exist, and Publish still binds
  // their fields.
  VerificationKWOTabSheet->SetTabVisible(false);
  AutoCalibrationKWOTabSheet->SetTabVisible(false);
  // 6: room for the rows' vertical scroll bar when they need one.
  if (AdcIndividualParsKWOScrollBox->VertScrollBar()->IsScrollBarVisible()) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // An empty result means that the window needs no more width for the bar; the panel is widened
    // below in both cases.
    if (const auto width = MinWidthForScrollBar(minWidth, MultimeterKWOSimplePanel->Width(), frameAllowance, bar,
                                                designMinWidth, shift)) {
      Constraints()->SetMinWidth(*width);
      SetWidth(*width);
    }
    // The bar takes its room inside the scroll box, so the panel grows by the bar's width to leave
    // the rows as wide as before.
    MultimeterKWOSimplePanel->SetWidth(MultimeterKWOSimplePanel->Width() + bar);
    // Centres the widened panel again. In a sheet 1000 wide, a panel widened from 883 to 900 by a
    // bar of 17 gets left = (1000 - 900) / 2 = 50. A panel wider than its sheet would get a
    // negative left.
    MultimeterKWOSimplePanel->SetLeft((MultimeterKWOTabSheet->Width() - MultimeterKWOSimplePanel->Width()) / 2);
    AdcIndividualParsKWOScrollBox->VertScrollBar()->SetRange(
        AdcIndividualParsKWOSimplePanel->Constraints()->MinHeight());
  }
}

// Walks the tree of controls from the given one downwards and turns tracing off in each 3D caption
// found. The starting control's own caption is not touched, only those of its descendants.
void TMainForm::switchTracingOff(TWinControl* control) {
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    TKWO3DCaption* caption = nullptr;
    // Each supported class offers its caption through a differently named method, hence the chain
    // of casts. A control of another class leaves the pointer null and is only searched for
    // children.
    if (auto* button = dynamic_cast<TKWOButton*>(child)) caption = button->FontFX();
    else if (auto* check = dynamic_cast<TKWOCheckBox*>(child)) caption = check->Font3D();
    else if (auto* group = dynamic_cast<TKWOGroupBox*>(child)) caption = group->CaptionFont3D();
    else if (auto* radios = dynamic_cast<TKWORadioGroup*>(child)) caption = radios->CaptionFont3D();
    if (caption != nullptr) caption->SetTracing(0);
    // Done for controls with a caption as well: a group box has a caption of its own and may hold
    // further buttons and check boxes.
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) switchTracingOff(windowed);
  }
}

// ---------------------------------------------------------------------------------------------
// Start-up and the thread-start messages
// ---------------------------------------------------------------------------------------------

void TMainForm::FormCreate(TObject*) {}
// Empty, but Publish binds the names for the form file, so the methods have to exist.
void TMainForm::FormActivate(TObject*) {}
void TMainForm::FormDestroy(TObject*) {}

// Only moves the start-up state on. The device search is not started here but by the resize that
// StartupStateAfterResize picks out.
void TMainForm::FormShow(TObject*) {
  if (UpdatingControls) return;
  StartupState = StartupStateAfterShow(StartupState);
}

// Ordinary resizes end at the CentreAndPost test. The one that completes the start-up centres the
// window vertically and posts the first device search.
void TMainForm::FormResize(TObject*) {
  if (UpdatingControls) return;
  UpdatingControls = true;
  // The guard is released on each way out, including the early return below.
  const TScopeExit guard([this] { UpdatingControls = false; });
  const TStartupResize next = StartupStateAfterResize(StartupState);
  if (!next.CentreAndPost) return;
  SetTop(CentredTop(workAreaOf(Handle()), Height()));
  // Stored before the message is posted, so a resize that arrives later is judged by the new
  // state.
  StartupState = next.State;
  // Start mode 1 and the first-start flag travel in the message's WParam and LParam and reach the
  // thread's constructor in OnStartInitDevicesThread.
  PostStartInitMessage(1, true);
}

// Asks for a start-up thread by message instead of creating it here, so the caller's handler can
// finish first. A request made while another is pending or its thread runs is dropped, not queued.
void TMainForm::PostStartInitMessage(int startMode, bool firstStart) {
  if (closing_) return;  // the module is closed and freed: nothing starts again
  if (InitThreadRunning.load(std::memory_order_acquire) != 0 || CanPostInit.load(std::memory_order_acquire) != 1)
    return;
  // Taken back before the post, so that a second request made before the message is handled stops
  // at the test above.
  CanPostInit.store(0, std::memory_order_release);
  PostMessageW(Handle(), WM_START_INIT_DEVICES_THREAD, static_cast<WPARAM>(startMode), firstStart ? 1 : 0);
}

// Keeps the window's messages flowing until the condition holds. Handlers can therefore run in the
// middle of the caller; whatever the caller relies on must be protected by UpdatingControls,
// closing_ or the hand-shake flags. If the condition already holds, no message is processed.
template <class F>
void TMainForm::waitUntil(F&& done) {
  // A count and not a flag, because waits nest: StartThread waits, its loop dispatches
  // WM_START_MAIN_THREAD, and OnStartMainThread waits inside it, which makes 2. Only the outermost
  // return brings it back to 0.
  ++waits_;
  {
    // The inner block lowers the count before closeIfDeferred tests it, and also when a handler
    // throws.
    const TScopeExit left([this] { --waits_; });
    while (!done()) {
      Pause(50);
      // The conditions depend on this call. Without it the posted start message would never reach
      // its handler, and StartThread would wait forever for CanStartMain.
      Application->ProcessMessages();
    }
  }
  closeIfDeferred();
}

// Brings back a close that FormCloseQuery refused. It is called wherever one of the obstacles may
// have gone, at the end of a wait, of the start-up thread or of a thread's dialog, and does
// nothing until the last of them is gone.
void TMainForm::closeIfDeferred() {
  if (closeDeferred_ && waits_ == 0 && threadDialogs_ == 0 && InitThreadRunning.load(std::memory_order_acquire) == 0 &&
      HandleAllocated()) {
    // Cleared before the post, so one refused close comes back once. If FormCloseQuery refuses it
    // again, it sets the flag anew.
    closeDeferred_ = false;
    // Posted and not called, because this may run deep inside a handler that has to return before
    // the window closes.
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
}

// Second half of the start hand-shake: creates the start-up thread from the message's values and
// returns when the thread has reported in or ended. CanPostInit stays 0 meanwhile, so no second
// start is posted.
void TMainForm::OnStartInitDevicesThread(TMessage& message) {
  if (closing_) {
    CanPostInit.store(1, std::memory_order_release);
    return;
  }
  InitThreadRunning.store(0, std::memory_order_release);
  // Both reports are reset before the thread exists. Reset after Start, they could wipe out the
  // report of a thread that was quicker. From here FormCloseQuery also refuses to close, as
  // initEnded_ is false.
  initStarted_.store(false, std::memory_order_release);
  initEnded_.store(false, std::memory_order_release);
  TInitAndConfigThread* thread = nullptr;
  try {
    // Created suspended, so that the terminate handler is in place before the thread can end.
    thread = new TInitAndConfigThread(true, static_cast<int>(message.WParam), message.LParam != 0, *this);
    thread->OnTerminate = TNotifyEvent(this, &TMainForm::InitAndConfigThreadTerminate);
    // A started thread frees itself, so the pointer is not used after this; the wait below looks
    // at the two flags and not at the thread.
    thread->Start();
  } catch (const Exception&) {
    delete thread;  // never started: it cannot free itself
    // No terminate handler will run for this thread. Without this line the window would refuse to
    // close, and the destructor's loop would not end.
    initEnded_.store(true, std::memory_order_release);
    Application->MessageBox(AnsiString(u8"Не могу открыть поток 'InitAndConfigThread'!"),
                            AnsiString(u8"Ошибка OnStartInitDevicesThread()!"), MB_OK);
    return;
  }
  // Until the thread reports that it runs, or has already ended.
  waitUntil(
      [this] { return initStarted_.load(std::memory_order_acquire) || initEnded_.load(std::memory_order_acquire); });
  // The thread may still be working here, but InitThreadRunning then keeps PostStartInitMessage
  // from posting.
  CanPostInit.store(1, std::memory_order_release);
}

// Both flags have to be set before closeIfDeferred, which tests the first, while the close it
// posts is checked against both. If OnStartInitDevicesThread is still waiting, nothing is posted
// here and the end of that wait does it.
void TMainForm::InitAndConfigThreadTerminate(TObject*) {
  InitThreadRunning.store(0, std::memory_order_release);
  initEnded_.store(true, std::memory_order_release);
  closeIfDeferred();
}

// Checks that a measurement may start, finds the page's number, posts the start message and waits
// for its handler. On return the thread has been started, or the attempt has failed and been
// reported.
void TMainForm::StartThread() {
  // A click queued behind the close would measure over the module the close has freed.
  if (closing_) return;
  // While a start-up is posted or its thread runs, the module is being searched for and set up: a
  // START queued before the start panel was hidden would measure over it with both threads calling
  // the module at once. The button comes back up, as nothing measures.
  if (CanPostInit.load(std::memory_order_acquire) != 1 || StartUpThreadActive()) {
    StartMultimeterKWOSpeedButton->SetDown(false);
    return;
  }
  // A thread that still measures, or a start already under way, makes a further START do nothing.
  if (MainThreadRunning.load(std::memory_order_acquire) != 0 || CanStartMain.load(std::memory_order_acquire) != 1)
    return;
  const TKWOTabSheet* page = MainKWOPageControl->GetActivePage();
  std::size_t number = PageTable.size();
  // The table's size stands for "not found", as no valid index can reach it. The test for null
  // keeps a missing active page from matching an empty table entry.
  for (std::size_t i = 0; i < PageTable.size(); ++i)
    if (page != nullptr && PageTable[i] == page) number = i;
  if (number == PageTable.size()) {
    Application->MessageBox(AnsiString(u8"Неизвестный номер страницы приложения!"),
                            AnsiString(u8"Ошибка StartThread()!!!"), MB_ICONINFORMATION);
    return;
  }
  PageNumber = static_cast<std::uint16_t>(number);
  // Of the pages in the table only the multimeter's starts a measurement; for another one the call
  // ends silently.
  if (PageTable[number] != MultimeterKWOTabSheet) return;
  // Each way out of OnStartMainThread has to set this back to 1, the closing and the failing one
  // included, or the wait below would not end.
  CanStartMain.store(0, std::memory_order_release);
  PostMessageW(Handle(), WM_START_MAIN_THREAD, 0, 0);
  waitUntil([this] { return CanStartMain.load(std::memory_order_acquire) == 1; });
}

// Takes a snapshot of the settings, creates and starts the measurement thread, and waits for its
// first report. It normally runs inside the message loop of StartThread's wait.
void TMainForm::OnStartMainThread(TMessage&) {
  if (closing_) {
    CanStartMain.store(1, std::memory_order_release);  // a START that waits for it goes on
    return;
  }
  // Cleared before the thread is started; a later reset could erase what MainThreadStarted has
  // already stored.
  MainThreadRunning.store(0, std::memory_order_release);
  mainStarted_.store(false, std::memory_order_release);
  // What the thread copies as it starts, taken here on the window's thread.
  measurementStart_ = TMeasurementStart{};
  // MainThreadStarted uses this copy to decide whether MeasurementIdle is cleared, so the thread
  // need not ask the page control.
  measurementStart_.FirstPageActive = MainKWOPageControl->GetActivePageIndex() == 0;
  // The address of the window's handle and not its value. The thread stays tied to ModuleState,
  // which is one reason why FormClose stops it before the module is freed.
  measurementStart_.ModuleHandle = &ModuleState.ModuleHandle;
  measurementStart_.ComputationMode = ComputationMode;
  measurementStart_.AmplitudeType = AmplitudeType;
  measurementStart_.AmplitudeKind = AmplitudeKind;
  measurementStart_.MeasureCalibrationBlock = MeasureCalibrationBlock;
  try {
    // A factory, when set, supplies the thread in place of TMainThread. If it returns null, the
    // throw below leads to the same handling as a failed creation.
    mainThread_ =
        MainThreadFactory ? MainThreadFactory(PageNumber) : std::make_unique<TMainThread>(true, PageNumber, *this);
    if (!mainThread_) throw EThread("no measurement thread");
    // Attached before Start, because StopMainThread waits for what this handler does.
    mainThread_->OnTerminate = TNotifyEvent(this, &TMainForm::MainThreadTerminate);
    mainThread_->Start();
  } catch (const Exception&) {
    // Leaves no unstarted thread behind, so the StopMainThread in the coming close returns at its
    // first test.
    mainThread_.reset();
    // START's wait ends before the window closes.
    CanStartMain.store(1, std::memory_order_release);
    Application->MessageBox(AnsiString(u8"Не могу открыть поток 'MainThread'!"),
                            AnsiString(u8"Ошибка OnStartMainThread()!"), MB_OK);
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return;
  }
  // Finished covers a thread that ends without ever reporting. mainThread_ stays valid during the
  // wait, since StopMainThread returns at once while CanStartMain is 0.
  waitUntil([this] { return mainStarted_.load(std::memory_order_acquire) || mainThread_->Finished(); });
  CanStartMain.store(1, std::memory_order_release);
}

// Only lowers the flag. The thread object stays in mainThread_ until StopMainThread or the
// destructor resets it.
void TMainForm::MainThreadTerminate(TObject*) { MainThreadRunning.store(0, std::memory_order_release); }

// Ends the measurement thread and returns when it is gone. The order is fixed: wait for its start
// report, ask it to end, wait for its end, wait for its terminate handler, and only then free it.
void TMainForm::StopMainThread() {
  // Returns at once with no thread, and also while a start is under way, whose handler still uses
  // mainThread_.
  if (!mainThread_ || CanStartMain.load(std::memory_order_acquire) != 1) return;
  waitUntil([this] { return mainStarted_.load(std::memory_order_acquire) || mainThread_->Finished(); });
  mainThread_->Terminate();
  mainThread_->WaitFor();  // serves the thread's Synchronize calls meanwhile
  // The end of the thread alone is not enough: MainThreadTerminate must have lowered the flag too,
  // or StartThread would take the old measurement for a running one.
  waitUntil([this] { return MainThreadRunning.load(std::memory_order_acquire) == 0; });
  mainThread_.reset();
}

// A click first stops whatever runs; the button's position then tells whether it was a START
// (down) or a STOP (up). The guard is held through both waits, so handlers dispatched meanwhile
// that test it return at once.
void TMainForm::StartKWOSpeedButtonClick(TObject*) {
  if (UpdatingControls) return;
  UpdatingControls = true;
  const TScopeExit guard([this] { UpdatingControls = false; });
  StopMainThread();
  if (MainKWOPageControl->GetActivePageIndex() == 0 && StartMultimeterKWOSpeedButton->Down()) StartThread();
}

// ---------------------------------------------------------------------------------------------
// Application events and keys
// ---------------------------------------------------------------------------------------------

void TMainForm::ApplicationShortCut(TWMKey& message, bool& handled) {
  // The handler only collects the state and carries out the answer; the rules for the key are in
  // EscapeAction.
  TEscapeState state;
  state.UpdatingControls = UpdatingControls;
  state.InitThreadRunning = InitThreadRunning.load(std::memory_order_acquire) != 0;
  state.WaitActive = WaitActive();
  state.ActivePageIndex = MainKWOPageControl->GetActivePageIndex();
  state.MeasurementIdle = MeasurementIdle.load(std::memory_order_acquire) != 0;
  const TEscapeAction action = EscapeAction(message.CharCode, state);
  // Comes before the two actions below, which run further handlers and should find the guard as
  // the rules want it.
  if (action.ClearGuard) UpdatingControls = false;
  if (action.Handled) handled = true;
  // A close asked for while a handler waits is put off by FormCloseQuery and comes back through
  // closeIfDeferred.
  if (action.CloseWindow) Close();
  if (action.StopMeasurement) StopMainThread();
}

void TMainForm::ApplicationIdle(TObject*, bool&) {}

// While the application is in front, a value field takes the focus when the mouse is above it.
// EditsActive tells the row's own mouse handlers the same.
void TMainForm::ApplicationActivate(TObject*) {
  for (TZ83AdcChannelFrame* row : AdcChannelFrames) {
    if (row == nullptr) continue;
    row->EditsActive = 1;
    row->Value1KWOEdit->SetBoolean(FocusOnMouseAboveIndex, true);
    row->Value2KWOEdit->SetBoolean(FocusOnMouseAboveIndex, true);
  }
}

// The reverse of ApplicationActivate: with another application in front, moving the mouse across
// the window must not move the focus between the fields.
void TMainForm::ApplicationDeactivate(TObject*) {
  for (TZ83AdcChannelFrame* row : AdcChannelFrames) {
    if (row == nullptr) continue;
    row->EditsActive = 0;
    row->Value1KWOEdit->SetBoolean(FocusOnMouseAboveIndex, false);
    row->Value2KWOEdit->SetBoolean(FocusOnMouseAboveIndex, false);
  }
}

// Moves the hint to a place worked out from its size and the work area of the window's monitor.
void TMainForm::ApplicationShowHint(AnsiString& hintStr, bool&, THintInfo& hintInfo) {
  if (HintWindow != nullptr) {
    const TRect workArea = workAreaOf(HandleAllocated() ? Handle() : nullptr);
    // The measured size depends on the hint window's font, set in the constructor; the work area's
    // width is the limit for line breaks.
    const TRect rect = HintWindow->CalcHintRect(workArea.Width(), hintStr, hintInfo.HintData);
    hintInfo.HintPos = PlaceHint(hintInfo.HintPos, TSize(rect.Width(), rect.Height()), workArea);
  }
  hintInfo.HideTimeout = HintHideTimeout;
}

// Drops the guard before closing. FormCloseQuery still has its say and may put the close off.
void TMainForm::ApplicationExitClick(TObject*) {
  UpdatingControls = false;
  Close();
}

void TMainForm::MainKWOPageControlChange(TObject*) {}
void TMainForm::MainKWOPageControlChanging(TObject*, bool&) {}

// Refuses any page change while no module is configured. A change to the first page from another
// one stops the measurement and shows the start panel again.
void TMainForm::MainKWOPageControlChangingEx(TObject*, TKWOTabSheet* newPage, bool& cancel) {
  if (UpdatingControls) return;
  UpdatingControls = true;
  const TScopeExit guard([this] { UpdatingControls = false; });
  if (!configured()) {
    MainKWOPageControl->SetEnabled(true);
    // Lowered by hand before the box appears, because the box's own message loop dispatches other
    // handlers. The scope exit later stores the same value again.
    UpdatingControls = false;
    Application->MessageBox(AnsiString(u8"Нет открытого модуля! Поэтому данная опция не доступна!"),
                            AnsiString(u8"Внимание!!!"), MB_ICONINFORMATION);
    cancel = true;
    return;
  }
  if (newPage != nullptr && newPage->GetPageIndex() == 0 && MainKWOPageControl->GetActivePageIndex() != 0) {
    StopMainThread();
    StartMultimeterKWOSimplePanel->SetVisible(true);
  }
}

void TMainForm::CfgFileNameEditChange(TObject*) { CfgFileNameEdit->SetHint(CfgFileNameEdit->GetText()); }

void TMainForm::VerifySplitterMoved(TObject*) {
  CfgFileNameEdit->BeginUpdate();
  const TScopeExit end([this] { CfgFileNameEdit->EndUpdate(true); });
  CfgFileNameEdit->pSetText(CfgFileNameEdit->GetText());
}

// The running measurement is stopped and not started again; that takes a new START.
void TMainForm::AcfFilterFreqmeterKWOComboBoxChange(TObject*) {
  if (UpdatingControls) return;
  UpdatingControls = true;
  const TScopeExit guard([this] { UpdatingControls = false; });
  StopMainThread();
}

void TMainForm::DoNothing(TObject*) {}
void TMainForm::DoNothingWithIndex(TObject*, int) {}

// scrollRows stands first on purpose: with the operands swapped, an event already marked as
// handled would skip the scrolling.
void TMainForm::FormMouseWheelDown(TObject*, TShiftState, TPoint mousePos, bool& handled) {
  handled = scrollRows(mousePos, 1) || handled;
}

void TMainForm::FormMouseWheelUp(TObject*, TShiftState, TPoint mousePos, bool& handled) {
  handled = scrollRows(mousePos, -1) || handled;
}

// Tells whether the wheel turn was used. The box under the mouse only decides whether to scroll;
// what moves is the rows' scroll box. A step of 1 takes its bar from position 10 to 11, a step of
// -1 to 9.
bool TMainForm::scrollRows(TPoint mousePos, int step) {
  // The second argument lets disabled controls be found too, so the wheel also works while the
  // controls are disabled.
  auto* box = dynamic_cast<TKWOScrollBox*>(FindDragTarget(mousePos, true));
  // The window style shows whether the box has a vertical bar at the moment; without one the event
  // is left to others.
  if (box == nullptr || (GetWindowLongW(box->Handle(), GWL_STYLE) & WS_VSCROLL) == 0) return false;
  TControlScrollBar* bar = AdcIndividualParsKWOScrollBox->VertScrollBar();
  bar->SetPosition(bar->Position() + step);
  AdcIndividualParsKWOScrollBox->Update();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Dialogs: centred over the window when they show
// ---------------------------------------------------------------------------------------------

namespace {

// Stands in for a file dialog's own window procedure between DialogShow and DialogClose. It adds
// one step, the centring when the dialog is shown or hidden, and passes each message on.
LRESULT CALLBACK dialogWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* form = MainForm;
  // Null if the window is gone or the old procedure has not been stored yet; the default procedure
  // answers then.
  const auto old = form != nullptr ? reinterpret_cast<WNDPROC>(form->DialogOldWndProc) : nullptr;
  if (msg == WM_SHOWWINDOW && form != nullptr && form->HandleAllocated()) {
    RECT owner{}, dialog{};
    GetWindowRect(form->Handle(), &owner);
    GetWindowRect(window, &dialog);
    const TPoint at = CentreOver(TRect(owner.left, owner.top, owner.right, owner.bottom),
                                 TSize(dialog.right - dialog.left, dialog.bottom - dialog.top));
    // Only the position changes: size, stacking order and activation stay as the dialog has them.
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The message goes on after the move as well, since the dialog's behaviour lives in the old
  // procedure.
  return old != nullptr ? CallWindowProcW(old, window, msg, wParam, lParam)
                        : DefWindowProcW(window, msg, wParam, lParam);
}

}  // namespace

void TMainForm::DialogShow(TObject* sender) {
  auto* dialog = dynamic_cast<TCommonDialog*>(sender);
  if (dialog == nullptr || dialog->Handle() == nullptr) return;
  // The window to move is the parent of the handle the dialog component gives, so that one gets
  // the new procedure.
  DialogHandle = GetParent(dialog->Handle());
  // A second replacement while the first is in place would store dialogWndProc as its own old
  // procedure, and passing a message on would then call itself without end.
  if (DialogHandle == nullptr || DialogWndProcInstance != nullptr) return;
  DialogWndProcInstance = reinterpret_cast<void*>(&dialogWndProc);
  DialogOldWndProc = reinterpret_cast<void*>(
      SetWindowLongPtrW(DialogHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&dialogWndProc)));
}

// Puts the old procedure back if the dialog's window still exists, and clears the three fields
// either way, so that the next dialog can be taken over by DialogShow.
void TMainForm::DialogClose(TObject*) {
  if (DialogHandle != nullptr && DialogOldWndProc != nullptr && IsWindow(DialogHandle))
    SetWindowLongPtrW(DialogHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DialogOldWndProc));
  DialogWndProcInstance = nullptr;
  DialogOldWndProc = nullptr;
  DialogHandle = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------------------------

void TMainForm::FormCloseQuery(TObject*, bool& canClose) {
  // A close while the start-up thread runs, a handler waits or a thread's dialog shows comes back
  // once they are done.
  if (InitThreadRunning.load(std::memory_order_acquire) != 0 || !initEnded_.load(std::memory_order_acquire) ||
      WaitActive() || threadDialogs_ > 0) {
    // Remembers the refused close for closeIfDeferred, so the user need not ask twice.
    closeDeferred_ = true;
    canClose = false;
  }
}

// Shuts down in a fixed order: save the settings, stop the measurement, then close and free the
// module. The second and later calls return at once.
void TMainForm::FormClose(TObject*, TCloseAction&) {
  if (closing_) return;
  // Set before anything else, because StopMainThread processes messages while it waits. A queued
  // START or device search would otherwise begin again in the middle of closing.
  closing_ = true;
  UpdatingControls = true;
  const TScopeExit guard([this] { UpdatingControls = false; });
  // Done while the settings object and the module's state are still in place; both are given up
  // below.
  if (AutoSaveSettingsKWOCheckBox->Checked()) SaveIniFile(SettingsFilePath());
  IniFile.reset();
  // Must come before the module is closed, since the measurement thread works with the same
  // handle.
  StopMainThread();
  if (ModuleState.ModuleHandle != nullptr) {
    DeviceApi().Q717_Close(ModuleState.ModuleHandle);
    DeviceApi().Q717_Free(ModuleState.ModuleHandle);
    // Null marks the handle as given up, so it cannot be closed or freed twice.
    ModuleState.ModuleHandle = nullptr;
  }
  // No handler that comes later reaches the module; nothing measures or searches again.
  ModuleState.ModuleStatus = msNone;
}

void TMainForm::reportBox(const AnsiString& text, const AnsiString& caption) {
  Application->MessageBox(text, caption, MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------------------------
// The view of the threads
// ---------------------------------------------------------------------------------------------

void TMainForm::InitThreadStarted() {
  // The order matters. The window's wait ends when it sees initStarted_ and then allows new start
  // messages; by that time InitThreadRunning must already read 1, or a second thread could be
  // started beside this one.
  InitThreadRunning.store(1, std::memory_order_release);
  initStarted_.store(true, std::memory_order_release);
}

// The measurement thread's first report. It hands the snapshot from OnStartMainThread back by
// value, so the thread works with its own copy.
TMeasurementStart TMainForm::MainThreadStarted() {
  if (measurementStart_.FirstPageActive) MeasurementIdle.store(0, std::memory_order_release);
  MainThreadRunning.store(1, std::memory_order_release);
  // Stored last, because it releases the waiting window, which must then find the two flags above
  // up to date.
  mainStarted_.store(true, std::memory_order_release);
  return measurementStart_;
}

void TMainForm::SetPopupMenuAutoPopup(bool autoPopup) {
  if (PopupMenu() != nullptr) PopupMenu()->SetAutoPopup(autoPopup);
}

// Returns the cursor used before, so the caller can put it back with a second call.
std::int16_t TMainForm::SetScreenCursor(std::int16_t cursor) {
  const auto old = static_cast<std::int16_t>(Screen->Cursor());
  Screen->SetCursor(static_cast<TCursor>(cursor));
  return old;
}

void TMainForm::SetActivePageIndex(int index) {
  // The page control's changing handler would refuse a page while no module is configured.
  const bool held = UpdatingControls;
  // The old value is kept and restored, not simply cleared, since the call may come while another
  // handler holds the guard.
  UpdatingControls = true;
  const TScopeExit restore([this, held] { UpdatingControls = held; });
  MainKWOPageControl->SetActivePageIndex(index);
}

// Translates the threads' names for controls into the window's components. The callers use the
// result without a test for null, so a new TViewControl value needs its case here.
TControl* TMainForm::viewControl(TViewControl control) {
  switch (control) {
    case TViewControl::MainKWOPageControl: return MainKWOPageControl;
    case TViewControl::MainKWOPageControlPage0: return MultimeterKWOTabSheet;
    case TViewControl::MainKWOSimplePanel: return MainKWOSimplePanel;
    case TViewControl::ModuleDetectionKWOGroupBox: return ModuleDetectionKWOGroupBox;
    case TViewControl::FindDeviceKWOButton: return FindDeviceKWOButton;
    case TViewControl::SelectedModuleKWOSimplePanel: return SelectedModuleKWOSimplePanel;
    case TViewControl::SaveSettingsButton: return SaveSettingsButton;
    case TViewControl::StartMultimeterKWOSimplePanel: return StartMultimeterKWOSimplePanel;
    case TViewControl::StartMultimeterKWOSpeedButton: return StartMultimeterKWOSpeedButton;
    case TViewControl::MultimeterKWOSimplePanel: return MultimeterKWOSimplePanel;
    case TViewControl::AdcStreamKWOSimplePanel: return AdcStreamKWOSimplePanel;
    case TViewControl::AdcGroupParsKWOGroupBox: return AdcGroupParsKWOGroupBox;
    case TViewControl::AdcIndividualParsKWOGroupBox: return AdcIndividualParsKWOGroupBox;
    case TViewControl::AdcIndividualParsKWOScrollBox: return AdcIndividualParsKWOScrollBox;
    case TViewControl::AdcIndividualParsKWOSimplePanel: return AdcIndividualParsKWOSimplePanel;
  }
  return nullptr;
}

void TMainForm::SetControlEnabled(TViewControl control, bool enabled) { viewControl(control)->SetEnabled(enabled); }

void TMainForm::SetControlVisible(TViewControl control, bool visible) { viewControl(control)->SetVisible(visible); }

void TMainForm::EnableControlTree(TViewControl control, bool enabled) {
  TControl* target = viewControl(control);
  EnableChildControls(target, enabled);
  target->Repaint();
}

bool TMainForm::AutoSaveChecked() { return AutoSaveSettingsKWOCheckBox->Checked(); }

// With nothing selected, or an index beyond the list, Text stays empty; ItemIndex is returned as
// it was read.
TModuleChoice TMainForm::ModuleChoice() {
  TModuleChoice choice;
  choice.ItemIndex = ModulesComboBox->ItemIndex();
  if (choice.ItemIndex >= 0 && choice.ItemIndex < ModulesComboBox->Items()->Count())
    choice.Text = ModulesComboBox->Items()->Strings(choice.ItemIndex);
  return choice;
}

// The selection is set after the items are in, as an index has no meaning for an empty list. An
// itemIndex of -1 leaves nothing selected.
void TMainForm::SetModuleList(const std::vector<AnsiString>& items, int itemIndex) {
  ModulesComboBox->Items()->Clear();
  for (const AnsiString& item : items) ModulesComboBox->Items()->Add(item);
  ModulesComboBox->SetItemIndex(itemIndex);
}

void TMainForm::SetModuleStatusLed(TColor brushColor, const AnsiString& hint) {
  ModuleStatusLed->Brush()->SetColor(brushColor);
  ModuleStatusLed->SetHint(hint);
}

void TMainForm::SetCaption(const AnsiString& caption, const AnsiString& title) {
  // The two-argument SetCaption of this class hides the inherited one, hence the explicit TForm.
  TForm::SetCaption(caption);
  Application->SetTitle(title);
}

AnsiString TMainForm::ProgramFileName() { return Application->ExeName(); }

// Gives nothing if no version information is found; otherwise only the first two parts of the
// number are passed on.
std::optional<TProgramVersion> TMainForm::ProgramVersion() {
  VxVersionInfo->SetFileName("");
  if (!VxVersionInfo->HaveInfo()) return std::nullopt;
  const TVxVersionNumber v = VxVersionInfo->GetFileVersionNumber();
  return TProgramVersion{v.V1, v.V2};
}

// A missing coordinate keeps the window's current one. With top 100, no left, and a window 800 by
// 600 at left 300, the rectangle runs from 300 to 1100 and from 100 to 700. The nearest monitor is
// used because a saved place may lie on a screen that is no longer there.
void TMainForm::SetWindowPosition(std::optional<int> top, std::optional<int> left) {
  if (!top && !left) return;
  const TRect saved = Bounds(left.value_or(Left()), top.value_or(Top()), Width(), Height());
  const TPoint kept = KeptOnWorkArea(saved, workAreaNearest(saved));
  SetBounds(kept.x, kept.y, Width(), Height());
}

// Copies the settings out of the controls and fields into one value. It reads controls, so it has
// to run on the window's thread; the copy does not change when the user goes on working.
TMeasurementSettings TMainForm::MeasurementSettings() {
  TMeasurementSettings s;
  s.ConnectionMode = CommonInputConnectionModeKWOComboBox->ItemIndex();
  s.AllChannels = AllChannelsKWOCheckBox->Checked();
  for (int i = 0; i < ChannelRows; ++i) {
    // No test for null is needed: the constructor has filled every row before a start message can
    // be handled.
    TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(i)];
    TChannelRowState& r = s.Rows[static_cast<std::size_t>(i)];
    r.PanelEnabled = row->Z83AdcChannelKWOSimplePanel->Enabled();
    r.Checked = row->ChannelNumberKWOCheckBox->Checked();
    // An index of -1 means that the row has no range selected; the same goes for the method below.
    r.Range = row->InputRangeKWOComboBox->ItemIndex();
    r.Method = row->ComputationMethodKWOComboBox->ItemIndex();
    r.Value1Enabled = row->Value1KWOEdit->Enabled();
    r.Value2Enabled = row->Value2KWOEdit->Enabled();
  }
  s.MaxAcquisitionTime = MaxAcquisitionTime;
  s.AdcRate = AdcRate;
  s.KadrRate = KadrRate;
  s.AmplitudeType = AmplitudeType;
  s.AmplitudeKind = AmplitudeKind;
  s.DcFormats = DcFormats;
  s.AcFormats = AcFormats;
  s.FrFormats = FrFormats;
  s.Codes = ChannelCodes;
  return s;
}

void TMainForm::SetStartButton(const AnsiString& caption, TColor fontColor, bool release) {
  StartMultimeterKWOSpeedButton->SetCaption(caption);
  StartMultimeterKWOSpeedButton->Font()->SetColor(fontColor);
  // Without release only the look changes, and the button stays pressed or not, as it was.
  if (release) StartMultimeterKWOSpeedButton->SetPressed(false);
}

void TMainForm::SetAcquisitionTimeText(const AnsiString& text) { AcquisitionTimeKWOLabel->SetCaption(text); }

void TMainForm::SetAdcFlashLed(bool lit) { AdcFlashLed->ChangeValue(lit); }

// A channel outside 0 to ChannelRows - 1 is ignored. Field 1 is the row's first value, and any
// other number goes to the second: channel 0 with field 2 writes Value2KWOEdit of the first row.
void TMainForm::SetValueText(int channel, int field, const AnsiString& text) {
  if (channel < 0 || channel >= ChannelRows) return;
  TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(channel)];
  (field == 1 ? row->Value1KWOEdit : row->Value2KWOEdit)->pSetText(text);
}

// Sets the flag whether or not MainThreadStarted had cleared it, which it does only for the first
// page.
void TMainForm::MeasurementEnded() { MeasurementIdle.store(1, std::memory_order_release); }

int TMainForm::ShowMessageDialog(const TThreadDialogRequest& request) {
  // Closing now would stop the measurement thread, which waits in Synchronize for this dialog's
  // answer: the close comes back once the dialog is answered. So would any handler that stops
  // it (a STOP click or a settings change queued before the dialog showed, which its modal loop
  // dispatches): they return at once under the guard, as while any handler runs.
  int result = 0;
  {
    // Counted, so that with overlapping dialogs the close stays put off until the last one is
    // answered.
    ++threadDialogs_;
    // The thread may ask while a handler holds the guard, so the earlier value is restored
    // afterwards and not simply false.
    const bool held = UpdatingControls;
    UpdatingControls = true;
    const TScopeExit shown([this, held] {
      --threadDialogs_;
      UpdatingControls = held;
    });
    result = BuildMessageDialog(request, this);
  }
  // Stands outside the block, after the count has been lowered; inside it the test would still see
  // this dialog and post nothing.
  closeIfDeferred();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Published fields and handlers
// ---------------------------------------------------------------------------------------------

void TMainForm::Publish(TPublisher<TMainForm>& p) {
  // Ties the names in the form file to the members. The strings must match the form file letter by
  // letter, so a component renamed there has to be renamed here as well.
  p.Field("SelectedModuleKWOSimplePanel", &TMainForm::SelectedModuleKWOSimplePanel);
  p.Field("ModuleDetectionKWOGroupBox", &TMainForm::ModuleDetectionKWOGroupBox);
  p.Field("ModulesComboBox", &TMainForm::ModulesComboBox);
  p.Field("FindDeviceKWOButton", &TMainForm::FindDeviceKWOButton);
  p.Field("ModuleStatusLed", &TMainForm::ModuleStatusLed);
  p.Field("Bevel3", &TMainForm::Bevel3);
  p.Field("GeneratorStatusLed", &TMainForm::GeneratorStatusLed);
  p.Field("MultimeterStatusLed", &TMainForm::MultimeterStatusLed);
  p.Field("StartMultimeterKWOSimplePanel", &TMainForm::StartMultimeterKWOSimplePanel);
  p.Field("StartMultimeterKWOSpeedButton", &TMainForm::StartMultimeterKWOSpeedButton);
  p.Field("AdcFlashLed", &TMainForm::AdcFlashLed);
  p.Field("SaveIniSettingKWOGroupBox", &TMainForm::SaveIniSettingKWOGroupBox);
  p.Field("AutoSaveSettingsKWOCheckBox", &TMainForm::AutoSaveSettingsKWOCheckBox);
  p.Field("SaveSettingsButton", &TMainForm::SaveSettingsButton);
  p.Field("MainKWOSimplePanel", &TMainForm::MainKWOSimplePanel);
  p.Field("MainKWOPageControl", &TMainForm::MainKWOPageControl);
  p.Field("MultimeterKWOTabSheet", &TMainForm::MultimeterKWOTabSheet);
  p.Field("MultimeterKWOSimplePanel", &TMainForm::MultimeterKWOSimplePanel);
  p.Field("AdcStreamKWOSimplePanel", &TMainForm::AdcStreamKWOSimplePanel);
  p.Field("AdcGroupParsKWOGroupBox", &TMainForm::AdcGroupParsKWOGroupBox);
  p.Field("ChannelCommonParsKWOSimplePanel", &TMainForm::ChannelCommonParsKWOSimplePanel);
  p.Field("AllChannelsKWOCheckBox", &TMainForm::AllChannelsKWOCheckBox);
  p.Field("CommonInputConnectionModeKWOComboBox", &TMainForm::CommonInputConnectionModeKWOComboBox);
  p.Field("CommonInputRangeKWOComboBox", &TMainForm::CommonInputRangeKWOComboBox);
  p.Field("CommonComputationMethodKWOComboBox", &TMainForm::CommonComputationMethodKWOComboBox);
  p.Field("CommonParsKWOSimplePanel", &TMainForm::CommonParsKWOSimplePanel);
  p.Field("AdcRateKWOEdit", &TMainForm::AdcRateKWOEdit);
  p.Field("KadrRateKWOLabel", &TMainForm::KadrRateKWOLabel);
  p.Field("AcquisitionTimeKWOSimplePanel", &TMainForm::AcquisitionTimeKWOSimplePanel);
  p.Field("AcquisitionTimeKWOLabel", &TMainForm::AcquisitionTimeKWOLabel);
  p.Field("ComputationInfoKWOSimplePanel", &TMainForm::ComputationInfoKWOSimplePanel);
  p.Field("ComputationModeLabKWOLabel", &TMainForm::ComputationModeLabKWOLabel);
  p.Field("AmplitudeTypeLabKWOLabel", &TMainForm::AmplitudeTypeLabKWOLabel);
  p.Field("AmplitudeKindLabKWOLabel", &TMainForm::AmplitudeKindLabKWOLabel);
  p.Field("AdcIndividualParsKWOGroupBox", &TMainForm::AdcIndividualParsKWOGroupBox);
  p.Field("AdcIndividualParsKWOScrollBox", &TMainForm::AdcIndividualParsKWOScrollBox);
  p.Field("AdcIndividualParsKWOSimplePanel", &TMainForm::AdcIndividualParsKWOSimplePanel);
  p.Field("DacAndEquipmentKWOSimplePanel", &TMainForm::DacAndEquipmentKWOSimplePanel);
  p.Field("DacSamplesKWOGroupBox", &TMainForm::DacSamplesKWOGroupBox);
  p.Field("Dac1ValueKWOEdit", &TMainForm::Dac1ValueKWOEdit);
  p.Field("Dac2ValueKWOEdit", &TMainForm::Dac2ValueKWOEdit);
  p.Field("EquipmentKWOSimplePanel", &TMainForm::EquipmentKWOSimplePanel);
  p.Field("GeneratorKWOGroupBox", &TMainForm::GeneratorKWOGroupBox);
  p.Field("SignalAmpltudeGeneratorKWOEdit", &TMainForm::SignalAmpltudeGeneratorKWOEdit);
  p.Field("SignalAmpltudeGeneratorLabKWOLabel", &TMainForm::SignalAmpltudeGeneratorLabKWOLabel);
  p.Field("SignalFrequencyGeneratorKWOEdit", &TMainForm::SignalFrequencyGeneratorKWOEdit);
  p.Field("VoltmeterKWOGroupBox", &TMainForm::VoltmeterKWOGroupBox);
  p.Field("CorrectionFactorsKWOTabSheet", &TMainForm::CorrectionFactorsKWOTabSheet);
  p.Field("VerificationKWOTabSheet", &TMainForm::VerificationKWOTabSheet);
  p.Field("AutoCalibrationKWOTabSheet", &TMainForm::AutoCalibrationKWOTabSheet);
  p.Field("CfgFileNameEdit", &TMainForm::CfgFileNameEdit);
  p.Field("VerifySplitter", &TMainForm::VerifySplitter);
  p.Field("RebootDeviceMenuItem", &TMainForm::RebootDeviceMenuItem);
  p.Field("SaveDefaultSettings", &TMainForm::SaveDefaultSettings);
  p.Field("SaveCurrentSettings", &TMainForm::SaveCurrentSettings);
  p.Field("AboutProgram", &TMainForm::AboutProgram);
  p.Field("ApplicationExit", &TMainForm::ApplicationExit);
  p.Field("VxVersionInfo", &TMainForm::VxVersionInfo);
  p.Field("OpenFileKWOOpenDialog", &TMainForm::OpenFileKWOOpenDialog);
  p.Field("SaveFileKWOSaveDialog", &TMainForm::SaveFileKWOSaveDialog);
  // From here on the names of event handlers. The empty ones are bound too, because the form file
  // refers to them by name.
  p.Handler("FormCreate", &TMainForm::FormCreate);
  p.Handler("FormActivate", &TMainForm::FormActivate);
  p.Handler("FormShow", &TMainForm::FormShow);
  p.Handler("FormResize", &TMainForm::FormResize);
  p.Handler("FormClose", &TMainForm::FormClose);
  p.Handler("FormCloseQuery", &TMainForm::FormCloseQuery);
  p.Handler("FormDestroy", &TMainForm::FormDestroy);
  p.Handler("FormMouseWheelDown", &TMainForm::FormMouseWheelDown);
  p.Handler("FormMouseWheelUp", &TMainForm::FormMouseWheelUp);
  p.Handler("StartKWOSpeedButtonClick", &TMainForm::StartKWOSpeedButtonClick);
  p.Handler("ApplicationExitClick", &TMainForm::ApplicationExitClick);
  p.Handler("AutoSaveSettingsKWOCheckBoxChange", &TMainForm::AutoSaveSettingsKWOCheckBoxChange);
  p.Handler("SaveSettingsButtonClick", &TMainForm::SaveSettingsButtonClick);
  p.Handler("SaveDefaultSettingsClick", &TMainForm::SaveDefaultSettingsClick);
  p.Handler("SaveCurrentSettingsClick", &TMainForm::SaveCurrentSettingsClick);
  p.Handler("FindDeviceKWOButtonClick", &TMainForm::FindDeviceKWOButtonClick);
  p.Handler("ModulesComboBoxChange", &TMainForm::ModulesComboBoxChange);
  p.Handler("AllChannelsKWOCheckBoxChange", &TMainForm::AllChannelsKWOCheckBoxChange);
  p.Handler("CommonInputRangeKWOComboBoxChange", &TMainForm::CommonInputRangeKWOComboBoxChange);
  p.Handler("CommonComputationMethodKWOComboBoxChange", &TMainForm::CommonComputationMethodKWOComboBoxChange);
  p.Handler("CommonInputConnectionModeKWOComboBoxChange", &TMainForm::CommonInputConnectionModeKWOComboBoxChange);
  p.Handler("CommonKWOEditChange", &TMainForm::CommonKWOEditChange);
  p.Handler("CommonKWOEditKeyPress", &TMainForm::CommonKWOEditKeyPress);
  p.Handler("MainKWOPageControlChange", &TMainForm::MainKWOPageControlChange);
  p.Handler("MainKWOPageControlChanging", &TMainForm::MainKWOPageControlChanging);
  p.Handler("MainKWOPageControlChangingEx", &TMainForm::MainKWOPageControlChangingEx);
  p.Handler("AcfFilterFreqmeterKWOComboBoxChange", &TMainForm::AcfFilterFreqmeterKWOComboBoxChange);
  p.Handler("DialogShow", &TMainForm::DialogShow);
  p.Handler("DialogClose", &TMainForm::DialogClose);
  p.Handler("CfgFileNameEditChange", &TMainForm::CfgFileNameEditChange);
  p.Handler("VerifySplitterMoved", &TMainForm::VerifySplitterMoved);
  // The hidden pages' handlers, which do nothing.
  p.Handler("SaveCalibrCoefsToFactoryFlashKWOButtonClick", &TMainForm::DoNothing);
  p.Handler("SaveCalibrCoefsToFileKWOButtonClick", &TMainForm::DoNothing);
  p.Handler("RefreshCalibrCoefsFromFactoryFlashKWOButtonClick", &TMainForm::DoNothing);
  p.Handler("RefreshCalibrCoefsFromFileKWOButtonClick", &TMainForm::DoNothing);
  p.Handler("ResetCorrectionCoeffsKWOButtonClick", &TMainForm::DoNothing);
  p.Handler("EnaGenerator50OhnKWOCheckBoxChange", &TMainForm::DoNothing);
  p.Handler("LoadFromFileVerifyTreeViewButtonClick", &TMainForm::DoNothing);
  p.Handler("SaveToFileVerifyTreeViewButtonClick", &TMainForm::DoNothing);
  p.Handler("FullCollapseButtonClick", &TMainForm::DoNothing);
  p.Handler("FullExpandButtonClick", &TMainForm::DoNothing);
  p.Handler("EnaWriteLogFileKWOCheckBoxChange", &TMainForm::DoNothing);
  p.Handler("ComputationModeLabKWOLabelDblClick", &TMainForm::DoNothing);
  p.Handler("AmplitudeTypeLabKWOLabelDblClick", &TMainForm::DoNothing);
  p.Handler("AmplitudeKindLabKWOLabelDblClick", &TMainForm::DoNothing);
  // These events pass an index along with the sender, so they need the handler with the second
  // parameter.
  p.Handler("GeneratorChannelStateKWORadioGroupChange", &TMainForm::DoNothingWithIndex);
  p.Handler("GeneratorLoadKWORadioGroupChange", &TMainForm::DoNothingWithIndex);
  p.Handler("AcDcVoltmeterModeKWORadioGroupChange", &TMainForm::DoNothingWithIndex);
  p.Handler("EnaAutoCalibrationKWOCheckGroupChange", &TMainForm::DoNothingWithIndex);
}
