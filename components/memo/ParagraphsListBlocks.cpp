// Collapsible paragraph blocks: making, removing, collapsing and expanding them, with the hidden
// paragraphs and the visible-line accounting.
//
// A block's level is the number of blocks containing it; a block keeps its level over all its
// paragraphs while blocks nest properly. Each paragraph holds the collapsed state of every block
// containing it (bit l for the block of level l), so making or removing a block moves the bits
// of the blocks inside it up or down by one level.
#include "components/memo/ParagraphsList.h"

#include <algorithm>
#include <vector>

namespace {

// Bit l: the containing block of level l (1 to 33) is collapsed.
std::uint64_t collapsedMask(const ParInfo* par) {
  std::uint64_t mask = (par->Blocks & qdbCollapsed) ? 2u : 0u;
  if (par->HasExtra()) mask |= std::uint64_t{par->Extra->CollapsedLevels} << 2;
  return mask;
}

void setCollapsedMask(ParInfo* par, std::uint64_t mask) {
  if (mask & 2) par->Blocks |= qdbCollapsed;
  else par->Blocks &= static_cast<std::uint8_t>(~qdbCollapsed);
  const auto upper = static_cast<std::uint32_t>(mask >> 2);
  if (upper || par->HasExtra()) SetParExtras(par)->CollapsedLevels = upper;
}

// Inside a collapsed block other than as its first paragraph.
bool hiddenByBlocks(const ParInfo* par) {
  const int startLevel = qdsGetParBlockStartLevel(par);
  const std::uint64_t mask = collapsedMask(par);
  for (int level = 1; level <= startLevel; ++level)
    if (mask & (std::uint64_t{1} << level)) return true;
  return false;
}

int startDiff(const ParInfo* par) { return qdsGetParLevel(par) - qdsGetParBlockStartLevel(par); }
int endDiff(const ParInfo* par) { return qdsGetParLevel(par) - qdsGetParBlockEndLevel(par); }

}  // namespace

int TParagraphsList::blockFirstPar(int par, int level) const {
  while (par > 0 && qdsGetParBlockStartLevel(ParAt(par)) >= level) --par;
  return par;
}

int TParagraphsList::blockLastPar(int par, int level) const {
  while (par < Count() - 1 && qdsGetParBlockEndLevel(ParAt(par)) >= level) ++par;
  return par;
}

void TParagraphsList::setCollapsedBit(ParInfo* par, int level, bool collapsed) {
  std::uint64_t mask = collapsedMask(par);
  if (collapsed) mask |= std::uint64_t{1} << level;
  else mask &= ~(std::uint64_t{1} << level);
  setCollapsedMask(par, mask);
}

// The state of the collapsed attribute blocks is followed from the last paragraph before firstPar
// that is shown (its start lies in no collapsed block, so the state after it comes from its own
// attributes). Past the range the walk ends as soon as nothing behind it can change: the
// paragraphs after it keep their hidden flags and only move by the lines shown or hidden (one
// deferred shift). The modification range takes the paragraphs whose display changed: hidden or
// shown, or showing another number of lines.
void TParagraphsList::RefreshHiding(int firstPar, int lastPar) {
  firstPar = std::clamp(firstPar, 0, Count() - 1);
  lastPar = std::clamp(lastPar, firstPar, Count() - 1);
  int from = firstPar - 1;
  while (from > 0 && (ParAt(from)->States & qdpHidden)) --from;
  TqdFoldState fold;
  int running = 0;
  if (from >= 0) {
    fold.ApplyParagraph(ParAt(from));
    running = ParFirstLine(from) + VisibleLinesOf(from);
  } else {
    fold.Apply(*GetStartDynAttrib(ParAt(0)));
  }
  int p = from + 1;
  int oldNext = p < Count() ? ParFirstLine(p) : visibleLineCount_;
  int firstChanged = Count(), lastChanged = -1;
  for (; p < Count(); ++p) {
    ParInfo* par = ParAt(p);
    const int oldFirst = oldNext;
    oldNext = p + 1 < Count() ? ParFirstLine(p + 1) : visibleLineCount_;
    const bool hidden = hiddenByBlocks(par) || fold.Hides(par);
    const bool wasHidden = (par->States & qdpHidden) != 0;
    if (hidden) par->States |= qdpHidden;
    else par->States &= static_cast<std::uint8_t>(~qdpHidden);
    SetParFirstLine(p, running);
    const int lines = VisibleLinesOf(p);
    if (hidden != wasHidden || lines != oldNext - oldFirst) {
      firstChanged = std::min(firstChanged, p);
      lastChanged = p;
    }
    running += lines;
    fold.ApplyParagraph(par);
    // Past the range, the walk ends where no folded block is open and the next paragraph was shown
    // and stays shown: its start lay in no collapsed block before either, so the state behind it
    // comes from its own attributes, as it did. A next paragraph that was hidden proves nothing: a
    // paragraph block may hide it while a folded attribute block that has gone still hides those
    // after it.
    if (p >= lastPar && !fold.Any() && p + 1 < Count()) {
      const ParInfo* next = ParAt(p + 1);
      if (!hiddenByBlocks(next) && !(next->States & qdpHidden)) break;
    }
  }
  const int last = std::min(p, Count() - 1);
  const int delta = running - oldNext;
  if (delta) {
    UpdateLines(last + 1, delta);
    visibleLineCount_ += delta;
    modVisibleLines_ += delta;
  }
  if (lastChanged >= 0) widenMods(firstChanged, 0, lastChanged);
}

