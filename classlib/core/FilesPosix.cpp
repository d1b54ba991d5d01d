// File access natively: POSIX calls with the 1251 names converted to UTF-8.
#include "classlib/core/SysUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Carries out the file functions with POSIX calls on descriptors, which THandle holds as plain
// numbers. File names pass through this conversion at each call that takes one. Failures come back
// as InvalidHandle, -1 or false, with the cause left in errno, so LastOSError has to be asked
// before another system call changes it.
std::string nativeName(const AnsiString& name) { return Cp1251ToUtf8(name.View()); }

int fd(THandle handle) { return static_cast<int>(handle); }

}  // namespace

THandle FileOpen(const AnsiString& fileName, unsigned mode) {
  // Closes the descriptor in a program started by exec, which would otherwise inherit the open
  // file.
  int flags = O_CLOEXEC;
  switch (mode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  // Share modes have no native counterpart; they are accepted and ignored.
  int h;
  // A signal can interrupt the call before it has done anything; it is then simply repeated.
  do h = ::open(nativeName(fileName).c_str(), flags);
  while (h < 0 && errno == EINTR);
  if (h >= 0) {
    // POSIX lets a directory be opened for reading, so that case is found here and refused.
    struct stat st;
    if (::fstat(h, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(h);
      // Set after the close, which may change errno itself.
      errno = EISDIR;
      return InvalidHandle;
    }
  }
  return h < 0 ? InvalidHandle : h;
}

THandle FileCreate(const AnsiString& fileName) {
  int h;
  // An existing file is emptied. The permissions 0666 are narrowed by the process's umask.
  do h = ::open(nativeName(fileName).c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0666);
  while (h < 0 && errno == EINTR);
  return h < 0 ? InvalidHandle : h;
}

int FileRead(THandle handle, void* buffer, int count) {
  if (count <= 0) return 0;
  ssize_t n;
  do n = ::read(fd(handle), buffer, static_cast<std::size_t>(count));
  while (n < 0 && errno == EINTR);
  // 0 means the end of the file and -1 an error; fewer bytes than asked for is a normal result.
  return static_cast<int>(n);
}

int FileWrite(THandle handle, const void* buffer, int count) {
  if (count <= 0) return 0;
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  // The system may take part of the data, as with pipes, so the rest is offered again from where
  // it stopped.
  while (done < count) {
    ssize_t n = ::write(fd(handle), p + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // After a partial write the bytes already written are reported; -1 means that nothing was
    // written.
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<int>(n);
  }
  return done;
}

std::int64_t FileSeek(THandle handle, std::int64_t offset, int origin) {
  // Any origin other than 1 and 2 counts from the start of the file.
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return ::lseek(fd(handle), static_cast<off_t>(offset), whence);
}

bool FileTruncate(THandle handle, std::int64_t size) { return ::ftruncate(fd(handle), static_cast<off_t>(size)) == 0; }
bool FileFlush(THandle handle) { return ::fsync(fd(handle)) == 0; }
void FileClose(THandle handle) {
  if (handle != InvalidHandle) ::close(fd(handle));
}

bool FileExists(const AnsiString& fileName) {
  struct stat st;
  return ::stat(nativeName(fileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& dirName) {
  struct stat st;
  return ::stat(nativeName(dirName).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const AnsiString& fileName) { return ::unlink(nativeName(fileName).c_str()) == 0; }

bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
  struct stat st;
  // rename would replace an existing target without a word, so it is looked for first. lstat also
  // sees a symbolic link whose target is gone.
  if (::lstat(nativeName(newName).c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(nativeName(oldName).c_str(), nativeName(newName).c_str()) == 0;
}

bool ReplaceFileAtomically(const AnsiString& source, const AnsiString& target) {
  // Another process sees either the old target or the new one. Both names must be on one file
  // system, or the call fails.
  return ::rename(nativeName(source).c_str(), nativeName(target).c_str()) == 0;
}

bool CreateDir(const AnsiString& dirName) { return ::mkdir(nativeName(dirName).c_str(), 0777) == 0; }
bool RemoveDir(const AnsiString& dirName) { return ::rmdir(nativeName(dirName).c_str()) == 0; }

int LastOSError() { return errno; }

AnsiString SysErrorMessage(int errorCode) {
  return AnsiString::FromUtf8(std::error_code(errorCode, std::generic_category()).message());
}
