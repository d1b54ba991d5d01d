// The memo model: construction, settings, events, the update bracket, the selection and the text
// interface.
#include "components/memo/QuendaMemoModel.h"

#include "classlib/core/ScopeExit.h"
#include "components/memo/ParagraphFormat.h"
#include "components/memo/QuendaHighlighterU.h"

#include <algorithm>

// Adds editing behaviour to the memo core: setters that reformat or repaint, notifications, the
// selection and access to the text by offset, paragraph, line and column. Text changes made here
// go through one path: Select marks the range, then SetSelTextBuf replaces it. The selection lives
// in two ordered navigators, while caret_ merely points at one of the navigators and selLength_
// holds the signed distance to the other end. Line numbers depend on formatting, so with word wrap
// on the line methods call FormatNow first. Window access goes through services_, and most
// repainting is skipped while no handle exists.
std::uint32_t TqdNoWindow::TickCount() { return qdSystemTickCount(); }

TQuendaMemoModel::TQuendaMemoModel() {
  selStart_ = new TQuendaNavigatorU(this);
  selStop_ = new TQuendaNavigatorU(this);
  topNav_ = new TQuendaNavigatorU(this);
  anchor_ = new TQuendaNavigatorU(this);
  for (auto& nav : work_) nav = new TQuendaNavigatorU(this);
  // caret_ owns nothing: it is an alias that later moves between selStart_, selStop_ and anchor_.
  caret_ = selStart_;
  SetSeparators(UnicodeString(u"\t $%&,./:;<=>"));
}

// The navigators are registered: the core frees them.
TQuendaMemoModel::~TQuendaMemoModel() = default;

void TQuendaMemoModel::SetServices(IqdWindowServices* services) {
  services_ = services ? services : &noWindow_;
  // Null selects the built-in windowless services. The tick source below keeps the plain pointer,
  // so a services object must live as long as it is installed here.
  IqdWindowServices* s = services_;
  SetTickSource([s] { return s->TickCount(); });
}

// ---- Events ----------------------------------------------------------------------------------

void TQuendaMemoModel::SetHighlighter(TQuendaHighlighterU* highlighter) {
  if (highlighter == Highlighter()) return;
  // The old highlighter leaves the subscriber list before the core switches, since Highlighter()
  // names the new one afterwards.
  if (Highlighter()) Unsubscribe(Highlighter());
  TQuendaMemoCore::SetHighlighter(highlighter);
  if (highlighter) Subscribe(highlighter);
}

void TQuendaMemoModel::Subscribe(IqdsNotify* subscriber) {
  if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
    subscribers_.push_back(subscriber);
}

void TQuendaMemoModel::Unsubscribe(IqdsNotify* subscriber) {
  auto it = std::find(subscribers_.begin(), subscribers_.end(), subscriber);
  if (it != subscribers_.end()) *it = nullptr;
}

// A subscriber may unsubscribe while it is told: its entry is emptied and packed away afterwards.
void TQuendaMemoModel::DoNotify(TqdEvents events) {
  // Counting by index keeps the loop valid when a subscriber adds another one while it is told, as
  // the vector may then move; the newcomer is reached in the same pass.
  for (std::size_t i = 0; i < subscribers_.size(); ++i)
    if (subscribers_[i]) subscribers_[i]->Notify(sender_, events);
  subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), nullptr), subscribers_.end());
}

void TQuendaMemoModel::Change() {
  DoNotify(TqdEvents{qdeChange});
  if (OnChange) OnChange(sender_);
}

void TQuendaMemoModel::notifySelMove() {
  DoNotify(TqdEvents{qdeSelMove});
  if (OnSelMove) OnSelMove(sender_);
}

// ---- Settings --------------------------------------------------------------------------------

void TQuendaMemoModel::SetOptions(TQuendaMemoOptions value) {
  if (value == options_) return;
  const TQuendaMemoOptions old = options_;
  options_ = value;
  // Only switching the option on changes the stored text, by a reload that leaves trailing spaces
  // out. Switching it off cannot bring them back, so it needs no reload.
  if (value.Contains(qdoDiscardTrailingSpaces) && !old.Contains(qdoDiscardTrailingSpaces)) {
    reload(true);
    return;
  }
  if (!services_->HandleAllocated()) return;
  const std::uint64_t changed = old.Bits() ^ value.Bits();
  auto bit = [](TQuendaMemoOption o) { return std::uint64_t{1} << o; };
  if (changed & bit(qdoAutoScrollBars)) return;
  if ((changed & bit(qdoKeepParBackgnd)) ||
      ((changed & (bit(qdoWindowsSelColors) | bit(qdoFullLineSelect))) && selLength_ != 0))
    services_->Invalidate();
}

