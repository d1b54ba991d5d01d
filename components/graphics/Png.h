// The PNG codec of the component library: the chunk stream (signature, chunk objects and their
// registry, the load and save loops, the header checks, the ancillary chunks, the exception
// classes) and the pixel pipeline (IDAT inflate and deflate, the five filters, Adam7, and the
// converters into and out of the held image).
//
// Portable: the picture holds its image in memory in the form GDI takes without conversion, a
// device-independent bitmap of its own (a BITMAPINFOHEADER-compatible header, a 256-entry colour
// table, rows bottom-up and padded to four bytes) plus an alpha plane. The held forms:
//
//   colour type        depths        held bits  colour table               alpha plane
//   0 grey             1, 4, 8       same       grey ramp (through gamma)  no
//   0 grey             2             4          grey ramp of 16 levels     no   (sample x 5)
//   0 grey             16            8          grey ramp of 256 levels    no   (high byte)
//   2 RGB              8, 16         24 (BGR)   none                       no   (through gamma)
//   3 palette          1, 2, 4, 8    same (2:4) PLTE (through gamma)       no
//   4 grey + alpha     8, 16         8          grey ramp of 256 levels    yes
//   6 RGB + alpha      8, 16         24 (BGR)   none                       yes
//
// Image data that ends early: a zlib stream that ends before the last row leaves the remaining
// rows 0 and the load goes on; image data that needs more than its IDAT chunks hold raises
// EKWOPNGMissingMultipleIDAT; a file that ends inside its image data keeps the rows decoded and
// raises EKWOPNGUnexpectedEnd.
//
// The picture (TKWOPNGObject, at the end) is one class in both builds: its base is the class
// library's TGraphic in the Windows build (PngPictureWindows.h) and TPersistent natively. Its
// pixel operations and the core of its partial-transparency drawing are portable (PngPicture.cpp);
// drawing on device contexts, the canvas on the held image, bitmaps, resources and the clipboard
// are the Windows build's (PngPictureWindows.cpp), where the held image lives in a DIB section.
//
// Limits that keep hostile files harmless: chunk lengths are bounded by 2^31 - 1 and by what the
// stream holds; the held image may not exceed kKWOPNGMaxImageBytes; the texts of zTXt chunks of
// one load may not together exceed kKWOPNGMaxTextBytes. CRCs are written but, on load, read and
// not compared, so that every file that loads keeps loading.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Colors.h"
#include "classlib/core/Sets.h"
#include "classlib/core/SysUtils.h"
#include "classlib/core/Types.h"

#if defined(_WIN32)
#include "components/graphics/PngPictureWindows.h"  // TKWOPNGObjectBase: TGraphic
#else
using TKWOPNGObjectBase = TPersistent;
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Exceptions
// ---------------------------------------------------------------------------------------------

KESTRUM_EXCEPTION_CLASS(EKWOPNGOutMemory, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGError, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGUnexpectedEnd, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGInvalidCRC, Exception);  // declared; CRCs are not compared on load
KESTRUM_EXCEPTION_CLASS(EKWOPNGInvalidIHDR, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGMissingMultipleIDAT, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGZLIBError, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGInvalidPalette, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGInvalidFileHeader, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGIHDRNotFirst, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGNotExists, Exception);              // declared, not raised
KESTRUM_EXCEPTION_CLASS(EKWOPNGSizeExceeds, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGMissingPalette, Exception);         // declared, not raised
KESTRUM_EXCEPTION_CLASS(EKWOPNGUnknownCriticalChunk, Exception);   // declared, not raised
KESTRUM_EXCEPTION_CLASS(EKWOPNGUnknownCompression, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGUnknownInterlace, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGNoImageData, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGCouldNotLoadResource, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGCannotChangeTransparent, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGHeaderNotPresent, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGInvalidNewSize, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGInvalidSpec, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGInvalidSourceSize, Exception);
KESTRUM_EXCEPTION_CLASS(EKWOPNGDifferentBitDepth, Exception);

// The messages that go with the exceptions: numbers of the library's string table
// (PngStrings.txt, carried by every program that links the library; KWOPNGMessage reads them).
namespace KWOPNGText {
enum : int {
  OutMemory = 64992,
  UnexpectedEnd,
  InvalidCRC,
  InvalidIHDR,
  MissingMultipleIDAT,
  ZLIBError,  // followed directly by the text of the zlib code
  InvalidPalette,
  InvalidFileHeader,
  IHDRNotFirst,
  NotExists,
  SizeExceeds,
  MissingPalette,
  UnknownCriticalChunk,
  UnknownCompression,
  UnknownInterlace,
  NoImageData,
  CouldNotLoadResource,
  CannotChangeTransparent,
  HeaderNotPresent,
  InvalidNewSize,
  InvalidSpec,
  InvalidSourceSize,
  DifferentBitDepth,
  CannotResize,  // in the table, not used by the codec
  // EKWOPNGError
  NoSuchPaletteEntry,
  ChunksNotCompatible,
  CriticalChunkExists,
  AddToInvalidImage,
};
}  // namespace KWOPNGText

