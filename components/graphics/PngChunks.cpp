// The PNG chunk stream: chunk objects and their registry, the picture's chunk list, the load and
// save loops, the header checks, the held image's preparation and the ancillary chunks.
#include "components/graphics/PngInternal.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace kwopng;

// ---------------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------------

AnsiString KWOPNGMessage(int ident) { return LoadStr(ident); }

AnsiString KWOPNGZlibCodeText(int code) {
  switch (code) {
    case Z_OK: return "(0)";
    case Z_STREAM_END: return "stream end (1)";
    case Z_NEED_DICT: return "need dictionary (2)";
    case Z_ERRNO: return "file error (-1)";
    case Z_STREAM_ERROR: return "stream error (-2)";
    case Z_DATA_ERROR: return "data error (-3)";
    case Z_MEM_ERROR: return "insufficient memory (-4)";
    case Z_BUF_ERROR: return "buffer error (-5)";
    case Z_VERSION_ERROR: return "incompatible version (-6)";
    default: return AnsiString("(") + IntToStr(code) + ")";
  }
}

// ---------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------

namespace kwopng {

// The default of 1 covers grey, where the sample is a level, and palette images, where it is an
// index.
int samplesPerPixel(int colorType) {
  switch (colorType) {
    case COLOR_RGB: return 3;
    case COLOR_GRAYSCALEALPHA: return 2;
    case COLOR_RGBALPHA: return 4;
    default: return 1;
  }
}

// Gives the bits per pixel of the held colour rows, not those of the file. Depth 2 is held as 4
// and 16-bit grey as 8. Alpha is left out because it lives in a plane of its own, so RGB with
// alpha needs 24 bits just as plain RGB does.
int heldBitCount(int colorType, int bitDepth) {
  switch (colorType) {
    case COLOR_GRAYSCALE: return bitDepth == 2 ? 4 : bitDepth == 16 ? 8 : bitDepth;
    case COLOR_PALETTE: return bitDepth == 2 ? 4 : bitDepth;
    case COLOR_GRAYSCALEALPHA: return 8;
    default: return 24;
  }
}

// The length field counts the data alone, while the CRC runs over the name and the data but not
// the length. With size 0 the data pointer is not touched.
void writeChunk(TStream* stream, const TKWOPNGChunkName& name, const std::uint8_t* data, std::uint32_t size) {
  std::uint8_t head[8];
  putBe32(head, size);
  std::memcpy(head + 4, name.Chars, 4);
  stream->WriteBuffer(head, 8);
  // The checksum starts with the four name bytes and is carried on over the data below, which
  // gives the same value as one run over both.
  uLong crc = crc32(0, head + 4, 4);
  if (size > 0) {
    stream->WriteBuffer(data, static_cast<int>(size));
    crc = crc32(crc, data, size);
  }
  std::uint8_t tail[4];
  putBe32(tail, static_cast<std::uint32_t>(crc));
  stream->WriteBuffer(tail, 4);
}

}  // namespace kwopng

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// The bytes a stream holds after its position.
std::int64_t remainingIn(TStream* stream) {
  // The difference is signed, so a position past the end gives a negative number, which is
  // returned as 0 and not as a huge count.
  const std::int64_t left = stream->Size() - stream->Position();
  return left > 0 ? left : 0;
}

// Inflates a zTXt text: false on bad or incomplete data, a preset dictionary, or more than limit
// bytes of text.
bool inflateText(const std::uint8_t* in, std::size_t size, std::uint64_t limit, std::string& text) {
  // Zeroing the structure leaves the allocator hooks null, which makes zlib use its own, and gives
  // inflateInit an empty input.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(size);
  std::uint8_t piece[4096];
  bool ok = false;
  for (;;) {
    z.next_out = piece;
    z.avail_out = sizeof piece;
    const int result = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof piece - z.avail_out;
    // The test comes before the append, so text does not grow beyond limit, though a text of
    // exactly limit bytes passes. With a limit of 5000, a first piece of 4096 is kept and a second
    // of 905 ends the loop with ok still false.
    if (text.size() + produced > limit) break;
    text.append(reinterpret_cast<const char*>(piece), produced);
    if (result == Z_STREAM_END) {
      ok = true;
      break;
    }
    // Z_OK means progress was made; everything else (errors, a dictionary, input used up
    // without the end of the stream) ends the text.
    if (result != Z_OK) break;
  }
  // Each break above lands here, so the zlib state is released on success and on failure alike. A
  // partly inflated text is thrown away: the caller gets the whole text or an empty one.
  inflateEnd(&z);
  if (!ok) text.clear();
  return ok;
}

