// The navigator: resolution, lines, text and words, attribute walks, display coordinates and the
// folding of attribute blocks (fixed font: 7 pixels a character, margins of 8, lines of 16).
#include "tests/components/memo/MemoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

TEST(QuendaNavigatorU, ResolvesBetweenCrAndLf) {
  TTestMemo t;
  LoadText(t.Memo, u"abc\r\nde\r\nf");
  TQuendaNavigatorU nav(&t.Memo);
  struct Case {
    int pos, par, offset;
    char16_t text;
  };
  const Case cases[] = {{0, 0, 0, u'a'}, {3, 0, 3, 13},   {4, 0, 4, 10}, {5, 1, 0, u'd'},
                        {8, 1, 3, 10},   {9, 2, 0, u'f'}, {10, 2, 1, 0}, {99, 2, 1, 0}};
  for (const Case& c : cases) {
    nav.SetPos(c.pos);
    EXPECT_EQ(nav.GetParNb(), c.par) << c.pos;
    EXPECT_EQ(nav.GetOffset(), c.offset) << c.pos;
    EXPECT_EQ(nav.GetText(), c.text) << c.pos;
  }
  // Moving inside a paragraph keeps it; moving out resolves again.
  nav.SetPos(5);
  nav.SetPos(6);
  EXPECT_EQ(nav.GetParNb(), 1);
  nav.setParNb(7);
  EXPECT_EQ(nav.GetParNb(), 2);
  nav.setParNb(0);
  nav.setParOffset(50);
  EXPECT_EQ(nav.GetOffset(), 3);
  char16_t buffer[16];
  nav.SetPos(2);
  nav.GetTextBuf(buffer, 5);
  EXPECT_EQ(std::u16string(buffer), u"c\r\nde");
}

TEST(QuendaNavigatorU, ResolvesEveryPositionOfALongText) {
  TTestMemo t;
  std::u16string text;
  std::vector<int> starts;
  for (int i = 0; i < 3000; ++i) {
    starts.push_back(static_cast<int>(text.size()));
    text += std::u16string(static_cast<std::size_t>(i % 17), u'x') + u"\r\n";
  }
  LoadText(t.Memo, text);
  TQuendaNavigatorU nav(&t.Memo);
  for (int p = 0; p < 3000; p += 7) {
    nav.SetPos(starts[static_cast<std::size_t>(p)]);
    EXPECT_EQ(nav.GetParNb(), p);
    nav.SetPos(starts[static_cast<std::size_t>(p)] + p % 17 + 1);  // between its CR and LF
    EXPECT_EQ(nav.GetParNb(), p);
  }
}

TEST(QuendaNavigatorU, WordMoves) {
  TTestMemo t;
  LoadText(t.Memo, u"abc def\r\nghi, jkl");
  TQuendaNavigatorU nav(&t.Memo);
  struct Case {
    int from;
    void (TQuendaNavigatorU::*move)();
    int to;
  };
  const Case cases[] = {
      {0, &TQuendaNavigatorU::ToNextWord, 4},     {4, &TQuendaNavigatorU::ToNextWord, 9},
      {7, &TQuendaNavigatorU::ToNextWord, 9},     {9, &TQuendaNavigatorU::ToNextWord, 14},
      {17, &TQuendaNavigatorU::ToNextWord, 17},   {9, &TQuendaNavigatorU::ToPreviousWord, 4},
      {6, &TQuendaNavigatorU::ToPreviousWord, 4}, {2, &TQuendaNavigatorU::ToPreviousWord, 0},
      {0, &TQuendaNavigatorU::ToEndOfWord, 3},    {6, &TQuendaNavigatorU::ToStartOfWord, 4},
      {13, &TQuendaNavigatorU::ToStartOfWord, 9},
  };
  for (const Case& c : cases) {
    nav.SetPos(c.from);
    (nav.*c.move)();
    EXPECT_EQ(nav.Pos(), c.to) << c.from;
  }
  nav.SetPos(5);
  EXPECT_EQ(nav.GetWord(), UnicodeString(u"def"));
}

