/*
 * Checks string helpers that come in up to three forms: 8-bit (KWOAnsi...), wide (KWOWide...) and
 * native (KWO...), where the native form takes the same UnicodeString as the wide one. Shared
 * behaviour is tested by sending equal ASCII text through the forms; other tests fix where they
 * differ, and cover delimited fields, streams, hexadecimal, encodings, masks and currency text.
 * Two tests change the shared settings that KWOFormatSettings() returns by reference. They copy
 * them first and put the copy back on their last line, so checks that depend on changed separators
 * belong between those two points.
 */
#include "components/runtime/KWOStrings.h"
#include "components/runtime/KWOWideStrings.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The text ends at its first zero byte, so strings that contain zeros are built from a std::string
// with an explicit length instead.
AnsiString A(const char* s) { return AnsiString(s); }
// Goes through an 8-bit string, so it serves ASCII text; other characters are written as u""
// literals.
UnicodeString W(const char* s) { return UnicodeString(AnsiString(s)); }

// Each row runs through the 8-bit, the wide and the native member (ASCII text, where all three
// must agree).
TEST(Families, AgreeOnAsciiText) {
  // The lambdas bind the extra arguments, which lets calls with different signatures share one
  // shape: a string in, a string out. Padding never shortens a text that is already long enough,
  // and centring puts the odd blank on the right: "ab" in 7 leaves 5 blanks, 2 before and 3 after.
  const struct {
    const char* name;
    std::function<AnsiString(const AnsiString&)> ansi;
    std::function<UnicodeString(const UnicodeString&)> wide, native;
    // Empty input is where similar helpers part: AddDelimiter leaves it empty, while SlashAdd
    // turns it into a single backslash. A delimiter that does not occur makes GetLastString return
    // the whole text.
    const char* in;
    const char* out;
  } rows[] = {
      {"AddCharL", [](auto& s) { return KWOAnsiAddCharL(s, '*', 5); }, [](auto& s) { return KWOWideAddCharL(s, u'*', 5); },
       [](auto& s) { return KWOAddCharL(s, u'*', 5); }, "ab", "***ab"},
      {"AddZeroR", [](auto& s) { return KWOAnsiAddZeroR(s, 2); }, [](auto& s) { return KWOWideAddZeroR(s, 2); },
       [](auto& s) { return KWOAddZeroR(s, 2); }, "abc", "abc"},
      {"AddSpaceR", [](auto& s) { return KWOAnsiAddSpaceR(s, 4); }, [](auto& s) { return KWOWideAddSpaceR(s, 4); },
       [](auto& s) { return KWOAddSpaceR(s, 4); }, "ab", "ab  "},
      {"CenterString", [](auto& s) { return KWOAnsiCenterString(s, 7); },
       [](auto& s) { return KWOWideCenterString(s, 7); }, [](auto& s) { return KWOCenterString(s, 7); }, "ab", "  ab   "},
      {"CenterString wide text", [](auto& s) { return KWOAnsiCenterString(s, 2); },
       [](auto& s) { return KWOWideCenterString(s, 2); }, [](auto& s) { return KWOCenterString(s, 2); }, "abc", "abc"},
      {"Trim", [](auto& s) { return KWOAnsiTrim(s); }, [](auto& s) { return KWOWideTrim(s); },
       [](auto& s) { return KWOTrim(s); }, "\t a b\x01 ", "a b"},
      {"TrimL", [](auto& s) { return KWOAnsiTrimL(s); }, [](auto& s) { return KWOWideTrimL(s); },
       [](auto& s) { return KWOTrimL(s); }, " a ", "a "},
      {"GetFirstString", [](auto& s) { return KWOAnsiGetFirstString(s, '.'); },
       [](auto& s) { return KWOWideGetFirstString(s, u'.'); }, [](auto& s) { return KWOGetFirstString(s, u'.'); },
       "a.b.c", "a"},
      {"GetRightTrimmedString", [](auto& s) { return KWOAnsiGetRightTrimmedString(s, '.'); },
       [](auto& s) { return KWOWideGetRightTrimmedString(s, u'.'); },
       [](auto& s) { return KWOGetRightTrimmedString(s, u'.'); }, "a.b.c", "a.b"},
      {"GetSecondString", [](auto& s) { return KWOAnsiGetSecondString(s, '.'); },
       [](auto& s) { return KWOWideGetSecondString(s, u'.'); }, [](auto& s) { return KWOGetSecondString(s, u'.'); },
       "a.b.c", "b.c"},
      {"GetLastString absent", [](auto& s) { return KWOAnsiGetLastString(s, '.'); },
       [](auto& s) { return KWOWideGetLastString(s, u'.'); }, [](auto& s) { return KWOGetLastString(s, u'.'); },
       "abc", "abc"},
      {"AddDelimiter", [](auto& s) { return KWOAnsiAddDelimiter(s, ';'); },
       [](auto& s) { return KWOWideAddDelimiter(s, u';'); }, [](auto& s) { return KWOAddDelimiter(s, u';'); }, "", ""},
      {"ReplaceChar", [](auto& s) { return KWOAnsiReplaceChar(s, '/', '\\'); },
       [](auto& s) { return KWOWideReplaceChar(s, u'/', u'\\'); }, [](auto& s) { return KWOReplaceChar(s, u'/', u'\\'); },
       "a/b/c", "a\\b\\c"},
      {"SlashAdd empty", [](auto& s) { return KWOAnsiSlashAdd(s); }, [](auto& s) { return KWOWideSlashAdd(s); },
       [](auto& s) { return KWOSlashAdd(s); }, "", "\\"},
      {"SlashAdd present", [](auto& s) { return KWOAnsiSlashAdd(s); }, [](auto& s) { return KWOWideSlashAdd(s); },
       [](auto& s) { return KWOSlashAdd(s); }, "c:\\", "c:\\"},
      {"SlashRemove", [](auto& s) { return KWOAnsiSlashRemove(s); }, [](auto& s) { return KWOWideSlashRemove(s); },
       [](auto& s) { return KWOSlashRemove(s); }, "c:\\a\\", "c:\\a"},
      {"ReplaceStr ignores case", [](auto& s) { return KWOAnsiReplaceStr(s, A("AB"), A("x")); },
       [](auto& s) { return KWOWideReplaceStr(s, W("AB"), W("x")); },
       [](auto& s) { return KWOReplaceStr(s, W("AB"), W("x")); }, "ab-Ab-aB", "x-x-x"},
      {"ReplaceStr empty search", [](auto& s) { return KWOAnsiReplaceStr(s, A(""), A("x")); },
       [](auto& s) { return KWOWideReplaceStr(s, W(""), W("x")); },
       [](auto& s) { return KWOReplaceStr(s, W(""), W("x")); }, "ab", "ab"},
      {"UpperCase", [](auto& s) { return KWOAnsiUpperCase(s); }, [](auto& s) { return KWOWideUpperCase(s); },
       [](auto& s) { return KWOUpperCase(s); }, "ab1", "AB1"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.ansi(A(r.in)), A(r.out)) << r.name;
    EXPECT_EQ(r.wide(W(r.in)), W(r.out)) << r.name;
    EXPECT_EQ(r.native(W(r.in)), W(r.out)) << r.name;
  }
}

