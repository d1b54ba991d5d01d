// Files by UTF-16 name natively: POSIX calls with the names converted to UTF-8.
#if !defined(_WIN32)

#include "components/runtime/KWOFileStream.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string nativeName(const UnicodeString& name) { return name.ToUtf8(); }

}  // namespace

THandle KWOFileOpen(const UnicodeString& fileName, std::uint16_t mode) {
  const TKWOOpenMode m = KWOOpenModeOf(mode);
  // The create mode 65535 is refused here as well; creating goes through KWOFileCreate.
  if (!m.Valid || m.Create) return InvalidHandle;
  int flags = O_CLOEXEC;
  if ((m.Access & 0x80000000u) && (m.Access & 0x40000000u)) flags |= O_RDWR;
  else if (m.Access & 0x40000000u) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  int h;
  // A signal may interrupt open before it has done anything, so EINTR means try again.
  do h = ::open(nativeName(fileName).c_str(), flags);
  while (h < 0 && errno == EINTR);
  if (h >= 0) {
    struct stat st;
    // POSIX lets a folder be opened for reading, so the kind is checked on the open handle. errno
    // is set after close, which might change it.
    if (::fstat(h, &st) == 0 && S_ISDIR(st.st_mode)) {  // a folder is no file
      ::close(h);
      errno = EISDIR;
      return InvalidHandle;
    }
  }
  return h < 0 ? InvalidHandle : h;
}

THandle KWOFileCreate(const UnicodeString& fileName) {
  int h;
  // An existing file is emptied at once. The process's umask takes its bits away from 0666.
  do h = ::open(nativeName(fileName).c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0666);
  while (h < 0 && errno == EINTR);
  return h < 0 ? InvalidHandle : h;
}

// rename replaces an existing target in one step, but only within one file system; a temporary
// file beside the target meets that.
bool KWOReplaceFile(const UnicodeString& source, const UnicodeString& target) {
  return std::rename(nativeName(source).c_str(), nativeName(target).c_str()) == 0;
}

bool KWODeleteFile(const UnicodeString& fileName) { return ::unlink(nativeName(fileName).c_str()) == 0; }

#endif
