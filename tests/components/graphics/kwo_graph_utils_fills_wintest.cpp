// Gradients, backgrounds, pattern and texture fills, the button frame's shades and the smooth line,
// in pixels of memory bitmaps.
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor kGreen = 0x00C000;

int Brightness(TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); }

bool HasClip(HDC dc, TRect* box = nullptr) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const bool has = GetClipRgn(dc, region) == 1;
  RECT r{};
  GetRgnBox(region, &r);
  if (box) *box = TRect(r.left, r.top, r.right, r.bottom);
  DeleteObject(region);
  return has;
}

TEST(KWOGradientPaintTest, HorizontalAndVerticalBandsAreExact) {
  TBitmap b;
  MakeSurface(b, 12, 12, kGreen);
  const TKWOColorList colors = {clRed, clLime, clBlue, clYellow};
  KWOGradientPaintExt(b.Canvas(), TRect(1, 1, 11, 3), gstHorizontal, &colors, nullptr, 0, 0);
  const int edges[] = {1, 4, 6, 9, 11};
  for (int i = 0; i < 4; ++i)
    for (int x = edges[i]; x < edges[i + 1]; ++x) EXPECT_EQ(PixelAt(b, x, 2), colors[static_cast<std::size_t>(i)]) << x;
  EXPECT_EQ(PixelAt(b, 0, 2), kGreen);
  EXPECT_EQ(PixelAt(b, 11, 2), kGreen);
  EXPECT_EQ(PixelAt(b, 5, 3), kGreen);
  MakeSurface(b, 12, 12, kGreen);
  KWOGradientPaintExt(b.Canvas()->Handle(), TRect(1, 1, 3, 11), gstVertical, &colors, nullptr, 0, 0);
  for (int i = 0; i < 4; ++i)
    for (int y = edges[i]; y < edges[i + 1]; ++y) EXPECT_EQ(PixelAt(b, 2, y), colors[static_cast<std::size_t>(i)]) << y;
  EXPECT_EQ(PixelAt(b, 2, 11), kGreen);
  // An empty list or rectangle paints nothing.
  MakeSurface(b, 12, 12, kGreen);
  const TKWOColorList none;
  KWOGradientPaintExt(b.Canvas(), TRect(0, 0, 12, 12), gstSquare, &none, nullptr, 0, 0);
  KWOGradientPaintExt(b.Canvas(), TRect(0, 0, 12, 12), gstSquare, nullptr, nullptr, 0, 0);
  KWOGradientPaintExt(b.Canvas(), TRect(12, 0, 0, 12), gstHorizontal, &colors, nullptr, 0, 0);
  EXPECT_EQ(CountColor(b, TRect(0, 0, 12, 12), kGreen), 144);
}

