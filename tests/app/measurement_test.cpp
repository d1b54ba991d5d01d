// The window table and both measurement methods on synthetic signals whose DC, AC and frequency
// are known; tolerances come from the methods (window sidelobes, band edges), not from the code.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "app/Measurement.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The window's response beyond 5 bins from its centre stays below 5.4e-7 of the centre (its
// highest sidelobe, -125 dB): the bias that a sine far from the measured bins leaves.
constexpr double kSidelobe = 5.4e-7;

// dc + amp sin(2 pi bin i / n + phase), for i < n.
std::vector<double> signal(std::uint32_t n, double dc, double amp, double bin, double phase = 0.3) {
  std::vector<double> x(n);
  for (std::uint32_t i = 0; i < n; ++i) x[i] = dc + amp * std::sin(2 * kPi * bin * i / n + phase);
  return x;
}

// ---------------------------------------------------------------------------------------------
// Window table
// ---------------------------------------------------------------------------------------------

TEST(WindowTable, CosineSum5ForEightPoints) {
  std::vector<double> w(8, kNaN);
  ASSERT_TRUE(BuildWindow(w.data(), 8, wtCosineSum5));
  EXPECT_NEAR(w[0], 2.1731872448212076e-05, 1e-18);
  EXPECT_NEAR(w[4], 1.0, 1e-15);
  EXPECT_NEAR(WindowPowerOf(wtCosineSum5), 0.23143355218026979, 1e-16);
  EXPECT_DOUBLE_EQ(WindowSumOf(wtCosineSum5, 8), 8 * 0.3232153788877343);
}

TEST(WindowTable, EveryWindowPeaksAtOneAndMatchesItsFormula) {
  // Each window's coefficients alternate in sign and sum, taken with alternating signs, to 1: the
  // weight at N/2. Built weights match sum a_k cos(2 pi k i / N) for odd and even N; the weights
  // sum to N a0 and their mean square is the window power.
  for (int type = wtHann; type <= wtCosineSum9; ++type) {
    const TWindowInfo info = WindowInfo(type);
    long double peak = 0, first = 0;
    for (int k = 0; k < info.TermCount; ++k) {
      peak += (k % 2 ? -1 : 1) * static_cast<long double>(info.Coefficients[k]);
      first += info.Coefficients[k];
    }
    EXPECT_NEAR(static_cast<double>(peak), 1.0, 1e-9) << "type " << type;
    for (std::uint32_t n : {999u, 1024u}) {
      std::vector<double> w(n, kNaN);
      ASSERT_TRUE(BuildWindow(w.data(), n, static_cast<TWindowType>(type)));
      long double sum = 0, squares = 0, worst = 0;
      for (std::uint32_t i = 0; i < n; ++i) {
        long double direct = 0;
        for (int k = 0; k < info.TermCount; ++k)
          direct += info.Coefficients[k] * std::cos(2 * std::numbers::pi_v<long double> * k * i / n);
        worst = std::max(worst, std::fabs(direct - w[i]));
        sum += w[i];
        squares += static_cast<long double>(w[i]) * w[i];
      }
      EXPECT_LT(static_cast<double>(worst), 1e-15) << "type " << type << ", N " << n;
      EXPECT_NEAR(w[0], static_cast<double>(first), 1e-15) << "type " << type;
      EXPECT_NEAR(static_cast<double>(sum), WindowSumOf(static_cast<TWindowType>(type), n), 1e-12 * n) << type;
      EXPECT_NEAR(static_cast<double>(squares / n), WindowPowerOf(static_cast<TWindowType>(type)), 1e-14) << type;
    }
  }
}

TEST(WindowTable, RectangularAndUnknownTypesWriteNothing) {
  for (int type : {0, 9, 100}) {
    std::vector<double> w(16, 7.0);
    EXPECT_TRUE(BuildWindow(w.data(), 16, static_cast<TWindowType>(type)));
    EXPECT_EQ(w, std::vector<double>(16, 7.0)) << type;
  }
  const TWindowInfo unknown = WindowInfo(9);
  EXPECT_EQ(unknown.TermCount, 0);
  EXPECT_EQ(unknown.DcBins, 0u);
  EXPECT_EQ(unknown.HalfWidth, 0u);
  EXPECT_EQ(unknown.Enbw, 0.0);
}

