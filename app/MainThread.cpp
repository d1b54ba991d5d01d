// The measurement thread's run: set-up, the cycle of blocks and the exit steps.
#include "app/MainThread.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "app/ChannelDisplay.h"
#include "app/DeviceApi.h"

namespace {

// Marks a physical channel that has no entry in the module's logical table. SetupAdc fills the map
// with it and measured() tests for it before ComputeBlock uses an entry as an offset.
constexpr std::uint16_t kNoLogicalChannel = 0xFFFF;
// Passed to StreamsDisable before the run and again in the exit steps; the measuring loop itself
// switches mask 1 alone.
constexpr std::uint32_t kAllStreams = 0x73;

// Truncates a count of words that may be anything: not a number or negative gives 0, more than
// limit gives limit.
std::uint64_t wordsWithin(double words, std::uint64_t limit) {
  // The negated comparison also catches not-a-number, for which every ordered comparison is false.
  // Both limits are tested before the cast, since converting a double that the integer type cannot
  // hold is undefined.
  if (!(words >= 0.0)) return 0;
  if (words >= static_cast<double>(limit)) return limit;
  return static_cast<std::uint64_t>(words);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Block sizes
// ---------------------------------------------------------------------------------------------

std::uint32_t MinBlockSamples(bool Fft) {
  // The window's row, not an analyser's: the block is sized before the analyser is made.
  if (!Fft) return MinSumSamples(wtCosineSum5);
  // Rounded up to a power of two to match the doubling in AcquisitionBlock, so that clamping to
  // this minimum keeps the FFT length a power of two. With 6 DC bins, 12 would become 16.
  return std::bit_ceil(2 * WindowInfo(wtCosineSum5).DcBins);
}

TAcquisitionBlock AcquisitionBlock(bool Fft, double AcquisitionTime, double KadrFreq, std::uint32_t LChannelCount) {
  // A count of 0 becomes 1, which keeps the divisions by l valid.
  const std::uint64_t l = std::clamp<std::uint32_t>(LChannelCount, 1, ChannelRows);
  // The cap is cut to whole frames, so cap / l loses nothing and a block at the cap still ends on
  // a frame.
  const std::uint64_t cap = MaxBlockWords - MaxBlockWords % l;
  std::uint64_t n = 1;
  if (!Fft) {
    // Words first, then whole frames, as the time multiplies the frame rate and the count.
    n = wordsWithin(AcquisitionTime * KadrFreq * static_cast<double>(l), cap) / l;
  } else {
    // Doubles from 1 until the block lasts at least the requested time: 1 s at 1000 frames per
    // second gives 1024, as 512 is too short. The step limit and the cap end the loop even when
    // the rate or time makes the time comparison useless.
    for (int step = 0; step < 32; ++step) {
      if (n * l >= cap || static_cast<double>(n) / KadrFreq >= AcquisitionTime) break;
      if (2 * n * l > cap) break;  // doubled, the block would pass the cap
      n *= 2;
    }
  }
  // A short time is raised to what the window needs. std::clamp requires its lower bound not to
  // exceed the upper, so the minimum must fit in cap / l.
  n = std::clamp<std::uint64_t>(n, MinBlockSamples(Fft), cap / l);
  return {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n * l)};
}

std::uint32_t RecvChunkOf(double KadrFreq, std::uint32_t LChannelCount) {
  // A tenth of a second of words. Adding 0.4 before truncation rounds a fraction of about 0.6 or
  // more up: 1000 frames of 4 channels give 400.4, hence 400. The result is at least 1, because an
  // empty request could not advance ReceiveBlock.
  const std::uint64_t words = wordsWithin(0.1 * KadrFreq * LChannelCount + 0.4, MaxBlockWords);
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(words, 1));
}

// ---------------------------------------------------------------------------------------------
// The thread
// ---------------------------------------------------------------------------------------------

