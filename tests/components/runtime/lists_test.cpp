/*
 * Tests two growable pointer containers side by side: `TKWOObjectList`, which is strict about
 * indexes, and `TKWOArray`, which extends itself when written past its end. Most cases store small
 * integers disguised as pointers, so positions can be checked without allocating anything. The
 * ownership cases use objects that count their live instances, together with delete handlers that
 * record or change what is freed. Errors are compared by the index they carry in their message.
 */
#include "components/runtime/KWOArray.h"
#include "components/runtime/KWOObjectList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// An item that counts the instances alive.
struct Counted : TObject {
  static inline int alive = 0;
  explicit Counted(int v = 0) : value(v) { ++alive; }
  ~Counted() override { --alive; }
  int value;
};

// The result is a number in pointer form and must never be dereferenced, so lists holding such
// values must not own their items.
void* tag(std::intptr_t n) { return reinterpret_cast<void*>(n); }
std::intptr_t untag(void* p) { return reinterpret_cast<std::intptr_t>(p); }

// Ten items a0..a9 as the numbers 100..109.
void fillTen(TKWOObjectList& list) {
  for (int i = 0; i < 10; ++i) list.Add(tag(100 + i));
}

// Turns each item into one digit, 100 into `0` and 109 into `9`, so it suits only lists filled by
// `fillTen`.
std::string order(const TKWOObjectList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) s += static_cast<char>('0' + untag(list.Get(i)) - 100);
  return s;
}

// Runs `f` and returns the number after the first opening parenthesis in the error's message, sign
// included, so -1 can be told from 1. If nothing is raised, the test is marked as failed and -99
// is returned, which no case expects.
template <class F>
long errorIndex(F f) {
  try {
    f();
  } catch (const EListError& e) {
    const std::string m = e.Message().Bytes();
    EXPECT_EQ(m.back(), ' ');  // the message ends in a blank
    return std::stol(m.substr(m.find('(') + 1));
  }
  ADD_FAILURE() << "no error";
  return -99;
}

TEST(KWOObjectListTest, CapacityGrowsAndShrinks) {
  TKWOObjectList list;
  std::vector<int> grownAt;
  std::vector<int> capacities;
  for (int i = 1; i <= 20; ++i) {
    const int before = list.Capacity();
    list.Add(tag(i));
    if (list.Capacity() != before) {
      grownAt.push_back(i);
      capacities.push_back(list.Capacity());
    }
  }
  // Each step gives three times the old capacity plus one: 0 to 1, 1 to 4, 4 to 13, 13 to 40. The
  // list grows only when an item no longer fits, hence at items 1, 2, 5 and 14.
  EXPECT_EQ(grownAt, (std::vector<int>{1, 2, 5, 14}));
  EXPECT_EQ(capacities, (std::vector<int>{1, 4, 13, 40}));
  list.Delete(0);  // 19 left in 40
  EXPECT_EQ(list.Capacity(), 20);
  // Growth is capped at 1280 slots a step.
  TKWOObjectList big;
  // Tripling would ask for 15001 slots, but the step is capped, so the 5001st item gives 5000 +
  // 1280 = 6280.
  big.SetCapacity(5000);
  big.SetCount(5000);
  big.Add(nullptr);
  EXPECT_EQ(big.Capacity(), 6280);
  // Capacity cannot go below the number of items held.
  EXPECT_THROW(big.SetCapacity(100), EKWOListError);
  EXPECT_EQ(errorIndex([&] { big.SetCount(KWOMaxListSize); }), KWOMaxListSize);
}

TEST(KWOObjectListTest, MoveRangeAndDeleteRange) {
  struct Row {
    // `dest` is an index in the list before the move, and the block lands in front of the item
    // there: moving 2 to 4 to 7 puts 234 right before 7. `dest` equal to `first` changes nothing.
    // A `dest` inside the rest of the block or past the last item raises with `dest`, and a `last`
    // below `first` raises with `last`.
    int first, last, dest;
    const char* after;  // or null: raises with `raised`
    int raised;
  };
  const Row rows[] = {
      {2, 4, 7, "0156234789", 0}, {5, 7, 2, "0156723489", 0}, {2, 4, 2, "0123456789", 0},
      {0, 9, 0, "0123456789", 0}, {8, 9, 0, "8901234567", 0}, {2, 4, 3, nullptr, 3},
      {2, 4, 4, nullptr, 4},      {4, 2, 7, nullptr, 2},      {2, 4, 10, nullptr, 10},
  };
  for (const Row& r : rows) {
    TKWOObjectList list;
    fillTen(list);
    if (r.after) {
      list.MoveRange(r.first, r.last, r.dest);
      EXPECT_EQ(order(list), r.after) << r.first << "," << r.last << "," << r.dest;
    } else {
      EXPECT_EQ(errorIndex([&] { list.MoveRange(r.first, r.last, r.dest); }), r.raised);
      EXPECT_EQ(order(list), "0123456789");
    }
  }
  std::vector<std::intptr_t> announced;
  TKWOObjectList list;
  fillTen(list);
  EXPECT_EQ(errorIndex([&] { list.DeleteRange(5, 3); }), 3);
  EXPECT_EQ(errorIndex([&] { list.DeleteRange(5, 10); }), 10);
  list.OnDelete = TKWOListDeleteEvent::FromFunction([&](TObject*, void*& item) { announced.push_back(untag(item)); });
  // Items are announced from the last to the first, so 105 comes before 103.
  list.DeleteRange(3, 5);
  EXPECT_EQ(order(list), "0126789");
  EXPECT_EQ(announced, (std::vector<std::intptr_t>{105, 104, 103}));
}

