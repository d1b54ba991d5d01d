// The portable cores of the gradients: colour lists and the band of each colour in the ten styles.
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOGraphUtils.h"

#include <cmath>

using kwo_graph_detail::ClampedRect;
using kwo_graph_detail::ClampToInt;

namespace {

// Shifts of 0, 8 and 16 pick red, green and blue; the mask drops the top byte.
int channel(TColor color, int shift) { return (static_cast<int>(color) >> shift) & 0xFF; }

// Takes 64-bit coordinates so that doubled offsets can exceed the int range before they are
// clamped.
TPoint clampedPoint(std::int64_t x, std::int64_t y) { return TPoint(ClampToInt(x), ClampToInt(y)); }

}  // namespace

TColor KWOGradientGetColor(TColor start, TColor end, int position, int count) {
  // A count of 0 would divide by zero below, so the start colour is returned, cut to its 24 colour
  // bits.
  if (count == 0) return static_cast<TColor>(static_cast<std::uint32_t>(start) & 0xFFFFFF);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::int64_t s = channel(start, shift), e = channel(end, shift);
    // Trunc of the exact quotient, which is what the integer division gives.
    const std::int64_t v = s + (e - s) * position / count;
    out |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(v)) << shift;
  }
  return static_cast<TColor>(out);
}

void KWOGradientCreateColorList(TColor start, TColor end, std::uint16_t count, bool clear, TKWOColorList* list) {
  if (!list) return;
  if (clear) list->clear();
  if (count == 0) return;
  const TColor s = ColorToRGB(start), e = ColorToRGB(end);
  const int n = count - 1;
  if (n == 0) {
    // One colour: the start colour (MulDiv would divide by zero here).
    if (clear) list->push_back(static_cast<TColor>(static_cast<std::uint32_t>(s) & 0xFFFFFF));
    return;
  }
  list->reserve(list->size() + count);
  // Appending skips the start colour, so chained gradients do not repeat the colour where they
  // join: a count of 3 adds three entries after a clear, but two otherwise.
  for (int i = clear ? 0 : 1; i <= n; ++i) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int sc = channel(s, shift), ec = channel(e, shift);
      out |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(sc + KWOMulDiv(i, ec - sc, n))) << shift;
    }
    list->push_back(static_cast<TColor>(out));
  }
}

TKWOGradientBand KWOGradientBand(TKWOGradientStyle style, int width, int height, int n, int i) {
  TKWOGradientBand band;
  if (n <= 0) return band;
  const std::int64_t W = width, H = height;
  // The starting shape (l, t, r, b) of the style.
  std::int64_t l = 0, t = 0, r = W, b = H;
  switch (style) {
    case gstHorizontal:
    case gstVertical: break;
    case gstSquare:
    case gstElliptic:
      l = r = W / 2;
      t = b = H / 2;
      break;
    case gstTopLeft:
    case gstTopLeftDiagonal:
      l = 0;
      t = 0;
      r = 1;
      b = 1;
      break;
    case gstTopRight:
      l = W;
      t = 1;
      r = W + 1;
      b = 0;
      break;
    case gstBottomLeft:
      l = 1;
      t = H;
      r = 0;
      b = H + 1;
      break;
    case gstBottomRight:
      l = W;
      t = H;
      r = W + 1;
      b = H + 1;
      break;
    case gstTopRightDiagonal:
      l = W;
      t = 0;
      r = W + 1;
      b = 0;
      break;
  }
  // Growth up to the end of band i; the last one, i = n - 1, reaches the full width and height.
  // Outside the two strip styles bands grow from a fixed start and overlap, so they must be
  // painted from the largest i down.
  const std::int64_t dx = KWOMulDiv(i + 1, width, n), dy = KWOMulDiv(i + 1, height, n);
  switch (style) {
    // Each strip starts where the previous one ends, so rounding leaves no gaps: width 100 in 4
    // bands puts band 1 at 25 to 50.
    case gstHorizontal: band.Rect = ClampedRect(l + KWOMulDiv(i, width, n), t, l + dx, b); break;
    case gstVertical: band.Rect = ClampedRect(l, t + KWOMulDiv(i, height, n), r, t + dy); break;
    // The extra 2 makes up for halves lost on odd sizes; at width 101 the right side would
    // otherwise stop at 100.
    case gstSquare: band.Rect = ClampedRect(l - dx / 2, t - dy / 2, l + dx / 2 + 2, t + dy / 2 + 2); break;
    case gstElliptic: {
      // Dividing by 1.4, just under the square root of 2, makes the last ellipse enclose the
      // rectangle's corners.
      const std::int64_t a = std::llround(std::nearbyint(static_cast<double>(dx) / 1.4));
      const std::int64_t e = std::llround(std::nearbyint(static_cast<double>(dy) / 1.4));
      band.Shape = TKWOBandShape::Ellipse;
      band.Rect = ClampedRect(l - a, t - e, l + a, t + e);
      break;
    }
    // The corner styles: the rectangles of gstTopRight and gstBottomLeft start inverted; every
    // band is normalised, so that all four corners paint alike.
    case gstTopLeft: band.Rect = ClampedRect(l, t, r + dx, b + dy); break;
    // For 100 by 40 in 4 bands, band 0 is (75,11,101,0), normalised below to (75,0,101,11).
    case gstTopRight: band.Rect = ClampedRect(l - dx, t + dy, r, b); break;
    case gstBottomLeft: band.Rect = ClampedRect(l + dx, t - dy, r, b); break;
    case gstBottomRight: band.Rect = ClampedRect(l - dx, t - dy, r, b); break;
    case gstTopLeftDiagonal:
      band.Shape = TKWOBandShape::Polygon;
      band.Points[0] = clampedPoint(l, t);
      // The slanted edge runs from here to the next point. Doubling is needed because an edge from
      // (W,0) to (0,H) would leave the far half uncovered.
      band.Points[1] = clampedPoint(l + 2 * dx, t);
      band.Points[2] = clampedPoint(l, b + 2 * dy);
      band.Points[3] = clampedPoint(l - 2 * dx, b + 2 * dy);
      break;
    case gstTopRightDiagonal:
      band.Shape = TKWOBandShape::Polygon;
      // Mirrors the other diagonal about the right side.
      band.Points[0] = clampedPoint(r, t);
      band.Points[1] = clampedPoint(r - 2 * dx, t);
      band.Points[2] = clampedPoint(r, b + 2 * dy);
      band.Points[3] = clampedPoint(r + 2 * dx, b + 2 * dy);
      break;
  }
  band.Rect = band.Rect.Normalized();
  return band;
}
