// The base routines over the platform.
#include "components/controls/KWOShadowWindows.h"

#include "classlib/core/Resources.h"
#include "classlib/core/WinApi.h"

void KWOGetGlyphKind(TBitmap* bitmap, TKWOGlyphKind kind) {
  if (!bitmap) return;
  if (kind == gkCustom) {
    bitmap->SetSize(0, 0);
    return;
  }
  TBitmap strip;
  try {
    strip.LoadFromResourceName(GetModuleHandleW(nullptr), "KWOBMPGLYPH");
  } catch (const Exception&) {  // missing or unreadable: no glyph
    return;
  }
  const int cell = KWOGlyphKindCell(kind);
  bitmap->SetPixelFormat(strip.PixelFormat());
  bitmap->SetSize(kKWOGlyphCellWidth, kKWOGlyphCellHeight);
  const TRect dest(0, 0, kKWOGlyphCellWidth, kKWOGlyphCellHeight);
  bitmap->Canvas()->CopyRect(dest, strip.Canvas(),
                             TRect(cell * kKWOGlyphCellWidth, 0, (cell + 1) * kKWOGlyphCellWidth, kKWOGlyphCellHeight));
}

TBitmap* KWOGetSysButton(TBitmap* bitmap) {
  if (!bitmap) bitmap = new TBitmap;
  bitmap->SetSize(14, 13);
  RECT r{-1, -1, 15, 14};
  DrawFrameControl(bitmap->Canvas()->Handle(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
  bitmap->SetTransparent(true);
  return bitmap;
}

void KWOCreateHandle(TControl* control) {
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) windowed->HandleNeeded();
}
