// Open modes of the file routines.
#include "components/runtime/KWOFileStream.h"

TKWOOpenMode KWOOpenModeOf(std::uint16_t mode) {
  TKWOOpenMode m;
  if (mode == 65535) {
    m.Valid = m.Create = true;
    m.Access = 0x80000000u | 0x40000000u;
    return m;
  }
  static constexpr std::uint32_t kAccess[] = {0x80000000u, 0x40000000u, 0xC0000000u};
  static constexpr std::uint32_t kShare[] = {0, 0, 1, 2, 3};
  const unsigned access = mode & 3u;
  const unsigned share = (mode >> 4) & 15u;
  if (access == 3 || share > 4) return m;
  m.Valid = true;
  m.Access = kAccess[access];
  m.Share = kShare[share];
  return m;
}