// The text of a message of the string table.
AnsiString KWOPNGMessage(int ident);

// The text of a zlib result code as the codec's messages give it ("data error (-3)").
AnsiString KWOPNGZlibCodeText(int code);

// ---------------------------------------------------------------------------------------------
// Limits
// ---------------------------------------------------------------------------------------------

// The largest chunk length PNG allows.
inline constexpr std::uint32_t kKWOPNGMaxChunkLength = 0x7FFFFFFFu;
// The largest held image (bits and alpha plane): a header asking for more raises EKWOPNGOutMemory.
inline constexpr std::uint64_t kKWOPNGMaxImageBytes = std::uint64_t{256} << 20;
// The most text that the zTXt chunks of one load may inflate to, together; a chunk whose text
// would go past it keeps an empty text, as one with bad compressed data does.
inline constexpr std::uint64_t kKWOPNGMaxTextBytes = std::uint64_t{16} << 20;
// The input piece in which the image data is read, and the smallest IDAT size written.
inline constexpr int kKWOPNGInputPiece = 65535;
inline constexpr std::uint32_t kKWOPNGMinIdatSize = 65535;

// ---------------------------------------------------------------------------------------------
// The held image's description (the layout of BITMAPINFO, so that GDI takes it as it is)
// ---------------------------------------------------------------------------------------------

struct TKWOPNGBitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // positive: rows bottom-up
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(TKWOPNGBitmapInfoHeader) == 40);

struct TKWOPNGRGBQuad {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
};

struct TKWOPNGBitmapInfo {
  TKWOPNGBitmapInfoHeader bmiHeader;
  TKWOPNGRGBQuad bmiColors[256];
};
static_assert(sizeof(TKWOPNGBitmapInfo) == 40 + 256 * 4);

// A palette as the platform's logical palettes hold it (the layout of PALETTEENTRY).
struct TKWOPNGPaletteEntry {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
  friend bool operator==(const TKWOPNGPaletteEntry&, const TKWOPNGPaletteEntry&) = default;
};
using TKWOPNGPalette = std::vector<TKWOPNGPaletteEntry>;

// ---------------------------------------------------------------------------------------------
// Chunks
// ---------------------------------------------------------------------------------------------

class TKWOPNGObject;
class TKWOPNGChunk;
class TKWOPNGChunkIHDR;

// A chunk type: four characters, compared exactly (case matters).
struct TKWOPNGChunkName {
  char Chars[4] = {};

  constexpr TKWOPNGChunkName() = default;
  constexpr TKWOPNGChunkName(const char (&name)[5]) : Chars{name[0], name[1], name[2], name[3]} {}
  static TKWOPNGChunkName FromBytes(const std::uint8_t* bytes);
  AnsiString ToString() const { return AnsiString(Chars, 4); }
  friend constexpr bool operator==(const TKWOPNGChunkName& a, const TKWOPNGChunkName& b) {
    return a.Chars[0] == b.Chars[0] && a.Chars[1] == b.Chars[1] && a.Chars[2] == b.Chars[2] &&
           a.Chars[3] == b.Chars[3];
  }
};

// A chunk class: its chunk type, how to make one, and whether a chunk is one of it (or of a class
// derived from it).
struct TKWOPNGChunkClassInfo {
  TKWOPNGChunkName Name;
  TKWOPNGChunk* (*Create)(TKWOPNGObject* owner);
  bool (*IsInstance)(const TKWOPNGChunk* chunk);
};
using TKWOPNGChunkClass = const TKWOPNGChunkClassInfo*;

template <class C>
TKWOPNGChunkClass KWOPNGChunkClassOf() {
  static const TKWOPNGChunkClassInfo info{
      C::GetName(), [](TKWOPNGObject* owner) -> TKWOPNGChunk* { return new C(owner); },
      [](const TKWOPNGChunk* chunk) { return dynamic_cast<const C*>(chunk) != nullptr; }};
  return &info;
}

// A growable array of pointers that belongs to a picture (Owner; null for the chunk registry):
// the base of the picture's chunk list and of the process-wide chunk registry. It owns nothing.
class TKWOPNGPointerList {
public:
  explicit TKWOPNGPointerList(TKWOPNGObject* owner) : owner_(owner) {}
  virtual ~TKWOPNGPointerList() = default;
  TKWOPNGPointerList(const TKWOPNGPointerList&) = delete;
  TKWOPNGPointerList& operator=(const TKWOPNGPointerList&) = delete;

