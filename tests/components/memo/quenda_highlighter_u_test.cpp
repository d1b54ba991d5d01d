// Highlighting: keywords (list order, masking, contexts, nesting, batches), start/stop ranges
// (spreading over paragraphs, paragraph stops, ranges going on as another pair's), the outside
// highlighter, and the memo's find.
#include "tests/components/memo/MemoTestSupport.h"

#include "components/memo/QuendaHighlighterU.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using Attr = std::tuple<int, int, int>;  // offset, context (0 for an inactive record), level

// Flattens a paragraph's attribute records, in stored order, into tuples that compare in one
// assertion. A record holds from its offset up to the next one, so a range normally shows as an
// opening record plus an inactive one (context 0, level -1) just past its last character.
std::vector<Attr> Attrs(TParagraphsList* list, int par) {
  std::vector<Attr> out;
  const ParInfo* p = list->ParAt(par);
  for (int i = 0; i < GetDynCount(p); ++i) {
    const DynInfoRec& d = GetDynArray(p)[i];
    out.emplace_back(d.Offset, DynToContext(d), DynToLevel(d));
  }
  return out;
}

// Applies the keywords to every paragraph as formatting would.
void ApplyAll(TTestMemo& t) {
  // The two navigators span the whole text, from position 0 to the list's character count.
  TQuendaNavigatorU from(&t.Memo), to(&t.Memo);
  from.SetPos(0);
  to.SetPos(t.List()->CharCount());
  ApplyKeywordsListP(&from, &to);
}

}  // namespace

TEST(ApplyKeywordsListP, TheProgramsCaseAndListOrder) {
  TTestMemo t;
  TKeywordList* k = t.Memo.Keywords();
  k->AddKeyWord(UnicodeString(u"СШНИ"), TWordOptions{woMatchCase}, qfsBold, 1, 0, -1, clGreen);
  k->AddKeyWord(UnicodeString(u"СШ"), TWordOptions{woMatchCase, woWholeWordsOnly}, qfsBold, 2, 0, -1, clRed);
  LoadText(t.Memo, u"СШНИ СШ СШX xСШ, СШ");
  ApplyAll(t);
  // СШНИ covers 0 to 3 and closes at 4; the longer keyword stands first in the list and wins over
  // СШ at the same place. СШ at 5 closes at 7. The ones in "СШX" (8) and "xСШ" (13) touch a letter
  // and fail the whole-word test. The last, at 17, runs to the paragraph's end and gets no closing
  // record.
  EXPECT_EQ(Attrs(t.List(), 0), (std::vector<Attr>{{0, 1, 0}, {4, 0, -1}, {5, 2, 0}, {7, 0, -1}, {17, 2, 0}}));
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(ApplyKeywordsListP, OverlapsContextsAndCase) {
  TTestMemo t;
  TKeywordList* k = t.Memo.Keywords();
  k->AddKeyWord(UnicodeString(u"abc"), TWordOptions{woMatchCase}, 0, 1, 0, -1, -1);
  k->AddKeyWord(UnicodeString(u"bcd"), TWordOptions{woMatchCase}, 0, 2, 0, -1, -1);
  k->AddKeyWord(UnicodeString(u"xyz"), TWordOptions{woMatchCase}, 0, 0, 0, -1, -1);  // context 0: never
  k->AddKeyWord(UnicodeString(u"норма"), TWordOptions{}, 0, 3, 0, -1, -1);
  // The fourth keyword is lower-case Cyrillic without woMatchCase, so finding НОРМА needs an
  // upper-casing that reaches beyond ASCII letters.
  t.Memo.SetUpperCaseType(qduAnsi);
  LoadText(t.Memo, u"abcd bcd xyz НОРМА");
  ApplyAll(t);
  // "abc" takes 0 to 2, so "bcd", which would start at 1, overlaps it and is dropped; the free
  // "bcd" at 5 is marked. "xyz" at 9 leaves no record because its context is 0.
  EXPECT_EQ(Attrs(t.List(), 0), (std::vector<Attr>{{0, 1, 0}, {3, 0, -1}, {5, 2, 0}, {8, 0, -1}, {13, 3, 0}}));
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(ApplyKeywordsListP, ManyMatchesInBatches) {
  TTestMemo t;
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"k"), TWordOptions{woMatchCase, woWholeWordsOnly}, 0, 1, 0, -1, -1);
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"k ";
  LoadText(t.Memo, text);
  ApplyAll(t);
  // Each of the 40 matches is followed by a blank, the last one too, so each has an opening and a
  // closing record: 80 in all.
  EXPECT_EQ(GetDynCount(t.List()->ParAt(0)), 80);
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(ApplyKeywordsListP, NestingStopsAtLevel15) {
  TTestMemo t;
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"kw"), TWordOptions{woMatchCase}, 0, 1, 0, -1, -1);
  LoadText(t.Memo, u"kw kw");
  // Ranges without a context let keywords in; one at level 14 and one at level 15.
  TQuendaNavigatorU a(&t.Memo), b(&t.Memo);
  DynInfoRec range;
  range.Flags = 0xC0;
  range.Level = 14;
  a.SetPos(0);
  b.SetPos(2);
  // The first range lies over the first "kw" (0 to 2), the second over the other (3 to 5), so each
  // keyword meets a different level.
  SetDynStyleP(t.List(), &a, &b, range, false, true);
  range.Level = 15;
  a.SetPos(3);
  b.SetPos(5);
  SetDynStyleP(t.List(), &a, &b, range, false, true);
  ApplyAll(t);
  const auto attrs = Attrs(t.List(), 0);
  int at14 = 0, at15 = 0;
  for (const Attr& x : attrs) {
    // A keyword inside a range opens one level deeper, so the record at offset 0 must carry 14 + 1
    // = 15. If no such record exists, at14 stays 0 and the check fails.
    if (std::get<1>(x) == 1 && std::get<0>(x) == 0) at14 = std::get<2>(x);
    if (std::get<1>(x) == 1 && std::get<0>(x) == 3) at15 = 1;
  }
  EXPECT_EQ(at14, 15);  // opened inside level 14 as level 15
  // Level 15 is the deepest: a keyword there would need level 16, so it is left out.
  EXPECT_EQ(at15, 0);   // not inside level 15
}