TEST(KWOObjectListTest, DeleteEventsAndOwnership) {
  Counted::alive = 0;
  {
    TKWOObjectList list;
    list.OwnObjects = true;
    Counted* kept = new Counted(1);
    // The slots hold values 0, 1, `kept`, 3 and then null: four live objects in five slots.
    for (int i = 0; i < 4; ++i) list.Add(i == 2 ? kept : new Counted(i));
    list.Add(nullptr);
    // The handler keeps `kept`: deleting it frees nothing.
    list.OnDelete = TKWOListDeleteEvent::FromFunction([&](TObject*, void*& item) {
      if (item == kept) item = nullptr;
    });
    list.Delete(2);
    EXPECT_EQ(Counted::alive, 4);
    // Storing the pointer a slot holds is not a replacement (nothing freed, nothing dangling).
    void* first = list.Get(0);
    list.Put(0, first);
    EXPECT_EQ(Counted::alive, 4);
    EXPECT_EQ(static_cast<Counted*>(list.Get(0))->value, 0);
    // Replacing frees the old item; Remove and IntDelete free nothing.
    list.Put(0, new Counted(9));
    EXPECT_EQ(Counted::alive, 4);
    void* second = list.Get(1);
    EXPECT_EQ(list.Remove(second), 1);
    EXPECT_EQ(list.Remove(second), -1);
    EXPECT_EQ(Counted::alive, 4);
    delete static_cast<Counted*>(second);
    std::vector<int> cleared;
    // The handler reads the item's value, so it could not cope with being called for the null
    // slot. Values 9 and 3 are left, and clearing backwards reports 3 first.
    list.OnDelete = TKWOListDeleteEvent::FromFunction(
        [&](TObject*, void*& item) { cleared.push_back(static_cast<Counted*>(item)->value); });
    list.Clear();  // last to first, the null item not announced
    EXPECT_EQ(cleared, (std::vector<int>{3, 9}));
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(Counted::alive, 1);
    delete kept;
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(KWOObjectListTest, IndexChecksAndSearches) {
  TKWOObjectList list;
  // On an empty list `First` raises for index 0, while `Last` returns null.
  EXPECT_EQ(errorIndex([&] { list.First(); }), 0);
  EXPECT_EQ(list.Last(), nullptr);
  for (int i : {1, 2, 1, 3, 1}) list.Add(tag(i));
  // The list is now 1, 2, 1, 3, 1. The value 3 is already there, so its index 3 is returned and
  // nothing is added; 4 is new and is appended at index 5.
  EXPECT_EQ(list.AddAndCheckDuplicates(tag(3)), 3);
  EXPECT_EQ(list.AddAndCheckDuplicates(tag(4)), 5);
  // The start index is included, and the search goes forward from it or, with `IndexOfBack`, down
  // to 0. Looking back from index 1 cannot reach the 3 at index 3.
  EXPECT_EQ(list.IndexOfFrom(1, tag(1)), 2);
  EXPECT_EQ(list.IndexOfBack(3, tag(1)), 2);
  EXPECT_EQ(list.IndexOfBack(1, tag(3)), -1);
  EXPECT_EQ(errorIndex([&] { list.IndexOfFrom(6, tag(1)); }), 6);
  EXPECT_EQ(errorIndex([&] { list.Get(-1); }), -1);
  EXPECT_EQ(errorIndex([&] { list.Insert(7, nullptr); }), 7);
  EXPECT_EQ(errorIndex([&] { list.Move(0, 6); }), 6);
  // Gives 2, 1, 3, 1, 4, 1. Nulling indexes 1 and 3 and packing then leaves 2, 3, 4, 1.
  list.Move(0, 5);
  EXPECT_EQ(untag(list.Last()), 1);
  list.Put(1, nullptr);
  list.Put(3, nullptr);
  list.Pack();
  EXPECT_EQ(list.Count(), 4);
  TKWOObjectList copy;
  copy.Assign(&list);
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.Capacity(), list.Capacity());
  EXPECT_EQ(copy.Get(3), list.Get(3));
  TObject other;
  TStringList strings;
  EXPECT_THROW(copy.Assign(&strings), EConvertError);
}

TEST(KWOObjectListTest, SortsLikeStdSort) {
  // A fixed seed makes each run sort the same data.
  std::mt19937 random(7);
  for (int n : {0, 1, 2, 3, 17, 500}) {
    TKWOObjectList list;
    TKWOArray array;
    std::vector<std::intptr_t> expected;
    for (int i = 0; i < n; ++i) {
      // Values stay below 20, so the subtraction in the comparisons cannot overflow an `int`.
      const std::intptr_t v = static_cast<std::intptr_t>(random() % 20);  // many duplicates
      list.Add(tag(v));
      array.Add(tag(v));
      expected.push_back(v);
    }
    std::sort(expected.begin(), expected.end());
    const TKWOListSortCompare ascending = [](void* a, void* b, void* cargo) {
      // The extra argument given to `Sort` must reach each comparison unchanged.
      EXPECT_EQ(cargo, tag(42));
      return static_cast<int>(untag(a) - untag(b));
    };
    list.Sort(ascending, tag(42));
    array.Sort(ascending, tag(42));
    TKWOObjectList byMethod;
    byMethod.Assign(&list);
    // The comparison is reversed here, so the result is checked against `expected` from the back.
    // Equal values cannot be told apart, so the order among duplicates is not tested.
    byMethod.SortC(TKWOListSortCompareEx::FromFunction([&](void* a, void* b, void*) {
                     return static_cast<int>(untag(b) - untag(a));
                   }),
                   nullptr);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(untag(list.Get(i)), expected[i]);
      EXPECT_EQ(untag(array.Get(i)), expected[i]);
      EXPECT_EQ(untag(byMethod.Get(i)), expected[n - 1 - i]);
    }
  }
}

