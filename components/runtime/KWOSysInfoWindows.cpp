// System information over Windows.
#include "components/runtime/KWOSysInfo.h"

#include "classlib/core/WinApi.h"
#include "components/runtime/KWOShell.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <shellapi.h>

#include <intrin.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Answers the system queries through Win32 calls, asking afresh each time and keeping no cache, so
// two related figures may come from slightly different moments. Small helpers fetch the version
// record, the memory status, registry text and display capabilities, and the public functions pick
// one value from them. The registry and free-resource helpers also read the global flags, so
// KWOSIApplyClassification must have run before their answers fit the system. GetSystemInfoString
// sits on top and turns a requested kind into text by calling the other queries.
bool versionInfo(OSVERSIONINFOEXA& info) {
  std::memset(&info, 0, sizeof info);
  // GetVersionExA tells the extended record from the plain one by this size and fails on a size it
  // does not know.
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
}
#pragma GCC diagnostic pop

// memoryStatus hands our record straight to the system call, which writes the platform's layout
// into it, so the sizes have to agree.
static_assert(sizeof(TMemoryStatusEx) == sizeof(MEMORYSTATUSEX));

TMemoryStatusEx memoryStatus() {
  // The extended call, bound by name at each call, wherever it exists: the plain one stops near
  // 4 GB.
  using StatusEx = BOOL(WINAPI*)(TMemoryStatusEx*);
  // The record starts with dwLength already 64, which the extended call requires before it fills
  // anything.
  TMemoryStatusEx status;
  const auto statusEx = reinterpret_cast<StatusEx>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GlobalMemoryStatusEx")));
  if (statusEx) {
    // A failed call resets the record, so every memory query then reports 0.
    if (!statusEx(&status)) status = TMemoryStatusEx();
    return status;
  }
  MEMORYSTATUS plain{};
  plain.dwLength = sizeof plain;
  GlobalMemoryStatus(&plain);
  // The plain record has no extended-virtual field, so ullAvailExtendedVirtual keeps its 0 on this
  // path.
  status.dwMemoryLoad = plain.dwMemoryLoad;
  status.ullTotalPhys = plain.dwTotalPhys;
  status.ullAvailPhys = plain.dwAvailPhys;
  status.ullTotalPageFile = plain.dwTotalPageFile;
  status.ullAvailPageFile = plain.dwAvailPageFile;
  status.ullTotalVirtual = plain.dwTotalVirtual;
  status.ullAvailVirtual = plain.dwAvailVirtual;
  return status;
}

AnsiString registryText(const wchar_t* name) {
  // The NT family keeps the registration values under its own key. The choice rests on the global
  // flag, which is false until the classification has been applied.
  const wchar_t* key = KWOSIWindowsNT ? L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
                                       : L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return "(Unknown)";
  wchar_t text[512] = {};
  // Registry text need not end in a zero. Offering 1022 of the 1024 bytes keeps the last element
  // zero; a longer value makes the query fail and the result stays empty.
  DWORD size = sizeof text - sizeof(wchar_t);
  DWORD type = 0;
  AnsiString result;
  if (RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    result = KWOWideText(text, std::size(text));
  RegCloseKey(handle);
  return result;
}

// Opens and deletes a display context on each call. Without a context the answer is 0, which makes
// the colour depth 0 and StretchBlt count as not possible.
int displayCaps(int index) {
  HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  if (!dc) return 0;
  const int value = GetDeviceCaps(dc, index);
  DeleteDC(dc);
  return value;
}

// The low bit of GetKeyState is the toggle state; the high bit would tell whether the key is held
// down.
bool keyToggled(int key) { return (GetKeyState(key) & 1) != 0; }

}  // namespace

// Reads into a local record first, so a failure leaves v as it was. From Windows 8.1 on, the
// version GetVersionExA reports depends on the program's manifest: without an entry for the newer
// system it reports 6.2.
bool KWOGetOSVersionInfoEx(TKWOOSVersion& v) {
  OSVERSIONINFOEXA info;
  if (!versionInfo(info)) return false;
  v.PlatformId = info.dwPlatformId;
  v.Major = info.dwMajorVersion;
  v.Minor = info.dwMinorVersion;
  v.Build = info.dwBuildNumber;
  v.ServicePack = AnsiString(info.szCSDVersion);
  v.SuiteMask = info.wSuiteMask;
  v.ProductType = info.wProductType;
  // The version record carries neither indicator, so both come from system metrics.
  // KWOClassifySystem uses them to tell the XP editions apart.
  v.TabletPC = GetSystemMetrics(SM_TABLETPC) != 0;
  v.MediaCenter = GetSystemMetrics(SM_MEDIACENTER) != 0;
  return true;
}

