// What the drawing toolbox's Windows sources share: colour and rectangle conversions, and owners
// of device-context state and temporary GDI objects that give them back on every path.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOGraphUtils.h"
#include "components/runtime/KWOApplication.h"

#include <cstdint>

namespace kwo_graph_detail {

inline COLORREF ColorRef(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF; }
inline RECT WinRect(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
inline TRect FromWinRect(const RECT& r) { return TRect(r.left, r.top, r.right, r.bottom); }

// SaveDC now, RestoreDC at the end of the scope: objects, colours, modes, clip and viewport.
class TSavedDC {
public:
  explicit TSavedDC(HDC dc) : dc_(dc), state_(SaveDC(dc)) {}
  ~TSavedDC() {
    if (state_) RestoreDC(dc_, state_);
  }
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

private:
  HDC dc_;
  int state_;
};

// A GDI object deleted at the end of the scope (select it out before then: a TSavedDC made
// earlier does).
template <class H>
class TGdiObject {
public:
  explicit TGdiObject(H handle = nullptr) : handle_(handle) {}
  ~TGdiObject() {
    if (handle_) DeleteObject(handle_);
  }
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;
  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

private:
  H handle_;
};

// A memory device context compatible with dc holding a bitmap of its own, both freed at the end of
// the scope. monochrome: a 1-bit bitmap; otherwise compatible with dc.
class TMemoryDC {
public:
  TMemoryDC(HDC dc, int width, int height, bool monochrome = false)
      : dc_(CreateCompatibleDC(dc)),
        bitmap_(monochrome ? CreateBitmap(width, height, 1, 1, nullptr) : CreateCompatibleBitmap(dc, width, height)) {
    if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~TMemoryDC() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  explicit operator bool() const { return old_ != nullptr; }

private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_ = nullptr;
};

// The clip region of dc narrowed to rect (device coordinates) for the scope; the caller's clip
// back at the end (none when it had none).
class TNarrowedClip {
public:
  TNarrowedClip(HDC dc, const TRect& rect) : dc_(dc), old_(CreateRectRgn(0, 0, 0, 0)) {
    hadClip_ = GetClipRgn(dc, old_) == 1;
    TGdiObject<HRGN> region(CreateRectRgn(rect.Left, rect.Top, rect.Right, rect.Bottom));
    ExtSelectClipRgn(dc, region.get(), RGN_AND);
  }
  ~TNarrowedClip() {
    SelectClipRgn(dc_, hadClip_ ? old_ : nullptr);
    DeleteObject(old_);
  }
  TNarrowedClip(const TNarrowedClip&) = delete;
  TNarrowedClip& operator=(const TNarrowedClip&) = delete;

private:
  HDC dc_;
  HRGN old_;
  bool hadClip_;
};

// rect moved by a packed offset (x in the low 16 bits, y in the high 16, both signed).
inline TRect OffsetByPacked(TRect r, std::uint32_t offset) {
  if (offset) r.Offset(static_cast<std::int16_t>(offset & 0xFFFF), static_cast<std::int16_t>(offset >> 16));
  return r;
}

// The bounds of what can be drawn on dc (very large when it cannot tell).
inline TRect ClipBox(HDC dc) {
  RECT box;
  if (GetClipBox(dc, &box) == ERROR) return TRect(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2);
  return FromWinRect(box);
}

// Palettes are used unless the application realises them itself on a display of 8 bits or fewer.
inline bool UsePalette(HDC dc) {
  return !(KWOApplication && KWOApplication->Options.Contains(aoAutoRealizePalette) &&
           GetDeviceCaps(dc, BITSPIXEL) <= 8);
}

// The pixels of a 32-bit DIB section selected into a device context, when drawing there is plain
// memory access: logical coordinates plus Origin are device coordinates, and Clip is the device
// rectangle drawing may touch (the bitmap, cut to the clip region, which must be one rectangle).
struct TDirectPixels {
  TKWOPixels Pixels;  // row 0 is the top row of the bitmap, whichever way up it is stored
  TPoint Origin;
  TRect Clip;
};
// False when dc holds another kind of bitmap, maps coordinates otherwise than by an offset, or
// clips to more than one rectangle. Pending GDI drawing is flushed first.
bool DirectPixels(HDC dc, TDirectPixels& out);

}  // namespace kwo_graph_detail
