// The tab strip under Wine: mouse (tabs, the close button, held scroll buttons on real timers, hot
// tracking), wheel, arrow keys and accelerators by real messages; and its pixels (the tsNetTabs frame
// and separators, the selected tab drawn over its neighbours, the side tabs' accelerators, the tabs'
// images on each side, a freed image list, owner draw without a handler).
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/ImgList.h"
#include "components/controls/KWOPageControl.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

class TabStripTest : public ControlsTest {
protected:
  TKWOPageControl* place(int pages, int width = 360) {
    auto* pc = new TKWOPageControl(form_);
    pc->SetParent(form_);
    pc->SetThemeMode(ttmNone);
    pc->SetBounds(10, 10, width, 200);
    for (int i = 0; i < pages; ++i) {
      auto* page = new TKWOTabSheet(form_);
      page->SetCaption(AnsiString(("Tab " + std::to_string(i)).c_str()));
      page->SetPageControl(pc);
    }
    pc->SetActivePageIndex(0);
    Show();
    pc->Repaint();
    return pc;
  }
  static LPARAM at(TPoint p) { return MAKELPARAM(p.x, p.y); }
  static TPoint middle(const TRect& r) { return TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2); }
  void press(TWinControl* c, TPoint p) { SendMessage(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at(p)); }
  void release(TWinControl* c, TPoint p) { SendMessage(c->Handle(), WM_LBUTTONUP, 0, at(p)); }
  void move(TWinControl* c, TPoint p) { SendMessage(c->Handle(), WM_MOUSEMOVE, 0, at(p)); }
};

TEST_F(TabStripTest, ClicksSelectTabsEvenDisabledOnes) {
  TKWOPageControl* pc = place(3);
  pc->GetPage(1)->SetTabEnabled(false);
  const TPoint second = middle(pc->TabRect(1));
  press(pc, second);
  release(pc, second);
  EXPECT_EQ(pc->GetActivePageIndex(), 1) << "the mouse still selects a disabled tab";
  EXPECT_TRUE(pc->Focused());
  press(pc, middle(pc->TabRect(1)));
  release(pc, middle(pc->TabRect(1)));
  EXPECT_EQ(pc->GetActivePageIndex(), 1);
}

TEST_F(TabStripTest, CloseOnlyWhenTheCloseButtonWasPressed) {
  TKWOPageControl* pc = place(3);
  pc->SetFreeClosedPages(false);
  pc->Repaint();
  const TPoint close = middle(pc->GetButtonRect(tbkClose));
  press(pc, close);
  EXPECT_EQ(pc->PressedButton(), tbkClose);
  move(pc, TPoint(close.x, 150));
  EXPECT_EQ(pc->PressedButton(), tbkNone) << "moving off releases it";
  release(pc, close);
  EXPECT_TRUE(pc->GetPage(0)->TabVisible());

  // A press on a tab released over the close button closes nothing.
  press(pc, middle(pc->TabRect(2)));
  EXPECT_EQ(pc->GetActivePageIndex(), 2);
  release(pc, close);
  EXPECT_TRUE(pc->GetPage(2)->TabVisible());

  press(pc, close);
  release(pc, close);
  EXPECT_FALSE(pc->GetPage(2)->TabVisible()) << "closed: hidden, not freed";
  EXPECT_EQ(pc->GetActivePageIndex(), 1);
  EXPECT_EQ(pc->PageCount(), 3);
}

