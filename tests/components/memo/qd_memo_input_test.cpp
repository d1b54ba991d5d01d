// The memo's keyboard and mouse logic natively: tables of (text, options, keys) to (text, caret,
// selection, pending blanks), mouse selection, the text drag, context clicks, the wheel and the
// auto-scroll loop; the store's checker after every case.
#include "tests/components/memo/InputScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One row of the key table. Before and After carry marks in the text: "|" is the caret and "^" the
// other end of the selection, so "a|bc^" means "bc" is selected with the caret on its left.
// Pending and ReadOnly stand last because they have defaults; a row that needs ReadOnly must
// therefore spell out Pending too.
struct TKeyCase {
  const char* Name;
  std::u16string Before;
  TQuendaMemoOptions Add;
  bool WordWrap;
  std::string Keys;
  std::u16string After;
  int Pending = 0;
  bool ReadOnly = false;
};

// Plays each row on a memo of its own and compares three things: the marked text, the count of
// pending blanks and the store's own consistency. The row's Name is printed on failure, since all
// the rows share the same check lines.
TEST(QdMemoInput, KeyTable) {
  const TQuendaMemoOptions keepColumn{qdoKeepColumnPos};
  const TKeyCase cases[] = {
      {"right", u"ab|c", {}, true, "Right", u"abc|"},
      {"right over a break", u"ab|\r\ncd", {}, true, "Right", u"ab\r\n|cd"},
      {"left over a break", u"ab\r\n|cd", {}, true, "Left", u"ab|\r\ncd"},
      {"left at the start", u"|ab", {}, true, "Left", u"|ab"},
      {"ctrl right", u"|ab cd", {}, true, "C-Right", u"ab |cd"},
      {"home end", u"ab|cd", {}, true, "End 'x' Home 'y'", u"y|abcdx"},
      {"ctrl end", u"|ab\r\ncd", {}, true, "C-End", u"ab\r\ncd|"},
      {"shift left", u"abc|", {}, true, "S-Left S-Left", u"a|bc^"},
      {"shift right then left", u"|abc", {}, true, "S-Right S-Right S-Left", u"^a|bc"},
      {"typing replaces the selection", u"a|bc^", {}, true, "'x'", u"ax|"},
      {"backspace joins paragraphs", u"ab\r\n|cd", {}, true, "Back", u"ab|cd"},
      {"backspace at the start", u"|ab", {}, true, "Back", u"|ab"},
      {"ctrl backspace", u"ab cd|", {}, true, "C-Back", u"ab |"},
      {"back indent", u"a\r\n  b\r\n    |c", {qdoBackIndent}, true, "Back", u"a\r\n  b\r\n  |c"},
      {"back indent to none", u"  b\r\n    |c", {qdoBackIndent}, true, "Back", u"  b\r\n  |c"},
      {"back indent needs the option", u"a\r\n  b\r\n    |c", {}, true, "Back", u"a\r\n  b\r\n   |c"},
      {"delete joins paragraphs", u"ab|\r\ncd", {}, true, "Del", u"ab|cd"},
      {"delete at the end", u"ab|", {}, true, "Del", u"ab|"},
      {"ctrl delete to the line end", u"a|bc\r\nd", {}, true, "C-Del", u"a|\r\nd"},
      {"shift delete selects back", u"ab|", {}, true, "S-Del", u"a|b^"},
      {"right into blanks, then a letter", u"ab|", keepColumn, true, "Right Right 'x'", u"ab  x|"},
      {"pending blank dropped by left", u"ab|", keepColumn, true, "Right Right Left", u"ab|", 1},
      {"pending blank dropped by backspace", u"ab|", keepColumn, true, "Right Back", u"ab|", 0},
      {"remembered x", u"abcde|f\r\nab\r\nabcdef", {}, true, "Down Down", u"abcdef\r\nab\r\nabcde|f"},
      {"down on the last line", u"ab\r\nc|d", {}, true, "Down", u"ab\r\nc|d"},
      {"up keeps the column", u"abc\r\nab|c", {}, true, "Up", u"ab|c\r\nabc"},
      {"keep column into blanks", u"abcdef|\r\nab", keepColumn, false, "Down 'x'", u"abcdef\r\nab    x|"},
      {"enter", u"ab|cd", {}, true, "Enter", u"ab\r\n|cd"},
      {"auto-indent", u"  ab|", {qdoAutoIndent}, true, "Enter 'x'", u"  ab\r\n  x|"},
      {"auto-indent to pending blanks", u"  ab|", TQuendaMemoOptions{qdoAutoIndent, qdoDiscardTrailingSpaces}, true,
       "Enter", u"  ab\r\n|", 2},
      {"trailing space pending", u"ab|", {qdoDiscardTrailingSpaces}, true, "'_'", u"ab|", 1},
      {"trailing tab pending to the stop", u"ab|", {qdoDiscardTrailingSpaces}, true, "'_' Tab", u"ab|", 6},
      {"pending tab goes in as a tab", u"ab|", {qdoDiscardTrailingSpaces}, true, "'_' Tab 'x'", u"ab \tx|"},
      {"left drops the pending tab whole", u"ab|", {qdoDiscardTrailingSpaces}, true, "'_' Tab Left", u"ab|", 1},
      {"overwrite", u"|abc", {}, true, "Ins 'x' Ins 'y'", u"xy|bc"},
      {"overwrite enter moves", u"a|b\r\ncd", {}, true, "Ins Enter", u"ab\r\n|cd"},
      {"smart tab", u"abc   def\r\n|", {qdoSmartTabs}, false, "Tab", u"abc   def\r\n      |"},
      {"plain tab", u"a|", {}, true, "Tab", u"a\t|"},
      {"ctrl t", u"a|", {}, true, "C-T", u"a\t|"},
      {"undo and redo keys", u"ab|", {}, true, "'x' C-Z", u"ab|"},
      {"redo", u"ab|", {}, true, "'xy' C-Z C-S-Z", u"abxy|"},
      {"ctrl p", u"a|b", {}, true, "C-P", u"a\r\n\f|b"},
      {"read-only: nothing changes", u"a|b", {}, true, "'x' Back Del Enter ^V ^X C-T", u"a|b", 0, true},
      {"read-only: moves", u"a|b", {}, true, "Right", u"ab|", 0, true},
      {"control characters are ignored", u"a|", {}, true, "^A ^B", u"a|"},
  };
  for (const TKeyCase& c : cases) {
    // A new memo per row keeps overwrite mode, pending blanks and undo history from leaking into
    // the next row.
    TInputTest t;
    // Keeping the column means the caret no longer wraps at a paragraph's end.
    t.Memo.SetOptions(t.Memo.Options() + c.Add - (c.Add.Contains(qdoKeepColumnPos) ? TQuendaMemoOptions{qdoWrapCaret}
                                                                                   : TQuendaMemoOptions{}));
    t.Memo.SetWordWrapR(c.WordWrap);
    t.Memo.SetReadOnly(c.ReadOnly);
    // Loading comes after the options, wrap and read-only state. The read-only rows still expect
    // their text, so that state stops the keys but not the load.
    t.Load(c.Before);
    t.Keys(c.Keys);
    EXPECT_EQ(t.Marked(), c.After) << c.Name;
    // Pending blanks are not part of the text, so Marked cannot show them. After "ab", a space
    // leaves 1 pending; a tab then reaches column 8 and makes it 6 (2 + 6 = 8). Left takes back
    // the tab as a whole, from 6 to 1, while a typed letter first puts the real space and tab into
    // the text.
    EXPECT_EQ(t.Memo.PendingBlanks(), c.Pending) << c.Name;
    EXPECT_EQ(StoreFault(*t.Model.List()), "") << c.Name;
  }
}

