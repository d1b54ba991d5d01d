// The kinds of setting and their classes, the small setting classes and the pool.
#include "components/graphics/KWOCFCSettingObject.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOBevel.h"

#include <array>
#include <mutex>

// Registers the classes of the build's platform part (KWOCFCSettingObjectWindows.cpp; natively none).
void KWOCFCRegisterPlatformSettingsClasses();

namespace {

// Ties each setting kind to a class and a factory, implements the small setting objects, and keeps
// a pool of named settings that owns its objects. Lookups by kind or class go through one static
// table, filled on the first lookup. The pool stores each object beside its name in a string list,
// and its insertions settle name clashes. Copying and loading first build a temporary pool, whose
// objects TakeFrom then moves over. Streams and files share the one text form of the pool.
struct SettingsClass {
  TClass cls = nullptr;
  TPersistent* (*create)() = nullptr;
};

// The array is indexed directly by kind, so cfcStyle has to stay the highest kind. Being a local
// static, it exists as soon as anything registers a class. Slots without a registration keep a
// null class and a null factory.
std::array<SettingsClass, cfcStyle + 1>& table() {
  static std::array<SettingsClass, cfcStyle + 1> classes;
  return classes;
}

// Gives each class a plain function whose address fits the create pointer. T needs a constructor
// that accepts a null argument.
template <class T>
TPersistent* createSetting() {
  return new T(nullptr);
}

// The table, filled on first use.
const std::array<SettingsClass, cfcStyle + 1>& settingsClasses() {
  static std::once_flag filled;
  // Concurrent first callers wait here until the table is filled. The registrations write through
  // table(); going through settingsClasses() instead would enter the same once_flag again and
  // never finish.
  std::call_once(filled, [] {
    KWOCFCRegisterSettingsClass(cfcFont3D, TKWO3DCaption::StaticClass(), createSetting<TKWO3DCaption>);
    KWOCFCRegisterSettingsClass(cfcFontFX, TKWOFxCaption::StaticClass(), createSetting<TKWOFxCaption>);
    KWOCFCRegisterSettingsClass(cfcBevel, TKWOBevel::StaticClass(), createSetting<TKWOBevel>);
    KWOCFCRegisterSettingsClass(cfcColor, TKWOColorObject::StaticClass(), createSetting<TKWOColorObject>);
    KWOCFCRegisterSettingsClass(cfcCtlSettings, TKWOCtlSettings::StaticClass(), createSetting<TKWOCtlSettings>);
    KWOCFCRegisterSettingsClass(cfcStyle, TKWOStyleObject::StaticClass(), createSetting<TKWOStyleObject>);
    KWOCFCRegisterPlatformSettingsClasses();
  });
  return table();
}

}  // namespace

// Registering a kind a second time replaces its entry. The class is also registered by name, which
// is how readContents finds it from the name in a stream.
void KWOCFCRegisterSettingsClass(TKWOCFCSettingObjectKind kind, TClass cls, TPersistent* (*create)()) {
  table()[kind] = {cls, create};
  RegisterClass(cls);
}

TClass KWOCFCGetSettingsClass(TKWOCFCSettingObjectKind kind) { return settingsClasses()[kind].cls; }

TKWOCFCSettingObjectKind KWOCFCGetSettingsKindClass(TClass cls) {
  // Kinds without a registration hold a null class, so a null argument would otherwise match the
  // first of them.
  if (!cls) return cfcUnknown;
  const auto& classes = settingsClasses();
  for (int kind = cfcFont; kind <= cfcStyle; ++kind)
    if (classes[kind].cls == cls) return static_cast<TKWOCFCSettingObjectKind>(kind);
  return cfcUnknown;
}

// Unlike the lookup by class, this one compares class names without regard to case, so an object
// whose class merely shares the name of a registered one is given that kind. Kinds with no class
// are skipped.
TKWOCFCSettingObjectKind KWOCFCGetSettingsKindObject(TObject* object) {
  const TClass cls = object ? ClassOf(object) : nullptr;
  if (!cls) return cfcUnknown;
  const auto& classes = settingsClasses();
  for (int kind = cfcFont; kind <= cfcStyle; ++kind)
    if (classes[kind].cls && SameText(classes[kind].cls->ClassName(), cls->ClassName()))
      return static_cast<TKWOCFCSettingObjectKind>(kind);
  return cfcUnknown;
}

