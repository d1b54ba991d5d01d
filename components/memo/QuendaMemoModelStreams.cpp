// The memo model's whole-text streams, styled-text blocks, clipboard and column blocks.
#include "components/memo/QuendaMemoModel.h"

#include "classlib/core/ScopeExit.h"
#include "components/memo/ParagraphFormat.h"

#include <algorithm>
#include <cstring>

// ---- Whole text ----------------------------------------------------------------------------------

void TQuendaMemoModel::cleanUp() {
  Paragraphs()->CleanUp();
  Paragraphs()->InitEmpty();
  StoreCleared();
  // The undo store is emptied together with the text, because its entries were recorded against
  // text that no longer exists.
  undo_.Clear();
}

void TQuendaMemoModel::LoadFromStream(TStream* stream) {
  TParagraphsList* list = Paragraphs();
  modified_ = true;
  // The raised count keeps updates held back while the list is refilled. The inner scope ends
  // before the handlers and the formatting below, so the test of UpdateCount() there sees just the
  // updates that callers still have open.
  raiseUpdateCount();
  {
    TScopeExit lower([this] { lowerUpdateCount(); });
    undo_.Clear();
    TqdProgressProc progress;
    if (OnProgress) progress = TqdProgressProc::FromFunction([this](int percent) { OnProgress(sender_, percent); });
    TqdBreakKind kind = psbCRLF;
    // A 0 ends the text unless a replacement character is set.
    TScopeExit reset([&] {
      SetWidestWidth(0);
      SetWidestPar(-1);
      widestTouched_ = false;
      selLength_ = 0;
      columnBlock_ = false;
      setPendingSpaces(0);
      caret_ = selStart_;
      rememberedX_ = INT32_MIN;
      for (TQuendaNavigatorU* nav : Navigators()) {
        nav->Invalidate();
        nav->SetPos(0);
      }
    });
    list->LoadFromStream(stream, nullReplacement_ != 0, kind, progress, progressInterval_,
                         HasOption(qdoDiscardTrailingSpaces), nullReplacement_);
    // The list reports the break kind through the variable passed to it, and that kind becomes the
    // one SaveToStream writes. Without the option, lineBreak_ keeps its earlier value.
    if (HasOption(qdoAutoLineBreak)) lineBreak_ = static_cast<TQuendaLineBreak>(kind);
  }
  if (OnParse) OnParse(sender_, CharCount());
  SetLeftOrigin(0);
  SetTopOrigin(0);
  if (OnProgress) OnProgress(sender_, 100);
  refitLineHeight();
  // While loading, or inside a caller's own update, the work stops here: the text is in place, but
  // formatting and repainting are left undone by this call.
  if (loading_ || UpdateCount() > 0) return;
  // Lines drawn onto an outside canvas must exist when it draws them: no formatting waits then.
  if (updateMode_ == umImmediate || outsideFormat_) {
    FormatNow(0, ParCount() - 1, true);
    // A start past the last paragraph and an end of -1 make the unformatted range empty. With 3
    // paragraphs the range runs from 3 to -1.
    list->SetUnformattedFrom(ParCount());
    list->SetUnformattedTo(-1);
    if (!WordWrap() || ColumnWrap() >= 1) findWidest();
  } else if (updateMode_ == umBackground) {
    lastProgress_ = TickSource()();
    services_->SignalFormat();
  }
  list->CloseMods();
  list->SetEditing(false);
  // Without a window handle there is nothing to repaint or scroll, so the text can be loaded
  // before the window exists.
  if (services_->HandleAllocated()) {
    services_->Invalidate();
    updateScrollBars();
    services_->SetScrollPos(qsbVert, 0);
    services_->SetScrollPos(qsbHorz, 0);
    UpdateCaret();
  }
}

