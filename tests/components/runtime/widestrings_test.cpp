/*
 * Checks the wide string lists, the adapters between wide and ANSI lists, the hash table, and
 * their text, stream, file and form formats. Most tests fill a list, turn it into text or bytes,
 * then read that into a second list and compare the two. Tables of rows hold the edge cases: line
 * breaks, quotes, a zero inside the text, byte order marks and cut input. The items helper
 * flattens a list into one string for comparison, and streams are rewound between saving and
 * loading.
 */
#include "components/runtime/KWOStrings.h"
#include "components/runtime/KWOWideStrings.h"

#include "Printers.h"
#include "StringsHolder.h"
#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>

namespace {

// The pointer carries no length, so the text stops at the first unit 0. Rows with a zero inside
// build their string from std::u16string with a length instead.
UnicodeString W(const char16_t* s) { return UnicodeString(s); }

// Joins the items as UTF-8 with a bar between them. An empty list and a list with one empty item
// both give "", so tests where that matters check Count as well.
std::string items(const TKWOWideStrings& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) out += (i ? "|" : "") + list.Get(i).ToUtf8();
  return out;
}

TEST(WideText, SetTextStrRows) {
  // CR, LF and CRLF each end a line, and a break at the very end opens no further item. "a\r\r
  // b\n" gives "a", "" and " b": the second CR closes an empty line, and the final LF only closes
  // " b". A lone CRLF is one empty item, while empty text is none.
  const struct {
    std::u16string text;
    const char* items;
    int count;
  } rows[] = {
      {u"a\r\r b\n", "a|| b", 3},
      {u"a\r\nb\r\n", "a|b", 2},
      {u"a\n\nb", "a||b", 3},
      {u"\r\n", "", 1},
      {u"", "", 0},
      {std::u16string(u"a\nb\0c\nd", 7), "a|b", 2},  // the text ends at a unit 0
  };
  for (const auto& r : rows) {
    TKWOWideStringList list;
    list.SetTextStr(UnicodeString(r.text));
    EXPECT_EQ(items(list), r.items);
    EXPECT_EQ(list.Count(), r.count);
  }
  TKWOWideStringList list;
  // GetTextStr puts CRLF between items whatever break was read, and none after the last one, so
  // "a\nб" comes back as "a\r\nб".
  list.SetTextStr(W(u"a\nб"));
  EXPECT_EQ(list.GetTextStr(), W(u"a\r\nб"));
  // GetText hands over a buffer that the caller must release with KWOWideStrDispose, so it is
  // compared before it is disposed of.
  char16_t* text = list.GetText();
  EXPECT_EQ(KWOWideStrPas(text), W(u"a\r\nб"));
  KWOWideStrDispose(text);
}

TEST(WideText, CommaText) {
  // Rows hold in both directions. A quote inside an item is doubled, and items with a space, comma
  // or quote are enclosed in quotes. An empty item in the middle needs no quotes, but a last or
  // sole one is written as "", because a trailing comma alone reads as no item and empty text as
  // an empty list.
  const struct {
    std::vector<std::u16string> items;
    std::u16string text;
  } rows[] = {
      {{u""}, u"\"\""},
      {{u"a b", u"c"}, u"\"a b\",c"},
      {{u"x\"y", u"1,2", u"ж"}, u"\"x\"\"y\",\"1,2\",ж"},
      {{u"a", u"", u"b"}, u"a,,b"},
      {{u"a", u""}, u"a,\"\""},
      {{}, u""},
  };
  for (const auto& r : rows) {
    TKWOWideStringList list;
    for (const auto& s : r.items) list.Add(UnicodeString(s));
    EXPECT_EQ(list.GetCommaText(), UnicodeString(r.text));
    TKWOWideStringList back;
    back.SetCommaText(UnicodeString(r.text));
    EXPECT_TRUE(back.Equals(&list)) << items(back);
  }
  TKWOWideStringList list;
  // Outside quotes a space separates like a comma, and spaces around a comma add no empty items.
  // The closing quote after d ends that item, so the e right behind it starts a new one.
  list.SetCommaText(W(u"  a , b  c,\"d\"e"));
  EXPECT_EQ(items(list), "a|b|c|d|e");
  // The text ends at a unit 0, wherever it stands.
  const struct {
    std::u16string text;
    const char* items;
    int count;
  } zeros[] = {{std::u16string(u"\0a", 2), "", 0}, {std::u16string(u" \0a", 3), "", 0},
               {std::u16string(u"a,\0b", 4), "a", 1}, {std::u16string(u"a\0,b", 4), "a", 1}};
  // The list still holds the five items from above, so these counts also show that SetCommaText
  // replaces the old contents, even when the new text is empty.
  for (const auto& r : zeros) {
    list.SetCommaText(UnicodeString(r.text));
    EXPECT_EQ(items(list), r.items);
    EXPECT_EQ(list.Count(), r.count);
  }
}

