// File access on Windows: the W (UTF-16) functions, so that Cyrillic names work whatever the
// system's code page.
#include "classlib/core/SysUtils.h"
#include "classlib/core/WinApi.h"

namespace {

// Carries out the file functions with the Win32 calls that take UTF-16 names, converting the
// program's 1251 names here. A THandle is the system's handle kept as a number, and h() turns it
// back for the calls. Failures come back as InvalidHandle, -1 or false, and the cause stays in the
// thread's last error, which LastOSError must read before another call replaces it.
std::wstring wide(const AnsiString& name) {
  std::u16string u = Cp1251ToUtf16(name.View());
  // Copied unit by unit, since wchar_t on Windows is a UTF-16 unit as well but a different type.
  return std::wstring(u.begin(), u.end());
}

HANDLE h(THandle handle) { return reinterpret_cast<HANDLE>(handle); }

DWORD shareMode(unsigned mode) {
  // These bits say what others may do while the file is open: denying writing still shares
  // reading. Any value without a case of its own shares both.
  switch (mode & 0xF0) {
    case fmShareExclusive: return 0;
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case fmShareDenyRead: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

}  // namespace

THandle FileOpen(const AnsiString& fileName, unsigned mode) {
  // Reading is the default, also for a mode whose low two bits match neither constant below.
  DWORD access = GENERIC_READ;
  if ((mode & 3) == fmOpenWrite) access = GENERIC_WRITE;
  if ((mode & 3) == fmOpenReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  HANDLE f = CreateFileW(wide(fileName).c_str(), access, shareMode(mode), nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return f == INVALID_HANDLE_VALUE ? InvalidHandle : reinterpret_cast<THandle>(f);
}

THandle FileCreate(const AnsiString& fileName) {
  // CREATE_ALWAYS empties an existing file. Until the handle is closed others may open the file
  // for reading, but not for writing.
  HANDLE f = CreateFileW(wide(fileName).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return f == INVALID_HANDLE_VALUE ? InvalidHandle : reinterpret_cast<THandle>(f);
}

int FileRead(THandle handle, void* buffer, int count) {
  if (count <= 0) return 0;
  DWORD done = 0;
  // A successful read of 0 bytes is the end of the file; -1 is kept for errors.
  if (!ReadFile(h(handle), buffer, static_cast<DWORD>(count), &done, nullptr)) return -1;
  return static_cast<int>(done);
}

int FileWrite(THandle handle, const void* buffer, int count) {
  if (count <= 0) return 0;
  DWORD done = 0;
  // As long as some bytes went out before the error, their number is returned rather than -1.
  if (!WriteFile(h(handle), buffer, static_cast<DWORD>(count), &done, nullptr)) return done > 0 ? static_cast<int>(done) : -1;
  return static_cast<int>(done);
}

std::int64_t FileSeek(THandle handle, std::int64_t offset, int origin) {
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  // Any origin other than 1 and 2 counts from the start of the file.
  const DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
  if (!SetFilePointerEx(h(handle), distance, &result, method)) return -1;
  return result.QuadPart;
}

bool FileTruncate(THandle handle, std::int64_t size) {
  // SetEndOfFile cuts or extends at the current position, so that position is saved, moved to the
  // new size and put back. It may then lie behind the new end.
  const std::int64_t position = FileSeek(handle, 0, 1);
  if (position < 0 || FileSeek(handle, size, 0) < 0) return false;
  const bool ok = SetEndOfFile(h(handle)) != 0;
  FileSeek(handle, position, 0);
  return ok;
}

bool FileFlush(THandle handle) { return FlushFileBuffers(h(handle)) != 0; }

void FileClose(THandle handle) {
  if (handle != InvalidHandle) CloseHandle(h(handle));
}

bool FileExists(const AnsiString& fileName) {
  const DWORD a = GetFileAttributesW(wide(fileName).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const AnsiString& dirName) {
  const DWORD a = GetFileAttributesW(wide(dirName).c_str());
  // The attribute value for "not found" has all bits set, the directory bit included, so it must
  // be excluded first.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFile(const AnsiString& fileName) { return DeleteFileW(wide(fileName).c_str()) != 0; }

bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
  // MoveFileW itself refuses an existing target, so no test is needed before it.
  return MoveFileW(wide(oldName).c_str(), wide(newName).c_str()) != 0;
}

bool ReplaceFileAtomically(const AnsiString& source, const AnsiString& target) {
  // Takes the place of an existing target, and returns after the move has reached the disk.
  // Without the flag that allows copying, a file target on another volume is an error.
  return MoveFileExW(wide(source).c_str(), wide(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool CreateDir(const AnsiString& dirName) { return CreateDirectoryW(wide(dirName).c_str(), nullptr) != 0; }
bool RemoveDir(const AnsiString& dirName) { return RemoveDirectoryW(wide(dirName).c_str()) != 0; }

int LastOSError() { return static_cast<int>(GetLastError()); }

AnsiString SysErrorMessage(int errorCode) {
  wchar_t* text = nullptr;
  // The system allocates the text and stores its address in the variable, hence the pointer to a
  // pointer passed as a string; LocalFree releases it. Inserts are ignored because there are no
  // arguments to fill placeholders such as %1.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(errorCode), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::u16string message;
  if (n && text) message.assign(reinterpret_cast<const char16_t*>(text), n);
  if (text) LocalFree(text);
  // System messages end with a full stop and a line break, which would stand in the middle of a
  // longer message.
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' ' ||
                              message.back() == u'.'))
    message.pop_back();
  // Codes the system has no text for still give a message that shows the number.
  if (message.empty()) return Format("System error %d", errorCode);
  return AnsiString(Utf16ToCp1251(message));
}
