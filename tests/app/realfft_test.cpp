// The real FFT against a direct DFT in long double, its small cases and its cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "app/Library/RealFft/RealFft.h"

namespace {

using rfft::RealFft;

constexpr long double kPiLong = std::numbers::pi_v<long double>;

// Uniform in [-1, 1), the same on every platform.
std::vector<double> randomSignal(long n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& v : x) v = static_cast<double>(gen() >> 11) * 0x1p-52 - 1.0;
  return x;
}

// Bin k of sum x[n] e^(+2 pi i k n / N), in long double.
struct Bin {
  long double re;
  long double im;
};
class DirectDft {
 public:
  explicit DirectDft(long n) : n_(n), cos_(static_cast<std::size_t>(n)), sin_(static_cast<std::size_t>(n)) {
    for (long j = 0; j < n; ++j) {
      cos_[static_cast<std::size_t>(j)] = std::cos(2 * kPiLong * j / n);
      sin_[static_cast<std::size_t>(j)] = std::sin(2 * kPiLong * j / n);
    }
  }
  Bin operator()(const std::vector<double>& x, long k) const {
    Bin b{0, 0};
    long phase = 0;  // k n mod N
    for (long i = 0; i < n_; ++i) {
      b.re += x[static_cast<std::size_t>(i)] * cos_[static_cast<std::size_t>(phase)];
      b.im += x[static_cast<std::size_t>(i)] * sin_[static_cast<std::size_t>(phase)];
      phase += k;
      if (phase >= n_) phase -= n_;
    }
    return b;
  }

 private:
  long n_;
  std::vector<long double> cos_;
  std::vector<long double> sin_;
};

// The largest error over the given bins (the real part of k at f[k], the imaginary part at
// f[N/2 + k]), relative to the norm of x: an FFT's error on a bin grows with the norm of the
// input, not with the bin's own size.
double maxRelativeError(const std::vector<double>& x, const std::vector<double>& f, const std::vector<long>& bins) {
  const long n = static_cast<long>(x.size());
  const DirectDft dft(n);
  long double norm = 0;
  for (double v : x) norm += static_cast<long double>(v) * v;
  norm = std::sqrt(norm);
  long double worst = 0;
  for (long k : bins) {
    const Bin b = dft(x, k);
    worst = std::max(worst, std::fabs(f[static_cast<std::size_t>(k)] - b.re));
    if (k > 0 && k < n / 2) worst = std::max(worst, std::fabs(f[static_cast<std::size_t>(n / 2 + k)] - b.im));
  }
  return static_cast<double>(worst / norm);
}

// The error bound: a few rounding errors per level, plus, where oscillators give the twiddles, the
// drift of a rotation stepped once per position (up to N/4 steps on the last level).
double errorBound(long n) {
  int bits = 0;
  while ((1L << bits) < n) ++bits;
  const double steps = bits > rfft::TRIGO_BD_LIMIT + 1 ? static_cast<double>(n / 4) : 0.0;
  return 2.0 * DBL_EPSILON * (bits + 1 + steps);
}