TEST(WideText, DelimitedText) {
  TKWOWideStringList list;
  list.Delimiter = ',';
  list.QuoteChar = '"';
  // The trailing delimiter yields a third, empty item here, whereas SetCommaText drops it: "a,"
  // cut at a zero gives one item in the test above.
  list.SetDelimitedText(AnsiString("a,b,"));
  EXPECT_EQ(items(list), "a|b|");
  // Spaces before the opening quote and around the delimiter are skipped, and the space in "p q"
  // splits it in two. Inside quotes the comma and spaces belong to the item, and a doubled quote
  // stands for one.
  list.SetDelimitedText(AnsiString(" \"x,\"\"y\"\" z\" , p q"));
  EXPECT_EQ(items(list), "x,\"y\" z|p|q");
  EXPECT_EQ(list.GetDelimitedText(), AnsiString("\"x,\"\"y\"\" z\",p,q"));
  // The first quote opens the item, the next two give one quote character, and the one after the
  // comma closes it, leaving "a, with its leading quote. In the last item the doubled quote is
  // again a character, so the text ends before any closing quote.
  list.SetDelimitedText(AnsiString("\"\"\"a,\"b,\"c\"\""));  // a closing quote ends an item; an open one, the text
  EXPECT_EQ(items(list), "\"a,|b|c\"");
  // With StrictDelimiter only the Delimiter splits: spaces stay in the item, at its start too, and
  // GetDelimitedText then writes them without quotes.
  list.StrictDelimiter = true;
  list.SetDelimitedText(AnsiString(" p q;r,s"));
  EXPECT_EQ(items(list), " p q;r|s");
  EXPECT_EQ(list.GetDelimitedText(), AnsiString(" p q;r,s"));
  list.Delimiter = ';';
  list.Clear();
  // One empty item is written as a pair of quotes even in strict mode, which tells it apart from
  // an empty list.
  list.Add(UnicodeString());
  EXPECT_EQ(list.GetDelimitedText(), AnsiString("\"\""));
  list.Clear();
  list.Add(W(u"Жук"));
  EXPECT_EQ(list.GetDelimitedText(), "Жук"_a);
  list.StrictDelimiter = false;
  // The explicit length 6 keeps the zero and what follows it in the argument. The delimiter is
  // still the semicolon set above, so only "a" and "b" come before the zero.
  list.SetDelimitedText(AnsiString(std::string("a;b\0;c", 6)));  // the text ends at a 0 byte
  EXPECT_EQ(items(list), "a|b");
}

TEST(WideList, SortedAddFindAndDuplicates) {
  TKWOWideStringList list;
  // In a sorted list Add returns the place where the item landed: "a" goes in front of "b" and
  // gives 0. A duplicate that is ignored gives -2 and leaves the list as it was.
  list.SetSorted(true);
  EXPECT_EQ(list.Add(W(u"b")), 0);
  EXPECT_EQ(list.Add(W(u"a")), 0);
  EXPECT_EQ(list.Add(W(u"B")), -2);  // ignored: case-insensitive by default
  list.Duplicates = dupError;
  EXPECT_THROW(list.Add(W(u"A")), EStringListError);
  // An accepted duplicate is put next to its equal, so the order still holds.
  list.Duplicates = dupAccept;
  list.Add(W(u"a"));
  EXPECT_EQ(items(list), "a|a|b");
  // Insert and Put name a position themselves, which could break the order, so a sorted list
  // refuses both. Get(3) is one past the end of three items.
  EXPECT_THROW(list.Insert(0, W(u"x")), EStringListError);
  EXPECT_THROW(list.Put(0, W(u"x")), EStringListError);
  EXPECT_THROW(list.Get(3), EStringListError);
  // Caught by hand because the message has to carry the offending index.
  try {
    list.Delete(-1);
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), AnsiString("List index out of bounds (-1)"));
  }
}