  TKWOPNGObject* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // Null outside the list; SetItem outside it does nothing.
  void* GetItem(int index) const;
  void SetItem(int index, void* value);
  void Add(void* item) { Insert(item, Count()); }
  // At position, clamped to 0..Count.
  void Insert(void* item, int position);
  // Takes the first occurrence of item out of the list; it, or null when absent.
  virtual void* Remove(void* item);
  // Exactly count slots: new ones are null, and those past count leave the list.
  void SetSize(int count);

private:
  TKWOPNGObject* owner_;
  std::vector<void*> items_;
};

// Appends a chunk class to the process-wide registry (a TKWOPNGPointerList made on the first
// registration). The library's own classes are registered first, in the order IEND, IHDR, IDAT,
// PLTE, gAMA, tRNS, pHYs, tIME, tEXt, zTXt.
void RegisterChunk(TKWOPNGChunkClass chunkClass);
// Frees the registry (the unit's end step); the next registration or look-up makes it again.
void FreeChunkRegistry();
// The first registered class of that chunk type, or null (a chunk of it is a plain TKWOPNGChunk).
TKWOPNGChunkClass FindChunkClass(const TKWOPNGChunkName& name);

// One chunk held in memory. Data always has one byte more than DataSize, and that byte is 0.
class TKWOPNGChunk : public TObject {
public:
  explicit TKWOPNGChunk(TKWOPNGObject* owner);
  ~TKWOPNGChunk() override;

  // The chunk type of the class (a plain chunk has none: its Name is the type read).
  static TKWOPNGChunkName GetName() { return TKWOPNGChunkName(); }
  virtual TKWOPNGChunkClass ChunkClass() const { return KWOPNGChunkClassOf<TKWOPNGChunk>(); }

  // Copies Name and Data.
  virtual void Assign(TKWOPNGChunk* source);
  // Reads size data bytes and the CRC (not compared); a stream that ends first raises
  // EKWOPNGUnexpectedEnd. False stops the load loop.
  virtual bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size);
  // Writes the chunk; false when it was not written.
  virtual bool SaveToStream(TStream* stream);

  void ResizeData(std::uint32_t size);
  // Writes the frame: length, type, data, CRC over type and data.
  bool SaveData(TStream* stream);
  int GetIndex() const;
  // The owner's first chunk when it is the header, else null.
  TKWOPNGChunkIHDR* GetHeader() const;

  std::uint8_t* Data() { return data_.data(); }
  const std::uint8_t* Data() const { return data_.data(); }
  std::uint32_t DataSize() const { return static_cast<std::uint32_t>(data_.size() - 1); }
  TKWOPNGObject* Owner() const { return owner_; }
  const TKWOPNGChunkName& Name() const { return name_; }
  void SetName(const TKWOPNGChunkName& name) { name_ = name; }

protected:
  // Reads exactly count bytes or raises EKWOPNGUnexpectedEnd.
  void ReadExact(TStream* stream, void* buffer, std::size_t count);

private:
  std::vector<std::uint8_t> data_;
  TKWOPNGObject* owner_;
  TKWOPNGChunkName name_;
};

// The header record, decoded from the 13 data bytes.
struct TKWOPNGIHDRData {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint8_t BitDepth = 0;
  std::uint8_t ColorType = 0;
  std::uint8_t CompressionMethod = 0;
  std::uint8_t FilterMethod = 0;
  std::uint8_t InterlaceMethod = 0;
};

// The colour types of PNG.
inline constexpr std::uint8_t COLOR_GRAYSCALE = 0;
inline constexpr std::uint8_t COLOR_RGB = 2;
inline constexpr std::uint8_t COLOR_PALETTE = 3;
inline constexpr std::uint8_t COLOR_GRAYSCALEALPHA = 4;
inline constexpr std::uint8_t COLOR_RGBALPHA = 6;

// Whether PNG allows the pair (and this codec converts it).
bool KWOPNGValidColorTypeAndDepth(int colorType, int bitDepth);

// The header chunk; it owns the held image.
class TKWOPNGChunkIHDR : public TKWOPNGChunk {
public:
  explicit TKWOPNGChunkIHDR(TKWOPNGObject* owner);
  ~TKWOPNGChunkIHDR() override;
  static TKWOPNGChunkName GetName() { return "IHDR"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkIHDR>(); }

  // Another header only: the record, the held image, its colour table and the palette.
  void Assign(TKWOPNGChunk* source) override;
  // Checks the header and prepares the held image (see PrepareImageData).
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  // The 13 bytes of the record; a depth of 2 is stored, and kept, as 4, and the interlace byte is
  // the picture's InterlaceMethod.
  bool SaveToStream(TStream* stream) override;

