// The button panel's grid, without a window: how many columns and rows the visible buttons take in an
// area, and the size the panel takes for it.
#pragma once

// The columns fit the area's width (at least 1, at most the buttons); with them all in one row there
// is 1 row, otherwise the rows the area's height gives, brought to the fewest that hold every button.
// Cell sizes below 1 count as 1.
struct TKWOButtonPanelGrid {
  int Columns = 1;
  int Rows = 1;
};
TKWOButtonPanelGrid KWOButtonPanelGrid(int areaWidth, int areaHeight, int buttonWidth, int buttonHeight,
                                       int visibleButtons);
