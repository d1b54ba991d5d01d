// The navigator's conversions between positions and pixels, and the folding of attribute blocks.
#include "components/memo/QuendaMemoCore.h"
#include "components/memo/QuendaNavigatorU.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

int clampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// The x where a line starts (before scrolling): the alignment offset, or the left margin for the
// justified part of a justified line.
int lineStartX(const TQuendaMemoCore* memo, const LineInfo& line, bool justifiedPart) {
  if (justifiedPart) return memo->LeftMargin();
  const std::int64_t free = std::int64_t{memo->ClientWidth()} - memo->LeftMargin() - memo->RightMargin() - line.Width;
  switch (memo->Alignment()) {
    case taRightJustify: return clampToInt(std::int64_t{memo->ClientWidth()} - memo->RightMargin() - line.Width);
    case taCenter: return clampToInt(memo->LeftMargin() + free / 2);
    default: return memo->LeftMargin();
  }
}

// Walks the characters of one display line with the fonts, tabs and justification the formatter
// used, measuring runs through the memo's measure.
class TLineWalker {
public:
  TLineWalker(TQuendaMemoCore* memo, const ParInfo* par, const LineInfo& line) : memo_(memo), par_(par), line_(line) {
    measure_ = memo->Measure();
    staticFormat_ = memo->StaticFormat();
    length_ = GetParLength(par);
    style_ = 0;
    if (staticFormat_) {
      // The line's own style byte once formatted; else worked out from the paragraph's start.
      style_ = (par->States & qdpFormatted)
                   ? line.Style
                   : ApplyStyleCodes(GetStartAttrib(par), par->Text, std::min(line.Start, length_));
    }
    dyns_ = GetDynArray(par);
    dynCount_ = GetDynCount(par);
    next_ = 0;
    while (next_ < dynCount_ && dyns_[next_].Offset <= line.Start) ++next_;
    attr_ = next_ > 0 ? &dyns_[next_ - 1] : GetStartDynAttrib(par);
    select();
    step_ = memo->TabStepPixels();
    if (memo->Justified() && line.SpaceCount > 0) {
      const std::int64_t free = std::max<std::int64_t>(
          0, std::int64_t{memo->ClientWidth()} - memo->LeftMargin() - memo->RightMargin() - line.Width);
      each_ = clampToInt(free / line.SpaceCount);
      rest_ = static_cast<int>(free % line.SpaceCount);
      error_ = rest_ / 2;
      justify_ = true;
    }
  }

  // The x reached at stop (relative to the line's start).
  int XAt(int stop) {
    stop = std::min(stop, length_);
    int x = 0;
    for (int i = line_.Start; i < stop;) {
      switchAttributes(i);
      const char16_t c = par_->Text[i];
      if (special(c, i)) {
        x += specialWidth(c, i, x);
        ++i;
        continue;
      }
      int j = i + 1;
      const int limit = std::min(stop, nextOffset());
      while (j < limit && !special(par_->Text[j], j)) ++j;
      x += runWidth(par_->Text + i, j - i);
      i = j;
    }
    return x;
  }

  // The column of the first character whose middle lies beyond targetX (or the line's length).
  int ColumnAt(int targetX, int end) {
    end = std::min(end, length_);
    int x = 0;
    for (int i = line_.Start; i < end; ++i) {
      switchAttributes(i);
      const char16_t c = par_->Text[i];
      const int w = special(c, i) ? specialWidth(c, i, x) : runWidth(par_->Text + i, 1);
      if (x + w / 2 > targetX) return i - line_.Start;
      x += w;
    }
    return end - line_.Start;
  }

private:
  int nextOffset() const { return next_ < dynCount_ ? dyns_[next_].Offset : INT_MAX; }

  void switchAttributes(int i) {
    if (next_ >= dynCount_ || dyns_[next_].Offset > i) return;
    while (next_ < dynCount_ && dyns_[next_].Offset <= i) ++next_;
    attr_ = &dyns_[next_ - 1];
    select();
  }

