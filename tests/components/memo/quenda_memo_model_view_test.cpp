// The memo model's view natively on a recording window: origins and their animation, bringing the
// caret into view, scroll-bar values and the scroll-bar messages.
#include "tests/components/memo/MemoBenchText.h"
#include "tests/components/memo/ModelScript.h"
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QdMemoInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TScrollEvents {
  std::string order;
  void H(TObject*) { order += "h"; }
  void V(TObject*) { order += "v"; }
};

std::u16string Lines(int count, std::u16string_view line = u"line") {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += u"\r\n";
    text += line;
  }
  return text;
}

TEST(QuendaMemoModelView, SetTopLeftJumpsAnimatesOrRepaints) {
  TTestModel t;
  t.Load(Lines(200));
  TScrollEvents events;
  t.Memo.OnHScroll = TNotifyEvent(&events, &TScrollEvents::H);
  t.Memo.OnVScroll = TNotifyEvent(&events, &TScrollEvents::V);
  t.Window.Reset();
  t.Memo.SetTopLeft(0, 0, 0);  // nothing moves: no scroll, no event
  EXPECT_TRUE(t.Window.Scrolls.empty());
  EXPECT_EQ(events.order, "");

  t.Memo.SetTopLeft(160, 20, 0);  // a jump: one scroll of both distances
  ASSERT_EQ(t.Window.Scrolls.size(), 1u);
  EXPECT_EQ(t.Window.Scrolls[0].Dx, -20);
  EXPECT_EQ(t.Window.Scrolls[0].Dy, -160);
  EXPECT_EQ(events.order, "hv");
  EXPECT_EQ(t.Memo.getTopLine(), 10);

  t.Window.Reset();
  t.Memo.SetTopLeft(160, 20 + 40000, 0);  // beyond 16 bits: repainted
  EXPECT_TRUE(t.Window.Scrolls.empty());
  EXPECT_EQ(t.Window.Invalidates, 1);

  // Animated: steps on each tick of the clock, each towards the target, ending there.
  for (int time : {100, -100}) {
    t.Window.Reset();
    t.Window.Step = 5;
    t.Memo.SetTopLeft(0, 0, 0);
    t.Window.Reset();
    t.Memo.SetTopLeft(800, 0, time);
    EXPECT_EQ(t.Memo.TopOrigin(), 800);
    EXPECT_GT(t.Window.Scrolls.size(), 2u) << time;
    int moved = 0;
    for (const auto& s : t.Window.Scrolls) {
      EXPECT_LT(s.Dy, 0) << time;
      moved -= s.Dy;
    }
    EXPECT_EQ(moved, 800) << time;
  }
  // Keyboard scrolls within 201 ms of the last one jump.
  t.Window.Step = 0;
  t.Memo.SetKeyboardScrolling(true);
  t.Memo.SetTopLeft(0, 0, 300);
  t.Window.Reset();
  t.Window.Now += 100;
  t.Memo.SetTopLeft(16, 0, 300);
  EXPECT_EQ(t.Window.Scrolls.size(), 1u);
}

TEST(QuendaMemoModelView, ScrollInViewByFiveCharacters) {
  TTestModel t;
  t.Memo.SetWordWrapR(false);
  t.Memo.SetScrollTime(0);
  t.Load(std::u16string(200, u'a'));
  t.Memo.setSelStart(85);  // 8 + 85 x 7 = 603: 3 pixels beyond a 600-pixel client
  t.Memo.ScrollInView();
  EXPECT_EQ(t.Memo.LeftOrigin(), 35);
  t.Memo.setSelStart(0);
  t.Memo.ScrollInView();
  EXPECT_EQ(t.Memo.LeftOrigin(), 0);
  // Down the text: the caret's line just inside the bottom; 2 pixels more on the last line.
  t.Load(Lines(100));
  t.Memo.setSelStart(t.Memo.getParsOffset(50));
  t.Memo.ScrollInView();
  EXPECT_EQ(t.Memo.TopOrigin(), 16 * 51 + 1 - 400);
  t.Memo.setSelStart(t.Memo.CharCount());
  t.Memo.ScrollInView();
  EXPECT_EQ(t.Memo.TopOrigin(), 16 * 100 + 1 - 400 + 2);
  t.Memo.setSelStart(0);
  t.Memo.ScrollInView();
  EXPECT_EQ(t.Memo.TopOrigin(), 0);
}

