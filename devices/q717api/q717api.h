/* q717api: control of a Z83 module through a descriptor, and conversion of its data.
 *
 * C interface of q717api.dll, usable from C and C++. Every call returns a signed 32-bit code:
 * 0 = success, negative = error (Q717_GetErrorText gives its text), unless stated. A null,
 * freed or unconnected descriptor gives an error code, never a crash.
 *
 * Exports by name and by ordinal:
 *   1 Q717_GetRefFreqValue       2 Q717_SetAdcFreqDivider   3 Q717_SetAdcInterframeDelay
 *   4 Q717_GetAdcFreq            5 Q717_GetLChannelCount    6 Q717_SetAdcCoef
 *   7 Q717_StreamsDisable        8 Q717_ProcessAdcData      9 Q717_AsyncOutDac
 *  17 Q717_Close                18 Q717_Configure          19 Q717_Create
 *  29 Q717_Free                 30 Q717_ReleaseDeviceList  34 Q717_GetDevInfo
 *  36 Q717_GetErrorText         38 Q717_GetVersion         40 Q717_GetRecvStatus
 *  51 Q717_OpenDevice           60 Q717_ProcessData        62 Q717_Recv
 *  66 Q717_SetAdcFreq           71 Q717_SetIntLineSource   75 Q717_SetLChannel
 *  76 Q717_SetLChannelCount     80 Q717_SetRefFreq         83 Q717_SetSyncMode
 *  84 Q717_SetSyncStartMode     86 Q717_StreamsEnable      87 Q717_StreamsStart
 *  88 Q717_StreamsStop
 *
 * Raw words: one per sample, frame after frame in the order of the logical-channel table.
 * Calibrated codes run to +-4194176 at the full range of the channel's input range.
 */
#ifndef KESTRUM_DEVICES_Q717API_H
#define KESTRUM_DEVICES_Q717API_H

#include "devices/r717api/r717api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A calibration pair: calibrated code = raw code * First + Second. */
typedef struct TCoefPair {
  double First;
  double Second;
} TCoefPair;

/* Information about the connected module (Q717_GetDevInfo). Texts are zero-terminated. */
typedef struct TDeviceInfo {
  char DeviceName[32];      /* at byte 0 */
  char Serial[32];          /* at byte 32 */
  uint32_t DevFlags;        /* at byte 64; bit 0: DAC outputs present */
  uint32_t Reserved0;
  uint32_t FirmwareVersion; /* at byte 72; bytes 3, 2, 1: major, minor, release */
  uint8_t Reserved1[116];
  TCoefPair AdcCoefs[4];    /* at byte 192; per input range 0-3 (10, 2.5, 0.625, 0.15625 V) */
  uint8_t Reserved2[288];
  TCoefPair DacCoefs[2];    /* at byte 544; per DAC output */
  uint8_t Reserved3[80];
} TDeviceInfo;

Q717_STATIC_ASSERT(sizeof(TCoefPair) == 16, "TCoefPair is two doubles");
Q717_STATIC_ASSERT(sizeof(TDeviceInfo) == 656, "TDeviceInfo is 656 bytes");
Q717_STATIC_ASSERT(offsetof(TDeviceInfo, Serial) == 32, "Serial at byte 32");
Q717_STATIC_ASSERT(offsetof(TDeviceInfo, DevFlags) == 64, "DevFlags at byte 64");
Q717_STATIC_ASSERT(offsetof(TDeviceInfo, FirmwareVersion) == 72, "FirmwareVersion at byte 72");
Q717_STATIC_ASSERT(offsetof(TDeviceInfo, AdcCoefs) == 192, "AdcCoefs at byte 192");
Q717_STATIC_ASSERT(offsetof(TDeviceInfo, DacCoefs) == 544, "DacCoefs at byte 544");

/* Stream mask bits (Q717_StreamsEnable, Q717_StreamsDisable). */
#define Q717_STREAM_ADC 0x01u
#define Q717_STREAM_ALL 0x73u

/* Descriptors and connection. */
Q717HANDLE Q717_CALL Q717_Create(void);                 /* null on failure */
int32_t Q717_CALL Q717_Free(Q717HANDLE h);
int32_t Q717_CALL Q717_Close(Q717HANDLE h);             /* 0 also when not connected; h stays usable */
int32_t Q717_CALL Q717_OpenDevice(Q717HANDLE h, const TDeviceRecord* record);
int32_t Q717_CALL Q717_ReleaseDeviceList(TDeviceRecord* records, uint32_t count);
int32_t Q717_CALL Q717_GetDevInfo(Q717HANDLE h, TDeviceInfo* info);