// Appends the compressed text to out and keeps the bytes already there, because the zTXt writer
// has put the keyword and two more bytes in front.
bool deflateText(const std::string& text, int level, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) return false;
  const std::size_t start = out.size();
  // deflateBound gives the largest size the result can have, so the single deflate call with
  // Z_FINISH has room to complete.
  out.resize(start + deflateBound(&z, static_cast<uLong>(text.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data() + start;
  z.avail_out = static_cast<uInt>(out.size() - start);
  const int result = deflate(&z, Z_FINISH);
  // Cuts the unused part of the bound off again. With 7 bytes in front and 20 compressed bytes
  // produced, out ends up 27 long.
  out.resize(start + z.total_out);
  deflateEnd(&z);
  return result == Z_STREAM_END;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Chunk registry
// ---------------------------------------------------------------------------------------------

namespace {

// The registry: made on the first registration, which registers the library's own classes first.
std::unique_ptr<TKWOPNGPointerList>& registryList() {
  // The static holder is made on the first call and stays for the rest of the program. Resetting
  // it only empties it, and registry() fills it again when it finds it null.
  static std::unique_ptr<TKWOPNGPointerList> list;
  return list;
}

void add(TKWOPNGPointerList& list, TKWOPNGChunkClass chunkClass) {
  list.Add(const_cast<TKWOPNGChunkClassInfo*>(chunkClass));  // read back as const only
}

// Hands out the list, building it first when there is none. Registration and lookup both go
// through here, so the built-in classes are present before either does its work.
TKWOPNGPointerList& registry() {
  std::unique_ptr<TKWOPNGPointerList>& list = registryList();
  if (!list) {
    list = std::make_unique<TKWOPNGPointerList>(nullptr);
    for (TKWOPNGChunkClass c :
         {KWOPNGChunkClassOf<TKWOPNGChunkIEND>(), KWOPNGChunkClassOf<TKWOPNGChunkIHDR>(),
          KWOPNGChunkClassOf<TKWOPNGChunkIDAT>(), KWOPNGChunkClassOf<TKWOPNGChunkPLTE>(),
          KWOPNGChunkClassOf<TKWOPNGChunkgAMA>(), KWOPNGChunkClassOf<TKWOPNGChunktRNS>(),
          KWOPNGChunkClassOf<TKWOPNGChunkpHYs>(), KWOPNGChunkClassOf<TKWOPNGChunktIME>(),
          KWOPNGChunkClassOf<TKWOPNGChunkTEXT>(), KWOPNGChunkClassOf<TKWOPNGChunkzTXT>()})
      add(*list, c);
  }
  return *list;
}

}  // namespace

// A class is appended behind those already registered, and lookup takes the first match.
// Registering a second class under a name already in the list therefore does not replace the
// earlier one.
void RegisterChunk(TKWOPNGChunkClass chunkClass) { add(registry(), chunkClass); }

// Classes added through RegisterChunk are forgotten too: the next use of the registry starts again
// with the built-in ones only.
void FreeChunkRegistry() { registryList().reset(); }

// Returns null for an unknown name. The load loop then falls back to a plain TKWOPNGChunk, which
// carries the data along unread.
TKWOPNGChunkClass FindChunkClass(const TKWOPNGChunkName& name) {
  const TKWOPNGPointerList& list = registry();
  for (int i = 0; i < list.Count(); ++i) {
    auto* c = static_cast<const TKWOPNGChunkClassInfo*>(list.GetItem(i));
    if (c->Name == name) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TKWOPNGPointerList
// ---------------------------------------------------------------------------------------------

void* TKWOPNGPointerList::GetItem(int index) const {
  // An index out of range gives null and no error, so asking an empty list for item 0 needs no
  // check of the count first.
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

void TKWOPNGPointerList::SetItem(int index, void* value) {
  // An index out of range is ignored; the list is not grown to reach it.
  if (index >= 0 && index < Count()) items_[static_cast<std::size_t>(index)] = value;
}

void TKWOPNGPointerList::Insert(void* item, int position) {
  // The position is forced into the list. With three items, 10 appends and -1 puts the item in
  // front.
  items_.insert(items_.begin() + std::clamp(position, 0, Count()), item);
}

// Takes out the first match and returns it, or null when the item is not listed. The item itself
// is not freed here; RemoveChunk uses the result to decide whether to delete.
void* TKWOPNGPointerList::Remove(void* item) {
  const auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return nullptr;
  items_.erase(it);
  return item;
}

// Added slots are null and a negative count acts as 0. Shrinking drops pointers without freeing
// what they point to, so the caller has to hold on to items it still must delete.
void TKWOPNGPointerList::SetSize(int count) {
  items_.resize(static_cast<std::size_t>(std::max(count, 0)), nullptr);
}

TKWOPNGChunkName TKWOPNGChunkName::FromBytes(const std::uint8_t* bytes) {
  TKWOPNGChunkName name;
  std::memcpy(name.Chars, bytes, 4);
  return name;
}

// bitDepth counts the bits of one sample, not of a pixel. Both the constructor for new pictures
// and the header checks depend on this test, and heldBitCount expects a pair that has passed it.
bool KWOPNGValidColorTypeAndDepth(int colorType, int bitDepth) {
  switch (colorType) {
    case COLOR_GRAYSCALE: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case COLOR_PALETTE: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case COLOR_RGB:
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA: return bitDepth == 8 || bitDepth == 16;
    default: return false;
  }
}

bool KWOPNGValidKeyword(const AnsiString& keyword) {
  // A zero byte is refused because the saved chunk uses one to mark where the keyword ends; inside
  // the keyword it would move the start of the text.
  return keyword.Length() >= 1 && keyword.Length() <= 79 && keyword.Bytes().find('\0') == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// TKWOPNGChunk
// ---------------------------------------------------------------------------------------------

TKWOPNGChunk::TKWOPNGChunk(TKWOPNGObject* owner) : data_(1, 0), owner_(owner) {}

TKWOPNGChunk::~TKWOPNGChunk() = default;

// Copies the name and the raw bytes but not the owner: the copy goes on belonging to its own
// picture. Classes with decoded fields add those in their overrides.
void TKWOPNGChunk::Assign(TKWOPNGChunk* source) {
  name_ = source->name_;
  data_ = source->data_;
}

void TKWOPNGChunk::ResizeData(std::uint32_t size) {
  // One byte more than asked for is kept, so Data() has something to point at even for an empty
  // chunk. The whole buffer is zeroed and the old contents are lost, so callers resize first and
  // fill afterwards.
  data_.assign(std::size_t{size} + 1, 0);
}

// A stream may deliver less than was asked for, so reading goes on until count is met. Each
// request is capped at 2^30 bytes because Read takes an int. A result of zero or less raises the
// unexpected-end error.
void TKWOPNGChunk::ReadExact(TStream* stream, void* buffer, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    const int want = static_cast<int>(std::min<std::size_t>(count, 1u << 30));
    const int got = stream->Read(p, want);
    if (got <= 0) TKWOPNGObject::RaiseError<EKWOPNGUnexpectedEnd>(KWOPNGText::UnexpectedEnd);
    p += got;
    count -= static_cast<std::size_t>(got);
  }
}

bool TKWOPNGChunk::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  name_ = name;
  // The length comes from the file, so it is held against the limit and the bytes really left
  // before a buffer of that size is made. The four CRC bytes are not counted here; if they are
  // missing, the second ReadExact raises.
  if (size > kKWOPNGMaxChunkLength || size > static_cast<std::uint64_t>(remainingIn(stream)))
    TKWOPNGObject::RaiseError<EKWOPNGUnexpectedEnd>(KWOPNGText::UnexpectedEnd);
  ResizeData(size);
  ReadExact(stream, Data(), size);
  std::uint8_t crc[4];  // read, not compared
  // These bytes have to be consumed even so, because the next chunk's length begins right behind
  // them.
  ReadExact(stream, crc, 4);
  return true;
}

bool TKWOPNGChunk::SaveData(TStream* stream) {
  // The CRC is worked out from the present bytes, so data changed since loading is written with a
  // matching checksum.
  writeChunk(stream, name_, Data(), DataSize());
  return true;
}

bool TKWOPNGChunk::SaveToStream(TStream* stream) { return SaveData(stream); }

int TKWOPNGChunk::GetIndex() const { return owner_->Chunks().IndexOf(this); }

// Looks at item 0 only. The result is null when the list is empty or begins with another kind of
// chunk, so callers have to test it.
TKWOPNGChunkIHDR* TKWOPNGChunk::GetHeader() const {
  return dynamic_cast<TKWOPNGChunkIHDR*>(owner_->Chunks().GetItem(0));
}

// ---------------------------------------------------------------------------------------------
// IHDR and the held image
// ---------------------------------------------------------------------------------------------

TKWOPNGChunkIHDR::TKWOPNGChunkIHDR(TKWOPNGObject* owner) : TKWOPNGChunk(owner) {}

TKWOPNGChunkIHDR::~TKWOPNGChunkIHDR() { freeImageData(); }

// Returns the object to the state without an image. The colour bits go back through the owner,
// which allocated them, while the alpha plane comes from calloc or malloc and goes to free.
// IHDRData is left alone, since PrepareImageData reads it straight after this call.
void TKWOPNGChunkIHDR::freeImageData() {
  if (imageData_) Owner()->FreeImageBits(imageData_);
  std::free(imageAlpha_);
  imageData_ = nullptr;
  imageAlpha_ = nullptr;
  width_ = height_ = colorType_ = bitDepth_ = bytesPerRow_ = 0;
  palette_.clear();
  BitmapInfo = TKWOPNGBitmapInfo();
}

// Builds an empty held image for the form IHDRData describes. The former image is released first,
// so it is gone even when this raises. Assign and AddAlpha place the form they want in IHDRData
// for the length of the call.
void TKWOPNGChunkIHDR::PrepareImageData() {
  freeImageData();
  const TKWOPNGIHDRData& h = IHDRData;
  if (h.Width == 0 || h.Height == 0 || h.Width > 65535 || h.Height > 65535 ||
      !KWOPNGValidColorTypeAndDepth(h.ColorType, h.BitDepth))
    TKWOPNGObject::RaiseError<EKWOPNGInvalidIHDR>(KWOPNGText::InvalidIHDR);
  const int bitCount = heldBitCount(h.ColorType, h.BitDepth);
  // Rows are padded to a multiple of four bytes. Ten pixels at 4 bits are 40 bits; (40 + 31) / 32
  // is 2, so the row takes 8 bytes.
  const std::uint64_t stride = ((std::uint64_t{h.Width} * bitCount + 31) / 32) * 4;
  // This needs 64 bits: at 65535 by 65535 and 24 bits a row takes 196608 bytes and the image about
  // 12.9 billion, which a 32-bit product would cut down to a small number and so pass the limit
  // below.
  const std::uint64_t bits = stride * h.Height;
  const bool hasAlpha = h.ColorType == COLOR_GRAYSCALEALPHA || h.ColorType == COLOR_RGBALPHA;
  const std::uint64_t alpha = hasAlpha ? std::uint64_t{h.Width} * h.Height : 0;
  if (bits + alpha > kKWOPNGMaxImageBytes) TKWOPNGObject::RaiseError<EKWOPNGOutMemory>(KWOPNGText::OutMemory);

  TKWOPNGBitmapInfoHeader& bi = BitmapInfo.bmiHeader;
  bi.biWidth = static_cast<std::int32_t>(h.Width);
  bi.biHeight = static_cast<std::int32_t>(h.Height);
  bi.biBitCount = static_cast<std::uint16_t>(bitCount);
  bi.biSizeImage = static_cast<std::uint32_t>(bits);
  // BitmapInfo is filled in before this call because the owner's allocator is given it along with
  // the size.
  std::uint8_t* data = Owner()->AllocateImageBits(BitmapInfo, static_cast<std::size_t>(bits));
  std::uint8_t* plane = hasAlpha ? static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(alpha), 1)) : nullptr;
  // When one of the two allocations fails, the other is given back and BitmapInfo is cleared. The
  // members are set only after this test, so the object holds either a whole image or none.
  if (!data || (hasAlpha && !plane)) {
    if (data) Owner()->FreeImageBits(data);
    std::free(plane);
    BitmapInfo = TKWOPNGBitmapInfo();
    TKWOPNGObject::RaiseError<EKWOPNGOutMemory>(KWOPNGText::OutMemory);
  }
  imageData_ = data;
  imageAlpha_ = plane;
  width_ = static_cast<int>(h.Width);
  height_ = static_cast<int>(h.Height);
  colorType_ = h.ColorType;
  bitDepth_ = h.BitDepth;
  bytesPerRow_ = static_cast<int>(stride);
  if (bitCount <= 8) {
    // Images of up to 8 bits get a starting colour table, with 1 << 4 = 16 entries at 4 bits. For
    // a palette image the halftone colours stand in until others are set, as loading a PLTE chunk
    // does.
    const int count = 1 << bitCount;
    SetImagePalette(colorType_ == COLOR_PALETTE ? Owner()->HalftonePalette(count) : GrayRamp(), true);
  }
}

// Only the plane goes; the colour samples keep their values. The held type and the record change
// together, so that a later save writes a header that fits the image.
void TKWOPNGChunkIHDR::DropAlpha() {
  if (!imageAlpha_) return;
  std::free(imageAlpha_);
  imageAlpha_ = nullptr;
  colorType_ = colorType_ == COLOR_GRAYSCALEALPHA ? COLOR_GRAYSCALE : COLOR_RGB;
  IHDRData.ColorType = static_cast<std::uint8_t>(colorType_);
}

void TKWOPNGChunkIHDR::AddAlpha(std::uint8_t value) {
  // Nothing happens without an image, with an alpha plane already there, or for a palette image,
  // which has no form with alpha.
  if (!imageData_ || imageAlpha_ || (colorType_ != COLOR_GRAYSCALE && colorType_ != COLOR_RGB)) return;
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (colorType_ == COLOR_GRAYSCALE && BitCount() < 8) {
    // Grey below 8 bits has no grey-alpha form: the samples are widened to the 256-level ramp.
    const int from = BitCount();
    // The largest sample of this depth, 15 at 4 bits. It serves both as the mask and as the
    // divisor in the scaling.
    const unsigned top = (1u << from) - 1;
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* row = Scanline(y);
      for (int x = 0; x < width_; ++x) {
        // Pixels are packed from the high end of each byte. At 4 bits, x = 3 starts at bit 12,
        // which is byte 1 with a shift of 8 - 4 - 4 = 0, the low half; x = 2 starts at bit 8 and
        // is shifted by 4.
        const unsigned bit = static_cast<unsigned>(x) * static_cast<unsigned>(from);
        const unsigned sample = (row[bit >> 3] >> (8 - from - (bit & 7))) & top;
        // The sample is stretched to the full range: at 4 bits, 15 becomes 255 and 8 becomes 136.
        // GrayRamp places level 8 of 16 at the same point, so the grey shown by the new ramp
        // agrees with that of the old one.
        levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(sample * 255 / top);
      }
    }
    // PrepareImageData takes its orders from IHDRData, so the held size and 8-bit grey stand there
    // during the call and the record is put back after it. The levels had to be collected
    // beforehand, because the call frees the old rows.
    const TKWOPNGIHDRData record = IHDRData;
    IHDRData.Width = static_cast<std::uint32_t>(width_);
    IHDRData.Height = static_cast<std::uint32_t>(height_);
    IHDRData.ColorType = COLOR_GRAYSCALE;
    IHDRData.BitDepth = 8;
    PrepareImageData();
    IHDRData = record;
    IHDRData.BitDepth = 8;
    // The rows are copied one at a time because the layouts differ: levels is packed from the top
    // down, while held rows are padded and stored from the bottom up. A width of 5 takes 5 bytes
    // in levels but 8 in the image.
    for (int y = 0; y < height_; ++y)
      std::memcpy(Scanline(y), levels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                  static_cast<std::size_t>(width_));
  }
  imageAlpha_ = static_cast<std::uint8_t*>(std::malloc(pixels));
  if (!imageAlpha_) TKWOPNGObject::RaiseError<EKWOPNGOutMemory>(KWOPNGText::OutMemory);
  std::memset(imageAlpha_, value, pixels);
  // The type changes only once the plane exists, so a failed allocation leaves a consistent image
  // without alpha.
  colorType_ = colorType_ == COLOR_GRAYSCALE ? COLOR_GRAYSCALEALPHA : COLOR_RGBALPHA;
  IHDRData.ColorType = static_cast<std::uint8_t>(colorType_);
}

// Spreads the grey levels evenly from 0 to 255 and passes each through the owner's gamma table.
// The result is empty when the held image has no palette.
TKWOPNGPalette TKWOPNGChunkIHDR::GrayRamp() const {
  TKWOPNGPalette ramp;
  if (!HasPalette()) return ramp;
  const int levels = 1 << BitCount();
  const std::uint8_t* gamma = Owner()->GammaTable();
  ramp.resize(static_cast<std::size_t>(levels));
  for (int i = 0; i < levels; ++i) {
    // Adding half the divisor rounds to the nearest value. With 16 levels, level 1 gives (255 + 7)
    // / 15 = 17 and level 15 gives 255, before gamma.
    const std::uint8_t v = gamma[(i * 255 + (levels - 1) / 2) / (levels - 1)];
    ramp[static_cast<std::size_t>(i)] = TKWOPNGPaletteEntry{v, v, v, 0};
  }
  return ramp;
}

// Keeps the palette and, if asked, copies it to the colour table of the bitmap. With
// updateColorTable false the two may differ, which is why Assign copies each of them by itself.
void TKWOPNGChunkIHDR::SetImagePalette(const TKWOPNGPalette& palette, bool updateColorTable) {
  if (!HasPalette()) return;
  palette_ = palette;
  if (updateColorTable) {
    // The colour table has room for 256 entries. A shorter palette leaves the entries behind its
    // end as they were.
    const std::size_t n = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < n; ++i)
      BitmapInfo.bmiColors[i] = TKWOPNGRGBQuad{palette[i].peBlue, palette[i].peGreen, palette[i].peRed, 0};
    // The owner is told only after the new entries are in place, as it is handed the table itself.
    Owner()->ColorTableChanged(BitmapInfo);
  }
}

std::uint8_t* TKWOPNGChunkIHDR::Scanline(int y) const {
  if (!imageData_ || y < 0 || y >= height_) return nullptr;
  // Rows are stored from the bottom up: in an image 10 high, y = 0 is the tenth row in memory and
  // y = 9 the first.
  return imageData_ + static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(bytesPerRow_);
}

std::uint8_t* TKWOPNGChunkIHDR::AlphaScanline(int y) const {
  if (!imageAlpha_ || y < 0 || y >= height_) return nullptr;
  // Unlike the colour rows, the alpha rows run from the top down with one byte per pixel and no
  // padding, so the step is the width and not bytesPerRow_.
  return imageAlpha_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
}

bool TKWOPNGChunkIHDR::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  // Bytes beyond the thirteenth are accepted and ignored, and a save writes 13 again.
  if (DataSize() < 13) TKWOPNGObject::RaiseError<EKWOPNGInvalidIHDR>(KWOPNGText::InvalidIHDR);
  const std::uint8_t* d = Data();
  TKWOPNGIHDRData h;
  h.Width = be32(d);
  h.Height = be32(d + 4);
  h.BitDepth = d[8];
  h.ColorType = d[9];
  h.CompressionMethod = d[10];
  h.FilterMethod = d[11];
  h.InterlaceMethod = d[12];
  // The record is stored before the values are judged, so after an error it still shows what the
  // stream said.
  IHDRData = h;
  // Tested ahead of the general check below so that an oversized picture raises its own kind of
  // error.
  if (h.Width >= 65536 || h.Height >= 65536) TKWOPNGObject::RaiseError<EKWOPNGSizeExceeds>(KWOPNGText::SizeExceeds);
  if (h.CompressionMethod != 0)
    TKWOPNGObject::RaiseError<EKWOPNGUnknownCompression>(KWOPNGText::UnknownCompression);
  if (h.InterlaceMethod > 1) TKWOPNGObject::RaiseError<EKWOPNGUnknownInterlace>(KWOPNGText::UnknownInterlace);
  // An empty image, or a colour type and depth PNG does not have, has no held form.
  if (h.Width == 0 || h.Height == 0 || !KWOPNGValidColorTypeAndDepth(h.ColorType, h.BitDepth))
    TKWOPNGObject::RaiseError<EKWOPNGInvalidIHDR>(KWOPNGText::InvalidIHDR);
  // From here on the owner holds the interlace choice. SaveToStream reads it from there and not
  // from the record.
  Owner()->SetInterlaceMethod(h.InterlaceMethod == 1 ? imAdam7 : imNone);
  // The image has to exist before an IDAT chunk is read, which raises an error when it finds none
  // prepared.
  PrepareImageData();
  return true;
}

