// The simulation's settings file.
//
// The programs read the file named by the environment variable KESTRUM_SIM_CONFIG; when the
// variable is unset or empty they use the built-in default (one Z83 module, defaultSettings()).
// A file that cannot be read or does not parse is refused with "<file>:<line>: <expected>".
//
// Format: one statement per line, words separated by blanks or tabs; '#' starts a comment.
//
//   seed <n>                          seed of the noise generators (default 1)
//   module <name> <serial>            starts a module (at most 64); the lines below up to the
//                                     next "module" describe it. Name and serial: 1-31
//                                     printable ASCII characters; serials are unique.
//     flags <n>                       DevFlags (bit 0: DAC outputs present; default 1)
//     firmware <a>.<b>.<c>            firmware version (default 2.5.1)
//     adc_coef <range 0-3> <first> <second>   calibration of an input range: the module's
//     dac_coef <dac 0-1> <first> <second>     raw code * first + second is the true code
//     channel <phys 0-31> <term>...   the signal of a physical channel, a sum of terms:
//                                       dc <volts> | sine <volts> <hz> <phase degrees> |
//                                       noise <rms volts> | dac <0-1> (loop-back of a DAC)
//   fail <call> <n> <code>            the n-th call of <call> (an exported name such as
//                                     Q717_SetLChannel) returns <code> (negative, not -4, -9
//                                     or -1000; for Q717_Create the call returns no descriptor)
//   short_recv <n> <words>            the n-th Q717_Recv returns at most <words> words
//   short_convert <call> <n> <words>  the n-th Q717_ProcessAdcData or Q717_ProcessData
//                                     converts at most <words> words
//   channel_count <n> <value>         the n-th Q717_GetLChannelCount reports <value>
//   unplug <call> <n>                 from the n-th call of <call> on, the module that call is
//                                     made on is gone (a call that names no module: every
//                                     module): that call and every later call on a descriptor
//                                     connected to it but Q717_Close and Q717_Free return the
//                                     not-connected code, and the lists omit it
//
// Calls are counted from the start of the process, over all descriptors.
#include "devices/sim/SimSettings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kestrum::sim {

