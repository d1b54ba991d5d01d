// The BMP and ICO readers and writers: every form a file can take, and hostile files.
#include "classlib/core/BmpFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low 16 bits, lowest byte first, as BMP and ICO files hold them. It overwrites bytes
// already there and never grows the vector, so at + 1 must be a valid index.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
// Also lowest byte first: put32(b, 14, 41) leaves 29 00 00 00 in hexadecimal at 14 to 17. All four
// bytes must exist already.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A BMP file built field by field, so that tests can state any header.
struct Spec {
  // 12 selects the core layout with 16-bit sizes and three-byte colours. 40 puts the masks after
  // the header; with any longer size they count as fields inside it.
  int headerSize = 40;
  int width = 0;
  int height = 0;  // negative: top-down
  int bitCount = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> colors;  // 0x00RRGGBB
  std::vector<std::uint32_t> masks;   // in the header (>= 52) or after a 40-byte one
  Bytes pixels;
};

// Lays the file out as 14 bytes of file header, the info header, masks, colour table and pixels. A
// plain 24-bit image has its pixels at 14 + 40 = 54; a core one with two colours at 14 + 12 + 6 =
// 32. Nothing is checked, so a test can describe an invalid file too.
Bytes build(const Spec& s) {
  const bool core = s.headerSize == 12;
  // Only a 40-byte header needs extra room for masks. The four masks of a 56-byte header fill
  // bytes 54 to 69, and that header ends at 14 + 56 = 70.
  const std::size_t maskBytes = s.headerSize == 40 ? 4 * s.masks.size() : 0;
  const std::size_t tableBytes = s.colors.size() * (core ? 3 : 4);
  const std::size_t offBits = 14 + s.headerSize + maskBytes + tableBytes;
  Bytes b(offBits, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(offBits + s.pixels.size()));
  put32(b, 10, static_cast<std::uint32_t>(offBits));
  put32(b, 14, static_cast<std::uint32_t>(s.headerSize));
  // The core header has no fields for compression, image size or colour count, so those parts of
  // the Spec, and its masks, are not written.
  if (core) {
    put16(b, 18, static_cast<std::uint32_t>(s.width));
    put16(b, 20, static_cast<std::uint32_t>(s.height));
    put16(b, 22, 1);
    put16(b, 24, static_cast<std::uint32_t>(s.bitCount));
  } else {
    put32(b, 18, static_cast<std::uint32_t>(s.width));
    // A top-down height goes out in two's complement: -2 becomes 0xFFFFFFFE.
    put32(b, 22, static_cast<std::uint32_t>(s.height));
    put16(b, 26, 1);
    put16(b, 28, static_cast<std::uint32_t>(s.bitCount));
    put32(b, 30, s.compression);
    put32(b, 34, static_cast<std::uint32_t>(s.pixels.size()));
    // The count of colours used. It stays 0 for depths above 8 even when the Spec has a table, and
    // it is also 0 for a palette image with no colours, where 0 stands for a full table.
    put32(b, 46, static_cast<std::uint32_t>(s.bitCount <= 8 ? s.colors.size() : 0));
    // Masks follow a 40-byte header and are fields of the longer ones: at 54 either way.
    for (std::size_t i = 0; i < s.masks.size(); ++i) put32(b, 54 + 4 * i, s.masks[i]);
  }
  std::size_t at = 14 + s.headerSize + maskBytes;
  for (std::uint32_t c : s.colors) {
    // Blue, green, red. The fourth byte of a long entry keeps the zero the buffer was filled with.
    b[at] = std::uint8_t(c);
    b[at + 1] = std::uint8_t(c >> 8);
    b[at + 2] = std::uint8_t(c >> 16);
    at += core ? 3 : 4;
  }
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

// Writing leaves the stream at its end, so it is rewound before ReadBmp. An empty vector is not
// written at all, because its data() may be null.
TDibImage read(const Bytes& bytes) {
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  stream.SetPosition(0);
  return ReadBmp(&stream);
}

// The bytes are copied out before the stream, which owns the memory, goes out of scope.
Bytes written(const TDibImage& image) {
  TMemoryStream stream;
  WriteBmp(&stream, image);
  const auto* p = static_cast<const std::uint8_t*>(stream.Memory());
  return Bytes(p, p + stream.Size());
}

// A w x h image of the given depth whose bytes are a pattern (padding zero).
TDibImage patterned(int w, int h, int bitCount, std::uint32_t green = 0) {
  TDibImage image;
  image.Width = w;
  image.Height = h;
  image.BitCount = bitCount;
  if (bitCount <= 8) {
    // The entries differ from one another, and the mask keeps the top byte clear: entry 255 is
    // 0x010100FD before it and 0x0100FD after.
    for (int i = 0; i < (1 << bitCount); ++i) image.Colors.push_back(static_cast<std::uint32_t>(i * 0x010203) & 0xFFFFFF);
  }
  if (bitCount == 16) {
    image.GreenMask = green;
    // The green mask picks the layout: 0x07E0 gives 5-6-5 with red at 0xF800, anything else 5-5-5
    // with red at 0x7C00. Callers pass 0x03E0 for the second.
    image.RedMask = green == 0x07E0 ? 0xF800 : 0x7C00;
    image.BlueMask = 0x1F;
  }
  if (bitCount == 32) {
    image.RedMask = 0xFF0000;
    image.GreenMask = 0xFF00;
    image.BlueMask = 0xFF;
  }
  image.Bits.assign(static_cast<std::size_t>(image.Stride()) * h, 0);
  // Bytes that hold pixels, rounded up: 7 pixels of 4 bits are 28 bits, so 4 bytes. The rest of
  // the stride stays zero from the assign above.
  const int usedBytes = (w * bitCount + 7) / 8;
  for (int y = 0; y < h; ++y) {
    // The value changes with both row and column, so swapped rows or shifted bytes show up: row 0
    // starts 1, 32, 63 and row 1 starts 18, 49, 80.
    for (int x = 0; x < usedBytes; ++x) image.Row(y)[x] = static_cast<std::uint8_t>(17 * y + 31 * x + 1);
    // Clears the bits after the last pixel in a partly used byte. At width 7 and 1 bit per pixel
    // the mask is 0xFE, which drops one bit; at 4 bits it is 0xF0, which drops half a byte.
    if (w * bitCount % 8) image.Row(y)[usedBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - w * bitCount % 8));
  }
  return image;
}

