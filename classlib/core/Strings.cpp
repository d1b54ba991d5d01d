// AnsiString, UnicodeString, Exception and the text routines.
#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// For an empty string the range reads 1..0, as no index is valid.
[[noreturn]] void raiseIndex(int index, int length) {
  throw ERangeError(Format("String index %d out of range 1..%d", index, length));
}

// Clamps a 1-based (index, count) pair to the string, as SubString does.
template <class S>
S subString(const S& s, int index, int count) {
  const int length = static_cast<int>(s.size());
  if (index < 1) {
    // Positions before the string use up part of the count: index -1 with count 4 on "abcdef"
    // becomes index 1 with count 2 and gives "ab".
    count += index - 1;
    index = 1;
  }
  if (count <= 0 || index > length) return S();
  // length - index + 1 characters remain from index on: 2 for index 5 in "abcdef". The subtraction
  // also keeps a very large count from running past the end.
  count = std::min(count, length - index + 1);
  return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

template <class S>
void deleteRange(S& s, int index, int count) {
  const int length = static_cast<int>(s.size());
  // Unlike subString, an index below 1 is not shifted into the string; nothing is deleted. Only
  // the count is clamped.
  if (index < 1 || index > length || count <= 0) return;
  count = std::min(count, length - index + 1);
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

template <class S>
void insertAt(S& s, const S& what, int index) {
  const int length = static_cast<int>(s.size());
  // An index below 1 inserts at the front, and one beyond length + 1 appends.
  index = std::clamp(index, 1, length + 1);
  s.insert(static_cast<std::size_t>(index - 1), what);
}

template <class S>
int findPos(const S& s, const S& sub) {
  // The library's find reports an empty string at offset 0, which would come out as position 1.
  if (sub.empty()) return 0;
  auto at = s.find(sub);
  return at == S::npos ? 0 : static_cast<int>(at) + 1;
}

template <class Ch>
bool blank(Ch c) {
  // Where char is signed, Cyrillic bytes are negative and would pass as blanks without the
  // unsigned cast.
  return static_cast<std::make_unsigned_t<Ch>>(c) <= ' ';
}

template <class S>
S trimmed(const S& s, bool left, bool right) {
  // b and e bound a half-open range. In an all-blank string they meet, neither loop passes the
  // other, and the result is empty.
  std::size_t b = 0, e = s.size();
  if (left)
    while (b < e && blank(s[b])) ++b;
  if (right)
    while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reduces memcmp's result, of which only the sign is defined, to -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // memcmp is skipped for zero bytes, since an empty view may hold a null pointer.
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return sign(c);
  // When the common part is equal the shorter string comes first: "ab" before "abc".
  return (a.size() > b.size()) - (a.size() < b.size());
}

template <class Fold>
int compareFolded(std::string_view a, std::string_view b, Fold fold) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned after folding, so Cyrillic letters sort after Latin ones.
    // Folding to upper case also decides where punctuation falls: '_' (95) comes after 'b', which
    // is compared as 'B' (66).
    unsigned char x = static_cast<unsigned char>(fold(a[i])), y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return (a.size() > b.size()) - (a.size() < b.size());
}

// Upper and lower case ASCII letters lie 32 apart, as 'a' (97) and 'A' (65). Bytes outside the
// tested range, Cyrillic included, pass unchanged.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

// ---- AnsiString --------------------------------------------------------------------------------

AnsiString::AnsiString(const char* bytes) : s_(bytes ? bytes : "") {}
// A null pointer gives an empty string whatever the length, and a negative length counts as 0.
AnsiString::AnsiString(const char* bytes, int length) : s_(bytes ? std::string(bytes, std::max(length, 0)) : std::string()) {}
AnsiString::AnsiString(const char8_t* utf8)
    : s_(utf8 ? Utf8ToCp1251(reinterpret_cast<const char*>(utf8)) : std::string()) {}
AnsiString::AnsiString(const UnicodeString& text) : s_(Utf16ToCp1251(text.View())) {}

AnsiString AnsiString::FromUtf8(std::string_view utf8) { return AnsiString(Utf8ToCp1251(utf8)); }
// Without the max, a negative count would turn into a huge unsigned size.
AnsiString AnsiString::StringOfChar(char c, int count) { return AnsiString(std::string(std::max(count, 0), c)); }
std::string AnsiString::ToUtf8() const { return Cp1251ToUtf8(s_); }

char AnsiString::operator[](int index) const {
  if (index < 1 || index > Length()) raiseIndex(index, Length());
  return s_[static_cast<std::size_t>(index - 1)];
}
// The reference points into the string's own buffer, so a later change of length can invalidate
// it.
char& AnsiString::operator[](int index) {
  if (index < 1 || index > Length()) raiseIndex(index, Length());
  return s_[static_cast<std::size_t>(index - 1)];
}

AnsiString AnsiString::SubString(int index, int count) const { return AnsiString(subString(s_, index, count)); }
int AnsiString::Pos(const AnsiString& sub) const { return findPos(s_, sub.s_); }
AnsiString& AnsiString::Insert(const AnsiString& str, int index) { insertAt(s_, str.s_, index); return *this; }
AnsiString& AnsiString::Delete(int index, int count) { deleteRange(s_, index, count); return *this; }
// Growing the string pads it with zero bytes, which count in Length(); a negative length empties
// it.
AnsiString& AnsiString::SetLength(int length) { s_.resize(static_cast<std::size_t>(std::max(length, 0))); return *this; }

// delimiters is a set of single bytes, not a substring: for "a.b/c" and "./" the result is 4. It
// is 0 when none occurs.
int AnsiString::LastDelimiter(const AnsiString& delimiters) const {
  auto at = s_.find_last_of(delimiters.s_);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}
bool AnsiString::IsDelimiter(const AnsiString& delimiters, int index) const {
  // An index outside the string is simply not a delimiter, where operator[] would raise.
  if (index < 1 || index > Length()) return false;
  return delimiters.s_.find(s_[static_cast<std::size_t>(index - 1)]) != std::string::npos;
}

AnsiString AnsiString::Trim() const { return AnsiString(trimmed(s_, true, true)); }
AnsiString AnsiString::TrimLeft() const { return AnsiString(trimmed(s_, true, false)); }
AnsiString AnsiString::TrimRight() const { return AnsiString(trimmed(s_, false, true)); }
AnsiString AnsiString::UpperCase() const { return AnsiUpperCase(*this); }
AnsiString AnsiString::LowerCase() const { return AnsiLowerCase(*this); }
int AnsiString::AnsiCompare(const AnsiString& other) const { return AnsiCompareStr(*this, other); }
int AnsiString::AnsiCompareIC(const AnsiString& other) const { return AnsiCompareText(*this, other); }
int AnsiString::ToInt() const { return StrToInt(*this); }
int AnsiString::ToIntDef(int fallback) const { return StrToIntDef(*this, fallback); }
double AnsiString::ToDouble() const { return StrToFloat(*this); }

std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) {
  // Comparing with 0 turns the sign into an ordering. It agrees with operator==, as compareBytes
  // gives 0 only for equal lengths and equal bytes.
  return compareBytes(a.s_, b.s_) <=> 0;
}

