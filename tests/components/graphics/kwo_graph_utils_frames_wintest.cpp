// Frames, borders, button faces and arrows, in pixels of memory bitmaps; expected colours from
// GetSysColor.
#include "classlib/visual/ExtCtrls.h"  // its scoped TBevelCut beside the library's TKWOBevelStyle
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"
#include "tests/components/graphics/ThemesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr TColor kBackground = 0x030201;  // a colour no frame paints


// '#' where the pixel is not the background, '.' where it is, along a row or a column.
std::string Row(TBitmap& b, int y, int x0, int x1) {
  std::string s;
  for (int x = x0; x < x1; ++x) s += PixelAt(b, x, y) == kBackground ? '.' : '#';
  return s;
}
std::string Column(TBitmap& b, int x, int y0, int y1) {
  std::string s;
  for (int y = y0; y < y1; ++y) s += PixelAt(b, x, y) == kBackground ? '.' : '#';
  return s;
}

class KWOFramesTest : public testing::Test {
protected:
  void SetUp() override { MakeSurface(bitmap_, 80, 30, kBackground); }
  TCanvas* canvas() { return bitmap_.Canvas(); }
  TBitmap bitmap_;
};

TEST_F(KWOFramesTest, StandardFramesLeaveTheirInsideAndPaintTheirRings) {
  struct Case {
    TKWOBorderStyle style;
    TRect after;
    const char* rings;  // along row 5 (and, the same, column 5) of (0, 0, 10, 10)
  };
  const Case cases[] = {
      {lsNone, {0, 0, 10, 10}, ".........."},        {lsSingle, {1, 1, 10, 10}, "#........#"},
      {lsLowered, {2, 2, 8, 8}, "##......##"},       {lsRaised, {2, 2, 8, 8}, "##......##"},
      {lsRaisedspb, {1, 1, 8, 8}, "#.......##"},     {lsLoweredspb, {2, 2, 9, 9}, "##.......#"},
      {lsRaisedExt, {2, 2, 8, 8}, "#.......##"},     {lsLoweredExt, {2, 2, 8, 8}, "##.......#"},
      {lsFrameInset, {2, 2, 8, 8}, "##......##"},    {lsFrameOffset, {2, 2, 8, 8}, "##......##"},
      {lsWindowBorder, {2, 2, 8, 8}, ".#......##"},  {lsSingleRaised, {1, 1, 9, 9}, "#........#"},
      {lsSingleLowered, {1, 1, 9, 9}, "#........#"}, {lsDoubleRaised, {2, 2, 8, 8}, "##......##"},
      {lsDoubleLowered, {2, 2, 8, 8}, "##......##"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    MakeSurface(bitmap_, 10, 10, kBackground);
    TRect r(0, 0, 10, 10);
    EXPECT_TRUE(KWODrawStdFrame(canvas(), r, c.style, 0));
    EXPECT_EQ(r, c.after);
    EXPECT_EQ(Row(bitmap_, 5, 0, 10), c.rings);
    EXPECT_EQ(Column(bitmap_, 5, 0, 10), c.rings);
  }
  // The rings are DrawEdge's: lsLowered's outer top-left is the shadow, its outer bottom-right the
  // highlight (classic colours from GetSysColor).
  MakeSurface(bitmap_, 10, 10, kBackground);
  TRect r(0, 0, 10, 10);
  KWODrawStdFrame(canvas(), r, lsSingleLowered, 0);
  EXPECT_EQ(PixelAt(bitmap_, 0, 5), SysColorAt(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelAt(bitmap_, 9, 5), SysColorAt(COLOR_BTNHIGHLIGHT));
  // The caller's extra flags reach DrawEdge: BF_MIDDLE fills the inside.
  MakeSurface(bitmap_, 10, 10, kBackground);
  r = TRect(0, 0, 10, 10);
  KWODrawStdFrame(bitmap_.Canvas()->Handle(), r, lsSingleRaised, BF_MIDDLE);
  EXPECT_EQ(PixelAt(bitmap_, 5, 5), SysColorAt(COLOR_BTNFACE));
}

TEST_F(KWOFramesTest, Frame3DWidthsAndColours) {
  const TColor a = clRed, b = clBlue;
  TRect r(0, 0, 20, 20);
  EXPECT_FALSE(KWODrawFrame3D(canvas(), r, bvRaised, a, b, 0));
  EXPECT_FALSE(KWODrawFrame3D(canvas(), r, bvNone, a, b, 2));
  EXPECT_FALSE(KWODrawFrame3D(canvas(), r, bvShadow, a, b, 2));
  EXPECT_FALSE(KWODrawFrame3D(canvas(), r, bvSpace, a, b, 2));
  EXPECT_EQ(r, TRect(0, 0, 20, 20));
  EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 80, 30), kBackground), 80 * 30);

  // Width 1, the first colour being the light one: raised is light left and top, dark right and
  // bottom; lowered the other way round.
  struct Case {
    TKWOBevelStyle style;
    TColor left, right;
  };
  for (const Case& c : {Case{bvRaised, a, b}, Case{bvLowered, b, a}, Case{bvNormal, clBlack, clBlack}}) {
    MakeSurface(bitmap_, 20, 20, kBackground);
    r = TRect(0, 0, 20, 20);
    EXPECT_TRUE(KWODrawFrame3D(canvas(), r, c.style, a, b, 1)) << c.style;
    EXPECT_EQ(r, TRect(1, 1, 19, 19));
    EXPECT_EQ(PixelAt(bitmap_, 0, 10), c.left) << c.style;
    EXPECT_EQ(PixelAt(bitmap_, 10, 0), c.left) << c.style;
    EXPECT_EQ(PixelAt(bitmap_, 0, 19), c.left) << c.style;  // the left line runs from the bottom row
    EXPECT_EQ(PixelAt(bitmap_, 19, 10), c.right) << c.style;
    EXPECT_EQ(PixelAt(bitmap_, 19, 0), c.right) << c.style;
    EXPECT_EQ(PixelAt(bitmap_, 10, 19), c.right) << c.style;
    EXPECT_EQ(PixelAt(bitmap_, 1, 10), kBackground) << c.style;
  }
  // Width 2: two bands.
  MakeSurface(bitmap_, 20, 20, kBackground);
  r = TRect(0, 0, 20, 20);
  EXPECT_TRUE(KWODrawFrame3D(canvas(), r, bvRaised, a, b, 2));
  EXPECT_EQ(r, TRect(2, 2, 18, 18));
  EXPECT_EQ(Row(bitmap_, 10, 0, 20), "##................##");
  EXPECT_EQ(PixelAt(bitmap_, 1, 10), a);
  EXPECT_EQ(PixelAt(bitmap_, 18, 10), b);
  EXPECT_EQ(PixelAt(bitmap_, 10, 1), a);
  EXPECT_EQ(PixelAt(bitmap_, 10, 18), b);

  // The frame styles: width pairs of nested frames; the worked case. Raised is a ridge (light,
  // dark from the outside in on the left and top), lowered a groove.
  MakeSurface(bitmap_, 20, 20, kBackground);
  r = TRect(0, 0, 20, 20);
  EXPECT_TRUE(KWODrawFrame3D(canvas(), r, bvFrameRaised, a, b, 2));
  EXPECT_EQ(r, TRect(3, 3, 17, 17));
  EXPECT_EQ(PixelAt(bitmap_, 0, 10), a);
  EXPECT_EQ(PixelAt(bitmap_, 1, 10), b);
  EXPECT_EQ(PixelAt(bitmap_, 2, 10), b);
  EXPECT_EQ(PixelAt(bitmap_, 17, 10), a);
  EXPECT_EQ(PixelAt(bitmap_, 18, 10), a);
  EXPECT_EQ(PixelAt(bitmap_, 19, 10), b);
  EXPECT_EQ(PixelAt(bitmap_, 3, 10), kBackground);
  MakeSurface(bitmap_, 20, 20, kBackground);
  r = TRect(0, 0, 20, 20);
  EXPECT_TRUE(KWODrawFrame3D(canvas(), r, bvFrameLowered, a, b, 1));
  EXPECT_EQ(r, TRect(2, 2, 18, 18));
  EXPECT_EQ(PixelAt(bitmap_, 0, 10), b);
  EXPECT_EQ(PixelAt(bitmap_, 1, 10), a);

  // bvFlat: one frame in the first colour; the rectangle stays.
  MakeSurface(bitmap_, 20, 20, kBackground);
  r = TRect(0, 0, 20, 20);
  EXPECT_FALSE(KWODrawFrame3D(canvas(), r, bvFlat, a, b, 3));
  EXPECT_EQ(r, TRect(0, 0, 20, 20));
  EXPECT_EQ(Row(bitmap_, 10, 0, 20), "#..................#");
  EXPECT_EQ(PixelAt(bitmap_, 0, 10), a);
}

