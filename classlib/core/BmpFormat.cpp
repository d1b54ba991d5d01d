/*
 * Turns BMP files, packed DIBs and icon files into TDibImage values and writes them back. Reading
 * runs forward through a Source: readHeader, then readColors, then the pixels to decodeRle or
 * decodePlain, each step starting where the last one stopped, so their order is fixed. Byte counts
 * taken from the input are checked against remaining() before memory is set aside, and bad input
 * ends in EInvalidGraphic. Decoded rows are kept bottom-up whatever the file's order, so the
 * writers can put Bits out unchanged. The icon code runs the same header, colour and plain pixel
 * steps on each image of its directory.
 */
#include "classlib/core/BmpFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// The largest image this reader makes (and the largest a 32-bit Stride() can describe).
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 30;

// Being noreturn, it can end a switch default or a failed check with no value to return. ReadIco
// relies on the exception type to tell a damaged image from other failures.
[[noreturn]] void invalid(const char* why) {
  throw EInvalidGraphic(AnsiString("Bitmap image is not valid: ") + why);
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Built from single bytes, so neither the host's byte order nor the alignment of p matters. Each
// byte is widened to unsigned first, because a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
// Stores the low 16 bits of v; higher bits are dropped without a check.
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// Where the bytes come from: a stream (read as needed) or a block of memory. remaining() is what
// can still be read, so that every size is checked before anything is allocated for it.
class Source {
public:
  virtual ~Source() = default;
  // Delivers exactly count bytes or throws, so callers need no check for a short read.
  virtual void read(void* buffer, std::size_t count) = 0;
  virtual std::uint64_t remaining() = 0;

  // The size test comes before the vector is made, so a damaged length field cannot cause a huge
  // allocation. The text in what becomes the error message. A count of 0 gives an empty vector and
  // no read.
  std::vector<std::uint8_t> take(std::uint64_t count, const char* what) {
    if (count > remaining()) invalid(what);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    if (count) read(bytes.data(), bytes.size());
    return bytes;
  }
  // Skips by reading into a scratch buffer, since a Source can only move forward by reading: 10000
  // bytes go as 4096, 4096 and 1808.
  void skip(std::uint64_t count, const char* what) {
    if (count > remaining()) invalid(what);
    std::uint8_t scratch[4096];
    while (count > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
      read(scratch, n);
      count -= n;
    }
  }
};

// Reads from the stream's current position and does not own the stream, which must outlive this
// object.
class StreamSource : public Source {
public:
  explicit StreamSource(TStream* stream) : stream_(stream) {}
  void read(void* buffer, std::size_t count) override {
    if (stream_->Read(buffer, static_cast<int>(count)) != static_cast<int>(count)) invalid("the data ends early");
  }
  std::uint64_t remaining() override {
    // A position beyond the end gives a negative difference, which is reported as nothing left
    // instead of wrapping to a huge unsigned number.
    const std::int64_t left = stream_->Size() - stream_->Position();
    return left > 0 ? static_cast<std::uint64_t>(left) : 0;
  }

private:
  TStream* stream_;
};

// A view over the caller's bytes; nothing is copied until read(), so the block must stay alive
// while the source is in use.
class MemorySource : public Source {
public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void read(void* buffer, std::size_t count) override {
    // Subtracting cannot wrap because pos_ never passes size_, whereas pos_ + count could overflow
    // for a large count.
    if (count > size_ - pos_) invalid("the data ends early");
    std::memcpy(buffer, data_ + pos_, count);
    pos_ += count;
  }
  std::uint64_t remaining() override { return size_ - pos_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The bitmap's header, whatever its version.
struct Header {
  std::uint32_t size = 0;
  // Width and height are 64-bit so that negating the height and multiplying the two cannot
  // overflow before the size limit is checked.
  std::int64_t width = 0;
  std::int64_t height = 0;  // absolute
  // Set when the file stores a negative height, meaning its first row is the top one.
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t sizeImage = 0;
  // 0 means a full table for images of up to 8 bits, that is 2 to the power of bitCount entries.
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
  // True for the 12-byte header, whose colour table entries take 3 bytes instead of 4.
  bool core = false;
  int xPelsPerMeter = 0;
  int yPelsPerMeter = 0;
};

// Reads the header (and the bit masks that follow a 40-byte one); returns the bytes read.
std::uint64_t readHeader(Source& source, Header& h) {
  // As large as the longest accepted header; the list of sizes below keeps the second read inside
  // it.
  std::uint8_t b[124];
  source.read(b, 4);
  h.size = le32(b);
  // The size field alone decides the layout, so an unlisted size is refused before anything more
  // is read.
  if (h.size != 12 && h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124) {
    invalid("unknown header size");
  }
  if (h.size - 4 > source.remaining()) invalid("the header ends early");
  source.read(b + 4, h.size - 4);
  std::uint64_t consumed = h.size;
  if (h.size == 12) {
    h.core = true;
    h.width = le16(b + 4);
    h.height = le16(b + 6);
    if (le16(b + 8) != 1) invalid("planes must be 1");
    h.bitCount = le16(b + 10);
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) invalid("unsupported bit count");
  } else {
    h.width = static_cast<std::int32_t>(le32(b + 4));
    const std::int32_t height = static_cast<std::int32_t>(le32(b + 8));
    // The smallest 32-bit value has no positive counterpart in 32 bits, so it is refused before
    // the sign is taken off.
    if (height == std::numeric_limits<std::int32_t>::min()) invalid("bad height");
    h.topDown = height < 0;
    h.height = height < 0 ? -std::int64_t{height} : height;
    if (le16(b + 12) != 1) invalid("planes must be 1");
    h.bitCount = le16(b + 14);
    h.compression = le32(b + 16);
    h.sizeImage = le32(b + 20);
    h.xPelsPerMeter = static_cast<std::int32_t>(le32(b + 24));
    h.yPelsPerMeter = static_cast<std::int32_t>(le32(b + 28));
    h.colorsUsed = le32(b + 32);
    // Headers of 52 bytes and up hold the three colour masks at offset 40, and from 56 bytes an
    // alpha mask follows at 52. They are read whatever the compression, but decodePlain uses them
    // only for bit fields.
    if (h.size >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = le32(b + 40 + 4 * i);
    }
    if (h.size >= 56) h.masks[3] = le32(b + 52);
    if (h.size == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
      const int count = h.compression == kBiAlphaBitfields ? 4 : 3;
      if (static_cast<std::uint64_t>(4 * count) > source.remaining()) invalid("the bit masks are missing");
      // Reuses b and overwrites the start of the header, so every field must have been copied into
      // h by now. The masks count as consumed, because the pixel offset is measured past them.
      source.read(b, static_cast<std::size_t>(4 * count));
      for (int i = 0; i < count; ++i) h.masks[i] = le32(b + 4 * i);
      consumed += static_cast<std::uint64_t>(4 * count);
    }
    switch (h.bitCount) {
      case 1: case 4: case 8: case 16: case 24: case 32: break;
      default: invalid("unsupported bit count");
    }
    switch (h.compression) {
      case kBiRgb: break;
      case kBiRle8: if (h.bitCount != 8) invalid("RLE8 needs 8 bits"); break;
      case kBiRle4: if (h.bitCount != 4) invalid("RLE4 needs 4 bits"); break;
      case kBiBitfields:
      case kBiAlphaBitfields:
        if (h.bitCount != 16 && h.bitCount != 32) invalid("bit fields need 16 or 32 bits");
        break;
      default: invalid("unsupported compression");
    }
    // decodeRle fills rows from the bottom up and never looks at topDown.
    if ((h.compression == kBiRle8 || h.compression == kBiRle4) && h.topDown) invalid("RLE images are bottom-up");
  }
  if (h.width <= 0 || h.height <= 0) invalid("empty image");
  // 16-bit images with unusual masks become 32-bit ones.
  const std::int64_t outBits = h.bitCount == 16 ? 32 : h.bitCount;
  // The width test comes first and keeps the product in range: at most 2^30 bytes a row times a
  // height below 2^31 stays under 2^61. Rows are rounded up to 4 bytes, so 3 pixels of 24 bits
  // count as 12 bytes, not 9.
  if (h.width > kMaxImageBytes / 4 || ((h.width * outBits + 31) / 32) * 4 * h.height > kMaxImageBytes) {
    invalid("image too large");
  }
  return consumed;
}

// Reads the colour table (limited to limitBytes, the room before the pixels when known).
std::vector<std::uint32_t> readColors(Source& source, const Header& h, std::uint64_t limitBytes, std::uint64_t& consumed) {
  std::vector<std::uint32_t> colors;
  // With a known pixel offset nothing is read here for deeper images; readBitmap then skips
  // everything up to the pixels, a table included.
  if (h.bitCount > 8) {
    // A table that deeper images may carry (for palette devices) is passed over; where the
    // pixels start is not given (a packed DIB), they follow it.
    if (limitBytes == std::numeric_limits<std::uint64_t>::max()) {
      const std::uint64_t table = std::uint64_t{h.colorsUsed} * 4;
      source.skip(table, "colour table past the end");
      consumed += table;
    }
    return colors;
  }
  const std::uint32_t full = 1u << h.bitCount;
  if (h.colorsUsed > full) invalid("colour table too long");
  std::uint32_t entries = h.colorsUsed ? h.colorsUsed : full;
  const std::uint32_t entrySize = h.core ? 3 : 4;
  // A table cut short by the pixel offset is accepted. An 8-bit image with colorsUsed 0 and only
  // 64 bytes before its pixels gets 64 / 4 = 16 entries, not 256.
  entries = static_cast<std::uint32_t>(std::min<std::uint64_t>(entries, limitBytes / entrySize));
  const std::vector<std::uint8_t> table = source.take(std::uint64_t{entries} * entrySize, "colour table past the end");
  consumed += table.size();
  // The table is always full length, so no pixel value can index past it, however few entries were
  // stored.
  colors.assign(full, 0);  // missing entries are black
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t* e = table.data() + std::size_t{i} * entrySize;
    // Entries are stored blue, green, red and become 0x00RRGGBB; a fourth byte, where there is
    // one, is ignored.
    colors[i] = (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
  }
  return colors;
}

// ---- pixel decoding -----------------------------------------------------------------------------

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    // An absent channel keeps max at 0; value8 returns early for it, which also avoids dividing by
    // zero.
    if (!m) return;
    shift = std::countr_zero(m);
    const std::uint32_t bits = m >> shift;
    // Adding 1 to an unbroken run of low ones clears them all: 0x1F & 0x20 is 0. A mask with a
    // gap, such as binary 101, leaves 101 & 110 = 100 and is refused.
    if ((bits & (bits + 1)) != 0) invalid("bit masks must be contiguous");
    max = bits;
  }
  // Scales the channel to 0..255, rounding to nearest. With max 31, a value of 16 gives (4080 +
  // 15) / 31 = 132, and 31 gives 255.
  std::uint32_t value8(std::uint32_t pixel) const {
    if (!mask) return 0;
    // In 64 bits: a channel may be up to 32 bits wide.
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  }
};