// The held button scrolls once at once, then on its timer: a first delay of 300 ms, then every 100 ms.
// The test waits for the timer's ticks, not for the clock.
TEST_F(TabStripTest, HeldScrollButtonRepeats) {
  TKWOPageControl* pc = place(12, 260);
  ASSERT_TRUE(pc->CanScroll(tbkNone));
  EXPECT_FALSE(pc->CanScroll(tbkScrollBack));
  ASSERT_TRUE(pc->CanScroll(tbkScrollForward));
  const TPoint forward = middle(pc->GetButtonRect(tbkScrollForward));
  // The control hears no mouse move while the test pumps: the desktop sends some from wherever the
  // real cursor is (resting it on the button with SetCursorPos was not enough under load), and
  // moving off the button releases it, which is not what this test is about.
  pc->WindowProc = TWndMethod::FromFunction([pc](TMessage& m) {
    if (m.Msg != WM_MOUSEMOVE) pc->WndProc(m);
  });
  press(pc, forward);
  EXPECT_EQ(pc->FirstTab(), 1) << "once at once";
  ASSERT_NE(pc->ScrollTimer(), nullptr);
  EXPECT_EQ(pc->ScrollTimer()->Interval(), 300u) << "the first repeat waits longer";

  // A pump that stalls for longer than a tick may see two ticks at once: each scrolls one tab.
  ASSERT_TRUE(PumpUntil([&] { return pc->FirstTab() != 1 || pc->ScrollTimer() == nullptr; }));
  ASSERT_NE(pc->ScrollTimer(), nullptr) << "released before it repeated";
  const int afterFirstTick = pc->FirstTab();
  EXPECT_GE(afterFirstTick, 2);
  EXPECT_EQ(pc->ScrollTimer()->Interval(), 100u) << "then it repeats faster";
  ASSERT_TRUE(PumpUntil([&] { return pc->FirstTab() != afterFirstTick || pc->ScrollTimer() == nullptr; }));
  ASSERT_NE(pc->ScrollTimer(), nullptr) << "released before it repeated twice";
  EXPECT_GT(pc->FirstTab(), afterFirstTick);
  ASSERT_NE(pc->ScrollTimer(), nullptr);
  EXPECT_EQ(pc->ScrollTimer()->Interval(), 100u);

  release(pc, forward);
  pc->ResetWindowProc();
  EXPECT_EQ(pc->ScrollTimer(), nullptr) << "released: no timer left to scroll";
  const int first = pc->FirstTab();
  Pump();
  EXPECT_EQ(pc->FirstTab(), first);
  EXPECT_TRUE(pc->CanScroll(tbkScrollBack));
}

TEST_F(TabStripTest, HotTrackingFollowsTheMouse) {
  TKWOPageControl* pc = place(3);
  move(pc, middle(pc->TabRect(1)));
  EXPECT_EQ(pc->HotButton(), tbkNone) << "not without HotTrack";
  pc->SetBoolean(5, true);
  pc->Repaint();
  move(pc, middle(pc->TabRect(1)));
  EXPECT_EQ(pc->HotButton(), tbkTab);
  EXPECT_EQ(pc->HotTab(), 1);
  move(pc, TPoint(100, 150));
  EXPECT_EQ(pc->HotButton(), tbkNone);
  EXPECT_EQ(pc->HotTab(), -1);
}

TEST_F(TabStripTest, KeysWheelAndAccelerators) {
  TKWOPageControl* pc = place(3);
  pc->GetPage(1)->SetCaption("&Beta");
  pc->GetPage(2)->SetCaption("&Gamma");
  pc->SetFocus();
  Pump();
  SendMessage(pc->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(pc->GetActivePageIndex(), 1);
  SendMessage(pc->Handle(), WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(pc->GetActivePageIndex(), 0) << "up goes back";

  const LPARAM point = MAKELPARAM(100, 100);
  SendMessage(pc->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), point);
  EXPECT_EQ(pc->GetActivePageIndex(), 0) << "not without the wheel option";
  TKWOTabOptions options = pc->Options();
  options << toMouseWheelSupport;
  pc->SetOptions(options);
  SendMessage(pc->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), point);
  EXPECT_EQ(pc->GetActivePageIndex(), 1) << "up: the next tab";
  SendMessage(pc->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), point);
  EXPECT_EQ(pc->GetActivePageIndex(), 0) << "down: the previous one";

  pc->GetPage(2)->SetTabEnabled(false);
  EXPECT_EQ(pc->Perform(CM_DIALOGCHAR, 'g', 0), 0) << "a disabled tab skips its accelerator";
  EXPECT_EQ(pc->Perform(CM_DIALOGCHAR, 'b', 0), 1);
  EXPECT_EQ(pc->GetActivePageIndex(), 1);
}

// ---- pixels ----

