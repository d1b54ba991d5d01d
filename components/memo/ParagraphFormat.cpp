// Paragraph formatting and styled ranges.
//
// Widths. A measured extent includes the font's overhang once (a slanted font's last glyph reaches
// beyond its advance); the advance of a run is its extent less the overhang. A word measured in
// pieces (split at style codes and attribute starts, where the font may change) is the sum of its
// pieces' advances, which is what the navigator's display x and painting add up too.
#include "components/memo/ParagraphFormat.h"

#include "components/memo/QuendaHighlighterU.h"
#include "components/memo/QuendaMemoCore.h"
#include "components/memo/QuendaNavigatorU.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

class TParFormatter {
public:
  TParFormatter(TQuendaMemoCore* memo, IqdTextMeasure* canvas, ParInfo* par, int spaceWidth, int overhang)
      : memo_(memo), canvas_(canvas), par_(par), text_(par->Text), length_(GetParLength(par)), spaceWidth_(spaceWidth),
        overhang_(overhang) {
    staticFormat_ = memo->StaticFormat();
    dyns_ = GetDynArray(par);
    dynCount_ = GetDynCount(par);
    tabStep_ = memo->TabStepPixels();
    chunk_ = memo->MeasureChunk();
    wrapChars_ = memo->WordWrapChars().View();
  }

  // The state at offset pos: the style and the attribute in force there; the font of their
  // effective style selected when select is set.
  void startAt(int pos, TQuendaFontStyles style, bool select) {
    style_ = staticFormat_ ? style : 0;
    next_ = DynCountBefore(par_, pos);
    attr_ = next_ > 0 ? &dyns_[next_ - 1] : GetStartDynAttrib(par_);
    while (next_ < dynCount_ && dyns_[next_].Offset <= pos) attr_ = &dyns_[next_++];
    effective_ = memo_->AttrToExtFontStyles(style_, *attr_);
    if (select) selectFont();
  }

  // Switches to the attributes that start at or before pos.
  void attributesAt(int pos) {
    if (next_ >= dynCount_ || dyns_[next_].Offset > pos) return;
    while (next_ < dynCount_ && dyns_[next_].Offset <= pos) attr_ = &dyns_[next_++];
    restyle();
  }
  int nextAttrOffset() const { return next_ < dynCount_ ? dyns_[next_].Offset : INT_MAX; }

  void toggle(char16_t code) {
    XORStyleCode(style_, code);
    restyle();
  }

  int advance(const char16_t* text, int count) {
    int width = 0;
    if (count <= chunk_) return canvas_->TextExtent(text, count, width) ? width - overhang_ : -overhang_;
    return GetTextWidth(*canvas_, text, count, chunk_) - overhang_;
  }

  int tabAdvance(std::int64_t x) const {
    if (tabStep_ <= 0) return 0;
    const std::int64_t stop = (x / tabStep_ + 1) * tabStep_;
    return static_cast<int>(std::min<std::int64_t>(stop - x, INT_MAX));
  }

  bool isWrapChar(char16_t c) const { return !wrapChars_.empty() && wrapChars_.find(c) != std::u16string_view::npos; }

  struct State {
    TQuendaFontStyles style, effective;
    int next;
    const DynInfoRec* attr;
    int spaceWidth, overhang;
  };
  State save() const { return {style_, effective_, next_, attr_, spaceWidth_, overhang_}; }
  void restore(const State& s) {
    const bool reselect = ((s.effective ^ effective_) & ~qfsHighlight) != 0;
    style_ = s.style;
    effective_ = s.effective;
    next_ = s.next;
    attr_ = s.attr;
    spaceWidth_ = s.spaceWidth;
    overhang_ = s.overhang;
    if (reselect) canvas_->SelectStyle(effective_);
  }

  TQuendaFontStyles style() const { return style_; }
  int spaceWidth() const { return spaceWidth_; }
  int overhang() const { return overhang_; }
  bool staticFormat() const { return staticFormat_; }

private:
  void restyle() {
    const TQuendaFontStyles effective = memo_->AttrToExtFontStyles(style_, *attr_);
    const bool reselect = ((effective ^ effective_) & ~qfsHighlight) != 0;
    effective_ = effective;
    if (reselect) selectFont();
  }

