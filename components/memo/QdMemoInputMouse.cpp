// TqdMemoInput: the mouse (caret placement, selection by characters, words, lines and column
// blocks, the text drag, context clicks, the auto-scroll loop) and the wheel over the memo model.
#include "components/memo/QdMemoInput.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>
#include <climits>


// Looks the wait up by speed, so a larger speed waits less: a pointer 10 pixels beyond an edge has
// speed 10 / 3 = 3 and waits 200 ms. Any speed outside 1 to 7 gives 0.
int TqdMemoInput::ScrollDelay(int speed) {
  static constexpr int delays[] = {0, 400, 300, 200, 130, 78, 48, 30};
  return speed >= 1 && speed <= 7 ? delays[speed] : 0;
}

// Turns the pointer's y into a display line through the scroll origin, then lets the navigator
// find the character at x on that line. The other mouse methods read the result from mouseNav_
// right after the call, because the next call moves it.
int TqdMemoInput::placeMouseNav(int x, int y) {
  TParagraphsList* list = memo_.Paragraphs();
  // A work navigator is not moved by edits: what it derived before may name records gone since.
  mouseNav_->Invalidate();
  // A line height of 0 would divide by zero below, and the 64-bit sums keep a far-off y from
  // overflowing.
  const std::int64_t height = std::max(memo_.LineHeight(), 1);
  std::int64_t line = (std::int64_t{y} + memo_.TopOrigin()) / height;
  if (std::int64_t{y} + memo_.TopOrigin() < 0) line = 0;
  line = std::min<std::int64_t>(line, std::int64_t{memo_.getTopLine()} + memo_.VisibleLines() - 1);
  line = std::max<std::int64_t>(line, 0);
  // Below the last line the navigator goes to the end of the text, but the returned line stays the
  // pointer's and may be past the line count. lineStart and lineEnd accept such a line.
  if (line >= list->VisibleLineCount()) {
    mouseNav_->SetPos(memo_.CharCount());
    return static_cast<int>(line);
  }
  mouseNav_->setVisibleLineNumber(static_cast<int>(line));
  const int par = mouseNav_->GetParNb();
  // The line's paragraph must be formatted before x can be matched to a character. Formatting can
  // change what the navigator derived, so it is invalidated and set to the line a second time.
  if (!(list->ParAt(par)->States & qdpFormatted)) {
    memo_.FormatNow(par, par, true);
    mouseNav_->Invalidate();
    mouseNav_->setVisibleLineNumber(static_cast<int>(line));
  }
  mouseNav_->SetDisplayX(x);
  mouseNav_->RightOfDyn();
  return static_cast<int>(line);
}

// Moves the scratch navigator nav_, so a caller must not rely on its place across this call. A
// negative line counts as 0, and a line past the last gives the end of the text.
int TqdMemoInput::lineStart(int line) {
  TParagraphsList* list = memo_.Paragraphs();
  if (line >= list->VisibleLineCount()) return memo_.CharCount();
  nav_->Invalidate();
  nav_->setVisibleLineNumber(std::max(line, 0));
  nav_->SetParLine(nav_->GetParLine());
  return nav_->Pos();
}

// The start of the next display line (so a paragraph's last line takes its break), or the text's
// end after the last line.
int TqdMemoInput::lineEnd(int line) {
  if (line + 1 >= memo_.Paragraphs()->VisibleLineCount()) return memo_.CharCount();
  return lineStart(line + 1);
}

// ---- Moves -------------------------------------------------------------------------------------

