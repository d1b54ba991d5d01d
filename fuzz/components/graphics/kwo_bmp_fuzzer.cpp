// The pixel cores of KWOBmp.h with random sizes, depths, rectangles, points, colours and angles, on
// images that are heap blocks of their exact size, so that any access outside a bitmap is caught.
// The inversion, the two flips and the alpha blend are checked against a naive reference that
// visits every pixel of the rectangle and skips those outside either bitmap; the others must stay
// inside their bitmaps and leave the pixels outside their blocks alone.
//
// Input: 40 bytes: sizes (4 x 1), depths, an operation, rectangle (4 x 2, signed 16-bit), point
// (2 x 2), second point (2 x 2), a parameter (4), a colour (4), then pixel bytes (repeated).
#include "components/graphics/KWOBmp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Copies the bytes because the input has no alignment guarantee for a 16-bit read.
std::int16_t read16(const std::uint8_t* p) {
  std::int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// An image whose pixel bytes are an exact heap block.
struct TImage {
  // The stride rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31)
  // / 32 = 4 words, 16 bytes. The seed also fills the padding at the row ends.
  TImage(int w, int h, int bits, const std::uint8_t* seed, std::size_t seedSize) {
    stride = (w * bits + 31) / 32 * 4;
    bytes.reset(new std::uint8_t[static_cast<std::size_t>(stride) * h + 1]);
    for (std::size_t i = 0; i < static_cast<std::size_t>(stride) * h; ++i)
      bytes[i] = seedSize ? seed[i % seedSize] : static_cast<std::uint8_t>(i * 7);
    // Row 0 is the last row in memory and the step is negative, the bottom-up order of a DIB. With
    // a stride of 16 and 3 rows, the top row starts at byte 32.
    rows = TKWOBmpRows{bytes.get() + static_cast<std::ptrdiff_t>(stride) * (h - 1), -stride, w, h, bits};
    // Without rows the formula above would point one stride before the block.
    if (h == 0) rows.Bits = bytes.get();
  }
  // Snapshot in memory order, padding included, so a stray write between the rows shows up in a
  // comparison too.
  std::vector<std::uint8_t> Copy() const {
    return std::vector<std::uint8_t>(bytes.get(), bytes.get() + static_cast<std::size_t>(stride) * rows.Height);
  }
  // Valid only for depths of whole bytes; below 8 bits the division gives 0 and x would have no
  // effect. The callers test Direct() first.
  std::uint8_t* At(int x, int y) const { return rows.Row(y) + x * (rows.BitCount / 8); }
  int stride;
  std::unique_ptr<std::uint8_t[]> bytes;
  TKWOBmpRows rows;
};

// Takes 64-bit coordinates so that sums of rectangle and point are tested before they are narrowed
// to int for At.
bool inside(const TKWOBmpRows& v, std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < v.Width && y < v.Height; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 40) return 0;
  static const int kDepths[] = {24, 32, 24, 32, 8, 16, 1, 4};
  // Sizes are 0 to 23, so empty images occur.
  const int w1 = data[0] % 24, h1 = data[1] % 24, w2 = data[2] % 24, h2 = data[3] % 24;
  // The second image shares the first one's depth unless bit 7 is set; then bits 3 to 5 choose its
  // own. For 0x81 the first is 32 bits deep and the second 24.
  const int d1 = kDepths[data[4] & 7], d2 = data[4] & 0x80 ? kDepths[data[4] >> 3 & 7] : d1;
  const int op = data[5] % 12;
  // The corners are independent signed values: the rectangle may be reversed, empty or wholly
  // outside the image.
  const TRect rect(read16(data + 6), read16(data + 8), read16(data + 10), read16(data + 12));
  const TPoint point(read16(data + 14), read16(data + 16)), point2(read16(data + 18), read16(data + 20));
  std::int32_t parameter;
  std::memcpy(&parameter, data + 22, 4);
  std::uint32_t color;
  std::memcpy(&color, data + 26, 4);
  // When set, the routines with a source and a target work in place. The reference comparisons are
  // then skipped, because the source pixels they need may have been overwritten.
  const bool sameImage = data[30] & 1;
  const std::uint8_t* seed = data + 40;
  const std::size_t seedSize = size - 40;

  // The first image cycles through all the pixel bytes, the second through those from the middle
  // on: of 9 bytes it gets the last 5.
  TImage a(w1, h1, d1, seed, seedSize), b(w2, h2, d2, seed + seedSize / 2, seedSize - seedSize / 2);
  const TImage& target = sameImage ? a : b;
  const std::vector<std::uint8_t> sourceBefore = a.Copy(), targetBefore = target.Copy();
  // The references compare pixels byte by byte, which needs direct colour and equal depths on both
  // sides.
  const bool direct = a.rows.Direct() && target.rows.Direct() && a.rows.BitCount == target.rows.BitCount;
  const int bytes = a.rows.BitCount / 8;

  switch (op) {
    case 0: {  // inversion against the reference
      KWOBmpInvert(a.rows, rect, target.rows, point);
      if (!direct || sameImage) break;
      // A rectangle can span 65535 pixels each way, so the reference visits at most 64 rows and 64
      // columns from its top left corner.
      for (std::int64_t y = rect.Top; y < rect.Bottom && y < rect.Top + 64; ++y)
        for (std::int64_t x = rect.Left; x < rect.Right && x < rect.Left + 64; ++x) {
          // A pixel keeps its offset from the rectangle's corner: with Left -3 and point.x 2,
          // source column 0 lands in column 5.
          const std::int64_t tx = point.x + x - rect.Left, ty = point.y + y - rect.Top;
          if (!inside(a.rows, x, y) || !inside(target.rows, tx, ty)) continue;
          // Only the three colour bytes are compared, not the fourth byte of a 32-bit pixel.
          for (int c = 0; c < 3; ++c)
            check(target.At(static_cast<int>(tx), static_cast<int>(ty))[c] ==
                  static_cast<std::uint8_t>(~a.At(static_cast<int>(x), static_cast<int>(y))[c]));
        }
      break;
    }
    case 1:
    case 2: {  // gray and brightness against the reference
      if (op == 1)
        KWOBmpGrayScale(a.rows, rect, target.rows, point);
      else
        KWOBMPBrightness(a.rows, rect, target.rows, point, parameter);
      if (!direct || sameImage) break;
      // Beyond 255 either way each channel is saturated anyway, so limiting the parameter first
      // changes no result and keeps s[c] + d from overflowing.
      const int d = parameter < -255 ? -255 : parameter > 255 ? 255 : parameter;
      for (std::int64_t y = rect.Top; y < rect.Bottom && y < rect.Top + 64; ++y)
        for (std::int64_t x = rect.Left; x < rect.Right && x < rect.Left + 64; ++x) {
          const std::int64_t tx = point.x + x - rect.Left, ty = point.y + y - rect.Top;
          if (!inside(a.rows, x, y) || !inside(target.rows, tx, ty)) continue;
          const std::uint8_t* s = a.At(static_cast<int>(x), static_cast<int>(y));
          const std::uint8_t* t = target.At(static_cast<int>(tx), static_cast<int>(ty));
          for (int c = 0; c < 3; ++c) {
            // DIB pixels store blue first, so the gray value takes the bytes in reverse, and all
            // three target channels must equal it. Brightness saturates: 200 + 100 gives 255.
            const int expected = op == 1 ? KWOBmpGrayOf(s[2], s[1], s[0]) : std::clamp(s[c] + d, 0, 255);
            check(t[c] == expected);
          }
        }
      break;
    }
    case 3:
      KWOBmpBrightnessEC(a.rows, rect, target.rows, point, parameter, color);
      break;
    case 4: {  // vertical flip against the reference: rows Top .. Bottom - 2
      KWOBmpFlipVertical(a.rows, rect, target.rows, point);
      if (!direct || sameImage) break;
      // The rectangle's last row is left out: for Top 0 and Bottom 5, n is 4 and rows 0 to 3 land
      // in rows 3 to 0 below the point.
      const std::int64_t n = std::int64_t{rect.Bottom} - 1 - rect.Top;
      for (std::int64_t i = 0; i < n && i < 64; ++i)
        for (std::int64_t x = rect.Left; x < rect.Right && x < rect.Left + 64; ++x) {
          const std::int64_t sy = rect.Top + i, tx = point.x + x - rect.Left, ty = point.y + n - 1 - i;
          if (!inside(a.rows, x, sy) || !inside(target.rows, tx, ty)) continue;
          // A flip moves whole pixels, so the fourth byte of a 32-bit pixel must match as well.
          check(std::memcmp(target.At(static_cast<int>(tx), static_cast<int>(ty)),
                            a.At(static_cast<int>(x), static_cast<int>(sy)), static_cast<std::size_t>(bytes)) == 0);
        }
      break;
    }
    case 5: {  // horizontal flip against the reference
      KWOBmpFlipHorizontal(a.rows, rect, target.rows, point);
      if (!direct || sameImage) break;
      // Unlike the vertical flip this one covers the full extent: with a width of 4, column 0 goes
      // to 3 and column 3 to 0.
      const std::int64_t width = std::int64_t{rect.Right} - rect.Left;
      for (std::int64_t y = rect.Top; y < rect.Bottom && y < rect.Top + 64; ++y)
        for (std::int64_t j = 0; j < width && j < 64; ++j) {
          const std::int64_t sx = rect.Left + j, tx = point.x + width - 1 - j, ty = point.y + y - rect.Top;
          if (!inside(a.rows, sx, y) || !inside(target.rows, tx, ty)) continue;
          check(std::memcmp(target.At(static_cast<int>(tx), static_cast<int>(ty)),
                            a.At(static_cast<int>(sx), static_cast<int>(y)), static_cast<std::size_t>(bytes)) == 0);
        }
      break;
    }
    case 6: {  // alpha blend of the two images into a third, against the reference
      // The target takes its width from the second image and its height from the first, so
      // clipping has to respect three different sizes.
      TImage t(w2, h1, d1, seed, seedSize);
      float alpha;
      // Reinterprets the raw bits, so NaN, infinities and values outside 0 to 1 reach the blend.
      std::memcpy(&alpha, &parameter, 4);
      KWOBmpAlphaBlend(a.rows, b.rows, rect, point, t.rows, alpha, point2);
      if (!a.rows.Direct() || !b.rows.Direct() || !t.rows.Direct()) break;
      // The reference counts NaN as 0, which leaves the second image's pixel unchanged.
      const double al = std::isnan(alpha) ? 0.0 : alpha < 0 ? 0.0 : alpha > 1 ? 1.0 : alpha;
      for (std::int64_t y = rect.Top; y < rect.Bottom && y < rect.Top + 64; ++y)
        for (std::int64_t x = rect.Left; x < rect.Right && x < rect.Left + 64; ++x) {
          const std::int64_t tx = point.x + x - rect.Left, ty = point.y + y - rect.Top;
          const std::int64_t bx = point2.x + x - rect.Left, by = point2.y + y - rect.Top;
          if (!inside(a.rows, x, y) || !inside(t.rows, tx, ty) || !inside(b.rows, bx, by)) continue;
          // The weighted difference is rounded, not the sum, and in the default rounding mode
          // halves go to the even number: s1 = 10, s2 = 5 at 0.5 gives 5 + 2 = 7.
          for (int c = 0; c < 3; ++c) {
            const int s1 = a.At(static_cast<int>(x), static_cast<int>(y))[c];
            const int s2 = b.At(static_cast<int>(bx), static_cast<int>(by))[c];
            check(t.At(static_cast<int>(tx), static_cast<int>(ty))[c] ==
                  static_cast<std::uint8_t>(s2 + std::nearbyint((s1 - s2) * al)));
          }
        }
      break;
    }
    case 7: {  // rotation of the first image at any angle
      double angle;
      // Spans the bytes of both parameter and colour, so any double can occur, NaN and infinities
      // included.
      std::memcpy(&angle, data + 22, 8);
      // Arbitrary bits rarely make an ordinary angle, so half of the flag values take thousandths
      // of the parameter instead: 45000 becomes 45.
      if (data[31] & 1) angle = static_cast<double>(parameter) / 1000.0;
      if (a.rows.Width == 0 || a.rows.Height == 0) break;
      TDibImage image;
      image.Width = a.rows.Width;
      image.Height = a.rows.Height;
      image.BitCount = a.rows.BitCount;
      // An indexed image needs a full palette, 16 entries for 4 bits; its colours may all be 0 as
      // only sizes are checked.
      if (image.BitCount <= 8) image.Colors.assign(std::size_t{1} << image.BitCount, 0);
      if (image.BitCount == 16) {
        image.RedMask = 0x7C00;
        image.GreenMask = 0x03E0;
        image.BlueMask = 0x001F;
      }
      image.Bits = a.Copy();
      TDibImage turned;
      TPoint newOrigin;
      KWOBmpRotate(image, turned, angle, point, newOrigin);
      check(turned.Bits.size() == static_cast<std::size_t>(turned.Stride()) * turned.Height);
      // When a turn is reported for this angle, the result must have exactly the size the separate
      // size function predicts.
      if (KWOBmpRotates(image.Width, image.Height, angle)) {
        const TSize expected = KWOBmpRotatedSize(image.Width, image.Height, angle);
        check(turned.Width == expected.cx && turned.Height == expected.cy);
      }
      break;
    }
    case 8: {
      std::vector<TRect> runs;
      KWOBmpOpaqueRuns(a.rows, color, runs);
      // A run is one row high, not empty, and its Right is exclusive, so it may equal the width.
      for (const TRect& r : runs) check(r.Left >= 0 && r.Right <= a.rows.Width && r.Left < r.Right && r.Bottom == r.Top + 1);
      break;
    }
    case 9:
      // Dithering writes into the first image itself, so the final check that the source is
      // unchanged leaves this operation out.
      KWOBmpDither(a.rows, parameter & 1 ? TKWODither::Checker : TKWODither::ThreeOfFour, color);
      break;
    default:
      break;
  }
  // Routines that write into a separate target leave their source alone.
  if (!sameImage && op != 9) check(a.Copy() == sourceBefore);
  (void)targetBefore;
  return 0;
}
