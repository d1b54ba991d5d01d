// The PNG picture in the Windows build: the held image in a DIB section with a canvas on it,
// drawing in the three transparency modes, palettes, bitmaps, resources, the clipboard and the
// registration with the picture machinery.
#include "components/graphics/PngInternal.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The held image
// ---------------------------------------------------------------------------------------------

std::uint8_t* TKWOPNGObject::AllocateImageBits(const TKWOPNGBitmapInfo& info, std::size_t size) {
  // The DC is made once and outlives single images: FreeImageBits leaves it in place and
  // releaseCanvas deletes it. While a bitmap is held a second allocation is refused with null, so
  // FreeImageBits has to run between two images.
  if (!imageDC_) imageDC_ = CreateCompatibleDC(nullptr);
  if (!imageDC_ || imageBitmap_) return nullptr;
  void* bits = nullptr;
  const HBITMAP bitmap =
      CreateDIBSection(imageDC_, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  std::memset(bits, 0, size);
  // The DC's original bitmap is kept because GDI does not delete a bitmap that is still selected;
  // FreeImageBits selects this one back first.
  oldBitmap_ = SelectObject(imageDC_, bitmap);
  imageBitmap_ = bitmap;
  // A canvas handed out before the image existed gets its DC here; one made later gets it in
  // Canvas().
  if (canvas_) canvas_->SetHandle(imageDC_);
  return static_cast<std::uint8_t*>(bits);
}

// The pointer is ignored because the pixels belong to the DIB section and go away with
// DeleteObject. Without a held bitmap the call does nothing, so repeating it is harmless.
void TKWOPNGObject::FreeImageBits(std::uint8_t*) {
  if (!imageBitmap_) return;
  if (canvas_) canvas_->SetHandle(nullptr);
  SelectObject(imageDC_, static_cast<HGDIOBJ>(oldBitmap_));
  DeleteObject(imageBitmap_);
  imageBitmap_ = nullptr;
  // The cached palette was built from the colours of the image being freed, so it goes too and
  // GetPalette builds a new one on demand.
  if (palette_) {
    DeleteObject(palette_);
    palette_ = nullptr;
  }
}

// A DIB section keeps its own copy of the colour table taken at creation, so a change in info must
// be pushed into it or drawing through the DC would still show the old colours. A 4-bit image
// sends 1 << 4 = 16 entries; above 8 bits there is no table to send.
void TKWOPNGObject::ColorTableChanged(const TKWOPNGBitmapInfo& info) {
  if (palette_) {
    DeleteObject(palette_);
    palette_ = nullptr;
  }
  if (imageBitmap_ && info.bmiHeader.biBitCount <= 8)
    SetDIBColorTable(imageDC_, 0, 1u << info.bmiHeader.biBitCount, reinterpret_cast<const RGBQUAD*>(info.bmiColors));
}

// The entries are read straight into the result, which relies on TKWOPNGPaletteEntry having the
// layout of PALETTEENTRY. If no halftone palette can be made, the result still has count entries,
// at their initial values.
TKWOPNGPalette TKWOPNGObject::HalftonePalette(int count) {
  TKWOPNGPalette palette(static_cast<std::size_t>(count));
  const HDC screen = GetDC(nullptr);
  const HPALETTE halftone = CreateHalftonePalette(screen);
  ReleaseDC(nullptr, screen);
  if (halftone) {
    GetPaletteEntries(halftone, 0, static_cast<UINT>(count), reinterpret_cast<PALETTEENTRY*>(palette.data()));
    DeleteObject(halftone);
  }
  return palette;
}

void TKWOPNGObject::Changed() { TGraphic::Changed(this); }

// Belongs after FreeImageBits, which still needs imageDC_ to take the bitmap out. The canvas goes
// before the DC it draws on.
void TKWOPNGObject::releaseCanvas() {
  canvas_.reset();
  if (palette_) DeleteObject(palette_);
  if (imageDC_) DeleteDC(imageDC_);
  palette_ = nullptr;
  imageDC_ = nullptr;
}

// The canvas is created on first request and stays owned by this object. Before an image is held
// it has no DC; AllocateImageBits supplies one later.
TCanvas* TKWOPNGObject::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>();
    if (imageBitmap_) canvas_->SetHandle(imageDC_);
  }
  return canvas_.get();
}

