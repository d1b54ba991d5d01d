// How the device libraries reach the simulated modules: r717api.dll owns the process's one
// simulation library and hands out a pointer to it (exported by name, not part of the public
// interface); q717api.dll takes its calls there. The calls below turn the simulation's answers
// into the C interface's records; both libraries make them, and so do the programs' tests, which
// put a simulation of their own behind the same calls.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "devices/sim/SimLibrary.h"

extern "C" kestrum::sim::Library* KestrumSim_Library();

namespace kestrum::sim {

// Copies a text into a fixed field: at most size - 1 characters, the rest zeros.
inline void copyField(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Z83_UsbGetSerialList: with list null the count of modules, else up to `slots` serials written.
inline std::int32_t serialList(Library& library, char (*list)[32], std::uint32_t slots, std::uint32_t flags,
                               std::uint32_t* count) {
  try {
    std::vector<ModuleSummary> modules;
    if (auto c = library.listModules(Call::GetSerialList, modules)) return c;
    if (flags != 0) return kInvalidArgument;
    if (list == nullptr) {
      if (count == nullptr) return kInvalidArgument;
      *count = static_cast<std::uint32_t>(modules.size());
      return kOk;
    }
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(slots, modules.size()));
    for (std::uint32_t i = 0; i < n; ++i) copyField(list[i], sizeof list[i], modules[i].serial);
    if (count != nullptr) *count = n;
    return static_cast<std::int32_t>(n);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Z83_OpenUsb. A serial longer than its 31 characters cannot name a module: read no further.
inline std::int32_t openUsb(Library& library, Handle h, const char* serial) {
  const std::size_t length = serial == nullptr ? 0 : strnlen(serial, 32);
  if (serial == nullptr || length == 32) return kInvalidArgument;
  return library.open(Call::OpenUsb, h, std::string_view(serial, length));
}

// Q717_GetDevInfo into the library's TDeviceInfo record (a template: this library does not
// know q717api's records).
template <class DeviceInfo>
std::int32_t getDevInfo(Library& library, Handle h, DeviceInfo* info) {
  DevInfo d;
  if (const std::int32_t c = library.getDevInfo(h, d)) return c;
  if (info == nullptr) return kInvalidArgument;
  std::memset(info, 0, sizeof *info);
  copyField(info->DeviceName, sizeof info->DeviceName, d.module.name);
  copyField(info->Serial, sizeof info->Serial, d.module.serial);
  info->DevFlags = d.module.flags;
  info->FirmwareVersion = d.module.firmware;
  for (int r = 0; r < 4; ++r) info->AdcCoefs[r] = {d.adcCoefs[r].first, d.adcCoefs[r].second};
  for (int c = 0; c < 2; ++c) info->DacCoefs[c] = {d.dacCoefs[c].first, d.dacCoefs[c].second};
  return kOk;
}

}  // namespace kestrum::sim
