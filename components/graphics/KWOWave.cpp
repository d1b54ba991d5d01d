// Wave sounds: the parser, the stored forms and playing.
#include "components/graphics/KWOWave.h"

#include "classlib/core/Streaming.h"
#include "components/graphics/KWOStreamUtils.h"
#include "components/runtime/KWOCompress.h"

#include <cstring>

namespace {

// The table is filled with the platform's functions on first use. It is returned by reference, so
// a replacement stored by KWOSetSoundCalls takes effect from the next call on.
TKWOSoundCalls& soundCalls() {
  static TKWOSoundCalls calls = KWOPlatformSoundCalls();
  return calls;
}

bool readExact(TStream* stream, void* buffer, int count) { return stream->Read(buffer, count) == count; }

bool readTag(TStream* stream, const char* tag) {
  char b[4];
  return readExact(stream, b, 4) && std::memcmp(b, tag, 4) == 0;
}

// Builds the value byte by byte, so the result does not depend on the machine's byte order: the
// bytes 10 27 (hex) give 0x2710, or 10000. The accumulator has 32 bits, so T may be at most four
// bytes wide.
template <class T>
bool readLE(TStream* stream, T& value) {
  std::uint8_t b[sizeof(T)];
  if (!readExact(stream, b, sizeof b)) return false;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint32_t>(b[i]) << (8 * i);
  value = static_cast<T>(v);
  return true;
}

// Reads 36 bytes on success: 12 of RIFF header, 8 of chunk header and 16 of format fields. The
// fields are stored as they are read, so after a failure info may be partly filled.
bool parse(TStream* stream, TKWOWaveInfo& info) {
  std::uint32_t fmtLength = 0, averageBytes = 0;
  std::uint16_t tag = 0, channels = 0, blockAlign = 0;
  if (!readTag(stream, "RIFF") || !readLE(stream, info.RiffLength) || !readTag(stream, "WAVE")) return false;
  // The format chunk must come first; its six fields take 16 bytes.
  if (!readTag(stream, "fmt ") || !readLE(stream, fmtLength) || fmtLength < 16) return false;
  if (!readLE(stream, tag) || !readLE(stream, channels) || !readLE(stream, info.SampleRate) ||
      !readLE(stream, averageBytes))
    return false;
  info.Format = tag == 1 ? wfPCM : wfUnknown;
  // Other channel counts do not fail the parse: 6 channels give cmUnknown and the reading goes on.
  info.ChannelMode = channels == 1 ? cmMono : channels == 2 ? cmStereo : cmUnknown;
  // The block alignment is read only to get past it to the bits field.
  return readLE(stream, blockAlign) && readLE(stream, info.Bits);
}

}  // namespace

// Parses from the stream's current position and puts that position back whether or not the parse
// succeeds, so a caller can still read the same data afterwards.
bool KWOGetWaveStreamInfo(TStream* stream, TKWOWaveInfo& info) {
  info = TKWOWaveInfo{};
  if (!stream || stream->Size() == 0) return false;
  const std::int64_t start = stream->Position();
  const bool ok = parse(stream, info);
  stream->SetPosition(start);
  return ok;
}

bool KWOGetWaveFileInfo(const AnsiString& fileName, TKWOWaveInfo& info) {
  info = TKWOWaveInfo{};
  if (!FileExists(fileName)) return false;
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  return KWOGetWaveStreamInfo(&file, info);
}

TKWOSoundCalls KWOSetSoundCalls(const TKWOSoundCalls& calls) {
  // This must be a copy: a reference would show the new table after the next line, and the caller
  // could not restore the old one.
  const TKWOSoundCalls previous = soundCalls();
  soundCalls() = calls;
  return previous;
}

bool KWOMMWavePossible() { return soundCalls().WaveOutDevices && soundCalls().WaveOutDevices() != 0; }

// ---------------------------------------------------------------------------------------------
// TKWOWave
// ---------------------------------------------------------------------------------------------

TKWOWave::TKWOWave(TPersistent* owner) : TKWOCustomWave(owner) {}

TKWOWave::TKWOWave(const AnsiString& fileName) : TKWOCustomWave(nullptr) { LoadFromFile(fileName); }

TKWOWave::~TKWOWave() {
  // An asynchronous sound may still be reading the memory of data_, so it is stopped before the
  // members are destroyed.
  if (!Empty()) Stop();
}

void TKWOWave::Assign(TPersistent* source) {
  if (!source) {
    FreeWave();
    return;
  }
  if (auto* wave = dynamic_cast<TKWOWave*>(source)) {
    if (wave == this) return;
    auto copy = std::make_unique<TMemoryStream>();
    if (wave->data_) copy->LoadFromStream(wave->data_.get());
    // The copy is complete before the old wave is replaced, so an exception while copying leaves
    // this wave as it was.
    NewWave(std::move(copy));
    return;
  }
  TKWOCustomWave::Assign(source);
}

void TKWOWave::DefineProperties(TFiler* filer) {
  TKWOCustomWave::DefineProperties(filer);
  filer->DefineBinaryProperty("Data", TStreamProc(this, &TKWOWave::readData), TStreamProc(this, &TKWOWave::writeData),
                              data_ != nullptr);
}

