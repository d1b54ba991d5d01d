// The main window's rules as tables: the screen check, the start-up states, Esc, the version
// classifier, hint placement, the rows' names and places, the layout arithmetic, centring and the
// module choice.
#include <gtest/gtest.h>

#include "app/MainFormRules.h"
#include "app/WindowsVersion.h"

namespace {

// Both limits are inclusive and each counts alone: one pixel short in width or in height fails
// even when the other dimension suffices.
TEST(MainFormRulesTest, TheProgramNeedsAScreenOfAtLeast1280By768) {
  EXPECT_TRUE(ScreenLargeEnough(1280, 768));
  EXPECT_TRUE(ScreenLargeEnough(1920, 1080));
  EXPECT_FALSE(ScreenLargeEnough(1279, 768));
  EXPECT_FALSE(ScreenLargeEnough(1280, 767));
  EXPECT_EQ(WM_START_INIT_DEVICES_THREAD, 1124u);
  EXPECT_EQ(WM_START_MAIN_THREAD, 1125u);
}

// The state moves from Building through Built and Shown to Posted. The resize that finds Shown is
// the one that asks for centring and posting, and it moves the state on at once.
TEST(MainFormRulesTest, OnlyTheFirstResizeAfterShowPostsTheStartUp) {
  // A resize before the window shows posts nothing.
  EXPECT_EQ(StartupStateAfterResize(StartupBuilding).State, StartupBuilding);
  EXPECT_FALSE(StartupStateAfterResize(StartupBuilt).CentreAndPost);
  // Showing while the form is still being built must not advance the state, or the next resize
  // would post the start-up too early.
  EXPECT_EQ(StartupStateAfterShow(StartupBuilding), StartupBuilding);
  std::uint8_t state = StartupStateAfterShow(StartupBuilt);
  EXPECT_EQ(state, StartupShown);
  const TStartupResize first = StartupStateAfterResize(state);
  EXPECT_TRUE(first.CentreAndPost);
  EXPECT_EQ(first.State, StartupPosted);
  EXPECT_FALSE(StartupStateAfterResize(first.State).CentreAndPost);
  // Showing the window again after the post keeps Posted, so hiding and reshowing it cannot run
  // the start-up twice.
  EXPECT_EQ(StartupStateAfterShow(first.State), StartupPosted);
  // Centring counts from the work area's top.
  EXPECT_EQ(CentredTop(Rect(0, 0, 1280, 768), 700), 34);
  // The area is 728 high: (728 - 700) / 2 = 14, plus its top of 40, gives 54.
  EXPECT_EQ(CentredTop(Rect(0, 40, 1280, 768), 700), 54);
  // One pixel too tall still gives the area's top, not a negative place.
  EXPECT_EQ(CentredTop(Rect(0, 0, 1280, 768), 769), 0);
}

// The order of the checks matters: a set guard or a running start-up thread takes the key before
// the page or the measurement is looked at. Stopping a measurement leaves the key unhandled.
TEST(MainFormRulesTest, EscapeActsByTheGuardThePageAndTheMeasurement) {
  struct Case {
    const char* name;
    int key;
    TEscapeState state;
    TEscapeAction action;  // Handled, ClearGuard, CloseWindow, StopMeasurement
  };
  // Members not named in a case keep TEscapeState's defaults, which the last case shows to act as
  // the first page with no measurement running.
  const Case cases[] = {
      {"another key", 'A', {.UpdatingControls = true}, {}},
      {"the guard set", EscapeKey, {.UpdatingControls = true}, {true, true, false, false}},
      {"the start-up thread runs", EscapeKey, {.InitThreadRunning = true, .MeasurementIdle = false},
       {true, true, false, false}},
      {"a handler waits: its guard stays", EscapeKey, {.UpdatingControls = true, .WaitActive = true},
       {true, false, false, false}},
      {"another page closes", EscapeKey, {.ActivePageIndex = 2}, {true, false, true, false}},
      {"the first page, measuring: stop", EscapeKey, {.MeasurementIdle = false}, {false, false, false, true}},
      {"the first page, idle: nothing", EscapeKey, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TEscapeAction a = EscapeAction(c.key, c.state);
    EXPECT_EQ(a.Handled, c.action.Handled);
    EXPECT_EQ(a.ClearGuard, c.action.ClearGuard);
    EXPECT_EQ(a.CloseWindow, c.action.CloseWindow);
    EXPECT_EQ(a.StopMeasurement, c.action.StopMeasurement);
  }
}

// Class 0 means unrecognised, as for 5.3, 10.0 or platform 3. On platform 1 the major number is
// compared first, so 3.95 ranks below 4.0 and shares its class, while 4.10 and everything tested
// above it give 3.
TEST(MainFormRulesTest, TheVersionClassifierFollowsItsTable) {
  struct Case {
    std::uint32_t platform, major, minor;
    int versionClass;
  };
  const Case cases[] = {
      {0, 3, 1, 1},   {1, 4, 0, 2},   {1, 3, 95, 2},  {1, 4, 10, 3},  {1, 4, 90, 3},  {1, 5, 0, 3},
      {2, 3, 51, 4},  {2, 4, 0, 4},   {2, 5, 0, 5},   {2, 5, 1, 6},   {2, 5, 2, 7},   {2, 5, 3, 0},
      {2, 6, 0, 8},   {2, 6, 1, 9},   {2, 6, 2, 10},  {2, 6, 3, 10},  {2, 7, 0, 0},   {2, 10, 0, 0},
      {3, 6, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyWindowsVersion(c.platform, c.major, c.minor), c.versionClass)
        << c.platform << " " << c.major << "." << c.minor;
  }
}

TEST(MainFormRulesTest, HintsStayTenPixelsInsideTheWorkArea) {
  const TRect work(0, 0, 1280, 768);
  EXPECT_EQ(PlaceHint({100, 100}, {200, 40}, work), TPoint(100, 100));
  // 1200 + 200 passes the right edge, so the hint moves to 1280 - 10 - 200 = 1070.
  EXPECT_EQ(PlaceHint({1200, 100}, {200, 40}, work), TPoint(1070, 100));
  EXPECT_EQ(PlaceHint({100, 740}, {200, 40}, work), TPoint(100, 718));
  EXPECT_EQ(PlaceHint({1080, 728}, {200, 40}, work), TPoint(1080, 728));  // exactly at the edges
  // The margin applies once an edge is crossed: one pixel past the touching position moves the
  // hint back by 11, to 1070 and 718.
  EXPECT_EQ(PlaceHint({1081, 729}, {200, 40}, work), TPoint(1070, 718));
}

// The right and bottom edges pull the window back first, then the left and top win. At width 1300,
// 1280 - 1300 = -20 becomes 0, which keeps the caption reachable.
TEST(MainFormRulesTest, ARestoredWindowIsKeptOnTheWorkArea) {
  struct Case {
    const char* name;
    TRect window, workArea;
    TPoint kept;
  };
  const TRect screen(0, 0, 1280, 768);
  const Case cases[] = {
      {"on the work area: where it was", Bounds(7, 0, 1266, 768), screen, {7, 0}},
      {"a smaller window anywhere on it", Bounds(300, 200, 800, 500), screen, {300, 200}},
      {"touching the right and bottom edges", Bounds(480, 268, 800, 500), screen, {480, 268}},
      {"far beyond the right and bottom", Bounds(3000, 2000, 1266, 768), screen, {14, 0}},
      {"partly beyond the right and bottom", Bounds(600, 400, 800, 500), screen, {480, 268}},
      {"beyond the left and top", Bounds(-900, -40, 800, 500), screen, {0, 0}},
      {"larger than the work area: its top-left edge", Bounds(600, 400, 1300, 800), screen, {0, 0}},
      {"another monitor's work area, below a bar",
       Bounds(5000, -10, 1266, 700),
       Rect(1280, 40, 3200, 1080),
       {1934, 40}},
      {"on that work area: where it was", Bounds(1500, 100, 1266, 700), Rect(1280, 40, 3200, 1080), {1500, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeptOnWorkArea(c.window, c.workArea), c.kept);
  }
}

TEST(MainFormRulesTest, RowsAreNamedFromZeroAndPlacedInTwoColumnsOfSixteen) {
  EXPECT_EQ(ChannelRowName(0), "Q717AdcChannel0Frame");
  EXPECT_EQ(ChannelRowName(31), "Q717AdcChannel31Frame");
  // The size is the rectangle's right and bottom, 302 by 27, not its width and height of 300 by
  // 26.
  const TSize size = ChannelRowSize(Rect(2, 1, 302, 27));
  EXPECT_EQ(size, TSize(302, 27));
  EXPECT_EQ(ChannelRowBounds(0, size), Bounds(1, 2, 302, 27));
  EXPECT_EQ(ChannelRowBounds(15, size), Bounds(1, 27 * 15 + 2, 302, 27));
  // The second column starts at 1 + 302 = 303, directly against the first.
  EXPECT_EQ(ChannelRowBounds(16, size), Bounds(303, 2, 302, 27));  // the top row of the second column
  EXPECT_EQ(ChannelRowBounds(31, size), Bounds(303, 27 * 15 + 2, 302, 27));
}

TEST(MainFormRulesTest, TheLayoutArithmeticFitsTheWindowToItsDesignAndTheWorkArea) {
  EXPECT_EQ(TopRowShift(900, 760), 140);
  // Wine's metrics: caption 19, dialog frames 3.
  EXPECT_EQ(WindowHeight(19, 700, 3, 768), 725);
  // 19 + 760 + 2 * 3 = 785 is cut to the work area's 768.
  EXPECT_EQ(WindowHeight(19, 760, 3, 768), 768);
  EXPECT_EQ(WindowMinWidth(1200, 6, 1150, 1200, 1280), 1206);
  EXPECT_EQ(WindowMinWidth(1200, 6, 1190, 1200, 1280), 1226);  // wider than the sheet - 20
  EXPECT_EQ(WindowMinWidth(1270, 6, 1260, 1270, 1280), 1280);  // but never beyond the work area
  // Left is (1191 - 1100) / 2 = 45, rounded down. Top is one more than the halved gap: 51 / 2 =
  // 25, so 26.
  EXPECT_EQ(PanelInSheet({1100, 600}, {1191, 651}), Bounds(45, 26, 1100, 600));
  EXPECT_EQ(PanelInSheet({1100, 700}, {1191, 651}), Bounds(45, 6, 1100, 641));  // taller: 10 lower than the sheet
  // Half of 121 + 200, rounded down.
  EXPECT_EQ(HiddenPanelsShift(121, 200), 160);
  EXPECT_EQ(MinWidthForScrollBar(1206, 1150, 6, 17, 1200, 140), std::nullopt);
  // 1200 + 6 + 17 - 140 = 1083. The empty result above means that no new minimum width is given.
  EXPECT_EQ(MinWidthForScrollBar(1180, 1150, 6, 17, 1200, 140), 1083);
}

TEST(MainFormRulesTest, DialogsAreCentredOverTheWindow) {
  // 100 + (1200 - 570) / 2 = 415 and 50 + (700 - 301) / 2 = 249, the odd pixel dropped.
  EXPECT_EQ(CentreOver(Bounds(100, 50, 1200, 700), {570, 301}), TPoint(415, 249));
  // A dialog larger than its window gets negative coordinates; this function does not keep it on
  // the screen.
  EXPECT_EQ(CentreOver(Bounds(0, 0, 400, 300), {570, 600}), TPoint(-85, -150));
}

TEST(MainFormRulesTest, ChoosingTheModuleAlreadyOpenChangesNothing) {
  const AnsiString caption =
      "Z83_Tolv (версия 1.0) | Преобразователь: Z83 (S/N Z83-000117, версия микропрограммы: 2.5.1)"_a;
  EXPECT_EQ(CaptionSerial(caption), AnsiString("Z83-000117"));
  EXPECT_FALSE(ModuleChoiceChanged(caption, "Z83-000117"));
  EXPECT_TRUE(ModuleChoiceChanged(caption, "Z83-000118"));
  const AnsiString unknown = "Z83_Tolv (версия 1.0) | Преобразователь: Z83 (S/N ?\?\?\?\?\?\?)"_a;
  // An unknown serial counts as a change even when the choice repeats the caption's question
  // marks, so a module that was never identified is not taken for the one already open. The
  // backslashes keep the question marks from forming trigraphs.
  EXPECT_TRUE(ModuleChoiceChanged(unknown, "?\?\?\?\?\?\?"));
  // A caption without a serial and an empty choice also count as a change, though both are blank.
  EXPECT_TRUE(ModuleChoiceChanged("Z83_Tolv (версия ?.?) | Преобразователь: ?\?\? ..."_a, ""));
}

}  // namespace
