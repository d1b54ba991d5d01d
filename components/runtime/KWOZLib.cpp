/*
 * Wraps zlib's deflate and inflate as streams over another stream: writes on one class are
 * compressed into it, reads on the other decompress out of it. Both pass compressed bytes through
 * buffer_ and keep in streamPosition_ where they left the other stream; a Write, Finish or Read
 * that has work to do first seeks back there, so other code may move that stream between calls.
 * The compressed data is complete only after Finish, since until then bytes wait in buffer_ and
 * inside zlib.
 */
#include "components/runtime/KWOZLib.h"

#include <zlib.h>

// Zero and positive results go back to the caller because they carry meaning: Z_STREAM_END (1)
// ends the loops in Finish and Read.
int CCheck(int code) {
  if (code < 0) throw Exception(Format("Compression error %d", code));
  return code;
}

// ---- TKWOCustomZlibStream ----------------------------------------------------------------------

TKWOCustomZlibStream::TKWOCustomZlibStream(TStream* stream)
    : stream_(stream), streamPosition_(stream->Position()), z_(new z_stream_s{}), buffer_(BufferSize) {}

// Defined here because the header only forward-declares z_stream_s, and unique_ptr needs the
// complete type to delete it.
TKWOCustomZlibStream::~TKWOCustomZlibStream() = default;

void TKWOCustomZlibStream::Progress() {
  if (OnProgress) OnProgress(this);
}

void TKWOCustomZlibStream::InvalidOperation() { throw EStreamError("Invalid stream operation"); }

// ---- TKWOCompressionStream ---------------------------------------------------------------------

TKWOCompressionStream::TKWOCompressionStream(TKWOCompressionLevel level, TStream* dest) : TKWOCustomZlibStream(dest) {
  const int zlibLevel = level == clNone ? 0 : level == clFastest ? 1 : level == clMax ? 9 : Z_DEFAULT_COMPRESSION;
  CCheck(deflateInit(z_.get(), zlibLevel));
  z_->next_out = buffer_.data();
  z_->avail_out = BufferSize;
}

TKWOCompressionStream::~TKWOCompressionStream() {
  if (!finished_) {
    try {
      Finish();
    } catch (...) {
      // Nothing can be reported from here; callers that must know call Finish.
    }
  }
  // deflateEnd clears state, so nothing is released twice after a complete Finish; when Finish
  // raised midway, state is still set and is released here.
  if (z_->state) deflateEnd(z_.get());
}

int TKWOCompressionStream::Read(void*, int) { InvalidOperation(); }

void TKWOCompressionStream::flushBuffer() {
  stream_->WriteBuffer(buffer_.data(), BufferSize);
  z_->next_out = buffer_.data();
  z_->avail_out = BufferSize;
  streamPosition_ = stream_->Position();
  Progress();
}

int TKWOCompressionStream::Write(const void* buffer, int count) {
  if (finished_) InvalidOperation();
  if (count <= 0) return 0;
  z_->next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  z_->avail_in = static_cast<uInt>(count);
  if (stream_->Position() != streamPosition_) stream_->SetPosition(streamPosition_);
  while (z_->avail_in > 0) {
    const uInt outBefore = z_->avail_out;
    CCheck(deflate(z_.get(), Z_NO_FLUSH));
    // Counted before flushBuffer resets avail_out: 65536 before and 65000 after deflate means 536
    // new bytes.
    totalOut_ += outBefore - z_->avail_out;
    if (z_->avail_out == 0) flushBuffer();
  }
  totalIn_ += count;
  return count;
}

std::int64_t TKWOCompressionStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == soCurrent) return totalIn_;
  InvalidOperation();
}