TMainThread::TMainThread(bool CreateSuspended, std::uint16_t PageNumber, TMainWindowView& View)
    : TThread(CreateSuspended), PageNumber(PageNumber), view_(View) {
  // The thread object does not delete itself; whoever holds it must. Starting comes last, when the
  // page number and the view that Execute reads are already set.
  SetFreeOnTerminate(false);
  if (!CreateSuspended) Start();
}

TMainThread::~TMainThread() = default;

// Runs a step on the window's thread while this thread waits for it, which is why the steps can
// use the controls and share the members without a lock.
void TMainThread::sync(void (TMainThread::*step)()) { Synchronize(TThreadMethod(this, step)); }

// The text travels through ErrorText to ShowThreadError, which also sets ErrorFlag. SetupAdc calls
// this from inside a synchronized step, so sync must also work when already on the window's
// thread.
void TMainThread::reportError(const AnsiString& Text) {
  ErrorText = Text;
  sync(&TMainThread::ShowThreadError);
}

// Takes the start values, quiets the module's streams, runs the method chosen by PageNumber, then
// idles until terminated. Failures are reported rather than thrown, so ErrorFlag decides whether
// the method runs.
void TMainThread::Execute() {
  try {
    // Must come first: it clears ErrorFlag and fills the method slot that is looked up below.
    InitFromMainForm();
    Pause(100);
    const TDeviceApi& api = DeviceApi();
    if ((LastResult = api.Q717_StreamsDisable(handle(), kAllStreams)) != 0)
      reportError("Не могу запретить синхронные потоки на ввод/вывод данных!"_a);
    else if ((LastResult = api.Q717_StreamsStop(handle())) != 0) reportError("Не могу остановить сбор данных!"_a);
    if (!ErrorFlag) {
      // The range test precedes the indexing, and an empty slot is reported instead of being
      // called.
      if (PageNumber >= ProcessingMethods.size() || ProcessingMethods[PageNumber] == nullptr)
        reportError("Опаньки!!!\nОтсутствует функция обработки для 'MainThread'!!!\nСрочно сообщите разработчику!"_a);
      else (this->*ProcessingMethods[PageNumber])();
    }
  } catch (...) {
    // Reporting can throw too; swallowing that here lets control reach the exit steps below.
    try {
      reportError(
          "Опаньки!!!\nПоймали неустранимое исключение в потоке 'MainThread'!!!\nСрочно сообщите разработчику!"_a);
    } catch (...) {}
  }
  // Whichever way the run ended, START comes back and the window learns that it has.
  if (!exitStepsDone_) ExitSteps();
  while (!Terminated()) Pause(50);
}

void TMainThread::InitFromMainForm() {
  // The window's start latch first: its wait ends however short the run.
  const TMeasurementStart start = view_.MainThreadStarted();
  ErrorFlag = false;
  ProcessingMethods[0] = &TMainThread::MeasureLoop;
  ModuleHandleRef = start.ModuleHandle;
  ComputationMode = start.ComputationMode;
  AmplitudeType = start.AmplitudeType;
  AmplitudeKind = start.AmplitudeKind;
  // Default coefficients apply unless the first page was active at the start. SetupAdc later
  // writes this block to the module.
  CalibrationBlock = TCalibrationBlock{};
  if (start.FirstPageActive) CalibrationBlock = start.MeasureCalibrationBlock;
}

// ---- The run ---------------------------------------------------------------------------------

