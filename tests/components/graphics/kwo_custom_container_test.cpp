// The generic container and list files and list streams, through the string list (portable
// items): bytes, round trips, the probe, single items, wrong headers, hostile counts and offsets.
#include "components/graphics/KWOStringList.h"

#include "classlib/core/Streaming.h"
#include "components/graphics/KWOStreamUtils.h"
#include "components/graphics/KWOWaveList.h"

#include "tests/classlib/core/TempDir.h"
#include "tests/components/graphics/StreamBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before the function returns. Binary mode keeps 0x0A bytes from being turned into line ends on
// Windows.
void writeFile(const AnsiString& name, const std::string& bytes) {
  std::ofstream(name.c_str(), std::ios::binary) << bytes;
}

// A string list of items "a" (lines "1", "2") and "b" (empty, compressed, ident 7).
void fill(TKWOStringList& list) {
  auto* a = static_cast<TKWOStringListItem*>(list.GetItem(list.Add()));
  a->SetDescription("a");
  a->List()->Add("1");
  a->List()->Add("2");
  auto* b = static_cast<TKWOStringListItem*>(list.GetItem(list.Add()));
  b->SetDescription("b");
  b->SetCompressed(true);
  b->SetIdent(7);
}

// A failed ASSERT leaves only this helper, which keeps the item lookups below within range, while
// the calling test goes on.
void expectFilled(TKWOStringList& list) {
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetArrayItem(0)->Description(), "a");
  EXPECT_EQ(list.GetArrayItem(0)->List()->Text(), "1\r\n2\r\n");
  // Looks the item up by its description instead of its index, so both ways of access are covered.
  EXPECT_EQ(list.GetArrayNameItem("b")->Ident(), 7);
  EXPECT_TRUE(list.GetArrayItem(1)->Compressed());
  EXPECT_TRUE(list.GetArrayItem(1)->GetEmpty());
}

TEST(KWOCustomContainerTest, ListFileBytes) {
  TempDir dir;
  TKWOStringList list(nullptr);
  fill(list);
  list.SaveToFile(dir.File("two.sll"));
  const std::string b = FileContents(dir.FilePath("two.sll"));
  // The header takes 9 bytes, a length byte of 8 and eight characters, so the count stands at 9
  // and the offset table starts at 13.
  EXPECT_EQ(b.substr(0, 9), std::string("\x08"
                                        "KWOSLL30"));
  EXPECT_EQ(Le32At(b, 9), 2u);
  // Offsets count from the start of the file: 9 header bytes, 4 of count and two table entries of
  // 4 put the first item at 21.
  EXPECT_EQ(Le32At(b, 13), 21u);
  // Item a: flags 0x0A, "a", then its text with its length; item b right after it.
  EXPECT_EQ(b.substr(21, 3), std::string("\x0A\x01"
                                         "a"));
  EXPECT_EQ(Le32At(b, 24), 6u);
  // The second table entry is 34: item a takes 3 bytes for flags and description, 4 for the text
  // length and 6 for "1\r\n2\r\n".
  EXPECT_EQ(Le32At(b, 17), 21u + 3 + 4 + 6);
  // The explicit length 7 keeps the zero bytes of the ident; without it the string would end at
  // the first of them.
  EXPECT_EQ(b.substr(Le32At(b, 17)), std::string("\x07\x01"
                                               "b\x07\x00\x00\x00",
                                               7));

  TKWOStringList back(nullptr);
  back.LoadFromFile(dir.File("two.sll"));
  expectFilled(back);
}

TEST(KWOCustomContainerTest, StreamRoundTripAndAssign) {
  TKWOStringList list(nullptr);
  fill(list);
  TMemoryStream s;
  list.SaveToStream(&s);
  EXPECT_EQ(Le32At(StreamBytes(s), 0), 2u);
  // The byte right after the 4-byte count is already the flags byte of item a.
  EXPECT_EQ(StreamBytes(s)[4], 0x0A);  // no offset table in a list stream
  // Loading starts at the current position, which saving left at the end of the data.
  s.SetPosition(0);
  TKWOStringList back(nullptr);
  back.LoadFromStream(&s);
  expectFilled(back);

  TKWOStringList copy(nullptr);
  // Set to the opposite of what is expected below, so the false can only come from Assign.
  copy.SetDefaultCompressed(true);
  copy.Assign(&list);
  expectFilled(copy);
  EXPECT_FALSE(copy.DefaultCompressed());
  // Assign builds items of its own; a shared pointer would tie both lists to one item's lifetime.
  EXPECT_NE(copy.GetItem(0), list.GetItem(0));
}

