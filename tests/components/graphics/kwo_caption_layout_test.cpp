// The arithmetic of the caption routines (KWOCaptionLayout.h): alignment, the passes of each 3D
// style, the room styles add, rotated reference points, and glyph-and-text placement.
#include "components/graphics/KWOCaptionLayout.h"

#include "tests/components/graphics/RectPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(KWOCaptionLayoutTest, AlignRectWithOddRemainders) {
  // A 3 x 5 rectangle in a 10 x 10 one (remainders 7 and 5), and a 13 x 13 one in it (-3 and -3).
  const TRect outer(10, 20, 20, 30);
  // Half a remainder is cut toward zero: 7 gives 3 and 5 gives 2, so agCenter starts at (13, 22).
  // For the larger rectangle -3 gives -1 and not -2, hence 9 and 19.
  const struct {
    TKWOAlignment alignment;
    TPoint small, large;  // top-left corners of the results
  } cases[] = {
      {agTopLeft, {10, 20}, {10, 20}},    {agTopCenter, {13, 20}, {9, 20}},    {agTopRight, {17, 20}, {7, 20}},
      {agCenterLeft, {10, 22}, {10, 19}}, {agCenter, {13, 22}, {9, 19}},       {agCenterRight, {17, 22}, {7, 19}},
      {agBottomLeft, {10, 25}, {10, 17}}, {agBottomCenter, {13, 25}, {9, 17}}, {agBottomRight, {17, 25}, {7, 17}},
  };
  for (const auto& c : cases) {
    TRect result;
    // Only the size of the given rectangle counts: its position (100, 100) doesn't appear in the
    // result.
    KWOAlignRect(c.alignment, TRect(100, 100, 103, 105), outer, result);
    EXPECT_EQ(result, TRect(c.small.x, c.small.y, c.small.x + 3, c.small.y + 5)) << c.alignment;
    KWOAlignRect(c.alignment, TRect(0, 0, 13, 13), outer, result);
    EXPECT_EQ(result, TRect(c.large.x, c.large.y, c.large.x + 13, c.large.y + 13)) << c.alignment;
  }
  // The numbers are DrawText flags: centre 1, right 2, vertical centre 4 and bottom 8, so agCenter
  // is 1 + 4 and agBottomRight is 2 + 8. Left and top are 0.
  EXPECT_EQ(KWOAlignmentTextFormat(agTopLeft), 0u);
  EXPECT_EQ(KWOAlignmentTextFormat(agCenter), 5u);
  EXPECT_EQ(KWOAlignmentTextFormat(agBottomCenter), 9u);
  EXPECT_EQ(KWOAlignmentTextFormat(agBottomRight), 10u);
}

