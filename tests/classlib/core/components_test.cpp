/*
 * Exercises component ownership and notification, assignment between persistent objects, interface
 * queries by GUID, event closures and pointer lists. In the ownership tests, probes write to a log
 * when they are freed or told of a removal, and the test compares the whole log, so the order of
 * events is checked too. The probes keep a reference to that log, so it must outlive them. The
 * other tests use small local classes that count calls or live objects.
 */
#include "classlib/core/Classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component that records what it is told, and what its siblings' states were when it died.
class TProbe : public TComponent {
public:
  TProbe(TComponent* owner, const char* name, std::vector<std::string>& log)
      : TComponent(owner), owned_(owner != nullptr), log_(log) {
    SetName(name);
  }
  ~TProbe() override {
    std::string entry = "free " + std::string(Name().c_str());
    // Freed by its owner: the sibling it watches must already be marked destroying.
    if (owned_ && watched_ && !watched_->ComponentState().Contains(csDestroying)) entry += " (sibling unmarked)";
    log_.push_back(entry);
  }
  // Registering is what lets a component with another owner hear of the removal; the pointer alone
  // would not.
  void Watch(TComponent* other) {
    watched_ = other;
    FreeNotification(other);
  }
  // Clearing the pointer matters for the destructor, which would otherwise ask a freed sibling for
  // its state.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == watched_) {
      log_.push_back(std::string(Name().c_str()) + " told of " + component->Name().c_str());
      watched_ = nullptr;
    }
  }
  TComponent* watched_ = nullptr;

private:
  // Lets the destructor skip its sibling check for a probe made without an owner, which may be
  // deleted while the one it watches lives on.
  bool owned_;
  std::vector<std::string>& log_;
};

TEST(ComponentTest, OwnerKeepsCreationOrderAndFindsByName) {
  std::vector<std::string> log;
  auto* owner = new TComponent(nullptr);
  auto* a = new TProbe(owner, "Alpha", log);
  auto* b = new TProbe(owner, "Beta", log);
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), a);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(owner->FindComponent("beta"), b);
  EXPECT_EQ(owner->FindComponent("Gamma"), nullptr);
  EXPECT_THROW(owner->Components(2), EListError);
  // Names are compared without regard to case, so this clashes with Alpha. After both refused
  // names the old one must still be in place.
  EXPECT_THROW(b->SetName("ALPHA"), EComponentError);
  EXPECT_THROW(b->SetName("1st"), EComponentError);
  EXPECT_EQ(b->Name(), "Beta");
  delete a;  // an owned component freed on its own leaves its owner
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
  EXPECT_EQ(log, (std::vector<std::string>{"free Alpha", "free Beta"}));
}

TEST(ComponentTest, DestroyingOwnerMarksAllThenNotifiesAndFreesLastFirst) {
  std::vector<std::string> log;
  auto* form = new TComponent(nullptr);
  auto* images = new TProbe(form, "Images", log);
  auto* button = new TProbe(form, "Button", log);
  auto* label = new TProbe(form, "Label", log);
  // Images was created before Button and so is freed after it. Button is gone by then, and the log
  // has no message from it.
  button->Watch(images);
  // A component of another owner that refers to one on the form.
  std::vector<std::string> outsideLog;
  auto* outside = new TProbe(nullptr, "Outside", outsideLog);
  // No owner links these two, so the message can only come through the free notification.
  outside->Watch(label);

  delete form;
  // Label goes first (last created); Button is told of Images before Images is freed, and
  // no component is freed while a sibling is still unmarked.
  EXPECT_EQ(log, (std::vector<std::string>{"free Label", "free Button", "free Images"}));
  EXPECT_EQ(outsideLog, (std::vector<std::string>{"Outside told of Label"}));
  EXPECT_EQ(outside->watched_, nullptr);
  delete outside;
}

TEST(ComponentTest, SiblingIsToldBeforeTheWatchedOneIsFreed) {
  std::vector<std::string> log;
  auto* form = new TComponent(nullptr);
  auto* button = new TProbe(form, "Button", log);
  auto* images = new TProbe(form, "Images", log);  // created last: freed first
  button->Watch(images);
  delete form;
  EXPECT_EQ(log, (std::vector<std::string>{"Button told of Images", "free Images", "free Button"}));
}

TEST(ComponentTest, FreeNotificationIsMutualAndRemovable) {
  std::vector<std::string> log;
  auto* a = new TProbe(nullptr, "A", log);
  auto* b = new TProbe(nullptr, "B", log);
  a->Watch(b);
  b->Watch(a);
  EXPECT_TRUE(b->ComponentState().Contains(csFreeNotification));
  // Removing the link from one side cuts it for both, although each had asked for it.
  a->RemoveFreeNotification(b);
  delete b;  // a is no longer linked: not told
  EXPECT_EQ(a->watched_, b);
  // Nobody told a, so it still holds the old pointer; the test clears it by hand.
  a->watched_ = nullptr;
  delete a;
  EXPECT_EQ(log, (std::vector<std::string>{"free B", "free A"}));
}

TEST(ComponentTest, StateFlags) {
  TComponent owner(nullptr);
  auto* child = new TComponent(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
  child->Loading();
  EXPECT_TRUE(child->ComponentState().Contains(csLoading));
  child->Loaded();
  EXPECT_FALSE(child->ComponentState().Contains(csLoading));
  auto* later = new TComponent(&owner);  // inserted into a designing owner
  EXPECT_TRUE(later->ComponentState().Contains(csDesigning));
  later->SetSubComponent(true);
  EXPECT_TRUE(later->ComponentStyle().Contains(csSubComponent));
  EXPECT_TRUE(later->ComponentStyle().Contains(csInheritable));
  child->SetTag(-5);
  EXPECT_EQ(child->Tag(), -5);
}

TEST(ComponentTest, ChangingOwnerMovesTheComponent) {
  TComponent first(nullptr), second(nullptr);
  auto* c = new TComponent(&first);
  // The first owner must let go of the component, or both would free it at the end of the test.
  second.InsertComponent(c);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 1);
  EXPECT_EQ(c->Owner(), &second);
}

