// The button panel's grid: the worked example, one column, a single row, no buttons, and cells below
// a pixel.
#include "components/controls/KWOButtonPanelRules.h"

#include <gtest/gtest.h>

namespace {

TEST(ButtonPanelRules, TheGridHoldsEveryVisibleButtonInTheFewestRows) {
  struct Case {
    int width, height, buttonWidth, buttonHeight, visible;
    int columns, rows;
  };
  const Case cases[] = {
      {45, 20, 20, 20, 5, 2, 3},   // five buttons 45 pixels wide: 2 columns, 3 rows
      {45, 100, 20, 20, 5, 2, 3},  // a taller area does not add rows
      {45, 61, 20, 20, 4, 2, 2},   // one button hidden
      {15, 200, 20, 20, 3, 1, 3},  // one column, never more rows than buttons
      {200, 20, 20, 20, 3, 3, 1},  // one row
      {200, 20, 20, 20, 0, 1, 1},  // no buttons
      {45, 20, 0, -5, 5, 5, 1},    // cells below a pixel are a pixel
  };
  for (const Case& c : cases) {
    const TKWOButtonPanelGrid grid = KWOButtonPanelGrid(c.width, c.height, c.buttonWidth, c.buttonHeight, c.visible);
    EXPECT_EQ(grid.Columns, c.columns) << c.width << " x " << c.height << ", " << c.visible;
    EXPECT_EQ(grid.Rows, c.rows) << c.width << " x " << c.height << ", " << c.visible;
  }
}

}  // namespace
