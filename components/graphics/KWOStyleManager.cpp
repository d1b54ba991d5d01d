// The style manager: the store, the names, the values, and applying styles through the property
// tables.
//
// Applying resolves in memory what the store holds: a style's chain is merged into one list of
// values, each value is resolved once on the target's class into the properties it walks and the
// value converted for the property it sets, and the result is kept until the store or the names
// change. Later targets of the same class replay it, checking that each sub-object on the way is of
// the class it was resolved on; where one is not, that value is resolved afresh for that target.
#include "components/graphics/KWOStyleManager.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/graphics/KWOUpdateBracket.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view kStyleKindKey = "_STYLEKIND:INTEGER";  // folded
// Plans kept before the cache starts over (a caller that makes up names keeps it bounded).
constexpr std::size_t kMaxPlans = 4096;

std::string fold(std::string_view s) {
  std::string f(s);
  for (char& c : f) c = Cp1251Upper(c);
  return f;
}

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Cp1251Upper(a[i]) != Cp1251Upper(b[i])) return false;
  return true;
}

bool startsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && sameText(s.substr(0, prefix.size()), prefix);
}

bool endsWithText(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && sameText(s.substr(s.size() - suffix.size()), suffix);
}

// name is whole, or the last "|" part of a longer name: "TKWOButton", "Blue|TKWOButton" for
// TKWOButton, not "MyTKWOButton".
bool endsWithPart(std::string_view name, std::string_view whole) {
  if (!endsWithText(name, whole)) return false;
  return name.size() == whole.size() || name[name.size() - whole.size() - 1] == '|';
}

// Whether name is prefix, or prefix followed by "|" or "." and more: the styles a name stands for in
// EraseStyle and RenameStyle.
bool isStyleOrBelow(std::string_view name, std::string_view prefix) {
  if (!startsWithText(name, prefix)) return false;
  return name.size() == prefix.size() || name[prefix.size()] == '|' || name[prefix.size()] == '.';
}

// The parent of a style: the part before its last "|"; (Default) for a name without one.
AnsiString parentStyle(const AnsiString& name) {
  const std::size_t bar = name.View().rfind('|');
  return bar == std::string_view::npos ? AnsiString(KWODefaultStyleName) : AnsiString(std::string(name.View().substr(0, bar)));
}

int countDots(std::string_view s) { return static_cast<int>(std::count(s.begin(), s.end(), '.')); }

// The names of target's class and its ancestors, the class itself first, below TControl for
// controls and up to the root for anything else.
std::vector<AnsiString> classNames(TPersistent* target) {
  std::vector<AnsiString> names{target->ClassName()};
  for (TClass c = ClassOf(target); c; c = c->ClassParent()) {
    if (c->ClassName() == "TControl") break;
    if (!SameText(c->ClassName(), names.back())) names.push_back(c->ClassName());
  }
  return names;
}

// One key=value line of a style, with the style it comes from.
struct StyleValue {
  AnsiString section;
  AnsiString key;
  std::string folded;  // the key as the INI compares keys
  AnsiString value;
};
using StyleValues = std::vector<StyleValue>;

// One value resolved on a target: the properties walked and the one set, the classes of the objects
// they are read from, and the value converted for the property (or why nothing is written).
struct Assignment {
  enum Kind : std::uint8_t { Ord, Float, Text, WideText, Graphic, Failed, Skip, Retry };
  const StyleValue* source = nullptr;
  std::vector<const TPropInfo*> path;          // sub-objects' properties, then the property set
  std::vector<const std::type_info*> holders;  // the class of the object each one is read from
  Kind kind = Ord;
  std::int64_t ord = 0;
  double number = 0;
  AnsiString text;  // Text; Failed: the conversion's message
  UnicodeString wide;
  std::string bytes;  // Graphic
};

struct Plan {
  std::shared_ptr<const StyleValues> values;  // what the assignments point into
  std::vector<Assignment> assignments;
};

}  // namespace

