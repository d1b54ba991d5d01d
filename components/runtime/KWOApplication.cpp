// The application object: the portable rules.
#include "components/runtime/KWOApplication.h"

#include "components/runtime/KWOIniCtrl.h"

#include <chrono>
#include <cmath>

// Implements the application-wide object behind logging, pooled timers, theme switches, a
// stopwatch and exception reports, and a timer class that draws on it. A handled exception flows
// from HandleException through LogException into LogWrite, which builds the lines, picks append or
// rewrite, and writes them in one go. Global timers reach the shared pool through the pointer
// below, so it must be set before one is created. Themes and local timers work through installed
// hooks; with none installed, themes count as unavailable and a local timer cannot be made.
// Initialize sets the log name and the frequency that the stopwatch divides by.
TKWOApplication* KWOApplication = nullptr;

namespace {

TKWOLocalTimerFactory localTimerFactory = nullptr;
TKWOThemeLayer themeLayer;

// Compares names up the parent chain, so a descendant matches too; a null class gives false.
bool classNamed(TClass cls, const char* name) {
  for (; cls; cls = cls->ClassParent())
    if (cls->ClassName() == name) return true;
  return false;
}

// Strings are indexed from 1, so the last character sits at Length(). An empty part becomes a lone
// backslash, which is why callers test optional parts for emptiness first.
AnsiString withSlash(const AnsiString& part) {
  if (!part.IsEmpty() && part[part.Length()] == '\\') return part;
  return part + "\\";
}

// Runs an action when the scope ends, however it ends.
template <class F>
struct AtScopeEnd {
  F action;
  ~AtScopeEnd() { action(); }
};
// Lets a guard be declared from a lambda without naming its type.
template <class F>
AtScopeEnd(F) -> AtScopeEnd<F>;

// The size of a file, -1 when it cannot be opened.
std::int64_t fileSize(const AnsiString& name) {
  const THandle h = FileOpen(name, fmOpenRead | fmShareDenyNone);
  if (h == InvalidHandle) return -1;
  // Seeking zero bytes from the end (origin 2) returns the end position, which is the size.
  const std::int64_t size = FileSeek(h, 0, 2);
  FileClose(h);
  return size;
}

}  // namespace

std::array<TColor, 64> KWOCheckerPattern(TColor color) {
  std::array<TColor, 64> pixels{};
  // Pixels are stored row by row. An even x + y is white and an odd one takes the colour, so (0,0)
  // is white while (1,0) and (0,1) are coloured.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[static_cast<std::size_t>(y * 8 + x)] = (x + y) % 2 ? color : clWhite;
  return pixels;
}

// True means the placement is refused. An owner that is not a form, or no owner at all, is
// refused, except a data module when the caller allows it.
bool KWOCheckForSameClass(TComponent* owner, TClass aClass, bool allowDataModule) {
  const TClass ownerClass = owner ? ClassOf(owner) : nullptr;
  if (!ownerClass || !classNamed(ownerClass, "TCustomForm"))
    return !(allowDataModule && ownerClass && classNamed(ownerClass, "TDataModule"));
  if (!aClass) return false;
  int count = 0;
  // One matching component is accepted; the second one found ends the search with true.
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (aClass->IsInstance(owner->Components(i)) && ++count > 1) return true;
  return false;
}

// A mode other than 0 or 1 leaves the message empty.
EKWOOneInstError::EKWOOneInstError(const AnsiString& name, std::uint8_t mode) : Exception(AnsiString()) {
  if (mode == 0) SetMessage(name + ":\rInvalid owner (<>TForm) or second instance on a form");
  else if (mode == 1) SetMessage(name + ":\rAlready one " + name + " control in this project!");
}

// ---- TKWOApplication --------------------------------------------------------------------------

TKWOApplication::TKWOApplication(TComponent* owner)
    : TComponent(owner),
      iniCtrl_(std::make_unique<TKWOIniCtrl>(nullptr)),
      timerPool_(std::make_unique<TKWOTimerPool>(nullptr, 50)) {}

TKWOApplication::~TKWOApplication() = default;

