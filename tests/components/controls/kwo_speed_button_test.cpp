// The graphic button engine through the speed button: the transition table driven by mouse messages
// with OnClick counts, option groups among siblings, the repeated click on real timers (paused off
// the button, ended by capture loss, the delay then the interval), the drop-down menu through the
// modal hook, the MDI-inactive rule, the speed button's defaults, style rules, content offset, the
// theme class of the style in effect, old form data, standard glyphs and AutoSize, and the START road
// from form data with a worker thread's release.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/Threads.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOShadowWindows.h"
#include "components/controls/KWOSpeedButton.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A speed button that counts its clicks and paints and remembers where its content went.
class TTestSpeedButton : public TKWOSpeedButton {
public:
  // The count hangs on OnClick itself, so a test that assigned OnClick anew would lose it.
  // OnClickAlso is the place for a further action; it runs after the click has been counted.
  explicit TTestSpeedButton(TComponent* owner) : TKWOSpeedButton(owner) {
    OnClick = TNotifyEvent::FromFunction([this](TObject*) {
      ++Clicks;
      ClickTicks.push_back(GetTickCount());
      if (OnClickAlso) OnClickAlso();
    });
  }
  int Clicks = 0;
  int Paints = 0;
  std::vector<DWORD> ClickTicks;
  std::function<void()> OnClickAlso;
  // Filled by the last drawing of the content, so a test has to repaint before it reads it.
  TRect Content;

protected:
  void Paint() override {
    ++Paints;
    TKWOSpeedButton::Paint();
  }
  void DrawGlyphAndText(TCanvas* canvas, const TRect& rect) override {
    Content = rect;
    TKWOSpeedButton::DrawGlyphAndText(canvas, rect);
  }
};

class SpeedButtonTest : public ControlsTest {
protected:
  // The form owns the button even when another parent is given. At 60 by 24 the point (5, 5) used
  // by press and release lies on the button, and x = 200 lies off it.
  TTestSpeedButton* place(int left, int top, TWinControl* parent = nullptr) {
    auto* b = new TTestSpeedButton(form_);
    b->SetParent(parent ? parent : form_);
    b->SetBounds(left, top, 60, 24);
    b->SetCaption("Go");
    return b;
  }
  // A mouse message to the button's parent at a point of the button.
  static void mouse(TControl* b, UINT msg, int x, int y) {
    // Moves carry MK_LBUTTON too, so a move after a press is a drag with the button held, while a
    // release carries no key.
    const WPARAM keys = msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE ? MK_LBUTTON : 0;
    // The message is in the parent's client coordinates, so the button's position is added: x = 5
    // on a button at Left 10 is sent as 15.
    SendMessageW(b->Parent()->Handle(), msg, keys,
                 MAKELPARAM(static_cast<WORD>(b->Left() + x), static_cast<WORD>(b->Top() + y)));
  }
  static void press(TControl* b) { mouse(b, WM_LBUTTONDOWN, 5, 5); }
  static void release(TControl* b) { mouse(b, WM_LBUTTONUP, 5, 5); }
};

TEST_F(SpeedButtonTest, DefaultsOfANewSpeedButton) {
  TKWOSpeedButton b(nullptr);
  EXPECT_EQ(b.Width(), 23);
  EXPECT_EQ(b.Height(), 22);
  EXPECT_EQ(b.ButtonStyle(), ubsWin40);
  EXPECT_TRUE(b.HotTrack());
  EXPECT_EQ(b.ThemeMode(), ttmPlatform);
  EXPECT_EQ(b.RepeatingDelay(), 500);
  EXPECT_EQ(b.RepeatingInterval(), 100);
  EXPECT_EQ(b.DropDownComboWidth(), 12);
  EXPECT_FALSE(b.Transparent());
  EXPECT_TRUE(b.ControlStyle().Contains(csOpaque));
}

