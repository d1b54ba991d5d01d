// The buffer stream reader on arbitrary bytes: a result or EReadError, never more items or
// bytes than the stream holds, and a failed load leaves the buffer as it was.
#include "components/runtime/KWOBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream;
  if (size) stream.WriteBuffer(data, static_cast<int>(size));
  stream.SetPosition(0);
  TKWODynLIFOBuffer buffer(nullptr);
  buffer.Put(std::malloc(1));
  try {
    buffer.LoadFromStream(&stream);
  } catch (const EReadError&) {
    if (buffer.Count() != 1) __builtin_trap();
    return 0;
  }
  if (static_cast<std::size_t>(buffer.Count()) > size / 4) __builtin_trap();
  // Saved again (without sizes) and loaded, it keeps its count.
  TMemoryStream again;
  buffer.SaveToStream(&again);
  again.SetPosition(0);
  TKWODynLIFOBuffer copy(nullptr);
  copy.LoadFromStream(&again);
  if (copy.Count() != buffer.Count()) __builtin_trap();
  return 0;
}
