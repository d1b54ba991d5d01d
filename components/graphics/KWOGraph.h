// The drawing vocabulary of captions, glyph layouts and control shapes: the enumerations of 3D text,
// alignment, glyph-and-text arrangement, the text routines' style set, corner cuts, frame sides and
// light colours, with the small conversions between them that the controls use.
//
// The frame, bevel, button and gradient enumerations are the drawing toolbox's (KWOGraphUtils.h).
#pragma once

#include "classlib/core/Colors.h"
#include "classlib/core/Sets.h"
#include "classlib/core/Types.h"
#include "classlib/core/TypInfo.h"

#include <array>
#include <cstdint>

// ---- 3D captions ----

KESTRUM_ENUM(TKWODisabledStyle, dsAuto, dsStandard, ds3d, dsNone)
KESTRUM_ENUM(TKWOThreeDStyle, tdNone, tdSunken, tdRaised, tdSunkenShadow, tdRaisedShadow, tdPColorSunken,
             tdPColorRaised, tdShadow, tdOutline, tdExtrude, tdExtrudeEnh)
KESTRUM_ENUM(TKWOThreeDOrientation, toBottomLeft, toBottomRight, toTopLeft, toTopRight)
// How KWODrawTypedText draws: once, over a shadow two pixels down and right, or over a highlight
// one pixel up and left.
KESTRUM_ENUM(TKWOTextDrawType, tdtNormal, tdtShadowed, tdtRaised)

// ---- Placing text and glyphs ----

// Where something goes in a rectangle: rows top, centre, bottom; columns left, centre, right.
KESTRUM_ENUM(TKWOAlignment, agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight, agBottomLeft,
             agBottomCenter, agBottomRight)
// Where the text stands beside its glyph: taLeft puts the text left of the glyph, taTop above it,
// and so on; the ...Top and ...Left forms align the two at the top or left instead of centring.
KESTRUM_ENUM(TKWOTextArrange, taLeft, taLeftTop, taRight, taRightTop, taTop, taTopLeft, taBottom, taBottomLeft)
// Where a button layout's drop-down arrow goes: beside the text or the glyph, right or left.
KESTRUM_ENUM(TKWOArrowPosition, apRightText, apLeftText, apRightGlyph, apLeftGlyph)
// The size of a drop-down arrow, 2 .. 10.
using TKWODDArrowSize = std::uint8_t;

// What the caption routines draw and report; bits in this order from bit 0.
KESTRUM_ENUM(TKWODrawTextStyle, dtDisabled, dtEnabled, dt3DDisabled, dtClip, dtAccelChar, dtAutoSize, dtRectText,
             dtRectGlyph, dtRectGlyphText, dtCalculate, dtGhostGlyph, dtRectClip)
using TKWODrawTextStyles = TSet<TKWODrawTextStyle>;

// Where a control draws its focus mark.
KESTRUM_ENUM(TKWOGlyphTextFocusStyle, fcControl, fcText, fcGlyph, fcGlyphText, fcNone)
// The style flags that make the caption routines return the focus mark's rectangle: fcText
// {dtRectText}, fcGlyph {dtRectGlyph}, fcGlyphText {dtRectGlyphText}; fcControl and fcNone none.
TKWODrawTextStyles KWOConvertFocusStyle(TKWOGlyphTextFocusStyle style);

// ---- Corner cuts and frame sides ----

KESTRUM_ENUM(TKWOCutType, ctNone, ctLine, ctRound)
// Four cut types, one byte each.
using TKWOCornerCut = std::array<TKWOCutType, 4>;
// The bytes in the order a, b, d, c.
TKWOCornerCut KWOCornerCut(TKWOCutType a, TKWOCutType b, TKWOCutType c, TKWOCutType d);
// Bytes 0 .. 3 from bits 7-6, 5-4, 1-0 and 3-2 of value. A field of 3 names no cut type and reads
// ctNone.
TKWOCornerCut KWOByteToCornerCut(std::uint8_t value);
// byte 0 x 64 + byte 1 x 16 + byte 3 x 4 + byte 2: the inverse of KWOByteToCornerCut (a byte that
// names no cut type counts as ctNone).
std::uint8_t KWOCornerCutToByte(const TKWOCornerCut& cut);

KESTRUM_ENUM(TKWOFrameSide, fsBottom, fsLeft, fsRight, fsTop)
using TKWOFrameSides = TSet<TKWOFrameSide>;
inline constexpr TKWOFrameSides kKWOAllFrameSides{fsBottom, fsLeft, fsRight, fsTop};
// Bit 0 fsLeft, bit 1 fsTop, bit 2 fsRight, bit 3 fsBottom; the other bits are ignored.
TKWOFrameSides KWOByteToFrameSides(std::uint8_t value);
std::uint8_t KWOFrameSidesToByte(TKWOFrameSides sides);

// ---- Cut sizes ----

KESTRUM_ENUM(TKWOValueType, vtAbsolute, vtPercent)
KESTRUM_ENUM(TKWOCutValueUsage, cvuBoth, cvuXOnly, cvuYOnly, cvuMin, cvuMax, cvuAverage)
// x := xValue, or with vtPercent KWOMulDiv(rect's width, xValue, 100); y likewise with the height. Then
// cvuXOnly sets y := x, cvuYOnly x := y, cvuMin and cvuMax both to the smaller or larger, cvuAverage both
// to (x + y) div 2 (toward zero); cvuBoth leaves them.
void KWOCalcCutValues(int& x, int& y, int xValue, int yValue, TKWOValueType xType, TKWOValueType yType,
                      TKWOCutValueUsage usage, const TRect& rect);

// ---- Light colours ----

KESTRUM_ENUM(TKWOLightColor, lcNone, lcBlue, lcRed, lcGreen, lcYellow, lcMarine, lcPurple)
// The light and dark colour of a kind: clBtnFace twice for lcNone, full and half intensity of the
// colour otherwise. A value beyond the enumeration leaves both as they are.
void KWOGetLightColors(TKWOLightColor kind, TColor& light, TColor& dark);