TEST_F(SpeedButtonTest, TransitionTableByMouseMessages) {
  TTestSpeedButton* b = place(10, 10);
  Show();
  // Plain button, hot tracking: enter, press, drag off and back, release inside.
  b->Perform(CM_MOUSEENTER);
  EXPECT_EQ(b->State(), bsMouseOver);
  press(b);
  EXPECT_EQ(b->State(), bsDown);
  // The button is 60 wide, so x = 200 is off it. The face goes up but the press is not over:
  // moving back shows bsDown again, and no click has fired yet.
  mouse(b, WM_MOUSEMOVE, 200, 5);
  EXPECT_EQ(b->State(), bsUp);
  mouse(b, WM_MOUSEMOVE, 5, 5);
  EXPECT_EQ(b->State(), bsDown);
  EXPECT_EQ(b->Clicks, 0);
  release(b);
  EXPECT_EQ(b->State(), bsMouseOver);
  EXPECT_EQ(b->Clicks, 1);
  // A release outside clicks nothing.
  press(b);
  mouse(b, WM_LBUTTONUP, 200, 5);
  EXPECT_EQ(b->State(), bsUp);
  EXPECT_EQ(b->Clicks, 1);
  b->Perform(CM_MOUSELEAVE);

  // Option button: the click presses it, the next one releases it only with AllowAllUp.
  b->SetGroupIndex(2);
  press(b);
  release(b);
  EXPECT_EQ(b->State(), bsOptionSet);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(b->Clicks, 2);
  press(b);
  release(b);
  EXPECT_TRUE(b->Down()) << "a group without AllowAllUp keeps one button down";
  EXPECT_EQ(b->Clicks, 2);
  b->SetAllowAllUp(true);
  press(b);
  release(b);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(b->State(), bsUp);
  // Releasing an option button with the mouse does fire OnClick. The accelerator differs: there
  // the same release counts no click.
  EXPECT_EQ(b->Clicks, 3);

  // Disabled and enabled again.
  b->SetPressed(true);
  // Disabling must not forget that the button was held: bsDisabledDown keeps it, and enabling goes
  // back to bsOptionSet instead of bsUp.
  b->SetEnabled(false);
  EXPECT_EQ(b->State(), bsDisabledDown);
  b->SetEnabled(true);
  EXPECT_EQ(b->State(), bsOptionSet);
}

TEST_F(SpeedButtonTest, SetPressedFiresNothingAndKeepsTheGroupRules) {
  TTestSpeedButton* b = place(10, 10);
  Show();
  // Without a group the call is ignored. Other tests therefore set GroupIndex before SetPressed
  // whenever they need a held button.
  b->SetPressed(true);
  EXPECT_FALSE(b->Pressed()) << "no group";
  b->SetGroupIndex(2);
  b->SetPressed(true);
  EXPECT_EQ(b->State(), bsOptionSet);
  // The only button of its group cannot be released from code either until AllowAllUp is on.
  b->SetPressed(false);
  EXPECT_TRUE(b->Pressed()) << "without AllowAllUp";
  b->SetAllowAllUp(true);
  b->SetPressed(false);
  EXPECT_EQ(b->State(), bsUp);
  EXPECT_EQ(b->Clicks, 0);
}

TEST_F(SpeedButtonTest, PressingOneButtonOfAGroupReleasesItsSiblingsOnly) {
  auto* panel = new TKWOCustomPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(10, 100, 200, 60);
  TTestSpeedButton* a = place(10, 10);
  TTestSpeedButton* b = place(80, 10);
  TTestSpeedButton* other = place(150, 10);            // another group
  TTestSpeedButton* elsewhere = place(10, 10, panel);  // the same group on another parent
  for (TTestSpeedButton* x : {a, b, elsewhere}) x->SetGroupIndex(2);
  other->SetGroupIndex(3);
  Show();
  // All three may be held at once: other has another group index, and elsewhere shares the index
  // but not the parent.
  for (TTestSpeedButton* x : {a, other, elsewhere}) x->SetPressed(true);
  // Setting it on a passes it on to b, which has the same index on the same parent, but not to the
  // button on the panel.
  a->SetAllowAllUp(true);
  EXPECT_TRUE(b->AllowAllUp()) << "shared by the group";
  EXPECT_FALSE(elsewhere->AllowAllUp());
  press(b);
  release(b);
  EXPECT_TRUE(b->Pressed());
  EXPECT_FALSE(a->Pressed());
  EXPECT_EQ(a->State(), bsUp);
  // The sibling is released without an OnClick of its own; only the button that was pressed
  // reports a click.
  EXPECT_EQ(a->Clicks, 0);
  EXPECT_TRUE(other->Pressed());
  EXPECT_TRUE(elsewhere->Pressed());
}

