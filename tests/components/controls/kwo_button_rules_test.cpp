// The window-free rules of the buttons: when Pressed changes, which state changes repaint, the speed
// button's style rules and flags, the push button's drawn state and flags, and the glyph cells of
// check boxes and radio buttons, kept inside their strips; the shadow settings and the glyph strip.
#include "components/controls/KWOButtonRules.h"
#include "components/controls/KWOShadow.h"

#include <gtest/gtest.h>

namespace {

// Calls the button rules as plain functions and compares their results with tables of inputs,
// without creating a window. The tables cover pressing, repainting, styles, face flags and the
// glyph cell that a state selects. The last tests check a shadow object's summary and change
// events, the docking error's message and the bytes of the glyph bitmap.
TEST(ButtonRulesTest, PressedChangesOnlyInAGroupAndStaysDownWithoutAllowAllUp) {
  struct Case {
    int group;
    bool allowAllUp, pressed, value, after;
  };
  // Each row gives the group, AllowAllUp, the current state, the requested state and the state
  // expected after it. The fourth and fifth rows differ in AllowAllUp alone: the same request to
  // release is refused in one and granted in the other.
  const Case cases[] = {
      {0, false, false, true, false},                                  // no group: never pressed
      {0, true, false, true, false},   {2, false, false, true, true},  // pressed
      {2, false, true, false, true},                                   // a group that keeps one button down
      {2, true, true, false, false},                                   // released with AllowAllUp
      {2, true, true, true, true},                                     // unchanged
      {2, false, false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KWOPressedAfter(c.group, c.allowAllUp, c.pressed, c.value), c.after)
        << c.group << c.allowAllUp << c.pressed << c.value;
}

TEST(ButtonRulesTest, OnlyStateChangesTheLookFollowsRepaint) {
  // Each look departs from the plain one in one respect, so a row that repaints shows which
  // setting caused it. The colour case needs two flags, set together.
  const TKWOFaceLook plain;
  TKWOFaceLook explorer;
  explorer.GlyphStyle = gsExplorer;
  TKWOFaceLook threeCells;
  threeCells.NumGlyphs = 3;
  TKWOFaceLook hotColour;
  hotColour.HotTrack = hotColour.EnterColorChange = true;
  TKWOFaceLook repaintOnMouse;
  repaintOnMouse.RepaintOnMouse = true;
  struct Case {
    TKWOButtonState from, to;
    const TKWOFaceLook* look;
    bool repaints;
  };
  // Moving between up and mouse-over repaints only if the look shows the difference. Going from
  // bsOptionSet to mouse-over is stricter: RepaintOnMouse is not enough, but a strip of three
  // glyphs is. Pressing, or leaving bsOptionSet for up, repaints even the plain look.
  const Case cases[] = {
      {bsUp, bsMouseOver, &plain, false},
      {bsMouseOver, bsUp, &plain, false},
      {bsUp, bsMouseOver, &explorer, true},
      {bsUp, bsMouseOver, &threeCells, true},
      {bsUp, bsMouseOver, &hotColour, true},
      {bsUp, bsMouseOver, &repaintOnMouse, true},
      {bsMouseOver, bsOptionSet, &plain, false},
      {bsOptionSet, bsMouseOver, &repaintOnMouse, false},
      {bsOptionSet, bsMouseOver, &threeCells, true},
      {bsUp, bsDown, &plain, true},
      {bsOptionSet, bsUp, &plain, true},
  };
  for (const Case& c : cases) EXPECT_EQ(KWOStateChangeRepaints(c.from, c.to, *c.look), c.repaints) << c.from << c.to;
  // In these three calls the state being left is the answer, also when it equals bsOptionSet or
  // bsDown.
  EXPECT_EQ(KWOPreviousState(bsUp, bsMouseOver), bsUp);
  EXPECT_EQ(KWOPreviousState(bsOptionSet, bsMouseOver), bsOptionSet);
  EXPECT_EQ(KWOPreviousState(bsDown, bsUp), bsDown);
}

TEST(ButtonRulesTest, SpeedButtonStyleRules) {
  // gsExplorer is the glyph style that makes the repaint rule above react to the mouse, so the
  // style chosen here also decides that.
  for (TKWOUserButtonStyle s : {ubsFlatUnColored, ubsNavigator, ubsExplorer})
    EXPECT_EQ(KWOButtonGlyphStyle(s), gsExplorer);
  EXPECT_EQ(KWOButtonGlyphStyle(ubsExplorerColored), gsStandard);
  EXPECT_TRUE(KWOIsTransparentStyle(ubsOfficeTransp));
  EXPECT_FALSE(KWOIsTransparentStyle(ubsStudio));
  // RepaintOnMouse by style, and for every style under the native theme or themed.
  struct Case {
    TKWOUserButtonStyle style;
    bool repaints;
  };
  const Case cases[] = {{ubsWin31, false},     {ubsWin40, false},          {ubsStudio, false},
                        {ubsStudioFlat, true}, {ubsExplorerColored, true}, {ubsIntegrated, false},
                        {ubsCombo, false},     {ubsOffice, true},          {ubsWin40Ext, true}};
  // The first check tells the styles apart. The second leaves the flag off and passes the
  // effective style, so the replaced style alone must repaint; the third keeps the style and sets
  // the flag.
  for (const Case& c : cases) {
    EXPECT_EQ(KWOSpeedRepaintOnMouse(c.style, false), c.repaints) << c.style;
    EXPECT_TRUE(KWOSpeedRepaintOnMouse(KWOSpeedEffectiveStyle(c.style, true), false)) << c.style;
    EXPECT_TRUE(KWOSpeedRepaintOnMouse(c.style, true)) << c.style;
  }
  // Both the state and the style count: the same style fails with bsMouseOver even with the last
  // argument true, and the same state fails with ubsWin40.
  EXPECT_TRUE(KWOSpeedHotOptionSet(bsOptionSet, ubsOffice, false));
  EXPECT_FALSE(KWOSpeedHotOptionSet(bsMouseOver, ubsOffice, true));
  EXPECT_FALSE(KWOSpeedHotOptionSet(bsOptionSet, ubsWin40, false));
  // The base value is 5. The second call adds 64 and 512, which share no bits with it, so the sum
  // 581 equals the combined flags.
  EXPECT_EQ(KWOSpeedFaceFlags(bsUp, false), 5);
  EXPECT_EQ(KWOSpeedFaceFlags(bsMouseOver, true), 5 + 64 + 512);
  EXPECT_TRUE(KWOSpeedContentMoves(bsOptionSet, false));
  EXPECT_TRUE(KWOSpeedContentMoves(bsDown, true));
  // An open drop-down moves the content only while the second argument is false, whereas bsDown
  // moves it even when that argument is true.
  EXPECT_TRUE(KWOSpeedContentMoves(bsDropDownOpen, false));
  EXPECT_FALSE(KWOSpeedContentMoves(bsDropDownOpen, true));
  EXPECT_FALSE(KWOSpeedContentMoves(bsMouseOver, false));
}

TEST(ButtonRulesTest, PushButtonDrawnStateAndFaceFlagsFromTheItemState) {
  struct Case {
    bool enabled, selected, focused, mouseOver, defaultLook, themed;
    TKWOButtonState state;
    std::uint16_t flags;
  };
  // The disabled row shows that state and flags are worked out separately: disabled wins over
  // selected and mouse-over for the state and drops the default flag, yet the hot flag stays.
  const Case cases[] = {
      {true, false, false, false, false, false, bsUp, kKWOFaceCornerMarks},
      {true, true, false, false, false, false, bsDown, kKWOFaceCornerMarks},
      {true, false, false, true, false, false, bsMouseOver, kKWOFaceCornerMarks | kKWOFaceHot},
      // the focus look for focus, the default frame for the default look (their own named flags)
      {true, false, true, false, false, false, bsUp, kKWOFaceCornerMarks | kKWOFaceFocused},
      {true, false, false, false, true, false, bsUp, kKWOFaceCornerMarks | kKWOFaceDefault},
      {false, true, false, true, true, false, bsDisabledUp, kKWOFaceCornerMarks | kKWOFaceHot},
      {true, false, true, false, true, true, bsUp,
       kKWOFaceCornerMarks | kKWOFaceFocused | kKWOFaceDefault | kKWOFaceThemed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KWOPushButtonState(c.enabled, c.selected, c.mouseOver), c.state);
    EXPECT_EQ(KWOPushButtonFaceFlags(c.enabled, c.defaultLook, c.focused, c.mouseOver, c.themed), c.flags);
  }
}

TEST(ButtonRulesTest, CheckBoxCellsStayInsideTheirStrip) {
  struct Case {
    TKWOGlyphCellInput in;
    int cell;
  };
  // The mouse is over the box by default, so a flat box adds no offset unless a case clears
  // MouseOver. The plain cell is state * 2, plus 1 when disabled: state 2 disabled gives 5.
  const auto input = [](int state, bool enabled) {
    TKWOGlyphCellInput in;
    in.State = state;
    in.Enabled = enabled;
    in.MouseOver = true;
    return in;
  };
  // A flat box without the mouse uses a second run of cells, one whole set of three states further
  // on: 5 + 6 = 11.
  TKWOGlyphCellInput flatRest = input(2, false);
  flatRest.Flat = true;
  flatRest.MouseOver = false;
  TKWOGlyphCellInput themedFlatHeld = flatRest;
  themedFlatHeld.Themed = true;
  themedFlatHeld.MouseDown = true;  // 5 + 12 + 6 would be 23: past the themed strip's 17
  // Held in a themed strip adds 6 to the plain cell: 2 + 6 = 8, which needs no clamping.
  TKWOGlyphCellInput themedHeld = input(1, true);
  themedHeld.Themed = true;
  themedHeld.MouseDown = true;
  // The offset for a flat box at rest follows the list's own number of states: two states take
  // four cells, so cell 2 becomes 2 + 4 = 6.
  TKWOGlyphCellInput listOfTwo = input(1, true);  // an image list strip of two states, flat, at rest
  listOfTwo.ImageList = true;
  listOfTwo.NumGlyphs = 2;
  listOfTwo.Flat = true;
  listOfTwo.MouseOver = false;
  // A state the list has no cells for falls back to cell 0 and does not read past the strip.
  TKWOGlyphCellInput listState = input(2, true);  // a state past the list's states
  listState.ImageList = true;
  listState.NumGlyphs = 1;
  const Case cases[] = {
      {input(0, true), 0}, {input(0, false), 1}, {input(1, true), 2}, {input(1, false), 3},
      {input(2, true), 4}, {input(2, false), 5}, {flatRest, 11},      {themedFlatHeld, 17},
      {themedHeld, 8},     {listOfTwo, 6},       {listState, 0},
  };
  for (const Case& c : cases) {
    const int cell = KWOCheckBoxCell(c.in);
    EXPECT_EQ(cell, c.cell);
    // This holds for each row whatever its expected number, so a wrong entry in the table cannot
    // hide a cell outside the strip.
    EXPECT_LT(cell, KWOCheckBoxCellCount(c.in));
  }
  EXPECT_EQ(KWOCheckBoxThemedCell(2, false), 8);
  EXPECT_EQ(KWOCheckBoxThemedCell(17, true), 17);
  // The themed strip ends at cell 17; here 18 is answered with -1, not clamped as in
  // KWOCheckBoxCell.
  EXPECT_EQ(KWOCheckBoxThemedCell(18, true), -1);
}

TEST(ButtonRulesTest, RadioButtonCellsStayInsideTheirStrip) {
  // One input is changed step by step, so each call builds on the settings before it: 2, then 3
  // when disabled, then 3 + 4 = 7 when flat at rest.
  TKWOGlyphCellInput in;
  in.State = 1;
  in.MouseOver = true;
  EXPECT_EQ(KWORadioButtonCell(in), 2);
  in.Enabled = false;
  EXPECT_EQ(KWORadioButtonCell(in), 3);
  in.Flat = true;
  in.MouseOver = false;
  EXPECT_EQ(KWORadioButtonCell(in), 7);
  in.Themed = true;
  in.MouseDown = true;  // 3 + 8 + 4: clamped into the themed strip's 12
  EXPECT_EQ(KWORadioButtonCell(in), 11);
}

TEST(ShadowTest, SummaryAndAssign) {
  TKWOShadow shadow(nullptr);
  int changes = 0;
  shadow.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  EXPECT_EQ(shadow.GetSetStr(), "{Solid, 6}");
  shadow.SetStyle(hssNone);
  EXPECT_EQ(shadow.GetSetStr(), "{None}");
  // Setting the same style again must not notify, so the count stays at 1.
  shadow.SetStyle(hssNone);
  EXPECT_EQ(changes, 1);
  TKWOShadow other(nullptr);
  other.SetStyle(hssTracing);
  other.SetDepth(9);
  other.SetColor(clRed);
  // Style, depth and colour all change here, but Assign notifies once for the three, which takes
  // the count from 1 to 2.
  shadow.Assign(&other);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(shadow.GetSetStr(), "{Tracing, 9}");
  EXPECT_EQ(shadow.Color(), clRed);
}

TEST(ShadowTest, DockErrorNamesBothComponents) {
  TComponent a(nullptr), b(nullptr);
  a.SetName("Edit1");
  b.SetName("Label1");
  try {
    KWORaiseDockError(&a, &b);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Component Edit1:\rA TKWODockLabel- or Button component was already attached to the "
              "component: Label1\rOnly one KWODockXXXX per control is allowed.");
  }
  // Missing components must still end in the library's exception and not in an access through
  // null.
  EXPECT_THROW(KWORaiseDockError(nullptr, nullptr), Exception);
}

TEST(GlyphStripTest, NineCellsOfInkOnTheTransparentColour) {
  const std::string_view dib = KWOGlyphStripDib();
  ASSERT_GE(dib.size(), 40u);
  // Only the two low bytes are read, low byte first, which is enough for a width of 117 and a
  // height of 14.
  const auto u32 = [&](int at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(dib[at + 1])) << 8;
  };
  EXPECT_EQ(u32(4), 9u * 13);
  EXPECT_EQ(u32(8), 14u);
  // Rows are padded to four bytes: 117 pixels of 3 bytes are 351, rounded up to 352. With the
  // 40-byte header and 14 rows the size is 40 + 4928 = 4968.
  const int stride = (9 * 13 * 3 + 3) / 4 * 4;
  EXPECT_EQ(dib.size(), 40u + static_cast<std::size_t>(stride) * 14);
  // Every cell has ink, and the bottom-left pixel (the transparent colour) is olive.
  for (int cell = 0; cell < 9; ++cell) {
    int ink = 0;
    // Pixels are stored blue, green, red, so + 2 is the red byte. The olive background has 128
    // there, so a zero marks ink.
    for (int y = 0; y < 14; ++y)
      for (int x = cell * 13; x < cell * 13 + 13; ++x) ink += dib[40 + y * stride + x * 3 + 2] == 0;
    EXPECT_GT(ink, 0) << cell;
  }
  // A bitmap with a positive height stores its bottom row first, so the first pixel after the
  // header is the bottom-left one.
  EXPECT_EQ(static_cast<unsigned char>(dib[40 + 2]), 128);
}

}  // namespace
