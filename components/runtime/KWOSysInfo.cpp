// System information: the classification and the tables.
#include "components/runtime/KWOSysInfo.h"

#include <cmath>
#include <iterator>

// Turns a reported system version into one platform value and a set of flags, and formats several
// numeric codes as text. KWOClassifySystem works only on the record it is given, and
// KWOSIApplyClassification then copies its result into the globals defined here, which
// KWOSIPlatformStr and the controls read. Until that copy is made the globals describe no real
// system, so it has to come first. The remaining functions are lookups and small calculations that
// depend on their arguments alone.
const char* const KWOSysPlatformNames[13] = {
    "Windows 95",  "Windows 98",          "Windows ME", "Windows NT",            "Windows 2000",
    "Windows XP",  "Windows 2003 Server", "Windows Vista", "Windows 2008 Server", "Windows 7",
    "Windows 2008R2 Server", "Windows 8", "Windows 2012 Server"};

TKWOSysPlatform KWOSysPlatform = pfWin95;
bool KWOSIWindows95, KWOSIWindows98, KWOSIWindowsME, KWOSIWindowsNT, KWOSIWindows2000,
    KWOSIWindows2000AdvancedServer, KWOSIWindowsXP, KWOSIWindowsXPHome, KWOSIWindowsXPProf, KWOSIWindowsXPServer,
    KWOSINETServer, KWOSIWindowsXPTabletEdition, KWOSIWindowXPMediaCenterEdition, KWOSIWindowsXPSP2,
    KWOSIWindowsXPSP3, KWOSIWindowsVista, KWOSIWindows7, KWOSIWindows8, KWOSIWindowsExtension, KWOSIWindowsNTUp,
    KWOSIWindows2000Up, KWOSIWindowsXPUp, KWOSIWindows2003Up, KWOSIWindowsXPSP2Up, KWOSIWindowsVistaUp,
    KWOSIWindowsWindows7Up, KWOSIWindowsWindows8Up;

// The 9x branch returns early, so the Up flags stay false there. On the other path Platform names
// one product, while flags can overlap: version 5.2 sets both WindowsXP and WindowsXPServer, with
// pfWin2003Server as the platform.
TKWOSysFlags KWOClassifySystem(const TKWOOSVersion& v) {
  TKWOSysFlags f;
  if (v.PlatformId == 1) {
    // Within the 9x family the minor number decides: 4.0 is 95, 4.10 is 98 and 4.90 is ME.
    if (v.Major >= 4 && v.Minor >= 90) {
      f.Platform = pfWinME;
      f.WindowsME = true;
    } else if (v.Minor < 10) {
      f.Platform = pfWin95;
      f.Windows95 = true;
    } else {
      f.Platform = pfWin98;
      f.Windows98 = true;
    }
    f.WindowsExtension = v.Extension9x;
    return f;
  }
  f.WindowsExtension = true;
  f.WindowsNT = v.PlatformId == 2;
  const bool workstation = v.ProductType == 1;
  if (v.Major == 5 && v.Minor == 0) {
    f.Platform = pfWin2K;
    f.Windows2000 = true;
    f.Windows2000AdvancedServer = (v.SuiteMask & kKWOSuiteEnterprise) != 0;
  } else if (v.Major == 5) {
    f.Platform = pfWinXP;
    f.WindowsXP = true;
    // The text must match exactly. Service Pack 3 also sets the SP2 flag, so a test for SP2 holds
    // on both.
    f.WindowsXPSP3 = v.ServicePack == "Service Pack 3";
    f.WindowsXPSP2 = f.WindowsXPSP3 || v.ServicePack == "Service Pack 2";
    // The first match wins, so just one edition flag is set: a personal suite bit hides the
    // media-center and tablet indicators, and Prof is what remains.
    if (v.Minor > 1) {
      f.WindowsXPServer = true;
      f.Platform = pfWin2003Server;
      f.NETServer = (v.SuiteMask & kKWOSuiteEnterprise) != 0;
    } else if (v.SuiteMask & kKWOSuitePersonal) {
      f.WindowsXPHome = true;
    } else if (v.MediaCenter) {
      f.WindowXPMediaCenterEdition = true;
    } else if (v.TabletPC) {
      f.WindowsXPTabletEdition = true;
    } else {
      f.WindowsXPProf = true;
    }
  } else if (v.Major == 6) {
    // WindowsVista, Windows7 and Windows8 follow the version number alone, so servers set them
    // too; only Platform separates workstation from server.
    if (v.Minor == 0) {
      f.WindowsVista = true;
      f.Platform = workstation ? pfWinVista : pfWin2008server;
    } else if (v.Minor == 1) {
      f.Windows7 = true;
      f.Platform = workstation ? pfWin7 : pfWin2008R2Server;
    } else {
      f.Windows8 = true;
      f.Platform = workstation ? pfWin8 : pfWin2012Server;
    }
  } else {
    f.Platform = pfWinNT;
  }
  f.WindowsNTUp = f.WindowsNT;
  f.Windows2000Up = v.Major >= 5;
  f.WindowsVistaUp = v.Major >= 6;
  // The minor number is compared only together with the major, so 6.0 would fail Minor >= 1;
  // WindowsVistaUp covers it. 5.0 stays false and 5.1 is true.
  f.WindowsXPUp = (v.Major >= 5 && v.Minor >= 1) || f.WindowsVistaUp;
  f.WindowsWindows7Up = (v.Major == 6 && v.Minor >= 1) || v.Major >= 7;
  f.WindowsWindows8Up = (v.Major == 6 && v.Minor >= 2) || v.Major >= 7;
  f.Windows2003Up = (v.Major >= 5 && v.Minor >= 2) || f.WindowsVistaUp;
  f.WindowsXPSP2Up = f.WindowsXPSP2 || f.Windows2003Up || f.WindowsVistaUp;
  return f;
}