void TqdMemoInput::MouseMove(TqdShift shift, int x, int y) {
  lastX_ = x;
  lastY_ = y;
  // The position is recorded above even during an update, since autoScroll and endDrag work from
  // the last one.
  if (memo_.UpdateCount() > 0) return;
  // A left button that is down without a press accepted by MouseDown, as in a display-only memo,
  // still counts as hovering.
  if (!qdHasShift(shift, qksLeft) || !buttonDown_) {
    const int line = placeMouseNav(x, y);
    // The strip scrolls away with the text: a margin of 10 gives x < 8 at origin 0, but x < 3 once
    // scrolled right by 5.
    if (x < memo_.LeftMargin() - 2 - memo_.LeftOrigin() && !memo_.HasOption(qdoNoLineSelection)) {
      lineAnchor_ = line;
      overSelection_ = keywordCursor_ = false;
      host_->ShowCursor(TqdCursor::RightArrow, 0);
      return;
    }
    if (lineAnchor_ >= 0) {
      lineAnchor_ = -1;
      host_->ShowCursor(TqdCursor::Own, 0);
    }
    const int pos = mouseNav_->Pos();
    // The range is half open: a selection from 5 to 9 covers positions 5 to 8, and an empty one
    // covers none, so it can't start a drag.
    const bool inside = !memo_.HasOption(qdoNoDragnDrop) && memo_.SelFrom() <= pos && pos < memo_.SelTo() &&
                        !blockMode() && !memo_.ReadOnly() && !memo_.DisplayOnly();
    if (inside != overSelection_) {
      overSelection_ = inside;
      keywordCursor_ = false;
      host_->ShowCursor(inside ? TqdCursor::Arrow : TqdCursor::Own, 0);
    }
    if (inside) return;
    const DynInfoRec* attr = mouseNav_->GetpDynInfo();
    const bool keyword = pos < memo_.CharCount() && DynIsActive(*attr) && attr->Cursor != 0;
    if (keyword) {
      keywordCursor_ = true;
      host_->ShowCursor(TqdCursor::Keyword, attr->Cursor);
    } else if (keywordCursor_) {
      keywordCursor_ = false;
      host_->ShowCursor(TqdCursor::Own, 0);
    }
    return;
  }
  trackHeld(shift, x, y, false);
}

// Applies a held pointer to whatever the press started: a text drag, whole lines, a column block
// or a plain selection. Real moves then set the scroll speed and direction; synthetic calls come
// from the autoScroll loop and leave both alone.
void TqdMemoInput::trackHeld(TqdShift shift, int x, int y, bool synthetic) {
  const TRect client = memo_.Services()->ClientRect();
  const int width = client.Right - client.Left, height = client.Bottom - client.Top;
  // The last pixel row of the text: 10 lines of 16 pixels at origin 0 give 159. Limiting y to it
  // makes a pointer below the text select on the last line at its x instead of jumping to the
  // text's end.
  const int lastTextY =
      static_cast<int>(std::clamp<std::int64_t>(std::int64_t{memo_.Paragraphs()->VisibleLineCount()} *
                                                        std::max(memo_.LineHeight(), 1) - memo_.TopOrigin() - 1,
                                                    INT32_MIN, INT32_MAX));
  // The pointer's direction beyond the edges (a later test wins) and its distance.
  int dir = 0, distance = 0;
  // At x = -5, y = -10 the vertical test wins, giving direction 1, distance 10 and so speed 3. The
  // top edge alone has a few pixels of slack.
  if (x < 0) dir = 3, distance = -x;
  if (x >= width) dir = 4, distance = x - width;
  if (y < -3) dir = 1, distance = -y;
  if (y >= height) dir = 2, distance = y - height;
  // A text drag scrolls only in a band around the window; further out it may be leaving the memo,
  // so the direction is dropped and the drop is refused below.
  if (dragging_) {
    const bool near = x >= -23 && x <= width + 23 && y >= -26 && y <= height + 24;
    if (!near) dir = 0;
    if ((dir == 1 || dir == 2) && (x < -3 || x > width + 3)) dir = 0;
  }
  const int line = placeMouseNav(x, std::min(y, lastTextY));
  if (dragging_) {
    const bool insideClient = x >= 0 && x < width && y >= 0 && y < height;
    if (insideClient) {
      memo_.Services()->SetCaretPos(mouseNav_->GetDisplayX(), mouseNav_->GetDisplayY());
      if (dropRefused_) {
        dropRefused_ = false;
        host_->ShowCursor(qdHasShift(shift, qksCtrl) ? TqdCursor::DragCopy : TqdCursor::Drag, 0);
      }
    } else if (dir == 0 && !dropRefused_) {
      dropRefused_ = true;
      host_->ShowCursor(TqdCursor::NoDrop, 0);
    }
  } else if (lineAnchor_ >= 0) {
    // Select takes the fixed end first and the caret's end second. Going upwards the fixed end is
    // the end of the anchor line, so that line stays selected in both directions.
    if (line >= lineAnchor_) memo_.Select(lineStart(lineAnchor_), lineEnd(line));
    else memo_.Select(lineEnd(lineAnchor_), lineStart(line));
    memo_.Services()->Invalidate();
    memo_.UpdateCaret();
  } else if (blockMode()) {
    // With origin 0, a margin of 5 and characters 8 pixels wide, x = 85 is column 10. The column
    // comes from the pixels, not the text, so a block can reach beyond short lines.
    const int col = static_cast<int>(std::clamp<std::int64_t>(
        (std::int64_t{x} + memo_.LeftOrigin() - memo_.LeftMargin()) / memo_.AveCharWidth(), 0, 1 << 20));
    const int from = std::min(blockPar_, mouseNav_->GetParNb()), to = std::max(blockPar_, mouseNav_->GetParNb());
    memo_.SelectBlock(blockCol_, blockPar_, mouseNav_->GetParNb(), col);
    nav_->Invalidate();
    nav_->setParNb(from);
    const int a = nav_->getVisibleLineNumber();
    nav_->setParNb(to);
    memo_.InvalidateLines(a, nav_->getVisibleLineNumber());
    memo_.UpdateCaret();
  } else {
    extendTo(mouseNav_->Pos());
  }
  // The loop's own positions must not feed back: at speed 1 it passes y = -3, which is not beyond
  // the top edge and would reset the direction to 0.
  if (synthetic) return;
  scrollSpeed_ = distance / 3;
  // autoScroll returns only when scrolling ends. Moves arriving during its waits come through here
  // again, and inScrollLoop_ keeps them from starting a second loop inside the first.
  if (dir != scrollDir_) {
    scrollDir_ = dir;
    if (dir != 0 && !inScrollLoop_) autoScroll();
  }
}

