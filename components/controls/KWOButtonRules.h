// The rules of the library's buttons that need no window, so that they run natively too: when an
// option button's Pressed may change, when a change of face state repaints and which state the
// mouse returns to, the speed button's mouse and style rules and face flags, the push button's drawn
// state and face flags, and the glyph cell a check box or radio button shows.
#pragma once

#include "components/graphics/KWOGlyph.h"
#include "components/graphics/KWOGraphUtils.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Option buttons and face states
// ---------------------------------------------------------------------------------------------

// The Pressed a SetPressed(value) leaves: value only with a group (groupIndex not 0); a pressed
// button of a group that must keep one button down (no allowAllUp) stays pressed.
bool KWOPressedAfter(int groupIndex, bool allowAllUp, bool pressed, bool value);

// What decides whether a change of face state shows.
struct TKWOFaceLook {
  TKWOGlyphStyle GlyphStyle = gsStandard;
  int NumGlyphs = 1;
  bool RepaintOnMouse = false;
  bool HotTrack = false;
  bool EnterColorChange = false;
  bool ButtonColorChange = false;
};

// Whether going from one state to another repaints: not between bsUp and bsMouseOver when nothing of
// the look follows the mouse (gsStandard, fewer than 3 cells, no repaint on the mouse, no hot caption
// colour, no button colour change), and not between bsMouseOver and bsOptionSet with fewer than 3
// cells; every other change does.
bool KWOStateChangeRepaints(TKWOButtonState from, TKWOButtonState to, const TKWOFaceLook& look);
// The state the mouse's leaving returns to after a change from -> to: bsUp when the mouse comes over
// a button that is not an option set, else from.
TKWOButtonState KWOPreviousState(TKWOButtonState from, TKWOButtonState to);

// ---------------------------------------------------------------------------------------------
// Speed buttons
// ---------------------------------------------------------------------------------------------

// ubsFlatUnColored, ubsNavigator and ubsExplorer show their glyph in gsExplorer; the others in
// gsStandard.
TKWOGlyphStyle KWOButtonGlyphStyle(TKWOUserButtonStyle style);
// ubsExplorer, ubsExplorerColored and ubsOfficeTransp show the parent through.
bool KWOIsTransparentStyle(TKWOUserButtonStyle style);
// The style the theme and mouse rules use: ubsWin40Ext under ttmNative.
TKWOUserButtonStyle KWOSpeedEffectiveStyle(TKWOUserButtonStyle style, bool nativeTheme);
// The face follows the mouse: ubsStudioFlat .. ubsExplorerColored, ubsOffice .. ubsWin40Ext, or themed.
bool KWOSpeedRepaintOnMouse(TKWOUserButtonStyle effective, bool themed);
// A pressed button still shows the mouse: in bsOptionSet, for ubsOffice and ubsOfficeTransp or themed.
bool KWOSpeedHotOptionSet(TKWOButtonState state, TKWOUserButtonStyle style, bool themed);
// The speed button's face flags: the 3D face with corner marks, hot in bsMouseOver, themed.
std::uint16_t KWOSpeedFaceFlags(TKWOButtonState state, bool themed);
// Glyph and caption move one pixel right and down: in bsOptionSet and bsDown, and in bsDropDownOpen
// without a combo part.
bool KWOSpeedContentMoves(TKWOButtonState state, bool comboPart);

// ---------------------------------------------------------------------------------------------
// Push buttons
// ---------------------------------------------------------------------------------------------

// bsDisabledUp when disabled; bsDown while selected (held); bsMouseOver under the mouse; else bsUp.
TKWOButtonState KWOPushButtonState(bool enabled, bool selected, bool mouseOver);
// The corner marks; the default frame for the default look of an enabled button, the focus look
// when focused, hot under the mouse, themed.
std::uint16_t KWOPushButtonFaceFlags(bool enabled, bool defaultLook, bool focused, bool mouseOver, bool themed);

// ---------------------------------------------------------------------------------------------
// Check box and radio button glyph cells
// ---------------------------------------------------------------------------------------------

// What picks the cell of a check box's or radio button's glyph strip.
struct TKWOGlyphCellInput {
  int State = 0;      // check box: 0 unchecked, 1 checked, 2 grayed; radio button: 0 / 1
  int NumGlyphs = 3;  // states the strip holds (check box: 3 standard, GlyphNumber from a list)
  bool Enabled = true;
  bool MouseDown = false;  // the left button is down on the control
  bool ImageList = false;  // the strip comes from an image list item
  bool DownGlyph = false;
  bool Themed = false;
  bool Flat = false;
  bool MouseOver = false;
  bool Focused = false;
};

// The cell of a check box: d + 2 s (s the state, at most NumGlyphs - 1, d 1 when disabled); + 6 (12
// flat) while pressed with a themed standard strip or an image list's strip with down cells; + 6 when
// flat without the mouse and not focused, and themed and flat when focused without the mouse. The
// result never passes the strip's last cell: its cells are 2 x NumGlyphs per look, with a pressed
// look (image list with DownGlyph, or themed) and a flat one.
int KWOCheckBoxCell(const TKWOGlyphCellInput& input);
// The cell count of a check box's strip for the same input (the clamp's bound + 1).
int KWOCheckBoxCellCount(const TKWOGlyphCellInput& input);
// The themed check box element for a cell (after the + 6 of an unflat box): 0-5 hot, 6-11 normal,
// 12-17 pressed, each unchecked, unchecked disabled, checked, checked disabled, mixed, mixed
// disabled; -1 beyond.
int KWOCheckBoxThemedCell(int cell, bool flat);

// The cell of a radio button: 2 x checked + d; + 4 (8 flat) while pressed under the same conditions as
// the check box; + 4 when flat and not hot as the check box adds 6; clamped to its strip.
int KWORadioButtonCell(const TKWOGlyphCellInput& input);
int KWORadioButtonCellCount(const TKWOGlyphCellInput& input);