void TKWOWave::LoadFromFile(const AnsiString& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyRead);
  file.SetPosition(0);
  ReadStream(file.Size(), &file);
}

// Takes everything from the current position to the end. An empty stream clears the wave through
// ReadStream, while a stream of 100 bytes at position 100 raises.
void TKWOWave::LoadFromStream(TStream* stream) {
  const std::int64_t left = stream->Size() - stream->Position();
  if (stream->Size() > 0 && left <= 0) throw EKWOInvalidWave("TKWOWave: no wave data: the stream is at its end");
  ReadStream(left, stream);
}

void TKWOWave::LoadFromStreamEx(TStream* stream) { ReadStream(stReadLength(stream), stream); }

void TKWOWave::LoadCompressedFromStream(TStream* stream) {
  TMemoryStream file;
  KWOLoadCompressedStream(stream, &file, ctLZRW);
  // Decompressing leaves the position behind the written data; without the rewind LoadFromStream
  // would find nothing left and raise.
  file.SetPosition(0);
  LoadFromStream(&file);
}

void TKWOWave::SaveToFile(const AnsiString& fileName) {
  WriteFileAtomically(fileName, data_ ? std::string_view(static_cast<const char*>(data_->Memory()),
                                                         static_cast<std::size_t>(data_->Size()))
                                      : std::string_view());
}

void TKWOWave::SaveToStream(TStream* stream) {
  if (data_ && data_->Size() > 0) stream->WriteBuffer(data_->Memory(), static_cast<int>(data_->Size()));
}

void TKWOWave::SaveToStreamEx(TStream* stream) {
  // The length prefix tells LoadFromStreamEx where the wave ends inside a longer stream. An empty
  // wave is stored as 0 and reads back as empty.
  stWriteInteger(stream, static_cast<std::int32_t>(Size()));
  SaveToStream(stream);
}

void TKWOWave::SaveCompressedToStream(TStream* stream) {
  TMemoryStream file;
  SaveToStream(&file);
  file.SetPosition(0);
  KWOSaveCompressedStream(&file, stream, static_cast<int>(file.Size()), ctLZRW);
}

// Loads into a separate buffer and checks it before NewWave, so a short or invalid stream raises
// with the old wave still in place.
void TKWOWave::ReadStream(std::int64_t size, TStream* stream) {
  if (size <= 0) {
    FreeWave();
    return;
  }
  // Checked before allocating, so a wrong length prefix cannot request a huge buffer. The upper
  // limit keeps the cast to int below from overflowing.
  if (size > stream->Size() - stream->Position() || size > INT32_MAX) throw EReadError("The wave data ends early");
  auto data = std::make_unique<TMemoryStream>();
  data->SetSize(size);
  stream->ReadBuffer(data->Memory(), static_cast<int>(size));
  data->SetPosition(0);
  TKWOWaveInfo info;
  if (!KWOGetWaveStreamInfo(data.get(), info)) throw EKWOInvalidWave("TKWOWave: the data is no valid RIFF WAVE");
  NewWave(std::move(data));
}

void TKWOWave::NewWave(std::unique_ptr<TMemoryStream> data) {
  // Stopping has to come before the assignment, which frees the memory a running sound may be
  // using.
  if (!Empty()) Stop();
  data_ = std::move(data);
  if (data_) data_->SetPosition(0);
  Change();
}

TKWOWaveInfo TKWOWave::Info() const {
  TKWOWaveInfo info;
  // Parsing starts at the stream's position, which NewWave sets to 0 and KWOGetWaveStreamInfo
  // restores, so repeated calls give the same answer.
  if (!Empty()) KWOGetWaveStreamInfo(data_.get(), info);
  return info;
}

// The flags must include KWOSndMemory, because the first argument passed on is the wave's bytes
// and not a name.
bool TKWOWave::play(unsigned flags) {
  if (Empty() || !KWOMMWavePossible() || !soundCalls().PlaySound) return false;
  return soundCalls().PlaySound(data_->Memory(), flags);
}

bool TKWOWave::Play() { return play(KWOSndAsync | KWOSndNoDefault | KWOSndMemory); }

bool TKWOWave::PlaySoundExt(TKWOSndPlayMode mode) {
  switch (mode) {
    case sdAsync: return play(KWOSndAsync | KWOSndNoDefault | KWOSndMemory);
    case sdLoop: return play(KWOSndLoop | KWOSndAsync | KWOSndNoDefault | KWOSndMemory);
    // Without KWOSndAsync the call returns only when the sound has finished.
    default: return play(KWOSndNoDefault | KWOSndMemory);
  }
}

void TKWOWave::Stop() {
  if (soundCalls().PlaySound) soundCalls().PlaySound(nullptr, KWOSndMemory);
}

// The choice of form is not written here, so stReadWave must be given the same compressed value.
void stWriteWave(TStream* stream, TKWOWave* wave, bool compressed) {
  if (compressed) wave->SaveCompressedToStream(stream);
  else wave->SaveToStreamEx(stream);
}

void stReadWave(TStream* stream, TKWOWave* wave, bool compressed) {
  if (compressed) wave->LoadCompressedFromStream(stream);
  else wave->LoadFromStreamEx(stream);
}
