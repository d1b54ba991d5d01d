// The memo's text store: TParagraphsList, an array of paragraph records (ParInfo) in fixed
// 32768-byte blocks over TDynArray2, each pointing at its 16-bit characters; display lines
// (LineInfo), dynamic attributes (DynInfoRec) and collapsible blocks per paragraph; stream loading
// and saving; and InsertBuf, the one splice every edit goes through.
//
// Text. Within a paragraph the characters 1-4 and 21 are style codes (zero-width toggles of a
// style bit, see XORStyleCode) and 9 is a tab; 10 and 13 never occur (they separate paragraphs)
// and 0 ends the stored characters. A position is an absolute index over the whole text in which
// every paragraph break counts 2: paragraph p covers StartPos(p) .. StartPos(p) + length + 1.
//
// Offsets and line numbers of later paragraphs. An edit shifts the start position and first line
// of every later paragraph. The list defers that shift: it keeps one pending shift from a
// paragraph on and per-block shifts, adds them when a value is read, and folds them into the
// records only between successive edit places. So read StartPos and FirstLine through
// ParStartPos/ParFirstLine (never the stored fields of a record), and every value read is the
// one the plain linear update would have written.
//
// Records never move when the array grows, but InsertBuf moves the records behind an edit when
// the paragraph count changes: hold a paragraph by its index (navigators do), not by its record.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Colors.h"
#include "classlib/core/TypInfo.h"
#include "components/memo/QdRoutines.h"
#include "components/memo/QuendaTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TQuendaNavigatorU;
class TQuendaMemoCore;

// ---- Records -----------------------------------------------------------------------------------

// TParState: a paragraph's state bits.
enum : std::uint8_t {
  qdpHasExtra = 0x01,       // the extension record exists
  qdpOwnTextBuffer = 0x02,  // Text is an allocation of its own, not a slice of a load buffer
  qdpFormatted = 0x04,      // the lines are valid
  qdpSSDone = 0x08,         // start/stop keys applied
  qdpKeywDone = 0x10,       // keywords applied
  qdpParseAll = 0x20,
  qdpNoWrap = 0x40,
  qdpHidden = 0x80  // inside a collapsed block: no visible lines
};

// TBlockState: the nesting level of collapsible blocks (bits 0-4, 0 to 31) and their marks.
enum : std::uint8_t {
  qdbLevel1 = 0x01,
  qdbLevel2 = 0x02,
  qdbLevel4 = 0x04,
  qdbLevel8 = 0x08,
  qdbLevel16 = 0x10,
  qdbLevelMask = 0x1F,
  qdbCollapsed = 0x20,  // the level-1 block is collapsed
  qdbEndBlock = 0x40,   // blocks end in this paragraph (EndLevelDiff of them)
  qdbStartBlock = 0x80  // blocks start in this paragraph (StartLevelDiff of them)
};
inline constexpr int qdMaxBlockLevel = 31;

// dInfoCollpsState of an attribute.
enum : std::uint8_t { qddCollapsible = 0x01, qddCollapsed = 0x02 };

// One dynamic attribute: a styled range from Offset on, until the paragraph's next attribute
// (or into later paragraphs through their start attribute). In a shared start record (a
// paragraph's StartDyn) Offset is the reference count instead.
struct DynInfoRec {
  std::int32_t Offset = 0;
  std::uint8_t Flags = 0;  // bits 0-5 the style; bit 7 active (context, collapse level); 6+7 level
  std::int8_t Level = 0;
  std::int8_t CollapseLevel = 0;
  std::uint8_t CollapseState = 0;  // qddCollapsible, qddCollapsed
  TColor Backgnd = 0;
  TColor Foregnd = 0;
  std::int32_t Context = 0;
  std::int16_t Cursor = 0;
  std::int16_t KeyIndex[16] = {};  // per level: keyword index, or start/stop pair - 32768; -1 none
  std::uint16_t StartLen = 0;
  std::uint16_t StopLen = 0;
};