class TFont : public TPersistent {
public:
  int Height = 8;
  void Assign(TPersistent* source) override {
    if (auto* f = dynamic_cast<TFont*>(source)) {
      Height = f->Height;
      return;
    }
    // Any other source goes to the base class, which raises the error naming both classes.
    TPersistent::Assign(source);
  }
};
class TBrush : public TPersistent {};

TEST(PersistentTest, AssignAndItsError) {
  TFont a, b;
  b.Height = 12;
  a.Assign(&b);
  EXPECT_EQ(a.Height, 12);
  TBrush brush;
  try {
    a.Assign(&brush);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TBrush to a TFont");
  }
  EXPECT_EQ(a.ClassName(), "TFont");
}

struct IBlinker {
  static constexpr TGUID IID{0x1A2B3C4D, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual int Blink() = 0;
};
class TLed : public TComponent, public IBlinker {
public:
  using TComponent::TComponent;
  int Blink() override { return 7; }
  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IBlinker::IID) {
      // The cast must come before the conversion to void*: the IBlinker part of a TLed need not
      // start at the same address as the object.
      object = static_cast<IBlinker*>(this);
      return true;
    }
    return TComponent::GetInterface(iid, object);
  }
};

TEST(InterfaceTest, QueriedByGuid) {
  TLed led(nullptr);
  TComponent plain(nullptr);
  ASSERT_NE(led.Supports<IBlinker>(), nullptr);
  EXPECT_EQ(led.Supports<IBlinker>()->Blink(), 7);
  EXPECT_EQ(plain.Supports<IBlinker>(), nullptr);
  void* p = nullptr;
  EXPECT_TRUE(Supports(&led, IBlinker::IID, p));
  EXPECT_FALSE(Supports(nullptr, IBlinker::IID, p));
}

class TButtonLike : public TObject {
public:
  int clicks = 0;
  void Click(TObject*) { ++clicks; }
  void Other(TObject*) {}
};

TEST(ClosureTest, BindsComparesAndCalls) {
  TButtonLike a, b;
  TNotifyEvent onClick(&a, &TButtonLike::Click);
  TNotifyEvent same(&a, &TButtonLike::Click);
  TNotifyEvent otherObject(&b, &TButtonLike::Click);
  TNotifyEvent otherMethod(&a, &TButtonLike::Other);
  EXPECT_TRUE(onClick.Assigned());
  // Closures are equal only if both the object and the method match; the next two checks change
  // one at a time.
  EXPECT_EQ(onClick, same);
  EXPECT_FALSE(onClick == otherObject);
  EXPECT_FALSE(onClick == otherMethod);
  onClick(nullptr);
  EXPECT_EQ(a.clicks, 1);
  EXPECT_EQ(onClick.Data(), &a);

  TNotifyEvent empty;
  EXPECT_FALSE(empty);
  EXPECT_TRUE(empty == nullptr);
  EXPECT_THROW(empty(nullptr), EInvalidOperation);

  int calls = 0;
  auto lambda = TNotifyEvent::FromFunction([&calls](TObject*) { ++calls; });
  auto copy = lambda;
  copy(nullptr);
  EXPECT_EQ(calls, 1);
  // A wrapped function has an identity that copies share. Wrapping the same text again makes a
  // different closure.
  EXPECT_EQ(copy, lambda);
  EXPECT_FALSE(lambda == TNotifyEvent::FromFunction([&calls](TObject*) { ++calls; }));
}

// Subtraction gives the sign the sort needs and cannot overflow for values this small.
int compareInts(void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); }

TEST(ListTest, IndexErrorsAndSort) {
  int v[] = {3, 1, 2};
  TList list;
  for (int& x : v) list.Add(&x);
  list.Sort(compareInts);
  EXPECT_EQ(*static_cast<int*>(list.Items(0)), 1);
  EXPECT_EQ(*static_cast<int*>(list.Last()), 3);
  // The list holds pointers, so v itself never changes. Sorted it reads 1, 2, 3 and after the move
  // 2, 3, 1, which is why &v[1], the 1, is found at index 2.
  list.Move(0, 2);
  EXPECT_EQ(*static_cast<int*>(list.Items(2)), 1);
  EXPECT_EQ(list.Remove(&v[1]), 2);
  try {
    list.Items(5);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (5)");
  }
  EXPECT_THROW(list.Delete(-1), EListError);
  list.Add(nullptr);
  // Drops the null just added and leaves the pointers to 2 and 3.
  list.Pack();
  EXPECT_EQ(list.Count(), 2);
}

class TCounted : public TObject {
public:
  explicit TCounted(int& alive) : alive_(alive) { ++alive_; }
  ~TCounted() override { --alive_; }

private:
  int& alive_;
};

TEST(ListTest, ObjectListOwnsItsObjects) {
  // Declared outside the block so that the count can be read after the list is gone.
  int alive = 0;
  {
    TObjectList list;
    list.Add(new TCounted(alive));
    list.Add(new TCounted(alive));
    auto* kept = new TCounted(alive);
    list.Add(kept);
    EXPECT_EQ(alive, 3);
    list.Delete(0);
    EXPECT_EQ(alive, 2);
    // Extract hands the object back without freeing it, so the test has to delete it. The count
    // goes 3, 2, 1, and the list's end frees the last one.
    EXPECT_EQ(list.Extract(kept), kept);
    delete kept;
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
