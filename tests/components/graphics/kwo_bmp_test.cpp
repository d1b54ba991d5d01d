// The pixel cores of KWOBmp.h on images in memory: the formulas, the clipping of every block to the
// bitmaps, overlapping source and target, rotation, the opaque runs of a region and the dithers.
#include "components/graphics/KWOBmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// A w x h image of bitCount bits, every pixel blue, green, red (and a fourth byte x).
TDibImage Image(int w, int h, int bitCount, std::uint8_t blue = 0, std::uint8_t green = 0, std::uint8_t red = 0,
                std::uint8_t x = 0x55) {
  TDibImage image;
  image.Width = w;
  image.Height = h;
  image.BitCount = bitCount;
  // Starting from zeros also fixes the padding at the row ends, so that whole Bits vectors can be
  // compared, as the rotation test does.
  image.Bits.assign(static_cast<std::size_t>(image.Stride()) * h, 0);
  TKWOBmpRows rows = KWOBmpRowsOf(image);
  // Only 24 and 32 bits work here, since a pixel must have whole bytes for blue, green and red.
  // Tests of lower depths fill Bits themselves.
  const int bytes = bitCount / 8;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w; ++i) {
      std::uint8_t* p = rows.Row(y) + i * bytes;
      p[0] = blue;
      p[1] = green;
      p[2] = red;
      if (bytes == 4) p[3] = x;
    }
  return image;
}

// The bytes of pixel (x, y), seen top-down.
std::uint8_t* Pixel(TDibImage& image, int x, int y) { return KWOBmpRowsOf(image).Row(y) + x * (image.BitCount / 8); }

void SetPixel(TDibImage& image, int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  // Only three bytes are set, so a 32-bit pixel keeps its fourth byte.
  std::uint8_t* p = Pixel(image, x, y);
  p[0] = blue;
  p[1] = green;
  p[2] = red;
}