  // Selects the font and measures one and two blanks: overhang 2w1 - w2, blank w1 - overhang.
  void selectFont() {
    canvas_->SelectStyle(effective_);
    int w1 = 0, w2 = 0;
    if (canvas_->TextExtent(u" ", 1, w1) && canvas_->TextExtent(u"  ", 2, w2)) {
      overhang_ = 2 * w1 - w2;
      spaceWidth_ = w1 - overhang_;
    } else {
      spaceWidth_ = 1;
      overhang_ = 0;
    }
  }

  TQuendaMemoCore* memo_;
  IqdTextMeasure* canvas_;
  ParInfo* par_;

public:
  const char16_t* text_;
  int length_;

private:
  int spaceWidth_;
  int overhang_;
  bool staticFormat_;
  const DynInfoRec* dyns_;
  int dynCount_;
  int next_ = 0;
  const DynInfoRec* attr_ = &qdDefaultDyn;
  TQuendaFontStyles style_ = 0;
  TQuendaFontStyles effective_ = 0;
  int tabStep_;
  int chunk_;
  std::u16string_view wrapChars_;
};

// The blanks at the end of a line (before its stop).
int trailingBlanks(const char16_t* text, const LineInfo& line) {
  int n = 0;
  for (int i = line.Stop; i > line.Start && text[i - 1] == u' '; --i) ++n;
  return n;
}

}  // namespace

