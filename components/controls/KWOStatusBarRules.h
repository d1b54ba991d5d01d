// The status bar's rules that need no window, so that they run natively too: where each panel lies
// in the panel area, which panel a point falls on (from the same rectangles the bar paints), and the
// id a new hosted-panel control gets.
#pragma once

#include "classlib/core/Types.h"

#include <span>
#include <vector>

// A panel's place in the row: its gap before it and its width, in pixels.
struct TKWOStatusPanelSpan {
  int Left = 3;
  int Size = 50;
};

// The panels' rectangles in the panel area, in order: each starts after the gaps and widths of the
// ones before it plus its own gap, and is Size wide and as high as the area. With sizeToLast the
// last panel reaches the area's right edge when that lies further right.
std::vector<TRect> KWOStatusPanelRects(const TRect& area, std::span<const TKWOStatusPanelSpan> panels,
                                       bool sizeToLast);
// The index of the panel whose rectangle holds point (left and top edges in, right and bottom out),
// or -1: on a gap, past the last panel or outside the area.
int KWOStatusPanelAt(std::span<const TRect> rects, const TPoint& point);
// The id for a new hosted-panel control: one above the largest in use (ids below 1 count as unused),
// so that no two panels share one however many were removed before.
int KWONewStatusPanelId(std::span<const int> idsInUse);
