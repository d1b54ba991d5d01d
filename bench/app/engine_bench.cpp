// The measurement engine's speed.
//   BM_Fft_<impl>/N         forward real FFT of N doubles: ours against FFTW's real-to-complex
//                           transform with FFTW_ESTIMATE and FFTW_MEASURE plans (made once, before
//                           the timed loop). Goal: ours at most as long as FFTW_ESTIMATE and at
//                           most 1.3x FFTW_MEASURE at every size.
//   BM_FftFlagged_ours/N    ours with a cancel flag given and left clear, as the measurement
//                           thread transforms (the same passes, the flag tested after each).
//                           Goal: within 5% of BM_Fft_ours at every size.
//   BM_Block_ours/L/N       one block as the measurement thread computes it with method "fft": L
//                           channels of N samples split from the interleaved block, windowed,
//                           transformed, reduced to amplitudes, peak, band sums, AC and frequency.
//                           Goal: under 2% of the block's acquisition time (N / frame rate).
//   BM_WindowBuild_ours/N   the window of a measurement run. Goal: 2^22 points under 50 ms.
// The summary at the end prints the ratios and the shares against these goals.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Library/RealFft/RealFft.h"
#include "app/Measurement.h"

namespace {

const long kFftSizes[] = {1L << 10, 1L << 13, 1L << 14, 1L << 15, 1L << 16, 1L << 18, 1L << 20, 1L << 22};

void fillRandom(double* x, long n) {
  std::mt19937_64 gen(42);
  for (long i = 0; i < n; ++i) x[i] = static_cast<double>(gen() >> 11) * 0x1p-52 - 1.0;
}

void oursBench(benchmark::State& state, const rfft::CancelFlag* cancel) {
  const long n = static_cast<long>(state.range(0));
  rfft::RealFft<double> fft(n, cancel);
  std::vector<double> x(static_cast<std::size_t>(n)), f(static_cast<std::size_t>(n));
  fillRandom(x.data(), n);
  for (auto _ : state) {
    fft.forward(f.data(), x.data());
    benchmark::DoNotOptimize(f.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Fft_ours(benchmark::State& state) { oursBench(state, nullptr); }
void BM_FftFlagged_ours(benchmark::State& state) {
  const rfft::CancelFlag clear{false};
  oursBench(state, &clear);
}

void fftwBench(benchmark::State& state, unsigned flags) {
  const int n = static_cast<int>(state.range(0));
  double* in = fftw_alloc_real(static_cast<std::size_t>(n));
  fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
  fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, flags);  // MEASURE overwrites in: fill after
  fillRandom(in, n);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  fftw_destroy_plan(plan);
  fftw_free(out);
  fftw_free(in);
}

void BM_Fft_fftw_estimate(benchmark::State& state) { fftwBench(state, FFTW_ESTIMATE); }
void BM_Fft_fftw_measure(benchmark::State& state) { fftwBench(state, FFTW_MEASURE); }

// The frame rate of a block of L channels: 500 kHz shared by the channels.
double frameRate(std::uint32_t channels) { return 500000.0 / channels; }

void BM_Block_ours(benchmark::State& state) {
  const auto channels = static_cast<std::uint32_t>(state.range(0));
  const auto n = static_cast<std::uint32_t>(state.range(1));
  std::vector<double> block(static_cast<std::size_t>(channels) * n);
  std::mt19937_64 gen(1);
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t ch = 0; ch < channels; ++ch) {
      const double noise = static_cast<double>(gen() >> 11) * 0x1p-53 - 0.5;
      block[static_cast<std::size_t>(i) * channels + ch] =
          0.1 * ch + std::sin(0.001 * (ch + 50) * i) + 0.001 * noise;
    }
  }
  const std::atomic<bool> stop{false};
  SpectrumAnalyzer analyzer(n, &stop);
  double* window = NewChannelBuffer(n);
  double* x = NewChannelBuffer(n);
  double* spectrum = NewChannelBuffer(n);
  BuildWindow(analyzer, window, wtCosineSum5);
  const double power = WindowPowerOf(wtCosineSum5);
  const double rate = frameRate(channels);
  std::vector<TChannelValues> results(channels);
  for (auto _ : state) {
    for (std::uint32_t ch = 0; ch < channels; ++ch) {
      for (std::uint32_t i = 0; i < n; ++i) x[i] = block[static_cast<std::size_t>(i) * channels + ch];
      if (MeasureFft(analyzer, x, window, spectrum, power, rate, cmAc, true, results[ch]) != TMeasureStatus::Ok) {
        state.SkipWithError("no measurement");
        break;
      }
    }
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["block_s"] = n / rate;
  DeleteChannelBuffer(window);
  DeleteChannelBuffer(x);
  DeleteChannelBuffer(spectrum);
}

void BM_WindowBuild_ours(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  std::vector<double> w(n);
  for (auto _ : state) {
    BuildWindow(w.data(), n, wtCosineSum5);
    benchmark::DoNotOptimize(w.data());
  }
}

void registerAll() {
  const std::pair<const char*, void (*)(benchmark::State&)> ffts[] = {{"BM_Fft_ours", BM_Fft_ours},
                                                                      {"BM_FftFlagged_ours", BM_FftFlagged_ours},
                                                                      {"BM_Fft_fftw_estimate", BM_Fft_fftw_estimate},
                                                                      {"BM_Fft_fftw_measure", BM_Fft_fftw_measure}};
  for (const auto& [name, fn] : ffts) {
    auto* b = benchmark::RegisterBenchmark(name, fn);
    for (long n : kFftSizes) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BM_Block_ours", BM_Block_ours)
      ->Args({32, 1 << 14})
      ->Args({1, 1 << 19})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_WindowBuild_ours", BM_WindowBuild_ours)->Arg(1 << 22)->Unit(benchmark::kMillisecond);
}

// Keeps each benchmark's processor time per iteration, in seconds, for the summary: the median of
// the repetitions when there are some (--benchmark_repetitions), else the one run. Processor time,
// because other work on a shared machine delays a program more than it slows it.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double value = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name =
          run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        seconds[name] = value;
        medians.insert(name);
      } else if (run.run_type == Run::RT_Iteration && !medians.contains(name)) {
        seconds[name] = value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
  std::set<std::string> medians;
};

void printSummary(const std::map<std::string, double>& s) {
  auto find = [&](const std::string& name) -> double {
    const auto it = s.find(name);
    return it == s.end() ? -1.0 : it->second;
  };
  std::printf(
      "\nFFT, time of ours / time of FFTW (goal: <= 1 against ESTIMATE, <= 1.3 against MEASURE), and ours with a "
      "cancel flag / without (goal: <= 1.05)\n");
  std::printf("%10s %12s %14s %14s %10s %10s %12s %9s  %s\n", "N", "ours us", "estimate us", "measure us", "/estimate",
              "/measure", "flagged us", "/ours", "goal");
  for (long n : kFftSizes) {
    const std::string arg = "/" + std::to_string(n);
    const double ours = find("BM_Fft_ours" + arg);
    const double flagged = find("BM_FftFlagged_ours" + arg);
    const double est = find("BM_Fft_fftw_estimate" + arg);
    const double meas = find("BM_Fft_fftw_measure" + arg);
    if (ours < 0) continue;
    const bool known = est > 0 && meas > 0 && flagged > 0;
    const bool met = known && ours / est <= 1.0 && ours / meas <= 1.3 && flagged / ours <= 1.05;
    auto text = [](const char* format, double value, bool valid) {
      char buffer[32] = "-";
      if (valid) std::snprintf(buffer, sizeof buffer, format, value);
      return std::string(buffer);
    };
    auto us = [&](double t) { return text("%.1f", t * 1e6, t >= 0); };
    auto ratio = [&](double a, double b) { return text("%.2f", a / b, a > 0 && b > 0); };
    std::printf("%10ld %12s %14s %14s %10s %10s %12s %9s  %s\n", n, us(ours).c_str(), us(est).c_str(), us(meas).c_str(),
                ratio(ours, est).c_str(), ratio(ours, meas).c_str(), us(flagged).c_str(), ratio(flagged, ours).c_str(),
                !known ? "-"
                : met  ? "met"
                       : "MISSED");
  }
  std::printf("\nWhole blocks, method \"fft\" (goal: under 2%% of the block's acquisition time)\n");
  for (const auto& [channels, n] : {std::pair{32u, 1u << 14}, std::pair{1u, 1u << 19}}) {
    const double t = find("BM_Block_ours/" + std::to_string(channels) + "/" + std::to_string(n));
    if (t < 0) continue;
    const double block = n / frameRate(channels);
    const double share = 100.0 * t / block;
    std::printf("%2u x %7u samples: %8.2f ms of a %.3f s block = %5.2f%%  %s\n", channels, n, t * 1e3, block, share,
                share < 2.0 ? "met" : "MISSED");
  }
  const double window = find("BM_WindowBuild_ours/" + std::to_string(1 << 22));
  if (window >= 0)
    std::printf("Window of %d points: %.1f ms (goal: under 50 ms)  %s\n", 1 << 22, window * 1e3,
                window < 0.050 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll();
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  printSummary(collector.seconds);
  benchmark::Shutdown();
  fftw_cleanup();
  return 0;
}
