#include "classlib/core/DateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, EncodeDecodeRoundTripsAcrossTheCalendar) {
  struct Row {
    int y, m, d;
    double serial;
  } rows[] = {{1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 2, 29, 36585}, {2025, 12, 24, 46015}, {1, 1, 1, -693593},
              {9999, 12, 31, 2958465}};
  for (const Row& r : rows) {
    EXPECT_EQ(EncodeDate(r.y, r.m, r.d), r.serial) << r.y << "-" << r.m << "-" << r.d;
    int y = 0, m = 0, d = 0;
    DecodeDate(r.serial + 0.75, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, r.y * 10000 + r.m * 100 + r.d);
  }
  EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, FormatsAndParsesTheFixedFormats) {
  const TDateTime t = EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 321);
  EXPECT_EQ(DateToStr(t), "07.03.2025");
  EXPECT_EQ(TimeToStr(t), "09:05:04");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2025, 3, 7)), "07.03.2025");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd 'at' h:nn:ss.zzz", t), "2025-03-07 at 9:05:04.321");
  EXPECT_EQ(StrToDate("24.12.2025"), EncodeDate(2025, 12, 24));
  EXPECT_EQ(StrToDate("1.2.49"), EncodeDate(2049, 2, 1));
  EXPECT_DOUBLE_EQ(StrToDateTime("07.03.2025 09:05:04"), EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 0));
  for (const char* bad : {"", "24-12-2025", "32.12.2025", "1.2", "a.b.c", "24.12.2025.1", "99999.1.1"})
    EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
  for (const char* bad : {"25:00", "12", "1:2:3:4", "x"}) EXPECT_THROW(StrToTime(bad), EConvertError) << bad;
}

}  // namespace
