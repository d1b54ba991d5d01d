// The tab strip's geometry without a window: where the strip and the page area lie, where the close
// and scroll buttons stand, how tabs are laid out in one scrolling row or in several rows (with
// justification), which tab comes first after scrolling, and what lies under a point. The tab
// control (KWOTabControl.h) measures its tabs and hands their widths here.
//
// Widths. A tab's width below 0 means the tab takes no part (a hidden page): it takes no room and is
// skipped by scrolling.
//
// Rows. The first row lies next to the page; further rows move away from it. A single line ends
// before the button area (the close button and the two scroll buttons at the far end); a tab that
// does not fit is left out, except the first, which is clipped to the area.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Sets.h"
#include "classlib/core/Types.h"
#include "classlib/core/TypInfo.h"

#include <span>
#include <vector>

KESTRUM_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
KESTRUM_ENUM(TKWOTabStyle, tsTabs, tsButtons, tsFlatButtons, tsSquareTabs, tsNetTabs)
KESTRUM_ENUM(TKWOTabOption, toCloseButton, toNoTabIfEmpty, toShowBorder, toShowFocusRect, toMouseWheelSupport,
             toShowAccelChar)
using TKWOTabOptions = TSet<TKWOTabOption>;
// The buttons of the strip, and tbkTab for a tab (pressed and hot states).
enum TKWOTabButtonKind { tbkNone, tbkClose, tbkScrollBack, tbkScrollForward, tbkTab };

// Asked before the tab changes; a false AllowChange keeps the current one.
using TTabChangingEvent = TClosure<void(TObject* Sender, bool& AllowChange)>;

inline bool KWOTabsVertical(TTabPosition position) { return position == tpLeft || position == tpRight; }

// One laid-out tab: its index, its row (0 next to the page) and its rectangle in client coordinates.
struct TKWOTabItem {
  int TabIndex = 0;
  int Row = 0;
  TRect Rect;
};

struct TKWOTabStrip {
  TTabPosition Position = tpTop;
  bool MultiLine = false;
  bool RaggedRight = true;
  int OffsetX = 0;
  int OffsetY = 0;
  // The height of every tab (its depth across the strip).
  int TabHeight = 0;
  // Pixels between neighbouring tabs.
  int Gap = 0;
  // Where tabs must end along the strip: the button area's start in a single line, the strip's far
  // edge with several rows.
  int Limit = 0;
  // The tab laid out first (single line: the scroll position; rows: the first tab of the first row).
  int FirstTab = 0;
  int CurrentTab = -1;
};

struct TKWOTabLayout {
  std::vector<TKWOTabItem> Items;
  // Row breaks taken (0 for one row).
  int Rows = 0;
  // Measuring: the strip grown or shrunk to hold the rows.
  TRect Area;
  // Measuring with rows: the first tab of the row that holds the current tab, -1 when not met.
  int CurrentRowStart = -1;
};

// Lays the tabs out in area. Measuring fills no items: it moves the far edge of the area to hold the
// rows and notes the row of the current tab. Painting lays the rows from the page outward and, unless
// RaggedRight, justifies every full row to the limit.
TKWOTabLayout KWOLayoutTabs(const TKWOTabStrip& strip, std::span<const int> widths, const TRect& area, bool measure);

// The room the counted tabs take in one line, gaps between them included.
int KWOTabsWidth(std::span<const int> widths, int gap);
// Where the buttons start along the strip of that length: 20 for the close button, 32 more for the
// scroll buttons when the tabs do not fit; a cut that would leave nothing is skipped. The whole
// length with rows.
int KWOButtonAreaStart(int length, bool multiLine, bool closeButton, int tabsWidth);
// The strip's rectangle in a client area of width x height for tabs of that height.
TRect KWOTabAreaRect(TTabPosition position, int width, int height, int tabHeight, int offsetX, int offsetY);
// The page area: the client rectangle less a margin (4 themed, 2 otherwise), and less the strip.
TRect KWOTabDisplayRect(TTabPosition position, const TRect& client, bool themed, bool showTabs, const TRect& tabArea);
// The 16 x 16 square of a strip button; tbkTab and tbkNone have none.
TRect KWOTabButtonRect(TKWOTabButtonKind kind, TTabPosition position, int width, int height, bool closeButton,
                       bool buttonStyle, const TRect& tabArea);
// The first tab that shows index: 0 when everything fits; else the start of the "page" of tabs
// (runs of the button area's length) that holds it.
int KWOTabFirstShowing(std::span<const int> widths, int gap, int areaStart, int index);
// The first tab after scrolling by delta counted tabs from first; first when there are not enough.
int KWOTabScrolledFirst(std::span<const int> widths, int first, int delta);
// The tab under the point: -1 outside the strip, else the first item holding it.
int KWOTabIndexAt(std::span<const TKWOTabItem> items, const TRect& tabArea, TPoint point);
