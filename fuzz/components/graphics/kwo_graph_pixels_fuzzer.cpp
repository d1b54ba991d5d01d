// The alpha and gray pixel cores on images of any size and stride (rows apart by more than their
// width, or bottom-up), each in a heap block of exactly its size, under ASan: no access may leave
// an image.
#include "components/graphics/KWOGraphUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An image whose block holds exactly its rows.
struct TImage {
  std::vector<std::uint8_t> block;
  TKWOPixels pixels;
  TImage(int width, int height, int pad, bool bottomUp, std::uint8_t fill) {
    const std::ptrdiff_t stride = std::ptrdiff_t{width} * 4 + pad * 4;
    block.assign(height ? static_cast<std::size_t>(stride * (height - 1) + width * 4) : 0, fill);
    std::uint8_t* first = block.empty() ? nullptr : block.data() + (bottomUp ? stride * (height - 1) : 0);
    pixels = TKWOPixels{first, bottomUp ? -stride : stride, width, height};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  auto dim = [&](int k) { return data[k] % 40; };
  const bool bottomUp = data[8] & 1;
  TImage dest(dim(0), dim(1), data[9] % 5, bottomUp, data[10]);
  TImage source(dim(2), dim(3), data[9] / 5 % 5, !bottomUp, data[11]);
  TImage mask(dim(4), dim(5), 0, false, 0x80);
  // The rest of the input as pixels.
  for (std::size_t i = 12; i < size; ++i) {
    if (!dest.block.empty()) dest.block[i % dest.block.size()] ^= data[i];
    if (!source.block.empty()) source.block[(i * 7) % source.block.size()] ^= data[i];
    if (!mask.block.empty()) mask.block[(i * 13) % mask.block.size()] ^= data[i];
  }
  KWOAlphaBlendPixels(dest.pixels, source.pixels, data[6], data[7] & 1);
  KWOAlphaBlendMaskPixels(dest.pixels, source.pixels, mask.pixels, data[6]);
  (void)KWOPixelsAlphaEmpty(dest.pixels);
  KWOGrayscalePixels(source.pixels);
  KWOFourLevelGrayPixels(dest.pixels, static_cast<TColor>(data[7] * 0x10101), clWhite, 0xC0C0C0, 0x808080, clBlack);
  return 0;
}
