// The shape fill and the fill object in pixels of memory bitmaps: every style and tile mode, the alpha
// level, the background of an empty bitmap, the caller's clip, and the tables of the getters.
#include "components/graphics/KWOFillObjectWindows.h"

#include "components/graphics/KWOGraphUtilsWindows.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr TColor kBack = 0x00C000;    // the background colour passed
constexpr TColor kCanvas = 0x808080;  // what the canvas showed before

// A 2 x 3 bitmap: red, blue on top, then green, yellow, then white, black.
void MakeTile(TBitmap& b) {
  MakeSurface(b, 2, 3);
  SetPixelAt(b, 0, 0, clRed);
  SetPixelAt(b, 1, 0, clBlue);
  SetPixelAt(b, 0, 1, clLime);
  SetPixelAt(b, 1, 1, clYellow);
  SetPixelAt(b, 0, 2, clWhite);
  SetPixelAt(b, 1, 2, clBlack);
}

// The pixels of a rectangle as rows of letters: R B L Y W K, "." for the canvas, "g" for kBack.
std::string Picture(TBitmap& b, const TRect& r) {
  std::string s;
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      const TColor c = PixelAt(b, x, y);
      s += c == clRed      ? 'R'
           : c == clBlue   ? 'B'
           : c == clLime   ? 'L'
           : c == clYellow ? 'Y'
           : c == clWhite  ? 'W'
           : c == clBlack  ? 'K'
           : c == kCanvas  ? '.'
           : c == kBack    ? 'g'
                           : '?';
    }
    s += '/';
  }
  return s;
}

TEST(FillObjectTest, BitmapsInEveryTileMode) {
  TKWOFillObject fill(nullptr);
  TBitmap tile;
  MakeTile(tile);
  fill.SetBitmap(&tile);
  fill.SetStyle(sfBitmap);
  const TRect area(1, 1, 6, 7);  // 5 x 6 inside a 7 x 8 canvas
  const struct {
    TKWOTileMode mode;
    TKWOAlignment alignment;
    int dx, dy;
    const char* picture;
  } cases[] = {
      {tmNone, agTopLeft, 0, 0, "RBggg/LYggg/WKggg/ggggg/ggggg/ggggg/"},
      {tmNone, agBottomRight, 0, 0, "ggggg/ggggg/ggggg/gggRB/gggLY/gggWK/"},
      {tmNone, agTopLeft, 2, 1, "ggggg/ggRBg/ggLYg/ggWKg/ggggg/ggggg/"},
      {tmCenter, agTopLeft, 0, 0, "ggggg/gRBgg/gLYgg/gWKgg/ggggg/ggggg/"},
      {tmStretch, agTopLeft, 0, 0, nullptr},
      {tmTile, agTopLeft, 9, 9, "RBRBR/LYLYL/WKWKW/RBRBR/LYLYL/WKWKW/"},
      {tmVerticalTile, agTopLeft, 0, 0, nullptr},
      {tmHorizontalTile, agTopLeft, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    fill.SetTileMode(c.mode);
    fill.SetAlignment(c.alignment);
    fill.SetOffset(0, c.dx);
    fill.SetOffset(1, c.dy);
    TBitmap b;
    MakeSurface(b, 7, 8, kCanvas);
    EXPECT_TRUE(fill.FillCanvas(b.Canvas(), area, kBack));
    // Nothing outside the area.
    EXPECT_EQ(CountColor(b, TRect(0, 0, 7, 8), kCanvas) - CountColor(b, area, kCanvas), 7 * 8 - 5 * 6);
    if (!c.picture) {
      // Stretched: the corners; tiled one way after a stretch: the first cell's rows again below it
      // (vertical) or its columns again beside it (horizontal).
      EXPECT_EQ(PixelAt(b, 1, 1), clRed);
      if (c.mode == tmStretch) {
        EXPECT_EQ(PixelAt(b, 5, 1), clBlue);
        EXPECT_EQ(PixelAt(b, 1, 6), clWhite);
        EXPECT_EQ(PixelAt(b, 5, 6), clBlack);
      } else if (c.mode == tmVerticalTile) {
        EXPECT_EQ(PixelAt(b, 5, 1), clBlue);
        EXPECT_EQ(Picture(b, TRect(1, 1, 6, 4)), Picture(b, TRect(1, 4, 6, 7)));
      } else {
        EXPECT_EQ(PixelAt(b, 2, 1), clBlue);
        EXPECT_EQ(PixelAt(b, 1, 6), clWhite);
        EXPECT_EQ(Picture(b, TRect(1, 1, 3, 7)), Picture(b, TRect(3, 1, 5, 7)));
      }
      continue;
    }
    EXPECT_EQ(Picture(b, area), c.picture);
  }

  // Without foFillInner the untiled modes leave the canvas; an empty bitmap paints the background
  // and reports false.
  fill.SetTileMode(tmCenter);
  fill.SetOptions(TKWOFillOptions{});
  TBitmap b;
  MakeSurface(b, 7, 8, kCanvas);
  fill.FillCanvas(b.Canvas(), area, kBack);
  EXPECT_EQ(Picture(b, TRect(1, 1, 6, 2)), "...../");
  TBitmap empty;
  fill.SetBitmap(&empty);
  fill.SetOptions(TKWOFillOptions{foFillInner});
  EXPECT_FALSE(fill.FillCanvas(b.Canvas(), area, kBack));
  EXPECT_EQ(CountColor(b, area, kBack), 30);
  fill.SetStyle(sfBitmapList);
  fill.SetListBitmap(&tile);
  fill.SetTileMode(tmTile);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), area, kBack));
  EXPECT_EQ(Picture(b, TRect(1, 1, 3, 4)), "RB/LY/WK/");
}

