// The text store: the block array, loading and saving, InsertBuf, the deferred shifts of start
// positions and first lines, collapsible blocks, and the checker itself.
#include "tests/components/memo/MemoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

using Pars = std::vector<std::u16string>;

// ---- TDynArray2 ------------------------------------------------------------------------------------

TEST(DynArray2, BlocksAndBounds) {
  TDynArray2 array(18, 32);
  EXPECT_EQ(array.PerBlock(), 1024);
  array.SetCount(-3);
  EXPECT_EQ(array.Count(), 0);
  array.SetCapacity(0);
  EXPECT_EQ(array.Capacity(), 1024);
  const char record[18] = "seventeen chars!";
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(array.Add(record), i);
  EXPECT_EQ(array.Capacity(), 2048);
  void* first = array.GetPointer(0);
  array.SetCount(5000);  // growing never moves a record
  EXPECT_EQ(array.GetPointer(0), first);
  EXPECT_EQ(std::string(static_cast<const char*>(array.GetPointer(1999))), record);
  try {
    array.GetPointer(5000);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), AnsiString("List index out of bounds"));
  }
  EXPECT_THROW(array.GetPointer(-1), EListError);
}

// ---- Loading ---------------------------------------------------------------------------------------

struct LoadCase {
  const char* name;
  std::u16string text;
  Pars pars;
  TqdBreakKind kind;
  bool replaceNulls = false;
  bool discardTrailing = false;
};

TEST(ParagraphsListLoad, BreakKindsNulsAndBlanks) {
  const LoadCase cases[] = {
      {"empty", u"", {u""}, psbCRLF},
      {"CR LF", u"a\r\nb", {u"a", u"b"}, psbCRLF},
      {"LF CR", u"a\n\rb", {u"a", u"b"}, psbLFCR},
      {"CR CR", u"a\r\rb", {u"a", u"", u"b"}, psbCR},
      {"LF LF", u"a\n\nb", {u"a", u"", u"b"}, psbLF},
      // A skipped second half clears the pair memory: the blank line stays.
      {"CR LF CR LF", u"a\r\n\r\nb", {u"a", u"", u"b"}, psbCRLF},
      {"LF CR LF CR", u"a\n\r\n\rb", {u"a", u"", u"b"}, psbLFCR},
      {"CR LF LF", u"a\r\n\nb", {u"a", u"", u"b"}, psbLF},
      {"break at the end", u"a\r\n", {u"a", u""}, psbCRLF},
      {"a 0 ends the text", std::u16string(u"ab\0cd", 5), {u"ab"}, psbCRLF},
      {"a 0 replaced", std::u16string(u"ab\0cd", 5), {u"ab?cd"}, psbCRLF, true},
      {"trailing blanks", u"a  \t\r\n b \r\n", {u"a", u" b", u""}, psbCRLF, false, true},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestMemo t;
    EXPECT_EQ(LoadText(t.Memo, c.text, c.replaceNulls, c.discardTrailing, u'?'), c.kind);
    EXPECT_EQ(Paragraphs(*t.List()), c.pars);
    int chars = 0;
    for (const auto& p : c.pars) chars += static_cast<int>(p.size()) + 2;
    EXPECT_EQ(t.List()->CharCount(), chars - 2);
    EXPECT_EQ(StoreFault(*t.List()), "");
  }
}

TEST(ParagraphsListLoad, AZeroLeavesTheStreamAfterIt) {
  TTestMemo t;
  TStringStream stream(AnsiString(Utf16Bytes(std::u16string(u"ab\0cd", 5))));
  TqdBreakKind kind;
  t.List()->LoadFromStream(&stream, false, kind, nullptr, 300, false, 0);
  EXPECT_EQ(stream.Position(), 6);
  // A replacement of 0 is no replacement: the text still ends there.
  TStringStream again(AnsiString(Utf16Bytes(std::u16string(u"ab\0cd", 5))));
  t.List()->LoadFromStream(&again, true, kind, nullptr, 300, false, 0);
  EXPECT_EQ(Paragraphs(*t.List()), Pars{u"ab"});
}

