// The stored form of an image-list item: its bytes, round trips, and the checks of hostile fields.
#include "components/graphics/KWOImageListItemData.h"

#include "components/graphics/KWOListFile.h"
#include "components/graphics/KWOStreamUtils.h"

#include "tests/classlib/core/TempDir.h"
#include "tests/components/graphics/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TDibImage strip(int width, int height, int bits) {
  TDibImage d;
  d.Width = width;
  d.Height = height;
  d.BitCount = bits;
  if (bits <= 8)
    for (int i = 0; i < 1 << bits; ++i) d.Colors.push_back(static_cast<std::uint32_t>(i) * 0x111111u);
  d.Bits.assign(static_cast<std::size_t>(d.Stride()) * height, 0);
  for (std::size_t i = 0; i < d.Bits.size(); ++i) d.Bits[i] = static_cast<std::uint8_t>(i * 7);
  return d;
}

TKWOImageListItemData sample(bool masked, bool compressed) {
  TKWOImageListItemData data;
  data.Header.Flags = compressed ? kKWOItemCompressed : 0;
  data.Header.Description = "icons";
  data.Width = 16;
  data.Height = 8;
  data.AllocBy = 4;
  data.Masked = masked;
  data.Count = 3;
  data.Strip = strip(64, 8, 24);  // one spare cell: written trimmed to 48
  if (masked) data.Mask = strip(64, 8, 1);
  return data;
}

TEST(KWOImageListItemData, BytesAndRoundTrips) {
  for (bool masked : {false, true})
    for (bool compressed : {false, true}) {
      TMemoryStream s;
      KWOWriteImageListItemData(&s, sample(masked, compressed));
      stWriteByte(&s, 0x5A);
      const std::string b = StreamBytes(s);
      EXPECT_EQ(b.substr(0, 8), std::string(compressed ? "\x03\x05icons" : "\x02\x05icons", 7) + b[7]);
      EXPECT_EQ(b.substr(7, 17),
                std::string("\x08\0\0\0\x10\0\0\0\x04\0\0\0", 12) + char(masked) + std::string("\x03\0\0\0", 4));
      s.SetPosition(0);
      const TKWOImageListItemData back = KWOReadImageListItemData(&s);
      EXPECT_EQ(stReadByte(&s), 0x5A);
      EXPECT_EQ(back.Header.Description, "icons");
      EXPECT_EQ(back.Count, 3);
      EXPECT_EQ(back.Strip.Width, 48);
      EXPECT_EQ(back.Masked, masked);
      EXPECT_EQ(back.Mask.Width, masked ? 64 : 0);  // the mask is not trimmed
    }
  // An empty item: the fields alone.
  TKWOImageListItemData empty;
  TMemoryStream s;
  KWOWriteImageListItemData(&s, empty);
  EXPECT_EQ(s.Size(), 1 + 17);
}

// Fields that do not fit each other or the strips are refused before anything is built.
TEST(KWOImageListItemData, HostileFields) {
  const auto written = [](TKWOImageListItemData data, void (*spoil)(TKWOImageListItemData&)) {
    spoil(data);
    TMemoryStream s;
    stWriteByte(&s, 0);
    KWOWriteImageListItemFields(&s, data);
    if (data.Count > 0) {
      stWriteBitmap(&s, data.Strip, false, -1);
      if (data.Masked) stWriteBitmap(&s, data.Mask, false, -1);
    }
    return StreamBytes(s);
  };
  void (*const cases[])(TKWOImageListItemData&) = {
      [](TKWOImageListItemData& d) { d.Width = 0; },
      [](TKWOImageListItemData& d) { d.Height = -3; },
      [](TKWOImageListItemData& d) { d.AllocBy = 0; },
      [](TKWOImageListItemData& d) { d.Count = -1; },
      [](TKWOImageListItemData& d) { d.Count = 2049; },            // 2049 x 16 > 32768
      [](TKWOImageListItemData& d) { d.Count = 5; },               // 80 pixels in a 64-pixel strip
      [](TKWOImageListItemData& d) { d.Height = 9; },              // the strip is 8 high
      [](TKWOImageListItemData& d) { d.Mask = strip(32, 8, 1); },  // a mask narrower than 3 cells
      [](TKWOImageListItemData& d) {
        d.Width = 40000;
        d.Count = 1;
      },
  };
  for (auto spoil : cases) {
    const std::string bytes = written(sample(true, false), spoil);
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    s.SetPosition(0);
    EXPECT_THROW(KWOReadImageListItemData(&s), EReadError);
  }
}

// An image-list item held in memory, read and written through its stored form.
class RecordItem : public TKWOListItem {
public:
  RecordItem() : TKWOListItem(nullptr) {}
  void ReadData(TStream* stream) override { data = KWOReadImageListItemData(stream); }
  void WriteData(TStream* stream) override { KWOWriteImageListItemData(stream, data); }
  TKWOImageListItemData data;
};

// A single item's file: "KWOIML30", count 1, the offset 17, the item; the probe calls it an image list.
TEST(KWOImageListItemData, SingleItemFile) {
  TempDir dir;
  RecordItem item;
  item.data = sample(true, true);
  KWOSaveSingleItemFile(dir.File("one.iml"), &item);
  std::uint32_t count = 0;
  TKWOListOffsets offsets;
  EXPECT_EQ(KWOListGetFileType(dir.File("one.iml"), count, &offsets), icImageList);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(offsets, TKWOListOffsets{17});
  RecordItem back;
  KWOLoadSingleItemFile(dir.File("one.iml"), &back);
  EXPECT_EQ(back.data.Count, 3);
  EXPECT_EQ(back.data.Mask.Width, 64);
  RecordItem alone;
  EXPECT_TRUE(KWOIMLGetItem(dir.File("one.iml"), 0, &alone));
  EXPECT_EQ(alone.data.Header.Description, "icons");

  // Another kind's file is refused with the file's name.
  TMemoryStream other;
  KWOWriteListHeader(&other, icBitmap);
  other.SaveToFile(dir.File("other.bml"));
  try {
    KWOLoadSingleItemFile(dir.File("other.bml"), &back);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot open file %s: " + dir.File("other.bml"));
  }
  EXPECT_THROW(KWOIMLGetItem(dir.File("other.bml"), 0, &alone), Exception);
}

}  // namespace
