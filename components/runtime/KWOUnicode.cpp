// UTF-8, UTF-7, case mapping, categories and the wide-string routines.
#include "components/runtime/KWOUnicode.h"

#include "components/runtime/KWOUnicodeTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Converts UTF-16 text to and from UTF-8, UTF-7 and code page 1251, maps case by table, and offers
// routines for wide strings, zero-terminated buffers and hint strings. The UTF-8 converters write
// into a buffer sized for the worst case, let the vector code take simple blocks, handle the rest
// unit by unit and trim the result at the end. Case functions share one set of lookup arrays built
// on first use. Buffers from KWOWideStrAlloc and KWOWideStrNew carry a length in front of the text
// and must go back through KWOWideStrDispose.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// The first half of a surrogate pair; isLow tests the second. Together they cover D800 to DFFF,
// which are no characters on their own.
inline bool isHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool isLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Trailing bytes per lead byte, as the reference conversion tables give them.
constexpr std::uint8_t kTrailing[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// Subtracted from the accumulated value per sequence length (index: trailing bytes).
constexpr char32_t kOffsets[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};
// Lead-byte marks per sequence length (index: bytes).
constexpr std::uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// Checks from the last byte back to the lead, each case falling into the next shorter one. The
// caller must guarantee length readable bytes. Encoded surrogates such as ED A0 80 pass here and
// are dealt with by the converter.
bool legalUtf8(const std::uint8_t* s, int length) {
  std::uint8_t a;
  const std::uint8_t* p = s + length;
  switch (length) {
    default:
      return false;
    // Sequences of five or six bytes, which the trailing-byte table still describes, end in the
    // default case as illegal.
    case 4:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 3:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 2:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      // Here a is the second byte. After E0 or F0 a small value would be an overlong form, and
      // after F4 a value above 8F would pass U+10FFFF.
      switch (*s) {
        case 0xE0: if (a < 0xA0) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a > 0x8F) return false; break;
        default: break;
      }
      [[fallthrough]];
    case 1:
      // Rejects continuation bytes used as leads, and C0 and C1, which could only begin overlong
      // forms of ASCII.
      if (*s >= 0x80 && *s < 0xC2) return false;
  }
  return *s <= 0xF4;
}

}  // namespace


// ---- Vector paths for ASCII and two-byte text --------------------------------------------------
//
// Latin and Cyrillic text is made of one- and two-byte UTF-8 sequences. With SSSE3 (asked of the
// processor once) 16 bytes or 8 units are converted at a time while a block holds nothing else;
// the scalar code takes over at the first other sequence and for every error, so the results and
// errors are those of the scalar conversion.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Left undefined on other processors, where the #if tests read it as 0 and the scalar loops do all
// the work.
#define KWO_UTF_VECTOR 1
#endif

namespace {

#if KWO_UTF_VECTOR

// Shuffle patterns indexed by a mask whose bit i means that element i is kept. For mask 5 (bits 0
// and 2) the units row begins 0, 1, 4, 5 and the bytes row begins 0, 2. The alignment is required
// by the aligned loads that read the rows.
struct ShuffleTables {
  alignas(16) std::uint8_t units[256][16];  // moves the kept 16-bit lanes of 8 to the front
  alignas(16) std::uint8_t bytes[256][16];  // moves the kept bytes of 8 to the front
  ShuffleTables() {
    for (int m = 0; m < 256; ++m) {
      int j = 0, k = 0;
      // An index with its top bit set makes the shuffle write a zero byte, so the unused tail of a
      // row yields zeros.
      std::memset(units[m], 0x80, 16);
      std::memset(bytes[m], 0x80, 16);
      for (int i = 0; i < 8; ++i)
        if (m & (1 << i)) {
          units[m][2 * j] = static_cast<std::uint8_t>(2 * i);
          units[m][2 * j + 1] = static_cast<std::uint8_t>(2 * i + 1);
          ++j;
          bytes[m][k++] = static_cast<std::uint8_t>(i);
        }
    }
  }
};

const ShuffleTables& shuffleTables() {
  // Built on first use; the language makes this initialisation happen once even with several
  // threads.
  static const ShuffleTables tables;
  return tables;
}

// decodeShort and encodeShort are compiled for SSSE3 and may be called only when this returns
// true, as an older processor would fault on the instructions.
bool haveSsse3() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return have;
}