// The pixel as 0xRRGGBB, for short expectations.
std::uint32_t Rgb(TDibImage& image, int x, int y) {
  const std::uint8_t* p = Pixel(image, x, y);
  return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Each pixel gets a value of its own (its position), so that moved pixels can be told apart.
TDibImage Numbered(int w, int h, int bitCount) {
  TDibImage image = Image(w, h, bitCount);
  // Blue is x, green is y and red is 7: pixel (2, 1) reads 0x070102 through Rgb.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(image, x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7);
  return image;
}

TRect Whole(const TDibImage& image) { return TRect(0, 0, image.Width, image.Height); }

TEST(KWOBmpTest, AlphaBlendEndsCopyOneSourceAndTiesRoundToEven) {
  for (int bits : {24, 32}) {
    TDibImage s1 = Image(4, 3, bits, 200, 100, 3), s2 = Image(4, 3, bits, 0, 50, 0), target = Image(4, 3, bits);
    auto rows = [](TDibImage& i) { return KWOBmpRowsOf(i); };
    // Alpha is the weight of source 1. At 0 the result is source 2, whose green 50 is 0x32; at 1
    // it is source 1, whose red 3, green 100 and blue 200 read 0x0364C8.
    KWOBmpAlphaBlend(rows(s1), rows(s2), Whole(s1), TPoint(0, 0), rows(target), 0.0f, TPoint(0, 0));
    EXPECT_EQ(Rgb(target, 3, 2), 0x003200u) << bits;
    KWOBmpAlphaBlend(rows(s1), rows(s2), Whole(s1), TPoint(0, 0), rows(target), 1.0f, TPoint(0, 0));
    EXPECT_EQ(Rgb(target, 0, 0), 0x0364C8u) << bits;
    // 0.5: red 0 + Round(1.5) = 2, green 50 + Round(25) = 75, blue Round(100) = 100.
    KWOBmpAlphaBlend(rows(s1), rows(s2), Whole(s1), TPoint(0, 0), rows(target), 0.5f, TPoint(0, 0));
    EXPECT_EQ(Rgb(target, 1, 1), 0x024B64u) << bits;
    if (bits == 32) {
      EXPECT_EQ(Pixel(target, 1, 1)[3], 0x55) << "the fourth byte stays";
    }
  }
}

TEST(KWOBmpTest, AlphaBlendClampsAlphaAndMixesDepths) {
  TDibImage s1 = Image(2, 2, 24, 10, 20, 30), s2 = Image(2, 2, 32, 110, 120, 130), target = Image(2, 2, 32);
  // Alpha is held to 0..1, and a NaN counts as 0: 2.0 gives source 1 and -1.0 gives source 2. At
  // 0.25 red is 130 + Round(-25) = 105 = 0x69, and green and blue likewise drop by 25 from 120 and
  // 110.
  const struct {
    float alpha;
    std::uint32_t expected;
  } cases[] = {{2.0f, 0x1E140Au}, {-1.0f, 0x82786Eu}, {std::nanf(""), 0x82786Eu}, {0.25f, 0x69 << 16 | 0x5F << 8 | 0x55}};
  for (const auto& c : cases) {
    KWOBmpAlphaBlend(KWOBmpRowsOf(s1), KWOBmpRowsOf(s2), Whole(s1), TPoint(0, 0), KWOBmpRowsOf(target), c.alpha,
                     TPoint(0, 0));
    EXPECT_EQ(Rgb(target, 1, 0), c.expected) << c.alpha;
  }
}

TEST(KWOBmpTest, GrayWeightsRedGreenBlue) {
  EXPECT_EQ(KWOBmpGrayOf(255, 0, 0), 76);  // 76.5: the tie goes to the even 76
  // The expected values fit weights of 0.30, 0.59 and 0.11: green gives 150.45 and blue 28.05. The
  // weights add up to 1, so white stays 255.
  EXPECT_EQ(KWOBmpGrayOf(0, 255, 0), 150);
  EXPECT_EQ(KWOBmpGrayOf(0, 0, 255), 28);
  EXPECT_EQ(KWOBmpGrayOf(255, 255, 255), 255);
  EXPECT_EQ(KWOBmpGrayOf(1, 1, 1), 1);
  TDibImage image = Image(3, 1, 32, 0, 0, 255);  // red
  SetPixel(image, 1, 0, 255, 0, 0);              // blue
  // Source and target are the same image here. Red becomes 76 = 0x4C and blue 28 = 0x1C in the
  // three colour bytes.
  KWOBmpGrayScale(KWOBmpRowsOf(image), Whole(image), KWOBmpRowsOf(image), TPoint(0, 0));
  EXPECT_EQ(Rgb(image, 0, 0), 0x4C4C4Cu);
  EXPECT_EQ(Rgb(image, 1, 0), 0x1C1C1Cu);
  EXPECT_EQ(Pixel(image, 2, 0)[3], 0x55);
}

TEST(KWOBmpTest, InvertAndBrightness) {
  TDibImage image = Image(2, 1, 24, 0, 10, 200), target = Image(2, 1, 24);
  KWOBmpInvert(KWOBmpRowsOf(image), Whole(image), KWOBmpRowsOf(target), TPoint(0, 0));
  // 255 minus each byte: red 200 gives 55 = 0x37, green 10 gives 0xF5 and blue 0 gives 0xFF.
  EXPECT_EQ(Rgb(target, 0, 0), 0x37F5FFu);
  // The sum is held to 0..255 for each byte. With 60, red 200 stops at 255, green is 70 = 0x46 and
  // blue 60 = 0x3C; with -20, red is 180 = 0xB4 and the other two stop at 0.
  const struct {
    int brightness;
    std::uint32_t expected;
  } cases[] = {{255, 0xFFFFFFu}, {300, 0xFFFFFFu}, {-255, 0}, {60, 0xFF463Cu}, {-20, 0xB40000u}, {0, 0xC80A00u}};
  for (const auto& c : cases) {
    // The target is a second image, so each case starts from the same source pixels and not from
    // the result of the case before.
    KWOBMPBrightness(KWOBmpRowsOf(image), Whole(image), KWOBmpRowsOf(target), TPoint(0, 0), c.brightness);
    EXPECT_EQ(Rgb(target, 1, 0), c.expected) << c.brightness;
  }
}

TEST(KWOBmpTest, BrightnessECSkipsTheColourAsAWholeWithAnInclusiveRectangle) {
  TDibImage image = Image(3, 3, 32, 10, 20, 30);
  SetPixel(image, 1, 1, 0, 0, 255);  // the excepted colour, pure red
  SetPixel(image, 0, 1, 0, 255, 0);  // shares the colour's blue byte only
  // The rectangle (0, 0, 1, 1) covers 2 x 2 pixels here. The colour is a TColor with red in the
  // low byte, so 0x0000FF is the pixel that Rgb shows as 0xFF0000.
  KWOBmpBrightnessEC(KWOBmpRowsOf(image), TRect(0, 0, 1, 1), KWOBmpRowsOf(image), TPoint(0, 0), 5, 0x0000FF);
  EXPECT_EQ(Rgb(image, 0, 0), 0x23190Fu);
  EXPECT_EQ(Rgb(image, 1, 1), 0xFF0000u) << "excepted";
  // Blue and red rise to 5 and green stays at 255. A comparison byte by byte would have left the
  // blue byte at 0 because it equals that of the excepted colour.
  EXPECT_EQ(Rgb(image, 0, 1), 0x05FF05u);
  EXPECT_EQ(Rgb(image, 2, 2), 0x1E140Au) << "beyond the inclusive right and bottom";
  // An inclusive rectangle reaching the last column and row stays inside the bitmap.
  KWOBmpBrightnessEC(KWOBmpRowsOf(image), TRect(0, 0, 2, 2), KWOBmpRowsOf(image), TPoint(0, 0), 1, 0);
  EXPECT_EQ(Rgb(image, 2, 2), 0x1F150Bu);
}

// Every routine cuts its block to both bitmaps: a table of rectangles and points, each checked
// against the pixels a careful copy would change.
TEST(KWOBmpTest, BlocksAreCutToBothBitmaps) {
  // Cutting the left or top of the rectangle also moves where the block lands. For (-2, -2, 3, 3)
  // at (0, 0) the first source pixel (0, 0) goes to target (2, 2), not to (0, 0). The rectangle
  // (3, 3, 1, 1) is reversed and changes nothing.
  const struct {
    TRect rect;
    TPoint point;
  } cases[] = {
      {TRect(-2, -2, 3, 3), TPoint(0, 0)},    {TRect(0, 0, 5, 4), TPoint(3, 2)},
      {TRect(2, 1, 100, 100), TPoint(-1, -1)}, {TRect(0, 0, 5, 4), TPoint(5, 0)},
      {TRect(3, 3, 1, 1), TPoint(0, 0)},       {TRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), TPoint(1, 1)},
      {TRect(0, 0, 5, 4), TPoint(INT32_MAX, INT32_MIN)},
  };
  for (const auto& c : cases) {
    TDibImage source = Numbered(5, 4, 24), target = Image(6, 3, 24, 1, 1, 1);
    KWOBmpInvert(KWOBmpRowsOf(source), c.rect, KWOBmpRowsOf(target), c.point);
    for (int y = 0; y < target.Height; ++y)
      for (int x = 0; x < target.Width; ++x) {
        // This maps a target pixel back to its source pixel. It is done in 64 bits because the
        // INT32_MIN and INT32_MAX cases would overflow an int.
        const std::int64_t sx = std::int64_t{x} - c.point.x + c.rect.Left, sy = std::int64_t{y} - c.point.y + c.rect.Top;
        const bool inside = sx >= c.rect.Left && sx < c.rect.Right && sy >= c.rect.Top && sy < c.rect.Bottom &&
                            sx >= 0 && sx < 5 && sy >= 0 && sy < 4;
        // Numbered has red 7, so an inverted pixel has red 248 = 0xF8. Pixels outside the block
        // must keep the target's 0x010101.
        const std::uint32_t expected =
            inside ? (0xF8u << 16 | (255 - static_cast<unsigned>(sy)) << 8 | (255 - static_cast<unsigned>(sx))) : 0x010101u;
        ASSERT_EQ(Rgb(target, x, y), expected) << c.rect.Left << "," << c.rect.Top << " point " << c.point.x << ","
                                               << c.point.y << " at " << x << "," << y;
      }
  }
}

