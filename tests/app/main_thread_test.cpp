// The measurement thread against the simulated module in virtual time: block sizes and receive
// chunks, the device calls of a run, the values shown against the simulated truth ("sum" and
// "fft", volts and codes, rms and amplitude), a change of the amplitude kind while measuring,
// every injected fault ending in one dialog and the exit steps (and a next START that measures),
// STOP at each stage of a block, and a module unplugged while measuring.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/InitAndConfigThread.h"
#include "app/MainThread.h"
#include "tests/app/RecordingView.h"
#include "tests/app/SimDevice.h"
#include "tests/classlib/core/TempDir.h"

namespace {

using Calls = std::vector<std::string>;

const AnsiString kMainCaption(MainThreadCaption);

// Runs a measurement thread until its run has ended or `blocks` blocks were shown, then stops it
// as the window does (Terminate, WaitFor, delete). stopAt: a device call whose log line begins so
// stops it too (STOP pressed as the call is made).
void RunMeasurement(TRecordingView& view, TSimDevice& device, int blocks = 1, std::uint16_t page = 0,
                    const std::string& stopAt = "") {
  std::unique_ptr<TMainThread> thread;
  TMainThread* running = nullptr;
  int lit = 0;
  const auto previous = view.OnRecord;
  // Both run on this thread, inside the thread's synchronized steps.
  view.OnRecord = [&](const std::string& line) {
    if (previous) previous(line);
    if (line == "MeasurementEnded()" || (line == "SetAdcFlashLed(1)" && ++lit > blocks)) running->Terminate();
  };
  int stops = 0;
  if (!stopAt.empty())
    device.OnCall = [&](const std::string& line) {
      if (line.rfind(stopAt, 0) == 0 && stops++ == 0) running->Terminate();
    };
  thread = std::make_unique<TMainThread>(true, page, view);
  running = thread.get();
  thread->OnTerminate = TNotifyEvent::FromFunction([&view](TObject*) { view.MainThreadRunning = 0; });
  thread->Start();
  const bool ended = PumpUntil([&] { return thread->Finished(); });
  if (!ended) thread->Terminate();
  thread->WaitFor();
  EXPECT_TRUE(ended) << "the run did not end";
  EXPECT_EQ(thread->FatalException(), nullptr);
  thread.reset();
  view.OnRecord = previous;
  device.OnCall = nullptr;
  EXPECT_EQ(view.MainThreadRunning, 0);
}

double number(const AnsiString& text) {
  const std::string s = text.ToUtf8();
  std::size_t used = 0;
  const double v = s.empty() ? NAN : std::stod(s, &used);
  return used == s.size() ? v : NAN;
}

// A shown value against the truth: within relative x |truth| + absolute.
void expectValue(const AnsiString& text, double truth, double relative, double absolute, const char* what) {
  EXPECT_NEAR(number(text), truth, relative * std::fabs(truth) + absolute)
      << what << " shows \"" << text.ToUtf8() << "\"";
}

bool anyValueShown(const TRecordingView& view) {
  for (const auto& row : view.Values)
    for (const AnsiString& text : row)
      if (!text.IsEmpty()) return true;
  return false;
}

// The default module in use, with both DAC outputs at 1 V (as the window's settings leave them).
void useDefaultModule(TRecordingView& view, TSimDevice& device) {
  const Q717HANDLE h = device.Open();
  view.UseModule(h);
  DeviceApi().Q717_AsyncOutDac(h, 0, 1.0, 3);
  DeviceApi().Q717_AsyncOutDac(h, 1, 1.0, 3);
  device.ClearCalls();
}

// Rows 1-8 measured, each with its method; the others off.
void measureFirstEight(TRecordingView& view, const std::array<int, 8>& methods) {
  view.Settings.AllChannels = false;
  for (int ch = 0; ch < ChannelRows; ++ch) {
    TChannelRowState& row = view.Settings.Rows[static_cast<std::size_t>(ch)];
    row.Checked = ch < 8;
    if (ch < 8) row.Method = methods[static_cast<std::size_t>(ch)];
  }
}

void expectStartBack(const TRecordingView& view) {
  EXPECT_EQ(view.StartCaption, "С   Т   А   Р   Т"_a);
  EXPECT_EQ(view.StartColor, clGreen);
  EXPECT_FALSE(view.StartPressed);
  EXPECT_EQ(view.AcquisitionText, AnsiString("----"));
  EXPECT_FALSE(view.FlashLed);
  EXPECT_EQ(view.MeasurementIdle, 1);
}

}  // namespace

