// Numbers <-> text and Format. Everything here is independent of the process locale: integers
// and floats are parsed and written with std::from_chars/std::to_chars, '.' as decimal separator.
#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Bytes up to and including the space are cut from both ends, so tabs, line breaks and NULs go
// too. The unsigned cast keeps bytes from 0x80 up from comparing as negative and being trimmed.
// The result still points into the caller's text.
std::string_view trimView(std::string_view v) {
  while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
  return v;
}

// Reads an optional sign, an optional $ or 0x prefix, then digits that must reach the end of the
// text. The digits are parsed unsigned, so a second sign, as in "+-5", is refused. out is written
// only on success, and callers rely on that to keep their own value after a failure.
bool parseInt64(std::string_view v, std::int64_t& out, std::int64_t lo, std::int64_t hi) {
  v = trimView(v);
  bool negative = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  int base = 10;
  if (!v.empty() && v.front() == '$') {
    base = 16;
    v.remove_prefix(1);
  } else if (v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  // Catches empty text as well as a bare sign or prefix, such as "-", "$" or "0x".
  if (v.empty()) return false;
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), magnitude, base);
  if (ec != std::errc() || end != v.data() + v.size()) return false;
  if (negative) {
    // Negating lo directly would overflow for the 64-bit minimum, so 1 is added before the
    // negation and again after it. For lo = -2147483648 the limit becomes 2147483647 + 1 =
    // 2147483648.
    if (magnitude > static_cast<std::uint64_t>(-(lo + 1)) + 1) return false;
    // The same detour for the result: magnitude 2^63 gives -(2^63 - 1) - 1, the 64-bit minimum,
    // with no overflow on the way. Zero is split off because magnitude - 1 would wrap.
    out = magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
  } else {
    if (magnitude > static_cast<std::uint64_t>(hi)) {
      // Hexadecimal text may spell a negative number in two's complement ($FFFFFFFF = -1).
      if (base == 16 && hi == std::numeric_limits<std::int32_t>::max() && magnitude <= 0xFFFFFFFFu) {
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        return true;
      }
      // With the 64-bit limit, any pattern from_chars could hold is accepted, so $FFFFFFFFFFFFFFFF
      // gives -1. With the 32-bit limit, $100000000 matches neither case and fails.
      if (base == 16 && hi == std::numeric_limits<std::int64_t>::max()) {
        out = static_cast<std::int64_t>(magnitude);
        return true;
      }
      return false;
    }
    out = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

[[noreturn]] void raiseNotInteger(const AnsiString& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

[[noreturn]] void raiseNotFloat(const AnsiString& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

// Decimal digits and exponent of a value: value = 0.d1d2d3... * 10^(exponent+1), i.e. the first
// digit stands for 10^exponent. Rounded to `significant` digits, trailing zeros kept.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Prints the absolute value in scientific form and takes that text apart, so the sign is left to
// the caller. 1234.5 with 6 digits prints as 1.23450e+03 and gives digits "123450" and exponent 3.
// The value must be finite, because the text of an infinity or NaN has no exponent part; the
// callers deal with those first.
Decimal toDecimal(double value, int significant) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                         std::max(significant, 1) - 1);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  Decimal d;
  const std::size_t e = s.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.digits += s[i];
  // from_chars takes a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), d.exponent);
  return d;
}

std::string fixed(double value, int decimals) {
  char buf[400];
  // The longest double has 309 digits before the point; with a sign, the point and at most 60
  // decimals that still fits the 400 bytes.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 60));
  return std::string(buf, r.ptr);
}

std::string nonFinite(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// minDigits counts digits without the sign: (5, true, 2) gives "+05" and (-7, false, 0) gives
// "-7".
std::string exponentText(int exponent, bool alwaysSign, int minDigits) {
  std::string s = exponent < 0 ? "-" : (alwaysSign ? "+" : "");
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  return s + digits;
}

// Writes the shortest text that keeps the value at the given precision: round, drop trailing
// zeros, then place the point by the exponent. At 15 digits 0.1 + 0.2 comes out as "0.3".
std::string generalText(double value, int precision, int expDigits) {
  if (!std::isfinite(value)) return nonFinite(value);
  // Covers negative zero, and keeps zero out of the test for small values below, which would write
  // it with an exponent.
  if (value == 0) return "0";
  precision = std::clamp(precision, 1, 17);
  Decimal d = toDecimal(value, precision);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  // The exponent is the one after rounding: 999999.7 at 6 digits rounds to 1.00000e+06, whose
  // exponent 6 reaches the precision, so the text is "1E6".
  if (d.exponent >= precision || std::fabs(value) < 1e-5) {
    out += d.digits[0];
    if (n > 1) out += "." + d.digits.substr(1);
    out += "E" + exponentText(d.exponent, false, expDigits);
  } else if (d.exponent < 0) {
    // 0.00123 has digits "123" and exponent -3, so two zeros go in after the point.
    out += "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  } else if (n <= d.exponent + 1) {
    // Puts back the zeros dropped above: 1500 has digits "15" and exponent 3, so two zeros follow.
    out += d.digits + std::string(static_cast<std::size_t>(d.exponent + 1 - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
           d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
  }
  return out;
}

// Expects digits alone, since a minus sign would be counted as a digit; callers pass the integer
// part of an absolute value. A comma goes wherever a multiple of three digits remains: "1234567"
// gives "1,234,567".
std::string groupThousands(const std::string& integer) {
  std::string out;
  const int n = static_cast<int>(integer.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += integer[static_cast<std::size_t>(i)];
  }
  return out;
}

// Tells whether a formatted number has rounded to zero, so that "-0.00" can be avoided. Characters
// other than 1 to 9 are ignored, so "0.00" and empty text both give true.
bool allZeroDigits(std::string_view s) {
  for (char c : s)
    if (c >= '1' && c <= '9') return false;
  return true;
}

// One section of a FormatFloat picture, applied to a non-negative value.
std::string applyPicture(std::string_view pic, double value) {
  // The scan reduces the picture to counts and flags, and the number is built from those
  // afterwards. Literals before the first digit place or point go ahead of the number; later ones
  // go behind it, even if written between digits: "00-00" shows 1234 as "1234-".
  std::string prefix, suffix;
  int intZeros = 0, intPlaces = 0, minDec = 0, maxDec = 0, expDigits = 0;
  bool seenDigit = false, point = false, thousands = false, scientific = false, expSign = false;
  for (std::size_t i = 0; i < pic.size(); ++i) {
    char c = pic[i];
    std::string& literal = seenDigit ? suffix : prefix;
    if (c == '"' || c == '\'') {
      std::size_t close = pic.find(c, i + 1);
      // An unclosed quote takes the rest of the picture as literal text.
      if (close == std::string_view::npos) close = pic.size();
      literal.append(pic.substr(i + 1, close - i - 1));
      i = close;
    } else if ((c == '0' || c == '#') && !scientific) {
      seenDigit = true;
      if (point) {
        ++maxDec;
        // A 0 makes all decimals up to its place mandatory, while # places after the last 0 are
        // optional. "0.0#" gives minDec 1 and maxDec 2, so 2 shows as "2.0" and 1.25 as "1.25".
        if (c == '0') minDec = maxDec;
      } else {
        ++intPlaces;
        // Once a 0 has been seen, a later # counts as a 0 too, so "0##" pads to three digits.
        if (c == '0' || intZeros > 0) ++intZeros;
      }
    } else if (c == '.' && !point && !scientific) {
      point = true;
      seenDigit = true;
    } else if (c == ',' && !point && !scientific) {
      // Only the presence of a comma matters, not its place; grouping is by threes.
      thousands = true;
    } else if ((c == 'E' || c == 'e') && seenDigit && !scientific && i + 1 < pic.size() &&
               (pic[i + 1] == '+' || pic[i + 1] == '-')) {
      // An E without a following sign does not get here and stays literal text. After this point
      // further digit places are literals too, apart from the zeros counted below as the minimum
      // exponent width.
      scientific = true;
      expSign = pic[i + 1] == '+';
      ++i;
      while (i + 1 < pic.size() && pic[i + 1] == '0') {
        ++expDigits;
        ++i;
      }
    } else {
      literal += c;
    }
  }
  if (!seenDigit) return prefix;  // a section of text only
  std::string number;
  if (!std::isfinite(value)) {
    number = nonFinite(value);
  } else if (scientific) {
    // "0.00E+00" asks for three digits in all, so 12345 becomes digits "123" with exponent 4 and
    // shows as "1.23E+04".
    double v = value;
    int exponent = 0;
    if (v != 0) {
      Decimal d = toDecimal(v, maxDec + 1);
      exponent = d.exponent;
      number = d.digits.substr(0, 1);
      std::string frac = d.digits.substr(1);
      while (static_cast<int>(frac.size()) > minDec && !frac.empty() && frac.back() == '0') frac.pop_back();
      if (!frac.empty()) number += "." + frac;
    } else {
      number = "0";
      if (minDec > 0) number += "." + std::string(static_cast<std::size_t>(minDec), '0');
    }
    number += "E" + exponentText(exponent, expSign, std::max(expDigits, 1));
  } else {
    // Rounding to maxDec comes first, then optional zeros are trimmed: "#,##0.00" turns 1234.5
    // into "1234.50", keeps both decimals and ends as "1,234.50".
    std::string text = fixed(value, maxDec);
    std::size_t dot = text.find('.');
    std::string integer = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    while (static_cast<int>(frac.size()) > minDec && frac.back() == '0') frac.pop_back();
    // With no 0 before the point, a zero integer part is left out: "#.##" shows 0.5 as ".5".
    if (integer == "0" && intZeros == 0) integer.clear();
    if (static_cast<int>(integer.size()) < intZeros)
      integer.insert(0, static_cast<std::size_t>(intZeros) - integer.size(), '0');
    // Grouping follows the zero padding so that padded digits are grouped as well: "0,000" shows 5
    // as "0,005".
    if (thousands) integer = groupThousands(integer);
    number = integer;
    if (!frac.empty()) number += "." + frac;
    // A picture such as "#" would otherwise show nothing at all for zero.
    if (number.empty()) number = "0";
  }
  return prefix + number + suffix;
}

// Splits at semicolons outside quotes. There is at least one section, even for an empty format, so
// sections[0] exists. The sections are views into the format text, which must outlive them.
std::vector<std::string_view> pictureSections(std::string_view format) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

}  // namespace

// ---- Integers ----------------------------------------------------------------------------------

AnsiString IntToStr(int value) { return AnsiString(std::to_string(value)); }
AnsiString IntToStr(std::int64_t value) { return AnsiString(std::to_string(value)); }

// digits is a minimum, and longer results are not cut. Negative values show as 64-bit two's
// complement, so -1 gives sixteen F's whatever smaller width is asked for.
AnsiString IntToHex(std::int64_t value, int digits) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(value), 16);
  std::string s(buf, r.ptr);
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  return AnsiString(std::move(s));
}

bool TryStrToInt(const AnsiString& text, int& value) {
  std::int64_t v = 0;
  // The int limits passed here make the narrowing below lossless, and value keeps its old content
  // on failure.
  if (!parseInt64(text.View(), v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) return false;
  value = static_cast<int>(v);
  return true;
}
int StrToInt(const AnsiString& text) {
  int v = 0;
  if (!TryStrToInt(text, v)) raiseNotInteger(text);
  return v;
}
int StrToIntDef(const AnsiString& text, int fallback) {
  int v = 0;
  return TryStrToInt(text, v) ? v : fallback;
}
bool TryStrToInt64(const AnsiString& text, std::int64_t& value) {
  return parseInt64(text.View(), value, std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max());
}
std::int64_t StrToInt64(const AnsiString& text) {
  std::int64_t v = 0;
  if (!TryStrToInt64(text, v)) raiseNotInteger(text);
  return v;
}
std::int64_t StrToInt64Def(const AnsiString& text, std::int64_t fallback) {
  std::int64_t v = 0;
  return TryStrToInt64(text, v) ? v : fallback;
}

// ---- Floats ------------------------------------------------------------------------------------

bool TryStrToFloat(const AnsiString& text, double& value) {
  // The shape is checked by hand before from_chars sees the text, because from_chars also takes
  // words such as "inf" and "nan". "1." and ".5" pass the scan; "." and "1e" do not.
  std::string_view v = trimView(text.View());
  // The accepted form: [+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit.
  std::size_t i = 0;
  bool negative = false;
  // The sign is kept aside and applied at the end, as from_chars does not accept a leading plus.
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  const std::size_t start = i;
  int mantissaDigits = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++mantissaDigits;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    int expDigits = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != v.size()) return false;
  std::string body(v.substr(start));
  if (!body.empty() && body.front() == '.') body.insert(0, "0");
  double parsed = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), parsed);
  if (ec == std::errc::result_out_of_range) {
    // Too small gives zero; too large is an error.
    bool tiny = true;
    // The exponent's sign tells the two range errors apart: "1e-400" becomes 0, while "1e400"
    // fails. Reading body[e + 1] is valid because the scan demanded a digit after the E.
    std::size_t e = body.find_first_of("eE");
    if (e != std::string::npos && body[e + 1] != '-') tiny = false;
    if (e == std::string::npos) tiny = false;
    if (!tiny) return false;
    parsed = 0;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}