void TKWOApplication::Initialize() {
  SetLogName("");
  if (!ComponentState().Contains(csDesigning)) FindPreviousInstance();
  timerFrequency_ = PerformanceFrequency();
  // Keeps the stopwatch's divisor positive whatever the frequency query returns.
  if (timerFrequency_ <= 0) timerFrequency_ = 1;
  ReadCheckSize(checkWidth_, checkHeight_);
}

// Counts nanoseconds on a monotonic clock, so setting the system time does not disturb a
// measurement. PerformanceFrequency must state the same unit, 1000000000 ticks a second.
std::int64_t TKWOApplication::PerformanceCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t TKWOApplication::PerformanceFrequency() { return 1000000000; }

void TKWOApplication::ReadCheckSize(int& width, int& height) {
  width = 13;
  height = 13;
}

// ---- theme ----

void KWOSetThemeLayer(const TKWOThemeLayer& layer) { themeLayer = layer; }
const TKWOThemeLayer& KWOThemeLayer() { return themeLayer; }

bool TKWOApplication::ThemesAvailable() { return themeLayer.IsThemeActive && themeLayer.IsThemeActive(); }

void TKWOApplication::SetThemeAppProperties(unsigned flags) {
  if (themeLayer.SetThemeAppProperties) themeLayer.SetThemeAppProperties(flags);
}

bool TKWOApplication::GetXPThemesSupported() { return ThemesAvailable(); }

bool TKWOApplication::GetUseXPThemes() {
  return xpThemeSupport_ && ThemesAvailable() && themeLayer.UseThemes && themeLayer.UseThemes();
}

bool TKWOApplication::GetThemeModeSupported(TKWOThemeMode mode) {
  switch (mode) {
    case ttmNone: return true;
    case ttmPlatform: return ThemesAvailable();
    case ttmNative: return false;
  }
  return false;
}

void TKWOApplication::SetXPThemeSupport(bool value) {
  if (value == xpThemeSupport_) return;
  // Switching on is silently ignored while themes are unavailable; switching off goes through
  // regardless.
  if (value && !GetXPThemesSupported()) return;
  xpThemeSupport_ = value;
  // The new value is already stored here; at design time, or without active themes, nobody is told
  // about it.
  if (ComponentState().Contains(csDesigning) || !ThemesAvailable()) return;
  SendThemeChangedToApplication();
  if (value) SetThemeAppProperties(3);
  else if (!xpKWOOnly_) SetThemeAppProperties(0);
  DoThemeChange();
}

void TKWOApplication::SetXPKWOOnly(bool value) {
  if (value == xpKWOOnly_) return;
  xpKWOOnly_ = value;
  // Clearing the option, or setting it while the global mode is already ttmPlatform, only stores
  // the value.
  if (value && globalThemeMode_ != ttmPlatform) {
    SetThemeAppProperties(3);
    DoThemeChange();
  }
}

void TKWOApplication::SetGlobalThemeMode(TKWOThemeMode mode) {
  if (mode == globalThemeMode_) return;
  globalThemeMode_ = mode;
  DoThemeChange();
}

void TKWOApplication::SetEditMode(TKWOEditModes modes) {
  if (modes == editMode_) return;
  // Stored before the event fires, so a handler that reads the mode sees the new one.
  editMode_ = modes;
  if (OnEditModeChange.Assigned()) OnEditModeChange(this);
}

// ---- timers ----

int TKWOApplication::GetTimerIdent() const {
  // Returns the slot number counted from 1, which leaves 0 free to mean that every slot is taken.
  // The slot is not reserved here; AddTimerExt marks it.
  for (int slot = 0; slot < kKWOAppTimerSlots; ++slot)
    if (!slots_[static_cast<std::size_t>(slot)]) return slot + 1;
  return 0;
}

std::uint16_t TKWOApplication::AddTimer(TKWOTimerInterval interval, const TNotifyEvent& onTimer) {
  return AddTimerExt(interval, true, -1, onTimer);
}

