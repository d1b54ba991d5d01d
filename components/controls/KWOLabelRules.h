// The labels' rules that need no window, so that they run natively too: the option set and its
// text-drawing flags, the twinkle intervals a timer can run, when a label that does not size itself
// places its text by alignment, and what a rotated caption does to a font that cannot rotate.
#pragma once

#include "classlib/core/Sets.h"
#include "classlib/core/TypInfo.h"
#include "components/graphics/KWOGraph.h"

#include <cstdint>

KESTRUM_ENUM(TKWOLabelOption, loPathEllipsis, loEndEllipsis, loEditControl, loShowLabelHint)
using TKWOLabelOptions = TSet<TKWOLabelOption>;

// The text-drawing flags of the options: DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_EDITCONTROL
// (loShowLabelHint draws nothing).
std::uint32_t KWOLabelOptionsFlags(TKWOLabelOptions options);

// A twinkle phase's length as the timer takes it: 1 .. 65535 ms (the timer's interval is 16 bits;
// longer phases run at its longest, shorter ones at its shortest).
inline constexpr int kKWOTwinkleMin = 1;
inline constexpr int kKWOTwinkleMax = 65535;
int KWOTwinkleInterval(int milliseconds);

// Whether a label that does not size itself draws into its text's rectangle aligned in the client
// area, rather than into the whole area with the alignment's text flags: a rotated caption unless
// top-left; an unrotated one with tracing (drawn character by character), or aligned in the middle
// or at the bottom (text flags align vertically only on a single line).
bool KWOLabelAlignsTextRect(int angle, int tracing, TKWOAlignment alignment);

// A rotated caption needs a TrueType font. What a font change of a rotated label whose font is not
// TrueType does: a new font cancels the rotation; a new rotation switches the font to "Arial".
enum class TKWORotationFontFix { None, CancelRotation, UseArial };
TKWORotationFontFix KWORotationFontFix(bool rotated, bool trueType, bool fontChanged);
inline constexpr const char* kKWORotationFont = "Arial";
