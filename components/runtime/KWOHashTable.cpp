/*
 * Stores untyped item pointers in an array of buckets, each with one item held inline and a linked
 * chain for the others. The traits object supplies hashing and comparison, and the low bits of a
 * hash pick the bucket, so the number of buckets must stay a power of two. Adding grows the array
 * before it inserts, while removing never shrinks it. The traits are held by pointer and must
 * outlive the table. Items are unlinked before they are freed, so a destructor that looks at the
 * table finds it consistent.
 */
#include "components/runtime/KWOHashTable.h"

bool TKWOHashTableTraits::BeforeAdd(void*, TKWOHashTable*) const { return true; }

std::uint32_t TKWOHashTableTraits::MakeHashI(void*) const {
  throw EAssertionFailed("Hash table traits must override MakeHashI");
}

std::uint32_t TKWOHashTableTraits::MakeHashK(const void*) const {
  throw EAssertionFailed("Hash table traits must override MakeHashK");
}

bool TKWOHashTableTraits::Compare(const void*, void*) const {
  throw EAssertionFailed("Hash table traits must override Compare");
}

TKWOHashUpdateAction TKWOHashTableTraits::OnUpdate(void*) const { return uaNothing; }

// ---- TKWOHashTable -----------------------------------------------------------------------------

TKWOHashTable::TKWOHashTable(const TKWOHashTableTraits& traits, bool ownsItems)
    : traits_(&traits), ownsItems_(ownsItems) {}

TKWOHashTable::~TKWOHashTable() { Clear(); }

// All steps wrap at 32 bits. They spread the input over the low bits, which are the ones the mask
// keeps. Even 0 is scrambled: it becomes 0xFFFFFFFF, 0xFFFC0000, 0xFFBC0000 and finally
// 0xFF83EF00.
std::uint32_t TKWOHashTable::IntHash(std::uint32_t n) {
  std::uint32_t h = n;
  h += ~(h << 9);
  h ^= h >> 14;
  h += h << 4;
  h ^= h >> 10;
  return h;
}

std::uint32_t TKWOHashTable::PtrHash(const void* p) {
  const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
  return IntHash(static_cast<std::uint32_t>(v ^ (v >> 32)));
}

// Each unit shifts the earlier ones up by two bits: "AB" gives 65 * 4 + 66 = 326. After 16 more
// units a unit has left the 32 bits, so only the last 16 count.
std::uint32_t TKWOHashTable::StrHash(const UnicodeString& s) {
  std::uint32_t h = 0;
  for (char16_t c : s.Units()) h = h * 4 + c;
  return h;
}

void TKWOHashTable::release(void* item) {
  // The cast from void* is right only if the pointer was a TObject* when it was added.
  if (ownsItems_ && item) delete static_cast<TObject*>(item);
}

void TKWOHashTable::insert(void* item) {
  // Needs at least one bucket and leaves count_ alone, which is why rehash can use it too.
  Bucket& b = buckets_[traits_->MakeHashI(item) & mask_];
  if (b.item) b.more = new Node{b.item, b.more};
  b.item = item;
}

// Re-inserts every item into a bucket array of the given size, from the last old bucket down
// to the first, each bucket's items newest first.
void TKWOHashTable::rehash(std::size_t buckets) {
  // The new array and mask must be in place before the first item moves, since insert uses both.
  std::vector<Bucket> old(buckets);
  old.swap(buckets_);
  mask_ = static_cast<std::uint32_t>(buckets - 1);
  for (std::size_t i = old.size(); i-- > 0;) {
    Bucket b = old[i];
    old[i] = Bucket();
    if (!b.item) continue;
    insert(b.item);
    for (Node* n = b.more; n;) {
      // insert makes nodes of its own, so the old one is freed, after its link has been read.
      Node* next = n->next;
      insert(n->item);
      delete n;
      n = next;
    }
  }
}

bool TKWOHashTable::Add(void* item) {
  if (!item) return false;
  if (!traits_->BeforeAdd(item, this)) return false;
  // Keeps the average at one item per bucket or fewer: the fifth item turns 4 buckets into 8.
  // Growing first means the new item is placed with the new mask.
  if (static_cast<std::size_t>(count_) == buckets_.size()) rehash(buckets_.empty() ? 4 : buckets_.size() * 2);
  insert(item);
  ++count_;
  return true;
}

