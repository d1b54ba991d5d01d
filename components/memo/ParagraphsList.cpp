// The text store's records, their free routines, the block array and the deferred shifts of
// start positions and first lines. Loading and saving: ParagraphsListStream.cpp; InsertBuf:
// ParagraphsListInsert.cpp; collapsible blocks: ParagraphsListBlocks.cpp; the checker:
// ParagraphsListCheck.cpp.
#include "components/memo/ParagraphsList.h"

#include "components/memo/QuendaNavigatorU.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// TDynArray2 zeroes new records with memset and Add copies them with memcpy, running no
// constructor or destructor, so a member that manages its own memory would break here.
static_assert(std::is_trivially_copyable_v<ParInfo>, "paragraph records are moved as bytes");
static_assert(sizeof(ParInfo) == 32, "32 paragraph records per kilobyte, 1024 per block");

// Recognised by its address: RemoveRef and SetStartDynAttrib neither count nor free it, so
// paragraphs without a start attribute of their own can share it.
DynInfoRec qdDefaultDyn;

// Offset is left out on purpose: it is a text position in a paragraph's attribute array but a
// reference count in a start attribute, and neither is part of the appearance.
bool SameDyn(const DynInfoRec& a, const DynInfoRec& b) {
  return a.Flags == b.Flags && a.Level == b.Level && a.CollapseLevel == b.CollapseLevel &&
         a.CollapseState == b.CollapseState && a.Backgnd == b.Backgnd && a.Foregnd == b.Foregnd &&
         a.Context == b.Context && a.Cursor == b.Cursor &&
         std::memcmp(a.KeyIndex, b.KeyIndex, sizeof a.KeyIndex) == 0 && a.StartLen == b.StartLen &&
         a.StopLen == b.StopLen;
}

// In a start attribute Offset counts the paragraphs that point at the record. When SetDynStyleP
// covers three paragraphs, the two later ones share one record whose count is 2; the second
// release brings it to 0 and deletes it.
void RemoveRef(DynInfoRec* rec) {
  if (!rec || rec == &qdDefaultDyn) return;
  if (--rec->Offset <= 0) delete rec;
}

// ---- Paragraph records ---------------------------------------------------------------------------

ParExtraInfo* SetParExtras(ParInfo* par) {
  if (par->HasExtra()) return par->Extra;
  auto* extra = new ParExtraInfo;
  // The compact length and width are carried over before the record switches to its extension;
  // once qdpHasExtra is set, readers take them from the extension only.
  const int length = par->Compact.Length;
  extra->Length = length;
  LineInfo& line = extra->FirstLineInfo;
  line.Start = 0;
  line.Stop = line.Offset = line.JustifyFrom = length;
  line.Width = line.FullWidth = par->Compact.Width;
  line.SpaceCount = 0;
  // A compact paragraph can only stand for style 0 and attribute index 0 (SetFirstLine refuses
  // anything else), so these zeros lose nothing.
  line.Style = 0;
  line.DynIndex = 0;
  // Without an extension a block start or end counts as a difference of one level; the extension
  // begins with the same values, so the block levels read the same before and after.
  extra->StartLevelDiff = (par->Blocks & qdbStartBlock) ? 1 : 0;
  extra->EndLevelDiff = (par->Blocks & qdbEndBlock) ? 1 : 0;
  par->Extra = extra;
  par->States |= qdpHasExtra;
  return extra;
}

// Changes the stored length only. An extended paragraph keeps its line records as they are, so
// they must be formatted again or adjusted separately.
void SetParLength(ParInfo* par, int length) {
  if (par->HasExtra()) {
    par->Extra->Length = length;
    return;
  }
  // The compact length has 16 bits: 65534 still stays compact, 65535 and above move to an
  // extension.
  if (length < 65535) {
    par->Compact.Length = static_cast<std::uint16_t>(length);
    return;
  }
  // A compact paragraph's only line covers it: so does the line of its new extension.
  ParExtraInfo* extra = SetParExtras(par);
  extra->Length = length;
  extra->FirstLineInfo.Stop = extra->FirstLineInfo.Offset = extra->FirstLineInfo.JustifyFrom = length;
}