TEST(KWOBmpTest, OverlappingSourceAndTargetReadBeforeWriting) {
  // The second image stays untouched as the record of the pixels before the call.
  TDibImage image = Numbered(6, 6, 32), expected = Numbered(6, 6, 32);
  // Gray of the top-left 4 x 4 written one pixel down and right, in the same image.
  KWOBmpGrayScale(KWOBmpRowsOf(image), TRect(0, 0, 4, 4), KWOBmpRowsOf(image), TPoint(1, 1));
  // Target (1, 1) gets the gray of (0, 0) but is itself the source of (2, 2). Writing from the top
  // left without care for the overlap would carry the first gray down the diagonal.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t g = KWOBmpGrayOf(7, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x));
      EXPECT_EQ(Rgb(image, x + 1, y + 1), static_cast<std::uint32_t>(g) * 0x010101u) << x << "," << y;
    }
  EXPECT_EQ(Rgb(image, 0, 0), Rgb(expected, 0, 0));
}

TEST(KWOBmpTest, FlipVerticalTakesTheWholeBitmapFromHeightPlusOne) {
  for (int h : {1, 2, 5}) {
    TDibImage image = Numbered(3, h, 24), copy = Image(3, h, 24);
    // The bottom is given as h + 1 for a flip of h rows, unlike the plain exclusive rectangle of
    // the other routines. The copy comes first, because the second call turns the source itself
    // over.
    KWOBmpFlipVertical(KWOBmpRowsOf(image), TRect(0, 0, 3, h + 1), KWOBmpRowsOf(copy), TPoint(0, 0));
    KWOBmpFlipVertical(KWOBmpRowsOf(image), TRect(0, 0, 3, h + 1), KWOBmpRowsOf(image), TPoint(0, 0));
    for (int y = 0; y < h; ++y) {
      // Row y now holds row h - 1 - y, visible in the green byte: for h = 5 the top row reads
      // 0x070402. The heights cover a single row, an even count and an odd count with a middle
      // row.
      EXPECT_EQ(Rgb(image, 2, y), 0x070002u | static_cast<std::uint32_t>(h - 1 - y) << 8) << h;
      EXPECT_EQ(Rgb(copy, 2, y), Rgb(image, 2, y));
    }
  }
  // A block with no rows (height 0 or a 0-high bitmap) changes nothing.
  TDibImage empty = Image(3, 0, 24), one = Numbered(3, 2, 24);
  KWOBmpFlipVertical(KWOBmpRowsOf(empty), TRect(0, 0, 3, 1), KWOBmpRowsOf(empty), TPoint(0, 0));
  // A bottom of 1 stands for zero rows by the same rule, so the two-row image keeps its order.
  KWOBmpFlipVertical(KWOBmpRowsOf(one), TRect(0, 0, 3, 1), KWOBmpRowsOf(one), TPoint(0, 0));
  EXPECT_EQ(Rgb(one, 0, 1), 0x070100u);
}

