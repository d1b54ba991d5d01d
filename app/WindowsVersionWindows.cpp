// The running system's version class, from GetVersionExA.
#include "app/WindowsVersion.h"

#include "classlib/core/WinApi.h"

int WindowsVersionClass() {
  OSVERSIONINFOA info{};
  static_assert(sizeof info == 148);
  for (int attempt = 0; attempt < 2; ++attempt) {
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the version as a program without a manifest sees it
    const BOOL ok = GetVersionExA(&info);
#pragma GCC diagnostic pop
    if (ok) return ClassifyWindowsVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
  }
  return 0;
}
