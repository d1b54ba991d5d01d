/*
 * Builds PNG files for the tests, takes written ones apart and reads decoded pictures back. Chunk
 * and PngFile frame data into a file; ParseChunks undoes that, and ImageData and FilterBytes go on
 * from it to the compressed rows and their filter types. Load and Save pass whole files through a
 * memory stream, HeldRgba turns a decoded picture into plain RGBA, and FillPattern writes
 * repeatable pixels into one. The EXPECT and ADD_FAILURE checks mark a test as failed but let it
 * run on, so a caller can still get short or empty bytes.
 */
#include "tests/components/graphics/PngTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

Bytes SuiteBytes(const std::string& name) {
  for (const TPngSuiteFile& f : PngSuiteFiles())
    if (name == f.Name) return Bytes(f.Data, f.Data + f.Size);
  throw std::runtime_error("no PngSuite file " + name);
}

std::vector<std::string> ValidSuiteNames() {
  std::vector<std::string> names;
  for (const TPngSuiteFile& f : PngSuiteFiles())
    if (f.Name[0] != 'x') names.emplace_back(f.Name);
  return names;
}

Bytes Be32(std::uint32_t v) {
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::uint32_t Crc32(const Bytes& bytes) {
  return static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes Chunk(const char* name, const Bytes& data, bool goodCrc) {
  // The CRC covers the name and the data but not the length. With goodCrc false all its bits are
  // flipped, so the stored value is sure to differ from the right one.
  Bytes typed(name, name + 4);
  typed = typed + data;
  const std::uint32_t crc = Crc32(typed) ^ (goodCrc ? 0u : 0xFFFFFFFFu);
  return Be32(static_cast<std::uint32_t>(data.size())) + typed + Be32(crc);
}

Bytes Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace, int compression) {
  // The bytes follow the order of the PNG header, not that of the parameters: compression comes
  // before interlace, with the filter method, fixed at 0, between them.
  Bytes data = Be32(width) + Be32(height);
  data.push_back(std::uint8_t(depth));
  data.push_back(std::uint8_t(colorType));
  data.push_back(std::uint8_t(compression));
  data.push_back(0);
  data.push_back(std::uint8_t(interlace));
  return Chunk("IHDR", data);
}

Bytes PngFile(const std::vector<Bytes>& chunks) {
  Bytes file{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : chunks) file = file + c;
  return file;
}

Bytes ZlibCompress(const Bytes& raw, int level) {
  // compressBound gives the largest size the result can have; compress2 then sets size to the real
  // one, and the buffer is cut to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level), Z_OK);
  out.resize(size);
  return out;
}

Bytes ZlibInflate(const Bytes& compressed) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  Bytes out;
  std::uint8_t piece[16384];
  int result = Z_OK;
  // Each turn empties one piece. The loop ends at the end of the stream or on any error; input
  // that is cut short ends it too, since inflate reports Z_BUF_ERROR once it can make no progress.
  while (result == Z_OK) {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), piece, piece + (sizeof piece - z.avail_out));
  }
  EXPECT_EQ(result, Z_STREAM_END);
  inflateEnd(&z);
  return out;
}

Bytes GrayRows(int width, int height, std::uint8_t (*pixel)(int x, int y)) {
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    // Each row starts with its filter type, so a 4 x 2 image gives 2 * (1 + 4) = 10 bytes before
    // compression.
    raw.push_back(0);
    for (int x = 0; x < width; ++x) raw.push_back(pixel(x, y));
  }
  return ZlibCompress(raw);
}

std::vector<std::string> ChunkNames(const TKWOPNGObject& png) {
  std::vector<std::string> names;
  for (int i = 0; i < png.Chunks().Count(); ++i) names.push_back(png.Chunks().GetItem(i)->Name().ToString().Bytes());
  return names;
}