// Releases what the record owns: the text only under qdpOwnTextBuffer, one reference to the start
// attribute, and the extension. Pointers and flags are cleared, so a second call finds nothing to
// release. The record itself stays in the array.
void FreeParContents(ParInfo* par) {
  if (par->States & qdpOwnTextBuffer) WideStrDispose(par->Text);
  if (par->HasExtra()) {
    RemoveRef(par->Extra->StartDyn);
    delete par->Extra;
  }
  par->Text = nullptr;
  par->Extra = nullptr;
  par->States &= static_cast<std::uint8_t>(~(qdpOwnTextBuffer | qdpHasExtra));
}

// The first line lives in FirstLineInfo and Lines holds the ones after it, so the count is at
// least 1, even for an empty paragraph.
int GetLineCount(const ParInfo* par) { return par->HasExtra() ? 1 + static_cast<int>(par->Extra->Lines.size()) : 1; }

LineInfo GetFirstLine(const ParInfo* par) {
  if (par->HasExtra()) return par->Extra->FirstLineInfo;
  LineInfo line;
  line.Start = 0;
  line.Stop = line.Offset = line.JustifyFrom = par->Compact.Length;
  line.Width = line.FullWidth = par->Compact.Width;
  return line;
}

// A compact paragraph keeps just the width of its line, so the line must cover the whole text with
// no style, no attribute index and no justified part. The formatter closes a last line with
// JustifyFrom at its stop, which meets that test. A width of 65535 fits; 65536 forces an
// extension. An extended paragraph is not turned back into a compact one.
void SetFirstLine(ParInfo* par, const LineInfo& line) {
  if (!par->HasExtra()) {
    const int length = par->Compact.Length;
    if (line.Start == 0 && line.Stop == length && line.Width >= 0 && line.Width < 65536 && line.JustifyFrom >= length &&
        line.Style == 0 && line.DynIndex == 0) {
      par->Compact.Width = static_cast<std::uint16_t>(line.Width);
      return;
    }
  }
  SetParExtras(par)->FirstLineInfo = line;
}

// The reference points into the extension or at scratch, so it holds only until the lines are
// replaced or scratch is reused. A compact paragraph ignores i; otherwise i must be below
// GetLineCount.
const LineInfo& GetParLine(const ParInfo* par, int i, LineInfo& scratch) {
  if (par->HasExtra()) return i <= 0 ? par->Extra->FirstLineInfo : par->Extra->Lines[static_cast<std::size_t>(i - 1)];
  scratch = GetFirstLine(par);
  return scratch;
}

// Needs at least one line, since lines[0] is read even for a count of 0. The source must not lie
// in the paragraph's own Lines, which are cleared or reassigned here; ReformatParP passes a
// separate list.
void SetParLines(ParInfo* par, const LineInfo* lines, int count) {
  if (count <= 1) {
    if (par->HasExtra()) par->Extra->Lines.clear();
    SetFirstLine(par, lines[0]);
    return;
  }
  ParExtraInfo* extra = SetParExtras(par);
  extra->FirstLineInfo = lines[0];
  extra->Lines.assign(lines + 1, lines + count);
}

int GetDynCount(const ParInfo* par) { return par->HasExtra() ? static_cast<int>(par->Extra->Dyns.size()) : 0; }

void SetDynCount(ParInfo* par, int count) {
  if (count <= 0 && !par->HasExtra()) return;
  SetParExtras(par)->Dyns.resize(static_cast<std::size_t>(std::max(count, 0)));
}

// The pointer goes stale as soon as an attribute is inserted or removed, since the vector may move
// its elements. Null means there are no attributes, so check the count before indexing.
DynInfoRec* GetDynArray(ParInfo* par) {
  return par->HasExtra() && !par->Extra->Dyns.empty() ? par->Extra->Dyns.data() : nullptr;
}

const DynInfoRec* GetDynArray(const ParInfo* par) {
  return par->HasExtra() && !par->Extra->Dyns.empty() ? par->Extra->Dyns.data() : nullptr;
}

void SetParDyns(ParInfo* par, const DynInfoRec* dyns, int count) {
  if (count <= 0) {
    if (par->HasExtra()) par->Extra->Dyns.clear();
    return;
  }
  SetParExtras(par)->Dyns.assign(dyns, dyns + count);
}