struct TKWOStyleManager::Cache {
  std::unordered_map<std::string, std::shared_ptr<const StyleValues>> sections;  // by folded name
  std::unordered_map<std::type_index, std::unordered_map<std::string, std::shared_ptr<const Plan>>> plans;
  std::size_t planCount = 0;

  void Clear() {
    sections.clear();
    plans.clear();
    planCount = 0;
  }
};

namespace {

// The values of one style, as the store reads them.
std::shared_ptr<const StyleValues> readSection(TKWOMemIniFile* ini, const AnsiString& section) {
  auto values = std::make_shared<StyleValues>();
  TStringList lines;
  ini->ReadSectionValues(section, &lines);
  values->reserve(static_cast<std::size_t>(lines.Count()));
  for (int i = 0; i < lines.Count(); ++i) {
    const AnsiString line = lines.Get(i);
    const std::size_t eq = line.View().find('=');
    StyleValue v;
    v.section = section;
    v.key = AnsiString(std::string(line.View().substr(0, eq)));
    v.folded = fold(v.key.View());
    v.value = AnsiString(std::string(line.View().substr(eq + 1)));
    values->push_back(std::move(v));
  }
  return values;
}

// Converts source for prop, the last property of a's path, into a (kind Skip when it does not fit).
void convert(TKWOIniCtrl* store, TKWOMemIniFile* ini, const StyleValue& source, TObject* holder, Assignment& a) {
  const TPropInfo* prop = a.path.back();
  const AnsiString& section = source.section;
  const AnsiString& key = source.key;
  const AnsiString& typeName = prop->TypeInfo->Name;
  a.kind = Assignment::Skip;
  if (prop->Kind() != tkClass && !prop->CanWrite()) return;
  try {
    switch (prop->Kind()) {
      case tkInteger:
      case tkInt64:
      case tkEnumeration: {
        if (SameText(typeName, "TColor")) a.ord = store->ReadColor(section, key, 0);
        else if (prop->Kind() == tkInt64) a.ord = StrToInt64Def(store->ReadString(section, key, ""), 0);
        else a.ord = store->ReadInteger(section, key, 0);
        // An ordinal that is no value of the enumeration does not fit.
        if (prop->Kind() == tkEnumeration &&
            (a.ord < 0 || a.ord >= static_cast<std::int64_t>(prop->TypeInfo->Names.size())))
          return;
        a.kind = Assignment::Ord;
        return;
      }
      case tkChar: {
        const AnsiString text = store->ReadString(section, key, "");
        if (text.Length() != 1) return;
        a.ord = static_cast<unsigned char>(text[1]);
        a.kind = Assignment::Ord;
        return;
      }
      case tkWChar: {
        const UnicodeString text(store->ReadString(section, key, ""));
        if (text.Length() != 1) return;
        a.ord = text.View()[0];
        a.kind = Assignment::Ord;
        return;
      }
      case tkString:
        a.text = store->ReadString(section, key, "");
        a.kind = Assignment::Text;
        return;
      case tkWString:
        a.wide = UnicodeString(store->ReadString(section, key, ""));
        a.kind = Assignment::WideText;
        return;
      case tkFloat:
        // Dates are written as dates (WritePropValue), so they are read as dates.
        a.number = SameText(typeName, "TDateTime") ? store->ReadDateTime(section, key, 0) : store->ReadFloat(section, key, 0);
        a.kind = Assignment::Float;
        return;
      case tkSet: {
        const AnsiString text = store->ReadString(section, key, "");
        a.ord = static_cast<std::int64_t>(StringToSet(prop->TypeInfo, text.IsEmpty() ? AnsiString("[]") : text));
        a.kind = Assignment::Ord;
        return;
      }
      case tkClass: {
        const TClass cls = prop->TypeInfo->ClassType ? prop->TypeInfo->ClassType() : nullptr;
        if (!KWOStyleIsGraphicClass(cls)) return;
        if (!prop->Access->GetObject(holder)) {
          a.kind = Assignment::Retry;  // another target may hold one
          return;
        }
        TMemoryStream stream;
        ini->ReadBinaryStream(section, key, &stream);
        a.bytes.assign(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
        a.kind = Assignment::Graphic;
        return;
      }
      default:
        return;
    }
  } catch (const EConvertError& e) {
    // Raised when the value is written, after the values before it.
    a.kind = Assignment::Failed;
    a.text = e.Message();
  }
}

// Resolves source on target, walking target's own sub-objects: as far as the walk went, and what is
// written (kind Skip when the path, the property or its type name does not fit the classes met, Retry
// when it met no object or a component, which another target of the class may not).
Assignment resolve(TKWOIniCtrl* store, TKWOMemIniFile* ini, TObject* target, const StyleValue& source) {
  const std::string_view key = source.key.View();
  const std::size_t colon = key.find(':');
  const std::string_view path = key.substr(0, colon);
  Assignment a;
  a.source = &source;
  a.kind = Assignment::Skip;
  TObject* obj = target;
  for (std::size_t start = 0;;) {
    const std::size_t dot = path.find('.', start);
    const std::string_view name = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    a.holders.push_back(&typeid(*obj));
    const TClass cls = ClassOf(obj);
    const TPropInfo* prop = cls && !name.empty() ? cls->FindProperty(name) : nullptr;
    if (!prop) return a;
    a.path.push_back(prop);
    if (dot == std::string_view::npos) {
      if (colon == std::string_view::npos || sameText(key.substr(colon + 1), prop->TypeInfo->Name.View()))
        convert(store, ini, source, obj, a);
      return a;
    }
    // Every step but the last goes into a sub-object that is not a component.
    if (prop->Kind() != tkClass && prop->Kind() != tkCollection) return a;
    obj = prop->Access->GetObject(obj);
    if (!obj || dynamic_cast<TComponent*>(obj)) {
      a.kind = Assignment::Retry;
      return a;
    }
    start = dot + 1;
  }
}

// Walks a's path on target: the last object met, when every object on the way is there and of the
// class met when a was resolved; otherwise null.
TObject* walk(const Assignment& a, TObject* target) {
  TObject* obj = target;
  const std::size_t last = a.holders.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    if (typeid(*obj) != *a.holders[i]) return nullptr;
    obj = a.path[i]->Access->GetObject(obj);
    if (!obj) return nullptr;
  }
  return typeid(*obj) == *a.holders[last] ? obj : nullptr;
}

// Writes a's value into holder, the object of a's last property.
void assign(const Assignment& a, TObject* holder) {
  const TPropAccess& access = *a.path.back()->Access;
  switch (a.kind) {
    case Assignment::Ord: access.SetOrd(holder, a.ord); break;
    case Assignment::Float: access.SetFloat(holder, a.number); break;
    case Assignment::Text: access.SetStr(holder, a.text); break;
    case Assignment::WideText: access.SetWideStr(holder, a.wide); break;
    case Assignment::Graphic: {
      TMemoryStream stream;
      if (!a.bytes.empty()) stream.WriteBuffer(a.bytes.data(), static_cast<int>(a.bytes.size()));
      stream.SetPosition(0);
      KWOStyleLoadGraphic(access.GetObject(holder), &stream);
      break;
    }
    case Assignment::Failed: throw EConvertError(a.text);
    case Assignment::Skip:
    case Assignment::Retry: break;
  }
}

}  // namespace

