// The bitmap pixel cores (KWOBmp.h) on 1024 x 1024 images of 24 and 32 bits: the alpha blend against
// pixman's OVER with a solid mask (in place, as pixman composites into its destination); gray,
// inversion, brightness and the two flips against memcpy of the same rows; the rotation by 30 degrees
// against pixman's nearest-neighbour transform into an image of the same turned size. The ratios are
// printed at the end.
//
//   BM_AlphaBlend_<impl>/<bits>   impl: ours, pixman
//   BM_<Pass>_<impl>/<bits>       Pass: GrayScale, Invert, Brightness, FlipVertical, FlipHorizontal;
//                                 impl: ours, memcpy
//   BM_Rotate_<impl>/<bits>       impl: ours, pixman
#include "components/graphics/KWOBmp.h"

#include "bench/components/graphics/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Both sides of each comparison use this size, so their times can be divided directly. At 24 bits
// a row takes 3072 bytes, already a multiple of 4, so the square images have no padding at either
// depth.
constexpr int kSize = 1024;
// In radians. Both rotation benchmarks take their target size and turn from it, but the "Rotate
// 30" label in main is fixed text and must be changed along with it.
constexpr double kAngle = std::numbers::pi / 6;

// Owns the pixel bytes, with rows as a view into them. A copied TImage would keep a rows.Bits that
// points into the original's bytes, so it is built in place and passed on through rows.
struct TImage {
  TImage(int w, int h, int bits, unsigned seed) : rows{nullptr, 0, w, h, bits} {
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes. Pixman also needs strides in whole words.
    stride = (w * bits + 31) / 32 * 4;
    bytes.resize(static_cast<std::size_t>(stride) * h);
    // A fixed seed gives the same bytes on every run, and the same images to both implementations
    // of a pass, which use equal seeds.
    std::mt19937 random(seed);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // The view can be completed only here, once resize has settled where the bytes lie.
    rows.Bits = bytes.data();
    rows.Stride = stride;
  }
  // Wraps the bytes without copying them, so what pixman draws lands in this image, which must
  // outlive the wrapper. The caller releases the result with pixman_image_unref. The x8 format
  // ignores the random fourth byte, which makes a 32-bit source opaque; any depth but 32 is taken
  // as 24.
  pixman_image_t* Pixman() {
    return pixman_image_create_bits(rows.BitCount == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r8g8b8, rows.Width, rows.Height,
                                    reinterpret_cast<std::uint32_t*>(bytes.data()), stride);
  }
  int stride;
  std::vector<std::uint8_t> bytes;
  TKWOBmpRows rows;
};

int bitsOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
const TRect kWhole(0, 0, kSize, kSize);

// Counts source pixels, for the rotations too, although their target has another size. One
// iteration is 3,145,728 bytes at 24 bits and 4,194,304 at 32. The 64-bit iteration count comes
// first, so the whole product is computed in 64 bits.
void processed(benchmark::State& state) { state.SetBytesProcessed(state.iterations() * kSize * kSize * bitsOf(state) / 8); }

void BM_AlphaBlend_ours(benchmark::State& state) {
  TImage source(kSize, kSize, bitsOf(state), 1), dest(kSize, kSize, bitsOf(state), 2);
  for (auto _ : state) {
    // dest.rows is both the second input and the target, so each iteration blends into the result
    // of the one before, as the pixman version does.
    KWOBmpAlphaBlend(source.rows, dest.rows, kWhole, TPoint(0, 0), dest.rows, 0.5f, TPoint(0, 0));
    benchmark::DoNotOptimize(dest.bytes.data());
  }
  processed(state);
}

void BM_AlphaBlend_pixman(benchmark::State& state) {
  TImage source(kSize, kSize, bitsOf(state), 1), dest(kSize, kSize, bitsOf(state), 2);
  pixman_image_t* s = source.Pixman();
  pixman_image_t* d = dest.Pixman();
  // Pixman's colour channels have 16 bits: 0x8080 is 128 * 257, so the alpha is 128/255, about
  // 0.502, the nearest 8-bit match for the 0.5 given to our blend.
  const pixman_color_t half{0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    // With an opaque source the mask alone sets the weights: a source channel of 200 over 100
    // gives 200 * 128/255 + 100 * 127/255, about 150.
    pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, kSize, kSize);
    benchmark::DoNotOptimize(dest.bytes.data());
  }
  pixman_image_unref(mask);
  pixman_image_unref(s);
  pixman_image_unref(d);
  processed(state);
}

// The shared loop of the five passes and their memcpy baseline. Source and target are separate
// images, so each iteration starts from the same input. The pass is a template parameter rather
// than a function pointer, which lets the compiler inline the small lambdas.
template <class Pass>
void rowPass(benchmark::State& state, Pass pass) {
  TImage source(kSize, kSize, bitsOf(state), 3), target(kSize, kSize, bitsOf(state), 4);
  for (auto _ : state) {
    pass(source.rows, target.rows);
    benchmark::DoNotOptimize(target.bytes.data());
  }
  processed(state);
}