void ReformatParP(TQuendaMemoCore* memo, IqdTextMeasure* canvas, bool selectFont, int clientWidth, ParInfo* par,
                  int parIndex, int& firstLine, int& lastLine, bool wholePar, unsigned& reserved, int& spaceWidth,
                  int& overhang, int& lineDelta, int& lineCount, int earlyStopAfter) {
  (void)reserved;
  TParagraphsList* list = memo->Paragraphs();
  if (!par) par = list->getParPointers(parIndex);

  // 1. Keywords first, when the paragraph lacks them (and there is anything to apply).
  if (!(par->States & qdpKeywDone) &&
      ((memo->ApplyKeyWords() && memo->Keywords()->Count() > 0) || memo->Highlighter())) {
    TQuendaNavigatorU* from = memo->ScratchNav(0);
    TQuendaNavigatorU* to = memo->ScratchNav(1);
    from->setParNb(parIndex);
    to->setParNb(parIndex);
    to->setParOffset(GetParLength(par));
    ApplyKeywordsListP(from, to);
    from->Invalidate();
    to->Invalidate();
  }
  par->States |= qdpKeywDone | qdpFormatted;

  const int oldCount = GetLineCount(par);
  const int length = GetParLength(par);
  // Line lists kept between runs, so that formatting a text allocates nothing per paragraph.
  thread_local std::vector<LineInfo> old, lines, result;
  old.resize(static_cast<std::size_t>(oldCount));
  {
    LineInfo scratch;
    for (int i = 0; i < oldCount; ++i) old[static_cast<std::size_t>(i)] = GetParLine(par, i, scratch);
  }
  lines.clear();

  // 2. Without a canvas: one line of width 0 over the whole text.
  if (!canvas) {
    LineInfo line;
    line.Stop = line.Offset = line.JustifyFrom = length;
    line.Style = GetStartAttrib(par);
    SetParLines(par, &line, 1);
    firstLine = 0;
    lastLine = oldCount - 1;
    lineDelta = 1 - oldCount;
    lineCount = 1;
    return;
  }

  // The width limit, in 64 bits and within 1 .. 2147483647.
  bool charMode = false;
  std::int64_t limit;
  if (par->States & qdpNoWrap) limit = INT_MAX;
  else if (!memo->WordWrap() && memo->Alignment() == taLeftJustify) limit = std::int64_t{INT_MAX} - memo->RightMargin();
  else if (memo->ColumnWrap() > 0) {
    limit = memo->ColumnWrap();
    charMode = true;
  } else if (memo->ColumnWrap() < 0) limit = -std::int64_t{memo->ColumnWrap()};
  else limit = std::int64_t{clientWidth} - memo->LeftMargin() - memo->RightMargin();
  limit = std::clamp<std::int64_t>(limit, 1, INT_MAX);

  firstLine = std::clamp(firstLine, 0, oldCount - 1);
  int replaceFrom = firstLine;
  const char16_t* text = par->Text;

  TParFormatter f(memo, canvas, par, spaceWidth, overhang);
  int pos = std::clamp(old[static_cast<std::size_t>(firstLine)].Start, 0, length);
  const TQuendaFontStyles startStyle = ApplyStyleCodes(GetStartAttrib(par), text, pos);
  f.startAt(pos, startStyle, selectFont);

  const bool noteWidest = !memo->WordWrap() || memo->ColumnWrap() > 0;

  // The line being built.
  LineInfo cur;
  std::int64_t x = 0;      // with the blanks after the last word
  std::int64_t width = 0;  // up to the last word (or tab)
  int inner = 0;           // blanks before words since JustifyFrom
  int pending = 0;         // blanks since the last word
  int chars = 0;           // characters since the line start, codes included (character mode)
  int visible = 0;         // characters other than codes on the line
  bool hasText = false;    // a word stands on the line
  auto beginLine = [&](int at, TQuendaFontStyles style) {
    cur = LineInfo();
    cur.Start = cur.JustifyFrom = at;
    cur.Style = style;
    cur.DynIndex = DynCountBefore(par, at);
    x = width = 0;
    inner = pending = chars = visible = 0;
    hasText = false;
  };
  beginLine(pos, f.style());

  int lastOld = firstLine;  // the last old line the new ones replace
  bool stopped = false;
  // Closes the line at stop: the paragraph's last line (last) or one broken inside a word
  // (broken) is never widened. style: the style in force at stop.
  auto finishLine = [&](int stop, bool last, bool broken, TQuendaFontStyles style) {
    cur.Stop = stop;
    cur.Width = static_cast<int>(std::min<std::int64_t>(width, INT_MAX));
    cur.FullWidth = static_cast<int>(std::min<std::int64_t>(broken ? width : x, INT_MAX));
    if (last || broken) {
      cur.SpaceCount = 0;
      cur.JustifyFrom = stop;
    } else {
      cur.SpaceCount = inner;
    }
    lines.push_back(cur);
    // 8. The widest line.
    if (cur.Width > memo->WidestWidth()) {
      memo->SetWidestWidth(cur.Width);
      if (noteWidest) memo->SetWidestPar(list->ParFirstLine(parIndex));
    }
    if (last) return;
    // 9. Early stop: the new line ends where an old one ended, and the old line after it starts in
    // the style now in force.
    while (lastOld < oldCount - 1 && old[static_cast<std::size_t>(lastOld)].Stop < stop) ++lastOld;
    if (!wholePar && stop > earlyStopAfter && lastOld < oldCount - 1 &&
        old[static_cast<std::size_t>(lastOld)].Stop == stop) {
      const LineInfo& next = old[static_cast<std::size_t>(lastOld) + 1];
      if (next.Start == stop && next.Style == style && next.DynIndex == DynCountBefore(par, stop)) stopped = true;
    }
  };

  bool joinFirst = firstLine > 0;
  const bool fastWords = memo->WordWrapChars().IsEmpty();  // a word ends only at a character below 33
  while (!stopped) {
    // 4. Blanks, tabs and codes.
    while (pos < length) {
      f.attributesAt(pos);
      const char16_t c = text[pos];
      if (c == u' ') {
        x += f.spaceWidth();
        ++pending;
        ++visible;
      } else if (c == 9) {
        x += f.tabAdvance(x);
        width = x;
        inner = pending = 0;
        cur.JustifyFrom = pos + 1;
        ++visible;
      } else if (f.staticFormat() && IsStyleCode(c)) {
        f.toggle(c);
      } else {
        break;
      }
      ++chars;
      ++pos;
    }
    if (pos >= length) break;

    // 5. A word: up to a blank, a tab or the end, or just after a wrap character; measured in
    // pieces between style codes and attribute starts.
    const int wordStart = pos;
    const TParFormatter::State atWord = f.save();
    std::int64_t wordWidth = 0;
    int wordVisible = 0;
    int pieceStart = pos;
    auto endPiece = [&](int at) {
      if (at > pieceStart) wordWidth += f.advance(text + pieceStart, at - pieceStart);
      pieceStart = at;
    };
    while (pos < length) {
      if (fastWords) {
        // Ordinary characters up to the next attribute, eight at a time (no branch per character).
        const int stop = std::min(length, f.nextAttrOffset());
        const int q = pos + qdFirstBelow(text + pos, stop - pos, 33);
        wordVisible += q - pos;
        pos = q;
        if (pos >= length) break;
      }
      const char16_t c = text[pos];
      if (c == u' ' || c == 9) break;
      if (pos >= f.nextAttrOffset()) {
        endPiece(pos);
        f.attributesAt(pos);
      }
      if (f.staticFormat() && IsStyleCode(c)) {
        endPiece(pos);
        f.toggle(c);
        pieceStart = ++pos;
        continue;
      }
      ++wordVisible;
      ++pos;
      if (f.isWrapChar(c)) break;
    }
    endPiece(pos);
    const int wordEnd = pos;
    const int wordChars = wordEnd - wordStart;

    // 6. The first word of the run joins the line before it when it fits there.
    if (joinFirst) {
      joinFirst = false;
      const LineInfo& prev = old[static_cast<std::size_t>(firstLine) - 1];
      const bool fits =
          charMode ? (wordEnd - prev.Start) <= limit : std::int64_t{prev.FullWidth} + x + wordWidth <= limit;
      if (fits) {
        const bool tabBefore = cur.JustifyFrom != cur.Start;
        const int justifyFrom = cur.JustifyFrom;
        const int blanksBefore = pending;
        const std::int64_t joined = std::int64_t{prev.FullWidth} + x + wordWidth;
        inner = (tabBefore ? 0 : prev.SpaceCount + trailingBlanks(text, prev)) + blanksBefore;
        cur = prev;
        cur.JustifyFrom = tabBefore ? justifyFrom : prev.JustifyFrom;
        x = width = joined;
        pending = 0;
        chars = wordEnd - prev.Start;
        visible = 1;
        hasText = true;
        replaceFrom = firstLine - 1;
        continue;
      }
    }

    // 7. A word that overflows a line holding text ends that line and starts the next one.
    auto overflows = [&](std::int64_t w, int n) { return charMode ? chars + n > limit : x + w > limit; };
    if (overflows(wordWidth, wordChars) && hasText) {
      finishLine(wordStart, false, false, atWord.style);
      if (stopped) break;
      beginLine(wordStart, atWord.style);
    }
    if (!overflows(wordWidth, wordChars)) {
      x += wordWidth;
      width = x;
      inner += pending;
      pending = 0;
      chars += wordChars;
      visible += wordVisible;
      hasText = true;
      continue;
    }

    // The word alone overflows the line: it is broken by characters, at least one on each line.
    f.restore(atWord);
    pos = wordStart;
    inner += pending;
    pending = 0;
    while (pos < wordEnd) {
      f.attributesAt(pos);
      const char16_t c = text[pos];
      if (f.staticFormat() && IsStyleCode(c)) {
        f.toggle(c);
        ++chars;
        ++pos;
        continue;
      }
      const int w = f.advance(text + pos, 1);
      if (visible > 0 && (charMode ? chars + 1 > limit : x + w > limit)) {
        width = x;
        finishLine(pos, false, true, f.style());
        if (stopped) break;
        beginLine(pos, f.style());
      }
      x += w;
      width = x;
      ++chars;
      ++visible;
      hasText = true;
      ++pos;
    }
  }

  if (!stopped) {
    // 10. The paragraph's end closes the last line.
    finishLine(length, true, false, f.style());
    lastOld = oldCount - 1;
  }

  // 11. The new lines take the place of the old lines replaceFrom .. lastOld.
  result.assign(old.begin(), old.begin() + replaceFrom);
  result.insert(result.end(), lines.begin(), lines.end());
  result.insert(result.end(), old.begin() + lastOld + 1, old.end());
  result.front().Style = GetStartAttrib(par);
  SetParLines(par, result.data(), static_cast<int>(result.size()));

  firstLine = replaceFrom;
  lastLine = lastOld;
  lineCount = static_cast<int>(result.size());
  lineDelta = lineCount - oldCount;
  spaceWidth = f.spaceWidth();
  overhang = f.overhang();
}

