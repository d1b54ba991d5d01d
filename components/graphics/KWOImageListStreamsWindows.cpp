// The image stores' stored forms: the image-list item's (KWOImageListItemData.h) and the list
// streams and files of TKWOCustomImageList (KWOListFile.h), with the same bytes as the generic
// container's.
#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOImageListItemData.h"
#include "components/graphics/KWOListFile.h"
#include "components/graphics/KWOStreamUtilsWindows.h"

// ---------------------------------------------------------------------------------------------
// The image-list item
// ---------------------------------------------------------------------------------------------

void TKWOImageListItem::DefineProperties(TFiler* filer) {
  TKWOListItem::DefineProperties(filer);
  filer->DefineBinaryProperty("Internal", TStreamProc(this, &TKWOImageListItem::readInternal),
                              TStreamProc(this, &TKWOImageListItem::writeInternal), true);
  // This entry has a reader but no writer, so a stored "Bitmap" property is still accepted and
  // goes through the same readInternal as "Internal", while saving writes the data under
  // "Internal" alone.
  filer->DefineBinaryProperty("Bitmap", TStreamProc(this, &TKWOImageListItem::readInternal), nullptr, false);
}

// The pixel format shares the flag byte with the base flags; spf8bit, for example, adds 0x40.
// ReadData gets it back through KWOPixelFormatOfFlags.
std::uint8_t TKWOImageListItem::WriteFlag() { return TKWOListItem::WriteFlag() | KWOPixelFormatFlags(pixelFormat_); }

