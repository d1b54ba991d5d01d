// TRegistry, TRegIniFile and TRegistryIniFile over the wide registry functions.
#include "classlib/visual/Registry.h"

#include "classlib/core/WinApi.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// char16_t and wchar_t are both 16 bits wide on Windows, so the characters can be reinterpreted
// without conversion.
std::wstring wstringOf(const AnsiString& text) {
  const UnicodeString w(text);
  return std::wstring(reinterpret_cast<const wchar_t*>(w.c_str()), static_cast<std::size_t>(w.Length()));
}

AnsiString ansi(const wchar_t* text, std::size_t length) {
  return AnsiString(UnicodeString(reinterpret_cast<const char16_t*>(text), static_cast<int>(length)));
}

const char* typeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "a string";
    case REG_EXPAND_SZ: return "an expandable string";
    case REG_MULTI_SZ: return "a string list";
    case REG_DWORD: return "an integer";
    case REG_QWORD: return "a 64-bit integer";
    case REG_BINARY: return "binary data";
    case REG_NONE: return "untyped data";
    default: return "data of an unknown type";
  }
}

// Raises the error of the typed readers, naming both the stored and the wanted type, e.g. "the
// registry holds binary data, not a string".
[[noreturn]] void wrongType(const AnsiString& name, DWORD type, const char* wanted) {
  throw ERegistryException(Format("Invalid data type for '%s': the registry holds %s, not %s", name,
                                  typeName(type), wanted));
}

bool isString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

// A value as read: its type and bytes.
struct TRegistry::RawValue {
  DWORD type = REG_NONE;
  std::vector<unsigned char> bytes;

  // The characters of a string value, up to its first zero (a value without one is taken whole).
  UnicodeString text() const {
    // The registry stores string values as plain bytes and guarantees neither a terminator nor an
    // even size. An odd last byte is dropped by the division: 5 bytes give 2 characters. The six
    // bytes of "ab" with its terminator give 3 units, cut to 2 at the zero.
    const std::size_t units = bytes.size() / 2;
    std::u16string s(units, u'\0');
    if (units) std::memcpy(s.data(), bytes.data(), units * 2);
    const std::size_t end = s.find(u'\0');
    if (end != std::u16string::npos) s.resize(end);
    return UnicodeString(std::move(s));
  }
};

// ---------------------------------------------------------------------------------------------
// TRegistry
// ---------------------------------------------------------------------------------------------

TRegistry::TRegistry(unsigned access) : rootKey_(HKEY_CURRENT_USER), access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

// The open key and its path belong to the old root, so they are closed first. The root handle
// itself is borrowed: CloseKey closes the current key and not the root, which lets TRegIniFile use
// an open key as the root of another TRegistry.
void TRegistry::SetRootKey(HKEY root) {
  if (root == rootKey_) return;
  CloseKey();
  rootKey_ = root;
}

void TRegistry::CloseKey() {
  if (!currentKey_) return;
  // Flushing forces the changes to disk and is slow; with lazyWrite_ set the system writes them in
  // its own time.
  if (!lazyWrite_) RegFlushKey(currentKey_);
  RegCloseKey(currentKey_);
  currentKey_ = nullptr;
  currentPath_ = AnsiString();
}

// Splits a key name into the handle to start from and the path below it. With a key open,
// "\Software\App\" gives the root and "Software\App", while "App" gives the open key and "App".
// With none open, both forms start at the root.
HKEY TRegistry::baseKeyOf(const AnsiString& key, AnsiString& relative) const {
  const bool absolute = !key.IsEmpty() && key[1] == '\\';
  relative = absolute ? key.SubString(2, key.Length() - 1) : key;
  while (!relative.IsEmpty() && relative[relative.Length()] == '\\') relative.SetLength(relative.Length() - 1);
  return absolute || !currentKey_ ? rootKey_ : currentKey_;
}

// Opens or creates the key without making it the current one. The caller must close the returned
// handle; null means failure.
HKEY TRegistry::openSubKey(const AnsiString& key, unsigned access, bool create) {
  AnsiString relative;
  const HKEY base = baseKeyOf(key, relative);
  const std::wstring name = wstringOf(relative);
  HKEY result = nullptr;
  LONG rc;
  if (create) {
    rc = RegCreateKeyExW(base, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &result, nullptr);
  } else {
    rc = RegOpenKeyExW(base, name.c_str(), 0, access, &result);
  }
  return rc == ERROR_SUCCESS ? result : nullptr;
}

