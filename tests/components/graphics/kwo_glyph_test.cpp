// The button vocabulary (KWOButtonBase.h) and the portable rules of button glyphs (KWOGlyph.h):
// cells of a strip, which image each state shows, and the slots of the shared glyph lists.
#include "components/graphics/KWOButtonBase.h"
#include "components/graphics/KWOGlyph.h"

#include "classlib/core/Streaming.h"

#include <gtest/gtest.h>

namespace {

// An old name yields an ordinary style plus a flag: "ubsWinXPTool" reads as ubsExplorer with the
// flag true, while "ubsOfficeTransp" reads as itself with the flag false.
TEST(KWOButtonBaseTest, OldVisualStyleNamesFromFormFiles) {
  const struct {
    const char* text;
    TKWOUserButtonStyle style;
    bool flag;
  } cases[] = {{"ubsWinXP", ubsWin40, true},
               {"ubsWinXPCombo", ubsCombo, true},
               {"ubsWinXPTool", ubsExplorer, true},
               {"ubsOfficeTransp", ubsOfficeTransp, false}};
  for (const auto& c : cases) {
    TReader reader(c.text);
    TKWOUserButtonStyle style = ubsWin31;
    bool flag = false;
    KWOButtonReadExtStyle(&reader, style, flag);
    EXPECT_EQ(style, c.style) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
  }
  // Names must match as a whole: this one begins with the known "ubsWinXP", yet it raises
  // EReadError and gets no default style.
  TReader bad("ubsWinXPRound");
  TKWOUserButtonStyle style = ubsWin31;
  bool flag = false;
  EXPECT_THROW(KWOButtonReadExtStyle(&bad, style, flag), EReadError);
}

// Tool button and bevel are independent answers: ubsFlat and ubsCombo both have bevel 1, but
// ubsCombo is no tool button. Pressing does not change the bevel, so one number serves both
// states.
TEST(KWOButtonBaseTest, ToolButtonsAndBevels) {
  const struct {
    TKWOUserButtonStyle style;
    bool tool;
    int bevel;
  } cases[] = {
      {ubsWin31, false, 3},          {ubsWin40, false, 2},  {ubsStudio, true, 2},          {ubsStudioFlat, true, 2},
      {ubsFlat, true, 1},            {ubsFlatUnColored, false, 1}, {ubsNavigator, true, 2}, {ubsExplorer, true, 1},
      {ubsExplorerColored, true, 1}, {ubsIntegrated, false, 2}, {ubsCombo, false, 1},      {ubsOffice, true, 1},
      {ubsOfficeTransp, true, 1},    {ubsWin40Ext, false, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KWOIsXPToolButton(c.style), c.tool) << c.style;
    EXPECT_EQ(KWOGetButtonBevel(c.style, bsUp), c.bevel) << c.style;
    EXPECT_EQ(KWOGetButtonBevel(c.style, bsDown), c.bevel) << c.style;
  }
}

TEST(KWOButtonBaseTest, FaceIndexes) {
  EXPECT_EQ(KWOMMReturnFaceIndex(3, 7), 0x00070003u);
  TKWOButtonFaceIndex face;
  KWOMMInitFace(face);
  face[bsUp] = 1;
  face[bsMouseOver] = 2;
  face[bsDown] = 3;
  TKWOButtonFaceIndex hot;
  // The copy is taken first because KWOMMSynchronize fills its argument in place from the faces
  // already set. With false, positions 2 and 5 get the up face 1; with true, both hold the hot
  // face 2.
  KWOMMCopyFace(hot, face);
  KWOMMSynchronize(face, false);
  EXPECT_EQ(face, (TKWOButtonFaceIndex{1, 1, 1, 3, 3, 1, 3, 3, 1}));
  KWOMMSynchronize(hot, true);
  EXPECT_EQ(hot, (TKWOButtonFaceIndex{1, 1, 2, 3, 3, 2, 3, 3, 1}));
}

TEST(KWOGlyphTest, CellsOfAStrip) {
  // The cell count is width over height, 64 / 16 = 4. Five is still accepted; the third argument
  // is the count kept when the division gives no whole cells.
  EXPECT_EQ(KWOGlyphCount(64, 16, 1), 4);
  EXPECT_EQ(KWOGlyphCount(96, 16, 2), 1) << "six cells: treated as one glyph";
  EXPECT_EQ(KWOGlyphCount(80, 16, 1), 5);
  EXPECT_EQ(KWOGlyphCount(50, 16, 3), 3) << "not a whole number of cells";
  EXPECT_EQ(KWOGlyphCount(0, 16, 2), 2) << "no width: the count stays, no cell of width 0";
  EXPECT_EQ(KWOGlyphCount(16, 0, 2), 2);
}

TEST(KWOGlyphTest, WhatEachStateShows) {
  using S = TKWOGlyphSource;
  const struct {
    TKWOButtonState state;
    int cells;
    TKWOGlyphStyle style;
    TKWOButtonState shown;
    TKWOGlyphSource source;
  } cases[] = {
      {bsUp, 1, gsStandard, bsUp, S::Cell},
      {bsMouseOver, 1, gsStandard, bsUp, S::Cell},
      {bsDown, 1, gsStandard, bsUp, S::Cell},
      {bsDisabledUp, 1, gsStandard, bsDisabledUp, S::Disabled},
      {bsDisabledDown, 1, gsStandard, bsDisabledUp, S::Disabled},
      {bsDisabledUp, 2, gsStandard, bsDisabledUp, S::Cell},
      {bsUp, 1, gsExplorer, bsUp, S::Grayscale},
      {bsMouseOver, 1, gsExplorer, bsMouseOver, S::FirstCell},
      {bsDropDownOpen, 1, gsExplorer, bsDown, S::FirstCell},
      {bsDragOver, 1, gsExplorer, bsMouseOver, S::FirstCell},
      {bsOptionSet, 5, gsStandard, bsOptionSet, S::Cell},
      {bsDragOver, 5, gsStandard, bsUp, S::Cell},
      {bsDefaultEd, 5, gsExplorer, bsMouseOver, S::Cell},
      {bsUp, 5, gsExplorer, bsUp, S::Grayscale},
  };
  for (const auto& c : cases) {
    // The state is mapped first, and the source is then asked for the mapped state. A pressed
    // standard button with one cell has no down image, so bsDown becomes bsUp and reads its cell;
    // with gsExplorer, bsMouseOver stays itself but borrows the first cell.
    const TKWOButtonState shown = KWOGlyphState(c.state, c.cells, c.style);
    EXPECT_EQ(shown, c.shown) << c.state << " " << c.cells << " " << c.style;
    EXPECT_EQ(KWOGlyphSourceOf(shown, c.cells, c.style), c.source) << c.state << " " << c.cells << " " << c.style;
  }
  // Without that mapping these states have no image in the standard style, so a caller must not
  // skip it.
  for (TKWOButtonState s : {bsDragOver, bsDropDownOpen, bsDefaultEd})
    EXPECT_EQ(KWOGlyphSourceOf(s, 1, gsStandard), S::None) << s;
}

TEST(KWOGlyphTest, SlotsAreReusedAndEveryHolderKeepsRoomForNineImages) {
  TKWOGlyphSlots slots(20);
  bool append = false;
  for (int i = 0; i < 3; ++i) {
    // The flag tells the caller whether the slot lies at the end of the list, where an image is
    // appended, or replaces a released one.
    EXPECT_EQ(slots.Allocate(append), i);
    EXPECT_TRUE(append);
  }
  EXPECT_TRUE(slots.Release(1));
  EXPECT_FALSE(slots.Release(1));
  EXPECT_FALSE(slots.Release(7));
  EXPECT_EQ(slots.Allocate(append), 1);
  EXPECT_FALSE(append) << "the freed slot is taken again";
  EXPECT_EQ(slots.UsedCount(), 3);
  slots.Hold();
  // Fullness follows the holders: with one, 9 + 9 = 18 images still fit in 20 slots; with two, a
  // further nine would make 27.
  EXPECT_FALSE(slots.Full());
  slots.Hold();
  EXPECT_TRUE(slots.Full()) << "a third glyph could not be sure of nine images";
  EXPECT_FALSE(slots.Unhold());
  // True marks the departure of the last holder.
  EXPECT_TRUE(slots.Unhold());
  TKWOGlyphSlots tiny(2);
  // Allocate itself stops at the capacity alone; it asks for no holder and no room for nine.
  EXPECT_EQ(tiny.Allocate(append), 0);
  EXPECT_EQ(tiny.Allocate(append), 1);
  EXPECT_EQ(tiny.Allocate(append), -1);
}

}  // namespace
