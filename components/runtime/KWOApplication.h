// The application object of the component libraries (KWOApplication): the state the libraries'
// controls share across every window of the program. Theme switches and the global theme mode,
// the global edit mode of all edits, a pool of logical timers with a 50 ms base on which every
// TKWOTimer runs, a text log file with a header and numbered entries, detection of a previous
// instance, the check-box glyph size, a cached checker brush and a stopwatch.
//
// The portable object holds the rules; the Windows object (made by the runtime's start steps,
// KWOUnits.h) adds the hidden timer window, the previous-instance mapping, the theme broadcast,
// the bitmaps and the shutdown call. Everything runs on the user-interface thread.
#pragma once

#include "classlib/core/Colors.h"
#include "classlib/core/DateTime.h"
#include "components/runtime/KWOShell.h"
#include "components/runtime/KWOTimerPool.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TBitmap;
class TKWOIniCtrl;

// ---------------------------------------------------------------------------------------------
// Enumerations of the libraries' controls
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TKWOThemeMode, ttmNone, ttmPlatform, ttmNative)
KESTRUM_ENUM(TKWOEditMode, emInsert, emShift, emCtrl, emAlt, emCaps, emNum, emScroll)
using TKWOEditModes = TSet<TKWOEditMode>;
KESTRUM_ENUM(TKWOApplicationOption, aoAutoRealizePalette, aoMouseCtrlActive, aoLogAlwaysClear, aoLogException,
             aoLogHeader, aoLogNr, aoLogTime, aoLogDate)
using TKWOApplicationOptions = TSet<TKWOApplicationOption>;
KESTRUM_ENUM(TKWOLogAction, laNone, laClearLog, laBackupLog)
KESTRUM_ENUM(TKWOExitCode, ecQuit, ecReboot, ecRestart)
KESTRUM_ENUM(TKWOColorScheme, csBlue, csMetallic, csHomestead, csBlack, csVistaBasic, csCustom, csDefaultScheme,
             csUnknown)
inline constexpr const char* CBuiltInColorSchemes[] = {"Blue",       "Metallic", "Homestead", "Black",
                                                       "VistaBasic", "Custom",   "Default",   "Unknown"};
KESTRUM_ENUM(TKWOCharCase, ccNormal, ccLowerCase, ccUpperCase)
KESTRUM_ENUM(TKWODlgPosition, bpCustom, bpTopLeft, bpTopCenter, bpTopRight, bpCenterLeft, bpCenter, bpCenterRight,
             bpBottomLeft, bpBottomCenter, bpBottomRight)
KESTRUM_ENUM(TKWODlgPosRel, brScreen, brScreenWorkArea, brMainForm, brActiveWindow)
KESTRUM_ENUM(TKWODlgEffect, deNone, deExplode, deExplodeExt)
KESTRUM_ENUM(TKWODockPosition, dpBottom, dpLeft, dpRight, dpTop)
// tmHiTimer and tmThreaded have no behaviour: they run as tmNormal.
KESTRUM_ENUM(TKWOTimerMode, tmNormal, tmGlobalTimer, tmHiTimer, tmThreaded)
KESTRUM_ENUM(TKWOBoundsChangeState, bcSize, bcPos)
using TKWOBoundsChangeStates = TSet<TKWOBoundsChangeState>;

// A yes/no visual-style setting as a theme mode.
inline constexpr TKWOThemeMode KWOCtlXP[2] = {ttmNone, ttmPlatform};
inline constexpr char IDS_DEFAULTDELIMITER = ',';

// The timer IDs of the application's slots 1..250.
inline constexpr std::uint16_t kKWOFirstAppTimerID = 64769;
inline constexpr int kKWOAppTimerSlots = 250;

// The 8 x 8 checker of the brush bitmap: the pixels with x + y odd take the colour, the others are
// white; row by row from the top.
std::array<TColor, 64> KWOCheckerPattern(TColor color);

// Whether a component of aClass may not be placed on owner: a form may hold one (refused as soon
// as the owner holds more than one); an owner that is not a form refuses it unless
// allowDataModule and the owner is a data module. A null aClass is allowed on a form.
bool KWOCheckForSameClass(TComponent* owner, TClass aClass, bool allowDataModule);

// A second instance of a component that allows one. Mode 0: "Invalid owner (<>TForm) or second
// instance on a form"; 1: "Already one <name> control in this project!"; both after name + ":" +
// a line break. Other modes leave the message empty.
class EKWOOneInstError : public Exception {
public:
  EKWOOneInstError(const AnsiString& name, std::uint8_t mode);
};

using TKWOMaxLogSizeEvent = TClosure<void(TObject* Sender, const AnsiString& LogName, bool& Cancel)>;
// Lines appended to Lines go into the log header, before its closing line.
using TKWOOnHeaderWrite = TClosure<void(TObject* Sender, TStrings* Lines)>;
using TKWOExceptionEvent = TClosure<void(TObject* Sender, Exception* E, bool& Cancel)>;