TEST_F(TabStripTest, NetTabsFrameOnlyTheSelectedTab) {
  TKWOPageControl* pc = place(4);
  pc->SetTabStyle(tsNetTabs);
  pc->SetActivePageIndex(1);
  pc->Repaint();
  const TRect sel = pc->TabRect(1);
  const TRect first = pc->TabRect(0);
  const TRect last = pc->TabRect(3);
  const int y = sel.Top + sel.Height() / 2;
  EXPECT_EQ(WindowPixel(pc, sel.Left - 2, y), RGB(255, 255, 255)) << "light left edge";
  EXPECT_EQ(WindowPixel(pc, sel.Right + 1, y), RGB(64, 64, 64)) << "dark right edge (the 3D dark shadow)";
  EXPECT_EQ(WindowPixel(pc, first.Right, y), kFace) << "a separator after an unselected tab";
  EXPECT_EQ(WindowPixel(pc, last.Right, y), RGB(232, 228, 220)) << "none after the last one: the strip";
}

TEST_F(TabStripTest, SelectedTabLiesOverItsNeighbours) {
  TKWOPageControl* pc = place(3);
  pc->SetActivePageIndex(1);
  pc->Repaint();
  const TRect sel = pc->TabRect(1);
  const int y = sel.Top + sel.Height() / 2;
  // The left neighbour's dark right edge would stand at sel.Left - 1: the selected tab covers it.
  EXPECT_EQ(WindowPixel(pc, sel.Left - 1, y), kFace);
  EXPECT_EQ(WindowPixel(pc, sel.Left - 2, y), kHighlight);
}

// The box of the dark pixels inside a tab (its frame left out), in the control's coordinates.
TRect inkInTab(TWinControl* c, TRect tab) {
  tab.Inflate(-3, -3);
  HDC dc = GetDC(c->Handle());
  TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int y = tab.Top; y < tab.Bottom; ++y)
    for (int x = tab.Left; x < tab.Right; ++x) {
      const COLORREF p = GetPixel(dc, x, y);
      if (GetRValue(p) + GetGValue(p) + GetBValue(p) > 200) continue;
      box = TRect(std::min<int>(box.Left, x), std::min<int>(box.Top, y), std::max<int>(box.Right, x + 1),
                  std::max<int>(box.Bottom, y + 1));
    }
  ReleaseDC(c->Handle(), dc);
  return box;
}

TEST_F(TabStripTest, SideTabsUnderlineTheAcceleratorInsteadOfShowingTheAmpersand) {
  TKWOPageControl* pc = place(3);
  pc->GetPage(0)->SetCaption("&Go");
  pc->GetPage(1)->SetCaption("Go");
  pc->SetActivePageIndex(2);  // both compared tabs unselected
  for (TTabPosition position : {tpLeft, tpRight}) {
    pc->SetTabPosition(position);
    pc->Repaint();
    const TRect marked = inkInTab(pc, pc->TabRect(0));
    const TRect plain = inkInTab(pc, pc->TabRect(1));
    ASSERT_NE(plain.Right, INT_MIN) << position;
    ASSERT_NE(marked.Right, INT_MIN) << position;
    // Along the tab the text is as long as without the "&"; across it the underline adds ink.
    EXPECT_NEAR(marked.Height(), plain.Height(), 1) << position;
    EXPECT_GT(marked.Width(), plain.Width()) << position;
    // The key colour of the turned bitmap shows nowhere.
    HDC dc = GetDC(pc->Handle());
    const TRect tab = pc->TabRect(0);
    int key = 0;
    for (int y = tab.Top; y < tab.Bottom; ++y)
      for (int x = tab.Left; x < tab.Right; ++x) key += (GetPixel(dc, x, y) & 0xFFFFFF) == RGB(255, 0, 255);
    ReleaseDC(pc->Handle(), dc);
    EXPECT_EQ(key, 0) << position;
  }
}

// The box of the pixels of one colour inside a rectangle of the control.
TRect colourBox(TWinControl* c, const TRect& area, COLORREF colour) {
  HDC dc = GetDC(c->Handle());
  TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      if ((GetPixel(dc, x, y) & 0xFFFFFF) != colour) continue;
      box = TRect(std::min<int>(box.Left, x), std::min<int>(box.Top, y), std::max<int>(box.Right, x + 1),
                  std::max<int>(box.Bottom, y + 1));
    }
  ReleaseDC(c->Handle(), dc);
  return box;
}

