/*
 * Turns one channel's samples into DC, AC and frequency readings, with the window weights computed
 * once beforehand and reused. MeasureSum works straight on the samples through the weighted mean
 * and deviation. MeasureFft passes one buffer from step to step: it windows the samples,
 * transforms them, overwrites the spectrum with amplitudes, then sums power over the DC bins or
 * the band around the peak. The steps of the second path share the window figures held in
 * SpectrumAnalyzer, so the BuildWindow overload that takes an analyser must run before MeasureFft.
 */
#include "app/Measurement.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

// Rows stand in the order of the TWindowType values, because WindowInfo indexes by them.
// Coefficients left out of a row are zero. Enbw agrees with the coefficients as WindowPowerOf /
// a0^2: for Hann (0.25 + 0.125) / 0.25 = 1.5.
const TWindowInfo WindowTable[WindowTypeCount] = {
    {0, 0, 0, 1.0, {}},
    {2, 2, 15, 1.5, {0.5, -0.5}},
    {2, 3, 15, 1.36, {0.54, -0.46}},
    {3, 3, 15, 1.73, {0.42, -0.5, 0.08}},
    {3, 3, 15, 1.70371, {0.4243800934609435, -0.4973406350967378, 0.07827927144231873}},
    {4, 4, 4, 1.97611, {0.3635819267707608, -0.4891774371450171, 0.1365995139786921, -0.01064112210553003}},
    {5, 5, 5, 2.21535,
     {0.3232153788877343, -0.471492143957626, 0.1755341299601972, -0.02849699010614994, 0.001261357088292677}},
    {7, 7, 7, 2.63025,
     {0.2712203605850388, -0.4334446123274422, 0.2180041228929303, -0.06578534329560609, 0.01076186730534183,
      -0.0007700127105808265, 1.368088305992921e-05}},
    {9, 9, 9, 2.98588,
     {0.2384331152777942, -0.400554534864382, 0.2358242530472107, -0.09527918858383112, 0.02537395516617152,
      -0.004152432907505835, 0.000368560416329818, -1.38435559391703e-05, 1.161808358932861e-07}},
};

TWindowInfo WindowInfo(int type) {
  if (type < 0 || type >= WindowTypeCount) return TWindowInfo{0, 0, 0, 0.0, {}};
  return WindowTable[type];
}

double WindowSumOf(TWindowType type, std::uint32_t n) {
  return static_cast<double>(n) * WindowInfo(type).Coefficients[0];
}

// A cosine has mean square 1/2 and different harmonics average out over the block, so only squares
// remain: Hann gives 0.25 + 0.5 x 0.25 = 0.375. The 0 for a window without terms is turned away by
// MeasureFft, which divides by this value.
double WindowPowerOf(TWindowType type) {
  const TWindowInfo info = WindowInfo(type);
  if (info.TermCount == 0) return 0.0;
  double others = 0.0;
  for (int k = 1; k < info.TermCount; ++k) others += info.Coefficients[k] * info.Coefficients[k];
  return info.Coefficients[0] * info.Coefficients[0] + 0.5 * others;
}

namespace {

constexpr std::uint32_t kWindowChunk = 0x40000;  // points between two tests of the cancel flag

// Relaxed order is enough because the flag is only a request to stop; no other data is read on the
// strength of it.
bool cancelled(const TCancelFlag* cancel) { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }

// w = sum of a[k] cos(k x) with cos(k x) = 2 cos(x) cos((k-1) x) - cos((k-2) x).
double cosineSum(const double* a, int terms, double c1) {
  double sum = a[0];
  if (terms > 1) sum += a[1] * c1;
  double previous = 1.0;
  double current = c1;
  // Starts from cos(0) = 1 and cos(x), so each further term costs no call of cos. For x = 90
  // degrees c1 is 0 and the first pass gives 2 x 0 x 0 - 1 = -1, which is cos(180).
  for (int k = 2; k < terms; ++k) {
    const double next = 2.0 * c1 * current - previous;
    previous = current;
    current = next;
    sum += a[k] * current;
  }
  return sum;
}

template <int Terms>
void fillWindow(double* w, const double* a, std::uint32_t first, std::uint32_t last, std::uint32_t n) {
  const double step = 2.0 * std::numbers::pi / static_cast<double>(n);
  for (std::uint32_t i = first; i < last; ++i) {
    const double value = cosineSum(a, Terms, std::cos(step * static_cast<double>(i)));
    w[i] = value;
    // Point 0 has no mirror: w[n] would lie one past the weights.
    if (i != 0) w[n - i] = value;  // for i = n/2 (n even) the same point
  }
}

void fillWindow(double* w, const TWindowInfo& info, std::uint32_t first, std::uint32_t last, std::uint32_t n) {
  // The term count as a constant, so that the recurrence unrolls.
  switch (info.TermCount) {
    case 2: return fillWindow<2>(w, info.Coefficients, first, last, n);
    case 3: return fillWindow<3>(w, info.Coefficients, first, last, n);
    case 4: return fillWindow<4>(w, info.Coefficients, first, last, n);
    case 5: return fillWindow<5>(w, info.Coefficients, first, last, n);
    case 7: return fillWindow<7>(w, info.Coefficients, first, last, n);
    case 9: return fillWindow<9>(w, info.Coefficients, first, last, n);
    default: return fillWindow<9>(w, info.Coefficients, first, last, n);  // unused coefficients are 0
  }
}

}  // namespace

