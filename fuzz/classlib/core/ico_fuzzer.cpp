// The ICO reader on arbitrary bytes; what it accepts must be consistent images that write back.
#include "classlib/core/BmpFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int>(size));
  stream.SetPosition(0);
  try {
    const std::vector<TIconImage> images = ReadIco(&stream);
    for (const TIconImage& image : images) {
      if (image.Mask.Width != image.Color.Width || image.Mask.Height != image.Color.Height) __builtin_trap();
      if (image.Mask.Bits.size() != static_cast<std::size_t>(image.Mask.Stride()) * image.Mask.Height) __builtin_trap();
    }
    TMemoryStream out;
    WriteIco(&out, images);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
