// The memo model's one replacement path, SetSelTextBuf, and undo and redo over it.
#include "components/memo/QuendaMemoModel.h"

#include "classlib/core/ScopeExit.h"
#include "components/memo/ParagraphFormat.h"
#include "components/memo/QdRoutines.h"
#include "components/memo/QuendaHighlighterU.h"

#include <algorithm>


void TQuendaMemoModel::SetSelTextBuf(const char16_t* text) {
  std::u16string buffer(text ? text : u"");
  if (OnBeforeChange) {
    UnicodeString replaced{std::u16string(buffer)};
    OnBeforeChange(sender_, replaced);
    buffer = replaced.Units();
    const std::size_t nul = buffer.find(char16_t{0});
    if (nul != std::u16string::npos) buffer.resize(nul);
  }
  DoNotify(TqdEvents{qdeBeforeChange});

  normalizeSelection();
  const int span = selStop_->Pos() - selStart_->Pos();
  selLength_ = selLength_ < 0 ? -span : span;
  if (span == 0 && buffer.empty() && !columnBlock_) return;

  if (columnBlock_) {
    deleteColumnBlock();
    if (buffer.empty()) return;
  }
  replace(buffer.c_str());
}

void TQuendaMemoModel::normalizeSelection() {
  for (TQuendaNavigatorU* nav : {selStart_, selStop_}) {
    const int length = GetParLength(nav->GetPar());
    if (nav->GetOffset() > length) nav->setParOffset(length);
  }
}

// Each row of the block is deleted by a nested replacement, inside one update.
void TQuendaMemoModel::deleteColumnBlock() {
  const TRect block = GetColumnBlockXY();
  columnBlock_ = false;
  BeginUpdate();
  TScopeExit end([this] { EndUpdate(); });
  for (int p = block.Top; p <= block.Bottom && p < ParCount(); ++p) {
    const ParInfo* par = Paragraphs()->getParPointers(p);
    const int start = Paragraphs()->ParStartPos(p);
    const int a = ColToOffset(par, block.Left, tabColumns(), StaticFormat());
    const int b = ColToOffset(par, block.Right, tabColumns(), StaticFormat());
    Select(start + a, start + b);
    if (b > a) SetSelTextBuf(nullptr);
  }
}

