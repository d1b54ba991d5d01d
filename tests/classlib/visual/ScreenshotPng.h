// Screenshots for the reviewed-image tests: 8-bit RGB PNG files written and read with zlib, the
// comparison with a reviewed image, and (windows) the screen's pixels and the path beside the program.
#pragma once

#if defined(_WIN32)
#include "classlib/core/WinApi.h"
#endif

#include <zlib.h>

#include <algorithm>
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

// Writes actual to written (for review) and compares it with the reviewed image at reviewed: "" when
// they match, else what differs. The tolerance of the reviewed-image tests: a pixel differs when a
// channel moves by more than 48, and at most one pixel in 1000 may differ (anti-aliasing and the
// caret may move a few pixels; the layout may not, nor may one control's frame turn inside out).
inline std::string CompareWithReviewedImage(const RgbImage& actual, const std::string& reviewed,
                                            const std::string& written) {
  if (!WritePng(written, actual)) return "could not write " + written;
  RgbImage expected;
  if (!ReadPng(reviewed, expected)) return "no reviewed image; look at " + written + " and copy it to " + reviewed;
  if (actual.width != expected.width || actual.height != expected.height)
    return "the size differs from the reviewed image's; see " + written;
  int differing = 0;
  for (std::size_t i = 0; i < actual.rgb.size(); i += 3) {
    int d = 0;
    for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(actual.rgb[i + c] - expected.rgb[i + c]));
    differing += d > 48;
  }
  const int pixels = actual.width * actual.height;
  if (differing <= pixels / 1000) return "";
  return std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ; see " + written;
}

#if defined(_WIN32)

// The screen's pixels of a rectangle (what is on top there, painted).
inline RgbImage CaptureScreen(int left, int top, int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const HDC screen = GetDC(nullptr);
  BitBlt(dc, 0, 0, width, height, screen, left, top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < width * height; ++i) {
    image.rgb.push_back(static_cast<std::uint8_t>(pixels[i] >> 16));
    image.rgb.push_back(static_cast<std::uint8_t>(pixels[i] >> 8));
    image.rgb.push_back(static_cast<std::uint8_t>(pixels[i]));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return image;
}

// The client area of a window as the screen shows it.
inline RgbImage CaptureClient(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return CaptureScreen(origin.x, origin.y, client.right, client.bottom);
}

// Dispatches the thread's messages for about the given time, in steps of 20 ms.
inline void PumpMessagesFor(int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
}

// The client area of a window once the screen shows it. On a busy machine the desktop may not
// have drawn a newly shown window yet, and the screen there is still one colour: the capture is
// then taken again (for up to about two seconds) and, once something shows, after the painting
// has had time to settle. A window that really is one colour costs those two seconds.
inline RgbImage CaptureClientOnceShown(HWND window) {
  const auto oneColour = [](const RgbImage& image) {
    for (std::size_t i = 3; i < image.rgb.size(); ++i)
      if (image.rgb[i] != image.rgb[i % 3]) return false;
    return true;
  };
  RgbImage image = CaptureClient(window);
  if (!oneColour(image)) return image;
  for (int tries = 0; tries < 100 && oneColour(image); ++tries) {
    PumpMessagesFor(20);
    image = CaptureClient(window);
  }
  PumpMessagesFor(200);
  return CaptureClient(window);
}

// A file name in the test program's folder, as a UTF-8 path.
inline std::string BesideTheProgram(const std::string& name) {
  wchar_t exe[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe, length);
  folder.erase(folder.find_last_of(L"\\/") + 1);
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(utf8.size() - 1);
  return utf8 + name;
}

#endif