bool TKWOPNGChunkIHDR::SaveToStream(TStream* stream) {
  // Samples of 2 bits are held as 4 (see heldBitCount), so the header has to announce 4 or it
  // would not fit the image data.
  if (IHDRData.BitDepth == 2) IHDRData.BitDepth = 4;
  // The loaded bytes are replaced as a whole by the record's fields, so edits to IHDRData reach
  // the file.
  ResizeData(13);
  std::uint8_t* d = Data();
  putBe32(d, IHDRData.Width);
  putBe32(d + 4, IHDRData.Height);
  d[8] = IHDRData.BitDepth;
  d[9] = IHDRData.ColorType;
  d[10] = IHDRData.CompressionMethod;
  d[11] = IHDRData.FilterMethod;
  d[12] = Owner()->InterlaceMethod() == imAdam7 ? 1 : 0;
  return SaveData(stream);
}

void TKWOPNGChunkIHDR::Assign(TKWOPNGChunk* source) {
  auto* src = dynamic_cast<TKWOPNGChunkIHDR*>(source);
  if (!src) TKWOPNGObject::RaiseError<EKWOPNGError>(KWOPNGText::ChunksNotCompatible);
  TKWOPNGChunk::Assign(source);
  IHDRData = src->IHDRData;
  // A source without a held image leaves this header without one as well, even if it had one
  // before.
  if (!src->ImagePrepared()) {
    freeImageData();
    return;
  }
  // The held image is made for the form the source holds (its record may have changed since).
  const TKWOPNGIHDRData record = IHDRData;
  IHDRData.Width = static_cast<std::uint32_t>(src->width_);
  IHDRData.Height = static_cast<std::uint32_t>(src->height_);
  IHDRData.ColorType = static_cast<std::uint8_t>(src->colorType_);
  IHDRData.BitDepth = static_cast<std::uint8_t>(src->bitDepth_);
  PrepareImageData();
  IHDRData = record;
  // Equal form means equal stride and height, so the whole block can be copied at once, padding
  // included.
  std::memcpy(imageData_, src->imageData_, static_cast<std::size_t>(bytesPerRow_) * height_);
  if (imageAlpha_) std::memcpy(imageAlpha_, src->imageAlpha_, static_cast<std::size_t>(width_) * height_);
  // Replaces the default colours PrepareImageData has just put in. Table and palette are copied
  // separately, because they need not agree in the source.
  std::memcpy(BitmapInfo.bmiColors, src->BitmapInfo.bmiColors, sizeof BitmapInfo.bmiColors);
  palette_ = src->palette_;
  if (HasPalette()) Owner()->ColorTableChanged(BitmapInfo);
}

