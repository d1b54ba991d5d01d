// The row kernels of the bitmap pixel cores (KWOBmp.cpp): one row of n pixels of 3 or 4 bytes at a
// time, sixteen bytes at a time where the processor has SSE2 (the 24-bit gray pass and mirror with
// SSSE3), the rest byte by byte. Each gives exactly the result of its formula: the tests and the fuzz
// target compare the wide paths with the one-pixel formulas. Except in the mirror, which moves whole
// pixels, the fourth byte of a 4-byte target pixel is left as it is; a source row may be the target
// row itself.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace kwo_bmp_detail {

// The blend table: Round(d x alpha) for d = -255 .. 255, and whether single-precision products,
// rounded to nearest with ties to even, give the same values (then the wide path computes them).
struct TBlend {
  std::array<std::int16_t, 511> Table;
  float Alpha = 0;
  bool Wide = false;
  std::int16_t At(int d) const { return Table[static_cast<std::size_t>(d + 255)]; }
};
TBlend MakeBlend(float alpha);

// t = s2 + Round((s1 - s2) x alpha) per colour byte; all three rows of the same depth.
void BlendRow(const std::uint8_t* s1, const std::uint8_t* s2, std::uint8_t* t, int n, int bytes, const TBlend& blend);
// Round((30 red + 59 green + 11 blue) / 100): the gray of one pixel.
std::uint8_t GrayOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red);
// The gray of each pixel into its three colour bytes.
void GrayRow(const std::uint8_t* s, std::uint8_t* t, int n, int bytes);
// Each colour byte + d (-255 .. 255), clamped to 0 .. 255.
void BrightnessRow(const std::uint8_t* s, std::uint8_t* t, int n, int bytes, int d);
// Pixel i of s to pixel n - 1 - i of t (s and t must not overlap).
void MirrorRow(const std::uint8_t* s, std::uint8_t* t, int n, int bytes);
// Rounded to nearest with ties to even (the platform's Round); inline, for the rotation's loop.
inline std::int64_t RoundEven(double v) {
#if defined(__x86_64__) || defined(_M_X64)
  return _mm_cvtsd_si64(_mm_set_sd(v));  // the default rounding: to nearest, ties to even
#else
  return static_cast<std::int64_t>(std::nearbyint(v));
#endif
}

}  // namespace kwo_bmp_detail
