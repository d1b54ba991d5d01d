// The push button: an owner-drawn BUTTON window whose drawn state follows the item's state, the
// default and focused looks from the class library, the repeated click on real timers with the
// final click (ended by capture loss, hiding), a double click as a second press, the drop-down menu
// through the modal hook, old form data, a glyph from an image list kept out of form data, the
// rotation's font rule, and no endless repaint for a standard glyph that cannot be made.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/visual/Dialogs.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOShadow.h"
#include "components/graphics/KWOContainerWindows.h"

#include <functional>

namespace {

// Drives real push button windows with messages and timers and checks click counts, draws, the
// drawn state and the form text. TTestButton counts in its OnClick handler and its DrawItem
// override; PushButtonTest puts it on the form and sends it mouse messages, which are handled
// before the call returns. Timers and queued repaints run only while a test pumps, so the tests
// for repeated clicks and repaints compare counts from before and after pumping.
class TTestButton : public TKWOButton {
public:
  explicit TTestButton(TComponent* owner) : TKWOButton(owner) {
    // Counting takes up OnClick itself, so a test that wants to act on a click sets OnClickAlso;
    // replacing OnClick would stop the count. The count goes up first, so the extra action already
    // sees it.
    OnClick = TNotifyEvent::FromFunction([this](TObject*) {
      ++Clicks;
      if (OnClickAlso) OnClickAlso();
    });
  }
  int Clicks = 0;
  int Draws = 0;
  std::function<void()> OnClickAlso;

protected:
  void DrawItem(const void* item) override {
    ++Draws;
    TKWOButton::DrawItem(item);
  }
};

class PushButtonTest : public ControlsTest {
protected:
  TTestButton* place(int left, int top) {
    auto* b = new TTestButton(form_);
    b->SetParent(form_);
    b->SetBounds(left, top, 90, 30);
    b->SetCaption("Save");
    return b;
  }
  static void send(TWinControl* b, UINT msg) {
    // The release carries no button flag because the button is no longer down by then; the other
    // messages carry MK_LBUTTON. All of them use one point well inside the 90 x 30 button.
    SendMessageW(b->Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(5, 5));
  }
};

TEST_F(PushButtonTest, AnOwnerDrawnButtonOfItsDefaultSize) {
  TTestButton* b = place(10, 10);
  // place sets its own bounds, so the default size and style can only be read from a button that
  // has not been through it.
  TKWOButton fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 75);
  EXPECT_EQ(fresh.Height(), 25);
  EXPECT_EQ(fresh.ButtonStyle(), ubsWin40);
  Show();
  EXPECT_EQ(GetWindowLongW(b->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_GT(b->Draws, 0);
  // The class library's default look keeps the window owner-drawn.
  b->SetDefault(true);
  Pump();
  EXPECT_TRUE(b->DefaultLook());
  EXPECT_EQ(GetWindowLongW(b->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(PushButtonTest, DrawnStateFollowsTheItemState) {
  TTestButton* b = place(10, 10);
  Show();
  struct Case {
    bool enabled;
    UINT itemState;
    bool hot;
    TKWOButtonState drawn;
  };
  // Disabled comes from the control and not from the item: the last row sets ODS_SELECTED without
  // ODS_DISABLED and must still draw as disabled. Selected wins over the mouse, and focus alone
  // does not change the state.
  const Case cases[] = {
      {true, 0, false, bsUp},
      {true, ODS_SELECTED, false, bsDown},
      {true, ODS_FOCUS, true, bsMouseOver},
      {true, ODS_SELECTED | ODS_FOCUS, true, bsDown},
      {false, ODS_SELECTED, true, bsDisabledUp},
  };
  TBitmap surface;
  surface.SetSize(90, 30);
  for (const Case& c : cases) {
    b->SetEnabled(c.enabled);
    b->Perform(c.hot ? CM_MOUSEENTER : CM_MOUSELEAVE);
    // The draw request is made by hand and painted into a bitmap, so each state can be set
    // exactly, without real input.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.hwndItem = b->Handle();
    item.hDC = surface.Canvas()->Handle();
    item.itemState = c.itemState;
    item.rcItem = RECT{0, 0, 90, 30};
    b->Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(b->DrawnState(), c.drawn) << c.itemState;
  }
}

TEST_F(PushButtonTest, RepeatedClickWhileHeldAndOnceMoreOnRelease) {
  TTestButton* b = place(10, 10);
  b->SetRepeatedClick(true);
  b->SetRepeatingDelay(100);
  b->SetRepeatingInterval(20);
  Show();
  b->Perform(CM_MOUSEENTER);
  send(b, WM_LBUTTONDOWN);
  // The press itself does not click; the first click waits for the delay.
  EXPECT_EQ(b->Clicks, 0);
  ASSERT_TRUE(PumpUntil([&] { return b->Clicks >= 3; }));
  // Nothing is pumped between reading the count and sending the release, so no timer can add a
  // click and the one extra is the release's own.
  const int held = b->Clicks;
  send(b, WM_LBUTTONUP);
  EXPECT_EQ(b->Clicks, held + 1) << "the release clicks once more";
  EXPECT_FALSE(b->Repeating());
  // Three intervals of 20 ms go by, enough for a timer left running to show.
  Pump(60);
  EXPECT_EQ(b->Clicks, held + 1);
}

TEST_F(PushButtonTest, RepeatedClickEndsOnCaptureLossAndWhenHidden) {
  TTestButton* b = place(10, 10);
  b->SetRepeatedClick(true);
  // Zero for both times must still repeat through the timers and end cleanly.
  b->SetRepeatingDelay(0);
  b->SetRepeatingInterval(0);
  Show();
  b->Perform(CM_MOUSEENTER);
  send(b, WM_LBUTTONDOWN);
  ASSERT_TRUE(PumpUntil([&] { return b->Clicks >= 2; }));
  ReleaseCapture();  // as a modal window opened by OnClick would take it
  ASSERT_TRUE(PumpUntil([&] { return !b->Repeating(); }));
  // The count is read only after repeating has ended, since a last click may still arrive before
  // that.
  int clicks = b->Clicks;
  Pump(50);
  EXPECT_EQ(b->Clicks, clicks);

  // The release closes the interrupted press, so the next press starts a new run of clicks.
  send(b, WM_LBUTTONUP);
  send(b, WM_LBUTTONDOWN);
  ASSERT_TRUE(PumpUntil([&] { return b->Repeating(); }));
  // The button hides itself from inside its own repeated click, so the repeat has to stop while
  // that click is still being handled.
  b->OnClickAlso = [&] { b->SetVisible(false); };
  ASSERT_TRUE(PumpUntil([&] { return !b->Repeating(); }));
  clicks = b->Clicks;
  Pump(50);
  EXPECT_EQ(b->Clicks, clicks);
  // No mouse-leave message was sent, so hiding must clear the mouse-over state by itself.
  EXPECT_FALSE(b->MouseOver());
}

TEST_F(PushButtonTest, ADoubleClickIsASecondPress) {
  TTestButton* b = place(10, 10);
  Show();
  // Windows sends WM_LBUTTONDBLCLK in place of the second press, so a button that ignored it would
  // count only one click.
  for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) send(b, msg);
  EXPECT_EQ(b->Clicks, 2);
}

TEST_F(PushButtonTest, ClickWithAMenuFiresOnClickThenOpensIt) {
  TTestButton* b = place(10, 10);
  auto* menu = new TPopupMenu(form_);
  b->SetDropDownMenu(menu);
  b->SetDropDownIndent(3);
  Show();
  TModalScript script;
  // -1 can only remain if the script was never asked, which keeps that apart from a menu opened
  // before any click.
  int clicksDuring = -1;
  bool droppedDuring = false;
  script.AnswerWith([&](TModalRequest&) {
    clicksDuring = b->Clicks;
    droppedDuring = b->Dropped();
    return 0;
  });
  // The menu goes through the modal script, so no real menu waits for input, and the values are
  // captured while the button still counts as dropped.
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(clicksDuring, 1) << "OnClick first";
  EXPECT_TRUE(droppedDuring);
  // The menu opens at the button's lower edge, moved right by the indent: client point (3, 30).
  EXPECT_EQ(script.Shown()[0].Point, b->ClientToScreen(TPoint(3, b->Height())));
  EXPECT_FALSE(b->Dropped());
  // The menu's modal loop can swallow the release, so the window must not be left looking pushed.
  EXPECT_EQ(SendMessageW(b->Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(PushButtonTest, OldStyleValuesOfFormData) {
  struct Case {
    const char* line;
    TKWOUserButtonStyle style;
    TKWOThemeMode mode;
  };
  // The old names do not map to the new ones by their number: nbsWin40 gives ubsStudio, while
  // nbsWin31 gives ubsWin40. CtlXP = False leaves the style alone and only switches the theme
  // mode.
  const Case cases[] = {{"Style = nbsAutoDetect", ubsWin40, ttmPlatform},
                        {"Style = nbsWin31", ubsWin40, ttmPlatform},
                        {"Style = nbsWin40", ubsStudio, ttmPlatform},
                        {"ExtStyle = ubsOffice", ubsOffice, ttmPlatform},
                        {"CtlXP = False", ubsWin40, ttmNone}};
  for (const Case& c : cases) {
    TForm form(nullptr);
    ReadComponentText(
        std::string("object F: TForm\r\n  object B: TKWOButton\r\n    ") + c.line + "\r\n  end\r\nend\r\n", &form);
    auto* b = dynamic_cast<TKWOButton*>(form.FindComponent("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ButtonStyle(), c.style) << c.line;
    EXPECT_EQ(b->ThemeMode(), c.mode) << c.line;
  }
  for (const char* bad :
       {"Style = nbsWin95", "ExtStyle = ubsNothing", "ButtonStyle = ubsNothing", "Internal = SomeOtherList"}) {
    TForm form(nullptr);
    EXPECT_THROW(
        ReadComponentText(
            std::string("object F: TForm\r\n  object B: TKWOButton\r\n    ") + bad + "\r\n  end\r\nend\r\n", &form),
        EReadError)
        << bad;
  }
}

TEST_F(PushButtonTest, TheGlobalImageListIsStoredByItsIdentifier) {
  ASSERT_NE(KWOContainer, nullptr);
  TKWOCustomImageList* global = KWOContainer->ImageList();
  TTestButton* b = place(10, 10);
  b->SetName("B");
  b->SetImageList(global);
  const std::string text = WriteComponentText(form_);
  EXPECT_NE(text.find("Internal = KWOIML30"), std::string::npos) << text;
  TForm again(nullptr);
  ReadComponentText("object F: TForm\r\n  object B: TKWOButton\r\n    Internal = KWOIML30\r\n  end\r\nend\r\n", &again);
  // The pointers are compared, so the reader has to find the shared list itself and not make a
  // copy.
  EXPECT_EQ(dynamic_cast<TKWOButton*>(again.FindComponent("B"))->ImageList(), global);
}

TEST_F(PushButtonTest, FormDataKeepsTheGlyphUnlessItComesFromTheImageList) {
  auto* images = new TImageList(form_);  // 16 x 16
  images->SetName("Images");
  TBitmap image;
  image.SetSize(16, 16);
  image.Canvas()->Brush()->SetColor(clRed);
  image.Canvas()->FillRect(TRect(0, 0, 16, 16));
  images->Add(&image, nullptr);
  struct Case {
    bool list;
    TKWOGlyphKind kind;
    bool stored;
  };
  // A custom glyph is stored when set directly but not when it is taken from the list, which can
  // supply it again. A standard glyph is stored even with a list assigned, because it does not
  // come from there.
  const Case cases[] = {{false, gkCustom, true}, {true, gkCustom, false}, {true, gkPlus, true}};
  for (const Case& c : cases) {
    TTestButton* b = place(10, 10);
    // Each button goes before the next pass, so the name B is free again and the form's text can
    // hold the glyph data of one button only.
    const TScopeExit freeB([&] { delete b; });
    b->SetName("B");
    if (c.list) b->SetImageList(images);
    else b->SetGlyph(&image);
    b->SetGlyphKind(c.kind);
    Show();
    b->Repaint();  // a standard glyph is made as it is first drawn
    // With an empty glyph the text would lack Glyph.Data anyway, and the second case would pass
    // for the wrong reason.
    ASSERT_FALSE(b->Glyph()->Empty()) << c.list << " " << c.kind;
    const std::string text = WriteComponentText(form_);
    EXPECT_EQ(text.find("Glyph.Data") != std::string::npos, c.stored) << c.list << " " << c.kind << "\n" << text;
  }
}

TEST_F(PushButtonTest, ARotatedCaptionKeepsToTrueTypeFonts) {
  ExpectARotatedCaptionKeepsToTrueTypeFonts(place(10, 10));
}

TEST_F(PushButtonTest, AStandardGlyphThatCannotBeMadeDoesNotRepaintForever) {
  for (bool stripThere : {true, false}) {
    // Empty data registered under the strip's name makes the standard glyph impossible to build.
    // The pass with the strip in place has to come first, as the replacement stays registered.
    if (!stripThere) RegisterResource(TResourceType::Bitmap, "KWOBMPGLYPH", std::string_view());
    TTestButton* b = place(10, 10);
    b->SetGlyphKind(gkPlus);
    Show();
    Pump(50);
    // The first pump lets the normal paints finish. If a failed glyph asked for a new paint each
    // time it was drawn, the count would keep rising during the second.
    const int draws = b->Draws;
    Pump(100);
    EXPECT_EQ(b->Draws, draws) << stripThere;
    EXPECT_EQ(b->Glyph()->Empty(), !stripThere);
    delete b;
  }
  // Resources are registered for the whole process, so the real strip is put back for the tests
  // that run later.
  KWORegisterGlyphStrip();
}

}  // namespace
