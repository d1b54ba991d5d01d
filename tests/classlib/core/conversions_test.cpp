/*
 * Pins down how numbers turn into text and back, how pictures and printf-like formats render, and
 * how file names are split. One fixture puts the process under a locale with a decimal comma
 * before its test and restores the old one afterwards; the other tests run under whatever locale
 * is current. Most tests compare direct calls or table rows with exact text, and bad input is
 * expected to surface as EConvertError.
 */
#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Runs the conversions under a locale whose decimal separator is a comma (natively set here;
// under Wine the harness runs the programs with the Russian locale already).
class CommaLocale : public ::testing::Test {
protected:
  void SetUp() override {
    // A null name only queries the locale. The result is copied into a std::string because a later
    // setlocale call may overwrite the text it points to.
    previous_ = std::setlocale(LC_ALL, nullptr);
    // Platforms spell the locale differently, so the names are tried in turn until one is
    // accepted. If none is, the locale stays as it was and the probe below decides.
    for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "Russian_Russia.1251", "ru-RU"}) {
      if (std::setlocale(LC_ALL, name)) break;
    }
    char buf[16];
    // Tests the effect and not the name: printf uses the separator of the locale, so 1.5 prints
    // with a comma only when the comma is really in force.
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    commaActive_ = std::string(buf) == "1,5";
  }
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

  std::string previous_;
  bool commaActive_ = false;
};

TEST_F(CommaLocale, FloatsUseADotWhateverTheLocale) {
  // Without the comma the test would prove nothing (tools/setup generates the Russian locale).
  ASSERT_TRUE(commaActive_) << "no locale with a decimal comma could be set";
  EXPECT_EQ(StrToFloat("1.5"), 1.5);
  EXPECT_EQ(StrToFloat("  -2.5e3 "), -2500.0);
  EXPECT_EQ(StrToFloat(".25"), 0.25);
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FormatFloat("0.00", 3.14159), "3.14");
  EXPECT_EQ(FloatToStrF(1234.5, ffFixed, 15, 2), "1234.50");
  EXPECT_EQ(Format("%4.3f|%.2e|%g", 0.5, 12345.678, 0.0001), "0.500|1.23e+04|0.0001");
  // The comma is refused even though the active locale uses it.
  EXPECT_THROW(StrToFloat("1,5"), EConvertError);
}

TEST(StrToFloatTest, BadTextNamesTheText) {
  // A valid start is not enough: "1.5x" and "1e" are refused as a whole. So are "inf", "nan" and
  // "0x10", which the C function strtod would take, and "1e999", which exceeds a double.
  for (const char* bad : {"", " ", "1,5", "abc", "1.5x", "--1", "1e", ".", "inf", "nan", "1e999", "0x10"}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), AnsiString("'") + bad + "' is not a valid floating point value");
    }
  }
  EXPECT_EQ(StrToFloatDef("junk", 7.5), 7.5);
  EXPECT_EQ(StrToFloat("1e-400"), 0.0);  // too small to hold: zero
}

TEST(StrToIntTest, DecimalHexAndErrors) {
  EXPECT_EQ(StrToInt(" 42 "), 42);
  EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<int>::min());
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x10"), 16);
  // Hexadecimal fills the 32 bits of the int, so all bits set reads as -1. Decimal text is held to
  // the signed range: 2147483648 is one past the maximum and gives the default.
  EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
  EXPECT_EQ(StrToIntDef("2147483648", -7), -7);
  EXPECT_EQ(StrToIntDef("12a", -7), -7);
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  try {
    StrToInt(u8"двенадцать");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), AnsiString(u8"'двенадцать' is not a valid integer value"));
    EXPECT_STREQ(e.what(), "'двенадцать' is not a valid integer value");
  }
  EXPECT_EQ(IntToStr(-15), "-15");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
}

// Fifteen significant digits are the limit of the plain form: 123456789012345 prints in full,
// while 1e15 needs sixteen and switches to an exponent.
TEST(FloatFormatting, GeneralForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e20, "1E20"}, {123456789012345.0, "123456789012345"},
               {1e15, "1E15"}, {1.5e-7, "1.5E-7"}, {0.00001, "0.00001"}, {1.0 / 3, "0.333333333333333"},
               {100, "100"}};
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
  double parsed = 0;
  for (double v : {0.1, 1.0 / 3, 12345.678, -1e-10, 6.02e23}) {
    ASSERT_TRUE(TryStrToFloat(FloatToStr(v), parsed));
    // Fifteen digits cannot restore each double exactly: 1/3 comes back as 0.333333333333333, a
    // relative error of about 1e-15, hence the tolerance.
    EXPECT_NEAR(parsed, v, std::fabs(v) * 1e-14);
  }
}