TEST(KWOCaptionLayoutTest, PassesOfEachStyle) {
  using C = TKWOPassColor;
  struct TPass {
    int dx, dy;
    C color;
  };
  // The calls pass 2 and 3, which differ so that a result shows where it came from: tdSunken and
  // tdRaised use the 2, tdShadow the 3, and the styles with both light and shadow their sum 5.
  const struct {
    TKWOThreeDStyle style;
    int rightLess;
    std::vector<TPass> passes;
  } cases[] = {
      {tdNone, 0, {{0, 0, C::Text}}},
      {tdSunken, 2, {{2, 2, C::Light}, {-2, -2, C::Text}}},
      {tdRaised, 2, {{0, 0, C::Light}, {2, 2, C::Text}}},
      {tdSunkenShadow, 5, {{0, 0, C::Shadow}, {5, 5, C::Light}, {-2, -2, C::Text}}},
      {tdPColorSunken, 5, {{0, 0, C::Shadow}, {5, 5, C::Light}, {-2, -2, C::Text}}},
      {tdRaisedShadow, 5, {{5, 5, C::Shadow}, {-5, -5, C::Light}, {2, 2, C::Text}}},
      {tdPColorRaised, 5, {{5, 5, C::Shadow}, {-5, -5, C::Light}, {2, 2, C::Text}}},
      {tdShadow, 3, {{3, 3, C::Shadow}, {-3, -3, C::Text}}},
  };
  for (const auto& c : cases) {
    const TKWOTextPasses p = KWOTextPasses(c.style, 2, 3, toTopLeft);
    EXPECT_EQ(p.RightLess, c.rightLess) << c.style;
    // The count is asserted first, because the loop indexes the result by the expected passes.
    ASSERT_EQ(p.Passes.size(), c.passes.size()) << c.style;
    for (std::size_t i = 0; i < c.passes.size(); ++i) {
      EXPECT_EQ(p.Passes[i].Dx, c.passes[i].dx) << c.style << " pass " << i;
      EXPECT_EQ(p.Passes[i].Dy, c.passes[i].dy) << c.style << " pass " << i;
      EXPECT_EQ(p.Passes[i].Color, c.passes[i].color) << c.style << " pass " << i;
    }
  }
  // An outline is described by its own fields and has no passes, so code that only walks through
  // Passes would draw nothing for it.
  const TKWOTextPasses outline = KWOTextPasses(tdOutline, 2, 3, toTopLeft);
  EXPECT_TRUE(outline.Outline);
  EXPECT_EQ(outline.OutlineOffset, 1);
  EXPECT_EQ(outline.OutlineWidth, 3);
  EXPECT_TRUE(outline.Passes.empty());
}

TEST(KWOCaptionLayoutTest, ExtrudeStepsFollowTheOrientation) {
  // Where a step is -1, the start is first moved by 3 on that axis, and where it is 1 it isn't
  // moved: toTopRight starts 3 to the right and then steps left and down.
  const struct {
    TKWOThreeDOrientation orientation;
    int moveX, moveY, sx, sy;
  } cases[] = {
      {toTopLeft, 0, 0, 1, 1}, {toTopRight, 3, 0, -1, 1}, {toBottomLeft, 0, 3, 1, -1}, {toBottomRight, 3, 3, -1, -1}};
  for (const auto& c : cases) {
    const TKWOTextPasses p = KWOTextPasses(tdExtrudeEnh, 1, 2, c.orientation);
    EXPECT_EQ(p.MoveX, c.moveX) << c.orientation;
    EXPECT_EQ(p.MoveY, c.moveY) << c.orientation;
    EXPECT_EQ(p.Steps, 2);
    // Two steps give two gradient passes and then the text, which comes last so that it lies on
    // top.
    ASSERT_EQ(p.Passes.size(), 3u);
    EXPECT_EQ(p.Passes[0].Dx, c.sx);
    EXPECT_EQ(p.Passes[0].Dy, c.sy);
    EXPECT_EQ(p.Passes[0].Color, TKWOPassColor::Gradient);
    EXPECT_EQ(p.Passes[0].Step, 1) << "counting down from the step count, at k - 1";
    EXPECT_EQ(p.Passes[1].Step, 0);
    EXPECT_EQ(p.Passes[2].Color, TKWOPassColor::Text);
    EXPECT_EQ(p.Passes[2].Dx, 0);
  }
  // tdExtrude differs from tdExtrudeEnh in the colour of its steps: a single shadow colour in
  // place of the gradient.
  EXPECT_EQ(KWOTextPasses(tdExtrude, 1, 2, toTopLeft).Passes[0].Color, TKWOPassColor::Shadow);
  EXPECT_EQ(KWOTextPasses(tdExtrude, 1, 0, toTopLeft).Passes.size(), 1u) << "depth 0: the text alone";
}

