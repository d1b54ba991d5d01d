// The SDK's one door: the one file of a portable folder that includes <windows.h> without being a Windows file.
#pragma once
#include <windows.h>
#include <commctrl.h>