AnsiString KWOSIUserName() {
  wchar_t name[257] = {};
  DWORD size = 256;
  return GetUserNameW(name, &size) ? KWOWideText(name) : AnsiString("(Unknown)");
}

AnsiString KWOSIComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &size) ? KWOWideText(name) : AnsiString("(Unknown)");
}

// Total depth is bits per plane times planes, for example 32 * 1 = 32.
std::uint8_t KWOSIColorDepth() { return static_cast<std::uint8_t>(displayCaps(BITSPIXEL) * displayCaps(PLANES)); }
bool KWOSIStretchBltPossible() { return (displayCaps(RASTERCAPS) & RC_STRETCHBLT) != 0; }

bool KWOSIFontSmoothing() {
  BOOL on = FALSE;
  return SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &on, 0) && on;
}

int KWOSIScreenSaverDelay() {
  int seconds = 0;
  // The system gives seconds and the result is whole minutes: 90 seconds gives 1, and anything
  // under a minute gives 0, the same as a failed call.
  return SystemParametersInfoW(SPI_GETSCREENSAVETIMEOUT, 0, &seconds, 0) ? seconds / 60 : 0;
}

bool KWOSINumLock() { return keyToggled(VK_NUMLOCK); }
bool KWOSICapsLock() { return keyToggled(VK_CAPITAL); }
bool KWOSIScrollLock() { return keyToggled(VK_SCROLL); }

namespace {

// One field of the extended version record; 0 when it cannot be read.
std::uint32_t versionField(std::uint32_t TKWOOSVersion::*field) {
  TKWOOSVersion v;
  return KWOGetOSVersionInfoEx(v) ? v.*field : 0;
}

}  // namespace

std::uint32_t KWOSIMajorVersionNr() { return versionField(&TKWOOSVersion::Major); }
std::uint32_t KWOSIMinorVersionNr() { return versionField(&TKWOOSVersion::Minor); }
std::uint32_t KWOSIBuildNr() { return versionField(&TKWOOSVersion::Build); }
std::uint32_t KWOSIVIPlatformID() { return versionField(&TKWOOSVersion::PlatformId); }
// ProductType is a byte, which versionField's pointer to a 32-bit member cannot address, so the
// record is read here. The 0 on failure lies outside the 1 to 3 the system reports.
std::uint32_t KWOSIProductType() {
  TKWOOSVersion v;
  return KWOGetOSVersionInfoEx(v) ? v.ProductType : 0;
}
std::uint32_t KWOSIPlatformID() { return KWOSIVIPlatformID(); }
// Returns the service pack text, such as "Service Pack 3", not the version numbers;
// KWOSIVersionStr gives those.
AnsiString KWOSIVersionString() {
  TKWOOSVersion v;
  return KWOGetOSVersionInfoEx(v) ? v.ServicePack : AnsiString();
}
AnsiString KWOSIVersionStr() {
  return Format("%d.%d", static_cast<int>(KWOSIMajorVersionNr()), static_cast<int>(KWOSIMinorVersionNr()));
}
double KWOSIVersionNr() { return KWOSIVersionNrOf(KWOSIMajorVersionNr(), KWOSIMinorVersionNr()); }
bool KWOSIOLDWindowsNT() { return KWOSIWindowsNT && KWOSIMajorVersionNr() < 4; }