TEST(KWOCaptionLayoutTest, RoomTheStylesAdd) {
  EXPECT_EQ(KWO3DTextExtra(tdRaised, 2, 3), 2);
  EXPECT_EQ(KWO3DTextExtra(tdPColorSunken, 2, 3), 5);
  EXPECT_EQ(KWO3DTextExtra(tdShadow, 2, 3), 3);
  // The two functions disagree on tdOutline: KWO3DTextExtra adds nothing, KWO3DCalcExtra adds the
  // 3. They can't be exchanged for one another.
  EXPECT_EQ(KWO3DTextExtra(tdOutline, 2, 3), 0);
  EXPECT_EQ(KWO3DCalcExtra(tdOutline, 2, 3), 3);
  EXPECT_EQ(KWO3DCalcExtra(tdExtrudeEnh, 2, 3), 3);
  EXPECT_EQ(KWO3DCalcExtra(tdNone, 2, 3), 0);
}

TEST(KWOCaptionLayoutTest, RotatedReferencePoints) {
  // Angles are in degrees counter-clockwise while y grows downward, so 90 degrees points to
  // negative y. At 45 degrees 10 * 0.707 = 7.07 gives 7 on both axes.
  EXPECT_EQ(KWORotatedOffset(0, 10), TPoint(10, 0));
  EXPECT_EQ(KWORotatedOffset(90, 10), TPoint(0, -10));
  EXPECT_EQ(KWORotatedOffset(270, 10), TPoint(0, 10));
  EXPECT_EQ(KWORotatedOffset(45, 10), TPoint(7, -7));
  // Half of a centred caption's 101 pixels, turned before it is rounded: 35.7, not 35.4.
  EXPECT_EQ(KWORotatedOffset(45, 50.5), TPoint(36, -36));
  // The step to the next line is at right angles to the text: when the text runs upward at 90
  // degrees, the next line lies to the right.
  EXPECT_EQ(KWORotatedLineStep(90, 16), TPoint(16, 0));
  EXPECT_EQ(KWORotatedLineStep(270, 16), TPoint(-16, 0));
  EXPECT_EQ(KWORotatedLineStep(0, 16), TPoint(0, 16));
  EXPECT_EQ(KWORotatedTextOrigin(0, TSize(40, 13)), TPoint(0, 0));
  // The origin is where the text must start so that its turned box begins at (0, 0). At 90 degrees
  // it runs upward and starts 40 down; at 45 degrees it starts 40 * 0.707 = 28 down.
  EXPECT_EQ(KWORotatedTextOrigin(90, TSize(40, 13)), TPoint(0, 40));
  EXPECT_EQ(KWORotatedTextOrigin(180, TSize(40, 13)), TPoint(40, 13));
  EXPECT_EQ(KWORotatedTextOrigin(270, TSize(40, 13)), TPoint(13, 0));
  EXPECT_EQ(KWORotatedTextOrigin(45, TSize(40, 10)), TPoint(0, 28));
}

// A 16 x 16 glyph and a 40 x 13 text in (0, 0, 100, 50), spacing 2.
TKWOGlyphTextItems Items(TKWOTextArrange arrange, TKWOAlignment alignment) {
  // Spacing, styles, offsets and arrow keep the defaults of TKWOGlyphTextItems; tests change them
  // after this call.
  TKWOGlyphTextItems items;
  items.Rect = TRect(0, 0, 100, 50);
  items.HasGlyph = true;
  items.Glyph = TSize(16, 16);
  items.HasText = true;
  items.Text = TSize(40, 13);
  items.Arrange = arrange;
  items.Alignment = alignment;
  return items;
}

