// The memo's undo history: records, limits and the stream form.
#include "components/memo/QdUndoList.h"

#include <algorithm>
#include <cstring>
#include <utility>

void TqdUndoList::Put(int index, TqdUndoRecord record) {
  auto& slot = records_[static_cast<std::size_t>(index)];
  // Both sizes are taken before the move below empties record. Replacing a text of 5 characters by
  // one of 2 lowers the space by 3. The space limit is not applied here.
  space_ += record.Size() - slot.Size();
  slot = std::move(record);
}

void TqdUndoList::dropOldest() {
  space_ -= records_.front().Size();
  records_.pop_front();
  // All indices shift down by one, so the level follows to stay at the same record. At level 0 the
  // record dropped was a redo record and the level stays.
  if (level_ > 0) --level_;
}

void TqdUndoList::DropRedo() {
  while (Count() > level_) {
    space_ -= records_.back().Size();
    records_.pop_back();
  }
}

void TqdUndoList::applySpaceLimit() {
  if (maxSpace_ <= 0) return;
  // Redo records go first, newest first. Only when none is left does the loop below give up undo
  // records, starting with the oldest.
  while (space_ > maxSpace_ && Count() > level_) {
    space_ -= records_.back().Size();
    records_.pop_back();
  }
  while (space_ > maxSpace_ && !records_.empty()) dropOldest();
}

int TqdUndoList::Add(TqdUndoRecord record) {
  DropRedo();
  // Makes room for the new record. With a limit of 3 and level 3 one record goes, the level falls
  // to 2, and the new record brings it back to 3.
  if (maxLevel_ > 0)
    while (level_ >= maxLevel_ && !records_.empty()) dropOldest();
  // The size must be read before the record is moved into the list.
  space_ += record.Size();
  records_.push_back(std::move(record));
  ++level_;
  applySpaceLimit();
  // The new record is the last one, just below the level. Level 0 here means that the space limit
  // emptied the whole list, the new record included.
  return level_ > 0 ? level_ - 1 : -1;
}

void TqdUndoList::SetMaxLevel(int value) {
  // Thrown before any record is dropped, so the list and the old limit stay as they were.
  if (value > MaxLevelLimit) throw EListError("Undo set too high");
  if (value >= 0) {
    // With 8 records, level 5 and value 3, keep is 5: three redo records go from the back, then
    // two of the oldest, leaving 3 records at level 3.
    const int keep = std::max(level_, value);
    while (Count() > keep) {
      space_ -= records_.back().Size();
      records_.pop_back();
    }
    while (value < level_) dropOldest();
  }
  maxLevel_ = value;
}

void TqdUndoList::SetMaxSpace(int value) {
  maxSpace_ = value;
  applySpaceLimit();
}

void TqdUndoList::Clear() {
  records_.clear();
  level_ = 0;
  space_ = 0;
}

void TqdUndoList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  space_ -= records_[static_cast<std::size_t>(index)].Size();
  records_.erase(records_.begin() + index);
  // A record below the level was undoable, so there is one fewer of those. Removing a redo record
  // leaves the level alone.
  if (index < level_) --level_;
}

int TqdUndoList::MaxGroup() const {
  int group = 0;
  for (const auto& r : records_) group = std::max(group, r.Group);
  return group;
}

namespace {

// Writes the low byte first whatever the machine's byte order. Shifting the unsigned copy keeps
// negative values well defined.
void putInt(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t getInt(const unsigned char* p) {
  // Each byte is widened to 32 unsigned bits before its shift, so a high top byte does not
  // overflow int.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

}  // namespace

void TqdUndoList::Save(TStream* stream) const {
  // The history is built in memory and goes to the stream in a single write.
  std::string out;
  putInt(out, level_);
  putInt(out, Count());
  for (const auto& r : records_) {
    // The size counts 16-bit units and leaves out this integer itself. For the text "ab" it is 15:
    // 24 header bytes, 4 text bytes and 2 for the terminator make 30 bytes.
    putInt(out, static_cast<std::int32_t>(r.Size()));
    putInt(out, r.Start);
    putInt(out, r.Stop);
    putInt(out, r.Group);
    for (int i = 0; i < 3; ++i) putInt(out, 0);
    for (char16_t c : r.Text) {
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    }
    out += std::string(2, '\0');
  }
  stream->WriteBuffer(out.data(), static_cast<int>(out.size()));
}

// The whole rest of the stream is read first, so that no size read from it can allocate beyond
// what it holds.
void TqdUndoList::Load(TStream* stream) {
  const std::int64_t rest = stream->Size() - stream->Position();
  // The level and count alone take 8 bytes. The upper bound keeps the int cast for ReadBuffer
  // exact.
  if (rest < 8 || rest > 0x7FFFFFFF) throw EReadError("Undo stream too short");
  std::string bytes(static_cast<std::size_t>(rest), '\0');
  stream->ReadBuffer(bytes.data(), static_cast<int>(rest));
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::int32_t level = getInt(p);
  const std::int32_t count = getInt(p + 4);
  // Every record takes at least 4 + 26 bytes.
  if (count < 0 || static_cast<std::size_t>(count) > (size - 8) / 30 || level < 0 || level > count)
    throw EReadError(Format("Invalid undo stream: level %d, count %d", level, count));
  // Records are gathered in locals, so an exception on a later record leaves the current history
  // untouched.
  std::deque<TqdUndoRecord> records;
  std::int64_t space = 0;
  std::size_t at = 8;
  for (std::int32_t i = 0; i < count; ++i) {
    if (size - at < 4) throw EReadError("Undo stream too short");
    const std::int32_t units = getInt(p + at);
    at += 4;
    // At least 13 units, or the subtraction below would wrap. Dividing the remaining bytes by 2
    // avoids doubling an unchecked size.
    if (units < 13 || static_cast<std::size_t>(units) > (size - at) / 2)
      throw EReadError(Format("Invalid undo record size %d", units));
    TqdUndoRecord r;
    r.Start = getInt(p + at);
    r.Stop = getInt(p + at + 4);
    r.Group = getInt(p + at + 8);
    const std::size_t textUnits = static_cast<std::size_t>(units) - 13;
    // The text starts after 24 bytes: three integers read above and three reserved ones that are
    // skipped.
    const unsigned char* text = p + at + 24;
    r.Text.resize(textUnits);
    for (std::size_t k = 0; k < textUnits; ++k) r.Text[k] = static_cast<char16_t>(text[2 * k] | (text[2 * k + 1] << 8));
    const char16_t terminator = static_cast<char16_t>(text[2 * textUnits] | (text[2 * textUnits + 1] << 8));
    if (terminator != 0 || r.Text.find(char16_t{0}) != std::u16string::npos)
      throw EReadError("Undo record without its terminator");
    if (r.Start < 0 || r.Stop < r.Start) throw EReadError("Invalid undo record range");
    at += static_cast<std::size_t>(units) * 2;
    space += r.Size();
    records.push_back(std::move(r));
  }
  // Reached only when every record has passed. The old records leave with the local deque.
  records_.swap(records);
  level_ = level;
  space_ = space;
}
