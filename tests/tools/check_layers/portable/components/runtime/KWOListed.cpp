// Listed in WINDOWS_SOURCES: a Windows file.
#include "components/runtime/KWOListed.h"
#include "classlib/core/WinApi.h"
