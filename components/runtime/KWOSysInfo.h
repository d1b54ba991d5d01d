// System information: the Windows version classified once at start into a platform value and
// flags that the controls consult, and queries of the display, memory, drives, user, locale and
// the program's version resource. Queries never raise: a failing call gives a neutral value (0,
// "" or "(Unknown)").
//
// The classification is a pure function of what the system reports (KWOClassifySystem); the
// queries live in KWOSysInfoWindows.cpp.
#pragma once

#include "classlib/core/DateTime.h"
#include "classlib/core/TypInfo.h"
#include "classlib/core/Types.h"

#include <cstdint>

KESTRUM_ENUM(TKWOSysPlatform, pfWin95, pfWin98, pfWinME, pfWinNT, pfWin2K, pfWinXP, pfWin2003Server, pfWinVista,
             pfWin2008server, pfWin7, pfWin2008R2Server, pfWin8, pfWin2012Server)
extern const char* const KWOSysPlatformNames[13];

// What the system reports of its version.
struct TKWOOSVersion {
  std::uint32_t PlatformId = 2;  // 1: the 9x family, 2: NT
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
  std::uint32_t Build = 0;
  AnsiString ServicePack;        // "Service Pack 3"
  std::uint16_t SuiteMask = 0;
  std::uint8_t ProductType = 1;  // 1 workstation, 2 domain controller, 3 server
  bool TabletPC = false;         // system metric 86
  bool MediaCenter = false;      // system metric 87
  bool Extension9x = false;      // the 9x system parameter 92 query succeeds
};

// The suite bits the classification tests: enterprise (advanced server) and personal (home). XP
// Home reports the suite mask 0x0300 (personal and single-user terminal services) and XP
// Professional 0x0100; the personal bit tells them apart (the value 3, small business and
// enterprise, is never set on an XP workstation).
inline constexpr std::uint16_t kKWOSuiteEnterprise = 0x0002;
inline constexpr std::uint16_t kKWOSuitePersonal = 0x0200;

struct TKWOSysFlags {
  TKWOSysPlatform Platform = pfWinNT;
  bool Windows95 = false, Windows98 = false, WindowsME = false, WindowsNT = false, Windows2000 = false,
       Windows2000AdvancedServer = false, WindowsXP = false, WindowsXPHome = false, WindowsXPProf = false,
       WindowsXPServer = false, NETServer = false, WindowsXPTabletEdition = false,
       WindowXPMediaCenterEdition = false, WindowsXPSP2 = false, WindowsXPSP3 = false, WindowsVista = false,
       Windows7 = false, Windows8 = false, WindowsExtension = false, WindowsNTUp = false, Windows2000Up = false,
       WindowsXPUp = false, Windows2003Up = false, WindowsXPSP2Up = false, WindowsVistaUp = false,
       WindowsWindows7Up = false, WindowsWindows8Up = false;
  friend bool operator==(const TKWOSysFlags&, const TKWOSysFlags&) = default;
};

TKWOSysFlags KWOClassifySystem(const TKWOOSVersion& version);

// The platform and flags found at start (all false and pfWin95 before it).
extern TKWOSysPlatform KWOSysPlatform;
extern bool KWOSIWindows95, KWOSIWindows98, KWOSIWindowsME, KWOSIWindowsNT, KWOSIWindows2000,
    KWOSIWindows2000AdvancedServer, KWOSIWindowsXP, KWOSIWindowsXPHome, KWOSIWindowsXPProf, KWOSIWindowsXPServer,
    KWOSINETServer, KWOSIWindowsXPTabletEdition, KWOSIWindowXPMediaCenterEdition, KWOSIWindowsXPSP2,
    KWOSIWindowsXPSP3, KWOSIWindowsVista, KWOSIWindows7, KWOSIWindows8, KWOSIWindowsExtension, KWOSIWindowsNTUp,
    KWOSIWindows2000Up, KWOSIWindowsXPUp, KWOSIWindows2003Up, KWOSIWindowsXPSP2Up, KWOSIWindowsVistaUp,
    KWOSIWindowsWindows7Up, KWOSIWindowsWindows8Up;
