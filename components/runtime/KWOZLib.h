// Streams that compress what is written to them into another stream, and decompress what is
// read from them out of another stream, in the zlib format.
#pragma once

#include "classlib/core/Classes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct z_stream_s;

enum TKWOCompressionLevel { clNone, clFastest, clDefault, clMax };  // zlib levels 0, 1, -1, 9

// Returns a zlib result that is not an error; a negative one raises Exception
// "Compression error <code>".
int CCheck(int code);

// What both streams share: the other stream (not owned), the position in it at which the
// wrapper continues, the zlib state and a 64 KiB work buffer.
class TKWOCustomZlibStream : public TStream {
public:
  ~TKWOCustomZlibStream() override;

  // Fired each time the work buffer is written out or refilled.
  TNotifyEvent OnProgress;

protected:
  explicit TKWOCustomZlibStream(TStream* stream);
  void Progress();
  [[noreturn]] static void InvalidOperation();

  static constexpr int BufferSize = 65536;
  TStream* stream_;
  std::int64_t streamPosition_;
  std::unique_ptr<z_stream_s> z_;
  std::vector<std::uint8_t> buffer_;
};

// Compresses what is written to it into dest, from dest's position at construction. Finish
// writes the end of the zlib stream and reports a failed write; the destructor finishes a
// stream that was not finished, but can report nothing.
class TKWOCompressionStream : public TKWOCustomZlibStream {
public:
  TKWOCompressionStream(TKWOCompressionLevel level, TStream* dest);
  ~TKWOCompressionStream() override;

  int Read(void* buffer, int count) override;  // raises "Invalid stream operation"
  // Returns count; after Finish raises "Invalid stream operation".
  int Write(const void* buffer, int count) override;
  // Seek(0, soCurrent) gives the bytes written so far; every other seek raises.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

  // Ends the zlib stream and writes what is left; raises EWriteError when dest cannot take it.
  // Later calls do nothing.
  void Finish();
  // (1 - compressed / uncompressed) * 100, or 0 before anything was written.
  float GetCompressionRate() const;

private:
  // Writes the full work buffer to dest and starts it again.
  void flushBuffer();

  bool finished_ = false;
  std::int64_t totalIn_ = 0;
  std::int64_t totalOut_ = 0;
};

// Decompresses out of source, from source's position at construction.
class TKWODecompressionStream : public TKWOCustomZlibStream {
public:
  explicit TKWODecompressionStream(TStream* source);
  // Leaves source just after the compressed data consumed.
  ~TKWODecompressionStream() override;

  // Up to count bytes: fewer at the end of the zlib stream or of source. Corrupt data (a
  // preset dictionary included) raises "Compression error <code>".
  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;  // raises "Invalid stream operation"
  // Seek(0, soBeginning) restarts from source's position at construction. Seeks forward
  // (soCurrent with offset >= 0, soBeginning past the position) read and drop the bytes
  // between, stopping at the end of the data. Both give the position reached; every other seek
  // raises "Invalid stream operation".
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

private:
  std::int64_t start_;
  std::int64_t totalOut_ = 0;
  bool ended_ = false;
};