inline bool DynIsActive(const DynInfoRec& d) { return (d.Flags & 0x80) != 0; }
// The nesting level when flags bits 6 and 7 are both set, else -1.
inline int DynToLevel(const DynInfoRec& d) { return (d.Flags & 0xC0) == 0xC0 ? d.Level : -1; }
inline int DynToCollapseLevel(const DynInfoRec& d) { return DynIsActive(d) ? d.CollapseLevel : 0; }
inline int DynToContext(const DynInfoRec& d) { return DynIsActive(d) ? d.Context : 0; }
// The same appearance and meaning (every field but Offset).
bool SameDyn(const DynInfoRec& a, const DynInfoRec& b);

// The start attribute of every paragraph that has none of its own: all zero, never freed.
extern DynInfoRec qdDefaultDyn;
// Drops one reference to a shared start record, freeing it at zero (never the default record).
void RemoveRef(DynInfoRec* rec);

// One display line of a paragraph.
struct LineInfo {
  std::int32_t Start = 0;        // offset of the line's first character in the paragraph
  std::int32_t Stop = 0;         // offset after its last character (the next line starts here)
  std::int32_t Width = 0;        // pixel width without the trailing blanks
  std::int32_t FullWidth = 0;    // pixel width with the trailing blanks that end the line
  std::int32_t Offset = 0;       // the paragraph length where the store builds a first line
  std::int32_t SpaceCount = 0;   // inner blanks a justified line widens
  std::int32_t JustifyFrom = 0;  // offset from which blanks are widened
  std::int32_t DynIndex = 0;     // index of the first attribute starting at or after Start
  std::uint8_t Style = 0;        // TQuendaFontStyles in force at Start
  std::uint8_t Reserved = 0;
};

// A paragraph's extension, made by SetParExtras when a value does not fit the compact record.
struct ParExtraInfo {
  TColor Foregnd = -1;
  TColor Backgnd = -1;
  std::int32_t Length = 0;
  LineInfo FirstLineInfo;
  DynInfoRec* StartDyn = &qdDefaultDyn;  // the attribute in force at the start (shared)
  std::vector<LineInfo> Lines;           // lines 2 to n
  std::vector<DynInfoRec> Dyns;          // the attributes in offset order
  std::uint32_t CollapsedLevels = 0;     // bit k: the containing block of level k + 2 is collapsed
  std::uint8_t StartLevelDiff = 0;       // blocks starting here
  std::uint8_t EndLevelDiff = 0;         // blocks ending here
};

// One paragraph. Without qdpHasExtra, Compact holds the length (below 65535) and the width of the
// only line; with it, Extra points at the extension.
struct ParInfo {
  char16_t* Text = nullptr;          // the characters and a 0; null for an empty paragraph without buffer
  std::int32_t StoredStartPos = 0;   // read through TParagraphsList::ParStartPos
  std::int32_t StoredFirstLine = 0;  // read through TParagraphsList::ParFirstLine
  std::uint8_t States = 0;
  std::uint8_t Blocks = 0;
  union {
    struct {
      std::uint16_t Length;
      std::uint16_t Width;
    } Compact;
    ParExtraInfo* Extra;
  };
  ParInfo() : Extra(nullptr) {}
  bool HasExtra() const { return (States & qdpHasExtra) != 0; }
};

// ---- Free routines on a paragraph record ----------------------------------------------------

inline int GetParLength(const ParInfo* par) { return par->HasExtra() ? par->Extra->Length : par->Compact.Length; }
// Sets the stored length (the extension is made for 65535 and more).
void SetParLength(ParInfo* par, int length);
// Makes the extension from the compact form (once); returns it.
ParExtraInfo* SetParExtras(ParInfo* par);
// Frees the paragraph's own text buffer, its extension and its start attribute reference.
void FreeParContents(ParInfo* par);

