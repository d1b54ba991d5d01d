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

// Runs round once (the first round makes what stays: window classes, cached fonts and brushes), then
// three times more, and expects the windows, GDI objects, running timers and pool timers unchanged.
template <class Round>
void ExpectRoundsLeaveNothing(Round&& round) {
  round();
  const int windows = CountThreadWindows(), gdi = CountGdiObjects(), timers = TTimer::RunningCount(),
            pool = PoolTimers();
  ASSERT_GT(gdi, 0);
  for (int i = 0; i < 3; ++i) round();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
  EXPECT_EQ(TTimer::RunningCount(), timers);
  EXPECT_EQ(PoolTimers(), pool);
}

TEST_F(LeaksTest, TheGalleryUsedAndFreedLeavesNoWindowsGdiObjectsOrTimers) {
  ExpectRoundsLeaveNothing(MakeUseAndFree);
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
  ExpectRoundsLeaveNothing(round);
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
  ExpectRoundsLeaveNothing(MakeUseAndFreeButtons);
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
  ExpectRoundsLeaveNothing(round);
}

}  // namespace

// ---- the combo boxes' gallery: drop-downs, MRU choices, a search, theme modes, the link menu ----

#include "tests/components/controls/ComboGallery.h"

namespace {

TEST_F(LeaksTest, TheComboGalleryUsedAndFreedLeavesNoWindowsGdiObjectsOrTimers) {
  const auto round = [] {
    TComboGallery g = MakeComboGallery();
    UseComboGallery(g);
    FreeComboGallery(g);
    Pump();
  };
  ExpectRoundsLeaveNothing(round);
}

}  // namespace

// ---- the picture dialogs: shown for real with a picture selected and previewed ----

#include "classlib/visual/Dialogs.h"
#include "components/controls/KWOPictureDialogs.h"
#include "components/runtime/KWOFileStream.h"

#include <commdlg.h>

namespace {

TEST_F(LeaksTest, ThePictureDialogShownSelectingAndPreviewingLeavesNoWindowsOrGdiObjects) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const UnicodeString file(reinterpret_cast<const char16_t*>(folder) + std::u16string(u"kwo_leak_picture.bmp"));
  {
    TBitmap bitmap;
    bitmap.SetSize(20, 10);
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    KWOWriteFileAtomically(file, std::string_view(static_cast<const char*>(stream.Memory()),
                                                  static_cast<std::size_t>(stream.Size())));
  }
  Show();
  const auto round = [&] {
    TKWOOpenPictureDialog dialog(form_);
    dialog.SetFileName(file);
    dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) {
      OFNOTIFYW notify{};
      notify.hdr.code = CDN_SELCHANGE;
      SendMessageW(dialog.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
      TModalScript script;
      script.Answer(mrOk);
      dialog.Preview();
      EXPECT_EQ(script.Shown().size(), 1u) << "the picture previewed";
      PostMessageW(GetParent(dialog.Handle()), WM_COMMAND, IDCANCEL, 0);
    });
    dialog.Execute();
    Pump();
  };
  ExpectRoundsLeaveNothing(round);
  KWODeleteFile(file);
}

}  // namespace

// ---- the page controls' gallery: switched, hidden, closed, scrolled by the timer, the tab menu ----

#include "tests/components/controls/PagesGallery.h"

namespace {

void MakeUseAndFreePages() {
  TPagesGallery g = MakePagesGallery();
  UsePagesGallery(g);
  FreePagesGallery(g);
  Pump();
}

TEST_F(LeaksTest, ThePagesGalleryUsedAndFreedLeavesNoWindowsGdiObjectsOrTimers) {
  ExpectRoundsLeaveNothing(MakeUseAndFreePages);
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
  ExpectRoundsLeaveNothing(MakeUseAndFreeEdits);
}

}  // namespace
