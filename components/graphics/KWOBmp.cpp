// The pixel cores (KWOBmp.h). Each routine cuts its block to the bitmaps first (cutBlock), then runs a
// row operation over it (forRows), which takes care of a target that shares memory with a source.
#include "components/graphics/KWOBmp.h"

#include "components/graphics/KWOBmpKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace kwo_bmp_detail;

TKWOBmpRows KWOBmpRowsOf(TDibImage& image) {
  TKWOBmpRows rows;
  rows.Width = image.Width;
  rows.Height = image.Height;
  rows.BitCount = image.BitCount;
  rows.Stride = -static_cast<std::ptrdiff_t>(image.Stride());
  if (image.Width > 0 && image.Height > 0 && !image.Bits.empty()) rows.Bits = image.Row(image.Height - 1);
  return rows;
}

namespace {

// ---- Blocks ----

// A block of Width x Height pixels that starts at Source in the first view and at Other[k] in the
// others.
struct TBlock {
  TPoint Source;
  TPoint Other[2];
  int Width = 0;
  int Height = 0;
};

// Narrows [lo, hi) of offsets from the block's start so that start + offset lies in [0, size).
void narrow(std::int64_t start, int size, std::int64_t& lo, std::int64_t& hi) {
  lo = std::max(lo, -start);
  hi = std::min(hi, std::int64_t{size} - start);
}

// The part of rect (in source) whose pixels, and their partners from each point in the other views,
// all lie inside their views. False when nothing is left.
bool cutBlock(const TKWOBmpRows& source, const TRect& rect, std::initializer_list<std::pair<const TKWOBmpRows*, TPoint>> others,
              TBlock& block) {
  std::int64_t xLo = 0, xHi = std::int64_t{rect.Right} - rect.Left;
  std::int64_t yLo = 0, yHi = std::int64_t{rect.Bottom} - rect.Top;
  narrow(rect.Left, source.Width, xLo, xHi);
  narrow(rect.Top, source.Height, yLo, yHi);
  for (const auto& [view, point] : others) {
    narrow(point.x, view->Width, xLo, xHi);
    narrow(point.y, view->Height, yLo, yHi);
  }
  if (xLo >= xHi || yLo >= yHi) return false;
  block.Source = TPoint(static_cast<int>(rect.Left + xLo), static_cast<int>(rect.Top + yLo));
  int k = 0;
  for (const auto& [view, point] : others)
    block.Other[k++] = TPoint(static_cast<int>(point.x + xLo), static_cast<int>(point.y + yLo));
  block.Width = static_cast<int>(xHi - xLo);
  block.Height = static_cast<int>(yHi - yLo);
  return true;
}

// The bytes a view's rows span.
std::pair<std::uintptr_t, std::uintptr_t> span(const TKWOBmpRows& v) {
  const auto first = reinterpret_cast<std::uintptr_t>(v.Row(0));
  const auto last = reinterpret_cast<std::uintptr_t>(v.Row(v.Height - 1));
  const std::size_t row = static_cast<std::size_t>(v.Width) * static_cast<std::size_t>((v.BitCount + 7) / 8);
  return {std::min(first, last), std::max(first, last) + row};
}

bool shareMemory(const TKWOBmpRows& a, const TKWOBmpRows& b) {
  const auto [a0, a1] = span(a);
  const auto [b0, b1] = span(b);
  return a0 < b1 && b0 < a1;
}

// A compact copy of a block of a view: the rows of width pixels from `from`.
TKWOBmpRows copyBlock(const TKWOBmpRows& view, TPoint from, int width, int height, std::vector<std::uint8_t>& memory) {
  const int bytes = view.BytesPerPixel();
  const std::size_t row = static_cast<std::size_t>(width) * bytes;
  memory.resize(row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(memory.data() + row * y, view.Row(from.y + y) + static_cast<std::ptrdiff_t>(from.x) * bytes, row);
  return TKWOBmpRows{memory.data(), static_cast<std::ptrdiff_t>(row), width, height, view.BitCount};
}

// Whether a source block must be copied aside before the target is written: it shares memory with
// the target and is not the same area (in place, each pixel is read before it is written).
bool needsCopy(const TKWOBmpRows& source, TPoint from, const TKWOBmpRows& target, TPoint to) {
  return shareMemory(source, target) && !(source.Bits == target.Bits && source.Stride == target.Stride && from == to);
}

// Runs op(sourceRow, targetRow, width) for each row of the block, top down, source pixels from
// `from`, target pixels from `to`.
template <class Op>
void forRows(const TKWOBmpRows& source, TPoint from, const TKWOBmpRows& target, TPoint to, int width, int height,
             Op&& op) {
  std::vector<std::uint8_t> memory;
  TKWOBmpRows s = source;
  if (needsCopy(source, from, target, to)) {
    s = copyBlock(source, from, width, height, memory);
    from = TPoint(0, 0);
  }
  const int sBytes = s.BytesPerPixel(), tBytes = target.BytesPerPixel();
  for (int i = 0; i < height; ++i)
    op(s.Row(from.y + i) + static_cast<std::ptrdiff_t>(from.x) * sBytes,
       target.Row(to.y + i) + static_cast<std::ptrdiff_t>(to.x) * tBytes, width);
}

bool sameDirect(const TKWOBmpRows& a, const TKWOBmpRows& b) { return a.Direct() && b.Direct() && a.BitCount == b.BitCount; }

}  // namespace

// ---- Blending and colour ----

void KWOBmpAlphaBlend(const TKWOBmpRows& source1, const TKWOBmpRows& source2, const TRect& rect, TPoint targetPoint,
                      const TKWOBmpRows& target, float alpha, TPoint source2Point) {
  if (!source1.Direct() || !source2.Direct() || !target.Direct()) return;
  TBlock b;
  if (!cutBlock(source1, rect, {{&target, targetPoint}, {&source2, source2Point}}, b)) return;
  const TBlend blend = MakeBlend(alpha);
  const int b1 = source1.BytesPerPixel(), b2 = source2.BytesPerPixel(), bt = target.BytesPerPixel();
  // Source 2 is copied aside by forRows when it overlaps the target; source 1 here.
  TKWOBmpRows s1 = source1;
  TPoint s1From = b.Source;
  std::vector<std::uint8_t> memory;
  if (needsCopy(source1, b.Source, target, b.Other[0])) {
    s1 = copyBlock(source1, b.Source, b.Width, b.Height, memory);
    s1From = TPoint(0, 0);
  }
  int row = 0;
  forRows(source2, b.Other[1], target, b.Other[0], b.Width, b.Height,
          [&](const std::uint8_t* p2, std::uint8_t* t, int width) {
            const std::uint8_t* p1 = s1.Row(s1From.y + row++) + static_cast<std::ptrdiff_t>(s1From.x) * b1;
            if (b1 == b2 && b2 == bt) {
              BlendRow(p1, p2, t, width, bt, blend);
            } else {
              for (int i = 0; i < width; ++i, p1 += b1, p2 += b2, t += bt)
                for (int c = 0; c < 3; ++c) t[c] = static_cast<std::uint8_t>(p2[c] + blend.At(p1[c] - p2[c]));
            }
          });
}

std::uint8_t KWOBmpGrayOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return GrayOf(blue, green, red); }

