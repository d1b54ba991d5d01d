// The alpha object: its image list, its settings, and the overlay it blends.
#include "components/graphics/KWOAlphaObjectWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/graphics/KWOBmpWindows.h"
#include "components/graphics/KWOContainerWindows.h"
#include "components/graphics/KWOCustomImageListWindows.h"

#include <cmath>
#include <vector>

namespace {

// A palette of its own with the entries of palette (the bitmap that takes it frees it).
HPALETTE copyPalette(HPALETTE palette) {
  // Without a buffer the call only returns the number of entries. It returns 0 for a handle it
  // cannot read, and the caller then gets a null palette.
  const UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
  if (count == 0) return nullptr;
  // LOGPALETTE already holds one entry, so the buffer has room for one more than count. The
  // entries follow the header directly, which is why raw bytes are used instead of a plain
  // structure.
  std::vector<unsigned char> memory(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(memory.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  GetPaletteEntries(palette, 0, count, logical->palPalEntry);
  return CreatePalette(logical);
}

// Whether list is one of the global container's lists, which form files name by an identifier.
bool isGlobal(TCustomImageList* list) { return KWOIsGlobalIdent(dynamic_cast<TKWOCustomImageList*>(list)); }

}  // namespace

void TKWOAlphaObject::Publish(TPublisher<TKWOAlphaObject>& p) {
  // A global list is left out here because DefineProperties writes its identifier instead, so a
  // list is stored in one of the two ways and not in both.
  p.Property("ImageList", &TKWOAlphaObject::ImageList, &TKWOAlphaObject::SetImageList)
      .Stored(&TKWOAlphaObject::isImageListStored);
  p.Property("Strength", &TKWOAlphaObject::Strength, &TKWOAlphaObject::SetStrength)
      .Default(0.6f)
      .Stored(&TKWOAlphaObject::isStrengthStored)
      .TypeName("Single");
  p.Property("ImageIndex", &TKWOAlphaObject::GetIndex, &TKWOAlphaObject::SetIndex, 0).Default(0);
  p.Property("ListIndex", &TKWOAlphaObject::GetIndex, &TKWOAlphaObject::SetIndex, 1).Default(0);
  p.Property("FillObject", &TKWOAlphaObject::FillObject, &TKWOAlphaObject::SetFillObject);
}

TKWOAlphaObject::TKWOAlphaObject(TPersistent* owner)
    : TKWOObject(owner), link_(std::make_unique<TChangeLink>()), fill_(std::make_unique<TKWOFillObject>(this)) {
  // A change in the list arrives through the link and takes the image again, while a change in the
  // fill goes straight on as a change of this object.
  link_->OnChange = TNotifyEvent(this, &TKWOAlphaObject::listChanged);
  fill_->OnChange = TNotifyEvent(static_cast<TKWOObject*>(this), &TKWOObject::GetChange);
}

TKWOAlphaObject::~TKWOAlphaObject() {
  // The handler points at this object, so it is cleared before the members are destroyed. The link
  // likewise leaves its list while it still exists; the list itself is not owned here.
  fill_->OnChange = nullptr;
  if (TCustomImageList* list = link_->Sender()) list->UnRegisterChanges(link_.get());
}

void TKWOAlphaObject::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOAlphaObject*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  BeginUpdate();
  // The scope exit closes the update and notifies on every way out, including an exception from
  // one of the copies.
  const TScopeExit endUpdate([&] { EndUpdate(true); });
  fill_->Assign(other->FillObject());
  strength_ = other->strength_;
  imageIndex_ = other->imageIndex_;
  listIndex_ = other->listIndex_;
  SetImageList(other->ImageList());
  // SetImageList returns early when both objects use the same list, yet the indexes copied above
  // may differ, so the bitmap is taken again in any case.
  reloadListBitmap();
}

AnsiString TKWOAlphaObject::GetSetStr() {
  const char* kind = "";
  switch (fill_->Style()) {
    case sfNone: return "{Disabled}";
    case sfBrush: kind = "brush"; break;
    case sfBitmap:
    case sfBitmapList: kind = "bmp"; break;
    case sfGradient: kind = "grad"; break;
    default: break;
  }
  return AnsiString("{Enabled (") + kind + "), strength: " + Format("%.3f", static_cast<double>(strength_)) + "}";
}

void TKWOAlphaObject::SetImageList(TCustomImageList* value) {
  // The link's Sender is the only record of the current list; there is no separate field. The
  // reload at the end reads it through ImageList, so it has to follow the registration.
  TCustomImageList* old = link_->Sender();
  if (value == old) return;
  if (old) old->UnRegisterChanges(link_.get());
  if (value) value->RegisterChanges(link_.get());
  reloadListBitmap();
}

void TKWOAlphaObject::SetStrength(float value) {
  if (value == strength_) return;
  strength_ = value;
  // Strength plays no part in the list bitmap, so a notification is enough and no reload is
  // needed.
  Change();
}

void TKWOAlphaObject::SetIndex(int index, int value) {
  int& field = index == 0 ? imageIndex_ : listIndex_;
  if (value == field) return;
  field = value;
  // The reload ends with Change, so a second notification here would be redundant.
  reloadListBitmap();
}

void TKWOAlphaObject::listChanged(TObject*) { reloadListBitmap(); }

void TKWOAlphaObject::reloadListBitmap() {
  TBitmap bitmap;
  // The bitmap stays empty when the item does not exist, and handing that over clears the image
  // shown before.
  if (!IMLEmpty()) KWOIMLItemBitmap(ImageList(), listIndex_, imageIndex_, &bitmap);
  // The list bitmap tells nobody by itself unless the fill shows it; the object tells once.
  fill_->BeginUpdate();
  fill_->SetListBitmap(&bitmap);
  fill_->EndUpdate(false);
  Change();
}

// AlphaBlend does not consult this: it checks only the fill's style and the bitmap, so a strength
// of 1 still paints the overlay.
bool TKWOAlphaObject::Enabled() const { return fill_->Style() != sfNone && strength_ < 1.0f; }

bool TKWOAlphaObject::IMLEmpty() const {
  // The null test comes first so that the item check runs only with a list.
  return !ImageList() || !KWOIMLIsValidItem(ImageList(), listIndex_, imageIndex_);
}

HPALETTE TKWOAlphaObject::GetPalette() const { return fill_->Style() == sfNone ? nullptr : fill_->GetPalette(); }

// Compares to six decimals, because 0.6 has no exact float value: 0.6f times 1000000 is about
// 600000.02, which rounds to 600000 and is not stored, while 0.6001 gives 600100 and is.
bool TKWOAlphaObject::isStrengthStored() const { return std::lround(strength_ * 1000000.0) != 600000; }

bool TKWOAlphaObject::isImageListStored() const { return ImageList() && !isGlobal(ImageList()); }

void TKWOAlphaObject::AlphaBlend(TBitmap* bitmap) {
  if (fill_->Style() == sfNone || !bitmap || bitmap->Empty()) return;
  const TPixelFormat format = bitmap->PixelFormat();
  if (format != pf24bit && format != pf32bit) bitmap->SetPixelFormat(pf24bit);
  const int width = bitmap->Width(), height = bitmap->Height();
  TBitmap overlay;
  // The format is read again because the bitmap may just have been converted; both sides of the
  // blend then have the same layout.
  overlay.SetPixelFormat(bitmap->PixelFormat());
  overlay.SetSize(width, height);
  fill_->FillCanvas(overlay.Canvas(), TRect(0, 0, width, height), clWhite);
  // The overlay frees the palette it is given, so it gets a copy and the fill keeps its own.
  if (HPALETTE palette = fill_->GetPalette()) overlay.SetPalette(copyPalette(palette));
  // The bitmap is passed both as the background and as the target, so the result replaces its own
  // pixels.
  KWOBmpAlphaBlend(&overlay, bitmap, TRect(0, 0, width, height), TPoint(0, 0), bitmap, strength_, TPoint(0, 0));
}

void TKWOAlphaObject::ControlBlend(TBitmap* source, const TRect& sourceRect, const TRect& destRect, TCanvas* canvas,
                                   const TRect& canvasRect) {
  // Only the size of destRect matters, not its position: (10, 10, 110, 60) gives a part of 100 by
  // 50. An empty or inverted rectangle draws nothing.
  const int width = destRect.Right - destRect.Left, height = destRect.Bottom - destRect.Top;
  if (width <= 0 || height <= 0) return;
  TBitmap part;
  part.SetPixelFormat(pf24bit);
  part.SetSize(width, height);
  // CopyRect stretches when the sizes differ, here and again in the final copy if canvasRect has
  // another size. The overlay is blended at the size of destRect, and source is only read.
  part.Canvas()->CopyRect(TRect(0, 0, width, height), source->Canvas(), sourceRect);
  // With a fill of style sfNone this leaves the part alone, and the scaled source is still drawn.
  AlphaBlend(&part);
  canvas->CopyRect(canvasRect, part.Canvas(), TRect(0, 0, width, height));
}

void TKWOAlphaObject::DefineProperties(TFiler* filer) {
  TKWOObject::DefineProperties(filer);
  filer->DefineProperty("Internal", TReaderProc(this, &TKWOAlphaObject::readInternal),
                        TWriterProc(this, &TKWOAlphaObject::writeInternal), isGlobal(ImageList()));
}

// Going through SetImageList registers the link and loads the image, just as setting the published
// property does.
void TKWOAlphaObject::readInternal(TReader* reader) { SetImageList(KWOReadGlobalIdent(reader)); }

void TKWOAlphaObject::writeInternal(TWriter* writer) {
  KWOWriteGlobalIdent(writer, dynamic_cast<TKWOCustomImageList*>(ImageList()));
}
