// Measurement computations: the samples of one channel of one block give a DC value, an AC value
// (RMS, or the amplitude of a sine) and, with the spectral method, the signal frequency.
//
// Two methods:
//   "sum"  window-weighted moments in the time domain: DC = the weighted mean, AC = the weighted
//          standard deviation. Needs N at least the window's term count (so that the weights sum
//          to N a0).
//   "fft"  window, real FFT, amplitude spectrum, peak search and power sums over bands: DC from
//          the first DcBins bins (signed by bin 0), AC and frequency from the 2 HalfWidth bins
//          around the peak (power and power-weighted centre). Needs N >= 2 DcBins.
//          A property of the method: bins up to HalfWidth are never part of the peak band, so a
//          signal below about 2 HalfWidth bins (10 bins with wtCosineSum5, that is 10 / the block
//          time in Hz) reads a wrong AC and frequency.
//
// A measurement run (the stop flag `stop`, N samples per channel, buffers from NewChannelBuffer):
//   "sum":  BuildWindow(window, N, wtCosineSum5, &stop);
//           per channel and block: MeasureSum(x, window, N, wtCosineSum5, windowSum, method, rms, values)
//   "fft":  SpectrumAnalyzer analyzer(N, &stop); BuildWindow(analyzer, window, wtCosineSum5);
//           power = WindowPowerOf(wtCosineSum5);
//           per channel and block: MeasureFft(analyzer, x, window, spectrum, power, frame rate, method,
//                                             rms, values)
// with rms = IsRmsAmplitude(AmplitudeType). The status says what to do with the values:
//   Ok             values.Dc, .Ac, .Freq are the channel's results;
//   NoSignal       the run's "no signal" error;
//   Cancelled      the stop flag is set: abandon the block;
//   TooFewSamples  the block is too short for the method (an acquisition time too short).
// Nothing here allocates per block, and an analyser serves one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/Library/RealFft/RealFft.h"

// The cancel flag: the measurement thread's stop request, read between steps of long work.
using TCancelFlag = rfft::CancelFlag;

// ---------------------------------------------------------------------------------------------
// Window functions
// ---------------------------------------------------------------------------------------------

enum TWindowType : std::int8_t {
  wtRectangular = 0,
  wtHann = 1,
  wtHamming = 2,
  wtBlackman = 3,
  wtCosineSum3 = 4,
  wtCosineSum4 = 5,
  wtCosineSum5 = 6,
  wtCosineSum7 = 7,
  wtCosineSum9 = 8,
};
inline constexpr int WindowTypeCount = 9;

// One cosine-sum window: w[i] = sum of Coefficients[k] cos(k 2 pi i / N), k < TermCount.
struct TWindowInfo {
  std::uint16_t TermCount;
  std::uint32_t DcBins;     // bins of the DC sum of the spectral method
  std::uint32_t HalfWidth;  // half-width of the peak band, in bins
  double Enbw;              // equivalent noise bandwidth, in bins
  double Coefficients[9];
};

extern const TWindowInfo WindowTable[WindowTypeCount];

// The table's row of `type`; all zero (no terms, no weights) for a type outside the table.
TWindowInfo WindowInfo(int type);

// Sum of the periodic window over N points: N a0 (exact for N >= the term count).
double WindowSumOf(TWindowType type, std::uint32_t n);
// Mean square of the window: a0^2 + (a1^2 + a2^2 + ...) / 2.
double WindowPowerOf(TWindowType type);

// Fills weights[0 .. n-1] with the periodic window (wtRectangular and unknown types write
// nothing). One cosine per two points: the window is symmetric, w[n - i] = w[i]. The points are
// filled in chunks of 262144; before each chunk the cancel flag is tested, and a set flag returns
// false at once with the weights incomplete.
bool BuildWindow(double* weights, std::uint32_t n, TWindowType type, const TCancelFlag* cancel = nullptr);

// ---------------------------------------------------------------------------------------------
// Spectrum analyser (method "fft")
// ---------------------------------------------------------------------------------------------

class SpectrumAnalyzer {
public:
  // An analyser for N points (a power of two, or 0 for none) with the stop flag that interrupts
  // its transforms (may be null; it must outlive the analyser).
  SpectrumAnalyzer(std::uint32_t N, const TCancelFlag* cancel);
  SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
  SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

  // False for 0. The current length changes nothing; another one replaces the FFT engine by one
  // without a cancel flag (the measurement thread only ever passes the length it was made with;
  // Cancel still stops the window builds).
  bool SetLength(std::uint32_t N);

  const TCancelFlag* Cancel;
  std::uint32_t Length;
  std::uint32_t DcBins = 0;
  std::uint32_t HalfWidth = 0;
  double Enbw = 1.0;
  std::uint16_t TermCount = 0;
  double Coefficients[32] = {};
  std::unique_ptr<rfft::RealFft<double>> Fft;  // null when Length is 0
};

// Takes the window's row of the table into the analyser and fills weights[0 .. Length-1] (as
// the other BuildWindow, with the analyser's cancel flag).
bool BuildWindow(SpectrumAnalyzer& analyzer, double* weights, TWindowType type);

// x[i] *= weights[i] for i < Length.
void ApplyWindow(const SpectrumAnalyzer& analyzer, double* x, const double* weights);

