// The ordered start and end steps of the graphics library's units, beside the runtime's
// (components/runtime/KWOUnits.h), with a use counter: only the first start and the last end do
// the work. The first step starts the runtime (one more use of its own counter), so that a
// program starts the graphics library alone. Later units of the library append to the list.
#pragma once

#include "components/runtime/KWOUnits.h"

// The graphics library's units, in order: the runtime, the visual-styles binding (Uxtheme), the
// theme services (Themes), the theme-mode services (Kwothemes), the glyph cache (Kwoglyph), the PNG
// picture's registration (Kwopng) (Windows build).
std::span<const TKWOUnit> KWOGraphicsUnits();
void KWOStartGraphics();
void KWOEndGraphics();