double StrToFloat(const AnsiString& text) {
  double v = 0;
  if (!TryStrToFloat(text, v)) raiseNotFloat(text);
  return v;
}

double StrToFloatDef(const AnsiString& text, double fallback) {
  double v = 0;
  return TryStrToFloat(text, v) ? v : fallback;
}

// Fifteen digits hide binary rounding noise, at the price that reading the text back may not give
// the identical double.
AnsiString FloatToStr(double value) { return AnsiString(generalText(value, 15, 0)); }

// The meaning of digits depends on the format: the minimum number of exponent digits for ffGeneral
// and ffExponent, the number of decimals for ffFixed and ffNumber, which do not use precision.
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (!std::isfinite(value)) return AnsiString(nonFinite(value));
  precision = std::clamp(precision, 1, 17);
  switch (format) {
    case ffGeneral:
      return AnsiString(generalText(value, precision, std::clamp(digits, 0, 4)));
    case ffExponent: {
      Decimal d = toDecimal(value, precision);
      std::string out = value < 0 ? "-" : "";
      // Trailing zeros stay here, unlike in ffGeneral: 1234.5 with precision 6 and digits 2 gives
      // "1.23450E+03".
      out += d.digits.substr(0, 1);
      if (d.digits.size() > 1) out += "." + d.digits.substr(1);
      if (value == 0) d.exponent = 0;
      out += "E" + exponentText(d.exponent, true, std::clamp(digits, 0, 4));
      return AnsiString(std::move(out));
    }
    case ffFixed:
    case ffNumber: {
      std::string text = fixed(std::fabs(value), std::clamp(digits, 0, 18));
      // The sign is decided after rounding: -0.004 with two decimals gives "0.00" without a minus.
      std::string sign = (value < 0 && !allZeroDigits(text)) ? "-" : "";
      if (format == ffNumber) {
        std::size_t dot = text.find('.');
        text = groupThousands(text.substr(0, dot)) + (dot == std::string::npos ? "" : text.substr(dot));
      }
      return AnsiString(sign + text);
    }
  }
  return AnsiString();
}