// The selection reaches pos from its other end (from the press position with word selection).
void TqdMemoInput::extendTo(int pos) {
  const int oldLine = memo_.CaretNav()->getVisibleLineNumber();
  if (wordSelect_) {
    if (pos >= mouseDownPos_) memo_.Select(mouseDownPos_, pos);
    else memo_.Select(mouseDownPos_, pos);
    SelectWords(true);
  } else {
    // The fixed end is the one without the caret: with 5 to 9 selected and the caret at 5,
    // reaching 12 selects 9 to 12.
    const int anchor = memo_.CaretNav() == memo_.SelStartNav() ? memo_.SelTo() : memo_.SelFrom();
    memo_.Select(anchor, pos);
  }
  memo_.InvalidateLines(oldLine, memo_.CaretNav()->getVisibleLineNumber());
  memo_.UpdateCaret();
}

// Scrolls one step per wait and selects up to a point beyond the same edge, until the direction
// changes or the button is up. Messages handled during the wait steer it through scrollDir_ and
// scrollSpeed_.
void TqdMemoInput::autoScroll() {
  inScrollLoop_ = true;
  const TScopeExit done([this] { inScrollLoop_ = false; });
  const int dir = scrollDir_;
  IqdInputHost* host = host_;
  while (scrollDir_ == dir) {
    // Nothing of this object may be touched once the wait says the memo is gone.
    if (!host->WaitForScroll(ScrollDelay(scrollSpeed_))) return;
    // The button is polled, so the loop also ends when no MouseUp arrives; clearing buttonDown_
    // makes later moves hover again.
    if (!host_->LeftButtonDown()) {
      scrollDir_ = 0;
      buttonDown_ = false;
      break;
    }
    // A release or a move handled during the wait may have changed the direction, so it is tested
    // again before scrolling.
    if (scrollDir_ != dir) break;
    const TRect client = memo_.Services()->ClientRect();
    const int width = client.Right - client.Left, height = client.Bottom - client.Top;
    // Roughly restores the distance from the speed: 10 pixels became speed 3 and come back as 9.
    const int step = scrollSpeed_ * 3;
    switch (dir) {
      case 1:
        memo_.VScroll(0, 0);
        trackHeld(qksLeft, lastX_, -step, true);
        break;
      case 2:
        memo_.VScroll(1, 0);
        trackHeld(qksLeft, lastX_, height + step, true);
        break;
      case 3:
        if (memo_.LeftOrigin() > 0) memo_.HScroll(0, 0);
        trackHeld(qksLeft, -step, lastY_, true);
        break;
      default:
        // Stops scrolling once the widest line's end is in view: a width of 1000 in a 600 pixel
        // window scrolls while the origin is below 400. The selection is still tracked.
        if (memo_.WidestWidth() - width > memo_.LeftOrigin()) memo_.HScroll(1, 0);
        trackHeld(qksLeft, width + step, lastY_, true);
        break;
    }
  }
}