// The text with "[" and "]" around the selection (when there is one) and "|" at the caret, which
// may stand apart from it.
std::u16string BlockAndCaret(TInputTest& t) {
  std::u16string text = t.Model.Text();
  const int from = t.Memo.SelFrom(), to = t.Memo.SelTo(), caret = t.Memo.getSelStart();
  // From the right, so that the positions to the left stay where they are; at one position the
  // marks read "[|]".
  std::vector<std::pair<int, char16_t>> marks{{caret, u'|'}};
  // The order of the list matters when positions are equal. Marks inserted later at one position
  // push the earlier ones right, so inserting "]", then "|", then "[" reads "[|]". With the block
  // at 1 to 3 and the caret at 1 in "abcd", "]" goes in at 3, "|" at 1 and "[" at 1, giving
  // "a[|bc]d".
  if (from != to) marks = {{to, u']'}, {caret, u'|'}, {from, u'['}};
  // The comparison looks at the position alone, so the sort has to be stable to keep the "]", "|",
  // "[" order among equal positions.
  std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [pos, mark] : marks) text.insert(static_cast<std::size_t>(pos), 1, mark);
  return text;
}

// With persistent blocks the caret can leave the selection, which "|" and "^" cannot express, so
// the results are written with BlockAndCaret while the starting texts keep the usual marks.
TEST(QdMemoInput, PersistentBlocks) {
  const TQuendaMemoOptions persistent{qdoPersistentBlocks};
  // Both options are needed for typing beside a kept block: the first keeps it when the caret
  // moves, the second stops typing from replacing it. The table's last row has the second alone,
  // and there the block is dropped as soon as a letter is typed.
  const TQuendaMemoOptions keep{qdoPersistentBlocks, qdoNoOverwriteBlocks};
  const struct {
    const char* Name;
    TQuendaMemoOptions Add;
    std::u16string Before;
    std::string Keys;
    std::u16string After;
  } cases[] = {
      {"right keeps the block", persistent, u"a|bc^d", "Right Right Right", u"a[bc]d|"},
      {"home and down keep it", persistent, u"ab|cd^\r\nxy", "Home Down", u"ab[cd]\r\n|xy"},
      {"shift at the block's end extends it", persistent, u"a|bc^d", "Right Right S-Right", u"a[bcd|]"},
      {"shift away from it starts anew", persistent, u"|a^bcdef", "Right Right Right S-Right", u"abc[d|]ef"},
      {"typing replaces it", persistent, u"a|bc^d", "End 'x'", u"ax|d"},
      {"no overwrite: typing at the caret", keep, u"a|bc^d", "End 'xy'", u"a[bc]dxy|"},
      {"no overwrite: typing before it moves it", keep, u"ab|cd^e", "Home 'x'", u"x|ab[cd]e"},
      {"no overwrite: backspace and delete", keep, u"a|bc^de", "End Back Home Del", u"[|bc]d"},
      {"no overwrite: enter", keep, u"a|b^c", "End Enter", u"a[b]c\r\n|"},
      {"the block deleted leaves nothing kept", keep, u"a|b^c", "Right Back", u"a|c"},
      {"no overwrite alone drops the block", {qdoNoOverwriteBlocks}, u"a|bc^d", "'x'", u"ax|bcd"},
  };
  for (const auto& c : cases) {
    TInputTest t;
    t.Memo.SetOptions(t.Memo.Options() + c.Add);
    // The caret starts at the "|" end of the block. In "a|bc^d" it stands at 1, and three presses
    // of Right take it to 4: a plain arrow steps through the kept block instead of jumping to its
    // edge.
    t.Load(c.Before);
    t.Keys(c.Keys);
    EXPECT_EQ(BlockAndCaret(t), c.After) << c.Name;
    EXPECT_EQ(StoreFault(*t.Model.List()), "") << c.Name;
  }
}

