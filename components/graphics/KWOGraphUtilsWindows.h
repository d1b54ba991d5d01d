// The drawing toolbox over GDI: frames, borders, button faces and arrows; bitmaps drawn placed,
// tiled, transparent or through masks, their masks, disabled and gray looks, alpha copies, parent
// backgrounds, icons and the desktop; solid, pattern and texture fills, backgrounds and gradients.
// Enumerations, option bits and the arithmetic are in KWOGraphUtils.h.
//
// Every routine takes colours as TColor and resolves system colours (ColorToRGB) on entry, frees
// every temporary object before it returns and leaves the device context as it found it (objects,
// colours, modes, clip region, viewport). A routine with a canvas form and a device-context form
// draws the same through both; the canvas form draws on the canvas's handle.
//
// The platform's AlphaBlend and TransparentBlt with their fallbacks are the runtime's
// KWOAlphaBlend and KWOTransparentBlt (components/runtime/KWOUtilsWindows.h), bound once by the
// runtime's start step.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOGraphUtils.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOUtilsWindows.h"

// ---------------------------------------------------------------------------------------------
// Frames, borders, button faces and arrows
// ---------------------------------------------------------------------------------------------

// Draws a standard frame with DrawEdge (flags: extra BF_ flags added to each edge) and moves rect
// inward by the frame's width; a value beyond the enumeration draws nothing. True.
bool KWODrawStdFrame(HDC dc, TRect& rect, TKWOBorderStyle style, std::uint16_t flags);
bool KWODrawStdFrame(TCanvas* canvas, TRect& rect, TKWOBorderStyle style, std::uint16_t flags);
// A bevel of width pixels in a light (first) and a dark (second) colour: the raised styles are light
// on the left and top and dark on the right and bottom, the lowered ones the other way round
// (bvNormal is black). bvLowered, bvRaised and bvNormal draw lines (width 1) or two bands (wider)
// and shrink rect by width; the frame styles draw width pairs of nested frames (a groove when
// lowered, a ridge when raised) and shrink rect by width + 1; bvFlat draws one frame in the first
// colour. False for width 0, bvNone, bvShadow, bvSpace and bvFlat (which leave rect).
bool KWODrawFrame3D(TCanvas* canvas, TRect& rect, TKWOBevelStyle style, TColor first, TColor second, int width);
// A shadow of depth pixels along the right and bottom, the two corners it leaves in the background
// colour (unless transparent), then frameWidth nested one-pixel frames; rect loses the shadow and
// the frames. The last argument is not used. True.
bool KWODrawFrameShadow(TCanvas* canvas, TRect& rect, TColor frame, TColor shadow, TColor background,
                        std::uint8_t depth, std::uint8_t frameWidth, bool transparent, std::uint16_t unused = 0);
// A one-pixel border: left and top in topLeft, right and bottom in bottomRight.
void KWODrawBorder(TCanvas* canvas, const TRect& rect, TColor topLeft, TColor bottomRight);
// One or (unless single) two rings of a button frame on the given sides, from the four colours.
// The short form derives them from color: the system highlight, 3D dark shadow, face and shadow
// colours for clBtnFace, otherwise shades of color's lightness (KWORGBtoHLS / KWOHLStoRGB).
void KWODrawButtonFrame(HDC dc, const TRect& rect, bool raised, bool pressed, TColor color, bool single,
                        TKWOBorderSides sides);
void KWODrawButtonFrame(HDC dc, const TRect& rect, bool raised, bool pressed, TColor color, bool single,
                        TColor highlight, TColor darkShadow, TColor face, TColor shadow, TKWOBorderSides sides);
// 0; 1 for a single border; 2 for a single border with ctl3D and without flat.
std::uint8_t KWOGetCtrlBorderWidth(bool ctl3D, TFormBorderStyle style, bool flat);
// A button face of a style in a state (options: the kKWOFace bits). rect becomes the content
// rectangle: the frame's inside less 3, moved by (1, 1) when down. True.
bool KWODrawBtnFace(TCanvas* canvas, bool hot, TRect& rect, TKWOUserButtonStyle style, TKWOButtonState state,
                    std::uint16_t options, TColor face);
// Themed (kKWOFaceThemed and a theme mode that draws): the element of the style and state through
// KWOThemeServices, rect left as it is, true. The Office styles unthemed: their own colours,
// rect left, false. Otherwise KWODrawBtnFace.
bool KWODrawBtnFaceExt(TControl* control, TCanvas* canvas, bool hot, TRect& rect, TKWOUserButtonStyle style,
                       TKWOButtonState state, std::uint16_t options, TColor face, TKWOThemeMode mode);
// A 4 x 7 (left, right) or 7 x 4 (up, down) arrow centred in rect: in color, or disabled as an
// etched copy. Nothing in a rectangle too small for the arrow.
void KWODrawArrow(TCanvas* canvas, TKWOArrowDir direction, const TRect& rect, TColor color, bool enabled);
// Fills by an opaque empty ExtTextOut in the colour; the background colour is restored.
void KWOFillSolidRect(HDC dc, const TRect& rect, TColor color);
void KWOFillSolidRect(HDC dc, int x, int y, int cx, int cy, TColor color);
// An anti-aliased line on the bitmap's pixels (KWOSmoothLinePixels, each pixel mixed with
// KWOAlphaPixel); pixels outside the bitmap are skipped.
void KWODrawSmoothLine(TBitmap* bitmap, int x1, int y1, int x2, int y2, TColor color);

