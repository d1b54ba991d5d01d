// The generic list container.
#include "components/graphics/KWOCustomContainer.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>

// Keeps an ordered list of item components and reports edits to it as changes. The order lives in
// items_ while component ownership governs lifetime, so adding an item means updating both, and
// Notification drops an item that is removed from outside. Bulk operations open an update, close
// it through a scope guard and then call Change themselves. Items made here come from NewItem,
// whose class SetItemClass chooses.
void KWORegisterListItemClass(TKWOListItemClassType kind, TClass itemClass) {
  static bool registered[kKWOListKinds + 1] = {};
  // The range is tested before the array is indexed. For a repeated kind the first class
  // registered stays.
  if (kind < 0 || kind > kKWOListKinds || registered[kind]) return;
  registered[kind] = true;
  RegisterClass(itemClass);
}

void TKWOCustomContainer::Publish(TPublisher<TKWOCustomContainer>& p) {
  p.Property("DefaultCompressed", &TKWOCustomContainer::DefaultCompressed, &TKWOCustomContainer::SetDefaultCompressed)
      .Default(false);
  p.Property("FileName", &TKWOCustomContainer::FileName, &TKWOCustomContainer::SetFileName);
  p.Property("Prefix", &TKWOCustomContainer::Prefix, &TKWOCustomContainer::SetPrefix).Default(ppProgram);
  p.Property("Source", &TKWOCustomContainer::Source, &TKWOCustomContainer::SetSource).Default(sdComponent);
}

TKWOCustomContainer::TKWOCustomContainer(TComponent* owner)
    : TKWOBaseController(owner), itemClass_(TKWOListItem::StaticClass()) {}

// Clears while items_ and this class's Notification still exist; the base destructor runs after
// both are gone.
TKWOCustomContainer::~TKWOCustomContainer() {
  BeginUpdate();
  Clear();
}

// The class serves NewItem and the kind serves the file functions; items already in the list keep
// their class.
void TKWOCustomContainer::SetItemClass(TClass itemClass, TKWOListItemClassType kind) {
  itemClass_ = itemClass;
  listKind_ = kind;
}

TKWOListItem* TKWOCustomContainer::NewItem(TComponent* owner) {
  TComponent* c = itemClass_->Create(owner);
  auto* item = dynamic_cast<TKWOListItem*>(c);
  // A class reference can create some other component, which is deleted before the throw so that
  // it does not leak.
  if (!item) {
    delete c;
    throw EInvalidOperation(itemClass_->ClassName() + " is no list item class");
  }
  item->SetCompressed(defaultCompressed_);
  return item;
}

void TKWOCustomContainer::adopt(TKWOListItem* item) {
  if (item->Owner() == this) return;
  // A component has one owner at a time, so the old one lets go before InsertComponent.
  if (TComponent* owner = item->Owner()) owner->RemoveComponent(item);
  InsertComponent(item);
}

void TKWOCustomContainer::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOCustomContainer*>(source)) {
    // Clearing first would otherwise destroy the very items to be copied.
    if (other == this) return;
    BeginUpdate();
    {
      // Closes the update even when copying throws; Change is then skipped and the list keeps what
      // was copied so far.
      const TScopeExit done([this] { EndUpdate(false); });
      Clear();
      // Set before AddList, because NewItem gives this value to each copy.
      defaultCompressed_ = other->defaultCompressed_;
      AddList(other);
    }
    Change();
    return;
  }
  TKWOBaseController::Assign(source);
}

int TKWOCustomContainer::GetCount() { return static_cast<int>(items_.size()); }
bool TKWOCustomContainer::GetEmpty() { return items_.empty(); }

