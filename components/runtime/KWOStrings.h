// The string toolbox of the component library.
//
// Most operations come as three routines: KWOAnsiX over 8-bit (Windows-1251) strings, KWOWideX
// over UTF-16 strings, and KWOX over the library's native string (UTF-16), which forwards to the
// wide one. The wide routine does on code units what the 8-bit one does on bytes. Positions are
// 1-based; 0 means "not found".
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Colors.h"
#include "classlib/core/Types.h"
#include "components/runtime/KWOUnicode.h"

#include <cstdint>
#include <span>

class TKWOWideStrings;

// ---------------------------------------------------------------------------------------------
// Character sets and locale settings
// ---------------------------------------------------------------------------------------------

// A set of 8-bit characters: bit n stands for character n (32 bytes).
struct TKWOCharSet {
  std::uint8_t Bits[32] = {};

  TKWOCharSet() = default;
  // The characters of text, e.g. TKWOCharSet("0123456789").
  explicit TKWOCharSet(std::string_view chars) {
    for (char c : chars) Include(c);
  }
  void Include(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    Bits[b >> 3] = static_cast<std::uint8_t>(Bits[b >> 3] | (1u << (b & 7)));
  }
  bool Contains(unsigned c) const { return c < 256 && (Bits[c >> 3] >> (c & 7)) & 1; }
};

// The locale's separators and currency text that the text forms below use. The windows build
// reads them from the user's locale on first use; natively they start as a Russian locale has
// them (';', a no-break space, "р."). Tests and programs may change them.
struct TKWOFormatSettings {
  char ListSeparator = ';';
  char ThousandSeparator = '\xA0';
  char DecimalSeparator = '.';  // the program forces '.'
  AnsiString CurrencyString;
};
TKWOFormatSettings& KWOFormatSettings();

// Currency: a fixed-point value with four decimals, held as value x 10000.
using TKWOCurrency = std::int64_t;

// ---------------------------------------------------------------------------------------------
// The routine families
// ---------------------------------------------------------------------------------------------

// Padding on the left / right with c up to length (nothing when already as long).
AnsiString KWOAnsiAddCharL(const AnsiString& s, char c, int length);
AnsiString KWOAnsiAddCharR(const AnsiString& s, char c, int length);
AnsiString KWOAnsiAddSpaceL(const AnsiString& s, int length);
AnsiString KWOAnsiAddSpaceR(const AnsiString& s, int length);
AnsiString KWOAnsiAddZeroL(const AnsiString& s, int length);
AnsiString KWOAnsiAddZeroR(const AnsiString& s, int length);
UnicodeString KWOWideAddCharL(const UnicodeString& s, char16_t c, int length);
UnicodeString KWOWideAddCharR(const UnicodeString& s, char16_t c, int length);
UnicodeString KWOWideAddSpaceL(const UnicodeString& s, int length);
UnicodeString KWOWideAddSpaceR(const UnicodeString& s, int length);
UnicodeString KWOWideAddZeroL(const UnicodeString& s, int length);
UnicodeString KWOWideAddZeroR(const UnicodeString& s, int length);

// n copies of c / of ' '; empty for n < 1.
AnsiString KWOAnsiFillString(char c, int n);
AnsiString KWOAnsiMakeSpace(int n);
UnicodeString KWOWideFillString(char16_t c, int n);
UnicodeString KWOWideMakeSpace(int n);
AnsiString KWOAnsiMakeString(const AnsiString& s, int n);  // s repeated n times

// Centred in width: (width div 2 - length div 2) spaces, the text, spaces up to width.
AnsiString KWOAnsiCenterString(const AnsiString& s, int width);
UnicodeString KWOWideCenterString(const UnicodeString& s, int width);

int KWOAnsiCount(const AnsiString& s, char c);
int KWOWideCount(const UnicodeString& s, char16_t c);
int KWOAnsiBackPos(const AnsiString& s, char c);  // the last c
int KWOWideBackPos(const UnicodeString& s, char16_t c);

