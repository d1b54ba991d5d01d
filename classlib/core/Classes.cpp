// TObject, TPersistent, TComponent, TList and TObjectList.
#include "classlib/core/Classes.h"

#include "classlib/core/Streaming.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// ---- TObject -----------------------------------------------------------------------------------

AnsiString TObject::ClassName() const { return DeclaredName(typeid(*this)); }

// __cxa_demangle returns a malloc'd buffer, or null with a nonzero status; the text is copied into
// name before the buffer is freed, and the raw name stands in when demangling fails.
AnsiString DeclaredName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : mangled;
  std::free(demangled);
  // Drop namespaces (and template arguments' namespaces are kept as they are).
  const std::size_t angle = name.find('<');
  // The search runs backwards from the first '<', so a "::" inside template arguments is not
  // taken: "ns::TBox<ns::TItem>" has '<' at 8 and "::" at 2, and becomes "TBox<ns::TItem>".
  // Without a '<', angle is npos and the whole name is searched.
  const std::size_t colon = name.rfind("::", angle);
  if (colon != std::string::npos) name.erase(0, colon + 2);
  return AnsiString(std::move(name));
}

bool TObject::GetInterface(const TGUID&, void*& object) {
  object = nullptr;
  return false;
}

bool Supports(TObject* object, const TGUID& iid, void*& intf) {
  // Cleared first, so that intf is null rather than left as it was when object is null.
  intf = nullptr;
  return object && object->GetInterface(iid, intf);
}

// ---- TPersistent -------------------------------------------------------------------------------

void TPersistent::Assign(TPersistent* source) {
  // The destination's class gets the first chance by overriding Assign; falling back to this base
  // hands the work to the source's AssignTo. If that is not overridden either, it calls
  // AssignError on the destination, which is why the message names the source first and the
  // destination second.
  if (source) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  const AnsiString sourceName = source ? source->ClassName() : AnsiString("nil");
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

AnsiString TPersistent::GetNamePath() { return ClassName(); }
void TPersistent::DefineProperties(TFiler*) {}
TPersistent* TPersistent::GetOwner() { return nullptr; }

// ---- TComponent --------------------------------------------------------------------------------

namespace {

// Strings count from 1, so a digit is accepted only from the second character: "Edit1" passes,
// "1Edit" fails at i = 1. An empty name gives false; SetName lets it through before asking.
bool isIdentifier(const AnsiString& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  for (int i = 1; i <= name.Length(); ++i) {
    const char c = name[i];
    if (!letter(c) && !(i > 1 && c >= '0' && c <= '9')) return false;
  }
  return !name.IsEmpty();
}

// Erases the first match only, which is enough because FreeNotification and InsertComponent do not
// add an entry twice. A missing entry is no error.
void removeOne(std::vector<TComponent*>& list, TComponent* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Runs first, so that whoever is notified below already sees csDestroying on this component.
  // Derived parts are gone by now, so virtual calls on this object reach the TComponent versions.
  Destroying();
  // Tell every linked component of this one's end; each link is dropped first on both sides.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    removeOne(other->freeNotifies_, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // An owner that is itself destroying this component has already set owner_ to null, so only a
  // component deleted on its own detaches itself here.
  if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  // Unnamed components are allowed in any number, so an empty name must not match one of them.
  if (name.IsEmpty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& currentName, const AnsiString& newName) {
  // A change of case only, such as "edit1" to "Edit1", needs no search. InsertComponent passes an
  // empty current name so that a named newcomer is looked up.
  if (!newName.IsEmpty() && !SameText(currentName, newName)) {
    TComponent* existing = FindComponent(newName);
    if (existing && existing != component)
      throw EComponentError("A component named " + newName + " already exists");
  }
}

void TComponent::SetName(const AnsiString& newName) {
  if (name_ == newName) return;
  if (!newName.IsEmpty() && !isIdentifier(newName))
    throw EComponentError("'" + newName + "' is not a valid component name");
  // Both checks come before the assignment, so a refused name leaves the old one in place.
  if (owner_) owner_->ValidateRename(this, name_, newName);
  name_ = newName;
}

// The link is stored on both sides, each at most once, so whichever component dies first can find
// the other and remove itself from its list.
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
      component->freeNotifies_.end())
    component->freeNotifies_.push_back(this);
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  component->state_ << csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) { unlink(component); }

void TComponent::unlink(TComponent* component) {
  if (!component) return;
  removeOne(freeNotifies_, component);
  removeOne(component->freeNotifies_, this);
  // The flag goes only with the last link, since other components may still be linked.
  if (component->freeNotifies_.empty()) component->state_ >> csFreeNotification;
  if (freeNotifies_.empty()) state_ >> csFreeNotification;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component || component->owner_ == this) return;
  // Checked before anything changes: a name clash throws while the component still belongs to its
  // former owner.
  ValidateRename(component, AnsiString(), component->name_);
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  if (state_.Contains(csDesigning)) component->SetDesigning(true);
  // Sent after the component has joined the list, so it hears of its own insertion along with its
  // siblings.
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  // Sent while the component is still in the list and still has its owner, so that handlers can
  // look at both.
  Notification(component, opRemove);
  removeOne(components_, component);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  // All are marked before the first is deleted, so a component told of a sibling's end can see
  // that it is going too.
  for (TComponent* c : components_) c->Destroying();
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // The component is out of the list and has no owner before the notice and the delete: the
    // notice reaches only the remaining ones, and its destructor does not call RemoveComponent
    // here. Reading back() afresh each time allows for handlers that change the list.
    c->owner_ = nullptr;
    Notification(c, opRemove);
    delete c;
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_ << csDestroying;
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::Loading() { state_ << csLoading; }
void TComponent::Loaded() { state_ >> csLoading; }

void TComponent::SetReading(bool reading) {
  if (reading) state_ << csReading;
  else state_ >> csReading;
}

void TComponent::SetDesigning(bool designing, bool includeOwned) {
  if (designing) state_ << csDesigning;
  else state_ >> csDesigning;
  if (includeOwned)
    for (TComponent* c : components_) c->SetDesigning(designing, true);
}

void TComponent::SetSubComponent(bool isSubComponent) {
  if (isSubComponent) style_ << csSubComponent;
  else style_ >> csSubComponent;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) unlink(component);
  // Owned components may come and go while they are told; walk by index from the end.
  for (std::size_t i = components_.size(); i-- > 0;) {
    // The list may have shrunk during a call: if five components become two while i is 4, then 3
    // and 2 are skipped and the walk resumes at 1.
    if (i >= components_.size()) continue;
    components_[i]->Notification(component, operation);
  }
}

