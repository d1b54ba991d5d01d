// TKWOBitmapListItem: a list item that holds one bitmap, stored with a chosen colour depth.
//
// Stored form: the common item header (KWOListItem.h) with 0x08 when the bitmap is not empty and
// the pixel format's bits, then, with 0x08, the bitmap (stWriteBitmap, compressed as the item is,
// at the pixel format's colour count). Form files keep it as the binary property "Internal".
//
// An item owned by a generic container (TKWOCustomContainer) whose bitmap is empty loads it, when
// first asked for, from the container's source (KWOContainerSourceFileName names the files):
//   sdComponent    nothing (the stored bitmap is the item's)
//   sdFile         item Ident of the container's bitmap-list file
//   sdAppResource  the program's bitmap resource of id Ident
//   sdLibResource  the module is loaded (as data, so that none of its code runs) and released
//                  again; no bitmap is read from it
//   sdPath         the bitmap file <folder><first three characters of the file name><Ident>.bmp
// Items of other lists (an image store) use their stored bitmap only.
#pragma once

#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOListItem.h"

#include <memory>

class TKWOBitmapListItem : public TKWOListItem {
  KESTRUM_CLASS(TKWOBitmapListItem, TKWOListItem)

public:
  explicit TKWOBitmapListItem(TComponent* owner);
  ~TKWOBitmapListItem() override;

  // From another bitmap item: the common fields, the bitmap and the pixel format.
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

  // No bitmap, or an empty one.
  bool GetEmpty() override;
  void ReadData(TStream* stream) override;
  void WriteData(TStream* stream) override;
  // The common flags, 0x08 when the bitmap is not empty, and the pixel format's bits.
  std::uint8_t WriteFlag() override;
  // A new empty bitmap.
  void FreeData() override;

  // The bitmap; an empty one is loaded first from the owning container's source.
  TBitmap* Bitmap();
  // Copies the bitmap (null empties it).
  void SetBitmap(TBitmap* bitmap);
  TKWOSavePixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TKWOSavePixelFormat format);

private:
  void loadFromSource();
  void readInternal(TStream* stream) { ReadData(stream); }
  void writeInternal(TStream* stream) { WriteData(stream); }

  std::unique_ptr<TBitmap> bitmap_;
  TKWOSavePixelFormat pixelFormat_ = spfDefault;
};

// Loads item index of a bitmap-list file into a temporary item and copies its bitmap into bitmap;
// the reader's result (KWOListGetItemFromFile).
bool KWOBMLGetItem(const AnsiString& fileName, int index, TBitmap* bitmap);