void TQuendaMemoModel::replace(const char16_t* text) {
  TParagraphsList* list = Paragraphs();
  setPendingSpaces(0);
  modified_ = true;
  rememberedX_ = INT32_MIN;
  const int startPos = selStart_->Pos();
  const int stopPos = selStop_->Pos();
  const int startPar = selStart_->GetParNb();
  const int stopPar = selStop_->GetParNb();
  const DynInfoRec oldAttr = *selStart_->GetpDynInfo();
  // The attribute of the text after the replaced range.
  TQuendaNavigatorU* after = work_[3];
  after->Assign(*selStop_);
  after->RightOfDyn();
  const DynInfoRec afterAttr = *after->GetpDynInfo();
  after->Invalidate();
  if (WidestPar() >= 0) {
    const int firstLine = list->ParFirstLine(startPar);
    const int lastLine = list->ParFirstLine(stopPar) + GetLineCount(list->ParAt(stopPar)) - 1;
    if (WidestPar() >= firstLine && WidestPar() <= lastLine) widestTouched_ = true;
  }

  const bool recording = !undoInProgress_ && !loading_ && undo_.MaxLevel() != 0;
  std::u16string removed;
  std::u16string blanksBefore;  // what dropping trailing blanks may take before the start
  const bool discard = HasOption(qdoDiscardTrailingSpaces) && !undoInProgress_;
  if (recording) {
    removed = GetTextPart(startPos, stopPos).Units();
    if (discard) {
      const ParInfo* par = selStart_->GetPar();
      int o = selStart_->GetOffset();
      while (o > 0 && qdIsBlank(par->Text[o - 1])) --o;
      blanksBefore.assign(par->Text ? par->Text + o : u"", static_cast<std::size_t>(selStart_->GetOffset() - o));
    }
  }

  // The splice. Undo and redo put back exactly what a record holds: no codes restored, no blanks
  // dropped.
  int charDelta = 0, lineDelta = 0;  // the line change is EndModifications' own count
  bool dynsChanged = false;
  raiseUpdateCount();
  {
    TScopeExit lower([this] { lowerUpdateCount(); });
    list->InsertBuf(text, selStart_, selStop_, discard, !removingCodes_ && !undoInProgress_, charDelta, lineDelta,
                    dynsChanged);
  }
  const int newStart = selStart_->Pos();
  const int newStop = selStop_->Pos();
  // An attribute the splice moved onto a paragraph's start can end a collapsed block there.
  list->RefreshHiding(selStart_->GetParNb(), std::min(selStop_->GetParNb() + 1, ParCount() - 1));

  // Undo: the record's stop is where the inserted text ends now; blanks dropped before the start
  // belong to the removed text.
  int recordIndex = -1;
  if (recording) {
    int recStart = startPos;
    if (newStart < startPos) {
      const std::size_t lost = static_cast<std::size_t>(startPos - newStart);
      removed.insert(0, blanksBefore.substr(blanksBefore.size() - std::min(lost, blanksBefore.size())));
      recStart = newStart;
    }
    recordUndo(recStart, stopPos, startPos == stopPos && newStart == startPos, std::move(removed), recordIndex);
    if (recordIndex >= 0) undo_.SetStop(recordIndex, newStop);
  }

  if (UpdateCount() > 0) selStart_->GetPar()->States &= static_cast<std::uint8_t>(~qdpFormatted);
  moveRegisteredNavs(std::min(startPos, newStart), stopPos, charDelta);

  bool needParse = true;
  const int parseFrom = repairAttributes(oldAttr, afterAttr, dynsChanged, needParse);
  const int firstPar = selStart_->GetParNb();
  const int lastPar = selStop_->GetParNb();
  ParInfo* first = list->ParAt(firstPar);
  if (first->States & qdpParseAll) {
    first->States &= static_cast<std::uint8_t>(~qdpParseAll);
    needParse = true;
  }
  reparse(std::min(firstPar, GetParFromOffset(parseFrom)), lastPar, needParse, std::min(parseFrom, selStart_->Pos()));

  selLength_ = 0;
  columnBlock_ = false;
  if (removingCodes_) return;
  const int endPos = selStop_->Pos();
  if (StaticFormat() && optimizeCodes_ && !undoInProgress_) {
    TQuendaNavigatorU end(this);
    end.SetPos(endPos);
    int group = recordIndex >= 0 ? undo_.Get(recordIndex).Group : 0;
    const int count = undo_.Count();
    removeCodePairs(firstPar, lastPar, group);
    // Removals join the replacement's undo record in one group.
    if (recordIndex >= 0 && undo_.Count() > count && group == 0) {
      group = lastGroup_ = lastGroup_ == INT32_MAX ? 1 : lastGroup_ + 1;
      for (int i = recordIndex; i < undo_.Count(); ++i) undo_.SetGroup(i, group);
    }
    Select(end.Pos(), end.Pos());
  } else {
    Select(endPos, endPos);
  }
  caret_ = selStart_;
  if (UpdateCount() == 0) EndModifications();
}

void TQuendaMemoModel::recordUndo(int startPos, int stopPos, bool insertion, std::u16string removed, int& recordIndex) {
  undo_.DropRedo();
  const int group = currentGroup();
  if (insertion && undo_.Level() > 0 && !noMerge_) {
    const TqdUndoRecord& newest = undo_.Get(undo_.Level() - 1);
    if (newest.Stop == startPos && newest.Stop != newest.Start && newest.Group == group) {
      recordIndex = undo_.Level() - 1;
      noMerge_ = false;
      return;
    }
  }
  noMerge_ = false;
  TqdUndoRecord record;
  record.Start = startPos;
  record.Stop = stopPos;
  record.Group = group;
  record.Text = std::move(removed);
  recordIndex = undo_.Add(std::move(record));
}