// Makes the key the current one. A relative name is resolved against the key open now, so the new
// key is opened before the old one is closed; on failure the old key stays open.
bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  AnsiString relative;
  const bool fromRoot = baseKeyOf(key, relative) == rootKey_;
  const HKEY opened = openSubKey(key, access_, canCreate);
  if (!opened) return false;
  AnsiString path = relative;
  // Below an open key the paths are joined: "Software" and "App" give "Software\App". This must
  // come before CloseKey, which clears currentPath_.
  if (!fromRoot) path = relative.IsEmpty() ? currentPath_ : currentPath_ + "\\" + relative;
  CloseKey();
  currentKey_ = opened;
  currentPath_ = path;
  return true;
}

// OpenKey takes its rights from access_, so they are swapped for the call and put back afterwards,
// leaving later calls with the original rights.
bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  const unsigned saved = access_;
  access_ = KEY_READ;
  const bool opened = OpenKey(key, false);
  access_ = saved;
  return opened;
}

// Creates the key, or finds it already there, and closes it again; the current key does not
// change.
bool TRegistry::CreateKey(const AnsiString& key) {
  const HKEY created = openSubKey(key, KEY_ALL_ACCESS, true);
  if (!created) return false;
  RegCloseKey(created);
  return true;
}

bool TRegistry::DeleteKey(const AnsiString& key) {
  AnsiString relative;
  const HKEY base = baseKeyOf(key, relative);
  if (relative.IsEmpty()) return false;  // never the root or the open key itself
  // Removes the key with all its values and subkeys.
  return RegDeleteTreeW(base, wstringOf(relative).c_str()) == ERROR_SUCCESS;
}

// True means that the key could be opened for reading.
bool TRegistry::KeyExists(const AnsiString& key) {
  const HKEY opened = openSubKey(key, KEY_READ, false);
  if (!opened) return false;
  RegCloseKey(opened);
  return true;
}