// A column block must keep its rows and columns while text goes in on a row outside it, and while
// the caret is elsewhere.
TEST(QdMemoInput, PersistentColumnBlockSurvivesTypingBesideIt) {
  TInputTest t;
  t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoBlockSelection, qdoPersistentBlocks, qdoNoOverwriteBlocks});
  t.Memo.SetWordWrapR(false);
  t.Load(u"|abcd\r\nabcd\r\nxy");
  // Right puts the corner at column 1 of the first row, two steps right reach column 3 and one
  // step down adds the second row, so the block holds "bc" on two rows.
  t.Keys("Right S-A-Right S-A-Right S-A-Down");
  ASSERT_TRUE(t.Memo.ColumnBlock());
  // Down leaves the block's last row for "xy" and Home goes to its start, so both letters land
  // below the block.
  t.Keys("Down Home 'zz'");
  EXPECT_EQ(t.Model.Text(), u"abcd\r\nabcd\r\nzzxy");
  EXPECT_TRUE(t.Memo.ColumnBlock());
  EXPECT_EQ(t.Memo.getSelText().Units(), u"bc\r\nbc");
  // Each character was its own bracket, so its own undo step.
  t.Memo.Undo();
  t.Memo.Undo();
  EXPECT_EQ(t.Model.Text(), u"abcd\r\nabcd\r\nxy");
}