// ---- Presses and releases ----------------------------------------------------------------------

void TqdMemoInput::MouseDown(bool left, TqdShift shift, int x, int y) {
  lastX_ = x;
  lastY_ = y;
  if (left && memo_.UpdateCount() == 0) {
    const int line = placeMouseNav(x, y);
    mouseDownPos_ = mouseNav_->Pos();
    memo_.SetRememberedX(INT32_MIN);
    if (!memo_.DisplayOnly()) {
      buttonDown_ = true;
      // After DblClick the word selection must survive the press that belongs to it, so only the
      // position and the held button are recorded; moves then extend it by words.
      if (!wordSelect_) {
        // Read before EndColumnBlock clears the mode, because leaving a block needs a full repaint
        // below.
        const bool wasBlock = blockMode();
        memo_.EndColumnBlock();
        memo_.SetPendingBlanks(0);
        if (overSelection_ && !memo_.ReadOnly()) {
          // A press on the selection starts a text drag at once.
          dragging_ = true;
          dropRefused_ = false;
          host_->ShowCursor(TqdCursor::Drag, 0);
          memo_.Services()->SetCaretPos(mouseNav_->GetDisplayX(), mouseNav_->GetDisplayY());
        } else if (lineAnchor_ >= 0 && x < memo_.LeftMargin() - 2 - memo_.LeftOrigin()) {
          memo_.Select(lineStart(line), lineEnd(line));
          memo_.Services()->Invalidate();
          memo_.UpdateCaret();
        } else {
          lineAnchor_ = -1;
          if (wasBlock) memo_.Services()->Invalidate();
          if (!qdHasShift(shift, qksShift) && memo_.SelFrom() != memo_.SelTo()) {
            memo_.InvalidateLines(memo_.SelStartNav()->getVisibleLineNumber(),
                                  memo_.SelStopNav()->getVisibleLineNumber());
            memo_.Select(memo_.getSelStart(), memo_.getSelStart());
          }
          // Alt must be the only one of the three keys held, so Shift+Alt extends the ordinary
          // selection instead.
          const bool block = (shift & (qksShift | qksAlt | qksCtrl)) == qksAlt &&
                             memo_.HasOption(qdoBlockSelection) && !memo_.WordWrap();
          const int pos = mouseNav_->Pos();
          int blanks = 0;
          if (memo_.HasOption(qdoKeepColumnPos) || block) {
            const ParInfo* par = mouseNav_->GetPar();
            const int offset = mouseNav_->GetOffset();
            if (pos < memo_.CharCount() || offset >= GetParLength(par)) {
              // Past the paragraph's end or on a tab, the gap to the pointer is counted in blanks:
              // text ending at 80, x = 120 and 8 pixel characters give 5. They are only pending;
              // the text is not changed here.
              if (offset >= GetParLength(par) || (par->Text && par->Text[offset] == u'\t'))
                blanks = static_cast<int>(std::clamp<std::int64_t>(
                    (std::int64_t{x} - mouseNav_->GetDisplayX()) / memo_.AveCharWidth(), 0, 100000));
            }
          }
          if (qdHasShift(shift, qksShift)) {
            extendTo(pos);
          } else {
            memo_.Select(pos, pos);
            memo_.SetPendingBlanks(blanks);
          }
          memo_.UpdateCaret();
          // The block starts with no width at the caret's column, and trackHeld stretches it from
          // blockPar_ and blockCol_.
          if (block) {
            blockCol_ = static_cast<int>(std::clamp<std::int64_t>(
                (std::int64_t{memo_.CaretX()} + memo_.LeftOrigin() - memo_.LeftMargin()) / memo_.AveCharWidth(), 0,
                1 << 20));
            blockPar_ = memo_.CaretNav()->GetParNb();
            memo_.SelectBlock(blockCol_, blockPar_, blockPar_, blockCol_);
          }
        }
      }
    }
  }
  host_->TakeFocus();
}

