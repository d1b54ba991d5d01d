// The program's imports of the device libraries, bound by name when the program loads.
#include "app/DeviceApi.h"

const TDeviceApi& ImportedDeviceApi() {
  // Each entry is the import of its own name, so that no entry can name another call.
#define KESTRUM_IMPORT(name) .name = &::name
  static const TDeviceApi imports = {
      KESTRUM_IMPORT(Q717_Create),           KESTRUM_IMPORT(Q717_Free),
      KESTRUM_IMPORT(Q717_Close),            KESTRUM_IMPORT(Z83_UsbGetSerialList),
      KESTRUM_IMPORT(Z83_OpenUsb),           KESTRUM_IMPORT(Q717_GetDevInfo),
      KESTRUM_IMPORT(Q717_SetRefFreq),       KESTRUM_IMPORT(Q717_GetRefFreqValue),
      KESTRUM_IMPORT(Q717_SetSyncMode),      KESTRUM_IMPORT(Q717_SetSyncStartMode),
      KESTRUM_IMPORT(Q717_SetAdcFreqDivider), KESTRUM_IMPORT(Q717_SetAdcInterframeDelay),
      KESTRUM_IMPORT(Q717_SetAdcFreq),       KESTRUM_IMPORT(Q717_GetAdcFreq),
      KESTRUM_IMPORT(Q717_SetLChannelCount), KESTRUM_IMPORT(Q717_GetLChannelCount),
      KESTRUM_IMPORT(Q717_SetLChannel),      KESTRUM_IMPORT(Q717_SetAdcCoef),
      KESTRUM_IMPORT(Q717_Configure),        KESTRUM_IMPORT(Q717_StreamsEnable),
      KESTRUM_IMPORT(Q717_StreamsDisable),   KESTRUM_IMPORT(Q717_StreamsStart),
      KESTRUM_IMPORT(Q717_StreamsStop),      KESTRUM_IMPORT(Q717_Recv),
      KESTRUM_IMPORT(Q717_ProcessAdcData),   KESTRUM_IMPORT(Q717_AsyncOutDac),
  };
#undef KESTRUM_IMPORT
  return imports;
}