int FormatParsP(TQuendaMemoCore* memo, int first, int last, bool force) {
  TParagraphsList* list = memo->Paragraphs();
  first = std::max(first, 0);
  last = std::min(last, list->Count() - 1);
  if (first > last) return 0;
  int formatted = 0;
  int running = list->ParFirstLine(first);
  const int oldEnd = last + 1 < list->Count() ? list->ParFirstLine(last + 1) : list->VisibleLineCount();
  int lineChange = 0;
  int spaceWidth = 1, overhang = 0;
  unsigned reserved = 0;
  for (int p = first; p <= last; ++p) {
    list->SetParFirstLine(p, running);
    ParInfo* par = list->ParAt(p);
    if (force || !(par->States & qdpFormatted)) {
      int firstLine = 0, lastLine = 0, lineDelta = 0, lineCount = 0;
      ReformatParP(memo, memo->Measure(), true, memo->ClientWidth(), par, p, firstLine, lastLine, true, reserved,
                   spaceWidth, overhang, lineDelta, lineCount);
      lineChange += lineDelta;
      ++formatted;
    }
    running += list->VisibleLinesOf(p);
  }
  const int visibleChange = running - oldEnd;
  list->UpdateLines(last + 1, visibleChange);
  list->SetLineCount(list->LineCount() + lineChange);
  list->SetVisibleLineCount(list->VisibleLineCount() + visibleChange);
  list->AddFormattedLines(visibleChange);
  InvalidateNavs(memo->Navigators(), list->ParStartPos(first), last);
  return formatted;
}