TEST(ParagraphsListLoad, AnOddLastByteIsIgnored) {
  TTestMemo t;
  TStringStream stream(AnsiString(Utf16Bytes(u"ab") + "\x41"));
  TqdBreakKind kind;
  t.List()->LoadFromStream(&stream, false, kind, nullptr, 300, false, 0);
  EXPECT_EQ(Paragraphs(*t.List()), Pars{u"ab"});
}

TEST(ParagraphsListLoad, ResetsTheFormatRange) {
  TTestMemo t;
  LoadText(t.Memo, u"a\r\nb\r\nc");
  TParagraphsList* l = t.List();
  EXPECT_EQ(l->Count(), 3);
  EXPECT_EQ(l->LineCount(), 3);
  EXPECT_EQ(l->VisibleLineCount(), 3);
  EXPECT_EQ(l->UnformattedFrom(), 0);
  EXPECT_EQ(l->UnformattedTo(), 2);  // the last paragraph, not one past it
  EXPECT_EQ(l->FirstModPar(), 0);
  EXPECT_EQ(l->LastModPar(), 2);
  EXPECT_EQ(l->LastOkPar(), -1);
  EXPECT_FALSE(l->Editing());
}

TEST(ParagraphsListLoad, LongParagraphsAndBufferBoundaries) {
  // One paragraph longer than a load buffer, then breaks that straddle the buffer boundaries.
  std::u16string text(70000, u'x');
  text += u"\r\n";
  std::vector<std::u16string> expected{std::u16string(70000, u'x')};
  for (int i = 0; i < 30000; ++i) {
    std::u16string p = u"p" + std::u16string(static_cast<std::size_t>(i % 13), u'y');
    expected.push_back(p);
    text += p;
    text += i % 3 ? u"\r\n" : u"\n";
  }
  expected.push_back(u"");
  TTestMemo t;
  LoadText(t.Memo, text);
  EXPECT_EQ(Paragraphs(*t.List()), expected);
  EXPECT_TRUE(t.List()->ParAt(0)->HasExtra());  // the length needs the extension
  EXPECT_GE(t.List()->TextBlockCount(), 2);
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(ParagraphsListLoad, CodesGiveTheStartStyles) {
  TTestMemo t;
  t.List()->SetStaticFormat(true);
  LoadText(t.Memo,
           u"a\x02"
           u"b\r\nc\x15\r\nd\x02\x15");
  EXPECT_EQ(GetStartAttrib(t.List()->ParAt(0)), 0);
  EXPECT_EQ(GetStartAttrib(t.List()->ParAt(1)), qfsBold);
  EXPECT_EQ(GetStartAttrib(t.List()->ParAt(2)), qfsBold | qfsUnderline);
  EXPECT_EQ(StoreFault(*t.List()), "");
  // Without StaticFormat the codes are plain characters and no style is kept.
  TTestMemo plain;
  LoadText(plain.Memo, u"a\x02\r\nb");
  EXPECT_EQ(GetStartAttrib(plain.List()->ParAt(1)), 0);
  EXPECT_EQ(ParText(*plain.List(), 0), u"a\x02");
}

TEST(ParagraphsListLoad, ProgressComesFromTheTickSource) {
  TTestMemo t;
  std::uint32_t now = 0;
  t.Memo.SetTickSource([&now] { return now += 100; });
  std::vector<int> reports;
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"line\r\n";
  TStringStream stream(AnsiString(Utf16Bytes(text)));
  TqdBreakKind kind;
  t.List()->LoadFromStream(&stream, false, kind, TqdProgressProc::FromFunction([&](int p) { reports.push_back(p); }),
                           250, false, 0);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.back(), 100);
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]);
}

// ---- Saving ------------------------------------------------------------------------------------------