// After a case-insensitive sort every item is found, and a sorted add keeps the order.
TEST(WideList, CaseInsensitiveSortAndFindAgree) {
  TKWOWideStringList list;
  for (const char16_t* s : {u"b", u"A", u"c", u"B", u"a", u"Ёж", u"ёлка", u"Z", u"ж"}) list.Add(W(s));
  list.Duplicates = dupAccept;
  list.Sort();
  // Neighbours are compared with the list's own CompareStrings, so equal items such as "b" and "B"
  // may stand in either order.
  for (int i = 1; i < list.Count(); ++i) EXPECT_LE(list.CompareStrings(list.Get(i - 1), list.Get(i)), 0) << i;
  // Upper case hides the order within such pairs and leaves only the order of the letters to
  // check.
  EXPECT_EQ(AnsiString(KWOUnicodeUpper(list.GetCommaText())), "A,A,B,B,C,Z,ЁЖ,ЁЛКА,Ж"_a);
  list.SetSorted(true);
  for (int i = 0; i < list.Count(); ++i) {
    int at;
    // Find may stop at either item of an equal pair, so the text at the found place is compared,
    // not the index.
    EXPECT_TRUE(list.Find(list.Get(i), at)) << list.Get(i).ToUtf8();
    EXPECT_EQ(KWOWideSameText(list.Get(at), list.Get(i)), true);
    EXPECT_GE(list.IndexOf(list.Get(i)), 0);
  }
  list.Add(W(u"y"));
  list.Add(W(u"ЖАБА"));
  for (int i = 1; i < list.Count(); ++i) EXPECT_LE(list.CompareStrings(list.Get(i - 1), list.Get(i)), 0) << i;
  // Exact order follows the code units, so upper and lower case part: Ё is U+0401, Ж U+0416, ж
  // U+0436 and ё U+0451, which puts "ёлка" last although it stood before "ж" when case was
  // ignored.
  list.SetCaseSensitive(true);  // re-sorted in exact order
  EXPECT_EQ(items(list), "A|B|Z|a|b|c|y|Ёж|ЖАБА|ж|ёлка");
}

// CustomSort orders by the caller's comparison of indexes, inside one change notification.
TEST(WideList, CustomSortByIndexComparison) {
  TKWOWideStringList list;
  for (const char16_t* s : {u"ccc", u"a", u"dddd", u"bb", u"e", u"", u"ff"}) list.Add(W(s));
  int changing = 0, changed = 0;
  // The handlers are attached after the items are added, so the counters see the sort alone.
  list.OnChanging = TNotifyEvent::FromFunction([&](TObject*) { ++changing; });
  list.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changed; });
  // Longest first, then in exact order.
  list.CustomSort([](TKWOWideStringList* l, int a, int b) {
    // The comparison gets two indexes and reads the strings through the list. A positive result
    // puts b first: for "a" and "dddd" it is 4 - 1 = 3, so the longer one leads. Equal lengths
    // fall through to the text, which puts "bb" before "ff".
    const UnicodeString x = l->Get(a), y = l->Get(b);
    if (x.Length() != y.Length()) return y.Length() - x.Length();
    return KWOWideCompareText(x, y);
  });
  EXPECT_EQ(items(list), "dddd|ccc|bb|ff|a|e|");
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
}

TEST(WideList, EventsAndNamesValues) {
  TKWOWideStringList list;
  int changing = 0, changed = 0;
  list.OnChanging = TNotifyEvent::FromFunction([&](TObject*) { ++changing; });
  list.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changed; });
  list.Add(W(u"a=1"));
  // The first Add raises one pair of events. The two adds between BeginUpdate and EndUpdate share
  // a second pair, which makes 2 of each.
  list.BeginUpdate();
  list.Add(W(u"b=2"));
  list.Add(W(u"c"));
  list.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(list.GetValue(W(u"B")), W(u"2"));
  EXPECT_EQ(list.GetName(0), W(u"a"));
  // A known name gets its value replaced in place, an empty value removes the whole line, and an
  // unknown name is appended. The line "c" has no name and stays.
  list.SetValue(W(u"a"), W(u"9"));
  list.SetValue(W(u"b"), UnicodeString());
  list.SetValue(W(u"d"), W(u"4"));
  EXPECT_EQ(items(list), "a=9|c|d=4");
  EXPECT_EQ(list.IndexOfName(W(u"D")), 2);
  // Move takes the item out and shifts those between, while Exchange swaps two items and leaves
  // the others where they are.
  list.Move(0, 2);
  EXPECT_EQ(items(list), "c|d=4|a=9");
  list.Exchange(0, 1);
  EXPECT_EQ(items(list), "d=4|c|a=9");
}

