/*
 * Keeps a malloc-style block of raw pointers whose slots past count stay null, an invariant that
 * each size change restores and later growth relies on. Resize alone allocates or frees storage
 * during use; the other methods shift pointers within it and never free the items pointed to.
 */
#include "components/runtime/KWOListBase.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kwo_detail {

AnsiString ListIndexText(int index) { return Format("List index (%d) out of bounds ", index); }

PointerSlots::~PointerSlots() { std::free(list); }

void PointerSlots::Resize(int newCapacity) {
  if (newCapacity == capacity) return;
  // Zero is handled apart because realloc with size 0 need not return null or free the block.
  if (newCapacity == 0) {
    std::free(list);
    list = nullptr;
  } else {
    void* p = std::realloc(list, static_cast<std::size_t>(newCapacity) * sizeof(void*));
    // On failure the old block, count and capacity are still intact.
    if (!p) throw std::bad_alloc();
    list = static_cast<void**>(p);
    if (newCapacity > capacity)
      std::memset(list + capacity, 0, static_cast<std::size_t>(newCapacity - capacity) * sizeof(void*));
  }
  capacity = newCapacity;
}

void PointerSlots::SetCount(int newCount) {
  // Grows to exactly newCount, and the added slots are already null.
  if (newCount > capacity) Resize(newCount);
  if (newCount < count) std::memset(list + newCount, 0, static_cast<std::size_t>(count - newCount) * sizeof(void*));
  count = newCount;
}

void PointerSlots::InsertAt(int index, void* item) {
  std::memmove(list + index + 1, list + index, static_cast<std::size_t>(count - index) * sizeof(void*));
  list[index] = item;
  ++count;
}

void PointerSlots::RemoveRange(int first, int n) {
  // With count 5, first 1 and n 2, slots 3 and 4 move to 1 and 2, then 3 and 4 are cleared.
  std::memmove(list + first, list + first + n, static_cast<std::size_t>(count - first - n) * sizeof(void*));
  std::memset(list + count - n, 0, static_cast<std::size_t>(n) * sizeof(void*));
  count -= n;
}

void PointerSlots::MoveItem(int cur, int dest) {
  if (cur == dest) return;
  void* item = list[cur];
  if (cur < dest) {
    // Moving 1 to 3 shifts items 2 and 3 down one, freeing slot 3.
    std::memmove(list + cur, list + cur + 1, static_cast<std::size_t>(dest - cur) * sizeof(void*));
  } else {
    std::memmove(list + dest + 1, list + dest, static_cast<std::size_t>(cur - dest) * sizeof(void*));
  }
  list[dest] = item;
}

int PointerSlots::IndexOf(void* item, int from) const {
  for (int i = from; i < count; ++i)
    if (list[i] == item) return i;
  return -1;
}

void PointerSlots::CopyFrom(const PointerSlots& other) {
  // Emptying first makes the next Resize null every slot, so those past count need no clearing; if
  // it throws, this array is left empty.
  Resize(0);
  count = 0;
  Resize(other.capacity);
  count = other.count;
  if (count > 0) std::memcpy(list, other.list, static_cast<std::size_t>(count) * sizeof(void*));
}

}  // namespace kwo_detail
