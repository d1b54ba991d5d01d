// The PNG codec on arbitrary bytes: loading the whole stream, then every pixel, the palette and
// the chunks read, a copy of the picture, and saving. What loads must save, load again and hold
// the same pixels, and its copy must save to the same bytes. Then the picture's operations on a
// copy: pixels and the transparent colour, the blend at its size and stretched, alpha, resizing,
// rotation and rectangle copies.
#include "components/graphics/Png.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Images larger than this are loaded (the memory cap is the codec's) but not exercised pixel by
// pixel and saved again, which would take seconds per input.
constexpr std::int64_t kExercisedPixels = std::int64_t{1} << 20;
// The picture's operations (which copy, resize and rotate) run on images up to this size.
constexpr std::int64_t kOperatedPixels = std::int64_t{1} << 16;

std::vector<std::uint8_t> save(TKWOPNGObject& png) {
  TMemoryStream out;
  png.SaveToStream(&out);
  const auto* p = static_cast<const std::uint8_t*>(out.Memory());
  return std::vector<std::uint8_t>(p, p + out.Size());
}

// Every significant byte of the held image and the alpha plane, folded so that nothing is
// optimised away; also the colours of every palette index.
std::uint32_t readPixels(const TKWOPNGObject& png) {
  if (!png.HeaderPresent() || !png.Header()->ImagePrepared()) return 0;
  TKWOPNGChunkIHDR* header = png.Header();
  const std::size_t bytes = (static_cast<std::size_t>(header->ImageWidth()) * header->BitCount() + 7) / 8;
  std::uint32_t sum = 0;
  for (int y = 0; y < header->ImageHeight(); ++y) {
    const std::uint8_t* row = header->Scanline(y);
    for (std::size_t i = 0; i < bytes; ++i) sum = sum * 31 + row[i];
    if (const std::uint8_t* alpha = header->AlphaScanline(y))
      for (int x = 0; x < header->ImageWidth(); ++x) sum = sum * 31 + alpha[x];
  }
  if (auto* palette = png.Chunks().FindChunk<TKWOPNGChunkPLTE>()) {
    for (int i = 0; i <= palette->Count; ++i) {
      try {
        sum += palette->GetPaletteItem(i);
      } catch (const EKWOPNGError&) {
        if (i < palette->Count && i < 256) __builtin_trap();
      }
    }
  }
  for (const TKWOPNGPaletteEntry& e : png.Palette()) sum += e.peRed;
  return sum;
}

// The pixels (not the colours, which the gamma tables and palettes decide) of two pictures.
bool samePixels(const TKWOPNGObject& a, const TKWOPNGObject& b) {
  TKWOPNGChunkIHDR* ha = a.Header();
  TKWOPNGChunkIHDR* hb = b.Header();
  if (ha->ImageWidth() != hb->ImageWidth() || ha->ImageHeight() != hb->ImageHeight() ||
      ha->BitCount() != hb->BitCount() || ha->ImageColorType() != hb->ImageColorType())
    return false;
  const int width = ha->ImageWidth();
  const int bits = ha->BitCount();
  for (int y = 0; y < ha->ImageHeight(); ++y) {
    const std::uint8_t* ra = ha->Scanline(y);
    const std::uint8_t* rb = hb->Scanline(y);
    if (std::memcmp(ra, rb, static_cast<std::size_t>(width) * bits / 8) != 0) return false;
    if (bits < 8 && (width * bits) % 8) {
      const int mask = 0xFF00 >> ((width * bits) % 8);
      const std::size_t last = static_cast<std::size_t>(width) * bits / 8;
      if ((ra[last] & mask) != (rb[last] & mask)) return false;
    }
    const std::uint8_t* aa = ha->AlphaScanline(y);
    const std::uint8_t* ab = hb->AlphaScanline(y);
    if ((aa == nullptr) != (ab == nullptr)) return false;
    if (aa && std::memcmp(aa, ab, static_cast<std::size_t>(width)) != 0) return false;
  }
  return true;
}

volatile std::uint32_t sink;

