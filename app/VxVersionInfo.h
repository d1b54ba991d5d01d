// TVxVersionInfo: the version information of a file (the program's own by default): its fixed
// part, its translations and its string entries, read through the Windows version services.
// Windows build only.
//
//   VxVersionInfo->SetFileName("");                       // the program's own file
//   if (VxVersionInfo->HaveInfo()) v = VxVersionInfo->GetFileVersionNumber();   // 1.0.0.0
//   VxVersionInfo->GetStringFileInfo("FileDescription");  // in the current translation
//
// A file without version information (or none at all) leaves HaveInfo false; every getter then
// gives zeros, -1 or an empty text, and nothing is reported. Texts are Windows-1251, converted
// from the resource's UTF-16 whatever the system's code page.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"

// A version as four parts: the high and low words of the most significant dword, then of the
// least significant one.
struct TVxVersionNumber {
  std::uint16_t V1 = 0;
  std::uint16_t V2 = 0;
  std::uint16_t V3 = 0;
  std::uint16_t V4 = 0;
};

// The fixed part of a version resource (the 52-byte VS_FIXEDFILEINFO).
struct TVxFixedFileInfo {
  std::uint32_t Signature;
  std::uint32_t StrucVersion;
  std::uint32_t FileVersionMS;
  std::uint32_t FileVersionLS;
  std::uint32_t ProductVersionMS;
  std::uint32_t ProductVersionLS;
  std::uint32_t FileFlagsMask;
  std::uint32_t FileFlags;
  std::uint32_t FileOS;
  std::uint32_t FileType;
  std::uint32_t FileSubtype;
  std::uint32_t FileDateMS;
  std::uint32_t FileDateLS;
};
static_assert(sizeof(TVxFixedFileInfo) == 52);

class TVxVersionInfo : public TComponent {
  KESTRUM_CLASS(TVxVersionInfo, TComponent)

public:
  // Examines the program's own file.
  explicit TVxVersionInfo(TComponent* owner);
  ~TVxVersionInfo() override;

  const AnsiString& FileName() const { return fileName_; }
  // Stores the name and, unless the component is being designed, reads that file's information
  // (an empty name: the program's own file).
  void SetFileName(const AnsiString& name);

  bool HaveInfo() const { return haveInfo_; }
  int NumTranslations() const { return numTranslations_; }

  // Zeros without information.
  TVxVersionNumber GetFileVersionNumber() const;
  TVxVersionNumber GetProductVersionNumber() const;
  // 0: file OS, 1: file type, 2: file subtype, 3: file-flags mask, 4: file flags; other: 0.
  std::uint32_t GetFixedFileInfoItemByIdx(int index) const;

  // The translation the strings are read in: -1 for none (and without information).
  int GetCurrentTranslation() const;
  // index when 0 <= index < NumTranslations, else -1.
  void SetCurrentTranslation(int index);
  // The current translation's language and character-set codes; 0 without one.
  std::uint16_t GetLanguageCode() const;
  std::uint16_t GetCharSetCode() const;
  // The language's name as the system gives it; empty without information.
  AnsiString GetLanguage() const;
  // The character set's name from the table of twelve; empty for another code or without information.
  AnsiString GetCharSet() const;
  // "%4.4x%4.4x" of the language and character-set codes; empty without a current translation.
  AnsiString GetTransStr() const;
  // The string entry of that name in the current translation; empty when there is none.
  AnsiString GetStringFileInfo(const AnsiString& name) const;
  // The string entry of standard name 0-11: "Comments", "CompanyName", "FileDescription",
  // "FileVersion", "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFileName",
  // "PrivateBuild", "ProductName", "ProductVersion", "SpecialBuild"; empty for another index.
  AnsiString GetStringFileInfoByIdx(int index) const;

protected:
  virtual void ClearProperties();
  virtual void ReadVersionInfo();
  // Replace the buffer by one of size bytes.
  std::vector<std::uint8_t>& GetInfoBuffer(std::size_t size);
  std::vector<std::uint8_t>& GetTransBuffer(std::size_t size);

private:
  std::uint32_t translation(int index) const;

  AnsiString fileName_;
  bool haveInfo_ = false;
  int numTranslations_ = 0;
  int currentTranslation_ = -1;
  TVxFixedFileInfo fixedFileInfo_{};
  std::vector<std::uint8_t> infoBuffer_;   // the whole version resource
  std::vector<std::uint8_t> transBuffer_;  // u32 entries: low word language, high word character set
};