TEST(KWOCaptionLayoutTest, EightArrangementsInTwoAlignments) {
  // Side by side the width is 40 + 2 + 16 = 58, so agCenter starts at (100 - 58) / 2 = 21 and (50
  // - 16) / 2 = 17. Stacked the height is 13 + 2 + 16 = 31, so a centred block starts at (50 - 31)
  // / 2 = 9, cut down from 9.5.
  const struct {
    TKWOTextArrange arrange;
    TKWOAlignment alignment;
    TRect text, glyph;
  } cases[] = {
      // Side by side: a block 58 x 16, the text 1 lower than the glyph.
      {taLeft, agTopLeft, {0, 1, 40, 14}, {42, 0, 58, 16}},
      {taLeftTop, agTopLeft, {0, 1, 40, 14}, {42, 0, 58, 16}},
      {taRight, agTopLeft, {18, 1, 58, 14}, {0, 0, 16, 16}},
      {taRightTop, agTopLeft, {18, 1, 58, 14}, {0, 1, 16, 17}},
      {taRight, agCenter, {39, 18, 79, 31}, {21, 17, 37, 33}},
      {taLeft, agBottomRight, {42, 35, 82, 48}, {84, 34, 100, 50}},
      // Stacked: a block 40 x 31, the glyph 12 in from the left.
      {taTop, agTopLeft, {0, 0, 40, 13}, {12, 15, 28, 31}},
      {taTopLeft, agTopLeft, {0, 0, 40, 13}, {0, 15, 16, 31}},
      {taBottom, agTopLeft, {0, 18, 40, 31}, {12, 0, 28, 16}},
      {taBottomLeft, agTopLeft, {0, 18, 40, 31}, {0, 0, 16, 16}},
      {taTop, agCenter, {30, 9, 70, 22}, {42, 24, 58, 40}},
      {taBottom, agBottomCenter, {30, 37, 70, 50}, {42, 19, 58, 35}},
  };
  for (const auto& c : cases) {
    const TKWOGlyphTextPlaces places = KWOPlaceGlyphAndText(Items(c.arrange, c.alignment));
    EXPECT_EQ(places.TextRect, c.text) << c.arrange << " " << c.alignment;
    EXPECT_EQ(places.GlyphRect, c.glyph) << c.arrange << " " << c.alignment;
    EXPECT_EQ(places.FocusRect, TRect(1, 1, 99, 49)) << "no focus style: the rectangle shrunk by 1";
    EXPECT_TRUE(places.ArrowRect.IsEmpty());
  }
}

TEST(KWOCaptionLayoutTest, OffsetsCutTheTextUnlessAutoSized) {
  TKWOGlyphTextItems items = Items(taRight, agTopLeft);
  items.OffsetX = 70;
  items.OffsetY = 3;
  // Moved by (70, 3) the text would reach from 88 to 128, and the right edge of the rectangle cuts
  // it at 100.
  EXPECT_EQ(KWOPlaceGlyphAndText(items).TextRect, TRect(88, 4, 100, 17));
  items.Styles = {dtAutoSize};
  EXPECT_EQ(KWOPlaceGlyphAndText(items).TextRect, TRect(18, 1, 58, 14)) << "auto size: no offset, no cut";
  items.Rect = TRect(0, 0, 30, 10);
  items.Styles = {dtAutoSize, dtRectClip};
  // dtRectClip brings back the cut to the rectangle, now 30 x 10, but not the offset, which is
  // still set to (70, 3).
  EXPECT_EQ(KWOPlaceGlyphAndText(items).TextRect, TRect(18, 1, 30, 10));
  // Only a text or only a glyph: no spacing.
  items = Items(taRight, agTopLeft);
  items.HasGlyph = false;
  EXPECT_EQ(KWOPlaceGlyphAndText(items).TextRect, TRect(0, 0, 40, 13));
  EXPECT_TRUE(KWOPlaceGlyphAndText(items).GlyphRect.IsEmpty());
  items.HasGlyph = true;
  items.HasText = false;
  // Without a text the rectangle is still worked out from the text size. It starts right at the
  // glyph's edge 16, with no spacing of 2.
  EXPECT_EQ(KWOPlaceGlyphAndText(items).TextRect, TRect(16, 1, 56, 14));
}