// The text goes through a memory stream and back; the modified flag stays as it was.
void TQuendaMemoModel::reload(bool discardTrailing) {
  // Loading may touch the modified flag, so it is saved first and put back last.
  const bool modified = modified_;
  TMemoryStream stream;
  Paragraphs()->SaveToStream(&stream, optimizeCodes_ && StaticFormat(), lineBreak_, nullptr, progressInterval_,
                             discardTrailing);
  stream.SetPosition(0);
  LoadFromStream(&stream);
  modified_ = modified;
}

void TQuendaMemoModel::SetStaticFormat(bool value) {
  if (value == StaticFormat()) return;
  Paragraphs()->SetStaticFormat(value);
  // The store already has the new format here, so reload saves and loads under it; an empty text
  // has nothing to convert.
  if (CharCount() > 0) reload(HasOption(qdoDiscardTrailingSpaces));
}

void TQuendaMemoModel::SetWordWrapR(bool value) {
  if (value == WordWrap()) return;
  SetWordWrap(value);
  SetLeftOrigin(0);
  Reformat();
  RefreshDisplay();
}

void TQuendaMemoModel::SetAlignmentR(TAlignment value) {
  if (value == Alignment()) return;
  SetAlignment(value);
  SetLeftOrigin(0);
  if (!WordWrap()) Reformat();
  else invalidateAll();
}

// A setting of the line width: stored, then formatted again when lines wrap, and (refresh) the
// view brought back to the text's end when it now lies beyond it, and repainted.
void TQuendaMemoModel::setWrapping(int value, int (TQuendaMemoCore::*get)() const, void (TQuendaMemoCore::*set)(int),
                                   bool refresh) {
  if (value == (this->*get)()) return;
  (this->*set)(value);
  // Without word wrap the value is just stored and, if asked for, the display refreshed; line
  // breaks do not depend on it then.
  if (WordWrap()) Reformat();
  if (refresh) RefreshDisplay();
}

void TQuendaMemoModel::SetLeftMarginR(int value) {
  setWrapping(value, &TQuendaMemoCore::LeftMargin, &TQuendaMemoCore::SetLeftMargin, true);
}

void TQuendaMemoModel::SetRightMarginR(int value) {
  setWrapping(value, &TQuendaMemoCore::RightMargin, &TQuendaMemoCore::SetRightMargin, true);
}

void TQuendaMemoModel::SetTabStopsR(int value) {
  setWrapping(value, &TQuendaMemoCore::TabStops, &TQuendaMemoCore::SetTabStops, true);
}

void TQuendaMemoModel::SetColumnWrapR(int value) {
  setWrapping(value, &TQuendaMemoCore::ColumnWrap, &TQuendaMemoCore::SetColumnWrap, false);
}

void TQuendaMemoModel::SetFixedLineHeight(int value) {
  // 0 stands for no fixed height, which makes refitLineHeight use the font's: -3 becomes 0, and
  // 70000 becomes 65535.
  fixedLineHeight_ = value < 1 ? 0 : std::min(value, 65535);
  refitLineHeight();
}

void TQuendaMemoModel::SetFontLineHeight(int value) {
  fontLineHeight_ = std::max(value, 1);
  refitLineHeight();
}

// The text's pixel height must stay in 32 bits: the height is at most 2147483647 div the visible
// lines (no more than that, so that lines x height never passes the limit). Checked again when
// the visible lines grow (EndModifications, loading).
void TQuendaMemoModel::refitLineHeight() {
  int height = fixedLineHeight_ > 0 ? fixedLineHeight_ : fontLineHeight_;
  const int lines = Paragraphs()->VisibleLineCount();
  // With 100000000 visible lines the limit is 21, so a wanted height of 30 is cut to 21.
  if (lines > 0) height = std::min(height, 2147483647 / lines);
  const int old = LineHeight();
  if (height == old) return;
  // The same top line stays on top.
  SetLineHeight(height);
  const std::int64_t top = std::int64_t{TopOrigin() / old} * height + TopOrigin() % old;
  SetTopOrigin(static_cast<int>(std::min<std::int64_t>(top, INT32_MAX)));
  if (services_->HandleAllocated()) {
    setVScrollParams();
    services_->Invalidate();
    UpdateCaret();
    if (OnVScroll) OnVScroll(sender_);
  }
}

