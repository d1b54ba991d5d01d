// The PNG pixel pipeline: the image data inflated across IDAT chunks, the five row filters and
// the encoder's choice among them, Adam7, and the converters between PNG rows and the held image.
//
// Decoding keeps one input piece of at most kKWOPNGInputPiece bytes and two rows; the rows are
// unfiltered in place and converted straight into the held image.
#include "components/graphics/PngInternal.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace kwopng;

namespace {

// One interlace pass: it takes rows rowStart, rowStart + rowStep, ... and, in each, columns
// colStart, colStart + colStep, ...
struct Pass {
  int rowStart, colStart, rowStep, colStep;
};
// In stream order. The fourth entry takes rows 0, 4, 8, ... and columns 2, 6, 10, ... Within each
// 8 x 8 block the passes hold 1, 1, 2, 4, 8, 16 and 32 pixels, 64 in all, so no pixel comes twice.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                            {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

// Pixels of a pass along one axis (0 when the image is no larger than the start).
int passExtent(int size, int start, int step) { return size > start ? (size - start + step - 1) / step : 0; }

// Rounds the row's bits up to whole bytes: 5 pixels of one 2-bit sample are 10 bits, (10 + 7) / 8
// = 2 bytes. The factors are widened first, so that a wide row does not overflow int.
std::size_t rowBytesFor(int width, int depth, int samples) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) * static_cast<std::size_t>(samples) + 7) / 8;
}

// The distance in bytes from a byte to its left neighbour in the filters. Pixels smaller than a
// byte use 1, so there the neighbour is simply the byte before; 16-bit RGB gives 6.
int pixelOffset(int colorType, int depth) { return std::max(1, depth * samplesPerPixel(colorType) / 8); }

// Does not return, so callers go on after the check as if the zlib call had succeeded.
[[noreturn]] void zlibError(int code) {
  TKWOPNGObject::RaiseError<EKWOPNGZLIBError>(KWOPNGMessage(KWOPNGText::ZLIBError) + KWOPNGZlibCodeText(code));
}

// ---------------------------------------------------------------------------------------------
// Filters
// ---------------------------------------------------------------------------------------------

inline std::uint8_t paethPredictor(int a, int b, int c) {
  // With p = a + b - c, these are the distances |p - a|, |p - b| and |p - c| with p cancelled out.
  // For a = 10, b = 20, c = 15 they are 5, 5 and 0, so c is the predictor.
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  // Ties are settled in the order a, b, c. Encoder and decoder must settle them alike, or the rows
  // would not come back.
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the filter of row (n bytes after the filter byte); prev is the unfiltered row above.
template <int B>
void unfilterFixed(int type, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
  // B is the pixel offset as a constant. Sums wrap modulo 256, as the filters require, and bytes
  // must be handled left to right because row[i - B] has to be unfiltered already.
  switch (type) {
    case 1:
      // The first pixel has no left neighbour, which counts as 0, so its bytes stay as read.
      for (std::size_t i = B; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - B]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < B && i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (prev[i] >> 1));
      // The sum is made in int, so its ninth bit survives the halving: 200 and 100 give 150.
      for (std::size_t i = B; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - B] + prev[i]) >> 1));
      break;
    case 4:
      // Without a left pixel, a and c are 0 and the Paeth predictor comes out as b, the byte
      // above, so the first pixel is undone like filter 2.
      for (std::size_t i = 0; i < B && i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
      for (std::size_t i = B; i < n; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + paethPredictor(row[i - B], prev[i], prev[i - B]));
      break;
    default:  // 0, and unknown types: the row as read
      break;
  }
}

#if defined(__SSE2__)
// Sub, Average and Paeth of pixels of 3, 4, 6 and 8 bytes (RGB, RGBA, their 16-bit forms and 16-bit
// grey and alpha), one pixel at a time with its bytes side by side in 16-bit lanes; the pixel to
// the left is carried in a register. Each pixel is put together in a general register: through
// memory, narrower stores followed by a wider load would stall.
template <int B>
inline __m128i loadPixel(const std::uint8_t* p) {
  // Exactly B bytes are read, so the last pixel of a row causes no read past its end.
  std::uint64_t v;
  if constexpr (B == 8) {
    std::memcpy(&v, p, 8);
  } else if constexpr (B == 6) {
    std::uint32_t lo;
    std::uint16_t hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 2);
    v = lo | (std::uint64_t{hi} << 32);
  } else if constexpr (B == 4) {
    std::uint32_t lo;
    std::memcpy(&lo, p, 4);
    v = lo;
  } else {
    v = std::uint64_t(p[0]) | (std::uint64_t(p[1]) << 8) | (std::uint64_t(p[2]) << 16);
  }
  // Widening to 16 bits leaves room for sums up to 510 and for negative differences, which the
  // predictors need.
  return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(v)), _mm_setzero_si128());
}
template <int B>
inline void storePixel(std::uint8_t* p, __m128i v) {
  // The pack clamps to 0..255, so callers must already have reduced the lanes to a byte.
  const auto packed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
  if constexpr (B == 8) {
    std::memcpy(p, &packed, 8);
  } else if constexpr (B == 6) {
    const auto lo = static_cast<std::uint32_t>(packed);
    const auto hi = static_cast<std::uint16_t>(packed >> 32);
    std::memcpy(p, &lo, 4);
    std::memcpy(p + 4, &hi, 2);
  } else if constexpr (B == 4) {
    const auto lo = static_cast<std::uint32_t>(packed);
    std::memcpy(p, &lo, 4);
  } else {
    // Three separate bytes: a four-byte store would overwrite the first byte of the next pixel
    // before it has been unfiltered.
    p[0] = static_cast<std::uint8_t>(packed);
    p[1] = static_cast<std::uint8_t>(packed >> 8);
    p[2] = static_cast<std::uint8_t>(packed >> 16);
  }
}
// SSE2 has no 16-bit absolute value, so this takes the larger of v and -v. The differences here
// stay within 510 either way, far from the one value that has no negative.
inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