TEST(Families, CountsPositionsAndBlanks) {
  EXPECT_TRUE(KWOAnsiEmpty(A("   ")));
  EXPECT_TRUE(KWOWideEmpty(W("")));
  // Blanks alone count as empty, but a tab does not.
  EXPECT_FALSE(KWOAnsiEmpty(A("\t")));
  EXPECT_FALSE(KWOEmpty(W("\t")));
  EXPECT_EQ(KWOAnsiCount(A("a.b.c"), '.'), 2);
  // Positions start at 1, which leaves 0 free to mean "not found".
  EXPECT_EQ(KWOWideBackPos(W("a.b.c"), u'.'), 4);
  EXPECT_EQ(KWOBackPos(W("abc"), u'.'), 0);
  EXPECT_EQ(KWOAnsiScanToNumber(A("ab12")), 3);
  EXPECT_EQ(KWOScanToNumber(W("ab")), 0);
  EXPECT_EQ(KWOAnsiPosEx(A("ab"), A("abcab"), 2), 4);
  EXPECT_EQ(KWOWidePosEx(W("ab"), W("abcab"), 5), 0);
  // An empty search text is not found anywhere, rather than matching at the start position.
  EXPECT_EQ(KWOPosEx(W(""), W("abc"), 1), 0);
  EXPECT_EQ(KWOAnsiLastPos(A("ab"), A("abcab")), 4);
  EXPECT_EQ(KWOLastPos(W("abcd"), W("abc")), 0);
  EXPECT_TRUE(KWOAnsiContainsAt(A("abcd"), 2, A("bc")));
  // Position 5 lies past the four characters, so even an empty part does not match there.
  EXPECT_FALSE(KWOContainsAt(W("abcd"), 5, W("")));
  // A null prefix matches like an empty one, whereas a null text does not start with "a".
  EXPECT_TRUE(KWOAnsiStrStartsWith("abc", nullptr));
  EXPECT_FALSE(KWOWideStrStartsWith(nullptr, u"a"));
  EXPECT_TRUE(KWOStrStartsWith(u"abc", u"ab"));
  EXPECT_EQ(KWOAnsiFillString('x', 0), A(""));
  EXPECT_EQ(KWOMakeSpace(2), W("  "));
  EXPECT_EQ(KWOAnsiMakeString(A("ab"), 3), A("ababab"));

  AnsiString a("hello world");
  // Replaces only the first match and respects case, unlike ReplaceStr in the table above, which
  // replaces each match and ignores case. The result tells whether anything was found.
  EXPECT_TRUE(KWOAnsiReplace(a, A("o"), A("0")));
  EXPECT_EQ(a, A("hell0 world"));
  EXPECT_FALSE(KWOAnsiReplace(a, A("O"), A("0")));
  UnicodeString w(u"hello");
  // Cuts the characters out of its argument as well as returning them: 3 from position 2 leave
  // "ho".
  EXPECT_EQ(KWOExtractStr(w, 2, 3), W("ell"));
  EXPECT_EQ(w, W("ho"));
}