void TQuendaMemoModel::SetHideSelection(bool value) {
  if (value == hideSelection_) return;
  hideSelection_ = value;
  // The setting shows only while the control lacks the focus and something is selected; otherwise
  // the picture stays the same.
  if (!services_->Focused() && SelFrom() != SelTo()) invalidateAll();
}

void TQuendaMemoModel::SetJustifiedR(bool value) {
  if (value == Justified()) return;
  SetJustified(value);
  SetLeftOrigin(0);
  invalidateAll();
}

int TQuendaMemoModel::GetSelContext() {
  // The context depends on start/stop ranges, so these must be parsed up to the caret's paragraph
  // before it is read.
  ParseStartStopNow(caret_->GetParNb());
  return caret_->GetContext();
}

TColor TQuendaMemoModel::getParBackgnd(int par) const {
  return par >= 0 && par < ParCount() ? qdsGetParBackgnd(Paragraphs()->ParAt(par)) : TColor(-1);
}

TColor TQuendaMemoModel::getParForegnd(int par) const {
  return par >= 0 && par < ParCount() ? qdsGetParForegnd(Paragraphs()->ParAt(par)) : TColor(-1);
}

void TQuendaMemoModel::setParBackgnd(int par, TColor color) {
  if (par < 0 || par >= ParCount()) return;
  qdsSetParBackgnd(Paragraphs()->ParAt(par), color);
  invalidateAll();
}

void TQuendaMemoModel::setParForegnd(int par, TColor color) {
  if (par < 0 || par >= ParCount()) return;
  qdsSetParForegnd(Paragraphs()->ParAt(par), color);
  invalidateAll();
}

bool TQuendaMemoModel::FindTxt(const UnicodeString& text, bool forward, bool fromBoundary, bool wholeWords,
                               bool matchCase) {
  return FindTextP(this, text, forward, fromBoundary, wholeWords, matchCase);
}

void TQuendaMemoModel::Loaded() {
  loading_ = false;
  // Loading must not be something the user can undo, so the list starts empty.
  undo_.Clear();
  if ((ApplyKeyWords() && Keywords()->Count() > 0) || (ApplyStartStopKeys() && StartStopKeys()->Count() > 0) ||
      Highlighter())
    ReApplyKeywords();
  else Reformat();
}

void TQuendaMemoModel::invalidateAll() {
  if (services_->HandleAllocated()) services_->Invalidate();
}

// ---- Update bracket ----------------------------------------------------------------------------

void TQuendaMemoModel::BeginUpdate() {
  if (UpdateCount() == 0) {
    // Only the outermost bracket takes a new group number. After INT32_MAX the count restarts at
    // 1, because 0 means that no group is open.
    group_ = lastGroup_ = lastGroup_ == INT32_MAX ? 1 : lastGroup_ + 1;
  }
  TQuendaMemoCore::BeginUpdate();
}

// The group ends with its bracket: a replacement made later while the count is only raised
// inside a step (a parse handler's) is no part of it.
void TQuendaMemoModel::EndUpdate() {
  TQuendaMemoCore::EndUpdate();
  if (UpdateCount() == 0) group_ = 0;
}

// ---- Selection -------------------------------------------------------------------------------

void TQuendaMemoModel::Select(int anchor, int caretPos) {
  const int count = CharCount();
  anchor = std::clamp(anchor, 0, count);
  caretPos = std::clamp(caretPos, 0, count);
  selStart_->SetPos(std::min(anchor, caretPos));
  selStop_->SetPos(std::max(anchor, caretPos));
  if (caretPos <= anchor) {
    caret_ = selStart_;
    selLength_ = anchor - caretPos;
  } else {
    caret_ = selStop_;
    selLength_ = anchor - caretPos;
  }
}

void TQuendaMemoModel::setPendingSpaces(int count) {
  // pendingBlanks_ counts columns while pendingText_ holds characters; they agree for spaces but
  // not for tabs.
  pendingBlanks_ = std::max(count, 0);
  pendingText_.assign(static_cast<std::size_t>(pendingBlanks_), u' ');
  pendingTabWidths_.clear();
}

