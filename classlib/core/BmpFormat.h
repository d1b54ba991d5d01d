// The BMP and ICO file forms: reading into device-independent bitmaps in memory, and writing.
//
// Portable: the Windows bitmap and icon classes (classlib/visual) hand these images to GDI.
//
// Read: every header version that occurs (BITMAPCOREHEADER 12 bytes, BITMAPINFOHEADER 40, the
// 52- and 56-byte bit-field headers, BITMAPV4HEADER 108, BITMAPV5HEADER 124); 1, 4, 8, 16, 24 and
// 32 bits per pixel; BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS, BI_RLE8 and BI_RLE4; top-down and
// bottom-up rows. The image in memory is always in the form GDI takes without conversion:
//   - rows bottom-up, each padded to a multiple of four bytes;
//   - 1, 4 and 8 bits: the colour table has exactly 2^bits entries (a shorter table in the file is
//     padded with black, so that no pixel value lies outside it); RLE is expanded;
//   - 16 bits: masks 5-5-5 (0x7C00, 0x03E0, 0x001F) or 5-6-5 (0xF800, 0x07E0, 0x001F); other
//     16-bit masks are converted to 32 bits;
//   - 24 bits: blue, green, red;
//   - 32 bits: blue, green, red and a fourth byte (alpha when the file has an alpha mask, as it
//     stands otherwise); other 32-bit masks are converted to this layout.
//
// Bad input raises EInvalidGraphic. The reader checks every size against the bytes really there
// before it allocates: sizes that overflow, offsets past the end, colour tables longer than the
// file, RLE codes that run past a row or past the image, and headers that make no sense. It never
// allocates more than the decoded image, and an RLE image may not describe more than
// kRlePixelsPerByte pixels per byte of its compressed data (an ordinary run covers at most 127;
// only the skip codes go further), so that a few hostile bytes cannot ask for gigabytes.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/SysUtils.h"

#include <cstdint>
#include <vector>

KESTRUM_EXCEPTION_CLASS(EInvalidGraphic, Exception);
KESTRUM_EXCEPTION_CLASS(EInvalidGraphicOperation, Exception);

// A device-independent bitmap in memory (see above for its form).
struct TDibImage {
  int Width = 0;
  int Height = 0;    // rows, stored bottom-up
  int BitCount = 0;  // 1, 4, 8, 16, 24 or 32
  // 16 and 32 bits: where the channels are. 32-bit images always have the standard masks.
  std::uint32_t RedMask = 0;
  std::uint32_t GreenMask = 0;
  std::uint32_t BlueMask = 0;
  std::uint32_t AlphaMask = 0;  // read: 0xFF000000 when the file names the fourth byte alpha
  // 1, 4, 8 bits: 2^BitCount entries, each 0x00RRGGBB (the bytes of an RGBQUAD read little-endian).
  std::vector<std::uint32_t> Colors;
  std::vector<std::uint8_t> Bits;  // Stride() * Height bytes
  int XPelsPerMeter = 0;
  int YPelsPerMeter = 0;

  // Bytes per row, padded to four.
  int Stride() const { return StrideOf(Width, BitCount); }
  static int StrideOf(int width, int bitCount) {
    return static_cast<int>(((static_cast<std::int64_t>(width) * bitCount + 31) / 32) * 4);
  }
  std::uint8_t* Row(int bottomUpRow) { return Bits.data() + static_cast<std::size_t>(bottomUpRow) * Stride(); }
  const std::uint8_t* Row(int bottomUpRow) const {
    return Bits.data() + static_cast<std::size_t>(bottomUpRow) * Stride();
  }
};

inline constexpr int kRlePixelsPerByte = 1024;

// Reads a BMP file ("BM" and the file header, then the bitmap) from the stream's position. The
// stream is left just after the pixel data, so that a BMP embedded in a longer stream can be
// followed by other data.
TDibImage ReadBmp(TStream* stream);
// Reads a packed DIB (info header, colour table, bits; no file header) of exactly size bytes.
TDibImage ReadDib(const std::uint8_t* data, std::size_t size);
// Writes the image as a BMP file with a BITMAPINFOHEADER at the stream's position: BI_BITFIELDS
// for 5-6-5 images, BI_RGB otherwise (the fourth byte of 32-bit pixels as it stands).
void WriteBmp(TStream* stream, const TDibImage& image);

// One image of an icon: its colours and its AND mask (1 bit per pixel, set where the icon is
// transparent; same size as the colour image).
struct TIconImage {
  TDibImage Color;
  TDibImage Mask;
};

// Reads an ICO file from the stream's position: every image of its directory that is a DIB
// (images stored as PNG are skipped). Raises EInvalidGraphic for a bad file or one with no usable
// image. The stream is left after the last byte of the file that the directory names.
std::vector<TIconImage> ReadIco(TStream* stream);
// Writes an ICO file of the given images (colour images of 32 bits or less, with their masks).
void WriteIco(TStream* stream, const std::vector<TIconImage>& images);