TEST_F(KWOFramesTest, ShadowFrameAndBorder) {
  MakeSurface(bitmap_, 20, 20, kBackground);
  TRect r(0, 0, 20, 20);
  EXPECT_TRUE(KWODrawFrameShadow(canvas(), r, clBlack, clGray, clWhite, 3, 2, false, 0));
  EXPECT_EQ(r, TRect(2, 2, 15, 15));
  EXPECT_EQ(PixelAt(bitmap_, 18, 10), clGray);
  EXPECT_EQ(PixelAt(bitmap_, 10, 18), clGray);
  EXPECT_EQ(PixelAt(bitmap_, 18, 1), clWhite);  // the corners the shadow leaves
  EXPECT_EQ(PixelAt(bitmap_, 1, 18), clWhite);
  EXPECT_EQ(PixelAt(bitmap_, 0, 10), clBlack);
  EXPECT_EQ(PixelAt(bitmap_, 1, 10), clBlack);
  EXPECT_EQ(PixelAt(bitmap_, 16, 10), clBlack);
  EXPECT_EQ(PixelAt(bitmap_, 2, 10), kBackground);
  MakeSurface(bitmap_, 20, 20, kBackground);
  r = TRect(0, 0, 20, 20);
  KWODrawFrameShadow(canvas(), r, clBlack, clGray, clWhite, 3, 0, true, 0);
  EXPECT_EQ(r, TRect(0, 0, 17, 17));
  EXPECT_EQ(PixelAt(bitmap_, 18, 1), kBackground);

  MakeSurface(bitmap_, 10, 10, kBackground);
  KWODrawBorder(canvas(), TRect(0, 0, 10, 10), clRed, clBlue);
  EXPECT_EQ(PixelAt(bitmap_, 0, 9), clRed);
  EXPECT_EQ(PixelAt(bitmap_, 0, 0), clRed);
  EXPECT_EQ(PixelAt(bitmap_, 8, 0), clRed);
  EXPECT_EQ(PixelAt(bitmap_, 9, 0), clBlue);
  EXPECT_EQ(PixelAt(bitmap_, 9, 9), clBlue);
  EXPECT_EQ(PixelAt(bitmap_, 1, 9), clBlue);
  EXPECT_EQ(PixelAt(bitmap_, 1, 1), kBackground);
}