TEST_F(SpeedButtonTest, RepeatedClickOnRealTimersPausesOffTheButtonAndStopsOnCaptureLoss) {
  TTestSpeedButton* b = place(10, 10);
  b->SetRepeatedClick(true);
  b->SetRepeatingDelay(150);
  b->SetRepeatingInterval(30);
  Show();
  press(b);
  EXPECT_EQ(b->Clicks, 1) << "at once";
  // Four clicks give three gaps: the first is the delay, the other two are intervals. The check
  // below asks for 140 ms and not the full 150 because GetTickCount moves in coarse steps.
  ASSERT_TRUE(PumpUntil([&] { return b->Clicks >= 4; }));
  // The timer never fires early: the first repetition waits for the delay.
  EXPECT_GE(b->ClickTicks[1] - b->ClickTicks[0], 140u);
  std::printf("repeat gaps: %lu %lu %lu ms\n", b->ClickTicks[1] - b->ClickTicks[0], b->ClickTicks[2] - b->ClickTicks[1],
              b->ClickTicks[3] - b->ClickTicks[2]);

  mouse(b, WM_MOUSEMOVE, 300, 5);  // off the button: paused
  // The first wait lets a tick already under way arrive before the count is noted. The second
  // lasts four intervals (120 / 30), long enough for a repetition still running to show up as a
  // click.
  Pump(120);
  const int paused = b->Clicks;
  Pump(120);
  EXPECT_EQ(b->Clicks, paused);
  mouse(b, WM_MOUSEMOVE, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return b->Clicks > paused; }));

  SendMessageW(form_->Handle(), WM_CANCELMODE, 0, 0);  // the capture goes
  // Timer 1 is the repeat timer; timer 0, used further down, is the mouse-over check.
  ASSERT_TRUE(PumpUntil([&] { return !b->TimerRunning(1); }));
  const int stopped = b->Clicks;
  Pump(100);
  EXPECT_EQ(b->Clicks, stopped);
  EXPECT_EQ(b->State(), bsUp);
  // The press already clicked at once, so the release of a repeating button must not add another
  // click.
  release(b);
  EXPECT_EQ(b->Clicks, stopped) << "no click on the release of a repetition";
}

// The repeat timer waits RepeatingDelay for the first repetition, then runs at RepeatingInterval. The
// test reads the timer's interval after each tick, not the clock.
TEST_F(SpeedButtonTest, TheFirstRepetitionSwitchesTheTimerToTheInterval) {
  TTestSpeedButton* b = place(10, 10);
  b->SetRepeatedClick(true);
  b->SetRepeatingDelay(400);
  b->SetRepeatingInterval(30);
  Show();
  // The form hears no mouse move from the desktop while the test pumps: one off the button would pause
  // the repetitions, which is not what this test is about.
  form_->WindowProc = TWndMethod::FromFunction([this](TMessage& m) {
    // Mouse moves are dropped and the rest still reaches the form's WndProc, including the press
    // and the release that the test sends itself.
    if (m.Msg != WM_MOUSEMOVE) form_->WndProc(m);
  });
  // A failed ASSERT returns from the test at once, so the window procedure is put back by a scope
  // guard and not by a last line that might be skipped.
  const TScopeExit reset([this] { form_->ResetWindowProc(); });
  press(b);
  EXPECT_EQ(b->Clicks, 1) << "at once";
  ASSERT_NE(b->RepeatTimer(), nullptr);
  EXPECT_EQ(b->RepeatTimer()->Interval(), 400u) << "the first repetition waits for the delay";
  // The wait also ends when the timer stops. The test then fails at once on the missing timer
  // below and does not sit out the whole timeout.
  ASSERT_TRUE(PumpUntil([&] { return b->Clicks >= 2 || !b->TimerRunning(1); }));
  ASSERT_NE(b->RepeatTimer(), nullptr) << "released before it repeated";
  EXPECT_EQ(b->RepeatTimer()->Interval(), 30u) << "then the interval";
  const int afterFirst = b->Clicks;
  // A second repetition is awaited because the interval must stay at 30 and not fall back to 400
  // after one tick.
  ASSERT_TRUE(PumpUntil([&] { return b->Clicks > afterFirst || !b->TimerRunning(1); }));
  ASSERT_NE(b->RepeatTimer(), nullptr) << "released before it repeated twice";
  EXPECT_EQ(b->RepeatTimer()->Interval(), 30u);
  release(b);
  EXPECT_FALSE(b->TimerRunning(1));
}

TEST_F(SpeedButtonTest, RepeatedClickEndsWhenTheClickHidesOrDisablesTheButton) {
  for (bool hide : {true, false}) {
    TTestSpeedButton* b = place(10, 10);
    b->SetRepeatedClick(true);
    b->SetRepeatingDelay(0);  // the shortest interval
    b->SetRepeatingInterval(0);
    Show();
    press(b);
    ASSERT_TRUE(PumpUntil([&] { return b->Clicks >= 3; }));
    // The button is hidden or disabled from inside its own click, which by now comes from the
    // repeat timer. The timer has to stop even though it is the one that made the call.
    b->OnClickAlso = [&] {
      if (hide) b->SetVisible(false);
      else b->SetEnabled(false);
    };
    ASSERT_TRUE(PumpUntil([&] { return !b->TimerRunning(1); }));
    const int clicks = b->Clicks;
    Pump(60);
    EXPECT_EQ(b->Clicks, clicks) << hide;
    delete b;
  }
}

