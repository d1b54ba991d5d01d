// The drawing toolbox's enumerations, option bits and portable cores: frame widths, where a bitmap
// goes in a rectangle and how tiles cover it, colour lists and the bands of the ten gradient styles,
// the alpha and gray pixel formulas and the pixels of the anti-aliased line. The routines that
// draw with them over GDI are in KWOGraphUtilsWindows.h.
//
// Pixels of the cores are 32-bit values in memory order blue, green, red, alpha (a 32-bit DIB);
// rows are addressed by a byte stride, which may be negative (bottom-up) or larger than a row.
// Coordinates are taken in 64 bits inside, and results that cannot be GDI coordinates are clamped
// to the int range: no input overflows.
#pragma once

#include "classlib/core/Colors.h"
#include "classlib/core/Sets.h"
#include "classlib/core/TypInfo.h"
#include "classlib/core/Types.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Frames, borders, button faces and arrows
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TKWOBorderStyle, lsNone, lsSingle, lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt,
             lsLoweredExt, lsFrameInset, lsFrameOffset, lsWindowBorder, lsSingleRaised, lsSingleLowered, lsDoubleRaised,
             lsDoubleLowered)
KESTRUM_ENUM(TKWOBevelStyle, bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow, bvSpace,
             bvFlat)
// Bits 1, 2, 4, 8 of a set of sides.
KESTRUM_ENUM(TKWOBorderSide, ebsLeft, ebsRight, ebsTop, ebsBottom)
using TKWOBorderSides = TSet<TKWOBorderSide>;
inline constexpr TKWOBorderSides kKWOAllBorderSides{ebsLeft, ebsRight, ebsTop, ebsBottom};
KESTRUM_ENUM(TKWOUserButtonStyle, ubsWin31, ubsWin40, ubsStudio, ubsStudioFlat, ubsFlat, ubsFlatUnColored, ubsNavigator,
             ubsExplorer, ubsExplorerColored, ubsIntegrated, ubsCombo, ubsOffice, ubsOfficeTransp, ubsWin40Ext)
KESTRUM_ENUM(TKWOButtonState, bsUp, bsDisabledUp, bsMouseOver, bsOptionSet, bsDown, bsDragOver, bsDropDownOpen,
             bsDisabledDown, bsDefaultEd)
KESTRUM_ENUM(TKWOArrowDir, eadLeft, eadUp, eadRight, eadDown)

// Option bits of the button faces (16 bits).
inline constexpr std::uint16_t kKWOFaceCornerMarks = 1;      // ubsWin31: the four corner pixels in the face colour
inline constexpr std::uint16_t kKWOFaceFocused = 2;          // a focus rectangle
inline constexpr std::uint16_t kKWOFace3D = 4;               // ubsWin40: the three-dimensional face
inline constexpr std::uint16_t kKWOFaceSunken = 8;           // ubsWin40: a sunken edge when pressed
inline constexpr std::uint16_t kKWOFaceDefault = 32;         // the default frame; themed: the defaulted state
inline constexpr std::uint16_t kKWOFaceHot = 64;             // the mouse is above
inline constexpr std::uint16_t kKWOFaceSplit = 128;          // the main part of a split button
inline constexpr std::uint16_t kKWOFaceSplitDropDown = 256;  // with 128: the drop-down part
inline constexpr std::uint16_t kKWOFaceThemed = 512;         // drawn through the visual styles

// The border width of a standard frame: 0 for lsNone (and values beyond the enumeration), 1 for
// lsSingle, lsSingleRaised and lsSingleLowered, 2 for the others.
int KWODrawStdFrameExt(TKWOBorderStyle style);
// ubsStudioFlat through ubsExplorerColored.
bool KWODrawBtnIsFlat(TKWOUserButtonStyle style);
// Down states of a face: bsOptionSet, bsDown, bsDropDownOpen, bsDisabledDown.
bool KWOBtnStateIsDown(TKWOButtonState state);

// The pixels of an anti-aliased line (Xiaolin Wu's algorithm on integer end points) that lie in
// bounds: plot(x, y, weight) for each, weight in 0..1; nothing for a line of zero length. The end
// points get weight 0.5 split between the two pixels that cover them; every pixel between gets
// (1 - frac) and frac of the line's position across it. Only the part of the line that can reach
// bounds is walked, however long the line.
template <class Plot>
void KWOSmoothLinePixels(int x1, int y1, int x2, int y2, const TRect& bounds, Plot&& plot);

// ---------------------------------------------------------------------------------------------
// Bitmaps: placement, tiles and pixel formulas
// ---------------------------------------------------------------------------------------------