// Writes every flag, false ones included, so a second call fully replaces the first. A flag added
// to TKWOSysFlags needs its own line here or its global never changes.
void KWOSIApplyClassification(const TKWOSysFlags& f) {
  KWOSysPlatform = f.Platform;
  KWOSIWindows95 = f.Windows95;
  KWOSIWindows98 = f.Windows98;
  KWOSIWindowsME = f.WindowsME;
  KWOSIWindowsNT = f.WindowsNT;
  KWOSIWindows2000 = f.Windows2000;
  KWOSIWindows2000AdvancedServer = f.Windows2000AdvancedServer;
  KWOSIWindowsXP = f.WindowsXP;
  KWOSIWindowsXPHome = f.WindowsXPHome;
  KWOSIWindowsXPProf = f.WindowsXPProf;
  KWOSIWindowsXPServer = f.WindowsXPServer;
  KWOSINETServer = f.NETServer;
  KWOSIWindowsXPTabletEdition = f.WindowsXPTabletEdition;
  KWOSIWindowXPMediaCenterEdition = f.WindowXPMediaCenterEdition;
  KWOSIWindowsXPSP2 = f.WindowsXPSP2;
  KWOSIWindowsXPSP3 = f.WindowsXPSP3;
  KWOSIWindowsVista = f.WindowsVista;
  KWOSIWindows7 = f.Windows7;
  KWOSIWindows8 = f.Windows8;
  KWOSIWindowsExtension = f.WindowsExtension;
  KWOSIWindowsNTUp = f.WindowsNTUp;
  KWOSIWindows2000Up = f.Windows2000Up;
  KWOSIWindowsXPUp = f.WindowsXPUp;
  KWOSIWindows2003Up = f.Windows2003Up;
  KWOSIWindowsXPSP2Up = f.WindowsXPSP2Up;
  KWOSIWindowsVistaUp = f.WindowsVistaUp;
  KWOSIWindowsWindows7Up = f.WindowsWindows7Up;
  KWOSIWindowsWindows8Up = f.WindowsWindows8Up;
}

// The enum value is the index, so KWOSysPlatformNames must keep the order of TKWOSysPlatform.
AnsiString KWOSIPlatformStr() { return KWOSysPlatformNames[KWOSysPlatform]; }

double KWOSIVersionNrOf(std::uint32_t major, std::uint32_t minor) {
  double scale = 10;
  // Finds the power of ten just above minor: 90 takes one pass, scale becomes 100, and 4.90 gives
  // 4.9.
  for (std::uint32_t m = minor; m >= 10; m /= 10) scale *= 10;
  return major + minor / scale;
}

int KWOSIDPIAwareIconSizeAt(int pixelsPerInch) {
  // Rounds to the nearest pixel, then drops to the largest size that fits: 120 ppi gives 40.5 and
  // so 32, 144 gives 48.5 and so 48. Below 96 ppi the answer stays 32.
  const double s = 32.0 * (pixelsPerInch / 96.0) + 0.5;
  return s >= 64 ? 64 : s >= 48 ? 48 : 32;
}

int KWOSIDPIAwareSmallIconSizeAt(int pixelsPerInch) {
  const double s = 16.0 * (pixelsPerInch / 96.0) + 0.5;
  return s >= 24 ? 24 : s >= 20 ? 20 : 16;
}

AnsiString KWOSIProcessorTypeName(std::uint32_t type) {
  switch (type) {
    case 386: return "Intel 386";
    case 486: return "Intel 486";
    case 586: return "Intel Pentium";
    case 2000:
    case 3000:
    case 4000: return "Mips R" + IntToStr(static_cast<int>(type));
    case 21064: return "Alpha 21064";
    default: return IntToStr(static_cast<std::int64_t>(type));
  }
}

AnsiString KWOSIDriveTypeName(std::uint32_t type) {
  static constexpr const char* kNames[] = {"(Unknown)",    "no root directory", "removable", "fixed drive",
                                           "remote (network) drive", "CD-ROM", "ramdisk"};
  return type < std::size(kNames) ? kNames[type] : "(Unknown)";
}

AnsiString KWOSIInfoToString(TKWOInfoType kind) {
  static constexpr const char* kLabels[] = {
      "Username", "Windows directory", "Current directory", "Free space on current disk", "Disk size of current Disk",
      "System directory", "Registered owner", "Registered company", "Version", "Colordepth (in bits)",
      "Screensaver delay", "Memory size", "Free system resources", "Free GDI resources", "Free user resources",
      "Computername", "Major version", "Build", "Memory loaded", "Memory free", "Free memory pages",
      "Total memory pages", "Free virtual memory", "Total virtual memory", "Platform ID", "Platform",
      "Number of processors", "Processor", "Temp path", "DOS version", "NumLock", "CapsLock", "ScrollLock",
      "Date and time", "CompanyName", "ProductName", "Version", "Version", "Version", "Version", "Copyright",
      "LegalTrademark", "FileDescription", "Comments", "CPU Speed", "", ""};
  // Checks the count only; swapping two labels or two enumerators would still compile and mislabel
  // them.
  static_assert(std::size(kLabels) == itLastBootTime + 1);
  return kLabels[kind];
}

AnsiString KWOSIIntegerText(std::int64_t value, std::int64_t divisor) {
  // Whole-number division drops the remainder: 1536 with divisor 1024 gives "1".
  return IntToStr(value / (divisor < 1 ? 1 : divisor));
}

void KWOPlatformNotImplemented() { throw EKWOPlatformNotImplemented("Platform is not implemented"); }