TEST_F(SpeedButtonTest, DropDownOpensTheMenuAtTheCornerAndComesBackHot) {
  TTestSpeedButton* b = place(10, 10);
  auto* menu = new TPopupMenu(form_);
  b->SetDropDownMenu(menu);
  b->SetDropDownIndent(4);
  int dropDowns = 0;
  b->OnDropDown = TNotifyEvent::FromFunction([&](TObject*) { ++dropDowns; });
  Show();
  TModalScript script;
  TKWOButtonState during = bsUp;
  // The state can be read only from here: the press opens the menu and returns after it has
  // closed, when the button has already left bsDropDownOpen.
  script.AnswerWith([&](TModalRequest&) {
    during = b->State();
    return 0;
  });
  b->Perform(CM_MOUSEENTER);
  press(b);
  ASSERT_EQ(script.Shown().size(), 1u);
  // The indent of 4 moves the menu to the right along the bottom edge: on this 60 by 24 button the
  // point is (4, 24), turned into screen coordinates.
  EXPECT_EQ(script.Shown()[0].Point, b->ClientToScreen(TPoint(4, b->Height())));
  EXPECT_EQ(during, bsDropDownOpen);
  EXPECT_EQ(dropDowns, 1);
  // No release was sent. Closing the menu is enough to bring the button back to the hot state it
  // had before the press.
  EXPECT_EQ(b->State(), bsMouseOver);
  EXPECT_EQ(b->Clicks, 0);

  // DropDownRight: the top-right corner moved down; a combo part widens the button and only it opens.
  b->SetDropDownRight(true);
  script.AnswerWith([](TModalRequest&) { return 0; });
  b->DropDown();
  // With DropDownRight the same indent goes down the right edge, so the point is (60, 4) where it
  // was (4, 24) before.
  EXPECT_EQ(script.Shown().back().Point, b->ClientToScreen(TPoint(b->Width(), 4)));
  const int width = b->Width();
  b->SetDropDownCombo(true);
  // The combo part is added to the width and not taken from it: 60 + 12 = 72. Switching it off
  // below must give back exactly those 12.
  EXPECT_EQ(b->Width(), width + 12);
  press(b);  // the main part: an ordinary press
  release(b);
  EXPECT_EQ(b->Clicks, 1);
  EXPECT_EQ(script.Shown().size(), 2u);
  script.AnswerWith([](TModalRequest&) { return 0; });
  // x = 72 - 3 = 69 falls in the last 12 pixels, the combo part, so this press opens a menu where
  // the one at x = 5 only clicked.
  mouse(b, WM_LBUTTONDOWN, b->Width() - 3, 5);
  EXPECT_EQ(script.Shown().size(), 3u);
  b->SetDropDownCombo(false);
  EXPECT_EQ(b->Width(), width);
}

TEST_F(SpeedButtonTest, StyleMakesTheButtonTransparentAndBack) {
  TKWOSpeedButton b(nullptr);
  b.SetThemeMode(ttmNone);
  // This style switches Transparent on by itself and gives the glyph its matching style; going
  // back to ubsWin40 switches Transparent off again.
  b.SetButtonStyle(ubsExplorer);
  EXPECT_TRUE(b.Transparent());
  EXPECT_EQ(b.GlyphObject()->Style(), gsExplorer);
  b.SetButtonStyle(ubsWin40);
  EXPECT_FALSE(b.Transparent());
  b.SetButtonStyle(ubsStudio);
  // Here Transparent is set by hand under a style that does not bring it along, so the next change
  // of style must not take it away.
  b.SetTransparent(true);
  b.SetButtonStyle(ubsWin40);
  EXPECT_TRUE(b.Transparent()) << "leaving a style that is not transparent keeps Transparent";
}

TEST_F(SpeedButtonTest, PressedOrHeldContentMovesOnePixel) {
  TTestSpeedButton* b = place(10, 10);
  b->SetThemeMode(ttmNone);
  Show();
  // Repaint draws at once, so Content is the place of the content in the up state when it is
  // copied.
  b->Repaint();
  const TRect up = b->Content;
  // SetPressed works only in a group, so the button joins one first. Its held state then shifts
  // the content by one pixel to the right and one down.
  b->SetGroupIndex(1);
  b->SetPressed(true);
  b->Repaint();
  EXPECT_EQ(b->Content.Left, up.Left + 1);
  EXPECT_EQ(b->Content.Top, up.Top + 1);
}