TEST(WideList, AssignAndAdapters) {
  TStringList ansi;
  ansi.Add("Жук"_a);
  ansi.Add("b"_a);
  TKWOWideStringList wide;
  wide.Assign(&ansi);
  EXPECT_EQ(items(wide), "Жук|b");
  wide.Add(W(u"日本"));
  TStringList back;
  back.Assign(&wide);
  // An ANSI list holds Windows-1251 only, so each of the two Japanese characters turns into a
  // question mark on the way back.
  EXPECT_EQ(back.CommaText(), "Жук,b,??"_a);

  // The proxy is a view and not a copy: what is added through it appears in the list behind it.
  // The second proxy does the same the other way round, with an ANSI list behind a wide interface.
  TKWOStringsProxy proxy(&wide);
  EXPECT_EQ(proxy.Count(), 3);
  proxy.Add("x"_a);
  EXPECT_EQ(wide.Get(3), W(u"x"));
  TKWOAnsiStringsProxy ansiView(&ansi);
  ansiView.Add(W(u"ё"));
  EXPECT_EQ(ansi.Get(2), "ё"_a);
  EXPECT_EQ(ansiView.Count(), 3);

  // The holder is a component and no string list, so Assign has no conversion for it.
  TKWOStringsHolder other(nullptr);
  EXPECT_THROW(wide.Assign(&other), EConvertError);
}

// Stream bytes -> items, for each mark and for none.
TEST(LoadFromStream, ByteTable) {
  // A mark in the bytes outranks the format field, so several rows set a format that disagrees
  // with their mark. Explicit lengths keep the zero bytes, and literals are split after an escape
  // so that a following "a" is not read as another hex digit. In the UTF-7 row BBY holds the
  // values 1, 1 and 24, six bits each, whose first 16 bits are 0x0416, the letter Ж.
  const struct {
    std::string bytes;
    bool unicode;
    TKWOStringsUnicodeFormat format;
    const char* items;
  } rows[] = {
      {std::string("\xFF\xFE" "a\0\r\0\n\0\x16\x04", 10), true, sufUTF8, "a|Ж"},
      {std::string("\xFE\xFF\0a\0\r\x04\x16", 8), true, sufUTF16LE, "a|Ж"},
      {std::string("\xEF\xBB\xBF" "a\r\n\xD0\x96"), true, sufUTF16LE, "a|Ж"},
      // Illegal UTF-8 after the mark: Windows-1251.
      {std::string("\xEF\xBB\xBF" "a\xC0\x80"), true, sufUTF16LE, "aА\u0402"},
      {std::string("+/v8-+BBY-\r\nb"), true, sufUTF16LE, "Ж|b"},
      // FF FE 00 00: UTF-32 LE (as UTF-16 it would hold nothing).
      {std::string("\xFF\xFE\0\0" "a\0\0\0\n\0\0\0\x00\xF6\x01\x00", 16), true, sufUTF16LE, "a|\U0001F600"},
      {std::string("\0\0\xFE\xFF\0\0\0a\0\x11\0\0", 12), true, sufUTF16LE, "a\uFFFD"},
      // No mark: the format, or Windows-1251 without Unicode.
      {std::string("a\0\x16\x04", 4), true, sufUTF16LE, "aЖ"},
      {std::string("\0a\x04\x16", 4), true, sufUTF16BE, "aЖ"},
      {std::string("a\xC6\r\nb"), false, sufUTF16LE, "aЖ|b"},
      {std::string("\xFF\xFE" "a\xC6"), false, sufUTF16LE, "aЖ"},  // the mark is skipped
      {std::string("a\xD0\x96"), true, sufUTF8, "aЖ"},
      {std::string("A+AH4-"), true, sufUTF7, "A~"},
      // Short and odd streams.
      {std::string(""), true, sufUTF16LE, ""},
      {std::string("\xFF"), true, sufUTF16LE, ""},
      {std::string("\xFF\xFE"), true, sufUTF16LE, ""},
      {std::string("\xFE"), false, sufUTF16LE, "ю"},
      {std::string("\xFF\xFE" "a\0b", 5), true, sufUTF16LE, "a"},
      {std::string("\xEF\xBB"), true, sufUTF8, ""},  // a cut sequence: what came before it
  };
  for (const auto& r : rows) {
    TKWOWideStringList list;
    list.Unicode = r.unicode;
    list.UnicodeFormat = r.format;
    // The old item must be gone after each load, also when the stream is empty or holds nothing
    // but a mark.
    list.Add(W(u"old"));
    TStringStream stream{AnsiString(r.bytes)};
    list.LoadFromStream(&stream);
    EXPECT_EQ(items(list), r.items) << HexBytes(r.bytes);
  }
}

