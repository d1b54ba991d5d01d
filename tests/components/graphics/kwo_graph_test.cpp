// The conversions of the drawing vocabulary (KWOGraph.h): corner cuts, frame sides, focus styles and
// light colours.
#include "components/graphics/KWOGraph.h"

#include <gtest/gtest.h>

namespace {

TEST(KWOGraphTest, CornerCutBytesRoundTripAndAFieldOfThreeReadsNone) {
  // The last two arguments land in the struct in swapped order: the third, ctNone, becomes the
  // fourth member and the fourth, ctLine, the third.
  EXPECT_EQ(KWOCornerCut(ctLine, ctRound, ctNone, ctLine), (TKWOCornerCut{ctLine, ctRound, ctLine, ctNone}));
  // Bits 7-6, 5-4, 1-0, 3-2.
  EXPECT_EQ(KWOByteToCornerCut(0b01'10'00'10), (TKWOCornerCut{ctLine, ctRound, ctRound, ctNone}));
  for (int value = 0; value < 256; ++value) {
    const bool valid = (value & 3) != 3 && (value >> 2 & 3) != 3 && (value >> 4 & 3) != 3 && (value >> 6 & 3) != 3;
    const std::uint8_t back = KWOCornerCutToByte(KWOByteToCornerCut(static_cast<std::uint8_t>(value)));
    if (valid) {
      EXPECT_EQ(back, value);
    } else {
      // Works out the expected byte by zeroing each two-bit field that holds 3 and keeping the
      // rest: 0xC6 (11 00 01 10) must come back as 0x06.
      int cleared = value;
      for (int shift = 0; shift < 8; shift += 2)
        if ((value >> shift & 3) == 3) cleared &= ~(3 << shift);
      EXPECT_EQ(back, cleared) << value;
    }
  }
}

TEST(KWOGraphTest, FrameSidesBits) {
  EXPECT_EQ(KWOByteToFrameSides(1), TKWOFrameSides{fsLeft});
  // The high four bits are ignored. The low ones, 0110, are top (2) and right (4); left is 1 and
  // bottom 8.
  EXPECT_EQ(KWOByteToFrameSides(0xF6), (TKWOFrameSides{fsTop, fsRight}));
  EXPECT_EQ(KWOFrameSidesToByte(kKWOAllFrameSides), 15);
  EXPECT_EQ(KWOFrameSidesToByte(TKWOFrameSides{fsBottom}), 8);
}

TEST(KWOGraphTest, FocusStylesAndLightColours) {
  EXPECT_EQ(KWOConvertFocusStyle(fcText), TKWODrawTextStyles{dtRectText});
  EXPECT_EQ(KWOConvertFocusStyle(fcGlyph), TKWODrawTextStyles{dtRectGlyph});
  EXPECT_EQ(KWOConvertFocusStyle(fcGlyphText), TKWODrawTextStyles{dtRectGlyphText});
  EXPECT_TRUE(KWOConvertFocusStyle(fcControl).Empty());
  EXPECT_TRUE(KWOConvertFocusStyle(fcNone).Empty());
  EXPECT_EQ(fcNone, 4) << "in the order the group box lists them";

  // Start values that differ from both expected colours, so an output the first call failed to
  // write would show.
  TColor light = 1, dark = 2;
  KWOGetLightColors(lcMarine, light, dark);
  EXPECT_EQ(light, 0xFFFF00);
  EXPECT_EQ(dark, 0x808000);
  KWOGetLightColors(lcNone, light, dark);
  EXPECT_EQ(light, clBtnFace);
  KWOGetLightColors(static_cast<TKWOLightColor>(7), light, dark);
  EXPECT_EQ(dark, clBtnFace) << "a value beyond the enumeration leaves both";
}

TEST(KWOGraphTest, CutValues) {
  // Percentages are taken of this rectangle's size, x of 200 and y of 50: 5 percent across and 20
  // percent down both give 10. cvuXOnly, cvuYOnly, cvuMin, cvuMax and cvuAverage put one result in
  // both outputs. The average drops its fraction towards zero: -3 and -6 give -4, 3 and 0 give 1.
  const TRect rect(10, 10, 210, 60);  // 200 x 50
  const struct {
    int xValue, yValue;
    TKWOValueType xType, yType;
    TKWOCutValueUsage usage;
    int x, y;
  } cases[] = {
      {10, 20, vtAbsolute, vtAbsolute, cvuBoth, 10, 20}, {5, 20, vtPercent, vtAbsolute, cvuBoth, 10, 20},
      {5, 20, vtPercent, vtPercent, cvuXOnly, 10, 10},   {5, 20, vtPercent, vtPercent, cvuYOnly, 10, 10},
      {3, 9, vtAbsolute, vtAbsolute, cvuMin, 3, 3},      {3, 9, vtAbsolute, vtAbsolute, cvuMax, 9, 9},
      {-3, -6, vtAbsolute, vtAbsolute, cvuAverage, -4, -4}, {3, 0, vtAbsolute, vtPercent, cvuAverage, 1, 1},
      {1, 1, vtPercent, vtPercent, cvuBoth, 2, 1},  // 0.5 rounds away from zero, as MulDiv does
  };
  for (const auto& c : cases) {
    // Cleared for each case, so a result cannot carry over from the one before.
    int x = 0, y = 0;
    KWOCalcCutValues(x, y, c.xValue, c.yValue, c.xType, c.yType, c.usage, rect);
    EXPECT_EQ(x, c.x) << c.usage;
    EXPECT_EQ(y, c.y) << c.usage;
  }
}

}  // namespace