TEST(QuendaNavigatorU, LinesOfAWrappedText) {
  TTestMemo t;
  t.Memo.SetClientWidth(16 + 50);
  LoadText(t.Memo, u"aaa bbb ccc\r\nddd");
  FormatAll(t.Memo);
  TQuendaNavigatorU nav(&t.Memo);
  nav.SetPos(9);
  EXPECT_EQ(nav.GetParLine(), 1);
  EXPECT_EQ(nav.GetLineNb(), 1);
  EXPECT_EQ(nav.GetColNb(), 1);
  EXPECT_EQ(nav.GetLine(), UnicodeString(u"ccc"));
  nav.SetLineNb(2);
  EXPECT_EQ(nav.Pos(), 13);
  nav.SetLineNb(99);
  EXPECT_EQ(nav.GetParNb(), 1);
  nav.setVisibleLineNumber(1);
  EXPECT_EQ(nav.Pos(), 8);
  nav.SetColNb(50);
  EXPECT_EQ(nav.Pos(), 11);
  // Without word wrap a display line is a paragraph.
  t.Memo.SetWordWrap(false);
  nav.SetLineNb(1);
  EXPECT_EQ(nav.Pos(), 13);
}

// A display line's paragraph on uneven wrapped text (long paragraphs first, where the
// proportional estimate lands far off) is the last one whose first line is at or before the line,
// found for a logarithmic number of first lines read: with a shift pending behind an edit, and
// with a folded block (whose hidden paragraphs share the first line of the one after them).
TEST(QuendaNavigatorU, LineLookupsReadLogarithmicallyManyFirstLines) {
  TTestMemo t;
  std::u16string text;
  const int pars = 4000;
  for (int i = 0; i < pars; ++i) {
    text.append(i < pars / 2 ? 600 : 20, u'a');  // eight lines, then one
    if (i + 1 < pars) text += u"\r\n";
  }
  LoadText(t.Memo, text);
  FormatAll(t.Memo);
  Splice(t.Memo, 7, 7, u"xyz\r\n");  // a shift pending behind the edit
  TParagraphsList& l = *t.List();
  int bound = 3;
  for (int n = l.Count(); n > 1; n /= 2) bound += 3;
  TQuendaNavigatorU nav(&t.Memo);
  for (bool folded : {false, true}) {
    if (folded) {
      l.MakeCollapsibleBlock(100, 2500);
      l.CollapseExpandBlock(100, 1, true);
    }
    ASSERT_EQ(StoreFault(l), "") << folded;
    ASSERT_LT(l.VisibleLineCount(), l.LineCount() + (folded ? 0 : 1)) << folded;
    std::vector<int> firstLines;
    for (int i = 0; i < l.Count(); ++i) firstLines.push_back(l.ParFirstLine(i));
    auto expected = [&](int line) {
      return static_cast<int>(std::upper_bound(firstLines.begin(), firstLines.end(), line) - firstLines.begin()) - 1;
    };
    std::mt19937 rng(5);
    const int last = l.VisibleLineCount() - 1;
    for (int k = 0; k < 2000; ++k) {
      const int line = k < 3 ? std::vector<int>{0, last, last + 9}[static_cast<std::size_t>(k)]
                             : static_cast<int>(rng() % static_cast<unsigned>(last + 1));
      const int wanted = std::min(line, last);
      nav.setVisibleLineNumber(line);
      ASSERT_LE(l.LastLookupReads(), bound) << folded << " line " << line;
      ASSERT_EQ(nav.GetParNb(), expected(wanted)) << folded << " line " << line;
      ASSERT_FALSE(nav.GetPar()->States & qdpHidden) << folded << " line " << line;
      ASSERT_EQ(nav.getVisibleLineNumber(), wanted) << folded << " line " << line;
      if (folded) continue;
      nav.SetLineNb(line);
      ASSERT_LE(l.LastLookupReads(), bound) << "line " << line;
      ASSERT_EQ(nav.GetParNb(), expected(wanted)) << "line " << line;
      ASSERT_EQ(nav.GetLineNb(), wanted) << "line " << line;
    }
  }
}

