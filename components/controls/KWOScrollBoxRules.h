// The window-free rules of the scroll box: which scroll messages repaint a transparent box.
#pragma once

#include <cstdint>

// A transparent scroll box repaints itself (and tells its children) on every Delta-th scroll
// message while InstantUpdate is on, and at the end of every scroll (SB_ENDSCROLL of either bar)
// whatever the count; with InstantUpdate off only at the end of a scroll. A repaint starts the
// count again.
class TKWOScrollThrottle {
public:
  // Delta 0 is ignored; a new Delta starts the count again.
  void SetDelta(std::uint8_t delta);
  std::uint8_t Delta() const { return delta_; }
  // Counts one scroll message; whether it repaints.
  bool Step(bool instantUpdate, bool endScroll);

private:
  std::uint8_t delta_ = 1;
  int count_ = 0;
};