// Sets the globals from a classification (the start step; tests).
void KWOSIApplyClassification(const TKWOSysFlags& flags);
// What the running system reports: its extended version record (GetVersionExA with the 156-byte
// record) and the tablet and media-center indicators. False, with version unchanged, when the
// record cannot be read (natively always). The start step classifies what it gives.
bool KWOGetOSVersionInfoEx(TKWOOSVersion& version);

// The platform's extended memory-status record (the layout of MEMORYSTATUSEX), which the memory
// queries read. The extended call fills it wherever it exists, since the plain one stops near
// 4 GB; only without it are the plain call's values widened into it.
struct TMemoryStatusEx {
  std::uint32_t dwLength = 64;
  std::uint32_t dwMemoryLoad = 0;
  std::uint64_t ullTotalPhys = 0;
  std::uint64_t ullAvailPhys = 0;
  std::uint64_t ullTotalPageFile = 0;
  std::uint64_t ullAvailPageFile = 0;
  std::uint64_t ullTotalVirtual = 0;
  std::uint64_t ullAvailVirtual = 0;
  std::uint64_t ullAvailExtendedVirtual = 0;
};
static_assert(sizeof(TMemoryStatusEx) == 64);

AnsiString KWOSIPlatformStr();
// major + minor / 10^digits of minor (5.1, 6.2, 10.0).
double KWOSIVersionNrOf(std::uint32_t major, std::uint32_t minor);
// Icon sizes for a resolution: 32/48/64 and 16/20/24.
int KWOSIDPIAwareIconSizeAt(int pixelsPerInch);
int KWOSIDPIAwareSmallIconSizeAt(int pixelsPerInch);
AnsiString KWOSIProcessorTypeName(std::uint32_t processorType);
AnsiString KWOSIDriveTypeName(std::uint32_t driveType);

KESTRUM_ENUM(TKWOVersionInfoType, viCompany, viName, viVersion, viCopyright, viTrademark, viDescription,
             viComments, viFileVersion, viFileVersionFull, viFileVersionBuild)
KESTRUM_ENUM(TKWOInfoType, itUser, itWinDir, itCurrentDir32, itCurrentDiskFree32, itCurrentDiskSize32, itSystemDir,
             itReg_Owner32, itReg_Company32, itVersion, itColorDepth, itScreenSaverDelay, itMemSize, itFreeSysRes,
             itFreeGDIRes, itFreeUserRes, itComputerName32, itMajorVerNr32, itBuildNr32, itMemLoaded32,
             itMemFree32, itMemPageFree32, itMemPageTotal32, itMemVirtFree32, itMemVirtTotal32, itPlatformID32,
             itPlatform32, itProcessorCont32, itProcessor32, itTempPath32, itDOSVersion, itNumLock, itCapsLock,
             itScroll, itCurrentDateTime, itProgCompany, itProgName, itProgVersion, itFileVersion, itFileVersionFull,
             itFileVersionBuild, itProgCopyright, itProgTrademark, itProgDescription, itProgComments, itCPUSpeed,
             itTimeElapsedSinceBoot, itLastBootTime)
AnsiString KWOSIInfoToString(TKWOInfoType kind);
// The decimal text of value / divisor (a divisor below 1 counts as 1).
AnsiString KWOSIIntegerText(std::int64_t value, std::int64_t divisor);

KESTRUM_EXCEPTION_CLASS(EKWOPlatformNotImplemented, Exception);
[[noreturn]] void KWOPlatformNotImplemented();

