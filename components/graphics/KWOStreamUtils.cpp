// Stream utilities of the list items and the DIB file writer (on images in memory).
#include "components/graphics/KWOStreamUtils.h"

#include "components/runtime/KWOCompress.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads and writes the little-endian numbers, strings, sized blocks and bitmaps of list items, and
// builds BMP files in memory. String lists and bitmaps are first turned into bytes, then go
// through stWriteBlock; the readers come back through stReadBlockWith, which gives the parser a
// stream that ends with the block. Lengths are checked against what the stream still holds before
// memory is reserved. KWODIBFileOf converts an image to the wanted depth and KWODIBFile lays out
// the file around it.
template <class T>
T readLE(TStream* stream) {
  std::uint8_t b[sizeof(T)];
  stream->ReadBuffer(b, sizeof(T));
  // Gathered in 32 bits, so T may have at most four bytes. The bytes FB FF FF FF give 0xFFFFFFFB,
  // which the cast turns into -5.
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint32_t>(b[i]) << (8 * i);
  return static_cast<T>(v);
}

// Shifting out the bytes makes the result independent of the machine's byte order: the word 0x1234
// is stored as 34 12.
template <class T>
void writeLE(TStream* stream, T value) {
  std::uint8_t b[sizeof(T)];
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  stream->WriteBuffer(b, sizeof(T));
}

// Overwrites four existing characters, so out must already reach at + 4.
void putLE32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

// length bytes of another stream from its position, as a stream of their own: reads end with
// them, whatever follows in the other stream.
class TWindowStream : public TStream {
public:
  // The window begins wherever the stream stands now and does not own it. The stream must outlive
  // the window and must not be moved by others meanwhile, as Read continues from its current
  // position.
  TWindowStream(TStream* stream, std::int64_t length) : stream_(stream), start_(stream->Position()), size_(length) {}
  int Read(void* buffer, int count) override {
    // A request is cut to what is left of the window: with 10 bytes remaining, asking for 64 reads
    // 10, and the next read answers 0.
    const std::int64_t n = std::min<std::int64_t>(count, size_ - position_);
    if (n <= 0) return 0;
    const int got = stream_->Read(buffer, static_cast<int>(n));
    position_ += std::max(got, 0);
    return got;
  }
  int Write(const void*, int) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
    // Targets outside the window are clamped, so seeking to 20 in a 10-byte window ends at 10. The
    // outer stream is moved only when the position really changes.
    const std::int64_t position = std::clamp<std::int64_t>(base + offset, 0, size_);
    if (position != position_) stream_->SetPosition(start_ + position);
    position_ = position;
    return position_;
  }
  std::int64_t Size() override { return size_; }

private:
  TStream* stream_;
  std::int64_t start_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

// Copies the whole content from its first byte, whatever the stream's current position.
std::string bytesOf(TMemoryStream& stream) {
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

}  // namespace

void stWriteByte(TStream* stream, std::uint8_t value) { stream->WriteBuffer(&value, 1); }
std::uint8_t stReadByte(TStream* stream) { return readLE<std::uint8_t>(stream); }
void stWriteWord(TStream* stream, std::uint16_t value) { writeLE(stream, value); }
std::uint16_t stReadWord(TStream* stream) { return readLE<std::uint16_t>(stream); }
void stWriteInteger(TStream* stream, std::int32_t value) { writeLE(stream, value); }
std::int32_t stReadInteger(TStream* stream) { return readLE<std::int32_t>(stream); }

void stWriteString(TStream* stream, const AnsiString& value) {
  // The length has to fit one byte, so a 300-character value is stored as 255 and its first 255
  // characters. An empty value is a single zero byte.
  const int n = std::min(value.Length(), 255);
  stWriteByte(stream, static_cast<std::uint8_t>(n));
  if (n > 0) stream->WriteBuffer(value.data(), n);
}

