// The memo model's styled ranges, keyword re-application and collapsible blocks.
#include "components/memo/QuendaMemoModel.h"

#include "classlib/core/ScopeExit.h"
#include "components/memo/ParagraphFormat.h"

#include <algorithm>

// Lays an attribute between two navigators, or takes it away when setIt is false, and then
// refreshes hiding. The paragraph numbers are read first, because the styling works on the
// navigators themselves. The refresh goes one paragraph further, as far as there is one.
void TQuendaMemoModel::layAttribute(TQuendaNavigatorU* a, TQuendaNavigatorU* b, const DynInfoRec& attr, bool setIt) {
  const int first = std::min(a->GetParNb(), b->GetParNb());
  const int last = std::max(a->GetParNb(), b->GetParNb());
  SetDynStyleP(Paragraphs(), a, b, attr, true, setIt);
  Paragraphs()->RefreshHiding(first, std::min(last + 1, ParCount() - 1));
}

namespace {

DynInfoRec styledRange(TQuendaFontStyles style, bool flag, int context, int cursor, TColor color1, TColor color2,
                       bool collapsible) {
  DynInfoRec attr;
  // The low six bits carry the font style and 0x40 carries the flag, so style 0x03 with the flag
  // gives 0x43. Higher style bits are cut off, which keeps them from setting the flag by accident.
  attr.Flags = static_cast<std::uint8_t>((style & 0x3F) | (flag ? 0x40 : 0));
  // An entry of -1 stands for no key; SetDynText fills the entries of active attributes the same
  // way.
  for (auto& k : attr.KeyIndex) k = -1;
  attr.CollapseState = collapsible ? qddCollapsible : 0;
  attr.Backgnd = color1;
  attr.Foregnd = color2;
  attr.Context = context;
  attr.Cursor = static_cast<std::int16_t>(cursor);
  return attr;
}

}  // namespace

void TQuendaMemoModel::SetDynStyle(int from, int to, TQuendaFontStyles style, bool flag, int context, int cursor,
                                   TColor color1, TColor color2, bool collapsible) {
  TQuendaNavigatorU* a = work_[1];
  TQuendaNavigatorU* b = work_[2];
  // The bounds may come in either order and may lie outside the text; they are sorted and clamped
  // before the navigator overload does the work.
  a->SetPos(std::clamp(std::min(from, to), 0, CharCount()));
  b->SetPos(std::clamp(std::max(from, to), 0, CharCount()));
  SetDynStyle(a, b, style, flag, context, cursor, color1, color2, collapsible);
  a->Invalidate();
  b->Invalidate();
}

void TQuendaMemoModel::SetDynStyle(TQuendaNavigatorU* nav1, TQuendaNavigatorU* nav2, TQuendaFontStyles style, bool flag,
                                   int context, int cursor, TColor color1, TColor color2, bool collapsible) {
  // Navigators of another memo point into other paragraphs, so the call is ignored for them and
  // for null.
  if (!nav1 || !nav2 || nav1->Memo() != this || nav2->Memo() != this) return;
  // On equal positions nav1 counts as the first, and the next line then picks nav2, so the two
  // roles stay distinct.
  TQuendaNavigatorU* a = nav1->Pos() <= nav2->Pos() ? nav1 : nav2;
  TQuendaNavigatorU* b = a == nav1 ? nav2 : nav1;
  layAttribute(a, b, styledRange(style, flag, context, cursor, color1, color2, collapsible), true);
  InvalidateNavs(Navigators(), a->Pos(), b->GetParNb());
  // This method opens no update of its own. Inside a caller's update the closing work is left to
  // that caller.
  if (UpdateCount() == 0) EndModifications();
}