// Empty, or only ' ' (a tab is not blank).
bool KWOAnsiEmpty(const AnsiString& s);
bool KWOWideEmpty(const UnicodeString& s);
// Remove leading / trailing / both characters with codes 0-32.
AnsiString KWOAnsiTrimL(const AnsiString& s);
AnsiString KWOAnsiTrimR(const AnsiString& s);
AnsiString KWOAnsiTrim(const AnsiString& s);
UnicodeString KWOWideTrimL(const UnicodeString& s);
UnicodeString KWOWideTrimR(const UnicodeString& s);
UnicodeString KWOWideTrim(const UnicodeString& s);

// Text before the first / before the last c, after the first / after the last c; the whole
// text when c is absent.
AnsiString KWOAnsiGetFirstString(const AnsiString& s, char c);
AnsiString KWOAnsiGetRightTrimmedString(const AnsiString& s, char c);
AnsiString KWOAnsiGetSecondString(const AnsiString& s, char c);
AnsiString KWOAnsiGetLastString(const AnsiString& s, char c);
UnicodeString KWOWideGetFirstString(const UnicodeString& s, char16_t c);
UnicodeString KWOWideGetRightTrimmedString(const UnicodeString& s, char16_t c);
UnicodeString KWOWideGetSecondString(const UnicodeString& s, char16_t c);
UnicodeString KWOWideGetLastString(const UnicodeString& s, char16_t c);

// c appended to a non-empty text; an empty text stays empty.
AnsiString KWOAnsiAddDelimiter(const AnsiString& s, char c);
UnicodeString KWOWideAddDelimiter(const UnicodeString& s, char16_t c);
AnsiString KWOAnsiReplaceChar(const AnsiString& s, char oldChar, char newChar);
UnicodeString KWOWideReplaceChar(const UnicodeString& s, char16_t oldChar, char16_t newChar);
// Ensure / remove a trailing '\' (a blank text gets one).
AnsiString KWOAnsiSlashAdd(const AnsiString& s);
AnsiString KWOAnsiSlashRemove(const AnsiString& s);
UnicodeString KWOWideSlashAdd(const UnicodeString& s);
UnicodeString KWOWideSlashRemove(const UnicodeString& s);
// The position of the first '0'-'9'.
int KWOAnsiScanToNumber(const AnsiString& s);
int KWOWideScanToNumber(const UnicodeString& s);

// sub in s from position start; 0 when absent or either is empty.
int KWOAnsiPosEx(const AnsiString& sub, const AnsiString& s, int start);
int KWOWidePosEx(const UnicodeString& sub, const UnicodeString& s, int start);
// The last sub in s; 0 when either is empty or sub is longer.
int KWOAnsiLastPos(const AnsiString& sub, const AnsiString& s);
int KWOWideLastPos(const UnicodeString& sub, const UnicodeString& s);
// Whether the text at position (1..length) starts with sub.
bool KWOAnsiContainsAt(const AnsiString& s, int position, const AnsiString& sub);
bool KWOWideContainsAt(const UnicodeString& s, int position, const UnicodeString& sub);
// Prefix test on zero-terminated texts: a null prefix matches, a null text does not.
bool KWOAnsiStrStartsWith(const char* text, const char* prefix);
bool KWOWideStrStartsWith(const char16_t* text, const char16_t* prefix);

// Every oldText (found without regard to case) replaced by newText; an empty oldText changes
// nothing.
AnsiString KWOAnsiReplaceStr(const AnsiString& s, const AnsiString& oldText, const AnsiString& newText);
UnicodeString KWOWideReplaceStr(const UnicodeString& s, const UnicodeString& oldText, const UnicodeString& newText);
// The first oldText (exact) replaced in place; true when one was found.
bool KWOAnsiReplace(AnsiString& s, const AnsiString& oldText, const AnsiString& newText);
bool KWOWideReplace(UnicodeString& s, const UnicodeString& oldText, const UnicodeString& newText);
// The range (position, count) of s, which is deleted from s.
AnsiString KWOAnsiExtractStr(AnsiString& s, int position, int count);
UnicodeString KWOWideExtractStr(UnicodeString& s, int position, int count);

