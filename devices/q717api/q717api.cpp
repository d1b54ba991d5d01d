/*
 * Exports C functions that hand their arguments to the sim::Library object behind lib() and return
 * its result codes, adding a few argument checks of their own. This layer keeps no device state: a
 * handle from Q717_Create is passed on as it is, and judging it is left to the library. Nearly
 * every call goes through logged, which writes the call log once the library has answered. The
 * only data kept here are the error texts, built on first use.
 */
#include "devices/q717api/q717api.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "devices/r717api/SimAccess.h"

namespace sim = kestrum::sim;

namespace {

// Asks for the library on each use instead of caching it; the pointer is dereferenced at once, so
// it must not be null.
sim::Library& lib() { return *KestrumSim_Library(); }

// The call log (Library::logCall): the call's name, its arguments and its result.
std::string argText(std::uint32_t v) { return std::to_string(v); }
// One decimal keeps the log short but loses detail: 400000 becomes "400000.0" and 1.26 becomes
// "1.3".
std::string argText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}
std::string argText(const std::string& v) { return v; }

// The library call is an argument of logged, so it has finished before the line is built.
// Arguments follow the name in order, separated by spaces: flags 0 with result 0 give
// "Q717_Configure 0 -> 0". Pass only uint32_t, double or string values; a plain int would be
// ambiguous between the argText overloads.
template <class... A>
int32_t logged(const char* name, int32_t result, const A&... args) {
  // With the log off no text is built, and the result still passes through unchanged.
  if (lib().callLogOn()) {
    std::string line = name;
    ((line += ' ', line += argText(args)), ...);
    lib().logCall(line + " -> " + std::to_string(result));
  }
  return result;
}

// The value a pointer argument requests (0 for none).
double requested(const double* p) { return p ? *p : 0.0; }

}  // namespace

extern "C" {

Q717HANDLE Q717_CALL Q717_Create(void) {
  auto* h = static_cast<Q717HANDLE>(lib().create());
  // There is no result code here, so the log gets 0 for a handle and -1 for null, while the caller
  // gets the handle itself.
  logged("Q717_Create", h ? 0 : -1);
  return h;
}
int32_t Q717_CALL Q717_Free(Q717HANDLE h) { return logged("Q717_Free", lib().free(h)); }
int32_t Q717_CALL Q717_Close(Q717HANDLE h) { return logged("Q717_Close", lib().close(h)); }

int32_t Q717_CALL Q717_OpenDevice(Q717HANDLE h, const TDeviceRecord* record) {
  // A null record is not refused: it reaches open as an empty serial, and the log line then shows
  // no argument.
  if (record == nullptr) return logged("Q717_OpenDevice", lib().open(sim::Call::OpenDevice, h, std::string_view()));
  // The serial field holds at most 31 characters and a terminator: read no further.
  const std::size_t len = strnlen(record->Serial, sizeof record->Serial);
  // A length equal to the field size means that no terminator was found; such a record is refused
  // before the library is asked to open anything.
  if (len == sizeof record->Serial) return logged("Q717_OpenDevice", sim::kInvalidArgument);
  const std::string serial(record->Serial, len);
  return logged("Q717_OpenDevice", lib().open(sim::Call::OpenDevice, h, serial), serial);
}

int32_t Q717_CALL Q717_ReleaseDeviceList(TDeviceRecord* records, uint32_t count) {
  // The list is released before records is checked, so a null pointer with a count above 0 reports
  // an error after the release has been tried. An error from releaseList itself takes precedence,
  // and null with count 0 is accepted.
  int32_t c = lib().releaseList();
  if (c == 0 && records == nullptr && count > 0) c = sim::kInvalidArgument;
  return logged("Q717_ReleaseDeviceList", c, count);
}

int32_t Q717_CALL Q717_GetDevInfo(Q717HANDLE h, TDeviceInfo* info) {
  return logged("Q717_GetDevInfo", sim::getDevInfo(lib(), h, info));
}

const char* Q717_CALL Q717_GetErrorText(int32_t code) {
  // The texts in the Windows code page of the programs, built once; codes run from 0 down to
  // kOutOfMemory, and any other gets the text for an unknown code.
  static const std::map<int32_t, std::string> texts = [] {
    std::map<int32_t, std::string> t;
    // Counts downwards because error codes are negative. A new code below kOutOfMemory would need
    // this bound moved, or it would get the unknown text.
    for (int32_t c = sim::kOk; c >= sim::kOutOfMemory; --c) t.emplace(c, sim::toCp1251(sim::codeText(c)));
    return t;
  }();
  // 1 lies outside the range of known codes, which are 0 or negative, so it selects the text for
  // an unknown one.
  static const std::string unknown = sim::toCp1251(sim::codeText(1));
  const auto it = texts.find(code);
  // The pointer refers to a static string that is not changed after it is built: it stays valid
  // between calls, and the caller must not free it.
  return it != texts.end() ? it->second.c_str() : unknown.c_str();
}

uint32_t Q717_CALL Q717_GetVersion(void) { return sim::kLibraryVersion; }

int32_t Q717_CALL Q717_SetRefFreq(Q717HANDLE h, uint32_t hz) { return logged("Q717_SetRefFreq", lib().setRefFreq(h, hz), hz); }
// For the getters the log holds the result code only, not the value written through the pointer.
int32_t Q717_CALL Q717_GetRefFreqValue(Q717HANDLE h, double* hz) { return logged("Q717_GetRefFreqValue", lib().getRefFreqValue(h, hz)); }
int32_t Q717_CALL Q717_SetSyncMode(Q717HANDLE h, uint32_t mode) { return logged("Q717_SetSyncMode", lib().setSyncMode(h, mode), mode); }
int32_t Q717_CALL Q717_SetSyncStartMode(Q717HANDLE h, uint32_t mode) { return logged("Q717_SetSyncStartMode", lib().setSyncStartMode(h, mode), mode); }
int32_t Q717_CALL Q717_SetAdcFreqDivider(Q717HANDLE h, uint32_t divider) {
  return logged("Q717_SetAdcFreqDivider", lib().setAdcFreqDivider(h, divider), divider);
}
int32_t Q717_CALL Q717_SetAdcInterframeDelay(Q717HANDLE h, uint32_t delay) {
  return logged("Q717_SetAdcInterframeDelay", lib().setAdcInterframeDelay(h, delay), delay);
}
int32_t Q717_CALL Q717_SetAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz) {
  // The requested values are copied before the call, because setAdcFreq gets the pointers and can
  // write through them; the log is to show what was asked for. A null pointer is logged as 0.0 but
  // still passed on as null.
  const double adc = requested(adcHz), frame = requested(frameHz);
  return logged("Q717_SetAdcFreq", lib().setAdcFreq(h, adcHz, frameHz), adc, frame);
}
int32_t Q717_CALL Q717_GetAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz) {
  return logged("Q717_GetAdcFreq", lib().getAdcFreq(h, adcHz, frameHz));
}