TEST(WindowTable, ACancelledBuildStopsBeforeItsNextChunk) {
  const std::atomic<bool> cancel{true};
  std::vector<double> w(1 << 20, 7.0);
  EXPECT_FALSE(BuildWindow(w.data(), 1 << 20, wtCosineSum5, &cancel));
  EXPECT_EQ(w[0], 7.0);
  EXPECT_EQ(w[(1 << 20) - 1], 7.0);

  // The analyser's builder takes the window's row and its own cancel flag.
  SpectrumAnalyzer analyzer(1 << 20, &cancel);
  EXPECT_FALSE(BuildWindow(analyzer, w.data(), wtCosineSum5));
  EXPECT_EQ(analyzer.TermCount, 5);
  EXPECT_EQ(analyzer.DcBins, 5u);
  EXPECT_EQ(analyzer.HalfWidth, 5u);
  EXPECT_EQ(analyzer.Enbw, 2.21535);
  EXPECT_EQ(analyzer.Coefficients[4], 0.001261357088292677);
  EXPECT_EQ(w[0], 7.0);
}

// ---------------------------------------------------------------------------------------------
// Both methods on synthetic signals
// ---------------------------------------------------------------------------------------------

struct SignalCase {
  const char* name;
  double dc;
  double amp;  // of the sine; 0 for none
  double bin;  // its frequency in bins
  bool rms;
  double tolDc;   // absolute
  double tolAc;   // relative to the expected AC
  double tolBin;  // frequency, in bins
};

// Block: 4096 samples at 10 kHz. The expected values follow from the signal: DC = dc,
// AC = amp / sqrt 2 (rms) or amp ("amp"), frequency = bin x 10000 / 4096.
constexpr std::uint32_t kN = 4096;
constexpr double kRate = 10000.0;

class Methods : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(weights_, nullptr);
    ASSERT_TRUE(BuildWindow(analyzer_, weights_, wtCosineSum5));
  }
  void TearDown() override {
    DeleteChannelBuffer(weights_);
    DeleteChannelBuffer(x_);
    DeleteChannelBuffer(spectrum_);
  }

  TMeasureStatus fft(const std::vector<double>& samples, TComputationMethod method, bool rms, TChannelValues& v) {
    std::copy(samples.begin(), samples.end(), x_);
    return MeasureFft(analyzer_, x_, weights_, spectrum_, WindowPowerOf(wtCosineSum5), kRate, method, rms, v);
  }
  TMeasureStatus sum(const std::vector<double>& samples, TComputationMethod method, bool rms, TChannelValues& v) {
    std::copy(samples.begin(), samples.end(), x_);
    return MeasureSum(x_, weights_, kN, wtCosineSum5, WindowSumOf(wtCosineSum5, kN), method, rms, v);
  }

  static double expectedAc(const SignalCase& c) { return c.rms ? c.amp / std::numbers::sqrt2 : c.amp; }

  SpectrumAnalyzer analyzer_{kN, nullptr};
  double* weights_ = NewChannelBuffer(kN);
  double* x_ = NewChannelBuffer(kN);
  double* spectrum_ = NewChannelBuffer(kN);
};

