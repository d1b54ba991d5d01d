// No control of the bases leaks: the gallery made, used (hover, focus, the caret, flat frames,
// recreated windows, transparent children) and freed leaves the process's windows, GDI objects,
// the class library's running timers and the runtime's timer pool where they were after the first
// round. (The timed report makes and frees it 100 times.)
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/Timers.h"
#include "components/runtime/KWOApplication.h"
#include "tests/components/controls/ScrollBoxGallery.h"

namespace {

class LeaksTest : public ControlsTest {};

void MakeUseAndFree() {
  TGallery g = MakeGallery();
  UseGallery(g);
  FreeGallery(g);
  Pump();
}

int PoolTimers() { return KWOApplication && KWOApplication->TimerPool() ? KWOApplication->TimerPool()->GetCount() : 0; }

TEST_F(LeaksTest, TheGalleryUsedAndFreedLeavesNoWindowsGdiObjectsOrTimers) {
  MakeUseAndFree();  // the first round makes what stays (window classes, cached fonts and brushes)
  const int windows = CountThreadWindows(), gdi = CountGdiObjects(), timers = TTimer::RunningCount(),
            pool = PoolTimers();
  ASSERT_GT(gdi, 0);
  for (int i = 0; i < 3; ++i) MakeUseAndFree();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
  EXPECT_EQ(TTimer::RunningCount(), timers);
  EXPECT_EQ(PoolTimers(), pool);
}

// The scroll-box gallery: windows freed and made again by SaveResources, hints, both dialogs and a
// form display with hooked, switched and executed forms.
TEST_F(LeaksTest, TheScrollBoxGalleryUsedAndFreedLeavesNoWindowsOrGdiObjects) {
  const auto round = [] {
    TScrollGallery g = MakeScrollGallery();
    UseScrollGallery(g);
    FreeScrollGallery(g);
    Pump();
  };
  round();
  const int windows = CountThreadWindows(), gdi = CountGdiObjects(), timers = TTimer::RunningCount();
  for (int i = 0; i < 3; ++i) round();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
  EXPECT_EQ(TTimer::RunningCount(), timers);
}

}  // namespace

// ---- the buttons' gallery: hover, press, repeated clicks, drop-down menus, glyph strips ----

#include "tests/components/controls/ButtonsGallery.h"

namespace {

void MakeUseAndFreeButtons() {
  TButtonsGallery g = MakeButtonsGallery();
  UseButtonsGallery(g);
  FreeButtonsGallery(g);
  Pump();
}

TEST_F(LeaksTest, TheButtonsGalleryUsedAndFreedLeavesNoWindowsGdiObjectsOrTimers) {
  MakeUseAndFreeButtons();
  const int windows = CountThreadWindows(), gdi = CountGdiObjects(), timers = TTimer::RunningCount(),
            pool = PoolTimers();
  for (int i = 0; i < 3; ++i) MakeUseAndFreeButtons();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
  EXPECT_EQ(TTimer::RunningCount(), timers);
  EXPECT_EQ(PoolTimers(), pool);
}

}  // namespace

// ---- the panels' gallery: group boxes, radio and check groups, labels twinkling, back bitmaps ----

#include "tests/components/controls/PanelsGallery.h"

namespace {

TEST_F(LeaksTest, ThePanelsGalleryUsedAndFreedLeavesNoWindowsGdiObjectsOrTimers) {
  const auto round = [] {
    TPanelsGallery g = MakePanelsGallery();
    UsePanelsGallery(g);
    FreePanelsGallery(g);
    Pump();
  };
  round();
  const int windows = CountThreadWindows(), gdi = CountGdiObjects(), timers = TTimer::RunningCount(),
            pool = PoolTimers();
  for (int i = 0; i < 3; ++i) round();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
  EXPECT_EQ(TTimer::RunningCount(), timers);
  EXPECT_EQ(PoolTimers(), pool);
}

}  // namespace

// ---- the edits' gallery: typing, a drag on the repeat timer, a text drag, the context menu, the
// auto-complete list ----

#include "tests/components/controls/EditGallery.h"

namespace {

void MakeUseAndFreeEdits() {
  TEditGallery g = MakeEditGallery();
  UseEditGallery(g);
  FreeEditGallery(g);
  Pump();
}

TEST_F(LeaksTest, TheEditGalleryUsedAndFreedLeavesNoWindowsGdiObjectsOrTimers) {
  MakeUseAndFreeEdits();
  const int windows = CountThreadWindows(), gdi = CountGdiObjects(), timers = TTimer::RunningCount(),
            pool = PoolTimers();
  for (int i = 0; i < 3; ++i) MakeUseAndFreeEdits();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
  EXPECT_EQ(TTimer::RunningCount(), timers);
  EXPECT_EQ(PoolTimers(), pool);
}

}  // namespace
