// The BMP reader on arbitrary bytes, as a file and as a packed DIB. What it accepts must be a
// consistent image: written and read again, it gives the same image.
#include "classlib/core/BmpFormat.h"

#include <cstddef>
#include <cstdint>

namespace {

void roundTrip(const TDibImage& image) {
  if (image.Bits.size() != static_cast<std::size_t>(image.Stride()) * image.Height) __builtin_trap();
  if (image.BitCount <= 8 && image.Colors.size() != (std::size_t{1} << image.BitCount)) __builtin_trap();
  TMemoryStream out;
  WriteBmp(&out, image);
  out.SetPosition(0);
  const TDibImage again = ReadBmp(&out);
  if (again.Bits != image.Bits || again.Colors != image.Colors || again.BitCount != image.BitCount) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int>(size));
  stream.SetPosition(0);
  try {
    roundTrip(ReadBmp(&stream));
  } catch (const EInvalidGraphic&) {
  }
  if (size > 14) {
    try {
      roundTrip(ReadDib(data + 14, size - 14));
    } catch (const EInvalidGraphic&) {
    }
  }
  return 0;
}
