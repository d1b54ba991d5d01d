// InsertBuf: the one splice of the text store.
#include "components/memo/ParagraphsList.h"

#include "components/memo/QdRoutines.h"
#include "components/memo/QuendaMemoCore.h"
#include "components/memo/QuendaNavigatorU.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TPiece {
  int Start;
  int Length;
};

// The buffer's pieces between CR LF, LF CR, CR and LF.
std::vector<TPiece> splitPieces(const char16_t* buffer, int length) {
  std::vector<TPiece> pieces;
  int start = 0;
  for (int i = 0; i < length; ++i) {
    const char16_t c = buffer[i];
    if (c != 13 && c != 10) continue;
    pieces.push_back({start, i - start});
    if (i + 1 < length && (buffer[i + 1] == 13 || buffer[i + 1] == 10) && buffer[i + 1] != c) ++i;
    start = i + 1;
  }
  pieces.push_back({start, length - start});
  return pieces;
}

// A new own buffer for length characters with length div 64 + 1 of room.
char16_t* newTextBuffer(const std::u16string& text) {
  const int length = static_cast<int>(text.size());
  char16_t* buffer = WideStrAlloc(length + length / 64 + 1);
  if (length) std::memcpy(buffer, text.data(), static_cast<std::size_t>(length) * sizeof(char16_t));
  buffer[length] = 0;
  return buffer;
}

// The restoring codes for the style bits in diff, in the order underline, italic, bold, highlight,
// alternate font.
std::u16string restoringCodes(TQuendaFontStyles diff) {
  std::u16string codes;
  if (diff & qfsUnderline) codes += qdcUnderline;
  if (diff & qfsItalic) codes += qdcItalic;
  if (diff & qfsBold) codes += qdcBold;
  if (diff & qfsHighlight) codes += qdcHighlight;
  if (diff & qfsAltFont) codes += qdcAltFont;
  return codes;
}

// Expands every collapsed block around a navigator: the paragraph blocks of its paragraph, and the
// attribute blocks at its position.
void expandAround(TParagraphsList* list, TQuendaNavigatorU* nav) {
  const int p = nav->GetParNb();
  const ParInfo* par = list->ParAt(p);
  const int level = qdsGetParLevel(par);
  for (int l = 1; l <= level; ++l) {
    if (qdsGetParCollapsed(par, l)) {
      list->CollapseExpandPar(p, 1, false, level);
      break;
    }
  }
  // Only a position inside an attribute block can be folded away (the common edit looks no further).
  nav->RightOfDyn();
  const bool hidden = (list->ParAt(p)->States & qdpHidden) != 0;
  if (hidden || DynToCollapseLevel(*nav->GetpDynInfo()) > 0) nav->ExpandAllLevels();
  // A paragraph whose start lies in a collapsed block is hidden even where the block has ended
  // inside it: its start opens too.
  if (list->ParAt(p)->States & qdpHidden) {
    TQuendaNavigatorU start(nullptr);
    start.SetMemo(nav->Memo());
    start.setParNb(p);
    start.ExpandAllLevels();
  }
  nav->Invalidate();
}

}  // namespace

void TParagraphsList::setLevel(ParInfo* par, int level) {
  level = std::clamp(level, 0, qdMaxBlockLevel);
  if (level >= 2) SetParExtras(par);
  par->Blocks = static_cast<std::uint8_t>((par->Blocks & ~qdbLevelMask) | level);
}

void TParagraphsList::setBlockStart(ParInfo* par, int diff) {
  if (diff <= 0) {
    par->Blocks &= static_cast<std::uint8_t>(~qdbStartBlock);
    if (par->HasExtra()) par->Extra->StartLevelDiff = 0;
    return;
  }
  par->Blocks |= qdbStartBlock;
  if (diff > 1 || par->HasExtra()) SetParExtras(par)->StartLevelDiff = static_cast<std::uint8_t>(diff);
}

