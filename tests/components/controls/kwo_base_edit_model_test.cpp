// The edit's window-free engine: the Text setter, the replace operation with undo and redo, the
// selection model, word navigation, the keyboard commands and search and replace.
#include "components/controls/KWOBaseEditModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The case tables hold plain zero-terminated UTF-16 literals and turn them into the model's string
// type here.
UnicodeString W(const char16_t* s) { return UnicodeString(s); }

// A model that records its hooks as the control would see them.
class RecordingModel : public TKWOEditModel {
public:
  // Starts from plain insert mode with no modifier held, so a case that wants overwrite, Shift or
  // Ctrl has to set it itself.
  RecordingModel() { SetEditMode({emInsert}); }
  std::vector<std::string> events;
  // Depth of open text updates. Above 0 the model is told that the text is updating; the setter
  // test presets it to 1 to get that state without an opening call.
  int updating = 0;
  UnicodeString clipboard;
  // The scripted answer to the wrap prompt; wraps counts how often the prompt came up, whatever
  // the answer was.
  bool wrapAnswer = false;
  int wraps = 0;
  // Answers to the replace prompt, used up from the front. Once the list has run out the answer is
  // Yes, so a test scripts just the prompts it cares about.
  std::vector<TKWOReplaceAnswer> replaceAnswers;
  bool backOneMore = false;

protected:
  bool IsTextUpdating() const override { return updating > 0; }
  void BeginTextUpdate() override { ++updating; }
  void EndTextUpdate(bool) override { --updating; }
  void CursorPosChanged() override { events.push_back("cursor"); }
  void TextChangedAt(int at) override { events.push_back("at" + std::to_string(at)); }
  void Change() override { events.push_back("change"); }
  void ModifiedChanged() override { events.push_back("modified"); }
  void SetClipboardText(const UnicodeString& s) override { clipboard = s; }
  UnicodeString GetClipboardText() override { return clipboard; }
  bool AskWrap(TKWOSearchDirection) override {
    ++wraps;
    return wrapAnswer;
  }
  TKWOReplaceAnswer AskReplace(bool) override {
    if (replaceAnswers.empty()) return TKWOReplaceAnswer::Yes;
    const TKWOReplaceAnswer a = replaceAnswers.front();
    replaceAnswers.erase(replaceAnswers.begin());
    return a;
  }
  bool BackOneMore() override { return backOneMore; }
  // What the custom edit does after the Text setter.
  void SetNewText() override {
    // Index 2 is the selection length. Clearing it and reporting a change from position 1 stands
    // behind the "at1" and "change" that the setter table expects after "cursor".
    SetInteger(2, 0);
    ChangedText(1);
  }
};

// Feeds the string one UTF-16 unit at a time, as key presses would arrive. Each unit that goes in
// is a replacement of its own with its own undo record, so "abc" takes three undos to remove.
void type(RecordingModel& m, const char16_t* s) {
  for (; *s; ++s) m.TypeChar(*s);
}

TEST(EditModel, TextSetterAsATable) {
  const struct {
    const char16_t *before, *value;
    int maxLength;
    bool updating;
    const char16_t* after;
    std::vector<std::string> events;
  } cases[] = {
      {u"12.5", u"12.5", 0, false, u"12.5", {}},
      {u"12.5", u"13.0", 0, false, u"13.0", {"cursor", "at1", "change"}},
      {u"", u"abcde", 3, false, u"abc", {"cursor", "at1", "change"}},
      // Never between CR and LF, never inside a surrogate pair.
      {u"", u"ab\r\ncd", 3, false, u"ab", {"cursor", "at1", "change"}},
      {u"", u"ab\U0001F600", 3, false, u"ab", {"cursor", "at1", "change"}},
      {u"x", u"new", 0, true, u"new", {}},
  };
  for (const auto& k : cases) {
    RecordingModel m;
    m.SetTextValue(W(k.before));
    // Index 0 is MaxLength, and 0 means no limit. It is set after the starting text, so it bears
    // on the assignment under test.
    m.SetInteger(0, k.maxLength);
    // Loading the starting text fires hooks as well; they are dropped so that the comparison sees
    // the second assignment alone.
    m.events.clear();
    // With an update open the new text is still stored, but the row expects no event at all.
    m.updating = k.updating ? 1 : 0;
    m.SetTextValue(W(k.value));
    EXPECT_EQ(m.events, k.events) << UnicodeString(k.value).ToUtf8();
    // With a limit of 3, "ab" CR LF "cd" would be cut after CR and the emoji after its first half,
    // since it takes units 3 and 4. Both are cut one unit earlier, to "ab".
    EXPECT_TRUE(m.Text() == W(k.after)) << m.Text().ToUtf8();
    EXPECT_EQ(m.CursorPos(), 1);
    EXPECT_EQ(m.SelLength(), 0);
    EXPECT_FALSE(m.Modified());
    // Assigning the text is not an edit: it leaves nothing to undo and Modified false, unlike
    // typing or pasting.
    EXPECT_EQ(m.UndoCount(), 0);
  }
}

