// The portable cores of the drawing toolbox: frame widths, bitmap placement and the alpha and gray
// pixel formulas.
#include "components/graphics/KWOGraphUtils.h"

#include <algorithm>
#include <limits>

#if defined(__SSSE3__)
#include <tmmintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kwo_graph_detail {

// Does the toolbox's arithmetic without touching a device context: it works out where a bitmap
// lands in a rectangle and rewrites 32-bit pixels in place. Placement runs in 64 bits, rounds
// scaled sizes half to even, and clamps to int only when the result rectangle is built. The pixel
// functions check for null Bits, then walk the image through Row(y), so bottom-up images need no
// special case. Blending and gray conversion take groups of pixels with SSE where the build has it
// and finish the row in scalar code; both paths must give identical values, or the last columns of
// a row would differ from the rest. No state is kept between calls.
int ClampToInt(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// C++ division truncates toward zero, so a negative a with a remainder is one too high: -7 / 2
// gives -3, corrected to -4. Tiling relies on this when the area starts left of or above the
// anchor. b must be positive, since only the sign of a is tested.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

TRect ClampedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  return TRect(ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom));
}

}  // namespace kwo_graph_detail

using kwo_graph_detail::ClampedRect;
using kwo_graph_detail::ClampToInt;

namespace {

// num / den rounded to the nearest integer, ties to even (den > 0).
std::int64_t roundHalfEven(std::int64_t num, std::int64_t den) {
  std::int64_t q = kwo_graph_detail::FloorDiv(num, den);
  const std::int64_t twice = 2 * (num - q * den);  // 0 <= remainder < den
  // Because q is the floor, the remainder is not negative and the one test serves both signs: 5/2
  // stays at 2, 7/2 goes from 3 to 4, and -5/2 goes from -3 to -2.
  if (twice > den || (twice == den && (q & 1) != 0)) ++q;
  return q;
}

// g must be at most 255, otherwise its copies would spill into the neighbouring channel and into
// the alpha that is kept.
std::uint32_t packGray(std::uint32_t pixel, std::uint32_t g) { return (pixel & 0xFF000000u) | g | g << 8 | g << 16; }

// The gray of q = 30 red + 59 green + 11 blue (at most 25500): q / 100 to the nearest, ties to even.
// (q + 50) * 5243 >> 19 is (q + 50) div 100 for every q in range.
inline std::uint32_t grayOf(std::uint32_t q) {
  // For q = 50 this is 100 * 5243 >> 19 = 1, a tie on an odd level, so 0 is returned; q = 150
  // gives 2, a tie already even, which stays. The largest product, 25550 * 5243, fits in 32 bits.
  const std::uint32_t g = ((q + 50) * 5243) >> 19;
  const std::uint32_t tie = (q + 50 == g * 100) ? 1u : 0u;
  return g - (tie & g);
}

// Gray of the pixels in groups of eight; the number done (the rest is left to the caller).
int grayRow8(std::uint32_t* row, int count) {
  int x = 0;
#if defined(__SSSE3__)
  // q of eight pixels in 16-bit lanes: maddubs gives 11 b + 59 g and 30 r per pixel, hadd adds them.
  const __m128i weights = _mm_setr_epi8(11, 59, 30, 0, 11, 59, 30, 0, 11, 59, 30, 0, 11, 59, 30, 0);
  // Alpha is taken back from the loaded pixels at the store, because the gray bytes are spread
  // with a zero in that position.
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i fifty = _mm_set1_epi16(50), hundred = _mm_set1_epi16(100), one = _mm_set1_epi16(1);
  const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(41944));  // (x x 41944) >> 22 = x div 100
  // Each gray byte into blue, green and red of its pixel.
  const __m128i spreadLo = _mm_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
  const __m128i spreadHi = _mm_setr_epi8(4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
  for (; x + 8 <= count; x += 8) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4));
    // The pixel bytes must be the first operand, which maddubs reads as unsigned; the weights are
    // read as signed. The largest pair sum is 70 * 255 = 17850 and the largest total 25500, so
    // neither step saturates or wraps a signed 16-bit lane. hadd puts the pixels of v0 in the
    // lower four lanes and those of v1 in the upper four, the order spreadLo and spreadHi expect.
    const __m128i q = _mm_hadd_epi16(_mm_maddubs_epi16(v0, weights), _mm_maddubs_epi16(v1, weights));
    const __m128i up = _mm_add_epi16(q, fifty);
    // mulhi supplies the first 16 bits of the shift by 22 and the srli the other 6. It has to be
    // the unsigned mulhi, since 41944 is negative as a signed 16-bit value.
    __m128i g = _mm_srli_epi16(_mm_mulhi_epu16(up, reciprocal), 6);
    // A tie (q ending in 50) whose rounding up gave an odd level goes down to the even one.
    const __m128i tie = _mm_cmpeq_epi16(up, _mm_mullo_epi16(g, hundred));
    g = _mm_sub_epi16(g, _mm_and_si128(tie, _mm_and_si128(g, one)));
    const __m128i bytes = _mm_packus_epi16(g, g);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                     _mm_or_si128(_mm_shuffle_epi8(bytes, spreadLo), _mm_and_si128(v0, alphaMask)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + 4),
                     _mm_or_si128(_mm_shuffle_epi8(bytes, spreadHi), _mm_and_si128(v1, alphaMask)));
  }