TEST_F(SpeedButtonTest, OldStyleOfFormDataAndBadValues) {
  struct Case {
    const char* style;
    TKWOUserButtonStyle expected;
    bool ctlXP;
  };
  // Both texts read CtlXP = False before Style. ubsStudio leaves it so, but ubsWinXPTool becomes
  // ubsExplorer and turns CtlXP on, overriding the value read just before.
  const Case cases[] = {{"ubsStudio", ubsStudio, false}, {"ubsWinXPTool", ubsExplorer, true}};
  for (const Case& c : cases) {
    TForm form(nullptr);
    ReadComponentText(std::string("object F: TForm\r\n  object B: TKWOSpeedButton\r\n    CtlXP = False\r\n"
                                  "    Style = ") +
                          c.style + "\r\n  end\r\nend\r\n",
                      &form);
    auto* b = dynamic_cast<TKWOSpeedButton*>(form.FindComponent("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ButtonStyle(), c.expected) << c.style;
    EXPECT_EQ(b->CtlXP(), c.ctlXP) << c.style;
  }
  // The unknown style name is refused under the old property name, Style, as well as under
  // ButtonStyle, so the old name is no way round the check.
  for (const char* bad :
       {"    Style = ubsNothing\r\n", "    ButtonStyle = ubsNothing\r\n", "    GlyphKind = gkNone\r\n"}) {
    TForm form(nullptr);
    EXPECT_THROW(
        ReadComponentText(std::string("object F: TForm\r\n  object B: TKWOSpeedButton\r\n") + bad + "  end\r\nend\r\n",
                          &form),
        EReadError)
        << bad;
  }
}

TEST_F(SpeedButtonTest, StandardGlyphsComeFromTheLibrarysStrip) {
  TBitmap cell;
  KWOGetGlyphKind(&cell, gkPlus);
  EXPECT_EQ(cell.Width(), 13);
  EXPECT_EQ(cell.Height(), 14);
  EXPECT_EQ(cell.Canvas()->Pixels(6, 6) & 0xFFFFFF, 0u) << "the plus's ink";
  // The same bitmap is used again: gkCustom has no standard picture and must empty it, not leave
  // the plus in it.
  KWOGetGlyphKind(&cell, gkCustom);
  EXPECT_TRUE(cell.Empty());

  TTestSpeedButton* b = place(10, 10);
  b->SetGlyphKind(gkCheck);
  Show();
  b->Repaint();
  EXPECT_FALSE(b->Glyph()->Empty());
  EXPECT_FALSE(b->GlyphRect().IsEmpty());

  // The caller owns the bitmap that is returned, hence the unique_ptr.
  std::unique_ptr<TBitmap> close(KWOGetSysButton(nullptr));
  EXPECT_EQ(close->Width(), 14);
  EXPECT_EQ(close->Height(), 13);
}

TEST_F(SpeedButtonTest, AutoSizeFollowsTheCaptionOnceAndNotItsOwnWidth) {
  TTestSpeedButton* b = place(10, 10);
  b->SetMultiLine(true);
  b->SetAutoSize(true);
  Show();
  Pump();
  const int width = b->Width();
  const int paints = b->Paints;
  // Five invalidations may cause at most five paints. If a paint changed the width, it would call
  // for another one and the count would go over.
  for (int i = 0; i < 5; ++i) {
    b->Invalidate();
    Pump();
  }
  EXPECT_EQ(b->Width(), width) << "painting again keeps the width";
  EXPECT_LE(b->Paints - paints, 5) << "no paint resizes and repaints";
  b->SetCaption("A much longer caption");
  Pump();
  EXPECT_GT(b->Width(), width);
}

TEST_F(SpeedButtonTest, AcceleratorClicksTogglesOrOpensTheMenu) {
  struct Case {
    int group;
    bool allowAllUp, pressedBefore, menu;
    bool pressedAfter;
    int clicks, menus;
  };
  const Case cases[] = {
      {0, false, false, false, false, 1, 0},  // a plain button clicks
      {2, false, false, false, true, 1, 0},   // an option button is pressed and clicks
      {2, true, true, false, false, 0, 0},    // released without a click
      {2, false, true, false, true, 0, 0},    // a group that keeps one down: nothing
      {0, false, false, true, false, 0, 1},   // with a menu: the menu
  };
  for (const Case& c : cases) {
    TTestSpeedButton* b = place(10, 10);
    b->SetCaption("&Go");
    b->SetGroupIndex(c.group);
    // The order matters: the group comes first because SetPressed is ignored without one, so the
    // rows that start pressed would otherwise start up.
    b->SetAllowAllUp(c.allowAllUp);
    b->SetPressed(c.pressedBefore);
    // The button owns the menu, so deleting the button at the end of the row frees the menu as
    // well.
    if (c.menu) b->SetDropDownMenu(new TPopupMenu(b));
    Show();
    TModalScript script;
    script.AnswerWith([](TModalRequest&) { return 0; });
    // The character is answered with 1 whenever it matches the caption's accelerator, even in the
    // row where nothing happens, and 'g' matches &Go whatever the case. The 'x' below matches
    // nothing and gives 0.
    EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'g'), 1);
    EXPECT_EQ(b->Pressed(), c.pressedAfter) << c.group << c.pressedBefore;
    EXPECT_EQ(b->Clicks, c.clicks) << c.group << c.pressedBefore;
    EXPECT_EQ(static_cast<int>(script.Shown().size()), c.menus);
    EXPECT_EQ(b->Perform(CM_DIALOGCHAR, 'x'), 0);
    delete b;
  }
}

