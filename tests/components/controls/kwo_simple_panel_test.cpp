// The simple panel: opaque by default, the themed one-pixel ring of bmWindows (client area and
// pixels, following a resize), and the room kept for the size grip.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/ExtCtrls.h"
#include "components/controls/KWOSimplePanel.h"

namespace {

TKWOSimplePanel* placeSimple(TForm* form, TKWOBevelMode mode) {
  auto* p = new TKWOSimplePanel(form);
  p->SetParent(form);
  p->Bevel()->SetMode(mode);
  p->SetBounds(10, 10, 100, 50);
  return p;
}

using SimplePanelTest = ControlsTest;
using ThemedSimplePanelTest = FakeThemedControlsTest;

TEST_F(SimplePanelTest, IsOpaqueWithoutTheParentsBackground) {
  TKWOSimplePanel* p = placeSimple(form_, bmEdge);
  EXPECT_TRUE(p->ControlStyle().Contains(csOpaque));
  EXPECT_FALSE(p->ParentBackground());
}

TEST_F(SimplePanelTest, UnthemedBmWindowsKeepsTheWindowsBorderOnly) {
  TKWOSimplePanel* p = placeSimple(form_, bmWindows);
  p->SetThemeMode(ttmNone);
  Show();
  EXPECT_EQ(p->ClientWidth(), 96) << "the client edge";
  EXPECT_EQ(p->ClientHeight(), 46);
}

TEST_F(ThemedSimplePanelTest, ThemedBmWindowsDrawsAOnePixelRingThatFollowsTheSize) {
  struct Case {
    TKWOBevelMode mode;
    int clientWidth, clientHeight;
    bool ring;
  };
  for (const Case& k : {Case{bmWindows, 98, 48, true}, Case{bmEdge, 100, 50, false}}) {
    TKWOSimplePanel* p = placeSimple(form_, k.mode);
    Show();
    ASSERT_TRUE(p->IsThemed());
    EXPECT_EQ(p->ClientWidth(), k.clientWidth) << int(k.mode);
    EXPECT_EQ(p->ClientHeight(), k.clientHeight) << int(k.mode);
    // The fake theme fills what it draws with its own colour; the clip keeps it on the ring.
    EXPECT_EQ(WindowPixel(p, 0, 0) == Fake().Fill, k.ring) << int(k.mode);
    EXPECT_EQ(WindowPixel(p, 99, 49) == Fake().Fill, k.ring) << int(k.mode);
    if (k.ring) {
      EXPECT_NE(WindowPixel(p, 1, 1), Fake().Fill) << "the client area is not the ring's";
      p->SetBounds(10, 10, 130, 60);
      Pump();
      EXPECT_EQ(WindowPixel(p, 129, 59), Fake().Fill) << "the ring follows the new size";
      EXPECT_EQ(p->ClientWidth(), 128);
    }
    delete p;
  }
}

TEST_F(SimplePanelTest, SizeGripKeepsRoomBelowBottomAlignedChildren) {
  TKWOSimplePanel* p = placeSimple(form_, bmCustom);
  auto* child = new TPanel(form_);
  child->SetParent(p);
  child->SetHeight(10);
  child->SetAlign(alBottom);
  Show();
  EXPECT_EQ(child->BoundsRect().Bottom, 50);
  p->SetShowGrip(true);
  Pump();
  EXPECT_EQ(child->BoundsRect().Bottom, 50 - TKWOSimplePanel::GripRoom);
}

}  // namespace