TEST(KWOArrayTest, ExtendsOnWritesAndReadsNullPastTheEnd) {
  TKWOArray array;
  // Writing to index 10 of an empty array makes 11 slots, the ten before it null.
  array.Put(10, tag(5));
  EXPECT_EQ(array.Count(), 11);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(array.Get(i), nullptr);
  // Reading past the end gives null, and only negative indexes raise.
  EXPECT_EQ(array.Get(20), nullptr);
  EXPECT_EQ(errorIndex([&] { array.Get(-1); }), -1);
  EXPECT_EQ(errorIndex([&] { array.Put(-2, nullptr); }), -2);
  EXPECT_EQ(array.IndexOfFrom(30, tag(5)), -1);
  // A start past the end is taken back to the last item, so the search still finds index 10.
  EXPECT_EQ(array.IndexOfBack(30, tag(5)), 10);
  EXPECT_EQ(errorIndex([&] { array.IndexOfBack(-1, tag(5)); }), -1);
  // Moving past the end extends the array to 15 and leaves null in the old slot.
  array.Move(10, 14);
  EXPECT_EQ(array.Count(), 15);
  EXPECT_EQ(array.Get(14), tag(5));
  EXPECT_EQ(array.Get(10), nullptr);
  TKWOArray empty;
  EXPECT_THROW(empty.Last(), EKWOArrayError);
}

TEST(KWOArrayTest, GrowthSteps) {
  TKWOArray array;
  std::vector<int> capacities;
  for (int i = 0; i < 120; ++i) {
    const int before = array.Capacity();
    array.Add(nullptr);
    if (array.Capacity() != before) capacities.push_back(array.Capacity());
  }
  // Capacity grows by 4 up to 12, then by 16 up to 76, and from there by a quarter rounded down:
  // 76 + 19 = 95, 95 + 23 = 118, 118 + 29 = 147.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
  while (array.Count() > 30) array.Delete(0);
  // Halving rounds down too: 147 gives 73, and 73 gives 36.
  EXPECT_EQ(array.Capacity(), 36);  // 147 halved at 72 items, then at 35
}

TEST(KWOArrayTest, DeleteEventsAndOwnership) {
  Counted::alive = 0;
  {
    TKWOArray array;
    array.OwnObjects = true;
    std::vector<int> announced;
    array.OnDelete = TKWOArrayDeleteEvent::FromFunction(
        [&](TObject*, void* item) { announced.push_back(static_cast<Counted*>(item)->value); });
    for (int i = 0; i < 4; ++i) array.Add(new Counted(i));
    array.Put(1, array.Get(1));  // same pointer: nothing
    EXPECT_TRUE(announced.empty());
    array.Put(1, new Counted(7));
    array.Delete(3);
    EXPECT_EQ(Counted::alive, 3);
    // Index 3 is past `Count` now, so it is read from the raw storage; `Get` would give null there
    // whatever the slot held.
    EXPECT_EQ(array.List()[3], nullptr);  // the vacated slot
    array.Clear();                         // ascending order
    EXPECT_EQ(announced, (std::vector<int>{1, 3, 0, 7, 2}));
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