void KWOBmpGrayScale(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint) {
  if (!sameDirect(source, target)) return;
  TBlock b;
  if (!cutBlock(source, rect, {{&target, targetPoint}}, b)) return;
  const int bytes = source.BytesPerPixel();
  forRows(source, b.Source, target, b.Other[0], b.Width, b.Height,
          [&](const std::uint8_t* s, std::uint8_t* t, int width) { GrayRow(s, t, width, bytes); });
}

void KWOBmpInvert(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint) {
  if (!sameDirect(source, target)) return;
  TBlock b;
  if (!cutBlock(source, rect, {{&target, targetPoint}}, b)) return;
  const int bytes = source.BytesPerPixel();
  forRows(source, b.Source, target, b.Other[0], b.Width, b.Height,
          [&](const std::uint8_t* s, std::uint8_t* t, int width) {
            if (bytes == 3) {
              for (int i = 0; i < width * 3; ++i) t[i] = static_cast<std::uint8_t>(~s[i]);
            } else {
              for (int i = 0; i < width; ++i) {
                std::uint32_t sp, tp;
                std::memcpy(&sp, s + 4 * i, 4);
                std::memcpy(&tp, t + 4 * i, 4);
                tp = (~sp & 0x00FFFFFFu) | (tp & 0xFF000000u);
                std::memcpy(t + 4 * i, &tp, 4);
              }
            }
          });
}