TEST_F(Methods, SumMethod) {
  // On a bin (whole periods) the weighted moments of a sine are exact; between bins a sine biases
  // the mean and the mean square by at most the window's sidelobe level.
  const SignalCase cases[] = {
      {"positive DC", 1.0, 0.0, 0.0, true, 1e-14, 0, 0},
      {"negative DC", -2.5, 0.0, 0.0, true, 1e-14, 0, 0},
      {"sine on bin 100 + DC, rms", 0.5, 1.0, 100.0, true, 1e-14, 1e-12, 0},
      {"sine on bin 100 + DC, amp", 0.5, 1.0, 100.0, false, 1e-14, 1e-12, 0},
      {"sine at bin 100.5 + DC", 0.5, 1.0, 100.5, true, kSidelobe, kSidelobe, 0},
      {"sine on bin 7, no DC", 0.0, 2.0, 7.0, false, 1e-14, 1e-12, 0},
      {"codes: 4000000 + 1-code sine", 4.0e6, 1.0, 100.0, true, 1e-8, 1e-7, 0},
      {"codes: -4194176 + 1000-code sine at 33.5 bins", -4194176.0, 1000.0, 33.5, false, 1000 * kSidelobe, kSidelobe, 0},
  };
  for (const SignalCase& c : cases) {
    const std::vector<double> x = signal(kN, c.dc, c.amp, c.bin);
    TChannelValues dc, ac, both;
    ASSERT_EQ(sum(x, cmDc, c.rms, dc), TMeasureStatus::Ok) << c.name;
    ASSERT_EQ(sum(x, cmAc, c.rms, ac), TMeasureStatus::Ok) << c.name;
    ASSERT_EQ(sum(x, cmAcDc, c.rms, both), TMeasureStatus::Ok) << c.name;
    EXPECT_NEAR(dc.Dc, c.dc, c.tolDc) << c.name;
    EXPECT_EQ(dc.Ac, 0.0) << c.name;
    EXPECT_EQ(ac.Dc, 0.0) << c.name;
    const double ac0 = expectedAc(c);
    EXPECT_NEAR(ac.Ac, ac0, c.amp == 0 ? 1e-12 * std::fabs(c.dc) : c.tolAc * ac0) << c.name;
    EXPECT_EQ(both.Dc, dc.Dc) << c.name;
    EXPECT_EQ(both.Ac, ac.Ac) << c.name;
    EXPECT_EQ(ac.Freq, 0.0) << c.name;  // "sum" measures no frequency
  }
}

TEST_F(Methods, FftMethod) {
  // On a bin, the windowed sine occupies bins bin-4 .. bin+4, all inside the band [peak-5, peak+5):
  // exact up to rounding, and its centre is the bin. Between bins the band leaves out the bin 4.5
  // from the centre, which carries 1.5e-4 of the peak amplitude (1e-8 of the power); the DC bins
  // pick up the sine's sidelobes.
  const SignalCase cases[] = {
      {"positive DC", 1.0, 0.0, 0.0, true, 1e-14, 0, 0},
      {"negative DC", -2.5, 0.0, 0.0, true, 1e-14, 0, 0},
      {"sine on bin 100 + DC, rms", 0.5, 1.0, 100.0, true, 1e-14, 1e-12, 1e-9},
      {"sine on bin 100 + DC, amp", 0.5, 1.0, 100.0, false, 1e-14, 1e-12, 1e-9},
      {"sine at bin 100.5 + DC", 0.5, 1.0, 100.5, true, 4 * kSidelobe, 1e-7, 1e-6},
      {"sine at bin 1000.25, no DC", 0.0, 3.0, 1000.25, false, 4 * 3 * kSidelobe, 1e-7, 1e-6},
      {"codes: 4000000 + 1-code sine", 4.0e6, 1.0, 100.0, true, 1e-7, 1e-6, 1e-6},
      {"codes: -4194176 + 1000-code sine at 33.5 bins", -4194176.0, 1000.0, 33.5, false, 1e-7 + 4 * 1000 * kSidelobe,
       1e-7, 1e-6},
  };
  for (const SignalCase& c : cases) {
    const std::vector<double> x = signal(kN, c.dc, c.amp, c.bin);
    TChannelValues dc;
    ASSERT_EQ(fft(x, cmDc, c.rms, dc), TMeasureStatus::Ok) << c.name;
    // The DC is an energy estimate signed by bin 0: exact for a constant.
    EXPECT_NEAR(dc.Dc, c.dc, c.tolDc) << c.name;
    EXPECT_EQ(dc.Ac, 0.0) << c.name;
    EXPECT_EQ(dc.Freq, 0.0) << c.name;
    if (c.amp == 0) continue;  // a constant leaves only rounding in the band: no AC reading to expect

    TChannelValues ac, both;
    ASSERT_EQ(fft(x, cmAc, c.rms, ac), TMeasureStatus::Ok) << c.name;
    ASSERT_EQ(fft(x, cmAcDc, c.rms, both), TMeasureStatus::Ok) << c.name;
    const double ac0 = expectedAc(c);
    EXPECT_NEAR(ac.Ac, ac0, c.tolAc * ac0) << c.name;
    EXPECT_NEAR(ac.Freq, c.bin * kRate / kN, c.tolBin * kRate / kN) << c.name;
    EXPECT_EQ(ac.Dc, 0.0) << c.name;
    EXPECT_EQ(both.Ac, ac.Ac) << c.name;
    EXPECT_EQ(both.Dc, dc.Dc) << c.name;
    EXPECT_EQ(both.Freq, 0.0) << c.name;  // the frequency comes with cmAc only
  }
}