// Gives a new object that the caller owns, or null when the kind has no factory.
TPersistent* KWOCFCCreateSettingsObject(TKWOCFCSettingObjectKind kind) {
  const SettingsClass& c = settingsClasses()[kind];
  return c.create ? c.create() : nullptr;
}

// ---- the small setting classes ----

void TKWOColorObject::Publish(TPublisher<TKWOColorObject>& p) {
  p.Property("Color", &TKWOColorObject::Color, &TKWOColorObject::SetColor)
      .Default(clBtnFace)
      .Idents(ColorIdents)
      .TypeName("TColor");
}

void TKWOColorObject::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOColorObject*>(source)) {
    // Going through the setter means Change is called only if the colour really differs.
    SetColor(other->Color());
    return;
  }
  TKWOObject::Assign(source);
}

void TKWOColorObject::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Change();
}

void TKWOCtlSettings::Publish(TPublisher<TKWOCtlSettings>& p) {
  // The last argument, 0 here and 1 below, is the index that GetBoolean and SetBoolean use to pick
  // the field, so the numbers must agree in all three places.
  p.Property("Transparent", &TKWOCtlSettings::GetBoolean, &TKWOCtlSettings::SetBoolean, 0).Default(false);
  p.Property("CtlXP", &TKWOCtlSettings::GetBoolean, &TKWOCtlSettings::SetBoolean, 1).Default(true);
}

void TKWOCtlSettings::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOCtlSettings*>(source)) {
    // Both fields are set inside one update bracket, and the scope exit closes it even if a setter
    // throws.
    BeginUpdate();
    const TScopeExit endUpdate([&] { EndUpdate(true); });
    SetBoolean(0, other->transparent_);
    SetBoolean(1, other->ctlXP_);
    return;
  }
  TKWOObject::Assign(source);
}

AnsiString TKWOCtlSettings::GetSetStr() {
  return AnsiString("Transp.: ") + (transparent_ ? "True" : "False") + ", CtlXP: " + (ctlXP_ ? "True" : "False");
}

bool TKWOCtlSettings::GetBoolean(int index) const {
  switch (index) {
    case 0: return transparent_;
    case 1: return ctlXP_;
    default: return false;
  }
}

void TKWOCtlSettings::SetBoolean(int index, bool value) {
  // An index other than 0 or 1 yields a null pointer, and the call then does nothing.
  bool* field = index == 0 ? &transparent_ : index == 1 ? &ctlXP_ : nullptr;
  if (!field || *field == value) return;
  *field = value;
  Change();
}

void TKWOStyleObject::Publish(TPublisher<TKWOStyleObject>& p) {
  p.Property("StyleName", &TKWOStyleObject::StyleName, &TKWOStyleObject::SetStyleName);
}

void TKWOStyleObject::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TKWOStyleObject*>(source)) {
    SetStyleName(other->StyleName());
    return;
  }
  TKWOObject::Assign(source);
}

void TKWOStyleObject::SetStyleName(const AnsiString& value) {
  if (value == styleName_) return;
  styleName_ = value;
  Change();
}

// ---- the pool ----

void TKWOCFCSettingObjects::Publish(TPublisher<TKWOCFCSettingObjects>&) {}

TKWOCFCSettingObjects::TKWOCFCSettingObjects(TComponent* owner)
    : TComponent(owner), list_(std::make_unique<TStringList>()) {}

// The list does not delete the objects by itself here, so Clear has to run while list_ still
// exists.
TKWOCFCSettingObjects::~TKWOCFCSettingObjects() { Clear(); }

// The cast relies on the pool's methods putting nothing but TPersistent objects into the list.
TPersistent* TKWOCFCSettingObjects::Items(int index) const { return static_cast<TPersistent*>(list_->GetObject(index)); }

