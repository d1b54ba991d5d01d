// The memo model's change pipeline: EndModifications after edits, formatting now, by the update
// mode and in background slices, the scroll-bar values, and the integrity check.
#include "components/memo/QuendaMemoModel.h"

#include "classlib/core/ScopeExit.h"
#include "components/memo/ParagraphFormat.h"

#include <algorithm>

// The first changed paragraph is formatted at once, and after it the paragraphs that start on
// screen while they are changed or not yet formatted; the rest of the change waits in the pending
// format range for the update mode (at once, background slices, or painting). The pixels below a
// change that altered the line count move instead of being repainted.
void TQuendaMemoModel::EndModifications() {
  TParagraphsList* list = Paragraphs();
  if (list->ModsOpen() && list->FirstModLine() >= 0) {
    const int count = ParCount();
    const int first = std::clamp(list->FirstModPar(), 0, count - 1);
    const int oldTop = TopOrigin();
    // The screen in the lines after the edit: from the top navigator's line, the display lines the
    // client area shows (one more for a line cut at the top).
    const int rowHeight = std::max(LineHeight(), 1);
    const TRect area = services_->ClientRect();
    const int rows = std::max((TopOrigin() % rowHeight + area.Bottom - area.Top - 1) / rowHeight, 0);
    const int topPar = topNav_->GetParNb();
    // Start/stop keys up to the paragraph just below the screen (at least the first changed one):
    // a key typed here may change how the paragraphs on screen start.
    int below = topPar;
    const int screenEnd = topNav_->getVisibleLineNumber() + VisibleLines();
    while (below < count - 1 && list->ParFirstLine(below) <= screenEnd) ++below;
    parseKeysHeld(std::max(below, first));
    // Applying the keys may have widened the range.
    int last = std::clamp(list->LastModPar(), first, count - 1);
    // Edits inside one paragraph whose lines held (AllDone): from the first changed line, stopping at
    // the first line behind the edits that ends as before; else the changed paragraphs whole (also
    // when its keywords are to be applied again: they may style any of its lines).
    const ParInfo* edited = list->ParAt(first);
    const int editLine = list->FirstModLine() - list->ParFirstLine(first);
    if (first == last && list->AllDone() && (edited->States & qdpKeywDone) && !(edited->States & qdpHidden) &&
        list->VisibleLinesOf(first) == GetLineCount(edited) && editLine >= 0 && editLine < GetLineCount(edited)) {
      FormatParFromLineP(this, first, editLine, list->AllDoneEnd());
    } else {
      for (int p = first; p <= last; ++p) list->ParAt(p)->States &= static_cast<std::uint8_t>(~qdpFormatted);
      FormatParsP(this, first, first, true);
    }
    // The paragraphs after it that start on screen (first lines from the running count), changed or
    // never formatted; none when the whole change lies above the view.
    int done = first;
    if (last >= topPar) {
      for (int p = first + 1; p < count; ++p) {
        if (list->ParFirstLine(p) > topNav_->getVisibleLineNumber() + rows) break;
        if (p > std::min(list->LastModPar(), count - 1) && (list->ParAt(p)->States & qdpFormatted)) break;
        parseKeysHeld(p);
        FormatParsP(this, p, p, true);
        done = p;
      }
      last = std::clamp(list->LastModPar(), first, count - 1);
    }
    // What is left of the change waits in the pending range, with what waited before.
    const int oldFrom = list->UnformattedFrom();
    int from = oldFrom < first ? oldFrom : last > done ? done + 1 : std::max(oldFrom, done + 1);
    int to = std::max(list->UnformattedTo(), last);
    while (from < count && from <= to && (list->ParAt(from)->States & qdpFormatted)) ++from;
    if (from >= count || from > to) {
      from = count;
      to = -1;
    }
    list->SetUnformattedFrom(from);
    list->SetUnformattedTo(to);
    InvalidateNavs(Navigators(), list->ParStartPos(first), last);
    // The visible lines the whole modification added or took (edits and formatting alike).
    const int visibleDelta = list->ModVisibleLines();
    refitLineHeight();

    if (services_->HandleAllocated()) {
      const int height = std::max(LineHeight(), 1);
      SetTopOrigin(topNav_->getVisibleLineNumber() * height + TopOrigin() % height);
      const TRect client = services_->ClientRect();
      const std::int64_t changedY =
          std::int64_t{list->ParFirstLine(last) + list->VisibleLinesOf(last)} * height - TopOrigin();
      if (visibleDelta != 0 || TopOrigin() != oldTop) {
        const std::int64_t dy = std::int64_t{visibleDelta} * height + oldTop - TopOrigin();
        if (changedY < client.Bottom && dy > -client.Bottom && dy < client.Bottom)
          services_->ScrollRect(
              0, static_cast<int>(dy),
              TRect(client.Left, static_cast<int>(std::max<std::int64_t>(changedY, 0) - std::max<std::int64_t>(dy, 0)),
                    client.Right, client.Bottom));
        else services_->Invalidate();
      }
      InvalidateLines(list->FirstModLine(), list->ParFirstLine(last) + std::max(list->VisibleLinesOf(last), 1) - 1);
      updateScrollBars();
    }
    if (widestTouched_) {
      widestTouched_ = false;
      int widest = 0;
      LineInfo scratch;
      for (int p = first; p <= done; ++p) {
        const ParInfo* par = list->ParAt(p);
        for (int l = 0; l < GetLineCount(par); ++l) widest = std::max(widest, GetParLine(par, l, scratch).Width);
      }
      if (widest < WidestWidth()) SetWidestPar(-1);
    }
    if ((!WordWrap() || ColumnWrap() >= 1) && WidestPar() < 0) findWidest();
    if (last > first || visibleDelta != 0) {
      if (updateMode_ == umImmediate) FormatNow(list->UnformattedFrom(), list->UnformattedTo(), false);
      else if (updateMode_ == umBackground && list->UnformattedFrom() < count) services_->SignalFormat();
    }
  }
  list->CloseMods();
  if (list->Editing()) {
    list->SetEditing(false);
    Change();
  }
  // The caret follows the lines the modification moved (a fold moves them without an edit that
  // would place it).
  if (services_->HandleAllocated()) UpdateCaret();
}

