// The window-free rules of the control bases.
#include "components/controls/KWOControlRules.h"

// Works on plain coordinates and enums, with no state shared between the three functions. The hit
// test settles top or bottom first, so a corner wins over a side, and its strict comparisons leave
// a point on an inner edge at 0.
int KWOControlSizingHitTest(const void*, TPoint p, const TRect& r, int border) {
  const int left = r.Left + border, top = r.Top + border, right = r.Right - border, bottom = r.Bottom - border;
  // With r = (0, 0, 100, 50) and border 4, point (98, 48) lies beyond right 96 and bottom 46,
  // which gives the bottom right corner.
  if (p.y > bottom) return p.x > right ? kKWOHitBottomRight : p.x < left ? kKWOHitBottomLeft : kKWOHitBottom;
  if (p.y < top) return p.x > right ? kKWOHitTopRight : p.x < left ? kKWOHitTopLeft : kKWOHitTop;
  return p.x > right ? kKWOHitRight : p.x < left ? kKWOHitLeft : 0;
}

std::array<TRect, 4> KWOFlatBevelStrips(int width, int height, int e1, int e2) {
  return {TRect(0, 0, width, e1), TRect(0, e1, e1, height), TRect(e1, height - e2 - 1, width, height),
          TRect(width - e2, e1, width, height - e2)};
}

TKWOCaretShape KWOCaretShape(TKWOCaretStyles style, TKWOCaretBitmap bitmapMode, int width, int height,
                             int textHeight) {
  switch (style) {
    case csBlock:
    case csUnderBlock: return {TKWOCaretShape::Solid, width, height};
    case csUnder:
    case csOver: return {TKWOCaretShape::Solid, width, 1};
    case csBitmap:
      switch (bitmapMode) {
        case cbTile: return {TKWOCaretShape::TiledBitmap, width, height};
        case cbStretch: return {TKWOCaretShape::StretchedBitmap, width, height};
        default: return {TKWOCaretShape::Bitmap, 0, 0};
      }
    default: return {TKWOCaretShape::Solid, 1, textHeight};
  }
}