TEST(QuendaMemoModelView, ScrollUnitsKeepPositionsIn16BitsAndReachTheEnd) {
  TTestModel t;
  t.Load(Lines(40000));
  t.Memo.setVScrollParams();
  EXPECT_GT(t.Memo.VertUnit(), 1);
  const auto& bar = t.Window.Bars[qsbVert];
  EXPECT_LE(bar.Max, 32760);
  t.Memo.VScroll(5, bar.Max - bar.Page + 1);  // the thumb at its end
  EXPECT_GE(t.Memo.TopOrigin() + 400, 40000 * 16 - 16);
}

TEST(QuendaMemoModelView, AutoScrollBars) {
  for (bool autoBars : {true, false}) {
    TTestModel t;
    TQuendaMemoOptions options = t.Memo.Options();
    if (!autoBars) options >> qdoAutoScrollBars;
    t.Memo.SetOptions(options);
    t.Memo.SetWordWrapR(false);
    t.Memo.SetBars(true, true);
    t.Load(u"short");
    EXPECT_EQ(t.Window.Bars[qsbVert].Shown(), !autoBars);
    EXPECT_EQ(t.Window.Bars[qsbHorz].Shown(), !autoBars);
    t.Load(Lines(100, std::u16string(100, u'x')));  // taller and wider than the window
    EXPECT_TRUE(t.Window.Bars[qsbVert].Shown());
    EXPECT_TRUE(t.Window.Bars[qsbHorz].Shown());
  }
}

TEST(QuendaMemoModelView, ScrollBarMessages) {
  struct Case {
    int code, startTop, expected;
  } cases[] = {
      {0, 160, 144},
      {0, 170, 160},
      {0, 0, 0},                         // line up: a line, snapping to a whole line
      {1, 160, 176},                     // line down
      {2, 400, 400 - 16 * 24},           // page up: visible 26 lines, less 2
      {3, 0, 16 * 25},                   // page down
      {3, 16 * 90, 16 * 100 - 400 + 3},  // not beyond the end
      {7, 160, 160},                     // others ignored
  };
  for (const Case& c : cases) {
    TTestModel t;
    t.Memo.SetScrollTime(0);
    t.Load(Lines(100));
    t.Memo.SetTopLeft(c.startTop, 0, 0);
    t.Memo.VScroll(c.code, 0);
    EXPECT_EQ(t.Memo.TopOrigin(), c.expected) << c.code << " " << c.startTop;
  }
  struct HCase {
    int code, start, expected;
  } hcases[] = {{0, 100, 69}, {0, 10, 0}, {1, 100, 131}, {2, 700, 130}, {3, 0, 570}, {5, 0, 12}};
  for (const HCase& c : hcases) {
    TTestModel t;
    t.Memo.SetScrollTime(0);
    t.Memo.SetWordWrapR(false);
    t.Load(std::u16string(300, u'a'));
    t.Memo.SetTopLeft(0, c.start, 0);
    t.Memo.HScroll(c.code, 12);
    EXPECT_EQ(t.Memo.LeftOrigin(), c.expected) << c.code << " " << c.start;
  }
}

TEST(QuendaMemoModelView, GrowingTheWindowLeavesNoBlankBelowTheText) {
  TTestModel t;
  t.Memo.SetScrollTime(0);
  t.Load(Lines(100));
  t.Memo.SetTopLeft(16 * 100 - 400 + 3, 0, 0);
  const bool reached = t.Memo.TextReachesBelow();
  t.Window.Client.Bottom = 800;
  t.Memo.BoundsChanged(reached);
  EXPECT_EQ(t.Memo.TopOrigin(), 16 * 100 - 800 + 3);
}

TEST(QuendaMemoModelView, WideOverwriteCaret) {
  TTestModel t;
  t.Load(u"ab");
  t.Memo.setSelStart(0);
  EXPECT_EQ(t.Memo.GetCaretWidth(), 1);
  t.Memo.SetOverwrite(true);
  EXPECT_EQ(t.Memo.GetCaretWidth(), 7);
  t.Memo.setSelLength(1);
  EXPECT_EQ(t.Memo.GetCaretWidth(), 1);
  t.Memo.SetCaretWidth(0);
  t.Memo.setSelLength(0);
  t.Memo.SetOverwrite(false);
  EXPECT_EQ(t.Memo.GetCaretWidth(), 16 / 14 + 1);
}