void TQuendaMemoModel::PendingWidened() {
  if (updateMode_ == umBackground && services_->HandleAllocated() && Paragraphs()->UnformattedFrom() < ParCount())
    services_->SignalFormat();
}

void TQuendaMemoModel::parseKeysUpTo(int par) {
  if ((ApplyStartStopKeys() && StartStopKeys()->Count() > 0) || Highlighter()) ParseStartStopNow(par);
}

void TQuendaMemoModel::parseKeysHeld(int par) {
  raiseUpdateCount();
  TScopeExit lower([this] { lowerUpdateCount(); });
  parseKeysUpTo(par);
}

void TQuendaMemoModel::findWidest() {
  TParagraphsList* list = Paragraphs();
  int widest = 0, at = 0;
  for (int p = 0; p < ParCount(); ++p) {
    const int width = GetFirstLine(list->ParAt(p)).Width;
    if (width > widest) {
      widest = width;
      at = p;
    }
  }
  SetWidestWidth(widest);
  SetWidestPar(list->ParFirstLine(at));
}

void TQuendaMemoModel::FormatNow(int first, int last, bool force, bool withProgress) {
  TParagraphsList* list = Paragraphs();
  last = std::min(last, ParCount() - 1);
  const bool fromUnformatted = first <= list->UnformattedFrom();
  if (!force) first = std::max(first, list->UnformattedFrom());
  first = std::max(first, 0);
  if (first > last) return;
  parseKeysHeld(last);
  const int caretLine = Paragraphs()->ParFirstLine(caret_->GetParNb());
  int formatted = 0;
  if (withProgress && OnProgress) {
    // Paragraph by paragraph, with the share formatted whenever the interval has passed.
    lastProgress_ = TickSource()();
    for (int p = first; p <= last; ++p) {
      formatted += FormatParsP(this, p, p, force);
      if (fromUnformatted && p + 1 > list->UnformattedFrom() && p < last) list->SetUnformattedFrom(p + 1);
      progressIfDue();
    }
  } else {
    formatted = FormatParsP(this, first, last, force);
  }
  if (fromUnformatted && last + 1 > list->UnformattedFrom()) {
    list->SetUnformattedFrom(last + 1);
    if (last + 1 > list->UnformattedTo()) {
      list->SetUnformattedFrom(ParCount());
      list->SetUnformattedTo(-1);
      if (OnProgress) OnProgress(sender_, 100);
    }
  }
  if (formatted > 0) {
    InvalidateNavs(Navigators(), list->ParStartPos(first), last);
    refitLineHeight();
    // Formatting everything for an outside canvas leaves the window's view alone.
    if (services_->HandleAllocated() && !(outsideFormat_ && force)) followFormatting(first, last, caretLine);
  }
}

