// Files by UTF-16 name over Windows.
#include "components/runtime/KWOFileStream.h"

#include "classlib/core/WinApi.h"

namespace {

// Turns the Windows failure value into InvalidHandle, the one value callers in the portable code
// compare with.
THandle toHandle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? InvalidHandle : reinterpret_cast<THandle>(h); }

}  // namespace

THandle KWOFileOpen(const UnicodeString& fileName, std::uint16_t mode) {
  const TKWOOpenMode m = KWOOpenModeOf(mode);
  if (!m.Valid || m.Create) return InvalidHandle;
  return toHandle(CreateFileW(fileName.c_bstr(), m.Access, m.Share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
}

THandle KWOFileCreate(const UnicodeString& fileName) {
  // Share mode 0 keeps others from opening the file until the handle is closed; CREATE_ALWAYS
  // empties an existing one.
  return toHandle(CreateFileW(fileName.c_bstr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool KWOReplaceFile(const UnicodeString& source, const UnicodeString& target) {
  // Without the replace flag the move fails when target exists. Write-through makes the call
  // return only once the move is on the disk.
  return MoveFileExW(source.c_bstr(), target.c_bstr(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool KWODeleteFile(const UnicodeString& fileName) { return DeleteFileW(fileName.c_bstr()) != 0; }

int KWOFileAge(const UnicodeString& fileName) {
  // FindFirstFileW would expand a wildcard and report the date of the first match.
  if (fileName.Pos(u"*") > 0 || fileName.Pos(u"?") > 0) return -1;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(fileName.c_bstr(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  FindClose(find);
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  FILETIME local{};
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
    return -1;
  // The date fills the high word and the time the low one: 1 January 2024, 12:00 is 0x5821 and
  // 0x6000, together 0x58216000. From 2044 on bit 31 is set and the result is negative, so failure
  // is told by -1 and not by the sign.
  return static_cast<int>((static_cast<unsigned>(date) << 16) | time);
}

bool KWOFileExists(const UnicodeString& fileName) {
  // The attributes of that very name: a wildcard matches nothing, and any date counts.
  if (fileName.IsEmpty() || fileName.Pos(u"*") > 0 || fileName.Pos(u"?") > 0) return false;
  const DWORD attributes = GetFileAttributesW(fileName.c_bstr());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
