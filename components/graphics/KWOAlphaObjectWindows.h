// A translucent overlay (TKWOAlphaObject): a fill, or an image of an image list (the fill's list
// bitmap), laid over a bitmap with a strength from 0 (the bitmap alone) to 1 (the overlay alone).
//
// The object watches its image list: when the list changes, and when the image or list index does,
// the fill's list bitmap is taken again from the list (or emptied when the item is not there), and
// the object notifies its owner. A list of the global container (KWOContainer) is stored by its
// identifier in the defined property "Internal" (KWOWriteGlobalIdent), any other one as the published
// ImageList; an identifier that names no global list reads as no list.
#pragma once

#include "classlib/visual/ImgList.h"
#include "components/graphics/KWOFillObjectWindows.h"

class TKWOAlphaObject : public TKWOObject {
  KESTRUM_CLASS(TKWOAlphaObject, TKWOObject)

public:
  // No image list, strength 0.6, indexes 0, a fill of style sfNone.
  explicit TKWOAlphaObject(TPersistent* owner);
  ~TKWOAlphaObject() override;

  void Assign(TPersistent* source) override;
  // "{Enabled (brush), strength: 0.600}" (brush, bmp or grad by the fill's style, nothing for the
  // others); "{Disabled}" for a fill of style sfNone.
  AnsiString GetSetStr() override;

  TCustomImageList* ImageList() const { return link_->Sender(); }
  void SetImageList(TCustomImageList* value);
  float Strength() const { return strength_; }
  void SetStrength(float value);
  // Index 0 ImageIndex, 1 ListIndex.
  int GetIndex(int index) const { return index == 0 ? imageIndex_ : listIndex_; }
  void SetIndex(int index, int value);
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  TKWOFillObject* FillObject() const { return fill_.get(); }
  void SetFillObject(TKWOFillObject* value) { fill_->Assign(value); }

  // The fill has a style and the strength is below 1.
  bool Enabled() const;
  // No image list, or no item (ListIndex, ImageIndex) in it.
  bool IMLEmpty() const;
  // The fill's palette, null for a fill of style sfNone.
  HPALETTE GetPalette() const;

  // Blends the fill, painted over the whole bitmap on white, into the bitmap with Strength. A 24- or
  // 32-bit bitmap keeps its format (and a 32-bit one its alpha bytes); any other becomes 24-bit.
  // Nothing for a fill of style sfNone or an empty bitmap.
  void AlphaBlend(TBitmap* bitmap);
  // sourceRect of source, taken to the size of destRect, overlaid (AlphaBlend) and drawn into
  // canvasRect of the canvas.
  void ControlBlend(TBitmap* source, const TRect& sourceRect, const TRect& destRect, TCanvas* canvas,
                    const TRect& canvasRect);

  void DefineProperties(TFiler* filer) override;

private:
  void listChanged(TObject* sender);
  // The list bitmap from the list's item, or empty; then Change.
  void reloadListBitmap();
  bool isStrengthStored() const;
  bool isImageListStored() const;
  void readInternal(TReader* reader);
  void writeInternal(TWriter* writer);

  std::unique_ptr<TChangeLink> link_;
  float strength_ = 0.6f;
  int imageIndex_ = 0;
  int listIndex_ = 0;
  std::unique_ptr<TKWOFillObject> fill_;
};
