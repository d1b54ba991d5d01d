// The stream utilities: the stored forms of values, their bounds, and the DIB file writer.
#include "components/graphics/KWOStreamUtils.h"

#include "components/runtime/KWOCompress.h"
#include "tests/components/graphics/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A width x height image of bitCount bits whose pixel (x, y from the top) has index or colour
// (x + 3y) (indexed) or BGR (x, y, 7) (direct).
TDibImage makeImage(int width, int height, int bitCount) {
  TDibImage image;
  image.Width = width;
  image.Height = height;
  image.BitCount = bitCount;
  if (bitCount <= 8)
    for (int i = 0; i < 1 << bitCount; ++i) image.Colors.push_back(static_cast<std::uint32_t>(i * 0x010203));
  if (bitCount == 32) image.RedMask = 0xFF0000, image.GreenMask = 0xFF00, image.BlueMask = 0xFF;
  // The zero fill matters twice: indexed pixels are ORed into their bytes, and tests compare whole
  // buffers, row padding included.
  image.Bits.assign(static_cast<std::size_t>(image.Stride()) * height, 0);
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom up while y counts from the top: with height 3, y = 0 goes to Row(2).
    std::uint8_t* row = image.Row(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      if (bitCount <= 8) {
        const int v = (x + 3 * y) & ((1 << bitCount) - 1), bit = x * bitCount;
        // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 into the high
        // half, and x = 1 has bit = 4 and shifts by 0 into the low half.
        row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bitCount - bit % 8));
      } else {
        std::uint8_t* p = row + x * (bitCount / 8);
        // At 32 bits the fourth byte stays zero.
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7;
      }
    }
  }
  return image;
}

TEST(KWOStreamUtilsTest, SimpleValues) {
  TMemoryStream s;
  stWriteByte(&s, 0xAB);
  stWriteWord(&s, 0x1234);
  stWriteInteger(&s, -2);
  // The length is a single byte, so 300 characters are cut to 255 without an error.
  stWriteString(&s, AnsiString::StringOfChar('z', 300));
  const std::string b = StreamBytes(s);
  ASSERT_EQ(b.size(), 1u + 2 + 4 + 1 + 255);
  // Numbers are stored low byte first: 0x1234 becomes 34 12, and -2 becomes FE FF FF FF.
  EXPECT_EQ(b.substr(0, 8), std::string("\xAB\x34\x12\xFE\xFF\xFF\xFF\xFF", 8));
  s.SetPosition(0);
  EXPECT_EQ(stReadByte(&s), 0xAB);
  EXPECT_EQ(stReadWord(&s), 0x1234);
  EXPECT_EQ(stReadInteger(&s), -2);
  EXPECT_EQ(stReadString(&s), AnsiString::StringOfChar('z', 255));
  EXPECT_THROW(stReadByte(&s), EReadError);
}

TEST(KWOStreamUtilsTest, StringLists) {
  TStringList empty;
  TMemoryStream s;
  // An empty list is only its four-byte length of zero.
  stWriteStringList(&s, &empty, false);
  EXPECT_EQ(StreamBytes(s), std::string(4, '\0'));

  TStringList list;
  list.Add("Канал 1");
  list.Add("");
  list.Add("end");
  for (bool compressed : {false, true}) {
    TMemoryStream t;
    stWriteStringList(&t, &list, compressed);
    // A marker after the value: reading it back shows that the reader stopped exactly at the
    // value's end, in the compressed form as well.
    stWriteByte(&t, 0x5A);
    if (!compressed) {
      EXPECT_EQ(Le32At(StreamBytes(t), 0), static_cast<std::uint32_t>(list.Text().Length()));
    }
    t.SetPosition(0);
    TStringList back;
    // This line must be gone after the read, which replaces the contents and does not append.
    back.Add("old");
    stReadStringList(&t, &back, compressed);
    EXPECT_TRUE(back.Equals(&list));
    EXPECT_EQ(stReadByte(&t), 0x5A);
  }
}

TEST(KWOStreamUtilsTest, BadLengthsRaise) {
  // In turn: a length of -1, a length of 5 with four bytes behind it, a length with only the sign
  // bit set, and a length cut off after two bytes.
  for (const std::string& bytes : {std::string("\xFF\xFF\xFF\xFF", 4),
                                   std::string("\x05\x00\x00\x00"
                                               "abcd",
                                               8),
                                   std::string("\x00\x00\x00\x80", 4), std::string("\x01\x00", 2)}) {
    TMemoryStream s;
    LoadStream(s, bytes);
    TStringList list;
    EXPECT_THROW(stReadStringList(&s, &list, false), EReadError);
    s.SetPosition(0);
    TDibImage image;
    EXPECT_THROW(stReadBitmap(&s, image, false), EReadError);
  }
}

TEST(KWOStreamUtilsTest, BitmapRoundTrips) {
  for (int bits : {1, 4, 8, 24, 32}) {
    // A width of 5 leaves padding at the end of the rows, for example 15 bytes padded to 16 at 24
    // bits.
    const TDibImage image = makeImage(5, 3, bits);
    for (bool compressed : {false, true}) {
      TMemoryStream s;
      // With -1 each image keeps its own depth, 32 bits included, whereas a colour count of 0
      // makes KWODIBFileOf write 32 bits as 24.
      stWriteBitmap(&s, image, compressed, -1);
      stWriteByte(&s, 0x5A);
      s.SetPosition(0);
      TDibImage back;
      stReadBitmap(&s, back, compressed);
      EXPECT_EQ(back.BitCount, bits);
      EXPECT_EQ(back.Bits, image.Bits) << bits;
      EXPECT_EQ(stReadByte(&s), 0x5A);
    }
  }
}