// Inserts at the index without sorting. The caller keeps the offsets in order by passing
// DynCountBefore for the record's offset, which puts the new record ahead of one already at that
// offset.
void InsertParDyn(ParInfo* par, int index, const DynInfoRec& rec) {
  std::vector<DynInfoRec>& dyns = SetParExtras(par)->Dyns;
  index = std::clamp(index, 0, static_cast<int>(dyns.size()));
  dyns.insert(dyns.begin() + index, rec);
}

void DeleteParDyn(ParInfo* par, int index) {
  if (!par->HasExtra()) return;
  std::vector<DynInfoRec>& dyns = par->Extra->Dyns;
  if (index >= 0 && index < static_cast<int>(dyns.size())) dyns.erase(dyns.begin() + index);
}

// With attributes at 0, 5, 5 and 9, offset 5 gives 1 and offset 6 gives 3. The result serves both
// as a count and as the index at which to insert.
int DynCountBefore(const ParInfo* par, int offset) {
  if (!par->HasExtra()) return 0;
  const std::vector<DynInfoRec>& dyns = par->Extra->Dyns;
  // Attributes are sorted by offset: the first one at or after offset.
  auto it = std::lower_bound(dyns.begin(), dyns.end(), offset, [](const DynInfoRec& d, int o) { return d.Offset < o; });
  return static_cast<int>(it - dyns.begin());
}

DynInfoRec* GetStartDynAttrib(const ParInfo* par) { return par->HasExtra() ? par->Extra->StartDyn : &qdDefaultDyn; }

// With copy the paragraph gets its own record with a count of 1. Without it the paragraph shares
// rec and raises its count, so rec must then be a heap record whose Offset is that count, starting
// at 0. A null rec means the default.
void SetStartDynAttrib(ParInfo* par, DynInfoRec* rec, bool copy) {
  if (!rec) rec = &qdDefaultDyn;
  // A copy that would look like the default is replaced by the default itself, which can spare the
  // paragraph an extension.
  if (copy && rec != &qdDefaultDyn && SameDyn(*rec, qdDefaultDyn)) rec = &qdDefaultDyn;
  if (rec == &qdDefaultDyn && !par->HasExtra()) return;
  ParExtraInfo* extra = SetParExtras(par);
  DynInfoRec* next;
  if (rec == &qdDefaultDyn) {
    next = rec;
  } else if (copy) {
    next = new DynInfoRec(*rec);
    next->Offset = 1;
  } else {
    next = rec;
    ++next->Offset;
  }
  DynInfoRec* old = extra->StartDyn;
  // The attribute in force at the start decides how the paragraph measures: another one leaves
  // its lines to be formatted again.
  if (!SameDyn(old ? *old : qdDefaultDyn, *next)) par->States &= static_cast<std::uint8_t>(~qdpFormatted);
  extra->StartDyn = next;
  // Released last, because rec may be the record already in place: its count goes from 1 to 2 and
  // back to 1, where releasing first would delete it while it is still needed.
  RemoveRef(old);
}

const DynInfoRec& GetEndDynAttrib(const ParInfo* par) {
  if (par->HasExtra() && !par->Extra->Dyns.empty()) return par->Extra->Dyns.back();
  return *GetStartDynAttrib(par);
}

TQuendaFontStyles GetStartAttrib(const ParInfo* par) { return par->HasExtra() ? par->Extra->FirstLineInfo.Style : 0; }

void SetStartAttrib(ParInfo* par, TQuendaFontStyles style) {
  if (style == 0 && !par->HasExtra()) return;
  SetParExtras(par)->FirstLineInfo.Style = style;
}

TColor qdsGetParForegnd(const ParInfo* par) { return par->HasExtra() ? par->Extra->Foregnd : -1; }
TColor qdsGetParBackgnd(const ParInfo* par) { return par->HasExtra() ? par->Extra->Backgnd : -1; }

// No colour on a compact paragraph is already what the getter reports (-1), so no extension is
// made for it. An extended paragraph stores the value as given, clNone included.
void qdsSetParForegnd(ParInfo* par, TColor color) {
  if ((color == -1 || color == clNone) && !par->HasExtra()) return;
  SetParExtras(par)->Foregnd = color;
}