TEST(KWOCaptionLayoutTest, ArrowsWidenTheirSideAndLeftArrowsMoveIt) {
  TKWOGlyphTextItems items = Items(taRight, agTopLeft);
  items.Arrow = true;  // size 3, indent 3: 5 + 3 pixels
  TKWOGlyphTextPlaces places = KWOPlaceGlyphAndText(items);
  EXPECT_EQ(places.TextRect, TRect(18, 1, 58, 14));
  // The arrow is 2 * 3 - 1 = 5 wide and 3 high. It starts 3 after the text's end at 58 and is
  // centred on its height: 1 + (13 - 3) / 2 = 6.
  EXPECT_EQ(places.ArrowRect, TRect(61, 6, 66, 9));
  items.ArrowPosition = apLeftText;
  places = KWOPlaceGlyphAndText(items);
  // The arrow takes the text's old left edge, and the text moves right by 5 + 3 = 8 while the
  // glyph isn't concerned.
  EXPECT_EQ(places.ArrowRect, TRect(18, 6, 23, 9));
  EXPECT_EQ(places.TextRect, TRect(26, 1, 66, 14));
  items.ArrowPosition = apLeftGlyph;
  places = KWOPlaceGlyphAndText(items);
  EXPECT_EQ(places.ArrowRect, TRect(0, 6, 5, 9));
  // Here the glyph moves by 8, and the text after it by the same amount: 8 + 16 + 2 = 26.
  EXPECT_EQ(places.GlyphRect, TRect(8, 0, 24, 16));
  EXPECT_EQ(places.TextRect, TRect(26, 1, 66, 14));
  items.ArrowPosition = apRightGlyph;
  items.ArrowSize = 5;
  items.ArrowIndent = 1;
  places = KWOPlaceGlyphAndText(items);
  EXPECT_EQ(places.GlyphRect, TRect(0, 0, 16, 16));
  // Size 5 makes the arrow 2 * 5 - 1 = 9 wide and 5 high, and the indent puts it 1 past the
  // glyph's edge at 16.
  EXPECT_EQ(places.ArrowRect, TRect(17, 5, 26, 10));
  // An arrow with no caption (a drop-down button's arrow alone): the arrow's box is the text's.
  items = Items(taRight, agCenter);
  items.HasGlyph = items.HasText = false;
  items.Text = TSize(4, 16);  // " "
  items.Arrow = true;
  places = KWOPlaceGlyphAndText(items);
  // The block is 4 + 3 + 5 = 12 wide, so it starts at (100 - 12) / 2 = 44 and the arrow at 44 + 4
  // + 3 = 51. The arrow is centred on the height 16 of the blank: 17 + 6 = 23.
  EXPECT_EQ(places.ArrowRect, TRect(51, 23, 56, 26));
  EXPECT_EQ(places.TextRect, TRect(44, 17, 48, 33));
}

TEST(KWOCaptionLayoutTest, FocusRectanglesLaterRulesWinning) {
  // The text (18, 1, 58, 14) and the whole block are widened by 1, the glyph's rectangle isn't,
  // and dtCalculate widens the block by 2. With dtRectGlyph but no glyph, the text's rectangle
  // remains. dtRectGlyphText wins over dtRectText.
  const struct {
    TKWODrawTextStyles styles;
    bool glyph;
    TRect focus;
  } cases[] = {
      {{dtRectText}, true, {17, 0, 59, 15}},
      {{dtRectGlyph}, true, {0, 0, 16, 16}},
      {{dtRectText, dtRectGlyph}, false, {-1, -1, 41, 14}},
      {{dtRectGlyphText}, true, {-1, -1, 59, 17}},
      {{dtRectText, dtRectGlyphText}, true, {-1, -1, 59, 17}},
      {{dtCalculate}, true, {-2, -2, 60, 18}},
  };
  for (const auto& c : cases) {
    TKWOGlyphTextItems items = Items(taRight, agTopLeft);
    items.HasGlyph = c.glyph;
    items.Styles = c.styles;
    EXPECT_EQ(KWOPlaceGlyphAndText(items).FocusRect, c.focus) << c.styles.Bits();
  }
}

}  // namespace