int GetLineCount(const ParInfo* par);
LineInfo GetFirstLine(const ParInfo* par);
// Stores the first line; a compact paragraph stays compact when only the width needs keeping.
void SetFirstLine(ParInfo* par, const LineInfo& line);
// Line i (0 .. GetLineCount - 1); for a compact paragraph built into scratch.
const LineInfo& GetParLine(const ParInfo* par, int i, LineInfo& scratch);
// Replaces the lines (at least one) of the paragraph.
void SetParLines(ParInfo* par, const LineInfo* lines, int count);

int GetDynCount(const ParInfo* par);
// Grows (with default records) or shrinks the attribute array.
void SetDynCount(ParInfo* par, int count);
// The attributes (null when there are none).
DynInfoRec* GetDynArray(ParInfo* par);
const DynInfoRec* GetDynArray(const ParInfo* par);
void SetParDyns(ParInfo* par, const DynInfoRec* dyns, int count);
// Inserts a copy of rec at index (its Offset as given), or removes attribute index.
void InsertParDyn(ParInfo* par, int index, const DynInfoRec& rec);
void DeleteParDyn(ParInfo* par, int index);
// The number of attributes that start before offset (DynNb of a position there).
int DynCountBefore(const ParInfo* par, int offset);

DynInfoRec* GetStartDynAttrib(const ParInfo* par);
// Sets the start attribute: with copy a new reference-counted copy of rec, else rec itself gains a
// reference (it must be a shared start record or the default). The old one is released.
void SetStartDynAttrib(ParInfo* par, DynInfoRec* rec, bool copy);
// The attribute in force after the last character of the paragraph.
const DynInfoRec& GetEndDynAttrib(const ParInfo* par);
TQuendaFontStyles GetStartAttrib(const ParInfo* par);
void SetStartAttrib(ParInfo* par, TQuendaFontStyles style);

TColor qdsGetParForegnd(const ParInfo* par);
void qdsSetParForegnd(ParInfo* par, TColor color);
TColor qdsGetParBackgnd(const ParInfo* par);
void qdsSetParBackgnd(ParInfo* par, TColor color);

// Collapsible blocks: the level (number of blocks containing the paragraph), whether the block of
// a level is collapsed (level 0 false, 1 the qdbCollapsed bit, 2 to 33 CollapsedLevels), and the
// level before the paragraph's own starting blocks and after its ending blocks.
int qdsGetParLevel(const ParInfo* par);
bool qdsGetParCollapsed(const ParInfo* par, int level);
int qdsGetParBlockStartLevel(const ParInfo* par);
int qdsGetParBlockEndLevel(const ParInfo* par);

// Columns: OffsetToCol counts columns from the paragraph start (a tab moves to the next multiple
// of tabWidth, or counts 1 when tabWidth is 0; with codeAware style codes count nothing);
// ColToOffset gives the offset of the first character whose column would pass col (at most the
// length); ColToExtra the columns col lies beyond that offset's column.
int OffsetToCol(const ParInfo* par, int offset, int tabWidth, bool codeAware);
int ColToOffset(const ParInfo* par, int col, int tabWidth, bool codeAware);
int ColToExtra(const ParInfo* par, int col, int tabWidth, bool codeAware);

// The collapsed attribute blocks in force as attributes are met in text order: a paragraph whose
// start lies inside one (that began before it) is hidden.
class TqdFoldState {
public:
  // Starts from an attribute in force (a paragraph's start attribute).
  void Apply(const DynInfoRec& d);
  // Whether the blocks open at the paragraph's start hide it: a block collapsed before it and not
  // closed by the attributes at its offset 0.
  bool Hides(const ParInfo* par) const;
  // Goes over all the paragraph's attributes.
  void ApplyParagraph(const ParInfo* par);
  bool Any() const { return mask_ != 0; }

private:
  std::uint64_t mask_ = 0;  // bit c: the block of collapse level c is collapsed
};

