// The PNG picture in the Windows build: a graphic of the class library's picture machinery.
#pragma once

#include "classlib/visual/Graphics.h"

using TKWOPNGObjectBase = TGraphic;

// Registers the picture class for "PNG" ("Portable Network Graphics (KWO)"), and takes it back
// with the chunk registry (the unit's start and end steps).
void KWOPNGRegisterPicture();
void KWOPNGUnregisterPicture();
