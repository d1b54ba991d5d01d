// The Windows registry: TRegistry (keys and typed values), TRegIniFile (sections and keys of an
// INI file kept as subkeys and values) and TRegistryIniFile (the same as a TCustomIniFile).
//
// Names and string values are Windows-1251 AnsiStrings, passed to the wide (W) registry functions
// after conversion, so Cyrillic names and texts are stored as the characters they are.
//
// Keys. OpenKey("\\Software\\Kestrum", ...) names a key from the root key; a name without the
// leading backslash is relative to the key that is open (the root key when none is). Reading never
// creates a key: OpenKeyReadOnly, KeyExists, ValueExists and every read of TRegIniFile leave a
// missing key missing. Only OpenKey(key, true), CreateKey and the writers of TRegIniFile create.
//
// Typed values of TRegistry: strings are REG_SZ (REG_EXPAND_SZ with WriteExpandString), integers
// and booleans REG_DWORD, floats an 8-byte REG_BINARY. Reading a value of another type, or a
// missing value other than a string, raises ERegistryException naming the value and the types.
// ReadString of a missing value gives an empty text (ValueExists tells the two apart).
//
// TRegIniFile keeps every value as text, as an INI file would: WriteInteger and WriteBool write
// REG_SZ decimal text ("1"/"0" for booleans). Its readers also take REG_DWORD values (as their
// number, or its decimal text for ReadString); a missing key or value, or text that is no number,
// reads as the default. A binary value raises ERegistryException.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/IniFiles.h"

#include <cstdint>
#include <memory>

// The registry key handle, declared as <windows.h> declares it.
struct HKEY__;
typedef struct HKEY__* HKEY;

KESTRUM_EXCEPTION_CLASS(ERegistryException, Exception);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;  // bytes (strings: with their terminating zero)
};

struct TRegKeyInfo {
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;  // characters
  int NumValues = 0;
  int MaxValueLen = 0;   // characters
  int MaxDataLen = 0;    // bytes
};

// Access masks of the registry (the Windows values), for code that does not include <windows.h>.
inline constexpr unsigned kRegKeyRead = 0x20019;       // KEY_READ
inline constexpr unsigned kRegKeyAllAccess = 0xF003F;  // KEY_ALL_ACCESS

class TRegistry : public TObject {
public:
  // Root HKEY_CURRENT_USER, no key open.
  explicit TRegistry(unsigned access = kRegKeyAllAccess);
  ~TRegistry() override;

  // Changing the root closes the open key.
  HKEY RootKey() const { return rootKey_; }
  void SetRootKey(HKEY root);
  HKEY CurrentKey() const { return currentKey_; }
  // The open key's path below the root, without a leading backslash ("" when none is open).
  const AnsiString& CurrentPath() const { return currentPath_; }
  // The access OpenKey asks for.
  unsigned Access() const { return access_; }
  void SetAccess(unsigned access) { access_ = access; }
  // Without LazyWrite, CloseKey flushes the key to the disk (RegFlushKey). On by default.
  bool LazyWrite() const { return lazyWrite_; }
  void SetLazyWrite(bool lazyWrite) { lazyWrite_ = lazyWrite; }