void TQuendaMemoModel::SaveToStream(TStream* stream) {
  TqdProgressProc progress;
  if (OnProgress) progress = TqdProgressProc::FromFunction([this](int percent) { OnProgress(sender_, percent); });
  // Codes are optimized just when optimizeCodes_ is set and the format is static. The break kind
  // is the model's own, which a load may have replaced.
  Paragraphs()->SaveToStream(stream, optimizeCodes_ && StaticFormat(), lineBreak_, progress, progressInterval_,
                             HasOption(qdoDiscardTrailingSpaces));
}

// ---- Styled-text blocks -------------------------------------------------------------------------
//
// A block: int32 N, 4 unused bytes, N records of 124 bytes (the 58-byte attribute image, 58
// unused bytes, int32 offset from the block's first character, 4 unused bytes), then the text.
// The attribute image is written field by field, little-endian, in the record's field order.

namespace {

// The sum of the fields in writeDyn: 4 + 4 single bytes + 3 × 4 + 2 + 16 × 2 + 2 + 2 = 58. A new
// or resized field changes this number and the offsets in readDyn.
constexpr int kDynImageBytes = 58;
constexpr int kRecordBytes = 124;
// The block travels as UTF-16 units, so a record takes 62 of them.
constexpr int kRecordUnits = kRecordBytes / 2;

class TBytesOut {
public:
  void Int(std::int64_t v, int bytes) {
    // The low byte goes first whatever the machine's byte order. The cast to unsigned makes the
    // shift of a negative value well defined: Int(-2, 2) appends FE FF.
    for (int i = 0; i < bytes; ++i) out_ += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
  }
  void Zero(int bytes) { out_.append(static_cast<std::size_t>(bytes), '\0'); }
  std::string& Bytes() { return out_; }

private:
  std::string out_;
};

std::int64_t readInt(const unsigned char* p, int bytes, bool isSigned) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  // Copies the sign bit into the upper bytes: FE FF read as two signed bytes gives 0xFFFE, bit 15
  // is set, and the result is -2. The test bytes < 8 comes first because a shift by 64 bits would
  // be undefined.
  if (isSigned && bytes < 8 && (v >> (8 * bytes - 1)) & 1) v |= ~std::uint64_t{0} << (8 * bytes);
  return static_cast<std::int64_t>(v);
}

// The order and widths here must match the fixed offsets in readDyn, as the image carries no field
// names or version.
void writeDyn(TBytesOut& out, const DynInfoRec& d) {
  out.Int(d.Offset, 4);
  out.Int(d.Flags, 1);
  out.Int(d.Level, 1);
  out.Int(d.CollapseLevel, 1);
  out.Int(d.CollapseState, 1);
  out.Int(d.Backgnd, 4);
  out.Int(d.Foregnd, 4);
  out.Int(d.Context, 4);
  out.Int(d.Cursor, 2);
  for (std::int16_t k : d.KeyIndex) out.Int(k, 2);
  out.Int(d.StartLen, 2);
  out.Int(d.StopLen, 2);
}

DynInfoRec readDyn(const unsigned char* p) {
  DynInfoRec d;
  d.Offset = static_cast<std::int32_t>(readInt(p, 4, true));
  d.Flags = p[4];
  d.Level = static_cast<std::int8_t>(p[5]);
  d.CollapseLevel = static_cast<std::int8_t>(p[6]);
  d.CollapseState = p[7];
  d.Backgnd = static_cast<TColor>(readInt(p + 8, 4, true));
  d.Foregnd = static_cast<TColor>(readInt(p + 12, 4, true));
  d.Context = static_cast<std::int32_t>(readInt(p + 16, 4, true));
  d.Cursor = static_cast<std::int16_t>(readInt(p + 20, 2, true));
  // The 16 keys fill bytes 22 to 53, so the two lengths that follow start at 54 and 56.
  for (int k = 0; k < 16; ++k) d.KeyIndex[k] = static_cast<std::int16_t>(readInt(p + 22 + 2 * k, 2, true));
  d.StartLen = static_cast<std::uint16_t>(readInt(p + 54, 2, false));
  d.StopLen = static_cast<std::uint16_t>(readInt(p + 56, 2, false));
  return d;
}

}  // namespace