// ---- UnicodeString -----------------------------------------------------------------------------

UnicodeString::UnicodeString(const char16_t* text) : s_(text ? text : u"") {}
UnicodeString::UnicodeString(const char16_t* text, int length)
    : s_(text ? std::u16string(text, std::max(length, 0)) : std::u16string()) {}
UnicodeString::UnicodeString(const char8_t* utf8)
    : s_(utf8 ? Utf8ToUtf16(reinterpret_cast<const char*>(utf8)) : std::u16string()) {}
UnicodeString::UnicodeString(const AnsiString& text) : s_(Cp1251ToUtf16(text.View())) {}
#if defined(_WIN32)
// On Windows wchar_t is a 16-bit UTF-16 unit, so the cast changes only the type.
UnicodeString::UnicodeString(const wchar_t* text)
    : s_(text ? reinterpret_cast<const char16_t*>(text) : u"") {}
#endif

UnicodeString UnicodeString::FromUtf8(std::string_view utf8) { return UnicodeString(Utf8ToUtf16(utf8)); }
UnicodeString UnicodeString::StringOfChar(char16_t c, int count) {
  return UnicodeString(std::u16string(std::max(count, 0), c));
}

// The index counts UTF-16 units, so a character stored as a surrogate pair takes two positions.
char16_t UnicodeString::operator[](int index) const {
  if (index < 1 || index > Length()) raiseIndex(index, Length());
  return s_[static_cast<std::size_t>(index - 1)];
}
char16_t& UnicodeString::operator[](int index) {
  if (index < 1 || index > Length()) raiseIndex(index, Length());
  return s_[static_cast<std::size_t>(index - 1)];
}
UnicodeString UnicodeString::SubString(int index, int count) const { return UnicodeString(subString(s_, index, count)); }
int UnicodeString::Pos(const UnicodeString& sub) const { return findPos(s_, sub.s_); }
UnicodeString& UnicodeString::Insert(const UnicodeString& str, int index) { insertAt(s_, str.s_, index); return *this; }
UnicodeString& UnicodeString::Delete(int index, int count) { deleteRange(s_, index, count); return *this; }
UnicodeString& UnicodeString::SetLength(int length) {
  s_.resize(static_cast<std::size_t>(std::max(length, 0)));
  return *this;
}
UnicodeString UnicodeString::Trim() const { return UnicodeString(trimmed(s_, true, true)); }
UnicodeString UnicodeString::TrimLeft() const { return UnicodeString(trimmed(s_, true, false)); }
UnicodeString UnicodeString::TrimRight() const { return UnicodeString(trimmed(s_, false, true)); }
UnicodeString UnicodeString::UpperCase() const {
  std::u16string r = s_;
  // Each unit is replaced by one unit, so the length and all positions stay the same.
  for (auto& c : r) c = Utf16Upper(c);
  return UnicodeString(std::move(r));
}
UnicodeString UnicodeString::LowerCase() const {
  std::u16string r = s_;
  for (auto& c : r) c = Utf16Lower(c);
  return UnicodeString(std::move(r));
}

