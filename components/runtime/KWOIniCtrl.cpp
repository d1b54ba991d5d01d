// The settings store.
#include "components/runtime/KWOIniCtrl.h"

#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOSysInfo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Null until KWOSetRegistryFactory is called. Without a factory the registry target reads defaults
// and writes nothing.
TKWORegistryFactory registryFactory = nullptr;

// The integer fields of a point or rectangle text, separated by the list separator, ',' or ';';
// false unless there are exactly count of them.
bool integerFields(const AnsiString& text, int count) {
  // A separator that gives the wrong number of fields or a field that is no integer only leads to
  // the next one. With ';' as list separator, "10,20" is one field at first and two on the ','
  // pass.
  for (char separator : {KWOFormatSettings().ListSeparator, ',', ';'}) {
    std::vector<AnsiString> fields;
    AnsiString rest = text;
    // Positions count from 1 and 0 means not found. In "10,20" the comma is at 3: "10" is taken
    // and three characters are deleted, leaving "20".
    for (int at; (at = rest.Pos(AnsiString(separator))) > 0; rest.Delete(1, at)) fields.push_back(rest.SubString(1, at - 1));
    fields.push_back(rest);
    if (static_cast<int>(fields.size()) != count) continue;
    int ignored = 0;
    if (std::all_of(fields.begin(), fields.end(), [&](const AnsiString& f) { return TryStrToInt(f.Trim(), ignored); }))
      return true;
  }
  return false;
}

bool isStored(const TPropInfo* prop, TObject* object) {
  // A stored function, where there is one, decides for this object; the constant counts only
  // without it.
  return prop->StoredProc ? prop->StoredProc(object) : prop->StoredConst;
}

bool isOrdinal(TTypeKind kind) {
  return kind == tkInteger || kind == tkInt64 || kind == tkChar || kind == tkWChar || kind == tkEnumeration ||
         kind == tkSet;
}

// Whether a stored number is a value of the property's type: an enumeration value has a name, a
// set's bits stand for its elements, a character fits its width. A hand-edited number outside
// them is not taken (it would make an enumeration hold a value it has not got).
bool ordinalFits(const TTypeInfo* type, std::int64_t value) {
  switch (type->Kind) {
    case tkEnumeration: return value >= 0 && value < static_cast<std::int64_t>(type->Names.size());
    case tkSet: {
      // With three elements 7 passes (7 >> 3 is 0) and 8 does not. From 64 elements on the shift
      // would be undefined, so that case is settled first. A set without an element type accepts
      // only 0.
      const std::size_t elements = type->CompType ? type->CompType->Names.size() : 0;
      return value >= 0 && (elements >= 64 || (static_cast<std::uint64_t>(value) >> elements) == 0);
    }
    // Takes a character written as signed or as unsigned, so both -1 and 255 pass.
    case tkChar: return value >= -128 && value <= 0xFF;
    case tkWChar: return value >= 0 && value <= 0xFFFF;
    // Covers the signed and the unsigned 32-bit range, as a large unsigned value is saved as a
    // negative int.
    case tkInteger: return value >= INT32_MIN && value <= static_cast<std::int64_t>(UINT32_MAX);
    default: return true;
  }
}

}  // namespace

std::uint32_t KWOGetRootKey(TKWORegRootKey root) {
  // Indexed by the enumeration, so the order must follow TKWORegRootKey. The values skip
  // 0x80000004 and cannot be computed from the index.
  static constexpr std::uint32_t kRoots[] = {0x80000000, 0x80000001, 0x80000002, 0x80000003, 0x80000005, 0x80000006};
  return kRoots[root];
}

// Hands back the former factory so that a caller can put it back afterwards.
TKWORegistryFactory KWOSetRegistryFactory(TKWORegistryFactory factory) {
  const TKWORegistryFactory previous = registryFactory;
  registryFactory = factory;
  return previous;
}

// ---- TKWOMemIniFile ---------------------------------------------------------------------------