TEST(KWOBmpTest, FlipHorizontalMirrorsOddWidthsWithTheMiddleColumn) {
  TDibImage image = Numbered(5, 2, 32), target = Image(5, 2, 32, 9, 9, 9);
  // The separate target must be written before the image is mirrored in place, or the two results
  // would be opposite.
  KWOBmpFlipHorizontal(KWOBmpRowsOf(image), Whole(image), KWOBmpRowsOf(target), TPoint(0, 0));
  KWOBmpFlipHorizontal(KWOBmpRowsOf(image), Whole(image), KWOBmpRowsOf(image), TPoint(0, 0));
  for (int x = 0; x < 5; ++x) {
    // Column x takes column 4 - x, so column 2 stays where it is.
    EXPECT_EQ(Rgb(target, x, 1), 0x070100u | static_cast<std::uint32_t>(4 - x)) << x;
    EXPECT_EQ(Rgb(image, x, 1), Rgb(target, x, 1)) << x;
  }
}

TEST(KWOBmpTest, RotationSizesMapsAndCopiesSmallAngles) {
  EXPECT_EQ(KWOBmpRotatedSize(100, 100, 0.001), TSize(100, 100));
  EXPECT_FALSE(KWOBmpRotates(100, 100, 0.001));  // 0.1 <= 1: a copy
  // 100 * 0.011 = 1.1 is over the limit of 1, so this angle really turns the image.
  EXPECT_TRUE(KWOBmpRotates(100, 100, 0.011));
  EXPECT_EQ(KWOBmpRotatedSize(30, 10, std::numbers::pi / 2), TSize(10, 30));
  EXPECT_EQ(KWOBmpRotatedSize(30, 10, std::numbers::pi / 6), TSize(31, 24));  // 5 + 26, 15 + 9

  TDibImage source = Numbered(3, 2, 24), target;
  KWOBmpRotate(source, target, 0.001);
  // Below the limit the bits are the same to the last byte, and the empty target gets its size
  // from the source.
  EXPECT_EQ(target.Bits, source.Bits);
  // A quarter turn counter-clockwise: the right column becomes the top row.
  KWOBmpRotate(source, target, std::numbers::pi / 2);
  ASSERT_EQ(target.Width, 2);
  ASSERT_EQ(target.Height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(Rgb(target, x, y), Rgb(source, 2 - y, x)) << x << "," << y;
  // A half turn of an odd size: every pixel comes from inside, mirrored both ways.
  TDibImage odd = Numbered(3, 3, 32);
  // The target still holds the 2 x 3 image of 24 bits from the quarter turn, so the routine has to
  // give it the new size and depth.
  KWOBmpRotate(odd, target, std::numbers::pi);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(target, x, y), Rgb(odd, 2 - x, 2 - y));
}

