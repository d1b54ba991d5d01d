// The stored forms of the class library's bitmaps (see KWOStreamUtils.h for the bytes): the
// bitmap's own BMP form, or a DIB file at the colour depth asked for, whose bits GDI delivers
// (GetDIBits through the focused window's device context, with the bitmap's palette selected).
#pragma once

#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOStreamUtils.h"

void stWriteBitmap(TStream* stream, TBitmap* bitmap, bool compressed, int colors);
// Loads the bitmap (its own loader) from exactly the value's bytes.
void stReadBitmap(TStream* stream, TBitmap* bitmap, bool compressed);

// The DIB file of the bitmap at the colour count's bit count; a bitmap without an image raises
// Exception "Bitmap image is not valid".
std::string KWODIBFileOf(TBitmap* bitmap, int colors);
// Writes KWODIBFileOf at the stream's position and goes back to where it began.
void KWOBmpSaveDIBStream(TStream* stream, TBitmap* bitmap, int colors);
