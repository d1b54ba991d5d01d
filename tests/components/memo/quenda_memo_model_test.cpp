// The memo model natively: defaults, the selection, paragraph replacement, the replacement path and
// its undo, the undo list's limits and stream, streams, styled-text blocks, clipboard and column
// blocks, folding, the change pipeline and the integrity check; and random edit scripts with undo
// against the reference.
#include "tests/components/memo/ModelScript.h"
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QdUndoList.h"
#include "components/memo/QuendaHighlighterU.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

namespace {

struct TChangeCounter {
  int Changes = 0;
  void Changed(TObject*) { ++Changes; }
};

// The store holds every rule after each step of these tests.
void ExpectSound(TTestModel& t) { EXPECT_EQ(StoreFault(*t.List()), ""); }

TEST(QuendaMemoModel, NewMemoDefaults) {
  TQuendaMemoModel memo;
  EXPECT_EQ(memo.ParCount(), 1);
  EXPECT_EQ(memo.CharCount(), 0);
  EXPECT_EQ(memo.Paragraphs()->LineCount(), 1);
  EXPECT_EQ(memo.getSelStart(), 0);
  EXPECT_EQ(memo.Options(), qdDefaultOptions);
  EXPECT_EQ(memo.UpdateMode(), umBackground);
  EXPECT_EQ(memo.UndoMaxLevel(), 65536);
  EXPECT_EQ(memo.UndoMaxSpace(), 4194304);
  EXPECT_EQ(memo.ProgressInterval(), 300u);
  EXPECT_EQ(memo.LineBreak(), pbCRLF);
  memo.EndUpdate();
  EXPECT_EQ(memo.UpdateCount(), 0);
  memo.SetSeparators(UnicodeString(u",;"));
  EXPECT_EQ(memo.Separators(), UnicodeString(u"\n\r,;"));
}

TEST(QuendaMemoModel, SelectionClampsAndSigns) {
  TTestModel t;
  t.Load(u"abcdefgh\r\nij");  // 12 characters
  struct Case {
    int caret, length;
    int from, to, caretAfter, lengthAfter;
  } cases[] = {
      {2, -3, 0, 2, 2, -2}, {2, 5, 2, 7, 2, 5},       {2, 100, 2, 12, 2, 10},
      {-5, 0, 0, 0, 0, 0},  {99, -1, 11, 12, 12, -1}, {9, 1, 9, 10, 9, 1},
  };
  for (const Case& c : cases) {
    t.Memo.setSelStart(c.caret);
    t.Memo.setSelLength(c.length);
    EXPECT_EQ(t.Memo.SelFrom(), c.from) << c.caret << " " << c.length;
    EXPECT_EQ(t.Memo.SelTo(), c.to) << c.caret << " " << c.length;
    EXPECT_EQ(t.Memo.getSelStart(), c.caretAfter) << c.caret << " " << c.length;
    EXPECT_EQ(t.Memo.getSelLength(), c.lengthAfter) << c.caret << " " << c.length;
  }
  // A positive length after a negative one keeps the caret where it stood.
  t.Memo.setSelStart(2);
  t.Memo.setSelLength(-3);
  t.Memo.setSelLength(5);
  EXPECT_EQ(t.Memo.SelFrom(), 2);
  EXPECT_EQ(t.Memo.SelTo(), 7);
}

TEST(QuendaMemoModel, SetParStringCaretRules) {
  struct Case {
    int anchor, caret;  // before, in "aa\r\nbbbb\r\ncc" (paragraph 1 becomes "x")
    int anchorAfter, caretAfter;
  } cases[] = {
      {0, 1, 0, 1},    // earlier paragraph: kept
      {10, 11, 7, 8},  // later paragraph: moved by the change (-3), selection kept
      {5, 6, 4, 4},    // in the paragraph: its start, no selection
  };
  for (const Case& c : cases) {
    TTestModel t;
    t.Load(u"aa\r\nbbbb\r\ncc");
    t.Memo.Select(c.anchor, c.caret);
    t.Memo.setParString(1, UnicodeString(u"x"));
    EXPECT_EQ(t.Text(), u"aa\r\nx\r\ncc");
    EXPECT_EQ(t.Memo.getSelStart(), c.caretAfter) << c.caret;
    EXPECT_EQ(c.anchorAfter == c.caretAfter ? 0 : std::abs(t.Memo.getSelLength()),
              std::abs(c.caretAfter - c.anchorAfter));
    ExpectSound(t);
  }
  // Paragraphs are appended until the wanted one exists, in one undo step.
  TTestModel t;
  t.Load(u"a");
  t.Memo.setParString(3, UnicodeString(u"d"));
  EXPECT_EQ(t.Text(), u"a\r\n\r\n\r\nd");
  t.Memo.Undo();
  EXPECT_EQ(t.Text(), u"a");
}

TEST(QuendaMemoModel, TypingMergesIntoOneRecord) {
  TTestModel t;
  t.Load(u"hello");
  t.Memo.setSelStart(5);
  for (const char16_t* c : {u"x", u"y", u"z"}) t.Memo.SetSelTextBuf(c);
  EXPECT_EQ(t.Text(), u"helloxyz");
  EXPECT_EQ(t.Memo.UndoList().Count(), 1);
  t.Memo.Undo();
  EXPECT_EQ(t.Text(), u"hello");
  t.Memo.Redo();
  EXPECT_EQ(t.Text(), u"helloxyz");
  ExpectSound(t);
}

TEST(QuendaMemoModel, EmptyReplacementOfEmptySelectionChangesNothing) {
  TTestModel t;
  t.Load(u"abc");
  TChangeCounter counter;
  t.Memo.OnChange = TNotifyEvent(&counter, &TChangeCounter::Changed);
  t.Memo.setSelStart(1);
  t.Memo.SetSelTextBuf(u"");
  t.Memo.SetSelTextBuf(nullptr);
  EXPECT_EQ(counter.Changes, 0);
  EXPECT_FALSE(t.Memo.CanUndo());
  t.Memo.SetSelTextBuf(u"x");
  EXPECT_EQ(counter.Changes, 1);
}

TEST(QuendaMemoModel, BeforeChangeReplacesTheText) {
  TTestModel t;
  struct Upper {
    void Before(TObject*, UnicodeString& text) { text = text + UnicodeString(u"!"); }
  } upper;
  t.Memo.OnBeforeChange = TqdBeforeChangeEvent(&upper, &Upper::Before);
  t.Memo.SetSelTextBuf(u"hi");
  EXPECT_EQ(t.Text(), u"hi!");
}

TEST(QuendaMemoModel, CodePairsCancelWithStaticFormat) {
  TTestModel t;
  t.Memo.SetStaticFormat(true);
  t.Load(
      u"a\x02"
      u"b\x02"
      u"c");
  t.Memo.setSelStart(1);
  t.Memo.SetSelTextBuf(u"\x02");  // a bold code directly before a bold code
  EXPECT_EQ(t.Text(),
            u"ab\x02"
            u"c");
  ExpectSound(t);
  t.Memo.Undo();  // the insertion and the removal are one step
  EXPECT_EQ(t.Text(),
            u"a\x02"
            u"b\x02"
            u"c");
  ExpectSound(t);
}

TEST(QuendaMemoModel, RegisteredNavigatorsFollowTheReplacement) {
  // "0123456789\r\nabcdef": the range 3..6 replaced by "XY" (one character less).
  struct Case {
    int pos;
    bool freeWithText;
    int after;  // -1: freed
  } cases[] = {{2, false, 2}, {3, false, 3}, {4, false, 3}, {4, true, -1}, {6, false, 5}, {14, false, 13}};
  for (const Case& c : cases) {
    TTestModel t;
    t.Load(u"0123456789\r\nabcdef");
    auto* nav = new TQuendaNavigatorU(&t.Memo);
    nav->SetPos(c.pos);
    nav->FreeWithText = c.freeWithText;
    bool freed = false;
    struct Flag {
      bool* freed;
      void Free(TQuendaNavigatorU*) { *freed = true; }
    } flag{&freed};
    nav->OnFree = TClosure<void(TQuendaNavigatorU*)>(&flag, &Flag::Free);
    t.Memo.Select(3, 6);
    t.Memo.SetSelTextBuf(u"XY");
    EXPECT_EQ(freed, c.after < 0) << c.pos;
    if (c.after >= 0) {
      EXPECT_EQ(nav->Pos(), c.after) << c.pos;
      // Its paragraph is the one at its position, not the record index it had.
      EXPECT_EQ(nav->GetParNb(), t.List()->ParFromPos(c.after)) << c.pos;
      delete nav;
    }
  }
  // A change of the paragraph count: a navigator behind it stays on its own paragraph.
  TTestModel t;
  t.Load(u"a\r\nb\r\nc");
  TQuendaNavigatorU nav(&t.Memo);
  nav.SetPos(6);  // "c"
  EXPECT_EQ(nav.GetParNb(), 2);
  t.Memo.Select(0, 0);
  t.Memo.SetSelTextBuf(u"x\r\ny\r\n");
  EXPECT_EQ(nav.GetParNb(), 4);
  EXPECT_EQ(nav.GetText(), u'c');
}

// The splice may insert more or fewer characters than the text given (codes restored, trailing
// blanks dropped, breaks read as CR LF): undo and redo still give back exactly what was there.
TEST(QuendaMemoModel, UndoIsExactWhenTheSpliceChangesTheText) {
  struct Case {
    bool staticFormat, discard;
    std::u16string text;
    int from, to;
    std::u16string insert, after;
  } cases[] = {
      {true, false,
       u"a\x02"
       u"bc\x02"
       u"d",
       0, 3, u"x",
       u"x\x02"
       u"c\x02"
       u"d"},                                                          // a bold code restored
      {false, true, u"ab   x\r\ncd", 5, 6, u"\r\n", u"ab\r\n\r\ncd"},  // blanks before dropped
      {false, false, u"abc", 1, 2, u"\n", u"a\r\nc"},                  // a lone LF
  };
  for (const Case& c : cases) {
    TTestModel t;
    t.Memo.SetOptimizeCodes(false);
    t.Memo.SetStaticFormat(c.staticFormat);
    if (c.discard) t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoDiscardTrailingSpaces});
    t.Load(c.text);
    t.Memo.Select(c.from, c.to);
    t.Memo.SetSelTextBuf(c.insert.c_str());
    EXPECT_EQ(t.Text(), c.after);
    t.Memo.Undo();
    EXPECT_EQ(t.Text(), c.text);
    t.Memo.Redo();
    EXPECT_EQ(t.Text(), c.after);
    ExpectSound(t);
  }
}

