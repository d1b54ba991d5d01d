// The drawing toolbox's arithmetic on any rectangle (empty and inverted ones, the whole int range),
// any source size (0 included), any mode and option bits and any colour count up to 65535: bitmap
// placement, tiles (walked over a bounded area, as the drawing routines walk the clip box), the
// bands of every gradient style, colour lists and the anti-aliased line in bounds. Under UBSan: no
// division by zero, no overflow, no endless loop.
#include "components/graphics/KWOGraphUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class TInput {
public:
  TInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T Take() {
    T v{};
    const std::size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
    if (n) std::memcpy(&v, data_, n);
    data_ += n;
    size_ -= n;
    return v;
  }
  TRect Rect() { return TRect(Take<int>(), Take<int>(), Take<int>(), Take<int>()); }

private:
  const std::uint8_t* data_;
  std::size_t size_;
};

bool within(const TRect& r, const TRect& area) {
  return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TInput in(data, size);
  const TRect dest = in.Rect();
  const int w = in.Take<int>(), h = in.Take<int>();
  const std::uint16_t mode = in.Take<std::uint16_t>();

  const TKWOBmpPlacement p = KWOBmpPlace(dest, w, h, mode);
  if (!p.Empty && (p.Cols < 1 || p.Rows < 1)) __builtin_trap();

  // Tiles over an area cut to a screen-sized box, as the routines cut it to the clip box.
  const TRect box(in.Take<std::int16_t>(), in.Take<std::int16_t>(), 0, 0);
  const TRect area = TRect::Intersect(dest, TRect(box.Left, box.Top, box.Left + 2048, box.Top + 2048));
  const TPoint anchor(in.Take<int>(), in.Take<int>());
  const int tw = (w & 0x3FF) - 8, th = (h & 0x3FF) - 8;  // some empty, some negative
  long long covered = 0;
  KWOForEachTile(area, anchor, tw, th, [&](const TKWOTile& t) {
    if (t.Dest.IsEmpty() || !within(t.Dest, area) || t.SourceX < 0 || t.SourceY < 0 || t.SourceX >= tw ||
        t.SourceY >= th || t.Dest.Width() > tw - t.SourceX || t.Dest.Height() > th - t.SourceY)
      __builtin_trap();
    covered += static_cast<long long>(t.Dest.Width()) * t.Dest.Height();
  });
  if (tw > 0 && th > 0 && covered != static_cast<long long>(area.Width()) * area.Height()) __builtin_trap();

  // Gradient bands: every style, counts 0..65535 (a few bands of each, the first and last included).
  const std::uint16_t count = in.Take<std::uint16_t>();
  const int gw = in.Take<int>(), gh = in.Take<int>();
  for (int style = gstHorizontal; style <= gstTopRightDiagonal; ++style) {
    for (int i : {0, count / 2, count - 1}) {
      if (i < 0 || i >= count) continue;
      const TKWOGradientBand band = KWOGradientBand(static_cast<TKWOGradientStyle>(style), gw, gh, count, i);
      if (band.Rect.Left > band.Rect.Right || band.Rect.Top > band.Rect.Bottom) __builtin_trap();
    }
  }
  TKWOColorList list;
  KWOGradientCreateColorList(in.Take<TColor>(), in.Take<TColor>(), static_cast<std::uint16_t>(count & 0x3FF), true,
                             &list);
  if (list.size() != (count & 0x3FF)) __builtin_trap();
  (void)KWOGradientGetColor(in.Take<TColor>(), in.Take<TColor>(), in.Take<int>(), in.Take<int>());

  // The anti-aliased line over a bitmap-sized area, from ends anywhere.
  const TRect bounds(0, 0, 1 + (in.Take<std::uint8_t>() & 0x7F), 1 + (in.Take<std::uint8_t>() & 0x7F));
  KWOSmoothLinePixels(in.Take<int>(), in.Take<int>(), in.Take<int>(), in.Take<int>(), bounds,
                      [&](int x, int y, double weight) {
                        if (!bounds.Contains(TPoint(x, y)) || !(weight >= 0.0 && weight <= 1.0)) __builtin_trap();
                      });
  return 0;
}
