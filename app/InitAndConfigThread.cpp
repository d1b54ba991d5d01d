// The start-up thread's steps.
#include "app/InitAndConfigThread.h"

#include <cstring>
#include <new>

#include "app/DeviceApi.h"
#include "app/Settings.h"

namespace {

// A serial of the list, read no further than its slot.
AnsiString serialOf(const char (&slot)[32]) { return AnsiString(slot, static_cast<int>(strnlen(slot, sizeof slot))); }

// OpenAndSetupModule searches the chosen entry's text for "Z83", so that word must stay in it.
AnsiString moduleEntry(const AnsiString& serial) { return " Z83 (S/N "_a + serial + ")"; }

AnsiString openFailedText(const AnsiString& serial) {
  return "Ошибка установления связи с модулем\nZ83 (S/N "_a + serial + ")";
}

// The model word a module reports, read no further than its field.
AnsiString deviceNameOf(const TDeviceInfo& info) {
  return AnsiString(info.DeviceName, static_cast<int>(strnlen(info.DeviceName, sizeof info.DeviceName)));
}

// Takes the three upper bytes in decimal and drops the lowest: 0x02050A07 gives "2.5.10".
AnsiString firmwareText(std::uint32_t version) {
  return IntToStr(static_cast<int>(version >> 24 & 0xFF)) + "." + IntToStr(static_cast<int>(version >> 16 & 0xFF)) +
         "." + IntToStr(static_cast<int>(version >> 8 & 0xFF));
}

}  // namespace

TInitAndConfigThread::TInitAndConfigThread(bool CreateSuspended, int StartMode, bool FirstStart, TMainWindowView& View)
    : TThread(CreateSuspended), FirstStart(FirstStart), StartMode(StartMode), view_(View), module_(View.Module()) {
  // Set before Start, because a short run could otherwise end before the flag is in place.
  SetFreeOnTerminate(true);
  // Last in the constructor: Execute may begin at once and uses the members set above. Without
  // CreateSuspended the object may already be gone when the caller gets its pointer.
  if (!CreateSuspended) Start();
}

TInitAndConfigThread::~TInitAndConfigThread() = default;

void TInitAndConfigThread::sync(void (TInitAndConfigThread::*step)()) { Synchronize(TThreadMethod(this, step)); }

// The text travels in a member because a synchronized step takes no argument. Steps that already
// run on the user-interface thread, such as discover, call this too, so Synchronize has to work
// from there as well.
void TInitAndConfigThread::reportError(const AnsiString& Text) {
  ErrorText = Text;
  sync(&TInitAndConfigThread::ShowThreadError);
}

// Runs the steps in order, with ErrorFlag as the gate between them. The normal path and both
// handlers each end in FinishInitView, which gives back the cursor and the controls that
// InitApplicationView took away.
void TInitAndConfigThread::Execute() {
  try {
    InitThreadStarted();
    Pause(100);
    // InitApplicationView may already have reported an error about the settings file; then no
    // module is touched.
    if (!ErrorFlag) {
      sync(&TInitAndConfigThread::RestoreMainPanelPosition);
      Pause(100);
      if (StartMode == 1) {
        sync(&TInitAndConfigThread::DiscoverModules);
        Pause(100);
        // The discovery ran on the user-interface thread: its results are ordered before this by
        // Synchronize.
        if (!ErrorFlag && module_.ModuleStatus == msOpened) {
          OpenAndSetupModule();
          Pause(100);
        }
        // Shown after a failure too: ModuleStatus is then not msConfigured, so the caption and the
        // red LED tell the result.
        Synchronize(TThreadMethod::FromFunction([this] { ShowVersionAndStatus(true); }));
        Pause(100);
      } else if (StartMode % 2 != 0) {
        // Negative odd values come here as well: -1 % 2 is -1, which the test against 0 accepts,
        // where a test against 1 would not.
        OpenAndSetupModule();
        Pause(100);
        Synchronize(TThreadMethod::FromFunction([this] { ShowVersionAndStatus(true); }));
        Pause(100);
      }
      if (!ErrorFlag) {
        sync(&TInitAndConfigThread::InitApplicationParameters);
        Pause(100);
      }
    }
    sync(&TInitAndConfigThread::FinishInitView);
  } catch (const EConvertError&) {
    // The class library reads and writes numbers with '.' whatever the locale: there is no
    // separator to set back.
    reportError("Ошибка преобразования строки в число!!!\nТекущий сепаратор '"_a + DecimalSeparator + "'.");
    // The module's status is left as it is here, so a module configured before a bad number was
    // met in the settings still gets its controls.
    sync(&TInitAndConfigThread::FinishInitView);
  } catch (...) {
    reportError("Опаньки!!! Поймали неустранимое исключение!!!\nСрочно сообщите разработчику!"_a);
    // Must come before FinishInitView, which chooses the controls to enable by ModuleStatus.
    module_.ClearStatus();
    sync(&TInitAndConfigThread::FinishInitView);
  }
}