TEST(QuendaMemoModelView, FocusRepaintsAHiddenSelectionsLines) {
  TTestModel t;
  t.Load(Lines(10));
  t.Memo.Select(t.Memo.getParsOffset(2), t.Memo.getParsOffset(3) + 1);
  t.Window.Reset();
  t.Memo.FocusChanged(true);
  ASSERT_EQ(t.Window.InvalidRects.size(), 1u);
  EXPECT_EQ(t.Window.InvalidRects[0], TRect(0, 2 * 16, 600, 4 * 16));  // lines 2 and 3
  t.Memo.SetHideSelection(false);
  t.Window.Reset();
  t.Memo.FocusChanged(false);
  EXPECT_TRUE(t.Window.InvalidRects.empty());
  t.Memo.SetHideSelection(true);
  t.Memo.setSelStart(0);
  t.Window.Reset();
  t.Memo.FocusChanged(true);  // nothing selected: nothing to repaint
  EXPECT_TRUE(t.Window.InvalidRects.empty());
}

}  // namespace

namespace {

// Paragraphs of 40 words (about four lines each at 600 pixels when wrapped).
std::u16string WordParagraphs(int count) {
  std::u16string paragraph;
  for (int w = 0; w < 40; ++w) paragraph += w ? u" words" : u"words";
  return Lines(count, paragraph);
}

// The paragraph shown at the top origin, as a navigator set to that line finds it.
int ParagraphAtTop(TTestModel& t) {
  TQuendaNavigatorU nav(nullptr);
  nav.SetMemo(&t.Memo);
  nav.setVisibleLineNumber(t.Memo.TopOrigin() / t.Memo.LineHeight());
  return nav.GetParNb();
}

// What painting formats: the paragraphs of the view's lines, again while that moved the view's
// text (the limit only stops a loop that never settles).
void FormatTheView(TTestModel& t) {
  TParagraphsList* list = t.List();
  const int height = t.Memo.LineHeight();
  for (int pass = 0; pass < 4; ++pass) {
    const int last = (t.Memo.TopOrigin() + t.Window.Client.Bottom - 1) / height;
    TQuendaNavigatorU nav(nullptr);
    nav.SetMemo(&t.Memo);
    nav.setVisibleLineNumber(t.Memo.TopOrigin() / height);
    bool formatted = false;
    for (int p = nav.GetParNb(); p < list->Count() && list->ParFirstLine(p) <= last; ++p) {
      if (list->ParAt(p)->States & qdpFormatted) continue;
      t.Memo.FormatNow(p, p, true);
      formatted = true;
    }
    if (!formatted) break;
  }
}

// Background slices until the text is formatted (the limit only stops a hang).
void SlicesToTheEnd(TTestModel& t) {
  for (int i = 0; i < 100000 && t.Memo.getFormatCompleted() < 100; ++i) t.Memo.FormatSlice();
  ASSERT_EQ(t.Memo.getFormatCompleted(), 100);
}

}  // namespace

// The view keeps its paragraph while background slices change the lines above it, and the
// thumb follows the top origin.
TEST(QuendaMemoModelView, BackgroundFormattingKeepsTheView) {
  TTestModel t(umBackground);
  t.Window.Step = 1;  // a 25-paragraph slice at a time
  t.Memo.SetWordWrapR(true);
  t.Load(WordParagraphs(3000));
  t.Memo.setTopLine(1000);
  const int top = t.Memo.TopNav()->GetParNb();
  ASSERT_GT(top, 900);
  SlicesToTheEnd(t);
  EXPECT_EQ(t.Memo.TopNav()->GetParNb(), top);
  EXPECT_EQ(ParagraphAtTop(t), top);
  EXPECT_EQ(t.Window.Bars[qsbVert].Pos, t.Memo.TopOrigin() / t.Memo.VertUnit());
}

