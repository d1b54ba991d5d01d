// The drawings of the LED lamps and the application icon, pixel by pixel.
#include "app/ProgramImages.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TLedBitmap kLedBitmaps[LedStyleCount] = {
    {"BSM", "NSM", 16, 16},     {"BLG", "NLG", 22, 22},   {"BSQSM", "NSQSM", 16, 16},
    {"BSQLG", "NSQLG", 22, 22}, {"BVT", "NVT", 16, 22},   {"BHZ", "NHZ", 22, 16},
};

// Colours of the drawings (RGB).
constexpr std::uint32_t kOutline = 0x303030;
constexpr std::uint32_t kGlint = 0xE8FFE8;
constexpr std::uint32_t kBezel = 0x9A9A9A;
constexpr std::uint32_t kBezelLight = 0xF0F0F0;
constexpr std::uint32_t kBezelShadow = 0x5A5A5A;

TDibImage blankImage(int width, int height, int bitCount) {
  TDibImage image;
  image.Width = width;
  image.Height = height;
  image.BitCount = bitCount;
  image.Bits.assign(static_cast<std::size_t>(image.Stride()) * static_cast<std::size_t>(height), 0);
  return image;
}

// Top-down (x, y); rgb is 0xRRGGBB, written as blue, green, red (and alpha for 32 bits).
void setPixel(TDibImage& image, int x, int y, std::uint32_t rgb, std::uint8_t alpha = 255) {
  const int bytes = image.BitCount / 8;
  std::uint8_t* p = image.Row(image.Height - 1 - y) + static_cast<std::ptrdiff_t>(x) * bytes;
  p[0] = static_cast<std::uint8_t>(rgb);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb >> 16);
  if (bytes == 4) p[3] = alpha;
}

// How far a pixel's centre lies outside the face, in pixels (0 or less: inside): a disc, a
// square, or a capsule along the longer side.
double outsideFace(int style, int width, int height, int x, int y) {
  const double cx = width / 2.0, cy = height / 2.0;
  const double px = x + 0.5 - cx, py = y + 0.5 - cy;
  const double radius = std::min(width, height) / 2.0 - 3.0;
  switch (style) {
    case LEDSqSmall:
    case LEDSqLarge:
      return std::max(std::fabs(px), std::fabs(py)) - radius;
    case LEDVertical:
    case LEDHorizontal: {
      // The segment between the capsule's two centres, along the longer side.
      const double half = (std::max(width, height) - std::min(width, height)) / 2.0;
      const double along = std::max(0.0, std::fabs(style == LEDVertical ? py : px) - half);
      const double across = style == LEDVertical ? px : py;
      return std::hypot(along, across) - radius;
    }
    default:
      return std::hypot(px, py) - radius;
  }
}

}  // namespace

const TLedBitmap& LedBitmap(int style) { return kLedBitmaps[style >= 0 && style < LedStyleCount ? style : 0]; }

TDibImage DrawLedBitmap(int style, bool bordered) {
  const TLedBitmap& b = LedBitmap(style);
  TDibImage image = blankImage(b.Width, b.Height, 24);
  for (int y = 0; y < b.Height; ++y) {
    for (int x = 0; x < b.Width; ++x) {
      const double d = outsideFace(style, b.Width, b.Height, x, y);
      std::uint32_t color;
      if (d <= 0.0) {
        color = LedFaceColor;
      } else if (d <= 1.25) {
        color = kOutline;
      } else if (!bordered) {
        color = LedGroundColor;
      } else if (x == 0 || y == 0) {
        color = kBezelLight;
      } else if (x == b.Width - 1 || y == b.Height - 1) {
        color = kBezelShadow;
      } else {
        color = kBezel;
      }
      setPixel(image, x, y, color);
    }
  }
  // A glint in the face's upper left, clear of its centre.
  const int gx = b.Width / 2 - std::min(b.Width, b.Height) / 5, gy = b.Height / 2 - std::min(b.Width, b.Height) / 5;
  setPixel(image, gx, gy, kGlint);
  if (std::min(b.Width, b.Height) > 16) setPixel(image, gx - 1, gy, kGlint);
  return image;
}

std::vector<TIconImage> DrawApplicationIcon() {
  std::vector<TIconImage> icon;
  for (const int size : {32, 16}) {
    TIconImage image;
    image.Color = blankImage(size, size, 32);
    image.Mask = blankImage(size, size, 1);
    const double scale = size / 32.0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // A dark panel with rounded corners, a grid line and one period of a lime sine.
        const double px = (x + 0.5) / scale, py = (y + 0.5) / scale;
        const double cornerX = std::max({4.0 - px, px - 28.0, 0.0}), cornerY = std::max({4.0 - py, py - 28.0, 0.0});
        const bool panel = std::hypot(cornerX, cornerY) <= 4.0;
        const double wave = 16.0 - 9.0 * std::sin((px - 3.0) / 26.0 * 2.0 * 3.141592653589793);
        std::uint32_t color = 0x1E3A52;
        if (y == size / 2) color = 0x5A7A94;
        if (px > 3.0 && px < 29.0 && std::fabs(py - wave) < 1.6) color = 0x00FF00;
        if (panel) {
          setPixel(image.Color, x, y, color);
        } else {
          setPixel(image.Color, x, y, 0, 0);
          std::uint8_t* m = image.Mask.Row(size - 1 - y) + x / 8;
          *m = static_cast<std::uint8_t>(*m | (0x80 >> (x % 8)));
        }
      }
    }
    icon.push_back(std::move(image));
  }
  return icon;
}
