// Run-time type information of the class library: classes known by name, and for each class the
// table of its published properties and handlers, from which the form reader and writer work.
//
// Declaring a class (one line in the class, one function in its source file):
//
//   class TKWOPanel : public TKWOCustomPanel {
//     KESTRUM_CLASS(TKWOPanel, TKWOCustomPanel)
//   public:
//     explicit TKWOPanel(TComponent* owner);
//     ...
//   };
//
//   void TKWOPanel::Publish(TPublisher<TKWOPanel>& p) {
//     p.Property("Caption", &TKWOPanel::Caption, &TKWOPanel::SetCaption);
//     p.Property("Color", &TKWOPanel::Color, &TKWOPanel::SetColor)
//         .Default(clBtnFace).Idents(ColorIdents).TypeName("TColor");     // an alias: its name stated
//     p.Property("Align", &TKWOPanel::Align, &TKWOPanel::SetAlign).Default(alNone);
//     p.Property("Anchors", &TKWOPanel::Anchors, &TKWOPanel::SetAnchors).Default(TAnchors{akLeft, akTop});
//     p.Property("Font", &TKWOPanel::Font, &TKWOPanel::SetFont);      // a sub-object: Font.Height = ...
//     p.Property("HideSelection", &TKWOPanel::GetBoolean, &TKWOPanel::SetBoolean, 0);  // indexed
//     p.Property("Transparent", &TKWOPanel::FTransparent).Default(false);             // a field
//     p.Property("OnClick", &TKWOPanel::FOnClick);                                    // an event field
//     p.Property("ParentColor", &TKWOPanel::ParentColor, &TKWOPanel::SetParentColor)
//         .Default(true).Stored(&TKWOPanel::IsParentColorStored);
//   }
//
// A published class that adds nothing to its custom base but its name is one line,
// KESTRUM_PUBLISHED_CLASS(TKWOPanel, TKWOCustomPanel), with no Publish of its own to write.
//
// Publish is a static member, so getters, setters and fields may be private or protected. A class
// inherits every property and handler of its base (KESTRUM_CLASS names the base); a property
// declared again under the same name replaces the inherited one. Names compare case-insensitively.
//
// The kind of a property follows from the C++ type of its value:
//   bool, enumerations with names (KESTRUM_ENUM / KESTRUM_ENUM_NAMES)  -> tkEnumeration
//   integral types and enumerations without names                       -> tkInteger (tkInt64 for 64-bit)
//   char / char16_t                                                     -> tkChar / tkWChar
//   TSet<E>                                                             -> tkSet (E must have names)
//   float, double                                                       -> tkFloat
//   AnsiString / UnicodeString                                          -> tkString / tkWString
//   T* with T a TComponent                                              -> tkComponent (a reference by name)
//   T* with T a TCollection                                             -> tkCollection (items read in place)
//   T* with T another TPersistent                                       -> tkClass (a sub-object read in place)
//   TClosure<Signature>                                                 -> tkMethod (an event)
//
// Ordinal, float and string properties are written by the form writer when they are stored and
// differ from their default. An ordinal property without Default() has none and is always written,
// a float without one is written unless 0, a string unless empty.
//
// Handlers and fields: a form or frame class names the member functions its form file binds
// events to, and the member pointers the reader sets to the components of those names:
//
//   void TMainForm::Publish(TPublisher<TMainForm>& p) {
//     p.Handler("StartKWOSpeedButtonClick", &TMainForm::StartKWOSpeedButtonClick);
//     p.Field("StartMultimeterKWOSpeedButton", &TMainForm::StartMultimeterKWOSpeedButton);
//   }
//
// so that `OnClick = StartKWOSpeedButtonClick` in its form file binds the event of that component
// to this form's member function (the event's signature must be the handler's), and the field
// points at the component named StartMultimeterKWOSpeedButton once it is created (a component of
// another class is an error).
//
// Finding classes by name: a class is created from a form file only when registered by name
// (RegisterClass(TKWOPanel::StaticClass()) or RegisterClasses({...})), from a start-up function that
// the program calls: a component class needs a constructor taking the owner to be created so.
//
// Enumerations name their values for the form files:
//
//   KESTRUM_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient);   // declares the enum too
//   KESTRUM_ENUM_NAMES(TComponentStateFlag, "csLoading", "csReading", ...);       // an existing enum
//
// Values run from 0 up, one name each; both macros stand at namespace scope next to the type.
#pragma once