// ---- Step 1 ----------------------------------------------------------------------------------

void TInitAndConfigThread::InitThreadStarted() {
  // First, so that the window's wait ends even when the run is short.
  view_.InitThreadStarted();
  Synchronize(TThreadMethod::FromFunction([this] { view_.SetPopupMenuAutoPopup(false); }));
  // Cleared before the first step that can report an error; any later and an error of
  // InitApplicationView would be lost.
  ErrorFlag = false;
  Pause(50);
  sync(&TInitAndConfigThread::InitApplicationView);
  Pause(100);
}

void TInitAndConfigThread::InitApplicationView() {
  view_.SetControlEnabled(TViewControl::MainKWOPageControl, false);
  // Kept for FinishInitView, which puts this cursor back.
  SavedCursor = view_.SetScreenCursor(HourGlassCursor);
  view_.SetActivePageIndex(0);
  view_.SetControlVisible(TViewControl::StartMultimeterKWOSimplePanel, false);
  // Copied here, on the user-interface thread, so that OpenAndSetupModule need not read the
  // controls from its own thread. It must also precede ShowVersionAndStatus(false), which empties
  // the list with StartMode 1.
  choice_ = view_.ModuleChoice();
  if (!OpenSettingsFile()) return;

  const auto savedInFile = [this] {
    return IniFile ? IniFile->ReadString(DetectionSection, SerialKey, AnsiString()) : AnsiString();
  };
  // On later starts the entry selected in the window wins over the file; an ItemIndex of -1
  // (nothing selected) falls back to the file.
  if (FirstStart) SavedSerial = savedInFile();
  else if (choice_.ItemIndex >= 0 && choice_.ItemIndex < MaxModules)
    SavedSerial = serialOf(module_.SerialList[choice_.ItemIndex]);
  else SavedSerial = savedInFile();

  if (StartMode == 1) {
    EnableMainControls(false);
    module_.ClearStatus();
    ShowVersionAndStatus(false);
  } else if (StartMode % 2 != 0) {
    EnableMainControls(false);
    // SerialList has to survive in this mode: no discovery refills it, and OpenAndSetupModule
    // opens the slot that choice_ names.
    module_.ModuleStatus = msNone;
    ShowVersionAndStatus(false);
  }
}

// Gives an open IniFile and true, or a null IniFile and false. A missing file is first created
// empty and then filled by the window.
bool TInitAndConfigThread::OpenSettingsFile() {
  IniFile.reset();
  const AnsiString fileName = ExtractFileDir(view_.ProgramFileName()) + PathDelim + SettingsFileName;
  if (!FileExists(fileName)) {
    const THandle file = FileCreate(fileName);
    if (file == InvalidHandle) {
      reportError("Не могу создать файл настроек!"_a);
      return false;
    }
    // Closed before the window fills the file, which it is given by name and not by handle.
    FileClose(file);
    if (!view_.CreateDefaultIniFile(fileName)) return false;  // the window has reported it
  }
  try {
    IniFile = OpenSettingsToRead(fileName);  // also a file an editor saved as UTF-8
  } catch (const std::bad_alloc&) {
    reportError("Не могу выделить память под файл настроек!"_a);
    return false;
  }
  return true;
}