// Case: the 8-bit forms by the Windows-1251 letters, the wide ones by the Unicode case table.
AnsiString KWOAnsiUpperCase(const AnsiString& s);
AnsiString KWOAnsiLowerCase(const AnsiString& s);
UnicodeString KWOWideUpperCase(const UnicodeString& s);
UnicodeString KWOWideLowerCase(const UnicodeString& s);
char KWOAnsiUpperCaseChar(char c);
char KWOAnsiLowerCaseChar(char c);
char16_t KWOWideUpperCaseChar(char16_t c);
char16_t KWOWideLowerCaseChar(char16_t c);

// Coded strings: fields joined by one separator; field 0 is the text before the first one.
AnsiString KWOAnsiCodeString(std::span<const AnsiString> items, int last, char separator);
AnsiString KWOAnsiCodeInt(std::span<const int> items, int last, char separator);
UnicodeString KWOWideCodeString(std::span<const UnicodeString> items, int last, char16_t separator);
UnicodeString KWOWideCodeInt(std::span<const int> items, int last, char16_t separator);
// 0 for an empty text, else separators + 1.
int KWOAnsiGetCodedCount(const AnsiString& s, char separator);
int KWOWideGetCodedCount(const UnicodeString& s, char16_t separator);
// Field n ("" when there are fewer fields).
AnsiString KWOAnsiGetCodedString(const AnsiString& s, char separator, int n);
UnicodeString KWOWideGetCodedString(const UnicodeString& s, char16_t separator, int n);
// Field n as an integer: -1 for an empty field; bad text raises EConvertError.
int KWOAnsiGetCodedInt(const AnsiString& s, char separator, int n);
int KWOWideGetCodedInt(const UnicodeString& s, char16_t separator, int n);
// Replaces field n, appending separators until it exists.
void KWOAnsiSetCodedString(AnsiString& s, const AnsiString& value, char separator, int n);
void KWOWideSetCodedString(UnicodeString& s, const UnicodeString& value, char16_t separator, int n);

inline AnsiString KWOAnsiIfThen(bool condition, const AnsiString& a, const AnsiString& b) { return condition ? a : b; }
inline UnicodeString KWOWideIfThen(bool condition, const UnicodeString& a, const UnicodeString& b) {
  return condition ? a : b;
}

// Deletes the items that are blank after Trim; false only for a null list.
bool KWOAnsiRemoveEmptyLines(TStrings* list);
bool KWOWideRemoveEmptyLines(TKWOWideStrings* list);
// Splits text at separator into list (cleared first): empty fields are kept, but a trailing
// separator adds no empty item. Nothing happens for a null list or an empty text.
void KWOAnsiParseToStrList(const AnsiString& text, char separator, TStrings* list);
void KWOWideParseToStrList(const UnicodeString& text, char16_t separator, TKWOWideStrings* list);
// The divisors of n, ascending (values of more than 6 digits sort as text).
void KWOAnsiGetDivider(TStrings* list, int n);
void KWOWideGetDivider(TKWOWideStrings* list, int n);

// The raw characters of s / n characters read from the stream (a short stream raises EReadError).
void KWOAnsiStringToStream(const AnsiString& s, TStream* stream);
AnsiString KWOAnsiStreamToString(TStream* stream, int n);
void KWOWideStringToStream(const UnicodeString& s, TStream* stream);
UnicodeString KWOWideStreamToString(TStream* stream, int n);
// The length-prefixed form: an int32 LE count, then the bytes (8-bit) or count UTF-16 LE units.
// The readers raise "Invalid AnsiString header read from the stream" for a negative count, and
// EReadError for a short stream or a count that the rest of the stream cannot hold (refused
// before anything is allocated for it); true on success.
void KWOAnsiWriteStringToStream(TStream* stream, const AnsiString& s);
bool KWOAnsiReadStringFromStream(TStream* stream, AnsiString& s);
void KWOWideWriteStringToStream(TStream* stream, const UnicodeString& s);
bool KWOWideReadStringFromStream(TStream* stream, UnicodeString& s);