TEST(QuendaMemoModel, SeparateBracketsUndoOneAtATime) {
  TTestModel t;
  t.Load(u"abc");
  for (const char16_t* text : {u"1", u"2"}) {
    t.Memo.BeginUpdate();
    t.Memo.setSelStart(0);
    t.Memo.SetSelTextBuf(text);
    t.Memo.SetSelTextBuf(u"-");
    t.Memo.EndUpdate();
  }
  EXPECT_EQ(t.Text(), u"2-1-abc");
  t.Memo.Undo();
  EXPECT_EQ(t.Text(), u"1-abc");
  t.Memo.Undo();
  EXPECT_EQ(t.Text(), u"abc");
  t.Memo.Redo();
  EXPECT_EQ(t.Text(), u"1-abc");
  t.Memo.setSelStart(0);
  t.Memo.SetSelTextBuf(u"z");  // a new edit drops the redo record
  EXPECT_FALSE(t.Memo.CanRedo());
}

TEST(QuendaMemoModel, UndoLimits) {
  struct Case {
    int maxLevel, maxSpace, edits;
    int records;
  } cases[] = {{0, 0, 3, 0}, {2, 0, 3, 2}, {-1, 0, 5, 5}, {65536, 40, 5, 2}, {65536, 10, 1, 0}};
  for (const Case& c : cases) {
    TTestModel t;
    t.Load(u"abcdefghijklmnop");
    t.Memo.SetUndoMaxLevel(c.maxLevel);
    t.Memo.SetUndoMaxSpace(c.maxSpace);
    for (int i = 0; i < c.edits; ++i) {
      t.Memo.Select(2 * i, 2 * i + 2);  // removes two characters: 15 units a record
      t.Memo.SetSelTextBuf(u"XY");
    }
    EXPECT_EQ(t.Memo.UndoList().Count(), c.records) << c.maxLevel << " " << c.maxSpace;
    EXPECT_EQ(t.Memo.CanUndo(), c.records > 0);
    EXPECT_LE(t.Memo.UndoList().Space(), c.maxSpace > 0 ? c.maxSpace : INT32_MAX);
  }
  TTestModel t;
  EXPECT_THROW(t.Memo.SetUndoMaxLevel(134217728), EListError);
  EXPECT_EQ(t.Memo.UndoMaxLevel(), 65536);
  t.Memo.SetUndoMaxLevel(134217727);
}

TEST(QuendaMemoModel, UndoStreamRoundTripAndBrokenStreams) {
  TTestModel t;
  t.Load(u"abc");
  t.Memo.Select(0, 1);
  t.Memo.SetSelTextBuf(u"ж");
  t.Memo.setSelStart(3);
  t.Memo.SetSelTextBuf(u"\r\nq");
  t.Memo.Undo();
  TMemoryStream saved;
  t.Memo.SaveUndo(&saved);
  std::string good(static_cast<const char*>(saved.Memory()), static_cast<std::size_t>(saved.Size()));
  saved.SetPosition(0);
  TTestModel u;
  u.Load(u"жbc");
  u.Memo.LoadUndo(&saved);
  EXPECT_EQ(u.Memo.UndoList().Level(), 1);
  EXPECT_EQ(u.Memo.UndoList().Count(), 2);
  u.Memo.Redo();
  EXPECT_EQ(u.Text(), u"жbc\r\nq");
  u.Memo.Undo();
  u.Memo.Undo();
  EXPECT_EQ(u.Text(), u"abc");

  auto patched = [&](std::size_t at, std::int32_t value) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return s;
  };
  // First record: size at 8, start at 12, stop at 16; its text "ж" and terminator at 36..39.
  const std::string broken[] = {
      good.substr(0, 6),                // no header
      patched(0, 3),                    // level above count
      patched(0, -1),                   // negative level
      patched(4, 1000000),              // more records than the stream holds
      patched(8, 12),                   // size below 13
      patched(8, 100000),               // size beyond the stream
      patched(12, -4),                  // negative start
      patched(12, 9),                   /* start above stop */
      good.substr(0, good.size() - 2),  // the last record cut short
      patched(36, 0x41414141),          // no terminator
  };
  for (const std::string& bytes : broken) {
    TStringStream stream{AnsiString(bytes)};
    EXPECT_THROW(u.Memo.LoadUndo(&stream), EReadError);
    EXPECT_EQ(u.Memo.UndoList().Count(), 2);  // the history kept
  }
}

TEST(QuendaMemoModel, LoadResetsCaretViewAndHistory) {
  TTestModel t;
  t.Load(u"abc");
  t.Memo.setSelStart(2);
  t.Memo.SetSelTextBuf(u"x");
  t.Memo.SetTopOrigin(32);
  t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoAutoLineBreak});
  t.Load(u"a\nb\nc");
  EXPECT_EQ(t.Memo.LineBreak(), pbLF);
  EXPECT_EQ(t.Memo.getSelStart(), 0);
  EXPECT_EQ(t.Memo.TopOrigin(), 0);
  EXPECT_FALSE(t.Memo.CanUndo());
  EXPECT_EQ(t.Memo.getFormatCompleted(), 100);
  ExpectSound(t);
}

