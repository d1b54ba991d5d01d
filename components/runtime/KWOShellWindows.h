// The Windows side of paths and the shell: special folders, file information and icons, the
// folder browser, elevation, the message filter and the key state.
#pragma once

#include "classlib/visual/Controls.h"
#include "components/runtime/KWOShell.h"

struct _ITEMIDLIST;
struct _SHFILEINFOA;

// The folder's file-system path; empty for sfCustomFolder and folders without one.
AnsiString KWOGetSpecialFolderPath(TKWOSystemFolder folder);
// The shell's item list of a root folder (null for others), freed with KWOFreeItemList.
_ITEMIDLIST* KWOGetRootFolderID(TKWOSystemFolder folder);
_ITEMIDLIST* KWOGetRootFolderID(const AnsiString& name);
void KWOFreeItemList(_ITEMIDLIST* list);
std::uintptr_t KWOSHGetFileInfo(const AnsiString& path, unsigned attributes, _SHFILEINFOA& info, unsigned flags);
std::uintptr_t KWOSHGetFileInfo(_ITEMIDLIST* list, unsigned attributes, _SHFILEINFOA& info, unsigned flags);
void KWOExtractIconEx(const AnsiString& file, int index, HICON& large, HICON& small);
int KWOGetIconCount(const AnsiString& file);
// The size of a file; -1 for a folder or when there is none.
std::int64_t KWOGetFileSize(const AnsiString& name);
bool KWOBrowseForFolderEx(HWND parent, const AnsiString& caption, unsigned addFlags, AnsiString& folder,
                          unsigned removeFlags);
bool KWOBrowseForFolder(HWND parent, const AnsiString& caption, AnsiString& folder);
bool KWOIsElevated();
bool KWORunElevated(HWND parent, const AnsiString& file, const AnsiString& params, const AnsiString& dir);

// The message filter, bound from user32 by the runtime's start step.
void KWOBindMessageFilter();
void KWOUnbindMessageFilter();
enum class TKWOMessageFilter { Allow, Disallow };
bool KWOChangeWindowMessageFilter(unsigned msg, TKWOMessageFilter action);
bool KWOChangeWindowMessageFilterEx(HWND window, unsigned msg, TKWOMessageFilter action);

// Installs the shell's "open" verb as the opener of KWOFireURL and KWOExecute.
void KWOInstallShellOpen();

TShiftState KWOGetShiftState();
UnicodeString KWOShiftStateToString(TShiftState state);
TRect KWOGetWorkSpaceRect();
