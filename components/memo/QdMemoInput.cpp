// TqdMemoInput: the keyboard (key downs, character presses, the display-only scrolling, hot keys,
// smart tabs) over the memo model.
#include "components/memo/QdMemoInput.h"

#include "classlib/core/ScopeExit.h"
#include "components/memo/QdRoutines.h"

#include <algorithm>
#include <climits>

namespace {

// Turns key downs and characters into caret moves, selections and edits on the memo model. KeyDown
// deals with drags, display-only scrolling, hot keys and the context menu first and hands the
// remaining keys to editKey. The move methods place the scratch navigator nav_ on the target, and
// streamMove then makes the caret or selection follow it. Deletions select the characters to
// remove and clear that selection. KeyPress sends characters through pressChar, mostly inside
// keepingBlock, which sets the selection aside during an edit and can restore it. Pending blanks
// and the remembered x live in the memo and link one key to the next.
constexpr TqdShift qksKeys = qksShift | qksAlt | qksCtrl;
// Relies on the arrow codes being consecutive, Left first and Down last.
bool isArrow(std::uint16_t key) { return key >= qvkLeft && key <= qvkDown; }

// A paragraph's Text may be null; the empty literal gives callers something to index.
const char16_t* parText(const ParInfo* par) { return par->Text ? par->Text : u""; }

}  // namespace

// A null host is replaced by noHost_, so host_ can be called without a test.
TqdMemoInput::TqdMemoInput(TQuendaMemoModel& memo, IqdInputHost* host)
    : memo_(memo), host_(host ? host : &noHost_), nav_(new TQuendaNavigatorU(nullptr)),
      mouseNav_(new TQuendaNavigatorU(nullptr)) {
  // Work navigators: set before every use, so the edits need not move them.
  nav_->SetMemo(&memo_);
  mouseNav_->SetMemo(&memo_);
}

TqdMemoInput::~TqdMemoInput() = default;

// An inverted client rectangle counts as height 0.
int TqdMemoInput::ClientHeight() const {
  const TRect client = memo_.Services()->ClientRect();
  return std::max(client.Bottom - client.Top, 0);
}

// ---- Key downs ---------------------------------------------------------------------------------

void TqdMemoInput::KeyDown(std::uint16_t& key, TqdShift shift) {
  // Only Shift, Alt and Ctrl are kept, so the comparison with exactly Shift+Alt is not upset by
  // other bits in shift.
  const TqdShift keys = shift & qksKeys;
  // Set by Shift+Alt and kept through later key downs as long as Alt is held; KeyPress then
  // swallows one character and clears it.
  altShift_ = keys == (qksShift | qksAlt) || (altShift_ && qdHasShift(shift, qksAlt));
  if (memo_.UpdateCount() > 0 || key == 0) return;
  if (dragging_) {
    if (key == 0x11 && !dropRefused_) host_->ShowCursor(TqdCursor::DragCopy, 0);
    // Escape ends the drag and puts the caret where the last stored mouse coordinates lead. Like
    // other keys during a drag, it is then marked as used.
    if (key == qvkEscape) {
      dragging_ = false;
      host_->ShowCursor(TqdCursor::Own, 0);
      placeMouseNav(lastX_, lastY_);
      memo_.setSelStart(mouseNav_->Pos());
      memo_.UpdateCaret();
    }
    key = 0;
    return;
  }
  // A key the scrolling does not use stays non-zero for the caller, and nothing below runs for a
  // display-only memo.
  if (memo_.DisplayOnly()) {
    if (displayOnlyKey(key, shift)) key = 0;
    return;
  }
  // Tried before the editing keys; a combination hotKey does not know falls through to the code
  // below.
  if (qdHasShift(shift, qksCtrl) && !qdHasShift(shift, qksAlt) && !memo_.ReadOnly() && memo_.EnableHotKeys() &&
      hotKey(key, shift)) {
    key = 0;
    memo_.ScrollInView();
    return;
  }
  if (key == qvkApps) {
    // One line height below the caret's top, so the menu leaves the caret's line uncovered.
    host_->OpenContextMenu(memo_.CaretX(), memo_.CaretY() + memo_.LineHeight());
    key = 0;
    return;
  }
  if (key > 0x2F) return;
  // The range from Prior to Down takes in the paging keys, End, Home and the four arrows. Other
  // keys return with key unchanged.
  const bool tableKey = key == qvkBack || (key >= qvkPrior && key <= qvkDown) || key == qvkInsert || key == qvkDelete;
  if (!tableKey) return;
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const int par = caret->GetParNb();
  // The moves below ask for the caret's display line, so its paragraph is laid out first.
  if (!(caret->GetPar()->States & qdpFormatted)) memo_.FormatNow(par, par, true);
  // The first Shift+Alt+arrow opens an empty column block at the caret. blockCol_ and blockPar_
  // stay as its fixed corner, and the arrow itself then stretches the block through streamMove.
  if (keys == (qksShift | qksAlt) && memo_.HasOption(qdoBlockSelection) && !memo_.WordWrap() && !blockMode() &&
      isArrow(key)) {
    blockCol_ = OffsetToCol(caret->GetPar(), caret->GetOffset(), tabColumns(), memo_.StaticFormat()) +
                memo_.PendingBlanks();
    blockPar_ = par;
    memo_.SelectBlock(blockCol_, par, par, blockCol_);
  }
  // With Alt only the column block's arrows, Home, End, Backspace and Delete act.
  const bool altBlocked = key == qvkPrior || key == qvkNext || key == qvkInsert || (isArrow(key) && !blockMode());
  if (qdHasShift(shift, qksAlt) && altBlocked) return;
  // The code is copied because key is set to zero, the sign for the caller that it was used,
  // before the edit runs.
  const std::uint16_t used = key;
  key = 0;
  memo_.SetKeyboardScrolling(true);
  editKey(used, shift);
  memo_.SetKeyboardScrolling(false);
  keyUpSeen_ = false;
}

