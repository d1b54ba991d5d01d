/*
 * Checks string lists and owned collections by their visible results: strings, counts,
 * notifications and bytes on disk. The file tests save a list into a temporary folder, read the
 * raw bytes back with std::ifstream, then load them into a second list and compare the two.
 * TWideStreamList replaces the two stream methods to prove that saving and loading files goes
 * through them. TPanels records the argument of each Update call, so the collection test can tell
 * a change of one item from a change of the whole.
 */
#include "classlib/core/Classes.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

TEST(StringListTest, TextUsesCrLfAndSplitsEveryLineEnd) {
  TStringList list;
  // CR LF counts as one line end, and LF and CR alone each count too, which gives four lines. Text
  // then ends every line with CR LF, also "d", which had no line end in the input.
  list.SetText("a\r\nb\nc\rd");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(3), "d");
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
  list.SetText("x\r\n\r\n");
  EXPECT_EQ(list.Count(), 2);  // an empty line, and no extra one for the final line end
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringListTest, SortedDuplicatesAndCase) {
  TStringList list;
  list.SetSorted(true);
  for (const char8_t* s : {u8"яблоко", u8"Банан", u8"апельсин", u8"банан"}) list.Add(s);
  // dupIgnore, case-insensitive: "банан" is "Банан"
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), AnsiString(u8"апельсин"));
  EXPECT_EQ(list.Strings(2), AnsiString(u8"яблоко"));
  // The sorted order is апельсин, Банан, яблоко, so a search that ignores case finds the middle
  // one.
  EXPECT_EQ(list.IndexOf(u8"БАНАН"), 1);
  // A position chosen by the caller could break the sort order, so Insert raises on a sorted list.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  list.SetDuplicates(dupError);
  EXPECT_THROW(list.Add(u8"Яблоко"), EStringListError);
  // With case significant, "Яблоко" no longer equals "яблоко", so dupError lets it in and the
  // count goes from 3 to 4.
  list.SetCaseSensitive(true);
  list.Add(u8"Яблоко");
  EXPECT_EQ(list.Count(), 4);
  list.SetDuplicates(dupAccept);
  list.Add(u8"Яблоко");
  EXPECT_EQ(list.Count(), 5);
  EXPECT_THROW(list.Strings(5), EStringListError);
}

TEST(StringListTest, NamesValuesObjectsAndCommaText) {
  TStringList list;
  TObject marker;
  list.AddObject("Rate=1000", &marker);
  // Spaces around "=" are kept: the name is "Mode " and the value " fast", which is why the
  // lookups below include the space.
  list.Add("Mode = fast");
  list.Add(u8"Канал=5");
  EXPECT_EQ(list.Values("rate"), "1000");
  EXPECT_EQ(list.Values("Mode "), " fast");
  EXPECT_EQ(list.Values(u8"КАНАЛ"), "5");
  EXPECT_EQ(list.Names(0), "Rate");
  EXPECT_EQ(list.Objects(0), &marker);
  // An existing name has its text replaced in place, so the object attached to the line survives.
  list.SetValues("Rate", "2000");
  EXPECT_EQ(list.Strings(0), "Rate=2000");
  EXPECT_EQ(list.Objects(0), &marker);
  // Setting an empty value removes the line (3 to 2); setting an unknown name appends one.
  list.SetValues("Mode ", "");
  EXPECT_EQ(list.Count(), 2);
  list.SetValues("New", "1");
  EXPECT_EQ(list.Strings(2), "New=1");

  TStringList c;
  // The space after the first comma is skipped, a doubled quote inside quotes stands for one, and
  // both ,, and "" give an empty item.
  c.SetCommaText(R"(one, "two words",three,"say ""hi""",,"")");
  ASSERT_EQ(c.Count(), 6);
  EXPECT_EQ(c.Strings(1), "two words");
  EXPECT_EQ(c.Strings(3), "say \"hi\"");
  EXPECT_EQ(c.Strings(4), "");
  EXPECT_EQ(c.CommaText(), R"(one,"two words",three,"say ""hi""","","")");
}

TEST(StringListTest, UpdatesAndChangeEvents) {
  TStringList list;
  int changes = 0;
  list.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  list.Add("a");
  EXPECT_EQ(changes, 1);
  list.BeginUpdate();
  list.Add("b");
  list.Add("c");
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
}

