// The colour routines: exact tables, ties to even where the formulas land on .5, MulDiv's rounding
// half away from zero, the single-precision factor of KWOColorDarker, the grey error.
#include "components/graphics/KWOColorUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

namespace {

TColor Hls(int h, int l, int s) {
  return KWOGetColor(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(s));
}

TEST(KWOColorUtilsTest, RGBtoHLSAndBack) {
  // colour, its HLS, the colour HLS gives back (hand-computed with exact fractions).
  const struct {
    TColor rgb;
    TColor hls;
    TColor back;
  } cases[] = {
      {KWOGetColor(255, 255, 255), Hls(168, 252, 0), KWOGetColor(255, 255, 255)},  // L 252.5 -> 252
      {KWOGetColor(0, 0, 0), Hls(168, 0, 0), KWOGetColor(0, 0, 0)},                // L 0.5 -> 0
      {KWOGetColor(255, 0, 0), Hls(0, 126, 252), KWOGetColor(255, 0, 0)},          // L 126.5, S 252.5
      {KWOGetColor(0, 255, 0), Hls(84, 126, 252), KWOGetColor(0, 255, 0)},
      {KWOGetColor(0, 0, 255), Hls(168, 126, 252), KWOGetColor(0, 0, 255)},
      {KWOGetColor(100, 17, 16), Hls(0, 58, 183), KWOGetColor(101, 16, 16)},  // H 0.5 -> 0
      {KWOGetColor(100, 19, 16), Hls(2, 58, 183), KWOGetColor(101, 20, 16)},  // H 1.5 -> 2
      {KWOGetColor(64, 63, 62), Hls(21, 63, 4), KWOGetColor(65, 64, 63)},     // S 4.5 -> 4
      {KWOGetColor(85, 0, 0), Hls(0, 42, 252), KWOGetColor(85, 0, 0)},        // L 42.5 -> 42
      {KWOGetColor(212, 208, 200), Hls(28, 204, 31), KWOGetColor(213, 208, 200)},
      {KWOGetColor(10, 36, 106), Hls(157, 58, 209), KWOGetColor(10, 35, 107)},
      {KWOGetColor(128, 64, 200), Hls(188, 131, 140), KWOGetColor(130, 65, 200)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KWORGBtoHLS(c.rgb), c.hls) << std::hex << c.rgb;
    EXPECT_EQ(KWOHLStoRGB(c.hls), c.back) << std::hex << c.hls;
  }
  // The top byte of the value is no system colour here.
  EXPECT_EQ(KWORGBtoHLS(static_cast<TColor>(0x800000FF)), Hls(0, 126, 252));
}

TEST(KWOColorUtilsTest, HLStoRGBOfAGreyNeedsTheUndefinedHue) {
  try {
    KWOHLStoRGB(Hls(0, 100, 0));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), AnsiString("HLS to RGB convert error"));
  }
  EXPECT_EQ(KWOHLStoRGB(Hls(168, 100, 0)), KWOGetColor(101, 101, 101));  // 100 * 255 / 252, truncated
  EXPECT_EQ(KWOHLStoRGB(Hls(168, 255, 0)), KWOGetColor(255, 255, 255));  // beyond the scale: held at white
  EXPECT_EQ(KWOHLStoRGB(Hls(255, 255, 255)), KWOGetColor(255, 255, 255));
}

TEST(KWOColorUtilsTest, CheckHLSRangeTakesOneStepEachWay) {
  for (const auto& [in, out] : {std::pair{-1, 251}, {0, 0}, {252, 252}, {253, 1}, {-300, -48}, {600, 348}}) {
    int hue = in;
    KWOCheckHLSRange(hue);
    EXPECT_EQ(hue, out) << in;
  }
}

TEST(KWOColorUtilsTest, RGBToHSB) {
  const auto hsb = [](int h, int s, int b) { return static_cast<TColor>((h & 0xFF) | s << 8 | b << 16); };
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(255, 255, 255)), hsb(0, 0, 100));
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(0, 0, 0)), hsb(0, 0, 0));
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(255, 0, 0)), hsb(0, 100, 100));
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(0, 255, 0)), hsb(120, 100, 100));
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(0, 0, 255)), hsb(240, 100, 100));
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(255, 0, 255)), hsb(300, 100, 100));  // -60 + 360; the low byte kept
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(200, 199, 199)), hsb(0, 0, 78));     // saturation 0.5 -> 0
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(200, 197, 197)), hsb(0, 2, 78));     // 1.5 -> 2
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(128, 64, 200)), hsb(268, 68, 78));
  EXPECT_EQ(KWORGBToHSB(KWOGetColor(10, 20, 30)), hsb(210, 67, 12));
}

TEST(KWOColorUtilsTest, LighterAndDarker) {
  EXPECT_EQ(KWOColorLighter(clBlack, 50), KWOGetColor(128, 128, 128));  // MulDiv 127.5 -> 128
  EXPECT_EQ(KWOColorLighter(KWOGetColor(200, 0, 255), 0), KWOGetColor(200, 0, 255));
  EXPECT_EQ(KWOColorLighter(KWOGetColor(200, 0, 255), 100), clWhite);
  EXPECT_EQ(KWOColorLighter(clBlack, 200), clWhite);  // held at 255, not wrapped
  // System colours are resolved first (the classic scheme: button face 212, 208, 200).
  EXPECT_EQ(KWOColorLighter(clBtnFace, 50), KWOGetColor(234, 232, 228));

  for (int percent : {0, 10, 50, 100, 255})
    EXPECT_EQ(KWOColorDarker(clWhite, static_cast<std::uint8_t>(percent)), clWhite);
  EXPECT_EQ(KWOColorDarker(KWOGetColor(100, 100, 100), 50), KWOGetColor(22, 22, 22));  // 77.5 -> 78
  EXPECT_EQ(KWOColorDarker(KWOGetColor(0, 0, 0), 50), clBlack);
  // Each channel loses its distance from 255 times the factor: at 100 percent 200 keeps 145.
  EXPECT_EQ(KWOColorDarker(KWOGetColor(100, 0, 200), 100), KWOGetColor(0, 0, 145));
  EXPECT_EQ(KWOColorDarker(KWOGetColor(100, 0, 200), 150), KWOGetColor(0, 0, 118));  // negatives become 0
  // 5 * single(0.1) = 0.50000000745 rounds to 1 (in double, 5 * 0.1 is 0.5 and would round to 0).
  EXPECT_EQ(KWOColorDarker(KWOGetColor(250, 250, 250), 10), KWOGetColor(249, 249, 249));
  EXPECT_EQ(KWOColorDarker(clBtnFace, 20), KWOGetColor(203, 199, 189));
}