// Registered navigators other than the selection's follow the change: those behind the removed
// range move by the change (their paragraph found again from the position), those inside it go
// to the start, or are freed when they die with their text.
void TQuendaMemoModel::moveRegisteredNavs(int startPos, int stopPos, int charDelta) {
  std::vector<TQuendaNavigatorU*> navs = Navigators();
  std::vector<TQuendaNavigatorU*> doomed;
  for (TQuendaNavigatorU* nav : navs) {
    if (nav == selStart_ || nav == selStop_) continue;
    const int pos = nav->Pos();
    if (pos < startPos) continue;
    if (pos >= stopPos && (pos > startPos || stopPos > startPos)) {
      nav->Invalidate();
      nav->SetPos(std::max(pos + charDelta, startPos));
    } else if (pos == startPos) {
      nav->Invalidate();
      nav->SetPos(startPos);
    } else if (nav->FreeWithText) {
      doomed.push_back(nav);
    } else {
      nav->Invalidate();
      nav->SetPos(startPos);
    }
  }
  for (TQuendaNavigatorU* nav : doomed) delete nav;
}

// The attributes around the splice, work navigators 1 and 2 at the start and the end of the
// inserted text. An active attribute in force at the start gives the inserted text no styled range,
// and the text after it keeps the attribute it had before the splice (afterAttr): so a range that
// went on past the replaced text goes on after it, and one that ended inside it is not carried
// further. A start/stop key's closing attribute moves up to the end when within the key's length,
// and a start/stop key's range is parsed again from where its key may begin. Returns where
// re-parsing starts.
int TQuendaMemoModel::repairAttributes(const DynInfoRec& oldAttr, const DynInfoRec& afterAttr, bool dynsChanged,
                                       bool& reparse) {
  TQuendaNavigatorU* a = work_[1];
  TQuendaNavigatorU* b = work_[2];
  a->Assign(*selStart_);
  b->Assign(*selStop_);
  const int start = a->Pos();
  const int end = b->Pos();
  const DynInfoRec newAttr = *a->GetpDynInfo();
  const bool newKeyed = (newAttr.Flags & 0x40) != 0;
  int parseFrom = start;
  if (newKeyed) {
    const int level = std::clamp(DynToLevel(newAttr), 0, 15);
    if (newAttr.KeyIndex[level] == -1) {
      // Back on the record that closed the range, when a key the edit can reach might end there:
      // behind a record further back lies only text parsed already, and walking to it would make a
      // keystroke cost as much as the distance to the text's previous keyword.
      if (a->BackToDyn(std::max(0, start - longestKey() - 1))) lowerFirstModified(a);
    } else {
      while (a->BackToDyn(std::max(0, start - newAttr.StartLen))) {
        lowerFirstModified(a);
        if (DynToLevel(*a->GetpDynInfo()) < 0) break;
      }
    }
    parseFrom = std::min(a->Pos(), start);
  } else if (!dynsChanged && DynIsActive(newAttr)) {
    reparse = false;
  }
  if (dynsChanged && DynIsActive(newAttr) && !newKeyed && end > start) {
    a->Assign(*selStart_);
    layAttribute(a, b, DynInfoRec(), false);
  }
  if (dynsChanged) {
    a->Invalidate();
    a->SetPos(end);
    a->RightOfDyn();
    const DynInfoRec now = *a->GetpDynInfo();
    const int next = nextAttributeStart(end);
    b->Invalidate();
    b->SetPos(next);
    if (next > end && (afterAttr.Flags & 0x40) == 0 && (DynIsActive(afterAttr) || DynIsActive(now)) &&
        !SameDyn(now, afterAttr)) {
      a->Invalidate();
      a->SetPos(end);
      layAttribute(a, b, afterAttr, DynIsActive(afterAttr));
    } else if (DynIsActive(oldAttr) && (oldAttr.Flags & 0x40) != 0 && next > end && next < CharCount() &&
               next - end <= oldAttr.StopLen) {
      b->RightOfDyn();
      const DynInfoRec closing = *b->GetpDynInfo();
      a->Invalidate();
      a->SetPos(end);
      layAttribute(a, b, closing, true);
    }
  }
  if (dynsChanged) InvalidateNavs(Navigators(), start, selStop_->GetParNb());
  a->Invalidate();
  b->Invalidate();
  return parseFrom;
}