#elif defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights = _mm_setr_epi16(11, 59, 30, 0, 11, 59, 30, 0);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // q for four pixels in 32-bit lanes: madd gives 11 b + 59 g and 30 r per pixel; the pairs are
  // added and gathered.
  auto weighted = [&](__m128i v) {
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights);
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights);
    // The 64-bit shift brings each pixel's 30 r down onto its 11 b + 59 g. The finished sums then
    // sit in lanes 0 and 2, and the shuffle moves them together into the low half.
    const __m128i sumLo = _mm_shuffle_epi32(_mm_add_epi32(lo, _mm_srli_epi64(lo, 32)), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i sumHi = _mm_shuffle_epi32(_mm_add_epi32(hi, _mm_srli_epi64(hi, 32)), _MM_SHUFFLE(3, 3, 2, 0));
    return _mm_unpacklo_epi64(sumLo, sumHi);
  };
  const __m128i fifty = _mm_set1_epi16(50), hundred = _mm_set1_epi16(100), one = _mm_set1_epi16(1);
  const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(41944));  // (x x 41944) >> 22 = x div 100
  for (; x + 8 <= count; x += 8) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4));
    const __m128i q = _mm_packs_epi32(weighted(v0), weighted(v1));  // at most 25500
    const __m128i up = _mm_add_epi16(q, fifty);
    __m128i g = _mm_srli_epi16(_mm_mulhi_epu16(up, reciprocal), 6);
    // A tie (q ending in 50) whose rounding up gave an odd level goes down to the even one.
    const __m128i tie = _mm_cmpeq_epi16(up, _mm_mullo_epi16(g, hundred));
    g = _mm_sub_epi16(g, _mm_and_si128(tie, _mm_and_si128(g, one)));
    // Without a byte shuffle in SSE2, each half of the levels is widened to 32 bits and copied
    // into the three colour bytes by shifts.
    for (int half = 0; half < 2; ++half) {
      const __m128i g32 = half ? _mm_unpackhi_epi16(g, zero) : _mm_unpacklo_epi16(g, zero);
      const __m128i gray = _mm_or_si128(_mm_or_si128(g32, _mm_slli_epi32(g32, 8)), _mm_slli_epi32(g32, 16));
      const __m128i alpha = _mm_and_si128(half ? v1 : v0, alphaMask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + 4 * half), _mm_or_si128(gray, alpha));
    }
  }
#else
  (void)row;
  (void)count;
#endif
  // A multiple of eight, or 0 when the build has neither instruction set, in which case the
  // caller's scalar loop does the whole row.
  return x;
}