// ---------------------------------------------------------------------------------------------
// TKWOApplication
// ---------------------------------------------------------------------------------------------

class TKWOApplication : public TComponent {
public:
  // The fields get their initial values; Initialize (called right after, by the start step) does
  // what asks the platform.
  explicit TKWOApplication(TComponent* owner);
  ~TKWOApplication() override;
  // The log name, the previous instance (unless designing), the counter frequency and the
  // check-box size.
  virtual void Initialize();

  // ---- settings ----
  bool AnsiDrawing = false;
  AnsiString LogFormat = "#tdl";
  AnsiString RegCompany;
  AnsiString AppVersion;
  TKWOApplicationOptions Options{aoMouseCtrlActive, aoLogAlwaysClear, aoLogHeader, aoLogNr};
  std::uint8_t ExplodeCount = 3;
  TKWOIniCtrl* IniCtrl() const { return iniCtrl_.get(); }

  // ---- theme ----
  bool XPThemeSupport() const { return xpThemeSupport_; }
  void SetXPThemeSupport(bool value);
  bool XPKWOOnly() const { return xpKWOOnly_; }
  void SetXPKWOOnly(bool value);
  TKWOThemeMode GlobalThemeMode() const { return globalThemeMode_; }
  void SetGlobalThemeMode(TKWOThemeMode mode);
  bool ThemeUseColorProperty() const { return themeUseColorProperty_; }
  void SetThemeUseColorProperty(bool value) { themeUseColorProperty_ = value; }
  // Visual styles available and active.
  virtual bool GetXPThemesSupported();
  bool GetUseXPThemes();
  bool GetThemeModeSupported(TKWOThemeMode mode);
  // Tells every form of the screen that the theme changed.
  virtual void DoThemeChange() {}

  // ---- edit mode ----
  TKWOEditModes EditMode() const { return editMode_; }
  void SetEditMode(TKWOEditModes modes);
  TNotifyEvent OnEditModeChange;

  // ---- the application window's caption (wide); empty / nothing without a window ----
  virtual UnicodeString GetUnicodeTitle() { return UnicodeString(); }
  virtual void SetUnicodeTitle(const UnicodeString&) {}

  // ---- shared graphics ----
  int CheckWidth() const { return checkWidth_; }
  int CheckHeight() const { return checkHeight_; }
  // Width / 6 and height of the custom check-box strip; 0 without one.
  virtual int GetCheckCustomWidth() { return 0; }
  virtual int GetCheckCustomHeight() { return 0; }
  virtual void SetCheckBitmap(TBitmap*) {}
  // The cached checker brush of a colour (the same object while the colour stays), and a copy of
  // the black one. Null where there are no bitmaps.
  virtual TBitmap* GetBrushBitmap(TColor) { return nullptr; }
  virtual TBitmap* GetBitmap() { return nullptr; }

  // ---- timers ----
  TKWOTimerPool* TimerPool() const { return timerPool_.get(); }
  // Takes the first free slot 1..250 and adds a pool timer with ID slot + 64768; 0 when no slot
  // is free.
  std::uint16_t AddTimer(TKWOTimerInterval interval, const TNotifyEvent& onTimer);
  std::uint16_t AddTimerExt(TKWOTimerInterval interval, bool enabled, int callCount, const TNotifyEvent& onTimer);
  // Only for IDs of the slots.
  void RemoveTimer(std::uint16_t id);
  TKWOTimerItem* GetTimer(std::uint16_t id) const { return timerPool_->GetTimer(id); }
  // The first free slot, 0 when none.
  int GetTimerIdent() const;

  // ---- stopwatch ----
  double GetTimerFrequency() const { return static_cast<double>(timerFrequency_); }
  void STWStart() { stopwatchStart_ = PerformanceCounter(); }
  // Seconds since STWStart; 0 before it.
  double STWStopExt();
  // Milliseconds, rounded.
  std::int64_t STWStop();

  // ---- shutdown ----
  // Logs off (ecRestart), shuts down or reboots the system; whether the system agreed.
  virtual bool QuitWindows(TKWOExitCode) { return false; }

  // ---- exceptions ----
  // OnException first; unless cancelled, the log (aoLogException) and the standard display.
  void HandleException(TObject* sender, Exception* e);
  // An entry for the exception being handled (inside a catch); nothing outside one.
  void LogException(TObject* sender);
  TKWOExceptionEvent OnException;

  // ---- log ----
  const AnsiString& LogName() const { return logName_; }
  void SetLogName(const AnsiString& name);
  TKWOPathPrefix LogPrefix() const { return logPrefix_; }
  void SetLogPrefix(TKWOPathPrefix prefix);
  // Appends an entry; "#CR" an empty line, "#Line" 80 asterisks, "#Header" the header.
  void LogWrite(const AnsiString& text);
  int MaxLogSize = -1;  // bytes; 100 or less: no limit
  TKWOLogAction LogAction = laNone;
  bool LogStarted() const { return logStarted_; }
  int LogCounter() const { return logCounter_; }
  TKWOMaxLogSizeEvent OnMaxLogSize;
  TKWOOnHeaderWrite OnHeaderWrite;