TEST_F(KWOFramesTest, ButtonFrameRingsPerCaseAndSides) {
  const TColor h = 0x0000FF, d = 0x00FF00, f = 0xFF0000, s = 0x00FFFF;  // highlight, dark shadow, face, shadow
  struct Case {
    bool raised, pressed;
    TColor outerTL, outerBR, innerTL, innerBR;
  };
  for (const Case& c : {Case{false, true, s, h, d, f}, Case{true, false, h, d, f, s}, Case{false, false, h, s, f, f}}) {
    SCOPED_TRACE(testing::Message() << c.raised << c.pressed);
    MakeSurface(bitmap_, 10, 10, kBackground);
    KWODrawButtonFrame(canvas()->Handle(), TRect(0, 0, 10, 10), c.raised, c.pressed, clBtnFace, false, h, d, f, s,
                       kKWOAllBorderSides);
    EXPECT_EQ(PixelAt(bitmap_, 0, 5), c.outerTL);
    EXPECT_EQ(PixelAt(bitmap_, 5, 0), c.outerTL);
    EXPECT_EQ(PixelAt(bitmap_, 9, 0), c.outerBR);  // the top line stops short of the right one
    EXPECT_EQ(PixelAt(bitmap_, 0, 9), c.outerBR);
    EXPECT_EQ(PixelAt(bitmap_, 9, 5), c.outerBR);
    EXPECT_EQ(PixelAt(bitmap_, 1, 5), c.innerTL);
    EXPECT_EQ(PixelAt(bitmap_, 8, 5), c.innerBR);
    EXPECT_EQ(PixelAt(bitmap_, 5, 8), c.innerBR);
    EXPECT_EQ(PixelAt(bitmap_, 2, 5), kBackground);
  }
  // Only the bottom: one row (single), two rows (both rings); no other pixel.
  MakeSurface(bitmap_, 10, 10, kBackground);
  KWODrawButtonFrame(canvas()->Handle(), TRect(0, 0, 10, 10), true, false, clBtnFace, true, h, d, f, s,
                     TKWOBorderSides{ebsBottom});
  EXPECT_EQ(CountColor(bitmap_, TRect(0, 9, 10, 10), d), 10);
  EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 10, 9), kBackground), 90);
  MakeSurface(bitmap_, 10, 10, kBackground);
  KWODrawButtonFrame(canvas()->Handle(), TRect(0, 0, 10, 10), true, false, clBtnFace, false, h, d, f, s,
                     TKWOBorderSides{ebsBottom});
  EXPECT_EQ(Column(bitmap_, 5, 0, 10), "........##");
  EXPECT_EQ(PixelAt(bitmap_, 5, 8), s);
  // Left and top only: the left line runs the full height, the top the full width.
  MakeSurface(bitmap_, 10, 10, kBackground);
  KWODrawButtonFrame(canvas()->Handle(), TRect(0, 0, 10, 10), true, false, clBtnFace, true, h, d, f, s,
                     TKWOBorderSides{ebsLeft, ebsTop});
  EXPECT_EQ(PixelAt(bitmap_, 0, 9), h);
  EXPECT_EQ(PixelAt(bitmap_, 9, 0), h);
  EXPECT_EQ(PixelAt(bitmap_, 9, 9), kBackground);
}