  void select() {
    const TQuendaFontStyles effective = memo_->AttrToExtFontStyles(style_, *attr_);
    if (selected_ >= 0 && ((selected_ ^ effective) & ~qfsHighlight) == 0) return;
    selected_ = effective;
    if (!measure_) return;
    measure_->SelectStyle(effective);
    int w1 = 0, w2 = 0;
    overhang_ = measure_->TextExtent(u" ", 1, w1) && measure_->TextExtent(u"  ", 2, w2) ? 2 * w1 - w2 : 0;
  }

  bool special(char16_t c, int i) const {
    return c == 9 || (staticFormat_ && IsStyleCode(c)) || (justify_ && c == u' ' && i >= line_.JustifyFrom);
  }

  int specialWidth(char16_t c, int i, int x) {
    if (c == 9) return step_ > 0 ? (x / step_ + 1) * step_ - x : 0;
    if (c != u' ') {
      XORStyleCode(style_, c);
      select();
      return 0;
    }
    int w = runWidth(par_->Text + i, 1);
    if (spaces_ < line_.SpaceCount) {
      ++spaces_;
      w += each_;
      error_ += rest_;
      if (error_ >= line_.SpaceCount) {
        ++w;
        error_ -= line_.SpaceCount;
      }
    }
    return w;
  }

  int runWidth(const char16_t* text, int count) {
    if (!measure_) return count * memo_->AveCharWidth();
    return GetTextWidth(*measure_, text, count, memo_->MeasureChunk()) - overhang_;
  }

  TQuendaMemoCore* memo_;
  const ParInfo* par_;
  LineInfo line_;
  IqdTextMeasure* measure_;
  bool staticFormat_;
  int length_;
  TQuendaFontStyles style_;
  const DynInfoRec* dyns_;
  int dynCount_;
  int next_;
  const DynInfoRec* attr_;
  int selected_ = -1;
  int overhang_ = 0;
  int step_ = 0;
  bool justify_ = false;
  int each_ = 0;
  int rest_ = 0;
  int error_ = 0;
  int spaces_ = 0;
};

}  // namespace

int TQuendaNavigatorU::GetDisplayX() {
  const ParInfo* par = GetPar();
  LineInfo scratch;
  const LineInfo line = ::GetParLine(par, GetParLine(), scratch);
  TLineWalker walker(memo_, par, line);
  const int x = walker.XAt(offset_);
  const bool justifiedPart = memo_->Justified() && offset_ > line.JustifyFrom;
  return clampToInt(std::int64_t{lineStartX(memo_, line, justifiedPart)} + x - memo_->LeftOrigin());
}

void TQuendaNavigatorU::SetDisplayX(int x) {
  const ParInfo* par = GetPar();
  LineInfo scratch;
  const LineInfo line = ::GetParLine(par, GetParLine(), scratch);
  const bool justifiedPart = memo_->Justified() && line.SpaceCount > 0;
  const int target = clampToInt(std::int64_t{x} + memo_->LeftOrigin() - lineStartX(memo_, line, justifiedPart));
  TLineWalker walker(memo_, par, line);
  const bool lastLine = GetParLine() == GetLineCount(par) - 1;
  SetColNb(walker.ColumnAt(target, lastLine ? GetParLength(par) : line.Stop));
}

int TQuendaNavigatorU::GetDisplayY() {
  return clampToInt(std::int64_t{getVisibleLineNumber()} * memo_->LineHeight() - memo_->TopOrigin() +
                    memo_->TopOffset());
}

void TQuendaNavigatorU::setDisplayY(int y) {
  TParagraphsList* l = list();
  const std::int64_t target = std::int64_t{y} + memo_->TopOrigin();
  if (std::int64_t{l->VisibleLineCount()} * memo_->LineHeight() <= target) {
    SetPos(l->CharCount());
    return;
  }
  setVisibleLineNumber(clampToInt(std::max<std::int64_t>(target, 0) / memo_->LineHeight()));
}

