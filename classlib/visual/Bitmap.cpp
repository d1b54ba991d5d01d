// TBitmap over device bitmaps and DIB sections, and its canvas.
#include "classlib/visual/GraphicsInternal.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>

using namespace graphics_detail;

namespace graphics_detail {

// The image of a bitmap. While empty it remembers the pixel format that its next image takes.
struct BitmapImage {
  HBITMAP handle = nullptr;  // a DIB section (format != pfDevice) or a device bitmap
  // Owned by the image like handle and palette. changing() deletes it, because a mask made from
  // the old pixels no longer fits after a drawing.
  HBITMAP mask = nullptr;    // the transparency mask, made on demand
  HPALETTE palette = nullptr;
  int width = 0;
  int height = 0;
  TPixelFormat format = pfDevice;
  bool monochrome = false;          // a device bitmap of one bit per pixel
  // Entries are 0x00RRGGBB. In little-endian memory that gives the bytes blue, green, red, 0, the
  // layout of RGBQUAD, so the tables can be copied with memcpy.
  std::vector<std::uint32_t> colors;  // the colour table of a DIB section of 8 bits or less
  std::uint32_t masks[3] = {};      // the channel masks of a 16-bit DIB section
  bool dormant = false;             // the image is in dormantBytes, not in handle
  std::string dormantBytes;

  ~BitmapImage() { freeHandles(); }
  // The bitmap and the palette must not be selected into a device context at this point, since GDI
  // does not delete selected ones. Callers free the canvas's context first.
  void freeHandles() {
    if (handle) DeleteObject(handle);
    if (mask) DeleteObject(mask);
    if (palette) DeleteObject(palette);
    handle = nullptr;
    mask = nullptr;
    palette = nullptr;
  }
};

}  // namespace graphics_detail

// ---- the bitmap canvas and its pool of device contexts -------------------------------------------

class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
  ~TBitmapCanvas() override { freeContext(); }
  void freeContext();

protected:
  void CreateHandle() override;
  // Called before the canvas draws. The bitmap drops its mask first, and a dormant image gets its
  // handle back.
  void Changing() override {
    bitmap_->changing();
    TCanvas::Changing();
  }
  void Changed() override {
    TCanvas::Changed();
    bitmap_->Changed(this);
  }
  TRect GetClipRect() override {
    // An empty bitmap has no pixels to clip to, so a rectangle without area is returned, and no
    // context is made to ask for one.
    if (bitmap_->image_->width == 0 || bitmap_->image_->height == 0) return TRect(-1, -1, -1, -1);
    return TCanvas::GetClipRect();
  }

private:
  TBitmap* bitmap_;
  // Set while the canvas holds a context, which is also the time it is in the pool. oldBitmap_ and
  // oldPalette_ are what the context held before and go back before it is deleted.
  HDC dc_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HPALETTE oldPalette_ = nullptr;
};

namespace {

// Leaked on purpose, like the pool: bitmaps destroyed at exit still find them.
std::recursive_mutex& poolMutex() {
  // The mutex is recursive because CreateHandle holds it while makeRoom calls freeContext, which
  // takes it again.
  static auto* mutex = new std::recursive_mutex();
  return *mutex;
}
std::list<TBitmapCanvas*>& pool() {
  static auto* contexts = new std::list<TBitmapCanvas*>();
  return *contexts;
}

// Frees contexts of unlocked canvases, least recently made first, until there is room for one.
void makeRoom(TBitmapCanvas* requester) {
  auto& contexts = pool();
  auto it = contexts.end();
  while (contexts.size() >= static_cast<std::size_t>(kMaxBitmapCanvasContexts) && it != contexts.begin()) {
    --it;
    TBitmapCanvas* candidate = *it;
    // TryLock fails if another thread is drawing on the canvas, and its context must then stay. If
    // this thread holds the lock already, TryLock succeeds, and the lock count above 1 gives that
    // away.
    if (candidate == requester || !candidate->TryLock()) continue;
    const bool locked = candidate->LockCount() > 1;  // locked by this thread before
    if (!locked) candidate->freeContext();           // removes it from the list
    candidate->Unlock();
    // freeContext has removed the entry from the list, so the iterator is no longer usable and the
    // search starts again from the end.
    it = contexts.end();
    // Nothing was freed in this case, and a new search from the end would meet the same canvas
    // again without end. The limit is therefore a soft one.
    if (locked) break;
  }
}

}  // namespace

// Selects the bitmap, and its palette if it has one, into a new memory context and enters the
// canvas at the front of the pool. makeRoom searches from the back, so the oldest contexts go
// first.
void TBitmapCanvas::CreateHandle() {
  std::lock_guard<std::recursive_mutex> guard(poolMutex());
  makeRoom(this);
  BitmapImage* image = bitmap_->image();
  dc_ = CreateCompatibleDC(nullptr);
  if (!dc_) throw EOutOfResources("Out of system resources");
  oldBitmap_ = image->handle ? SelectObject(dc_, image->handle) : nullptr;
  if (HPALETTE palette = bitmap_->GetPalette()) {
    oldPalette_ = SelectPalette(dc_, palette, TRUE);
    RealizePalette(dc_);
  }
  SetHandle(dc_);
  pool().push_front(this);
}

