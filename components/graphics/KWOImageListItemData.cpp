// The stored form of an image-list item.
#include "components/graphics/KWOImageListItemData.h"

#include "components/graphics/KWOStreamUtils.h"

#include <cstring>

namespace {

// Converts an image-list item between a stream and plain fields with DIB strips. Reading takes the
// common header first, since its flags tell whether the strips are compressed, then the fixed
// fields, which are checked before pixels are read against them. Writing sends the same sequence,
// with the image strip cut to the columns in use. The checks here all fail by throwing EReadError.
[[noreturn]] void bad(const char* what) { throw EReadError(AnsiString("Bad image-list item: ") + what); }

// The first width columns of a strip (a copy of the whole image when it is not wider).
TDibImage trimmed(const TDibImage& strip, int width) {
  if (strip.Width <= width) return strip;
  TDibImage out = strip;
  out.Width = width;
  // Width is changed first, so that Stride() is taken for the narrower image. The zero fill leaves
  // the bytes past the copied columns at 0.
  out.Bits.assign(static_cast<std::size_t>(out.Stride()) * static_cast<std::size_t>(out.Height), 0);
  const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(strip.BitCount);
  for (int y = 0; y < strip.Height; ++y) {
    std::memcpy(out.Row(y), strip.Row(y), bits / 8);
    if (bits % 8) {
      // Keeps the leading bits of a partly used byte. With 10 columns at 1 bit, one whole byte is
      // copied and 10 % 8 = 2 bits remain: 0xFF00 >> 2 is 0x3FC0, cut to 0xC0.
      const std::uint8_t keep = static_cast<std::uint8_t>(0xFF00 >> (bits % 8));
      out.Row(y)[bits / 8] = strip.Row(y)[bits / 8] & keep;
    }
  }
  return out;
}

}  // namespace

TKWOImageListItemData KWOReadImageListItemData(TStream* stream) {
  TKWOImageListItemData data;
  data.Header = KWOReadListItemHeader(stream);
  const bool compressed = (data.Header.Flags & kKWOItemCompressed) != 0;
  data.Height = stReadInteger(stream);
  data.Width = stReadInteger(stream);
  data.AllocBy = stReadInteger(stream);
  data.Masked = stReadByte(stream) != 0;
  data.Count = stReadInteger(stream);
  if (data.Width < 1 || data.Height < 1 || data.Width > kKWOImageListMaxStrip) bad("image size");
  if (data.AllocBy < 1) bad("AllocBy below 1");
  // The product is taken in 64 bits because a large Count would overflow 32. Once it has passed,
  // the int product below fits.
  if (data.Count < 0 || std::int64_t{data.Count} * data.Width > kKWOImageListMaxStrip) bad("image count");
  if (data.Count == 0) return data;
  const int used = data.Count * data.Width;
  const auto check = [&](const TDibImage& strip, const char* what) {
    // A strip may be wider than the images need, but its height must match exactly.
    if (strip.Height != data.Height || strip.Width < used || strip.Width > kKWOImageListMaxStrip) bad(what);
  };
  stReadBitmap(stream, data.Strip, compressed);
  check(data.Strip, "strip size");
  if (data.Masked) {
    stReadBitmap(stream, data.Mask, compressed);
    check(data.Mask, "mask size");
  }
  return data;
}

void KWOWriteImageListItemFields(TStream* stream, const TKWOImageListItemData& data) {
  stWriteInteger(stream, data.Height);
  stWriteInteger(stream, data.Width);
  stWriteInteger(stream, data.AllocBy);
  stWriteByte(stream, data.Masked ? 1 : 0);
  stWriteInteger(stream, data.Count);
}

void KWOWriteImageListItemData(TStream* stream, const TKWOImageListItemData& data) {
  // 0xF1 drops bits 1 to 3. The description and ident bits are then set from what the data holds,
  // so they agree with the fields that follow.
  const std::uint8_t flags = data.Header.Flags & 0xF1;
  const bool compressed = (flags & kKWOItemCompressed) != 0;
  const bool description = !data.Header.Description.IsEmpty(), ident = data.Header.Ident != 0;
  stWriteByte(stream,
              static_cast<std::uint8_t>(flags | (description ? kKWOItemDescription : 0) | (ident ? kKWOItemIdent : 0)));
  if (description) stWriteString(stream, data.Header.Description);
  if (ident) stWriteInteger(stream, data.Header.Ident);
  KWOWriteImageListItemFields(stream, data);
  if (data.Count <= 0) return;
  const int colors = KWOPixelFormatColors(KWOPixelFormatOfFlags(flags));
  stWriteBitmap(stream, trimmed(data.Strip, data.Count * data.Width), compressed, colors);
  if (data.Masked) stWriteBitmap(stream, data.Mask, compressed, 2);
}