// Replaces all images of the item. For a positive count, strip must not be null and should hold
// count x width columns; mask may be null.
void TKWOImageListItem::setImages(int width, int height, int allocBy, bool masked, int count, TBitmap* strip,
                                  TBitmap* mask) {
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  masked_ = masked;
  strip_ = TKWOImageStrip(width, height, allocBy);
  setEmptyStrips();
  // With no images the bitmaps passed in are never touched, so ReadData may hand over two that it
  // has not filled.
  if (count <= 0) return;
  // An empty strip grown to its images: nothing moves.
  struct TGrow final : IKWOStripPixels {
    explicit TGrow(TKWOImageListItem& item) : item_(item) {}
    void SetStripWidth(int width) override {
      item_.image_->SetSize(width, item_.Height());
      if (item_.masked_) item_.mask_->SetSize(width, item_.Height());
    }
    void MoveColumns(int, int, int) override {}
    TKWOImageListItem& item_;
  } grow(*this);
  // Too many images raise here before grow is called. With width 16, allocBy 4 and count 5, 80
  // columns are needed and the strip becomes 128 wide.
  strip_.ReserveMany(count, grow);
  // The product cannot overflow, because ReserveMany has already held it to the strip limit.
  const int used = count * width;
  BitBlt(image_->Canvas()->Handle(), 0, 0, used, height, strip->Canvas()->Handle(), 0, 0, SRCCOPY);
  if (masked_ && mask) {
    // WriteData stores the mask untrimmed, so a mask read back can be wider than the used columns.
    // Its own width is copied, cut off at the new strip's width.
    BitBlt(mask_->Canvas()->Handle(), 0, 0, std::min(mask->Width(), strip_.StripWidth()), height,
           mask->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  // ReserveMany creates its records with Masked false, so the flags are set after it.
  strip_.SetAllMasked(masked_);
}

void TKWOImageListItem::ReadData(TStream* stream) {
  // Read and checked aside: a bad item leaves this one as it was.
  const TKWOImageListItemData data = KWOReadImageListItemData(stream);
  TBitmap strip, mask;
  if (data.Count > 0) {
    // Both bitmaps are decoded before BeginUpdate, so a failure here also leaves the item
    // untouched.
    strip.FromDib(data.Strip);
    if (data.Masked) mask.FromDib(data.Mask);
  }
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  ApplyStd(data.Header);
  pixelFormat_ = KWOPixelFormatOfFlags(data.Header.Flags);
  setImages(data.Width, data.Height, data.AllocBy, data.Masked, data.Count, &strip, &mask);
}

void TKWOImageListItem::WriteData(TStream* stream) {
  WriteStd(stream);
  TKWOImageListItemData fields;
  fields.Height = Height();
  fields.Width = Width();
  fields.AllocBy = AllocBy();
  fields.Masked = masked_;
  fields.Count = GetCount();
  KWOWriteImageListItemFields(stream, fields);
  // An item without images ends after its fields. ReadData relies on the same rule and takes
  // bitmaps only when Count is positive.
  if (fields.Count <= 0) return;
  // The strip trimmed to its images; the mask as it is.
  TBitmap used;
  // The copy takes the strip's own pixel format, so BitBlt has nothing to convert; the colour
  // count of the stored form is passed to stWriteBitmap.
  used.SetPixelFormat(image_->PixelFormat());
  used.SetSize(fields.Count * fields.Width, fields.Height);
  BitBlt(used.Canvas()->Handle(), 0, 0, used.Width(), used.Height(), image_->Canvas()->Handle(), 0, 0, SRCCOPY);
  stWriteBitmap(stream, &used, Compressed(), KWOPixelFormatColors(pixelFormat_));
  if (masked_) stWriteBitmap(stream, mask_.get(), Compressed(), 2);
}

void TKWOImageListItem::LoadFromFile(const AnsiString& fileName) { KWOLoadSingleItemFile(fileName, this); }

void TKWOImageListItem::SaveToFile(const AnsiString& fileName) { KWOSaveSingleItemFile(fileName, this); }

bool TKWOImageListItem::LoadFromBitmap(const AnsiString& fileName, int count, bool masked) {
  TBitmap bitmap;
  bitmap.LoadFromFile(fileName);
  // The test of count comes before the remainder, which would otherwise divide by zero. A bitmap
  // 64 wide with count 4 gives images 16 wide; one 65 wide is refused. Failure raises, so the
  // result is never false.
  if (bitmap.Empty() || count < 1 || bitmap.Width() % count != 0) throw Exception(KWOListOpenErrorText(fileName));
  const int width = bitmap.Width() / count, height = bitmap.Height();
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  if (masked) {
    TBitmap image, mask;
    KWOBmpCreateMasks(&bitmap, &image, &mask, bitmap.TransparentColor());
    setImages(width, height, AllocBy(), true, count, &image, &mask);
  } else {
    setImages(width, height, AllocBy(), false, count, &bitmap, nullptr);
  }
  SetDescription(ExtractFileName(fileName));
  return true;
}

// ---------------------------------------------------------------------------------------------
// The stores' list streams and files
// ---------------------------------------------------------------------------------------------

void TKWOCustomImageList::ReadStream(TStream* stream, bool withIndex) {
  // The items are read aside and take the old ones' place only when all of them have been read.
  std::vector<std::unique_ptr<TKWOListItem>> read = KWOReadListItems(
      stream, withIndex, [this] { return itemClass_ ? itemClass_(nullptr) : new TKWOListItem(nullptr); });
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  Clear();
  for (auto& item : read) {
    // The unique_ptr gives the item up here, and InsertComponent makes the list its owner; items_
    // holds plain pointers in stream order.
    TKWOListItem* p = item.release();
    InsertComponent(p);
    items_.push_back(p);
  }
}

void TKWOCustomImageList::WriteStream(TStream* stream, bool withIndex) { KWOWriteListItems(stream, items_, withIndex); }

void TKWOCustomImageList::LoadFromFile(const AnsiString& fileName) {
  // A wrong header is reported with the class name, not the file name. Files carry the offset
  // table, hence withIndex is true.
  KWOLoadListFile(fileName, listKind_, ClassName(), [this](TStream* file) { ReadStream(file, true); });
}

void TKWOCustomImageList::SaveToFile(const AnsiString& fileName) { KWOSaveListFile(fileName, listKind_, items_); }