int32_t Q717_CALL Q717_SetLChannelCount(Q717HANDLE h, uint32_t count) {
  return logged("Q717_SetLChannelCount", lib().setLChannelCount(h, count), count);
}
int32_t Q717_CALL Q717_GetLChannelCount(Q717HANDLE h, uint32_t* count) {
  return logged("Q717_GetLChannelCount", lib().getLChannelCount(h, count));
}
int32_t Q717_CALL Q717_SetLChannel(Q717HANDLE h, uint32_t lch, uint32_t phys, uint32_t mode, uint32_t range,
                                   uint32_t averaging) {
  return logged("Q717_SetLChannel", lib().setLChannel(h, lch, phys, mode, range, averaging), lch, phys, mode, range,
                averaging);
}
int32_t Q717_CALL Q717_SetAdcCoef(Q717HANDLE h, uint32_t range, double second, double first) {
  // Note the order, second before first, both in the call and in the log. A coefficient of 1.0004
  // is logged as 1.0.
  return logged("Q717_SetAdcCoef", lib().setAdcCoef(h, range, second, first), range, second, first);
}
int32_t Q717_CALL Q717_Configure(Q717HANDLE h, uint32_t flags) { return logged("Q717_Configure", lib().configure(h, flags), flags); }
int32_t Q717_CALL Q717_SetIntLineSource(Q717HANDLE h, uint32_t source) {
  return logged("Q717_SetIntLineSource", lib().setIntLineSource(h, source), source);
}

int32_t Q717_CALL Q717_StreamsEnable(Q717HANDLE h, uint32_t mask) { return logged("Q717_StreamsEnable", lib().streamsEnable(h, mask), mask); }
int32_t Q717_CALL Q717_StreamsDisable(Q717HANDLE h, uint32_t mask) { return logged("Q717_StreamsDisable", lib().streamsDisable(h, mask), mask); }
int32_t Q717_CALL Q717_StreamsStart(Q717HANDLE h) { return logged("Q717_StreamsStart", lib().streamsStart(h)); }
int32_t Q717_CALL Q717_StreamsStop(Q717HANDLE h) { return logged("Q717_StreamsStop", lib().streamsStop(h)); }
int32_t Q717_CALL Q717_Recv(Q717HANDLE h, uint32_t* buffer, uint32_t count, uint32_t timeoutMs) {
  // The line appears only when recv returns, so a call that waits is logged after its wait. The
  // received words are not logged.
  return logged("Q717_Recv", lib().recv(h, buffer, count, timeoutMs), count, timeoutMs);
}
int32_t Q717_CALL Q717_GetRecvStatus(Q717HANDLE h, uint32_t* waitingWords) {
  return logged("Q717_GetRecvStatus", lib().getRecvStatus(h, waitingWords));
}

int32_t Q717_CALL Q717_ProcessAdcData(Q717HANDLE h, const uint32_t* raw, double* out, uint32_t* count,
                                      uint32_t flags) {
  // count is a pointer the library can write through, so the incoming number is saved for the log
  // first; null is logged as 0.
  const std::uint32_t words = count ? *count : 0;
  return logged("Q717_ProcessAdcData", lib().processAdcData(h, raw, out, count, flags), words, flags);
}
int32_t Q717_CALL Q717_ProcessData(Q717HANDLE h, const uint32_t* raw, uint32_t count, uint32_t flags, double* adc,
                                   uint32_t* adcCount, uint32_t* din, uint32_t* dinCount) {
  // count is passed by value here and cannot change, so it needs no saved copy; the two output
  // counts are not logged.
  return logged("Q717_ProcessData", lib().processData(h, raw, count, flags, adc, adcCount, din, dinCount), count, flags);
}

int32_t Q717_CALL Q717_AsyncOutDac(Q717HANDLE h, uint32_t channel, double volts, uint32_t flags) {
  // The library gets the exact voltage; only the log rounds it, 2.34 to "2.3".
  return logged("Q717_AsyncOutDac", lib().asyncOutDac(h, channel, volts, flags), channel, volts, flags);
}

}  // extern "C"
