// Classes by name and their published-property tables.
#include "classlib/core/TypInfo.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace {

// Folds only a to z and leaves every other byte as it is, so a key does not depend on the locale
// and matches what compareFolded does to the name it is given.
AnsiString upper(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return AnsiString(std::move(s));
}

// Compares an upper-case key with a name in any case, as the ASCII letters fold.
int compareFolded(std::string_view upperKey, std::string_view name) {
  const std::size_t n = std::min(upperKey.size(), name.size());
  for (std::size_t i = 0; i < n; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Bytes compare as unsigned. Find's binary search relies on this order being the one Seal
    // sorted the index by.
    if (upperKey[i] != c) return static_cast<unsigned char>(upperKey[i]) < static_cast<unsigned char>(c) ? -1 : 1;
  }
  // With the common part equal, the shorter one sorts first: key "TAG" against "TagName" gives -1,
  // against "tag" 0.
  return upperKey.size() < name.size() ? -1 : upperKey.size() > name.size() ? 1 : 0;
}

// Every class built so far, and the classes registered by name.
struct Registry {
  // Guards the three containers below. It is not recursive, so nothing that may build a TMetaClass
  // can be called while it is held.
  std::mutex mutex;
  std::vector<TClass> all;
  // Also holds the answers lookupClass found for classes without their own declaration.
  std::unordered_map<std::type_index, TClass> byType;
  // Filled by RegisterClass alone: a class that has been built is not found by name until it is
  // registered.
  std::unordered_map<std::string, TClass> byName;  // upper-case names
};

// Built on the first call, so a metaclass constructed during static initialisation in any file
// finds the registry ready.
Registry& registry() {
  static Registry* r = new Registry;  // lives as long as the program (classes are never freed)
  return *r;
}

// Returned as non-const so that the Make functions can fill in the rest before handing it out as
// const.
TTypeInfo* newType(TTypeKind kind, const char* name) {
  auto* t = new TTypeInfo;  // type information lives as long as the program
  t->Kind = kind;
  t->Name = name;
  return t;
}

// Counts the class itself: null gives 0, TObject 1, TPersistent 2, TComponent 3.
int depth(TClass cls) {
  int d = 0;
  for (; cls; cls = cls->ClassParent()) ++d;
  return d;
}

}  // namespace

// ---- Type information ----------------------------------------------------------------------------

namespace typinfo_detail {

// Each function builds its record on the first call and returns the same pointer from then on.
#define KESTRUM_SIMPLE_TYPE(Function, Kind, Name)                \
  const TTypeInfo* Function() {                                  \
    static const TTypeInfo* const info = newType(Kind, Name);    \
    return info;                                                 \
  }
KESTRUM_SIMPLE_TYPE(IntegerType, tkInteger, "Integer")
KESTRUM_SIMPLE_TYPE(Int64Type, tkInt64, "Int64")
KESTRUM_SIMPLE_TYPE(CharType, tkChar, "Char")
KESTRUM_SIMPLE_TYPE(WideCharType, tkWChar, "WideChar")
KESTRUM_SIMPLE_TYPE(FloatType, tkFloat, "Double")
KESTRUM_SIMPLE_TYPE(StringType, tkString, "AnsiString")
KESTRUM_SIMPLE_TYPE(WideStringType, tkWString, "UnicodeString")
#undef KESTRUM_SIMPLE_TYPE

const TTypeInfo* BooleanType() {
  static const TTypeInfo* const info = MakeEnumType("Boolean", {"False", "True"});
  return info;
}

// Splits the list at commas and trims blanks, tabs and line feeds; a name's position is its value,
// so "a, b, c" gives 0, 1 and 2. An empty item is dropped and takes no value: in "a,,b", b is 1.
// Each call makes a new record, so the caller keeps the pointer.
const TTypeInfo* MakeEnumType(const char* name, const char* commaList) {
  TTypeInfo* t = newType(tkEnumeration, name);
  std::string_view rest(commaList);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    // The last item needs its own case: npos + 1 wraps to 0, so substr would return the same text
    // again and the loop would not end.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\n' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\n' || item.back() == '\t')) item.remove_suffix(1);
    if (!item.empty()) t->Names.emplace_back(std::string(item));
  }
  return t;
}

// Takes the names as they are. Unlike the comma list, an empty name here keeps its position and so
// uses up a value.
const TTypeInfo* MakeEnumType(const char* name, std::initializer_list<const char*> names) {
  TTypeInfo* t = newType(tkEnumeration, name);
  for (const char* n : names) t->Names.emplace_back(n);
  return t;
}

