// The tab strip's geometry: the worked example of a themed page control, the strip and button
// rectangles, single-line and multi-row layouts with justification, scrolling and hit tests.
#include "components/controls/KWOTabControlRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TKWOTabStrip topStrip(int limit, int height = 20) {
  TKWOTabStrip s;
  s.TabHeight = height;
  s.Limit = limit;
  return s;
}

TEST(TabControlRules, ThemedPageControlOfTheMainWindow) {
  // 1205 x 831, tabs on top, themed; "Wq" 23 pixels high makes tabs 8 + 23 high.
  const int h = 8 + 23;
  const TRect area = KWOTabAreaRect(tpTop, 1205, 831, h, 0, 0);
  EXPECT_EQ(area, TRect(0, 0, 1205, 33));
  const TRect pages = KWOTabDisplayRect(tpTop, TRect(0, 0, 1205, 831), true, true, area);
  EXPECT_EQ(pages, TRect(4, 37, 1201, 827)) << "at (4, 37), 1197 x 790";
}

TEST(TabControlRules, StripAndPageAreasByPosition) {
  struct Case {
    TTabPosition position;
    TRect area, pages;
  } cases[] = {
      {tpTop, TRect(0, 0, 300, 24), TRect(2, 26, 298, 198)},
      {tpBottom, TRect(0, 176, 300, 200), TRect(2, 2, 298, 174)},
      {tpLeft, TRect(0, 0, 23, 200), TRect(25, 2, 298, 198)},
      {tpRight, TRect(277, 0, 300, 200), TRect(2, 2, 275, 198)},
  };
  for (const Case& c : cases) {
    const TRect area = KWOTabAreaRect(c.position, 300, 200, 20, 1, 2);
    SCOPED_TRACE(static_cast<int>(c.position));
    // The offset across the strip is OffsetY for horizontal strips, OffsetX for vertical ones.
    EXPECT_EQ(area, c.area);
    EXPECT_EQ(KWOTabDisplayRect(c.position, TRect(0, 0, 300, 200), false, true, area), c.pages);
  }
  EXPECT_EQ(KWOTabDisplayRect(tpTop, TRect(0, 0, 300, 200), false, false, TRect(0, 0, 300, 24)),
            TRect(2, 2, 298, 198));
}

TEST(TabControlRules, ButtonsStandAtTheFarEnd) {
  const TRect area(0, 0, 300, 24);
  EXPECT_EQ(KWOTabButtonRect(tbkClose, tpTop, 300, 200, true, false, area), TRect(282, 6, 298, 22));
  EXPECT_EQ(KWOTabButtonRect(tbkScrollForward, tpTop, 300, 200, true, false, area), TRect(266, 6, 282, 22));
  EXPECT_EQ(KWOTabButtonRect(tbkScrollBack, tpTop, 300, 200, true, false, area), TRect(250, 6, 266, 22));
  EXPECT_EQ(KWOTabButtonRect(tbkScrollBack, tpTop, 300, 200, false, false, area), TRect(266, 6, 282, 22));
  EXPECT_EQ(KWOTabButtonRect(tbkClose, tpLeft, 300, 200, true, false, TRect(0, 0, 24, 200)), TRect(6, 182, 22, 198));
  EXPECT_TRUE(KWOTabButtonRect(tbkTab, tpTop, 300, 200, true, false, area).IsEmpty());

  // The close button takes 20; the scroll buttons 32 more once the tabs do not fit.
  EXPECT_EQ(KWOButtonAreaStart(300, false, true, 100), 280);
  EXPECT_EQ(KWOButtonAreaStart(300, false, true, 280), 248);
  EXPECT_EQ(KWOButtonAreaStart(300, true, true, 900), 300);
  EXPECT_EQ(KWOButtonAreaStart(15, false, true, 900), 15) << "no cut leaves nothing";
}

TEST(TabControlRules, TabsWidthCountsTheGapsAsTheLayoutDoes) {
  const std::vector<int> widths{40, -1, 50, 60};
  EXPECT_EQ(KWOTabsWidth(widths, 3), 40 + 50 + 60 + 2 * 3);
  EXPECT_EQ(KWOTabsWidth(std::vector<int>{-1}, 3), 0);
  // Exactly what a single line lays out before the limit.
  TKWOTabStrip s = topStrip(2 + KWOTabsWidth(widths, 3));
  s.Gap = 3;
  EXPECT_EQ(KWOLayoutTabs(s, widths, TRect(0, 0, 400, 22), false).Items.size(), 3u);
  s.Limit -= 1;
  EXPECT_EQ(KWOLayoutTabs(s, widths, TRect(0, 0, 400, 22), false).Items.size(), 2u);
}

