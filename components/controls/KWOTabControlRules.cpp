// The tab strip's geometry.
#include "components/controls/KWOTabControlRules.h"

#include <algorithm>

namespace {

// A tab's rectangle at position `along` of row coordinate `across`.
TRect tabRect(TTabPosition position, int along, int across, int length, int depth) {
  // On a left or right strip the tabs run downwards, so the two axes swap: along 2, across 5,
  // length 40, depth 20 gives (5, 2, 25, 42) instead of (2, 5, 42, 25).
  if (KWOTabsVertical(position)) return TRect(across, along, across + depth, along + length);
  return TRect(along, across, along + length, across + depth);
}

// Stretches the items of the last row so that it ends at the limit: each grows by an equal share of
// the room left, and moves by the shares of those before it.
void justifyRow(std::vector<TKWOTabItem>& items, int row, int position, int limit, bool vertical) {
  int count = 0;
  // The row is found by counting back from the end, so this must run before an item of the next
  // row is pushed.
  for (auto it = items.rbegin(); it != items.rend() && it->Row == row; ++it) ++count;
  // A row can close with no items when the first tab visited is already wider than the limit;
  // returning here avoids a division by zero.
  if (count == 0) return;
  // position is where the next tab would have started. With limit 200, position 170 and three tabs
  // each gets 10: the second moves by 10, the third by 20. The remainder of the division is not
  // handed out.
  const int extra = (limit - position) / count;
  const std::size_t first = items.size() - static_cast<std::size_t>(count);
  for (int j = 0; j < count; ++j) {
    TRect& r = items[first + static_cast<std::size_t>(j)].Rect;
    if (vertical) {
      r.Top += j * extra;
      r.Bottom += (j + 1) * extra;
      // Tabs after the first stop 2 pixels short of the limit. In the example above, with no gap,
      // the third tab would end at 200 and is cut to 198.
      if (j > 0) r.Bottom = std::min(r.Bottom, limit - 2);
    } else {
      r.Left += j * extra;
      r.Right += (j + 1) * extra;
      if (j > 0) r.Right = std::min(r.Right, limit - 2);
    }
  }
}

}  // namespace

TKWOTabLayout KWOLayoutTabs(const TKWOTabStrip& strip, std::span<const int> widths, const TRect& area, bool measure) {
  TKWOTabLayout layout;
  layout.Area = area;
  const TTabPosition position = strip.Position;
  const bool vertical = KWOTabsVertical(position);
  const int h = strip.TabHeight;
  // The row coordinate and its step from one row to the next.
  int across = 0, step = 0;
  if (measure) {
    step = h + 1;
    switch (position) {
      case tpTop: across = strip.OffsetY + 2; break;
      case tpBottom: across = area.Top + strip.OffsetY + 2; break;
      case tpLeft: across = strip.OffsetX + 2; break;
      case tpRight: across = area.Left + strip.OffsetX + 2; break;
    }
  } else {
    switch (position) {
      case tpTop: across = area.Bottom - h, step = -h; break;
      case tpBottom: across = area.Top, step = h + 1; break;
      case tpLeft: across = area.Right - h, step = -1 - h; break;
      case tpRight: across = area.Left, step = h + 1; break;
    }
  }
  const int start = vertical ? strip.OffsetY + 2 : strip.OffsetX + 2;
  int along = start;
  const int n = static_cast<int>(widths.size());
  // An index out of range is pulled to the nearest tab. Without tabs this gives 0, which is not
  // read because the loop below does not run.
  int i = std::clamp(strip.FirstTab, 0, std::max(n - 1, 0));
  int rowStart = i;
  int rows = 0;
  const auto newRow = [&] {
    // The finished row is justified while rows still holds its number and along still holds its
    // end; both change just below.
    if (!measure && !strip.RaggedRight) justifyRow(layout.Items, rows, along, strip.Limit, vertical);
    across += step;
    along = start;
    ++rows;
  };
  // stepIndex counts visits and i names the tab, so each tab is met at most once. With rows, five
  // tabs and FirstTab 3 the order is 3, 4, 0, 1, 2.
  for (int stepIndex = 0; stepIndex < n; ++stepIndex) {
    if (widths[i] >= 0) {
      int w = widths[i];
      // Only the tab's own width has to fit; the gap after it may reach past the limit.
      if (along + w > strip.Limit) {
        if (!strip.MultiLine) {
          if (stepIndex != 0) break;
          w = strip.Limit;
        } else {
          newRow();
          rowStart = i;
        }
      }
      if (!measure) layout.Items.push_back({i, rows, tabRect(position, along, across, w, h)});
      else if (strip.MultiLine && i == strip.CurrentTab) layout.CurrentRowStart = rowStart;
      along += w + strip.Gap;
    }
    if (++i == n) {
      if (!strip.MultiLine) break;
      i = 0;
      // When painting, going round from the last tab to tab 0 starts a new row; measuring carries
      // on in the same one. The test on stepIndex prevents an empty row after the last visit.
      if (!measure && stepIndex + 1 < n) newRow();
    }
  }
  // newRow justifies a row only when the next one begins, so the last row is done here. With no
  // break taken, the single row keeps its natural widths.
  if (!measure && strip.MultiLine && !strip.RaggedRight && rows > 0)
    justifyRow(layout.Items, rows, along, strip.Limit, vertical);
  layout.Rows = rows;
  // across is the start of the last row, so one more step gives the depth. On top with height 20,
  // no offset and one break: 2 + 21 + 21 = 44 becomes Bottom.
  if (measure) {
    TRect& r = layout.Area;
    switch (position) {
      case tpTop: r.Bottom = across + step; break;
      // The outer edge stays put and the edge by the page moves. With Top 100, Bottom 122, height
      // 20 and one break, across + step is 144, the depth 44 and the new Top 78.
      case tpBottom: r.Top = r.Bottom - (across + step - r.Top); break;
      case tpLeft: r.Right = across + step; break;
      case tpRight: r.Left = r.Right - (across + step - r.Left); break;
    }
  }
  return layout;
}

