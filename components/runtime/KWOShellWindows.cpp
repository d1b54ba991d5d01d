// Paths and the shell over Windows.
#include "components/runtime/KWOShellWindows.h"

#include "classlib/core/WinApi.h"
#include "components/runtime/KWOSysInfo.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

namespace {

using FilterProc = BOOL(WINAPI*)(UINT, DWORD);
using FilterExProc = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
// Reference to user32 held between KWOBindMessageFilter and KWOUnbindMessageFilter; the two
// addresses below are valid only while it is held. They stay null when the library or the function
// is not found, and the filter calls then return false.
HMODULE user32 = nullptr;
FilterProc changeFilter = nullptr;
FilterExProc changeFilterEx = nullptr;

bool shellOpen(const UnicodeString& target) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Errors show no message box, and the call waits for a DDE conversation to finish.
  // SEE_MASK_NOCLOSEPROCESS makes the shell hand back a process handle, which has to be closed
  // here; hProcess stays null when no new process was started.
  info.fMask = SEE_MASK_FLAG_DDEWAIT | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = target.c_bstr();
  info.nShow = SW_SHOWNORMAL;
  const bool ok = ShellExecuteExW(&info) != FALSE;
  if (info.hProcess) CloseHandle(info.hProcess);
  return ok;
}

}  // namespace

AnsiString KWOProgramFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return AnsiString();
    // A return equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520 and so on) until the length comes out smaller.
    if (n < path.size()) return KWOWideText(path.data(), n);
    path.resize(path.size() * 2);
  }
}

AnsiString KWOWindowsDirectory() {
  wchar_t path[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryW(path, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a result of MAX_PATH or
  // more is no length of a path.
  return n > 0 && n < MAX_PATH ? KWOWideText(path, n) : AnsiString();
}

AnsiString KWOSystemDirectory() {
  wchar_t path[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? KWOWideText(path, n) : AnsiString();
}

AnsiString KWOGetSpecialFolderPath(TKWOSystemFolder folder) {
  const int id = KWOSystemFolderID(folder);
  if (id < 0) return AnsiString();
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, id, &list)) || !list) return AnsiString();
  wchar_t path[MAX_PATH] = {};
  // A virtual folder has an item list but no file-system path, so this can fail after the first
  // call succeeded; the list is freed either way.
  const bool ok = SHGetPathFromIDListW(list, path) != FALSE;
  CoTaskMemFree(list);  // the shell allocator
  return ok ? KWOWideText(path, MAX_PATH) : AnsiString();
}

_ITEMIDLIST* KWOGetRootFolderID(TKWOSystemFolder folder) {
  const int id = KWOSystemFolderID(folder);
  LPITEMIDLIST list = nullptr;
  if (id < 0 || FAILED(SHGetSpecialFolderLocation(nullptr, id, &list))) return nullptr;
  return list;
}

_ITEMIDLIST* KWOGetRootFolderID(const AnsiString& name) {
  TKWORootFolder folder = sfDesktop;
  return KWORootFolderByName(name, folder) ? KWOGetRootFolderID(folder) : nullptr;
}

void KWOFreeItemList(_ITEMIDLIST* list) {
  if (list) CoTaskMemFree(list);
}

std::uintptr_t KWOSHGetFileInfo(const AnsiString& path, unsigned attributes, _SHFILEINFOA& info, unsigned flags) {
  return SHGetFileInfoA(path.c_str(), attributes, &info, sizeof info, flags);
}

std::uintptr_t KWOSHGetFileInfo(_ITEMIDLIST* list, unsigned attributes, _SHFILEINFOA& info, unsigned flags) {
  // With SHGFI_PIDL the first argument is read as an item list instead of a path, hence the cast.
  return SHGetFileInfoA(reinterpret_cast<LPCSTR>(list), attributes, &info, sizeof info, flags | SHGFI_PIDL);
}

// The caller owns the icons returned and must release them with DestroyIcon. Clearing both first
// leaves null when the file has no icon at index.
void KWOExtractIconEx(const AnsiString& file, int index, HICON& large, HICON& small) {
  large = nullptr;
  small = nullptr;
  ExtractIconExW(UnicodeString(file).c_bstr(), index, &large, &small, 1);
}

int KWOGetIconCount(const AnsiString& file) {
  return static_cast<int>(ExtractIconExW(UnicodeString(file).c_bstr(), -1, nullptr, nullptr, 0));
}

