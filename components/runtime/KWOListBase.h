// What the runtime's pointer containers share: the limit on their size, the sort comparers,
// their exceptions and the quicksort they sort with.
#pragma once

#include "classlib/core/Classes.h"

// Counts and capacities of the containers stay below this.
inline constexpr int KWOMaxListSize = 0x8000000;

// Compares two items (negative, 0, positive); cargo is the caller's value passed to Sort.
using TKWOListSortCompare = int (*)(void* item1, void* item2, void* cargo);
using TKWOListSortCompareEx = TClosure<int(void* item1, void* item2, void* cargo)>;

// A bad index or size: "List index (n) out of bounds ".
KESTRUM_EXCEPTION_CLASS(EKWOListError, EListError);
KESTRUM_EXCEPTION_CLASS(EKWOArrayError, EListError);

// Frees an item that a container owns: owned items are objects.
inline void KWOFreeObject(void* item) { delete static_cast<TObject*>(item); }

namespace kwo_detail {

// The message of a bad index or size.
AnsiString ListIndexText(int index);

// The pointer array both containers keep: exactly capacity slots, the ones past count null.
// Callers check indexes and sizes; these only move pointers.
class PointerSlots {
public:
  PointerSlots() = default;
  PointerSlots(const PointerSlots&) = delete;
  PointerSlots& operator=(const PointerSlots&) = delete;
  ~PointerSlots();

  // count <= capacity; new slots are null.
  void Resize(int capacity);
  // Grows the capacity to count when needed; dropped slots become null.
  void SetCount(int count);
  // With count < capacity: shifts index.. up and stores item at index.
  void InsertAt(int index, void* item);
  // Removes the n slots from first on, shifting the rest down; the vacated slots become null.
  void RemoveRange(int first, int n);
  void RemoveAt(int index) { RemoveRange(index, 1); }
  // Moves one item from cur to dest, shifting the items between.
  void MoveItem(int cur, int dest);
  int IndexOf(void* item, int from = 0) const;
  // The same capacity, count and pointers as other.
  void CopyFrom(const PointerSlots& other);

  void** list = nullptr;
  int count = 0;
  int capacity = 0;
};

// Quicksort of list[l..r] with the middle item as pivot, recursing on the left part and
// iterating on the right. With keepEqual, two items that both compare equal to the pivot are
// not swapped.
template <class Compare>
void QuickSort(void** list, int l, int r, const Compare& compare, bool keepEqual) {
  while (l < r) {
    int i = l;
    int j = r;
    void* pivot = list[l + (r - l) / 2];
    do {
      int ci;
      int cj;
      while ((ci = compare(list[i], pivot)) < 0 && i < r) ++i;
      while ((cj = compare(list[j], pivot)) > 0 && j > l) --j;
      if (i <= j) {
        if (i != j && (!keepEqual || ci != 0 || cj != 0)) {
          void* t = list[i];
          list[i] = list[j];
          list[j] = t;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QuickSort(list, l, j, compare, keepEqual);
    l = i;
  }
}

}  // namespace kwo_detail