std::uint16_t TKWOApplication::AddTimerExt(TKWOTimerInterval interval, bool enabled, int callCount,
                                           const TNotifyEvent& onTimer) {
  const int slot = GetTimerIdent();
  if (slot == 0) return 0;
  // Slot 1 maps to kKWOFirstAppTimerID itself, slot 2 to the id after it.
  const auto id = static_cast<std::uint16_t>(slot + kKWOFirstAppTimerID - 1);
  if (timerPool_->AddTimerExt(id, interval, enabled, callCount, onTimer) < 0) return 0;
  // Marked only after the pool has accepted the timer, so a refused one leaves its slot free.
  slots_[static_cast<std::size_t>(slot - 1)] = true;
  return id;
}

void TKWOApplication::RemoveTimer(std::uint16_t id) {
  // Also keeps the slot index computed below from going negative.
  if (id < kKWOFirstAppTimerID) return;
  timerPool_->RemoveTimer(id);
  const int slot = id - kKWOFirstAppTimerID;
  // An id past the application's slots is still removed from the pool but has no slot to release.
  if (slot < kKWOAppTimerSlots) slots_[static_cast<std::size_t>(slot)] = false;
}

// ---- stopwatch ----

double TKWOApplication::STWStopExt() {
  // A start of 0 means the stopwatch is not running and yields 0 seconds.
  if (stopwatchStart_ == 0) return 0;
  return static_cast<double>(PerformanceCounter() - stopwatchStart_) / static_cast<double>(timerFrequency_);
}

// Rounds to the nearest millisecond instead of cutting off: 0.0126 s gives 13.
std::int64_t TKWOApplication::STWStop() { return std::llrint(STWStopExt() * 1000); }

// ---- exceptions ----

void TKWOApplication::HandleException(TObject* sender, Exception* e) {
  bool cancel = false;
  if (OnException.Assigned()) OnException(sender, e, cancel);
  // A handler that cancels suppresses both the log entry and the message.
  if (cancel) return;
  if (Options.Contains(aoLogException)) LogException(sender);
  ShowException(e);
}

void TKWOApplication::LogException(TObject* sender) {
  // Takes the exception being handled, not one passed in, so this has to run inside a catch block;
  // elsewhere there is none and nothing is logged.
  const std::exception_ptr current = std::current_exception();
  if (!current) return;
  AnsiString message;
  try {
    // Thrown again so that the catch clauses choose the message by type. The address they print is
    // that of the exception object, not of the code that raised it.
    std::rethrow_exception(current);
  } catch (const Exception& e) {
    message = Format("%s, Address: %p", e.Message(), static_cast<const void*>(&e));
  } catch (const std::exception& e) {
    message = Format("%s, Address: %p", AnsiString::FromUtf8(e.what()), static_cast<const void*>(&e));
  } catch (...) {
    message = "Unknown exception";
  }
  if (sender) {
    auto* component = dynamic_cast<TComponent*>(sender);
    if (component && !component->Name().IsEmpty())
      message = sender->ClassName() + " (Name: " + component->Name() + "): " + message;
    else
      message = sender->ClassName() + ": " + message;
  }
  LogWrite(message);
}

// ---- log ----

void TKWOApplication::SetLogName(const AnsiString& name) {
  AnsiString file;
  if (name.IsEmpty()) file = ChangeFileExt(ProgramFileName(), ".LOG");
  else if (ExtractFileExt(name).IsEmpty()) file = name + ".LOG";
  else file = name;
  // With a prefix other than ppFixed, any directory in the given name is dropped and just the file
  // name is kept.
  logName_ = logPrefix_ == ppFixed ? file : KWOCreatePathPrefix(logPrefix_, true) + ExtractFileName(file);
}

void TKWOApplication::SetLogPrefix(TKWOPathPrefix prefix) {
  if (prefix == logPrefix_) return;
  logPrefix_ = prefix;
  SetLogName(logName_);
}

bool TKWOApplication::backupLog() {
  // The first free name of .l0, .l1, ...; the log is emptied only once it has moved there.
  for (int n = 0; n < 100000; ++n) {
    const AnsiString target = ChangeFileExt(logName_, ".l" + IntToStr(n));
    if (FileExists(target)) continue;
    // Only the first free name is tried. With .l0 taken, the log moves to .l1, and a failed rename
    // is reported to LogWrite, which then appends.
    return RenameFile(logName_, target);
  }
  return false;
}

