// What the simulated modules are: their identity, calibration, the signal on each physical
// channel, and the faults to inject. Read from a small text file (SimSettings.cpp describes
// the format) or taken from the built-in default.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrum::sim {

inline constexpr int kPhysicalChannels = 32;
inline constexpr int kMaxModules = 64;
inline constexpr std::size_t kMaxTextLength = 31;  // names and serials: 31 characters + terminator

// One sine term of a signal: amplitude in volts, frequency in Hz, phase in degrees.
struct Sine {
  double amplitude = 0;
  double frequency = 0;
  double phaseDeg = 0;
};

// The voltage on one physical channel: dc + the sines + Gaussian noise of the given RMS
// (seeded, so that runs repeat), plus the output of DAC `dacLoop` when it is 0 or 1.
struct Signal {
  double dc = 0;
  std::vector<Sine> sines;
  double noiseRms = 0;
  int dacLoop = -1;
};

// A calibration pair as the module stores it: corrected code = raw code * first + second.
struct CoefPair {
  double first = 1.0;
  double second = 0.0;
};

struct ModuleSpec {
  std::string name = "Z83";
  std::string serial;
  std::uint32_t flags = 1;  // bit 0: DAC outputs present
  std::uint32_t firmware = 0x02050100;
  std::array<CoefPair, 4> adcCoefs{};  // per input range
  std::array<CoefPair, 2> dacCoefs{};  // per DAC output
  std::array<Signal, kPhysicalChannels> channels{};
};

// The calls that faults can be injected into. Names are the exported names of the calls.
enum class Call : int {
  Create, Free, Close, GetSerialList, OpenUsb, GetDeviceList, ReleaseDeviceList, OpenDevice,
  GetDevInfo, SetRefFreq, GetRefFreqValue, SetSyncMode, SetSyncStartMode, SetAdcFreqDivider,
  SetAdcInterframeDelay, SetAdcFreq, GetAdcFreq, SetLChannelCount, GetLChannelCount, SetLChannel,
  SetAdcCoef, Configure, StreamsEnable, StreamsDisable, StreamsStart, StreamsStop, Recv,
  ProcessAdcData, ProcessData, AsyncOutDac, GetRecvStatus, SetIntLineSource,
  Count
};
const char* callName(Call call);
std::optional<Call> callFromName(std::string_view name);

// A fault: the nth call (1-based, counted over the whole process) of `call` misbehaves. Unplug:
// from that call on, the module it is made on is gone (every module for a call that names none).
struct Fault {
  enum class Kind { Fail, ShortRecv, ShortConvert, ChannelCount, Unplug };
  Kind kind = Kind::Fail;
  Call call = Call::Create;
  std::uint32_t nth = 1;
  std::int64_t value = 0;  // Fail: the code; ShortRecv/ShortConvert: at most this many words;
                           // ChannelCount: the count reported; Unplug: none
};

struct Settings {
  std::vector<ModuleSpec> modules;
  std::vector<Fault> faults;
  std::uint64_t seed = 1;
};

// One Z83 module whose channels carry a few distinct, known signals.
Settings defaultSettings();

struct SettingsResult {
  std::optional<Settings> settings;
  std::string error;  // "<file>:<line>: <what was expected>" when refused
};

// Parses the text of a settings file; `fileName` names it in error messages.
SettingsResult parseSettings(std::string_view text, std::string_view fileName);

// The settings of the running programs: the file named by the environment variable
// KESTRUM_SIM_CONFIG, or the default when the variable is unset or empty.
inline constexpr const char* kSettingsVariable = "KESTRUM_SIM_CONFIG";
SettingsResult settingsFromEnvironment();

}  // namespace kestrum::sim
