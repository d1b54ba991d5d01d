// Paragraph formatting against the fixed-advance font (7 pixels a character, 8 in bold, margins of
// 8), and styled ranges.
#include "tests/components/memo/MemoTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

struct Line {
  int Start, Stop, Width, FullWidth, SpaceCount, JustifyFrom;
  friend bool operator==(const Line&, const Line&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.Start << "," << l.Stop << "," << l.Width << "," << l.FullWidth << "," << l.SpaceCount << ","
              << l.JustifyFrom << "}";
  }
};

std::vector<Line> Lines(TParagraphsList* list, int par) {
  std::vector<Line> out;
  const ParInfo* p = list->getParPointers(par);
  LineInfo scratch;
  for (int i = 0; i < GetLineCount(p); ++i) {
    const LineInfo& l = GetParLine(p, i, scratch);
    out.push_back({l.Start, l.Stop, l.Width, l.FullWidth, l.SpaceCount, l.JustifyFrom});
  }
  return out;
}

// The client width that leaves limit pixels between the margins.
int ForLimit(int limit) { return limit + 16; }

// ReformatParP's in/out values for paragraph 0 (the record looked up by index), reformatting from
// line 1 on.
struct TReformat {
  int firstLine = 1, lastLine = -1, spaceWidth = 7, overhang = 0, lineDelta = 0, lineCount = 0;
  unsigned reserved = 0;

  void Run(TTestMemo& t, IqdTextMeasure* canvas, bool selectFont, int clientWidth, bool wholePar) {
    ReformatParP(&t.Memo, canvas, selectFont, clientWidth, nullptr, 0, firstLine, lastLine, wholePar, reserved,
                 spaceWidth, overhang, lineDelta, lineCount);
  }
};

struct FormatCase {
  const char* name;
  std::u16string text;
  int limit;
  std::vector<Line> lines;
  int tabStops = 8;
  int columnWrap = 0;
  const char16_t* wrapChars = u"";
};

}  // namespace

TEST(ReformatParP, LineTables) {
  const FormatCase cases[] = {
      {"empty", u"", 50, {{0, 0, 0, 0, 0, 0}}},
      {"fits", u"aaa bbb", 50, {{0, 7, 49, 49, 0, 7}}},
      {"word wrap", u"aaa bbb ccc", 50, {{0, 8, 49, 56, 1, 0}, {8, 11, 21, 21, 0, 11}}},
      // One line without extension keeps only its width (FullWidth reads back as Width).
      {"trailing blanks, compact", u"aaa   ", 50, {{0, 6, 21, 21, 0, 6}}},
      {"trailing blanks", u"aaa   bbbb", 50, {{0, 6, 21, 42, 0, 0}, {6, 10, 28, 28, 0, 10}}},
      {"a word wider than the line", u"abcdefghij", 50, {{0, 7, 49, 49, 0, 7}, {7, 10, 21, 21, 0, 10}}},
      {"one character a line", u"abc", 5, {{0, 1, 7, 7, 0, 1}, {1, 2, 7, 7, 0, 2}, {2, 3, 7, 7, 0, 3}}},
      {"break after the hyphen", u"aaaa-bbbb", 50, {{0, 5, 35, 35, 0, 0}, {5, 9, 28, 28, 0, 9}}, 8, 0, u"-"},
      {"no hyphen, broken inside", u"aaaa-bbbb", 50, {{0, 7, 49, 49, 0, 7}, {7, 9, 14, 14, 0, 9}}},
      {"tabs every 40 pixels", u"a\tb", 500, {{0, 3, 47, 47, 0, 3}}, -40},
      {"tabs of 8 characters", u"a\tb", 500, {{0, 3, 63, 63, 0, 3}}, 8},
      {"tabs of no width", u"a\tb", 500, {{0, 3, 14, 14, 0, 3}}, 0},
      {"a tab restarts the blanks", u"a b\tc d e f", 70, {{0, 8, 61, 68, 1, 4}, {8, 11, 21, 21, 0, 11}}, -40},
      {"20 characters",
       std::u16string(30, u'x') + u" yy",
       500,
       {{0, 20, 140, 140, 0, 20}, {20, 33, 91, 91, 0, 33}},
       8,
       20},
      {"pixels by ColumnWrap", u"aaa bbb ccc", 5000, {{0, 8, 49, 56, 1, 0}, {8, 11, 21, 21, 0, 11}}, 8, -50},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestMemo t;
    t.Memo.SetTabStops(c.tabStops);
    t.Memo.SetColumnWrap(c.columnWrap);
    t.Memo.SetWordWrapChars(UnicodeString(c.wrapChars));
    t.Memo.SetClientWidth(ForLimit(c.limit));
    LoadText(t.Memo, c.text);
    FormatAll(t.Memo);
    EXPECT_EQ(Lines(t.List(), 0), c.lines);
    EXPECT_EQ(StoreFault(*t.List()), "");
  }
}