// ---- Steps 3 and 4 ---------------------------------------------------------------------------

void TInitAndConfigThread::RestoreMainPanelPosition() {
  if (!FirstStart || !IniFile) return;
  // -1 stands for a missing key, so a stored -1 counts as missing too. The two are independent:
  // Top 100 without Left passes 100 and nullopt.
  const int top = IniFile->ReadInteger(AppSection, TopKey, -1);
  const int left = IniFile->ReadInteger(AppSection, LeftKey, -1);
  view_.SetWindowPosition(top != -1 ? std::optional<int>(top) : std::nullopt,
                          left != -1 ? std::optional<int>(left) : std::nullopt);
}

void TInitAndConfigThread::EnableMainControls(bool Enable) {
  view_.EnableControlTree(TViewControl::ModuleDetectionKWOGroupBox, Enable);
  view_.EnableControlTree(TViewControl::MainKWOSimplePanel, Enable);
}

void TInitAndConfigThread::DiscoverModules() {
  if (discover()) module_.ModuleStatus = msOpened;
}

// Finds the modules, selects the one with SavedSerial or else the first, and opens it. True only
// when the module is open; DiscoverModules turns that into msOpened.
bool TInitAndConfigThread::discover() {
  const TDeviceApi& api = DeviceApi();
  // The list and choice_ are emptied first, so that an early return leaves no module of an earlier
  // search selected.
  view_.SetModuleList({}, -1);
  choice_ = TModuleChoice();
  if (module_.ModuleHandle == nullptr) {
    // The descriptor is made once and kept in the module state for later runs.
    module_.ModuleHandle = api.Q717_Create();
    if (module_.ModuleHandle == nullptr) return false;
  } else {
    api.Q717_Close(module_.ModuleHandle);  // a module it held; the descriptor stays
  }

  std::uint32_t count = 0;
  // With a null list the call only gives the number of modules; the second call below fetches the
  // serials.
  if (api.Z83_UsbGetSerialList(nullptr, 0, 0, &count) < 0) return false;
  if (count == 0) {
    reportError("Не могу найти ни одного изделия типа Z83!!!"_a);
    return false;
  }
  // Checked before the second call, which writes count slots into an array of fixed size.
  if (count > static_cast<std::uint32_t>(MaxModules)) {
    reportError("Превышено максимальноо возможное кол-во обнаруженных изделий типа Z83!!!"_a);
    return false;
  }
  std::memset(module_.SerialList, 0, sizeof module_.SerialList);
  const std::int32_t written = api.Z83_UsbGetSerialList(module_.SerialList, count, 0, nullptr);
  // The number of modules can change between the two calls: with 2 counted and 1 written the
  // search ends. The sign is tested first, as a negative code would turn into a large unsigned
  // number.
  if (written < 0 || static_cast<std::uint32_t>(written) != count) return false;

  std::vector<AnsiString> items;
  int chosen = -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Z83_OpenUsb gets the slot itself below, so it needs an end even when the serial fills it.
    module_.SerialList[i][sizeof module_.SerialList[i] - 1] = '\0';  // a serial is at most 31 characters
    const AnsiString serial = serialOf(module_.SerialList[i]);
    items.push_back(moduleEntry(serial));
    if (chosen < 0 && serial == SavedSerial) chosen = static_cast<int>(i);
  }
  // Slot 0 exists, since a count of 0 has returned above.
  if (chosen < 0) chosen = 0;
  // From here on SavedSerial is the module really selected, which the caption and the error text
  // name.
  SavedSerial = serialOf(module_.SerialList[chosen]);
  view_.SetModuleList(items, chosen);
  choice_ = {chosen, items[static_cast<std::size_t>(chosen)]};

  if (api.Z83_OpenUsb(module_.ModuleHandle, module_.SerialList[chosen]) != 0) {
    reportError(openFailedText(SavedSerial));
    return false;
  }
  return true;
}