void TKWOMemIniFile::RenameSection(const AnsiString& oldName, const AnsiString& newName) {
  // Works on the text of the whole file, so the section keeps its place and its lines. Only the
  // first header that matches, whatever its case, is renamed; without a match nothing is set.
  TStringList lines;
  GetStrings(&lines);
  const AnsiString header = "[" + oldName + "]";
  for (int i = 0; i < lines.Count(); ++i) {
    if (AnsiSameText(lines.Get(i), header)) {
      lines.Put(i, "[" + newName + "]");
      SetStrings(&lines);
      return;
    }
  }
}

void TKWOMemIniFile::Normalize(const AnsiString& commentMarker, bool trimValues) {
  TStringList lines;
  GetStrings(&lines);
  // The lines were copied out above, so the store can be emptied before the tidied text goes back
  // in.
  Clear();
  auto cut = [&](const AnsiString& s) {
    // An empty marker cuts nothing.
    const int at = commentMarker.IsEmpty() ? 0 : s.Pos(commentMarker);
    return at > 0 ? s.SubString(1, at - 1) : s;
  };
  for (int i = 0; i < lines.Count(); ++i) {
    const AnsiString line = lines.Get(i);
    const int eq = line.Pos("=");
    if (eq == 0) {
      lines.Put(i, cut(line).Trim());
    } else {
      // With marker ";" the line " Width = 80 ; px" becomes "Width=80", or "Width= 80 " when
      // values are not trimmed. The name is trimmed either way.
      const AnsiString value = cut(line.SubString(eq + 1, line.Length()));
      lines.Put(i, line.SubString(1, eq - 1).Trim() + "=" + (trimValues ? value.Trim() : value));
    }
  }
  SetStrings(&lines);
}

void TKWOMemIniFile::LoadFromStream(TStream* stream) {
  TStringList lines;
  lines.LoadFromStream(stream);
  SetStrings(&lines);
}

// ---- TKWOIniCtrl ------------------------------------------------------------------------------

struct TKWOIniCtrl::BackEnd {
  // Holds a store opened for one operation and closes it when the BackEnd goes out of scope. It
  // stays null for the memory file, which belongs to mem_.
  std::unique_ptr<TCustomIniFile> owned;
  // The store to use, whoever owns it. Null means there is none, so callers test it before each
  // use.
  TCustomIniFile* ini = nullptr;
};

void TKWOIniCtrl::Publish(TPublisher<TKWOIniCtrl>& p) {
  // KWOSaveObjectProperties leaves out an ordinal property that equals its Default, so a Default
  // given here has to agree with the value a new object starts with.
  p.Property("Common", &TKWOIniCtrl::Common).Default(true);
  p.Property("NetUser", &TKWOIniCtrl::NetUser, &TKWOIniCtrl::SetNetUser).Default(false);
  p.Property("IniFile", &TKWOIniCtrl::IniFile, &TKWOIniCtrl::SetIniFile);
  p.Property("User", &TKWOIniCtrl::User);
  p.Property("IniPrefix", &TKWOIniCtrl::IniPrefix).Default(ppWindows);
  p.Property("RegRoot", &TKWOIniCtrl::RegRoot).Default(rpCurrentUser);
  p.Property("RegPath", &TKWOIniCtrl::RegPath);
  p.Property("AlphaCounter", &TKWOIniCtrl::AlphaCounter, &TKWOIniCtrl::SetAlphaCounter).Default(false);
  p.Property("MaxEntries", &TKWOIniCtrl::MaxEntries, &TKWOIniCtrl::SetMaxEntries).Default(16);
  p.Property("Target", &TKWOIniCtrl::Target, &TKWOIniCtrl::SetTarget).Default(itAuto);
  p.Property("EncKey", &TKWOIniCtrl::EncKey).Default(48213);
  p.Property("Encoded", &TKWOIniCtrl::Encoded).Default(false);
  p.Property("CryptMode", &TKWOIniCtrl::CryptMode).Default(icmKey);
  p.Property("OnEncodeString", &TKWOIniCtrl::OnEncodeString);
  p.Property("OnDecodeString", &TKWOIniCtrl::OnDecodeString);
}