std::u16string Saved(TQuendaMemoCore& memo, bool optimize, TQuendaLineBreak brk, bool discard) {
  TStringStream stream;
  memo.Paragraphs()->SaveToStream(&stream, optimize, brk, nullptr, 300, discard);
  const std::string bytes = stream.DataString().Bytes();
  std::u16string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    out +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return out;
}

TEST(ParagraphsListSave, BreaksBlanksAndCodePairs) {
  TTestMemo t;
  LoadText(t.Memo, u"a \r\nb\t\r\nc");
  EXPECT_EQ(Saved(t.Memo, false, pbCRLF, false), u"a \r\nb\t\r\nc");
  EXPECT_EQ(Saved(t.Memo, false, pbLFCR, false), u"a \n\rb\t\n\rc");
  EXPECT_EQ(Saved(t.Memo, false, pbCR, true), u"a\rb\rc");
  EXPECT_EQ(Saved(t.Memo, false, pbLF, false), u"a \nb\t\nc");

  TTestMemo codes;
  codes.List()->SetStaticFormat(true);
  LoadText(codes.Memo,
           u"\x02\x02x\r\n\x02"
           u"a\x02\r\n\x02\x01\x02y\r\n\x02\x02\x02z");
  EXPECT_EQ(Saved(codes.Memo, true, pbCRLF, false),
            u"x\r\n\x02"
            u"a\x02\r\n\x01y\r\n\x02z");
  EXPECT_EQ(Saved(codes.Memo, false, pbCRLF, false),
            u"\x02\x02x\r\n\x02"
            u"a\x02\r\n\x02\x01\x02y\r\n\x02\x02\x02z");
}

// ---- InsertBuf -------------------------------------------------------------------------------------------

struct SpliceCase {
  const char* name;
  std::u16string text;
  int from, to;
  std::u16string buffer;
  Pars pars;
  bool discard = false;
};

TEST(ParagraphsListInsert, SplicesText) {
  const SpliceCase cases[] = {
      {"insert", u"abc", 1, 1, u"X", {u"aXbc"}},
      {"delete", u"abc", 1, 2, u"", {u"ac"}},
      {"replace", u"abc", 0, 3, u"xyz!", {u"xyz!"}},
      {"delete a break", u"ab\r\ncd", 2, 4, u"", {u"abcd"}},
      {"across paragraphs", u"ab\r\ncd\r\nef", 1, 9, u"", {u"af"}},
      {"across, with text", u"ab\r\ncd\r\nef", 1, 9, u"123", {u"a123f"}},
      {"between CR and LF", u"ab\r\ncd", 3, 3, u"X", {u"abX", u"cd"}},
      {"one break", u"abc", 1, 1, u"X\r\nY", {u"aX", u"Ybc"}},
      {"four break kinds", u"abc", 1, 2, u"1\n2\r3\n\r4\r\n5", {u"a1", u"2", u"3", u"4", u"5c"}},
      {"breaks across", u"ab\r\ncd\r\nef", 1, 5, u"1\r\n2\r\n3\r\n4", {u"a1", u"2", u"3", u"4d", u"ef"}},
      {"at the end", u"ab", 2, 2, u"\r\n", {u"ab", u""}},
      {"into the empty text", u"", 0, 0, u"x\r\ny", {u"x", u"y"}},
      {"everything", u"ab\r\ncd", 0, 6, u"", {u""}},
      {"blank line, blanks before go", u"ab  ", 4, 4, u"\r\n", {u"ab", u""}, true},
      {"pieces lose trailing blanks", u"ab", 2, 2, u"x  \r\ny \t", {u"abx", u"y"}, true},
      {"text follows: the last piece keeps them", u"abcd", 2, 2, u"x  ", {u"abx  cd"}, true},
  };
  for (const SpliceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestMemo t;
    LoadText(t.Memo, c.text);
    const int before = t.List()->CharCount();
    TQuendaNavigatorU start(&t.Memo), stop(&t.Memo);
    start.SetPos(c.from);
    stop.SetPos(c.to);
    const std::u16string buffer = c.buffer;
    int charDelta = 0, lineDelta = 0;
    bool dyns = false;
    t.List()->InsertBuf(buffer.c_str(), &start, &stop, c.discard, true, charDelta, lineDelta, dyns);
    EXPECT_EQ(Paragraphs(*t.List()), c.pars);
    EXPECT_EQ(t.List()->CharCount() - before, charDelta);
    EXPECT_EQ(StoreFault(*t.List()), "");
    // The stop navigator stands at the end of the inserted text, the start one at its start.
    EXPECT_LE(start.Pos(), stop.Pos());
    EXPECT_TRUE(t.List()->Editing());
  }
}