// ---- Block sizes -------------------------------------------------------------------------------

TEST(AcquisitionBlockTest, SizesMinimumsAndTheCap) {
  const double inf = INFINITY, nan = NAN;
  struct Case {
    const char* name;
    bool fft;
    double time, kadr;
    std::uint32_t channels, samples, words;
  };
  const Case cases[] = {
      {"sum, 1 s at 10 kHz, 4 channels", false, 1.0, 10000.0, 4, 10000, 40000},
      {"fft, the first power of two lasting 1 s", true, 1.0, 10000.0, 4, 16384, 65536},
      {"fft, 500 kHz, one channel", true, 1.0, 500000.0, 1, 524288, 524288},
      {"fft, 32 channels at 15625 Hz", true, 1.0, 15625.0, 32, 16384, 524288},
      {"sum, whole frames of 32", false, 0.75, 15625.0, 32, 11718, 374976},
      // The cap holds for every channel count, 3 included (not 6291456 words).
      {"fft, the cap at 3 channels", true, 100.0, 166666.67, 3, 1048576, 3145728},
      {"fft, the cap at 1 channel", true, 100.0, 500000.0, 1, 4194304, 4194304},
      {"sum, the cap at 3 channels", false, 100.0, 166666.67, 3, 1398101, 4194303},
      {"sum, an endless time", false, inf, 500000.0, 1, 4194304, 4194304},
      {"fft, an endless time", true, inf, 500000.0, 2, 2097152, 4194304},
      // Blocks too short for the methods take the methods' minimums.
      {"sum, no time", false, 0.0, 500000.0, 16, 5, 80},
      {"sum, 1 us", false, 1e-6, 31250.0, 16, 5, 80},
      {"fft, no time", true, 0.0, 500000.0, 16, 16, 256},
      {"fft, 10 us", true, 1e-5, 500000.0, 1, 16, 16},
      {"sum, a time that is no number", false, nan, 31250.0, 16, 5, 80},
      {"sum, a negative time", false, -1.0, 31250.0, 16, 5, 80},
      {"sum, no frame rate", false, 1.0, 0.0, 16, 5, 80},
      {"fft, no frame rate", true, 1.0, 0.0, 16, 16, 256},
      {"fft, a frame rate that is no number", true, 1.0, nan, 32, 131072, 4194304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TAcquisitionBlock block = AcquisitionBlock(c.fft, c.time, c.kadr, c.channels);
    EXPECT_EQ(block.SamplesPerChannel, c.samples);
    EXPECT_EQ(block.BlockWords, c.words);
  }
  EXPECT_EQ(MinBlockSamples(false), 5u);
  EXPECT_EQ(MinBlockSamples(true), 16u);
}

TEST(AcquisitionBlockTest, ReceiveChunks) {
  EXPECT_EQ(RecvChunkOf(10000.0, 4), 4000u);
  EXPECT_EQ(RecvChunkOf(31250.0, 16), 50000u);
  EXPECT_EQ(RecvChunkOf(15625.0, 3), 4687u);  // 4687.5 + 0.4, truncated
  EXPECT_EQ(RecvChunkOf(5.0, 1), 1u);         // 0.9: at least one word
  EXPECT_EQ(RecvChunkOf(NAN, 16), 1u);
  EXPECT_EQ(RecvChunkOf(1e12, 32), MaxBlockWords);
}

// ---- Runs ----------------------------------------------------------------------------------------

TEST(MainThreadTest, ARunOfTheFreshSettingsShowsTheSimulatedTruth) {
  TSimDevice device;
  TRecordingView view;
  useDefaultModule(view, device);
  bool idleWhileMeasuring = false;
  view.OnRecord = [&](const std::string& line) {
    if (line.rfind("SetValueText(0, 1, \"", 0) == 0 && line != "SetValueText(0, 1, \"\")")
      idleWhileMeasuring = view.MeasurementIdle == 1 || view.MainThreadRunning != 1;
  };
  RunMeasurement(view, device);

  Calls expected = {"Q717_StreamsDisable(115)", "Q717_StreamsStop()", "Q717_StreamsStop()",
                    "Q717_SetLChannelCount(16)"};
  for (int ch = 0; ch < 16; ++ch)
    expected.push_back("Q717_SetLChannel(" + std::to_string(ch) + ", " + std::to_string(ch) + ", 1, 0, 0)");
  expected.insert(expected.end(), {"Q717_SetAdcFreq(500000, 31250)", "Q717_SetAdcCoef(0, -37.5, 1.0012)",
                                   "Q717_SetAdcCoef(1, 21.25, 0.9987)", "Q717_SetAdcCoef(2, -12, 1.0021)",
                                   "Q717_SetAdcCoef(3, 44.75, 0.9976)", "Q717_GetAdcFreq()", "Q717_Configure(0)",
                                   "Q717_StreamsEnable(1)", "Q717_StreamsStart()"});
  for (int chunk = 0; chunk < 10; ++chunk) expected.push_back("Q717_Recv(50000, 500)");
  expected.insert(expected.end(),
                  {"Q717_StreamsDisable(1)", "Q717_ProcessAdcData(500000, 1)", "Q717_GetLChannelCount()",
                   "Q717_Recv(500000, 0)", "Q717_StreamsDisable(115)", "Q717_StreamsStop()"});
  EXPECT_EQ(device.Calls(), expected);
  EXPECT_EQ(device.Pauses(), (std::vector<std::uint32_t>{100, 100, 100}));
  EXPECT_TRUE(view.Dialogs.empty());
  EXPECT_EQ(view.Log().front(), "MainThreadStarted()");
  EXPECT_FALSE(idleWhileMeasuring);
  EXPECT_EQ(view.Count("SetStartButton(\"С   Т   О   П\", 255, 0)"), 1);
  EXPECT_EQ(view.Count("SetAcquisitionTimeText(\"1.00\")"), 1);
  expectStartBack(view);

  // AC / DC in mV. Whole periods in the block: exact to the code step and the display step.
  struct Truth {
    double ac, dc;
  };
  const Truth truth[8] = {{0, 1250},     {1414.2136, 0}, {353.5534, 100}, {50, 0},
                          {707.1068, 0}, {0, 1000},      {2121.3203, 0},  {0, 1000}};
  for (int ch = 0; ch < 16; ++ch) {
    SCOPED_TRACE("row " + std::to_string(ch + 1));
    const auto& values = view.Values[static_cast<std::size_t>(ch)];
    const Truth t = ch < 8 ? truth[ch] : Truth{0, 0};
    if (ch == 3) {  // noise: its estimate within 3 %, the mean within 5 sigma of its estimate
      expectValue(values[0], 50.0, 0.03, 0, "AC");
      expectValue(values[1], 0.0, 0, 2.5, "DC");
      continue;
    }
    expectValue(values[0], t.ac, 2e-4, 0.01, "AC");
    expectValue(values[1], t.dc, 2e-4, 0.01, "DC");
  }
  for (int ch = 16; ch < 32; ++ch) EXPECT_TRUE(view.Values[static_cast<std::size_t>(ch)][0].IsEmpty());
}

TEST(MainThreadTest, TheSpectralMethodMeasuresAmplitudeFrequencyAndDc) {
  TSimDevice device;
  TRecordingView view;
  useDefaultModule(view, device);
  view.Start.ComputationMode = "fft";
  // The sine rows AC and frequency; the DC and noise rows AC and DC (only their DC has a truth).
  measureFirstEight(view, {cmAcDc, cmAc, cmAc, cmAcDc, cmAc, cmAcDc, cmAc, cmAcDc});
  RunMeasurement(view, device);
  ASSERT_TRUE(view.Dialogs.empty()) << view.Dialogs[0].Text.ToUtf8();
  EXPECT_EQ(view.Count("SetAcquisitionTimeText(\"1.05\")"), 1);  // 2^15 samples at 31250 Hz
  EXPECT_EQ(device.Count("Q717_ProcessAdcData(262144, 1)"), 1);  // 8 channels

  struct Sine {
    int ch;
    double ac, kHz;
  };
  for (const Sine& s :
       {Sine{1, 1414.2136, 1.0}, Sine{2, 353.5534, 0.05}, Sine{4, 707.1068, 10.0}, Sine{6, 2121.3203, 2.5}}) {
    SCOPED_TRACE("row " + std::to_string(s.ch + 1));
    const auto& values = view.Values[static_cast<std::size_t>(s.ch)];
    expectValue(values[0], s.ac, 5e-4, 0.01, "AC");
    expectValue(values[1], s.kHz, 1e-4, 1e-5, "frequency");
  }
  expectValue(view.Values[0][1], 1250.0, 5e-4, 0.01, "row 1 DC");
  expectValue(view.Values[5][1], 1000.0, 5e-4, 0.01, "row 6 DC");
  expectValue(view.Values[7][1], 1000.0, 5e-4, 0.01, "row 8 DC");
  EXPECT_LE(std::fabs(number(view.Values[3][1])), 2.5) << "row 4 DC";
}

TEST(MainThreadTest, CodesAndAmplitudes) {
  {
    TSimDevice device;
    TRecordingView view;
    useDefaultModule(view, device);
    view.Start.AmplitudeKind = view.Settings.AmplitudeKind = "code";
    RunMeasurement(view, device);
    EXPECT_EQ(device.Count("Q717_ProcessAdcData(500000, 0)"), 1);
    // 1.25 V of 10 V is 4096 display codes; patterns lose their point ("0.00" shows "0").
    expectValue(view.Values[0][1], 4096.0, 0, 1, "row 1 DC");
    EXPECT_EQ(view.Values[0][0], AnsiString("0"));
    expectValue(view.Values[1][0], 1414.2136 / 10000.0 * 32767.0, 0, 1, "row 2 AC");
  }
  {
    TSimDevice device;
    TRecordingView view;
    useDefaultModule(view, device);
    view.Start.AmplitudeType = view.Settings.AmplitudeType = "amp";
    RunMeasurement(view, device);
    EXPECT_EQ(view.Values[1][0], AnsiString("2000.00"));
    expectValue(view.Values[6][0], 3000.0, 2e-4, 0.01, "row 7 AC");
  }
}

TEST(MainThreadTest, AChangedAmplitudeKindSkipsOneBlock) {
  TSimDevice device;
  TRecordingView view;
  useDefaultModule(view, device);
  view.Settings.MaxAcquisitionTime = 0.1;
  int lit = 0;
  std::vector<std::string> row1;
  view.OnRecord = [&](const std::string& line) {
    if (line.rfind("SetValueText(0, 2, \"", 0) == 0 && line != "SetValueText(0, 2, \"\")") row1.push_back(line);
    if (line == "SetAdcFlashLed(1)" && ++lit == 2) view.Settings.AmplitudeKind = "code";  // once block 1 is shown
  };
  RunMeasurement(view, device, 3);
  // Block 1 in millivolts; block 2 measured in volts is not shown; block 3 in codes.
  EXPECT_EQ(row1, (std::vector<std::string>{"SetValueText(0, 2, \"1250.00\")", "SetValueText(0, 2, \"4096\")"}));
  EXPECT_EQ(device.Count("Q717_ProcessAdcData(50000, 1)"), 2);
  EXPECT_EQ(device.Count("Q717_ProcessAdcData(50000, 0)"), 1);
  EXPECT_TRUE(view.Dialogs.empty());
}

// The texts by measurement and by the row's range's patterns; what the rows hold is checked before
// use: a range outside the table measures and shows as range 0, a measurement outside it is not
// measured, nor is a row whose panel is disabled though its check box is checked; a method other
// than "sum" and "fft" is "sum".
TEST(MainThreadTest, TextsByMeasurementAndRangeAndRowsOutsideTheTables) {
  TSimDevice device;
  TRecordingView view;
  useDefaultModule(view, device);
  view.Start.ComputationMode = "median";
  view.Settings.MaxAcquisitionTime = 0.1;
  measureFirstEight(view, {cmAcDc, -1, cmAcDc, cmDc, cmAc, cmAcDc, cmAcDc, cmAcDc});
  view.Settings.DcFormats = {DisplayFormat(3), DisplayFormat(1), DisplayFormat(2), DisplayFormat(2)};
  view.Settings.AcFormats = {DisplayFormat(2), DisplayFormat(0), DisplayFormat(2), DisplayFormat(2)};
  view.Settings.Rows[0].Range = 9;
  view.Settings.Rows[2].PanelEnabled = false;
  view.Settings.Rows[5].Range = 1;  // 2.5 V
  RunMeasurement(view, device);
  EXPECT_TRUE(view.Dialogs.empty());
  EXPECT_EQ(device.Count("Q717_SetLChannel(0, 0, 1, 0, 0)"), 1);  // range code 0
  EXPECT_EQ(device.Count("Q717_SetLChannel(2, 2, 1, 0, 0)"), 1);  // in the table all the same
  EXPECT_EQ(device.Count("Q717_SetLChannel(5, 5, 1, 1, 0)"), 1);
  EXPECT_EQ(device.Count("Q717_ProcessAdcData(25000, 1)"), 1);  // 8 channels of "sum"
  const auto& v = view.Values;
  EXPECT_EQ(v[0][1], AnsiString("1250.000"));  // AC+DC: AC, then DC
  EXPECT_TRUE(v[1][0].IsEmpty() && v[2][0].IsEmpty());
  expectValue(v[3][0], 0.0, 0, 2.5, "row 4 DC");  // DC alone
  EXPECT_TRUE(v[3][1].IsEmpty());
  expectValue(v[4][0], 707.1068, 2e-4, 0.01, "row 5 AC");  // AC alone: no frequency with "sum"
  EXPECT_TRUE(v[4][1].IsEmpty());
  EXPECT_EQ(v[5][0], AnsiString("0"));  // range 1's patterns
  EXPECT_EQ(v[5][1], AnsiString("1000.0"));
}

// Every fault: exactly one dialog, the streams disabled and stopped, START back, no value shown
// from the failed block; the next START measures.
TEST(MainThreadTest, EachFaultEndsTheRunInOneDialogAndTheNextStartMeasures) {
  struct Case {
    const char* name;
    const char* faults;  // simulator lines
    const char* message;
    bool again = true;  // the next START measures
    std::function<void(TRecordingView&)> setUp = {};
    std::uint16_t page = 0;
    bool streamsStopped = true;  // the exit steps stop the streams (they could disable them)
  };
  const Case cases[] = {
      {"streams not disabled", "fail Q717_StreamsDisable 1 -3",
       "Не могу запретить синхронные потоки на ввод/вывод данных!"},
      {"streams not stopped", "fail Q717_StreamsStop 1 -3", "Не могу остановить сбор данных!"},
      {"streams not stopped in the set-up", "fail Q717_StreamsStop 2 -3",
       "Не могу остановить синхронные потоки на ввод/вывод данных!"},
      {"no channel count", "fail Q717_SetLChannelCount 1 -3", "Не могу установить кол-во логических каналов!"},
      {"a channel refused", "fail Q717_SetLChannel 3 -3", "Не могу установить параметры 3 логического канала!"},
      {"no rate", "fail Q717_SetAdcFreq 1 -3", "Не могу прочитаем реально установленные параметры работы АЦП!"},
      {"no calibration", "fail Q717_SetAdcCoef 2 -3", "Не могу установить корр.коэф. АЦП для диапазона 1 !"},
      {"no rate read back", "fail Q717_GetAdcFreq 1 -3", "Не могу прочитать настройки работы АЦП из модуля!"},
      {"not configured", "fail Q717_Configure 1 -3", "Не могу записать настройки в модуль!"},
      {"stream not enabled", "fail Q717_StreamsEnable 1 -3",
       "Не могу разрешить синхронные потоки на ввод/вывод данных!"},
      {"streams not started", "fail Q717_StreamsStart 1 -3",
       "Не могу стартануть синхронные потоки на ввод/вывод данных!"},
      {"receive refused", "fail Q717_Recv 1 -11", "Не могу получить данные с модуля!"},
      {"nothing received", "short_recv 1 0", "Не принято ни одного отсчёта с модуля!"},
      {"a short chunk", "short_recv 1 100", "Принято неправильное кол-во данных с модуля!"},
      {"stream not stopped for the block", "fail Q717_StreamsDisable 2 -3",
       "Не могу разрешить синхронные потоки на ввод/вывод!"},
      {"not converted", "fail Q717_ProcessAdcData 1 -3", "Не могу обработать полученные данные с модуля!"},
      {"converted short", "short_convert Q717_ProcessAdcData 1 100", "Не могу обработать полученные данные с модуля!"},
      {"no channel count read", "fail Q717_GetLChannelCount 1 -3", "Не могу считать кол-во логических каналов!"},
      {"another channel count", "channel_count 1 15", "Что-то не то с кол-вом логических каналов!"},
      {"not drained", "fail Q717_Recv 2 -3", "Не могу зачистить данные с модуля!"},
      {"no channel chosen", "", "Необходимо выбрать не менне одного активного канала!", false,
       [](TRecordingView& view) {
         view.Settings.AllChannels = false;
         for (auto& row : view.Settings.Rows) row.Checked = false;
       }},
      {"no processing for the page",
       "",
       "Опаньки!!!\nОтсутствует функция обработки для 'MainThread'!!!\nСрочно сообщите разработчику!",
       false,
       {},
       1},
      // One idle channel ends the run, as the method says (a band without power).
      {"no signal", "", "Опаньки!!! Судя по всему на вход модуля не был подан сигнал!!!", false,
       [](TRecordingView& view) { view.Start.ComputationMode = "fft"; }},
      {"an exception while measuring", "",
       "Опаньки!!!\nПоймали неустранимое исключение потока сбора данных!!!\nСрочно сообщите разработчику!", true,
       [](TRecordingView& view) {
         // The third read of the settings: as the first block is shown.
         view.OnRecord = [reads = std::make_shared<int>(0)](const std::string& line) {
           if (line == "MeasurementSettings()" && ++*reads == 3) throw std::runtime_error("a row went away");
         };
       }},
      // The descriptor was never taken: the exit steps cannot even disable the streams.
      {"an exception as the run starts", "",
       "Опаньки!!!\nПоймали неустранимое исключение в потоке 'MainThread'!!!\nСрочно сообщите разработчику!", false,
       [](TRecordingView& view) {
         view.OnRecord = [](const std::string& line) {
           if (line == "MainThreadStarted()") throw std::runtime_error("no window");
         };
       },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A module without a signal or calibration error on its first channels when none is wanted.
    const std::string module = std::string(c.name) == "no signal" ? "module Z83 Z83-000117\nadc_coef 0 1 0\n"
                                                                  : "module Z83 Z83-000117\nchannel 0 dc 1.25\n";
    TSimDevice device(module + c.faults + "\n");
    TRecordingView view;
    view.UseModule(device.Open());
    view.Settings.MaxAcquisitionTime = 0.1;  // one chunk a block
    device.ClearCalls();
    if (c.setUp) c.setUp(view);
    RunMeasurement(view, device, 1, c.page);
    ASSERT_EQ(view.Dialogs.size(), 1u);
    EXPECT_EQ(view.Dialogs[0].Caption, kMainCaption);
    EXPECT_EQ(view.Dialogs[0].Text, AnsiString::FromUtf8(c.message));
    EXPECT_FALSE(anyValueShown(view));
    const Calls calls = device.Calls();
    ASSERT_GE(calls.size(), 1u);
    if (c.streamsStopped) {
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(calls[calls.size() - 2], "Q717_StreamsDisable(115)");
      EXPECT_EQ(calls.back(), "Q717_StreamsStop()");
    } else {
      EXPECT_EQ(calls, Calls{"Q717_StreamsDisable(115)"});
    }
    expectStartBack(view);
    if (!c.again) continue;
    view.Dialogs.clear();
    view.OnRecord = nullptr;
    RunMeasurement(view, device);
    EXPECT_TRUE(view.Dialogs.empty());
    expectValue(view.Values[0][1], 1250.0, 2e-4, 0.01, "row 1 DC, measured again");
  }
}

// STOP in each stage of a block: the block is abandoned (nothing converted further, nothing
// shown, no dialog) and the run ends through the exit steps.
TEST(MainThreadTest, StopAbandonsTheBlockAtEveryStage) {
  struct Case {
    const char* name;
    const char* method;
    const char* stopAt;  // the device call at which STOP comes
    const char* notReached;
  };
  const Case cases[] = {
      {"while the module is set up", "sum", "Q717_GetAdcFreq(", "Q717_Configure("},
      {"while the block is received", "sum", "Q717_Recv(50000, 500)", "Q717_ProcessAdcData("},
      {"while the channels are measured", "sum", "Q717_GetLChannelCount(", "Q717_Recv(500000, 0)"},
      {"while a transform runs", "fft", "Q717_GetLChannelCount(", "Q717_Recv(524288, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSimDevice device;
    TRecordingView view;
    useDefaultModule(view, device);
    view.Start.ComputationMode = c.method;
    RunMeasurement(view, device, 1, 0, c.stopAt);
    EXPECT_TRUE(view.Dialogs.empty());
    EXPECT_FALSE(anyValueShown(view));
    EXPECT_EQ(device.Count(c.notReached), 0);
    EXPECT_EQ(device.Calls().back(), "Q717_StreamsStop()");
    expectStartBack(view);
  }
}

// The module unplugged while measuring: one dialog, the exit steps fail quietly; the next START
// and the next search each report once; the descriptor is still freed.
TEST(MainThreadTest, AModuleUnpluggedWhileMeasuring) {
  TSimDevice device("module Z83 Z83-000117\nchannel 0 dc 1.25\nunplug Q717_Recv 3\n");
  TRecordingView view;
  const TempDir dir;
  view.ProgramFile = dir.File("Kestrum.exe");
  const Q717HANDLE h = device.Open();
  view.UseModule(h);
  RunMeasurement(view, device, 2);
  ASSERT_EQ(view.Dialogs.size(), 1u);
  EXPECT_EQ(view.Dialogs[0].Text, "Не могу получить данные с модуля!"_a);
  expectStartBack(view);

  view.Dialogs.clear();
  RunMeasurement(view, device);
  ASSERT_EQ(view.Dialogs.size(), 1u);
  EXPECT_EQ(view.Dialogs[0].Text, "Не могу запретить синхронные потоки на ввод/вывод данных!"_a);

  view.Dialogs.clear();
  auto* search = new TInitAndConfigThread(false, 1, false, view);
  search->SetFreeOnTerminate(false);
  ASSERT_TRUE(PumpUntil([&] { return search->Finished(); }));
  search->WaitFor();
  delete search;
  ASSERT_EQ(view.Dialogs.size(), 1u);
  EXPECT_EQ(view.Dialogs[0].Text, "Не могу найти ни одного изделия типа Z83!!!"_a);
  EXPECT_EQ(view.ModuleFields.ModuleHandle, h);
  EXPECT_EQ(DeviceApi().Q717_Close(h), 0);
  EXPECT_EQ(DeviceApi().Q717_Free(h), 0);
}
