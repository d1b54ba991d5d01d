// The state table, the resolution of a control's state, and the state entries.
#include "components/graphics/KWOCFCStateObject.h"

#include "classlib/core/Streaming.h"

namespace {

// Works out which of a fixed list of states a control's flags amount to, and keeps, per state
// entry, the settings that apply in it. The order of the table is the priority that resolution
// walks. An entry owns only its list of names and object pointers; the objects stay with the pool,
// which it reaches through its collection. When the pool changes, Synchronize refreshes pointers
// from names and SynchronizeName refreshes names from pointers. After a rename in the pool
// SynchronizeName has to run first, since Synchronize deletes rows whose old name is no longer
// found.
struct AvailableState {
  TKWOCFCStateKey key;
  const char* description;
};

// In the order of their priority; the keys are stored as they stand.
constexpr AvailableState kStates[] = {
    {{0, 0, 0, 0, 0, 0, 1}, "Disabled"}, {{0, 0, 0, 0, 0, 1, 2}, "Error"},    {{1, 0, 0, 0, 0, 2, 2}, "Focused"},
    {{2, 0, 0, 0, 1, 2, 2}, "ReadOnly"}, {{2, 1, 0, 0, 2, 2, 2}, "Hot"},      {{2, 2, 1, 0, 2, 2, 2}, "Pressed"},
    {{2, 2, 2, 1, 2, 2, 2}, "Modified"}, {{2, 2, 2, 2, 2, 2, 2}, "Normal"}};
// Index of Pressed in kStates. KWOCFCResolveState also relies on Hot standing just before it and
// on the four states above Hot, so a reordered table needs this value and those loops looked at
// together.
constexpr int kPressed = 5;
constexpr int kDown = 2, kMouseAbove = 1;

// Only a 0 in the table's key is a wildcard. A 0 in flags equals neither 1 nor 2, so it fails
// wherever the state asks for a definite value.
bool matches(const TKWOCFCStateKey& state, const TKWOCFCStateKey& flags) {
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (state[i] != kwoStateAny && state[i] != flags[i]) return false;
  return true;
}

}  // namespace

int KWOCFCGetAvailableStatesCount() { return static_cast<int>(std::size(kStates)); }

TKWOCFCStateKey KWOCFCGetAvailableState(int index) {
  if (index < 0 || index >= KWOCFCGetAvailableStatesCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return kStates[index].key;
}

AnsiString KWOCFCGetStateDescription(int index) {
  if (index < 0 || index >= KWOCFCGetAvailableStatesCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return kStates[index].description;
}

// Compares byte for byte, without wildcards. readKind uses the empty answer as its test for a key
// that is not in the table.
AnsiString KWOCFCGetStateDescription(const TKWOCFCStateKey& key) {
  for (const AvailableState& s : kStates)
    if (s.key == key) return s.description;
  return AnsiString();
}

TKWOCFCStateKey KWOCFCGetStateByDescription(const AnsiString& text) {
  for (const AvailableState& s : kStates)
    if (text == s.description) return s.key;
  return KWOCFCNormalState;
}

bool KWOCFCCompareStates(const TKWOCFCStateKey& a, const TKWOCFCStateKey& b) { return a == b; }

TKWOCFCStateKey KWOCFCResolveState(const TKWOCFCStateKey& flags) {
  // Disabled, Error, Focused and ReadOnly first, as the table has them.
  for (int i = 0; i < kPressed - 1; ++i)
    if (matches(kStates[i].key, flags)) return kStates[i].key;
  // Then Pressed, with the mouse over the control or not, before Hot.
  TKWOCFCStateKey anyMouse = flags;
  // Pressed asks for a clear mouse flag, so the copy clears it. Flags {2,1,1,2,2,2,2}, down under
  // the mouse, become {2,2,1,2,2,2,2} and match Pressed; the loop below would have stopped at Hot.
  // The original flags stay as they were for that loop.
  anyMouse[kMouseAbove] = kwoStateClear;
  if (flags[kDown] == kwoStateSet && matches(kStates[kPressed].key, anyMouse)) return kStates[kPressed].key;
  for (int i = kPressed - 1; i < KWOCFCGetAvailableStatesCount(); ++i)
    if (matches(kStates[i].key, flags)) return kStates[i].key;
  return KWOCFCNormalState;
}

// ---- state entries ----

void TKWOCFCStateObject::Publish(TPublisher<TKWOCFCStateObject>& p) {
  p.Property("Settings", &TKWOCFCStateObject::Settings);
}

TKWOCFCStateObject::TKWOCFCStateObject(TCollection* collection)
    : TCollectionItem(collection), settings_(std::make_unique<TStringList>()) {}

TKWOCFCStateObject::~TKWOCFCStateObject() = default;

TKWOCFCSettingObjects* TKWOCFCStateObject::pool() const {
  auto* states = dynamic_cast<TKWOCFCStateObjects*>(Collection());
  return states ? states->Objects() : nullptr;
}

bool TKWOCFCStateObject::Add(TPersistent* object, bool replace) {
  TKWOCFCSettingObjects* objects = pool();
  const int index = objects && object ? objects->IndexOfObject(object) : -1;
  if (index < 0) return false;
  const AnsiString cls = object->ClassName();
  for (int i = 0; i < settings_->Count(); ++i) {
    TObject* held = settings_->GetObject(i);
    if (!held || !SameText(held->ClassName(), cls)) continue;
    // Without replace, adding the very object the row already holds also gives false.
    if (!replace) return false;
    // Name and object change together, because each of the two synchronizing methods trusts one to
    // restore the other.
    settings_->Put(i, objects->ObjName(index));
    settings_->PutObject(i, object);
    return true;
  }
  settings_->AddObject(objects->ObjName(index), object);
  return true;
}

int TKWOCFCStateObject::IndexOfSetting(TKWOCFCSettingObjectKind kind) const {
  const TClass cls = KWOCFCGetSettingsClass(kind);
  if (!cls) return -1;
  for (int i = 0; i < settings_->Count(); ++i)
    if (cls->IsInstance(settings_->GetObject(i))) return i;
  return -1;
}

void TKWOCFCStateObject::Synchronize() {
  TKWOCFCSettingObjects* objects = pool();
  // Runs backwards so that a deletion does not shift rows still to be visited. With no pool, each
  // row goes.
  for (int i = settings_->Count() - 1; i >= 0; --i) {
    const int index = objects ? objects->IndexOf(settings_->Get(i)) : -1;
    if (index >= 0) settings_->PutObject(i, objects->Items(index));
    else settings_->Delete(i);
  }
}

void TKWOCFCStateObject::SynchronizeName() {
  TKWOCFCSettingObjects* objects = pool();
  for (int i = settings_->Count() - 1; i >= 0; --i) {
    if (objects && objects->IndexOf(settings_->Get(i)) >= 0) continue;
    const int index = objects ? objects->IndexOfObject(settings_->GetObject(i)) : -1;
    if (index >= 0) settings_->Put(i, objects->ObjName(index));
    else settings_->Delete(i);
  }
}

void TKWOCFCStateObject::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOCFCStateObject*>(source)) {
    // The copied rows still point at the other entry's objects; Synchronize swaps them for this
    // pool's objects of the same names and drops names this pool lacks.
    settings_->Assign(other->Settings());
    kind_ = other->kind_;
    Synchronize();
    return;
  }
  TCollectionItem::Assign(source);
}