// Runs the RLE codes as a small drawing program with a cursor at x, y, where row 0 is the bottom
// one. Each write is preceded by checks on row and width, since put() makes none itself.
TDibImage decodeRle(const Header& h, const std::vector<std::uint8_t>& data) {
  const bool four = h.compression == kBiRle4;
  const int width = static_cast<int>(h.width);
  const int height = static_cast<int>(h.height);
  // Bounds the image by the length of its data before the pixels are allocated, so a few bytes
  // cannot claim a huge image. The added 1 keeps the limit above zero for empty data.
  if (static_cast<std::uint64_t>(h.width * h.height) >
      (static_cast<std::uint64_t>(data.size()) + 1) * static_cast<std::uint64_t>(kRlePixelsPerByte)) {
    invalid("RLE image larger than its data can describe");
  }
  TDibImage image;
  image.Width = width;
  image.Height = height;
  image.BitCount = h.bitCount;
  // Pixels that the codes skip or never reach keep colour index 0.
  image.Bits.assign(static_cast<std::size_t>(image.Stride()) * height, 0);
  // With 4 bits the even x is the high half of the byte; the other half is preserved, because runs
  // may start or end in the middle of a byte.
  auto put = [&](int x, int y, std::uint8_t value) {
    std::uint8_t* row = image.Row(y);
    if (!four) {
      row[x] = value;
    } else if (x % 2 == 0) {
      row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0x0F) | (value << 4));
    } else {
      row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0xF0) | (value & 0x0F));
    }
  };
  int x = 0;
  int y = 0;
  std::size_t pos = 0;
  const std::size_t size = data.size();
  // Data that stops without an end-of-bitmap code is accepted, and the image is returned as far as
  // it was drawn.
  while (pos + 2 <= size) {
    const int count = data[pos];
    const std::uint8_t value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      if (y >= height) invalid("RLE runs past the image");
      if (x + count > width) invalid("RLE runs past a row");
      for (int i = 0; i < count; ++i) {
        // A 4-bit run alternates the two halves of value, starting with the high one at the run's
        // start and not at even x: count 5 with 0x3A draws 3, A, 3, A, 3.
        put(x + i, y, four ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
      x += count;
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // skip
      if (pos + 2 > size) invalid("RLE data ends inside a code");
      x += data[pos];
      y += data[pos + 1];
      pos += 2;
      // The cursor may rest just past the last column or row, as nothing is drawn there yet; the
      // next run is then refused unless the cursor has moved back to a valid place.
      if (x > width || y > height) invalid("RLE skips past the image");
    } else {  // absolute run of value pixels
      const int n = value;
      // Two 4-bit pixels share a byte and an odd last one takes a byte of its own: 5 pixels need 3
      // bytes, and with the padding below pos moves on by 4.
      const std::size_t bytes = four ? static_cast<std::size_t>((n + 1) / 2) : static_cast<std::size_t>(n);
      if (pos + bytes > size) invalid("RLE data ends inside a run");
      if (y >= height) invalid("RLE runs past the image");
      if (x + n > width) invalid("RLE runs past a row");
      for (int i = 0; i < n; ++i) {
        const std::uint8_t b = data[pos + static_cast<std::size_t>(four ? i / 2 : i)];
        put(x + i, y, four ? static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
      }
      x += n;
      pos += bytes + (bytes & 1);  // runs are padded to 16 bits
    }
  }
  return image;
}

// The pixels of an uncompressed bitmap in the reader's output form.
TDibImage decodePlain(const Header& h, const std::uint8_t* data) {
  const int width = static_cast<int>(h.width);
  const int height = static_cast<int>(h.height);
  const int inStride = TDibImage::StrideOf(width, h.bitCount);
  auto sourceRow = [&](int bottomUpRow) {
    // Maps a bottom-up row to its place in the file: in a top-down image of 3 rows, row 0 is read
    // from file row 2.
    const int fileRow = h.topDown ? height - 1 - bottomUpRow : bottomUpRow;
    return data + static_cast<std::size_t>(inStride) * fileRow;
  };

  std::uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
  const bool fields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
  // Without bit fields the layout is fixed: 5-5-5 for 16 bits and 8-8-8 for 32. Masks that a
  // longer header may carry are ignored here.
  if (!fields) {
    if (h.bitCount == 16) {
      masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F; masks[3] = 0;
    } else if (h.bitCount == 32) {
      masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; masks[3] = 0;
    }
  }
  if (h.compression == kBiBitfields && h.size < 56) masks[3] = 0;

  TDibImage image;
  image.Width = width;
  image.Height = height;
  image.BitCount = h.bitCount;
  bool convert = false;
  if (h.bitCount == 16) {
    // Only plain 5-5-5 and 5-6-5 stay at 16 bits. Other masks, or an alpha mask, send the image
    // through the 32-bit conversion.
    const bool is555 = masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
    const bool is565 = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    if ((is555 || is565) && masks[3] == 0) {
      image.RedMask = masks[0]; image.GreenMask = masks[1]; image.BlueMask = masks[2];
    } else {
      convert = true;
    }
  } else if (h.bitCount == 32) {
    convert = !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF &&
                (masks[3] == 0 || masks[3] == 0xFF000000));
    // An alpha mask at any position is recorded as the top byte, because that is where the
    // conversion below puts alpha.
    image.AlphaMask = masks[3] ? 0xFF000000 : 0;
  }
  if (!convert) {
    if (image.BitCount == 32) {
      image.RedMask = 0xFF0000; image.GreenMask = 0xFF00; image.BlueMask = 0xFF;
    }
    image.Bits.resize(static_cast<std::size_t>(inStride) * height);
    // Width and bit count are unchanged on this path, so whole rows are copied with their padding.
    // Images of 1, 4, 8 and 24 bits always come this way.
    for (int y = 0; y < height; ++y) std::memcpy(image.Row(y), sourceRow(y), static_cast<std::size_t>(inStride));
    return image;
  }
  // Other bit masks: to the standard 32-bit layout.
  const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
  image.BitCount = 32;
  image.RedMask = 0xFF0000; image.GreenMask = 0xFF00; image.BlueMask = 0xFF;
  image.AlphaMask = masks[3] ? 0xFF000000 : 0;
  image.Bits.resize(static_cast<std::size_t>(image.Stride()) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = sourceRow(y);
    std::uint8_t* out = image.Row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = h.bitCount == 16 ? le16(in + 2 * x) : le32(in + 4 * x);
      // A 16-bit pixel 0xFC00 with red mask 0x7C00 and alpha mask 0x8000 has red 31 and alpha 1,
      // both scaled to 255, and is stored as 0xFFFF0000.
      put32(out + 4 * x, b.value8(p) | (g.value8(p) << 8) | (r.value8(p) << 16) | (a.value8(p) << 24));
    }
  }
  return image;
}