  // ---- settings store path and previous instance ----
  // "Software\" + company\ + (title or program path)\ + version\.
  AnsiString GetDefaultRegPath();
  bool PrevInstance() const { return prevInstance_; }
  std::uintptr_t PrevInstanceHandle() const { return prevInstanceHandle_; }
  virtual void FindPreviousInstance() {}

protected:
  // What the platform answers; the portable defaults have no application window.
  virtual AnsiString ApplicationTitle() { return AnsiString(); }
  virtual AnsiString ProgramFileName() { return KWOProgramFileName(); }
  virtual TDateTime CurrentTime() { return Now(); }
  virtual std::int64_t PerformanceCounter();
  virtual std::int64_t PerformanceFrequency();
  virtual void ProcessMessages() {}
  virtual void ShowException(Exception*) {}
  virtual void ReadCheckSize(int& width, int& height);
  // Visual styles available: the theme layer is bound and IsThemeActive says so.
  bool ThemesAvailable();
  void SetThemeAppProperties(unsigned flags);
  virtual void SendThemeChangedToApplication() {}

  bool prevInstance_ = false;
  std::uintptr_t prevInstanceHandle_ = 0;

private:
  void writeHeader(TStrings* lines);
  // The lines of a LogWrite text; true for an entry (numbered LogCounter + 1).
  bool addLogText(const AnsiString& text, TStrings* lines);
  bool backupLog();

  std::unique_ptr<TKWOIniCtrl> iniCtrl_;
  std::unique_ptr<TKWOTimerPool> timerPool_;
  std::array<bool, kKWOAppTimerSlots> slots_{};
  bool xpThemeSupport_ = true;
  bool xpKWOOnly_ = false;
  bool themeUseColorProperty_ = true;
  TKWOThemeMode globalThemeMode_ = ttmPlatform;
  TKWOEditModes editMode_{emInsert};
  std::int64_t timerFrequency_ = 1;
  std::int64_t stopwatchStart_ = 0;
  int checkWidth_ = 13;
  int checkHeight_ = 13;
  TKWOPathPrefix logPrefix_ = ppProgram;
  AnsiString logName_;
  bool logStarted_ = false;
  int logCounter_ = 0;
  bool logWriting_ = false;
};

// The theme layer of the graphics library, bound at run time to the visual-styles library: absent
// (every entry null) until that library installs it, and then the controls draw classically.
struct TKWOThemeLayer {
  bool (*IsThemeActive)() = nullptr;
  void (*SetThemeAppProperties)(unsigned flags) = nullptr;
  bool (*UseThemes)() = nullptr;
};
void KWOSetThemeLayer(const TKWOThemeLayer& layer);
const TKWOThemeLayer& KWOThemeLayer();

// The one application object, made by the runtime's start steps (null before and after them).
extern TKWOApplication* KWOApplication;

// ---------------------------------------------------------------------------------------------
// TKWOTimer: the controls' timer, on the application's pool or on a timer of its own
// ---------------------------------------------------------------------------------------------

// A timer of its own for a TKWOTimer that is not global (the class library's TTimer in the Windows
// build).
class IKWOLocalTimer {
public:
  virtual ~IKWOLocalTimer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetInterval(unsigned interval) = 0;
};
using TKWOLocalTimerFactory = std::unique_ptr<IKWOLocalTimer> (*)(unsigned interval, bool enabled,
                                                                 const TNotifyEvent& onTimer);
void KWOSetLocalTimerFactory(TKWOLocalTimerFactory factory);

class TKWOTimer : public TObject {
public:
  // tmGlobalTimer runs on KWOApplication's pool, the interval rounded up to a multiple of 50 ms
  // (at most 65500); the other modes on a timer of its own. EOutOfResources "Not enough timers
  // available" when the pool has no free slot.
  TKWOTimer(TKWOTimerInterval interval, const TNotifyEvent& onTimer, bool enabled, TKWOTimerMode mode);
  ~TKWOTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TKWOTimerInterval Interval() const { return interval_; }
  // A global timer's interval is rounded as on creation.
  void SetInterval(TKWOTimerInterval value);
  bool Global() const { return global_; }
  void SetGlobal(bool value);
  std::uint16_t ID() const { return id_; }
  // The interval a global timer runs at.
  static TKWOTimerInterval GlobalInterval(TKWOTimerInterval interval);

  TNotifyEvent OnTimer;

private:
  void updateTimer();
  void removeTimer();
  void timer(TObject* sender);

  std::unique_ptr<IKWOLocalTimer> local_;
  std::uint16_t id_ = 0;
  bool global_;
  bool enabled_;
  TKWOTimerInterval interval_;
};