TEST(AmplitudeType, RmsOnlyForTheTextRms) {
  EXPECT_TRUE(IsRmsAmplitude("rms"));
  for (const char* other : {"amp", "", "RMS", "rms "}) EXPECT_FALSE(IsRmsAmplitude(other)) << other;
  EXPECT_EQ(AmplitudeFromRms(2.0, true), 2.0);
  EXPECT_DOUBLE_EQ(AmplitudeFromRms(2.0, false), 2.0 * std::sqrt(2.0));
}

TEST(PeakSearch, FirstStrictMaximumFromTheHalfWidthUp) {
  SpectrumAnalyzer analyzer(64, nullptr);
  std::vector<double> w(64);
  ASSERT_TRUE(BuildWindow(analyzer, w.data(), wtCosineSum5));  // HalfWidth 5
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, double>> bins;  // the others are 0
    std::uint32_t peak;
  };
  const Case cases[] = {
      {"two equal peaks: the lower bin", {{20, 3.0}, {12, 3.0}, {40, 3.0}}, 12},
      {"bins below the half-width are never the peak", {{4, 9.0}, {0, 9.0}, {30, 1.0}}, 30},
      {"the half-width itself may be", {{5, 2.0}, {6, 1.0}}, 5},
      {"the top bin N/2 - 1", {{31, 2.0}, {10, 1.0}}, 31},
      {"the Nyquist slot is not a bin", {{32, 5.0}, {10, 1.0}}, 10},
  };
  for (const Case& c : cases) {
    std::vector<double> a(64, 0.0);
    for (const auto& [k, v] : c.bins) a[k] = v;
    EXPECT_EQ(FindPeakBin(analyzer, a.data(), -67108864.0), c.peak) << c.name;
  }
  // All NaN: no bin beats the floor.
  const std::vector<double> nan(64, kNaN);
  EXPECT_EQ(FindPeakBin(analyzer, nan.data(), -67108864.0), NoPeak);
}

TEST(PeakSearch, BandAroundThePeak) {
  SpectrumAnalyzer analyzer(64, nullptr);
  std::vector<double> w(64);
  ASSERT_TRUE(BuildWindow(analyzer, w.data(), wtCosineSum5));
  struct Case {
    std::uint32_t peak, first, last;
  };
  const Case cases[] = {
      {20, 15, 25},  // [peak - W, peak + W)
      {5, 6, 10},    // a peak at W: the band starts at W + 1
      {8, 6, 13},
      {30, 25, 32},  // it ends below N/2
  };
  for (const Case& c : cases) {
    const TPeakBand band = PeakBand(analyzer, c.peak);
    EXPECT_EQ(band.First, c.first) << c.peak;
    EXPECT_EQ(band.Last, c.last) << c.peak;
  }
}

// ---------------------------------------------------------------------------------------------
// Faults built soundly
// ---------------------------------------------------------------------------------------------

