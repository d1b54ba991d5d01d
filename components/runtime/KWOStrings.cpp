// The 8-bit and wide routine families of the string toolbox.
#include "components/runtime/KWOStrings.h"

#include "classlib/core/ScopeExit.h"
#include "components/runtime/KWOStreamInts.h"
#include "components/runtime/KWOWideStrings.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

// The standard string under each of the two string types.
template <class S>
struct Traits;
// One set of templates serves both string types: units gives the standard string inside a text,
// and make wraps a result up again. Most public functions just choose the type and pass fixed
// arguments. Text positions start at 1, with 0 for not found, while field numbers in coded strings
// start at 0.
template <>
struct Traits<AnsiString> {
  using Char = char;
  using Std = std::string;
  static const Std& units(const AnsiString& s) { return s.Bytes(); }
  static AnsiString make(Std s) { return AnsiString(std::move(s)); }
  static unsigned code(char c) { return static_cast<std::uint8_t>(c); }
};
template <>
struct Traits<UnicodeString> {
  using Char = char16_t;
  using Std = std::u16string;
  static const Std& units(const UnicodeString& s) { return s.Units(); }
  static UnicodeString make(Std s) { return UnicodeString(std::move(s)); }
  static unsigned code(char16_t c) { return c; }
};

template <class S>
using CharOf = typename Traits<S>::Char;
template <class S>
using StdOf = typename Traits<S>::Std;

// The reference points into s, so a temporary may be used within one expression, but the result
// must not be kept beyond it.
template <class S>
const StdOf<S>& U(const S& s) {
  return Traits<S>::units(s);
}
template <class S>
S Make(StdOf<S> s) {
  return Traits<S>::make(std::move(s));
}

// npos has the same value for both standard string types, so this one constant serves the wide
// searches too.
constexpr std::size_t npos = std::string::npos;

// Pads up to length and never cuts: a text already that long comes back unchanged. "7" with '0'
// and length 3 gives "007" on the left and "700" on the right.
template <class S>
S addChar(const S& s, CharOf<S> c, int length, bool left) {
  const int n = length - s.Length();
  if (n <= 0) return s;
  StdOf<S> out = U(s);
  out.insert(left ? 0 : out.size(), static_cast<std::size_t>(n), c);
  return Make<S>(std::move(out));
}

template <class S>
S fill(CharOf<S> c, int n) {
  return n < 1 ? S() : Make<S>(StdOf<S>(static_cast<std::size_t>(n), c));
}

template <class S>
S center(const S& s, int width) {
  if (s.Length() >= width) return s;
  // The halves are rounded down separately, so the odd blank can fall on either side: "abc" in 8
  // gets 3 blanks before and 2 after, "ab" in 7 gets 2 before and 3 after.
  StdOf<S> out(static_cast<std::size_t>(width / 2 - s.Length() / 2), CharOf<S>(' '));
  out += U(s);
  if (static_cast<int>(out.size()) < width) out.append(static_cast<std::size_t>(width) - out.size(), CharOf<S>(' '));
  return Make<S>(std::move(out));
}

template <class S>
int count(const S& s, CharOf<S> c) {
  return static_cast<int>(std::count(U(s).begin(), U(s).end(), c));
}

template <class S>
int backPos(const S& s, CharOf<S> c) {
  const std::size_t at = U(s).rfind(c);
  return at == npos ? 0 : static_cast<int>(at) + 1;
}

// Only blanks count as nothing; a tab or a line break makes the text non-empty. A text of length
// zero gives true.
template <class S>
bool empty(const S& s) {
  for (auto c : U(s))
    if (c != CharOf<S>(' ')) return false;
  return true;
}

// Before / after the first or last c; the whole text when c is absent.
template <class S>
S part(const S& s, CharOf<S> c, bool last, bool after) {
  const StdOf<S>& u = U(s);
  const std::size_t at = last ? u.rfind(c) : u.find(c);
  if (at == npos) return s;
  // The two flags select four parts. For "a;b;c" and ';' the first separator gives "a" before and
  // "b;c" after, the last one "a;b" before and "c" after.
  return Make<S>(after ? u.substr(at + 1) : u.substr(0, at));
}

template <class S>
S addDelimiter(const S& s, CharOf<S> c) {
  // Empty stays empty, so a list built by repeated calls gets no leading separator. A text that
  // already ends in c still gets another.
  if (s.IsEmpty()) return s;
  StdOf<S> out = U(s);
  out += c;
  return Make<S>(std::move(out));
}

template <class S>
S replaceChar(const S& s, CharOf<S> a, CharOf<S> b) {
  StdOf<S> out = U(s);
  std::replace(out.begin(), out.end(), a, b);
  return Make<S>(std::move(out));
}

template <class S>
S slashAdd(const S& s) {
  // The test for content guards back(), which must not be called on an empty string. An empty text
  // therefore becomes a single backslash.
  if (!empty(s) && U(s).back() == CharOf<S>('\\')) return s;
  StdOf<S> out = U(s);
  out += CharOf<S>('\\');
  return Make<S>(std::move(out));
}

template <class S>
S slashRemove(const S& s) {
  if (s.IsEmpty() || U(s).back() != CharOf<S>('\\')) return s;
  // Takes off one backslash, even when the text ends in several.
  return Make<S>(U(s).substr(0, U(s).size() - 1));
}

template <class S>
int scanToNumber(const S& s) {
  const StdOf<S>& u = U(s);
  for (std::size_t i = 0; i < u.size(); ++i)
    if (u[i] >= CharOf<S>('0') && u[i] <= CharOf<S>('9')) return static_cast<int>(i) + 1;
  return 0;
}

