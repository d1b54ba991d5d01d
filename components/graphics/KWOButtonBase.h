// The button vocabulary of the graphics library: the normal-button style, the nine face indexes of a
// button (one per state), the bevel width a button style draws, which styles are drawn as tool buttons,
// and the reading of the old visual-styles names of form files. The button states and user button
// styles themselves are the drawing toolbox's (KWOGraphUtils.h), which draws their faces.
#pragma once

#include "components/graphics/KWOGraphUtils.h"

#include <array>
#include <cstdint>

class TReader;

KESTRUM_ENUM(TKWONormalButtonStyle, nbsAutoDetect, nbsWin31, nbsWin40)

// One face index per button state, in TKWOButtonState's order; a face index packs two 16-bit values
// (the first in the low word), whose meaning its users decide.
using TKWOButtonFaceIndex = std::array<std::uint32_t, 9>;

// Reads one identifier of a form file: "ubsWinXP" gives ubsWin40, "ubsWinXPCombo" ubsCombo and
// "ubsWinXPTool" ubsExplorer, each setting xpFlag; any other name is a TKWOUserButtonStyle (xpFlag left
// as it is). A name that is none raises EReadError through the reader.
void KWOButtonReadExtStyle(TReader* reader, TKWOUserButtonStyle& style, bool& xpFlag);
// ubsStudio, ubsStudioFlat, ubsFlat, ubsNavigator, ubsExplorer, ubsExplorerColored, ubsOffice and
// ubsOfficeTransp: drawn as tool buttons under visual styles.
bool KWOIsXPToolButton(TKWOUserButtonStyle style);
// The bevel a style's face draws: 3 for ubsWin31; 2 for ubsWin40, ubsStudio, ubsStudioFlat,
// ubsNavigator, ubsIntegrated and ubsWin40Ext; 1 for the others, whatever the state.
int KWOGetButtonBevel(TKWOUserButtonStyle style, TKWOButtonState state);

// a in the low word, b in the high word.
std::uint32_t KWOMMReturnFaceIndex(std::uint16_t a, std::uint16_t b);
void KWOMMInitFace(TKWOButtonFaceIndex& face);
void KWOMMCopyFace(TKWOButtonFaceIndex& dest, const TKWOButtonFaceIndex& source);
// The secondary states from the primary ones, in this order: bsDisabledUp := bsUp; without keepHot
// bsDragOver and bsMouseOver := bsUp, with it bsDragOver := bsMouseOver; bsDefaultEd := bsUp;
// bsOptionSet, bsDropDownOpen and bsDisabledDown := bsDown.
void KWOMMSynchronize(TKWOButtonFaceIndex& face, bool keepHot);
