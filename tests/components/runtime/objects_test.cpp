/*
 * Checks how change notifications are batched and passed up a chain of owners, and where an
 * interface lookup finds its answer. A small script runner drives an object through BeginUpdate,
 * EndUpdate and Change and notes the steps at which OnChange came, so two classes with different
 * nesting rules can be compared on the same script. The interface classes answer from one place
 * each, so a successful lookup also shows which path was taken.
 */
#include "components/runtime/KWOObject.h"
#include "components/runtime/KWOObjectList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a script of B (BeginUpdate), E / e (EndUpdate(true) / (false)) and C (Change) and
// returns after which steps OnChange came, as their indexes.
template <class T>
std::vector<int> notifications(T& object, const std::string& script) {
  std::vector<int> at;
  int step = 0;
  // The handler refers to locals of this function and stays assigned after the return, so an
  // object must not be changed again once its script has run. The caller makes fresh objects for
  // each script.
  object.OnChange = TNotifyEvent::FromFunction([&](TObject* sender) {
    EXPECT_EQ(sender, &object);
    at.push_back(step);
  });
  for (char c : script) {
    if (c == 'B') object.BeginUpdate();
    if (c == 'E') object.EndUpdate(true);
    if (c == 'e') object.EndUpdate(false);
    if (c == 'C') object.Change();
    // Counted after the call, so a notification raised inside it carries the index of the letter
    // being run: in "BCE" the E reports 2.
    ++step;
  }
  return at;
}

TEST(KWOObjectTest, NotificationTable) {
  struct Row {
    const char* script;
    std::vector<int> object;     // TKWOObject: one flag
    std::vector<int> component;  // TKWOCustomComponent: a counter
  };
  // "BBCE" shows the difference: the first E clears the flag of TKWOObject and notifies at 3,
  // while the counter of the component only falls from 2 to 1 and stays silent. With a second E
  // the object notifies again at 4 and the component for the first time.
  const Row rows[] = {
      {"C", {0}, {0}},
      {"BCE", {2}, {2}},
      {"BCeC", {3}, {3}},
      {"BBCE", {3}, {}},
      {"BBCEE", {3, 4}, {4}},
      {"BBeC", {3}, {}},
      {"E", {0}, {0}},  // at level 0, EndUpdate(true) notifies at once
      {"EBC", {0}, {0}},
      {"e", {}, {}},
  };
  for (const Row& r : rows) {
    // New objects per row, since a script such as "BBCE" ends with the component still inside an
    // update.
    TKWOObject object(nullptr);
    EXPECT_EQ(notifications(object, r.script), r.object) << r.script;
    TKWOCustomComponent component(nullptr);
    EXPECT_EQ(notifications(component, r.script), r.component) << r.script;
  }
  TKWOObject unassigned(nullptr);
  unassigned.Change();
  EXPECT_EQ(unassigned.GetSetStr(), "");
}

// An owner whose sub-object has a nested sub-object: the inner change reaches the owner once.
TEST(KWOObjectTest, NestedChangeTravelsUpOnce) {
  TKWOCustomComponent owner(nullptr);
  TKWOObject outer(&owner);
  TKWOObject inner(&outer);
  int count = 0;
  TObject* sender = nullptr;
  owner.OnChange = TNotifyEvent::FromFunction([&](TObject* s) {
    ++count;
    sender = s;
  });
  // Each level hands its change to the GetChange of the level above, which raises its own
  // OnChange. That is why the sender seen at the top is the owner and not the inner object.
  outer.OnChange = TNotifyEvent(&owner, &TKWOCustomComponent::GetChange);
  inner.OnChange = TNotifyEvent(&outer, &TKWOObject::GetChange);
  inner.Change();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(sender, &owner);
  EXPECT_EQ(inner.Owner(), &outer);
  EXPECT_EQ(outer.GetOwner(), &owner);
  // An open update on the middle object stops the inner change there, so the count stays 1.
  outer.BeginUpdate();
  inner.Change();
  EXPECT_EQ(count, 1);
  outer.EndUpdate(false);
  TKWOObjectClass cls = KWOObjectClassOf<TKWOObject>();
  // A class reference is called like a function with the owner as argument; the object it makes is
  // deleted here by hand.
  TKWOObject* made = cls(&owner);
  EXPECT_EQ(made->Owner(), &owner);
  delete made;
}

