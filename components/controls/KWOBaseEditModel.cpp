// The window-free engine of the single-line edit.
#include "components/controls/KWOBaseEditModel.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>

namespace {

constexpr char16_t kCR = 13, kLF = 10;

// The first half of a surrogate pair. Cutting a text right after it would leave half a character.
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

// Gives the number of code units to keep so that neither a line break nor a surrogate pair is
// split. For "ab", CR, LF and a limit of 3, the last kept unit would be the CR, so the result is
// 2. A negative limit gives 0, a text that fits its full length.
int KWOEditCutLength(const UnicodeString& text, int maxLength) {
  int n = std::min(maxLength, text.Length());
  if (n <= 0 || n == text.Length()) return std::max(n, 0);
  // Character n is the last kept; n + 1 the first dropped.
  const char16_t last = text[n];
  if ((last == kCR && text[n + 1] == kLF) || isHighSurrogate(last)) --n;
  return n;
}

TKWOEditModel::TKWOEditModel() = default;
TKWOEditModel::~TKWOEditModel() = default;

// With an application object the modes are shared through it, so Insert toggled in one edit holds
// for the others using it. Without one each engine keeps its own.
TKWOEditModes TKWOEditModel::GetEditMode() const {
  return KWOApplication ? KWOApplication->EditMode() : ownEditMode_;
}

void TKWOEditModel::SetEditMode(TKWOEditModes modes) {
  if (KWOApplication) KWOApplication->SetEditMode(modes);
  else ownEditMode_ = modes;
}

// Ctrl together with Alt does not count, because AltGr arrives as that pair and is needed for
// typing characters.
bool TKWOEditModel::ctrl() const {
  const TKWOEditModes m = GetEditMode();
  return m.Contains(emCtrl) && !m.Contains(emAlt);
}

bool TKWOEditModel::shift() const { return GetEditMode().Contains(emShift); }

// Positions count from 1, and outside the text the result is 0. Callers rely on this to look at
// neighbours such as position 0 or Length + 1 without a test.
char16_t TKWOEditModel::CharAt(int pos) const { return pos >= 1 && pos <= text_.Length() ? text_[pos] : 0; }

// ---- text ----

void TKWOEditModel::SetTextValue(const UnicodeString& value) {
  // An equal value returns early, leaving cursor, selection and scroll offset alone and sending no
  // notification.
  if (value == text_) return;
  text_ = value;
  if (maxLength_ > 0 && text_.Length() > maxLength_) text_.SetLength(KWOEditCutLength(text_, maxLength_));
  scrollOffset_ = 0;
  // The cursor goes first, because emptying the selection places its start at the cursor.
  SetInteger(5, 1);
  SetInteger(2, 0);
  clampSelection();
  SetNewText();
}

// ---- cursor and selection ----

void TKWOEditModel::clampSelection() {
  // The cursor may stand one past the last character. The start is clamped before the length,
  // whose limit depends on it: in "hello" the end is 6, so a start of 4 allows a length of at most
  // 2.
  const int end = text_.Length() + 1;
  selStart_ = std::clamp(selStart_, 1, end);
  selLength_ = std::clamp(selLength_, 0, end - selStart_);
  cursorPos_ = std::clamp(cursorPos_, 1, end);
}

void TKWOEditModel::setCursor(int pos) { SetInteger(5, pos); }

// Index 0 is the maximum length, 1 the selection start, 2 its length and 5 the cursor. Others are
// ignored here and read as 0 in GetInteger.
void TKWOEditModel::SetInteger(int index, int value) {
  switch (index) {
    case 0: maxLength_ = std::max(value, 0); break;
    case 1:
      selStart_ = value;
      clampSelection();
      break;
    case 2: {
      // The start is clamped within the expression too, since a shorter text may have left it out
      // of range.
      const int clamped = std::clamp(value, 0, text_.Length() + 1 - std::clamp(selStart_, 1, text_.Length() + 1));
      if (clamped == selLength_) return;
      selLength_ = clamped;
      if (selLength_ == 0) selStart_ = cursorPos_;
      if (!IsTextUpdating()) DrawEditText(-1);
      break;
    }
    case 5:
      // SetSelection needs the old position to tell which end of the selection the cursor moved
      // from.
      prevCursorPos_ = cursorPos_;
      cursorPos_ = std::clamp(value, 1, text_.Length() + 1);
      // During an update the selection does not follow the cursor and no notification goes out.
      if (!IsTextUpdating()) {
        SetSelection();
        CursorPosChanged();
      }
      break;
    default: break;
  }
}

int TKWOEditModel::GetInteger(int index) const {
  switch (index) {
    case 0: return maxLength_;
    case 1: return selStart_;
    case 2: return selLength_;
    case 5: return cursorPos_;
    default: return 0;
  }
}

void TKWOEditModel::SetSelection() {
  // Typing and text dragging move the cursor without touching the selection; otherwise a capital
  // typed with Shift would select itself.
  if (typing_ || textDragging_) return;
  if (!allowMouseSelect_ && shift()) SetEditMode(TKWOEditModes(GetEditMode()) >> emShift);
  if (!shift() && !mouseSelecting_) {
    selLength_ = 0;
    selStart_ = cursorPos_;
    return;
  }
  // The end e is one past the last selected character. The branches below compare old and new
  // cursor with both ends, so that the end opposite the cursor stays fixed.
  const int old = prevCursorPos_, c = cursorPos_, s = selStart_, e = selStart_ + selLength_;
  // From an empty selection the range spans the move: 3 to 6 keeps the start and gives length 3, 6
  // to 3 starts at 3 with the same length.
  if (selLength_ == 0) {
    selLength_ = std::abs(old - c);
    if (c < old) selStart_ = c;
  } else if (c <= s) {
    // Take start 3, end 6 and a move to 2. Coming from the left end 3 the length grows from 3 to
    // 4. Coming from the right end 6 the selection flips over its start and has length 1.
    selLength_ = old != s ? s - c : selLength_ + s - c;
    selStart_ = c;
  } else if (c < e) {
    // Moving right inside means the left end moves: from 3 to 4 with end 6 leaves start 4 and
    // length 2. Moving left shortens the right end.
    if (c > old) {
      selLength_ = e - c;
      selStart_ = c;
    } else {
      selLength_ = c - s;
    }
  } else if (old <= s) {
    // The cursor jumped from the left end over the right one, which becomes the new start: start
    // 3, end 6 and a move from 3 to 8 give start 6 and length 2.
    selStart_ = e;
    selLength_ = c - e;
  } else {
    selLength_ = c - s;
  }
  clampSelection();
}

void TKWOEditModel::SetSelRange(int start, int length) {
  // A negative length selects backwards: start 5 with length -2 becomes start 3 with length 2. The
  // cursor stays where it is.
  if (length < 0) {
    start += length;
    length = -length;
  }
  selStart_ = start;
  selLength_ = length;
  clampSelection();
}

void TKWOEditModel::SelectAll() {
  // The cursor move comes before the fields are set, as it may collapse the selection.
  if (selectAllToEnd_) GotoParaEnd();
  selStart_ = 1;
  selLength_ = text_.Length();
  DrawEditText(-1);
}

UnicodeString TKWOEditModel::GetSelText() const { return text_.SubString(selStart_, selLength_); }

// ---- the replace operation ----

void TKWOEditModel::SetSelText(const UnicodeString& s) { replaceSelection(s, false); }

// Typing, paste, Insert, Cut, Replace and undo all end here. The selection is removed, the new
// text goes in its place, the inverse is recorded, and then the listeners hear of it. A refusal by
// AllowedOperation returns before the undo stacks are touched.
void TKWOEditModel::replaceSelection(const UnicodeString& value, bool forceInsert) {
  UnicodeString s = value;
  if (!AllowedOperation(s)) return;
  clampSelection();
  bool substituted = false;
  // A deletion may leave a substitute text behind. The cursor then stays before it and not after
  // it.
  if (s.IsEmpty() && selLength_ > 0) {
    s = GetEmptyText();
    substituted = true;
  }
  if (OemConvert() && !s.IsEmpty()) s = OemRoundTrip(s);
  BeforeChangeText();
  // Taken before the line-break guard widens the selection, so that undo brings back what the user
  // had selected.
  const int oldCursor = cursorPos_, oldSelStart = selStart_, oldSelLength = selLength_;
  const int start = selStart_;
  const int length = text_.Length();
  // The line-break guard: no selection edge between CR and LF.
  if (!replaying_) {
    // Replay skips this guard because recorded ranges must be replaced exactly. For "a", CR, LF,
    // "b", selecting the first two characters grows to three, and a selection from the LF on
    // starts at the CR instead.
    if (selLength_ > 0) {
      if (CharAt(selStart_ + selLength_ - 1) == kCR && CharAt(selStart_ + selLength_) == kLF) ++selLength_;
      if (CharAt(selStart_) == kLF && CharAt(selStart_ - 1) == kCR) {
        --selStart_;
        ++selLength_;
      }
    } else if (length > 0) {
      if (CharAt(selStart_) == kLF && CharAt(selStart_ - 1) == kCR) --selStart_;
      // Overwrite: a typed character replaces the one at the cursor (a line break as a whole); a
      // paste, a drop and undo always insert.
      if (!GetEditMode().Contains(emInsert) && !pasting_ && !forceInsert && !s.IsEmpty() && selStart_ <= length)
        selLength_ = CharAt(selStart_) == kCR && CharAt(selStart_ + 1) == kLF ? 2 : 1;
    }
  }
  const UnicodeString removed = text_.SubString(selStart_, selLength_);
  HandleReplaceText(selStart_, removed);
  text_.Delete(selStart_, selLength_);
  selLength_ = 0;
  int newPos = selStart_;
  const int at = selStart_;
  HandleInsertText(selStart_, s);
  int inserted = 0;
  // The limit is checked after the removal and applies to the whole insertion: with a limit of 10
  // and 8 characters left, 3 more are not inserted and the record notes 0. Replay bypasses it to
  // restore the recorded text.
  if (replaying_ || maxLength_ <= 0 || text_.Length() + s.Length() <= maxLength_) {
    text_.Insert(s, selStart_);
    inserted = s.Length();
    if (!substituted) newPos = selStart_ + inserted;
  }
  UndoRecord record{removed, at, inserted, oldSelStart, oldSelLength, oldCursor};
  // An undo files its inverse for redo, everything else for undo. A fresh edit also empties the
  // redo stack, whose positions no longer fit the text, while a redo must keep the remaining
  // steps.
  if (undoing_) {
    redoStack_.push_back(std::move(record));
    canRedo_ = true;
  } else {
    undoStack_.push_back(std::move(record));
    canUndo_ = true;
    if (!redoing_) {
      redoStack_.clear();
      canRedo_ = false;
    }
  }
  SetModified(true);
  ChangedText(start);
  setCursor(newPos);
  // Shift+Insert pastes with emShift set, so the cursor move above may have selected the new text.
  // That selection is dropped here, inside an update so that no extra redraw follows.
  if (!(searching_ && IsTextUpdating())) {
    BeginTextUpdate();
    SetInteger(2, 0);
    EndTextUpdate(true);
  }
  selLength_ = 0;
  SetInteger(1, cursorPos_);
  FinishedSetSelText();
}

// Inside an update nothing happens. While text is loading it is drawn, but no change is reported.
void TKWOEditModel::ChangedText(int at) {
  if (IsTextUpdating()) return;
  DrawEditText(cursorPos_);
  if (IsTextLoading()) return;
  TextChangedAt(at);
  Change();
}

void TKWOEditModel::SetModified(bool value) {
  if (modified_ == value) return;
  modified_ = value;
  ModifiedChanged();
}

void TKWOEditModel::Insert(int pos, const UnicodeString& s) {
  // The old selection is given up first, so the text is added at the position and does not replace
  // what was selected.
  selLength_ = 0;
  selStart_ = pos;
  clampSelection();
  SetSelText(s);
}

UnicodeString TKWOEditModel::Cut(int start, int length) {
  SetSelRange(start, length);
  // The text has to be read before the next call removes it. It goes to the caller and not to the
  // clipboard.
  const UnicodeString result = GetSelText();
  SetSelText(UnicodeString());
  return result;
}

UnicodeString TKWOEditModel::Copy(int start, int length) const { return text_.SubString(start, length); }

void TKWOEditModel::Replace(int start, int length, const UnicodeString& s) {
  const int oldStart = selStart_, oldLength = selLength_;
  SetSelRange(start, length);
  SetSelText(s);
  // The text may have shrunk: the old selection is clamped to it.
  SetSelRange(oldStart, oldLength);
}

void TKWOEditModel::Upper(int start, int length) { Replace(start, length, KWOWideUpperCase(Copy(start, length))); }
void TKWOEditModel::Lower(int start, int length) { Replace(start, length, KWOWideLowerCase(Copy(start, length))); }

void TKWOEditModel::Clear() {
  SelectAll();
  SetSelText(UnicodeString());
}

void TKWOEditModel::TypeChar(char16_t c) {
  // 127 is what Ctrl+Backspace sends as a character, and it must not enter the text.
  if (!allowKeyEdit_ || c < 32 || c == 127) return;
  typing_ = true;
  const TScopeExit done([&] { typing_ = false; });
  SetSelText(UnicodeString(std::u16string(1, c)));
}

int TKWOEditModel::GetSelTextBuf(char* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  const AnsiString ansi(GetSelText());
  // The size includes the closing zero: a buffer of 5 takes at most 4 bytes, and the returned
  // count leaves the zero out.
  const int n = std::min(ansi.Length(), size - 1);
  for (int i = 0; i < n; ++i) buffer[i] = ansi[i + 1];
  buffer[n] = 0;
  return n;
}

// ---- undo ----

void TKWOEditModel::replay(std::vector<UndoRecord>& from, bool undo) {
  // The stack must not be empty, which Undo and Redo check. The record is taken off first, as the
  // replacement below pushes its inverse onto the other stack.
  UndoRecord record = std::move(from.back());
  from.pop_back();
  bool& flag = undo ? undoing_ : redoing_;
  flag = true;
  replaying_ = true;
  const TScopeExit done([&] {
    flag = false;
    replaying_ = false;
  });
  // What the edit inserted is selected and then replaced by what it removed. If "abc" was put in
  // place of "x", the record holds "x" and 3, so three characters are selected and "x" returns.
  selStart_ = record.pos;
  selLength_ = record.inserted;
  clampSelection();
  replaceSelection(record.removed, true);
  // The flags end before the cursor is restored. The guard above covers the case that the
  // replacement throws.
  replaying_ = false;
  flag = false;
  if (undo && undoStack_.empty()) canUndo_ = false;
  // The order matters: moving the cursor can collapse the selection, and the length is limited by
  // the start, so the length comes last.
  setCursor(record.oldCursor);
  SetInteger(1, record.oldSelStart);
  SetInteger(2, record.oldSelLength);
}

void TKWOEditModel::Undo() {
  if (!canUndo_ || undoStack_.empty()) return;
  replay(undoStack_, true);
}

void TKWOEditModel::Redo() {
  if (!canRedo_ || redoStack_.empty()) return;
  replay(redoStack_, false);
  if (redoStack_.empty()) canRedo_ = false;
}

void TKWOEditModel::ClearUndo() {
  undoStack_.clear();
  redoStack_.clear();
  canUndo_ = canRedo_ = false;
}

// Redo steps are kept, unlike in ClearUndo.
void TKWOEditModel::EmptyUndoBuffer() {
  undoStack_.clear();
  canUndo_ = false;
}

// ---- clipboard ----

void TKWOEditModel::CopyToClipboard() {
  // A password's clear text never reaches the clipboard (AllowCopyPaste is false for it).
  if (!options_.Contains(eoAllowCopy) || !AllowCopyPaste()) return;
  SetClipboardText(GetSelText());
}

void TKWOEditModel::CutToClipboard() {
  // Cutting asks for eoAllowCut alone and does not look at eoAllowCopy.
  if (!options_.Contains(eoAllowCut) || !AllowCopyPaste()) return;
  SetClipboardText(GetSelText());
  SetSelText(UnicodeString());
}

void TKWOEditModel::PasteFromClipboard() {
  if (!options_.Contains(eoAllowPaste)) return;
  const UnicodeString s = GetClipboardText();
  // Makes the replacement insert even in overwrite mode, and is reset on the way out also if it
  // throws.
  pasting_ = true;
  const TScopeExit done([&] { pasting_ = false; });
  SetSelText(s);
}

// ---- words ----

bool TKWOEditModel::IsDelimiter(char16_t c) const { return c < 256 && KWOCharInSet(c, wordDelimiters_); }

void TKWOEditModel::GotoParaStart() {
  // Stops right after the nearest LF to the left, or at 1. In "ab", CR, LF, "cd" the cursor at 6
  // goes to 5.
  int p = cursorPos_;
  while (p > 1 && CharAt(p - 1) != kLF) --p;
  setCursor(p);
}

void TKWOEditModel::GotoParaEnd() {
  // Stops before the CR, or one past the last character when no break follows.
  int p = cursorPos_;
  while (p <= text_.Length() && CharAt(p) != kCR) ++p;
  setCursor(p);
}

void TKWOEditModel::GotoNextWord() {
  const int length = text_.Length();
  int p = cursorPos_;
  // One delimiter under the cursor is stepped over, then the scan runs to the next one: in "one
  // two" it goes from 1 to 4 and from there to 8.
  if (length > p && IsDelimiter(CharAt(p))) ++p;
  while (p <= length && !IsDelimiter(CharAt(p))) ++p;
  setCursor(p);
}

void TKWOEditModel::GotoPrevWord() {
  const int length = text_.Length();
  // The cursor may be one past the text, where there is no character to test. In "one two" the
  // move from 8 ends at 4, on the space, and from there at 1.
  int p = std::min(cursorPos_, length);
  if (p > 1 && p <= length && IsDelimiter(CharAt(p))) --p;
  while (p > 1 && !IsDelimiter(CharAt(p))) --p;
  setCursor(std::max(p, 1));
}

void TKWOEditModel::SelectCurrentWord() {
  const int length = text_.Length();
  if (length == 0) return;
  // A cursor right behind a word counts as in it: in "one two" position 4 steps back onto the "e"
  // and selects "one", while position 6 selects "two" with start 5 and length 3.
  int start = std::min(cursorPos_, length);
  if (start > 1 && IsDelimiter(CharAt(start))) --start;
  while (start > 1 && !IsDelimiter(CharAt(start))) --start;
  // The scan stops on the delimiter before the word, so the start moves one on. A word at the very
  // beginning has none and keeps start 1.
  if (start > 1 || IsDelimiter(CharAt(start))) ++start;
  int end = cursorPos_;
  while (end <= length && !IsDelimiter(CharAt(end))) ++end;
  SetSelRange(start, end - start);
}

void TKWOEditModel::SelectRightWord() {
  const int length = text_.Length();
  selLength_ = 0;
  int e = cursorPos_;
  while (e < length && !IsDelimiter(CharAt(e))) ++e;
  // The scan ends on the delimiter or on the last character, and a delimiter is left out. From 1
  // in "one two" it stops at 4, giving length 3.
  if (e <= length && IsDelimiter(CharAt(e))) --e;
  SetSelRange(cursorPos_, e - cursorPos_ + 1);
}

void TKWOEditModel::SelectLeftWord() {
  const int length = text_.Length();
  selLength_ = 0;
  int s = cursorPos_;
  if (s <= length)
    while (s > 1 && !IsDelimiter(CharAt(s))) --s;
  if (s <= length && IsDelimiter(CharAt(s))) ++s;
  SetSelRange(s, cursorPos_ - s);
}

UnicodeString TKWOEditModel::GetCurrentWord() const {
  const int length = text_.Length();
  int start = std::min(cursorPos_, length);
  if (start > 1 && start <= length && IsDelimiter(CharAt(start))) --start;
  while (start > 1 && !IsDelimiter(CharAt(start))) --start;
  if (IsDelimiter(CharAt(start))) ++start;
  int end = cursorPos_;
  while (end < length && !IsDelimiter(CharAt(end))) ++end;
  // The loop stops at the last character without judging it, so a word reaching the end of the
  // text needs this extra step.
  if (end == length && !IsDelimiter(CharAt(end))) ++end;
  // With the cursor on a leading delimiter the start passes the end: for " a" at 1 the difference
  // is -1, which becomes an empty result.
  return text_.SubString(start, std::max(end - start, 0));
}

int TKWOEditModel::CountWords() const {
  int count = 0;
  bool inWord = false;
  for (int i = 1; i <= text_.Length(); ++i) {
    // Words are counted at their first character, so several delimiters in a row add nothing: "one
    // two" gives 2.
    const bool word = !IsDelimiter(text_[i]);
    if (word && !inWord) ++count;
    inWord = word;
  }
  return count;
}

// ---- search ----

UnicodeString TKWOEditModel::caseForm(const UnicodeString& s, bool caseSensitive) const {
  return caseSensitive ? s : KWOWideUpperCase(s);
}

bool TKWOEditModel::wholeWordAt(int h, int n) const {
  // The text's own ends count as word boundaries.
  const int before = h - 1, after = h + n;
  return (before < 1 || IsDelimiter(CharAt(before))) && (after > text_.Length() || IsDelimiter(CharAt(after)));
}

int TKWOEditModel::findIn(const UnicodeString& what, int from, int to, bool down, bool caseSensitive,
                          bool wholeWord) const {
  const int n = what.Length();
  from = std::max(from, 1);
  to = std::min(to, text_.Length());
  // The bounds are inclusive and the whole hit must lie between them: up to 7 with a length of 3,
  // the last possible start is 5. The result is 0 when nothing fits or matches.
  const int last = to - n + 1;
  if (n == 0 || last < from) return 0;
  // Only the text is brought to the comparison form here, so callers must pass the key through
  // caseForm first.
  const UnicodeString hay = caseForm(text_, caseSensitive);
  const std::u16string_view view = hay.View();
  const std::u16string_view needle = what.View();
  auto matches = [&](int h) {
    return view.substr(static_cast<std::size_t>(h - 1), static_cast<std::size_t>(n)) == needle &&
           (!wholeWord || wholeWordAt(h, n));
  };
  if (down) {
    for (int h = from; h <= last; ++h)
      if (matches(h)) return h;
  } else {
    for (int h = last; h >= from; --h)
      if (matches(h)) return h;
  }
  return 0;
}

void TKWOEditModel::selectHit(int h, int n, bool down) {
  // Both moves may alter the selection through SetSelection, so its fields are written afterwards.
  // A hit at 5 of length 3 leaves the cursor at 8 going down and at 5 going up.
  setCursor(h);
  setCursor(down ? h + n : h);
  foundAtPos_ = h;
  selStart_ = h;
  selLength_ = n;
  clampSelection();
}

bool TKWOEditModel::Search(const UnicodeString& what, TKWOSearchStart start, bool caseSensitive, bool wholeWord,
                           TKWOSearchDirection direction) {
  foundAtPos_ = 0;
  const int length = text_.Length();
  if (length == 0 || what.IsEmpty()) return false;
  searching_ = true;
  const TScopeExit done([&] { searching_ = false; });
  const bool down = direction == sdDown;
  // From the cursor the scan takes the characters on the side it goes to: going down those from the
  // cursor on, going up those before it. A hit leaves the cursor after it going down and before it
  // going up, so searching again never finds the same hit (at the text's ends included).
  int p;
  if (start == stTop) p = 1;
  else if (start == stBottom) p = length;
  else p = down ? cursorPos_ : cursorPos_ - 1;
  const UnicodeString key = caseForm(what, caseSensitive);
  // A start outside the text needs no special case: going up from cursor 1 gives p = 0, and findIn
  // returns 0 for an empty range.
  int h = down ? findIn(key, p, length, true, caseSensitive, wholeWord)
               : findIn(key, 1, p, false, caseSensitive, wholeWord);
  // One wrap around at most: a text that is not there ends the search.
  if (h == 0 && promptOnWrap_ && AskWrap(direction))
    h = findIn(key, 1, length, down, caseSensitive, wholeWord);
  if (h == 0) return false;
  selectHit(h, what.Length(), down);
  return true;
}

bool TKWOEditModel::SearchAndReplace(const UnicodeString& what, const UnicodeString& replaceText,
                                     TKWOSearchStart start, bool replaceAll, bool prompt, bool caseSensitive,
                                     bool wholeWord, TKWOSearchDirection direction) {
  const int n = what.Length();
  if (text_.IsEmpty() || n == 0) return false;
  const bool down = direction == sdDown;
  const UnicodeString key = caseForm(what, caseSensitive);
  searching_ = true;
  const TScopeExit done([&] { searching_ = false; });
  // The scan goes from the start position to the end in the search direction, then (when the wrap
  // prompt allows) from the other end up to the start position: every character is scanned once,
  // and a replacement is never scanned again.
  int length = text_.Length();
  const int startPos = start == stTop ? 1 : start == stBottom ? length : std::min(cursorPos_, length);
  int next = startPos;    // down: the first position to scan; up: the last character to scan
  int origin = startPos;  // where the first part of the scan began (moves with replacements before it)
  bool wrapped = false;
  bool replaced = false;
  for (;;) {
    length = text_.Length();
    int h;
    // After the wrap only hits that the first part could not reach are wanted. Going down with
    // origin 5 and length 3 the range ends at 6, so the last start is 4. Going up it begins at 4,
    // as hits from 3 or before ended within the first part.
    if (down) h = findIn(key, next, wrapped ? std::min(length, origin - 1 + n - 1) : length, true, caseSensitive, wholeWord);
    else h = findIn(key, wrapped ? origin - n + 2 : 1, next, false, caseSensitive, wholeWord);
    if (down && wrapped && h >= origin) h = 0;
    if (h == 0) {
      if (wrapped || !promptOnWrap_ || !AskWrap(direction)) break;
      wrapped = true;
      next = down ? 1 : text_.Length();
      continue;
    }
    selectHit(h, n, down);
    foundAtPos_ = h;
    TKWOReplaceAnswer answer = TKWOReplaceAnswer::Yes;
    if (prompt) answer = AskReplace(!replaceAll);
    if (answer == TKWOReplaceAnswer::Cancel) return false;
    if (answer == TKWOReplaceAnswer::All) replaceAll = true;
    int advance = n;
    if (answer == TKWOReplaceAnswer::Yes || (answer == TKWOReplaceAnswer::All && !prompt)) {
      SetSelText(replaceText);
      replaced = true;
      advance = replaceText.Length();
      const int delta = replaceText.Length() - n;
      // A replacement before the origin shifts it by the change in length. Going down this happens
      // after the wrap, going up before it: "ab" replaced by "abcd" moves an origin of 10 to 12.
      if (down ? wrapped : !wrapped) origin += delta;
    }
    if (!replaceAll) break;
    // Going down the scan resumes behind the replacement: a hit at 4 replaced by 5 characters
    // continues at 9.
    next = down ? h + advance : h - 1;
    if (!down && next < 1 && !wrapped) {
      if (!promptOnWrap_ || !AskWrap(direction)) break;
      wrapped = true;
      next = text_.Length();
    }
    selLength_ = 0;
  }
  return replaced;
}

// ---- keyboard commands ----

void TKWOEditModel::backspace() {
  if (!allowKeyEdit_ || readOnly_ || selStart_ < 1) return;
  // At the start of the text with nothing selected there is no character to remove.
  if (cursorPos_ == 1 && selLength_ == 0) return;
  if (selLength_ > 0 && !BackOneMore()) {
    SetSelText(UnicodeString());
  } else if (selLength_ > 0) {
    // The selection and the character before it, whichever end the cursor stands at.
    if (selStart_ > 1) SetSelRange(selStart_ - 1, selLength_ + 1);
    SetSelText(UnicodeString());
  } else {
    // When this one character is an LF after a CR, the guard in replaceSelection widens the range
    // and the line break goes as a whole.
    SetSelRange(cursorPos_ - 1, 1);
    SetSelText(UnicodeString());
  }
  if (text_.IsEmpty()) scrollOffset_ = 0;
}

// The result tells whether the key is used up, which holds for the Ctrl letter commands. The other
// keys are carried out but report false.
bool TKWOEditModel::CommandKey(int key) {
  if (!IsEnabledForKeys()) return false;
  namespace k = kwo_edit_keys;
  // Compared at the end, so that a command which changed the selection length is followed by a
  // redraw.
  const int selOnEntry = selLength_;
  bool consumed = false;
  const int length = text_.Length();
  switch (key) {
    case k::Left:
      if (cursorPos_ >= 2) {
        int p = cursorPos_ - 1;
        // The cursor must not stop between CR and LF: in "a", CR, LF, "b" it goes from 4 to 2, and
        // Right goes from 2 to 4.
        if (CharAt(p) == kLF && p > 1) --p;
        setCursor(p);
        if (ctrl()) GotoPrevWord();
      } else if (!shift()) {
        // At the edge of the text there is no move that could drop the selection, so it is dropped
        // here unless Shift is held.
        SetInteger(2, 0);
      }
      break;
    case k::Right:
      if (length > 0 && cursorPos_ <= length) {
        int p = cursorPos_ + 1;
        if (CharAt(p) == kLF) ++p;
        setCursor(p);
        if (ctrl()) GotoNextWord();
      } else if (!shift()) {
        SetInteger(2, 0);
      }
      break;
    case k::Home:
      if (ctrl()) setCursor(1);
      else GotoParaStart();
      break;
    case k::End: GotoParaEnd(); break;
    case k::Back: backspace(); break;
    case k::Delete:
      if (!allowKeyEdit_) break;
      if (shift()) {
        CutToClipboard();
      } else if (!readOnly_ && length > 0) {
        if (selLength_ == 0) {
          if (cursorPos_ > length) break;
          // A single character is selected so that the common deletion below serves both cases,
          // line breaks included.
          SetSelRange(cursorPos_, 1);
        }
        SetSelText(UnicodeString());
      }
      break;
    case k::Insert: {
      // Shift is tested before Ctrl. Without Ctrl, Shift or Alt the key switches between inserting
      // and overwriting.
      const TKWOEditModes m = GetEditMode();
      if (m.Contains(emShift) && allowKeyEdit_) PasteFromClipboard();
      else if (m.Contains(emCtrl)) CopyToClipboard();
      else if (!m.Contains(emAlt)) {
        TKWOEditModes toggled = m;
        if (toggled.Contains(emInsert)) toggled >> emInsert;
        else toggled << emInsert;
        SetEditMode(toggled);
      }
      break;
    }
    case k::Enter:
      if (tabOnEnter_ && !GetEditMode().Contains(emCtrl)) NextControl();
      break;
    case k::Escape: SetInteger(2, 0); break;
    case k::A:
      if (ctrl()) {
        SelectAll();
        consumed = true;
      }
      break;
    case k::C:
      if (ctrl()) {
        CopyToClipboard();
        consumed = true;
      }
      break;
    case k::V:
      if (ctrl()) {
        if (allowKeyEdit_) PasteFromClipboard();
        // Used up even where editing is not allowed, so the key does not go on to others.
        consumed = true;
      }
      break;
    case k::X:
      if (ctrl()) {
        if (allowKeyEdit_) CutToClipboard();
        consumed = true;
      }
      break;
    default: break;
  }
  if (selLength_ != selOnEntry) DrawEditText(cursorPos_);
  return consumed;
}

// ---- text drag ----

void TKWOEditModel::FinishTextDrag() {
  // Cleared first, because SetSelection ignores cursor moves while the flag is set.
  textDragging_ = false;
  int p = cursorPos_;
  // A drop inside the selection or on its edges moves nothing and acts as a click: with start 3
  // and length 4 that covers 3 to 7.
  if (p >= selStart_ && p <= selStart_ + selLength_) {
    selLength_ = 0;
    selStart_ = p;
    DrawEditText(-1);
    return;
  }
  // A CR at the end would make the removal take its LF too, although the moved text lacks it.
  // Leaving it out keeps the line break in place.
  if (CharAt(selStart_ + selLength_ - 1) == kCR && selLength_ > 1) --selLength_;
  const UnicodeString moved = GetSelText();
  const int from = selStart_;
  SetSelText(UnicodeString());
  // Removing the text shifts later positions. Moving "bc" in "abcdef" to 6 gives 4 in "adef", and
  // the result is "adebcf".
  if (p > from) p -= moved.Length();
  if (CharAt(p) == kLF && CharAt(p - 1) == kCR) --p;
  setCursor(p);
  selStart_ = cursorPos_;
  selLength_ = 0;
  // The drop inserts even in overwrite mode. Removal and insertion are two replacements and so two
  // undo steps.
  pasting_ = true;
  {
    const TScopeExit done([&] { pasting_ = false; });
    SetSelText(moved);
  }
  DrawEditText(p);
  // SetSelText left the cursor behind the moved text; it ends up in front of it.
  setCursor(p);
}
