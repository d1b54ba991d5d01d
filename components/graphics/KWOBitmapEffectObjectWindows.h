// A chain of bitmap effects (TKWOBitmapEffectObject), applied in this order: flip vertical, flip
// horizontal, gray scale, invert, monochrome, brightness, and the alpha object's overlay.
//
// Buffered, the result of a Draw is kept, and the next Draw only copies it, until a switch, the
// brightness or the alpha object changes, or DestroyBuffer. The buffer knows nothing of the source
// bitmap: a caller whose source changed calls DestroyBuffer.
#pragma once

#include "components/graphics/KWOAlphaObjectWindows.h"

#include <cstdint>

// -255 .. 255.
using TKWOBrightness = std::int16_t;

class TKWOBitmapEffectObject : public TKWOObject {
  KESTRUM_CLASS(TKWOBitmapEffectObject, TKWOObject)

public:
  // Every switch off, brightness 0, no buffer, an alpha object as it comes.
  explicit TKWOBitmapEffectObject(TPersistent* owner);
  ~TKWOBitmapEffectObject() override;

  void Assign(TPersistent* source) override;
  // "{" + the tags of what is on, in chain order, joined by "," + "}": alpha (the alpha object's fill
  // has a style), FV, FH, GS, INV, B (brightness); "{Disabled}" when nothing is.
  AnsiString GetSetStr() override;

  TKWOAlphaObject* AlphaBlend() const { return alpha_.get(); }
  void SetAlphaBlend(TKWOAlphaObject* value) { alpha_->Assign(value); }
  // Index 0 FlipVertical, 1 FlipHorizontal, 2 GrayScale, 3 Invert, 4 Buffered, 5 monochrome.
  bool GetSwitch(int index) const;
  void SetSwitch(int index, bool value);
  bool FlipVertical() const { return flipVertical_; }
  bool FlipHorizontal() const { return flipHorizontal_; }
  bool GrayScale() const { return grayScale_; }
  bool Invert() const { return invert_; }
  bool Buffered() const { return buffered_; }
  bool Monochrome() const { return monochrome_; }
  TKWOBrightness Brightness() const { return brightness_; }
  // Clamped to -255 .. 255.
  void SetBrightness(TKWOBrightness value);
  // The kept result, while Buffered (null otherwise).
  TBitmap* Buffer() const { return buffer_.get(); }
  bool BufferValid() const { return bufferValid_; }

  // A flip, gray, inversion or brightness is on, or the alpha object is enabled.
  bool Enabled() const;
  // The chain over the whole bitmap, in place (a valid buffer is only copied onto it).
  void Draw(TBitmap* bitmap);
  // destination = source, then Draw.
  void DrawCopy(TBitmap* source, TBitmap* destination);
  // rect of source copied to destination's origin (destination keeps its size), then Draw.
  void DrawCopyFromRect(TBitmap* source, const TRect& rect, TBitmap* destination);
  // rect of source copied to the same place of destination, and the chain applied there.
  void DrawCopyRect(TBitmap* source, const TRect& rect, TBitmap* destination);
  // destination becomes rect's size and takes rect of source, then the chain over all of it.
  void DrawCutRect(TBitmap* source, const TRect& rect, TBitmap* destination);
  // A valid buffer is drawn onto destination at its origin and nothing else happens. Otherwise
  // sourceRect of source is copied to destination's origin, the chain applied within destRect, and,
  // when Buffered, destination kept as the buffer.
  void DrawCutRect2(TBitmap* source, const TRect& sourceRect, TBitmap* destination, const TRect& destRect);
  // The buffer is no longer valid.
  void DestroyBuffer() { bufferValid_ = false; }

private:
  void alphaChanged(TObject* sender);
  // The chain within rect of bitmap (the whole of it when rect covers it).
  void apply(TBitmap* bitmap, const TRect& rect);
  void keep(TBitmap* bitmap);

  std::unique_ptr<TKWOAlphaObject> alpha_;
  bool bufferValid_ = false;
  bool invert_ = false;
  bool buffered_ = false;
  bool grayScale_ = false;
  bool flipVertical_ = false;
  bool monochrome_ = false;
  bool flipHorizontal_ = false;
  std::unique_ptr<TBitmap> buffer_;
  TKWOBrightness brightness_ = 0;
};