TEST(ParagraphsListInsert, NavigatorsAfterTheSplice) {
  TTestMemo t;
  LoadText(t.Memo, u"abc\r\ndef");
  TQuendaNavigatorU start(&t.Memo), stop(&t.Memo), behind(&t.Memo), before(&t.Memo);
  start.SetPos(1);
  stop.SetPos(1);
  behind.SetPos(6);
  behind.GetParNb();
  before.SetPos(0);
  before.GetParNb();
  const std::u16string buffer = u"X\r\nYY";
  int charDelta, lineDelta;
  bool dyns;
  t.List()->InsertBuf(buffer.c_str(), &start, &stop, false, true, charDelta, lineDelta, dyns);
  EXPECT_EQ(start.Pos(), 1);
  EXPECT_EQ(stop.GetParNb(), 1);
  EXPECT_EQ(stop.GetOffset(), 2);
  EXPECT_EQ(stop.GetParLine(), 0);
  EXPECT_EQ(stop.GetDynNb(), 0);
  EXPECT_EQ(charDelta, 5);
  EXPECT_EQ(lineDelta, 1);
  // A navigator behind the change keeps its position and no stale paragraph; one before keeps both.
  EXPECT_FALSE(behind.ParKnown());
  EXPECT_EQ(behind.Pos(), 6);
  EXPECT_TRUE(before.ParKnown());
  behind.SetPos(behind.Pos() + charDelta);
  EXPECT_EQ(behind.GetParNb(), 2);
  EXPECT_EQ(behind.GetText(), u'e');
}