// The record is reset first, so after a failure it holds defaults. The name lengths are in
// characters without the terminator, and the data length is in bytes.
bool TRegistry::GetKeyInfo(TRegKeyInfo& info) {
  info = TRegKeyInfo();
  if (!currentKey_) return false;
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxData = 0;
  if (RegQueryInfoKeyW(currentKey_, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                       &maxData, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  info.NumSubKeys = static_cast<int>(subKeys);
  info.MaxSubKeyLen = static_cast<int>(maxSubKey);
  info.NumValues = static_cast<int>(values);
  info.MaxValueLen = static_cast<int>(maxValueName);
  info.MaxDataLen = static_cast<int>(maxData);
  return true;
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

// The names of the open key's subkeys (keys) or values, by index until the list ends.
void TRegistry::enumNames(bool keys, TStrings* strings) {
  strings->Clear();
  TRegKeyInfo info;
  if (!GetKeyInfo(info)) return;
  // The system reports the longest name without its terminator, hence the extra character: a
  // longest name of 12 needs 13.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(keys ? info.MaxSubKeyLen : info.MaxValueLen) + 1);
  for (DWORD i = 0;; ++i) {
    // The length is both input and output: the call overwrites the capacity with the length of the
    // name, so it is set again on each turn.
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG rc = keys ? RegEnumKeyExW(currentKey_, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                         : RegEnumValueW(currentKey_, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) {  // a name added meanwhile, longer than the longest was
      buffer.resize(buffer.size() * 2);
      // Cancels the loop's increment so that the same index is tried again with the larger buffer.
      // At index 0 the unsigned counter wraps around and the increment brings it back to 0.
      --i;
      continue;
    }
    // The end of the list arrives here as an error code, like any real failure; the names gathered
    // so far are kept.
    if (rc != ERROR_SUCCESS) break;
    strings->Add(ansi(buffer.data(), length));
  }
}

void TRegistry::GetKeyNames(TStrings* strings) { enumNames(true, strings); }

void TRegistry::GetValueNames(TStrings* strings) { enumNames(false, strings); }

bool TRegistry::ValueExists(const AnsiString& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info);
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  return currentKey_ && RegDeleteValueW(currentKey_, wstringOf(name).c_str()) == ERROR_SUCCESS;
}

// Passing no data buffer makes the query return just the type and the size in bytes. False means
// that no key is open or the value could not be queried. Types without a case below, such as
// string lists and 64-bit integers, are reported as rdUnknown.
bool TRegistry::GetDataInfo(const AnsiString& name, TRegDataInfo& info) {
  info = TRegDataInfo();
  if (!currentKey_) return false;
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExW(currentKey_, wstringOf(name).c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  info.DataSize = static_cast<int>(size);
  switch (type) {
    case REG_SZ: info.RegData = rdString; break;
    case REG_EXPAND_SZ: info.RegData = rdExpandString; break;
    case REG_DWORD: info.RegData = rdInteger; break;
    case REG_BINARY: info.RegData = rdBinary; break;
    default: info.RegData = rdUnknown; break;
  }
  return true;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) {
  TRegDataInfo info;
  // The result can be ignored because GetDataInfo resets the record first: a missing value yields
  // the default type.
  GetDataInfo(name, info);
  return info.RegData;
}

int TRegistry::GetDataSize(const AnsiString& name) {
  TRegDataInfo info;
  // -1 tells a missing value from an existing empty one, whose size is 0.
  return GetDataInfo(name, info) ? info.DataSize : -1;
}

// Guards the reading and writing of data, which raise when no key is open, whereas queries such as
// ValueExists just return false.
HKEY TRegistry::requireKey(const AnsiString& forValue) {
  if (!currentKey_) throw ERegistryException(Format("No registry key is open to access '%s'", forValue));
  return currentKey_;
}

// Reads a value of any type and leaves the type check to the caller. False covers a missing value
// and any other failed query; having no open key raises.
bool TRegistry::readRaw(const AnsiString& name, RawValue& value) {
  const HKEY key = requireKey(name);
  const std::wstring n = wstringOf(name);
  for (;;) {  // the value may grow between the size query and the read
    DWORD size = 0;
    if (RegQueryValueExW(key, n.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return false;
    value.bytes.resize(size);
    const LONG rc = RegQueryValueExW(key, n.c_str(), nullptr, &value.type, value.bytes.data(), &size);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) return false;
    // The value may also have shrunk since the size query, so the buffer is cut to the bytes
    // really read.
    value.bytes.resize(size);
    return true;
  }
}

// The size is in bytes, also for strings, and must include their terminator.
void TRegistry::writeRaw(const AnsiString& name, unsigned long type, const void* data, int size) {
  const HKEY key = requireKey(name);
  const LONG rc = RegSetValueExW(key, wstringOf(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                                 static_cast<DWORD>(size));
  if (rc != ERROR_SUCCESS)
    throw ERegistryException(Format("Failed to set data for '%s'. %s", name, SysErrorMessage(static_cast<int>(rc))));
}

// A missing value reads as an empty string, unlike ReadInteger, ReadFloat and ReadBinaryData,
// which raise. Expandable strings are returned as stored, with their %NAME% parts not replaced.
UnicodeString TRegistry::ReadWideString(const AnsiString& name) {
  RawValue value;
  if (!readRaw(name, value)) return {};
  if (!isString(value.type)) wrongType(name, value.type, "a string");
  return value.text();
}

AnsiString TRegistry::ReadString(const AnsiString& name) { return AnsiString(ReadWideString(name)); }

void TRegistry::WriteWideString(const AnsiString& name, const UnicodeString& value) {
  // Two bytes for each character and the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes.
  writeRaw(name, REG_SZ, value.c_str(), (value.Length() + 1) * 2);
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  WriteWideString(name, UnicodeString(value));
}

void TRegistry::WriteExpandString(const AnsiString& name, const AnsiString& value) {
  const UnicodeString w(value);
  writeRaw(name, REG_EXPAND_SZ, w.c_str(), (w.Length() + 1) * 2);
}

int TRegistry::ReadInteger(const AnsiString& name) {
  RawValue value;
  if (!readRaw(name, value)) throw ERegistryException(Format("Registry value '%s' does not exist", name));
  // The size is checked too, because the registry does not enforce that a REG_DWORD holds 4 bytes,
  // and the copy below reads exactly 4.
  if (value.type != REG_DWORD || value.bytes.size() != 4) wrongType(name, value.type, "an integer");
  std::int32_t v;
  // The bits are kept as they are, so a stored 0xFFFFFFFF reads as -1, matching the cast in
  // WriteInteger.
  std::memcpy(&v, value.bytes.data(), 4);
  return v;
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
  const DWORD v = static_cast<DWORD>(value);
  writeRaw(name, REG_DWORD, &v, 4);
}

bool TRegistry::ReadBool(const AnsiString& name) { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const AnsiString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

double TRegistry::ReadFloat(const AnsiString& name) {
  RawValue value;
  if (!readRaw(name, value)) throw ERegistryException(Format("Registry value '%s' does not exist", name));
  // The registry has no floating-point type. WriteFloat stores the 8 bytes of the double as binary
  // data, so the type and the size are all that can be checked here.
  if (value.type != REG_BINARY || value.bytes.size() != sizeof(double)) wrongType(name, value.type, "a float");
  double v;
  std::memcpy(&v, value.bytes.data(), sizeof v);
  return v;
}

void TRegistry::WriteFloat(const AnsiString& name, double value) { writeRaw(name, REG_BINARY, &value, sizeof value); }

// Copies the whole value or nothing: one larger than the buffer raises before any byte is written.
// Returns the number of bytes copied, which may be less than size.
int TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int size) {
  RawValue value;
  if (!readRaw(name, value)) throw ERegistryException(Format("Registry value '%s' does not exist", name));
  if (value.type != REG_BINARY && value.type != REG_NONE) wrongType(name, value.type, "binary data");
  const int n = static_cast<int>(value.bytes.size());
  if (n > size)
    throw ERegistryException(Format("Registry value '%s' holds %d bytes, more than the %d bytes given", name, n, size));
  if (n) std::memcpy(buffer, value.bytes.data(), static_cast<std::size_t>(n));
  return n;
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, int size) {
  writeRaw(name, REG_BINARY, buffer, size);
}

// ---------------------------------------------------------------------------------------------
// TRegIniFile
// ---------------------------------------------------------------------------------------------

namespace {

// Either right is enough. KEY_READ contains neither, so an ini file opened with it does not create
// its key.
bool canWrite(unsigned access) { return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }

}  // namespace

// The root has to be set before the key is opened, since SetRootKey closes the open key; a null
// root leaves HKEY_CURRENT_USER. A failed OpenKey raises nothing here: the key stays closed, reads
// then return their fallbacks, and writes raise in onSection.
TRegIniFile::TRegIniFile(const AnsiString& fileName, unsigned access, HKEY root)
    : TRegistry(access), fileName_(fileName) {
  if (root) SetRootKey(root);
  OpenKey(fileName, canWrite(access));
}

template <class Body>
bool TRegIniFile::onSection(const AnsiString& section, bool forWriting, Body body) {
  if (!CurrentKey()) {
    if (forWriting)
      throw ERegistryException(Format("Failed to create registry key '%s'", fileName_));
    return false;  // the file's key is missing: everything reads as empty
  }
  if (section.IsEmpty()) {
    body(static_cast<TRegistry&>(*this));
    return true;
  }
  // A second TRegistry rooted at the file's key opens the section, so this object's current key
  // stays on the file. Reading asks for KEY_READ whatever the file's access is.
  TRegistry sub(forWriting ? Access() : KEY_READ);
  sub.SetRootKey(CurrentKey());
  if (!sub.OpenKey(section, forWriting)) {
    if (forWriting)
      throw ERegistryException(Format("Failed to create registry key '%s\\%s'", fileName_, section));
    return false;
  }
  body(sub);
  sub.CloseKey();
  return true;
}

// Integer values are turned into text, so a value stored as a REG_DWORD of 5 reads as "5". The
// fallback is returned when the section or the value is missing.
AnsiString TRegIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback) {
  AnsiString result = fallback;
  onSection(section, false, [&](TRegistry& key) {
    TRegDataInfo info;
    if (!key.GetDataInfo(ident, info)) return;
    if (info.RegData == rdInteger) result = IntToStr(key.ReadInteger(ident));
    else result = key.ReadString(ident);  // raises for binary and other data
  });
  return result;
}

void TRegIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  onSection(section, true, [&](TRegistry& key) { key.WriteString(ident, value); });
}

// Accepts both a stored integer and text holding a number. Text that is not a number gives the
// fallback, while binary data raises in ReadString.
int TRegIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int fallback) {
  int result = fallback;
  onSection(section, false, [&](TRegistry& key) {
    TRegDataInfo info;
    if (!key.GetDataInfo(ident, info)) return;
    if (info.RegData == rdInteger) result = key.ReadInteger(ident);
    else result = StrToIntDef(key.ReadString(ident), fallback);
  });
  return result;
}

// Numbers are stored as text, as in an ini file, so writing over a REG_DWORD value turns it into a
// string. ReadInteger understands both forms.
void TRegIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

// Any number other than 0 is true. Text such as "yes" is not a number and gives the fallback,
// passed through as 1 or 0.
bool TRegIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback) {
  return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TRegIniFile::ReadSection(const AnsiString& section, TStrings* strings) {
  // GetValueNames clears the list as well, but it is not reached when the section is missing, and
  // old names would remain.
  strings->Clear();
  onSection(section, false, [&](TRegistry& key) { key.GetValueNames(strings); });
}

// The sections are the direct subkeys of the file's key.
void TRegIniFile::ReadSections(TStrings* strings) {
  strings->Clear();
  if (CurrentKey()) GetKeyNames(strings);
}

// Collects the names first and then reads each value through ReadString, so integers appear as
// text: a REG_DWORD Width of 640 gives "Width=640". Each read opens the section anew.
void TRegIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings) {
  strings->Clear();
  TStringList names;
  ReadSection(section, &names);
  strings->BeginUpdate();
  for (int i = 0; i < names.Count(); ++i)
    strings->Add(names.Get(i) + "=" + ReadString(section, names.Get(i), AnsiString()));
  strings->EndUpdate();
}

bool TRegIniFile::SectionExists(const AnsiString& section) {
  if (!CurrentKey()) return false;
  // An empty section stands for the file's key, which is known to be open at this point.
  return section.IsEmpty() || KeyExists(section);
}

bool TRegIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
  bool exists = false;
  onSection(section, false, [&](TRegistry& key) { exists = key.ValueExists(ident); });
  return exists;
}

void TRegIniFile::EraseSection(const AnsiString& section) {
  // Both checks protect other data. Without an open key the section name would be resolved against
  // the root key and a key outside the file deleted; an empty name stands for the file's own key.
  // The call is qualified because the two-argument DeleteKey of this class hides the inherited
  // one.
  if (CurrentKey() && !section.IsEmpty()) TRegistry::DeleteKey(section);
}

// Deletes one value, not a registry key; in ini terms the ident is the key. A missing section is
// not created, and a missing value is ignored.
void TRegIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  if (!CurrentKey()) return;
  TRegistry sub(Access());
  // Rooted at the file's key, so that opening the section leaves this object's current key where
  // it is.
  sub.SetRootKey(CurrentKey());
  if (section.IsEmpty()) {
    DeleteValue(ident);
  } else if (sub.OpenKey(section, false)) {
    sub.DeleteValue(ident);
  }
}

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile
// ---------------------------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const AnsiString& fileName, unsigned access, HKEY root)
    : TCustomIniFile(fileName), reg_(std::make_unique<TRegIniFile>(fileName, access, root)) {}

