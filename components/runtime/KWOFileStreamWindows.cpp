// Files by UTF-16 name over Windows.
#include "components/runtime/KWOFileStream.h"

#include "classlib/core/WinApi.h"

namespace {

THandle toHandle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? InvalidHandle : reinterpret_cast<THandle>(h); }

}  // namespace

THandle KWOFileOpen(const UnicodeString& fileName, std::uint16_t mode) {
  const TKWOOpenMode m = KWOOpenModeOf(mode);
  if (!m.Valid || m.Create) return InvalidHandle;
  return toHandle(CreateFileW(fileName.c_bstr(), m.Access, m.Share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
}

THandle KWOFileCreate(const UnicodeString& fileName) {
  return toHandle(CreateFileW(fileName.c_bstr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

TKWOFileStream::TKWOFileStream(const UnicodeString& fileName, std::uint16_t mode) : THandleStream(InvalidHandle) {
  if (mode == 65535) {
    handle_ = KWOFileCreate(fileName);
    if (handle_ == InvalidHandle) throw EFCreateError(Format("Cannot create file %s", AnsiString(fileName)));
  } else {
    handle_ = KWOFileOpen(fileName, mode);
    if (handle_ == InvalidHandle) throw EFOpenError(Format("Cannot open file %s", AnsiString(fileName)));
  }
}

TKWOFileStream::~TKWOFileStream() {
  if (handle_ != InvalidHandle) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

int KWOFileAge(const UnicodeString& fileName) {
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
  return static_cast<int>((static_cast<unsigned>(date) << 16) | time);
}

bool KWOFileExists(const UnicodeString& fileName) {
  // The attributes of that very name: a wildcard matches nothing, and any date counts.
  if (fileName.IsEmpty() || fileName.Pos(u"*") > 0 || fileName.Pos(u"?") > 0) return false;
  const DWORD attributes = GetFileAttributesW(fileName.c_bstr());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