TEST(ParagraphsListInsert, RestoringCodes) {
  TTestMemo t;
  t.List()->SetStaticFormat(true);
  // Deleting a bold code with the text after it keeps the following text bold.
  LoadText(t.Memo,
           u"a\x02"
           u"bc\x02"
           u"d");
  Splice(t.Memo, 1, 3, u"");
  EXPECT_EQ(ParText(*t.List(), 0),
            u"a\x02"
            u"c\x02"
            u"d");
  // Every differing bit gets its code back, in the order underline, italic, bold, highlight,
  // alternate font.
  LoadText(t.Memo, u"x\x02\x01\x15\x03\x04y");
  Splice(t.Memo, 1, 6, u"Z");
  EXPECT_EQ(ParText(*t.List(), 0), u"xZ\x15\x01\x02\x03\x04y");
  EXPECT_EQ(StoreFault(*t.List()), "");
  // Without restoring, a code inserted alone changes the style of everything after it, and the
  // cached start styles of the later paragraphs follow.
  LoadText(t.Memo, u"ab\r\ncd\r\nef");
  Splice(t.Memo, 1, 1, u"\x02", false, false);
  EXPECT_EQ(GetStartAttrib(t.List()->ParAt(1)), qfsBold);
  EXPECT_EQ(GetStartAttrib(t.List()->ParAt(2)), qfsBold);
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(ParagraphsListInsert, AttributesAndLines) {
  TTestMemo t;
  LoadText(t.Memo, u"aaaa bbbb cccc dddd");
  t.Memo.SetClientWidth(8 + 8 + 70);  // two words a line: 10 characters of 7 pixels
  FormatAll(t.Memo);
  ParInfo* par = t.List()->ParAt(0);
  ASSERT_EQ(GetLineCount(par), 2);
  DynInfoRec attr;
  attr.Flags = 0x80;
  attr.Offset = 12;
  SetParDyns(par, &attr, 1);
  // The modification range closed, as the model's EndModifications leaves it.
  t.List()->SetLastModPar(-1);
  t.List()->SetFirstModPar(t.List()->Count());
  // An insertion before the attribute moves it and the line after the edit line.
  TQuendaNavigatorU start(&t.Memo), stop(&t.Memo);
  start.SetPos(2);
  stop.SetPos(2);
  int charDelta, lineDelta;
  bool dyns;
  t.List()->InsertBuf(u"XY", &start, &stop, false, true, charDelta, lineDelta, dyns);
  EXPECT_FALSE(dyns);
  EXPECT_EQ(lineDelta, 0);
  EXPECT_EQ(GetDynArray(par)[0].Offset, 14);
  LineInfo scratch;
  EXPECT_EQ(GetParLine(par, 1, scratch).Start, 12);
  EXPECT_TRUE(t.List()->AllDone());
  // A deletion over the attribute removes it and drops the lines after the edit line.
  start.SetPos(1);
  stop.SetPos(16);
  t.List()->InsertBuf(u"", &start, &stop, false, true, charDelta, lineDelta, dyns);
  EXPECT_TRUE(dyns);
  EXPECT_EQ(GetDynCount(par), 0);
  EXPECT_EQ(lineDelta, -1);
  EXPECT_FALSE(t.List()->AllDone());
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(ParagraphsListInsert, TextTooLongLeavesTheStoreUnchanged) {
  TTestMemo t;
  LoadText(t.Memo, u"abc\r\ndef");
  TParagraphsList* l = t.List();
  const int realCount = l->CharCount();
  const int lastModPar = l->LastModPar();
  l->SetCharCount(INT_MAX - 100);  // as if the text were that long
  TQuendaNavigatorU start(&t.Memo), stop(&t.Memo);
  start.SetPos(1);
  stop.SetPos(2);
  const std::u16string buffer(200, u'x');
  int charDelta, lineDelta;
  bool dyns;
  try {
    l->InsertBuf(buffer.c_str(), &start, &stop, false, true, charDelta, lineDelta, dyns);
    FAIL();
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), AnsiString("Text too long"));
  }
  EXPECT_EQ(l->CharCount(), INT_MAX - 100);
  l->SetCharCount(realCount);
  EXPECT_EQ(Paragraphs(*l), (Pars{u"abc", u"def"}));
  EXPECT_EQ(l->LastModPar(), lastModPar);
  EXPECT_EQ(StoreFault(*l), "");
}

TEST(ParagraphsListInsert, ScatteredEditsKeepPositionsAndLines) {
  // Thousands of paragraphs over several blocks, edited at scattered places: every start
  // position and first line read stays what a full recount gives.
  TTestMemo t;
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += u"paragraph\r\n";
  LoadText(t.Memo, text);
  std::mt19937 rng(7);
  for (int step = 0; step < 300; ++step) {
    const int pos = static_cast<int>(rng() % static_cast<unsigned>(t.List()->CharCount() + 1));
    switch (rng() % 4) {
      case 0: Splice(t.Memo, pos, pos, u"x"); break;
      case 1: Splice(t.Memo, pos, pos, u"\r\n"); break;
      case 2: Splice(t.Memo, pos, std::min(pos + 13, t.List()->CharCount()), u""); break;
      default: Splice(t.Memo, pos, pos, u"ab\r\ncd\r\n"); break;
    }
    ASSERT_EQ(StoreFault(*t.List()), "") << step;
  }
}