#include "classlib/core/Classes.h"

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

KESTRUM_EXCEPTION_CLASS(EPropertyError, Exception);

class TMetaClass;
using TClass = const TMetaClass*;
class TPropInfo;
struct TTypeInfo;

// ---------------------------------------------------------------------------------------------
// Types of property values
// ---------------------------------------------------------------------------------------------

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkInt64,
  tkChar,
  tkWChar,
  tkEnumeration,
  tkSet,
  tkFloat,
  tkString,     // AnsiString (Windows-1251)
  tkWString,    // UnicodeString
  tkClass,      // a TPersistent sub-object, read and written in place (Font.Height)
  tkComponent,  // a reference to a component, by name
  tkCollection, // a TCollection sub-object, written as < item ... end >
  tkMethod      // an event (TClosure), bound by handler name
};

// An identifier that stands for an integer value in form files (clBtnFace for a colour).
struct TIdentMapEntry {
  std::int64_t Value;
  const char* Name;
};

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  AnsiString Name;                       // "Integer", "Boolean", "TAlign", "TFont", or a TypeName
  std::vector<AnsiString> Names;         // tkEnumeration: the name of each value, from 0
  const TTypeInfo* CompType = nullptr;   // tkSet: the enumeration of its elements
  TClass (*ClassType)() = nullptr;       // tkClass, tkComponent, tkCollection: the declared class
  const std::type_info* Signature = nullptr;  // tkMethod: typeid of the TClosure type
};

// Names of enumeration and set values. GetEnumName of a value out of range gives an empty text;
// GetEnumValue of an unknown name gives -1 (names compare case-insensitively).
AnsiString GetEnumName(const TTypeInfo* enumType, std::int64_t value);
int GetEnumValue(const TTypeInfo* enumType, const AnsiString& name);
// "[akLeft,akTop]" style text (brackets optional on input); an unknown name raises EConvertError.
AnsiString SetToString(const TTypeInfo* setType, std::uint64_t bits, bool brackets = false);
std::uint64_t StringToSet(const TTypeInfo* setType, const AnsiString& text);

// ---------------------------------------------------------------------------------------------
// Event values of any signature
// ---------------------------------------------------------------------------------------------

// A TClosure of some signature, held with the identity of its type, so that the reader and writer
// handle events without knowing their signatures.
class TMethodValue {
public:
  TMethodValue() = default;
  template <class Sig>
  TMethodValue(const TClosure<Sig>& closure)
      : value_(closure), signature_(&typeid(TClosure<Sig>)), assigned_(closure.Assigned()),
        equal_([](const std::any& a, const std::any& b) {
          return std::any_cast<const TClosure<Sig>&>(a) == std::any_cast<const TClosure<Sig>&>(b);
        }) {}

  bool Assigned() const { return assigned_; }
  // typeid of the TClosure type, or null for an empty value made without one.
  const std::type_info* Signature() const { return signature_; }
  // The closure; an empty closure when this value is empty; EInvalidCast for another signature.
  template <class Sig>
  TClosure<Sig> As() const {
    if (!signature_) return {};
    if (*signature_ != typeid(TClosure<Sig>)) throw EInvalidCast("Invalid event signature");
    return std::any_cast<const TClosure<Sig>&>(value_);
  }
  friend bool operator==(const TMethodValue& a, const TMethodValue& b);

private:
  std::any value_;
  const std::type_info* signature_ = nullptr;
  bool assigned_ = false;
  bool (*equal_)(const std::any&, const std::any&) = nullptr;
};

// A published handler of a form or frame class: a member function bound by name.
struct TMethodInfo {
  AnsiString Name;
  const std::type_info* Signature = nullptr;     // typeid of the TClosure type it makes
  TMethodValue (*Bind)(TObject* instance, const void* member) = nullptr;
  alignas(void*) unsigned char Member[2 * sizeof(void*)] = {};  // the member-function pointer
  TMethodValue BindTo(TObject* instance) const { return Bind(instance, Member); }
};

// ---------------------------------------------------------------------------------------------
// Published properties
// ---------------------------------------------------------------------------------------------