// Hexadecimal text ('$' and a sign allowed) to integer. Empty text, a sign alone, a bad digit or
// more than 8 digits raise EConvertError "'<text>' is not a valid integer value"; "FFFFFFFF" is -1.
int KWOAnsiH2D(const AnsiString& s);
int KWOAnsiH2DDef(const AnsiString& s, int fallback);
int KWOWideH2D(const UnicodeString& s);
int KWOWideH2DDef(const UnicodeString& s, int fallback);

// Exact comparison (< 0, 0, > 0) / equality without regard to case.
int KWOAnsiCompareStr(const AnsiString& a, const AnsiString& b);
bool KWOAnsiSameText(const AnsiString& a, const AnsiString& b);
inline int KWOCompareStr(const UnicodeString& a, const UnicodeString& b) { return KWOWideCompareStr(a, b); }
inline bool KWOSameText(const UnicodeString& a, const UnicodeString& b) { return KWOWideSameText(a, b); }

// Membership in a 256-bit set; a wide character from 256 up is never a member.
inline bool KWOAnsiCharInSet(char c, const TKWOCharSet& set) { return set.Contains(static_cast<std::uint8_t>(c)); }
inline bool KWOWideCharInSet(char16_t c, const TKWOCharSet& set) { return set.Contains(c); }

// ---------------------------------------------------------------------------------------------
// Text forms, scrambler, 6-bit text, character classes
// ---------------------------------------------------------------------------------------------

// "x<ls>y", "l<ls>t<ls>r<ls>b" with the locale's list separator <ls>. Reading accepts ',' and ';'
// as well when the text has the right number of fields with one of them; otherwise a point reads
// as (0, 0) and a rectangle as (0, 0, 0, 0).
AnsiString KWOAnsiPointToString(const TPoint& p);
TPoint KWOAnsiStringToPoint(const AnsiString& s);
AnsiString KWOAnsiRectToString(const TRect& r);
TRect KWOAnsiStringToRect(const AnsiString& s);
// The parts of a font that its text form keeps (the windows build converts to and from TFont).
struct TKWOFontText {
  AnsiString Name;
  int Size = 10;
  TColor Color = clWindowText;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  friend bool operator==(const TKWOFontText&, const TKWOFontText&) = default;
};
// name<ls>size<ls>colour<ls>bold<ls>italic<ls>underline<ls>strike-out (flags "1"/"0").
AnsiString KWOAnsiFontToString(const TKWOFontText& font);
// Changes font only when the text has exactly 7 fields: a size that is no number gives 10, and
// a style flag is set by a non-zero integer. A bad colour raises EConvertError.
bool KWOAnsiStringToFont(const AnsiString& s, TKWOFontText& font);

// The keyed scrambler: out[i] = in[i] XOR bits 8-15 of the key, the key then advanced with the
// encoded byte. Decoding with the same key restores the text.
AnsiString KWOAnsiEncode(const AnsiString& s, std::uint32_t key);
AnsiString KWOAnsiDecode(const AnsiString& s, std::uint32_t key);
// 6-bit text: "<length>:" then four characters '0'..'o' per 3 bytes ("abc" -> "3:HF9S").
AnsiString KWOAnsiEncode64(const AnsiString& s);
// The bytes of a 6-bit text; false (and s untouched) for text that is not one.
bool KWOAnsiTryDecode64(const AnsiString& text, AnsiString& s);
// As KWOAnsiTryDecode64; text that is not a 6-bit text decodes to "".
AnsiString KWOAnsiDecode64(const AnsiString& text);

// Word separators: codes 0-47, 58-64, 91-94, 96, 123-125 and 0xA6 (ASCII punctuation but '_'
// and '~', controls, the blank).
bool KWOAnsiIsSpace(char c);
char KWOAnsiUpperChar(char c);  // upper case unless a separator
bool KWOAnsiIsAlpha(char c);
bool KWOAnsiIsAlphaNumeric(char c);
bool KWOAnsiIsNumeric(char c);  // alphanumeric and not alphabetic: a digit
bool KWOAnsiIsNumericStr(const AnsiString& s);  // every character numeric
bool KWOIsCharAlpha(char16_t c);
bool KWOIsCharAlphaNumeric(char16_t c);
bool KWOIsCharUpper(char16_t c);
bool KWOIsCharLower(char16_t c);

