// GoogleTest shows class-library strings as UTF-8 text; golden bytes are compared as hex text.
#pragma once

#include "classlib/core/SysUtils.h"

#include <ostream>
#include <string>
#include <string_view>

inline void PrintTo(const AnsiString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }
inline void PrintTo(const UnicodeString& s, std::ostream* os) { *os << "u\"" << s.ToUtf8() << '"'; }

// "EF BB BF 61": the bytes in upper-case hex, separated by blanks.
inline std::string HexBytes(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}
