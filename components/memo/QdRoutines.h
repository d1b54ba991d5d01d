// The memo's free routines on zero-terminated 16-bit text and small values: allocation, length,
// search, comparison, upper-casing, style codes. The drawing routines that need a device context
// (GetTextWidth, PutText, WavyLine) are in QdRoutinesWindows.h.
#pragma once

#include "classlib/core/SysUtils.h"
#include "classlib/core/Types.h"
#include "components/memo/QuendaTypes.h"

#include <cstddef>

// ---- Allocation --------------------------------------------------------------------------------

// A buffer of n 16-bit characters (n >= 0; contents undefined) that remembers its capacity.
// n above what can be allocated raises EOutOfMemory.
char16_t* WideStrAlloc(int n);
// Frees a buffer of WideStrAlloc or WideStrNew (null is ignored).
void WideStrDispose(char16_t* s);
// The capacity in characters given to WideStrAlloc (0 for null).
int WideStrBufSize(const char16_t* s);
// A WideStrAlloc copy of s with its terminator; a lone 0 for null.
char16_t* WideStrNew(const char16_t* s);

// A blank of the text: a space or a tab.
inline bool qdIsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// ---- Zero-terminated text ------------------------------------------------------------------------

// The number of characters before the terminator; 0 for null.
int WideStrLen(const char16_t* s);
// Copies s and a terminator into dest (which must hold s.Length() + 1 characters); returns dest.
char16_t* WideStrPCopy(char16_t* dest, const UnicodeString& s);
// The first c in s (the terminator counts when c is 0), or null.
const char16_t* WideStrScan(const char16_t* s, char16_t c);
// Eight characters as one vector, for the scans below.
using qdLanes = unsigned short __attribute__((vector_size(16)));
inline qdLanes qdLoadLanes(const char16_t* s) {
  qdLanes x;
  __builtin_memcpy(&x, s, sizeof x);
  return x;
}
// Eight copies of c (filled lane by lane: both compilers accept it).
inline qdLanes qdSplatLanes(char16_t c) {
  const unsigned short v = c;
  return qdLanes{v, v, v, v, v, v, v, v};
}
// The first lane (0-7) a vector comparison set, or 8 when it set none.
template <class Mask>
inline int qdFirstLane(const Mask& mask) {
  static_assert(sizeof(Mask) == 16, "a comparison of eight 16-bit lanes");
  unsigned long long half[2];
  __builtin_memcpy(half, &mask, sizeof half);
  if (half[0]) return __builtin_ctzll(half[0]) / 16;
  if (half[1]) return 4 + __builtin_ctzll(half[1]) / 16;
  return 8;
}
// The first c among the count characters at s, or null: the scan under the searches, eight
// characters at a time.
inline const char16_t* qdStrScan(const char16_t* s, int count, char16_t c) {
  const qdLanes needle = qdSplatLanes(c);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const int lane = qdFirstLane(qdLoadLanes(s + i) == needle);
    if (lane < 8) return s + i + lane;
  }
  for (; i < count; ++i)
    if (s[i] == c) return s + i;
  return nullptr;
}
// The index of the first of count characters at s below limit, or count: the scan under loading
// and formatting, which stop only at breaks, blanks, tabs and codes. Eight characters at a time.
inline int qdFirstBelow(const char16_t* s, int count, char16_t limit) {
  const qdLanes bound = qdSplatLanes(limit);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const int lane = qdFirstLane(qdLoadLanes(s + i) < bound);
    if (lane < 8) return i + lane;
  }
  for (; i < count; ++i)
    if (s[i] < limit) return i;
  return count;
}
// 0 when a and b hold the same characters, else 1 (no ordering; null equals "").
int WideStrComp(const char16_t* a, const char16_t* b);
// Upper-cases 'a' to 'z' in place and nothing else; returns s.
char16_t* WideStrUpper(char16_t* s);
// The first occurrence of sub in s (scanning for its first character and comparing the rest), or
// null. An empty or null sub is never found.
const char16_t* WideStrPos(const char16_t* s, const char16_t* sub);
// The same within the count characters at s (the text need not be terminated).
inline const char16_t* qdStrPos(const char16_t* s, int count, const char16_t* sub, int subLength) {
  if (!s || !sub || subLength <= 0 || subLength > count) return nullptr;
  const int last = count - subLength;  // the last start that leaves room for sub
  for (int i = 0; i <= last;) {
    const char16_t* hit = qdStrScan(s + i, last - i + 1, sub[0]);
    if (!hit) return nullptr;
    if (__builtin_memcmp(hit + 1, sub + 1, static_cast<unsigned long>(subLength - 1) * sizeof(char16_t)) == 0)
      return hit;
    i = static_cast<int>(hit - s) + 1;
  }
  return nullptr;
}
// n copies of c (n below 1: empty).
UnicodeString WideStringOfChar(char16_t c, int n);

// ---- Characters and values ---------------------------------------------------------------------

// c as a member of an 8-bit set: c below 255 unchanged, else 255.
inline unsigned char qdChar(char16_t c) { return c < 255 ? static_cast<unsigned char>(c) : 255; }
// Upper-cases s in place with the platform's rule: CharUpperW on Windows; natively Utf16Upper
// (Latin, Latin-1 and Cyrillic letters). Returns s.
char16_t* qdCharUpper(char16_t* s);
// The same over count characters (terminators included).
void qdCharUpperBuff(char16_t* s, int count);
inline int qdMaxOf(int a, int b) { return a > b ? a : b; }
inline int qdMinOf(int a, int b) { return a < b ? a : b; }
// rect with Left and Right clamped to -32768..32767.
TRect qdRect16(TRect rect);

// ---- Style codes -------------------------------------------------------------------------------

// Codes 1 to 4 and 21.
inline bool IsStyleCode(char16_t c) { return (c >= 1 && c <= 4) || c == 21; }
// s without its style codes.
UnicodeString StripCodes(const UnicodeString& s);
// Toggles the style bit of a style code and returns true; any other character: false, style
// unchanged.
bool XORStyleCode(TQuendaFontStyles& style, char16_t code);
// The style after applying every code of count characters to style.
TQuendaFontStyles ApplyStyleCodes(TQuendaFontStyles style, const char16_t* text, int count);

// ---- Upper-casing by TqdUpperCase ------------------------------------------------------------

// The routine an application installs for qduUserDefined: upper-cases count characters in place.
using TqdUserUpperCase = void (*)(char16_t* text, int count);
void SetQdUserUpperCase(TqdUserUpperCase routine);
TqdUserUpperCase QdUserUpperCase();
// Upper-cases count characters in place by the chosen rule: qduAscii 'a' to 'z' only, qduAnsi
// qdCharUpper, qduUserDefined the installed routine (the qduAscii rule when none is installed).
void qdUpperCase(TqdUpperCase type, char16_t* text, int count);