void BM_GrayScale_ours(benchmark::State& state) {
  rowPass(state, [](const TKWOBmpRows& s, const TKWOBmpRows& t) { KWOBmpGrayScale(s, kWhole, t, TPoint(0, 0)); });
}
void BM_Invert_ours(benchmark::State& state) {
  rowPass(state, [](const TKWOBmpRows& s, const TKWOBmpRows& t) { KWOBmpInvert(s, kWhole, t, TPoint(0, 0)); });
}
void BM_Brightness_ours(benchmark::State& state) {
  rowPass(state, [](const TKWOBmpRows& s, const TKWOBmpRows& t) { KWOBMPBrightness(s, kWhole, t, TPoint(0, 0), 40); });
}
void BM_FlipVertical_ours(benchmark::State& state) {
  rowPass(state, [](const TKWOBmpRows& s, const TKWOBmpRows& t) {
    KWOBmpFlipVertical(s, TRect(0, 0, kSize, kSize + 1), t, TPoint(0, 0));
  });
}
void BM_FlipHorizontal_ours(benchmark::State& state) {
  rowPass(state, [](const TKWOBmpRows& s, const TKWOBmpRows& t) { KWOBmpFlipHorizontal(s, kWhole, t, TPoint(0, 0)); });
}
// The baseline for all five row passes: it moves the same rows from the same source to the same
// target without computing anything, so a ratio near 1 means the pass costs little more than the
// memory traffic.
void BM_Rows_memcpy(benchmark::State& state) {
  rowPass(state, [](const TKWOBmpRows& s, const TKWOBmpRows& t) {
    // The pixel bytes only, without padding: 1024 * 24 / 8 = 3072. Row(y) finds each row's start.
    const std::size_t row = static_cast<std::size_t>(s.Width) * s.BitCount / 8;
    for (int y = 0; y < s.Height; ++y) std::memcpy(t.Row(y), s.Row(y), row);
  });
}

void BM_Rotate_ours(benchmark::State& state) {
  // The target takes its size from the same call as in the pixman version, so both fill equally
  // many pixels; it is worked out before the timing starts.
  const TSize size = KWOBmpRotatedSize(kSize, kSize, kAngle);
  TImage source(kSize, kSize, bitsOf(state), 5), target(size.cx, size.cy, bitsOf(state), 6);
  for (auto _ : state) {
    KWOBmpRotateRows(source.rows, target.rows, kAngle);
    benchmark::DoNotOptimize(target.bytes.data());
  }
  processed(state);
}

void BM_Rotate_pixman(benchmark::State& state) {
  const TSize size = KWOBmpRotatedSize(kSize, kSize, kAngle);
  TImage source(kSize, kSize, bitsOf(state), 5), target(size.cx, size.cy, bitsOf(state), 6);
  pixman_image_t* s = source.Pixman();
  pixman_image_t* d = target.Pixman();
  // Target pixel centres mapped back into the source: about the centres of both, turned by the angle.
  pixman_transform_t transform;
  // Pixman applies the transform to target coordinates to find the source pixel, and each call
  // below adds its step after the earlier ones. The order therefore matters: target centre to the
  // origin, turn, origin to source centre.
  pixman_transform_init_identity(&transform);
  pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(-size.cx / 2.0),
                             pixman_double_to_fixed(-size.cy / 2.0));
  // The negated sine sets the direction of the turn: a point 100 to the right of the target's
  // centre becomes (86.6, -50), and after the last step samples the source near (598.6, 462).
  pixman_transform_rotate(&transform, nullptr, pixman_double_to_fixed(std::cos(kAngle)),
                          pixman_double_to_fixed(-std::sin(kAngle)));
  pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(kSize / 2.0), pixman_double_to_fixed(kSize / 2.0));
  pixman_image_set_transform(s, &transform);
  // One source pixel per target pixel, with no interpolation.
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  // Target pixels that map outside the source read as transparent black, so the corners around the
  // turned image are written as well.
  pixman_image_set_repeat(s, PIXMAN_REPEAT_NONE);
  for (auto _ : state) {
    // SRC overwrites the target instead of blending, and the area covered is the turned size, not
    // kSize.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, size.cx, size.cy);
    benchmark::DoNotOptimize(target.bytes.data());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  processed(state);
}

// The argument becomes the name's suffix, as in "BM_AlphaBlend_ours/24", by which main looks the
// times up. The recorded times are in the registered unit, so both sides of a ratio must keep the
// same one.
BENCHMARK(BM_AlphaBlend_ours)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaBlend_pixman)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrayScale_ours)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Invert_ours)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Brightness_ours)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlipVertical_ours)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlipHorizontal_ours)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rows_memcpy)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rotate_ours)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rotate_pixman)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv; whatever remains is reported and ends the
  // program before anything is timed.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark left out by a filter has no recorded time, so its ratio prints as 0.00.
  auto ratio = [&](const std::string& ours, const std::string& other) { return reporter.Ratio(ours, other); };
  std::printf("\nRatios of CPU time (ours / the other; below 1.00 means ours is faster):\n");
  for (const char* bits : {"24", "32"}) {
    const std::string b = std::string("/") + bits;
    std::printf("  %s-bit AlphaBlend / pixman OVER      %6.2f\n", bits,
                ratio("BM_AlphaBlend_ours" + b, "BM_AlphaBlend_pixman" + b));
    // These strings must match the middle of the registered function names: "BM_" + "Invert" +
    // "_ours" + "/24" gives "BM_Invert_ours/24". A misspelt one would print 0.00 rather than fail.
    for (const char* pass : {"GrayScale", "Invert", "Brightness", "FlipVertical", "FlipHorizontal"})
      std::printf("  %s-bit %-14s / memcpy rows  %6.2f\n", bits, pass,
                  ratio(std::string("BM_") + pass + "_ours" + b, "BM_Rows_memcpy" + b));
    std::printf("  %s-bit Rotate 30 / pixman nearest    %6.2f\n", bits, ratio("BM_Rotate_ours" + b, "BM_Rotate_pixman" + b));
  }
  benchmark::Shutdown();
  return 0;
}
