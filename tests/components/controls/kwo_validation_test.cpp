// The validation framework: validators (activity, "%F", display and response), providers, the
// group's routing of messages by level, FirstErrorOnly, clearing, items and their references, form
// data, and the faults built soundly (every item of a removed component goes, a provider gets the
// highest level routed to it, messages are kept per provider object, a group that holds itself
// answers a nested call with 0).
#include "components/controls/KWOValidation.h"

#include "classlib/core/Streaming.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a wide message into UTF-8 so that it can be compared with the narrow literals of the
// tests.
std::string Utf8(const UnicodeString& s) { return s.ToUtf8(); }

// A control whose value and message text the test sets; it records its validator and responses.
class TFakeControl : public TComponent, public IKWOValidatedControl {
  KESTRUM_CLASS(TFakeControl, TComponent)

public:
  explicit TFakeControl(TComponent* owner) : TComponent(owner) {}
  UnicodeString Value;
  // The text put in place of a field mark: with this default, "Поле %F" comes out as "Поле Канал".
  UnicodeString MsgString = u"Канал";
  std::vector<int> Responses;
  TKWOValidationEntity* Validator = nullptr;

  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IKWOValidatedControl::IID) {
      // The cast has to come before the conversion to void*. The interface is a second base, so
      // its part of the object has another address than the TComponent part, and a caller that
      // takes the void* for the interface would otherwise call through the wrong table.
      object = static_cast<IKWOValidatedControl*>(this);
      return true;
    }
    return TComponent::GetInterface(iid, object);
  }
  void SetValidationMsgString(const UnicodeString& text) override { MsgString = text; }
  UnicodeString GetValidationMsgString() override { return MsgString; }
  TComponent* GetControl() override { return this; }
  // With no brush, no font and no default indication, the control offers nothing of its look to
  // change; the tests see only messages and levels.
  TBrush* GetControlBackBrush() override { return nullptr; }
  TFont* GetControlFont() override { return nullptr; }
  UnicodeString GetValueToValidate() override { return Value; }
  bool SupportsDefaultIndication() override { return false; }
  // Levels are kept in the order of the calls, so a test can check which failures the control was
  // told of and also their sequence.
  void RespondToError(int level) override { Responses.push_back(level); }
  TKWOValidationEntity* GetValidator() override { return Validator; }
  // A plain pointer that is not owned. The test of the validated control items reads it to see
  // which group was attached last, null included.
  void SetValidator(TKWOValidationEntity* validator) override { Validator = validator; }
};
void TFakeControl::Publish(TPublisher<TFakeControl>&) {}

// A validator whose level is its Level property (or a function of the value); it records the
// values it was given.
class TFakeValidator : public TKWOCustomValidator {
  KESTRUM_CLASS(TFakeValidator, TKWOCustomValidator)

public:
  explicit TFakeValidator(TComponent* owner) : TKWOCustomValidator(owner) {}
  int Level = 0;
  std::vector<std::string> Values;  // as UTF-8

protected:
  // The result is Level whatever the value is. The value is recorded first, so the size of Values
  // is also the number of times the validator was really run; a skipped validator leaves it
  // unchanged.
  int PerformValidation(const AnsiString& value) override {
    Values.push_back(UnicodeString(value).ToUtf8());
    return Level;
  }
};
// Published so that form data can set the result of a validation. It is separate from the
// inherited ErrorLevel, which PerformValidation here does not consult.
void TFakeValidator::Publish(TPublisher<TFakeValidator>& p) { p.Property("Level", &TFakeValidator::Level).Default(0); }

// A provider that records what it is told.
class TFakeProvider : public TKWOCustomErrorProvider {
  KESTRUM_CLASS(TFakeProvider, TKWOCustomErrorProvider)

public:
  explicit TFakeProvider(TComponent* owner) : TKWOCustomErrorProvider(owner) {}
  struct Shown {
    std::string Message;
    int Level;
  };
  // Clearing is an entry too, with an empty text and level 0. Last() therefore gives "@0" for a
  // provider that was cleared and "-" for one that was never told anything.
  std::vector<Shown> Log;
  // The last message shown, "-" when none was.
  std::string Last() const { return Log.empty() ? "-" : Log.back().Message + "@" + std::to_string(Log.back().Level); }

protected:
  void DoDisplayError(IKWOValidatedControl*, const UnicodeString& message, int level) override {
    Log.push_back({message.ToUtf8(), level});
  }
};
void TFakeProvider::Publish(TPublisher<TFakeProvider>&) {}