void qdsSetParBackgnd(ParInfo* par, TColor color) {
  if ((color == -1 || color == clNone) && !par->HasExtra()) return;
  SetParExtras(par)->Backgnd = color;
}

int qdsGetParLevel(const ParInfo* par) { return par->Blocks & qdbLevelMask; }

// Level 1 has its own flag in Blocks. Levels 2 to 33 use bits 0 to 31 of the extension, so a
// compact paragraph can only report level 1 as collapsed.
bool qdsGetParCollapsed(const ParInfo* par, int level) {
  if (level <= 0 || level > 33) return false;
  if (level == 1) return (par->Blocks & qdbCollapsed) != 0;
  return par->HasExtra() && (par->Extra->CollapsedLevels & (1u << (level - 2))) != 0;
}

// The level outside the blocks that open at this paragraph. At level 3 with a StartLevelDiff of 2
// the result is 1, so levels 2 and 3 open here; isFoldingLine walks exactly those.
int qdsGetParBlockStartLevel(const ParInfo* par) {
  const int level = qdsGetParLevel(par);
  if (!(par->Blocks & qdbStartBlock)) return level;
  return level - (par->HasExtra() ? par->Extra->StartLevelDiff : 1);
}

// The level that remains after the blocks ending at this paragraph: level 3 with an EndLevelDiff
// of 1 leaves 2.
int qdsGetParBlockEndLevel(const ParInfo* par) {
  const int level = qdsGetParLevel(par);
  if (!(par->Blocks & qdbEndBlock)) return level;
  return level - (par->HasExtra() ? par->Extra->EndLevelDiff : 1);
}

// ---- Folded attribute blocks ----------------------------------------------------------------------

// An attribute of collapse level c closes the blocks deeper than c; one that opens a block
// (collapsible) sets whether the block of level c is collapsed; others inside a block leave it.
void TqdFoldState::Apply(const DynInfoRec& d) {
  // Bit n of the mask stands for a collapsed block of level n. The limit of 62 keeps the shift by
  // level + 1 within 63, which a 64-bit value allows.
  const int level = std::clamp(DynToCollapseLevel(d), 0, 62);
  if (level == 0) {
    mask_ = 0;
    return;
  }
  // Level 2 gives (1 << 3) - 1 = 7, which keeps bits 0 to 2 and drops the deeper levels.
  mask_ &= (std::uint64_t{1} << (level + 1)) - 1;
  if (d.CollapseState & qddCollapsible) {
    if (d.CollapseState & qddCollapsed) mask_ |= std::uint64_t{1} << level;
    else mask_ &= ~(std::uint64_t{1} << level);
  }
}

// Asks about the state before the paragraph's own attributes are applied; ApplyParagraph has to
// come after, or a paragraph that opens a collapsed block would hide itself.
bool TqdFoldState::Hides(const ParInfo* par) const {
  int lowest = 62;
  const DynInfoRec* dyns = GetDynArray(par);
  // Attributes at offset 0 take effect before the first character and may close blocks there. If
  // only level 2 is collapsed and the paragraph starts with an attribute of level 1, just bits 0
  // and 1 are tested and it stays visible. With no such attribute, a collapsed block of whatever
  // level hides it.
  for (int i = 0; i < GetDynCount(par) && dyns[i].Offset == 0; ++i)
    lowest = std::min(lowest, std::clamp(DynToCollapseLevel(dyns[i]), 0, 62));
  return (mask_ & ((std::uint64_t{1} << (lowest + 1)) - 1)) != 0;
}

void TqdFoldState::ApplyParagraph(const ParInfo* par) {
  const DynInfoRec* dyns = GetDynArray(par);
  for (int i = 0; i < GetDynCount(par); ++i) Apply(dyns[i]);
}

// ---- Columns -----------------------------------------------------------------------------------

namespace {

// A tab goes to the next multiple of tabWidth: with width 4, column 5 leads to 8 and column 8 to
// 12. With a width of 0 or less a tab counts as one column. Style codes take no column when
// codeAware is set.
int nextColumn(int col, char16_t c, int tabWidth, bool codeAware) {
  if (c == 9 && tabWidth > 0) return (col / tabWidth + 1) * tabWidth;
  if (codeAware && IsStyleCode(c)) return col;
  return col + 1;
}

}  // namespace

