// Named *Windows.cpp: a Windows file.
#include "classlib/core/WinApi.h"
#include <shellapi.h>