template <int B, int Type>
void unfilterPixels(std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
  const __m128i low = _mm_set1_epi16(0xFF);
  // a is the pixel to the left and c the one above it. Both start at 0, the value of neighbours
  // outside the image, so the first pixel needs no loop of its own.
  __m128i a = _mm_setzero_si128();
  __m128i c = _mm_setzero_si128();
  // n must be a multiple of B; a rest shorter than a pixel would stay filtered. It holds for the
  // offsets used here, whose pixels are whole bytes.
  for (std::size_t i = 0; i + B <= n; i += B) {
    const __m128i x = loadPixel<B>(row + i);
    const __m128i b = loadPixel<B>(prev + i);
    __m128i predictor;
    if constexpr (Type == 1) {
      predictor = a;
      (void)b;
    } else if constexpr (Type == 3) {
      predictor = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    } else {
      const __m128i pa = abs16(_mm_sub_epi16(b, c));
      const __m128i pb = abs16(_mm_sub_epi16(a, c));
      const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
      // The exact opposite of "pa <= pb and pa <= pc" in paethPredictor. The strict comparisons,
      // here and for cOverB, keep its order among ties.
      const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
      const __m128i cOverB = _mm_cmpgt_epi16(pb, pc);
      // Picks c where the mask is set and b elsewhere; the next line picks between that and a in
      // the same way.
      const __m128i bOrC = _mm_or_si128(_mm_and_si128(cOverB, c), _mm_andnot_si128(cOverB, b));
      predictor = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
      // The pixel above becomes the upper left neighbour of the next pixel.
      c = b;
    }
    // Reduces the sum modulo 256: 200 + 100 becomes 44. Without the mask the pack in storePixel
    // would clamp it to 255.
    a = _mm_and_si128(_mm_add_epi16(x, predictor), low);
    storePixel<B>(row + i, a);
  }
}

// The types where the pixel-wise loop beats the byte-wise one.
template <int B>
bool unfilterWide(int type, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
  // False means that the row has not been touched, so the caller must still run the byte-wise
  // loop. That covers filter 2, which has no left neighbour to carry, and the unknown types.
  switch (type) {
    case 1:
      if (B != 6) return false;
      unfilterPixels<B, 1>(row, prev, n);
      return true;
    case 3:
      if (B == 3) return false;
      unfilterPixels<B, 3>(row, prev, n);
      return true;
    case 4: unfilterPixels<B, 4>(row, prev, n); return true;
    default: return false;
  }
}
#endif

// Turns the run-time offset into a template constant, first for the pixel-wise loops and, where
// these decline or SSE2 is absent, for the byte-wise ones.
void unfilterRow(int type, std::uint8_t* row, const std::uint8_t* prev, std::size_t n, int bpp) {
#if defined(__SSE2__)
  switch (bpp) {
    case 3:
      if (unfilterWide<3>(type, row, prev, n)) return;
      break;
    case 4:
      if (unfilterWide<4>(type, row, prev, n)) return;
      break;
    case 6:
      if (unfilterWide<6>(type, row, prev, n)) return;
      break;
    case 8:
      if (unfilterWide<8>(type, row, prev, n)) return;
      break;
    default: break;
  }
#endif
  switch (bpp) {
    case 1: unfilterFixed<1>(type, row, prev, n); break;
    case 2: unfilterFixed<2>(type, row, prev, n); break;
    case 3: unfilterFixed<3>(type, row, prev, n); break;
    case 4: unfilterFixed<4>(type, row, prev, n); break;
    case 6: unfilterFixed<6>(type, row, prev, n); break;
    // The valid combinations of colour type and depth give offsets 1, 2, 3, 4, 6 and 8, so the
    // default stands for 8.
    default: unfilterFixed<8>(type, row, prev, n); break;
  }
}