// A negative TabStops is a pixel distance, not a number of columns, so the column functions are
// given 0 for it.
int TqdMemoInput::tabColumns() const { return memo_.TabStops() > 0 ? memo_.TabStops() : 0; }

// The columns from the caret (its pending blanks included) to the next tab stop: stops every
// TabStops columns, or every -TabStops pixels counted in average character widths.
int TqdMemoInput::pendingTabWidth() {
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const int col = OffsetToCol(caret->GetPar(), caret->GetOffset(), tabColumns(), memo_.StaticFormat()) +
                  memo_.PendingBlanks();
  int stop = memo_.TabStops();
  // Negated in 64 bits, since the lowest int has no positive counterpart. With -48 and an average
  // width of 8 the stops are 6 columns apart; the cap is 1000.
  if (stop < 0) stop = static_cast<int>(std::min<std::int64_t>(-std::int64_t{stop} / memo_.AveCharWidth(), 1000));
  // With stops every 8 columns, column 10 needs 6 more, and column 16, already on a stop, needs a
  // full 8. Without a usable stop a tab counts as one column.
  return stop > 0 ? stop - col % stop : 1;
}

bool TqdMemoInput::displayOnlyKey(std::uint16_t key, TqdShift shift) {
  const int top = memo_.getTopLine();
  const int visible = memo_.VisibleLines();
  // With 100 lines and 20 visible the highest top line is 81, one more than needed to show the
  // last line.
  const int maxTop = std::max(memo_.getTotalLineCount() - visible + 1, 0);
  const int width = memo_.ClientWidth();
  const int maxLeft = std::max(memo_.WidestWidth() - width + memo_.RightMargin(), 0);
  const int left = memo_.LeftOrigin();
  const bool ctrl = qdHasShift(shift, qksCtrl);
  switch (key) {
    case qvkPrior: memo_.setTopLine(ctrl ? 0 : std::max(top - visible + 1, 0)); return true;
    case qvkNext: memo_.setTopLine(ctrl ? maxTop : std::min(top + visible - 1, maxTop)); return true;
    case qvkUp: memo_.setTopLine(std::max(top - 1, 0)); return true;
    case qvkDown: memo_.setTopLine(std::min(top + 1, maxTop)); return true;
    case qvkHome: memo_.setDisplayLeft(0); return true;
    case qvkEnd: memo_.setDisplayLeft(maxLeft); return true;
    // A fifth of the width plus one pixel, so even a very narrow view moves; a width of 400 gives
    // 81.
    case qvkLeft: memo_.setDisplayLeft(std::max(left - width / 5 - 1, 0)); return true;
    case qvkRight: memo_.setDisplayLeft(std::min(left + width / 5 + 1, maxLeft)); return true;
    default: return false;
  }
}

bool TqdMemoInput::hotKey(std::uint16_t key, TqdShift shift) {
  switch (key) {
    case 'B': memo_.SetBold(); return true;
    case 'F': memo_.SetAltFont(); return true;
    case 'H': memo_.SetHighlight(); return true;
    case 'J': memo_.SetItalic(); return true;
    case 'U': memo_.SetUnderline(); return true;
    case 'P': memo_.setSelText(UnicodeString(u"\r\n\f")); return true;
    // Goes straight into the text as a real tab, past the smart tabs of pressChar and the pending
    // blanks of typeChar.
    case 'T': memo_.setSelText(UnicodeString(u"\t")); return true;
    case 'Z':
      if (qdHasShift(shift, qksShift)) memo_.Redo();
      else memo_.Undo();
      return true;
    default: return false;
  }
}