// The load is a percentage from 0 to 100, so it fits a byte.
std::uint8_t KWOSIMemLoaded() { return static_cast<std::uint8_t>(memoryStatus().dwMemoryLoad); }
std::int64_t KWOSIMemTotal() { return static_cast<std::int64_t>(memoryStatus().ullTotalPhys); }
std::int64_t KWOSIMemFree() { return static_cast<std::int64_t>(memoryStatus().ullAvailPhys); }
// The page-file total is the system's commit limit, which includes physical memory, and not the
// size of the page file on disk.
std::int64_t KWOSIMemPageTotal() { return static_cast<std::int64_t>(memoryStatus().ullTotalPageFile); }
std::int64_t KWOSIMemPageFree() { return static_cast<std::int64_t>(memoryStatus().ullAvailPageFile); }
std::int64_t KWOSIMemVirtTotal() { return static_cast<std::int64_t>(memoryStatus().ullTotalVirtual); }
std::int64_t KWOSIMemVirtFree() { return static_cast<std::int64_t>(memoryStatus().ullAvailVirtual); }
std::int64_t KWOSIMemVirtExtended() { return static_cast<std::int64_t>(memoryStatus().ullAvailExtendedVirtual); }

std::uint8_t KWOSIProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  // Clamped before the cast, since 256 would otherwise wrap to 0 in a byte.
  return static_cast<std::uint8_t>(std::min<DWORD>(info.dwNumberOfProcessors, 255));
}

AnsiString KWOSIProcessorTypeStr() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return KWOSIProcessorTypeName(info.dwProcessorType);
}

namespace {

// Free resources exist only on the 9x family, in a library loaded from the system folder there;
// everywhere else the answer is 100.
int freeResources(int kind) {
  // Before the classification is applied all these flags are false, so the answer is 100 then too.
  if (KWOSIWindowsNT || !(KWOSIWindows95 || KWOSIWindows98 || KWOSIWindowsME)) return 100;
  HMODULE module = KWOLoadSystemLibrary(L"RSRC32.DLL");
  if (!module) return 100;
  using Proc = WORD(WINAPI*)(WORD);
  // The exported name is the decorated stdcall form; @4 is the argument size in bytes, as a WORD
  // takes a full 4-byte stack slot.
  auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, "_MyGetFreeSystemResources32@4")));
  const int value = proc ? proc(static_cast<WORD>(kind)) : 100;
  // The library may go only after the call, because proc points into it.
  FreeLibrary(module);
  return value;
}

}  // namespace

int KWOSIFreeSysRes() { return freeResources(0); }
int KWOSIFreeGDIRes() { return freeResources(1); }
int KWOSIFreeUserRes() { return freeResources(2); }

void KWOSIDriveInfo(const AnsiString& path, TKWODriveInfo& info) {
  info = TKWODriveInfo{};
  // SubString counts from 1, so "c:\work" becomes the root "C:\".
  const AnsiString root = path.SubString(1, 3).UpperCase();
  const UnicodeString wideRoot(root);
  info.DriveType = GetDriveTypeW(wideRoot.c_bstr());
  // Types 0 (unknown) and 1 (no root directory) have nothing to measure, so the sizes stay 0.
  if (info.DriveType <= 1) return;
  ULARGE_INTEGER freeBytes{}, totalBytes{};
  // The free figure is what the calling user may use, so disk quotas can make it smaller than the
  // free space of the whole volume.
  if (GetDiskFreeSpaceExW(wideRoot.c_bstr(), &freeBytes, &totalBytes, nullptr)) {
    info.FreeBytes = static_cast<std::int64_t>(freeBytes.QuadPart);
    info.TotalBytes = static_cast<std::int64_t>(totalBytes.QuadPart);
  }
  // The second call is there only for the sector geometry, which the first does not report; its
  // cluster counts are ignored.
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  if (GetDiskFreeSpaceW(wideRoot.c_bstr(), &sectors, &bytes, &freeClusters, &clusters)) {
    info.SectorsPerCluster = sectors;
    info.BytesPerSector = bytes;
  }
}

void KWOSIDriveList(TStrings* list) {
  list->Clear();
  char buffer[255] = {};
  const DWORD n = GetLogicalDriveStringsA(254, buffer);
  // A result above 254 is the size needed and means that nothing usable was written. Twenty-six
  // roots of 4 characters each take 104, so the buffer suffices.
  if (n == 0 || n > 254) return;
  // The roots lie one after another, each ended by a zero, and an empty entry closes the list; the
  // step of length + 1 skips each zero.
  for (const char* p = buffer; *p; p += std::strlen(p) + 1) list->Add(AnsiString(p, std::min<int>(3, static_cast<int>(std::strlen(p)))));
}

AnsiString KWOSIDriveTypeStr(const AnsiString& path) {
  return KWOSIDriveTypeName(GetDriveTypeW(UnicodeString(path.SubString(1, 3)).c_bstr()));
}