bool BuildWindow(double* weights, std::uint32_t n, TWindowType type, const TCancelFlag* cancel) {
  const TWindowInfo info = WindowInfo(type);
  // True here does not mean that weights were written: without terms the buffer keeps its old
  // contents.
  if (info.TermCount == 0 || weights == nullptr || n == 0) return !cancelled(cancel);
  // Points 0 .. n/2 are computed, the others mirrored: two points per computed one.
  const std::uint32_t last = n / 2 + 1;
  // Each pass computes 131072 points and mirrors them. For n = 1048576, last is 524289: four full
  // passes and a fifth for the middle point alone.
  for (std::uint32_t first = 0; first < last; first += kWindowChunk / 2) {
    if (cancelled(cancel)) return false;
    fillWindow(weights, info, first, std::min(last, first + kWindowChunk / 2), n);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

SpectrumAnalyzer::SpectrumAnalyzer(std::uint32_t N, const TCancelFlag* cancel) : Cancel(cancel), Length(N) {
  // With N = 0 there is no engine, and ForwardFft and MeasureFft refuse to run. The window fields
  // stay zero until BuildWindow fills them.
  if (N != 0) Fft = std::make_unique<rfft::RealFft<double>>(static_cast<long>(N), Cancel);
}

bool SpectrumAnalyzer::SetLength(std::uint32_t N) {
  if (N == 0) return false;
  // The engine is tested too, so that a call repeated after a failed allocation tries again
  // instead of reporting success.
  if (N == Length && Fft) return true;
  // The old engine is freed first, so the two never occupy memory together. Weights built for the
  // old length no longer fit and must be built again.
  Fft.reset();
  Length = N;
  Fft = std::make_unique<rfft::RealFft<double>>(static_cast<long>(N), nullptr);
  return true;
}

// The window figures are stored before the weights are filled, so after a false return they
// already describe the new window while the weights are incomplete.
bool BuildWindow(SpectrumAnalyzer& analyzer, double* weights, TWindowType type) {
  const TWindowInfo info = WindowInfo(type);
  analyzer.TermCount = info.TermCount;
  analyzer.DcBins = info.DcBins;
  analyzer.HalfWidth = info.HalfWidth;
  analyzer.Enbw = info.Enbw;
  std::fill(std::begin(analyzer.Coefficients), std::end(analyzer.Coefficients), 0.0);
  std::copy(std::begin(info.Coefficients), std::end(info.Coefficients), std::begin(analyzer.Coefficients));
  return BuildWindow(weights, analyzer.Length, type, analyzer.Cancel);
}

void ApplyWindow(const SpectrumAnalyzer& analyzer, double* x, const double* weights) {
  if (x == nullptr || weights == nullptr) return;
  // The restrict qualifiers promise that samples and weights do not overlap; passing overlapping
  // buffers is undefined behaviour.
  double* __restrict xr = x;
  const double* __restrict wr = weights;
  const std::uint32_t n = analyzer.Length;
  for (std::uint32_t i = 0; i < n; ++i) xr[i] *= wr[i];
}

bool ForwardFft(SpectrumAnalyzer& analyzer, const double* x, double* spectrum) {
  if (x == nullptr || spectrum == nullptr || analyzer.Length == 0 || !analyzer.Fft) return false;
  return analyzer.Fft->forward(spectrum, x);
}

// Bin k is read from slots k and N/2 + k. With N = 8, parts 3 and 4 give 5 / 4 = 1.25. Slots from
// N/2 up do not receive amplitudes, so later steps must stay below N/2.
bool MagnitudeSpectrum(const SpectrumAnalyzer& analyzer, const double* spectrum, double* amplitudes) {
  const std::uint32_t n = analyzer.Length;
  if (spectrum == nullptr || amplitudes == nullptr || n == 0) return false;
  const std::uint32_t half = n / 2;
  const double scale = 1.0 / static_cast<double>(half);
  const double dc = spectrum[0] / static_cast<double>(n);
  // In place: bin k is written after its two slots are read, and N/2 + k is never written.
  for (std::uint32_t k = 1; k < half; ++k) {
    const double re = spectrum[k];
    const double im = spectrum[half + k];
    amplitudes[k] = std::sqrt(re * re + im * im) * scale;
  }
  amplitudes[0] = dc;
  return true;
}

// Amplitudes above bin 0 are not negative, so even a silent block beats the negative floor and
// yields bin HalfWidth, not NoPeak; the missing signal shows later as zero power. Equal maxima
// keep the lowest bin, and NaN never wins the comparison.
std::uint32_t FindPeakBin(const SpectrumAnalyzer& analyzer, const double* amplitudes, double floor) {
  if (amplitudes == nullptr) return NoPeak;
  double best = std::max(PeakSearchFloor, floor);
  std::uint32_t peak = NoPeak;
  const std::uint32_t half = analyzer.Length / 2;
  for (std::uint32_t k = analyzer.HalfWidth; k < half; ++k) {
    if (amplitudes[k] > best) {
      best = amplitudes[k];
      peak = k;
    }
  }
  return peak;
}

// With W = 5 and N = 1024, peak 100 gives bins 95 to 104. Peak 5 gives only bins 6 to 9, because
// the band is cut at W + 1 and so leaves out the peak itself.
TPeakBand PeakBand(const SpectrumAnalyzer& analyzer, std::uint32_t peak) {
  if (peak == NoPeak) return {};
  // Signed 64-bit: peak - W must not wrap.
  const std::int64_t w = analyzer.HalfWidth;
  const std::int64_t p = peak;
  const std::int64_t first = std::max(p - w, w + 1);
  const std::int64_t last = std::min(p + w, static_cast<std::int64_t>(analyzer.Length / 2));
  if (first >= last) return {};
  return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
}

TBandSums BandSums(const double* amplitudes, TPeakBand band) {
  TBandSums sums;
  for (std::uint32_t k = band.First; k < band.Last; ++k) {
    // Half the squared amplitude is the mean square of a sine. Moment / Power is then the centre
    // in bins: equal amplitudes of 1 in bins 10 and 11 give 10.5 / 1 = 10.5.
    const double power = 0.5 * amplitudes[k] * amplitudes[k];
    sums.Power += power;
    sums.Moment += static_cast<double>(k) * power;
  }
  return sums;
}

// The window spreads a constant over the first DcBins bins, and dividing by its power restores the
// level. A constant 1 under Hann gives A[0] = A[1] = 0.5, so (0.25 + 0.125) / 0.375 = 1. The root
// loses the sign, which bin 0 supplies.
double SpectrumDc(const SpectrumAnalyzer& analyzer, const double* amplitudes, double windowPower) {
  double others = 0.0;
  for (std::uint32_t k = 1; k < analyzer.DcBins; ++k) others += amplitudes[k] * amplitudes[k];
  const double dc = std::sqrt((amplitudes[0] * amplitudes[0] + 0.5 * others) / windowPower);
  return amplitudes[0] < 0.0 ? -dc : dc;
}

// ---------------------------------------------------------------------------------------------

double WeightedMean(const double* x, const double* w, std::uint32_t n, double windowSum) {
  // Four partial sums: independent chains for the processor, and shorter ones for the rounding.
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  std::uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int j = 0; j < 4; ++j) s[j] += x[i + j] * w[i + j];
  }
  // The last n mod 4 samples join the first sum: for n = 10, two groups of four and then two
  // samples.
  for (; i < n; ++i) s[0] += x[i] * w[i];
  return ((s[0] + s[1]) + (s[2] + s[3])) / windowSum;
}