UnicodeString TQuendaMemoModel::DynText(int from, int to) {
  if (from > to) std::swap(from, to);
  from = std::clamp(from, 0, CharCount());
  to = std::clamp(to, 0, CharCount());
  if (from == to) return UnicodeString();
  TQuendaNavigatorU* nav = work_[3];
  nav->SetPos(from);
  // The first record holds the attributes in effect at the start, even if they began earlier, so a
  // block has at least one record. The walk stops at to - 1, which leaves out a change sitting
  // right at the end. For 10 to 20 with changes at 14 and 20, the offsets are 0 and 4.
  std::vector<std::pair<DynInfoRec, int>> records{{*nav->GetpDynInfo(), 0}};
  while (nav->ForwardToDyn(to - 1)) records.emplace_back(*nav->GetpDynInfo(), nav->Pos() - from);
  nav->Invalidate();
  TBytesOut out;
  out.Int(static_cast<std::int64_t>(records.size()), 4);
  out.Zero(4);
  for (const auto& [attr, offset] : records) {
    writeDyn(out, attr);
    // Fills 124 - 58 - 8 = 58 bytes, which puts the offset at byte 116, where SetDynText reads it.
    out.Zero(kRecordBytes - kDynImageBytes - 8);
    out.Int(offset, 4);
    out.Zero(4);
  }
  const std::u16string text = GetTextPart(from, to).Units();
  for (char16_t c : text) out.Int(c, 2);
  const std::string& bytes = out.Bytes();
  // Header, records and characters all have even sizes, so halving loses no byte. One record and
  // five characters give 8 + 124 + 10 = 142 bytes, or 71 units. Many units are zero, so the block
  // must be handled by its length and not as a zero-terminated string.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return UnicodeString(std::move(units));
}