TEST(EditModel, ReplaceAsATableWithUndoAndRedo) {
  const struct {
    const char16_t* text;
    int selStart, selLength;
    bool paste, overwrite;
    int maxLength;
    const char16_t* s;
    const char16_t* after;
    int cursor;
  } cases[] = {
      {u"abc", 1, 0, false, false, 0, u"x", u"xabc", 2},
      {u"abc", 1, 0, false, true, 0, u"x", u"xbc", 2},
      {u"abc", 1, 0, true, true, 0, u"x", u"xabc", 2},
      // The line-break guard: a selection ending on CR takes the LF along.
      {u"ab\r\ncd", 2, 2, false, false, 0, u"x", u"axcd", 3},
      {u"ab\r\ncd", 4, 1, false, false, 0, u"", u"abcd", 3},
      {u"ab\r\ncd", 3, 0, false, true, 0, u"x", u"abxcd", 4},
      // MaxLength: tested after the selection went; a refused insertion keeps the deletion.
      {u"abcde", 2, 1, false, false, 5, u"x", u"axcde", 3},
      {u"abcde", 2, 1, true, false, 5, u"xy", u"acde", 2},
      {u"", 1, 0, false, true, 0, u"x", u"x", 2},
  };
  for (const auto& k : cases) {
    RecordingModel m;
    m.SetTextValue(W(k.text));
    m.SetInteger(0, k.maxLength);
    // In "ab" CR LF "cd" the CR is at 3 and the LF at 4. Selection 2, 2 covers b and CR, and the
    // LF goes too, which leaves "axcd" with the cursor at 3. Selection 4, 1 covers the LF alone,
    // and the CR goes with it.
    m.SetSelRange(k.selStart, k.selLength);
    // An empty mode set has no emInsert and therefore means overwrite. A typed character then
    // replaces the one at the cursor, or the whole line break if the cursor stands before one;
    // pasting still inserts.
    if (k.overwrite) m.SetEditMode({});
    // Three routes lead to the same replacement: paste, clearing the selection for an empty
    // string, and typing. A typed string in this table has one character, because the single Undo
    // below takes back one record.
    if (k.paste) {
      m.clipboard = W(k.s);
      m.PasteFromClipboard();
    } else if (W(k.s).IsEmpty()) {
      m.ClearSelection();
    } else {
      type(m, k.s);
    }
    // The limit rows show the order of steps. "abcde" without its b has 4 characters, so x fits a
    // limit of 5; pasting "xy" would make 6 and is refused as a whole, leaving "acde" and the
    // cursor at 2.
    const UnicodeString edited = m.Text();
    EXPECT_TRUE(edited == W(k.after)) << UnicodeString(k.text).ToUtf8() << " -> " << edited.ToUtf8();
    EXPECT_EQ(m.CursorPos(), k.cursor) << UnicodeString(k.text).ToUtf8();
    EXPECT_TRUE(m.Modified());
    // Undo restores the text exactly (overwrite mode included), redo makes the edit again.
    m.Undo();
    EXPECT_TRUE(m.Text() == W(k.text)) << "undo of " << UnicodeString(k.text).ToUtf8() << ": " << m.Text().ToUtf8();
    m.Redo();
    EXPECT_TRUE(m.Text() == edited) << "redo of " << UnicodeString(k.text).ToUtf8();
    m.Undo();
    EXPECT_TRUE(m.Text() == W(k.text));
  }
}