AnsiString stReadString(TStream* stream) {
  const int n = stReadByte(stream);
  std::string s(static_cast<std::size_t>(n), '\0');
  if (n > 0) stream->ReadBuffer(s.data(), n);
  return AnsiString(std::move(s));
}

// Reserves a 4-byte length that is not known yet. The returned position must be handed to
// stEndSized once the value is written, and the stream must be able to seek back.
std::int64_t stBeginSized(TStream* stream) {
  const std::int64_t start = stream->Position();
  stWriteInteger(stream, 0);
  return start;
}

void stEndSized(TStream* stream, std::int64_t start) {
  const std::int64_t end = stream->Position();
  // The length leaves out its own four bytes: a start of 100 and an end of 150 store 46.
  const std::int64_t length = end - start - 4;
  if (length > INT32_MAX) throw EWriteError("The value is too long for its 4-byte length");
  stream->SetPosition(start);
  stWriteInteger(stream, static_cast<std::int32_t>(length));
  // Returns to the end so that later writes do not overwrite the value.
  stream->SetPosition(end);
}

std::int32_t stReadLength(TStream* stream) {
  const std::int32_t length = stReadInteger(stream);
  // Rejecting the length here keeps callers from reserving memory for, or seeking to, bytes that
  // are not there. Zero is accepted.
  if (length < 0 || length > stream->Size() - stream->Position())
    throw EReadError(Format("Bad value length %d: %d bytes are left", length,
                            static_cast<int>(std::max<std::int64_t>(0, stream->Size() - stream->Position()))));
  return length;
}

// Only the plain form is written here as a length and the bytes; nothing records which form was
// chosen, so the reader must be given the same compressed value.
void stWriteBlock(TStream* stream, const std::string& bytes, bool compressed) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw EWriteError("The value is too long");
  if (compressed) {
    TStringStream source{AnsiString(bytes)};
    KWOSaveCompressedStream(&source, stream, static_cast<int>(bytes.size()), ctLZRW);
  } else {
    stWriteInteger(stream, static_cast<std::int32_t>(bytes.size()));
    if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  }
}

std::unique_ptr<TMemoryStream> stReadBlock(TStream* stream, bool compressed) {
  auto block = std::make_unique<TMemoryStream>();
  if (compressed) {
    KWOLoadCompressedStream(stream, block.get(), ctLZRW);
  } else {
    const std::int32_t length = stReadLength(stream);
    block->SetSize(length);
    if (length > 0) stream->ReadBuffer(block->Memory(), length);
  }
  // Filling the block may leave it at its end, so it is rewound for the caller to read from the
  // first byte.
  block->SetPosition(0);
  return block;
}

// Lets read parse a block without knowing its form. A compressed block is unpacked into memory
// first; a plain one is read in place through a window, without a copy.
void stReadBlockWith(TStream* stream, bool compressed, const std::function<void(TStream*)>& read) {
  if (compressed) {
    std::unique_ptr<TMemoryStream> block = stReadBlock(stream, true);
    read(block.get());
    return;
  }
  const std::int32_t length = stReadLength(stream);
  const std::int64_t end = stream->Position() + length;
  TWindowStream window(stream, length);
  read(&window);
  // Moves past the whole block even if read stopped early, so the next value starts at the right
  // place. When read throws, this step is not reached.
  stream->SetPosition(end);
}

void stWriteStringList(TStream* stream, TStrings* strings, bool compressed) {
  TMemoryStream text;
  strings->SaveToStream(&text);
  stWriteBlock(stream, bytesOf(text), compressed);
}

void stReadStringList(TStream* stream, TStrings* strings, bool compressed) {
  stReadBlockWith(stream, compressed, [strings](TStream* text) { strings->LoadFromStream(text); });
}

void stWriteBitmap(TStream* stream, const TDibImage& bitmap, bool compressed, int colors) {
  // -1 keeps the image's own format; any other count goes through the depth conversion of
  // KWODIBFileOf, which can raise.
  if (colors == -1) {
    TMemoryStream file;
    WriteBmp(&file, bitmap);
    stWriteBlock(stream, bytesOf(file), compressed);
  } else {
    stWriteBlock(stream, KWODIBFileOf(bitmap, colors), compressed);
  }
}