TEST(KWOBmpTest, RotationFillsOutsidePixelsWithTheBottomLeftPixelAtEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    TDibImage source;
    source.Width = 8;
    source.Height = 8;
    source.BitCount = bits;
    // An indexed image needs its table of 2 to the power of bits entries, 256 for 8 bits.
    if (bits <= 8) source.Colors.assign(std::size_t{1} << bits, 0);
    source.Bits.assign(static_cast<std::size_t>(source.Stride()) * 8, 0xFF);
    // Row(0) of the image is the bottom row, as a DIB stores it, while Row(0) of KWOBmpRowsOf,
    // used for the corner below, is the top one.
    source.Row(0)[0] = 0x11;  // the bottom-left pixel's first byte (1- and 4-bit: its first pixels too)
    TDibImage target;
    KWOBmpRotate(source, target, std::numbers::pi / 4);
    // Images of 1 and 4 bits come out with 8, so the corner byte below holds one whole pixel
    // value.
    EXPECT_EQ(target.BitCount, bits < 8 ? 8 : bits);
    EXPECT_EQ(target.Width, 12);  // |Round(5.657)| twice
    const std::uint8_t corner = KWOBmpRowsOf(target).Row(0)[0];
    // 0x11 is 0001 0001 in bits: the first 1-bit pixel is 0, the first 4-bit pixel is 1, and from
    // 8 bits on the first byte is 0x11 itself.
    const std::uint8_t expected = bits == 1 ? 0 : bits == 4 ? 1 : 0x11;
    EXPECT_EQ(corner, expected) << bits;
  }
}