// Builds the components of a test under one owner, so a test deletes one by hand only where its
// removal is the thing tested. owner_ must stay declared before control_: members are initialised
// in declaration order, and control_ is created with owner_.get().
class ValidationTest : public testing::Test {
protected:
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
  TFakeControl* control_ = new TFakeControl(owner_.get());

  // The level given here is what PerformValidation will return; ErrorLevel keeps its default. No
  // provider is attached, so a failure is displayed only if the test sets one or puts the
  // validator in a group that has providers.
  TFakeValidator* validator(int level, const char* message, const char* name = "") {
    auto* v = new TFakeValidator(owner_.get());
    if (*name) v->SetName(name);
    v->Level = level;
    v->SetErrorMessage(UnicodeString::FromUtf8(message));
    return v;
  }
  // Both limits belong to the range: provider(2, 2) receives level 2. Another owner can be given
  // so that two providers may bear the same name, which one owner would not allow.
  TFakeProvider* provider(int minLevel, int maxLevel, TComponent* owner = nullptr) {
    auto* p = new TFakeProvider(owner ? owner : owner_.get());
    p->SetMinErrorLevel(minLevel);
    p->SetMaxErrorLevel(maxLevel);
    return p;
  }
  TKWOValidationGroup* group() { return new TKWOValidationGroup(owner_.get()); }
};

// ---- validators and providers ----

TEST_F(ValidationTest, ValidatorRatesTheValueInCp1251ShowsTheMessageAndLetsTheControlRespond) {
  TFakeValidator* v = validator(3, "Поле %F: ошибка");
  TFakeProvider* p = provider(0, 100);
  v->SetErrorProvider(p);
  control_->Value = u"Жук";
  EXPECT_EQ(v->Validate(control_), 3);
  EXPECT_EQ(v->Values, std::vector<std::string>{"Жук"});
  EXPECT_EQ(p->Last(), "Поле Канал: ошибка@3");
  EXPECT_EQ(control_->Responses, std::vector<int>{3});
  // Without display the provider is not told; the control still responds.
  EXPECT_EQ(v->Validate(control_, false), 3);
  // The second call left the log at one entry while Responses grew to two: the display argument
  // governs the provider and not the response.
  EXPECT_EQ(p->Log.size(), 1u);
  EXPECT_EQ(control_->Responses.size(), 2u);
}

TEST_F(ValidationTest, AValidValueClearsTheProviderAndAnInactiveValidatorDoesNothing) {
  TFakeValidator* v = validator(0, "x");
  TFakeProvider* p = provider(0, 100);
  v->SetErrorProvider(p);
  EXPECT_EQ(v->Validate(control_), 0);
  // The validator's message "x" is not passed on for level 0; the provider gets an empty text,
  // which removes whatever it showed before.
  EXPECT_EQ(p->Last(), "@0");
  EXPECT_TRUE(control_->Responses.empty());

  v->Level = 5;
  v->SetActive(false);
  // The result is 0 although Level is now 5. The provider is not cleared either: its log still
  // holds just the entry of the first call.
  EXPECT_EQ(v->Validate(control_), 0);
  EXPECT_EQ(p->Log.size(), 1u);
  EXPECT_EQ(v->Values.size(), 1u) << "an inactive validator does not look at the value";
  // An inactive provider shows nothing.
  v->SetActive(true);
  p->SetActive(false);
  // Switching the provider off silences the display alone; the validator still runs and returns
  // its level.
  EXPECT_EQ(v->Validate(control_), 5);
  EXPECT_EQ(p->Log.size(), 1u);
}