void TqdMemoInput::editKey(std::uint16_t key, TqdShift shift) {
  const bool ctrl = qdHasShift(shift, qksCtrl);
  TQuendaNavigatorU* caret = memo_.CaretNav();
  // Each move starts from the caret, so nav_ is brought there whatever an earlier call left in it.
  nav_->Assign(*caret);
  const int oldLine = caret->getVisibleLineNumber();
  switch (key) {
    case qvkBack: backspace(shift); return finishKey();
    case qvkDelete: deleteKey(shift); return finishKey();
    case qvkInsert:
      if (qdHasShift(shift, qksShift)) {
        if (!memo_.ReadOnly()) memo_.PasteFromClipboard();
      } else if (ctrl) {
        memo_.CopyToClipboard();
      } else if (memo_.HasOption(qdoInsertKeyActive)) {
        memo_.SetOverwrite(!memo_.Overwrite());
        if (memo_.OnStyleChange) memo_.OnStyleChange(memo_.Sender());
      }
      return finishKey();
    case qvkPrior:
    case qvkNext: {
      // At least one line, even when the view is lower than a line. With Ctrl the caret moves just
      // as far, but moveVertical does not shift the view along with it.
      const int lines = std::max(ClientHeight() / std::max(memo_.LineHeight(), 1), 1);
      moveVertical(key == qvkPrior ? -lines : lines, shift, !ctrl);
      return finishKey();
    }
    case qvkUp:
      // On the first line there is nowhere to go, so the host is told that the key went unused.
      if (oldLine <= 0) {
        host_->KeyNotUsed(key, shift);
        return finishKey();
      }
      moveVertical(-1, shift, false);
      return finishKey();
    case qvkDown:
      if (oldLine < memo_.Paragraphs()->VisibleLineCount() - 1) moveVertical(1, shift, false);
      return finishKey();
    case qvkHome:
    case qvkEnd: {
      memo_.SetPendingBlanks(0);
      // INT32_MIN means that no x is remembered, so the next vertical move starts from the caret's
      // new place.
      memo_.SetRememberedX(INT32_MIN);
      if (ctrl) {
        nav_->SetPos(key == qvkHome ? 0 : memo_.CharCount());
      } else if (key == qvkHome) {
        // Goes to the start of the display line, which in a wrapped paragraph is not the
        // paragraph's start.
        nav_->SetParLine(nav_->GetParLine());
      } else {
        LineInfo scratch;
        const ParInfo* par = nav_->GetPar();
        const LineInfo& line = GetParLine(par, nav_->GetParLine(), scratch);
        const bool last = nav_->GetParLine() >= GetLineCount(par) - 1;
        // A wrapped line's end offset is the next line's start: the caret stays before it.
        nav_->setParOffset(last ? GetParLength(par) : std::max(line.Stop - 1, line.Start));
      }
      streamMove(shift);
      return finishKey();
    }
    case qvkLeft: moveLeft(shift); return finishKey();
    case qvkRight: moveRight(shift); return finishKey();
    default: return finishKey();
  }
}

// Every case of editKey ends here, including those that changed nothing.
void TqdMemoInput::finishKey() {
  memo_.UpdateCaret();
  memo_.ScrollInView();
  memo_.Services()->Update();
}

// The selection after the scratch navigator moved: collapsed onto it, or (with Shift) reaching it
// from the selection's other end; a column block takes the new end column.
void TqdMemoInput::streamMove(TqdShift shift) {
  // The old lines are read before the selection changes; together with the new ones they give the
  // range to repaint.
  const int oldFrom = memo_.SelStartNav()->getVisibleLineNumber();
  const int oldTo = memo_.SelStopNav()->getVisibleLineNumber();
  const int target = nav_->Pos();
  if (qdHasShift(shift, qksShift) && blockMode()) {
    const int col = OffsetToCol(nav_->GetPar(), nav_->GetOffset(), tabColumns(), memo_.StaticFormat()) +
                    memo_.PendingBlanks();
    memo_.SelectBlock(blockCol_, blockPar_, nav_->GetParNb(), col);
  } else if (qdHasShift(shift, qksShift)) {
    // From the caret's end of the selection; a kept selection the caret left behind gives way to
    // a new one from the caret.
    const int caret = memo_.CaretNav()->Pos();
    // The caret sits on one end of the selection and the other end is the anchor. With 5 to 9
    // selected and the caret at 9, Shift+Right selects from 5 to 10.
    int anchor = memo_.CaretNav() == memo_.SelStartNav() ? memo_.SelTo() : memo_.SelFrom();
    if (memo_.CaretApart())
      anchor = caret == memo_.SelFrom() ? memo_.SelTo() : caret == memo_.SelTo() ? memo_.SelFrom() : caret;
    memo_.EndColumnBlock();
    memo_.Select(anchor, target);
  } else if (memo_.HasOption(qdoPersistentBlocks) && (memo_.SelFrom() != memo_.SelTo() || blockMode())) {
    // A persistent block stays marked: only the caret moves.
    memo_.MoveCaretApart(target);
    // The marked range has not changed, so no lines are invalidated.
    return;
  } else {
    memo_.EndColumnBlock();
    memo_.Select(target, target);
  }
  const int newFrom = memo_.SelStartNav()->getVisibleLineNumber();
  const int newTo = memo_.SelStopNav()->getVisibleLineNumber();
  if (oldFrom != oldTo || newFrom != newTo || oldFrom != newFrom)
    memo_.InvalidateLines(std::min(oldFrom, newFrom), std::max(oldTo, newTo));
  else if (memo_.getSelLength() != 0 || blockMode())
    memo_.InvalidateLines(newFrom, newTo);
}

void TqdMemoInput::moveLeft(TqdShift shift) {
  memo_.SetRememberedX(INT32_MIN);
  const int pos = nav_->Pos();
  const int blanks = memo_.PendingBlanks();
  // At the very start of the text, with no pending blanks to give up, the key is offered to the
  // host instead.
  if (pos == 0 && blanks == 0) {
    host_->KeyNotUsed(qvkLeft, shift);
    return;
  }
  if (qdHasShift(shift, qksCtrl)) {
    memo_.SetPendingBlanks(0);
    nav_->ToPreviousWord();
  } else if (blanks > 0) {
    // In the blank area beyond the text Left gives up one pending blank, and the text position
    // stays.
    memo_.DropLastPending();
  } else if (nav_->GetOffset() == 0) {
    // A line break takes two positions, so two back is the end of the previous paragraph.
    nav_->SetPos(pos - 2);
    if (!blockMode() && memo_.HasOption(qdoDiscardTrailingSpaces)) {
      const ParInfo* par = nav_->GetPar();
      int offset = GetParLength(par);
      while (offset > 0 && qdIsBlank(parText(par)[offset - 1])) --offset;
      // Blanks at the end are passed over: in "ab" followed by two spaces the caret lands at
      // offset 2.
      nav_->setParOffset(offset);
    }
  } else {
    const ParInfo* par = nav_->GetPar();
    int offset = nav_->GetOffset() - 1;
    // Codes are stepped over to the character before them: with "a", a code and "b", Left from
    // before "b" goes to before "a".
    if (memo_.StaticFormat() && memo_.PassOverCodes())
      while (offset > 0 && IsStyleCode(parText(par)[offset])) --offset;
    nav_->setParOffset(offset);
  }
  // pos is where the move began; it lets the fold handling notice a move that would end where it
  // started.
  skipHiddenLeftOf(pos);
  streamMove(shift);
}

