// Screenshots for the reviewed-image tests: 8-bit RGB PNG files written and read with zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top-down, 3 bytes a pixel
};

namespace screenshot_detail {

inline void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

inline std::uint32_t get32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]);
  return v;
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  put32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

inline int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace screenshot_detail

inline bool WritePng(const std::string& path, const RgbImage& image) {
  using namespace screenshot_detail;
  std::string raw;
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(image.rgb.data()) + static_cast<std::size_t>(y) * stride, stride);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(size);
  std::string header;
  put32(header, static_cast<std::uint32_t>(image.width));
  put32(header, static_cast<std::uint32_t>(image.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// Reads an 8-bit RGB PNG without interlace (any row filter); false for anything else.
inline bool ReadPng(const std::string& path, RgbImage& image) {
  using namespace screenshot_detail;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string in;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) in.append(buffer, n);
  std::fclose(f);
  if (in.size() < 8 || in.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return false;
  std::string packed;
  for (std::size_t at = 8; at + 12 <= in.size();) {
    const std::uint32_t length = get32(in, at);
    if (at + 12 + length > in.size()) return false;
    const std::string type = in.substr(at + 4, 4);
    const std::string data = in.substr(at + 8, length);
    if (type == "IHDR") {
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
      image.width = static_cast<int>(get32(data, 0));
      image.height = static_cast<int>(get32(data, 4));
    } else if (type == "IDAT") {
      packed += data;
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
  uLongf size = static_cast<uLongf>((stride + 1) * static_cast<std::size_t>(image.height));
  std::string raw(size, '\0');
  if (image.width <= 0 || image.height <= 0 ||
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      size != raw.size())
    return false;
  image.rgb.assign(stride * static_cast<std::size_t>(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint8_t*>(raw.data()) + static_cast<std::size_t>(y) * (stride + 1);
    std::uint8_t* row = image.rgb.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* up = y ? row - stride : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= 3 ? row[x - 3] : 0;
      const int b = up ? up[x] : 0;
      const int c = up && x >= 3 ? up[x - 3] : 0;
      const int v = line[1 + x];
      switch (line[0]) {
        case 0: row[x] = static_cast<std::uint8_t>(v); break;
        case 1: row[x] = static_cast<std::uint8_t>(v + a); break;
        case 2: row[x] = static_cast<std::uint8_t>(v + b); break;
        case 3: row[x] = static_cast<std::uint8_t>(v + (a + b) / 2); break;
        case 4: row[x] = static_cast<std::uint8_t>(v + paeth(a, b, c)); break;
        default: return false;
      }
    }
  }
  return true;
}