// Bits are compared whole, row padding included, so an expected image must have zero padding.
// AlphaMask is not compared; BitFields checks it on its own.
void expectSame(const TDibImage& a, const TDibImage& b) {
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.BitCount, b.BitCount);
  EXPECT_EQ(a.Colors, b.Colors);
  EXPECT_EQ(a.RedMask, b.RedMask);
  EXPECT_EQ(a.GreenMask, b.GreenMask);
  EXPECT_EQ(a.BlueMask, b.BlueMask);
  EXPECT_EQ(a.Bits, b.Bits);
}

}  // namespace

TEST(BmpTest, EveryPixelFormatRoundTrips) {
  struct Case {
    int bitCount;
    std::uint32_t green;
  } cases[] = {{1, 0}, {4, 0}, {8, 0}, {16, 0x03E0}, {16, 0x07E0}, {24, 0}, {32, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitCount);
    // Both 16-bit cases matter: they differ only in their masks, which the file must carry for
    // 5-6-5 to come back as 5-6-5.
    const TDibImage image = patterned(7, 3, c.bitCount, c.green);  // odd width: rows are padded
    expectSame(read(written(image)), image);
  }
}

TEST(BmpTest, EveryHeaderVersionReadsTheSamePixels) {
  // At 24 bits there is neither a colour table nor a mask, so only the length and layout of the
  // header change between the runs.
  const TDibImage expected = patterned(5, 2, 24);
  for (int headerSize : {12, 40, 52, 56, 108, 124}) {
    SCOPED_TRACE(headerSize);
    Spec s;
    s.headerSize = headerSize;
    s.width = 5;
    s.height = 2;
    // Bits can serve as file data unchanged, since both keep the bottom row first and pad rows to
    // four bytes: 5 pixels are 15 bytes, stored as 16.
    s.pixels = expected.Bits;
    expectSame(read(build(s)), expected);
  }
}

