// The row kernels of the bitmap pixel cores (KWOBmpKernels.h).
//
// On x86-64 SSE2 is always there; the 24-bit paths and the gray pass also need SSSE3 (byte shuffles,
// byte multiply-adds), whose functions are compiled for it and chosen when the processor has it, so
// that every build (the tests, the fuzz targets and the program) runs the same code.
#include "components/graphics/KWOBmpKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#define KWO_BMP_X86 1
#include <emmintrin.h>
#include <tmmintrin.h>
#define KWO_SSSE3 __attribute__((target("ssse3")))
#endif

namespace kwo_bmp_detail {

namespace {

bool colourByte(int i, int bytes) { return bytes == 3 || (i & 3) != 3; }

#if defined(KWO_BMP_X86)
bool hasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}

__m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// The fourth bytes of 4-byte pixels (none for 3-byte rows, whose bytes are all colour bytes).
__m128i keepMask(int bytes) { return bytes == 4 ? _mm_set1_epi32(static_cast<int>(0xFF000000u)) : _mm_setzero_si128(); }
// value where keep is clear, old where it is set.
__m128i keepOld(__m128i value, __m128i old, __m128i keep) {
  return _mm_or_si128(_mm_andnot_si128(keep, value), _mm_and_si128(keep, old));
}

// Eight pixels in two registers of 32-bit lanes (blue, green, red in the low three bytes) to their
// eight grays, one byte each in the low half, in 16-bit lanes.
KWO_SSSE3 __m128i grayBytes(__m128i first, __m128i second) {
  const __m128i weights = _mm_set1_epi32(0x001E3B0B);  // 11 blue, 59 green, 30 red, 0
  const __m128i n = _mm_hadd_epi16(_mm_maddubs_epi16(first, weights), _mm_maddubs_epi16(second, weights));
  // Half up first: q = (n + 50) div 100, as (m x 5243) >> 19, exact for m below 43699; a tie (the
  // remainder 0) rounds down when q is odd.
  const __m128i m = _mm_add_epi16(n, _mm_set1_epi16(50));
  __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(m, _mm_set1_epi16(5243)), 3);
  const __m128i tie = _mm_cmpeq_epi16(_mm_sub_epi16(m, _mm_mullo_epi16(q, _mm_set1_epi16(100))), _mm_setzero_si128());
  q = _mm_sub_epi16(q, _mm_and_si128(tie, _mm_and_si128(q, _mm_set1_epi16(1))));
  return _mm_packus_epi16(q, q);
}

KWO_SSSE3 int grayRowWide(const std::uint8_t* s, std::uint8_t* t, int n, int bytes) {
  int x = 0;
  if (bytes == 4) {
    // Each gray byte repeated into a pixel's three colour bytes (-1: a zero byte).
    const __m128i low4 = _mm_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
    const __m128i high4 = _mm_setr_epi8(4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
    const __m128i keep = keepMask(4);
    for (; x + 8 <= n; x += 8) {
      const __m128i g = grayBytes(load(s + 4 * x), load(s + 4 * x + 16));
      store(t + 4 * x, keepOld(_mm_shuffle_epi8(g, low4), load(t + 4 * x), keep));
      store(t + 4 * x + 16, keepOld(_mm_shuffle_epi8(g, high4), load(t + 4 * x + 16), keep));
    }
  } else {
    // Four 3-byte pixels spread into 32-bit lanes, twice; eight grays packed back into 24 bytes.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    // The second group's load reads 4 bytes past its 12: 28 bytes must be there.
    for (; 3 * x + 28 <= 3 * n; x += 8) {
      const __m128i g = grayBytes(_mm_shuffle_epi8(load(s + 3 * x), spread),
                                  _mm_shuffle_epi8(load(s + 3 * x + 12), spread));
      store(t + 3 * x, _mm_shuffle_epi8(g, first));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(t + 3 * x + 16), _mm_shuffle_epi8(g, second));
    }
  }
  return x;
}

KWO_SSSE3 int mirrorRowWide(const std::uint8_t* s, std::uint8_t* t, int n) {
  const __m128i reverse = _mm_setr_epi8(9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2, -1, -1, -1, -1);
  int x = 0;
  for (; 3 * x + 16 <= 3 * n; x += 4) {
    const __m128i r = _mm_shuffle_epi8(load(s + 3 * x), reverse);
    std::uint8_t* q = t + 3 * (n - 4 - x);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q), r);
    const auto last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 8)));
    std::memcpy(q + 8, &last, 4);
  }
  return x;
}
#endif

}  // namespace