TRegistryIniFile::~TRegistryIniFile() = default;

// This and the methods below pass straight to the TRegIniFile, so code written for TCustomIniFile
// can keep its settings in the registry under the same rules for fallbacks and errors.
AnsiString TRegistryIniFile::ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) {
  return reg_->ReadString(Section, Ident, Default);
}
void TRegistryIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
  reg_->WriteString(Section, Ident, Value);
}
// Forwarded separately from ReadString so that stored integers are read directly, without a detour
// through text.
int TRegistryIniFile::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) {
  return reg_->ReadInteger(Section, Ident, Default);
}
void TRegistryIniFile::WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value) {
  reg_->WriteInteger(Section, Ident, Value);
}
void TRegistryIniFile::ReadSection(const AnsiString& Section, TStrings* Strings) { reg_->ReadSection(Section, Strings); }
void TRegistryIniFile::ReadSections(TStrings* Strings) { reg_->ReadSections(Strings); }
void TRegistryIniFile::ReadSectionValues(const AnsiString& Section, TStrings* Strings) {
  reg_->ReadSectionValues(Section, Strings);
}
bool TRegistryIniFile::SectionExists(const AnsiString& Section) { return reg_->SectionExists(Section); }
bool TRegistryIniFile::ValueExists(const AnsiString& Section, const AnsiString& Ident) {
  return reg_->ValueExists(Section, Ident);
}
void TRegistryIniFile::EraseSection(const AnsiString& Section) { reg_->EraseSection(Section); }
void TRegistryIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) { reg_->DeleteKey(Section, Ident); }