/* Codes and version. */
const char* Q717_CALL Q717_GetErrorText(int32_t code); /* Windows-1251 text, never null */
uint32_t Q717_CALL Q717_GetVersion(void);              /* bytes 3, 2, 1: major, minor, release */

/* Reference (48000000 Hz, internal), synchronisation (0: internal) and rates.
 * ADC rate = reference / divider, divider 96 (500 kHz) to 8388608;
 * frame rate = ADC rate / (logical channels + inter-frame delay). */
int32_t Q717_CALL Q717_SetRefFreq(Q717HANDLE h, uint32_t hz);
int32_t Q717_CALL Q717_GetRefFreqValue(Q717HANDLE h, double* hz);
int32_t Q717_CALL Q717_SetSyncMode(Q717HANDLE h, uint32_t mode);
int32_t Q717_CALL Q717_SetSyncStartMode(Q717HANDLE h, uint32_t mode);
int32_t Q717_CALL Q717_SetAdcFreqDivider(Q717HANDLE h, uint32_t divider);
int32_t Q717_CALL Q717_SetAdcInterframeDelay(Q717HANDLE h, uint32_t delay);
/* Sets the nearest possible rates and writes them back. A frame rate of 0 or above the
 * fastest possible means no delay between frames. */
int32_t Q717_CALL Q717_SetAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz);
int32_t Q717_CALL Q717_GetAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz);

/* Logical-channel table: count 1-32; entry (logical index, physical channel 0-31 (0-15 for
 * mode 1), mode 0 = common ground, 1 = differential, 2 = grounded input, range 0-3, 0). */
int32_t Q717_CALL Q717_SetLChannelCount(Q717HANDLE h, uint32_t count);
int32_t Q717_CALL Q717_GetLChannelCount(Q717HANDLE h, uint32_t* count);
int32_t Q717_CALL Q717_SetLChannel(Q717HANDLE h, uint32_t lch, uint32_t phys, uint32_t mode, uint32_t range,
                                   uint32_t averaging);
/* The calibration pair of an input range, Second (offset) before First (gain). */
int32_t Q717_CALL Q717_SetAdcCoef(Q717HANDLE h, uint32_t range, double second, double first);
/* Writes the settings into the module; needed before streaming, after any change. */
int32_t Q717_CALL Q717_Configure(Q717HANDLE h, uint32_t flags);
/* The source routed to line INT of the digital connector (8: the ADC conversion clock). */
int32_t Q717_CALL Q717_SetIntLineSource(Q717HANDLE h, uint32_t source);

/* Streaming. Enabling the ADC stream while started begins a new frame at logical channel 0;
 * disabling keeps what was produced for a drain; stopping discards it. */
int32_t Q717_CALL Q717_StreamsEnable(Q717HANDLE h, uint32_t mask);
int32_t Q717_CALL Q717_StreamsDisable(Q717HANDLE h, uint32_t mask);
int32_t Q717_CALL Q717_StreamsStart(Q717HANDLE h);
int32_t Q717_CALL Q717_StreamsStop(Q717HANDLE h);
/* Waits up to timeoutMs for `count` words; returns the number received (0 when none). */
int32_t Q717_CALL Q717_Recv(Q717HANDLE h, uint32_t* buffer, uint32_t count, uint32_t timeoutMs);
/* The number of words waiting to be received. */
int32_t Q717_CALL Q717_GetRecvStatus(Q717HANDLE h, uint32_t* waitingWords);

/* Conversion, flags bit 0: volts, else calibrated codes. Q717_ProcessAdcData converts *count
 * words of a block that starts at logical channel 0 and sets *count to the words converted.
 * Q717_ProcessData splits words that may start anywhere in a frame into converted ADC values
 * and digital-input words; the counts are capacities in, counts out. */
int32_t Q717_CALL Q717_ProcessAdcData(Q717HANDLE h, const uint32_t* raw, double* out, uint32_t* count,
                                      uint32_t flags);
int32_t Q717_CALL Q717_ProcessData(Q717HANDLE h, const uint32_t* raw, uint32_t count, uint32_t flags, double* adc,
                                   uint32_t* adcCount, uint32_t* din, uint32_t* dinCount);

/* Sets DAC output 0 or 1 at once, -10 to +10 V. */
int32_t Q717_CALL Q717_AsyncOutDac(Q717HANDLE h, uint32_t channel, double volts, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