// Where the 8-bit and wide members differ: case, sets, hexadecimal text of non-1251 characters.
TEST(Families, DifferBeyondAscii) {
  EXPECT_EQ(KWOAnsiUpperCase("ёж ǆ"_a), "ЁЖ ?"_a);  // 1251 has no ǆ: it arrived as '?'
  EXPECT_EQ(KWOWideUpperCase(UnicodeString(u"ёж ǆ")), UnicodeString(u"ЁЖ Ǆ"));
  EXPECT_EQ(KWOWideUpperCaseChar(u'ω'), u'Ω');
  EXPECT_EQ(KWOAnsiUpperCaseChar('\xE6'), '\xC6');  // ж -> Ж
  EXPECT_TRUE(KWOAnsiSameText("Ёж"_a, "ёЖ"_a));
  EXPECT_TRUE(KWOSameText(UnicodeString(u"Ωmega"), UnicodeString(u"ωMEGA")));

  TKWOCharSet set("abc");
  set.Include('\xC0');
  EXPECT_TRUE(KWOAnsiCharInSet('\xC0', set));
  EXPECT_FALSE(KWOWideCharInSet(u'А', set));  // U+0410 is 0xC0 in 1251, but above 255
  EXPECT_TRUE(KWOCharInSet(u'b', set));
  EXPECT_FALSE(KWOCharInSet(u'd', set));

  // The wide form accepts only ASCII hexadecimal digits, so the default 7 comes back.
  EXPECT_EQ(KWOWideH2DDef(UnicodeString(u"１F"), 7), 7);  // full-width digit
  // Compares the two forms with each other only; which letter sorts first is left open.
  EXPECT_EQ(KWOAnsiCompareStr(A("a"), A("B")) > 0, KWOCompareStr(W("a"), W("B")) > 0);
}

