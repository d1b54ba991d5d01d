// TVxVersionInfo over GetFileVersionInfo, VerQueryValue and VerLanguageName (the wide forms, so
// that names and texts come through whatever the system's code page).
#include "app/VxVersionInfo.h"

#include <cstring>
#include <string>

#include "classlib/core/WinApi.h"

namespace {

// Windows' wchar_t is a 16-bit UTF-16 unit, so the converted text is reinterpreted unit by unit;
// the explicit length keeps the whole text.
std::wstring wide(const AnsiString& text) {
  const UnicodeString u(text);
  return std::wstring(reinterpret_cast<const wchar_t*>(u.c_str()), static_cast<std::size_t>(u.Length()));
}

// The length is given by the caller, so the text needs no terminator.
AnsiString ansi(const wchar_t* text, std::size_t length) {
  return AnsiString(UnicodeString(std::u16string(reinterpret_cast<const char16_t*>(text), length)));
}

AnsiString programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A truncated path returns the full buffer size, so only a smaller result is complete;
    // otherwise the buffer doubles, 260 to 520 and on. A failed call returns 0 and gives an empty
    // path.
    if (n < path.size()) return ansi(path.data(), n);
    path.resize(path.size() * 2);
  }
}

// Each dword holds two parts, high word first: 0x00010002 and 0x00030004 give 1.2.3.4.
TVxVersionNumber versionNumber(std::uint32_t ms, std::uint32_t ls) {
  return {HIWORD(ms), LOWORD(ms), HIWORD(ls), LOWORD(ls)};
}

}  // namespace

void TVxVersionInfo::Publish(TPublisher<TVxVersionInfo>& p) {
  p.Property("FileName", &TVxVersionInfo::FileName, &TVxVersionInfo::SetFileName);
}

// The virtual calls made by SetFileName from here reach this class's own versions, not a derived
// class's overrides.
TVxVersionInfo::TVxVersionInfo(TComponent* owner) : TComponent(owner) { SetFileName(""); }

TVxVersionInfo::~TVxVersionInfo() = default;

void TVxVersionInfo::SetFileName(const AnsiString& name) {
  fileName_ = name;
  if (ComponentState().Contains(csDesigning)) return;
  // The empty name is replaced by the real path, which FileName then returns.
  if (fileName_.IsEmpty()) fileName_ = programPath();
  ClearProperties();
  ReadVersionInfo();
}

// Drops only the flag; ReadVersionInfo resets the other values itself.
void TVxVersionInfo::ClearProperties() { haveInfo_ = false; }

// Resets the results before the first query, so an early return leaves zeros, no translations and
// no current one. The buffers may keep old bytes, which the flag and the translation count keep
// from being read.
void TVxVersionInfo::ReadVersionInfo() {
  haveInfo_ = false;
  fixedFileInfo_ = {};
  numTranslations_ = 0;
  currentTranslation_ = -1;
  const std::wstring name = wide(fileName_);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
  if (size == 0) return;
  std::vector<std::uint8_t>& info = GetInfoBuffer(size);
  if (!GetFileVersionInfoW(name.c_str(), 0, size, info.data())) return;
  // Set as soon as the resource is loaded: one lacking the fixed part or the translation table
  // still counts as information, with zeros or no translations.
  haveInfo_ = true;

  void* fixed = nullptr;
  UINT length = 0;
  // The query returns a pointer into the info buffer. The length is checked before the copy so
  // that a shorter block is not read past its end.
  if (VerQueryValueW(info.data(), L"\\", &fixed, &length) && fixed != nullptr && length >= sizeof fixedFileInfo_)
    std::memcpy(&fixedFileInfo_, fixed, sizeof fixedFileInfo_);

  void* table = nullptr;
  length = 0;
  if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &table, &length) && table != nullptr) {
    // An entry takes four bytes, so a length of 8 gives two translations; leftover bytes are
    // dropped by the division.
    numTranslations_ = static_cast<int>(length / 4);
    std::vector<std::uint8_t>& trans = GetTransBuffer(static_cast<std::size_t>(numTranslations_) * 4);
    std::memcpy(trans.data(), table, trans.size());
  }
  // Must follow the count, against which the index is checked; an empty table leaves -1.
  SetCurrentTranslation(0);
}

// Refilling may move the storage, so pointers from earlier queries into this buffer end here. The
// fixed part and the translations are copied out and do not depend on it.
std::vector<std::uint8_t>& TVxVersionInfo::GetInfoBuffer(std::size_t size) {
  infoBuffer_.assign(size, 0);
  return infoBuffer_;
}

std::vector<std::uint8_t>& TVxVersionInfo::GetTransBuffer(std::size_t size) {
  transBuffer_.assign(size, 0);
  return transBuffer_;
}

// Needs no check of haveInfo_, because a failed read leaves the fixed part zeroed.
TVxVersionNumber TVxVersionInfo::GetFileVersionNumber() const {
  return versionNumber(fixedFileInfo_.FileVersionMS, fixedFileInfo_.FileVersionLS);
}

