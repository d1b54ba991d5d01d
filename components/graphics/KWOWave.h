// Wave sounds: TKWOWave keeps one sound as a complete RIFF WAVE file in memory, reports its
// format, keeps itself in form files and list files, and plays it through the platform's simple
// sound call.
//
// The wave parser (KWOGetWaveStreamInfo) reads, from the stream's position: "RIFF", the RIFF
// length, "WAVE", then the "fmt " chunk, which must come first, with a length of at least 16:
// format tag (16 bits), channels (16), samples per second (32), average bytes per second (32),
// block alignment (16) and bits per sample (16). Every read is counted: data that ends early
// fails. A wave whose data fails the parser is refused with EKWOInvalidWave and the wave keeps
// what it had.
//
// Stored forms: the size-prefixed form (a 4-byte length, then the file) of form files ("Data")
// and plain list items; the compressed form (the file as one ctLZRW compressed stream) of
// compressed list items.
//
// Playing: from memory, only when there is a wave output device. The sound calls go through
// KWOSetSoundCalls, so that tests see their arguments; the platform's are the default.
#pragma once

#include "components/runtime/KWOObject.h"

#include <cstdint>
#include <memory>

KESTRUM_EXCEPTION_CLASS(EKWOInvalidWave, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOErrorCheckingWave, Exception);  // declared, not raised

enum TKWOChannelMode : std::uint8_t { cmUnknown, cmMono, cmStereo };
enum TKWOWaveFormat : std::uint8_t { wfUnknown, wfPCM };
enum TKWOSndPlayMode { sdSync, sdAsync, sdLoop };

struct TKWOWaveInfo {
  std::uint32_t RiffLength = 0;
  std::uint32_t SampleRate = 0;
  TKWOChannelMode ChannelMode = cmUnknown;
  TKWOWaveFormat Format = wfUnknown;
  std::uint16_t Bits = 0;  // bits per sample
};

// Parses the wave at the stream's position (see above) and goes back to where it began. False
// for no stream, an empty one, or data that is no wave; info then holds the fields read so far.
bool KWOGetWaveStreamInfo(TStream* stream, TKWOWaveInfo& info);
// False when the file does not exist; otherwise the file parsed.
bool KWOGetWaveFileInfo(const AnsiString& fileName, TKWOWaveInfo& info);

// The platform's sound calls (sndPlaySoundA and waveOutGetNumDevs in the Windows build; natively
// there is no device).
struct TKWOSoundCalls {
  bool (*PlaySound)(const void* sound, unsigned flags) = nullptr;
  unsigned (*WaveOutDevices)() = nullptr;
};
// Flags of the sound call.
inline constexpr unsigned KWOSndAsync = 0x0001, KWOSndNoDefault = 0x0002, KWOSndMemory = 0x0004, KWOSndLoop = 0x0008;
TKWOSoundCalls KWOPlatformSoundCalls();
// Installs calls and returns the ones before.
TKWOSoundCalls KWOSetSoundCalls(const TKWOSoundCalls& calls);
// Whether there is a wave output device.
bool KWOMMWavePossible();

// The base of waves.
class TKWOCustomWave : public TKWOObject {
public:
  using TKWOObject::TKWOObject;
  // Plays the sound in the mode; whether it started.
  virtual bool PlaySoundExt(TKWOSndPlayMode mode) = 0;
  bool PlaySound(TKWOSndPlayMode mode) { return PlaySoundExt(mode); }
};

class TKWOWave : public TKWOCustomWave {
public:
  // An empty wave.
  explicit TKWOWave(TPersistent* owner = nullptr);
  // A wave loaded from the file.
  explicit TKWOWave(const AnsiString& fileName);
  // Stops the sound when the wave has data.
  ~TKWOWave() override;

  // Null empties the wave; another TKWOWave is copied byte for byte (a sound playing stops first).
  void Assign(TPersistent* source) override;
  // The binary property "Data": the size-prefixed form, written when the wave has data.
  void DefineProperties(TFiler* filer) override;

  // The whole file (read, others denied reading).
  void LoadFromFile(const AnsiString& fileName);
  // From the stream's position to its end. An empty stream empties the wave; a non-empty stream
  // at its end is no wave.
  void LoadFromStream(TStream* stream);
  // A 4-byte length, then that many bytes (0 empties the wave); a length beyond the bytes left
  // raises EReadError.
  void LoadFromStreamEx(TStream* stream);
  // One compressed stream (ctLZRW).
  void LoadCompressedFromStream(TStream* stream);
  // The file bytes, written to a new file that replaces the old in one step.
  void SaveToFile(const AnsiString& fileName);
  void SaveToStream(TStream* stream);
  void SaveToStreamEx(TStream* stream);
  void SaveCompressedToStream(TStream* stream);

  // size bytes of the stream become the wave (0 empties it); data that is no wave raises
  // EKWOInvalidWave and keeps the wave as it was.
  void ReadStream(std::int64_t size, TStream* stream);
  // Takes over data (null empties the wave): a sound playing stops first; signals a change.
  void NewWave(std::unique_ptr<TMemoryStream> data);
  void FreeWave() { NewWave(nullptr); }

  bool Empty() const { return !data_ || data_->Size() == 0; }
  std::int64_t Size() const { return data_ ? data_->Size() : 0; }
  TMemoryStream* Data() const { return data_.get(); }
  // The parser's view; all 0 for an empty wave.
  TKWOWaveInfo Info() const;
  std::uint32_t SampleRate() const { return Info().SampleRate; }
  TKWOChannelMode ChannelMode() const { return Info().ChannelMode; }
  TKWOWaveFormat Format() const { return Info().Format; }
  std::uint16_t Bits() const { return Info().Bits; }

  // Asynchronous play (flags 7); false without data or without a device.
  bool Play();
  // Flags 6 (sdSync, and any other mode), 7 (sdAsync), 15 (sdLoop).
  bool PlaySoundExt(TKWOSndPlayMode mode) override;
  // Stops whatever sound is playing (no sound, flags 4).
  void Stop();

private:
  bool play(unsigned flags);
  void readData(TStream* stream) { LoadFromStreamEx(stream); }
  void writeData(TStream* stream) { SaveToStreamEx(stream); }

  std::unique_ptr<TMemoryStream> data_;
};

// The stored forms of a wave in list items: size-prefixed, or compressed.
void stWriteWave(TStream* stream, TKWOWave* wave, bool compressed);
void stReadWave(TStream* stream, TKWOWave* wave, bool compressed);