TEST_F(KWOFramesTest, ControlBorderWidth) {
  EXPECT_EQ(KWOGetCtrlBorderWidth(true, bsNone, false), 0);
  EXPECT_EQ(KWOGetCtrlBorderWidth(false, bsSingle, false), 1);
  EXPECT_EQ(KWOGetCtrlBorderWidth(true, bsSingle, true), 1);
  EXPECT_EQ(KWOGetCtrlBorderWidth(true, bsSingle, false), 2);
}

TEST_F(KWOFramesTest, ButtonFaceContentRectangles) {
  struct Case {
    TKWOUserButtonStyle style;
    TKWOButtonState state;
    std::uint16_t options;
    TRect content;
  };
  const Case cases[] = {
      {ubsWin40, bsUp, kKWOFace3D, {3, 3, 72, 22}},
      {ubsWin40, bsDown, kKWOFace3D, {4, 4, 73, 23}},  // the worked case: moved by (1, 1)
      {ubsWin40, bsUp, kKWOFace3D | kKWOFaceDefault, {4, 4, 71, 21}},
      {ubsWin40, bsDown, kKWOFace3D | kKWOFaceDefault, {4, 4, 73, 23}},  // no default frame when down
      {ubsWin40, bsUp, 0, {3, 3, 72, 22}},
      {ubsWin31, bsUp, 0, {4, 4, 71, 21}},
      {ubsWin31, bsDown, 0, {5, 5, 72, 22}},
      {ubsWin31, bsUp, kKWOFaceFocused, {5, 5, 70, 20}},
      {ubsStudio, bsUp, 0, {3, 3, 72, 22}},
      {ubsFlat, bsMouseOver, kKWOFaceHot, {3, 3, 72, 22}},
      {ubsNavigator, bsDown, 0, {4, 4, 73, 23}},
      {ubsExplorer, bsUp, 0, {3, 3, 72, 22}},
      {ubsCombo, bsDropDownOpen, 0, {4, 4, 73, 23}},
      {ubsWin40Ext, bsDisabledDown, 0, {4, 4, 73, 23}},
      {ubsOffice, bsOptionSet, 0, {4, 4, 73, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.state << " " << c.options);
    MakeSurface(bitmap_, 75, 25, kBackground);
    TRect r(0, 0, 75, 25);
    EXPECT_TRUE(KWODrawBtnFace(canvas(), false, r, c.style, c.state, c.options, clBtnFace));
    EXPECT_EQ(r, c.content);
  }
}

TEST_F(KWOFramesTest, ButtonFaceKeyPixels) {
  const TColor face = SysColorAt(COLOR_BTNFACE);
  // ubsWin40 with option 4, up: filled with the face colour inside a raised frame.
  MakeSurface(bitmap_, 75, 25, kBackground);
  TRect r(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), false, r, ubsWin40, bsUp, kKWOFace3D, clBtnFace);
  EXPECT_EQ(PixelAt(bitmap_, 30, 12), face);
  EXPECT_EQ(PixelAt(bitmap_, 74, 12), SysColorAt(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelAt(bitmap_, 0, 12), SysColorAt(COLOR_BTNHIGHLIGHT));

  // The default frame (window-frame colour) and ubsWin31's corner marks in the face colour.
  MakeSurface(bitmap_, 75, 25, kBackground);
  r = TRect(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), false, r, ubsWin31, bsUp, kKWOFaceCornerMarks | kKWOFaceDefault, clBtnFace);
  EXPECT_EQ(PixelAt(bitmap_, 0, 0), face);
  EXPECT_EQ(PixelAt(bitmap_, 74, 24), face);
  EXPECT_EQ(PixelAt(bitmap_, 1, 0), SysColorAt(COLOR_WINDOWFRAME));
  EXPECT_EQ(PixelAt(bitmap_, 0, 12), SysColorAt(COLOR_WINDOWFRAME));
  // Without the default frame the marks sit on the face's own corners.
  MakeSurface(bitmap_, 75, 25, kBackground);
  r = TRect(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), false, r, ubsWin31, bsUp, kKWOFaceCornerMarks, clRed);
  EXPECT_EQ(PixelAt(bitmap_, 0, 0), face);
  EXPECT_EQ(PixelAt(bitmap_, 74, 0), face);
  EXPECT_EQ(PixelAt(bitmap_, 30, 12), clRed);

  // Focus dots: the dotted ring 3 pixels inside the face, every other pixel inverted.
  MakeSurface(bitmap_, 75, 25, kBackground);
  r = TRect(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), false, r, ubsWin40, bsUp, kKWOFace3D | kKWOFaceFocused, clBtnFace);
  // The focused face has the default frame too: the ring is at 1 + 3 = 4.
  const TColor inverse = static_cast<TColor>(~face & 0xFFFFFF);
  const TColor a = PixelAt(bitmap_, 4, 9), b = PixelAt(bitmap_, 4, 10);
  EXPECT_TRUE((a == face && b == inverse) || (a == inverse && b == face)) << a << " " << b;
  EXPECT_EQ(PixelAt(bitmap_, 5, 10), face);
  EXPECT_EQ(PixelAt(bitmap_, 3, 10), face);

  // bsOptionSet: the application's checker of the face colour (x + y odd in the colour, the others
  // white); a flat style that is hot takes the plain colour.
  ASSERT_NE(KWOApplication, nullptr);
  MakeSurface(bitmap_, 75, 25, kBackground);
  r = TRect(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), false, r, ubsWin40, bsOptionSet, kKWOFace3D, clRed);
  EXPECT_EQ(PixelAt(bitmap_, 30, 11), clRed);
  EXPECT_EQ(PixelAt(bitmap_, 30, 12), clWhite);
  EXPECT_EQ(PixelAt(bitmap_, 31, 12), clRed);
  MakeSurface(bitmap_, 75, 25, kBackground);
  r = TRect(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), true, r, ubsFlat, bsOptionSet, 0, clRed);
  EXPECT_EQ(CountColor(bitmap_, TRect(10, 8, 60, 16), clRed), 50 * 8);

  // Explorer faces are not filled.
  MakeSurface(bitmap_, 75, 25, kBackground);
  r = TRect(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), false, r, ubsExplorer, bsUp, 0, clRed);
  EXPECT_EQ(PixelAt(bitmap_, 30, 12), kBackground);

  // ubsStudio down: a black outline and a grey line one pixel inside along the top and left.
  MakeSurface(bitmap_, 75, 25, kBackground);
  r = TRect(0, 0, 75, 25);
  KWODrawBtnFace(canvas(), false, r, ubsStudio, bsDown, 0, clBtnFace);
  EXPECT_EQ(PixelAt(bitmap_, 0, 12), clBlack);
  EXPECT_EQ(PixelAt(bitmap_, 1, 12), static_cast<TColor>(0x808080));
  EXPECT_EQ(PixelAt(bitmap_, 30, 1), static_cast<TColor>(0x808080));
  EXPECT_EQ(PixelAt(bitmap_, 73, 12), face);
}

