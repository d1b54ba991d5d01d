/*
 * Checks date values that count days from 30 December 1899 and carry the time of day in the
 * fraction. The tests go from encoding and decoding through the fixed text formats to dates before
 * the epoch and values that have no date. The last test changes the shared settings behind
 * DateTimeFormat() and puts them back, since the other tests expect the usual formats.
 */
#include "classlib/core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // 18:00 of the day (before the epoch the time counts away from it).
    DecodeDate(r.serial < 0 ? r.serial - 0.75 : r.serial + 0.75, y, m, d);
    // Folds the three parts into one number to compare them at once: 29 February 2000 becomes
    // 20000229.
    EXPECT_EQ(y * 10000 + m * 100 + d, r.y * 10000 + r.m * 100 + r.d);
  }
  EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, FormatsAndParsesTheFixedFormats) {
  const TDateTime t = EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 321);
  EXPECT_EQ(DateToStr(t), "07.03.2025");
  EXPECT_EQ(TimeToStr(t), "09:05:04");
  // At exactly midnight the time is left out of the text.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2025, 3, 7)), "07.03.2025");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd 'at' h:nn:ss.zzz", t), "2025-03-07 at 9:05:04.321");
  EXPECT_EQ(StrToDate("24.12.2025"), EncodeDate(2025, 12, 24));
  // A two-digit year is completed with a century, here 49 to 2049.
  EXPECT_EQ(StrToDate("1.2.49"), EncodeDate(2049, 2, 1));
  EXPECT_DOUBLE_EQ(StrToDateTime("07.03.2025 09:05:04"), EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 0));
  for (const char* bad : {"", "24-12-2025", "32.12.2025", "1.2", "a.b.c", "24.12.2025.1", "99999.1.1"})
    EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
  for (const char* bad : {"25:00", "12", "1:2:3:4", "x"}) EXPECT_THROW(StrToTime(bad), EConvertError) << bad;
}

TEST(DateTime, BeforeTheEpochTheFractionIsStillTheTimeOfDay) {
  // -1.25: the day before 30 December 1899, at 6:00.
  int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, sec, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(DateTimeToStr(-1.25), "29.12.1899 06:00:00");
  EXPECT_DOUBLE_EQ(StrToDateTime("29.12.1899 06:00:00"), -1.25);
  const TDateTime old = EncodeDate(1850, 6, 1);
  // The serial is negative, so taking away 0.5 gives noon of the same day and not of the day
  // before.
  EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(old - 0.5)), old - 0.5);
}

TEST(DateTime, ValuesOutsideTheCalendarAndSelfNamingFormats) {
  // The last two values lie one day beyond the limits encoded above, 2958465 and -693593. Decoding
  // must overwrite the preset ones with zeros.
  for (double v : {std::nan(""), 1e300, -1e300, 2958466.0, -693594.0}) {
    int y = 1, m = 1, d = 1;
    DecodeDate(v, y, m, d);
    EXPECT_EQ(y + m + d, 0) << v;
    FormatDateTime("c", v);  // no crash, no undefined conversion
  }
  // A short date or long time format that names the formats does not recurse without end.
  TDateTimeFormat& f = DateTimeFormat();
  const TDateTimeFormat saved = f;
  f.ShortDateFormat = "ddddd c";
  f.LongTimeFormat = "tt";
  const TDateTime t = EncodeDate(2025, 3, 7) + EncodeTime(9, 5, 4, 0);
  EXPECT_EQ(FormatDateTime("c", t), "ddddd c tt");
  EXPECT_EQ(DateToStr(t), "ddddd c ddddd c tt");  // expanded once
  // Later calls read the same settings, so a format left changed would alter their results.
  f = saved;
}

}  // namespace