TEST_F(Methods, NoSignalIsReportedWithoutComputingTheFrequency) {
  // All zero: no power in the band. The frequency (0 / 0) must not be computed.
  const std::vector<double> zeros(kN, 0.0);
  std::feclearexcept(FE_ALL_EXCEPT);
  TChannelValues v;
  EXPECT_EQ(fft(zeros, cmAc, true, v), TMeasureStatus::NoSignal);
  EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO));
  EXPECT_EQ(v.Freq, 0.0);
  EXPECT_EQ(v.Ac, 0.0);
  EXPECT_EQ(fft(zeros, cmAcDc, true, v), TMeasureStatus::NoSignal);
  // A NaN sample leaves no peak: no signal rather than a NaN reading.
  std::vector<double> bad = signal(kN, 0.0, 1.0, 100.0);
  bad[17] = kNaN;
  EXPECT_EQ(fft(bad, cmAc, true, v), TMeasureStatus::NoSignal);
}

TEST_F(Methods, ACancelledTransformIsReportedAndMeasuresNothing) {
  const std::atomic<bool> stop{true};
  SpectrumAnalyzer analyzer(kN, &stop);
  std::vector<double> w(kN);
  ASSERT_TRUE(BuildWindow(w.data(), kN, wtCosineSum5));  // the thread's own builder, no flag
  analyzer.DcBins = 5;
  analyzer.HalfWidth = 5;
  std::vector<double> x = signal(kN, 0.5, 1.0, 100.0);
  TChannelValues v;
  for (TComputationMethod method : {cmDc, cmAc, cmAcDc}) {
    EXPECT_EQ(MeasureFft(analyzer, x.data(), w.data(), spectrum_, WindowPowerOf(wtCosineSum5), kRate, method, true, v),
              TMeasureStatus::Cancelled);
  }
  EXPECT_EQ(v.Dc, 0.0);
  EXPECT_EQ(v.Ac, 0.0);
  EXPECT_EQ(v.Freq, 0.0);
  EXPECT_FALSE(ForwardFft(analyzer, x.data(), spectrum_));
}

TEST(Faults, NoPeakGivesAnEmptyBand) {
  SpectrumAnalyzer analyzer(1 << 16, nullptr);
  analyzer.HalfWidth = 5;
  EXPECT_TRUE(PeakBand(analyzer, NoPeak).Empty());
  const std::vector<double> a(1 << 16, 1.0);
  EXPECT_EQ(BandSums(a.data(), PeakBand(analyzer, NoPeak)).Power, 0.0);

  // Hann: half-width 15, so 16 points have no bin to search (N/2 <= W): no signal for AC, while
  // the DC (2 bins) is measured.
  SpectrumAnalyzer hann(16, nullptr);
  std::vector<double> w(16), x(16), spectrum(16);
  ASSERT_TRUE(BuildWindow(hann, w.data(), wtHann));
  x = signal(16, 1.0, 1.0, 3.0);
  TChannelValues v;
  EXPECT_EQ(MeasureFft(hann, x.data(), w.data(), spectrum.data(), WindowPowerOf(wtHann), kRate, cmAc, true, v),
            TMeasureStatus::NoSignal);
  x = signal(16, 1.0, 0.0, 0.0);
  EXPECT_EQ(MeasureFft(hann, x.data(), w.data(), spectrum.data(), WindowPowerOf(wtHann), kRate, cmDc, true, v),
            TMeasureStatus::Ok);
  EXPECT_NEAR(v.Dc, 1.0, 1e-14);
}