void TKWOApplication::writeHeader(TStrings* lines) {
  const TDateTime now = CurrentTime();
  lines->Add("");
  lines->Add("LogFile started: " + DateToStr(now) + " " + TimeToStr(now));
  lines->Add("Application    : " + ApplicationTitle());
  lines->Add("Path/ExeName   : " + ProgramFileName());
  if (!AppVersion.IsEmpty()) lines->Add("Version        : " + AppVersion);
  // The handler can add its own lines, which land above the closing row of stars.
  if (OnHeaderWrite.Assigned()) OnHeaderWrite(this, lines);
  lines->Add(AnsiString::StringOfChar('*', 80));
  lines->Add("");
  lines->Add("Entries:");
}

// Returns true only for a real entry. The three # commands add layout lines and do not use up an
// entry number.
bool TKWOApplication::addLogText(const AnsiString& text, TStrings* lines) {
  if (text == "#CR") {
    lines->Add("");
  } else if (text == "#Header") {
    writeHeader(lines);
  } else if (text == "#Line") {
    lines->Add(AnsiString::StringOfChar('*', 80));
  } else {
    AnsiString line;
    const TDateTime now = CurrentTime();
    // Each known letter of LogFormat places one field, in the order written; other characters are
    // dropped. With "#tl", both options on and a counter of 4, the line reads "00005:
    // [time]text".
    for (char c : LogFormat.Bytes()) {
      if (c == '#' && Options.Contains(aoLogNr)) line += Format("%.5d: ", logCounter_ + 1);
      else if (c == 't' && Options.Contains(aoLogTime)) line += " [" + TimeToStr(now) + "]";
      else if (c == 'd' && Options.Contains(aoLogDate)) line += " [" + DateToStr(now) + "]";
      else if (c == 'l') line += text;
    }
    lines->Add(line);
    return true;
  }
  return false;
}

