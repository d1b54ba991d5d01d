// The run-time binding of the platform's visual-styles library ("uxtheme.dll"): 47 entry points
// bound by name with a reference count, guarded by one critical section, so that the program
// starts and draws classically where the library is missing. The library is reached through a
// loader that tests replace with a recording fake.
//
// Everything of the binding lives in namespace Uxtheme, the pointers under their entry points'
// names (Uxtheme::IsThemeActive, ...), so that they never meet the SDK's own declarations.
#pragma once

#include "classlib/core/WinApi.h"

namespace Uxtheme {

// ---------------------------------------------------------------------------------------------
// The platform's types (published layouts)
// ---------------------------------------------------------------------------------------------

using HTHEME = HANDLE;
struct MARGINS {
  int cxLeftWidth;
  int cxRightWidth;
  int cyTopHeight;
  int cyBottomHeight;
};
struct INTLIST {
  int iValueCount;
  int iValues[402];
};
enum THEMESIZE { TS_MIN, TS_TRUE, TS_DRAW };
enum PROPERTYORIGIN { PO_STATE, PO_PART, PO_CLASS, PO_GLOBAL, PO_NOTFOUND };

// GetThemeAppProperties: themed non-client areas, themed controls, themed web content.
inline constexpr DWORD STAP_ALLOW_NONCLIENT = 1;
inline constexpr DWORD STAP_ALLOW_CONTROLS = 2;
inline constexpr DWORD STAP_ALLOW_WEBCONTENT = 4;

// ---------------------------------------------------------------------------------------------
// The loader
// ---------------------------------------------------------------------------------------------

using TProc = void (*)();
// How the bindings reach a library: load it by name, find an entry point, release it. A null
// entry stands for the platform's own call (LoadLibraryW, GetProcAddress, FreeLibrary).
struct TLibraryLoader {
  HMODULE (*Load)(const wchar_t* name) = nullptr;
  TProc (*Find)(HMODULE module, const char* name) = nullptr;
  void (*Release)(HMODULE module) = nullptr;
};
// Puts a loader in place for every later load, find and release (of this binding, of the theme
// services' second handle and of the common-controls version); gives back the previous one.
TLibraryLoader SetLibraryLoader(const TLibraryLoader& loader);
HMODULE OpenLibrary(const wchar_t* name);
TProc FindEntry(HMODULE module, const char* name);
void CloseLibrary(HMODULE module);

template <class F>
F FindEntryAs(HMODULE module, const char* name) {
  return reinterpret_cast<F>(FindEntry(module, name));
}

// ---------------------------------------------------------------------------------------------
// The entry points, in binding order
// ---------------------------------------------------------------------------------------------

using TOpenThemeData = HTHEME(WINAPI*)(HWND hwnd, LPCWSTR classList);
using TCloseThemeData = HRESULT(WINAPI*)(HTHEME theme);
using TDrawThemeBackground = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                              const RECT* clipRect);
using TDrawThemeText = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int charCount,
                                        DWORD textFlags, DWORD textFlags2, const RECT* rect);
using TGetThemeBackgroundContentRect = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state,
                                                        const RECT* boundingRect, RECT* contentRect);
using TGetThemeBackgroundExtent = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, const RECT* contentRect,
                                                   RECT* extentRect);
using TGetThemePartSize = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, RECT* rect, THEMESIZE kind,
                                           SIZE* size);
using TGetThemeTextExtent = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, LPCWSTR text, int charCount,
                                             DWORD textFlags, const RECT* boundingRect, RECT* extentRect);
using TGetThemeTextMetrics = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, TEXTMETRICW* metrics);
using TGetThemeBackgroundRegion = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                                   HRGN* region);
using THitTestThemeBackground = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, DWORD options,
                                                 const RECT* rect, HRGN region, POINT test, WORD* hitTestCode);
using TDrawThemeEdge = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, const RECT* destRect, UINT edge,
                                        UINT flags, RECT* contentRect);
using TDrawThemeIcon = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                        HIMAGELIST imageList, int imageIndex);
using TIsThemePartDefined = BOOL(WINAPI*)(HTHEME theme, int part, int state);
using TIsThemeBackgroundPartiallyTransparent = BOOL(WINAPI*)(HTHEME theme, int part, int state);
using TGetThemeColor = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, COLORREF* color);
using TGetThemeMetric = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, int propId, int* value);
using TGetThemeString = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, LPWSTR buffer, int maxChars);
using TGetThemeBool = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, BOOL* value);
using TGetThemeInt = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, int* value);
using TGetThemeEnumValue = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, int* value);
using TGetThemePosition = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, POINT* point);
using TGetThemeFont = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, int propId, LOGFONTW* font);
using TGetThemeRect = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, RECT* rect);
using TGetThemeMargins = HRESULT(WINAPI*)(HTHEME theme, HDC dc, int part, int state, int propId, RECT* rect,
                                          MARGINS* margins);
using TGetThemeIntList = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, INTLIST* list);
using TGetThemePropertyOrigin = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId,
                                                 PROPERTYORIGIN* origin);
using TSetWindowTheme = HRESULT(WINAPI*)(HWND hwnd, LPCWSTR subAppName, LPCWSTR subIdList);
using TGetThemeFilename = HRESULT(WINAPI*)(HTHEME theme, int part, int state, int propId, LPWSTR fileName,
                                           int maxChars);