TEST(QuendaMemoModel, NullsReplacedOnlyWithAReplacement) {
  TTestModel t;
  t.Load(std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(t.Text(), u"ab");
  t.Memo.SetNullReplacement(u'?');
  t.Load(std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(t.Text(), u"ab?cd");
}

TEST(QuendaMemoModel, DynTextRoundTrip) {
  TTestModel t;
  t.Load(u"one two\r\nthree");
  const UnicodeString plain = t.Memo.DynText(9, 0);
  EXPECT_EQ(plain.Length() * 2, 8 + 124 + 2 * 9);
  t.Memo.SetDynStyle(4, 7, qfsBold, false, 5, 0, clRed, clBlue, false);
  const UnicodeString styled = t.Memo.DynText(0, 14);
  EXPECT_EQ(styled.Length(), 14 + 62 * 3 + 4);  // start, "two", and after it
  ASSERT_TRUE(t.Memo.SetDynText(14, 14, styled));
  EXPECT_EQ(t.Text(), u"one two\r\nthreeone two\r\nthree");
  TQuendaNavigatorU nav(&t.Memo);
  nav.SetPos(14 + 5);
  EXPECT_EQ(nav.GetContext(), 5);
  EXPECT_EQ(nav.GetpDynInfo()->Backgnd, clRed);
  nav.SetPos(14 + 1);
  EXPECT_EQ(nav.GetContext(), 0);
  ExpectSound(t);
}

TEST(QuendaMemoModel, BrokenDynTextIsRefused) {
  TTestModel t;
  t.Load(u"abc");
  const std::u16string good = t.Memo.DynText(0, 3).Units();
  auto withCount = [&](std::int32_t n) {
    std::u16string s = good;
    s[0] = static_cast<char16_t>(n & 0xFFFF);
    s[1] = static_cast<char16_t>(static_cast<std::uint32_t>(n) >> 16);
    return s;
  };
  const std::u16string broken[] = {u"",           good.substr(0, 3), withCount(0),
                                   withCount(-1), withCount(2),      good.substr(0, 4 + 61)};
  for (const std::u16string& block : broken) {
    EXPECT_FALSE(t.Memo.SetDynText(0, 1, UnicodeString(block)));
    EXPECT_EQ(t.Text(), u"abc");
  }
  // Offsets beyond the text and levels out of range are clamped.
  std::u16string wild = good;
  wild[4 + 58] = 0x7FFF;  // offset low unit
  wild[4 + 59] = 0x7FFF;
  wild[4 + 2] = 0xFF80;  // flags active, level -1
  wild[4 + 3] = 0x7F;    // collapse level 127
  EXPECT_TRUE(t.Memo.SetDynText(0, 3, UnicodeString(wild)));
  EXPECT_EQ(t.Text(), u"abc");
  ExpectSound(t);
}

TEST(QuendaMemoModel, ClipboardCopyPasteAndColumnMarker) {
  TTestModel t;
  t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoBlockSelection});
  t.Load(u"abcd\r\nef\r\nghijklmnop\r\nqrstuvwxyz");
  t.Window.BlockData = std::string(1, '\x02');  // left by an earlier copy elsewhere
  t.Memo.Select(0, 2);
  t.Memo.CopyToClipboard();
  EXPECT_EQ(t.Window.ClipText, UnicodeString(u"ab"));
  EXPECT_TRUE(t.Window.BlockData.empty());
  // A column block: each line at the caret's column of its paragraph, short ones padded.
  t.Window.ClipText = UnicodeString(u"1\r\n2\r\n3");
  t.Window.BlockData = std::string(1, '\x02');
  t.Memo.setSelStart(2);
  t.Memo.PasteFromClipboard();
  EXPECT_EQ(t.Text(), u"ab1cd\r\nef2\r\ngh3ijklmnop\r\nqrstuvwxyz");
  t.Memo.Undo();
  EXPECT_EQ(t.Text(), u"abcd\r\nef\r\nghijklmnop\r\nqrstuvwxyz");
  // No marker data, or empty data: plain text.
  for (const std::string& data : {std::string(), std::string(1, '\x01')}) {
    t.Window.BlockData = data;
    t.Memo.setSelStart(0);
    t.Memo.PasteFromClipboard();
    EXPECT_EQ(t.Text().substr(0, 9), u"1\r\n2\r\n3ab");
    t.Memo.Undo();
  }
  ExpectSound(t);
}

TEST(QuendaMemoModel, ColumnPastePadsShortParagraphs) {
  TTestModel t;
  t.Memo.SetWordWrapR(false);
  t.Load(u"0123456789ab\r\nabcd\r\n");
  t.Memo.setSelStart(10);
  t.Memo.InsertBlock(UnicodeString(u"X\r\nY\r\nZ"));
  EXPECT_EQ(t.Text(), u"0123456789Xab\r\nabcd      Y\r\n          Z");
  ExpectSound(t);
}

// A column block goes in at the caret's column on the screen: its x from the left margin in
// average character widths (7 pixels here), pending blanks and pixel tab stops included.
TEST(QuendaMemoModel, ColumnBlockGoesInAtTheCaretsScreenColumn) {
  struct TCase {
    const char* Name;
    int TabStops;
    int LeftMargin;
    std::u16string Text;
    int Caret;
    std::u16string Pending;
    std::u16string After;
  };
  const TCase cases[] = {
      {"plain", 4, 0, u"abcd\r\nefgh", 2, u"", u"abXcd\r\nefYgh"},
      {"margin", 4, 10, u"abcd\r\nefgh", 2, u"", u"abXcd\r\nefYgh"},
      {"character tab", 4, 0, u"\tb\r\n123456", 1, u"", u"\tXb\r\n1234Y56"},
      {"pixel tab", -40, 0, u"a\tb\r\n12345678", 3, u"", u"a\tb   X\r\n123456Y78"},
      {"pending pixel tab", -40, 0, u"a\r\n", 1, u"\t", u"a    X\r\n     Y"},
  };
  for (const TCase& c : cases) {
    TTestModel t;
    t.Memo.SetWordWrapR(false);
    t.Memo.SetTabStopsR(c.TabStops);
    t.Memo.SetLeftMarginR(c.LeftMargin);
    t.Load(c.Text);
    t.Memo.setSelStart(c.Caret);
    for (char16_t blank : c.Pending) t.Memo.AddPendingBlank(blank, 1);
    t.Memo.InsertBlock(UnicodeString(u"X\r\nY"));
    EXPECT_EQ(t.Text(), c.After) << c.Name;
  }
}

// After a column block the caret is in view.
TEST(QuendaMemoModel, ColumnBlockScrollsTheCaretIntoView) {
  TTestModel t;
  t.Memo.SetWordWrapR(false);
  t.Memo.SetScrollTime(0);
  t.Load(u"a\r\nb");
  std::u16string block;
  for (int i = 0; i < 60; ++i) block += u"line\r\n";
  t.Memo.InsertBlock(UnicodeString(block + u"end"));
  EXPECT_GE(t.Memo.CaretY(), 0);
  EXPECT_LT(t.Memo.CaretY(), t.Window.Client.Bottom);
  EXPECT_GT(t.Memo.TopOrigin(), 0);
}

TEST(QuendaMemoModel, StyledRangesLaidAndCleared) {
  TTestModel t;
  t.Load(u"one two three\r\nfour");
  auto context = [&](int pos) {
    TQuendaNavigatorU nav(&t.Memo);
    nav.SetPos(pos);
    return nav.GetContext();
  };
  t.Memo.SetDynStyle(4, 13, qfsItalic, false, 9, 0, clRed, clBlue, false);
  EXPECT_EQ(context(5), 9);
  t.Memo.ClearStyle(1);  // no active attribute there: nothing changes
  EXPECT_EQ(context(5), 9);
  t.Memo.ClearStyle(6);  // the whole range goes
  EXPECT_EQ(context(5), 0);
  EXPECT_EQ(context(12), 0);
  t.Memo.SetDynStyle(0, 19, 0, false, 4, 0, clRed, clBlue, false);
  t.Memo.ClearStyleRange(4, 8);
  EXPECT_EQ(context(2), 4);
  EXPECT_EQ(context(5), 0);
  EXPECT_EQ(context(9), 4);
  ExpectSound(t);
  // Keywords are not applied again while the memo is read from a form.
  t.Memo.SetLoading(true);
  t.Memo.ReApplyKeywords();
  EXPECT_EQ(context(2), 4);
  t.Memo.SetLoading(false);
  t.Memo.ReApplyKeywords();
  EXPECT_EQ(context(2), 0);
  ExpectSound(t);
}

// The navigator form lays the same range as the offset form, navigators in either order.
TEST(QuendaMemoModel, StyledRangeBetweenNavigators) {
  TTestModel t;
  t.Load(u"one two three\r\nfour");
  TQuendaNavigatorU from(&t.Memo), to(&t.Memo), probe(&t.Memo);
  from.SetPos(13);
  to.SetPos(4);
  t.Memo.SetDynStyle(&from, &to, qfsItalic, false, 9, 0, clRed, clBlue, false);
  for (const auto& [pos, context] : std::vector<std::pair<int, int>>{{2, 0}, {5, 9}, {12, 9}, {16, 0}}) {
    probe.SetPos(pos);
    EXPECT_EQ(probe.GetContext(), context) << pos;
  }
  ExpectSound(t);
}

