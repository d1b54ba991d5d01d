#include "components/runtime/KWOObjectList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

TKWOObjectList::~TKWOObjectList() { Clear(); }

void TKWOObjectList::Error(int index) { throw EKWOListError(kwo_detail::ListIndexText(index)); }

void TKWOObjectList::resize(int capacity) {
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

void TKWOObjectList::shrink() {
  if (capacity_ / 2 > count_) resize(capacity_ / 2);
}

void TKWOObjectList::Grow() { SetCapacity(capacity_ + std::min(2 * count_ + 1, 1280)); }

void TKWOObjectList::SetCapacity(int capacity) {
  if (capacity < count_ || capacity >= KWOMaxListSize) Error(capacity);
  resize(capacity);
}

void TKWOObjectList::SetCount(int count) {
  if (count < 0 || count >= KWOMaxListSize) Error(count);
  if (count > capacity_) resize(count);
  if (count < count_) std::memset(list_ + count, 0, static_cast<std::size_t>(count_ - count) * sizeof(void*));
  count_ = count;
}

int TKWOObjectList::Add(void* item) {
  if (count_ == capacity_) Grow();
  list_[count_] = item;
  return count_++;
}

int TKWOObjectList::AddAndCheckDuplicates(void* item) {
  const int index = IndexOf(item);
  return index >= 0 ? index : Add(item);
}

void TKWOObjectList::Insert(int index, void* item) {
  if (index < 0 || index > count_) Error(index);
  if (count_ == capacity_) Grow();
  std::memmove(list_ + index + 1, list_ + index, static_cast<std::size_t>(count_ - index) * sizeof(void*));
  list_[index] = item;
  ++count_;
}

void* TKWOObjectList::Get(int index) const {
  CheckIndex(index);
  return list_[index];
}

void* TKWOObjectList::FastGet(int index) const {
  CheckIndex(index);
  return list_[index];
}

void TKWOObjectList::TriggerDeleteEvent(void*& item, int index) {
  if (!OnDelete || !item) return;
  OnDelete(this, item);
  if (!item && index >= 0 && index < count_) list_[index] = nullptr;
}

void TKWOObjectList::Put(int index, void* item) {
  CheckIndex(index);
  void* old = list_[index];
  if (old == item) return;  // freeing it would leave the slot dangling
  if (old) {
    TriggerDeleteEvent(old, index);
    if (OwnObjects && old) {
      list_[index] = nullptr;
      KWOFreeObject(old);
    }
  }
  list_[index] = item;
}

void TKWOObjectList::Delete(int index) {
  CheckIndex(index);
  void* item = list_[index];
  if (item) {
    TriggerDeleteEvent(item, index);
    if (OwnObjects && item) {
      list_[index] = nullptr;
      KWOFreeObject(item);
    }
  }
  IntDelete(index);
  shrink();
}

void TKWOObjectList::IntDelete(int index) {
  CheckIndex(index);
  --count_;
  std::memmove(list_ + index, list_ + index + 1, static_cast<std::size_t>(count_ - index) * sizeof(void*));
  list_[count_] = nullptr;
}

void TKWOObjectList::DeleteRange(int first, int last) {
  CheckIndex(first);
  CheckIndex(last);
  if (first > last) Error(last);
  for (int i = last; i >= first; --i) {
    void* item = list_[i];
    TriggerDeleteEvent(item, i);
  }
  const int n = last - first + 1;
  std::memmove(list_ + first, list_ + last + 1, static_cast<std::size_t>(count_ - last - 1) * sizeof(void*));
  std::memset(list_ + count_ - n, 0, static_cast<std::size_t>(n) * sizeof(void*));
  count_ -= n;
  shrink();
}

int TKWOObjectList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index < 0) return -1;
  void* announced = item;
  TriggerDeleteEvent(announced, index);
  IntDelete(index);
  shrink();
  return index;
}

void TKWOObjectList::Clear() {
  for (int i = count_ - 1; i >= 0; --i) {
    void* item = list_[i];
    TriggerDeleteEvent(item, i);
  }
  if (OwnObjects) {
    for (int i = count_ - 1; i >= 0; --i) {
      void* item = list_[i];
      list_[i] = nullptr;
      if (item) KWOFreeObject(item);
    }
  }
  count_ = 0;
  resize(0);
}