// How a property's value is read and written on an instance, by kind (made by TPublisher).
class TPropAccess {
public:
  virtual ~TPropAccess() = default;
  virtual bool CanWrite() const = 0;
  // Ordinals (integers, chars, enumerations, booleans, set bits).
  virtual std::int64_t GetOrd(TObject*) const { return 0; }
  virtual void SetOrd(TObject*, std::int64_t) const {}
  virtual double GetFloat(TObject*) const { return 0; }
  virtual void SetFloat(TObject*, double) const {}
  virtual AnsiString GetStr(TObject*) const { return {}; }
  virtual void SetStr(TObject*, const AnsiString&) const {}
  virtual UnicodeString GetWideStr(TObject*) const { return {}; }
  virtual void SetWideStr(TObject*, const UnicodeString&) const {}
  virtual TObject* GetObject(TObject*) const { return nullptr; }
  virtual void SetObject(TObject*, TObject*) const {}
  virtual TMethodValue GetMethod(TObject*) const { return {}; }
  virtual void SetMethod(TObject*, const TMethodValue&) const {}
};

class TPropInfo {
public:
  AnsiString Name;
  const TTypeInfo* TypeInfo = nullptr;
  TTypeKind Kind() const { return TypeInfo->Kind; }
  TClass DeclaringClass = nullptr;

  // tkInteger/tkInt64: identifiers accepted and written for some values (colours, cursors).
  const TIdentMapEntry* Idents = nullptr;
  int IdentCount = 0;

  bool HasDefault = false;
  std::int64_t OrdDefault = 0;   // ordinals (set: its bits)
  double FloatDefault = 0;
  std::function<bool(TObject*)> StoredProc;  // null: stored
  bool StoredConst = true;

  std::shared_ptr<const TPropAccess> Access;

  bool CanWrite() const { return Access->CanWrite(); }
  // Whether the writer stores this property of instance: its stored predicate allows it and the
  // value differs from the default (sub-objects, collections and references: see the writer).
  bool IsStored(TObject* instance) const;
  bool IsDefaultValue(TObject* instance) const;
  // The identifier of an integer value, or empty.
  const char* IdentOf(std::int64_t value) const;
  bool IdentValue(const AnsiString& name, std::int64_t& value) const;
};

// A published field of a form or frame class: the reader points it at the component of its name
// that it reads into an instance (TKWOButton* FindDeviceKWOButton).
struct TFieldInfo {
  AnsiString Name;
  // Sets the field of instance to component; false when component is not of the field's class.
  std::function<bool(TObject* instance, TComponent* component)> Assign;
};

namespace typinfo_detail {

// Entries by name, own and inherited: the base class's first, in declaration order; an entry
// declared again under the same name replaces the inherited one in its place.
template <class T>
class NamedTable {
public:
  T& Add(const char* name) {
    own_.push_back(std::make_unique<T>());
    own_.back()->Name = name;
    return *own_.back();
  }
  void Seal(const NamedTable* parent);
  const std::vector<const T*>& All() const { return all_; }
  const T* Find(std::string_view name) const;

private:
  std::vector<std::unique_ptr<T>> own_;
  std::vector<const T*> all_;
  std::vector<std::pair<AnsiString, const T*>> index_;  // upper-case names, sorted
};

}  // namespace typinfo_detail

// ---------------------------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------------------------

class TMetaClass {
public:
  TMetaClass(const char* name, TClass parent, const std::type_info& type, bool (*isInstance)(const TObject*));
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;

  const AnsiString& ClassName() const { return name_; }
  TClass ClassParent() const { return parent_; }
  bool InheritsFrom(TClass ancestor) const;
  // Whether object is an instance of this class (or of a class derived from it).
  bool IsInstance(const TObject* object) const { return object && isInstance_(object); }
  // Creates an instance owned by owner; null for a class that cannot be created by name (not a
  // component, abstract, or without a constructor taking the owner).
  TComponent* (*Create)(TComponent* owner) = nullptr;

  // Properties, handlers and fields, own and inherited, found by name (case-insensitive).
  const std::vector<const TPropInfo*>& Properties() const { return props_.All(); }
  const TPropInfo* FindProperty(std::string_view name) const { return props_.Find(name); }
  const TMethodInfo* FindMethod(std::string_view name) const { return methods_.Find(name); }
  const TFieldInfo* FindField(std::string_view name) const { return fields_.Find(name); }
  // The published handler whose binding to instance equals value, or null.
  const TMethodInfo* FindMethodOf(TObject* instance, const TMethodValue& value) const;