// ---------------------------------------------------------------------------------------------
// IDAT and IEND
// ---------------------------------------------------------------------------------------------

bool TKWOPNGChunkIDAT::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  SetName(name);
  TKWOPNGChunkIHDR* header = GetHeader();
  // Decoding writes into the held image, so a header with one must already be first in the list.
  if (!header || !header->ImagePrepared()) TKWOPNGObject::RaiseError<EKWOPNGHeaderNotPresent>(KWOPNGText::HeaderNotPresent);
  // The decoder reads the stream itself and the base class's load is not used, so this chunk keeps
  // no compressed bytes. Saving encodes the held image afresh.
  decodeImageData(Owner(), header, stream, size);
  return true;
}

bool TKWOPNGChunkIDAT::SaveToStream(TStream* stream) {
  TKWOPNGChunkIHDR* header = GetHeader();
  if (!header || !header->ImagePrepared()) TKWOPNGObject::RaiseError<EKWOPNGHeaderNotPresent>(KWOPNGText::HeaderNotPresent);
  encodeImageData(Owner(), header, stream);
  return true;
}

bool TKWOPNGChunkIEND::SaveToStream(TStream* stream) {
  // Any data the chunk was loaded with is dropped, so the end chunk is written with length 0.
  ResizeData(0);
  return SaveData(stream);
}

