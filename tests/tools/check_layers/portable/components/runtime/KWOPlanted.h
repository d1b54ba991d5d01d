// Portable, with a planted include of the visual library (a layer the runtime may include, in Windows files).
#pragma once
#include "classlib/core/Clean.h"
#include "classlib/visual/Forms.h"