TEST(FillObjectTest, BrushesGradientsPngAndNone) {
  TKWOFillObject fill(nullptr);
  TBitmap b;
  MakeSurface(b, 8, 8, kCanvas);
  EXPECT_FALSE(fill.FillCanvas(b.Canvas(), TRect(0, 0, 8, 8), kBack));  // sfNone
  EXPECT_EQ(CountColor(b, TRect(0, 0, 8, 8), kCanvas), 64);

  fill.SetStyle(sfBrush);
  fill.Brush()->SetColor(clBlue);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(0, 0, 8, 8), kBack));
  EXPECT_EQ(CountColor(b, TRect(0, 0, 8, 8), clBlue), 64);
  // A hatch: its lines in the brush colour over the background colour (row 3 of 8 for bsHorizontal).
  fill.Brush()->SetStyle(bsHorizontal);
  b.Canvas()->Brush()->SetColor(clYellow);
  const COLORREF back = GetBkColor(b.Canvas()->Handle());
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(0, 0, 8, 8), kBack));
  EXPECT_EQ(CountColor(b, TRect(0, 3, 8, 4), clBlue), 8);
  EXPECT_EQ(CountColor(b, TRect(0, 0, 8, 8), kBack), 56);
  EXPECT_EQ(b.Canvas()->Brush()->Color(), clYellow);  // the canvas's brush as it was
  EXPECT_EQ(GetBkColor(b.Canvas()->Handle()), back);

  // Without foFillInner the hatch's gaps show what was there.
  fill.SetOptions(TKWOFillOptions{});
  MakeSurface(b, 8, 8, kCanvas);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(0, 0, 8, 8), kBack));
  EXPECT_EQ(CountColor(b, TRect(0, 0, 8, 8), kCanvas), 56);
  fill.SetOptions(TKWOFillOptions{foFillInner, foGrUseBitmap});

  // A pattern of 8 x 8 (red top half, blue bottom half), tiled from the device's origin.
  fill.SetStyle(sfBrushBitmap);
  TBitmap pattern;
  MakeSurface(pattern, 8, 8, clRed);
  pattern.Canvas()->Brush()->SetColor(clBlue);
  pattern.Canvas()->FillRect(TRect(0, 4, 8, 8));
  fill.SetBitmap(&pattern);
  MakeSurface(b, 16, 16, kCanvas);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(2, 2, 14, 14), kBack));
  EXPECT_EQ(PixelAt(b, 2, 2), clRed);
  EXPECT_EQ(PixelAt(b, 5, 6), clBlue);
  EXPECT_EQ(PixelAt(b, 10, 9), clRed);
  EXPECT_EQ(PixelAt(b, 1, 1), kCanvas);
  TBitmap none;
  fill.SetBitmap(&none);
  EXPECT_FALSE(fill.FillCanvas(b.Canvas(), TRect(2, 2, 14, 14), kBack));

  fill.SetStyle(sfGradient);
  fill.Gradient()->SetStyle(gstHorizontal);
  fill.Gradient()->SetColorCount(2);
  fill.Gradient()->SetColor(clRed);
  fill.Gradient()->SetEndColor(clBlue);
  for (const bool aside : {true, false}) {
    fill.SetOptions(aside ? TKWOFillOptions{foGrUseBitmap} : TKWOFillOptions{});
    MakeSurface(b, 8, 8, kCanvas);
    EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(0, 0, 8, 8), kBack));
    EXPECT_EQ(CountColor(b, TRect(0, 0, 4, 8), clRed), 32);
    EXPECT_EQ(CountColor(b, TRect(4, 0, 8, 8), clBlue), 32);
  }

  // A PNG picture is stretched over the area in tmNone and tmStretch. The other tile modes, and an
  // empty picture, paint nothing and report false, so that the caller fills by other means.
  fill.SetStyle(sfPng);
  fill.SetTileMode(tmStretch);
  MakeSurface(b, 8, 8, kCanvas);
  EXPECT_FALSE(fill.FillCanvas(b.Canvas(), TRect(2, 2, 6, 6), kBack));
  TKWOPNGObject png(2, 8, 2, 1);
  png.SetPixels(0, 0, clLime);
  png.SetPixels(1, 0, clRed);
  fill.SetPng(&png);
  for (const TKWOTileMode mode : {tmNone, tmStretch, tmCenter, tmTile, tmVerticalTile, tmHorizontalTile}) {
    fill.SetTileMode(mode);
    MakeSurface(b, 8, 8, kCanvas);
    const bool stretched = mode == tmNone || mode == tmStretch;
    EXPECT_EQ(fill.FillCanvas(b.Canvas(), TRect(2, 2, 6, 6), kBack), stretched) << mode;
    EXPECT_EQ(CountColor(b, TRect(2, 2, 4, 6), clLime), stretched ? 8 : 0) << mode;
    EXPECT_EQ(CountColor(b, TRect(4, 2, 6, 6), clRed), stretched ? 8 : 0) << mode;
    EXPECT_EQ(CountColor(b, TRect(0, 0, 8, 8), kCanvas), stretched ? 48 : 64) << mode;
  }
}