// TColor holds red in its low byte while a pixel holds blue there, so the two swap: 0x00FF8040
// becomes 0x004080FF. The top byte is dropped, so a system colour has to be resolved to RGB before
// it gets here.
std::uint32_t rgbToPixel(TColor color) {
  const auto c = static_cast<std::uint32_t>(color);
  return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Weights are out of 256 while alpha stops at 255: alpha 0 leaves the destination colour as it
// was, and alpha 255 still lets 1/256 of it through, so 200 over 100 gives 199.
void blendRow(std::uint32_t* d, const std::uint32_t* s, int count, std::uint8_t alpha, bool constantAlpha) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
  const __m128i constant2 = _mm_set1_epi16(static_cast<short>(alpha * 2));
  // d + floor((s - d) x a / 256), as the high half of ((s - d) << 7) x 2a: the same as
  // (s x a + (256 - a) x d) >> 8, in 16-bit lanes.
  auto blend8 = [&](__m128i dv, __m128i sv) {
    __m128i a2 = constant2;
    if (!constantAlpha) {
      // Copies each pixel's alpha word over its four channel lanes, so that every channel is
      // multiplied by its own pixel's alpha.
      a2 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0xFF), 0xFF);
      a2 = _mm_add_epi16(a2, a2);
    }
    // A difference of at most 255 shifted by 7 is at most 32640 and still fits a signed lane; the
    // missing factor of 2 is carried by a2. For s = 200, d = 100, a = 128: 12800 * 256 >> 16 = 50,
    // giving 150, as the scalar formula does.
    const __m128i diff = _mm_slli_epi16(_mm_sub_epi16(sv, dv), 7);
    return _mm_add_epi16(dv, _mm_mulhi_epi16(diff, a2));
  };
  for (; x + 4 <= count; x += 4) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i lo = blend8(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
    const __m128i hi = blend8(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
    // The alpha lanes were blended along with the colours; the mask clears them to match the
    // scalar loop, which starts from 0.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(_mm_packus_epi16(lo, hi), rgbMask));
  }
#endif
  // Finishes the up to three pixels left over, or the whole row without SSE2.
  for (; x < count; ++x) {
    const std::uint32_t sp = s[x], dp = d[x];
    const std::uint32_t a = constantAlpha ? alpha : sp >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t sc = (sp >> shift) & 0xFF, dc = (dp >> shift) & 0xFF;
      out |= ((sc * a + (256 - a) * dc) >> 8) << shift;
    }
    d[x] = out;
  }
}

}  // namespace

// ---- frames and faces ----

int KWODrawStdFrameExt(TKWOBorderStyle style) {
  switch (style) {
    case lsNone: return 0;
    case lsSingle:
    case lsSingleRaised:
    case lsSingleLowered: return 1;
    case lsLowered:
    case lsRaised:
    case lsRaisedspb:
    case lsLoweredspb:
    case lsRaisedExt:
    case lsLoweredExt:
    case lsFrameInset:
    case lsFrameOffset:
    case lsWindowBorder:
    case lsDoubleRaised:
    case lsDoubleLowered: return 2;
  }
  // The switch has no default, so a style added to the enumeration without a case here would get
  // width 0.
  return 0;
}

// A range test that depends on the declaration order: a style inserted between these two
// enumerators becomes flat as well.
bool KWODrawBtnIsFlat(TKWOUserButtonStyle style) { return style >= ubsStudioFlat && style <= ubsExplorerColored; }

bool KWOBtnStateIsDown(TKWOButtonState state) {
  return state == bsOptionSet || state == bsDown || state == bsDropDownOpen || state == bsDisabledDown;
}

// ---- placement ----