void TQuendaMemoModel::ClearStyle(int offset) {
  TQuendaNavigatorU* a = work_[1];
  TQuendaNavigatorU* b = work_[2];
  a->SetPos(std::clamp(offset, 0, CharCount()));
  if (!DynIsActive(*a->GetpDynInfo())) return;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  // Collapsed levels are opened before the attribute goes, since the means to expand them would go
  // with it.
  a->ExpandAllLevels();
  // Both navigators start at the offset and move apart to the edges of one attribute run. For a
  // run from 10 to 20 and offset 15, a goes back to 10 and b forward to 20. Without a later
  // change, b goes to the end of the text.
  b->Assign(*a);
  if (a->Pos() > 0) a->BackToDyn(0);
  if (!b->ForwardToDyn(CharCount())) b->SetPos(CharCount());
  if (b->Pos() > a->Pos()) layAttribute(a, b, DynInfoRec(), false);
  InvalidateNavs(Navigators(), a->Pos(), b->GetParNb());
  a->Invalidate();
  b->Invalidate();
}

void TQuendaMemoModel::ClearStyleRange(int from, int to) {
  TQuendaNavigatorU* a = work_[1];
  TQuendaNavigatorU* b = work_[2];
  from = std::clamp(std::min(from, to), 0, CharCount());
  to = std::clamp(std::max(from, to), 0, CharCount());
  if (from == to) return;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  b->SetPos(from);
  // Expands at the start and at the changes found up to the end, before the attributes that hold
  // the collapse state are removed. This walk moves b, so both navigators are placed again
  // afterwards.
  b->ExpandAllLevels();
  while (b->ForwardToDyn(to)) b->ExpandAllLevels();
  a->SetPos(from);
  b->SetPos(to);
  layAttribute(a, b, DynInfoRec(), false);
  InvalidateNavs(Navigators(), from, b->GetParNb());
  a->Invalidate();
  b->Invalidate();
}

void TQuendaMemoModel::ReApplyKeywords() {
  if (loading_) return;
  TParagraphsList* list = Paragraphs();
  for (int p = 0; p < ParCount(); ++p) {
    ParInfo* par = list->ParAt(p);
    // Clearing the three done bits makes the paragraph count as unformatted and unparsed. The
    // attributes dropped next include those set through SetDynStyle, not just those from keywords.
    par->States &= static_cast<std::uint8_t>(~(qdpFormatted | qdpSSDone | qdpKeywDone));
    if (GetDynCount(par) > 0) SetDynCount(par, 0);
    if (GetStartDynAttrib(par) != &qdDefaultDyn) SetStartDynAttrib(par, &qdDefaultDyn, false);
  }
  for (TQuendaNavigatorU* nav : Navigators()) {
    // The position is saved before Invalidate and set again after it, so the navigator is tied to
    // the rebuilt attributes while caret and selection stay where they were.
    const int pos = nav->Pos();
    nav->Invalidate();
    nav->SetPos(pos);
  }
  // Moves the mark in front of paragraph 0, so no paragraph counts as done when Reformat starts.
  list->SetLastOkPar(-1);
  list->RefreshHiding(0, ParCount() - 1);
  Reformat();
}

// ---- Paragraph blocks ----------------------------------------------------------------------------

void TQuendaMemoModel::MakeCollapsibleBlock(int first, int last) {
  first = std::clamp(first, 0, ParCount() - 1);
  last = std::clamp(last, 0, ParCount() - 1);
  // A block needs at least two paragraphs. Bounds in reverse order are ignored, not swapped.
  if (first >= last) return;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  Paragraphs()->MakeCollapsibleBlock(first, last);
}

void TQuendaMemoModel::RemoveCollapsibleBlock(int par) {
  if (par < 0 || par >= ParCount()) return;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  Paragraphs()->RemoveCollapsibleBlock(par);
}

bool TQuendaMemoModel::CollapseBlock(int par, int level) {
  if (par < 0 || par >= ParCount() || level < 1) return false;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  // The result is worked out before the guard ends the update, so repainting sees the paragraphs
  // already folded.
  return Paragraphs()->CollapseExpandPar(par, level, true, level);
}

bool TQuendaMemoModel::ExpandBlock(int par, int level) {
  if (par < 0 || par >= ParCount() || level < 1) return false;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  return Paragraphs()->CollapseExpandPar(par, level, false, level);
}

void TQuendaMemoModel::MakeSelCollapsible() { MakeCollapsibleBlock(selStart_->GetParNb(), selStop_->GetParNb()); }

