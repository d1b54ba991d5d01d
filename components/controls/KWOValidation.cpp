// The validation framework: validators, providers, groups and their collections.
#include "components/controls/KWOValidation.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>

namespace {

// "%F" in either case, replaced by what.
UnicodeString replaceFieldMarks(const UnicodeString& text, const UnicodeString& what) {
  // One pass over the units, copying into out, so inserted text is never scanned again and a "%F"
  // inside what stays as it is. With what = "Age", "%F or %f" gives "Age or Age", and "%%F" gives
  // "%Age": the first % is not followed by F and is copied.
  std::u16string out;
  const std::u16string& s = text.Units();
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The length test comes before s[i + 1] is read; a % at the very end is copied like any other
    // unit.
    if (s[i] == u'%' && i + 1 < s.size() && (s[i + 1] == u'F' || s[i + 1] == u'f')) {
      out += what.Units();
      // Skips the letter; the loop's own step passes the %.
      ++i;
    } else {
      out += s[i];
    }
  }
  return UnicodeString(std::move(out));
}

// Null for an item without a collection or in one whose owner is not a group; relink then only
// stores the pointer.
TKWOCustomValidationGroup* groupOf(TCollectionItem* item) {
  return item->Collection() ? dynamic_cast<TKWOCustomValidationGroup*>(item->Collection()->GetOwner()) : nullptr;
}

// A component an item held is let go; the new one is linked.
template <class T>
void relink(TCollectionItem* item, T*& field, T* value) {
  // Setting the same component again must not drop and remake its link.
  if (field == value) return;
  T* old = field;
  // The field changes before the group is told: ItemComponentReleased searches the items through
  // holds(), and an item still showing the old component would keep that link alive.
  field = value;
  if (TKWOCustomValidationGroup* group = groupOf(item)) {
    if (old) group->ItemComponentReleased(old);
    if (value) group->ItemComponentSet(value);
  }
}

}  // namespace

// ---- providers ----

void TKWOCustomErrorProvider::Publish(TPublisher<TKWOCustomErrorProvider>& p) {
  // The defaults here repeat the initial values of the fields in the header (0, 100, true); change
  // both together.
  p.Property("MinErrorLevel", &TKWOCustomErrorProvider::MinErrorLevel, &TKWOCustomErrorProvider::SetMinErrorLevel)
      .Default(0);
  p.Property("MaxErrorLevel", &TKWOCustomErrorProvider::MaxErrorLevel, &TKWOCustomErrorProvider::SetMaxErrorLevel)
      .Default(100);
  p.Property("Active", &TKWOCustomErrorProvider::Active, &TKWOCustomErrorProvider::SetActive).Default(true);
}

// An inactive provider ignores the clearing call (level 0, empty message) as well as real
// failures.
void TKWOCustomErrorProvider::DisplayError(IKWOValidatedControl* control, const UnicodeString& message, int level) {
  if (active_) DoDisplayError(control, message, level);
}

// ---- validators ----

void TKWOValidationEntity::Publish(TPublisher<TKWOValidationEntity>&) {}

void TKWOCustomValidator::Publish(TPublisher<TKWOCustomValidator>& p) {
  p.Property("ValidateOnFocus", &TKWOCustomValidator::ValidateOnFocus, &TKWOCustomValidator::SetValidateOnFocus);
  p.Property("ValidateOnLostFocus", &TKWOCustomValidator::ValidateOnLostFocus,
             &TKWOCustomValidator::SetValidateOnLostFocus);
  p.Property("ErrorProvider", &TKWOCustomValidator::ErrorProvider, &TKWOCustomValidator::SetErrorProvider);
  p.Property("ErrorMessage", &TKWOCustomValidator::ErrorMessage, &TKWOCustomValidator::SetErrorMessage);
  // ErrorLevel and Active are stored in TKWOValidationEntity, which publishes nothing itself, so
  // each descendant chooses which of them to publish. The group publishes Active alone.
  p.Property("ErrorLevel", &TKWOCustomValidator::ErrorLevel, &TKWOCustomValidator::SetErrorLevel).Default(1);
  p.Property("Active", &TKWOCustomValidator::Active, &TKWOCustomValidator::SetActive).Default(true);
}

