// TStream and its descendants.
#include "classlib/core/Classes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

// ---- TStream -----------------------------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, int count) {
  // A short read is an error here, not a partial result: one Read call must deliver all count
  // bytes. A count of zero succeeds without calling Read, and a negative one raises.
  if (count < 0 || (count > 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count) {
  // There is no retry after a short write, so bytes that Write did accept stay in the stream when
  // this raises.
  if (count < 0 || (count > 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

// A count of zero means the whole source from its beginning, so a caller whose computed length may
// be zero must not call this for "nothing". Any other count copies from the source's current
// position, and a source that ends early raises EReadError after the earlier chunks have been
// written.
std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  constexpr int kChunk = 64 * 1024;
  // The buffer is no larger than the copy needs: 100 bytes take a buffer of 100, while 200000
  // bytes go through 65536 in three full chunks and a last one of 3392. The lower bound of 1 keeps
  // a negative count from becoming a huge size.
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(count, 1), kChunk)));
  std::int64_t left = count;
  while (left > 0) {
    const int n = static_cast<int>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// Measures by seeking to the end and back, so the position moves during the call and is restored
// afterwards.
std::int64_t TStream::Size() {
  const std::int64_t position = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) { throw EStreamError("Stream size cannot be changed"); }

// ---- THandleStream and TFileStream -------------------------------------------------------------

int THandleStream::Read(void* buffer, int count) {
  const int n = FileRead(handle_, buffer, count);
  // A failed read looks like the end of the file to callers of Read; ReadBuffer turns both into
  // EReadError.
  return n < 0 ? 0 : n;
}

int THandleStream::Write(const void* buffer, int count) {
  const int n = FileWrite(handle_, buffer, count);
  return n < 0 ? 0 : n;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return FileSeek(handle_, offset, static_cast<int>(origin));
}

void THandleStream::SetSize(std::int64_t size) {
  if (!FileTruncate(handle_, size)) {
    const int error = LastOSError();  // before building the message can change it
    throw EStreamError("Stream size cannot be changed. " + SysErrorMessage(error));
  }
  // A position beyond the new end is pulled back to it, as the memory streams do.
  if (Position() > size) SetPosition(size);
}

// The base starts with InvalidHandle because the file is opened in the body. When opening fails
// the constructor throws, so the destructor does not run and never gets an invalid handle from
// here.
TFileStream::TFileStream(const AnsiString& fileName, unsigned mode) : THandleStream(InvalidHandle), fileName_(fileName) {
  // The low byte of mode is masked off, so bits there do not affect the choice between creating
  // and opening.
  if ((mode & 0xFF00) == fmCreate) {
    handle_ = FileCreate(fileName);
    if (handle_ == InvalidHandle) {
      const int error = LastOSError();
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + SysErrorMessage(error));
    }
  } else {
    handle_ = FileOpen(fileName, mode);
    if (handle_ == InvalidHandle) {
      const int error = LastOSError();
      throw EFOpenError("Cannot open file \"" + fileName + "\". " + SysErrorMessage(error));
    }
  }
}

TFileStream::~TFileStream() { FileClose(handle_); }

// ---- TMemoryStream -----------------------------------------------------------------------------

namespace {

// Bytes available from position in a buffer of size.
int available(std::int64_t position, std::size_t size, int count) {
  // Ruling out positions at or past the end first keeps the subtraction below positive. With 10
  // bytes, position 6 and count 8, the result is 4.
  if (count <= 0 || position < 0 || position >= static_cast<std::int64_t>(size)) return 0;
  return static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(size) - position));
}

std::int64_t seekIn(std::int64_t& position, std::int64_t size, std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
  std::int64_t target = base + offset;
  // Only targets before the beginning are refused, and position is still unchanged then. A target
  // past the end is accepted: reads there give 0 bytes and a write fills the gap.
  if (target < 0) throw EStreamError("Stream seek before the beginning");
  position = target;
  return position;
}