// Ctrl+End through the key handler right after a load: the lines it scrolls over are formatted,
// and the slices after it keep the caret in the view.
TEST(QuendaMemoModelView, CtrlEndAfterALoadStaysInViewThroughTheSlices) {
  TTestModel t(umBackground);
  t.Window.Step = 1;
  t.Memo.SetWordWrapR(true);
  t.Load(WordParagraphs(3000));
  TqdMemoInput input(t.Memo);
  std::uint16_t key = qvkEnd;
  input.KeyDown(key, qksCtrl);
  ASSERT_EQ(t.Memo.getSelStart(), t.Memo.CharCount());
  SlicesToTheEnd(t);
  EXPECT_EQ(ParagraphAtTop(t), t.Memo.TopNav()->GetParNb());
  t.Memo.UpdateCaret();
  EXPECT_GE(t.Memo.CaretY(), 0);
  EXPECT_LT(t.Memo.CaretY(), t.Window.Client.Bottom);
}

// A paste of many paragraphs formats at once what of it starts on the screen; the paragraphs below
// the screen wait in the pending range, and the background slices format them.
TEST(QuendaMemoModelView, APasteLeavesWhatIsBelowTheScreenToTheSlices) {
  TTestModel t(umBackground);
  t.Window.Step = 1;  // a 25-paragraph slice at a time
  t.Memo.SetWordWrapR(true);
  t.Load(WordParagraphs(1000));
  SlicesToTheEnd(t);
  TParagraphsList* list = t.List();
  const int lines = list->VisibleLineCount();
  t.Memo.setSelStart(t.Memo.getParsOffset(5));
  t.Window.Reset();
  t.Metrics.ResetCounts();
  const int pasted = 20000;
  t.Memo.SetSelTextBuf((WordParagraphs(pasted) + u"\r\n").c_str());
  ASSERT_EQ(t.Memo.ParCount(), 1000 + pasted);
  ASSERT_EQ(t.Memo.TopOrigin(), 0);
  // The screen's paragraphs are formatted; those below it wait, and the slices are asked for.
  const int bottom = (t.Window.Client.Bottom - 1) / t.Memo.LineHeight();
  int below = 0;
  while (list->ParFirstLine(below) <= bottom) {
    EXPECT_TRUE(list->ParAt(below)->States & qdpFormatted) << below;
    ++below;
  }
  EXPECT_LT(below, 20);
  auto firstWith = [&](int from, int to, bool formatted) {
    for (int p = from; p < to; ++p)
      if (((list->ParAt(p)->States & qdpFormatted) != 0) == formatted) return p;
    return -1;
  };
  EXPECT_EQ(firstWith(below, 5 + pasted, true), -1);
  EXPECT_LE(list->UnformattedFrom(), below);
  EXPECT_GE(list->UnformattedTo(), 5 + pasted - 1);
  EXPECT_LT(t.Metrics.ExtentCalls(), 100 * 40);
  EXPECT_GT(t.Window.Signals, 0);
  EXPECT_LT(t.Memo.getFormatCompleted(), 100);
  EXPECT_EQ(StoreFault(*list), "");
  // The slices format the rest: every paragraph as a whole format makes it, the view unmoved.
  SlicesToTheEnd(t);
  EXPECT_EQ(firstWith(0, list->Count(), false), -1);
  EXPECT_EQ(modelscript::LinesUnlikeWholeFormat(t.Memo), -1);
  EXPECT_EQ(list->VisibleLineCount(), lines + pasted * (list->ParFirstLine(6) - list->ParFirstLine(5)));
  EXPECT_EQ(t.Memo.TopOrigin(), 0);
  EXPECT_EQ(StoreFault(*list), "");
}

// In umOnNeed, ScrollInView formats the lines it scrolls over, so that formatting what the
// painter then formats (the paragraphs of the view's lines) leaves the caret in the view.
TEST(QuendaMemoModelView, ScrollInViewFormatsWhatItScrollsOver) {
  for (int scrollTime : {0, 300}) {
    TTestModel t(umOnNeed);
    t.Memo.SetScrollTime(scrollTime);
    t.Memo.SetWordWrapR(true);
    t.Load(WordParagraphs(2000));
    t.Memo.setSelStart(t.Memo.getParsOffset(1500));
    t.Memo.ScrollInView();
    FormatTheView(t);
    t.Memo.UpdateCaret();
    EXPECT_GE(t.Memo.CaretY(), 0) << scrollTime;
    EXPECT_LT(t.Memo.CaretY(), t.Window.Client.Bottom) << scrollTime;
  }
}

