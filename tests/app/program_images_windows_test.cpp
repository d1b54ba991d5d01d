// The LED images as the program carries them: each bitmap resource loads, and the LED's surface
// fills put its lit or dark colour on the whole face and its border colour on the whole ground.
#include <gtest/gtest.h>

#include "app/ProgramImages.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"

namespace {

int countOf(TCanvas* canvas, int width, int height, TColor color) {
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) count += canvas->Pixels(x, y) == color;
  return count;
}

TEST(ProgramImagesResourcesTest, TheFillsRecolourTheFaceAndTheGround) {
  constexpr TColor lit = clGreen, ground = static_cast<TColor>(0x123456);
  for (int style = 0; style < LedStyleCount; ++style) {
    for (const bool bordered : {true, false}) {
      const TLedBitmap& b = LedBitmap(style);
      SCOPED_TRACE(bordered ? b.Bordered : b.Borderless);
      TBitmap bitmap;
      bitmap.LoadFromResourceName(GetModuleHandleW(nullptr), bordered ? b.Bordered : b.Borderless);
      ASSERT_EQ(bitmap.Width(), b.Width);
      ASSERT_EQ(bitmap.Height(), b.Height);
      TCanvas* c = bitmap.Canvas();
      const int face = countOf(c, b.Width, b.Height, clLime), silver = countOf(c, b.Width, b.Height, clSilver);
      c->Brush()->SetColor(lit);
      c->FloodFill(b.Width / 2, b.Height / 2, clLime, fsSurface);
      if (!bordered) {
        c->Brush()->SetColor(ground);
        c->FloodFill(0, 0, clSilver, fsSurface);
      }
      EXPECT_EQ(c->Pixels(b.Width / 2, b.Height / 2), lit);
      EXPECT_EQ(countOf(c, b.Width, b.Height, lit), face);
      EXPECT_EQ(countOf(c, b.Width, b.Height, clLime), 0);
      if (!bordered) {
        EXPECT_EQ(c->Pixels(0, 0), ground);
        EXPECT_EQ(countOf(c, b.Width, b.Height, ground), silver);
        EXPECT_EQ(countOf(c, b.Width, b.Height, clSilver), 0);
      }
    }
  }
}

}  // namespace
