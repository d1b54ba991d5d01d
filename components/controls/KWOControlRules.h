// The rules of the control bases that need no window, so that they run natively too: where on a
// control a press sizes it, the strips a flat bevel panel repaints at rest, and the shape of the
// caret for each caret style.
#pragma once

#include "classlib/core/TypInfo.h"
#include "classlib/core/Types.h"

#include <array>

// ---------------------------------------------------------------------------------------------
// Sizing by the user
// ---------------------------------------------------------------------------------------------

// The system's hit-test codes that the bases answer WM_NCHITTEST with.
inline constexpr int kKWOHitClient = 1;
inline constexpr int kKWOHitCaption = 2;
inline constexpr int kKWOHitLeft = 10;
inline constexpr int kKWOHitRight = 11;
inline constexpr int kKWOHitTop = 12;
inline constexpr int kKWOHitTopLeft = 13;
inline constexpr int kKWOHitTopRight = 14;
inline constexpr int kKWOHitBottom = 15;
inline constexpr int kKWOHitBottomLeft = 16;
inline constexpr int kKWOHitBottomRight = 17;

// The sizing zone of a client point p: with r shrunk by border on every side, the edge or corner p
// lies beyond (HTLEFT ... HTBOTTOMRIGHT), or 0 inside or on the inner rectangle's edges. The
// window handle is not used.
int KWOControlSizingHitTest(const void* handle, TPoint p, const TRect& r, int border);

// ---------------------------------------------------------------------------------------------
// The flat bevel panel at rest
// ---------------------------------------------------------------------------------------------

// The four strips a flat bevel panel of width x height repaints with its background to hide a frame
// of extent e1 on the top and left and e2 on the right and bottom: top, left, bottom (from one
// pixel above the frame) and right.
std::array<TRect, 4> KWOFlatBevelStrips(int width, int height, int e1, int e2);

// ---------------------------------------------------------------------------------------------
// Caret shapes
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TKWOCaretStyles, csDefault, csBlock, csUnder, csOver, csBitmap, csUnderBlock)
KESTRUM_ENUM(TKWOCaretBitmap, cbBmpSize, cbTile, cbStretch)

// What the system caret is made of.
struct TKWOCaretShape {
  enum TKind { Solid, Bitmap, TiledBitmap, StretchedBitmap };
  TKind Kind = Solid;
  // Solid carets, and the size the bitmap is tiled or stretched into; 0 for a bitmap at its size.
  int Width = 0;
  int Height = 0;
  friend constexpr bool operator==(const TKWOCaretShape&, const TKWOCaretShape&) = default;
};

// csDefault: 1 x textHeight; csBlock and csUnderBlock: width x height; csUnder and csOver: width x 1;
// csBitmap: the bitmap at its size, or tiled or stretched into width x height.
TKWOCaretShape KWOCaretShape(TKWOCaretStyles style, TKWOCaretBitmap bitmapMode, int width, int height, int textHeight);