TKWOIniCtrl::TKWOIniCtrl(TComponent* owner) : TKWOCustomComponent(owner) {}

TKWOIniCtrl::~TKWOIniCtrl() = default;

void TKWOIniCtrl::SetNetUser(bool value) {
  if (value == netUser_) return;
  netUser_ = value;
  // Switching on overwrites User; switching off leaves the network name in it.
  if (value) User = GetNetUserName();
}

AnsiString TKWOIniCtrl::GetNetUserName() { return KWOSIUserName(); }

void TKWOIniCtrl::SetIniFile(const AnsiString& name) {
  // "app" becomes "app.INI", while a name with an extension stays as it is. An empty name stays
  // empty, and GetIniName then derives one from the program.
  iniFile_ = ExtractFileExt(name).IsEmpty() && !name.IsEmpty() ? name + ".INI" : name;
  // The memory file takes the new name too, so that it does not stay tied to the old one.
  if (mem_) mem_->Rename(GetIniName(), false);
}

void TKWOIniCtrl::SetAlphaCounter(bool value) {
  if (value == alphaCounter_) return;
  alphaCounter_ = value;
  // The alphabet gives only 26 counters. Switching back to numbers does not restore the larger
  // limit.
  if (value && maxEntries_ > 26) maxEntries_ = 26;
}

void TKWOIniCtrl::SetMaxEntries(std::uint8_t value) {
  // With letter counters a limit above 26 is ignored without an error, and the old one stays.
  if (value == maxEntries_ || (alphaCounter_ && value > 26)) return;
  maxEntries_ = value;
}

void TKWOIniCtrl::SetTarget(TKWOIniTarget value) {
  if (value == target_) return;
  // itAuto stands for the registry. target_ keeps what was asked for, and activeTarget_ is what
  // the reading and writing methods go by.
  const TKWOIniTarget active = value == itAuto ? itRegistry : value;
  if (active == itMemIniFile) {
    // Made first: a file that cannot be read raises and leaves the target as it was.
    if (!mem_) mem_ = std::make_unique<TKWOMemIniFile>(GetIniName());
  } else {
    mem_.reset();  // unsaved content is dropped
  }
  target_ = value;
  activeTarget_ = active;
}

// Callers of the Ext methods pass a limit of their own, which SetMaxEntries has not checked; this
// holds it to the 26 letters.
int TKWOIniCtrl::listLength(int max) const { return alphaCounter_ ? std::min(max, 26) : max; }

AnsiString TKWOIniCtrl::GetCounterIdent(int index) const {
  // Index 0 gives "A" or "0", and 25 gives "Z" or "25". Letters need an index below 26, which
  // listLength ensures.
  return alphaCounter_ ? AnsiString(static_cast<char>('A' + index)) : IntToStr(index);
}

AnsiString TKWOIniCtrl::GetIniName() {
  // The derived name is stored, so from then on it behaves like one set by hand.
  if (iniFile_.IsEmpty()) iniFile_ = ChangeFileExt(KWOProgramFileName(), ".INI");
  if (IniPrefix == ppFixed) return iniFile_;
  // Only the file name survives here: any folder in IniFile is replaced by the one the prefix
  // stands for.
  return KWOCreatePathPrefix(IniPrefix, true) + ExtractFileName(iniFile_);
}

AnsiString TKWOIniCtrl::GetRegPath() {
  // The path always ends in one backslash here: "Software\Demo" becomes "Software\Demo\", and a
  // path that already ends in one is left alone.
  if (!RegPath.IsEmpty()) return RegPath[RegPath.Length()] == '\\' ? RegPath : RegPath + "\\";
  if (KWOApplication) return KWOApplication->GetDefaultRegPath();
  return "Software\\" + ExtractFileName(KWOProgramFileName()) + "\\";
}