// A Left move that ended in a folded (hidden) paragraph goes on to the start of the next visible
// line. When that is where the move began (the caret at the line after the fold), it goes to the end
// of the visible line before the fold instead, so that Left never gets stuck behind a fold.
void TqdMemoInput::skipHiddenLeftOf(int from) {
  TParagraphsList* list = memo_.Paragraphs();
  const int par = nav_->GetParNb();
  if (!(list->ParAt(par)->States & qdpHidden)) return;
  int next = par;
  while (next < list->Count() && (list->ParAt(next)->States & qdpHidden)) ++next;
  // With paragraphs 2 to 4 folded, Left from the start of 5 lands in 4. The next visible start is
  // where the move began, so the caret goes to the end of paragraph 1.
  if (next < list->Count() && list->ParStartPos(next) != from) {
    nav_->SetPos(list->ParStartPos(next));
    return;
  }
  int before = par;
  while (before > 0 && (list->ParAt(before)->States & qdpHidden)) --before;
  nav_->SetPos(list->ParStartPos(before) + GetParLength(list->ParAt(before)));
}

void TqdMemoInput::moveRight(TqdShift shift) {
  memo_.SetRememberedX(INT32_MIN);
  const ParInfo* par = nav_->GetPar();
  const int length = GetParLength(par);
  int offset = nav_->GetOffset();
  if (qdHasShift(shift, qksCtrl)) {
    memo_.SetPendingBlanks(0);
    nav_->ToNextWord();
  } else if (offset >= length &&
             ((memo_.HasOption(qdoKeepColumnPos) && !memo_.HasOption(qdoWrapCaret)) || blockMode())) {
    // Into the blank area beyond the paragraph's end: the text stays as it is.
    memo_.AddPendingBlank(u' ', 1);
  } else if (nav_->Pos() < memo_.CharCount()) {
    memo_.SetPendingBlanks(0);
    const char16_t* text = parText(par);
    if (memo_.StaticFormat() && memo_.PassOverCodes())
      while (offset < length && IsStyleCode(text[offset])) ++offset;
    // When only blanks remain up to the paragraph's end, they count as passed and the caret goes
    // straight on to the next paragraph.
    if (!blockMode() && memo_.HasOption(qdoDiscardTrailingSpaces)) {
      int end = offset;
      while (end < length && qdIsBlank(text[end])) ++end;
      if (end == length) offset = length;
    }
    // Adding 2 to the length passes the line break and reaches the next paragraph's start.
    if (offset >= length) nav_->SetPos(memo_.Paragraphs()->ParStartPos(nav_->GetParNb()) + length + 2);
    else nav_->setParOffset(offset + 1);
  }
  streamMove(shift);
}