TEST(ApplyKeywordsListP, FormattingAppliesThemOnce) {
  TTestMemo t;
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"b"), TWordOptions{woMatchCase}, qfsBold, 1, 0, -1, -1);
  LoadText(t.Memo, u"abc\r\nb");
  FormatAll(t.Memo);
  EXPECT_TRUE(t.List()->ParAt(0)->States & qdpKeywDone);
  EXPECT_EQ(Attrs(t.List(), 0), (std::vector<Attr>{{1, 1, 0}, {2, 0, -1}}));
  // The b is the paragraph's last character, so the range ends with the paragraph and has no
  // closing record, unlike the one in "abc".
  EXPECT_EQ(Attrs(t.List(), 1), (std::vector<Attr>{{0, 1, 0}}));
  // Bold through the attribute: 7 + 8 + 7.
  LineInfo scratch;
  EXPECT_EQ(GetParLine(t.List()->ParAt(0), 0, scratch).Width, 22);
  // Formatting again must not stack a second pair of records on the first; the count stays at 2.
  FormatAll(t.Memo);
  EXPECT_EQ(GetDynCount(t.List()->ParAt(0)), 2);
  EXPECT_EQ(StoreFault(*t.List()), "");
}

// ---- Start/stop keys ---------------------------------------------------------------------------------