TEST_F(KWOFramesTest, ArrowsInFourDirectionsEnabledAndDisabled) {
  struct Case {
    TKWOArrowDir dir;
    // The arrow in its 4 x 7 (or 7 x 4) box centred in (0, 0, 11, 11): rows top-down.
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {eadLeft, {"...#", "..##", ".###", "####", ".###", "..##", "...#"}},
      {eadRight, {"#...", "##..", "###.", "####", "###.", "##..", "#..."}},
      {eadUp, {"...#...", "..###..", ".#####.", "#######"}},
      {eadDown, {"#######", ".#####.", "..###..", "...#..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    MakeSurface(bitmap_, 12, 12, kBackground);
    KWODrawArrow(canvas(), c.dir, TRect(0, 0, 11, 11), clRed, true);
    const int w = static_cast<int>(c.rows[0].size()), h = static_cast<int>(c.rows.size());
    const int x0 = 11 / 2 - w / 2, y0 = 11 / 2 - h / 2;
    EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 12, 12), clRed), 16);
    for (int y = 0; y < h; ++y) EXPECT_EQ(Row(bitmap_, y0 + y, x0, x0 + w), c.rows[static_cast<std::size_t>(y)]) << y;
    // Disabled: the highlight copy one pixel right and down, under the shadow copy.
    MakeSurface(bitmap_, 12, 12, kBackground);
    KWODrawArrow(canvas(), c.dir, TRect(0, 0, 11, 11), clRed, false);
    EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 12, 12), clRed), 0);
    EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 12, 12), SysColorAt(COLOR_BTNSHADOW)), 16);
    EXPECT_GT(CountColor(bitmap_, TRect(0, 0, 12, 12), SysColorAt(COLOR_BTNHIGHLIGHT)), 0);
  }
  // Too small for the arrow: nothing (the worked case, and one pixel short either way).
  for (const TRect& r : {TRect(0, 0, 5, 5), TRect(0, 0, 3, 7), TRect(0, 0, 4, 6)}) {
    MakeSurface(bitmap_, 12, 12, kBackground);
    KWODrawArrow(canvas(), eadLeft, r, clRed, true);
    EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 12, 12), kBackground), 144) << r.Right << "x" << r.Bottom;
  }
  MakeSurface(bitmap_, 12, 12, kBackground);
  KWODrawArrow(canvas(), eadLeft, TRect(0, 0, 4, 7), clRed, true);
  EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 4, 7), clRed), 16);
}