// The FFT of x (Length values) into spectrum (layout of rfft::RealFft). False when there is no
// complete spectrum: a null buffer, no engine, or a transform interrupted by the cancel flag.
bool ForwardFft(SpectrumAnalyzer& analyzer, const double* x, double* spectrum);

// Amplitudes from the spectrum: A[0] = X[0] / N (signed), A[k] = |X[k]| / (N/2) for
// k = 1 .. N/2 - 1. amplitudes may be spectrum itself. False for a null buffer or Length 0.
bool MagnitudeSpectrum(const SpectrumAnalyzer& analyzer, const double* spectrum, double* amplitudes);

// The peak bin: the first strict maximum of A[HalfWidth .. N/2 - 1] above the larger of floor and
// PeakSearchFloor; NoPeak when none.
inline constexpr std::uint32_t NoPeak = 0xFFFFFFFFu;
inline constexpr double PeakSearchFloor = -60000000.0;
std::uint32_t FindPeakBin(const SpectrumAnalyzer& analyzer, const double* amplitudes, double floor);

// The bins of the peak band: peak - W <= k < peak + W with W < k < N/2 (W = HalfWidth); empty for
// NoPeak.
struct TPeakBand {
  std::uint32_t First = 0;
  std::uint32_t Last = 0;  // one past the last bin
  bool Empty() const { return First >= Last; }
};
TPeakBand PeakBand(const SpectrumAnalyzer& analyzer, std::uint32_t peak);

// Over a band: Power = sum of A[k]^2 / 2, Moment = sum of k A[k]^2 / 2.
struct TBandSums {
  double Power = 0.0;
  double Moment = 0.0;
};
TBandSums BandSums(const double* amplitudes, TPeakBand band);

// DC from the amplitudes: sqrt((A[0]^2 + (A[1]^2 + ... + A[D-1]^2) / 2) / P), negative when A[0]
// is. Needs N >= 2 D.
double SpectrumDc(const SpectrumAnalyzer& analyzer, const double* amplitudes, double windowPower);

// ---------------------------------------------------------------------------------------------
// Method "sum"
// ---------------------------------------------------------------------------------------------

// sum of x[i] w[i] / windowSum.
double WeightedMean(const double* x, const double* w, std::uint32_t n, double windowSum);
// sqrt(| sum of (x[i] - mean)^2 w[i] / windowSum |): the weighted standard deviation, in two passes
// so that a large DC does not swamp a small AC.
double WeightedAcRms(const double* x, const double* w, std::uint32_t n, double windowSum);
double WeightedAcRms(const double* x, const double* w, std::uint32_t n, double windowSum, double mean);

// ---------------------------------------------------------------------------------------------
// One channel of one block
// ---------------------------------------------------------------------------------------------

enum TComputationMethod { cmDc = 0, cmAc = 1, cmAcDc = 2 };

// The values of one channel: those that the channel's method does not measure stay 0. Volts in,
// volts out; codes in, codes out.
struct TChannelValues {
  double Dc = 0.0;
  double Ac = 0.0;    // RMS, or RMS x sqrt(2) for an amplitude
  double Freq = 0.0;  // Hz; method "fft" with cmAc only
};

enum class TMeasureStatus : std::uint8_t {
  Ok,
  NoSignal,          // "fft" AC: the band around the peak carries no power (or there is no peak)
  Cancelled,         // the stop flag interrupted the transform: abandon the block
  TooFewSamples,     // the block is too short for the method: nothing measured
  InvalidArguments,  // a null buffer, no engine or a window without terms
};

// The AC as the thread shows it: RMS when the amplitude type is "rms", else times sqrt(2) (the
// amplitude of a sine; "amp" and any other text).
bool IsRmsAmplitude(std::string_view amplitudeType);
double AmplitudeFromRms(double rms, bool rmsAmplitude);

// Shortest blocks that the methods measure.
std::uint32_t MinSumSamples(TWindowType type);
std::uint32_t MinFftSamples(const SpectrumAnalyzer& analyzer);

// Method "sum" on x[0 .. n-1] with the weights of `type` (BuildWindow), divided by windowSum (the
// measurement thread's WindowSum: WindowSumOf(type, n)): cmDc the DC, cmAc the AC, cmAcDc both; any
// other method measures nothing.
TMeasureStatus MeasureSum(const double* x, const double* weights, std::uint32_t n, TWindowType type, double windowSum,
                          TComputationMethod method, bool rmsAmplitude, TChannelValues& values);

// Method "fft" on x[0 .. Length-1], which is windowed in place; spectrum (Length values) receives
// the spectrum, then the amplitudes. windowPower: WindowPowerOf the analyser's window; kadrFreq: the
// sample rate of the channel in Hz. cmDc the DC; cmAc the AC and the frequency; cmAcDc the AC and
// the DC. Values are written only with TMeasureStatus::Ok.
TMeasureStatus MeasureFft(SpectrumAnalyzer& analyzer, double* x, const double* weights, double* spectrum,
                          double windowPower, double kadrFreq, TComputationMethod method, bool rmsAmplitude,
                          TChannelValues& values);

// ---------------------------------------------------------------------------------------------
// Per-channel buffers
// ---------------------------------------------------------------------------------------------

// Extra values after the N samples of a per-channel buffer.
inline constexpr std::uint32_t ChannelBufferPadding = 16;

// n + ChannelBufferPadding doubles, all zero; null when memory is short.
double* NewChannelBuffer(std::uint32_t n);
void DeleteChannelBuffer(double* buffer);
