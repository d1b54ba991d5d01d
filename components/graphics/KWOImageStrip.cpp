// The strip bookkeeping of image-list items (KWOImageStrip.h).
#include "components/graphics/KWOImageStrip.h"

// Works out where images lie in a strip, without touching pixels itself. Growth runs through
// ReserveMany: grownWidth checks the limit, the IKWOStripPixels callback widens the bitmaps, and
// the fields change last, so an exception from either leaves the records as they were. InsertSlot
// and Delete have columns moved through the same interface and then renumber the offsets behind
// the changed place. The caller must pass the pixels that belong to this strip, since both sides
// have to agree on its width.
TKWOImageStrip::TKWOImageStrip(int width, int height, int allocBy) : width_(width), height_(height), allocBy_(1) {
  if (width < 1 || height < 1) throw EInvalidGraphicOperation("Invalid image size");
  SetAllocBy(allocBy);
}

TRect TKWOImageStrip::ImageRect(int index) const {
  const int x = Info(index).X;
  return TRect(x, 0, x + width_, height_);
}

// Rounds the shortfall up to whole steps of allocBy images. With width 10, allocBy 4 and a strip
// of 40, used 50 gives (10 + 39) / 40 = 1 step, so 80. The limit applies to this rounded width.
int TKWOImageStrip::grownWidth(std::int64_t used) const {
  std::int64_t strip = stripWidth_;
  const std::int64_t step = std::int64_t{allocBy_} * width_;
  if (used > strip) strip += (used - strip + step - 1) / step * step;
  // The limit is inclusive: a strip of exactly 32768 pixels is full, not too large.
  if (strip > kKWOMaxStripWidth) throw EInvalidGraphicOperation("Too many images");
  return static_cast<int>(strip);
}

int TKWOImageStrip::Reserve(IKWOStripPixels& pixels) { return ReserveMany(1, pixels); }

int TKWOImageStrip::ReserveMany(int count, IKWOStripPixels& pixels) {
  const int first = Count();
  if (count <= 0) return first;
  const std::int64_t used = usedWidth_ + std::int64_t{count} * width_;
  const int strip = grownWidth(used);
  if (strip != stripWidth_) {
    pixels.SetStripWidth(strip);
    stripWidth_ = strip;
  }
  usedWidth_ = static_cast<int>(used);
  // The last image starts at 32768 - width_ at most, which is 32767 or less and fits in 16 bits.
  for (int i = 0; i < count; ++i) infos_.push_back(TKWOImageInfo{static_cast<std::int16_t>((first + i) * width_), false});
  return first;
}

void TKWOImageStrip::InsertSlot(int index, IKWOStripPixels& pixels) {
  const int count = Count();
  if (index >= count || index < 0) {
    Reserve(pixels);
    return;
  }
  const int oldUsed = usedWidth_;
  Reserve(pixels);
  // Reserve has put its record at the end; it goes, because the new one is inserted at index
  // below.
  infos_.pop_back();
  const int x = index * width_;
  // With width 16 and three images, an insert at 1 moves the 32 columns from 16 to 32.
  pixels.MoveColumns(x, x + width_, oldUsed - x);
  infos_.insert(infos_.begin() + index, TKWOImageInfo{static_cast<std::int16_t>(x), false});
  // The vector now holds count + 1 records, so i runs up to count itself.
  for (int i = index + 1; i <= count; ++i) infos_[static_cast<std::size_t>(i)].X = static_cast<std::int16_t>(i * width_);
}

bool TKWOImageStrip::Delete(int index, IKWOStripPixels& pixels) {
  if (!Valid(index)) return false;
  // A full strip gets AllocBy images of room first, as long as it stays within the limit.
  if (usedWidth_ == stripWidth_) {
    const std::int64_t grown = stripWidth_ + std::int64_t{allocBy_} * width_;
    if (grown <= kKWOMaxStripWidth) {
      pixels.SetStripWidth(static_cast<int>(grown));
      stripWidth_ = static_cast<int>(grown);
    }
  }
  const int x = index * width_;
  const int behind = usedWidth_ - x - width_;
  // Deleting the last image leaves nothing to move. The strip keeps its width here; only the used
  // part shrinks.
  if (behind > 0) pixels.MoveColumns(x + width_, x, behind);
  usedWidth_ -= width_;
  infos_.erase(infos_.begin() + index);
  for (std::size_t i = static_cast<std::size_t>(index); i < infos_.size(); ++i)
    infos_[i].X = static_cast<std::int16_t>(infos_[i].X - width_);
  return true;
}

void TKWOImageStrip::Clear() {
  infos_.clear();
  usedWidth_ = 0;
  stripWidth_ = 0;
}

void TKWOImageStrip::SetAllMasked(bool masked) {
  for (TKWOImageInfo& info : infos_) info.Masked = masked;
}

bool TKWOImageStrip::CheckInvariants() const {
  if (width_ < 1 || height_ < 1 || allocBy_ < 1) return false;
  if (static_cast<std::int64_t>(Count()) * width_ != usedWidth_) return false;
  if (usedWidth_ > stripWidth_ || stripWidth_ > kKWOMaxStripWidth || stripWidth_ % width_ != 0) return false;
  for (int i = 0; i < Count(); ++i)
    if (Info(i).X != i * width_) return false;
  return true;
}
