// The button panel's grid.
#include "components/controls/KWOButtonPanelRules.h"

#include <algorithm>

// Settles the columns from the width first, then starts from the rows the height allows and
// corrects them.
TKWOButtonPanelGrid KWOButtonPanelGrid(int areaWidth, int areaHeight, int buttonWidth, int buttonHeight,
                                       int visibleButtons) {
  const int width = std::max(buttonWidth, 1), height = std::max(buttonHeight, 1);
  const int v = std::max(visibleButtons, 0);
  TKWOButtonPanelGrid grid;
  grid.Columns = std::max(std::min(areaWidth / width, v), 1);
  if (grid.Columns >= v) return grid;
  int rows = areaHeight / height;
  if (grid.Columns == 1 && rows > v) rows = v;
  // Seven buttons in 3 columns with height for 5 rows go down to 2 rows, then up to 3.
  rows = std::max(rows, 1);
  while (rows > 1 && grid.Columns * rows > v) --rows;
  while (grid.Columns * rows < v) ++rows;
  grid.Rows = rows;
  return grid;
}
