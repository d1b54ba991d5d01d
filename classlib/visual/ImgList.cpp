// Image lists over the common controls' HIMAGELIST.
#include "classlib/visual/ImgList.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/GraphicsInternal.h"

#include "classlib/core/Streaming.h"

#include <algorithm>
#include <memory>

using namespace graphics_detail;

namespace {

// Holds equally sized images in a native image list that is created when something first needs it
// and dropped when the image size or the mask setting changes. Methods that alter the images or
// the look end in Change, which tells the registered links and then OnChange, or only notes the
// change while an update is open. Single images are copied through temporary bitmaps, for moving
// them and for taking them from another list. Form data holds all images side by side in one
// strip, with a second strip for the mask.
COLORREF listColor(TColor color) {
  if (color == clNone) return CLR_NONE;
  if (color == clDefault) return CLR_DEFAULT;
  return GdiColor(color) & 0x00FFFFFF;
}

// Stores value in field and tells the change; nothing when it is the same.
template <class T>
bool assignField(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Raster operation: the pattern where the (monochrome, expanded) source is 0, the destination
// where it is 1 (PSDPxax).
constexpr DWORD kPatternWhereSourceClear = 0x00B8074A;
// The destination where the source is 0, black where it is 1 (DSna).
constexpr DWORD kClearWhereSourceSet = 0x00220326;

}  // namespace

// ---- TChangeLink --------------------------------------------------------------------------------

TChangeLink::~TChangeLink() {
  // Without this the list would keep a pointer to a destroyed link and call it on its next change.
  if (sender_) sender_->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange(sender_);
}

// ---- TCustomImageList ---------------------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::TCustomImageList(TComponent* owner, int width, int height) : TComponent(owner) {
  // A native list needs a positive size, so the smallest is 1 by 1, as in SetSize.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

TCustomImageList::~TCustomImageList() {
  // The links are only told that their sender is gone. Calling UnRegisterChanges here would erase
  // from links_ while the loop runs over it.
  for (TChangeLink* link : links_) link->SetSender(nullptr);
  freeHandle();
}

void TCustomImageList::freeHandle() {
  // With ShareImages set the native list belongs to somebody else and is merely forgotten.
  // Otherwise this object owns it, including one passed to SetHandle.
  if (handle_ && !shareImages_) ImageList_Destroy(handle_);
  handle_ = nullptr;
}

HIMAGELIST TCustomImageList::Handle() {
  if (!handle_) {
    // allocBy_ is both the initial room and the step by which the list grows.
    handle_ = ImageList_Create(width_, height_, ILC_COLOR32 | (masked_ ? ILC_MASK : 0), allocBy_, allocBy_);
    if (!handle_) throw EInvalidOperation("Cannot create the image list");
    // SetBkColor only stores the colour while there is no native list, so it is applied here.
    ImageList_SetBkColor(handle_, listColor(bkColor_));
  }
  return handle_;
}

void TCustomImageList::SetHandle(HIMAGELIST handle) {
  freeHandle();
  handle_ = handle;
  if (handle_) {
    // The size follows the native list that was passed in. A null handle keeps the present size,
    // and the next call of Handle makes a new list with it.
    int cx = 0, cy = 0;
    ImageList_GetIconSize(handle_, &cx, &cy);
    width_ = cx;
    height_ = cy;
  }
  Change();
}

// A change of the image size or the mask makes a new, empty native list.
void TCustomImageList::recreate() {
  // Counted before the handle goes, since Count has nothing to ask afterwards. A list that held no
  // images is dropped without a notification.
  const bool hadImages = handle_ && ImageList_GetImageCount(handle_) > 0;
  freeHandle();
  if (hadImages) Change();
}

// Does not create the native list: without one there are simply no images.
int TCustomImageList::Count() { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

void TCustomImageList::SetWidth(int width) { SetSize(width, height_); }
void TCustomImageList::SetHeight(int height) { SetSize(width_, height); }

void TCustomImageList::SetSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Compared after the limits are applied, so SetSize(0, 16) on a list of 1 by 16 changes nothing
  // and keeps the images.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  recreate();
}

void TCustomImageList::SetMasked(bool masked) {
  if (masked == masked_) return;
  masked_ = masked;
  recreate();
}

void TCustomImageList::SetBkColor(TColor color) {
  if (!assignField(bkColor_, color)) return;
  if (handle_) ImageList_SetBkColor(handle_, listColor(color));
  Change();
}

void TCustomImageList::SetBlendColor(TColor color) {
  if (assignField(blendColor_, color)) Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle style) {
  if (assignField(drawingStyle_, style)) Change();
}

void TCustomImageList::SetImageType(TImageType type) {
  if (assignField(imageType_, type)) Change();
}

// With 3 images the indexes 0 to 2 pass, and 3 passes only with allowEnd, which the inserting
// methods use for a place behind the last image. On an empty list even 0 needs allowEnd.
void TCustomImageList::checkIndex(int index, bool allowEnd) {
  const int count = Count();
  if (index < 0 || index > count || (index == count && !allowEnd)) {
    throw EInvalidOperation(Format("Image index %d out of range", index));
  }
}

// ---- changes ------------------------------------------------------------------------------------

void TCustomImageList::BeginUpdate() { ++updateCount_; }

void TCustomImageList::EndUpdate() {
  // Updates nest: after two BeginUpdate calls only the second EndUpdate notifies, once, and only
  // if something asked for it. A surplus call is ignored.
  if (updateCount_ > 0 && --updateCount_ == 0 && changed_) Change();
}

void TCustomImageList::Change() {
  if (updateCount_ > 0) {
    changed_ = true;
    return;
  }
  // Cleared before the handlers run, so that a change one of them makes inside its own update is
  // noted afresh.
  changed_ = false;
  const std::vector<TChangeLink*> links = links_;  // a handler may unregister its link
  for (TChangeLink* link : links) {
    // Only the pointer is compared before the call. A link that an earlier handler unregistered or
    // destroyed is skipped without being touched, and one registered during the round waits for
    // the next change.
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->Change();
  }
  if (OnChange) OnChange(this);
}

void TCustomImageList::RegisterChanges(TChangeLink* link) {
  if (!link || std::find(links_.begin(), links_.end(), link) != links_.end()) return;
  // A link listens to one list at a time. It leaves its former list first, which would otherwise
  // keep calling it and clear its sender on destruction.
  if (link->Sender() && link->Sender() != this) link->Sender()->UnRegisterChanges(link);
  link->SetSender(this);
  links_.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
  auto it = std::find(links_.begin(), links_.end(), link);
  // A link that is not registered here keeps its sender, which may be another list.
  if (it == links_.end()) return;
  links_.erase(it);
  link->SetSender(nullptr);
}

// ---- adding, replacing, removing ----------------------------------------------------------------

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image || image->Empty()) return -1;
  // The native call cuts a wide bitmap into images of the list's width and returns the index of
  // the first: 48 pixels at width 16 add three. ReadData relies on this to restore a whole strip
  // at once.
  const int index = ImageList_Add(Handle(), image->Handle(), mask && !mask->Empty() ? mask->Handle() : nullptr);
  if (index >= 0) Change();
  return index;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  // The native call blackens the masked pixels of the bitmap it gets: give it a copy.
  TBitmap copy;
  copy.Assign(image);
  const int index = ImageList_AddMasked(Handle(), copy.Handle(), GdiColor(maskColor) & 0x00FFFFFF);
  if (index >= 0) Change();
  return index;
}

int TCustomImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->Empty()) return -1;
  // An index of -1 makes the native call append instead of replace.
  const int index = ImageList_ReplaceIcon(Handle(), -1, icon->Handle());
  if (index >= 0) Change();
  return index;
}

namespace {

// Copies of image index of a list: the image (drawn on black, which leaves every pixel as it is
// stored) and the mask (white where transparent; null for a list without a mask).
void cellOf(TCustomImageList* list, int index, TBitmap& image, TBitmap* mask) {
  image.SetSize(list->Width(), list->Height());
  image.Canvas()->Brush()->SetColor(clBlack);
  image.Canvas()->FillRect(TRect(0, 0, list->Width(), list->Height()));
  ImageList_DrawEx(list->Handle(), index, image.Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
  if (mask) {
    mask->SetMonochrome(true);
    mask->SetSize(list->Width(), list->Height());
    ImageList_DrawEx(list->Handle(), index, mask->Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
  }
}

// The image with its pixels of colour made black, and the mask of those pixels.
void maskedPair(TBitmap* source, TColor color, TBitmap& image, TBitmap& mask) {
  // Both results are copies, so the source bitmap stays as it was.
  image.Assign(source);
  image.SetTransparent(false);
  mask.Assign(source);
  mask.Mask(color);
  HDC dc = image.Canvas()->Handle();
  // When a monochrome bitmap is copied to a colour context, its 0 bits take the text colour and
  // its 1 bits the background colour. With black and white set here, the operation computes
  // destination AND NOT source: white turns the pixel black, black leaves it alone.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, 0, 0, image.Width(), image.Height(), mask.Canvas()->Handle(), 0, 0, kClearWhereSourceSet);
  // The colours were set on the context behind the canvas's back, so the canvas is refreshed.
  image.Canvas()->Refresh();
}

}  // namespace

int TCustomImageList::AddImage(TCustomImageList* value, int index) {
  if (!value || index < 0 || index >= value->Count()) return -1;
  TBitmap image, mask;
  // A mask is copied only if the other list has one; otherwise Add gets none. Bad indexes give -1
  // here, not an exception.
  cellOf(value, index, image, value->Masked() ? &mask : nullptr);
  return Add(&image, value->Masked() ? &mask : nullptr);
}

void TCustomImageList::AddImages(TCustomImageList* value) {
  if (!value) return;
  // All additions together cause one notification. The scope exit closes the update even when an
  // addition throws, otherwise the list would stay silent from then on.
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  for (int i = 0; i < value->Count(); ++i) AddImage(value, i);
}

void TCustomImageList::Insert(int index, TBitmap* image, TBitmap* mask) {
  // Checked before anything is added, so a bad index throws without leaving a stray image at the
  // end.
  checkIndex(index, true);
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  const int added = Add(image, mask);
  // The image is appended and then moved to its place. Inserting at 1 into three images adds it as
  // 3 and moves 3 to 1; inserting at 3 needs no move. The addition has raised the count, so the
  // former end is a valid index for Move.
  if (added >= 0) Move(added, index);
}

void TCustomImageList::InsertMasked(int index, TBitmap* image, TColor maskColor) {
  checkIndex(index, true);
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  const int added = AddMasked(image, maskColor);
  // A null or empty image, or a failed addition, gives -1 and leaves the order untouched.
  if (added >= 0) Move(added, index);
}

void TCustomImageList::InsertIcon(int index, TIcon* icon) {
  checkIndex(index, true);
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  const int added = AddIcon(icon);
  if (added >= 0) Move(added, index);
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
  // A bad index throws, while a missing or empty image below is silently ignored. Passing this
  // check also means that a native list exists.
  checkIndex(index);
  if (!image || image->Empty()) return;
  if (ImageList_Replace(Handle(), index, image->Handle(), mask && !mask->Empty() ? mask->Handle() : nullptr)) {
    Change();
  }
}

void TCustomImageList::ReplaceMasked(int index, TBitmap* newImage, TColor maskColor) {
  checkIndex(index);
  if (!newImage || newImage->Empty()) return;
  TBitmap image, mask;
  // The native lists can add with a mask colour but not replace with one, so the picture is split
  // into image and mask here.
  maskedPair(newImage, maskColor, image, mask);
  Replace(index, &image, &mask);
}

void TCustomImageList::ReplaceIcon(int index, TIcon* icon) {
  checkIndex(index);
  if (!icon || icon->Empty()) return;
  if (ImageList_ReplaceIcon(Handle(), index, icon->Handle()) >= 0) Change();
}

void TCustomImageList::Delete(int index) {
  checkIndex(index);
  // The images behind the removed one move down by one index.
  ImageList_Remove(Handle(), index);
  Change();
}

void TCustomImageList::Clear() {
  // Returning early avoids making a native list just to empty it, and avoids a notification
  // without a change.
  if (Count() == 0) return;
  // An index of -1 removes all images; the native list itself stays.
  ImageList_Remove(Handle(), -1);
  Change();
}

void TCustomImageList::Move(int curIndex, int newIndex) {
  checkIndex(curIndex);
  checkIndex(newIndex);
  if (curIndex == newIndex) return;
  // The moving image is kept aside, the ones between shift by one (ILCF_MOVE copies; Wine's
  // ILCF_SWAP loses an image), and it is put back at its new place.
  TBitmap image, mask;
  cellOf(this, curIndex, image, masked_ ? &mask : nullptr);
  const int step = newIndex > curIndex ? 1 : -1;
  // Each step fills slot i from its neighbour towards newIndex, so no image is overwritten before
  // it has been copied. For A B C D and Move(0, 2), slot 0 takes B and slot 1 takes C, then A goes
  // into slot 2: B C A D.
  for (int i = curIndex; i != newIndex; i += step) ImageList_Copy(handle_, i, handle_, i + step, ILCF_MOVE);
  ImageList_Replace(handle_, newIndex, image.Handle(), masked_ ? mask.Handle() : nullptr);
  Change();
}

void TCustomImageList::Assign(TPersistent* source) {
  if (auto* list = dynamic_cast<TCustomImageList*>(source)) {
    if (list == this) return;
    BeginUpdate();
    const TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    // These fields are written directly, and the old native list is dropped below, so that the
    // first image added makes a new one with the new size, mask and growth. This must come before
    // AddImages.
    width_ = list->width_;
    height_ = list->height_;
    masked_ = list->masked_;
    allocBy_ = list->allocBy_;
    freeHandle();
    SetBkColor(list->bkColor_);
    SetBlendColor(list->blendColor_);
    SetDrawingStyle(list->drawingStyle_);
    SetImageType(list->imageType_);
    AddImages(list);
    // Notes a change even if the source is empty and no property differed. With the update still
    // open, listeners hear of the whole assignment once.
    Change();
    return;
  }
  TComponent::Assign(source);
}

// ---- drawing ------------------------------------------------------------------------------------

unsigned TCustomImageList::drawFlags(TDrawingStyle style, TImageType type) const {
  // Indexed by the style, so the order here must follow that of TDrawingStyle.
  static constexpr unsigned kStyles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
  return kStyles[style] | (type == itMask ? ILD_MASK : 0);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  Draw(canvas, x, y, index, drawingStyle_, imageType_, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType imageType,
                            bool enabled) {
  // Bad arguments draw nothing instead of throwing, and an empty list is not given a native one
  // just for painting.
  if (!canvas || !handle_ || index < 0 || index >= Count()) return;
  DoDraw(index, canvas, x, y, drawFlags(style, imageType), enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, TOverlay overlay, bool enabled) {
  DrawOverlay(canvas, x, y, imageIndex, overlay, drawingStyle_, imageType_, enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, TOverlay overlay,
                                   TDrawingStyle style, TImageType imageType, bool enabled) {
  if (!canvas || !handle_ || imageIndex < 0 || imageIndex >= Count() || overlay < 0 || overlay > 3) return;
  // Overlays count from 0 here and from 1 in the native list: overlay 0 is passed as 1. Overlay
  // registers its image with the same shift, and the two must stay in step.
  DoDraw(imageIndex, canvas, x, y, drawFlags(style, imageType) | INDEXTOOVERLAYMASK(overlay + 1), enabled);
}

bool TCustomImageList::Overlay(int imageIndex, TOverlay overlay) {
  if (imageIndex < 0 || imageIndex >= Count() || overlay < 0 || overlay > 3) return false;
  return ImageList_SetOverlayImage(handle_, imageIndex, overlay + 1) != FALSE;
}

void TCustomImageList::DoDraw(int index, TCanvas* canvas, int x, int y, unsigned style, bool enabled) {
  // dc stays in use while the canvases of the two temporary bitmaps below make contexts of their
  // own.
  CanvasLock lock(canvas);
  HDC dc = canvas->Handle();
  if (enabled) {
    ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, listColor(bkColor_), listColor(blendColor_), style);
    return;
  }
  // Disabled: the image's shape (its pixels that are not white over white) drawn embossed.
  TBitmap over, shape;
  over.SetSize(width_, height_);
  ImageList_DrawEx(handle_, index, over.Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
  shape.Assign(&over);
  shape.Mask(clWhite);  // 1 where white: outside the shape
  HDC shapeDC = shape.Canvas()->Handle();
  // Expands the shape's bits to black for 0 and white for 1, as the raster operation needs. It
  // computes P ^ (S & (D ^ P)): a source of 0 leaves P, the brush, and a source of 1 leaves D, the
  // canvas.
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
  HBRUSH highlight = CreateSolidBrush(GdiColor(clBtnHighlight));
  HBRUSH shadow = CreateSolidBrush(GdiColor(clBtnShadow));
  HGDIOBJ oldBrush = SelectObject(dc, highlight);
  // The highlight goes first, one pixel to the right and below. The shadow is then painted over it
  // at the true position, so only a light edge remains; the other order would cover the shadow.
  BitBlt(dc, x + 1, y + 1, width_, height_, shapeDC, 0, 0, kPatternWhereSourceClear);
  SelectObject(dc, shadow);
  BitBlt(dc, x, y, width_, height_, shapeDC, 0, 0, kPatternWhereSourceClear);
  // A brush cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(dc, oldBrush);
  DeleteObject(highlight);
  DeleteObject(shadow);
  SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBk);
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image) {
  if (!image || !handle_ || index < 0 || index >= Count()) return false;
  // Emptying the bitmap first makes the next line build a new one even at an unchanged size, so no
  // old picture shows through transparent pixels.
  image->SetSize(0, 0);
  image->SetSize(width_, height_);
  ImageList_DrawEx(handle_, index, image->Canvas()->Handle(), 0, 0, 0, 0, listColor(bkColor_), CLR_NONE,
                   ILD_NORMAL);
  image->Canvas()->Refresh();
  return true;
}

void TCustomImageList::GetIcon(int index, TIcon* icon) {
  if (!icon || !handle_ || index < 0 || index >= Count()) return;
  // The native call makes a new icon every time, which is handed to the icon object here.
  icon->SetHandle(ImageList_GetIcon(handle_, index, ILD_NORMAL));
}

// ---- form data ----------------------------------------------------------------------------------

void TCustomImageList::Publish(TPublisher<TCustomImageList>& p) {
  p.Property("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy).Default(4);
  p.Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor).Default(clNone).Idents(ColorIdents).TypeName("TColor");
  p.Property("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor)
      .Default(clNone)
      .Idents(ColorIdents)
      .TypeName("TColor");
  p.Property("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle).Default(dsNormal);
  p.Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  p.Property("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType).Default(itImage);
  p.Property("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked).Default(true);
  p.Property("ShareImages", &TCustomImageList::ShareImages, &TCustomImageList::SetShareImages).Default(false);
  p.Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
  p.Property("OnChange", &TCustomImageList::OnChange);
}

void TImageList::Publish(TPublisher<TImageList>&) {}

void TCustomImageList::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // An empty list has no such entry. ReadData checks the strip against the size and reads a mask
  // only if Masked is set, so those properties must be in place before this data is read.
  filer->DefineBinaryProperty("Bitmap", TStreamProc(this, &TCustomImageList::ReadData),
                              TStreamProc(this, &TCustomImageList::WriteData), Count() > 0);
}

// The data is a 4-byte count, the strip of images and, for a masked list, the strip of masks.
// Three images of 16 by 16 give strips of 48 by 16. Whether a mask follows is not recorded here.
void TCustomImageList::WriteData(TStream* stream) {
  const std::int32_t count = Count();
  stream->WriteBuffer(&count, 4);
  if (count == 0) return;
  TBitmap strip, mask;
  strip.SetPixelFormat(pf32bit);
  strip.SetSize(count * width_, height_);
  // Transparent pixels are not drawn, so they keep this black in the strip, just as cellOf leaves
  // them.
  strip.Canvas()->Brush()->SetColor(clBlack);
  strip.Canvas()->FillRect(TRect(0, 0, count * width_, height_));
  mask.SetMonochrome(true);
  mask.SetSize(count * width_, height_);
  for (int i = 0; i < count; ++i) {
    ImageList_DrawEx(handle_, i, strip.Canvas()->Handle(), i * width_, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    if (masked_) {
      ImageList_DrawEx(handle_, i, mask.Canvas()->Handle(), i * width_, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
    }
  }
  strip.SaveToStream(stream);
  if (masked_) mask.SaveToStream(stream);
}

void TCustomImageList::ReadData(TStream* stream) {
  std::int32_t count = 0;
  stream->ReadBuffer(&count, 4);
  BeginUpdate();
  // Declared outside the try block, so the update ends, and listeners are told, only after the
  // handler below has emptied the list.
  const TScopeExit endUpdate([&] { EndUpdate(); });
  try {
    Clear();
    if (count < 0) throw EReadError("Invalid image list data");
    if (count > 0) {
      TBitmap strip, mask;
      strip.LoadFromStream(stream);
      // Multiplied in 64 bits, because the count comes from the stream. In 32 bits a count of
      // 134217729 at width 32 would wrap round to 32 and match a strip that holds a single image.
      if (strip.Width() != static_cast<std::int64_t>(count) * width_ || strip.Height() != height_) {
        throw EReadError("Invalid image list data");
      }
      if (masked_) {
        mask.LoadFromStream(stream);
        if (mask.Width() != strip.Width() || mask.Height() != strip.Height()) {
          throw EReadError("Invalid image list data");
        }
      }
      Add(&strip, masked_ ? &mask : nullptr);
    }
  } catch (...) {
    // A failure leaves an empty list instead of a partly loaded one, and the caller still gets the
    // exception.
    if (handle_) ImageList_Remove(handle_, -1);
    throw;
  }
}