bool TQuendaMemoModel::SetDynText(int from, int to, const UnicodeString& block) {
  const std::u16string& units = block.Units();
  if (units.size() < 4) return false;
  const std::int64_t count = static_cast<std::int32_t>(units[0] | (static_cast<std::uint32_t>(units[1]) << 16));
  // The product is formed in 64 bits, so a huge count cannot wrap round and pass. Two records need
  // at least 4 + 2 × 62 = 128 units. A block that fails here leaves the text and selection as they
  // were.
  if (count < 1 || static_cast<std::int64_t>(units.size()) < 4 + kRecordUnits * count) return false;
  std::string bytes(units.size() * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::u16string text = units.substr(static_cast<std::size_t>(4 + kRecordUnits * count));
  // SetSelTextBuf takes a zero-terminated string, so the text ends at its first zero unit.
  const std::size_t nul = text.find(char16_t{0});
  if (nul != std::u16string::npos) text.resize(nul);

  // The selection is kept by two registered navigators, which the replacement moves.
  TQuendaNavigatorU keepStart(this), keepStop(this);
  keepStart.SetPos(SelFrom());
  keepStop.SetPos(SelTo());
  // Noted before the replacement, since Select may put the caret at the other end. The swapped
  // arguments below bring it back to the side it was on.
  const bool caretAtStart = caret_ == selStart_;
  BeginUpdate();
  // Restores the selection while the update is still open, on leaving by return or exception. The
  // two navigators are declared earlier and so still exist when this runs.
  TScopeExit end([&] {
    if (caretAtStart) Select(keepStop.Pos(), keepStart.Pos());
    else Select(keepStart.Pos(), keepStop.Pos());
    EndUpdate();
  });
  Select(std::min(from, to), std::max(from, to));
  SetSelTextBuf(text.c_str());
  // The end is read from the selection after the insertion, not worked out from the text's length,
  // so the offsets below are bounded by what really went in.
  const int insEnd = selStop_->Pos();
  const int insStart = std::max(0, std::min(insEnd, std::clamp(std::min(from, to), 0, CharCount())));
  TQuendaNavigatorU* a = work_[1];
  TQuendaNavigatorU* b = work_[2];
  for (std::int64_t r = 0; r < count; ++r) {
    const unsigned char* rec = data + 8 + kRecordBytes * r;
    DynInfoRec attr = readDyn(rec);
    // The offset comes from the block and is held within the inserted text, so a record cannot
    // style what follows it.
    const std::int64_t offset = std::clamp<std::int64_t>(readInt(rec + 116, 4, true), 0, insEnd - insStart);
    attr.Offset = 0;
    attr.Level = static_cast<std::int8_t>(std::clamp<int>(attr.Level, 0, 15));
    attr.CollapseLevel = static_cast<std::int8_t>(std::clamp<int>(attr.CollapseLevel, 0, qdMaxBlockLevel));
    // Drops the state bits other than the two known ones, just as the levels above are forced into
    // their ranges.
    attr.CollapseState &= qddCollapsible | qddCollapsed;
    const bool active = DynIsActive(attr);
    if (active) {
      for (auto& k : attr.KeyIndex) k = -1;
      attr.Flags &= static_cast<std::uint8_t>(~0x40);
      attr.StartLen = attr.StopLen = 0;
    }
    a->SetPos(insStart + static_cast<int>(offset));
    // A record is laid from its offset to the end of the insertion, and the next one overwrites
    // the tail. With offsets 0 and 4 in ten characters, the first covers 0 to 10, then the second
    // takes 4 to 10. The records must therefore stay in rising order of offset.
    b->SetPos(insEnd);
    if (b->Pos() > a->Pos()) layAttribute(a, b, attr, active);
  }
  a->Invalidate();
  b->Invalidate();
  InvalidateNavs(Navigators(), insStart, ParCount() - 1);
  return true;
}

// ---- Clipboard ------------------------------------------------------------------------------------

void TQuendaMemoModel::CopyToClipboard() {
  // An empty selection leaves the clipboard's present content alone.
  if (SelFrom() == SelTo()) return;
  UnicodeString text = getSelText();
  if (HasOption(qdoPlainClipboard)) {
    std::u16string plain = text.Units();
    plain.erase(std::remove_if(plain.begin(), plain.end(), IsStyleCode), plain.end());
    text = UnicodeString(std::move(plain));
  }
  services_->SetClipboardText(text);
}

void TQuendaMemoModel::CutToClipboard() {
  if (SelFrom() == SelTo()) return;
  // The copy must come before the deletion, as it reads the selected text.
  CopyToClipboard();
  SetSelTextBuf(nullptr);
}

void TQuendaMemoModel::PasteFromClipboard() {
  // Missing or empty block data is no column block.
  bool block = false;
  if (HasOption(qdoBlockSelection)) {
    const std::string data = services_->ClipboardBlockData();
    // A first byte of 2 marks the clipboard text as a column block.
    block = !data.empty() && data[0] == 2;
  }
  UnicodeString text;
  if (!services_->GetClipboardText(text)) return;
  const bool keep = HasOption(qdoNoOverwriteBlocks) && SelFrom() != SelTo();
  TQuendaNavigatorU keepStart(this), keepStop(this);
  keepStart.SetPos(SelFrom());
  keepStop.SetPos(SelTo());
  // Set before the insertion and again after it, so the flag holds for this paste and is still set
  // for the edit that follows.
  noMerge_ = true;
  if (block) {
    InsertBlock(text);
  } else {
    // Shrinks the selection to the caret, so the text is inserted beside the selected block and
    // does not replace it. The two navigators bring the selection back afterwards.
    if (keep) Select(caret_->Pos(), caret_->Pos());
    SetSelTextBuf(text.c_str());
  }
  noMerge_ = true;
  if (keep) Select(keepStart.Pos(), keepStop.Pos());
}

// ---- Column blocks ---------------------------------------------------------------------------------

void TQuendaMemoModel::InsertBlock(const UnicodeString& text) {
  std::vector<std::u16string> lines(1);
  const std::u16string& units = text.Units();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c == 13 || c == 10) {
      // Two different break characters in a row count as one break, so CR LF gives one new line
      // while LF LF gives two.
      if (i + 1 < units.size() && (units[i + 1] == 13 || units[i + 1] == 10) && units[i + 1] != c) ++i;
      lines.emplace_back();
    } else if (c != 0) {
      lines.back() += c;
    }
  }
  // A closing break ends the last line and does not start another, so "a\r\nb\r\n" gives two
  // lines.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  const bool keep = HasOption(qdoNoOverwriteBlocks) && SelFrom() != SelTo();
  TQuendaNavigatorU keepStart(this), keepStop(this);
  keepStart.SetPos(SelFrom());
  keepStop.SetPos(SelTo());
  // Taken now because the loop moves the selection, and line i must go into paragraph caretPar +
  // i.
  const int caretPar = caret_->GetParNb();
  // The caret's column on the screen: its x from the left margin in average character widths.
  const int column =
      AveCharWidth() > 0
          ? static_cast<int>(std::clamp<std::int64_t>((caretDisplayX() + LeftOrigin() - LeftMargin()) / AveCharWidth(),
                                                      0, INT32_MAX))
          : OffsetToCol(caret_->GetPar(), caret_->GetOffset(), tabColumns(), StaticFormat()) + pendingBlanks_;
  columnBlock_ = false;
  BeginUpdate();
  {
    TScopeExit end([this] { EndUpdate(); });
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int target = caretPar + static_cast<int>(i);
      if (target >= ParCount()) {
        // Past the last paragraph, a break is added at the end of the text. The target grows by
        // one per round, so one break is enough.
        Select(CharCount(), CharCount());
        SetSelTextBuf(u"\r\n");
      }
      // Fetched anew in each round, because the insertion before it changes the paragraphs.
      const ParInfo* par = Paragraphs()->getParPointers(target);
      const int offset = ColToOffset(par, column, tabColumns(), StaticFormat());
      const int missing = ColToExtra(par, column, tabColumns(), StaticFormat());
      const int start = Paragraphs()->ParStartPos(target);
      Select(start + offset, start + offset);
      // A paragraph that ends before the column is filled up with blanks. With five plain
      // characters and column 8, three blanks go in front of the line. An empty line still brings
      // its blanks.
      const std::u16string line = std::u16string(static_cast<std::size_t>(std::max(missing, 0)), u' ') + lines[i];
      if (!line.empty()) SetSelTextBuf(line.c_str());
    }
  }
  if (keep) Select(keepStart.Pos(), keepStop.Pos());
  if (UpdateCount() == 0) ScrollInView();
}

