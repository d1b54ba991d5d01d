// The ordered start and end steps.
#include "components/runtime/KWOUnits.h"

void TKWOUnitList::Start() {
  if (useCount_++ > 0) return;
  try {
    for (started_ = 0; started_ < units_.size(); ++started_)
      if (units_[started_].Start) units_[started_].Start();
  } catch (...) {
    // End unwinds only when the count drops to zero. started_ still indexes the unit that raised,
    // so that unit's own end step is not called.
    useCount_ = 1;
    End();
    throw;
  }
}

void TKWOUnitList::End() {
  if (useCount_ == 0 || --useCount_ > 0) return;
  while (started_ > 0) {
    --started_;
    if (units_[started_].End) units_[started_].End();
  }
}
