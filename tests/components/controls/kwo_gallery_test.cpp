// The reviewed screenshot of the bases' gallery (bevel modes, flat frames at rest, hovered and
// focused, the size grip, transparent children over a provider's background), in the classic look
// of the project's prefix and, in the Light prefix, themed; compared with the reviewed image with the
// class library's tolerance.
#include "tests/components/controls/ControlsTestSupport.h"

#include "tests/classlib/visual/ScreenshotPng.h"
#include "tests/components/controls/ScrollBoxGallery.h"

#include <string>

namespace {

class GalleryTest : public ControlsTest {};

TEST_F(GalleryTest, GalleryMatchesTheReviewedImage) {
  TGallery g = MakeGallery();
  HoverGallery(g);
  Pump(200);
  HideCaret(nullptr);
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "controls_gallery_themed" : "controls_gallery";
  FreeGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

// The scroll boxes: the window's border (the client edge, or themed the one-pixel ring), a custom
// bevel, and a transparent edge over the provider's background, each with its rows.
TEST_F(GalleryTest, ScrollBoxGalleryMatchesTheReviewedImage) {
  TScrollGallery g = MakeScrollGallery();
  SendMessageW(g.Boxes[1]->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  RedrawWindow(g.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "scroll_box_gallery_themed" : "scroll_box_gallery";
  FreeScrollGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

}  // namespace

// ---- the buttons' gallery ----

#include "tests/components/controls/ButtonsGallery.h"

namespace {

TEST_F(GalleryTest, ButtonsGalleryMatchesTheReviewedImage) {
  SetCursorPos(5, 5);
  TButtonsGallery g = MakeButtonsGallery();
  Pump(100);
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "controls_buttons_gallery_themed" : "controls_buttons_gallery";
  FreeButtonsGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

}  // namespace

// ---- the panels' gallery: simple panels, a parent panel's image, group boxes, groups, labels ----

#include "tests/components/controls/PanelsGallery.h"

namespace {

TEST_F(GalleryTest, PanelsGalleryMatchesTheReviewedImage) {
  SetCursorPos(5, 5);
  TPanelsGallery g = MakePanelsGallery();
  Pump(100);
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "controls_panels_gallery_themed" : "controls_panels_gallery";
  FreePanelsGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

}  // namespace

// ---- the combo boxes' and link labels' gallery ----

#include "tests/components/controls/ComboGallery.h"

namespace {

TEST_F(GalleryTest, ComboGalleryMatchesTheReviewedImage) {
  TComboGallery g = MakeComboGallery();
  Pump(100);
  HideCaret(nullptr);
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "combo_gallery_themed" : "combo_gallery";
  FreeComboGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

}  // namespace

// ---- the page controls' gallery ----

#include "tests/components/controls/PagesGallery.h"

namespace {

TEST_F(GalleryTest, PagesGalleryMatchesTheReviewedImage) {
  SetCursorPos(5, 5);
  TPagesGallery g = MakePagesGallery();
  for (int i = 0; i < 5; ++i) {
    Pump();
    Sleep(20);
  }
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "pages_gallery_themed" : "pages_gallery";
  FreePagesGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

}  // namespace

// ---- the edits' gallery ----

#include "tests/components/controls/EditGallery.h"

namespace {

TEST_F(GalleryTest, EditGalleryMatchesTheReviewedImage) {
  SetCursorPos(5, 5);
  TEditGallery g = MakeEditGallery();
  for (int i = 0; i < 5; ++i) {
    Pump();
    Sleep(20);
  }
  HideCaret(nullptr);
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "controls_edit_gallery_themed" : "controls_edit_gallery";
  FreeEditGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

}  // namespace