AnsiString KWOSITempPath() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH, path);
  // A result above MAX_PATH is the required size, not a length written, so it counts as failure.
  return n > 0 && n <= MAX_PATH ? KWOWideText(path, n) : AnsiString();
}

AnsiString KWOSITempFile(const AnsiString& prefix) {
  wchar_t name[MAX_PATH] = {};
  const UnicodeString dir(KWOSITempPath());
  const UnicodeString pre(prefix);
  // With 0 as the unique number the system picks a free name and also creates the empty file, so
  // the caller has a file to delete. At most three characters of the prefix are used.
  return GetTempFileNameW(dir.c_bstr(), pre.c_bstr(), 0, name) ? KWOWideText(name) : AnsiString();
}

AnsiString KWOSIWindowsDirectory() { return KWOWindowsDirectory(); }
AnsiString KWOSISystemDirectory() { return KWOSystemDirectory(); }

void KWOSIEnvironment(TStrings* list) {
  list->Clear();
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return;
  // Entries are zero-ended and an empty one closes the block. Each is converted before the block
  // is released below.
  for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) list->Add(KWOWideText(p));
  FreeEnvironmentStringsW(block);
}

AnsiString KWOSIRegisteredOwner() { return registryText(L"RegisteredOwner"); }
AnsiString KWOSIRegisteredCompany() { return registryText(L"RegisteredOrganization"); }

std::uint16_t KWOSISystemDefaultLanguageID() { return GetSystemDefaultLangID(); }

AnsiString KWOSILanguageNameFromID(std::uint16_t id) {
  wchar_t name[128] = {};
  const DWORD n = VerLanguageNameW(id, name, 127);
  return n > 0 ? KWOWideText(name, std::min<DWORD>(n, 127)) : AnsiString();
}

AnsiString KWOSISystemDefaultLanguageName() { return KWOSILanguageNameFromID(KWOSISystemDefaultLanguageID()); }

AnsiString KWOSIGetTimeZone() {
  TIME_ZONE_INFORMATION zone{};
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return AnsiString();
  // This is the standard-time name even while daylight time is in force.
  return KWOWideText(zone.StandardName, std::size(zone.StandardName));
}

int KWOSIGetTimeZoneBias() {
  TIME_ZONE_INFORMATION zone{};
  // The bias is in minutes and is added to local time to get UTC, so a zone one hour ahead of UTC
  // gives -60. The daylight adjustment is not included.
  return GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID ? 0 : static_cast<int>(zone.Bias);
}

int KWOSIIconWidth() { return GetSystemMetrics(SM_CXICON); }
int KWOSIIconHeight() { return GetSystemMetrics(SM_CYICON); }
int KWOSISmallIconWidth() { return GetSystemMetrics(SM_CXSMICON); }
int KWOSISmallIconHeight() { return GetSystemMetrics(SM_CYSMICON); }

int KWOSILogPixelsX() {
  HDC dc = GetDC(nullptr);
  // 96 is the unscaled Windows resolution, so without a context the icon sizes come out as 32 and
  // 16.
  const int ppi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return ppi;
}

int KWOSIDPIAwareIconSize() { return KWOSIDPIAwareIconSizeAt(KWOSILogPixelsX()); }
int KWOSIDPIAwareSmallIconSize() { return KWOSIDPIAwareSmallIconSizeAt(KWOSILogPixelsX()); }