int TQuendaMemoModel::longestKey() {
  TStartStopKeyList* pairs = StartStopKeys();
  return std::max({Keywords()->MaxLength(), pairs->MaxStartLen(), pairs->MaxStopLen()});
}

int TQuendaMemoModel::nextAttributeStart(int pos) {
  TQuendaNavigatorU* c = work_[3];
  c->Invalidate();
  c->SetPos(pos);
  int found = CharCount();
  while (c->NextDyn()) {
    if (c->Pos() > pos) {
      found = c->Pos();
      break;
    }
  }
  c->Invalidate();
  return found;
}

// The first changed line (and paragraph) of the store no later than the navigator's line.
void TQuendaMemoModel::lowerFirstModified(TQuendaNavigatorU* nav) {
  TParagraphsList* list = Paragraphs();
  const int par = nav->GetParNb();
  const int line = list->ParFirstLine(par);
  if (line < list->FirstModLine()) list->SetFirstModLine(line);
  if (par < list->FirstModPar()) list->SetFirstModPar(par);
}

void TQuendaMemoModel::reparse(int startPar, int lastPar, bool needed, int fromPos) {
  if (!needed) return;
  TParagraphsList* list = Paragraphs();
  ParInfo* par = list->ParAt(startPar);
  if (OnParse) {
    raiseUpdateCount();
    TScopeExit lower([this] { lowerUpdateCount(); });
    par->States &= static_cast<std::uint8_t>(~qdpFormatted);
    OnParse(sender_, selStop_->Pos());
  }
  if (UpdateCount() > 0) {
    for (int p = startPar; p <= lastPar; ++p)
      list->ParAt(p)->States &= static_cast<std::uint8_t>(~(qdpSSDone | qdpKeywDone));
    return;
  }
  // The parse may open folded blocks (a highlighter's range), whose update bracket must not end the
  // replacement's modification in the middle: it ends once, when the replacement is done.
  raiseUpdateCount();
  TScopeExit lower([this] { lowerUpdateCount(); });
  TQuendaNavigatorU* a = work_[1];
  TQuendaNavigatorU* b = work_[2];
  if (par->States & qdpSSDone) {
    a->Invalidate();
    a->SetPos(fromPos);
    b->Assign(*selStop_);
    // The highlighter learns the range and the two key lists' sizes first (it may widen the range).
    if (TQuendaHighlighterU* highlighter = Highlighter())
      highlighter->FixRange(a, b, Keywords()->Count(), StartStopKeys()->Count());
    DynInfoRec endAttr;
    ApplyStartStopKeyListP(a, b, endAttr);
  }
  if (list->ParAt(startPar)->States & qdpKeywDone) {
    a->Invalidate();
    a->SetPos(fromPos);
    b->Assign(*selStop_);
    ApplyKeywordsListP(a, b);
    list->ParAt(startPar)->States |= qdpKeywDone;
  }
  a->Invalidate();
  b->Invalidate();
  InvalidateNavs(Navigators(), list->ParStartPos(startPar), lastPar);
}