  // Rebuilds the held image for IHDRData: all pixels 0, alpha 0, the colour table a grey ramp
  // (grey types) or the picture's halftone palette (palette type). A record this codec cannot
  // hold raises EKWOPNGInvalidIHDR; one over kKWOPNGMaxImageBytes raises EKWOPNGOutMemory.
  void PrepareImageData();
  // Whether a held image exists (PrepareImageData succeeded).
  bool ImagePrepared() const { return imageData_ != nullptr; }

  TKWOPNGIHDRData IHDRData;
  TKWOPNGBitmapInfo BitmapInfo;

  // The held image: the form it was prepared for (which saving relies on, whatever IHDRData says
  // since), its bits (BytesPerRow x height, rows bottom-up) and its alpha plane (width x height,
  // rows top-down; colour types 4 and 6 only, else null).
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }
  int ImageColorType() const { return colorType_; }
  int ImageBitDepth() const { return bitDepth_; }
  int BitCount() const { return BitmapInfo.bmiHeader.biBitCount; }
  int BytesPerRow() const { return bytesPerRow_; }
  std::uint8_t* ImageData() const { return imageData_; }
  std::uint8_t* ImageAlpha() const { return imageAlpha_; }
  // Row y from the top (null outside the image).
  std::uint8_t* Scanline(int y) const;
  std::uint8_t* AlphaScanline(int y) const;

  bool HasPalette() const { return BitmapInfo.bmiHeader.biBitCount <= 8 && imageData_ != nullptr; }
  const TKWOPNGPalette& ImagePalette() const { return palette_; }
  // Replaces the held palette; with updateColorTable its entries (at most 256) become the colour
  // table. Nothing happens when the held image has no colour table.
  void SetImagePalette(const TKWOPNGPalette& palette, bool updateColorTable);
  // The grey ramp of 2^BitCount levels through the picture's gamma table.
  TKWOPNGPalette GrayRamp() const;

  // Changes of the held form in place (the record's colour type and depth follow): DropAlpha
  // frees the alpha plane (4 becomes 0, 6 becomes 2); AddAlpha makes one filled with value (0
  // becomes 4, 2 becomes 6), widening grey images below 8 bits to 8 first.
  void DropAlpha();
  void AddAlpha(std::uint8_t value);

private:
  void freeImageData();

  std::uint8_t* imageData_ = nullptr;
  std::uint8_t* imageAlpha_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int colorType_ = 0;
  int bitDepth_ = 0;
  int bytesPerRow_ = 0;
  TKWOPNGPalette palette_;
};

// The image data: loading decodes the whole image (reading on through the following IDAT chunks),
// saving encodes it into one or more IDAT chunks of the picture's MaxIdatSize.
class TKWOPNGChunkIDAT : public TKWOPNGChunk {
public:
  using TKWOPNGChunk::TKWOPNGChunk;
  static TKWOPNGChunkName GetName() { return "IDAT"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkIDAT>(); }

  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  bool SaveToStream(TStream* stream) override;
};

class TKWOPNGChunkIEND : public TKWOPNGChunk {
public:
  using TKWOPNGChunk::TKWOPNGChunk;
  static TKWOPNGChunkName GetName() { return "IEND"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkIEND>(); }
  bool SaveToStream(TStream* stream) override;
};

class TKWOPNGChunkPLTE : public TKWOPNGChunk {
public:
  using TKWOPNGChunk::TKWOPNGChunk;
  static TKWOPNGChunkName GetName() { return "PLTE"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkPLTE>(); }

  void Assign(TKWOPNGChunk* source) override;
  // A length that is not a multiple of 3, or more than 256 entries, raises EKWOPNGInvalidPalette;
  // the entries, through the gamma table, become the picture's palette.
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  // Count entries of the picture's palette through the inverse gamma table.
  bool SaveToStream(TStream* stream) override;
  // The held colour table's entry (0x00RRGGBB); index Count or more raises EKWOPNGError.
  std::uint32_t GetPaletteItem(int index) const;

  int Count = 0;
};

class TKWOPNGChunktRNS : public TKWOPNGChunk {
public:
  explicit TKWOPNGChunktRNS(TKWOPNGObject* owner);
  static TKWOPNGChunkName GetName() { return "tRNS"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunktRNS>(); }

  void Assign(TKWOPNGChunk* source) override;
  // More than 256 bytes raise EKWOPNGInvalidPalette.
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  bool SaveToStream(TStream* stream) override;

  // Colour types 0 and 2: always true. Colour type 3: true when exactly one entry is below 255
  // and that entry is 0 (one colour is transparent, the rest opaque). A single entry between 0
  // and 255 leaves it false: drawn as a colour key, that entry would show opaque and black (the
  // colour key when no entry is 0) would vanish.
  bool BitTransparency = false;
  std::array<std::uint8_t, 256> PaletteValues;
};

