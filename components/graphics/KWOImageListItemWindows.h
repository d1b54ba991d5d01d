// TKWOImageListItem: a list item of an image list (KWOCustomImageListWindows.h) holding equally sized
// images side by side in one bitmap, the strip, and (when Masked) their monochrome masks in a second
// one (white where an image is transparent). Where each image goes is the strip bookkeeping's
// (KWOImageStrip.h): the strip grows AllocBy images at a time up to 32768 pixels.
//
// Errors: EInvalidGraphicOperation "Invalid image size" for an image whose height is not Height or
// whose width is not a whole number of images, and for a size below 1; "Too many images" when the
// strip would pass its limit. Either leaves the item as it was. Indexes out of range: Delete and Move
// do nothing, Insert past the end appends, a negative Insert raises "List index out of bounds (%d)".
//
// Drawing styles (as the class library's image lists name them): dsTransparent draws through the
// mask; dsNormal too, or on BkColor when it is not clNone; dsSelected and dsFocus draw on BkColor with
// BlendColor dithered over the cell (every other pixel, three of every four). Unmasked items copy the
// cell; ImageType itMask draws the mask.
#pragma once

#include "classlib/visual/Graphics.h"
#include "classlib/visual/ImgList.h"
#include "components/graphics/KWOImageStrip.h"
#include "components/graphics/KWOListItem.h"

#include <memory>

using TKWODrawingStyle = TDrawingStyle;
using TKWOImageType = TImageType;

// The colour of a bitmap's pixel without its top byte.
inline TColor KWOPixelColor(TBitmap* bitmap, int x, int y) { return bitmap->Canvas()->Pixels(x, y) & 0xFFFFFF; }

class TKWOImageListItem : public TKWOListItem {
  KESTRUM_CLASS(TKWOImageListItem, TKWOListItem)

public:
  // 16 x 16 images.
  explicit TKWOImageListItem(TComponent* owner);
  // Images of width x height (each at least 1).
  TKWOImageListItem(TComponent* owner, int width, int height);
  ~TKWOImageListItem() override;

  // From another item: its settings and then all its images; anything else goes to TKWOListItem.
  void Assign(TPersistent* source) override;
  bool GetEmpty() override;
  // Clears the images.
  void FreeData() override;

  int GetCount() const { return strip_.Count(); }
  TBitmap* GetImageBitmap() const { return image_.get(); }
  TBitmap* GetImageMaskBitmap() const { return mask_.get(); }
  // (x offset, 0, x offset + Width, Height) of a valid index.
  TRect GetImageRect(int index) const { return strip_.ImageRect(index); }
  const TKWOImageStrip& Strip() const { return strip_; }

