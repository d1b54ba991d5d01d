// TKWOPNGImageList: an image list whose images are PNG pictures, each with its own transparency,
// drawn with the picture's rules. The class library's native list is kept filled beside PNGs, in
// the same order, for its count and for the platform's consumers.
//
// Form data: "Left" and "Top", the low and high 16 bits of the design position, and "Bitmap",
// written when the list has images (KWOPNGImageListData.h). Reading "Bitmap" replaces the images
// only once every picture has been read; a mark other than -5 reads nothing and raises nothing.
//
// Bad indexes are answered with false, null or no action, never with an exception.
#pragma once

#include "classlib/visual/ImgList.h"
#include "components/graphics/KWOPNGImageListData.h"
#include "components/graphics/Png.h"
#include "components/runtime/KWOObjectList.h"

#include <memory>

// A new picture of image with an alpha plane from mask as the image lists use masks: white is
// transparent, so the alpha is 255 minus the mask pixel's red. Without a mask the picture is opaque.
// The caller owns the picture.
TKWOPNGObject* MaskedPNG(TBitmap* image, TBitmap* mask);
// A new picture of image in which color is transparent: a palette picture gets it as its
// transparent colour, others an alpha plane of 0 where the pixel is color and 255 elsewhere.
TKWOPNGObject* MaskedColorPNG(TBitmap* image, TColor color);

class TKWOPNGImageList : public TCustomImageList {
  KESTRUM_CLASS(TKWOPNGImageList, TCustomImageList)

public:
  explicit TKWOPNGImageList(TComponent* owner);
  ~TKWOPNGImageList() override;

  // From another PNG image list: a copy of each of its pictures, in order; from another image
  // list: its size and its images as pictures.
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

  // Appends the picture (the list owns it from then on) and its bitmap, sized to the list, to the
  // native list; its index, or -1 for none.
  virtual int AddPng(TKWOPNGObject* png);
  // A picture of image (masked by mask when given, MaskedPNG), appended.
  int Add(TBitmap* image, TBitmap* mask) override;
  int AddMasked(TBitmap* image, TColor maskColor) override;
  // Adds nothing: 0.
  int AddIcon(TIcon* icon) override;
  // A copy of another list's image index: its picture from a PNG image list, its bitmap otherwise;
  // the count before, or -1 for no list.
  int AddImage(TCustomImageList* list, int index);
  // The picture at index in PNGs and its bitmap at index in the native list (at the end for an
  // index past it).
  void Insert(int index, TBitmap* image, TBitmap* mask) override;
  void InsertMasked(int index, TBitmap* image, TColor maskColor) override;
  void InsertIcon(int index, TIcon* icon) override;
  void Replace(int index, TBitmap* image, TBitmap* mask) override;
  void ReplaceMasked(int index, TBitmap* newImage, TColor maskColor) override;
  void ReplaceIcon(int index, TIcon* icon) override;
  void Delete(int index) override;
  void Clear() override;
  // Moves the picture and its native image.
  void Move(int curIndex, int newIndex) override;

  int IndexOf(TKWOPNGObject* png) const;
  int PngCount() const { return pngs_->Count(); }
  // The picture at index (the list's), or null.
  TKWOPNGObject* GetPNGs(int index) const;
  // A copy of the picture at index into png; false for no target or a bad index.
  bool GetPNG(int index, TKWOPNGObject* png) const;
  // The picture at index as a bitmap (its AssignTo); false for no target or a bad index.
  bool GetBitmap(int index, TBitmap* bitmap) const;
  // The text of the first zTXt chunk of the picture at index; empty when none.
  AnsiString GetPngFileNameByIndex(int index) const;
  // The last picture whose GetPngFileNameByIndex is name, or null.
  TKWOPNGObject* GetPngsByName(const AnsiString& name) const;
  // Always false.
  bool Equal(TKWOPNGImageList* list) const;

  // Draws the picture at index into rect by the mode bits (KWOPNGImageListData.h) and returns
  // the rectangle drawn, empty when nothing was: a bad index, an empty rect or an empty picture.
  // Tiles are clipped to rect.
  TRect DrawExt(TCanvas* canvas, const TRect& rect, int index, unsigned mode);

  TKWOObjectList* PNGs() const { return pngs_.get(); }
  // The design position (form data "Left" and "Top").
  int DesignLeft() const { return static_cast<std::int16_t>(designInfo_ & 0xFFFF); }
  int DesignTop() const { return static_cast<std::int16_t>(designInfo_ >> 16); }
  void SetDesignInfo(std::int32_t info) { designInfo_ = info; }

  // The "Bitmap" form data.
  void ReadImg(TStream* stream);
  void WriteImg(TStream* stream);

protected:
  // Draws the picture at index into (x, y, x + Width, y + Height); style and enabled are not used.
  void DoDraw(int index, TCanvas* canvas, int x, int y, unsigned style, bool enabled = true) override;

private:
  bool validIndex(int index) const { return index >= 0 && index < pngs_->Count(); }
  // Takes over png at index of PNGs, and its bitmap at the same index of the native list.
  void insertPng(int index, TKWOPNGObject* png);
  // Copies png into the picture at index, and its bitmap into the native list.
  void replacePng(int index, TKWOPNGObject* png);
  // The picture's bitmap at the list's size, for the native list.
  std::unique_ptr<TBitmap> nativeBitmap(TKWOPNGObject* png) const;
  void readLeft(TReader* reader);
  void readTop(TReader* reader);
  void writeLeft(TWriter* writer);
  void writeTop(TWriter* writer);

  std::unique_ptr<TKWOObjectList> pngs_;
  std::int32_t designInfo_ = 0;
};
