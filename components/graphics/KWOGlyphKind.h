// TKWOGlyphKind: the standard glyphs a button can show instead of its own, each a 13 x 14 cell of
// the library's glyph strip (the bitmap resource "KWOBMPGLYPH"), in the order of the strip.
#pragma once

#include "classlib/core/TypInfo.h"

// gkCustom: the button's own glyph (no cell); every other kind is cell kind - 1 of the strip, the
// ellipsis first.
KESTRUM_ENUM(TKWOGlyphKind, gkCustom, gkEllipsis, gkArrowLeft, gkArrowRight, gkArrowUp, gkArrowDown, gkPlus, gkMinus,
             gkCheck, gkCross)

// The strip's cell of a kind (none, -1, for gkCustom).
inline constexpr int KWOGlyphKindCell(TKWOGlyphKind kind) { return static_cast<int>(kind) - 1; }
inline constexpr int kKWOGlyphCellWidth = 13;
inline constexpr int kKWOGlyphCellHeight = 14;