std::int64_t KWOGetFileSize(const AnsiString& name) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(UnicodeString(name).c_bstr(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  FindClose(find);
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  // The high part is widened before the shift; a high part of 1 and a low part of 0 give
  // 4294967296.
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

int CALLBACK browseCallback(HWND window, UINT msg, LPARAM, LPARAM data) {
  // TRUE tells the dialog that data is a path text, not an item list.
  if (msg == BFFM_INITIALIZED && data) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

// The dialog uses title, start and display through raw pointers, so they must live until
// SHBrowseForFolderW returns. The root list is made for this call and freed right after it. folder
// supplies the initial selection and is overwritten only when a path comes back; a cancelled
// dialog leaves it alone.
bool KWOBrowseForFolderEx(HWND parent, const AnsiString& caption, unsigned addFlags, AnsiString& folder,
                          unsigned removeFlags) {
  const UnicodeString title(caption);
  const UnicodeString start(folder);
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = parent ? parent : GetActiveWindow();
  info.pidlRoot = KWOGetRootFolderID(sfMyComputer);
  info.pszDisplayName = display;
  info.lpszTitle = title.c_bstr();
  // removeFlags wins over the other two: adding 0x1 and removing 0x10 gives 0xD1 and then 0xC1.
  info.ulFlags = (0xD0u | addFlags) & ~removeFlags;
  info.lpfn = browseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start.c_bstr());
  LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
  KWOFreeItemList(const_cast<_ITEMIDLIST*>(info.pidlRoot));
  if (!chosen) return false;
  wchar_t path[MAX_PATH] = {};
  const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (ok) folder = KWOWideText(path, MAX_PATH);
  return ok;
}

bool KWOBrowseForFolder(HWND parent, const AnsiString& caption, AnsiString& folder) {
  return KWOBrowseForFolderEx(parent, caption, 0, folder, 0);
}

bool KWOIsElevated() {
  if (!KWOSIWindowsVistaUp) return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  const bool ok = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) != FALSE;
  CloseHandle(token);
  // Full marks the elevated half of a token that UAC has split. A token that was not split reports
  // the default type and gives false.
  return ok && type == TokenElevationTypeFull;
}

bool KWORunElevated(HWND parent, const AnsiString& file, const AnsiString& params, const AnsiString& dir) {
  const UnicodeString f(file), p(params), d(dir);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(parent, L"runas", f.c_bstr(), p.IsEmpty() ? nullptr : p.c_bstr(), d.IsEmpty() ? nullptr : d.c_bstr(),
                    SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success; that means the program was started, not
  // that it has finished.
  return result > 32;
}

// The functions are looked up at run time because not every Windows version has them. Each bind
// needs its own KWOUnbindMessageFilter, since a second bind would overwrite the handle.
void KWOBindMessageFilter() {
  user32 = KWOLoadSystemLibrary(L"user32.dll");
  if (!user32) return;
  changeFilter = reinterpret_cast<FilterProc>(reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter")));
  changeFilterEx =
      reinterpret_cast<FilterExProc>(reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
}

void KWOUnbindMessageFilter() {
  // Cleared before the library is released, so no later call goes through an address in an
  // unloaded module.
  changeFilter = nullptr;
  changeFilterEx = nullptr;
  if (user32) FreeLibrary(user32);
  user32 = nullptr;
}

bool KWOChangeWindowMessageFilter(unsigned msg, TKWOMessageFilter action) {
  if (!KWOSIWindowsVistaUp || !changeFilter) return false;
  return changeFilter(msg, action == TKWOMessageFilter::Allow ? MSGFLT_ADD : MSGFLT_REMOVE) != FALSE;
}

bool KWOChangeWindowMessageFilterEx(HWND window, unsigned msg, TKWOMessageFilter action) {
  if (!KWOSIWindowsVistaUp || !changeFilterEx) return false;
  CHANGEFILTERSTRUCT change{};
  change.cbSize = sizeof change;
  return changeFilterEx(window, msg, action == TKWOMessageFilter::Allow ? MSGFLT_ALLOW : MSGFLT_DISALLOW, &change) !=
         FALSE;
}

void KWOInstallShellOpen() { KWOSetShellOpen(&shellOpen); }

TShiftState KWOGetShiftState() {
  TShiftState state;
  // A negative GetKeyState means the key is down, as of the input messages this thread has taken
  // from its queue.
  if (GetKeyState(VK_SHIFT) < 0) state << ssShift;
  if (GetKeyState(VK_MENU) < 0) state << ssAlt;
  if (GetKeyState(VK_CONTROL) < 0) state << ssCtrl;
  return state;
}

UnicodeString KWOShiftStateToString(TShiftState state) {
  // Indexed by the flag's value, so the names must stay in the order of TShiftStateFlag. Shift and
  // Ctrl together give "[ssShift, ssCtrl]".
  static constexpr const char16_t* kNames[] = {u"ssShift", u"ssAlt",    u"ssCtrl",  u"ssLeft",
                                               u"ssRight", u"ssMiddle", u"ssDouble"};
  UnicodeString text(u"[");
  bool first = true;
  for (int i = 0; i < 7; ++i) {
    if (!state.Contains(static_cast<TShiftStateFlag>(i))) continue;
    if (!first) text += u", ";
    text += UnicodeString(kNames[i]);
    first = false;
  }
  return text + u"]";
}

TRect KWOGetWorkSpaceRect() {
  if (KWOSIWindows98 || KWOSIWindows2000Up) {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return TRect(x, y, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  }
  return TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}
