// The binding through the platform's own loader: a project-built "uxtheme.dll" sits beside this
// program and the test runs with WINEDLLOVERRIDES="mscoree,mshtml=;uxtheme=n,b" (set on this test
// alone), so that LoadLibrary("uxtheme.dll") finds it. The program has no common-controls 6
// manifest: Wine's comctl32 5.81 would otherwise bind the stand-in too.
#include "components/graphics/KWOGraphicsUnits.h"
#include "components/graphics/KWOThemeServicesWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

class GraphicsEnvironment : public testing::Environment {
public:
  void SetUp() override { KWOStartGraphics(); }
  void TearDown() override { KWOEndGraphics(); }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

using TCallCount = LONG(WINAPI*)();

TEST(UxthemeBesideTheProgram, TheBindingLoadsItAndEveryThemedPathGoesThroughIt) {
  HMODULE library = Uxtheme::ThemeLibrary();
  ASSERT_NE(library, nullptr);
  const auto calls = Uxtheme::FindEntryAs<TCallCount>(library, "KestrumFakeUxthemeCalls");
  ASSERT_NE(calls, nullptr) << "the system's uxtheme.dll was loaded, not the one beside the program";
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(library, path, MAX_PATH);
  std::printf("uxtheme.dll from %ls, %d of 47 entry points\n", path, Uxtheme::BoundEntryCount());
  EXPECT_EQ(Uxtheme::BoundEntryCount(), 9);
  EXPECT_EQ(Uxtheme::GetThemeFont, nullptr);

  // Themes are on, but Wine's common controls are 5.81: the controls' themes stay off.
  EXPECT_TRUE(Uxtheme::UseThemes());
  EXPECT_TRUE(KWOApplication->GetUseXPThemes());
  TThemeServices* services = ThemeServices();
  EXPECT_TRUE(services->UseThemes());
  EXPECT_FALSE(services->ControlsEnabled());
  EXPECT_FALSE(services->GetThemesEnabled());

  // The theme-mode services still resolve ttmPlatform through GetUseXPThemes and ask the library.
  TKWOThemeServices* kwo = KWOThemeServices();
  EXPECT_EQ(kwo->UseTheme(ttmPlatform), ttmPlatform);
  EXPECT_EQ(kwo->UseTheme(ttmNative), ttmPlatform);
  EXPECT_TRUE(kwo->ThemesEnabled(ttmPlatform));
  const LONG before = calls();
  EXPECT_EQ(kwo->GetThemeColor(ttmPlatform, teButton, 1, 1, 3803), static_cast<TColor>(GetSysColor(COLOR_BTNTEXT)));
  EXPECT_EQ(kwo->GetThemeColor(ttmPlatform, teButton, 1, 1, 3802), clNone);  // the property is missing
  const TThemedElementDetails details = services->GetElementDetails(tbPushButtonNormal);
  EXPECT_EQ(services->ColorToRGB(clHighlight, &details), static_cast<TColor>(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_GT(calls(), before);
  // Without the font entry point the font query answers false.
  LOGFONTW font{};
  EXPECT_FALSE(kwo->GetThemeFont(ttmPlatform, nullptr, teButton, 1, 1, 210, font));

  // Drawing: the stand-in paints the highlight colour; in ttmNone nothing is drawn.
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, -10, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const std::uint32_t highlightPixel =
      (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
  kwo->DrawElement(ttmNone, dc, tbPushButtonNormal, TRect(0, 0, 10, 10));
  GdiFlush();
  EXPECT_EQ(pixels[5 * 20 + 5] & 0xFFFFFF, 0u);
  kwo->DrawElement(ttmPlatform, dc, tbPushButtonNormal, TRect(0, 0, 10, 10));
  GdiFlush();
  EXPECT_EQ(pixels[5 * 20 + 5] & 0xFFFFFF, highlightPixel);
  EXPECT_EQ(pixels[5 * 20 + 15] & 0xFFFFFF, 0u);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