TEST_F(ValidationTest, FieldMarksAreReplacedInEitherCaseOnlyForFailures) {
  struct Case {
    const char* message;
    int level;
    const char* expected;
  };
  // There is no escape for the percent sign: in "%%F" the first one stays as text and the
  // following "%F" is replaced, giving "%Канал". A percent sign not followed by F or f is kept,
  // and levels of 0 and below give an empty text.
  const Case cases[] = {
      {"%F", 1, "Канал"},
      {"%F и %f", 2, "Канал и Канал"},
      {"%%F", 1, "%Канал"},
      {"100%", 1, "100%"},
      {"%G %F", 1, "%G Канал"},
      {"%F", 0, ""},
      {"%F", -1, ""},
  };
  for (const Case& c : cases) {
    // The validator's own Level stays 0 in all cases, which shows that GetMessage goes by the
    // level passed to it and does not validate.
    TFakeValidator* v = validator(0, c.message);
    EXPECT_EQ(Utf8(v->GetMessage(control_, c.level)), c.expected) << c.message << " at level " << c.level;
  }
}

TEST_F(ValidationTest, ValidatorForgetsItsProviderAndControlWhenTheyGo) {
  TFakeValidator* v = validator(1, "x");
  TFakeProvider* p = provider(0, 100);
  v->SetErrorProvider(p);
  auto* other = new TFakeControl(owner_.get());
  v->SetValidatedControl(other);
  // The validator does not own the provider but has to drop its pointer when the provider is
  // destroyed; otherwise the Validate at the end would call into a deleted object.
  delete p;
  EXPECT_EQ(v->ErrorProvider(), nullptr);
  delete other;
  EXPECT_EQ(v->ValidatedControl(), nullptr);
  // Validate works on the control passed to it, so losing ValidatedControl does not matter, and
  // without a provider the level is still returned.
  EXPECT_EQ(v->Validate(control_), 1);
}

// ---- the group ----

TEST_F(ValidationTest, GroupRoutesEachFailureToTheProvidersWhoseRangeHoldsItsLevel) {
  TKWOValidationGroup* g = group();
  TFakeProvider* low = provider(0, 1);
  TFakeProvider* mid = provider(2, 5);
  TFakeProvider* all = provider(1, 100);
  TFakeProvider* high = provider(6, 100);
  // The ranges overlap on purpose. Level 1 fits low and all, levels 2 and 3 fit mid and all, and
  // nothing reaches high, whose range starts at 6.
  for (TFakeProvider* p : {low, mid, all, high}) g->ErrorProviders()->Add()->SetErrorProvider(p);
  for (auto [level, message] : {std::pair{1, "один"}, {3, "три"}, {0, "ноль"}, {2, "два"}})
    g->Validators()->Add()->SetValidator(validator(level, message));

  // The group returns the highest level of its validators, here 3 out of 1, 3, 0 and 2, wherever
  // it stands in the list.
  EXPECT_EQ(g->Validate(control_), 3);
  EXPECT_EQ(low->Last(), "один@1");
  // Messages are joined in the order of the items and not by level: "три" (3) comes before "два"
  // (2), and the level shown is the higher of the two.
  EXPECT_EQ(mid->Last(), "три два@3");
  // The highest level routed to it, not its MaxErrorLevel of 100.
  EXPECT_EQ(all->Last(), "один три два@3");
  // No message: cleared with an empty text and level 0.
  EXPECT_EQ(high->Last(), "@0");
  // The validators were asked without display: each provider was told once, by the group.
  for (TFakeProvider* p : {low, mid, all, high}) EXPECT_EQ(p->Log.size(), 1u);
  // The control responded to each failure.
  EXPECT_EQ(control_->Responses, (std::vector<int>{1, 3, 2}));
}

TEST_F(ValidationTest, GroupWithoutDisplayTellsNoProviderAndFirstErrorOnlyStopsAtTheFirstFailure) {
  TKWOValidationGroup* g = group();
  TFakeProvider* p = provider(0, 100);
  g->ErrorProviders()->Add()->SetErrorProvider(p);
  TFakeValidator* valid = validator(0, "a");
  TFakeValidator* first = validator(2, "b");
  TFakeValidator* second = validator(7, "c");
  for (TFakeValidator* v : {valid, first, second}) g->Validators()->Add()->SetValidator(v);

  // Without FirstErrorOnly the group goes on after a failure: the levels 0, 2 and 7 are all
  // collected and 7 wins.
  EXPECT_EQ(g->Validate(control_, false), 7);
  EXPECT_TRUE(p->Log.empty());

  g->SetFirstErrorOnly(true);
  // Now the result is the first failure and not the worst: the level 0 is passed, 2 stops the run,
  // and the 7 behind it is not reached.
  EXPECT_EQ(g->Validate(control_), 2);
  EXPECT_EQ(p->Last(), "b@2");
  // The one recorded value comes from the earlier run without display.
  EXPECT_EQ(second->Values.size(), 1u) << "the validator after the first failure is not run";
  // All valid: every provider is cleared.
  first->Level = 0;
  second->Level = 0;
  EXPECT_EQ(g->Validate(control_), 0);
  EXPECT_EQ(p->Last(), "@0");
}

