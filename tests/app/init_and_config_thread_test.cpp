// The start-up thread against the simulated modules in virtual time: the device calls and pauses
// of a normal start, the caption, status LED and control states it leaves, the module choice
// (saved serial, 16 and 17 modules), each failure of discovery and set-up with its one dialog (or
// none where silent), exceptions, the settings file, and the re-open and repeated search.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/InitAndConfigThread.h"
#include "tests/app/RecordingView.h"
#include "tests/app/SimDevice.h"
#include "tests/classlib/core/TempDir.h"

namespace {

using Calls = std::vector<std::string>;

const AnsiString kInitCaption(InitAndConfigThreadCaption);

// Runs a start-up thread to its end, serving its synchronized steps here.
void RunStartUp(TRecordingView& view, int startMode, bool firstStart) {
  auto* thread = new TInitAndConfigThread(false, startMode, firstStart, view);
  // The test deletes it: it cannot end before this thread serves its first step.
  EXPECT_TRUE(thread->FreeOnTerminate());
  thread->SetFreeOnTerminate(false);
  thread->OnTerminate = TNotifyEvent::FromFunction([&view](TObject*) { view.InitThreadRunning = 0; });
  ASSERT_TRUE(PumpUntil([&] { return thread->Finished(); })) << "the start-up thread did not end";
  thread->WaitFor();
  EXPECT_EQ(thread->FatalException(), nullptr);
  delete thread;
  EXPECT_EQ(view.InitThreadRunning, 0);
}

std::string modules(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "module Z83 M-" + std::to_string(i) + "\n";
  return text;
}

class InitAndConfigThreadTest : public ::testing::Test {
protected:
  InitAndConfigThreadTest() { view.ProgramFile = dir.File("Kestrum.exe"); }

  // The settings file beside the program, with the saved serial and window position.
  void writeSettings(const char* serial, int top, int left) {
    std::unique_ptr<TIniFile> ini;
    ASSERT_TRUE(CreateDefaultIniFile(ini, dir.File("Z83_Tolv.ini"), [](const AnsiString&, const AnsiString&) {}));
    ini->WriteString(DetectionSection, SerialKey, serial);
    ini->WriteInteger(AppSection, TopKey, top);
    ini->WriteInteger(AppSection, LeftKey, left);
    ini->UpdateFile();
  }

  // The controls as a run leaves them without a configured module: the search possible, nothing
  // to measure with.
  static void expectReducedState(TRecordingView& run) {
    EXPECT_TRUE(run.Enabled[TViewControl::ModuleDetectionKWOGroupBox]);
    EXPECT_TRUE(run.Enabled[TViewControl::FindDeviceKWOButton]);
    EXPECT_TRUE(run.Enabled[TViewControl::SelectedModuleKWOSimplePanel]);
    EXPECT_TRUE(run.Enabled[TViewControl::MainKWOPageControl]);
    EXPECT_TRUE(run.Enabled[TViewControl::MainKWOSimplePanel]);
    EXPECT_FALSE(run.Visible[TViewControl::StartMultimeterKWOSimplePanel]);
    EXPECT_FALSE(run.Enabled[TViewControl::StartMultimeterKWOSpeedButton]);
    EXPECT_FALSE(run.Enabled[TViewControl::AdcGroupParsKWOGroupBox]);
    EXPECT_FALSE(run.Enabled[TViewControl::AdcIndividualParsKWOSimplePanel]);
    EXPECT_FALSE(run.ModuleControls);
    EXPECT_EQ(run.Cursor, 0);  // given back
  }

  TempDir dir;
  TRecordingView view;
};

}  // namespace