// ---- the manager ----------------------------------------------------------------------------------

void TKWOStyleManager::Publish(TPublisher<TKWOStyleManager>&) {}

TKWOStyleManager::TKWOStyleManager(TComponent* owner)
    : TKWOBaseController(owner), names_(std::make_unique<TStringList>()), store_(std::make_unique<TKWOIniCtrl>(nullptr)),
      cache_(std::make_unique<Cache>()) {
  names_->SetSorted(true);
  store_->IniPrefix = ppProgram;
  store_->SetTarget(itMemIniFile);
  // The memory store starts from the file its name points at; the styles start empty.
  store_->Clear();
}

TKWOStyleManager::~TKWOStyleManager() { store_->Clear(); }

void TKWOStyleManager::BeginUpdate() { ++updateCount_; }

void TKWOStyleManager::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) TriggerChange();
}

void TKWOStyleManager::changed() {
  cache_->Clear();
  if (updateCount_ == 0) TriggerChange();
}

void TKWOStyleManager::TriggerChange() {
  if (ComponentState().Contains(csLoading)) return;
  // The names first: a link that applies styles when told sees the new ones.
  TStringList sections;
  ini()->ReadSections(&sections);
  names_->BeginUpdate();
  {
    const TScopeExit endNames([&] { names_->EndUpdate(); });
    names_->Clear();
    for (int i = 0; i < sections.Count(); ++i)
      if (!IsStateStyle(sections.Get(i))) names_->Add(sections.Get(i));
  }
  cache_->Clear();
  Change();
}