// A translucent fill of a picture with a transparent pixel: the canvas shows through that pixel,
// whatever an earlier translucent fill of the same size left in the bitmap painted aside.
TEST(FillObjectTest, TranslucentPngShowsTheCanvasThroughItsTransparentPixels) {
  TBitmap b;
  MakeSurface(b, 6, 6, clBlack);
  TKWOFillObject white(nullptr);
  white.SetStyle(sfBrush);
  white.SetAlphaLevel(128);
  EXPECT_TRUE(white.FillCanvas(b.Canvas(), TRect(1, 1, 5, 5), kBack));

  TKWOPNGObject png(2, 8, 2, 1);
  png.SetPixels(0, 0, clLime);
  png.SetPixels(1, 0, clRed);
  png.CreateAlpha();
  png.AlphaScanline(0)[0] = 0;  // the green pixel transparent, the red one opaque
  TKWOFillObject fill(nullptr);
  fill.SetStyle(sfPng);
  fill.SetTileMode(tmStretch);
  fill.SetPng(&png);
  fill.SetAlphaLevel(128);
  MakeSurface(b, 6, 6, clBlack);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(1, 1, 5, 5), kBack));
  EXPECT_EQ(CountColor(b, TRect(1, 1, 3, 5), clBlack), 8);
  // (255 x 128 + 0 x 128) >> 8 = 127.
  EXPECT_EQ(CountColor(b, TRect(3, 1, 5, 5), Rgb(127, 0, 0)), 8);
}