TEST(BmpTest, CoreHeaderColourTableHasThreeByteEntries) {
  Spec s;
  s.headerSize = 12;
  s.width = 4;
  s.height = 1;
  s.bitCount = 1;
  s.colors = {0x112233, 0xAABBCC};
  // 0xA0 is 1010 0000: four pixels 1, 0, 1, 0 and four unused bits. If the table were read with
  // four-byte entries, both the second colour and the start of the pixels would be wrong.
  s.pixels = {0xA0, 0, 0, 0};
  const TDibImage image = read(build(s));
  EXPECT_EQ(image.Colors, (std::vector<std::uint32_t>{0x112233, 0xAABBCC}));
  EXPECT_EQ(image.Row(0)[0], 0xA0);
}

TEST(BmpTest, TopDownRowsAreStoredBottomUp) {
  Spec s;
  s.width = 1;
  s.height = -2;
  s.bitCount = 24;
  s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};  // the top row first
  // Only the order of the rows changes, not the picture: Height comes back positive, and Row(0) is
  // the bottom row whichever way the file ran.
  const TDibImage image = read(build(s));
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.Row(1)[0], 1);  // top
  EXPECT_EQ(image.Row(0)[0], 4);  // bottom
}

TEST(BmpTest, ShortColourTableIsPaddedWithBlack) {
  Spec s;
  s.width = 2;
  s.height = 1;
  s.bitCount = 8;
  s.colors = {0xFF0000, 0x00FF00};
  // The second pixel refers to entry 200 although the file lists two colours. Filling the table up
  // to 256 gives every possible byte value an entry.
  s.pixels = {1, 200, 0, 0};
  const TDibImage image = read(build(s));
  ASSERT_EQ(image.Colors.size(), 256u);
  EXPECT_EQ(image.Colors[1], 0x00FF00u);
  EXPECT_EQ(image.Colors[200], 0u);
}

TEST(BmpTest, BitFields) {
  // 5-6-5 is kept as it is; 4-4-4 and a 32-bit layout with red in the top byte become standard
  // 32-bit pixels; an alpha mask is reported.
  Spec s565;
  s565.width = 1;
  s565.height = 1;
  s565.bitCount = 16;
  s565.compression = 3;
  s565.masks = {0xF800, 0x07E0, 0x001F};
  // Low byte first, this is 0xF81F: red 31, green 0, blue 31.
  s565.pixels = {0x1F, 0xF8, 0, 0};
  const TDibImage kept = read(build(s565));
  EXPECT_EQ(kept.BitCount, 16);
  EXPECT_EQ(kept.GreenMask, 0x07E0u);

  Spec s444 = s565;
  s444.masks = {0x0F00, 0x00F0, 0x000F};
  s444.pixels = {0x0F, 0x08, 0, 0};  // red 8 of 15, green 0, blue 15
  const TDibImage converted = read(build(s444));
  ASSERT_EQ(converted.BitCount, 32);
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, converted.Row(0), 4);
  EXPECT_EQ(pixel, 0x008800FFu);  // 8 * 255 / 15 = 136 = 0x88

  Spec rgba;
  // 56 bytes is a header length with room for a fourth mask, the one for alpha.
  rgba.headerSize = 56;
  rgba.width = 1;
  rgba.height = 1;
  rgba.bitCount = 32;
  rgba.compression = 3;
  rgba.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
  // Read as one number the pixel is 0x10203080, so each mask picks out one byte. The result has
  // alpha moved to the top byte and red, green and blue below it: 0x80102030.
  rgba.pixels = {0x80, 0x30, 0x20, 0x10};  // alpha 0x80, blue 0x30, green 0x20, red 0x10
  const TDibImage alpha = read(build(rgba));
  std::memcpy(&pixel, alpha.Row(0), 4);
  EXPECT_EQ(pixel, 0x80102030u);
  EXPECT_EQ(alpha.AlphaMask, 0xFF000000u);

  Spec wide = rgba;  // one channel as wide as the pixel
  wide.headerSize = 40;
  // The red value is 0xFFFFFFFF, and scaling it to 255 multiplies before dividing. In 32 bits the
  // product would wrap to 0xFFFFFF01 and the division give 0, not 255. The two zero masks must
  // yield zero channels, without a division by their empty range.
  wide.masks = {0xFFFFFFFF, 0, 0};
  wide.pixels = {0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(&pixel, read(build(wide)).Row(0), 4);
  EXPECT_EQ(pixel, 0x00FF0000u);
}