// The palette is built on first request and cached. The handle stays owned by this object, and
// ColorTableChanged or FreeImageBits deletes it, so a caller must neither delete it nor keep it
// across a change of image or colours.
HPALETTE TKWOPNGObject::GetPalette() {
  if (palette_ || !HeaderPresent() || !Header()->HasPalette()) return palette_;
  const TKWOPNGPalette& entries = Header()->ImagePalette();
  if (entries.empty()) return nullptr;
  // LOGPALETTE already contains one entry, so the block is one entry larger than needed: 256
  // colours take 8 + 1024 = 1032 bytes.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  // The version number Windows requires in a LOGPALETTE.
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(log->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
  palette_ = CreatePalette(log);
  if (palette_ && imageDC_) {
    SelectPalette(imageDC_, palette_, FALSE);
    RealizePalette(imageDC_);
  }
  return palette_;
}

// Only the colours are copied, so the caller keeps ownership of the handle. Images without a
// palette ignore the call.
void TKWOPNGObject::SetPalette(HPALETTE palette) {
  if (!palette || !HeaderPresent() || !Header()->HasPalette()) return;
  WORD count = 0;
  // For a palette handle GetObjectW writes just a 16-bit entry count.
  GetObjectW(palette, sizeof count, &count);
  // Capped at the 256 colours an 8-bit index can reach; a palette of 1000 entries gives its first
  // 256.
  TKWOPNGPalette entries(std::min<std::size_t>(count, 256));
  GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), reinterpret_cast<PALETTEENTRY*>(entries.data()));
  DoSetPalette(entries, true);
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

