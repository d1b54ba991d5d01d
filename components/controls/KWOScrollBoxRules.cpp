// The scroll box's repaint throttle.
#include "components/controls/KWOScrollBoxRules.h"

void TKWOScrollThrottle::SetDelta(std::uint8_t delta) {
  if (delta == 0 || delta == delta_) return;
  delta_ = delta;
  count_ = 0;
}

bool TKWOScrollThrottle::Step(bool instantUpdate, bool endScroll) {
  // The end of a scroll always repaints, so that no stale picture stays (the horizontal bar's end
  // included).
  bool repaint = endScroll;
  if (instantUpdate && ++count_ >= delta_) repaint = true;
  if (repaint) count_ = 0;
  return repaint;
}