TEST(KWOColorUtilsTest, IncColorClamps) {
  EXPECT_EQ(KWOIncColor(KWOGetColor(10, 250, 128), -20, 20, 1), KWOGetColor(0, 255, 129));
  EXPECT_EQ(KWOIncColor(KWOGetColor(10, 250, 128), INT_MIN, INT_MAX, INT_MAX), KWOGetColor(0, 255, 255));
  EXPECT_EQ(KWOIncColor(clBtnFace, 1, 1, 1), KWOGetColor(213, 209, 201));
}

TEST(KWOColorUtilsTest, ChannelsAndPacking) {
  EXPECT_EQ(KWOGetColor(1, 2, 3), 0x030201);
  EXPECT_EQ(KWOGetARGBColor(4, 1, 2, 3), 0x04030201u);
  EXPECT_EQ(KWOGetRedValue(0x030201), 1);
  EXPECT_EQ(KWOGetGreenValue(0x030201), 2);
  EXPECT_EQ(KWOGetBlueValue(0x030201), 3);
  EXPECT_EQ(KWOGetAlphaValue(0xFE030201u), 0xFE);
}

TEST(KWOColorUtilsTest, MulDiv) {
  EXPECT_EQ(KWOMulDiv(5, 3, 0), -1);
  EXPECT_EQ(KWOMulDiv(7, 1, 2), 4);  // half away from zero
  EXPECT_EQ(KWOMulDiv(-7, 1, 2), -4);
  EXPECT_EQ(KWOMulDiv(7, 1, -2), -4);
  EXPECT_EQ(KWOMulDiv(INT_MAX, INT_MAX, INT_MAX), INT_MAX);  // the 64-bit product
  EXPECT_EQ(KWOMulDiv(INT_MAX, 2, 1), -1);                   // overflow
  EXPECT_EQ(KWOMulDiv(INT_MIN, -1, 1), -1);
}

TEST(KWOColorUtilsTest, CalcProportion) {
  EXPECT_EQ(KWOCalcProportion(10, 200, 4, 4), 200);  // position = total: the end
  EXPECT_EQ(KWOCalcProportion(10, 200, 4, 9), 200);
  EXPECT_EQ(KWOCalcProportion(10, 200, 0, 2), 10);  // total 0: the start
  EXPECT_EQ(KWOCalcProportion(10, 200, 4, -1), 10);
  EXPECT_EQ(KWOCalcProportion(10, 200, 4, 0), 10);
  EXPECT_EQ(KWOCalcProportion(0, 255, 3, 1), 85);
  EXPECT_EQ(KWOCalcProportion(255, 0, 2, 1), 127);    // MulDiv(-255, 1, 2) = -128
  EXPECT_EQ(KWOCalcProportion(10, 200, -5, 0), 200);  // a negative total: the position is past it
  EXPECT_EQ(KWOCalcProportionColor(KWOGetColor(0, 255, 100), KWOGetColor(255, 0, 100), 2, 1),
            KWOGetColor(128, 127, 100));
  // Taken as RGB: a system colour's bytes as they stand.
  EXPECT_EQ(KWOCalcProportionColor(clBtnFace, clBlack, 2, 0), 0x00000F);
}

TEST(KWOColorUtilsTest, AlphaPixel) {
  EXPECT_EQ(KWOAlphaPixel(clBlack, clWhite, 0.5), KWOGetColor(128, 128, 128));                      // 127.5 -> 128
  EXPECT_EQ(KWOAlphaPixel(KWOGetColor(0, 1, 2), KWOGetColor(1, 2, 3), 0.5), KWOGetColor(0, 2, 2));  // .5, 1.5, 2.5
  EXPECT_EQ(KWOAlphaPixel(KWOGetColor(10, 20, 30), KWOGetColor(110, 120, 130), 0.25), KWOGetColor(35, 45, 55));
  EXPECT_EQ(KWOAlphaPixel(KWOGetColor(10, 20, 30), KWOGetColor(110, 120, 130), 0), KWOGetColor(10, 20, 30));
  EXPECT_EQ(KWOAlphaPixel(static_cast<TColor>(0x80FFFFFF), clBlack, 0), clWhite);  // the top byte is 0
  EXPECT_EQ(KWOAlphaPixel(clBlack, clWhite, 2.0), clWhite);                        // clamped
}

TEST(KWOColorUtilsTest, FastIntDistance) {
  for (const auto& [dx, dy, d] : {std::tuple{3, 4, 6}, {-3, -4, 6}, {0, 5, 5}, {0, 0, 0}, {10, 10, 14}, {100, 1, 101}})
    EXPECT_EQ(KWOFastIntDistance(dx, dy), d) << dx << ", " << dy;
}

}  // namespace
