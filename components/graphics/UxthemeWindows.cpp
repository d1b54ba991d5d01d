// The binding of "uxtheme.dll", its loader, and the runtime's theme layer over it.
#include "components/graphics/UxthemeWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Threads.h"
#include "components/runtime/KWOApplication.h"

namespace Uxtheme {

#define KESTRUM_UXTHEME_POINTER(name) T##name name = nullptr;
KESTRUM_UXTHEME_ENTRIES(KESTRUM_UXTHEME_POINTER)
#undef KESTRUM_UXTHEME_POINTER

#define KESTRUM_UXTHEME_NAME(name) #name,
const char* const EntryNames[kEntryCount] = {KESTRUM_UXTHEME_ENTRIES(KESTRUM_UXTHEME_NAME)};
#undef KESTRUM_UXTHEME_NAME
#define KESTRUM_UXTHEME_COUNT(name) +1
static_assert(0 KESTRUM_UXTHEME_ENTRIES(KESTRUM_UXTHEME_COUNT) == kEntryCount);
#undef KESTRUM_UXTHEME_COUNT

namespace {

TLibraryLoader loader;
HMODULE library = nullptr;
int references = 0;

// The binding's one lock. It lives as long as the process, so that a call made before the
// unit's start step or after its end step is guarded too.
TCriticalSection& section() {
  static TCriticalSection lock;
  return lock;
}

class TLocked {
public:
  TLocked() { section().Enter(); }
  ~TLocked() { section().Leave(); }
  TLocked(const TLocked&) = delete;
  TLocked& operator=(const TLocked&) = delete;
};

void bindEntries(HMODULE module) {
#define KESTRUM_UXTHEME_BIND(name) name = FindEntryAs<T##name>(module, #name);
  KESTRUM_UXTHEME_ENTRIES(KESTRUM_UXTHEME_BIND)
#undef KESTRUM_UXTHEME_BIND
}

void clearEntries() {
#define KESTRUM_UXTHEME_CLEAR(name) name = nullptr;
  KESTRUM_UXTHEME_ENTRIES(KESTRUM_UXTHEME_CLEAR)
#undef KESTRUM_UXTHEME_CLEAR
}

// The runtime's theme layer: the application object asks these.
bool layerIsThemeActive() {
  const TLocked locked;
  return IsThemeActive && IsThemeActive();
}

void layerSetThemeAppProperties(unsigned flags) {
  const TLocked locked;
  if (SetThemeAppProperties) SetThemeAppProperties(flags);
}

// The published layout of DllGetVersion's record.
struct TDllVersionInfo {
  DWORD Size;
  DWORD Major;
  DWORD Minor;
  DWORD Build;
  DWORD Platform;
};
using TDllGetVersion = HRESULT(WINAPI*)(TDllVersionInfo* info);

}  // namespace

// ---- the loader ----

TLibraryLoader SetLibraryLoader(const TLibraryLoader& replacement) {
  const TLibraryLoader previous = loader;
  loader = replacement;
  return previous;
}

// By its plain name, as the platform resolves it: on Windows "uxtheme.dll" is a known library,
// always the system's; under Wine a DLL override may put a test's own in its place.
HMODULE OpenLibrary(const wchar_t* name) { return loader.Load ? loader.Load(name) : LoadLibraryW(name); }

TProc FindEntry(HMODULE module, const char* name) {
  if (!module) return nullptr;
  return loader.Find ? loader.Find(module, name) : reinterpret_cast<TProc>(GetProcAddress(module, name));
}

void CloseLibrary(HMODULE module) {
  if (!module) return;
  if (loader.Release) loader.Release(module);
  else FreeLibrary(module);
}

// ---- loading ----

bool InitThemeLibrary() {
  const TLocked locked;
  ++references;
  if (!library) {
    library = OpenLibrary(L"uxtheme.dll");
    if (library) bindEntries(library);
  }
  return library != nullptr;
}

void FreeThemeLibrary() {
  const TLocked locked;
  if (references > 0) --references;
  if (library && references == 0) {
    // The pointers go first: none ever points into a freed library.
    clearEntries();
    CloseLibrary(library);
    library = nullptr;
  }
}

bool UseThemes() {
  const TLocked locked;
  return library && IsAppThemed && IsAppThemed() && IsThemeActive && IsThemeActive();
}

HMODULE ThemeLibrary() {
  const TLocked locked;
  return library;
}

int ThemeLibraryReferences() {
  const TLocked locked;
  return references;
}

int BoundEntryCount() {
  const TLocked locked;
  int n = 0;
#define KESTRUM_UXTHEME_SET(name) n += name != nullptr;
  KESTRUM_UXTHEME_ENTRIES(KESTRUM_UXTHEME_SET)
#undef KESTRUM_UXTHEME_SET
  return n;
}

DWORD CommonControlsVersion() {
  HMODULE comctl32 = OpenLibrary(L"comctl32.dll");
  if (!comctl32) return 0;
  const TScopeExit release([&] { CloseLibrary(comctl32); });
  const auto getVersion = FindEntryAs<TDllGetVersion>(comctl32, "DllGetVersion");
  TDllVersionInfo info{sizeof(TDllVersionInfo), 0, 0, 0, 0};
  if (!getVersion || getVersion(&info) < 0) return 0;
  return (info.Major << 16) | (info.Minor & 0xFFFF);
}

// ---- the unit ----

void StartUnit() {
  InitThemeLibrary();
  TKWOThemeLayer layer;
  layer.IsThemeActive = &layerIsThemeActive;
  layer.SetThemeAppProperties = &layerSetThemeAppProperties;
  layer.UseThemes = &UseThemes;
  KWOSetThemeLayer(layer);
}

void EndUnit() {
  KWOSetThemeLayer(TKWOThemeLayer());
  while (ThemeLibraryReferences() > 0) FreeThemeLibrary();
}

}  // namespace Uxtheme
