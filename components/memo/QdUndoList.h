// TqdUndoList: the memo's undo history: records of replacements, the undo level, the space they
// take, the limits in records and in space, and the history's stream form.
//
// A record holds the text a replacement removed and the range [Start, Stop) the replacement's own
// text took; undoing it is itself a replacement, after which the record holds what the undo
// removed (it is then the redo record). Records made inside one outermost update bracket share a
// non-zero group and are undone together; 0 is "no group". The records below the level can be
// undone, those at and above it redone.
//
// A record's size is its text's length + 13 units (the stream form's 12 header units and the
// terminator). Dropping the oldest record is O(1).
#pragma once

#include "classlib/core/Classes.h"

#include <cstdint>
#include <deque>
#include <string>

struct TqdUndoRecord {
  std::int32_t Start = 0;
  std::int32_t Stop = 0;
  std::int32_t Group = 0;
  std::u16string Text;

  std::int64_t Size() const { return static_cast<std::int64_t>(Text.size()) + 13; }
};

class TqdUndoList {
public:
  // The largest record limit ("Undo set too high" above it).
  static constexpr int MaxLevelLimit = 134217727;

  int Count() const { return static_cast<int>(records_.size()); }
  int Level() const { return level_; }
  void SetLevel(int level) { level_ = level; }
  std::int64_t Space() const { return space_; }
  const TqdUndoRecord& Get(int index) const { return records_[static_cast<std::size_t>(index)]; }
  // Replaces record index, keeping the space used in step.
  void Put(int index, TqdUndoRecord record);
  void SetStop(int index, int stop) { records_[static_cast<std::size_t>(index)].Stop = stop; }
  void SetGroup(int index, int group) { records_[static_cast<std::size_t>(index)].Group = group; }

  // 65536 at first; 0 records nothing; negative: no limit.
  int MaxLevel() const { return maxLevel_; }
  // Above MaxLevelLimit: EListError "Undo set too high", nothing changed. From 0 on: drops the redo
  // records above the larger of the level and value, then the oldest while the level exceeds it.
  void SetMaxLevel(int value);
  // 4194304 units at first; 0 or less: no limit. Above 0 the space is brought under it.
  int MaxSpace() const { return maxSpace_; }
  void SetMaxSpace(int value);

  // Drops every record from the level on.
  void DropRedo();
  // Adds a record at the level (after DropRedo) under both limits, the level rising by one.
  // Returns its index, or -1 when the space limit dropped it too.
  int Add(TqdUndoRecord record);
  void Clear();
  // Frees one record; the level falls when it lay below it.
  void Remove(int index);
  // The largest group of the records (0 when none): loaded groups stay distinct from new ones.
  int MaxGroup() const;

  // Stream form, little-endian: int32 level, int32 count, then per record int32 size in units and
  // the record block (int32 start, stop, group, 3 reserved int32, the text, a 0).
  void Save(TStream* stream) const;
  // Reads a whole history and swaps it in; a stream that breaks the form (level outside 0 ..
  // count, a size below 13 or beyond the stream, a record without its terminator or with a 0
  // inside its text, start outside 0 .. stop) raises EReadError and keeps the old history.
  void Load(TStream* stream);

private:
  void dropOldest();
  void applySpaceLimit();

  std::deque<TqdUndoRecord> records_;
  int level_ = 0;
  std::int64_t space_ = 0;
  int maxLevel_ = 65536;
  int maxSpace_ = 4194304;
};
