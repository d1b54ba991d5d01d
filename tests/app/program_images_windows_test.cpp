// The LED images as the program carries them: each bitmap resource loads in its style's size, with
// the lime face and, borderless, the silver ground that the LED paints over (the LED's own pixels
// are tested with the window, tests/app/main_form_test.cpp).
#include <gtest/gtest.h>

#include "app/ProgramImages.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"

namespace {

TEST(ProgramImagesResourcesTest, EachLampLoadsWithItsFaceAndGround) {
  for (int style = 0; style < LedStyleCount; ++style) {
    for (const bool bordered : {true, false}) {
      const TLedBitmap& b = LedBitmap(style);
      SCOPED_TRACE(bordered ? b.Bordered : b.Borderless);
      TBitmap bitmap;
      bitmap.LoadFromResourceName(GetModuleHandleW(nullptr), bordered ? b.Bordered : b.Borderless);
      ASSERT_EQ(bitmap.Width(), b.Width);
      ASSERT_EQ(bitmap.Height(), b.Height);
      EXPECT_EQ(bitmap.Canvas()->Pixels(b.Width / 2, b.Height / 2), clLime);
      if (!bordered) {
        EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clSilver);
      }
    }
  }
}

}  // namespace
