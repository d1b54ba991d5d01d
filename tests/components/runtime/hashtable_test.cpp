/*
 * Exercises a chained hash table with integer-valued objects whose bucket can be worked out by
 * hand. A traits object supplies the hashes, the comparison and the add and update decisions, and
 * the table calls back into it. Tables built with `true` own their items, so the static live
 * counter shows when an item is freed; tests that use it set it to zero first. The cases go from
 * the hash functions through growth, lookup and removal to updating changed items and traits that
 * lack hashing.
 */
#include "components/runtime/KWOHashTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items are integers in objects; the key is an int*. The hash is the value itself, so that the
// bucket of an item is its value's low bits.
struct Item : TObject {
  static inline int alive = 0;
  explicit Item(int v) : value(v) { ++alive; }
  ~Item() override { --alive; }
  int value;
  bool doomed = false;
};

// The item hash and the key hash must agree for equal values, otherwise `Find` would search a
// different bucket from the one `Add` used.
struct IdentityTraits : TKWOHashTableTraits {
  std::uint32_t MakeHashI(void* item) const override { return static_cast<std::uint32_t>(static_cast<Item*>(item)->value); }
  std::uint32_t MakeHashK(const void* key) const override { return static_cast<std::uint32_t>(*static_cast<const int*>(key)); }
  bool Compare(const void* key, void* item) const override { return *static_cast<const int*>(key) == static_cast<Item*>(item)->value; }
  TKWOHashUpdateAction OnUpdate(void* item) const override { return static_cast<Item*>(item)->doomed ? uaDelete : uaNothing; }
  // A negative value is turned away here, which makes `Add` return false.
  bool BeforeAdd(void* item, TKWOHashTable*) const override { return static_cast<Item*>(item)->value >= 0; }
};
const IdentityTraits identity;

std::vector<int> all(const TKWOHashTable& table) {
  TList list;
  table.GetAll(&list);
  std::vector<int> values;
  for (int i = 0; i < list.Count(); ++i) values.push_back(static_cast<Item*>(list.Items(i))->value);
  return values;
}

TEST(KWOHashTableTest, HashFunctions) {
  EXPECT_EQ(TKWOHashTable::IntHash(0), 0xFF83EF00u);
  EXPECT_EQ(TKWOHashTable::IntHash(1), 0xFF83CEE7u);
  EXPECT_EQ(TKWOHashTable::StrHash(u"ab"), 486u);
  EXPECT_EQ(TKWOHashTable::StrHash(u""), 0u);
  int a = 0;
  int b = 0;
  EXPECT_NE(TKWOHashTable::PtrHash(&a), TKWOHashTable::PtrHash(&b));
}

TEST(KWOHashTableTest, GrowsAtTheFifthItemAndKeepsEveryItemFindable) {
  Item::alive = 0;
  {
    TKWOHashTable table(identity, true);
    int key = 3;
    EXPECT_EQ(table.Find(&key), nullptr);
    EXPECT_FALSE(table.Remove(&key));
    for (int v = 0; v < 4; ++v) EXPECT_TRUE(table.Add(new Item(v * 4)));  // all in bucket 0
    EXPECT_EQ(table.BucketCount(), 4);
    EXPECT_EQ(all(table), (std::vector<int>{12, 8, 4, 0}));  // newest first
    // The fifth item doubles the four buckets. Moving 12, 8, 4, 0 in that order, each to the front
    // of its new chain, gives 0, 8 in bucket 0 and 4, 12 in bucket 4, with 1 between them in
    // bucket 1.
    EXPECT_TRUE(table.Add(new Item(1)));
    EXPECT_EQ(table.BucketCount(), 8);
    // Rehashed newest first into buckets 0 and 4, so each chain turned round.
    EXPECT_EQ(all(table), (std::vector<int>{0, 8, 1, 4, 12}));
    for (int v : {0, 4, 8, 12, 1}) {
      const auto* found = static_cast<Item*>(table.Find(&v));
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->value, v);
    }
    // Lives on the stack, so the owning table must not keep it after the refusal: it would delete
    // it on destruction.
    Item refused(-1);
    EXPECT_FALSE(table.Add(&refused));
    EXPECT_FALSE(table.Add(nullptr));
    key = 8;
    EXPECT_TRUE(table.Remove(&key));
    EXPECT_FALSE(table.Remove(&key));
    key = 0;  // the last of its chain
    EXPECT_TRUE(table.Remove(&key));
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(Item::alive, 4);  // three stored, one refused
  }
  EXPECT_EQ(Item::alive, 0);
}

TEST(KWOHashTableTest, UpdateDeletesAndRehashesMovedItems) {
  Item::alive = 0;
  TKWOHashTable table(identity, true);
  std::vector<Item*> items;
  for (int v = 0; v < 12; ++v) {
    items.push_back(new Item(v));
    table.Add(items.back());
  }
  // `Update` asks `OnUpdate` about the items and deletes the doomed ones, so these two pointers in
  // `items` dangle afterwards.
  items[3]->doomed = true;
  items[11]->doomed = true;
  items[5]->value = 100;  // its key changed: it must be found under the new one
  table.Update();
  EXPECT_EQ(table.Count(), 10);
  EXPECT_EQ(Item::alive, 10);
  for (int v : {0, 1, 2, 4, 6, 7, 8, 9, 10, 100}) EXPECT_NE(table.Find(&v), nullptr) << v;
  for (int v : {3, 5, 11}) EXPECT_EQ(table.Find(&v), nullptr) << v;
  table.Clear();
  EXPECT_EQ(Item::alive, 0);
  EXPECT_EQ(table.BucketCount(), 0);
}

// Hashing with the base traits raises before anything is stored, so the count stays 0. The table
// is created as non-owning because the item is a local.
TEST(KWOHashTableTest, TraitsMustOverrideHashing) {
  const TKWOHashTableTraits bare;
  TKWOHashTable table(bare, false);
  Item item(1);
  EXPECT_THROW(table.Add(&item), EAssertionFailed);
  EXPECT_EQ(table.Count(), 0);
}

}  // namespace