void TKWOStyleManager::Loaded() {
  TKWOBaseController::Loaded();
  TriggerChange();
}

void TKWOStyleManager::Clear() {
  store_->Clear();
  changed();
}

// ---- names ----

void TKWOStyleManager::GetStyleNames(TStrings* list) { store_->ReadSections(list); }

void TKWOStyleManager::GetProperties(const AnsiString& style, TStrings* list) { store_->ReadSection(style, list); }

bool TKWOStyleManager::IsStateStyle(const AnsiString& name) {
  std::string_view rest = name.View();
  for (;;) {
    const std::size_t bar = rest.find('|');
    const std::string_view part = rest.substr(0, bar);
    for (const char* suffix : StateStyleNames)
      if (endsWithText(part, suffix)) return true;
    if (bar == std::string_view::npos) return false;
    rest.remove_prefix(bar + 1);
  }
}

bool TKWOStyleManager::IsValidStyleName(const AnsiString& name) {
  return !name.IsEmpty() && name != "." && name.Pos("|") == 0;
}

// ---- values ----

void TKWOStyleManager::WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                      int value) {
  if (SameText(typeName, "TColor")) store_->WriteColor(style, key(prop, typeName), value);
  else store_->WriteInteger(style, key(prop, typeName), value);
  changed();
}

void TKWOStyleManager::WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                      double value) {
  if (SameText(typeName, "TDateTime")) store_->WriteDateTime(style, key(prop, typeName), value);
  else store_->WriteFloat(style, key(prop, typeName), value);
  changed();
}

void TKWOStyleManager::WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                      const AnsiString& value) {
  store_->WriteString(style, key(prop, typeName), value);
  changed();
}

void TKWOStyleManager::WritePropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                      TStream* value) {
  value->SetPosition(0);
  ini()->WriteBinaryStream(style, key(prop, typeName), value);
  changed();
}

void TKWOStyleManager::ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                     int& value) {
  value = SameText(typeName, "TColor") ? store_->ReadColor(style, key(prop, typeName), 0)
                                       : store_->ReadInteger(style, key(prop, typeName), 0);
}

void TKWOStyleManager::ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                     double& value) {
  value = SameText(typeName, "TDateTime") ? store_->ReadDateTime(style, key(prop, typeName), 0)
                                          : store_->ReadFloat(style, key(prop, typeName), 0);
}

void TKWOStyleManager::ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                     AnsiString& value) {
  value = store_->ReadString(style, key(prop, typeName), "");
}

void TKWOStyleManager::ReadPropValue(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName,
                                     TMemoryStream* value) {
  ini()->ReadBinaryStream(style, key(prop, typeName), value);
}

bool TKWOStyleManager::PropValueExists(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName) {
  return ini()->ValueExists(style, key(prop, typeName));
}

void TKWOStyleManager::EraseProperty(const AnsiString& style, const AnsiString& prop, const AnsiString& typeName) {
  store_->DeleteKey(style, key(prop, typeName));
  changed();
}

