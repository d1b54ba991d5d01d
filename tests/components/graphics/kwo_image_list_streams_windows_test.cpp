// The image stores' stored forms: image-list items (their bytes, round trips, single-item files,
// bitmaps cut into images, bad items) and the list files of TKWOImageList and TKWOBitmapList.
#include "components/graphics/KWOCustomImageListWindows.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOListFile.h"
#include "components/graphics/KWOStreamUtils.h"

#include "tests/classlib/core/TempDir.h"
#include "tests/components/graphics/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A strip of count 16 x 16 cells, cell i filled with colour i.
std::unique_ptr<TBitmap> cells(int count, int size = 16) {
  // Six colours repeat through i % 6, so a strip of up to six cells holds no colour twice and a
  // misplaced cell shows up as the wrong colour.
  static const TColor colors[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(count * size, size);
  for (int i = 0; i < count; ++i) {
    b->Canvas()->Brush()->SetColor(colors[i % 6]);
    b->Canvas()->FillRect(TRect(i * size, 0, i * size + size, size));
  }
  return b;
}

// The sample point (8, 8) is the middle of a 16 x 16 cell, and the top byte is masked off so that
// the result compares equal to plain colour constants.
TColor cellColor(TKWOImageListItem* item, int index) {
  TBitmap b;
  item->GetBitmap(index, &b);
  return b.Canvas()->Pixels(8, 8) & 0xFFFFFF;
}

// Adds the images one at a time: each 16 x 16 piece is copied out of the strip and passed without
// a mask bitmap, so image i ends up with colour i. The masked state is set before the first image
// goes in.
void fill(TKWOImageListItem* item, int count, bool masked) {
  item->SetMaskedState(masked);
  auto strip = cells(count);
  for (int i = 0; i < count; ++i) {
    TBitmap cell;
    cell.SetPixelFormat(pf24bit);
    cell.SetSize(16, 16);
    BitBlt(cell.Canvas()->Handle(), 0, 0, 16, 16, strip->Canvas()->Handle(), i * 16, 0, SRCCOPY);
    item->Add(&cell, nullptr);
  }
}

TEST(KWOImageListStreams, ItemRoundTrips) {
  for (bool masked : {false, true})
    for (bool compressed : {false, true})
      for (TKWOSavePixelFormat format : {spfDefault, spf4bit}) {
        // Eight combinations run here: masked or not, compressed or not, default or 4-bit pixels.
        // Red and blue have to come back unchanged even from the 4-bit form.
        TKWOImageListItem item(nullptr);
        fill(&item, 3, masked);
        item.SetCompressed(compressed);
        item.SetPixelFormat(format);
        item.SetDescription("three");
        TMemoryStream s;
        item.WriteData(&s);
        // A marker byte follows the item. Reading it back after ReadData proves that the reader
        // consumed exactly the bytes the writer produced, which items stored one after another in
        // a list depend on.
        stWriteByte(&s, 0x5A);
        s.SetPosition(0);
        TKWOImageListItem back(nullptr);
        back.ReadData(&s);
        EXPECT_EQ(stReadByte(&s), 0x5A);
        ASSERT_EQ(back.GetCount(), 3);
        EXPECT_EQ(back.Masked(), masked);
        EXPECT_EQ(back.PixelFormat(), format);
        EXPECT_EQ(back.Description(), "three");
        EXPECT_EQ(cellColor(&back, 0), clRed);
        EXPECT_EQ(cellColor(&back, 2), clBlue);
        EXPECT_EQ(back.GetImageRect(2).Left, 32);
      }
}

// A bad item raises and leaves the item as it was.
TEST(KWOImageListStreams, BadItemLeavesTheItem) {
  TKWOImageListItem item(nullptr);
  fill(&item, 2, false);
  TMemoryStream s;
  // The item is written by hand: a zero flag byte (no description, not compressed), height, width
  // and growth step, the masked byte, then the count. 5000 x 16 is 80000 pixels, over the 32768
  // limit, so no strip data needs to follow.
  stWriteByte(&s, 0);
  for (std::int32_t v : {16, 16, 4}) stWriteInteger(&s, v);
  stWriteByte(&s, 0);
  stWriteInteger(&s, 5000);  // 5000 x 16 pixels: more than a strip holds
  s.SetPosition(0);
  EXPECT_THROW(item.ReadData(&s), EReadError);
  EXPECT_EQ(item.GetCount(), 2);
  EXPECT_EQ(cellColor(&item, 1), clLime);
}

TEST(KWOImageListStreams, ListAndItemFiles) {
  TempDir dir;
  TKWOImageList list(nullptr);
  // The first list item gets two unmasked images and the second three masked ones, so a swapped or
  // repeated item cannot pass the checks below.
  for (int n : {2, 3}) fill(static_cast<TKWOImageListItem*>(list.GetItem(list.Add(nullptr))), n, n == 3);
  list.SaveToFile(dir.File("two.iml"));
  const std::string b = FileContents(dir.FilePath("two.iml"));
  // The header is a length byte and eight characters, 9 bytes. The count sits at 9 and the offsets
  // start at 13; two offsets of 4 bytes put the first item at 13 + 8 = 21.
  EXPECT_EQ(b.substr(0, 9), "\x08KWOIML30");
  EXPECT_EQ(Le32At(b, 9), 2u);
  EXPECT_EQ(Le32At(b, 13), 21u);

  TKWOImageList back(nullptr);
  back.LoadFromFile(dir.File("two.iml"));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetArrayItem(1)->GetCount(), 3);
  EXPECT_TRUE(back.GetArrayItem(1)->Masked());
  EXPECT_EQ(cellColor(back.GetArrayItem(1), 2), clBlue);

  TKWOImageListItem one(nullptr);
  EXPECT_TRUE(KWOIMLGetItem(dir.File("two.iml"), 1, &one));
  EXPECT_EQ(one.GetCount(), 3);
  one.SaveToFile(dir.File("one.iml"));
  std::uint32_t count = 0;
  TKWOListOffsets offsets;
  EXPECT_EQ(KWOListGetFileType(dir.File("one.iml"), count, &offsets), icImageList);
  EXPECT_EQ(count, 1u);
  // With a single offset the item starts at 9 + 4 + 4 = 17.
  EXPECT_EQ(offsets, TKWOListOffsets{17});
  TKWOImageListItem again(nullptr);
  again.LoadFromFile(dir.File("one.iml"));
  EXPECT_EQ(cellColor(&again, 1), clLime);

  // A bitmap-list file is no image list.
  TKWOBitmapList bitmaps(nullptr);
  bitmaps.SaveToFile(dir.File("b.bml"));
  try {
    back.LoadFromFile(dir.File("b.bml"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot open file %s: TKWOImageList");
  }
  // The refused load happens before the old contents are given up: both items are still there.
  EXPECT_EQ(back.GetCount(), 2);

  // The list stream: the same items without the offsets.
  TMemoryStream stream;
  list.SaveToStream(&stream);
  stream.SetPosition(0);
  TKWOImageList streamed(nullptr);
  streamed.LoadFromStream(&stream);
  EXPECT_EQ(streamed.GetArrayItem(0)->GetCount(), 2);
}

TEST(KWOImageListStreams, LoadFromBitmap) {
  TempDir dir;
  cells(3)->SaveToFile(dir.File("three.bmp"));
  TKWOImageListItem item(nullptr);
  // The file is 48 x 16, so three images are 16 wide each. The description becomes the file name
  // without its directory.
  EXPECT_TRUE(item.LoadFromBitmap(dir.File("three.bmp"), 3, false));
  EXPECT_EQ(item.GetCount(), 3);
  EXPECT_EQ(item.Width(), 16);
  EXPECT_EQ(cellColor(&item, 1), clLime);
  EXPECT_EQ(item.Description(), "three.bmp");
  // A second load replaces the first: the same 48 pixels taken as one image.
  EXPECT_TRUE(item.LoadFromBitmap(dir.File("three.bmp"), 1, true));
  EXPECT_EQ(item.Width(), 48);
  EXPECT_TRUE(item.Masked());
  try {
    // 48 pixels do not divide into five equal images: 5 x 9 leaves 3 over.
    item.LoadFromBitmap(dir.File("three.bmp"), 5, false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot open file %s: " + dir.File("three.bmp"));
  }
}

// Form files keep each image-list item's stored form as "Internal".
class TImageListHolder : public TComponent {
  KESTRUM_CLASS(TImageListHolder, TComponent)

public:
  using TComponent::TComponent;
};
// The holder publishes nothing of its own; it only owns the image list, as a form would.
void TImageListHolder::Publish(TPublisher<TImageListHolder>&) {}

TEST(KWOImageListStreams, FormFiles) {
  // Both classes are registered before the text is read, since the reader has to create the list
  // from its class name.
  RegisterClasses({TImageListHolder::StaticClass(), TKWOImageList::StaticClass()});
  TImageListHolder holder(nullptr);
  holder.SetName("Holder1");
  auto* list = new TKWOImageList(&holder);
  list->SetName("Images");
  fill(static_cast<TKWOImageListItem*>(list->GetItem(list->Add(nullptr))), 2, true);
  const std::string text = WriteComponentText(&holder);
  EXPECT_NE(text.find("Internal = {"), std::string::npos);
  TImageListHolder back(nullptr);
  ReadComponentText(text, &back);
  // The list is found by the name written to the text; the cast gives null if the component is
  // missing or of another class.
  auto* read = dynamic_cast<TKWOImageList*>(back.FindComponent("Images"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetCount(), 1);
  EXPECT_EQ(cellColor(read->GetArrayItem(0), 1), clLime);
}

}  // namespace