void TMainThread::MeasureLoop() {
  const TDeviceApi& api = DeviceApi();
  try {
    // Preparation returns nothing; its failures are reported, so stopped() is asked again before
    // the streams start.
    PrepareMeasurement();
    if (!stopped() && (LastResult = api.Q717_StreamsStart(handle())) != 0)
      reportError("Не могу стартануть синхронные потоки на ввод/вывод данных!"_a);
    while (!stopped()) {
      const Q717HANDLE h = handle();
      // Non-zero means a reported failure or a STOP in mid-block. Either way the buffer is
      // incomplete and must not be processed.
      if (ReceiveBlock(h, AdcBuffer.get(), BlockWords) != 0) break;
      // Input is switched off while the block is processed. DrainModule then discards what is
      // left, and the stream is enabled again at the end of the cycle.
      if ((LastResult = api.Q717_StreamsDisable(h, 1)) != 0) {
        reportError("Не могу разрешить синхронные потоки на ввод/вывод!"_a);
        break;
      }
      // Goes in as the number of words offered and comes back as the number converted, so it is
      // set afresh for each block.
      std::uint32_t count = BlockWords;
      LastResult = api.Q717_ProcessAdcData(h, AdcBuffer.get(), AdcData.get(), &count, AmplitudeKind == "volt" ? 1 : 0);
      // A short conversion would leave values of the block before in the buffer.
      if (LastResult != 0 || count != BlockWords) {
        reportError("Не могу обработать полученные данные с модуля!"_a);
        break;
      }
      std::uint32_t channels = 0;
      // ComputeBlock steps through the data by LChannelCount. If the module held another count,
      // samples would be credited to the wrong channels.
      if ((LastResult = api.Q717_GetLChannelCount(h, &channels)) != 0) {
        reportError("Не могу считать кол-во логических каналов!"_a);
        break;
      }
      if (channels != LChannelCount) {
        reportError("Что-то не то с кол-вом логических каналов!"_a);
        break;
      }
      // Cleared so that a channel not measured in this block does not keep an earlier result.
      DcResults.fill(0.0);
      AcResults.fill(0.0);
      FreqResults.fill(0.0);
      // False is either a STOP or an error that has already been reported, so nothing is added
      // here.
      if (!ComputeBlock()) break;
      // The whole buffer, so that whatever the module still holds goes, and the next block
      // starts on a frame.
      if (DrainModule(h, AdcBuffer.get(), BlockWords) != 0) break;
      // ShowResults turns the flash LED off and ShowAdcActivity turns it on 100 ms later, which
      // gives one blink per block.
      sync(&TMainThread::ShowResults);
      Pause(100);
      sync(&TMainThread::ShowAdcActivity);
      if (!stopped() && (LastResult = api.Q717_StreamsEnable(h, 1)) != 0)
        reportError("Не могу разрешить синхронный поток на ввод данных!"_a);
    }
  } catch (...) {
    // Caught here rather than in Execute, so the exit steps below still follow directly.
    reportError("Опаньки!!!\nПоймали неустранимое исключение потока сбора данных!!!\nСрочно сообщите разработчику!"_a);
  }
  ExitSteps();
}

void TMainThread::ExitSteps() {
  // Set before the work: if a step below throws, Execute does not run the exit steps a second
  // time.
  exitStepsDone_ = true;
  const TDeviceApi& api = DeviceApi();
  // After an earlier error these reports open no further dialog, as ShowThreadError shows the
  // first one of a run.
  if ((LastResult = api.Q717_StreamsDisable(handle(), kAllStreams)) != 0)
    reportError("Не могу запретить синхронные потоки на ввод/вывод данных!"_a);
  else if ((LastResult = api.Q717_StreamsStop(handle())) != 0) reportError("Не могу остановить сбор данных!"_a);
  // Reached even when the module refused both calls; this step frees the buffers and brings START
  // back.
  sync(&TMainThread::ShowStartButton);
}

