// The core reaching up into the runtime: refused.
#include "components/runtime/KWOObject.h"