using TGetThemeSysColor = COLORREF(WINAPI*)(HTHEME theme, int colorId);
using TGetThemeSysColorBrush = HBRUSH(WINAPI*)(HTHEME theme, int colorId);
using TGetThemeSysBool = BOOL(WINAPI*)(HTHEME theme, int boolId);
using TGetThemeSysSize = int(WINAPI*)(HTHEME theme, int sizeId);
using TGetThemeSysFont = HRESULT(WINAPI*)(HTHEME theme, int fontId, LOGFONTW* font);
using TGetThemeSysString = HRESULT(WINAPI*)(HTHEME theme, int stringId, LPWSTR buffer, int maxChars);
using TGetThemeSysInt = HRESULT(WINAPI*)(HTHEME theme, int intId, int* value);
using TIsThemeActive = BOOL(WINAPI*)();
using TIsAppThemed = BOOL(WINAPI*)();
using TGetWindowTheme = HTHEME(WINAPI*)(HWND hwnd);
using TEnableThemeDialogTexture = HRESULT(WINAPI*)(HWND hwnd, DWORD flags);
using TIsThemeDialogTextureEnabled = BOOL(WINAPI*)(HWND hwnd);
using TGetThemeAppProperties = DWORD(WINAPI*)();
using TSetThemeAppProperties = void(WINAPI*)(DWORD flags);
using TGetCurrentThemeName = HRESULT(WINAPI*)(LPWSTR fileName, int maxNameChars, LPWSTR colorBuffer,
                                              int maxColorChars, LPWSTR sizeBuffer, int maxSizeChars);
using TGetThemeDocumentationProperty = HRESULT(WINAPI*)(LPCWSTR themeName, LPCWSTR propertyName, LPWSTR value,
                                                        int maxChars);
using TDrawThemeParentBackground = HRESULT(WINAPI*)(HWND hwnd, HDC dc, RECT* rect);
using TEnableTheming = HRESULT(WINAPI*)(BOOL enable);

// X(name) for each entry point, in binding order.
#define KESTRUM_UXTHEME_ENTRIES(X)                                                                               \
  X(OpenThemeData) X(CloseThemeData) X(DrawThemeBackground) X(DrawThemeText) X(GetThemeBackgroundContentRect)    \
  X(GetThemeBackgroundExtent) X(GetThemePartSize) X(GetThemeTextExtent) X(GetThemeTextMetrics)                   \
  X(GetThemeBackgroundRegion) X(HitTestThemeBackground) X(DrawThemeEdge) X(DrawThemeIcon) X(IsThemePartDefined)  \
  X(IsThemeBackgroundPartiallyTransparent) X(GetThemeColor) X(GetThemeMetric) X(GetThemeString) X(GetThemeBool)  \
  X(GetThemeInt) X(GetThemeEnumValue) X(GetThemePosition) X(GetThemeFont) X(GetThemeRect) X(GetThemeMargins)     \
  X(GetThemeIntList) X(GetThemePropertyOrigin) X(SetWindowTheme) X(GetThemeFilename) X(GetThemeSysColor)         \
  X(GetThemeSysColorBrush) X(GetThemeSysBool) X(GetThemeSysSize) X(GetThemeSysFont) X(GetThemeSysString)         \
  X(GetThemeSysInt) X(IsThemeActive) X(IsAppThemed) X(GetWindowTheme) X(EnableThemeDialogTexture)                \
  X(IsThemeDialogTextureEnabled) X(GetThemeAppProperties) X(SetThemeAppProperties) X(GetCurrentThemeName)        \
  X(GetThemeDocumentationProperty) X(DrawThemeParentBackground) X(EnableTheming)

// One pointer per entry point, null while the library is not loaded or lacks the name.
#define KESTRUM_UXTHEME_POINTER(name) extern T##name name;
KESTRUM_UXTHEME_ENTRIES(KESTRUM_UXTHEME_POINTER)
#undef KESTRUM_UXTHEME_POINTER

inline constexpr int kEntryCount = 47;
// The entry points' names in binding order.
extern const char* const EntryNames[kEntryCount];
// How many of the 47 pointers are set.
int BoundEntryCount();

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

// Adds one reference; loads "uxtheme.dll" and binds the 47 entry points when it is not loaded
// (again on every call while loading keeps failing). Whether the library is loaded.
bool InitThemeLibrary();
// Releases one reference (none below 0); at 0 the library is freed and every pointer cleared.
void FreeThemeLibrary();
// The library is loaded, IsAppThemed answers non-zero, then IsThemeActive too (in that order,
// stopping at the first no).
bool UseThemes();

// The binding's state, as the unit's end step and the tests read it.
HMODULE ThemeLibrary();
int ThemeLibraryReferences();

// The common-controls library's version, major in the high word and minor in the low word
// (0x60000 for 6.0), from its DllGetVersion; 0 when it cannot be asked.
DWORD CommonControlsVersion();

// The unit's start step: one reference for the program's lifetime, so that the application
// object's theme questions and the theme services find the library bound from the start, and
// the runtime's theme layer pointed at this binding. The end step takes the layer back and
// releases every reference still held.
void StartUnit();
void EndUnit();

}  // namespace Uxtheme
