// The recording stand-in for "uxtheme.dll" and comctl32's DllGetVersion.
#include "tests/components/graphics/FakeUxtheme.h"

#include <cstdint>
#include <cstring>

namespace {

// One shared record holds both the scripted answers and the log, and the functions below stand in
// for the theme library by reading the one and appending to the other. TFakeLoader resets it and
// hands load, find and release to the binding; load gives out a made-up module handle, and find
// turns entry point names into these functions. A call then logs its name, theme class, part and
// state before it answers. Theme handles are plain numbers that FakeThemeClass turns back into
// class names.
TFakeUxtheme fake;

// Made-up values that are only compared, so they must not reach the real loader functions.
const auto kUxtheme = reinterpret_cast<HMODULE>(std::uintptr_t{0x7E570000});
const auto kComctl32 = reinterpret_cast<HMODULE>(std::uintptr_t{0x7E580000});
constexpr std::uintptr_t kThemeBase = 0x7E590000;

// Handles start one past the base: element 0 gives 0x7E590001. FakeThemeClass undoes exactly this
// sum, so the two must change together.
Uxtheme::HTHEME themeOf(int element) { return reinterpret_cast<Uxtheme::HTHEME>(kThemeBase + element + 1); }

// The returned reference points into fake.Calls, so fill in the extra fields before anything
// records again: the next push_back may move the elements.
TFakeCall& record(const char* name, Uxtheme::HTHEME theme = nullptr, int part = 0, int state = 0) {
  TFakeCall call;
  call.Name = name;
  call.Class = FakeThemeClass(theme);
  call.Part = part;
  call.State = state;
  fake.Calls.push_back(call);
  return fake.Calls.back();
}

// A null rectangle leaves HasRect false, which tells it apart from an empty rectangle that was
// passed.
void withRect(TFakeCall& call, const RECT* rect) {
  if (!rect) return;
  call.Rect = *rect;
  call.HasRect = true;
}

// ---- uxtheme ----

Uxtheme::HTHEME WINAPI openThemeData(HWND, LPCWSTR classList) {
  // Logged before the outcome is known, so failed opens count as well; their Class stays empty.
  record("OpenThemeData");
  if (fake.OpenFails) return nullptr;
  for (int e = 0; e < kThemedElementCount; ++e)
    if (std::u16string_view(reinterpret_cast<const char16_t*>(classList)) == ThemedElementClassNames[e]) {
      // The handle is known only now, so the class is added to the entry made above.
      fake.Calls.back().Class = FakeThemeClass(themeOf(e));
      return themeOf(e);
    }
  return nullptr;
}

HRESULT WINAPI closeThemeData(Uxtheme::HTHEME theme) {
  // Succeeds whatever fake.Result says.
  record("CloseThemeData", theme);
  return S_OK;
}

HRESULT WINAPI drawThemeBackground(Uxtheme::HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                   const RECT* clip) {
  TFakeCall& call = record("DrawThemeBackground", theme, part, state);
  withRect(call, rect);
  // The clip rectangle is noted but not applied; only the clip region selected into dc limits the
  // fill.
  call.HasClip = clip != nullptr;
  if (rect) {
    // The fill happens even when fake.Result is a failure, so pixels alone don't show that the
    // call succeeded.
    HBRUSH brush = CreateSolidBrush(fake.Fill);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
  }
  return fake.Result;
}

HRESULT WINAPI drawThemeText(Uxtheme::HTHEME theme, HDC, int part, int state, LPCWSTR text, int count, DWORD,
                             DWORD, const RECT* rect) {
  TFakeCall& call = record("DrawThemeText", theme, part, state);
  withRect(call, rect);
  // Takes exactly count characters, so the text needs no terminator within them.
  call.Text.assign(text, static_cast<std::size_t>(count));
  return fake.Result;
}

HRESULT WINAPI getThemeBackgroundContentRect(Uxtheme::HTHEME theme, HDC, int part, int state, const RECT* bounding,
                                             RECT* content) {
  withRect(record("GetThemeBackgroundContentRect", theme, part, state), bounding);
  // The content lies 3 pixels inside on each side: 0,0,20,10 gives 3,3,17,7. Any result other than
  // S_OK leaves the caller's rectangle untouched.
  if (fake.Result == S_OK) *content = RECT{bounding->left + 3, bounding->top + 3, bounding->right - 3,
                                           bounding->bottom - 3};
  return fake.Result;
}

HRESULT WINAPI getThemeBackgroundExtent(Uxtheme::HTHEME theme, HDC, int part, int state, const RECT* content,
                                        RECT* extent) {
  withRect(record("GetThemeBackgroundExtent", theme, part, state), content);
  // Grows by 2 pixels on each side, not 3, so this does not undo GetThemeBackgroundContentRect:
  // 10,10,30,20 gives 8,8,32,22.
  if (fake.Result == S_OK) *extent = RECT{content->left - 2, content->top - 2, content->right + 2, content->bottom + 2};
  return fake.Result;
}

HRESULT WINAPI getThemePartSize(Uxtheme::HTHEME theme, HDC, int part, int state, RECT* rect,
                                Uxtheme::THEMESIZE kind, SIZE* size) {
  TFakeCall& call = record("GetThemePartSize", theme, part, state);
  withRect(call, rect);
  call.Number = kind;
  if (fake.Result == S_OK) *size = SIZE{13, 14};
  return fake.Result;
}

HRESULT WINAPI getThemeTextExtent(Uxtheme::HTHEME theme, HDC, int part, int state, LPCWSTR text, int count, DWORD,
                                  const RECT* bounding, RECT* extent) {
  TFakeCall& call = record("GetThemeTextExtent", theme, part, state);
  withRect(call, bounding);
  call.Text.assign(text, static_cast<std::size_t>(count));
  // Each character counts as 7 pixels wide, whatever the font: 5 characters give 35 by 13.
  if (fake.Result == S_OK) *extent = RECT{0, 0, 7 * count, 13};
  return fake.Result;
}

HRESULT WINAPI drawThemeEdge(Uxtheme::HTHEME theme, HDC, int part, int state, const RECT* rect, UINT edge, UINT,
                             RECT* content) {
  TFakeCall& call = record("DrawThemeEdge", theme, part, state);
  withRect(call, rect);
  call.Number = static_cast<int>(edge);
  // The content rectangle is optional here, so a null one is skipped.
  if (content && fake.Result == S_OK) *content = RECT{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
  return fake.Result;
}

HRESULT WINAPI drawThemeIcon(Uxtheme::HTHEME theme, HDC, int part, int state, const RECT* rect, HIMAGELIST,
                             int index) {
  TFakeCall& call = record("DrawThemeIcon", theme, part, state);
  withRect(call, rect);
  call.Number = index;
  return fake.Result;
}

BOOL WINAPI isThemeBackgroundPartiallyTransparent(Uxtheme::HTHEME theme, int part, int state) {
  record("IsThemeBackgroundPartiallyTransparent", theme, part, state);
  return fake.PartiallyTransparent;
}

HRESULT WINAPI getThemeColor(Uxtheme::HTHEME theme, int part, int state, int propId, COLORREF* color) {
  record("GetThemeColor", theme, part, state).Number = propId;
  // Any success code fills in the colour, while the rectangle and size answers need exactly S_OK.
  if (fake.Result >= 0) *color = fake.ThemeColor;
  return fake.Result;
}

HRESULT WINAPI getThemeFont(Uxtheme::HTHEME theme, HDC, int part, int state, int propId, LOGFONTW* font) {
  record("GetThemeFont", theme, part, state).Number = propId;
  // Only the height is written; the other fields keep what the caller put there.
  if (fake.Result == S_OK) font->lfHeight = -11;
  return fake.Result;
}

COLORREF WINAPI getThemeSysColor(Uxtheme::HTHEME theme, int colorId) {
  record("GetThemeSysColor", theme).Number = colorId;
  // The real system colour, so expected values must come from GetSysColor too.
  return GetSysColor(colorId);
}

int WINAPI getThemeSysSize(Uxtheme::HTHEME theme, int sizeId) {
  record("GetThemeSysSize", theme).Number = sizeId;
  return 17;
}

BOOL WINAPI isThemeActive() {
  record("IsThemeActive");
  return fake.ThemeActive;
}

BOOL WINAPI isAppThemed() {
  record("IsAppThemed");
  return fake.AppThemed;
}

DWORD WINAPI getThemeAppProperties() {
  record("GetThemeAppProperties");
  return fake.AppProperties;
}

void WINAPI setThemeAppProperties(DWORD flags) {
  record("SetThemeAppProperties").Number = static_cast<int>(flags);
  // Kept, so that GetThemeAppProperties returns the new flags until the next TFakeLoader resets
  // them.
  fake.AppProperties = flags;
}

HRESULT WINAPI drawThemeParentBackground(HWND, HDC, RECT* rect) {
  withRect(record("DrawThemeParentBackground"), rect);
  return fake.Result;
}

// Stands for the entry points no code of the libraries calls.
void uncalledEntry() { record("(an entry point no caller should reach)"); }

// ---- comctl32 ----

struct TDllVersionInfo {
  DWORD Size, Major, Minor, Build, Platform;
};

HRESULT WINAPI dllGetVersion(TDllVersionInfo* info) {
  // The high word is the major version and the low word the minor: 0x60000 gives 6 and 0.
  info->Major = fake.CommonControlsVersion >> 16;
  info->Minor = fake.CommonControlsVersion & 0xFFFF;
  return S_OK;
}

// ---- the loader ----

template <class F>
Uxtheme::TProc proc(F function) {
  return reinterpret_cast<Uxtheme::TProc>(function);
}

HMODULE load(const wchar_t* name) {
  if (std::wcscmp(name, L"comctl32.dll") == 0) return fake.CommonControlsVersion ? kComctl32 : nullptr;
  if (std::wcscmp(name, L"uxtheme.dll") != 0) return nullptr;
  // Counted before LoadFails is looked at, so refused loads show in Loads too.
  ++fake.Loads;
  return fake.LoadFails ? nullptr : kUxtheme;
}

Uxtheme::TProc find(HMODULE module, const char* name) {
  if (module == kComctl32) return std::strcmp(name, "DllGetVersion") == 0 ? proc(&dllGetVersion) : nullptr;
  if (module != kUxtheme) return nullptr;
  // Noted before Missing is checked, so Found also lists the names that are then refused. Lookups
  // in comctl32 return earlier and are not listed.
  fake.Found.push_back(name);
  if (fake.Missing.count(name)) return nullptr;
  const std::string n = name;
  if (n == "OpenThemeData") return proc(&openThemeData);
  if (n == "CloseThemeData") return proc(&closeThemeData);
  if (n == "DrawThemeBackground") return proc(&drawThemeBackground);
  if (n == "DrawThemeText") return proc(&drawThemeText);
  if (n == "GetThemeBackgroundContentRect") return proc(&getThemeBackgroundContentRect);
  if (n == "GetThemeBackgroundExtent") return proc(&getThemeBackgroundExtent);
  if (n == "GetThemePartSize") return proc(&getThemePartSize);
  if (n == "GetThemeTextExtent") return proc(&getThemeTextExtent);
  if (n == "DrawThemeEdge") return proc(&drawThemeEdge);
  if (n == "DrawThemeIcon") return proc(&drawThemeIcon);
  if (n == "IsThemeBackgroundPartiallyTransparent") return proc(&isThemeBackgroundPartiallyTransparent);
  if (n == "GetThemeColor") return proc(&getThemeColor);
  if (n == "GetThemeFont") return proc(&getThemeFont);
  if (n == "GetThemeSysColor") return proc(&getThemeSysColor);
  if (n == "GetThemeSysSize") return proc(&getThemeSysSize);
  if (n == "IsThemeActive") return proc(&isThemeActive);
  if (n == "IsAppThemed") return proc(&isAppThemed);
  if (n == "GetThemeAppProperties") return proc(&getThemeAppProperties);
  if (n == "SetThemeAppProperties") return proc(&setThemeAppProperties);
  if (n == "DrawThemeParentBackground") return proc(&drawThemeParentBackground);
  // Other names still resolve, so a lookup of the whole library succeeds; calling one leaves a
  // telling entry in Calls.
  return proc(&uncalledEntry);
}

void release(HMODULE module) {
  if (module == kUxtheme) ++fake.Releases;
}

}  // namespace

// Returns copies in call order, which stay valid while further calls are recorded.
std::vector<TFakeCall> TFakeUxtheme::CallsOf(const std::string& name) const {
  std::vector<TFakeCall> calls;
  for (const TFakeCall& call : Calls)
    if (call.Name == name) calls.push_back(call);
  return calls;
}

TFakeUxtheme& Fake() { return fake; }

std::string FakeThemeClass(Uxtheme::HTHEME theme) {
  const auto value = reinterpret_cast<std::uintptr_t>(theme);
  // Null and foreign values fall outside the range base + 1 to base + kThemedElementCount and give
  // an empty name.
  if (value <= kThemeBase || value > kThemeBase + kThemedElementCount) return std::string();
  const char16_t* name = ThemedElementClassNames[value - kThemeBase - 1];
  // Narrows each character on its own, which keeps ASCII names intact.
  return std::string(name, name + std::char_traits<char16_t>::length(name));
}

HMODULE FakeUxthemeModule() { return kUxtheme; }

TFakeLoader::TFakeLoader() {
  // Assigned in place, so a reference from Fake() stays good, but scripted answers must be set
  // after the loader is constructed.
  fake = TFakeUxtheme();
  Uxtheme::TLibraryLoader loader;
  loader.Load = &load;
  loader.Find = &find;
  loader.Release = &release;
  previous_ = Uxtheme::SetLibraryLoader(loader);
}

// Puts the earlier loader back, so nested instances must end in reverse order. The records stay
// readable until the next TFakeLoader.
TFakeLoader::~TFakeLoader() { Uxtheme::SetLibraryLoader(previous_); }
