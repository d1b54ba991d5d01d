// The arithmetic of the caption routines (KWOCaptionWindows.h): a rectangle aligned in another, the
// passes that draw a caption in each 3D style, the room the styles add to a measured caption, the
// rotated reference point, and where a glyph, its caption and a drop-down arrow go in a rectangle.
// Portable: the routines over GDI measure and draw with what these give.
#pragma once

#include "classlib/core/Types.h"
#include "components/graphics/KWOGraph.h"

#include <cstdint>
#include <vector>

// result = inner's size placed in outer: top, centre ((H - h) div 2) or bottom row; left, centre
// ((W - w) div 2) or right column; div toward zero.
void KWOAlignRect(TKWOAlignment alignment, const TRect& inner, const TRect& outer, TRect& result);
// The text-format flags of an alignment, for wrapped captions: DT_CENTER, DT_RIGHT, DT_VCENTER,
// DT_BOTTOM as its row and column say (agTopLeft 0 .. agBottomRight 10).
std::uint32_t KWOAlignmentTextFormat(TKWOAlignment alignment);

// ---- 3D styles ----

// The colour of one pass: the caption's text colour, its light or shadow colour, or (tdExtrudeEnh)
// the gradient from the shadow to the light colour at position Step of Steps.
enum class TKWOPassColor { Text, Light, Shadow, Gradient };
struct TKWOTextPass {
  int Dx = 0;  // the move from the previous pass's position
  int Dy = 0;
  TKWOPassColor Color = TKWOPassColor::Text;
  int Step = 0;
};
// How a style draws: the rectangle's right edge first moves in by RightLess and the rectangle by
// (MoveX, MoveY); then each pass moves it and draws the text once. Outline: the text is drawn once
// as a path at (OutlineOffset, OutlineOffset) and stroked with a pen of OutlineWidth in the text
// colour.
struct TKWOTextPasses {
  int RightLess = 0;
  int MoveX = 0;
  int MoveY = 0;
  int Steps = 0;
  bool Outline = false;
  int OutlineOffset = 0;
  int OutlineWidth = 0;
  std::vector<TKWOTextPass> Passes;
};
TKWOTextPasses KWOTextPasses(TKWOThreeDStyle style, int lightDepth, int shadowDepth,
                             TKWOThreeDOrientation orientation);

// The room a style adds to a caption's width and height as KWOGet3DTextWidth and
// KWOGet3DTextHeight count it: the light depth for tdSunken and tdRaised, both depths for the four
// shadow and parent-colour styles, the shadow depth for tdShadow, 0 otherwise.
int KWO3DTextExtra(TKWOThreeDStyle style, int lightDepth, int shadowDepth);
// The same as KWODrawTextCalcExt counts it: as KWO3DTextExtra, and the shadow depth for tdOutline,
// tdExtrude and tdExtrudeEnh too.
int KWO3DCalcExtra(TKWOThreeDStyle style, int lightDepth, int shadowDepth);

// ---- Rotation ----

// The move of the reference point of a rotated caption by d: (Round(cos a x d), -Round(sin a x d)),
// a in degrees; d is not rounded first (half a width of 101 is 50.5).
TPoint KWORotatedOffset(int angle, double d);
// The step from one line of a rotated caption to the next, of a line height h:
// (Round(sin a x h), Round(cos a x h)).
TPoint KWORotatedLineStep(int angle, int height);

// Where the reference point (the top-left of the unturned text) of a text of size text turned by angle
// degrees counter-clockwise lies, from the top-left of the turned text's bounds: 90 degrees gives
// (0, width) (the text runs upward), 270 gives (height, 0).
TPoint KWORotatedTextOrigin(int angle, TSize text);

// ---- Glyph, text and arrow ----

// What is to be placed (the caption already measured).
struct TKWOGlyphTextItems {
  TRect Rect;              // where everything goes
  bool HasGlyph = false;
  TSize Glyph;             // the glyph's size
  bool HasText = false;    // a caption that is not empty (it decides the spacing)
  TSize Text;              // the measured caption (an empty one measures as " ")
  TKWOTextArrange Arrange = taRight;
  TKWOAlignment Alignment = agTopLeft;
  int OffsetX = 0;
  int OffsetY = 0;
  int Spacing = 2;         // the layout's; used only when there are both a glyph and a text
  bool Arrow = false;      // a button layout's drop-down arrow
  int ArrowSize = 3;
  int ArrowIndent = 3;
  TKWOArrowPosition ArrowPosition = apRightText;
  TKWODrawTextStyles Styles;
};
// Where each goes. The arrow's rectangle is the (2 x size - 1) x size box of a downward triangle,
// beside the text or glyph at the indent, centred on it; empty without an arrow.
struct TKWOGlyphTextPlaces {
  TRect TextRect;
  TRect GlyphRect;
  TRect ArrowRect;
  TRect FocusRect;
};
// The spacing between glyph and text: the layout's when both are there, else 0.
int KWOGlyphTextSpacing(bool hasGlyph, bool hasText, int spacing);
// The arrangement of KWODrawTextAndGlyphExt: text and glyph side by side (taLeft .. taRightTop, the
// lower centred against the higher) or stacked (the narrower centred against the wider), the block
// aligned in Rect and (without dtAutoSize) moved by the offsets, the text rectangle cut to Rect; with
// dtRectClip cut to Rect in any case. The arrow widens the text or the glyph by 2 x size - 1 +
// indent; a left arrow moves it right by that much. The focus rectangle, later rules winning:
// dtRectText the text grown by 1, dtRectGlyph the glyph (when there is one), dtRectGlyphText (or
// dtCalculate) both grown by 1, otherwise Rect shrunk by 1; with dtCalculate grown by 1 more.
TKWOGlyphTextPlaces KWOPlaceGlyphAndText(const TKWOGlyphTextItems& items);