TEST_F(ValidationTest, GroupMessageJoinsItsValidatorsMessagesForTheLevel) {
  TKWOValidationGroup* g = group();
  g->Validators()->Add()->SetValidator(validator(0, "Поле %F"));
  g->Validators()->Add();  // an empty item is passed over
  g->Validators()->Add()->SetValidator(validator(0, "пусто"));
  // Both validators would rate the value 0, yet both messages appear, because the group hands the
  // requested level 2 on to them. The empty item between them adds no second space.
  EXPECT_EQ(Utf8(g->GetMessage(control_, 2)), "Поле Канал пусто");
  EXPECT_EQ(Utf8(g->GetMessage(control_, 0)), "");
}

TEST_F(ValidationTest, ProvidersWithEmptyOrEqualNamesKeepTheirMessagesApart) {
  TKWOValidationGroup* g = group();
  // Providers made in code: no names; and two of one name under different owners.
  TComponent other(nullptr);
  TFakeProvider* a = provider(1, 1);
  TFakeProvider* b = provider(2, 2);
  TFakeProvider* c = provider(3, 3);
  // This provider belongs to a local owner that is destroyed at the end of the test, before the
  // fixture's owner_, so it goes while an item of the group still holds it.
  TFakeProvider* d = provider(3, 3, &other);
  c->SetName("Status");
  d->SetName("Status");
  for (TFakeProvider* p : {a, b, c, d}) g->ErrorProviders()->Add()->SetErrorProvider(p);
  g->Validators()->Add()->SetValidator(validator(1, "первый"));
  g->Validators()->Add()->SetValidator(validator(2, "второй"));
  g->Validators()->Add()->SetValidator(validator(3, "третий"));
  // Messages kept under the provider's name would mix "первый" with "второй" under the empty name;
  // the distinct results below show that each provider has its own text.
  g->Validate(control_);
  EXPECT_EQ(a->Last(), "первый@1");
  EXPECT_EQ(b->Last(), "второй@2");
  EXPECT_EQ(c->Last(), "третий@3");
  EXPECT_EQ(d->Last(), "третий@3");
  // The lookup by name is exact: the first item of that name.
  EXPECT_EQ(g->ErrorProviders()->GetByProviderName("Status"), g->ErrorProviders()->Items(2));
  EXPECT_EQ(g->ErrorProviders()->GetByProviderName("status"), nullptr);
  EXPECT_EQ(g->ErrorProviders()->GetByProviderName("Nobody"), nullptr);
}

TEST_F(ValidationTest, RemovingAComponentDeletesEveryItemThatHoldsIt) {
  TKWOValidationGroup* g = group();
  TFakeProvider* p = provider(0, 100);
  TFakeProvider* q = provider(0, 100);
  TFakeValidator* v = validator(4, "v");
  TFakeValidator* w = validator(1, "w");
  g->ErrorProviders()->Add()->SetErrorProvider(p);
  g->ErrorProviders()->Add()->SetErrorProvider(q);
  g->ErrorProviders()->Add()->SetErrorProvider(p);
  g->Validators()->Add()->SetValidator(v);
  g->Validators()->Add()->SetValidator(w);
  g->Validators()->Add()->SetValidator(v);
  // The provider sits in the first and the third item, and the validator below likewise. An
  // implementation that stopped at the first match would leave an item with a dangling pointer,
  // and removing items while walking the list forward could skip one.
  delete p;
  delete v;
  ASSERT_EQ(g->ErrorProviders()->Count(), 1);
  EXPECT_EQ(g->ErrorProviders()->Items(0)->ErrorProvider(), q);
  ASSERT_EQ(g->Validators()->Count(), 1);
  EXPECT_EQ(g->Validators()->Items(0)->Validator(), w);
  // Validating after the removals proves that the remaining items are still usable: w rates the
  // value 1 and q receives its message.
  EXPECT_EQ(g->Validate(control_), 1);
  EXPECT_EQ(q->Last(), "w@1");
}