void TKWOStyleManager::EraseStyle(const AnsiString& name) {
  TStringList sections;
  ini()->ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const AnsiString section = sections.Get(i);
    if (!SameText(section, KWODefaultStyleName) && isStyleOrBelow(section.View(), name.View()))
      ini()->EraseSection(section);
  }
  changed();
}

void TKWOStyleManager::RenameStyle(const AnsiString& oldName, const AnsiString& newName) {
  TStringList sections;
  ini()->ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const AnsiString section = sections.Get(i);
    if (!SameText(section, KWODefaultStyleName) && isStyleOrBelow(section.View(), oldName.View()))
      ini()->RenameSection(section, newName + section.SubString(oldName.Length() + 1, section.Length()));
  }
  changed();
}

// ---- applying ----

AnsiString TKWOStyleManager::chooseStyle(TPersistent* target, const AnsiString& styleName) const {
  const TStringList& names = *names_;
  const std::vector<AnsiString> classes = classNames(target);
  const std::string_view style = styleName.View();
  const int count = names.Count();

  int at = 0;
  if (!styleName.IsEmpty() && names.Find(styleName, at)) {
    // A class style below the style: "Blue|TKWOButton" for a TKWOButton, or for an ancestor's class
    // when the class itself has none.
    int chosen = at;
    for (int i = at; i < count; ++i) {
      const AnsiString entry = names.Get(i);
      if (!startsWithText(entry.View(), style)) break;
      if (entry.Length() <= styleName.Length() + 1 || entry.View()[style.size()] != '|') continue;
      const std::string_view rest = entry.View().substr(style.size() + 1);
      if (rest.find('.') != std::string_view::npos) continue;
      if (endsWithPart(rest, classes.front().View())) return entry;
      for (std::size_t k = 1; k < classes.size(); ++k)
        if (endsWithPart(rest, classes[k].View())) {
          chosen = i;
          break;
        }
    }
    return names.Get(chosen);
  }

  // An unknown style: the class styles of the class and its ancestors, and styleName below them.
  const int dots = countDots(style);
  for (const AnsiString& cls : classes) {
    int found = -1;
    for (int i = count - 1; i >= 0 && found < 0; --i)
      if (endsWithPart(names.Get(i).View(), cls.View())) found = i;
    if (found < 0) continue;
    const AnsiString classStyle = names.Get(found);
    if (styleName.IsEmpty()) return classStyle;
    for (int i = found; i < count; ++i) {
      const AnsiString entry = names.Get(i);
      if (!startsWithText(entry.View(), classStyle.View())) break;
      if (entry.Length() > classStyle.Length() && entry.View()[classStyle.View().size()] != '|') continue;
      if (endsWithPart(entry.View(), style) && countDots(entry.View()) == dots) return entry;
    }
  }
  return styleName;
}