template <class S>
int posEx(const S& sub, const S& s, int start) {
  // start is 1-based, and the result counts from the beginning of s, not from start: "a" in
  // "banana" from 3 gives 4.
  if (sub.IsEmpty() || start < 1 || start > s.Length()) return 0;
  const std::size_t at = U(s).find(U(sub), static_cast<std::size_t>(start - 1));
  return at == npos ? 0 : static_cast<int>(at) + 1;
}

template <class S>
int lastPos(const S& sub, const S& s) {
  if (sub.IsEmpty() || s.IsEmpty() || sub.Length() > s.Length()) return 0;
  const std::size_t at = U(s).rfind(U(sub));
  return at == npos ? 0 : static_cast<int>(at) + 1;
}

template <class S>
bool containsAt(const S& s, int position, const S& sub) {
  if (position < 1 || position > s.Length()) return false;
  // compare takes at most the characters that remain, so a sub reaching past the end is unequal
  // rather than an error. An empty sub matches at each valid position.
  return U(s).compare(static_cast<std::size_t>(position - 1), U(sub).size(), U(sub)) == 0;
}

template <class C>
bool startsWith(const C* text, const C* prefix) {
  // A null prefix matches even a null text, so this test has to come before the one on text.
  if (!prefix) return true;
  if (!text) return false;
  // When text ends first, its terminator differs from the prefix character and the loop stops, so
  // nothing past the terminator is read.
  while (*prefix)
    if (*text++ != *prefix++) return false;
  return true;
}

// Replaces the first occurrence and respects case, unlike KWOAnsiReplaceStr; s is left alone when
// this returns false.
template <class S>
bool replaceFirst(S& s, const S& oldText, const S& newText) {
  if (oldText.IsEmpty()) return false;
  const std::size_t at = U(s).find(U(oldText));
  if (at == npos) return false;
  StdOf<S> out = U(s);
  out.replace(at, U(oldText).size(), U(newText));
  s = Make<S>(std::move(out));
  return true;
}

template <class S>
S extract(S& s, int position, int n) {
  // Copied before the deletion, because both use the same position in the same text.
  S result = s.SubString(position, n);
  s.Delete(position, n);
  return result;
}

