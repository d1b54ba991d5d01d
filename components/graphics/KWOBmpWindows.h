// The pixel routines of KWOBmp.h on the class library's bitmaps (their DIB scan lines), and the
// window region of a bitmap's opaque pixels.
//
// Each routine first gives the target the source's pixel format when they differ; a source that is
// not 24- or 32-bit (pfDevice included) is then only assigned to the target, except by
// KWOBmpAlphaBlend, which raises EKWOWrongPixelFormat. Blocks are cut to both bitmaps (KWOBmp.h).
// Colours are TColor values, system colours resolved.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOBmp.h"

// The rows of a bitmap's DIB section (a device bitmap is made a DIB first); an empty view for an
// empty bitmap.
TKWOBmpRows KWOBmpRowsOf(TBitmap* bitmap);

// Source 1, Source 2 and Target must be 24- or 32-bit, checked in that order; then the target takes
// Source 1's format.
void KWOBmpAlphaBlend(TBitmap* source1, TBitmap* source2, const TRect& rect, TPoint targetPoint, TBitmap* target,
                      float alpha, TPoint source2Point);
void KWOBmpGrayScale(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint);
void KWOBmpInvert(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint);
void KWOBMPBrightness(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint, int brightness);
// rect's right and bottom inclusive; pixels of exceptColor as a whole are left alone.
void KWOBmpBrightnessEC(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint, int brightness,
                        TColor exceptColor);
// The whole bitmap upside down (the block form with (0, 0, width, height + 1)) and its block form.
void KWOBmpFlipVertical(TBitmap* source, TBitmap* target);
void KWOBmpFlipVertical(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint);
// Every row mirrored left to right, and the block form.
void KWOBmpFlipHorizontal(TBitmap* source, TBitmap* target);
void KWOBmpFlipHorizontal(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint);
// target = source turned by angle (radians, counter-clockwise on the screen): 1- and 4-bit images
// become 8-bit, a device bitmap takes the screen's depth; a small turn (KWOBmpRotates) leaves a copy.
// newOrigin: where origin lies in the turned bitmap (KWOBmpRotatedOrigin).
void KWOBmpRotate(TBitmap* source, TBitmap* target, double angle);
void KWOBmpRotate(TBitmap* source, TBitmap* target, double angle, TPoint origin, TPoint& newOrigin);
// The region of the pixels that differ from transparentColor, in one-pixel-high runs; null when
// there is none (the caller owns the region). A bitmap that is not 24- or 32-bit is compared as a
// 24-bit copy.
HRGN KWOBmpCreateRgn(TBitmap* bitmap, TColor transparentColor);
