/* r717api: discovery of Z83 modules on the USB bus and connection of a descriptor to one.
 *
 * C interface of r717api.dll, usable from C and C++. Every call returns a signed 32-bit code:
 * 0 = success, negative = error (the text of a code: Q717_GetErrorText in q717api.h), unless
 * stated. Exports by name and by ordinal:
 *   1 Z83_UsbGetSerialList   2 Z83_OpenUsb   3 Z83_GetDeviceList
 */
#ifndef KESTRUM_DEVICES_R717API_H
#define KESTRUM_DEVICES_R717API_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define Q717_CALL __stdcall
#else
#define Q717_CALL
#endif

#ifdef __cplusplus
#define Q717_STATIC_ASSERT(cond, text) static_assert(cond, text)
extern "C" {
#else
#define Q717_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

/* A module descriptor (q717api: Q717_Create). */
typedef struct TQ717Module* Q717HANDLE;

/* One entry of the device list, as Z83_GetDeviceList fills it. Texts are zero-terminated. */
typedef struct TDeviceRecord {
  uint32_t Index;           /* position in the list */
  char DeviceName[32];      /* at byte 4 */
  char Serial[32];          /* at byte 36 */
  uint32_t DevFlags;        /* bit 0: DAC outputs present */
  uint32_t FirmwareVersion; /* bytes 3, 2, 1: major, minor, release */
  uint8_t Reserved[188];
} TDeviceRecord;

Q717_STATIC_ASSERT(sizeof(TDeviceRecord) == 264, "TDeviceRecord is 264 bytes");
Q717_STATIC_ASSERT(offsetof(TDeviceRecord, DeviceName) == 4, "DeviceName at byte 4");
Q717_STATIC_ASSERT(offsetof(TDeviceRecord, Serial) == 36, "Serial at byte 36");

/* Serials of the modules found. With list null: the number of modules in *count, result 0.
 * Otherwise writes up to `slots` zero-terminated serials of at most 31 characters into the
 * 32-character slots of `list` and returns how many it wrote (also in *count when not null).
 * `flags` must be 0. */
int32_t Q717_CALL Z83_UsbGetSerialList(char (*list)[32], uint32_t slots, uint32_t flags, uint32_t* count);

/* Connects descriptor h to the module with that serial (any earlier connection of h ends). */
int32_t Q717_CALL Z83_OpenUsb(Q717HANDLE h, const char* serial);

/* The device list. With records null: the number of modules in *count, result 0. Otherwise
 * fills up to `capacity` records and returns how many (also in *count when not null). Release
 * the array with Q717_ReleaseDeviceList. `flags` must be 0. */
int32_t Q717_CALL Z83_GetDeviceList(TDeviceRecord* records, uint32_t capacity, uint32_t flags, uint32_t* count);

#ifdef __cplusplus
}
#endif

#endif
