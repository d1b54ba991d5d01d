// The Windows-version classifier's table.
#include "app/WindowsVersion.h"

// Chooses by platform, then by version; consecutive minors add to a base, so on platform 2 version
// 5.1 gives 5 + 1 = 6.
int ClassifyWindowsVersion(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor) {
  switch (platformId) {
    case 0:
      return 1;
    case 1:
      return major < 5 && (major != 4 || minor == 0) ? 2 : 3;
    case 2:
      if (major < 5) return 4;
      if (major == 5 && minor <= 2) return 5 + static_cast<int>(minor);
      if (major == 6) return minor <= 1 ? 8 + static_cast<int>(minor) : 10;
      return 0;
    default:
      return 0;
  }
}