// ---- queries (Windows; natively only the user name) ----
AnsiString KWOSIUserName();
AnsiString KWOSIComputerName();
std::uint8_t KWOSIColorDepth();
bool KWOSIStretchBltPossible();
bool KWOSIFontSmoothing();
int KWOSIScreenSaverDelay();
bool KWOSINumLock();
bool KWOSICapsLock();
bool KWOSIScrollLock();
std::uint32_t KWOSIMajorVersionNr();
std::uint32_t KWOSIMinorVersionNr();
std::uint32_t KWOSIBuildNr();
std::uint32_t KWOSIVIPlatformID();
std::uint32_t KWOSIProductType();
std::uint32_t KWOSIPlatformID();
AnsiString KWOSIVersionString();
AnsiString KWOSIVersionStr();
double KWOSIVersionNr();
bool KWOSIOLDWindowsNT();
std::uint8_t KWOSIMemLoaded();
std::int64_t KWOSIMemTotal();
std::int64_t KWOSIMemFree();
std::int64_t KWOSIMemPageTotal();
std::int64_t KWOSIMemPageFree();
std::int64_t KWOSIMemVirtTotal();
std::int64_t KWOSIMemVirtFree();
std::int64_t KWOSIMemVirtExtended();
std::uint8_t KWOSIProcessorCount();
AnsiString KWOSIProcessorTypeStr();
int KWOSIFreeSysRes();
int KWOSIFreeGDIRes();
int KWOSIFreeUserRes();
struct TKWODriveInfo {
  std::uint32_t DriveType = 0;
  std::int64_t FreeBytes = 0;
  std::int64_t TotalBytes = 0;
  std::uint32_t SectorsPerCluster = 0;
  std::uint32_t BytesPerSector = 0;
};
void KWOSIDriveInfo(const AnsiString& path, TKWODriveInfo& info);
void KWOSIDriveList(TStrings* list);
AnsiString KWOSIDriveTypeStr(const AnsiString& path);
AnsiString KWOSITempPath();
AnsiString KWOSITempFile(const AnsiString& prefix);
AnsiString KWOSIWindowsDirectory();
AnsiString KWOSISystemDirectory();
void KWOSIEnvironment(TStrings* list);
AnsiString KWOSIRegisteredOwner();
AnsiString KWOSIRegisteredCompany();
std::uint16_t KWOSISystemDefaultLanguageID();
AnsiString KWOSILanguageNameFromID(std::uint16_t id);
AnsiString KWOSISystemDefaultLanguageName();
AnsiString KWOSIGetTimeZone();
int KWOSIGetTimeZoneBias();
int KWOSIIconWidth();
int KWOSIIconHeight();
int KWOSISmallIconWidth();
int KWOSISmallIconHeight();
int KWOSILogPixelsX();
int KWOSIDPIAwareIconSize();
int KWOSIDPIAwareSmallIconSize();
AnsiString KWOSIVersionInfo(TKWOVersionInfoType kind);
AnsiString KWOGetLocalInfo(int index);
std::uint64_t KWOSIRdtsc();
// The processor clock in MHz, timed against the performance counter over about 100 ms at normal
// priority.
int KWOSIGetCPUSpeed();
double KWOSITimeElapsedSinceBoot();
TDateTime KWOSILastBootTime();
AnsiString GetSystemInfoString(TKWOInfoType kind, std::int64_t divisor, const AnsiString& format);

// The system image list (SHGetFileInfo with SHGFI_SYSICONINDEX; small icons unless large).
std::uintptr_t KWOSISystemIconListHandle(bool large);

// Window-frame sizes.
int KWONCCAPTIONHEIGHT();
int KWONCSMALLCAPTIONHEIGHT();
int KWONCBITMAPHEIGHT();
int KWONCBITMAPWIDTH();
int KWONCSMALLBITMAPHEIGHT();
int KWONCSMALLBITMAPWIDTH();
int KWONCCAPTIONICONHEIGHT();
int KWONCCAPTIONICONWIDTH();
int KWONCDLGBORDERWIDTH();
int KWONCDLGBORDERHEIGHT();
int KWONCFIXBORDERWIDTH();
int KWONCFIXBORDERHEIGHT();
int KWONCSIZEBORDERWIDTH();
int KWONCSIZEBORDERHEIGHT();
int KWONCBORDERWIDTH();
int KWONCBORDERHEIGHT();
// The caption and frame rectangles of a window (screen coordinates). flags: 32 asks for a fixed
// border; a tool window adds 4 (small caption).
struct TKWONCArea {
  TRect Window;
  TRect Caption;
  int FrameWidth = 0;
  int FrameHeight = 0;
};
TKWONCArea KWONCCalcDrawingArea(void* window, int& flags);