std::vector<TRawChunk> ParseChunks(const Bytes& file) {
  std::vector<TRawChunk> chunks;
  // The eight signature bytes are skipped without being compared. The 12 below is what an empty
  // chunk takes: length, name and CRC, four bytes each.
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::uint32_t length = (std::uint32_t(file[at]) << 24) | (std::uint32_t(file[at + 1]) << 16) |
                                 (std::uint32_t(file[at + 2]) << 8) | file[at + 3];
    // A chunk that runs past the end stops the parse; the whole chunks before it are still
    // returned.
    if (at + 12 + length > file.size()) break;
    TRawChunk c;
    c.Name.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
    c.Data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    const std::size_t crcAt = at + 8 + length;
    // The CRC is kept as stored and not checked here; a test can compare it with Crc32 over name
    // and data.
    c.Crc = (std::uint32_t(file[crcAt]) << 24) | (std::uint32_t(file[crcAt + 1]) << 16) |
            (std::uint32_t(file[crcAt + 2]) << 8) | file[crcAt + 3];
    c.Frame.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                   file.begin() + static_cast<std::ptrdiff_t>(crcAt + 4));
    chunks.push_back(std::move(c));
    at = crcAt + 4;
  }
  return chunks;
}

Bytes ChunkData(const Bytes& file, const std::string& name) {
  for (const TRawChunk& c : ParseChunks(file))
    if (c.Name == name) return c.Data;
  ADD_FAILURE() << "no " << name << " chunk";
  return {};
}

Bytes ImageData(const Bytes& file) {
  Bytes data;
  // One zlib stream may be split over several IDAT chunks at any byte, so the parts must be joined
  // before they are inflated.
  for (const TRawChunk& c : ParseChunks(file))
    if (c.Name == "IDAT") data = data + c.Data;
  return data;
}

