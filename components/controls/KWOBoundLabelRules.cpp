// The bound label's placement.
#include "components/controls/KWOBoundLabelRules.h"

// Turns the host's rectangle and the label's size into the label's bounds: sync stretches one
// dimension to the host's, then the position picks the corner.
TRect KWOBoundLabelBounds(TLabelPosition position, int spacing, bool sync, const TRect& host, TSize labelSize) {
  int width = labelSize.cx, height = labelSize.cy;
  if (sync) {
    if (position == lpAbove || position == lpBelow) width = host.Width();
    else height = host.Height();
  }
  TPoint p;
  switch (position) {
    // A label 13 high at spacing 3 above a host with Top 40 gets Top 24 and Bottom 37.
    case lpAbove: p = {host.Left, host.Top - labelSize.cy - spacing}; break;
    case lpBelow: p = {host.Left, host.Bottom + spacing}; break;
    case lpLeft: p = {host.Left - labelSize.cx - spacing, host.Top}; break;
    case lpRight: p = {host.Right + spacing, host.Top}; break;
  }
  return TRect(p.x, p.y, p.x + width, p.y + height);
}