// A position's paragraph on uneven text (where the proportional estimate lands far off) is the
// last one starting at or before it, also after edits that leave shifts pending, and costs a
// logarithmic number of reads of start positions.
TEST(ParagraphsListLookup, ParFromPosReadsLogarithmicallyManyRecords) {
  struct TShape {
    const char* Name;
    int Pars;
    int Long;  // paragraphs of 200 characters first; 20 after them
    int Huge;  // characters of the first paragraph, when above 0
  };
  for (const TShape& shape : {TShape{"half long", 20000, 10000, 0}, TShape{"huge first", 20000, 0, 300000}}) {
    TTestMemo t;
    std::u16string text;
    for (int i = 0; i < shape.Pars; ++i) {
      const int length = i == 0 && shape.Huge ? shape.Huge : (i < shape.Long ? 200 : 20);
      text.append(static_cast<std::size_t>(length), u'a');
      if (i + 1 < shape.Pars) text += u"\r\n";
    }
    LoadText(t.Memo, text);
    Splice(t.Memo, 7, 7, u"xyz\r\n");  // a shift pending behind the edit
    TParagraphsList& l = *t.List();
    std::vector<int> starts;
    for (int i = 0; i < l.Count(); ++i) starts.push_back(l.ParStartPos(i));
    int bound = 3;
    for (int n = l.Count(); n > 1; n /= 2) bound += 3;
    std::mt19937 rng(3);
    for (int k = 0; k < 2000; ++k) {
      const int pos = k < 4 ? std::vector<int>{0, 1, l.CharCount(), l.CharCount() + 5}[static_cast<std::size_t>(k)]
                            : static_cast<int>(rng() % static_cast<unsigned>(l.CharCount() + 1));
      const int expected =
          pos <= 0 ? 0 : static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
      ASSERT_EQ(l.ParFromPos(pos), expected) << shape.Name << " at " << pos;
      ASSERT_LE(l.LastLookupReads(), bound) << shape.Name << " at " << pos;
    }
  }
}

// ---- Collapsible blocks --------------------------------------------------------------------------------

namespace {

void Load10(TTestMemo& t) { LoadText(t.Memo, u"0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9"); }

std::vector<int> FirstLines(const TParagraphsList& l) {
  std::vector<int> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l.ParFirstLine(i));
  return out;
}

}  // namespace

TEST(ParagraphsListBlocks, NestedFoldingCounts) {
  TTestMemo t;
  Load10(t);
  TParagraphsList* l = t.List();
  l->MakeCollapsibleBlock(2, 7);
  l->MakeCollapsibleBlock(3, 5);
  EXPECT_EQ(qdsGetParLevel(l->ParAt(4)), 2);
  EXPECT_EQ(StoreFault(*l), "");
  // The inner block: its first paragraph stays as the folding line.
  EXPECT_TRUE(l->CollapseExpandPar(3, 2, true, 2));
  EXPECT_EQ(l->VisibleLineCount(), 8);
  EXPECT_EQ(FirstLines(*l), (std::vector<int>{0, 1, 2, 3, 4, 4, 4, 5, 6, 7}));
  EXPECT_EQ(StoreFault(*l), "");
  // The outer one hides the inner folding line too.
  EXPECT_TRUE(l->CollapseExpandBlock(2, 1, true));
  EXPECT_EQ(l->VisibleLineCount(), 5);
  EXPECT_EQ(FirstLines(*l), (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 3, 3, 4}));
  EXPECT_EQ(StoreFault(*l), "");
  // Expanding the outer block leaves the inner one collapsed.
  EXPECT_TRUE(l->CollapseExpandBlock(2, 1, false));
  EXPECT_EQ(l->VisibleLineCount(), 8);
  EXPECT_TRUE(l->ParAt(4)->States & qdpHidden);
  EXPECT_FALSE(l->ParAt(3)->States & qdpHidden);
  EXPECT_FALSE(l->CollapseExpandBlock(2, 1, false));
  EXPECT_EQ(l->ModVisibleLines(), -2);
  EXPECT_EQ(l->LineCount(), 10);
  // Removing the inner block shows its paragraphs.
  l->RemoveCollapsibleBlock(4);
  EXPECT_EQ(qdsGetParLevel(l->ParAt(4)), 1);
  EXPECT_EQ(l->VisibleLineCount(), 10);
  EXPECT_EQ(StoreFault(*l), "");
}

