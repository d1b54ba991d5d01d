// The arithmetic of the caption routines (KWOCaptionLayout.h).
#include "components/graphics/KWOCaptionLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// Computes the geometry of captions: aligned rectangles, the passes that build a 3D look, offsets
// for turned text, and the places of text, glyph, arrow and focus frame. Nothing is drawn and no
// state is kept; results depend on the arguments alone. KWOPlaceGlyphAndText arranges text and
// glyph as one block, aligns that block with KWOAlignRect, then carves the arrow out of it and
// derives the focus frame last. The depths KWO3DTextExtra returns mirror the RightLess values of
// KWOTextPasses, so the two change together.
void KWOAlignRect(TKWOAlignment alignment, const TRect& inner, const TRect& outer, TRect& result) {
  const int w = inner.Width(), h = inner.Height();
  // The alignment counts row by row through a 3 by 3 grid: 5 gives row 1, column 2, the middle
  // right. An inner rectangle larger than the outer gets negative offsets when centred or set to
  // the far edge.
  const int row = static_cast<int>(alignment) / 3, column = static_cast<int>(alignment) % 3;
  const int dy = row == 0 ? 0 : row == 1 ? (outer.Height() - h) / 2 : outer.Height() - h;
  const int dx = column == 0 ? 0 : column == 1 ? (outer.Width() - w) / 2 : outer.Width() - w;
  result = TRect(outer.Left + dx, outer.Top + dy, outer.Left + dx + w, outer.Top + dy + h);
}

// Puts the row in steps of 4 and the column in the low bits: 5 becomes 1 * 4 + 2 = 6, and 8
// becomes 10.
std::uint32_t KWOAlignmentTextFormat(TKWOAlignment alignment) {
  const auto a = static_cast<std::uint32_t>(alignment);
  return a / 3 * 4 + a % 3;
}

// ---- 3D styles ----

TKWOTextPasses KWOTextPasses(TKWOThreeDStyle style, int lightDepth, int shadowDepth,
                             TKWOThreeDOrientation orientation) {
  using C = TKWOPassColor;
  // Offsets read as moves from the pass before, so they add up. With ld 1 and sd 2, tdSunkenShadow
  // puts the shadow at 0, the light at 3 and the text at 2; tdRaisedShadow puts them at 3, 0 and
  // 1.
  const int ld = lightDepth, sd = shadowDepth, both = ld + sd;
  TKWOTextPasses p;
  switch (style) {
    case tdSunken:
      p.RightLess = ld;
      p.Passes = {{ld, ld, C::Light}, {-ld, -ld, C::Text}};
      break;
    case tdRaised:
      p.RightLess = ld;
      p.Passes = {{0, 0, C::Light}, {ld, ld, C::Text}};
      break;
    case tdSunkenShadow:
    case tdPColorSunken:
      p.RightLess = both;
      p.Passes = {{0, 0, C::Shadow}, {both, both, C::Light}, {-ld, -ld, C::Text}};
      break;
    case tdRaisedShadow:
    case tdPColorRaised:
      p.RightLess = both;
      p.Passes = {{both, both, C::Shadow}, {-both, -both, C::Light}, {ld, ld, C::Text}};
      break;
    case tdShadow:
      p.RightLess = sd;
      p.Passes = {{sd, sd, C::Shadow}, {-sd, -sd, C::Text}};
      break;
    case tdOutline:
      // An outline has no passes, only an offset and a width; a depth of 3 gives offset 1 and
      // width 3.
      p.Outline = true;
      p.OutlineOffset = sd / 2;
      p.OutlineWidth = sd;
      break;
    case tdExtrude:
    case tdExtrudeEnh: {
      int dx = sd, dy = sd;
      switch (orientation) {
        case toBottomLeft:
          dy = -sd;
          // An axis that runs backwards starts at sd + 1, so that it ends at 1 instead of going
          // negative: with sd 3, y goes 3, 2, 1 while x goes 1, 2, 3.
          p.MoveY = sd + 1;
          break;
        case toBottomRight:
          dx = dy = -sd;
          p.MoveX = p.MoveY = sd + 1;
          break;
        case toTopRight:
          dx = -sd;
          p.MoveX = sd + 1;
          break;
        default:
          break;
      }
      p.Steps = std::max(std::abs(dx), std::abs(dy));
      const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
      // The last number of each pass falls to 0 at the pass nearest the text: 2, 1, 0 for three
      // steps. With a depth of 0 the loop adds nothing and only the text remains.
      for (int k = p.Steps; k >= 1; --k)
        p.Passes.push_back({sx, sy, style == tdExtrude ? C::Shadow : C::Gradient, k - 1});
      // A zero move lays the text over the last extrusion pass, so it must come last.
      p.Passes.push_back({0, 0, C::Text});
      break;
    }
    default:
      p.Passes = {{0, 0, C::Text}};
      break;
  }
  return p;
}