TEST(ApplyStartStopKeyListP, RangesSpreadOverParagraphs) {
  TTestMemo t;
  t.Memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"/*"), UnicodeString(u"*/"), TWordOptions{woMatchCase}, 0, 3,
                                          0, -1, clGray, false);
  LoadText(t.Memo, u"a /* b\r\nc\r\nd */ e\r\nf /* g */");
  t.Memo.DoDynParse(0, t.Memo.ParCount() - 1, true);
  TParagraphsList* l = t.List();
  // The range is still open at the paragraph's end, so there is no closing record here. It goes on
  // through the start attribute of the paragraphs that follow.
  EXPECT_EQ(Attrs(l, 0), (std::vector<Attr>{{2, 3, 0}}));
  EXPECT_EQ(DynToContext(*GetStartDynAttrib(l->ParAt(1))), 3);
  EXPECT_EQ(DynToContext(*GetStartDynAttrib(l->ParAt(2))), 3);
  EXPECT_EQ(Attrs(l, 2), (std::vector<Attr>{{4, 0, -1}}));
  EXPECT_EQ(DynToContext(*GetStartDynAttrib(l->ParAt(3))), 0);
  // A stop key at the very end still writes its closing record, at 9, the paragraph's length.
  // Keywords ending there write none.
  EXPECT_EQ(Attrs(l, 3), (std::vector<Attr>{{2, 3, 0}, {9, 0, -1}}));
  EXPECT_EQ(l->LastOkPar(), 3);
  EXPECT_EQ(StoreFault(*l), "");
  // Closing the first range earlier: parsing that paragraph again spreads the change on.
  Splice(t.Memo, 6, 6, u"*/");
  TQuendaNavigatorU from(&t.Memo), to(&t.Memo);
  from.setParNb(0);
  to.setParNb(0);
  to.setParOffset(GetParLength(l->ParAt(0)));
  DynInfoRec end;
  // The navigators cover paragraph 0 alone, now 8 units long, yet the call must also clear the
  // start attributes of paragraphs 1 and 2, which had inherited context 3. It hands back in end
  // the attribute in force where the range stops, here none.
  ApplyStartStopKeyListP(&from, &to, end);
  EXPECT_EQ(Attrs(l, 0), (std::vector<Attr>{{2, 3, 0}, {8, 0, -1}}));
  EXPECT_EQ(DynToContext(*GetStartDynAttrib(l->ParAt(1))), 0);
  EXPECT_EQ(DynToContext(*GetStartDynAttrib(l->ParAt(2))), 0);
  EXPECT_EQ(DynToContext(end), 0);
  EXPECT_EQ(StoreFault(*l), "");
}

TEST(ApplyStartStopKeyListP, ParagraphStopsAndPairsGoingOn) {
  TTestMemo t;
  TStartStopKeyList* keys = t.Memo.StartStopKeys();
  // This pair has an empty stop key; its last argument, true, makes the paragraph's end close the
  // range.
  keys->AddStartStopKey(UnicodeString(u"//"), UnicodeString(), TWordOptions{woMatchCase}, 0, 1, 0, -1, -1, true);
  keys->AddStartStopKey(UnicodeString(u"'"), UnicodeString(u"'"), TWordOptions{woMatchCase}, 0, 2, 0, -1, -1, false);
  keys->AddStartStopKey(UnicodeString(u"'"), UnicodeString(u"x"), TWordOptions{woMatchCase}, 0, 4, 0, -1, -1, false);
  // SameStart holds the index of the earlier pair with the same start key. The rest of the test
  // rests on this link, so a wrong value ends it here.
  ASSERT_EQ(keys->Item(2)->SameStart, 1);
  LoadText(t.Memo, u"a // b\r\nc 'd'ex f");
  t.Memo.DoDynParse(0, 1, true);
  TParagraphsList* l = t.List();
  // The comment ends with its paragraph.
  EXPECT_EQ(Attrs(l, 0), (std::vector<Attr>{{2, 1, 0}, {6, 0, -1}}));
  EXPECT_EQ(DynToContext(*GetStartDynAttrib(l->ParAt(1))), 0);
  // After the quote's stop the range goes on as the pair with the same start, up to its own stop.
  const auto attrs = Attrs(l, 1);
  // In "c 'd'ex f" the quote opens at 2, its stop ends at 5 and the x ends at 7, which makes three
  // records. The size is asserted because the lines below index into them.
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0], (Attr{2, 2, 0}));
  EXPECT_EQ(std::get<0>(attrs[1]), 5);
  EXPECT_EQ(attrs[2], (Attr{7, 0, -1}));
  // A start/stop record stores its pair's list index less 32768, so pair 2 reads -32766. This
  // keeps such entries apart from keyword entries, which hold a plain index.
  EXPECT_EQ(GetDynArray(l->ParAt(1))[1].KeyIndex[0], 2 - 32768);
  EXPECT_EQ(StoreFault(*l), "");
}

