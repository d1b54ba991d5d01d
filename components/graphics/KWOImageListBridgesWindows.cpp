// The bridge routines: one call for a library store or a plain class-library image list
// (KWOCustomImageListWindows.h).
#include "components/graphics/KWOCustomImageListWindows.h"

#include "components/graphics/KWOGraphUtilsWindows.h"

namespace {

// These routines let a caller use one set of calls for a library store and for a plain
// class-library image list. Each routine that reads or draws images casts the list to the store
// type and, when that succeeds, forwards the call with its indices. Otherwise the plain list
// counts as a single list: the list index is ignored and the item index picks the image. A null
// list yields a neutral result such as clNone, 0, false or an empty rectangle, and the drawing and
// copying calls then do nothing.
TKWOCustomImageList* store(TCustomImageList* list) { return dynamic_cast<TKWOCustomImageList*>(list); }

bool validImage(TCustomImageList* list, int itemIndex) { return itemIndex >= 0 && itemIndex < list->Count(); }

}  // namespace

// Decided by exclusion: a TKWOGraphicList and a plain class-library list both answer true, null
// answers false.
bool KWOIsSingleItemImageList(TCustomImageList* list) {
  return list && !dynamic_cast<TKWOImageList*>(list) && !dynamic_cast<TKWOImageListConnector*>(list);
}

bool KWOIsCollectionImageList(TCustomImageList* list) { return dynamic_cast<TKWOImageListConnector*>(list) != nullptr; }

TColor KWOIMLGetColorAtPoint(TCustomImageList* list, TPoint point, int listIndex, int itemIndex) {
  // The cast of a null list gives null, so this needs no check of its own and falls through to
  // clNone.
  if (TKWOCustomImageList* s = store(list)) return s->GetColorAtPoint(point, listIndex, itemIndex);
  return clNone;
}

void KWOIMLClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color,
                    TCustomImageList* list, int listIndex, int itemIndex) {
  if (!list) return;
  // The store is tried before the canvas and index are checked, so a store must handle a null
  // canvas or a bad index itself.
  if (TKWOCustomImageList* s = store(list)) {
    s->ClipDraw(canvas, rect, mode, offset, color, listIndex, itemIndex);
    return;
  }
  if (!canvas || !validImage(list, itemIndex)) return;
  TBitmap image;
  list->GetBitmap(itemIndex, &image);
  // For a plain list the caller's color is the transparent colour, whereas the two collection
  // stores ignore it and use the image's own.
  KWOBmpClipDraw(canvas, rect, &image, mode, offset, color);
}

// Returns where the image went; the rectangle stays empty when nothing could be drawn.
TRect KWOIMLDrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, TCustomImageList* list, int listIndex,
                    int itemIndex) {
  TRect drawn;
  if (!list) return drawn;
  if (TKWOCustomImageList* s = store(list)) return s->DrawExt(canvas, rect, mode, listIndex, itemIndex);
  if (!canvas || !validImage(list, itemIndex)) return drawn;
  TBitmap image;
  list->GetBitmap(itemIndex, &image);
  KWOBmpDraw(canvas, rect, &image, mode, image.TransparentColor(), drawn);
  return drawn;
}

TColor KWOIMLTransparentColor(TCustomImageList* list, int listIndex, int itemIndex) {
  if (TKWOCustomImageList* s = store(list)) return s->TransparentColor(listIndex, itemIndex);
  return clNone;
}

HPALETTE KWOIMLPalette(TCustomImageList* list, int listIndex) {
  if (TKWOCustomImageList* s = store(list)) return s->Palette(listIndex);
  return nullptr;
}

bool KWOIMLIsValidItem(TCustomImageList* list, int listIndex, int itemIndex) {
  if (!list) return false;
  if (TKWOCustomImageList* s = store(list)) return s->IsValidItem(listIndex, itemIndex);
  // A class-library list is one list (as for the other bridges, the list index is not looked at):
  // the item is there when its image is.
  return itemIndex >= 0 && itemIndex < list->Count();
}

void KWOIMLItemBitmap(TCustomImageList* list, int listIndex, int itemIndex, TBitmap* bitmap) {
  if (!list || !bitmap) return;
  if (TKWOCustomImageList* s = store(list)) {
    s->GetBitmapItem(listIndex, itemIndex, bitmap);
    return;
  }
  list->GetBitmap(itemIndex, bitmap);
}

void KWOIMLItemIcon(TCustomImageList* list, int listIndex, int itemIndex, TIcon* icon) {
  if (!list || !icon) return;
  if (TKWOCustomImageList* s = store(list)) {
    TBitmap image;
    s->GetBitmapItem(listIndex, itemIndex, &image);
    // An item without a picture leaves icon as it was, since an empty bitmap is not converted.
    if (!image.Empty()) KWOBitmap2Icon(&image, icon, s->TransparentColor(listIndex, itemIndex));
    return;
  }
  list->GetIcon(itemIndex, icon);
}

int KWOIMLItemWidth(TCustomImageList* list, int listIndex) {
  if (!list) return 0;
  // Dimensions takes 0 for the width and 1 for the height.
  if (TKWOCustomImageList* s = store(list)) return s->Dimensions(listIndex, 0);
  return list->Width();
}

int KWOIMLItemHeight(TCustomImageList* list, int listIndex) {
  if (!list) return 0;
  if (TKWOCustomImageList* s = store(list)) return s->Dimensions(listIndex, 1);
  return list->Height();
}

TRect KWOIMLItemRect(TCustomImageList* list, int listIndex, int itemIndex) {
  if (!list) return TRect();
  if (TKWOCustomImageList* s = store(list)) return s->ItemRect(listIndex, itemIndex);
  return TRect(0, 0, list->Width(), list->Height());
}

int KWOIMLCount(TCustomImageList* list, int listIndex) {
  if (!list) return 0;
  if (TKWOCustomImageList* s = store(list)) {
    // With -1, or for a store holding one image per list index, the answer is the store's own
    // count; otherwise it is the number of images in that list. A connector gives -1, not 0, for
    // an index that has no list.
    if (KWOIsSingleItemImageList(list) || listIndex == -1) return s->GetCount();
    return s->ItemCount(listIndex);
  }
  return list->Count();
}

bool KWOIMLMasked(TCustomImageList* list, int listIndex) {
  if (!list) return false;
  if (TKWOCustomImageList* s = store(list)) return s->Masked(listIndex);
  return list->Masked();
}
