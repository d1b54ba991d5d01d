// The navigator: resolution, lines, text, word moves and attribute walks. Display conversions and
// folding: QuendaNavigatorUDisplay.cpp.
#include "components/memo/QuendaNavigatorU.h"

#include "components/memo/QuendaMemoCore.h"

#include <algorithm>
#include <cstdint>

// Keeps a place in the memo's text as a character position and, worked out on demand, as
// paragraph, offset, display line and count of attribute records passed. A value of -1 means not
// yet known: Invalidate leaves only pos_ standing, resolve finds paragraph and offset from it, and
// deriveLine and deriveDyn fill the other two when asked. Every move has to keep pos_ equal to the
// paragraph's start plus offset_, and either correct or forget the line and the record count. Word
// moves and attribute walks search with local values first and store a new place only at the end.
TQuendaNavigatorU::TQuendaNavigatorU(TQuendaMemoCore* memo) : memo_(memo) {
  if (memo_) {
    memo_->registerNav(this);
    registered_ = true;
  }
}

// A registered navigator takes itself off the memo's list, so the memo has to be alive still or
// already replaced through SetMemo. OnFree runs last, when the memo no longer lists the navigator.
TQuendaNavigatorU::~TQuendaNavigatorU() {
  if (registered_ && memo_) memo_->unregisterNav(this);
  if (OnFree) OnFree(this);
}

// The old position means nothing in another text, so the place restarts at 0, unresolved.
// Registration ends with the old memo and is not repeated for the new one.
void TQuendaNavigatorU::SetMemo(TQuendaMemoCore* memo) {
  if (registered_ && memo_) memo_->unregisterNav(this);
  registered_ = false;
  memo_ = memo;
  pos_ = 0;
  Invalidate();
}

// Copies the place but neither the memo nor the registration: the paragraph and line numbers hold
// only if both navigators stand on the same memo.
void TQuendaNavigatorU::Assign(const TQuendaNavigatorU& other) {
  pos_ = other.pos_;
  parNb_ = other.parNb_;
  offset_ = other.offset_;
  dynNb_ = other.dynNb_;
  parLine_ = other.parLine_;
}

void TQuendaNavigatorU::Invalidate() { parNb_ = offset_ = dynNb_ = parLine_ = -1; }

TParagraphsList* TQuendaNavigatorU::list() const {
  if (!memo_) throw EInvalidOperation("Navigator without a memo");
  return memo_->Paragraphs();
}

// ParKnown is asked before GetParNb, which would otherwise resolve a navigator that has no
// paragraph yet. Paragraph and offset stay; only line and record count are dropped.
void InvalidateNavs(const std::vector<TQuendaNavigatorU*>& navigators, int fromPos, int toPar) {
  for (TQuendaNavigatorU* nav : navigators)
    if (nav->ParKnown() && nav->Pos() >= fromPos && nav->GetParNb() <= toPar) nav->ForgetLineAndDyn();
}

// ---- Paragraph level -----------------------------------------------------------------------------

// Positions beyond the text resolve to the end of the last paragraph.
void TQuendaNavigatorU::resolve() {
  if (parNb_ >= 0) return;
  TParagraphsList* l = list();
  pos_ = std::clamp(pos_, 0, l->CharCount());
  parNb_ = l->ParFromPos(pos_);
  offset_ = pos_ - l->ParStartPos(parNb_);
  dynNb_ = parLine_ = -1;
}

void TQuendaNavigatorU::deriveDyn() { dynNb_ = DynCountBefore(GetPar(), offset_); }

void TQuendaNavigatorU::deriveLine() {
  const ParInfo* par = GetPar();
  parLine_ = 0;
  if (!par->HasExtra()) return;
  const std::vector<LineInfo>& lines = par->Extra->Lines;
  // The last line starting at or before the offset.
  auto it =
      std::upper_bound(lines.begin(), lines.end(), offset_, [](int o, const LineInfo& line) { return o < line.Start; });
  parLine_ = static_cast<int>(it - lines.begin());
}

