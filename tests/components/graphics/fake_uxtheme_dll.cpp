// A project-built "uxtheme.dll" for the one test that loads a library beside its program
// (uxtheme_dll_wintest.cpp): themes on, and answers taken from the system's own colours, so that
// the test's expected values come from GetSysColor. KestrumFakeUxthemeCalls tells it apart from
// the system's library.
#include "classlib/core/WinApi.h"

namespace {

LONG calls = 0;
constexpr int kTextColor = 3803;  // TMT_TEXTCOLOR
constexpr HRESULT kPropertyNotFound = static_cast<HRESULT>(0x80070490);

void count() { InterlockedIncrement(&calls); }

}  // namespace

#define FAKE_EXPORT extern "C" __declspec(dllexport)

FAKE_EXPORT LONG WINAPI KestrumFakeUxthemeCalls() { return calls; }

FAKE_EXPORT BOOL WINAPI IsThemeActive() {
  count();
  return TRUE;
}

FAKE_EXPORT BOOL WINAPI IsAppThemed() {
  count();
  return TRUE;
}

FAKE_EXPORT DWORD WINAPI GetThemeAppProperties() {
  count();
  return 3;
}

FAKE_EXPORT void WINAPI SetThemeAppProperties(DWORD) { count(); }

FAKE_EXPORT HANDLE WINAPI OpenThemeData(HWND, LPCWSTR classList) {
  count();
  return classList && *classList ? reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7E00 + *classList)) : nullptr;
}

FAKE_EXPORT HRESULT WINAPI CloseThemeData(HANDLE) {
  count();
  return S_OK;
}

FAKE_EXPORT HRESULT WINAPI GetThemeColor(HANDLE theme, int, int, int propId, COLORREF* color) {
  count();
  if (!theme) return E_HANDLE;
  if (propId != kTextColor) return kPropertyNotFound;
  *color = GetSysColor(COLOR_BTNTEXT);
  return S_OK;
}

FAKE_EXPORT COLORREF WINAPI GetThemeSysColor(HANDLE, int colorId) {
  count();
  return GetSysColor(colorId);
}

FAKE_EXPORT HRESULT WINAPI DrawThemeBackground(HANDLE theme, HDC dc, int, int, const RECT* rect, const RECT*) {
  count();
  if (!theme) return E_HANDLE;
  FillRect(dc, rect, GetSysColorBrush(COLOR_HIGHLIGHT));
  return S_OK;
}
