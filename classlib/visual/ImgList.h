// Image lists: rows of equally sized images over the common controls' image list (HIMAGELIST).
//
// The native list is made on demand (Handle) with the list's Width, Height and Masked; changing
// one of these empties the list. Drawing goes through ImageList_DrawEx: DrawingStyle dsNormal
// (the list's background colour BkColor under the image; clNone: transparent through the mask),
// dsTransparent (always through the mask), dsFocus and dsSelected (blended with BlendColor at 25 %
// and 50 %); ImageType itMask draws the mask: black where the image is, and where it is
// transparent the BkColor as white, or with BkColor clNone nothing. A disabled image (Enabled false) is drawn embossed,
// as a monochrome shape in the button highlight colour offset by one pixel under the same shape
// in the button shadow colour. Overlays: Overlay(image, n) makes an image overlay n (0..3) and
// DrawOverlay draws an image with that overlay over it.
//
// Everything that changes the images tells OnChange and every registered TChangeLink (once per
// outermost BeginUpdate/EndUpdate bracket).
//
// Form data (ReadData/WriteData, the list's "Bitmap"): the image count (32 bits, little-endian);
// then, when there are images, the images side by side as one 32-bit BMP strip (Count x Width
// pixels wide, Height high) and, for a masked list, the mask strip as a 1-bit BMP (white where
// transparent). The list's Width, Height and Masked are read before its data.
#pragma once

#include "classlib/visual/Graphics.h"

#include <vector>

class TCustomImageList;

// Tells its OnChange when the image list it is registered with changes. Registering and
// destroying are safe in either order: a link unregisters itself when destroyed, and a list
// drops its links' Sender when it is destroyed.
class TChangeLink : public TObject {
public:
  ~TChangeLink() override;

  TCustomImageList* Sender() const { return sender_; }
  void SetSender(TCustomImageList* sender) { sender_ = sender; }
  // Fires OnChange with the image list as sender.
  virtual void Change();

  TNotifyEvent OnChange;

private:
  TCustomImageList* sender_ = nullptr;
};

KESTRUM_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
KESTRUM_ENUM(TImageType, itImage, itMask)
using TOverlay = int;  // 0..3

class TCustomImageList : public TComponent {
  KESTRUM_CLASS(TCustomImageList, TComponent)

public:
  // 16 x 16, masked, clNone background, clNone blend colour, dsNormal, itImage, AllocBy 4.
  explicit TCustomImageList(TComponent* owner);
  TCustomImageList(TComponent* owner, int width, int height);
  ~TCustomImageList() override;

  // From another image list: its settings and a copy of its images.
  void Assign(TPersistent* source) override;

  // Adds the image (cut into Width-wide images when it is wider) with its mask (null: no mask,
  // opaque); returns the index of the first image added, -1 when nothing was added.
  virtual int Add(TBitmap* image, TBitmap* mask);
  // Adds the image with a mask made from its pixels of maskColor (made black in the image).
  virtual int AddMasked(TBitmap* image, TColor maskColor);
  virtual int AddIcon(TIcon* icon);
  // Adds image index of another list; returns the new index.
  int AddImage(TCustomImageList* value, int index);
  void AddImages(TCustomImageList* value);
  virtual void Insert(int index, TBitmap* image, TBitmap* mask);
  virtual void InsertMasked(int index, TBitmap* image, TColor maskColor);
  virtual void InsertIcon(int index, TIcon* icon);
  virtual void Replace(int index, TBitmap* image, TBitmap* mask);
  virtual void ReplaceMasked(int index, TBitmap* newImage, TColor maskColor);
  virtual void ReplaceIcon(int index, TIcon* icon);
  virtual void Delete(int index);
  virtual void Clear();
  virtual void Move(int curIndex, int newIndex);

  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType imageType, bool enabled = true);
  void DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, TOverlay overlay, bool enabled = true);
  void DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, TOverlay overlay, TDrawingStyle style,
                   TImageType imageType, bool enabled = true);
  // Makes imageIndex the overlay image number overlay; false for bad arguments.
  bool Overlay(int imageIndex, TOverlay overlay);

  // Copies image index into image (sized to one image; under transparent pixels the list's
  // BkColor, or white when it is clNone); false for a bad index or a null bitmap.
  bool GetBitmap(int index, TBitmap* image);
  void GetIcon(int index, TIcon* icon);

  HIMAGELIST Handle();
  // Takes over a native list (its size becomes the list's); null frees the list.
  void SetHandle(HIMAGELIST handle);
  bool HandleAllocated() const { return handle_ != nullptr; }

  int Count();
  int Width() const { return width_; }
  void SetWidth(int width);
  int Height() const { return height_; }
  void SetHeight(int height);
  void SetSize(int width, int height);
  int AllocBy() const { return allocBy_; }
  void SetAllocBy(int allocBy) { allocBy_ = allocBy; }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor color);
  TColor BlendColor() const { return blendColor_; }
  void SetBlendColor(TColor color);
  TDrawingStyle DrawingStyle() const { return drawingStyle_; }
  void SetDrawingStyle(TDrawingStyle style);
  TImageType ImageType() const { return imageType_; }
  void SetImageType(TImageType type);
  bool Masked() const { return masked_; }
  void SetMasked(bool masked);
  // A shared list's native handle is not destroyed with it.
  bool ShareImages() const { return shareImages_; }
  void SetShareImages(bool share) { shareImages_ = share; }

  void BeginUpdate();
  void EndUpdate();
  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);

  // Form data (see the top of this file). Bad data raises EReadError or EInvalidGraphic and
  // leaves the list empty.
  void ReadData(TStream* stream);
  void WriteData(TStream* stream);
  // The binary property "Bitmap" (ReadData/WriteData), written when the list has images.
  void DefineProperties(TFiler* filer) override;

  TNotifyEvent OnChange;

protected:
  // Draws image index at (x, y) with ImageList_DrawEx flags style (ILD_ values).
  virtual void DoDraw(int index, TCanvas* canvas, int x, int y, unsigned style, bool enabled = true);
  // Tells OnChange and the change links (deferred inside BeginUpdate/EndUpdate).
  virtual void Change();
  void HandleNeeded() { Handle(); }

private:
  void freeHandle();
  void recreate();
  void checkIndex(int index, bool allowEnd = false);
  unsigned drawFlags(TDrawingStyle style, TImageType type) const;

  HIMAGELIST handle_ = nullptr;
  int width_ = 16;
  int height_ = 16;
  int allocBy_ = 4;
  TColor bkColor_ = clNone;
  TColor blendColor_ = clNone;
  TDrawingStyle drawingStyle_ = dsNormal;
  TImageType imageType_ = itImage;
  bool masked_ = true;
  bool shareImages_ = false;
  int updateCount_ = 0;
  bool changed_ = false;
  std::vector<TChangeLink*> links_;
};

class TImageList : public TCustomImageList {
  KESTRUM_CLASS(TImageList, TCustomImageList)

public:
  using TCustomImageList::TCustomImageList;
};
