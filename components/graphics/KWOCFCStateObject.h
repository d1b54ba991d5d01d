// The states of the face controller: the state key, the eight states a control can be in, and the
// state entries (TKWOCFCStateObject), each naming a state and the pool's setting objects that apply in
// it.
//
// A state key holds one byte per flag, in the order of KWOCFCStateFlagNames: 0 any, 1 set, 2 clear. The
// available states, in the order of their priority:
//   Disabled   Disabled set
//   Error      WrongData set, Disabled clear
//   Focused    Focused set, WrongData and Disabled clear
//   ReadOnly   ReadOnly set, Focused, WrongData and Disabled clear
//   Hot        MouseAbove set; Focused, ReadOnly, WrongData, Disabled clear
//   Pressed    Down set; Focused, MouseAbove, ReadOnly, WrongData, Disabled clear
//   Modified   Modified set, everything else clear
//   Normal     everything clear
// These keys are what state entries and state files store. A control that is down resolves to Pressed
// whether the mouse is over it or not (KWOCFCResolveState), after Disabled, Error, Focused and ReadOnly:
// the table alone would make a button pressed under the mouse Hot, and show Pressed only once the mouse
// has left.
//
// In form text an entry stores its key as the list "Kind" of its 7 bytes, and the names of its setting
// objects as "Settings": a key that is no available state reads as Normal; the objects are found again
// by name in the pool once the whole text is read (Synchronize).
#pragma once

#include "components/graphics/KWOCFCSettingObject.h"

#include <array>
#include <cstdint>

using TKWOCFCStateKey = std::array<std::uint8_t, 7>;
inline constexpr const char* KWOCFCStateFlagNames[7] = {"Focused",  "MouseAbove", "Down",    "Modified",
                                                       "ReadOnly", "WrongData",  "Disabled"};
inline constexpr std::uint8_t kwoStateAny = 0, kwoStateSet = 1, kwoStateClear = 2;
inline constexpr TKWOCFCStateKey KWOCFCNormalState{2, 2, 2, 2, 2, 2, 2};

int KWOCFCGetAvailableStatesCount();
// index 0 .. 7; another raises EListError.
TKWOCFCStateKey KWOCFCGetAvailableState(int index);
AnsiString KWOCFCGetStateDescription(int index);
// The description of the first available state equal to key; empty when none is.
AnsiString KWOCFCGetStateDescription(const TKWOCFCStateKey& key);
// The key of the state so described (case-sensitive); Normal when none is.
TKWOCFCStateKey KWOCFCGetStateByDescription(const AnsiString& text);
bool KWOCFCCompareStates(const TKWOCFCStateKey& a, const TKWOCFCStateKey& b);
// The available state of a control whose flags are given as 1 (set) and 2 (clear), by priority.
TKWOCFCStateKey KWOCFCResolveState(const TKWOCFCStateKey& flags);

class TKWOCFCStateObjects;

class TKWOCFCStateObject : public TCollectionItem {
  KESTRUM_CLASS(TKWOCFCStateObject, TCollectionItem)

public:
  explicit TKWOCFCStateObject(TCollection* collection);
  ~TKWOCFCStateObject() override;

  const TKWOCFCStateKey& getKind() const { return kind_; }
  void setKind(const TKWOCFCStateKey& kind) { kind_ = kind; }
  // The names of the pool's objects that apply in the state, each with its object (at most one of a
  // class).
  TStringList* Settings() const { return settings_.get(); }
  // Only an object of the pool: appended, or with replace in the place of the entry's object of the
  // same class. False when it is not the pool's or the place is taken and replace is not set.
  bool Add(TPersistent* object, bool replace);
  // The index in Settings of the first object of the kind's class or a descendant; -1 when none.
  int IndexOfSetting(TKWOCFCSettingObjectKind kind) const;
  // Each entry takes the pool's object of its name again; an entry whose name the pool lacks goes.
  void Synchronize();
  // Each entry whose name the pool lacks takes the current name of its object, or goes when the object
  // is no longer the pool's.
  void SynchronizeName();
  // Settings and Kind of another entry, then Synchronize.
  void Assign(TPersistent* source) override;
  // Whether the entry paints for the control (never set in this library).
  bool Paint() const { return paintIndex_ != -1; }

  void DefineProperties(TFiler* filer) override;

private:
  TKWOCFCSettingObjects* pool() const;
  void readKind(TReader* reader);
  void writeKind(TWriter* writer);

  TKWOCFCStateKey kind_ = KWOCFCNormalState;
  std::unique_ptr<TStringList> settings_;
  int paintIndex_ = -1;
};

class TKWOCFCStateObjects : public TOwnedCollection {
  KESTRUM_CLASS(TKWOCFCStateObjects, TCollection)

public:
  TKWOCFCStateObjects(TPersistent* owner, TKWOCFCSettingObjects* objects);

  TKWOCFCStateObject* Add() { return static_cast<TKWOCFCStateObject*>(TOwnedCollection::Add()); }
  TKWOCFCStateObject* Items(int index) const { return static_cast<TKWOCFCStateObject*>(TOwnedCollection::Items(index)); }
  // The index of the first entry of exactly that key, -1 when none.
  int ItemByKind(const TKWOCFCStateKey& key) const;
  void Synchronize();
  void SynchronizeNames();
  TKWOCFCSettingObjects* Objects() const { return objects_; }
  void SetObjects(TKWOCFCSettingObjects* objects) { objects_ = objects; }

private:
  TKWOCFCSettingObjects* objects_;
};