// ["a", "Ж"] -> bytes, per format and mark.
TEST(SaveToStream, GoldenBytes) {
  // CRLF stands between the items and not after the last. With Unicode off both the format and
  // SaveBOM are ignored: the last row asks for UTF-16 with a mark and gets plain Windows-1251.
  const struct {
    bool unicode;
    TKWOStringsUnicodeFormat format;
    bool bom;
    const char* bytes;
  } rows[] = {
      {true, sufUTF16LE, true, "FF FE 61 00 0D 00 0A 00 16 04"},
      {true, sufUTF16LE, false, "61 00 0D 00 0A 00 16 04"},
      {true, sufUTF16BE, true, "FE FF 00 61 00 0D 00 0A 04 16"},
      {true, sufUTF16BE, false, "00 61 00 0D 00 0A 04 16"},
      {true, sufUTF8, true, "EF BB BF 61 0D 0A D0 96"},
      {true, sufUTF8, false, "61 0D 0A D0 96"},
      {true, sufUTF7, true, "2B 2F 76 38 2D 61 0D 0A 2B 42 42 59 2D"},
      {true, sufUTF7, false, "61 0D 0A 2B 42 42 59 2D"},
      {false, sufUTF16LE, true, "61 0D 0A C6"},
  };
  for (const auto& r : rows) {
    TKWOWideStringList list;
    list.Add(W(u"a"));
    list.Add(W(u"Ж"));
    list.Unicode = r.unicode;
    list.UnicodeFormat = r.format;
    list.SaveBOM = r.bom;
    TMemoryStream stream;
    list.SaveToStream(&stream);
    // The view covers the whole stream, so a stray byte at the end fails the comparison too.
    EXPECT_EQ(HexBytes(std::string_view(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()))),
              r.bytes);
    // Saving leaves the position at the end, and loading reads from the current position. The
    // format has to be set again below because rows without a mark give the reader nothing else to
    // go by.
    stream.SetPosition(0);
    TKWOWideStringList back;
    back.Unicode = r.unicode;
    back.UnicodeFormat = r.format;
    back.LoadFromStream(&stream);
    EXPECT_TRUE(back.Equals(&list)) << r.bytes;
  }
  // With neither items nor a mark, nothing at all is written.
  TKWOWideStringList empty;
  empty.SaveBOM = false;
  TMemoryStream stream;
  empty.SaveToStream(&stream);
  EXPECT_EQ(stream.Size(), 0);
}

// A surrogate without its partner is written as U+FFFD, so the file neither ends there nor
// falls back to Windows-1251 when read.
TEST(SaveToStream, Utf8WithUnpairedSurrogates) {
  TKWOWideStringList list;
  list.Unicode = true;
  list.UnicodeFormat = sufUTF8;
  list.SaveBOM = true;
  // The literal is split because a hex escape takes every hex digit that follows, "b" included.
  // The first item has a low half without a high one, the second ends on a high half.
  list.Add(UnicodeString(std::u16string(u"a\xDC00" u"b")));
  list.Add(UnicodeString(std::u16string(u"Ж\xD800")));
  TMemoryStream stream;
  list.SaveToStream(&stream);
  stream.SetPosition(0);
  TKWOWideStringList back;
  back.Unicode = true;
  back.LoadFromStream(&stream);
  EXPECT_EQ(items(back), "a\uFFFDb|Ж\uFFFD");
}