TEST(KWOCustomContainerTest, ListOperationsNotifyWithTheItemAsSender) {
  TKWOStringList list(nullptr);
  std::vector<TObject*> senders;
  list.OnChange = TNotifyEvent::FromFunction([&](TObject* s) { senders.push_back(s); });
  fill(list);
  // Drops the notifications that fill itself caused, so that only the description change is
  // counted.
  senders.clear();
  TKWOListItem* b = list.GetItem(1);
  b->SetDescription("bb");
  EXPECT_EQ(senders, std::vector<TObject*>{b});
  EXPECT_EQ(b->GetIndex(), 1);
  list.Move(1, 0);
  EXPECT_EQ(b->GetIndex(), 0);
  // An index out of range is ignored by Delete, whereas GetItem at the end of this test throws for
  // one.
  list.Delete(5);  // nothing
  delete b;        // an item freed from outside leaves the list
  EXPECT_EQ(list.GetCount(), 1);
  list.Clear();
  EXPECT_TRUE(list.GetEmpty());
  EXPECT_THROW(list.GetItem(0), EListError);
}

TEST(KWOCustomContainerTest, ProbeAndSingleItems) {
  TempDir dir;
  TKWOStringList list(nullptr);
  fill(list);
  list.SaveToFile(dir.File("l.sll"));
  std::uint32_t count = 0;
  TKWOListOffsets offsets;
  EXPECT_EQ(KWOListGetFileType(dir.File("l.sll"), count, &offsets), icStringList);
  EXPECT_EQ(count, 2u);
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], 21u);

  TKWOStringListItem item(nullptr);
  // Without an offsets argument the function has to find the item's place from the file itself;
  // the next call passes the table the probe returned.
  EXPECT_TRUE(KWOListGetItemFromFile(dir.File("l.sll"), icStringList, nullptr, 1, &item));
  EXPECT_EQ(item.Description(), "b");
  // The same item object is read into again, so the content of "b" has to give way to that of "a".
  EXPECT_TRUE(KWOListGetItemFromFile(dir.File("l.sll"), icStringList, &offsets, 0, &item));
  EXPECT_EQ(item.List()->Count(), 2);
  // An index outside the table, above or below, gives false and no exception, as does the empty
  // stream further down.
  EXPECT_FALSE(KWOListGetItemFromFile(dir.File("l.sll"), icStringList, &offsets, 2, &item));
  EXPECT_FALSE(KWOListGetItemFromFile(dir.File("l.sll"), icStringList, &offsets, -1, &item));
  TMemoryStream none;
  EXPECT_FALSE(KWOListGetItemFromStream(&none, nullptr, 0, &item));

  // Wrong kinds.
  try {
    KWOListGetItemFromFile(dir.File("l.sll"), icWave, nullptr, 0, &item);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot open file %s: " + dir.File("l.sll"));
  }
}

TEST(KWOCustomContainerTest, WrongHeaderText) {
  TempDir dir;
  // A complete file of 13 bytes, 9 of header and 4 of a zero count, so only the header text can be
  // the reason for refusal. The file "short" ends inside the header instead.
  writeFile(dir.File("w.sll"), std::string("\x08"
                                           "KWOWVL30\0\0\0\0",
                                           13));
  writeFile(dir.File("short"), "ab");
  TKWOStringList list(nullptr);
  for (const char* name : {"w.sll", "short"}) {
    try {
      list.LoadFromFile(dir.File(name));
      ADD_FAILURE() << name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Cannot open file %s: TKWOStringList");
    }
  }
  // Both outputs start with values of their own to show what an invalid file does to them: the
  // count is reset to 0, the offsets stay untouched.
  std::uint32_t count = 9;
  TKWOListOffsets offsets{1};
  EXPECT_EQ(KWOListGetFileType(dir.File("short"), count, &offsets), icInvalid);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(offsets.size(), 1u);  // not read
  // A file that cannot be opened is an exception, unlike one with an unknown header, which is
  // reported as icInvalid.
  EXPECT_THROW(KWOListGetFileType(dir.File("missing"), count, nullptr), EFOpenError);
}

