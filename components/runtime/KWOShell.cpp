// Paths, folders and URL rules.
#include "components/runtime/KWOShell.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// Maps the shell's special folders to identifiers, builds and shortens path texts, and turns link
// text into something the shell can open. KWOFireURL is the main route: KWOCompleteURL adds a
// scheme, KWOIsSafeURL judges the completed text, and the result goes to the installed opener.
// KWOMailTo feeds the same route, while KWOExecute hands its name to the opener without that
// check. The opener is one pointer shared by the whole program that starts null, so
// KWOSetShellOpen has to install one before anything can be opened.
constexpr int kFolderIDs[] = {
    0x00, 0x11, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10, 0x12, 0x13, 0x01,  // sfDesktop..
    0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x24,        // sfFonts..
    0x0E, 0x37, 0x27, 0x36, 0x0D, 0x35, 0x0C, 0x30, 0x2F, 0x3B, 0x28, 0x3E, 0x26, 0x2B, 0x25};      // sfMyVideo..
// The table is indexed by the folder's enumerator value, so its order must follow
// TKWOSystemFolder. This line catches a missing or extra entry, but not two swapped ones.
static_assert(std::size(kFolderIDs) == sfLastRootFolder + 1);

TKWOShellOpen shellOpen = nullptr;

// std::tolower is defined for unsigned char values and EOF, so wider characters are returned as
// they are.
char16_t lower(char16_t c) { return c < 128 ? static_cast<char16_t>(std::tolower(c)) : c; }

// Only s is folded, so prefix must be given in lower case.
bool startsWithText(const UnicodeString& s, const char16_t* prefix) {
  const std::u16string_view v = s.View();
  std::size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= v.size() || lower(v[i]) != prefix[i]) return false;
  return true;
}

// The length of a URL scheme at the start of text ("http" of "http://"), 0 when there is none. One
// letter followed by ':' is a drive, not a scheme.
std::size_t schemeLength(std::u16string_view text) {
  if (text.empty() || !(text[0] < 128 && std::isalpha(text[0]))) return 0;
  std::size_t i = 1;
  while (i < text.size() && text[i] < 128 && (std::isalnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  return i >= 2 && i < text.size() && text[i] == ':' ? i : 0;
}

// Whether a path names a program or script that the shell would run rather than open.
bool isProgramPath(std::u16string_view path) {
  // The extension of the last path element, ignoring a query or trailing dots and blanks.
  std::size_t end = path.find_first_of(u"?#");
  if (end == std::u16string_view::npos) end = path.size();
  while (end > 0 && (path[end - 1] == '.' || path[end - 1] == ' ' || path[end - 1] == '"')) --end;
  path = path.substr(0, end);
  const std::size_t slash = path.find_last_of(u"\\/");
  const std::size_t dot = path.find_last_of(u'.');
  // A dot before the last slash belongs to a folder: "v1.com\readme" has no extension and does not
  // count as a program.
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return false;
  std::u16string ext;
  for (char16_t c : path.substr(dot + 1)) ext += lower(c);
  // Compared whole with the lowered extension, so an entry must be in lower case and without its
  // dot.
  static constexpr const char16_t* kPrograms[] = {u"exe", u"com", u"bat", u"cmd", u"pif", u"scr", u"lnk", u"vbs",
                                                  u"vbe", u"js",  u"jse", u"wsf", u"wsh", u"msi", u"msp", u"cpl",
                                                  u"hta", u"ps1", u"jar", u"reg", u"scf", u"inf", u"url", u"application"};
  return std::any_of(std::begin(kPrograms), std::end(kPrograms), [&](const char16_t* p) { return ext == p; });
}

}  // namespace

int KWOSystemFolderID(TKWOSystemFolder folder) {
  return folder >= sfDesktop && folder <= sfLastRootFolder ? kFolderIDs[folder] : -1;
}

bool KWORootFolderByName(const AnsiString& name, TKWORootFolder& folder) {
  if (name.Pos(":") > 0 || name.Pos("\\") > 0) return false;
  const int value = GetEnumValue(KestrumEnumTypeInfo(static_cast<TKWOSystemFolder*>(nullptr)), name);
  // sfCustomFolder lies past sfLastRootFolder, so it is refused like an unknown name, and folder
  // keeps its old value.
  if (value < 0 || value > sfLastRootFolder) return false;
  folder = static_cast<TKWORootFolder>(value);
  return true;
}

AnsiString KWOAppPath() { return ExtractFilePath(KWOProgramFileName()); }

AnsiString KWOExtractFileName(const AnsiString& fileName) { return ChangeFileExt(ExtractFileName(fileName), ""); }

AnsiString KWOAppIniName() { return "SOFTWARE\\" + KWOExtractFileName(KWOProgramFileName()); }

AnsiString KWOCreatePathPrefix(TKWOPathPrefix prefix, bool slash) {
  AnsiString path;
  switch (prefix) {
    case ppWindows: path = KWOWindowsDirectory(); break;
    case ppSystem: path = KWOSystemDirectory(); break;
    case ppProgram: path = KWOAppPath(); break;
    case ppFixed: return AnsiString();
  }
  // An empty folder is returned before the delimiter calls, so the caller can still tell it from a
  // real one.
  if (path.IsEmpty()) return path;
  return slash ? IncludeTrailingPathDelimiter(path) : ExcludeTrailingPathDelimiter(path);
}

// Each round takes one more leading folder, and the drive goes last. "C:\docs\work\file.txt" has
// 21 characters; for a maxLen of 18 the first round gives "C:\...\work\file.txt" (20) and the
// second "C:\...\file.txt" (15). For a maxLen of 14 a third round drops the drive and the leading
// slash, leaving "...\file.txt" (12).
AnsiString KWOShrunkFileName(const AnsiString& name, int maxLen) {
  std::string dir = ExtractFilePath(name).Bytes();
  const std::string file = ExtractFileName(name).Bytes();
  std::string drive;
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = dir.substr(0, 2);
    dir.erase(0, 2);
  }
  auto length = [&] { return static_cast<int>(drive.size() + dir.size() + file.size()); };
  while (length() > maxLen && (!drive.empty() || !dir.empty())) {
    const std::string oldDrive = drive, oldDir = dir;
    if (dir == "\\...\\") {
      dir = "...\\";
      drive.clear();
    } else if (!dir.empty()) {
      std::string lead, rest = dir;
      if (rest[0] == '\\') {
        lead = "\\";
        rest.erase(0, 1);
      }
      // The placeholder of the round before is removed first; otherwise a round would strip it and
      // put it back without taking a folder.
      if (rest.rfind("...\\", 0) == 0) rest.erase(0, 4);
      const std::size_t slash = rest.find('\\');
      rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
      dir = lead + "...\\" + rest;
      // Nothing left to take from the folder: the drive goes next.
      if (dir == oldDir) drive.clear();
    } else {
      drive.clear();
    }
    // A round that changes nothing ends the shortening (only the file name is left).
    if (drive == oldDrive && dir == oldDir) break;
  }
  return AnsiString(drive + dir + file);
}