// Hidden tabs add neither width nor gap: widths 50, -1, 30 with gap 4 give 84.
int KWOTabsWidth(std::span<const int> widths, int gap) {
  int sum = 0, count = 0;
  for (int w : widths)
    if (w >= 0) sum += w, ++count;
  // As the layout advances: a gap between each two neighbours.
  return count > 0 ? sum + (count - 1) * gap : 0;
}

int KWOButtonAreaStart(int length, bool multiLine, bool closeButton, int tabsWidth) {
  if (multiLine) return length;
  int l = length;
  if (closeButton && l - 20 > 0) l -= 20;
  // The test uses the length already cut for the close button, and an exact fit counts as too
  // wide. Length 200 with a close button and tabs of 190 gives 180, then 148.
  if (tabsWidth >= l && l - 32 > 0) l -= 32;
  return l;
}

TRect KWOTabAreaRect(TTabPosition position, int width, int height, int tabHeight, int offsetX, int offsetY) {
  switch (position) {
    case tpTop: return TRect(0, 0, width, tabHeight + offsetY + 2);
    case tpBottom: return TRect(0, height - (tabHeight + 2 + offsetY), width, height);
    case tpLeft: return TRect(0, 0, tabHeight + offsetX + 2, height);
    case tpRight: return TRect(width - 2 - tabHeight - offsetX, 0, width, height);
  }
  return TRect();
}

TRect KWOTabDisplayRect(TTabPosition position, const TRect& client, bool themed, bool showTabs, const TRect& tabArea) {
  const int d = themed ? 4 : 2;
  TRect r(client.Left + d, client.Top + d, client.Right - d, client.Bottom - d);
  if (!showTabs) return r;
  switch (position) {
    case tpTop: r.Top = tabArea.Bottom + d; break;
    case tpBottom: r.Bottom = tabArea.Top - d; break;
    case tpLeft:
      r.Left = tabArea.Right + d;
      r.Right -= tabArea.Left;
      break;
    case tpRight: r.Right = tabArea.Left - d; break;
  }
  return r;
}

TRect KWOTabButtonRect(TKWOTabButtonKind kind, TTabPosition position, int width, int height, bool closeButton,
                       bool buttonStyle, const TRect& tabArea) {
  if (kind == tbkNone || kind == tbkTab) return TRect();
  // Counted from the far end the order is close, forward, back. With width 200 and a close button
  // they start at 182, 166 and 150, beyond the tab limit of 148 from KWOButtonAreaStart.
  int p = KWOTabsVertical(position) ? height - 2 : width - 2;
  if (closeButton) p -= 16;
  if (kind == tbkScrollBack) p -= 32;
  if (kind == tbkScrollForward) p -= 16;
  TPoint at;
  switch (position) {
    case tpTop: at = TPoint(p, tabArea.Bottom - 16 - (buttonStyle ? 4 : 2)); break;
    case tpBottom: at = TPoint(p, tabArea.Top + 2 + (buttonStyle ? 2 : 0)); break;
    case tpLeft: at = TPoint(tabArea.Right - 18, p); break;
    case tpRight: at = TPoint(tabArea.Left + 2, p); break;
  }
  return TRect(at.x, at.y, at.x + 16, at.y + 16);
}

int KWOTabFirstShowing(std::span<const int> widths, int gap, int areaStart, int index) {
  if (KWOTabsWidth(widths, gap) < areaStart) return 0;
  int pageStart = 0, sum = 0;
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
    if (widths[i] < 0) continue;
    // Each tab is counted with its gap. Widths 60, 60, 60 without gap in an area of 130 put tabs 0
    // and 1 on one page and start the next at tab 2.
    if (sum + widths[i] + gap > areaStart) {
      pageStart = i;
      sum = 0;
    }
    sum += widths[i] + gap;
    if (i == index) return pageStart;
  }
  // A hidden tab or an index out of range is not met in the loop and gives 0.
  return 0;
}

int KWOTabScrolledFirst(std::span<const int> widths, int first, int delta) {
  if (delta == 0) return first;
  const int n = static_cast<int>(widths.size());
  const int stepBy = delta < 0 ? -1 : 1;
  const int wanted = delta < 0 ? -delta : delta;
  int counted = 0;
  // first itself is not counted. With widths 50, -1, 40, 30, scrolling from 0 by 2 gives 3; by 5
  // it stays at 0 rather than going part of the way.
  for (int i = first + stepBy; i >= 0 && i < n; i += stepBy) {
    if (widths[i] < 0) continue;
    if (++counted == wanted) return i;
  }
  return first;
}

int KWOTabIndexAt(std::span<const TKWOTabItem> items, const TRect& tabArea, TPoint point) {
  // Outside the strip nothing is hit, even where an item's rectangle reaches past the edge.
  if (!tabArea.Contains(point)) return -1;
  for (const TKWOTabItem& item : items)
    if (item.Rect.Contains(point)) return item.TabIndex;
  return -1;
}
