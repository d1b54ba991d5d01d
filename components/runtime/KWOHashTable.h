// TKWOHashTable: a chained hash table of untyped item pointers whose hashing and key comparison
// come from a traits class, with the hash functions traits classes build on.
#pragma once

#include "classlib/core/Classes.h"

#include <cstdint>
#include <vector>

class TKWOHashTable;

enum TKWOHashUpdateAction { uaDelete, uaNothing };

// How a table hashes and finds its items. A traits class has no state; a table refers to one
// shared instance of it. MakeHashI, MakeHashK and Compare must be overridden: the base ones
// raise EAssertionFailed.
class TKWOHashTableTraits {
public:
  virtual ~TKWOHashTableTraits() = default;
  // Whether table takes item (default: yes).
  virtual bool BeforeAdd(void* item, TKWOHashTable* table) const;
  // The hash of a stored item and of a lookup key; an item's hash equals its key's.
  virtual std::uint32_t MakeHashI(void* item) const;
  virtual std::uint32_t MakeHashK(const void* key) const;
  // Whether item has this key.
  virtual bool Compare(const void* key, void* item) const;
  // What Update does with item (default: keeps it).
  virtual TKWOHashUpdateAction OnUpdate(void* item) const;
};

class TKWOHashTable : public TObject {
public:
  // An empty table (no buckets). With ownsItems, items are TObject descendants freed when
  // removed or cleared.
  TKWOHashTable(const TKWOHashTableTraits& traits, bool ownsItems);
  ~TKWOHashTable() override;

  // Asks the traits' BeforeAdd; when accepted, doubles the buckets first when Count equals
  // their number (4 from empty), then inserts. Returns BeforeAdd's answer. A null item is
  // never stored (false).
  bool Add(void* item);
  // The newest item with this key, or null.
  void* Find(const void* key) const;
  // Unlinks the newest item with this key (freeing it when the table owns its items).
  bool Remove(const void* key);
  void Clear();
  // Asks OnUpdate for every item: uaDelete removes it as Remove does; an item kept whose hash
  // moved it to another bucket makes the whole table rehash at the end.
  void Update();
  // Every item in bucket order, newest first within a bucket.
  void GetAll(TList* list) const;
  void GetAll(void (*proc)(void* item)) const;
  void GetAll(void (*proc)(void* item, void* data), void* data) const;

  int Count() const { return count_; }
  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  bool OwnsItems() const { return ownsItems_; }
  const TKWOHashTableTraits& Traits() const { return *traits_; }

  // Hash functions for traits classes (32-bit unsigned arithmetic).
  static std::uint32_t IntHash(std::uint32_t n);
  static std::uint32_t PtrHash(const void* p);  // the address, folded to 32 bits
  static std::uint32_t StrHash(const UnicodeString& s);

private:
  // A chain node of older items behind a bucket's newest item.
  struct Node {
    void* item;
    Node* next;
  };
  // A bucket: its newest item (null: empty) and the older ones, newest first.
  struct Bucket {
    void* item = nullptr;
    Node* more = nullptr;
  };

  template <class F>
  void forEach(F f) const {
    for (const Bucket& b : buckets_) {
      if (!b.item) continue;
      f(b.item);
      for (const Node* n = b.more; n; n = n->next) f(n->item);
    }
  }
  void insert(void* item);
  void rehash(std::size_t buckets);
  void unlink(Bucket& bucket, Node* previous, Node* node);
  void release(void* item);

  const TKWOHashTableTraits* traits_;
  bool ownsItems_;
  std::vector<Bucket> buckets_;
  std::uint32_t mask_ = 0;
  int count_ = 0;
};
