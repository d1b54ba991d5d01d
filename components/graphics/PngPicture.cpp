// The PNG picture's portable operations: transparency, pixels, the transparent colour, alpha,
// pixel information, resizing, rotation, rectangle copies, files and the blend core of partial
// transparency.
#include "components/graphics/PngInternal.h"

#include "components/runtime/KWOFileStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using namespace kwopng;

namespace {

// Packs red into the low byte, then green, then blue, and leaves the top byte zero. Pure red is
// 0x0000FF and pure blue 0xFF0000, the reverse of the byte order of the held BGR pixels.
TColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16));
}
std::uint8_t redOf(TColor c) { return static_cast<std::uint8_t>(c); }
std::uint8_t greenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
std::uint8_t blueOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

// The mask keeps the index within one byte, so a wrong sample cannot index past entry 255. The
// table stores its fields by name, so the colour is rebuilt in TColor order here.
TColor tableColor(const TKWOPNGChunkIHDR* header, unsigned index) {
  const TKWOPNGRGBQuad& q = header->BitmapInfo.bmiColors[index & 255];
  return rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Samples are packed from the high bits of each byte down, and bits must be 1, 2, 4 or 8 so that
// no sample crosses a byte. With 4 bits, x = 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0,
// which is the low nibble.
unsigned getSample(const std::uint8_t* row, int x, int bits) {
  const unsigned bit = static_cast<unsigned>(x) * static_cast<unsigned>(bits);
  return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

// The counterpart of getSample: it clears and sets one sample and keeps its neighbours in the
// byte. With 1 bit, x = 10 lies in byte 1 with shift 8 - 1 - 2 = 5, so only mask 0x20 changes.
// Bits of value that do not fit the sample are cut off by the mask.
void putSample(std::uint8_t* row, int x, int bits, unsigned value) {
  const unsigned bit = static_cast<unsigned>(x) * static_cast<unsigned>(bits);
  const unsigned shift = 8 - static_cast<unsigned>(bits) - (bit & 7);
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[bit >> 3] = static_cast<std::uint8_t>((row[bit >> 3] & ~mask) | ((value << shift) & mask));
}

// The entry of the first count colour-table entries nearest to color (sum of squared differences,
// the first of equals), as GetNearestPaletteIndex chooses.
unsigned nearestEntry(const TKWOPNGChunkIHDR* header, int count, TColor color) {
  unsigned best = 0;
  // A negative distance means that no entry has been measured yet, so the first entry is taken
  // whatever its distance. The strict comparison below keeps the earlier of two equal entries.
  // With a count of 0 the result is index 0.
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const TKWOPNGRGBQuad& q = header->BitmapInfo.bmiColors[i];
    const long dr = q.rgbRed - redOf(color), dg = q.rgbGreen - greenOf(color), db = q.rgbBlue - blueOf(color);
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<unsigned>(i);
    }
  }
  return best;
}

// The colour-table entries a palette or grey image uses: 2^held bits, and no more than its PLTE.
int usedEntries(const TKWOPNGObject& png, const TKWOPNGChunkIHDR* header) {
  // Only meaningful for palette and grey images, whose held samples index the colour table. A
  // 4-bit palette image with a PLTE of 5 colours gives 5, not 16, so searches do not pick an entry
  // that the file never defined.
  int count = 1 << header->BitCount();
  if (header->ImageColorType() == COLOR_PALETTE)
    if (const auto* plte = png.Chunks().FindChunk<TKWOPNGChunkPLTE>(); plte && plte->Count > 0)
      count = std::min(count, plte->Count);
  return count;
}

// The common guard of the methods that touch held pixels: they get a header only when its image
// storage is prepared, and otherwise return or raise. TransparencyMode needs only the header
// record and does not go through it.
TKWOPNGChunkIHDR* imageHeader(const TKWOPNGObject& png) {
  if (!png.HeaderPresent()) return nullptr;
  TKWOPNGChunkIHDR* header = png.Header();
  return header->ImagePrepared() ? header : nullptr;
}

}  // namespace

// Assigning null empties the picture. Another PNG is copied through AssignPNG, and a source of a
// type not handled here goes to the base class.
void TKWOPNGObject::Assign(TPersistent* source) {
  if (!source) {
    clearChunks();
    Changed();
    return;
  }
  if (auto* png = dynamic_cast<TKWOPNGObject*>(source)) {
    // Assigning a picture to itself must not run the copy, whose source and target would be the
    // same chunks. The change notification is still sent.
    if (png != this) AssignPNG(png);
    Changed();
    return;
  }
#if defined(_WIN32)
  if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    AssignHandle(bitmap->Handle(), bitmap->Transparent(), ColorToRGB(bitmap->TransparentColor()));
    return;
  }
