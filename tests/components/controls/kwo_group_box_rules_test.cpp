// The group box's and button groups' window-free rules: the twelve caption places as one table,
// the children's area, the button grid's worked examples, the height of a group of rows, and the
// check group's bits.
#include "components/controls/KWOGroupBoxRules.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupBoxRules, TwelveCaptionPlacesGiveBandFrameTextAlignmentAndAngle) {
  // 185 x 105, caption 16 high, 8 pixels from the corner: the frame runs through the caption's
  // middle (16 div 2 - 1 = 7).
  struct Case {
    TKWOGroupCaptionAlign align;
    TRect band, frame;
    TKWOAlignment text;
    int angle;
  };
  const Case cases[] = {
      {gcaTopLeft, {8, 0, 185, 16}, {0, 7, 185, 105}, agTopLeft, 0},
      {gcaTopCenter, {0, 0, 185, 16}, {0, 7, 185, 105}, agTopCenter, 0},
      {gcaTopRight, {0, 0, 177, 16}, {0, 7, 185, 105}, agTopRight, 0},
      {gcaLeftBottom, {0, 0, 16, 97}, {7, 0, 185, 105}, agBottomLeft, 90},
      {gcaLeftCenter, {0, 0, 16, 105}, {7, 0, 185, 105}, agCenterLeft, 90},
      {gcaLeftTop, {0, 8, 16, 105}, {7, 0, 185, 105}, agTopLeft, 90},
      {gcaBottomLeft, {8, 89, 185, 105}, {0, 0, 185, 98}, agBottomLeft, 0},
      {gcaBottomCenter, {0, 89, 185, 105}, {0, 0, 185, 98}, agBottomCenter, 0},
      {gcaBottomRight, {0, 89, 177, 105}, {0, 0, 185, 98}, agBottomRight, 0},
      {gcaRightTop, {169, 10, 185, 105}, {0, 0, 178, 105}, agTopRight, 270},
      {gcaRightCenter, {169, 2, 185, 105}, {0, 0, 178, 105}, agCenterRight, 270},
      {gcaRightBottom, {169, 2, 185, 97}, {0, 0, 178, 105}, agBottomRight, 270},
  };
  for (const Case& k : cases) {
    const TKWOGroupBoxLayout layout = KWOGroupBoxLayout(k.align, 185, 105, 16, 8);
    EXPECT_EQ(layout.Band, k.band) << int(k.align);
    EXPECT_EQ(layout.Frame, k.frame) << int(k.align);
    EXPECT_EQ(KWOGroupCaptionTextAlign(k.align), k.text) << int(k.align);
    EXPECT_EQ(KWOCaptionAngle(k.align), k.angle) << int(k.align);
  }
}

TEST(GroupBoxRules, ChildrenLoseTheCaptionsSide) {
  const TRect r(2, 2, 183, 103);
  EXPECT_EQ(KWOGroupChildArea(gcaTopCenter, r, 16), TRect(2, 18, 183, 103));
  EXPECT_EQ(KWOGroupChildArea(gcaLeftTop, r, 16), TRect(18, 2, 183, 103));
  EXPECT_EQ(KWOGroupChildArea(gcaBottomRight, r, 16), TRect(2, 2, 183, 87));
  EXPECT_EQ(KWOGroupChildArea(gcaRightCenter, r, 16), TRect(2, 2, 167, 103));
}

TEST(ButtonGroupRules, FiveItemsInTwoColumnsFillTheFirstColumnFirst) {
  TKWOButtonGrid g;
  g.Width = 200;
  g.Height = 100;
  g.BevelExt = 2;
  g.CaptionHeight = 16;
  g.Columns = 2;
  g.Count = 5;
  const std::vector<TRect> r = KWOArrangeButtons(g);
  ASSERT_EQ(r.size(), 5u);
  // Area (3, 17, 197, 97): column width (194 - 4) div 2 - 1 = 94; item height 78 div 3 = 26, the
  // first row at 17 + 1 + (26 mod 3) div 2.
  EXPECT_EQ(r[0], TRect(7, 19, 101, 45));
  EXPECT_EQ(r[2].Left, r[0].Left);
  EXPECT_EQ(r[2].Top, r[0].Top + 52);
  EXPECT_EQ(r[3], TRect(101, 19, 195, 45));
  EXPECT_EQ(r[4].Top, r[1].Top);
}

TEST(ButtonGroupRules, SharedHeightCentresByTheItemHeightsRemainder) {
  // An area 100 high after the one-pixel shrink: 98 available, 3 rows of 32, the first row 2 pixels
  // below the area's top (1 + (32 mod 3) div 2).
  TKWOButtonGrid g;
  g.Width = 100;
  g.Height = 102;
  g.Count = 3;
  const std::vector<TRect> r = KWOArrangeButtons(g);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Height(), 32);
  EXPECT_EQ(r[0].Top, 1 + 2);
  // A fixed height keeps its own.
  g.ItemHeight = 24;
  EXPECT_EQ(KWOArrangeButtons(g)[1].Top - KWOArrangeButtons(g)[0].Top, 24);
  g.Count = 0;
  EXPECT_TRUE(KWOArrangeButtons(g).empty());
}

TEST(ButtonGroupRules, ColumnsStayWithinOneToThirtyTwo) {
  EXPECT_EQ(KWOClampColumns(0), 1);
  EXPECT_EQ(KWOClampColumns(40), 32);
  EXPECT_EQ(KWOClampColumns(3), 3);
}

TEST(ButtonGroupRules, AutoSizeCountsRowsNotItems) {
  TKWOButtonGrid g;
  g.BevelExt = 2;
  g.CaptionHeight = 16;
  g.Columns = 2;
  g.ItemHeight = 24;
  g.Count = 5;
  int height = 0;
  ASSERT_TRUE(KWOButtonGroupAutoHeight(g, height));
  EXPECT_EQ(height, 3 * 25 + 16 + 2);
  g.CaptionHeight = 0;
  ASSERT_TRUE(KWOButtonGroupAutoHeight(g, height));
  EXPECT_EQ(height, 3 * 25 + 4);
  g.ItemHeight = 0;
  EXPECT_FALSE(KWOButtonGroupAutoHeight(g, height));
  g.ItemHeight = 24;
  g.Count = 0;
  EXPECT_FALSE(KWOButtonGroupAutoHeight(g, height));
}

TEST(ButtonGroupRules, ValueBitsStopBelowThirtyOne) {
  EXPECT_TRUE(KWOValueBit(5, 0));
  EXPECT_FALSE(KWOValueBit(5, 1));
  EXPECT_TRUE(KWOValueBit(5, 2));
  EXPECT_FALSE(KWOValueBit(-1, 0)) << "a negative value checks nothing";
  EXPECT_FALSE(KWOValueBit(0x7FFFFFFF, 31));
  EXPECT_FALSE(KWOValueBit(0x7FFFFFFF, 40));
  EXPECT_EQ(KWOValueOf({true, false, true}), 5);
  EXPECT_EQ(KWOValueOf(std::vector<bool>(40, true)), 0x7FFFFFFF);
  EXPECT_EQ(KWOClampItemIndex(10, 3), 2);
  EXPECT_EQ(KWOClampItemIndex(-5, 3), -1);
  EXPECT_EQ(KWOClampItemIndex(0, 0), -1);
}

}  // namespace
