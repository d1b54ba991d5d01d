// The status bar's window-free rules.
#include "components/controls/KWOStatusBarRules.h"

#include <algorithm>

// Walks the row with x as a running cursor. Left is the gap after the previous panel, not a
// position: in an area starting at 0, two panels with gap 3 and size 50 cover 3 to 53 and 56 to
// 106.
std::vector<TRect> KWOStatusPanelRects(const TRect& area, std::span<const TKWOStatusPanelSpan> panels,
                                       bool sizeToLast) {
  std::vector<TRect> rects;
  rects.reserve(panels.size());
  int x = area.Left;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    x += panels[i].Left;
    int right = x + panels[i].Size;
    // Taking the larger edge means a last panel already past the area keeps its full width.
    if (sizeToLast && i + 1 == panels.size()) right = std::max(right, area.Right);
    rects.push_back(TRect(x, area.Top, right, area.Bottom));
    x += panels[i].Size;
  }
  return rects;
}

int KWOStatusPanelAt(std::span<const TRect> rects, const TPoint& point) {
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const TRect& r = rects[i];
    if (point.x >= r.Left && point.x < r.Right && point.y >= r.Top && point.y < r.Bottom) return static_cast<int>(i);
  }
  return -1;
}

int KWONewStatusPanelId(std::span<const int> idsInUse) {
  // Starting from 0 gives an empty list the id 1.
  int largest = 0;
  for (const int id : idsInUse) largest = std::max(largest, id);
  return largest + 1;
}