// The bitmap after its file header (or, for a packed DIB, from its start). offBits is the
// offset of the pixels from the header's first byte, or 0 when they follow the colour table.
TDibImage readBitmap(Source& source, std::uint64_t offBits) {
  Header h;
  std::uint64_t consumed = readHeader(source, h);
  if (offBits != 0 && offBits < consumed) invalid("pixel offset inside the header");
  // For an 8-bit BMP with its pixels at 1078, offBits is 1064 after the 14-byte file header. Less
  // the 40 header bytes this leaves 1024, room for 256 entries.
  const std::uint64_t tableRoom = offBits ? offBits - consumed : std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint32_t> colors = readColors(source, h, tableRoom, consumed);
  // readColors has added its bytes to consumed and cannot go beyond tableRoom, so the difference
  // is exactly the gap before the pixels.
  if (offBits > consumed) source.skip(offBits - consumed, "pixel offset past the end");

  TDibImage image;
  if (h.compression == kBiRle8 || h.compression == kBiRle4) {
    // A missing size means that the rest of the source is RLE data.
    const std::uint64_t size = h.sizeImage ? h.sizeImage : source.remaining();
    image = decodeRle(h, source.take(size, "RLE data past the end"));
  } else {
    // The size comes from the dimensions; the header's own sizeImage is not consulted for
    // uncompressed pixels.
    const std::uint64_t size = static_cast<std::uint64_t>(TDibImage::StrideOf(static_cast<int>(h.width), h.bitCount)) *
                               static_cast<std::uint64_t>(h.height);
    const std::vector<std::uint8_t> data = source.take(size, "pixel data past the end");
    image = decodePlain(h, data.data());
  }
  // Set after decoding, because the decoders return a fresh image with no colours or resolution.
  image.Colors = std::move(colors);
  image.XPelsPerMeter = h.xPelsPerMeter;
  image.YPelsPerMeter = h.yPelsPerMeter;
  return image;
}

}  // namespace

