// The stored forms of the class library's bitmaps, with the DIB bits from GDI.
#include "components/graphics/KWOStreamUtilsWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"

#include <vector>

// Turns a bitmap into a stored stream value and back. Writing takes the bitmap's own BMP form for
// colours -1; otherwise GDI converts the pixels to the requested depth, and header, colour table
// and rows are joined into one DIB file. The value is complete in memory before the stream is
// touched, so an image that cannot be converted raises an exception with nothing written.
std::string KWODIBFileOf(TBitmap* bitmap, int colors) {
  const bool monochrome = bitmap->Monochrome();
  const HPALETTE palette = bitmap->Palette();
  const HBITMAP handle = bitmap->Handle();
  BITMAP bm{};
  if (!handle || !GetObjectW(handle, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    throw Exception("Bitmap image is not valid");
  const int bitCount = KWODIBBitCount(colors, bm.bmBitsPixel * bm.bmPlanes, monochrome);
  const std::int64_t size = KWODIBImageSize(bm.bmWidth, bm.bmHeight, bitCount);
  if (size > INT32_MAX) throw Exception("Bitmap image is not valid");

  // BITMAPINFO declares a single colour entry, but GetDIBits fills 256 at 8 bits, so the room for
  // them follows the header here.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = bm.bmWidth;
  info.header.biHeight = bm.bmHeight;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitCount);
  info.header.biCompression = BI_RGB;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(size));

  const HWND window = GetFocus();
  const HDC dc = GetDC(window);
  if (!dc) throw Exception("Bitmap image is not valid");
  TScopeExit release([&] { ReleaseDC(window, dc); });
  HPALETTE oldPalette = nullptr;
  if (palette) {
    oldPalette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  // Declared after release, so it runs first: the old palette goes back before the context is
  // released, even when GetDIBits fails.
  TScopeExit restore([&] {
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  });
  if (!GetDIBits(dc, handle, 0, static_cast<UINT>(bm.bmHeight), bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                 DIB_RGB_COLORS))
    throw Exception("Bitmap image is not valid");
  static_assert(sizeof(RGBQUAD) == sizeof(std::uint32_t));
  std::uint32_t table[256];
  // RGBQUAD holds blue, green, red, reserved, so pure red (00 00 FF 00) reads little-endian as
  // 0x00FF0000, the form KWODIBFile takes.
  std::memcpy(table, info.colors, sizeof table);
  return KWODIBFile(bm.bmWidth, bm.bmHeight, bitCount, table, bits.data());
}

void KWOBmpSaveDIBStream(TStream* stream, TBitmap* bitmap, int colors) {
  const std::int64_t start = stream->Position();
  const std::string file = KWODIBFileOf(bitmap, colors);
  stream->WriteBuffer(file.data(), static_cast<int>(file.size()));
  stream->SetPosition(start);
}

void stWriteBitmap(TStream* stream, TBitmap* bitmap, bool compressed, int colors) {
  if (colors == -1) {
    TMemoryStream file;
    bitmap->SaveToStream(&file);
    stWriteBlock(stream, std::string(static_cast<const char*>(file.Memory()), static_cast<std::size_t>(file.Size())),
                 compressed);
  } else {
    stWriteBlock(stream, KWODIBFileOf(bitmap, colors), compressed);
  }
}

void stReadBitmap(TStream* stream, TBitmap* bitmap, bool compressed) {
  stReadBlockWith(stream, compressed, [bitmap](TStream* file) { bitmap->LoadFromStream(file); });
}