std::uint8_t GrayOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  const int n = 30 * red + 59 * green + 11 * blue;
  int q = n / 100;
  const int r = n % 100;
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return static_cast<std::uint8_t>(q);
}

TBlend MakeBlend(float alpha) {
  TBlend blend;
  const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  blend.Alpha = a;
  blend.Wide = true;
  for (int d = -255; d <= 255; ++d) {
    // d x alpha is exact in a double: this is the rounding of the exact product.
    const auto exact = static_cast<std::int16_t>(std::nearbyint(d * static_cast<double>(a)));
    blend.Table[static_cast<std::size_t>(d + 255)] = exact;
    // The wide path multiplies in single precision, which may round a product near a tie onto it.
    const float product = static_cast<float>(d) * a;
    if (static_cast<std::int16_t>(std::nearbyint(product)) != exact) blend.Wide = false;
  }
  return blend;
}

void BlendRow(const std::uint8_t* s1, const std::uint8_t* s2, std::uint8_t* t, int n, int bytes, const TBlend& blend) {
  const int total = n * bytes;
  int i = 0;
#if defined(KWO_BMP_X86)
  if (blend.Wide) {
    const __m128 a = _mm_set1_ps(blend.Alpha);
    const __m128i zero = _mm_setzero_si128(), keep = keepMask(bytes);
    // Eight differences (16-bit) to eight rounded products (16-bit).
    const auto scale = [&](__m128i d) {
      const __m128i d0 = _mm_srai_epi32(_mm_unpacklo_epi16(d, d), 16);
      const __m128i d1 = _mm_srai_epi32(_mm_unpackhi_epi16(d, d), 16);
      return _mm_packs_epi32(_mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(d0), a)),
                             _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(d1), a)));
    };
    for (; i + 16 <= total; i += 16) {
      const __m128i v1 = load(s1 + i), v2 = load(s2 + i), old = load(t + i);
      const __m128i lo = _mm_unpacklo_epi8(v2, zero), hi = _mm_unpackhi_epi8(v2, zero);
      const __m128i rlo = _mm_add_epi16(lo, scale(_mm_sub_epi16(_mm_unpacklo_epi8(v1, zero), lo)));
      const __m128i rhi = _mm_add_epi16(hi, scale(_mm_sub_epi16(_mm_unpackhi_epi8(v1, zero), hi)));
      store(t + i, keepOld(_mm_packus_epi16(rlo, rhi), old, keep));
    }
  }
#endif
  for (; i < total; ++i)
    if (colourByte(i, bytes)) t[i] = static_cast<std::uint8_t>(s2[i] + blend.At(s1[i] - s2[i]));
}

void GrayRow(const std::uint8_t* s, std::uint8_t* t, int n, int bytes) {
  int x = 0;
#if defined(KWO_BMP_X86)
  if (hasSsse3()) x = grayRowWide(s, t, n, bytes);
#endif
  for (; x < n; ++x) {
    const std::uint8_t* p = s + bytes * x;
    std::uint8_t* q = t + bytes * x;
    q[0] = q[1] = q[2] = GrayOf(p[0], p[1], p[2]);
  }
}

void BrightnessRow(const std::uint8_t* s, std::uint8_t* t, int n, int bytes, int d) {
  d = std::clamp(d, -255, 255);
  const int total = n * bytes;
  int i = 0;
#if defined(KWO_BMP_X86)
  const __m128i step = _mm_set1_epi8(static_cast<char>(d < 0 ? -d : d)), keep = keepMask(bytes);
  for (; i + 16 <= total; i += 16) {
    const __m128i v = load(s + i);
    store(t + i, keepOld(d < 0 ? _mm_subs_epu8(v, step) : _mm_adds_epu8(v, step), load(t + i), keep));
  }
#endif
  for (; i < total; ++i)
    if (colourByte(i, bytes)) t[i] = static_cast<std::uint8_t>(std::clamp(s[i] + d, 0, 255));
}

void MirrorRow(const std::uint8_t* s, std::uint8_t* t, int n, int bytes) {
  int x = 0;
#if defined(KWO_BMP_X86)
  if (bytes == 4) {
    for (; x + 4 <= n; x += 4) store(t + 4 * (n - 4 - x), _mm_shuffle_epi32(load(s + 4 * x), _MM_SHUFFLE(0, 1, 2, 3)));
  } else if (hasSsse3()) {
    x = mirrorRowWide(s, t, n);
  }
#endif
  for (; x < n; ++x) {
    const std::uint8_t* p = s + bytes * x;
    std::uint8_t* q = t + bytes * (n - 1 - x);
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    if (bytes == 4) q[3] = p[3];
  }
}

}  // namespace kwo_bmp_detail