// Starts at the stream's current position, so a bitmap inside a larger stream can be read. The
// file size field is not checked.
TDibImage ReadBmp(TStream* stream) {
  StreamSource source(stream);
  std::uint8_t file[kFileHeaderSize];
  if (source.remaining() < kFileHeaderSize) invalid("the file is too short");
  source.read(file, kFileHeaderSize);
  if (file[0] != 'B' || file[1] != 'M') invalid("no BM signature");
  const std::uint32_t offBits = le32(file + 10);
  // 12 is the smallest header, so a pixel offset below 26 would point into it. An offset of 0 is
  // let through and means that the pixels follow the colour table.
  if (offBits != 0 && offBits < kFileHeaderSize + 12) invalid("pixel offset inside the header");
  return readBitmap(source, offBits ? offBits - kFileHeaderSize : 0);
}

TDibImage ReadDib(const std::uint8_t* data, std::size_t size) {
  MemorySource source(data, size);
  return readBitmap(source, 0);
}

void WriteBmp(TStream* stream, const TDibImage& image) {
  const int bits = image.BitCount;
  // Everything is checked before the first write, so a refused image leaves the stream untouched.
  if (image.Width <= 0 || image.Height <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
      image.Bits.size() < static_cast<std::size_t>(image.Stride()) * image.Height) {
    throw EInvalidGraphicOperation("Bitmap image is not valid");
  }
  // A 5-6-5 image needs its masks written out, since 16 bits without masks are read as 5-5-5.
  const bool fields = bits == 16 && image.GreenMask == 0x07E0;
  // The table is written at full length, 8, 64 or 1024 bytes for 1, 4 or 8 bits, which agrees with
  // the colorsUsed of 0 left in the zeroed header.
  const std::uint32_t tableBytes = bits <= 8 ? (4u << bits) : fields ? 12u : 0u;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(image.Stride()) * static_cast<std::uint32_t>(image.Height);
  const std::uint32_t offBits = static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize) + tableBytes;
  std::vector<std::uint8_t> head(offBits, 0);
  std::uint8_t* p = head.data();
  p[0] = 'B';
  p[1] = 'M';
  put32(p + 2, offBits + pixelBytes);
  put32(p + 10, offBits);
  p += kFileHeaderSize;
  put32(p, kInfoHeaderSize);
  put32(p + 4, static_cast<std::uint32_t>(image.Width));
  // A positive height marks the rows as bottom-up, the order in which Bits holds them.
  put32(p + 8, static_cast<std::uint32_t>(image.Height));
  put16(p + 12, 1);
  put16(p + 14, static_cast<std::uint32_t>(bits));
  put32(p + 16, fields ? kBiBitfields : kBiRgb);
  put32(p + 20, pixelBytes);
  put32(p + 24, static_cast<std::uint32_t>(image.XPelsPerMeter));
  put32(p + 28, static_cast<std::uint32_t>(image.YPelsPerMeter));
  p += kInfoHeaderSize;
  if (fields) {
    put32(p, image.RedMask);
    put32(p + 4, image.GreenMask);
    put32(p + 8, image.BlueMask);
  } else if (bits <= 8) {
    // Missing colours stay black, surplus ones are dropped, and the reserved top byte is cleared.
    for (std::size_t i = 0; i < image.Colors.size() && i < (std::size_t{1} << bits); ++i) put32(p + 4 * i, image.Colors[i] & 0x00FFFFFF);
  }
  stream->WriteBuffer(head.data(), static_cast<int>(head.size()));
  stream->WriteBuffer(image.Bits.data(), static_cast<int>(pixelBytes));
}

