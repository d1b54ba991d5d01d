// Dates and times.
#include "classlib/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

// Converts dates and times between day numbers, calendar parts, the system clock and text.
// Encoding counts whole days from year 1 and shifts them by this constant; decoding shifts back
// and takes off blocks of 400, 100, 4 and 1 years. The time of day goes through timeMs, which also
// decides whether a text shows a time at all, so both agree on what midnight is. Formatting and
// parsing read the shared DateTimeFormat() when they are called, so a change to it reaches both
// directions.
constexpr int kDaysTo1899 = 693594;  // days from 1 January of year 1 to 30 December 1899

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1..12 here, as it indexes the table unchecked; TryEncodeDate tests it first,
  // and the loop in DecodeDate stops within the year.
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

AnsiString twoDigits(int v) {
  // Keeps the last two digits of a value that is not negative: 7 gives "07", 123 gives "23". The
  // zeros after them end the C string.
  char text[4] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0, 0};
  return AnsiString(text);
}

AnsiString padded(int v, int width) {
  // Pads on the left and cuts nothing: 7 at width 3 gives "007", while 12345 at width 4 stays
  // whole.
  AnsiString s = IntToStr(v);
  while (s.Length() < width) s = "0" + s;
  return s;
}

// The time of day in milliseconds, rounded to the nearest millisecond: the fraction's size, also
// before 30 December 1899 (-1.25 is 29 December, 6:00). Not a number gives midnight.
long long timeMs(TDateTime value) {
  if (!std::isfinite(value)) return 0;
  const double fraction = std::fabs(value - std::trunc(value));
  long long ms = std::llround(fraction * 86400000.0);
  // A time within half a millisecond of the next midnight rounds up to 86400000, which would
  // decode as hour 24; it is held at 23:59:59.999 instead.
  if (ms >= 86400000) ms = 86399999;
  return ms;
}

// A date and a time of day as one value: before 30 December 1899 the time counts away from it.
TDateTime combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Reads the numbers of a text separated by sep; false for anything but digits and separators.
bool numbers(const AnsiString& text, char sep, std::vector<int>& out) {
  out.clear();
  const std::string s = text.Trim().Bytes();
  if (s.empty()) return false;
  int value = 0;
  int digits = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      // At most four digits in a group, leading zeros included, so that value stays within 9999
      // and cannot overflow.
      if (++digits > 4) return false;
      value = value * 10 + (c - '0');
    } else if (c == sep) {
      // An empty group, as in "1..2" or ".5", refuses the whole text.
      if (digits == 0) return false;
      out.push_back(value);
      value = 0;
      digits = 0;
    } else {
      return false;
    }
  }
  // The last group has no separator after it and is stored below the loop; a text ending in a
  // separator, "1.2.", fails here.
  if (digits == 0) return false;
  out.push_back(value);
  return true;
}

}  // namespace