TEST(EditModel, UndoIsOneRecordPerReplacementAndANewEditDropsRedo) {
  RecordingModel m;
  EXPECT_TRUE(m.CanUndo());  // as a standard edit answers, although nothing can be undone
  // Undo with no record is harmless: the typing that follows starts from an empty text.
  m.Undo();
  type(m, u"abc");
  m.Undo();
  EXPECT_TRUE(m.Text() == W(u"ab"));
  m.Redo();
  EXPECT_TRUE(m.Text() == W(u"abc"));
  m.Undo();
  // The undone c is still waiting for Redo here. Typing x makes a new edit from "ab", and the
  // record for c is dropped since it no longer fits the text.
  type(m, u"x");
  EXPECT_FALSE(m.CanRedo());
  EXPECT_EQ(m.RedoCount(), 0);
  // After an explicit emptying CanUndo answers false, where a fresh model answered true. The text
  // itself stays "abx".
  m.EmptyUndoBuffer();
  EXPECT_FALSE(m.CanUndo());
  m.Undo();
  EXPECT_TRUE(m.Text() == W(u"abx"));
}

TEST(EditModel, ReplaceFiresModifiedTextAndCursorInOrder) {
  RecordingModel m;
  m.SetTextValue(W(u"ab"));
  // Index 5 is the cursor. Positions count from 1, so 3 is the place behind the last character of
  // "ab".
  m.SetInteger(5, 3);
  m.events.clear();
  m.TypeChar(u'c');
  // An edit reports the cursor last, while the Text setter reports it first. The "at3" is the
  // position where the c went in.
  EXPECT_EQ(m.events, (std::vector<std::string>{"modified", "at3", "change", "cursor"}));
  // Read-only stops the edit before any hook fires, so not even "modified" is reported.
  m.SetReadOnly(true);
  m.events.clear();
  m.TypeChar(u'd');
  EXPECT_TRUE(m.Text() == W(u"abc"));
  EXPECT_TRUE(m.events.empty());
}

TEST(EditModel, SelectionModelAsATable) {
  // (old cursor, new cursor, selection before) -> selection after, with Shift held.
  const struct {
    int old, c, s, len, wantStart, wantLen;
  } cases[] = {
      {3, 5, 3, 0, 3, 2},  {5, 3, 5, 0, 3, 2},  {5, 2, 3, 2, 2, 1}, {3, 2, 3, 2, 2, 3},
      {3, 4, 3, 3, 4, 2},  {6, 4, 3, 3, 3, 1},  {3, 8, 3, 3, 6, 2}, {6, 8, 3, 3, 3, 5},
  };
  // The end of the selection away from the old cursor stays fixed. With 3, 2 selected and the
  // cursor at 5, the fixed end is 3, so moving to 2 gives 2, 1. With the cursor at 3 the fixed end
  // is 5, and the same move gives 2, 3.
  for (const auto& k : cases) {
    RecordingModel m;
    m.SetTextValue(W(u"0123456789"));
    m.SetInteger(5, k.old);
    m.SetSelRange(k.s, k.len);
    // Shift comes on after the cursor and the selection are in place; with it on earlier, placing
    // the cursor would already extend a selection. If the old cursor is at neither end, as in 6 to
    // 8 with 3, 3 selected, it counts as the far end here because 6 is just behind the selection.
    m.SetEditMode({emInsert, emShift});
    m.SetInteger(5, k.c);
    EXPECT_EQ(m.SelStart(), k.wantStart) << k.old << "->" << k.c;
    EXPECT_EQ(m.SelLength(), k.wantLen) << k.old << "->" << k.c;
  }
}

TEST(EditModel, SelectionStaysInsideTheText) {
  RecordingModel m;
  m.SetTextValue(W(u"abc"));
  // Index 1 is the selection start. "abc" allows starts from 1 to 4, so 10 becomes 4, and from
  // there no length is left for the 5 asked for next.
  m.SetInteger(1, 10);
  m.SetInteger(2, 5);
  EXPECT_EQ(m.SelStart(), 4);
  EXPECT_EQ(m.SelLength(), 0);
  m.SetInteger(1, -3);
  m.SetInteger(2, 100);
  EXPECT_EQ(m.SelStart(), 1);
  EXPECT_EQ(m.SelLength(), 3);
  // A negative length reaches backwards: from 4 by 2 gives start 2 and length 2, the characters b
  // and c.
  m.SetSelRange(4, -2);  // reversed
  EXPECT_EQ(m.SelStart(), 2);
  EXPECT_EQ(m.SelLength(), 2);
  // Replace restores a selection that no longer fits, clamped.
  m.Replace(1, 3, W(u"x"));
  // The text has shrunk to "x". The old selection 2, 2 keeps its start, which is now just behind
  // the text, and loses its length.
  EXPECT_EQ(m.SelStart(), 2);
  EXPECT_EQ(m.SelLength(), 0);
  // A negative limit is stored as 0, which means no limit.
  m.SetInteger(0, -4);
  EXPECT_EQ(m.MaxLength(), 0);
}