void TParagraphsList::setBlockEnd(ParInfo* par, int diff) {
  if (diff <= 0) {
    par->Blocks &= static_cast<std::uint8_t>(~qdbEndBlock);
    if (par->HasExtra()) par->Extra->EndLevelDiff = 0;
    return;
  }
  par->Blocks |= qdbEndBlock;
  if (diff > 1 || par->HasExtra()) SetParExtras(par)->EndLevelDiff = static_cast<std::uint8_t>(diff);
}

void TParagraphsList::InsertBuf(const char16_t* buffer, TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav,
                                bool discardTrailing, bool restoreStyle, int& charDelta, int& lineDelta,
                                bool& dynsChanged) {
  charDelta = lineDelta = 0;
  dynsChanged = false;
  if (stopNav->Pos() < startNav->Pos()) std::swap(startNav, stopNav);
  TQuendaMemoCore* memo = startNav->Memo();
  const int bufLength = WideStrLen(buffer);

  // Nothing may fail once the store is touched: a result the positions cannot count is refused
  // first, judged by an upper bound (every inserted character a break).
  {
    const std::int64_t bound = std::int64_t{charCount_} + 2 * std::int64_t{bufLength} + 5;
    if (bound > INT_MAX - bound / 64 - 2) throw EOutOfMemory("Text too long");
  }

  // A navigator between the CR and the LF of a break stands at its paragraph's end.
  for (TQuendaNavigatorU* nav : {startNav, stopNav})
    if (nav->GetOffset() > GetParLength(nav->GetPar())) nav->setParOffset(GetParLength(nav->GetPar()));

  // 1. The modification range, and no collapsed block around either end. Lines kept whole by
  // every edit since the range opened (AllDone) stay so only while nothing else cleared that.
  const bool doneSoFar = allDone_ || lastModPar_ < firstModPar_;
  ExtendMods(startNav->GetParNb(), startNav->GetParLine(), stopNav->GetParNb());
  expandAround(this, startNav);
  expandAround(this, stopNav);

  // 2. The pieces between the buffer's breaks.
  std::vector<TPiece> pieces = splitPieces(buffer ? buffer : u"", bufLength);
  const int k = static_cast<int>(pieces.size()) - 1;
  const int sp = startNav->GetParNb();
  const int ep = stopNav->GetParNb();
  ParInfo* startPar = ParAt(sp);
  ParInfo* stopPar = ParAt(ep);
  const int stopLength = GetParLength(stopPar);
  const int stopOff = stopNav->GetOffset();

  // 3. Trailing blanks.
  if (discardTrailing) {
    const TPiece& first = pieces[0];
    bool blank = true;
    for (int i = 0; i < first.Length && blank; ++i) blank = qdIsBlank(buffer[first.Start + i]);
    if (blank && (k > 0 || stopOff >= stopLength)) {
      int o = startNav->GetOffset();
      while (o > 0 && qdIsBlank(startPar->Text[o - 1])) --o;
      startNav->setParOffset(o);
    }
    const bool textFollows = stopOff < stopLength;
    for (int i = 0; i <= k; ++i) {
      if (i == k && textFollows) break;
      TPiece& piece = pieces[static_cast<std::size_t>(i)];
      while (piece.Length > 0 && qdIsBlank(buffer[piece.Start + piece.Length - 1])) --piece.Length;
    }
  }
  const int startOff = startNav->GetOffset();
  const int startPos = startNav->Pos();
  const int startLine = startNav->GetParLine();
  const int stopLine = stopNav->GetParLine();

  // 4. The styles at both ends, the attributes in the removed range, the restoring codes.
  TQuendaFontStyles startStyle = 0, stopStyle = 0;
  if (staticFormat_) {
    startStyle = ApplyStyleCodes(GetStartAttrib(startPar), startPar->Text, startOff);
    stopStyle = ApplyStyleCodes(GetStartAttrib(stopPar), stopPar->Text, stopOff);
  }
  {
    int removed = 0;
    if (sp == ep) {
      removed = DynCountBefore(startPar, stopOff) - DynCountBefore(startPar, startOff);
    } else {
      removed = GetDynCount(startPar) - DynCountBefore(startPar, startOff) + DynCountBefore(stopPar, stopOff);
      for (int q = sp + 1; q < ep && !removed; ++q) removed += GetDynCount(ParAt(q));
      if (!SameDyn(*startNav->GetpDynInfo(), *stopNav->GetpDynInfo())) removed += 1;
    }
    dynsChanged = removed > 0;
  }
  const std::u16string restore =
      restoreStyle && staticFormat_ ? restoringCodes(startStyle ^ stopStyle) : std::u16string();
  auto pieceText = [&](int i) {
    const TPiece& p = pieces[static_cast<std::size_t>(i)];
    return std::u16string(buffer ? buffer + p.Start : u"", static_cast<std::size_t>(p.Length));
  };

  const std::vector<TQuendaNavigatorU*>& navigators = memo->Navigators();
  auto forgetOthers = [&] {
    for (TQuendaNavigatorU* nav : navigators)
      if (nav != startNav && nav != stopNav && nav->ParKnown() && nav->Pos() >= startPos) nav->Invalidate();
  };

  if (sp == ep && k == 0) {
    // 6. Within one paragraph. Its lines are a base for a reformat from the edit line only when
    // they were valid before it.
    const bool linesValid = (startPar->States & qdpFormatted) != 0 && doneSoFar;
    const int length = GetParLength(startPar);
    const int oldVisible = VisibleLinesOf(sp);
    const std::u16string inserted = pieceText(0) + restore;
    const int insLength = static_cast<int>(inserted.size());
    const int newLength = length - (stopOff - startOff) + insLength;
    const int delta = newLength - length;
    const int capacity = (startPar->States & qdpOwnTextBuffer) ? WideStrBufSize(startPar->Text) : 0;
    if (capacity >= newLength + 1 && capacity - (newLength + 1) <= (newLength + 1) / 8) {
      std::memmove(startPar->Text + startOff + insLength, startPar->Text + stopOff,
                   static_cast<std::size_t>(length - stopOff) * sizeof(char16_t));
      if (insLength) std::memcpy(startPar->Text + startOff, inserted.data(), static_cast<std::size_t>(insLength) * 2);
      startPar->Text[newLength] = 0;
    } else {
      std::u16string text(startPar->Text ? startPar->Text : u"", static_cast<std::size_t>(startOff));
      text += inserted;
      if (stopOff < length) text.append(startPar->Text + stopOff, static_cast<std::size_t>(length - stopOff));
      char16_t* fresh = newTextBuffer(text);
      if (startPar->States & qdpOwnTextBuffer) WideStrDispose(startPar->Text);
      startPar->Text = fresh;
      startPar->States |= qdpOwnTextBuffer;
    }
    // Attributes: those in the removed range go, those behind it move.
    if (startPar->HasExtra()) {
      std::vector<DynInfoRec>& dyns = startPar->Extra->Dyns;
      const int from = DynCountBefore(startPar, startOff);
      const int to = DynCountBefore(startPar, stopOff);
      dyns.erase(dyns.begin() + from, dyns.begin() + to);
      for (std::size_t i = static_cast<std::size_t>(from); i < dyns.size(); ++i) dyns[i].Offset += delta;
    }
    if (startPar->HasExtra()) {
      ParExtraInfo* extra = startPar->Extra;
      std::vector<LineInfo> lines;
      lines.reserve(static_cast<std::size_t>(GetLineCount(startPar)));
      lines.push_back(extra->FirstLineInfo);
      lines.insert(lines.end(), extra->Lines.begin(), extra->Lines.end());
      const int oldCount = static_cast<int>(lines.size());
      if (dynsChanged) {
        lines.resize(static_cast<std::size_t>(startLine + 1));
        lines.back().Stop = newLength;
        lines.back().JustifyFrom = std::min(lines.back().JustifyFrom, newLength);
        lineDelta = static_cast<int>(lines.size()) - oldCount;
        allDone_ = false;
      } else {
        // The edit's lines become one (the reformat splits them again); the lines behind move.
        LineInfo& edit = lines[static_cast<std::size_t>(startLine)];
        edit.Stop = lines[static_cast<std::size_t>(stopLine)].Stop + delta;
        if (edit.JustifyFrom >= stopOff) edit.JustifyFrom += delta;
        edit.JustifyFrom = std::clamp(edit.JustifyFrom, edit.Start, edit.Stop);
        lines.erase(lines.begin() + startLine + 1, lines.begin() + stopLine + 1);
        for (std::size_t i = static_cast<std::size_t>(startLine) + 1; i < lines.size(); ++i) {
          lines[i].Start += delta;
          lines[i].Stop += delta;
          lines[i].JustifyFrom += delta;
        }
        lineDelta = static_cast<int>(lines.size()) - oldCount;
        allDone_ = linesValid;
      }
      SetParLines(startPar, lines.data(), static_cast<int>(lines.size()));
    } else {
      allDone_ = !dynsChanged && linesValid;
    }
    SetParLength(startPar, newLength);
    startPar->States &= static_cast<std::uint8_t>(~qdpFormatted);
    // Where the edits in this paragraph end: an earlier end moves with this edit.
    int end = allDoneEnd_;
    if (end >= stopOff) end += delta;
    else if (end > startOff) end = startOff + insLength;
    allDoneEnd_ = std::max(end, startOff + insLength);
    const int visibleDelta = VisibleLinesOf(sp) - oldVisible;
    charDelta = delta;
    charCount_ += charDelta;
    lineCount_ += lineDelta;
    visibleLineCount_ += visibleDelta;
    modVisibleLines_ += visibleDelta;
    UpdateOffsetsLines(sp + 1, charDelta, visibleDelta);
    editing_ = true;
    forgetOthers();
    startNav->setParNb(sp);
    startNav->setParOffset(startOff);
    stopNav->setParNb(sp);
    stopNav->setParOffset(startOff + insLength);
    if (watcher_) watcher_->ParagraphsReplaced(sp, sp, sp);
  } else {
    // 5. Across paragraphs, or with breaks in the buffer.
    std::vector<std::u16string> texts(static_cast<std::size_t>(k + 1));
    const std::u16string after(stopPar->Text ? stopPar->Text + stopOff : u"",
                               static_cast<std::size_t>(stopLength - stopOff));
    texts[0] = std::u16string(startPar->Text ? startPar->Text : u"", static_cast<std::size_t>(startOff)) + pieceText(0);
    for (int i = 1; i <= k; ++i) texts[static_cast<std::size_t>(i)] = pieceText(i);
    const int lastPieceLength = static_cast<int>(texts[static_cast<std::size_t>(k)].size());
    texts[static_cast<std::size_t>(k)] += restore;
    texts[static_cast<std::size_t>(k)] += after;

    // The attributes that stay: the start paragraph's before the start, the stop paragraph's from
    // the stop on (moved to the last new paragraph).
    std::vector<DynInfoRec> firstDyns, lastDyns;
    if (startPar->HasExtra())
      firstDyns.assign(startPar->Extra->Dyns.begin(),
                       startPar->Extra->Dyns.begin() + DynCountBefore(startPar, startOff));
    if (stopPar->HasExtra()) {
      const int shift = (k == 0 ? static_cast<int>(texts[0].size()) - static_cast<int>(after.size())
                                : lastPieceLength + static_cast<int>(restore.size())) -
                        stopOff;
      for (auto it = stopPar->Extra->Dyns.begin() + DynCountBefore(stopPar, stopOff); it != stopPar->Extra->Dyns.end();
           ++it) {
        DynInfoRec d = *it;
        d.Offset += shift;
        lastDyns.push_back(d);
      }
    }
    if (k == 0) firstDyns.insert(firstDyns.end(), lastDyns.begin(), lastDyns.end());

    // Blocks: every new paragraph at the start paragraph's level; the blocks that ended inside the
    // replaced range end at the last new one, and those whose start went start at the next one.
    const int level = qdsGetParLevel(startPar);
    const int startDiff = level - qdsGetParBlockStartLevel(startPar);
    int lowest = qdsGetParBlockEndLevel(startPar);
    for (int q = sp + 1; q <= ep; ++q) {
      lowest = std::min(lowest, qdsGetParBlockStartLevel(ParAt(q)));
      lowest = std::min(lowest, qdsGetParBlockEndLevel(ParAt(q)));
    }
    lowest = std::clamp(lowest, 0, level);

    // Lines and counts of what goes.
    int oldLines = 0, oldVisible = 0, oldChars = 0;
    for (int q = sp; q <= ep; ++q) {
      oldLines += GetLineCount(ParAt(q));
      oldVisible += VisibleLinesOf(q);
      oldChars += GetParLength(ParAt(q)) + 2;
    }
    // Both sums count a break after the last paragraph, which the text does not have.
    int newChars = 0;
    for (const std::u16string& t : texts) newChars += static_cast<int>(t.size()) + 2;
    charDelta = newChars - oldChars;

    // New buffers first: nothing below fails.
    std::vector<char16_t*> buffers;
    buffers.reserve(texts.size());
    for (const std::u16string& t : texts) buffers.push_back(newTextBuffer(t));

    // The first paragraph: its text before the start and the first piece; its lines up to the
    // edit line, that one reaching the new end.
    const int firstLength = static_cast<int>(texts[0].size());
    if (startPar->States & qdpOwnTextBuffer) WideStrDispose(startPar->Text);
    startPar->Text = buffers[0];
    startPar->States |= qdpOwnTextBuffer;
    startPar->States &= static_cast<std::uint8_t>(~(qdpFormatted | qdpHidden));
    SetParLength(startPar, firstLength);
    int firstLines = 1;
    if (startPar->HasExtra()) {
      ParExtraInfo* extra = startPar->Extra;
      extra->Dyns = std::move(firstDyns);
      const int keep = std::min(startLine, static_cast<int>(extra->Lines.size()));
      extra->Lines.resize(static_cast<std::size_t>(keep));
      LineInfo& edit = keep == 0 ? extra->FirstLineInfo : extra->Lines.back();
      edit.Stop = firstLength;
      edit.JustifyFrom = std::clamp(edit.JustifyFrom, edit.Start, firstLength);
      extra->CollapsedLevels = 0;
      firstLines = keep + 1;
    } else if (!firstDyns.empty()) {
      SetParDyns(startPar, firstDyns.data(), static_cast<int>(firstDyns.size()));
    }
    startPar->Blocks = static_cast<std::uint8_t>(startPar->Blocks & ~(qdbCollapsed | qdbEndBlock | qdbStartBlock));
    setBlockStart(startPar, startDiff);
    setBlockEnd(startPar, 0);

    // What the stop paragraph and those between held goes.
    for (int q = sp + 1; q <= ep; ++q) FreeParContents(ParAt(q));

    // The records behind the range move so that the new paragraphs stand in place.
    const int parDelta = k - (ep - sp);
    const int oldCount = Count();
    if (parDelta > 0) {
      SetCount(oldCount + parDelta);
      moveRecords(ep + 1, ep + 1 + parDelta, oldCount - ep - 1);
    } else if (parDelta < 0) {
      moveRecords(ep + 1, ep + 1 + parDelta, oldCount - ep - 1);
      SetCount(oldCount + parDelta);
    }

    // The new paragraphs after the first: own buffers, the block level, running positions and
    // lines.
    int running = ParStartPos(sp) + firstLength + 2;
    int runningLine = ParFirstLine(sp) + firstLines;
    for (int i = 1; i <= k; ++i) {
      const int index = sp + i;
      ParInfo fresh;
      fresh.Text = buffers[static_cast<std::size_t>(i)];
      fresh.States = qdpOwnTextBuffer;
      *ParAt(index) = fresh;
      ParInfo* par = ParAt(index);
      SetParLength(par, static_cast<int>(texts[static_cast<std::size_t>(i)].size()));
      setLevel(par, level);
      SetParStartPos(index, running);
      SetParFirstLine(index, runningLine);
      running += static_cast<int>(texts[static_cast<std::size_t>(i)].size()) + 2;
      runningLine += 1;
    }
    if (k > 0 && !lastDyns.empty()) SetParDyns(ParAt(sp + k), lastDyns.data(), static_cast<int>(lastDyns.size()));
    setBlockEnd(ParAt(sp + k), level - lowest);
    // The paragraph after the new ones may now start the blocks it lay in: inside a collapsed
    // block it was hidden, as the block's first paragraph it shows (worked out below).
    bool nextStartMoved = false;
    if (sp + k + 1 < Count()) {
      ParInfo* next = ParAt(sp + k + 1);
      const int oldStart = qdsGetParBlockStartLevel(next);
      setBlockStart(next, qdsGetParLevel(next) - lowest);
      nextStartMoved = qdsGetParBlockStartLevel(next) != oldStart;
    }

    // Start styles and attributes of the new paragraphs from the paragraph before each.
    for (int i = 1; i <= k; ++i) {
      ParInfo* prev = ParAt(sp + i - 1);
      ParInfo* par = ParAt(sp + i);
      if (staticFormat_) SetStartAttrib(par, ApplyStyleCodes(GetStartAttrib(prev), prev->Text, GetParLength(prev)));
      DynInfoRec end = GetEndDynAttrib(prev);
      SetStartDynAttrib(par, &end, true);
    }

    const int newLines = firstLines + k;
    lineDelta = newLines - oldLines;
    const int visibleDelta = newLines - oldVisible;
    charCount_ += charDelta;
    lineCount_ += lineDelta;
    visibleLineCount_ += visibleDelta;
    modVisibleLines_ += visibleDelta;
    lastModPar_ += parDelta;
    UpdateOffsetsLines(sp + k + 1, charDelta, visibleDelta);
    if (unformattedFrom_ >= sp && unformattedFrom_ <= ep) unformattedFrom_ = sp;
    else if (unformattedFrom_ > ep) unformattedFrom_ += parDelta;
    if (unformattedTo_ > ep) unformattedTo_ += parDelta;
    else unformattedTo_ = sp + k;
    if (Capacity() > Count() + Count() / 16 + 8) SetCapacity(Count() + Count() / 32 + 4);
    if (nextStartMoved) RefreshHiding(sp + k + 1, sp + k + 1);
    editing_ = true;
    forgetOthers();
    startNav->setParNb(sp);
    startNav->setParOffset(startOff);
    stopNav->setParNb(sp + k);
    stopNav->setParOffset(k > 0 ? lastPieceLength + static_cast<int>(restore.size())
                                : startOff + static_cast<int>(pieces[0].Length + restore.size()));
    if (watcher_) watcher_->ParagraphsReplaced(sp, ep, sp + k);
  }

  // The cached start styles behind the edit follow the codes the text now holds.
  if (staticFormat_) {
    const int lastNew = stopNav->GetParNb();
    for (int p = lastNew + 1; p < Count(); ++p) {
      const ParInfo* prev = ParAt(p - 1);
      const TQuendaFontStyles style = ApplyStyleCodes(GetStartAttrib(prev), prev->Text, GetParLength(prev));
      ParInfo* par = ParAt(p);
      if (style == GetStartAttrib(par)) break;
      SetStartAttrib(par, style);
      par->States &= static_cast<std::uint8_t>(~qdpFormatted);
      ExtendMods(p, 0, p);
    }
  }
  InvalidateNavs(navigators, startPos, stopNav->GetParNb());
}