TEST(ApplyStartStopKeyListP, WholeWordKeysAndNoKeys) {
  TTestMemo t;
  t.Memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"begin"), UnicodeString(u"end"),
                                          TWordOptions{woWholeWordsOnly}, 0, 5, 0, -1, -1, false);
  LoadText(t.Memo, u"beginx BEGIN a endless end z");
  t.Memo.DoDynParse(0, 0, true);
  // "beginx" and "endless" contain the keys but are longer words, so they neither open nor close
  // the range. BEGIN at 7 matches because woMatchCase is not set, and "end" at 23 closes it at 26.
  EXPECT_EQ(Attrs(t.List(), 0), (std::vector<Attr>{{7, 5, 0}, {26, 0, -1}}));
  // Switched off, nothing is opened.
  TTestMemo off;
  off.Memo.SetApplyStartStopKeys(false);
  off.Memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"<"), UnicodeString(u">"), TWordOptions{}, 0, 5, 0, -1, -1,
                                            false);
  LoadText(off.Memo, u"a <b> c");
  off.Memo.DoDynParse(0, 0, true);
  EXPECT_EQ(GetDynCount(off.List()->ParAt(0)), 0);
}

// Parsing the start/stop keys again from a keyword's end takes the keyword away whole, so that
// applying the keywords again closes it where it ends (its closing record alone went before, and the
// keyword ran on to the paragraph's end).
TEST(ApplyStartStopKeyListP, FromAKeywordsEndTheKeywordStaysClosed) {
  TTestMemo t;
  t.Memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"/*"), UnicodeString(u"*/"), TWordOptions{woMatchCase}, 0, 3,
                                          0, -1, clGray, false);
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"alpha"), TWordOptions{woMatchCase}, 0, 1, 0, -1, -1);
  LoadText(t.Memo, u"alpha word word word");
  t.Memo.DoDynParse(0, 0, false);
  TParagraphsList* l = t.List();
  const std::vector<Attr> keyword{{0, 1, 0}, {5, 0, -1}};
  // The records must be in place before the second parse, or the empty list expected after it
  // would prove nothing.
  ASSERT_EQ(Attrs(l, 0), keyword);
  TQuendaNavigatorU from(&t.Memo), to(&t.Memo);
  // Position 5 is exactly where the keyword's closing record sits, while its opening record at 0
  // lies before the parsed range.
  from.SetPos(5);
  to.SetPos(16);
  DynInfoRec end;
  ApplyStartStopKeyListP(&from, &to, end);
  // Both records are gone, including the one outside the range. Leaving the opening record without
  // its closing one would stretch the keyword over the whole paragraph.
  EXPECT_EQ(Attrs(l, 0), std::vector<Attr>{});
  // The parse changed the records after the navigators were placed, so both are invalidated before
  // being positioned again.
  from.Invalidate();
  to.Invalidate();
  from.SetPos(0);
  to.SetPos(GetParLength(l->ParAt(0)));
  ApplyKeywordsListP(&from, &to);
  EXPECT_EQ(Attrs(l, 0), keyword);
  EXPECT_EQ(StoreFault(*l), "");
}

// ---- The outside highlighter --------------------------------------------------------------------------

namespace {

// Stands in for a real highlighter: it counts the calls and marks nothing. lastCount starts at -1
// so that a passed count of 0 can be told from no call at all.
class TCountingHighlighter : public TQuendaHighlighterU {
public:
  using TQuendaHighlighterU::TQuendaHighlighterU;
  void ApplyKeywordsList(TQuendaNavigatorU*, TQuendaNavigatorU*, int keywordCount) override {
    ++keywordCalls;
    lastCount = keywordCount;
  }
  bool FindStop(TQuendaNavigatorU*, TQuendaNavigatorU*, int) override {
    ++stopCalls;
    return false;
  }
  int keywordCalls = 0, lastCount = -1, stopCalls = 0;
};

}  // namespace

