/*
 * Stores untyped pointers in a slot array and controls how they leave it. Delete, Put and Clear
 * announce an item through TriggerDeleteEvent and then free it if the list owns it and the handler
 * left it non-null. DeleteRange and Remove announce without freeing, and IntDelete does neither.
 * The interfaced variant answers queries itself but sends reference counts to its owner's
 * interface.
 */
#include "components/runtime/KWOObjectList.h"

#include <algorithm>

TKWOObjectList::~TKWOObjectList() { Clear(); }

void TKWOObjectList::Error(int index) { throw EKWOListError(kwo_detail::ListIndexText(index)); }

// Halves at most once per call, and only while under half the slots are used: at capacity 16, a
// count of 7 gives 8, but a count of 8 changes nothing.
void TKWOObjectList::shrink() {
  if (slots_.capacity / 2 > slots_.count) slots_.Resize(slots_.capacity / 2);
}

// Called with a full list, so capacity runs 0, 1, 4, 13, 40; the + 1 gets an empty list started.
// From 640 items on, the step stays at 1280.
void TKWOObjectList::Grow() { SetCapacity(slots_.capacity + std::min(2 * slots_.count + 1, 1280)); }

void TKWOObjectList::SetCapacity(int capacity) {
  // A capacity below the count would cut off slots still in use, so it raises instead of
  // truncating.
  if (capacity < slots_.count || capacity >= KWOMaxListSize) Error(capacity);
  slots_.Resize(capacity);
}

void TKWOObjectList::SetCount(int count) {
  if (count < 0 || count >= KWOMaxListSize) Error(count);
  slots_.SetCount(count);
}

int TKWOObjectList::Add(void* item) {
  if (slots_.count == slots_.capacity) Grow();
  slots_.InsertAt(slots_.count, item);
  return slots_.count - 1;
}

int TKWOObjectList::AddAndCheckDuplicates(void* item) {
  const int index = IndexOf(item);
  return index >= 0 ? index : Add(item);
}

void TKWOObjectList::Insert(int index, void* item) {
  if (index < 0 || index > slots_.count) Error(index);
  if (slots_.count == slots_.capacity) Grow();
  slots_.InsertAt(index, item);
}

void* TKWOObjectList::Get(int index) const {
  CheckIndex(index);
  return slots_.list[index];
}

void* TKWOObjectList::FastGet(int index) const {
  CheckIndex(index);
  return slots_.list[index];
}

void TKWOObjectList::TriggerDeleteEvent(void*& item, int index) {
  if (!OnDelete || !item) return;
  OnDelete(this, item);
  // The handler works on the caller's variable, not on the slot, so a null has to be copied back.
  // The bounds are tested after the call because a handler could have shortened the list.
  if (!item && index >= 0 && index < slots_.count) slots_.list[index] = nullptr;
}

void TKWOObjectList::Put(int index, void* item) {
  CheckIndex(index);
  void* old = slots_.list[index];
  if (old == item) return;  // freeing it would leave the slot dangling
  if (old) {
    TriggerDeleteEvent(old, index);
    if (OwnObjects && old) {
      // Emptied before the free, so code run by the item's destructor finds null here and not a
      // pointer to a dying object.
      slots_.list[index] = nullptr;
      KWOFreeObject(old);
    }
  }
  slots_.list[index] = item;
}

void TKWOObjectList::Delete(int index) {
  CheckIndex(index);
  void* item = slots_.list[index];
  if (item) {
    TriggerDeleteEvent(item, index);
    if (OwnObjects && item) {
      slots_.list[index] = nullptr;
      KWOFreeObject(item);
    }
  }
  slots_.RemoveAt(index);
  shrink();
}

void TKWOObjectList::IntDelete(int index) {
  CheckIndex(index);
  slots_.RemoveAt(index);
}

void TKWOObjectList::DeleteRange(int first, int last) {
  CheckIndex(first);
  CheckIndex(last);
  if (first > last) Error(last);
  for (int i = last; i >= first; --i) {
    void* item = slots_.list[i];
    TriggerDeleteEvent(item, i);
  }
  slots_.RemoveRange(first, last - first + 1);
  shrink();
}

int TKWOObjectList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index < 0) return -1;
  void* announced = item;
  TriggerDeleteEvent(announced, index);
  // The slot goes even if the handler nulled its copy, since nothing is freed here anyway.
  slots_.RemoveAt(index);
  shrink();
  return index;
}