UnicodeString KWOSetString(const char16_t* buffer, int length);
int KWOStrLen(const char16_t* text);
// The units of a character array up to its first zero (at most length units).
UnicodeString KWOCharArrayToString(const char16_t* array, int length);

// Mask match without regard to case: '*' at the start and/or end of the mask (other '*' are
// removed then) mean "ends with", "starts with" or "contains"; without them the text must equal
// the mask. An empty mask matches.
bool KWOCheckWildCardMask(const UnicodeString& mask, const UnicodeString& text);

// A currency value from formatted text ("1 234,50 р.", "(12.5)", "12-"): '(' or '-' before or
// after the digits makes it negative (after them it also ends the text); digits past the fourth
// decimal are ignored.
TKWOCurrency KWOPrettyStrToCurr(const UnicodeString& text);
// Decimal text with the locale's thousand separator between groups of three digits.
UnicodeString KWOIntToStrFmt(int value);

// ---------------------------------------------------------------------------------------------
// The native members: the wide routines under the family names
// ---------------------------------------------------------------------------------------------

inline UnicodeString KWOAddCharL(const UnicodeString& s, char16_t c, int n) { return KWOWideAddCharL(s, c, n); }
inline UnicodeString KWOAddCharR(const UnicodeString& s, char16_t c, int n) { return KWOWideAddCharR(s, c, n); }
inline UnicodeString KWOAddSpaceL(const UnicodeString& s, int n) { return KWOWideAddSpaceL(s, n); }
inline UnicodeString KWOAddSpaceR(const UnicodeString& s, int n) { return KWOWideAddSpaceR(s, n); }
inline UnicodeString KWOAddZeroL(const UnicodeString& s, int n) { return KWOWideAddZeroL(s, n); }
inline UnicodeString KWOAddZeroR(const UnicodeString& s, int n) { return KWOWideAddZeroR(s, n); }
inline UnicodeString KWOFillString(char16_t c, int n) { return KWOWideFillString(c, n); }
inline UnicodeString KWOMakeSpace(int n) { return KWOWideMakeSpace(n); }
inline UnicodeString KWOCenterString(const UnicodeString& s, int width) { return KWOWideCenterString(s, width); }
inline int KWOCount(const UnicodeString& s, char16_t c) { return KWOWideCount(s, c); }
inline int KWOBackPos(const UnicodeString& s, char16_t c) { return KWOWideBackPos(s, c); }
inline bool KWOEmpty(const UnicodeString& s) { return KWOWideEmpty(s); }
inline UnicodeString KWOTrimL(const UnicodeString& s) { return KWOWideTrimL(s); }
inline UnicodeString KWOTrimR(const UnicodeString& s) { return KWOWideTrimR(s); }
inline UnicodeString KWOTrim(const UnicodeString& s) { return KWOWideTrim(s); }
inline UnicodeString KWOGetFirstString(const UnicodeString& s, char16_t c) { return KWOWideGetFirstString(s, c); }
inline UnicodeString KWOGetRightTrimmedString(const UnicodeString& s, char16_t c) {
  return KWOWideGetRightTrimmedString(s, c);
}
inline UnicodeString KWOGetSecondString(const UnicodeString& s, char16_t c) { return KWOWideGetSecondString(s, c); }
inline UnicodeString KWOGetLastString(const UnicodeString& s, char16_t c) { return KWOWideGetLastString(s, c); }
inline UnicodeString KWOAddDelimiter(const UnicodeString& s, char16_t c) { return KWOWideAddDelimiter(s, c); }
inline UnicodeString KWOReplaceChar(const UnicodeString& s, char16_t a, char16_t b) {
  return KWOWideReplaceChar(s, a, b);
}
inline UnicodeString KWOSlashAdd(const UnicodeString& s) { return KWOWideSlashAdd(s); }
inline UnicodeString KWOSlashRemove(const UnicodeString& s) { return KWOWideSlashRemove(s); }
inline int KWOScanToNumber(const UnicodeString& s) { return KWOWideScanToNumber(s); }
inline int KWOPosEx(const UnicodeString& sub, const UnicodeString& s, int start) { return KWOWidePosEx(sub, s, start); }
inline int KWOLastPos(const UnicodeString& sub, const UnicodeString& s) { return KWOWideLastPos(sub, s); }
inline bool KWOContainsAt(const UnicodeString& s, int position, const UnicodeString& sub) {
  return KWOWideContainsAt(s, position, sub);
}
inline bool KWOStrStartsWith(const char16_t* text, const char16_t* prefix) { return KWOWideStrStartsWith(text, prefix); }
inline UnicodeString KWOReplaceStr(const UnicodeString& s, const UnicodeString& a, const UnicodeString& b) {
  return KWOWideReplaceStr(s, a, b);
}
inline UnicodeString KWOExtractStr(UnicodeString& s, int position, int count) {
  return KWOWideExtractStr(s, position, count);
}
inline UnicodeString KWOUpperCase(const UnicodeString& s) { return KWOWideUpperCase(s); }
inline UnicodeString KWOLowerCase(const UnicodeString& s) { return KWOWideLowerCase(s); }
inline char16_t KWOUpperCaseChar(char16_t c) { return KWOWideUpperCaseChar(c); }
inline char16_t KWOLowerCaseChar(char16_t c) { return KWOWideLowerCaseChar(c); }
inline UnicodeString KWOCodeString(std::span<const UnicodeString> items, int last, char16_t separator) {
  return KWOWideCodeString(items, last, separator);
}
inline UnicodeString KWOCodeInt(std::span<const int> items, int last, char16_t separator) {
  return KWOWideCodeInt(items, last, separator);
}
inline int KWOGetCodedCount(const UnicodeString& s, char16_t separator) { return KWOWideGetCodedCount(s, separator); }
inline UnicodeString KWOGetCodedString(const UnicodeString& s, char16_t separator, int n) {
  return KWOWideGetCodedString(s, separator, n);
}
inline int KWOGetCodedInt(const UnicodeString& s, char16_t separator, int n) {
  return KWOWideGetCodedInt(s, separator, n);
}
inline void KWOSetCodedString(UnicodeString& s, const UnicodeString& value, char16_t separator, int n) {
  KWOWideSetCodedString(s, value, separator, n);
}
inline UnicodeString KWOIfThen(bool condition, const UnicodeString& a, const UnicodeString& b) {
  return KWOWideIfThen(condition, a, b);
}
inline bool KWORemoveEmptyLines(TKWOWideStrings* list) { return KWOWideRemoveEmptyLines(list); }
inline void KWOParseToStrList(const UnicodeString& text, char16_t separator, TKWOWideStrings* list) {
  KWOWideParseToStrList(text, separator, list);
}
inline void KWOGetDivider(TKWOWideStrings* list, int n) { KWOWideGetDivider(list, n); }
inline void KWOStringToStream(const UnicodeString& s, TStream* stream) { KWOWideStringToStream(s, stream); }
inline UnicodeString KWOStreamToString(TStream* stream, int n) { return KWOWideStreamToString(stream, n); }
inline void KWOWriteStringToStream(TStream* stream, const UnicodeString& s) { KWOWideWriteStringToStream(stream, s); }
inline bool KWOReadStringFromStream(TStream* stream, UnicodeString& s) { return KWOWideReadStringFromStream(stream, s); }
inline int KWOH2D(const UnicodeString& s) { return KWOWideH2D(s); }
inline int KWOH2DDef(const UnicodeString& s, int fallback) { return KWOWideH2DDef(s, fallback); }
inline bool KWOCharInSet(char16_t c, const TKWOCharSet& set) { return KWOWideCharInSet(c, set); }