void TQuendaMemoModel::RemoveSelCollapsible() { RemoveCollapsibleBlock(caret_->GetParNb()); }

bool TQuendaMemoModel::CollapseSel() {
  const int par = caret_->GetParNb();
  const int level = qdsGetParLevel(Paragraphs()->ParAt(par));
  // A paragraph block at the caret goes first, at its deepest level. Attribute blocks are tried
  // just when the paragraph's level is 0.
  if (level > 0) return CollapseBlock(par, level);
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  return caret_->Collapse();
}

bool TQuendaMemoModel::ExpandSel() {
  const int par = caret_->GetParNb();
  const int level = qdsGetParLevel(Paragraphs()->ParAt(par));
  if (level > 0) return ExpandBlock(par, level);
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  return caret_->Expand();
}

// Paragraph blocks from the outside in: at each paragraph the levels opened since the running
// level are collapsed (only the first level unless allLevels). Attribute blocks: each attribute
// that opens a deeper collapse level.
void TQuendaMemoModel::CollapseAll(bool allLevels, bool paragraphs, bool attributes) {
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  if (paragraphs) foldParagraphBlocks(allLevels, true);
  if (attributes && !WordWrap()) {
    // Parsing comes first, because attributes that are not yet laid would be missed by the walk.
    DoDynParse(0, ParCount() - 1, false);
    foldAttributeBlocks(allLevels, true);
  }
}

// Collapsing carries on from the level at which a paragraph's blocks end, expanding from the
// paragraph's own level.
void TQuendaMemoModel::foldParagraphBlocks(bool allLevels, bool collapse) {
  TParagraphsList* list = Paragraphs();
  int running = 0;
  for (int p = 0; p < ParCount(); ++p) {
    int level = qdsGetParLevel(list->ParAt(p));
    // Without allLevels deeper paragraphs count as level 1, so the loop opens or closes the
    // outermost block and leaves inner states alone.
    if (!allLevels && level >= 2) level = 1;
    // Coming from level 0 to a paragraph at level 2 folds level 1 and then level 2, from the
    // outside in. If the running level is already 2, nothing happens.
    for (int l = running + 1; l <= level; ++l) list->CollapseExpandPar(p, l, collapse, l);
    running = collapse ? std::min(qdsGetParBlockEndLevel(list->ParAt(p)), allLevels ? qdMaxBlockLevel : 1) : level;
  }
}

void TQuendaMemoModel::foldAttributeBlocks(bool allLevels, bool collapse) {
  TQuendaNavigatorU* nav = work_[3];
  nav->SetPos(0);
  int running = 0;
  while (nav->NextDyn()) {
    const int level = DynToCollapseLevel(*nav->GetpDynInfo());
    // Acts just where the level rises. Levels 1, 2, 1, 2 fold at the first, second and fourth
    // attribute; without allLevels, at the first one. The running level follows the real level in
    // both cases, so falling back from 2 to 1 is not taken for a new block.
    if (level > running && (allLevels || level == 1)) collapse ? nav->Collapse() : nav->Expand();
    running = level;
  }
  nav->Invalidate();
}

void TQuendaMemoModel::ExpandAll(bool allLevels, bool paragraphs, bool attributes) {
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  if (paragraphs) foldParagraphBlocks(allLevels, false);
  if (attributes && !WordWrap()) foldAttributeBlocks(allLevels, false);
}

std::vector<std::uint8_t> TQuendaMemoModel::GetBlocksStates(int par) {
  std::vector<std::uint8_t> states;
  if (par < 0 || par >= ParCount()) return states;
  const ParInfo* p = Paragraphs()->ParAt(par);
  const int level = qdsGetParLevel(p);
  // Entry i belongs to level i + 1: at level 3 with just the second level collapsed, the result is
  // 0, 1, 0. A paragraph outside blocks and a bad index both give an empty list.
  for (int l = 1; l <= level; ++l) states.push_back(qdsGetParCollapsed(p, l) ? 1 : 0);
  return states;
}
