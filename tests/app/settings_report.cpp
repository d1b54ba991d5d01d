// Timed report (not a test): the settings file's routines on a real file, each the best of several
// runs: a fresh file (CreateDefaultIniFile), a save that changes a few keys and one that changes
// none (SaveIniFile), and reading the module section (LoadModuleSettings).
//   wine build/windows/tests/app/app_settings_report.exe     (or build/native/tests/app/...)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/Settings.h"

namespace {

constexpr int kRuns = 20;

double bestMilliseconds(const std::function<void()>& body) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    body();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrum-settings-report";
  std::filesystem::create_directories(dir);
  const std::u8string path = (dir / "Z83_Tolv.ini").u8string();
  const AnsiString name = AnsiString::FromUtf8(std::string(path.begin(), path.end()));
  const TReportProc report = [](const AnsiString& text, const AnsiString&) {
    std::printf("%s\n", text.ToUtf8().c_str());
  };
  std::unique_ptr<TIniFile> ini;

  const double fresh = bestMilliseconds([&] {
    std::filesystem::remove(dir / "Z83_Tolv.ini");
    CreateDefaultIniFile(ini, name, report);
  });
  TModuleSettings module = LoadModuleSettings(*ini);
  int round = 0;
  const double changing = bestMilliseconds([&] {
    module.AdcRateKHz = 100.0 + ++round;
    module.ChannelEnabled[20] = !module.ChannelEnabled[20];
    SaveIniFile(ini, name, TAppSettings(), module, {}, report);
  });
  const double unchanged = bestMilliseconds([&] { SaveIniFile(ini, name, TAppSettings(), module, {}, report); });
  const double load = bestMilliseconds([&] { LoadModuleSettings(*ini); });
  std::printf("CreateDefaultIniFile       %8.2f ms\n", fresh);
  std::printf("SaveIniFile, a few changes %8.2f ms\n", changing);
  std::printf("SaveIniFile, no change     %8.2f ms\n", unchanged);
  std::printf("LoadModuleSettings         %8.2f ms\n", load);
  ini.reset();
  std::filesystem::remove_all(dir);
  return 0;
}