// ---- Exceptions --------------------------------------------------------------------------------

Exception::Exception(const AnsiString& message) : message_(message), utf8_(message.ToUtf8()) {}

// Both copies must change together, or Message() and what() would disagree. A pointer obtained
// earlier from what() may no longer be valid after this.
void Exception::SetMessage(const AnsiString& message) {
  message_ = message;
  utf8_ = message.ToUtf8();
}

void Abort() { throw EAbort("Operation aborted"); }

// ---- Text routines -----------------------------------------------------------------------------

AnsiString Trim(const AnsiString& s) { return s.Trim(); }
AnsiString TrimLeft(const AnsiString& s) { return s.TrimLeft(); }
AnsiString TrimRight(const AnsiString& s) { return s.TrimRight(); }
UnicodeString Trim(const UnicodeString& s) { return s.Trim(); }

AnsiString UpperCase(const AnsiString& s) {
  std::string r = s.Bytes();
  for (auto& c : r) c = asciiUpper(c);
  return AnsiString(std::move(r));
}
AnsiString LowerCase(const AnsiString& s) {
  std::string r = s.Bytes();
  for (auto& c : r) c = asciiLower(c);
  return AnsiString(std::move(r));
}
AnsiString AnsiUpperCase(const AnsiString& s) {
  std::string r = s.Bytes();
  for (auto& c : r) c = Cp1251Upper(c);
  return AnsiString(std::move(r));
}
AnsiString AnsiLowerCase(const AnsiString& s) {
  std::string r = s.Bytes();
  for (auto& c : r) c = Cp1251Lower(c);
  return AnsiString(std::move(r));
}

int CompareStr(const AnsiString& a, const AnsiString& b) { return compareBytes(a.View(), b.View()); }
int CompareText(const AnsiString& a, const AnsiString& b) { return compareFolded(a.View(), b.View(), asciiUpper); }
bool SameText(const AnsiString& a, const AnsiString& b) { return CompareText(a, b) == 0; }
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return compareBytes(a.View(), b.View()); }
// Gives the same result as comparing the two AnsiUpperCase strings, without building them.
int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  return compareFolded(a.View(), b.View(), Cp1251Upper);
}
bool AnsiSameStr(const AnsiString& a, const AnsiString& b) { return a == b; }
bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
  // Folding works byte for byte, so strings of different length can never be equal and the
  // comparison is skipped.
  return a.Length() == b.Length() && AnsiCompareText(a, b) == 0;
}
// The argument order is the reverse of the member's: the text sought comes first.
int AnsiPos(const AnsiString& sub, const AnsiString& s) { return s.Pos(sub); }

AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
  std::string r(1, quote);
  for (char c : s.View()) {
    r += c;
    // Doubling an inner quote lets a reader tell it from the closing one: a"b becomes "a""b". An
    // empty string gives just the two quotes.
    if (c == quote) r += c;
  }
  r += quote;
  return AnsiString(std::move(r));
}
AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

AnsiString AnsiDequotedStr(const AnsiString& s, char quote) {
  std::string_view v = s.View();
  // Text that does not begin with the quote, or is too short to hold a pair, is returned as it is.
  if (v.size() < 2 || v.front() != quote) return s;
  std::string r;
  std::size_t i = 1;
  // The scan stops at the first quote that is not doubled, and whatever follows it is dropped:
  // "ab"cd gives ab.
  for (; i < v.size(); ++i) {
    if (v[i] == quote) {
      if (i + 1 < v.size() && v[i + 1] == quote) {
        r += quote;
        ++i;
      } else {
        break;  // closing quote
      }
    } else {
      r += v[i];
    }
  }
  // The break leaves i on the closing quote, so i reaches the end only when there was none. In
  // "ab"" the last two quotes count as a doubled one, so the text is returned unchanged.
  if (i >= v.size()) return s;  // unterminated: left as it is
  return AnsiString(std::move(r));
}

AnsiString StringReplaceAll(const AnsiString& s, const AnsiString& from, const AnsiString& to) {
  // An empty from would match at every position without moving on, and the loop would never end.
  if (from.IsEmpty()) return s;
  std::string r;
  std::string_view v = s.View();
  std::size_t at = 0;
  for (;;) {
    std::size_t hit = v.find(from.View(), at);
    if (hit == std::string_view::npos) break;
    r.append(v.substr(at, hit - at));
    r.append(to.View());
    // The search resumes after the match in the source, so inserted text is not scanned again:
    // replacing "a" by "aa" in "aba" gives "aabaa" and stops.
    at = hit + from.View().size();
  }
  // Adds what follows the last match, or the whole string when there was none.
  r.append(v.substr(at));
  return AnsiString(std::move(r));
}