std::vector<double> transform(const std::vector<double>& x) {
  RealFft<double> fft(static_cast<long>(x.size()));
  std::vector<double> f(x.size(), std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(fft.forward(f.data(), x.data()));
  return f;
}

TEST(RealFft, MatchesDirectDftForEveryLengthUpTo4096) {
  for (int bits = 0; bits <= 12; ++bits) {
    const long n = 1L << bits;
    const std::vector<double> x = randomSignal(n, 1000 + static_cast<std::uint64_t>(bits));
    const std::vector<double> f = transform(x);
    std::vector<long> bins;
    for (long k = 0; k <= n / 2; ++k) bins.push_back(k);
    EXPECT_LE(maxRelativeError(x, f, bins), errorBound(n)) << "N = " << n;
  }
}

TEST(RealFft, MatchesDirectDftOnSampledBinsWithOscillatorLevels) {
  // Levels 13 and up take their twiddles from oscillators. A direct DFT of every bin would take
  // N^2 operations: a sample of bins instead, with both ends, the quarters and pseudo-random ones.
  for (long n : {1L << 14, 1L << 16}) {
    const std::vector<double> x = randomSignal(n, static_cast<std::uint64_t>(n));
    const std::vector<double> f = transform(x);
    std::vector<long> bins = {0, 1, 2, 3, 5, n / 8 - 1, n / 4, n / 4 + 1, 3 * n / 8, n / 2 - 2, n / 2 - 1, n / 2};
    std::mt19937_64 gen(7);
    for (int i = 0; i < 24; ++i) bins.push_back(static_cast<long>(gen() % static_cast<std::uint64_t>(n / 2)));
    EXPECT_LE(maxRelativeError(x, f, bins), errorBound(n)) << "N = " << n;
  }
}

TEST(RealFft, EightPointCases) {
  constexpr double kTol = 1e-14;
  struct Case {
    const char* name;
    double (*signal)(int);
    double expected[8];
  };
  const Case cases[] = {
      {"impulse", [](int n) { return n == 0 ? 1.0 : 0.0; }, {1, 1, 1, 1, 1, 0, 0, 0}},
      {"cosine of bin 1", [](int n) { return std::cos(2 * std::numbers::pi * n / 8); }, {0, 4, 0, 0, 0, 0, 0, 0}},
      // The imaginary part of bin 1 sits at f[5], with the sign of the e^(+i) kernel.
      {"sine of bin 1", [](int n) { return std::sin(2 * std::numbers::pi * n / 8); }, {0, 0, 0, 0, 0, 4, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<double> x(8);
    for (int n = 0; n < 8; ++n) x[static_cast<std::size_t>(n)] = c.signal(n);
    const std::vector<double> f = transform(x);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(f[static_cast<std::size_t>(k)], c.expected[k], kTol) << c.name << ", f[" << k << "]";
  }
}

TEST(RealFft, LeavesTheInputUnchanged) {
  const std::vector<double> x = randomSignal(1 << 13, 3);
  const std::vector<double> copy = x;
  transform(x);
  EXPECT_EQ(x, copy);
}

TEST(RealFft, OneEngineServesManyTransforms) {
  RealFft<double> fft(1 << 10);
  const std::vector<double> a = randomSignal(1 << 10, 11);
  const std::vector<double> b = randomSignal(1 << 10, 12);
  std::vector<double> fa(a.size()), fb(b.size()), again(a.size());
  ASSERT_TRUE(fft.forward(fa.data(), a.data()));
  ASSERT_TRUE(fft.forward(fb.data(), b.data()));
  ASSERT_TRUE(fft.forward(again.data(), a.data()));
  EXPECT_EQ(fa, again);
}

unsigned bitReverse(unsigned i, int bits) {
  unsigned r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
  return r;
}

TEST(RealFft, CancelSetBeforeTheCallRunsOnlyTheFirstTwoLevels) {
  const std::atomic<bool> cancel{true};
  // 16 points: the first pass writes f. After levels 0 and 1, group i of four holds the 4-point
  // transform (re 0, re 1, re 2, im 1) of x[k], x[k + N/4], x[k + N/2], x[k + 3N/4], k = the
  // bit-reversed i.
  {
    const long n = 16;
    RealFft<double> fft(n, &cancel);
    const std::vector<double> x = randomSignal(n, 5);
    std::vector<double> f(n, 99.0);
    EXPECT_FALSE(fft.forward(f.data(), x.data()));
    for (unsigned i = 0; i < n; i += 4) {
      const unsigned k = bitReverse(i, 4);
      const double y[4] = {x[k], x[k + n / 4], x[k + n / 2], x[k + 3 * n / 4]};
      EXPECT_DOUBLE_EQ(f[i], y[0] + y[1] + y[2] + y[3]) << i;
      EXPECT_DOUBLE_EQ(f[i + 1], y[0] - y[2]) << i;
      EXPECT_DOUBLE_EQ(f[i + 2], y[0] - y[1] + y[2] - y[3]) << i;
      EXPECT_DOUBLE_EQ(f[i + 3], y[1] - y[3]) << i;
    }
  }
  // 32 points: the first pass writes the work buffer, so f is left as it was.
  {
    RealFft<double> fft(32, &cancel);
    const std::vector<double> x = randomSignal(32, 6);
    std::vector<double> f(32, 99.0);
    EXPECT_FALSE(fft.forward(f.data(), x.data()));
    EXPECT_EQ(f, std::vector<double>(32, 99.0));
  }
  // Up to 4 points there are no levels to interrupt.
  {
    RealFft<double> fft(4, &cancel);
    const double x[4] = {1, 2, 3, 4};
    double f[4];
    EXPECT_TRUE(fft.forward(f, x));
    EXPECT_EQ(f[0], 10.0);
  }
}

TEST(RealFft, ACancelFlagLeftClearChangesNothing) {
  const std::atomic<bool> cancel{false};
  const std::vector<double> x = randomSignal(1 << 14, 8);
  RealFft<double> fft(1 << 14, &cancel);
  std::vector<double> f(x.size());
  ASSERT_TRUE(fft.forward(f.data(), x.data()));
  EXPECT_EQ(f, transform(x));
}

// The transform as plain loops, level after level over the whole array, each output computed by
// the same operations in the same order as the engine's passes must compute it: the engine's
// results must equal these bit for bit, whatever order or vector width its passes use.
// after_level(D, values), when given, sees the values after each level D = 2 .. bits (after the
// merged levels 0 and 1, then after every further one).
std::vector<double> referenceTransform(const std::vector<double>& x,
                                       const std::function<void(int, const std::vector<double>&)>& after_level = {}) {
  const long n = static_cast<long>(x.size());
  int bits = 0;
  while ((1L << bits) < n) ++bits;
  std::vector<double> f(static_cast<std::size_t>(n));
  if (n == 1) {
    f[0] = x[0];
    return f;
  }
  if (n == 2) {
    f[0] = x[0] + x[1];
    f[1] = x[0] - x[1];
    return f;
  }
  if (n == 4) {
    f[1] = x[0] - x[2];
    f[3] = x[1] - x[3];
    const double s0 = x[0] + x[2], s2 = x[1] + x[3];
    f[0] = s0 + s2;
    f[2] = s0 - s2;
    return f;
  }
  std::vector<double> s(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n));
  // Levels 0 and 1 from x in bit-reversed order.
  for (long i = 0; i < n; i += 4) {
    const double r0 = x[bitReverse(static_cast<unsigned>(i), bits)];
    const double r1 = x[bitReverse(static_cast<unsigned>(i + 1), bits)];
    const double r2 = x[bitReverse(static_cast<unsigned>(i + 2), bits)];
    const double r3 = x[bitReverse(static_cast<unsigned>(i + 3), bits)];
    d[i + 1] = r0 - r1;
    d[i + 3] = r2 - r3;
    const double s0 = r0 + r1, s2 = r2 + r3;
    d[i] = s0 + s2;
    d[i + 2] = s0 - s2;
  }
  if (after_level) after_level(2, d);
  std::swap(s, d);
  // Level 2.
  const double sqrt2_2 = std::numbers::sqrt2 * 0.5;
  for (long i = 0; i < n; i += 8) {
    d[i] = s[i] + s[i + 4];
    d[i + 4] = s[i] - s[i + 4];
    d[i + 2] = s[i + 2];
    d[i + 6] = s[i + 6];
    double v = (s[i + 5] - s[i + 7]) * sqrt2_2;
    d[i + 1] = s[i + 1] + v;
    d[i + 3] = s[i + 1] - v;
    v = (s[i + 5] + s[i + 7]) * sqrt2_2;
    d[i + 5] = v + s[i + 3];
    d[i + 7] = v - s[i + 3];
  }
  if (after_level) after_level(3, d);
  // Levels 3 .. bits-1: twiddles from a cosine table up to level 12, from a rotation reset at each
  // block and stepped before each position beyond.
  for (int p = 3; p < bits; ++p) {
    std::swap(s, d);
    const long h = 1L << (p - 1), m = 2 * h;
    std::vector<double> table;
    if (p <= rfft::TRIGO_BD_LIMIT) {
      const double mul = std::numbers::pi / static_cast<double>(h << 1);
      for (long i = 0; i < h; ++i) table.push_back(std::cos(static_cast<double>(i) * mul));
    }
    const double angle = (0.5 * std::numbers::pi) / static_cast<double>(1L << (p - 1));
    const double stepCos = std::cos(angle), stepSin = std::sin(angle);
    for (long j = 0; j < n; j += 2 * m) {
      const double* a = s.data() + j;
      const double* b = a + m;
      double* dd = d.data() + j;
      double* de = dd + m;
      dd[0] = a[0] + b[0];
      de[0] = a[0] - b[0];
      dd[h] = a[h];
      de[h] = b[h];
      double posCos = 1, posSin = 0;
      for (long i = 1; i < h; ++i) {
        double c, sn;
        if (p <= rfft::TRIGO_BD_LIMIT) {
          c = table[static_cast<std::size_t>(i)];
          sn = table[static_cast<std::size_t>(h - i)];
        } else {
          const double oldCos = posCos, oldSin = posSin;
          posCos = oldCos * stepCos - oldSin * stepSin;
          posSin = oldCos * stepSin + oldSin * stepCos;
          c = posCos;
          sn = posSin;
        }
        double v = b[i] * c - b[h + i] * sn;
        dd[i] = a[i] + v;
        de[-i] = a[i] - v;
        v = b[i] * sn + b[h + i] * c;
        de[i] = v + a[h + i];
        de[m - i] = v - a[h + i];
      }
    }
    if (after_level) after_level(p + 1, d);
  }
  return d;
}

// The first index at which a and b differ in any bit, or -1.
long firstDifference(const std::vector<double>& a, const std::vector<double>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return static_cast<long>(i);
  }
  return -1;
}

TEST(RealFft, EqualsThePlainLevelsBitForBitAtEveryLength) {
  const std::atomic<bool> clear{false};
  for (int bits = 0; bits <= 22; ++bits) {
    const long n = 1L << bits;
    const std::vector<double> x = randomSignal(n, 2000 + static_cast<std::uint64_t>(bits));
    const std::vector<double> expected = referenceTransform(x);
    for (const std::atomic<bool>* cancel : {static_cast<const std::atomic<bool>*>(nullptr), &clear}) {
      RealFft<double> fft(n, cancel);
      std::vector<double> f(static_cast<std::size_t>(n));
      ASSERT_TRUE(fft.forward(f.data(), x.data()));
      const long at = firstDifference(f, expected);
      EXPECT_EQ(at, -1) << "N = 2^" << bits << (cancel ? " with" : " without") << " a cancel flag: f[" << at
                        << "] = " << (at < 0 ? 0.0 : f[static_cast<std::size_t>(at)]) << ", expected "
                        << (at < 0 ? 0.0 : expected[static_cast<std::size_t>(at)]);
    }
  }
}

// An engine that stops at its k-th test of the cancel flag (0: never); it counts the tests.
class StopAt : public RealFft<double> {
public:
  StopAt(long n, int k) : RealFft<double>(n, &clear_), k_(k) {}
  int Tests() const { return tests_; }

protected:
  bool cancelled() const override { return ++tests_ == k_; }

private:
  static inline const std::atomic<bool> clear_{false};  // given, as the measurement thread gives one
  int k_;
  mutable int tests_ = 0;
};

TEST(RealFft, CancelStopsAtTheNextTestBetweenLevels) {
  // Stopped at each of its tests after the first, the engine returns false at once, and f or the
  // work buffer holds the values after a whole number of levels, bit for bit, more of them at
  // each later test. Lengths with and without chunked first levels, with an odd and an even
  // number of levels, and with oscillator levels.
  for (const int bits : {4, 5, 12, 13, 17}) {
    const long n = 1L << bits;
    const std::vector<double> x = randomSignal(n, 3000 + static_cast<std::uint64_t>(bits));
    std::vector<std::vector<double>> levels(static_cast<std::size_t>(bits) + 1);
    referenceTransform(x, [&](int done, const std::vector<double>& v) { levels[static_cast<std::size_t>(done)] = v; });
    StopAt full(n, 0);
    std::vector<double> f(static_cast<std::size_t>(n));
    ASSERT_TRUE(full.forward(f.data(), x.data()));
    EXPECT_EQ(firstDifference(f, levels[static_cast<std::size_t>(bits)]), -1) << bits;
    int before = 2;  // levels done at the previous stop
    for (int k = 2; k < full.Tests(); ++k) {
      StopAt engine(n, k);
      std::fill(f.begin(), f.end(), 0.0);
      EXPECT_FALSE(engine.forward(f.data(), x.data())) << bits << " " << k;
      EXPECT_EQ(engine.Tests(), k) << bits;
      const std::vector<double> work(engine.use_buffer(), engine.use_buffer() + n);
      int done = before + 1;
      while (done < bits && firstDifference(f, levels[static_cast<std::size_t>(done)]) != -1 &&
             firstDifference(work, levels[static_cast<std::size_t>(done)]) != -1) {
        ++done;
      }
      EXPECT_LT(done, bits) << "N = 2^" << bits << ", stopped at test " << k << " after no whole level after "
                            << before;
      before = done;
    }
  }
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
TEST(RealFftDeathTest, ProgrammingErrorsAreFatal) {
  EXPECT_DEATH(RealFft<double>(0), "RealFft_is_pow2");
  EXPECT_DEATH(RealFft<double>(12), "RealFft_is_pow2");
  EXPECT_DEATH(
      {
        RealFft<double> fft(8);
        double buffer[8] = {};
        fft.forward(buffer, buffer);
      },
      "x != f");
}
#endif

}  // namespace
