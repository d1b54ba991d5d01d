// How fast the simulated module produces raw words (Q717_Recv) and converts them
// (Q717_ProcessAdcData), against the real module's 500 kHz: the counter x500kHz is the
// multiple of that rate reached on one core (it must stay far above 100).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "devices/sim/SimLibrary.h"

namespace sim = kestrum::sim;

namespace {

constexpr std::uint32_t kBlock = 204800;
constexpr double kModuleHz = 500000.0;

// The built-in module on the virtual clock, streaming `channels` logical channels (the
// default signals: DC, sines, noise, DAC loop-back) at 500 kHz.
struct Stream {
  std::unique_ptr<sim::Library> lib;
  void* h = nullptr;

  explicit Stream(std::uint32_t channels) {
    sim::SettingsResult settings;
    settings.settings = sim::defaultSettings();
    lib = std::make_unique<sim::Library>(std::move(settings), std::make_unique<sim::VirtualClock>());
    h = lib->create();
    lib->open(sim::Call::OpenUsb, h, "Z83-000117");
    lib->setLChannelCount(h, channels);
    for (std::uint32_t i = 0; i < channels; ++i) lib->setLChannel(h, i, i, 0, 0, 0);
    lib->setAdcFreqDivider(h, sim::kMinDivider);
    lib->configure(h, 0);
    lib->streamsEnable(h, sim::kStreamAdc);
    lib->streamsStart(h);
  }
};

void report(benchmark::State& state) {
  const double words = static_cast<double>(kBlock) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(words));
  state.counters["x500kHz"] = benchmark::Counter(words / kModuleHz, benchmark::Counter::kIsRate);
}

void BM_SimProduceConvert_ours(benchmark::State& state) {
  Stream s(static_cast<std::uint32_t>(state.range(0)));
  std::vector<std::uint32_t> raw(kBlock);
  std::vector<double> volts(kBlock);
  for (auto _ : state) {
    const std::int32_t n = s.lib->recv(s.h, raw.data(), kBlock, 1000);
    auto count = static_cast<std::uint32_t>(n);
    if (n != static_cast<std::int32_t>(kBlock) || s.lib->processAdcData(s.h, raw.data(), volts.data(), &count, 1) != 0) {
      state.SkipWithError("the simulation failed");
      break;
    }
    benchmark::DoNotOptimize(volts.data());
  }
  report(state);
}

void BM_SimProduce_ours(benchmark::State& state) {
  Stream s(static_cast<std::uint32_t>(state.range(0)));
  std::vector<std::uint32_t> raw(kBlock);
  for (auto _ : state) benchmark::DoNotOptimize(s.lib->recv(s.h, raw.data(), kBlock, 1000));
  report(state);
}

void BM_SimConvert_ours(benchmark::State& state) {
  Stream s(static_cast<std::uint32_t>(state.range(0)));
  std::vector<std::uint32_t> raw(kBlock);
  std::vector<double> volts(kBlock);
  s.lib->recv(s.h, raw.data(), kBlock, 1000);
  for (auto _ : state) {
    std::uint32_t count = kBlock;
    benchmark::DoNotOptimize(s.lib->processAdcData(s.h, raw.data(), volts.data(), &count, 1));
  }
  report(state);
}

BENCHMARK(BM_SimProduceConvert_ours)->Arg(1)->Arg(4)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimProduce_ours)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimConvert_ours)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
