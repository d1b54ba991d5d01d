// The image-list item over the class library's bitmaps (KWOImageListItemWindows.h).
#include "components/graphics/KWOImageListItemWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOBmpWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

namespace {

// Columns from .. from + width - 1 of a bitmap copied to to .. to + width - 1 (through a copy when
// the two overlap).
void moveColumns(TBitmap* bitmap, int from, int to, int width) {
  if (!bitmap || width <= 0 || bitmap->Empty()) return;
  const int h = bitmap->Height();
  const HDC dc = bitmap->Canvas()->Handle();
  // Ranges that only touch count as separate: 16 columns from 0 to 16 are copied directly. 32
  // columns from 16 to 0 overlap, so they go through the copy.
  if (from + width <= to || to + width <= from) {
    BitBlt(dc, to, 0, width, h, dc, from, 0, SRCCOPY);
    return;
  }
  TBitmap copy;
  // The copy takes the bitmap's own kind, so that mask bits pass through without a conversion
  // between monochrome and colour.
  copy.SetMonochrome(bitmap->Monochrome());
  copy.SetSize(width, h);
  BitBlt(copy.Canvas()->Handle(), 0, 0, width, h, dc, from, 0, SRCCOPY);
  BitBlt(bitmap->Canvas()->Handle(), to, 0, width, h, copy.Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace

// What the strip bookkeeping asks of the item's bitmaps.
class TKWOImageListItem::TPixels final : public IKWOStripPixels {
public:
  explicit TPixels(TKWOImageListItem& item) : item_(item) {}
  void SetStripWidth(int width) override {
    // The height is the item's current one, so strip_ must already hold it. The mask is widened
    // only for a masked item; otherwise it stays at zero width.
    item_.image_->SetSize(width, item_.Height());
    if (item_.masked_) item_.mask_->SetSize(width, item_.Height());
  }
  void MoveColumns(int from, int to, int width) override {
    // Image and mask columns move together, because cell() gives one rectangle for both strips.
    moveColumns(item_.image_.get(), from, to, width);
    if (item_.masked_) moveColumns(item_.mask_.get(), from, to, width);
  }

private:
  TKWOImageListItem& item_;
};

void TKWOImageListItem::Publish(TPublisher<TKWOImageListItem>& p) {
  // Width and Height share one getter and setter, told apart by the index 0 or 1. The defaults are
  // the values that the one-argument constructor starts with.
  p.Property("Width", &TKWOImageListItem::GetInteger, &TKWOImageListItem::SetInteger, 0).Default(16);
  p.Property("Height", &TKWOImageListItem::GetInteger, &TKWOImageListItem::SetInteger, 1).Default(16);
  p.Property("AllocBy", &TKWOImageListItem::AllocBy, &TKWOImageListItem::SetAllocBy).Default(4);
  p.Property("Masked", &TKWOImageListItem::Masked, &TKWOImageListItem::SetMaskedState).Default(false);
}

TKWOImageListItem::TKWOImageListItem(TComponent* owner) : TKWOImageListItem(owner, 16, 16) {}

TKWOImageListItem::TKWOImageListItem(TComponent* owner, int width, int height)
    : TKWOListItem(owner),
      strip_(width, height, 4),
      image_(std::make_unique<TBitmap>()),
      mask_(std::make_unique<TBitmap>()),
      pixels_(std::make_unique<TPixels>(*this)) {
  setEmptyStrips();
}

// Defined here because destroying pixels_ needs the complete TPixels, which the header only
// declares.
TKWOImageListItem::~TKWOImageListItem() = default;

// Brings both bitmaps to zero width at the current height. Callers renew or clear strip_ first,
// since Height() is read from it and the bitmaps must agree with its count.
void TKWOImageListItem::setEmptyStrips() {
  image_->SetSize(0, Height());
  mask_->SetSize(0, Height());
  mask_->SetMonochrome(masked_);
  // An image given without a mask is opaque: its mask cell is filled with this brush.
  mask_->Canvas()->Brush()->SetColor(clBlack);
}

void TKWOImageListItem::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOImageListItem*>(source);
  if (!other) {
    TKWOListItem::Assign(source);
    return;
  }
  BeginUpdate();
  // Runs on every way out, so an exception from AddImages cannot leave the update open.
  const TScopeExit done([&] { EndUpdate(true); });
  AssignStd(other);
  pixelFormat_ = other->pixelFormat_;
  strip_.SetAllocBy(other->AllocBy());
  bkColor_ = other->bkColor_;
  blendColor_ = other->blendColor_;
  drawingStyle_ = other->drawingStyle_;
  imageType_ = other->imageType_;
  masked_ = other->masked_;
  // The size and masked_ must be taken over before AddImages, which refuses images of another size
  // and copies masks only when both items are masked.
  strip_ = TKWOImageStrip(other->Width(), other->Height(), other->AllocBy());
  setEmptyStrips();
  AddImages(other);
}

bool TKWOImageListItem::GetEmpty() { return GetCount() == 0; }

void TKWOImageListItem::FreeData() { Clear(); }

void TKWOImageListItem::SetInteger(int index, int value) {
  if (value < 1 || value == GetInteger(index)) return;
  // New bookkeeping replaces the old, keeping the other dimension and AllocBy. The old cell
  // positions no longer hold, so the bitmaps are emptied with it.
  strip_ = index == 0 ? TKWOImageStrip(value, Height(), AllocBy()) : TKWOImageStrip(Width(), value, AllocBy());
  setEmptyStrips();
  Change();
}

void TKWOImageListItem::SetAllocBy(int value) {
  if (value == AllocBy()) return;
  // The bookkeeping gets no access to the bitmaps here, so the present strips keep their width.
  strip_.SetAllocBy(value);
  Change();
}

void TKWOImageListItem::SetMaskedState(bool value) {
  if (value == masked_) return;
  masked_ = value;
  if (masked_) {
    mask_->SetMonochrome(true);
    // The mask covers the whole strip, spare cells included, and is filled black, so existing
    // images start out opaque. Turning masking off drops the mask pixels; turning it on again does
    // not bring them back.
    mask_->SetSize(strip_.StripWidth(), Height());
    mask_->Canvas()->Brush()->SetColor(clBlack);
    mask_->Canvas()->FillRect(TRect(0, 0, strip_.StripWidth(), Height()));
  } else {
    mask_->SetSize(0, Height());
  }
  strip_.SetAllMasked(value);
  Change();
}

void TKWOImageListItem::SetPixelFormat(TKWOSavePixelFormat value) {
  if (value == pixelFormat_) return;
  // Only the setting is stored; the strip's bitmap is not converted here.
  pixelFormat_ = value;
  Change();
}

void TKWOImageListItem::SetBkColor(TColor value) {
  if (value == bkColor_) return;
  bkColor_ = value;
  Change();
}

void TKWOImageListItem::SetBlendColor(TColor value) {
  if (value == blendColor_) return;
  blendColor_ = value;
  Change();
}

void TKWOImageListItem::SetDrawingStyle(TKWODrawingStyle value) {
  if (value == drawingStyle_) return;
  // Draw reads the style, the colours and the image type each time, so these setters leave the
  // stored pixels alone.
  drawingStyle_ = value;
  Change();
}

void TKWOImageListItem::SetImageType(TKWOImageType value) {
  if (value == imageType_) return;
  imageType_ = value;
  Change();
}

// ---- Adding and removing images ----

void TKWOImageListItem::checkImage(TBitmap* bitmap) const {
  if (!bitmap) return;
  const int w = bitmap->Width();
  // For 16 x 16 images a 48 x 16 bitmap passes and a 40 x 16 one fails, as 40 % 16 is 8. The test
  // against Width() is needed for a bitmap of zero width, whose remainder is also 0.
  if (bitmap->Height() != Height() || w < Width() || w % Width() != 0)
    throw EInvalidGraphicOperation("Invalid image size");
}

void TKWOImageListItem::copyCell(TBitmap* target, TBitmap* source, int index) {
  const TRect to = cell(index);
  // Reads from column 0 of the source, so a bitmap several images wide gives only its first cell.
  BitBlt(target->Canvas()->Handle(), to.Left, 0, Width(), Height(), source->Canvas()->Handle(), 0, 0, SRCCOPY);
}

int TKWOImageListItem::Add(TBitmap* image, TBitmap* mask) {
  if (!image && !mask) {
    const int index = strip_.Reserve(*pixels_);
    Change();
    return index;
  }
  // Both bitmaps are checked before a cell is reserved, so a wrong size leaves no blank image
  // behind. Replace then fills the cell and reports the change.
  checkImage(image);
  if (masked_) checkImage(mask);
  const int index = strip_.Reserve(*pixels_);
  Replace(index, image, mask);
  return index;
}

int TKWOImageListItem::AddMasked(TBitmap* image, TColor transparentColor) {
  checkImage(image);
  // The cell is reserved only after the size check; ReplaceMasked does the rest, including the
  // change notice.
  const int index = strip_.Reserve(*pixels_);
  ReplaceMasked(index, image, transparentColor);
  return index;
}

void TKWOImageListItem::Replace(int index, TBitmap* image, TBitmap* mask) {
  if (!strip_.Valid(index)) return;
  checkImage(image);
  // A null or empty image leaves the cell's picture as it is, while the mask below is still
  // renewed for a masked item.
  if (image && !image->Empty()) copyCell(image_.get(), image, index);
  if (masked_) {
    strip_.SetMasked(index, mask != nullptr);
    if (mask && !mask->Empty()) {
      checkImage(mask);
      mask_->SetMonochrome(true);
      copyCell(mask_.get(), mask, index);
    } else {
      // Uses the black brush set with the empty strips, which makes the cell opaque and wipes any
      // mask left from an earlier image.
      mask_->Canvas()->FillRect(cell(index));
    }
  }
  Change();
}

void TKWOImageListItem::ReplaceMasked(int index, TBitmap* image, TColor transparentColor) {
  // Without a mask strip or a picture there is nothing to derive a mask from, so this becomes a
  // plain Replace.
  if (!masked_ || !image || image->Empty()) {
    Replace(index, image, nullptr);
    return;
  }
  TBitmap picture, mask;
  KWOBmpCreateMasks(image, &picture, &mask, transparentColor);
  // The picture made along with the mask is stored, not the caller's bitmap.
  Replace(index, &picture, &mask);
}

void TKWOImageListItem::insertAt(int index, TBitmap* image, TBitmap* mask, bool maskedOwn) {
  if (index < 0) throw EInvalidGraphicOperation(Format("List index out of bounds (%d)", index));
  checkImage(image);
  if (masked_) checkImage(mask);
  // Taken before InsertSlot, which raises the count. With 3 images, index 1 stays 1 and index 7
  // becomes 3, the cell that is appended.
  const int at = index < GetCount() ? index : GetCount();
  strip_.InsertSlot(index, *pixels_);
  // Without maskedOwn the mask is passed as null, so a masked item gets an opaque cell that is
  // marked as having no mask of its own.
  Replace(at, image, maskedOwn ? mask : nullptr);
}

void TKWOImageListItem::Insert(int index, TBitmap* image, TBitmap* mask) { insertAt(index, image, mask, true); }

void TKWOImageListItem::InsertMasked(int index, TBitmap* image, TColor transparentColor) {
  if (!masked_ || !image || image->Empty()) {
    Insert(index, image, nullptr);
    return;
  }
  TBitmap picture, mask;
  KWOBmpCreateMasks(image, &picture, &mask, transparentColor);
  Insert(index, &picture, &mask);
}

void TKWOImageListItem::Delete(int index) {
  // An index that the bookkeeping refuses ends here without a change notice.
  if (!strip_.Delete(index, *pixels_)) return;
  Change();
}

void TKWOImageListItem::Move(int from, int to) {
  if (from == to || !strip_.Valid(from) || to < 0) return;
  TBitmap image, mask;
  // The picture and its mask are copied out first, because Delete closes the gap over their cell.
  GetBitmap(from, &image);
  const bool ownMask = masked_ && strip_.Info(from).Masked;
  if (ownMask) GetMaskBitmap(from, &mask);
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  Delete(from);
  // The target index counts after the removal. Moving 0 to 2 in A B C D first leaves B C D and
  // then gives B C A D.
  insertAt(to, &image, ownMask ? &mask : nullptr, ownMask);
}

void TKWOImageListItem::Clear() {
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  // The count goes to zero before the bitmaps are emptied, both within one update.
  strip_.Clear();
  setEmptyStrips();
}

void TKWOImageListItem::AddImages(TKWOImageListItem* other) {
  if (!other || other->GetCount() == 0) return;
  if (other->Width() != Width() || other->Height() != Height()) throw EInvalidGraphicOperation("Invalid image size");
  const int count = other->GetCount();
  // All cells are reserved in one step, so the pixels can be copied as one block. With 2 images of
  // width 16 held and 3 added, first is 2, x is 32 and width is 48.
  const int first = strip_.ReserveMany(count, *pixels_);
  const int x = cell(first).Left, width = count * Width();
  BitBlt(image_->Canvas()->Handle(), x, 0, width, Height(), other->image_->Canvas()->Handle(), 0, 0, SRCCOPY);
  if (masked_) {
    if (other->masked_)
      BitBlt(mask_->Canvas()->Handle(), x, 0, width, Height(), other->mask_->Canvas()->Handle(), 0, 0, SRCCOPY);
    else
      mask_->Canvas()->FillRect(TRect(x, 0, x + width, Height()));
  }
  // An image counts as having its own mask only if both items are masked and it had one in the
  // source. Images from an unmasked source keep the black fill.
  for (int i = 0; i < count; ++i) strip_.SetMasked(first + i, masked_ && other->masked_ && other->strip_.Info(i).Masked);
  Change();
}

void TKWOImageListItem::InsertImages(int index, TKWOImageListItem* other) {
  if (!other) return;
  if (other->Width() != Width() || other->Height() != Height()) throw EInvalidGraphicOperation("Invalid image size");
  BeginUpdate();
  const TScopeExit done([&] { EndUpdate(true); });
  for (int i = 0; i < other->GetCount(); ++i) {
    TBitmap image, mask;
    other->GetBitmap(i, &image);
    // The offset keeps the source order: three images inserted at 2 land at 2, 3 and 4. A negative
    // index is passed on unchanged, so the first Insert raises its error.
    const int at = index < 0 ? index : index + i;
    if (other->masked_) {
      other->GetMaskBitmap(i, &mask);
      Insert(at, &image, &mask);
    } else if (masked_) {
      // A source without masks gets them here from the colour of each image's bottom-left pixel.
      // In the branch above, the mask is passed on even if this item is unmasked, where Replace
      // ignores it.
      InsertMasked(at, &image, other->TransparentColor(i));
    } else {
      Insert(at, &image, nullptr);
    }
  }
}

// ---- Reading images ----

bool TKWOImageListItem::GetBitmap(int index, TBitmap* bitmap) {
  // On failure the caller's bitmap is left untouched; otherwise it is resized to one cell.
  if (!bitmap || !strip_.Valid(index)) return false;
  bitmap->SetSize(Width(), Height());
  const TRect from = cell(index);
  BitBlt(bitmap->Canvas()->Handle(), 0, 0, Width(), Height(), image_->Canvas()->Handle(), from.Left, 0, SRCCOPY);
  return true;
}

bool TKWOImageListItem::GetMaskBitmap(int index, TBitmap* bitmap) {
  if (!bitmap || !masked_ || mask_->Empty() || !strip_.Valid(index)) return false;
  // Set before the copy, so that mask bits go from monochrome to monochrome unchanged.
  bitmap->SetMonochrome(true);
  bitmap->SetSize(Width(), Height());
  const TRect from = cell(index);
  BitBlt(bitmap->Canvas()->Handle(), 0, 0, Width(), Height(), mask_->Canvas()->Handle(), from.Left, 0, SRCCOPY);
  return true;
}

TColor TKWOImageListItem::TransparentColor(int index) {
  // This is also what a white pixel gives, so the result alone does not reveal a bad index.
  if (!strip_.Valid(index)) return 0xFFFFFF;
  return KWOPixelColor(image_.get(), cell(index).Left, Height() - 1);
}

TColor TKWOImageListItem::GetColorAtPoint(TPoint point, int index) {
  // The upper bounds are exclusive. In a strip, x equal to Width() would already read the next
  // image's first column.
  if (!strip_.Valid(index) || point.x < 0 || point.y < 0 || point.x >= Width() || point.y >= Height()) return 0xFFFFFF;
  return KWOPixelColor(image_.get(), cell(index).Left + point.x, point.y);
}

// ---- Drawing ----

void TKWOImageListItem::maskedTransfer(TCanvas* canvas, int x, int y, int index) {
  TRect drawn;
  KWOBmpDrawExt(canvas, TRect(x, y, x + Width(), y + Height()), image_->Canvas(), cell(index), kKWOBmpMasked, clNone,
                nullptr, mask_->Canvas(), drawn);
}

void TKWOImageListItem::Draw(TCanvas* canvas, int x, int y, int index) {
  if (!canvas || !strip_.Valid(index)) return;
  const TRect from = cell(index);
  // These two cases are plain copies, so the drawing style, background and blend colours have no
  // effect on them.
  if (!masked_ || imageType_ == itMask) {
    const HDC dc = canvas->Handle();
    // The mask as it is, white where transparent, whatever colours the canvas has set.
    const COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
    // GDI paints the 0 bits of a monochrome source in the text colour and the 1 bits in the
    // background colour. Both are put back after the copy.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    // An unmasked item has no mask to show, so it draws its image even when ImageType is itMask.
    TBitmap* source = masked_ ? mask_.get() : image_.get();
    BitBlt(dc, x, y, Width(), Height(), source->Canvas()->Handle(), from.Left, 0, SRCCOPY);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBk);
    return;
  }
  const bool patterned = drawingStyle_ == dsFocus || drawingStyle_ == dsSelected;
  // These styles need no background of their own, so the masked transfer goes straight to the
  // canvas and leaves what lies under the transparent pixels.
  if (drawingStyle_ == dsTransparent || (drawingStyle_ == dsNormal && bkColor_ == clNone)) {
    maskedTransfer(canvas, x, y, index);
    return;
  }
  // On the background colour in a cell of its own, the dither over it, then copied.
  if (!back_) {
    back_ = std::make_unique<TBitmap>();
    back_->SetPixelFormat(pf32bit);
  }
  // BkColor can still be clNone here for dsFocus and dsSelected, and white then takes its place.
  // Filling the cell first also covers what the previous draw left in it.
  KWOBmpCreateFromRect(back_.get(), TRect(0, 0, Width(), Height()), bkColor_ == clNone ? clWhite : bkColor_);
  maskedTransfer(back_->Canvas(), 0, 0, index);
  // The dither comes after the image, so it covers picture and background alike. ColorToRGB turns
  // system colours into real ones before the low 24 bits are taken.
  if (patterned && blendColor_ != clNone)
    KWOBmpDither(KWOBmpRowsOf(back_.get()), drawingStyle_ == dsSelected ? TKWODither::Checker : TKWODither::ThreeOfFour,
                 static_cast<std::uint32_t>(ColorToRGB(blendColor_)) & 0xFFFFFFu);
  // Copies the finished cell whole, so the canvas is overwritten under transparent pixels too.
  BitBlt(canvas->Handle(), x, y, Width(), Height(), back_->Canvas()->Handle(), 0, 0, SRCCOPY);
}

TRect TKWOImageListItem::DrawExt(TCanvas* canvas, const TRect& rect, unsigned mode, int index) {
  TRect drawn;
  if (!canvas || !strip_.Valid(index)) return drawn;
  // With a mask, the mask decides what is transparent and no key colour is given. Without one, the
  // key colour is read from the image itself on each call.
  if (masked_)
    KWOBmpDrawExt(canvas, rect, image_->Canvas(), cell(index), mode | kKWOBmpMasked, clNone, nullptr, mask_->Canvas(),
                  drawn);
  else
    KWOBmpDrawExt(canvas, rect, image_->Canvas(), cell(index), mode, TransparentColor(index) | 0x2000000, nullptr,
                  nullptr, drawn);
  return drawn;
}

void TKWOImageListItem::ClipDraw(TCanvas* canvas, const TRect& rect, unsigned mode, std::uint32_t offset, TColor color,
                                 int index) {
  if (!canvas || !strip_.Valid(index)) return;
  // Unlike DrawExt, the colour comes from the caller in both cases; masking only adds the mode bit
  // and the mask canvas.
  if (masked_)
    KWOBmpClipDrawExt(canvas, rect, image_->Canvas(), cell(index), mode | kKWOBmpMasked, offset, color, mask_->Canvas());
  else
    KWOBmpClipDrawExt(canvas, rect, image_->Canvas(), cell(index), mode, offset, color, nullptr);
}
