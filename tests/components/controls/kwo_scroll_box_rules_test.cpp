// The scroll box's repaint throttle: which scroll messages repaint a transparent box, as a table of
// Delta, InstantUpdate and a run of messages ending a scroll or not.
#include "components/controls/KWOScrollBoxRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ThrottleCase {
  int delta;
  bool instant;
  const char* messages;  // 's' a scroll step, 'e' the end of a scroll
  const char* repaints;  // '1' where the message repaints
};

class ScrollThrottleTest : public testing::TestWithParam<ThrottleCase> {};

TEST_P(ScrollThrottleTest, RepaintsWhereTheRulesSay) {
  const ThrottleCase& c = GetParam();
  TKWOScrollThrottle throttle;
  throttle.SetDelta(static_cast<std::uint8_t>(c.delta));
  std::string got;
  for (const char* m = c.messages; *m; ++m) got += throttle.Step(c.instant, *m == 'e') ? '1' : '0';
  EXPECT_EQ(got, c.repaints);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollThrottleTest,
                         testing::Values(ThrottleCase{1, true, "ssse", "1111"},
                                         ThrottleCase{3, true, "sssssse", "0010011"},
                                         ThrottleCase{3, true, "sesss", "01001"},  // the end starts the count again
                                         ThrottleCase{3, false, "ssssse", "000001"},
                                         ThrottleCase{0, true, "ss", "11"},  // Delta 0 is ignored
                                         ThrottleCase{255, true, "sssse", "00001"}));

TEST(ScrollThrottle, ANewDeltaStartsTheCountAgain) {
  TKWOScrollThrottle throttle;
  throttle.SetDelta(3);
  EXPECT_FALSE(throttle.Step(true, false));
  EXPECT_FALSE(throttle.Step(true, false));
  throttle.SetDelta(2);
  EXPECT_FALSE(throttle.Step(true, false));
  EXPECT_TRUE(throttle.Step(true, false));
  throttle.SetDelta(2);  // unchanged: the count goes on
  EXPECT_FALSE(throttle.Step(true, false));
  EXPECT_EQ(throttle.Delta(), 2);
}

}  // namespace