TEST(Files, SaveWritesTheMarkAndLoadsBack) {
  TempDir dir;
  const AnsiString name = dir.Name() + "список.txt"_a;
  TKWOWideStringList list;
  list.Unicode = true;
  list.UnicodeFormat = sufUTF16LE;
  // SaveToFile writes the mark even with SaveBOM off. The field must read false again afterwards,
  // so that a later SaveToStream still follows the caller's choice.
  list.SaveBOM = false;
  list.Add(W(u"Привет"));
  list.SaveToFile(name);
  EXPECT_FALSE(list.SaveBOM);  // restored
  TMemoryStream file;
  file.LoadFromFile(name);
  EXPECT_EQ(HexBytes(std::string_view(static_cast<const char*>(file.Memory()), 2)), "FF FE");
  TKWOWideStringList back;
  back.Unicode = true;
  back.UnicodeFormat = sufUTF8;  // the mark decides
  back.LoadFromFile(name);
  EXPECT_TRUE(back.Equals(&list));
  EXPECT_THROW(back.LoadFromFile(dir.Name() + "missing.txt"_a), EFOpenError);
}

TEST(Files, NamesOutsideWindows1251SaveAndLoad) {
  TempDir dir;
  // Greek and Japanese letters have no place in Windows-1251, so this name survives only if the
  // path stays wide all the way to the file system.
  const std::u16string leaf = u"Ωμέγα-日本-список.txt";
  const UnicodeString name = UnicodeString(dir.Name()) + UnicodeString(leaf.c_str());
  TKWOWideStringList list;
  list.Unicode = true;
  list.Add(W(u"γράμμα"));
  list.SaveToFile(name);
  ASSERT_TRUE(std::filesystem::exists(dir.Path() / std::filesystem::path(leaf)));
  list.Add(W(u"второе"));
  list.SaveToFile(name);  // replaces the file
  TKWOWideStringList back;
  back.Unicode = true;
  back.LoadFromFile(name);
  EXPECT_EQ(items(back), "γράμμα|второе");
  // One entry in the folder means that the second save left neither a helper file nor a copy under
  // another name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
  // A folder that does not exist takes no file, and the error names it.
  try {
    list.SaveToFile(UnicodeString(IncludeTrailingPathDelimiter(dir.Name() + "нет"_a)) + UnicodeString(u"Ω.txt"));
    ADD_FAILURE() << "saved";
  } catch (const EFCreateError& e) {
    // Pos counts from 1 and gives 0 for text that is not found.
    EXPECT_NE(e.Message().Pos(AnsiString("Cannot create file")), 0);
  }
}

TEST(StringArray, OrderFindAndBinaryStream) {
  TKWOWideStringArray array;
  // Unlike the list above, the array tells case apart: "B" (0x42) sorts before "a" (0x61), and
  // looking up "A" finds nothing.
  for (const char16_t* s : {u"b", u"", u"a", u"B"}) array.Add(W(s));
  array.SetSorted(true);
  EXPECT_EQ(items(array), "|B|a|b");
  EXPECT_EQ(array.Add(W(u"a")), -2);
  EXPECT_EQ(array.IndexOf(W(u"b")), 3);
  EXPECT_EQ(array.IndexOf(W(u"A")), -1);
  EXPECT_THROW(array.Put(0, W(u"x")), EStringListError);
  array.SetSorted(false);
  // Index 1 is "B" in the order just made, and its value must follow it through the stream.
  array.SetAssociatedData(1, 0x12345678);
  array.StoreAssociatedData = true;

  TMemoryStream stream;
  array.SaveToBinaryStream(&stream);
  // The 13 bytes are a flag of 1, a count of 4, a length of 4 for the empty string and its value
  // of 4, with numbers stored low byte first.
  EXPECT_EQ(HexBytes(std::string_view(static_cast<const char*>(stream.Memory()), 13)),
            "01 04 00 00 00 00 00 00 00 00 00 00 00");  // flag, count, "" and its value
  stream.SetPosition(0);
  TKWOWideStringArray back;
  // Loading adds to what is there: "kept" remains, and the loaded items are sorted in around it.
  // StoreAssociatedData is not set on this array, as the flag in the stream says that values
  // follow.
  back.Add(W(u"kept"));
  back.SetSorted(true);
  back.LoadFromBinaryStream(&stream);
  EXPECT_EQ(items(back), "|B|a|b|kept");
  EXPECT_TRUE(back.Sorted());
  EXPECT_EQ(back.IndexOf(W(u"kept")), 4);
  EXPECT_EQ(back.AssociatedData(1), 0x12345678);  // "B" keeps its value
  EXPECT_EQ(stream.Position(), stream.Size());

  // Each row breaks one part of the layout, and all of them must end in EReadError. In the fourth
  // the string claims length 5 with two bytes left.
  const std::string bad[] = {
      std::string("\x00\xFF\xFF\xFF\x7F", 5),                        // a count no stream holds
      std::string("\x00\xFF\xFF\xFF\xFF", 5),                        // negative
      std::string("\x02\x00\x00\x00\x00", 5),                        // not a flag
      std::string("\x00\x01\x00\x00\x00\x05\x00\x00\x00" "ab", 11),  // a string past the end
      std::string("\x01\x01\x00\x00\x00\x00\x00\x00\x00\x01", 10),   // a value cut short
  };
  for (const auto& b : bad) {
    TStringStream in{AnsiString(b)};
    TKWOWideStringArray a;
    EXPECT_THROW(a.LoadFromBinaryStream(&in), EReadError) << HexBytes(b);
  }
}