// Checks where Left goes when the caret is in, or just after, text hidden by a fold. The
// paragraphs are two letters and a two-character break each, so they start at 0, 4, 8, 12 and 16.
TEST(QdMemoInput, LeftSkipsFoldedParagraphs) {
  TInputTest t;
  t.Memo.SetWordWrapR(false);
  t.Load(u"p0\r\np1\r\np2\r\np3\r\np4");
  // A foldable block over paragraphs 1 to 3, folded: 2 and 3 are hidden behind paragraph 1.
  TQuendaNavigatorU a(&t.Memo), b(&t.Memo);
  a.setParNb(1);
  // The second navigator marks the end of the block and is not part of it: standing at paragraph 4
  // it makes paragraph 3 the last one folded.
  b.setParNb(4);
  DynInfoRec attr;
  attr.CollapseState = qddCollapsible;
  SetDynStyleP(t.Model.List(), &a, &b, attr, false, true);
  // The navigator is placed on paragraph 1 again so that the collapse starts from there, whatever
  // the call before did with its position.
  a.setParNb(1);
  ASSERT_TRUE(a.Collapse());
  // Paragraphs 0, 1 and 4 stay visible. Without this check a fold that did not happen would make
  // the caret checks below meaningless.
  ASSERT_EQ(t.Model.List()->VisibleLineCount(), 3);
  // From inside the hidden text Left goes on to the next visible line.
  t.Memo.Select(13, 13);
  t.Keys("Left");
  // Position 13 was inside paragraph 3, and 16 is the start of paragraph 4, the first visible line
  // after the fold. Left has thus moved the caret forward.
  EXPECT_EQ(t.Memo.getSelStart(), 16);
  // From that line's start it would come back to itself: it goes to the fold's own line instead.
  t.Keys("Left");
  EXPECT_EQ(t.Marked(), u"p0\r\np1|\r\np2\r\np3\r\np4");
  EXPECT_EQ(StoreFault(*t.Model.List()), "");
}

// Copying must work in a read-only memo, while paste and cut must do nothing, with both their Ctrl
// and their Shift keys.
TEST(QdMemoInput, ClipboardKeysInReadOnly) {
  TInputTest t;
  t.Memo.SetReadOnly(true);
  t.Load(u"|ab^c");
  t.Keys("^C");
  EXPECT_EQ(t.Model.Window.ClipText.Units(), u"ab");
  // A text other than the selection makes a wrong step visible: "zz" must not enter the memo, and
  // the cut further down must replace it with "ab".
  t.Model.Window.ClipText = UnicodeString(u"zz");
  t.Keys("^V ^X S-Ins S-Del");
  EXPECT_EQ(t.Model.Text(), u"abc");
  t.Memo.SetReadOnly(false);
  // Nothing is selected again here. The cut finds "ab" because the refused keys left the selection
  // as it was.
  t.Keys("^X");
  EXPECT_EQ(t.Model.Text(), u"c");
  EXPECT_EQ(t.Model.Window.ClipText.Units(), u"ab");
  t.Keys("^V ^V");
  EXPECT_EQ(t.Marked(), u"abab|c");
}