// ---------------------------------------------------------------------------------------------
// PLTE
// ---------------------------------------------------------------------------------------------

void TKWOPNGChunkPLTE::Assign(TKWOPNGChunk* source) {
  auto* src = dynamic_cast<TKWOPNGChunkPLTE*>(source);
  if (!src) TKWOPNGObject::RaiseError<EKWOPNGError>(KWOPNGText::ChunksNotCompatible);
  TKWOPNGChunk::Assign(source);
  Count = src->Count;
}

bool TKWOPNGChunkPLTE::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  // An entry takes three bytes, so 768 bytes are the most allowed and a size such as 10 is
  // refused.
  if (size % 3 != 0 || size / 3 > 256) TKWOPNGObject::RaiseError<EKWOPNGInvalidPalette>(KWOPNGText::InvalidPalette);
  Count = static_cast<int>(size / 3);
  // The colours are corrected as they are read. The table is the one in force at this moment, so a
  // gAMA chunk counts only if it came earlier in the stream.
  const std::uint8_t* gamma = Owner()->GammaTable();
  TKWOPNGPalette palette(static_cast<std::size_t>(Count));
  for (int i = 0; i < Count; ++i) {
    const std::uint8_t* p = Data() + 3 * i;
    palette[static_cast<std::size_t>(i)] = TKWOPNGPaletteEntry{gamma[p[0]], gamma[p[1]], gamma[p[2]], 0};
  }
  Owner()->SetPalette(palette);
  return true;
}

bool TKWOPNGChunkPLTE::SaveToStream(TStream* stream) {
  TKWOPNGChunkIHDR* header = GetHeader();
  // A suggested palette of a true-colour image is kept as it was read.
  if (!header || !header->HasPalette()) return SaveData(stream);
  // The entries are taken from the header's palette and not from the loaded bytes, so colours
  // changed since loading are the ones saved.
  const TKWOPNGPalette& palette = header->ImagePalette();
  // A chunk without a count of its own takes the palette's length; a count already set is kept, up
  // to 256.
  if (Count <= 0) Count = static_cast<int>(palette.size());
  Count = std::min(Count, 256);
  ResizeData(static_cast<std::uint32_t>(3 * Count));
  // The held colours have gamma applied, and the inverse table takes it out again before they are
  // written.
  const std::uint8_t* inverse = Owner()->InverseTable();
  for (int i = 0; i < Count; ++i) {
    // When Count reaches past the palette, the missing entries start out as zero, so the chunk
    // keeps its announced length.
    const TKWOPNGPaletteEntry e =
        static_cast<std::size_t>(i) < palette.size() ? palette[static_cast<std::size_t>(i)] : TKWOPNGPaletteEntry{};
    std::uint8_t* p = Data() + 3 * i;
    p[0] = inverse[e.peRed];
    p[1] = inverse[e.peGreen];
    p[2] = inverse[e.peBlue];
  }
  return SaveData(stream);
}

// Answers from the bitmap's colour table, so the colour has gamma applied and may differ from the
// bytes in the chunk.
std::uint32_t TKWOPNGChunkPLTE::GetPaletteItem(int index) const {
  TKWOPNGChunkIHDR* header = GetHeader();
  if (index < 0 || index >= Count || index >= 256 || !header)
    TKWOPNGObject::RaiseError<EKWOPNGError>(KWOPNGText::NoSuchPaletteEntry);
  const TKWOPNGRGBQuad& q = header->BitmapInfo.bmiColors[index];
  // Blue goes into the lowest byte: red 1, green 2 and blue 3 give 0x010203.
  return std::uint32_t(q.rgbBlue) | (std::uint32_t(q.rgbGreen) << 8) | (std::uint32_t(q.rgbRed) << 16);
}

// ---------------------------------------------------------------------------------------------
// tRNS
// ---------------------------------------------------------------------------------------------

TKWOPNGChunktRNS::TKWOPNGChunktRNS(TKWOPNGObject* owner) : TKWOPNGChunk(owner) { PaletteValues.fill(255); }

void TKWOPNGChunktRNS::Assign(TKWOPNGChunk* source) {
  // A source of another class is no error here, unlike in PLTE or gAMA: its name and bytes are
  // still copied and the transparency values stay as they are.
  if (auto* src = dynamic_cast<TKWOPNGChunktRNS*>(source)) {
    PaletteValues = src->PaletteValues;
    BitTransparency = src->BitTransparency;
  }
  TKWOPNGChunk::Assign(source);
}

bool TKWOPNGChunktRNS::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  if (size > 256) TKWOPNGObject::RaiseError<EKWOPNGInvalidPalette>(KWOPNGText::InvalidPalette);
  // Entries the chunk does not mention are opaque. With three bytes of data, entries 3 and up stay
  // at 255. The size test above keeps the copy within the table.
  PaletteValues.fill(255);
  std::memcpy(PaletteValues.data(), Data(), size);
  TKWOPNGChunkIHDR* header = GetHeader();
  // Without a header the type is -1, which matches no branch, so BitTransparency stays as it was.
  const int colorType = header ? header->IHDRData.ColorType : -1;
  if (colorType == COLOR_GRAYSCALE || colorType == COLOR_RGB) {
    // For these types the chunk names a single transparent colour, so a pixel is either fully
    // clear or fully opaque.
    BitTransparency = true;
  } else if (colorType == COLOR_PALETTE) {
    // On and off transparency needs exactly one entry below 255, and that entry must be 0. Values
    // 255, 0, 255 qualify; 0, 128 do not, as two lie below 255, nor does a lone 128, as none is 0.
    int below = 0;
    int zero = 0;
    for (std::uint8_t v : PaletteValues) {
      below += v < 255;
      zero += v == 0;
    }
    BitTransparency = below == 1 && zero == 1;
  }
  return true;
}

bool TKWOPNGChunktRNS::SaveToStream(TStream* stream) {
  // Edited values go back into the bytes, but the length stays the same: a change to an entry
  // beyond DataSize() is not saved.
  if (DataSize() <= 256) std::memcpy(Data(), PaletteValues.data(), DataSize());
  return SaveData(stream);
}

// ---------------------------------------------------------------------------------------------
// gAMA
// ---------------------------------------------------------------------------------------------

TKWOPNGChunkgAMA::TKWOPNGChunkgAMA(TKWOPNGObject* owner) : TKWOPNGChunk(owner) { SetValue(1); }

void TKWOPNGChunkgAMA::Assign(TKWOPNGChunk* source) {
  if (!dynamic_cast<TKWOPNGChunkgAMA*>(source))
    TKWOPNGObject::RaiseError<EKWOPNGError>(KWOPNGText::ChunksNotCompatible);
  // The data as it stands: the value of a 4-byte chunk, and a chunk of another length unchanged,
  // so that the copy saves what the source saves.
  TKWOPNGChunk::Assign(source);
}

bool TKWOPNGChunkgAMA::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  // The tables belong to the owner and affect chunks read after this one. A chunk of another
  // length is kept but changes no table.
  if (size == 4) Owner()->BuildGammaTables(be32(Data()));
  return true;
}

// A chunk whose data is not four bytes long has no readable value and reports 1, the same number a
// new chunk starts with.
std::uint32_t TKWOPNGChunkgAMA::GetValue() const { return DataSize() == 4 ? be32(Data()) : 1; }