namespace {

constexpr const char* kCallNames[] = {
    "Q717_Create", "Q717_Free", "Q717_Close", "Z83_UsbGetSerialList", "Z83_OpenUsb",
    "Z83_GetDeviceList", "Q717_ReleaseDeviceList", "Q717_OpenDevice", "Q717_GetDevInfo",
    "Q717_SetRefFreq", "Q717_GetRefFreqValue", "Q717_SetSyncMode", "Q717_SetSyncStartMode",
    "Q717_SetAdcFreqDivider", "Q717_SetAdcInterframeDelay", "Q717_SetAdcFreq", "Q717_GetAdcFreq",
    "Q717_SetLChannelCount", "Q717_GetLChannelCount", "Q717_SetLChannel", "Q717_SetAdcCoef",
    "Q717_Configure", "Q717_StreamsEnable", "Q717_StreamsDisable", "Q717_StreamsStart",
    "Q717_StreamsStop", "Q717_Recv", "Q717_ProcessAdcData", "Q717_ProcessData", "Q717_AsyncOutDac",
    "Q717_GetRecvStatus", "Q717_SetIntLineSource"};
static_assert(std::size(kCallNames) == static_cast<std::size_t>(Call::Count));

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool parseDouble(std::string_view word, double& out) {
  if (word.empty()) return false;
  if (word.front() == '+') word.remove_prefix(1);
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

template <typename Int>
bool parseInt(std::string_view word, Int& out) {
  if (word.empty()) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

bool validText(std::string_view word) {
  if (word.empty() || word.size() > kMaxTextLength) return false;
  for (char c : word)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

// Parses "<a>.<b>.<c>" with parts 0-255 into bytes 3, 2 and 1.
bool parseFirmware(std::string_view word, std::uint32_t& out) {
  std::uint32_t parts[3];
  for (int k = 0; k < 3; ++k) {
    const std::size_t dot = k < 2 ? word.find('.') : word.size();
    if (dot == std::string_view::npos) return false;
    if (!parseInt(word.substr(0, dot), parts[k]) || parts[k] > 255) return false;
    word = k < 2 ? word.substr(dot + 1) : std::string_view();
  }
  out = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8);
  return true;
}

class Parser {
 public:
  explicit Parser(std::string_view fileName) : fileName_(fileName) {}

  SettingsResult run(std::string_view text) {
    std::size_t lineNo = 0;
    while (!text.empty()) {
      ++lineNo;
      const std::size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const auto words = splitWords(line);
      if (words.empty()) continue;
      std::string expected = statement(words);
      if (!expected.empty()) {
        SettingsResult result;
        result.error = std::string(fileName_) + ":" + std::to_string(lineNo) + ": expected " + expected;
        return result;
      }
    }
    SettingsResult result;
    result.settings = std::move(settings_);
    return result;
  }

 private:
  // Returns what was expected when the statement is refused, else an empty string.
  std::string statement(const std::vector<std::string_view>& w) {
    const std::string_view key = w[0];
    const std::size_t n = w.size();
    if (key == "seed") {
      if (n != 2 || !parseInt(w[1], settings_.seed)) return "seed <unsigned number>";
      return {};
    }
    if (key == "module") {
      if (n != 3 || !validText(w[1]) || !validText(w[2]))
        return "module <name> <serial> (1-31 printable characters each)";
      if (settings_.modules.size() >= static_cast<std::size_t>(kMaxModules)) return "at most 64 modules";
      for (const auto& m : settings_.modules)
        if (m.serial == w[2]) return "a serial not used by another module";
      ModuleSpec spec;
      spec.name = std::string(w[1]);
      spec.serial = std::string(w[2]);
      settings_.modules.push_back(std::move(spec));
      return {};
    }
    if (key == "flags" || key == "firmware" || key == "adc_coef" || key == "dac_coef" || key == "channel") {
      if (settings_.modules.empty()) return "a \"module\" line before \"" + std::string(key) + "\"";
      return moduleStatement(settings_.modules.back(), w);
    }
    if (key == "fail") {
      Fault f;
      const auto call = n == 4 ? callFromName(w[1]) : std::nullopt;
      std::int32_t code = 0;
      if (!call || !parseInt(w[2], f.nth) || f.nth == 0 || !parseInt(w[3], code) || code >= 0 ||
          code == -4 || code == -9 || code == -1000)
        return "fail <call name> <call number from 1> <negative code other than -4, -9, -1000>";
      f.call = *call;
      f.value = code;
      settings_.faults.push_back(f);
      return {};
    }
    if (key == "short_recv" || key == "channel_count") {
      Fault f;
      std::uint32_t value = 0;
      if (n != 3 || !parseInt(w[1], f.nth) || f.nth == 0 || !parseInt(w[2], value))
        return std::string(key) + " <call number from 1> <unsigned number>";
      f.kind = key == "short_recv" ? Fault::Kind::ShortRecv : Fault::Kind::ChannelCount;
      f.call = key == "short_recv" ? Call::Recv : Call::GetLChannelCount;
      f.value = value;
      settings_.faults.push_back(f);
      return {};
    }
    if (key == "short_convert") {
      Fault f;
      std::uint32_t value = 0;
      const auto call = n == 4 ? callFromName(w[1]) : std::nullopt;
      if (!call || (*call != Call::ProcessAdcData && *call != Call::ProcessData) || !parseInt(w[2], f.nth) ||
          f.nth == 0 || !parseInt(w[3], value))
        return "short_convert Q717_ProcessAdcData|Q717_ProcessData <call number from 1> <words>";
      f.kind = Fault::Kind::ShortConvert;
      f.call = *call;
      f.value = value;
      settings_.faults.push_back(f);
      return {};
    }
    if (key == "unplug") {
      Fault f;
      const auto call = n == 3 ? callFromName(w[1]) : std::nullopt;
      if (!call || !parseInt(w[2], f.nth) || f.nth == 0) return "unplug <call name> <call number from 1>";
      f.kind = Fault::Kind::Unplug;
      f.call = *call;
      settings_.faults.push_back(f);
      return {};
    }
    return "seed, module, flags, firmware, adc_coef, dac_coef, channel, fail, short_recv, "
           "short_convert, channel_count or unplug";
  }

  std::string moduleStatement(ModuleSpec& m, const std::vector<std::string_view>& w) {
    const std::string_view key = w[0];
    const std::size_t n = w.size();
    if (key == "flags") {
      if (n != 2 || !parseInt(w[1], m.flags)) return "flags <unsigned number>";
      return {};
    }
    if (key == "firmware") {
      if (n != 2 || !parseFirmware(w[1], m.firmware)) return "firmware <a>.<b>.<c> with parts 0-255";
      return {};
    }
    if (key == "adc_coef" || key == "dac_coef") {
      const unsigned limit = key == "adc_coef" ? 4 : 2;
      unsigned index = 0;
      CoefPair pair;
      if (n != 4 || !parseInt(w[1], index) || index >= limit || !parseDouble(w[2], pair.first) ||
          !parseDouble(w[3], pair.second) || pair.first < 0.5 || pair.first > 2.0 || std::fabs(pair.second) > 1e6)
        return std::string(key) + (limit == 4 ? " <range 0-3>" : " <dac 0-1>") +
               " <first: gain 0.5-2> <second: offset in codes>";
      (limit == 4 ? m.adcCoefs[index] : m.dacCoefs[index]) = pair;
      return {};
    }
    // channel <phys> <term>...
    unsigned phys = 0;
    if (n < 3 || !parseInt(w[1], phys) || phys >= static_cast<unsigned>(kPhysicalChannels))
      return "channel <physical channel 0-31> followed by terms";
    Signal signal;
    for (std::size_t i = 2; i < n;) {
      const std::string_view term = w[i];
      const auto has = [&](std::size_t k) { return i + k < n; };
      if (term == "dc") {
        double v = 0;
        if (!has(1) || !parseDouble(w[i + 1], v) || std::fabs(v) > 1000) return "dc <volts>";
        signal.dc += v;
        i += 2;
      } else if (term == "sine") {
        Sine s;
        if (!has(3) || !parseDouble(w[i + 1], s.amplitude) || !parseDouble(w[i + 2], s.frequency) ||
            !parseDouble(w[i + 3], s.phaseDeg) || std::fabs(s.amplitude) > 1000 || s.frequency < 0 ||
            s.frequency > 1e7 || std::fabs(s.phaseDeg) > 1e6)
          return "sine <amplitude volts> <frequency 0-10000000 Hz> <phase degrees>";
        if (signal.sines.size() >= 16) return "at most 16 sines per channel";
        signal.sines.push_back(s);
        i += 4;
      } else if (term == "noise") {
        double v = 0;
        if (!has(1) || !parseDouble(w[i + 1], v) || v < 0 || v > 1000) return "noise <rms volts, not negative>";
        signal.noiseRms = v;
        i += 2;
      } else if (term == "dac") {
        unsigned c = 0;
        if (!has(1) || !parseInt(w[i + 1], c) || c > 1) return "dac <0 or 1>";
        signal.dacLoop = static_cast<int>(c);
        i += 2;
      } else {
        return "a signal term: dc, sine, noise or dac";
      }
    }
    m.channels[phys] = std::move(signal);
    return {};
  }

  std::string_view fileName_;
  Settings settings_;
};

}  // namespace

const char* callName(Call call) {
  const auto i = static_cast<std::size_t>(call);
  return i < std::size(kCallNames) ? kCallNames[i] : "?";
}

std::optional<Call> callFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kCallNames); ++i)
    if (name == kCallNames[i]) return static_cast<Call>(i);
  return std::nullopt;
}