void TQuendaMemoModel::AddPendingBlank(char16_t blank, int columns) {
  if (blank == u'\t') {
    // Each tab in pendingText_ has one width here, which DropLastPending needs to take its columns
    // off again. A space and a tab of 4 columns make 5 blanks in 2 characters; dropping the tab
    // leaves 1.
    pendingTabWidths_.push_back(std::max(columns, 1));
    pendingBlanks_ += pendingTabWidths_.back();
    pendingText_ += u'\t';
  } else {
    ++pendingBlanks_;
    pendingText_ += u' ';
  }
}

void TQuendaMemoModel::DropLastPending() {
  if (pendingText_.empty()) return;
  if (pendingText_.back() == u'\t') {
    pendingBlanks_ -= pendingTabWidths_.back();
    pendingTabWidths_.pop_back();
  } else {
    --pendingBlanks_;
  }
  pendingText_.pop_back();
}

UnicodeString TQuendaMemoModel::PendingText() const {
  return UnicodeString(pendingText_.c_str(), static_cast<int>(pendingText_.size()));
}

// Moves only the caret, through the separate anchor_ navigator; selStart_, selStop_ and selLength_
// stay as they are until the next Select.
void TQuendaMemoModel::MoveCaretApart(int pos) {
  anchor_->SetPos(std::clamp(pos, 0, CharCount()));
  caret_ = anchor_;
}

void TQuendaMemoModel::setSelStart(int offset) {
  columnBlock_ = false;
  setPendingSpaces(0);
  rememberedX_ = INT32_MIN;
  Select(offset, offset);
  caret_ = selStart_;
  noMerge_ = true;
  UpdateCaret();
}

void TQuendaMemoModel::setSelLength(int count) {
  columnBlock_ = false;
  const int caretPos = caret_->Pos();
  // The caret stays and the other end moves: from caret 5, a count of 3 puts it at 8, and -10
  // stops at 0 with a length of -5. The sum is 64-bit so that a huge count cannot overflow before
  // the clamp.
  const std::int64_t other = std::clamp<std::int64_t>(std::int64_t{caretPos} + count, 0, CharCount());
  Select(static_cast<int>(other), caretPos);
  noMerge_ = true;
  invalidateAll();
  notifySelMove();
}

void TQuendaMemoModel::SelectAll() {
  columnBlock_ = false;
  Select(0, CharCount());
  notifySelMove();
}

void TQuendaMemoModel::SelectFound(int caretPos, int selLength) {
  TQuendaMemoCore::SelectFound(caretPos, selLength);
  columnBlock_ = false;
  // A forward match at 10..15 arrives as caret 15 and length -5, so the anchor becomes 10 and the
  // caret ends up on selStop_.
  Select(caretPos + selLength, caretPos);
  notifySelMove();
}

UnicodeString TQuendaMemoModel::getSelText() {
  if (!columnBlock_) return GetTextPart(SelFrom(), SelTo());
  const TRect block = GetColumnBlockXY();
  std::u16string out;
  for (int p = block.Top; p <= block.Bottom; ++p) {
    const ParInfo* par = Paragraphs()->getParPointers(p);
    const int a = ColToOffset(par, block.Left, tabColumns(), StaticFormat());
    const int b = ColToOffset(par, block.Right, tabColumns(), StaticFormat());
    if (p > block.Top) out += u"\r\n";
    // A paragraph too short to reach the block adds nothing, yet its line break above is kept, so
    // the result has one row for each paragraph of the block.
    if (b > a) out.append(par->Text + a, static_cast<std::size_t>(b - a));
  }
  return UnicodeString(std::move(out));
}

void TQuendaMemoModel::setSelText(const UnicodeString& text) {
  if (HasOption(qdoPutExtraSpaces) && !columnBlock_ && pendingBlanks_ > 0) {
    // Pending blanks become real text only here, in front of the inserted text. The joined string
    // needs a name so that its buffer lives through the call.
    const UnicodeString full = PendingText() + text;
    SetSelTextBuf(full.c_str());
  } else {
    SetSelTextBuf(text.c_str());
  }
}

// Not pixels: left and right are columns, put in order because the block may be drawn either way,
// and top and bottom are paragraph numbers, both inclusive.
TRect TQuendaMemoModel::GetColumnBlockXY() {
  return TRect(std::min(blockCol1_, blockCol2_), selStart_->GetParNb(), std::max(blockCol1_, blockCol2_),
               selStop_->GetParNb());
}