// A move inside the current paragraph keeps what is known; any other position is stored as given
// and clamped only when resolve next runs, so setting it costs no search.
void TQuendaNavigatorU::SetPos(int pos) {
  if (parNb_ >= 0 && memo_) {
    const int start = pos_ - offset_;
    const ParInfo* par = list()->ParAt(parNb_);
    const int length = GetParLength(par);
    // A break takes two positions, which the last paragraph lacks. With start 10 and length 5 the
    // paragraph covers 10 to 16 (15 the CR, 16 the LF) and the next begins at 17; as the last
    // paragraph it ends at 15.
    const int end = parNb_ == list()->Count() - 1 ? start + length : start + length + 1;
    if (pos >= start && pos <= end) {
      const bool forward = pos > pos_;
      const bool backward = pos < pos_;
      pos_ = pos;
      offset_ = pos - start;
      // Going back, both counts are forgotten and derived when next asked; going forward, they are
      // only stepped up from where they stand, which is cheap for short moves.
      if (backward) {
        dynNb_ = parLine_ = -1;
      } else if (forward) {
        // Records exactly at the new offset are not counted, the same rule as in deriveDyn: they
        // lie to the right until AdvanceDyn steps over them.
        if (dynNb_ >= 0) {
          const int count = GetDynCount(par);
          const DynInfoRec* dyns = GetDynArray(par);
          while (dynNb_ < count && dyns[dynNb_].Offset < offset_) ++dynNb_;
        }
        if (parLine_ >= 0) {
          LineInfo scratch;
          const int lines = GetLineCount(par);
          while (parLine_ < lines - 1 && ::GetParLine(par, parLine_ + 1, scratch).Start <= offset_) ++parLine_;
        }
      }
      return;
    }
  }
  pos_ = pos;
  Invalidate();
}

int TQuendaNavigatorU::GetParNb() {
  resolve();
  return parNb_;
}

// At a paragraph's start no record has been passed and the line is the first, so both are known to
// be 0 without a search. The list must hold at least one paragraph for the clamp to be valid.
void TQuendaNavigatorU::setParNb(int index) {
  TParagraphsList* l = list();
  parNb_ = std::clamp(index, 0, l->Count() - 1);
  offset_ = 0;
  pos_ = l->ParStartPos(parNb_);
  dynNb_ = 0;
  parLine_ = 0;
}

ParInfo* TQuendaNavigatorU::GetPar() {
  resolve();
  return list()->ParAt(parNb_);
}

int TQuendaNavigatorU::GetOffset() {
  resolve();
  return offset_;
}

// The clamp stops at the end of the text, so the LF of a break cannot be reached this way, unlike
// with SetPos. Line and record count are derived anew only if they were known before.
void TQuendaNavigatorU::setParOffset(int offset) {
  resolve();
  offset = std::clamp(offset, 0, GetParLength(GetPar()));
  const bool hadDyn = dynNb_ >= 0;
  const bool hadLine = parLine_ >= 0;
  pos_ += offset - offset_;
  offset_ = offset;
  dynNb_ = parLine_ = -1;
  if (hadDyn) deriveDyn();
  if (hadLine) deriveLine();
}

// One list is kept per navigator and pointed at the current paragraph on each call: the navigator
// owns it, and a later call from another paragraph changes what an earlier result shows.
TLinesList* TQuendaNavigatorU::GetNavLines() {
  if (!navLines_) navLines_ = std::make_unique<TLinesList>();
  navLines_->SetPar(GetPar());
  return navLines_.get();
}

bool TQuendaNavigatorU::getIsVisible() { return !(GetPar()->States & qdpHidden); }

// ---- Line level ------------------------------------------------------------------------------------

int TQuendaNavigatorU::GetParLine() {
  resolve();
  if (parLine_ < 0) deriveLine();
  return parLine_;
}

// The new offset is the line's start, and pos_ moves by the same difference. The record count
// belongs to the old offset and is forgotten.
void TQuendaNavigatorU::SetParLine(int line) {
  const ParInfo* par = GetPar();
  line = std::clamp(line, 0, GetLineCount(par) - 1);
  LineInfo scratch;
  const int start = ::GetParLine(par, line, scratch).Start;
  pos_ += start - offset_;
  offset_ = start;
  parLine_ = line;
  dynNb_ = -1;
}

int TQuendaNavigatorU::GetLineNb() {
  resolve();
  if (!memo_->WordWrap() && memo_->Alignment() == taLeftJustify) return parNb_;
  return list()->ParFirstLine(parNb_) + GetParLine();
}

// Without word wrap and left-aligned every paragraph is one line; otherwise the paragraph is
// searched by first lines from a proportional estimate over the lines.
void TQuendaNavigatorU::SetLineNb(int line) {
  TParagraphsList* l = list();
  const int count = l->Count();
  if (!memo_->WordWrap() && memo_->Alignment() == taLeftJustify) {
    setParNb(std::clamp(line, 0, count - 1));
    return;
  }
  line = std::clamp(line, 0, std::max(l->LineCount() - 1, 0));
  const int p = l->ParFromLine(line, l->LineCount());
  setParNb(p);
  SetParLine(line - l->ParFirstLine(p));
}

