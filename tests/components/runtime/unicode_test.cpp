/*
 * Checks the text conversions and the wide-string helpers, mostly with tables that pair an input
 * with its exact bytes, units and result code. The UTF-8 and UTF-7 tests run both directions, and
 * a failed UTF-8 conversion is also checked for the output it had produced before the error. Long
 * texts are compared with a second converter, and random ones are sent there and back. Later tests
 * cover case mapping, categories, zero-terminated buffers, the two byte layouts of hints and typed
 * characters. The tests share no state, so their order does not matter.
 */
#include "components/runtime/KWOUnicode.h"
#include "components/runtime/KWOUnicodeTables.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Returns the output as hex even when the conversion fails, so a row can also state which bytes
// were written before the error.
std::string toUtf8(const std::u16string& text, ConversionFlags flags, ConversionResult expected, bool mark = false) {
  std::string out;
  EXPECT_EQ(KWOConvertUTF16toUTF8(text.data(), text.size(), out, flags, mark), expected);
  return HexBytes(out);
}

TEST(Utf8, EncodesBoundariesSurrogatesAndMark) {
  // The first rows sit on both sides of each length limit: U+007F is the last one-byte code and
  // U+0080 the first of two, U+07FF and U+0800 part two bytes from three, and U+FFFF and U+10000
  // three from four. U+0080 has the bits 00010 000000, which go into 110xxxxx 10xxxxxx as C2 80.
  const struct {
    std::u16string text;
    ConversionFlags flags;
    ConversionResult result;
    const char* bytes;
  } rows[] = {
      {u"\u007F\u0080", strictConversion, conversionOK, "7F C2 80"},
      {u"\u07FF\u0800", strictConversion, conversionOK, "DF BF E0 A0 80"},
      {u"\uFFFF", strictConversion, conversionOK, "EF BF BF"},
      {u"\U00010000\U0010FFFF", strictConversion, conversionOK, "F0 90 80 80 F4 8F BF BF"},
      {u"Жa", strictConversion, conversionOK, "D0 96 61"},
      // A lone low surrogate: refused strictly (what came before stays), encoded leniently.
      {u"a\xDC00", strictConversion, sourceIllegal, "61"},
      {u"a\xDC00", lenientConversion, conversionOK, "61 ED B0 80"},
      // A high surrogate before a non-surrogate.
      {u"\xD800x", strictConversion, sourceIllegal, ""},
      {u"\xD800x", lenientConversion, conversionOK, "ED A0 80 78"},
      // A high surrogate at the end is encoded in both modes.
      {u"b\xDBFF", strictConversion, conversionOK, "62 ED AF BF"},
  };
  for (const auto& r : rows) EXPECT_EQ(toUtf8(r.text, r.flags, r.result), r.bytes) << r.bytes;
  EXPECT_EQ(toUtf8(u"a", strictConversion, conversionOK, true), "EF BB BF 61");
  EXPECT_EQ(toUtf8(u"\uFEFFa", strictConversion, conversionOK, true), "EF BB BF 61");  // not twice
  // Even an empty text gets the mark when one is asked for.
  EXPECT_EQ(toUtf8(u"", strictConversion, conversionOK, true), "EF BB BF");
}

