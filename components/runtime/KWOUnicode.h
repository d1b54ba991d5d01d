// The Unicode layer of the component library: UTF-16 <-> UTF-8 and UTF-7, Unicode case mapping
// and character categories from tables of our own, wide-string routines in the manner of the
// class library's 8-bit ones, zero-terminated wide buffers, hint strings and typed characters.
//
// Wide texts are UnicodeString (UTF-16); 8-bit results of the converters (UTF-8, UTF-7) are
// AnsiString holding the bytes as they are. Positions are 1-based, 0 meaning "not found".
#pragma once

#include "classlib/core/Sets.h"
#include "classlib/core/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// UTF-8 and UTF-7
// ---------------------------------------------------------------------------------------------

enum ConversionFlags { strictConversion, lenientConversion };
enum ConversionResult { conversionOK = 0, sourceExhausted = 1, targetExhausted = 2, sourceIllegal = 3 };

// UTF-16 -> UTF-8. A high surrogate followed by a low one makes one code point. With
// strictConversion an unpaired high surrogate before another unit, or a lone low surrogate,
// stops with sourceIllegal (the bytes converted so far stay in result); with lenientConversion
// it is encoded like any code point in 3 bytes, and so is a high surrogate that ends the text in
// both modes. withMark: the result begins with EF BB BF (added when the text lacks it).
ConversionResult KWOConvertUTF16toUTF8(const UnicodeString& text, AnsiString& result, ConversionFlags flags,
                                       bool withMark);
// UTF-8 -> UTF-16. A sequence cut by the end of the text gives sourceExhausted, an illegal one
// (KWOIsLegalUTF8Sequence) sourceIllegal; either stops, keeping the units converted so far.
// strictConversion also refuses encoded surrogates; lenientConversion stores them as units.
// withMark: the result begins with U+FEFF (added when absent).
ConversionResult KWOConvertUTF8toUTF16(const AnsiString& text, UnicodeString& result, ConversionFlags flags,
                                       bool withMark);
// The same over raw buffers (the wide string lists and the benchmarks use these).
ConversionResult KWOConvertUTF16toUTF8(const char16_t* text, std::size_t length, std::string& result,
                                       ConversionFlags flags, bool withMark);
ConversionResult KWOConvertUTF8toUTF16(const char* text, std::size_t length, std::u16string& result,
                                       ConversionFlags flags, bool withMark);
// A text that starts with EF BB BF as strict UTF-8 (Windows-1251 when that is illegal); any
// other text as Windows-1251. A leading U+FEFF is removed.
UnicodeString KWOConvertUTF8String(const AnsiString& text);
// Trailing bytes announced by a lead byte (0 to 5, as the reference tables have it).
int KWOGetTrailingBytesUTF8(std::uint8_t leadByte);
// Whether the length bytes at source form one legal UTF-8 sequence (length 1 to 4).
bool KWOIsLegalUTF8Sequence(const std::uint8_t* source, int length);

// UTF-16 -> UTF-7 (RFC 2152); every base64 run is closed with '-'. encodeOptional: the optional
// direct characters (!"#$%&*;<=>@[]^_`{|}) are encoded too. withMark: U+FEFF first ("+/v8-").
AnsiString KWOConvertUTF16ToUTF7(const UnicodeString& text, bool encodeOptional, bool withMark);
// UTF-7 -> UTF-16. Bytes outside a run are copied as units. A run ends at the first character
// outside the base64 alphabet: a '-' there is absorbed ("+-" is '+'), any other character is
// kept, so texts whose writer ends runs without '-' lose nothing. expectMark: a leading U+FEFF
// is removed, and the result is false when there was none (result holds the text either way).
bool KWOTryConvertUTF7ToUTF16(const AnsiString& text, UnicodeString& result, bool expectMark);
UnicodeString KWOConvertUTF7ToUTF16(const AnsiString& text, bool expectMark);

// ---------------------------------------------------------------------------------------------
// Case and categories
// ---------------------------------------------------------------------------------------------

enum TKWOUnicodeCategory : std::uint8_t {
  ukLu, ukLl, ukLt, ukLm, ukLo, ukMn, ukMc, ukMe, ukNd, ukNl, ukNo, ukPc, ukPd, ukPs, ukPe,
  ukPi, ukPf, ukPo, ukSm, ukSc, ukSk, ukSo, ukZs, ukZl, ukZp, ukCc, ukCf, ukCs, ukCo, ukCn
};
using TKWOUnicodeCategories = TSet<TKWOUnicodeCategory>;

TKWOUnicodeCategory KWOWideGetCharCategory(char16_t c);

// One unit, without expansion.
char16_t KWOUnicodeUpperChar(char16_t c);
char16_t KWOUnicodeLowerChar(char16_t c);
// Whole texts: upper-casing may join a lower-case sequence into one unit, lower-casing may
// expand a unit into several (U+0130 -> i + U+0307).
UnicodeString KWOUnicodeUpper(const UnicodeString& text);
UnicodeString KWOUnicodeLower(const UnicodeString& text);
// KWOUnicodeUpper(a) compared with KWOUnicodeUpper(b) by code units (-1, 0, 1), without building
// the upper-case texts unless a unit of either starts a multi-unit mapping.
int KWOUnicodeCompareUpper(std::u16string_view a, std::u16string_view b);

// ---------------------------------------------------------------------------------------------
// Wide strings
// ---------------------------------------------------------------------------------------------

// True on the NT family of Windows (asked once); always true natively.
bool KWOIsUnicodePlatform();