TEST(CodedStrings, FieldsCountsAndReplacement) {
  const AnsiString text("a;b;c");
  EXPECT_EQ(KWOAnsiGetCodedCount(text, ';'), 3);
  EXPECT_EQ(KWOAnsiGetCodedCount(A(""), ';'), 0);
  const char* fields[] = {"a", "b", "c", ""};
  // Fields are numbered from 0. The text has three, so n = 3 asks for one past the end and gets an
  // empty text, not an error.
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(KWOAnsiGetCodedString(text, ';', n), A(fields[n]));
    EXPECT_EQ(KWOGetCodedString(W("a;b;c"), u';', n), W(fields[n]));
  }
  EXPECT_EQ(KWOAnsiGetCodedInt(A("5;;x"), ';', 0), 5);
  // An empty field gives -1, while a field with text that is no number throws. A caller cannot
  // tell an empty field from a stored -1.
  EXPECT_EQ(KWOAnsiGetCodedInt(A("5;;x"), ';', 1), -1);
  EXPECT_THROW(KWOAnsiGetCodedInt(A("5;;x"), ';', 2), EConvertError);
  EXPECT_EQ(KWOGetCodedInt(W("1,-2"), u',', 1), -2);

  AnsiString s("a;b");
  KWOAnsiSetCodedString(s, A("X"), ';', 1);
  EXPECT_EQ(s, A("a;X"));
  // Writing past the last field adds the delimiters needed to reach it: "a;X" ends at field 1, so
  // fields 2 and 3 are created empty and Z becomes field 4.
  KWOAnsiSetCodedString(s, A("Z"), ';', 4);
  EXPECT_EQ(s, A("a;X;;;Z"));
  UnicodeString w;
  KWOSetCodedString(w, W("q"), u',', 0);
  EXPECT_EQ(w, W("q"));

  const AnsiString items[] = {A("x"), A("y"), A("z")};
  // The number is the highest index to join, so 1 takes two of the three items and -1 takes none.
  EXPECT_EQ(KWOAnsiCodeString(items, 1, ','), A("x,y"));
  EXPECT_EQ(KWOAnsiCodeString(items, -1, ','), A(""));
  const int numbers[] = {1, -2, 30};
  EXPECT_EQ(KWOCodeInt(numbers, 2, u';'), W("1;-2;30"));
}

TEST(Lists, ParseRemoveEmptyAndDivisors) {
  TStringList list;
  KWOAnsiParseToStrList(A("a;;b;"), ';', &list);
  // The empty field between two delimiters becomes a line, but the delimiter at the end does not
  // add one.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(1), A(""));
  EXPECT_EQ(list.Get(2), A("b"));
  KWOAnsiParseToStrList(A(""), ';', &list);  // empty text: the list is left alone
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(KWOAnsiRemoveEmptyLines(&list));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(KWOAnsiRemoveEmptyLines(nullptr));
  // The wide members over a wide list.
  TKWOWideStringList wide;
  KWOParseToStrList(W("a;;b;"), u';', &wide);
  EXPECT_EQ(wide.GetCommaText(), W("a,,b"));
  KWOParseToStrList(W(""), u';', &wide);
  EXPECT_EQ(wide.Count(), 3);
  // A line of a blank and a tab is removed as empty here, although KWOEmpty does not accept a tab.
  wide.Add(W(" \t"));
  EXPECT_TRUE(KWORemoveEmptyLines(&wide));
  EXPECT_EQ(wide.GetCommaText(), W("a,b"));
  EXPECT_FALSE(KWORemoveEmptyLines(nullptr));

  // 1, 0 and negative numbers give no divisors at all. The row for 1000000 also fixes the order of
  // the list: the number itself stands between 100000 and 125000, so sorting by value would fail
  // here. The last row is the largest int, which is prime.
  const struct {
    int n;
    const char* divisors;
  } rows[] = {{12, "1,2,3,4,6,12"}, {1, ""}, {7, "1,7"}, {16, "1,2,4,8,16"},
              {1000000, "1,2,4,5,8,10,16,20,25,32,40,50,64,80,100,125,160,200,250,320,400,500,625,800,1000,1250,"
                        "1600,2000,2500,3125,4000,5000,6250,8000,10000,12500,15625,20000,25000,31250,40000,50000,"
                        "62500,100000,1000000,125000,200000,250000,500000"},
              {0, ""}, {-6, ""}, {2147483647, "1,2147483647"}};
  for (const auto& r : rows) {
    // Both lists still hold lines from the checks above or from the row before, so the comparison
    // also proves that the call replaces the old content.
    KWOAnsiGetDivider(&list, r.n);
    EXPECT_EQ(list.CommaText(), A(r.divisors)) << r.n;
    KWOGetDivider(&wide, r.n);
    EXPECT_EQ(wide.GetCommaText(), W(r.divisors)) << r.n;
  }
}