TEST(TQuendaHighlighterU, IsAskedAndDetaches) {
  TTestMemo t;
  auto* h = new TCountingHighlighter(nullptr);
  t.Memo.SetHighlighter(h);
  EXPECT_EQ(h->Memos().size(), 1u);
  void* notify = nullptr;
  EXPECT_TRUE(h->GetInterface(IqdsNotify::IID, notify));
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"a"), TWordOptions{}, 0, 1, 0, -1, -1);
  // With the memo's own keywords switched off, the highlighter is still called, but with a count
  // of 0 although the list holds one entry.
  t.Memo.SetApplyKeyWords(false);
  LoadText(t.Memo, u"a");
  FormatAll(t.Memo);
  EXPECT_EQ(h->keywordCalls, 1);
  EXPECT_EQ(h->lastCount, 0);
  // Ranges of its own (a keyword entry at their level) are the highlighter's to close.
  DynInfoRec own;
  own.Flags = 0xC0;
  own.Level = 0;
  // A plain index, without the 32768 taken off, makes this a keyword entry and not a start/stop
  // pair's, so the search for its end goes to the highlighter.
  own.KeyIndex[0] = 7;
  TQuendaNavigatorU nav(&t.Memo), stop(&t.Memo);
  nav.SetPos(0);
  nav.AddDyn(own);
  stop.SetPos(1);
  // The free function passes on the highlighter's answer, which is false here.
  EXPECT_FALSE(FindStop(&nav, &stop));
  EXPECT_EQ(h->stopCalls, 1);
  // The highlighter has no owner and is deleted while still attached. The memo must drop its
  // pointer then, or it would keep one to a destroyed object.
  delete h;
  EXPECT_EQ(t.Memo.Highlighter(), nullptr);
}

// ---- Find ---------------------------------------------------------------------------------------------

TEST(FindTextP, Table) {
  TTestMemo t;
  LoadText(t.Memo, u"one Two three\r\ntwo, twofold\r\nTWO");
  struct Case {
    int caret;
    const char16_t* text;
    bool forward, fromBoundary, whole, matchCase;
    bool found;
    // The caret ends on the side the search moves to: after a forward hit it stands behind the
    // match with length -3, after a backward hit at its start with length 3. Rows that find
    // nothing leave both at 0, and they are not compared.
    int caretAfter, length;
  };
  // A line break counts as two positions, so the matches start at 4 (Two), 15 (two), 20 (twofold)
  // and 29 (TWO). A backward search needs a match starting before the caret, even if it runs past
  // it: from 30 it finds 29, from 29 it finds 20. With fromBoundary the caret is ignored: backward
  // starts at the text's end, forward at its beginning, so the row at 29 finds Two and ends at 7.
  const Case cases[] = {
      {0, u"two", true, false, false, true, true, 18, -3},
      {0, u"two", true, false, false, false, true, 7, -3},
      {7, u"two", true, false, false, false, true, 18, -3},
      {18, u"two", true, false, true, true, false, 0, 0},  // "twofold" is no whole word
      {18, u"two", true, false, false, true, true, 23, -3},
      {30, u"two", false, false, false, false, true, 29, 3},
      {29, u"two", false, false, false, false, true, 20, 3},
      {20, u"two", false, false, false, false, true, 15, 3},
      {0, u"TWO", false, true, false, true, true, 29, 3},
      {29, u"two", true, true, true, false, true, 7, -3},
      {0, u"missing", true, false, false, false, false, 0, 0},
      {0, u"", true, false, false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Each row starts from its own caret with an empty selection, so a hit from the row before has
    // no effect.
    t.Memo.SelectFound(c.caret, 0);
    const bool found = FindTextP(&t.Memo, UnicodeString(c.text), c.forward, c.fromBoundary, c.whole, c.matchCase);
    EXPECT_EQ(found, c.found) << c.caret << " " << UnicodeString(c.text).ToUtf8();
    if (found) {
      EXPECT_EQ(t.Memo.GetCaretPos(), c.caretAfter) << c.caret;
      EXPECT_EQ(t.Memo.FoundSelLength(), c.length) << c.caret;
    } else {
      EXPECT_EQ(t.Memo.GetCaretPos(), c.caret);  // the selection stays
    }
  }
}