TEST(Faults, BlocksTooShortForTheMethodAreRefused) {
  // "sum": below 5 points the weights of wtCosineSum5 do not sum to N a0. "fft": below 10 points
  // the DC sum would read bins 1 .. 4 beyond the spectrum's N/2.
  for (std::uint32_t n = 0; n <= 5; ++n) {
    std::vector<double> w(n + 1), x(n + 1, 1.0);
    BuildWindow(w.data(), n, wtCosineSum5);
    TChannelValues v;
    const TMeasureStatus status =
        MeasureSum(x.data(), w.data(), n, wtCosineSum5, WindowSumOf(wtCosineSum5, n), cmAcDc, true, v);
    if (n < 5) {
      EXPECT_EQ(status, TMeasureStatus::TooFewSamples) << n;
      EXPECT_EQ(v.Dc, 0.0) << n;
    } else {
      EXPECT_EQ(status, TMeasureStatus::Ok);
      EXPECT_NEAR(v.Dc, 1.0, 1e-15);
      EXPECT_NEAR(v.Ac, 0.0, 1e-7);
    }
  }
  for (std::uint32_t n : {1u, 2u, 4u, 8u, 16u}) {
    SpectrumAnalyzer analyzer(n, nullptr);
    double* w = NewChannelBuffer(n);
    double* x = NewChannelBuffer(n);
    double* spectrum = NewChannelBuffer(n);
    ASSERT_TRUE(BuildWindow(analyzer, w, wtCosineSum5));
    for (std::uint32_t i = 0; i < n; ++i) x[i] = -1.0;
    TChannelValues v;
    const TMeasureStatus status =
        MeasureFft(analyzer, x, w, spectrum, WindowPowerOf(wtCosineSum5), kRate, cmDc, true, v);
    if (n < 16) {
      EXPECT_EQ(status, TMeasureStatus::TooFewSamples) << n;
      EXPECT_EQ(v.Dc, 0.0) << n;
    } else {
      EXPECT_EQ(status, TMeasureStatus::Ok);
      EXPECT_NEAR(v.Dc, -1.0, 1e-14);
    }
    DeleteChannelBuffer(w);
    DeleteChannelBuffer(x);
    DeleteChannelBuffer(spectrum);
  }
  EXPECT_EQ(MinSumSamples(wtCosineSum5), 5u);
}

// "sum" divides by the window sum it is given (the measurement thread's WindowSum), which must be
// positive.
TEST(Faults, TheSumDividesByTheGivenWindowSum) {
  const std::uint32_t n = 64;
  std::vector<double> w(n), x(n, 1.0);
  ASSERT_TRUE(BuildWindow(w.data(), n, wtCosineSum5));
  TChannelValues v;
  ASSERT_EQ(MeasureSum(x.data(), w.data(), n, wtCosineSum5, 2 * WindowSumOf(wtCosineSum5, n), cmDc, true, v),
            TMeasureStatus::Ok);
  EXPECT_NEAR(v.Dc, 0.5, 1e-15);
  for (const double sum : {0.0, -1.0, std::nan("")})
    EXPECT_EQ(MeasureSum(x.data(), w.data(), n, wtCosineSum5, sum, cmDc, true, v), TMeasureStatus::InvalidArguments);
}

TEST(Faults, ChannelBuffersAreZeroedPaddingIncluded) {
  for (std::uint32_t n : {0u, 1u, 1000u}) {
    double* buffer = NewChannelBuffer(n);
    ASSERT_NE(buffer, nullptr);
    for (std::uint32_t i = 0; i < n + ChannelBufferPadding; ++i) EXPECT_EQ(buffer[i], 0.0) << n << ", " << i;
    DeleteChannelBuffer(buffer);
  }
}

TEST(Faults, SumAcSurvivesALargeDc) {
  // Computed as sum x^2 w / S - mean^2, 10 V of DC left about 2 uV of AC out of nothing, and a
  // 1-code sine on 4000000 codes read 1.08 codes; the two-pass form keeps both exact.
  const std::uint32_t n = 1 << 19;
  std::vector<double> w(n);
  ASSERT_TRUE(BuildWindow(w.data(), n, wtCosineSum5));
  struct Case {
    double dc, amp, bin, tolAc;
  };
  const Case cases[] = {{10.0, 0.0, 0.0, 1e-12}, {4.0e6, 1.0, 1000.0, 1e-7}, {4.0e6, 1.0, 1000.5, 1e-6}};
  for (const Case& c : cases) {
    const std::vector<double> x = signal(n, c.dc, c.amp, c.bin);
    TChannelValues v;
    ASSERT_EQ(MeasureSum(x.data(), w.data(), n, wtCosineSum5, WindowSumOf(wtCosineSum5, n), cmAcDc, true, v),
              TMeasureStatus::Ok);
    EXPECT_NEAR(v.Ac, c.amp / std::numbers::sqrt2, c.tolAc) << c.dc << " + " << c.amp;
    EXPECT_NEAR(v.Dc, c.dc, 1e-9 * c.dc) << c.dc;
  }
}