TKWOListItem* TKWOCustomContainer::GetItem(int index) {
  // Raises for a bad index, where Delete and Move quietly return.
  if (index < 0 || index >= GetCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return items_[static_cast<std::size_t>(index)];
}

int TKWOCustomContainer::IndexOf(TKWOListItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// With duplicate descriptions the first in list order wins.
TKWOListItem* TKWOCustomContainer::GetItemByName(const AnsiString& name) {
  for (TKWOListItem* item : items_)
    if (item->Description() == name) return item;
  return nullptr;
}

int TKWOCustomContainer::Add(TKWOListItem* item) {
  Insert(GetCount(), item);
  return GetCount() - 1;
}

void TKWOCustomContainer::Insert(int index, TKWOListItem* item) {
  if (!item) item = NewItem(this);
  if (IndexOf(item) >= 0) return;
  adopt(item);
  // With 3 items, index 9 becomes 3 (append) and -2 becomes 0.
  index = std::clamp(index, 0, GetCount());
  items_.insert(items_.begin() + index, item);
  Change();
}

void TKWOCustomContainer::Delete(int index) {
  if (index < 0 || index >= GetCount()) return;
  TKWOListItem* item = items_[static_cast<std::size_t>(index)];
  // Taken out before the delete, so that items_ never holds a pointer to a destroyed item.
  items_.erase(items_.begin() + index);
  delete item;
  Change();
}

void TKWOCustomContainer::Clear() {
  std::vector<TKWOListItem*> items;
  // The list is already empty while the items die, so a Notification during the loop cannot
  // disturb the iteration.
  items.swap(items_);
  for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
  Change();
}

void TKWOCustomContainer::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex || curIndex < 0 || newIndex < 0 || curIndex >= GetCount() || newIndex >= GetCount()) return;
  TKWOListItem* item = items_[static_cast<std::size_t>(curIndex)];
  items_.erase(items_.begin() + curIndex);
  // newIndex is the final position: moving 0 to 2 in A B C D leaves B C D, then gives B C A D.
  items_.insert(items_.begin() + newIndex, item);
  Change();
}

void TKWOCustomContainer::AddList(TKWOCustomContainer* other) {
  if (!other || other == this) return;
  BeginUpdate();
  {
    const TScopeExit done([this] { EndUpdate(false); });
    // Walks a snapshot, so a change to the other list during Assign cannot invalidate the loop.
    for (TKWOListItem* source : std::vector<TKWOListItem*>(other->items_)) {
      TKWOListItem* item = NewItem(this);
      items_.push_back(item);
      item->Assign(source);
    }
  }
  Change();
}

void TKWOCustomContainer::ReadData(TStream* stream, bool withIndex) {
  // The items are read aside and take the old ones' place only when all of them have been read.
  std::vector<std::unique_ptr<TKWOListItem>> read =
      KWOReadListItems(stream, withIndex, [this] { return NewItem(nullptr); });
  BeginUpdate();
  {
    const TScopeExit done([this] { EndUpdate(false); });
    Clear();
    for (auto& item : read) {
      // Ownership passes from the unique_ptr to the component system, after which Clear or Delete
      // frees the item.
      TKWOListItem* p = item.release();
      InsertComponent(p);
      items_.push_back(p);
    }
  }
  Change();
}

void TKWOCustomContainer::WriteData(TStream* stream, bool withIndex) { KWOWriteListItems(stream, items_, withIndex); }

void TKWOCustomContainer::LoadFromFile(const AnsiString& fileName) {
  // Loading goes through ReadData, so a failed read leaves the current items in place.
  KWOLoadListFile(fileName, listKind_, ClassName(), [this](TStream* file) { ReadData(file, true); });
}

void TKWOCustomContainer::SaveToFile(const AnsiString& fileName) { KWOSaveListFile(fileName, listKind_, items_); }

void TKWOCustomContainer::Update(TKWOListItem* item) { NotifyChange(item); }

void TKWOCustomContainer::GetChildren(const TGetChildProc& proc, TComponent*) {
  // Follows items_, so children come in the order set by Insert and Move, not in the order of
  // ownership.
  for (TKWOListItem* item : items_) proc(item);
}

void TKWOCustomContainer::Notification(TComponent* component, TOperation operation) {
  TKWOBaseController::Notification(component, operation);
  if (operation != opRemove) return;
  // Compares addresses only and never casts component down, as it may already be partly destroyed.
  auto it = std::find(items_.begin(), items_.end(), component);
  if (it != items_.end()) items_.erase(it);
}

void TKWOCustomContainer::SetDefaultCompressed(bool compressed) {
  if (compressed == defaultCompressed_) return;
  // Affects items made by NewItem from now on; existing ones are left alone.
  defaultCompressed_ = compressed;
  Change();
}

void TKWOCustomContainer::SetPrefix(TKWOPathPrefix prefix) {
  if (prefix == prefix_) return;
  prefix_ = prefix;
  Change();
}

void TKWOCustomContainer::SetSource(TKWOContainerSource source) {
  if (source == source_) return;
  // While a form is loading, the items may already hold data just read, which freeing would lose.
  // Otherwise it is freed before source_ changes, so FreeData still sees the old source.
  if (!ComponentState().Contains(csLoading))
    for (TKWOListItem* item : items_) item->FreeData();
  source_ = source;
  Change();
}

void TKWOCustomContainer::SetFileName(const AnsiString& fileName) {
  if (fileName == fileName_) return;
  // Only records the name; no file is opened here.
  fileName_ = fileName;
  Change();
}