double WeightedAcRms(const double* x, const double* w, std::uint32_t n, double windowSum, double mean) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  std::uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int j = 0; j < 4; ++j) {
      const double d = x[i + j] - mean;
      s[j] += d * d * w[i + j];
    }
  }
  for (; i < n; ++i) {
    const double d = x[i] - mean;
    s[0] += d * d * w[i];
  }
  // Weights near the block's ends can round to just below zero (0.42 - 0.5 + 0.08), so the
  // absolute value keeps a tiny negative sum from becoming NaN.
  return std::sqrt(std::fabs(((s[0] + s[1]) + (s[2] + s[3])) / windowSum));
}

double WeightedAcRms(const double* x, const double* w, std::uint32_t n, double windowSum) {
  return WeightedAcRms(x, w, n, windowSum, WeightedMean(x, w, n, windowSum));
}

// ---------------------------------------------------------------------------------------------

bool IsRmsAmplitude(std::string_view amplitudeType) { return amplitudeType == "rms"; }

double AmplitudeFromRms(double rms, bool rmsAmplitude) { return rmsAmplitude ? rms : rms * std::numbers::sqrt2; }

std::uint32_t MinSumSamples(TWindowType type) {
  // Below the term count, the highest harmonics do not cancel over the block: the weights no longer
  // sum to N a0.
  return std::max<std::uint32_t>(1, WindowInfo(type).TermCount);
}