std::vector<int> FilterBytes(const Bytes& file) {
  const Bytes header = ChunkData(file, "IHDR");
  const int width = static_cast<int>((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]);
  const int height = static_cast<int>((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]);
  const int depth = header[8];
  const int colorType = header[9];
  const int samples = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
  const Bytes rows = ZlibInflate(ImageData(file));
  // Rows are rounded up to whole bytes: 5 pixels of one 2-bit sample are 10 bits, (10 + 7) / 8 = 2
  // bytes.
  auto rowBytes = [&](int w) { return (static_cast<std::size_t>(w) * depth * samples + 7) / 8; };
  std::vector<int> filters;
  std::size_t at = 0;
  auto walk = [&](int w, int rowStart, int rowStep) {
    // A pass without columns stores nothing, not even filter bytes.
    if (w <= 0) return;
    for (int y = rowStart; y < height; y += rowStep) {
      if (at >= rows.size()) {
        ADD_FAILURE() << "image data ends early";
        return;
      }
      filters.push_back(rows[at]);
      at += 1 + rowBytes(w);
    }
  };
  if (header[12] == 0) {
    walk(width, 0, 1);
  } else {
    // The Adam7 passes, each as first row, first column, row step and column step.
    const int passes[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                              {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
    // The pass width is rounded up. For the second pass, which starts at column 4 with step 8, a
    // width of 5 gives (5 - 4 + 7) / 8 = 1 column, and a width of 4 gives none.
    for (const auto& p : passes) walk(width > p[1] ? (width - p[1] + p[3] - 1) / p[3] : 0, p[0], p[2]);
  }
  EXPECT_EQ(at, rows.size()) << "image data of another size than the rows";
  return filters;
}

void Load(TKWOPNGObject& png, const Bytes& file) {
  TMemoryStream stream;
  if (!file.empty()) stream.WriteBuffer(file.data(), static_cast<int>(file.size()));
  stream.SetPosition(0);
  png.LoadFromStream(&stream);
}

Bytes Save(TKWOPNGObject& png) {
  TMemoryStream stream;
  png.SaveToStream(&stream);
  const auto* p = static_cast<const std::uint8_t*>(stream.Memory());
  return Bytes(p, p + stream.Size());
}

namespace {

// Pixels are packed from the high bits down. For x = 5 at 2 bits, bit is 10: byte 1, shifted right
// by 8 - 2 - 2 = 4. The width must divide 8, so that no pixel crosses a byte.
unsigned packed(const std::uint8_t* row, int x, int bits) {
  const unsigned bit = static_cast<unsigned>(x * bits);
  return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

}  // namespace

Bytes HeldRgba(const TKWOPNGObject& png) {
  TKWOPNGChunkIHDR* header = png.Header();
  const int width = header->ImageWidth();
  const int height = header->ImageHeight();
  const int bits = header->BitCount();
  const int colorType = header->ImageColorType();
  const int depth = header->ImageBitDepth();
  const auto* trns = png.Chunks().FindChunk<TKWOPNGChunktRNS>();
  Bytes rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = header->Scanline(y);
    const std::uint8_t* alpha = header->AlphaScanline(y);
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      out[3] = alpha ? alpha[x] : 255;
      if (bits <= 8) {
        const unsigned index = packed(row, x, bits);
        const TKWOPNGRGBQuad& q = header->BitmapInfo.bmiColors[index];
        out[0] = q.rgbRed;
        out[1] = q.rgbGreen;
        out[2] = q.rgbBlue;
        if (trns && colorType == COLOR_PALETTE) out[3] = trns->PaletteValues[index];
        if (trns && colorType == COLOR_GRAYSCALE && trns->DataSize() >= 2) {
          const unsigned v = (unsigned(trns->Data()[0]) << 8) | trns->Data()[1];
          // The key is brought to the held form first: a 16-bit key keeps its high byte, and a
          // 2-bit key is multiplied by 5 because such samples are held in 4 bits, so key 2 matches
          // index 10.
          const unsigned held = depth == 16 ? v >> 8 : depth == 2 ? v * 5 : v;
          if (index == held) out[3] = 0;
        }
      } else {
        // Held pixels are stored blue, green, red.
        out[0] = row[3 * x + 2];
        out[1] = row[3 * x + 1];
        out[2] = row[3 * x];
        if (trns && colorType == COLOR_RGB && trns->DataSize() >= 6) {
          const std::uint8_t* d = trns->Data();
          const std::uint8_t* gamma = png.GammaTable();
          // Each key sample takes two bytes, high byte first. A 16-bit image is compared by the
          // high byte, an 8-bit one by the low byte, and the key goes through the gamma table
          // before it is compared with the held bytes.
          const int hi = depth == 16 ? 0 : 1;
          if (out[0] == gamma[d[hi]] && out[1] == gamma[d[2 + hi]] && out[2] == gamma[d[4 + hi]]) out[3] = 0;
        }
      }
    }
  }
  return rgba;
}

void FillPattern(TKWOPNGObject& png, unsigned seed) {
  TKWOPNGChunkIHDR* header = png.Header();
  unsigned state = seed * 2654435761u + 1;
  auto next = [&] {
    // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. The result is taken
    // from bits 16 to 23 because the low bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(state >> 16);
  };
  const std::size_t rowBytes = (static_cast<std::size_t>(header->ImageWidth()) * header->BitCount() + 7) / 8;
  for (int y = 0; y < header->ImageHeight(); ++y) {
    std::uint8_t* row = header->Scanline(y);
    // Runs of equal bytes and noise, so that every filter has something to win.
    for (std::size_t i = 0; i < rowBytes; ++i) row[i] = (y % 3 == 0) ? static_cast<std::uint8_t>(i / 7 + y) : next();
    // Both nibbles are reduced to two bits and multiplied by 5, so 0x7E becomes 0xFA.
    if (header->BitCount() == 4 && header->ImageBitDepth() == 2 && header->ImageColorType() == COLOR_GRAYSCALE) {
      // A 2-bit grey image holds samples x 5.
      for (std::size_t i = 0; i < rowBytes; ++i)
        row[i] = static_cast<std::uint8_t>((((row[i] >> 4) & 3) * 5) << 4 | ((row[i] & 3) * 5));
    } else if (header->BitCount() == 4 && header->ImageBitDepth() == 2) {
      // Other 2-bit images hold plain values 0 to 3 in each nibble, so 0x7E becomes 0x32.
      for (std::size_t i = 0; i < rowBytes; ++i) row[i] &= 0x33;
    }
    // Padding bits of the last byte stay 0, as a decoder leaves them.
    const int used = header->ImageWidth() * header->BitCount() % 8;
    // With 5 pixels of 1 bit, used is 5 and the mask 0xF8 keeps the top five bits.
    if (used) row[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - used));
    if (std::uint8_t* alpha = header->AlphaScanline(y))
      for (int x = 0; x < header->ImageWidth(); ++x) alpha[x] = next();
  }
}
