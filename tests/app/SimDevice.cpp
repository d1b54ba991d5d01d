// The device table over the simulated module, with its call log.
#include "tests/app/SimDevice.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace sim = kestrum::sim;

namespace {

std::atomic<TSimDevice*> current{nullptr};

sim::Library& lib() { return TSimDevice::Current().Library(); }

std::string argText(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}
template <class T>
  requires std::is_integral_v<T>
std::string argText(T v) {
  return std::to_string(v);
}
std::string argText(std::string_view marker) { return std::string(marker); }
std::string argText(const char* text) { return text != nullptr ? "\"" + std::string(text, strnlen(text, 32)) + "\"" : "null"; }

// Logs "name(a, b, ...)".
template <class... Args>
void log(const char* name, const Args&... args) {
  std::string text = std::string(name) + "(";
  bool first = true;
  ((text += (first ? "" : ", ") + argText(args), first = false), ...);
  TSimDevice::Current().Log(text + ")");
}

void copyField(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The calls, as the device libraries make them of their simulation.

Q717HANDLE Q717_CALL create() {
  log("Q717_Create");
  return static_cast<Q717HANDLE>(lib().create());
}
int32_t Q717_CALL freeHandle(Q717HANDLE h) {
  log("Q717_Free");
  return lib().free(h);
}
int32_t Q717_CALL close(Q717HANDLE h) {
  log("Q717_Close");
  return lib().close(h);
}

int32_t Q717_CALL serialList(char (*list)[32], uint32_t slots, uint32_t flags, uint32_t* count) {
  log("Z83_UsbGetSerialList", std::string_view(list != nullptr ? "list" : "null"), slots, flags);
  try {
    std::vector<sim::ModuleSummary> modules;
    if (auto c = lib().listModules(sim::Call::GetSerialList, modules)) return c;
    if (flags != 0) return sim::kInvalidArgument;
    if (list == nullptr) {
      if (count == nullptr) return sim::kInvalidArgument;
      *count = static_cast<uint32_t>(modules.size());
      return sim::kOk;
    }
    const auto n = static_cast<uint32_t>(std::min<std::size_t>(slots, modules.size()));
    for (uint32_t i = 0; i < n; ++i) copyField(list[i], sizeof list[i], modules[i].serial);
    if (count != nullptr) *count = n;
    return static_cast<int32_t>(n);
  } catch (const std::bad_alloc&) {
    return sim::kOutOfMemory;
  }
}

int32_t Q717_CALL openUsb(Q717HANDLE h, const char* serial) {
  log("Z83_OpenUsb", serial);
  const std::size_t length = serial == nullptr ? 0 : strnlen(serial, 32);
  if (serial == nullptr || length == 32) return sim::kInvalidArgument;
  return lib().open(sim::Call::OpenUsb, h, std::string_view(serial, length));
}

int32_t Q717_CALL getDevInfo(Q717HANDLE h, TDeviceInfo* info) {
  log("Q717_GetDevInfo");
  sim::DevInfo d;
  if (const int32_t c = lib().getDevInfo(h, d)) return c;
  if (info == nullptr) return sim::kInvalidArgument;
  std::memset(info, 0, sizeof *info);
  copyField(info->DeviceName, sizeof info->DeviceName, d.module.name);
  copyField(info->Serial, sizeof info->Serial, d.module.serial);
  info->DevFlags = d.module.flags;
  info->FirmwareVersion = d.module.firmware;
  for (int r = 0; r < 4; ++r) info->AdcCoefs[r] = {d.adcCoefs[r].first, d.adcCoefs[r].second};
  for (int c = 0; c < 2; ++c) info->DacCoefs[c] = {d.dacCoefs[c].first, d.dacCoefs[c].second};
  return sim::kOk;
}

int32_t Q717_CALL setRefFreq(Q717HANDLE h, uint32_t hz) {
  log("Q717_SetRefFreq", hz);
  return lib().setRefFreq(h, hz);
}
int32_t Q717_CALL getRefFreqValue(Q717HANDLE h, double* hz) {
  log("Q717_GetRefFreqValue");
  return lib().getRefFreqValue(h, hz);
}
int32_t Q717_CALL setSyncMode(Q717HANDLE h, uint32_t mode) {
  log("Q717_SetSyncMode", mode);
  return lib().setSyncMode(h, mode);
}
int32_t Q717_CALL setSyncStartMode(Q717HANDLE h, uint32_t mode) {
  log("Q717_SetSyncStartMode", mode);
  return lib().setSyncStartMode(h, mode);
}
int32_t Q717_CALL setAdcFreqDivider(Q717HANDLE h, uint32_t divider) {
  log("Q717_SetAdcFreqDivider", divider);
  return lib().setAdcFreqDivider(h, divider);
}
int32_t Q717_CALL setAdcInterframeDelay(Q717HANDLE h, uint32_t delay) {
  log("Q717_SetAdcInterframeDelay", delay);
  return lib().setAdcInterframeDelay(h, delay);
}
int32_t Q717_CALL setAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz) {
  log("Q717_SetAdcFreq", adcHz != nullptr ? *adcHz : 0.0, frameHz != nullptr ? *frameHz : 0.0);
  return lib().setAdcFreq(h, adcHz, frameHz);
}
int32_t Q717_CALL getAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz) {
  log("Q717_GetAdcFreq");
  return lib().getAdcFreq(h, adcHz, frameHz);
}

