// The bitmap-effect object: its switches, the chain of effects over a bitmap or a part of it, and
// the buffer of the last result.
#include "components/graphics/KWOBitmapEffectObjectWindows.h"

#include "classlib/core/ScopeExit.h"
#include "components/graphics/KWOBmpWindows.h"

#include <algorithm>

namespace {

// Runs a chain of switchable effects in place over a bitmap or a part of it, and can keep the
// result for the next call. The drawing methods first bring the source's pixels to the destination
// and then go through apply, which clips the area, takes other pixel formats through a 24-bit copy
// and runs the effects one after another. Draw and DrawCutRect2 try the kept result first and
// store a new one through keep. Changed settings clear bufferValid_ before they notify, so that a
// listener which redraws at once gets the chain and not the old result.
bool isDirect(TBitmap* bitmap) {
  const TPixelFormat format = bitmap->PixelFormat();
  return format == pf24bit || format == pf32bit;
}

}  // namespace

// The number after a getter and setter is the switch's index in GetSwitch and SetSwitch. Index 5,
// monochrome, is set from code only and is not published.
void TKWOBitmapEffectObject::Publish(TPublisher<TKWOBitmapEffectObject>& p) {
  p.Property("AlphaBlend", &TKWOBitmapEffectObject::AlphaBlend, &TKWOBitmapEffectObject::SetAlphaBlend);
  p.Property("FlipVertical", &TKWOBitmapEffectObject::GetSwitch, &TKWOBitmapEffectObject::SetSwitch, 0).Default(false);
  p.Property("FlipHorizontal", &TKWOBitmapEffectObject::GetSwitch, &TKWOBitmapEffectObject::SetSwitch, 1).Default(false);
  p.Property("GrayScale", &TKWOBitmapEffectObject::GetSwitch, &TKWOBitmapEffectObject::SetSwitch, 2).Default(false);
  p.Property("Invert", &TKWOBitmapEffectObject::GetSwitch, &TKWOBitmapEffectObject::SetSwitch, 3).Default(false);
  p.Property("Buffered", &TKWOBitmapEffectObject::GetSwitch, &TKWOBitmapEffectObject::SetSwitch, 4).Default(false);
  p.Property("Brightness", &TKWOBitmapEffectObject::Brightness, &TKWOBitmapEffectObject::SetBrightness)
      .Default(0)
      .TypeName("TKWOBrightness");
}

TKWOBitmapEffectObject::TKWOBitmapEffectObject(TPersistent* owner)
    : TKWOObject(owner), alpha_(std::make_unique<TKWOAlphaObject>(this)) {
  alpha_->OnChange = TNotifyEvent(this, &TKWOBitmapEffectObject::alphaChanged);
}

// The members are destroyed after this body, so the handler is taken off first; a notification
// from the alpha object on its way out would otherwise call into an object already being
// destroyed.
TKWOBitmapEffectObject::~TKWOBitmapEffectObject() { alpha_->OnChange = nullptr; }

void TKWOBitmapEffectObject::alphaChanged(TObject*) {
  bufferValid_ = false;
  Change();
}

void TKWOBitmapEffectObject::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOBitmapEffectObject*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  BeginUpdate();
  // Closes the update also when one of the assignments throws.
  const TScopeExit endUpdate([&] { EndUpdate(true); });
  alpha_->Assign(other->AlphaBlend());
  // Going through SetSwitch matters for index 4, which creates or frees this object's own buffer.
  // The other object's kept result is not taken over.
  for (int i = 0; i <= 5; ++i) SetSwitch(i, other->GetSwitch(i));
  SetBrightness(other->Brightness());
}

AnsiString TKWOBitmapEffectObject::GetSetStr() {
  AnsiString tags;
  // The comma goes in only before a second or later tag: a vertical flip with inversion reads
  // {FV,INV}. Buffering and monochrome have no tag.
  auto tag = [&](bool on, const char* name) {
    if (!on) return;
    if (!tags.IsEmpty()) tags += ",";
    tags += name;
  };
  tag(alpha_->FillObject()->Style() != sfNone, "alpha");
  tag(flipVertical_, "FV");
  tag(flipHorizontal_, "FH");
  tag(grayScale_, "GS");
  tag(invert_, "INV");
  tag(brightness_ != 0, "B");
  return tags.IsEmpty() ? AnsiString("{Disabled}") : "{" + tags + "}";
}