TEST_F(InitAndConfigThreadTest, AFirstStartConfiguresTheDefaultModule) {
  TSimDevice device;
  RunStartUp(view, 1, true);
  // The module is opened twice: found, then set up.
  EXPECT_EQ(device.Calls(), (Calls{"Q717_Create()", "Z83_UsbGetSerialList(null, 0, 0)",
                                   "Z83_UsbGetSerialList(list, 1, 0)", "Z83_OpenUsb(\"Z83-000117\")", "Q717_Close()",
                                   "Z83_OpenUsb(\"Z83-000117\")", "Q717_StreamsStop()", "Q717_SetRefFreq(48000000)",
                                   "Q717_SetSyncMode(0)", "Q717_SetSyncStartMode(0)", "Q717_GetDevInfo()"}));
  // 0.45 s of pauses before the module is set up, 0.75 s in all.
  EXPECT_EQ(device.Pauses(), (std::vector<std::uint32_t>{50, 100, 100, 100, 100, 100, 100, 100}));
  EXPECT_TRUE(view.Dialogs.empty());
  EXPECT_TRUE(view.Reports.texts.empty());
  EXPECT_EQ(view.Log().front(), "InitThreadStarted()");  // the window's wait ends first

  EXPECT_EQ(view.Caption,
            "Z83_Tolv (версия 1.0) | Преобразователь: Z83 (S/N Z83-000117, версия микропрограммы: 2.5.1)"_a);
  EXPECT_EQ(view.Title, "Z83_Tolv (версия 1.0)"_a);
  EXPECT_EQ(view.LedColor, clLime);
  EXPECT_EQ(view.LedHint, "Статус модуля 'Z83' -> OK"_a);
  EXPECT_EQ(view.ModuleItems, std::vector<AnsiString>{" Z83 (S/N Z83-000117)"});
  EXPECT_EQ(view.ModuleIndex, 0);
  EXPECT_EQ(view.ModuleFields.ModuleStatus, msConfigured);
  EXPECT_NE(view.ModuleFields.ModuleHandle, nullptr);
  EXPECT_STREQ(view.ModuleFields.DevInfo.Serial, "Z83-000117");

  // The measurement controls are usable; the rest as the thread found them.
  EXPECT_TRUE(view.Visible[TViewControl::StartMultimeterKWOSimplePanel]);
  EXPECT_TRUE(view.Enabled[TViewControl::StartMultimeterKWOSpeedButton]);
  EXPECT_TRUE(view.Enabled[TViewControl::AdcGroupParsKWOGroupBox]);
  EXPECT_TRUE(view.Enabled[TViewControl::AdcIndividualParsKWOSimplePanel]);
  EXPECT_TRUE(view.Enabled[TViewControl::SaveSettingsButton]);  // no auto-save
  EXPECT_TRUE(view.ModuleControls);
  EXPECT_EQ(view.ActivePage, 0);
  EXPECT_FALSE(view.AutoPopup);
  EXPECT_EQ(view.Cursor, 0);
  EXPECT_EQ(view.Count("SetScreenCursor(-11)"), 1);
  // The missing settings file was made with the defaults and applied.
  EXPECT_EQ(view.Count("CreateDefaultIniFile("), 1);
  EXPECT_EQ(view.Count("ApplySettings(ini, 1)"), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.FilePath("Z83_Tolv.ini")));
  EXPECT_FALSE(view.Top.has_value());  // a fresh file keeps the window where it is
}

TEST_F(InitAndConfigThreadTest, TheSavedSerialAndPositionChooseTheModule) {
  struct Case {
    const char* saved;
    int chosen;
  };
  for (const Case& c : {Case{"M-2", 2}, Case{"m-2", 0}, Case{"NONE", 0}}) {
    SCOPED_TRACE(c.saved);
    TSimDevice device(modules(3));
    TRecordingView run;
    run.ProgramFile = view.ProgramFile;
    writeSettings(c.saved, 40, -1);
    RunStartUp(run, 1, true);
    EXPECT_EQ(run.ModuleIndex, c.chosen);
    const std::string serial = "M-" + std::to_string(c.chosen);
    EXPECT_EQ(device.Calls()[3], "Z83_OpenUsb(\"" + serial + "\")");
    EXPECT_STREQ(run.ModuleFields.DevInfo.Serial, serial.c_str());
    EXPECT_EQ(run.ModuleItems.size(), 3u);
    EXPECT_EQ(run.Top, 40);
    EXPECT_FALSE(run.Left.has_value());
  }
}