// The selection forms of the block commands: a paragraph block over the selection's paragraphs,
// folded and opened at the caret and removed there; outside paragraph blocks, the attribute block
// at the caret.
TEST(QuendaMemoModel, BlockCommandsOnTheSelection) {
  TTestModel t;
  t.Memo.SetWordWrapR(false);
  t.Load(u"p0\r\np1\r\np2\r\np3\r\np4");
  auto parStart = [&](int par) { return t.Memo.getParsOffset(par); };
  t.Memo.Select(parStart(1) + 1, parStart(3) + 1);
  t.Memo.MakeSelCollapsible();
  EXPECT_EQ(t.Memo.GetBlocksStates(2), std::vector<std::uint8_t>{0});
  EXPECT_TRUE(t.Memo.GetBlocksStates(0).empty());
  EXPECT_TRUE(t.Memo.GetBlocksStates(4).empty());
  t.Memo.setSelStart(parStart(2));
  EXPECT_TRUE(t.Memo.CollapseSel());
  EXPECT_EQ(t.List()->VisibleLineCount(), 3);
  EXPECT_FALSE(t.Memo.CollapseSel());  // already folded
  EXPECT_TRUE(t.Memo.ExpandSel());
  EXPECT_EQ(t.List()->VisibleLineCount(), 5);
  t.Memo.setSelStart(parStart(1));
  t.Memo.RemoveSelCollapsible();
  EXPECT_TRUE(t.Memo.GetBlocksStates(2).empty());
  ExpectSound(t);

  // An attribute block from p1 to p3, folded and opened at a caret inside it.
  t.Memo.SetDynStyle(parStart(1), parStart(3) + 2, 0, false, 5, 0, clRed, clBlue, true);
  t.Memo.setSelStart(parStart(1) + 1);
  EXPECT_TRUE(t.Memo.CollapseSel());
  EXPECT_LT(t.List()->VisibleLineCount(), 5);
  ExpectSound(t);
  EXPECT_TRUE(t.Memo.ExpandSel());
  EXPECT_EQ(t.List()->VisibleLineCount(), 5);
  ExpectSound(t);
}

// A replacement inside a styled range that removes attributes there: the inserted text takes no
// styled range, the text after it keeps the one it had; across the range's end, the text after
// stays plain (the range is not carried past its old end).
TEST(QuendaMemoModel, AttributesAroundAReplacement) {
  struct Case {
    int from, to;
    const char16_t* text;
    const char16_t* result;
    std::vector<int> contexts;  // of each character of the result
  };
  const Case cases[] = {
      {6, 12, u"ZZ", u"aaaa bZZcc dddd", {0, 0, 0, 0, 0, 7, 0, 0, 7, 7, 0, 0, 0, 0, 0}},
      {12, 17, u"QQ", u"aaaa bbbb ccQQdd", {0, 0, 0, 0, 0, 7, 7, 7, 9, 9, 9, 7, 0, 0, 0, 0}},
      {7, 9, u"", u"aaaa bb cccc dddd", {0, 0, 0, 0, 0, 7, 7, 9, 9, 7, 7, 7, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.result));
    TTestModel t;
    t.Load(u"aaaa bbbb cccc dddd");
    t.Memo.SetDynStyle(5, 14, qfsBold, false, 7, 0, clRed, clBlue, false);
    t.Memo.SetDynStyle(8, 11, qfsItalic, false, 9, 0, clRed, clBlue, false);
    t.Memo.Select(c.from, c.to);
    t.Memo.SetSelTextBuf(c.text);
    EXPECT_EQ(t.Text(), c.result);
    std::vector<int> contexts;
    TQuendaNavigatorU nav(&t.Memo);
    for (int pos = 0; pos < t.Memo.CharCount(); ++pos) {
      nav.SetPos(pos);
      nav.RightOfDyn();
      contexts.push_back(nav.GetContext());
    }
    EXPECT_EQ(contexts, c.contexts);
    ExpectSound(t);
  }
}