// Draw mode bits (16 bits) of KWOBmpDrawExt and its callers.
inline constexpr std::uint16_t kKWOBmpClip = 1;  // KWOBmpClipDrawExt: clip to the rectangle
inline constexpr std::uint16_t kKWOBmpCenter = 8;
inline constexpr std::uint16_t kKWOBmpStretch = 16;
inline constexpr std::uint16_t kKWOBmpTile = 32;
inline constexpr std::uint16_t kKWOBmpTransparent = 64;  // transparent by a colour
inline constexpr std::uint16_t kKWOBmpBrushCopy = 128;   // transparent colour replaced by the brush
inline constexpr std::uint16_t kKWOBmpMasked = 256;      // through a given mask
inline constexpr std::uint16_t kKWOBmpFitWidth = 512;    // with 16: the width, the height scaled
inline constexpr std::uint16_t kKWOBmpFitHeight = 1024;  // with 16: the height, the width scaled
inline constexpr std::uint16_t kKWOBmpProportional = kKWOBmpStretch | kKWOBmpFitWidth | kKWOBmpFitHeight;
inline constexpr std::uint16_t kKWOBmpRealizePalette = 4096;

// Where KWOBmpDrawExt puts a source of w x h in dest. Empty: nothing is drawn (an empty dest, or
// an empty source with a placement that divides by its size). Otherwise First is the first image
// (for tiles the top-left one; further tiles follow every w and h pixels, Cols x Rows of them),
// Drawn what the caller is told was drawn: the image, or dest for tiles and for the plain copy.
struct TKWOBmpPlacement {
  bool Empty = true;
  TRect First;
  TRect Drawn;
  int Cols = 0;
  int Rows = 0;
};
// mode 8: centred ((W - w) div 2, (H - h) div 2); 16: stretched to dest; 16 + 512 + 1024: as large
// as fits, proportional, at dest's top-left; 16 + 1024: dest's height, the width scaled by Round;
// 16 + 512: dest's width, the height scaled; 32: (W div w + 1) x (H div h + 1) tiles from dest's
// top-left; otherwise the source's size at dest's top-left.
TKWOBmpPlacement KWOBmpPlace(const TRect& dest, int w, int h, unsigned mode);

// A tile of a tiling: where it goes, cut to the area, and the top-left of its part of the source.
struct TKWOTile {
  TRect Dest;
  int SourceX = 0;
  int SourceY = 0;
};
// Tiles of w x h on the grid through anchor that meet area, row by row, each cut to area:
// visit(const TKWOTile&). Nothing for an empty area or an empty tile size.
template <class Visit>
void KWOForEachTile(const TRect& area, TPoint anchor, int w, int h, Visit&& visit);

// A 32-bit image in memory: rows of Width pixels, Stride bytes apart.
struct TKWOPixels {
  std::uint8_t* Bits = nullptr;
  std::ptrdiff_t Stride = 0;
  int Width = 0;
  int Height = 0;
  std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(Bits + Stride * y); }
};

// dest = (source x a + (256 - a) x dest) >> 8 per colour channel, alpha byte 0; a is alpha with
// constantAlpha, else each source pixel's own alpha byte. Over the smaller of the two sizes.
void KWOAlphaBlendPixels(const TKWOPixels& dest, const TKWOPixels& source, std::uint8_t alpha, bool constantAlpha);
// Through a mask's per-pixel alpha (its blue channel), k = alpha + 1: the source's colours become
// (c x k) >> 8 and its alpha (mask blue x k) >> 8; with a = that alpha / 255, dest alpha =
// trunc((1 - a) x dest alpha + source alpha) and dest colour = trunc(source x a + (1 - a) x dest).
void KWOAlphaBlendMaskPixels(const TKWOPixels& dest, const TKWOPixels& source, const TKWOPixels& mask,
                             std::uint8_t alpha);
// Whether every alpha byte is 0.
bool KWOPixelsAlphaEmpty(const TKWOPixels& pixels);
// Every pixel's blue, green and red become Round(0.3 red + 0.59 green + 0.11 blue) (ties to even,
// of the exact value); alpha stays.
void KWOGrayscalePixels(const TKWOPixels& pixels);
// The gray of one colour by the same formula.
std::uint8_t KWOGrayLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The four-level gray look: pixels of the background colour (an RGB TColor) stay; for the others,
// with s = red + green + blue and offset = -Round(200 - mean s of the non-background pixels) (0
// when there are none), s > offset + 550 gives white, s > offset + 250 highlight, s > offset + 50
// shadow, otherwise black. The four colours are RGB TColors; alpha bytes become 0.
void KWOFourLevelGrayPixels(const TKWOPixels& pixels, TColor background, TColor white, TColor highlight, TColor shadow,
                            TColor black);

// ---------------------------------------------------------------------------------------------
// Fills, backgrounds and gradients
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TKWOGradientStyle, gstHorizontal, gstVertical, gstSquare, gstElliptic, gstTopLeft, gstTopRight,
             gstBottomLeft, gstBottomRight, gstTopLeftDiagonal, gstTopRightDiagonal)
KESTRUM_ENUM(TKWOBackgroundType, bgtTileBitmap, bgtStretchBitmap, bgtColorFill, bgtCenterBitmap, bgtTopLeftBitmap,
             bgtHorzGradient, bgtVertGradient, bgtSquareGradient, bgtEllipticGradient, bgtTopLeftGradient,
             bgtTopRightGradient, bgtBottomLeftGradient, bgtBottomRightGradient, bgtTopLeftDiagonalGradient,
             bgtTopRightDiagonalGradient)