TDateTimeFormat& DateTimeFormat() {
  // One object for the whole program, built at the first call and changed through the returned
  // reference.
  static TDateTimeFormat format;
  return format;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  // The order of the tests matters: the month must be known to be 1..12 before daysInMonth uses
  // it. On false the caller's date is left as it was.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  int days = day;
  for (int m = 1; m < month; ++m) days += daysInMonth(year, m);
  const int y = year - 1;
  // Adds the days of the complete years before this one. For 1 March 2000: 61 days within the
  // year, plus 1999 * 365 + 499 - 19 + 4 = 730119, gives 730180; less 693594 this is day 36586.
  days += y * 365 + y / 4 - y / 100 + y / 400;
  date = static_cast<double>(days - kDaysTo1899);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) throw EConvertError("Invalid argument to date encode");
  return date;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return false;
  // The sum is at most 86399999 and fits an int; the divisor is a double, without which the
  // division would give 0. 6:00 is 21600000 / 86400000.0 = 0.25.
  time = (((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / 86400000.0;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime time = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, time)) throw EConvertError("Invalid argument to time encode");
  return time;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  // The whole days count towards 30 December 1899 (the time of day is the fraction's size).
  const double whole = std::trunc(date);
  // Written as a negated range because comparisons with a value that is not a number are false, so
  // it ends up here too. The test also keeps the conversion to an integer below within range.
  if (!(whole >= 1 - kDaysTo1899 && whole <= 2958465)) {  // 1.1.1 .. 31.12.9999; not a number either
    year = month = day = 0;
    return;
  }
  // Day 36586 gives 730179. That splits into 4 blocks of 400 years, 3 of 100, 24 of 4 and 3 single
  // years with 60 days left: year 1600 + 300 + 96 + 3 + 1 = 2000, and 60 days after 1 January is 1
  // March.
  long long days = static_cast<long long>(whole) + kDaysTo1899 - 1;  // days since 1.1.1, from 0
  // Civil from days, counting from 1 January of year 1.
  const long long n400 = days / 146097;
  days %= 146097;
  long long n100 = days / 36524;
  // The last day of a 400-year block is day 146096, which divides into a fifth century; it belongs
  // to the fourth, as 31 December of a year such as 2000.
  if (n100 == 4) n100 = 3;
  days -= n100 * 36524;
  const long long n4 = days / 1461;
  days %= 1461;
  long long n1 = days / 365;
  // The same for the 366th day of a leap year: 1460 / 365 is 4, but the day is still in the fourth
  // year of the block.
  if (n1 == 4) n1 = 3;
  days -= n1 * 365;
  year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  month = 1;
  while (days >= daysInMonth(year, month)) days -= daysInMonth(year, month++);
  day = static_cast<int>(days) + 1;
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond) {
  long long ms = timeMs(time);
  millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  second = static_cast<int>(ms % 60);
  ms /= 60;
  minute = static_cast<int>(ms % 60);
  // Stays within 0..23 because timeMs gives less than a full day.
  hour = static_cast<int>(ms / 60);
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  // Seconds and milliseconds come from one reading of the clock; two readings could fall on either
  // side of a second.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  // The C library counts years from 1900 and months from 0.
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms < 0 ? 0 : ms);
}

// Rounding down removes the time of day for days from 30 December 1899 on; before that it would
// move to the previous day (-1.25 gives -2).
TDateTime Date() { return std::floor(Now()); }

namespace {

AnsiString formatDateTime(const AnsiString& format, TDateTime value, bool expand);

// The time part of c: " " and the long time, or "" at midnight.
AnsiString timeSuffix(TDateTime value) {
  return timeMs(value) != 0 ? " " + formatDateTime(DateTimeFormat().LongTimeFormat, value, false) : AnsiString();
}

// expand: whether ddddd, t and c stand for the formats; inside those formats they stand for
// themselves, so that a format naming itself cannot recurse without end.
AnsiString formatDateTime(const AnsiString& format, TDateTime value, bool expand) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  const TDateTimeFormat& f = DateTimeFormat();
  const std::string& s = format.Bytes();
  AnsiString out;
  std::size_t i = 0;
  // Length of the run of one letter from position i, in either case: setting bit 0x20 turns 'D'
  // into 'd'.
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < s.size() && (s[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"') {  // quoted text as it stands
      const std::size_t end = s.find(c, i + 1);
      // A quote that is not closed takes the rest of the format. The search is for the same kind
      // of quote, so "o'clock" in double quotes keeps its apostrophe.
      const std::size_t stop = end == std::string::npos ? s.size() : end;
      out += AnsiString(s.substr(i + 1, stop - i - 1));
      i = stop == s.size() ? stop : stop + 1;
      continue;
    }
    const char lower = static_cast<char>(c | 0x20);
    // A run of one letter ("dd", "yyyy") is one item; any other character is one.
    const std::size_t n = std::string_view("dmyhnszt").find(lower) != std::string_view::npos ? run(lower) : 1;
    // From here i is already behind the item, so the item's own text is the n characters before i.
    i += n;
    // One letter gives the plain number and a longer run two digits, so "mmm" prints the same as
    // "mm".
    auto number = [&](int v) { return n == 1 ? IntToStr(v) : twoDigits(v); };
    const bool namesAFormat = lower == 't' || lower == 'c' || (lower == 'd' && n >= 5);
    if (namesAFormat && !expand) out += AnsiString(s.substr(i - n, n));
    else if (c == '/') out += f.DateSeparator;
    else if (c == ':') out += f.TimeSeparator;
    else if (lower == 'd') out += n >= 5 ? formatDateTime(f.ShortDateFormat, value, false) : number(day);
    else if (lower == 'm') out += number(month);
    else if (lower == 'y') out += n <= 2 ? twoDigits(year % 100) : padded(year, 4);
    else if (lower == 'h') out += number(hour);
    else if (lower == 'n') out += number(minute);
    else if (lower == 's') out += number(second);
    else if (lower == 'z') out += n >= 3 ? padded(ms, 3) : IntToStr(ms);
    else if (lower == 't') out += formatDateTime(f.LongTimeFormat, value, false);
    else if (lower == 'c') out += formatDateTime(f.ShortDateFormat, value, false) + timeSuffix(value);
    else out += c;
  }
  return out;
}

}  // namespace

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) { return formatDateTime(format, value, true); }