// Forgets the cached line and attribute indices of every navigator with a known paragraph whose
// position is at or after fromPos and whose paragraph index is at or before toPar.
void InvalidateNavs(const std::vector<TQuendaNavigatorU*>& navigators, int fromPos, int toPar);

// ---- TDynArray2 --------------------------------------------------------------------------------

// A growable array of fixed-size records in blocks of 32768 bytes, so that records never move
// when the array grows. Record i lies in block i / PerBlock at (i % PerBlock) * stride, PerBlock
// being the largest power of two of strides that fits a block (32768 / stride for the memo's
// strides of 32 and 64 bytes). Records are raw bytes (trivially copyable types only); new records
// are zeroed.
class TDynArray2 : public TPersistent {
  KESTRUM_CLASS(TDynArray2, TPersistent)

public:
  static constexpr int BlockBytes = 32768;

  TDynArray2(int recordSize, int stride);
  ~TDynArray2() override;

  // The address of record index; outside 0 .. Count-1: EListError "List index out of bounds".
  void* GetPointer(int index) const;
  // Capacity becomes ((n - 1) / PerBlock + 1) whole blocks (at least one).
  void SetCapacity(int n);
  int Capacity() const { return static_cast<int>(blocks_.size()) * perBlock_; }
  // Negative counts become 0; grows the capacity when needed, never shrinks it.
  void SetCount(int n);
  int Count() const { return count_; }
  // Appends a copy of RecordSize bytes and returns its index.
  int Add(const void* record);

  int RecordSize() const { return recordSize_; }
  int Stride() const { return stride_; }
  int PerBlock() const { return perBlock_; }

protected:
  // Record index without the bounds check.
  void* at(int index) const {
    return reinterpret_cast<char*>(blocks_[static_cast<std::size_t>(index >> shift_)].get()) +
           static_cast<std::size_t>(index & mask_) * static_cast<std::size_t>(stride_);
  }
  int blockCount() const { return static_cast<int>(blocks_.size()); }
  int blockOf(int index) const { return index >> shift_; }
  // Appends a record the caller fills in whole (growing by blocks); returns its address.
  void* appendRecord() {
    if (count_ == Capacity()) SetCapacity(count_ + perBlock_);
    return at(count_++);
  }
  // Called when the capacity changes, with the new number of blocks.
  virtual void blocksChanged(int blocks);

private:
  int recordSize_;
  int stride_;
  int perBlock_;
  int shift_;
  int mask_;
  int count_ = 0;
  std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
};

// ---- TLinesList --------------------------------------------------------------------------------

// The display lines of one paragraph, as a navigator shows them.
class TLinesList {
public:
  void SetPar(const ParInfo* par) { par_ = par; }
  const ParInfo* Par() const { return par_; }
  int Count() const { return par_ ? GetLineCount(par_) : 0; }
  // Line i, clamped to 0 .. Count - 1.
  const LineInfo& Get(int i);

private:
  LineInfo scratch_;
  const ParInfo* par_ = nullptr;
};

// ---- TParagraphsList ---------------------------------------------------------------------------

// Told by the store when a splice replaced paragraphs firstPar .. oldLastPar by firstPar ..
// newLastPar, and when the whole text was emptied or reloaded (the memo's caches follow).
class IqdStoreWatcher {
public:
  virtual void ParagraphsReplaced(int firstPar, int oldLastPar, int newLastPar) = 0;
  virtual void StoreCleared() = 0;

protected:
  ~IqdStoreWatcher() = default;
};

// A broken rule of the store, as the checker reports it: the message of the rule ("Error 2 in ")
// and what it found.
struct TqdStoreFault {
  const char* Message = "";
  AnsiString Detail;
};

class TParagraphsList : public TDynArray2 {
public:
  TParagraphsList();
  ~TParagraphsList() override;