TEST(KWOGradientPaintTest, EveryStyleRunsFromItsStartToItsEnd) {
  // Black to white in 16 colours over 40 x 40, clipped: the start colour at the style's start, the
  // end colour at its end, and the light never falling on the way.
  struct Case {
    TKWOGradientStyle style;
    TPoint start, end;
  };
  const Case cases[] = {
      {gstHorizontal, {0, 20}, {39, 20}},     {gstVertical, {20, 0}, {20, 39}},
      {gstSquare, {20, 20}, {0, 0}},          {gstElliptic, {20, 20}, {0, 0}},
      {gstTopLeft, {0, 0}, {39, 39}},         {gstTopRight, {39, 0}, {0, 39}},
      {gstBottomLeft, {0, 39}, {39, 0}},      {gstBottomRight, {39, 39}, {0, 0}},
      {gstTopLeftDiagonal, {0, 0}, {39, 39}}, {gstTopRightDiagonal, {39, 0}, {2, 39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TBitmap b;
    MakeSurface(b, 50, 50, kGreen);
    KWOGradientPaint(b.Canvas(), TRect(5, 5, 45, 45), clBlack, clWhite, 16, c.style, kKWOGradientClip, 0);
    EXPECT_EQ(PixelAt(b, 5 + c.start.x, 5 + c.start.y), clBlack);
    EXPECT_EQ(PixelAt(b, 5 + c.end.x, 5 + c.end.y), clWhite);
    int previous = -1;
    for (int k = 0; k <= 39; ++k) {
      const int x = c.start.x + (c.end.x - c.start.x) * k / 39, y = c.start.y + (c.end.y - c.start.y) * k / 39;
      const TColor pixel = PixelAt(b, 5 + x, 5 + y);
      EXPECT_EQ(pixel & 0xFF, (pixel >> 8) & 0xFF) << "a colour of the list";
      EXPECT_GE(Brightness(pixel), previous) << x << "," << y;
      previous = Brightness(pixel);
    }
    // Clipped: nothing outside the rectangle.
    EXPECT_EQ(CountColor(b, TRect(0, 0, 50, 5), kGreen), 250);
    EXPECT_EQ(CountColor(b, TRect(45, 0, 50, 50), kGreen), 250);
  }
}

TEST(KWOGradientPaintTest, OffscreenPaintsWhatInPlacePaints) {
  for (int s = gstHorizontal; s <= gstTopRightDiagonal; ++s) {
    SCOPED_TRACE(s);
    const auto style = static_cast<TKWOGradientStyle>(s);
    TBitmap inPlace, offscreen;
    MakeSurface(inPlace, 40, 30, kGreen);
    MakeSurface(offscreen, 40, 30, kGreen);
    KWOGradientPaint(inPlace.Canvas(), TRect(3, 4, 37, 26), clRed, clBlue, 32, style, kKWOGradientClip, 0);
    KWOGradientPaint(offscreen.Canvas(), TRect(3, 4, 37, 26), clRed, clBlue, 32, style, kKWOGradientOffscreen, 0);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) differing += PixelAt(inPlace, x, y) != PixelAt(offscreen, x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST(KWOGradientPaintTest, BitmapsInMemoryTakeThePixelsGdiPaints) {
  // A 32-bit DIB section is written directly; a device bitmap goes through GDI: the same pixels.
  for (int s = gstHorizontal; s <= gstTopRightDiagonal; ++s) {
    SCOPED_TRACE(s);
    for (std::uint16_t options : {std::uint16_t{0}, kKWOGradientClip, kKWOGradientOffscreen}) {
      TBitmap dib, device;
      MakeSurface(dib, 40, 30, kGreen);
      device.SetSize(40, 30);
      KWOFillSolidRect(device.Canvas()->Handle(), TRect(0, 0, 40, 30), kGreen);
      for (TBitmap* b : {&dib, &device})
        KWOGradientPaint(b->Canvas(), TRect(3, 4, 37, 26), clRed, clBlue, 7, static_cast<TKWOGradientStyle>(s), options,
                         0);
      int differing = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
          differing += (dib.Canvas()->Pixels(x, y) & 0xFFFFFF) != (device.Canvas()->Pixels(x, y) & 0xFFFFFF);
      EXPECT_EQ(differing, 0) << options;
    }
  }
}

TEST(KWOGradientPaintTest, TheClipOptionSparesOutsidePixelsAndKeepsTheCallersClip) {
  TBitmap b;
  MakeSurface(b, 50, 50, kGreen);
  HDC dc = b.Canvas()->Handle();
  // Unclipped, the largest square spills two pixels beyond the rectangle.
  KWOGradientPaint(dc, TRect(10, 10, 40, 40), clBlack, clWhite, 8, gstSquare, 0, 0);
  EXPECT_NE(PixelAt(b, 41, 41), kGreen);
  MakeSurface(b, 50, 50, kGreen);
  IntersectClipRect(dc, 0, 0, 35, 50);
  KWOGradientPaint(dc, TRect(10, 10, 40, 40), clBlack, clWhite, 8, gstSquare, kKWOGradientClip, 0);
  EXPECT_EQ(PixelAt(b, 41, 41), kGreen);
  EXPECT_EQ(PixelAt(b, 9, 20), kGreen);
  EXPECT_EQ(PixelAt(b, 36, 20), kGreen);  // the caller's clip held during the paint
  EXPECT_NE(PixelAt(b, 34, 20), kGreen);
  TRect box;
  ASSERT_TRUE(HasClip(dc, &box));
  EXPECT_EQ(box, TRect(0, 0, 35, 50));  // and is the caller's again afterwards
  SelectClipRgn(dc, nullptr);
  // Without a clip of the caller's, none afterwards; the offset moves the clip (packed x 5, y -2).
  MakeSurface(b, 50, 50, kGreen);
  KWOGradientPaint(dc, TRect(10, 10, 40, 40), clBlack, clWhite, 8, gstHorizontal, kKWOGradientClip, 0xFFFE0005u);
  EXPECT_FALSE(HasClip(dc));
  EXPECT_EQ(PixelAt(b, 12, 20), kGreen);
  EXPECT_NE(PixelAt(b, 16, 20), kGreen);
  EXPECT_EQ(PixelAt(b, 20, 38), kGreen);
}

TEST(KWOGradientPaintTest, PalettesAndSegments) {
  TBitmap a, p;
  MakeSurface(a, 20, 4, kGreen);
  MakeSurface(p, 20, 4, kGreen);
  KWOGradientPaint(a.Canvas(), TRect(0, 0, 20, 4), clRed, clBlue, 5, gstHorizontal, 0, 0);
  KWOGradientPaint(p.Canvas(), TRect(0, 0, 20, 4), clRed, clBlue, 5, gstHorizontal, kKWOGradientPalette, 0);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(PixelAt(a, x, 1), PixelAt(p, x, 1)) << x;
  TKWOColorList list{clRed, clBlue};
  HPALETTE palette = KWOGradientCreatePalette(&list);
  ASSERT_NE(palette, nullptr);
  PALETTEENTRY entries[2];
  EXPECT_EQ(GetPaletteEntries(palette, 0, 2, entries), 2u);
  EXPECT_EQ(entries[1].peBlue, 255);
  EXPECT_EQ(entries[1].peFlags, PC_NOCOLLAPSE);
  DeleteObject(palette);
  const TKWOColorList empty;
  EXPECT_EQ(KWOGradientCreatePalette(&empty), nullptr);
  EXPECT_EQ(KWOGradientCreatePalette(nullptr), nullptr);

  // Several colours: segments of three, each after the first without its start.
  const TColor stops[] = {clRed, clLime, clBlue};
  KWOSuperGradientPaint(a.Canvas(), TRect(0, 0, 5, 4), stops, 3, 3, gstHorizontal, 0, 0);
  EXPECT_EQ(PixelAt(a, 0, 0), clRed);
  EXPECT_EQ(PixelAt(a, 1, 0), Rgb(127, 128, 0));  // MulDiv rounds -127.5 to -128
  EXPECT_EQ(PixelAt(a, 2, 0), clLime);
  EXPECT_EQ(PixelAt(a, 3, 0), Rgb(0, 127, 128));
  EXPECT_EQ(PixelAt(a, 4, 0), clBlue);
}

// A 4 x 2 bitmap of four colours in its top row and four in its bottom row.
void MakeTile(TBitmap& b) {
  MakeSurface(b, 4, 2, clBlack);
  const TColor top[] = {clRed, clLime, clBlue, clYellow}, bottom[] = {clAqua, clFuchsia, clGray, clWhite};
  for (int x = 0; x < 4; ++x) {
    SetPixelAt(b, x, 0, top[x]);
    SetPixelAt(b, x, 1, bottom[x]);
  }
}

TEST(KWOBackgroundTest, TilesStretchCentreAndInvert) {
  TBitmap tile, b;
  MakeTile(tile);
  // Tiled from the target's top-left moved by (1, 1), cut to the clip.
  MakeSurface(b, 20, 10, kGreen);
  KWOExtDrawBkgnd(b.Canvas()->Handle(), TRect(1, 1, 0, 0), TRect(2, 2, 18, 9), TRect(), TRect(3, 2, 12, 8), false,
                  clNavy, clNone, &tile, bgtTileBitmap);
  EXPECT_EQ(PixelAt(b, 3, 3), clRed);      // the first tile starts at (3, 3)
  EXPECT_EQ(PixelAt(b, 3, 2), clAqua);     // the row above it, from the tile's bottom row
  EXPECT_EQ(PixelAt(b, 8, 4), clFuchsia);  // (8 - 3) mod 4 = 1, (4 - 3) mod 2 = 1
  EXPECT_EQ(PixelAt(b, 2, 3), kGreen);     // outside the clip
  EXPECT_EQ(PixelAt(b, 12, 3), kGreen);
  EXPECT_EQ(PixelAt(b, 5, 8), kGreen);
  // Stretched to the target, the part inside the clip.
  MakeSurface(b, 20, 10, kGreen);
  KWOExtDrawBkgnd(b.Canvas()->Handle(), TRect(), TRect(0, 0, 8, 4), TRect(), TRect(0, 0, 6, 4), false, clNavy, clNone,
                  &tile, bgtStretchBitmap);
  EXPECT_EQ(PixelAt(b, 1, 1), clRed);
  EXPECT_EQ(PixelAt(b, 5, 3), clGray);
  EXPECT_EQ(PixelAt(b, 6, 0), kGreen);
  // Centred on the colour; top-left; inverted.
  MakeSurface(b, 20, 10, kGreen);
  KWOExtDrawBkgnd(b.Canvas()->Handle(), TRect(), TRect(0, 0, 10, 6), TRect(), TRect(0, 0, 20, 10), false, clNavy,
                  clNone, &tile, bgtCenterBitmap);
  EXPECT_EQ(PixelAt(b, 0, 0), clNavy);
  EXPECT_EQ(PixelAt(b, 3, 2), clRed);
  EXPECT_EQ(PixelAt(b, 6, 3), clWhite);
  EXPECT_EQ(PixelAt(b, 9, 5), clNavy);
  EXPECT_EQ(PixelAt(b, 10, 5), kGreen);
  MakeSurface(b, 20, 10, clWhite);
  KWOExtDrawBkgnd(b.Canvas()->Handle(), TRect(), TRect(1, 1, 10, 6), TRect(), TRect(0, 0, 20, 10), true, clWhite,
                  clNone, &tile, bgtTopLeftBitmap);
  EXPECT_EQ(PixelAt(b, 1, 1), Rgb(0, 255, 255));  // red XORed over the colour, which fills first
  // The colour; an empty bitmap takes it too; the gradients paint nothing here.
  TBitmap empty;
  MakeSurface(b, 20, 10, kGreen);
  KWOExtDrawBkgnd(b.Canvas()->Handle(), TRect(), TRect(0, 0, 5, 5), TRect(), TRect(), false, clRed, clNone, nullptr,
                  bgtColorFill);
  KWOExtDrawBkgnd(b.Canvas()->Handle(), TRect(), TRect(5, 0, 10, 5), TRect(), TRect(), false, clBlue, clNone, &empty,
                  bgtTileBitmap);
  KWOExtDrawBkgnd(b.Canvas()->Handle(), TRect(), TRect(10, 0, 15, 5), TRect(), TRect(0, 0, 20, 10), false, clBlue,
                  clNone, &tile, bgtHorzGradient);
  EXPECT_EQ(PixelAt(b, 4, 4), clRed);
  EXPECT_EQ(PixelAt(b, 9, 4), clBlue);
  EXPECT_EQ(PixelAt(b, 12, 2), kGreen);
}

TEST(KWOBackgroundTest, GridFormTilesContentScrolledByTheOrigin) {
  TBitmap tile, b;
  MakeTile(tile);
  MakeSurface(b, 20, 10, kGreen);
  // The content at (x + 1, y + 3) shows at (x, y): the tile's column (x + 1) mod 4, row (y + 3) mod 2.
  KWOExtDrawBkgnd2(b.Canvas()->Handle(), TRect(2, 2, 10, 8), TRect(0, 0, 20, 10), TPoint(1, 3), clNavy, &tile,
                   bgtTileBitmap);
  EXPECT_EQ(PixelAt(b, 2, 2), clWhite);  // column (2 + 1) mod 4 = 3, row (2 + 3) mod 2 = 1
  EXPECT_EQ(PixelAt(b, 3, 3), clRed);    // column 0, row 0
  EXPECT_EQ(PixelAt(b, 1, 2), kGreen);
  EXPECT_EQ(PixelAt(b, 9, 7), clBlue);  // column 2, row 0
  EXPECT_EQ(PixelAt(b, 10, 7), kGreen);
  // No bitmap: the colour.
  MakeSurface(b, 20, 10, kGreen);
  KWOExtDrawBkgnd2(b.Canvas()->Handle(), TRect(0, 0, 4, 4), TRect(1, 1, 3, 3), TPoint(0, 0), clNavy, nullptr,
                   bgtTileBitmap);
  EXPECT_EQ(PixelAt(b, 0, 0), clNavy);
}

TEST(KWOBackgroundTest, PatternAndTextureFills) {
  TBitmap tile, b;
  MakeTile(tile);
  // The pattern is ANDed in: white takes the pattern, black stays.
  MakeSurface(b, 8, 4, clWhite);
  SetPixelAt(b, 1, 0, clBlack);
  KWOFillPattern(b.Canvas()->Handle(), TRect(0, 0, 8, 4), &tile);
  EXPECT_EQ(PixelAt(b, 0, 0), clRed);
  EXPECT_EQ(PixelAt(b, 1, 0), clBlack);
  EXPECT_EQ(PixelAt(b, 6, 1), clGray);
  // The texture from an offset taken modulo its size; nothing for a negative offset.
  MakeSurface(b, 8, 4, kGreen);
  KWOFillTexture(b.Canvas()->Handle(), TRect(1, 1, 7, 4), &tile, TPoint(5, 3));
  EXPECT_EQ(PixelAt(b, 1, 1), clFuchsia);  // column 5 mod 4 = 1, row 3 mod 2 = 1
  EXPECT_EQ(PixelAt(b, 4, 2), clRed);      // column (3 + 1) mod 4 = 0, row 0
  EXPECT_EQ(PixelAt(b, 0, 1), kGreen);
  EXPECT_EQ(PixelAt(b, 7, 1), kGreen);
  MakeSurface(b, 8, 4, kGreen);
  KWOFillTexture(b.Canvas()->Handle(), TRect(0, 0, 8, 4), &tile, TPoint(-1, 0));
  TBitmap empty;
  KWOFillTexture(b.Canvas()->Handle(), TRect(0, 0, 8, 4), &empty, TPoint(0, 0));
  KWOFillPattern(b.Canvas()->Handle(), TRect(0, 0, 8, 4), &empty);
  EXPECT_EQ(CountColor(b, TRect(0, 0, 8, 4), kGreen), 32);
}

TEST(KWOShadesTest, ButtonFrameShadesOfAFaceColour) {
  TBitmap b;
  // The button face: the system colours.
  MakeSurface(b, 10, 10, kGreen);
  KWODrawButtonFrame(b.Canvas()->Handle(), TRect(0, 0, 10, 10), true, false, clBtnFace, false, kKWOAllBorderSides);
  EXPECT_EQ(PixelAt(b, 0, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(b, 9, 5), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(PixelAt(b, 1, 5), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelAt(b, 8, 5), ColorToRGB(clBtnShadow));
  // Another colour: shades of its lightness; the face is the colour.
  const TColor face = Rgb(60, 120, 180);
  MakeSurface(b, 10, 10, kGreen);
  KWODrawButtonFrame(b.Canvas()->Handle(), TRect(0, 0, 10, 10), true, false, face, false, kKWOAllBorderSides);
  const TColor hls = KWORGBtoHLS(face);
  const int l = (hls >> 8) & 0xFF;
  EXPECT_EQ(PixelAt(b, 0, 5), KWOHLStoRGB((hls & 0xFF00FF) | (l + l / 3) << 8));
  EXPECT_EQ(PixelAt(b, 9, 5), KWOHLStoRGB((hls & 0xFF00FF) | (l - l / 2) << 8));
  EXPECT_EQ(PixelAt(b, 8, 5), KWOHLStoRGB((hls & 0xFF00FF) | (l - l / 3) << 8));
  EXPECT_EQ(PixelAt(b, 1, 5), face);
  // A light face still gets a lighter highlight: the cap is the top of the HLS scale.
  const TColor light = Rgb(244, 240, 236);
  MakeSurface(b, 10, 10, kGreen);
  KWODrawButtonFrame(b.Canvas()->Handle(), TRect(0, 0, 10, 10), true, false, light, true, kKWOAllBorderSides);
  EXPECT_GT(Brightness(PixelAt(b, 0, 5)), Brightness(light));
  // Black (lightness 0): the system shades, the colour as the face.
  MakeSurface(b, 10, 10, kGreen);
  KWODrawButtonFrame(b.Canvas()->Handle(), TRect(0, 0, 10, 10), true, false, clBlack, false, kKWOAllBorderSides);
  EXPECT_EQ(PixelAt(b, 0, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(b, 1, 5), clBlack);
}

TEST(KWOShadesTest, SmoothLineMixesByWeightAndSkipsWhatLiesOutside) {
  TBitmap b;
  MakeSurface(b, 12, 12, clWhite);
  KWODrawSmoothLine(&b, 2, 5, 8, 5, clBlack);
  EXPECT_EQ(PixelAt(b, 5, 5), clBlack);
  EXPECT_EQ(PixelAt(b, 2, 5), Rgb(128, 128, 128));  // weight 0.5: Round(127.5) = 128
  EXPECT_EQ(PixelAt(b, 8, 5), Rgb(128, 128, 128));
  EXPECT_EQ(PixelAt(b, 5, 6), clWhite);
  EXPECT_EQ(PixelAt(b, 9, 5), clWhite);
  // A line half on a slope: two pixels share the weight.
  MakeSurface(b, 12, 12, clWhite);
  KWODrawSmoothLine(&b, 0, 0, 4, 2, clBlack);
  EXPECT_EQ(PixelAt(b, 1, 0), Rgb(128, 128, 128));
  EXPECT_EQ(PixelAt(b, 1, 1), Rgb(128, 128, 128));
  EXPECT_EQ(PixelAt(b, 2, 1), clBlack);
  // Far beyond the bitmap: only its own pixels, quickly; zero length: nothing.
  MakeSurface(b, 12, 12, clWhite);
  KWODrawSmoothLine(&b, -2000000000, -2000000000, 2000000000, 2000000000, clBlue);
  EXPECT_EQ(PixelAt(b, 6, 6), clBlue);
  KWODrawSmoothLine(&b, 3, 9, 3, 9, clRed);
  EXPECT_EQ(CountColor(b, TRect(0, 0, 12, 12), clRed), 0);
}

}  // namespace