TEST(ParagraphsListBlocks, NoBlockBeyondLevel31) {
  TTestMemo t;
  Load10(t);
  TParagraphsList* l = t.List();
  for (int i = 0; i < 31; ++i) l->MakeCollapsibleBlock(1, 8);
  EXPECT_EQ(qdsGetParLevel(l->ParAt(5)), 31);
  EXPECT_EQ(StoreFault(*l), "");
  // A 32nd level would not fit its five bits: nothing changes.
  l->MakeCollapsibleBlock(1, 8);
  l->MakeCollapsibleBlock(4, 6);
  EXPECT_EQ(qdsGetParLevel(l->ParAt(5)), 31);
  EXPECT_EQ(qdsGetParLevel(l->ParAt(9)), 0);
  EXPECT_EQ(StoreFault(*l), "");
  // The same for first equal to last.
  l->MakeCollapsibleBlock(9, 9);
  EXPECT_EQ(qdsGetParLevel(l->ParAt(9)), 0);
  // Deep levels collapse and expand.
  EXPECT_TRUE(l->CollapseExpandPar(5, 1, true, 31));
  EXPECT_EQ(l->VisibleLineCount(), 3);
  EXPECT_TRUE(l->CollapseExpandPar(5, 1, false, 31));
  EXPECT_EQ(l->VisibleLineCount(), 10);
  EXPECT_EQ(StoreFault(*l), "");
}

TEST(ParagraphsListBlocks, EditsKeepBlocksConsistent) {
  TTestMemo t;
  Load10(t);
  TParagraphsList* l = t.List();
  l->MakeCollapsibleBlock(2, 7);
  l->MakeCollapsibleBlock(3, 5);
  l->CollapseExpandPar(3, 2, true, 2);
  // An edit in a hidden paragraph expands the blocks around it first.
  Splice(t.Memo, l->ParStartPos(4), l->ParStartPos(4), u"x\r\ny");
  EXPECT_EQ(l->VisibleLineCount(), l->LineCount());
  EXPECT_EQ(StoreFault(*l), "");
  // Deleting from inside the outer block through the inner block's start.
  Splice(t.Memo, l->ParStartPos(2) + 1, l->ParStartPos(4), u"");
  EXPECT_EQ(StoreFault(*l), "");
  // Deleting everything from a block's start to past its end.
  Splice(t.Memo, l->ParStartPos(1), l->ParStartPos(9), u"");
  EXPECT_EQ(StoreFault(*l), "");
  for (int i = 0; i < l->Count(); ++i) EXPECT_EQ(qdsGetParLevel(l->ParAt(i)), 0) << i;
}

// Folding a block early in a long text widens the modification range over the block alone; the
// paragraphs behind it keep their flags and move by the lines hidden or shown.
TEST(ParagraphsListBlocks, FoldingWidensTheRangeOverTheBlockOnly) {
  TTestMemo t;
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += u"line\r\n";
  LoadText(t.Memo, text);
  TParagraphsList* l = t.List();
  l->MakeCollapsibleBlock(100, 110);
  for (bool collapse : {true, false}) {
    SCOPED_TRACE(collapse);
    l->SetFirstModLine(l->LineCount());
    l->SetFirstModPar(l->Count());
    l->SetLastModPar(-1);
    EXPECT_TRUE(l->CollapseExpandBlock(100, 1, collapse));
    EXPECT_EQ(l->FirstModPar(), 100);
    EXPECT_EQ(l->LastModPar(), 110);
    EXPECT_EQ(l->ParFirstLine(111), collapse ? 101 : 111);
    EXPECT_EQ(l->ParFirstLine(4000), collapse ? 3990 : 4000);
    EXPECT_EQ(StoreFault(*l), "");
  }
}