TEST(ReformatParP, ColumnWrapIgnoresTheFont) {
  TTestMemo t;
  t.Metrics.SetAdvance(100);
  t.Memo.SetColumnWrap(20);
  t.Memo.SetClientWidth(50);
  LoadText(t.Memo, std::u16string(45, u'x'));
  FormatAll(t.Memo);
  const auto lines = Lines(t.List(), 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Stop, 20);
  EXPECT_EQ(lines[1].Stop, 40);
}

TEST(ReformatParP, AlignmentAndWordWrap) {
  TTestMemo t;
  t.Memo.SetClientWidth(ForLimit(50));
  LoadText(t.Memo, u"aaa bbb ccc ddd");
  t.Memo.SetWordWrap(false);
  FormatAll(t.Memo);
  EXPECT_EQ(Lines(t.List(), 0).size(), 1u);  // left-aligned without wrap: nothing breaks
  t.Memo.SetAlignment(taCenter);
  FormatAll(t.Memo);
  EXPECT_EQ(Lines(t.List(), 0).size(), 2u);  // centred: still the client width
  // A paragraph that may not wrap never breaks.
  t.Memo.SetAlignment(taLeftJustify);
  t.Memo.SetWordWrap(true);
  t.List()->ParAt(0)->States |= qdpNoWrap;
  FormatAll(t.Memo);
  EXPECT_EQ(Lines(t.List(), 0).size(), 1u);
}