TKWOBmpPlacement KWOBmpPlace(const TRect& dest, int w, int h, unsigned mode) {
  TKWOBmpPlacement p;
  const std::int64_t left = dest.Left, top = dest.Top;
  const std::int64_t W = std::int64_t{dest.Right} - left, H = std::int64_t{dest.Bottom} - top;
  // The default placement has Empty set, so returning here also keeps zero sizes away from the
  // divisions below.
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return p;
  p.Empty = false;
  p.Cols = p.Rows = 1;
  // When several mode bits are set, centring wins over stretching and stretching over tiling; the
  // fit bits count only together with stretching.
  if (mode & kKWOBmpCenter) {
    // An image larger than dest gets a negative offset and overhangs it on both sides. The
    // division truncates: W = 10 and w = 15 give -2, not -3. Drawn includes the overhang.
    p.First = ClampedRect(left + (W - w) / 2, top + (H - h) / 2, left + (W - w) / 2 + w, top + (H - h) / 2 + h);
    p.Drawn = p.First;
  } else if (mode & kKWOBmpStretch) {
    std::int64_t width = W, height = H;
    const bool fitWidth = mode & kKWOBmpFitWidth, fitHeight = mode & kKWOBmpFitHeight;
    if (fitWidth && fitHeight) {
      // As large as fits: limited by the width when W / w <= H / h.
      if (W * h <= H * w) height = roundHalfEven(std::int64_t{h} * W, w);
      else width = roundHalfEven(std::int64_t{w} * H, h);
    } else if (fitHeight) {
      // With a single fit bit the computed side may pass dest's edge: 40 x 30 fitted to the height
      // of a 100 x 100 dest is 133 wide.
      width = roundHalfEven(std::int64_t{w} * H, h);
    } else if (fitWidth) {
      height = roundHalfEven(std::int64_t{h} * W, w);
    }
    p.First = ClampedRect(left, top, left + width, top + height);
    p.Drawn = p.First;
  } else if (mode & kKWOBmpTile) {
    p.First = ClampedRect(left, top, left + w, top + h);
    // The extra tile covers the remainder: W = 100 and w = 30 need 4. When w divides W exactly,
    // the last column lies wholly outside dest. Tiles are not cut to dest here, so trimming the
    // overhang is left to the clip region of the drawing.
    p.Cols = ClampToInt(W / w + 1);
    p.Rows = ClampToInt(H / h + 1);
    p.Drawn = dest;
  } else {
    p.First = ClampedRect(left, top, left + w, top + h);
    p.Drawn = dest;
  }
  return p;
}

// ---- pixels ----

void KWOAlphaBlendPixels(const TKWOPixels& dest, const TKWOPixels& source, std::uint8_t alpha, bool constantAlpha) {
  const int width = std::min(dest.Width, source.Width), height = std::min(dest.Height, source.Height);
  if (width <= 0 || !dest.Bits || !source.Bits) return;
  for (int y = 0; y < height; ++y) blendRow(dest.Row(y), source.Row(y), width, alpha, constantAlpha);
}

void KWOAlphaBlendMaskPixels(const TKWOPixels& dest, const TKWOPixels& source, const TKWOPixels& mask,
                             std::uint8_t alpha) {
  const int width = std::min({dest.Width, source.Width, mask.Width});
  const int height = std::min({dest.Height, source.Height, mask.Height});
  if (width <= 0 || !dest.Bits || !source.Bits || !mask.Bits) return;
  // Computed as unsigned int so that 255 becomes 256 instead of wrapping. A factor of 256 followed
  // by >> 8 leaves a value unchanged, while alpha 0 gives a factor of 1, which reduces every byte
  // to 0 and leaves the destination as it is.
  const std::uint32_t k = alpha + 1u;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* d = dest.Row(y);
    const std::uint32_t* s = source.Row(y);
    const std::uint32_t* m = mask.Row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t sourceAlpha = ((m[x] & 0xFF) * k) >> 8;
      const double a = sourceAlpha / 255.0;
      const std::uint32_t dp = d[x], sp = s[x];
      std::uint32_t out = static_cast<std::uint32_t>((1 - a) * (dp >> 24) + sourceAlpha) << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        // The colour is scaled by alpha here and weighted again through a below. With alpha 127
        // and mask 255, a source value of 200 becomes 100, and over a destination of 0 it ends as
        // trunc(100 * 127 / 255) = 49.
        const std::uint32_t sc = (((sp >> shift) & 0xFF) * k) >> 8;
        const std::uint32_t dc = (dp >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(sc * a + (1 - a) * dc) << shift;
      }
      d[x] = out;
    }
  }
}

