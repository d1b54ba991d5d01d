// The group box's and button groups' rules that need no window, so that they run natively too: the
// twelve caption positions, where the caption band and the frame go, what the children lose to the
// caption, and how a button group lays its buttons out in columns, sizes itself and counts its value.
#pragma once

#include "classlib/core/TypInfo.h"
#include "classlib/core/Types.h"
#include "components/graphics/KWOGraph.h"

#include <vector>

// The caption's place: three on each side, in this order (top, left, bottom, right).
KESTRUM_ENUM(TKWOGroupCaptionAlign, gcaTopLeft, gcaTopCenter, gcaTopRight, gcaLeftBottom, gcaLeftCenter, gcaLeftTop,
             gcaBottomLeft, gcaBottomCenter, gcaBottomRight, gcaRightTop, gcaRightCenter, gcaRightBottom)

enum class TKWOCaptionSide { Top, Left, Bottom, Right };
TKWOCaptionSide KWOCaptionSide(TKWOGroupCaptionAlign align);
// The caption's rotation: 0 on the top and bottom, 90 on the left, 270 on the right.
int KWOCaptionAngle(TKWOGroupCaptionAlign align);
// How the caption's text is aligned inside its band.
TKWOAlignment KWOGroupCaptionTextAlign(TKWOGroupCaptionAlign align);

// The caption band and the frame of a width x height group box with a caption h high, CaptionOffset
// pixels from the frame's corner where the position starts at a corner.
struct TKWOGroupBoxLayout {
  TRect Band;
  TRect Frame;
};
TKWOGroupBoxLayout KWOGroupBoxLayout(TKWOGroupCaptionAlign align, int width, int height, int captionHeight,
                                     int captionOffset);
// rect without the caption's band on its side (the children's area).
TRect KWOGroupChildArea(TKWOGroupCaptionAlign align, const TRect& rect, int captionHeight);

// ---- button groups ----

inline constexpr int kKWOMinColumns = 1;
inline constexpr int kKWOMaxColumns = 32;
int KWOClampColumns(int columns);

// What ArrangeButtons needs of the group: its size, the bevel's extent, the caption's height (0
// without a caption), the columns, the left indent, the item height (negative: shared) and the
// number of buttons.
struct TKWOButtonGrid {
  TKWOGroupCaptionAlign Align = gcaTopLeft;
  int Width = 0, Height = 0;
  int BevelExt = 0;
  int CaptionHeight = 0;
  int Columns = 1;
  int ItemOffset = 4;
  int ItemHeight = -1;
  int Count = 0;
};
// The buttons' rectangles in item order: the area inside the bevel and the caption, less a pixel on
// every side; items fill the first column from top to bottom, then the next. A shared item height
// is the area's height less 2 divided by the rows; the first row starts 1 + (item height mod rows)
// div 2 below the area's top.
std::vector<TRect> KWOArrangeButtons(const TKWOButtonGrid& grid);
// The height a group of rows x (itemHeight + 1) takes with its caption and bevel (rows, not items:
// several columns share rows); false without buttons or with an item height below 1.
bool KWOButtonGroupAutoHeight(const TKWOButtonGrid& grid, int& height);

// Check groups: bit i of the value stands for item i. Only items 0 .. 30 have bits; a negative value
// checks nothing.
inline constexpr int kKWOMaxValueItems = 31;
bool KWOValueBit(int value, int item);
// The value of a list of check states (items past the 31st add nothing).
int KWOValueOf(const std::vector<bool>& checked);
// Radio groups: -1 .. count - 1.
int KWOClampItemIndex(int index, int count);