void TKWOCustomValidator::SetErrorProvider(TKWOCustomErrorProvider* value) {
  if (errorProvider_ == value) return;
  TComponent* old = errorProvider_;
  errorProvider_ = value;
  // Runs after errorProvider_ has its new value, because unlinkUnused compares the old component
  // with what the validator holds now.
  unlinkUnused(old);
  FreeNotification(value);
}

void TKWOCustomValidator::SetValidatedControl(IKWOValidatedControl* control) {
  if (control_ == control) return;
  // The old control's component has to be fetched before control_ is overwritten; it is the
  // component, not the interface, that carries the link.
  TComponent* old = control_ ? control_->GetControl() : nullptr;
  control_ = control;
  unlinkUnused(old);
  if (control_) FreeNotification(control_->GetControl());
}

void TKWOCustomValidator::unlinkUnused(TComponent* component) {
  // The provider may be the control's own component: a link stays while either holds it.
  if (component && component != errorProvider_ && !(control_ && control_->GetControl() == component))
    RemoveFreeNotification(component);
}

void TKWOCustomValidator::Notification(TComponent* component, TOperation operation) {
  TKWOValidationEntity::Notification(component, operation);
  if (operation != opRemove || !component) return;
  // Both fields are tested, since one component may be provider and control at once. They are
  // cleared directly: the setters would also try to unlink a component that is already leaving.
  if (component == errorProvider_) errorProvider_ = nullptr;
  if (control_ && control_->GetControl() == component) control_ = nullptr;
}

int TKWOCustomValidator::Validate(IKWOValidatedControl* control, bool display) {
  if (!Active() || !control) return 0;
  const int level = PerformValidation(AnsiString(control->GetValueToValidate()));
  // For a level below 1 the message is empty, so a valid value still reaches the provider below
  // and wipes an earlier error.
  const UnicodeString message = GetMessage(control, level);
  if (errorProvider_ && display) errorProvider_->DisplayError(control, message, level);
  // Independent of display: a validator run by a group, which passes false, still makes the
  // control react.
  if (level > 0) control->RespondToError(level);
  return level;
}

UnicodeString TKWOCustomValidator::GetMessage(IKWOValidatedControl* control, int level) {
  if (level < 1) return UnicodeString();
  return replaceFieldMarks(errorMessage_, control ? control->GetValidationMsgString() : UnicodeString());
}

// ---- collection items ----

void TKWOValidatorItem::Publish(TPublisher<TKWOValidatorItem>& p) {
  p.Property("Validator", &TKWOValidatorItem::Validator, &TKWOValidatorItem::SetValidator);
  p.Property("Tag", &TKWOValidatorItem::Tag, &TKWOValidatorItem::SetTag).Default(0);
}

// Going through the setter lets the owning group drop its link if this was the last item holding
// the component.
TKWOValidatorItem::~TKWOValidatorItem() { SetValidator(nullptr); }

void TKWOValidatorItem::SetValidator(TKWOValidationEntity* value) { relink(this, validator_, value); }

void TKWOErrorProviderItem::Publish(TPublisher<TKWOErrorProviderItem>& p) {
  p.Property("ErrorProvider", &TKWOErrorProviderItem::ErrorProvider, &TKWOErrorProviderItem::SetErrorProvider);
}

TKWOErrorProviderItem::~TKWOErrorProviderItem() { SetErrorProvider(nullptr); }

void TKWOErrorProviderItem::SetErrorProvider(TKWOCustomErrorProvider* value) { relink(this, errorProvider_, value); }