template <class S, class Item, class ToText>
S codeItems(std::span<const Item> items, int last, CharOf<S> separator, ToText toText) {
  StdOf<S> out;
  // last is the index of the last item to join, not a count, and is cut to the span; -1 or an
  // empty span gives an empty text. The items 1, 2, 3 with last 1 and ';' give "1;2".
  last = std::min(last, static_cast<int>(items.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    if (i > 0) out += separator;
    out += U(toText(items[static_cast<std::size_t>(i)]));
  }
  return Make<S>(std::move(out));
}

template <class S>
int codedCount(const S& s, CharOf<S> separator) {
  // A text of length zero has no fields, yet "a;" has two, since a trailing separator opens an
  // empty field.
  return s.IsEmpty() ? 0 : count(s, separator) + 1;
}

// The bounds [begin, end) of field n, or false when the text has fewer than n separators.
template <class Str, class C>
bool fieldBounds(const Str& u, C separator, int n, std::size_t& begin, std::size_t& end) {
  if (n < 0) return false;
  begin = 0;
  // Each round steps past one separator. In "a;b;c" field 1 gets begin 2 and end 3; after a
  // trailing separator begin equals the size, and the field is empty.
  for (int i = 0; i < n; ++i) {
    const std::size_t at = u.find(separator, begin);
    if (at == npos) return false;
    begin = at + 1;
  }
  end = u.find(separator, begin);
  if (end == npos) end = u.size();
  return true;
}

template <class S>
S codedString(const S& s, CharOf<S> separator, int n) {
  std::size_t b = 0, e = 0;
  // A missing field and an empty one look the same to the caller.
  if (!fieldBounds(U(s), separator, n, b, e)) return S();
  return Make<S>(U(s).substr(b, e - b));
}

template <class S>
void setCodedString(S& s, const S& value, CharOf<S> separator, int n) {
  if (n < 0) return;
  StdOf<S> u = U(s);
  const int have = static_cast<int>(std::count(u.begin(), u.end(), separator));
  // Missing separators are added first, so that fieldBounds is sure to find field n: "a" with n =
  // 2 becomes "a;;", and the value "v" then makes it "a;;v".
  if (have < n) u.append(static_cast<std::size_t>(n - have), separator);
  std::size_t b = 0, e = 0;
  fieldBounds(u, separator, n, b, e);
  // The value goes in as it is; one that holds the separator adds fields and moves those after it.
  u.replace(b, e - b, U(value));
  s = Make<S>(std::move(u));
}

template <class S>
void toStream(const S& s, TStream* stream) {
  const StdOf<S>& u = U(s);
  if (u.empty()) return;
  if constexpr (sizeof(CharOf<S>) == 1) {
    stream->WriteBuffer(u.data(), static_cast<int>(u.size()));
  } else {
    // The low byte goes first whatever the machine's byte order: U+0410 is written as 10 04. No
    // length is stored, so the reader has to know it.
    std::string bytes(u.size() * 2, '\0');
    for (std::size_t i = 0; i < u.size(); ++i) {
      bytes[2 * i] = static_cast<char>(u[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(u[i] >> 8);
    }
    stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  }
}

// n characters from the stream; a count the rest of the stream cannot hold (or one past what
// one read takes) raises EReadError before anything is allocated.
template <class S>
S fromStream(TStream* stream, std::int64_t n) {
  if (n <= 0) return S();
  // Computed in 64 bits, so doubling a large 32-bit count cannot wrap before the checks below.
  const std::int64_t bytes = n * static_cast<std::int64_t>(sizeof(CharOf<S>));
  const std::int64_t remaining = stream->Size() - stream->Position();
  if (bytes > remaining || bytes > INT_MAX) throw EReadError("Stream read error");
  std::string raw(static_cast<std::size_t>(bytes), '\0');
  stream->ReadBuffer(raw.data(), static_cast<int>(bytes));
  if constexpr (sizeof(CharOf<S>) == 1) {
    return AnsiString(std::move(raw));
  } else {
    std::u16string out(static_cast<std::size_t>(n), 0);
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<char16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                     (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
    return UnicodeString(std::move(out));
  }
}

template <class S>
void writeCounted(TStream* stream, const S& s) {
  // The count is in characters, not bytes: a wide text of 3 characters is stored as 4 bytes of
  // count and 6 of text.
  KWOWriteLE32(stream, static_cast<std::uint32_t>(s.Length()));
  toStream(s, stream);
}

template <class S>
bool readCounted(TStream* stream, S& s) {
  // Read as signed, so a count with the top bit set is refused here, before fromStream would take
  // it for an empty text. Failures leave by exception, so the return value is true whenever there
  // is one.
  const auto n = static_cast<std::int32_t>(KWOReadLE32(stream));
  if (n < 0) throw Exception("Invalid AnsiString header read from the stream");
  s = fromStream<S>(stream, n);
  return true;
}

// Because this cannot return, KWOAnsiH2D may call it from a branch that leaves its digit unset.
[[noreturn]] void notAnInteger(const AnsiString& text) {
  throw EConvertError(Format("'%s' is not a valid integer value", text));
}

}  // namespace

// ---- Padding, filling, centring ------------------------------------------------------------

AnsiString KWOAnsiAddCharL(const AnsiString& s, char c, int n) { return addChar(s, c, n, true); }
AnsiString KWOAnsiAddCharR(const AnsiString& s, char c, int n) { return addChar(s, c, n, false); }
AnsiString KWOAnsiAddSpaceL(const AnsiString& s, int n) { return addChar(s, ' ', n, true); }
AnsiString KWOAnsiAddSpaceR(const AnsiString& s, int n) { return addChar(s, ' ', n, false); }
AnsiString KWOAnsiAddZeroL(const AnsiString& s, int n) { return addChar(s, '0', n, true); }
AnsiString KWOAnsiAddZeroR(const AnsiString& s, int n) { return addChar(s, '0', n, false); }
UnicodeString KWOWideAddCharL(const UnicodeString& s, char16_t c, int n) { return addChar(s, c, n, true); }
UnicodeString KWOWideAddCharR(const UnicodeString& s, char16_t c, int n) { return addChar(s, c, n, false); }
UnicodeString KWOWideAddSpaceL(const UnicodeString& s, int n) { return addChar(s, u' ', n, true); }
UnicodeString KWOWideAddSpaceR(const UnicodeString& s, int n) { return addChar(s, u' ', n, false); }
UnicodeString KWOWideAddZeroL(const UnicodeString& s, int n) { return addChar(s, u'0', n, true); }
UnicodeString KWOWideAddZeroR(const UnicodeString& s, int n) { return addChar(s, u'0', n, false); }

AnsiString KWOAnsiFillString(char c, int n) { return fill<AnsiString>(c, n); }
AnsiString KWOAnsiMakeSpace(int n) { return fill<AnsiString>(' ', n); }
UnicodeString KWOWideFillString(char16_t c, int n) { return fill<UnicodeString>(c, n); }
UnicodeString KWOWideMakeSpace(int n) { return fill<UnicodeString>(u' ', n); }

AnsiString KWOAnsiMakeString(const AnsiString& s, int n) {
  if (s.IsEmpty() || n < 1) return AnsiString();  // (no loop of n rounds that adds nothing)
  std::string out;
  out.reserve(s.Bytes().size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s.Bytes();
  return AnsiString(std::move(out));
}

AnsiString KWOAnsiCenterString(const AnsiString& s, int width) { return center(s, width); }
UnicodeString KWOWideCenterString(const UnicodeString& s, int width) { return center(s, width); }

int KWOAnsiCount(const AnsiString& s, char c) { return count(s, c); }
int KWOWideCount(const UnicodeString& s, char16_t c) { return count(s, c); }
int KWOAnsiBackPos(const AnsiString& s, char c) { return backPos(s, c); }
int KWOWideBackPos(const UnicodeString& s, char16_t c) { return backPos(s, c); }

bool KWOAnsiEmpty(const AnsiString& s) { return empty(s); }
bool KWOWideEmpty(const UnicodeString& s) { return empty(s); }
AnsiString KWOAnsiTrimL(const AnsiString& s) { return s.TrimLeft(); }
AnsiString KWOAnsiTrimR(const AnsiString& s) { return s.TrimRight(); }
AnsiString KWOAnsiTrim(const AnsiString& s) { return s.Trim(); }
UnicodeString KWOWideTrimL(const UnicodeString& s) { return s.TrimLeft(); }
UnicodeString KWOWideTrimR(const UnicodeString& s) { return s.TrimRight(); }
UnicodeString KWOWideTrim(const UnicodeString& s) { return s.Trim(); }

// ---- Parts, delimiters, positions ----------------------------------------------------------

AnsiString KWOAnsiGetFirstString(const AnsiString& s, char c) { return part(s, c, false, false); }
AnsiString KWOAnsiGetRightTrimmedString(const AnsiString& s, char c) { return part(s, c, true, false); }
AnsiString KWOAnsiGetSecondString(const AnsiString& s, char c) { return part(s, c, false, true); }
AnsiString KWOAnsiGetLastString(const AnsiString& s, char c) { return part(s, c, true, true); }
UnicodeString KWOWideGetFirstString(const UnicodeString& s, char16_t c) { return part(s, c, false, false); }
UnicodeString KWOWideGetRightTrimmedString(const UnicodeString& s, char16_t c) { return part(s, c, true, false); }
UnicodeString KWOWideGetSecondString(const UnicodeString& s, char16_t c) { return part(s, c, false, true); }
UnicodeString KWOWideGetLastString(const UnicodeString& s, char16_t c) { return part(s, c, true, true); }

AnsiString KWOAnsiAddDelimiter(const AnsiString& s, char c) { return addDelimiter(s, c); }
UnicodeString KWOWideAddDelimiter(const UnicodeString& s, char16_t c) { return addDelimiter(s, c); }
AnsiString KWOAnsiReplaceChar(const AnsiString& s, char a, char b) { return replaceChar(s, a, b); }
UnicodeString KWOWideReplaceChar(const UnicodeString& s, char16_t a, char16_t b) { return replaceChar(s, a, b); }
AnsiString KWOAnsiSlashAdd(const AnsiString& s) { return slashAdd(s); }
AnsiString KWOAnsiSlashRemove(const AnsiString& s) { return slashRemove(s); }
UnicodeString KWOWideSlashAdd(const UnicodeString& s) { return slashAdd(s); }
UnicodeString KWOWideSlashRemove(const UnicodeString& s) { return slashRemove(s); }
// Windows-1251 has no double-byte lead bytes, so the 8-bit scan needs no skipping.
int KWOAnsiScanToNumber(const AnsiString& s) { return scanToNumber(s); }
int KWOWideScanToNumber(const UnicodeString& s) { return scanToNumber(s); }

int KWOAnsiPosEx(const AnsiString& sub, const AnsiString& s, int start) { return posEx(sub, s, start); }
int KWOWidePosEx(const UnicodeString& sub, const UnicodeString& s, int start) { return posEx(sub, s, start); }
int KWOAnsiLastPos(const AnsiString& sub, const AnsiString& s) { return lastPos(sub, s); }
int KWOWideLastPos(const UnicodeString& sub, const UnicodeString& s) { return lastPos(sub, s); }
bool KWOAnsiContainsAt(const AnsiString& s, int position, const AnsiString& sub) { return containsAt(s, position, sub); }
bool KWOWideContainsAt(const UnicodeString& s, int position, const UnicodeString& sub) {
  return containsAt(s, position, sub);
}
bool KWOAnsiStrStartsWith(const char* text, const char* prefix) { return startsWith(text, prefix); }
bool KWOWideStrStartsWith(const char16_t* text, const char16_t* prefix) { return startsWith(text, prefix); }

AnsiString KWOAnsiReplaceStr(const AnsiString& s, const AnsiString& oldText, const AnsiString& newText) {
  if (oldText.IsEmpty()) return s;
  // Searched in upper case (one byte for one byte), replaced in the original text.
  const std::string hay = AnsiUpperCase(s).Bytes(), needle = AnsiUpperCase(oldText).Bytes();
  const std::string& src = s.Bytes();
  std::string out;
  std::size_t from = 0;
  // The search resumes behind the match in the original text, so what was just inserted is not
  // searched again. Replacing "ONE" by "1" in "One one" finds matches at 0 and 4 and gives "1 1".
  for (std::size_t at; (at = hay.find(needle, from)) != npos; from = at + needle.size()) {
    out.append(src, from, at - from);
    out += newText.Bytes();
  }
  out.append(src, from, npos);
  return AnsiString(std::move(out));
}

UnicodeString KWOWideReplaceStr(const UnicodeString& s, const UnicodeString& oldText, const UnicodeString& newText) {
  return KWOWideStringReplace(s, oldText, newText, {wrfReplaceAll, wrfIgnoreCase});
}

bool KWOAnsiReplace(AnsiString& s, const AnsiString& oldText, const AnsiString& newText) {
  return replaceFirst(s, oldText, newText);
}
bool KWOWideReplace(UnicodeString& s, const UnicodeString& oldText, const UnicodeString& newText) {
  return replaceFirst(s, oldText, newText);
}
AnsiString KWOAnsiExtractStr(AnsiString& s, int position, int n) { return extract(s, position, n); }
UnicodeString KWOWideExtractStr(UnicodeString& s, int position, int n) { return extract(s, position, n); }

// ---- Case ----------------------------------------------------------------------------------

AnsiString KWOAnsiUpperCase(const AnsiString& s) { return AnsiUpperCase(s); }
AnsiString KWOAnsiLowerCase(const AnsiString& s) { return AnsiLowerCase(s); }
UnicodeString KWOWideUpperCase(const UnicodeString& s) { return KWOUnicodeUpper(s); }
UnicodeString KWOWideLowerCase(const UnicodeString& s) { return KWOUnicodeLower(s); }
char KWOAnsiUpperCaseChar(char c) { return Cp1251Upper(c); }
char KWOAnsiLowerCaseChar(char c) { return Cp1251Lower(c); }
char16_t KWOWideUpperCaseChar(char16_t c) { return KWOUnicodeUpperChar(c); }
char16_t KWOWideLowerCaseChar(char16_t c) { return KWOUnicodeLowerChar(c); }

// ---- Coded strings -------------------------------------------------------------------------

AnsiString KWOAnsiCodeString(std::span<const AnsiString> items, int last, char separator) {
  return codeItems<AnsiString>(items, last, separator, [](const AnsiString& s) { return s; });
}
AnsiString KWOAnsiCodeInt(std::span<const int> items, int last, char separator) {
  return codeItems<AnsiString>(items, last, separator, [](int v) { return IntToStr(v); });
}
UnicodeString KWOWideCodeString(std::span<const UnicodeString> items, int last, char16_t separator) {
  return codeItems<UnicodeString>(items, last, separator, [](const UnicodeString& s) { return s; });
}
UnicodeString KWOWideCodeInt(std::span<const int> items, int last, char16_t separator) {
  return codeItems<UnicodeString>(items, last, separator, [](int v) { return UnicodeString(IntToStr(v)); });
}

int KWOAnsiGetCodedCount(const AnsiString& s, char separator) { return codedCount(s, separator); }
int KWOWideGetCodedCount(const UnicodeString& s, char16_t separator) { return codedCount(s, separator); }
AnsiString KWOAnsiGetCodedString(const AnsiString& s, char separator, int n) { return codedString(s, separator, n); }
UnicodeString KWOWideGetCodedString(const UnicodeString& s, char16_t separator, int n) {
  return codedString(s, separator, n);
}

int KWOAnsiGetCodedInt(const AnsiString& s, char separator, int n) {
  const AnsiString field = codedString(s, separator, n);
  // A missing or empty field gives -1, which cannot be told from a stored -1; other text goes to
  // StrToInt.
  return field.IsEmpty() ? -1 : StrToInt(field);
}
int KWOWideGetCodedInt(const UnicodeString& s, char16_t separator, int n) {
  const UnicodeString field = codedString(s, separator, n);
  return field.IsEmpty() ? -1 : StrToInt(AnsiString(field));
}

void KWOAnsiSetCodedString(AnsiString& s, const AnsiString& value, char separator, int n) {
  setCodedString(s, value, separator, n);
}
void KWOWideSetCodedString(UnicodeString& s, const UnicodeString& value, char16_t separator, int n) {
  setCodedString(s, value, separator, n);
}

// ---- Lists ---------------------------------------------------------------------------------

namespace {

// The list routines over a TStrings (8-bit items) or a TKWOWideStrings (wide items).
template <class List>
bool removeEmptyLines(List* list) {
  if (!list) return false;
  list->BeginUpdate();
  // Runs on the way out even if a list call throws, so BeginUpdate is paired with its EndUpdate.
  const TScopeExit endUpdate([&] { list->EndUpdate(); });
  // Goes backwards, because a deletion then moves only items already visited.
  for (int i = list->Count() - 1; i >= 0; --i)
    if (list->Get(i).Trim().IsEmpty()) list->Delete(i);
  // True means that there was a list, not that a line was removed.
  return true;
}

template <class S, class List>
void parseToList(const S& text, CharOf<S> separator, List* list) {
  // An empty text returns before Clear, so the list keeps the items it had.
  if (!list || text.IsEmpty()) return;
  list->Clear();
  const StdOf<S>& u = U(text);
  std::size_t from = 0;
  for (std::size_t at; (at = u.find(separator, from)) != npos; from = at + 1)
    list->Add(Make<S>(u.substr(from, at - from)));
  // A trailing separator adds no empty item: "a;b;" gives two items, although codedCount reports
  // three fields. An empty field in the middle is kept.
  if (from < u.size()) list->Add(Make<S>(u.substr(from)));
}

}  // namespace

bool KWOAnsiRemoveEmptyLines(TStrings* list) { return removeEmptyLines(list); }
bool KWOWideRemoveEmptyLines(TKWOWideStrings* list) { return removeEmptyLines(list); }
void KWOAnsiParseToStrList(const AnsiString& text, char separator, TStrings* list) {
  parseToList(text, separator, list);
}
void KWOWideParseToStrList(const UnicodeString& text, char16_t separator, TKWOWideStrings* list) {
  parseToList(text, separator, list);
}

namespace {

// The divisors of n as the right-aligned texts sort them.
std::vector<std::string> divisors(int n) {
  // Values are padded to six characters and sorted as text, which equals numeric order up to that
  // width; longer values sort by their leading digits. The set also drops the repeated root of a
  // square. For 12 the pairs are 1 and 12, 2 and 6, 3 and 4, and the result is 1, 2, 3, 4, 6, 12.
  // An n below 2 does not enter the loop and gives nothing.
  std::set<std::string> sorted;
  auto add = [&](int v) {
    std::string s = std::to_string(v);
    if (s.size() < 6) s.insert(0, 6 - s.size(), ' ');
    sorted.insert(s);
  };
  // A pair (i, q) with i >= q repeats an earlier pair, so the search can end at the root.
  for (int i = 1; i <= n / 2 && static_cast<std::int64_t>(i) * i <= n; ++i) {
    if (n % i) continue;
    const int q = n / i;
    add(i);
    add(q);
    if (i >= q) break;
  }
  std::vector<std::string> out;
  // The padding served the sorting alone and is taken off again.
  for (const std::string& s : sorted) out.push_back(s.substr(s.find_first_not_of(' ')));
  return out;
}

template <class S, class List>
void fillDivisors(List* list, int n) {
  if (!list) return;
  list->Clear();
  for (const std::string& s : divisors(n)) list->Add(S(AnsiString(s)));
}

}  // namespace

void KWOAnsiGetDivider(TStrings* list, int n) { fillDivisors<AnsiString>(list, n); }
void KWOWideGetDivider(TKWOWideStrings* list, int n) { fillDivisors<UnicodeString>(list, n); }

// ---- Streams -------------------------------------------------------------------------------

void KWOAnsiStringToStream(const AnsiString& s, TStream* stream) { toStream(s, stream); }
AnsiString KWOAnsiStreamToString(TStream* stream, int n) { return fromStream<AnsiString>(stream, n); }
void KWOWideStringToStream(const UnicodeString& s, TStream* stream) { toStream(s, stream); }
UnicodeString KWOWideStreamToString(TStream* stream, int n) { return fromStream<UnicodeString>(stream, n); }
void KWOAnsiWriteStringToStream(TStream* stream, const AnsiString& s) { writeCounted(stream, s); }
bool KWOAnsiReadStringFromStream(TStream* stream, AnsiString& s) { return readCounted(stream, s); }
void KWOWideWriteStringToStream(TStream* stream, const UnicodeString& s) { writeCounted(stream, s); }
bool KWOWideReadStringFromStream(TStream* stream, UnicodeString& s) { return readCounted(stream, s); }

// ---- Hexadecimal and comparison ------------------------------------------------------------

int KWOAnsiH2D(const AnsiString& s) {
  std::string_view t = s.View();
  // The '$' has to be the very first character, since it is removed before the trimming; blanks
  // after it are accepted.
  if (!t.empty() && t[0] == '$') t.remove_prefix(1);
  const AnsiString trimmed = KWOAnsiTrim(AnsiString(std::string(t)));
  // From here on t points into trimmed, which therefore has to be a named variable that outlives
  // the scan.
  t = trimmed.View();
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // Eight digits fill 32 bits exactly, so the loop cannot lose any. "$1F" gives 1 * 16 + 15 = 31,
  // and "FFFFFFFF" gives -1.
  if (t.empty() || t.size() > 8) notAnInteger(s);
  std::uint32_t value = 0;
  for (char c : t) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (Cp1251Upper(c) >= 'A' && Cp1251Upper(c) <= 'F') digit = Cp1251Upper(c) - 'A' + 10;
    else notAnInteger(s);
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // Negated while unsigned, where wrapping is defined; "-1F" gives -31.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

int KWOAnsiH2DDef(const AnsiString& s, int fallback) {
  try {
    return KWOAnsiH2D(s);
  } catch (const EConvertError&) {
    return fallback;
  }
}

int KWOWideH2D(const UnicodeString& s) { return KWOAnsiH2D(AnsiString(s)); }
int KWOWideH2DDef(const UnicodeString& s, int fallback) { return KWOAnsiH2DDef(AnsiString(s), fallback); }

int KWOAnsiCompareStr(const AnsiString& a, const AnsiString& b) { return CompareStr(a, b); }
bool KWOAnsiSameText(const AnsiString& a, const AnsiString& b) { return AnsiSameText(a, b); }

// ---- Scrambler and 6-bit text --------------------------------------------------------------

namespace {

AnsiString scramble(const AnsiString& s, std::uint32_t key, bool encode) {
  std::string out = s.Bytes();
  for (char& ch : out) {
    const auto in = static_cast<std::uint8_t>(ch);
    const auto o = static_cast<std::uint8_t>(in ^ ((key >> 8) & 0xFF));
    ch = static_cast<char>(o);
    // The next key depends on the encoded byte, which is the output when encoding and the input
    // when decoding, so both directions run through the same keys. With key 256 the byte 41 hex
    // becomes 40 hex, and the next key is (64 + 256) * 61189 + 49530 = 19630010; decoding 40 hex
    // with key 256 gives 41 hex and the same next key.
    key = (static_cast<std::uint32_t>(encode ? o : in) + key) * 61189u + 49530u;
  }
  return AnsiString(std::move(out));
}

}  // namespace

AnsiString KWOAnsiEncode(const AnsiString& s, std::uint32_t key) { return scramble(s, key, true); }
AnsiString KWOAnsiDecode(const AnsiString& s, std::uint32_t key) { return scramble(s, key, false); }

AnsiString KWOAnsiEncode64(const AnsiString& s) {
  std::string data = s.Bytes();
  // 2 - ((length - 1) mod 3) blanks, the remainder truncated towards zero: an empty text gets 3.
  const int length = static_cast<int>(data.size());
  data.append(static_cast<std::size_t>(2 - (length - 1) % 3), ' ');
  std::string out = std::to_string(length) + ":";
  // Three bytes become four characters of 6 bits each, from '0' (0) to 'o' (63), so this is not
  // the usual Base64 alphabet. "A" is padded to the bytes 41 20 20 hex, which split into 16, 18, 0
  // and 32; the result is "1:@B0P". The length in front lets the decoder cut the padding off.
  for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
    const std::uint32_t v = (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i])) << 16) |
                            (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i + 1])) << 8) |
                            static_cast<std::uint8_t>(data[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += static_cast<char>(((v >> shift) & 0x3F) + 48);
  }
  return AnsiString(std::move(out));
}