AnsiString KWOSIVersionInfo(TKWOVersionInfoType kind) {
  const UnicodeString file(KWOProgramFileName());
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_bstr(), &handle);
  if (size == 0) return AnsiString();
  // VerQueryValueW returns pointers into this buffer, so it must live until the text has been
  // converted.
  std::string data(size, '\0');
  if (!GetFileVersionInfoW(file.c_bstr(), 0, size, data.data())) return AnsiString();
  // Relies on the enum order: the kinds from viFileVersion on come from the binary version record,
  // while the earlier ones index kKeys below.
  if (kind >= viFileVersion) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return AnsiString();
    // Each 32-bit half packs two numbers: 0x00050001 gives a = 5 and b = 1.
    const int a = HIWORD(fixed->dwFileVersionMS), b = LOWORD(fixed->dwFileVersionMS);
    const int c = HIWORD(fixed->dwFileVersionLS), d = LOWORD(fixed->dwFileVersionLS);
    if (kind == viFileVersion) return Format("%d.%d", a, b);
    if (kind == viFileVersionFull) return Format("%d.%d.%d.%d", a, b, c, d);
    return Format("%d.%d (Build %d.%d)", a, b, c, d);
  }
  static constexpr const wchar_t* kKeys[] = {L"CompanyName",   L"ProductName",     L"ProductVersion", L"LegalCopyright",
                                             L"LegalTradeMarks", L"FileDescription", L"Comments"};
  // The text block used when the resource lists no translation: US English with code page 1252.
  // Otherwise the first listed translation replaces it.
  wchar_t block[64] = L"\\StringFileInfo\\040904E4\\";
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
      translation && length >= sizeof(Translation))
    swprintf(block, 64, L"\\StringFileInfo\\%04X%04X\\", translation->language, translation->codePage);
  std::wstring path = std::wstring(block) + kKeys[kind];
  wchar_t* text = nullptr;
  if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text || length == 0)
    return AnsiString();
  // The resource's own text: no further than the length it gives, and up to its first zero.
  return KWOWideText(text, length);
}

AnsiString KWOGetLocalInfo(int index) {
  static constexpr LCTYPE kItems[] = {
      LOCALE_ICALENDARTYPE, LOCALE_ICURRDIGITS,   LOCALE_ICURRENCY,    LOCALE_IDIGITS,       LOCALE_IFIRSTDAYOFWEEK,
      LOCALE_IFIRSTWEEKOFYEAR, LOCALE_ILZERO,     LOCALE_IMEASURE,     LOCALE_INEGCURR,      LOCALE_INEGNUMBER,
      LOCALE_ITIME,         LOCALE_S1159,         LOCALE_S2359,        LOCALE_SCURRENCY,     LOCALE_SDATE,
      LOCALE_SDECIMAL,      LOCALE_SGROUPING,     LOCALE_SLIST,        LOCALE_SLONGDATE,     LOCALE_SMONDECIMALSEP,
      LOCALE_SMONGROUPING,  LOCALE_SMONTHOUSANDSEP, LOCALE_SNEGATIVESIGN, LOCALE_SPOSITIVESIGN, LOCALE_SSHORTDATE,
      LOCALE_STHOUSAND,     LOCALE_STIME,         LOCALE_STIMEFORMAT};
  // The index is a position in kItems, so reordering that table changes what existing callers get.
  if (index < 0 || index >= static_cast<int>(std::size(kItems))) return AnsiString();
  wchar_t text[128] = {};
  const int n = GetLocaleInfoW(GetThreadLocale(), kItems[index], text, 128);
  // The count includes the closing zero, so 1 means an empty text and n - 1 is its length.
  return n > 1 ? KWOWideText(text, n - 1) : AnsiString();
}

std::uint64_t KWOSIRdtsc() { return __rdtsc(); }

int KWOSIGetCPUSpeed() {
  // Timed against the performance counter at the process's own priority: no real-time priority
  // that would starve the system.
  LARGE_INTEGER frequency{}, start{}, end{};
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0) return 0;
  QueryPerformanceCounter(&start);
  // The cycle counter is read just inside the two performance-counter reads, so both cover nearly
  // the same span. Sleep may overrun, which does no harm because the real elapsed time is the
  // divisor.
  const std::uint64_t tscStart = __rdtsc();
  Sleep(100);
  const std::uint64_t tscEnd = __rdtsc();
  QueryPerformanceCounter(&end);
  const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  // 300,000,000 cycles in 0.1 seconds give 3e9 per second, which is 3000 MHz.
  return seconds > 0 ? static_cast<int>(std::llround(static_cast<double>(tscEnd - tscStart) / seconds / 1e6)) : 0;
}

double KWOSITimeElapsedSinceBoot() {
  LARGE_INTEGER frequency{}, counter{};
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0 || !QueryPerformanceCounter(&counter)) return 0;
  // Seconds become days, the unit of TDateTime, so KWOSILastBootTime can subtract the result from
  // Now(): 129600 seconds are 1.5 days. The counter is taken to start at boot.
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart) / 86400.0;
}

TDateTime KWOSILastBootTime() {
  const double elapsed = KWOSITimeElapsedSinceBoot();
  return elapsed > 0 ? Now() - elapsed : 0;
}