void FormatParFromLineP(TQuendaMemoCore* memo, int p, int editLine, int editEnd) {
  TParagraphsList* list = memo->Paragraphs();
  if (p < 0 || p >= list->Count()) return;
  ParInfo* par = list->ParAt(p);
  editLine = std::clamp(editLine, 0, GetLineCount(par) - 1);
  LineInfo scratch;
  const int editStart = GetParLine(par, editLine, scratch).Start;
  const int oldVisible = list->VisibleLinesOf(p);
  // From the line before: a blank typed at a line's start ends the line before it.
  int firstLine = std::max(editLine - 1, 0), lastLine = 0, lineDelta = 0, lineCount = 0;
  int spaceWidth = 1, overhang = 0;
  unsigned reserved = 0;
  ReformatParP(memo, memo->Measure(), true, memo->ClientWidth(), par, p, firstLine, lastLine, false, reserved,
               spaceWidth, overhang, lineDelta, lineCount, std::max(editStart, editEnd));
  const int visibleChange = list->VisibleLinesOf(p) - oldVisible;
  list->UpdateLines(p + 1, visibleChange);
  list->SetLineCount(list->LineCount() + lineDelta);
  list->SetVisibleLineCount(list->VisibleLineCount() + visibleChange);
  list->AddFormattedLines(visibleChange);
  InvalidateNavs(memo->Navigators(), list->ParStartPos(p), p);
}

