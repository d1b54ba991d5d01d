// The class of the Windows version the program runs on, 0 to 10, from GetVersionExA's platform
// and version numbers. Only a class above 8 (Windows 7, 6.1, and later ones that report 6.2 or
// 6.3) is used: the window then switches its captions' 3D tracing off. Windows 10 reporting 10.0
// (and anything from 7.0 up, or 5.3 and above) is class 0, as the table has it.
#pragma once

#include <cstdint>

inline constexpr int TracingOffAboveClass = 8;

// The table: platform 0 (Win32s) 1; platform 1 (9x) 2 for majors below 5 other than 4.x with x
// above 0, else 3; platform 2 (NT) 4 below 5, 5.0 5, 5.1 6, 5.2 7, 6.0 8, 6.1 9, 6.x above 6.1 10,
// anything else 0; any other platform 0.
int ClassifyWindowsVersion(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor);

// The class of the running system (GetVersionExA with its 148-byte record; a failed call is
// made once more, and a second failure gives class 0). Windows build only.
int WindowsVersionClass();
