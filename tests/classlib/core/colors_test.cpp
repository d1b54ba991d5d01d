/*
 * Checks that colours turn into text and back: known ones by name, others as a dollar sign and
 * eight hexadecimal digits. Names match in any case, and unknown names raise EConvertError.
 */
#include "classlib/core/Colors.h"

#include <gtest/gtest.h>

TEST(ColorsTest, NamesAndNumbers) {
  struct Case {
    TColor color;
    const char* text;
  } cases[] = {
      {clBtnFace, "clBtnFace"},       {clNone, "clNone"},         {clDefault, "clDefault"},
      {clSilver, "clSilver"},         {0x00C08040, "$00C08040"},  {static_cast<TColor>(0x80000019), "$80000019"},
      {PaletteRelative(0x123456), "$02123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ColorToString(c.color), c.text);
    EXPECT_EQ(StringToColor(c.text), c.color);
  }
  EXPECT_EQ(StringToColor("CLBTNFACE"), clBtnFace);
  EXPECT_EQ(StringToColor("clLtGray"), clSilver);
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("clPink"), EConvertError);
  // Nine digits: more than 32 bits can hold.
  EXPECT_THROW(StringToColor("$1FFFFFFFF"), EConvertError);
}