#endif
  TKWOPNGObjectBase::Assign(source);
}

// Answers from the colour type in the header record and from the tRNS chunk, without reading
// pixels. Grey and RGB can only have a single transparent colour, while the alpha types count as
// partial even if every pixel is opaque.
TKWOPNGTransparencyMode TKWOPNGObject::TransparencyMode() const {
  if (!HeaderPresent()) return ptmNone;
  const auto* trns = chunks_.FindChunk<TKWOPNGChunktRNS>();
  switch (Header()->IHDRData.ColorType) {
    case COLOR_GRAYSCALE:
    case COLOR_RGB: return trns ? ptmBit : ptmNone;
    // A palette image can be either kind, so the chunk's own flag decides. SetTransparentColor
    // sets that flag and CreateAlpha clears it, which is how those two calls switch the mode
    // reported here.
    case COLOR_PALETTE: return !trns ? ptmNone : trns->BitTransparency ? ptmBit : ptmPartial;
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA: return ptmPartial;
    default: return ptmNone;
  }
}

// ---------------------------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------------------------

TColor TKWOPNGObject::GetPixels(int x, int y) const {
  const TKWOPNGChunkIHDR* header = imageHeader(*this);
  // A point outside the image, or a picture without an image, reads as 0. That is also the value
  // of a black pixel, so callers that must tell them apart have to check the bounds themselves.
  if (!header || x < 0 || y < 0 || x >= header->ImageWidth() || y >= header->ImageHeight()) return 0;
  const std::uint8_t* row = header->Scanline(y);
  switch (header->ImageColorType()) {
    case COLOR_RGB:
    case COLOR_RGBALPHA: {
      const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      // Held colour pixels are three bytes in blue, green, red order. The alpha types keep their
      // alpha in a separate plane, so the step is 3 bytes with or without alpha.
      return rgb(p[2], p[1], p[0]);
    }
    case COLOR_GRAYSCALEALPHA: return rgb(row[x], row[x], row[x]);
    case COLOR_GRAYSCALE: {
      const int bits = header->BitCount();
      const unsigned sample = getSample(row, x, bits);
      // Spreads a sample over the range 0 to 255. With 4 bits the factor is 17, so 15 becomes 255;
      // with 8 bits it is 257 and the mask returns the sample itself. One bit needs its own case,
      // because a factor of 3 would turn white into 3.
      const unsigned grey = bits == 1 ? sample * 255 : (sample * ((1u << bits) + 1)) & 0xFF;
      const std::uint8_t g = GammaTable()[grey];
      return rgb(g, g, g);
    }
    case COLOR_PALETTE: return tableColor(header, getSample(row, x, header->BitCount()));
    default: return 0;
  }
}