bool TKWOBitmapEffectObject::GetSwitch(int index) const {
  switch (index) {
    case 0: return flipVertical_;
    case 1: return flipHorizontal_;
    case 2: return grayScale_;
    case 3: return invert_;
    case 4: return buffered_;
    case 5: return monochrome_;
    default: return false;
  }
}

void TKWOBitmapEffectObject::SetSwitch(int index, bool value) {
  // The order must match the indexes of GetSwitch, since Assign and the published properties use
  // the same numbers for both.
  bool* fields[] = {&flipVertical_, &flipHorizontal_, &grayScale_, &invert_, &buffered_, &monochrome_};
  if (index < 0 || index > 5 || *fields[index] == value) return;
  *fields[index] = value;
  bufferValid_ = false;
  // buffer_ exists exactly while buffered_ is true; Draw and keep test only the flag before they
  // use the pointer. The new bitmap is empty, and bufferValid_, cleared above, keeps it from being
  // drawn.
  if (index == 4) buffer_ = value ? std::make_unique<TBitmap>() : nullptr;
  Change();
}

void TKWOBitmapEffectObject::SetBrightness(TKWOBrightness value) {
  // Clamped before the comparison, so 300 over a current 255 changes nothing and sends no
  // notification.
  value = static_cast<TKWOBrightness>(std::clamp<int>(value, -255, 255));
  if (value == brightness_) return;
  brightness_ = value;
  bufferValid_ = false;
  Change();
}

bool TKWOBitmapEffectObject::Enabled() const {
  return flipVertical_ || flipHorizontal_ || grayScale_ || invert_ || alpha_->Enabled() || brightness_ != 0;
}

void TKWOBitmapEffectObject::apply(TBitmap* bitmap, const TRect& area) {
  // Cut to the bitmap, as the pixel routines get this rectangle as it is: (-5, 10, 50, 200) on a
  // 100 by 100 bitmap becomes (0, 10, 50, 100).
  const TRect rect = TRect(std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, bitmap->Width()),
                           std::min(area.Bottom, bitmap->Height()));
  const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  if (width <= 0 || height <= 0) return;
  // The pixel routines work on 24- and 32-bit bitmaps: another one gets the chain through a 24-bit copy
  // of the area and keeps its format.
  if (!isDirect(bitmap)) {
    TBitmap copy;
    copy.SetPixelFormat(pf24bit);
    copy.SetSize(width, height);
    copy.Canvas()->CopyRect(TRect(0, 0, width, height), bitmap->Canvas(), rect);
    // The copy is 24-bit, so this inner call takes the direct path and the recursion ends after
    // one level.
    apply(&copy, TRect(0, 0, width, height));
    bitmap->Canvas()->CopyRect(rect, copy.Canvas(), TRect(0, 0, width, height));
    return;
  }
  // Source and destination are the same bitmap, and each effect writes back where it read, so the
  // next one works on its result.
  const TPoint at(rect.Left, rect.Top);
  // The vertical flip takes its block's bottom one further (see KWOBmp.h).
  if (flipVertical_) KWOBmpFlipVertical(bitmap, TRect(rect.Left, rect.Top, rect.Right, rect.Bottom + 1), bitmap, at);
  if (flipHorizontal_) KWOBmpFlipHorizontal(bitmap, rect, bitmap, at);
  if (grayScale_) KWOBmpGrayScale(bitmap, rect, bitmap, at);
  if (invert_) KWOBmpInvert(bitmap, rect, bitmap, at);
  if (monochrome_) {
    // Black and white, drawn back: the bitmap keeps its format for what follows.
    TBitmap mono;
    mono.SetSize(width, height);
    mono.Canvas()->CopyRect(TRect(0, 0, width, height), bitmap->Canvas(), rect);
    // Switched after the copy, so that it is the conversion that turns the copied pixels into
    // black and white.
    mono.SetMonochrome(true);
    bitmap->Canvas()->CopyRect(rect, mono.Canvas(), TRect(0, 0, width, height));
  }
  if (brightness_ != 0) KWOBMPBrightness(bitmap, rect, bitmap, at, brightness_);
  if (alpha_->FillObject()->Style() == sfNone) return;
  if (rect == TRect(0, 0, bitmap->Width(), bitmap->Height())) {
    alpha_->AlphaBlend(bitmap);
    return;
  }
  // The overlay of the area, with a pixel of the fill around it.
  TBitmap overlay;
  overlay.SetPixelFormat(bitmap->PixelFormat());
  overlay.SetSize(width + 2, height + 2);
  alpha_->FillObject()->FillCanvas(overlay.Canvas(), TRect(0, 0, width + 2, height + 2), clWhite);
  // For an area of 10 by 8 the overlay is 12 by 10 and the block used is (1, 1, 11, 9), which
  // leaves the outermost pixel of the fill out of the blend.
  KWOBmpAlphaBlend(&overlay, bitmap, TRect(1, 1, width + 1, height + 1), at, bitmap, alpha_->Strength(), at);
}

