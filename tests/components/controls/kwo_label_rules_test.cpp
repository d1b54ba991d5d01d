// The labels' window-free rules: option flags, twinkle intervals, when the text rectangle is
// aligned, and the font a rotated caption needs.
#include "components/controls/KWOLabelRules.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelRules, OptionsGiveTheirTextFlags) {
  EXPECT_EQ(KWOLabelOptionsFlags({}), 0u);
  EXPECT_EQ(KWOLabelOptionsFlags({loShowLabelHint}), 0u);
  EXPECT_EQ(KWOLabelOptionsFlags({loPathEllipsis}), 0x4000u);
  EXPECT_EQ(KWOLabelOptionsFlags({loEndEllipsis, loEditControl}), 0xA000u);
}

TEST(LabelRules, TwinkleIntervalsStayWithinTheTimersRange) {
  // A 16-bit interval would turn 70000 ms into 4464 and a negative length into a long one.
  const struct {
    int given, runs;
  } cases[] = {{700, 700}, {70000, 65535}, {65535, 65535}, {0, 1}, {-5, 1}, {1, 1}};
  for (const auto& k : cases) EXPECT_EQ(KWOTwinkleInterval(k.given), k.runs) << k.given;
}

TEST(LabelRules, TextRectangleIsAlignedByTheThreeCases) {
  const struct {
    int angle, tracing;
    TKWOAlignment alignment;
    bool aligned;
  } cases[] = {
      {90, 0, agTopLeft, false},   {90, 0, agTopCenter, true},   {270, 0, agBottomRight, true},
      {0, 2, agTopLeft, true},     {0, 0, agTopLeft, false},     {0, 0, agTopRight, false},
      {0, 0, agCenterLeft, true},  {0, 0, agCenter, true},       {0, 0, agBottomRight, true},
  };
  for (const auto& k : cases)
    EXPECT_EQ(KWOLabelAlignsTextRect(k.angle, k.tracing, k.alignment), k.aligned)
        << k.angle << " " << k.tracing << " " << int(k.alignment);
}

TEST(LabelRules, RotationNeedsATrueTypeFont) {
  using F = TKWORotationFontFix;
  EXPECT_EQ(KWORotationFontFix(false, false, true), F::None);
  EXPECT_EQ(KWORotationFontFix(true, true, true), F::None);
  EXPECT_EQ(KWORotationFontFix(true, false, true), F::CancelRotation);
  EXPECT_EQ(KWORotationFontFix(true, false, false), F::UseArial);
}

}  // namespace
