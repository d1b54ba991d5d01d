// The PNG image list's form data and DrawExt placement.
#include "components/graphics/KWOPNGImageListData.h"

#include "components/graphics/KWOStreamUtils.h"
#include "components/runtime/KWOProcs.h"

#include <cmath>

// Serialises a list of PNG pictures to a stream, reads it back, and works out where a picture goes
// inside a rectangle. Writer and reader must agree on the order of mark, count and pictures, as no
// lengths are stored between the pictures. The placement function is plain arithmetic and draws
// nothing; its caller does the drawing and tiling.
void KWOPNGWriteImageListData(TStream* stream, const std::vector<TKWOPNGObject*>& pictures) {
  stWriteInteger(stream, kKWOPNGImageListMark);
  stWriteInteger(stream, static_cast<std::int32_t>(pictures.size()));
  for (TKWOPNGObject* png : pictures) png->SaveToStream(stream);
}

bool KWOPNGReadImageListData(TStream* stream, std::vector<std::unique_ptr<TKWOPNGObject>>& pictures) {
  pictures.clear();
  std::uint8_t mark[4];
  // Read is used and not ReadBuffer, so a stream shorter than four bytes answers false like a
  // wrong mark instead of raising.
  if (stream->Read(mark, 4) != 4 ||
      static_cast<std::int32_t>(mark[0] | mark[1] << 8 | mark[2] << 16 | static_cast<std::uint32_t>(mark[3]) << 24) !=
          kKWOPNGImageListMark)
    return false;
  const std::int32_t count = stReadInteger(stream);
  // Every picture takes at least its 8-byte signature.
  if (count < 0 || count > (stream->Size() - stream->Position()) / 8)
    throw EReadError(Format("The image list claims %d pictures it does not hold", count));
  for (std::int32_t i = 0; i < count; ++i) {
    // The check above is only a lower bound. If large pictures use up the stream early, this
    // reports it, for example 2 of 3.
    if (stream->Position() >= stream->Size())
      throw EReadError(Format("The image list holds %d of its %d pictures", i, count));
    auto png = std::make_unique<TKWOPNGObject>();
    // Each picture must leave the stream just past its own end, because the next one is read from
    // there.
    png->LoadFromStream(stream);
    pictures.push_back(std::move(png));
  }
  return true;
}

TRect KWOPNGDrawExtRect(const TRect& rect, int imageWidth, int imageHeight, unsigned mode) {
  const int rw = rect.Right - rect.Left, rh = rect.Bottom - rect.Top;
  if (rw <= 0 || rh <= 0 || imageWidth <= 0 || imageHeight <= 0) return TRect();
  int left = rect.Left, top = rect.Top, width = imageWidth, height = imageHeight;
  if (mode & kKWODrawExtCenter) {
    // A picture wider than the rectangle gives a negative offset: 140 in 100 moves it 20 to the
    // left, so it overhangs both sides.
    left += (rw - imageWidth) / 2;
    top += (rh - imageHeight) / 2;
  } else if (mode & kKWODrawExtStretch) {
    const unsigned fit = mode & (kKWODrawExtFitHeight | kKWODrawExtFitWidth);
    if (fit == (kKWODrawExtFitHeight | kKWODrawExtFitWidth)) {
      // Only the fitted size is used; the picture stays at the rectangle's top-left corner.
      const TRect fitted = KWOAffineRect(TRect(0, 0, imageWidth, imageHeight), TRect(0, 0, rw, rh));
      width = fitted.Right - fitted.Left;
      height = fitted.Bottom - fitted.Top;
    } else if (fit == kKWODrawExtFitWidth) {
      width = rw;
      // A 50x30 picture in a rectangle 200 wide becomes 200x120, even if the rectangle is lower
      // than 120.
      height = static_cast<int>(std::nearbyint(static_cast<double>(rw) / imageWidth * imageHeight));
    } else if (fit == kKWODrawExtFitHeight) {
      height = rh;
      width = static_cast<int>(std::nearbyint(static_cast<double>(rh) / imageHeight * imageWidth));
    } else {
      width = rw;
      height = rh;
    }
  } else if (mode & kKWODrawExtTile) {
    return rect;
  }
  return TRect(left, top, left + width, top + height);
}