TEST(Streams, CountedStringsRoundTripAndRefuseBadCounts) {
  TMemoryStream stream;
  KWOAnsiWriteStringToStream(&stream, A("ab\0c"));
  KWOAnsiWriteStringToStream(&stream, AnsiString(std::string("x\0y", 3)));
  KWOWideWriteStringToStream(&stream, UnicodeString(u"Жa"));
  KWOWriteStringToStream(&stream, UnicodeString());
  // Each string is a 4-byte count followed by its characters, at two bytes each in the wide form.
  // An empty string writes the count alone, which is the last 4.
  EXPECT_EQ(stream.Size(), 4 + 2 + 4 + 3 + 4 + 4 + 4);
  stream.SetPosition(0);
  AnsiString a;
  UnicodeString w;
  // The reads must follow the order and the width of the writes, because nothing in the stream
  // marks which form a string has.
  EXPECT_TRUE(KWOAnsiReadStringFromStream(&stream, a));
  EXPECT_EQ(a, A("ab"));
  EXPECT_TRUE(KWOAnsiReadStringFromStream(&stream, a));
  EXPECT_EQ(a, AnsiString(std::string("x\0y", 3)));
  EXPECT_TRUE(KWOWideReadStringFromStream(&stream, w));
  EXPECT_EQ(w, UnicodeString(u"Жa"));
  EXPECT_TRUE(KWOReadStringFromStream(&stream, w));
  EXPECT_EQ(w, UnicodeString());
  EXPECT_THROW(KWOReadStringFromStream(&stream, w), EReadError);  // no header left

  // Counts are little-endian and signed: the first two rows are -1 and the smallest int, both
  // refused as bad headers. The other rows have a count that is cut short or that asks for more
  // than the stream holds. In the wide row with count 2, the 3 bytes present fall short of the 4
  // needed, since the count is in characters.
  const struct {
    std::string bytes;
    bool wide;
    bool plain;  // the header error rather than a read error
  } bad[] = {
      {std::string("\xFF\xFF\xFF\xFF", 4), false, true},
      {std::string("\x00\x00\x00\x80", 4), true, true},
      {std::string("\xFF\xFF\xFF\x7F" "0123456789", 14), false, false},  // no allocation of 2 GB first
      {std::string("\xFF\xFF\xFF\x7F" "0123456789", 14), true, false},   // 2 x count past 32 bits
      {std::string("\x03\x00\x00\x00" "ab", 6), false, false},
      {std::string("\x02\x00\x00\x00" "abc", 7), true, false},
      {std::string("\x01\x00", 2), false, false},
  };
  for (const auto& b : bad) {
    TStringStream in{AnsiString(b.bytes)};
    // EReadError is itself an Exception, so its handler has to come first; otherwise the general
    // one would take both kinds and the check on b.plain would mean nothing.
    try {
      if (b.wide) KWOWideReadStringFromStream(&in, w);
      else KWOAnsiReadStringFromStream(&in, a);
      ADD_FAILURE() << "no error";
    } catch (const EReadError&) {
      EXPECT_FALSE(b.plain);
    } catch (const Exception& e) {
      EXPECT_TRUE(b.plain);
      EXPECT_EQ(e.Message(), A("Invalid AnsiString header read from the stream"));
    }
  }

  TMemoryStream raw;
  // This pair writes no count, so the reader has to be told the length: 2 characters make up the 4
  // bytes.
  KWOWideStringToStream(UnicodeString(u"Жa"), &raw);
  EXPECT_EQ(raw.Size(), 4);
  raw.SetPosition(0);
  EXPECT_EQ(KWOStreamToString(&raw, 2), UnicodeString(u"Жa"));
  raw.SetPosition(0);
  // Only 4 bytes are there, and asking for 5 throws instead of returning a shorter text.
  EXPECT_THROW(KWOAnsiStreamToString(&raw, 5), EReadError);
}