TEST(Utf8, DecodesAndRefusesMalformedInput) {
  // sourceExhausted means the text ends inside a sequence that is good so far; sourceIllegal means
  // the bytes present are already wrong. Both keep the units decoded before that point. F4 90 80
  // 80 would be 4 * 2^18 + 0x10 * 2^12 = 0x110000, one past the last code point. Lenient mode lets
  // an encoded surrogate through but still refuses F5 and a broken sequence.
  const struct {
    std::string bytes;
    ConversionFlags flags;
    ConversionResult result;
    std::u16string text;
  } rows[] = {
      {"A\xD0\x96", strictConversion, conversionOK, u"AЖ"},
      {"\xF0\x90\x80\x80", strictConversion, conversionOK, u"\U00010000"},
      {"\xF4\x8F\xBF\xBF", strictConversion, conversionOK, u"\U0010FFFF"},
      {"a\xD0", strictConversion, sourceExhausted, u"a"},          // cut two-byte sequence
      {"\xE2\x82", lenientConversion, sourceExhausted, u""},       // cut three-byte sequence
      {"a\xC0\x80", strictConversion, sourceIllegal, u"a"},        // overlong
      {"\xE0\x80\x80", strictConversion, sourceIllegal, u""},      // overlong
      {"\xF4\x90\x80\x80", strictConversion, sourceIllegal, u""},  // past U+10FFFF
      {"\xF4\x1E\xB8\x88", lenientConversion, sourceIllegal, u""},  // an ASCII byte after F4
      {"\xF5\x80\x80\x80", lenientConversion, sourceIllegal, u""},
      {"x\x80y", strictConversion, sourceIllegal, u"x"},           // stray continuation byte
      {"\xC3\x28", strictConversion, sourceIllegal, u""},          // bad continuation byte
      {"\xED\xA0\x80", strictConversion, sourceIllegal, u""},      // an encoded surrogate
      {"\xED\xA0\x80", lenientConversion, conversionOK, u"\xD800"},
  };
  for (const auto& r : rows) {
    std::u16string out;
    EXPECT_EQ(KWOConvertUTF8toUTF16(r.bytes.data(), r.bytes.size(), out, r.flags, false), r.result) << HexBytes(r.bytes);
    EXPECT_EQ(out, r.text) << HexBytes(r.bytes);
  }
  UnicodeString marked;
  EXPECT_EQ(KWOConvertUTF8toUTF16(AnsiString("a"), marked, strictConversion, true), conversionOK);
  EXPECT_EQ(marked, UnicodeString(u"\uFEFFa"));
  // The literal is split because 'a' is a hex digit: written together, it would be read as part of
  // the \xBF escape.
  EXPECT_EQ(KWOConvertUTF8toUTF16(AnsiString("\xEF\xBB\xBF" "a"), marked, strictConversion, true), conversionOK);
  EXPECT_EQ(marked, UnicodeString(u"\uFEFFa"));
}

// Long texts take the vector path for Latin and Cyrillic runs: the results must be those of the
// plain conversion, errors at every position included.
TEST(Utf8, LongMixedTextsAndErrorsAnywhere) {
  std::string text;
  // One repeat is 46 bytes or 34 units and switches between two-byte Cyrillic and ASCII several
  // times. The line added below the loop ends the text with a three-byte, a four-byte and a
  // two-byte character.
  for (int i = 0; i < 12; ++i) text += "Измерение channel 12: 3.14 В, ёж; ";
  text += "\xE6\x97\xA5\xF0\x9F\x98\x80 Ж";
  std::u16string units;
  ASSERT_EQ(KWOConvertUTF8toUTF16(text.data(), text.size(), units, strictConversion, false), conversionOK);
  EXPECT_EQ(units, Utf8ToUtf16(text));
  std::string back;
  ASSERT_EQ(KWOConvertUTF16toUTF8(units.data(), units.size(), back, strictConversion, false), conversionOK);
  EXPECT_EQ(back, text);
  // 120 bytes cover more than two repeats, so errors fall at many offsets in a long run. They also
  // lie far from the end of the text, so a damaged byte is reported as illegal and not as a cut
  // sequence.
  for (std::size_t at = 0; at < 120; ++at) {
    for (char bad : {'\x80', '\xC0', '\xFF'}) {
      std::string damaged = text;
      damaged[at] = bad;
      // Damage to a continuation byte would be an error of the sequence that began earlier. The
      // output would then stop before that start, and the prefix up to at, cut in mid-character,
      // would be no valid expectation.
      if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // damage sequence starts only
      std::u16string out;
      EXPECT_EQ(KWOConvertUTF8toUTF16(damaged.data(), damaged.size(), out, strictConversion, false), sourceIllegal) << at;
      EXPECT_EQ(out, Utf8ToUtf16(text.substr(0, at))) << at;
    }
  }
  // A lone surrogate in a long text stops the strict encoder right there.
  std::u16string wide = units;
  // Unit 40 lies in the second repeat and follows an ordinary letter, so the low surrogate placed
  // here has no partner.
  wide[40] = 0xDC00;
  std::string out;
  EXPECT_EQ(KWOConvertUTF16toUTF8(wide.data(), wide.size(), out, strictConversion, false), sourceIllegal);
  EXPECT_EQ(out, Utf16ToUtf8(units.substr(0, 40)));
}