// ---------------------------------------------------------------------------------------------
// Bitmaps, masks, transparency and alpha
// ---------------------------------------------------------------------------------------------

// The parent of window paints its background into dc (WM_ERASEBKGND, then WM_PRINTCLIENT). Without
// rect, dc stands for the window's client area: the parent's pixels under it land at its pixels.
// With rect (in window's client coordinates), dc stands for a buffer of rect's size: the parent's
// pixels under rect's top-left land at dc's origin; a clip region dc has (GetClipRgn gives 1) is
// narrowed to that buffer, (0, 0, rect's width, rect's height), for the call, and a dc without one is
// left unclipped.
void KWODrawParentBackground(HWND window, HDC dc, const TRect* rect);
// source over dest: (s x a + (256 - a) x d) >> 8 per channel (KWOAlphaBlendPixels), the source
// stretched to dest's size when they differ.
void KWOAlphaCopyRect(HDC dest, const TRect& destRect, HDC source, const TRect& sourceRect, std::uint8_t alpha,
                      bool constantAlpha);
// Through the per-pixel alpha of mask (its blue channel) scaled by alpha (KWOAlphaBlendMaskPixels).
void KWOAlphaCopyRect2(HDC dest, const TRect& destRect, HDC source, const TRect& sourceRect, TBitmap* mask,
                       std::uint8_t alpha);
// A solid colour with a constant alpha over the rectangle.
void KWOAlphaFillRect(HDC dc, const TRect& rect, TColor color, std::uint8_t alpha);
void KWOAlphaFillRect(TCanvas* canvas, const TRect& rect, TColor color, std::uint8_t alpha);
// True unless a 32-bit bitmap has a pixel with a non-zero alpha byte.
bool KWOIsAlphaEmpty(TBitmap* bitmap);
// The embossed disabled look: the 3D dark-shadow colour with the bitmap's dark pixels in highlight
// (moved by one) and shadow.
void KWOSetDisabled(TBitmap* bitmap);
// Gray (KWOGrayscalePixels); the bitmap becomes 32-bit and keeps its alpha.
void KWOSetGrayscaleDisabled(TBitmap* bitmap);
// dest = the four-level gray look of source (KWOFourLevelGrayPixels), its top-left colour the
// background.
void KWOBmpCreateGrayscale(TBitmap* dest, TBitmap* source);
// An embossed copy of source at (x, y) of dest, over source's transparent colour.
void KWOBmpDrawDisabledState(TBitmap* source, TBitmap* dest, int x, int y);
// Sizes the bitmap to the rectangle and fills it with the colour (clNone: only sizes it).
void KWOBmpCreateFromRect(TBitmap* bitmap, const TRect& rect, TColor color);
// image = the rectangle of source with its transparent pixels black; mask = its monochrome mask,
// 1 (white) where transparent.
void KWOBmpCreateMasks(TBitmap* source, TBitmap* image, TBitmap* mask, TColor transparent);
void KWOBmpCreateMasksExt(TCanvas* source, const TRect& rect, TBitmap* image, TBitmap* mask, TColor transparent);
// The general bitmap drawing: placement by the mode bits (KWOBmpPlace), then drawing: 128 by
// brush copy of object (a TBitmap) with color as the brush; 256 through object (the mask's
// TCanvas); 64 transparent in color (the mask made here, the copy made from source itself, so
// palette is not used); otherwise a plain copy. drawn receives where the image went. Nothing for an
// empty rectangle or source.
void KWOBmpDrawExt(TCanvas* dest, const TRect& destRect, TCanvas* source, const TRect& sourceRect, unsigned mode,
                   TColor color, HPALETTE palette, TObject* object, TRect& drawn);
// The same with a bitmap as source (its canvas; for mode 128 the bitmap itself).
void KWOBmpDrawExt(TCanvas* dest, const TRect& destRect, TBitmap* source, const TRect& sourceRect, unsigned mode,
                   TColor color);
// The whole bitmap (nothing for an empty one): with mode 4096 its palette selected and realised
// first (unless aoAutoRealizePalette on a display of 8 bits or fewer). drawn is emptied first.
void KWOBmpDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, unsigned mode, TColor color, TRect& drawn);
void KWOBmpDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, unsigned mode, TColor color);
// KWOBmpDraw with modes 16 + 4096.
void KWOBmpStretchDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap);
// As KWOBmpDraw / KWOBmpDrawExt; with mode bit 1 clipped to the rectangle, moved by offset (packed
// 16-bit x and y) when it is not 0.
void KWOBmpClipDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, unsigned mode, std::uint32_t offset,
                    TColor transparent);
