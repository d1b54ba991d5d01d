// Natively there is no sound device.
#if !defined(_WIN32)
#include "components/graphics/KWOWave.h"

TKWOSoundCalls KWOPlatformSoundCalls() { return {}; }
#endif
