// TKWOStringHashTable.
#include "components/runtime/KWOHashTable.h"
#include "components/runtime/KWOStrings.h"

// Keeps string keys with a string value and an object pointer in chained hash buckets, and lets
// iterators walk them while entries are removed. IteratorMoveFirst enters an iterator in the
// table's walks_ list, and Remove and Clear use that list to correct the position of each walk
// before it could touch a freed node. An iterator leaves the list when it is destroyed or starts
// on another table. Lookups go through FindNode, while copying goes through Merge and SetOrAdd.
// With ownItems_ set, the table deletes the objects along with their nodes.
TKWOStringHashIterator::~TKWOStringHashIterator() {
  if (table_) table_->leave(*this);
}

TKWOStringHashTable::~TKWOStringHashTable() {
  Clear();
  // Iterators may outlive the table; a null table_ keeps their destructors from calling leave on
  // it.
  for (TKWOStringHashIterator* walk : walks_) walk->table_ = nullptr;
}

void TKWOStringHashTable::leave(TKWOStringHashIterator& iterator) {
  std::erase(walks_, &iterator);
  iterator.table_ = nullptr;
}

// The mask needs a power-of-two size and at least one bucket, so callers test for an empty table
// or grow it first. With 8 buckets, a hash of 13 gives 13 & 7 = 5.
std::size_t TKWOStringHashTable::bucketOf(const UnicodeString& key) const {
  // StrHash keeps only the last few units in its low bits; IntHash spreads them.
  return TKWOHashTable::IntHash(TKWOHashTable::StrHash(key)) & (buckets_.size() - 1);
}

void TKWOStringHashTable::freeNode(TKWOStringHashNode* node) {
  if (ownItems_) delete node->Data;
  delete node;
}

void TKWOStringHashTable::grow() {
  std::vector<TKWOStringHashNode*> old(buckets_.empty() ? 4 : buckets_.size() * 2, nullptr);
  // The swap comes before rehashing because bucketOf masks with the size of buckets_, which must
  // already be the new one.
  old.swap(buckets_);
  for (TKWOStringHashNode* chain : old)
    while (chain) {
      TKWOStringHashNode* next = chain->Next;
      TKWOStringHashNode*& head = buckets_[bucketOf(chain->Key)];
      chain->Next = head;
      head = chain;
      chain = next;
    }
}

// Does not look for an existing key. A duplicate goes to the head of the chain and hides the older
// entry until Remove takes the newer one away.
TKWOStringHashNode* TKWOStringHashTable::Add(const UnicodeString& key, const UnicodeString& value, TObject* data) {
  // Also covers the empty table, where 0 == 0 makes the first 4 buckets; the fifth entry then
  // doubles them to 8.
  if (count_ == static_cast<int>(buckets_.size())) grow();
  auto* node = new TKWOStringHashNode{key, value, data, nullptr};
  TKWOStringHashNode*& head = buckets_[bucketOf(key)];
  node->Next = head;
  head = node;
  ++count_;
  return node;
}

TKWOStringHashNode* TKWOStringHashTable::SetOrAdd(const UnicodeString& key, const UnicodeString& value,
                                                  TObject* data) {
  TKWOStringHashNode* node = FindNode(key);
  if (!node) return Add(key, value, data);
  // Storing the same object again must not delete it, or the node would keep a dangling pointer.
  if (ownItems_ && node->Data != data) delete node->Data;
  node->Value = value;
  node->Data = data;
  return node;
}

bool TKWOStringHashTable::Remove(const UnicodeString& key) {
  if (buckets_.empty()) return false;
  // Holding the address of the link lets the head and later nodes be unlinked the same way.
  for (TKWOStringHashNode** link = &buckets_[bucketOf(key)]; *link; link = &(*link)->Next) {
    TKWOStringHashNode* node = *link;
    if (node->Key == key) {
      // A walk that stands on this node goes on with the one after it.
      for (TKWOStringHashIterator* walk : walks_) {
        if (walk->node_ == node) {
          walk->node_ = nullptr;
          walk->currentRemoved_ = true;
          walk->afterRemoved_ = node->Next;
        } else if (walk->currentRemoved_ && walk->afterRemoved_ == node) {
          // In a chain A, B, C with a walk on A, removing A and then B moves afterRemoved_ from B
          // to C, so the walk never resumes on a freed node.
          walk->afterRemoved_ = node->Next;
        }
      }
      *link = node->Next;
      freeNode(node);
      --count_;
      return true;
    }
  }
  return false;
}