// ---- On the thread: the module's set-up ------------------------------------------------------

void TInitAndConfigThread::OpenAndSetupModule() {
  const TDeviceApi& api = DeviceApi();
  const Q717HANDLE h = module_.ModuleHandle;
  if (StartMode % 2 != 0) {
    // Emptied first, so that a failed re-open shows "Unknown" in the caption and not the previous
    // type.
    ModuleType = AnsiString();
    if (api.Q717_Close(h) != 0) {
      reportError("Не могу закрыть соединение с модулем Z83!"_a);
      return;
    }
    // The choice as the last synchronized step saw it: the module controls are disabled since.
    const bool listed = choice_.ItemIndex >= 0 && choice_.ItemIndex < MaxModules;
    // Pos counts from 1 and gives 0 when the word is absent: an entry made by moduleEntry gives 2,
    // after its leading space.
    if (!listed || choice_.Text.Pos("Z83") == 0) {
      reportError("Обнаружен неизвестный модуль!!!"_a);
      return;
    }
    ModuleType = "Z83";
    const char* serial = module_.SerialList[choice_.ItemIndex];
    if (api.Z83_OpenUsb(h, serial) != 0) {
      reportError(openFailedText(serialOf(module_.SerialList[choice_.ItemIndex])));
      return;
    }
  }
  // Any acquisition is stopped before the reference and synchronisation settings below are
  // changed.
  if (api.Q717_StreamsStop(h) != 0) {
    reportError("Не могу остановить сбор данных!"_a);
    return;
  }
  if (api.Q717_SetRefFreq(h, 48000000) != 0) {
    reportError("Не могу установить внутреннюю опорную частоту синхронизации!"_a);
    return;
  }
  // When the first call fails the second is not made; both failures share one message.
  if (api.Q717_SetSyncMode(h, 0) != 0 || api.Q717_SetSyncStartMode(h, 0) != 0) {
    reportError("Не могу установить режим генерации частоты синхронизации!"_a);
    return;
  }
  if (api.Q717_GetDevInfo(h, &module_.DevInfo) != 0) {
    reportError("Не могу получить информацию о модуле!"_a);
    return;
  }
  // The list names every module "Z83"; the module itself says what it is.
  if (deviceNameOf(module_.DevInfo).Pos("Z83") == 0) {
    // Takes back the type set at the re-open, so that the caption does not show a firmware version
    // for a foreign module.
    ModuleType = AnsiString();
    reportError("Обнаружен неизвестный модуль!!!"_a);
    return;
  }
  // Reached only when every call above succeeded. After an early return the status stays msOpened
  // with StartMode 1 and msNone with the other odd modes, and both show as "BAD".
  if (!ErrorFlag) module_.ModuleStatus = msConfigured;
}

// ---- The view --------------------------------------------------------------------------------

