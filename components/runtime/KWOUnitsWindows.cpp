// The runtime's units in their start order.
#include "components/runtime/KWOUnits.h"

#include "components/runtime/KWOApplicationWindows.h"
#include "components/runtime/KWOIniCtrlWindows.h"
#include "components/runtime/KWOShellWindows.h"
#include "components/runtime/KWOSysInfo.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <memory>

namespace {

void startSysInfo() {
  TKWOOSVersion version;
  KWOGetOSVersionInfoEx(version);
  KWOSIApplyClassification(KWOClassifySystem(version));
}
void endSysInfo() {}

void startUtils() { KWOBindMsimg32(); }
void endUtils() { KWOUnbindMsimg32(); }

void startShell() {
  KWOBindMessageFilter();
  KWOInstallShellOpen();
}
void endShell() {
  KWOSetShellOpen(nullptr);
  KWOUnbindMessageFilter();
}

// The application object needs the class library's application window.
void startApplication() {
  KWOInstallApplicationTimers();
  KWOInstallRegistryBackEnd();
  auto application = std::make_unique<TKWOWinApplication>(nullptr);
  application->Initialize();
  KWOApplication = application.release();
}
void endApplication() {
  // Taken out of the global first: a timer or control that goes with it sees no application
  // rather than one half destroyed.
  TKWOApplication* application = KWOApplication;
  KWOApplication = nullptr;
  delete application;
  KWOSetRegistryFactory(nullptr);
  KWOSetLocalTimerFactory(nullptr);
  KWOSetBaseTimerFactory(nullptr);
}

constexpr TKWOUnit kUnits[] = {
    {"Kwosysin", startSysInfo, endSysInfo},
    {"Kwoutils", startUtils, endUtils},
    {"Kwoshutils", startShell, endShell},
    {"Kwoclass", startApplication, endApplication},
};

TKWOUnitList& runtimeUnits() {
  static TKWOUnitList list(kUnits);
  return list;
}

}  // namespace

std::span<const TKWOUnit> KWORuntimeUnits() { return kUnits; }
void KWOStartRuntime() { runtimeUnits().Start(); }
void KWOEndRuntime() { runtimeUnits().End(); }