int32_t Q717_CALL setLChannelCount(Q717HANDLE h, uint32_t count) {
  log("Q717_SetLChannelCount", count);
  return lib().setLChannelCount(h, count);
}
int32_t Q717_CALL getLChannelCount(Q717HANDLE h, uint32_t* count) {
  log("Q717_GetLChannelCount");
  return lib().getLChannelCount(h, count);
}
int32_t Q717_CALL setLChannel(Q717HANDLE h, uint32_t lch, uint32_t phys, uint32_t mode, uint32_t range,
                              uint32_t averaging) {
  log("Q717_SetLChannel", lch, phys, mode, range, averaging);
  return lib().setLChannel(h, lch, phys, mode, range, averaging);
}
int32_t Q717_CALL setAdcCoef(Q717HANDLE h, uint32_t range, double second, double first) {
  log("Q717_SetAdcCoef", range, second, first);
  return lib().setAdcCoef(h, range, second, first);
}
int32_t Q717_CALL configure(Q717HANDLE h, uint32_t flags) {
  log("Q717_Configure", flags);
  return lib().configure(h, flags);
}

int32_t Q717_CALL streamsEnable(Q717HANDLE h, uint32_t mask) {
  log("Q717_StreamsEnable", mask);
  return lib().streamsEnable(h, mask);
}
int32_t Q717_CALL streamsDisable(Q717HANDLE h, uint32_t mask) {
  log("Q717_StreamsDisable", mask);
  return lib().streamsDisable(h, mask);
}
int32_t Q717_CALL streamsStart(Q717HANDLE h) {
  log("Q717_StreamsStart");
  return lib().streamsStart(h);
}
int32_t Q717_CALL streamsStop(Q717HANDLE h) {
  log("Q717_StreamsStop");
  return lib().streamsStop(h);
}
int32_t Q717_CALL recv(Q717HANDLE h, uint32_t* buffer, uint32_t count, uint32_t timeoutMs) {
  log("Q717_Recv", count, timeoutMs);
  return lib().recv(h, buffer, count, timeoutMs);
}
int32_t Q717_CALL processAdcData(Q717HANDLE h, const uint32_t* raw, double* out, uint32_t* count, uint32_t flags) {
  log("Q717_ProcessAdcData", count != nullptr ? *count : 0u, flags);
  return lib().processAdcData(h, raw, out, count, flags);
}

