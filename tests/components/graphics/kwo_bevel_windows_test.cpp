// The bevel painted over GDI (TKWOBevel::PaintBevel): its rectangle is ClientRect in every mode, the
// rings and frames land where the extents say, and an edge on some sides fills the other sides'
// strips with the canvas's brush unless transparent.
#include "components/graphics/KWOBevel.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"
#include "tests/components/graphics/ClipTestSupport.h"
#include "tests/components/graphics/RectPrinting.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor kBack = 0x00C000;

TEST(KWOBevelWindowsTest, PaintingReturnsClientRectInEveryMode) {
  const struct {
    const char* name;
    void (*setUp)(TKWOBevel&);
  } cases[] = {
      {"custom", [](TKWOBevel& b) { b.SetStyleOuter(bvRaised); b.SetWidth(1, 2); b.SetStyleInner(bvFrameLowered); b.SetBorderWidth(1); }},
      {"flat and space", [](TKWOBevel& b) { b.SetStyleOuter(bvFlat); b.SetStyleInner(bvSpace); b.SetWidth(0, 3); }},
      {"shadow", [](TKWOBevel& b) { b.SetStyleOuter(bvShadow); b.SetWidth(1, 4); b.SetBorderSpace(2); }},
      {"standard", [](TKWOBevel& b) { b.SetMode(bmStandard); b.SetStyle(lsRaisedExt); }},
      {"edge", [](TKWOBevel& b) { b.SetMode(bmEdge); b.SetBorderSides({fsLeft}); b.SetBorderSpace(1); }},
      {"windows", [](TKWOBevel& b) { b.SetMode(bmWindows); }},
  };
  for (const auto& c : cases) {
    for (bool transparent : {false, true}) {
      TBitmap bitmap;
      MakeSurface(bitmap, 60, 40, kBack);
      TKWOBevel bevel(nullptr);
      c.setUp(bevel);
      const TRect inner = bevel.PaintBevel(bitmap.Canvas(), TRect(0, 0, 60, 40), transparent);
      EXPECT_EQ(inner, bevel.ClientRect(TRect(0, 0, 60, 40))) << c.name;
      // Nothing is painted inside the returned rectangle.
      EXPECT_EQ(CountColor(bitmap, inner, kBack), inner.Width() * inner.Height()) << c.name;
    }
  }
}

// The four styles with the default colours: a raised bevel is light on the left and dark on the
// right, a lowered one the other way round, a raised frame a ridge and a lowered frame a groove.
TEST(KWOBevelWindowsTest, StylesLookRaisedAndLoweredWithTheDefaultColours) {
  // FFFFFF and 808080 in the classic scheme the tests run in.
  const TColor kWhite = ColorToRGB(clBtnHighlight), kGrey = ColorToRGB(clBtnShadow);
  const struct {
    TKWOBevelStyle style;
    TColor left0, left1, right29, right28;  // at (0, 15), (1, 15), (29, 15), (28, 15)
  } cases[] = {
      {bvRaised, kWhite, kBack, kGrey, kBack},
      {bvLowered, kGrey, kBack, kWhite, kBack},
      {bvFrameRaised, kWhite, kGrey, kGrey, kWhite},
      {bvFrameLowered, kGrey, kWhite, kWhite, kGrey},
  };
  for (const auto& c : cases) {
    TBitmap bitmap;
    MakeSurface(bitmap, 30, 30, kBack);
    TKWOBevel bevel(nullptr);
    bevel.SetStyleOuter(c.style);
    bevel.PaintBevel(bitmap.Canvas(), TRect(0, 0, 30, 30), true);
    EXPECT_EQ(PixelAt(bitmap, 0, 15), c.left0) << c.style;
    EXPECT_EQ(PixelAt(bitmap, 1, 15), c.left1) << c.style;
    EXPECT_EQ(PixelAt(bitmap, 29, 15), c.right29) << c.style;
    EXPECT_EQ(PixelAt(bitmap, 28, 15), c.right28) << c.style;
    EXPECT_EQ(PixelAt(bitmap, 15, 0), c.left0) << c.style << ": the top as the left";
  }
}