TEST(QdMemoInput, ShiftAltArrowsMakeAColumnBlock) {
  TInputTest t;
  t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoBlockSelection});
  t.Memo.SetWordWrapR(false);
  t.Load(u"a|bcd\r\nabcd\r\nab");
  t.Keys("S-A-Right S-A-Right S-A-Down S-A-Down");
  ASSERT_TRUE(t.Memo.ColumnBlock());
  // The block spans columns 1 to 3 on three rows. The last row, "ab", ends at column 2 and so
  // gives only "b", yet it does not narrow the rows above it.
  EXPECT_EQ(t.Memo.getSelText().Units(), u"bc\r\nbc\r\nb");
  t.Keys("Del");
  EXPECT_EQ(t.Model.Text(), u"ad\r\nad\r\na");
  EXPECT_FALSE(t.Memo.ColumnBlock());
  // Without the option Shift+Alt+arrows are left to others.
  TInputTest u;
  u.Load(u"a|bc");
  std::uint16_t key = qvkRight;
  u.Input.KeyDown(key, qksShift | qksAlt);
  // The key is read back after the call: still qvkRight, it was not taken by the memo and remains
  // for whoever handles it next.
  EXPECT_EQ(key, qvkRight);
  EXPECT_FALSE(u.Memo.ColumnBlock());
}

// In display-only mode the movement keys scroll the view and the caret stays at 0. Typing and
// Backspace change nothing.
TEST(QdMemoInput, DisplayOnlyScrollsAndNeverMovesTheCaret) {
  TInputTest t;
  std::u16string text;
  for (int i = 0; i < 100; ++i) text += u"line\r\n";
  t.Memo.SetDisplayOnly(true);
  t.Load(u"|" + text);
  const int visible = t.Memo.VisibleLines();  // 400 / 16 + 1
  t.Keys("Down Down");
  EXPECT_EQ(t.Memo.getTopLine(), 2);
  t.Keys("PgDn");
  EXPECT_EQ(t.Memo.getTopLine(), 2 + visible - 1);
  t.Keys("C-PgDn");
  // The visible count includes one line that is cut off at the bottom. The text has 101 lines,
  // counting the empty one after the last break, so the top line is 101 - 26 + 1 = 76 and the last
  // 25 lines fit whole.
  EXPECT_EQ(t.Memo.getTopLine(), t.Memo.getTotalLineCount() - visible + 1);
  t.Keys("C-PgUp 'x' Back");
  EXPECT_EQ(t.Memo.getTopLine(), 0);
  EXPECT_EQ(t.Memo.getSelStart(), 0);
  EXPECT_EQ(t.Model.Text(), text);
}

TEST(QdMemoInput, PageDownKeepsTheCaretsRow) {
  TInputTest t;
  std::u16string text;
  for (int i = 0; i < 100; ++i) text += u"line\r\n";
  t.Load(u"|" + text);
  t.Keys("Down PgDn");
  // A page is the 26 visible lines less one. Caret and top line both move by 25, so the caret
  // stays in the window's second row (26 - 25 = 1).
  EXPECT_EQ(t.Memo.CaretNav()->GetParNb(), 1 + 25);
  EXPECT_EQ(t.Memo.getTopLine(), 25);
  t.Keys("C-PgUp");
  // Going to the top keeps the row as well: the caret ends in paragraph 1, not 0.
  EXPECT_EQ(t.Memo.CaretNav()->GetParNb(), 1);
}

