// The validation framework: the contract between input controls, validators that rate a control's
// value, error providers that show the failures, and validation groups that run several validators
// and route their messages to providers by level. Portable: it needs no window, only the two
// interfaces that controls implement.
//
// Levels: 0 is a valid value; above 0 an error of that severity. A provider shows the levels from
// its MinErrorLevel to its MaxErrorLevel.
//
// Components refer to one another by free notification: a validator forgets its provider and its
// control when they go, a group deletes every item that holds a component being destroyed.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"
#include "components/runtime/KWOObject.h"

#include <vector>

class TBrush;
class TFont;
class TKWOValidationEntity;

// ---------------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------------

// A control whose value is validated (edits, combo boxes).
class IKWOValidatedControl {
public:
  static constexpr TGUID IID{0xED0CAB4C, 0xDBF2, 0x4078, {0x8C, 0x06, 0x00, 0x08, 0x41, 0x56, 0x66, 0x90}};
  // The control's text that messages insert for "%F".
  virtual void SetValidationMsgString(const UnicodeString& text) = 0;
  virtual UnicodeString GetValidationMsgString() = 0;
  // The control itself (the component validators and groups link to).
  virtual TComponent* GetControl() = 0;
  virtual TBrush* GetControlBackBrush() = 0;
  virtual TFont* GetControlFont() = 0;
  virtual UnicodeString GetValueToValidate() = 0;
  // Whether the control can show an error state itself.
  virtual bool SupportsDefaultIndication() = 0;
  // The control reacts to a failure of that level.
  virtual void RespondToError(int level) = 0;
  virtual TKWOValidationEntity* GetValidator() = 0;
  virtual void SetValidator(TKWOValidationEntity* validator) = 0;

protected:
  ~IKWOValidatedControl() = default;
};

// A control that can show a validation message (labels, the status bar).
class IKWOValidatingMsgControl {
public:
  static constexpr TGUID IID{0xF85159D2, 0x2952, 0x4FAB, {0xB7, 0x95, 0xD7, 0x72, 0x38, 0x8D, 0xEB, 0xC4}};
  virtual void SetErrorMessage(const UnicodeString& text, int level) = 0;
  virtual UnicodeString GetLastErrorMessage() = 0;

protected:
  ~IKWOValidatingMsgControl() = default;
};

// ---------------------------------------------------------------------------------------------
// Entities, validators and providers
// ---------------------------------------------------------------------------------------------

// Anything that rates a control's value: a validator or a group of them.
class TKWOValidationEntity : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOValidationEntity, TKWOCustomComponent)

public:
  explicit TKWOValidationEntity(TComponent* owner) : TKWOCustomComponent(owner) {}

  // The level of control's value; with display, the failure is also shown by the entity's providers.
  virtual int Validate(IKWOValidatedControl* control, bool display) = 0;
  // Validate with display.
  int Validate(IKWOValidatedControl* control) { return Validate(control, true); }
  // The message of a failure of that level.
  virtual UnicodeString GetMessage(IKWOValidatedControl* control, int level) = 0;

  int ErrorLevel() const { return errorLevel_; }
  void SetErrorLevel(int value) { errorLevel_ = value; }
  bool Active() const { return active_; }
  void SetActive(bool value) { active_ = value; }

private:
  int errorLevel_ = 1;
  bool active_ = true;
};

// Shows validation messages; derived providers say how (DoDisplayError).
class TKWOCustomErrorProvider : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOCustomErrorProvider, TKWOCustomComponent)

public:
  explicit TKWOCustomErrorProvider(TComponent* owner) : TKWOCustomComponent(owner) {}

  // DoDisplayError while Active. Level 0 with an empty message clears the display. The provider
  // does not look at its level range: the group does.
  virtual void DisplayError(IKWOValidatedControl* control, const UnicodeString& message, int level);

  int MinErrorLevel() const { return minErrorLevel_; }
  void SetMinErrorLevel(int value) { minErrorLevel_ = value; }
  int MaxErrorLevel() const { return maxErrorLevel_; }
  void SetMaxErrorLevel(int value) { maxErrorLevel_ = value; }
  bool Active() const { return active_; }
  void SetActive(bool value) { active_ = value; }

protected:
  virtual void DoDisplayError(IKWOValidatedControl* control, const UnicodeString& message, int level) = 0;