void TMainThread::PrepareMeasurement() {
  const TDeviceApi& api = DeviceApi();
  // Must precede SetupAdc: it stores the methods, ranges and acquisition time that SetupAdc and
  // the later steps work from.
  sync(&TMainThread::ShowStopButton);
  if (stopped()) return;
  Pause(100);
  if ((LastResult = api.Q717_StreamsStop(handle())) != 0)
    reportError("Не могу остановить синхронные потоки на ввод/вывод данных!"_a);
  StreamMask = 1;
  // Sets BlockWords and SamplesPerChannel, which size the buffers below. The stop test after it
  // keeps a failed set-up from allocating with stale sizes.
  sync(&TMainThread::SetupAdc);
  if (stopped()) return;

  // The non-throwing form gives null on failure, so each buffer can be reported by name. AdcBuffer
  // and AdcData hold the whole interleaved block, the later buffers one channel's samples.
  AdcBuffer.reset(new (std::nothrow) std::uint32_t[BlockWords]);
  if (!AdcBuffer) return reportError("Не могу выделить память под AdcBuffer!"_a);
  AdcData.reset(new (std::nothrow) double[BlockWords]);
  if (!AdcData) return reportError("Не могу выделить память под AdcData!"_a);
  AdcDataPerChannel.reset(NewChannelBuffer(SamplesPerChannel));
  if (!AdcDataPerChannel) return reportError("Не могу выделить память под AdcDataPerChannel!"_a);
  Window.reset(NewChannelBuffer(SamplesPerChannel));
  if (!Window) return reportError("Не могу выделить память под Window!"_a);

  WindowType = wtCosineSum5;
  if (ComputationMode == "fft") {
    FftAdcDataPerChannel.reset(NewChannelBuffer(SamplesPerChannel));
    if (!FftAdcDataPerChannel) return reportError("Не могу выделить память под FftAdcDataPerChannel!"_a);
    // The analyser is given the address of the termination flag, so STOP can interrupt long work.
    Analyzer = std::make_unique<SpectrumAnalyzer>(SamplesPerChannel, &TerminatedFlag());
    if (!BuildWindow(*Analyzer, Window.get(), WindowType)) return;  // STOP during the build
    WindowPower = WindowPowerOf(WindowType);
  } else {
    // The sum method needs no analyser or FFT buffer. It scales by the window's sum, where the FFT
    // branch uses the window's power.
    if (!BuildWindow(Window.get(), SamplesPerChannel, WindowType, &TerminatedFlag())) return;
    WindowSum = WindowSumOf(WindowType, SamplesPerChannel);
  }

  // The settings made in SetupAdc are written before the streams are enabled; a refusal leaves
  // them disabled.
  if ((LastResult = api.Q717_Configure(handle(), 0)) != 0) return reportError("Не могу записать настройки в модуль!"_a);
  if ((LastResult = api.Q717_StreamsEnable(handle(), StreamMask)) != 0)
    reportError("Не могу разрешить синхронные потоки на ввод/вывод данных!"_a);
}

// ---- Receiving -------------------------------------------------------------------------------

std::int32_t TMainThread::ReceiveBlock(Q717HANDLE Handle, std::uint32_t* Buffer, std::uint32_t Total) {
  const TDeviceApi& api = DeviceApi();
  // Small blocks are read in one request, so no more than Total words are ever written to Buffer.
  std::uint32_t chunk = std::min(RecvChunk, Total);
  std::uint32_t received = 0;
  // The flag is looked at between chunks, so STOP need not wait for a long block to fill.
  while (!Terminated()) {
    const std::int32_t r = LastResult = api.Q717_Recv(Handle, Buffer, chunk, 500);
    if (r < 0) {
      reportError("Не могу получить данные с модуля!"_a);
      return r;
    }
    // An empty read is turned into -9, because returning 0 would tell the caller that the block is
    // complete.
    if (r == 0) {
      reportError("Не принято ни одного отсчёта с модуля!"_a);
      return -9;
    }
    // Here r is positive, so returning it still reads as failure to the caller, which treats 0
    // alone as success.
    if (static_cast<std::uint32_t>(r) != chunk) {
      reportError("Принято неправильное кол-во данных с модуля!"_a);
      return r;
    }
    received += chunk;
    if (received >= Total) return 0;
    Buffer += chunk;
    // The last request is cut to the remainder: for 1000 words in chunks of 400, the third asks
    // for 200 and stays inside the buffer.
    if (received + chunk > Total) chunk = Total - received;
  }
  return ReceiveStopped;  // the block is incomplete: it is never shown
}