// Walks through the mouse selections in one memo: by characters, by words after a double click,
// and by lines from the left margin. The steps build on each other, so their order counts. The
// pointer is moved before a press because hovering sets what the press will do.
TEST(QdMemoInput, MouseSelectsCharactersWordsAndLines) {
  TInputTest t;
  t.Load(u"one two three\r\nfour five");
  t.Click(5, 0);
  EXPECT_EQ(t.Marked(), u"one t|wo three\r\nfour five");
  EXPECT_GT(t.Host.Focus, 0);
  // A drag from column 1 to column 3 of the next line.
  t.Input.MouseMove(0, TInputTest::X(1), TInputTest::Y(0));
  t.Input.MouseDown(true, qksLeft, TInputTest::X(1), TInputTest::Y(0));
  t.Input.MouseMove(qksLeft, TInputTest::X(3), TInputTest::Y(1));
  t.Input.MouseUp(true, 0, TInputTest::X(3), TInputTest::Y(1));
  // The anchor stays where the button went down, at column 1 of the first line, and the caret
  // follows the pointer.
  EXPECT_EQ(t.Marked(), u"o^ne two three\r\nfou|r five");
  // Shift+click (outside the selection: inside it a press starts a drag) extends from the anchor.
  t.Click(8, 1, qksShift);
  EXPECT_EQ(t.Marked(), u"o^ne two three\r\nfour fiv|e");
  // A double click selects the word; dragging grows it by words, keeping the first.
  t.Input.MouseMove(0, TInputTest::X(5), TInputTest::Y(0));
  t.Input.MouseDown(true, qksLeft, TInputTest::X(5), TInputTest::Y(0));
  t.Input.MouseUp(true, 0, TInputTest::X(5), TInputTest::Y(0));
  // The double-click call comes between the first release and the second press, and that press
  // carries qksDouble. Selecting the word takes this whole sequence.
  t.Input.DblClick();
  t.Input.MouseDown(true, qksLeft | qksDouble, TInputTest::X(5), TInputTest::Y(0));
  EXPECT_EQ(t.Model.Memo.getSelText().Units(), u"two");
  // Column 10 is in the middle of "three", and the selection still takes the word to its end.
  t.Input.MouseMove(qksLeft, TInputTest::X(10), TInputTest::Y(0));
  EXPECT_EQ(t.Model.Memo.getSelText().Units(), u"two three");
  t.Input.MouseUp(true, 0, TInputTest::X(10), TInputTest::Y(0));
  // The left margin selects a display line with its break.
  t.Input.MouseMove(0, 2, TInputTest::Y(0));
  // Hovering in the margin is enough to set the line a press would select, here the one starting
  // at 0.
  EXPECT_EQ(t.Input.LineSelectAnchor(), 0);
  EXPECT_EQ(t.Host.Cursors.back(), TqdCursor::RightArrow);
  t.Input.MouseDown(true, qksLeft, 2, TInputTest::Y(0));
  t.Input.MouseUp(true, 0, 2, TInputTest::Y(0));
  EXPECT_EQ(t.Model.Memo.getSelText().Units(), u"one two three\r\n");
  t.Input.MouseMove(0, 2, TInputTest::Y(1));
  t.Input.MouseDown(true, qksLeft, 2, TInputTest::Y(1));
  EXPECT_EQ(t.Model.Memo.getSelText().Units(), u"four five");  // the last line: to the text's end
  // Dragging up past the first chosen line turns the selection round: the anchor moves to the end
  // of "four five", so that this line stays selected, and the caret goes to the start of the line
  // above.
  t.Input.MouseMove(qksLeft, 2, TInputTest::Y(0));
  EXPECT_EQ(t.Marked(), u"|one two three\r\nfour five^");
  t.Input.MouseUp(true, 0, 2, TInputTest::Y(0));
  EXPECT_EQ(StoreFault(*t.Model.List()), "");
}

TEST(QdMemoInput, TextDragMovesCopiesAndUndoesInOneStep) {
  TInputTest t;
  t.Load(u"|ab^ cd ef");
  // Drags the selection within the first line and releases it at toCol. Pass qksCtrl to copy. The
  // ASSERT lines need a function returning void, and a failing one leaves just the lambda, so the
  // test itself goes on.
  auto drag = [&](int fromCol, int toCol, TqdShift shift) {
    t.Input.MouseMove(0, TInputTest::X(fromCol), TInputTest::Y(0));
    // The press starts a text drag only over selected text; elsewhere it would begin a new
    // selection. This makes sure the hover has been recognised first.
    ASSERT_TRUE(t.Input.OverSelection());
    t.Input.MouseDown(true, qksLeft | shift, TInputTest::X(fromCol), TInputTest::Y(0));
    ASSERT_TRUE(t.Input.Dragging());
    EXPECT_EQ(t.Host.Cursors.back(), TqdCursor::Drag);
    t.Input.MouseMove(qksLeft | shift, TInputTest::X(toCol), TInputTest::Y(0));
    t.Input.MouseUp(true, shift, TInputTest::X(toCol), TInputTest::Y(0));
    EXPECT_FALSE(t.Input.Dragging());
  };
  drag(1, 5, 0);  // move "ab" before "ef" (column 5 is after "ab cd" without "ab": " cd " + ...)
  // The target was column 5 in the old text, just after "ab cd". Taking out the first two
  // characters shifts it to 3, so "ab" lands between " cd" and " ef".
  EXPECT_EQ(t.Model.Text(), u" cdab ef");
  EXPECT_EQ(t.Model.Memo.getSelText().Units(), u"ab");
  // One undo has to take back both the removal and the insertion. If the two were separate steps,
  // the text would be left half moved.
  t.Memo.Undo();
  EXPECT_EQ(t.Model.Text(), u"ab cd ef");
  t.Load(u"|ab^ cd ef");
  drag(0, 8, qksCtrl);  // copy to the end
  EXPECT_EQ(t.Model.Text(), u"ab cd efab");
  // Dropped inside the selection: the caret goes there, nothing moves.
  t.Load(u"|abcd^ ef");
  drag(1, 2, 0);
  EXPECT_EQ(t.Marked(), u"ab|cd ef");
  // Dropped far outside: refused, nothing changes.
  t.Load(u"|ab^ cd ef");
  t.Input.MouseMove(0, TInputTest::X(1), TInputTest::Y(0));
  t.Input.MouseDown(true, qksLeft, TInputTest::X(1), TInputTest::Y(0));
  // The drag is refused while the pointer is still moving, before any release, so the cursor can
  // show it.
  t.Input.MouseMove(qksLeft, -100, TInputTest::Y(0));
  EXPECT_TRUE(t.Input.DropRefused());
  EXPECT_EQ(t.Host.Cursors.back(), TqdCursor::NoDrop);
  t.Input.MouseUp(true, 0, -100, TInputTest::Y(0));
  EXPECT_EQ(t.Model.Text(), u"ab cd ef");
  EXPECT_EQ(StoreFault(*t.Model.List()), "");
}