// wordSelect_ stays set until MouseUp, so moving with the button held selects by words.
void TqdMemoInput::DblClick() {
  if (memo_.DisplayOnly()) return;
  wordSelect_ = true;
  SelectWords(true);
  memo_.UpdateCaret();
}

void TqdMemoInput::SelectWords(bool extendEnd) {
  // Remembered so that the caret stays at the same end after the selection grows. An empty
  // selection counts as caret at the end.
  const bool caretAtStart = memo_.CaretNav() == memo_.SelStartNav() && memo_.SelFrom() != memo_.SelTo();
  const int oldFrom = memo_.SelStartNav()->getVisibleLineNumber();
  const int oldTo = memo_.SelStopNav()->getVisibleLineNumber();
  nav_->Assign(*memo_.SelStartNav());
  nav_->ToStartOfWord();
  const int from = nav_->Pos();
  int to = memo_.SelTo();
  if (extendEnd) {
    nav_->Assign(*memo_.SelStopNav());
    nav_->ToEndOfWord();
    // With this option the separators after the word are taken too, but never beyond the
    // paragraph's end.
    if (memo_.HasOption(qdoLargeWordSelect)) {
      const ParInfo* par = nav_->GetPar();
      int offset = nav_->GetOffset();
      while (offset < GetParLength(par) && memo_.IsSeparator(par->Text[offset])) ++offset;
      nav_->setParOffset(offset);
    }
    // Keeps the end from falling before the start.
    to = std::max(nav_->Pos(), from);
  }
  if (caretAtStart) memo_.Select(to, from);
  else memo_.Select(from, to);
  memo_.InvalidateLines(std::min(oldFrom, memo_.SelStartNav()->getVisibleLineNumber()),
                        std::max(oldTo, memo_.SelStopNav()->getVisibleLineNumber()));
}

// Ends whatever the press started, then handles a click on a run with a context number, and last
// the context menu. Clearing scrollDir_ also stops an autoScroll loop that is waiting while this
// release is handled.
void TqdMemoInput::MouseUp(bool left, TqdShift shift, int x, int y) {
  lastX_ = x;
  lastY_ = y;
  if (wordSelect_) {
    memo_.SetPendingBlanks(0);
    memo_.UpdateCaret();
  }
  // Saved before the flag is cleared, to tell a click from a release whose press the memo never
  // took.
  const bool pressedHere = buttonDown_;
  buttonDown_ = wordSelect_ = false;
  scrollDir_ = 0;
  if (!left && overSelection_) host_->ShowCursor(TqdCursor::Own, 0);
  if (dragging_) {
    endDrag(shift);
    return;
  }
  bool menu = !left;
  if (memo_.UpdateCount() == 0) {
    placeMouseNav(x, y);
    // A left release is a click only at the text position of its press; the other buttons need no
    // match.
    if (!left || (pressedHere && mouseNav_->Pos() == mouseDownPos_)) {
      const int pos = mouseNav_->Pos();
      const int context = pos < memo_.CharCount() ? DynToContext(*mouseNav_->GetpDynInfo()) : 0;
      if (context != 0) {
        // The run's ends: the start of the attribute in force and the next attribute's start.
        const int start = memo_.Paragraphs()->ParStartPos(mouseNav_->GetParNb()) + mouseNav_->GetpDynInfo()->Offset;
        nav_->Assign(*mouseNav_);
        const int stop = nav_->NextDyn() ? nav_->Pos() : memo_.CharCount();
        context_ = context;
        memo_.DoNotify(TqdEvents{left ? qdeContext : qdeRightContext});
        host_->Context(context, start, stop);
        // Tested after both the notification and the host's event have run, as either may reset
        // context_.
        menu = menu && context_ != 0;
      }
    }
  }
  if (menu) host_->OpenContextMenu(x, y);
  if (left && !memo_.DisplayOnly()) memo_.ScrollInView();
}