  // ---- Records ----
  void GetItem(int index, ParInfo& par) const;
  void SetItem(int index, const ParInfo& par);
  // The record of paragraph index (EListError outside the list).
  ParInfo* getParPointers(int index) const { return static_cast<ParInfo*>(GetPointer(index)); }
  // The same without the bounds check, for walks that keep within the list.
  ParInfo* ParAt(int index) const { return static_cast<ParInfo*>(at(index)); }

  int ParStartPos(int index) const {
    return ParAt(index)->StoredStartPos + shifts_[static_cast<std::size_t>(blockOf(index))].Chars +
           (index >= pendingFrom_ ? pendingChars_ : 0);
  }
  int ParFirstLine(int index) const {
    return ParAt(index)->StoredFirstLine + shifts_[static_cast<std::size_t>(blockOf(index))].Lines +
           (index >= pendingFrom_ ? pendingLines_ : 0);
  }
  void SetParStartPos(int index, int value);
  void SetParFirstLine(int index, int value);
  // The paragraph holding a position (the last one for a position beyond the text).
  int ParFromPos(int pos) const;
  // The paragraph showing display line line when lines are counted in all (LineCount or
  // VisibleLineCount): the last one whose first line is at or before it (a hidden paragraph shares
  // its first line with the visible one after it, so this one is visible within the count).
  int ParFromLine(int line, int lines) const;
  // The start positions or first lines the last ParFromPos or ParFromLine read (a
  // machine-independent cost figure).
  int LastLookupReads() const { return lastLookupReads_; }
  // The visible display lines of a paragraph: none when hidden, the first line only for the first
  // paragraph of a collapsed block, else all of them.
  int VisibleLinesOf(int index) const;

  // ---- State ----
  bool StaticFormat() const { return staticFormat_; }
  void SetStaticFormat(bool value) { staticFormat_ = value; }
  bool Editing() const { return editing_; }
  void SetEditing(bool value) { editing_ = value; }
  int CharCount() const { return charCount_; }
  void SetCharCount(int value) { charCount_ = value; }
  int LineCount() const { return lineCount_; }
  void SetLineCount(int value) { lineCount_ = value; }
  int VisibleLineCount() const { return visibleLineCount_; }
  void SetVisibleLineCount(int value) { visibleLineCount_ = value; }
  // The modification range: what the formatter must redo.
  int FirstModLine() const { return firstModLine_; }
  void SetFirstModLine(int value) { firstModLine_ = value; }
  int FirstModPar() const { return firstModPar_; }
  void SetFirstModPar(int value) { firstModPar_ = value; }
  int LastModPar() const { return lastModPar_; }
  void SetLastModPar(int value) { lastModPar_ = value; }
  // Whether a modification is open (its range holds a paragraph).
  bool ModsOpen() const { return lastModPar_ >= 0 && firstModPar_ <= lastModPar_; }
  // Closes the modification: an empty range (FirstModLine LineCount, FirstModPar Count, LastModPar
  // -1) and no visible lines changed.
  void CloseMods();
  // The second visible-line counter: collapsing, expanding and edits change it as they change
  // VisibleLineCount; 0 after loading.
  int ModVisibleLines() const { return modVisibleLines_; }
  void SetModVisibleLines(int value) { modVisibleLines_ = value; }
  // Lines that formatting added (or took, below 0) while a modification is open, counted into it;
  // formatting outside a modification (background slices, painting) is no part of the next one.
  void AddFormattedLines(int delta) {
    if (ModsOpen()) modVisibleLines_ += delta;
  }
  int LastOkPar() const { return lastOkPar_; }
  void SetLastOkPar(int value) { lastOkPar_ = value; }
  int UnformattedFrom() const { return unformattedFrom_; }
  void SetUnformattedFrom(int value) { unformattedFrom_ = value; }
  int UnformattedTo() const { return unformattedTo_; }
  void SetUnformattedTo(int value) { unformattedTo_ = value; }
  bool AllDone() const { return allDone_; }
  void SetAllDone(bool value) { allDone_ = value; }
  // With AllDone: the paragraph offset where the edits since the modification range opened end
  // (the text after it is as it was), so that a reformat may stop only behind it.
  int AllDoneEnd() const { return allDoneEnd_; }
  // Where progress intervals read the time.
  void SetTickSource(TqdTickSource source) { ticks_ = std::move(source); }
  // Who follows the splices and reloads (the memo; may be null).
  void SetWatcher(IqdStoreWatcher* watcher) { watcher_ = watcher; }

