// The bitmap list item.
#include "components/graphics/KWOBitmapListItem.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOCustomContainer.h"
#include "components/graphics/KWOStreamUtilsWindows.h"

// Holds one bitmap as a streamable list item and fetches it from the owning container's source
// when it is asked for while empty. Bitmap starts that late load, and loadFromSource picks the way
// by the container's Source. In a stream, a flag in the item's header tells whether bitmap data
// follows, so WriteFlag, WriteData and ReadData have to agree. KWOBMLGetItem reads a single item
// out of a file through a temporary one.
void TKWOBitmapListItem::Publish(TPublisher<TKWOBitmapListItem>& p) {
  p.Property("PixelFormat", &TKWOBitmapListItem::PixelFormat, &TKWOBitmapListItem::SetPixelFormat).Default(spfDefault);
}

TKWOBitmapListItem::TKWOBitmapListItem(TComponent* owner) : TKWOListItem(owner), bitmap_(std::make_unique<TBitmap>()) {}

TKWOBitmapListItem::~TKWOBitmapListItem() = default;

void TKWOBitmapListItem::Assign(TPersistent* source) {
  if (auto* item = dynamic_cast<TKWOBitmapListItem*>(source)) {
    AssignStd(item);
    bitmap_->Assign(item->bitmap_.get());
    // Stored directly, as the setter would send a notification of its own before the one below.
    pixelFormat_ = item->pixelFormat_;
    Change();
    return;
  }
  TKWOListItem::Assign(source);
}

void TKWOBitmapListItem::DefineProperties(TFiler* filer) {
  TKWOListItem::DefineProperties(filer);
  filer->DefineBinaryProperty("Internal", TStreamProc(this, &TKWOBitmapListItem::readInternal),
                              TStreamProc(this, &TKWOBitmapListItem::writeInternal), true);
}

// Looks at the bitmap as it is and does not start a load, so an item not yet fetched counts as
// empty and is written without data.
bool TKWOBitmapListItem::GetEmpty() { return !bitmap_ || bitmap_->Empty(); }

std::uint8_t TKWOBitmapListItem::WriteFlag() {
  std::uint8_t flags = TKWOListItem::WriteFlag() | KWOPixelFormatFlags(pixelFormat_);
  // The same test decides in WriteData whether the bitmap is written; ReadData relies on this flag
  // to know that it is there.
  if (!GetEmpty()) flags |= kKWOItemData;
  return flags;
}

void TKWOBitmapListItem::WriteData(TStream* stream) {
  WriteStd(stream);
  if (!GetEmpty()) stWriteBitmap(stream, bitmap_.get(), Compressed(), KWOPixelFormatColors(pixelFormat_));
}

void TKWOBitmapListItem::ReadData(TStream* stream) {
  const TKWOListItemHeader header = KWOReadListItemHeader(stream);
  // Read into a new bitmap, so that a failure in the stream leaves the item's present bitmap and
  // settings untouched.
  auto bitmap = std::make_unique<TBitmap>();
  if (header.Flags & kKWOItemData) stReadBitmap(stream, bitmap.get(), (header.Flags & kKWOItemCompressed) != 0);
  ApplyStd(header);
  pixelFormat_ = KWOPixelFormatOfFlags(header.Flags);
  bitmap_ = std::move(bitmap);
  Change();
}

// Puts an empty bitmap in place, not null, since Bitmap uses the pointer unchecked; its next call
// then tries the source again.
void TKWOBitmapListItem::FreeData() { bitmap_ = std::make_unique<TBitmap>(); }

TBitmap* TKWOBitmapListItem::Bitmap() {
  if (bitmap_->Empty()) loadFromSource();
  return bitmap_.get();
}

void TKWOBitmapListItem::SetBitmap(TBitmap* bitmap) {
  bitmap_->Assign(bitmap);
  Change();
}

void TKWOBitmapListItem::SetPixelFormat(TKWOSavePixelFormat format) {
  if (format == pixelFormat_) return;
  pixelFormat_ = format;
  Change();
}

void TKWOBitmapListItem::loadFromSource() {
  auto* container = dynamic_cast<TKWOCustomContainer*>(Owner());
  const TComponentState state = ComponentState();
  // Without a container as owner, in the designer or while the component is still being loaded,
  // the bitmap stays empty.
  if (!container || state.Contains(csDesigning) || state.Contains(csLoading)) return;
  const TKWOContainerSource source = container->Source();
  if (source == sdComponent) return;
  BeginUpdate();
  const TScopeExit done([this] { EndUpdate(false); });
  const AnsiString fileName =
      KWOContainerSourceFileName(source, container->Prefix(), container->FileName(), Ident(), icBitmap);
  switch (source) {
    case sdFile: KWOBMLGetItem(fileName, Ident(), bitmap_.get()); break;
    case sdAppResource: bitmap_->LoadFromResourceID(nullptr, Ident()); break;
    case sdLibResource:
      if (const HMODULE module = LoadLibraryExW(UnicodeString(fileName).c_bstr(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
        FreeLibrary(module);
      break;
    case sdPath: bitmap_->LoadFromFile(fileName); break;
    default: break;
  }
}

bool KWOBMLGetItem(const AnsiString& fileName, int index, TBitmap* bitmap) {
  // The item has no owner, so its Bitmap call below cannot go to a container's source and come
  // back here through loadFromSource.
  TKWOBitmapListItem item(nullptr);
  const bool result = KWOListGetItemFromFile(fileName, icBitmap, nullptr, index, &item);
  // Done also when the item could not be read; the caller's bitmap then takes whatever the
  // temporary item holds, and only the result tells the difference.
  if (bitmap) bitmap->Assign(item.Bitmap());
  return result;
}
