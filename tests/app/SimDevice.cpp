// The device table over the simulated module, with its call log.
#include "tests/app/SimDevice.h"

#include "devices/r717api/SimAccess.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <type_traits>

namespace sim = kestrum::sim;

namespace {

// Sends the program's device calls to the simulated library of the one TSimDevice alive. The
// constructor builds that library, publishes the object in this pointer and then installs kSimApi
// and the pause procedure; the destructor takes both out before it clears the pointer, since the
// entries find their object through Current(). An entry writes its log line first, which also runs
// OnCall, and then calls the library. The lists of calls and pauses share one mutex.
std::atomic<TSimDevice*> current{nullptr};

sim::Library& lib() { return TSimDevice::Current().Library(); }

// The log's text of an argument: numbers as they are, texts quoted, other pointers not shown.
std::string argText(double v) {
  // %g keeps six significant digits and drops trailing zeros: 250000.0 gives "250000", 1234567.0
  // gives "1.23457e+06".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}
// Integers need their own overload: converted to double, 48000000 would be logged as "4.8e+07".
template <class T>
  requires std::is_integral_v<T>
std::string argText(T v) {
  return std::to_string(v);
}
// Takes a marker without quotes, so that it can't be confused with a quoted text argument.
std::string argText(std::string_view marker) { return std::string(marker); }
std::string argText(const char* text) {
  // At most 32 characters are read, so a full 32-byte serial field without a terminating zero is
  // not overrun.
  return text != nullptr ? "\"" + std::string(text, strnlen(text, 32)) + "\"" : "null";
}
template <class T>
std::string argText(T*) {
  // The empty result tells log() to leave the argument out: Q717_Recv(h, raw, 4, 500) is logged as
  // "Q717_Recv(4, 500)".
  return {};
}

// Logs "name(a, b, ...)".
template <class... Args>
void log(const char* name, const Args&... args) {
  std::string text;
  // The comma goes in only once text holds something, so a pointer left out at the front leaves no
  // stray separator.
  for (const std::string& arg : std::initializer_list<std::string>{argText(args)...})
    if (!arg.empty()) text += (text.empty() ? "" : ", ") + arg;
  TSimDevice::Current().Log(std::string(name) + "(" + text + ")");
}

// A call's name as a template argument.
template <std::size_t N>
struct TCallName {
  // Not explicit, so that a plain literal can stand as the template argument. N counts the
  // terminating zero, so text stays a C string.
  constexpr TCallName(const char (&name)[N]) { std::copy_n(name, N, text); }
  char text[N];
};

// The entry of a call that passes its arguments to the simulation's method as they are.
template <TCallName Name, auto Method, class... Args>
int32_t Q717_CALL forward(Q717HANDLE h, Args... args) {
  // The descriptor is kept out of the line, so expected logs don't depend on its value.
  log(Name.text, args...);
  return (lib().*Method)(h, args...);
}

// The entries that do more than pass their arguments on.

Q717HANDLE Q717_CALL create() {
  log("Q717_Create");
  return static_cast<Q717HANDLE>(lib().create());
}
int32_t Q717_CALL serialList(char (*list)[32], uint32_t slots, uint32_t flags, uint32_t* count) {
  // A plain pointer would be left out of the line; the marker tells the call that asks for the
  // count, "(null, 0, 0)", from the one that fills the list, "(list, 1, 0)".
  log("Z83_UsbGetSerialList", std::string_view(list != nullptr ? "list" : "null"), slots, flags);
  return sim::serialList(lib(), list, slots, flags, count);
}
int32_t Q717_CALL openUsb(Q717HANDLE h, const char* serial) {
  log("Z83_OpenUsb", serial);
  return sim::openUsb(lib(), h, serial);
}
int32_t Q717_CALL getDevInfo(Q717HANDLE h, TDeviceInfo* info) {
  log("Q717_GetDevInfo");
  return sim::getDevInfo(lib(), h, info);
}
// The rates asked for are shown.
int32_t Q717_CALL setAdcFreq(Q717HANDLE h, double* adcHz, double* frameHz) {
  // Read before the call, because the simulation writes its rates back through the same pointers:
  // asking for 250000 and 0 is logged so, even if the frame rate comes back as 125000. A null
  // pointer shows as 0.
  log("Q717_SetAdcFreq", adcHz != nullptr ? *adcHz : 0.0, frameHz != nullptr ? *frameHz : 0.0);
  return lib().setAdcFreq(h, adcHz, frameHz);
}
// The words asked for are shown.
int32_t Q717_CALL processAdcData(Q717HANDLE h, const uint32_t* raw, double* out, uint32_t* count, uint32_t flags) {
  // The count is also an output, so it is logged before the call can change it; null shows as 0.
  log("Q717_ProcessAdcData", count != nullptr ? *count : 0u, flags);
  return lib().processAdcData(h, raw, out, count, flags);
}

using L = sim::Library;
// Each &forward<...> gets its Args from the type of the member it initialises, so a table
// signature that doesn't fit the library's method fails to compile. The initialisers must keep the
// order in which TDeviceApi declares its members.
const TDeviceApi kSimApi = {
    .Q717_Create = &create,
    .Q717_Free = &forward<"Q717_Free", &L::free>,
    .Q717_Close = &forward<"Q717_Close", &L::close>,
    .Z83_UsbGetSerialList = &serialList,
    .Z83_OpenUsb = &openUsb,
    .Q717_GetDevInfo = &getDevInfo,
    .Q717_SetRefFreq = &forward<"Q717_SetRefFreq", &L::setRefFreq>,
    .Q717_GetRefFreqValue = &forward<"Q717_GetRefFreqValue", &L::getRefFreqValue>,
    .Q717_SetSyncMode = &forward<"Q717_SetSyncMode", &L::setSyncMode>,
    .Q717_SetSyncStartMode = &forward<"Q717_SetSyncStartMode", &L::setSyncStartMode>,
    .Q717_SetAdcFreqDivider = &forward<"Q717_SetAdcFreqDivider", &L::setAdcFreqDivider>,
    .Q717_SetAdcInterframeDelay = &forward<"Q717_SetAdcInterframeDelay", &L::setAdcInterframeDelay>,
    .Q717_SetAdcFreq = &setAdcFreq,
    .Q717_GetAdcFreq = &forward<"Q717_GetAdcFreq", &L::getAdcFreq>,
    .Q717_SetLChannelCount = &forward<"Q717_SetLChannelCount", &L::setLChannelCount>,
    .Q717_GetLChannelCount = &forward<"Q717_GetLChannelCount", &L::getLChannelCount>,
    .Q717_SetLChannel = &forward<"Q717_SetLChannel", &L::setLChannel>,
    .Q717_SetAdcCoef = &forward<"Q717_SetAdcCoef", &L::setAdcCoef>,
    .Q717_Configure = &forward<"Q717_Configure", &L::configure>,
    .Q717_StreamsEnable = &forward<"Q717_StreamsEnable", &L::streamsEnable>,
    .Q717_StreamsDisable = &forward<"Q717_StreamsDisable", &L::streamsDisable>,
    .Q717_StreamsStart = &forward<"Q717_StreamsStart", &L::streamsStart>,
    .Q717_StreamsStop = &forward<"Q717_StreamsStop", &L::streamsStop>,
    .Q717_Recv = &forward<"Q717_Recv", &L::recv>,
    .Q717_ProcessAdcData = &processAdcData,
    .Q717_AsyncOutDac = &forward<"Q717_AsyncOutDac", &L::asyncOutDac>,
};

void pause(std::uint32_t ms) {
  TSimDevice::Current().LogPause(ms);
  std::this_thread::yield();  // a thread waiting in pauses lets the others run
}

}  // namespace

TSimDevice::TSimDevice(std::string_view settings) {
  sim::SettingsResult parsed;
  if (settings.empty())
    parsed.settings = sim::defaultSettings();
  else
    parsed = sim::parseSettings(settings, "test settings");
  // Without settings there is no library to build, so the parser's message is printed and the test
  // program ends here.
  if (!parsed.settings) {
    std::fprintf(stderr, "TSimDevice: %s\n", parsed.error.c_str());
    std::abort();
  }
  auto clock = std::make_unique<sim::VirtualClock>();
  // The plain pointer is taken before the library becomes the clock's owner; it is good for as
  // long as library_ lives.
  clock_ = clock.get();
  library_ = std::make_unique<sim::Library>(std::move(parsed), std::move(clock));
  TSimDevice* none = nullptr;
  // Check and store are one step, so a second device aborts before it can replace the first one's
  // table.
  if (!current.compare_exchange_strong(none, this)) {
    std::fprintf(stderr, "TSimDevice: one at a time\n");
    std::abort();
  }
  // Installed last: an entry may be called from here on and needs both current and library_.
  SetDeviceApi(&kSimApi);
  SetPauseProc(&pause);
}

TSimDevice::~TSimDevice() {
  SetDeviceApi(nullptr);
  SetPauseProc(nullptr);
  current.store(nullptr);
}

// Needs a live TSimDevice, as the pointer is null before the constructor and after the destructor.
TSimDevice& TSimDevice::Current() { return *current.load(); }

Q717HANDLE TSimDevice::Open(std::string_view serial) {
  // The library is called directly, not through the table, which keeps these steps out of the log
  // and away from OnCall.
  void* h = library_->create();
  std::string chosen(serial);
  if (chosen.empty()) {
    std::vector<sim::ModuleSummary> modules;
    // If listing fails or finds no module, chosen stays empty and goes to open() like that.
    if (library_->listModules(sim::Call::GetDeviceList, modules) == sim::kOk && !modules.empty())
      chosen = modules.front().serial;
  }
  library_->open(sim::Call::OpenDevice, h, chosen);
  return static_cast<Q717HANDLE>(h);
}

std::vector<std::string> TSimDevice::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int TSimDevice::Count(const std::string& prefix) const {
  std::lock_guard lock(mutex_);
  // Only the start of a line is compared, so "Q717_SetAdcFreq" also counts Q717_SetAdcFreqDivider;
  // end the prefix with "(" to count one call alone.
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

void TSimDevice::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  // The pauses go too, so both lists restart together.
  pauses_.clear();
}

std::vector<std::uint32_t> TSimDevice::Pauses() const {
  std::lock_guard lock(mutex_);
  return pauses_;
}

void TSimDevice::Log(std::string call) {
  {
    // The lock ends with this block, before OnCall runs: the callback may then use Calls() or
    // Count(), or hold its thread, without blocking the log for others.
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  if (OnCall) OnCall(call);
}

void TSimDevice::LogPause(std::uint32_t ms) {
  {
    // Released before OnPause for the same reason as in Log().
    std::lock_guard lock(mutex_);
    pauses_.push_back(ms);
  }
  if (OnPause) OnPause(ms);
}
