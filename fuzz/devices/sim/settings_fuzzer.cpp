// The simulation's settings-file parser on arbitrary bytes; settings it accepts must also
// run: the first module is opened and a few frames of every signal are produced and converted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "devices/sim/SimLibrary.h"

namespace sim = kestrum::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sim::SettingsResult result = sim::parseSettings(text, "fuzz.cfg");
  if (!result.settings) {
    if (result.error.rfind("fuzz.cfg:", 0) != 0) __builtin_trap();  // every refusal names the file
    return 0;
  }
  if (result.settings->modules.empty()) return 0;
  const std::string serial = result.settings->modules[0].serial;
  sim::Library lib(std::move(result), std::make_unique<sim::VirtualClock>());
  void* h = lib.create();
  if (h == nullptr || lib.open(sim::Call::OpenUsb, h, serial) != 0) return 0;
  lib.asyncOutDac(h, 0, 2.5, 3);
  lib.setLChannelCount(h, sim::kMaxLChannels);
  for (std::uint32_t i = 0; i < sim::kMaxLChannels; ++i) lib.setLChannel(h, i, i, 0, i % 4, 0);
  lib.setAdcFreqDivider(h, sim::kMinDivider);
  lib.configure(h, 0);
  lib.streamsEnable(h, sim::kStreamAdc);
  lib.streamsStart(h);
  std::uint32_t raw[4 * sim::kMaxLChannels];
  double out[4 * sim::kMaxLChannels];
  const std::int32_t n = lib.recv(h, raw, 4 * sim::kMaxLChannels, 10);
  if (n > 0) {
    auto count = static_cast<std::uint32_t>(n);
    lib.processAdcData(h, raw, out, &count, 1);
  }
  lib.free(h);
  return 0;
}
