// The simulated Z83 modules behind the device libraries.
//
// A Library holds the modules of its settings, the descriptors created on them, the injected
// faults and a clock. Every method takes the descriptor as an opaque handle and checks it
// first: a null, freed or never created handle gives kInvalidHandle, an unconnected one (or one
// whose module was unplugged, Fault::Kind::Unplug) kNotOpen; nothing is dereferenced before that.
// All methods are thread-safe.
//
// The calls are virtual: the device library that owns the process's Library (r717api) runs
// them, and the other one (q717api) reaches that one copy through a pointer, never a copy
// of its own code with its own locks.
//
// Raw words, one per sample, in the order of the logical-channel table frame after frame:
//   bits 0-23   the module's signed code (before calibration)
//   bits 24-28  logical channel index
//   bits 29-30  input range code
//   bit 31      set for a digital-input word (never produced with stream mask 1)
// Calibrated code = raw * First + Second of the range's pair; +4194176 is +full range volts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "devices/sim/SimClock.h"
#include "devices/sim/SimCodes.h"
#include "devices/sim/SimSettings.h"

namespace kestrum::sim {

using Handle = const void*;

inline constexpr double kReferenceHz = 48000000.0;
inline constexpr std::uint32_t kMinDivider = 96;        // 48 MHz / 96 = 500 kHz, the fastest ADC
inline constexpr std::uint32_t kMaxDivider = 8388608;   // 2^23
inline constexpr std::uint32_t kMaxInterframeDelay = 65535;
inline constexpr std::uint32_t kMaxLChannels = 32;
inline constexpr double kCodesPerRange = 4194176.0;     // 32767 * 128
inline constexpr std::int32_t kCodeLimit = 4194303;     // the converter clips beyond this
inline constexpr std::uint64_t kFifoWords = 8u << 20;   // receive buffer: 16 s at 500 kHz
inline constexpr std::array<double, 4> kRangeVolts = {10.0, 2.5, 0.625, 0.15625};

inline constexpr std::uint32_t kStreamAdc = 1;          // stream mask bit of the ADC input
inline constexpr std::uint32_t kWordDin = 0x80000000u;

struct ModuleSummary {
  std::string name;
  std::string serial;
  std::uint32_t flags = 0;
  std::uint32_t firmware = 0;
};

struct DevInfo {
  ModuleSummary module;
  std::array<CoefPair, 4> adcCoefs{};
  std::array<CoefPair, 2> dacCoefs{};
};

class Library {
 public:
  // A library over `settings`; when they were refused (`settings.settings` empty) there is no
  // module and every listing fails with kSettingsError.
  Library(SettingsResult settings, std::unique_ptr<Clock> clock);
  virtual ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  virtual const std::string& settingsError() const { return settingsError_; }
  virtual Clock& clock() { return *clock_; }

  // Descriptors and modules.
  virtual void* create();  // null when a fault is injected
  virtual std::int32_t free(Handle h);
  virtual std::int32_t close(Handle h);  // 0 also when not connected
  virtual std::int32_t listModules(Call via, std::vector<ModuleSummary>& out);
  virtual std::int32_t releaseList();
  virtual std::int32_t open(Call via, Handle h, std::string_view serial);
  virtual std::int32_t getDevInfo(Handle h, DevInfo& out);

  // Reference, synchronisation and rates.
  virtual std::int32_t setRefFreq(Handle h, std::uint32_t hz);
  virtual std::int32_t getRefFreqValue(Handle h, double* hz);
  virtual std::int32_t setSyncMode(Handle h, std::uint32_t mode);
  virtual std::int32_t setSyncStartMode(Handle h, std::uint32_t mode);
  virtual std::int32_t setAdcFreqDivider(Handle h, std::uint32_t divider);
  virtual std::int32_t setAdcInterframeDelay(Handle h, std::uint32_t delay);
  virtual std::int32_t setAdcFreq(Handle h, double* adcHz, double* frameHz);
  virtual std::int32_t getAdcFreq(Handle h, double* adcHz, double* frameHz);

  // The logical-channel table and calibration.
  virtual std::int32_t setLChannelCount(Handle h, std::uint32_t count);
  virtual std::int32_t getLChannelCount(Handle h, std::uint32_t* count);
  virtual std::int32_t setLChannel(Handle h, std::uint32_t lch, std::uint32_t phys, std::uint32_t mode, std::uint32_t range,
                           std::uint32_t averaging);
  virtual std::int32_t setAdcCoef(Handle h, std::uint32_t range, double second, double first);
  virtual std::int32_t configure(Handle h, std::uint32_t flags);