// ---- icons --------------------------------------------------------------------------------------

namespace {

constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconEntrySize = 16;

// One image of an icon file: a 40-byte header whose height covers the colour image and the mask,
// the colour table, the colour pixels, then the 1-bit AND mask.
bool readIconImage(const std::uint8_t* data, std::size_t size, TIconImage& out) {
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return false;  // PNG: not ours
  MemorySource source(data, size);
  Header h;
  std::uint64_t consumed = readHeader(source, h);
  if (h.core || h.topDown || h.compression != kBiRgb || h.height % 2 != 0) invalid("bad icon image");
  // Halved before the pixel size is worked out: a 32 x 32 icon stores a height of 64. The size
  // limit in readHeader was applied to the doubled height.
  h.height /= 2;
  std::vector<std::uint32_t> colors = readColors(source, h, std::numeric_limits<std::uint64_t>::max(), consumed);
  const std::uint64_t colorBytes =
      static_cast<std::uint64_t>(TDibImage::StrideOf(static_cast<int>(h.width), h.bitCount)) * h.height;
  const std::vector<std::uint8_t> pixels = source.take(colorBytes, "icon pixels past the end");
  out.Color = decodePlain(h, pixels.data());
  out.Color.Colors = std::move(colors);

  TDibImage& mask = out.Mask;
  mask.Width = out.Color.Width;
  mask.Height = out.Color.Height;
  mask.BitCount = 1;
  mask.Colors = {0x000000, 0xFFFFFF};
  const std::uint64_t maskBytes = static_cast<std::uint64_t>(mask.Stride()) * mask.Height;
  if (source.remaining() >= maskBytes) {
    mask.Bits = source.take(maskBytes, "icon mask past the end");
  } else {
    mask.Bits.assign(static_cast<std::size_t>(maskBytes), 0);  // no mask stored: opaque
  }
  return true;
}

}  // namespace