void stReadBitmap(TStream* stream, TDibImage& bitmap, bool compressed) {
  // The assignment happens only after ReadBmp has returned, so a damaged file leaves bitmap
  // unchanged.
  stReadBlockWith(stream, compressed, [&bitmap](TStream* file) { bitmap = ReadBmp(file); });
}

// ---------------------------------------------------------------------------------------------
// The DIB file
// ---------------------------------------------------------------------------------------------

int KWODIBBitCount(int colors, int ownBitCount, bool monochrome) {
  if (monochrome) colors = 2;
  // For 65536 colours the own depth decides: a 16-bit image gives 24, a 4-bit one stays at 4, and
  // a depth of 0 becomes 1.
  switch (colors) {
    case 2: return 1;
    case 16: return 4;
    case 256: return 8;
    default:
      // Any other count (65536 of the 16-bit pixel format among them) is the image's own depth:
      // a bit count of 0 would leave a file without bits.
      return ownBitCount > 8 ? 24 : std::max(ownBitCount, 1);
  }
}

// A colour table has 4 bytes for each of its 1 << bitCount entries: 1 bit gives 40 + 8 = 48, 8
// bits give 40 + 1024 = 1064, and 24 bits have no table.
int KWODIBHeaderSize(int bitCount) { return 40 + (bitCount == 24 ? 0 : 4 << bitCount); }

std::int64_t KWODIBImageSize(int width, int height, int bitCount) {
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, which become 8 units
  // or 32 bytes. The 64-bit cast comes first so that large sizes do not overflow.
  return (static_cast<std::int64_t>(width) * bitCount + 31) / 32 * 4 * height;
}

// When given, colors must hold 1 << bitCount entries and bits the full padded image size. A null
// pointer leaves its part of the file zero, as are the header fields not set below.
std::string KWODIBFile(int width, int height, int bitCount, const std::uint32_t* colors, const std::uint8_t* bits) {
  const int h = KWODIBHeaderSize(bitCount);
  const std::int64_t s = KWODIBImageSize(width, height, bitCount);
  if (width < 0 || height < 0 || 14 + h + s > INT32_MAX) throw EInvalidGraphicOperation("Bitmap image is not valid");
  std::string out(static_cast<std::size_t>(14 + h + s), '\0');
  out[0] = 'B';
  out[1] = 'M';
  putLE32(out, 2, static_cast<std::uint32_t>(14 + h + s));
  // The offset of the pixels from the start of the file, for 8 bits 14 + 40 + 1024 = 1078.
  putLE32(out, 10, static_cast<std::uint32_t>(14 + h));
  putLE32(out, 14, 40);
  putLE32(out, 18, static_cast<std::uint32_t>(width));
  putLE32(out, 22, static_cast<std::uint32_t>(height));
  out[26] = 1;
  out[28] = static_cast<char>(bitCount);
  putLE32(out, 34, static_cast<std::uint32_t>(s));
  if (bitCount != 24 && colors)
    for (int i = 0; i < 1 << bitCount; ++i) putLE32(out, 54 + 4 * static_cast<std::size_t>(i), colors[i]);
  if (bits && s > 0) std::memcpy(out.data() + 14 + h, bits, static_cast<std::size_t>(s));
  return out;
}

