// Portable, with planted Windows includes: every one of them is reported.
// clang-format off
#include "classlib/core/Clean.h"
#include "classlib/core/WinApi.h"
#include <CommCtrl.h>
#include <shlobj.h>
#include <processthreadsapi.h>
  #  include <tchar.h>
#include <string>
