// The window-free rules of the library's buttons.
#include "components/controls/KWOButtonRules.h"

#include <algorithm>

namespace {

// Decides from the arguments alone, with no stored state, so the same input gives the same answer.
// Speed and push buttons get a state, a style or a set of flags to draw with. For check boxes and
// radio buttons the steps run in order: a state cell is worked out, addedLooks says how many whole
// looks to move on, and cellInStrip folds the sum into the strip length that the matching count
// function gives.
bool between(TKWOButtonState from, TKWOButtonState to, TKWOButtonState a, TKWOButtonState b) {
  return (from == a && to == b) || (from == b && to == a);
}

// The cell of a strip of looks of `step` cells each: the state's cell, moved by whole looks, kept
// inside the strip by dropping whole looks (so the state's own cell stays the same).
int cellInStrip(int stateCell, int looks, int step, int count) {
  // State cell 2 moved by 2 looks of 6 is 14; in a strip of 12 one look is dropped and 8 remains.
  int n = stateCell + looks * step;
  while (n >= count && n - step >= 0) n -= step;
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds in
  // order.
  return std::clamp(n, 0, std::max(count - 1, 0));
}

// How many looks a press and the flat rest add (shared by check box and radio button).
int addedLooks(const TKWOGlyphCellInput& in) {
  int looks = 0;
  const bool standard = !in.ImageList;
  // A flat strip has a resting look between the hot and the pressed one, so a press moves two
  // looks there.
  if (in.MouseDown && ((standard && in.Themed) || (in.ImageList && in.DownGlyph))) looks += in.Flat ? 2 : 1;
  // Focus alone keeps an unthemed flat control on its first look; a themed one still moves on
  // until the mouse is over it.
  if (in.Flat && !in.MouseOver && !in.Focused) looks += 1;
  else if (in.Themed && in.Flat && in.Focused && !in.MouseOver) looks += 1;
  return looks;
}

}  // namespace

bool KWOPressedAfter(int groupIndex, bool allowAllUp, bool pressed, bool value) {
  // Without a group a request for true becomes false, so a button that is up stays up.
  const bool effective = groupIndex != 0 && value;
  if (effective == pressed) return pressed;
  if (pressed && !allowAllUp) return pressed;
  return effective;
}

bool KWOStateChangeRepaints(TKWOButtonState from, TKWOButtonState to, const TKWOFaceLook& look) {
  if (between(from, to, bsUp, bsMouseOver) && look.GlyphStyle == gsStandard && !look.RepaintOnMouse &&
      look.NumGlyphs < 3 && !(look.HotTrack && look.EnterColorChange) && !look.ButtonColorChange)
    return false;
  if (look.NumGlyphs < 3 && between(from, to, bsMouseOver, bsOptionSet)) return false;
  return true;
}

TKWOButtonState KWOPreviousState(TKWOButtonState from, TKWOButtonState to) {
  // Going from bsDown to bsMouseOver gives bsUp, while going from bsOptionSet to bsMouseOver keeps
  // bsOptionSet.
  return to == bsMouseOver && from != bsOptionSet ? bsUp : from;
}

TKWOGlyphStyle KWOButtonGlyphStyle(TKWOUserButtonStyle style) {
  return style == ubsFlatUnColored || style == ubsNavigator || style == ubsExplorer ? gsExplorer : gsStandard;
}

bool KWOIsTransparentStyle(TKWOUserButtonStyle style) {
  return style == ubsExplorer || style == ubsExplorerColored || style == ubsOfficeTransp;
}

TKWOUserButtonStyle KWOSpeedEffectiveStyle(TKWOUserButtonStyle style, bool nativeTheme) {
  // ubsWin40Ext closes the second range in KWOSpeedRepaintOnMouse, so under a native theme the
  // face follows the mouse whatever style is set.
  return nativeTheme ? ubsWin40Ext : style;
}