int TQuendaNavigatorU::getVisibleLineNumber() {
  resolve();
  TParagraphsList* l = list();
  const int first = l->ParFirstLine(parNb_);
  const int visible = l->VisibleLinesOf(parNb_);
  if (visible == 0) return first;
  return first + std::min(GetParLine(), visible - 1);
}

void TQuendaNavigatorU::setVisibleLineNumber(int line) {
  TParagraphsList* l = list();
  const int count = l->Count();
  const int visibleCount = l->VisibleLineCount();
  line = std::clamp(line, 0, std::max(visibleCount - 1, 0));
  // Paragraph and line number are taken as equal only when the paragraph is shown and its first
  // line really has that number; otherwise the paragraph is searched for.
  if (!memo_->WordWrap() && memo_->Alignment() == taLeftJustify && line < count &&
      !(l->ParAt(line)->States & qdpHidden) && l->ParFirstLine(line) == line) {
    setParNb(line);
    return;
  }
  const int p = l->ParFromLine(line, visibleCount);
  setParNb(p);
  const int visible = std::max(l->VisibleLinesOf(p), 1);
  SetParLine(std::clamp(line - l->ParFirstLine(p), 0, visible - 1));
}

int TQuendaNavigatorU::GetColNb() {
  const ParInfo* par = GetPar();
  LineInfo scratch;
  return offset_ - ::GetParLine(par, GetParLine(), scratch).Start;
}

void TQuendaNavigatorU::SetColNb(int col) {
  const ParInfo* par = GetPar();
  LineInfo scratch;
  const int line = GetParLine();
  const LineInfo& info = ::GetParLine(par, line, scratch);
  const int offset = info.Start + std::clamp(col, 0, info.Stop - info.Start);
  pos_ += offset - offset_;
  offset_ = offset;
  // The line is kept, not derived: if lines run 0 to 10 and 10 to 15, column 10 of the first gives
  // offset 10, which deriveLine would count to the second.
  parLine_ = line;
  dynNb_ = -1;
}

UnicodeString TQuendaNavigatorU::GetLine() {
  const ParInfo* par = GetPar();
  LineInfo scratch;
  const LineInfo& line = ::GetParLine(par, GetParLine(), scratch);
  const int length = GetParLength(par);
  const int start = std::clamp(line.Start, 0, length);
  const int stop = std::clamp(line.Stop, start, length);
  return UnicodeString(par->Text ? par->Text + start : u"", stop - start);
}

// ---- Text at the position ---------------------------------------------------------------------------

char16_t TQuendaNavigatorU::GetText() {
  const ParInfo* par = GetPar();
  const int length = GetParLength(par);
  if (offset_ < length) return par->Text[offset_];
  if (parNb_ == list()->Count() - 1) return 0;
  return offset_ == length ? 13 : 10;
}

// The word is grown both ways from the position, within the paragraph. In "ab cd" with a space as
// separator, offset 2 still gives "ab"; between two separators the result is empty.
UnicodeString TQuendaNavigatorU::GetWord() {
  const ParInfo* par = GetPar();
  const int length = GetParLength(par);
  int start = std::min(offset_, length);
  int stop = start;
  while (start > 0 && !memo_->IsSeparator(par->Text[start - 1])) --start;
  while (stop < length && !memo_->IsSeparator(par->Text[stop])) ++stop;
  return UnicodeString(par->Text ? par->Text + start : u"", stop - start);
}

// The buffer needs room for count + 1 characters, as the closing zero comes on top. Breaks are
// written as CR and LF and may be cut between the two by count; the navigator's own place does not
// move.
void TQuendaNavigatorU::GetTextBuf(char16_t* buffer, int count) {
  TParagraphsList* l = list();
  resolve();
  int p = parNb_;
  int o = offset_;
  int n = 0;
  while (n < count) {
    const ParInfo* par = l->ParAt(p);
    const int length = GetParLength(par);
    if (o < length) {
      const int take = std::min(count - n, length - o);
      std::copy(par->Text + o, par->Text + o + take, buffer + n);
      n += take;
      o += take;
      continue;
    }
    if (p == l->Count() - 1) break;
    if (o == length) {
      buffer[n++] = 13;
      ++o;
      continue;
    }
    buffer[n++] = 10;
    ++p;
    o = 0;
  }
  buffer[n] = 0;
}