void TKWOCompressionStream::Finish() {
  if (finished_) return;
  finished_ = true;  // a failed finish is not tried again
  if (stream_->Position() != streamPosition_) stream_->SetPosition(streamPosition_);
  z_->next_in = nullptr;
  z_->avail_in = 0;
  for (;;) {
    const uInt outBefore = z_->avail_out;
    // Z_FINISH is repeated until Z_STREAM_END. Flushing a full buffer in between gives zlib room;
    // without output space it would return Z_BUF_ERROR, which CCheck raises.
    const int result = CCheck(deflate(z_.get(), Z_FINISH));
    totalOut_ += outBefore - z_->avail_out;
    if (z_->avail_out == 0) flushBuffer();
    if (result == Z_STREAM_END) break;
  }
  stream_->WriteBuffer(buffer_.data(), static_cast<int>(BufferSize - z_->avail_out));
  streamPosition_ = stream_->Position();
  deflateEnd(z_.get());
}

// 1000 bytes in and 250 out give 75; output larger than the input gives a negative rate. Before
// Finish, totalOut_ lacks what zlib still holds back.
float TKWOCompressionStream::GetCompressionRate() const {
  if (totalIn_ == 0) return 0;
  return static_cast<float>((1.0 - static_cast<double>(totalOut_) / static_cast<double>(totalIn_)) * 100.0);
}

// ---- TKWODecompressionStream -------------------------------------------------------------------

TKWODecompressionStream::TKWODecompressionStream(TStream* source)
    : TKWOCustomZlibStream(source), start_(streamPosition_) {
  z_->next_in = buffer_.data();
  z_->avail_in = 0;
  CCheck(inflateInit(z_.get()));
}

TKWODecompressionStream::~TKWODecompressionStream() {
  try {
    // Read fetches whole buffers and so runs ahead: with streamPosition_ at 65536 and 1000 bytes
    // unused, source goes back to 64536.
    stream_->SetPosition(streamPosition_ - z_->avail_in);
  } catch (...) {
  }
  inflateEnd(z_.get());
}

int TKWODecompressionStream::Read(void* buffer, int count) {
  if (count <= 0 || ended_) return 0;
  z_->next_out = static_cast<Bytef*>(buffer);
  z_->avail_out = static_cast<uInt>(count);
  if (stream_->Position() != streamPosition_) stream_->SetPosition(streamPosition_);
  while (z_->avail_out > 0) {
    if (z_->avail_in == 0) {
      const int n = stream_->Read(buffer_.data(), BufferSize);
      if (n <= 0) break;
      z_->next_in = buffer_.data();
      z_->avail_in = static_cast<uInt>(n);
      streamPosition_ = stream_->Position();
      Progress();
    }
    int result = inflate(z_.get(), Z_NO_FLUSH);
    // Z_NEED_DICT is positive, so CCheck would let it through.
    if (result == Z_NEED_DICT) result = Z_DATA_ERROR;  // no dictionary to give it
    CCheck(result);
    if (result == Z_STREAM_END) {
      ended_ = true;  // bytes after the zlib stream are not part of it
      break;
    }
  }
  const int produced = count - static_cast<int>(z_->avail_out);
  totalOut_ += produced;
  return produced;
}

int TKWODecompressionStream::Write(const void*, int) { InvalidOperation(); }

std::int64_t TKWODecompressionStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == soBeginning) {
    CCheck(inflateReset(z_.get()));
    z_->next_in = buffer_.data();
    // Drops input buffered from the old position, so that the next Read refills from start_.
    z_->avail_in = 0;
    stream_->SetPosition(start_);
    streamPosition_ = start_;
    totalOut_ = 0;
    ended_ = false;
    return 0;
  }
  if ((origin == soCurrent && offset >= 0) || (origin == soBeginning && offset > totalOut_)) {
    // With 1000 bytes already produced, Seek(5000, soBeginning) skips 4000.
    std::int64_t skip = origin == soCurrent ? offset : offset - totalOut_;
    std::uint8_t scratch[4096];
    while (skip > 0) {
      const int n = static_cast<int>(skip < 4096 ? skip : 4096);
      const int got = Read(scratch, n);
      skip -= got;
      if (got < n) break;  // the end of the data
    }
    return totalOut_;
  }
  InvalidOperation();
}