bool KWOAnsiTryDecode64(const AnsiString& text, AnsiString& s) {
  const std::string_view t = text.View();
  const std::size_t colon = t.find(':');
  // With ten digits at most, length stays far inside 64 bits.
  if (colon == std::string_view::npos || colon == 0 || colon > 10) return false;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    length = length * 10 + static_cast<std::uint64_t>(t[i] - '0');
  }
  const std::string_view body = t.substr(colon + 1);
  // The stated length must fit into what the body can hold, so the resize at the end can only
  // shorten the text, never extend it.
  if (body.size() % 4 || length > body.size() / 4 * 3) return false;
  std::string out;
  out.reserve(body.size() / 4 * 3);
  for (std::size_t i = 0; i < body.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = body[i + k];
      if (c < '0' || c > 'o') return false;
      v = (v << 6) | static_cast<std::uint32_t>(c - 48);
    }
    // Each cast keeps the low byte of the shifted value, so "@B0P" gives back 41 20 20 hex, and a
    // length of 1 then leaves "A".
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
  }
  out.resize(static_cast<std::size_t>(length));
  // Assigned at the very end, so a refused text leaves s as it was.
  s = AnsiString(std::move(out));
  return true;
}

AnsiString KWOAnsiDecode64(const AnsiString& text) {
  AnsiString s;
  // A refused text and an encoded empty text both come back empty; KWOAnsiTryDecode64 tells them
  // apart.
  return KWOAnsiTryDecode64(text, s) ? s : AnsiString();
}

