// TKWOArray: a growable array of untyped item pointers that extends itself on writes past its
// end and reads null there, with optional ownership of the items and a delete notification.
#pragma once

#include "components/runtime/KWOListBase.h"

using TKWOArrayDeleteEvent = TClosure<void(TObject* Sender, void* Item)>;

class TKWOArray : public TObject {
public:
  TKWOArray() = default;
  ~TKWOArray() override;

  // Appends an item (growing when full); returns its index.
  int Add(void* item);
  // 0 <= index <= Count.
  void Insert(int index, void* item);
  // A negative index raises; an index at or past Count gives null.
  virtual void* Get(int index) const;
  // A negative index raises; an index at or past Count first extends Count to index + 1.
  // Storing the pointer the slot already holds does nothing; otherwise a replaced item is
  // announced (OnDelete) and, with OwnObjects, freed.
  virtual void Put(int index, void* item);
  // Announces and (with OwnObjects) frees the item, closes the gap; halves the capacity when
  // Count falls below half of it.
  virtual void Delete(int index);
  // The index the item had (then deleted as Delete does), or -1.
  int Remove(void* item);
  // Announces every non-null item in ascending order, then (with OwnObjects) frees them in
  // ascending order; Count and Capacity become 0.
  void Clear();
  void Exchange(int index1, int index2);
  // Moves one item; a newIndex at or past Count extends the array.
  void Move(int curIndex, int newIndex);
  void* First() const;  // raises when empty
  void* Last() const;   // raises when empty
  int IndexOf(void* item) const;
  // The first index >= start holding item, or -1 (-1 too for a start at or past Count).
  int IndexOfFrom(int start, void* item) const;
  // The last index <= start holding item, or -1 (a start past the end starts at the last item).
  int IndexOfBack(int start, void* item) const;
  // Deletes every null slot, from the last down.
  void Pack();
  void Sort(TKWOListSortCompare compare, void* cargo);
  // Clear, then the source's capacity, count and item pointers (items are shared).
  void Assign(const TKWOArray* source);

  int Count() const { return slots_.count; }
  // 0 <= count < KWOMaxListSize; new slots are null; lowering it neither announces nor frees.
  void SetCount(int count);
  int Capacity() const { return slots_.capacity; }
  // count <= capacity < KWOMaxListSize.
  void SetCapacity(int capacity);
  void** List() const { return slots_.list; }

  bool OwnObjects = false;  // items are TObject descendants, freed when deleted or replaced
  TKWOArrayDeleteEvent OnDelete;

protected:
  // Adds 4 while Capacity <= 8, 16 while <= 64, then Capacity / 4.
  virtual void Grow();
  virtual void TriggerDeleteEvent(void* item);
  [[noreturn]] static void Error(int index);

private:
  void extendTo(int count);

  kwo_detail::PointerSlots slots_;
};