void TqdMemoInput::moveVertical(int lines, TqdShift shift, bool page) {
  // Read before the pending blanks are dropped, so that the column they reached is the one
  // remembered.
  const int caretX = memo_.CaretX();
  memo_.SetPendingBlanks(0);
  const bool extraOnly = memo_.HasOption(qdoPutExtraSpaces) && !memo_.HasOption(qdoKeepColumnPos);
  // The x is kept in text coordinates across successive vertical moves, so crossing a short line
  // does not lose the column. A caret at 120 in a view scrolled by 30 stores 150. The lower limit
  // is INT32_MIN + 1 because INT32_MIN itself means none.
  if (memo_.RememberedX() == INT32_MIN || (!memo_.WordWrap() && extraOnly))
    memo_.SetRememberedX(static_cast<int>(std::clamp<std::int64_t>(std::int64_t{caretX} + memo_.LeftOrigin(),
                                                                    INT32_MIN + 1, INT32_MAX)));
  TParagraphsList* list = memo_.Paragraphs();
  const int height = std::max(memo_.LineHeight(), 1);
  if (page && lines < 0) {
    // Up a page: every line from the caret up to the view's new top is formatted first (the
    // caret's row and a page above the view), so that the lines the view then shows are those it
    // was scrolled over and the caret keeps its row.
    const bool onScreen = memo_.CaretY() >= 0 && memo_.CaretY() < ClientHeight();
    const int row = onScreen ? std::max(nav_->getVisibleLineNumber() - memo_.getTopLine(), 0) : 0;
    // lines is negative here: on row 4, a page of 25 lines up gives 4 + 25 + 1 = 30 lines to
    // format.
    const std::int64_t above = std::int64_t{row} - lines + 1;
    memo_.formatLinesAbove(nav_->GetParNb(), nav_->GetParLine(),
                           static_cast<int>(std::min<std::int64_t>(above, INT32_MAX)), 0);
    // Formatting can change how paragraphs break into lines, so nav_ has to look its line up
    // again.
    nav_->Invalidate();
  }
  const int oldLine = nav_->getVisibleLineNumber();
  const int last = std::max(list->VisibleLineCount() - 1, 0);
  const int target = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{oldLine} + lines, 0, last));
  // The paragraphs on the way are formatted first, so the target line is where it will show.
  nav_->setVisibleLineNumber(target);
  const int targetPar = nav_->GetParNb();
  // Laying out the paragraph can shift the line numbers, so the target line is looked up a second
  // time afterwards.
  if (!(list->ParAt(targetPar)->States & qdpFormatted)) {
    memo_.FormatNow(std::min(targetPar, memo_.CaretNav()->GetParNb()), targetPar, false);
    nav_->Invalidate();
    nav_->setVisibleLineNumber(target);
  }
  if (page) {
    const int caretY = memo_.CaretY();
    // The view moves by as many lines as the caret, which keeps its row; a caret off screen has no
    // row to keep.
    if (caretY >= 0 && caretY < ClientHeight()) {
      const std::int64_t textHeight = std::int64_t{list->VisibleLineCount()} * height;
      const std::int64_t maxTop = std::max<std::int64_t>(textHeight - ClientHeight(), 0);
      std::int64_t top = std::int64_t{memo_.TopOrigin()} + std::int64_t{target - oldLine} * height;
      // The limit is never below the present offset, so a view already beyond the last full page
      // is not pulled back by it.
      top = std::clamp<std::int64_t>(top, 0, std::max<std::int64_t>(maxTop, memo_.TopOrigin()));
      memo_.SetTopLeft(static_cast<int>(top), memo_.LeftOrigin(), 0);
    }
  }
  const int wantX = static_cast<int>(
      std::clamp<std::int64_t>(std::int64_t{memo_.RememberedX()} - memo_.LeftOrigin(), INT32_MIN / 2, INT32_MAX / 2));
  nav_->SetDisplayX(wantX);
  // Extending a stream selection with Shift adds no pending blanks, so its end stays on real text.
  const bool keepShift = qdHasShift(shift, qksShift) && !blockMode() && !memo_.HasOption(qdoPersistentBlocks);
  if ((blockMode() || memo_.HasOption(qdoKeepColumnPos)) && !keepShift) {
    const ParInfo* par = nav_->GetPar();
    const int offset = nav_->GetOffset();
    if (offset >= GetParLength(par) || parText(par)[offset] == u'\t') {
      // The distance from the text's end to the wanted x, in average characters: 200 wanted and
      // 120 reached at width 8 gives 10 pending blanks. A target left of the text's end gives 0.
      const std::int64_t gap = (std::int64_t{wantX} - nav_->GetDisplayX()) / memo_.AveCharWidth();
      memo_.SetPendingBlanks(static_cast<int>(std::clamp<std::int64_t>(gap, 0, 100000)));
    }
  }
  // Put back after streamMove, so the next vertical move aims at the same x whatever the selection
  // change did to it.
  const int remembered = memo_.RememberedX();
  streamMove(shift);
  memo_.SetRememberedX(remembered);
}

void TqdMemoInput::backspace(TqdShift shift) {
  if (memo_.ReadOnly()) return;
  keepingBlock([&] { backspaceAtCaret(shift); });
}

void TqdMemoInput::backspaceAtCaret(TqdShift shift) {
  const int blanks = memo_.PendingBlanks();
  // Inside an active keep-block bracket the selection is already collapsed, so this branch serves
  // memos without qdoNoOverwriteBlocks.
  if (memo_.SelFrom() != memo_.SelTo() || blockMode()) {
    memo_.ClearSelection();
    return;
  }
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const int pos = caret->Pos();
  const int offset = caret->GetOffset();
  const int oldLine = caret->getVisibleLineNumber();
  const int oldX = memo_.CaretX();
  if (qdHasShift(shift, qksCtrl)) {
    nav_->Assign(*caret);
    nav_->ToPreviousWord();
    memo_.Select(pos, nav_->Pos());
  } else if (offset == 0 && blanks == 0) {
    if (pos == 0) return;
    // Two positions back take the whole line break, which joins this paragraph to the previous
    // one.
    memo_.Select(pos, pos - 2);
  } else if (int back = blanks == 0 ? backIndent() : 0; back > 0) {
    memo_.Select(pos, pos - back);
  } else if (blanks > 0) {
    // A pending blank is not in the text, so giving one up needs no deletion and the method ends
    // here.
    memo_.DropLastPending();
    memo_.UpdateCaret();
    return;
  } else {
    const char16_t* text = parText(caret->GetPar());
    int count = 1;
    // Codes before the caret go together with the character in front of them: "a" and two codes
    // make a count of 3. When there are only codes back to the paragraph's start, 2 more take the
    // line break before it.
    if (memo_.StaticFormat()) {
      while (offset - count > 0 && IsStyleCode(text[offset - count])) ++count;
      if (offset - count == 0 && IsStyleCode(text[0]) && pos - count >= 2) count += 2;
    }
    memo_.Select(pos, pos - count);
  }
  memo_.ClearSelection();
  if (memo_.HasOption(qdoKeepColumnPos) && memo_.CaretNav()->getVisibleLineNumber() == oldLine) {
    memo_.UpdateCaret();
    const int gap = (oldX - memo_.CaretX()) / memo_.AveCharWidth();
    if (gap > 0) memo_.SetPendingBlanks(gap);
  }
}

