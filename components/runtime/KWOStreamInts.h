// 32-bit little-endian integers in streams, as the runtime's own formats store them.
#pragma once

#include "classlib/core/Classes.h"

#include <cstdint>

// Exactly four bytes, or EReadError.
inline std::uint32_t KWOReadLE32(TStream* stream) {
  std::uint8_t b[4];
  stream->ReadBuffer(b, 4);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline void KWOWriteLE32(TStream* stream, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  stream->WriteBuffer(b, 4);
}
