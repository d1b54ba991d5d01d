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

struct TDeviceApi {
  // Descriptors and modules.
  decltype(&::Q717_Create) Q717_Create;
  decltype(&::Q717_Free) Q717_Free;
  decltype(&::Q717_Close) Q717_Close;
  decltype(&::Z83_UsbGetSerialList) Z83_UsbGetSerialList;
  decltype(&::Z83_OpenUsb) Z83_OpenUsb;
  decltype(&::Q717_GetDevInfo) Q717_GetDevInfo;
  // Reference, synchronisation and rates.
  decltype(&::Q717_SetRefFreq) Q717_SetRefFreq;
  decltype(&::Q717_GetRefFreqValue) Q717_GetRefFreqValue;
  decltype(&::Q717_SetSyncMode) Q717_SetSyncMode;
  decltype(&::Q717_SetSyncStartMode) Q717_SetSyncStartMode;
  decltype(&::Q717_SetAdcFreqDivider) Q717_SetAdcFreqDivider;
  decltype(&::Q717_SetAdcInterframeDelay) Q717_SetAdcInterframeDelay;
  decltype(&::Q717_SetAdcFreq) Q717_SetAdcFreq;
  decltype(&::Q717_GetAdcFreq) Q717_GetAdcFreq;
  // The logical-channel table and calibration.
  decltype(&::Q717_SetLChannelCount) Q717_SetLChannelCount;
  decltype(&::Q717_GetLChannelCount) Q717_GetLChannelCount;
  decltype(&::Q717_SetLChannel) Q717_SetLChannel;
  decltype(&::Q717_SetAdcCoef) Q717_SetAdcCoef;
  decltype(&::Q717_Configure) Q717_Configure;
  // Streaming and conversion.
  decltype(&::Q717_StreamsEnable) Q717_StreamsEnable;
  decltype(&::Q717_StreamsDisable) Q717_StreamsDisable;
  decltype(&::Q717_StreamsStart) Q717_StreamsStart;
  decltype(&::Q717_StreamsStop) Q717_StreamsStop;
  decltype(&::Q717_Recv) Q717_Recv;
  decltype(&::Q717_ProcessAdcData) Q717_ProcessAdcData;
  // DAC outputs.
  decltype(&::Q717_AsyncOutDac) Q717_AsyncOutDac;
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