// compType must not be null and must outlive the set type, which keeps the pointer. Its name list
// gives the bits their meaning: element i is bit i.
const TTypeInfo* MakeSetType(const TTypeInfo* compType) {
  TTypeInfo* t = newType(tkSet, "");
  t->Name = "set of " + compType->Name;
  t->CompType = compType;
  return t;
}

// cls is stored and not called, so describing a property of a class type does not build that
// class's metaclass.
const TTypeInfo* MakeClassType(TTypeKind kind, const std::type_info& type, TClass (*cls)()) {
  TTypeInfo* t = newType(kind, "");
  t->Name = DeclaredName(type);
  t->ClassType = cls;
  return t;
}

// Gives a type another name without touching the original. The same type and the same name text
// return the same copy, so repeated calls do not pile up records.
const TTypeInfo* NamedType(const TTypeInfo* type, const char* name) {
  static std::mutex mutex;
  static auto* copies = new std::map<std::pair<const TTypeInfo*, std::string>, const TTypeInfo*>;  // never freed
  std::lock_guard lock(mutex);
  // A new key starts with a null pointer, and the reference lets the copy be stored in place. The
  // lock covers both steps, so two threads cannot each make a copy.
  const TTypeInfo*& copy = (*copies)[{type, std::string(name)}];
  if (!copy) {
    auto* t = new TTypeInfo(*type);  // lives as long as the program, as every type does
    t->Name = name;
    copy = t;
  }
  return copy;
}

// Only the address of the signature is kept; type_info objects last until the program ends.
const TTypeInfo* MakeMethodType(const std::type_info& signature) {
  TTypeInfo* t = newType(tkMethod, "TMethod");
  t->Signature = &signature;
  return t;
}

}  // namespace typinfo_detail

// A null type or a value outside the name list gives an empty string, not an error.
AnsiString GetEnumName(const TTypeInfo* enumType, std::int64_t value) {
  if (!enumType || value < 0 || value >= static_cast<std::int64_t>(enumType->Names.size())) return {};
  return enumType->Names[static_cast<std::size_t>(value)];
}

// Ignores case and returns the first match, or -1 for an unknown name or a null type.
int GetEnumValue(const TTypeInfo* enumType, const AnsiString& name) {
  if (!enumType) return -1;
  for (std::size_t i = 0; i < enumType->Names.size(); ++i)
    if (SameText(enumType->Names[i], name)) return static_cast<int>(i);
  return -1;
}

// Writes the names in bit order: bits 5 (binary 101) over A, B, C give "A,C", or "[A,C]" with
// brackets. Bits without a name are left out, and an empty set gives "" or "[]".
AnsiString SetToString(const TTypeInfo* setType, std::uint64_t bits, bool brackets) {
  AnsiString text;
  const TTypeInfo* comp = setType->CompType;
  // The limit of 64 keeps the shift below within the width of the mask.
  for (std::size_t i = 0; i < comp->Names.size() && i < 64; ++i) {
    if (!(bits & (std::uint64_t{1} << i))) continue;
    if (!text.IsEmpty()) text += ',';
    text += comp->Names[i];
  }
  return brackets ? "[" + text + "]" : text;
}