// A value is read from exactly its bytes: a shorter BMP inside a longer value leaves the stream
// after the value.
TEST(KWOStreamUtilsTest, ValueReadFromExactlyItsBytes) {
  TMemoryStream bmp;
  WriteBmp(&bmp, makeImage(2, 2, 24));
  const std::string file = StreamBytes(bmp) + "padding";
  TMemoryStream s;
  // The block is the 70-byte BMP plus 7 bytes of padding. The reader has to skip those 7, or the
  // marker read below would be a letter of "padding".
  stWriteBlock(&s, file, false);
  stWriteByte(&s, 0x5A);
  s.SetPosition(0);
  TDibImage image;
  stReadBitmap(&s, image, false);
  EXPECT_EQ(image.Width, 2);
  EXPECT_EQ(stReadByte(&s), 0x5A);
}

TEST(KWOStreamUtilsTest, DIBFileBytes) {
  // 16 x 16 at 16 colours: B 4, H 104, S 128, 246 bytes, bits at 118.
  const std::string file = KWODIBFileOf(makeImage(16, 16, 4), 16);
  // 14 bytes of file header, 40 of info header and 16 colours of 4 bytes make 118; 16 rows of 8
  // bytes add 128.
  ASSERT_EQ(file.size(), 246u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(Le32At(file, 2), 246u);
  EXPECT_EQ(Le32At(file, 6), 0u);
  EXPECT_EQ(Le32At(file, 10), 118u);
  EXPECT_EQ(Le32At(file, 14), 40u);
  EXPECT_EQ(Le32At(file, 18), 16u);
  EXPECT_EQ(Le32At(file, 22), 16u);
  EXPECT_EQ(file[26], 1);
  EXPECT_EQ(file[28], 4);
  EXPECT_EQ(Le32At(file, 30), 0u);
  EXPECT_EQ(Le32At(file, 34), 128u);
  EXPECT_EQ(Le32At(file, 58), 0x010203u);  // the second colour

  // b is the depth expected in the file and size its expected length in bytes.
  struct Case {
    int bits, colors, b, size;
  };
  // A 4-pixel row takes 12 bytes at 24 bits and is padded to 4 at 8 bits and at 1 bit. A count
  // that names no smaller depth, such as 12345, falls back to the image's own.
  for (const Case c :
       {Case{24, 0, 24, 54 + 16 * 3}, Case{32, 0, 24, 54 + 16 * 3},
        Case{32, 65536, 24, 54 + 16 * 3},  // 65536 counts as the own depth: no empty DIB
        Case{24, 12345, 24, 54 + 16 * 3}, Case{4, 256, 8, 54 + 1024 + 4 * 4}, Case{1, 0, 1, 54 + 8 + 4 * 4}}) {
    const std::string f = KWODIBFileOf(makeImage(4, 4, c.bits), c.colors);
    EXPECT_EQ(static_cast<int>(f.size()), c.size) << c.bits << " " << c.colors;
    EXPECT_EQ(f[28], c.b);
    TMemoryStream s;
    s.WriteBuffer(f.data(), static_cast<int>(f.size()));
    s.SetPosition(0);
    const TDibImage back = ReadBmp(&s);
    EXPECT_EQ(back.BitCount, c.b);
  }
  // 32 bits written at 24 keep the colours.
  TMemoryStream s;
  const std::string f = KWODIBFileOf(makeImage(3, 2, 32), 0);
  s.WriteBuffer(f.data(), static_cast<int>(f.size()));
  s.SetPosition(0);
  EXPECT_EQ(ReadBmp(&s).Bits, makeImage(3, 2, 24).Bits);
  // Fewer colours than the image's depth needs are refused, not approximated; an image with no
  // size raises as well.
  EXPECT_THROW(KWODIBFileOf(makeImage(4, 4, 24), 16), EInvalidGraphicOperation);
  EXPECT_THROW(KWODIBFileOf(TDibImage{}, 0), Exception);
}

// The writer goes back to where the DIB began, not to the start of the stream.
TEST(KWOStreamUtilsTest, SaveDIBStreamReturnsToItsStart) {
  TMemoryStream s;
  // Puts four bytes in front, so the DIB starts at 4. It adds 54 bytes of headers and two rows of
  // 6 bytes padded to 8.
  stWriteInteger(&s, 77);
  KWOBmpSaveDIBStream(&s, makeImage(2, 2, 24), 0);
  EXPECT_EQ(s.Position(), 4);
  EXPECT_EQ(s.Size(), 4 + 54 + 16);
  s.SetPosition(0);
  EXPECT_EQ(stReadInteger(&s), 77);
}

TEST(KWOStreamUtilsTest, PlainBitmapCarriesItsFileSize) {
  TMemoryStream s;
  stWriteBitmap(&s, makeImage(16, 16, 4), false, 16);
  const std::string b = StreamBytes(s);
  ASSERT_EQ(b.size(), 4u + 246);
  // The length in front equals the size field inside the BMP, so a reader knows the value's extent
  // before parsing it.
  EXPECT_EQ(Le32At(b, 0), 246u);
  EXPECT_EQ(b.substr(4, 2), "BM");
}

}  // namespace