TKWOShellOpen KWOSetShellOpen(TKWOShellOpen open) {
  const TKWOShellOpen previous = shellOpen;
  shellOpen = open;
  return previous;
}

UnicodeString KWOCompleteURL(const UnicodeString& url, bool noHttp) {
  if (url.Pos(u":") > 0) return url;
  if (startsWithText(url, u"www")) return noHttp ? url : u"http://" + url;
  if (startsWithText(url, u"ftp")) return u"ftp://" + url;
  if (url.Pos(u"@") > 1) return u"mailto:" + url;
  return url;
}

bool KWOIsSafeURL(const UnicodeString& url) {
  const std::u16string_view text = url.View();
  if (text.empty()) return false;
  const std::size_t scheme = schemeLength(text);
  if (scheme > 0) {
    std::u16string name;
    for (char16_t c : text.substr(0, scheme)) name += lower(c);
    // file: URLs are paths; a shell: URL or a program's own protocol can run anything.
    if (name == u"file") return !isProgramPath(text.substr(scheme + 1));
    static constexpr const char16_t* kRefused[] = {u"shell", u"ms-msdt", u"search-ms", u"vbscript", u"javascript",
                                                   u"ms-cxh", u"ms-officecmd"};
    return std::none_of(std::begin(kRefused), std::end(kRefused), [&](const char16_t* p) { return name == p; });
  }
  return !isProgramPath(text);
}

bool KWOFireURL(const UnicodeString& url, bool noHttp) {
  const UnicodeString target = KWOCompleteURL(url, noHttp);
  // The check runs on the completed text, the very string that is opened, so an added scheme is
  // judged too.
  if (!KWOIsSafeURL(target) || !shellOpen) return false;
  return shellOpen(target);
}

bool KWOMailTo(const UnicodeString& address, const UnicodeString& subject) {
  UnicodeString target = address.Pos(u"mailto:") > 0 ? address : u"mailto:" + address;
  if (!subject.IsEmpty()) target += u"?subject=" + subject;
  // The target holds a ':' by now, so KWOCompleteURL passes it through unchanged.
  return KWOFireURL(target, false);
}

bool KWOExecute(const UnicodeString& fileName) { return shellOpen && !fileName.IsEmpty() && shellOpen(fileName); }