AnsiString FormatFloat(const AnsiString& format, double value) {
  if (format.IsEmpty()) return FloatToStr(value);
  // The sections are for positive, negative and zero values, in that order; a missing or empty
  // second or third one falls back to the first.
  std::vector<std::string_view> sections = pictureSections(format.View());
  auto has = [&](std::size_t i) { return sections.size() > i && !sections[i].empty(); };
  // The negative section gets the absolute value and must show the sign itself: "0.00;(0.00)"
  // turns -1234.5 into "(1234.50)".
  if (value < 0 && has(1)) return AnsiString(applyPicture(sections[1], -value));
  std::string positive = applyPicture(sections[0], std::fabs(value));
  // A value that the first section rounds to zero counts as zero: 0.001 with "0.00;;nil" gives
  // "nil". The same test drops the minus further down.
  const bool zeroShown = allZeroDigits(positive);
  if ((value == 0 || zeroShown) && has(2)) return AnsiString(applyPicture(sections[2], 0.0));
  if (value < 0 && !zeroShown) return AnsiString("-" + positive);
  return AnsiString(std::move(positive));
}

// ---- Format ------------------------------------------------------------------------------------

namespace {

[[noreturn]] void raiseFormat(const AnsiString& format) {
  throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

// Width is a minimum, and longer text is returned whole. Zeros go in behind a sign and a 0x
// prefix: "-42" at width 6 gives "-00042", and "0x1f" at width 8 gives "0x00001f".
std::string pad(std::string body, int width, bool left, bool zeros) {
  if (width <= static_cast<int>(body.size())) return body;
  const std::size_t fill = static_cast<std::size_t>(width) - body.size();
  if (left) return body + std::string(fill, ' ');
  if (zeros) {
    std::size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    if (body.size() > at + 1 && body[at] == '0' && (body[at + 1] == 'x' || body[at + 1] == 'X')) at += 2;
    body.insert(at, fill, '0');
    return body;
  }
  return std::string(fill, ' ') + body;
}

}  // namespace

// Copies plain text and replaces items of the form % flags width .precision size type, taking
// arguments from left to right. Too few arguments or one of the wrong kind raises EConvertError;
// surplus arguments are ignored.
AnsiString FormatArgs(const AnsiString& format, const TFormatArg* args, std::size_t count) {
  std::string_view f = format.View();
  std::string out;
  std::size_t next = 0;
  auto take = [&]() -> const TFormatArg& {
    if (next >= count) raiseFormat(format);
    return args[next++];
  };
  auto takeInt = [&]() -> int {
    const TFormatArg& a = take();
    if (a.kind == TFormatArg::kInt) return static_cast<int>(a.i);
    if (a.kind == TFormatArg::kUInt) return static_cast<int>(a.u);
    raiseFormat(format);
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      out += f[i];
      continue;
    }
    // A single % at the very end has no type and raises.
    if (++i >= f.size()) raiseFormat(format);
    if (f[i] == '%') {
      out += '%';
      continue;
    }
    bool left = false, plus = false, space = false, zeros = false, alt = false;
    // Flags may come in any order. A leading 0 is consumed here as a flag, so "%08d" means zero
    // filling with width 8.
    for (; i < f.size(); ++i) {
      if (f[i] == '-') left = true;
      else if (f[i] == '+') plus = true;
      else if (f[i] == ' ') space = true;
      else if (f[i] == '0') zeros = true;
      else if (f[i] == '#') alt = true;
      else break;
    }
    int width = 0, precision = -1;
    if (i < f.size() && f[i] == '*') {
      width = takeInt();
      // A negative width from an argument means left alignment, as in C's printf.
      if (width < 0) left = true, width = -width;
      ++i;
    } else {
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') width = width * 10 + (f[i++] - '0');
    }
    if (i < f.size() && f[i] == '.') {
      ++i;
      // A point without digits means precision 0, whereas -1 stands for no precision and selects
      // the defaults below.
      precision = 0;
      if (i < f.size() && f[i] == '*') {
        precision = std::max(takeInt(), 0);
        ++i;
      } else {
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') precision = precision * 10 + (f[i++] - '0');
      }
    }
    while (i < f.size() && (f[i] == 'l' || f[i] == 'h' || f[i] == 'L' || f[i] == 'z')) ++i;  // size letters
    // The size letters skipped above change nothing, because the argument carries its own kind:
    // "%ld" and "%d" act alike.
    if (i >= f.size()) raiseFormat(format);
    width = std::min(width, 4096);
    precision = std::min(precision, 400);
    const char type = f[i];
    // Taken after any * arguments, so "%*.*f" expects width, precision and then the value.
    const TFormatArg& a = take();
    std::string body;
    switch (type) {
      case 'd':
      case 'i':
      case 'u': {
        std::int64_t v;
        if (a.kind == TFormatArg::kInt) v = a.i;
        else if (a.kind == TFormatArg::kUInt) v = static_cast<std::int64_t>(a.u);
        else raiseFormat(format);
        // The argument's kind decides about the sign, not the letter, so "%u" with the signed
        // value -5 prints "-5".
        const bool negative = a.kind != TFormatArg::kUInt && v < 0;
        // Adding 1 before the negation and again after it avoids overflow for the smallest 64-bit
        // value.
        const std::uint64_t magnitude = a.kind == TFormatArg::kUInt ? a.u
                                        : negative ? static_cast<std::uint64_t>(-(v + 1)) + 1
                                                   : static_cast<std::uint64_t>(v);
        std::string digits = std::to_string(magnitude);
        if (precision >= 0 && static_cast<int>(digits.size()) < precision)
          digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        body = (negative ? "-" : plus ? "+" : space ? " " : "") + digits;
        // An explicit precision switches zero filling off: "%08.3d" with 7 gives five spaces and
        // "007".
        if (precision >= 0) zeros = false;
        break;
      }
      case 'x':
      case 'X':
      case 'o': {
        std::uint64_t v;
        // A negative value is shown as its 64-bit two's complement, so -1 with "%x" gives sixteen
        // f's.
        if (a.kind == TFormatArg::kInt) v = static_cast<std::uint64_t>(a.i);
        else if (a.kind == TFormatArg::kUInt) v = a.u;
        else raiseFormat(format);
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v, type == 'o' ? 8 : 16);
        std::string digits(buf, r.ptr);
        if (type == 'X')
          for (auto& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (precision >= 0 && static_cast<int>(digits.size()) < precision)
          digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        // The prefix goes on after the precision zeros and does not count towards them: "%#.4x"
        // with 31 gives "0x001f".
        if (alt && v != 0) digits.insert(0, type == 'o' ? "0" : (type == 'X' ? "0X" : "0x"));
        body = digits;
        if (precision >= 0) zeros = false;
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'n': {
        double v;
        // Integers are not converted: an integer argument for "%f" raises.
        if (a.kind == TFormatArg::kFloat) v = a.f;
        else raiseFormat(format);
        if (!std::isfinite(v)) {
          body = nonFinite(v);
          // Zero filling would put digits in front of INF or NAN, so spaces are used.
          zeros = false;
          break;
        }
        char buf[512];
        std::to_chars_result r;
        // Formatting the absolute value leaves grouping and the zero test with plain digits; the
        // sign comes back afterwards.
        const double m = std::fabs(v);
        if (type == 'f' || type == 'F' || type == 'n') {
          r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::fixed, precision < 0 ? (type == 'n' ? 2 : 6) : precision);
        } else if (type == 'e' || type == 'E') {
          r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, precision < 0 ? 6 : precision);
        } else {
          r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::general, precision < 0 ? 6 : std::max(precision, 1));
        }
        std::string digits(buf, r.ptr);
        if (type == 'E' || type == 'G')
          for (auto& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (type == 'n') {
          // Just the part before the point is grouped: 1234567.891 with "%n" and its default two
          // decimals gives "1,234,567.89".
          std::size_t dot = digits.find('.');
          digits = groupThousands(digits.substr(0, dot)) + (dot == std::string::npos ? "" : digits.substr(dot));
        }
        // A value that rounds to zero loses its minus: "%.1f" with -0.04 gives "0.0".
        const bool negative = std::signbit(v) && !allZeroDigits(digits);
        body = (negative ? "-" : plus ? "+" : space ? " " : "") + digits;
        break;
      }
      case 's': {
        std::string s;
        if (a.kind == TFormatArg::kAnsi) s = a.a ? a.a->Bytes() : a.bytes;
        else if (a.kind == TFormatArg::kWide) s = Utf16ToCp1251(a.w->View());
        else if (a.kind == TFormatArg::kChar) s = std::string(1, a.c);
        else raiseFormat(format);
        // Precision is a maximum here, counted in bytes after any conversion: "%.3s" with "colour"
        // gives "col".
        if (precision >= 0 && static_cast<int>(s.size()) > precision) s.resize(static_cast<std::size_t>(precision));
        body = s;
        zeros = false;
        break;
      }
      case 'c': {
        // An integer is narrowed to one byte and used as a character code, so 65 gives "A".
        if (a.kind == TFormatArg::kChar) body = std::string(1, a.c);
        else if (a.kind == TFormatArg::kInt) body = std::string(1, static_cast<char>(a.i));
        else if (a.kind == TFormatArg::kUInt) body = std::string(1, static_cast<char>(a.u));
        else raiseFormat(format);
        zeros = false;
        break;
      }
      case 'p': {
        if (a.kind != TFormatArg::kPointer) raiseFormat(format);
        // The address fills the full pointer width in hexadecimal without a prefix: sixteen digits
        // where pointers have 8 bytes, eight where they have 4.
        body = IntToHex(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a.p)),
                        static_cast<int>(sizeof(void*) * 2)).Bytes();
        break;
      }
      default:
        raiseFormat(format);
    }
    // Left alignment overrides the zero flag, since zeros added on the right would change the
    // number.
    out += pad(std::move(body), width, left, zeros && !left);
  }
  return AnsiString(std::move(out));
}