class TKWOPNGChunkgAMA : public TKWOPNGChunk {
public:
  explicit TKWOPNGChunkgAMA(TKWOPNGObject* owner);  // value 1
  static TKWOPNGChunkName GetName() { return "gAMA"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkgAMA>(); }

  // Another gAMA chunk only; copies its data as it stands.
  void Assign(TKWOPNGChunk* source) override;
  // A 4-byte chunk with a non-zero value builds the picture's gamma tables. A chunk of another
  // length is ignored, as other ancillary chunks of a wrong length are: it changes nothing, reads
  // as 1, and is copied and saved as it was read.
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  // Gamma x 100000; 1 for data that is not 4 bytes long (the data stays as it is).
  std::uint32_t GetValue() const;
  // Sizes the data to 4 bytes.
  void SetValue(std::uint32_t value);
};

enum TUnitType : std::uint8_t { utUnknown = 0, utMeter = 1 };

class TKWOPNGChunkpHYs : public TKWOPNGChunk {
public:
  using TKWOPNGChunk::TKWOPNGChunk;
  static TKWOPNGChunkName GetName() { return "pHYs"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkpHYs>(); }

  void Assign(TKWOPNGChunk* source) override;
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  bool SaveToStream(TStream* stream) override;

  std::uint32_t PPUnitX = 0;
  std::uint32_t PPUnitY = 0;
  TUnitType UnitType = utUnknown;
};

class TKWOPNGChunktIME : public TKWOPNGChunk {
public:
  using TKWOPNGChunk::TKWOPNGChunk;
  static TKWOPNGChunkName GetName() { return "tIME"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunktIME>(); }

  void Assign(TKWOPNGChunk* source) override;
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  bool SaveToStream(TStream* stream) override;

  std::uint16_t Year = 0;
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;
  std::uint8_t Hour = 0;
  std::uint8_t Min = 0;
  std::uint8_t Sec = 0;
};

// Whether a text keyword may be written: 1 to 79 bytes, none of them 0.
bool KWOPNGValidKeyword(const AnsiString& keyword);

class TKWOPNGChunkTEXT : public TKWOPNGChunk {
public:
  using TKWOPNGChunk::TKWOPNGChunk;
  static TKWOPNGChunkName GetName() { return "tEXt"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkTEXT>(); }

  void Assign(TKWOPNGChunk* source) override;
  // At least 3 bytes: the keyword up to the first zero byte and the text after it (without a zero
  // byte, all of it is the keyword).
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  // Keyword, 0, text. A keyword that KWOPNGValidKeyword refuses is not written (false).
  bool SaveToStream(TStream* stream) override;

  AnsiString Keyword;
  AnsiString Text;
};

class TKWOPNGChunkzTXT : public TKWOPNGChunkTEXT {
public:
  using TKWOPNGChunkTEXT::TKWOPNGChunkTEXT;
  static TKWOPNGChunkName GetName() { return "zTXt"; }
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkzTXT>(); }

  // At least 4 bytes: keyword, 0, a method byte (skipped), then the zlib stream of the text. Bad
  // compressed data, or a text past the load's budget, leaves the text empty.
  bool LoadFromStream(TStream* stream, const TKWOPNGChunkName& name, std::uint32_t size) override;
  // Keyword, 0, 0, the text (one blank when empty) deflated at the picture's CompressionLevel.
  bool SaveToStream(TStream* stream) override;
};

// The chunks of one picture, which it owns: RemoveChunk, Clear and the list's end free them (the
// base's Remove hands a chunk back to the caller, who then owns it).
class TKWOPNGList : public TKWOPNGPointerList {
public:
  using TKWOPNGPointerList::TKWOPNGPointerList;
  ~TKWOPNGList() override { Clear(); }

  TKWOPNGChunk* GetItem(int index) const {  // null outside the list
    return static_cast<TKWOPNGChunk*>(TKWOPNGPointerList::GetItem(index));
  }
  int IndexOf(const TKWOPNGChunk* chunk) const;
  // The first chunk of the class (or of a class derived from it), or null.
  TKWOPNGChunk* ItemFromClass(TKWOPNGChunkClass chunkClass) const;
  template <class C>
  C* FindChunk() const {
    return static_cast<C*>(ItemFromClass(KWOPNGChunkClassOf<C>()));
  }

  // Adds a chunk by program at the place its class has in a PNG stream (see the .cpp).
  TKWOPNGChunk* Add(TKWOPNGChunkClass chunkClass);
  template <class C>
  C* Add() {
    return static_cast<C*>(Add(KWOPNGChunkClassOf<C>()));
  }
  // Takes the chunk out of the list and frees it.
  void RemoveChunk(TKWOPNGChunk* chunk);
  // Takes over chunk at position (clamped to 0..Count); freed when it cannot be placed.
  void Insert(TKWOPNGChunk* chunk, int position);
  // Frees every chunk, the header (which owns the held image) last.
  void Clear();
};