// Page up lands on formatted lines: the view moves up by a page of them.
TEST(QuendaMemoModelView, PageUpFormatsThePageAbove) {
  TTestModel t(umOnNeed);
  t.Memo.SetScrollTime(0);
  t.Memo.SetWordWrapR(true);
  t.Load(WordParagraphs(200));
  t.Memo.setTopLine(150);
  const int top = t.Memo.TopNav()->GetParNb();
  ASSERT_EQ(t.Memo.TopNav()->GetParLine(), 0);
  t.Memo.FormatNow(top, top + 10, true);
  t.Memo.VScroll(2, 0);
  EXPECT_EQ(t.List()->ParFirstLine(top) - t.Memo.getTopLine(), t.Memo.VisibleLines() - 2);
  TQuendaNavigatorU nav(nullptr);
  nav.SetMemo(&t.Memo);
  nav.setVisibleLineNumber(t.Memo.getTopLine());
  for (int p = nav.GetParNb(); p <= top; ++p) EXPECT_TRUE(t.List()->ParAt(p)->States & qdpFormatted) << p;
}

// Page Up from the keyboard right after a load and Ctrl+End: the lines between the caret and the
// view's new top are formatted first, so that formatting what the view then shows leaves the
// caret on its screen row, inside the client.
TEST(QuendaMemoModelView, PageUpKeyKeepsTheCaretsRowThroughTheViewsFormatting) {
  TTestModel t(umBackground);
  t.Window.Step = 1;
  t.Memo.SetWordWrapR(true);
  t.Load(WordParagraphs(3000));
  for (int slice = 0; slice < 3; ++slice) t.Memo.FormatSlice();
  TqdMemoInput input(t.Memo);
  std::uint16_t key = qvkEnd;
  input.KeyDown(key, qksCtrl);
  FormatTheView(t);
  t.Memo.UpdateCaret();
  const int row = t.Memo.CaretY();
  ASSERT_GE(row, 0);
  ASSERT_LT(row, t.Window.Client.Bottom);
  for (int page = 0; page < 6; ++page) {
    key = qvkPrior;
    input.KeyDown(key, 0);
    FormatTheView(t);
    t.Memo.UpdateCaret();
    EXPECT_EQ(t.Memo.CaretY(), row) << page;
    EXPECT_LT(t.Memo.CaretY(), t.Window.Client.Bottom) << page;
  }
  EXPECT_EQ(StoreFault(*t.List()), "");
}

// The settings that change the lines refresh the view: a top line beyond the text's new end
// comes up so that the text ends at the client's bottom (with word wrap off, 200 lines of which
// 26 show: top line 175). In the background mode with its slices and in the on-need mode with what
// painting formats as in the immediate one: the setter only marks the text there, and the rule
// waits for the formatting to reach the view.
TEST(QuendaMemoModelView, SettingsThatShortenTheTextBringTheTopLineBackToIt) {
  struct Case {
    const char* Name;
    void (*Set)(TQuendaMemoModel&, bool before);
    int TopLine;  // -1: the last line's top for the new line count
  };
  const Case cases[] = {
      {"word wrap off", [](TQuendaMemoModel& m, bool before) { m.SetWordWrapR(before); }, 175},
      {"left margin", [](TQuendaMemoModel& m, bool before) { m.SetLeftMarginR(before ? 300 : 8); }, -1},
      {"right margin", [](TQuendaMemoModel& m, bool before) { m.SetRightMarginR(before ? 300 : 8); }, -1},
      {"tab stops", [](TQuendaMemoModel& m, bool before) { m.SetTabStopsR(before ? 40 : 8); }, -1},
  };
  // 200 paragraphs of 40 tab-separated words: wrapped, a few lines each.
  std::u16string paragraph;
  for (int w = 0; w < 40; ++w) paragraph += w ? u"\twords" : u"words";
  for (TqdUpdateMode mode : {umImmediate, umBackground, umOnNeed}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.Name) + (mode == umImmediate    ? ", umImmediate"
                                                      : mode == umBackground ? ", umBackground"
                                                                             : ", umOnNeed");
      TTestModel t(mode);
      t.Window.Step = 1;  // a 25-paragraph slice at a time
      t.Memo.SetScrollTime(0);
      t.Memo.SetWordWrapR(true);
      c.Set(t.Memo, true);
      t.Load(Lines(200, paragraph));
      if (mode == umBackground) SlicesToTheEnd(t);
      TqdMemoInput input(t.Memo);
      std::uint16_t key = qvkEnd;
      input.KeyDown(key, qksCtrl);
      FormatTheView(t);
      const int linesBefore = t.List()->VisibleLineCount();
      t.Window.Reset();
      c.Set(t.Memo, false);
      EXPECT_GE(t.Window.Invalidates, 1) << name;
      if (mode == umBackground) SlicesToTheEnd(t);
      FormatTheView(t);
      if (mode != umOnNeed) {  // on need the lines above the view keep their old count
        ASSERT_LT(t.List()->VisibleLineCount() + t.Memo.VisibleLines(), linesBefore) << name;
      }
      const int lastTop = std::max(t.List()->VisibleLineCount() - t.Memo.VisibleLines() + 1, 0);
      EXPECT_EQ(t.Memo.getTopLine(), c.TopLine >= 0 && mode != umOnNeed ? c.TopLine : lastTop) << name;
      EXPECT_EQ(t.Memo.TopOrigin(), t.Memo.getTopLine() * 16) << name;
      // The text's end at the client's bottom, counted over the formatted lines from the top line on.
      int below = -t.Memo.TopNav()->GetParLine();
      for (int p = t.Memo.TopNav()->GetParNb(); p < t.Memo.ParCount(); ++p) {
        ASSERT_TRUE(t.List()->ParAt(p)->States & qdpFormatted) << name << " " << p;
        below += t.List()->VisibleLinesOf(p);
      }
      EXPECT_EQ(below, t.Memo.VisibleLines() - 1) << name;
      t.Memo.UpdateCaret();
      EXPECT_GE(t.Memo.CaretY(), 0) << name;
      EXPECT_LT(t.Memo.CaretY(), t.Window.Client.Bottom) << name;
      EXPECT_EQ(StoreFault(*t.List()), "") << name;
    }
  }
}