AnsiString TKWOIniCtrl::GetSectionName(const AnsiString& section) {
  // An empty section means the one used last, already resolved, so a user suffix is not added
  // twice. Before any section was used it is IDS_COMMON.
  if (section.IsEmpty()) return section_.IsEmpty() ? AnsiString(IDS_COMMON) : section_;
  AnsiString name = section;
  if (activeTarget_ == itRegistry) {
    // In the registry the root name stands for the base path itself, so no subkey name remains.
    if (section == IDS_ROOT) name = AnsiString();
  } else if (!Common) {
    // For a file target with Common off, section "Window" and User "guest" give "Window.guest".
    // With NetUser on, the name is asked for anew each time instead of taken from User.
    name = section + "." + (netUser_ ? GetNetUserName() : User);
  }
  // Remembered for later calls with an empty section. Resolving a name therefore changes the
  // object, even when the caller only reads.
  section_ = name;
  return name;
}

TKWOIniCtrl::BackEnd TKWOIniCtrl::open(bool forWriting) {
  BackEnd b;
  switch (activeTarget_) {
    case itIniFile:
      b.owned = std::make_unique<TIniFile>(GetIniName());
      break;
    case itRegistry:
    case itAuto:
      // Only the registry distinguishes reading from writing. Without a factory, b.ini stays null.
      if (registryFactory) b.owned = registryFactory(RegRoot, GetRegPath(), forWriting);
      break;
    case itMemIniFile: b.ini = mem_.get(); break;
  }
  if (b.owned) b.ini = b.owned.get();
  return b;
}

// ---- scrambling ----

AnsiString TKWOIniCtrl::DoEncode(const AnsiString& value) {
  switch (CryptMode) {
    case icmKey: return KWOAnsiEncode(value, EncKey);
    // The scrambled bytes are turned into 6-bit text, which storedText can accept where the plain
    // key result might hold a zero byte or a line break. DoDecode undoes the two steps in reverse
    // order.
    case icmTextKey: return KWOAnsiEncode64(KWOAnsiEncode(value, EncKey));
    case icmCustom: {
      AnsiString result = value;
      // Without a handler the text is stored unscrambled.
      if (OnEncodeString.Assigned()) OnEncodeString(this, result);
      return result;
    }
  }
  return value;
}

AnsiString TKWOIniCtrl::DoDecode(const AnsiString& value) {
  switch (CryptMode) {
    case icmKey: return KWOAnsiDecode(value, EncKey);
    case icmTextKey: {
      // Text that is not 6-bit text (edited by hand) reads as "".
      return KWOAnsiDecode(KWOAnsiDecode64(value), EncKey);
    }
    case icmCustom: {
      AnsiString result = value;
      if (OnDecodeString.Assigned()) OnDecodeString(this, result);
      return result;
    }
  }
  return value;
}

void TKWOIniCtrl::change(const std::function<void(TCustomIniFile& ini)>& apply) {
  if (activeTarget_ == itIniFile) {
    // The whole change is made in memory and the file replaced once: a list written as an erase
    // and many entries is never left half done on the disk. A file nothing changed in is not
    // written (nor made).
    TMemIniFile file(GetIniName());
    // The texts before and after the change are compared, so writing a value that is already there
    // does not touch the file.
    TStringList before, after;
    file.GetStrings(&before);
    apply(file);
    file.GetStrings(&after);
    if (!(before.Text() == after.Text())) file.UpdateFile();
    return;
  }
  // The registry and the memory file are changed directly. A change to the memory file reaches the
  // disk only with Save.
  BackEnd b = open(true);
  if (b.ini) apply(*b.ini);
}

AnsiString TKWOIniCtrl::storedText(const AnsiString& ident, const AnsiString& value) {
  // The check below applies to scrambled text only; plain text goes through as it is.
  if (!Encoded) return value;
  AnsiString stored = DoEncode(value);
  // A zero byte or a line break does not survive an INI line or a registry string.
  if (stored.Pos(AnsiString("\0", 1)) > 0 || stored.Pos("\r") > 0 || stored.Pos("\n") > 0)
    throw EIniFileException("The scrambled value of " + ident +
                            " cannot be stored as it is; the text-key scrambling stores it as text");
  return stored;
}

