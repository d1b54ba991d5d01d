// A recording stand-in for "uxtheme.dll" and comctl32's DllGetVersion behind the binding's
// loader: scripted answers, and a record of every call the libraries' code makes.
#pragma once

#include "components/graphics/ThemedElements.h"
#include "components/graphics/UxthemeWindows.h"

#include <set>
#include <string>
#include <vector>

struct TFakeCall {
  std::string Name;
  std::string Class;  // the theme's class ("button"), empty without a theme
  int Part = 0;
  int State = 0;
  RECT Rect{};
  bool HasRect = false;
  bool HasClip = false;
  int Number = 0;  // a property, colour, size id, or the size kind
  std::wstring Text;
};

struct TFakeUxtheme {
  // ---- answers ----
  bool LoadFails = false;
  std::set<std::string> Missing;  // entry points the library lacks
  BOOL AppThemed = TRUE;
  BOOL ThemeActive = TRUE;
  DWORD AppProperties = 3;
  DWORD CommonControlsVersion = 0x60000;  // 0: no comctl32
  bool OpenFails = false;
  HRESULT Result = S_OK;  // of the calls that return one
  COLORREF ThemeColor = RGB(10, 20, 30);
  BOOL PartiallyTransparent = TRUE;
  // DrawThemeBackground fills its rectangle with this colour (clipped as GDI clips).
  COLORREF Fill = RGB(255, 0, 255);

  // ---- records ----
  int Loads = 0;     // of "uxtheme.dll"
  int Releases = 0;  // of "uxtheme.dll"
  std::vector<std::string> Found;  // entry points asked for, in order
  std::vector<TFakeCall> Calls;

  // The calls of that name.
  std::vector<TFakeCall> CallsOf(const std::string& name) const;
  int CountOf(const std::string& name) const { return static_cast<int>(CallsOf(name).size()); }
};

// The one fake, reset by each TFakeLoader.
TFakeUxtheme& Fake();
// The class name a fake theme handle stands for ("" for none).
std::string FakeThemeClass(Uxtheme::HTHEME theme);
// The fake's module handles.
HMODULE FakeUxthemeModule();

// Puts the fake behind the binding's loader for its lifetime, with fresh answers and records.
class TFakeLoader {
public:
  TFakeLoader();
  ~TFakeLoader();
  TFakeLoader(const TFakeLoader&) = delete;
  TFakeLoader& operator=(const TFakeLoader&) = delete;

private:
  Uxtheme::TLibraryLoader previous_;
};
