// The face controller natively, where there are no windows: redrawing and invalidating do nothing, and
// any component that answers the controller's interface counts as a control.
#if !defined(_WIN32)

#include "components/graphics/KWOFaceController.h"

void KWOFaceControllerSetRedraw(TComponent*, bool) {}
void KWOFaceControllerInvalidate(TComponent*) {}
bool KWOFaceControllerIsControl(TComponent*) { return true; }

// The setting classes of the windows build's graphics (fonts, fills, effects) are not in this one.
void KWOCFCRegisterPlatformSettingsClasses() {}

#endif
