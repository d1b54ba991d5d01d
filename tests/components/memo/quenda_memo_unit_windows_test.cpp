// The memo's start-up: its cursors reach Screen->Cursors from the program's own resources.
#include "components/memo/QuendaMemoUnitWindows.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"

#include <gtest/gtest.h>

namespace {

TEST(QuendaMemoUnit, LoadsBothCursorsOnceWithTheirHotSpots) {
  ASSERT_NE(Screen, nullptr);
  QdStartMemoUnit();
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const struct {
    TCursor index;
    DWORD hotX, hotY;
  } cases[] = {{crQdRightArrow, 31, 0}, {crQdDragCopy, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const HCURSOR cursor = Screen->Cursors(c.index);
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(cursor, arrow);  // the program's own resource, not the fallback
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, c.hotX);
    EXPECT_EQ(info.yHotspot, c.hotY);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  const HCURSOR first = Screen->Cursors(crQdRightArrow);
  QdStartMemoUnit();  // a second start loads nothing again
  EXPECT_EQ(Screen->Cursors(crQdRightArrow), first);
}

}  // namespace
