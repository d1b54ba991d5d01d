#include "classlib/visual/Graphics.h"

#include <gtest/gtest.h>

TEST(FontTest, FontsWithOneDescriptionShareOneHandle) {
  TFont a, b;
  a.SetName("Tahoma");
  b.SetName("Tahoma");
  EXPECT_EQ(a.Handle(), b.Handle());
}