// A style code followed, with only other codes between, by the same code cancels with it: both go,
// by nested replacements that neither restore codes nor look for pairs again.
void TQuendaMemoModel::removeCodePairs(int firstPar, int lastPar, int group) {
  (void)group;
  removingCodes_ = true;
  TScopeExit clear([this] { removingCodes_ = false; });
  TParagraphsList* list = Paragraphs();
  lastPar = std::min(lastPar, ParCount() - 1);
  for (int p = firstPar; p <= lastPar; ++p) {
    bool again = true;
    while (again) {
      again = false;
      const ParInfo* par = list->ParAt(p);
      const int length = GetParLength(par);
      for (int i = 0; i < length && !again; ++i) {
        if (!IsStyleCode(par->Text[i])) continue;
        for (int j = i + 1; j < length && IsStyleCode(par->Text[j]); ++j) {
          if (par->Text[j] != par->Text[i]) continue;
          const int start = list->ParStartPos(p);
          Select(start + j, start + j + 1);
          replace(nullptr);
          Select(start + i, start + i + 1);
          replace(nullptr);
          again = true;
          break;
        }
      }
    }
  }
}

void TQuendaMemoModel::SetSelAttrib(char16_t code) {
  if (!StaticFormat()) return;
  const int from = SelFrom(), to = SelTo();
  const bool caretAtStart = caret_ == selStart_;
  const bool empty = from == to;
  std::u16string text(1, code);
  text += GetTextPart(from, to).Units();
  text += code;
  removingCodes_ = true;
  {
    TScopeExit clear([this] { removingCodes_ = false; });
    BeginUpdate();
    TScopeExit end([this] { EndUpdate(); });
    Select(from, to);
    replace(text.c_str());
  }
  if (empty) Select(from + 1, from + 1);
  else if (caretAtStart) Select(to + 1, from + 1);
  else Select(from + 1, to + 1);
}

// ---- Undo ------------------------------------------------------------------------------------

// The swap record's stop is where the replacement's text ends, which may differ from the start plus
// the text's length (breaks read as CR LF).
int TQuendaMemoModel::swapRecord(int index) {
  const TqdUndoRecord record = undo_.Get(index);
  Select(record.Start, record.Stop);
  normalizeSelection();
  TqdUndoRecord swap;
  swap.Start = SelFrom();
  swap.Group = record.Group;
  swap.Text = GetTextPart(SelFrom(), SelTo()).Units();
  columnBlock_ = false;
  SetSelTextBuf(record.Text.c_str());
  swap.Stop = std::max(selStop_->Pos(), swap.Start);
  undo_.Put(index, std::move(swap));
  return record.Group;
}

void TQuendaMemoModel::Undo() {
  if (undo_.Level() <= 0) return;
  undoInProgress_ = true;
  BeginUpdate();
  TScopeExit end([this] {
    EndUpdate();
    undoInProgress_ = false;
  });
  while (undo_.Level() > 0) {
    undo_.SetLevel(undo_.Level() - 1);
    const int group = swapRecord(undo_.Level());
    if (!(undo_.Level() > 0 && group != 0 && undo_.Get(undo_.Level() - 1).Group == group)) break;
  }
}

void TQuendaMemoModel::Redo() {
  if (undo_.Level() >= undo_.Count()) return;
  undoInProgress_ = true;
  BeginUpdate();
  TScopeExit end([this] {
    EndUpdate();
    undoInProgress_ = false;
  });
  while (undo_.Level() < undo_.Count()) {
    const int group = swapRecord(undo_.Level());
    undo_.SetLevel(undo_.Level() + 1);
    if (!(undo_.Level() < undo_.Count() && group != 0 && undo_.Get(undo_.Level()).Group == group)) break;
  }
}

void TQuendaMemoModel::LoadUndo(TStream* stream) {
  undo_.Load(stream);
  lastGroup_ = std::max(lastGroup_, undo_.MaxGroup());
  noMerge_ = true;
}