TEST(EditModel, WordsAndTextOperations) {
  RecordingModel m;
  EXPECT_EQ(m.CountWords(), 0);
  m.SetTextValue(W(u"   "));
  EXPECT_EQ(m.CountWords(), 0);
  m.SetTextValue(W(u"a b c"));
  EXPECT_EQ(m.CountWords(), 3);
  m.SetTextValue(W(u"one two three"));
  m.SetInteger(5, 6);  // inside "two"
  EXPECT_TRUE(m.GetCurrentWord() == W(u"two"));
  m.SelectCurrentWord();
  EXPECT_EQ(m.SelStart(), 5);
  EXPECT_EQ(m.SelLength(), 3);
  m.SetInteger(5, 1);
  // Word moves stop just behind a word and not at the start of the next one: from 1 the stops are
  // 4 and 8, while "two" starts at 5. Going back uses the same stops, so 8 leads to 4.
  m.GotoNextWord();
  EXPECT_EQ(m.CursorPos(), 4);
  m.GotoNextWord();
  EXPECT_EQ(m.CursorPos(), 8);
  m.GotoPrevWord();
  EXPECT_EQ(m.CursorPos(), 4);
  // 16-bit case conversion keeps Cyrillic and everything beyond the code page.
  m.SetTextValue(W(u"жёлтый ǆ"));
  m.Upper(1, 8);
  // The last letter is a digraph with both a title-case and an upper-case form, and either result
  // is accepted.
  EXPECT_TRUE(m.Text() == W(u"ЖЁЛТЫЙ ǅ") || m.Text() == W(u"ЖЁЛТЫЙ Ǆ")) << m.Text().ToUtf8();
  char small[3];
  m.SetSelRange(1, 6);
  // Six characters are selected but the buffer has room for 3, the closing zero included. So 2 are
  // copied and counted, and a null buffer gives 0.
  EXPECT_EQ(m.GetSelTextBuf(small, 3), 2);
  EXPECT_EQ(small[2], 0);
  EXPECT_EQ(m.GetSelTextBuf(nullptr, 3), 0);
}

TEST(EditModel, KeyCommands) {
  namespace k = kwo_edit_keys;
  RecordingModel m;
  m.SetTextValue(W(u"ab\r\ncd"));
  m.SetInteger(5, 3);
  // Delete before CR LF removes the whole break; Backspace after it likewise.
  m.CommandKey(k::Delete);
  EXPECT_TRUE(m.Text() == W(u"abcd"));
  m.Undo();
  // Undo has brought the break back, so 5 is the c right behind the LF. Backspace from there
  // removes positions 3 and 4 and leaves the cursor at 3.
  m.SetInteger(5, 5);
  m.CommandKey(k::Back);
  EXPECT_TRUE(m.Text() == W(u"abcd"));
  EXPECT_EQ(m.CursorPos(), 3);
  // Backspace at position 1 changes nothing and records nothing.
  m.SetInteger(5, 1);
  const int records = m.UndoCount();
  m.CommandKey(k::Back);
  EXPECT_EQ(m.UndoCount(), records);
  // Insert toggles the global mode; Ctrl+A selects all and is consumed.
  m.CommandKey(k::Insert);
  EXPECT_FALSE(m.GetEditMode().Contains(emInsert));
  m.CommandKey(k::Insert);
  // Modifier keys reach the model through the edit mode, not with the key code, so Ctrl stays in
  // force for the commands below until the mode is set again.
  m.SetEditMode({emInsert, emCtrl});
  EXPECT_TRUE(m.CommandKey(k::A));
  EXPECT_EQ(m.SelLength(), 4);
  EXPECT_TRUE(m.CommandKey(k::C));
  EXPECT_TRUE(m.clipboard == W(u"abcd"));
  // Ctrl+Right goes by word; Shift+Right extends.
  m.SetTextValue(W(u"one two"));
  m.SetInteger(5, 1);
  m.CommandKey(k::Right);
  EXPECT_EQ(m.CursorPos(), 4);
  // Setting the mode replaces the whole set, so Ctrl is gone and Right moves by one character,
  // from 4 to 5.
  m.SetEditMode({emInsert, emShift});
  m.CommandKey(k::Right);
  EXPECT_EQ(m.SelStart(), 4);
  EXPECT_EQ(m.SelLength(), 1);
  // Backspace with BackOneMore takes the selection and the character before it, from either end.
  m.SetEditMode({emInsert});
  // With cd selected, Backspace also takes the b before it and leaves "aef".
  m.backOneMore = true;
  m.SetTextValue(W(u"abcdef"));
  m.SetSelRange(3, 2);
  m.SetEditMode({emInsert});
  m.CommandKey(k::Back);
  EXPECT_TRUE(m.Text() == W(u"aef")) << m.Text().ToUtf8();
  // Control codes and 127 insert nothing.
  m.TypeChar(127);
  m.TypeChar(9);
  EXPECT_TRUE(m.Text() == W(u"aef"));
}