  // Index 0 Width, 1 Height: values below 1 or equal ones are ignored; a change clears the images.
  int GetInteger(int index) const { return index == 0 ? strip_.Width() : strip_.Height(); }
  void SetInteger(int index, int value);
  int Width() const { return strip_.Width(); }
  int Height() const { return strip_.Height(); }
  int AllocBy() const { return strip_.AllocBy(); }
  void SetAllocBy(int value);
  int UsedWidth() const { return strip_.UsedWidth(); }
  bool Masked() const { return masked_; }
  void SetMaskedState(bool value);
  TKWOSavePixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TKWOSavePixelFormat value);
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor value);
  TColor BlendColor() const { return blendColor_; }
  void SetBlendColor(TColor value);
  TKWODrawingStyle DrawingStyle() const { return drawingStyle_; }
  void SetDrawingStyle(TKWODrawingStyle value);
  TKWOImageType ImageType() const { return imageType_; }
  void SetImageType(TKWOImageType value);

  // Both null: a blank image. Otherwise the image's first cell (and, when Masked, the mask's, or an
  // opaque mask without one); returns the new index.
  int Add(TBitmap* image, TBitmap* mask);
  // The image with a mask made from its pixels of the colour (KWOBmpCreateMasks).
  int AddMasked(TBitmap* image, TColor transparentColor);
  void Insert(int index, TBitmap* image, TBitmap* mask);
  void InsertMasked(int index, TBitmap* image, TColor transparentColor);
  void Replace(int index, TBitmap* image, TBitmap* mask);
  void ReplaceMasked(int index, TBitmap* image, TColor transparentColor);
  void Delete(int index);
  void Move(int from, int to);
  void Clear();
  // All of other's images (of the same size) at the end, the strip grown once; or inserted at index.
  void AddImages(TKWOImageListItem* other);
  void InsertImages(int index, TKWOImageListItem* other);

  // The image (the mask, when Masked) of index into bitmap, sized to one image; false for a bad index.
  bool GetBitmap(int index, TBitmap* bitmap);
  bool GetMaskBitmap(int index, TBitmap* bitmap);
  // The image's bottom-left pixel; 0xFFFFFF for a bad index.
  TColor TransparentColor(int index);
  // The pixel at point inside the image; 0xFFFFFF for a bad index or a point outside the image.
  TColor GetColorAtPoint(TPoint point, int index);

  // The image at (x, y) in DrawingStyle and ImageType.
  void Draw(TCanvas* canvas, int x, int y, int index);
  // Through KWOBmpDrawExt: masked items with their mask (mode | 256), others transparent in their
  // bottom-left pixel; returns what was painted (empty for a bad index).
  TRect DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int index);
  // Through KWOBmpClipDrawExt in the same way (unmasked: offset and colour as given).
  void ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color, int index);

  // ---- Stored forms (KWOImageListStreamsWindows.cpp; the bytes in KWOImageListItemData.h) ----

  // "Internal", the item's stored form; an older "Bitmap" of the same form is read too.
  void DefineProperties(TFiler* filer) override;
  // A bad item raises EReadError and is left as it was.
  void ReadData(TStream* stream) override;
  void WriteData(TStream* stream) override;
  // The common flags and the pixel format's bits.
  std::uint8_t WriteFlag() override;
  // A file of this item alone ("KWOIML30", count 1, offset 17).
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);
  // The bitmap file cut into count images of its width / count (masked: masks of its transparent
  // colour); the description becomes the file's name. An empty bitmap, or a width that is not a
  // multiple of count, raises Exception "Cannot open file %s: <file name>".
  bool LoadFromBitmap(const AnsiString& fileName, int count, bool masked);

private:
  class TPixels;
  friend class TPixels;

  // Raises "Invalid image size" for a bitmap of the wrong size (null passes).
  void checkImage(TBitmap* bitmap) const;
  // The cell of an image inside the strip (also for the mask).
  TRect cell(int index) const { return strip_.ImageRect(index); }
  void setEmptyStrips();
  // The masked transfer of a cell onto canvas at (x, y).
  void maskedTransfer(TCanvas* canvas, int x, int y, int index);
  // Copies the first cell of source into cell index of target.
  void copyCell(TBitmap* target, TBitmap* source, int index);
  void insertAt(int index, TBitmap* image, TBitmap* mask, bool maskedOwn);
  // Replaces the images by count images of width x height from the strip's columns (and the mask's,
  // for a masked item), in one change.
  void setImages(int width, int height, int allocBy, bool masked, int count, TBitmap* strip, TBitmap* mask);
  void readInternal(TStream* stream) { ReadData(stream); }
  void writeInternal(TStream* stream) { WriteData(stream); }

  TKWOImageStrip strip_;
  bool masked_ = false;
  TKWOSavePixelFormat pixelFormat_ = spfDefault;
  TColor bkColor_ = clNone;
  TColor blendColor_ = clNone;
  TKWODrawingStyle drawingStyle_ = dsNormal;
  TKWOImageType imageType_ = itImage;
  std::unique_ptr<TBitmap> image_;
  std::unique_ptr<TBitmap> mask_;
  std::unique_ptr<TPixels> pixels_;
  std::unique_ptr<TBitmap> back_;  // the cell drawn on the background colour, kept between draws
};
