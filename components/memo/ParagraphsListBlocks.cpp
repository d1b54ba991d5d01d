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
  if (mask & 2)
    par->Blocks |= qdbCollapsed;
  else
    par->Blocks &= static_cast<std::uint8_t>(~qdbCollapsed);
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
  if (collapsed)
    mask |= std::uint64_t{1} << level;
  else
    mask &= ~(std::uint64_t{1} << level);
  setCollapsedMask(par, mask);
}

namespace {

// The hiding that collapsed attribute blocks cause (what the paragraph blocks do not explain),
// noted before the blocks change so that it survives.
std::vector<char> attributeHiding(const TParagraphsList* list, int from, int to) {
  std::vector<char> hidden;
  for (int p = from; p <= to; ++p) {
    const ParInfo* par = list->ParAt(p);
    hidden.push_back((par->States & qdpHidden) && !hiddenByBlocks(par));
  }
  return hidden;
}

}  // namespace

// The hidden flags of from .. to again from the blocks (and the noted attribute hiding), their
// first lines, and the later paragraphs' first lines and the visible counts moved by the change.
static void refreshHiding(TParagraphsList* list, int from, int to, const std::vector<char>& attrHidden) {
  const int oldEnd = to + 1 < list->Count() ? list->ParFirstLine(to + 1) : list->VisibleLineCount();
  int running = list->ParFirstLine(from);
  for (int p = from; p <= to; ++p) {
    ParInfo* par = list->ParAt(p);
    if (hiddenByBlocks(par) || attrHidden[static_cast<std::size_t>(p - from)])
      par->States |= qdpHidden;
    else
      par->States &= static_cast<std::uint8_t>(~qdpHidden);
    list->SetParFirstLine(p, running);
    running += list->VisibleLinesOf(p);
  }
  const int delta = running - oldEnd;
  if (delta) {
    list->UpdateLines(to + 1, delta);
    list->SetVisibleLineCount(list->VisibleLineCount() + delta);
    list->SetModVisibleLines(list->ModVisibleLines() + delta);
  }
  list->ExtendMods(from, 0, to);
}

// The new block lies outside the blocks that start inside it: at each paragraph its level is one
// more than the number of blocks that began before first and still contain the paragraph, and the
// collapsed bits above that move up by one.
void TParagraphsList::MakeCollapsibleBlock(int first, int last) {
  if (first < 0 || last >= Count() || first >= last) return;
  for (int p = first; p <= last; ++p)
    if (qdsGetParLevel(ParAt(p)) >= qdMaxBlockLevel) return;  // a level of 32 would not fit
  const std::vector<char> attrHidden = attributeHiding(this, first, last);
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
  refreshHiding(this, first, last, attrHidden);
}

void TParagraphsList::RemoveCollapsibleBlock(int par) {
  if (par < 0 || par >= Count()) return;
  const int level = qdsGetParLevel(ParAt(par));
  if (level <= 0) return;
  const int first = blockFirstPar(par, level);
  const int last = blockLastPar(par, level);
  const std::vector<char> attrHidden = attributeHiding(this, first, last);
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
  refreshHiding(this, first, last, attrHidden);
}

bool TParagraphsList::CollapseExpandBlock(int par, int level, bool collapse) {
  if (par < 0 || par >= Count() || level < 1 || level > qdsGetParLevel(ParAt(par))) return false;
  // The block's paragraphs from par: on while their end level stays at or above the level.
  int last = par;
  while (last < Count() - 1 && qdsGetParBlockEndLevel(ParAt(last)) >= level &&
         qdsGetParLevel(ParAt(last + 1)) >= level)
    ++last;
  const std::vector<char> attrHidden = attributeHiding(this, par, last);
  bool changed = false;
  for (int p = par; p <= last; ++p) {
    ParInfo* record = ParAt(p);
    if (qdsGetParCollapsed(record, level) != collapse) {
      setCollapsedBit(record, level, collapse);
      changed = true;
    }
  }
  if (changed) refreshHiding(this, par, last, attrHidden);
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