// OnProgress with the share formatted, when more than ProgressInterval ms passed since the last.
void TQuendaMemoModel::progressIfDue() {
  if (!OnProgress) return;
  const std::uint32_t now = TickSource()();
  if (now - lastProgress_ <= progressInterval_) return;
  lastProgress_ = now;
  OnProgress(sender_, getFormatCompleted());
}

// Lines that formatting added or took above the view move the text under it: the top origin
// follows the top navigator's line, so that the view keeps its text, and the thumb follows the
// origin; the caret is placed again when its paragraph was formatted or lines changed before it.
void TQuendaMemoModel::followFormatting(int first, int last, int caretLineBefore) {
  const std::int64_t height = std::max(LineHeight(), 1);
  const std::int64_t top = std::int64_t{topNav_->getVisibleLineNumber()} * height + TopOrigin() % height;
  SetTopOrigin(static_cast<int>(std::min<std::int64_t>(top, INT32_MAX)));
  updateScrollBars();
  const int caretPar = caret_->GetParNb();
  if ((caretPar >= first && caretPar <= last) || Paragraphs()->ParFirstLine(caretPar) != caretLineBefore) UpdateCaret();
}

// Formats the unformatted paragraphs before par (from its display line line on up) until lines
// display lines lie above that line, or floorPar is reached: what a scroll up to there shows. One
// run, whatever its length (a paste of many paragraphs scrolled over): the keys parsed once, and
// the view, bars and caret brought up to date once at its end.
void TQuendaMemoModel::formatLinesAbove(int par, int line, int lines, int floorPar) {
  TParagraphsList* list = Paragraphs();
  const int top = std::min(par, ParCount()) - 1;
  floorPar = std::max(floorPar, 0);
  if (top < floorPar || line >= lines) return;
  parseKeysHeld(top);
  const int caretLine = list->ParFirstLine(caret_->GetParNb());
  int counted = line, low = top + 1, formatted = 0;
  for (int p = top; p >= floorPar && counted < lines; --p) {
    if (!(list->ParAt(p)->States & qdpFormatted)) formatted += FormatParsP(this, p, p, true);
    counted += list->VisibleLinesOf(p);
    low = p;
  }
  if (formatted > 0) followRun(low, top, caretLine);
}

// Formats the unformatted paragraphs of the view, from the top line down until they fill the
// client area or the text ends, in one run: what painting would format.
void TQuendaMemoModel::formatView() {
  TParagraphsList* list = Paragraphs();
  const int first = topNav_->GetParNb();
  const int caretLine = list->ParFirstLine(caret_->GetParNb());
  int counted = 0, last = first, formatted = 0;
  for (int p = first; p < ParCount() && counted < VisibleLines(); ++p) {
    if (!(list->ParAt(p)->States & (qdpFormatted | qdpHidden))) {
      parseKeysHeld(p);
      formatted += FormatParsP(this, p, p, true);
    }
    // The lines of the top paragraph above the top line (read once it is formatted) lie above the view.
    counted += list->VisibleLinesOf(p) - (p == first ? topNav_->GetParLine() : 0);
    last = p;
  }
  if (formatted > 0) followRun(first, last, caretLine);
}