  // Used while the class is declared (TPublisher).
  TPropInfo& AddProperty(const char* name);
  TMethodInfo& AddMethod(const char* name) { return methods_.Add(name); }
  TFieldInfo& AddField(const char* name) { return fields_.Add(name); }
  void Seal();  // merges the inherited tables; called once Publish has run

private:
  AnsiString name_;
  TClass parent_;
  bool (*isInstance_)(const TObject*);
  typinfo_detail::NamedTable<TPropInfo> props_;
  typinfo_detail::NamedTable<TMethodInfo> methods_;
  typinfo_detail::NamedTable<TFieldInfo> fields_;
};

// The class of an object: the most derived declared class it is an instance of.
TClass ClassOf(const TObject* object);

// The class of C: C::StaticClass() for classes declared with KESTRUM_CLASS; the classes of the
// core (TObject, TPersistent, TComponent, TCollection, TCollectionItem, TStrings, TStringList) are
// declared here.
template <class C>
TClass ClassInfo() {
  return C::StaticClass();
}
template <> TClass ClassInfo<TObject>();
template <> TClass ClassInfo<TPersistent>();
template <> TClass ClassInfo<TComponent>();
template <> TClass ClassInfo<TCollection>();
template <> TClass ClassInfo<TCollectionItem>();
template <> TClass ClassInfo<TStrings>();
template <> TClass ClassInfo<TStringList>();

// The registry of classes by name (for creating components from form files).
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
// The registered class of that name (case-insensitive), or null.
TClass GetClass(const AnsiString& name);
// As GetClass; a missing class raises EClassNotFound "Class <name> not found".
TClass FindClass(const AnsiString& name);

// Property access by name (a missing property raises EPropertyError "Property X does not exist").
const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name);
std::int64_t GetOrdProp(TObject* instance, std::string_view name);
void SetOrdProp(TObject* instance, std::string_view name, std::int64_t value);
AnsiString GetStrProp(TObject* instance, std::string_view name);
void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value);
// Enumerations and sets by their names; other kinds by their text as in form files.
AnsiString GetPropValueText(TObject* instance, const TPropInfo* prop);

// ---------------------------------------------------------------------------------------------
// Type information of C++ types
// ---------------------------------------------------------------------------------------------

namespace typinfo_detail {

const TTypeInfo* IntegerType();
const TTypeInfo* Int64Type();
const TTypeInfo* CharType();
const TTypeInfo* WideCharType();
const TTypeInfo* BooleanType();
const TTypeInfo* FloatType();
const TTypeInfo* StringType();
const TTypeInfo* WideStringType();
// Names split from "a, b, c" (KESTRUM_ENUM) or given one by one.
const TTypeInfo* MakeEnumType(const char* name, const char* commaList);
const TTypeInfo* MakeEnumType(const char* name, std::initializer_list<const char*> names);
const TTypeInfo* MakeSetType(const TTypeInfo* compType);
// Named by the class's declared name.
const TTypeInfo* MakeClassType(TTypeKind kind, const std::type_info& type, TClass (*cls)());
const TTypeInfo* MakeMethodType(const std::type_info& signature);
// type under another name (one copy per type and name).
const TTypeInfo* NamedType(const TTypeInfo* type, const char* name);

template <class T>
concept HasEnumNames = requires(T* p) { KestrumEnumTypeInfo(p); };

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsClosure : std::false_type {};
template <class S>
struct IsClosure<TClosure<S>> : std::true_type {
  using Sig = S;
};

template <class T>
TClass ClassOfPointee() {
  return ClassInfo<T>();
}

template <class T>
const TTypeInfo* TypeOf() {
  if constexpr (std::is_same_v<T, bool>) {
    return BooleanType();
  } else if constexpr (std::is_same_v<T, char>) {
    return CharType();
  } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, wchar_t>) {
    return WideCharType();
  } else if constexpr (std::is_enum_v<T> && HasEnumNames<T>) {
    return KestrumEnumTypeInfo(static_cast<T*>(nullptr));
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return sizeof(T) > 4 ? Int64Type() : IntegerType();
  } else if constexpr (std::is_floating_point_v<T>) {
    return FloatType();
  } else if constexpr (std::is_same_v<T, AnsiString>) {
    return StringType();
  } else if constexpr (std::is_same_v<T, UnicodeString>) {
    return WideStringType();
  } else if constexpr (IsSet<T>::value) {
    static const TTypeInfo* const info = MakeSetType(TypeOf<typename IsSet<T>::Element>());
    return info;
  } else if constexpr (IsClosure<T>::value) {
    static const TTypeInfo* const info = MakeMethodType(typeid(T));
    return info;
  } else if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_cv_t<std::remove_pointer_t<T>>;
    static_assert(std::is_base_of_v<TPersistent, P>, "an object property holds a TPersistent");
    constexpr TTypeKind kind = std::is_base_of_v<TComponent, P>    ? tkComponent
                               : std::is_base_of_v<TCollection, P> ? tkCollection
                                                                   : tkClass;
    static const TTypeInfo* const info = MakeClassType(kind, typeid(P), &ClassOfPointee<P>);
    return info;
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a published property");
    return nullptr;
  }
}