// Writes the colour only: the alpha plane and the tRNS chunk keep their values, so a transparent
// pixel stays transparent. Points outside the image are ignored.
void TKWOPNGObject::SetPixels(int x, int y, TColor color) {
  const TKWOPNGChunkIHDR* header = imageHeader(*this);
  if (!header || x < 0 || y < 0 || x >= header->ImageWidth() || y >= header->ImageHeight()) return;
  std::uint8_t* row = header->Scanline(y);
  switch (header->ImageColorType()) {
    case COLOR_RGB:
    case COLOR_RGBALPHA: {
      std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
      p[0] = blueOf(color);
      p[1] = greenOf(color);
      p[2] = redOf(color);
      break;
    }
    // A grey-alpha pixel holds one byte, and it is taken from the red part alone. Green and blue
    // are not averaged in, so callers should pass a grey colour.
    case COLOR_GRAYSCALEALPHA: row[x] = redOf(color); break;
    case COLOR_GRAYSCALE:
    case COLOR_PALETTE:
      // An indexed pixel cannot hold an arbitrary colour, so it gets the nearest entry in use. The
      // colour table is not extended, and reading the pixel back may give a different colour.
      putSample(row, x, header->BitCount(), nearestEntry(header, usedEntries(*this, header), color));
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Transparency
// ---------------------------------------------------------------------------------------------

TColor TKWOPNGObject::TransparentColor() const {
  const TKWOPNGChunkIHDR* header = imageHeader(*this);
  const auto* trns = chunks_.FindChunk<TKWOPNGChunktRNS>();
  // 0 stands for "no transparent colour" here, but black gives the same value. TransparencyMode
  // tells whether there is one.
  if (!header || !trns) return 0;
  const std::uint8_t* d = trns->Data();
  // The width of the stored key follows the depth in the file's record, not the held depth, since
  // 16-bit images are held with 8-bit samples.
  const bool wide = header->IHDRData.BitDepth == 16;
  switch (header->ImageColorType()) {
    case COLOR_GRAYSCALE: {
      if (trns->DataSize() < 2) return 0;
      const int bits = header->BitCount();
      // The sample at the held depth: the high byte of a 16-bit value, a 2-bit value held x 5.
      unsigned sample = wide ? d[0] : be16(d);
      // The held image widens 2-bit greys to 4 bits by repeating the bit pair, so the key has to
      // be widened alike before the table lookup: 2 (binary 10) becomes 10 (binary 1010), and 3
      // becomes 15.
      if (header->ImageBitDepth() == 2) sample = (sample & 3) * 5;
      return tableColor(header, sample & ((1u << bits) - 1));
    }
    case COLOR_RGB: {
      if (trns->DataSize() < 6) return 0;
      const std::uint8_t* gamma = GammaTable();
      // The key holds three big-endian 16-bit values. For 16-bit images the high byte is the held
      // sample; at 8 bits the value sits in the low byte. The three reads are thus at bytes 0, 2,
      // 4 or at 1, 3, 5.
      const int at = wide ? 0 : 1;
      return rgb(gamma[d[at]], gamma[d[2 + at]], gamma[d[4 + at]]);
    }
    case COLOR_PALETTE: {
      // The first fully transparent entry wins; entries with partial alpha are passed over. The
      // count stays within both the chunk's data and the colours in use.
      const int count = std::min<int>(static_cast<int>(trns->DataSize()), usedEntries(*this, header));
      for (int i = 0; i < count; ++i)
        if (trns->PaletteValues[static_cast<std::size_t>(i)] == 0) return tableColor(header, static_cast<unsigned>(i));
      return 0;
    }
    default: return 0;
  }
}

void TKWOPNGObject::SetTransparentColor(TColor color) {
  TKWOPNGChunkIHDR* header = imageHeader(*this);
  if (!header) return;
  const int colorType = header->ImageColorType();
  // Images with an alpha value for each pixel have no colour key, so the request raises an error.
  // RemoveTransparency drops the plane first if a key is wanted.
  if (colorType == COLOR_GRAYSCALEALPHA || colorType == COLOR_RGBALPHA)
    RaiseError<EKWOPNGCannotChangeTransparent>(KWOPNGText::CannotChangeTransparent);
  if (colorType != COLOR_GRAYSCALE && colorType != COLOR_RGB && colorType != COLOR_PALETTE) return;
  const bool wide = header->IHDRData.BitDepth == 16;
  int paletteIndex = -1;
  // The search comes before the chunk is found or added, so a colour that is not in the palette
  // leaves the existing transparency as it was. The match is exact, unlike the nearest match used
  // for grey, and the mask ignores the top byte of the TColor.
  if (colorType == COLOR_PALETTE) {
    const int count = usedEntries(*this, header);
    for (int i = 0; i < count && paletteIndex < 0; ++i)
      if (tableColor(header, static_cast<unsigned>(i)) == (color & 0xFFFFFF)) paletteIndex = i;
    if (paletteIndex < 0) return;  // no entry of that colour: nothing changes
  }
  auto* trns = chunks_.FindChunk<TKWOPNGChunktRNS>();
  if (!trns) trns = chunks_.Add<TKWOPNGChunktRNS>();
  trns->PaletteValues.fill(0);
  trns->BitTransparency = true;
  // The key is stored as a raw file sample, while callers pass colours as displayed. The inverse
  // table takes the gamma step back, and TransparentColor applies GammaTable when it reads the
  // key.
  const std::uint8_t* inverse = InverseTable();
  switch (colorType) {
    case COLOR_GRAYSCALE: {
      // The sample of the nearest grey, at the depth the image is saved with (2 bits as 4).
      unsigned sample = nearestEntry(header, 1 << header->BitCount(), color);
      // The 8-bit held sample goes into the high byte, where TransparentColor looks for it in a
      // 16-bit image: 0x80 is stored as 0x8000.
      if (wide) sample <<= 8;
      trns->ResizeData(2);
      putBe16(trns->Data(), sample);
      break;
    }
    case COLOR_RGB: {
      trns->ResizeData(6);
      const unsigned shift = wide ? 8 : 0;
      putBe16(trns->Data(), static_cast<unsigned>(inverse[redOf(color)]) << shift);
      putBe16(trns->Data() + 2, static_cast<unsigned>(inverse[greenOf(color)]) << shift);
      putBe16(trns->Data() + 4, static_cast<unsigned>(inverse[blueOf(color)]) << shift);
      break;
    }
    default: {
      // The chunk data ends at the chosen entry. Index 3 gives the four bytes 255, 255, 255, 0,
      // and TransparentColor then finds 3 as the first zero.
      std::fill(trns->PaletteValues.begin(), trns->PaletteValues.begin() + paletteIndex, 255);
      trns->PaletteValues[static_cast<std::size_t>(paletteIndex)] = 0;
      trns->ResizeData(static_cast<std::uint32_t>(paletteIndex + 1));
      std::memcpy(trns->Data(), trns->PaletteValues.data(), static_cast<std::size_t>(paletteIndex + 1));
      break;
    }
  }
  Changed();
}

// Transparency lives in one of two places, chosen by the held colour type: a separate alpha plane,
// which the header drops, or the tRNS chunk, which is removed from the list. The colour samples
// themselves are not rewritten here.
void TKWOPNGObject::RemoveTransparency() {
  TKWOPNGChunkIHDR* header = imageHeader(*this);
  if (!header) return;
  switch (header->ImageColorType()) {
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA: header->DropAlpha(); break;
    case COLOR_GRAYSCALE:
    case COLOR_RGB:
    case COLOR_PALETTE:
      if (auto* trns = chunks_.FindChunk<TKWOPNGChunktRNS>()) chunks_.RemoveChunk(trns);
      break;
    default: return;
  }
  Changed();
}

// Gives the image editable alpha that starts fully opaque. Grey and RGB gain an alpha plane, a
// palette image gets one alpha per entry in tRNS, and images that already have a plane are left
// alone.
void TKWOPNGObject::CreateAlpha() {
  TKWOPNGChunkIHDR* header = imageHeader(*this);
  if (!header) return;
  switch (header->ImageColorType()) {
    case COLOR_GRAYSCALE:
    case COLOR_RGB:
      // A colour key has no meaning once every pixel has its alpha.
      if (auto* trns = chunks_.FindChunk<TKWOPNGChunktRNS>()) chunks_.RemoveChunk(trns);
      header->AddAlpha(255);
      break;
    case COLOR_PALETTE: {
      auto* trns = chunks_.FindChunk<TKWOPNGChunktRNS>();
      if (!trns) trns = chunks_.Add<TKWOPNGChunktRNS>();
      // Any earlier transparency of the palette is overwritten with opaque values. Clearing the
      // flag makes TransparencyMode report partial transparency even though nothing is see-through
      // yet.
      trns->PaletteValues.fill(255);
      trns->BitTransparency = false;
      // The file's depth limits the entries as well as the held depth: at a file depth of 2, at
      // most 4 alpha values are stored even if the held form has room for more.
      const int count = std::min(1 << header->IHDRData.BitDepth, usedEntries(*this, header));
      trns->ResizeData(static_cast<std::uint32_t>(count));
      std::memset(trns->Data(), 255, static_cast<std::size_t>(count));
      break;
    }
    default: return;
  }
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Pixel information
// ---------------------------------------------------------------------------------------------

TKWOPNGChunkpHYs* TKWOPNGObject::PixelInformation() {
  if (auto* phys = chunks_.FindChunk<TKWOPNGChunkpHYs>()) return phys;
  auto* phys = chunks_.Add<TKWOPNGChunkpHYs>();
  phys->UnitType = utMeter;
  return phys;
}

bool TKWOPNGObject::HasPixelInformation() const { return chunks_.FindChunk<TKWOPNGChunkpHYs>() != nullptr; }

TSize TKWOPNGObject::PixelInformationSize(double screenX, double screenY) const {
  TSize size{Width(), Height()};
  const auto* phys = chunks_.FindChunk<TKWOPNGChunkpHYs>();
  // Unit 0 gives an aspect ratio only, and 0 pixels per unit no density: the own size.
  if (!phys || phys->UnitType != utMeter || phys->PPUnitX == 0 || phys->PPUnitY == 0 || screenX <= 0 || screenY <= 0)
    return size;
  // The quotient in brackets is the image's density relative to the screen's, so screenX and
  // screenY must be pixels per metre. A width of 100 at 2000 per metre on a screen of 4000 gives
  // 100 / 0.5 = 200. Fractions are cut off, not rounded.
  size.cx = static_cast<int>(std::trunc(Width() / (phys->PPUnitX / screenX)));
  size.cy = static_cast<int>(std::trunc(Height() / (phys->PPUnitY / screenY)));
  return size;
}

// ---------------------------------------------------------------------------------------------
// Resize, rotation, rectangles
// ---------------------------------------------------------------------------------------------

void TKWOPNGObject::Resize(int cx, int cy) {
  if (cx < 1 || cy < 1) RaiseError<EKWOPNGInvalidNewSize>(KWOPNGText::InvalidNewSize);
  TKWOPNGChunkIHDR* header = imageHeader(*this);
  if (!header) return;
  // A size the held form cannot take is refused before the old image goes.
  const std::uint64_t newStride = (std::uint64_t{static_cast<std::uint32_t>(cx)} * header->BitCount() + 31) / 32 * 4;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, giving a stride of 32 bytes.
  // The alpha plane has no padding and adds one byte per pixel.
  const std::uint64_t newBytes = newStride * static_cast<std::uint32_t>(cy) +
                                 (header->ImageAlpha() ? std::uint64_t{static_cast<std::uint32_t>(cx)} * cy : 0);
  if (cx > 65535 || cy > 65535) RaiseError<EKWOPNGInvalidNewSize>(KWOPNGText::InvalidNewSize);
  if (newBytes > kKWOPNGMaxImageBytes) RaiseError<EKWOPNGOutMemory>(KWOPNGText::OutMemory);
  const int oldWidth = header->ImageWidth(), oldHeight = header->ImageHeight(), oldStride = header->BytesPerRow();
  // Pixels, alpha, palette and record are copied out first, because PrepareImageData below
  // replaces the storage they are read from.
  const std::vector<std::uint8_t> bits(header->ImageData(),
                                       header->ImageData() + static_cast<std::size_t>(oldStride) * oldHeight);
  std::vector<std::uint8_t> alpha;
  if (header->ImageAlpha())
    alpha.assign(header->ImageAlpha(), header->ImageAlpha() + static_cast<std::size_t>(oldWidth) * oldHeight);
  const TKWOPNGPalette palette = header->ImagePalette();
  const TKWOPNGIHDRData record = header->IHDRData;

  // The record is set to the held type and depth for the length of the PrepareImageData call, so
  // that the new storage has the same layout as the saved rows. The original record then returns
  // with only its size changed, which keeps the file's own type and depth.
  header->IHDRData.Width = static_cast<std::uint32_t>(cx);
  header->IHDRData.Height = static_cast<std::uint32_t>(cy);
  header->IHDRData.ColorType = static_cast<std::uint8_t>(header->ImageColorType());
  header->IHDRData.BitDepth = static_cast<std::uint8_t>(header->ImageBitDepth());
  header->PrepareImageData();
  header->IHDRData = record;
  header->IHDRData.Width = static_cast<std::uint32_t>(cx);
  header->IHDRData.Height = static_cast<std::uint32_t>(cy);
  if (header->HasPalette()) DoSetPalette(palette, true);
  const int rows = std::min(oldHeight, cy);
  // The smaller of the two strides keeps the copy inside both the saved rows and the new ones. The
  // image is cropped or extended at the right and bottom, not scaled.
  const std::size_t bytes = static_cast<std::size_t>(std::min(oldStride, header->BytesPerRow()));
  // The saved pixels lie bottom row first, so picture row y is at oldHeight - 1 - y: in an image
  // of 10 rows, row 0 is the last one stored. Scanline does this conversion for the new image.
  for (int y = 0; y < rows; ++y)
    std::memcpy(header->Scanline(y), bits.data() + static_cast<std::size_t>(oldHeight - 1 - y) * oldStride, bytes);
  if (std::uint8_t* plane = header->ImageAlpha()) {
    // The alpha plane runs top row first, with exactly one width per row, so its offsets differ
    // from those of the pixels. Filling it with 255 first makes the added area opaque.
    std::memset(plane, 255, static_cast<std::size_t>(cx) * cy);
    const int columns = std::min(oldWidth, cx);
    for (int y = 0; y < rows; ++y)
      std::memcpy(plane + static_cast<std::size_t>(y) * cx, alpha.data() + static_cast<std::size_t>(y) * oldWidth,
                  static_cast<std::size_t>(columns));
  }
  Changed();
}

// Turns an RGB-alpha image by an angle in radians; other types are left unchanged. It fills a copy
// of the picture and assigns it back at the end, so the source pixels stay intact while they are
// read.
void TKWOPNGObject::Rotate(double angle, TPoint centre, TPoint& newCentre) {
  TKWOPNGChunkIHDR* header = imageHeader(*this);
  if (!header || header->ImageColorType() != COLOR_RGBALPHA) return;
  const int w = header->ImageWidth(), h = header->ImageHeight();
  const double s = std::sin(angle), c = std::cos(angle);
  const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
  // The sides of the box that encloses the turned image. A 4 by 2 image turned by a quarter
  // becomes 2 by 4.
  const int w2 = std::abs(round(h * s)) + std::abs(round(w * c));
  const int h2 = std::abs(round(w * s)) + std::abs(round(h * c));

  // The working copy at the rotated size: every pixel black and transparent until it is filled.
  TKWOPNGObject copy;
  copy.AssignPNG(this);
  TKWOPNGChunkIHDR* target = copy.Header();
  target->IHDRData.Width = static_cast<std::uint32_t>(w2);
  target->IHDRData.Height = static_cast<std::uint32_t>(h2);
  target->PrepareImageData();
  // Below this limit no pixel would move noticeably, so the rows are copied straight. For a width
  // of 100, an angle of 0.01 gives exactly 1 and is still copied.
  if (std::fabs(angle) * std::max(w, h) > 1) {
    for (int y = h2 - 1; y >= 0; --y) {
      std::uint8_t* to = target->Scanline(y);
      std::uint8_t* toAlpha = target->AlphaScanline(y);
      // Coordinates are doubled and centred so that the middle of an even-sized image falls
      // between pixels without fractions: a width of 4 gives u = -3, -1, 1, 3.
      const int v = 2 * y - h2 + 1;
      for (int x = w2 - 1; x >= 0; --x) {
        const int u = 2 * x - w2 + 1;
        // Maps each target pixel back to a source pixel, which leaves no holes as a forward
        // mapping would. At angle 0 and equal widths, u = 2x - w + 1 and the formula returns x.
        // Target pixels that come from outside the source stay transparent.
        const int xs = (round(u * c - v * s) - 1 + w) / 2;
        const int ys = (round(u * s + v * c) - 1 + h) / 2;
        if (xs < 0 || ys < 0 || xs >= w || ys >= h) continue;
        // The nearest pixel is taken whole, colour together with its alpha, so nothing is
        // interpolated.
        std::memcpy(to + 3 * x, header->Scanline(ys) + 3 * xs, 3);
        toAlpha[x] = header->AlphaScanline(ys)[xs];
      }
    }
  } else {
    // The rotated size can differ slightly from the old one even here: 100 by 80 at 0.01 gives a
    // width of 1 + 100 = 101. The smaller sides keep the copy inside both images.
    const int rows = std::min(h, h2), columns = std::min(w, w2);
    for (int y = 0; y < rows; ++y) {
      std::memcpy(target->Scanline(y), header->Scanline(y), 3 * static_cast<std::size_t>(columns));
      std::memcpy(target->AlphaScanline(y), header->AlphaScanline(y), static_cast<std::size_t>(columns));
    }
  }
  const int dx = centre.x - w / 2, dy = centre.y - h / 2;
  newCentre = TPoint(round(dx * c - dy * s) + w2 / 2, h2 / 2 - round(dx * s + dy * c));
  AssignPNG(&copy);
  Changed();
}

// Copies raw samples without converting them: between palette images the indices move, not the
// colours. The size comes from the source rectangle, and destRect gives only the position.
void TKWOPNGObject::CopyRect(const TRect& source, TKWOPNGObject* dest, const TRect& destRect) {
  const TKWOPNGChunkIHDR* from = imageHeader(*this);
  const TKWOPNGChunkIHDR* to = dest ? imageHeader(*dest) : nullptr;
  if (!from || !to || from->BitCount() != to->BitCount())
    RaiseError<EKWOPNGDifferentBitDepth>(KWOPNGText::DifferentBitDepth);
  const int w = source.Right - source.Left, h = source.Bottom - source.Top;
  // Checked for both images before a row is written, so a refused copy leaves dest untouched.
  // Negative sizes fail; an empty rectangle passes and copies nothing.
  const auto inside = [](const TKWOPNGChunkIHDR* image, int left, int top, int width, int height) {
    return left >= 0 && top >= 0 && width >= 0 && height >= 0 && left + width <= image->ImageWidth() &&
           top + height <= image->ImageHeight();
  };
  if (!inside(from, source.Left, source.Top, w, h) || !inside(to, destRect.Left, destRect.Top, w, h))
    RaiseError<EKWOPNGInvalidSourceSize>(KWOPNGText::InvalidSourceSize);
  const int bits = from->BitCount();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = from->Scanline(source.Top + y);
    std::uint8_t* dst = to->Scanline(destRect.Top + y);
    if (bits >= 8) {
      const int bytes = bits / 8;
      std::memmove(dst + static_cast<std::size_t>(destRect.Left) * bytes,
                   src + static_cast<std::size_t>(source.Left) * bytes, static_cast<std::size_t>(w) * bytes);
    } else {
      // Samples smaller than a byte may start at different bit positions in the two rows, for
      // example a low nibble going to a high one, so they are moved one at a time.
      for (int x = 0; x < w; ++x) putSample(dst, destRect.Left + x, bits, getSample(src, source.Left + x, bits));
    }
    // Alpha moves only when both images have a plane; otherwise the target keeps its own.
    if (from->ImageAlpha() && to->ImageAlpha())
      std::memmove(to->AlphaScanline(destRect.Top + y) + destRect.Left,
                   from->AlphaScanline(source.Top + y) + source.Left, static_cast<std::size_t>(w));
  }
  dest->Changed();
}

void TKWOPNGObject::MaskRect(const TRect& rect, TKWOPNGObject* mask) {
  const TKWOPNGChunkIHDR* from = imageHeader(*this);
  const TKWOPNGChunkIHDR* to = mask ? imageHeader(*mask) : nullptr;
  if (!from || !to || !to->ImageAlpha()) RaiseError<EKWOPNGDifferentBitDepth>(KWOPNGText::DifferentBitDepth);
  // The copied area takes the mask's size, not the rectangle's. Only alpha values move, and the
  // mask's colours stay as they are.
  const int w = to->ImageWidth(), h = to->ImageHeight();
  if (w > from->ImageWidth() || h > from->ImageHeight() || rect.Left < 0 || rect.Left + w > from->ImageWidth())
    RaiseError<EKWOPNGInvalidSourceSize>(KWOPNGText::InvalidSourceSize);
  // Without an alpha plane in this image there is nothing to copy, so the mask keeps its values
  // and gets no change notification.
  if (!from->ImageAlpha()) return;
  for (int y = 0; y < h; ++y)
    std::memcpy(to->AlphaScanline(y), from->AlphaScanline(y) + rect.Left, static_cast<std::size_t>(w));
  mask->Changed();
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

void TKWOPNGObject::LoadFromFile(const UnicodeString& fileName) {
  // Other processes may read the file during the load but not write to it, so the decoder sees one
  // consistent state.
  TKWOFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TKWOPNGObject::SaveToFile(const UnicodeString& fileName) {
  // The whole picture is encoded in memory first. If encoding raises an error, the existing file
  // has not been touched.
  TMemoryStream out;
  SaveToStream(&out);
  KWOWriteFileAtomically(
      fileName, std::string_view(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.Size())));
}

// ---------------------------------------------------------------------------------------------
// The blend core
// ---------------------------------------------------------------------------------------------

namespace {

// Adding 255 before the shift makes both ends exact without a division by 255: alpha 0 returns d
// and alpha 255 returns s. With s = 200, a = 128, d = 100 the sum is 25600 + 255 + 12700 = 38555,
// giving 150. The largest sum, 65280, fits in 16 bits.
inline std::uint8_t blend(unsigned s, unsigned a, unsigned d) {
  return static_cast<std::uint8_t>((s * a + 255 + (255 - a) * d) >> 8);
}

// One row of an RGB-alpha image, not stretched: BGR source, alpha, BGRA destination. The fourth
// byte's rule, 255 - ((255 - a)(255 - d) + 255) / 256, is the colour rule with a source of 255, so
// all four bytes blend alike.
void blendRgbaRowScalar(const std::uint8_t* src, const std::uint8_t* alpha, std::uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 3, dst += 4) {
    const unsigned a = alpha[x];
    dst[0] = blend(src[0], a, dst[0]);
    dst[1] = blend(src[1], a, dst[1]);
    dst[2] = blend(src[2], a, dst[2]);
    dst[3] = blend(255, a, dst[3]);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time in 16-bit lanes (the products and their sum stay below 65536).
__attribute__((target("ssse3"))) void blendRgbaRowSsse3(const std::uint8_t* src, const std::uint8_t* alpha,
                                                        std::uint8_t* dst, int width) {
  // Widens four BGR pixels to four bytes each. An index of -1 yields a zero byte, which the OR
  // with opaque turns into the source value 255 for the fourth byte.
  const __m128i toBgra = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  // Repeats each of the four alpha values over the four bytes of its pixel.
  const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i max = _mm_set1_epi16(255), zero = _mm_setzero_si128();
  int x = 0;
  // A 16-byte load at pixel x reads up to pixel x + 5: whole pixels of the row.
  for (; x + 6 <= width; x += 4) {
    const __m128i s =
        _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x)), toBgra), opaque);
    std::uint32_t four;
    std::memcpy(&four, alpha + x, 4);
    const __m128i a = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), spread);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * x));
    const auto half = [&](__m128i s16, __m128i a16, __m128i d16) {
      const __m128i sum =
          _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(_mm_sub_epi16(max, a16), d16)), max);
      // The shift must be a logical one: sums above 32767 would count as negative in an arithmetic
      // shift.
      return _mm_srli_epi16(sum, 8);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), _mm_packus_epi16(lo, hi));
  }
  // The scalar routine finishes what is left, or the whole row when it is narrower than 6. A width
  // of 10 runs the loop at x = 0 and 4 and leaves 2 pixels. Both routines round alike, so no seam
  // shows.
  blendRgbaRowScalar(src + 3 * x, alpha + x, dst + 4 * x, width - x);
}

