// TKWOBevel::PaintBevel in the native build, which has no surface to paint on: the rectangle inside
// the frame, as the painting over GDI returns it (KWOBevelWindows.cpp).
#include "components/graphics/KWOBevel.h"

TRect TKWOBevel::PaintBevel(TCanvas*, const TRect& rect, bool) { return ClientRect(rect); }
