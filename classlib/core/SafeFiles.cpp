// Replacing a file without ever leaving it missing or half-written.
#include "classlib/core/SysUtils.h"

#include <atomic>
#include <algorithm>
#include <chrono>

namespace {

// The suffix goes after the full file name, which keeps the temporary file in the target's
// directory. The serial tells apart two calls that read the same clock value.
AnsiString temporaryNameFor(const AnsiString& fileName) {
  static std::atomic<unsigned> serial{0};
  const auto stamp = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return fileName + Format(".%x%x.tmp", static_cast<unsigned>(stamp & 0xFFFFFFFFu), serial++);
}

}  // namespace

void WriteFileAtomically(const AnsiString& fileName, std::string_view bytes, bool flushToDisk) {
  const AnsiString temporary = temporaryNameFor(fileName);
  const THandle handle = FileCreate(temporary);
  if (handle == InvalidHandle) {
    const int error = LastOSError();  // before anything else can change it
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(error));
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    // Chunks of at most 1 MiB keep the count within an int: 2.5 MiB goes out as 1, 1 and 0.5. A
    // short write advances done by what was written.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    const int n = FileWrite(handle, bytes.data() + done, chunk);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // Taken before FileClose and DeleteFile, either of which may change the last error.
  int error = ok ? 0 : LastOSError();
  if (ok && flushToDisk && !FileFlush(handle)) ok = false, error = LastOSError();
  FileClose(handle);
  if (ok && !ReplaceFileAtomically(temporary, fileName)) ok = false, error = LastOSError();
  if (!ok) {
    DeleteFile(temporary);
    throw EWriteError("Cannot write file \"" + fileName + "\". " + SysErrorMessage(error));
  }
}
