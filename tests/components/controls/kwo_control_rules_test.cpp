// The window-free rules of the control bases: the sizing zones of a control, the strips a flat
// bevel panel repaints at rest, and the caret's shape per style.
#include "components/controls/KWOControlRules.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlRulesTest, SizingHitTestGivesTheZoneBeyondTheInnerRectangle) {
  // 100 x 40 with a 4-pixel border: the inner rectangle is (4, 4, 96, 36), its edges inclusive.
  const TRect r(0, 0, 100, 40);
  struct Case {
    TPoint p;
    int code;
  };
  const Case cases[] = {
      {{50, 20}, 0},                     // inside
      {{4, 20}, 0},                      // on the inner left edge
      {{3, 20}, kKWOHitLeft},            // one pixel left of it
      {{96, 20}, 0},                     // on the inner right edge
      {{97, 20}, kKWOHitRight},
      {{50, 4}, 0},
      {{50, 3}, kKWOHitTop},
      {{50, 36}, 0},
      {{50, 37}, kKWOHitBottom},
      {{1, 1}, kKWOHitTopLeft},
      {{99, 0}, kKWOHitTopRight},
      {{0, 39}, kKWOHitBottomLeft},
      {{99, 39}, kKWOHitBottomRight},
      {{-5, 100}, kKWOHitBottomLeft},    // far outside counts by side
      {{3, 37}, kKWOHitBottomLeft},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KWOControlSizingHitTest(nullptr, c.p, r, 4), c.code) << c.p.x << "," << c.p.y;
  // The rectangle's own origin counts; with no border the edges themselves are inside.
  EXPECT_EQ(KWOControlSizingHitTest(nullptr, {10, 10}, TRect(10, 10, 20, 20), 0), 0);
  EXPECT_EQ(KWOControlSizingHitTest(nullptr, {9, 10}, TRect(10, 10, 20, 20), 0), kKWOHitLeft);
}

TEST(ControlRulesTest, FlatBevelStripsCoverTheFrame) {
  const auto strips = KWOFlatBevelStrips(100, 50, 2, 3);
  EXPECT_EQ(strips[0], TRect(0, 0, 100, 2));    // top
  EXPECT_EQ(strips[1], TRect(0, 2, 2, 50));     // left
  EXPECT_EQ(strips[2], TRect(2, 46, 100, 50));  // bottom, from one pixel above the frame
  EXPECT_EQ(strips[3], TRect(97, 2, 100, 47));  // right
}

TEST(ControlRulesTest, CaretShapeFollowsTheStyle) {
  using S = TKWOCaretShape;
  struct Case {
    TKWOCaretStyles style;
    TKWOCaretBitmap mode;
    TKWOCaretShape shape;
  };
  const Case cases[] = {
      {csDefault, cbBmpSize, {S::Solid, 1, 13}},   {csBlock, cbBmpSize, {S::Solid, 7, 11}},
      {csUnderBlock, cbTile, {S::Solid, 7, 11}},   {csUnder, cbBmpSize, {S::Solid, 7, 1}},
      {csOver, cbBmpSize, {S::Solid, 7, 1}},       {csBitmap, cbBmpSize, {S::Bitmap, 0, 0}},
      {csBitmap, cbTile, {S::TiledBitmap, 7, 11}}, {csBitmap, cbStretch, {S::StretchedBitmap, 7, 11}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KWOCaretShape(c.style, c.mode, 7, 11, 13), c.shape) << c.style << " " << c.mode;
}

}  // namespace
