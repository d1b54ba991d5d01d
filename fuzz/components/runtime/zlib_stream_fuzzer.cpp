// The zlib decompression stream on arbitrary bytes, driven by a script of reads and seeks in
// the first bytes: every call ends (no endless loop), in a result or an exception.
#include "components/runtime/KWOZLib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t steps = data[0] & 7;
  if (size < 1 + 2 * steps) return 0;
  const std::uint8_t* script = data + 1;
  TMemoryStream source;
  source.WriteBuffer("pre", 3);  // the zlib data does not start at 0
  source.WriteBuffer(data + 1 + 2 * steps, static_cast<int>(size - 1 - 2 * steps));
  source.SetPosition(3);
  std::vector<std::uint8_t> buffer(70000);
  try {
    TKWODecompressionStream unz(&source);
    for (std::size_t i = 0; i < steps; ++i) {
      const int op = script[2 * i] & 3;
      const int amount = (script[2 * i] >> 2) * 1024 + script[2 * i + 1];
      switch (op) {
        case 0: unz.Read(buffer.data(), amount); break;
        case 1: unz.Seek(amount, soCurrent); break;
        case 2: unz.Seek(0, soBeginning); break;
        default: unz.Seek(amount, soBeginning); break;
      }
    }
    // Then everything to the end, in the stream's own buffer size.
    while (unz.Read(buffer.data(), 65536) == 65536) {
    }
  } catch (const Exception&) {
  }
  return 0;
}