TEST(BmpTest, TableOfADeeperImageIsPassedOver) {
  // A 24-bit image may carry a colour table for palette devices; the pixels follow it.
  Spec s;
  s.width = 1;
  s.height = 1;
  s.colors = {0x112233, 0x445566};
  s.pixels = {1, 2, 3, 0};
  Bytes file = build(s);
  // build leaves this count at 0 for 24 bits. The packed form has no file header and so no pixel
  // offset; there the count alone tells that 2 * 4 bytes of table come before the pixels.
  put32(file, 46, 2);  // biClrUsed
  for (const TDibImage& image : {read(file), ReadDib(file.data() + 14, file.size() - 14)}) {
    EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + 3), (Bytes{1, 2, 3}));
    EXPECT_TRUE(image.Colors.empty());
  }
}

TEST(BmpTest, Rle8) {
  Spec s;
  s.width = 6;
  s.height = 3;
  s.bitCount = 8;
  s.compression = 1;
  // Ten entries cover the indexes 0 to 9 that the data uses.
  s.colors = std::vector<std::uint32_t>(10, 0);
  s.pixels = {3, 5,                 // three pixels of 5
              0, 3, 7, 8, 9, 0,     // absolute run 7 8 9, padded to 16 bits
              0, 0,                 // end of line
              0, 2, 2, 1,           // skip 2 right, 1 up: row 1 stays empty
              2, 4,                 // two pixels of 4 at (2, 2)
              0, 1};                // end of bitmap
  // The first run and the absolute run fill the bottom row: 3 + 3 = 6 pixels. End of line moves to
  // (0, 1), and the skip of 2 and 1 from there lands on (2, 2). Pixels passed over come out as
  // index 0.
  const TDibImage image = read(build(s));
  EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + 6), (Bytes{5, 5, 5, 7, 8, 9}));
  EXPECT_EQ(Bytes(image.Row(1), image.Row(1) + 6), (Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(image.Row(2), image.Row(2) + 6), (Bytes{0, 0, 4, 4, 0, 0}));
}

TEST(BmpTest, Rle4) {
  Spec s;
  s.width = 9;
  s.height = 1;
  s.bitCount = 4;
  s.compression = 2;
  s.colors = std::vector<std::uint32_t>(16, 0);
  s.pixels = {5, 0x12,             // 1 2 1 2 1
              0, 3, 0xAB, 0xC0,    // absolute A B C
              1, 0xD0,             // D
              0, 1};
  // The runs need not start on a byte boundary: five pixels end in the middle of the third byte,
  // so A shares it with the last 1, giving 0x1A. The ninth pixel leaves the low half of the last
  // byte zero.
  const TDibImage image = read(build(s));
  EXPECT_EQ(Bytes(image.Row(0), image.Row(0) + 5), (Bytes{0x12, 0x12, 0x1A, 0xBC, 0xD0}));
}

TEST(BmpTest, ReadingStopsAfterThePixels) {
  Bytes bytes = written(patterned(3, 2, 24));
  const std::size_t size = bytes.size();
  bytes.push_back('X');
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  stream.SetPosition(0);
  ReadBmp(&stream);
  // 3 pixels of 24 bits take 12 bytes a row, so the pixels end at 54 + 24 = 78. The extra byte
  // must stay unread for whatever follows the picture in the stream.
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(size));
}