// Decodes whole one- and two-byte sequences from p while at least 17 bytes remain.
__attribute__((target("ssse3"))) void decodeShort(const std::uint8_t*& pIn, const std::uint8_t* end,
                                                  char16_t*& dIn) {
  const ShuffleTables& t = shuffleTables();
  const std::uint8_t* p = pIn;
  char16_t* d = dIn;
  const __m128i zero = _mm_setzero_si128();
  // Besides the block at p, the loop loads the 16 bytes from p + 1, so 17 must be readable. The
  // remaining bytes also ensure room for the full-width stores, as the result has a unit for each
  // byte.
  while (end - p >= 17) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int high = _mm_movemask_epi8(b);
    // No top bit is set, so all 16 bytes are ASCII; interleaving them with zeros widens them to
    // units.
    if (high == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(b, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(b, zero));
      p += 16;
      d += 16;
      continue;
    }
    // Marks continuation bytes, those of the form 10xxxxxx.
    const int cont = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xC0))),
                                                      _mm_set1_epi8(static_cast<char>(0x80))));
    // Lead bytes C2..DF: as signed bytes, -62..-33.
    const __m128i leadVec = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(0xC1))),
                                          _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(0xE0))));
    const int lead = _mm_movemask_epi8(leadVec) & high;
    // Each non-ASCII byte must be a two-byte lead or a continuation, and continuations must stand
    // exactly one place after the leads. The shift drops a lead in byte 15, whose continuation
    // lies outside the block. Anything else is left to the scalar code, which also reports errors.
    if ((lead | cont) != high || cont != ((lead << 1) & 0xFFFF)) break;
    // A lead in the last byte waits for the next block.
    int keep = ~cont & 0xFFFF;
    int used = 16;
    if (lead & 0x8000) {
      keep &= 0x7FFF;
      used = 15;
    }
    // The same block one byte further on, so that each lane sees the byte that follows its own.
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    for (int half = 0; half < 2; ++half) {
      const __m128i x = half ? _mm_unpackhi_epi8(b, zero) : _mm_unpacklo_epi8(b, zero);
      const __m128i y = half ? _mm_unpackhi_epi8(b1, zero) : _mm_unpacklo_epi8(b1, zero);
      // Interleaving the mask with itself widens each FF or 00 byte to a full 16-bit lane mask.
      const __m128i l = half ? _mm_unpackhi_epi8(leadVec, leadVec) : _mm_unpacklo_epi8(leadVec, leadVec);
      // Computed for every lane as if it held a lead: D0 96 gives 0x10 << 6 | 0x16, which is
      // U+0416.
      const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(x, _mm_set1_epi16(0x1F)), 6),
                                       _mm_and_si128(y, _mm_set1_epi16(0x3F)));
      // Lead lanes take the combined value and the others their own byte; the continuation lanes
      // among them are squeezed out by the shuffle.
      const __m128i v = _mm_or_si128(_mm_and_si128(l, two), _mm_andnot_si128(l, x));
      const int k = (keep >> (8 * half)) & 0xFF;
      // Eight units are stored each time but d moves on by the kept ones only. The surplus is
      // overwritten by later output or cut off by the caller's final resize.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(t.units[k]))));
      d += __builtin_popcount(static_cast<unsigned>(k));
    }
    p += used;
  }
  pIn = p;
  dIn = d;
}

// Encodes units below U+0800 while at least 8 remain.
__attribute__((target("ssse3"))) void encodeShort(const char16_t*& pIn, const char16_t* end, std::uint8_t*& dIn) {
  const ShuffleTables& t = shuffleTables();
  const char16_t* p = pIn;
  std::uint8_t* d = dIn;
  const __m128i zero = _mm_setzero_si128();
  // Eight units make at most 16 bytes here, while the caller reserves 24 for them. That leaves
  // room for the second 16-byte store, which may begin 8 bytes in.
  while (end - p >= 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A lane becomes all ones when its unit is below 0x80.
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
    const int asciiMask = _mm_movemask_epi8(ascii);
    if (asciiMask == 0xFFFF) {
      // Packing narrows the units to bytes, and just the lower 8 bytes are stored.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(c, c));
      p += 8;
      d += 8;
      continue;
    }
    const __m128i small = _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
    // A unit of U+0800 or above needs three bytes or belongs to a surrogate pair, so the scalar
    // code takes over.
    if (_mm_movemask_epi8(small) != 0xFFFF) break;
    const __m128i leadByte = _mm_or_si128(_mm_srli_epi16(c, 6), _mm_set1_epi16(0xC0));
    const __m128i contByte = _mm_or_si128(_mm_and_si128(c, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    // The lead goes into the low byte of the lane because the processor stores that one first.
    // U+0416 gives lead D0 and continuation 96, so the lane is 0x96D0 and memory receives D0 96.
    const __m128i two = _mm_or_si128(leadByte, _mm_slli_epi16(contByte, 8));
    const __m128i v = _mm_or_si128(_mm_and_si128(ascii, c), _mm_andnot_si128(ascii, two));
    // asciiMask has two bits per lane. The AAAA pattern picks the upper byte of each ASCII lane,
    // which is the zero byte to drop; two-byte lanes keep both.
    const int keep = ~(asciiMask & 0xAAAA) & 0xFFFF;
    const int k0 = keep & 0xFF, k1 = keep >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(t.bytes[k0]))));
    d += __builtin_popcount(static_cast<unsigned>(k0));
    // The table rows address bytes 0 to 7 only, so the upper half of the vector is first moved
    // down.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(_mm_srli_si128(v, 8),
                                                                      _mm_load_si128(reinterpret_cast<const __m128i*>(t.bytes[k1]))));
    d += __builtin_popcount(static_cast<unsigned>(k1));
    p += 8;
  }
  pIn = p;
  dIn = d;
}

#endif

}  // namespace

// ---- UTF-8 ---------------------------------------------------------------------------------

