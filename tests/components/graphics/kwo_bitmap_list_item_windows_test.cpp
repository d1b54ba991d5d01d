// The bitmap list item and the stored forms of the class library's bitmaps, with GDI's DIB bits.
#include "components/graphics/KWOBitmapListItem.h"
#include "components/graphics/KWOCustomContainer.h"
#include "components/graphics/KWOStreamUtilsWindows.h"

#include "tests/classlib/core/TempDir.h"
#include "tests/components/graphics/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A bitmap of four quarters: red, green, blue, white.
std::unique_ptr<TBitmap> quarters(int size, TPixelFormat format) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(size, size);
  const int h = size / 2;
  const TColor colors[4] = {clRed, clLime, clBlue, clWhite};
  for (int i = 0; i < 4; ++i) {
    b->Canvas()->Brush()->SetColor(colors[i]);
    // Quarter i lies in column i % 2 and row i / 2, so at size 16 the quarter i = 1 is lime in (8,
    // 0)-(16, 8). Right and bottom are exclusive, so the quarters don't overlap.
    b->Canvas()->FillRect(TRect((i % 2) * h, (i / 2) * h, (i % 2) * h + h, (i / 2) * h + h));
  }
  return b;
}

TEST(KWOBitmapStreamTest, DIBFileOfABitmap) {
  auto bitmap = quarters(16, pf24bit);
  const std::string file = KWODIBFileOf(bitmap.get(), 16);
  // Sixteen colours take 4 bits a pixel: headers of 14 + 40 bytes and 16 table entries of 4 put
  // the pixels at 118 (stored at byte 10), and 16 rows of 8 bytes make 246. Byte 28 holds the bit
  // count.
  ASSERT_EQ(file.size(), 246u);
  EXPECT_EQ(Le32At(file, 10), 118u);
  EXPECT_EQ(file[28], 4);
  // The pixels decode to their colours through the table GDI chose.
  TMemoryStream s;
  s.WriteBuffer(file.data(), static_cast<int>(file.size()));
  s.SetPosition(0);
  TBitmap back;
  back.LoadFromStream(&s);
  EXPECT_EQ(back.Canvas()->Pixels(0, 0) & 0xFFFFFF, clRed);
  EXPECT_EQ(back.Canvas()->Pixels(15, 15) & 0xFFFFFF, clWhite);

  // A colour count of 0 or 65536 gives 24 bits even from a 32-bit bitmap, while a monochrome
  // bitmap gives 1 bit although 256 colours are asked for.
  EXPECT_EQ(KWODIBFileOf(quarters(4, pf32bit).get(), 0)[28], 24);
  EXPECT_EQ(KWODIBFileOf(quarters(4, pf32bit).get(), 65536)[28], 24);
  auto mono = quarters(8, pf24bit);
  mono->SetMonochrome(true);
  EXPECT_EQ(KWODIBFileOf(mono.get(), 256)[28], 1);
  TBitmap empty;
  EXPECT_THROW(KWODIBFileOf(&empty, 0), Exception);
}

TEST(KWOBitmapStreamTest, SaveDIBStreamReturnsToItsStart) {
  TMemoryStream s;
  stWriteInteger(&s, 5);
  // The DIB starts after the 4-byte integer and the stream is put back there, so a caller that
  // wants to append must seek to the end first. The size is 54 bytes of headers without a table,
  // and 4 rows of 12 bytes.
  KWOBmpSaveDIBStream(&s, quarters(4, pf24bit).get(), 0);
  EXPECT_EQ(s.Position(), 4);
  EXPECT_EQ(s.Size(), 4 + 54 + 48);
}

TEST(KWOBitmapListItemTest, StoredFormRoundTrips) {
  for (TKWOSavePixelFormat format : {spfDefault, spfMono, spf4bit, spf8bit, spf16bit}) {
    for (bool compressed : {false, true}) {
      TKWOBitmapListItem item(nullptr);
      item.SetBitmap(quarters(8, pf24bit).get());
      item.SetPixelFormat(format);
      item.SetCompressed(compressed);
      item.SetDescription("q");
      TMemoryStream s;
      item.WriteData(&s);
      // The marker byte behind the item shows that ReadData takes exactly what WriteData wrote:
      // one byte too many or too few and the next read would not give 0x5A.
      stWriteByte(&s, 0x5A);
      const std::string b = StreamBytes(s);
      EXPECT_EQ(static_cast<unsigned char>(b[0]),
                kKWOItemData | kKWOItemDescription | (compressed ? 1 : 0) | KWOPixelFormatFlags(format));
      s.SetPosition(0);
      TKWOBitmapListItem back(nullptr);
      back.ReadData(&s);
      EXPECT_EQ(stReadByte(&s), 0x5A);
      EXPECT_EQ(back.PixelFormat(), format);
      EXPECT_EQ(back.Description(), "q");
      ASSERT_EQ(back.Bitmap()->Width(), 8);
      // Two colours can't hold red and lime, so for spfMono only the width is checked.
      if (format != spfMono) {
        EXPECT_EQ(back.Bitmap()->Canvas()->Pixels(0, 0) & 0xFFFFFF, clRed);
        EXPECT_EQ(back.Bitmap()->Canvas()->Pixels(7, 0) & 0xFFFFFF, clLime);
      }
    }
  }
}