TEST_F(ValidationTest, AnItemThatLetsGoOfAComponentKeepsTheLinkOfAnotherItemHoldingIt) {
  TKWOValidationGroup* g = group();
  TFakeValidator* v = validator(1, "v");
  g->Validators()->Add()->SetValidator(v);
  g->Validators()->Add()->SetValidator(v);
  // Emptying an item does not delete it. The group must go on being notified about v as long as
  // another item refers to it, so the link may be dropped only with the last reference.
  g->Validators()->Items(0)->SetValidator(nullptr);
  delete v;  // the second item still held it: the group must have been told
  EXPECT_EQ(g->Validators()->Count(), 1);
  // The item left is the first one, emptied above; the second went together with the validator it
  // held.
  EXPECT_EQ(g->Validators()->Items(0)->Validator(), nullptr);
}

TEST_F(ValidationTest, AGroupReachedAgainThroughItsValidatorsAnswersZero) {
  // A group that holds itself, and two groups that hold each other.
  TKWOValidationGroup* self = group();
  self->Validators()->Add()->SetValidator(self);
  self->Validators()->Add()->SetValidator(validator(2, "два"));
  // The outer call asks its first item, which is the group itself; that nested call answers 0
  // without walking the list again, and the second item then supplies the 2.
  EXPECT_EQ(self->Validate(control_), 2);
  EXPECT_EQ(Utf8(self->GetMessage(control_, 2)), "два");

  TKWOValidationGroup* a = group();
  TKWOValidationGroup* b = group();
  TFakeProvider* p = provider(0, 100);
  a->ErrorProviders()->Add()->SetErrorProvider(p);
  a->Validators()->Add()->SetValidator(b);
  b->Validators()->Add()->SetValidator(a);
  b->Validators()->Add()->SetValidator(validator(3, "три"));
  // The path is a, b, then a again, which answers 0; b goes on to its second item, gets 3 and
  // returns it to a, which shows it in p.
  EXPECT_EQ(a->Validate(control_), 3);
  EXPECT_EQ(b->Validate(control_), 3);
  // In the call on b, group a ran as a nested validator and got only 0 from b. Had it displayed
  // that result, p would now read "@0"; the message of the call on a is still there because nested
  // validators are asked without display.
  EXPECT_EQ(p->Last(), "три@3");
  EXPECT_EQ(Utf8(a->GetMessage(control_, 3)), "три");
}

TEST_F(ValidationTest, ValidatorItemsCompareByErrorLevel) {
  TKWOValidators list(nullptr);
  TKWOValidatorItem* a = list.Add();
  TKWOValidatorItem* b = list.Add();
  TKWOValidatorItem* empty = list.Add();
  a->SetValidator(validator(0, ""));
  b->SetValidator(validator(0, ""));
  // The comparison reads the ErrorLevel property, not the fake's Level, so no validation is needed
  // to order the items.
  a->Validator()->SetErrorLevel(3);
  b->Validator()->SetErrorLevel(1);
  EXPECT_EQ(ValidatorItemsCompare(a, b), 1);
  EXPECT_EQ(ValidatorItemsCompare(b, a), -1);
  EXPECT_EQ(ValidatorItemsCompare(a, a), 0);
  // An item without a validator, or a null item, has no level to compare, and the answer is 0 as
  // for equal items.
  EXPECT_EQ(ValidatorItemsCompare(a, empty), 0);
  EXPECT_EQ(ValidatorItemsCompare(nullptr, a), 0);
}

TEST_F(ValidationTest, AValidatedControlItemAttachesItsGroupToTheControl) {
  TKWOValidationGroup* g = group();
  TKWOValidatedControls controls(g);
  controls.Add()->SetControl(control_);
  // The list passes its owning group on to the control as soon as an item receives it; no
  // validation has to run first.
  EXPECT_EQ(control_->Validator, g);
  TKWOValidatedControls loose(nullptr);
  loose.Add()->SetControl(control_);
  // A list without a group writes null, which replaces the group the control got from the first
  // list.
  EXPECT_EQ(control_->Validator, nullptr);
}

// ---- form data ----