// ---- Character classes ---------------------------------------------------------------------

namespace {

TKWOUnicodeCategory categoryOf1251(char c) { return KWOWideGetCharCategory(Cp1251ToUtf16(std::string_view(&c, 1))[0]); }
// Relies on the letter categories coming first in TKWOUnicodeCategory, with ukLo the last of them.
bool isLetterCategory(TKWOUnicodeCategory k) { return k <= ukLo; }

}  // namespace

bool KWOAnsiIsSpace(char ch) {
  const auto c = static_cast<std::uint8_t>(ch);
  // Punctuation and control characters count as well as blanks. Left out are the digits, the Latin
  // letters, '_' (95), '~' (126), 127, and the codes from 128 up except 166.
  return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 || (c >= 123 && c <= 125) || c == 166;
}

char KWOAnsiUpperChar(char c) { return KWOAnsiIsSpace(c) ? c : Cp1251Upper(c); }
bool KWOAnsiIsAlpha(char c) { return isLetterCategory(categoryOf1251(c)); }
bool KWOAnsiIsAlphaNumeric(char c) {
  const TKWOUnicodeCategory k = categoryOf1251(c);
  return isLetterCategory(k) || k == ukNd;
}
bool KWOAnsiIsNumeric(char c) { return KWOAnsiIsAlphaNumeric(c) && !KWOAnsiIsAlpha(c); }
bool KWOAnsiIsNumericStr(const AnsiString& s) {
  // An empty text passes, because no character fails the test.
  return std::all_of(s.Bytes().begin(), s.Bytes().end(), [](char c) { return KWOAnsiIsNumeric(c); });
}