// An empty item writes its header alone, without 0x08, and reads back empty.
TEST(KWOBitmapListItemTest, EmptyItem) {
  TKWOBitmapListItem item(nullptr);
  EXPECT_TRUE(item.GetEmpty());
  TMemoryStream s;
  item.WriteData(&s);
  EXPECT_EQ(StreamBytes(s), std::string(1, '\0'));
  s.SetPosition(0);
  TKWOBitmapListItem back(nullptr);
  // The reader starts with a bitmap, so it can only end up empty if ReadData drops the old one
  // when the header has no data flag.
  back.SetBitmap(quarters(4, pf24bit).get());
  back.ReadData(&s);
  EXPECT_TRUE(back.GetEmpty());
}

// A bad bitmap leaves the item as it was.
TEST(KWOBitmapListItemTest, BadBitmapLeavesTheItem) {
  TKWOBitmapListItem item(nullptr);
  item.SetDescription("kept");
  item.SetBitmap(quarters(4, pf24bit).get());
  TMemoryStream s;
  // Flags 0x08 and 0x02, the one-character text "x", a little-endian length of 4 and four bytes
  // that are no bitmap. The literal is split before "BMxx" because B would continue the hex
  // escape, and the length 11 is given because of the zero bytes.
  const std::string bytes(
      "\x0A\x01x\x04\x00\x00\x00"
      "BMxx",
      11);
  s.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  s.SetPosition(0);
  EXPECT_ANY_THROW(item.ReadData(&s));
  // The text "x" comes before the bitmap in the stream, so an item that stored its fields while
  // reading would have lost "kept" by now.
  EXPECT_EQ(item.Description(), "kept");
  EXPECT_EQ(item.Bitmap()->Width(), 4);
}

TEST(KWOBitmapListItemTest, AssignCopiesTheBitmapAndFormat) {
  TKWOBitmapListItem a(nullptr), b(nullptr);
  a.SetBitmap(quarters(4, pf24bit).get());
  a.SetPixelFormat(spf8bit);
  a.SetIdent(9);
  b.Assign(&a);
  EXPECT_EQ(b.Ident(), 9);
  EXPECT_EQ(b.PixelFormat(), spf8bit);
  EXPECT_EQ(b.Bitmap()->Width(), 4);
  // The copy has a bitmap object of its own, not a pointer to the one in a.
  EXPECT_NE(b.Bitmap(), a.Bitmap());
  b.FreeData();
  EXPECT_TRUE(b.GetEmpty());
}

}  // namespace

namespace {

// A generic container of bitmap items (the bitmap list of the image stores uses no sources).
class BitmapContainer : public TKWOCustomContainer {
public:
  explicit BitmapContainer(TComponent* owner) : TKWOCustomContainer(owner) {
    // The item class must be set before the first Add, since the tests cast what GetItem returns
    // to TKWOBitmapListItem.
    SetItemClass(TKWOBitmapListItem::StaticClass(), icBitmap);
  }
};

TEST(KWOBitmapListItemTest, LoadsFromTheContainersFileSources) {
  TempDir dir;
  // A bitmap-list file with two items, and a bitmap file for the item of ident 12.
  BitmapContainer source(nullptr);
  for (int i = 0; i < 2; ++i) {
    auto* item = static_cast<TKWOBitmapListItem*>(source.GetItem(source.Add()));
    // The widths 4 and 6 tell the two items apart after loading.
    item->SetBitmap(quarters(4 + 2 * i, pf24bit).get());
  }
  source.SaveToFile(dir.File("pics.bml"));
  quarters(10, pf24bit)->SaveToFile(dir.File("pic12.bmp"));

  BitmapContainer list(nullptr);
  auto* item = static_cast<TKWOBitmapListItem*>(list.GetItem(list.Add()));
  item->SetIdent(1);
  list.SetPrefix(ppFixed);
  list.SetFileName(dir.File("pics.bml"));
  list.SetSource(sdFile);
  EXPECT_EQ(item->Bitmap()->Width(), 6);  // item 1 of the file

  // With sdPath, the name "pictures" and ident 12 lead to pic12.bmp. Its width of 10 occurs
  // nowhere in the list file, so a bitmap left from the earlier source would be noticed.
  item->SetIdent(12);
  list.SetFileName(dir.File("pictures"));
  list.SetSource(sdPath);
  EXPECT_EQ(item->Bitmap()->Width(), 10);

  TBitmap bitmap;
  EXPECT_TRUE(KWOBMLGetItem(dir.File("pics.bml"), 0, &bitmap));
  EXPECT_EQ(bitmap.Width(), 4);
  // Indexes count from 0, so 2 is just past the last item and gives false.
  EXPECT_FALSE(KWOBMLGetItem(dir.File("pics.bml"), 2, &bitmap));

  // A loose item has no source.
  TKWOBitmapListItem loose(nullptr);
  loose.SetIdent(12);
  EXPECT_TRUE(loose.Bitmap()->Empty());
}

}  // namespace