void TKWOObjectList::Clear() {
  // All announcements come before the first free, so a handler can still look at the other items.
  // An item the handler nulled is null in its slot by the second pass, which skips it.
  for (int i = slots_.count - 1; i >= 0; --i) {
    void* item = slots_.list[i];
    TriggerDeleteEvent(item, i);
  }
  if (OwnObjects) {
    for (int i = slots_.count - 1; i >= 0; --i) {
      void* item = slots_.list[i];
      slots_.list[i] = nullptr;
      if (item) KWOFreeObject(item);
    }
  }
  slots_.count = 0;
  slots_.Resize(0);
}

void TKWOObjectList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(slots_.list[index1], slots_.list[index2]);
}

void TKWOObjectList::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  slots_.MoveItem(curIndex, newIndex);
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
  void** list = slots_.list;
  if (dest < first) {
    // With A B C D E, moving 3..4 to 1 rotates B C D E into D E B C, giving A D E B C.
    std::rotate(list + dest, list + first, list + last + 1);
  } else {
    // With A B C D E, moving 1..2 to 4 rotates B C D into D B C, giving A D B C E.
    std::rotate(list + first, list + last + 1, list + dest);
  }
}

void* TKWOObjectList::First() const {
  CheckIndex(0);
  return slots_.list[0];
}

void* TKWOObjectList::Last() const { return slots_.count > 0 ? slots_.list[slots_.count - 1] : nullptr; }

int TKWOObjectList::IndexOf(void* item) const { return slots_.IndexOf(item); }

int TKWOObjectList::IndexOfFrom(int start, void* item) const {
  CheckIndex(start);
  return slots_.IndexOf(item, start);
}

int TKWOObjectList::IndexOfBack(int start, void* item) const {
  CheckIndex(start);
  for (int i = start; i >= 0; --i)
    if (slots_.list[i] == item) return i;
  return -1;
}

void TKWOObjectList::Pack() {
  // Runs backwards because Delete closes the gap: the indices still to be visited stay valid. A
  // null item is neither announced nor freed.
  for (int i = slots_.count - 1; i >= 0; --i)
    if (!slots_.list[i]) Delete(i);
}

void TKWOObjectList::Sort(TKWOListSortCompare compare, void* cargo) {
  if (slots_.count > 1 && compare)
    kwo_detail::QuickSort(slots_.list, 0, slots_.count - 1, [&](void* a, void* b) { return compare(a, b, cargo); }, false);
}

void TKWOObjectList::SortC(const TKWOListSortCompareEx& compare, void* cargo) {
  if (slots_.count > 1 && compare)
    kwo_detail::QuickSort(slots_.list, 0, slots_.count - 1, [&](void* a, void* b) { return compare(a, b, cargo); }, false);
}

void TKWOObjectList::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOObjectList*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clear would otherwise empty the source before it is copied.
  if (other == this) return;
  Clear();
  // Only the slots are taken over; OwnObjects and OnDelete keep this list's values. Both lists now
  // refer to the same items, so at most one of them may own them.
  slots_.CopyFrom(other->slots_);
}

// ---- TKWOInterfacedObjectList ------------------------------------------------------------------

TKWOInterfacedObjectList::TKWOInterfacedObjectList(TPersistent* owner) : owner_(owner) {
  void* p = nullptr;
  // Stays null without an owner or when the owner lacks the root interface; both counts then
  // answer -1. The pointer is held without a reference, so the owner must outlive any counting
  // call on the list.
  if (owner_ && owner_->GetInterface(IInterface::IID, p)) ownerInterface_ = static_cast<IInterface*>(p);
}

bool TKWOInterfacedObjectList::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IInterface::IID) {
    // The cast moves the pointer to the IInterface part of the object, which lies apart from the
    // TKWOObjectList part.
    object = static_cast<IInterface*>(this);
    return true;
  }
  return TKWOObjectList::GetInterface(iid, object);
}

HResult TKWOInterfacedObjectList::QueryInterface(const TGUID& iid, void** object) {
  void* p = nullptr;
  // No reference is added on success, so the caller has none to give back.
  if (GetInterface(iid, p)) {
    *object = p;
    return KWO_S_OK;
  }
  *object = nullptr;
  return KWO_E_NOINTERFACE;
}

int TKWOInterfacedObjectList::_AddRef() { return ownerInterface_ ? ownerInterface_->_AddRef() : -1; }

int TKWOInterfacedObjectList::_Release() { return ownerInterface_ ? ownerInterface_->_Release() : -1; }