AnsiString DateToStr(TDateTime date) { return FormatDateTime(DateTimeFormat().ShortDateFormat, date); }
AnsiString TimeToStr(TDateTime time) { return FormatDateTime(DateTimeFormat().LongTimeFormat, time); }
AnsiString DateTimeToStr(TDateTime value) {
  AnsiString s = DateToStr(value);
  // Judged in milliseconds, not by the text: 300 ms after midnight still adds a time, "00:00:00"
  // in the default format.
  if (timeMs(value) != 0) s += " " + TimeToStr(value);
  return s;
}

TDateTime StrToDate(const AnsiString& text) {
  std::vector<int> n;
  if (!numbers(text, DateTimeFormat().DateSeparator, n) || n.size() != 3)
    throw EConvertError("'" + text + "' is not a valid date");
  // The order of the short date format's day, month and year.
  const std::string& f = DateTimeFormat().ShortDateFormat.Bytes();
  // Just the first place of each letter counts, so "dd/mm/yyyy" and "d/m/yy" ask for the same
  // order.
  const std::size_t d = f.find_first_of("dD"), m = f.find_first_of("mM"), y = f.find_first_of("yY");
  int order[3] = {0, 1, 2};  // positions of day, month, year
  // Each position is the number of other letters standing before it: "yyyy/mm/dd" gives day 2,
  // month 1, year 0. If the format lacks one of the three, the order stays day, month, year.
  if (d != std::string::npos && m != std::string::npos && y != std::string::npos) {
    order[0] = static_cast<int>((d > m) + (d > y));
    order[1] = static_cast<int>((m > d) + (m > y));
    order[2] = static_cast<int>((y > d) + (y > m));
  }
  int year = n[static_cast<std::size_t>(order[2])];
  // 49 becomes 2049 and 50 becomes 1950; from 100 on the year is taken as written.
  if (year < 100) year += year < 50 ? 2000 : 1900;
  TDateTime date = 0;
  if (!TryEncodeDate(year, n[static_cast<std::size_t>(order[1])], n[static_cast<std::size_t>(order[0])], date))
    throw EConvertError("'" + text + "' is not a valid date");
  return date;
}

TDateTime StrToTime(const AnsiString& text) {
  std::vector<int> n;
  TDateTime time = 0;
  // The count is tested before n[0] and n[1] are read. Missing seconds count as 0.
  if (!numbers(text, DateTimeFormat().TimeSeparator, n) || n.size() < 2 || n.size() > 3 ||
      !TryEncodeTime(n[0], n[1], n.size() == 3 ? n[2] : 0, 0, time))
    throw EConvertError("'" + text + "' is not a valid time");
  return time;
}

TDateTime StrToDateTime(const AnsiString& text) {
  const AnsiString t = text.Trim();
  const int blank = t.Pos(" ");
  if (blank == 0) return StrToDate(t);
  // Splits at the first blank; further blanks before the time are trimmed by StrToTime.
  // "29.12.1899 6:00" gives -1 and 0.25, combined to -1.25.
  return combine(StrToDate(t.SubString(1, blank - 1)), StrToTime(t.SubString(blank + 1, t.Length())));
}