// Form files keep both kinds of list as "Strings"; other values than strings are refused.
TEST(FormFiles, StringsProperty) {
  // The text names the class only by its name, so it has to be registered before reading can
  // create the object.
  RegisterClass(TKWOStringsHolder::StaticClass());
  const char* text =
      "object Holder: TKWOStringsHolder\r\n"
      "  Lines.Strings = (\r\n"
      "    'a'\r\n"
      "    ''\r\n"
      "    #1046'x' + 'y'\r\n"
      "    #26085#26412)\r\n"
      "  Items.Strings = ('one' 'two')\r\n"
      "end\r\n";
  std::unique_ptr<TComponent> form(ReadComponentText(text, nullptr));
  auto* holder = dynamic_cast<TKWOStringsHolder*>(form.get());
  ASSERT_NE(holder, nullptr);
  // A number after # is a UTF-16 code: 1046 is 0x0416, Ж. Codes, quoted pieces and pieces joined
  // by a plus sign make up one item.
  EXPECT_EQ(items(*holder->Lines()), "a||Жxy|日本");
  EXPECT_EQ(items(*holder->Items()), "one|two");
  const std::string written = WriteComponentText(holder);
  // Writing uses one fixed layout: the joined pieces become a single 'xy', and every item gets its
  // own line even where the input had two on one.
  EXPECT_EQ(written,
            "object Holder: TKWOStringsHolder\r\n"
            "  Lines.Strings = (\r\n"
            "    'a'\r\n"
            "    ''\r\n"
            "    #1046'xy'\r\n"
            "    #26085#26412)\r\n"
            "  Items.Strings = (\r\n"
            "    'one'\r\n"
            "    'two')\r\n"
            "end\r\n");
  std::unique_ptr<TComponent> again(ReadComponentText(written, nullptr));
  EXPECT_TRUE(static_cast<TKWOStringsHolder*>(again.get())->Lines()->Equals(holder->Lines()));
  // A long item is written in joined pieces; one beyond Windows-1251 in a later piece survives.
  holder->Lines()->Clear();
  holder->Lines()->Add(UnicodeString(std::u16string(200, u'x') + u"日本"));
  again.reset(ReadComponentText(WriteComponentText(holder), nullptr));
  EXPECT_TRUE(static_cast<TKWOStringsHolder*>(again.get())->Lines()->Equals(holder->Lines()));

  // A number, a boolean behind a valid string, and a list without its closing parenthesis.
  for (const char* bad : {"object H: TKWOStringsHolder\r\n  Lines.Strings = (1)\r\nend\r\n",
                          "object H: TKWOStringsHolder\r\n  Lines.Strings = ('a' True)\r\nend\r\n",
                          "object H: TKWOStringsHolder\r\n  Lines.Strings = ('a'\r\nend\r\n"}) {
    EXPECT_THROW(ReadComponentText(bad, nullptr), EReadError) << bad;
  }
  // An empty list is not written.
  TKWOStringsHolder empty(nullptr);
  empty.SetName("Empty");
  EXPECT_EQ(WriteComponentText(&empty), "object Empty: TKWOStringsHolder\r\nend\r\n");
}