void TBitmapCanvas::freeContext() {
  if (!dc_) return;
  std::lock_guard<std::recursive_mutex> guard(poolMutex());
  // The canvas lets go of the context first. Then the original palette and bitmap are put back,
  // which leaves ours free to be deleted or selected elsewhere.
  SetHandle(nullptr);
  if (oldPalette_) SelectPalette(dc_, oldPalette_, TRUE);
  if (oldBitmap_) SelectObject(dc_, oldBitmap_);
  DeleteDC(dc_);
  dc_ = nullptr;
  oldBitmap_ = nullptr;
  oldPalette_ = nullptr;
  pool().remove(this);
}

// ---- DIB helpers --------------------------------------------------------------------------------

int PixelFormatBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
  }
}

namespace {

TPixelFormat formatOf(const TDibImage& dib) {
  switch (dib.BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    // At 16 bits the green mask decides: 0x07E0 has six bits of green and means pf16bit, anything
    // else pf15bit.
    case 16: return dib.GreenMask == 0x07E0 ? pf16bit : pf15bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

// A BITMAPINFO with room for a full colour table.
struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

std::vector<std::uint32_t> defaultColors(int bitCount) {
  std::vector<std::uint32_t> colors;
  if (bitCount == 1) {
    colors = {0x000000, 0xFFFFFF};
  } else if (bitCount == 4) {
    colors = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
              0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  } else if (bitCount == 8) {
    // The 256 colours come from the halftone palette of Windows. Entries that it does not deliver
    // stay black.
    HPALETTE halftone = CreateHalftonePalette(ScreenDC());
    PALETTEENTRY entries[256] = {};
    const UINT n = GetPaletteEntries(halftone, 0, 256, entries);
    DeleteObject(halftone);
    colors.assign(256, 0);
    for (UINT i = 0; i < n && i < 256; ++i) {
      colors[i] = (std::uint32_t(entries[i].peRed) << 16) | (std::uint32_t(entries[i].peGreen) << 8) | entries[i].peBlue;
    }
  }
  return colors;
}

void fillInfo(DibInfo& info, int width, int height, int bitCount, const std::vector<std::uint32_t>& colors,
              const std::uint32_t* masks) {
  std::memset(&info, 0, sizeof info);
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A positive height makes a bottom-up DIB: the first row in memory is the lowest one of the
  // picture.
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitCount);
  info.header.biCompression = BI_RGB;
  // BI_RGB at 16 bits means five bits per colour. Six bits of green need BI_BITFIELDS, with the
  // three masks stored where a colour table would be.
  if (bitCount == 16 && masks && masks[1] == 0x07E0) {
    info.header.biCompression = BI_BITFIELDS;
    std::memcpy(info.colors, masks, 3 * sizeof(std::uint32_t));
  }
  if (bitCount <= 8) {
    info.header.biClrUsed = static_cast<DWORD>(colors.size());
    std::memcpy(info.colors, colors.data(), std::min<std::size_t>(colors.size(), 256) * sizeof(std::uint32_t));
  }
}

// A new DIB section; bits receives its pixels.
HBITMAP createDib(int width, int height, int bitCount, const std::vector<std::uint32_t>& colors,
                  const std::uint32_t* masks, void** bits) {
  DibInfo info;
  fillInfo(info, width, height, bitCount, colors, masks);
  // The section is not tied to a file mapping, so deleting the bitmap also frees its pixels, and
  // bits must not be used after that.
  HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
  if (!h) throw EOutOfResources("Out of system resources");
  return h;
}

HBITMAP createDevice(int width, int height, bool monochrome) {
  // The screen's context is used because a bitmap compatible with a new memory context would be
  // monochrome.
  HBITMAP h = monochrome ? CreateBitmap(width, height, 1, 1, nullptr) : CreateCompatibleBitmap(ScreenDC(), width, height);
  if (!h) throw EOutOfResources("Out of system resources");
  return h;
}

// Copies width x height pixels of from into to, converted to to's format.
void copyPixels(HBITMAP to, HBITMAP from, int width, int height) {
  // Both bitmaps are selected into temporary contexts, and GDI allows a bitmap in one context at a
  // time. The callers therefore free the canvas's context of the source bitmap first.
  MemoryDC target(to);
  MemoryDC source(from);
  BitBlt(target.dc(), 0, 0, width, height, source.dc(), 0, 0, SRCCOPY);
}

// A monochrome bitmap of the pixels of source: white where they have the colour.
HBITMAP maskOf(HDC source, int width, int height, TColor color) {
  HBITMAP mask = createDevice(width, height, true);
  try {
    MemoryDC target(mask);
    // When GDI copies colour to monochrome, pixels equal to the source context's background colour
    // become white and the others black. The old background colour is put back, since the context
    // belongs to the caller.
    const COLORREF oldBk = SetBkColor(source, GdiColor(color) & 0x00FFFFFF);
    BitBlt(target.dc(), 0, 0, width, height, source, 0, 0, SRCCOPY);
    SetBkColor(source, oldBk);
  } catch (...) {
    DeleteObject(mask);
    throw;
  }
  return mask;
}

bool dibSectionOf(HBITMAP handle, DIBSECTION& ds) {
  // For a device bitmap GetObjectW fills in just a BITMAP and returns that smaller size, so
  // comparing the size tells the two kinds apart.
  return handle && GetObjectW(handle, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits != nullptr;
}

}  // namespace

// ---- TBitmap ------------------------------------------------------------------------------------

namespace {
BitmapImage* imageFromDib(const TDibImage& dib);
}

TBitmap::TBitmap() : image_(std::make_unique<BitmapImage>()) {}

// Defined here, where BitmapImage and TBitmapCanvas are complete types and can be deleted.
TBitmap::~TBitmap() = default;

// Methods that need the handle get the image through here, so that a dormant one is turned back
// into a bitmap first. The pointer is good until the next newImage, which deletes the image it
// points to.
BitmapImage* TBitmap::image() {
  if (image_->dormant) {
    // Made from our own bytes: a failure here is a fault of ours, not of the caller's data.
    TStringStream bytes{AnsiString(std::move(image_->dormantBytes))};
    image_->dormant = false;
    image_->dormantBytes.clear();
    newImage(imageFromDib(ReadBmp(&bytes)));
  }
  return image_.get();
}

// Must run before pixels change. It wakes a dormant image and deletes the mask, which MaskHandle
// makes again from the new pixels when asked.
void TBitmap::changing() {
  BitmapImage* img = image();
  if (img->mask) {
    DeleteObject(img->mask);
    img->mask = nullptr;
  }
}

void TBitmap::freeContext() {
  if (canvas_) canvas_->freeContext();
}

void TBitmap::Changed(TObject* sender) { TGraphic::Changed(sender); }

// Puts image in place of the current one, keeping the transparency settings.
void TBitmap::newImage(BitmapImage* image) {
  // The canvas may have the old bitmap selected, and GDI would then not delete it. The bitmap owns
  // the new image from here on, and pointers to the old one become invalid.
  freeContext();
  image_.reset(image);
}

// Like GetWidth and GetHeight, this reads image_ directly. Dormant leaves the size in place, so
// asking for it does not wake the image.
bool TBitmap::GetEmpty() { return image_->width == 0 || image_->height == 0; }
int TBitmap::GetWidth() { return image_->width; }
int TBitmap::GetHeight() { return image_->height; }
void TBitmap::SetWidth(int width) { SetSize(width, image_->height); }
void TBitmap::SetHeight(int height) { SetSize(image_->width, height); }

namespace {

// A new image of the same kind as old, width x height, white, with old's pixels copied in.
BitmapImage* resized(BitmapImage* old, int width, int height) {
  auto image = std::make_unique<BitmapImage>();
  image->format = old->format;
  image->monochrome = old->monochrome;
  image->colors = old->colors;
  std::memcpy(image->masks, old->masks, sizeof image->masks);
  if (width <= 0 || height <= 0) return image.release();
  image->width = width;
  image->height = height;
  if (image->format == pfDevice) {
    image->handle = createDevice(width, height, image->monochrome);
  } else {
    const int bitCount = PixelFormatBits(image->format);
    if (bitCount <= 8 && image->colors.empty()) image->colors = defaultColors(bitCount);
    // fillInfo recognises pf16bit by the green mask, so the masks must be in place before the
    // section is made; an empty image may not have them yet.
    if (image->format == pf16bit) {
      image->masks[0] = 0xF800; image->masks[1] = 0x07E0; image->masks[2] = 0x001F;
    }
    void* bits = nullptr;
    image->handle = createDib(width, height, bitCount, image->colors, image->masks, &bits);
  }
  MemoryDC target(image->handle);
  PatBlt(target.dc(), 0, 0, width, height, WHITENESS);
  if (old->handle) {
    MemoryDC source(old->handle);
    // Copies the part common to both sizes, from the top left corner. Going from 100 x 50 to 80 x
    // 60 keeps 80 x 50 pixels and leaves the lowest 10 rows white.
    BitBlt(target.dc(), 0, 0, std::min(width, old->width), std::min(height, old->height), source.dc(), 0, 0, SRCCOPY);
  }
  return image.release();
}

}  // namespace

void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  BitmapImage* old = image();
  if (width == old->width && height == old->height) return;
  // resized selects the old bitmap into a context of its own, so the canvas has to let go of it
  // first.
  freeContext();
  newImage(resized(old, width, height));
  Changed(this);
}

// A DIB section with a colour table gets its palette at the first call, and the image owns it. A
// device bitmap has only the palette that was given to it, otherwise null.
HPALETTE TBitmap::GetPalette() {
  BitmapImage* img = image();
  if (!img->palette && img->handle && img->format != pfDevice && !img->colors.empty()) {
    // LOGPALETTE declares a single entry, so a local structure with the same start and room for
    // 256 takes its place.
    struct {
      WORD version;
      WORD count;
      PALETTEENTRY entries[256];
    } log{0x300, static_cast<WORD>(std::min<std::size_t>(img->colors.size(), 256)), {}};
    for (int i = 0; i < log.count; ++i) {
      const std::uint32_t c = img->colors[static_cast<std::size_t>(i)];
      // The colour 0x00FF8040 gives red 0xFF, green 0x80 and blue 0x40.
      log.entries[i] = PALETTEENTRY{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
    }
    img->palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
  }
  return img->palette;
}

// The image takes ownership of the palette and deletes the previous one. The canvas's context goes
// first, as the old palette may be selected in it.
void TBitmap::SetPalette(HPALETTE palette) {
  BitmapImage* img = image();
  if (palette == img->palette) return;
  freeContext();
  if (img->palette) DeleteObject(img->palette);
  img->palette = palette;
  Changed(this);
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_.reset(new TBitmapCanvas(this));
  return canvas_.get();
}

HBITMAP TBitmap::Handle() {
  BitmapImage* img = image();
  // Handed out to be selected elsewhere: a bitmap can be in one device context only.
  if (canvas_ && canvas_->LockCount() == 0) freeContext();
  return img->handle;
}

// False for a dormant image too, as its pixels are then held in dormantBytes; the call does not
// wake it.
bool TBitmap::HandleAllocated() const { return image_->handle != nullptr; }

// The bitmap takes ownership of the handle. If the handle is not a bitmap, the exception comes
// before newImage, so the present image stays and the handle remains the caller's.
void TBitmap::SetHandle(HBITMAP handle) {
  auto image = std::make_unique<BitmapImage>();
  if (handle) {
    DIBSECTION ds{};
    BITMAP bm{};
    if (dibSectionOf(handle, ds)) {
      image->width = ds.dsBm.bmWidth;
      image->height = ds.dsBm.bmHeight;
      TDibImage shape;
      shape.BitCount = ds.dsBmih.biBitCount;
      // Without BI_BITFIELDS a 16-bit section has five bits per colour, and a mask of 0 leads
      // formatOf to pf15bit.
      shape.GreenMask = ds.dsBmih.biCompression == BI_BITFIELDS ? ds.dsBitfields[1] : 0;
      image->format = formatOf(shape);
      std::memcpy(image->masks, ds.dsBitfields, sizeof image->masks);
      if (shape.BitCount <= 8) {
        RGBQUAD table[256] = {};
        // GDI reads a section's colour table only through a context that has the section selected.
        MemoryDC dc(handle);
        const UINT n = GetDIBColorTable(dc.dc(), 0, 256, table);
        // The table always gets its full size, such as 16 entries at 4 bits, and those that
        // Windows does not deliver stay black.
        image->colors.assign(std::size_t(1) << shape.BitCount, 0);
        for (UINT i = 0; i < n && i < image->colors.size(); ++i) {
          std::memcpy(&image->colors[i], &table[i], sizeof(std::uint32_t));
          image->colors[i] &= 0x00FFFFFF;
        }
      }
    } else if (GetObjectW(handle, sizeof bm, &bm) == sizeof bm) {
      image->width = bm.bmWidth;
      image->height = bm.bmHeight;
      image->format = pfDevice;
      image->monochrome = bm.bmBitsPixel == 1 && bm.bmPlanes == 1;
    } else {
      throw EInvalidGraphic("Bitmap image is not valid");
    }
    image->handle = handle;
  }
  newImage(image.release());
  Changed(this);
}

TBitmapHandleType TBitmap::HandleType() { return image()->format == pfDevice ? bmDDB : bmDIB; }

void TBitmap::SetHandleType(TBitmapHandleType type) {
  if (type == HandleType()) return;
  if (type == bmDDB) {
    SetPixelFormat(pfDevice);
  } else {
    // Monochrome becomes one bit per pixel; colour takes 32 bits, which needs no colour table.
    SetPixelFormat(image_->monochrome ? pf1bit : pf32bit);
  }
}

HBITMAP TBitmap::MaskHandle() {
  BitmapImage* img = image();
  if (!img->mask && img->handle) {
    // The lock keeps makeRoom on another thread from freeing the canvas's context while the mask
    // is made from it. The canvas's context is used because it may already have the bitmap
    // selected.
    CanvasLock lock(Canvas());
    const TColor color = TransparentColor();
    img->mask = maskOf(Canvas()->Handle(), img->width, img->height, color);
  }
  return img->mask;
}

// The image takes ownership of the mask. It is not told about a change, since the picture itself
// stays the same.
void TBitmap::SetMaskHandle(HBITMAP mask) {
  BitmapImage* img = image();
  if (img->mask && img->mask != mask) DeleteObject(img->mask);
  img->mask = mask;
}

bool TBitmap::Monochrome() {
  BitmapImage* img = image();
  if (img->format == pfDevice) return img->monochrome;
  // One bit per pixel is not enough: the table must be black and then white, as a 1-bit DIB may
  // hold any two colours.
  return img->format == pf1bit && img->colors.size() == 2 && img->colors[0] == 0 && img->colors[1] == 0xFFFFFF;
}

void TBitmap::SetMonochrome(bool monochrome) {
  if (monochrome == Monochrome()) return;
  BitmapImage* img = image();
  if (img->format != pfDevice) {
    // A 1-bit DIB with other colours already has the format pf1bit, so SetPixelFormat returns
    // early for it. That is why the table is set separately below.
    SetPixelFormat(monochrome ? pf1bit : pfDevice);
    if (monochrome) {
      // A black and white table, whatever the old one was.
      img = image();
      img->colors = {0x000000, 0xFFFFFF};
      if (img->handle) {
        // The colour table is changed through a temporary context, so the bitmap must not be
        // selected in the canvas's. The pixel bits stay as they are and just get new colours.
        freeContext();
        MemoryDC dc(img->handle);
        const RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        SetDIBColorTable(dc.dc(), 0, 2, table);
      }
    }
    return;
  }
  freeContext();
  auto image = std::make_unique<BitmapImage>();
  image->format = pfDevice;
  image->monochrome = monochrome;
  image->width = img->width;
  image->height = img->height;
  if (img->handle) {
    image->handle = createDevice(img->width, img->height, monochrome);
    // Towards monochrome, white pixels stay white and the others turn black, because white is the
    // background colour of a new context.
    copyPixels(image->handle, img->handle, img->width, img->height);
  }
  newImage(image.release());
  Changed(this);
}

TPixelFormat TBitmap::PixelFormat() { return image()->format; }

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pfCustom) throw EInvalidGraphicOperation("Invalid pixel format");
  BitmapImage* old = image();
  // A monochrome device bitmap already has the format pfDevice, yet asking for pfDevice must still
  // turn it into a colour bitmap.
  if (format == old->format && !(format == pfDevice && old->monochrome)) return;
  freeContext();
  auto image = std::make_unique<BitmapImage>();
  image->format = format;
  image->width = old->width;
  image->height = old->height;
  const int bitCount = PixelFormatBits(format);
  if (bitCount > 0 && bitCount <= 8) image->colors = defaultColors(bitCount);
  if (format == pf16bit) {
    image->masks[0] = 0xF800; image->masks[1] = 0x07E0; image->masks[2] = 0x001F;
  }
  if (old->handle) {
    if (format == pfDevice) {
      image->handle = createDevice(old->width, old->height, false);
    } else {
      void* bits = nullptr;
      image->handle = createDib(old->width, old->height, bitCount, image->colors, image->masks, &bits);
    }
    copyPixels(image->handle, old->handle, old->width, old->height);
  }
  newImage(image.release());
  Changed(this);
}