void TKWOApplication::LogWrite(const AnsiString& text) {
  // A handler called from here (OnMaxLogSize, OnHeaderWrite) that logs again would write into a
  // file this call is about to rewrite: its entry is dropped.
  if (logWriting_) return;
  bool backedUp = false;
  {
    logWriting_ = true;
    // Clears the flag on the early returns below and when a handler or the write throws; otherwise
    // logging would stay blocked.
    const AtScopeEnd done{[this] { logWriting_ = false; }};
    bool restart = false;  // the log outgrew its limit: it starts again with a header
    // A limit of 100 or less switches the size check off. A log that cannot be opened measures -1
    // and never counts as too large.
    if (MaxLogSize > 100 && fileSize(logName_) > MaxLogSize) {
      bool cancel = false;
      if (OnMaxLogSize.Assigned()) OnMaxLogSize(this, logName_, cancel);
      // Cancelling drops this entry as well, not just the clearing or backup.
      if (cancel) return;
      if (LogAction == laClearLog) {
        restart = true;
      } else if (LogAction == laBackupLog) {
        restart = backupLog();  // a failed rename keeps the log and appends to it
        backedUp = true;
      }
    }
    // The lines are made before the file is opened, so that a handler that raises leaves no
    // handle open.
    TStringList lines;
    if (restart || (!logStarted_ && Options.Contains(aoLogHeader))) writeHeader(&lines);
    const bool entry = addLogText(text, &lines);
    // aoLogAlwaysClear empties the file at the first successful opening only, since logStarted_ is
    // set after that.
    const bool rewrite = restart || !FileExists(logName_) || (Options.Contains(aoLogAlwaysClear) && !logStarted_);
    const THandle h = rewrite ? FileCreate(logName_) : FileOpen(logName_, fmOpenWrite | fmShareDenyWrite);
    if (h == InvalidHandle) return;  // a log that cannot be opened loses the entry
    // Counted after the file has opened, so an entry lost above leaves no gap in the numbers.
    if (entry) ++logCounter_;
    logStarted_ = true;
    std::string bytes;
    for (int i = 0; i < lines.Count(); ++i) bytes += lines.Get(i).Bytes() + "\r\n";
    bool written = FileSeek(h, 0, 2) >= 0;
    if (written) written = FileWrite(h, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    // Read before FileClose, which could overwrite the system's last error.
    const int error = written ? 0 : LastOSError();
    FileClose(h);
    if (!written) throw EInOutError("I/O error " + IntToStr(error), error);
  }
  // Runs once the flag is cleared, so code reached from the messages can log again.
  if (backedUp) ProcessMessages();
}

AnsiString TKWOApplication::GetDefaultRegPath() {
  AnsiString path = "Software\\";
  if (!RegCompany.IsEmpty()) path += withSlash(RegCompany);
  const AnsiString title = ApplicationTitle();
  // An empty title falls back to the program's file name. With company "Co", title "Demo" and
  // version "1", the result is Software\Co\Demo\1\.
  path += withSlash(title.IsEmpty() ? ProgramFileName() : title);
  if (!AppVersion.IsEmpty()) path += withSlash(AppVersion);
  return path;
}

// ---- TKWOTimer --------------------------------------------------------------------------------

void KWOSetLocalTimerFactory(TKWOLocalTimerFactory factory) { localTimerFactory = factory; }

TKWOTimerInterval TKWOTimer::GlobalInterval(TKWOTimerInterval interval) {
  if (interval > 65500) return 65500;
  if (interval == 0) return 50;
  // Rounds up to a multiple of 50: 1 gives 50, 50 stays, 51 gives 100.
  return static_cast<TKWOTimerInterval>((interval + 49) / 50 * 50);
}

TKWOTimer::TKWOTimer(TKWOTimerInterval interval, const TNotifyEvent& onTimer, bool enabled, TKWOTimerMode mode)
    : OnTimer(onTimer), global_(mode == tmGlobalTimer), enabled_(enabled), interval_(interval) {
  // Throws when no timer can be had, in which case the object is never constructed.
  updateTimer();
}

TKWOTimer::~TKWOTimer() {
  // An exception leaving a destructor would end the program, so it is swallowed.
  try {
    removeTimer();
  } catch (...) {
  }
}

void TKWOTimer::timer(TObject*) {
  if (OnTimer.Assigned()) OnTimer(this);
}

void TKWOTimer::removeTimer() {
  local_.reset();
  if (id_ != 0) {
    if (KWOApplication) {
      if (TKWOTimerItem* item = KWOApplication->GetTimer(id_)) {
        // Disabled and detached before removal, so the pool item no longer calls back into this
        // object.
        item->SetEnabled(false);
        item->OnTimer = nullptr;
      }
      KWOApplication->RemoveTimer(id_);
    }
    // Zero marks that no pool timer is held, so a repeated call does nothing.
    id_ = 0;
  }
}

void TKWOTimer::updateTimer() {
  // The old timer goes first; if the new one cannot be made, the object is left without any.
  removeTimer();
  if (global_) {
    id_ = KWOApplication ? KWOApplication->AddTimerExt(GlobalInterval(interval_), enabled_, -1,
                                                       TNotifyEvent(this, &TKWOTimer::timer))
                         : 0;
    if (id_ == 0) throw EOutOfResources("Not enough timers available");
  } else if (localTimerFactory) {
    // A local timer gets the exact interval, without the rounding applied to pool timers.
    local_ = localTimerFactory(interval_, enabled_, TNotifyEvent(this, &TKWOTimer::timer));
  } else {
    throw EInvalidOperation("TKWOTimer: no timer available");
  }
}

void TKWOTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (local_) local_->SetEnabled(value);
  if (id_ != 0 && KWOApplication)
    if (TKWOTimerItem* item = KWOApplication->GetTimer(id_)) item->SetEnabled(value);
}

void TKWOTimer::SetInterval(TKWOTimerInterval value) {
  if (value == interval_) return;
  // Keeps the requested value: 120 runs as 150 in the pool, but a later switch to a local timer
  // uses 120.
  interval_ = value;
  if (local_) local_->SetInterval(value);
  if (id_ != 0 && KWOApplication)
    if (TKWOTimerItem* item = KWOApplication->GetTimer(id_)) item->SetInterval(GlobalInterval(value));
}

void TKWOTimer::SetGlobal(bool value) {
  if (value == global_) return;
  // Set before updateTimer, which reads it to choose the kind; the interval and enabled state
  // carry over.
  global_ = value;
  updateTimer();
}
