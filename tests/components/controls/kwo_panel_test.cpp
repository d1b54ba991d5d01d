// The bevel panel: windows made again only for a change of the bevel's mode, the client area per
// mode, Ctl3D and theme, children aligned inside the bevel, the flat look at rest, hovered and
// focused, and the size grip, drawn by the platform or asked of the theme.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOPanel.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/ThemedElements.h"

namespace {

class TTestBevelPanel : public TKWOCustomBevelPanel {
public:
  explicit TTestBevelPanel(TComponent* owner) : TKWOCustomBevelPanel(owner) {}
  int WindowsMade = 0;
  int Paints = 0;

protected:
  void CreateWnd() override {
    ++WindowsMade;
    TKWOCustomBevelPanel::CreateWnd();
  }
  void Paint() override {
    ++Paints;
    TKWOCustomBevelPanel::Paint();
  }
};

class BevelPanelTest : public ControlsTest {
protected:
  TTestBevelPanel* place(TRect bounds, const char* name = "") {
    auto* p = new TTestBevelPanel(form_);
    if (*name) p->SetName(name);
    p->SetParent(form_);
    p->SetBoundsRect(bounds);
    return p;
  }
};

TEST_F(BevelPanelTest, OnlyAChangeOfModeMakesTheWindowAgain) {
  TTestBevelPanel* p = place(TRect(10, 10, 110, 60));
  Show();
  const int made = p->WindowsMade;
  ASSERT_GT(made, 0);

  p->Bevel()->SetStyleOuter(bvRaised);
  p->Bevel()->SetWidth(0, 3);
  Pump();
  EXPECT_EQ(p->WindowsMade, made) << "appearance only";

  p->Bevel()->SetMode(bmWindows);
  Pump();
  EXPECT_EQ(p->WindowsMade, made + 1);

  p->SetNoHandleUpdate(true);
  p->Bevel()->SetMode(bmEdge);
  Pump();
  EXPECT_EQ(p->WindowsMade, made + 1) << "NoHandleUpdate";
  p->SetNoHandleUpdate(false);

  // Inside an update bracket the mode's changes make the window once, at its end.
  p->BeginUpdate();
  p->Bevel()->SetMode(bmWindows);
  p->Bevel()->SetMode(bmStandard);
  p->Bevel()->SetMode(bmWindows);
  Pump();
  EXPECT_EQ(p->WindowsMade, made + 1);
  p->EndUpdate(true);
  Pump();
  EXPECT_EQ(p->WindowsMade, made + 2);
}

TEST_F(BevelPanelTest, AppearanceChangesInsideABracketRepaintOnceAtItsEnd) {
  TTestBevelPanel* p = place(TRect(10, 10, 110, 60));
  Show();
  const int before = p->Paints;
  p->BeginUpdate();
  for (int w = 1; w <= 20; ++w) p->Bevel()->SetWidth(1, w);
  Pump();
  EXPECT_EQ(p->Paints, before);
  p->EndUpdate(true);
  Pump();
  EXPECT_EQ(p->Paints, before + 1);
}

TEST_F(BevelPanelTest, ClientAreaFollowsModeAndCtl3D) {
  struct Case {
    TKWOBevelMode mode;
    bool ctl3D;
    int clientWidth, clientHeight;
  };
  // A 100 x 50 panel: the window's border stands for the frame in bmWindows only.
  const Case cases[] = {
      {bmWindows, true, 96, 46},   // client edge
      {bmWindows, false, 98, 48},  // plain border
      {bmEdge, true, 100, 50},     {bmCustom, true, 100, 50},
  };
  for (const Case& k : cases) {
    TTestBevelPanel* p = place(TRect(10, 10, 110, 60));
    p->SetCtl3D(k.ctl3D);
    p->Bevel()->SetMode(k.mode);
    Show();
    EXPECT_EQ(p->ClientWidth(), k.clientWidth) << int(k.mode) << k.ctl3D;
    EXPECT_EQ(p->ClientHeight(), k.clientHeight) << int(k.mode) << k.ctl3D;
    // Switching Ctl3D follows in bmWindows.
    p->SetCtl3D(!k.ctl3D);
    Pump();
    if (k.mode == bmWindows) EXPECT_EQ(p->ClientWidth(), k.ctl3D ? 98 : 96);
    else EXPECT_EQ(p->ClientWidth(), 100);
    delete p;
  }
}

TEST_F(BevelPanelTest, AlignedChildrenFillTheRectangleInsideTheBevel) {
  TTestBevelPanel* p = place(TRect(10, 10, 130, 70));
  p->Bevel()->SetMode(bmEdge);
  p->Bevel()->SetBorderSpace(3);
  auto* child = new TPanel(form_);
  child->SetParent(p);
  child->SetAlign(alClient);
  Show();
  EXPECT_EQ(p->BevelExt(), 5);
  EXPECT_EQ(child->BoundsRect(), TRect(5, 5, 115, 55));
  EXPECT_EQ(p->BeveledRect(), TRect(5, 5, 115, 55));
  // The grip square lies in the lower right corner of that rectangle.
  EXPECT_EQ(p->GetSizeRect(), TRect(115 - GetSystemMetrics(SM_CXHSCROLL), 55 - GetSystemMetrics(SM_CYVSCROLL), 115, 55));
}

// A transparent bevel panel maps its children's points past its window's border: half the
// difference between its width and its client width, truncated when the difference is odd (a
// client edge and a vertical scroll bar: 4 + 17 = 21 gives 10).
TEST_F(BevelPanelTest, BackMapPointSkipsHalfTheBorderTruncated) {
  class TScrolledPanel : public TKWOCustomBevelPanel {
  public:
    using TKWOCustomBevelPanel::TKWOCustomBevelPanel;

  protected:
    void CreateParams(TCreateParams& params) override {
      TKWOCustomBevelPanel::CreateParams(params);
      params.Style |= WS_VSCROLL;
    }
  };
  new TTestBackProvider(form_);
  auto* p = new TScrolledPanel(form_);
  p->SetParent(form_);
  p->SetBounds(30, 20, 120, 80);
  p->Bevel()->SetMode(bmWindows);
  p->SetTransparent(true);
  Show();
  ASSERT_EQ(p->Width() - p->ClientWidth(), 21);
  ASSERT_EQ(p->Height() - p->ClientHeight(), 4);
  EXPECT_EQ(p->BackMapPoint(TPoint(1, 2)), TPoint(1 + 30 + 10, 2 + 20 + 2));
}

TEST_F(BevelPanelTest, FlatPanelShowsItsBevelOnlyWhenHoveredOrFocused) {
  TTestBevelPanel* p = place(TRect(20, 20, 120, 70), "Flat");
  p->SetTabStop(true);
  p->Bevel()->SetStyleOuter(bvRaised);
  p->SetFlat(true);
  auto* other = new TButton(form_);
  other->SetParent(form_);
  other->SetBounds(200, 20, 80, 25);
  Show();
  other->SetFocus();
  Pump();
  const TPoint topLeft(0, 0), bottomRight(99, 49), inside(50, 25);
  // The raised bevel: its light colour on the top and left, its shadow on the right and bottom.
  auto expect = [&](COLORREF first, COLORREF second, const char* when) {
    EXPECT_EQ(WindowPixel(p, topLeft.x, topLeft.y), first) << when;
    EXPECT_EQ(WindowPixel(p, bottomRight.x, bottomRight.y), second) << when;
    EXPECT_EQ(WindowPixel(p, inside.x, inside.y), kFace) << when;
  };
  expect(kFace, kFace, "rest");
  p->Perform(CM_MOUSEENTER);
  expect(kHighlight, kShadow, "hovered");
  // A repaint while hovered keeps the frame.
  p->Repaint();
  Pump();
  expect(kHighlight, kShadow, "hovered and repainted");
  p->Perform(CM_MOUSELEAVE);
  expect(kFace, kFace, "left");
  p->SetFocus();
  Pump();
  expect(kHighlight, kShadow, "focused");
  other->SetFocus();
  Pump();
  expect(kFace, kFace, "focus gone");
}

TEST_F(BevelPanelTest, TheGripIsThePlatformsScrollGrip) {
  TTestBevelPanel* p = place(TRect(10, 10, 110, 60));
  p->SetShowGrip(true);
  Show();
  ASSERT_TRUE(p->SizeGrip());
  const TRect grip = p->GetSizeRect();
  // The platform's grip draws its diagonal lines in the shadow and highlight colours.
  int shadows = 0;
  for (int x = grip.Left; x < grip.Right; ++x)
    for (int y = grip.Top; y < grip.Bottom; ++y) shadows += WindowPixel(p, x, y) == kShadow;
  EXPECT_GT(shadows, 4);
  EXPECT_EQ(WindowPixel(p, 5, 5), kFace);
}

TEST_F(FakeThemedControlsTest, ThemedBevelPanelHasNoWindowBorderAndAsksForTheGripper) {
  auto* p = new TTestBevelPanel(form_);
  p->SetParent(form_);
  p->SetBounds(10, 10, 100, 50);
  p->Bevel()->SetMode(bmWindows);
  p->SetShowGrip(true);
  Show();
  ASSERT_TRUE(p->IsThemed());
  EXPECT_EQ(p->ClientWidth(), 100);
  Fake().Calls.clear();
  p->Repaint();
  Pump();
  const TThemedElementDetails gripper = ThemedElementDetails(tsGripper);
  bool asked = false;
  for (const TFakeCall& call : Fake().CallsOf("DrawThemeBackground"))
    asked = asked || (call.Class == "status" && call.Part == gripper.Part && call.State == gripper.State);
  EXPECT_TRUE(asked);
}


// ---- the background through the panel's effects ----

class TEffectPanel : public TKWOCustomPanel {
public:
  explicit TEffectPanel(TComponent* owner) : TKWOCustomPanel(owner) {}
};

COLORREF inverted(COLORREF c) { return ~c & 0xFFFFFF; }

TEST_F(BevelPanelTest, ThePanelsBackgroundComesThroughItsEffects) {
  new TTestBackProvider(form_);
  // The panel lies at (50, 40), 200 x 150: (x, y) of it is (50 + x, 40 + y) of the provider's bitmap.
  struct Case {
    const char* name;
    void (*setUp)(TKWOCustomPanel*);
    COLORREF (*expected)(int x, int y);
  };
  const Case cases[] = {
      {"plain", [](TKWOCustomPanel*) {}, [](int x, int y) { return ProviderPixel(50 + x, 40 + y); }},
      {"inverted", [](TKWOCustomPanel* p) { p->BackFX()->SetSwitch(3, true); },
       [](int x, int y) { return inverted(ProviderPixel(50 + x, 40 + y)); }},
      {"inverted, passed on as it is",
       [](TKWOCustomPanel* p) {
         p->BackFX()->SetSwitch(3, true);
         p->SetPassBackFX(true);
       },
       [](int x, int y) { return ProviderPixel(50 + x, 40 + y); }},
      // Mirrored within the panel: its left column shows what lies behind its right one.
      {"mirrored", [](TKWOCustomPanel* p) { p->BackFX()->SetSwitch(1, true); },
       [](int x, int y) { return ProviderPixel(50 + 199 - x, 40 + y); }},
      {"mirrored upside down, kept",
       [](TKWOCustomPanel* p) {
         p->BackFX()->SetSwitch(0, true);
         p->BackFX()->SetSwitch(1, true);
         p->BackFX()->SetSwitch(4, true);
       },
       [](int x, int y) { return ProviderPixel(50 + 199 - x, 40 + 149 - y); }},
  };
  Show();
  for (const Case& k : cases) {
    auto* panel = new TEffectPanel(form_);
    panel->SetParent(form_);
    panel->SetBounds(50, 40, 200, 150);
    panel->SetTransparent(true);
    k.setUp(panel);
    Pump();
    HDC dc = GetDC(panel->Handle());
    for (TPoint p : {TPoint(0, 0), TPoint(199, 149), TPoint(37, 81)})
      EXPECT_EQ(GetPixel(dc, p.x, p.y) & 0xFFFFFF, k.expected(p.x, p.y)) << k.name << " at " << p.x << "," << p.y;
    ReleaseDC(panel->Handle(), dc);
    // The part of a child whose origin lies at (20, 30) of the panel.
    TBitmap part;
    part.SetPixelFormat(pf24bit);
    part.SetSize(10, 10);
    ASSERT_TRUE(panel->BackDrawArea(part.Canvas(), TRect(0, 0, 10, 10), TPoint(20, 30), 0));
    EXPECT_EQ(static_cast<COLORREF>(part.Canvas()->Pixels(3, 4)) & 0xFFFFFF, k.expected(23, 34)) << k.name << ", a child's part";
    delete panel;
  }
}

}  // namespace