void TQuendaNavigatorU::SetDisplayPos(TPoint point) {
  TParagraphsList* l = list();
  const std::int64_t line =
      std::max<std::int64_t>((std::int64_t{point.y} + memo_->TopOrigin()) / memo_->LineHeight(), 0);
  if (line >= l->VisibleLineCount()) {
    SetPos(l->CharCount());
    return;
  }
  setVisibleLineNumber(static_cast<int>(line));
  SetDisplayX(point.x);
}

int TQuendaNavigatorU::getDisplayWidth() {
  const ParInfo* par = GetPar();
  if (offset_ >= GetParLength(par)) return 0;
  LineInfo scratch;
  const LineInfo line = ::GetParLine(par, GetParLine(), scratch);
  TLineWalker before(memo_, par, line);
  TLineWalker after(memo_, par, line);
  return after.XAt(offset_ + 1) - before.XAt(offset_);
}

// ---- Folding attribute blocks ---------------------------------------------------------------------

namespace {

// An attribute of the text: paragraph and index in its attributes.
struct TAttrRef {
  int Par = -1;
  int Index = -1;
  bool Valid() const { return Par >= 0; }
};

DynInfoRec& attrOf(TParagraphsList* l, TAttrRef ref) { return GetDynArray(l->ParAt(ref.Par))[ref.Index]; }

TAttrRef prevAttr(TParagraphsList* l, TAttrRef ref) {
  if (ref.Index > 0) return {ref.Par, ref.Index - 1};
  for (int q = ref.Par - 1; q >= 0; --q) {
    const int count = GetDynCount(l->ParAt(q));
    if (count > 0) return {q, count - 1};
  }
  return {};
}

// The next attribute; with parse, paragraphs not parsed yet are parsed on the way.
TAttrRef nextAttr(TQuendaMemoCore* memo, TAttrRef ref, bool parse) {
  TParagraphsList* l = memo->Paragraphs();
  if (ref.Index + 1 < GetDynCount(l->ParAt(ref.Par))) return {ref.Par, ref.Index + 1};
  for (int q = ref.Par + 1; q < l->Count(); ++q) {
    const std::uint8_t states = l->ParAt(q)->States;
    if (parse && (!(states & qdpSSDone) || !(states & qdpKeywDone))) memo->DoDynParse(q, q, false);
    if (GetDynCount(l->ParAt(q)) > 0) return {q, 0};
  }
  return {};
}

// The attribute in force just right of the navigator, as a reference (invalid: the start
// attribute of a paragraph without attributes before the position).
TAttrRef attrAt(TQuendaNavigatorU* nav) {
  nav->RightOfDyn();
  const int n = nav->GetDynNb();
  if (n > 0) return {nav->GetParNb(), n - 1};
  return prevAttr(nav->Memo()->Paragraphs(), {nav->GetParNb(), 0});
}

// The first attribute of the block of level that ref lies in (walking back while the collapse
// level stays at or above it).
TAttrRef blockOpening(TParagraphsList* l, TAttrRef ref, int level) {
  for (;;) {
    const TAttrRef prev = prevAttr(l, ref);
    if (!prev.Valid() || DynToCollapseLevel(attrOf(l, prev)) < level) return ref;
    ref = prev;
  }
}

// Sets or clears the collapsed state of the attributes of level from opening to the block's end
// (parsing further paragraphs on the way when collapsing), refreshing the start attributes of the
// paragraphs inside, then hides or shows the paragraphs.
void foldBlock(TQuendaMemoCore* memo, TAttrRef opening, int level, bool collapse) {
  TParagraphsList* l = memo->Paragraphs();
  TAttrRef ref = opening;
  TAttrRef closing;
  for (; ref.Valid(); ref = nextAttr(memo, ref, collapse)) {
    DynInfoRec& d = attrOf(l, ref);
    const int c = DynToCollapseLevel(d);
    if (c < level) {
      closing = ref;
      break;
    }
    if (c == level) {
      if (collapse) d.CollapseState |= qddCollapsed;
      else d.CollapseState &= static_cast<std::uint8_t>(~qddCollapsed);
    }
  }
  int lastPar = l->Count() - 1;
  if (closing.Valid()) lastPar = attrOf(l, closing).Offset == 0 ? closing.Par - 1 : closing.Par;
  // The start attribute of each paragraph inside is the end attribute of the one before it.
  for (int p = opening.Par + 1; p <= lastPar; ++p) {
    ParInfo* par = l->ParAt(p);
    const DynInfoRec& end = GetEndDynAttrib(l->ParAt(p - 1));
    if (!SameDyn(*GetStartDynAttrib(par), end)) {
      const DynInfoRec copy = end;
      SetStartDynAttrib(par, const_cast<DynInfoRec*>(&copy), true);
    }
  }
  memo->BeginUpdate();
  l->RefreshHiding(opening.Par, std::max(lastPar, opening.Par));
  memo->EndUpdate();
}

}  // namespace

