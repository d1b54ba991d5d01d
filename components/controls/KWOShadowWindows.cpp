// The base routines over the platform.
#include "components/controls/KWOShadowWindows.h"

#include "classlib/core/Resources.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOCustomImageListWindows.h"

// Each early return for a strip that cannot be loaded comes before the first change to bitmap,
// which then keeps its former content; gkCustom, in contrast, empties it.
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
  // The right edge is exclusive: cell 2 is copied from x = 26 up to, not including, 39.
  bitmap->Canvas()->CopyRect(dest, strip.Canvas(),
                             TRect(cell * kKWOGlyphCellWidth, 0, (cell + 1) * kKWOGlyphCellWidth, kKWOGlyphCellHeight));
}

TBitmap* KWOGetSysButton(TBitmap* bitmap) {
  if (!bitmap) bitmap = new TBitmap;
  bitmap->SetSize(14, 13);
  // The rectangle overhangs the 14 x 13 bitmap by one pixel on every side, so the outermost ring
  // of the drawn button is clipped away.
  RECT r{-1, -1, 15, 14};
  DrawFrameControl(bitmap->Canvas()->Handle(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT);
  bitmap->SetTransparent(true);
  return bitmap;
}

void KWOCreateHandle(TControl* control) {
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) windowed->HandleNeeded();
}

void KWOSetStandardGlyph(TKWOGlyph* glyph, TKWOGlyphKind kind) {
  TBitmap bitmap;
  KWOGetGlyphKind(&bitmap, kind);
  // Still empty for gkCustom or a strip that failed to load; the glyph then keeps both its picture
  // and its cell count.
  if (bitmap.Empty()) return;
  glyph->SetNumGlyphs(1);
  glyph->SetGlyph(&bitmap);
}

void KWOSetImageListGlyph(TKWOGlyph* glyph, TCustomImageList* list, int listIndex, int imageIndex) {
  if (KWOIsSingleItemImageList(list)) listIndex = 0;
  if (!list || !KWOIMLIsValidItem(list, listIndex, imageIndex)) {
    glyph->SetGlyph(nullptr);
    return;
  }
  TBitmap bitmap;
  KWOIMLItemBitmap(list, listIndex, imageIndex, &bitmap);
  glyph->SetGlyph(&bitmap);
}

bool KWOSetActionGlyph(TKWOGlyph* glyph, TCustomAction* action) {
  if (!action || !action->HasImage()) return false;
  TBitmap bitmap;
  if (!action->Images()->GetBitmap(action->ImageIndex(), &bitmap)) return false;
  bitmap.SetTransparent(true);
  glyph->SetGlyph(&bitmap);
  return true;
}

void KWOEndDropDownMenu() {
  MSG pending;
  // The null window covers all windows of this thread. Without this, a click queued while the menu
  // was open could still reach the button.
  while (PeekMessageW(&pending, nullptr, WM_MOUSEFIRST, WM_MOUSEWHEEL, PM_REMOVE)) {}
  // By default a window answers WM_CANCELMODE by giving up the capture.
  if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
}
