// Dates and times: TDateTime (days since 30 December 1899, the time of day as the fraction),
// the current local time, and their texts in the short date and long time formats. Before that
// day the whole part counts the days back and the fraction's size is still the time of day:
// -1.25 is 29 December 1899, 6:00.
//
// The formats are fixed, whatever the system's locale: short date "dd.mm.yyyy" with '.' as the
// date separator, long time "hh:nn:ss". A program may change DateTimeFormat() at start.
#pragma once

#include "classlib/core/SysUtils.h"

using TDateTime = double;

struct TDateTimeFormat {
  char DateSeparator = '.';
  char TimeSeparator = ':';
  AnsiString ShortDateFormat = "dd/mm/yyyy";  // '/' stands for DateSeparator
  AnsiString LongTimeFormat = "hh:nn:ss";     // ':' stands for TimeSeparator
};
TDateTimeFormat& DateTimeFormat();

// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time);
// 0, 0, 0 for a value outside the years 1..9999 or not a number.
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& millisecond);

// The local time now, and its date part.
TDateTime Now();
TDateTime Date();

// Format letters: d dd (day), m mm (month), yy yyyy (year), h hh (hour), n nn (minute),
// s ss (second), z zzz (milliseconds); '/' and ':' give the separators; text in '...' or "..."
// as it stands; any other character as it stands. ddddd is the short date, tt the long time,
// c both (the time only when it is not midnight); inside those two formats these letters stand
// for themselves.
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
AnsiString DateToStr(TDateTime date);
AnsiString TimeToStr(TDateTime time);
AnsiString DateTimeToStr(TDateTime value);  // the time only when it is not midnight

// The inverses: the date's numbers in the short date format's order (day, month, year), separated
// by the date separator; a two-digit year is taken in 1950..2049; the time as h:n[:s]. Anything
// else raises EConvertError.
TDateTime StrToDate(const AnsiString& text);
TDateTime StrToTime(const AnsiString& text);
TDateTime StrToDateTime(const AnsiString& text);
