// File-name routines. Both '\' and '/' separate folders (and ':' ends a drive), so names in the
// platform's form and native names both work; new delimiters are the system's PathDelim.
#include "classlib/core/SysUtils.h"

namespace {

bool isDelimiter(char c) { return c == '\\' || c == '/'; }

// 1-based index of the last folder or drive delimiter, 0 when none.
int lastDelimiter(const AnsiString& name) { return name.LastDelimiter("\\/:"); }

}  // namespace

AnsiString ExtractFilePath(const AnsiString& fileName) { return fileName.SubString(1, lastDelimiter(fileName)); }

AnsiString ExtractFileDir(const AnsiString& fileName) {
  int at = lastDelimiter(fileName);
  // A root keeps its delimiter ("/", "C:\").
  if (at > 1 && isDelimiter(fileName[at]) && !isDelimiter(fileName[at - 1]) && fileName[at - 1] != ':') --at;
  return fileName.SubString(1, at);
}

AnsiString ExtractFileName(const AnsiString& fileName) {
  return fileName.SubString(lastDelimiter(fileName) + 1, fileName.Length());
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
  const int dot = fileName.LastDelimiter(".\\/:");
  if (dot > 0 && fileName[dot] == '.') return fileName.SubString(dot, fileName.Length());
  return AnsiString();
}

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension) {
  const int dot = fileName.LastDelimiter(".\\/:");
  if (dot > 0 && fileName[dot] == '.') return fileName.SubString(1, dot - 1) + extension;
  return fileName + extension;
}

bool IsPathDelimiter(const AnsiString& s, int index) {
  return index >= 1 && index <= s.Length() && isDelimiter(s[index]);
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
  if (IsPathDelimiter(path, path.Length())) return path;
  return path + PathDelim;
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
  if (IsPathDelimiter(path, path.Length())) return path.SubString(1, path.Length() - 1);
  return path;
}

bool ForceDirectories(const AnsiString& dirName) {
  AnsiString dir = ExcludeTrailingPathDelimiter(dirName);
  if (dir.IsEmpty() || DirectoryExists(dir)) return true;
  AnsiString parent = ExtractFileDir(dir);
  if (parent != dir && !parent.IsEmpty() && !ForceDirectories(parent)) return false;
  return CreateDir(dir) || DirectoryExists(dir);
}
