// Shared between the graphics sources of the class library: the handle cache of the graphic
// objects and small GDI helpers. Not for use outside classlib/visual.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"

#include <atomic>
#include <list>
#include <string>

namespace graphics_detail {

enum class Kind { Font, Pen, Brush };

struct PenData {
  TPenStyle style;
  int width;
  TColor color;
  bool operator==(const PenData&) const = default;
};

struct BrushData {
  TBrushStyle style;
  TColor color;
  HBITMAP bitmap;
  bool operator==(const BrushData&) const = default;
};

// One description with its handle, shared by every object (and every canvas that has it
// selected) holding a reference. The reference count and the cache are guarded by one mutex.
// A description nobody holds any more stays in the cache among the last kSpareResources such
// ones, so that code which switches between a few colours does not make and delete a handle at
// every switch; older ones are deleted.
inline constexpr std::size_t kSpareResources = 32;

struct Resource {
  Kind kind;
  LOGFONTW font{};
  PenData pen{};
  BrushData brush{};
  std::size_t hash = 0;
  bool cached = true;  // false for handles taken over from outside
  int refs = 1;
  std::atomic<HGDIOBJ> handle{nullptr};
  std::list<Resource*>::iterator spare;  // its place among the spare ones while refs is 0
};

// The shared resource of a description: an existing one with one more reference, or a new one.
Resource* Acquire(const LOGFONTW& font);
Resource* Acquire(const PenData& pen);
Resource* Acquire(const BrushData& brush);
// A resource of its own for a handle taken over from outside.
Resource* Adopt(Kind kind, HGDIOBJ handle);
void AddRef(Resource* resource);
// Drops a reference; the last one deletes the handle.
void Release(Resource* resource);
// The handle, made on first use.
HGDIOBJ HandleOf(Resource* resource);

// A colour as GDI takes it: system colours resolved, palette-relative kept, other top bits
// dropped (so clNone draws as white).
inline COLORREF GdiColor(TColor color) {
  const std::uint32_t rgb = static_cast<std::uint32_t>(ColorToRGB(color));
  return (rgb & 0x00FFFFFFu) | (rgb & 0x02000000u);
}

// Windows-1251 -> UTF-16 into a reusable buffer (every byte gives one unit).
void ToWide(const AnsiString& text, std::u16string& buffer);

inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline const wchar_t* W(const UnicodeString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline RECT ToRECT(const TRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
inline TRect FromRECT(const RECT& r) { return TRect(r.left, r.top, r.right, r.bottom); }

// A memory device context with a bitmap selected for the life of the object.
class MemoryDC {
public:
  explicit MemoryDC(HBITMAP bitmap, HPALETTE palette = nullptr);
  ~MemoryDC();
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC dc() const { return dc_; }

private:
  HDC dc_;
  HGDIOBJ oldBitmap_;
  HPALETTE oldPalette_ = nullptr;
};

// Locks a canvas for the length of an operation that uses two device contexts, so that making
// one (a bitmap canvas's) never frees the other.
class CanvasLock {
public:
  explicit CanvasLock(TCanvas* canvas) : canvas_(canvas) {
    if (canvas_) canvas_->Lock();
  }
  ~CanvasLock() {
    if (canvas_) canvas_->Unlock();
  }
  CanvasLock(const CanvasLock&) = delete;
  CanvasLock& operator=(const CanvasLock&) = delete;

private:
  TCanvas* canvas_;
};

// The screen's device context, for making compatible bitmaps and measuring.
HDC ScreenDC();

}  // namespace graphics_detail