// The picture's operations, each on what the previous ones left; every failure is one of the
// picture's exceptions.
void exercise(const TKWOPNGObject& loaded) {
  TKWOPNGObject png;
  png.AssignPNG(const_cast<TKWOPNGObject*>(&loaded));
  // The held image's size (a header that failed its checks holds none).
  const bool held = png.HeaderPresent() && png.Header()->ImagePrepared();
  const int w = held ? png.Header()->ImageWidth() : 0, h = held ? png.Header()->ImageHeight() : 0;
  std::uint32_t sum = static_cast<std::uint32_t>(png.TransparencyMode()) + png.TransparentColor();
  for (int y = -1; y <= h; y += std::max(1, h / 8))
    for (int x = -1; x <= w; x += std::max(1, w / 8)) sum += png.GetPixels(x, y);
  const TSize shown = png.PixelInformationSize(3779.5, 3779.5);
  sum += static_cast<std::uint32_t>(shown.cx + shown.cy);
  std::vector<std::uint8_t> buffer(std::size_t{4} * std::max(w, 7) * std::max(h, 5), 0x80);
  png.BlendPartial(buffer.data(), 4 * std::int64_t{w}, w, h);
  png.BlendPartial(buffer.data(), 4 * 7, 7, 5);
  for (std::uint8_t b : buffer) sum += b;
  const auto attempt = [&](auto operation) {
    try {
      operation();
    } catch (const Exception&) {}
  };
  attempt([&] { png.SetPixels(w / 2, h / 2, 0x123456); });
  attempt([&] { png.SetTransparentColor(png.GetPixels(0, 0)); });
  attempt([&] { png.CreateAlpha(); });
  attempt([&] {
    TKWOPNGObject target;
    target.AssignPNG(&png);
    png.CopyRect(TRect(w / 4, h / 4, w / 2 + 1, h / 2 + 1), &target, TRect(0, 0, w, h));
    png.MaskRect(TRect(0, 0, w, h), &target);
  });
  attempt([&] { png.Resize(std::max(1, w / 2 + 3), std::max(1, h - 1)); });
  // The rotated bounds of a long thin image hold far more pixels than it: only squarish ones.
  if (w <= 256 && h <= 256)
    attempt([&] {
      TPoint centre;
      png.Rotate(0.5, TPoint(w / 2, h / 2), centre);
    });
  attempt([&] { png.RemoveTransparency(); });
  sink = sum + static_cast<std::uint32_t>(png.Width());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream;
  if (size > 0) stream.WriteBuffer(data, static_cast<int>(size));
  stream.SetPosition(0);
  TKWOPNGObject png;
  bool loaded = true;
  try {
    png.LoadFromStream(&stream);
  } catch (const Exception&) {
    loaded = false;  // the chunks read so far stay, and must be as safe to use
  }
  if (static_cast<std::int64_t>(png.Width()) * png.Height() > kExercisedPixels) return 0;
  sink = readPixels(png);
  if (!png.HeaderPresent() || !png.Header()->ImagePrepared() ||
      static_cast<std::int64_t>(png.Header()->ImageWidth()) * png.Header()->ImageHeight() <= kOperatedPixels)
    exercise(png);

  TKWOPNGObject copy;
  copy.AssignPNG(&png);
  std::vector<std::uint8_t> saved;
  try {
    saved = save(png);
  } catch (const Exception&) {
    if (loaded) __builtin_trap();  // a picture that loaded saves
    return 0;
  }
  if (!loaded) return 0;
  if (save(copy) != saved) __builtin_trap();

  TMemoryStream again;
  again.WriteBuffer(saved.data(), static_cast<int>(saved.size()));
  again.SetPosition(0);
  TKWOPNGObject back;
  back.LoadFromStream(&again);  // raises (and fails the run) if what was saved does not load
  // The gamma tables turn colours on the way in and out; where they are the identity, the
  // pixels come back as they were.
  if (png.GammaIsIdentity() && back.GammaIsIdentity() && !samePixels(png, back)) __builtin_trap();
  return 0;
}