// Changes the bytes of this chunk only; the owner's gamma tables stay as they are. The resize
// serves the constructor, where there is no data yet, and chunks loaded with another length.
void TKWOPNGChunkgAMA::SetValue(std::uint32_t value) {
  if (DataSize() != 4) ResizeData(4);
  putBe32(Data(), value);
}

// ---------------------------------------------------------------------------------------------
// pHYs and tIME
// ---------------------------------------------------------------------------------------------

void TKWOPNGChunkpHYs::Assign(TKWOPNGChunk* source) {
  TKWOPNGChunk::Assign(source);
  if (auto* src = dynamic_cast<TKWOPNGChunkpHYs*>(source)) {
    PPUnitX = src->PPUnitX;
    PPUnitY = src->PPUnitY;
    UnitType = src->UnitType;
  }
}

bool TKWOPNGChunkpHYs::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  // With another length the fields keep their present values, and a save writes nine bytes made
  // from those fields.
  if (size == 9) {
    PPUnitX = be32(Data());
    PPUnitY = be32(Data() + 4);
    UnitType = static_cast<TUnitType>(Data()[8]);
  }
  return true;
}

bool TKWOPNGChunkpHYs::SaveToStream(TStream* stream) {
  ResizeData(9);
  putBe32(Data(), PPUnitX);
  putBe32(Data() + 4, PPUnitY);
  Data()[8] = UnitType;
  return SaveData(stream);
}

void TKWOPNGChunktIME::Assign(TKWOPNGChunk* source) {
  TKWOPNGChunk::Assign(source);
  if (auto* src = dynamic_cast<TKWOPNGChunktIME*>(source)) {
    Year = src->Year;
    Month = src->Month;
    Day = src->Day;
    Hour = src->Hour;
    Min = src->Min;
    Sec = src->Sec;
  }
}

bool TKWOPNGChunktIME::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  // Only the seven-byte form is decoded: two bytes for the year and one for each of the other
  // fields. Otherwise the fields stay untouched.
  if (size == 7) {
    const std::uint8_t* d = Data();
    Year = be16(d);
    Month = d[2];
    Day = d[3];
    Hour = d[4];
    Min = d[5];
    Sec = d[6];
  }
  return true;
}

bool TKWOPNGChunktIME::SaveToStream(TStream* stream) {
  // The buffer is rebuilt from the fields, so whatever length was loaded, seven bytes are saved.
  ResizeData(7);
  std::uint8_t* d = Data();
  putBe16(d, Year);
  d[2] = Month;
  d[3] = Day;
  d[4] = Hour;
  d[5] = Min;
  d[6] = Sec;
  return SaveData(stream);
}

// ---------------------------------------------------------------------------------------------
// tEXt and zTXt
// ---------------------------------------------------------------------------------------------

void TKWOPNGChunkTEXT::Assign(TKWOPNGChunk* source) {
  TKWOPNGChunk::Assign(source);
  if (auto* src = dynamic_cast<TKWOPNGChunkTEXT*>(source)) {
    Keyword = src->Keyword;
    Text = src->Text;
  }
}

bool TKWOPNGChunkTEXT::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  // Shorter data leaves Keyword and Text as they were.
  if (size >= 3) {
    const char* d = reinterpret_cast<const char*>(Data());
    const void* zero = std::memchr(d, 0, size);
    // For eight bytes holding Title, a zero and Hi, keyLength is 5 and the text has 8 - 5 - 1 = 2
    // bytes. With no zero at all, the whole data is the keyword and the text is empty.
    const std::uint32_t keyLength = zero ? static_cast<std::uint32_t>(static_cast<const char*>(zero) - d) : size;
    Keyword = AnsiString(d, static_cast<int>(keyLength));
    Text = keyLength < size ? AnsiString(d + keyLength + 1, static_cast<int>(size - keyLength - 1)) : AnsiString();
  }
  return true;
}

bool TKWOPNGChunkTEXT::SaveToStream(TStream* stream) {
  // Nothing has been written when this returns false, so the stream stays well formed and simply
  // lacks this chunk.
  if (!KWOPNGValidKeyword(Keyword)) return false;
  const std::uint32_t k = static_cast<std::uint32_t>(Keyword.Length());
  ResizeData(k + 1 + static_cast<std::uint32_t>(Text.Length()));
  std::memcpy(Data(), Keyword.data(), k);
  Data()[k] = 0;
  std::memcpy(Data() + k + 1, Text.data(), static_cast<std::size_t>(Text.Length()));
  return SaveData(stream);
}

bool TKWOPNGChunkzTXT::LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) {
  TKWOPNGChunk::LoadFromStream(stream, name, size);
  if (size >= 4) {
    const std::uint8_t* d = Data();
    const void* zero = std::memchr(d, 0, size);
    const std::uint32_t keyLength = zero ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - d) : size;
    Keyword = AnsiString(reinterpret_cast<const char*>(d), static_cast<int>(keyLength));
    // Cleared before the attempt, so a text that cannot be inflated leaves the keyword with an
    // empty text, and loading goes on.
    Text = AnsiString();
    // Keyword, 0, method byte, then the compressed text.
    if (std::uint64_t{keyLength} + 2 < size) {
      std::string text;
      // The budget is shared by the compressed texts of one load and is refilled by the picture's
      // LoadFromStream. This bounds their total size, not just that of one chunk. A text that
      // fails takes nothing from it.
      std::uint64_t& budget = Owner()->TextBudget();
      if (inflateText(d + keyLength + 2, size - keyLength - 2, budget, text)) {
        // The size has to be taken off before the next line, which moves the string's contents
        // away.
        budget -= text.size();
        Text = AnsiString(std::move(text));
      }
    }
  }
  return true;
}

bool TKWOPNGChunkzTXT::SaveToStream(TStream* stream) {
  if (!KWOPNGValidKeyword(Keyword)) return false;
  // Gathered in a separate vector because the chunk's final size is known only after compression.
  std::vector<std::uint8_t> data(Keyword.Bytes().begin(), Keyword.Bytes().end());
  data.push_back(0);
  data.push_back(0);  // compression method: deflate
  // An empty text is compressed as a single space, so it comes back from a load as one space. If
  // compression fails, nothing is written.
  if (!deflateText(Text.IsEmpty() ? std::string(" ") : Text.Bytes(), Owner()->CompressionLevel(), data)) return false;
  ResizeData(static_cast<std::uint32_t>(data.size()));
  std::memcpy(Data(), data.data(), data.size());
  return SaveData(stream);
}

// ---------------------------------------------------------------------------------------------
// TKWOPNGList
// ---------------------------------------------------------------------------------------------

int TKWOPNGList::IndexOf(const TKWOPNGChunk* chunk) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i) == chunk) return i;
  return -1;
}

// Returns the first match in list order, or null. Add uses it to keep certain chunks from
// appearing twice.
TKWOPNGChunk* TKWOPNGList::ItemFromClass(TKWOPNGChunkClass chunkClass) const {
  for (int i = 0; i < Count(); ++i)
    if (chunkClass->IsInstance(GetItem(i))) return GetItem(i);
  return nullptr;
}

void TKWOPNGList::Insert(TKWOPNGChunk* chunk, int position) {
  // The list owns the chunk from the moment of the call. If the insertion throws, this pointer
  // deletes the chunk; once it is stored, release hands it over. Callers need no cleanup of their
  // own.
  std::unique_ptr<TKWOPNGChunk> owned(chunk);
  TKWOPNGPointerList::Insert(chunk, position);
  owned.release();
}

