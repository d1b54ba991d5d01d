// Waves on arbitrary bytes: the parser, LoadFromStream, the size-prefixed form of list items and
// form files ("Data", LoadFromStreamEx) and the compressed form. A wave that loads keeps exactly
// the bytes it was given and writes them back; one that does not load keeps what it had.
#include "components/graphics/KWOWave.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string bytesOf(TMemoryStream* s) {
  return s ? std::string(static_cast<const char*>(s->Memory()), static_cast<std::size_t>(s->Size())) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    TStringStream stream{AnsiString(bytes)};
    TKWOWaveInfo info;
    const bool valid = KWOGetWaveStreamInfo(&stream, info);
    if (stream.Position() != 0) __builtin_trap();
    TKWOWave wave;
    try {
      wave.LoadFromStream(&stream);
      if (!valid && size > 0) __builtin_trap();
      if (bytesOf(wave.Data()) != bytes) __builtin_trap();
      const TKWOWaveInfo held = wave.Info();
      if (held.SampleRate != info.SampleRate || held.Bits != info.Bits) __builtin_trap();
      TMemoryStream ex;
      wave.SaveToStreamEx(&ex);
      ex.SetPosition(0);
      TKWOWave back;
      back.LoadFromStreamEx(&ex);
      if (bytesOf(back.Data()) != bytes) __builtin_trap();
    } catch (const EKWOInvalidWave&) {
      if (valid) __builtin_trap();
    }
  }
  for (bool compressed : {false, true}) {
    TStringStream stream{AnsiString(bytes)};
    TKWOWave wave;
    try {
      stReadWave(&stream, &wave, compressed);
      TMemoryStream out;
      stWriteWave(&out, &wave, compressed);
      out.SetPosition(0);
      TKWOWave back;
      stReadWave(&out, &back, compressed);
      if (bytesOf(back.Data()) != bytesOf(wave.Data())) __builtin_trap();
    } catch (const Exception&) {
      if (!wave.Empty()) __builtin_trap();  // a failed read keeps the wave as it was: empty
    }
  }
  return 0;
}