// Returns the address of a row, counted from the top, for direct reading and writing. The pointer
// is valid only while this image exists: a change of size or format replaces the pixels.
void* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= image()->height) throw EInvalidGraphicOperation("Scan line index out of range");
  // A device bitmap has no pixels in reachable memory, so it becomes a DIB section first, and its
  // pixel format changes with it.
  if (image_->format == pfDevice) SetHandleType(bmDIB);
  // The caller may write through the pointer without the bitmap noticing, so the mask is dropped
  // in advance.
  changing();
  // GDI collects drawing calls in batches, and earlier ones must reach the memory before it is
  // used directly.
  GdiFlush();
  DIBSECTION ds{};
  if (!dibSectionOf(image_->handle, ds)) throw EInvalidGraphicOperation("Scan line index out of range");
  const std::size_t stride = static_cast<std::size_t>(ds.dsBm.bmWidthBytes);
  const bool topDown = ds.dsBmih.biHeight < 0;
  // In a bottom-up section of height 10, row 0 is the last one in memory, so it has index 9.
  const int index = topDown ? row : image_->height - 1 - row;
  return static_cast<std::uint8_t*>(ds.dsBm.bmBits) + stride * static_cast<std::size_t>(index);
}

TColor TBitmap::TransparentColor() {
  if (transparentMode_ == tmFixed) return transparentColor_;
  if (Empty()) return clDefault;
  // In automatic mode the pixel at the bottom left decides, at height 16 the one at (0, 15).
  return Canvas()->Pixels(0, image_->height - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  if (color == transparentColor_ && transparentMode_ == (color == clDefault ? tmAuto : tmFixed)) return;
  changing();
  transparentColor_ = color;
  // The mode follows from the colour: clDefault means automatic, any other colour means fixed.
  transparentMode_ = color == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
  if (mode == transparentMode_) return;
  if (mode == tmAuto) {
    SetTransparentColor(clDefault);
  } else {
    SetTransparentColor(TransparentColor());
  }
}

void TBitmap::Mask(TColor transparentColor) {
  BitmapImage* old = image();
  if (!old->handle) return;
  CanvasLock lock(Canvas());
  auto image = std::make_unique<BitmapImage>();
  image->format = pfDevice;
  image->monochrome = true;
  image->width = old->width;
  image->height = old->height;
  image->handle = maskOf(Canvas()->Handle(), old->width, old->height, transparentColor);
  newImage(image.release());
  Changed(this);
}

void TBitmap::Dormant() {
  BitmapImage* img = image();
  if (!img->handle) return;
  TStringStream bytes;
  // The pixels are saved before the handles are freed. ToDib reads a device bitmap at 32 bits, or
  // 1 when monochrome, so it wakes up as a DIB section.
  WriteBmp(&bytes, ToDib());
  freeContext();
  img->freeHandles();
  img->dormantBytes = bytes.DataString().Bytes();
  img->dormant = true;
}

void TBitmap::FreeImage() {
  // The image is kept in one form at a time: a dormant bitmap's bytes become its handle again.
  image();
}

// The caller becomes the owner of the handle and must delete it. The bitmap is left empty but
// keeps its format and colour table.
HBITMAP TBitmap::ReleaseHandle() {
  BitmapImage* img = image();
  freeContext();
  HBITMAP handle = img->handle;
  img->handle = nullptr;
  img->width = 0;
  img->height = 0;
  if (img->mask) DeleteObject(img->mask);
  img->mask = nullptr;
  return handle;
}

HBITMAP TBitmap::ReleaseMaskHandle() {
  // Makes the mask if there is none yet. After this the caller owns it, and the next MaskHandle
  // makes a new one.
  HBITMAP mask = MaskHandle();
  image_->mask = nullptr;
  return mask;
}

HPALETTE TBitmap::ReleasePalette() {
  HPALETTE palette = GetPalette();
  // The palette may be selected in the canvas's context, so that context goes before the caller
  // gets ownership.
  freeContext();
  image_->palette = nullptr;
  return palette;
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
  BitmapImage* img = image();
  if (!img->handle || rect.IsEmpty()) return;
  // Holding the lock keeps the source context from being freed by makeRoom on another thread
  // during the copy.
  CanvasLock lockSource(Canvas());
  HDC source = Canvas()->Handle();
  HDC dest = canvas->Handle();
  const int w = img->width;
  const int h = img->height;
  // A monochrome image draws black and white, whatever the destination's colours.
  const bool mono = Monochrome();
  COLORREF oldText = 0, oldBk = 0;
  if (mono) {
    // When a monochrome bitmap is copied to a colour context, its 0 bits take the text colour and
    // its 1 bits the background colour of the destination.
    oldText = SetTextColor(dest, RGB(0, 0, 0));
    oldBk = SetBkColor(dest, RGB(255, 255, 255));
  }
  // When shrinking, COLORONCOLOR leaves out surplus rows and columns; the default mode would
  // combine them with AND and darken the picture.
  const int oldMode = SetStretchBltMode(dest, COLORONCOLOR);
  if (Transparent()) {
    // TransparentBlt scales by itself and has no raster operation, so CopyMode has no effect on
    // transparent drawing.
    TransparentBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, w, h,
                   GdiColor(TransparentColor()) & 0x00FFFFFF);
  } else if (rect.Width() == w && rect.Height() == h) {
    BitBlt(dest, rect.Left, rect.Top, w, h, source, 0, 0, static_cast<DWORD>(canvas->CopyMode()));
  } else {
    StretchBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, w, h,
               static_cast<DWORD>(canvas->CopyMode()));
  }
  SetStretchBltMode(dest, oldMode);
  if (mono) {
    SetTextColor(dest, oldText);
    SetBkColor(dest, oldBk);
  }
}