AnsiString TKWOIniCtrl::readText(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback) {
  BackEnd b = open(false);
  if (!b.ini) return fallback;
  if (!Encoded) return b.ini->ReadString(section, ident, fallback);
  // A missing value yields the default as it is, whatever the scrambling.
  if (!b.ini->ValueExists(section, ident)) return fallback;
  // Existence was checked first because a fallback passed to ReadString would come back through
  // DoDecode and be garbled.
  return DoDecode(b.ini->ReadString(section, ident, AnsiString()));
}

void TKWOIniCtrl::writeText(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  // Made before change opens anything, so a refused value leaves the store as it was.
  const AnsiString stored = storedText(ident, value);
  change([&](TCustomIniFile& ini) { ini.WriteString(section, ident, stored); });
}

// ---- values ----

AnsiString TKWOIniCtrl::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback) {
  return readText(GetSectionName(section), ident, fallback);
}

void TKWOIniCtrl::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  writeText(GetSectionName(section), ident, value);
}

int TKWOIniCtrl::ReadInteger(const AnsiString& section, const AnsiString& ident, int fallback) {
  // Integers and booleans go straight to the store and are never scrambled, whatever Encoded says.
  // The types below that are built on ReadString and WriteString are.
  const AnsiString name = GetSectionName(section);
  BackEnd b = open(false);
  return b.ini ? b.ini->ReadInteger(name, ident, fallback) : fallback;
}

void TKWOIniCtrl::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  // Resolved outside the lambda, so the remembered section is set even if there is no store to
  // change.
  const AnsiString name = GetSectionName(section);
  change([&](TCustomIniFile& ini) { ini.WriteInteger(name, ident, value); });
}

bool TKWOIniCtrl::ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback) {
  const AnsiString name = GetSectionName(section);
  BackEnd b = open(false);
  return b.ini ? b.ini->ReadBool(name, ident, fallback) : fallback;
}

void TKWOIniCtrl::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  const AnsiString name = GetSectionName(section);
  change([&](TCustomIniFile& ini) { ini.WriteBool(name, ident, value); });
}

double TKWOIniCtrl::ReadFloat(const AnsiString& section, const AnsiString& ident, double fallback) {
  // The fallback passes through text as well, so it comes back with the digits FloatToStr keeps.
  // Stored text that is no number raises an error and does not yield the fallback.
  return StrToFloat(ReadString(section, ident, FloatToStr(fallback)));
}

void TKWOIniCtrl::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

namespace {

// A date typed with '.', '-' or '/' reads whatever the current separator is.
AnsiString withDateSeparator(AnsiString text) {
  const char separator = DateTimeFormat().DateSeparator;
  // Text that has the current separator is left alone. With '.' as separator, "2024-03-05" becomes
  // "2024.03.05", which StrToDate can read.
  if (text.Pos(AnsiString(separator)) > 0) return text;
  for (int i = 1; i <= text.Length(); ++i)
    if (text[i] == '.' || text[i] == '-' || text[i] == '/') text[i] = separator;
  return text;
}

}  // namespace

TDateTime TKWOIniCtrl::ReadDate(const AnsiString& section, const AnsiString& ident, TDateTime fallback) {
  // DateToStr writes no time of day, so a fallback loses its time part here.
  return StrToDate(withDateSeparator(ReadString(section, ident, DateToStr(fallback))));
}

void TKWOIniCtrl::WriteDate(const AnsiString& section, const AnsiString& ident, TDateTime value) {
  WriteString(section, ident, DateToStr(value));
}

TDateTime TKWOIniCtrl::ReadTime(const AnsiString& section, const AnsiString& ident, TDateTime fallback) {
  return StrToTime(ReadString(section, ident, TimeToStr(fallback)));
}

void TKWOIniCtrl::WriteTime(const AnsiString& section, const AnsiString& ident, TDateTime value) {
  WriteString(section, ident, TimeToStr(value));
}

TDateTime TKWOIniCtrl::ReadDateTime(const AnsiString& section, const AnsiString& ident, TDateTime fallback) {
  return StrToDateTime(withDateSeparator(ReadString(section, ident, DateTimeToStr(fallback))));
}

