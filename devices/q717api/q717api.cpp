#include "devices/q717api/q717api.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "devices/r717api/SimAccess.h"

namespace sim = kestrum::sim;

namespace {

sim::Library& lib() { return *KestrumSim_Library(); }

}  // namespace

extern "C" {

Q717HANDLE Q717_CALL Q717_Create(void) { return static_cast<Q717HANDLE>(lib().create()); }
int32_t Q717_CALL Q717_Free(Q717HANDLE h) { return lib().free(h); }
int32_t Q717_CALL Q717_Close(Q717HANDLE h) { return lib().close(h); }

int32_t Q717_CALL Q717_OpenDevice(Q717HANDLE h, const TDeviceRecord* record) {
  if (record == nullptr) return lib().open(sim::Call::OpenDevice, h, std::string_view());
  // The serial field holds at most 31 characters and a terminator: read no further.
  const std::size_t len = strnlen(record->Serial, sizeof record->Serial);
  if (len == sizeof record->Serial) return sim::kInvalidArgument;
  return lib().open(sim::Call::OpenDevice, h, std::string_view(record->Serial, len));
}

int32_t Q717_CALL Q717_ReleaseDeviceList(TDeviceRecord* records, uint32_t count) {
  if (const int32_t c = lib().releaseList()) return c;
  return records == nullptr && count > 0 ? sim::kInvalidArgument : sim::kOk;
}

int32_t Q717_CALL Q717_GetDevInfo(Q717HANDLE h, TDeviceInfo* info) { return sim::getDevInfo(lib(), h, info); }

const char* Q717_CALL Q717_GetErrorText(int32_t code) {
  // The texts in the Windows code page of the programs, built once; codes run from 0 down to
  // kOutOfMemory, and any other gets the text for an unknown code.
  static const std::map<int32_t, std::string> texts = [] {
    std::map<int32_t, std::string> t;
    for (int32_t c = sim::kOk; c >= sim::kOutOfMemory; --c) t.emplace(c, sim::toCp1251(sim::codeText(c)));
    return t;
  }();
  static const std::string unknown = sim::toCp1251(sim::codeText(1));
  const auto it = texts.find(code);
  return it != texts.end() ? it->second.c_str() : unknown.c_str();
}

uint32_t Q717_CALL Q717_GetVersion(void) { return sim::kLibraryVersion; }

int32_t Q717_CALL Q717_SetRefFreq(Q717HANDLE h, uint32_t hz) { return lib().setRefFreq(h, hz); }
int32_t Q717_CALL Q717_GetRefFreqValue(Q717HANDLE h, double* hz) { return lib().getRefFreqValue(h, hz); }
int32_t Q717_CALL Q717_SetSyncMode(Q717HANDLE h, uint32_t mode) { return lib().setSyncMode(h, mode); }
int32_t Q717_CALL Q717_SetSyncStartMode(Q717HANDLE h, uint32_t mode) { return lib().setSyncStartMode(h, mode); }
int32_t Q717_CALL Q717_SetAdcFreqDivider(Q717HANDLE h, uint32_t divider) {
  return lib().setAdcFreqDivider(h, divider);
}
int32_t Q717_CALL Q717_SetAdcInterframeDelay(Q717HANDLE h, uint32_t delay) {
  return lib().setAdcInterframeDelay(h, delay);
}
int32_t Q717_CALL Q717_SetAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz) {
  return lib().setAdcFreq(h, adcHz, frameHz);
}
int32_t Q717_CALL Q717_GetAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz) {
  return lib().getAdcFreq(h, adcHz, frameHz);
}

int32_t Q717_CALL Q717_SetLChannelCount(Q717HANDLE h, uint32_t count) { return lib().setLChannelCount(h, count); }
int32_t Q717_CALL Q717_GetLChannelCount(Q717HANDLE h, uint32_t* count) { return lib().getLChannelCount(h, count); }
int32_t Q717_CALL Q717_SetLChannel(Q717HANDLE h, uint32_t lch, uint32_t phys, uint32_t mode, uint32_t range,
                                   uint32_t averaging) {
  return lib().setLChannel(h, lch, phys, mode, range, averaging);
}
int32_t Q717_CALL Q717_SetAdcCoef(Q717HANDLE h, uint32_t range, double second, double first) {
  return lib().setAdcCoef(h, range, second, first);
}
int32_t Q717_CALL Q717_Configure(Q717HANDLE h, uint32_t flags) { return lib().configure(h, flags); }
int32_t Q717_CALL Q717_SetIntLineSource(Q717HANDLE h, uint32_t source) { return lib().setIntLineSource(h, source); }

int32_t Q717_CALL Q717_StreamsEnable(Q717HANDLE h, uint32_t mask) { return lib().streamsEnable(h, mask); }
int32_t Q717_CALL Q717_StreamsDisable(Q717HANDLE h, uint32_t mask) { return lib().streamsDisable(h, mask); }
int32_t Q717_CALL Q717_StreamsStart(Q717HANDLE h) { return lib().streamsStart(h); }
int32_t Q717_CALL Q717_StreamsStop(Q717HANDLE h) { return lib().streamsStop(h); }
int32_t Q717_CALL Q717_Recv(Q717HANDLE h, uint32_t* buffer, uint32_t count, uint32_t timeoutMs) {
  return lib().recv(h, buffer, count, timeoutMs);
}
int32_t Q717_CALL Q717_GetRecvStatus(Q717HANDLE h, uint32_t* waitingWords) {
  return lib().getRecvStatus(h, waitingWords);
}

int32_t Q717_CALL Q717_ProcessAdcData(Q717HANDLE h, const uint32_t* raw, double* out, uint32_t* count,
                                      uint32_t flags) {
  return lib().processAdcData(h, raw, out, count, flags);
}
int32_t Q717_CALL Q717_ProcessData(Q717HANDLE h, const uint32_t* raw, uint32_t count, uint32_t flags, double* adc,
                                   uint32_t* adcCount, uint32_t* din, uint32_t* dinCount) {
  return lib().processData(h, raw, count, flags, adc, adcCount, din, dinCount);
}

int32_t Q717_CALL Q717_AsyncOutDac(Q717HANDLE h, uint32_t channel, double volts, uint32_t flags) {
  return lib().asyncOutDac(h, channel, volts, flags);
}

}  // extern "C"