void TBitmap::Assign(TPersistent* source) {
  // Assigning null empties the bitmap but keeps its pixel format for the next image.
  if (!source) {
    auto image = std::make_unique<BitmapImage>();
    image->format = image_->format;
    newImage(image.release());
    Changed(this);
    return;
  }
  if (auto* other = dynamic_cast<TBitmap*>(source)) {
    if (other == this) return;
    BitmapImage* from = other->image();
    // The other bitmap's canvas must let go of its bitmap, since copyPixels selects it into a
    // context of its own.
    other->freeContext();
    if (from->format != pfDevice && from->handle) {
      // DIB sections are copied byte by byte through a TDibImage, so pixels and colour table
      // arrive without conversion. Each bitmap then has pixels of its own.
      FromDib(other->ToDib());
    } else {
      auto image = std::make_unique<BitmapImage>();
      image->format = from->format;
      image->monochrome = from->monochrome;
      image->colors = from->colors;
      image->width = from->width;
      image->height = from->height;
      if (from->handle) {
        image->handle = createDevice(from->width, from->height, from->monochrome);
        copyPixels(image->handle, from->handle, from->width, from->height);
      }
      newImage(image.release());
    }
    transparentColor_ = other->transparentColor_;
    transparentMode_ = other->transparentMode_;
    TGraphic::SetTransparent(other->Transparent());
    // FromDib has already reported a change, but before the transparency was copied; this call
    // reports the finished state.
    Changed(this);
    return;
  }
  // Any other graphic assigns itself (TGraphic::AssignTo: drawn on white, unless its class knows
  // better).
  TGraphic::Assign(source);
}