void KWOBMPBrightness(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint,
                      int brightness) {
  if (!sameDirect(source, target)) return;
  TBlock b;
  if (!cutBlock(source, rect, {{&target, targetPoint}}, b)) return;
  const int bytes = source.BytesPerPixel();
  forRows(source, b.Source, target, b.Other[0], b.Width, b.Height,
          [&](const std::uint8_t* s, std::uint8_t* t, int width) { BrightnessRow(s, t, width, bytes, brightness); });
}

void KWOBmpBrightnessEC(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target,
                        TPoint targetPoint, int brightness, std::uint32_t exceptColor) {
  if (!sameDirect(source, target)) return;
  // The inclusive right and bottom made exclusive (in 64 bits: Right may be the largest int).
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.Right} + 1, std::numeric_limits<int>::max());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.Bottom} + 1, std::numeric_limits<int>::max());
  TBlock b;
  if (!cutBlock(source, TRect(rect.Left, rect.Top, static_cast<int>(right), static_cast<int>(bottom)),
                {{&target, targetPoint}}, b))
    return;
  const int d = std::clamp(brightness, -255, 255);
  const auto bright = [d](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + d, 0, 255)); };
  const std::uint8_t blue = static_cast<std::uint8_t>(exceptColor >> 16), green = static_cast<std::uint8_t>(exceptColor >> 8),
                     red = static_cast<std::uint8_t>(exceptColor);
  const int bytes = source.BytesPerPixel();
  forRows(source, b.Source, target, b.Other[0], b.Width, b.Height,
          [&](const std::uint8_t* s, std::uint8_t* t, int width) {
            for (int i = 0; i < width; ++i, s += bytes, t += bytes) {
              if (s[0] == blue && s[1] == green && s[2] == red) {
                t[0] = s[0];
                t[1] = s[1];
                t[2] = s[2];
              } else {
                t[0] = bright(s[0]);
                t[1] = bright(s[1]);
                t[2] = bright(s[2]);
              }
            }
          });
}

// ---- Mirroring ----