namespace {

// A memory context with a bitmap selected, freed in order.
struct TMemoryBitmap {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  // Takes ownership of the bitmap even when the DC could not be created; the destructor then still
  // deletes it. Users check Valid() before drawing.
  TMemoryBitmap(HDC like, HBITMAP made) : dc(CreateCompatibleDC(like)), bitmap(made) {
    if (dc && bitmap) old = SelectObject(dc, bitmap);
  }
  ~TMemoryBitmap() {
    // The old bitmap goes back first, since a bitmap still selected in a DC cannot be deleted.
    if (dc && old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  // A copy would release the same handles a second time.
  TMemoryBitmap(const TMemoryBitmap&) = delete;
  TMemoryBitmap& operator=(const TMemoryBitmap&) = delete;
  bool Valid() const { return dc && bitmap; }
};

// Whether dc writes straight into a 32-bit DIB section that holds all of rect: no clip region and
// no mapping, so that blending into its memory is what a copy out, a blend and a copy back give.
std::uint8_t* directPixels(HDC dc, const TRect& rect, std::ptrdiff_t& stride) {
  // Each null return sends DrawPartialTrans to its buffered path, so a doubtful DC costs speed and
  // not correctness.
  if (GetObjectType(dc) != OBJ_MEMDC || GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE)
    return nullptr;
  POINT viewport{}, window{};
  GetViewportOrgEx(dc, &viewport);
  GetWindowOrgEx(dc, &window);
  if (viewport.x || viewport.y || window.x || window.y) return nullptr;
  // GetClipRgn needs an existing region to write into. It returns 0 only when the DC has no clip
  // region; 1 for a region and -1 for an error both rule out direct access.
  const HRGN clip = CreateRectRgn(0, 0, 0, 0);
  const int clipped = GetClipRgn(dc, clip);
  DeleteObject(clip);
  if (clipped != 0) return nullptr;
  DIBSECTION ds{};
  const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  // GetObjectW fills a whole DIBSECTION only for a DIB section; for a device bitmap it returns a
  // smaller size. BI_RGB at 32 bits fixes the byte order as blue, green, red and a fourth byte.
  if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits || ds.dsBm.bmBitsPixel != 32 ||
      ds.dsBmih.biCompression != BI_RGB)
    return nullptr;
  const int height = std::abs(ds.dsBmih.biHeight);
  // Writing to memory bypasses GDI's clipping, so a rectangle reaching over an edge would touch
  // memory outside the bitmap.
  if (rect.Left < 0 || rect.Top < 0 || rect.Right > ds.dsBm.bmWidth || rect.Bottom > height) return nullptr;
  // GDI may still hold batched drawing; it has to land in the bitmap before the pixels are read
  // and written directly.
  GdiFlush();
  auto* bits = static_cast<std::uint8_t*>(ds.dsBm.bmBits);
  const std::ptrdiff_t rowBytes = ds.dsBm.bmWidthBytes;
  const bool topDown = ds.dsBmih.biHeight < 0;
  // The stride leads from one visible row to the row below it, so it is negative for bottom-up
  // storage. With height 100, Top 10 and Left 5, the start is stored row 100 - 1 - 10 = 89, 20
  // bytes in, and the next visible row is stored row 88.
  stride = topDown ? rowBytes : -rowBytes;
  const std::ptrdiff_t topRow = topDown ? rect.Top : height - 1 - rect.Top;
  return bits + topRow * rowBytes + std::ptrdiff_t{4} * rect.Left;
}

}  // namespace

// Draws nothing until an image is prepared. Partial transparency goes to DrawPartialTrans, an
// opaque image is stretched straight onto the canvas, and the colour key case continues below the
// switch.
void TKWOPNGObject::Draw(TCanvas* canvas, const TRect& rect) {
  if (Empty() || !HeaderPresent() || !Header()->ImagePrepared()) return;
  const HDC dc = canvas->Handle();
  switch (TransparencyMode()) {
    case ptmPartial: DrawPartialTrans(dc, rect); return;
    case ptmBit: break;
    default: {
      TKWOPNGChunkIHDR* header = Header();
      // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them. The
      // previous mode is put back because the DC belongs to the canvas.
      const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top, 0, 0, header->ImageWidth(),
                    header->ImageHeight(), header->ImageData(),
                    reinterpret_cast<const BITMAPINFO*>(&header->BitmapInfo), DIB_RGB_COLORS, SRCCOPY);
      SetStretchBltMode(dc, oldMode);
      return;
    }
  }
  // A colour key: the image stretched onto a device bitmap, a monochrome mask of the key, the
  // destination kept where the mask is set and the image put in where it is not.
  const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  // An empty or reversed rectangle draws nothing in this mode; DrawPartialTrans swaps reversed
  // edges instead.
  if (w <= 0 || h <= 0) return;
  TKWOPNGChunkIHDR* header = Header();
  const COLORREF key = static_cast<COLORREF>(TransparentColor() & 0xFFFFFF);
  // The bitmaps are modelled on the screen because one made compatible with a memory DC takes the
  // format selected there, which can be monochrome.
  const HDC screen = GetDC(nullptr);
  TMemoryBitmap image(dc, CreateCompatibleBitmap(screen, w, h));
  TMemoryBitmap work(dc, CreateCompatibleBitmap(screen, w, h));
  ReleaseDC(nullptr, screen);
  TMemoryBitmap mask(dc, CreateBitmap(w, h, 1, 1, nullptr));
  TMemoryBitmap inverse(dc, CreateBitmap(w, h, 1, 1, nullptr));
  if (!image.Valid() || !work.Valid() || !mask.Valid() || !inverse.Valid())
    RaiseError<EKWOPNGOutMemory>(KWOPNGText::OutMemory);
  // The stretch must not mix neighbouring pixels: a blended colour would no longer equal the key
  // and would leave a fringe.
  SetStretchBltMode(image.dc, COLORONCOLOR);
  StretchDIBits(image.dc, 0, 0, w, h, 0, 0, header->ImageWidth(), header->ImageHeight(), header->ImageData(),
                reinterpret_cast<const BITMAPINFO*>(&header->BitmapInfo), DIB_RGB_COLORS, SRCCOPY);
  // When GDI copies colour to monochrome, source pixels equal to the source DC's background colour
  // become 1 and the others 0, so setting the key here is what produces the mask.
  SetBkColor(image.dc, key);
  BitBlt(mask.dc, 0, 0, w, h, image.dc, 0, 0, SRCCOPY);  // 1 where the key is
  BitBlt(inverse.dc, 0, 0, w, h, mask.dc, 0, 0, NOTSRCCOPY);
  BitBlt(work.dc, 0, 0, w, h, dc, rect.Left, rect.Top, SRCCOPY);
  // Copying monochrome to colour paints 1 in the target's background colour and 0 in its text
  // colour. White and black make SRCAND keep or clear a pixel. This has to follow the mask step,
  // which needed the key as the background of image.dc.
  for (HDC target : {work.dc, image.dc}) {
    SetBkColor(target, RGB(255, 255, 255));
    SetTextColor(target, RGB(0, 0, 0));
  }
  BitBlt(work.dc, 0, 0, w, h, mask.dc, 0, 0, SRCAND);      // the destination where transparent
  BitBlt(image.dc, 0, 0, w, h, inverse.dc, 0, 0, SRCAND);  // the image where opaque
  // At a key pixel work holds the destination and image holds 0, so the OR gives the destination;
  // elsewhere work holds 0 and the OR gives the image.
  BitBlt(work.dc, 0, 0, w, h, image.dc, 0, 0, SRCPAINT);
  BitBlt(dc, rect.Left, rect.Top, w, h, work.dc, 0, 0, SRCCOPY);
}

