// What the graphics tests of stored formats share: a memory stream's bytes as a string, a stream
// loaded with given bytes, and a little-endian number read out of them.
#pragma once

#include "classlib/core/Classes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Everything the stream holds, whatever its position.
inline std::string StreamBytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

// The stream emptied, given bytes, and rewound to read them.
inline void LoadStream(TMemoryStream& s, const std::string& bytes) {
  s.Clear();
  s.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  s.SetPosition(0);
}

// The four bytes at at as a little-endian number.
inline std::uint32_t Le32At(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}
