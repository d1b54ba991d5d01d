// The settings file's loader on arbitrary bytes, taken as UTF-8 where the file says so: every value
// it hands the window lies within its table or limits, and the keys a save writes read back as
// saved.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Settings.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Numbers are written with 15 significant digits: equal to that precision.
bool same(double a, double b) { return std::fabs(a - b) <= 1e-14 * std::fabs(a); }

// An INI file whose text is held in memory, read and written by the class library's rules.
class TBytesIniFile : public TTextIniFile {
public:
  explicit TBytesIniFile(std::string_view bytes) : TTextIniFile("fuzz.ini"), document_(bytes) {}
  void UpdateFile() override {}
  void GetLines(TStrings* lines) const { document_.GetLines(lines); }
  void SetLines(TStrings* lines) { document_.SetLines(lines); }

protected:
  TIniDocument& Document(bool) override { return document_; }
  void Changed() override {}

private:
  TIniDocument document_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBytesIniFile ini(std::string_view(reinterpret_cast<const char*>(data), size));
  TStringList lines, decoded;
  ini.GetLines(&lines);
  decoded.AddStrings(&lines);
  if (SettingsLinesFromUtf8(&decoded)) {
    check(decoded.Count() == lines.Count());
    ini.SetLines(&decoded);
  } else {
    for (int i = 0; i < lines.Count(); ++i) check(decoded.Get(i) == lines.Get(i));  // left as they were
  }
  const TAppSettings app = LoadAppSettings(ini);
  const TModuleSettings m = LoadModuleSettings(ini);

  check(std::isfinite(m.MaxAcquisitionTime) && m.MaxAcquisitionTime > 0.0);
  check(m.AdcRateKHz >= MinAdcRateKHz && m.AdcRateKHz <= MaxAdcRateKHz);
  check(m.ConnectionMode == cnCommonGround || m.ConnectionMode == cnDifferential);
  check(m.CommonRange == -1 || IsInputRange(m.CommonRange));
  check(m.CommonMethod == -1 || IsComputationMethod(m.CommonMethod));
  for (int i = 0; i < ChannelRows; ++i) {
    check(IsInputRange(m.ChannelRange[static_cast<std::size_t>(i)]));
    check(IsComputationMethod(m.ChannelMethod[static_cast<std::size_t>(i)]));
  }
  for (int r = 0; r < InputRangeCount; ++r) {
    const auto i = static_cast<std::size_t>(r);
    check(m.DcPrecision[i] <= MaxPrecision && m.AcPrecision[i] <= MaxPrecision && m.FrPrecision[i] <= MaxPrecision);
  }
  for (const double mv : m.DacMillivolts) check(std::isfinite(mv));

  // A save writes what was read; reading again gives the same controls.
  if (SaveAppSettings(&ini, app) && SaveModuleSettings(&ini, m, {})) {
    const TModuleSettings again = LoadModuleSettings(ini);
    check(same(again.AdcRateKHz, m.AdcRateKHz) && again.ConnectionMode == m.ConnectionMode);
    check(again.ChannelEnabled == m.ChannelEnabled && again.ChannelRange == m.ChannelRange);
    check(again.ChannelMethod == m.ChannelMethod);
    check(same(again.DacMillivolts[0], m.DacMillivolts[0]) && same(again.DacMillivolts[1], m.DacMillivolts[1]));
  }
  return 0;
}