Settings defaultSettings() {
  Settings s;
  ModuleSpec m;
  m.name = "Z83";
  m.serial = "Z83-000117";
  m.flags = 1;
  m.firmware = 0x02050100;
  // Each range and output has its own error, corrected by its pair.
  m.adcCoefs = {CoefPair{1.0012, -37.5}, CoefPair{0.9987, 21.25}, CoefPair{1.0021, -12.0}, CoefPair{0.9976, 44.75}};
  m.dacCoefs = {CoefPair{1.0005, -0.0021}, CoefPair{0.9993, 0.0017}};
  m.channels[0].dc = 1.25;
  m.channels[1].sines = {Sine{2.0, 1000.0, 0.0}};
  m.channels[2].dc = 0.1;
  m.channels[2].sines = {Sine{0.5, 50.0, 0.0}};
  m.channels[3].noiseRms = 0.05;
  m.channels[4].sines = {Sine{1.0, 10000.0, 0.0}};
  m.channels[5].dacLoop = 0;
  m.channels[6].sines = {Sine{3.0, 2500.0, 90.0}};
  m.channels[7].dacLoop = 1;
  s.modules.push_back(std::move(m));
  return s;
}

SettingsResult parseSettings(std::string_view text, std::string_view fileName) {
  return Parser(fileName).run(text);
}

SettingsResult settingsFromEnvironment() {
  const char* name = std::getenv(kSettingsVariable);
  if (name == nullptr || *name == '\0') {
    SettingsResult result;
    result.settings = defaultSettings();
    return result;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    SettingsResult result;
    result.error = std::string(name) + ": cannot be read (named by " + kSettingsVariable + ")";
    return result;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseSettings(text, name);
}

}  // namespace kestrum::sim