using TBlendRow = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int);
// The processor is tested once, at static initialisation, so the rows carry no test of their own.
const TBlendRow blendRgbaRow = __builtin_cpu_supports("ssse3") ? blendRgbaRowSsse3 : blendRgbaRowScalar;
#else
const auto blendRgbaRow = blendRgbaRowScalar;
#endif

}  // namespace

// Blends the picture over a BGRA buffer of width by height pixels, stretching it to fill that
// size. The buffer points to the top row, and stride is signed, so rows may also run upwards in
// memory.
void TKWOPNGObject::BlendPartial(std::uint8_t* buffer, std::ptrdiff_t stride, int width, int height) const {
  const TKWOPNGChunkIHDR* header = imageHeader(*this);
  if (!header || !buffer || width <= 0 || height <= 0) return;
  const int colorType = header->ImageColorType();
  const auto* trns = chunks_.FindChunk<TKWOPNGChunktRNS>();
  // Other types have no graded alpha, so the buffer is left untouched. The test also guarantees
  // that trns is present wherever the palette case reads it below.
  if (colorType != COLOR_RGBALPHA && colorType != COLOR_GRAYSCALEALPHA && !(colorType == COLOR_PALETTE && trns)) return;
  const int w = header->ImageWidth(), h = header->ImageHeight(), bits = header->BitCount();
  const bool stretched = w != width || h != height;
  std::vector<int> sourceX;
  // The column mapping is the same for every row, so it is computed once. A width of 2 stretched
  // to 4 gives 0, 0, 1, 1. The quotient stays below w, and the 64-bit product cannot overflow.
  if (stretched) {
    sourceX.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
      sourceX[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<std::int64_t>(x) * w / width);
  }
  const TKWOPNGRGBQuad* table = header->BitmapInfo.bmiColors;
  for (int y = 0; y < height; ++y) {
    const int sy = stretched ? static_cast<int>(static_cast<std::int64_t>(y) * h / height) : y;
    const std::uint8_t* src = header->Scanline(sy);
    const std::uint8_t* alpha = header->AlphaScanline(sy);
    std::uint8_t* dst = buffer + y * stride;
    // The row routine steps through source and target together, so it serves only the unstretched
    // case. Stretched RGB-alpha rows take the pixel loop below with the same blend rule.
    if (colorType == COLOR_RGBALPHA && !stretched) {
      blendRgbaRow(src, alpha, dst, width);
      continue;
    }
    for (int x = 0; x < width; ++x, dst += 4) {
      const int sx = stretched ? sourceX[static_cast<std::size_t>(x)] : x;
      unsigned a, b, g, r;
      if (colorType == COLOR_RGBALPHA) {
        const std::uint8_t* p = src + 3 * static_cast<std::size_t>(sx);
        a = alpha[sx];
        b = p[0], g = p[1], r = p[2];
        dst[3] = blend(255, a, dst[3]);
      } else {
        // Grey-alpha samples are whole bytes and palette samples are packed, but both index the
        // colour table. Their alpha comes from different places: the plane for each pixel, or the
        // tRNS value of the entry.
        const unsigned index = colorType == COLOR_GRAYSCALEALPHA ? src[sx] : getSample(src, sx, bits);
        a = colorType == COLOR_GRAYSCALEALPHA ? alpha[sx] : trns->PaletteValues[index];
        b = table[index].rgbBlue, g = table[index].rgbGreen, r = table[index].rgbRed;
      }
      dst[0] = blend(b, a, dst[0]);
      dst[1] = blend(g, a, dst[1]);
      dst[2] = blend(r, a, dst[2]);
    }
  }
}
