// The one way into the Windows SDK: Windows files of the tree include this header, never
// <windows.h> itself (tools/check-layers.cmake holds to it). It brings <windows.h> with the
// tree's definitions (set for every target by the build: UNICODE, NOMINMAX, WIN32_LEAN_AND_MEAN,
// Windows 7 as the oldest system) and the common-control headers, then takes back the SDK macros
// that would rename class-library names. Portable files never include it.
#pragma once

#if !defined(_WIN32)
#error "classlib/core/WinApi.h is for Windows files only"
#endif

#include <windows.h>

#include <commctrl.h>

// Each SDK macro below would turn a class-library name into its ...W function. The class
// library's name wins; Windows code calls the W function by its full name (MessageBoxW, ...).
#undef MessageBox  // TApplication::MessageBox and TModalKind::MessageBox, not MessageBoxW
#undef TextOut     // TCanvas::TextOut, not TextOutW
#undef GetObject   // TStrings::GetObject, not GetObjectW
#undef DeleteFile  // the class library's DeleteFile (SysUtils.h), not DeleteFileW
#undef GetMessage  // the validators' GetMessage (components/controls/KWOValidation.h), not GetMessageW
#undef RegisterClass  // the class registry's RegisterClass (classlib/core/TypInfo.h), not RegisterClassW