TEST(KWOBmpTest, RotatedOriginMirrorsTheVerticalOffset) {
  // The point is taken from the centre: (0, 0) is (-50, -50), which mirrored vertically is (-50,
  // 50) and so ends at (0, 100) even without a turn. The centre itself stays.
  EXPECT_EQ(KWOBmpRotatedOrigin(100, 100, TSize(100, 100), 0, TPoint(0, 0)), TPoint(0, 100));
  EXPECT_EQ(KWOBmpRotatedOrigin(100, 100, TSize(100, 100), 0, TPoint(50, 50)), TPoint(50, 50));
  TPoint newOrigin;
  TDibImage source = Image(40, 20, 24), target;
  KWOBmpRotate(source, target, std::numbers::pi / 2, TPoint(40, 10), newOrigin);
  // The middle of the right edge, 20 right of the centre, turns to 20 above the centre of the 20 x
  // 40 result: (10, 20 - 20).
  EXPECT_EQ(newOrigin, TPoint(10, 0));
}

TEST(KWOBmpTest, OpaqueRunsTakeTheLastColumnAndNothingWhenAllTransparent) {
  TDibImage image = Image(4, 2, 24, 0xFF, 0, 0xFF);  // magenta
  std::vector<TRect> runs;
  KWOBmpOpaqueRuns(KWOBmpRowsOf(image), 0xFF00FF, runs);
  EXPECT_TRUE(runs.empty());
  SetPixel(image, 3, 0, 1, 2, 3);
  SetPixel(image, 0, 1, 1, 2, 3);
  SetPixel(image, 1, 1, 1, 2, 3);
  // Red 0xFE is one off the transparent colour, and that is enough to make the pixel opaque: the
  // match is exact.
  SetPixel(image, 3, 1, 0xFF, 0, 0xFE);
  KWOBmpOpaqueRuns(KWOBmpRowsOf(image), 0xFF00FF, runs);
  // Runs are one row high with exclusive right and bottom, from top to bottom. Neighbouring pixels
  // join, as (0, 1) and (1, 1) do, and a run that reaches the last column is closed at the row's
  // end.
  const std::vector<TRect> expected{TRect(3, 0, 4, 1), TRect(0, 1, 2, 2), TRect(3, 1, 4, 2)};
  EXPECT_EQ(runs, expected);
}

TEST(KWOBmpTest, DitherPatternsStayInsideTheBitmap) {
  TDibImage image = Image(3, 3, 24, 1, 1, 1);
  // The pixels with an odd x + y get the colour. It is a TColor, so 0x0000FF is red and reads
  // 0xFF0000 through Rgb.
  KWOBmpDither(KWOBmpRowsOf(image), TKWODither::Checker, 0x0000FF);
  EXPECT_EQ(Rgb(image, 0, 0), 0x010101u);
  EXPECT_EQ(Rgb(image, 1, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(image, 2, 1), 0xFF0000u);
  EXPECT_EQ(Rgb(image, 2, 2), 0x010101u);
  image = Image(3, 3, 32, 1, 1, 1);
  KWOBmpDither(KWOBmpRowsOf(image), TKWODither::ThreeOfFour, 0x00FF00);
  int set = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) set += Rgb(image, x, y) == 0x00FF00u;
  // The pixel left out has both x and y odd. In a 3 x 3 image that is (1, 1) alone, so 8 of the 9
  // are set.
  EXPECT_EQ(set, 8);
  EXPECT_EQ(Rgb(image, 1, 1), 0x010101u);
}