void TKWOIniCtrl::WriteDateTime(const AnsiString& section, const AnsiString& ident, TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

TColor TKWOIniCtrl::ReadColor(const AnsiString& section, const AnsiString& ident, TColor fallback) {
  return StringToColor(ReadString(section, ident, ColorToString(fallback)));
}

void TKWOIniCtrl::WriteColor(const AnsiString& section, const AnsiString& ident, TColor value) {
  WriteString(section, ident, ColorToString(value));
}

bool TKWOIniCtrl::ReadFont(const AnsiString& section, const AnsiString& ident, TKWOFontText& font) {
  const AnsiString text = ReadString(section, ident, "");
  // A missing or empty value is no error: font stays untouched and the caller learns it from the
  // result.
  if (text.IsEmpty()) return false;
  // The text is parsed into a copy, so an invalid one raises without leaving font half changed.
  TKWOFontText read = font;
  if (!KWOAnsiStringToFont(text, read)) throw EConvertError("'" + text + "' is not a valid font");
  font = read;
  return true;
}

void TKWOIniCtrl::WriteFont(const AnsiString& section, const AnsiString& ident, const TKWOFontText& font) {
  WriteString(section, ident, KWOAnsiFontToString(font));
}

TPoint TKWOIniCtrl::ReadPoint(const AnsiString& section, const AnsiString& ident, const TPoint& fallback) {
  const AnsiString text = ReadString(section, ident, KWOAnsiPointToString(fallback));
  // Checked before the conversion, so a damaged text is reported instead of giving some other
  // point.
  if (!integerFields(text, 2)) throw EConvertError("'" + text + "' is not a valid point");
  return KWOAnsiStringToPoint(text);
}

void TKWOIniCtrl::WritePoint(const AnsiString& section, const AnsiString& ident, const TPoint& value) {
  WriteString(section, ident, KWOAnsiPointToString(value));
}

TRect TKWOIniCtrl::ReadRect(const AnsiString& section, const AnsiString& ident, const TRect& fallback) {
  const AnsiString text = ReadString(section, ident, KWOAnsiRectToString(fallback));
  // Needs exactly four integers: "10;20;30" is refused.
  if (!integerFields(text, 4)) throw EConvertError("'" + text + "' is not a valid rectangle");
  return KWOAnsiStringToRect(text);
}

void TKWOIniCtrl::WriteRect(const AnsiString& section, const AnsiString& ident, const TRect& value) {
  WriteString(section, ident, KWOAnsiRectToString(value));
}

// ---- lists ----

void TKWOIniCtrl::ReadStrings(const AnsiString& section, const AnsiString& ident, TStrings* list) {
  ReadStringsExt(section, ident, list, maxEntries_);
}

void TKWOIniCtrl::WriteStrings(const AnsiString& section, const AnsiString& ident, TStrings* list) {
  WriteStringsExt(section, ident, list, maxEntries_);
}

void TKWOIniCtrl::ReadStringsExt(const AnsiString& section, const AnsiString& ident, TStrings* list, int max) {
  list->Clear();
  const AnsiString name = GetSectionName(section);
  for (int i = 0; i < listLength(max); ++i) {
    const AnsiString value = readText(name, ident + GetCounterIdent(i), "");
    // The list ends at the first missing or empty entry. If File2 is missing, File3 and later ones
    // are not read, and an empty line that was written cuts the list short at that point.
    if (value.IsEmpty()) break;
    list->Add(value);
  }
}

void TKWOIniCtrl::WriteStringsExt(const AnsiString& section, const AnsiString& ident, TStrings* list, int max) {
  const AnsiString name = GetSectionName(section);
  // Every value is made ready before the section is erased: a refused one loses nothing.
  std::vector<AnsiString> values;
  // The shorter of list and limit counts: 20 lines with a limit of 16 store the first 16.
  for (int i = 0; i < std::min(list->Count(), listLength(max)); ++i)
    values.push_back(storedText(ident + GetCounterIdent(i), list->Get(i)));
  change([&](TCustomIniFile& ini) {
    // Clears entries left from a longer list, which reading would otherwise append. Everything
    // else in the section goes too, so a list needs a section of its own.
    ini.EraseSection(name);
    for (std::size_t i = 0; i < values.size(); ++i)
      ini.WriteString(name, ident + GetCounterIdent(static_cast<int>(i)), values[i]);
  });
}

void TKWOIniCtrl::ReadColorList(const AnsiString& section, TStrings* list) {
  list->Clear();
  BackEnd b = open(false);
  // The section is used exactly as given, without a user suffix, and is not remembered for later
  // calls. Values are read as stored, without unscrambling.
  if (b.ini) b.ini->ReadSectionValues(section, list);
}

void TKWOIniCtrl::WriteColorList(const AnsiString& section, TStrings* list) {
  change([&](TCustomIniFile& ini) {
    for (int i = 0; i < list->Count(); ++i) {
      // A line without '=' has no key to store it under. The section is not erased first, so keys
      // that are not in the list stay.
      if (list->Get(i).Pos("=") == 0) continue;
      const AnsiString key = list->Names(i);
      ini.WriteString(section, key, list->Values(key));
    }
  });
}

// ---- objects ----

void TKWOIniCtrl::ReadObject(const AnsiString& section, TObject* object) {
  if (!registryFactory) return;
  // Objects are kept in the registry whatever Target is, so this goes to the factory and not
  // through open. The section name still follows the rules of the active target.
  const std::unique_ptr<TCustomIniFile> reg = registryFactory(RegRoot, GetRegPath(), false);
  if (reg) KWOLoadObjectProperties(reg.get(), GetSectionName(section), object);
}

void TKWOIniCtrl::WriteObject(const AnsiString& section, TObject* object) {
  if (!registryFactory) return;
  // Opened for writing, unlike in ReadObject. If the factory yields nothing, the object is not
  // saved and no error is raised.
  const std::unique_ptr<TCustomIniFile> reg = registryFactory(RegRoot, GetRegPath(), true);
  if (reg) KWOSaveObjectProperties(reg.get(), GetSectionName(section), object);
}

// ---- sections ----

void TKWOIniCtrl::ReadSection(const AnsiString& section, TStrings* list) {
  // Cleared before the store is opened, so without a store the caller gets an empty list and not
  // its old lines.
  list->Clear();
  const AnsiString name = GetSectionName(section);
  BackEnd b = open(false);
  if (b.ini) b.ini->ReadSection(name, list);
}

void TKWOIniCtrl::ReadSections(TStrings* list) {
  list->Clear();
  BackEnd b = open(false);
  if (b.ini) b.ini->ReadSections(list);
}

void TKWOIniCtrl::ReadSectionValues(const AnsiString& section, TStrings* list) {
  list->Clear();
  const AnsiString name = GetSectionName(section);
  BackEnd b = open(false);
  if (b.ini) b.ini->ReadSectionValues(name, list);
}

bool TKWOIniCtrl::SectionExists(const AnsiString& section) {
  // Asked with read access only: a query never creates a key.
  BackEnd b = open(false);
  return b.ini && b.ini->SectionExists(section);
}

bool TKWOIniCtrl::ValueExists(const AnsiString& section, const AnsiString& ident) {
  const AnsiString name = GetSectionName(section);
  BackEnd b = open(false);
  return b.ini && b.ini->ValueExists(name, ident);
}

void TKWOIniCtrl::EraseSection(const AnsiString& section) {
  const AnsiString name = GetSectionName(section);
  // For an INI file, erasing a section that is not there changes no text, so the file is not
  // rewritten.
  change([&](TCustomIniFile& ini) { ini.EraseSection(name); });
}

void TKWOIniCtrl::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  const AnsiString name = GetSectionName(section);
  change([&](TCustomIniFile& ini) { ini.DeleteKey(name, ident); });
}

