// Named as a file listed in WINDOWS_SOURCES: a Windows header.
#pragma once
#include "classlib/visual/Controls.h"