void KWOBmpFlipVertical(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target, TPoint targetPoint) {
  if (!sameDirect(source, target)) return;
  // The block holds rows Top .. Bottom - 2.
  const std::int64_t rows = std::int64_t{rect.Bottom} - 1 - rect.Top;
  if (rows <= 0 || rect.Right <= rect.Left) return;
  const int bytes = source.BytesPerPixel();
  // Columns: those inside both bitmaps.
  std::int64_t xLo = 0, xHi = std::int64_t{rect.Right} - rect.Left;
  narrow(rect.Left, source.Width, xLo, xHi);
  narrow(targetPoint.x, target.Width, xLo, xHi);
  if (xLo >= xHi) return;
  const std::size_t count = static_cast<std::size_t>(xHi - xLo) * bytes;
  const auto sourceRow = [&](std::int64_t i) -> std::uint8_t* {
    const std::int64_t y = rect.Top + i;
    return y >= 0 && y < source.Height ? source.Row(static_cast<int>(y)) + (rect.Left + xLo) * bytes : nullptr;
  };
  // Row i of the block goes to target row targetPoint.y + rows - 1 - i.
  const auto targetRow = [&](std::int64_t i) -> std::uint8_t* {
    const std::int64_t y = targetPoint.y + rows - 1 - i;
    return y >= 0 && y < target.Height ? target.Row(static_cast<int>(y)) + (targetPoint.x + xLo) * bytes : nullptr;
  };
  // Only the rows that are inside the source and whose places are inside the target.
  std::int64_t iLo = 0, iHi = rows;
  narrow(rect.Top, source.Height, iLo, iHi);
  {
    // targetPoint.y + rows - 1 - i in [0, target.Height)  <=>  i in (rows - 1 + targetPoint.y - target.Height, rows - 1 + targetPoint.y]
    iLo = std::max(iLo, rows + targetPoint.y - target.Height);
    iHi = std::min(iHi, rows + targetPoint.y);
  }
  if (iLo >= iHi) return;
  if (!shareMemory(source, target)) {
    for (std::int64_t i = iLo; i < iHi; ++i) std::memcpy(targetRow(i), sourceRow(i), count);
    return;
  }
  if (source.Bits == target.Bits && targetPoint == rect.TopLeft()) {
    // In place: pairs of rows from both ends inward, through two row buffers.
    std::vector<std::uint8_t> a(count), c(count);
    for (std::int64_t i = iLo, j = iHi - 1; i <= j; ++i, --j) {
      std::memcpy(a.data(), sourceRow(i), count);
      std::memcpy(c.data(), sourceRow(j), count);
      std::memcpy(targetRow(i), a.data(), count);
      std::memcpy(targetRow(j), c.data(), count);
    }
    return;
  }
  // Overlapping areas: the whole block aside first.
  std::vector<std::uint8_t> block(count * static_cast<std::size_t>(iHi - iLo));
  for (std::int64_t i = iLo; i < iHi; ++i) std::memcpy(block.data() + (i - iLo) * count, sourceRow(i), count);
  for (std::int64_t i = iLo; i < iHi; ++i) std::memcpy(targetRow(i), block.data() + (i - iLo) * count, count);
}

void KWOBmpFlipHorizontal(const TKWOBmpRows& source, const TRect& rect, const TKWOBmpRows& target,
                          TPoint targetPoint) {
  if (!sameDirect(source, target)) return;
  const std::int64_t width = std::int64_t{rect.Right} - rect.Left;
  if (width <= 0 || rect.Bottom <= rect.Top) return;
  const int bytes = source.BytesPerPixel();
  // Rows: inside both bitmaps.
  std::int64_t yLo = 0, yHi = std::int64_t{rect.Bottom} - rect.Top;
  narrow(rect.Top, source.Height, yLo, yHi);
  narrow(targetPoint.y, target.Height, yLo, yHi);
  if (yLo >= yHi) return;
  // Column j of the block (source column Left + j) goes to target column targetPoint.x + width - 1 - j.
  std::int64_t jLo = 0, jHi = width;
  narrow(rect.Left, source.Width, jLo, jHi);
  jLo = std::max(jLo, width + targetPoint.x - target.Width);
  jHi = std::min(jHi, width + targetPoint.x);
  if (jLo >= jHi) return;
  const int count = static_cast<int>(jHi - jLo);
  const TPoint from(static_cast<int>(rect.Left + jLo), static_cast<int>(rect.Top + yLo));
  const TPoint to(static_cast<int>(targetPoint.x + width - jHi), static_cast<int>(targetPoint.y + yLo));
  const bool inPlace = source.Bits == target.Bits && from == to;
  std::vector<std::uint8_t> row(inPlace ? static_cast<std::size_t>(count) * bytes : 0);
  forRows(source, from, target, to, count, static_cast<int>(yHi - yLo),
          [&](const std::uint8_t* s, std::uint8_t* t, int n) {
            if (inPlace) {
              std::memcpy(row.data(), s, row.size());
              s = row.data();
            }
            MirrorRow(s, t, n, bytes);
          });
}

// ---- Rotation ----

bool KWOBmpRotates(int width, int height, double angle) {
  return std::isfinite(angle) && static_cast<double>(std::max(width, height)) * std::fabs(angle) > 1.0;
}

namespace {

std::int64_t roundToInt(double v) { return RoundEven(v); }

}  // namespace