// Rows long enough for the wide paths (and their tails), against the one-pixel formulas.
TEST(KWOBmpTest, WideRowsAgreeWithTheFormulas) {
  for (int bits : {24, 32}) {
    // The widths lie below, at and above 8, and 37 leaves a remainder of 5 after blocks of 8.
    for (int w : {1, 7, 8, 9, 37, 64}) {
      // The target's fourth byte is 0x99 and the sources have 0x55, so a routine that copied it
      // from a source would be noticed.
      TDibImage a = Image(w, 3, bits), b = Image(w, 3, bits), t = Image(w, 3, bits, 1, 2, 3, 0x99);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x) {
          // The casts wrap around on purpose, spreading the values over the byte range: at x = 20
          // the red 255 - 260 becomes 251.
          SetPixel(a, x, y, static_cast<std::uint8_t>(x * 37 + y), static_cast<std::uint8_t>(x * 91 + 7 * y),
                   static_cast<std::uint8_t>(255 - x * 13));
          SetPixel(b, x, y, static_cast<std::uint8_t>(x * 53), static_cast<std::uint8_t>(200 - x),
                   static_cast<std::uint8_t>(x * 29 + y * 3));
        }
      const TRect whole = Whole(a);
      KWOBmpGrayScale(KWOBmpRowsOf(a), whole, KWOBmpRowsOf(t), TPoint(0, 0));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint8_t* p = Pixel(a, x, y);
          ASSERT_EQ(Rgb(t, x, y), KWOBmpGrayOf(p[2], p[1], p[0]) * 0x010101u) << bits << " " << w << " " << x;
          if (bits == 32) {
            ASSERT_EQ(Pixel(t, x, y)[3], 0x99);
          }
        }
      for (int brightness : {-300, -17, 0, 90, 255}) {
        KWOBMPBrightness(KWOBmpRowsOf(a), whole, KWOBmpRowsOf(t), TPoint(0, 0), brightness);
        // -300 must act like -255, so the expected value is made with the same limits as the
        // routine's.
        const int d = std::clamp(brightness, -255, 255);
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 3; ++c)
            ASSERT_EQ(Pixel(t, x, 2)[c], std::clamp(Pixel(a, x, 2)[c] + d, 0, 255)) << brightness << " " << x;
      }
      // Alphas whose single-precision products agree with the exact ones, and 0.7, whose do not.
      for (float alpha : {0.5f, 0.25f, 1.0f / 3.0f, 0.7f, 0.999f, 0.0f}) {
        KWOBmpAlphaBlend(KWOBmpRowsOf(a), KWOBmpRowsOf(b), whole, TPoint(0, 0), KWOBmpRowsOf(t), alpha, TPoint(0, 0));
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 3; ++c) {
            const int s1 = Pixel(a, x, 1)[c], s2 = Pixel(b, x, 1)[c];
            // The product is taken in double. A single-precision one differs at a difference of 5
            // and alpha 0.7f: it gives 3.5, which rounds to 4, while the exact 3.49999994 rounds
            // to 3.
            ASSERT_EQ(Pixel(t, x, 1)[c], s2 + std::nearbyint((s1 - s2) * static_cast<double>(alpha))) << alpha;
          }
      }
      KWOBmpFlipHorizontal(KWOBmpRowsOf(a), whole, KWOBmpRowsOf(t), TPoint(0, 0));
      for (int x = 0; x < w; ++x) ASSERT_EQ(Rgb(t, x, 0), Rgb(a, w - 1 - x, 0)) << bits << " " << w;
    }
  }
}

TEST(KWOBmpTest, RoutinesLeaveOtherFormatsAlone) {
  TDibImage source = Image(2, 2, 24, 1, 2, 3), target = Image(2, 2, 32, 9, 9, 9);
  KWOBmpInvert(KWOBmpRowsOf(source), Whole(source), KWOBmpRowsOf(target), TPoint(0, 0));
  EXPECT_EQ(Rgb(target, 0, 0), 0x090909u) << "depths differ: the caller converts first";
  TDibImage eight;
  eight.Width = 2;
  eight.Height = 2;
  eight.BitCount = 8;
  // Two 8-bit pixels fill up to a row of 4 bytes, and two rows make the 8.
  eight.Bits.assign(8, 0);
  KWOBmpGrayScale(KWOBmpRowsOf(eight), Whole(eight), KWOBmpRowsOf(eight), TPoint(0, 0));
  EXPECT_EQ(eight.Bits, std::vector<std::uint8_t>(8, 0));
}

}  // namespace