// Gradient option bits (16 bits).
inline constexpr std::uint16_t kKWOGradientClip = 1;        // clipped to the rectangle
inline constexpr std::uint16_t kKWOGradientOffscreen = 4;   // painted in a bitmap first, then copied
inline constexpr std::uint16_t kKWOGradientPalette = 4096;  // with a palette

// The colours of a gradient, start first (RGB values).
using TKWOColorList = std::vector<TColor>;

TPoint KWOPoint(int x, int y);
// The ten gradient types.
bool KWOBackgroundIsGradient(TKWOBackgroundType type);
// Per channel Trunc(start + (end - start) x position / count) of the colours taken as RGB; the
// start colour for a count of 0.
TColor KWOGradientGetColor(TColor start, TColor end, int position, int count);
// Appends count interpolated colours from start to end (both through ColorToRGB): with clear the
// list is emptied first and runs from i = 0, without it from i = 1 (so that a segment appended to a
// list that ends in the start colour does not repeat it), up to n = count - 1, each channel start +
// MulDiv(i, end - start, n). A count of 1 gives the start colour alone; 0 or a null list nothing.
void KWOGradientCreateColorList(TColor start, TColor end, std::uint16_t count, bool clear, TKWOColorList* list);

// One band of a gradient: a rectangle (filled half-open, normalised), an ellipse in a rectangle,
// or a four-point polygon; relative to the gradient rectangle's top-left.
enum class TKWOBandShape { Rect, Ellipse, Polygon };
struct TKWOGradientBand {
  TKWOBandShape Shape = TKWOBandShape::Rect;
  TRect Rect;
  TPoint Points[4];
};
// The band of colour i of n (0 <= i < n) of a style over a width x height rectangle. gstHorizontal
// paints its bands from 0 up, the other styles from n - 1 down, so that smaller shapes paint over
// larger ones.
TKWOGradientBand KWOGradientBand(TKWOGradientStyle style, int width, int height, int n, int i);

// ---------------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------------

namespace kwo_graph_detail {
int ClampToInt(std::int64_t v);
// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);
// The rectangle of 64-bit edges, each clamped to int.
TRect ClampedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
}  // namespace kwo_graph_detail

template <class Plot>
void KWOSmoothLinePixels(int x1, int y1, int x2, int y2, const TRect& bounds, Plot&& plot) {
  if (x1 == x2 && y1 == y2) return;
  std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
  const std::int64_t adx = ax < bx ? bx - ax : ax - bx;
  const std::int64_t ady = ay < by ? by - ay : ay - by;
  const bool steep = adx <= ady;
  if (steep) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  auto put = [&](std::int64_t x, std::int64_t y, double weight) {
    if (steep) std::swap(x, y);
    if (x < bounds.Left || x >= bounds.Right || y < bounds.Top || y >= bounds.Bottom) return;
    plot(static_cast<int>(x), static_cast<int>(y), weight);
  };
  const double gradient = static_cast<double>(by - ay) / static_cast<double>(bx - ax);
  // The end points (integer, so their gap weight is 0.5 and their position has no fraction).
  put(ax, ay, 0.5);
  put(ax, ay + 1, 0.0);
  put(bx, by, 0.5);
  put(bx, by + 1, 0.0);
  // The pixels between, along the major axis, where it meets bounds.
  const std::int64_t low = steep ? bounds.Top : bounds.Left, high = steep ? bounds.Bottom : bounds.Right;
  const std::int64_t first = std::max(ax + 1, low), last = std::min(bx - 1, high - 1);
  for (std::int64_t x = first; x <= last; ++x) {
    const double y = static_cast<double>(ay) + gradient * static_cast<double>(x - ax);
    const double base = std::floor(y);
    const double frac = y - base;
    put(x, static_cast<std::int64_t>(base), 1.0 - frac);
    put(x, static_cast<std::int64_t>(base) + 1, frac);
  }
}

template <class Visit>
void KWOForEachTile(const TRect& area, TPoint anchor, int w, int h, Visit&& visit) {
  using kwo_graph_detail::FloorDiv;
  if (w <= 0 || h <= 0 || area.Right <= area.Left || area.Bottom <= area.Top) return;
  // The first column and row of the grid that reach the area.
  const std::int64_t left = anchor.x + FloorDiv(std::int64_t{area.Left} - anchor.x, w) * w;
  const std::int64_t top = anchor.y + FloorDiv(std::int64_t{area.Top} - anchor.y, h) * h;
  for (std::int64_t y = top; y < area.Bottom; y += h) {
    const std::int64_t y0 = y < area.Top ? area.Top : y;
    const std::int64_t y1 = y + h > area.Bottom ? area.Bottom : y + h;
    for (std::int64_t x = left; x < area.Right; x += w) {
      const std::int64_t x0 = x < area.Left ? area.Left : x;
      const std::int64_t x1 = x + w > area.Right ? area.Right : x + w;
      TKWOTile tile;
      tile.Dest = TRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
      tile.SourceX = static_cast<int>(x0 - x);
      tile.SourceY = static_cast<int>(y0 - y);
      visit(tile);
    }
  }
}