TEST(QuendaNavigatorU, DisplayXYRoundTrips) {
  TTestMemo t;
  t.Memo.SetClientWidth(200);
  t.Memo.SetTabStops(-40);
  LoadText(t.Memo, u"ab\tc de\r\nxyz");
  FormatAll(t.Memo);
  TQuendaNavigatorU nav(&t.Memo);
  const int xs[] = {8, 15, 22, 48, 55, 62, 69, 76};
  for (int o = 0; o <= 7; ++o) {
    nav.SetPos(o);
    EXPECT_EQ(nav.GetDisplayX(), xs[o]) << o;
    TQuendaNavigatorU back(&t.Memo);
    back.SetPos(0);
    back.SetDisplayX(xs[o]);
    EXPECT_EQ(back.Pos(), o) << o;
  }
  nav.SetPos(2);
  EXPECT_EQ(nav.getDisplayWidth(), 26);  // the tab to 40
  nav.SetPos(7);
  EXPECT_EQ(nav.getDisplayWidth(), 0);
  // Scrolled, right-aligned and centred.
  t.Memo.SetLeftOrigin(5);
  nav.SetPos(1);
  EXPECT_EQ(nav.GetDisplayX(), 10);
  t.Memo.SetLeftOrigin(0);
  t.Memo.SetAlignment(taRightJustify);
  nav.SetPos(9);
  EXPECT_EQ(nav.GetDisplayX(), 200 - 8 - 21);
  t.Memo.SetAlignment(taCenter);
  EXPECT_EQ(nav.GetDisplayX(), 8 + (200 - 16 - 21) / 2);
  // Tabs of no width.
  t.Memo.SetAlignment(taLeftJustify);
  t.Memo.SetTabStops(0);
  FormatAll(t.Memo);
  nav.SetPos(3);
  EXPECT_EQ(nav.GetDisplayX(), 22);
  // Lines and pixels vertically.
  t.Memo.SetTopOrigin(4);
  t.Memo.SetTopOffset(2);
  nav.SetPos(10);
  EXPECT_EQ(nav.GetDisplayY(), 16 - 4 + 2);
  nav.setDisplayY(20);
  EXPECT_EQ(nav.Pos(), 9);
  nav.setDisplayY(100);
  EXPECT_EQ(nav.Pos(), t.List()->CharCount());
  nav.SetDisplayPos(TPoint(15, 0));
  EXPECT_EQ(nav.Pos(), 1);
}

TEST(QuendaNavigatorU, JustifiedSpreadsTheFreeWidth) {
  TTestMemo t;
  t.Memo.SetJustified(true);
  t.Memo.SetClientWidth(16 + 50);
  LoadText(t.Memo, u"aa b c ddddddd");
  FormatAll(t.Memo);
  LineInfo scratch;
  const LineInfo& line = GetParLine(t.List()->ParAt(0), 0, scratch);
  ASSERT_EQ(line.SpaceCount, 2);
  ASSERT_EQ(line.Width, 42);
  TQuendaNavigatorU nav(&t.Memo);
  nav.SetPos(5);  // "c": 8 free pixels over two blanks, 4 each
  EXPECT_EQ(nav.GetDisplayX(), 8 + 14 + 11 + 7 + 11);
  // 9 free pixels: the error term gives the second blank the odd pixel.
  t.Memo.SetClientWidth(16 + 51);
  nav.SetPos(3);
  EXPECT_EQ(nav.GetDisplayX(), 8 + 14 + 11);
  nav.SetPos(5);
  EXPECT_EQ(nav.GetDisplayX(), 8 + 14 + 11 + 7 + 12);
  // Round trip on the justified line.
  for (int o = 0; o <= 6; ++o) {
    nav.SetPos(o);
    const int x = nav.GetDisplayX();
    TQuendaNavigatorU back(&t.Memo);
    back.SetPos(0);
    back.SetDisplayX(x);
    EXPECT_EQ(back.Pos(), o) << o;
  }
}

TEST(QuendaNavigatorU, AttributeWalks) {
  TTestMemo t;
  LoadText(t.Memo, u"abcdef\r\n\r\nghij");
  TQuendaNavigatorU nav(&t.Memo);
  DynInfoRec attr;
  attr.Flags = 0x80;
  attr.Context = 5;
  nav.SetPos(2);
  nav.AddDyn(attr);
  EXPECT_EQ(nav.GetDynNb(), 1);
  EXPECT_EQ(nav.GetContext(), 5);
  nav.SetPos(12);
  attr.Context = 6;
  nav.AddDyn(attr);
  nav.SetPos(0);
  EXPECT_TRUE(nav.NextDyn());
  EXPECT_EQ(nav.Pos(), 2);
  EXPECT_EQ(nav.GetContext(), 5);
  EXPECT_TRUE(nav.NextDyn());
  EXPECT_EQ(nav.Pos(), 12);
  EXPECT_EQ(nav.GetContext(), 6);
  EXPECT_FALSE(nav.NextDyn());
  EXPECT_TRUE(nav.PreviousDyn());
  EXPECT_EQ(nav.Pos(), 2);
  EXPECT_FALSE(nav.PreviousDyn());
  EXPECT_FALSE(nav.ForwardToDyn(11));
  // Removing needs an attribute starting exactly at the position.
  nav.SetPos(3);
  EXPECT_THROW(nav.RemoveDyn(), Exception);
  nav.SetPos(2);
  nav.RemoveDyn();
  EXPECT_EQ(GetDynCount(t.List()->ParAt(0)), 0);
  nav.setParNb(2);
  nav.setDynNb(1);
  EXPECT_EQ(nav.GetOffset(), 2);
  EXPECT_EQ(StoreFault(*t.List()), "");
}