namespace {

// The blue, green, red of pixel x of a bottom-up row of a direct-colour image.
void directPixel(const TDibImage& image, const std::uint8_t* row, int x, std::uint8_t bgr[3]) {
  if (image.BitCount == 24 || image.BitCount == 32) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * (image.BitCount / 8);
    bgr[0] = p[0];
    bgr[1] = p[1];
    bgr[2] = p[2];
    return;
  }
  // 16 bits: 5-5-5 or 5-6-5, widened as GDI does (the high bits repeated below).
  const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
  // The green mask alone tells the two 16-bit layouts apart; any other mask is read as 5-5-5.
  const bool g6 = image.GreenMask == 0x07E0;
  const unsigned r = g6 ? (v >> 11) & 31 : (v >> 10) & 31;
  const unsigned g = g6 ? (v >> 5) & 63 : (v >> 5) & 31;
  const unsigned b = v & 31;
  // Repeating the high bits lets the widened value reach the full range: 31 becomes 248 + 7 = 255,
  // and 16 becomes 128 + 4 = 132.
  bgr[0] = static_cast<std::uint8_t>(b << 3 | b >> 2);
  bgr[1] = static_cast<std::uint8_t>(g6 ? (g << 2 | g >> 4) : (g << 3 | g >> 2));
  bgr[2] = static_cast<std::uint8_t>(r << 3 | r >> 2);
}

int indexAt(const std::uint8_t* row, int x, int bitCount) {
  const int bit = x * bitCount;
  // The leftmost pixel sits in the highest bits of its byte. At 4 bits, pixel 2 is byte 1 shifted
  // by 4, and pixel 3 is the same byte shifted by 0.
  return (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1 << bitCount) - 1);
}

}  // namespace

std::string KWODIBFileOf(const TDibImage& image, int colors) {
  if (image.Width <= 0 || image.Height <= 0) throw Exception("Bitmap image is not valid");
  const int b = KWODIBBitCount(colors, image.BitCount, false);
  const int w = image.Width, h = image.Height;
  // At equal depth the image's own table and pixels are used as they are.
  if (b == image.BitCount) return KWODIBFile(w, h, b, image.Colors.data(), image.Bits.data());
  const int stride = TDibImage::StrideOf(w, b);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(std::max(h, 0)));
  if (b == 24) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* src = image.Row(y);
      std::uint8_t* dst = bits.data() + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = dst + 3 * static_cast<std::size_t>(x);
        if (image.BitCount <= 8) {
          // Palette pixels are looked up in the table, whose entries hold blue in the lowest byte,
          // the order in which the file wants them.
          const std::uint32_t c = image.Colors[static_cast<std::size_t>(indexAt(src, x, image.BitCount))];
          p[0] = static_cast<std::uint8_t>(c);
          p[1] = static_cast<std::uint8_t>(c >> 8);
          p[2] = static_cast<std::uint8_t>(c >> 16);
        } else {
          directPixel(image, src, x, p);
        }
      }
    }
    return KWODIBFile(w, h, b, nullptr, bits.data());
  }
  // Fewer bits would need a choice of colours, which is not made here: a 24-bit image asked for
  // 256 colours raises.
  if (image.BitCount > b)
    throw EInvalidGraphicOperation(Format("A %d-bit image cannot be reduced to %d bits here", image.BitCount, b));
  // Wider indices over the same colours (the table padded with black).
  std::vector<std::uint32_t> table(std::size_t{1} << b, 0);
  // Indices keep their values, so the colours must keep their places: the two colours of a 1-bit
  // image become entries 0 and 1 of a 16-entry table.
  std::copy(image.Colors.begin(), image.Colors.end(), table.begin());
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = image.Row(y);
    std::uint8_t* dst = bits.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      const int bit = x * b;
      // Pixels sharing a byte are combined with OR, which relies on bits starting out as zeros.
      dst[bit / 8] |= static_cast<std::uint8_t>(indexAt(src, x, image.BitCount) << (8 - b - bit % 8));
    }
  }
  return KWODIBFile(w, h, b, table.data(), bits.data());
}

void KWOBmpSaveDIBStream(TStream* stream, const TDibImage& image, int colors) {
  const std::int64_t start = stream->Position();
  // The file is built completely before the first byte is written, so a failed conversion leaves
  // the stream untouched.
  const std::string file = KWODIBFileOf(image, colors);
  stream->WriteBuffer(file.data(), static_cast<int>(file.size()));
  // Goes back to where the file begins, so the caller can read it at once; to append more, it must
  // first seek to the end.
  stream->SetPosition(start);
}