void TKWOObjectList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(list_[index1], list_[index2]);
}

void TKWOObjectList::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  void* item = list_[curIndex];
  if (curIndex < newIndex) {
    std::memmove(list_ + curIndex, list_ + curIndex + 1, static_cast<std::size_t>(newIndex - curIndex) * sizeof(void*));
  } else {
    std::memmove(list_ + newIndex + 1, list_ + newIndex, static_cast<std::size_t>(curIndex - newIndex) * sizeof(void*));
  }
  list_[newIndex] = item;
}

void TKWOObjectList::MoveRange(int first, int last, int dest) {
  CheckIndex(first);
  CheckIndex(last);
  CheckIndex(dest);
  if (first > last) Error(last);
  if (dest == first) return;
  if (dest > first && dest <= last) Error(dest);
  // Rotating [dest, last] (towards the start) or [first, dest) (towards the end) is the same
  // as copying the block aside, shifting the items between over the gap and copying it back.
  if (dest < first) {
    std::rotate(list_ + dest, list_ + first, list_ + last + 1);
  } else {
    std::rotate(list_ + first, list_ + last + 1, list_ + dest);
  }
}

void* TKWOObjectList::First() const {
  CheckIndex(0);
  return list_[0];
}

void* TKWOObjectList::Last() const { return count_ > 0 ? list_[count_ - 1] : nullptr; }

int TKWOObjectList::IndexOf(void* item) const {
  for (int i = 0; i < count_; ++i)
    if (list_[i] == item) return i;
  return -1;
}

int TKWOObjectList::IndexOfFrom(int start, void* item) const {
  CheckIndex(start);
  for (int i = start; i < count_; ++i)
    if (list_[i] == item) return i;
  return -1;
}

int TKWOObjectList::IndexOfBack(int start, void* item) const {
  CheckIndex(start);
  for (int i = start; i >= 0; --i)
    if (list_[i] == item) return i;
  return -1;
}

void TKWOObjectList::Pack() {
  for (int i = count_ - 1; i >= 0; --i)
    if (!list_[i]) Delete(i);
}

void TKWOObjectList::Sort(TKWOListSortCompare compare, void* cargo) {
  if (count_ > 1 && compare)
    kwo_detail::QuickSort(list_, 0, count_ - 1, [&](void* a, void* b) { return compare(a, b, cargo); }, false);
}

void TKWOObjectList::SortC(const TKWOListSortCompareEx& compare, void* cargo) {
  if (count_ > 1 && compare)
    kwo_detail::QuickSort(list_, 0, count_ - 1, [&](void* a, void* b) { return compare(a, b, cargo); }, false);
}

void TKWOObjectList::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOObjectList*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  Clear();
  resize(other->capacity_);
  count_ = other->count_;
  if (count_ > 0) std::memcpy(list_, other->list_, static_cast<std::size_t>(count_) * sizeof(void*));
}

// ---- TKWOInterfacedObjectList ------------------------------------------------------------------

TKWOInterfacedObjectList::TKWOInterfacedObjectList(TPersistent* owner) : owner_(owner) {
  void* p = nullptr;
  if (owner_ && owner_->GetInterface(IInterface::IID, p)) ownerInterface_ = static_cast<IInterface*>(p);
}

bool TKWOInterfacedObjectList::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IInterface::IID) {
    object = static_cast<IInterface*>(this);
    return true;
  }
  return TKWOObjectList::GetInterface(iid, object);
}

HResult TKWOInterfacedObjectList::QueryInterface(const TGUID& iid, void** object) {
  void* p = nullptr;
  if (GetInterface(iid, p)) {
    *object = p;
    return KWO_S_OK;
  }
  *object = nullptr;
  return KWO_E_NOINTERFACE;
}

int TKWOInterfacedObjectList::_AddRef() { return ownerInterface_ ? ownerInterface_->_AddRef() : -1; }

int TKWOInterfacedObjectList::_Release() { return ownerInterface_ ? ownerInterface_->_Release() : -1; }
