// Types that the visual classes and the portable component cores share: text alignment, font
// styles, scroll-bar choices, input-method settings and mouse cursors. Portable: no window is
// needed to hold or compare them.
#pragma once

#include "classlib/core/Sets.h"
#include "classlib/core/TypInfo.h"

KESTRUM_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

KESTRUM_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;

// Which scroll bars a scrolling control shows.
KESTRUM_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

// The input-method state a windowed control asks for when it takes the focus, and the input
// method it names (stored only: the system's input method is left as it is).
KESTRUM_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
             imSHanguel, imHanguel)

// Cursors: the standard ones are negative; a program adds its own to Screen->Cursors.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = -22;
