// The ordered start and end steps of the runtime's units. Each unit's start step runs once, in
// list order, before the main window exists; the end steps run in the reverse order. A use counter
// lets every program part that needs the runtime start and end it: only the first start and the
// last end do the work.
#pragma once

#include <cstddef>
#include <span>

struct TKWOUnit {
  const char* Name;
  void (*Start)();
  void (*End)();
};

// Runs a list of units with a use counter. A start step that raises ends the units already
// started (in reverse order) and passes the exception on.
class TKWOUnitList {
public:
  explicit TKWOUnitList(std::span<const TKWOUnit> units) : units_(units) {}
  void Start();
  void End();
  int UseCount() const { return useCount_; }

private:
  std::span<const TKWOUnit> units_;
  std::size_t started_ = 0;
  int useCount_ = 0;
};

// The runtime's own units, in order: the operating-system classification, the msimg32 binding,
// the message-filter binding, the application object (Windows build).
std::span<const TKWOUnit> KWORuntimeUnits();
void KWOStartRuntime();
void KWOEndRuntime();
