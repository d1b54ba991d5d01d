// The graphics library's start and end steps, and what Wine's own visual-styles library answers
// in the project's classic prefix.
#include "tests/components/graphics/ThemesTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The runtime lives for the whole program; each test starts the graphics library itself.
class RuntimeEnvironment : public testing::Environment {
public:
  void SetUp() override { KWOStartRuntime(); }
  void TearDown() override { KWOEndRuntime(); }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

TEST(GraphicsUnits, StartInOrderBindingTheLibraryFirstAndEndInReverse) {
  std::vector<std::string> names;
  for (const TKWOUnit& unit : KWOGraphicsUnits()) names.push_back(unit.Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Kworuntime", "Uxtheme", "Themes", "Kwothemes", "Kwoglyph", "Kwopng", "Kwocont"}));

  ASSERT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
  KWOStartGraphics();
  // The start step binds the library and points the application's theme questions at it,
  // before any services object exists.
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 1);
  EXPECT_NE(Uxtheme::ThemeLibrary(), nullptr);
  EXPECT_EQ(Uxtheme::BoundEntryCount(), Uxtheme::kEntryCount);
  EXPECT_NE(KWOThemeLayer().IsThemeActive, nullptr);
  // A second user changes nothing.
  KWOStartGraphics();
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 1);
  KWOEndGraphics();
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 1);

  // The services take their own references; the end steps give back every one.
  ThemeServices();
  KWOThemeServices();
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 2);
  KWOEndGraphics();
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
  EXPECT_EQ(Uxtheme::ThemeLibrary(), nullptr);
  EXPECT_EQ(Uxtheme::BoundEntryCount(), 0);
  EXPECT_EQ(KWOThemeLayer().IsThemeActive, nullptr);
  ASSERT_NE(KWOApplication, nullptr);  // the runtime's own user still holds it
}

// The prefix runs classic (ThemeActive 0): Wine's library loads and binds, answers that themes
// are off, opens no theme, and every mode resolves to ttmNone.
TEST(WineUxtheme, TheClassicPrefixOpensNoThemeAndEveryModeIsNone) {
  KWOStartGraphics();
  TThemeChangeForm* form = new TThemeChangeForm();
  EXPECT_EQ(Uxtheme::IsThemeActive(), FALSE);
  EXPECT_EQ(Uxtheme::IsAppThemed(), FALSE);
  EXPECT_FALSE(Uxtheme::UseThemes());
  EXPECT_EQ(Uxtheme::OpenThemeData(form->Handle(), L"button"), nullptr);

  TThemeServices* services = ThemeServices();
  EXPECT_TRUE(services->ThemesAvailable());
  EXPECT_FALSE(services->UseThemes());
  EXPECT_FALSE(services->GetThemesEnabled());
  EXPECT_EQ(services->GetTheme(teButton), nullptr);
  EXPECT_EQ(services->ColorToRGB(clBtnFace, nullptr), clBtnFace);

  // Wine's common controls report 5.81, with or without a manifest.
  const DWORD version = Uxtheme::CommonControlsVersion();
  std::printf("comctl32 %lu.%lu, IsThemeActive %d, IsAppThemed %d, GetThemeAppProperties %lu\n", version >> 16,
              version & 0xFFFF, Uxtheme::IsThemeActive(), Uxtheme::IsAppThemed(), Uxtheme::GetThemeAppProperties());
  EXPECT_EQ(version, 0x50051u);
  EXPECT_FALSE(services->ControlsEnabled());

  EXPECT_FALSE(KWOApplication->GetXPThemesSupported());
  EXPECT_FALSE(KWOApplication->GetUseXPThemes());
  TKWOThemeServices* kwo = KWOThemeServices();
  for (TKWOThemeMode mode : {ttmNone, ttmPlatform, ttmNative}) EXPECT_EQ(kwo->UseTheme(mode), ttmNone);
  EXPECT_FALSE(kwo->ThemesEnabled(ttmPlatform));
  EXPECT_EQ(kwo->GetThemeColor(ttmPlatform, teButton, 1, 1, 3803), clNone);
  form->Free();
  KWOEndGraphics();
}

}  // namespace