TEST_F(SpeedButtonTest, ADoubleClickOnAPressedButtonFiresDblClick) {
  TTestSpeedButton* b = place(10, 10);
  int doubles = 0;
  b->OnDblClick = TNotifyEvent::FromFunction([&](TObject*) { ++doubles; });
  Show();
  mouse(b, WM_LBUTTONDBLCLK, 5, 5);
  release(b);
  EXPECT_EQ(doubles, 0);
  EXPECT_EQ(b->Clicks, 1) << "the second press of a double click presses";
  b->SetGroupIndex(1);
  b->SetPressed(true);
  // On a button held down in a group the same message now fires OnDblClick, and does so without
  // waiting for a release.
  mouse(b, WM_LBUTTONDBLCLK, 5, 5);
  EXPECT_EQ(doubles, 1);
}

TEST_F(SpeedButtonTest, ARotatedCaptionKeepsToTrueTypeFonts) {
  ExpectARotatedCaptionKeepsToTrueTypeFonts(place(10, 10));
}

TEST_F(SpeedButtonTest, APlainImageListGivesItsItemWhateverTheListIndex) {
  auto* images = new TImageList(form_);  // 16 x 16
  TBitmap image;
  image.SetSize(16, 16);
  image.Canvas()->Brush()->SetColor(clRed);
  image.Canvas()->FillRect(TRect(0, 0, 16, 16));
  images->Add(&image, nullptr);
  TTestSpeedButton* b = place(10, 10);
  // The first argument picks the property and the second is its value: 1 stands for ListIndex, 0
  // for the index of the item. ListIndex becomes 2 here, and the list's one image is still found.
  b->SetIndex(1, 2);  // ListIndex counts only for the library's own stores
  b->SetImageList(images);
  EXPECT_FALSE(b->Glyph()->Empty());
  b->SetIndex(0, 5);  // no such item
  EXPECT_TRUE(b->Glyph()->Empty());
  // Freed, the list takes its item with it, as a list set to none would.
  b->SetIndex(0, 0);
  ASSERT_FALSE(b->Glyph()->Empty());
  // The button still refers to the list when it is freed, so it has to drop both the pointer and
  // the glyph it took from there.
  delete images;
  EXPECT_EQ(b->ImageList(), nullptr);
  EXPECT_TRUE(b->Glyph()->Empty());
}

// Under ttmNative the face is a push button whatever the stored style (GetStyle); under
// ttmPlatform the stored style picks the theme's class.
TEST_F(NativeRendererControlsTest, TheSpeedButtonsThemeClassFollowsTheStyleInEffect) {
  auto* b = new TKWOSpeedButton(form_);
  b->SetParent(form_);
  b->SetBounds(10, 10, 60, 24);
  Show();
  struct Case {
    TKWOUserButtonStyle style;
    TKWOThemeMode mode;
    TThemedElement face;
  };
  const Case cases[] = {{ubsFlat, ttmNative, teButton},    {ubsExplorer, ttmNative, teButton},
                        {ubsCombo, ttmNative, teButton},   {ubsWin40, ttmNative, teButton},
                        {ubsFlat, ttmPlatform, teToolBar}, {ubsCombo, ttmPlatform, teComboBox},
                        {ubsWin40, ttmPlatform, teButton}};
  for (const Case& c : cases) {
    b->SetButtonStyle(c.style);
    b->SetThemeMode(c.mode);
    ASSERT_EQ(b->UseThemeMode(), c.mode);
    // Both records are emptied before the repaint, so front() is the first thing this row drew,
    // which is the face.
    renderer_.Elements.clear();
    Fake().Calls.clear();
    b->Repaint();
    if (c.mode == ttmNative) {
      ASSERT_FALSE(renderer_.Elements.empty()) << c.style;
      EXPECT_EQ(renderer_.Elements.front().Element, c.face) << c.style;
    } else {
      const auto calls = Fake().CallsOf("DrawThemeBackground");
      ASSERT_FALSE(calls.empty()) << c.style;
      // The class names are wide and the recorded ones narrow, so the name is copied character by
      // character for the comparison.
      const std::u16string name = ThemedElementClassNames[c.face];
      EXPECT_EQ(calls.front().Class, std::string(name.begin(), name.end())) << c.style;
      EXPECT_TRUE(renderer_.Elements.empty());
    }
  }
}