std::int32_t TMainThread::DrainModule(Q717HANDLE Handle, std::uint32_t* Buffer, std::uint32_t Count) {
  const TDeviceApi& api = DeviceApi();
  // Reads until the module returns nothing, each read overwriting the one before. Buffer's
  // contents are lost, so the block must already be converted. STOP also ends with 0, and the
  // caller's loop then notices it.
  while (!Terminated()) {
    const std::int32_t r = LastResult = api.Q717_Recv(Handle, Buffer, Count, 0);
    if (r < 0) {
      reportError("Не могу зачистить данные с модуля!"_a);
      return r;
    }
    if (r == 0) break;
  }
  return 0;
}

// ---- Measuring -------------------------------------------------------------------------------

bool TMainThread::measured(int ch) const {
  // A row counts when it is active, has a logical channel and its method is a known one.
  // ComputeBlock and ShowResults both ask this, so they agree on which rows have results.
  const auto c = static_cast<std::size_t>(ch);
  return channelActive_[c] && LChannelMap[c] != kNoLogicalChannel &&
         IsComputationMethod(static_cast<int>(ChannelMethods[c]));
}

bool TMainThread::ComputeBlock() {
  const bool fft = ComputationMode == "fft";
  const bool rms = IsRmsAmplitude(AmplitudeType.View());
  for (int ch = 0; ch < ChannelRows; ++ch) {
    if (!measured(ch)) continue;
    const auto c = static_cast<std::size_t>(ch);
    // Samples are interleaved by frame, and the logical number is the offset within one.
    const double* samples = AdcData.get() + LChannelMap[c];
    double* x = AdcDataPerChannel.get();
    // With 3 logical channels, number 1 takes words 1, 4, 7 and so on. The index is widened before
    // multiplying to avoid 32-bit overflow where size_t is wider. The buffer x is refilled for
    // each channel.
    for (std::uint32_t i = 0; i < SamplesPerChannel; ++i) x[i] = samples[static_cast<std::size_t>(i) * LChannelCount];
    const auto method = static_cast<TComputationMethod>(ChannelMethods[c]);
    TChannelValues values;
    // Both methods fill the same values; the window, its scale and, for FFT, the analyser come
    // from PrepareMeasurement and must match SamplesPerChannel.
    const TMeasureStatus status =
        fft ? MeasureFft(*Analyzer, x, Window.get(), FftAdcDataPerChannel.get(), WindowPower, KadrFreq, method, rms,
                         values)
            : MeasureSum(x, Window.get(), SamplesPerChannel, WindowType, WindowSum, method, rms, values);
    switch (status) {
      case TMeasureStatus::Ok: break;
      // A cancelled computation comes from STOP, so it ends the block without a message.
      case TMeasureStatus::Cancelled: return false;
      case TMeasureStatus::NoSignal:
        reportError("Опаньки!!! Судя по всему на вход модуля не был подан сигнал!!!"_a);
        return false;
      case TMeasureStatus::TooFewSamples:
      case TMeasureStatus::InvalidArguments:
        reportError("Не могу обработать полученные данные с модуля!"_a);
        return false;
    }
    // Stored after an Ok status alone, at the physical channel's index, not the logical one.
    DcResults[c] = values.Dc;
    AcResults[c] = values.Ac;
    FreqResults[c] = values.Freq;
    if (Terminated()) return false;  // STOP: the block is abandoned
  }
  return true;
}

// ---- The window's side -----------------------------------------------------------------------

void TMainThread::ShowStopButton() {
  view_.SetStartButton(StopCaption, clRed, false);
  // Methods and ranges are copied once per run, so changes made in the rows while measuring do not
  // disturb it.
  const TMeasurementSettings settings = view_.MeasurementSettings();
  for (std::size_t ch = 0; ch < ChannelRanges.size(); ++ch) {
    ChannelMethods[ch] = static_cast<std::uint32_t>(settings.Rows[ch].Method);
    ChannelRanges[ch] = static_cast<std::uint32_t>(settings.Rows[ch].Range);
  }
  AcquisitionTime = settings.MaxAcquisitionTime;
}