TEST(TabControlRules, SingleLineSkipsHiddenTabsAndStopsAtTheLimit) {
  const std::vector<int> widths{50, -1, 60, 70};
  const TKWOTabLayout l = KWOLayoutTabs(topStrip(150), widths, TRect(0, 0, 300, 22), false);
  ASSERT_EQ(l.Items.size(), 2u);
  EXPECT_EQ(l.Items[0].TabIndex, 0);
  EXPECT_EQ(l.Items[0].Rect, TRect(2, 2, 52, 22));
  EXPECT_EQ(l.Items[1].TabIndex, 2);
  EXPECT_EQ(l.Items[1].Rect, TRect(52, 2, 112, 22));

  // Scrolled by one: the first laid-out tab is the next shown one.
  TKWOTabStrip s = topStrip(150);
  s.FirstTab = KWOTabScrolledFirst(widths, 0, 1);
  EXPECT_EQ(s.FirstTab, 2);
  EXPECT_EQ(KWOLayoutTabs(s, widths, TRect(0, 0, 300, 22), false).Items[0].Rect, TRect(2, 2, 62, 22));
  EXPECT_EQ(KWOTabScrolledFirst(widths, 2, -1), 0);
  EXPECT_EQ(KWOTabScrolledFirst(widths, 3, 1), 3) << "nothing after the last";
}

TEST(TabControlRules, FirstTabWiderThanTheAreaIsClipped) {
  const std::vector<int> widths{500, 40};
  const TKWOTabLayout l = KWOLayoutTabs(topStrip(120), widths, TRect(0, 0, 300, 22), false);
  ASSERT_EQ(l.Items.size(), 1u);
  EXPECT_EQ(l.Items[0].Rect.Width(), 120);
}

TEST(TabControlRules, RowsGrowAwayFromThePageAndAreJustified) {
  TKWOTabStrip s = topStrip(122);
  s.MultiLine = true;
  s.RaggedRight = false;
  const std::vector<int> widths{50, 50, 50, 30};
  // Measuring: two rows of 21 pixels from OffsetY + 2.
  TKWOTabStrip m = s;
  m.CurrentTab = 2;
  const TKWOTabLayout measured = KWOLayoutTabs(m, widths, TRect(0, 0, 122, 22), true);
  EXPECT_EQ(measured.Area.Bottom, 2 + 2 * 21);
  EXPECT_EQ(measured.CurrentRowStart, 2);

  const TKWOTabLayout l = KWOLayoutTabs(s, widths, TRect(0, 0, 122, 44), false);
  ASSERT_EQ(l.Items.size(), 4u);
  EXPECT_EQ(l.Rows, 1);
  // The first row lies next to the page; its two tabs share the 20 pixels left (10 each).
  EXPECT_EQ(l.Items[0].Rect, TRect(2, 24, 62, 44));
  EXPECT_EQ(l.Items[1].Rect, TRect(62, 24, 120, 44)) << "moved by one share, grown by one, cut at limit - 2";
  // The second row, above it: the room left (122 - 82 = 40) shared by two.
  EXPECT_EQ(l.Items[2].Row, 1);
  EXPECT_EQ(l.Items[2].Rect, TRect(2, 4, 72, 24));
  EXPECT_EQ(l.Items[3].Rect, TRect(72, 4, 120, 24));

  s.RaggedRight = true;
  const TKWOTabLayout ragged = KWOLayoutTabs(s, widths, TRect(0, 0, 122, 44), false);
  EXPECT_EQ(ragged.Items[1].Rect, TRect(52, 24, 102, 44));
}

TEST(TabControlRules, TheTabToShowStartsItsPage) {
  const std::vector<int> widths{60, 60, 60, 60, 60};
  EXPECT_EQ(KWOTabFirstShowing(widths, 0, 400, 4), 0) << "everything fits";
  EXPECT_EQ(KWOTabFirstShowing(widths, 0, 130, 1), 0);
  EXPECT_EQ(KWOTabFirstShowing(widths, 0, 130, 3), 2);
  EXPECT_EQ(KWOTabFirstShowing(widths, 0, 130, 4), 4);
  EXPECT_EQ(KWOTabFirstShowing(widths, 0, 130, 9), 0) << "not found";
}

TEST(TabControlRules, HitTestsOnlyInsideTheStrip) {
  const std::vector<TKWOTabItem> items{{0, 0, TRect(2, 2, 52, 30)}, {1, 0, TRect(52, 2, 90, 30)}};
  const TRect area(0, 0, 200, 24);
  EXPECT_EQ(KWOTabIndexAt(items, area, TPoint(10, 10)), 0);
  EXPECT_EQ(KWOTabIndexAt(items, area, TPoint(60, 10)), 1);
  EXPECT_EQ(KWOTabIndexAt(items, area, TPoint(60, 26)), -1) << "the tab reaches there, the strip does not";
  EXPECT_EQ(KWOTabIndexAt(items, area, TPoint(150, 10)), -1);
}

}  // namespace
