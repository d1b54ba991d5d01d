// The program's imports of the device libraries, bound by name when the program loads.
#include "app/DeviceApi.h"

const TDeviceApi& ImportedDeviceApi() {
  // Each entry is the import of its own name, so that no entry can name another call.
#define KESTRUM_IMPORT(name) .name = &::name,
  static const TDeviceApi imports = {KESTRUM_DEVICE_CALLS(KESTRUM_IMPORT)};
#undef KESTRUM_IMPORT
  return imports;
}