// The candidate of filter type for raw (n bytes) over prev.
template <int B>
void filterFixed(int type, const std::uint8_t* raw, const std::uint8_t* prev, std::uint8_t* out, std::size_t n) {
  // The neighbours are taken from raw, not from out, because the decoder will have the restored
  // bytes at hand. out must therefore not overlap raw. Differences wrap: 5 - 250 is stored as 11,
  // and 11 + 250 gives 5 again.
  switch (type) {
    case 1:
      for (std::size_t i = 0; i < B && i < n; ++i) out[i] = raw[i];
      for (std::size_t i = B; i < n; ++i) out[i] = static_cast<std::uint8_t>(raw[i] - raw[i - B]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(raw[i] - prev[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < B && i < n; ++i) out[i] = static_cast<std::uint8_t>(raw[i] - (prev[i] >> 1));
      for (std::size_t i = B; i < n; ++i) out[i] = static_cast<std::uint8_t>(raw[i] - ((raw[i - B] + prev[i]) >> 1));
      break;
    case 4:
      for (std::size_t i = 0; i < B && i < n; ++i) out[i] = static_cast<std::uint8_t>(raw[i] - prev[i]);
      for (std::size_t i = B; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(raw[i] - paethPredictor(raw[i - B], prev[i], prev[i - B]));
      break;
    // A plain copy. FilterChooser does not come here for filter 0, since it writes the raw row
    // itself.
    default:
      std::memcpy(out, raw, n);
      break;
  }
}

void filterRow(int type, const std::uint8_t* raw, const std::uint8_t* prev, std::uint8_t* out, std::size_t n, int bpp) {
  switch (bpp) {
    case 1: filterFixed<1>(type, raw, prev, out, n); break;
    case 2: filterFixed<2>(type, raw, prev, out, n); break;
    case 3: filterFixed<3>(type, raw, prev, out, n); break;
    case 4: filterFixed<4>(type, raw, prev, out, n); break;
    case 6: filterFixed<6>(type, raw, prev, out, n); break;
    default: filterFixed<8>(type, raw, prev, out, n); break;
  }
}

// The encoder's score of a candidate: positions from 2 on whose byte repeats one of the two
// before it.
std::size_t repeatScore(const std::uint8_t* c, std::size_t n) {
  std::size_t score = 0;
  // The single | counts a byte equal to both predecessors once. 5 5 5 7 5 scores 2, for its third
  // and last bytes; rows of fewer than 3 bytes score 0.
  for (std::size_t i = 2; i < n; ++i) score += (c[i] == c[i - 1]) | (c[i] == c[i - 2]);
  return score;
}

// ---------------------------------------------------------------------------------------------
// Row converters: PNG row -> held image
// ---------------------------------------------------------------------------------------------
// src: the unfiltered samples of count pixels; dst: the held row; alpha: the alpha row; the
// pixels go to columns x0, x0 + step, ... A gamma table of null means the identity.

using RowDecoder = void (*)(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t* alpha, int x0,
                            int step, const std::uint8_t* gamma);

// Puts a sample of bits bits at pixel x of a packed row (first pixel in the high bits).
inline void putPacked(std::uint8_t* row, int x, int bits, unsigned value) {
  // For x = 5 at 2 bits: bit 10, so byte 1 and shift 8 - 2 - 2 = 4, which puts the sample in bits
  // 5 and 4. At 8 bits the shift is 0 and the whole byte is replaced.
  const unsigned bit = static_cast<unsigned>(x) * static_cast<unsigned>(bits);
  const unsigned shift = 8 - static_cast<unsigned>(bits) - (bit & 7);
  const unsigned mask = ((1u << bits) - 1) << shift;
  std::uint8_t& b = row[bit >> 3];
  // The other pixels of the byte are kept, because an interlaced image fills one byte over several
  // passes.
  b = static_cast<std::uint8_t>((b & ~mask) | ((value << shift) & mask));
}
// The reverse of putPacked: pixel 3 at 4 bits is bit 12, the low half of byte 1.
inline unsigned getPacked(const std::uint8_t* row, int x, int bits) {
  const unsigned bit = static_cast<unsigned>(x) * static_cast<unsigned>(bits);
  const unsigned shift = 8 - static_cast<unsigned>(bits) - (bit & 7);
  return (row[bit >> 3] >> shift) & ((1u << bits) - 1);
}

// Grey and palette at 1, 4 and 8 bits: the held row is the PNG row.
template <int D>
void decodePackedCopy(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t*, int, int,
                      const std::uint8_t*) {
  // Ignores x0 and step, so it serves only whole rows that start at column 0.
  std::memcpy(dst, src, rowBytesFor(count, D, 1));
}

template <int D>
void decodePackedSpread(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t*, int x0, int step,
                        const std::uint8_t*) {
  // The samples lie next to each other in the pass row and are moved one by one to every step-th
  // column.
  for (int i = 0; i < count; ++i) putPacked(dst, x0 + i * step, D, getPacked(src, i, D));
}

// 2-bit samples held at 4 bits: grey as sample x 5 (the 16-level ramp then shows the exact grey),
// palette indexes as they are.
template <unsigned Scale>
struct TwoBitTable {
  // Indexed by a PNG byte of four samples; an entry holds the two bytes of the held row. The
  // constructor is constexpr, so the table is built at compile time.
  std::uint16_t v[256];
  constexpr TwoBitTable() : v() {
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned s0 = (b >> 6) & 3, s1 = (b >> 4) & 3, s2 = (b >> 2) & 3, s3 = b & 3;
      // Scale times the largest sample, 3, must fit in 4 bits: with 5 it is just 15.
      const unsigned hi = ((s0 * Scale) << 4) | (s1 * Scale);
      const unsigned lo = ((s2 * Scale) << 4) | (s3 * Scale);
      // Byte 0x1B holds samples 0, 1, 2, 3; at scale 5 they become 0, 5, 10, 15, so the held bytes
      // are 0x05 and 0xAF.
      v[b] = static_cast<std::uint16_t>(hi | (lo << 8));  // bytes in memory order
    }
  }
};
template <unsigned Scale>
void decodeTwoBitCopy(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t*, int, int,
                      const std::uint8_t*) {
  static constexpr TwoBitTable<Scale> table{};
  // Whole input bytes are expanded, so dst needs room for twice that many: 5 pixels take 2 bytes
  // in and 4 out, although 5 pixels of 4 bits fill only 3.
  const std::size_t in = rowBytesFor(count, 2, 1);
  for (std::size_t i = 0; i < in; ++i) {
    const std::uint16_t v = table.v[src[i]];
    // The low byte goes first by shifting, not by a 16-bit store, so the result does not depend on
    // the machine's byte order.
    dst[2 * i] = static_cast<std::uint8_t>(v);
    dst[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
}

template <unsigned Scale>
void decodeTwoBitSpread(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t*, int x0, int step,
                        const std::uint8_t*) {
  for (int i = 0; i < count; ++i) putPacked(dst, x0 + i * step, 4, getPacked(src, i, 2) * Scale);
}

// Grey at 16 bits: the high byte.
template <bool Unit>
void decodeGray16(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t*, int x0, int step,
                  const std::uint8_t*) {
  // Fixing both values at compile time turns the loop below into one over neighbouring pixels; in
  // this case the caller passes 0 and 1 anyway.
  if (Unit) {
    x0 = 0;
    step = 1;
  }
  std::uint8_t* d = dst + x0;
  for (int i = 0; i < count; ++i, d += step) *d = src[2 * i];
}

// Grey and alpha: S bytes per sample (1 or 2, high byte first).
template <int S, bool Unit>
void decodeGrayAlpha(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t* alpha, int x0, int step,
                     const std::uint8_t*) {
  if (Unit) {
    x0 = 0;
    step = 1;
  }
  std::uint8_t* d = dst + x0;
  std::uint8_t* a = alpha + x0;
  // Takes the first byte of each sample, at 0 and S. With S = 2 that is bytes 0 and 2 of every 4,
  // and the low bytes are dropped. alpha must not be null here.
  for (int i = 0; i < count; ++i, src += 2 * S, d += step, a += step) {
    *d = src[0];
    *a = src[S];
  }
}

// RGB and RGB + alpha to blue, green, red (+ alpha plane), through the gamma table.
template <int S, bool Alpha, bool Gamma, bool Unit>
void decodeColor(const std::uint8_t* src, int count, std::uint8_t* dst, std::uint8_t* alpha, int x0, int step,
                 const std::uint8_t* gamma) {
  if (Unit) {
    x0 = 0;
    step = 1;
  }
  // Bytes of one PNG pixel, from 3 for 8-bit RGB to 8 for 16-bit RGB with alpha.
  constexpr int kIn = (Alpha ? 4 : 3) * S;
  std::uint8_t* d = dst + 3 * x0;
  std::uint8_t* a = Alpha ? alpha + x0 : nullptr;
  // The held pixels are 3 bytes wide while the alpha plane has one byte per pixel, hence the
  // different strides. A pass with x0 = 4 and step = 8 writes at bytes 12, 36, 60, ...
  for (int i = 0; i < count; ++i, src += kIn, d += 3 * step) {
    if (Gamma) {
      // At 16 bits the high byte of the sample is the index, so 256 entries serve both depths.
      d[0] = gamma[src[2 * S]];
      d[1] = gamma[src[S]];
      d[2] = gamma[src[0]];
    } else {
      d[0] = src[2 * S];
      d[1] = src[S];
      d[2] = src[0];
    }
    // Alpha is copied without the gamma table, which applies to colour alone.
    if (Alpha) {
      *a = src[3 * S];
      a += step;
    }
  }
}

// Makes the gamma flag a template argument. It must be true only when a table is passed to the
// converter, which then reads it without a test.
template <int S, bool Alpha, bool Unit>
RowDecoder colorDecoder(bool gamma) {
  return gamma ? &decodeColor<S, Alpha, true, Unit> : &decodeColor<S, Alpha, false, Unit>;
}

// Called once per image, so the choice costs nothing per pixel. Unit is for rows whose pixels go
// to columns 0, 1, 2, ...; the passes of Adam7 need the other form. gamma counts only for the two
// RGB types.
template <bool Unit>
RowDecoder pickDecoder(int colorType, int depth, bool gamma) {
  switch (colorType) {
    case COLOR_GRAYSCALE:
    case COLOR_PALETTE:
      if (depth == 16) return &decodeGray16<Unit>;
      if (depth == 2) {
        // Only grey values are scaled. A palette index times 5 would name another entry.
        if (colorType == COLOR_GRAYSCALE) return Unit ? &decodeTwoBitCopy<5> : &decodeTwoBitSpread<5>;
        return Unit ? &decodeTwoBitCopy<1> : &decodeTwoBitSpread<1>;
      }
      if (depth == 1) return Unit ? &decodePackedCopy<1> : &decodePackedSpread<1>;
      if (depth == 4) return Unit ? &decodePackedCopy<4> : &decodePackedSpread<4>;
      return Unit ? &decodePackedCopy<8> : &decodePackedSpread<8>;
    case COLOR_GRAYSCALEALPHA: return depth == 16 ? &decodeGrayAlpha<2, Unit> : &decodeGrayAlpha<1, Unit>;
    case COLOR_RGB: return depth == 16 ? colorDecoder<2, false, Unit>(gamma) : colorDecoder<1, false, Unit>(gamma);
    default: return depth == 16 ? colorDecoder<2, true, Unit>(gamma) : colorDecoder<1, true, Unit>(gamma);
  }
}

// ---------------------------------------------------------------------------------------------
// Row converters: held image -> PNG row
// ---------------------------------------------------------------------------------------------

using RowEncoder = void (*)(const std::uint8_t* held, const std::uint8_t* alpha, int count, int x0, int step,
                            std::uint8_t* out, const std::uint8_t* inverse);

// Grey and palette at 1, 4 and 8 bits (a 2-bit image is held, and written, at 4).
template <int D>
void encodePackedCopy(const std::uint8_t* held, const std::uint8_t*, int count, int, int, std::uint8_t* out,
                      const std::uint8_t*) {
  // Copies whole bytes, with any unused bits at the end of the row taken from the held image.
  std::memcpy(out, held, rowBytesFor(count, D, 1));
}

template <int D>
void encodePackedGather(const std::uint8_t* held, const std::uint8_t*, int count, int x0, int step, std::uint8_t* out,
                        const std::uint8_t*) {
  // putPacked keeps the bits around a sample, and out still holds an earlier row. Clearing it
  // first leaves the unused bits of the last byte at 0.
  std::memset(out, 0, rowBytesFor(count, D, 1));
  for (int i = 0; i < count; ++i) putPacked(out, i, D, getPacked(held, x0 + i * step, D));
}

template <bool Unit>
void encodeGray16(const std::uint8_t* held, const std::uint8_t*, int count, int x0, int step, std::uint8_t* out,
                  const std::uint8_t*) {
  if (Unit) {
    x0 = 0;
    step = 1;
  }
  const std::uint8_t* h = held + x0;
  for (int i = 0; i < count; ++i, h += step) {
    out[2 * i] = *h;
    // Only the high byte is held, so the low one is written as 0: held 0xAB becomes 0xAB00 and
    // decodes to 0xAB again.
    out[2 * i + 1] = 0;
  }
}

template <int S, bool Unit>
void encodeGrayAlpha(const std::uint8_t* held, const std::uint8_t* alpha, int count, int x0, int step,
                     std::uint8_t* out, const std::uint8_t*) {
  if (Unit) {
    x0 = 0;
    step = 1;
  }
  const std::uint8_t* h = held + x0;
  const std::uint8_t* a = alpha + x0;
  for (int i = 0; i < count; ++i, h += step, a += step, out += 2 * S) {
    out[0] = *h;
    out[S] = *a;
    // At 16 bits the grey and alpha values went to bytes 0 and 2; these are their low bytes.
    if (S == 2) out[1] = out[3] = 0;
  }
}

template <int S, bool Alpha, bool Gamma, bool Unit>
void encodeColor(const std::uint8_t* held, const std::uint8_t* alpha, int count, int x0, int step, std::uint8_t* out,
                 const std::uint8_t* inverse) {
  if (Unit) {
    x0 = 0;
    step = 1;
  }
  constexpr int kOut = (Alpha ? 4 : 3) * S;
  const std::uint8_t* h = held + 3 * x0;
  const std::uint8_t* a = Alpha ? alpha + x0 : nullptr;
  for (int i = 0; i < count; ++i, h += 3 * step, out += kOut) {
    if (Gamma) {
      // Back from blue, green, red to PNG order, through the inverse of the table used in
      // decoding.
      out[0] = inverse[h[2]];
      out[S] = inverse[h[1]];
      out[2 * S] = inverse[h[0]];
    } else {
      out[0] = h[2];
      out[S] = h[1];
      out[2 * S] = h[0];
    }
    if (Alpha) {
      out[3 * S] = *a;
      a += step;
    }
    if (S == 2) {
      // The low bytes of red, green and blue, and below of alpha. They must be set because out is
      // reused from row to row.
      out[1] = out[3] = out[5] = 0;
      if (Alpha) out[7] = 0;
    }
  }
}

template <int S, bool Alpha, bool Unit>
RowEncoder colorEncoder(bool gamma) {
  return gamma ? &encodeColor<S, Alpha, true, Unit> : &encodeColor<S, Alpha, false, Unit>;
}

// depth: the depth written (4 for an image held at 4 bits from depth 2).
template <bool Unit>
RowEncoder pickEncoder(int colorType, int depth, bool gamma) {
  // The counterpart of pickDecoder. Depth 2 must have become 4 before the call, as encodeImageData
  // arranges; here it would end at the 8-bit converter.
  switch (colorType) {
    case COLOR_GRAYSCALE:
    case COLOR_PALETTE:
      if (depth == 16) return &encodeGray16<Unit>;
      if (depth == 1) return Unit ? &encodePackedCopy<1> : &encodePackedGather<1>;
      if (depth == 4) return Unit ? &encodePackedCopy<4> : &encodePackedGather<4>;
      return Unit ? &encodePackedCopy<8> : &encodePackedGather<8>;
    case COLOR_GRAYSCALEALPHA: return depth == 16 ? &encodeGrayAlpha<2, Unit> : &encodeGrayAlpha<1, Unit>;
    case COLOR_RGB: return depth == 16 ? colorEncoder<2, false, Unit>(gamma) : colorEncoder<1, false, Unit>(gamma);
    default: return depth == 16 ? colorEncoder<2, true, Unit>(gamma) : colorEncoder<1, true, Unit>(gamma);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading the image data across IDAT chunks
// ---------------------------------------------------------------------------------------------

class IdatReader {
public:
  // stream must stand at the first data byte of the first IDAT chunk, whose length is size. z_
  // starts out zeroed, which selects zlib's own allocators and says that no input is waiting.
  IdatReader(TStream* stream, std::uint32_t size)
      : stream_(stream), input_(new std::uint8_t[kKWOPNGInputPiece]) {
    position_ = stream->Position();
    end_ = position_ + size;
    const int result = inflateInit(&z_);
    if (result != Z_OK) zlibError(result);
    // Decoding stops when the rows are complete, before the Adler-32 at the end of the stream:
    // computing it would be work for nothing.
    inflateValidate(&z_, 0);
  }
  ~IdatReader() { inflateEnd(&z_); }
  IdatReader(const IdatReader&) = delete;
  IdatReader& operator=(const IdatReader&) = delete;

  // Fills count bytes; fewer when the image data ends (the zlib stream's end, or the file's).
  std::size_t Read(std::uint8_t* out, std::size_t count) {
    // z_ keeps its state between calls, so a row may begin in one piece or chunk and end in
    // another. Once ended_ is set, further calls return 0.
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(count);
    while (z_.avail_out > 0 && !ended_) {
      if (z_.avail_in == 0) {
        // The chunk is used up but the output is not full, so the data must go on in another. An
        // IDAT of length 0 simply leads here again.
        if (position_ >= end_) {
          nextChunk();
          continue;
        }
        // Never reads past the chunk's end, or its CRC would be inflated as image data.
        const int want = static_cast<int>(std::min<std::int64_t>(kKWOPNGInputPiece, end_ - position_));
        const int got = stream_->Read(input_.get(), want);
        // A file cut short is not an error here: the caller gets an incomplete row and keeps those
        // decoded before.
        if (got <= 0) {
          ended_ = true;
          break;
        }
        position_ += got;
        z_.next_in = input_.get();
        z_.avail_in = static_cast<uInt>(got);
      }
      const int result = inflate(&z_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        ended_ = true;
      } else if (result != Z_OK) {
        // Errors, and a preset dictionary, which image data cannot have.
        zlibError(result);
      }
    }
    return count - z_.avail_out;
  }

  // Leaves the stream after the CRC of the chunk where the image data stopped.
  void Finish() { stream_->Seek(end_ + 4, soBeginning); }

private:
  // The CRC of the chunk read, then the next chunk's length and type: it must be IDAT.
  void nextChunk() {
    // Bytes 0 to 3 are the CRC of the finished chunk, 4 to 7 the next length and 8 to 11 its type.
    std::uint8_t head[12];
    const int got = stream_->Read(head, 12);
    if (got != 12) {
      ended_ = true;
      end_ = stream_->Size();
      return;
    }
    // Moves to the first data byte of the new chunk, from which end_ is counted below.
    position_ += 12;
    // Read comes here only while a row is still incomplete, so any other chunk type means that
    // image data is missing.
    if (TKWOPNGChunkName::FromBytes(head + 8) != TKWOPNGChunkIDAT::GetName())
      TKWOPNGObject::RaiseError<EKWOPNGMissingMultipleIDAT>(KWOPNGText::MissingMultipleIDAT);
    const std::uint32_t length = be32(head + 4);
    if (length > kKWOPNGMaxChunkLength) TKWOPNGObject::RaiseError<EKWOPNGUnexpectedEnd>(KWOPNGText::UnexpectedEnd);
    end_ = position_ + length;
  }

  // Borrowed: it must outlive the reader, and the destructor leaves it open.
  TStream* stream_;
  std::unique_ptr<std::uint8_t[]> input_;
  z_stream z_{};
  // Stream offset of the next byte to read. It is counted here and must follow each read, since
  // the distance to end_ limits the next one.
  std::int64_t position_ = 0;
  std::int64_t end_ = 0;
  bool ended_ = false;
};

// ---------------------------------------------------------------------------------------------
// Writing the image data as IDAT chunks
// ---------------------------------------------------------------------------------------------

class IdatWriter {
public:
  IdatWriter(TStream* stream, int level, std::uint32_t chunkSize, std::uint64_t rawBytes) : stream_(stream) {
    // If this fails the constructor throws and the destructor does not run, so deflateEnd is
    // called only on a stream that was set up.
    const int result = deflateInit(&z_, level);
    if (result != Z_OK) zlibError(result);
    // The output never needs more than the bound of the whole data.
    const std::uint64_t bound = deflateBound(&z_, static_cast<uLong>(std::min<std::uint64_t>(rawBytes, 0xFFFFFFFFu))) + 64;
    // A small image thus gets a small buffer even under a large chunk limit. chunkSize must be
    // above 0: without output space deflate could not advance and the loop in Write would not end.
    size_ = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, bound));
    output_.reset(new std::uint8_t[size_]);
    resetOutput();
  }
  ~IdatWriter() { deflateEnd(&z_); }
  IdatWriter(const IdatWriter&) = delete;
  IdatWriter& operator=(const IdatWriter&) = delete;

  void Write(const std::uint8_t* data, std::size_t size) {
    // The cast is for zlib's non-const field; deflate only reads the input.
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
    // Runs until all input is taken, so the caller may reuse the row at once. The compressed bytes
    // may stay inside zlib until later calls.
    while (z_.avail_in > 0) {
      const int result = deflate(&z_, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible this time, and the stream stays
      // usable.
      if (result != Z_OK && result != Z_BUF_ERROR) zlibError(result);
      // Chunks are cut where the buffer fills, without regard to rows.
      if (z_.avail_out == 0) emit();
    }
  }

  // Must be called after the last row: the destructor only frees the zlib state, and what is still
  // buffered would be lost.
  void Finish() {
    for (;;) {
      const int result = deflate(&z_, Z_FINISH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) zlibError(result);
      // Comes before the test for the end, so a buffer filled exactly by the last bytes is written
      // here and the line after the loop adds no empty chunk. With a buffer of 8192, 20000
      // compressed bytes give chunks of 8192, 8192 and 3616.
      if (z_.avail_out == 0) emit();
      if (result == Z_STREAM_END) break;
    }
    if (z_.avail_out < size_) emit();
  }

private:
  void resetOutput() {
    z_.next_out = output_.get();
    z_.avail_out = static_cast<uInt>(size_);
  }
  void emit() {
    writeChunk(stream_, TKWOPNGChunkIDAT::GetName(), output_.get(), static_cast<std::uint32_t>(size_ - z_.avail_out));
    resetOutput();
  }

  TStream* stream_;
  z_stream z_{};
  std::size_t size_ = 0;
  std::unique_ptr<std::uint8_t[]> output_;
};

// The encoder's filter choice for one row: fills the candidates of the enabled filters and returns
// the row to write (its byte 0 set to the filter type). raw and prev hold the row and the row
// above at offset 1.
class FilterChooser {
public:
  // rowBytes is that of the full row. The rows of an interlace pass are no longer, so the same
  // buffers serve them.
  FilterChooser(TFilters filters, std::size_t rowBytes, int bpp) : filters_(filters), bpp_(bpp) {
    for (int f = pfSub; f <= pfPaeth; ++f) {
      if (filters_.Contains(static_cast<TFilter>(f))) {
        candidates_[f].reset(new std::uint8_t[rowBytes + 1]);
        ++count_;
        // Holds the last filter seen, so it means something only when count_ is 1.
        single_ = f;
      }
    }
    // No buffer is needed: the raw row is itself the candidate.
    if (filters_.Contains(pfNone)) {
      ++count_;
      single_ = 0;
    }
  }

  // The result is raw or one of the chooser's own buffers and is good until the next call. The
  // samples in raw are left alone, so the caller can use it as the row above next time.
  std::uint8_t* Choose(std::uint8_t* raw, const std::uint8_t* prev, std::size_t n) {
    // An empty set is treated as filter 0.
    if (count_ == 0) return finish(raw, 0);
    if (count_ == 1) {
      if (single_ == 0) return finish(raw, 0);
      filterRow(single_, raw + 1, prev + 1, candidates_[single_].get() + 1, n, bpp_);
      return finish(candidates_[single_].get(), single_);
    }
    int best = 0;
    std::size_t bestScore = 0;
    std::uint8_t* chosen = raw;
    for (int f = pfNone; f <= pfPaeth; ++f) {
      if (!filters_.Contains(static_cast<TFilter>(f))) continue;
      std::uint8_t* candidate = raw;
      if (f != pfNone) {
        candidate = candidates_[f].get();
        filterRow(f, raw + 1, prev + 1, candidate + 1, n, bpp_);
      }
      const std::size_t score = repeatScore(candidate + 1, n);
      // Only a higher score replaces the choice, so ties go to the lower filter number: scores of
      // 12, 40 and 40 for filters 0, 1 and 2 choose 1. If all scores are 0, the raw row goes out
      // as type 0, even when that filter is not in the set.
      if (score > bestScore) {
        best = f;
        bestScore = score;
        chosen = candidate;
      }
    }
    return finish(chosen, best);
  }

private:
  static std::uint8_t* finish(std::uint8_t* row, int type) {
    row[0] = static_cast<std::uint8_t>(type);
    return row;
  }

  TFilters filters_;
  int bpp_;
  int count_ = 0;
  int single_ = 0;
  // Indexed by filter type; slot 0 and those of disabled filters stay null.
  std::unique_ptr<std::uint8_t[]> candidates_[5];
};

}  // namespace

namespace kwopng {

// Each row is inflated, unfiltered against the row above and converted into the held image before
// the next is read.
void decodeImageData(TKWOPNGObject* owner, TKWOPNGChunkIHDR* header, TStream* stream, std::uint32_t size) {
  const int colorType = header->ImageColorType();
  const int depth = header->ImageBitDepth();
  const int width = header->ImageWidth();
  const int height = header->ImageHeight();
  if (header->HasPalette() && (colorType == COLOR_GRAYSCALE || colorType == COLOR_GRAYSCALEALPHA))
    owner->DoSetPalette(header->GrayRamp(), true);

  const int samples = samplesPerPixel(colorType);
  const int bpp = pixelOffset(colorType, depth);
  const std::size_t fullRow = rowBytesFor(width, depth, samples);
  IdatReader reader(stream, size);
  // One byte more than the samples, for the filter type at the front.
  std::unique_ptr<std::uint8_t[]> rowA(new std::uint8_t[fullRow + 1]);
  std::unique_ptr<std::uint8_t[]> rowB(new std::uint8_t[fullRow + 1]);
  std::uint8_t* current = rowA.get();
  std::uint8_t* previous = rowB.get();
  // Null selects the converters that skip the table.
  const std::uint8_t* gamma = owner->GammaIsIdentity() ? nullptr : owner->GammaTable();
  std::uint8_t* alpha = header->ImageAlpha();

  if (header->IHDRData.InterlaceMethod != 1) {
    const RowDecoder decode = pickDecoder<true>(colorType, depth, gamma != nullptr);
    // The row above the first counts as all zeros.
    std::memset(previous, 0, fullRow + 1);
    for (int y = 0; y < height; ++y) {
      // A row that did not arrive whole is not converted; it and the rows below keep what the held
      // image already had.
      if (reader.Read(current, fullRow + 1) != fullRow + 1) break;
      unfilterRow(current[0], current + 1, previous + 1, fullRow, bpp);
      decode(current + 1, width, header->Scanline(y), alpha ? alpha + static_cast<std::size_t>(y) * width : nullptr,
             0, 1, gamma);
      // The row just unfiltered becomes the row above, and the older buffer is overwritten next.
      std::swap(current, previous);
    }
  } else {
    const RowDecoder decode = pickDecoder<false>(colorType, depth, gamma != nullptr);
    // The break below leaves only the loop over rows; this flag skips the remaining passes.
    bool ended = false;
    for (const Pass& pass : kAdam7) {
      // A pass without columns has nothing in the stream, not even filter bytes, so reading a row
      // for it would shift all that follow. An image 3 pixels wide has no second pass, which
      // starts at column 4.
      const int passWidth = passExtent(width, pass.colStart, pass.colStep);
      if (passWidth == 0 || ended) continue;
      const std::size_t rowBytes = rowBytesFor(passWidth, depth, samples);
      // Filtering starts afresh in each pass, so its first row must not see the last row of the
      // pass before.
      std::memset(previous, 0, rowBytes + 1);
      for (int y = pass.rowStart; y < height; y += pass.rowStep) {
        if (reader.Read(current, rowBytes + 1) != rowBytes + 1) {
          ended = true;
          break;
        }
        unfilterRow(current[0], current + 1, previous + 1, rowBytes, bpp);
        decode(current + 1, passWidth, header->Scanline(y),
               alpha ? alpha + static_cast<std::size_t>(y) * width : nullptr, pass.colStart, pass.colStep, gamma);
        std::swap(current, previous);
      }
    }
  }
  // Skips what the rows did not need, such as the end of the zlib stream, so that reading can go
  // on at the next chunk.
  reader.Finish();
}

void encodeImageData(TKWOPNGObject* owner, TKWOPNGChunkIHDR* header, TStream* stream) {
  const int colorType = header->ImageColorType();
  const int heldDepth = header->ImageBitDepth();
  // Rows of 2-bit samples are held at 4 bits and written that way, so the sizes and converters
  // below all use 4.
  const int depth = heldDepth == 2 ? 4 : heldDepth;
  const int width = header->ImageWidth();
  const int height = header->ImageHeight();
  const TKWOPNGIHDRData& record = header->IHDRData;
  // The rows must be those the header chunk describes.
  if (record.ColorType != colorType || (record.BitDepth != depth && record.BitDepth != heldDepth) ||
      record.Width != static_cast<std::uint32_t>(width) || record.Height != static_cast<std::uint32_t>(height))
    TKWOPNGObject::RaiseError<EKWOPNGHeaderNotPresent>(KWOPNGText::HeaderNotPresent);

  const int samples = samplesPerPixel(colorType);
  const int bpp = pixelOffset(colorType, depth);
  const std::size_t fullRow = rowBytesFor(width, depth, samples);
  const bool interlaced = owner->InterlaceMethod() == imAdam7;
  const std::uint8_t* inverse = owner->GammaIsIdentity() ? nullptr : owner->InverseTable();
  const std::uint8_t* alpha = header->ImageAlpha();

  std::unique_ptr<std::uint8_t[]> rowA(new std::uint8_t[fullRow + 1]);
  std::unique_ptr<std::uint8_t[]> rowB(new std::uint8_t[fullRow + 1]);
  std::uint8_t* raw = rowA.get();
  std::uint8_t* previous = rowB.get();
  FilterChooser chooser(owner->Filters(), fullRow, bpp);
  // The raw size is only an upper limit for the writer's buffer. Passes add filter bytes and
  // padding: an 8 x 8 image of 8-bit grey takes 72 bytes plain and 79 in passes, within the
  // doubled 144.
  IdatWriter writer(stream, owner->CompressionLevel(), owner->MaxIdatSize(),
                    (std::uint64_t{fullRow} + 1) * static_cast<std::uint64_t>(height) * (interlaced ? 2 : 1));

  // raw and previous are captured by reference, so the swaps carry over from one pass to the next.
  auto writeRows = [&](RowEncoder encode, int rowStart, int rowStep, int colStart, int colStep, int count) {
    const std::size_t rowBytes = rowBytesFor(count, depth, samples);
    // Clears the row above at the start of each pass, as the decoder does; otherwise the two would
    // predict from different bytes.
    std::memset(previous, 0, rowBytes + 1);
    for (int y = rowStart; y < height; y += rowStep) {
      encode(header->Scanline(y), alpha ? alpha + static_cast<std::size_t>(y) * width : nullptr, count, colStart,
             colStep, raw + 1, inverse);
      const std::uint8_t* row = chooser.Choose(raw, previous, rowBytes);
      // All input is consumed on return, so the buffers are free for the next row.
      writer.Write(row, rowBytes + 1);
      // raw still has its unfiltered samples whichever candidate was written, and these are what
      // the next row is filtered against.
      std::swap(raw, previous);
    }
  };
  if (!interlaced) {
    writeRows(pickEncoder<true>(colorType, depth, inverse != nullptr), 0, 1, 0, 1, width);
  } else {
    const RowEncoder encode = pickEncoder<false>(colorType, depth, inverse != nullptr);
    for (const Pass& pass : kAdam7) {
      const int passWidth = passExtent(width, pass.colStart, pass.colStep);
      // Empty passes write nothing, matching what the decoder skips.
      if (passWidth > 0) writeRows(encode, pass.rowStart, pass.rowStep, pass.colStart, pass.colStep, passWidth);
    }
  }
  writer.Finish();
}

}  // namespace kwopng