void TKWOBitmapEffectObject::keep(TBitmap* bitmap) {
  if (!buffered_) return;
  buffer_->SetPixelFormat(bitmap->PixelFormat());
  buffer_->SetSize(bitmap->Width(), bitmap->Height());
  buffer_->Canvas()->Draw(0, 0, bitmap);
  // Set last, so that a failure while copying leaves the buffer marked invalid.
  bufferValid_ = true;
}

void TKWOBitmapEffectObject::Draw(TBitmap* bitmap) {
  if (buffered_ && bufferValid_) {
    // The kept result is drawn at its own size; the given bitmap is not resized to it.
    bitmap->Canvas()->Draw(0, 0, buffer_.get());
    return;
  }
  apply(bitmap, TRect(0, 0, bitmap->Width(), bitmap->Height()));
  keep(bitmap);
}

void TKWOBitmapEffectObject::DrawCopy(TBitmap* source, TBitmap* destination) {
  destination->Assign(source);
  Draw(destination);
}

void TKWOBitmapEffectObject::DrawCopyFromRect(TBitmap* source, const TRect& rect, TBitmap* destination) {
  destination->Canvas()->CopyRect(TRect(0, 0, rect.Right - rect.Left, rect.Bottom - rect.Top), source->Canvas(), rect);
  // The chain covers the whole destination, including pixels outside the part just copied.
  Draw(destination);
}

void TKWOBitmapEffectObject::DrawCopyRect(TBitmap* source, const TRect& rect, TBitmap* destination) {
  destination->Canvas()->CopyRect(rect, source->Canvas(), rect);
  // Calls apply directly, so this method neither uses a kept result nor replaces it.
  apply(destination, rect);
}

void TKWOBitmapEffectObject::DrawCutRect(TBitmap* source, const TRect& rect, TBitmap* destination) {
  // The size is set first because DrawCopyFromRect leaves the destination's size alone.
  destination->SetSize(rect.Right - rect.Left, rect.Bottom - rect.Top);
  DrawCopyFromRect(source, rect, destination);
}

void TKWOBitmapEffectObject::DrawCutRect2(TBitmap* source, const TRect& sourceRect, TBitmap* destination,
                                          const TRect& destRect) {
  if (buffered_ && bufferValid_) {
    destination->Canvas()->Draw(0, 0, buffer_.get());
    return;
  }
  destination->Canvas()->CopyRect(
      TRect(0, 0, sourceRect.Right - sourceRect.Left, sourceRect.Bottom - sourceRect.Top), source->Canvas(), sourceRect);
  apply(destination, destRect);
  // Keeps all of destination and not just destRect, because the buffer is later drawn at the
  // origin.
  keep(destination);
}