// After a run formatted paragraphs low .. high out of the pending range's order: the range starts
// behind what is formatted now, navigators forget their lines, and the view, bars and caret follow.
void TQuendaMemoModel::followRun(int low, int high, int caretLineBefore) {
  TParagraphsList* list = Paragraphs();
  int from = list->UnformattedFrom();
  if (from >= low) {
    while (from <= list->UnformattedTo() && from < ParCount() && (list->ParAt(from)->States & qdpFormatted)) ++from;
    if (from > list->UnformattedTo() || from >= ParCount()) {
      list->SetUnformattedFrom(ParCount());
      list->SetUnformattedTo(-1);
    } else {
      list->SetUnformattedFrom(from);
    }
  }
  InvalidateNavs(Navigators(), list->ParStartPos(low), high);
  refitLineHeight();
  if (services_->HandleAllocated() && !outsideFormat_) followFormatting(low, high, caretLineBefore);
}

void TQuendaMemoModel::Reformat() {
  SetWidestWidth(0);
  SetWidestPar(-1);
  if (loading_) return;
  TParagraphsList* list = Paragraphs();
  for (int p = 0; p < ParCount(); ++p) list->ParAt(p)->States &= static_cast<std::uint8_t>(~qdpFormatted);
  list->MarkUnformatted();
  if (UpdateCount() > 0) return;
  // Without a window the text waits for the window's width (a memo read from a form is formatted
  // once, when its window comes), unless it is formatted for an outside canvas.
  if (!services_->HandleAllocated() && !outsideFormat_ && Measure() != nullptr) return;
  if (updateMode_ == umImmediate || Measure() == nullptr || outsideFormat_) {
    FormatNow(0, ParCount() - 1, true, true);
    list->SetUnformattedFrom(ParCount());
    list->SetUnformattedTo(-1);
  } else if (updateMode_ == umBackground) {
    lastProgress_ = TickSource()();
    services_->SignalFormat();
  }
  if (!WordWrap() || ColumnWrap() >= 1) findWidest();
  invalidateAll();
}

int TQuendaMemoModel::getFormatCompleted() const {
  const int count = ParCount();
  const int from = Paragraphs()->UnformattedFrom();
  if (from >= count) return 100;
  return static_cast<int>(std::min<std::int64_t>(std::int64_t{std::max(from, 0)} * 100 / count, 99));
}

void TQuendaMemoModel::FormatSlice() {
  TParagraphsList* list = Paragraphs();
  if (UpdateCount() > 0 || list->UnformattedFrom() >= ParCount()) return;
  const std::uint32_t deadline = TickSource()() + 25;
  // The range's end is read again after each paragraph: parsing may carry it further.
  auto to = [&] { return std::min(list->UnformattedTo(), ParCount() - 1); };
  int p = std::max(list->UnformattedFrom(), 0);
  const int from = p;
  const int caretLine = list->ParFirstLine(caret_->GetParNb());
  int formatted = 0;
  while (p <= to()) {
    if (!(list->ParAt(p)->States & qdpFormatted)) {
      parseKeysUpTo(p);
      formatted += FormatParsP(this, p, p, false);
    }
    ++p;
    if (static_cast<std::int32_t>(TickSource()() - deadline) >= 0) break;
  }
  list->SetUnformattedFrom(p);
  if (formatted > 0) {
    InvalidateNavs(Navigators(), 0, p - 1);
    refitLineHeight();
    if (services_->HandleAllocated()) followFormatting(from, p - 1, caretLine);
  }
  if (p > to()) {
    list->SetUnformattedFrom(ParCount());
    list->SetUnformattedTo(-1);
    if (OnProgress) OnProgress(sender_, 100);
  } else {
    progressIfDue();
    services_->SignalFormat();
  }
}

void TQuendaMemoModel::CheckIntegrity() {
  TqdStoreFault fault;
  if (Paragraphs()->CheckStore(fault)) return;
  throw Exception(AnsiString(fault.Message) + AnsiString(UnicodeString(Version())));
}