TEST(EditModel, SearchAsATable) {
  const struct {
    const char16_t* text;
    const char16_t* what;
    TKWOSearchStart start;
    TKWOSearchDirection dir;
    bool caseSensitive, wholeWord, wrap;
    int found;
  } cases[] = {
      {u"cat dog cat", u"cat", stTop, sdDown, true, false, false, 1},
      {u"cat dog cat", u"cat", stBottom, sdUp, true, false, false, 9},
      {u"cat dog CAT", u"CAT", stTop, sdDown, true, false, false, 9},
      {u"cat dog CAT", u"CAT", stTop, sdDown, false, false, false, 1},
      {u"Жук жук", u"ЖУК", stBottom, sdUp, false, false, false, 5},
      // A whole word needs a delimiter or the text's end on both sides.
      {u"catalog cat", u"cat", stTop, sdDown, true, true, false, 9},
      {u"catalog", u"cat", stTop, sdDown, true, true, false, 0},
      {u"bobcat", u"cat", stBottom, sdUp, true, true, false, 0},
      {u"xx ab", u"ab", stCursor, sdDown, true, false, false, 4},
  };
  for (const auto& k : cases) {
    RecordingModel m;
    m.SetTextValue(W(k.text));
    // The cursor is at 2 for the sake of the stCursor row. The stTop rows still find a hit at 1,
    // which shows that they ignore the cursor.
    m.SetInteger(5, 2);
    m.wrapAnswer = k.wrap;
    const bool hit = m.Search(W(k.what), k.start, k.caseSensitive, k.wholeWord, k.dir);
    EXPECT_EQ(hit, k.found != 0) << UnicodeString(k.text).ToUtf8();
    // FoundAtPos is 0 after a miss, which cannot be mistaken for a hit because positions start at
    // 1. In "catalog cat" the first cat is followed by a, so the whole-word search goes on to 9.
    EXPECT_EQ(m.FoundAtPos(), k.found) << UnicodeString(k.text).ToUtf8();
    if (hit) {
      EXPECT_EQ(m.SelStart(), k.found);
      EXPECT_EQ(m.SelLength(), W(k.what).Length());
    }
  }
}

// Searching again from the cursor goes on past the hit just found, one character long or at the
// text's ends included, until nothing is left (then the wrap prompt, answered no).
TEST(EditModel, SearchAgainNeverFindsTheSameHit) {
  const struct {
    const char16_t *text, *what;
    TKWOSearchDirection dir;
    std::vector<int> hits;
  } cases[] = {
      {u"a b a", u"a", sdUp, {5, 1}},    {u"a b a", u"a", sdDown, {1, 5}}, {u"ab ab", u"ab", sdUp, {4, 1}},
      {u"ab ab", u"ab", sdDown, {1, 4}}, {u"aaa", u"a", sdUp, {3, 2, 1}},
  };
  for (const auto& k : cases) {
    RecordingModel m;
    m.SetTextValue(W(k.text));
    // Starts at the edge the search moves away from: behind the last character when going up, at 1
    // when going down.
    m.SetInteger(5, k.dir == sdUp ? m.GetLength() + 1 : 1);
    // The search loop below stops at ten hits, so a search that kept finding the same place would
    // fail the comparison instead of hanging the test.
    std::vector<int> hits;
    while (m.Search(W(k.what), stCursor, true, false, k.dir) && hits.size() < 10) hits.push_back(m.FoundAtPos());
    EXPECT_EQ(hits, k.hits) << UnicodeString(k.text).ToUtf8() << (k.dir == sdUp ? " up" : " down");
    // Successful searches do not prompt; the one prompt belongs to the last search, which finds
    // nothing more.
    EXPECT_EQ(m.wraps, 1) << "the end is reached once";
  }
}