// Each failure of the discovery and the set-up: its one dialog (none where the discovery ends
// silently), the status LED, and the controls' reduced state.
TEST_F(InitAndConfigThreadTest, FailuresOfDiscoveryAndSetUp) {
  struct Case {
    const char* name;
    std::string settings;
    const char* message;  // "" when silent
    const char* hint;
  };
  const char* bad = "Статус модуля 'Z83' -> BAD";
  const char* unknownBad = "Статус изделия '?\?\?' -> BAD";
  const std::string one = "module Z83 Z83-000117\n";
  const Case cases[] = {
      {"no module", "seed 1\n", "Не могу найти ни одного изделия типа Z83!!!", unknownBad},
      {"17 modules", modules(17), "Превышено максимальноо возможное кол-во обнаруженных изделий типа Z83!!!",
       unknownBad},
      {"no descriptor", one + "fail Q717_Create 1 -3\n", "", unknownBad},
      {"count refused", one + "fail Z83_UsbGetSerialList 1 -3\n", "", unknownBad},
      {"list refused", one + "fail Z83_UsbGetSerialList 2 -3\n", "", unknownBad},
      {"found but not opened", one + "fail Z83_OpenUsb 1 -6\n",
       "Ошибка установления связи с модулем\nZ83 (S/N Z83-000117)", unknownBad},
      {"not closed for the set-up", one + "fail Q717_Close 1 -3\n", "Не могу закрыть соединение с модулем Z83!",
       unknownBad},
      {"not opened again", one + "fail Z83_OpenUsb 2 -6\n", "Ошибка установления связи с модулем\nZ83 (S/N Z83-000117)",
       bad},
      {"streams not stopped", one + "fail Q717_StreamsStop 1 -3\n", "Не могу остановить сбор данных!", bad},
      {"no reference", one + "fail Q717_SetRefFreq 1 -3\n",
       "Не могу установить внутреннюю опорную частоту синхронизации!", bad},
      {"no sync mode", one + "fail Q717_SetSyncMode 1 -3\n",
       "Не могу установить режим генерации частоты синхронизации!", bad},
      {"no sync start mode", one + "fail Q717_SetSyncStartMode 1 -3\n",
       "Не могу установить режим генерации частоты синхронизации!", bad},
      {"no information", one + "fail Q717_GetDevInfo 1 -3\n", "Не могу получить информацию о модуле!", bad},
      {"unplugged while set up", one + "unplug Q717_SetRefFreq 1\n",
       "Не могу установить внутреннюю опорную частоту синхронизации!", bad},
      // The list names every module Z83; the module itself says what it is.
      {"another model", "module P717 P-1\n", "Обнаружен неизвестный модуль!!!", unknownBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSimDevice device(c.settings);
    TRecordingView run;
    run.ProgramFile = view.ProgramFile;
    RunStartUp(run, 1, true);
    if (*c.message == '\0') {
      EXPECT_TRUE(run.Dialogs.empty());
    } else {
      ASSERT_EQ(run.Dialogs.size(), 1u);
      EXPECT_EQ(run.Dialogs[0].Caption, kInitCaption);
      EXPECT_EQ(run.Dialogs[0].Text, AnsiString::FromUtf8(c.message));
      EXPECT_EQ(run.Dialogs[0].ButtonCaptions, std::vector<AnsiString>{"Принято"_a});
    }
    EXPECT_NE(run.ModuleFields.ModuleStatus, msConfigured);
    EXPECT_EQ(run.LedColor, clRed);
    EXPECT_EQ(run.LedHint, AnsiString::FromUtf8(c.hint));
    // A silent end of the discovery is no error: the settings are applied all the same.
    EXPECT_EQ(run.Count("ApplySettings("), *c.message == '\0' ? 1 : 0);
    expectReducedState(run);
  }
}

TEST_F(InitAndConfigThreadTest, SixteenModulesAreAllListed) {
  TSimDevice device(modules(16));
  RunStartUp(view, 1, true);
  EXPECT_TRUE(view.Dialogs.empty());
  ASSERT_EQ(view.ModuleItems.size(), 16u);
  EXPECT_EQ(view.ModuleItems[15], " Z83 (S/N M-15)"_a);
  EXPECT_EQ(view.ModuleFields.ModuleStatus, msConfigured);
}

TEST_F(InitAndConfigThreadTest, TheSettingsStepAndExceptionsEndInOneDialogAndTheFinalState) {
  struct Case {
    const char* name;
    std::function<bool(TCustomIniFile*, bool)> apply;
    const char* message;
    TModuleStatus status;
  };
  const Case cases[] = {
      {"settings not applied", [](TCustomIniFile*, bool) { return false; },
       "Не могу проинициализировать параметры работы приложения!", msConfigured},
      {"a number that does not convert",
       [](TCustomIniFile*, bool) -> bool { throw EConvertError("'x' is not a valid floating point value"); },
       "Ошибка преобразования строки в число!!!\nТекущий сепаратор '.'.", msConfigured},
      // The module status record is cleared.
      {"anything else", [](TCustomIniFile*, bool) -> bool { throw std::runtime_error("boom"); },
       "Опаньки!!! Поймали неустранимое исключение!!!\nСрочно сообщите разработчику!", msNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSimDevice device;
    TRecordingView run;
    run.ProgramFile = view.ProgramFile;
    run.OnApplySettings = c.apply;
    RunStartUp(run, 1, true);
    ASSERT_EQ(run.Dialogs.size(), 1u);
    EXPECT_EQ(run.Dialogs[0].Text, AnsiString::FromUtf8(c.message));
    EXPECT_EQ(run.ModuleFields.ModuleStatus, c.status);
    if (c.status == msNone) {
      EXPECT_EQ(run.ModuleFields.DevInfo.Serial[0], '\0');
    }
    EXPECT_EQ(run.Count("SetControlEnabled(MainKWOPageControl, 1)"), 1);  // FinishInitView ran
    EXPECT_EQ(run.Cursor, 0);
  }
}

TEST_F(InitAndConfigThreadTest, OnlyTheFirstErrorOfARunIsShown) {
  TSimDevice device("module Z83 Z83-000117\nfail Q717_StreamsStop 1 -3\n");
  // A later step raises as well: its text is not shown.
  int captions = 0;
  view.OnRecord = [&](const std::string& line) {
    if (line.rfind("SetCaption(", 0) == 0 && ++captions == 2) throw EConvertError("late");
  };
  RunStartUp(view, 1, true);
  ASSERT_EQ(view.Dialogs.size(), 1u);
  EXPECT_EQ(view.Dialogs[0].Text, "Не могу остановить сбор данных!"_a);
  EXPECT_EQ(view.Count("SetControlEnabled(MainKWOPageControl, 1)"), 1);
}

TEST_F(InitAndConfigThreadTest, TheSettingsFileCannotBeMadeOrFilled) {
  {
    TSimDevice device;
    view.ProgramFile = dir.File("missing/Kestrum.exe");  // its folder does not exist
    RunStartUp(view, 1, true);
    ASSERT_EQ(view.Dialogs.size(), 1u);
    EXPECT_EQ(view.Dialogs[0].Text, "Не могу создать файл настроек!"_a);
    EXPECT_TRUE(device.Calls().empty());  // the run ends there
    EXPECT_EQ(view.Count("SetControlEnabled(MainKWOPageControl, 1)"), 1);
  }
  {
    // The window reports its own failure; the run goes on without a settings file, whose absence
    // ApplySettings then reports.
    TSimDevice device;
    TRecordingView run;
    run.ProgramFile = dir.File("Kestrum.exe");
    run.OnCreateDefaultIniFile = [](const AnsiString&) { return false; };
    RunStartUp(run, 1, true);
    EXPECT_EQ(run.Count("ApplySettings(null, 1)"), 1);
    ASSERT_EQ(run.Dialogs.size(), 1u);
    EXPECT_EQ(run.Dialogs[0].Text, "Не могу проинициализировать параметры работы приложения!"_a);
  }
}

TEST_F(InitAndConfigThreadTest, ASearchAndAReOpenAfterTheStart) {
  TSimDevice device(modules(2));
  RunStartUp(view, 1, true);
  ASSERT_EQ(view.ModuleFields.ModuleStatus, msConfigured);
  const Q717HANDLE handle = view.ModuleFields.ModuleHandle;

  // The user chose the second module: the search keeps the descriptor and opens that one.
  view.ModuleIndex = 1;
  device.ClearCalls();
  RunStartUp(view, 1, false);
  EXPECT_EQ(view.ModuleFields.ModuleHandle, handle);
  EXPECT_EQ(device.Calls(), (Calls{"Q717_Close()", "Z83_UsbGetSerialList(null, 0, 0)",
                                   "Z83_UsbGetSerialList(list, 2, 0)", "Z83_OpenUsb(\"M-1\")", "Q717_Close()",
                                   "Z83_OpenUsb(\"M-1\")", "Q717_StreamsStop()", "Q717_SetRefFreq(48000000)",
                                   "Q717_SetSyncMode(0)", "Q717_SetSyncStartMode(0)", "Q717_GetDevInfo()"}));
  EXPECT_EQ(view.Caption, "Z83_Tolv (версия 1.0) | Преобразователь: Z83 (S/N M-1, версия микропрограммы: 2.5.1)"_a);
  EXPECT_EQ(view.Count("ApplySettings(ini, 0)"), 1);

  // Another odd start mode only opens the chosen module again; an even one touches no module.
  view.ModuleIndex = 0;
  device.ClearCalls();
  RunStartUp(view, 3, false);
  EXPECT_EQ(device.Calls(),
            (Calls{"Q717_Close()", "Z83_OpenUsb(\"M-0\")", "Q717_StreamsStop()", "Q717_SetRefFreq(48000000)",
                   "Q717_SetSyncMode(0)", "Q717_SetSyncStartMode(0)", "Q717_GetDevInfo()"}));
  EXPECT_EQ(view.ModuleFields.ModuleStatus, msConfigured);
  EXPECT_EQ(view.LedHint, "Статус модуля 'Z83' -> OK"_a);
  device.ClearCalls();
  const int leds = view.Count("SetModuleStatusLed(");
  RunStartUp(view, 2, false);
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_EQ(view.Count("SetModuleStatusLed("), leds);
  EXPECT_TRUE(view.Dialogs.empty());
}