TEST(Utf8, LegalityAndTrailingBytes) {
  const std::uint8_t e0[] = {0xE0, 0xA0, 0x80}, e0bad[] = {0xE0, 0x9F, 0x80}, f4[] = {0xF4, 0x8F, 0x80, 0x80};
  // After E0 the second byte must be at least A0. E0 9F 80 would give 0x1F * 64 = 0x7C0, which
  // fits in two bytes and so is overlong.
  EXPECT_TRUE(KWOIsLegalUTF8Sequence(e0, 3));
  EXPECT_FALSE(KWOIsLegalUTF8Sequence(e0bad, 3));
  EXPECT_TRUE(KWOIsLegalUTF8Sequence(f4, 4));
  EXPECT_FALSE(KWOIsLegalUTF8Sequence(f4, 5));
  EXPECT_EQ(KWOGetTrailingBytesUTF8(0x41), 0);
  EXPECT_EQ(KWOGetTrailingBytesUTF8(0xC2), 1);
  EXPECT_EQ(KWOGetTrailingBytesUTF8(0xF0), 3);
  // The count is taken from the lead byte alone and says nothing about legality: FC announces five
  // more bytes, though a legal sequence has at most four in all.
  EXPECT_EQ(KWOGetTrailingBytesUTF8(0xFC), 5);
}

TEST(Utf8, ConvertUtf8StringNeedsTheMark) {
  EXPECT_EQ(KWOConvertUTF8String(AnsiString("\xEF\xBB\xBF\xD0\x96")), UnicodeString(u"Ж"));
  // Without the mark the bytes are Windows-1251; with the mark but illegal, too (mark included).
  EXPECT_EQ(KWOConvertUTF8String(AnsiString("\xD0\x96")), UnicodeString(u"Р–"));
  EXPECT_EQ(KWOConvertUTF8String(AnsiString("\xEF\xBB\xBF\xC0\x80")), UnicodeString(AnsiString("\xEF\xBB\xBF\xC0\x80")));
  // A cut sequence is no illegal one: what came before it stays.
  EXPECT_EQ(KWOConvertUTF8String(AnsiString("\xEF\xBB\xBF" "a\xC3")), UnicodeString(u"a"));
}

// Random UTF-16 (surrogates and all) survives lenient UTF-8 and UTF-7 both ways; valid UTF-16
// survives strict UTF-8.
TEST(Utf8, RoundTripProperties) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const char16_t picks[] = {u'a', u'+', u'-', u'~', u' ', u'Ж', 0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xDBFF,
                            0xDC00, 0xDFFF, 0xFEFF, 0xFFFF, 0};
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i)
      text += (rng() & 1) ? picks[rng() % std::size(picks)] : static_cast<char16_t>(rng());
    std::string utf8;
    std::u16string back;
    // Lenient, because the random units include lone surrogates, which strict mode would refuse.
    ASSERT_EQ(KWOConvertUTF16toUTF8(text.data(), text.size(), utf8, lenientConversion, false), conversionOK);
    ASSERT_EQ(KWOConvertUTF8toUTF16(utf8.data(), utf8.size(), back, lenientConversion, false), conversionOK);
    EXPECT_EQ(back, text);
    const UnicodeString wide(text);
    UnicodeString fromUtf7;
    EXPECT_TRUE(KWOTryConvertUTF7ToUTF16(KWOConvertUTF16ToUTF7(wide, round & 1, true), fromUtf7, true));
    EXPECT_EQ(fromUtf7, wide);
    EXPECT_EQ(KWOConvertUTF7ToUTF16(KWOConvertUTF16ToUTF7(wide, false, false), false), wide);
    // Surrogates are dropped even where two happen to form a pair. The one real pair added after
    // the loop sends a four-byte sequence through the strict converters in every round.
    std::u16string valid;
    for (char16_t c : text)
      if (c < 0xD800 || c > 0xDFFF) valid += c;
    valid += u"\U0001F600";
    ASSERT_EQ(KWOConvertUTF16toUTF8(valid.data(), valid.size(), utf8, strictConversion, false), conversionOK);
    ASSERT_EQ(KWOConvertUTF8toUTF16(utf8.data(), utf8.size(), back, strictConversion, false), conversionOK);
    EXPECT_EQ(back, valid);
  }
}