void TKWOPNGList::RemoveChunk(TKWOPNGChunk* chunk) {
  // A chunk that is not in this list is left alone and not deleted.
  if (Remove(chunk)) delete chunk;
}

void TKWOPNGList::Clear() {
  // Later chunks first: the header, which owns the held image, goes last.
  while (Count() > 0) {
    TKWOPNGChunk* last = GetItem(Count() - 1);
    // The chunk leaves the list before it is deleted, so nothing its destructor does can find it
    // there.
    SetSize(Count() - 1);
    delete last;
  }
}

// Adds a chunk of the given class where PNG's order wants it. All the refusals come before the
// chunk is created, so an error leaves the list unchanged.
TKWOPNGChunk* TKWOPNGList::Add(TKWOPNGChunkClass chunkClass) {
  const bool creating = Owner()->BeingCreated();
  const bool critical = chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkIHDR>() ||
                        chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkIDAT>() ||
                        chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkPLTE>() ||
                        chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkIEND>();
  // These chunks are put in place while the picture is created; later additions of them are
  // refused.
  if (!creating && critical) TKWOPNGObject::RaiseError<EKWOPNGError>(KWOPNGText::CriticalChunkExists);
  const bool single = chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkgAMA>() ||
                      chunkClass == KWOPNGChunkClassOf<TKWOPNGChunktRNS>() ||
                      chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkpHYs>();
  // A second chunk of these classes is refused even during creation.
  if (single && ItemFromClass(chunkClass)) TKWOPNGObject::RaiseError<EKWOPNGError>(KWOPNGText::CriticalChunkExists);
  const bool hasHeader = dynamic_cast<TKWOPNGChunkIHDR*>(GetItem(0)) != nullptr;
  TKWOPNGChunk* end = FindChunk<TKWOPNGChunkIEND>();
  // A finished picture must begin with a header and contain an end chunk, since the positions
  // below are reckoned from them. During creation the test is skipped, because addNewImage starts
  // with an empty list.
  if (!creating && (!hasHeader || !end)) TKWOPNGObject::RaiseError<EKWOPNGError>(KWOPNGText::AddToInvalidImage);

  TKWOPNGChunk* chunk = chunkClass->Create(Owner());
  chunk->SetName(chunkClass->Name);
  const int afterHeader = hasHeader ? 1 : 0;
  int position;
  if (chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkIHDR>()) {
    position = 0;
  } else if (chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkgAMA>() ||
             chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkpHYs>() ||
             chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkPLTE>()) {
    // Directly behind the header, which keeps these chunks ahead of the image data. The latest one
    // comes first: gAMA and then pHYs gives IHDR, pHYs, gAMA.
    position = afterHeader;
  } else if (chunkClass == KWOPNGChunkClassOf<TKWOPNGChunkIEND>()) {
    position = Count();
  } else if (chunkClass == KWOPNGChunkClassOf<TKWOPNGChunktRNS>()) {
    // Transparency refers to palette entries, so it follows the palette. Without one it goes
    // before the image data, and without that behind the header.
    if (TKWOPNGChunk* palette = FindChunk<TKWOPNGChunkPLTE>())
      position = IndexOf(palette) + 1;
    else if (TKWOPNGChunk* data = FindChunk<TKWOPNGChunkIDAT>())
      position = IndexOf(data);
    else
      position = afterHeader;
  } else {
    // Whatever else there is goes just before the end chunk. In IHDR, IDAT, IEND a text gets
    // position 2.
    position = end ? IndexOf(end) : Count();
  }
  Insert(chunk, position);
  return chunk;
}

// ---------------------------------------------------------------------------------------------
// TKWOPNGObject
// ---------------------------------------------------------------------------------------------

TKWOPNGObject::TKWOPNGObject() : chunks_(this) { InitializeGamma(); }

TKWOPNGObject::TKWOPNGObject(int colorType, int bitDepth, int cx, int cy) : TKWOPNGObject() {
  if (!KWOPNGValidColorTypeAndDepth(colorType, bitDepth) || cx < 1 || cy < 1 || cx > 65535 || cy > 65535)
    RaiseError<EKWOPNGInvalidSpec>(KWOPNGText::InvalidSpec);
  // Depth 2 is held and saved as 4, so the picture is made with 4 from the start, and the palette
  // count below becomes 16.
  if (bitDepth == 2) bitDepth = 4;
  InitializeGamma();
  // The flag lets Add accept the critical chunks. The scope guard takes it back even when a step
  // below throws.
  beingCreated_ = true;
  const TScopeExit restore([&] { beingCreated_ = false; });
  addNewImage(colorType, bitDepth, cx, cy);
  // A palette chunk only where PNG has one: grey images carry their ramp in the held colour
  // table alone.
  if (colorType == COLOR_PALETTE) chunks_.Add<TKWOPNGChunkPLTE>()->Count = 1 << bitDepth;
  // Placed before the end chunk by Add, so a palette picture ends up as IHDR, PLTE, IDAT, IEND.
  chunks_.Add<TKWOPNGChunkIDAT>();
}

TKWOPNGChunkIHDR* TKWOPNGObject::addNewImage(int colorType, int bitDepth, int width, int height) {
  // The end chunk can go first because Add puts the header at position 0. The list then has both
  // ends the later additions are placed between.
  chunks_.Add<TKWOPNGChunkIEND>();
  auto* header = chunks_.Add<TKWOPNGChunkIHDR>();
  header->IHDRData.Width = static_cast<std::uint32_t>(width);
  header->IHDRData.Height = static_cast<std::uint32_t>(height);
  header->IHDRData.ColorType = static_cast<std::uint8_t>(colorType);
  header->IHDRData.BitDepth = static_cast<std::uint8_t>(bitDepth);
  // The record must be filled in before this call, which reads the size and form from it.
  header->PrepareImageData();
  return header;
}

TKWOPNGObject::~TKWOPNGObject() {
  // Done here and not left to the member's destructor, because the header's destructor calls back
  // into this object to free the image bits.
  clearChunks();
#if defined(_WIN32)
  releaseCanvas();
#endif
}

void TKWOPNGObject::clearChunks() {
  chunks_.Clear();
  // The tables came from the chunks just removed, so the next picture has to start without
  // correction.
  InitializeGamma();
}

void TKWOPNGObject::InitializeGamma() {
  for (int i = 0; i < 256; ++i) {
    gammaTable_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    inverseTable_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  }
  gammaIdentity_ = true;
}

void TKWOPNGObject::BuildGammaTables(std::uint32_t value) {
  // Zero would mean a division by zero below; the tables stay as they are.
  if (value == 0) return;
  // Starts from the identity because the loop may not reach every slot of the inverse table; a
  // slot no input maps to keeps its own index.
  InitializeGamma();
  const double exponent = 1.0 / (value / 100000.0 * 2.2);
  for (int i = 0; i < 256; ++i) {
    // nearbyint rounds half to even in the default rounding mode.
    const double g = std::nearbyint(255.0 * std::pow(i / 255.0, exponent));
    const auto v = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
    gammaTable_[static_cast<std::size_t>(i)] = v;
    // Several inputs may share an output, and the last one wins. For value 100000 the exponent is
    // 1 / 2.2, and both 127 and 128 give 186, so the inverse of 186 is 128.
    inverseTable_[v] = static_cast<std::uint8_t>(i);
  }
  gammaIdentity_ = true;
  // Both tables must be the identity for the flag to stay true, since one serves reading and the
  // other saving.
  for (int i = 0; i < 256; ++i)
    if (gammaTable_[static_cast<std::size_t>(i)] != i || inverseTable_[static_cast<std::size_t>(i)] != i)
      gammaIdentity_ = false;
}

