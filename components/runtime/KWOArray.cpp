#include "components/runtime/KWOArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

AnsiString kwo_detail::ListIndexText(int index) { return Format("List index (%d) out of bounds ", index); }

TKWOArray::~TKWOArray() { Clear(); }

void TKWOArray::Error(int index) { throw EKWOArrayError(kwo_detail::ListIndexText(index)); }

void TKWOArray::resize(int capacity) {
  if (capacity == capacity_) return;
  if (capacity == 0) {
    std::free(list_);
    list_ = nullptr;
  } else {
    void* p = std::realloc(list_, static_cast<std::size_t>(capacity) * sizeof(void*));
    if (!p) throw std::bad_alloc();
    list_ = static_cast<void**>(p);
    if (capacity > capacity_)
      std::memset(list_ + capacity_, 0, static_cast<std::size_t>(capacity - capacity_) * sizeof(void*));
  }
  capacity_ = capacity;
}

void TKWOArray::Grow() {
  const int delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}

void TKWOArray::SetCapacity(int capacity) {
  if (capacity < count_ || capacity >= KWOMaxListSize) Error(capacity);
  resize(capacity);
}

void TKWOArray::SetCount(int count) {
  if (count < 0 || count >= KWOMaxListSize) Error(count);
  if (count > capacity_) resize(count);
  if (count < count_) std::memset(list_ + count, 0, static_cast<std::size_t>(count_ - count) * sizeof(void*));
  count_ = count;
}

// Makes Count at least count, growing by the array's own steps.
void TKWOArray::extendTo(int count) {
  if (count <= count_) return;
  if (count >= KWOMaxListSize) Error(count - 1);
  if (count > capacity_) {
    int capacity = capacity_;
    while (capacity < count) capacity += capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4;
    resize(capacity < KWOMaxListSize ? capacity : count);
  }
  count_ = count;
}

int TKWOArray::Add(void* item) {
  if (count_ == capacity_) Grow();
  list_[count_] = item;
  return count_++;
}

void TKWOArray::Insert(int index, void* item) {
  if (index < 0 || index > count_) Error(index);
  if (count_ == capacity_) Grow();
  std::memmove(list_ + index + 1, list_ + index, static_cast<std::size_t>(count_ - index) * sizeof(void*));
  list_[index] = item;
  ++count_;
}

void* TKWOArray::Get(int index) const {
  if (index < 0) Error(index);
  return index < count_ ? list_[index] : nullptr;
}

void TKWOArray::Put(int index, void* item) {
  if (index < 0) Error(index);
  extendTo(index + 1);
  void* old = list_[index];
  if (old == item) return;
  if (old) {
    TriggerDeleteEvent(old);
    if (OwnObjects) {
      list_[index] = nullptr;
      KWOFreeObject(old);
    }
  }
  list_[index] = item;
}

void TKWOArray::TriggerDeleteEvent(void* item) {
  if (OnDelete) OnDelete(this, item);
}

void TKWOArray::Delete(int index) {
  if (index < 0 || index >= count_) Error(index);
  void* item = list_[index];
  if (item) {
    TriggerDeleteEvent(item);
    if (OwnObjects) {
      list_[index] = nullptr;
      KWOFreeObject(item);
    }
  }
  --count_;
  std::memmove(list_ + index, list_ + index + 1, static_cast<std::size_t>(count_ - index) * sizeof(void*));
  list_[count_] = nullptr;
  if (count_ < capacity_ / 2) resize(capacity_ / 2);
}

int TKWOArray::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void TKWOArray::Clear() {
  if (OnDelete) {
    for (int i = 0; i < count_; ++i)
      if (list_[i]) TriggerDeleteEvent(list_[i]);
  }
  if (OwnObjects) {
    for (int i = 0; i < count_; ++i) {
      void* item = list_[i];
      list_[i] = nullptr;
      if (item) KWOFreeObject(item);
    }
  }
  count_ = 0;
  resize(0);
}

void TKWOArray::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= count_) Error(index1);
  if (index2 < 0 || index2 >= count_) Error(index2);
  void* t = list_[index1];
  list_[index1] = list_[index2];
  list_[index2] = t;
}

void TKWOArray::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= count_) Error(curIndex);
  if (newIndex < 0) Error(newIndex);
  if (curIndex == newIndex) return;
  extendTo(newIndex + 1);
  void* item = list_[curIndex];
  if (curIndex < newIndex) {
    std::memmove(list_ + curIndex, list_ + curIndex + 1, static_cast<std::size_t>(newIndex - curIndex) * sizeof(void*));
  } else {
    std::memmove(list_ + newIndex + 1, list_ + newIndex, static_cast<std::size_t>(curIndex - newIndex) * sizeof(void*));
  }
  list_[newIndex] = item;
}

void* TKWOArray::First() const {
  if (count_ == 0) Error(0);
  return list_[0];
}

void* TKWOArray::Last() const {
  if (count_ == 0) Error(-1);
  return list_[count_ - 1];
}

int TKWOArray::IndexOf(void* item) const {
  for (int i = 0; i < count_; ++i)
    if (list_[i] == item) return i;
  return -1;
}

int TKWOArray::IndexOfFrom(int start, void* item) const {
  if (start < 0) Error(start);
  for (int i = start; i < count_; ++i)
    if (list_[i] == item) return i;
  return -1;
}

int TKWOArray::IndexOfBack(int start, void* item) const {
  if (start < 0) Error(start);
  for (int i = start < count_ ? start : count_ - 1; i >= 0; --i)
    if (list_[i] == item) return i;
  return -1;
}

void TKWOArray::Pack() {
  for (int i = count_ - 1; i >= 0; --i)
    if (!list_[i]) Delete(i);
}

void TKWOArray::Sort(TKWOListSortCompare compare, void* cargo) {
  if (count_ > 1 && compare)
    kwo_detail::QuickSort(list_, 0, count_ - 1, [&](void* a, void* b) { return compare(a, b, cargo); }, true);
}

void TKWOArray::Assign(const TKWOArray* source) {
  if (source == this) return;
  Clear();
  if (!source) return;
  resize(source->capacity_);
  count_ = source->count_;
  if (count_ > 0) std::memcpy(list_, source->list_, static_cast<std::size_t>(count_) * sizeof(void*));
}