TEST_F(KWOFramesTest, FillSolidRectRestoresTheBackgroundColour) {
  HDC dc = canvas()->Handle();
  SetBkColor(dc, RGB(9, 9, 9));
  KWOFillSolidRect(dc, TRect(2, 2, 5, 4), clRed);
  KWOFillSolidRect(dc, 10, 2, 3, 2, clBtnFace);
  KWOFillSolidRect(dc, TRect(20, 5, 15, 8), clRed);  // inverted: nothing
  EXPECT_EQ(GetBkColor(dc), RGB(9, 9, 9));
  EXPECT_EQ(CountColor(bitmap_, TRect(0, 0, 80, 30), clRed), 6);
  EXPECT_EQ(CountColor(bitmap_, TRect(10, 2, 13, 4), SysColorAt(COLOR_BTNFACE)), 6);
}

// ---- themed and Office faces ----

using KWOThemedFaceTest = FakeGraphicsTest;

TEST_F(KWOThemedFaceTest, TheElementFollowsStyleStateAndOptions) {
  TBitmap bitmap;
  MakeSurface(bitmap, 75, 25, kBackground);
  struct Case {
    TKWOUserButtonStyle style;
    TKWOButtonState state;
    std::uint16_t options;
    bool hot;
    TThemedElementDetails expected;
  };
  const std::uint16_t t = kKWOFaceThemed;
  const Case cases[] = {
      {ubsWin40, bsUp, t, false, ThemedElementDetails(tbPushButtonNormal)},
      {ubsWin40, bsUp, t | kKWOFaceDefault, false, ThemedElementDetails(tbPushButtonDefaulted)},
      {ubsWin31, bsUp, t | kKWOFaceDefault, true, ThemedElementDetails(tbPushButtonHot)},
      {ubsStudio, bsDown, t | kKWOFaceHot, false, ThemedElementDetails(tbPushButtonPressed)},
      {ubsWin40Ext, bsDisabledDown, t, false, ThemedElementDetails(tbPushButtonDisabled)},
      {ubsCombo, bsUp, t | kKWOFaceDefault, false, ThemedElementDetails(tcDropDownButtonNormal)},
      {ubsCombo, bsMouseOver, t, true, ThemedElementDetails(tcDropDownButtonHot)},
      {ubsCombo, bsDropDownOpen, t, false, ThemedElementDetails(tcDropDownButtonPressed)},
      {ubsCombo, bsDisabledUp, t, false, ThemedElementDetails(tcDropDownButtonDisabled)},
      {ubsFlat, bsUp, t, false, ThemedElementDetails(ttButtonNormal)},
      {ubsFlat, bsUp, t, true, ThemedElementDetails(ttButtonHot)},
      {ubsFlat, bsOptionSet, t, false, ThemedElementDetails(ttButtonChecked)},
      {ubsFlat, bsOptionSet, t | kKWOFaceHot, false, ThemedElementDetails(ttButtonHotChecked)},
      {ubsExplorer, bsDown, t | kKWOFaceSplit, false, ThemedElementDetails(ttSplitButtonPressed)},
      {ubsOffice, bsDisabledUp, t | kKWOFaceSplit | kKWOFaceSplitDropDown, false,
       ThemedElementDetails(ttSplitButtonDropDownDisabled)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.state << " " << c.options);
    Fake().Calls.clear();
    TRect r(1, 1, 74, 24);
    EXPECT_TRUE(
        KWODrawBtnFaceExt(nullptr, bitmap.Canvas(), c.hot, r, c.style, c.state, c.options, clBtnFace, ttmPlatform));
    EXPECT_EQ(r, TRect(1, 1, 74, 24));
    const auto calls = Fake().CallsOf("DrawThemeBackground");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Class, FakeThemeClass(ThemeServices()->GetTheme(c.expected.Element)));
    EXPECT_EQ(calls[0].Part, c.expected.Part);
    EXPECT_EQ(calls[0].State, c.expected.State);
    // Push buttons are drawn one pixel larger.
    const bool push = c.expected.Element == teButton;
    EXPECT_EQ(calls[0].Rect.left, push ? 0 : 1);
    EXPECT_EQ(calls[0].Rect.right, push ? 75 : 74);
  }
  // ttmNone, or no option 512: classic.
  Fake().Calls.clear();
  TRect r(0, 0, 75, 25);
  EXPECT_TRUE(KWODrawBtnFaceExt(nullptr, bitmap.Canvas(), false, r, ubsWin40, bsUp, t, clBtnFace, ttmNone));
  EXPECT_EQ(r, TRect(3, 3, 72, 22));
  r = TRect(0, 0, 75, 25);
  EXPECT_TRUE(KWODrawBtnFaceExt(nullptr, bitmap.Canvas(), false, r, ubsWin40, bsUp, 0, clBtnFace, ttmPlatform));
  EXPECT_EQ(Fake().CountOf("DrawThemeBackground"), 0);
}

