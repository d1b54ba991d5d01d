// The bookkeeping of an image-list item's strip: images of Width x Height pixels side by side in one
// bitmap (and one mask bitmap), which grows AllocBy images at a time, and the record of each image
// (its x offset in 16 bits and whether it has a mask of its own). The item (KWOImageListWindows.h)
// keeps the bitmaps; this class decides where every image goes and tells the item, through
// IKWOStripPixels, when the strip changes width and which columns move.
//
// Invariants, after every operation (CheckInvariants): image n lies at x = n x Width, its record's
// offset is that x; UsedWidth = Count x Width <= StripWidth <= 32768; StripWidth is a whole number of
// images. A change that would break them raises before anything changes.
#pragma once

#include "classlib/core/BmpFormat.h"
#include "classlib/core/Types.h"

#include <cstdint>
#include <vector>

// The widest strip: the x offsets of the images are 16-bit.
inline constexpr int kKWOMaxStripWidth = 32768;

// One image's record.
struct TKWOImageInfo {
  std::int16_t X = 0;
  bool Masked = false;
};

// What the item does with its pixels.
class IKWOStripPixels {
public:
  // The strip (and the mask strip, when the item is masked) becomes width pixels wide, keeping the
  // pixels that stay.
  virtual void SetStripWidth(int width) = 0;
  // Columns from .. from + width - 1 copied to to .. to + width - 1 in both strips (the ranges may
  // overlap).
  virtual void MoveColumns(int from, int to, int width) = 0;

protected:
  ~IKWOStripPixels() = default;
};

class TKWOImageStrip {
public:
  // Images of width x height (each at least 1, else EInvalidGraphicOperation "Invalid image size"),
  // growing allocBy images at a time; no image yet, an empty strip.
  TKWOImageStrip(int width, int height, int allocBy);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int AllocBy() const { return allocBy_; }
  // Values below 1 count as 1: a strip always grows by at least one image.
  void SetAllocBy(int allocBy) { allocBy_ = allocBy < 1 ? 1 : allocBy; }
  int Count() const { return static_cast<int>(infos_.size()); }
  int UsedWidth() const { return usedWidth_; }
  int StripWidth() const { return stripWidth_; }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  // The record of a valid index.
  const TKWOImageInfo& Info(int index) const { return infos_[static_cast<std::size_t>(index)]; }
  void SetMasked(int index, bool masked) { infos_[static_cast<std::size_t>(index)].Masked = masked; }
  // The cell of a valid index: (x offset, 0, x offset + Width, Height).
  TRect ImageRect(int index) const;

  // A new image at the end; returns its index. Space runs out: EInvalidGraphicOperation "Too many
  // images", nothing changed.
  int Reserve(IKWOStripPixels& pixels);
  // count new images at the end, the strip grown once for all of them as count single reserves would
  // grow it; returns the index of the first. The same error, nothing changed.
  int ReserveMany(int count, IKWOStripPixels& pixels);
  // A new image at index (0 <= index < Count; otherwise Reserve), the images from index on moved one
  // image to the right. The same error, nothing changed.
  void InsertSlot(int index, IKWOStripPixels& pixels);
  // Removes the image at index, the images behind it moved one image to the left; false (nothing
  // changed) for an index that is not valid.
  bool Delete(int index, IKWOStripPixels& pixels);
  // No images, an empty strip (the item empties its bitmaps).
  void Clear();
  // Every record's mask flag.
  void SetAllMasked(bool masked);

  // Whether the invariants above hold (the fuzzer checks them after every step).
  bool CheckInvariants() const;

private:
  // The strip width that holds used pixels: grown by AllocBy images at a time from the current one.
  // Raises "Too many images" beyond kKWOMaxStripWidth.
  int grownWidth(std::int64_t used) const;

  int width_;
  int height_;
  int allocBy_;
  int usedWidth_ = 0;
  int stripWidth_ = 0;
  std::vector<TKWOImageInfo> infos_;
};