TEST(FillObjectTest, AlphaLevelBlendsOverTheCanvas) {
  TKWOFillObject fill(nullptr);
  fill.SetStyle(sfBrush);
  fill.Brush()->SetColor(clWhite);
  fill.SetAlphaLevel(128);
  TBitmap b;
  MakeSurface(b, 6, 6, clBlack);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(1, 1, 5, 5), kBack));
  // (255 x 128 + 0 x 128) >> 8 = 127 per channel, inside the area only.
  EXPECT_EQ(CountColor(b, TRect(1, 1, 5, 5), Rgb(127, 127, 127)), 16);
  EXPECT_EQ(CountColor(b, TRect(0, 0, 6, 6), clBlack), 20);
  fill.SetAlphaLevel(255);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(1, 1, 5, 5), kBack));
  EXPECT_EQ(CountColor(b, TRect(1, 1, 5, 5), clWhite), 16);

  // A transparent fill blends only what it paints: the rest of the area stays as it was.
  TBitmap tile;
  MakeSurface(tile, 1, 1, clWhite);
  fill.SetBitmap(&tile);
  fill.SetStyle(sfBitmap);
  fill.SetTileMode(tmNone);
  fill.SetOptions(TKWOFillOptions{});
  fill.SetAlphaLevel(128);
  MakeSurface(b, 6, 6, clBlack);
  EXPECT_TRUE(fill.FillCanvas(b.Canvas(), TRect(1, 1, 5, 5), kBack));
  EXPECT_EQ(PixelAt(b, 1, 1), Rgb(127, 127, 127));
  EXPECT_EQ(CountColor(b, TRect(0, 0, 6, 6), clBlack), 35);
}

TEST(FillObjectTest, ClipFillKeepsToTheCallersClipAndRestoresIt) {
  TKWOFillObject fill(nullptr);
  fill.SetStyle(sfBrush);
  fill.Brush()->SetColor(clRed);
  TBitmap b;
  MakeSurface(b, 10, 10, kCanvas);
  HDC dc = b.Canvas()->Handle();
  IntersectClipRect(dc, 0, 0, 5, 10);
  // The area moved by (2, 1), within the caller's left half.
  EXPECT_TRUE(fill.ClipFill(b.Canvas(), TRect(1, 1, 8, 4), kBack, 0x00010002));
  EXPECT_EQ(CountColor(b, TRect(0, 0, 10, 10), clRed), 2 * 2);  // x 3..4, y 2..3
  EXPECT_EQ(PixelAt(b, 3, 2), clRed);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetClipRgn(dc, clip), 1);
  RECT box;
  GetRgnBox(clip, &box);
  DeleteObject(clip);
  EXPECT_EQ(TRect(box.left, box.top, box.right, box.bottom), TRect(0, 0, 5, 10));
  // No clip before: none after.
  SelectClipRgn(dc, nullptr);
  EXPECT_TRUE(fill.ClipFill(b.Canvas(), TRect(1, 1, 8, 4), kBack, 0xFFFFFFFF));  // moved by (-1, -1)
  clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, clip), 0);
  DeleteObject(clip);
}