// A click on a highlighted word reports the context number given with the keyword and the word's
// range. A left click must not open the menu; a right click may.
TEST(QdMemoInput, ContextClicksGiveTheRunsOffsets) {
  TInputTest t;
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"НОРМА"), TWordOptions{woMatchCase, woWholeWordsOnly}, qfsBold, 7, 0, -1,
                                -1);
  t.Load(u"ab НОРМА cd");
  // The keywords are applied to the loaded text before the click, since the click looks for the
  // highlighted run under the pointer.
  t.Memo.ReApplyKeywords();
  int events = 0;
  t.Click(4, 0);
  ASSERT_EQ(t.Host.Contexts.size(), 1u);
  EXPECT_EQ(t.Host.Contexts[0].Context, 7);
  EXPECT_EQ(t.Host.Contexts[0].Start, 3);
  // The stop is the position after the last letter: five letters from 3 end at 8.
  EXPECT_EQ(t.Host.Contexts[0].Stop, 8);
  EXPECT_EQ(t.Host.Menus, 0);
  // A right click on it opens the menu unless the handler clears the context number.
  t.Input.MouseUp(false, 0, TInputTest::X(4), TInputTest::Y(0));
  EXPECT_EQ(t.Host.Menus, 1);
  // The handler runs before the menu is decided on, so setting the context to 0 inside it holds
  // the menu back. It stays installed, and the click on plain text below must not call it.
  t.Host.OnContext = [&] {
    ++events;
    t.Input.SetContext(0);
  };
  t.Input.MouseUp(false, 0, TInputTest::X(4), TInputTest::Y(0));
  EXPECT_EQ(t.Host.Menus, 1);
  EXPECT_EQ(events, 1);
  // Plain text: the menu opens, no context.
  t.Input.MouseUp(false, 0, TInputTest::X(0), TInputTest::Y(0));
  EXPECT_EQ(t.Host.Menus, 2);
  EXPECT_EQ(events, 1);
}

