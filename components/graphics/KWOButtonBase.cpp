// The button vocabulary (KWOButtonBase.h).
#include "components/graphics/KWOButtonBase.h"

#include "classlib/core/Streaming.h"

// Holds the shared rules for button styles and faces: reading a style name from a form file,
// sorting styles by look and bevel width, and packing, filling and deriving the face index of each
// state. The functions keep no state; results go to the return value or to reference arguments.
void KWOButtonReadExtStyle(TReader* reader, TKWOUserButtonStyle& style, bool& xpFlag) {
  const AnsiString name = reader->ReadIdent();
  const struct {
    const char* name;
    TKWOUserButtonStyle style;
  } old[] = {{"ubsWinXP", ubsWin40}, {"ubsWinXPCombo", ubsCombo}, {"ubsWinXPTool", ubsExplorer}};
  for (const auto& o : old)
    if (SameText(name, o.name)) {
      style = o.style;
      xpFlag = true;
      return;
    }
  const int value = GetEnumValue(KestrumEnumTypeInfo(static_cast<TKWOUserButtonStyle*>(nullptr)), name);
  // Error raises, so the cast below is reached only with a value that belongs to the enumeration.
  if (value < 0) reader->Error("Invalid property value");
  style = static_cast<TKWOUserButtonStyle>(value);
}

bool KWOIsXPToolButton(TKWOUserButtonStyle style) {
  switch (style) {
    case ubsStudio:
    case ubsStudioFlat:
    case ubsFlat:
    case ubsNavigator:
    case ubsExplorer:
    case ubsExplorerColored:
    case ubsOffice:
    case ubsOfficeTransp: return true;
    default: return false;
  }
}

int KWOGetButtonBevel(TKWOUserButtonStyle style, TKWOButtonState) {
  switch (style) {
    case ubsWin31: return 3;
    case ubsWin40:
    case ubsStudio:
    case ubsStudioFlat:
    case ubsNavigator:
    case ubsIntegrated:
    case ubsWin40Ext: return 2;
    default: return 1;
  }
}

// b is widened before the shift so that its top bit survives. For a = 2 and b = 1 the result is
// 0x00010002.
std::uint32_t KWOMMReturnFaceIndex(std::uint16_t a, std::uint16_t b) { return static_cast<std::uint32_t>(b) << 16 | a; }

void KWOMMInitFace(TKWOButtonFaceIndex& face) { face.fill(0); }

void KWOMMCopyFace(TKWOButtonFaceIndex& dest, const TKWOButtonFaceIndex& source) { dest = source; }

// bsUp and bsDown must be set before the call, and bsMouseOver too when keepHot is true, since the
// other states are copied from them.
void KWOMMSynchronize(TKWOButtonFaceIndex& face, bool keepHot) {
  face[bsDisabledUp] = face[bsUp];
  if (!keepHot) {
    face[bsDragOver] = face[bsUp];
    face[bsMouseOver] = face[bsUp];
  } else {
    face[bsDragOver] = face[bsMouseOver];
  }
  face[bsDefaultEd] = face[bsUp];
  face[bsOptionSet] = face[bsDown];
  face[bsDropDownOpen] = face[bsDown];
  face[bsDisabledDown] = face[bsDown];
}