void TKWOPNGObject::DrawPartialTrans(HDC dc, TRect rect) {
  // The rectangle is a copy, so reversed edges can be put in order: Left 50 and Right 20 become 20
  // to 50, width 30. The picture is not mirrored.
  if (rect.Right < rect.Left) std::swap(rect.Left, rect.Right);
  if (rect.Bottom < rect.Top) std::swap(rect.Top, rect.Bottom);
  const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  if (w == 0 || h == 0 || !HeaderPresent() || !Header()->ImagePrepared()) return;
  std::ptrdiff_t stride = 0;
  if (std::uint8_t* pixels = directPixels(dc, rect, stride)) {
    BlendPartial(pixels, stride, w, h);
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // The negative height puts the top row first, which matches the positive stride passed to
  // BlendPartial below.
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  TMemoryBitmap buffer(dc, CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!buffer.Valid() || !bits) RaiseError<EKWOPNGOutMemory>(KWOPNGText::OutMemory);
  // The blend needs the present destination under the image, so it is copied in first and the
  // finished result is copied back.
  BitBlt(buffer.dc, 0, 0, w, h, dc, rect.Left, rect.Top, SRCCOPY);
  // The copy must have reached the buffer's memory before BlendPartial works on it.
  GdiFlush();
  BlendPartial(static_cast<std::uint8_t*>(bits), std::ptrdiff_t{4} * w, w, h);
  BitBlt(dc, rect.Left, rect.Top, w, h, buffer.dc, 0, 0, SRCCOPY);
}

void TKWOPNGObject::DrawUsingPixelInformation(TCanvas* canvas, TPoint point) {
  const HDC screen = GetDC(nullptr);
  // Dots per inch divided by 0.0254 metres per inch gives pixels per metre: 96 dpi becomes about
  // 3780. The screen's resolution is used whatever device the canvas draws on.
  const double x = GetDeviceCaps(screen, LOGPIXELSX) / 0.0254, y = GetDeviceCaps(screen, LOGPIXELSY) / 0.0254;
  ReleaseDC(nullptr, screen);
  const TSize size = PixelInformationSize(x, y);
  Draw(canvas, TRect(point.x, point.y, point.x + size.cx, point.y + size.cy));
}

// ---------------------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------------------

void TKWOPNGObject::AssignHandle(HBITMAP handle, bool transparent, TColor color) {
  // The bitmap is only read and stays the caller's. A null handle, or one GDI cannot describe,
  // empties the picture.
  BITMAP bm{};
  if (!handle || !GetObjectW(handle, sizeof bm, &bm)) {
    clearChunks();
    Changed();
    return;
  }
  const int width = std::abs(bm.bmWidth), height = std::abs(bm.bmHeight);
  const int bpp = bm.bmBitsPixel * bm.bmPlanes;
  // 32 bits become RGB with alpha, 16 and 24 bits become RGB at 8 bits per channel, and anything
  // below 16 becomes a palette image at its own depth, so a 4-bit bitmap gives a palette image of
  // depth 4.
  const int colorType = bpp == 32 ? COLOR_RGBALPHA : bpp < 16 ? COLOR_PALETTE : COLOR_RGB;
  const int depth = bpp < 16 ? bpp : 8;
  clearChunks();
  beingCreated_ = true;
  // The flag is cleared on every way out, including an exception from the steps below.
  const TScopeExit created([this] { beingCreated_ = false; });
  TKWOPNGChunkIHDR* header = addNewImage(colorType, depth, width, height);

  // The bits at the held form (32 bits read aside for RGB-alpha), with the colour table GDI gives.
  struct {
    BITMAPINFOHEADER header;
    // BITMAPINFO declares room for one colour only, while GetDIBits can write up to 256 for an
    // 8-bit image.
    RGBQUAD colors[256];
  } info{};
  std::memcpy(&info.header, &header->BitmapInfo.bmiHeader, sizeof info.header);
  std::vector<std::uint8_t> wide;
  std::uint8_t* target = header->ImageData();
  if (colorType == COLOR_RGBALPHA) {
    // The image holds RGB-alpha as 3-byte pixels with a separate alpha plane, so the 32-bit pixels
    // cannot be read into it directly. The copied image size no longer fits the wider rows; 0 is
    // allowed for uncompressed bits.
    info.header.biBitCount = 32;
    info.header.biSizeImage = 0;
    wide.resize(std::size_t{4} * width * height);
    target = wide.data();
  }
  const HDC screen = GetDC(nullptr);
  GetDIBits(screen, handle, 0, static_cast<UINT>(height), target, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (colorType == COLOR_RGBALPHA) {
    // Rows bottom-up in both; the fourth bytes fill the alpha plane, opaque when all of them are 0.
    bool anyAlpha = false;
    // Many 32-bit bitmaps leave the fourth byte unused at 0; taken as alpha it would make the
    // whole picture invisible. One nonzero byte is enough for all of them to be used as they are.
    for (std::size_t i = 3; i < wide.size() && !anyAlpha; i += 4) anyAlpha = wide[i] != 0;
    for (int y = 0; y < height; ++y) {
      // The buffer starts with the bottom row: with height 3, scanline 0 is read from stored row
      // 2.
      const std::uint8_t* src = wide.data() + std::size_t{4} * width * (height - 1 - y);
      std::uint8_t* row = header->Scanline(y);
      std::uint8_t* alpha = header->AlphaScanline(y);
      for (int x = 0; x < width; ++x) {
        std::memcpy(row + 3 * x, src + 4 * x, 3);
        alpha[x] = anyAlpha ? src[4 * x + 3] : 255;
      }
    }
  }
  if (header->HasPalette()) {
    // GetDIBits left the colours in the local info, not in the header, so they are carried over
    // here. The count follows the held bit depth, 16 entries for 4 bits.
    TKWOPNGPalette palette(std::size_t{1} << header->BitCount());
    for (std::size_t i = 0; i < palette.size(); ++i)
      palette[i] = TKWOPNGPaletteEntry{info.colors[i].rgbRed, info.colors[i].rgbGreen, info.colors[i].rgbBlue, 0};
    DoSetPalette(palette, true);
    chunks_.Add<TKWOPNGChunkPLTE>()->Count = static_cast<int>(palette.size());
  }
  chunks_.Add<TKWOPNGChunkIDAT>();
  // A colour key where no alpha plane carries the transparency.
  if (transparent && colorType != COLOR_RGBALPHA) SetTransparentColor(color);
  Changed();
}

void TKWOPNGObject::AssignIcon(TIcon*) {}

// Another PNG object takes the picture over directly, a TBitmap gets a converted DIB, and any
// other target is left to the base class.
void TKWOPNGObject::AssignTo(TPersistent* dest) {
  if (auto* png = dynamic_cast<TKWOPNGObject*>(dest)) {
    png->AssignPNG(this);
    png->Changed();
    return;
  }
  auto* bitmap = dynamic_cast<TBitmap*>(dest);
  if (!bitmap) {
    TGraphic::AssignTo(dest);
    return;
  }
  if (!HeaderPresent() || !Header()->ImagePrepared()) {
    // A picture without a prepared image empties the target bitmap instead of leaving its old
    // contents.
    bitmap->Assign(nullptr);
    return;
  }
  const TKWOPNGChunkIHDR* header = Header();
  const TKWOPNGTransparencyMode mode = TransparencyMode();
  const int colorType = header->ImageColorType();
  TDibImage dib;
  dib.Width = header->ImageWidth();
  dib.Height = header->ImageHeight();
  // These two colour types carry an alpha plane, which is merged with the colours into 32-bit
  // pixels. Everything else keeps its held pixel format.
  if (mode == ptmPartial && (colorType == COLOR_RGBALPHA || colorType == COLOR_GRAYSCALEALPHA)) {
    dib.BitCount = 32;
    dib.RedMask = 0xFF0000, dib.GreenMask = 0xFF00, dib.BlueMask = 0xFF, dib.AlphaMask = 0xFF000000;
    dib.Bits.resize(std::size_t{4} * dib.Width * dib.Height);
    for (int y = 0; y < dib.Height; ++y) {
      const std::uint8_t* src = header->Scanline(y);
      const std::uint8_t* alpha = header->AlphaScanline(y);
      // The DIB is filled bottom-up, so scanline 0 goes to row Height - 1.
      std::uint8_t* out = dib.Row(dib.Height - 1 - y);
      for (int x = 0; x < dib.Width; ++x, out += 4) {
        if (colorType == COLOR_RGBALPHA) {
          std::memcpy(out, src + 3 * x, 3);
        } else {
          // A grey sample is an index into the colour table, which supplies its three colour
          // bytes.
          const TKWOPNGRGBQuad& q = header->BitmapInfo.bmiColors[src[x]];
          out[0] = q.rgbBlue, out[1] = q.rgbGreen, out[2] = q.rgbRed;
        }
        out[3] = alpha[x];
      }
    }
  } else {
    dib.BitCount = header->BitCount();
    if (dib.BitCount == 24) dib.RedMask = 0xFF0000, dib.GreenMask = 0xFF00, dib.BlueMask = 0xFF;
    for (int i = 0; dib.BitCount <= 8 && i < 1 << dib.BitCount; ++i) {
      const TKWOPNGRGBQuad& q = header->BitmapInfo.bmiColors[i];
      // Packed with blue in the lowest byte: red 255, green 128, blue 0 gives 0xFF8000.
      dib.Colors.push_back(static_cast<std::uint32_t>(q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16)));
    }
    // The rows are copied as stored, padding included, which is why the length uses BytesPerRow
    // and not the width.
    dib.Bits.assign(header->ImageData(),
                    header->ImageData() + static_cast<std::size_t>(header->BytesPerRow()) * dib.Height);
  }
  bitmap->FromDib(dib);
  // The single transparent colour travels as a property of the bitmap, set once the pixels are in
  // place.
  if (mode == ptmBit) {
    bitmap->SetTransparentColor(TransparentColor());
    bitmap->SetTransparent(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Resources and the clipboard
// ---------------------------------------------------------------------------------------------

namespace {

// The bytes of an RCDATA resource: a program resource through FindResourceBytes, any module's
// through the Windows calls.
bool rcdataBytes(HINSTANCE instance, const wchar_t* name, const AnsiString& programName, std::string_view& bytes) {
  // The program's own table is tried first, and only for the main module and a non-empty name.
  // Lookups by number pass an empty name and go straight to Windows.
  if ((!instance || instance == GetModuleHandleW(nullptr)) && !programName.IsEmpty() &&
      FindResourceBytes(TResourceType::RCData, programName, bytes))
    return true;
  const HMODULE module = instance ? instance : GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, name, reinterpret_cast<LPCWSTR>(RT_RCDATA));
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return false;
  // The view points into the module's resource memory, so it holds only while the module stays
  // loaded.
  bytes = std::string_view(static_cast<const char*>(data), SizeofResource(module, found));
  return true;
}

}  // namespace

void TKWOPNGObject::LoadFromResourceName(HINSTANCE instance, const AnsiString& name) {
  std::string_view bytes;
  if (!rcdataBytes(instance, UnicodeString(name).c_bstr(), name, bytes))
    RaiseError<EKWOPNGCouldNotLoadResource>(KWOPNGText::CouldNotLoadResource);
  // The bytes are copied with their explicit length, so zeros inside the PNG data do not cut the
  // stream short.
  TStringStream stream{AnsiString(std::string(bytes))};
  LoadFromStream(&stream);
}

void TKWOPNGObject::LoadFromResourceID(HINSTANCE instance, int id) {
  std::string_view bytes;
  // MAKEINTRESOURCEW packs the number into the name pointer, the form FindResourceW expects for
  // numbered resources.
  if (!rcdataBytes(instance, MAKEINTRESOURCEW(id), AnsiString(), bytes))
    RaiseError<EKWOPNGCouldNotLoadResource>(KWOPNGText::CouldNotLoadResource);
  TStringStream stream{AnsiString(std::string(bytes))};
  LoadFromStream(&stream);
}

void TKWOPNGObject::SaveToClipboardFormat(unsigned& format, THandle& data, HPALETTE& palette) {
  // The picture goes out as a bitmap at its own size. Draw blends or masks it onto that bitmap, so
  // the copy carries the combined colours and not the PNG's transparency data.
  TBitmap bitmap;
  bitmap.SetSize(Width(), Height());
  Draw(bitmap.Canvas(), TRect(0, 0, Width(), Height()));
  bitmap.SaveToClipboardFormat(format, data, palette);
}

void TKWOPNGObject::LoadFromClipboardFormat(unsigned format, THandle data, HPALETTE palette) {
  TBitmap bitmap;
  bitmap.LoadFromClipboardFormat(format, data, palette);
  // The pixels are copied while the local bitmap still exists. With transparent false the colour
  // argument is not used.
  AssignHandle(bitmap.Handle(), false, 0);
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void KWOPNGRegisterPicture() {
  TPicture::RegisterFileFormat("PNG", "Portable Network Graphics (KWO)", &GraphicClassOf<TKWOPNGObject>);
}

void KWOPNGUnregisterPicture() {
  // The class is withdrawn from TPicture before the chunk registry is freed, so TPicture no longer
  // offers it once the registry is gone. The same class function identifies it here as at
  // registration.
  TPicture::UnregisterGraphicClass(&GraphicClassOf<TKWOPNGObject>);
  FreeChunkRegistry();
}
