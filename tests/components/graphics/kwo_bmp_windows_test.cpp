// The pixel routines on the class library's bitmaps (KWOBmpWindows.h): the pixel-format checks and
// their texts, formats given to the target, rotation and flips of whole bitmaps, and the window
// region of the opaque pixels.
#include "components/graphics/KWOBmpWindows.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// A bitmap of a format filled with a colour.
void Make(TBitmap& bitmap, TPixelFormat format, int w, int h, TColor color) {
  // The fill comes last, since it needs the pixels that the format and the size set up.
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(w, h);
  bitmap.Canvas()->Brush()->SetColor(color);
  bitmap.Canvas()->FillRect(TRect(0, 0, w, h));
}

// The result is a TColor with blue in the high byte, so red reads 0x0000FF here.
TColor PixelOf(TBitmap& bitmap, int x, int y) { return bitmap.Canvas()->Pixels(x, y) & 0xFFFFFF; }

TEST(KWOBmpWindowsTest, AlphaBlendNamesTheFirstBitmapOfAWrongFormat) {
  TBitmap good1, good2, bad;
  Make(good1, pf32bit, 4, 4, clRed);
  Make(good2, pf24bit, 4, 4, clBlue);
  Make(bad, pf8bit, 4, 4, clWhite);
  TBitmap device;
  device.SetSize(4, 4);  // pfDevice counts as not direct
  // The bitmaps are checked in the order source 1, source 2, target. In the first two cases later
  // bitmaps are wrong as well, and the text must still name the first.
  const struct {
    TBitmap *s1, *s2, *t;
    const char* text;
  } cases[] = {
      {&bad, &bad, &bad, "Wrong PixelFormat in Source 1 bitmap!"},
      {&good1, &device, &bad, "Wrong PixelFormat in Source 2 bitmap!"},
      {&good1, &good2, &device, "Wrong PixelFormat in Target bitmap!"},
  };
  for (const auto& c : cases) {
    try {
      KWOBmpAlphaBlend(c.s1, c.s2, TRect(0, 0, 4, 4), TPoint(0, 0), c.t, 0.5f, TPoint(0, 0));
      // Reached only if the call returns. An exception of another type isn't caught here and fails
      // the test as well.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EKWOWrongPixelFormat& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  TBitmap target;
  Make(target, pf24bit, 4, 4, clBlack);
  KWOBmpAlphaBlend(&good1, &good2, TRect(0, 0, 4, 4), TPoint(0, 0), &target, 0.5f, TPoint(0, 0));
  EXPECT_EQ(target.PixelFormat(), pf32bit) << "the target takes source 1's format";
  EXPECT_EQ(PixelOf(target, 3, 3), 0x7F0080);  // halfway: red 0 + Round(127.5) = 128, blue 255 + Round(-127.5) = 127
}

TEST(KWOBmpWindowsTest, RoutinesGiveTheTargetTheSourcesFormatOrAssignOtherFormats) {
  TBitmap source, target;
  Make(source, pf24bit, 3, 2, 0x102030);
  Make(target, pf32bit, 3, 2, clBlack);
  KWOBmpInvert(&source, TRect(0, 0, 3, 2), &target, TPoint(0, 0));
  EXPECT_EQ(target.PixelFormat(), pf24bit);
  // Each byte of 0x102030 is taken from 255: 0xEF, 0xDF and 0xCF.
  EXPECT_EQ(PixelOf(target, 2, 1), 0xEFDFCF);
  // (2, 1) is the last pixel of the 3 x 2 bitmap, so it turns white only if the right and bottom
  // are included. clBtnFace is a system colour and not an RGB value.
  KWOBmpBrightnessEC(&source, TRect(0, 0, 2, 1), &target, TPoint(0, 0), 255, clBtnFace);
  EXPECT_EQ(PixelOf(target, 2, 1), 0xFFFFFF) << "inclusive right and bottom";
  TBitmap eight;
  Make(eight, pf8bit, 5, 5, clBlue);
  // The 8-bit source is copied with its size and colour. No gray is made, so the blue remains and
  // the target grows from 3 x 2 to 5 x 5.
  KWOBmpGrayScale(&eight, TRect(0, 0, 5, 5), &target, TPoint(0, 0));
  EXPECT_EQ(target.Width(), 5);
  EXPECT_EQ(PixelOf(target, 4, 4), 0xFF0000) << "a source that is not direct is assigned";
}

TEST(KWOBmpWindowsTest, FlipsAndRotationOfWholeBitmaps) {
  TBitmap bitmap, target;
  Make(bitmap, pf32bit, 3, 4, clWhite);
  // One red pixel serves as a marker: the vertical flip takes it from (0, 0) to (0, 3), and the
  // horizontal one to (2, 3), both within the same bitmap.
  bitmap.Canvas()->SetPixels(0, 0, clRed);
  KWOBmpFlipVertical(&bitmap, &bitmap);
  EXPECT_EQ(PixelOf(bitmap, 0, 3), 0x0000FF);
  KWOBmpFlipHorizontal(&bitmap, &bitmap);
  EXPECT_EQ(PixelOf(bitmap, 2, 3), 0x0000FF);
  EXPECT_EQ(PixelOf(bitmap, 0, 3), 0xFFFFFF);

  TPoint origin;
  KWOBmpRotate(&bitmap, &target, std::numbers::pi / 2, TPoint(3, 4), origin);
  EXPECT_EQ(target.Width(), 4);
  EXPECT_EQ(target.Height(), 3);
  EXPECT_EQ(PixelOf(target, 3, 0), 0x0000FF) << "the bottom-right corner turns to the top-right";
  // From the centre (1, 2), in whole numbers, the point (3, 4) is (2, 2). Mirrored it is (2, -2),
  // the quarter turn makes it (-2, -2), and from the target's centre (2, 1) that is (0, -1), a
  // point outside the bitmap.
  EXPECT_EQ(origin, TPoint(0, -1)) << "the vertical offset is mirrored";
  KWOBmpRotate(&bitmap, &target, 0.001);
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(PixelOf(target, 2, 3), 0x0000FF);
  // A device bitmap turns at the screen's depth.
  TBitmap device;
  device.SetSize(10, 20);
  KWOBmpRotate(&device, &target, std::numbers::pi / 2);
  // The expected 32 bits hold on a screen of that depth; on another desktop this line would fail.
  EXPECT_EQ(target.PixelFormat(), pf32bit);
  EXPECT_EQ(target.Width(), 20);
}

TEST(KWOBmpWindowsTest, RegionOfTheOpaquePixels) {
  TBitmap bitmap;
  Make(bitmap, pf24bit, 8, 4, clFuchsia);
  EXPECT_EQ(KWOBmpCreateRgn(&bitmap, clFuchsia), nullptr) << "all transparent: no region";
  bitmap.Canvas()->Brush()->SetColor(clGreen);
  bitmap.Canvas()->FillRect(TRect(5, 1, 8, 3));  // reaches the last column
  HRGN region = KWOBmpCreateRgn(&bitmap, clFuchsia);
  ASSERT_NE(region, nullptr);
  RECT box;
  // SIMPLEREGION means a single rectangle, so the runs of the two rows have joined to one. The box
  // alone would not show this.
  EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
  EXPECT_EQ(TRect(box.left, box.top, box.right, box.bottom), TRect(5, 1, 8, 3));
  EXPECT_TRUE(PtInRegion(region, 7, 2));
  // The caller owns the region and must delete it, here before the variable is used again.
  DeleteObject(region);

  // Other formats are compared in 24 bits against the colour itself, not through a mask.
  TBitmap four;
  Make(four, pf4bit, 6, 6, clWhite);
  four.Canvas()->Brush()->SetColor(clBlack);
  four.Canvas()->FillRect(TRect(0, 0, 2, 2));
  // The same bitmap is asked twice with the colours swapped, so first only the black square is
  // inside the region and then only the white around it.
  region = KWOBmpCreateRgn(&four, clWhite);
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(PtInRegion(region, 1, 1));
  EXPECT_FALSE(PtInRegion(region, 3, 3));
  DeleteObject(region);
  region = KWOBmpCreateRgn(&four, clBlack);
  ASSERT_NE(region, nullptr);
  EXPECT_FALSE(PtInRegion(region, 1, 1));
  EXPECT_TRUE(PtInRegion(region, 5, 5));
  DeleteObject(region);
}

}  // namespace