// ---- DIBs and files ------------------------------------------------------------------------------

TDibImage TBitmap::ToDib() {
  BitmapImage* img = image();
  TDibImage dib;
  if (!img->handle) return dib;
  dib.Width = img->width;
  dib.Height = img->height;
  DIBSECTION ds{};
  if (img->format != pfDevice && dibSectionOf(img->handle, ds)) {
    GdiFlush();
    dib.BitCount = ds.dsBmih.biBitCount;
    if (dib.BitCount <= 8) dib.Colors = img->colors;
    if (dib.BitCount == 16) {
      const bool b565 = ds.dsBmih.biCompression == BI_BITFIELDS && ds.dsBitfields[1] == 0x07E0;
      dib.RedMask = b565 ? 0xF800 : 0x7C00;
      dib.GreenMask = b565 ? 0x07E0 : 0x03E0;
      dib.BlueMask = 0x001F;
    }
    if (dib.BitCount == 32) {
      dib.RedMask = 0xFF0000; dib.GreenMask = 0xFF00; dib.BlueMask = 0xFF;
    }
    const int stride = dib.Stride();
    dib.Bits.resize(static_cast<std::size_t>(stride) * dib.Height);
    const bool topDown = ds.dsBmih.biHeight < 0;
    for (int y = 0; y < dib.Height; ++y) {
      // In a top-down section of height 10, the lowest row, y = 0, lies at index 9; a bottom-up
      // one needs no turning.
      const int from = topDown ? dib.Height - 1 - y : y;
      std::memcpy(dib.Row(y), static_cast<const std::uint8_t*>(ds.dsBm.bmBits) +
                                  static_cast<std::size_t>(ds.dsBm.bmWidthBytes) * from,
                  static_cast<std::size_t>(stride));
    }
    return dib;
  }
  // A device bitmap: read at 32 bits (1 bit when monochrome).
  freeContext();
  dib.BitCount = img->monochrome ? 1 : 32;
  if (dib.BitCount == 1) dib.Colors = {0x000000, 0xFFFFFF};
  if (dib.BitCount == 32) {
    dib.RedMask = 0xFF0000; dib.GreenMask = 0xFF00; dib.BlueMask = 0xFF;
  }
  DibInfo info;
  fillInfo(info, dib.Width, dib.Height, dib.BitCount, dib.Colors, nullptr);
  dib.Bits.resize(static_cast<std::size_t>(dib.Stride()) * dib.Height);
  GetDIBits(ScreenDC(), img->handle, 0, static_cast<UINT>(dib.Height), dib.Bits.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  // GetDIBits writes the colour table it used into info. It is taken back so that the colours fit
  // the bits that were delivered.
  if (dib.BitCount == 1) {
    for (int i = 0; i < 2; ++i) {
      std::memcpy(&dib.Colors[static_cast<std::size_t>(i)], &info.colors[i], sizeof(std::uint32_t));
      dib.Colors[static_cast<std::size_t>(i)] &= 0x00FFFFFF;
    }
  }
  return dib;
}

namespace {

// The caller receives ownership of the image; the callers pass it straight to newImage. A width or
// height of 0 gives an image without a handle.
BitmapImage* imageFromDib(const TDibImage& dib) {
  auto image = std::make_unique<BitmapImage>();
  image->format = formatOf(dib);
  image->width = dib.Width;
  image->height = dib.Height;
  if (dib.BitCount <= 8) image->colors = dib.Colors;
  image->masks[0] = dib.RedMask;
  image->masks[1] = dib.GreenMask;
  image->masks[2] = dib.BlueMask;
  if (dib.Width > 0 && dib.Height > 0) {
    void* bits = nullptr;
    image->handle = createDib(dib.Width, dib.Height, dib.BitCount, image->colors, image->masks, &bits);
    // dib and the new section are both bottom-up with the same row length, so one block copy does
    // it. The smaller of the two sizes keeps the read inside dib.Bits.
    std::memcpy(bits, dib.Bits.data(), std::min(dib.Bits.size(), static_cast<std::size_t>(dib.Stride()) * dib.Height));
  }
  return image.release();
}

}  // namespace

void TBitmap::FromDib(const TDibImage& dib) {
  // The new image is complete before newImage runs, so if making it fails the present picture
  // stays.
  newImage(imageFromDib(dib));
  Changed(this);
}

void TBitmap::LoadFromStream(TStream* stream) { FromDib(ReadBmp(stream)); }

void TBitmap::SaveToClipboardFormat(unsigned& format, THandle& data, HPALETTE& palette) {
  const HBITMAP handle = Handle();
  if (!handle) throw EInvalidGraphic("Bitmap image is not valid");
  // A device bitmap of the image, and a copy of its palette, for the clipboard to own.
  const HANDLE copy = CopyImage(handle, IMAGE_BITMAP, 0, 0, 0);
  if (!copy) throw EInvalidGraphic("Bitmap image is not valid");
  format = CF_BITMAP;
  data = reinterpret_cast<THandle>(copy);
  palette = nullptr;
  if (const HPALETTE own = GetPalette()) {
    WORD count = 0;
    // For a palette, GetObjectW delivers the number of entries as a WORD.
    GetObjectW(own, sizeof count, &count);
    // LOGPALETTE already contains one entry, so the block is one entry larger than needed.
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + std::size_t{count} * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = count;
    GetPaletteEntries(own, 0, count, log->palPalEntry);
    palette = CreatePalette(log);
  }
}

void TBitmap::LoadFromClipboardFormat(unsigned format, THandle data, HPALETTE) {
  if (format == CF_BITMAP && data) {
    // The clipboard keeps its own handle, so a copy is made, as a DIB section, and SetHandle takes
    // that over.
    const HANDLE copy = CopyImage(reinterpret_cast<HANDLE>(data), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (!copy) throw EInvalidGraphic("Bitmap image is not valid");
    SetHandle(static_cast<HBITMAP>(copy));
    return;
  }
  if (format == CF_DIB && data) {
    const auto block = reinterpret_cast<HGLOBAL>(data);
    const void* bytes = GlobalLock(block);
    if (!bytes) throw EInvalidGraphic("Bitmap image is not valid");
    // Unlocks the block on leaving the scope, also when ReadDib or FromDib throws.
    const TScopeExit unlock([block] { GlobalUnlock(block); });
    FromDib(ReadDib(static_cast<const std::uint8_t*>(bytes), GlobalSize(block)));
    return;
  }
  throw EInvalidGraphic("Unsupported clipboard format");
}

void TBitmap::SaveToStream(TStream* stream) {
  // An empty bitmap writes nothing, which gives WriteData a size of 0 and makes ReadData empty the
  // bitmap again.
  if (Empty()) return;
  WriteBmp(stream, ToDib());
}

void TBitmap::Publish(TPublisher<TBitmap>&) {}

namespace {

// The bytes of a bitmap resource: the program's through FindResourceBytes, another module's
// through the Windows calls.
bool bitmapResource(HINSTANCE instance, const wchar_t* name, const AnsiString& programName, std::string_view& bytes) {
  if (!instance || instance == GetModuleHandleW(nullptr)) {
    // A resource number comes with an empty programName, so this lookup is skipped and the Windows
    // calls below search the program's own module.
    if (!programName.IsEmpty() && FindResourceBytes(TResourceType::Bitmap, programName, bytes)) return true;
    instance = GetModuleHandleW(nullptr);
  }
  HRSRC resource = FindResourceW(instance, name, MAKEINTRESOURCEW(2) /* RT_BITMAP */);
  HGLOBAL global = resource ? LoadResource(instance, resource) : nullptr;
  const void* data = global ? LockResource(global) : nullptr;
  if (!data) return false;
  // The view points into the loaded module. Nothing needs to be freed, but the bytes are valid
  // only as long as the module stays loaded.
  bytes = std::string_view(static_cast<const char*>(data), SizeofResource(instance, resource));
  return true;
}

}  // namespace

void TBitmap::LoadFromResourceName(HINSTANCE instance, const AnsiString& name) {
  std::string_view bytes;
  if (!bitmapResource(instance, UnicodeString(name).c_bstr(), name, bytes)) {
    throw EResNotFound("Resource " + name + " not found");
  }
  // A bitmap resource starts with the info header and has no file header, hence ReadDib and not
  // ReadBmp.
  FromDib(ReadDib(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int id) {
  std::string_view bytes;
  if (!bitmapResource(instance, MAKEINTRESOURCEW(id), AnsiString(), bytes)) {
    throw EResNotFound(Format("Resource %d not found", id));
  }
  FromDib(ReadDib(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void TBitmap::WriteData(TStream* stream) {
  // The picture goes to a buffer first, because its length has to be written in front of it.
  TStringStream bmp;
  SaveToStream(&bmp);
  const std::uint32_t size = static_cast<std::uint32_t>(bmp.Size());
  stream->WriteBuffer(&size, 4);
  stream->WriteBuffer(bmp.DataString().data(), static_cast<int>(size));
}

void TBitmap::ReadData(TStream* stream) {
  std::uint32_t size = 0;
  stream->ReadBuffer(&size, 4);
  // Checked before memory is reserved: with 56 bytes left in the stream, a size of 80 raises the
  // exception instead of allocating for it.
  if (size > stream->Size() - stream->Position()) throw EInvalidGraphic("Bitmap image is not valid: size past the end");
  const std::int64_t end = stream->Position() + size;
  if (size == 0) {
    Assign(nullptr);
  } else {
    std::string bytes(size, '\0');
    stream->ReadBuffer(bytes.data(), static_cast<int>(size));
    // The picture is read from its own buffer, so LoadFromStream cannot run on into the data that
    // follows it in the stream.
    TStringStream bmp{AnsiString(std::move(bytes))};
    LoadFromStream(&bmp);
  }
  stream->SetPosition(end);
}
