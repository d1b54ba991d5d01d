// The reviewed screenshot of the bases' gallery (bevel modes, flat frames at rest, hovered and
// focused, the size grip, transparent children over a provider's background), in the classic look
// of the project's prefix and, in the Light prefix, themed; compared with the reviewed image with the
// class library's tolerance.
#include "tests/components/controls/ControlsTestSupport.h"

#include "tests/classlib/visual/ScreenshotPng.h"

#include <string>

namespace {

class GalleryTest : public ControlsTest {};

TEST_F(GalleryTest, GalleryMatchesTheReviewedImage) {
  TGallery g = MakeGallery();
  HoverGallery(g);
  for (int i = 0; i < 10; ++i) {
    Pump();
    Sleep(20);
  }
  HideCaret(nullptr);
  const RgbImage actual = CaptureClientOnceShown(g.Form->Handle());
  const bool themed = KWOUseThemeMode(false, ttmPlatform) != ttmNone;
  const std::string name = themed ? "controls_gallery_themed" : "controls_gallery";
  FreeGallery(g);
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/controls/" + name + ".png",
                                     BesideTheProgram(name + ".actual.png")),
            "");
}

}  // namespace