// In a formatted paragraph the scan starts from the style stored for the display line, so only the
// codes between the line's start and the position are applied; otherwise it starts from the
// paragraph's beginning.
TQuendaFontStyles TQuendaNavigatorU::GetStyle() {
  if (!memo_ || !memo_->StaticFormat()) return 0;
  const ParInfo* par = GetPar();
  const int offset = std::min(offset_, GetParLength(par));
  int from = 0;
  TQuendaFontStyles style = GetStartAttrib(par);
  if (par->States & qdpFormatted) {
    LineInfo scratch;
    const LineInfo& line = ::GetParLine(par, GetParLine(), scratch);
    if (line.Start <= offset) {
      from = line.Start;
      style = line.Style;
    }
  }
  return ApplyStyleCodes(style, par->Text + from, offset - from);
}

// ---- Word moves ------------------------------------------------------------------------------------

// Positions as (paragraph, offset): offset length is the CR of a break, length + 1 its LF.
void TQuendaNavigatorU::ToPreviousWord() {
  TParagraphsList* l = list();
  resolve();
  int p = parNb_;
  int o = offset_;
  // The character before (p, o); false at the start of the text.
  auto before = [&](char16_t& c) {
    if (o > 0) {
      const ParInfo* par = l->ParAt(p);
      c = o > GetParLength(par) ? char16_t(13) : par->Text[o - 1];
      return true;
    }
    if (p == 0) return false;
    c = 10;
    return true;
  };
  // From offset 0 the step leads onto the LF of the paragraph before, at length + 1, and the next
  // one onto its CR: with "ab" before, (1, 0) goes to (0, 3), then (0, 2).
  auto back = [&] {
    if (o > 0) {
      --o;
    } else {
      --p;
      o = GetParLength(l->ParAt(p)) + 1;
    }
  };
  char16_t c;
  while (before(c) && memo_->IsSeparator(c)) back();
  while (before(c) && !memo_->IsSeparator(c)) back();
  // The paragraph has to be set first, since setParNb puts the offset back to 0.
  setParNb(p);
  setParOffset(o);
}

// At most one break is crossed, so an empty paragraph is a stop of its own. In "ab  cd" offset 1
// goes to 2, then over the spaces to 4; in "ab  " it ends at the paragraph's end.
void TQuendaNavigatorU::ToNextWord() {
  TParagraphsList* l = list();
  resolve();
  int p = parNb_;
  int o = offset_;
  const ParInfo* par = l->ParAt(p);
  int length = GetParLength(par);
  const bool last = p == l->Count() - 1;
  if (o >= length) {
    if (!last) ++p, o = 0;
  } else {
    while (o < length && !memo_->IsSeparator(par->Text[o])) ++o;
    if (o == length && !last) ++p, o = 0;
  }
  par = l->ParAt(p);
  length = GetParLength(par);
  o = std::min(o, length);
  while (o < length && memo_->IsSeparator(par->Text[o])) ++o;
  setParNb(p);
  setParOffset(o);
}

void TQuendaNavigatorU::ToEndOfWord() {
  const ParInfo* par = GetPar();
  const int length = GetParLength(par);
  int o = std::min(offset_, length);
  while (o < length && !memo_->IsSeparator(par->Text[o])) ++o;
  setParOffset(o);
}

// Separators to the left are passed first, so from the start of a word it goes to the word before:
// in "ab cd" offset 4 gives 3, and 3 gives 0. It never leaves the paragraph.
void TQuendaNavigatorU::ToStartOfWord() {
  const ParInfo* par = GetPar();
  int o = std::min(offset_, GetParLength(par));
  while (o > 0 && memo_->IsSeparator(par->Text[o - 1])) --o;
  while (o > 0 && !memo_->IsSeparator(par->Text[o - 1])) --o;
  setParOffset(o);
}

// ---- Dynamic attributes ----------------------------------------------------------------------------

int TQuendaNavigatorU::GetDynNb() {
  resolve();
  if (dynNb_ < 0) deriveDyn();
  return dynNb_;
}

// Places the navigator just past record n - 1; a number out of range changes nothing. The count is
// set after setParOffset, which may derive one that leaves out the record at that very offset.
void TQuendaNavigatorU::setDynNb(int n) {
  ParInfo* par = GetPar();
  const int count = GetDynCount(par);
  if (n == 0) {
    setParOffset(0);
    dynNb_ = 0;
  } else if (n >= 1 && n <= count) {
    setParOffset(GetDynArray(par)[n - 1].Offset);
    dynNb_ = n;
  }
}

