// Open modes of the file routines, the file stream and the one-step replacement of a file.
#include "components/runtime/KWOFileStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>

// Bits 0-1 of the mode hold the access and bits 4-7 the sharing; the other bits are ignored. Mode
// 0x20 gives access 0 (GENERIC_READ) and sharing 2, which kShare turns into 1 (FILE_SHARE_READ).
// 65535 has to be tested first, as its low bits are access 3 and would be refused as invalid.
TKWOOpenMode KWOOpenModeOf(std::uint16_t mode) {
  TKWOOpenMode m;
  if (mode == 65535) {
    m.Valid = m.Create = true;
    m.Access = 0x80000000u | 0x40000000u;
    return m;
  }
  static constexpr std::uint32_t kAccess[] = {0x80000000u, 0x40000000u, 0xC0000000u};
  static constexpr std::uint32_t kShare[] = {0, 0, 1, 2, 3};
  const unsigned access = mode & 3u;
  const unsigned share = (mode >> 4) & 15u;
  if (access == 3 || share > 4) return m;
  m.Valid = true;
  m.Access = kAccess[access];
  m.Share = kShare[share];
  return m;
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

TKWOFileStream::~TKWOFileStream() { FileClose(handle_); }

void KWOWriteFileAtomically(const UnicodeString& fileName, std::string_view bytes) {
  // Tells apart two writes of this process that fall on the same clock tick; the clock value alone
  // might repeat.
  static std::atomic<unsigned> serial{0};
  const auto stamp = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const UnicodeString temporary =
      fileName + UnicodeString(Format(".%x%x.tmp", static_cast<unsigned>(stamp & 0xFFFFFFFFu), serial++));
  bool written = false;
  {
    // The inner block closes the stream before the replacement: on Windows the file is open
    // without sharing and could not be moved.
    TKWOFileStream stream(temporary, 65535);  // EFCreateError when the folder takes no new file
    std::size_t done = 0;
    while (done < bytes.size()) {
      // Pieces of at most 1 MiB keep the size within the int that Write takes.
      const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      if (stream.Write(bytes.data() + done, chunk) != chunk) break;
      done += static_cast<std::size_t>(chunk);
    }
    written = done == bytes.size() && FileFlush(stream.Handle());
  }
  if (!written || !KWOReplaceFile(temporary, fileName)) {
    // The error is fetched before the deletion, which may set one of its own.
    const int error = LastOSError();
    KWODeleteFile(temporary);
    throw EWriteError("Cannot write file \"" + AnsiString(fileName) + "\". " + SysErrorMessage(error));
  }
}
