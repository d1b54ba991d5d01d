// The program's folders natively: the program file from the process; there are no Windows folders.
#include "components/runtime/KWOShell.h"

#include <climits>
#include <unistd.h>

AnsiString KWOProgramFileName() {
  char path[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? AnsiString(Utf8ToCp1251(std::string_view(path, static_cast<std::size_t>(n)))) : AnsiString();
}

AnsiString KWOWindowsDirectory() { return AnsiString(); }
AnsiString KWOSystemDirectory() { return AnsiString(); }
