// TKWOObjectList: a growable list of untyped item pointers with range-checked access, ranges,
// moves and sorting, optional ownership of the items and a delete notification whose handler
// may keep an item from being freed. TKWOInterfacedObjectList adds reference counting that is
// forwarded to the list's owner.
#pragma once

#include "components/runtime/KWOListBase.h"
#include "components/runtime/KWOObject.h"

// Sender, and the item about to leave the list; a handler that sets Item to null keeps the
// list from freeing it.
using TKWOListDeleteEvent = TClosure<void(TObject* Sender, void*& Item)>;

class TKWOObjectList : public TPersistent {
public:
  TKWOObjectList() = default;
  ~TKWOObjectList() override;

  void Assign(TPersistent* source) override;

  // Every index is checked; a bad one raises EKWOListError naming it.
  int Add(void* item);
  // The index of item when it is already in the list, else Add.
  int AddAndCheckDuplicates(void* item);
  void Insert(int index, void* item);
  virtual void* Get(int index) const;
  void* FastGet(int index) const;
  // Announces and (with OwnObjects) frees the item it replaces; storing the pointer the slot
  // already holds does nothing.
  virtual void Put(int index, void* item);
  // Announces and (with OwnObjects) frees the item, closes the gap, shrinks.
  virtual void Delete(int index);
  // Removes the slot only: no announcement, no freeing, no shrinking.
  void IntDelete(int index);
  // Announces the items from last down to first and removes them (not freed); shrinks.
  virtual void DeleteRange(int first, int last);
  // The index the item had (announced and removed, not freed), or -1.
  int Remove(void* item);
  // Announces every item from the last to the first, then (with OwnObjects) frees them from
  // the last to the first; Count and Capacity become 0.
  virtual void Clear();
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  // Moves the block first..last so that it starts at dest (moving towards the start), or ends
  // just before the item that was at dest (moving towards the end). A dest inside the block
  // raises; dest = first does nothing.
  void MoveRange(int first, int last, int dest);
  void* First() const;  // raises when empty
  void* Last() const;   // null when empty
  int IndexOf(void* item) const;
  int IndexOfFrom(int start, void* item) const;
  int IndexOfBack(int start, void* item) const;
  void Pack();
  void Sort(TKWOListSortCompare compare, void* cargo);
  void SortC(const TKWOListSortCompareEx& compare, void* cargo);

  int Count() const { return slots_.count; }
  // 0 <= count < KWOMaxListSize; new slots are null; lowering it neither announces nor frees.
  void SetCount(int count);
  int Capacity() const { return slots_.capacity; }
  void SetCapacity(int capacity);
  void** List() const { return slots_.list; }

  bool OwnObjects = false;  // items are TObject descendants, freed when deleted or replaced
  TKWOListDeleteEvent OnDelete;

protected:
  // Capacity += min(2 * Count + 1, 1280).
  virtual void Grow();
  // Calls OnDelete for a non-null item; a handler that nulls it nulls the slot at index.
  virtual void TriggerDeleteEvent(void*& item, int index);
  [[noreturn]] static void Error(int index);
  void CheckIndex(int index) const {
    if (index < 0 || index >= slots_.count) Error(index);
  }

private:
  void shrink();

  kwo_detail::PointerSlots slots_;
};

// An object list with reference counting forwarded to its owner's interface (the list is never
// freed by reference counting); QueryInterface answers from the list's own interfaces.
class TKWOInterfacedObjectList : public TKWOObjectList, public IInterface {
public:
  explicit TKWOInterfacedObjectList(TPersistent* owner = nullptr);

  TPersistent* GetOwner() override { return owner_; }
  bool GetInterface(const TGUID& iid, void*& object) override;

  HResult QueryInterface(const TGUID& iid, void** object) override;
  int _AddRef() override;
  int _Release() override;

private:
  TPersistent* owner_;
  IInterface* ownerInterface_ = nullptr;
};