TEST(QuendaMemoModel, CollapseAllFirstLevelParagraphBlocksOnly) {
  TTestModel t;
  t.Memo.SetWordWrapR(false);
  t.Load(u"a\r\nb\r\nc\r\nd\r\ne\r\nf");
  t.Memo.MakeCollapsibleBlock(0, 4);
  t.Memo.MakeCollapsibleBlock(1, 2);
  t.Memo.CollapseAll(false, true, false);
  EXPECT_EQ(t.Memo.GetBlocksStates(1), (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(t.List()->VisibleLineCount(), 2);  // "a" and "f"
  t.Memo.ExpandAll(true, true, false);
  EXPECT_EQ(t.List()->VisibleLineCount(), 6);
  ExpectSound(t);
}

// Folding or opening a block, through the block commands or by typing in a folded block's first
// paragraph, measures the block's paragraphs and not the text behind it: the paragraphs after the
// block only move by the lines hidden or shown.
TEST(QuendaMemoModel, FoldingMeasuresTheBlockNotTheText) {
  enum TBlock { kParagraphs, kAttributes };
  struct TCase {
    const char* Name;
    TBlock Block;
    bool FoldedBefore;
    bool Folded;  // after the step
    void (*Step)(TTestModel&);
  };
  constexpr int kFirst = 100, kLast = 110;
  const TCase cases[] = {
      {"collapse", kParagraphs, false, true, [](TTestModel& t) { t.Memo.CollapseBlock(kFirst, 1); }},
      {"expand", kParagraphs, true, false, [](TTestModel& t) { t.Memo.ExpandBlock(kFirst, 1); }},
      {"CollapseSel", kAttributes, false, true, [](TTestModel& t) { t.Memo.CollapseSel(); }},
      {"ExpandSel", kAttributes, true, false, [](TTestModel& t) { t.Memo.ExpandSel(); }},
      {"typed in a folded paragraph block", kParagraphs, true, false,
       [](TTestModel& t) { t.Memo.SetSelTextBuf(u"x"); }},
      {"typed in a folded attribute block", kAttributes, true, false,
       [](TTestModel& t) { t.Memo.SetSelTextBuf(u"x"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestModel t;
    t.Memo.SetWordWrapR(false);
    std::u16string text;
    for (int i = 0; i < 20000; ++i) text += u"word word word\r\n";
    t.Load(text);
    const int count = t.Memo.ParCount();
    if (c.Block == kParagraphs) t.Memo.MakeCollapsibleBlock(kFirst, kLast);
    else
      t.Memo.SetDynStyle(t.Memo.getParsOffset(kFirst), t.Memo.getParsOffset(kLast) + 2, 0, false, 5, 0, clRed, clBlue,
                         true);
    t.Memo.setSelStart(t.Memo.getParsOffset(kFirst) + 1);
    if (c.FoldedBefore) {
      ASSERT_TRUE(t.Memo.CollapseSel());
    }
    t.Metrics.ResetCounts();
    c.Step(t);
    const int calls = t.Metrics.ExtentCalls();
    EXPECT_LT(calls, 40 * (kLast - kFirst + 1)) << calls;
    EXPECT_EQ(t.List()->VisibleLineCount(), c.Folded ? count - (kLast - kFirst) : count);
    EXPECT_EQ(t.Memo.getFormatCompleted(), 100);
    ExpectSound(t);
    EXPECT_EQ(modelscript::LinesUnlikeWholeFormat(t.Memo), -1);
  }
}

TEST(QuendaMemoModel, BackgroundSlicesStopAtTheLastParagraph) {
  TTestModel t(umBackground);
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"word word word word\r\n";
  t.Load(text);
  EXPECT_GT(t.Window.Signals, 0);
  EXPECT_LT(t.Memo.getFormatCompleted(), 100);
  t.Window.Step = 1;  // each paragraph takes a millisecond: slices of 25
  int slices = 0;
  while (t.Memo.getFormatCompleted() < 100 && slices < 100) {
    const int before = t.List()->UnformattedFrom();
    t.Memo.FormatSlice();
    EXPECT_LE(t.List()->UnformattedFrom() - before, 26);
    ++slices;
    ExpectSound(t);
  }
  EXPECT_EQ(t.Memo.getFormatCompleted(), 100);
  EXPECT_GE(slices, 200 / 26);
  t.Memo.FormatSlice();  // nothing left: no paragraph beyond the last one is touched
  ExpectSound(t);
}

// A text loaded while an outside canvas (printing) is set is formatted whole at once in every
// update mode, with or without a window, so that drawing onto that canvas finds its lines.
TEST(QuendaMemoModel, ALoadForAnOutsideCanvasFormatsEverything) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"word word word word word word word word word word word\r\n";
  for (TqdUpdateMode mode : {umBackground, umOnNeed, umImmediate}) {
    for (bool window : {true, false}) {
      TTestModel t(mode);
      t.Window.Window = window;
      t.Memo.SetWordWrapR(true);
      t.Memo.SetClientWidth(200);
      t.Memo.SetOutsideFormat(true);
      t.Load(text);
      int unformatted = 0;
      for (int p = 0; p < t.List()->Count(); ++p)
        if (!(t.List()->ParAt(p)->States & qdpFormatted)) ++unformatted;
      EXPECT_EQ(unformatted, 0) << mode << " " << window;
      EXPECT_EQ(t.Memo.getFormatCompleted(), 100) << mode << " " << window;
      EXPECT_GT(t.List()->VisibleLineCount(), t.List()->Count()) << mode << " " << window;
      ExpectSound(t);
    }
  }
}

TEST(QuendaMemoModel, OnNeedStaysBelowAHundred) {
  TTestModel t(umOnNeed);
  t.Load(u"a\r\nb\r\nc");
  EXPECT_LT(t.Memo.getFormatCompleted(), 100);
  t.Memo.FormatNow(0, 1, false);
  EXPECT_LT(t.Memo.getFormatCompleted(), 100);
  t.Memo.FormatNow(0, 2, false);
  EXPECT_EQ(t.Memo.getFormatCompleted(), 100);
}

TEST(QuendaMemoModel, WrappingOntoAnotherLineScrollsTheLinesBelow) {
  TTestModel t;
  t.Load(u"short\r\nbelow\r\nmore");
  t.Window.Reset();
  t.Memo.setSelStart(5);
  t.Memo.SetSelTextBuf(std::u16string(100, u'x').c_str());  // 105 characters of 7 pixels: two lines
  ASSERT_EQ(t.Window.Scrolls.size(), 1u);
  EXPECT_EQ(t.Window.Scrolls[0].Dy, 16);
  EXPECT_EQ(t.Window.Scrolls[0].Rect.Top, 16);
  EXPECT_EQ(t.Window.Invalidates, 0);
  // A new paragraph moves the lines below it the same way.
  t.Window.Reset();
  t.Memo.setSelStart(0);
  t.Memo.SetSelTextBuf(u"\r\n");
  ASSERT_EQ(t.Window.Scrolls.size(), 1u);
  EXPECT_EQ(t.Window.Scrolls[0].Dy, 16);
  ExpectSound(t);
}

TEST(QuendaMemoModel, LineHeightKeepsTheTextHeightIn32Bits) {
  TTestModel t;
  t.Memo.SetFixedLineHeight(65535);
  std::u16string text;
  for (int i = 0; i < 40000; ++i) text += u"\r\n";
  t.Load(text);
  EXPECT_LE(std::int64_t{t.List()->VisibleLineCount()} * t.Memo.LineHeight(), INT32_MAX);
  t.Memo.setSelStart(0);
  t.Memo.SetSelTextBuf(std::u16string(30000, u'\n').c_str());  // grows: checked again
  EXPECT_LE(std::int64_t{t.List()->VisibleLineCount()} * t.Memo.LineHeight(), INT32_MAX);
}

TEST(QuendaMemoModel, FixedLineHeightKeepsTheTopLine) {
  TTestModel t;
  t.Load(std::u16string(100, u'\n'));
  t.Memo.SetTopOrigin(16 * 10 + 3);
  t.Memo.SetFixedLineHeight(20);
  EXPECT_EQ(t.Memo.TopOrigin(), 20 * 10 + 3);
  t.Memo.SetFixedLineHeight(70000);
  EXPECT_EQ(t.Memo.LineHeight(), 65535);
  t.Memo.SetFixedLineHeight(0);
  EXPECT_EQ(t.Memo.LineHeight(), 16);
}

TEST(QuendaMemoModel, PendingBlanksBeyondALineEnd) {
  TTestModel t;
  t.Memo.SetWordWrapR(false);
  t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoKeepColumnPos});
  t.Load(u"ab\r\nlonger line");
  t.Memo.setSelCol(5);
  EXPECT_EQ(t.Memo.getSelStart(), 2);
  EXPECT_EQ(t.Memo.getSelCol(), 5);
  t.Memo.setSelText(UnicodeString(u"x"));  // the blanks come first
  EXPECT_EQ(t.Text(), u"ab   x\r\nlonger line");
  EXPECT_EQ(t.Memo.PendingBlanks(), 0);
}

TEST(QuendaMemoModel, CheckIntegrityMessages) {
  struct Case {
    void (*breakIt)(TParagraphsList*);
    const char* message;
  } cases[] = {
      {[](TParagraphsList* l) { l->SetParFirstLine(1, 5); }, "Error 1"},
      {[](TParagraphsList* l) { l->SetParStartPos(1, 9); }, "Error 2 in "},
      {[](TParagraphsList* l) { l->SetCharCount(99); }, "Error 5 in "},
      {[](TParagraphsList* l) { l->SetVisibleLineCount(99); }, "Error 6 in "},
      {[](TParagraphsList* l) { l->SetLineCount(99); }, "Error 6.01 in "},
  };
  for (const Case& c : cases) {
    TTestModel t;
    t.Load(u"ab\r\ncd\r\nef");
    EXPECT_NO_THROW(t.Memo.CheckIntegrity());
    c.breakIt(t.List());
    try {
      t.Memo.CheckIntegrity();
      ADD_FAILURE() << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), AnsiString(c.message) + "2.0");
    }
  }
}

TEST(QuendaMemoModel, ReloadsOfStaticFormatAndTrailingBlanks) {
  TTestModel t;
  t.Load(u"a  \r\nb\t");
  t.Memo.SetModified(false);
  t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoDiscardTrailingSpaces});
  EXPECT_EQ(t.Text(), u"a\r\nb");
  EXPECT_FALSE(t.Memo.Modified());
  t.Memo.SetStaticFormat(true);
  EXPECT_TRUE(t.List()->StaticFormat());
  EXPECT_EQ(t.Text(), u"a\r\nb");
}

// Found by the fuzzer (the corpus keeps it as model-script-hidden-paragraph): a styled range over
// the attribute of a folded block showed the paragraphs up to the end of a collapsed paragraph
// block but left those behind it hidden.
TEST(QuendaMemoModel, StyledRangeOverAFoldedBlockLeavesNoParagraphHidden) {
  static const std::uint8_t script[] = {
      0x02, 0xf3, 0x76, 0xe5, 0xbf, 0x14, 0x96, 0x9a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3d, 0x77, 0x19, 0x61,
      0x63, 0x26, 0xbe, 0x5b, 0xe5, 0x85, 0x03, 0x36, 0xb3, 0xdc, 0x6f, 0x13, 0xbc, 0xae, 0x48, 0x16, 0x68, 0x82, 0x13,
      0x68, 0x05, 0xa7, 0xd1, 0xbe, 0x5e, 0x9f, 0x27, 0x68, 0x10, 0xfd, 0xf7, 0x20, 0xd0, 0x33, 0x6d, 0x13, 0x2c, 0xde,
      0xd6, 0x01, 0x00, 0x00, 0x00, 0x23, 0x7b, 0x2e, 0xd9, 0x1e, 0x3f, 0x72, 0x8d, 0xff, 0xff, 0x8d, 0x8d, 0x8d, 0x8d,
      0x6e, 0x00, 0x00, 0x00, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x00, 0x58, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d,
      0x8d, 0xba, 0x29, 0x70, 0x34, 0x74, 0xf0, 0x64, 0x8d, 0x8d, 0x8d, 0x8d, 0xac, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d,
      0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5,
      0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5,
      0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5,
      0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xa5, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x8d,
      0x8d, 0x8d, 0x8d, 0x8d, 0x8d, 0x68, 0xf7, 0x00, 0xf5, 0xb0, 0x01, 0x00, 0x00, 0x00, 0x2e, 0x00, 0x00, 0x00, 0x28,
      0x21, 0xca, 0xed, 0xcd, 0x2b, 0x51, 0x57, 0x41, 0x0e, 0x4d, 0xee, 0x4a, 0xf2, 0xb3, 0x4f, 0x43, 0x00, 0x23, 0x7b,
      0x2e, 0xd9, 0x1e, 0x3f, 0x72, 0x1f, 0xcb, 0xe7, 0x95, 0x17, 0x1e, 0x3f, 0x72, 0x1f, 0xcb, 0xe7, 0x95, 0x17, 0x44,
      0x94, 0xd6, 0x49, 0x3c, 0x9d, 0x5c, 0x34, 0x53, 0xcb, 0x8a, 0xd1, 0xe5, 0xbf, 0x14, 0x96, 0x3d, 0x77, 0x19, 0x61,
      0x63, 0x26, 0xbe, 0x5b, 0xe5, 0x85, 0x03, 0x36, 0xb3, 0x6f, 0x13, 0xbc, 0xae, 0x48, 0x16, 0x68, 0x82, 0x13, 0x68,
      0x05, 0xa7, 0xd1, 0xbe, 0x5e, 0x9f, 0x27, 0x68, 0x10, 0xfd, 0xf7, 0x20, 0xd0, 0x33, 0xca, 0x4f, 0x2e, 0xa5, 0x4d,
      0xca, 0x18, 0x25, 0x30, 0xbb, 0x1d, 0x6d, 0x13, 0x2c, 0xde, 0xd6, 0x23, 0x7b, 0x2e, 0xd9, 0x48, 0x16, 0x68, 0x82,
      0x13, 0x68, 0x05, 0xa7, 0xd1, 0xbe, 0x5e, 0x9f, 0x27, 0x68, 0x10, 0xfd, 0x91, 0x9d, 0xd5, 0x1a, 0x9f, 0xb6, 0xd4,
      0xd5, 0x60, 0xbe};
  EXPECT_EQ(modelscript::Run(script, sizeof script), "");
}