void TKWOStringHashTable::Clear() {
  for (TKWOStringHashNode* chain : buckets_)
    while (chain) {
      TKWOStringHashNode* next = chain->Next;
      freeNode(chain);
      chain = next;
    }
  // Dropping the buckets too means the next Add starts again from 4.
  buckets_.clear();
  count_ = 0;
  for (TKWOStringHashIterator* walk : walks_) {
    walk->bucket_ = 0;
    walk->node_ = nullptr;
    walk->currentRemoved_ = false;
    walk->afterRemoved_ = nullptr;
  }
}

TKWOStringHashNode* TKWOStringHashTable::FindNode(const UnicodeString& key) const {
  if (buckets_.empty()) return nullptr;
  for (TKWOStringHashNode* node = buckets_[bucketOf(key)]; node; node = node->Next)
    if (node->Key == key) return node;
  return nullptr;
}

// A missing key and a stored empty value look alike here; the overload returning bool tells them
// apart.
UnicodeString TKWOStringHashTable::Find(const UnicodeString& key) const {
  const TKWOStringHashNode* node = FindNode(key);
  return node ? node->Value : UnicodeString();
}

// On a miss, value keeps what the caller put in it.
bool TKWOStringHashTable::Find(const UnicodeString& key, UnicodeString& value) const {
  const TKWOStringHashNode* node = FindNode(key);
  if (node) value = node->Value;
  return node != nullptr;
}

void TKWOStringHashTable::CheckNotOwnItems() const {
  if (ownItems_) throw Exception("This operation requires TKWOStringHashTable.OwnItems=false.");
}

TKWOStringHashTable* TKWOStringHashTable::Clone() const {
  // Runs before the allocation, so a refusal leaks nothing. The copy shares the object pointers
  // and owns none of them.
  CheckNotOwnItems();
  auto* copy = new TKWOStringHashTable(false);
  copy->Merge(*this);
  return copy;
}

void TKWOStringHashTable::checkMayShareObjectsOf(const TKWOStringHashTable& source) const {
  // Two tables must not both own one object.
  if (ownItems_)
    for (TKWOStringHashNode* chain : source.buckets_)
      for (; chain; chain = chain->Next)
        if (chain->Data) CheckNotOwnItems();
}

void TKWOStringHashTable::Assign(const TKWOStringHashTable& source) {
  if (&source == this) return;
  checkMayShareObjectsOf(source);  // before Clear, so that a refusal loses nothing
  Clear();
  Merge(source);
}

void TKWOStringHashTable::Merge(const TKWOStringHashTable& source) {
  if (&source == this) return;
  checkMayShareObjectsOf(source);
  // Oldest first within each chain, so that the copies keep the order of the source.
  for (TKWOStringHashNode* chain : source.buckets_) {
    std::vector<TKWOStringHashNode*> nodes;
    for (; chain; chain = chain->Next) nodes.push_back(chain);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) SetOrAdd((*it)->Key, (*it)->Value, (*it)->Data);
  }
}

TKWOStringHashNode* TKWOStringHashTable::IteratorMoveFirst(TKWOStringHashIterator& it) {
  if (it.table_ != this) {
    // An iterator is listed with one table at a time, and restarting on the same table does not
    // list it twice.
    if (it.table_) it.table_->leave(it);
    walks_.push_back(&it);
    it.table_ = this;
  }
  it.bucket_ = 0;
  it.node_ = nullptr;
  it.currentRemoved_ = false;
  it.afterRemoved_ = nullptr;
  while (it.bucket_ < buckets_.size() && !(it.node_ = buckets_[it.bucket_])) ++it.bucket_;
  return it.node_;
}

TKWOStringHashNode* TKWOStringHashTable::IteratorMoveNext(TKWOStringHashIterator& it) {
  if (it.table_ != this) return nullptr;
  if (it.currentRemoved_) {
    // The successor saved by Remove becomes the current node; if it is null, the loop below goes
    // on to the next filled bucket.
    it.node_ = it.afterRemoved_;
    it.currentRemoved_ = false;
    it.afterRemoved_ = nullptr;
  } else if (it.node_) {
    it.node_ = it.node_->Next;
  }
  while (!it.node_ && ++it.bucket_ < buckets_.size()) it.node_ = buckets_[it.bucket_];
  if (it.bucket_ >= buckets_.size()) it.node_ = nullptr;
  return it.node_;
}
