// The settings store (TKWOIniCtrl): one API of sections, keys, typed values, string lists and
// whole objects over an INI file, the registry or an INI image held in memory, with optional
// per-user sections and optional scrambling of string values.
//
// Each call resolves its back end afresh: an INI file object on GetIniName, a registry object on
// the root and GetRegPath (opened for reading by reads and existence queries, so that they never
// create a key, and created by writes), or the live memory store. A write to the INI file
// replaces it in one step after the whole change (a list with its erased section included), so it
// is never left half-written; a file that exists but cannot be read is not replaced (EFOpenError).
//
// Typed values travel as text: a stored text that does not convert back raises EConvertError; a
// caller that loads a whole section catches it per value. A scrambled value (icmKey) whose bytes a
// back end cannot keep (a zero byte or a line break) is refused with EIniFileException rather
// than stored damaged; icmTextKey stores printable text.
#pragma once

#include "classlib/core/DateTime.h"
#include "classlib/core/IniFiles.h"
#include "classlib/core/Types.h"
#include "components/runtime/KWOObject.h"
#include "components/runtime/KWOShell.h"
#include "components/runtime/KWOStrings.h"

#include <cstdint>
#include <functional>
#include <memory>

KESTRUM_ENUM(TKWOIniTarget, itIniFile, itRegistry, itAuto, itMemIniFile)
KESTRUM_ENUM(TKWORegRootKey, rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData)
KESTRUM_ENUM(TKWOIniCryptMode, icmKey, icmTextKey, icmCustom)
KESTRUM_ENUM(TKWOIniUse, ioUseLink, ioUseGlobal, ioNone)

class TKWOIniCtrl;
using TKWOIniCryptEvent = TClosure<void(TObject* Sender, AnsiString& Data)>;
using TKWOIniCtrlEvent = TClosure<void(TObject* Sender, TKWOIniCtrl* IniCtrl, const AnsiString& Section)>;

inline constexpr const char* IDS_ROOT = "#ROOT";
inline constexpr const char* IDS_COMMON = "Common";

// The registry root handle of a root key (0x80000000..0x80000003, 0x80000005, 0x80000006).
std::uint32_t KWOGetRootKey(TKWORegRootKey root);

// The memory back end: an INI image that is written to its file only by UpdateFile (never on
// destruction).
class TKWOMemIniFile : public TMemIniFile {
public:
  explicit TKWOMemIniFile(const AnsiString& fileName) : TMemIniFile(fileName) {}
  ~TKWOMemIniFile() override { Clear(); }
  // Replaces the first line "[old]" (compared case-insensitively) by "[new]"; nothing when absent.
  void RenameSection(const AnsiString& oldName, const AnsiString& newName);
  // Cuts comments (from commentMarker on) and trims names, and values when trimValues.
  void Normalize(const AnsiString& commentMarker, bool trimValues);
  // Replaces the whole content by the lines of the stream.
  void LoadFromStream(TStream* stream);
};

// The registry back end, made by the Windows build (KWOIniCtrlWindows.cpp); tests may install one
// of their own. forWriting opens the key with full access and creates it; otherwise it is only
// opened for reading, and a missing key reads as empty.
using TKWORegistryFactory = std::unique_ptr<TCustomIniFile> (*)(TKWORegRootKey root, const AnsiString& path,
                                                               bool forWriting);
TKWORegistryFactory KWOSetRegistryFactory(TKWORegistryFactory factory);

// Its settings are published, so that a form file places a store and sets them (Section, the
// active target and the memory store are not).
class TKWOIniCtrl : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOIniCtrl, TKWOCustomComponent)