// ---- memory target ----

void TKWOIniCtrl::Load() {
  if (activeTarget_ != itMemIniFile) return;
  // Read before the old content goes: a file that cannot be read raises and keeps it.
  mem_ = std::make_unique<TKWOMemIniFile>(GetIniName());
}

void TKWOIniCtrl::Save() {
  // Does nothing for the other targets, whose changes are made at once.
  if (activeTarget_ == itMemIniFile && mem_) mem_->UpdateFile();
}

void TKWOIniCtrl::Clear() {
  // Empties the memory only; the file keeps its content until Save.
  if (mem_) mem_->Clear();
}

// ---- object properties ----

void KWOSaveObjectProperties(TCustomIniFile* ini, const AnsiString& section, TObject* object) {
  if (!ini || !object) return;
  for (const TPropInfo* prop : ClassOf(object)->Properties()) {
    // A property that is not stored is passed over completely: a key it may have from earlier is
    // not deleted.
    if (!isStored(prop, object)) continue;
    const TTypeKind kind = prop->Kind();
    const TPropAccess& access = *prop->Access;
    bool write = false;
    AnsiString text;
    if (isOrdinal(kind)) {
      const std::int64_t value = access.GetOrd(object);
      // An ordinal without a declared default is always written, even when it is 0.
      write = !(prop->HasDefault && prop->OrdDefault == value);
      // Int64 values go on as text, since WriteInteger takes an int. Values equal to the default
      // also go on, to have their old key deleted below.
      if (write && kind != tkInt64) {
        // The cast keeps the 32 bits: an unsigned 4294967295 is stored as -1, which ordinalFits
        // accepts on loading.
        ini->WriteInteger(section, prop->Name, static_cast<int>(value));
        continue;
      }
      text = IntToStr(value);
    } else if (kind == tkFloat) {
      const double value = access.GetFloat(object);
      // Zero counts as the default of a float, and the empty text as that of a string. Loading
      // leaves a property without a key as it is, so the values come back only in an object that
      // starts with these defaults.
      write = value != 0;
      text = FloatToStr(value);
    } else if (kind == tkString) {
      text = access.GetStr(object);
      write = !text.IsEmpty();
    } else if (kind == tkWString) {
      text = AnsiString(access.GetWideStr(object));
      write = !text.IsEmpty();
    } else {
      // Objects, events and other kinds are not saved.
      continue;
    }
    // A value back at its default leaves no key behind that would bring an older value back.
    if (write) ini->WriteString(section, prop->Name, text);
    else if (ini->ValueExists(section, prop->Name)) ini->DeleteKey(section, prop->Name);
  }
}