void TInitAndConfigThread::ShowVersionAndStatus(bool Full) {
  // Called with false before the work, for a neutral caption and LED, and with true after it, for
  // the result.
  if (!Full) {
    view_.SetCaption(view_.CaptionTemplate(), AnsiString());
  } else {
    const std::optional<TProgramVersion> version = view_.ProgramVersion();
    const AnsiString title =
        version ? "Z83_Tolv (версия "_a + IntToStr(version->Major) + "." + IntToStr(version->Minor) + ")"
                : "Z83_Tolv (версия Unknown)"_a;
    AnsiString caption = title;
    if (ModuleType.IsEmpty()) {
      caption += " | Преобразователь: Unknown"_a;
    } else {
      caption += " | Преобразователь: "_a + ModuleType + " ";
      if (module_.ModuleStatus == msNone) {
        // The backslashes keep pairs of question marks from being read as trigraphs.
        caption += "(S/N ?\?\?\?\?\?\?)";
      } else {
        caption += "(S/N " + SavedSerial;
        if (ModuleType == "Z83")
          caption += ", версия микропрограммы: "_a + firmwareText(module_.DevInfo.FirmwareVersion);
        caption += ")";
      }
    }
    view_.SetCaption(caption, title);
  }

  // Even modes do no module work, so the LED keeps its last verdict.
  if (StartMode % 2 == 0) return;
  if (!Full && StartMode == 1) view_.SetModuleList({}, -1);
  const bool configured = module_.ModuleStatus == msConfigured;
  // An opened module that was not fully set up is "BAD" too: only msConfigured gives "OK" and
  // lime.
  const AnsiString verdict = !Full ? "?\?\?" : configured ? "OK" : "BAD";
  const TColor color = !Full ? clBtnFace : configured ? clLime : clRed;
  const AnsiString hint = Full && ModuleType == "Z83" ? "Статус модуля '"_a + ModuleType + "' -> " + verdict
                                                      : "Статус изделия '?\?\?' -> "_a + verdict;
  view_.SetModuleStatusLed(color, hint);
}

void TInitAndConfigThread::InitApplicationParameters() {
  if (!view_.ApplySettings(IniFile.get(), FirstStart))
    reportError("Не могу проинициализировать параметры работы приложения!"_a);
}

void TInitAndConfigThread::FinishInitView() {
  const bool configured = module_.ModuleStatus == msConfigured;
  if (configured) {
    view_.EnableControlTree(TViewControl::ModuleDetectionKWOGroupBox, true);
    // Saving by hand is offered only while automatic saving is off.
    view_.SetControlEnabled(TViewControl::SaveSettingsButton, !view_.AutoSaveChecked());
  } else {
    // Without a configured module just the search and the module selection come back, so that the
    // user can try again.
    view_.SetControlEnabled(TViewControl::ModuleDetectionKWOGroupBox, true);
    view_.SetControlEnabled(TViewControl::FindDeviceKWOButton, true);
    view_.EnableControlTree(TViewControl::SelectedModuleKWOSimplePanel, true);
  }
  view_.SetControlEnabled(TViewControl::MainKWOPageControl, true);
  view_.SetControlEnabled(TViewControl::MainKWOSimplePanel, true);
  view_.SetControlEnabled(TViewControl::MainKWOPageControlPage0, true);
  if (configured) {
    view_.SetControlEnabled(TViewControl::AdcStreamKWOSimplePanel, true);
    view_.EnableControlTree(TViewControl::AdcGroupParsKWOGroupBox, true);
    view_.SetControlEnabled(TViewControl::AdcIndividualParsKWOGroupBox, true);
    view_.SetControlEnabled(TViewControl::AdcIndividualParsKWOScrollBox, true);
    view_.SetControlEnabled(TViewControl::AdcIndividualParsKWOSimplePanel, true);
    view_.SetModuleControlsState(true);
    view_.SetControlVisible(TViewControl::StartMultimeterKWOSimplePanel, true);
    view_.SetControlEnabled(TViewControl::StartMultimeterKWOSpeedButton, true);
    view_.SetControlEnabled(TViewControl::MultimeterKWOSimplePanel, true);
  }
  // Released only now, since InitApplicationParameters lends this object to the window.
  IniFile.reset();
  view_.SetScreenCursor(SavedCursor);
}

void TInitAndConfigThread::ShowThreadError() {
  if (ErrorFlag) return;
  // Set before the dialog opens, so that an error reported while it is showing opens no second
  // one.
  ErrorFlag = true;
  view_.ShowMessageDialog(ThreadErrorRequest(InitAndConfigThreadCaption, ErrorText));
}