void TKWOValidatedControlItem::Publish(TPublisher<TKWOValidatedControlItem>&) {}

void TKWOValidatedControlItem::SetControl(IKWOValidatedControl* value) {
  control_ = value;
  if (!value) return;
  // The cast is to TKWOValidationEntity, not to the group class, so any entity owning the
  // collection can become the control's validator. Without such an owner the control's validator
  // is set to null.
  auto* owner = Collection() ? dynamic_cast<TKWOValidationEntity*>(Collection()->GetOwner()) : nullptr;
  value->SetValidator(owner);
}

TKWOErrorProviderItem* TKWOErrorProviders::GetByProviderName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    TKWOErrorProviderItem* item = Items(i);
    // Items with no provider set are passed over before the name is read.
    if (item->ErrorProvider() && item->ErrorProvider()->Name() == name) return item;
  }
  return nullptr;
}

int ValidatorItemsCompare(const TKWOValidatorItem* a, const TKWOValidatorItem* b) {
  if (!a || !b || !a->Validator() || !b->Validator()) return 0;
  const int la = a->Validator()->ErrorLevel(), lb = b->Validator()->ErrorLevel();
  // Compared rather than subtracted, so levels far apart cannot overflow. Levels 3 and 1 give 1.
  return la > lb ? 1 : la < lb ? -1 : 0;
}

// ---- groups ----

void TKWOCustomValidationGroup::Publish(TPublisher<TKWOCustomValidationGroup>& p) {
  p.Property("Validators", &TKWOCustomValidationGroup::ValidatorsCollection);
  p.Property("ErrorProviders", &TKWOCustomValidationGroup::ErrorProvidersCollection);
  p.Property("FirstErrorOnly", &TKWOCustomValidationGroup::FirstErrorOnly, &TKWOCustomValidationGroup::SetFirstErrorOnly)
      .Default(false);
  p.Property("Active", &TKWOCustomValidationGroup::Active, &TKWOCustomValidationGroup::SetActive).Default(true);
}

TKWOCustomValidationGroup::TKWOCustomValidationGroup(TComponent* owner)
    : TKWOValidationEntity(owner), validators_(std::make_unique<TKWOValidators>(this)),
      errorProviders_(std::make_unique<TKWOErrorProviders>(this)) {}

// Members are destroyed in reverse order, errorProviders_ first. Left to that, the validator
// items' destructors would call holds() when the provider collection is already gone.
TKWOCustomValidationGroup::~TKWOCustomValidationGroup() {
  // The items let go of their components while the group can still drop its links.
  validators_->Clear();
  errorProviders_->Clear();
}

// Searches both collections, because the group has one link per component, not one per item.
bool TKWOCustomValidationGroup::holds(TComponent* component) const {
  for (int i = 0; i < validators_->Count(); ++i)
    if (validators_->Items(i)->Validator() == component) return true;
  for (int i = 0; i < errorProviders_->Count(); ++i)
    if (errorProviders_->Items(i)->ErrorProvider() == component) return true;
  return false;
}

void TKWOCustomValidationGroup::ItemComponentSet(TComponent* component) { FreeNotification(component); }

void TKWOCustomValidationGroup::ItemComponentReleased(TComponent* component) {
  // Another item may hold the same component: its link stays.
  if (!holds(component)) RemoveFreeNotification(component);
}

void TKWOCustomValidationGroup::Notification(TComponent* component, TOperation operation) {
  TKWOValidationEntity::Notification(component, operation);
  if (operation != opRemove || !component) return;
  // Every item that holds it goes, so that none is left pointing at a freed component.
  for (int i = errorProviders_->Count(); i-- > 0;)
    if (errorProviders_->Items(i)->ErrorProvider() == component) errorProviders_->Delete(i);
  // Counting down keeps the indexes right while deleting: with items 0 and 1 of three matching,
  // deleting 1 moves the last item into its place, already checked, and 0 is still to come. Each
  // deleted item calls back into ItemComponentReleased from its destructor.
  for (int i = validators_->Count(); i-- > 0;)
    if (validators_->Items(i)->Validator() == component) validators_->Delete(i);
}