// Tries base0, base1 and so on until a name is free: with "Frame0" taken, the base "Frame" gives
// "Frame1". The list is finite, so the search ends.
AnsiString TKWOCFCSettingObjects::UniqueName(const AnsiString& base) const {
  for (int n = 0;; ++n) {
    const AnsiString name = base + IntToStr(n);
    if (IndexOf(name) < 0) return name;
  }
}

// The pool takes ownership of an added object. One that is already present keeps its place and
// name, and its index is returned; null gives -1.
int TKWOCFCSettingObjects::Add(TPersistent* object, const AnsiString& name) {
  if (!object) return -1;
  const int existing = IndexOfObject(object);
  if (existing >= 0) return existing;
  Insert(Count(), object, name);
  return Count() - 1;
}

int TKWOCFCSettingObjects::Add(TKWOCFCSettingObjectKind kind) {
  TPersistent* object = KWOCFCCreateSettingsObject(kind);
  // The empty name makes Insert build one from the class name.
  return object ? Add(object, AnsiString()) : -1;
}

void TKWOCFCSettingObjects::Insert(int index, TPersistent* object, const AnsiString& name) {
  if (!object || IndexOfObject(object) >= 0) return;
  // An empty name becomes the class name plus a number, a taken name gets a number appended
  // ("Logo" becomes "Logo0"), and a free name is used unchanged.
  const AnsiString unique = name.IsEmpty() ? UniqueName(ClassOf(object) ? ClassOf(object)->ClassName() : object->ClassName())
                            : IndexOf(name) >= 0 ? UniqueName(name)
                                                 : name;
  list_->InsertObject(index, unique, object);
}

void TKWOCFCSettingObjects::Remove(TPersistent* object) {
  const int index = IndexOfObject(object);
  if (index < 0) return;
  // The entry leaves the list before the object is deleted, so the pool never lists a destroyed
  // object. An object that is not in the pool is not deleted at all.
  list_->Delete(index);
  delete object;
}

void TKWOCFCSettingObjects::Clear() {
  // Running from the end keeps the remaining indexes valid while entries are removed.
  for (int i = Count() - 1; i >= 0; --i) {
    TObject* object = list_->GetObject(i);
    list_->Delete(i);
    delete object;
  }
}

AnsiString TKWOCFCSettingObjects::NameOfObject(TObject* object) const {
  const int index = IndexOfObject(object);
  return index < 0 ? AnsiString() : ObjName(index);
}

// A negative start counts as 0, and -1 means nothing was found. To go on to the next match, pass
// the last result plus 1. Without exact, instances of derived classes match too.
int TKWOCFCSettingObjects::FindInstanceOf(TClass cls, bool exact, int start) const {
  if (!cls) return -1;
  for (int i = std::max(start, 0); i < Count(); ++i) {
    TPersistent* object = Items(i);
    // Exactly: a class of its own that declares no class information is not cls.
    if (exact ? ClassOf(object) == cls && object->ClassName() == cls->ClassName() : cls->IsInstance(object)) return i;
  }
  return -1;
}

void TKWOCFCSettingObjects::SetObjName(int index, const AnsiString& name) {
  TPersistent* object = Items(index);
  const int holder = IndexOf(name);
  // The entry already holds this name, so it is no clash and must not get a number.
  if (holder == index) {
    list_->Put(index, name);
    return;
  }
  const TClass cls = ClassOf(object);
  list_->Put(index, name.IsEmpty() ? UniqueName(cls ? cls->ClassName() : object->ClassName())
                    : holder >= 0  ? UniqueName(name)
                                   : name);
}

void TKWOCFCSettingObjects::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOCFCSettingObjects*>(source);
  if (!other) {
    TComponent::Assign(source);
    return;
  }
  // Without this, assigning a pool to itself would delete its objects and put copies in their
  // place, leaving pointers held elsewhere dangling.
  if (other == this) return;
  // Copied before the old objects go, so that a copy that fails leaves them.
  TKWOCFCSettingObjects copies(nullptr);
  for (int i = 0; i < other->Count(); ++i) {
    // An object whose class has no factory gives null here and is left out of the copy.
    std::unique_ptr<TPersistent> copy(KWOCFCCreateSettingsObject(KWOCFCGetSettingsKindObject(other->Items(i))));
    if (!copy) continue;
    copy->Assign(other->Items(i));
    // The temporary pool now owns the copy, so if a later Assign throws, its destructor frees the
    // copies made so far.
    copies.Add(copy.release(), other->ObjName(i));
  }
  TakeFrom(&copies);
}

