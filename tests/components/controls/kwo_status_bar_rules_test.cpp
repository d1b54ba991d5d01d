// The status bar's window-free rules: the panels' rectangles and the panel a point falls on, as one
// table, and the id of a new panel control.
#include "components/controls/KWOStatusBarRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StatusBarRules, PanelsFollowTheirGapsAndAPointFindsThePanelPaintedUnderIt) {
  // An area from x = 2 (inside a bevel), 3-pixel gaps: panels at 5..55, 58..88, and the last from 94,
  // stretched to the area's right edge.
  const TRect area(2, 2, 300, 17);
  const std::vector<TKWOStatusPanelSpan> spans = {{3, 50}, {3, 30}, {6, 40}};
  const std::vector<TRect> rects = KWOStatusPanelRects(area, spans, true);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], TRect(5, 2, 55, 17));
  EXPECT_EQ(rects[1], TRect(58, 2, 88, 17));
  EXPECT_EQ(rects[2], TRect(94, 2, 300, 17));
  EXPECT_EQ(KWOStatusPanelRects(area, spans, false)[2], TRect(94, 2, 134, 17));

  struct Case {
    int x, y, panel;
  };
  const Case cases[] = {
      {4, 8, -1},    // the first gap
      {5, 8, 0},     // the first panel's left edge
      {54, 8, 0},    // its last column
      {55, 8, -1},   // a gap (a running sum of widths alone would say panel 1 from x = 51)
      {58, 8, 1},
      {93, 8, -1},
      {94, 8, 2},
      {250, 8, 2},   // the stretched part of the last panel
      {300, 8, -1},  // past the area
      {20, 1, -1},   // above the area (the bevel)
  };
  for (const Case& c : cases)
    EXPECT_EQ(KWOStatusPanelAt(rects, TPoint(c.x, c.y)), c.panel) << "at " << c.x << ", " << c.y;
  const std::vector<TRect> unstretched = KWOStatusPanelRects(area, spans, false);
  EXPECT_EQ(KWOStatusPanelAt(unstretched, TPoint(250, 8)), -1);
  EXPECT_TRUE(KWOStatusPanelRects(area, {}, true).empty());
}

TEST(StatusBarRules, ANewPanelIdIsOneAboveTheLargestInUse) {
  EXPECT_EQ(KWONewStatusPanelId({}), 1);
  // Ids 1 and 3 left after id 2 was removed: a count of the controls + 1 would give 3 again.
  const std::vector<int> ids = {1, 0, 3};
  EXPECT_EQ(KWONewStatusPanelId(ids), 4);
  const std::vector<int> stored = {17, -4};
  EXPECT_EQ(KWONewStatusPanelId(stored), 18);
}

}  // namespace