// Exact code-unit order: -1, 0 or 1 (the text a sorts after B).
int KWOWideCompareText(const UnicodeString& a, const UnicodeString& b);
// Exact, through KWOWideStrComp (an empty string counts as one unit 0); < 0, 0 or > 0.
int KWOWideCompareStr(const UnicodeString& a, const UnicodeString& b);
bool KWOWideSameText(const UnicodeString& a, const UnicodeString& b);  // equal after KWOUnicodeUpper
bool KWOWideSameStr(const UnicodeString& a, const UnicodeString& b);

UnicodeString KWOWideMakeString(const char16_t* text);  // up to the first zero; null gives ""
UnicodeString KWOWideStringDup(const UnicodeString& text);
enum TWideReplaceFlag { wrfReplaceAll, wrfIgnoreCase };
using TWideReplaceFlags = TSet<TWideReplaceFlag>;
// The first occurrence of oldText (every one with wrfReplaceAll) replaced by newText; with
// wrfIgnoreCase the search ignores case. An empty oldText changes nothing.
UnicodeString KWOWideStringReplace(const UnicodeString& text, const UnicodeString& oldText,
                                   const UnicodeString& newText, TWideReplaceFlags flags);
// Every unit from the smaller of a, b to the larger.
UnicodeString KWOWideGetCharRangeString(char16_t a, char16_t b);
UnicodeString KWOWideGetStringOf(char16_t c, int count);
UnicodeString KWOWideQuotedStr(const UnicodeString& text, char16_t quote);
// At a quote: the text up to the closing quote (or the end), doubled quotes made single, and p
// left after the closing quote. Elsewhere: an empty text and p unchanged. p runs to a zero unit.
UnicodeString KWOWideExtractQuotedStr(const char16_t*& p, char16_t quote);
void KWOWideSetString(UnicodeString& text, const char16_t* buffer, int length);

// Zero-terminated buffers, with the meanings of the class library's 8-bit routines of these
// names. Buffers from KWOWideStrAlloc/KWOWideStrNew carry their size (OLE-string layout: a
// 32-bit byte count before the units); allocation failure raises EOutOfMemory.
char16_t* KWOWideStrScan(const char16_t* text, char16_t c);   // first c (the terminator for 0), or null
char16_t* KWOWideStrRScan(const char16_t* text, char16_t c);  // last c, or null
char16_t* KWOWideStrCopy(char16_t* dest, const char16_t* source);
char16_t* KWOWideStrPCopy(char16_t* dest, const UnicodeString& source);
int KWOWideStrComp(const char16_t* a, const char16_t* b);  // null counts as ""
int KWOWideStrLComp(const char16_t* a, const char16_t* b, int maxLength);
int KWOWideStrLen(const char16_t* text);
UnicodeString KWOWideStrPas(const char16_t* text);
void KWOWideMove(const char16_t* source, char16_t* dest, int count);  // overlapping allowed
char16_t* KWOWideStrMove(char16_t* dest, const char16_t* source, int count);
char16_t* KWOWideStrECopy(char16_t* dest, const char16_t* source);  // returns dest's new end
char16_t* KWOWideStrLCopy(char16_t* dest, const char16_t* source, int maxLength);
char16_t* KWOWideStrLCat(char16_t* dest, const char16_t* source, int maxLength);
char16_t* KWOWideStrCat(char16_t* dest, const char16_t* source);
char16_t* KWOWideStrAlloc(int size);       // room for size units, zero-filled
int KWOWideStrBufSize(const char16_t* buffer);  // units allocated (0 for null)
char16_t* KWOWideStrNew(const char16_t* text);  // a copy; null for null or ""
void KWOWideStrDispose(char16_t* buffer);
char16_t* KWOWideLastChar(const char16_t* text);  // the last unit, or null for ""
void KWOFillWord(void* dest, int count, std::uint16_t value);
void KWOFillWideChar(char16_t* dest, int count, char16_t c);
char16_t* KWOWideStrPos(const char16_t* text, const char16_t* sub);  // null when absent
char16_t* KWOWideStrEnd(const char16_t* text);

// Whether index (1..length) holds one of delimiters.
bool KWOIsWideDelimiter(const UnicodeString& delimiters, const UnicodeString& text, int index);
bool KWOIsWidePathDelimiter(const UnicodeString& text, int index);  // '/' or '\'
int KWOWidePos(const UnicodeString& sub, const UnicodeString& text);
void KWOWideInsert(const UnicodeString& source, UnicodeString& text, int index);
void KWOWideDelete(UnicodeString& text, int index, int count);

// ---------------------------------------------------------------------------------------------
// Hints and typed characters
// ---------------------------------------------------------------------------------------------

// The text before the first '|', else the whole text.
UnicodeString KWOWideGetShortHint(const UnicodeString& hint);
// An 8-bit hint that carries a wide text: its UTF-16 LE units, 00 00, FF FF ("" for "").
AnsiString KWOCreateUnicodeHintString(const UnicodeString& text);
// The other layout: the Windows-1251 text, a 0 byte, the UTF-16 LE units, 00 00, FE FF.
AnsiString KWOConvertPlatformHint(const UnicodeString& text);
// The wide text of an 8-bit hint in either layout (for FE FF, its short hint); any other text,
// and a layout whose wide part would be cut or negative, is taken as Windows-1251.
UnicodeString KWOConvertUnicodeHint(const AnsiString& hint);

// A typed character or text in the code page of the current keyboard layout's language.
// Natively (no keyboard layouts) the code page is Windows-1251.
char16_t KWOWMCharToUnicode(char c);
UnicodeString KWOKeyToUnicode(const AnsiString& text);