private:
  int minErrorLevel_ = 0;
  int maxErrorLevel_ = 100;
  bool active_ = true;
};

// A validator: PerformValidation rates the value; Validate adds the message and the display.
class TKWOCustomValidator : public TKWOValidationEntity {
  KESTRUM_CLASS(TKWOCustomValidator, TKWOValidationEntity)

public:
  explicit TKWOCustomValidator(TComponent* owner) : TKWOValidationEntity(owner) {}

  using TKWOValidationEntity::Validate;
  // 0 when not Active. Otherwise the level PerformValidation gives the value (in Windows-1251); with
  // display the provider shows the message (level 0 too, which clears it); a failure makes the
  // control RespondToError. A null control is valid.
  int Validate(IKWOValidatedControl* control, bool display) override;
  // For a level of 1 or more: ErrorMessage with each "%F" (either case) replaced by the control's
  // validation text; otherwise empty.
  UnicodeString GetMessage(IKWOValidatedControl* control, int level) override;

  TKWOCustomErrorProvider* ErrorProvider() const { return errorProvider_; }
  void SetErrorProvider(TKWOCustomErrorProvider* value);
  const UnicodeString& ErrorMessage() const { return errorMessage_; }
  void SetErrorMessage(const UnicodeString& value) { errorMessage_ = value; }
  bool ValidateOnFocus() const { return validateOnFocus_; }
  void SetValidateOnFocus(bool value) { validateOnFocus_ = value; }
  bool ValidateOnLostFocus() const { return validateOnLostFocus_; }
  void SetValidateOnLostFocus(bool value) { validateOnLostFocus_ = value; }
  // The control this validator is attached to, forgotten when its component goes.
  IKWOValidatedControl* ValidatedControl() const { return control_; }
  void SetValidatedControl(IKWOValidatedControl* control);

protected:
  virtual int PerformValidation(const AnsiString& value) = 0;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void unlinkUnused(TComponent* component);

  TKWOCustomErrorProvider* errorProvider_ = nullptr;
  UnicodeString errorMessage_;
  bool validateOnFocus_ = false;
  bool validateOnLostFocus_ = false;
  IKWOValidatedControl* control_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The group's collections
// ---------------------------------------------------------------------------------------------

class TKWOCustomValidationGroup;

// An item that refers to a component of the group: the group is told when it goes.
class TKWOValidatorItem : public TCollectionItem {
  KESTRUM_CLASS(TKWOValidatorItem, TCollectionItem)

public:
  using TCollectionItem::TCollectionItem;
  ~TKWOValidatorItem() override;

  TKWOValidationEntity* Validator() const { return validator_; }
  void SetValidator(TKWOValidationEntity* value);
  int Tag() const { return tag_; }
  void SetTag(int value) { tag_ = value; }

private:
  TKWOValidationEntity* validator_ = nullptr;
  int tag_ = 0;
};

class TKWOErrorProviderItem : public TCollectionItem {
  KESTRUM_CLASS(TKWOErrorProviderItem, TCollectionItem)

public:
  using TCollectionItem::TCollectionItem;
  ~TKWOErrorProviderItem() override;

  TKWOCustomErrorProvider* ErrorProvider() const { return errorProvider_; }
  void SetErrorProvider(TKWOCustomErrorProvider* value);

private:
  TKWOCustomErrorProvider* errorProvider_ = nullptr;
};

// An item naming a validated control; setting it attaches the owning group to the control.
class TKWOValidatedControlItem : public TCollectionItem {
  KESTRUM_CLASS(TKWOValidatedControlItem, TCollectionItem)

public:
  using TCollectionItem::TCollectionItem;