TEST(Utf7, EncodesAndDecodes) {
  // A run holds the UTF-16 bits in groups of six, padded with zeros. '~' is 0x007E: 000000 000111
  // 111000 are 0, 7 and 56, or "AH4". The flag decides whether characters such as '!' are encoded
  // too. In "+Jjo--!" the first '-' closes the run and the second is text.
  const struct {
    std::u16string text;
    bool optional;
    const char* utf7;
  } rows[] = {
      {u"A+B", false, "A+-B"},
      {u"~", false, "+AH4-"},
      {u"Hi Mom -\u263A-!", false, "Hi Mom -+Jjo--!"},
      {u"Hi!", true, "Hi+ACE-"},
      {u"日本語", false, "+ZeVnLIqe-"},
      {u"", false, ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(KWOConvertUTF16ToUTF7(UnicodeString(r.text), r.optional, false), AnsiString(r.utf7)) << r.utf7;
    EXPECT_EQ(KWOConvertUTF7ToUTF16(AnsiString(r.utf7), false), UnicodeString(r.text)) << r.utf7;
  }
  // The mark is U+FEFF encoded as a run of its own: 111111 101111 111100 are 63, 47 and 60, or
  // "/v8".
  EXPECT_EQ(KWOConvertUTF16ToUTF7(UnicodeString(u"a"), false, true), AnsiString("+/v8-a"));
}

TEST(Utf7, DecoderEdgeCases) {
  // The decoder has no failure to report here: a run may end without '-', and bits that do not
  // fill a unit are dropped. "+A-" holds 6 bits of the 16 needed and gives nothing, while
  // "AGEAYgBj" is 48 bits and gives exactly three units.
  const struct {
    const char* utf7;
    std::u16string text;
  } rows[] = {
      {"+-", u"+"},
      {"+AH4", u"~"},          // a run the text leaves open
      // Any character outside the base64 alphabet ends a run and is kept; only '-' is absorbed.
      {"+AH4 x-y", u"~ x-y"},
      {"A+ImIDkQ.", u"A\u2262\u0391."},
      {"+AGEAYgBj!+AGQ-", u"abc!d"},
      {"+AH4\xC0", u"~\u00C0"},
      {"+AH4--", u"~-"},       // the second '-' is a character of its own
      {"+!", u"!"},            // an empty run
      {"+A-", u""},            // leftover bits
      {"\xC0", u"\u00C0"},     // bytes outside a run are units
      {"a+", u"a"},
  };
  for (const auto& r : rows) EXPECT_EQ(KWOConvertUTF7ToUTF16(AnsiString(r.utf7), false), UnicodeString(r.text)) << r.utf7;
  UnicodeString out;
  // The last argument asks for the mark. Without one the call returns false but still delivers the
  // decoded text; with one the mark is left out of the result.
  EXPECT_FALSE(KWOTryConvertUTF7ToUTF16(AnsiString("abc"), out, true));
  EXPECT_EQ(out, UnicodeString(u"abc"));
  EXPECT_TRUE(KWOTryConvertUTF7ToUTF16(AnsiString("+/v8-abc"), out, true));
  EXPECT_EQ(out, UnicodeString(u"abc"));
}

TEST(Case, MapsUnits) {
  // The distance between the cases differs from block to block, so no single offset would do: 'a'
  // is 32 above 'A', 0x2170 is 16 above 0x2160, and 0x1F07 is 8 below 0x1F0F.
  const struct {
    char16_t upper, lower;
  } pairs[] = {{u'A', u'a'}, {u'Ä', u'ä'}, {0x178, u'ÿ'}, {u'Ё', u'ё'}, {u'Ж', u'ж'}, {u'Ω', u'ω'},
               {u'Ａ', u'ａ'}, {u'Ṡ', u'ṡ'}, {u'Ա', u'ա'}, {0x24B6, 0x24D0}, {0x2160, 0x2170},
               {0x1F0F, 0x1F07}, {0x1FBC, 0x1FB3}, {0x1FFB, 0x1F7D}};
  for (const auto& p : pairs) {
    EXPECT_EQ(KWOUnicodeUpperChar(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(KWOUnicodeLowerChar(p.upper), p.lower) << int(p.upper);
  }
  // One-way mappings: they never change the mapping of the other unit.
  EXPECT_EQ(KWOUnicodeUpperChar(u'µ'), u'Μ');
  // The micro sign shares this capital with the Greek letter, and lower-casing gives the Greek
  // letter, so going up and down again does not bring the micro sign back.
  EXPECT_EQ(KWOUnicodeLowerChar(u'Μ'), u'μ');
  EXPECT_EQ(KWOUnicodeUpperChar(0x17F), u'S');  // long s
  EXPECT_EQ(KWOUnicodeLowerChar(u'S'), u's');
  EXPECT_EQ(KWOUnicodeLowerChar(0x212A), u'k');  // Kelvin sign
  EXPECT_EQ(KWOUnicodeUpperChar(u'k'), u'K');
  EXPECT_EQ(KWOUnicodeUpperChar(u'ß'), u'ß');
  EXPECT_EQ(KWOUnicodeUpperChar(u'1'), u'1');
  EXPECT_EQ(KWOUnicodeUpperChar(0x4E2D), 0x4E2D);
}

TEST(Case, MapsTexts) {
  EXPECT_EQ(KWOUnicodeUpper(UnicodeString(u"Привет, world ёж")), UnicodeString(u"ПРИВЕТ, WORLD ЁЖ"));
  // The last sigma becomes σ and not the final form ς: the mapping does not look at the position
  // in the word.
  EXPECT_EQ(KWOUnicodeLower(UnicodeString(u"ПРИВЕТ ΣΑΣ")), UnicodeString(u"привет σασ"));
  // I WITH DOT ABOVE lower-cases to two units.
  EXPECT_EQ(KWOUnicodeLower(UnicodeString(u"\u0130x")), UnicodeString(u"i\u0307x"));
  EXPECT_EQ(KWOUnicodeUpper(UnicodeString()), UnicodeString());
  EXPECT_EQ(KWOUnicodeCompareUpper(u"abc", u"ABC"), 0);
  EXPECT_LT(KWOUnicodeCompareUpper(u"ab", u"ABC"), 0);
  EXPECT_GT(KWOUnicodeCompareUpper(u"я", u"Ж"), 0);
}

TEST(Case, KeepsFullFoldingsWithoutApplyingThem) {
  // The table runs from A/a to the full-width Z/z and holds the foldings of one unit into two or
  // three (the ffi ligature, ALPHA WITH PERISPOMENI AND YPOGEGRAMMENI) as entries never applied.
  using kwo_unicode_tables::CaseTable;
  const int last = kwo_unicode_tables::CaseTableCount - 1;
  EXPECT_EQ(std::vector<int>(CaseTable[0], CaseTable[0] + 3), (std::vector<int>{1, u'A', u'a'}));
  EXPECT_EQ(std::vector<int>(CaseTable[last], CaseTable[last] + 3), (std::vector<int>{1, 0xFF3A, 0xFF5A}));
  // After its first number a row holds the unit and then what it folds into, so these rows have
  // five values where a one-to-one pair has three. Each folding must occur exactly once in the
  // table.
  const std::vector<std::vector<int>> foldings{{4, 0xFB03, u'f', u'f', u'i'}, {4, 0x1FB7, 0x3B1, 0x342, 0x3B9}};
  for (const auto& folding : foldings) {
    int found = 0;
    for (int i = 0; i <= last; ++i) found += std::vector<int>(CaseTable[i], CaseTable[i] + 5) == folding;
    EXPECT_EQ(found, 1) << std::hex << folding[1];
  }
  // Lower-casing leaves the ligatures and the lower-case letters with iota subscript alone, and
  // upper-casing never joins their foldings back.
  EXPECT_EQ(KWOUnicodeLower(UnicodeString(u"\uFB03 \u1FB7 \u00DF \u1F88")), UnicodeString(u"\uFB03 \u1FB7 \u00DF \u1F80"));
  EXPECT_EQ(KWOUnicodeUpper(UnicodeString(u"ffi \u03B1\u0342\u03B9")), UnicodeString(u"FFI \u0391\u0342\u0399"));
}

TEST(Categories, StableCodePoints) {
  // The rows cover the 30 general categories of Unicode. 0x0378 is unassigned and 0xFFFF a
  // noncharacter, and both count as ukCn; the zero-width space 0x200B is a format character and no
  // separator.
  const struct {
    char16_t c;
    TKWOUnicodeCategory k;
  } rows[] = {{u'A', ukLu}, {u'ж', ukLl}, {0x01C5, ukLt}, {0x02B0, ukLm}, {0x05D0, ukLo}, {0x0301, ukMn},
              {0x0903, ukMc}, {0x20DD, ukMe}, {u'7', ukNd}, {0x2160, ukNl}, {0x00B2, ukNo}, {u'_', ukPc},
              {u'-', ukPd}, {u'(', ukPs}, {u')', ukPe}, {0x00AB, ukPi}, {0x00BB, ukPf}, {u'!', ukPo},
              {u'+', ukSm}, {u'$', ukSc}, {u'^', ukSk}, {0x00A9, ukSo}, {u' ', ukZs}, {0x2028, ukZl},
              {0x2029, ukZp}, {0x0007, ukCc}, {0x200B, ukCf}, {0xD800, ukCs}, {0xE000, ukCo}, {0x0378, ukCn},
              {0x4E2D, ukLo}, {0xFFFF, ukCn}};
  for (const auto& r : rows) EXPECT_EQ(KWOWideGetCharCategory(r.c), r.k) << int(r.c);
}

TEST(WideStrings, CompareReplaceQuote) {
  EXPECT_EQ(KWOWideCompareText(UnicodeString(u"a"), UnicodeString(u"B")), 1);
  EXPECT_EQ(KWOWideCompareText(UnicodeString(u"B"), UnicodeString(u"a")), -1);
  EXPECT_LT(KWOWideCompareStr(UnicodeString(), UnicodeString(u"a")), 0);
  EXPECT_EQ(KWOWideCompareStr(UnicodeString(), UnicodeString()), 0);
  EXPECT_TRUE(KWOWideSameText(UnicodeString(u"Ёлка"), UnicodeString(u"ёЛКА")));
  EXPECT_FALSE(KWOWideSameStr(UnicodeString(u"a"), UnicodeString(u"A")));
  // The bounds may come in either order; the range still runs upwards.
  EXPECT_EQ(KWOWideGetCharRangeString(u'c', u'a'), UnicodeString(u"abc"));

  const UnicodeString text(u"Abc abc ABC");
  // Without flags the first exact match alone is replaced, so "Abc" is passed over.
  EXPECT_EQ(KWOWideStringReplace(text, UnicodeString(u"abc"), UnicodeString(u"x"), {}), UnicodeString(u"Abc x ABC"));
  EXPECT_EQ(KWOWideStringReplace(text, UnicodeString(u"abc"), UnicodeString(u"x"), {wrfReplaceAll, wrfIgnoreCase}),
            UnicodeString(u"x x x"));
  EXPECT_EQ(KWOWideStringReplace(text, UnicodeString(), UnicodeString(u"x"), {wrfReplaceAll}), text);  // no loop

  EXPECT_EQ(KWOWideQuotedStr(UnicodeString(u"a\"b"), u'"'), UnicodeString(u"\"a\"\"b\""));
  const char16_t buffer[] = u"\"a\"\"b\"rest";
  const char16_t* p = buffer;
  EXPECT_EQ(KWOWideExtractQuotedStr(p, u'"'), UnicodeString(u"a\"b"));
  // The pointer is moved past the closing quote. If it does not stand on a quote, as in the next
  // call, the result is empty and the pointer stays; if the closing quote is missing, it ends on
  // the terminating zero.
  EXPECT_EQ(UnicodeString(p), UnicodeString(u"rest"));
  const char16_t* q = p;
  EXPECT_EQ(KWOWideExtractQuotedStr(q, u'"'), UnicodeString());
  EXPECT_EQ(q, p);
  const char16_t open[] = u"\"unterminated";
  p = open;
  EXPECT_EQ(KWOWideExtractQuotedStr(p, u'"'), UnicodeString(u"unterminated"));
  EXPECT_EQ(*p, 0);
}

TEST(WideStrings, ZeroTerminatedBuffers) {
  char16_t* buffer = KWOWideStrAlloc(16);
  EXPECT_EQ(KWOWideStrBufSize(buffer), 16);
  KWOWideStrCopy(buffer, u"abc");
  KWOWideStrCat(buffer, u"de");
  EXPECT_EQ(KWOWideStrLen(buffer), 5);
  EXPECT_EQ(KWOWideStrScan(buffer, u'c') - buffer, 2);
  EXPECT_EQ(KWOWideStrScan(buffer, 0), buffer + 5);
  EXPECT_EQ(KWOWideStrScan(buffer, u'z'), nullptr);
  EXPECT_EQ(KWOWideStrPos(buffer, u"cd") - buffer, 2);
  EXPECT_EQ(*KWOWideLastChar(buffer), u'e');
  // The 7 limits the whole length and not the number of units added: "abcde" has room for just
  // "fg".
  KWOWideStrLCat(buffer, u"fghij", 7);
  EXPECT_EQ(KWOWideStrPas(buffer), UnicodeString(u"abcdefg"));
  KWOWideStrLCopy(buffer, u"xyz", 2);
  EXPECT_EQ(KWOWideStrComp(buffer, u"xy"), 0);
  EXPECT_LT(KWOWideStrComp(buffer, u"xz"), 0);
  EXPECT_EQ(KWOWideStrLComp(u"abX", u"abY", 2), 0);
  EXPECT_EQ(KWOWideStrECopy(buffer, u"12") - buffer, 2);
  KWOWideStrDispose(buffer);
  // An empty text gets no buffer, so callers see nullptr. For the copy made next, the size counts
  // the three units without the terminator.
  EXPECT_EQ(KWOWideStrNew(u""), nullptr);
  char16_t* copy = KWOWideStrNew(u"Жук");
  EXPECT_EQ(KWOWideStrBufSize(copy), 3);
  EXPECT_EQ(KWOWideStrPas(copy), UnicodeString(u"Жук"));
  KWOWideStrDispose(copy);
  EXPECT_TRUE(KWOIsWidePathDelimiter(UnicodeString(u"a/b"), 2));
  // Positions count from 1: 2 is the slash, and 4 lies past the end and gives false.
  EXPECT_FALSE(KWOIsWidePathDelimiter(UnicodeString(u"a/b"), 4));
}

TEST(Hints, BothLayoutsAndDamagedOnes) {
  const UnicodeString wide(u"Пуск|Запуск измерения");
  EXPECT_EQ(KWOConvertUnicodeHint(KWOConvertPlatformHint(wide)), UnicodeString(u"Пуск"));
  EXPECT_EQ(KWOConvertUnicodeHint(KWOCreateUnicodeHintString(wide)), wide);
  // The wide layout is the UTF-16 text with the low byte first, a zero unit and the marker FF FF.
  EXPECT_EQ(HexBytes(KWOCreateUnicodeHintString(UnicodeString(u"A")).Bytes()), "41 00 00 00 FF FF");
  // The platform layout puts an 8-bit copy with its zero byte in front: C6 00, then the wide text
  // 16 04, a zero unit and the marker FE FF.
  EXPECT_EQ(HexBytes(KWOConvertPlatformHint(UnicodeString(u"Ж")).Bytes()), "C6 00 16 04 00 00 FE FF");
  EXPECT_EQ(KWOCreateUnicodeHintString(UnicodeString()), AnsiString());
  // "A 00 00 FE FF": the first 0 byte is inside the marker, so the text is taken as 8-bit.
  const AnsiString damaged(std::string("A\0\0\xFE\xFF", 5));
  EXPECT_EQ(KWOConvertUnicodeHint(damaged), UnicodeString(damaged));
  // An odd wide part, and texts of up to 4 bytes, are 8-bit as well.
  const AnsiString odd(std::string("A\0xyz\0\0\xFE\xFF", 9));
  EXPECT_EQ(KWOConvertUnicodeHint(odd), UnicodeString(odd));
  EXPECT_EQ(KWOConvertUnicodeHint(AnsiString(std::string("\0\0\xFF\xFF", 4))).Length(), 4);
  // FF FF with an odd length drops the leading byte.
  EXPECT_EQ(KWOConvertUnicodeHint(AnsiString(std::string("xA\0\0\0\xFF\xFF", 7))), UnicodeString(u"A"));
}

}  // namespace

namespace {

// Typed characters: the keyboard layout's code page under Windows, Windows-1251 natively.
TEST(TypedCharacters, AsciiAlwaysAndThePlatform) {
  EXPECT_TRUE(KWOIsUnicodePlatform());
  EXPECT_EQ(KWOWMCharToUnicode('a'), u'a');
  EXPECT_EQ(KWOKeyToUnicode(AnsiString("Key 1")), UnicodeString(u"Key 1"));
  EXPECT_EQ(KWOKeyToUnicode(AnsiString()), UnicodeString());
#if !defined(_WIN32)
  // Under Windows this byte depends on the keyboard layout in use, so a fixed expected unit exists
  // only for the other platforms.
  EXPECT_EQ(KWOWMCharToUnicode('\xC6'), u'Ж');
#endif
}

}  // namespace