// With qdoBackIndent, Backspace at the end of a line's indentation goes back to the indentation of
// the nearest line above indented less (0 when none is): the characters to remove, else 0.
int TqdMemoInput::backIndent() {
  if (!memo_.HasOption(qdoBackIndent)) return 0;
  auto indentOf = [](const std::u16string& text) {
    std::size_t n = 0;
    while (n < text.size() && qdIsBlank(text[n])) ++n;
    return static_cast<int>(n);
  };
  const int line = memo_.getSelLine();
  const int indent = indentOf(memo_.getLineString(line).Units());
  TQuendaNavigatorU* caret = memo_.CaretNav();
  LineInfo scratch;
  // Counted from the display line's start, because the indentation was also read from that line.
  const int inLine = caret->GetOffset() - GetParLine(caret->GetPar(), caret->GetParLine(), scratch).Start;
  if (indent == 0 || inLine != indent) return 0;
  for (int above = line - 1; above >= 0; --above) {
    const int other = indentOf(memo_.getLineString(above).Units());
    // With an indentation of 8 and lines of 8 and then 4 above, 4 characters are removed. An empty
    // line above counts as indented by 0.
    if (other < indent) return indent - other;
  }
  return indent;
}

void TqdMemoInput::deleteKey(TqdShift shift) {
  if (memo_.ReadOnly()) return;
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const int pos = caret->Pos();
  const bool selected = memo_.SelFrom() != memo_.SelTo() || blockMode();
  // Handled before the keep-block bracket, which would collapse the selection that the cut needs.
  if (qdHasShift(shift, qksShift)) {
    if (selected) {
      memo_.CutToClipboard();
    } else if (pos > 0) {
      memo_.Select(pos, caret->GetOffset() == 0 ? pos - 2 : pos - 1);
    }
    return;
  }
  if (qdHasShift(shift, qksCtrl) &&
      memo_.SelStartNav()->getVisibleLineNumber() == memo_.SelStopNav()->getVisibleLineNumber() && !blockMode()) {
    nav_->Assign(*memo_.SelStartNav());
    const ParInfo* par = nav_->GetPar();
    LineInfo scratch;
    const LineInfo& line = GetParLine(par, nav_->GetParLine(), scratch);
    const bool last = nav_->GetParLine() >= GetLineCount(par) - 1;
    // The paragraph's last line ends at its length, so the line break survives; a wrapped line
    // ends where the next one starts.
    const int end = memo_.Paragraphs()->ParStartPos(nav_->GetParNb()) + (last ? GetParLength(par) : line.Stop);
    memo_.Select(memo_.SelFrom(), std::max(end, memo_.SelFrom()));
    memo_.ClearSelection();
    return;
  }
  keepingBlock([&] { deleteAtCaret(); });
}

void TqdMemoInput::deleteAtCaret() {
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const int pos = caret->Pos();
  const int oldX = memo_.CaretX();
  if (memo_.SelFrom() == memo_.SelTo() && !blockMode()) {
    const ParInfo* par = caret->GetPar();
    const int length = GetParLength(par);
    const int offset = caret->GetOffset();
    if (offset >= length) {
      // At the end of the text there is no line break of two positions left to remove.
      if (pos + 2 > memo_.CharCount()) return;
      memo_.Select(pos, pos + 2);
    } else {
      // The count grows while the character just included is a code, so two codes and an "x" go
      // together as 3.
      int count = 1;
      if (memo_.StaticFormat())
        while (offset + count < length && IsStyleCode(parText(par)[offset + count - 1])) ++count;
      memo_.Select(pos, pos + count);
    }
  }
  memo_.ClearSelection();
  if (memo_.HasOption(qdoKeepColumnPos) && !memo_.WordWrap()) {
    memo_.UpdateCaret();
    // Deleting a selection can pull the caret left. The distance is made up with pending blanks:
    // from x 160 to 80 at width 8 gives 10.
    const int gap = (oldX - memo_.CaretX()) / memo_.AveCharWidth();
    if (gap > 0) memo_.SetPendingBlanks(gap);
  }
}

void TqdMemoInput::KeyUp(std::uint16_t key, TqdShift) {
  // A character that arrives with no key up since the last key is part of a repeat, and KeyPress
  // then paints it at once.
  keyUpSeen_ = true;
  if (dragging_ && key == 0x11 && !dropRefused_) host_->ShowCursor(TqdCursor::Drag, 0);
}

// ---- Characters --------------------------------------------------------------------------------

void TqdMemoInput::KeyPress(char16_t key) {
  if (altShift_) {
    altShift_ = false;
    return;
  }
  if (memo_.UpdateCount() > 0 || dragging_ || memo_.DisplayOnly()) return;
  // Only the copy character gets through to a read-only memo.
  if (memo_.ReadOnly() && key != 3) return;
  bool pressed = false;
  // Copy, paste and cut work on the selection itself, so they run outside the bracket that would
  // collapse it.
  if (key == 3 || key == 22 || key == 24) pressed = pressChar(key);
  else keepingBlock([&] { pressed = pressChar(key); });
  if (!pressed) return;
  memo_.ScrollInView();
  if (!keyUpSeen_) memo_.Services()->Update();
  keyUpSeen_ = false;
}

