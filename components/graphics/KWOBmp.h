// Pixel routines of bitmaps: alpha blending, gray, inversion, brightness, mirroring, rotation, the
// transparent runs that make a window region, and the dither patterns of the image lists' focus and
// selection looks. Portable cores over a view of rows, which a TBitmap's scan lines (KWOBmpWindows.h)
// and a TDibImage in memory (KWOBmpRowsOf) both serve.
//
// Pixels of the direct formats are three (24-bit) or four (32-bit) bytes in the order blue, green,
// red; the fourth byte of a 32-bit pixel is left as it is in the target. The routines other than
// rotation work on direct views only and do nothing otherwise.
//
// Areas: a routine takes its pixels from a rectangle of the source and writes them from a point of
// the target. Every routine cuts that block to what lies inside every bitmap it touches, so no
// rectangle or point reads or writes outside a bitmap; an empty block does nothing.
//
// Rounding is to nearest with ties to even of the exact value of each formula, as the platform's
// Round.
#pragma once

#include "classlib/core/BmpFormat.h"
#include "classlib/core/SysUtils.h"
#include "classlib/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// KWOBmpAlphaBlend of bitmaps that are not 24- or 32-bit: "Wrong PixelFormat in Source 1 bitmap!"
// (or "Source 2", "Target").
KESTRUM_EXCEPTION_CLASS(EKWOWrongPixelFormat, Exception);
// Declared for the library's callers; no routine here raises it.
KESTRUM_EXCEPTION_CLASS(EKWOWrongBmpSize, Exception);

// A view of a bitmap's pixels: Row(0) is the top row, rows Stride bytes apart (negative when the
// memory holds them bottom-up).
struct TKWOBmpRows {
  std::uint8_t* Bits = nullptr;  // the top row
  std::ptrdiff_t Stride = 0;
  int Width = 0;
  int Height = 0;
  int BitCount = 0;  // 1, 4, 8, 16, 24 or 32

  std::uint8_t* Row(int y) const { return Bits + Stride * y; }
  // Whole bytes per pixel: 1, 2, 3 or 4; 0 for the 1- and 4-bit formats.
  int BytesPerPixel() const { return BitCount >= 8 ? BitCount / 8 : 0; }
  // 24 or 32 bits and at least one pixel.
  bool Direct() const { return (BitCount == 24 || BitCount == 32) && Width > 0 && Height > 0; }
};

// The rows of an image in memory (its bottom-up rows seen top-down).
TKWOBmpRows KWOBmpRowsOf(TDibImage& image);

// ---- Blending and colour ----

// Per colour byte of the block of rect in source1, with the source2 pixel at the same offset from
// source2Point: t = s2 + Round((s1 - s2) x alpha), written from targetPoint. alpha is clamped to
// 0 .. 1 (not a number counts as 0). The three views may differ in depth (24 or 32 bits).
void KWOBmpAlphaBlend(const TKWOBmpRows& source1, const TKWOBmpRows& source2, const TRect& rect, TPoint targetPoint,
                      const TKWOBmpRows& target, float alpha, TPoint source2Point);
// g = Round(0.3 red + 0.59 green + 0.11 blue), written into the three colour bytes.
void KWOBmpGrayScale(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint);
// The gray of one colour by the same formula.
std::uint8_t KWOBmpGrayOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Each colour byte becomes 255 - byte.
void KWOBmpInvert(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint);
// Each colour byte + brightness (-255 .. 255; beyond that clamped), clamped to 0 .. 255.
void KWOBMPBrightness(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint,
                      int brightness);
// As KWOBMPBrightness for the pixels whose colour differs from exceptColor (an RGB TColor, red in
// its low byte: a pixel is left alone when its blue, green and red bytes all equal the colour's).
// rect's right and bottom are inclusive.
void KWOBmpBrightnessEC(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target,
                        TPoint targetPoint, int brightness, std::uint32_t exceptColor);

// ---- Mirroring ----

// The rows rect.Top .. rect.Bottom - 2 (the caller's bottom is one past the last row plus one: the
// whole-bitmap form passes height + 1), columns rect.Left .. rect.Right - 1, turned upside down into
// the target from targetPoint. Source and target may be the same view. Rows of the block that fall
// outside either bitmap are left out.
void KWOBmpFlipVertical(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint);
// Rows rect.Top .. rect.Bottom - 1, columns rect.Left .. rect.Right - 1, mirrored left to right into
// the target from targetPoint (the middle column of an odd width too). Source and target may be the
// same view.
void KWOBmpFlipHorizontal(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target,
                          TPoint targetPoint);

// ---- Rotation ----

// Whether a width x height bitmap turned by angle (radians) gets new pixels: max(width, height) x
// |angle| > 1; otherwise the rotation is a plain copy.
bool KWOBmpRotates(int width, int height, double angle);
// The size of the turned bitmap: |Round(height x sin)| + |Round(width x cos)| wide,
// |Round(width x sin)| + |Round(height x cos)| high.
TSize KWOBmpRotatedSize(int width, int height, double angle);
// Fills target (of KWOBmpRotatedSize and source's whole bytes per pixel, 1 .. 4) with source turned
// by angle, counter-clockwise on the screen for a positive angle, nearest pixel: target pixel
// (x, y) takes source pixel ((Round(dx cos - dy sin) - 1 + width) div 2, (Round(dx sin + dy cos) -
// 1 + height) div 2) with dx = 2x - new width + 1, dy = 2y - new height + 1; the pixels that fall
// outside the source take its bottom-left pixel. False (nothing done) when the views do not fit.
bool KWOBmpRotateRows(const TKWOBmpRows& source, const TKWOBmpRows& target, double angle);
// Where origin (a point of the source) lies in the turned bitmap: from the offset of origin from
// the source's centre (width div 2, height div 2), of length r and direction (c, s) ((1, 0) when r
// is below 1): (Round(r (cos c - sin s)) + new width div 2, new height div 2 - Round(r (sin c +
// cos s))).
TPoint KWOBmpRotatedOrigin(int width, int height, TSize newSize, double angle, TPoint origin);
// The whole image turned: 1- and 4-bit images are made 8-bit first; an image that KWOBmpRotates
// says keeps its pixels is copied.
void KWOBmpRotate(const TDibImage& source, TDibImage& target, double angle);
void KWOBmpRotate(const TDibImage& source, TDibImage& target, double angle, TPoint origin, TPoint& newOrigin);

// ---- Regions ----

// The pixels of a direct view whose blue, green and red bytes differ from the key's (an RGB
// TColor), as rectangles one pixel high, each a maximal run of a row, rows from the top.
void KWOBmpOpaqueRuns(const TKWOBmpRows& rows, std::uint32_t key, std::vector<TRect>& runs);

// ---- Image-list looks ----

// Pixels of a direct view set to color (an RGB TColor): Checker the pixels whose x and y differ in
// parity, ThreeOfFour all but those whose x and y are both odd.
enum class TKWODither { Checker, ThreeOfFour };
void KWOBmpDither(const TKWOBmpRows& rows, TKWODither pattern, std::uint32_t color);
