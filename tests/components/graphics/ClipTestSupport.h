// The check of the painting routines that select a clip of their own: the caller's comes back.
#pragma once

#include "classlib/core/WinApi.h"

#include <gtest/gtest.h>

// Expects callers, the caller's clip region, selected into dc again; then selects none and frees
// it. Call it under ASSERT_NO_FATAL_FAILURE.
inline void ExpectCallersClipBack(HDC dc, HRGN callers) {
  HRGN after = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetClipRgn(dc, after), 1);
  EXPECT_TRUE(EqualRgn(after, callers)) << "the caller's clip is selected again";
  SelectClipRgn(dc, nullptr);
  DeleteObject(after);
  DeleteObject(callers);
}