TSize KWOBmpRotatedSize(int width, int height, double angle) {
  if (!std::isfinite(angle)) return TSize(width, height);
  const double s = std::sin(angle), c = std::cos(angle);
  const std::int64_t w = std::llabs(roundToInt(height * s)) + std::llabs(roundToInt(width * c));
  const std::int64_t h = std::llabs(roundToInt(width * s)) + std::llabs(roundToInt(height * c));
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  return TSize(static_cast<int>(std::min(w, kMax)), static_cast<int>(std::min(h, kMax)));
}

namespace {

template <int Bytes>
void rotatePixels(const TKWOBmpRows& source, const TKWOBmpRows& target, double s, double c) {
  const int w = source.Width, h = source.Height, nw = target.Width, nh = target.Height;
  std::uint8_t background[4] = {};
  std::memcpy(background, source.Row(h - 1), Bytes);
  // dx x cos and dx x sin per column; the products are the same doubles as in the formula.
  std::vector<double> xc(static_cast<std::size_t>(nw)), xs(static_cast<std::size_t>(nw));
  for (int x = 0; x < nw; ++x) {
    const double dx = 2.0 * x - nw + 1;
    xc[x] = dx * c;
    xs[x] = dx * s;
  }
  // Square tiles of the target, so that the source pixels one tile reads lie close together.
  constexpr int kTile = 32;
  for (int y0 = 0; y0 < nh; y0 += kTile) {
    const int y1 = std::min(y0 + kTile, nh);
    for (int x0 = 0; x0 < nw; x0 += kTile) {
      const int x1 = std::min(x0 + kTile, nw);
      for (int y = y0; y < y1; ++y) {
        const double dy = 2.0 * y - nh + 1;
        const double ys = dy * s, yc = dy * c;
        std::uint8_t* t = target.Row(y) + static_cast<std::ptrdiff_t>(x0) * Bytes;
        for (int x = x0; x < x1; ++x, t += Bytes) {
          // Divisions truncate toward zero, as the formula says (a -1 becomes 0).
          const std::int64_t sx = (RoundEven(xc[x] - ys) - 1 + w) / 2;
          const std::int64_t sy = (RoundEven(xs[x] + yc) - 1 + h) / 2;
          if (sx >= 0 && sx < w && sy >= 0 && sy < h)
            std::memcpy(t, source.Row(static_cast<int>(sy)) + sx * Bytes, Bytes);
          else
            std::memcpy(t, background, Bytes);
        }
      }
    }
  }
}

}  // namespace

bool KWOBmpRotateRows(const TKWOBmpRows& source, const TKWOBmpRows& target, double angle) {
  const int bytes = source.BytesPerPixel();
  if (bytes == 0 || target.BytesPerPixel() != bytes || source.Width <= 0 || source.Height <= 0) return false;
  if (!std::isfinite(angle) || TSize(target.Width, target.Height) != KWOBmpRotatedSize(source.Width, source.Height, angle))
    return false;
  if (target.Width <= 0 || target.Height <= 0) return true;
  const double s = std::sin(angle), c = std::cos(angle);
  switch (bytes) {
    case 1: rotatePixels<1>(source, target, s, c); break;
    case 2: rotatePixels<2>(source, target, s, c); break;
    case 3: rotatePixels<3>(source, target, s, c); break;
    default: rotatePixels<4>(source, target, s, c); break;
  }
  return true;
}

TPoint KWOBmpRotatedOrigin(int width, int height, TSize newSize, double angle, TPoint origin) {
  const double s = std::isfinite(angle) ? std::sin(angle) : 0.0, c = std::isfinite(angle) ? std::cos(angle) : 1.0;
  const double ox = static_cast<double>(origin.x) - width / 2, oy = static_cast<double>(origin.y) - height / 2;
  const double r = std::sqrt(ox * ox + oy * oy);
  double dc = 1, ds = 0;
  if (r >= 1) {
    dc = ox / r;
    ds = oy / r;
  }
  const auto clampInt = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  return TPoint(clampInt(roundToInt(r * (c * dc - s * ds)) + newSize.cx / 2),
                clampInt(newSize.cy / 2 - roundToInt(r * (s * dc + c * ds))));
}