// Moves the dragged text to the last pointer position, or copies it with Ctrl. A refused drop or
// an open update leaves the text as it is.
void TqdMemoInput::endDrag(TqdShift shift) {
  dragging_ = false;
  host_->ShowCursor(TqdCursor::Own, 0);
  if (!dropRefused_ && memo_.UpdateCount() == 0) {
    placeMouseNav(lastX_, lastY_);
    int drop = mouseNav_->Pos();
    const int from = memo_.SelFrom(), to = memo_.SelTo();
    // Dropping exactly at the selection's end counts as outside it.
    if (drop < from || drop >= to) {
      // The text must be taken before the selection is cleared.
      const UnicodeString text = memo_.GetTextPart(from, to);
      memo_.BeginUpdate();
      {
        // Closes the update bracket at the end of this block, before the caret is updated and
        // scrolled into view.
        const TScopeExit end([this] { memo_.EndUpdate(); });
        if (!qdHasShift(shift, qksCtrl)) {
          memo_.Select(from, to);
          memo_.ClearSelection();
          // Removing the text shifts a later drop point: moving 5 to 9 to position 12 inserts at
          // 8.
          if (drop >= to) drop -= to - from;
        }
        memo_.Select(drop, drop);
        memo_.SetSelTextBuf(text.c_str());
        // The dropped text ends up selected with the caret at its start.
        memo_.Select(drop + text.Length(), drop);
      }
    } else {
      // A press on the selection starts a drag at once, so a plain click there ends here and just
      // places the caret.
      memo_.setSelStart(drop);
    }
  }
  dropRefused_ = false;
  memo_.UpdateCaret(true);
  memo_.ScrollInView();
}

// ---- The wheel ---------------------------------------------------------------------------------

void TqdMemoInput::MouseWheel(int delta, int systemLines) {
  const int visible = memo_.VisibleLines();
  // The memo's own factor wins when it is not negative, so 0 turns wheel scrolling off. A page is
  // two lines less than the view, but at least one.
  const int lines = memo_.MouseWheelFactor() >= 0 ? memo_.MouseWheelFactor()
                    : systemLines < 0           ? std::max(1, visible - 2)
                                                : systemLines;
  std::int64_t remainder = wheelRemainder_ + std::int64_t{lines} * delta;
  std::int64_t top = memo_.getTopLine();
  if (remainder <= -120) {
    top += -remainder / 120;
    remainder = -(-remainder % 120);
  } else if (remainder >= 120) {
    top -= remainder / 120;
    remainder %= 120;
  }
  wheelRemainder_ = static_cast<int>(remainder);
  const int total = memo_.getTotalLineCount();
  // With 100 lines and 20 visible, the top line goes no further than 81.
  top = std::clamp<std::int64_t>(top, 0, std::max(total - visible + 1, 0));
  const std::int64_t height = std::max(memo_.LineHeight(), 1);
  std::int64_t origin = top * height;
  // Fine scrolling stops at a pixel position instead: 100 lines of 16 pixels in a height of 400
  // limit the origin to 1203, leaving 3 pixels below the last line.
  if (!memo_.HasOption(qdoNoFineScroll))
    origin = std::min(origin, std::max<std::int64_t>(height * total - ClientHeight() + 3, 0));
  memo_.SetTopLeft(static_cast<int>(std::clamp<std::int64_t>(origin, 0, INT32_MAX)), memo_.LeftOrigin(), 0);
}