TEST_F(Methods, FftMethodDoesNotMeasureBelowAboutTenBins) {
  // A property of the method, kept: bins up to the half-width (5) are never in the peak band, so a
  // sine below about 2 x 5 bins loses part of its lobe (bins bin-4 .. bin+4) to the exclusion.
  struct Case {
    double bin;
    double minError;  // relative AC error at least this (0: exact)
  };
  const Case cases[] = {
      {3.0, 0.5},    // its peak bin cannot even be found: the AC reads a few percent of the truth
      {7.0, 0.005},  // bins 3 .. 5 of its lobe are lost
      {10.0, 0.0},   // the whole lobe (6 .. 14) lies in the band
      {12.0, 0.0},
  };
  for (const Case& c : cases) {
    TChannelValues v;
    ASSERT_EQ(fft(signal(kN, 0.5, 1.0, c.bin), cmAc, false, v), TMeasureStatus::Ok) << c.bin;
    const double error = std::fabs(v.Ac - 1.0);
    if (c.minError > 0) {
      EXPECT_GT(error, c.minError) << c.bin;
    } else {
      EXPECT_LT(error, 1e-12) << c.bin;
      EXPECT_NEAR(v.Freq, c.bin * kRate / kN, 1e-9) << c.bin;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Analyser and buffers
// ---------------------------------------------------------------------------------------------

TEST(SpectrumAnalyzerTest, LengthAndEngine) {
  SpectrumAnalyzer none(0, nullptr);
  EXPECT_EQ(none.Fft, nullptr);
  EXPECT_EQ(none.Enbw, 1.0);
  double x[4] = {1, 2, 3, 4}, f[4] = {9, 9, 9, 9};
  EXPECT_FALSE(ForwardFft(none, x, f));
  EXPECT_FALSE(MagnitudeSpectrum(none, x, f));
  EXPECT_EQ(f[0], 9.0);

  std::atomic<bool> stop{false};
  SpectrumAnalyzer analyzer(1024, &stop);
  const rfft::RealFft<double>* engine = analyzer.Fft.get();
  EXPECT_FALSE(analyzer.SetLength(0));
  EXPECT_TRUE(analyzer.SetLength(1024));
  EXPECT_EQ(analyzer.Fft.get(), engine);
  EXPECT_TRUE(analyzer.SetLength(16));
  EXPECT_EQ(analyzer.Length, 16u);
  ASSERT_NE(analyzer.Fft, nullptr);
  EXPECT_EQ(analyzer.Fft->get_length(), 16);
  EXPECT_FALSE(ForwardFft(analyzer, nullptr, f));
  EXPECT_FALSE(ForwardFft(analyzer, x, nullptr));
  // The stop flag interrupts the engine made with the analyser, not one made by SetLength.
  std::vector<double> in(1024, 1.0), out(1024);
  stop = true;
  SpectrumAnalyzer stopped(1024, &stop);
  EXPECT_FALSE(ForwardFft(stopped, in.data(), out.data()));
  ASSERT_TRUE(stopped.SetLength(512));
  EXPECT_TRUE(ForwardFft(stopped, in.data(), out.data()));
  EXPECT_EQ(out[0], 512.0);
}

TEST(SpectrumAnalyzerTest, MagnitudesInPlace) {
  // A cosine of amplitude 2 on bin 3 plus 0.25 of DC, unwindowed: A[0] = 0.25, A[3] = 2.
  const std::uint32_t n = 32;
  SpectrumAnalyzer analyzer(n, nullptr);
  std::vector<double> x(n), s(n);
  for (std::uint32_t i = 0; i < n; ++i) x[i] = 0.25 + 2 * std::cos(2 * kPi * 3 * i / n + 1.0);
  ASSERT_TRUE(ForwardFft(analyzer, x.data(), s.data()));
  ASSERT_TRUE(MagnitudeSpectrum(analyzer, s.data(), s.data()));
  EXPECT_NEAR(s[0], 0.25, 1e-15);
  EXPECT_NEAR(s[3], 2.0, 1e-14);
  for (std::uint32_t k : {1u, 2u, 4u, 15u}) EXPECT_NEAR(s[k], 0.0, 1e-14) << k;
}

}  // namespace