// The divisor acts only on kinds that pass through number, and format only on itCurrentDateTime.
// Asking for itCPUSpeed blocks the caller for the 100 ms measurement.
AnsiString GetSystemInfoString(TKWOInfoType kind, std::int64_t divisor, const AnsiString& format) {
  auto currentDisk = [](bool freeSpace) {
    wchar_t dir[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, dir);
    TKWODriveInfo info;
    KWOSIDriveInfo(KWOWideText(dir).SubString(1, 3), info);
    return freeSpace ? info.FreeBytes : info.TotalBytes;
  };
  // Counts and version numbers are divided as well as byte sizes, so a divisor of 1048576 suits
  // memory but turns a build number into 0.
  auto number = [&](std::int64_t v) { return KWOSIIntegerText(v, divisor); };
  auto onOff = [](bool on) { return AnsiString(on ? "On" : "Off"); };
  switch (kind) {
    case itUser: return KWOSIUserName();
    case itWinDir: return KWOSIWindowsDirectory();
    case itCurrentDir32: {
      wchar_t dir[MAX_PATH] = {};
      return GetCurrentDirectoryW(MAX_PATH, dir) ? KWOWideText(dir) : AnsiString();
    }
    case itCurrentDiskFree32: return number(currentDisk(true));
    case itCurrentDiskSize32: return number(currentDisk(false));
    case itSystemDir: return KWOSISystemDirectory();
    case itReg_Owner32: return KWOSIRegisteredOwner();
    case itReg_Company32: return KWOSIRegisteredCompany();
    case itVersion: return KWOSIVersionStr();
    case itColorDepth: return number(KWOSIColorDepth());
    case itScreenSaverDelay: return number(KWOSIScreenSaverDelay());
    case itMemSize: return number(KWOSIMemTotal());
    case itFreeSysRes: return number(KWOSIFreeSysRes());
    case itFreeGDIRes: return number(KWOSIFreeGDIRes());
    case itFreeUserRes: return number(KWOSIFreeUserRes());
    case itComputerName32: return KWOSIComputerName();
    case itMajorVerNr32: return number(KWOSIMajorVersionNr());
    case itBuildNr32: return number(KWOSIBuildNr());
    case itMemLoaded32: return number(KWOSIMemLoaded());
    case itMemFree32: return number(KWOSIMemFree());
    case itMemPageFree32: return number(KWOSIMemPageFree());
    case itMemPageTotal32: return number(KWOSIMemPageTotal());
    case itMemVirtFree32: return number(KWOSIMemVirtFree());
    case itMemVirtTotal32: return number(KWOSIMemVirtTotal());
    case itPlatformID32: return number(KWOSIPlatformID());
    case itPlatform32: return KWOSIPlatformStr();
    case itProcessorCont32: return number(KWOSIProcessorCount());
    case itProcessor32: return KWOSIProcessorTypeStr();
    case itTempPath32: return KWOSITempPath();
    case itDOSVersion: return "Win32";
    case itNumLock: return onOff(KWOSINumLock());
    case itCapsLock: return onOff(KWOSICapsLock());
    case itScroll: return onOff(KWOSIScrollLock());
    case itCurrentDateTime: return FormatDateTime(format, Now());
    case itProgCompany: return KWOSIVersionInfo(viCompany);
    case itProgName: return KWOSIVersionInfo(viName);
    case itProgVersion: return KWOSIVersionInfo(viVersion);
    case itFileVersion: return KWOSIVersionInfo(viFileVersion);
    case itFileVersionFull: return KWOSIVersionInfo(viFileVersionFull);
    case itFileVersionBuild: return KWOSIVersionInfo(viFileVersionBuild);
    case itProgCopyright: return KWOSIVersionInfo(viCopyright);
    case itProgTrademark: return KWOSIVersionInfo(viTrademark);
    case itProgDescription: return KWOSIVersionInfo(viDescription);
    case itProgComments: return KWOSIVersionInfo(viComments);
    case itCPUSpeed: return IntToStr(KWOSIGetCPUSpeed()) + " MHz";
    case itTimeElapsedSinceBoot: return FloatToStrF(KWOSITimeElapsedSinceBoot(), ffFixed, 15, 2);
    case itLastBootTime: return DateTimeToStr(KWOSILastBootTime());
  }
  // Each enumerator has its case above, so only a value outside the enum arrives here.
  return AnsiString();
}