  // Opens key with Access (creating it and the keys above it when canCreate); the previous key
  // is closed on success and stays open on failure. Returns whether the key is open.
  bool OpenKey(const AnsiString& key, bool canCreate);
  // Opens key for reading (KEY_READ) without creating it; Access stays as it is.
  bool OpenKeyReadOnly(const AnsiString& key);
  void CloseKey();
  bool CreateKey(const AnsiString& key);
  // Deletes key with its subkeys and values.
  bool DeleteKey(const AnsiString& key);
  bool KeyExists(const AnsiString& key);
  bool HasSubKeys();
  bool GetKeyInfo(TRegKeyInfo& info);
  // Subkey and value names of the open key (the list is cleared first).
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);

  // Values of the open key ("" names the key's default value).
  bool ValueExists(const AnsiString& name);
  bool DeleteValue(const AnsiString& name);
  bool GetDataInfo(const AnsiString& name, TRegDataInfo& info);
  TRegDataType GetDataType(const AnsiString& name);  // rdUnknown when missing
  int GetDataSize(const AnsiString& name);            // -1 when missing

  AnsiString ReadString(const AnsiString& name);
  UnicodeString ReadWideString(const AnsiString& name);
  void WriteString(const AnsiString& name, const AnsiString& value);
  void WriteWideString(const AnsiString& name, const UnicodeString& value);
  void WriteExpandString(const AnsiString& name, const AnsiString& value);
  int ReadInteger(const AnsiString& name);
  void WriteInteger(const AnsiString& name, int value);
  bool ReadBool(const AnsiString& name);
  void WriteBool(const AnsiString& name, bool value);
  double ReadFloat(const AnsiString& name);
  void WriteFloat(const AnsiString& name, double value);
  // Copies the value's bytes into buffer and returns their number; a value larger than size
  // raises ERegistryException.
  int ReadBinaryData(const AnsiString& name, void* buffer, int size);
  void WriteBinaryData(const AnsiString& name, const void* buffer, int size);

protected:
  // The open key, or ERegistryException "No registry key is open".
  HKEY requireKey(const AnsiString& forValue);
  // Opens the subkey of the open key (or of the root) named key; null when it cannot.
  HKEY openSubKey(const AnsiString& key, unsigned access, bool create);
  // The key a relative or absolute name starts from, and the name without its leading backslash.
  HKEY baseKeyOf(const AnsiString& key, AnsiString& relative) const;

private:
  struct RawValue;
  void enumNames(bool keys, TStrings* strings);
  bool readRaw(const AnsiString& name, RawValue& value);
  void writeRaw(const AnsiString& name, unsigned long type, const void* data, int size);

  HKEY rootKey_;
  HKEY currentKey_ = nullptr;
  AnsiString currentPath_;
  unsigned access_;
  bool lazyWrite_ = true;
};

// Sections (subkeys of the file's key; "" the key itself) holding keys (values). Created on
// fileName below root (null: HKEY_CURRENT_USER). With an access that allows writing, the key is
// created; with a read-only access (KEY_READ) it is only opened, and a missing key reads as empty.
class TRegIniFile : public TRegistry {
public:
  explicit TRegIniFile(const AnsiString& fileName, unsigned access = kRegKeyAllAccess, HKEY root = nullptr);

  const AnsiString& FileName() const { return fileName_; }

  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback);
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int fallback);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);

  // Value names of a section, section names, "name=value" lines of a section (cleared first).
  void ReadSection(const AnsiString& section, TStrings* strings);
  void ReadSections(TStrings* strings);
  void ReadSectionValues(const AnsiString& section, TStrings* strings);
  bool SectionExists(const AnsiString& section);
  bool ValueExists(const AnsiString& section, const AnsiString& ident);
  void EraseSection(const AnsiString& section);
  void DeleteKey(const AnsiString& section, const AnsiString& ident);

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::ValueExists;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

private:
  // Runs body on the section's key (opened for reading or created for writing); returns false
  // without calling it when a section to read is missing.
  template <class Body>
  bool onSection(const AnsiString& section, bool forWriting, Body body);

  AnsiString fileName_;
};

// A TRegIniFile as a TCustomIniFile, for code written against the INI-file interface.
class TRegistryIniFile : public TCustomIniFile {
public:
  explicit TRegistryIniFile(const AnsiString& fileName, unsigned access = kRegKeyAllAccess, HKEY root = nullptr);
  ~TRegistryIniFile() override;

  TRegIniFile* RegIniFile() const { return reg_.get(); }

  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) override;
  void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) override;
  int ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) override;
  void WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value) override;
  void ReadSection(const AnsiString& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const AnsiString& Section, TStrings* Strings) override;
  bool SectionExists(const AnsiString& Section) override;
  bool ValueExists(const AnsiString& Section, const AnsiString& Ident) override;
  void EraseSection(const AnsiString& Section) override;
  void DeleteKey(const AnsiString& Section, const AnsiString& Ident) override;
  // The registry writes through; nothing is pending.
  void UpdateFile() override {}

private:
  std::unique_ptr<TRegIniFile> reg_;
};