  // Streaming.
  virtual std::int32_t streamsEnable(Handle h, std::uint32_t mask);
  virtual std::int32_t streamsDisable(Handle h, std::uint32_t mask);
  virtual std::int32_t streamsStart(Handle h);
  virtual std::int32_t streamsStop(Handle h);
  // Waits up to `timeoutMs` for `count` words; returns the number received.
  virtual std::int32_t recv(Handle h, std::uint32_t* buffer, std::uint32_t count, std::uint32_t timeoutMs);
  virtual std::int32_t getRecvStatus(Handle h, std::uint32_t* waitingWords);
  virtual std::int32_t setIntLineSource(Handle h, std::uint32_t source);

  // Conversion. flags bit 0: volts, else calibrated codes. A block starts at logical channel 0.
  virtual std::int32_t processAdcData(Handle h, const std::uint32_t* raw, double* out, std::uint32_t* count,
                              std::uint32_t flags);
  // Splits raw words into converted ADC values and digital-input words; ADC words continue
  // a frame wherever the block starts. The counts are capacities in, counts out.
  virtual std::int32_t processData(Handle h, const std::uint32_t* raw, std::uint32_t count, std::uint32_t flags, double* adc,
                           std::uint32_t* adcCount, std::uint32_t* din, std::uint32_t* dinCount);

  // DAC outputs, channel 0 or 1, at most 10 V either way.
  virtual std::int32_t asyncOutDac(Handle h, std::uint32_t channel, double volts, std::uint32_t flags);
  // The value a DAC output holds (for tests); NaN for a bad handle or channel.
  virtual double dacOutput(Handle h, std::uint32_t channel);

  // The call log, for tests: with a file named, the device libraries append to it one line per
  // call of the module (the exported name, the arguments, the values requested through pointers,
  // then "->" and the result), in the order of the calls.
  void setCallLog(std::string fileName) { callLog_ = std::move(fileName); }
  virtual bool callLogOn() const { return !callLog_.empty(); }
  virtual void logCall(const std::string& line);

 private:
  struct Device;
  struct Segment;
  struct Hit {
    std::int32_t fail = 0;
    std::int64_t shortCount = -1;    // ShortRecv / ShortConvert: at most this many words
    std::int64_t channelCount = -1;  // ChannelCount: the count reported
    bool unplug = false;             // Unplug: the module of the call goes
  };

  Hit hit(Call call);
  template <class Body>
  std::int32_t onDevice(Call call, Handle h, Body body);
  Device* find(Handle h);
  // The module goes (-1: every module); a receive waiting on it returns.
  void unplug(int module);
  // Unplug's module of a call on descriptor h: its module, none when it is not connected.
  void unplugModuleOf(Handle h);
  std::int32_t openDevice(Handle h, Device*& d);
  void closeDevice(Device& d);
  std::int32_t disconnect(Call call, Handle h, bool forget);
  void openSegment(Device& d, std::int64_t startTick);
  std::uint64_t produced(const Device& d, const Segment& s, double t) const;
  double timeOfWord(const Device& d, const Segment& s, std::uint64_t word) const;
  void generate(Device& d, Segment& s, std::uint32_t* out, std::uint32_t n);

  std::mutex mutex_;
  std::vector<ModuleSpec> modules_;
  std::vector<Fault> faults_;
  std::uint64_t seed_ = 1;
  std::string settingsError_;
  std::unique_ptr<Clock> clock_;
  std::unordered_map<Handle, std::unique_ptr<Device>> devices_;
  std::uint64_t nextToken_ = 0;
  std::vector<Device*> owners_;  // per module: the descriptor connected to it
  std::vector<bool> unplugged_;  // per module: gone until the process ends
  std::array<std::uint32_t, static_cast<std::size_t>(Call::Count)> calls_{};
  std::string callLog_;
  std::mutex logMutex_;
};

// The library of the running programs: settings from the environment (KESTRUM_SIM_CONFIG),
// real time, the call log in the file KESTRUM_SIM_LOG names (none when unset or empty). A
// refused settings file is reported once on the standard error.
Library& processLibrary();

}  // namespace kestrum::sim