TEST(QdMemoInput, WheelScrollsByTheFactorOrTheSystemsLines) {
  TInputTest t;
  std::u16string text;
  for (int i = 0; i < 100; ++i) text += u"line\r\n";
  t.Load(text);
  // A positive factor is the number of lines per notch, and one notch is 120. The factor -1
  // further down uses the line count passed with the call instead.
  t.Memo.SetMouseWheelFactor(1);
  t.Input.MouseWheel(-120);
  EXPECT_EQ(t.Memo.getTopLine(), 1);
  t.Input.MouseWheel(-60);  // half a notch waits for the other half
  EXPECT_EQ(t.Memo.getTopLine(), 1);
  t.Input.MouseWheel(-60);
  EXPECT_EQ(t.Memo.getTopLine(), 2);
  t.Memo.SetMouseWheelFactor(-1);
  t.Input.MouseWheel(-120, 3);
  EXPECT_EQ(t.Memo.getTopLine(), 5);
  t.Input.MouseWheel(-120, -1);  // a whole page: visible lines - 2
  EXPECT_EQ(t.Memo.getTopLine(), 5 + t.Memo.VisibleLines() - 2);
  // A thousand notches up ask for 3000 lines, and the view stops at the first one.
  t.Input.MouseWheel(120 * 1000, 3);
  EXPECT_EQ(t.Memo.getTopLine(), 0);
}

// Holding the button outside the window scrolls in a loop that runs inside MouseMove, so that call
// returns only when the loop is over. The host stands in for the waiting and for the state of the
// button.
TEST(QdMemoInput, AutoScrollLoopDelaysStopsAndSurvivesTheMemo) {
  // The expected wait in milliseconds for each speed from 0 to 8. Both ends of the scale are 0,
  // meaning no wait.
  const int delays[] = {0, 400, 300, 200, 130, 78, 48, 30, 0};
  for (int speed = 0; speed <= 8; ++speed) EXPECT_EQ(TqdMemoInput::ScrollDelay(speed), delays[speed]) << speed;
  TInputTest t;
  std::u16string text;
  for (int i = 0; i < 100; ++i) text += u"line\r\n";
  t.Load(text);
  t.Host.ButtonSteps = 3;
  t.Input.MouseMove(0, 20, 20);
  t.Input.MouseDown(true, qksLeft, 20, 20);
  t.Input.MouseMove(qksLeft, 20, 400 + 9);  // 9 pixels below: speed 3, one line each 200 ms
  EXPECT_EQ(t.Host.Waits, (std::vector<int>{200, 200, 200}));  // the third finds the button up
  // Three waits give two scrolled lines, because the button is looked at after the wait and before
  // the next scroll.
  EXPECT_EQ(t.Memo.getTopLine(), 2);
  EXPECT_EQ(t.Input.AutoScrollDirection(), 0);  // the button went up
  EXPECT_EQ(t.Memo.getSelStart(), t.Memo.SelTo());  // the selection followed down
  // A memo destroyed during the wait: the loop returns at once.
  TInputTest u;
  u.Load(text);
  // So many steps keep the button down far longer than the test needs, which leaves the memo's end
  // as the one thing that can stop this loop.
  u.Host.ButtonSteps = 100;
  u.Host.DieAfter = 2;
  u.Input.MouseMove(0, 20, 20);
  u.Input.MouseDown(true, qksLeft, 20, 20);
  u.Input.MouseMove(qksLeft, 20, 400 + 2);
  // Two waits pass normally and the memo goes during the third. A fourth entry would mean the loop
  // went on with a memo that no longer exists.
  EXPECT_EQ(u.Host.Waits.size(), 3u);
  EXPECT_EQ(u.Host.Waits[0], 0);  // 0 to 2 pixels outside: no delay
}

// The tests that decide whether a command is offered, with "ab" selected throughout. Read-only
// takes away the commands that change the text; display-only takes away copying and selecting too.
TEST(QdMemoInput, CommandTests) {
  TInputTest t;
  t.Load(u"|ab^c");
  EXPECT_TRUE(t.Input.CanCut());
  EXPECT_TRUE(t.Input.CanCopy());
  EXPECT_TRUE(t.Input.CanPaste());
  EXPECT_TRUE(t.Input.CanSelectAll());
  t.Memo.SetReadOnly(true);
  EXPECT_FALSE(t.Input.CanCut());
  EXPECT_FALSE(t.Input.CanDelete());
  EXPECT_TRUE(t.Input.CanCopy());
  EXPECT_FALSE(t.Input.CanPaste());
  // Read-only is switched off first, so that the two refusals below come from display-only alone.
  t.Memo.SetReadOnly(false);
  t.Memo.SetDisplayOnly(true);
  EXPECT_FALSE(t.Input.CanCopy());
  EXPECT_FALSE(t.Input.CanSelectAll());
}

}  // namespace