// Counts and offsets are checked against the file before anything is built; a bad list leaves the
// container as it was and names the file.
TEST(KWOCustomContainerTest, HostileCountsAndOffsets) {
  TempDir dir;
  const std::string header(
      "\x08"
      "KWOSLL30",
      9);
  // In order: a count of 0x7FFFFFFF with nothing after it; two items but only one table entry;
  // offset 13, which is the table itself, as items can start at 17 at the earliest; offset 64 in a
  // file of 18 bytes; a valid offset 17 whose item announces 5 characters of description with one
  // byte left.
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"huge-count", std::string("\xFF\xFF\xFF\x7F", 4)},
      {"no-table", std::string("\x02\x00\x00\x00\x15\x00\x00\x00", 8)},
      {"offset-in-table", std::string("\x01\x00\x00\x00\x0D\x00\x00\x00\x00", 9)},
      {"offset-past-end", std::string("\x01\x00\x00\x00\x40\x00\x00\x00\x00", 9)},
      {"item-short", std::string("\x01\x00\x00\x00\x11\x00\x00\x00\x0A\x05\x00", 11)},
  };
  for (const auto& c : cases) {
    writeFile(dir.File(c.name), header + c.body);
    TKWOStringList list(nullptr);
    // Filled beforehand, so that expectFilled after the failed load can tell whether the old items
    // survived.
    fill(list);
    try {
      list.LoadFromFile(dir.File(c.name));
      ADD_FAILURE() << c.name;
    } catch (const EReadError& e) {
      // Pos counts from 1 and gives 0 when the text is not found.
      EXPECT_NE(e.Message().Pos(dir.File(c.name)), 0) << c.name;
    }
    expectFilled(list);
    std::uint32_t count = 0;
    TKWOListOffsets offsets;
    // The count and table of "item-short" are in order and only reading the item fails, so the
    // probe, which reads no items, is not expected to throw for it.
    if (std::string(c.name) != "item-short") {
      EXPECT_THROW(KWOListGetFileType(dir.File(c.name), count, &offsets), EReadError) << c.name;
    }
  }
  // A list stream without offsets may not claim more items than it has bytes.
  TMemoryStream s;
  s.WriteBuffer("\xFF\xFF\xFF\xFF", 4);
  s.SetPosition(0);
  TKWOStringList list(nullptr);
  EXPECT_THROW(list.LoadFromStream(&s), EReadError);
}

// Form files keep the items as the container's children, each with its stored form as "Internal";
// read back, each item joins the container.
class TStoreHolder : public TComponent {
  KESTRUM_CLASS(TStoreHolder, TComponent)

public:
  using TComponent::TComponent;
};
void TStoreHolder::Publish(TPublisher<TStoreHolder>&) {}

TEST(KWOCustomContainerTest, FormFiles) {
  // The reader creates components from the class names in the text, so the classes have to be
  // registered before ReadComponentText.
  RegisterClasses({TStoreHolder::StaticClass(), TKWOStringList::StaticClass(), TKWOWaveList::StaticClass()});
  TStoreHolder holder(nullptr);
  holder.SetName("Holder1");
  // The holder owns the list and frees it, so the test does not delete it.
  auto* list = new TKWOStringList(&holder);
  list->SetName("Strings");
  fill(*list);
  const std::string text = WriteComponentText(&holder);
  EXPECT_NE(text.find("Internal = {"), std::string::npos) << text;

  TStoreHolder back(nullptr);
  ReadComponentText(text, &back);
  auto* read = dynamic_cast<TKWOStringList*>(back.FindComponent("Strings"));
  ASSERT_NE(read, nullptr);
  expectFilled(*read);
  // The list that was read owns the item, not the form around it.
  EXPECT_EQ(read->GetItem(1)->Owner(), read);
}

TEST(KWOCustomContainerTest, SourceFileNames) {
  const AnsiString program = KWOCreatePathPrefix(ppProgram, true);
  // With sdFile the number 3 plays no part; ppProgram puts the program's folder before the name,
  // while ppFixed takes the name as it stands.
  EXPECT_EQ(KWOContainerSourceFileName(sdFile, ppProgram, "pics.bml", 3, icBitmap), program + "pics.bml");
  EXPECT_EQ(KWOContainerSourceFileName(sdFile, ppFixed, "C:\\data\\pics.bml", 3, icBitmap), "C:\\data\\pics.bml");
  // With sdPath the last part of the path is replaced by a name built from the number 12 and the
  // extension for the kind; ppProgram also drops C:\data for the program's folder.
  EXPECT_EQ(KWOContainerSourceFileName(sdPath, ppProgram, "C:\\data\\pictures", 12, icBitmap), program + "pic12.bmp");
  EXPECT_EQ(KWOContainerSourceFileName(sdPath, ppFixed, "C:\\data\\pictures", 12, icBitmap), "C:\\data\\pic12.bmp");
  EXPECT_EQ(KWOContainerSourceFileName(sdLibResource, ppSystem, "res.dll", 1, icBitmap), "res.dll");
  EXPECT_EQ(KWOContainerSourceFileName(sdComponent, ppProgram, "x", 1, icBitmap), "");
}

TEST(KWOCustomContainerTest, SourceChangeFreesItemData) {
  TKWOStringList list(nullptr);
  fill(list);
  list.SetSource(sdFile);
  // Item a held two lines before, so it is the change of source that emptied it; the item itself
  // and its description stay.
  EXPECT_TRUE(list.GetArrayItem(0)->GetEmpty());
  EXPECT_EQ(list.GetArrayItem(0)->Description(), "a");
}

}  // namespace
