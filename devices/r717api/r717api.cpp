/*
 * Answers the C discovery and connection calls from the process-wide simulated library. Each
 * export takes the library from processLibrary(), lets it count the call and apply faults, then
 * turns the answer into the caller's array. Caller-owned arrays are only written up to the
 * capacity given.
 */
#include "devices/r717api/r717api.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "devices/r717api/SimAccess.h"

namespace sim = kestrum::sim;

extern "C" sim::Library* KestrumSim_Library() {
  return &sim::processLibrary();
}

extern "C" int32_t Q717_CALL Z83_UsbGetSerialList(char (*list)[32], uint32_t slots, uint32_t flags, uint32_t* count) {
  return sim::serialList(sim::processLibrary(), list, slots, flags, count);
}

extern "C" int32_t Q717_CALL Z83_OpenUsb(Q717HANDLE h, const char* serial) {
  return sim::openUsb(sim::processLibrary(), h, serial);
}

extern "C" int32_t Q717_CALL Z83_GetDeviceList(TDeviceRecord* records, uint32_t capacity, uint32_t flags,
                                               uint32_t* count) {
  try {
    std::vector<sim::ModuleSummary> modules;
    // The library is asked before the arguments are checked, so the call is counted and an
    // injected code returned even when flags or pointers are bad.
    if (auto c = sim::processLibrary().listModules(sim::Call::GetDeviceList, modules)) return c;
    if (flags != 0) return sim::kInvalidArgument;
    if (records == nullptr) {
      if (count == nullptr) return sim::kInvalidArgument;
      *count = static_cast<uint32_t>(modules.size());
      return sim::kOk;
    }
    const auto n = static_cast<uint32_t>(std::min<std::size_t>(capacity, modules.size()));
    for (uint32_t i = 0; i < n; ++i) {
      TDeviceRecord& r = records[i];
      // Clearing the whole record first keeps Reserved from showing whatever the caller's memory
      // held.
      std::memset(&r, 0, sizeof r);
      r.Index = i;
      sim::copyField(r.DeviceName, sizeof r.DeviceName, modules[i].name);
      sim::copyField(r.Serial, sizeof r.Serial, modules[i].serial);
      r.DevFlags = modules[i].flags;
      r.FirmwareVersion = modules[i].firmware;
    }
    if (count != nullptr) *count = n;
    return static_cast<int32_t>(n);
  } catch (const std::bad_alloc&) {
    return sim::kOutOfMemory;
  }
}