// ---------------------------------------------------------------------------------------------
// The picture
// ---------------------------------------------------------------------------------------------

enum TFilter { pfNone, pfSub, pfUp, pfAverage, pfPaeth };
using TFilters = TSet<TFilter>;
enum TInterlaceMethod { imNone, imAdam7 };
using TCompressionLevel = int;  // 0..9

enum TKWOPNGTransparencyMode { ptmNone, ptmBit, ptmPartial };

// A PNG picture: its chunks, the held image (owned by the header chunk), the gamma tables and
// the settings for writing; a graphic of the class library's picture machinery in the Windows
// build, registered there for "PNG" ("Portable Network Graphics (KWO)").
class TKWOPNGObject : public TKWOPNGObjectBase {
public:
  TKWOPNGObject();
  // A new image: colour type 0, 2, 3, 4 or 6 with a depth PNG allows for it (a depth of 2 is
  // kept as 4), width and height 1..65535 within kKWOPNGMaxImageBytes; otherwise
  // EKWOPNGInvalidSpec. The chunks are IHDR, PLTE (palette and grey types below 16 bits), IDAT and
  // IEND; every pixel is 0.
  TKWOPNGObject(int colorType, int bitDepth, int cx, int cy);
  ~TKWOPNGObject() override;

  // Reads a PNG stream from the stream's position. Failures raise the EKWOPNG* exceptions (and
  // leave the chunks read so far in the picture).
  virtual void LoadFromStream(TStream* stream);
  virtual void SaveToStream(TStream* stream);
  // Copies settings and chunks of another picture.
  void AssignPNG(TKWOPNGObject* source);

  // Raises E with a message, or with the message of that number of the string table.
  template <class E>
  [[noreturn]] static void RaiseError(const AnsiString& message) {
    throw E(message);
  }
  template <class E>
  [[noreturn]] static void RaiseError(int messageIdent) {
    throw E(KWOPNGMessage(messageIdent));
  }

  TKWOPNGList& Chunks() { return chunks_; }
  const TKWOPNGList& Chunks() const { return chunks_; }
  bool Empty() const { return chunks_.Count() == 0; }
  bool HeaderPresent() const;
  // The header; EKWOPNGHeaderNotPresent without one.
  TKWOPNGChunkIHDR* Header() const;
  int Width() const;   // the header's, 0 without one
  int Height() const;

  // Row y from the top of the held image (null without one or outside it).
  std::uint8_t* Scanline(int y) const;
  // Row y of the alpha plane (colour types 4 and 6), else null.
  std::uint8_t* AlphaScanline(int y) const;

  // The held image's palette (empty without a colour table).
  TKWOPNGPalette Palette() const;
  void SetPalette(const TKWOPNGPalette& palette) { DoSetPalette(palette, true); }

  TKWOPNGChunkTEXT* AddtEXt(const AnsiString& keyword, const AnsiString& text);
  TKWOPNGChunkzTXT* AddzTXt(const AnsiString& keyword, const AnsiString& text);

  TFilters Filters() const { return filters_; }
  void SetFilters(TFilters filters) { filters_ = filters; }
  TCompressionLevel CompressionLevel() const { return compressionLevel_; }
  void SetCompressionLevel(TCompressionLevel level);  // clamped to 0..9
  std::uint32_t MaxIdatSize() const { return maxIdatSize_; }
  void SetMaxIdatSize(std::uint32_t size);  // at least 65535
  TInterlaceMethod InterlaceMethod() const { return interlaceMethod_; }
  void SetInterlaceMethod(TInterlaceMethod method) { interlaceMethod_ = method; }
  bool BeingCreated() const { return beingCreated_; }

  // 256 entries each: the gamma table (file to held colours) and its inverse.
  const std::uint8_t* GammaTable() const { return gammaTable_.data(); }
  const std::uint8_t* InverseTable() const { return inverseTable_.data(); }
  // Identity tables (and what the chunks' clearing does).
  void InitializeGamma();
  // The tables for gAMA value (gamma x 100000); 0 changes nothing.
  void BuildGammaTables(std::uint32_t value);
  bool GammaIsIdentity() const { return gammaIdentity_; }

  // What the zTXt chunks of the current load may still inflate.
  std::uint64_t& TextBudget() { return textBudget_; }

