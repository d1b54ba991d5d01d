// Points, sizes and rectangles of the class library.
//
// TPoint, TSize and TRect have the layout of the Windows POINT, SIZE and RECT records (four-byte
// fields in the same order), so that arrays of them can be handed to the Windows API as they
// stand. A rectangle is half-open: it covers Left..Right-1 and Top..Bottom-1.
#pragma once

struct TPoint {
  int x = 0;
  int y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(int X, int Y) : x(X), y(Y) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;

  constexpr TSize() = default;
  constexpr TSize(int CX, int CY) : cx(CX), cy(CY) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int left, int top, int right, int bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}
  constexpr TRect(TPoint topLeft, TPoint bottomRight)
      : Left(topLeft.x), Top(topLeft.y), Right(bottomRight.x), Bottom(bottomRight.y) {}

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  // No pixel inside: zero or negative width or height.
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(TPoint p) const { return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom; }

  constexpr TRect& Offset(int dx, int dy) {
    Left += dx; Right += dx; Top += dy; Bottom += dy;
    return *this;
  }
  constexpr TRect& Inflate(int dx, int dy) {
    Left -= dx; Right += dx; Top -= dy; Bottom += dy;
    return *this;
  }
  // The same rectangle with Left <= Right and Top <= Bottom.
  constexpr TRect Normalized() const {
    return TRect(Left < Right ? Left : Right, Top < Bottom ? Top : Bottom, Left < Right ? Right : Left,
                 Top < Bottom ? Bottom : Top);
  }
  // The common part of two rectangles; an empty result is (0, 0, 0, 0).
  static constexpr TRect Intersect(const TRect& a, const TRect& b) {
    TRect r(a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top, a.Right < b.Right ? a.Right : b.Right,
            a.Bottom < b.Bottom ? a.Bottom : b.Bottom);
    return r.IsEmpty() ? TRect() : r;
  }

  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int x, int y) { return TPoint(x, y); }
constexpr TRect Rect(int left, int top, int right, int bottom) { return TRect(left, top, right, bottom); }
// The rectangle of the given size whose top-left corner is (left, top).
constexpr TRect Bounds(int left, int top, int width, int height) {
  return TRect(left, top, left + width, top + height);
}
