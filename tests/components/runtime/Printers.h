// GoogleTest shows class-library strings as UTF-8 text.
#pragma once

#include "classlib/core/SysUtils.h"

#include <ostream>

inline void PrintTo(const AnsiString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }
inline void PrintTo(const UnicodeString& s, std::ostream* os) { *os << "u\"" << s.ToUtf8() << '"'; }
