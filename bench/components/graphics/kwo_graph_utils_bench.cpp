// The drawing toolbox's pixel cores on 1024 x 1024 32-bit images: the alpha blend against pixman's
// OVER (a constant alpha as a solid mask over an opaque source; a per-pixel alpha as a premultiplied
// source), and the grayscale pass against memcpy of the same rows. The ratios are printed at the end.
//
//   BM_AlphaBlend_<impl>/<kind>   impl: ours, pixman; kind: 0 constant alpha 128, 1 per-pixel alpha
//   BM_Grayscale_<impl>           impl: ours, memcpy
#include "components/graphics/KWOGraphUtils.h"

#include "bench/components/graphics/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 1024;

// Makes a reproducible image, the same for equal seeds. When premultiplied, each colour channel is
// scaled by the pixel's own alpha, so none exceeds it, as pixman's a8r8g8b8 format expects.
std::vector<std::uint32_t> randomPixels(unsigned seed, bool premultiplied) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(kSize) * kSize);
  std::mt19937 random(seed);
  for (auto& v : p) {
    v = random();
    if (premultiplied) {
      const std::uint32_t a = v >> 24;
      std::uint32_t out = a << 24;
      // Scales blue, green and red in turn, rounding down: 0x80FF4000 has alpha 128, so red 255
      // becomes 128, green 64 becomes 32 and the result is 0x80802000. Reading from v while
      // building out keeps the unscaled channels intact.
      for (int shift = 0; shift < 24; shift += 8) out |= ((((v >> shift) & 0xFF) * a) / 255) << shift;
      v = out;
    }
  }
  return p;
}

// A view, not a copy: the pixels are changed in the vector itself, which must stay alive and keep
// its size while the view is in use. The stride is in bytes, 4096.
TKWOPixels pixelsOf(std::vector<std::uint32_t>& p) {
  return TKWOPixels{reinterpret_cast<std::uint8_t*>(p.data()), kSize * 4, kSize, kSize};
}

void BM_AlphaBlend_ours(benchmark::State& state) {
  const bool perPixel = state.range(0) != 0;
  // The same seeds as in the pixman version, so both blend the same images. Only the per-pixel
  // kind needs a premultiplied source.
  auto dest = randomPixels(1, false), source = randomPixels(2, perPixel);
  for (auto _ : state) {
    // Blends in place, so dest carries over from one iteration to the next, as it does with
    // pixman.
    KWOAlphaBlendPixels(pixelsOf(dest), pixelsOf(source), 128, !perPixel);
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}

void BM_AlphaBlend_pixman(benchmark::State& state) {
  const bool perPixel = state.range(0) != 0;
  auto dest = randomPixels(1, false), source = randomPixels(2, perPixel);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSize, kSize, dest.data(), kSize * 4);
  // The format decides whether the source's top byte counts: a8 uses it as each pixel's alpha,
  // while x8 ignores it and leaves the transparency to the mask.
  pixman_image_t* s =
      pixman_image_create_bits(perPixel ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kSize, kSize, source.data(), kSize * 4);
  // In pixman's 16-bit channels 0x8080 is 128 * 257, that is exactly 128/255, the constant 128 of
  // our blend.
  const pixman_color_t half{0, 0, 0, 0x8080};
  pixman_image_t* mask = perPixel ? nullptr : pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, kSize, kSize);
    benchmark::DoNotOptimize(dest.data());
  }
  // The per-pixel kind made no mask, so there is none to release.
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}

void BM_Grayscale_ours(benchmark::State& state) {
  const auto original = randomPixels(3, false);
  auto pixels = original;
  for (auto _ : state) {
    // The pass works in place and pixels is not restored between iterations, so from the second
    // one on it reads its own gray output. Restoring it inside the loop would add a copy to the
    // measured time.
    KWOGrayscalePixels(pixelsOf(pixels));
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}

void BM_Grayscale_memcpy(benchmark::State& state) {
  const auto original = randomPixels(3, false);
  auto pixels = original;
  for (auto _ : state) {
    // Copies row by row, 4096 bytes at a time, from a second buffer, as a measure of the bare
    // memory traffic for an image of this size.
    for (int y = 0; y < kSize; ++y)
      std::memcpy(pixels.data() + static_cast<std::size_t>(y) * kSize,
                  original.data() + static_cast<std::size_t>(y) * kSize, kSize * 4);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}

// The kind becomes the suffix "/0" or "/1" of the name; the grayscale pair has no argument and so
// no suffix. main spells these names out in full, so a rename here must be repeated there.
BENCHMARK(BM_AlphaBlend_ours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlend_pixman)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grayscale_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Grayscale_memcpy)->Unit(benchmark::kMicrosecond);

// The release build may take a wider instruction path than the tests' build: the gray pass is
// checked against the one-colour formula first, on every red and green with varied blue and alpha.
bool grayPassAgrees() {
  // One pixel for each pair of red and green. The index shifted by 8 puts its high byte in red and
  // its low byte in green: i = 0x1234 gives red 0x12, green 0x34, blue 0x6C and alpha 0xA4.
  std::vector<std::uint32_t> image(256 * 256);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint32_t>((i * 13 & 0xFF) << 24 | i << 8 | (i * 7 & 0xFF));
  // The pass overwrites image, so the expected values have to come from a copy.
  const std::vector<std::uint32_t> before = image;
  KWOGrayscalePixels({reinterpret_cast<std::uint8_t*>(image.data()), 256 * 4, 256, 256});
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::uint32_t p = before[i];
    const std::uint32_t g = KWOGrayLevel(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                         static_cast<std::uint8_t>(p));
    // The gray level must stand in all three colour channels and the alpha byte must come through
    // unchanged. The first pixel that differs ends the check.
    if (image[i] != ((p & 0xFF000000u) | g | g << 8 | g << 16)) {
      std::fprintf(stderr, "gray pass differs at pixel %zu\n", i);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Runs before any timing, so a pass with wrong output yields an exit status of 1 and no figures.
  if (!grayPassAgrees()) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const std::string& ours, const std::string& other) { return reporter.Ratio(ours, other); };
  std::printf("\nRatios of CPU time (ours / the other; below 1.00 means ours is faster):\n");
  // Looked up by exact name; a benchmark that a filter left out shows as 0.00.
  std::printf("  AlphaBlend constant 128 / pixman   %6.2f\n", ratio("BM_AlphaBlend_ours/0", "BM_AlphaBlend_pixman/0"));
  std::printf("  AlphaBlend per-pixel / pixman      %6.2f\n", ratio("BM_AlphaBlend_ours/1", "BM_AlphaBlend_pixman/1"));
  std::printf("  Grayscale / memcpy                 %6.2f\n", ratio("BM_Grayscale_ours", "BM_Grayscale_memcpy"));
  benchmark::Shutdown();
  return 0;
}