int OffsetToCol(const ParInfo* par, int offset, int tabWidth, bool codeAware) {
  const int length = GetParLength(par);
  offset = std::clamp(offset, 0, length);
  int col = 0;
  for (int i = 0; i < offset; ++i) col = nextColumn(col, par->Text[i], tabWidth, codeAware);
  return col;
}

// Finds the character that covers the column. A column inside a tab gives the tab's own offset,
// and style codes standing at the column are passed over, since they do not advance it. A column
// past the end gives the length.
int ColToOffset(const ParInfo* par, int col, int tabWidth, bool codeAware) {
  const int length = GetParLength(par);
  int current = 0;
  for (int i = 0; i < length; ++i) {
    const int next = nextColumn(current, par->Text[i], tabWidth, codeAware);
    if (next > col) return i;
    current = next;
  }
  return length;
}

// The columns left over after ColToOffset: column 9 on five plain characters gives 4, and column 3
// inside a leading tab of width 8 gives 3.
int ColToExtra(const ParInfo* par, int col, int tabWidth, bool codeAware) {
  return col - OffsetToCol(par, ColToOffset(par, col, tabWidth, codeAware), tabWidth, codeAware);
}

// ---- TDynArray2 --------------------------------------------------------------------------------

TDynArray2::TDynArray2(int recordSize, int stride) : recordSize_(recordSize), stride_(std::max(stride, recordSize)) {
  if (recordSize_ < 1 || stride_ > BlockBytes) throw EListError("Bad record size");
  // Finds the largest power of two of records that fits a block, so that an index splits into
  // block and place by shift and mask. A stride that is no power of two leaves the end of each
  // block unused.
  shift_ = 0;
  while ((stride_ << (shift_ + 1)) <= BlockBytes) ++shift_;
  perBlock_ = 1 << shift_;
  mask_ = perBlock_ - 1;
}

TDynArray2::~TDynArray2() = default;

void TDynArray2::Publish(TPublisher<TDynArray2>&) {}

void* TDynArray2::GetPointer(int index) const {
  if (index < 0 || index >= count_) throw EListError("List index out of bounds");
  return at(index);
}

void TDynArray2::blocksChanged(int) {}

// Capacity goes in whole blocks and does not fall below one. Growing leaves existing blocks where
// they are, so pointers to records stay valid. Shrinking drops blocks and may cut the count
// without releasing what the records point to.
void TDynArray2::SetCapacity(int n) {
  const int blocks = n <= 0 ? 1 : (n - 1) / perBlock_ + 1;
  const int old = static_cast<int>(blocks_.size());
  if (blocks == old) return;
  if (blocks < old) {
    blocks_.resize(static_cast<std::size_t>(blocks));
  } else {
    // Reserving first means emplace_back has no reallocation to do, which could otherwise throw
    // and lose the new block. The blocks are not zeroed here; SetCount does that record by record.
    blocks_.reserve(static_cast<std::size_t>(blocks));
    for (int b = old; b < blocks; ++b) blocks_.emplace_back(new std::uint64_t[BlockBytes / sizeof(std::uint64_t)]);
  }
  if (count_ > Capacity()) count_ = Capacity();
  blocksChanged(blocks);
}

// Records coming into use are zeroed even when their place was used before. Lowering the count
// releases nothing that the dropped records own, so CleanUp frees the paragraphs' contents first.
void TDynArray2::SetCount(int n) {
  if (n < 0) n = 0;
  if (n > Capacity()) SetCapacity(n);
  for (int i = count_; i < n; ++i) std::memset(at(i), 0, static_cast<std::size_t>(stride_));
  count_ = n;
}

int TDynArray2::Add(const void* record) {
  const int index = count_;
  SetCount(count_ + 1);
  std::memcpy(at(index), record, static_cast<std::size_t>(recordSize_));
  return index;
}

// ---- TLinesList --------------------------------------------------------------------------------

const LineInfo& TLinesList::Get(int i) {
  if (!par_) {
    scratch_ = LineInfo();
    return scratch_;
  }
  // For a compact paragraph the result is scratch_, which the next call overwrites.
  return GetParLine(par_, std::clamp(i, 0, GetLineCount(par_) - 1), scratch_);
}