namespace {

// The attribute in force just right of nav (through the folding work navigator, so that nav keeps
// what it has derived).
TAttrRef attrRightOf(TQuendaMemoCore* memo, const TQuendaNavigatorU& nav) {
  TQuendaNavigatorU* s = memo->ScratchNav(4);
  s->Assign(nav);
  const TAttrRef at = attrAt(s);
  s->Invalidate();
  return at;
}

// Folds (collapse) or opens the block whose attribute is in force at nav; the attribute must be
// a collapsible one not yet collapsed, or a collapsed one.
bool foldAt(TQuendaMemoCore* memo, const TQuendaNavigatorU& nav, bool collapse) {
  const TAttrRef at = attrRightOf(memo, nav);
  if (!at.Valid()) return false;
  TParagraphsList* l = memo->Paragraphs();
  const DynInfoRec& d = attrOf(l, at);
  const int level = DynToCollapseLevel(d);
  if (level <= 0) return false;
  if (collapse ? d.CollapseState != qddCollapsible : !(d.CollapseState & qddCollapsed)) return false;
  foldBlock(memo, blockOpening(l, at, level), level, collapse);
  return true;
}

}  // namespace

bool TQuendaNavigatorU::Collapse() {
  if (memo_->WordWrap() || memo_->Alignment() != taLeftJustify) return false;
  resolve();
  memo_->DoDynParse(parNb_, parNb_, false);
  dynNb_ = parLine_ = -1;
  const bool folded = foldAt(memo_, *this, true);
  dynNb_ = parLine_ = -1;
  return folded;
}

bool TQuendaNavigatorU::Expand() {
  resolve();
  const bool opened = foldAt(memo_, *this, false);
  dynNb_ = parLine_ = -1;
  return opened;
}

// From the attribute in force outward: every enclosing block (a lower collapse level met walking
// back) that is collapsed is expanded. A block's state at a place is that of the last collapsible
// attribute of its level before it: attributes of the same level that are not collapsible (a
// highlighting run inside the block) keep the state, so the walk passes over them.
bool TQuendaNavigatorU::ExpandAllLevels() {
  resolve();
  TParagraphsList* l = list();
  TAttrRef ref = attrRightOf(memo_, *this);
  bool any = false;
  int level = INT_MAX;
  bool decided = true;  // the state of the block of this level is known
  while (ref.Valid()) {
    const DynInfoRec& d = attrOf(l, ref);
    const int c = DynToCollapseLevel(d);
    if (c <= 0) break;
    if (c < level) {
      level = c;
      decided = false;
    }
    if (c == level && !decided && (d.CollapseState & (qddCollapsible | qddCollapsed))) {
      decided = true;
      if (d.CollapseState & qddCollapsed) {
        const TAttrRef opening = blockOpening(l, ref, c);
        foldBlock(memo_, opening, c, false);
        any = true;
        ref = opening;
      }
    }
    ref = prevAttr(l, ref);
  }
  dynNb_ = parLine_ = -1;
  return any;
}