TEST(KWOBevelWindowsTest, RaisedBevelAndBorderRings) {
  TBitmap bitmap;
  MakeSurface(bitmap, 30, 30, kBack);
  TKWOBevel bevel(nullptr);
  bevel.SetStyleOuter(bvRaised);
  bevel.SetColor(1, clRed);
  bevel.SetColor(2, clBlue);
  bevel.SetColor(0, clYellow);
  bevel.SetBorderSpace(2);
  EXPECT_EQ(bevel.PaintBevel(bitmap.Canvas(), TRect(0, 0, 30, 30), false), TRect(3, 3, 27, 27));
  // Raised: LightColor left and top, ShadowColor right and bottom.
  EXPECT_EQ(PixelAt(bitmap, 0, 5), clRed);
  EXPECT_EQ(PixelAt(bitmap, 29, 5), clBlue);
  EXPECT_EQ(PixelAt(bitmap, 1, 5), clYellow);
  EXPECT_EQ(PixelAt(bitmap, 2, 5), clYellow);
  EXPECT_EQ(PixelAt(bitmap, 3, 5), kBack);
  EXPECT_EQ(bitmap.Canvas()->Brush()->Color(), kBack) << "the canvas's brush is put back";
  // Transparent: the rings are not painted, the frame is.
  MakeSurface(bitmap, 30, 30, kBack);
  bevel.PaintBevel(bitmap.Canvas(), TRect(0, 0, 30, 30), true);
  EXPECT_EQ(PixelAt(bitmap, 0, 5), clRed);
  EXPECT_EQ(PixelAt(bitmap, 1, 5), kBack);
}

TEST(KWOBevelWindowsTest, EdgeOnTopAndBottomFillsTheSideStrips) {
  for (bool transparent : {false, true}) {
    TBitmap bitmap;
    MakeSurface(bitmap, 40, 20, kBack);
    bitmap.Canvas()->Brush()->SetColor(clAqua);
    TKWOBevel bevel(nullptr);
    bevel.SetMode(bmEdge);
    bevel.SetBorderSides({fsTop, fsBottom});
    bevel.PaintBevel(bitmap.Canvas(), TRect(0, 0, 40, 20), transparent);
    const int strip = CountColor(bitmap, TRect(0, 2, 2, 18), clAqua) + CountColor(bitmap, TRect(38, 2, 40, 18), clAqua);
    EXPECT_EQ(strip, transparent ? 0 : 2 * 2 * 16) << transparent;
    EXPECT_NE(PixelAt(bitmap, 20, 0), kBack) << "the top edge";
    EXPECT_NE(PixelAt(bitmap, 20, 19), kBack) << "the bottom edge";
  }
  // The strips stay within the caller's clip, which is there again afterwards.
  TBitmap bitmap;
  MakeSurface(bitmap, 40, 20, kBack);
  bitmap.Canvas()->Brush()->SetColor(clAqua);
  const HDC dc = bitmap.Canvas()->Handle();
  HRGN callers = CreateRectRgn(20, 0, 40, 20);
  SelectClipRgn(dc, callers);
  TKWOBevel bevel(nullptr);
  bevel.SetMode(bmEdge);
  bevel.SetBorderSides({fsTop, fsBottom});
  bevel.PaintBevel(bitmap.Canvas(), TRect(0, 0, 40, 20), false);
  ASSERT_NO_FATAL_FAILURE(ExpectCallersClipBack(dc, callers));
  EXPECT_EQ(CountColor(bitmap, TRect(0, 2, 2, 18), clAqua), 0);
  EXPECT_EQ(CountColor(bitmap, TRect(38, 2, 40, 18), clAqua), 32);
}

}  // namespace