// A combo part under ttmNative is a push button's too: the theme draws no arrow in it, the button
// draws its triangle.
TEST_F(NativeRendererControlsTest, ASpeedButtonsComboPartUnderANativeRendererHasItsTriangle) {
  auto* b = new TKWOSpeedButton(form_);
  b->SetParent(form_);
  b->SetBounds(10, 10, 60, 24);
  auto* menu = new TPopupMenu(form_);
  b->SetDropDownMenu(menu);
  b->SetDropDownCombo(true);
  b->SetButtonStyle(ubsFlat);
  b->SetThemeMode(ttmNative);
  Show();
  renderer_.Elements.clear();
  b->Repaint();
  // Two elements are expected, the main part and the combo part, and both must be push buttons.
  ASSERT_EQ(renderer_.Elements.size(), 2u);
  for (const TThemedElementDetails& drawn : renderer_.Elements) EXPECT_EQ(drawn.Element, teButton);
  HDC dc = GetDC(form_->Handle());
  // Counts black pixels in the last DropDownComboWidth columns, read from the form because the
  // button has no window of its own. The test asks only that there are some, not for the
  // triangle's exact shape.
  int black = 0;
  for (int y = b->Top(); y < b->Top() + b->Height(); ++y)
    for (int x = b->Left() + b->Width() - b->DropDownComboWidth(); x < b->Left() + b->Width(); ++x)
      black += (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
  ReleaseDC(form_->Handle(), dc);
  EXPECT_GT(black, 0);
}

TEST_F(SpeedButtonTest, OnAnMdiFormTheStateStaysWhileTheApplicationIsInactive) {
  TTestSpeedButton* b = place(10, 10);
  Show();
  const bool wasActive = Application->Active();
  // Form style and activity outlive a single row, and Application outlives the test, so both are
  // put back even when an ASSERT leaves early.
  const TScopeExit restore([&] {
    form_->SetFormStyle(fsNormal);
    Application->SetActive(wasActive);
  });
  struct Case {
    TFormStyle style;
    bool active;
    TKWOButtonState hovered, held;
  };
  // The state is frozen only when both things hold: an MDI style and an inactive application. The
  // last two rows each drop one of them, and the button reacts as usual.
  const Case cases[] = {{fsMDIForm, false, bsUp, bsUp},
                        {fsMDIChild, false, bsUp, bsUp},
                        {fsMDIForm, true, bsMouseOver, bsDown},
                        {fsNormal, false, bsMouseOver, bsDown}};
  for (const Case& c : cases) {
    form_->SetFormStyle(c.style);
    Application->SetActive(c.active);
    b->Perform(CM_MOUSEENTER);
    EXPECT_EQ(b->State(), c.hovered) << c.style << " " << c.active;
    press(b);
    EXPECT_EQ(b->State(), c.held) << c.style << " " << c.active;
    // Back to rest with the application active.
    Application->SetActive(true);
    // The point is off the button, so this ends the press without a click. The ASSERT after it
    // makes sure that the next row starts from bsUp.
    mouse(b, WM_LBUTTONUP, 200, 200);
    b->Perform(CM_MOUSELEAVE);
    ASSERT_EQ(b->State(), bsUp);
  }
}

TEST_F(SpeedButtonTest, TheMouseOverCheckFindsAMouseThatLeftWithoutNotice) {
  TTestSpeedButton* b = place(10, 10);
  Show();
  SetCursorPos(2, 2);  // far from the button
  // The enter message is sent by hand while the real cursor is elsewhere, and no leave message
  // follows. Only the timer that looks at the cursor can bring the state back.
  b->Perform(CM_MOUSEENTER);
  EXPECT_EQ(b->State(), bsMouseOver);
  EXPECT_TRUE(b->TimerRunning(0));
  // The check's own event takes the state back and stops its own timer.
  ASSERT_TRUE(PumpUntil([&] { return b->State() == bsUp; }));
  EXPECT_FALSE(b->TimerRunning(0));
}

TEST_F(SpeedButtonTest, APngGlyphIsDrawnInsteadOfTheGlyph) {
  TTestSpeedButton* b = place(10, 10);
  b->SetThemeMode(ttmNone);
  b->SetCaption("");
  TBitmap picture;
  picture.SetSize(12, 12);
  picture.Canvas()->Brush()->SetColor(clRed);
  picture.Canvas()->FillRect(TRect(0, 0, 12, 12));
  TKWOPNGObject png;
  png.Assign(&picture);
  b->SetPngGlyph(&png);
  b->SetUsePngGlyph(true);
  Show();
  b->Repaint();
  // No ordinary glyph was set, so a width of 12 shows that the rectangle was laid out for the PNG
  // picture.
  ASSERT_EQ(b->GlyphRect().Width(), 12);
  const TPoint centre((b->GlyphRect().Left + b->GlyphRect().Right) / 2,
                      (b->GlyphRect().Top + b->GlyphRect().Bottom) / 2);
  HDC dc = GetDC(form_->Handle());
  // GlyphRect is relative to the button while the DC is the form's, so the button's position is
  // added to the centre.
  EXPECT_EQ(GetPixel(dc, b->Left() + centre.x, b->Top() + centre.y) & 0xFFFFFF, RGB(255, 0, 0));
  ReleaseDC(form_->Handle(), dc);
}

// ---- the START road ----

class TStartForm : public TForm {
  KESTRUM_CLASS(TStartForm, TForm)

public:
  explicit TStartForm(TComponent* owner) : TForm(owner) {}
  TKWOSpeedButton* StartKWOSpeedButton = nullptr;
  int Clicks = 0;
  void StartKWOSpeedButtonClick(TObject*) { ++Clicks; }
};

// These names tie the form text to the class: reading the object fills the field of the same name,
// and the OnClick line finds the handler by its name. Change one here and the text in the test has
// to change too.
void TStartForm::Publish(TPublisher<TStartForm>& p) {
  p.Field("StartKWOSpeedButton", &TStartForm::StartKWOSpeedButton);
  p.Handler("StartKWOSpeedButtonClick", &TStartForm::StartKWOSpeedButtonClick);
}

// The worker that releases the button as the measurement thread does.
class TReleaseThread : public TThread {
public:
  // The thread is created suspended because button_ is set only after the base constructor has
  // run; the test calls Start once the object is complete.
  explicit TReleaseThread(TKWOSpeedButton* button) : TThread(true), button_(button) {}

protected:
  // SetPressed changes a control, so Synchronize hands the call to the main thread and does not
  // make it from the worker.
  void Execute() override { Synchronize(TThreadMethod(this, &TReleaseThread::release)); }

private:
  // This has an effect because the form text sets AllowAllUp; without it a group keeps its one
  // button down.
  void release() { button_->SetPressed(false); }
  TKWOSpeedButton* button_;
};

COLORREF clientPixel(TWinControl* control, int x, int y) {
  HDC dc = GetDC(control->Handle());
  const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
  ReleaseDC(control->Handle(), dc);
  return c;
}

void click(int x, int y, bool down) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute mouse input runs from 0 to 65535 across the screen whatever its size: on a screen
  // 1920 wide, x = 1919 gives 65535.
  in.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  SendInput(1, &in, sizeof in);
}