// What a component does for the form reader and writer by default (Streaming.h).

void TComponent::ReadState(TReader* reader) { reader->ReadData(this); }
void TComponent::WriteState(TWriter* writer) { writer->WriteData(this); }

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root) {
  if (root != this) return;
  // Subcomponents are passed over as well as components that have a parent.
  for (TComponent* c : components_)
    if (!c->HasParent() && !c->ComponentStyle().Contains(csSubComponent)) proc(c);
}

TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
bool TComponent::HasParent() const { return false; }
TComponent* TComponent::GetParentComponent() const { return nullptr; }
void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetInline(bool isInline) {
  if (isInline) state_ << csInline;
  else state_ >> csInline;
}

void TComponent::SetAncestor(bool isAncestor) {
  if (isAncestor) state_ << csAncestor;
  else state_ >> csAncestor;
}

// ---- TList -------------------------------------------------------------------------------------

TList::~TList() {
  // Owned-item subclasses free their items in their own destructors (Notify is not virtual here).
  items_.clear();
}

void TList::checkIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
}

int TList::Add(void* item) {
  items_.push_back(item);
  // Null items are stored without a notice, here and in the other methods, so Notify need not
  // expect null.
  if (item) Notify(item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", index));
  items_.insert(items_.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  checkIndex(index);
  void* item = items_[static_cast<std::size_t>(index)];
  // Erased before the notice, because an owning list deletes the object in Notify and the list
  // must not still hold it then.
  items_.erase(items_.begin() + index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  items_.erase(items_.begin() + index);
  // Announced as lnExtracted, not lnDeleted, so a TObjectList leaves the object alive and the
  // caller takes it over.
  if (item) Notify(item, lnExtracted);
  return item;
}

int TList::IndexOf(void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
  items_.shrink_to_fit();
}

void TList::Exchange(int index1, int index2) {
  checkIndex(index1);
  checkIndex(index2);
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  checkIndex(curIndex);
  checkIndex(newIndex);
  void* item = items_[static_cast<std::size_t>(curIndex)];
  items_.erase(items_.begin() + curIndex);
  // newIndex counts positions after the removal: Move(0, 2) on A B C D first gives B C D, then B C
  // A D. The item stays in the list, so there is no notice.
  items_.insert(items_.begin() + newIndex, item);
}

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(TListSortCompare compare) {
  // Items that compare equal keep their order. Null items are passed to compare too, unless Pack
  // has removed them.
  std::stable_sort(items_.begin(), items_.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}

void* TList::First() const {
  checkIndex(0);
  return items_.front();
}

void* TList::Last() const {
  // On an empty list this checks index -1 and raises EListError.
  checkIndex(Count() - 1);
  return items_.back();
}

void TList::SetCount(int count) {
  if (count < 0) throw EListError(Format("List count out of bounds (%d)", count));
  while (Count() > count) Delete(Count() - 1);
  // Only growth is left to do here, and it fills with nulls; surplus items went through Delete, so
  // an owning list has freed them.
  items_.resize(static_cast<std::size_t>(count), nullptr);
}

void TList::SetCapacity(int capacity) {
  if (capacity < Count()) throw EListError(Format("List capacity out of bounds (%d)", capacity));
  items_.reserve(static_cast<std::size_t>(capacity));
}

void* TList::Items(int index) const {
  checkIndex(index);
  return items_[static_cast<std::size_t>(index)];
}

void TList::SetItem(int index, void* item) {
  checkIndex(index);
  void* old = items_[static_cast<std::size_t>(index)];
  // Without this return, storing the same pointer again would make an owning list delete the
  // object it keeps.
  if (old == item) return;
  items_[static_cast<std::size_t>(index)] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

// ---- TObjectList -------------------------------------------------------------------------------

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* item, TListNotification action) {
  // The cast from void* is valid only for pointers stored as TObject*, which the typed methods of
  // TObjectList ensure.
  if (ownsObjects_ && action == lnDeleted) delete static_cast<TObject*>(item);
}