// ---- TParagraphsList: records and shifts -----------------------------------------------------------

TParagraphsList::TParagraphsList() : TDynArray2(sizeof(ParInfo), sizeof(ParInfo)), ticks_(qdSystemTickCount) {
  SetCapacity(4);
}

TParagraphsList::~TParagraphsList() { CleanUp(); }

// Each block has one shift, so the two arrays must change size together; SetCapacity calls this
// whenever the number of blocks changes.
void TParagraphsList::blocksChanged(int blocks) { shifts_.resize(static_cast<std::size_t>(blocks)); }

// The copy carries real positions instead of stored ones, but its Text and Extra still belong to
// the record in the list and must not be freed through it.
void TParagraphsList::GetItem(int index, ParInfo& par) const {
  par = *getParPointers(index);
  par.StoredStartPos = ParStartPos(index);
  par.StoredFirstLine = ParFirstLine(index);
}

// Expects real positions, as GetItem returns them, and turns them back into stored ones. The
// record is overwritten without releasing its former text or extension.
void TParagraphsList::SetItem(int index, const ParInfo& par) {
  *getParPointers(index) = par;
  SetParStartPos(index, par.StoredStartPos);
  SetParFirstLine(index, par.StoredFirstLine);
}

// Stores the value less the shifts that readers add back. For position 500 in a block shifted by
// 20, at or behind a pending shift of 3, the record holds 477.
void TParagraphsList::SetParStartPos(int index, int value) {
  ParAt(index)->StoredStartPos =
      value - shifts_[static_cast<std::size_t>(blockOf(index))].Chars - (index >= pendingFrom_ ? pendingChars_ : 0);
}

void TParagraphsList::SetParFirstLine(int index, int value) {
  ParAt(index)->StoredFirstLine =
      value - shifts_[static_cast<std::size_t>(blockOf(index))].Lines - (index >= pendingFrom_ ? pendingLines_ : 0);
}

// Whole blocks take the deltas in their shift; the partial blocks at both ends record by record.
void TParagraphsList::addRange(int a, int b, int chars, int lines) {
  while (a < b) {
    const int block = blockOf(a);
    const int blockStart = block * PerBlock();
    const int blockEnd = blockStart + PerBlock();
    // b is exclusive. With 1024 records per block, the range 1000 to 3000 changes 24 records
    // singly, block 1 through its shift, and records 2048 to 2999 singly.
    if (a == blockStart && b >= blockEnd) {
      shifts_[static_cast<std::size_t>(block)].Chars += chars;
      shifts_[static_cast<std::size_t>(block)].Lines += lines;
      a = blockEnd;
      continue;
    }
    const int end = std::min(b, blockEnd);
    for (int i = a; i < end; ++i) {
      ParInfo* par = ParAt(i);
      par->StoredStartPos += chars;
      par->StoredFirstLine += lines;
    }
    a = end;
  }
}

// The pending shift moves to the new edit place: the records between the two places take the
// difference, so that typing at one place costs nothing for the records behind it.
void TParagraphsList::UpdateOffsetsLines(int from, int charDelta, int lineDelta) {
  if (from < 0) from = 0;
  // With no record at or after from there is nothing to move, and the pending shift stays where it
  // was.
  if (from >= Count() || (charDelta == 0 && lineDelta == 0)) return;
  if (pendingChars_ == 0 && pendingLines_ == 0) {
    pendingFrom_ = from;
  } else if (from > pendingFrom_) {
    // Say 5 characters are pending from paragraph 10 and one more is typed ahead of paragraph 14:
    // records 10 to 13 take the 5 for good, and 6 is then pending from 14.
    addRange(pendingFrom_, std::min(from, Count()), pendingChars_, pendingLines_);
  } else if (from < pendingFrom_) {
    // Going back to paragraph 7 instead, records 7 to 9 take -5. With 6 then pending from 7 they
    // net 1, while those from 10 on net 6.
    addRange(from, std::min(pendingFrom_, Count()), -pendingChars_, -pendingLines_);
  }
  pendingFrom_ = from;
  pendingChars_ += charDelta;
  pendingLines_ += lineDelta;
}