// Right after a file with comments was loaded through the stream in the default background mode,
// the first key formats the changed paragraph and the screen only: the start/stop keys parsed by
// painting, by the slices and by Ctrl+End's scroll leave no modification open behind them for the
// key to take over, and what they left unformatted the slices format.
TEST(QuendaMemoModelView, TheFirstKeyAfterAStreamLoadWithKeysFormatsTheScreenOnly) {
  for (bool middle : {false, true}) {
    for (bool slicesDone : {false, true}) {
      const std::string name = std::string(middle ? "middle" : "end") + (slicesDone ? ", slices done" : "");
      TTestModel t(umBackground);
      t.Window.Step = 1;
      t.Memo.SetWordWrapR(true);
      t.Memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"/*"), UnicodeString(u"*/"), TWordOptions{}, qfsItalic, 3,
                                              0, -1, clGray, false);
      t.Load(memobench::CommentedText(20000));
      FormatTheView(t);
      if (slicesDone) SlicesToTheEnd(t);
      TqdMemoInput input(t.Memo);
      if (middle) {
        t.Memo.setSelStart(t.Memo.getParsOffset(10000) + 5);
        t.Memo.ScrollInView();
      } else {
        std::uint16_t key = qvkEnd;
        input.KeyDown(key, qksCtrl);
      }
      FormatTheView(t);
      // What formatting the screen costs.
      const int topPar = t.Memo.TopNav()->GetParNb();
      TQuendaNavigatorU bottom(nullptr);
      bottom.SetMemo(&t.Memo);
      bottom.setVisibleLineNumber(t.Memo.getTopLine() + t.Memo.VisibleLines());
      t.Metrics.ResetCounts();
      t.Memo.FormatNow(topPar, bottom.GetParNb(), true);
      const int screen = t.Metrics.ExtentCalls();
      ASSERT_GT(screen, 0) << name;
      t.Metrics.ResetCounts();
      input.KeyPress(u'x');
      EXPECT_LE(t.Metrics.ExtentCalls(), screen) << name;
      EXPECT_EQ(t.Memo.getSelStart(), middle ? t.Memo.getParsOffset(10000) + 6 : t.Memo.CharCount()) << name;
      SlicesToTheEnd(t);
      EXPECT_EQ(modelscript::LinesUnlikeWholeFormat(t.Memo), -1) << name;
      EXPECT_EQ(StoreFault(*t.List()), "") << name;
    }
  }
}

