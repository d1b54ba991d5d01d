// The colour routines natively: KWORGBtoHLS then KWOHLStoRGB over 2^20 colours spread over the cube
// (every fourth red and green, every blue), and the shades of KWOColorLighter and KWOColorDarker; each
// reports the time per colour ("s/colour", 3.2n = 3.2 ns).
//   BM_RgbHls_ours, BM_ColorLighter_ours, BM_ColorDarker_ours
#include "components/graphics/KWOColorUtils.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kColours = 1 << 20;

const std::vector<TColor>& colours() {
  static const std::vector<TColor> all = [] {
    std::vector<TColor> v;
    v.reserve(kColours);
    for (int i = 0; i < kColours; ++i)
      v.push_back(KWOGetColor(static_cast<std::uint8_t>((i & 0x3F) << 2),
                              static_cast<std::uint8_t>((i >> 6 & 0x3F) << 2),
                              static_cast<std::uint8_t>((i >> 12 & 0xFF) << 0)));
    return v;
  }();
  return all;
}

// Runs convert over every colour, reporting seconds per colour: the colours done, as a rate, inverted
// (shown with its SI prefix: 3.2n is 3.2 ns).
template <class F>
void perColour(benchmark::State& state, F convert) {
  const auto& all = colours();
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (const TColor c : all) sum += static_cast<std::uint32_t>(convert(c));
    benchmark::DoNotOptimize(sum);
  }
  state.counters["s/colour"] = benchmark::Counter(static_cast<double>(state.iterations()) * kColours,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RgbHls_ours(benchmark::State& state) {
  perColour(state, [](TColor c) { return KWOHLStoRGB(KWORGBtoHLS(c)); });
}
void BM_ColorLighter_ours(benchmark::State& state) {
  perColour(state, [](TColor c) { return KWOColorLighter(c, 30); });
}
void BM_ColorDarker_ours(benchmark::State& state) {
  perColour(state, [](TColor c) { return KWOColorDarker(c, 30); });
}

}  // namespace

BENCHMARK(BM_RgbHls_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorLighter_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorDarker_ours)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