std::uintptr_t KWOSISystemIconListHandle(bool large) {
  SHFILEINFOA info{};
  // With SHGFI_SYSICONINDEX the return value itself is the image list handle. The system owns that
  // list, so the caller must not destroy it.
  return static_cast<std::uintptr_t>(
      SHGetFileInfoA("", 0, &info, sizeof info, SHGFI_SYSICONINDEX | (large ? 0 : SHGFI_SMALLICON)));
}

int KWONCCAPTIONHEIGHT() { return GetSystemMetrics(SM_CYCAPTION); }
int KWONCSMALLCAPTIONHEIGHT() { return GetSystemMetrics(SM_CYSMCAPTION); }
int KWONCBITMAPHEIGHT() { return GetSystemMetrics(SM_CYSIZE); }
int KWONCBITMAPWIDTH() { return GetSystemMetrics(SM_CXSIZE); }
int KWONCSMALLBITMAPHEIGHT() { return GetSystemMetrics(SM_CYSMSIZE); }
int KWONCSMALLBITMAPWIDTH() { return GetSystemMetrics(SM_CXSMSIZE); }
int KWONCCAPTIONICONHEIGHT() { return GetSystemMetrics(SM_CYSMICON); }
int KWONCCAPTIONICONWIDTH() { return GetSystemMetrics(SM_CXSMICON); }
// Windows defines the dialog-frame and fixed-frame metrics as the same index, so these two
// functions match the FIXBORDER pair.
int KWONCDLGBORDERWIDTH() { return GetSystemMetrics(SM_CXDLGFRAME); }
int KWONCDLGBORDERHEIGHT() { return GetSystemMetrics(SM_CYDLGFRAME); }
int KWONCFIXBORDERWIDTH() { return GetSystemMetrics(SM_CXFIXEDFRAME); }
int KWONCFIXBORDERHEIGHT() { return GetSystemMetrics(SM_CYFIXEDFRAME); }
int KWONCSIZEBORDERWIDTH() { return GetSystemMetrics(SM_CXSIZEFRAME); }
int KWONCSIZEBORDERHEIGHT() { return GetSystemMetrics(SM_CYSIZEFRAME); }
int KWONCBORDERWIDTH() { return GetSystemMetrics(SM_CXBORDER); }
int KWONCBORDERHEIGHT() { return GetSystemMetrics(SM_CYBORDER); }

TKWONCArea KWONCCalcDrawingArea(void* window, int& flags) {
  TKWONCArea area;
  auto* hwnd = static_cast<HWND>(window);
  RECT r{};
  // Without a window or its rectangle the caller gets an empty area and flags stay unchanged.
  if (!hwnd || !GetWindowRect(hwnd, &r)) return area;
  area.Window = TRect(r.left, r.top, r.right, r.bottom);
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  // The first match decides: the caller's request for a fixed border outranks the window's own
  // styles. With no match the frame is 0 wide and high.
  if (flags & 32) {
    area.FrameWidth = KWONCFIXBORDERWIDTH();
    area.FrameHeight = KWONCFIXBORDERHEIGHT();
  } else if (style & WS_THICKFRAME) {
    area.FrameWidth = KWONCSIZEBORDERWIDTH();
    area.FrameHeight = KWONCSIZEBORDERHEIGHT();
  } else if (exStyle & WS_EX_DLGMODALFRAME) {
    area.FrameWidth = KWONCDLGBORDERWIDTH();
    area.FrameHeight = KWONCDLGBORDERHEIGHT();
  }
  int captionHeight = KWONCCAPTIONHEIGHT();
  if (exStyle & WS_EX_TOOLWINDOW) {
    captionHeight = KWONCSMALLCAPTIONHEIGHT();
    // flags is also an output: the caller sees bit 4 added and can draw the small caption.
    flags |= 4;
  }
  const int top = area.Window.Top + area.FrameHeight;
  // A window from (100, 50) to right edge 500, with an 8 by 8 frame and a caption of 23, gives a
  // caption from (108, 58) to (492, 81).
  area.Caption = TRect(area.Window.Left + area.FrameWidth, top, area.Window.Right - area.FrameWidth, top + captionHeight);
  return area;
}
