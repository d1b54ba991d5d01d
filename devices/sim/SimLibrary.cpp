/*
 * Simulates modules whose samples are computed from elapsed time when they are received, not by a
 * background thread. Settings calls change a Device; enabling and starting the streams freeze them
 * into a Segment, and recv works out how many words are due, generates them and sleeps for the
 * rest. The conversion calls then undo the calibration error that generation put in. One mutex
 * guards the shared state of descriptors, modules and fault counters, and recv gives it up only
 * while it sleeps. A descriptor must be opened, given a full channel table and configured before
 * its streams can start.
 */
#include "devices/sim/SimLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>
#include <type_traits>

namespace kestrum::sim {

// ---------------------------------------------------------------------------------------
// Clocks

RealClock::RealClock()
    : originNs_(static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

double RealClock::now() const {
  using Ns = std::chrono::duration<double, std::nano>;
  const double ns = Ns(std::chrono::steady_clock::now().time_since_epoch()).count();
  return (ns - originNs_) * 1e-9;
}

// One wait is capped at 86400 s. The longest receive time-out, 4294967295 ms or about 49.7 days,
// is therefore slept in pieces by the caller's loop.
void RealClock::sleepUntil(double time, std::unique_lock<std::mutex>& lock) {
  const double wait = time - now();
  if (wait <= 0) return;
  // A spurious or early return is harmless: the caller looks again at what has been produced.
  woken_.wait_for(lock, std::chrono::duration<double>(std::min(wait, 86400.0)));
}

// ---------------------------------------------------------------------------------------
// State

namespace {

// Handle number n is kFirstToken + 16 * n, so n = 3 gives 0x51700030. The value serves only as a
// key into devices_ and must not be dereferenced.
constexpr std::uintptr_t kFirstToken = 0x51700000;
constexpr std::uintptr_t kTokenStep = 16;

struct Oscillator {
  double amplitude;
  double omega;  // rad/s
  double phase;  // rad
};

// The signal seen by one logical channel, folded from its physical channel(s).
struct ChannelSignal {
  double dc = 0;
  std::vector<Oscillator> sines;
  double noiseRms = 0;
  std::array<double, 2> dacGain{};  // contribution of each DAC output
};

// Adds one physical input to a logical channel, with sign -1 for the second half of a differential
// pair. Constant parts, sines and DAC loops subtract, so the same DAC output looped to both halves
// cancels. Noise is treated as independent and adds as root of squares whatever the sign: 3 mV and
// 4 mV give 5 mV.
void addSignal(ChannelSignal& out, const Signal& in, double sign) {
  out.dc += sign * in.dc;
  for (const Sine& s : in.sines)
    out.sines.push_back({sign * s.amplitude, 2 * std::numbers::pi * s.frequency, s.phaseDeg * std::numbers::pi / 180});
  out.noiseRms = std::hypot(out.noiseRms, in.noiseRms);
  if (in.dacLoop >= 0) out.dacGain[static_cast<std::size_t>(in.dacLoop)] += sign;
}

// Advances the state in place and returns a mixed copy of it, so equal starting states repeat the
// same sequence.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Approximately Gaussian with unit variance: the sum of four 16-bit uniforms.
double gaussian(std::uint64_t& state) {
  // One 64-bit draw supplies all four uniforms. Their sum has mean 4 * 32767.5 = 131070 and
  // deviation 2 * 65536 / sqrt(12) = 37837.23, hence the constants below. The result cannot go
  // beyond about +-3.46.
  const std::uint64_t r = splitmix(state);
  const double sum = static_cast<double>((r & 0xFFFF) + ((r >> 16) & 0xFFFF) + ((r >> 32) & 0xFFFF) + (r >> 48));
  return (sum - 131070.0) * (1.0 / 37837.23);
}

}  // namespace

// An unbroken run of frames with fixed settings. It keeps its own copy of the configuration, so
// later changes to the descriptor leave words already due as they were. Words are numbered from 0
// within the segment, and read never passes the number produced.
struct Library::Segment {
  // Configuration when the segment opened.
  std::uint32_t lchCount = 1;
  std::uint32_t delay = 0;
  double adcHz = 0;
  std::vector<ChannelSignal> signals;        // per logical channel
  std::vector<std::uint32_t> ranges;         // per logical channel
  std::vector<std::uint64_t> noiseState;     // per logical channel
  std::array<CoefPair, 4> moduleCoefs{};     // the module's own error, per range
  std::int64_t startTick = 0;                // in ADC ticks since the streams started
  std::uint64_t read = 0;                    // words taken by receives
  // The maximum value marks a segment that is still producing; recv and the overflow handling test
  // for exactly this value.
  std::uint64_t end = std::numeric_limits<std::uint64_t>::max();  // words produced, once disabled
};

// The state behind one handle: connection, settings and stream. Calls that change the rates or the
// channel table clear configured, which forces a new configure before streaming can begin.
struct Library::Device {
  struct Entry {
    std::uint32_t phys = 0, mode = 0, range = 0;
    bool set = false;
  };
  int module = -1;  // index into modules_, -1 when not connected
  std::uint32_t refHz = 48000000;
  std::uint32_t divider = 480;
  std::uint32_t delay = 0;
  std::vector<Entry> table;
  std::array<CoefPair, 4> adcCoefs{};
  std::array<double, 2> dac{};
  std::uint32_t intLineSource = 0;
  bool configured = false;
  bool started = false;
  std::uint32_t mask = 0;
  double startTime = 0;
  std::int64_t nextTick = 0;  // the first tick a new segment may use
  // Segments in order of time. Only the last can still be producing; those before it wait to be
  // drained.
  std::deque<Segment> fifo;

  double adcHz() const { return static_cast<double>(refHz) / divider; }
  // Counts an empty table as one channel, so the rates can be computed before a table is set.
  std::uint32_t lchCount() const { return table.empty() ? 1u : static_cast<std::uint32_t>(table.size()); }
  // A frame takes one tick per channel plus the delay: 100 kHz with 4 channels and a delay of 6
  // gives 10 kHz.
  double frameHz() const { return adcHz() / (lchCount() + delay); }
  // Puts back every default, so the channel table, rates, coefficients and DAC values do not
  // outlive a connection.
  void reset() {
    *this = Device();
  }
};

Library::Library(SettingsResult settings, std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
  if (settings.settings) {
    modules_ = std::move(settings.settings->modules);
    faults_ = std::move(settings.settings->faults);
    seed_ = settings.settings->seed;
  } else {
    // The stored text must not be empty, because listModules recognises refused settings by a
    // non-empty settingsError_.
    settingsError_ = settings.error.empty() ? "settings refused" : settings.error;
  }
  // owners_ and unplugged_ are indexed like modules_, so they are sized only after the modules
  // have been moved in.
  owners_.assign(modules_.size(), nullptr);
  unplugged_.assign(modules_.size(), false);
}

Library::~Library() = default;

// Counts a call and collects the faults due on it. The counter is raised before the comparison, so
// nth = 1 means the first call of that kind. Several faults may fall on one call and combine; of
// two Fail faults the later in the list wins. The caller must hold the lock.
Library::Hit Library::hit(Call call) {
  const auto index = static_cast<std::size_t>(call);
  const std::uint32_t n = ++calls_[index];
  Hit h;
  for (const Fault& f : faults_) {
    if (f.call != call || f.nth != n) continue;
    switch (f.kind) {
      case Fault::Kind::Fail: h.fail = static_cast<std::int32_t>(f.value); break;
      case Fault::Kind::ShortRecv:
      case Fault::Kind::ShortConvert: h.shortCount = f.value; break;
      case Fault::Kind::ChannelCount: h.channelCount = f.value; break;
      case Fault::Kind::Unplug: h.unplug = true; break;
    }
  }
  return h;
}

// The pointer stays good only while the lock is held, since another thread may free the descriptor
// once it is released.
Library::Device* Library::find(Handle h) {
  if (h == nullptr) return nullptr;
  const auto it = devices_.find(h);
  return it == devices_.end() ? nullptr : it->second.get();
}

// An unplugged module gives kNotOpen although the descriptor still refers to it and still owns it
// until closed or reopened.
std::int32_t Library::openDevice(Handle h, Device*& d) {
  d = find(h);
  if (d == nullptr) return kInvalidHandle;
  if (d->module < 0 || unplugged_[static_cast<std::size_t>(d->module)]) return kNotOpen;
  return kOk;
}

// A negative index unplugs every module, which is how calls without a descriptor apply the fault.
// The wake lets a waiting recv check its connection again and return kNotOpen.
void Library::unplug(int module) {
  for (std::size_t i = 0; i < unplugged_.size(); ++i)
    if (module < 0 || i == static_cast<std::size_t>(module)) unplugged_[i] = true;
  clock_->wake();
}

void Library::unplugModuleOf(Handle h) {
  if (const Device* d = find(h); d != nullptr && d->module >= 0) unplug(d->module);
}

// The frame of every call on a descriptor: under the lock, the call is counted and its injected
// code returned; then a bad or unconnected handle gives its code; then body(Device&) runs, or
// body(Device&, const Hit&) for a call whose faults change more than its code.
template <class Body>
std::int32_t Library::onDevice(Call call, Handle h, Body body) {
  // The lock is held for the whole body. A body must therefore not call another public method of
  // the library, which would lock the same non-recursive mutex again.
  std::unique_lock lock(mutex_);
  try {
    const Hit fault = hit(call);
    // Unplugging comes before the injected code, so one call can do both. Without an injected
    // code, openDevice below already sees the module gone.
    if (fault.unplug) unplugModuleOf(h);
    if (fault.fail != 0) return fault.fail;
    Device* d = nullptr;
    if (auto c = openDevice(h, d)) return c;
    if constexpr (std::is_invocable_v<Body, Device&, const Hit&>) return body(*d, fault);
    else return body(*d);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Ownership is given up before the reset, because the reset sets module to -1 and the index would
// be lost.
void Library::closeDevice(Device& d) {
  if (d.module >= 0) owners_[static_cast<std::size_t>(d.module)] = nullptr;
  d.reset();
  clock_->wake();  // a receive waiting on it returns
}

// ---------------------------------------------------------------------------------------
// Descriptors and modules

void* Library::create() {
  std::unique_lock lock(mutex_);
  const Hit fault = hit(Call::Create);
  // There is no descriptor yet to name a module, so the fault takes them all.
  if (fault.unplug) unplug(-1);
  if (fault.fail != 0) return nullptr;
  try {
    // Handles are tokens, never reused: a freed handle stays invalid even when a later
    // descriptor gets the freed memory.
    void* token = reinterpret_cast<void*>(kFirstToken + kTokenStep * nextToken_++);
    devices_.emplace(token, std::make_unique<Device>());
    return token;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::int32_t Library::free(Handle h) { return disconnect(Call::Free, h, true); }
std::int32_t Library::close(Handle h) { return disconnect(Call::Close, h, false); }

// Close and Free: a descriptor that is not connected is no error.
std::int32_t Library::disconnect(Call call, Handle h, bool forget) {
  std::unique_lock lock(mutex_);
  const Hit fault = hit(call);
  if (fault.unplug) unplugModuleOf(h);
  if (fault.fail != 0) return fault.fail;
  Device* d = find(h);
  if (d == nullptr) return kInvalidHandle;
  // Must precede the erase: it clears the owners_ entry, which would otherwise point at a
  // destroyed Device and keep the module busy. A recv asleep on the handle then finds it
  // unconnected or unknown.
  closeDevice(*d);
  if (forget) devices_.erase(h);
  return kOk;
}

// Unplugged modules are left out, so a position in the result may differ from the index in
// modules_. Refused settings are reported here, after any injected code.
std::int32_t Library::listModules(Call via, std::vector<ModuleSummary>& out) {
  std::unique_lock lock(mutex_);
  try {
    const Hit fault = hit(via);
    if (fault.unplug) unplug(-1);
    if (fault.fail != 0) return fault.fail;
    if (!settingsError_.empty()) return kSettingsError;
    out.clear();
    for (std::size_t i = 0; i < modules_.size(); ++i)
      if (!unplugged_[i]) out.push_back({modules_[i].name, modules_[i].serial, modules_[i].flags, modules_[i].firmware});
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Releases no memory; it counts the call and returns the injected code, or 0.
std::int32_t Library::releaseList() {
  std::unique_lock lock(mutex_);
  const Hit fault = hit(Call::ReleaseDeviceList);
  if (fault.unplug) unplug(-1);
  return fault.fail;
}

// The serial is looked up before faults are applied, because an unplug fault here concerns the
// module being opened.
std::int32_t Library::open(Call via, Handle h, std::string_view serial) {
  std::unique_lock lock(mutex_);
  try {
    const Hit fault = hit(via);
    std::size_t index = 0;
    while (index < modules_.size() && modules_[index].serial != serial) ++index;
    if (fault.unplug && index < modules_.size()) unplug(static_cast<int>(index));
    if (fault.fail != 0) return fault.fail;
    Device* d = find(h);
    if (d == nullptr) return kInvalidHandle;
    if (index == modules_.size() || unplugged_[index]) return kNotFound;
    // A descriptor may reopen the module it already holds; only another owner makes it busy.
    if (owners_[index] != nullptr && owners_[index] != d) return kBusy;
    // Done after all the checks, so a failed open leaves the earlier connection untouched. A
    // successful one starts from default settings, even on the same module.
    closeDevice(*d);
    d->module = static_cast<int>(index);
    // The descriptor gets its own copy of the coefficients. setAdcCoef changes this copy, while
    // the module's pairs keep shaping the raw words.
    d->adcCoefs = modules_[index].adcCoefs;
    owners_[index] = d;
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

std::int32_t Library::getDevInfo(Handle h, DevInfo& out) {
  return onDevice(Call::GetDevInfo, h, [&](Device& d) -> std::int32_t {
    const ModuleSpec& m = modules_[static_cast<std::size_t>(d.module)];
    out.module = {m.name, m.serial, m.flags, m.firmware};
    // These are the module's own pairs, so values given to setAdcCoef do not show up here.
    out.adcCoefs = m.adcCoefs;
    out.dacCoefs = m.dacCoefs;
    return kOk;
  });
}

// ---------------------------------------------------------------------------------------
// Reference, synchronisation and rates

std::int32_t Library::setRefFreq(Handle h, std::uint32_t hz) {
  return onDevice(Call::SetRefFreq, h, [&](Device& d) -> std::int32_t {
    if (hz != static_cast<std::uint32_t>(kReferenceHz)) return kInvalidArgument;  // internal reference only
    d.refHz = hz;
    d.configured = false;
    return kOk;
  });
}

std::int32_t Library::getRefFreqValue(Handle h, double* hz) {
  return onDevice(Call::GetRefFreqValue, h, [&](Device& d) -> std::int32_t {
    if (hz == nullptr) return kInvalidArgument;
    *hz = d.refHz;
    return kOk;
  });
}

std::int32_t Library::setSyncMode(Handle h, std::uint32_t mode) {
  return onDevice(Call::SetSyncMode, h, [&](Device&) -> std::int32_t {
    return mode == 0 ? kOk : kNotSupported;  // only the internal synchronisation is simulated
  });
}

std::int32_t Library::setSyncStartMode(Handle h, std::uint32_t mode) {
  return onDevice(Call::SetSyncStartMode, h, [&](Device&) -> std::int32_t {
    return mode == 0 ? kOk : kNotSupported;
  });
}

std::int32_t Library::setAdcFreqDivider(Handle h, std::uint32_t divider) {
  return onDevice(Call::SetAdcFreqDivider, h, [&](Device& d) -> std::int32_t {
    if (divider < kMinDivider || divider > kMaxDivider) return kInvalidArgument;
    d.divider = divider;
    d.configured = false;
    return kOk;
  });
}

std::int32_t Library::setAdcInterframeDelay(Handle h, std::uint32_t delay) {
  return onDevice(Call::SetAdcInterframeDelay, h, [&](Device& d) -> std::int32_t {
    if (delay > kMaxInterframeDelay) return kInvalidArgument;
    d.delay = delay;
    d.configured = false;
    return kOk;
  });
}

// Picks the nearest divider, then the frame delay, and writes back what was reached. With 4
// channels, a request for 70000 Hz and 1000 frames/s gives divider 686 (from 685.7), 69970.8 Hz,
// delay 70 - 4 = 66 and 999.6 frames/s. The channel count should be set first: a later change
// keeps the delay and so shifts the frame rate.
std::int32_t Library::setAdcFreq(Handle h, double* adcHz, double* frameHz) {
  return onDevice(Call::SetAdcFreq, h, [&](Device& d) -> std::int32_t {
    if (adcHz == nullptr || frameHz == nullptr || !std::isfinite(*adcHz) || *adcHz <= 0) return kInvalidArgument;
    // The nearest rate the divider can give, within its limits.
    const double div = std::clamp(std::round(d.refHz / *adcHz), double(kMinDivider), double(kMaxDivider));
    d.divider = static_cast<std::uint32_t>(div);
    const double adc = d.adcHz();
    const std::uint32_t l = d.lchCount();
    // Written as a negation so that NaN, like zero and negative rates, selects frames without a
    // delay.
    if (!(*frameHz > 0) || *frameHz >= adc / l) {
      d.delay = 0;
    } else {
      const double delay = std::round(adc / *frameHz) - l;
      d.delay = static_cast<std::uint32_t>(std::clamp(delay, 0.0, double(kMaxInterframeDelay)));
    }
    d.configured = false;
    *adcHz = adc;
    *frameHz = d.frameHz();
    return kOk;
  });
}

std::int32_t Library::getAdcFreq(Handle h, double* adcHz, double* frameHz) {
  return onDevice(Call::GetAdcFreq, h, [&](Device& d) -> std::int32_t {
    if (adcHz == nullptr || frameHz == nullptr) return kInvalidArgument;
    *adcHz = d.adcHz();
    *frameHz = d.frameHz();
    return kOk;
  });
}

// ---------------------------------------------------------------------------------------
// Channel table and calibration

std::int32_t Library::setLChannelCount(Handle h, std::uint32_t count) {
  return onDevice(Call::SetLChannelCount, h, [&](Device& d) -> std::int32_t {
    if (count == 0 || count > kMaxLChannels) return kInvalidArgument;
    // Drops all earlier entries, even when the count is unchanged, so each logical channel has to
    // be set again before configure.
    d.table.assign(count, Device::Entry{});
    d.configured = false;
    return kOk;
  });
}

std::int32_t Library::getLChannelCount(Handle h, std::uint32_t* count) {
  // An injected channel count changes only the number reported; the table itself stays as it is.
  return onDevice(Call::GetLChannelCount, h, [&](Device& d, const Hit& fault) -> std::int32_t {
    if (count == nullptr) return kInvalidArgument;
    *count = fault.channelCount >= 0 ? static_cast<std::uint32_t>(fault.channelCount)
                                     : static_cast<std::uint32_t>(d.table.size());
    return kOk;
  });
}

std::int32_t Library::setLChannel(Handle h, std::uint32_t lch, std::uint32_t phys, std::uint32_t mode,
                                  std::uint32_t range, std::uint32_t averaging) {
  return onDevice(Call::SetLChannel, h, [&](Device& d) -> std::int32_t {
    // Mode 0: common ground; 1: differential (channel k against k + 16); 2: the input grounded.
    const std::uint32_t physLimit = mode == 1 ? kPhysicalChannels / 2 : kPhysicalChannels;
    // An index beyond the table is refused, so setLChannelCount has to come first.
    if (lch >= d.table.size() || phys >= physLimit || mode > 2 || range > 3 || averaging != 0) return kInvalidArgument;
    d.table[lch] = {phys, mode, range, true};
    d.configured = false;
    return kOk;
  });
}

// Takes the offset before the gain, the reverse of their order in CoefPair. The pair is used only
// in conversion, so configured stays set and a change applies from the next conversion on.
std::int32_t Library::setAdcCoef(Handle h, std::uint32_t range, double second, double first) {
  return onDevice(Call::SetAdcCoef, h, [&](Device& d) -> std::int32_t {
    if (range > 3 || !std::isfinite(first) || !std::isfinite(second)) return kInvalidArgument;
    d.adcCoefs[range] = {first, second};
    return kOk;
  });
}

// Requires every table entry to have been set, which lets openSegment rely on a non-empty table
// with valid channels and ranges.
std::int32_t Library::configure(Handle h, std::uint32_t) {
  return onDevice(Call::Configure, h, [&](Device& d) -> std::int32_t {
    if (d.table.empty()) return kTableIncomplete;
    for (const auto& e : d.table)
      if (!e.set) return kTableIncomplete;
    d.configured = true;
    return kOk;
  });
}

// ---------------------------------------------------------------------------------------
// Streaming

void Library::openSegment(Device& d, std::int64_t startTick) {
  const ModuleSpec& m = modules_[static_cast<std::size_t>(d.module)];
  Segment s;
  s.lchCount = static_cast<std::uint32_t>(d.table.size());
  s.delay = d.delay;
  s.adcHz = d.adcHz();
  s.moduleCoefs = m.adcCoefs;
  s.startTick = startTick;
  for (std::uint32_t j = 0; j < s.lchCount; ++j) {
    const auto& e = d.table[j];
    ChannelSignal sig;
    // Mode 2 adds no signal, so a grounded input reads 0 V before the module's calibration error.
    if (e.mode == 0) {
      addSignal(sig, m.channels[e.phys], 1.0);
    } else if (e.mode == 1) {
      addSignal(sig, m.channels[e.phys], 1.0);
      addSignal(sig, m.channels[e.phys + kPhysicalChannels / 2], -1.0);
    }
    s.signals.push_back(std::move(sig));
    s.ranges.push_back(e.range);
    // The seed mixes module, physical channel and start tick into the configured seed, so a
    // repeated run with the same settings and start tick gets the same noise.
    std::uint64_t seed = seed_ ^ (static_cast<std::uint64_t>(d.module) << 40) ^ (std::uint64_t(e.phys) << 32) ^
                         static_cast<std::uint64_t>(startTick);
    splitmix(seed);
    s.noiseState.push_back(seed);
  }
  d.nextTick = startTick;
  d.fifo.push_back(std::move(s));
}

// Counts the words due by time t. Within a period the first lchCount ticks carry words and the
// delay ticks carry none. With 3 channels and a delay of 2, tick 7 is in the second period: 7 / 5
// * 3 + min(7 % 5 + 1, 3) = 6 words, those of ticks 0, 1, 2, 5, 6 and 7.
std::uint64_t Library::produced(const Device& d, const Segment& s, double t) const {
  // Words whose sample time has come; the small margin keeps a word produced at the very
  // time the virtual clock was moved to.
  const double ticks = std::floor((t - d.startTime) * s.adcHz + 1e-6) - static_cast<double>(s.startTick);
  if (ticks < 0) return 0;
  const auto period = static_cast<std::uint64_t>(s.lchCount) + s.delay;
  const auto tk = static_cast<std::uint64_t>(ticks);
  const std::uint64_t words = tk / period * s.lchCount + std::min<std::uint64_t>(tk % period + 1, s.lchCount);
  // Once the stream is disabled, end stops the count however much time passes.
  return std::min(words, s.end);
}

// The inverse of produced: with 3 channels and a delay of 2, word 4 falls on tick 4 / 3 * 5 + 4 %
// 3 = 6 after the segment's start.
double Library::timeOfWord(const Device& d, const Segment& s, std::uint64_t word) const {
  const std::uint64_t period = static_cast<std::uint64_t>(s.lchCount) + s.delay;
  const double tick = static_cast<double>(s.startTick) + static_cast<double>(word / s.lchCount * period) +
                      static_cast<double>(word % s.lchCount);
  return d.startTime + tick / s.adcHz;
}

// Writes the next n words of a segment and moves read on. The caller must have checked that n
// words are due. Sines are set up afresh from the time on each call, so rounding in their rotation
// does not build up between receives.
void Library::generate(Device& d, Segment& s, std::uint32_t* out, std::uint32_t n) {
  const std::uint32_t l = s.lchCount;
  const std::uint64_t first = s.read;
  const double framePeriod = static_cast<double>(l + s.delay) / s.adcHz;

  // Per logical channel: constant part, and each sine as a rotating phasor set to the
  // channel's next sample, turned by one frame per sample.
  struct Phasor {
    double amplitude, c, s, dc, ds;
  };
  std::vector<Phasor> phasors;
  // The sines of all channels lie in one array; channel j owns begin[j] up to begin[j + 1]. The
  // extra last entry closes the range of the final channel.
  std::vector<std::uint32_t> begin(l + 1, 0);
  std::vector<double> constant(l), noise(l), scale(l), gain(l), offset(l);
  for (std::uint32_t j = 0; j < l; ++j) {
    const ChannelSignal& sig = s.signals[j];
    // Distance from the first word to this channel's next one. With first = 5 and l = 3, channel 0
    // gets (0 + 3 - 2) % 3 = 1, which is word 6. Adding l before subtracting keeps the unsigned
    // value from wrapping.
    const std::uint64_t lag = (j + l - first % l) % l;
    const double t0 = timeOfWord(d, s, first + lag) - d.startTime;
    begin[j] = static_cast<std::uint32_t>(phasors.size());
    for (const Oscillator& o : sig.sines) {
      // Reducing by whole turns keeps the angle small, so precision holds up in long runs.
      const double phase = std::fmod(o.omega * t0, 2 * std::numbers::pi) + o.phase;
      const double step = std::fmod(o.omega * framePeriod, 2 * std::numbers::pi);
      phasors.push_back({o.amplitude, std::cos(phase), std::sin(phase), std::cos(step), std::sin(step)});
    }
    // The DAC voltages are those in force when the words are generated, that is, when they are
    // received.
    constant[j] = sig.dc + sig.dacGain[0] * d.dac[0] + sig.dacGain[1] * d.dac[1];
    noise[j] = sig.noiseRms;
    const std::uint32_t range = s.ranges[j];
    scale[j] = kCodesPerRange / kRangeVolts[range];
    // Generation inverts calibrated = raw * First + Second. With First 1.01 and Second 100, a true
    // code of 10200 is sent as raw 10000, and conversion gives 10200 again.
    gain[j] = 1.0 / s.moduleCoefs[range].first;
    offset[j] = s.moduleCoefs[range].second;
  }
  begin[l] = static_cast<std::uint32_t>(phasors.size());

  std::uint32_t j = static_cast<std::uint32_t>(first % l);
  for (std::uint32_t k = 0; k < n; ++k) {
    double v = constant[j];
    for (std::uint32_t p = begin[j]; p < begin[j + 1]; ++p) {
      Phasor& ph = phasors[p];
      v += ph.amplitude * ph.s;
      // Turns the phasor by one frame with the angle-sum formulas. The new cosine waits in a
      // temporary because the sine update still needs the old one.
      const double c = ph.c * ph.dc - ph.s * ph.ds;
      ph.s = ph.s * ph.dc + ph.c * ph.ds;
      ph.c = c;
    }
    if (noise[j] != 0) v += noise[j] * gaussian(s.noiseState[j]);
    // The true code, clipped by the converter, then the module's own error that its
    // calibration pair undoes.
    const double ideal = std::clamp(std::nearbyint(v * scale[j]), double(-kCodeLimit), double(kCodeLimit));
    const auto raw = static_cast<std::int32_t>(std::nearbyint((ideal - offset[j]) * gain[j]));
    // Bits 0-23 hold the raw code in two's complement, 24-28 the logical channel and 29-30 the
    // range. Raw -1 on channel 2 in range 1 becomes 0x22FFFFFF. The conversion calls take the word
    // apart by the same layout.
    out[k] = (static_cast<std::uint32_t>(raw) & 0xFFFFFFu) | (j << 24) | (s.ranges[j] << 29);
    if (++j == l) j = 0;
  }
  s.read += n;
}

std::int32_t Library::streamsEnable(Handle h, std::uint32_t mask) {
  return onDevice(Call::StreamsEnable, h, [&](Device& d) -> std::int32_t {
    // Before the start only the mask is recorded, and streamsStart opens the segment. Enabling a
    // stream that is already on opens nothing new.
    const bool adcWasOn = (d.mask & kStreamAdc) != 0;
    if (d.started && !adcWasOn && (mask & kStreamAdc) != 0) {
      if (!d.configured) return kNotConfigured;
      // A new run of frames begins at logical channel 0, from the next tick on.
      const auto now = static_cast<std::int64_t>(std::ceil((clock_->now() - d.startTime) * d.adcHz() - 1e-6));
      // nextTick prevents overlap with the previous run. If the stream is disabled and enabled
      // again at tick 5, that tick is already used and the new segment starts at 6.
      openSegment(d, std::max(now, d.nextTick));
    }
    d.mask |= mask;
    return kOk;
  });
}

std::int32_t Library::streamsDisable(Handle h, std::uint32_t mask) {
  return onDevice(Call::StreamsDisable, h, [&](Device& d) -> std::int32_t {
    if (d.started && (d.mask & kStreamAdc) != 0 && (mask & kStreamAdc) != 0 && !d.fifo.empty()) {
      // Production stops; what was produced stays for the drain.
      Segment& s = d.fifo.back();
      const double now = clock_->now();
      // Fixing end closes the segment; recv removes it from the queue once read reaches this
      // count.
      s.end = produced(d, s, now);
      d.nextTick = static_cast<std::int64_t>(std::floor((now - d.startTime) * s.adcHz + 1e-6)) + 1;
    }
    d.mask &= ~mask;
    clock_->wake();
    return kOk;
  });
}

// Starting twice is no error and leaves the running acquisition alone. The start time becomes tick
// 0 for all segments until the next start.
std::int32_t Library::streamsStart(Handle h) {
  return onDevice(Call::StreamsStart, h, [&](Device& d) -> std::int32_t {
    if (d.started) return kOk;
    if (!d.configured) return kNotConfigured;
    d.started = true;
    d.startTime = clock_->now();
    d.fifo.clear();
    if ((d.mask & kStreamAdc) != 0) openSegment(d, 0);
    return kOk;
  });
}

// Discards words not yet received but keeps the mask and the configuration, so another start
// resumes the ADC stream without enabling it again.
std::int32_t Library::streamsStop(Handle h) {
  return onDevice(Call::StreamsStop, h, [&](Device& d) -> std::int32_t {
    d.started = false;
    d.fifo.clear();
    d.nextTick = 0;
    clock_->wake();
    return kOk;
  });
}

// Does not use onDevice, because sleeping needs the lock object itself to let other calls in
// meanwhile.
std::int32_t Library::recv(Handle h, std::uint32_t* buffer, std::uint32_t count, std::uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  try {
    const Hit fault = hit(Call::Recv);
    if (fault.unplug) unplugModuleOf(h);
    if (fault.fail != 0) return fault.fail;
    Device* d = nullptr;
    if (auto c = openDevice(h, d)) return c;
    if (!d->started) return kNotStarted;
    if (buffer == nullptr && count > 0) return kInvalidArgument;
    // The number received is returned as a signed 32-bit value, so larger counts could not be
    // reported.
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return kInvalidArgument;
    // A short-receive fault lowers the target, so the call returns early with fewer words; the
    // others stay queued for the next call.
    const std::uint32_t wanted =
        fault.shortCount >= 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(fault.shortCount, count)) : count;

    // Overflow: more waiting than the buffer holds; everything waiting is lost.
    std::uint64_t waiting = 0;
    for (const Segment& s : d->fifo) waiting += produced(*d, s, clock_->now()) - s.read;
    if (waiting > kFifoWords) {
      // Read before the queue is cleared, since it decides whether production goes on. If so, a
      // new segment starts from the current time at logical channel 0.
      const bool open = !d->fifo.empty() && d->fifo.back().end == std::numeric_limits<std::uint64_t>::max();
      d->fifo.clear();
      if (open) openSegment(*d, static_cast<std::int64_t>(std::ceil((clock_->now() - d->startTime) * d->adcHz())));
      return kOverflow;
    }

    const double deadline = clock_->now() + timeoutMs * 1e-3;
    std::uint32_t got = 0;
    for (;;) {
      const double now = clock_->now();
      // One receive may drain a closed segment and go on into the next. An incomplete frame can
      // thus be followed directly by logical channel 0.
      while (got < wanted && !d->fifo.empty()) {
        Segment& s = d->fifo.front();
        const std::uint64_t ready = produced(*d, s, now) - s.read;
        const auto take = static_cast<std::uint32_t>(std::min<std::uint64_t>(ready, wanted - got));
        generate(*d, s, buffer + got, take);
        got += take;
        if (s.read < s.end) break;  // the segment may still produce
        d->fifo.pop_front();
      }
      // A time-out is no error: the words so far are returned, possibly 0. A timeoutMs of 0 takes
      // what is due and returns without sleeping.
      if (got == wanted || now >= deadline) return static_cast<std::int32_t>(got);
      // Sleep until the missing words are produced, or to the deadline.
      double wake = deadline;
      if (!d->fifo.empty() && d->fifo.front().end == std::numeric_limits<std::uint64_t>::max()) {
        const Segment& s = d->fifo.front();
        // Aims at the last missing word: with read = 10 and 4 words missing, that is word 13.
        wake = std::min(wake, timeOfWord(*d, s, s.read + (wanted - got) - 1));
        if (wake <= now) wake = std::min(deadline, now + 1.0 / s.adcHz);  // rounding: step one tick on
      }
      clock_->sleepUntil(wake, lock);
      // Another thread may have freed, closed or stopped the descriptor meanwhile.
      if (auto c = openDevice(h, d)) return c;
      if (!d->started) return static_cast<std::int32_t>(got);
    }
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Only counts; nothing is discarded here. The result may exceed kFifoWords, and it is the next
// recv that reports the overflow.
std::int32_t Library::getRecvStatus(Handle h, std::uint32_t* waitingWords) {
  return onDevice(Call::GetRecvStatus, h, [&](Device& d) -> std::int32_t {
    if (waitingWords == nullptr) return kInvalidArgument;
    std::uint64_t waiting = 0;
    for (const Segment& s : d.fifo) waiting += produced(d, s, clock_->now()) - s.read;
    *waitingWords = static_cast<std::uint32_t>(std::min<std::uint64_t>(waiting, 0xFFFFFFFFu));
    return kOk;
  });
}

std::int32_t Library::setIntLineSource(Handle h, std::uint32_t source) {
  return onDevice(Call::SetIntLineSource, h, [&](Device& d) -> std::int32_t {
    if (source > 15) return kInvalidArgument;
    // Leaves configured set, so the source can be changed without another configure.
    d.intLineSource = source;
    return kOk;
  });
}

// ---------------------------------------------------------------------------------------
// Conversion

namespace {

struct Converter {
  std::array<double, 4> gain{}, offset{};
  void init(const std::array<CoefPair, 4>& coefs, bool volts) {
    for (std::size_t r = 0; r < 4; ++r) {
      // The volts-per-code factor is folded into both gain and offset, so converting a word takes
      // one multiplication and one addition in either unit.
      const double unit = volts ? kRangeVolts[r] / kCodesPerRange : 1.0;
      gain[r] = coefs[r].first * unit;
      offset[r] = coefs[r].second * unit;
    }
  }
  double operator()(std::uint32_t word) const {
    // Shifting left drops the channel and range bits and brings bit 23 to the sign position;
    // shifting back spreads it. 0x22FFFFFF becomes 0xFFFFFF00 and then -1.
    const std::int32_t raw = static_cast<std::int32_t>(word << 8) >> 8;  // sign-extend 24 bits
    // The range comes from the word itself, so words received before a change of the channel table
    // still convert with their own range.
    const std::uint32_t range = (word >> 29) & 3;
    return raw * gain[range] + offset[range];
  }
};

}  // namespace

// Requires strict frame order from logical channel 0 and accepts no digital-input words. On
// kMisaligned, count holds the index of the offending word, and the values before it have been
// converted.
std::int32_t Library::processAdcData(Handle h, const std::uint32_t* raw, double* out, std::uint32_t* count,
                                     std::uint32_t flags) {
  return onDevice(Call::ProcessAdcData, h, [&](Device& d, const Hit& fault) -> std::int32_t {
    if (count == nullptr || (*count > 0 && (raw == nullptr || out == nullptr))) return kInvalidArgument;
    if (d.table.empty()) return kNotConfigured;
    const std::uint32_t n =
        fault.shortCount >= 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(fault.shortCount, *count)) : *count;
    Converter convert;
    convert.init(d.adcCoefs, (flags & 1) != 0);
    const auto l = static_cast<std::uint32_t>(d.table.size());
    std::uint32_t j = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t w = raw[k];
      if ((w & kWordDin) != 0 || ((w >> 24) & 31) != j) {
        *count = k;
        return kMisaligned;
      }
      out[k] = convert(w);
      if (++j == l) j = 0;
    }
    *count = n;
    return kOk;
  });
}

// Splits a mixed block. Digital-input words may stand anywhere without disturbing the frame order.
// When a word is out of order or an output is full, conversion stops there and both counts tell
// what was written up to that point.
std::int32_t Library::processData(Handle h, const std::uint32_t* raw, std::uint32_t count, std::uint32_t flags,
                                  double* adc, std::uint32_t* adcCount, std::uint32_t* din, std::uint32_t* dinCount) {
  return onDevice(Call::ProcessData, h, [&](Device& d, const Hit& fault) -> std::int32_t {
    if ((count > 0 && raw == nullptr) || adcCount == nullptr || dinCount == nullptr ||
        (*adcCount > 0 && adc == nullptr) || (*dinCount > 0 && din == nullptr))
      return kInvalidArgument;
    if (d.table.empty()) return kNotConfigured;
    const std::uint32_t n =
        fault.shortCount >= 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(fault.shortCount, count)) : count;
    Converter convert;
    convert.init(d.adcCoefs, (flags & 1) != 0);
    const auto l = static_cast<std::uint32_t>(d.table.size());
    // The capacities are saved here because the same variables carry the counts back at the end.
    const std::uint32_t adcCapacity = *adcCount, dinCapacity = *dinCount;
    std::uint32_t na = 0, nd = 0;
    std::int64_t expected = -1;  // the first ADC word sets where the frame is
    std::int32_t result = kOk;
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint32_t w = raw[k];
      if ((w & kWordDin) != 0) {
        if (nd == dinCapacity) { result = kInvalidArgument; break; }
        din[nd++] = w & ~kWordDin;
        continue;
      }
      const std::uint32_t lch = (w >> 24) & 31;
      // With 3 channels, a block running 2, 0, 1 is accepted, while 2, 1 stops after the first
      // value.
      if (lch >= l || (expected >= 0 && lch != expected)) { result = kMisaligned; break; }
      if (na == adcCapacity) { result = kInvalidArgument; break; }
      adc[na++] = convert(w);
      expected = (lch + 1) % l;
    }
    *adcCount = na;
    *dinCount = nd;
    return result;
  });
}

// ---------------------------------------------------------------------------------------
// DAC

std::int32_t Library::asyncOutDac(Handle h, std::uint32_t channel, double volts, std::uint32_t) {
  return onDevice(Call::AsyncOutDac, h, [&](Device& d) -> std::int32_t {
    if ((modules_[static_cast<std::size_t>(d.module)].flags & 1) == 0) return kNotSupported;
    // The negated comparison also refuses NaN, which a plain test for more than 10 would let
    // through.
    if (channel > 1 || !(std::fabs(volts) <= 10.0)) return kInvalidArgument;
    d.dac[channel] = volts;
    return kOk;
  });
}

// Reads the state without counting a call or applying faults. NaN marks an unknown handle or
// channel; a closed descriptor reads 0, since closing resets its outputs.
double Library::dacOutput(Handle h, std::uint32_t channel) {
  std::unique_lock lock(mutex_);
  Device* d = find(h);
  if (d == nullptr || channel > 1) return std::numeric_limits<double>::quiet_NaN();
  return d->dac[channel];
}

// The file is opened and closed for each line, so lines already written survive if the program
// ends abruptly. A separate mutex keeps file writing from holding up device calls. If the file
// cannot be opened, the line is dropped.
void Library::logCall(const std::string& line) {
  if (callLog_.empty()) return;
  std::lock_guard lock(logMutex_);
  if (std::FILE* f = std::fopen(callLog_.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Both statics are initialised once, on the first call, even with several threads. Refused
// settings are printed but still give a library, whose listModules then answers kSettingsError.
Library& processLibrary() {
  static Library library = [] {
    SettingsResult settings = settingsFromEnvironment();
    if (!settings.settings) {
      std::fprintf(stderr, "Simulated Z83 modules: %s\n", settings.error.c_str());
      std::fflush(stderr);
    }
    return Library(std::move(settings), std::make_unique<RealClock>());
  }();
  // Exists for its side effect of setting the call log once. It must follow library, which it
  // uses; an unset or empty variable sets no log.
  static const bool logging = [] {
    const char* log = std::getenv("KESTRUM_SIM_LOG");
    if (log != nullptr && *log != '\0') library.setCallLog(log);
    return true;
  }();
  (void)logging;
  return library;
}

}  // namespace kestrum::sim
