// The program's two outside services that tests replace: the calls of the device libraries
// (q717api, r717api) and the pauses.
//
// Every device call of the window and of its threads goes through one table, TDeviceApi, whose
// entries are the program's imports by name:
//   DeviceApi().Q717_SetLChannelCount(handle, 16)
// The program installs the imports at start (SetDeviceApi(&ImportedDeviceApi()), windows build);
// a test installs a table of its own (tests/app/SimDevice.h puts the simulated module behind it).
// Until a table is installed every call fails with DeviceLibraryMissing and Q717_Create gives no
// descriptor, so that code run without one finds no module instead of crashing.
//
// Every pause (the 50 ms steps of the window's waits, the threads' 100 ms pauses, the 500 ms
// after a save) goes through Pause(ms): a real sleep unless a test installs its own procedure.
//
// Both are installed once, before any thread that uses them runs; reading them is thread-safe.
#pragma once

#include <cstdint>

#include "devices/q717api/q717api.h"
#include "devices/r717api/r717api.h"

// The calls, each an entry of TDeviceApi of the call's own name and type.
#define KESTRUM_DEVICE_CALLS(X)                                                                   \
  /* Descriptors and modules. */                                                                  \
  X(Q717_Create) X(Q717_Free) X(Q717_Close) X(Z83_UsbGetSerialList) X(Z83_OpenUsb) X(Q717_GetDevInfo) \
  /* Reference, synchronisation and rates. */                                                     \
  X(Q717_SetRefFreq) X(Q717_GetRefFreqValue) X(Q717_SetSyncMode) X(Q717_SetSyncStartMode)         \
  X(Q717_SetAdcFreqDivider) X(Q717_SetAdcInterframeDelay) X(Q717_SetAdcFreq) X(Q717_GetAdcFreq)   \
  /* The logical-channel table and calibration. */                                                \
  X(Q717_SetLChannelCount) X(Q717_GetLChannelCount) X(Q717_SetLChannel) X(Q717_SetAdcCoef)        \
  X(Q717_Configure)                                                                               \
  /* Streaming, conversion and the DAC outputs. */                                                \
  X(Q717_StreamsEnable) X(Q717_StreamsDisable) X(Q717_StreamsStart) X(Q717_StreamsStop) X(Q717_Recv) \
  X(Q717_ProcessAdcData) X(Q717_AsyncOutDac)

struct TDeviceApi {
#define KESTRUM_DEVICE_ENTRY(name) decltype(&::name) name;
  KESTRUM_DEVICE_CALLS(KESTRUM_DEVICE_ENTRY)
#undef KESTRUM_DEVICE_ENTRY
};

// The code of every call of the table in use before one is installed.
inline constexpr std::int32_t DeviceLibraryMissing = -1003;

// The table in use: the one installed last, else the table of failing calls.
const TDeviceApi& DeviceApi();
// Installs a table (it must outlive its use); null goes back to the table of failing calls.
void SetDeviceApi(const TDeviceApi* api);
// The program's imports of q717api.dll and r717api.dll (windows build only).
const TDeviceApi& ImportedDeviceApi();

// Pauses the calling thread for ms milliseconds, through the procedure installed last (a real
// sleep when none is).
using TPauseProc = void (*)(std::uint32_t ms);
void Pause(std::uint32_t ms);
void SetPauseProc(TPauseProc proc);