void TKWOCFCStateObject::DefineProperties(TFiler* filer) {
  TCollectionItem::DefineProperties(filer);
  // The final true has Kind written even when it is Normal.
  filer->DefineProperty("Kind", TReaderProc(this, &TKWOCFCStateObject::readKind),
                        TWriterProc(this, &TKWOCFCStateObject::writeKind), true);
}

void TKWOCFCStateObject::readKind(TReader* reader) {
  reader->ReadListBegin();
  TKWOCFCStateKey key{};
  bool valid = true;
  std::size_t count = 0;
  for (; !reader->EndOfList(); ++count) {
    // Surplus values are skipped but counted, so the reader ends up behind the list and a longer
    // list is judged by its first seven values.
    if (count >= key.size()) {
      reader->SkipValue();
      continue;
    }
    const int value = reader->ReadInteger();
    // Checked before the narrowing to a byte, which would turn 258 into a valid 2.
    if (value < kwoStateAny || value > kwoStateClear) valid = false;
    else key[count] = static_cast<std::uint8_t>(value);
  }
  reader->ReadListEnd();
  // A list of five values fails on count; 1 1 2 2 2 2 2 has legal values but equals no table key.
  // Both become Normal.
  valid = valid && count >= key.size() && !KWOCFCGetStateDescription(key).IsEmpty();
  kind_ = valid ? key : KWOCFCNormalState;
}

void TKWOCFCStateObject::writeKind(TWriter* writer) {
  writer->WriteListBegin();
  for (const std::uint8_t b : kind_) writer->WriteInteger(b);
  writer->WriteListEnd();
}

// ---- the entries of a controller ----

void TKWOCFCStateObjects::Publish(TPublisher<TKWOCFCStateObjects>&) {}

// The pool is pointed to, not owned. Entries ask for it on each call, so after SetObjects their
// rows keep the old pointers until Synchronize runs.
TKWOCFCStateObjects::TKWOCFCStateObjects(TPersistent* owner, TKWOCFCSettingObjects* objects)
    : TOwnedCollection(owner, ItemClass<TKWOCFCStateObject>()), objects_(objects) {}

int TKWOCFCStateObjects::ItemByKind(const TKWOCFCStateKey& key) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->getKind() == key) return i;
  return -1;
}

void TKWOCFCStateObjects::Synchronize() {
  for (int i = 0; i < Count(); ++i) Items(i)->Synchronize();
}

void TKWOCFCStateObjects::SynchronizeNames() {
  for (int i = 0; i < Count(); ++i) Items(i)->SynchronizeName();
}