void KWOLoadObjectProperties(TCustomIniFile* ini, const AnsiString& section, TObject* object) {
  if (!ini || !object) return;
  for (const TPropInfo* prop : ClassOf(object)->Properties()) {
    if (!prop->CanWrite()) continue;
    const TTypeKind kind = prop->Kind();
    const TPropAccess& access = *prop->Access;
    if (isOrdinal(kind)) {
      const std::int64_t current = access.GetOrd(object);
      // The current value serves as fallback, so a missing key reads as no change.
      const AnsiString text = ini->ReadString(section, prop->Name, IntToStr(current));
      std::int64_t value = current;
      // The setter runs only for a number that parses, differs and fits. For an enumeration with
      // three names a stored 5 is ignored, and an equal value does not set off the setter's side
      // effects.
      if (TryStrToInt64(text, value) && value != current && ordinalFits(prop->TypeInfo, value))
        access.SetOrd(object, value);
    } else if (kind == tkFloat) {
      const double current = access.GetFloat(object);
      const double value = ini->ReadFloat(section, prop->Name, current);
      if (value != current) access.SetFloat(object, value);
    } else if (kind == tkString) {
      const AnsiString current = access.GetStr(object);
      const AnsiString value = ini->ReadString(section, prop->Name, current);
      if (!(value == current)) access.SetStr(object, value);
    } else if (kind == tkWString) {
      // The current text is narrowed before it is compared. Without a key both sides are then
      // equal, and a character that AnsiString cannot hold is not lost by writing the narrowed
      // text back.
      const AnsiString current = AnsiString(access.GetWideStr(object));
      const AnsiString value = ini->ReadString(section, prop->Name, current);
      if (!(value == current)) access.SetWideStr(object, UnicodeString(value));
    }
  }
}