  // ---- Whole text ----
  // Empties the store (CleanUp), then holds one empty paragraph of one line: a new memo's text.
  void InitEmpty();
  // Frees every text buffer, extension and load buffer; counts 0, no paragraph, capacity 4.
  void CleanUp();
  // Loads the 16-bit characters from the stream's position to its end (little-endian; an odd last
  // byte is ignored). Breaks are CR LF, LF CR, CR or LF; lineBreak reports the last kind seen.
  // Without replaceNulls the first 0 ends the load and the stream is left just after the
  // characters consumed; with it every 0 becomes nullReplacement. With discardTrailing trailing
  // tabs and blanks are dropped. progress is called at most every interval ms.
  void LoadFromStream(TStream* stream, bool replaceNulls, TqdBreakKind& lineBreak, const TqdProgressProc& progress,
                      unsigned interval, bool discardTrailing, char16_t nullReplacement);
  // Writes the paragraphs as 16-bit characters joined by lineBreak. With optimizeCodes (while
  // StaticFormat) codes that occur twice within a run of codes are left out; with discardTrailing
  // trailing tabs and blanks.
  void SaveToStream(TStream* stream, bool optimizeCodes, TQuendaLineBreak lineBreak, const TqdProgressProc& progress,
                    unsigned interval, bool discardTrailing);

  // ---- The splice ----
  // Replaces the text between startNav and stopNav (the later one is taken as the stop) by the
  // zero-terminated buffer (null: nothing), both navigators on this list's memo. Returns the
  // change of CharCount and LineCount and whether attributes were in the removed range. After
  // it, startNav stands at the start of the inserted text and stopNav at its end; other
  // registered navigators at or after the start keep their position and forget their paragraph
  // (the caller moves them). A result longer than the store can hold raises EOutOfMemory "Text
  // too long" with the store unchanged.
  void InsertBuf(const char16_t* buffer, TQuendaNavigatorU* startNav, TQuendaNavigatorU* stopNav, bool discardTrailing,
                 bool restoreStyle, int& charDelta, int& lineDelta, bool& dynsChanged);

  // Widens the modification range to paragraphs firstPar .. lastPar from line lineInPar of the
  // first.
  void ExtendMods(int firstPar, int lineInPar, int lastPar);
  // Every paragraph unformatted: UnformattedFrom 0, UnformattedTo Count - 1.
  void MarkUnformatted();
  // Add the deltas to StartPos and/or FirstLine of paragraphs from .. Count - 1 (deferred, see
  // the head of this file).
  void UpdateOffsets(int from, int delta) { UpdateOffsetsLines(from, delta, 0); }
  void UpdateLines(int from, int delta) { UpdateOffsetsLines(from, 0, delta); }
  void UpdateOffsetsLines(int from, int charDelta, int lineDelta);