bool KWOPixelsAlphaEmpty(const TKWOPixels& pixels) {
  if (!pixels.Bits) return true;
  for (int y = 0; y < pixels.Height; ++y) {
    const std::uint32_t* row = pixels.Row(y);
    // The row's pixels are ORed together and tested once, so the scan can stop only at the end of
    // a row. An image without pixels counts as empty.
    std::uint32_t any = 0;
    for (int x = 0; x < pixels.Width; ++x) any |= row[x];
    if (any & 0xFF000000u) return false;
  }
  return true;
}

// Shares grayOf with KWOGrayscalePixels, so a single colour matches converted pixels: pure red is
// 7650 / 100 = 76.5, a tie that goes to 76.
std::uint8_t KWOGrayLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<std::uint8_t>(grayOf(30u * red + 59u * green + 11u * blue));
}

void KWOGrayscalePixels(const TKWOPixels& pixels) {
  if (!pixels.Bits) return;
  for (int y = 0; y < pixels.Height; ++y) {
    std::uint32_t* row = pixels.Row(y);
    // Returns where the vector part stopped; the loop below continues from there with the same
    // formula.
    int x = grayRow8(row, pixels.Width);
    for (; x < pixels.Width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t q = 30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF);
      row[x] = packGray(p, grayOf(q));
    }
  }
}

void KWOFourLevelGrayPixels(const TKWOPixels& pixels, TColor background, TColor white, TColor highlight, TColor shadow,
                            TColor black) {
  if (!pixels.Bits) return;
  const std::uint32_t bg = rgbToPixel(background);
  auto sum = [](std::uint32_t p) {
    return static_cast<std::int64_t>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  };
  // The first pass only reads. The mean must be complete before any pixel is rewritten, as every
  // threshold depends on it.
  std::int64_t total = 0, count = 0;
  for (int y = 0; y < pixels.Height; ++y) {
    const std::uint32_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.Width; ++x) {
      // bg has a zero top byte, so the pixel's alpha is masked off before comparing; otherwise a
      // background pixel with non-zero alpha would be counted and recoloured.
      if ((row[x] & 0xFFFFFF) == bg) continue;
      total += sum(row[x]);
      ++count;
    }
  }
  // offset = -Round(200 - total / count)
  const std::int64_t offset = count ? -roundHalfEven(200 * count - total, count) : 0;
  // Indexed by the level chosen below, so the order must stay from darkest to lightest.
  const std::uint32_t levels[4] = {rgbToPixel(black), rgbToPixel(shadow), rgbToPixel(highlight), rgbToPixel(white)};
  for (int y = 0; y < pixels.Height; ++y) {
    std::uint32_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.Width; ++x) {
      if ((row[x] & 0xFFFFFF) == bg) continue;
      const std::int64_t s = sum(row[x]);
      // The thresholds move with the mean: a mean of 383 gives offset 183 and limits of 233, 433
      // and 733. A pixel at a whole-number mean has s = offset + 200 and so turns to shadow. Since
      // s is at most 765, no pixel becomes white once offset reaches 215.
      const int level = s > offset + 550 ? 3 : s > offset + 250 ? 2 : s > offset + 50 ? 1 : 0;
      row[x] = levels[level];
    }
  }
}

// ---- backgrounds ----

TPoint KWOPoint(int x, int y) { return TPoint(x, y); }

// Depends on the ten gradient types being declared side by side; a type placed among them would
// count as a gradient.
bool KWOBackgroundIsGradient(TKWOBackgroundType type) {
  return type >= bgtHorzGradient && type <= bgtTopRightDiagonalGradient;
}
