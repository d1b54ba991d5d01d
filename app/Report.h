// How the window's portable routines report a failed step: with its text and the caption that
// names the routine. The window shows each report at once in a message box with the information
// icon; a test records them.
#pragma once

#include <functional>

#include "classlib/core/SysUtils.h"

using TReportProc = std::function<void(const AnsiString& Text, const AnsiString& Caption)>;