TEST(Hexadecimal, ValuesAndErrors) {
  // The sign and the "$" are optional, and outer blanks are ignored. Eight digits fill all 32
  // bits, so FFFFFFFF reads as -1.
  const struct {
    const char* text;
    int value;
  } good[] = {{"$1F", 31}, {"-ff", -255}, {" +7 ", 7}, {"FFFFFFFF", -1}, {"$ 10", 16}, {"7fffffff", 2147483647}};
  for (const auto& g : good) {
    EXPECT_EQ(KWOAnsiH2D(A(g.text)), g.value) << g.text;
    EXPECT_EQ(KWOH2D(W(g.text)), g.value) << g.text;
  }
  // A blank may follow "$" but not a sign, nine digits are too many, and the C prefix 0x is not
  // known. For the same texts one form throws and the Def form returns its default.
  for (const char* text : {"1G", "", "$", "-", "+", "$-", "123456789", "- 1", "0x10"}) {
    EXPECT_THROW(KWOAnsiH2D(A(text)), EConvertError) << text;
    EXPECT_EQ(KWOH2DDef(W(text), -9), -9) << text;
  }
  // Fixes only the wording; the loop above already proves that "1G" throws.
  try {
    KWOAnsiH2D(A("1G"));
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), A("'1G' is not a valid integer value"));
  }
}

TEST(TextForms, PointRectAndFontAcrossListSeparators) {
  // A reference, so assignments to fs act on the settings the functions under test read; saved is
  // a real copy.
  TKWOFormatSettings& fs = KWOFormatSettings();
  const TKWOFormatSettings saved = fs;
  fs.ListSeparator = ';';
  EXPECT_EQ(KWOAnsiPointToString(TPoint(3, -4)), A("3;-4"));
  EXPECT_EQ(KWOAnsiRectToString(TRect(1, 2, 3, 4)), A("1;2;3;4"));
  // A coordinate that is no number becomes 0 without affecting the other, as in "x;4". If the
  // separator or the text after it is absent, the whole point is zero.
  const struct {
    const char* text;
    TPoint p;
  } points[] = {{"3;-4", {3, -4}}, {" 3 , 4", {3, 4}}, {";4", {0, 4}}, {"3;", {0, 0}}, {"x;4", {0, 4}}, {"34", {0, 0}}};
  for (const auto& r : points) EXPECT_EQ(KWOAnsiStringToPoint(A(r.text)), r.p) << r.text;
  // Anything but four fields gives a default rectangle, while a bad number zeroes only its own
  // field.
  const struct {
    const char* text;
    TRect r;
  } rects[] = {{"1;2;3;4", {1, 2, 3, 4}}, {"1,2,3,4", {1, 2, 3, 4}}, {"1;2;3", {}}, {"1;2;3;4;5", {}}, {"a;2;3;4", {0, 2, 3, 4}}};
  for (const auto& r : rects) EXPECT_EQ(KWOAnsiStringToRect(A(r.text)), r.r) << r.text;

  TKWOFontText font{"Шрифт"_a, 12, clRed, true, false, true, false};
  const AnsiString text = KWOAnsiFontToString(font);
  // The fields are name, size, colour and the four flags as 1 or 0, joined with the current list
  // separator.
  EXPECT_EQ(text, "Шрифт;12;clRed;1;0;1;0"_a);
  TKWOFontText back;
  EXPECT_TRUE(KWOAnsiStringToFont(text, back));
  EXPECT_EQ(back, font);
  // Written under a locale with ',': still read.
  fs.ListSeparator = ',';
  back = TKWOFontText();
  EXPECT_TRUE(KWOAnsiStringToFont(text, back));
  EXPECT_EQ(back, font);
  EXPECT_EQ(KWOAnsiStringToRect(A("1;2;3;4")), TRect(1, 2, 3, 4));
  EXPECT_EQ(KWOAnsiStringToPoint(A("5;6")), TPoint(5, 6));
  // A locale whose separator is neither: its own first, then ',' and ';' alike.
  fs.ListSeparator = '|';
  for (const char* t : {"5|6", "5,6", "5;6"}) EXPECT_EQ(KWOAnsiStringToPoint(A(t)), TPoint(5, 6)) << t;
  EXPECT_EQ(KWOAnsiStringToRect(A("1;2;3;4")), TRect(1, 2, 3, 4));
  fs.ListSeparator = ',';
  // Wrong field counts leave the font alone; a size that is no number gives 10.
  TKWOFontText kept = font;
  EXPECT_FALSE(KWOAnsiStringToFont(A("Arial,10,clRed"), kept));
  EXPECT_EQ(kept, font);
  // A flag is true for a number other than 0, so "2" counts and "x" does not. $00FF0000 is blue
  // because a TColor keeps blue in its third byte.
  EXPECT_TRUE(KWOAnsiStringToFont(A("Arial,big,$00FF0000,0,2,0,x"), kept));
  EXPECT_EQ(kept, (TKWOFontText{A("Arial"), 10, clBlue, false, true, false, false}));
  // Unlike the size and the flags, an unknown colour name has no fallback and throws.
  EXPECT_THROW(KWOAnsiStringToFont(A("Arial,10,notacolour,0,0,0,0"), kept), EConvertError);
  fs = saved;
}

