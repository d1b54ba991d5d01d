// TCollection and TCollectionItem.
#include "classlib/core/Classes.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>

// ---- TCollectionItem ---------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

// Runs after the destructors of derived classes, so whatever removeItem calls sees only the
// TCollectionItem part of the object.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

// Moving leaves the old collection before joining the new one and brings a new id; setting the
// same collection again changes nothing and keeps the id.
void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection_ == collection) return;
  if (collection_) collection_->removeItem(this);
  if (collection) collection->insertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  const int current = Index();
  if (current < 0 || index == current) return;
  auto& items = collection_->items_;
  // The item itself is in the list, so the upper bound is at least 0. With three items, index 10
  // becomes 2.
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  items.erase(items.begin() + current);
  // The index is the final position, counted after the erase: moving A to 2 in A, B, C leaves B, C
  // and inserts A at the end.
  items.insert(items.begin() + index, this);
  Changed(true);
}

AnsiString TCollectionItem::DisplayName() const { return ClassName(); }
void TCollectionItem::SetDisplayName(const AnsiString&) { Changed(false); }

AnsiString TCollectionItem::GetNamePath() {
  if (!collection_) return ClassName();
  return collection_->GetNamePath() + Format("[%d]", Index());
}

TPersistent* TCollectionItem::GetOwner() { return collection_; }

// Passes the item when only it changed and null when the whole list may have. Nothing is reported
// while an update is open.
void TCollectionItem::Changed(bool allItems) {
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

// ---- TCollection -------------------------------------------------------------------------------

TCollection::TCollection(ItemFactory itemClass) : itemClass_(std::move(itemClass)) {}

TCollection::~TCollection() {
  destroying_ = true;
  // Keeps Update from being called during teardown. The loop ends because each item's destructor
  // calls removeItem, which takes it out of items_.
  ++updateCount_;
  while (!items_.empty()) delete items_.back();
}

// The list entry, back pointer and id are all set before Notify, so a handler can already use
// Index().
void TCollection::insertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  item->id_ = nextId_++;
  Notify(item, cnAdded);
  Changed();
}

void TCollection::removeItem(TCollectionItem* item) {
  // Sent while the item is still in the list, so its index and collection remain valid for the
  // handler.
  Notify(item, cnExtracting);
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
  if (!destroying_) Changed();
}

TCollectionItem* TCollection::Add() {
  // The item is complete before anyone hears of it.
  BeginUpdate();
  // Closes the update even if the factory throws, which would otherwise leave updates suppressed.
  const TScopeExit endUpdate([&] { EndUpdate(); });
  return itemClass_(this);
}

TCollectionItem* TCollection::Insert(int index) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  TCollectionItem* item = itemClass_(this);
  // The new item joins at the end and is moved from there; SetIndex clamps, so -1 means first
  // place. Both changes lead to a single Update.
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) {
  // Throws on a bad index before any notification. On success cnDeleting comes first, then
  // cnExtracting from the item's destructor.
  TCollectionItem* item = Items(index);
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  while (!items_.empty()) {
    Notify(items_.back(), cnDeleting);
    delete items_.back();
  }
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  return items_[static_cast<std::size_t>(index)];
}

// Ids stay with an item when it is moved, unlike its index; null means no match.
TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  // Only the outermost EndUpdate reports, and a surplus call is ignored because the count never
  // drops below zero.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TCollection*>(source)) {
    BeginUpdate();
    const TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    // Copies are made by this collection's own factory and get new ids; the items' Assign
    // transfers the contents.
    for (TCollectionItem* item : other->items_) Add()->Assign(item);
    return;
  }
  TPersistent::Assign(source);
}

AnsiString TCollection::GetNamePath() {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  return owner->GetNamePath();
}