int TQuendaMemoModel::getSelPar() { return caret_->GetParNb(); }

void TQuendaMemoModel::setSelPar(int par) {
  setSelStart(Paragraphs()->ParStartPos(std::clamp(par, 0, ParCount() - 1)));
}

int TQuendaMemoModel::getSelLine() {
  // When lines wrap, the caret's line number counts the lines of the paragraphs before it, so
  // these must be formatted first.
  if (WordWrap()) FormatNow(0, caret_->GetParNb(), false);
  return caret_->GetLineNb();
}

void TQuendaMemoModel::setSelLine(int line) {
  // The wanted line may lie anywhere, so the whole text is formatted before the number is looked
  // up.
  if (WordWrap()) FormatNow(0, ParCount() - 1, false);
  TQuendaNavigatorU* nav = work_[0];
  nav->SetLineNb(line);
  setSelStart(nav->Pos());
}

int TQuendaMemoModel::getSelCol() { return caret_->GetColNb() + pendingBlanks_; }

void TQuendaMemoModel::setSelCol(int col) {
  TQuendaNavigatorU* nav = work_[0];
  nav->Assign(*caret_);
  nav->SetColNb(col);
  const int reached = nav->GetColNb();
  setSelStart(nav->Pos());
  // Must follow setSelStart, which clears the pending blanks. If the line ends at column 12 and 20
  // is asked for, 8 blanks stay pending and getSelCol answers 20.
  if (HasOption(qdoKeepColumnPos) && !WordWrap() && col > reached) setPendingSpaces(col - reached);
}

// ---- Text ------------------------------------------------------------------------------------

UnicodeString TQuendaMemoModel::GetTextPart(int from, int to) {
  const int count = CharCount();
  from = std::clamp(from, 0, count);
  to = std::clamp(to, 0, count);
  if (from >= to) return UnicodeString();
  // One unit more than the text is reserved for a terminator; the resize below cuts it off again.
  std::u16string out(static_cast<std::size_t>(to - from) + 1, u'\0');
  TQuendaNavigatorU* nav = work_[4];
  nav->SetPos(from);
  nav->GetTextBuf(out.data(), to - from);
  out.resize(static_cast<std::size_t>(to - from));
  return UnicodeString(std::move(out));
}

void TQuendaMemoModel::SetTextBuf(const char16_t* text) {
  columnBlock_ = false;
  Select(0, CharCount());
  SetSelTextBuf(text);
  setSelStart(0);
  // Inside an update bracket the view is left alone; only a direct call scrolls to the top and
  // repaints.
  if (UpdateCount() == 0) {
    topNav_->SetPos(0);
    SetTopOrigin(0);
    SetLeftOrigin(0);
    invalidateAll();
  }
}

void TQuendaMemoModel::Clear() { SetTextBuf(nullptr); }

UnicodeString TQuendaMemoModel::getParString(int par) {
  if (par < 0 || par >= ParCount()) return UnicodeString();
  const ParInfo* p = Paragraphs()->getParPointers(par);
  return UnicodeString(p->Text ? p->Text : u"", GetParLength(p));
}

void TQuendaMemoModel::setParString(int par, const UnicodeString& text) {
  if (par < 0) return;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  const int caretPos = caret_->Pos();
  const int anchor = caret_ == selStart_ ? selStop_->Pos() : selStart_->Pos();
  const int caretPar = caret_->GetParNb();
  // A paragraph number past the end is reached by appending line breaks to the text until that
  // paragraph exists.
  while (par >= ParCount()) {
    Select(CharCount(), CharCount());
    SetSelTextBuf(u"\r\n");
  }
  const int start = Paragraphs()->ParStartPos(par);
  const int oldLength = GetParLength(Paragraphs()->getParPointers(par));
  // Counted after any paragraphs were appended, so delta below covers the replacement alone.
  const int before = CharCount();
  Select(start, start + oldLength);
  SetSelTextBuf(text.c_str());
  // When 5 characters become 8, delta is 3 and a caret at 40 in a later paragraph moves to 43. A
  // caret in an earlier paragraph keeps its offset, and one in the replaced paragraph goes to its
  // start.
  const int delta = CharCount() - before;
  if (caretPar < par) {
    Select(anchor, caretPos);
  } else if (caretPar > par) {
    Select(anchor + delta, caretPos + delta);
  } else {
    Select(start, start);
  }
  setPendingSpaces(0);
}