// A character typed into a long wrapped paragraph is measured from its line to the first line
// that ends as before, and the lines are those a whole format gives; an edit that moves every
// break after it still reaches the paragraph's end.
TEST(QuendaMemoModel, TypingReformatsFromTheEditedLine) {
  TTestModel t;
  t.Memo.SetWordWrapR(true);
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += i % 7 ? u"word " : u"longer ";
  t.Load(text);
  ASSERT_GT(GetLineCount(t.List()->ParAt(0)), 1000);
  struct TCase {
    int Pos;
    const char16_t* Typed;
    int MaxCalls;
  };
  for (const TCase& c : {TCase{50000, u"x", 100}, TCase{3, u"x", 100}, TCase{50000, u"wide\twide", 100000}}) {
    t.Metrics.ResetCounts();
    t.Memo.Select(c.Pos, c.Pos);
    t.Memo.SetSelTextBuf(c.Typed);
    EXPECT_LT(t.Metrics.ExtentCalls(), c.MaxCalls) << c.Pos;
    EXPECT_EQ(modelscript::LinesUnlikeWholeFormat(t.Memo), -1) << c.Pos;
    EXPECT_EQ(StoreFault(*t.List()), "");
  }
}

// A character typed far behind the last attribute record (a keyword closed long before in a long
// paragraph, or inside a comment opened thousands of paragraphs before) is parsed from near where it
// was typed, not from that record; typing next to a keyword still parses it again, and a stop key
// typed far inside the comment still ends it there.
TEST(QuendaMemoModel, TypingFarBehindTheLastRecordParsesOnlyAroundTheEdit) {
  // Hears where each parse of the keywords and of the start/stop keys begins.
  class TParseStarts : public TQuendaHighlighterU {
  public:
    using TQuendaHighlighterU::TQuendaHighlighterU;
    void ApplyKeywordsList(TQuendaNavigatorU* from, TQuendaNavigatorU*, int) override { note(from); }
    void FixRange(TQuendaNavigatorU* from, TQuendaNavigatorU*, int, int) override { note(from); }
    int First = INT_MAX;

  private:
    void note(TQuendaNavigatorU* from) { First = std::min(First, from->Pos()); }
  };
  TTestModel t;
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"alpha"), TWordOptions{woMatchCase, woWholeWordsOnly}, qfsBold, 1, 0,
                                -1, -1);
  t.Memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"/*"), UnicodeString(u"*/"), TWordOptions{woMatchCase}, 0,
                                          3, 0, -1, clGray, false);
  std::u16string text = u"alpha";
  for (int i = 0; i < 3000; ++i) text += u" word";
  text += u"\r\n/* open";
  for (int i = 0; i < 3000; ++i) text += u"\r\nword word";
  t.Load(text);
  TParseStarts parses(nullptr);
  t.Memo.SetHighlighter(&parses);
  TParagraphsList* list = t.List();
  auto contextAt = [&](int pos) {
    TQuendaNavigatorU nav(&t.Memo);
    nav.SetPos(pos);
    nav.RightOfDyn();
    return DynToContext(*nav.GetpDynInfo());
  };
  // Types at pos; returns how far before pos the parse began.
  auto type = [&](int pos, const char16_t* typed) {
    parses.First = INT_MAX;
    t.Memo.Select(pos, pos);
    t.Memo.SetSelTextBuf(typed);
    EXPECT_EQ(modelscript::LinesUnlikeWholeFormat(t.Memo), -1) << pos;
    ExpectSound(t);
    return pos - parses.First;
  };
  ASSERT_EQ(contextAt(0), 1);
  ASSERT_EQ(contextAt(list->ParStartPos(1) + 4), 3);

  const int behind = GetParLength(list->ParAt(0));  // 15,000 characters behind the keyword
  EXPECT_LE(type(behind, u"x"), 6);
  EXPECT_EQ(contextAt(behind), 0);
  const int inside = list->ParStartPos(1500) + 4;  // 1,500 paragraphs into the comment
  EXPECT_LE(type(inside, u"x"), 6);
  EXPECT_EQ(contextAt(inside), 3);
  type(inside, u"*/");
  EXPECT_EQ(contextAt(inside + 3), 0);
  EXPECT_EQ(DynToContext(*GetStartDynAttrib(list->ParAt(1501))), 0);
  EXPECT_EQ(contextAt(t.Memo.CharCount() - 1), 0);
  EXPECT_EQ(type(5, u"s"), 5);  // "alphas" is no keyword
  EXPECT_EQ(contextAt(0), 0);
  t.Memo.SetHighlighter(nullptr);
}

// A start key typed before a folded block nests the block one level deeper: parsing the keys again
// opens it, and the replacement still ends its modification once, at its end, so that OnChange
// hears the finished edit (the caret after the typed text), not one half done.
TEST(QuendaMemoModel, AnEditThatOpensAFoldedBlockEndsItsModificationOnceAtItsEnd) {
  TTestModel t;
  TStartStopKeyList* keys = t.Memo.StartStopKeys();
  const int pair = keys->AddStartStopKey(UnicodeString(u"{"), UnicodeString(u"}"), TWordOptions{woMatchCase}, 0, 3,
                                         0, -1, clGray, false);
  keys->Item(pair)->SsOptions |= 4;  // collapsible
  t.Memo.SetWordWrap(false);
  t.Load(u"ab \r\n{\r\n\r\n}a\r\n\r\n");
  TQuendaHighlighterU highlighter(nullptr);
  t.Memo.SetHighlighter(&highlighter);
  t.Memo.DoDynParse(0, t.Memo.ParCount() - 1, true);
  TQuendaNavigatorU nav(&t.Memo);
  nav.setParNb(1);
  ASSERT_TRUE(nav.Collapse());
  ASSERT_TRUE(t.List()->ParAt(2)->States & qdpHidden);
  struct Listener {
    TQuendaMemoModel* Memo;
    std::vector<int> Carets;  // the caret each OnChange saw
    void Changed(TObject*) { Carets.push_back(Memo->getSelStart()); }
  } listener{&t.Memo, {}};
  t.Memo.OnChange = TNotifyEvent(&listener, &Listener::Changed);
  t.Memo.Select(1, 1);
  t.Memo.SetSelTextBuf(u"{\r\n");
  EXPECT_EQ(t.Text(), u"a{\r\nb \r\n{\r\n\r\n}a\r\n\r\n");
  EXPECT_EQ(listener.Carets, std::vector<int>{t.Memo.getSelStart()});
  EXPECT_EQ(modelscript::LinesUnlikeWholeFormat(t.Memo), -1);
  ExpectSound(t);
  t.Memo.SetHighlighter(nullptr);
}

