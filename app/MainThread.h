// TMainThread: the measurement thread, one measurement run from START until the window stops it.
//
// It copies what it needs from the window, sets up the module's logical-channel table, rates and
// calibration, starts the ADC stream and then, block after block: receives the block in chunks of
// about 0.1 s, stops the stream, converts the block (volts or codes), checks the channel count,
// splits it per channel and measures each channel (app/Measurement.h), drains the module, shows
// the values in the rows, pauses 100 ms and starts the stream again. The first error of the run
// is shown in the thread error dialog (caption MainThreadCaption) and ends the run; STOP ends it
// too, and a block that STOP cut short is never shown. Every way out of the run disables and stops
// the streams, brings START back, frees the buffers and sets the window's MeasurementIdle. The
// thread then waits until the window terminates it (Terminate, WaitFor, delete).
//
// Block sizes: "sum" takes AcquisitionTime x KadrFreq samples per channel, "fft" the first power
// of two that lasts AcquisitionTime; either at least the method's minimum and at most
// MaxBlockWords words for all channels together (AcquisitionBlock).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/MainWindowView.h"
#include "app/Measurement.h"
#include "classlib/core/Threads.h"

inline constexpr char8_t MainThreadCaption[] = u8"Сообщение TMainThread::Execute()!!!";

inline constexpr char8_t StartCaption[] = u8"С   Т   А   Р   Т";
inline constexpr char8_t StopCaption[] = u8"С   Т   О   П";

// ---------------------------------------------------------------------------------------------
// Block sizes
// ---------------------------------------------------------------------------------------------

// The most words one block holds, for all channels together (4 Mi).
inline constexpr std::uint32_t MaxBlockWords = 4194304;
// The fewest samples per channel the methods measure with wtCosineSum5: "sum" its term count;
// "fft" a power of two holding twice its DC bins (16).
std::uint32_t MinBlockSamples(bool Fft);

struct TAcquisitionBlock {
  std::uint32_t SamplesPerChannel = 0;
  std::uint32_t BlockWords = 0;  // SamplesPerChannel x LChannelCount
};
// The block of a method (Fft: "fft", else "sum") for KadrFreq frames a second over LChannelCount
// (1-32) channels:
//   "sum"  trunc(AcquisitionTime x KadrFreq x LChannelCount) words, whole frames;
//   "fft"  samples per channel doubled from 1 until they last AcquisitionTime, while the doubled
//          block stays within MaxBlockWords;
// then at least MinBlockSamples and at most MaxBlockWords / LChannelCount samples per channel.
// A time or rate that is not a positive number gives the minimum ("fft": the cap when the
// duration cannot be compared).
TAcquisitionBlock AcquisitionBlock(bool Fft, double AcquisitionTime, double KadrFreq, std::uint32_t LChannelCount);
// Words asked for by one receive: trunc(0.1 x KadrFreq x LChannelCount + 0.4), about 0.1 s of
// data, at least 1.
std::uint32_t RecvChunkOf(double KadrFreq, std::uint32_t LChannelCount);

// ---------------------------------------------------------------------------------------------
// The thread
// ---------------------------------------------------------------------------------------------

class TMainThread : public TThread {
public:
  // PageNumber: the page whose processing runs (0, the multimeter). Runs at once unless
  // CreateSuspended; the window deletes it.
  TMainThread(bool CreateSuspended, std::uint16_t PageNumber, TMainWindowView& View);
  ~TMainThread() override;

protected:
  void Execute() override;

private:
  struct TBufferDeleter {
    void operator()(double* buffer) const { DeleteChannelBuffer(buffer); }
  };
  using TChannelBuffer = std::unique_ptr<double[], TBufferDeleter>;

  void InitFromMainForm();
  void MeasureLoop();
  void PrepareMeasurement();
  void ShowStopButton();
  void SetupAdc();
  // 0 with the whole block; else the cycle ends: an error (reported: the device's code, -9 for
  // nothing received, a short count) or STOP before the block was complete (ReceiveStopped).
  std::int32_t ReceiveBlock(Q717HANDLE Handle, std::uint32_t* Buffer, std::uint32_t Total);
  // Reads what the module still holds until it has nothing; 0, or a reported error's code.
  std::int32_t DrainModule(Q717HANDLE Handle, std::uint32_t* Buffer, std::uint32_t Count);
  // Splits the block per channel and measures each; false when the block is abandoned (STOP,
  // a cancelled transform) or an error was reported.
  bool ComputeBlock();
  void ShowResults();
  void ShowAdcActivity();
  void ShowStartButton();
  void ShowThreadError();
  // The streams disabled and stopped, then START back (ShowStartButton).
  void ExitSteps();

  static constexpr std::int32_t ReceiveStopped = 1;

  void reportError(const AnsiString& Text);
  void sync(void (TMainThread::*step)());
  bool stopped() const { return Terminated() || ErrorFlag; }
  Q717HANDLE handle() const { return ModuleHandleRef != nullptr ? *ModuleHandleRef : nullptr; }
  // The channel was measured in this run's blocks: enabled and checked at set-up, in the table,
  // with a measurement of the table.
  bool measured(int ch) const;

  bool ErrorFlag = false;
  std::uint16_t PageNumber;
  double AdcFreq = 0.0;
  double KadrFreq = 0.0;
  std::unique_ptr<std::uint32_t[]> AdcBuffer;
  std::unique_ptr<double[]> AdcData;
  TChannelBuffer AdcDataPerChannel;
  TChannelBuffer FftAdcDataPerChannel;
  TChannelBuffer Window;
  double WindowSum = 0.0;
  double WindowPower = 0.0;
  double AcquisitionTime = 0.0;
  std::uint32_t RecvChunk = 0;
  TCalibrationBlock CalibrationBlock{};
  std::unique_ptr<SpectrumAnalyzer> Analyzer;
  TWindowType WindowType = wtCosineSum5;
  const Q717HANDLE* ModuleHandleRef = nullptr;
  AnsiString ComputationMode, AmplitudeType, AmplitudeKind;
  AnsiString ErrorText;
  std::array<void (TMainThread::*)(), 1> ProcessingMethods{};
  std::int32_t LastResult = 0;
  std::array<std::uint32_t, 3> ModeCodes{};
  std::array<std::uint32_t, InputRangeCount> RangeCodes{};
  std::uint32_t ChannelCount = 0;
  std::uint32_t BlockWords = 0;
  std::uint32_t LChannelCount = 0;
  std::uint32_t SamplesPerChannel = 0;
  std::uint32_t StreamMask = 0;
  std::array<std::uint16_t, ChannelRows> LChannelMap{};
  std::array<double, ChannelRows> DcResults{}, AcResults{}, FreqResults{};
  std::array<std::uint32_t, ChannelRows> ChannelMethods{};
  std::array<std::uint32_t, ChannelRows> ChannelRanges{};

  TMainWindowView& view_;
  std::array<bool, ChannelRows> channelActive_{};  // enabled and checked at set-up
  bool exitStepsDone_ = false;
};
