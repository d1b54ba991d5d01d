// Paths, folders and the shell: the program's folders, special folders by shell identifier,
// path shortening, opening documents and URLs, file information and icons, the folder browser,
// elevation and the window message filter.
//
// The path and URL rules are portable; what asks Windows lives in KWOShellWindows.cpp (natively
// the program's folder comes from the process, and the Windows folders are empty).
#pragma once

#include "classlib/core/TypInfo.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TKWOPathPrefix, ppWindows, ppSystem, ppProgram, ppFixed)

// The shell's special folders; sfDesktop .. sfSystem (TKWORootFolder) have a shell identifier.
KESTRUM_ENUM(TKWOSystemFolder, sfDesktop, sfMyComputer, sfProgramMenu, sfControlPanel, sfPrinters, sfPersonal,
             sfFavorites, sfStartup, sfRecentDocuments, sfSendto, sfRecycleBin, sfStartMenu, sfDesktopDirectory,
             sfNetworkFolder, sfNetworkNeighborhood, sfInternet, sfFonts, sfTemplates, sfCommonStartMenu,
             sfCommonPrograms, sfCommonStartup, sfCommonDesktopDirectory, sfAppData, sfPrintHood, sfAltStartup,
             sfCommonAltStartup, sfCommonFavorites, sfInternetCache, sfCookies, sfHistory, sfWindows, sfMyVideo,
             sfCommonVideo, sfMyPictures, sfCommonPictures, sfMyMusic, sfCommonMusic, sfMyDocuments, sfAdminTools,
             sfCommonAdminTools, sfBurnArea, sfProfile, sfProfiles, sfProgramFiles, sfCommonProgramFiles, sfSystem,
             sfCustomFolder)
using TKWORootFolder = TKWOSystemFolder;  // sfDesktop .. sfSystem
inline constexpr TKWOSystemFolder sfLastRootFolder = sfSystem;

// The shell folder identifier (CSIDL) of a folder; -1 for sfCustomFolder.
int KWOSystemFolderID(TKWOSystemFolder folder);
// The folder of a TKWORootFolder name ("sfDesktop"); false for other names and for names with
// ':' or '\'.
bool KWORootFolderByName(const AnsiString& name, TKWORootFolder& folder);

KESTRUM_ENUM(TKWOBalloonFlags, bfNone, bfInfo, bfWarning, bfError)

// The program's file name, its folder with a trailing delimiter, the Windows and system folders.
AnsiString KWOProgramFileName();
AnsiString KWOAppPath();
AnsiString KWOWindowsDirectory();
AnsiString KWOSystemDirectory();
// "SOFTWARE\" + the program's file name without folder and extension.
AnsiString KWOAppIniName();
// The file name without folder and extension.
AnsiString KWOExtractFileName(const AnsiString& fileName);
// The folder of a prefix with a trailing delimiter (slash) or without; ppFixed gives "".
AnsiString KWOCreatePathPrefix(TKWOPathPrefix prefix, bool slash);

// Shortens a path to maxLen characters where it can, putting "...\" in place of leading folders,
// then dropping the drive; the file name is kept whole, so the result may stay longer.
AnsiString KWOShrunkFileName(const AnsiString& name, int maxLen);

// ---------------------------------------------------------------------------------------------
// Opening documents and URLs
// ---------------------------------------------------------------------------------------------

// What opens a target (the shell's "open" verb in the Windows build); true on success.
using TKWOShellOpen = bool (*)(const UnicodeString& target);
// Installs the opener and returns the previous one (tests install their own).
TKWOShellOpen KWOSetShellOpen(TKWOShellOpen open);

// Whether KWOFireURL would open the text: a URL with a scheme (other than file: naming a program)
// or a document; programs and scripts are refused, so a link cannot start a program.
bool KWOIsSafeURL(const UnicodeString& url);
// The text with a scheme added when it has no ':': "http://" for www... (unless noHttp),
// "ftp://" for ftp..., "mailto:" when it holds '@' after its first character.
UnicodeString KWOCompleteURL(const UnicodeString& url, bool noHttp);
// Opens the completed text when it is safe; whether it was opened.
bool KWOFireURL(const UnicodeString& url, bool noHttp = false);
// "mailto:" (unless the address has it) + address + "?subject=" + subject, opened.
bool KWOMailTo(const UnicodeString& address, const UnicodeString& subject);
// Opens what the caller names with the shell's "open" verb (no parameters), programs and scripts
// included: unlike a link's text, the name is the program's own choice.
bool KWOExecute(const UnicodeString& fileName);