// The reverse of SetToString, with brackets optional and case ignored: "[A, C]" over A, B, C gives
// 1 | 4 = 5. A repeated element sets the same bit again.
std::uint64_t StringToSet(const TTypeInfo* setType, const AnsiString& text) {
  AnsiString s = Trim(text);
  // AnsiString counts from 1, so "[A]" has length 3 and SubString(2, 1) leaves "A". Brackets are
  // removed only as a pair.
  if (s.Length() >= 2 && s[1] == '[' && s[s.Length()] == ']') s = s.SubString(2, s.Length() - 2);
  std::uint64_t bits = 0;
  // Views the bytes of s, which must stay unchanged while the loop runs.
  std::string_view rest = s.View();
  while (true) {
    const std::size_t comma = rest.find(',');
    const AnsiString item = Trim(AnsiString(std::string(rest.substr(0, comma))));
    if (!item.IsEmpty()) {
      const int v = GetEnumValue(setType->CompType, item);
      if (v < 0 || v >= 64) throw EConvertError("Invalid set element: " + item);
      bits |= std::uint64_t{1} << v;
    } else if (comma != std::string_view::npos) {
      // An empty item is refused only when a comma follows it: ",A" raises, while "" is the empty
      // set and "A," reads as A.
      throw EConvertError("Invalid set: " + text);
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return bits;
}

// ---- Events --------------------------------------------------------------------------------------

bool operator==(const TMethodValue& a, const TMethodValue& b) {
  // Two unassigned values are equal; an assigned one never equals an unassigned one.
  if (!a.assigned_ || !b.assigned_) return a.assigned_ == b.assigned_;
  // The signature test comes first, so equal_ is only called on two values of the same signature.
  return *a.signature_ == *b.signature_ && a.equal_(a.value_, b.value_);
}

// ---- Properties ----------------------------------------------------------------------------------

bool TPropInfo::IsDefaultValue(TObject* instance) const {
  switch (Kind()) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
      // Without a declared default no value counts as the default, so IsStored does not drop the
      // property for its value.
      return HasDefault && Access->GetOrd(instance) == OrdDefault;
    case tkFloat: {
      const double v = Access->GetFloat(instance);
      // NaN does not equal itself, so a NaN default needs its own test.
      return HasDefault && (v == FloatDefault || (std::isnan(v) && std::isnan(FloatDefault)));
    }
    case tkString:
      // For strings the default is the empty string; HasDefault is not consulted.
      return Access->GetStr(instance).IsEmpty();
    case tkWString:
      return Access->GetWideStr(instance).IsEmpty();
    case tkComponent:
    case tkClass:
    case tkCollection:
      return Access->GetObject(instance) == nullptr;
    case tkMethod:
      return !Access->GetMethod(instance).Assigned();
    case tkUnknown:
      break;
  }
  // Reached for an unknown kind: counting it as default makes IsStored return false.
  return true;
}

// A StoredProc, when there is one, decides in place of StoredConst. Either can only hold a
// property back: one that passes is still not stored while it has its default value.
bool TPropInfo::IsStored(TObject* instance) const {
  if (StoredProc) {
    if (!StoredProc(instance)) return false;
  } else if (!StoredConst) {
    return false;
  }
  return !IsDefaultValue(instance);
}

// The first entry with the value wins; null means that the value has no identifier.
const char* TPropInfo::IdentOf(std::int64_t value) const {
  for (int i = 0; i < IdentCount; ++i)
    if (Idents[i].Value == value) return Idents[i].Name;
  return nullptr;
}

// Leaves value untouched when the name is unknown.
bool TPropInfo::IdentValue(const AnsiString& name, std::int64_t& value) const {
  for (int i = 0; i < IdentCount; ++i)
    if (SameText(name, Idents[i].Name)) {
      value = Idents[i].Value;
      return true;
    }
  return false;
}

// ---- Classes -------------------------------------------------------------------------------------

namespace {
TClass lookupClass(const TObject* object);
}

TMetaClass::TMetaClass(const char* name, TClass parent, const std::type_info& type,
                       bool (*isInstance)(const TObject*))
    : name_(name), parent_(parent), isInstance_(isInstance) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.all.push_back(this);
  // Assigns instead of inserting, so a class declared late replaces the ancestor that lookupClass
  // may have stored for its type.
  r.byType[std::type_index(type)] = this;
}

// A class inherits from itself; a null ancestor gives false.
bool TMetaClass::InheritsFrom(TClass ancestor) const {
  for (TClass c = this; c; c = c->parent_)
    if (c == ancestor) return true;
  return false;
}

TPropInfo& TMetaClass::AddProperty(const char* name) {
  TPropInfo& info = props_.Add(name);
  info.DeclaringClass = this;
  return info;
}

// Call it once, after the class's own entries are added and after the parent is sealed: it copies
// the parent's finished tables, so later additions to the parent do not show up here.
void TMetaClass::Seal() {
  props_.Seal(parent_ ? &parent_->props_ : nullptr);
  methods_.Seal(parent_ ? &parent_->methods_ : nullptr);
  fields_.Seal(parent_ ? &parent_->fields_ : nullptr);
}

template <class T>
void typinfo_detail::NamedTable<T>::Seal(const NamedTable* parent) {
  if (parent) all_ = parent->all_;
  for (const auto& entry : own_) {
    auto same = std::find_if(all_.begin(), all_.end(), [&](const T* q) { return SameText(q->Name, entry->Name); });
    // A redeclared entry takes the inherited one's place, which keeps the order: parent Name, Tag
    // and own Tag, Width give Name, the own Tag, Width.
    if (same != all_.end()) *same = entry.get();
    else all_.push_back(entry.get());
  }
  for (const T* entry : all_) index_.emplace_back(upper(entry->Name.View()), entry);
  std::sort(index_.begin(), index_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Folds the name while comparing, so a search builds no upper-case copy. lower_bound stops at the
// first key not below the name, which may be a different one, hence the second comparison.
template <class T>
const T* typinfo_detail::NamedTable<T>::Find(std::string_view name) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), name, [](const auto& entry, std::string_view k) {
    return compareFolded(entry.first.View(), k) < 0;
  });
  return it != index_.end() && compareFolded(it->first.View(), name) == 0 ? it->second : nullptr;
}

