// What the chunk stream and the pixel pipeline of the PNG codec share.
#pragma once

#include "components/graphics/Png.h"

#include <cstdint>

namespace kwopng {

inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}
inline void putBe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 8);
  p[1] = std::uint8_t(v);
}

// Bits per pixel of the held image for a (valid) colour type and depth.
int heldBitCount(int colorType, int bitDepth);
// Samples per pixel of a colour type.
int samplesPerPixel(int colorType);

// Writes one chunk frame: length, type, data, CRC over type and data.
void writeChunk(TStream* stream, const TKWOPNGChunkName& name, const std::uint8_t* data, std::uint32_t size);

// Decodes the image data that starts at the stream's position with a chunk of size bytes (the
// first IDAT) into the header's held image, and leaves the stream after the CRC of the IDAT chunk
// where the image data ended.
void decodeImageData(TKWOPNGObject* owner, TKWOPNGChunkIHDR* header, TStream* stream, std::uint32_t size);
// Encodes the header's held image into IDAT chunks.
void encodeImageData(TKWOPNGObject* owner, TKWOPNGChunkIHDR* header, TStream* stream);

}  // namespace kwopng
