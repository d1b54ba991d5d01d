// Timed report (not a test): what the theme-mode services cost a control that draws classically.
// Every control asks them on every paint; in ttmNone the answer must cost next to nothing: no
// platform call and no lock. GetThemeColor and DrawElement are timed in ttmNone, each the best
// of 25 runs of a million calls, first over the recording stand-in of the visual-styles library
// (which counts the library calls made meanwhile: there must be none), then over Wine's own
// library in the project's classic prefix. For comparison, ttmPlatform there: the mode a control
// has by default, which asks the library whether themes are active (and takes the binding's
// lock) on every call before it falls back to the classic path.
//   tools/wine-run build/windows/tests/components/graphics/components_graphics_theme_services_report.exe
#include "components/graphics/KWOGraphicsUnits.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "tests/components/graphics/FakeUxtheme.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kCalls = 1000000;
constexpr int kRuns = 25;

double once(const std::function<void()>& body) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  body();
  QueryPerformanceCounter(&end);
  return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

double nsPerCall(int calls, const std::function<void()>& body) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, once(body));
  return best * 1e9 / calls;
}

// The mode comes from a control's field, read on each call.
volatile TKWOThemeMode modeSource = ttmNone;
volatile TColor sink = 0;

struct TTimes {
  double Color;
  double Draw;
};

// ns per call of GetThemeColor and DrawElement in the mode.
TTimes measure(TKWOThemeMode mode, int calls) {
  TKWOThemeServices* services = KWOThemeServices();
  HDC dc = CreateCompatibleDC(nullptr);
  const TRect r(0, 0, 20, 20);
  modeSource = mode;
  TTimes times;
  times.Color = nsPerCall(calls, [&] {
    for (int i = 0; i < calls; ++i) sink = services->GetThemeColor(modeSource, teButton, 1, 1, 3803);
  });
  times.Draw = nsPerCall(calls, [&] {
    for (int i = 0; i < calls; ++i) services->DrawElement(modeSource, dc, tbPushButtonNormal, r);
  });
  DeleteDC(dc);
  return times;
}

}  // namespace

int main() {
  std::size_t libraryCalls = 0;
  TTimes fakeNone;
  {
    TFakeLoader fake;
    KWOStartGraphics();
    KWOThemeServices();  // made first: it asks the library once when it is made
    Fake().Calls.clear();
    fakeNone = measure(ttmNone, kCalls);
    libraryCalls = Fake().Calls.size();
    KWOEndGraphics();
  }
  KWOStartGraphics();
  const TTimes wineNone = measure(ttmNone, kCalls);
  const TTimes winePlatform = measure(ttmPlatform, kCalls / 100);
  KWOEndGraphics();

  std::printf("ttmNone over the stand-in (library calls meanwhile: %zu, goal 0)\n", libraryCalls);
  std::printf("  BM_ThemeColor_ttmNone   %7.2f ns per call\n", fakeNone.Color);
  std::printf("  BM_DrawElement_ttmNone  %7.2f ns per call\n", fakeNone.Draw);
  std::printf("ttmNone over Wine's uxtheme, classic prefix\n");
  std::printf("  BM_ThemeColor_ttmNone   %7.2f ns per call\n", wineNone.Color);
  std::printf("  BM_DrawElement_ttmNone  %7.2f ns per call\n", wineNone.Draw);
  const double worst = std::max({fakeNone.Color, fakeNone.Draw, wineNone.Color, wineNone.Draw});
  std::printf("  goal under 20 ns per call: %s (worst %.2f ns)\n", worst < 20 ? "met" : "NOT met", worst);
  std::printf("ttmPlatform over Wine's uxtheme, classic prefix (asks IsThemeActive, then draws classically)\n");
  std::printf("  BM_ThemeColor_ttmPlatform   %8.2f ns per call, ratio to ttmNone %.0f\n", winePlatform.Color,
              winePlatform.Color / wineNone.Color);
  std::printf("  BM_DrawElement_ttmPlatform  %8.2f ns per call, ratio to ttmNone %.0f\n", winePlatform.Draw,
              winePlatform.Draw / wineNone.Draw);
  return libraryCalls == 0 && worst < 20 ? 0 : 1;
}