  // Storage of the held image's bits (zeroed), described by info: memory natively, a DIB section
  // selected into the picture's memory context in the Windows build. A class that overrides these
  // frees the chunks in its own destructor (Chunks().Clear()), while its FreeImageBits can still
  // be called.
  virtual std::uint8_t* AllocateImageBits(const TKWOPNGBitmapInfo& info, std::size_t size);
  virtual void FreeImageBits(std::uint8_t* bits);
  // The held image's colour table changed (the DIB section takes it).
  virtual void ColorTableChanged(const TKWOPNGBitmapInfo& info);
  // The first count entries of the platform's halftone palette: the colour table of a palette
  // image before its PLTE is read (black natively).
  virtual TKWOPNGPalette HalftonePalette(int count);
  // Sets the held image's palette (and, when asked, its colour table).
  virtual void DoSetPalette(const TKWOPNGPalette& palette, bool updateColorTable);

  // ---- The picture (PngPicture.cpp) ----

  // Null clears the chunks; another picture is copied (AssignPNG); in the Windows build a bitmap
  // is taken over (AssignHandle with its transparency); anything else goes to the base class.
  void Assign(TPersistent* source) override;

  // By colour type: 0 and 2 ptmBit with a tRNS chunk, 3 ptmBit or ptmPartial with one (by its
  // BitTransparency), 4 and 6 ptmPartial; otherwise (and without a header) ptmNone.
  TKWOPNGTransparencyMode TransparencyMode() const;
  bool Transparent() const { return TransparencyMode() != ptmNone; }

  // The colour of pixel (x, y); 0 outside the image. Colour types 2 and 6: the held colour;
  // 4: the held grey byte; 0: the sample at the held depth widened to 8 bits, through the gamma
  // table; 3: the colour-table entry (its gamma applied when the palette was read).
  TColor GetPixels(int x, int y) const;
  // Sets pixel (x, y) (nothing outside the image): 2 and 6 the colour's red, green and blue,
  // 4 its red byte, 0 and 3 the index of the nearest colour among the 2^depth entries.
  void SetPixels(int x, int y, TColor color);

  // The colour the tRNS chunk makes transparent, 0 without one (or with too little data): for
  // grey the colour-table entry of the sample at the held depth, for RGB the values (high bytes of
  // 16-bit ones) through the gamma table, for palettes the entry of the first index of alpha 0.
  TColor TransparentColor() const;
  // Makes color the transparent colour: nothing without a header; colour types 4 and 6 raise
  // EKWOPNGCannotChangeTransparent; grey stores the nearest grey's sample, RGB the values through
  // the inverse gamma table (16-bit ones as v << 8); a palette image whose colour table has no
  // entry equal to color is left as it was.
  void SetTransparentColor(TColor color);
  // 4 becomes 0 and 6 becomes 2 without their alpha plane; 0, 2 and 3 lose their tRNS chunk.
  void RemoveTransparency();
  // 0 and 2 become 4 and 6 with an opaque alpha plane (grey below 8 bits widened to 8); 3 gets a
  // tRNS chunk of opaque entries, one for each palette entry.
  void CreateAlpha();

  // The pHYs chunk, added (metres) when there is none; EKWOPNGError without a header and IEND.
  TKWOPNGChunkpHYs* PixelInformation();
  bool HasPixelInformation() const;
  // The size DrawUsingPixelInformation draws at for a screen of these pixels per metre: the image
  // size scaled by the screen's density over the image's; its own size without a pHYs chunk, or
  // with one whose unit is unknown or whose values are 0.
  TSize PixelInformationSize(double screenPixelsPerMeterX, double screenPixelsPerMeterY) const;

  // Rebuilds the held image at cx x cy in the same form, anchored at the top-left: new pixels 0,
  // new alpha 255. Sizes below 1 raise EKWOPNGInvalidNewSize.
  void Resize(int cx, int cy);
  // Rotates an RGB-alpha image by angle (radians) into a picture of the rotated bounds, new pixels
  // black and transparent; other colour types are left alone. newCentre receives where centre is
  // after the rotation.
  void Rotate(double angle, TPoint centre, TPoint& newCentre);
  // Copies the source rectangle of this picture to destRect's top-left in dest, with its alpha
  // where both have an alpha plane. Held images of other bit counts raise
  // EKWOPNGDifferentBitDepth; a rectangle outside its picture EKWOPNGInvalidSourceSize.
  void CopyRect(const TRect& source, TKWOPNGObject* dest, const TRect& destRect);
  // Copies alpha rows 0.. of this picture, from column rect.Left on, into the alpha plane of mask
  // (colour type 4 or 6, else EKWOPNGDifferentBitDepth; larger than this picture, or past its
  // right edge from rect.Left, EKWOPNGInvalidSourceSize). Nothing when this picture has no alpha.
  void MaskRect(const TRect& rect, TKWOPNGObject* mask);

  // PNG files, opened through the runtime's file stream (read, others denied writing); saving
  // replaces the file in one step.
  void LoadFromFile(const UnicodeString& fileName);
  void SaveToFile(const UnicodeString& fileName);