namespace {

// A 1- or 4-bit image as 8 bits per pixel, with its colour table padded to 256 entries.
TDibImage toEightBits(const TDibImage& source) {
  TDibImage image;
  image.Width = source.Width;
  image.Height = source.Height;
  image.BitCount = 8;
  image.XPelsPerMeter = source.XPelsPerMeter;
  image.YPelsPerMeter = source.YPelsPerMeter;
  image.Colors = source.Colors;
  image.Colors.resize(256, 0);
  image.Bits.assign(static_cast<std::size_t>(image.Stride()) * image.Height, 0);
  const int bits = source.BitCount;
  for (int y = 0; y < source.Height; ++y) {
    const std::uint8_t* s = source.Row(y);
    std::uint8_t* t = image.Row(y);
    for (int x = 0; x < source.Width; ++x) {
      const int bit = x * bits;
      t[x] = static_cast<std::uint8_t>(s[bit / 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1));
    }
  }
  return image;
}

}  // namespace

void KWOBmpRotate(const TDibImage& source, TDibImage& target, double angle, TPoint origin, TPoint& newOrigin) {
  TDibImage image = source.BitCount < 8 ? toEightBits(source) : source;
  const TSize size = KWOBmpRotatedSize(image.Width, image.Height, angle);
  newOrigin = KWOBmpRotatedOrigin(image.Width, image.Height, size, angle, origin);
  if (!KWOBmpRotates(image.Width, image.Height, angle) || image.Width <= 0 || image.Height <= 0) {
    target = std::move(image);
    return;
  }
  TDibImage turned = image;
  turned.Width = size.cx;
  turned.Height = size.cy;
  turned.Bits.assign(static_cast<std::size_t>(turned.Stride()) * static_cast<std::size_t>(turned.Height), 0);
  KWOBmpRotateRows(KWOBmpRowsOf(image), KWOBmpRowsOf(turned), angle);
  target = std::move(turned);
}

void KWOBmpRotate(const TDibImage& source, TDibImage& target, double angle) {
  TPoint unused;
  KWOBmpRotate(source, target, angle, TPoint(0, 0), unused);
}

// ---- Regions ----

void KWOBmpOpaqueRuns(const TKWOBmpRows& rows, std::uint32_t key, std::vector<TRect>& runs) {
  if (!rows.Direct()) return;
  const std::uint8_t blue = static_cast<std::uint8_t>(key >> 16), green = static_cast<std::uint8_t>(key >> 8),
                     red = static_cast<std::uint8_t>(key);
  const int bytes = rows.BytesPerPixel();
  for (int y = 0; y < rows.Height; ++y) {
    const std::uint8_t* p = rows.Row(y);
    int start = -1;
    for (int x = 0; x < rows.Width; ++x, p += bytes) {
      const bool opaque = p[0] != blue || p[1] != green || p[2] != red;
      if (opaque && start < 0) {
        start = x;
      } else if (!opaque && start >= 0) {
        runs.emplace_back(start, y, x, y + 1);
        start = -1;
      }
    }
    // A run that reaches the end of the row takes the last column with it.
    if (start >= 0) runs.emplace_back(start, y, rows.Width, y + 1);
  }
}

// ---- Image-list looks ----

void KWOBmpDither(const TKWOBmpRows& rows, TKWODither pattern, std::uint32_t color) {
  if (!rows.Direct()) return;
  const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                               static_cast<std::uint8_t>(color)};
  const int bytes = rows.BytesPerPixel();
  for (int y = 0; y < rows.Height; ++y) {
    std::uint8_t* row = rows.Row(y);
    for (int x = 0; x < rows.Width; ++x) {
      const bool set = pattern == TKWODither::Checker ? ((x ^ y) & 1) != 0 : !((x & 1) && (y & 1));
      if (set) std::memcpy(row + static_cast<std::ptrdiff_t>(x) * bytes, bgr, 3);
    }
  }
}
