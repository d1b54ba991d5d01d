// The list item base: its common stored header, the tables of list kinds, and what it tells the
// list that owns it.
#include "components/graphics/KWOListItem.h"

#include "components/graphics/KWOStreamUtils.h"
#include "tests/components/graphics/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the header that a list item stores ahead of its own data, the lookup tables for list
// kinds and pixel formats, and the notices an item sends to its list. The header is a flags byte,
// then a description with a length byte, then a four-byte ident, the last two present only when
// their flag is set. Writing is compared byte by byte, and reading is checked with whole and
// cut-off input. A small recording list stands in for the owner.
std::string headerOf(TKWOListItem& item) {
  TMemoryStream s;
  item.WriteStd(&s);
  return StreamBytes(s);
}

TEST(KWOListItemTest, Tables) {
  EXPECT_STREQ(KWO_ICInfo[icImageList], "KWOIML30");
  EXPECT_STREQ(KWO_ICInfo[icBitmap], "KWOBML30");
  EXPECT_STREQ(KWO_ICInfo[icGeneric], "KWOGLL50");
  EXPECT_STREQ(KWO_ICInfo[icImageListItem], "KWOIML30");
  // The second argument decides whether the suffix comes with its dot. An invalid kind gives empty
  // text rather than an error.
  EXPECT_EQ(KWOICGetSuffix(icWave, true), ".wvl");
  EXPECT_EQ(KWOICGetSuffix(icStringList, false), "sll");
  EXPECT_EQ(KWOICGetItemSuffix(icBitmap, true), ".bmp");
  EXPECT_EQ(KWOICGetItemSuffix(icGeneric, true), ".*");
  EXPECT_EQ(KWOICGetSuffix(icInvalid, true), "");
  EXPECT_EQ(KWOListGetTypeName(icImageListItem), "TKWOImageListItem");
  EXPECT_EQ(KWOListGetTypeName(icInvalid), "");
  EXPECT_EQ(KWOPixelFormatColors(spfDefault), -1);
  EXPECT_EQ(KWOPixelFormatColors(spf16bit), 65536);
  EXPECT_EQ(KWOPixelFormatOfFlags(0x10 | 0x80), spfMono);  // the first bit found wins
  EXPECT_EQ(KWOPixelFormatOfFlags(0xC0), spf8bit);
  EXPECT_EQ(KWOPixelFormatOfFlags(0x0F), spfDefault);
}

TEST(KWOListItemTest, HeaderBytes) {
  TKWOListItem item(nullptr);
  EXPECT_EQ(headerOf(item), std::string(1, '\0'));  // the flags byte alone

  item.SetCompressed(true);
  item.SetDescription("ab");
  item.SetIdent(0x1234);
  // The flags add up as 1 for compressed, 2 for a description and 4 for an ident, so all three
  // give 7. The ident follows with its low byte first, and the explicit length keeps the zero
  // bytes in the string.
  EXPECT_EQ(headerOf(item), std::string("\x07\x02"
                                        "ab"
                                        "\x34\x12\x00\x00",
                                        8));

  // The length has a single byte, so 300 characters are cut to 255 and the header takes 1 + 1 +
  // 255 + 4 = 261 bytes.
  item.SetDescription(AnsiString::StringOfChar('x', 300));
  const std::string cut = headerOf(item);
  ASSERT_EQ(cut.size(), 1u + 1 + 255 + 4);
  EXPECT_EQ(static_cast<unsigned char>(cut[1]), 255);
}

TEST(KWOListItemTest, HeaderRoundTripKeepsTheIdentIn16Bits) {
  TMemoryStream s;
  // The literal is split because a hex escape would swallow the letters a, b and c as further
  // digits. The stored ident 0x12345678 comes back as 0x5678.
  const std::string bytes(
      "\x06\x03"
      "abc"
      "\x78\x56\x34\x12"
      "rest",
      13);
  s.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  s.SetPosition(0);
  TKWOListItem item(nullptr);
  EXPECT_EQ(item.ReadStd(&s), 0x06);
  EXPECT_EQ(item.Description(), "abc");
  EXPECT_EQ(item.Ident(), 0x5678);
  EXPECT_FALSE(item.Compressed());
  EXPECT_EQ(s.Position(), 9);  // exactly its 4 ident bytes
}

TEST(KWOListItemTest, TruncatedHeaderRaisesAndLeavesTheItem) {
  // The cases are no flags byte at all, a description of 5 characters with only 2 there, and an
  // ident with 2 of its 4 bytes.
  for (const std::string& bytes : {std::string(""),
                                   std::string("\x02\x05"
                                               "ab",
                                               4),
                                   std::string("\x04\x01\x02", 3)}) {
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    s.SetPosition(0);
    TKWOListItem item(nullptr);
    item.SetDescription("kept");
    EXPECT_THROW(item.ReadStd(&s), EReadError);
    EXPECT_EQ(item.Description(), "kept");
  }
}

// A list that records what its items tell it.
class RecordingList : public TComponent, public IKWOListItemOwner {
public:
  using TComponent::TComponent;
  // Compares pointers, not contents, and answers -1 for an item that is not in the list.
  int IndexOfListItem(TKWOListItem* item) override {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == item) return static_cast<int>(i);
    return -1;
  }
  void AddListItem(TKWOListItem* item) override { items.push_back(item); }
  void UpdateListItem(TKWOListItem* item) override { updated.push_back(item); }

  std::vector<TKWOListItem*> items, updated;
};

TEST(KWOListItemTest, ChangesReachTheOwningList) {
  RecordingList list(nullptr);
  auto* item = new TKWOListItem(&list);
  auto* other = new TKWOListItem(&list);
  // Sets the order outright, whatever was recorded before, so the item under test has index 1.
  list.items = {other, item};
  int own = 0;
  item->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++own; });
  item->SetDescription("x");
  item->SetDescription("x");  // unchanged: nothing
  EXPECT_EQ(own, 1);
  EXPECT_EQ(list.updated, std::vector<TKWOListItem*>{item});
  EXPECT_EQ(item->GetIndex(), 1);
  TKWOListItem loose(nullptr);
  EXPECT_EQ(loose.GetIndex(), -1);
  loose.AssignStd(item);
  EXPECT_EQ(loose.Description(), "x");
}

}  // namespace
