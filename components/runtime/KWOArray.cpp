/*
 * Keeps a growable list of untyped pointers in slots_, which holds the memory, count and capacity,
 * and adds the index checks, growth steps, announcements and freeing around it. Put and Move go
 * through extendTo and so may lengthen the array, whereas Insert and Delete reject an index out of
 * range. An item dropped by Put, Delete or Clear is announced first and, with OwnObjects, freed
 * afterwards.
 */
#include "components/runtime/KWOArray.h"

TKWOArray::~TKWOArray() { Clear(); }

void TKWOArray::Error(int index) { throw EKWOArrayError(kwo_detail::ListIndexText(index)); }

void TKWOArray::Grow() {
  const int capacity = slots_.capacity;
  // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, 95; SetCapacity raises once a step
  // reaches KWOMaxListSize.
  SetCapacity(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4));
}

void TKWOArray::SetCapacity(int capacity) {
  if (capacity < slots_.count || capacity >= KWOMaxListSize) Error(capacity);
  slots_.Resize(capacity);
}

void TKWOArray::SetCount(int count) {
  if (count < 0 || count >= KWOMaxListSize) Error(count);
  slots_.SetCount(count);
}

// Makes Count at least count, growing by the array's own steps.
void TKWOArray::extendTo(int count) {
  if (count <= slots_.count) return;
  if (count >= KWOMaxListSize) Error(count - 1);
  if (count > slots_.capacity) {
    int capacity = slots_.capacity;
    while (capacity < count) capacity += capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
    // For a count of 30 from capacity 0 the steps give 44. A step that reaches the list limit
    // gives way to the exact count, already checked to be below it.
    slots_.Resize(capacity < KWOMaxListSize ? capacity : count);
  }
  slots_.count = count;
}

int TKWOArray::Add(void* item) {
  if (slots_.count == slots_.capacity) Grow();
  slots_.InsertAt(slots_.count, item);
  return slots_.count - 1;
}

void TKWOArray::Insert(int index, void* item) {
  if (index < 0 || index > slots_.count) Error(index);
  if (slots_.count == slots_.capacity) Grow();
  slots_.InsertAt(index, item);
}

void* TKWOArray::Get(int index) const {
  if (index < 0) Error(index);
  return index < slots_.count ? slots_.list[index] : nullptr;
}

void TKWOArray::Put(int index, void* item) {
  if (index < 0) Error(index);
  extendTo(index + 1);
  void* old = slots_.list[index];
  // Without this, storing an owned item again would free it and keep the dangling pointer.
  if (old == item) return;
  if (old) {
    TriggerDeleteEvent(old);
    if (OwnObjects) {
      slots_.list[index] = nullptr;
      KWOFreeObject(old);
    }
  }
  slots_.list[index] = item;
}

void TKWOArray::TriggerDeleteEvent(void* item) {
  if (OnDelete) OnDelete(this, item);
}

void TKWOArray::Delete(int index) {
  if (index < 0 || index >= slots_.count) Error(index);
  void* item = slots_.list[index];
  if (item) {
    TriggerDeleteEvent(item);
    if (OwnObjects) {
      // The slot is emptied before the free, so code run by the item's destructor finds null here
      // and not a dying object.
      slots_.list[index] = nullptr;
      KWOFreeObject(item);
    }
  }
  slots_.RemoveAt(index);
  // With capacity 12, the delete that leaves 5 items cuts it to 6.
  if (slots_.count < slots_.capacity / 2) slots_.Resize(slots_.capacity / 2);
}

int TKWOArray::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void TKWOArray::Clear() {
  if (OnDelete) {
    // The announcements come before the first free, so a handler can still use the other items.
    for (int i = 0; i < slots_.count; ++i)
      if (slots_.list[i]) TriggerDeleteEvent(slots_.list[i]);
  }
  if (OwnObjects) {
    for (int i = 0; i < slots_.count; ++i) {
      void* item = slots_.list[i];
      slots_.list[i] = nullptr;
      if (item) KWOFreeObject(item);
    }
  }
  slots_.count = 0;
  slots_.Resize(0);
}

void TKWOArray::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= slots_.count) Error(index1);
  if (index2 < 0 || index2 >= slots_.count) Error(index2);
  std::swap(slots_.list[index1], slots_.list[index2]);
}

void TKWOArray::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= slots_.count) Error(curIndex);
  if (newIndex < 0) Error(newIndex);
  if (curIndex == newIndex) return;
  extendTo(newIndex + 1);
  slots_.MoveItem(curIndex, newIndex);
}

void* TKWOArray::First() const {
  if (slots_.count == 0) Error(0);
  return slots_.list[0];
}

void* TKWOArray::Last() const {
  if (slots_.count == 0) Error(-1);
  return slots_.list[slots_.count - 1];
}

int TKWOArray::IndexOf(void* item) const { return slots_.IndexOf(item); }

int TKWOArray::IndexOfFrom(int start, void* item) const {
  if (start < 0) Error(start);
  return slots_.IndexOf(item, start);
}

int TKWOArray::IndexOfBack(int start, void* item) const {
  if (start < 0) Error(start);
  for (int i = start < slots_.count ? start : slots_.count - 1; i >= 0; --i)
    if (slots_.list[i] == item) return i;
  return -1;
}

void TKWOArray::Pack() {
  // Going down keeps the indexes still to be visited valid, since Delete shifts only the items
  // above.
  for (int i = slots_.count - 1; i >= 0; --i)
    if (!slots_.list[i]) Delete(i);
}

void TKWOArray::Sort(TKWOListSortCompare compare, void* cargo) {
  if (slots_.count > 1 && compare)
    kwo_detail::QuickSort(slots_.list, 0, slots_.count - 1, [&](void* a, void* b) { return compare(a, b, cargo); }, true);
}

void TKWOArray::Assign(const TKWOArray* source) {
  // Clear would empty the source too if it were this array.
  if (source == this) return;
  Clear();
  if (source) slots_.CopyFrom(source->slots_);
}