// A round trip passes for any matching pair of functions, so one result is also fixed byte by
// byte. That catches a change that would make text encoded earlier unreadable.
TEST(Scrambler, RoundTripsAndGoldenBytes) {
  std::string all;
  // Holds each byte value once, zero included, so coding that stopped at a zero byte would fail.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (std::uint32_t key : {0u, 48213u, 0xFFFFFFFFu}) {
    const AnsiString s(all);
    EXPECT_EQ(KWOAnsiDecode(KWOAnsiEncode(s, key), key), s) << key;
  }
  // Worked by hand: key 48213 = 0xBC55 XORs 'a' with 0xBC; the key then advances.
  EXPECT_EQ(KWOAnsiEncode(A("abc"), 48213), AnsiString(std::string("\xDD\x43\x20", 3)));
  EXPECT_EQ(KWOAnsiEncode(A(""), 1), A(""));
}

TEST(SixBitText, EncodesDecodesAndRefusesDamage) {
  // The text is the length, a colon, and the data in groups of 6 bits, each stored as a character
  // from '0' up. "abc" splits into 24, 22, 9 and 35, which added to 48 give H, F, 9 and S.
  EXPECT_EQ(KWOAnsiEncode64(A("abc")), A("3:HF9S"));
  // Empty text still produces one group: 8, 2, 0 and 32 are the bits of three blanks. Only the
  // length 0 tells the decoder to drop them.
  EXPECT_EQ(KWOAnsiEncode64(A("")), A("0:820P"));
  // Lengths 0 to 7 cover each remainder of a division by 3, hence full and partly filled groups.
  // The bytes start high and pass the top: 0xF0 + 18 = 0x102 is cut to 0x02.
  for (int n = 0; n <= 7; ++n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(0xF0 + i * 3);
    EXPECT_EQ(KWOAnsiDecode64(KWOAnsiEncode64(AnsiString(s))), AnsiString(s)) << n;
  }
  // The length must be a plain number that agrees with the body, and each body character must
  // stand for 0 to 63. 'p' would be 112 - 48 = 64, and a blank lies below '0'.
  for (const char* bad : {"", "abc", ":HF9S", "3HF9S", "3:HF9", "3:HF9p", "4:HF9S", "-1:HF9S", "3:HF9S:",
                          "99999999999:HF9S", "x:HF9S", "3: F9S"}) {
    AnsiString out("kept");
    EXPECT_FALSE(KWOAnsiTryDecode64(A(bad), out)) << bad;
    EXPECT_EQ(out, A("kept"));
    // This form reports damage as empty text, which is also the result for a valid "0:820P"; only
    // the Try form separates the two.
    EXPECT_EQ(KWOAnsiDecode64(A(bad)), A(""));
  }
}