void TQuendaMemoModel::SelectBlock(int col1, int par1, int par2, int col2) {
  // Column blocks are not offered under word wrap, and the current selection stays as it is.
  if (WordWrap()) return;
  par1 = std::clamp(par1, 0, ParCount() - 1);
  par2 = std::clamp(par2, 0, ParCount() - 1);
  col1 = std::max(col1, 0);
  col2 = std::max(col2, 0);
  const ParInfo* p1 = Paragraphs()->getParPointers(par1);
  const ParInfo* p2 = Paragraphs()->getParPointers(par2);
  const int pos1 = Paragraphs()->ParStartPos(par1) + ColToOffset(p1, col1, tabColumns(), StaticFormat());
  const int pos2 = Paragraphs()->ParStartPos(par2) + ColToOffset(p2, col2, tabColumns(), StaticFormat());
  Select(pos1, pos2);
  // A text position cannot lie past a paragraph's end, so the distance beyond it is kept as
  // pending spaces. Column 12 in a paragraph of five plain characters selects up to its end with 7
  // pending.
  setPendingSpaces(std::max(ColToExtra(p2, col2, tabColumns(), StaticFormat()), 0));
  columnBlock_ = true;
  // The columns are kept as asked for, since the two positions lose them when a paragraph is
  // shorter.
  blockCol1_ = col1;
  blockCol2_ = col2;
  notifySelMove();
}