// A tab's image stands at the start of its text, ImageSpacing (5) in from the text rectangle (the tab
// less 2 a side) and centred across it: on the left for top and bottom strips, at the bottom for a
// left strip, at the top for a right one. The text then starts past it (image and twice the spacing)
// where a tab without an image starts it 3 pixels in.
TEST_F(TabStripTest, ImagesStandAtTheStartOfTheTextAndMoveIt) {
  form_->SetBounds(60, 60, 480, 420);
  TKWOPageControl* pc = place(3);
  pc->SetBounds(10, 10, 360, 320);
  auto* images = new TImageList(form_);
  images->SetSize(12, 12);
  TBitmap image;
  image.SetSize(12, 12);
  image.Canvas()->Brush()->SetColor(clRed);
  image.Canvas()->FillRect(TRect(0, 0, 12, 12));
  image.Canvas()->SetPixels(0, 11, clFuchsia);  // the drawn image's transparent colour
  images->Add(&image, nullptr);
  pc->SetImageList(images);
  pc->SetActivePageIndex(2);  // tab 0 with the image and tab 1 without it, both unselected
  const int size = 12, spacing = 5, advance = size + 2 * spacing;
  for (TTabPosition position : {tpTop, tpBottom, tpLeft, tpRight}) {
    pc->SetTabPosition(position);
    pc->Repaint();
    const TRect tab = pc->TabRect(0), plainTab = pc->TabRect(1);
    TRect text = tab;
    text.Inflate(-2, -2);
    TPoint at;
    switch (position) {
      case tpTop:
      case tpBottom: at = TPoint(text.Left + spacing, text.Top + (text.Height() - size) / 2); break;
      case tpLeft: at = TPoint(text.Left + (text.Width() - size) / 2, text.Bottom - spacing - size); break;
      case tpRight: at = TPoint(text.Left + (text.Width() - size) / 2, text.Top + spacing); break;
    }
    EXPECT_EQ(colourBox(pc, tab, RGB(255, 0, 0)), TRect(at.x, at.y, at.x + size, at.y + size)) << position;
    // The captions "Tab 0" and "Tab 1" begin alike: their ink moves by the image's room less the 3 pixels.
    const TRect ink = inkInTab(pc, tab), plainInk = inkInTab(pc, plainTab);
    ASSERT_NE(ink.Right, INT_MIN) << position;
    ASSERT_NE(plainInk.Right, INT_MIN) << position;
    int moved = 0;
    switch (position) {
      case tpTop:
      case tpBottom: moved = (ink.Left - tab.Left) - (plainInk.Left - plainTab.Left); break;
      case tpLeft: moved = (tab.Bottom - ink.Bottom) - (plainTab.Bottom - plainInk.Bottom); break;
      case tpRight: moved = (ink.Top - tab.Top) - (plainInk.Top - plainTab.Top); break;
    }
    EXPECT_EQ(moved, advance - 3) << position;
  }
}

// An image list freed while the strip uses it: the tabs and pages are as with no list at all.
TEST_F(TabStripTest, AFreedImageListLeavesTheTabsTheirTextHeight) {
  TKWOPageControl* pc = place(3);
  const int plain = pc->GetIntTabHeight();
  const TRect plainPage = pc->GetPage(0)->BoundsRect();
  auto* images = new TImageList(form_);
  images->SetSize(24, 24);
  TBitmap image;
  image.SetSize(24, 24);
  images->Add(&image, nullptr);
  pc->SetImageList(images);
  ASSERT_EQ(pc->GetIntTabHeight(), 8 + 24);
  ASSERT_EQ(pc->GetPage(0)->Top(), plainPage.Top + 8 + 24 - plain);
  delete images;
  EXPECT_EQ(pc->ImageList(), nullptr);
  EXPECT_EQ(pc->GetIntTabHeight(), plain);
  EXPECT_EQ(pc->GetPage(0)->BoundsRect(), plainPage);
}

TEST_F(TabStripTest, OwnerDrawWithoutHandlerLeavesTabsBlank) {
  TKWOPageControl* pc = place(3);
  pc->SetBoolean(1, true);
  pc->Repaint();
  const TRect area = pc->TabItems().front().Rect;
  const int y = area.Top + area.Height() / 2;
  for (int x = 2; x < pc->TabItems().back().Rect.Right; ++x) ASSERT_EQ(WindowPixel(pc, x, y), kFace) << x;
  // The close button is still drawn.
  const TRect close = pc->GetButtonRect(tbkClose);
  bool drawn = false;
  for (int x = close.Left; x < close.Right && !drawn; ++x) drawn = WindowPixel(pc, x, close.Top + 8) != kFace;
  EXPECT_TRUE(drawn);
}

}  // namespace