TEST_F(KWOFramesTest, OfficeFacesHaveTheirOwnColours) {
  struct Case {
    TKWOUserButtonStyle style;
    TKWOButtonState state;
    bool hot;
    TColor fill;  // kBackground: nothing drawn
    TColor pen;
  };
  const TColor face = clWhite, blue = Rgb(49, 105, 198);
  const Case cases[] = {
      {ubsOffice, bsUp, false, face, face},
      {ubsOfficeTransp, bsUp, false, kBackground, kBackground},
      {ubsOffice, bsDown, false, Rgb(214, 223, 247), blue},
      {ubsOfficeTransp, bsUp, true, Rgb(198, 211, 239), blue},
      {ubsOffice, bsDown, true, Rgb(198, 211, 239), blue},
      {ubsOffice, bsOptionSet, true, Rgb(141, 168, 224), blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.state << " " << c.hot);
    MakeSurface(bitmap_, 75, 25, kBackground);
    TRect r(0, 0, 75, 25);
    EXPECT_FALSE(KWODrawBtnFaceExt(nullptr, canvas(), c.hot, r, c.style, c.state, 0, face, ttmNone));
    EXPECT_EQ(r, TRect(0, 0, 75, 25));
    EXPECT_EQ(PixelAt(bitmap_, 30, 12), c.fill);
    EXPECT_EQ(PixelAt(bitmap_, 0, 12), c.pen);
  }
}

}  // namespace