int32_t Q717_CALL asyncOutDac(Q717HANDLE h, uint32_t channel, double volts, uint32_t flags) {
  log("Q717_AsyncOutDac", channel, volts, flags);
  return lib().asyncOutDac(h, channel, volts, flags);
}

const TDeviceApi kSimApi = {
    .Q717_Create = &create,
    .Q717_Free = &freeHandle,
    .Q717_Close = &close,
    .Z83_UsbGetSerialList = &serialList,
    .Z83_OpenUsb = &openUsb,
    .Q717_GetDevInfo = &getDevInfo,
    .Q717_SetRefFreq = &setRefFreq,
    .Q717_GetRefFreqValue = &getRefFreqValue,
    .Q717_SetSyncMode = &setSyncMode,
    .Q717_SetSyncStartMode = &setSyncStartMode,
    .Q717_SetAdcFreqDivider = &setAdcFreqDivider,
    .Q717_SetAdcInterframeDelay = &setAdcInterframeDelay,
    .Q717_SetAdcFreq = &setAdcFreq,
    .Q717_GetAdcFreq = &getAdcFreq,
    .Q717_SetLChannelCount = &setLChannelCount,
    .Q717_GetLChannelCount = &getLChannelCount,
    .Q717_SetLChannel = &setLChannel,
    .Q717_SetAdcCoef = &setAdcCoef,
    .Q717_Configure = &configure,
    .Q717_StreamsEnable = &streamsEnable,
    .Q717_StreamsDisable = &streamsDisable,
    .Q717_StreamsStart = &streamsStart,
    .Q717_StreamsStop = &streamsStop,
    .Q717_Recv = &recv,
    .Q717_ProcessAdcData = &processAdcData,
    .Q717_AsyncOutDac = &asyncOutDac,
};

void pause(std::uint32_t ms) { TSimDevice::Current().LogPause(ms); }

}  // namespace

TSimDevice::TSimDevice(std::string_view settings) {
  sim::SettingsResult parsed;
  if (settings.empty())
    parsed.settings = sim::defaultSettings();
  else
    parsed = sim::parseSettings(settings, "test settings");
  if (!parsed.settings) {
    std::fprintf(stderr, "TSimDevice: %s\n", parsed.error.c_str());
    std::abort();
  }
  auto clock = std::make_unique<sim::VirtualClock>();
  clock_ = clock.get();
  library_ = std::make_unique<sim::Library>(std::move(parsed), std::move(clock));
  TSimDevice* none = nullptr;
  if (!current.compare_exchange_strong(none, this)) {
    std::fprintf(stderr, "TSimDevice: one at a time\n");
    std::abort();
  }
  SetDeviceApi(&kSimApi);
  SetPauseProc(&pause);
}

TSimDevice::~TSimDevice() {
  SetDeviceApi(nullptr);
  SetPauseProc(nullptr);
  current.store(nullptr);
}

TSimDevice& TSimDevice::Current() { return *current.load(); }

Q717HANDLE TSimDevice::Open(std::string_view serial) {
  void* h = library_->create();
  std::string chosen(serial);
  if (chosen.empty()) {
    std::vector<sim::ModuleSummary> modules;
    if (library_->listModules(sim::Call::GetDeviceList, modules) == sim::kOk && !modules.empty())
      chosen = modules.front().serial;
  }
  library_->open(sim::Call::OpenUsb, h, chosen);
  return static_cast<Q717HANDLE>(h);
}

std::vector<std::string> TSimDevice::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void TSimDevice::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  pauses_.clear();
}

std::vector<std::uint32_t> TSimDevice::Pauses() const {
  std::lock_guard lock(mutex_);
  return pauses_;
}

void TSimDevice::Log(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

void TSimDevice::LogPause(std::uint32_t ms) {
  std::lock_guard lock(mutex_);
  pauses_.push_back(ms);
}