// The member templates are defined in this file only, so the tables other files use are
// instantiated here.
template class typinfo_detail::NamedTable<TPropInfo>;
template class typinfo_detail::NamedTable<TMethodInfo>;
template class typinfo_detail::NamedTable<TFieldInfo>;

// Finds the published method behind an event value by binding each candidate to instance and
// comparing. A handler that belongs to another object therefore gives null.
const TMethodInfo* TMetaClass::FindMethodOf(TObject* instance, const TMethodValue& value) const {
  if (!value.Assigned()) return nullptr;
  for (const TMethodInfo* m : methods_.All())
    if (*m->Signature == *value.Signature() && m->BindTo(instance) == value) return m;
  return nullptr;
}

TClass ClassOf(const TObject* object) {
  if (!object) return nullptr;
  // The form reader asks for the same few classes over and over: a small cache per thread.
  struct Cached {
    const std::type_info* type = nullptr;
    TClass cls = nullptr;
  };
  thread_local Cached cache[8];
  thread_local unsigned next = 0;
  // The cache compares addresses only. Should a type have a second type_info object, that is just
  // a miss, and lookupClass compares the types properly.
  const std::type_info* type = &typeid(*object);
  for (const Cached& c : cache)
    if (c.type == type) return c.cls;
  TClass found = lookupClass(object);
  // Slots are reused in turn: the ninth different class overwrites the first.
  cache[next++ % 8] = {type, found};
  return found;
}

namespace {

TClass lookupClass(const TObject* object) {
  // Make sure the core classes exist before looking.
  ClassInfo<TStringList>();
  // These calls also build the parents. They must come before the lock, because the TMetaClass
  // constructor takes the same mutex.
  ClassInfo<TComponent>();
  ClassInfo<TCollectionItem>();
  ClassInfo<TCollection>();
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const std::type_index type(typeid(*object));
  auto it = r.byType.find(type);
  if (it != r.byType.end()) return it->second;
  // A class without its own declaration: the deepest declared class it derives from.
  TClass best = nullptr;
  // An undeclared class derived from TStringList matches TObject, TPersistent, TStrings and
  // TStringList, at depths 1 to 4, and gets TStringList. On equal depth the class built first
  // stays.
  for (TClass c : r.all)
    if (c->IsInstance(object) && (!best || depth(c) > depth(best))) best = c;
  r.byType[type] = best;
  return best;
}

}  // namespace

// ---- The classes of the core -----------------------------------------------------------------------

namespace {

void publishNothing(TMetaClass&) {}

// Builds one metaclass in a fixed order: construct, publish, then Seal, which indexes only what
// has been published by then.
template <class C>
TClass coreClass(const char* name, TClass parent, void (*publish)(TMetaClass&) = publishNothing) {
  auto* meta = new TMetaClass(name, parent, typeid(C),
                              [](const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; });
  // Decided at compile time, so CreateInstance is not instantiated for a class that cannot be
  // constructed from an owner.
  if constexpr (std::is_constructible_v<C, TComponent*> && std::is_base_of_v<TComponent, C>)
    meta->Create = &typinfo_detail::CreateInstance<C>;
  publish(*meta);
  meta->Seal();
  return meta;
}


}  // namespace