// Found by the fuzzer: blanks typed at the start of a wrapped line end the line before it, and a
// character typed after them is measured in its line's style (a partial format from the edited
// line gave other lines than a whole format).
TEST(QuendaMemoModel, BlanksTypedAtALineStartFormatAsAWholeFormat) {
  static const std::uint8_t script[] = {
      0xba, 0x29, 0x70, 0x34, 0x74, 0xf0, 0x64, 0xac, 0x68, 0xf7, 0x00, 0xf5, 0xb0, 0x2b, 0x3d, 0xc6, 0x66, 0xf4, 0x5b,
      0xde, 0xaa, 0x2c, 0xca, 0xed, 0xcd, 0x2b, 0x51, 0x25, 0x30, 0xbb, 0x1d, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0x53, 0x74, 0x39, 0x74, 0x79, 0x70, 0x65, 0x5f, 0x69, 0x6e, 0x66, 0x6f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xbb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7a, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0x12, 0x12, 0x12, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65,
      0x65, 0x65, 0x65, 0x65, 0x65, 0x5d, 0x65, 0x65, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65,
      0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0x26, 0x87, 0x78, 0x69, 0x76, 0xeb, 0xfc, 0xc3};
  EXPECT_EQ(modelscript::Run(script, sizeof script), "");
}