void SetDynStyleP(TParagraphsList* list, TQuendaNavigatorU* nav1, TQuendaNavigatorU* nav2, const DynInfoRec& attr,
                  bool extendMods, bool setIt) {
  TQuendaNavigatorU* a = nav1;
  TQuendaNavigatorU* b = nav2;
  if (b->Pos() < a->Pos()) std::swap(a, b);
  for (TQuendaNavigatorU* nav : {a, b})
    if (nav->GetOffset() > GetParLength(nav->GetPar())) nav->setParOffset(GetParLength(nav->GetPar()));
  if (a->Pos() == b->Pos()) return;  // an empty range styles nothing
  // Attributes change how the paragraphs measure: a reformat after this takes them whole.
  list->SetAllDone(false);
  const int firstPar = a->GetParNb();
  const int lastPar = b->GetParNb();
  const int startOff = a->GetOffset();
  const int stopOff = b->GetOffset();
  const int startPos = a->Pos();
  const int stopPos = b->Pos();
  if (extendMods) list->ExtendMods(firstPar, a->GetParLine(), lastPar);

  // 2. The attribute in force before the range, and the new one.
  DynInfoRec previous = *a->GetpDynInfo();
  DynInfoRec rec = attr;
  rec.CollapseLevel = static_cast<std::int8_t>(
      std::min(DynToCollapseLevel(previous) + ((setIt && (attr.CollapseState & qddCollapsible)) ? 1 : 0), 127));
  rec.CollapseState &= static_cast<std::uint8_t>(~qddCollapsed);
  if (setIt) rec.Flags |= 0x80;
  else rec.Flags = 0;
  const bool insertNew = setIt || DynIsActive(previous);
  DynInfoRec* shared = nullptr;
  bool foldChanged = false;  // a collapsed attribute went: hiding is worked out again

  // 3. The range's attributes go; the later paragraphs start in the new attribute.
  for (int p = firstPar; p <= lastPar; ++p) {
    ParInfo* par = list->ParAt(p);
    par->States &= static_cast<std::uint8_t>(~qdpFormatted);
    if (p > firstPar) {
      previous = *GetStartDynAttrib(par);
      foldChanged |= (previous.CollapseState & qddCollapsed) != 0;
      if (DynIsActive(rec)) {
        if (!shared) {
          shared = new DynInfoRec(rec);
          shared->Offset = 0;
        }
        SetStartDynAttrib(par, shared, false);
      } else {
        SetStartDynAttrib(par, &qdDefaultDyn, false);
      }
    }
    if (!par->HasExtra()) continue;
    std::vector<DynInfoRec>& dyns = par->Extra->Dyns;
    const int from = p == firstPar ? DynCountBefore(par, startOff) : 0;
    const int to = p == lastPar ? DynCountBefore(par, stopOff) : static_cast<int>(dyns.size());
    if (to > from) {
      for (int i = from; i < to; ++i)
        foldChanged |= (dyns[static_cast<std::size_t>(i)].CollapseState & qddCollapsed) != 0;
      previous = dyns[static_cast<std::size_t>(to) - 1];
      dyns.erase(dyns.begin() + from, dyns.begin() + to);
    }
  }
  if (insertNew) {
    ParInfo* par = list->ParAt(firstPar);
    DynInfoRec placed = rec;
    placed.Offset = startOff;
    InsertParDyn(par, DynCountBefore(par, startOff), placed);
  }

  // 4. At the stop the attribute that was in force there comes back, so that the text after the
  // range keeps its appearance (without setIt only an active one).
  ParInfo* last = list->ParAt(lastPar);
  const bool textEnd = lastPar == list->Count() - 1 && stopOff >= GetParLength(last);
  const int at = DynCountBefore(last, stopOff);
  const bool taken = at < GetDynCount(last) && GetDynArray(last)[at].Offset == stopOff;
  if (!textEnd && !taken && (setIt || DynIsActive(previous))) {
    DynInfoRec back = previous;
    back.Offset = stopOff;
    const int covered = stopPos - startPos;
    back.StartLen = static_cast<std::uint16_t>(std::max(0, back.StartLen - covered));
    // The record that ends a range with a level belongs to whoever laid the range (the highlighting
    // parses both away together).
    if ((rec.Flags & 0x40) && !DynIsActive(back)) back.Flags |= 0x40;
    InsertParDyn(last, at, back);
  }
  if (foldChanged) list->RefreshHiding(firstPar, lastPar);
  a->ForgetLineAndDyn();
  b->ForgetLineAndDyn();
}
