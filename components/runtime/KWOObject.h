// The bases of the component libraries: TKWOObject (persistent sub-objects that notify their
// owner of each change), TKWOCustomComponent (non-visual components with a nesting update
// counter) and KWOSupports (asking any object for an interface by identity).
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------------

// A COM-style result code.
using HResult = std::int32_t;
inline constexpr HResult KWO_S_OK = 0;
inline constexpr HResult KWO_E_NOINTERFACE = static_cast<HResult>(0x80004002u);

// The root interface {00000000-0000-0000-C000-000000000046}: queries and reference counts.
// Objects of the libraries are not freed by reference counting; the counts may answer -1.
class IInterface {
public:
  static constexpr TGUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  virtual HResult QueryInterface(const TGUID& iid, void** object) = 0;
  virtual int _AddRef() = 0;
  virtual int _Release() = 0;

protected:
  ~IInterface() = default;
};

// Whether instance implements the interface iid, asked first through the object's root
// interface (QueryInterface), then through its own interface table (GetInterface). On success
// intf is the interface pointer (not reference-counted); otherwise intf is left as it was.
bool KWOSupports(TObject* instance, const TGUID& iid, void*& intf);

template <class I>
bool KWOSupports(TObject* instance, I*& intf) {
  void* p = nullptr;
  if (!KWOSupports(instance, I::IID, p)) return false;
  intf = static_cast<I*>(p);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TKWOObject
// ---------------------------------------------------------------------------------------------

// A sub-object owned by a persistent object (a caption, a bevel, a fill...). Each change calls
// OnChange (usually pointed at the owner's handler) unless updates are suspended. BeginUpdate/
// EndUpdate is one flag, not a counter: the first EndUpdate ends the suspension.
class TKWOObject : public TPersistent {
  KESTRUM_CLASS(TKWOObject, TPersistent)

public:
  explicit TKWOObject(TPersistent* owner) : owner_(owner) {}

  TPersistent* Owner() const { return owner_; }
  TPersistent* GetOwner() override { return owner_; }

  // Calls OnChange with this object as Sender, unless suspended or unassigned.
  virtual void Change();
  // A handler for nested sub-objects: a change of the sender is a change of this object.
  virtual void GetChange(TObject* sender);
  // A summary text of the settings; the base has none.
  virtual AnsiString GetSetStr();

  void BeginUpdate() { updateLock_ = true; }
  void EndUpdate(bool doChange);
  bool IsUpdating() const { return updateLock_; }

  TNotifyEvent OnChange;

private:
  TPersistent* owner_;
  bool updateLock_ = false;
};

// A class reference of TKWOObject: creates an object of the class it was made for.
using TKWOObjectClass = TKWOObject* (*)(TPersistent* owner);
template <class T>
TKWOObjectClass KWOObjectClassOf() {
  return [](TPersistent* owner) -> TKWOObject* { return new T(owner); };
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomComponent
// ---------------------------------------------------------------------------------------------

// A non-visual component whose changes call OnChange; BeginUpdate/EndUpdate nest (16-bit).
class TKWOCustomComponent : public TComponent {
  KESTRUM_CLASS(TKWOCustomComponent, TComponent)

public:
  explicit TKWOCustomComponent(TComponent* owner) : TComponent(owner) {}

  virtual void Change();
  virtual void GetChange(TObject* sender);

  void BeginUpdate() { ++updateCount_; }
  // Leaves one level (never below 0); at level 0 with doChange, notifies.
  void EndUpdate(bool doChange);
  bool IsUpdating() const { return updateCount_ > 0; }
  std::uint16_t UpdateCount() const { return updateCount_; }

  TNotifyEvent OnChange;

private:
  std::uint16_t updateCount_ = 0;
};
