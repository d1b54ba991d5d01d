// What the PNG tests share: the PngSuite images, PNG files built chunk by chunk, the chunks of a
// written file, and the held image as RGBA.
#pragma once

#include "components/graphics/Png.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct TPngSuiteFile {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};
// Every image of pngsuite/ (name without .png), sorted by name.
const std::vector<TPngSuiteFile>& PngSuiteFiles();
Bytes SuiteBytes(const std::string& name);
// The files that are valid PNG (all but the x* files).
std::vector<std::string> ValidSuiteNames();

// Building files.
Bytes Be32(std::uint32_t v);
Bytes Chunk(const char* name, const Bytes& data, bool goodCrc = true);
Bytes Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace = 0,
           int compression = 0);
Bytes PngFile(const std::vector<Bytes>& chunks);  // the signature, then the chunks
Bytes operator+(Bytes a, const Bytes& b);
Bytes ZlibCompress(const Bytes& raw, int level = 6);
Bytes ZlibInflate(const Bytes& compressed);  // the whole stream; fails the test on bad data
// An 8-bit grey image of w x h with every row filtered with type 0, as one zlib stream.
Bytes GrayRows(int width, int height, std::uint8_t (*pixel)(int x, int y));

// Reading written files.
struct TRawChunk {
  std::string Name;
  Bytes Data;
  std::uint32_t Crc;
  Bytes Frame;  // the whole chunk as written
};
std::vector<TRawChunk> ParseChunks(const Bytes& file);
Bytes ChunkData(const Bytes& file, const std::string& name);  // the first such chunk's data
Bytes ImageData(const Bytes& file);                            // all IDAT data, in order
// The filter type byte of every row of the written image, in the order the rows are stored.
std::vector<int> FilterBytes(const Bytes& file);
// The names of the chunks a picture holds, in order.
std::vector<std::string> ChunkNames(const TKWOPNGObject& png);
std::uint32_t Crc32(const Bytes& bytes);

// Loading and saving through memory streams.
void Load(TKWOPNGObject& png, const Bytes& file);
Bytes Save(TKWOPNGObject& png);

// The held image as RGBA (4 bytes per pixel, rows top-down): colours through the colour table,
// alpha from the alpha plane, the palette's tRNS values, or the tRNS colour key of grey and RGB
// images (compared at the held precision).
Bytes HeldRgba(const TKWOPNGObject& png);

// A source value s of alpha a drawn over d, rounded as the picture's blend rounds.
inline std::uint8_t BlendOver(unsigned s, unsigned a, unsigned d) {
  return static_cast<std::uint8_t>((s * a + 255 + (255 - a) * d) / 256);
}

// Fills the held image (and alpha plane) of a picture with a deterministic pattern.
void FillPattern(TKWOPNGObject& png, unsigned seed);