public:
  explicit TKWOIniCtrl(TComponent* owner);
  ~TKWOIniCtrl() override;

  // ---- properties ----
  bool Common = true;
  bool NetUser() const { return netUser_; }
  void SetNetUser(bool value);
  AnsiString User;
  const AnsiString& IniFile() const { return iniFile_; }
  // A name without extension gets ".INI"; a live memory store takes the name without reloading.
  void SetIniFile(const AnsiString& name);
  TKWOPathPrefix IniPrefix = ppWindows;
  TKWORegRootKey RegRoot = rpCurrentUser;
  AnsiString RegPath;
  bool AlphaCounter() const { return alphaCounter_; }
  void SetAlphaCounter(bool value);
  std::uint8_t MaxEntries() const { return maxEntries_; }
  void SetMaxEntries(std::uint8_t value);
  TKWOIniTarget Target() const { return target_; }
  TKWOIniTarget ActiveTarget() const { return activeTarget_; }
  void SetTarget(TKWOIniTarget value);
  std::uint16_t EncKey = 48213;
  bool Encoded = false;
  TKWOIniCryptMode CryptMode = icmKey;
  TKWOIniCryptEvent OnEncodeString;
  TKWOIniCryptEvent OnDecodeString;

  // The last section resolved.
  const AnsiString& Section() const { return section_; }
  void SetSection(const AnsiString& name) { GetSectionName(name); }
  // The memory store while the memory target is active, else null.
  TKWOMemIniFile* MemIniFile() const { return mem_.get(); }

  // ---- names ----
  virtual AnsiString GetNetUserName();
  AnsiString GetCounterIdent(int index) const;
  AnsiString GetIniName();
  AnsiString GetRegPath();
  AnsiString GetSectionName(const AnsiString& section);

  // ---- values ----
  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback);
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int fallback);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool fallback);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
  double ReadFloat(const AnsiString& section, const AnsiString& ident, double fallback);
  void WriteFloat(const AnsiString& section, const AnsiString& ident, double value);
  TDateTime ReadDate(const AnsiString& section, const AnsiString& ident, TDateTime fallback);
  void WriteDate(const AnsiString& section, const AnsiString& ident, TDateTime value);
  TDateTime ReadTime(const AnsiString& section, const AnsiString& ident, TDateTime fallback);
  void WriteTime(const AnsiString& section, const AnsiString& ident, TDateTime value);
  TDateTime ReadDateTime(const AnsiString& section, const AnsiString& ident, TDateTime fallback);
  void WriteDateTime(const AnsiString& section, const AnsiString& ident, TDateTime value);
  TColor ReadColor(const AnsiString& section, const AnsiString& ident, TColor fallback);
  void WriteColor(const AnsiString& section, const AnsiString& ident, TColor value);
  // Leaves font as it is when there is no value; whether one was found.
  bool ReadFont(const AnsiString& section, const AnsiString& ident, TKWOFontText& font);
  void WriteFont(const AnsiString& section, const AnsiString& ident, const TKWOFontText& font);
  TPoint ReadPoint(const AnsiString& section, const AnsiString& ident, const TPoint& fallback);
  void WritePoint(const AnsiString& section, const AnsiString& ident, const TPoint& value);
  TRect ReadRect(const AnsiString& section, const AnsiString& ident, const TRect& fallback);
  void WriteRect(const AnsiString& section, const AnsiString& ident, const TRect& value);

  // ---- lists: the whole section, keys ident + counter, at most max entries (and never more
  // than 26 letters with AlphaCounter), no gaps ----
  void ReadStrings(const AnsiString& section, const AnsiString& ident, TStrings* list);
  void WriteStrings(const AnsiString& section, const AnsiString& ident, TStrings* list);
  void ReadStringsExt(const AnsiString& section, const AnsiString& ident, TStrings* list, int max);
  void WriteStringsExt(const AnsiString& section, const AnsiString& ident, TStrings* list, int max);
  // name=value lines, the section name used as given.
  void ReadColorList(const AnsiString& section, TStrings* list);
  void WriteColorList(const AnsiString& section, TStrings* list);

  // ---- objects: published properties, always in the registry ----
  void ReadObject(const AnsiString& section, TObject* object);
  void WriteObject(const AnsiString& section, TObject* object);

  // ---- sections ----
  void ReadSection(const AnsiString& section, TStrings* list);
  void ReadSections(TStrings* list);
  void ReadSectionValues(const AnsiString& section, TStrings* list);
  bool SectionExists(const AnsiString& section);
  bool ValueExists(const AnsiString& section, const AnsiString& ident);
  void EraseSection(const AnsiString& section);
  void DeleteKey(const AnsiString& section, const AnsiString& ident);

  // ---- memory target ----
  // Rebuilds the store from its file / writes it to its file / empties it.
  void Load();
  void Save();
  void Clear();

protected:
  virtual AnsiString DoEncode(const AnsiString& value);
  virtual AnsiString DoDecode(const AnsiString& value);

private:
  // The back end of one call; null for the memory target without a store.
  struct BackEnd;
  BackEnd open(bool forWriting);
  // Applies a change to the back end of one write: an INI file is replaced once, after the whole
  // change, and only when it changed; nothing for the memory target without a store.
  void change(const std::function<void(TCustomIniFile& ini)>& apply);
  // The text stored for a value: scrambled when Encoded; EIniFileException when the scrambled
  // bytes would not survive the back end.
  AnsiString storedText(const AnsiString& ident, const AnsiString& value);
  // The entries a list may have: max, and at most 26 (A..Z) with AlphaCounter.
  int listLength(int max) const;
  AnsiString readText(const AnsiString& section, const AnsiString& ident, const AnsiString& fallback);
  void writeText(const AnsiString& section, const AnsiString& ident, const AnsiString& value);

  bool netUser_ = false;
  AnsiString iniFile_;
  AnsiString section_;
  bool alphaCounter_ = false;
  std::uint8_t maxEntries_ = 16;
  TKWOIniTarget target_ = itAuto;
  TKWOIniTarget activeTarget_ = itRegistry;
  std::unique_ptr<TKWOMemIniFile> mem_;
};

// An object's published properties in an INI object, each under its name: integers, characters,
// enumerations and sets as integers, floats and strings as text. Saving skips what is not stored
// and deletes the key of a value at its default (0 for floats, empty for strings), so that an
// older saved value does not come back. Loading reads each with its current value as default; a
// stored number that is no value of its property's type (an enumeration without that value, a
// set with unknown elements) leaves the property as it is.
void KWOSaveObjectProperties(TCustomIniFile* ini, const AnsiString& section, TObject* object);
void KWOLoadObjectProperties(TCustomIniFile* ini, const AnsiString& section, TObject* object);