DynInfoRec* TQuendaNavigatorU::GetpDynInfo() {
  const int n = GetDynNb();
  ParInfo* par = GetPar();
  return n == 0 ? GetStartDynAttrib(par) : &GetDynArray(par)[n - 1];
}

// The record's own Offset is replaced by the navigator's. Stepping past it puts it in force, and
// several added at one place stay in the order of the calls.
void TQuendaNavigatorU::AddDyn(const DynInfoRec& rec) {
  GetDynNb();
  DynInfoRec copy = rec;
  copy.Offset = offset_;
  InsertParDyn(GetPar(), dynNb_, copy);
  ++dynNb_;
}

// Removes the record just to the right, which must lie exactly at the position; one already
// stepped over, as after AddDyn, is not seen. The count stays and now points at the record that
// followed.
void TQuendaNavigatorU::RemoveDyn() {
  GetDynNb();
  ParInfo* par = GetPar();
  if (dynNb_ >= GetDynCount(par) || GetDynArray(par)[dynNb_].Offset != offset_)
    throw Exception("Internal QuendaMemoU error");
  DeleteParDyn(par, dynNb_);
  parLine_ = -1;
}

void TQuendaNavigatorU::RightOfDyn() {
  while (AdvanceDyn()) {}
}

bool TQuendaNavigatorU::AdvanceDyn() {
  GetDynNb();
  const ParInfo* par = GetPar();
  if (dynNb_ < GetDynCount(par) && GetDynArray(par)[dynNb_].Offset <= offset_) {
    ++dynNb_;
    return true;
  }
  return false;
}

// A record at the position itself is stepped over first, without moving and without regard to
// limitPos. Beyond that, records up to and including limitPos are reached and counted as passed;
// on false the place is unchanged.
bool TQuendaNavigatorU::ForwardToDyn(int limitPos) {
  if (AdvanceDyn()) return true;
  TParagraphsList* l = list();
  const ParInfo* par = GetPar();
  if (dynNb_ < GetDynCount(par)) {
    const int offset = GetDynArray(par)[dynNb_].Offset;
    if (l->ParStartPos(parNb_) + offset > limitPos) return false;
    pos_ += offset - offset_;
    offset_ = offset;
    ++dynNb_;
    parLine_ = -1;
    return true;
  }
  for (int q = parNb_ + 1; q < l->Count(); ++q) {
    const int start = l->ParStartPos(q);
    if (start > limitPos) return false;
    const ParInfo* next = l->ParAt(q);
    if (GetDynCount(next) == 0) continue;
    const int offset = GetDynArray(next)[0].Offset;
    if (start + offset > limitPos) return false;
    parNb_ = q;
    offset_ = offset;
    pos_ = start + offset;
    dynNb_ = 1;
    parLine_ = -1;
    return true;
  }
  return false;
}

// Lands on a record with it still in force. With records at 3 and 8, position 10 goes to 8 and the
// next call to 3; of two records at one offset, the count drops by one while the position stays.
bool TQuendaNavigatorU::BackToDyn(int limitPos) {
  TParagraphsList* l = list();
  GetDynNb();
  const ParInfo* par = GetPar();
  const DynInfoRec* dyns = GetDynArray(par);
  if (dynNb_ > 0) {
    int n = dynNb_;
    if (dyns[n - 1].Offset >= offset_) --n;  // at the start of the one in force: go to the one before
    if (n > 0) {
      const int offset = dyns[n - 1].Offset;
      if (l->ParStartPos(parNb_) + offset < limitPos) return false;
      pos_ += offset - offset_;
      offset_ = offset;
      dynNb_ = n;
      parLine_ = -1;
      return true;
    }
  }
  for (int q = parNb_ - 1; q >= 0; --q) {
    const ParInfo* prev = l->ParAt(q);
    const int start = l->ParStartPos(q);
    // A paragraph whose LF lies before limitPos ends the walk, so a run of paragraphs without
    // records is not searched to the start of the text.
    if (start + GetParLength(prev) + 1 < limitPos) return false;
    const int count = GetDynCount(prev);
    if (count == 0) continue;
    const int offset = GetDynArray(prev)[count - 1].Offset;
    if (start + offset < limitPos) return false;
    parNb_ = q;
    offset_ = offset;
    pos_ = start + offset;
    dynNb_ = count;
    parLine_ = -1;
    return true;
  }
  return false;
}
