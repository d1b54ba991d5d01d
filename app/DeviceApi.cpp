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

#define KESTRUM_MISSING(name) .name = Missing<decltype(TDeviceApi::name)>::value,
constexpr TDeviceApi kMissingApi = {KESTRUM_DEVICE_CALLS(KESTRUM_MISSING)};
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