TEST(BmpTest, HostileFilesRaiseEInvalidGraphic) {
  // The base the cases alter in one place: a row is 6 bytes padded to 8, and two rows make 16.
  const auto valid24 = [] {
    Spec s;
    s.width = 2;
    s.height = 2;
    s.pixels = Bytes(16, 0x55);
    return s;
  };
  // Commands for an image 4 wide and 2 high unless told otherwise. So {5, 1} is one pixel too long
  // for a row, two ends of line already leave the image, a skip of 3 up does too, and {0, 4, 1, 2}
  // promises four pixels but brings two.
  const auto rle8 = [](Bytes pixels, int width = 4, int height = 2) {
    Spec s;
    s.width = width;
    s.height = height;
    s.bitCount = 8;
    s.compression = 1;
    s.colors = {0};
    s.pixels = std::move(pixels);
    return s;
  };
  // The cases patch fields by file offset: 10 pixel offset, 14 header size, 18 width, 22 height,
  // 26 planes, 28 depth, 30 compression, 34 image size. Each file is built only when its turn
  // comes, through references to the two lambdas above.
  struct Case {
    const char* name;
    std::function<Bytes()> bytes;
  } cases[] = {
      {"empty", [] { return Bytes(); }},
      {"no signature", [&] { Bytes b = build(valid24()); b[0] = 'P'; return b; }},
      {"header cut short", [&] { Bytes b = build(valid24()); b.resize(30); return b; }},
      {"unknown header size", [&] { Bytes b = build(valid24()); put32(b, 14, 41); return b; }},
      {"two planes", [&] { Bytes b = build(valid24()); put16(b, 26, 2); return b; }},
      {"7 bits per pixel", [&] { Bytes b = build(valid24()); put16(b, 28, 7); return b; }},
      {"JPEG compression", [&] { Bytes b = build(valid24()); put32(b, 30, 4); return b; }},
      {"bit fields at 24 bits", [&] { Bytes b = build(valid24()); put32(b, 30, 3); return b; }},
      {"zero width", [&] { Bytes b = build(valid24()); put32(b, 18, 0); return b; }},
      {"negative width", [&] { Bytes b = build(valid24()); put32(b, 18, 0xFFFFFFFE); return b; }},
      {"zero height", [&] { Bytes b = build(valid24()); put32(b, 22, 0); return b; }},
      {"most negative height", [&] { Bytes b = build(valid24()); put32(b, 22, 0x80000000u); return b; }},
      {"size that overflows", [&] { Bytes b = build(valid24()); put32(b, 18, 0x7FFFFFFF); put32(b, 22, 0x7FFFFFFF); return b; }},
      {"pixels past the end", [&] { Bytes b = build(valid24()); b.resize(b.size() - 1); return b; }},
      {"offset past the end", [&] { Bytes b = build(valid24()); put32(b, 10, 100000); return b; }},
      {"offset inside the header", [&] { Bytes b = build(valid24()); put32(b, 10, 20); return b; }},
      {"more colours than the depth has",
       [] {
         Spec s;
         s.width = 1;
         s.height = 1;
         s.bitCount = 1;
         // One bit per pixel can address two colours, and the header claims three.
         s.colors = {0, 0xFFFFFF, 0x123456};
         s.pixels = Bytes(4, 0);
         return build(s);
       }},
      {"colour table past the end",
       [] {
         // A count of 0 at 8 bits means 256 entries, 1024 bytes, while the file ends with its
         // header at byte 54.
         Spec s;
         s.width = 1;
         s.height = 1;
         s.bitCount = 8;
         Bytes b = build(s);  // no table, no pixels, but the header asks for 256 colours
         put32(b, 10, 0);
         return b;
       }},
      {"scattered bit masks",
       [] {
         Spec s;
         s.width = 1;
         s.height = 1;
         s.bitCount = 16;
         s.compression = 3;
         // The masks do not overlap; the fault is that red has bits at both ends with a gap
         // between them.
         s.masks = {0xF00F, 0x00F0, 0x0F00};
         s.pixels = Bytes(4, 0);
         return build(s);
       }},
      {"RLE run past a row", [&] { return build(rle8({5, 1, 0, 1})); }},
      {"RLE absolute run past a row", [&] { return build(rle8({0, 5, 1, 2, 3, 4, 5, 0, 0, 1})); }},
      {"RLE rows past the image", [&] { return build(rle8({0, 0, 0, 0, 1, 1, 0, 1})); }},
      {"RLE skip past the image", [&] { return build(rle8({0, 2, 0, 3, 0, 1})); }},
      {"RLE absolute run past the data", [&] { return build(rle8({0, 4, 1, 2})); }},
      {"RLE top-down", [&] { Bytes b = build(rle8({0, 1})); put32(b, 22, static_cast<std::uint32_t>(-2)); return b; }},
      {"RLE image far larger than its data", [&] { return build(rle8({0, 1}, 30000, 30000)); }},
      {"RLE size past the end", [&] { Bytes b = build(rle8({0, 1})); put32(b, 34, 1000); return b; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(read(c.bytes()), EInvalidGraphic);
  }
}

TEST(BmpTest, PackedDibWithoutFileHeader) {
  const Bytes file = written(patterned(3, 3, 8));
  const TDibImage image = ReadDib(file.data() + 14, file.size() - 14);
  expectSame(image, patterned(3, 3, 8));
  // After a 40-byte header only 20 bytes are left, enough for 5 of the 256 colours.
  EXPECT_THROW(ReadDib(file.data() + 14, 60), EInvalidGraphic);
}

// ---- icons --------------------------------------------------------------------------------------

namespace {

// The mask has the same size as the colour image but always one bit per pixel. Its patterned table
// is replaced by black and white.
TIconImage iconImage(int size, int bitCount) {
  TIconImage image;
  image.Color = patterned(size, size, bitCount);
  image.Mask = patterned(size, size, 1);
  image.Mask.Colors = {0x000000, 0xFFFFFF};
  return image;
}

Bytes icoBytes(const std::vector<TIconImage>& images) {
  TMemoryStream stream;
  WriteIco(&stream, images);
  const auto* p = static_cast<const std::uint8_t*>(stream.Memory());
  return Bytes(p, p + stream.Size());
}

std::vector<TIconImage> readIco(const Bytes& bytes) {
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  stream.SetPosition(0);
  return ReadIco(&stream);
}

}  // namespace

TEST(IcoTest, ImagesRoundTrip) {
  const std::vector<TIconImage> images = {iconImage(16, 4), iconImage(32, 32)};
  const std::vector<TIconImage> back = readIco(icoBytes(images));
  // Must stop the test on a mismatch, since the loop indexes both images.
  ASSERT_EQ(back.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    expectSame(back[i].Color, images[i].Color);
    EXPECT_EQ(back[i].Mask.Bits, images[i].Mask.Bits);
  }
}

TEST(IcoTest, PngAndDamagedImagesAreLeftOut) {
  Bytes bytes = icoBytes({iconImage(16, 8), iconImage(16, 8)});
  // The second image becomes a PNG signature; the first stays.
  const std::size_t second = bytes[6 + 16 + 12] | (bytes[6 + 16 + 13] << 8);
  // The offset comes from the second directory entry: 6 bytes of file header, one 16-byte entry,
  // then the field at 12. Its low two bytes are enough for a file this small. The signature
  // replaces the start of the image's own header.
  std::memcpy(&bytes[second], "\x89PNG\r\n\x1a\n", 8);
  EXPECT_EQ(readIco(bytes).size(), 1u);
}

TEST(IcoTest, HostileFilesRaiseEInvalidGraphic) {
  // With one image the directory ends at 6 + 16 = 22, where the image's header starts. Its height
  // field, at 22 + 8, counts colour and mask rows together, 32 here, so 33 cannot be halved.
  // Damage to this image leaves none to return, which is an error, unlike the test above where one
  // survives.
  const Bytes good = icoBytes({iconImage(16, 8)});
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"too short", [](Bytes& b) { b.resize(4); }},
      {"not an icon", [](Bytes& b) { put16(b, 2, 3); }},
      {"no images", [](Bytes& b) { put16(b, 4, 0); }},
      {"directory past the end", [](Bytes& b) { put16(b, 4, 500); }},
      {"image inside the directory", [](Bytes& b) { put32(b, 6 + 12, 10); }},
      {"image past the end", [](Bytes& b) { put32(b, 6 + 8, 0xFFFFFF00u); }},
      {"only image damaged", [](Bytes& b) { put32(b, 22, 41); }},
      {"odd double height", [](Bytes& b) { put32(b, 22 + 8, 33); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages its own copy, so the changes do not add up.
    Bytes bytes = good;
    c.damage(bytes);
    EXPECT_THROW(readIco(bytes), EInvalidGraphic);
  }
}