// Conversions between a property's C++ value and the accessor's kinds.
template <class T>
std::int64_t ToOrd(const T& v) {
  if constexpr (IsSet<T>::value) return static_cast<std::int64_t>(v.Bits());
  else return static_cast<std::int64_t>(v);
}
template <class T>
T FromOrd(std::int64_t v) {
  if constexpr (IsSet<T>::value) return T::FromBits(static_cast<std::uint64_t>(v));
  else if constexpr (std::is_same_v<T, bool>) return v != 0;
  else return static_cast<T>(v);
}

template <class T>
constexpr bool IsOrdinal = std::is_integral_v<T> || std::is_enum_v<T> || IsSet<T>::value;

// Accessor over a getter and a setter (either may be empty: a read-only property has no setter).
template <class C, class T>
class Access final : public TPropAccess {
public:
  std::function<T(C*)> get;
  std::function<void(C*, T)> set;

  bool CanWrite() const override { return static_cast<bool>(set); }
  static C* self(TObject* o) { return static_cast<C*>(o); }

  std::int64_t GetOrd(TObject* o) const override {
    if constexpr (IsOrdinal<T>) return ToOrd(get(self(o)));
    else return 0;
  }
  void SetOrd(TObject* o, std::int64_t v) const override {
    if constexpr (IsOrdinal<T>) set(self(o), FromOrd<T>(v));
  }
  double GetFloat(TObject* o) const override {
    if constexpr (std::is_floating_point_v<T>) return static_cast<double>(get(self(o)));
    else return 0;
  }
  void SetFloat(TObject* o, double v) const override {
    if constexpr (std::is_floating_point_v<T>) set(self(o), static_cast<T>(v));
  }
  AnsiString GetStr(TObject* o) const override {
    if constexpr (std::is_same_v<T, AnsiString>) return get(self(o));
    else return {};
  }
  void SetStr(TObject* o, const AnsiString& v) const override {
    if constexpr (std::is_same_v<T, AnsiString>) set(self(o), v);
  }
  UnicodeString GetWideStr(TObject* o) const override {
    if constexpr (std::is_same_v<T, UnicodeString>) return get(self(o));
    else return {};
  }
  void SetWideStr(TObject* o, const UnicodeString& v) const override {
    if constexpr (std::is_same_v<T, UnicodeString>) set(self(o), v);
  }
  TObject* GetObject(TObject* o) const override {
    if constexpr (std::is_pointer_v<T>) return get(self(o));
    else return nullptr;
  }
  void SetObject(TObject* o, TObject* v) const override {
    if constexpr (std::is_pointer_v<T>) {
      using P = std::remove_pointer_t<T>;
      set(self(o), static_cast<T>(static_cast<std::remove_cv_t<P>*>(v)));
    }
  }
  TMethodValue GetMethod(TObject* o) const override {
    if constexpr (IsClosure<T>::value) return TMethodValue(get(self(o)));
    else return {};
  }
  void SetMethod(TObject* o, const TMethodValue& v) const override {
    if constexpr (IsClosure<T>::value) set(self(o), v.template As<typename IsClosure<T>::Sig>());
  }
};