void TKWOStyleManager::ApplyStyle(TPersistent* target, const AnsiString& styleName, bool inherit,
                                  const AnsiString& prefix) {
  if (!target) return;
  std::string planKey = fold(styleName.View());
  if (inherit) {
    planKey += '\x01';
    planKey += fold(prefix.View());
  }
  std::unordered_map<std::string, std::shared_ptr<const Plan>>& plans = cache_->plans[std::type_index(typeid(*target))];
  auto found = plans.find(planKey);
  // Held while the values are written: a setter that changes the styles clears the cache.
  std::shared_ptr<const Plan> plan;
  if (found != plans.end()) {
    plan = found->second;
  } else {
    // The styles written, (Default) first.
    std::vector<AnsiString> chain;
    if (!inherit) {
      chain.push_back(styleName);
    } else {
      AnsiString style = chooseStyle(target, styleName);
      if (!prefix.IsEmpty()) style = prefix + "|" + style;
      chain.push_back(style);
      for (AnsiString name = style;;) {
        const AnsiString parent = parentStyle(name);
        if (SameText(parent, name)) break;
        if (std::any_of(chain.begin(), chain.end(), [&](const AnsiString& c) { return SameText(c, parent); })) break;
        chain.push_back(parent);
        name = parent;
      }
    }
    // Merged: a later style's value takes the place of an earlier one's.
    auto merged = std::make_shared<StyleValues>();
    std::unordered_map<std::string, std::size_t> slot;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      std::shared_ptr<const StyleValues>& values = cache_->sections[fold(it->View())];
      if (!values) values = readSection(ini(), *it);
      for (const StyleValue& v : *values) {
        if (v.folded == kStyleKindKey) continue;
        const auto [at, added] = slot.try_emplace(v.folded, merged->size());
        if (added) merged->push_back(v);
        else (*merged)[at->second] = v;
      }
    }
    auto made = std::make_shared<Plan>();
    made->values = merged;
    for (const StyleValue& v : *merged) made->assignments.push_back(resolve(store_.get(), ini(), target, v));
    if (++cache_->planCount > kMaxPlans) {
      cache_->plans.clear();
      cache_->planCount = 1;
    }
    cache_->plans[std::type_index(typeid(*target))][planKey] = made;
    plan = made;
  }

  auto* object = dynamic_cast<TKWOObject*>(target);
  IKWOUpdateBracket* control = nullptr;
  if (object) object->BeginUpdate();
  else if (KWOSupports(target, control)) control->BeginUpdate();
  const TScopeExit endUpdate([&] {
    if (object) object->EndUpdate(true);
    else if (control) control->EndUpdate();
  });
  for (const Assignment& a : plan->assignments) {
    TObject* holder = a.kind == Assignment::Retry ? nullptr : walk(a, target);
    if (holder) {
      if (a.kind != Assignment::Skip) assign(a, holder);
      continue;
    }
    // On the way, an object of another class than the one the plan was made on, or none.
    const Assignment own = resolve(store_.get(), ini(), target, *a.source);
    if (own.kind != Assignment::Skip && own.kind != Assignment::Retry) assign(own, walk(own, target));
  }
}

void TKWOStyleManager::DoApplyStyle(TPersistent* target, const AnsiString& section) {
  ApplyStyle(target, section, false, AnsiString());
}

// ---- streams and files ----

void TKWOStyleManager::LoadFromStream(TStream* stream) {
  ini()->LoadFromStream(stream);
  changed();
}

void TKWOStyleManager::SaveToStream(TStream* stream) {
  TStringList lines;
  ini()->GetStrings(&lines);
  lines.SaveToStream(stream);
}

void TKWOStyleManager::LoadFromFile(const AnsiString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TKWOStyleManager::SaveToFile(const AnsiString& fileName) {
  TStringList lines;
  ini()->GetStrings(&lines);
  WriteFileAtomically(fileName, lines.Text().View());
}

void TKWOStyleManager::readStyle(TStream* stream) {
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(); });
  LoadFromStream(stream);
}

void TKWOStyleManager::writeStyle(TStream* stream) { SaveToStream(stream); }

void TKWOStyleManager::DefineProperties(TFiler* filer) {
  TKWOBaseController::DefineProperties(filer);
  TStringList lines;
  ini()->GetStrings(&lines);
  filer->DefineBinaryProperty("Style", TStreamProc(this, &TKWOStyleManager::readStyle),
                              TStreamProc(this, &TKWOStyleManager::writeStyle), lines.Count() > 0);
}

void TKWOStyleManager::AssignTo(TPersistent* dest) {
  auto* other = dynamic_cast<TKWOStyleManager*>(dest);
  if (!other) {
    TKWOBaseController::AssignTo(dest);
    return;
  }
  other->BeginUpdate();
  const TScopeExit endUpdate([&] { other->EndUpdate(); });
  TMemoryStream data;
  SaveToStream(&data);
  data.SetPosition(0);
  other->LoadFromStream(&data);
}

bool KWOStyleIsGraphicClass(TClass cls) {
  for (; cls; cls = cls->ClassParent())
    if (cls->ClassName() == "TBitmap" || cls->ClassName() == "TIcon") return true;
  return false;
}