void KWOBmpClipDrawExt(TCanvas* canvas, const TRect& rect, TCanvas* source, const TRect& sourceRect, unsigned mode,
                       std::uint32_t offset, TColor transparent, TObject* bitmap);
// Masked transparent copies (four bitmaps: mask, its inverse, the background, the source).
void KWOBmpDrawTransparent(TCanvas* canvas, int x, int y, TBitmap* bitmap, TColor transparent);
void KWODrawTransparentBitmapEx(HDC dc, TBitmap* bitmap, int x, int y, const TRect& sourceRect, TColor transparent);
// Masks made from mask with color; bitmap drawn through them (mode 256), then drawn transparent
// in color2 (modes 64 + 4096).
void KWOMaskBmpDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, TBitmap* mask, TColor color, TColor color2);
// Tiles of the bitmap from the rectangle's top-left, the last ones cut at its right and bottom.
void KWOTiledPaint(HDC dc, TBitmap* bitmap, const TRect& rect);
void KWOTiledPaint(TCanvas* canvas, TBitmap* bitmap, const TRect& rect);
void KWOCopyBmpSize(TBitmap* source, TBitmap* dest);
// bitmap = the icon on the background colour, at the icon's size. Nothing when either is null.
void KWOIcon2Bitmap(TIcon* icon, TBitmap* bitmap, TColor background);
// icon = the bitmap masked by the transparent colour (through a common-controls image list).
void KWOBitmap2Icon(TBitmap* bitmap, TIcon* icon, TColor transparent);
// bitmap = that part of the screen. Nothing for a null bitmap or an empty rectangle.
void KWOBmpFromDesktop(TBitmap* bitmap, const TRect& rect);

// ---------------------------------------------------------------------------------------------
// Fills, backgrounds and gradients
// ---------------------------------------------------------------------------------------------

// A logical palette of the list's colours (PC_NOCOLLAPSE); null for a null or empty list.
HPALETTE KWOGradientCreatePalette(const TKWOColorList* list);
// Paints the list's colours in bands of the style over rect (KWOGradientBand). options: 1 clip
// to rect (moved by clipOffset, packed 16-bit x and y, when not 0; the caller's clip is kept and
// restored), 4 paint into a bitmap first, 4096 use palette (unless aoAutoRealizePalette on a
// display of 8 bits or fewer). Nothing for a null or empty list or an empty rect.
void KWOGradientPaintExt(HDC dc, const TRect& rect, TKWOGradientStyle style, const TKWOColorList* colors,
                         HPALETTE palette, std::uint16_t options, std::uint32_t clipOffset);
void KWOGradientPaintExt(TCanvas* canvas, const TRect& rect, TKWOGradientStyle style, const TKWOColorList* colors,
                         HPALETTE palette, std::uint16_t options, std::uint32_t clipOffset);
// A list of count colours from start to end (and with option 4096 its palette), painted.
void KWOGradientPaint(HDC dc, const TRect& rect, TColor start, TColor end, std::uint16_t count, TKWOGradientStyle style,
                      std::uint16_t options, std::uint32_t clipOffset);
void KWOGradientPaint(TCanvas* canvas, const TRect& rect, TColor start, TColor end, std::uint16_t count,
                      TKWOGradientStyle style, std::uint16_t options, std::uint32_t clipOffset);
// Segments of countPerSegment colours between neighbouring colours, painted without a palette.
void KWOSuperGradientPaint(HDC dc, const TRect& rect, const TColor* colors, int colorCount,
                           std::uint16_t countPerSegment, TKWOGradientStyle style, std::uint16_t options,
                           std::uint32_t clipOffset);
void KWOSuperGradientPaint(TCanvas* canvas, const TRect& rect, const TColor* colors, int colorCount,
                           std::uint16_t countPerSegment, TKWOGradientStyle style, std::uint16_t options,
                           std::uint32_t clipOffset);
// The non-gradient backgrounds over target, cut to clip: the colour; the bitmap tiled from
// target's top-left moved by offset's top-left, stretched, centred or at the top-left (on the
// colour); copied with SRCINVERT when invert. An empty bitmap paints the colour. The placement
// rectangle and the second colour are not used; the gradient types paint nothing.
void KWOExtDrawBkgnd(HDC dc, const TRect& offset, const TRect& target, const TRect& placement, const TRect& clip,
                     bool invert, TColor color, TColor color2, TBitmap* bitmap, TKWOBackgroundType type);
// The same for content scrolled by origin: tiles on a grid of the bitmap's size anchored at 0, cut
// to target, drawn moved by -origin; target first filled with the colour unless clip covers it.
void KWOExtDrawBkgnd2(HDC dc, const TRect& target, const TRect& clip, TPoint origin, TColor color, TBitmap* bitmap,
                      TKWOBackgroundType type);
// The destination ANDed with the bitmap as a pattern brush.
void KWOFillPattern(HDC dc, const TRect& rect, TBitmap* bitmap);
// The bitmap tiled from offset (taken modulo its size). Nothing for an empty bitmap or a negative
// offset.
void KWOFillTexture(HDC dc, const TRect& rect, TBitmap* bitmap, TPoint offset);