int TQuendaMemoModel::getTotalLineCount() {
  if (WordWrap()) FormatNow(0, ParCount() - 1, false);
  return Paragraphs()->LineCount();
}

UnicodeString TQuendaMemoModel::getLineString(int line) {
  // The count call also formats the text when lines wrap, so SetLineNb below works on complete
  // line numbers.
  if (line < 0 || line >= getTotalLineCount()) return UnicodeString();
  TQuendaNavigatorU* nav = work_[0];
  nav->SetLineNb(line);
  return nav->GetLine();
}

std::optional<std::u16string> TQuendaMemoModel::GetTextPartBuf(int from, int to) {
  // Only a reversed range gives no value; equal ends give an empty string.
  if (from > to) return std::nullopt;
  return GetTextPart(from, to).Units();
}

std::optional<std::u16string> TQuendaMemoModel::getParsBuf(int par) {
  if (par < 0 || par >= ParCount()) return std::nullopt;
  return getParString(par).Units();
}

void TQuendaMemoModel::setParsBuf(int par, const char16_t* text) {
  setParString(par, text ? UnicodeString(text) : UnicodeString());
}

std::optional<std::u16string> TQuendaMemoModel::getLinesBuf(int line) {
  if (line < 0 || line >= getTotalLineCount()) return std::nullopt;
  return getLineString(line).Units();
}

char16_t TQuendaMemoModel::getChar(int offset) {
  if (offset < 0 || offset >= CharCount()) return 0;
  TQuendaNavigatorU* nav = work_[4];
  nav->SetPos(offset);
  const char16_t c = nav->GetText();
  // The work navigator is shared with GetTextPart, so its position holds nothing between calls.
  nav->Invalidate();
  return c;
}

void TQuendaMemoModel::RemoveUndo(int index) {
  if (index < 0 || index >= undo_.Count()) throw EListError(Format("List index out of bounds (%d)", index));
  undo_.Remove(index);
}

int TQuendaMemoModel::getParsOffset(int par) const {
  return Paragraphs()->ParStartPos(std::clamp(par, 0, ParCount() - 1));
}

int TQuendaMemoModel::GetParFromOffset(int offset) const {
  return Paragraphs()->ParFromPos(std::clamp(offset, 0, CharCount()));
}

namespace {

int copyOut(const UnicodeString& text, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // One unit is kept for the terminator: "hello" with size 4 is stored as "hel" and a zero, and 3
  // is returned.
  const int n = std::min(text.Length(), size - 1);
  std::copy_n(text.c_str(), n, buffer);
  buffer[n] = 0;
  return n;
}

}  // namespace

int TQuendaMemoModel::GetTextBuf(char16_t* buffer, int size) {
  // Takes out no more than the buffer can hold, so a small buffer does not copy a long text; a
  // size of 0 or less asks for nothing.
  return copyOut(GetTextPart(0, std::min(CharCount(), std::max(size - 1, 0))), buffer, size);
}

int TQuendaMemoModel::GetSelTextBuf(char16_t* buffer, int size) { return copyOut(getSelText(), buffer, size); }

bool TQuendaMemoModel::getParWrapable(int par) const {
  return par >= 0 && par < ParCount() && !(Paragraphs()->ParAt(par)->States & qdpNoWrap);
}

void TQuendaMemoModel::setParWrapable(int par, bool value) {
  if (par < 0 || par >= ParCount() || getParWrapable(par) == value) return;
  ParInfo* p = Paragraphs()->ParAt(par);
  if (value) p->States &= static_cast<std::uint8_t>(~qdpNoWrap);
  else p->States |= qdpNoWrap;
  // The paragraph's lines were built under the other rule, so it must count as unformatted.
  p->States &= static_cast<std::uint8_t>(~qdpFormatted);
  Paragraphs()->ExtendMods(par, 0, par);
  // Within a bracket the work is left to the closing EndUpdate.
  if (WordWrap() && UpdateCount() == 0) EndModifications();
}

int TQuendaMemoModel::VisibleLines() const {
  const TRect r = services_->ClientRect();
  // The extra line covers one cut off at the bottom: 95 pixels at height 20 give 4 whole lines and
  // a result of 5.
  return (r.Bottom - r.Top) / std::max(LineHeight(), 1) + 1;
}