int TKWOCustomValidationGroup::Validate(IKWOValidatedControl* control, bool display) {
  // Stops endless recursion when groups contain one another. The flag stays set through the
  // display phase too, so a provider that starts validation of this group again gets 0.
  if (busy_) return 0;
  busy_ = true;
  // Resets the flag on every way out, exceptions included; otherwise the group would answer 0 from
  // then on.
  const TScopeExit done([this] { busy_ = false; });

  struct Entry {
    TKWOCustomErrorProvider* provider;
    UnicodeString text;
    int level;
  };
  // One entry per provider that received a failure. Example: validators fail with 1 "a" and 3 "b".
  // A provider for 0 to 100 collects "a b" at level 3, one for 2 to 100 only "b" at level 3, and
  // the result is 3. With FirstErrorOnly the second validator is not run: the first provider gets
  // "a" at level 1, the other is cleared, and the result is 1.
  std::vector<Entry> entries;
  int maxLevel = 0;
  bool found = false;
  for (int i = 0; i < validators_->Count(); ++i) {
    if (firstErrorOnly_ && found) break;
    TKWOValidationEntity* validator = validators_->Items(i)->Validator();
    if (!validator) continue;
    // False keeps the validator's own provider quiet; a nested group likewise shows nothing
    // itself, and its text is fetched with GetMessage below.
    const int level = validator->Validate(control, false);
    // maxLevel starts at 0, so a negative level never lowers the result.
    maxLevel = std::max(maxLevel, level);
    if (level <= 0) continue;
    const UnicodeString message = validator->GetMessage(control, level);
    for (int j = 0; j < errorProviders_->Count(); ++j) {
      TKWOCustomErrorProvider* provider = errorProviders_->Items(j)->ErrorProvider();
      // Both ends of the range are included.
      if (!provider || level < provider->MinErrorLevel() || level > provider->MaxErrorLevel()) continue;
      auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.provider == provider; });
      if (entry == entries.end()) {
        entries.push_back({provider, message, level});
      } else {
        entry->text += u" ";
        entry->text += message;
        entry->level = std::max(entry->level, level);
      }
    }
    // Set even if no provider's range took the failure, so FirstErrorOnly stops at the first
    // failure whether or not it is shown.
    found = true;
  }
  // Display waits until the validators have run, so a provider gets its messages merged in one
  // call.
  if (display) {
    for (int j = 0; j < errorProviders_->Count(); ++j) {
      TKWOCustomErrorProvider* provider = errorProviders_->Items(j)->ErrorProvider();
      if (!provider) continue;
      auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.provider == provider; });
      // Clears what an earlier run left on this provider. Its level range is not consulted, so one
      // with a minimum above 0 is cleared too.
      if (entry == entries.end()) provider->DisplayError(control, UnicodeString(), 0);
      else provider->DisplayError(control, entry->text, entry->level);
    }
  }
  return maxLevel;
}

UnicodeString TKWOCustomValidationGroup::GetMessage(IKWOValidatedControl* control, int level) {
  // Shares busy_ with Validate, so asking a group for its message while it is validating gives an
  // empty text.
  if (busy_) return UnicodeString();
  busy_ = true;
  const TScopeExit done([this] { busy_ = false; });
  UnicodeString result;
  for (int i = 0; i < validators_->Count(); ++i) {
    TKWOValidationEntity* validator = validators_->Items(i)->Validator();
    if (!validator) continue;
    // Nothing is remembered from Validate: each validator present is asked for its text at the
    // given level, whether or not it failed.
    const UnicodeString message = validator->GetMessage(control, level);
    if (!result.IsEmpty()) result += u" ";
    result += message;
  }
  return result;
}