bool KWOIsCharAlpha(char16_t c) { return isLetterCategory(KWOWideGetCharCategory(c)); }
bool KWOIsCharAlphaNumeric(char16_t c) {
  const TKWOUnicodeCategory k = KWOWideGetCharCategory(c);
  return isLetterCategory(k) || k == ukNd;
}
bool KWOIsCharUpper(char16_t c) { return KWOWideGetCharCategory(c) == ukLu; }
bool KWOIsCharLower(char16_t c) { return KWOWideGetCharCategory(c) == ukLl; }

UnicodeString KWOSetString(const char16_t* buffer, int length) {
  UnicodeString s;
  KWOWideSetString(s, buffer, length);
  return s;
}

int KWOStrLen(const char16_t* text) { return KWOWideStrLen(text); }

UnicodeString KWOCharArrayToString(const char16_t* array, int length) {
  if (!array || length <= 0) return UnicodeString();
  // Stops at the first zero or at length, so a full array without a terminator is not read beyond
  // its end.
  int n = 0;
  while (n < length && array[n]) ++n;
  return UnicodeString(array, n);
}

// ---- Mask, currency, grouping --------------------------------------------------------------

bool KWOCheckWildCardMask(const UnicodeString& mask, const UnicodeString& text) {
  if (mask.IsEmpty()) return true;
  // Only a star at the very start or end acts as a wildcard: "ab*" tests the beginning, "*ab" the
  // end, "*ab*" looks anywhere, and a mask without either must equal the whole text. Both sides
  // are put in upper case, so case does not matter. A mask of stars alone is empty after the
  // erasing and matches any text.
  const bool s = mask[1] == u'*', e = mask[mask.Length()] == u'*';
  std::u16string m = KWOUnicodeUpper(mask).Units();
  if (s || e) std::erase(m, u'*');
  if (m.empty()) return true;
  const std::u16string t = KWOUnicodeUpper(text).Units();
  if (s && e) return t.find(m) != npos;
  if (e) return t.starts_with(m);
  if (s) return t.ends_with(m);
  return t == m;
}