TEST(EditModel, SearchWrapsOnceWhenAllowed) {
  RecordingModel m;
  m.SetTextValue(W(u"ab cd ab"));
  EXPECT_TRUE(m.Search(W(u"ab"), stTop, true, false, sdDown));
  EXPECT_TRUE(m.Search(W(u"ab"), stCursor, true, false, sdDown));
  EXPECT_EQ(m.FoundAtPos(), 7);
  // The hits are at 1 and 7. Nothing follows the second, so the model asks once, gets no for an
  // answer and reports a miss.
  EXPECT_FALSE(m.Search(W(u"ab"), stCursor, true, false, sdDown));
  EXPECT_EQ(m.wraps, 1);
  m.wrapAnswer = true;
  EXPECT_TRUE(m.Search(W(u"ab"), stCursor, true, false, sdDown));
  EXPECT_EQ(m.FoundAtPos(), 1);
  // Wrapping is still allowed here, yet a text without the word ends in a miss and not in an
  // endless round.
  EXPECT_FALSE(m.Search(W(u"zz"), stTop, true, false, sdDown));
}

TEST(EditModel, ReplaceAllEndsAndNeverRescansInsertedText) {
  const struct {
    TKWOSearchDirection dir;
    TKWOSearchStart start;
    bool wrap;
  } cases[] = {{sdDown, stTop, false}, {sdUp, stBottom, false}, {sdDown, stCursor, true}, {sdUp, stCursor, true}};
  for (const auto& k : cases) {
    RecordingModel m;
    m.SetTextValue(W(u"a banana a"));
    // The cursor stands inside "banana", between the hits at 4 and 6. The stCursor rows therefore
    // have hits on both sides and reach the rest by wrapping.
    m.SetInteger(5, 5);
    m.wrapAnswer = k.wrap;
    // The inserted "aA" contains the searched "a", so scanning it again would never end. Each of
    // the five hits also lengthens the text by one, which moves the later positions and the point
    // where a wrapped pass has to stop.
    EXPECT_TRUE(m.SearchAndReplace(W(u"a"), W(u"aA"), k.start, true, false, false, false, k.dir));
    EXPECT_TRUE(m.Text() == W(u"aA baAnaAnaA aA")) << int(k.dir) << " " << m.Text().ToUtf8();
  }
  RecordingModel m;
  m.SetTextValue(W(u"a a a"));
  // The hits are at 1, 3 and 5: the first is kept, the second replaced and the third cancels. The
  // call then returns false, but the replacement already made stays.
  m.replaceAnswers = {TKWOReplaceAnswer::No, TKWOReplaceAnswer::Yes, TKWOReplaceAnswer::Cancel};
  EXPECT_FALSE(m.SearchAndReplace(W(u"a"), W(u"A"), stTop, true, true, true, false, sdDown));
  EXPECT_TRUE(m.Text() == W(u"a A a"));
  m.replaceAnswers = {TKWOReplaceAnswer::All};
  EXPECT_TRUE(m.SearchAndReplace(W(u"a"), W(u"b"), stTop, false, true, true, false, sdDown));
  EXPECT_TRUE(m.Text() == W(u"a A b")) << m.Text().ToUtf8();
}

TEST(EditModel, TextDragMovesAndNeverOverwrites) {
  RecordingModel m;
  m.SetTextValue(W(u"abc def"));
  m.SetEditMode({});  // overwrite
  m.SetSelRange(1, 3);
  m.SetTextDragging(true);
  // 8 is the place behind the last character, so "abc" is dropped at the end of the text.
  m.SetInteger(5, 8);
  m.FinishTextDrag();
  EXPECT_TRUE(m.Text() == W(u" defabc")) << m.Text().ToUtf8();
  // A move is recorded as two replacements, one for the removal and one for the insertion, so it
  // takes two undos to restore the text.
  m.Undo();
  m.Undo();
  EXPECT_TRUE(m.Text() == W(u"abc def")) << m.Text().ToUtf8();
  // Dropped on the selection itself: only collapses.
  m.SetSelRange(1, 3);
  m.SetTextDragging(true);
  // 2 lies inside the selected 1 to 3, so the drop moves nothing.
  m.SetInteger(5, 2);
  m.FinishTextDrag();
  EXPECT_TRUE(m.Text() == W(u"abc def"));
  EXPECT_EQ(m.SelLength(), 0);
}

}  // namespace
