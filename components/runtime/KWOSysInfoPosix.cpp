// System information natively: the user's name only.
#include "components/runtime/KWOSysInfo.h"

#include <pwd.h>
#include <unistd.h>

AnsiString KWOSIUserName() {
  const passwd* entry = ::getpwuid(::geteuid());
  return entry && entry->pw_name ? AnsiString(Utf8ToCp1251(entry->pw_name)) : AnsiString("(Unknown)");
}

bool KWOGetOSVersionInfoEx(TKWOOSVersion&) { return false; }