class TValidationForm : public TComponent {
  KESTRUM_CLASS(TValidationForm, TComponent)

public:
  explicit TValidationForm(TComponent* owner) : TComponent(owner) {}
};
void TValidationForm::Publish(TPublisher<TValidationForm>&) {}

// The reader creates components by the class names in the text, so the classes used there must be
// registered beforehand. Each form test calls this itself and can thus be run alone.
void RegisterValidationClasses() {
  RegisterClasses({TValidationForm::StaticClass(), TKWOValidationGroup::StaticClass(), TFakeValidator::StaticClass(),
                   TFakeProvider::StaticClass()});
}

TEST(ValidationFormTest, AGroupIsReadWithItsValidatorsAndProviders) {
  RegisterValidationClasses();
  // The group names Range, Empty and Status before their objects appear, so these references can
  // be resolved only after the later components have been read.
  const char* text =
      "object F: TValidationForm\n"
      "  object Group: TKWOValidationGroup\n"
      "    Validators = <\n"
      "      item\n"
      "        Validator = Range\n"
      "        Tag = 7\n"
      "      end\n"
      "      item\n"
      "        Validator = Empty\n"
      "      end>\n"
      "    ErrorProviders = <\n"
      "      item\n"
      "        ErrorProvider = Status\n"
      "      end>\n"
      "    FirstErrorOnly = True\n"
      "  end\n"
      "  object Range: TFakeValidator\n"
      "    ErrorProvider = Status\n"
      "    ErrorMessage = #1047#1085#1072#1095#1077#1085#1080#1077' %F'\n"
      "    ErrorLevel = 4\n"
      "    Level = 4\n"
      "  end\n"
      "  object Empty: TFakeValidator\n"
      "    Active = False\n"
      "  end\n"
      "  object Status: TFakeProvider\n"
      "    MaxErrorLevel = 9\n"
      "  end\n"
      "end\n";
  // Passing no instance makes the reader create the root itself; the caller owns it and, through
  // it, the components inside.
  std::unique_ptr<TComponent> form(ReadComponentText(text, nullptr));
  auto* g = static_cast<TKWOValidationGroup*>(form->FindComponent("Group"));
  auto* range = static_cast<TFakeValidator*>(form->FindComponent("Range"));
  auto* status = static_cast<TFakeProvider*>(form->FindComponent("Status"));
  // Stops the test here if a component was not found, since the lines below dereference these
  // pointers.
  ASSERT_TRUE(g && range && status);
  ASSERT_EQ(g->Validators()->Count(), 2);
  EXPECT_EQ(g->Validators()->Items(0)->Validator(), range);
  EXPECT_EQ(g->Validators()->Items(0)->Tag(), 7);
  EXPECT_TRUE(g->FirstErrorOnly());
  EXPECT_EQ(range->ErrorProvider(), status);
  EXPECT_EQ(range->ErrorLevel(), 4);
  EXPECT_EQ(status->MaxErrorLevel(), 9);
  EXPECT_FALSE(static_cast<TFakeValidator*>(form->FindComponent("Empty"))->Active());

  TFakeControl control(nullptr);
  // Range gives 4 from its Level property, while Empty is inactive and counts as 0. The 4 lies
  // within the limit of 9 set for Status, so the group shows the message there.
  EXPECT_EQ(g->Validate(&control), 4);
  EXPECT_EQ(status->Last(), "Значение Канал@4");
  // The validators go before the group when the form goes: nothing is left dangling.
  form.reset();
}

TEST(ValidationFormTest, AnItemNamingAMissingComponentRaisesAndLeavesNothing) {
  RegisterValidationClasses();
  const char* text =
      "object F: TValidationForm\n"
      "  object Group: TKWOValidationGroup\n"
      "    Validators = <\n"
      "      item\n"
      "        Validator = Nobody\n"
      "      end>\n"
      "  end\n"
      "end\n";
  try {
    // The reader is expected to throw before there is anything to delete. The delete frees the
    // form in case it returns normally, and the test then fails on the next line.
    delete ReadComponentText(text, nullptr);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    // The message names the path of the property and the line in the text above: the object lines
    // are 1 and 2, Validators is 3, item is 4 and the reference to Nobody is 5. Adding or removing
    // a line before it changes the expected number.
    EXPECT_EQ(std::string(e.Message().c_str()), "Error reading F.Group.Validator (line 5): Component Nobody not found");
  }
}

}  // namespace
