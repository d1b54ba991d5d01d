// Code-page tables and conversions: Windows-1251, UTF-16 and UTF-8, with our own tables so that
// nothing depends on the process locale or the system's code page.
#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <array>

namespace {

// UTF-16 values of the bytes 0x80..0xFF of Windows-1251 (0x98, unassigned, stands for itself).
constexpr char16_t kHigh1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// UTF-16 -> 1251 for the characters outside ASCII: a sorted table built once.
struct ReverseTable {
  // The character comes first in each pair, so the default pair comparison sorts by UTF-16 value,
  // which the binary search in find relies on.
  std::array<std::pair<char16_t, unsigned char>, 128> entries{};
  ReverseTable() {
    for (int i = 0; i < 128; ++i) entries[i] = {kHigh1251[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(entries.begin(), entries.end());
  }
  int find(char16_t c) const {
    // Byte 0 is the lowest possible second member, so the search lands on the entry for c itself
    // if there is one. For U+0410 it stops at {0x0410, 0xC0} and returns 0xC0; a missing character
    // gives -1, which no byte value can equal.
    auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(c, static_cast<unsigned char>(0)));
    if (it != entries.end() && it->first == c) return it->second;
    return -1;
  }
};

// Built on the first call, so code running during static initialization elsewhere can already use
// it. The language makes this first construction thread-safe.
const ReverseTable& reverseTable() {
  static const ReverseTable table;
  return table;
}

char16_t byteToUtf16(unsigned char b) { return b < 0x80 ? char16_t(b) : kHigh1251[b - 0x80]; }

// Returns 0..255, or -1 when the character has no byte in 1251; callers must test for the negative
// value before narrowing.
int utf16ToByte(char16_t c) {
  if (c < 0x80) return c;
  return reverseTable().find(c);
}

// Case mapping per byte, derived by going through UTF-16: 0xE0 is U+0430, its capital U+0410 is
// found at 0xC0, so upper[0xE0] is 0xC0.
struct CaseTables {
  std::array<unsigned char, 256> upper{}, lower{};
  std::array<bool, 256> letter{};
  CaseTables() {
    for (int b = 0; b < 256; ++b) {
      char16_t u = byteToUtf16(static_cast<unsigned char>(b));
      int up = utf16ToByte(Utf16Upper(u)), lo = utf16ToByte(Utf16Lower(u));
      // A counterpart without a byte in 1251 leaves the byte unchanged instead of storing a
      // truncated -1.
      upper[b] = static_cast<unsigned char>(up < 0 ? b : up);
      lower[b] = static_cast<unsigned char>(lo < 0 ? b : lo);
      // A letter here is a byte that at least one of the two mappings changes, so digits,
      // punctuation and caseless signs are not letters.
      letter[b] = upper[b] != b || lower[b] != b;
    }
  }
};

const CaseTables& caseTables() {
  static const CaseTables tables;
  return tables;
}

}  // namespace

namespace {

// Cyrillic letters beyond the basic alphabet come in pairs (capital, small); in U+04C1..U+04CE
// the capital is the odd one.
bool pairedCyrillic(char16_t c) {
  // The gaps matter: U+0482..U+0489, U+04C0 and U+04CF belong to no range, so both case functions
  // return them unchanged.
  return (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4C1 && c <= 0x4CE) ||
         (c >= 0x4D0 && c <= 0x4FF);
}
// Meaningful only for characters that pairedCyrillic accepts. U+0490 is even and a capital with
// U+0491 as its small letter, while U+04C1 is odd and a capital with U+04C2.
bool pairedCapital(char16_t c) { return (c >= 0x4C1 && c <= 0x4CE) ? (c & 1) != 0 : (c & 1) == 0; }

}  // namespace

char16_t Utf16Upper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? c - 0x20 : c;
  // 0xF7 is the division sign inside the letter range; subtracting 0x20 would turn it into the
  // multiplication sign 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
  // The capital of 0xFF lies outside Latin-1, so the fixed offset cannot reach it.
  if (c == 0xFF) return 0x178;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // basic Cyrillic
  // This block sits 0x50 above its capitals, not 0x20: U+0451 becomes U+0401.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (pairedCyrillic(c) && !pairedCapital(c)) return c - 1;
  return c;
}

char16_t Utf16Lower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + 0x20 : c;
  // Mirrors Utf16Upper: 0xD7 is the multiplication sign, and 0xDF is left out because its capital
  // is not a single Latin-1 character.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (pairedCyrillic(c) && pairedCapital(c)) return c + 1;
  return c;
}

// The cast to unsigned char is needed where char is signed: byte 0xE0 would otherwise be a
// negative index.
char Cp1251Upper(char c) { return static_cast<char>(caseTables().upper[static_cast<unsigned char>(c)]); }
char Cp1251Lower(char c) { return static_cast<char>(caseTables().lower[static_cast<unsigned char>(c)]); }
bool Cp1251IsLetter(char c) { return caseTables().letter[static_cast<unsigned char>(c)]; }

std::u16string Cp1251ToUtf16(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = byteToUtf16(static_cast<unsigned char>(bytes[i]));
  return out;
}

std::string Utf16ToCp1251(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Skips the low half of a surrogate pair while c keeps the high half, so the next line yields
    // -1 and the whole pair becomes one '?'. An unpaired surrogate also gives one '?'.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    int b = (c >= 0xD800 && c <= 0xDFFF) ? -1 : utf16ToByte(c);
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  // The bounds test comes first, so a sequence cut off by the end of the input is never read past
  // it.
  auto cont = [&](std::size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // These defaults stand whenever no branch below accepts the input: a stray continuation byte,
    // 0xC0, 0xC1 or 0xF5 and above yields one U+FFFD and advances one byte.
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only encode ASCII in overlong form.
      // D0 90 gives (0x10 << 6) | 0x10 = U+0410.
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      char32_t v = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      // Refuses overlong forms and encoded surrogates; cp and len then keep their defaults and the
      // recovery step below takes over.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) { cp = v; len = 3; }
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      char32_t v = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                   ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      // Below 0x10000 the form is overlong, and above 0x10FFFF no surrogate pair could represent
      // the value.
      if (v >= 0x10000 && v <= 0x10FFFF) { cp = v; len = 4; }
    }
    // Testing len as well as cp tells a failure from a correctly encoded U+FFFD, which has len 3.
    // For E2 82 41, len grows to 2 and the 41 is then decoded separately as 'A'.
    if (cp == 0xFFFD && len == 1 && b >= 0xC2 && b <= 0xF4) {
      // A cut or damaged sequence: one replacement for the lead byte and its continuations.
      const std::size_t expected = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      while (len < expected && cont(i + len)) ++len;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give
      // DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Reverses the split done in Utf8ToUtf16: D83D DE00 becomes U+1F600 again. The extra
      // increment keeps the low half from being read as a character of its own.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // An unpaired surrogate has no valid UTF-8 form, so the replacement character is written as
      // EF BF BD.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Six bits go into each continuation byte and the rest into the lead: U+20AC becomes E2 82
      // AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Damaged UTF-8 first becomes U+FFFD, which has no byte in 1251 and so ends up as '?', like any
// other unmappable character.
std::string Utf8ToCp1251(std::string_view utf8) { return Utf16ToCp1251(Utf8ToUtf16(utf8)); }
std::string Cp1251ToUtf8(std::string_view bytes) { return Utf16ToUtf8(Cp1251ToUtf16(bytes)); }