TEST(FillObjectTest, GettersByStyle) {
  TKWOFillObject fill(nullptr);
  TBitmap tile;
  MakeTile(tile);
  const struct {
    TKWOFillStyle style;
    TKWOTileMode mode;
    bool bitmap, fillInner;
    bool transparent, empty, mustRedraw;
  } cases[] = {
      {sfNone, tmTile, true, true, true, true, true},
      {sfBrush, tmNone, true, true, false, false, false},
      {sfBrushBitmap, tmNone, true, false, false, false, false},
      {sfBitmap, tmTile, true, false, false, false, false},
      {sfBitmap, tmNone, true, false, true, false, true},
      {sfBitmap, tmCenter, true, true, false, false, true},
      {sfBitmap, tmStretch, false, false, false, true, true},
      {sfBitmapList, tmCenter, false, false, true, true, true},
      {sfGradient, tmTile, true, false, false, false, true},
      {sfPng, tmTile, true, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.mode));
    fill.SetStyle(c.style);
    fill.SetTileMode(c.mode);
    TBitmap none;
    fill.SetBitmap(c.bitmap ? &tile : &none);
    fill.SetOptions(c.fillInner ? TKWOFillOptions{foFillInner} : TKWOFillOptions{});
    EXPECT_EQ(fill.GetTransparent(), c.transparent);
    EXPECT_EQ(fill.GetEmpty(), c.empty);
    EXPECT_EQ(fill.GetMustRedraw(), c.mustRedraw);
    EXPECT_EQ(fill.GetBitmap(), c.style == sfBitmap       ? fill.Bitmap()
                                : c.style == sfBitmapList ? fill.ListBitmap()
                                                          : nullptr);
  }
  // A hatched brush shows through without foFillInner.
  fill.SetStyle(sfBrush);
  fill.Brush()->SetStyle(bsCross);
  fill.SetOptions(TKWOFillOptions{});
  EXPECT_TRUE(fill.GetTransparent());

  // Palettes: the gradient's while it realises one.
  fill.SetStyle(sfGradient);
  EXPECT_EQ(fill.GetPalette(), nullptr);
  fill.Gradient()->SetPaletteRealize(true);
  EXPECT_NE(fill.GetPalette(), nullptr);
  EXPECT_EQ(fill.GetPalette(), fill.Gradient()->GetPalette());
  fill.SetStyle(sfBrush);
  EXPECT_EQ(fill.GetPalette(), nullptr);
}

TEST(FillObjectTest, NotificationsSummaryAndCopies) {
  TKWOFillObject fill(nullptr);
  int changes = 0;
  fill.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  fill.SetStyle(sfBitmap);
  fill.SetTileMode(tmTile);
  changes = 0;
  fill.SetOffset(0, 5);  // tiled: the offset does not matter
  fill.SetAlignment(agCenter);
  EXPECT_EQ(changes, 0);
  fill.SetTileMode(tmNone);
  fill.SetOffset(1, 5);
  fill.SetAlignment(agBottomRight);
  EXPECT_EQ(changes, 3);
  TBitmap tile;
  MakeTile(tile);
  fill.SetBitmap(&tile);  // the owned bitmap tells
  EXPECT_GT(changes, 3);
  changes = 0;
  fill.Brush()->SetColor(clRed);
  fill.Gradient()->SetColor(clLime);
  TKWOPNGObject png(2, 8, 3, 2);
  fill.SetPng(&png);  // the owned picture tells too
  EXPECT_EQ(changes, 3);

  EXPECT_EQ(fill.GetSetStr(), "{Bitmap}");
  fill.SetStyle(sfBrushBitmap);
  EXPECT_EQ(fill.GetSetStr(), "{BrushBitmap}");
  TKWOShapeFill shape(nullptr);
  EXPECT_EQ(shape.Style(), sfBrush);
  EXPECT_EQ(shape.GetSetStr(), "{Brush}");

  TKWOFillObject copy(nullptr);
  int copyChanges = 0;
  copy.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++copyChanges; });
  fill.SetAlphaLevel(99);
  copy.Assign(&fill);
  EXPECT_EQ(copyChanges, 1);
  EXPECT_EQ(copy.Style(), sfBrushBitmap);
  EXPECT_EQ(copy.AlphaLevel(), 99);
  EXPECT_EQ(copy.OffsetY(), 5);
  EXPECT_EQ(copy.Brush()->Color(), clRed);
  EXPECT_EQ(copy.Bitmap()->Width(), 2);
  EXPECT_EQ(copy.Gradient()->Color(), clLime);
  EXPECT_EQ(copy.Png()->Width(), 3);
}

}  // namespace
