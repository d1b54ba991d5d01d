// The gutter's rules natively over a model: numbers with and without paragraph numbers and wrap,
// bookmark toggling, vetoes, hot keys, unkept bookmarks freed with their text, and scrolling the
// gutter's pixels when only the view moved.
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QdGutterRules.h"

#include <gtest/gtest.h>

namespace {

struct TRecordingGutter final : IqdGutterView {
  int Repaints = 0;
  std::vector<int> Scrolls;
  void Repaint() override { ++Repaints; }
  void ScrollPixels(int dy) override { Scrolls.push_back(dy); }
};

struct TGutterTest {
  TTestModel Model;
  TRecordingGutter View;
  TqdGutterRules Rules{&View};
  TGutterTest() { Rules.SetMemo(&Model.Memo); }
};

std::u16string NumberedLines(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += (i ? u"\r\nline " : u"line ") + std::u16string(1, u'0' + i % 10);
  return text;
}

TEST(QdGutterRules, LineAndParagraphNumbers) {
  TGutterTest t;
  // Word wrap on, 600 pixels of 7-pixel characters: the long paragraph takes two lines.
  t.Model.Load(u"short\r\n" + std::u16string(120, u'x') + u"\r\nlast\r\n");
  EXPECT_EQ(t.Rules.LineText(0).Units(), u"1");
  EXPECT_EQ(t.Rules.LineText(2).Units(), u"3");
  t.Rules.SetParagraphNumbers(true);
  const std::u16string expected[] = {u"1", u"2", u"", u"3", u"4"};
  for (int line = 0; line < 5; ++line) EXPECT_EQ(t.Rules.LineText(line).Units(), expected[line]) << line;
  EXPECT_EQ(t.Rules.LineCount(), 5);
  t.Rules.SetIgnoreLastLineIfEmpty(true);
  EXPECT_EQ(t.Rules.LineCount(), 4);
  EXPECT_EQ(t.Rules.ParagraphCount(), 3);
  EXPECT_EQ(t.Rules.LineText(4).Units(), u"");
}

TEST(QdGutterRules, BookmarkLineTogglesMovesAndVetoes) {
  TGutterTest t;
  t.Model.Load(NumberedLines(10));
  EXPECT_TRUE(t.Rules.BookmarkLine(2, 2));
  EXPECT_EQ(t.Rules.getBookmarks(2), 2);
  EXPECT_EQ(t.Rules.GetBookmarkFromLine(2), 2);
  EXPECT_FALSE(t.Rules.BookmarkLine(2, 5));  // the line holds another number
  EXPECT_EQ(t.Rules.getBookmarks(5), -1);
  EXPECT_TRUE(t.Rules.BookmarkLine(4, 2));  // the number moves
  EXPECT_EQ(t.Rules.getBookmarks(2), 4);
  EXPECT_EQ(t.Rules.GetBookmarkFromLine(2), -1);
  EXPECT_TRUE(t.Rules.BookmarkLine(4, 2));  // toggled off
  EXPECT_EQ(t.Rules.getBookmarks(2), -1);

  // A veto of the new place keeps the old one; a veto of the clear keeps the bookmark.
  bool allowSet = true, allowClear = true;
  int events = 0;
  struct THandlers {
    bool* set;
    bool* clear;
    int* events;
    void Set(TObject*, int, bool& allow, TQuendaNavigatorU* nav) {
      ++*events;
      EXPECT_NE(nav, nullptr);
      allow = *set;
    }
    void Clear(TObject*, int, bool& allow, TQuendaNavigatorU*) {
      ++*events;
      allow = *clear;
    }
  } handlers{&allowSet, &allowClear, &events};
  t.Rules.OnSetBookmark = TpgBookmarkEvent(&handlers, &THandlers::Set);
  t.Rules.OnClearBookmark = TpgBookmarkEvent(&handlers, &THandlers::Clear);
  EXPECT_TRUE(t.Rules.BookmarkLine(1, 3));
  allowSet = false;
  EXPECT_FALSE(t.Rules.BookmarkLine(6, 3));
  EXPECT_EQ(t.Rules.getBookmarks(3), 1);
  allowClear = false;
  EXPECT_FALSE(t.Rules.BookmarkLine(1, 3));
  EXPECT_EQ(t.Rules.getBookmarks(3), 1);
  allowClear = true;
  t.Rules.ClearBookmarks();
  EXPECT_EQ(t.Rules.getBookmarks(3), -1);
  EXPECT_EQ(events, 4);
}

TEST(QdGutterRules, HotKeysSetAndJump) {
  TGutterTest t;
  t.Model.Load(NumberedLines(10));
  t.Model.Memo.setSelStart(t.Model.Memo.getParsOffset(3) + 2);
  t.Rules.MemoKeyDown('3', true, true, false);  // Ctrl+Shift+3
  EXPECT_EQ(t.Rules.getBookmarks(3), 3);
  t.Model.Memo.setSelStart(0);
  t.Rules.MemoKeyDown('3', false, true, false);  // Ctrl+3
  EXPECT_EQ(t.Model.Memo.getSelStart(), t.Model.Memo.getParsOffset(3) + 2);
  t.Rules.MemoKeyDown('4', false, true, false);  // unset: nothing
  EXPECT_EQ(t.Model.Memo.getSelStart(), t.Model.Memo.getParsOffset(3) + 2);
  t.Rules.SetBookmarks(false);
  t.Rules.MemoKeyDown('5', true, true, false);
  EXPECT_EQ(t.Rules.getBookmarks(5), -1);
}

TEST(QdGutterRules, UnkeptBookmarksSnapAndGoWithTheirText) {
  TGutterTest t;
  t.Model.Load(NumberedLines(10));
  t.Rules.BookmarkPos(t.Model.Memo.getParsOffset(5) + 3, 1);
  EXPECT_EQ(t.Rules.getBookmarkList(1)->GetOffset(), 3);
  t.Rules.SetKeepBookmarks(false);
  EXPECT_EQ(t.Rules.getBookmarkList(1)->GetOffset(), 0);
  // Deleting paragraphs 4 to 6 frees the bookmark with its text.
  t.Model.Memo.Select(t.Model.Memo.getParsOffset(4), t.Model.Memo.getParsOffset(7));
  t.Model.Memo.ClearSelection();
  EXPECT_EQ(t.Rules.getBookmarkList(1), nullptr);
  EXPECT_EQ(StoreFault(*t.Model.List()), "");
}

TEST(QdGutterRules, WholeLineScrollsMoveThePixels) {
  TGutterTest t;
  t.Model.Load(NumberedLines(100));
  t.Rules.Painted();
  t.View.Repaints = 0;
  t.Model.Memo.SetTopLeft(3 * 16, 0, 0);
  ASSERT_EQ(t.View.Scrolls.size(), 1u);
  EXPECT_EQ(t.View.Scrolls[0], -48);
  EXPECT_EQ(t.View.Repaints, 0);
  // A change of the line count repaints instead.
  t.Model.Memo.setSelStart(0);
  t.Model.Memo.setSelText(UnicodeString(u"new\r\n"));
  EXPECT_GT(t.View.Repaints, 0);
  t.View.Repaints = 0;
  t.Rules.Painted();
  t.Rules.MemoPainted();
  EXPECT_EQ(t.View.Repaints, 0);
  t.Model.Memo.SetWordWrapR(false);
  t.Rules.MemoPainted();
  EXPECT_EQ(t.View.Repaints, 1);
}

TEST(QdGutterRules, LeavingTheMemoFreesTheBookmarks) {
  auto model = std::make_unique<TTestModel>();
  model->Load(NumberedLines(5));
  TRecordingGutter view;
  const std::size_t navigators = model->Memo.Navigators().size();
  {
    TqdGutterRules rules(&view);
    rules.SetMemo(&model->Memo);
    rules.BookmarkLine(1, 1);
    EXPECT_EQ(model->Memo.Navigators().size(), navigators + 1);
  }
  EXPECT_EQ(model->Memo.Navigators().size(), navigators);
  // The memo going first: the rules forget without freeing.
  TqdGutterRules rules(&view);
  rules.SetMemo(&model->Memo);
  rules.BookmarkLine(1, 1);
  rules.MemoGone();
  model.reset();
  EXPECT_EQ(rules.getBookmarkList(1), nullptr);
}

}  // namespace