bool TqdMemoInput::pressChar(char16_t key) {
  switch (key) {
    case 3: memo_.CopyToClipboard(); break;
    case 5:
      memo_.Services()->Invalidate();
      memo_.CheckIntegrity();
      break;
    case 9:
      if (memo_.HasOption(qdoSmartTabs)) {
        const UnicodeString blanks = SmartTabText();
        // The selected text is put back in front of the blanks, so a smart tab adds to a selection
        // instead of replacing it.
        if (blanks.Length() > 0) memo_.setSelText(memo_.getSelText() + blanks);
      } else {
        typeChar(key);
      }
      break;
    case 13: enter(); break;
    case 22: memo_.PasteFromClipboard(); break;
    case 24: memo_.CutToClipboard(); break;
    default:
      // The false result makes KeyPress leave the scroll position and keyUpSeen_ as they are.
      if (key < 31 || key == 127) return false;
      typeChar(key);
  }
  return true;
}

// ---- The keep-block bracket --------------------------------------------------------------------

int TqdMemoInput::columnOf(TQuendaNavigatorU& nav) const {
  // The column in the text alone; pending blanks are not added.
  return OffsetToCol(nav.GetPar(), nav.GetOffset(), tabColumns(), memo_.StaticFormat());
}

// Without qdoNoOverwriteBlocks the edit meets the selection as it is and may replace it. Otherwise
// the selection is set aside first, and the scope exit runs EndKeepBlock however the edit ends.
template <typename Edit>
void TqdMemoInput::keepingBlock(Edit edit) {
  if (!memo_.HasOption(qdoNoOverwriteBlocks)) return edit();
  TqdKeptBlock kept;
  PrepareKeepBlock(kept);
  const TScopeExit end([&] { EndKeepBlock(kept); });
  edit();
}

void TqdMemoInput::PrepareKeepBlock(TqdKeptBlock& kept) {
  const int caret = memo_.getSelStart();
  // Without persistent blocks nothing is recorded: the selection simply collapses onto the caret,
  // Open stays false and EndKeepBlock has nothing to do.
  if (memo_.HasOption(qdoPersistentBlocks)) {
    kept.Column = blockMode();
    // Made on the memo itself so that they follow the text during the edit; EndKeepBlock reads the
    // shifted positions from them.
    kept.Start = std::make_unique<TQuendaNavigatorU>(&memo_);
    kept.Stop = std::make_unique<TQuendaNavigatorU>(&memo_);
    kept.Start->Assign(*memo_.SelStartNav());
    kept.Stop->Assign(*memo_.SelStopNav());
    if (kept.Column) {
      const TRect block = memo_.GetColumnBlockXY();
      // A block's side can lie beyond the text, so only its distance from the text column is
      // stored. A side at 20 on a line ending at column 12 gives 8, which is added back
      // afterwards.
      kept.LeftOffset = block.Left - columnOf(*kept.Start);
      kept.RightOffset = block.Right - columnOf(*kept.Stop);
    }
  }
  memo_.EndColumnBlock();
  memo_.Select(caret, caret);  // the pending blanks stay
  if (!kept.Start) return;
  memo_.BeginUpdate();
  // Set only after BeginUpdate, so EndKeepBlock calls EndUpdate exactly when one is owed.
  kept.Open = true;
}

void TqdMemoInput::EndKeepBlock(TqdKeptBlock& kept) {
  if (!kept.Open) return;
  kept.Open = false;
  // Runs on leaving the method, so the update closes after the selection is restored. Scrolling
  // waits until no outer update is open.
  const TScopeExit close([this] {
    memo_.EndUpdate();
    if (memo_.UpdateCount() == 0) memo_.ScrollInView();
  });
  // Read first, because restoring the selection moves the caret.
  const int caret = memo_.getSelStart();
  const int start = kept.Start->Pos(), stop = kept.Stop->Pos();
  if (kept.Column) {
    memo_.SelectBlock(columnOf(*kept.Start) + kept.LeftOffset, kept.Start->GetParNb(), kept.Stop->GetParNb(),
                      columnOf(*kept.Stop) + kept.RightOffset);
  } else {
    memo_.Select(start, stop);
  }
  memo_.SetPendingBlanks(0);
  // An edit that swallowed the whole selection leaves nothing to keep.
  if (start != stop || kept.Column) memo_.MoveCaretApart(caret);
  else memo_.Select(caret, caret);
}

void TqdMemoInput::WideChar(char16_t c) {
  if (memo_.ReadOnly() || memo_.DisplayOnly()) return;
  // Takes c as it is, with none of the control keys, overwriting or block keeping that KeyPress
  // applies.
  memo_.setSelText(UnicodeString::StringOfChar(c, 1));
  memo_.ScrollInView();
}

void TqdMemoInput::typeChar(char16_t c) {
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const bool selected = memo_.SelFrom() != memo_.SelTo() || blockMode();
  const int length = GetParLength(caret->GetPar());
  if (!selected && (c == u' ' || c == u'\t') && caret->GetOffset() >= length &&
      memo_.HasOption(qdoDiscardTrailingSpaces)) {
    // A blank typed at a paragraph's end stays pending until something follows it; a tab reaches
    // the next tab stop.
    memo_.AddPendingBlank(c, c == u'\t' ? pendingTabWidth() : 1);
    memo_.UpdateCaret();
    return;
  }
  // Selecting the next character makes the insertion replace it: "x" at offset 1 of "abc" gives
  // "axc". At a paragraph's end nothing is selected, so the line break is not overwritten.
  if (memo_.Overwrite() && !selected && caret->GetOffset() < length && memo_.PendingBlanks() == 0) {
    const int pos = caret->Pos();
    memo_.Select(pos, pos + 1);
  }
  memo_.setSelText(UnicodeString::StringOfChar(c, 1));
}