TEST(ReformatParP, TheLimitIsComputedIn64Bits) {
  TTestMemo t;
  LoadText(t.Memo, u"aaa bbb ccc");
  // Margins that overflow 32 bits: the limit clamps to the largest width, not to one pixel.
  t.Memo.SetLeftMargin(INT_MIN);
  t.Memo.SetClientWidth(100);
  FormatAll(t.Memo);
  EXPECT_EQ(Lines(t.List(), 0).size(), 1u);
  t.Memo.SetLeftMargin(8);
  t.Memo.SetWordWrap(false);
  t.Memo.SetRightMargin(INT_MIN);
  FormatAll(t.Memo);
  EXPECT_EQ(Lines(t.List(), 0).size(), 1u);
  // A limit below 1 becomes 1: one character a line.
  t.Memo.SetWordWrap(true);
  t.Memo.SetRightMargin(INT_MAX);
  FormatAll(t.Memo);
  EXPECT_EQ(Lines(t.List(), 0).size(), 9u);
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(ReformatParP, JoinBackAndEarlyStop) {
  TTestMemo t;
  t.Memo.SetClientWidth(ForLimit(50));
  LoadText(t.Memo, u"aa bbbbb cc");
  FormatAll(t.Memo);
  ASSERT_EQ(Lines(t.List(), 0),
            (std::vector<Line>{{0, 3, 14, 21, 0, 0}, {3, 9, 35, 42, 0, 3}, {9, 11, 14, 14, 0, 11}}));
  // Deleting three letters of the second line's word: it joins the first line again.
  Splice(t.Memo, 3, 6, u"");
  TReformat r;
  r.reserved = 12345;
  r.Run(t, &t.Metrics, true, t.Memo.ClientWidth(), false);
  EXPECT_EQ(r.firstLine, 0);
  EXPECT_EQ(r.lastLine, 1);
  EXPECT_EQ(r.lineDelta, -1);
  EXPECT_EQ(r.lineCount, 2);
  EXPECT_EQ(r.reserved, 12345u);
  EXPECT_EQ(Lines(t.List(), 0), (std::vector<Line>{{0, 6, 35, 42, 1, 0}, {6, 8, 14, 14, 0, 8}}));
}

TEST(ReformatParP, EarlyStopKeepsTheLinesBehind) {
  TTestMemo t;
  t.Memo.SetClientWidth(ForLimit(50));
  LoadText(t.Memo, u"aaa bbb ccc ddd eee fff ggg");
  FormatAll(t.Memo);
  ASSERT_EQ(Lines(t.List(), 0).size(), 4u);
  // A letter replaced inside the second line: the run ends with that line.
  Splice(t.Memo, 8, 9, u"C");
  t.Metrics.ResetCounts();
  TReformat r;
  r.Run(t, &t.Metrics, false, t.Memo.ClientWidth(), false);
  EXPECT_EQ(r.firstLine, 1);
  EXPECT_EQ(r.lastLine, 1);
  EXPECT_EQ(r.lineDelta, 0);
  EXPECT_LE(t.Metrics.ExtentCalls(), 3);  // the two words of that line (and the join attempt)
}

TEST(ReformatParP, WithoutACanvasOneEmptyLine) {
  TTestMemo t;
  t.Memo.SetClientWidth(ForLimit(50));
  LoadText(t.Memo, u"aaa bbb ccc ddd");
  FormatAll(t.Memo);
  ASSERT_EQ(Lines(t.List(), 0).size(), 2u);
  TReformat r;
  r.Run(t, nullptr, true, 66, true);
  EXPECT_EQ(Lines(t.List(), 0), (std::vector<Line>{{0, 15, 0, 0, 0, 15}}));
  EXPECT_EQ(r.firstLine, 0);
  EXPECT_EQ(r.lineDelta, -1);
  EXPECT_EQ(r.lineCount, 1);
}

TEST(ReformatParP, StylesFontsAndOverhang) {
  TTestMemo t;
  t.List()->SetStaticFormat(true);
  t.Memo.SetClientWidth(ForLimit(500));
  LoadText(t.Memo,
           u"a\x02"
           u"bb\x02"
           u"c");
  FormatAll(t.Memo);
  EXPECT_EQ(Lines(t.List(), 0)[0].Width, 7 + 16 + 7);  // codes take no width; bold letters 8
  // Without StaticFormat the codes are measured as characters.
  TTestMemo plain;
  plain.Memo.SetClientWidth(ForLimit(500));
  LoadText(plain.Memo,
           u"a\x02"
           u"b");
  FormatAll(plain.Memo);
  EXPECT_EQ(Lines(plain.List(), 0)[0].Width, 21);
  // An overhang is measured from one and two blanks and taken off every measured run.
  TTestMemo slanted;
  slanted.Metrics.SetOverhang(3);
  slanted.Memo.SetClientWidth(ForLimit(500));
  LoadText(slanted.Memo, u"ab cd");
  FormatAll(slanted.Memo);
  EXPECT_EQ(Lines(slanted.List(), 0)[0].Width, 35);
}

TEST(ReformatParP, MeasuresWordsInChunks) {
  TTestMemo t;
  t.Memo.SetMeasureChunk(4);
  t.Memo.SetClientWidth(ForLimit(5000));
  LoadText(t.Memo, u"abcdefghij");
  t.Metrics.ResetCounts();
  FormatAll(t.Memo);
  EXPECT_EQ(t.Metrics.ExtentCalls(), 2 + 3);  // the two blank measures, then 4 + 4 + 2 characters
  EXPECT_EQ(Lines(t.List(), 0)[0].Width, 70);
  EXPECT_EQ(TQuendaMemoCore::MeasureChunkFor(0), 16384);
  EXPECT_EQ(TQuendaMemoCore::MeasureChunkFor(20000), 1);
  EXPECT_EQ(TQuendaMemoCore::MeasureChunkFor(8), 2048);
  // A font of zero-width characters: the average width stays 1 (it divides columns and tabs) and
  // the chunk within 1 .. 16384.
  t.Metrics.SetAdvance(0);
  t.Memo.UpdateFontMeasures();
  EXPECT_EQ(t.Memo.AveCharWidth(), 1);
  EXPECT_EQ(t.Memo.MeasureChunk(), 16384);
  t.Memo.SetMeasureChunk(0);
  EXPECT_EQ(t.Memo.MeasureChunk(), 1);
  t.Memo.SetMeasureChunk(99999);
  EXPECT_EQ(t.Memo.MeasureChunk(), 16384);
}

TEST(ReformatParP, WidestLine) {
  TTestMemo t;
  t.Memo.SetWordWrap(false);
  LoadText(t.Memo, u"ab\r\nabcdef\r\nabc");
  FormatAll(t.Memo);
  EXPECT_EQ(t.Memo.WidestWidth(), 42);
  EXPECT_EQ(t.Memo.WidestPar(), 1);
}

// ---- AttrToExtFontStyles -----------------------------------------------------------------------------

TEST(AttrToExtFontStyles, AttributeOrCodeStyle) {
  TTestMemo t;
  t.Memo.SetFontStyles(qfsItalic);
  DynInfoRec none;
  EXPECT_EQ(t.Memo.AttrToExtFontStyles(qfsBold | qfsHighlight, none), qfsBold | qfsItalic | qfsHighlight);
  DynInfoRec active;
  active.Flags = 0x80 | qfsUnderline | qfsAltFont;
  EXPECT_EQ(t.Memo.AttrToExtFontStyles(qfsBold, active), qfsUnderline | qfsAltFont);
  active.Flags = 0xC0 | qfsBold | 0x08 | 0x10 | qfsAltFont;  // bits 3 and 4: the special underline
  EXPECT_EQ(t.Memo.AttrToExtFontStyles(0, active), qfsBold | qfsAltFont | 0x80);
}

// ---- SetDynStyleP ------------------------------------------------------------------------------------------

namespace {

std::vector<std::pair<int, int>> Dyns(TParagraphsList* list, int par) {
  std::vector<std::pair<int, int>> out;
  const ParInfo* p = list->ParAt(par);
  for (int i = 0; i < GetDynCount(p); ++i) out.push_back({GetDynArray(p)[i].Offset, GetDynArray(p)[i].Context});
  return out;
}

void Lay(TTestMemo& t, int from, int to, int context, bool setIt = true) {
  TQuendaNavigatorU a(&t.Memo), b(&t.Memo);
  a.SetPos(from);
  b.SetPos(to);
  DynInfoRec attr;
  attr.Context = context;
  attr.Flags = qfsBold;
  SetDynStyleP(t.List(), &a, &b, attr, true, setIt);
}

}  // namespace

TEST(SetDynStyleP, LaysClearsAndNests) {
  TTestMemo t;
  LoadText(t.Memo, u"abcdefghij\r\nklmno\r\npqrst");
  Lay(t, 2, 5, 7);
  EXPECT_EQ(Dyns(t.List(), 0), (std::vector<std::pair<int, int>>{{2, 7}, {5, 0}}));
  EXPECT_TRUE(DynIsActive(GetDynArray(t.List()->ParAt(0))[0]));
  EXPECT_FALSE(DynIsActive(GetDynArray(t.List()->ParAt(0))[1]));
  // Inside it: the text after the inner range goes back to the outer one.
  Lay(t, 3, 4, 9);
  EXPECT_EQ(Dyns(t.List(), 0), (std::vector<std::pair<int, int>>{{2, 7}, {3, 9}, {4, 7}, {5, 0}}));
  // Over paragraphs: the later ones start in it, the text after it keeps what it had.
  Lay(t, 8, 21, 4);
  EXPECT_EQ(Dyns(t.List(), 0).back(), (std::pair<int, int>{8, 4}));
  EXPECT_EQ(GetStartDynAttrib(t.List()->ParAt(1))->Context, 4);
  EXPECT_EQ(GetStartDynAttrib(t.List()->ParAt(2))->Context, 4);
  EXPECT_EQ(Dyns(t.List(), 2), (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(StoreFault(*t.List()), "");
  // Clearing a range removes what lies in it and keeps the appearance after it.
  Lay(t, 0, 12, 0, false);
  EXPECT_EQ(Dyns(t.List(), 0), (std::vector<std::pair<int, int>>{}));
  EXPECT_EQ(GetStartDynAttrib(t.List()->ParAt(1)), &qdDefaultDyn);
  EXPECT_EQ(StoreFault(*t.List()), "");
  // The cleared range ended where the second paragraph started in context 4: it still does.
  EXPECT_EQ(Dyns(t.List(), 1), (std::vector<std::pair<int, int>>{{0, 4}}));
  // An empty range styles nothing.
  Lay(t, 14, 14, 5);
  EXPECT_EQ(Dyns(t.List(), 1), (std::vector<std::pair<int, int>>{{0, 4}}));
}