TEST(StringListTest, FilesIn1251WithCrLf) {
  TempDir dir;
  const AnsiString name = dir.File("список.txt");
  TStringList list;
  list.Add(u8"Привет");
  list.Add("");
  list.Add("end");
  list.SaveToFile(name);
  // Binary mode keeps the Windows runtime from turning CR LF into LF before the comparison.
  std::ifstream in(dir.FilePath("список.txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\nend\r\n");
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_TRUE(back.Equals(&list));
  try {
    back.LoadFromFile(dir.File("нет.txt"));
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    // Pos counts from 1 and gives 0 for no match, so a positive result means the message names the
    // file.
    EXPECT_GT(e.Message().Pos(AnsiString(u8"нет.txt")), 0);
  }
}

// A list whose streams hold its text in 16-bit units (as a memo's views do).
class TWideStreamList : public TStringList {
public:
  void LoadFromStream(TStream* stream) override {
    // Only the bytes from the current position to the end are read, two for each unit.
    std::u16string units(static_cast<std::size_t>((stream->Size() - stream->Position()) / 2), u'\0');
    stream->ReadBuffer(units.data(), static_cast<int>(units.size() * 2));
    SetText(AnsiString(UnicodeString(units)));
  }
  void SaveToStream(TStream* stream) const override {
    const UnicodeString text(Text());
    stream->WriteBuffer(text.c_str(), text.Length() * 2);
  }
};

TEST(StringListTest, FilesGoThroughTheStreamsOfTheList) {
  TempDir dir;
  const AnsiString name = dir.File("wide.txt");
  TWideStreamList list;
  list.Add(u8"Ж");
  list.SaveToFile(name);
  std::ifstream in(dir.FilePath("wide.txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Ж is U+0416, stored low byte first. The explicit length of 6 is needed because the literal
  // contains zero bytes.
  EXPECT_EQ(bytes, std::string("\x16\x04\r\0\n\0", 6));
  TWideStreamList back;
  TStrings& asStrings = back;  // reached through the base, as the string-list code does
  asStrings.LoadFromFile(name);
  EXPECT_TRUE(back.Equals(&list));
}

class TPanelItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  int Width = 50;
  void SetWidth(int w) {
    Width = w;
    // Passes this item alone to the collection's Update, where Changed(true) would report the
    // whole collection.
    Changed(false);
  }
  void Assign(TPersistent* source) override {
    if (auto* p = dynamic_cast<TPanelItem*>(source)) {
      Width = p->Width;
      return;
    }
    TCollectionItem::Assign(source);
  }
};

class TPanels : public TOwnedCollection {
public:
  explicit TPanels(TPersistent* owner) : TOwnedCollection(owner, ItemClass<TPanelItem>()) {}
  // Null stands for a change of the whole collection. The pointers are only compared, so an entry
  // may outlive its item.
  std::vector<TCollectionItem*> updates;

protected:
  void Update(TCollectionItem* item) override { updates.push_back(item); }
};

TEST(CollectionTest, AddChangeUpdateAndAssign) {
  TComponent bar(nullptr);
  TPanels panels(&bar);
  auto* first = static_cast<TPanelItem*>(panels.Add());
  auto* second = static_cast<TPanelItem*>(panels.Add());
  EXPECT_EQ(panels.Count(), 2);
  EXPECT_EQ(second->Index(), 1);
  EXPECT_EQ(second->ID(), 1);
  EXPECT_EQ(panels.GetOwner(), &bar);
  EXPECT_EQ(panels.updates, (std::vector<TCollectionItem*>{nullptr, nullptr}));
  panels.updates.clear();

  second->SetWidth(80);  // one item changed
  EXPECT_EQ(panels.updates, (std::vector<TCollectionItem*>{second}));
  panels.updates.clear();

  panels.BeginUpdate();
  first->SetWidth(10);
  // Moves second in front of first, which also decides the order of the widths copied below: 80,
  // then 10.
  second->SetIndex(0);
  panels.EndUpdate();  // one update for everything
  EXPECT_EQ(panels.updates, (std::vector<TCollectionItem*>{nullptr}));
  EXPECT_EQ(panels.Items(0), second);

  TPanels copy(nullptr);
  // The item added here must disappear: Assign replaces the contents, so the count is 2 and not 3.
  copy.Add();
  copy.Assign(&panels);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(static_cast<TPanelItem*>(copy.Items(0))->Width, 80);
  EXPECT_EQ(static_cast<TPanelItem*>(copy.Items(1))->Width, 10);

  delete first;  // an item freed on its own leaves the collection
  EXPECT_EQ(panels.Count(), 1);
  panels.Delete(0);
  EXPECT_EQ(panels.Count(), 0);
  EXPECT_THROW(panels.Items(0), EListError);
}

}  // namespace
