// Helpers of the graphics tests: 32-bit bitmaps whose pixels are read back from their DIB
// sections.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"

#include <cstdint>

// A pf32bit bitmap of the given size filled with colour.
inline void MakeSurface(TBitmap& bitmap, int width, int height, TColor color = clWhite) {
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(width, height);
  bitmap.Canvas()->Brush()->SetColor(color);
  bitmap.Canvas()->FillRect(TRect(0, 0, width, height));
}

// The colour (0x00BBGGRR) of a pixel of a 32-bit bitmap, read from its memory.
inline TColor PixelAt(TBitmap& bitmap, int x, int y) {
  const std::uint32_t v = static_cast<const std::uint32_t*>(bitmap.ScanLine(y))[x];
  return static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

inline void SetPixelAt(TBitmap& bitmap, int x, int y, TColor color) {
  const std::uint32_t c = static_cast<std::uint32_t>(color);
  static_cast<std::uint32_t*>(bitmap.ScanLine(y))[x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// How many pixels of the rectangle have the colour.
inline int CountColor(TBitmap& bitmap, const TRect& rect, TColor color) {
  int n = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    for (int x = rect.Left; x < rect.Right; ++x) n += PixelAt(bitmap, x, y) == color;
  }
  return n;
}

inline TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }
// The system colour of the index as GetSysColor gives it.
inline TColor SysColorAt(int index) { return static_cast<TColor>(GetSysColor(index)); }
