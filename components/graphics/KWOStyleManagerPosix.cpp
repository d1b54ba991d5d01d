// Bitmap and icon values of styles natively, where the class library has no graphics: nothing loads.
#if !defined(_WIN32)

#include "components/graphics/KWOStyleManager.h"

bool KWOStyleLoadGraphic(TObject*, TStream*) { return false; }

#endif