int KWO3DTextExtra(TKWOThreeDStyle style, int lightDepth, int shadowDepth) {
  switch (style) {
    case tdSunken:
    case tdRaised: return lightDepth;
    case tdSunkenShadow:
    case tdRaisedShadow:
    case tdPColorSunken:
    case tdPColorRaised: return lightDepth + shadowDepth;
    case tdShadow: return shadowDepth;
    default: return 0;
  }
}

// Outline and extrusion, for which KWO3DTextExtra gives 0, count with the shadow depth here.
int KWO3DCalcExtra(TKWOThreeDStyle style, int lightDepth, int shadowDepth) {
  switch (style) {
    case tdOutline:
    case tdExtrude:
    case tdExtrudeEnh: return shadowDepth;
    default: return KWO3DTextExtra(style, lightDepth, shadowDepth);
  }
}

// ---- Rotation ----

namespace {

double radians(int angle) { return angle * std::numbers::pi / 180.0; }
// Under the default rounding mode halves go to the even number: 2.5 becomes 2, 3.5 becomes 4.
int roundToInt(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// Angles turn counterclockwise, and y is negated because it grows downward: 90 degrees and a
// distance of 10 give (0, -10).
TPoint KWORotatedOffset(int angle, double d) {
  return TPoint(roundToInt(std::cos(radians(angle)) * d), -roundToInt(std::sin(radians(angle)) * d));
}

// The step to the next line, at right angles to the baseline: for height 12 it is (0, 12) at 0
// degrees and (12, 0) at 90.
TPoint KWORotatedLineStep(int angle, int height) {
  return TPoint(roundToInt(std::sin(radians(angle)) * height), roundToInt(std::cos(radians(angle)) * height));
}

TPoint KWORotatedTextOrigin(int angle, TSize text) {
  const double c = std::cos(radians(angle)), s = std::sin(radians(angle));
  // Starting from 0 counts the reference corner itself. A 40 by 10 text at 90 degrees reaches up
  // to y = -40 and never left of 0, so its origin becomes (0, 40).
  double minX = 0, minY = 0;
  // The corners of the text from its reference point, turned (y grows downward on the screen).
  for (const auto& [x, y] : {std::pair<double, double>{text.cx, 0}, {0.0, static_cast<double>(text.cy)},
                              {static_cast<double>(text.cx), static_cast<double>(text.cy)}}) {
    minX = std::min(minX, x * c + y * s);
    minY = std::min(minY, y * c - x * s);
  }
  return TPoint(roundToInt(-minX), roundToInt(-minY));
}

// ---- Glyph, text and arrow ----

int KWOGlyphTextSpacing(bool hasGlyph, bool hasText, int spacing) { return hasGlyph && hasText ? spacing : 0; }

namespace {

TRect grown(TRect r, int n) { return r.Inflate(n, n); }

// The smallest rectangle holding both; an empty one counts as absent.
TRect unionOf(const TRect& a, const TRect& b) {
  // Without these tests an empty rectangle at 0, 0 would stretch the union to the origin.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom));
}

}  // namespace

TKWOGlyphTextPlaces KWOPlaceGlyphAndText(const TKWOGlyphTextItems& items) {
  const int tw = items.Text.cx, th = items.Text.cy;
  const int gw = items.HasGlyph ? items.Glyph.cx : 0, gh = items.HasGlyph ? items.Glyph.cy : 0;
  const int spacing = KWOGlyphTextSpacing(items.HasGlyph, items.HasText, items.Spacing);
  // An arrow of size 4 is 7 wide and 4 high; with an indent of 3 it takes 10.
  const int arrowWidth = items.Arrow ? items.ArrowSize * 2 - 1 + items.ArrowIndent : 0;
  const bool arrowOnText = items.ArrowPosition == apRightText || items.ArrowPosition == apLeftText;
  // The widths with the arrow beside one of them.
  const int textWidth = tw + (arrowOnText ? arrowWidth : 0), glyphWidth = gw + (arrowOnText ? 0 : arrowWidth);

  // Relies on the enum declaring the four side-by-side arrangements first, with taRightTop the
  // last of them.
  const bool sideBySide = items.Arrange <= taRightTop;
  int blockWidth, blockHeight, textOffset, glyphOffset;
  if (sideBySide) {
    blockHeight = std::max(th, gh);
    blockWidth = textWidth + spacing + glyphWidth;
    textOffset = (blockHeight - th) / 2;
    glyphOffset = (blockHeight - gh) / 2;
  } else {
    blockWidth = std::max(textWidth, glyphWidth);
    blockHeight = th + spacing + gh;
    textOffset = (blockWidth - textWidth) / 2;
    glyphOffset = (blockWidth - glyphWidth) / 2;
  }
  TPoint text, glyph;
  switch (items.Arrange) {
    case taLeft: text = {0, textOffset}, glyph = {textWidth + spacing, glyphOffset}; break;
    case taLeftTop: text = {0, textOffset}, glyph = {textWidth + spacing, 0}; break;
    case taRight: glyph = {0, glyphOffset}, text = {glyphWidth + spacing, textOffset}; break;
    case taRightTop: glyph = {0, 1}, text = {glyphWidth + spacing, textOffset}; break;
    case taTop: text = {textOffset, 0}, glyph = {glyphOffset, th + spacing}; break;
    case taTopLeft: text = {textOffset, 0}, glyph = {0, th + spacing}; break;
    case taBottom: glyph = {glyphOffset, 0}, text = {textOffset, gh + spacing}; break;
    default: glyph = {0, 0}, text = {textOffset, gh + spacing}; break;  // taBottomLeft
  }

  TRect block;
  KWOAlignRect(items.Alignment, TRect(0, 0, blockWidth, blockHeight), items.Rect, block);
  const bool autoSize = items.Styles.Contains(dtAutoSize);
  // The caller's offset moves the block only when the size is not automatic.
  if (!autoSize) block.Offset(items.OffsetX, items.OffsetY);
  TRect textBox(block.Left + text.x, block.Top + text.y, block.Left + text.x + textWidth, block.Top + text.y + th);
  TRect glyphBox(block.Left + glyph.x, block.Top + glyph.y, block.Left + glyph.x + glyphWidth,
                 block.Top + glyph.y + gh);

  TKWOGlyphTextPlaces places;
  // The arrow stands at the indent beside what it belongs to, which keeps its own width.
  TRect& withArrow = arrowOnText ? textBox : glyphBox;
  // The box was widened for the arrow and now gives that width back. For a text 40 wide and an
  // arrow taking 10, apLeftText puts the arrow at 0 to 7 and the text at 10 to 50; on the right
  // the text keeps 0 to 40 and the arrow takes 43 to 50. The arrow is placed first because it
  // needs the uncut edge.
  if (items.Arrow) {
    const int w = items.ArrowSize * 2 - 1, h = items.ArrowSize;
    const int y = withArrow.Top + (withArrow.Height() - h) / 2;
    if (items.ArrowPosition == apLeftText || items.ArrowPosition == apLeftGlyph) {
      places.ArrowRect = TRect(withArrow.Left, y, withArrow.Left + w, y + h);
      withArrow.Left += arrowWidth;
    } else {
      places.ArrowRect = TRect(withArrow.Right - w, y, withArrow.Right, y + h);
      withArrow.Right -= arrowWidth;
    }
  }
  places.TextRect = textBox;
  // Only the text is clipped to the given rectangle; glyph and arrow keep their computed places.
  if (!autoSize || items.Styles.Contains(dtRectClip)) places.TextRect = TRect::Intersect(textBox, items.Rect);
  if (items.HasGlyph) places.GlyphRect = glyphBox;

  const bool calculate = items.Styles.Contains(dtCalculate);
  // Later choices override earlier ones, so the order of these tests is their precedence.
  // dtRectGlyph without a glyph leaves the frame chosen before it.
  places.FocusRect = grown(items.Rect, -1);
  if (items.Styles.Contains(dtRectText)) places.FocusRect = grown(places.TextRect, 1);
  if (items.Styles.Contains(dtRectGlyph) && items.HasGlyph) places.FocusRect = places.GlyphRect;
  if (items.Styles.Contains(dtRectGlyphText) || calculate)
    places.FocusRect = grown(unionOf(places.TextRect, places.GlyphRect), 1);
  // Together with the growth above, dtCalculate ends 2 outside the union of text and glyph.
  if (calculate) places.FocusRect = grown(places.FocusRect, 1);
  return places;
}