// ---- Columns -----------------------------------------------------------------------------------

TEST(ParagraphsListColumns, TabsAndCodes) {
  TTestMemo t;
  LoadText(t.Memo,
           u"a\tb\x02"
           u"c");
  const ParInfo* par = t.List()->ParAt(0);
  struct Case {
    int offset, tab, col, colCodes;
  };
  for (const Case& c : {Case{0, 4, 0, 0}, Case{1, 4, 1, 1}, Case{2, 4, 4, 4}, Case{3, 4, 5, 5}, Case{4, 4, 6, 5},
                        Case{5, 4, 7, 6}, Case{9, 4, 7, 6}, Case{2, 0, 2, 2}}) {
    EXPECT_EQ(OffsetToCol(par, c.offset, c.tab, false), c.col) << c.offset;
    EXPECT_EQ(OffsetToCol(par, c.offset, c.tab, true), c.colCodes) << c.offset;
  }
  // The first character whose column would pass col: inside the tab, the tab itself.
  EXPECT_EQ(ColToOffset(par, 2, 4, false), 1);
  EXPECT_EQ(ColToExtra(par, 2, 4, false), 1);
  EXPECT_EQ(ColToOffset(par, 5, 4, true), 4);  // the code takes no column
  EXPECT_EQ(ColToOffset(par, 40, 4, false), 5);
  EXPECT_EQ(ColToExtra(par, 40, 4, false), 33);
}

// ---- The checker --------------------------------------------------------------------------------------------

TEST(ParagraphsListCheck, ReportsTheFirstBrokenRule) {
  TTestMemo t;
  LoadText(t.Memo, u"ab\r\ncd");
  TParagraphsList* l = t.List();
  EXPECT_EQ(StoreFault(*l), "");
  l->SetCharCount(5);
  EXPECT_EQ(StoreFault(*l).substr(0, 11), "Error 5 in ");
  l->SetCharCount(6);
  l->SetVisibleLineCount(3);
  EXPECT_EQ(StoreFault(*l).substr(0, 11), "Error 6 in ");
  l->SetVisibleLineCount(2);
  l->SetLineCount(1);
  EXPECT_EQ(StoreFault(*l).substr(0, 14), "Error 6.01 in ");
  l->SetLineCount(2);
  l->SetParStartPos(1, 5);
  EXPECT_EQ(StoreFault(*l).substr(0, 11), "Error 2 in ");
  l->SetParStartPos(1, 4);
  l->SetParFirstLine(1, 0);
  EXPECT_EQ(StoreFault(*l).substr(0, 7), "Error 1");
  l->SetParFirstLine(1, 1);
  LineInfo line = GetFirstLine(l->ParAt(1));
  line.Stop = 1;
  SetFirstLine(l->ParAt(1), line);
  EXPECT_EQ(StoreFault(*l).substr(0, 11), "Error 4 in ");
  line.Stop = 2;
  SetFirstLine(l->ParAt(1), line);
  l->ParAt(1)->Blocks = qdbLevel1;
  EXPECT_EQ(StoreFault(*l).substr(0, 11), "Error 7 in ");
  l->ParAt(1)->Blocks = 0;
  DynInfoRec dyns[2];
  dyns[0].Offset = 2;
  dyns[1].Offset = 1;
  SetParDyns(l->ParAt(0), dyns, 2);
  EXPECT_EQ(StoreFault(*l).substr(0, 11), "Error 8 in ");
  SetParDyns(l->ParAt(0), dyns, 0);
  l->ParAt(1)->States |= qdpHidden;
  EXPECT_EQ(StoreFault(*l).substr(0, 12), "Error 11 in ");
  l->ParAt(1)->States &= static_cast<std::uint8_t>(~qdpHidden);
  EXPECT_EQ(StoreFault(*l), "");
}