TVxVersionNumber TVxVersionInfo::GetProductVersionNumber() const {
  return versionNumber(fixedFileInfo_.ProductVersionMS, fixedFileInfo_.ProductVersionLS);
}

std::uint32_t TVxVersionInfo::GetFixedFileInfoItemByIdx(int index) const {
  switch (index) {
    case 0: return fixedFileInfo_.FileOS;
    case 1: return fixedFileInfo_.FileType;
    case 2: return fixedFileInfo_.FileSubtype;
    case 3: return fixedFileInfo_.FileFlagsMask;
    case 4: return fixedFileInfo_.FileFlags;
    default: return 0;
  }
}

int TVxVersionInfo::GetCurrentTranslation() const { return haveInfo_ ? currentTranslation_ : -1; }

void TVxVersionInfo::SetCurrentTranslation(int index) {
  currentTranslation_ = index >= 0 && index < numTranslations_ ? index : -1;
}

// The index must be a valid one, as nothing is checked here; both callers pass a current
// translation that is not negative. Copying the bytes avoids any alignment demand on the buffer:
// entry 1 starts at byte 4.
std::uint32_t TVxVersionInfo::translation(int index) const {
  std::uint32_t entry = 0;
  std::memcpy(&entry, transBuffer_.data() + static_cast<std::size_t>(index) * 4, sizeof entry);
  return entry;
}

// The entry 0x04E30419 gives language 0x0419 here and character set 0x04E3, that is 1251, in
// GetCharSetCode.
std::uint16_t TVxVersionInfo::GetLanguageCode() const {
  const int current = GetCurrentTranslation();
  return current < 0 ? 0 : LOWORD(translation(current));
}

std::uint16_t TVxVersionInfo::GetCharSetCode() const {
  const int current = GetCurrentTranslation();
  return current < 0 ? 0 : HIWORD(translation(current));
}

AnsiString TVxVersionInfo::GetLanguage() const {
  if (!haveInfo_) return AnsiString();
  wchar_t name[256] = {};
  const DWORD n = VerLanguageNameW(GetLanguageCode(), name, 256);
  // The count is capped at 255 so that the conversion stays within the 256-character array.
  return ansi(name, std::min<std::size_t>(n, 255));
}

AnsiString TVxVersionInfo::GetCharSet() const {
  struct Name {
    std::uint16_t code;
    const char* name;
  };
  static constexpr Name names[] = {
      {0, "7-bit ASCII"},
      {932, "Windows, Japan (Shift - JIS X-0208)"},
      {949, "Windows, Korea (Shift - KSC 5601)"},
      {950, "Windows, Taiwan (GB5)"},
      {1200, "Unicode"},
      {1250, "Windows, Latin-2 (Eastern European)"},
      {1251, "Windows, Cyrillic"},
      {1252, "Windows, Multilingual"},
      {1253, "Windows, Greek"},
      {1254, "Windows, Turkish"},
      {1255, "Windows, Hebrew"},
      {1256, "Windows, Arabic"},
  };
  if (!haveInfo_) return AnsiString();
  const std::uint16_t code = GetCharSetCode();
  for (const Name& n : names)
    if (n.code == code) return n.name;
  return AnsiString();
}

AnsiString TVxVersionInfo::GetTransStr() const {
  if (GetCurrentTranslation() < 0) return AnsiString();
  // Each code is padded to four hexadecimal digits, as the string tables in the resource are keyed
  // by these eight digits.
  return Format("%4.4x%4.4x", GetLanguageCode(), GetCharSetCode());
}

AnsiString TVxVersionInfo::GetStringFileInfo(const AnsiString& name) const {
  const AnsiString translation = GetTransStr();
  if (!haveInfo_ || translation.IsEmpty()) return AnsiString();
  // The path runs from the root through the translation's table to the entry, so the same name can
  // give another text after SetCurrentTranslation.
  const std::wstring path = wide("\\StringFileInfo\\" + translation + "\\" + name);
  void* value = nullptr;
  UINT length = 0;
  // The buffer is the component's own; the query only finds a place in it.
  auto* info = const_cast<std::uint8_t*>(infoBuffer_.data());
  if (!VerQueryValueW(info, path.c_str(), &value, &length) || value == nullptr) return AnsiString();
  const auto* text = static_cast<const wchar_t*>(value);
  // Stops at the first null within the reported length, so the terminator and anything after it
  // stay out of the result.
  return ansi(text, wcsnlen(text, length));
}

AnsiString TVxVersionInfo::GetStringFileInfoByIdx(int index) const {
  static constexpr const char* names[] = {"Comments",         "CompanyName",  "FileDescription", "FileVersion",
                                          "InternalName",     "LegalCopyright", "LegalTrademarks", "OriginalFileName",
                                          "PrivateBuild",     "ProductName",  "ProductVersion",  "SpecialBuild"};
  if (index < 0 || index >= static_cast<int>(std::size(names))) return AnsiString();
  return GetStringFileInfo(names[index]);
}