void TMainThread::SetupAdc() {
  const TDeviceApi& api = DeviceApi();
  const Q717HANDLE h = handle();
  const TMeasurementSettings settings = view_.MeasurementSettings();
  std::array<bool, ChannelRows> checked{};
  std::array<int, ChannelRows> ranges{};
  for (std::size_t ch = 0; ch < settings.Rows.size(); ++ch) {
    const TChannelRowState& row = settings.Rows[ch];
    // Wipes the values of the previous run from the checked rows.
    if (row.Checked && row.Value1Enabled) view_.SetValueText(static_cast<int>(ch), 1, AnsiString());
    if (row.Checked && row.Value2Enabled) view_.SetValueText(static_cast<int>(ch), 2, AnsiString());
    checked[ch] = row.Checked;
    // The channel table is built from the checked flags, but a row is measured only if its panel
    // is enabled as well. The module may thus sample a channel whose result is not computed.
    channelActive_[ch] = row.PanelEnabled && row.Checked;
    ranges[ch] = static_cast<int>(ChannelRanges[ch]);
  }
  view_.SetAdcFlashLed(true);

  ModeCodes = settings.Codes.Mode;
  RangeCodes = settings.Codes.Range;
  // Channels that get no entry below keep the marker and are skipped by measured().
  LChannelMap.fill(kNoLogicalChannel);
  ChannelCount = static_cast<std::uint32_t>(TakingRows(settings.ConnectionMode));
  const TChannelTable table =
      BuildChannelTable(settings.ConnectionMode, settings.AllChannels, checked, ranges, {ModeCodes, RangeCodes});
  if (table.Count == 0) return reportError("Необходимо выбрать не менне одного активного канала!"_a);
  LChannelCount = table.Count;
  // The count goes to the module before the entries it covers.
  if ((LastResult = api.Q717_SetLChannelCount(h, LChannelCount)) != 0)
    return reportError("Не могу установить кол-во логических каналов!"_a);
  for (std::uint32_t k = 0; k < table.Count; ++k) {
    const TLogicalChannel& e = table.Entries[k];
    // Maps the physical channel to its place in a frame: if entry 0 is physical channel 2,
    // LChannelMap[2] is 0.
    LChannelMap[e.Physical] = static_cast<std::uint16_t>(k);
    // A refused entry would leave the map out of step with the module's table.
    if ((LastResult = api.Q717_SetLChannel(h, k, e.Physical, e.Mode, e.Range, 0)) != 0)
      return reportError("Не могу установить параметры "_a + IntToStr(static_cast<int>(e.Physical) + 1) +
                         " логического канала!"_a);
  }

  // These are the requested rates; the values the module really uses are read back further down.
  AdcFreq = settings.AdcRate;
  KadrFreq = settings.KadrRate;
  if ((LastResult = api.Q717_SetAdcFreq(h, &AdcFreq, &KadrFreq)) != 0)
    return reportError("Не могу прочитаем реально установленные параметры работы АЦП!"_a);
  for (std::uint32_t range = 0; range < InputRangeCount; ++range) {
    const TCoefPair pair = CalibrationBlock.AdcPairs[range];  // the block is packed: copied, not referred to
    // The pair's Second is passed before its First; keep this order.
    if ((LastResult = api.Q717_SetAdcCoef(h, range, pair.Second, pair.First)) != 0)
      return reportError("Не могу установить корр.коэф. АЦП для диапазона "_a + IntToStr(static_cast<int>(range)) +
                         " !");
  }
  // Cleared, then read back from the module. The chunk, the block size, the FFT and the displayed
  // time depend on this real rate, so it must be read before they are computed.
  AdcFreq = KadrFreq = 0.0;
  if ((LastResult = api.Q717_GetAdcFreq(h, &AdcFreq, &KadrFreq)) != 0)
    return reportError("Не могу прочитать настройки работы АЦП из модуля!"_a);

  RecvChunk = RecvChunkOf(KadrFreq, LChannelCount);
  // Any mode other than "fft" becomes "sum", so later code needs just one comparison.
  if (ComputationMode != "fft") ComputationMode = "sum";
  const TAcquisitionBlock block = AcquisitionBlock(ComputationMode == "fft", AcquisitionTime, KadrFreq, LChannelCount);
  SamplesPerChannel = block.SamplesPerChannel;
  BlockWords = block.BlockWords;
  // Shows the time the block really takes, not the one requested: 1024 samples at 1000 frames per
  // second show as 1.02.
  view_.SetAcquisitionTimeText(FormatFloat("0.00", SamplesPerChannel / KadrFreq));
}