std::vector<TIconImage> ReadIco(TStream* stream) {
  StreamSource source(stream);
  std::uint8_t dir[kIconDirSize];
  if (source.remaining() < kIconDirSize) throw EInvalidGraphic("Icon image is not valid: the file is too short");
  source.read(dir, kIconDirSize);
  const std::uint16_t type = le16(dir + 2);
  const std::uint16_t count = le16(dir + 4);
  // The type is 1 for icons and 2 for cursors; both are read alike, and the cursor's hot spot is
  // not kept.
  if (le16(dir) != 0 || (type != 1 && type != 2) || count == 0) {
    throw EInvalidGraphic("Icon image is not valid: bad directory");
  }
  std::vector<std::uint8_t> entries;
  // take() reports errors with the bitmap prefix, so the exception is replaced by one that speaks
  // of an icon.
  try {
    entries = source.take(std::uint64_t{count} * kIconEntrySize, "directory past the end");
  } catch (const EInvalidGraphic&) {
    throw EInvalidGraphic("Icon image is not valid: directory past the end");
  }
  const std::uint64_t start = kIconDirSize + std::uint64_t{count} * kIconEntrySize;
  std::uint64_t end = start;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* e = entries.data() + std::size_t{i} * kIconEntrySize;
    const std::uint64_t size = le32(e + 8);
    const std::uint64_t offset = le32(e + 12);
    // Offsets count from the start of the directory. One below start would wrap in the subtraction
    // that finds the image in body, so here a bad entry fails the whole file.
    if (offset < start || size == 0) throw EInvalidGraphic("Icon image is not valid: bad image offset");
    // In 64 bits the sum of two 32-bit fields cannot wrap. Taking the furthest end allows images
    // in any order and with gaps between them.
    end = std::max(end, offset + size);
  }
  if (end - start > source.remaining()) throw EInvalidGraphic("Icon image is not valid: image past the end");
  const std::vector<std::uint8_t> body = source.take(end - start, "image past the end");

  std::vector<TIconImage> images;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* e = entries.data() + std::size_t{i} * kIconEntrySize;
    // With two images start is 6 + 32 = 38, so an image at offset 1038 begins at byte 1000 of
    // body. The check on end keeps its full size inside body.
    const std::size_t offset = static_cast<std::size_t>(le32(e + 12) - start);
    TIconImage image;
    try {
      // The image is local and is stored only after success, so a half-read one never reaches the
      // result.
      if (readIconImage(body.data() + offset, le32(e + 8), image)) images.push_back(std::move(image));
    } catch (const EInvalidGraphic&) {
      // A damaged image among good ones is left out.
    }
  }
  if (images.empty()) throw EInvalidGraphic("Icon image is not valid: no usable image");
  return images;
}