TEST(CharacterClasses, SpacesLettersDigits) {
  // Separators: the controls and the blank, the ASCII punctuation but '_' and '~', and the broken
  // bar (0xA6); letters, digits and every other character of the upper half are not.
  const std::string punctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^`{|}\xA6";
  for (int c = 0; c < 256; ++c) {
    const bool expected = c <= 32 || (c > 0 && punctuation.find(static_cast<char>(c)) != std::string::npos);
    EXPECT_EQ(KWOAnsiIsSpace(static_cast<char>(c)), expected) << c;
  }
  EXPECT_EQ(KWOAnsiUpperChar('a'), 'A');
  EXPECT_EQ(KWOAnsiUpperChar('\xE6'), '\xC6');
  EXPECT_EQ(KWOAnsiUpperChar('-'), '-');
  EXPECT_TRUE(KWOAnsiIsAlpha('\xE6'));
  EXPECT_FALSE(KWOAnsiIsAlpha('5'));
  EXPECT_TRUE(KWOAnsiIsNumeric('5'));
  EXPECT_FALSE(KWOAnsiIsNumeric('x'));
  EXPECT_TRUE(KWOAnsiIsNumericStr(A("0123")));
  EXPECT_FALSE(KWOAnsiIsNumericStr(A("12a")));
  EXPECT_TRUE(KWOIsCharAlpha(u'ж'));
  // An Arabic-Indic digit three: the wide test is not limited to ASCII digits.
  EXPECT_TRUE(KWOIsCharAlphaNumeric(u'٣'));
  EXPECT_TRUE(KWOIsCharUpper(u'Ж'));
  EXPECT_TRUE(KWOIsCharLower(u'ж'));
  EXPECT_FALSE(KWOIsCharLower(u'1'));
  const char16_t array[] = {u'a', u'b', 0, u'c'};
  // Stops at the zero or at the given length, whichever comes first; KWOSetString below copies all
  // four characters, zero included.
  EXPECT_EQ(KWOCharArrayToString(array, 4), W("ab"));
  EXPECT_EQ(KWOCharArrayToString(array, 1), W("a"));
  EXPECT_EQ(KWOSetString(array, 4), UnicodeString(array, 4));
  EXPECT_EQ(KWOStrLen(array), 2);
}

TEST(WildCardMask, Rows) {
  // A star is a wildcard only at the start or the end of the mask. Inside, it is an ordinary
  // character, so "a*b" matches itself but not "axb". An empty mask matches any text, and case is
  // ignored.
  const struct {
    const char* mask;
    const char* text;
    bool match;
  } rows[] = {{"*.TXT", "readme.txt", true}, {"*.TXT", "readme.txt.bak", false}, {"a*b", "a*b", true},
              {"a*b", "axb", false},       {"READ*", "readme", true},           {"*ad*", "README", true},
              {"", "x", true},             {"**", "x", true},                   {"abc", "ABC", true},
              {"*", "", true},             {"x*", "", false}};
  for (const auto& r : rows) EXPECT_EQ(KWOCheckWildCardMask(W(r.mask), W(r.text)), r.match) << r.mask << " " << r.text;
  EXPECT_TRUE(KWOCheckWildCardMask(UnicodeString(u"*.ЖУК"), UnicodeString(u"файл.жук")));
}

TEST(Currency, PrettyTextAndGrouping) {
  TKWOFormatSettings& fs = KWOFormatSettings();
  const TKWOFormatSettings saved = fs;
  fs.CurrencyString = "р."_a;
  fs.ThousandSeparator = '\xA0';
  fs.DecimalSeparator = '.';
  // The value is an integer in ten-thousandths: 1234.50 is 12345000. Brackets mean a negative
  // amount, the thousand separator is skipped, and a second decimal point ends the number, so
  // "1.2.3" is 1.2. Text without digits gives 0 and no error.
  const struct {
    std::u16string text;
    TKWOCurrency value;
  } rows[] = {
      {u"1\u00A0234.50 р.", 12345000},
      {u"р. 12", 120000},
      {u"(12.5)", -125000},
      {u"-3", -30000},
      {u"12-", -120000},          // a sign after the digits counts, and ends the text
      {u"12-3", -120000},
      {u"1.23456789", 12345},     // a fifth decimal and later are ignored
      {u"1.2.3", 12000},
      {u"abc", 0},
      {u"", 0},
      {u"  7 x 8", 70000},
      {u"-5 р. 9", -50000},       // the currency text ends a negative value
  };
  for (const auto& r : rows) EXPECT_EQ(KWOPrettyStrToCurr(UnicodeString(r.text)), r.value) << UnicodeString(r.text).ToUtf8();
  // Bad characters are tolerated, but a number too large for the type throws.
  EXPECT_THROW(KWOPrettyStrToCurr(UnicodeString(u"99999999999999999999")), EConvertError);

  EXPECT_EQ(KWOIntToStrFmt(1234567), UnicodeString(u"1\u00A0234\u00A0567"));
  // Groups are counted over the digits alone, so no separator appears between the sign and 123.
  EXPECT_EQ(KWOIntToStrFmt(-123456), UnicodeString(u"-123\u00A0456"));
  EXPECT_EQ(KWOIntToStrFmt(999), UnicodeString(u"999"));
  // The smallest int has no positive counterpart in int, so simply negating it before grouping
  // would overflow.
  EXPECT_EQ(KWOIntToStrFmt(std::numeric_limits<int>::min()), UnicodeString(u"-2\u00A0147\u00A0483\u00A0648"));
  fs = saved;
}

}  // namespace