// Interfaces: one answered only by QueryInterface of the root interface, one only by the
// object's own table.
struct IFirst {
  static constexpr TGUID IID{0x11111111, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  virtual int First() = 0;
};
struct ISecond {
  static constexpr TGUID IID{0x22222222, 2, 2, {2, 2, 2, 2, 2, 2, 2, 2}};
  virtual int Second() = 0;
};

class ViaRoot : public TObject, public IInterface, public IFirst {
public:
  // Answers for the root interface alone, so IFirst can be reached only through QueryInterface.
  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IInterface::IID) {
      // The cast must name the interface: with several bases its part lies at its own address, and
      // a void pointer carries no adjustment.
      object = static_cast<IInterface*>(this);
      return true;
    }
    return TObject::GetInterface(iid, object);
  }
  HResult QueryInterface(const TGUID& iid, void** object) override {
    if (iid == IFirst::IID) {
      *object = static_cast<IFirst*>(this);
      return KWO_S_OK;
    }
    return KWO_E_NOINTERFACE;
  }
  // The count is only recorded; reaching 0 deletes nothing, because the object lives on the stack
  // or inside another one.
  int _AddRef() override { return ++refs; }
  int _Release() override { return --refs; }
  int First() override { return 1; }
  int refs = 0;
};

// Has no IInterface at all, so a lookup has to fall back to GetInterface.
class ViaTable : public TObject, public ISecond {
public:
  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == ISecond::IID) {
      object = static_cast<ISecond*>(this);
      return true;
    }
    return TObject::GetInterface(iid, object);
  }
  int Second() override { return 2; }
};

TEST(KWOObjectTest, SupportsAsksTheRootInterfaceThenTheTable) {
  ViaRoot root;
  ViaTable table;
  void* untouched = &root;
  EXPECT_FALSE(KWOSupports(nullptr, IFirst::IID, untouched));
  // A failed lookup on null leaves the output pointer as it was.
  EXPECT_EQ(untouched, &root);
  IFirst* first = nullptr;
  ASSERT_TRUE(KWOSupports(&root, first));
  EXPECT_EQ(first->First(), 1);
  ISecond* second = nullptr;
  EXPECT_FALSE(KWOSupports(&root, second));
  ASSERT_TRUE(KWOSupports(&table, second));
  EXPECT_EQ(second->Second(), 2);
  EXPECT_FALSE(KWOSupports(&table, first));

  // The interfaced list forwards reference counts to its owner, or answers -1 without one.
  struct Owner : TPersistent {
    ViaRoot counted;
    // Passing the lookup on to the member makes the list count on counted. Its count starts at 0,
    // so the first _AddRef gives 1.
    bool GetInterface(const TGUID& iid, void*& object) override { return counted.GetInterface(iid, object); }
  } owner;
  TKWOInterfacedObjectList owned(&owner);
  EXPECT_EQ(owned._AddRef(), 1);
  EXPECT_EQ(owned._Release(), 0);
  TKWOInterfacedObjectList alone;
  EXPECT_EQ(alone._AddRef(), -1);
  void* p = nullptr;
  EXPECT_EQ(alone.QueryInterface(IInterface::IID, &p), KWO_S_OK);
  EXPECT_EQ(p, static_cast<IInterface*>(&alone));
  EXPECT_EQ(alone.QueryInterface(IFirst::IID, &p), KWO_E_NOINTERFACE);
  IInterface* root2 = nullptr;
  EXPECT_TRUE(KWOSupports(&alone, root2));
}

}  // namespace