  // ---- Collapsible blocks ----
  // Makes paragraphs first .. last (first < last, all below level 31) one more block.
  void MakeCollapsibleBlock(int first, int last);
  // Removes the innermost block that contains par (expanding it and the blocks within first).
  void RemoveCollapsibleBlock(int par);
  // Collapses or expands the block of level that contains par; returns whether a paragraph changed.
  bool CollapseExpandBlock(int par, int level, bool collapse);
  // Works the hidden flags out again from firstPar on (from the paragraph blocks and the collapsed
  // attribute blocks), at least to lastPar and on until no folded block is open and the next
  // paragraph stays shown, with the first lines; the later paragraphs and the visible-line counts
  // move by the change (a deferred shift). The modification range widens over the paragraphs that
  // were hidden or shown or show another number of lines.
  void RefreshHiding(int firstPar, int lastPar);
  // CollapseExpandBlock for each level from fromLevel (at least 1) to min(toLevel, par's level),
  // each from the first paragraph of that level's block.
  bool CollapseExpandPar(int par, int fromLevel, bool collapse, int toLevel);

  // ---- Checking ----
  // Walks the whole store and reports the first broken rule: the counted first lines (Error 1),
  // start positions (Error 2), block start levels (Error 7), line coverage (Errors 3 and 4),
  // CharCount (Error 5), VisibleLineCount (Error 6), LineCount (Error 6.01); and the store's own
  // rules: attributes sorted inside their paragraph (Error 8), start-record reference counts (Error
  // 9), levels 0-31 with balanced block marks (Error 10), hidden paragraphs only inside collapsed
  // blocks (Error 11), cached start styles (Error 12), the format range (Error 13). Returns true
  // when every rule holds.
  bool CheckStore(TqdStoreFault& fault) const;

  // The load buffers (for the checker and tests).
  int TextBlockCount() const { return static_cast<int>(textBlocks_.size()); }

protected:
  void blocksChanged(int blocks) override;

private:
  struct Shift {
    std::int32_t Chars = 0;
    std::int32_t Lines = 0;
  };
  struct TextBlock {
    char16_t* Buffer = nullptr;
    int Size = 0;
  };

  // Adds the deltas to the stored values of records a .. b - 1.
  void addRange(int a, int b, int chars, int lines);
  void widenMods(int firstPar, int lineInPar, int lastPar);
  // Moves count records from index from to index to, keeping their positions and first lines.
  void moveRecords(int from, int to, int count);
  void clearPending() {
    pendingFrom_ = kNoPending;
    pendingChars_ = pendingLines_ = 0;
  }
  void progressDue(const TqdProgressProc& progress, unsigned interval, std::uint32_t& due, int percent);
  void addLoadedParagraph(char16_t* text, int length, TQuendaFontStyles style, bool discardTrailing);
  void compactBlock(int block, char16_t* end);
  void setBlockEnd(ParInfo* par, int diff);
  void setBlockStart(ParInfo* par, int diff);
  void setLevel(ParInfo* par, int level);
  void setCollapsedBit(ParInfo* par, int level, bool collapsed);
  bool isFoldingLine(const ParInfo* par) const;
  // The last paragraph for which atOrBefore (monotone: true up to some paragraph, then false) holds,
  // paragraph 0 when none does; searched from estimate by galloping, then halving.
  template <class AtOrBefore>
  int lastAtOrBefore(int estimate, AtOrBefore atOrBefore) const;
  int blockFirstPar(int par, int level) const;
  int blockLastPar(int par, int level) const;

  static constexpr int kNoPending = 0x7FFFFFFF;

  std::vector<TextBlock> textBlocks_;
  std::vector<Shift> shifts_;
  mutable int lastLookupReads_ = 0;
  int pendingFrom_ = kNoPending;
  int pendingChars_ = 0;
  int pendingLines_ = 0;
  bool staticFormat_ = false;
  bool editing_ = false;
  int charCount_ = 0;
  int lineCount_ = 0;
  int visibleLineCount_ = 0;
  int firstModLine_ = 0;
  int firstModPar_ = 0;
  int lastModPar_ = -1;
  int modVisibleLines_ = 0;
  int lastOkPar_ = -1;
  int unformattedFrom_ = 0;
  int unformattedTo_ = -1;
  bool allDone_ = false;
  int allDoneEnd_ = 0;
  TqdTickSource ticks_;
  IqdStoreWatcher* watcher_ = nullptr;
};