ConversionResult KWOConvertUTF16toUTF8(const char16_t* text, std::size_t length, std::string& result,
                                       ConversionFlags flags, bool withMark) {
  // Text that already begins with the mark does not receive a second one.
  const bool addMark = withMark && !(length > 0 && text[0] == 0xFEFF);
  // A unit needs at most three bytes, since a surrogate pair makes four bytes from two units. The
  // extra three are for the mark.
  result.resize(length * 3 + 3);
  auto* const base = reinterpret_cast<std::uint8_t*>(result.data());
  std::uint8_t* d = base;
  if (addMark) {
    *d++ = 0xEF;
    *d++ = 0xBB;
    *d++ = 0xBF;
  }
  const char16_t* p = text;
  const char16_t* const end = text + length;
  ConversionResult status = conversionOK;
#if KWO_UTF_VECTOR
  const bool vector = haveSsse3();
#endif
  while (p < end) {
#if KWO_UTF_VECTOR
    if (vector) {
      // Advances p and d as far as it can. It stops before a larger unit or when fewer than 8
      // remain; the code below then makes progress, and the loop tries the vector path again.
      encodeShort(p, end, d);
      if (p == end) break;
    }
#endif
    // Runs of ASCII, four units at a time.
    while (end - p >= 4) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      // Tests four units at once for a value of 0x80 or more. The mask is the same for each unit,
      // so byte order does not matter.
      if (w & 0xFF80FF80FF80FF80ull) break;
      d[0] = static_cast<std::uint8_t>(p[0]);
      d[1] = static_cast<std::uint8_t>(p[1]);
      d[2] = static_cast<std::uint8_t>(p[2]);
      d[3] = static_cast<std::uint8_t>(p[3]);
      d += 4;
      p += 4;
    }
    if (p == end) break;
    char32_t c = *p;
    if (c < 0x80) {
      *d++ = static_cast<std::uint8_t>(c);
      ++p;
      continue;
    }
    if (c < 0x800) {
      d[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
      d[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      d += 2;
      ++p;
      continue;
    }
    std::size_t used = 1;
    if (isHigh(c)) {
      if (p + 1 < end) {
        const char32_t c2 = p[1];
        if (isLow(c2)) {
          // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = U+1F600.
          c = ((c - 0xD800) << 10) + (c2 - 0xDC00) + 0x10000;
          used = 2;
        } else if (flags == strictConversion) {
          // The break leaves the main loop, so the result keeps what was converted before the bad
          // unit.
          status = sourceIllegal;
          break;
        }
      }
    } else if (isLow(c) && flags == strictConversion) {
      status = sourceIllegal;
      break;
    }
    // Flags other than strictConversion let a lone surrogate through to here, where it is written
    // as three bytes like other units.
    if (c < 0x10000) {
      d[0] = static_cast<std::uint8_t>(kFirstByteMark[3] | (c >> 12));
      d[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      d[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      d += 3;
    } else {
      d[0] = static_cast<std::uint8_t>(kFirstByteMark[4] | (c >> 18));
      d[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
      d[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      d[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      d += 4;
    }
    p += used;
  }
  // Cuts the worst-case buffer to the bytes written, on success and on error alike.
  result.resize(static_cast<std::size_t>(d - base));
  return status;
}

// Decodes up to the end or the first error, and in both cases leaves the units decoded so far in
// result. A cut-off last sequence gives sourceExhausted and a malformed one sourceIllegal.
ConversionResult KWOConvertUTF8toUTF16(const char* text, std::size_t length, std::u16string& result,
                                       ConversionFlags flags, bool withMark) {
  // No sequence produces more units than it has bytes, the four-byte form making two. The extra
  // unit is for the mark.
  result.resize(length + 1);
  char16_t* const base = result.data();
  char16_t* d = base;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  const auto* const end = p + length;
  // A mark already in the text is not skipped: EF BB BF decodes to FEFF like any three-byte
  // sequence, so adding one would double it.
  const bool addMark = withMark && !(length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF);
  if (addMark) *d++ = 0xFEFF;
  ConversionResult status = conversionOK;
#if KWO_UTF_VECTOR
  const bool vector = haveSsse3();
#endif
  while (p < end) {
#if KWO_UTF_VECTOR
    if (vector) {
      decodeShort(p, end, d);
      if (p == end) break;
    }
#endif
    // Runs of ASCII, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      // Any set top bit among the eight bytes ends the ASCII run.
      if (w & 0x8080808080808080ull) break;
      for (int i = 0; i < 8; ++i) d[i] = p[i];
      d += 8;
      p += 8;
    }
    if (p == end) break;
    const std::uint8_t b = *p;
    if (b < 0x80) {
      *d++ = b;
      ++p;
      continue;
    }
    // Two-byte sequences (Latin-1, Greek, Cyrillic) on their own path.
    if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      *d++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
      continue;
    }
    const int extra = kTrailing[b];
    // Must precede legalUtf8, which reads the lead and all its trailing bytes without knowing
    // where the text ends.
    if (extra >= end - p) {
      status = sourceExhausted;
      break;
    }
    // Malformed sequences stop the conversion whatever the flags are; these matter just for
    // surrogates and out-of-range values.
    if (!legalUtf8(p, extra + 1)) {
      status = sourceIllegal;
      break;
    }
    char32_t c = 0;
    for (int i = 0; i <= extra; ++i) {
      // Adds the bytes with their marker bits still in place; kOffsets then removes the sum of
      // those bits in one step. E2 82 AC adds up to 0xE412C, and minus 0xE2080 that is U+20AC.
      c = (c << 6) + p[i];
    }
    c -= kOffsets[extra];
    if (c <= kMaxBmp) {
      // A surrogate encoded as three bytes is refused in strict mode and otherwise kept as a lone
      // unit.
      if (isHigh(c) || isLow(c)) {
        if (flags == strictConversion) {
          status = sourceIllegal;
          break;
        }
      }
      *d++ = static_cast<char16_t>(c);
    } else if (c > kMaxCodePoint) {
      if (flags == strictConversion) {
        status = sourceIllegal;
        break;
      }
      *d++ = static_cast<char16_t>(kReplacement);
    } else {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give
      // DE00.
      c -= 0x10000;
      *d++ = static_cast<char16_t>((c >> 10) + 0xD800);
      *d++ = static_cast<char16_t>((c & 0x3FF) + 0xDC00);
    }
    p += extra + 1;
  }
  result.resize(static_cast<std::size_t>(d - base));
  return status;
}

ConversionResult KWOConvertUTF16toUTF8(const UnicodeString& text, AnsiString& result, ConversionFlags flags,
                                       bool withMark) {
  std::string out;
  const ConversionResult r = KWOConvertUTF16toUTF8(text.c_str(), text.Units().size(), out, flags, withMark);
  // The result is assigned whatever the status, so after an error it holds the part converted
  // before it.
  result = AnsiString(std::move(out));
  return r;
}

ConversionResult KWOConvertUTF8toUTF16(const AnsiString& text, UnicodeString& result, ConversionFlags flags,
                                       bool withMark) {
  std::u16string out;
  const ConversionResult r = KWOConvertUTF8toUTF16(text.data(), text.Bytes().size(), out, flags, withMark);
  result = UnicodeString(std::move(out));
  return r;
}

// Chooses the encoding by the mark: bytes beginning with EF BB BF are decoded as strict UTF-8,
// others as code page 1251. Malformed UTF-8 behind a mark makes the whole text be read again as
// 1251, while a merely cut-off last sequence keeps the decoded part.
UnicodeString KWOConvertUTF8String(const AnsiString& text) {
  std::u16string out;
  const std::string& bytes = text.Bytes();
  const bool marked = bytes.size() >= 3 && static_cast<std::uint8_t>(bytes[0]) == 0xEF &&
                      static_cast<std::uint8_t>(bytes[1]) == 0xBB && static_cast<std::uint8_t>(bytes[2]) == 0xBF;
  if (!marked || KWOConvertUTF8toUTF16(bytes.data(), bytes.size(), out, strictConversion, false) == sourceIllegal)
    out = Cp1251ToUtf16(bytes);
  // The decoder turns the mark into a FEFF unit, which is not part of the text.
  if (!out.empty() && out[0] == 0xFEFF) out.erase(0, 1);
  return UnicodeString(std::move(out));
}

int KWOGetTrailingBytesUTF8(std::uint8_t leadByte) { return kTrailing[leadByte]; }

// Guards legalUtf8 against null and lengths outside 1 to 4; the caller still has to own length
// bytes.
bool KWOIsLegalUTF8Sequence(const std::uint8_t* source, int length) {
  if (!source || length < 1 || length > 4) return false;
  return legalUtf8(source, length);
}

// ---- UTF-7 ---------------------------------------------------------------------------------

namespace {

// A six-bit value indexes its character; base64Value is the inverse.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// kDirect characters are written as they are, kEncoded ones go into a base64 run, and kOptional
// ones follow the encodeOptional argument.
enum Utf7Class : std::uint8_t { kEncoded, kDirect, kOptional };

// Filled at compile time. Characters not named by a loop, such as the other control characters and
// '~', stay kEncoded.
struct Utf7Classes {
  Utf7Class cls[128];
  constexpr Utf7Classes() : cls() {
    for (int c = 0; c < 128; ++c) cls[c] = kEncoded;
    for (int c : {9, 10, 13, 32}) cls[c] = kDirect;
    for (int c = 39; c <= 41; ++c) cls[c] = kDirect;
    // This range includes '+', which the encoder must still write as "+-" because a plain one
    // opens a run.
    for (int c = 43; c <= 58; ++c) cls[c] = kDirect;
    cls[63] = kDirect;
    for (int c = 65; c <= 90; ++c) cls[c] = kDirect;
    for (int c = 97; c <= 122; ++c) cls[c] = kDirect;
    for (int c = 33; c <= 38; ++c) cls[c] = kOptional;
    cls[42] = kOptional;
    for (int c = 59; c <= 62; ++c) cls[c] = kOptional;
    for (int c = 64; c <= 96; ++c)
      if (c == 64 || c >= 91) cls[c] = kOptional;
    for (int c = 123; c <= 125; ++c) cls[c] = kOptional;
  }
};
constexpr Utf7Classes kUtf7;

// The -1 for other characters is what tells the decoder that a run has ended.
int base64Value(std::uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Writes direct characters as they are and gathers neighbouring encoded ones into a single "+...-"
// run. U+0416 becomes "+BBY-": its 16 bits split into 1, 1 and the four bits 0110, which are
// padded to 24.
AnsiString KWOConvertUTF16ToUTF7(const UnicodeString& text, bool encodeOptional, bool withMark) {
  std::string out;
  out.reserve(text.Units().size() + 8);
  bool open = false;
  std::uint32_t bits = 0;
  int count = 0;  // bits waiting in the buffer
  auto close = [&] {
    // After whole units 0, 2 or 4 bits can be left; they are moved to the top of a last character
    // padded with zeros.
    if (count > 0) out += kBase64[(bits << (6 - count)) & 0x3F];
    out += '-';
    open = false;
    bits = 0;
    count = 0;
  };
  auto encode = [&](char16_t c) {
    if (!open) {
      out += '+';
      open = true;
    }
    // At most 4 bits are waiting, so the buffer never holds more than 20 of its 32 bits.
    bits = (bits << 16) | c;
    count += 16;
    while (count >= 6) {
      count -= 6;
      out += kBase64[(bits >> count) & 0x3F];
    }
    bits &= (1u << count) - 1;
  };
  // The run stays open afterwards, so encoded characters at the start of the text join the mark's
  // run.
  if (withMark) encode(0xFEFF);
  for (char16_t c : text.Units()) {
    const Utf7Class cls = c < 128 ? kUtf7.cls[c] : kEncoded;
    if (cls == kDirect || (cls == kOptional && !encodeOptional)) {
      if (open) close();
      if (c == '+') out += "+-";
      else out += static_cast<char>(c);
    } else {
      encode(c);
    }
  }
  if (open) close();
  return AnsiString(std::move(out));
}

// Returns false only when a mark was expected and is absent; result receives the decoded text
// either way. Bytes outside a run, those above 127 included, are widened unchanged.
bool KWOTryConvertUTF7ToUTF16(const AnsiString& text, UnicodeString& result, bool expectMark) {
  std::u16string out;
  out.reserve(text.Bytes().size());
  bool open = false, justOpened = false;
  std::uint32_t bits = 0;
  int count = 0;
  for (char ch : text.Bytes()) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (open) {
      const int v = base64Value(c);
      if (v >= 0) {
        justOpened = false;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        // A unit is complete once 16 bits are there. For "BBY" 18 bits are collected, the upper 16
        // give U+0416 and the remaining 2 are padding.
        if (count >= 16) {
          count -= 16;
          out += static_cast<char16_t>(bits >> count);
          bits &= (1u << count) - 1;
        }
        continue;
      }
      // Any other character ends the run (leftover bits are padding). A '-' that ends it is
      // absorbed, "+-" standing for '+'; every other character is kept as a direct one.
      open = false;
      if (c == '-') {
        // No base64 character came since the '+', so this is the escaped plus sign.
        if (justOpened) out += u'+';
        continue;
      }
    }
    // Reached only outside a run, for inside one '+' is the base64 digit 62 and has been consumed
    // above.
    if (c == '+') {
      open = true;
      justOpened = true;
      bits = 0;
      count = 0;
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  bool ok = true;
  if (expectMark) {
    if (!out.empty() && out[0] == 0xFEFF) out.erase(0, 1);
    else ok = false;
  }
  result = UnicodeString(std::move(out));
  return ok;
}

UnicodeString KWOConvertUTF7ToUTF16(const AnsiString& text, bool expectMark) {
  UnicodeString result;
  // The missing-mark answer is dropped here; callers who need it use the Try form.
  KWOTryConvertUTF7ToUTF16(text, result, expectMark);
  return result;
}

// ---- Case and categories -------------------------------------------------------------------

namespace {

using kwo_unicode_tables::CaseTable;
using kwo_unicode_tables::CaseTableCount;

// The lookups of the case table for the condition mask 11: for each unit the first entry (index
// + 1, 0 for none) that has it as lower-case unit, and as upper-case unit.
struct CaseMaps {
  std::uint16_t byLower[0x10000] = {};
  std::uint16_t byUpper[0x10000] = {};
  char16_t upper[0x10000];  // single-unit results
  char16_t lower[0x10000];
  bool anyJoin = false;  // some entry found by a lower-case key spans several units

  CaseMaps() {
    constexpr std::uint16_t kMask = 1 | 2 | 8;
    for (int i = 0; i < CaseTableCount; ++i) {
      const std::uint16_t* e = CaseTable[i];
      // Entries with none of the three condition bits take no part in either direction.
      if (!(e[0] & kMask)) continue;
      // The test for an empty slot lets the first matching entry win, so the order of CaseTable
      // matters.
      if (!byUpper[e[1]]) byUpper[e[1]] = static_cast<std::uint16_t>(i + 1);
      if (!byLower[e[2]]) byLower[e[2]] = static_cast<std::uint16_t>(i + 1);
    }
    for (int c = 0; c < 0x10000; ++c) {
      // Units without an entry map to themselves, which spares the callers a check.
      upper[c] = lower[c] = static_cast<char16_t>(c);
      if (byLower[c]) {
        const std::uint16_t* e = CaseTable[byLower[c] - 1];
        upper[c] = e[1];
        // An entry holds its upper-case unit in e[1] and up to three lower-case units from e[2],
        // ended by 0. A non-zero e[3] means that several units may fold into one, which the plain
        // upper array cannot express.
        if (e[3]) anyJoin = true;
      }
      if (byUpper[c]) lower[c] = CaseTable[byUpper[c] - 1][2];
    }
  }
};

const CaseMaps& caseMaps() {
  // Four arrays of 65,536 two-byte entries take 512 KiB. Since they are never destroyed,
  // destructors of other static objects can still use them.
  static const CaseMaps* const maps = new CaseMaps();  // kept for the life of the process
  return *maps;
}

// The upper-case form of the units at text[i]: the unit, and how many units it replaces.
inline char16_t upperAt(const CaseMaps& m, std::u16string_view text, std::size_t i, std::size_t& used) {
  const char16_t c = text[i];
  used = 1;
  const std::uint16_t index = m.byLower[c];
  if (!index) return c;
  const std::uint16_t* e = CaseTable[index - 1];
  // Counts the lower-case units of the entry, from 1 to 3.
  std::size_t n = 1;
  while (n < 3 && e[2 + n]) ++n;
  // Text that ends before the whole sequence, or differs from it below, leaves the unit unchanged
  // with used at 1.
  if (i + n > text.size()) return c;
  for (std::size_t k = 1; k < n; ++k)
    if (text[i + k] != e[2 + k]) return c;
  used = n;
  return e[1];
}

}  // namespace

// A two-stage lookup: the high byte selects a block, so ranges can share one, and the low byte
// selects the entry. U+0416 reads CategoryIndex[4] and then entry 0x16 of that block.
TKWOUnicodeCategory KWOWideGetCharCategory(char16_t c) {
  return static_cast<TKWOUnicodeCategory>(
      kwo_unicode_tables::CategoryBlocks[kwo_unicode_tables::CategoryIndex[c >> 8]][c & 255]);
}

// Maps one unit to one unit, so multi-unit forms are handled only in KWOUnicodeUpper and
// KWOUnicodeCompareUpper.
char16_t KWOUnicodeUpperChar(char16_t c) { return caseMaps().upper[c]; }
char16_t KWOUnicodeLowerChar(char16_t c) { return caseMaps().lower[c]; }

UnicodeString KWOUnicodeUpper(const UnicodeString& text) {
  if (text.IsEmpty()) return text;
  const CaseMaps& m = caseMaps();
  const std::u16string_view s = text.View();
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t used;
    out += upperAt(m, s, i, used);
    // Several lower-case units may have become one, so the result can be shorter than the text.
    i += used;
  }
  return UnicodeString(std::move(out));
}

UnicodeString KWOUnicodeLower(const UnicodeString& text) {
  if (text.IsEmpty()) return text;
  const CaseMaps& m = caseMaps();
  std::u16string out;
  out.reserve(text.Units().size());
  for (char16_t c : text.Units()) {
    const std::uint16_t index = m.byUpper[c];
    if (!index) {
      out += c;
      continue;
    }
    const std::uint16_t* e = CaseTable[index - 1];
    out += static_cast<char16_t>(e[2]);
    // One upper-case unit can expand to as many as three lower-case ones, so the result can be
    // longer than the reserved size.
    for (int k = 3; k < 5 && e[k]; ++k) out += static_cast<char16_t>(e[k]);
  }
  return UnicodeString(std::move(out));
}

// Orders by the values of the upper-case units and returns -1, 0 or 1, without building upper-case
// copies. If one text is a prefix of the other, the shorter comes first.
int KWOUnicodeCompareUpper(std::u16string_view a, std::u16string_view b) {
  const CaseMaps& m = caseMaps();
  // Without multi-unit entries both texts advance in step and the single-unit array is enough.
  if (!m.anyJoin) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t x = m.upper[a[i]], y = m.upper[b[i]];
      if (x != y) return x < y ? -1 : 1;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
  }
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t ui, uj;
    const char16_t x = upperAt(m, a, i, ui), y = upperAt(m, b, j, uj);
    if (x != y) return x < y ? -1 : 1;
    // Each side moves by its own count, since a sequence in one text may match a single unit in
    // the other.
    i += ui;
    j += uj;
  }
  return (i < a.size()) - (j < b.size());
}

// ---- Wide strings --------------------------------------------------------------------------

#if !defined(_WIN32)
bool KWOIsUnicodePlatform() { return true; }
#endif

// Compares the units by value without mapping case, counts zero units as content and reduces the
// outcome to -1, 0 or 1.
int KWOWideCompareText(const UnicodeString& a, const UnicodeString& b) {
  const int c = a.View().compare(b.View());
  return (c > 0) - (c < 0);
}

// Unlike KWOWideCompareText this stops at the first zero unit, and it returns the difference of
// the units, not just its sign.
int KWOWideCompareStr(const UnicodeString& a, const UnicodeString& b) {
  static const char16_t zero[1] = {0};
  return KWOWideStrComp(a.IsEmpty() ? zero : a.c_str(), b.IsEmpty() ? zero : b.c_str());
}

// Ignores case by comparing the upper-case forms, including those where several units make one.
bool KWOWideSameText(const UnicodeString& a, const UnicodeString& b) {
  return KWOUnicodeCompareUpper(a.View(), b.View()) == 0;
}

bool KWOWideSameStr(const UnicodeString& a, const UnicodeString& b) { return a == b; }

UnicodeString KWOWideMakeString(const char16_t* text) { return text ? UnicodeString(text) : UnicodeString(); }

UnicodeString KWOWideStringDup(const UnicodeString& text) { return text; }

UnicodeString KWOWideStringReplace(const UnicodeString& text, const UnicodeString& oldText,
                                   const UnicodeString& newText, TWideReplaceFlags flags) {
  // An empty search text would match at every position without moving on.
  if (oldText.IsEmpty()) return text;
  // Without regard to case: both searched unit by unit in upper case, so that positions in the
  // search text are positions in the text.
  UnicodeString searchText = text, searchOld = oldText;
  if (flags.Contains(wrfIgnoreCase)) {
    auto upper = [](const UnicodeString& s) {
      std::u16string units(s.Units());
      for (char16_t& c : units) c = KWOUnicodeUpperChar(c);
      return UnicodeString(std::move(units));
    };
    searchText = upper(text);
    searchOld = upper(oldText);
  }
  const std::u16string_view hay = searchText.View(), needle = searchOld.View(), src = text.View();
  std::u16string out;
  std::size_t from = 0;
  while (from <= hay.size()) {
    const std::size_t at = hay.find(needle, from);
    if (at == std::u16string_view::npos) break;
    // The untouched parts come from the original text, so their case survives a search that
    // ignores it.
    out.append(src.substr(from, at - from));
    out.append(newText.View());
    // The search goes on behind the match, so inserted text is not searched again. Replacing all
    // "aa" in "aaa" by "b" gives "ba".
    from = at + needle.size();
    if (!flags.Contains(wrfReplaceAll)) break;
  }
  if (from < src.size()) out.append(src.substr(from));
  return UnicodeString(std::move(out));
}

UnicodeString KWOWideGetCharRangeString(char16_t a, char16_t b) {
  if (a > b) std::swap(a, b);
  std::u16string out;
  out.reserve(static_cast<std::size_t>(b - a) + 1);
  // The wider counter lets a range up to FFFF end; a 16-bit one would wrap to 0 and loop forever.
  for (char32_t c = a; c <= b; ++c) out += static_cast<char16_t>(c);
  return UnicodeString(std::move(out));
}

UnicodeString KWOWideGetStringOf(char16_t c, int count) { return UnicodeString::StringOfChar(c, count); }

UnicodeString KWOWideQuotedStr(const UnicodeString& text, char16_t quote) {
  std::u16string out(1, quote);
  for (char16_t c : text.Units()) {
    out += c;
    // A quote inside the text is doubled, so a"b becomes "a""b", the form KWOWideExtractQuotedStr
    // reads back.
    if (c == quote) out += c;
  }
  out += quote;
  return UnicodeString(std::move(out));
}

UnicodeString KWOWideExtractQuotedStr(const char16_t*& p, char16_t quote) {
  // Without an opening quote the result is empty and p stays where it was.
  if (!p || *p != quote) return UnicodeString();
  const char16_t* s = p + 1;
  std::u16string out;
  while (*s) {
    if (*s == quote) {
      if (s[1] == quote) {
        out += quote;
        s += 2;
        continue;
      }
      ++s;  // the closing quote
      break;
    }
    out += *s++;
  }
  // p now stands behind the closing quote, or on the terminating zero when none was found.
  p = s;
  return UnicodeString(std::move(out));
}

void KWOWideSetString(UnicodeString& text, const char16_t* buffer, int length) {
  // A null buffer or a length of 0 or less gives an empty string.
  text = (buffer && length > 0) ? UnicodeString(buffer, length) : UnicodeString();
}

// ---- Zero-terminated buffers ---------------------------------------------------------------

char16_t* KWOWideStrScan(const char16_t* text, char16_t c) {
  if (!text) return nullptr;
  for (;; ++text) {
    // Tested before the end check, so a search for the zero unit finds the terminator.
    if (*text == c) return const_cast<char16_t*>(text);
    if (!*text) return nullptr;
  }
}

char16_t* KWOWideStrRScan(const char16_t* text, char16_t c) {
  if (!text) return nullptr;
  const char16_t* found = nullptr;
  for (;; ++text) {
    // As in KWOWideStrScan, the terminator itself can be found; otherwise the last match is
    // returned.
    if (*text == c) found = text;
    if (!*text) return const_cast<char16_t*>(found);
  }
}

int KWOWideStrLen(const char16_t* text) {
  if (!text) return 0;
  const char16_t* p = text;
  while (*p) ++p;
  return static_cast<int>(p - text);
}

char16_t* KWOWideStrEnd(const char16_t* text) { return const_cast<char16_t*>(text + KWOWideStrLen(text)); }

char16_t* KWOWideStrCopy(char16_t* dest, const char16_t* source) {
  KWOWideStrECopy(dest, source);
  return dest;
}

// Returns a pointer to the terminator written, ready for appending. A null source writes an empty
// string, and dest needs room for the text and its zero.
char16_t* KWOWideStrECopy(char16_t* dest, const char16_t* source) {
  const int n = KWOWideStrLen(source);
  // The length is taken beforehand and memmove allows overlap, so source and dest may share
  // memory.
  if (n) std::memmove(dest, source, static_cast<std::size_t>(n) * 2);
  dest[n] = 0;
  return dest + n;
}

char16_t* KWOWideStrPCopy(char16_t* dest, const UnicodeString& source) { return KWOWideStrCopy(dest, source.c_str()); }

// maxLength does not count the terminator, so dest needs maxLength + 1 units. The rest of dest is
// not padded.
char16_t* KWOWideStrLCopy(char16_t* dest, const char16_t* source, int maxLength) {
  int n = 0;
  if (source)
    while (n < maxLength && source[n]) {
      dest[n] = source[n];
      ++n;
    }
  dest[n] = 0;
  return dest;
}

char16_t* KWOWideStrCat(char16_t* dest, const char16_t* source) {
  KWOWideStrCopy(KWOWideStrEnd(dest), source);
  return dest;
}

// maxLength limits the whole text, not the added part: "abc" with "defg" and a limit of 5 becomes
// "abcde". A dest already that long stays unchanged.
char16_t* KWOWideStrLCat(char16_t* dest, const char16_t* source, int maxLength) {
  const int used = KWOWideStrLen(dest);
  if (used < maxLength) KWOWideStrLCopy(dest + used, source, maxLength - used);
  return dest;
}

int KWOWideStrComp(const char16_t* a, const char16_t* b) {
  static const char16_t empty[1] = {0};
  if (!a) a = empty;
  if (!b) b = empty;
  // A shorter b stops the loop too, because its zero differs from the unit in a.
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int KWOWideStrLComp(const char16_t* a, const char16_t* b, int maxLength) {
  static const char16_t empty[1] = {0};
  if (!a) a = empty;
  if (!b) b = empty;
  for (int i = 0; i < maxLength; ++i) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    // Both texts ended together, and the memory behind their terminators must not be read.
    if (!a[i]) break;
  }
  return 0;
}

UnicodeString KWOWideStrPas(const char16_t* text) { return KWOWideMakeString(text); }

void KWOWideMove(const char16_t* source, char16_t* dest, int count) {
  // Overlapping ranges are allowed, and a count of 0 or less moves nothing.
  if (count > 0) std::memmove(dest, source, static_cast<std::size_t>(count) * 2);
}

char16_t* KWOWideStrMove(char16_t* dest, const char16_t* source, int count) {
  // The two functions take source and destination in opposite order.
  KWOWideMove(source, dest, count);
  return dest;
}

namespace {

// OLE-string layout: a 32-bit byte count, the units, a zero unit.
char16_t* allocWide(int units) {
  if (units < 0) units = 0;
  // Three units need 4 + 6 + 2 = 12 bytes. The zeroed block already contains the terminator.
  const std::size_t bytes = 4 + static_cast<std::size_t>(units) * 2 + 2;
  auto* block = static_cast<std::uint8_t*>(std::calloc(1, bytes));
  if (!block) throw EOutOfMemory("Out of memory");
  const std::uint32_t size = static_cast<std::uint32_t>(units) * 2;
  std::memcpy(block, &size, 4);
  // Callers hold a pointer behind the byte count, so it must not be passed to free directly.
  return reinterpret_cast<char16_t*>(block + 4);
}

}  // namespace

char16_t* KWOWideStrAlloc(int size) { return allocWide(size); }

int KWOWideStrBufSize(const char16_t* buffer) {
  if (!buffer) return 0;
  std::uint32_t size;
  // Valid just for buffers from KWOWideStrAlloc or KWOWideStrNew, which have the count in front.
  // It gives the allocated units without the terminator, not the length of the text.
  std::memcpy(&size, reinterpret_cast<const std::uint8_t*>(buffer) - 4, 4);
  return static_cast<int>(size / 2);
}

char16_t* KWOWideStrNew(const char16_t* text) {
  const int n = KWOWideStrLen(text);
  // Empty and null texts both give null, with no block allocated; KWOWideStrDispose accepts that.
  if (!n) return nullptr;
  return KWOWideStrCopy(allocWide(n), text);
}

void KWOWideStrDispose(char16_t* buffer) {
  // Steps back over the byte count to the address that calloc returned.
  if (buffer) std::free(reinterpret_cast<std::uint8_t*>(buffer) - 4);
}

char16_t* KWOWideLastChar(const char16_t* text) {
  const int n = KWOWideStrLen(text);
  return n ? const_cast<char16_t*>(text + n - 1) : nullptr;
}

void KWOFillWord(void* dest, int count, std::uint16_t value) {
  auto* d = static_cast<std::uint8_t*>(dest);
  // Copying bytes lets dest have any alignment; count is in 16-bit words.
  for (int i = 0; i < count; ++i) std::memcpy(d + 2 * i, &value, 2);
}

void KWOFillWideChar(char16_t* dest, int count, char16_t c) {
  for (int i = 0; i < count; ++i) dest[i] = c;
}

char16_t* KWOWideStrPos(const char16_t* text, const char16_t* sub) {
  // An empty sub counts as not found.
  if (!text || !sub || !*sub) return nullptr;
  const std::u16string_view hay(text), needle(sub);
  const std::size_t at = hay.find(needle);
  return at == std::u16string_view::npos ? nullptr : const_cast<char16_t*>(text + at);
}

bool KWOIsWideDelimiter(const UnicodeString& delimiters, const UnicodeString& text, int index) {
  // Positions start at 1, as in the string class; those outside the text are no delimiters.
  if (index < 1 || index > text.Length()) return false;
  return delimiters.View().find(text[index]) != std::u16string_view::npos;
}

bool KWOIsWidePathDelimiter(const UnicodeString& text, int index) {
  return KWOIsWideDelimiter(UnicodeString(u"/\\"), text, index);
}

int KWOWidePos(const UnicodeString& sub, const UnicodeString& text) { return text.Pos(sub); }

void KWOWideInsert(const UnicodeString& source, UnicodeString& text, int index) { text.Insert(source, index); }

void KWOWideDelete(UnicodeString& text, int index, int count) { text.Delete(index, count); }

// ---- Hints and typed characters ------------------------------------------------------------

UnicodeString KWOWideGetShortHint(const UnicodeString& hint) {
  // Keeps the part before the first '|', so "Save|Saves the file" gives "Save". Text without one
  // is returned whole.
  const std::size_t at = hint.View().find(u'|');
  return at == std::u16string_view::npos ? hint : UnicodeString(std::u16string(hint.View().substr(0, at)));
}

namespace {

void appendUtf16Le(std::string& out, std::u16string_view text) {
  for (char16_t c : text) {
    // Low byte first by arithmetic, so the stored form is the same on any processor.
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
}

std::u16string readUtf16Le(std::string_view bytes) {
  // A leftover odd byte at the end is ignored.
  std::u16string out(bytes.size() / 2, 0);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                   (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
  return out;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

AnsiString KWOCreateUnicodeHintString(const UnicodeString& text) {
  if (text.IsEmpty()) return AnsiString();
  std::string out;
  out.reserve(text.Units().size() * 2 + 4);
  appendUtf16Le(out, text.View());
  // The explicit length is needed because the marker begins with zero bytes. "AB" is stored as 41
  // 00 42 00 00 00 FF FF.
  out.append("\0\0\xFF\xFF", 4);
  return AnsiString(std::move(out));
}

AnsiString KWOConvertPlatformHint(const UnicodeString& text) {
  std::string out = Utf16ToCp1251(text.View());
  // The zero ends the 1251 part, so a reader of zero-terminated text sees just that. "AB" is
  // stored as 41 42 00 41 00 42 00 00 00 FE FF.
  out += '\0';
  appendUtf16Le(out, text.View());
  out.append("\0\0\xFE\xFF", 4);
  return AnsiString(std::move(out));
}

// Recognises the two stored forms by their last four bytes and reads everything else as code page
// 1251.
UnicodeString KWOConvertUnicodeHint(const AnsiString& hint) {
  const std::string_view s = hint.View();
  if (s.size() > 4) {
    if (endsWith(s, std::string_view("\0\0\xFE\xFF", 4))) {
      // The ANSI text, a 0 byte, then the wide text and the 4-byte marker.
      const std::size_t zero = s.find('\0');
      const std::ptrdiff_t wideBytes =
          static_cast<std::ptrdiff_t>(s.size()) - static_cast<std::ptrdiff_t>(zero) - 1 - 4;
      if (wideBytes >= 0 && wideBytes % 2 == 0)
        return KWOWideGetShortHint(UnicodeString(readUtf16Le(s.substr(zero + 1, static_cast<std::size_t>(wideBytes)))));
    } else if (endsWith(s, std::string_view("\0\0\xFF\xFF", 4))) {
      std::string_view wide = s.substr(0, s.size() - 4);
      // With an odd count the first byte is dropped, so the pairs line up with the marker at the
      // end.
      if (wide.size() % 2) wide.remove_prefix(1);
      return UnicodeString(readUtf16Le(wide));
    }
  }
  // Also reached when the FE FF marker is present but the wide part has a negative or odd size.
  return UnicodeString(Cp1251ToUtf16(s));
}

#if !defined(_WIN32)
char16_t KWOWMCharToUnicode(char c) { return Cp1251ToUtf16(std::string_view(&c, 1))[0]; }
UnicodeString KWOKeyToUnicode(const AnsiString& text) { return UnicodeString(text); }
#endif