// ---------------------------------------------------------------------------------------------
// TKWOStringHashTable
// ---------------------------------------------------------------------------------------------

class TKWOStringHashNode {
public:
  UnicodeString Key;
  UnicodeString Value;
  TObject* Data = nullptr;
  TKWOStringHashNode* Next = nullptr;
};

class TKWOStringHashTable;

// A walk over a table, bucket by bucket, chain by chain (TKWOStringHashTable::IteratorMoveFirst and
// IteratorMoveNext). The table knows the walks over it: removing the entry a walk stands on moves
// that walk on, so that nothing freed is touched, and a walk whose table is freed ends.
class TKWOStringHashIterator {
public:
  TKWOStringHashIterator() = default;
  ~TKWOStringHashIterator();
  TKWOStringHashIterator(const TKWOStringHashIterator&) = delete;
  TKWOStringHashIterator& operator=(const TKWOStringHashIterator&) = delete;

  // The entry the walk stands on (null before it starts and after its end).
  TKWOStringHashNode* Node() const { return node_; }

private:
  friend class TKWOStringHashTable;
  TKWOStringHashTable* table_ = nullptr;
  std::size_t bucket_ = 0;
  TKWOStringHashNode* node_ = nullptr;
  bool currentRemoved_ = false;  // node_ was removed; the walk resumes at afterRemoved_
  TKWOStringHashNode* afterRemoved_ = nullptr;
};