// This limit lets LoadFromStream and SaveToStream cast a whole size to int without loss.
constexpr std::int64_t kMaxMemorySize = std::numeric_limits<std::int32_t>::max();

// Read and Write of the streams that keep their bytes in memory (a vector or a string).
template <class Bytes>
int readBytes(const Bytes& data, std::int64_t& position, void* buffer, int count) {
  const int n = available(position, data.size(), count);
  if (n > 0) std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
  position += n;
  return n;
}

// Grows the bytes as needed; beyond kMaxMemorySize nothing is written (a short write).
template <class Bytes>
int writeBytes(Bytes& data, std::int64_t& position, const void* buffer, int count) {
  if (count <= 0) return 0;
  const std::int64_t end = position + count;
  // All or nothing: a write that would cross the limit stores no bytes and leaves the position
  // alone; WriteBuffer reports it as EWriteError.
  if (end > kMaxMemorySize) return 0;
  try {
    // Writing inside the data overwrites and keeps the tail. Past the end, resize zero-fills the
    // gap: size 10, position 12 and count 3 give size 15 with bytes 10 and 11 zero.
    if (end > static_cast<std::int64_t>(data.size())) data.resize(static_cast<std::size_t>(end));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  std::memcpy(data.data() + position, buffer, static_cast<std::size_t>(count));
  position = end;
  return count;
}

}  // namespace

int TMemoryStream::Read(void* buffer, int count) { return readBytes(data_, position_, buffer, count); }
int TMemoryStream::Write(const void* buffer, int count) { return writeBytes(data_, position_, buffer, count); }

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // Size() must come from the stored bytes here: TStream::Size works through Seek, and the two
  // would call each other without end.
  return seekIn(position_, Size(), offset, origin);
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0 || size > kMaxMemorySize) throw EStreamError(Format("Invalid stream size %d", size));
  try {
    data_.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
  data_.clear();
  // clear alone keeps the vector's capacity; this asks for the memory to be released too.
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  const std::int64_t size = stream->Size();
  // Replaces the old contents before anything is read, so they are lost if the read then fails. A
  // size above the limit raises here, before the cast to int below.
  SetSize(size);
  position_ = 0;
  if (size > 0) stream->ReadBuffer(data_.data(), static_cast<int>(size));
}

void TMemoryStream::SaveToStream(TStream* stream) {
  // Writes the whole contents whatever position_ is, starting at the target's current position.
  if (!data_.empty()) stream->WriteBuffer(data_.data(), static_cast<int>(data_.size()));
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// Like every file the class library writes: a temporary file put in its place in one step, so
// that the file is never left half-written.
void TMemoryStream::SaveToFile(const AnsiString& fileName) {
  WriteFileAtomically(fileName, std::string_view(data_.data(), data_.size()));
}

// ---- TStringStream -----------------------------------------------------------------------------

int TStringStream::Read(void* buffer, int count) { return readBytes(data_, position_, buffer, count); }
int TStringStream::Write(const void* buffer, int count) { return writeBytes(data_, position_, buffer, count); }

std::int64_t TStringStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return seekIn(position_, Size(), offset, origin);
}

void TStringStream::SetSize(std::int64_t size) {
  if (size < 0 || size > kMaxMemorySize) throw EStreamError(Format("Invalid stream size %d", size));
  data_.resize(static_cast<std::size_t>(size));
  if (position_ > size) position_ = size;
}

AnsiString TStringStream::ReadString(int count) {
  // Near the end the string is shorter than count, and at the end it is empty; unlike ReadBuffer,
  // this does not raise.
  const int n = available(position_, data_.size(), count);
  AnsiString s(data_.data() + position_, n);
  position_ += n;
  return s;
}

// Only the characters are stored, with no length or terminator, so a reader must know the count to
// pass to ReadString.
void TStringStream::WriteString(const AnsiString& s) { WriteBuffer(s.data(), s.Length()); }