// The own objects are deleted and the other pool's objects move in with their names and order.
// other must not be this pool, since Clear would delete the very objects to be taken.
void TKWOCFCSettingObjects::TakeFrom(TKWOCFCSettingObjects* other) {
  Clear();
  for (int i = 0; i < other->Count(); ++i) list_->AddObject(other->ObjName(i), other->Items(i));
  // Only the list is emptied, not the objects, because they now belong to this pool. If they
  // stayed listed, both destructors would delete them.
  other->list_->Clear();
}

// ---- streams ----

void TKWOCFCSettingObjects::DefineProperties(TFiler* filer) {
  TComponent::DefineProperties(filer);
  // The last argument keeps an empty pool from writing the property.
  filer->DefineProperty("Contents", TReaderProc(this, &TKWOCFCSettingObjects::readContents),
                        TWriterProc(this, &TKWOCFCSettingObjects::writeContents), Count() > 0);
}

// Writes one outer list; each object is an inner list of class name and object name, followed by
// its property list. readContents must read in exactly this order.
void TKWOCFCSettingObjects::writeContents(TWriter* writer) {
  writer->WriteListBegin();
  for (int i = 0; i < Count(); ++i) {
    TPersistent* object = Items(i);
    const TClass cls = ClassOf(object);
    writer->WriteListBegin();
    writer->WriteString(cls ? cls->ClassName() : object->ClassName());
    writer->WriteString(ObjName(i));
    writer->WriteListEnd();
    writer->WritePropertyList(object);
  }
  writer->WriteListEnd();
}

void TKWOCFCSettingObjects::readContents(TReader* reader) {
  reader->ReadListBegin();
  while (!reader->EndOfList()) {
    reader->ReadListBegin();
    const AnsiString className = reader->ReadString();
    const AnsiString name = reader->ReadString();
    reader->ReadListEnd();
    settingsClasses();  // the setting classes are registered
    const TKWOCFCSettingObjectKind kind = KWOCFCGetSettingsKindClass(FindClass(className));
    // The smart pointer frees the half-read object if reading its properties raises.
    std::unique_ptr<TPersistent> object(KWOCFCCreateSettingsObject(kind));
    if (!object) reader->Error("Class " + className + " is no setting class");
    reader->ReadPropertyList(object.get());
    // Add may change the name from the stream if an object in the pool already has it.
    Add(object.release(), name);
  }
  reader->ReadListEnd();
}

void TKWOCFCSettingObjects::LoadFromText(std::string_view text) {
  // The text is read into a temporary pool, so an error while parsing leaves the present objects
  // untouched.
  TKWOCFCSettingObjects read(nullptr);
  ReadComponentText(text, &read, nullptr, "settings");
  TakeFrom(&read);
}

std::string TKWOCFCSettingObjects::SaveToText() { return WriteComponentText(this); }

void TKWOCFCSettingObjects::LoadFromStream(TStream* stream) {
  // Reads from the stream's current position to its end, so anything before that position is not
  // seen and nothing may follow the settings.
  std::string text(static_cast<std::size_t>(stream->Size() - stream->Position()), '\0');
  if (!text.empty()) stream->ReadBuffer(text.data(), static_cast<int>(text.size()));
  LoadFromText(text);
}

void TKWOCFCSettingObjects::SaveToStream(TStream* stream) {
  const std::string text = SaveToText();
  stream->WriteBuffer(text.data(), static_cast<int>(text.size()));
}

void TKWOCFCSettingObjects::LoadFromFile(const AnsiString& fileName) {
  // Others may read the file during the load but not write to it.
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// The whole text is built before the file is touched, so a failure while writing the settings as
// text leaves an existing file as it was.
void TKWOCFCSettingObjects::SaveToFile(const AnsiString& fileName) { WriteFileAtomically(fileName, SaveToText()); }