// DcBins comes from the window loaded into the analyser: 10 samples for wtCosineSum5, but only 2
// before any window is loaded.
std::uint32_t MinFftSamples(const SpectrumAnalyzer& analyzer) {
  // The DC sum reads bins 0 .. DcBins-1, which must lie below N/2.
  return std::max<std::uint32_t>(2, 2 * analyzer.DcBins);
}

TMeasureStatus MeasureSum(const double* x, const double* weights, std::uint32_t n, TWindowType type, double windowSum,
                          TComputationMethod method, bool rmsAmplitude, TChannelValues& values) {
  if (x == nullptr || weights == nullptr || WindowInfo(type).TermCount == 0) return TMeasureStatus::InvalidArguments;
  if (n < MinSumSamples(type)) return TMeasureStatus::TooFewSamples;
  // Written as a negated comparison so that NaN is refused along with zero and negative sums.
  if (!(windowSum > 0.0)) return TMeasureStatus::InvalidArguments;
  // Fields the method does not measure keep what the caller passed in. An unknown method changes
  // nothing and still returns Ok.
  switch (method) {
    case cmDc:
      values.Dc = WeightedMean(x, weights, n, windowSum);
      break;
    case cmAc:
      values.Ac = AmplitudeFromRms(WeightedAcRms(x, weights, n, windowSum), rmsAmplitude);
      break;
    case cmAcDc:
      values.Dc = WeightedMean(x, weights, n, windowSum);
      // Hands over the mean just computed, which saves a second pass over the samples for it.
      values.Ac = AmplitudeFromRms(WeightedAcRms(x, weights, n, windowSum, values.Dc), rmsAmplitude);
      break;
  }
  return TMeasureStatus::Ok;
}

TMeasureStatus MeasureFft(SpectrumAnalyzer& analyzer, double* x, const double* weights, double* spectrum,
                          double windowPower, double kadrFreq, TComputationMethod method, bool rmsAmplitude,
                          TChannelValues& values) {
  const std::uint32_t n = analyzer.Length;
  if (x == nullptr || weights == nullptr || spectrum == nullptr || n == 0 || !analyzer.Fft || !(windowPower > 0.0))
    return TMeasureStatus::InvalidArguments;
  if (n < MinFftSamples(analyzer)) return TMeasureStatus::TooFewSamples;
  if (method != cmDc && method != cmAc && method != cmAcDc) return TMeasureStatus::Ok;  // nothing to measure

  // From here x holds windowed samples, so measuring the same block again needs a fresh copy;
  // otherwise the weights would be applied twice.
  ApplyWindow(analyzer, x, weights);
  // The arguments were checked above, so a failure here is reported as an interrupted transform.
  if (!ForwardFft(analyzer, x, spectrum)) return TMeasureStatus::Cancelled;
  MagnitudeSpectrum(analyzer, spectrum, spectrum);
  const double* const amplitudes = spectrum;

  if (method == cmDc) {
    values.Dc = SpectrumDc(analyzer, amplitudes, windowPower);
    return TMeasureStatus::Ok;
  }

  // The floor passed lies below PeakSearchFloor, so PeakSearchFloor is the one that applies.
  const TBandSums sums = BandSums(amplitudes, PeakBand(analyzer, FindPeakBin(analyzer, amplitudes, -67108864.0)));
  // Also false for NaN: no value is better than a NaN shown as a reading.
  if (!(sums.Power / windowPower > 0.0)) return TMeasureStatus::NoSignal;
  // The frequency only now: with no power it would be 0 / 0.
  if (method == cmAc) values.Freq = (sums.Moment / sums.Power) * kadrFreq / static_cast<double>(n);
  // Dividing by the window's power undoes its loss. A sine of amplitude 1 centred on a bin under
  // Hann gives band power 0.1875; 0.1875 / 0.375 = 0.5, whose root is the RMS 0.707.
  values.Ac = AmplitudeFromRms(std::sqrt(sums.Power / windowPower), rmsAmplitude);
  if (method == cmAcDc) values.Dc = SpectrumDc(analyzer, amplitudes, windowPower);
  return TMeasureStatus::Ok;
}

// ---------------------------------------------------------------------------------------------

double* NewChannelBuffer(std::uint32_t n) {
  // Widened before the addition, so a count near the 32-bit limit cannot wrap to a small buffer
  // where size_t has 64 bits.
  const std::size_t count = static_cast<std::size_t>(n) + ChannelBufferPadding;
  return new (std::nothrow) double[count]();
}

void DeleteChannelBuffer(double* buffer) { delete[] buffer; }