// Found by the fuzzer (the corpus keeps it as model-script-keyword-repair-before-the-edit-line):
// a keyword's repair lowered the first changed line below the line typed in, and the partial format
// stopped there, before the edit; it now stops only behind where the edits end.
TEST(QuendaMemoModel, PartialFormatStopsOnlyBehindTheEdits) {
  static const std::uint8_t script[] = {
      0xba, 0x29, 0x70, 0x34, 0x74, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xf0, 0x64, 0xac, 0x68, 0xf7,
      0x00, 0xf5, 0xb0, 0x2b, 0x3d, 0xc6, 0x66, 0xf4, 0x5b, 0xde, 0xaa, 0x2c, 0xca, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
      0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
      0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
      0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef, 0xef,
      0xef, 0xef, 0xef, 0xed, 0xcd, 0x2b, 0x51, 0x57, 0x88, 0x0e, 0x4d, 0xee, 0x4a, 0xf2, 0xb3, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0,
      0xa0, 0xa0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xbe, 0xff, 0xff, 0x5b, 0xe5, 0x56, 0x87, 0x3a, 0x61, 0x63, 0x18, 0x26, 0xb8, 0x00, 0x00, 0x00, 0x00, 0xe1, 0x47,
      0x8f, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0,
      0x2c, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0xa0,
      0xa0, 0xa0, 0xa0, 0xa0, 0xa0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf3, 0x76, 0xe5, 0xbf, 0x00, 0x96,
      0x77, 0x3d, 0x19, 0x61, 0xe5, 0x00, 0x10, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(modelscript::Run(script, sizeof script), "");
}

// Found by the fuzzer (the corpus keeps it as model-script-start-attribute-changed-outside-the-
// edit): a highlighting run spreading into later paragraphs changed their start attributes while
// their lines stayed marked formatted; a changed start attribute now leaves them to be formatted.
TEST(QuendaMemoModel, AChangedStartAttributeLeavesTheParagraphToBeFormatted) {
  static const std::uint8_t script[] = {
      0x02, 0xf3, 0x76, 0xe5, 0x41, 0xeb, 0x69, 0x88, 0xc6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22,
      0xfd, 0x12, 0x76, 0xbf, 0xe5, 0x19, 0x77, 0xbe, 0x96, 0x00, 0x3d, 0x61, 0x14, 0x1b, 0x1b, 0x1b, 0x1b, 0xef, 0x1b,
      0x1b, 0x1b, 0x1b, 0x1b, 0x12, 0x76, 0xbf, 0xe5, 0x19, 0x77, 0xbe, 0x96, 0x00, 0x3d, 0x61, 0x14, 0x1b, 0x1b, 0x1b,
      0x1b, 0xef, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x18, 0x1b, 0x1b, 0x1b, 0x1b,
      0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x18, 0x1b, 0x1b, 0x1b, 0x1b, 0xdf, 0x02, 0xf3, 0xf3, 0x76, 0xe5, 0xbf, 0x14,
      0x96, 0x3d, 0x77, 0x19, 0xff, 0xff, 0xff, 0xff, 0xe5, 0x19, 0x77, 0xbe, 0x96, 0x00, 0x3d, 0x61, 0x14, 0x1b, 0x1b,
      0x1b, 0x1b, 0xef, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x12, 0x76, 0xbf, 0xe5, 0x19, 0x77, 0xbe, 0x96, 0x00, 0x3d, 0x61,
      0x14, 0x1b, 0x1b, 0x1b, 0x1b, 0xef, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x1b, 0x18,
      0x1b, 0xff, 0xff, 0xff, 0x87, 0x2c, 0x61, 0x63, 0x18, 0x26, 0xb8, 0x26, 0x2a, 0xe2, 0x89, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e,
      0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e,
      0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0x8e, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7e, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xb3, 0xe3, 0xfc, 0x50, 0xd8, 0x3a, 0x2e, 0x28, 0x26, 0xff, 0xff, 0xb8, 0xff, 0xff,
      0xff, 0x32, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0xe8, 0x05, 0xad, 0xd5, 0x89, 0x42, 0xfc, 0x50, 0xd8, 0x3a, 0x2e, 0x28, 0x26, 0xff,
      0xff, 0xb8, 0xff, 0xff, 0xff, 0x32, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe8, 0x05, 0xad, 0xd5, 0x89, 0x42, 0x16, 0x7a, 0x8d, 0x8d,
      0x4c, 0x4c, 0x8d, 0x4c};
  EXPECT_EQ(modelscript::Run(script, sizeof script), "");
}

// Found by the fuzzer (the corpus keeps it as model-script-undo-reapplies-keywords): an undo
// leaves the keywords of the paragraph to be applied again when it is formatted, and they may style
// any of its lines, so that paragraph is formatted whole.
TEST(QuendaMemoModel, KeywordsAppliedAgainFormatTheParagraphWhole) {
  static const std::uint8_t script[] = {
      0xba, 0x29, 0x70, 0x34, 0x74, 0xf0, 0x64, 0xac, 0x68, 0xf7, 0x00, 0xf5, 0xb0, 0x2b, 0x3d, 0xc6, 0x5b, 0x66, 0x2c,
      0xf4, 0xaa, 0xde, 0xca, 0xed, 0xcd, 0x2b, 0x51, 0x57, 0x41, 0x0e, 0x4d, 0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0x00, 0x00, 0x01, 0x73, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x42, 0x16, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x01, 0x73, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0x42, 0x16, 0x7a, 0x38, 0x52, 0x86, 0x19, 0x5c, 0x67, 0x9f, 0x9c, 0x69, 0x94, 0xf4,
      0x5b, 0xff, 0xff, 0xff, 0xff, 0x42, 0x16, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0x00, 0xca, 0x18, 0x25, 0x30, 0xbb, 0x1d, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xbb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0x7a, 0x38, 0x52, 0x86, 0x19, 0x5c, 0x67, 0x9f, 0x9c, 0x69, 0x94, 0xf4, 0x5b, 0x8a, 0xff, 0xff, 0xf3, 0x93,
      0x0f, 0xd3, 0x0f, 0xdf, 0x32, 0xb1, 0xf0, 0x18, 0x6e, 0x2e, 0x93, 0x57, 0xdf, 0x00, 0xca, 0x18, 0x25, 0x30, 0xbb,
      0x1d, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xbb, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0x7a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x10, 0x12, 0x12,
      0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x65, 0x2c, 0x65,
      0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x65, 0x65,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x65, 0x45, 0x65,
      0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65, 0x65,
      0xff, 0xff, 0xff, 0xff, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0x76, 0xfc, 0x78, 0x87, 0x69, 0xff, 0xeb, 0x26, 0xc3};
  EXPECT_EQ(modelscript::Run(script, sizeof script), "");
}

// Formatting a whole text reports the share formatted whenever the interval passed, then 100; the
// background slices do the same between slices.
TEST(QuendaMemoModel, FormattingReportsProgress) {
  struct TProgress {
    std::vector<int> Percents;
    void Record(TObject*, int percent) { Percents.push_back(percent); }
  };
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += u"some words\r\n";
  for (TqdUpdateMode mode : {umImmediate, umBackground}) {
    TTestModel t(mode);
    t.Memo.SetWordWrapR(true);
    t.Load(text);
    for (int i = 0; i < 100000 && t.Memo.getFormatCompleted() < 100; ++i) t.Memo.FormatSlice();
    TProgress progress;
    t.Memo.OnProgress = TqdProgressEvent(&progress, &TProgress::Record);
    t.Window.Step = 1000;  // every reading of the clock a second later
    t.Memo.Reformat();
    for (int i = 0; i < 100000 && t.Memo.getFormatCompleted() < 100; ++i) t.Memo.FormatSlice();
    ASSERT_GE(progress.Percents.size(), 3u) << mode;
    EXPECT_EQ(progress.Percents.back(), 100) << mode;
    for (std::size_t i = 0; i + 1 < progress.Percents.size(); ++i) {
      EXPECT_LT(progress.Percents[i], 100) << mode << " at " << i;
      if (i > 0) {
        EXPECT_GE(progress.Percents[i], progress.Percents[i - 1]) << mode << " at " << i;
      }
    }
  }
}

// A load places the caret at the text's start and reports the move once.
TEST(QuendaMemoModel, LoadPlacesTheCaret) {
  struct TMoves {
    int Count = 0;
    void Moved(TObject*) { ++Count; }
  };
  TTestModel t;
  t.Memo.SetLeftMarginR(9);
  t.Load(u"one\r\ntwo\r\nthree\r\nfour");
  t.Memo.setSelStart(t.Memo.CharCount());
  ASSERT_GT(t.Memo.CaretY(), 0);
  TMoves moves;
  t.Memo.OnSelMove = TNotifyEvent(&moves, &TMoves::Moved);
  t.Load(u"new text");
  EXPECT_EQ(t.Memo.CaretX(), 9);
  EXPECT_EQ(t.Memo.CaretY(), 0);
  EXPECT_EQ(moves.Count, 1);
}

// Pending blanks at a paragraph's end: a space an average width each, a tab to the next stop of
// the grid from LeftMargin less the left origin (average widths of 7 pixels here).
TEST(QuendaMemoModel, PendingTabsReachTheTabGrid) {
  struct TCase {
    int TabStops;
    int LeftMargin;
    std::u16string Text;
    std::u16string Pending;
    int X;
  };
  const TCase cases[] = {
      {-40, 0, u"ab", u"\t", 40},      {-40, 0, u"ab", u"\t\t", 80}, {-40, 0, u"ab", u" \t", 40},
      {-40, 0, u"abcdef", u"\t ", 87}, {-40, 5, u"ab", u"\t", 45},   {-40, 0, u"", u"\t", 40},
      {4, 0, u"ab", u"\t", 28},        {4, 0, u"abcd", u"\t", 56},   {4, 3, u"abcd", u"  \t", 59},
      {0, 0, u"ab", u"\t ", 21},
  };
  for (const TCase& c : cases) {
    TTestModel t;
    t.Memo.SetTabStopsR(c.TabStops);
    t.Memo.SetLeftMarginR(c.LeftMargin);
    t.Load(c.Text);
    t.Memo.setSelStart(t.Memo.CharCount());
    for (char16_t blank : c.Pending) t.Memo.AddPendingBlank(blank, 1);
    t.Memo.UpdateCaret();
    EXPECT_EQ(t.Memo.CaretX(), c.X) << c.TabStops << " " << c.LeftMargin << " " << Utf16ToUtf8(c.Text) << " +"
                                    << c.Pending.size();
  }
}

// The buffer forms of the text reads, the character at an offset, and one undo record removed.
TEST(QuendaMemoModel, BufferFormsCharactersAndOneUndoRecordRemoved) {
  TTestModel t;
  t.Load(u"ab\r\ncd");
  struct TPart {
    int From, To;
    std::optional<std::u16string> Text;
  };
  for (const TPart& c : {TPart{0, 6, u"ab\r\ncd"}, TPart{1, 1, u""}, TPart{-5, 1, u"a"}, TPart{3, 99, u"\ncd"},
                         TPart{2, 1, std::nullopt}, TPart{99, 98, std::nullopt}})
    EXPECT_EQ(t.Memo.GetTextPartBuf(c.From, c.To), c.Text) << c.From << ".." << c.To;
  EXPECT_EQ(t.Memo.getParsBuf(1), std::optional<std::u16string>(u"cd"));
  EXPECT_EQ(t.Memo.getParsBuf(2), std::nullopt);
  EXPECT_EQ(t.Memo.getLinesBuf(0), std::optional<std::u16string>(u"ab"));
  EXPECT_EQ(t.Memo.getLinesBuf(-1), std::nullopt);
  EXPECT_EQ(t.Memo.getLinesBuf(2), std::nullopt);
  const std::u16string chars = {u'a', u'b', 13, 10, u'c', u'd', 0, 0};
  for (int offset = -1; offset < 7; ++offset)
    EXPECT_EQ(t.Memo.getChar(offset), chars[static_cast<std::size_t>(offset < 0 ? 7 : offset)]) << offset;
  t.Memo.setParsBuf(3, u"ef");
  EXPECT_EQ(t.Text(), u"ab\r\ncd\r\n\r\nef");
  t.Memo.setParsBuf(0, nullptr);
  EXPECT_EQ(t.Text(), u"\r\ncd\r\n\r\nef");

  TTestModel u;
  u.Load(u"abc");
  for (int at : {0, 4, 2}) {  // apart: three records
    u.Memo.Select(at, at);
    u.Memo.SetSelTextBuf(u"x");
  }
  u.Memo.Undo();
  const int count = u.Memo.UndoList().Count(), level = u.Memo.UndoList().Level();
  ASSERT_GE(count, 2);
  ASSERT_LT(level, count);
  u.Memo.RemoveUndo(count - 1);  // above the level: the level stays
  EXPECT_EQ(u.Memo.UndoList().Count(), count - 1);
  EXPECT_EQ(u.Memo.UndoList().Level(), level);
  u.Memo.RemoveUndo(0);  // below it: the level falls
  EXPECT_EQ(u.Memo.UndoList().Level(), level - 1);
  EXPECT_THROW(u.Memo.RemoveUndo(u.Memo.UndoList().Count()), EListError);
  EXPECT_THROW(u.Memo.RemoveUndo(-1), EListError);
}

// A highlighter hears the memo's notifications while it serves it, and learns the re-parse range
// and the key lists' sizes before the start/stop keys are applied again after an edit.
TEST(QuendaMemoModel, TheHighlighterHearsTheMemo) {
  class TListening : public TQuendaHighlighterU {
  public:
    using TQuendaHighlighterU::TQuendaHighlighterU;
    void Notify(TObject*, TqdEvents events) override {
      if (events.Contains(qdeChange)) ++Changes;
    }
    void FixRange(TQuendaNavigatorU*, TQuendaNavigatorU*, int keywords, int pairs) override {
      ++Ranges;
      Keywords = keywords;
      Pairs = pairs;
    }
    int Changes = 0, Ranges = 0, Keywords = -1, Pairs = -1;
  };
  TTestModel t;
  t.Memo.SetApplyStartStopKeys(true);
  t.Memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"<"), UnicodeString(u">"), TWordOptions{}, 0, 4, 0, -1, -1,
                                          false);
  t.Load(u"a <b> c");
  ASSERT_TRUE(t.List()->ParAt(0)->States & qdpSSDone);
  TListening listening(nullptr);
  t.Memo.SetHighlighter(&listening);
  t.Memo.Select(1, 1);
  t.Memo.SetSelTextBuf(u"x");
  EXPECT_EQ(listening.Changes, 1);
  EXPECT_EQ(listening.Ranges, 1);
  EXPECT_EQ(listening.Keywords, 0);
  EXPECT_EQ(listening.Pairs, 1);
  t.Memo.SetHighlighter(nullptr);
  t.Memo.SetSelTextBuf(u"y");
  EXPECT_EQ(listening.Changes, 1);
  ExpectSound(t);
}

// Random edit scripts with undo snapshots; the fuzzer runs the same scripts.
TEST(QuendaMemoModel, RandomEditScriptsWithUndo) {
  std::mt19937 random(20261212);
  for (int run = 0; run < 300; ++run) {
    std::vector<std::uint8_t> script(static_cast<std::size_t>(64 + run * 4));
    for (auto& b : script) b = static_cast<std::uint8_t>(random());
    const std::string error = modelscript::Run(script.data(), script.size());
    if (!error.empty()) modelscript::Run(script.data(), script.size(), true);
    ASSERT_EQ(error, "") << "run " << run;
  }
}

}  // namespace