// A '0' forces a digit and a '#' drops a needless one, so 0.5 gives ".5" under "#.##". Semicolons
// separate the pictures for positive, negative and zero values; the negative one supplies its own
// marks, so -1.5 shows without a minus.
TEST(FloatFormatting, Pictures) {
  const struct {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"0.0", 2.25, "2.2"},           // exact tie: to even
      {"0.000", 0.15625, "0.156"},    // the range key text
      {"0.00", 2.675, "2.67"},        // 2.675 is below the tie in binary
      {"0.", 10000.4, "10000"},       // no decimal point
      {"0.", 9999.5, "10000"},
      {"0.00", -0.001, "0.00"},       // no negative zero
      {"0.00", -1.005, "-1.00"},
      {"#.##", 0.5, ".5"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"000", 7, "007"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0 'mV'", 12.34, "12.3 mV"},
      {"0.0;(0.0);zero", -1.5, "(1.5)"},
      {"0.0;(0.0);zero", 0, "zero"},
      {"", 0.5, "0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST(FormatTest, PrintfLike) {
  EXPECT_EQ(Format("%2d|%-4d|%04d|%+d|%.3d", 5, 7, -42, 3, 9), " 5|7   |-042|+3|009");
  EXPECT_EQ(Format("%x %X %08x", 255u, 255, 0xBEEF), "ff FF 0000beef");
  EXPECT_EQ(Format("%s=%5s|%-5s|%.2s", u8"Канал", "ab", "cd", "xyz"), AnsiString(u8"Канал=   ab|cd   |xy"));
  EXPECT_EQ(Format("%4.3f %4.2f", 0.15625, 2.5), "0.156 2.50");
  EXPECT_EQ(Format("%c%c %%", 'o', 'k'), "ok %");
  // A star takes its number from the arguments ahead of the value: 4 is the width for 1, and the
  // second 1 is the precision for 2.25, a tie that rounds to the even 2.2.
  EXPECT_EQ(Format("%*d|%.*f", 4, 1, 1, 2.25), "   1|2.2");
  EXPECT_EQ(Format("%s", UnicodeString(u"Ёж")), AnsiString(u8"Ёж"));
  EXPECT_EQ(Format("%lld %zu", static_cast<long long>(-1), static_cast<std::size_t>(3)), "-1 3");
  EXPECT_EQ(Format("no args"), "no args");
  // Argument types must match the conversion: a double for %d or an int for %f throws and is not
  // converted.
  EXPECT_THROW(Format("%d", 1.5), EConvertError);
  EXPECT_THROW(Format("%f", 1), EConvertError);
  EXPECT_THROW(Format("%d %d", 1), EConvertError);
  EXPECT_THROW(Format("%q", 1), EConvertError);
  EXPECT_THROW(Format("50%"), EConvertError);
}

TEST(FileNames, SplitAndJoin) {
  EXPECT_EQ(ExtractFilePath("C:\\Program\\Kestrum.exe"), "C:\\Program\\");
  EXPECT_EQ(ExtractFileDir("C:\\Program\\Kestrum.exe"), "C:\\Program");
  // The root keeps its delimiter, because "C:" alone would mean the current folder of that drive.
  EXPECT_EQ(ExtractFileDir("C:\\Kestrum.exe"), "C:\\");
  EXPECT_EQ(ExtractFileDir("/Kestrum"), "/");
  EXPECT_EQ(ExtractFileName("C:\\Program\\Kestrum.exe"), "Kestrum.exe");
  EXPECT_EQ(ExtractFileName("/home/u/Z83_Tolv.ini"), "Z83_Tolv.ini");
  // A dot counts only after the last delimiter, so "dir.d/name" has no extension.
  EXPECT_EQ(ExtractFileExt("dir.d/name"), "");
  EXPECT_EQ(ExtractFileExt("a/b.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("C:\\x\\prog.exe", ".ini"), "C:\\x\\prog.ini");
  EXPECT_EQ(ChangeFileExt("dir.d/prog", ".ini"), "dir.d/prog.ini");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\x\\"), "C:\\x\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("dir"), AnsiString("dir") + PathDelim);
  EXPECT_EQ(ExcludeTrailingPathDelimiter("dir/"), "dir");
  EXPECT_EQ(ExtractFileName(u8"C:\\Данные\\Настройки.ini"), AnsiString(u8"Настройки.ini"));
}

}  // namespace