TKWOCurrency KWOPrettyStrToCurr(const UnicodeString& text) {
  const TKWOFormatSettings& fs = KWOFormatSettings();
  const std::u16string currency = Cp1251ToUtf16(fs.CurrencyString.View());
  const char16_t thousand = Cp1251ToUtf16(std::string_view(&fs.ThousandSeparator, 1))[0];
  const char16_t decimal = Cp1251ToUtf16(std::string_view(&fs.DecimalSeparator, 1))[0];
  const std::u16string_view t = text.View();
  // The value is kept as a whole number of ten-thousandths, so a digit before the separator adds d
  // * 10000 and those after it add d times 1000, 100, 10 and 1. With '.' as the decimal separator
  // "(12.5)" sets negative, reaches 120000, adds 5000 and ends at ')', giving -125000, which
  // stands for -12.5. A text without digits gives 0.
  TKWOCurrency r = 0;
  TKWOCurrency weight = 0;  // of the next fraction digit, in ten-thousandths
  bool fraction = false, digits = false, negative = false, currencySeen = false;
  for (std::size_t i = 0; i < t.size();) {
    const char16_t c = t[i];
    // Tested before the single characters, because a currency text such as "р." holds a '.' that
    // could be taken for the decimal separator. One occurrence is skipped; a second is read
    // character by character.
    if (!currencySeen && !currency.empty() && t.substr(i).starts_with(currency)) {
      currencySeen = true;
      if (digits && negative) break;
      i += currency.size();
      continue;
    }
    if (c == u'(' || c == u'-') {
      // A sign after the digits ("12-") still makes the value negative, and ends the text.
      negative = true;
      if (digits) break;
    } else if (c >= u'0' && c <= u'9') {
      digits = true;
      const int d = c - u'0';
      if (!fraction) {
        // The largest r that still leaves room for r * 10 plus a digit 9 worth 90000; beyond it
        // the text is refused instead of overflowing.
        if (r > (INT64_MAX - 90000) / 10)
          throw EConvertError(Format("'%s' is not a valid currency value", AnsiString(text)));
        r = r * 10 + d * 10000;
      } else if (weight > 0) {  // a fifth and later decimal is ignored
        r += d * weight;
        weight /= 10;
      }
    } else if (c == thousand) {
    } else if (c == decimal) {
      // A second decimal separator ends the number, and what was read before it counts.
      if (fraction) break;
      fraction = true;
      weight = 1000;
      digits = true;
    } else if (c > 32) {
      // Another character above the blank ends the number too, while blanks and control characters
      // are skipped.
      break;
    }
    ++i;
  }
  return negative ? -r : r;
}