void TParagraphsList::moveRecords(int from, int to, int count) {
  if (from == to || count <= 0) return;
  // Stored positions depend on the record's block and on the pending shift, so the real ones are
  // read before the copy and stored anew for the destination.
  auto moveOne = [this](int src, int dst) {
    const int start = ParStartPos(src);
    const int first = ParFirstLine(src);
    *ParAt(dst) = *ParAt(src);
    SetParStartPos(dst, start);
    SetParFirstLine(dst, first);
  };
  // The ranges may overlap: moving down copies from the front and moving up from the back, so no
  // source is overwritten before it is read. Places left behind still hold the old pointers and
  // must be refilled or dropped, not freed.
  if (to < from) {
    for (int i = 0; i < count; ++i) moveOne(from + i, to + i);
  } else {
    for (int i = count - 1; i >= 0; --i) moveOne(from + i, to + i);
  }
}

// From a proportional estimate (the callers' products in 64 bits, so that none overflows), a gallop
// in steps that double, then a binary search between the last two places: the last paragraph
// starting (or whose first line is) at or before the one asked for, as a walk from the estimate
// would find it, in O(log n) reads even where the estimate is far off (paragraphs of very
// different lengths). Never beyond the last paragraph. Paragraph 0 is taken to hold (its start
// position and first line are 0), so it is never read. The values read are those with the deferred
// shifts applied (ParStartPos, ParFirstLine).
template <class AtOrBefore>
int TParagraphsList::lastAtOrBefore(int estimate, AtOrBefore atOrBefore) const {
  const int count = Count();
  auto holds = [&](int index) {
    ++lastLookupReads_;
    return atOrBefore(index);
  };
  estimate = std::clamp(estimate, 0, count - 1);
  // lo holds; hi (count when past the end) does not.
  int lo = 0, hi = count;
  if (estimate == 0 || holds(estimate)) {
    lo = estimate;
    // From estimate 10 with the answer 25, this tests 11, 13, 17, 25 and 41; 41 fails, which
    // leaves 25 to 41 for the binary search. Capping the step at count keeps the doubling from
    // overflowing.
    for (int step = 1;; step = std::min(step * 2, count)) {
      const int next = lo + step;
      if (next >= count) break;
      if (!holds(next)) {
        hi = next;
        break;
      }
      lo = next;
    }
  } else {
    hi = estimate;
    for (int step = 1;; step = std::min(step * 2, count)) {
      const int next = hi - step;
      // Reaching 0 or below ends the search with lo still 0, which is taken to hold.
      if (next <= 0) break;
      if (holds(next)) {
        lo = next;
        break;
      }
      hi = next;
    }
  }
  // lo holds and hi does not throughout, so once they are neighbours lo is the last that holds.
  // This relies on positions that do not decrease from one paragraph to the next.
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (holds(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

// Of 101 paragraphs with 5000 characters, position 2500 starts the search at 100 * 2500 / 5000 =
// 50. A position past the end finds the last paragraph.
int TParagraphsList::ParFromPos(int pos) const {
  lastLookupReads_ = 0;
  const int count = Count();
  if (count <= 1 || charCount_ <= 0 || pos <= 0) return 0;
  return lastAtOrBefore(static_cast<int>(static_cast<std::int64_t>(count - 1) * pos / charCount_),
                        [&](int index) { return ParStartPos(index) <= pos; });
}

int TParagraphsList::ParFromLine(int line, int lines) const {
  lastLookupReads_ = 0;
  const int count = Count();
  if (count <= 1 || lines <= 0 || line <= 0) return 0;
  return lastAtOrBefore(static_cast<int>(static_cast<std::int64_t>(count - 1) * line / lines),
                        [&](int index) { return ParFirstLine(index) <= line; });
}

// True for a paragraph that opens at least one collapsed block, checking just the levels opened
// here.
bool TParagraphsList::isFoldingLine(const ParInfo* par) const {
  if (!(par->Blocks & qdbStartBlock)) return false;
  const int level = qdsGetParLevel(par);
  for (int l = qdsGetParBlockStartLevel(par) + 1; l <= level; ++l)
    if (qdsGetParCollapsed(par, l)) return true;
  return false;
}

int TParagraphsList::VisibleLinesOf(int index) const {
  const ParInfo* par = ParAt(index);
  // Hidden is tested first, so a collapsed block's opening paragraph inside another collapsed
  // block counts 0 lines and not 1.
  if (par->States & qdpHidden) return 0;
  if (isFoldingLine(par)) return 1;
  return GetLineCount(par);
}

// ---- TParagraphsList: whole text -------------------------------------------------------------------

void TParagraphsList::CleanUp() {
  // Must come before SetCount(0), which forgets the records without freeing their text or
  // extensions.
  for (int i = 0; i < Count(); ++i) FreeParContents(ParAt(i));
  for (TextBlock& block : textBlocks_) WideStrDispose(block.Buffer);
  textBlocks_.clear();
  charCount_ = lineCount_ = visibleLineCount_ = 0;
  SetCount(0);
  SetCapacity(4);
  // SetCapacity leaves the first block and its shift in place; the shift is cleared so that it
  // does not carry over into the next text.
  for (Shift& s : shifts_) s = Shift();
  clearPending();
  unformattedTo_ = -1;
}

// An empty text is still one paragraph with one line, so line and paragraph lookups have a record
// to land on.
void TParagraphsList::InitEmpty() {
  CleanUp();
  ParInfo par;
  Add(&par);
  SetParStartPos(0, 0);
  SetParFirstLine(0, 0);
  lineCount_ = visibleLineCount_ = 1;
  editing_ = false;
  firstModLine_ = lineCount_;
  // First at Count() and last at -1 form an empty modification range; widenMods recognises it by
  // last being below first.
  firstModPar_ = Count();
  lastModPar_ = -1;
  modVisibleLines_ = 0;
  lastOkPar_ = -1;
  // The range 0 to 0 marks the single new paragraph as still to be formatted.
  unformattedFrom_ = 0;
  unformattedTo_ = 0;
  allDone_ = false;
}

void TParagraphsList::ExtendMods(int firstPar, int lineInPar, int lastPar) {
  if (Count() == 0) return;
  widenMods(firstPar, lineInPar, lastPar);
  // The mark falls to just before the first changed paragraph: a change from paragraph 7 leaves it
  // at 6 at most, one from 0 at -1. It is not raised here.
  lastOkPar_ = std::min(lastOkPar_, std::clamp(firstPar, 0, Count() - 1) - 1);
}

// The modification range grows; the start/stop parse mark stays (the text did not change).
void TParagraphsList::widenMods(int firstPar, int lineInPar, int lastPar) {
  firstPar = std::clamp(firstPar, 0, Count() - 1);
  lastPar = std::clamp(lastPar, 0, Count() - 1);
  // An empty range starts from beyond the text's end, so that the comparisons below take the new
  // paragraph and line as the first values.
  if (lastModPar_ < firstModPar_) {
    allDoneEnd_ = 0;
    firstModPar_ = Count();
    const int last = Count() - 1;
    firstModLine_ = ParFirstLine(last) + VisibleLinesOf(last);
  }
  if (firstPar < firstModPar_) firstModPar_ = firstPar;
  firstModLine_ = std::min(firstModLine_, ParFirstLine(firstPar) + std::max(lineInPar, 0));
  lastModPar_ = std::max(lastModPar_, lastPar);
  allDone_ = false;
}

void TParagraphsList::CloseMods() {
  firstModLine_ = lineCount_;
  firstModPar_ = Count();
  lastModPar_ = -1;
  modVisibleLines_ = 0;
}

// Clears the flag that FormatParsP checks when not forced and sets the inclusive range to match.
// Line records and counts stay as they are until the formatting runs.
void TParagraphsList::MarkUnformatted() {
  for (int i = 0; i < Count(); ++i) ParAt(i)->States &= static_cast<std::uint8_t>(~qdpFormatted);
  unformattedFrom_ = 0;
  unformattedTo_ = Count() - 1;
}

void TParagraphsList::progressDue(const TqdProgressProc& progress, unsigned interval, std::uint32_t& due, int percent) {
  if (!progress) return;
  const std::uint32_t now = ticks_ ? ticks_() : 0;
  // The signed difference survives the wrap of the 32-bit tick count: now = 5 and due = 0xFFFFFFF0
  // give 21, so the report is due. The caller keeps due between calls.
  if (static_cast<std::int32_t>(now - due) < 0) return;
  due = now + interval;
  progress(percent);
}
