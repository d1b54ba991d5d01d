// The block-compressed stream reader on arbitrary bytes (the first byte picks the method). It
// ends in EReadError or a result, within memory bounded by the input.
#include "components/runtime/KWOCompress.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const TKWOCompressionType method = (data[0] & 1) ? ctZLib : ctLZRW;
  TMemoryStream source;
  if (size > 1) source.WriteBuffer(data + 1, static_cast<int>(size - 1));
  source.SetPosition(0);
  TMemoryStream dest;
  try {
    KWOLoadCompressedStream(&source, &dest, method);
  } catch (const EReadError&) {
    return 0;
  }
  // Each block yields at most a slice and takes at least 5 bytes.
  if (dest.Size() > static_cast<std::int64_t>(size / 5 + 1) * KWOLZRWSliceSize) __builtin_trap();
  // What was read writes and reads back the same.
  if (dest.Size() > (1 << 20)) return 0;
  dest.SetPosition(0);
  TMemoryStream again;
  KWOSaveCompressedStream(&dest, &again, static_cast<int>(dest.Size()), method);
  again.SetPosition(0);
  TMemoryStream back;
  KWOLoadCompressedStream(&again, &back, method);
  if (back.Size() != dest.Size() || (dest.Size() && std::memcmp(back.Memory(), dest.Memory(), static_cast<std::size_t>(dest.Size())) != 0))
    __builtin_trap();
  return 0;
}