TEST(HashTable, AddFindRemoveGrowAndClone) {
  TKWOStringHashTable table;
  for (int i = 0; i < 100; ++i) table.Add(UnicodeString(IntToStr(i)), UnicodeString(IntToStr(i * i)));
  EXPECT_EQ(table.Count(), 100);
  // The table has grown to 128 buckets for 100 entries, and lookups must still find keys added
  // before it grew.
  EXPECT_EQ(table.BucketCount(), 128);
  EXPECT_EQ(table.Find(W(u"7")), W(u"49"));
  EXPECT_TRUE(table.Remove(W(u"7")));
  EXPECT_FALSE(table.HasKey(W(u"7")));
  EXPECT_FALSE(table.Remove(W(u"7")));
  // The key exists, so its value is replaced and the count stays at 99 after the one removal.
  table.SetOrAdd(W(u"8"), W(u"eight"));
  EXPECT_EQ(table.Find(W(u"8")), W(u"eight"));
  EXPECT_EQ(table.Count(), 99);
  int walked = 0;
  TKWOStringHashIterator it;
  for (TKWOStringHashNode* n = table.IteratorMoveFirst(it); n; n = table.IteratorMoveNext(it)) ++walked;
  EXPECT_EQ(walked, 99);
  // Two walks at once: each sees every entry.
  int pairs = 0;
  // The position of a walk lives in its iterator and not in the table, so an inner walk does not
  // disturb the outer: 99 times 99 pairs.
  TKWOStringHashIterator inner;
  for (TKWOStringHashNode* n = table.IteratorMoveFirst(it); n; n = table.IteratorMoveNext(it))
    for (TKWOStringHashNode* m = table.IteratorMoveFirst(inner); m; m = table.IteratorMoveNext(inner)) ++pairs;
  EXPECT_EQ(pairs, 99 * 99);
  std::unique_ptr<TKWOStringHashTable> copy(table.Clone());
  // Removing the entry the walk stands on skips nothing, for this walk and for another standing on it.
  int removed = 0;
  TKWOStringHashIterator twin;
  copy->IteratorMoveFirst(twin);
  for (TKWOStringHashNode* n = copy->IteratorMoveFirst(it); n; n = copy->IteratorMoveNext(it)) {
    ++removed;
    // Both iterators stand on the same node here. Remove frees it, so n is not used after that
    // call, and each iterator then has to move on by itself.
    EXPECT_EQ(twin.Node(), n);
    copy->Remove(n->Key);
    copy->IteratorMoveNext(twin);
  }
  EXPECT_EQ(removed, 99);
  EXPECT_EQ(copy->Count(), 0);
  // Nor does removing the entry after it as well.
  copy.reset(table.Clone());
  for (TKWOStringHashNode* n = copy->IteratorMoveFirst(it); n; n = copy->IteratorMoveNext(it)) {
    // The key is copied first because n is gone after the first Remove. The empty string can stand
    // for no follower, since the keys here are all numbers.
    const UnicodeString next = n->Next ? n->Next->Key : UnicodeString();
    copy->Remove(n->Key);
    if (!next.IsEmpty()) copy->Remove(next);
  }
  EXPECT_EQ(copy->Count(), 0);
  // A walk whose table is freed ends.
  copy.reset(table.Clone());
  copy->IteratorMoveFirst(it);
  copy.reset();
  // The iterator belonged to the freed copy. Moving it, here through another table, must give null
  // and not touch the freed nodes.
  EXPECT_EQ(table.IteratorMoveNext(it), nullptr);
  copy.reset(table.Clone());
  EXPECT_EQ(copy->Count(), 99);
  EXPECT_EQ(copy->Find(W(u"8")), W(u"eight"));

  // True makes the table own its objects and free them. Cloning it is refused, since two tables
  // would then free the same object.
  TKWOStringHashTable owning(true);
  owning.Add(W(u"x"), W(u""), new TObject());
  owning.SetOrAdd(W(u"x"), W(u"y"), new TObject());  // the old object is freed
  try {
    owning.Clone();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), AnsiString("This operation requires TKWOStringHashTable.OwnItems=false."));
  }
  TKWOStringHashTable shared;
  // A table made without the flag does not own its objects, so it may point at a local variable.
  // Merging or assigning it into the owning table would have that variable freed.
  shared.Add(W(u"o"), W(u""), &owning);
  EXPECT_THROW(owning.Merge(shared), Exception);  // would free an object it does not own
  // Refused before anything changes: the owning table keeps its entries.
  EXPECT_THROW(owning.Assign(shared), Exception);
  EXPECT_EQ(owning.Count(), 1);
  EXPECT_EQ(owning.Find(W(u"x")), W(u"y"));
}

}  // namespace
