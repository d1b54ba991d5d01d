// The ordered start and end steps of the controls library's units, after the graphics library's
// (components/graphics/KWOGraphicsUnits.h), with a use counter: only the first start and the last
// end do the work. The first step starts the graphics library, so that a program starts the
// controls alone; the library's published classes are registered for the form reader.
#pragma once

#include "components/runtime/KWOUnits.h"

// The units, in order: the graphics library (Kwographics), the controls' classes (Kwocontrols).
std::span<const TKWOUnit> KWOControlsUnits();
void KWOStartControls();
void KWOEndControls();