TEST_F(SpeedButtonTest, StartRoadFromFormDataUnderRealInputAndAWorkersRelease) {
  auto* form = new TStartForm(nullptr);
  // The form has no owner to free it, and the ASSERTs below may return early, so the guard deletes
  // it.
  const TScopeExit freeForm([&] { delete form; });
  ReadComponentText(
      "object StartForm: TStartForm\r\n  Left = 100\r\n  Top = 100\r\n  Width = 300\r\n"
      "  Height = 200\r\n  object StartKWOSpeedButton: TKWOSpeedButton\r\n    Left = 20\r\n"
      "    Top = 20\r\n    Width = 120\r\n    Height = 40\r\n    AllowAllUp = True\r\n"
      "    GroupIndex = 2\r\n    ButtonStyle = ubsStudio\r\n    Caption = 'START'\r\n"
      "    FontFX.Style = tdRaised\r\n    FontFX.LightColor = clYellow\r\n"
      "    OnClick = StartKWOSpeedButtonClick\r\n  end\r\nend\r\n",
      form);
  TKWOSpeedButton* start = form->StartKWOSpeedButton;
  ASSERT_NE(start, nullptr);
  form->Show();
  SetForegroundWindow(form->Handle());
  Pump();
  const TPoint at = start->ClientToScreen(TPoint(30, 20));
  click(at.x, at.y, true);
  // SendInput only queues the event, so the test has to pump messages until the button has seen
  // it. The release below is awaited in the same way.
  ASSERT_TRUE(PumpUntil([&] { return start->State() == bsDown; }));
  click(at.x, at.y, false);
  ASSERT_TRUE(PumpUntil([&] { return form->Clicks > 0; }));
  EXPECT_EQ(start->State(), bsOptionSet);
  EXPECT_TRUE(start->Down());
  EXPECT_EQ(form->Clicks, 1);

  // Moved away, the release from the worker shows the up face again.
  SetCursorPos(20, 20);
  Pump();
  // A point one pixel inside the corner lies on the edge of the face, away from the caption, and
  // is compared with the same point after the release.
  const COLORREF down = clientPixel(form, start->Left() + 1, start->Top() + 1);
  TReleaseThread worker(start);
  worker.Start();
  // The main thread must carry out the synchronized call while it waits, or the two threads would
  // wait for each other for ever.
  worker.WaitFor();  // runs the synchronized call
  EXPECT_EQ(start->State(), bsUp);
  EXPECT_FALSE(start->Down());
  // Still one click: the release from code changes the state without firing OnClick.
  EXPECT_EQ(form->Clicks, 1);
  // The state change only marks the button for painting; UpdateWindow has it drawn before the
  // pixel is read.
  UpdateWindow(form->Handle());
  EXPECT_NE(clientPixel(form, start->Left() + 1, start->Top() + 1), down) << "the pressed face is gone";
}

}  // namespace
