// The memo's drawing routines on a Windows device context: text measured and drawn in chunks, and
// the wavy special underline.
#pragma once

#include "classlib/core/Types.h"
#include "classlib/core/WinApi.h"

// The sum of the GetTextExtentPoint32W widths of count characters in pieces of at most chunk
// characters (chunk below 1 counts as 1); 0 for a count below 1.
int GetTextWidth(HDC dc, const char16_t* text, int count, int chunk);

// Draws count characters with ExtTextOutW from point in pieces of at most chunk characters. While
// x is at or below -16384 whole pieces are only measured; drawing stops once x reaches clipRight.
// With showSpaces every blank is drawn as a middle dot (U+00B7) and advances by dotWidth. Returns
// the x after the last piece (measured or drawn).
int PutText(HDC dc, TPoint point, const char16_t* text, int dotWidth, bool showSpaces, int clipRight, int chunk,
            int count);

// A zigzag of 45-degree segments with the selected pen from max(x1, -32768) to min(x2, 32767): it
// starts at y + step, reaches y after step pixels, y + step after the next step, and so on; the
// last segment is cut at x2. A step below 1 draws nothing.
void WavyLine(HDC dc, int x1, int x2, int y, int step);