void TqdMemoInput::enter() {
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const bool selected = memo_.SelFrom() != memo_.SelTo() || blockMode();
  // In overwrite mode Enter only moves to the next line. On the last line it adds a break at the
  // end of the text, wherever the caret stood.
  if (memo_.Overwrite() && !selected) {
    const int line = caret->getVisibleLineNumber();
    if (line >= memo_.Paragraphs()->VisibleLineCount() - 1) {
      memo_.setSelStart(memo_.CharCount());
      memo_.setSelText(UnicodeString(u"\r\n"));
    } else {
      nav_->Assign(*caret);
      nav_->setVisibleLineNumber(line + 1);
      memo_.setSelStart(nav_->Pos());
    }
    return;
  }
  if (!selected && memo_.HasOption(qdoAutoIndent)) {
    // The indentation of the nearest line above (or this one) that is not empty, cut to the
    // caret's column.
    std::u16string indent;
    for (int line = memo_.getSelLine(); line >= 0; --line) {
      const std::u16string text = memo_.getLineString(line).Units();
      if (text.empty()) continue;
      std::size_t n = 0;
      while (n < text.size() && qdIsBlank(text[n])) ++n;
      indent = text.substr(0, n);
      break;
    }
    const int col = memo_.getSelCol();
    // With an indentation of 8 and the caret at column 3 only 3 characters are used, so Enter
    // inside the indentation does not deepen it.
    if (static_cast<int>(indent.size()) > col) indent.resize(static_cast<std::size_t>(std::max(col, 0)));
    const bool atEnd = caret->GetOffset() >= GetParLength(caret->GetPar());
    // With trailing spaces discarded, the new line's indentation stays pending and enters the text
    // only if something is typed after it.
    if (memo_.HasOption(qdoDiscardTrailingSpaces) && atEnd) {
      // Each tab counts as TabStops columns, or 1 when that is below 1: a tab and two spaces with
      // stops of 8 make 10.
      int width = 0;
      for (char16_t c : indent)
        width += c == u'\t' ? (memo_.TabStops() < 1 ? 1 : memo_.TabStops()) : 1;
      memo_.setSelText(UnicodeString(u"\r\n"));
      memo_.SetPendingBlanks(width);
      memo_.UpdateCaret();
    } else {
      // Elsewhere text may follow the caret, so the indentation is inserted as real characters
      // before it.
      memo_.setSelText(UnicodeString(u"\r\n") + UnicodeString(indent.c_str(), static_cast<int>(indent.size())));
    }
    return;
  }
  memo_.setSelText(UnicodeString(u"\r\n"));
}

UnicodeString TqdMemoInput::SmartTabText() {
  if (memo_.WordWrap()) return UnicodeString(u"\t");
  TQuendaNavigatorU* caret = memo_.CaretNav();
  const int par = caret->GetParNb();
  // The first paragraph has nothing above to align with, so no blanks are given.
  if (par == 0) return UnicodeString();
  const int tabs = tabColumns();
  const bool codes = memo_.StaticFormat();
  const int col = OffsetToCol(caret->GetPar(), caret->GetOffset(), tabs, codes) + memo_.PendingBlanks();
  for (int p = par - 1; p >= 0; --p) {
    const ParInfo* above = memo_.Paragraphs()->getParPointers(p);
    const int length = GetParLength(above);
    // Only a paragraph reaching beyond the caret's column can offer a stop, so shorter ones are
    // passed over.
    if (OffsetToCol(above, length, tabs, codes) <= col) continue;
    const char16_t* text = parText(above);
    // From the caret's column the scan leaves the current word and then the blanks after it. Under
    // "one two" at column 1 it stops at offset 4, which gives 3 spaces.
    int offset = ColToOffset(above, col, tabs, codes);
    while (offset < length && !qdIsBlank(text[offset]) && !memo_.IsSeparator(text[offset])) ++offset;
    while (offset < length && qdIsBlank(text[offset])) ++offset;
    const int reached = OffsetToCol(above, offset, tabs, codes);
    return UnicodeString::StringOfChar(u' ', std::max(reached - col, 0));
  }
  return UnicodeString();
}

// ---- Edit commands -----------------------------------------------------------------------------

bool TqdMemoInput::CanCut() const {
  return !memo_.ReadOnly() && !memo_.DisplayOnly() && memo_.getSelLength() != 0;
}

// Read-only does not matter here, since copying leaves the text alone.
bool TqdMemoInput::CanCopy() const { return !memo_.DisplayOnly() && memo_.getSelLength() != 0; }

// Tells only whether the memo takes edits; the clipboard's contents are not looked at.
bool TqdMemoInput::CanPaste() const { return !memo_.ReadOnly() && !memo_.DisplayOnly(); }

bool TqdMemoInput::CanSelectAll() const { return !memo_.DisplayOnly() && memo_.CharCount() > 0; }