UnicodeString KWOIntToStrFmt(int value) {
  const std::string digits = std::to_string(value);
  // The sign is set aside on the text, not by negating the value, so the smallest int works as
  // well.
  const std::size_t first = (value < 0) ? 1 : 0;
  std::string out = digits.substr(0, first);
  const std::size_t n = digits.size() - first;
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes in where the digits still to come are a multiple of three: 1234567 has 7
    // digits, so it falls before indexes 1 and 4 and gives 1, 234 and 567.
    if (i > 0 && (n - i) % 3 == 0) out += KWOFormatSettings().ThousandSeparator;
    out += digits[first + i];
  }
  return UnicodeString(AnsiString(std::move(out)));
}

#if !defined(_WIN32)
TKWOFormatSettings& KWOFormatSettings() {
  // One object shared by all callers: a change through the returned reference affects later
  // conversions in both directions.
  static TKWOFormatSettings settings{';', '\xA0', '.', "р."_a};
  return settings;
}
#endif

// ---- Point, rectangle and font texts -------------------------------------------------------

namespace {

// The separators a stored text may use: the locale's list separator first, then ',' and ';'
// (texts written under another locale).
std::vector<char> listSeparators() {
  const char ls = KWOFormatSettings().ListSeparator;
  // The order matters, because the readers below take the first separator that fits the text.
  std::vector<char> out{ls};
  for (char c : {',', ';'})
    if (c != ls) out.push_back(c);
  return out;
}

// The fields of s split at the first of those separators that gives exactly `fields` of them;
// none when no separator does.
std::vector<AnsiString> splitFields(const AnsiString& s, std::size_t fields) {
  for (char sep : listSeparators()) {
    TStringList parts;
    // Parsing drops a trailing empty field, so "1;2;3;" counts as three fields and does not make a
    // rectangle.
    KWOAnsiParseToStrList(s, sep, &parts);
    if (static_cast<std::size_t>(parts.Count()) != fields) continue;
    std::vector<AnsiString> out;
    for (int i = 0; i < parts.Count(); ++i) out.push_back(parts.Get(i));
    return out;
  }
  return {};
}

}  // namespace

AnsiString KWOAnsiPointToString(const TPoint& p) {
  return IntToStr(p.x) + KWOFormatSettings().ListSeparator + IntToStr(p.y);
}

TPoint KWOAnsiStringToPoint(const AnsiString& s) {
  for (char sep : listSeparators()) {
    const int at = s.Pos(AnsiString(sep));
    // Something must follow the separator, or the next one is tried. "10;20" has its separator at
    // 3 and gives 10 and 20; a part that is no number becomes 0.
    if (at >= 1 && at <= s.Length() - 1)
      return TPoint(StrToIntDef(KWOAnsiTrim(s.SubString(1, at - 1)), 0),
                    StrToIntDef(KWOAnsiTrim(s.SubString(at + 1, s.Length())), 0));
  }
  return TPoint(0, 0);
}

AnsiString KWOAnsiRectToString(const TRect& r) {
  const int v[4] = {r.Left, r.Top, r.Right, r.Bottom};
  return KWOAnsiCodeInt(v, 3, KWOFormatSettings().ListSeparator);
}

TRect KWOAnsiStringToRect(const AnsiString& s) {
  const std::vector<AnsiString> f = splitFields(s, 4);
  // A text that does not split into four fields cannot be told from a stored rectangle of zeros.
  if (f.size() != 4) return TRect(0, 0, 0, 0);
  return TRect(StrToIntDef(f[0], 0), StrToIntDef(f[1], 0), StrToIntDef(f[2], 0), StrToIntDef(f[3], 0));
}

AnsiString KWOAnsiFontToString(const TKWOFontText& font) {
  // The order here is the stored format: KWOAnsiStringToFont reads the fields by the same indexes,
  // so the two must change together.
  const AnsiString f[7] = {font.Name,
                           IntToStr(font.Size),
                           ColorToString(font.Color),
                           font.Bold ? "1" : "0",
                           font.Italic ? "1" : "0",
                           font.Underline ? "1" : "0",
                           font.StrikeOut ? "1" : "0"};
  return KWOAnsiCodeString(f, 6, KWOFormatSettings().ListSeparator);
}

bool KWOAnsiStringToFont(const AnsiString& s, TKWOFontText& font) {
  const std::vector<AnsiString> f = splitFields(s, 7);
  if (f.size() != 7) return false;
  // Filled apart from font, so a text that throws part way leaves the caller's value whole.
  TKWOFontText result;
  result.Name = f[0];
  // An unreadable size becomes 10, and an unreadable style flag below counts as off, so neither
  // refuses the text.
  result.Size = StrToIntDef(f[1], 10);
  result.Color = StringToColor(f[2]);
  result.Bold = StrToIntDef(f[3], 0) != 0;
  result.Italic = StrToIntDef(f[4], 0) != 0;
  result.Underline = StrToIntDef(f[5], 0) != 0;
  result.StrikeOut = StrToIntDef(f[6], 0) != 0;
  font = result;
  return true;
}