void TMainThread::ShowResults() {
  view_.SetAdcFlashLed(false);
  const TMeasurementSettings settings = view_.MeasurementSettings();
  // AmplitudeKind was used in converting the block and AmplitudeType in computing it, so neither
  // may change between those steps and the display. They are taken over here, between blocks.
  if (settings.AmplitudeType != AmplitudeType || settings.AmplitudeKind != AmplitudeKind) {
    // The block was measured with the old setting: the next one shows the new.
    AmplitudeType = settings.AmplitudeType;
    AmplitudeKind = settings.AmplitudeKind;
    return;
  }
  const bool volts = AmplitudeKind == "volt";
  const bool fft = ComputationMode == "fft";
  for (int ch = 0; ch < static_cast<int>(ChannelCount); ++ch) {
    if (!measured(ch)) continue;
    const auto c = static_cast<std::size_t>(ch);
    const int range = static_cast<int>(ChannelRanges[c]);
    // Formats come from the current settings, but the range is the one stored at the start, with
    // which the block was taken.
    const AnsiString dc = AmplitudeText(DcResults[c], PatternOfRange(settings.DcFormats, range), volts);
    const AnsiString ac = AmplitudeText(AcResults[c], PatternOfRange(settings.AcFormats, range), volts);
    switch (ChannelMethods[c]) {
      case cmDc: view_.SetValueText(ch, 1, dc); break;
      // Frequency goes in the second field in FFT mode alone; the sum method leaves that field
      // untouched.
      case cmAc:
        view_.SetValueText(ch, 1, ac);
        if (fft) view_.SetValueText(ch, 2, FrequencyText(FreqResults[c], PatternOfRange(settings.FrFormats, range)));
        break;
      // With both values, AC takes the first field and DC the second, whereas DC alone uses the
      // first.
      case cmAcDc:
        view_.SetValueText(ch, 1, ac);
        view_.SetValueText(ch, 2, dc);
        break;
    }
  }
}

void TMainThread::ShowAdcActivity() { view_.SetAdcFlashLed(true); }

void TMainThread::ShowStartButton() {
  view_.SetStartButton(StartCaption, clGreen, true);
  view_.SetAcquisitionTimeText("----");
  view_.SetAdcFlashLed(false);
  // Freed once measuring is over. Resetting an empty pointer does nothing, so a run that stopped
  // during preparation may also come here.
  AdcBuffer.reset();
  AdcData.reset();
  AdcDataPerChannel.reset();
  Window.reset();
  FftAdcDataPerChannel.reset();
  Analyzer.reset();
  // Told last, when the button is back and the buffers are gone.
  view_.MeasurementEnded();
}

void TMainThread::ShowThreadError() {
  // One dialog per run: later errors often follow from the first. InitFromMainForm clears the
  // flag.
  if (ErrorFlag) return;
  // Set before the dialog opens, so an error reported while it is showing does not open another.
  ErrorFlag = true;
  view_.ShowMessageDialog(ThreadErrorRequest(MainThreadCaption, ErrorText));
}