void WriteIco(TStream* stream, const std::vector<TIconImage>& images) {
  // The directory holds the number of images in 16 bits.
  if (images.empty() || images.size() > 0xFFFF) throw EInvalidGraphicOperation("Icon image is not valid");
  std::vector<std::vector<std::uint8_t>> blobs;
  for (const TIconImage& image : images) {
    const TDibImage& c = image.Color;
    const TDibImage& m = image.Mask;
    if (c.Width <= 0 || c.Height <= 0 || c.BitCount > 32 || c.Bits.size() < std::size_t(c.Stride()) * c.Height ||
        m.BitCount != 1 || m.Width != c.Width || m.Height != c.Height || m.Bits.size() < std::size_t(m.Stride()) * m.Height) {
      throw EInvalidGraphicOperation("Icon image is not valid");
    }
    const std::size_t table = c.BitCount <= 8 ? (std::size_t{4} << c.BitCount) : 0;
    const std::size_t colorBytes = std::size_t(c.Stride()) * c.Height;
    const std::size_t maskBytes = std::size_t(m.Stride()) * m.Height;
    std::vector<std::uint8_t> blob(kInfoHeaderSize + table + colorBytes + maskBytes, 0);
    std::uint8_t* p = blob.data();
    put32(p, kInfoHeaderSize);
    put32(p + 4, static_cast<std::uint32_t>(c.Width));
    // The height covers the colour rows and the mask rows together; readIconImage halves it again.
    put32(p + 8, static_cast<std::uint32_t>(c.Height * 2));
    put16(p + 12, 1);
    put16(p + 14, static_cast<std::uint32_t>(c.BitCount));
    put32(p + 20, static_cast<std::uint32_t>(colorBytes + maskBytes));
    p += kInfoHeaderSize;
    for (std::size_t i = 0; i < table / 4 && i < c.Colors.size(); ++i) put32(p + 4 * i, c.Colors[i] & 0x00FFFFFF);
    p += table;
    std::memcpy(p, c.Bits.data(), colorBytes);
    std::memcpy(p + colorBytes, m.Bits.data(), maskBytes);
    blobs.push_back(std::move(blob));
  }
  std::vector<std::uint8_t> head(kIconDirSize + kIconEntrySize * images.size(), 0);
  put16(head.data() + 2, 1);
  put16(head.data() + 4, static_cast<std::uint32_t>(images.size()));
  // Images follow the directory in order. Two 16 x 16 images of 4 bits take 40 + 64 + 128 + 64 =
  // 296 bytes each, so they land at 38 and 334.
  std::uint32_t offset = static_cast<std::uint32_t>(head.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const TDibImage& c = images[i].Color;
    std::uint8_t* e = head.data() + kIconDirSize + kIconEntrySize * i;
    // A byte cannot hold 256, so 0 stands for it and for anything larger; ReadIco takes the
    // dimensions from the image's own header.
    e[0] = static_cast<std::uint8_t>(c.Width >= 256 ? 0 : c.Width);
    e[1] = static_cast<std::uint8_t>(c.Height >= 256 ? 0 : c.Height);
    e[2] = static_cast<std::uint8_t>(c.BitCount < 8 ? (1 << c.BitCount) : 0);
    put16(e + 4, 1);
    put16(e + 6, static_cast<std::uint32_t>(c.BitCount));
    put32(e + 8, static_cast<std::uint32_t>(blobs[i].size()));
    put32(e + 12, offset);
    offset += static_cast<std::uint32_t>(blobs[i].size());
  }
  // Nothing is written until each image has passed its checks and been built, so a refused one
  // leaves the stream untouched.
  stream->WriteBuffer(head.data(), static_cast<int>(head.size()));
  for (const auto& blob : blobs) stream->WriteBuffer(blob.data(), static_cast<int>(blob.size()));
}