// The new block lies outside the blocks that start inside it: at each paragraph its level is one
// more than the number of blocks that began before first and still contain the paragraph, and the
// collapsed bits above that move up by one.
void TParagraphsList::MakeCollapsibleBlock(int first, int last) {
  if (first < 0 || last >= Count() || first >= last) return;
  for (int p = first; p <= last; ++p)
    if (qdsGetParLevel(ParAt(p)) >= qdMaxBlockLevel) return;  // a level of 32 would not fit
  int outer = qdsGetParBlockStartLevel(ParAt(first));
  for (int p = first; p <= last; ++p) {
    ParInfo* par = ParAt(p);
    if (p > first) outer = std::min({outer, qdsGetParBlockEndLevel(ParAt(p - 1)), qdsGetParBlockStartLevel(par)});
    const std::uint64_t mask = collapsedMask(par);
    const std::uint64_t keep = (std::uint64_t{1} << (outer + 1)) - 1;
    const int s = startDiff(par), e = endDiff(par);
    setLevel(par, qdsGetParLevel(par) + 1);
    setCollapsedMask(par, (mask & keep) | ((mask & ~keep) << 1));
    setBlockStart(par, s + (p == first ? 1 : 0));
    setBlockEnd(par, e + (p == last ? 1 : 0));
  }
  ExtendMods(first, 0, last);
  RefreshHiding(first, last);
}

void TParagraphsList::RemoveCollapsibleBlock(int par) {
  if (par < 0 || par >= Count()) return;
  const int level = qdsGetParLevel(ParAt(par));
  if (level <= 0) return;
  const int first = blockFirstPar(par, level);
  const int last = blockLastPar(par, level);
  for (int p = first; p <= last; ++p) {
    ParInfo* record = ParAt(p);
    const int s = startDiff(record), e = endDiff(record);
    // The block itself and those found inside it open; the bits above its level move down.
    const std::uint64_t mask = collapsedMask(record) & ((std::uint64_t{1} << level) - 1);
    setLevel(record, qdsGetParLevel(record) - 1);
    setCollapsedMask(record, mask);
    setBlockStart(record, s - (p == first ? 1 : 0));
    setBlockEnd(record, e - (p == last ? 1 : 0));
  }
  ExtendMods(first, 0, last);
  RefreshHiding(first, last);
}

bool TParagraphsList::CollapseExpandBlock(int par, int level, bool collapse) {
  if (par < 0 || par >= Count() || level < 1 || level > qdsGetParLevel(ParAt(par))) return false;
  // The block's paragraphs from par: on while their end level stays at or above the level.
  int last = par;
  while (last < Count() - 1 && qdsGetParBlockEndLevel(ParAt(last)) >= level && qdsGetParLevel(ParAt(last + 1)) >= level)
    ++last;
  bool changed = false;
  for (int p = par; p <= last; ++p) {
    ParInfo* record = ParAt(p);
    if (qdsGetParCollapsed(record, level) != collapse) {
      setCollapsedBit(record, level, collapse);
      changed = true;
    }
  }
  if (changed) {
    ExtendMods(par, 0, last);
    RefreshHiding(par, last);
  }
  return changed;
}

bool TParagraphsList::CollapseExpandPar(int par, int fromLevel, bool collapse, int toLevel) {
  if (par < 0 || par >= Count()) return false;
  const int top = std::min(toLevel, qdsGetParLevel(ParAt(par)));
  bool changed = false;
  for (int level = std::max(fromLevel, 1); level <= top; ++level)
    changed |= CollapseExpandBlock(blockFirstPar(par, level), level, collapse);
  return changed;
}