void* TKWOHashTable::Find(const void* key) const {
  if (buckets_.empty()) return nullptr;
  // Finds the item only if MakeHashK(key) equals what MakeHashI gave when it was stored. An item
  // whose key changes in place is lost to lookups until Update runs.
  const Bucket& b = buckets_[traits_->MakeHashK(key) & mask_];
  if (!b.item) return nullptr;
  if (traits_->Compare(key, b.item)) return b.item;
  for (const Node* n = b.more; n; n = n->next)
    if (traits_->Compare(key, n->item)) return n->item;
  return nullptr;
}

// Removes node (or, with node null, the bucket's newest item) from the bucket.
void TKWOHashTable::unlink(Bucket& bucket, Node* previous, Node* node) {
  if (!node) {
    // The inline slot must not be empty while a chain hangs behind it, because an empty slot reads
    // as an empty bucket. The first chained item therefore moves up.
    if (Node* next = bucket.more) {
      bucket.item = next->item;
      bucket.more = next->next;
      delete next;
    } else {
      bucket.item = nullptr;
    }
  } else {
    (previous ? previous->next : bucket.more) = node->next;
    delete node;
  }
  --count_;
}

bool TKWOHashTable::Remove(const void* key) {
  if (buckets_.empty()) return false;
  Bucket& b = buckets_[traits_->MakeHashK(key) & mask_];
  if (!b.item) return false;
  if (traits_->Compare(key, b.item)) {
    // key is not read again after the release, so it may point into the item being removed.
    void* item = b.item;
    unlink(b, nullptr, nullptr);
    release(item);
    return true;
  }
  for (Node *previous = nullptr, *n = b.more; n; previous = n, n = n->next) {
    if (traits_->Compare(key, n->item)) {
      void* item = n->item;
      unlink(b, previous, n);
      release(item);
      return true;
    }
  }
  return false;
}

void TKWOHashTable::Clear() {
  std::vector<Bucket> old;
  // The buckets are taken out first, so the table already counts as empty while the items are
  // freed.
  old.swap(buckets_);
  mask_ = 0;
  count_ = 0;
  for (Bucket& b : old) {
    if (!b.item) continue;
    release(b.item);
    for (Node* n = b.more; n;) {
      Node* next = n->next;
      release(n->item);
      delete n;
      n = next;
    }
  }
}

void TKWOHashTable::Update() {
  bool moved = false;
  // OnUpdate must not add or remove items itself: b, previous and next would point to storage that
  // is gone. Moved items are only noted here, since moving them now could bring them up a second
  // time in a later bucket.
  for (std::size_t i = 0; i < buckets_.size(); ++i) {
    Bucket& b = buckets_[i];
    // The bucket's newest item, until it stays.
    while (b.item) {
      void* item = b.item;
      if (traits_->OnUpdate(item) == uaDelete) {
        unlink(b, nullptr, nullptr);
        release(item);
        continue;
      }
      if ((traits_->MakeHashI(item) & mask_) != i) moved = true;
      break;
    }
    if (!b.item) continue;
    for (Node *previous = nullptr, *n = b.more; n;) {
      Node* next = n->next;
      void* item = n->item;
      if (traits_->OnUpdate(item) == uaDelete) {
        unlink(b, previous, n);
        release(item);
      } else {
        if ((traits_->MakeHashI(item) & mask_) != i) moved = true;
        // Moves on only past a node that stayed; after a removal the same predecessor takes the
        // next link.
        previous = n;
      }
      n = next;
    }
  }
  if (moved) rehash(buckets_.size());
}

void TKWOHashTable::GetAll(TList* list) const {
  // The walk runs over the live chains, so a callback must not add or remove items.
  forEach([&](void* item) { list->Add(item); });
}

void TKWOHashTable::GetAll(void (*proc)(void* item)) const {
  forEach([&](void* item) { proc(item); });
}

void TKWOHashTable::GetAll(void (*proc)(void* item, void* data), void* data) const {
  forEach([&](void* item) { proc(item, data); });
}
