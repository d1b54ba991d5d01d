// The installed device table and pause procedure, and the table of failing calls.
#include "app/DeviceApi.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

namespace {

// Stands for any entry of the table: no descriptor, or DeviceLibraryMissing.
template <class Result, class... Args>
Result Q717_CALL missing(Args...) {
  if constexpr (std::is_pointer_v<Result>)
    return nullptr;
  else
    return DeviceLibraryMissing;
}

// The entry type's stand-in: missing<> with the entry's result and arguments.
template <class Entry>
struct Missing;
template <class Result, class... Args>
struct Missing<Result(Q717_CALL*)(Args...)> {
  static constexpr Result(Q717_CALL* value)(Args...) = &missing<Result, Args...>;
};

#define KESTRUM_MISSING(name) .name = Missing<decltype(TDeviceApi::name)>::value
constexpr TDeviceApi kMissingApi = {
    KESTRUM_MISSING(Q717_Create),           KESTRUM_MISSING(Q717_Free),
    KESTRUM_MISSING(Q717_Close),            KESTRUM_MISSING(Z83_UsbGetSerialList),
    KESTRUM_MISSING(Z83_OpenUsb),           KESTRUM_MISSING(Q717_GetDevInfo),
    KESTRUM_MISSING(Q717_SetRefFreq),       KESTRUM_MISSING(Q717_GetRefFreqValue),
    KESTRUM_MISSING(Q717_SetSyncMode),      KESTRUM_MISSING(Q717_SetSyncStartMode),
    KESTRUM_MISSING(Q717_SetAdcFreqDivider), KESTRUM_MISSING(Q717_SetAdcInterframeDelay),
    KESTRUM_MISSING(Q717_SetAdcFreq),       KESTRUM_MISSING(Q717_GetAdcFreq),
    KESTRUM_MISSING(Q717_SetLChannelCount), KESTRUM_MISSING(Q717_GetLChannelCount),
    KESTRUM_MISSING(Q717_SetLChannel),      KESTRUM_MISSING(Q717_SetAdcCoef),
    KESTRUM_MISSING(Q717_Configure),        KESTRUM_MISSING(Q717_StreamsEnable),
    KESTRUM_MISSING(Q717_StreamsDisable),   KESTRUM_MISSING(Q717_StreamsStart),
    KESTRUM_MISSING(Q717_StreamsStop),      KESTRUM_MISSING(Q717_Recv),
    KESTRUM_MISSING(Q717_ProcessAdcData),   KESTRUM_MISSING(Q717_AsyncOutDac),
};
#undef KESTRUM_MISSING

std::atomic<const TDeviceApi*> installedApi{&kMissingApi};

void realPause(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::atomic<TPauseProc> installedPause{&realPause};

}  // namespace

const TDeviceApi& DeviceApi() { return *installedApi.load(std::memory_order_acquire); }

void SetDeviceApi(const TDeviceApi* api) {
  installedApi.store(api != nullptr ? api : &kMissingApi, std::memory_order_release);
}

void Pause(std::uint32_t ms) { installedPause.load(std::memory_order_acquire)(ms); }

void SetPauseProc(TPauseProc proc) {
  installedPause.store(proc != nullptr ? proc : &realPause, std::memory_order_release);
}