  IKWOValidatedControl* Control() const { return control_; }
  // Stores it and hands the control the group that owns the collection (none without one).
  void SetControl(IKWOValidatedControl* value);

private:
  IKWOValidatedControl* control_ = nullptr;
};

// Collections owned by a group (or by nothing, for a free-standing list).
class TKWOValidators : public TOwnedCollection {
public:
  explicit TKWOValidators(TPersistent* owner) : TOwnedCollection(owner, ItemClass<TKWOValidatorItem>()) {}
  TKWOValidatorItem* Add() { return static_cast<TKWOValidatorItem*>(TOwnedCollection::Add()); }
  TKWOValidatorItem* Items(int index) const { return static_cast<TKWOValidatorItem*>(TOwnedCollection::Items(index)); }
};

class TKWOErrorProviders : public TOwnedCollection {
public:
  explicit TKWOErrorProviders(TPersistent* owner) : TOwnedCollection(owner, ItemClass<TKWOErrorProviderItem>()) {}
  TKWOErrorProviderItem* Add() { return static_cast<TKWOErrorProviderItem*>(TOwnedCollection::Add()); }
  TKWOErrorProviderItem* Items(int index) const {
    return static_cast<TKWOErrorProviderItem*>(TOwnedCollection::Items(index));
  }
  // The first item whose provider's name is exactly name (case counts), or null.
  TKWOErrorProviderItem* GetByProviderName(const AnsiString& name) const;
};

class TKWOValidatedControls : public TOwnedCollection {
public:
  explicit TKWOValidatedControls(TPersistent* owner)
      : TOwnedCollection(owner, ItemClass<TKWOValidatedControlItem>()) {}
  TKWOValidatedControlItem* Add() { return static_cast<TKWOValidatedControlItem*>(TOwnedCollection::Add()); }
  TKWOValidatedControlItem* Items(int index) const {
    return static_cast<TKWOValidatedControlItem*>(TOwnedCollection::Items(index));
  }
};

// Compares two validator items by their validators' ErrorLevel: 1, -1, or 0 when equal or when an
// item or its validator is missing.
int ValidatorItemsCompare(const TKWOValidatorItem* a, const TKWOValidatorItem* b);

// ---------------------------------------------------------------------------------------------
// Validation groups
// ---------------------------------------------------------------------------------------------

// Runs its validators in collection order and routes each failure's message to the providers
// whose level range holds the failure's level.
class TKWOCustomValidationGroup : public TKWOValidationEntity {
  KESTRUM_CLASS(TKWOCustomValidationGroup, TKWOValidationEntity)

public:
  explicit TKWOCustomValidationGroup(TComponent* owner);
  ~TKWOCustomValidationGroup() override;

  using TKWOValidationEntity::Validate;
  // The highest level of the validators (stopping after the first failure with FirstErrorOnly).
  // With display every provider is told: the messages routed to it, joined by spaces, with the
  // highest level routed to it; or an empty message and level 0. Messages are kept per provider
  // object, whatever the providers' names. A group reached again through its own validators
  // (itself, or a group that holds it) answers 0 to the nested call.
  int Validate(IKWOValidatedControl* control, bool display) override;
  // The validators' messages for that level in collection order, joined by spaces (empty for a
  // nested call, as Validate).
  UnicodeString GetMessage(IKWOValidatedControl* control, int level) override;

  TKWOValidators* Validators() const { return validators_.get(); }
  void SetValidators(TKWOValidators* value) { validators_->Assign(value); }
  TKWOErrorProviders* ErrorProviders() const { return errorProviders_.get(); }
  void SetErrorProviders(TKWOErrorProviders* value) { errorProviders_->Assign(value); }
  bool FirstErrorOnly() const { return firstErrorOnly_; }
  void SetFirstErrorOnly(bool value) { firstErrorOnly_ = value; }

  // Links the group to a component an item now holds, or drops the link to one no item holds
  // any more (the items call these).
  void ItemComponentSet(TComponent* component);
  void ItemComponentReleased(TComponent* component);

protected:
  // Deletes every item of both collections that holds the component being removed.
  void Notification(TComponent* component, TOperation operation) override;

  // For the published properties (the form reader fills the collections in place).
  TCollection* ValidatorsCollection() const { return validators_.get(); }
  TCollection* ErrorProvidersCollection() const { return errorProviders_.get(); }

private:
  bool holds(TComponent* component) const;

  std::unique_ptr<TKWOValidators> validators_;
  std::unique_ptr<TKWOErrorProviders> errorProviders_;
  bool firstErrorOnly_ = false;
  bool busy_ = false;  // inside Validate or GetMessage
};

// The group as placed on forms: Validators, ErrorProviders, FirstErrorOnly and Active published.
KESTRUM_PUBLISHED_CLASS(TKWOValidationGroup, TKWOCustomValidationGroup)
