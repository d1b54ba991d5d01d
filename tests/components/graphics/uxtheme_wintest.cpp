// The visual-styles binding over the recording fake: references, retries, missing entry points,
// the order of the binding and of UseThemes, and the common controls' version.
#include "tests/components/graphics/ThemesTestSupport.h"

#include <set>
#include <string>
#include <vector>

namespace {

using Binding = FakeBindingTest;

// The library is counted by reference: only the first init loads it, and only the free that brings
// the count to 0 releases it and clears the pointers.
TEST_F(Binding, TwoInitsAndOneFreeKeepTheLibraryTheSecondFreeClearsEveryPointer) {
  EXPECT_TRUE(Uxtheme::InitThemeLibrary());
  EXPECT_TRUE(Uxtheme::InitThemeLibrary());
  EXPECT_EQ(Fake().Loads, 1);
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 2);
  EXPECT_EQ(Uxtheme::ThemeLibrary(), FakeUxthemeModule());
  EXPECT_EQ(Uxtheme::BoundEntryCount(), 47);

  Uxtheme::FreeThemeLibrary();
  EXPECT_EQ(Uxtheme::ThemeLibrary(), FakeUxthemeModule());
  EXPECT_NE(Uxtheme::IsThemeActive, nullptr);
  // One reference is still held, so the module must not have been released and its pointers must
  // stay usable.
  EXPECT_EQ(Fake().Releases, 0);

  Uxtheme::FreeThemeLibrary();
  EXPECT_EQ(Uxtheme::ThemeLibrary(), nullptr);
  EXPECT_EQ(Uxtheme::BoundEntryCount(), 0);
  EXPECT_EQ(Uxtheme::OpenThemeData, nullptr);
  EXPECT_EQ(Uxtheme::EnableTheming, nullptr);
  EXPECT_EQ(Fake().Releases, 1);

  // A free too many keeps the count at 0: the next init loads again.
  Uxtheme::FreeThemeLibrary();
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
  EXPECT_TRUE(Uxtheme::InitThemeLibrary());
  EXPECT_EQ(Fake().Loads, 2);
  Uxtheme::FreeThemeLibrary();
}

// The fake records each name it is asked for, so the comparison covers the order and the spelling
// of the lookups.
TEST_F(Binding, EntryPointsAreBoundByNameInTheirOrder) {
  Uxtheme::InitThemeLibrary();
  const std::vector<std::string> expected(Uxtheme::EntryNames, Uxtheme::EntryNames + Uxtheme::kEntryCount);
  EXPECT_EQ(Fake().Found, expected);
  EXPECT_EQ(expected.front(), "OpenThemeData");
  // A fixed point inside the list: a name added or removed before it would move it from index 36.
  EXPECT_EQ(expected[36], "IsThemeActive");
  EXPECT_EQ(expected.back(), "EnableTheming");
  // A set drops duplicates, so a size of 47 proves that no name is listed twice.
  EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 47u);
  Uxtheme::FreeThemeLibrary();
}

TEST_F(Binding, AFailedLoadIsTriedAgainOnTheNextInit) {
  Fake().LoadFails = true;
  EXPECT_FALSE(Uxtheme::InitThemeLibrary());
  EXPECT_FALSE(Uxtheme::InitThemeLibrary());
  // The second init tried again although the count was already above 0, so loading depends on the
  // missing module and not on the count alone.
  EXPECT_EQ(Fake().Loads, 2);
  EXPECT_EQ(Uxtheme::BoundEntryCount(), 0);
  EXPECT_FALSE(Uxtheme::UseThemes());
  Fake().LoadFails = false;
  EXPECT_TRUE(Uxtheme::InitThemeLibrary());
  EXPECT_EQ(Fake().Loads, 3);
  // Every init counted, the failed ones too.
  EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 3);
  // The two failed inits hold references too, so it takes three frees to reach 0, with one release
  // for the one successful load.
  for (int i = 0; i < 3; ++i) Uxtheme::FreeThemeLibrary();
  EXPECT_EQ(Fake().Releases, 1);
}

TEST_F(Binding, AMissingNameLeavesOnlyItsPointerNullAndItsCallerSafe) {
  Fake().Missing = {"DrawThemeIcon", "GetThemeSysColor"};
  EXPECT_TRUE(Uxtheme::InitThemeLibrary());
  EXPECT_EQ(Uxtheme::BoundEntryCount(), 45);
  EXPECT_EQ(Uxtheme::DrawThemeIcon, nullptr);
  EXPECT_NE(Uxtheme::DrawThemeBackground, nullptr);
  {
    // The inner block ends the services' lifetime before the library is freed.
    TThemeServices services(nullptr);
    EXPECT_EQ(services.DrawIcon(nullptr, {teButton, 1, 1}, TRect(0, 0, 4, 4), nullptr, 0), E_NOTIMPL);
    // Without the theme's system colours, the system's own.
    const TThemedElementDetails details{teButton, 1, 1};
    EXPECT_EQ(services.ColorToRGB(clBtnFace, &details), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
  }
  Uxtheme::FreeThemeLibrary();
}

TEST_F(Binding, UseThemesAsksIsAppThemedThenIsThemeActiveAndStopsAtTheFirstNo) {
  struct Row {
    BOOL AppThemed, ThemeActive;
    bool Result;
    std::vector<std::string> Calls;
  };
  const Row rows[] = {
      {FALSE, TRUE, false, {"IsAppThemed"}},
      {TRUE, FALSE, false, {"IsAppThemed", "IsThemeActive"}},
      {TRUE, TRUE, true, {"IsAppThemed", "IsThemeActive"}},
  };
  EXPECT_FALSE(Uxtheme::UseThemes());  // not loaded: nothing asked
  EXPECT_TRUE(Fake().Calls.empty());
  Uxtheme::InitThemeLibrary();
  for (const Row& row : rows) {
    Fake().AppThemed = row.AppThemed;
    Fake().ThemeActive = row.ThemeActive;
    // Cleared for each row, so that the list holds only what this one query asked.
    Fake().Calls.clear();
    EXPECT_EQ(Uxtheme::UseThemes(), row.Result);
    std::vector<std::string> calls;
    for (const TFakeCall& call : Fake().Calls) calls.push_back(call.Name);
    EXPECT_EQ(calls, row.Calls);
  }
  Uxtheme::FreeThemeLibrary();
}

TEST_F(Binding, TheCommonControlsVersionComesFromDllGetVersion) {
  // The major version is in the high word and the minor in the low one: 0x50051 is 5 and 0x51,
  // which is 81, so 5.81.
  Fake().CommonControlsVersion = 0x50051;
  EXPECT_EQ(Uxtheme::CommonControlsVersion(), 0x50051u);
  Fake().CommonControlsVersion = 0x60000;
  EXPECT_EQ(Uxtheme::CommonControlsVersion(), 0x60000u);
  Fake().CommonControlsVersion = 0;  // not loadable
  EXPECT_EQ(Uxtheme::CommonControlsVersion(), 0u);
}

}  // namespace