// Values outside 0 to 9 are moved to the nearer end and raise no error.
void TKWOPNGObject::SetCompressionLevel(TCompressionLevel level) { compressionLevel_ = std::clamp(level, 0, 9); }

void TKWOPNGObject::SetMaxIdatSize(std::uint32_t size) {
  maxIdatSize_ = std::clamp(size, kKWOPNGMinIdatSize, kKWOPNGMaxChunkLength);
}

bool TKWOPNGObject::HeaderPresent() const { return dynamic_cast<TKWOPNGChunkIHDR*>(chunks_.GetItem(0)) != nullptr; }

// Raises when there is no header, so it does not return null. The queries below ask HeaderPresent
// first and answer 0, null or an empty palette instead.
TKWOPNGChunkIHDR* TKWOPNGObject::Header() const {
  auto* header = dynamic_cast<TKWOPNGChunkIHDR*>(chunks_.GetItem(0));
  if (!header) RaiseError<EKWOPNGHeaderNotPresent>(KWOPNGText::HeaderNotPresent);
  return header;
}

// The size comes from the header's record, which is filled in even where no image is held.
int TKWOPNGObject::Width() const { return HeaderPresent() ? static_cast<int>(Header()->IHDRData.Width) : 0; }
int TKWOPNGObject::Height() const { return HeaderPresent() ? static_cast<int>(Header()->IHDRData.Height) : 0; }

std::uint8_t* TKWOPNGObject::Scanline(int y) const { return HeaderPresent() ? Header()->Scanline(y) : nullptr; }
std::uint8_t* TKWOPNGObject::AlphaScanline(int y) const {
  return HeaderPresent() ? Header()->AlphaScanline(y) : nullptr;
}

TKWOPNGPalette TKWOPNGObject::Palette() const {
  return HeaderPresent() ? Header()->ImagePalette() : TKWOPNGPalette();
}

void TKWOPNGObject::DoSetPalette(const TKWOPNGPalette& palette, bool updateColorTable) {
  if (HeaderPresent()) Header()->SetImagePalette(palette, updateColorTable);
}

// Goes through Add, so it raises on a picture without header or end chunk. The keyword is judged
// only when saving. The list owns the returned chunk.
TKWOPNGChunkTEXT* TKWOPNGObject::AddtEXt(const AnsiString& keyword, const AnsiString& text) {
  auto* chunk = chunks_.Add<TKWOPNGChunkTEXT>();
  chunk->Keyword = keyword;
  chunk->Text = text;
  return chunk;
}

TKWOPNGChunkzTXT* TKWOPNGObject::AddzTXt(const AnsiString& keyword, const AnsiString& text) {
  auto* chunk = chunks_.Add<TKWOPNGChunkzTXT>();
  chunk->Keyword = keyword;
  chunk->Text = text;
  return chunk;
}

// Makes this picture a copy of source, chunk by chunk and with its settings. The source must be a
// different object, because this one's chunks are deleted before the source's are read.
void TKWOPNGObject::AssignPNG(TKWOPNGObject* source) {
  interlaceMethod_ = source->interlaceMethod_;
  maxIdatSize_ = source->maxIdatSize_;
  compressionLevel_ = source->compressionLevel_;
  filters_ = source->filters_;
  // Has to come before the gamma tables are copied, since it resets them.
  clearChunks();
  // The held colours are the source's, gamma already applied: saving needs its inverse table.
  gammaTable_ = source->gammaTable_;
  inverseTable_ = source->inverseTable_;
  gammaIdentity_ = source->gammaIdentity_;
  for (int i = 0; i < source->chunks_.Count(); ++i) {
    TKWOPNGChunk* from = source->chunks_.GetItem(i);
    TKWOPNGChunk* chunk = from->ChunkClass()->Create(this);
    // Inserted directly, not through Add, so the source's order is kept as it is. The list owns
    // the chunk before Assign runs, so nothing is lost if that raises, and the header is already
    // at item 0 for the chunks after it.
    chunks_.Insert(chunk, i);
    chunk->Assign(from);
  }
}

void TKWOPNGObject::LoadFromStream(TStream* stream) {
  // The old picture is dropped before the signature is even read, so a failed load does not bring
  // it back.
  clearChunks();
  textBudget_ = kKWOPNGMaxTextBytes;
  std::uint8_t signature[8];
  if (stream->Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
    RaiseError<EKWOPNGInvalidFileHeader>(KWOPNGText::InvalidFileHeader);

  bool imageData = false;
  bool first = true;
  for (;;) {
    std::uint8_t head[8];
    if (stream->Read(head, 8) != 8) RaiseError<EKWOPNGUnexpectedEnd>(KWOPNGText::UnexpectedEnd);
    const std::uint32_t length = be32(head);
    const TKWOPNGChunkName name = TKWOPNGChunkName::FromBytes(head + 4);
    // The other chunks look for the header at item 0, so a stream that begins with anything else
    // is refused at once.
    if (first && name != TKWOPNGChunkIHDR::GetName()) RaiseError<EKWOPNGIHDRNotFirst>(KWOPNGText::IHDRNotFirst);
    const bool isData = name == TKWOPNGChunkIDAT::GetName();
    if (length > kKWOPNGMaxChunkLength) RaiseError<EKWOPNGUnexpectedEnd>(KWOPNGText::UnexpectedEnd);
    // Dropped: cHRM, IDAT chunks after the ones the image data was read from, and a second
    // header (which would ask for a second held image).
    if (name == TKWOPNGChunkName("cHRM") || (isData && imageData) || (!first && name == TKWOPNGChunkIHDR::GetName())) {
      // The 4 stands for the CRC behind the data. The check is needed because a seek may go past
      // the end without complaint, and a cut-off stream would go unnoticed here.
      if (std::int64_t{length} + 4 > remainingIn(stream)) RaiseError<EKWOPNGUnexpectedEnd>(KWOPNGText::UnexpectedEnd);
      stream->Seek(std::int64_t{length} + 4, soCurrent);
      continue;
    }
    first = false;
    if (isData) imageData = true;
    TKWOPNGChunkClass chunkClass = FindChunkClass(name);
    // A name without a class becomes a plain chunk, which keeps its bytes and writes them back on
    // saving.
    TKWOPNGChunk* chunk = chunkClass ? chunkClass->Create(this) : new TKWOPNGChunk(this);
    // Inserted before loading: the header must be findable at item 0 while chunks load, and the
    // list frees the chunk if loading raises.
    chunks_.Insert(chunk, chunks_.Count());
    chunk->SetName(name);
    if (!chunk->LoadFromStream(stream, name, length)) break;
    if (name == TKWOPNGChunkIEND::GetName()) break;
  }
  // A stream that reaches its end chunk without any IDAT is refused, since the held image was
  // never filled.
  if (!imageData) RaiseError<EKWOPNGNoImageData>(KWOPNGText::NoImageData);
  Changed();
}

void TKWOPNGObject::SaveToStream(TStream* stream) {
  stream->WriteBuffer(kSignature, 8);
  // List order is file order. The results are not looked at, so a text chunk with an unusable
  // keyword is left out while the rest of the picture is saved.
  for (int i = 0; i < chunks_.Count(); ++i) chunks_.GetItem(i)->SaveToStream(stream);
}