  // Blends the image, stretched to width x height, over a 32-bit buffer of that size (blue, green,
  // red, fourth byte): the core of DrawPartialTrans. Per
  // channel d = (s x a + 255 + (255 - a) x d) / 256; RGB-alpha images also set the fourth byte to
  // 255 - ((255 - a) x (255 - fourth) + 255) / 256. Grey-alpha images take their colour from the
  // colour table; palette images their colour from it and their alpha from tRNS. Source pixel of
  // (x, y): (x x W / width, y x H / height). Images of other kinds, and empty sizes, draw nothing.
  // stride is the distance in bytes from one row to the next (negative for rows stored bottom-up,
  // buffer pointing at the top row).
  void BlendPartial(std::uint8_t* buffer, std::ptrdiff_t stride, int width, int height) const;

#if defined(_WIN32)
  // ---- The Windows picture (PngPictureWindows.cpp) ----

  bool GetEmpty() override { return Empty(); }
  int GetWidth() override { return Width(); }
  int GetHeight() override { return Height(); }
  // Resize with the other dimension kept.
  void SetWidth(int width) override { Resize(width, Height()); }
  void SetHeight(int height) override { Resize(Width(), height); }
  bool GetTransparent() override { return Transparent(); }
  // The held image's logical palette (the picture keeps it), or null.
  HPALETTE GetPalette() override;
  // Takes the palette's entries into the colour table (nothing without one).
  void SetPalette(HPALETTE palette) override;

  // Draws the image stretched into rect by TransparencyMode: ptmNone with StretchDIBits (colour on
  // colour), ptmBit through a monochrome mask of the transparent colour, ptmPartial with
  // DrawPartialTrans. Nothing for an empty picture.
  void Draw(TCanvas* canvas, const TRect& rect) override;
  void DrawAt(TCanvas* canvas, int x, int y) { Draw(canvas, TRect(x, y, x + Width(), y + Height())); }
  // Blends the image into rect of dc (BlendPartial over a copy of the area in a 32-bit DIB
  // section); an empty rect draws nothing, a reversed one is put in order. No memory context or
  // buffer raises EKWOPNGOutMemory.
  void DrawPartialTrans(HDC dc, TRect rect);
  // Draws at point at the size PixelInformationSize gives for the screen.
  void DrawUsingPixelInformation(TCanvas* canvas, TPoint point);

  // A canvas on the held image (its handle is the image's memory context while an image exists).
  TCanvas* Canvas();

  // A PNG in an RCDATA resource; a missing one raises EKWOPNGCouldNotLoadResource.
  void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
  void LoadFromResourceID(HINSTANCE instance, int id);
  // Takes over a bitmap: palette images below 16 bits per pixel, RGB at 8 bits otherwise, RGB-alpha
  // for 32 bits (alpha from the fourth bytes, opaque when all of them are 0), with a tRNS chunk of
  // colour when transparent.
  void AssignHandle(HBITMAP handle, bool transparent, TColor color);
  // Does nothing.
  void AssignIcon(TIcon* icon);

  // CF_BITMAP: the picture drawn on a bitmap of its size; loading takes over a bitmap.
  void LoadFromClipboardFormat(unsigned format, THandle data, HPALETTE palette) override;
  void SaveToClipboardFormat(unsigned& format, THandle& data, HPALETTE& palette) override;

protected:
  // A picture receives AssignPNG; a bitmap the held image (32 bits with the alpha as fourth byte
  // for grey-alpha and RGB-alpha images; ptmBit images with their transparent colour).
  void AssignTo(TPersistent* dest) override;
  // The graphic's Changed(sender) stays callable beside Changed() below.
  using TGraphic::Changed;

private:
  void releaseCanvas();
  HDC imageDC_ = nullptr;
  HBITMAP imageBitmap_ = nullptr;
  void* oldBitmap_ = nullptr;
  HPALETTE palette_ = nullptr;
  std::unique_ptr<TCanvas> canvas_;
#endif

public:
protected:
  // Tells the picture's users that the image changed (after a load); the Windows picture's
  // OnChange.
  virtual void Changed();

private:
  friend class TKWOPNGList;
  void clearChunks();
  // While BeingCreated: IEND, then the header of a new held image of that form (all pixels 0).
  TKWOPNGChunkIHDR* addNewImage(int colorType, int bitDepth, int width, int height);

  TKWOPNGList chunks_;
  TFilters filters_{pfSub};
  TCompressionLevel compressionLevel_ = 7;
  std::uint32_t maxIdatSize_ = kKWOPNGMinIdatSize;
  TInterlaceMethod interlaceMethod_ = imNone;
  bool beingCreated_ = false;
  bool gammaIdentity_ = true;
  std::array<std::uint8_t, 256> inverseTable_;
  std::array<std::uint8_t, 256> gammaTable_;
  std::uint64_t textBudget_ = kKWOPNGMaxTextBytes;
};
