// The bound label's placement table, with and without following the control's size.
#include "components/controls/KWOBoundLabelRules.h"

#include <gtest/gtest.h>

namespace {

TEST(BoundLabelRules, PlacementTable) {
  // A control at (100, 50) of 80 x 20, a label of 40 x 13, spacing 3.
  const TRect host(100, 50, 180, 70);
  const TSize label(40, 13);
  const struct {
    TLabelPosition position;
    bool sync;
    TRect bounds;
  } cases[] = {
      {lpAbove, false, TRect(100, 34, 140, 47)},  {lpBelow, false, TRect(100, 73, 140, 86)},
      {lpLeft, false, TRect(57, 50, 97, 63)},     {lpRight, false, TRect(183, 50, 223, 63)},
      {lpAbove, true, TRect(100, 34, 180, 47)},   {lpBelow, true, TRect(100, 73, 180, 86)},
      {lpLeft, true, TRect(57, 50, 97, 70)},      {lpRight, true, TRect(183, 50, 223, 70)},
  };
  for (const auto& k : cases) {
    const TRect r = KWOBoundLabelBounds(k.position, 3, k.sync, host, label);
    EXPECT_EQ(r, k.bounds) << int(k.position) << " sync " << k.sync;
  }
  // Left: the label's right edge ends the spacing before the control.
  EXPECT_EQ(KWOBoundLabelBounds(lpLeft, 3, false, host, label).Right, host.Left - 3);
  EXPECT_EQ(KWOBoundLabelBounds(lpAbove, 0, false, host, label).Bottom, host.Top);
}

}  // namespace