// Wide-string keys with a value and an object each. Buckets: a power of two, doubled when the
// count reaches it. The bucket of a key is StrHash(key), mixed by IntHash, AND the mask (StrHash
// alone keeps only the last few units in the low bits).
class TKWOStringHashTable : public TObject {
public:
  explicit TKWOStringHashTable(bool ownItems = false) : ownItems_(ownItems) {}
  ~TKWOStringHashTable() override;

  bool OwnItems() const { return ownItems_; }
  int Count() const { return count_; }
  int BucketCount() const { return static_cast<int>(buckets_.size()); }

  // A new node at the head of its chain (an existing key is not looked for).
  TKWOStringHashNode* Add(const UnicodeString& key, const UnicodeString& value, TObject* data = nullptr);
  // Replaces the value and object of key (freeing the old object with OwnItems), or adds.
  TKWOStringHashNode* SetOrAdd(const UnicodeString& key, const UnicodeString& value, TObject* data = nullptr);
  bool Remove(const UnicodeString& key);
  void Clear();
  TKWOStringHashNode* FindNode(const UnicodeString& key) const;
  // The value of key ("" when absent).
  UnicodeString Find(const UnicodeString& key) const;
  bool Find(const UnicodeString& key, UnicodeString& value) const;
  bool HasKey(const UnicodeString& key) const { return FindNode(key) != nullptr; }

  // A table that shares the objects (OwnItems false); raises when this one owns them.
  TKWOStringHashTable* Clone() const;
  // Copies (Assign: after Clear) or merges (SetOrAdd) the entries of source; the objects are
  // shared, so a table that owns its objects refuses a source whose objects it would share.
  void Assign(const TKWOStringHashTable& source);
  void Merge(const TKWOStringHashTable& source);

  // Starts a walk (leaving any table it walked before) and gives its first entry; the next one;
  // null at the end. A walk may Remove the entry it stands on, and others; an Add during a walk
  // may make it miss entries or see them twice.
  TKWOStringHashNode* IteratorMoveFirst(TKWOStringHashIterator& iterator);
  TKWOStringHashNode* IteratorMoveNext(TKWOStringHashIterator& iterator);

private:
  void CheckNotOwnItems() const;
  // Raises when this table owns its objects and source holds any (both would free them).
  void checkMayShareObjectsOf(const TKWOStringHashTable& source) const;
  std::size_t bucketOf(const UnicodeString& key) const;
  void grow();
  void freeNode(TKWOStringHashNode* node);

  bool ownItems_;
  std::vector<TKWOStringHashNode*> buckets_;
  int count_ = 0;
  friend class TKWOStringHashIterator;
  void leave(TKWOStringHashIterator& iterator);
  std::vector<TKWOStringHashIterator*> walks_;  // the walks over this table
};