namespace {

// Eight one-line paragraphs with two nested attribute blocks: the outer over paragraphs 1 to 6,
// the inner over 2 to 4.
void NestedBlocks(TTestMemo& t) {
  LoadText(t.Memo, u"p0\r\np1\r\np2\r\np3\r\np4\r\np5\r\np6\r\np7");
  auto lay = [&](int first, int end, int context) {
    TQuendaNavigatorU a(&t.Memo), b(&t.Memo);
    a.setParNb(first);
    b.setParNb(end);
    DynInfoRec attr;
    attr.CollapseState = qddCollapsible;
    attr.Context = context;
    SetDynStyleP(t.List(), &a, &b, attr, false, true);
  };
  lay(1, 7, 1);
  lay(2, 5, 2);
}

}  // namespace

TEST(QuendaNavigatorU, FoldsNestedAttributeBlocks) {
  TTestMemo t;
  NestedBlocks(t);
  TParagraphsList* l = t.List();
  ASSERT_EQ(StoreFault(*l), "");
  TQuendaNavigatorU nav(&t.Memo);
  nav.setParNb(3);
  EXPECT_FALSE(nav.Collapse());  // only without word wrap
  t.Memo.SetWordWrap(false);
  EXPECT_TRUE(nav.Collapse());
  EXPECT_EQ(l->VisibleLineCount(), 6);
  EXPECT_EQ(StoreFault(*l), "");
  nav.setParNb(1);
  nav.setParOffset(1);
  EXPECT_TRUE(nav.Collapse());
  EXPECT_EQ(l->VisibleLineCount(), 3);
  EXPECT_EQ(l->ParFirstLine(7), 2);
  EXPECT_EQ(StoreFault(*l), "");
  // Expanding the outer block leaves the inner one collapsed.
  EXPECT_TRUE(nav.Expand());
  EXPECT_EQ(l->VisibleLineCount(), 6);
  EXPECT_TRUE(l->ParAt(3)->States & qdpHidden);
  EXPECT_FALSE(l->ParAt(5)->States & qdpHidden);
  EXPECT_EQ(StoreFault(*l), "");
  // From inside the hidden text every level opens.
  nav.Collapse();
  nav.setParNb(4);
  EXPECT_TRUE(nav.ExpandAllLevels());
  EXPECT_EQ(l->VisibleLineCount(), 8);
  EXPECT_EQ(StoreFault(*l), "");
}

TEST(QuendaNavigatorU, EditsInsideAFoldedBlockOpenItFirst) {
  TTestMemo t;
  NestedBlocks(t);
  t.Memo.SetWordWrap(false);
  TQuendaNavigatorU nav(&t.Memo);
  nav.setParNb(1);
  nav.setParOffset(1);
  nav.Collapse();
  ASSERT_EQ(t.List()->VisibleLineCount(), 3);
  Splice(t.Memo, t.List()->ParStartPos(4), t.List()->ParStartPos(4), u"x\r\ny");
  EXPECT_EQ(t.List()->VisibleLineCount(), t.List()->LineCount());
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(QuendaNavigatorU, TheMemoFreesItsNavigators) {
  bool freed = false;
  {
    TTestMemo t;
    auto* nav = new TQuendaNavigatorU(&t.Memo);
    nav->OnFree = TClosure<void(TQuendaNavigatorU*)>::FromFunction([&](TQuendaNavigatorU*) { freed = true; });
    EXPECT_EQ(t.Memo.Navigators().size(), 1u);
  }
  EXPECT_TRUE(freed);
}
