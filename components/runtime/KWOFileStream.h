// Files by UTF-16 name: TKWOFileStream, KWOFileOpen, KWOFileCreate, KWOFileAge and KWOFileExists.
#pragma once

#include "classlib/core/Classes.h"

#include <cstdint>
#include <string_view>

// The access and sharing of an open mode (the class library's fmOpen... | fmShare... values;
// 65535 creates). Access 3 and sharing above fmShareDenyNone are invalid.
struct TKWOOpenMode {
  bool Valid = false;
  bool Create = false;
  std::uint32_t Access = 0;  // GENERIC_READ 0x80000000 / GENERIC_WRITE 0x40000000
  std::uint32_t Share = 0;   // FILE_SHARE_READ 1 / FILE_SHARE_WRITE 2
};
TKWOOpenMode KWOOpenModeOf(std::uint16_t mode);

// A file handle as a stream; EFOpenError "Cannot open file %s" / EFCreateError "Cannot create
// file %s" when it cannot be opened or created. Natively the name is taken as UTF-8 and the
// sharing is not enforced.
class TKWOFileStream : public THandleStream {
public:
  TKWOFileStream(const UnicodeString& fileName, std::uint16_t mode);
  TKWOFileStream(const UnicodeString& fileName, std::uint16_t mode, std::uint32_t rights)
      : TKWOFileStream(fileName, mode) {
    (void)rights;
  }
  ~TKWOFileStream() override;
};

// A handle, or -1.
THandle KWOFileOpen(const UnicodeString& fileName, std::uint16_t mode);
THandle KWOFileCreate(const UnicodeString& fileName);

// Writes bytes to a new file beside fileName (created with KWOFileCreate), flushes it to the disk
// and puts it in fileName's place in one step: the file is never missing or half-written. On
// failure the old file is left as it was and EFCreateError or EWriteError names the file.
void KWOWriteFileAtomically(const UnicodeString& fileName, std::string_view bytes);
// What KWOWriteFileAtomically stands on: replacing target by source in one step, and deleting.
bool KWOReplaceFile(const UnicodeString& source, const UnicodeString& target);
bool KWODeleteFile(const UnicodeString& fileName);

// Windows build only below.

// The last-write time as a local DOS date-time; -1 for a missing file, a folder, a wildcard name
// or a time outside the DOS range.
int KWOFileAge(const UnicodeString& fileName);
// Whether a file (not a folder) of that exact name exists, whatever its date.
bool KWOFileExists(const UnicodeString& fileName);