// The parent's ClassInfo runs while the static is being initialised, so a parent is always built
// and sealed before its child.
#define KESTRUM_CORE_CLASS(Class, Parent)                                       \
  template <>                                                                   \
  TClass ClassInfo<Class>() {                                                   \
    static const TClass cls = coreClass<Class>(#Class, ClassInfo<Parent>());    \
    return cls;                                                                 \
  }
template <>
TClass ClassInfo<TObject>() {
  static const TClass cls = coreClass<TObject>("TObject", nullptr);
  return cls;
}
KESTRUM_CORE_CLASS(TPersistent, TObject)
KESTRUM_CORE_CLASS(TCollection, TPersistent)
KESTRUM_CORE_CLASS(TCollectionItem, TPersistent)
KESTRUM_CORE_CLASS(TStrings, TPersistent)
KESTRUM_CORE_CLASS(TStringList, TStrings)
#undef KESTRUM_CORE_CLASS
// TComponent publishes Name and Tag; the reader sets Name itself, so it is never stored.
template <>
TClass ClassInfo<TComponent>() {
  static const TClass cls = coreClass<TComponent>("TComponent", ClassInfo<TPersistent>(), [](TMetaClass& m) {
    TPublisher<TComponent> p(m);
    p.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
    // With this default, a Tag of 0 is not stored.
    p.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
  });
  return cls;
}

// ---- The registry by name --------------------------------------------------------------------------

void RegisterClass(TClass cls) {
  if (!cls) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // A later registration under the same name, in any case, replaces the earlier one.
  r.byName[upper(cls->ClassName().View()).Bytes()] = cls;
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass cls) {
  if (!cls) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(upper(cls->ClassName().View()).Bytes());
  // Removes the entry only if it still belongs to cls, so a class that has since taken the name
  // stays registered.
  if (it != r.byName.end() && it->second == cls) r.byName.erase(it);
}

TClass GetClass(const AnsiString& name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(upper(name.View()).Bytes());
  return it == r.byName.end() ? nullptr : it->second;
}

// For callers that need the class: raises where GetClass returns null.
TClass FindClass(const AnsiString& name) {
  TClass cls = GetClass(name);
  if (!cls) throw EClassNotFound("Class " + name + " not found");
  return cls;
}

// ---- Access by name --------------------------------------------------------------------------------

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name) {
  TClass cls = ClassOf(instance);
  // A null instance has no class and so ends in the same EPropertyError as an unknown name.
  const TPropInfo* prop = cls ? cls->FindProperty(name) : nullptr;
  if (!prop) throw EPropertyError("Property " + AnsiString(std::string(name)) + " does not exist");
  return prop;
}

std::int64_t GetOrdProp(TObject* instance, std::string_view name) {
  return GetPropInfo(instance, name)->Access->GetOrd(instance);
}

void SetOrdProp(TObject* instance, std::string_view name, std::int64_t value) {
  const TPropInfo* prop = GetPropInfo(instance, name);
  if (!prop->CanWrite()) throw EPropertyError("Property " + prop->Name + " is read-only");
  prop->Access->SetOrd(instance, value);
}

AnsiString GetStrProp(TObject* instance, std::string_view name) {
  const TPropInfo* prop = GetPropInfo(instance, name);
  // A wide string is read through its own accessor and converted, so callers need not know which
  // string kind the property has.
  return prop->Kind() == tkWString ? AnsiString(prop->Access->GetWideStr(instance)) : prop->Access->GetStr(instance);
}

void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value) {
  const TPropInfo* prop = GetPropInfo(instance, name);
  if (!prop->CanWrite()) throw EPropertyError("Property " + prop->Name + " is read-only");
  if (prop->Kind() == tkWString) prop->Access->SetWideStr(instance, UnicodeString(value));
  else prop->Access->SetStr(instance, value);
}

AnsiString GetPropValueText(TObject* instance, const TPropInfo* prop) {
  const TPropAccess& a = *prop->Access;
  switch (prop->Kind()) {
    case tkInteger:
    case tkInt64: {
      const std::int64_t v = a.GetOrd(instance);
      // A named value is shown by its identifier, the number only when it has none.
      if (const char* ident = prop->IdentOf(v)) return ident;
      return IntToStr(v);
    }
    case tkChar:
      return AnsiString(static_cast<char>(a.GetOrd(instance)));
    case tkWChar:
      return AnsiString(UnicodeString(std::u16string(1, static_cast<char16_t>(a.GetOrd(instance)))));
    case tkEnumeration:
      return GetEnumName(prop->TypeInfo, a.GetOrd(instance));
    case tkSet:
      return SetToString(prop->TypeInfo, static_cast<std::uint64_t>(a.GetOrd(instance)), true);
    case tkFloat:
      return FloatToStr(a.GetFloat(instance));
    case tkString:
      return a.GetStr(instance);
    case tkWString:
      return AnsiString(a.GetWideStr(instance));
    case tkComponent: {
      // Gives null for an empty reference as well as for an object that is not a component; both
      // show as empty text.
      auto* c = dynamic_cast<TComponent*>(a.GetObject(instance));
      return c ? c->Name() : AnsiString();
    }
    case tkClass:
    case tkCollection:
    case tkMethod:
    case tkUnknown:
      break;
  }
  return {};
}
