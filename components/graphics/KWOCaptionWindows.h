// The caption routines of the drawing toolbox: text drawn plainly or in the eleven 3D styles of a
// 3D or Fx caption (KWO3DCaption.h), rotated, spaced and clipped; captions measured; and a glyph, its
// caption and a drop-down arrow placed and drawn by a layout (KWOGlyphTextLayout.h). The arithmetic
// is in KWOCaptionLayout.h.
//
// Text calls: the wide ones (DrawTextExW, ExtTextOutW) when KWOSIWindowsNTUp is set and the
// application object's AnsiDrawing is clear, otherwise the text in Windows-1251 through the 8-bit
// ones. Colours are TColor values, system colours resolved; every routine leaves the device context
// (font, colours, modes, alignment, character spacing, clip region) as it found it.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOCaptionLayout.h"
#include "components/graphics/KWOGlyphTextLayout.h"

#include <cstdint>

// The room KWODrawTextCalcExt leaves around a measured caption: right and bottom grow by
// (Value + 1) x 2 (-1: none). Its own type, so that a call cannot pass it for the text-format flags,
// which follow it.
struct TKWOTextMargin {
  constexpr explicit TKWOTextMargin(int value) : Value(value) {}
  int Value;
};

// Draws once, over a shadow 2 pixels right and down (button shadow colour), or over a highlight 1
// pixel left and up (button highlight colour), in the canvas's font and its colour
// (KWODrawTextW; the 8-bit form through DrawTextA).
void KWODrawTypedTextW(TCanvas* canvas, const TRect& rect, const UnicodeString& text, std::uint32_t flags,
                       TKWOTextDrawType type);
void KWODrawTypedText(TCanvas* canvas, const TRect& rect, const AnsiString& text, std::uint32_t flags,
                      TKWOTextDrawType type);

// Draws a caption in rect with the canvas's font. Without a caption: DrawTextEx with flags, on the
// canvas's brush (a clear brush leaves the background). With one, always on a clear background:
// - dtClip: clipped to *clip (or rect), within the clip the context already has, which is restored;
// - disabled (no dtEnabled) unless dsNone: in the grey-text colour, and sunken with dsAuto and
//   dt3DDisabled, or with ds3d; tdPColorSunken and tdPColorRaised take the brush's colour;
// - an Fx caption is moved by PosX, PosY and, with an angle, drawn with a font turned by it;
// - Tracing pixels between characters; the passes of the style (KWOTextPasses).
// A caption of an angle or a tracing is drawn line by line with ExtTextOut from the rectangle's
// top-left (DT_CENTER and DT_RIGHT move the reference point); others with DrawTextEx. Nothing for an
// empty text or rectangle.
void KWODrawTextExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                    std::uint32_t flags, TKWODrawTextStyles styles, const TRect* clip);
// The full form with these flags, {dtEnabled} and no clip rectangle.
void KWODrawTextExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                    std::uint16_t flags);

// Measures a caption in font (the canvas's when null) on a screen context into rect: its size in the
// caption's style, right and bottom grown by the margin. An empty text (or "&" with accelerators)
// measures as " "; without accelerators "&" is text. A turned Fx caption gets the bounds of its
// rotation and its PosX, PosY set so that the turned text starts inside them (unchanged offsets
// notify nothing); an unturned one gets offsets 0.
void KWODrawTextCalcExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, TRect& rect, TFont* font,
                        bool wordWrap, bool accelerators, TKWOTextMargin margin, std::uint32_t flags);
void KWODrawTextCalc(const UnicodeString& text, TKWO3DCaption* caption, TRect& rect, TFont* font, bool wordWrap,
                     bool accelerators, TKWOTextMargin margin, std::uint32_t flags);

// The width of the text in font with the caption's Tracing between characters, plus its style's
// room (KWO3DTextExtra); 0 without a caption.
int KWOGet3DTextWidth(const AnsiString& text, TKWO3DCaption* caption, TFont* font);
// The height of "W" in font plus the caption's style's room; without a caption, the plain height.
int KWOGet3DTextHeight(TKWO3DCaption* caption, TFont* font);
// The caption measured (KWODrawTextCalc, in rect less its last column, without margin) and its size
// aligned in rect.
void KWOAlignTextRect(TKWOAlignment alignment, const AnsiString& text, TKWO3DCaption* caption, const TRect& rect,
                      TFont* font, bool wordWrap, bool accelerators, std::uint32_t flags, TRect& result);

// What KWODrawTextAndGlyphExt reports: Rects[0] is left as the caller had it, Rects[1] receives the
// text's rectangle, Rects[2] the glyph's, Rects[3] is emptied.
struct TKWOTextGlyphRects {
  TRect Rects[4];
};

// Places (KWOPlaceGlyphAndText) and draws a glyph, a caption and a layout's drop-down arrow in rect.
// The glyph is glyphRect of glyphCanvas (a glyph canvas or dtGhostGlyph and a non-empty glyphRect);
// with transparentGlyph it is drawn through maskCanvas when given (KWOBmpDrawExt mode 256), else
// transparent in transparentColor (mode 64); without, copied. dtCalculate measures only. On return
// glyphRect holds the focus rectangle. The caption is measured without margin in the rectangle's
// width less the glyph and spacing, and drawn by KWODrawTextExt with DT_EXPANDTABS (and, with word
// wrap, DT_WORDBREAK and the layout's alignment); without accelerators "&" is text. The arrow is grey
// without dtEnabled.
void KWODrawTextAndGlyphExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                            TCanvas* glyphCanvas, TRect& glyphRect, TCanvas* maskCanvas, TColor transparentColor,
                            TKWOGlyphTextLayout* layout, bool wordWrap, bool accelerators, bool transparentGlyph,
                            TKWODrawTextStyles styles, std::uint32_t flags, TKWOTextGlyphRects& result);
// The same with the glyph (an empty one counts as none; its transparent colour) and its mask as
// bitmaps; returns the focus rectangle.
TRect KWODrawTextAndGlyph(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                          TBitmap* glyph, TBitmap* mask, TKWOGlyphTextLayout* layout, bool wordWrap, bool accelerators,
                          bool transparentGlyph, TKWODrawTextStyles styles, std::uint32_t flags);
