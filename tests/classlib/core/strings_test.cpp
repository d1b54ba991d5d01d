/*
 * Checks strings held in Windows-1251, their conversions to and from UTF-16 and UTF-8, and the
 * text routines that work on them. The conversions are tried through the free functions and
 * through AnsiString and UnicodeString; the other tests fix 1-based positions, unsigned byte
 * order, Cyrillic case mapping, trimming and quoting. The tests share no state, so their order
 * does not matter.
 */
#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

namespace {

std::string allBytes() {
  std::string s;
  // The counter is an int: an unsigned char would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

TEST(CodePages, AllBytesSurviveUtf16AndUtf8RoundTrips) {
  const std::string bytes = allBytes();
  const std::u16string utf16 = Cp1251ToUtf16(bytes);
  ASSERT_EQ(utf16.size(), 256u);
  EXPECT_EQ(Utf16ToCp1251(utf16), bytes);
  const std::string utf8 = Utf16ToUtf8(utf16);
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf8ToCp1251(utf8), bytes);
  EXPECT_EQ(Cp1251ToUtf8(bytes), utf8);
  // Through the string classes as well, embedded zero included.
  AnsiString a(bytes);
  EXPECT_EQ(a.Length(), 256);
  EXPECT_EQ(AnsiString(UnicodeString(a)), a);
  EXPECT_EQ(AnsiString::FromUtf8(a.ToUtf8()), a);
}

TEST(CodePages, KnownCharacters) {
  // Letters, Ё/ё, the euro sign, the numero sign and the unassigned 0x98.
  const struct {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{0xC0, u'А'}, {0xFF, u'я'}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0x88, u'€'},
               {0xB9, u'№'}, {0x98, 0x0098}, {0xA5, u'Ґ'}, {0x41, u'A'}, {0x00, 0}};
  for (const auto& c : cases) {
    // The explicit length of 1 keeps the 0x00 case a one-character string; the cast to int prints
    // a failing byte as a number.
    EXPECT_EQ(Cp1251ToUtf16(std::string(1, static_cast<char>(c.byte)))[0], c.unit) << int(c.byte);
  }
  // What 1251 cannot hold becomes '?', a surrogate pair included.
  EXPECT_EQ(Utf16ToCp1251(u"a\u4E2Db\U0001F600c"), "a?b?c");
  // Malformed UTF-8 becomes U+FFFD (then '?').
  EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");  // an encoded surrogate
  // F0 9F 98 lacks its fourth byte: the three bytes give one mark together, and the y after them
  // is kept.
  EXPECT_EQ(Utf8ToCp1251("x\xF0\x9F\x98y"), "x?y");
}

TEST(AnsiStringTest, Utf8LiteralsBecome1251) {
  AnsiString a = u8"Модуль Z83";
  EXPECT_EQ(a.Length(), 10);
  EXPECT_EQ(static_cast<unsigned char>(a[1]), 0xCC);  // М
  EXPECT_EQ(a, "Модуль Z83"_a);
  EXPECT_EQ(a.ToUtf8(), "Модуль Z83");
}

TEST(AnsiStringTest, OneBasedOperations) {
  AnsiString s("Hello, world");
  EXPECT_EQ(s.SubString(1, 5), "Hello");
  EXPECT_EQ(s.SubString(8, 100), "world");
  EXPECT_EQ(s.SubString(0, 3), "He");  // the part before 1 is cut off
  // Position 13 is just past the 12 characters: SubString gives an empty string there, while s[13]
  // raises.
  EXPECT_EQ(s.SubString(13, 1), "");
  EXPECT_EQ(s.Pos("world"), 8);
  EXPECT_EQ(s.Pos("x"), 0);
  EXPECT_EQ(s.Pos(""), 0);
  EXPECT_EQ(AnsiString(s).Delete(6, 100), "Hello");
  EXPECT_EQ(AnsiString(s).Insert("!!", 6), "Hello!!, world");
  // The argument is a set of characters: o stands at 5 and 9, the comma at 6, so the last match is
  // 9.
  EXPECT_EQ(s.LastDelimiter(",o"), 9);
  EXPECT_THROW(s[0], ERangeError);
  EXPECT_THROW(s[13], ERangeError);
  EXPECT_EQ(s[12], 'd');
  AnsiString z("a\0b", 3);
  EXPECT_EQ(z.Length(), 3);
  EXPECT_EQ(z + z, AnsiString("a\0ba\0b", 6));
  EXPECT_NE(z, AnsiString("a"));
  EXPECT_STREQ(AnsiString().c_str(), "");
}

TEST(AnsiStringTest, ComparesAsUnsignedBytes) {
  // The bytes are 0x7A and 0xE0; as a signed char the second would be -32 and sort first.
  EXPECT_LT(AnsiString("z"), AnsiString(u8"а"));
  EXPECT_LT(AnsiString("ab"), AnsiString("abc"));
  EXPECT_GT(AnsiString("\xFF"), AnsiString("\x7F"));
}

TEST(CaseRoutines, CyrillicIn1251) {
  EXPECT_EQ(AnsiUpperCase(u8"привет, ёжик! Ґанок ўі"), AnsiString(u8"ПРИВЕТ, ЁЖИК! ҐАНОК ЎІ"));
  EXPECT_EQ(AnsiLowerCase(u8"ПРИВЕТ, ЁЖИК! ЉЊЋЏ"), AnsiString(u8"привет, ёжик! љњћџ"));
  EXPECT_EQ(UpperCase(u8"abc где"), AnsiString(u8"ABC где"));  // ASCII only
  EXPECT_TRUE(AnsiSameText(u8"Модуль Z83", u8"МОДУЛЬ z83"));
  EXPECT_FALSE(AnsiSameText(u8"Модуль", u8"Модули"));
  EXPECT_EQ(AnsiCompareText(u8"ёлка", u8"ЁЛКА"), 0);
  // Case is folded before the order is decided: by plain bytes а (0xE0) would come after А (0xC0)
  // and turn the sign round.
  EXPECT_LT(AnsiCompareText(u8"абв", u8"АБГ"), 0);
  EXPECT_GT(AnsiCompareStr("b", "a"), 0);
  EXPECT_EQ(UnicodeString(u"Ёж и Ґ").UpperCase(), UnicodeString(u"ЁЖ И Ґ"));
}

TEST(TextRoutines, TrimAndQuotes) {
  EXPECT_EQ(Trim(AnsiString(" \t x y \r\n")), "x y");
  EXPECT_EQ(TrimLeft(AnsiString("  x ")), "x ");
  EXPECT_EQ(TrimRight(AnsiString("  x ")), "  x");
  EXPECT_EQ(Trim(AnsiString("   ")), "");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  EXPECT_EQ(AnsiDequotedStr("\"open", '"'), "\"open");
}

}  // namespace