template <class M>
struct Getter;
template <class C, class R>
struct Getter<R (C::*)() const> {
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct Getter<R (C::*)()> {
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct Getter<R (C::*)(int) const> {
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R>
struct Getter<R (C::*)(int)> {
  using Value = std::remove_cvref_t<R>;
};

}  // namespace typinfo_detail

// ---------------------------------------------------------------------------------------------
// Declaring classes
// ---------------------------------------------------------------------------------------------

// Returned by TPublisher::Property to state a property's default, stored predicate and idents.
template <class C, class T>
class TPropBuilder {
public:
  explicit TPropBuilder(TPropInfo& info) : info_(info) {}
  TPropBuilder& Default(const T& value) {
    info_.HasDefault = true;
    if constexpr (typinfo_detail::IsOrdinal<T>) info_.OrdDefault = typinfo_detail::ToOrd(value);
    else if constexpr (std::is_floating_point_v<T>) info_.FloatDefault = static_cast<double>(value);
    else static_assert(sizeof(T) == 0, "only ordinal and float properties have defaults");
    return *this;
  }
  // Stored(false): never written; Stored(&C::IsXStored): written when the predicate says so.
  TPropBuilder& Stored(bool stored) {
    info_.StoredConst = stored;
    info_.StoredProc = nullptr;
    return *this;
  }
  TPropBuilder& Stored(bool (C::*predicate)() const) {
    info_.StoredProc = [predicate](TObject* o) { return (static_cast<C*>(o)->*predicate)(); };
    return *this;
  }
  // Identifiers for some integer values (an array that outlives the class, e.g. a static table).
  template <std::size_t N>
  TPropBuilder& Idents(const TIdentMapEntry (&table)[N]) {
    info_.Idents = table;
    info_.IdentCount = static_cast<int>(N);
    return *this;
  }
  TPropBuilder& Idents(const TIdentMapEntry* table, int count) {
    info_.Idents = table;
    info_.IdentCount = count;
    return *this;
  }
  // The declared name of a type that the C++ type does not carry, an alias: TypeName("TColor") on a
  // colour, "TDateTime" on a date, "TFontStyles" on a set. TypeInfo->Name then reports it; the kind,
  // the value names and the set's elements stay those of the C++ type.
  TPropBuilder& TypeName(const char* name) {
    info_.TypeInfo = typinfo_detail::NamedType(info_.TypeInfo, name);
    return *this;
  }

private:
  TPropInfo& info_;
};

template <class C>
class TPublisher {
public:
  explicit TPublisher(TMetaClass& meta) : meta_(meta) {}

  // A property over a getter and a setter: member functions T Get() const / void Set(T) (or
  // const T&).
  template <class G, class S>
  auto Property(const char* name, G getter, S setter) {
    using T = typename typinfo_detail::Getter<G>::Value;
    auto access = std::make_shared<typinfo_detail::Access<C, T>>();
    access->get = [getter](C* c) -> T { return (c->*getter)(); };
    access->set = [setter](C* c, T v) { (c->*setter)(v); };
    return add<T>(name, access);
  }
  // A read-only property (a sub-object such as Font or Items, or a value never read from forms).
  template <class G>
    requires std::is_member_function_pointer_v<G>
  auto Property(const char* name, G getter) {
    using T = typename typinfo_detail::Getter<G>::Value;
    auto access = std::make_shared<typinfo_detail::Access<C, T>>();
    access->get = [getter](C* c) -> T { return (c->*getter)(); };
    return add<T>(name, access);
  }
  // A property stored in a field (read and written directly).
  template <class T, class D>
    requires(std::is_base_of_v<D, C> && !std::is_function_v<T>)
  auto Property(const char* name, T D::*field) {
    auto access = std::make_shared<typinfo_detail::Access<C, T>>();
    access->get = [field](C* c) -> T { return c->*field; };
    access->set = [field](C* c, T v) { c->*field = v; };
    return add<T>(name, access);
  }
  // An indexed property: T Get(int index) const / void Set(int index, T), one index per property.
  template <class G, class S>
  auto Property(const char* name, G getter, S setter, int index) {
    using T = typename typinfo_detail::Getter<G>::Value;
    auto access = std::make_shared<typinfo_detail::Access<C, T>>();
    access->get = [getter, index](C* c) -> T { return (c->*getter)(index); };
    access->set = [setter, index](C* c, T v) { (c->*setter)(index, v); };
    return add<T>(name, access);
  }

  // A field that the reader points at the component of that name (a component of the form or
  // frame being read, of the field's class or one derived from it).
  template <class T, class D>
    requires(std::is_base_of_v<D, C> && std::is_base_of_v<TComponent, T>)
  void Field(const char* name, T* D::*field) {
    meta_.AddField(name).Assign = [field](TObject* instance, TComponent* component) {
      T* value = dynamic_cast<T*>(component);
      if (component && !value) return false;
      static_cast<C*>(instance)->*field = value;
      return true;
    };
  }

  // A handler that form files bind events to by name: a member function of C (or of a base).
  template <class R, class D, class... Args>
    requires std::is_base_of_v<D, C>
  void Handler(const char* name, R (D::*method)(Args...)) {
    using M = R (D::*)(Args...);
    static_assert(sizeof(M) <= sizeof(TMethodInfo::Member), "member-function pointer too large");
    TMethodInfo& info = meta_.AddMethod(name);
    info.Signature = &typeid(TClosure<R(Args...)>);
    std::memcpy(info.Member, &method, sizeof(M));
    info.Bind = [](TObject* instance, const void* member) -> TMethodValue {
      M m;
      std::memcpy(&m, member, sizeof(M));
      return TMethodValue(TClosure<R(Args...)>(static_cast<C*>(instance), m));
    };
  }

private:
  template <class T, class A>
  TPropBuilder<C, T> add(const char* name, const std::shared_ptr<A>& access) {
    TPropInfo& info = meta_.AddProperty(name);
    info.TypeInfo = typinfo_detail::TypeOf<T>();
    info.Access = access;
    if constexpr (std::is_floating_point_v<T>) info.HasDefault = true;  // 0 unless stated
    return TPropBuilder<C, T>(info);
  }

  TMetaClass& meta_;
};

namespace typinfo_detail {

template <class C>
TComponent* CreateInstance(TComponent* owner) {
  return new C(owner);
}

// Builds the class of C once: its name, its base's class, its factory, then C::Publish.
template <class C, class Base>
TClass MakeClass(const char* name, void (*publish)(TPublisher<C>&)) {
  auto* meta = new TMetaClass(name, ClassInfo<Base>(), typeid(C),
                              [](const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; });
  if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                std::is_constructible_v<C, TComponent*>)
    meta->Create = &CreateInstance<C>;
  TPublisher<C> publisher(*meta);
  publish(publisher);
  meta->Seal();
  return meta;
}

}  // namespace typinfo_detail

// Inside a class: declares its class information (StaticClass) and its static Publish function.
#define KESTRUM_CLASS(Class, Base)                                                             \
public:                                                                                        \
  static TClass StaticClass() {                                                                \
    static const TClass cls = ::typinfo_detail::MakeClass<Class, Base>(#Class, &Class::Publish); \
    return cls;                                                                                \
  }                                                                                            \
  static void Publish(TPublisher<Class>& p);                                                   \
                                                                                               \
private:                                                                                       \
  /* Built at start-up, so that ClassOf knows the class before anything asks for it. */       \
  static inline const TClass kestrumClass_ = StaticClass();

// The published class that only renames its custom base (TEdit of TCustomEdit), in one line at
// namespace scope: the class with its base's constructor and no properties of its own.
//   KESTRUM_PUBLISHED_CLASS(TEdit, TCustomEdit)
#define KESTRUM_PUBLISHED_CLASS(Class, Base)           \
  class Class : public Base {                          \
    KESTRUM_CLASS(Class, Base)                         \
                                                       \
  public:                                              \
    explicit Class(TComponent* owner) : Base(owner) {} \
  };                                                   \
  inline void Class::Publish(TPublisher<Class>&) {}

// Declares enum Name { values... } with names for form files.
#define KESTRUM_ENUM(Name, ...)                                                         \
  enum Name { __VA_ARGS__ };                                                            \
  inline const TTypeInfo* KestrumEnumTypeInfo(Name*) {                                  \
    static const TTypeInfo* const info = ::typinfo_detail::MakeEnumType(#Name, #__VA_ARGS__); \
    return info;                                                                        \
  }

// Names the values of an existing enumeration (from 0 up).
#define KESTRUM_ENUM_NAMES(Name, ...)                                                       \
  inline const TTypeInfo* KestrumEnumTypeInfo(Name*) {                                      \
    static const TTypeInfo* const info = ::typinfo_detail::MakeEnumType(#Name, {__VA_ARGS__}); \
    return info;                                                                            \
  }

KESTRUM_ENUM_NAMES(TComponentStateFlag, "csLoading", "csReading", "csWriting", "csDestroying", "csDesigning",
                   "csAncestor", "csUpdating", "csFixups", "csFreeNotification", "csInline", "csDesignInstance")
KESTRUM_ENUM_NAMES(TDuplicates, "dupIgnore", "dupAccept", "dupError")