// A keyboard paste (Ctrl+V) of many paragraphs with the default scroll time formats the pasted text
// the view scrolls over in one run: the scroll bars are refitted a handful of times, not once a
// paragraph; and so does its redo (Ctrl+Shift+Z) after an undo (Ctrl+Z).
TEST(QuendaMemoModelView, AKeyboardPasteAndItsRedoRefitTheBarsAHandfulOfTimes) {
  TTestModel t(umBackground);
  t.Window.Step = 1;
  ASSERT_EQ(t.Memo.ScrollTime(), 300);
  t.Memo.SetWordWrapR(true);
  t.Load(memobench::Text(1000));
  SlicesToTheEnd(t);
  t.Memo.setSelStart(t.Memo.getParsOffset(20));
  t.Window.ClipText = UnicodeString(memobench::Text(20000).c_str());
  t.Window.HasText = true;
  TqdMemoInput input(t.Memo);
  auto caretShown = [&] {
    t.Memo.UpdateCaret();
    return t.Memo.CaretY() >= 0 && t.Memo.CaretY() + t.Memo.LineHeight() <= t.Window.Client.Bottom;
  };
  t.Window.Reset();
  input.KeyPress(22);
  ASSERT_EQ(t.Memo.ParCount(), 1000 + 20000 - 1);
  EXPECT_LE(t.Window.ScrollInfos, 6);
  EXPECT_TRUE(caretShown());
  std::uint16_t key = 'Z';
  input.KeyDown(key, qksCtrl);
  ASSERT_EQ(t.Memo.ParCount(), 1000);
  SlicesToTheEnd(t);
  t.Window.Reset();
  key = 'Z';
  input.KeyDown(key, qksCtrl | qksShift);
  ASSERT_EQ(t.Memo.ParCount(), 1000 + 20000 - 1);
  EXPECT_LE(t.Window.ScrollInfos, 6);
  EXPECT_TRUE(caretShown());
  SlicesToTheEnd(t);
  EXPECT_EQ(modelscript::LinesUnlikeWholeFormat(t.Memo), -1);
  EXPECT_EQ(StoreFault(*t.List()), "");
}

// Lines formatted outside an edit (by painting after a scroll) are no part of the next edit: a
// typed character that keeps its line count moves no pixels below it.
TEST(QuendaMemoModelView, FormattingBeforeAnEditMovesNoPixelsOfIt) {
  TTestModel t(umOnNeed);
  t.Memo.SetScrollTime(0);
  t.Memo.SetWordWrapR(true);
  t.Load(WordParagraphs(200));
  FormatTheView(t);
  t.Memo.VScroll(1, 0);  // a line down: painting formats the paragraph that comes into view
  FormatTheView(t);
  TqdMemoInput input(t.Memo);
  t.Memo.setSelStart(t.Memo.getParsOffset(1) + 3);
  t.Window.Reset();
  input.KeyPress(u'x');
  EXPECT_TRUE(t.Window.Scrolls.empty());
  EXPECT_EQ(t.Window.Invalidates, 0);
  EXPECT_FALSE(t.Window.InvalidRects.empty());
}

// A fold moves the lines under the caret without an edit that would place it: the end of the
// modification puts the caret (the memo's and the system's) where UpdateCaret does, with the caret
// inside the block and below it, folding and opening again.
TEST(QuendaMemoModelView, AFoldPutsTheCaretWhereUpdateCaretDoes) {
  for (int caretPar : {15, 22}) {
    TTestModel t;
    t.Window.Focus = true;
    t.Memo.SetScrollTime(0);
    t.Load(Lines(3000));
    t.Memo.MakeCollapsibleBlock(10, 20);
    t.Memo.setSelStart(t.Memo.getParsOffset(caretPar) + 2);
    for (bool collapse : {true, false}) {
      if (collapse) t.Memo.CollapseBlock(10, 1);
      else t.Memo.ExpandBlock(10, 1);
      const int y = t.Memo.CaretY();
      const TPoint shown = t.Window.CaretPos;
      t.Memo.UpdateCaret();
      EXPECT_EQ(y, t.Memo.CaretY()) << caretPar << " " << collapse;
      EXPECT_EQ(shown.y, t.Memo.CaretY()) << caretPar << " " << collapse;
      EXPECT_EQ(shown, t.Window.CaretPos) << caretPar << " " << collapse;
    }
  }
}