bool KWOSpeedRepaintOnMouse(TKWOUserButtonStyle effective, bool themed) {
  // Both ranges depend on the declaration order of the styles; moving or inserting one changes
  // which faces repaint.
  return themed || (effective >= ubsStudioFlat && effective <= ubsExplorerColored) ||
         (effective >= ubsOffice && effective <= ubsWin40Ext);
}

bool KWOSpeedHotOptionSet(TKWOButtonState state, TKWOUserButtonStyle style, bool themed) {
  return state == bsOptionSet && (style == ubsOffice || style == ubsOfficeTransp || themed);
}

std::uint16_t KWOSpeedFaceFlags(TKWOButtonState state, bool themed) {
  std::uint16_t flags = kKWOFaceCornerMarks | kKWOFace3D;
  if (state == bsMouseOver) flags |= kKWOFaceHot;
  if (themed) flags |= kKWOFaceThemed;
  return flags;
}

bool KWOSpeedContentMoves(TKWOButtonState state, bool comboPart) {
  return state == bsOptionSet || state == bsDown || (state == bsDropDownOpen && !comboPart);
}

TKWOButtonState KWOPushButtonState(bool enabled, bool selected, bool mouseOver) {
  // The order of the tests is the precedence: a disabled button that is still selected shows
  // bsDisabledUp, and a held one under the mouse shows bsDown.
  if (!enabled) return bsDisabledUp;
  if (selected) return bsDown;
  return mouseOver ? bsMouseOver : bsUp;
}

std::uint16_t KWOPushButtonFaceFlags(bool enabled, bool defaultLook, bool focused, bool mouseOver, bool themed) {
  std::uint16_t flags = kKWOFaceCornerMarks;
  if (defaultLook && enabled) flags |= kKWOFaceDefault;
  if (focused) flags |= kKWOFaceFocused;
  if (mouseOver) flags |= kKWOFaceHot;
  if (themed) flags |= kKWOFaceThemed;
  return flags;
}

// ---- check box and radio button cells ----

int KWOCheckBoxCellCount(const TKWOGlyphCellInput& in) {
  if (in.Themed && !in.ImageList) return in.Flat ? 18 : 12;  // the themed draw adds a look unless flat
  const int perLook = 2 * std::max(in.NumGlyphs, 1);
  if (in.ImageList) return perLook * (1 + (in.DownGlyph ? 1 : 0) + (in.Flat ? 1 : 0));
  return perLook * (in.Flat ? 2 : 1);
}

int KWOCheckBoxCell(const TKWOGlyphCellInput& in) {
  const int numGlyphs = std::max(in.NumGlyphs, 1);
  // A state beyond the strip takes its last one: grayed (2) with two glyphs shows the checked
  // cells.
  const int state = std::clamp(in.State, 0, numGlyphs - 1);
  const int stateCell = (in.Enabled ? 0 : 1) + 2 * state;
  return cellInStrip(stateCell, addedLooks(in), 2 * numGlyphs, KWOCheckBoxCellCount(in));
}

int KWOCheckBoxThemedCell(int cell, bool flat) {
  // An unflat checked box at rest has cell 2 and becomes 8, in the normal look; pressed it has 8
  // and becomes 14.
  const int n = cell + (flat ? 0 : 6);
  return n >= 0 && n <= 17 ? n : -1;
}

int KWORadioButtonCellCount(const TKWOGlyphCellInput& in) {
  if (in.Themed && !in.ImageList) return in.Flat ? 12 : 8;
  return 4 * (in.Flat ? 2 : 1);
}

int KWORadioButtonCell(const TKWOGlyphCellInput& in) {
  // Disabled and checked gives cell 3; at rest in a flat strip of 8 one look of 4 is added, giving
  // 7.
  const int stateCell = (in.Enabled ? 0 : 1) + 2 * std::clamp(in.State, 0, 1);
  return cellInStrip(stateCell, addedLooks(in), 4, KWORadioButtonCellCount(in));
}
