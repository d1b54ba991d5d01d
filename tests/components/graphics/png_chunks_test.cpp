// The PNG chunk stream: what loading accepts and refuses, the chunk list's rules, the bytes of
// every chunk written, the gamma tables and the text chunks.
#include "tests/components/graphics/PngTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

namespace {

// For the 4 x 3 pictures below the twelve values are all different and the largest is 3 * 40 + 2 *
// 7 = 134, so nothing wraps and a swapped or shifted sample shows up as a changed pixel.
std::uint8_t ramp(int x, int y) { return static_cast<std::uint8_t>(x * 40 + y * 7); }

// A valid 4 x 3 grey image with the chunks given between the header and the image data.
Bytes grayFile(const std::vector<Bytes>& extra = {}, const std::vector<Bytes>& after = {}) {
  // The order is fixed: header, extra, image data, after, IEND. With one extra chunk, that chunk
  // is therefore item 1 of the loaded list, which the text tests index directly.
  std::vector<Bytes> chunks{Ihdr(4, 3, 8, 0)};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  chunks.push_back(Chunk("IDAT", GrayRows(4, 3, ramp)));
  chunks.insert(chunks.end(), after.begin(), after.end());
  chunks.push_back(Chunk("IEND", {}));
  return PngFile(chunks);
}

// Keeps file order and repeats, so comparing the result checks where a chunk stands as well as
// that it is there.
std::vector<std::string> fileChunkNames(const Bytes& file) {
  std::vector<std::string> names;
  for (const TRawChunk& c : ParseChunks(file)) names.push_back(c.Name);
  return names;
}

// strlen ends the copy at the first zero byte, so a case that needs a NUL inside its data joins it
// on with Bytes{0}.
Bytes bytesOf(const char* text) { return Bytes(text, text + std::strlen(text)); }
Bytes bytesOf(const AnsiString& text) { return Bytes(text.Bytes().begin(), text.Bytes().end()); }

// ---------------------------------------------------------------------------------------------
// The messages and the pointer lists
// ---------------------------------------------------------------------------------------------

TEST(PngMessages, ComeFromTheLibrarysStringTable) {
  // Texts are compared byte for byte, spelling included, so rewording a message fails here. The
  // rows with literal numbers pin the idents themselves: renumbering the table breaks them even
  // when the named constants move along.
  const struct {
    int ident;
    const char* text;
  } rows[] = {
      {64992, "Some operation could not be performed because the system is out of resources. Close some windows "
              "and try again."},
      {KWOPNGText::InvalidFileHeader,
       "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an invalid "
       "header. This file may be corrupted, try obtaining it again."},
      {KWOPNGText::ZLIBError, "Could not decompress the image because it contains invalid compressed data."},
      {KWOPNGText::DifferentBitDepth, "Source and destanation have different bit depth"},
      {KWOPNGText::CannotResize,
       "The \"Portable Network Graphics\" image can not be resize by changing width and height properties. Try "
       "assigning the image from a bitmap."},
      {65019, "It's not allowed to add a new chunk because the current image is invalid."},
  };
  for (const auto& r : rows) EXPECT_EQ(KWOPNGMessage(r.ident).Bytes(), r.text) << r.ident;
  // Every number from the first to the last holds a text, and the range's end holds none.
  for (int id = KWOPNGText::OutMemory; id <= KWOPNGText::AddToInvalidImage; ++id)
    EXPECT_FALSE(KWOPNGMessage(id).IsEmpty()) << id;
  // An ident outside the table gives an empty string instead of an exception.
  EXPECT_TRUE(KWOPNGMessage(KWOPNGText::AddToInvalidImage + 1).IsEmpty());
}

// A chunk class of a program's own, registered after the library's.
class TKWOPNGChunkoFFs : public TKWOPNGChunk {
public:
  using TKWOPNGChunk::TKWOPNGChunk;
  // Static, so the name can be had without a chunk object. The pointer list test looks the class
  // up under this name before and after registering it.
  static TKWOPNGChunkName GetName() { return "oFFs"; }
  // Returns the same class value that is handed to RegisterChunk, so an object and its registry
  // entry agree on the class.
  TKWOPNGChunkClass ChunkClass() const override { return KWOPNGChunkClassOf<TKWOPNGChunkoFFs>(); }
};

TEST(PngPointerList, GrowsInsertsRemovesAndResizes) {
  int a = 0, b = 0, c = 0;
  // The items are addresses of local variables, so this plain list may only hold them; freeing is
  // what the chunk list further down adds.
  TKWOPNGPointerList list(nullptr);
  list.Add(&a);
  list.Add(&c);
  list.Insert(&b, 1);
  // The list is now a, b, c, c. The repeated pointer is deliberate input for the Remove check
  // below.
  list.Insert(&c, 99);  // clamped to the end
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetItem(1), &b);
  EXPECT_EQ(list.GetItem(4), nullptr);
  // Takes out index 2 and moves the second &c down into its place, leaving a, b, c; that is why
  // index 2 still gives &c on the next line.
  EXPECT_EQ(list.Remove(&c), &c);  // the first occurrence
  EXPECT_EQ(list.GetItem(2), &c);
  // A pointer that is not in the list gives null back and leaves the items alone.
  EXPECT_EQ(list.Remove(&list), nullptr);
  list.SetItem(0, &c);
  list.SetItem(7, &c);  // outside: nothing
  EXPECT_EQ(list.GetItem(0), &c);
  // Growing from 3 to 5 fills the new slots with null. Shrinking to 1 afterwards drops items from
  // the end, so the &c set at index 0 is the one that stays.
  list.SetSize(5);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.GetItem(4), nullptr);
  list.SetSize(1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0), &c);

  // A chunk list frees what it holds; a chunk taken out with Remove is the caller's.
  TKWOPNGObject png(0, 8, 1, 1);
  // The constructor above takes colour type, bit depth, width and height, in that order: 8-bit
  // grey, 1 x 1.
  TKWOPNGChunk* text = png.AddtEXt("Title", "x");
  // From here the test owns the chunk and has to delete it. The IndexOf check must come before
  // that delete, while the pointer is still valid.
  EXPECT_EQ(png.Chunks().Remove(text), text);
  EXPECT_EQ(png.Chunks().IndexOf(text), -1);
  delete text;
  // Unlike Remove, this hands no pointer back, so no delete follows. The name list below then
  // proves that both text chunks are gone.
  png.Chunks().RemoveChunk(png.AddtEXt("Title", "y"));
  EXPECT_EQ(ChunkNames(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // The registry: the library's classes by type, then a registered one.
  EXPECT_EQ(FindChunkClass("tRNS"), KWOPNGChunkClassOf<TKWOPNGChunktRNS>());
  // The lookup is case-sensitive, as PNG needs: the case of each letter in a chunk type carries
  // meaning.
  EXPECT_EQ(FindChunkClass("trns"), nullptr);
  // Has to run before RegisterChunk. The registry belongs to no single picture, so a test that
  // registered oFFs earlier in the same process would make this line fail.
  EXPECT_EQ(FindChunkClass("oFFs"), nullptr);
  RegisterChunk(KWOPNGChunkClassOf<TKWOPNGChunkoFFs>());
  TKWOPNGObject offsets;
  // Round brackets matter with Bytes: Bytes(9, 1) is nine bytes of value 1, while Bytes{9, 1}
  // would be two bytes.
  Load(offsets, grayFile({Chunk("oFFs", Bytes(9, 1))}));
  // Finding it by its own type shows that the loader created the registered class, not a general
  // holder for unknown chunks.
  EXPECT_NE(offsets.Chunks().FindChunk<TKWOPNGChunkoFFs>(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// What loading refuses
// ---------------------------------------------------------------------------------------------

struct Refusal {
  const char* what;
  Bytes file;
  // type_info objects live until the program ends, so holding a reference is enough. The catch
  // below compares it with the exact type thrown.
  const std::type_info& type;
  AnsiString message;
};

TEST(PngLoad, RefusesBrokenStreamsWithTheirExceptions) {
  // With no chunks given, PngFile returns the bare signature, which the cases use alone or put in
  // front of hand-made bytes.
  const Bytes sig = PngFile({});
  // In the second byte, 0x20 is the dictionary flag. The first two bytes still pass zlib's header
  // check, 0x7820 = 30752 = 31 * 992, so inflating gets as far as asking for the dictionary
  // instead of reporting bad data.
  const Bytes dictionary{0x78, 0x20, 0, 0, 0, 1, 0x03, 0x00};  // a zlib header asking for a dictionary
  // Complete at this point; the cases cut its end. Removing 2 bytes leaves half of the last CRC,
  // and removing 12 takes the whole IEND chunk: 4 of length, 4 of type, no data, 4 of CRC.
  const Bytes truncated = grayFile();
  // Sizes sit next to the limits they test. A palette of 770 bytes is not a multiple of 3; 771 is,
  // but makes 257 entries, one over 256. The 10000 x 10000 RGB picture needs 300,000,000 bytes of
  // samples, so it passes the 65535 check on each side and is stopped by memory alone. For a zlib
  // error the expected message is the table's text followed by zlib's own words and return code.
  const Refusal cases[] = {
      {"empty stream", {}, typeid(EKWOPNGInvalidFileHeader), KWOPNGMessage(KWOPNGText::InvalidFileHeader)},
      {"another format", bytesOf("GIF89a\x01\x00\x01\x00"), typeid(EKWOPNGInvalidFileHeader),
       KWOPNGMessage(KWOPNGText::InvalidFileHeader)},
      {"signature only", sig, typeid(EKWOPNGUnexpectedEnd), KWOPNGMessage(KWOPNGText::UnexpectedEnd)},
      {"first chunk not the header", PngFile({Chunk("tEXt", bytesOf("a\0b")), Ihdr(1, 1, 8, 0)}),
       typeid(EKWOPNGIHDRNotFirst), KWOPNGMessage(KWOPNGText::IHDRNotFirst)},
      {"header of 12 bytes", PngFile({Chunk("IHDR", Bytes(12, 1))}), typeid(EKWOPNGInvalidIHDR),
       KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"width 65536", PngFile({Ihdr(65536, 1, 8, 0)}), typeid(EKWOPNGSizeExceeds), KWOPNGMessage(KWOPNGText::SizeExceeds)},
      {"height 65536", PngFile({Ihdr(1, 65536, 8, 0)}), typeid(EKWOPNGSizeExceeds), KWOPNGMessage(KWOPNGText::SizeExceeds)},
      {"compression 1", PngFile({Ihdr(1, 1, 8, 0, 0, 1)}), typeid(EKWOPNGUnknownCompression),
       KWOPNGMessage(KWOPNGText::UnknownCompression)},
      {"interlace 2", PngFile({Ihdr(1, 1, 8, 0, 2)}), typeid(EKWOPNGUnknownInterlace), KWOPNGMessage(KWOPNGText::UnknownInterlace)},
      // Headers that have no held form.
      {"width 0", PngFile({Ihdr(0, 1, 8, 0)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"height 0", PngFile({Ihdr(1, 0, 8, 0)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"colour type 1", PngFile({Ihdr(1, 1, 8, 1)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"colour type 5", PngFile({Ihdr(1, 1, 8, 5)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"RGB at 4 bits", PngFile({Ihdr(1, 1, 4, 2)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"palette at 16 bits", PngFile({Ihdr(1, 1, 16, 3)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"grey at 3 bits", PngFile({Ihdr(1, 1, 3, 0)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"grey and alpha at 4 bits", PngFile({Ihdr(1, 1, 4, 4)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      {"RGBA at 1 bit", PngFile({Ihdr(1, 1, 1, 6)}), typeid(EKWOPNGInvalidIHDR), KWOPNGMessage(KWOPNGText::InvalidIHDR)},
      // 65535 x 65535 passes the size check; 17 GB of held image does not pass the memory cap.
      {"65535 x 65535 RGBA", PngFile({Ihdr(65535, 65535, 8, 6)}), typeid(EKWOPNGOutMemory), KWOPNGMessage(KWOPNGText::OutMemory)},
      {"10000 x 10000 RGB", PngFile({Ihdr(10000, 10000, 8, 2)}), typeid(EKWOPNGOutMemory), KWOPNGMessage(KWOPNGText::OutMemory)},
      {"no image data", PngFile({Ihdr(1, 1, 8, 0), Chunk("IEND", {})}), typeid(EKWOPNGNoImageData),
       KWOPNGMessage(KWOPNGText::NoImageData)},
      {"palette of 770 bytes", grayFile({Chunk("PLTE", Bytes(770, 0))}), typeid(EKWOPNGInvalidPalette),
       KWOPNGMessage(KWOPNGText::InvalidPalette)},
      {"palette of 257 entries", grayFile({Chunk("PLTE", Bytes(771, 0))}), typeid(EKWOPNGInvalidPalette),
       KWOPNGMessage(KWOPNGText::InvalidPalette)},
      {"tRNS of 257 bytes", grayFile({Chunk("tRNS", Bytes(257, 0))}), typeid(EKWOPNGInvalidPalette),
       KWOPNGMessage(KWOPNGText::InvalidPalette)},
      // Chunk lengths: above the PNG limit, or past what the stream holds.
      {"length 0xFFFFFFFF", PngFile({Ihdr(1, 1, 8, 0), Be32(0xFFFFFFFF) + bytesOf("tEXt") + Bytes(8, 0)}),
       typeid(EKWOPNGUnexpectedEnd), KWOPNGMessage(KWOPNGText::UnexpectedEnd)},
      {"length past the end", PngFile({Ihdr(1, 1, 8, 0), Be32(1000) + bytesOf("tEXt") + Bytes(20, 0)}),
       typeid(EKWOPNGUnexpectedEnd), KWOPNGMessage(KWOPNGText::UnexpectedEnd)},
      {"skipped chunk past the end", PngFile({Ihdr(1, 1, 8, 0), Be32(1000) + bytesOf("cHRM") + Bytes(20, 0)}),
       typeid(EKWOPNGUnexpectedEnd), KWOPNGMessage(KWOPNGText::UnexpectedEnd)},
      {"header length past the end", sig + Be32(0x7FFFFFFF) + bytesOf("IHDR") + Bytes(13, 0),
       typeid(EKWOPNGUnexpectedEnd), KWOPNGMessage(KWOPNGText::UnexpectedEnd)},
      {"CRC of the last chunk missing", Bytes(truncated.begin(), truncated.end() - 2), typeid(EKWOPNGUnexpectedEnd),
       KWOPNGMessage(KWOPNGText::UnexpectedEnd)},
      {"no IEND", Bytes(truncated.begin(), truncated.end() - 12), typeid(EKWOPNGUnexpectedEnd),
       KWOPNGMessage(KWOPNGText::UnexpectedEnd)},
      {"image data interrupted by a text chunk",
       [] {
         const Bytes z = GrayRows(4, 3, ramp);
         // One valid compressed stream is cut after byte 5. The two halves would inflate if they
         // followed each other, so the chunk between them is the only thing left to refuse.
         return PngFile({Ihdr(4, 3, 8, 0), Chunk("IDAT", Bytes(z.begin(), z.begin() + 5)),
                         Chunk("tEXt", bytesOf("a\0b")), Chunk("IDAT", Bytes(z.begin() + 5, z.end())),
                         Chunk("IEND", {})});
       }(),
       typeid(EKWOPNGMissingMultipleIDAT), KWOPNGMessage(KWOPNGText::MissingMultipleIDAT)},
      {"bad compressed data",
       PngFile({Ihdr(4, 3, 8, 0), Chunk("IDAT", Bytes{0x78, 0x9C, 0xFF, 0xFF, 0xFF}), Chunk("IEND", {})}),
       typeid(EKWOPNGZLIBError), KWOPNGMessage(KWOPNGText::ZLIBError) + "data error (-3)"},
      {"preset dictionary", PngFile({Ihdr(4, 3, 8, 0), Chunk("IDAT", dictionary), Chunk("IEND", {})}),
       typeid(EKWOPNGZLIBError), KWOPNGMessage(KWOPNGText::ZLIBError) + "need dictionary (2)"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // A new picture for each case, so chunks left behind by one failed load cannot affect the
    // next.
    TKWOPNGObject png;
    try {
      Load(png, c.file);
      // Reached only when Load did not throw. ADD_FAILURE records the failure without throwing, so
      // the catch below does not swallow it.
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      // The catch takes the base class by reference, so typeid gives the type actually thrown. A
      // base or derived class of the expected exception fails here, where EXPECT_THROW would let a
      // derived one pass.
      EXPECT_EQ(typeid(e), c.type) << e.what();
      EXPECT_EQ(e.Message().Bytes(), c.message.Bytes());
    }
  }
}

TEST(PngLoad, CorruptSuiteFilesGiveTheirOutcomes) {
  // The type is a pointer here, not a reference as in Refusal, because null has to stand for a
  // file that loads.
  const struct {
    const char* name;
    const std::type_info* type;  // null: loads
  } cases[] = {
      {"xs1n0g01", &typeid(EKWOPNGInvalidFileHeader)}, {"xs2n0g01", &typeid(EKWOPNGInvalidFileHeader)},
      {"xs4n0g01", &typeid(EKWOPNGInvalidFileHeader)}, {"xs7n0g01", &typeid(EKWOPNGInvalidFileHeader)},
      {"xcrn0g04", &typeid(EKWOPNGInvalidFileHeader)}, {"xlfn0g04", &typeid(EKWOPNGInvalidFileHeader)},
      {"xc1n0g08", &typeid(EKWOPNGInvalidIHDR)},       {"xc9n2c08", &typeid(EKWOPNGInvalidIHDR)},
      {"xd0n2c08", &typeid(EKWOPNGInvalidIHDR)},       {"xd3n2c08", &typeid(EKWOPNGInvalidIHDR)},
      {"xd9n2c08", &typeid(EKWOPNGInvalidIHDR)},       {"xdtn0g01", &typeid(EKWOPNGNoImageData)},
      // Damaged CRCs only: CRCs are not compared.
      {"xhdn0g08", nullptr},                           {"xcsn0g01", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TKWOPNGObject png;
    try {
      Load(png, SuiteBytes(c.name));
      // Also catches the opposite mistake: a file that was expected to fail but loaded has a
      // non-null type.
      EXPECT_EQ(c.type, nullptr);
      EXPECT_GT(png.Width(), 0);
    } catch (const Exception& e) {
      // ASSERT, because the next line dereferences the pointer. When it fails it leaves the whole
      // test, so later files are not tried.
      ASSERT_NE(c.type, nullptr) << e.what();
      EXPECT_EQ(typeid(e), *c.type) << e.what();
    }
  }
}

TEST(PngLoad, ChunksReadBeforeAFailureStayInThePicture) {
  TKWOPNGObject png;
  // The text chunk ahead of the palette is accepted; the palette's 4 bytes are not a multiple of
  // 3, so loading stops there.
  EXPECT_THROW(Load(png, grayFile({Chunk("tEXt", bytesOf("k\0v")), Chunk("PLTE", Bytes(4, 0))})),
               EKWOPNGInvalidPalette);
  // The refused PLTE is listed too, so a chunk enters the list before its data is checked. IDAT
  // and IEND are absent because reading never got to them.
  EXPECT_EQ(ChunkNames(png), (std::vector<std::string>{"IHDR", "tEXt", "PLTE"}));
  EXPECT_EQ(png.Width(), 4);
}

TEST(PngLoad, CrcsAreReadButNotCompared) {
  // Passing false asks Chunk for a wrong CRC. The header data is taken from the good file and the
  // rows are the same, so the two files differ in their CRCs only.
  std::vector<Bytes> bad{Chunk("IHDR", ChunkData(grayFile(), "IHDR"), false),
                         Chunk("IDAT", GrayRows(4, 3, ramp), false), Chunk("IEND", {}, false)};
  TKWOPNGObject good, damaged;
  Load(good, grayFile());
  Load(damaged, PngFile(bad));
  EXPECT_EQ(HeldRgba(damaged), HeldRgba(good));
}

TEST(PngLoad, DropsCHRMAndKeepsUnknownChunksInPlaceWithTheirCrcRecomputed) {
  // Goes in with a wrong CRC, so a saved file that merely echoed the bytes read would fail the
  // frame comparison below.
  const Bytes srgb = Chunk("sRGB", Bytes{0}, false);
  TKWOPNGObject png;
  // 32 bytes is the proper length of a cHRM chunk (eight 4-byte numbers), so it is dropped for its
  // type, not for a bad length.
  Load(png, grayFile({Chunk("cHRM", Bytes(32, 1)), srgb, Chunk("vpAg", Bytes{1, 2, 3})}));
  EXPECT_EQ(ChunkNames(png), (std::vector<std::string>{"IHDR", "sRGB", "vpAg", "IDAT", "IEND"}));
  const Bytes saved = Save(png);
  EXPECT_EQ(fileChunkNames(saved), (std::vector<std::string>{"IHDR", "sRGB", "vpAg", "IDAT", "IEND"}));
  // Index 1 relies on the name order checked just above. A frame is the entire chunk, length and
  // CRC included, and Chunk without its third argument builds the correct CRC.
  EXPECT_EQ(ParseChunks(saved)[1].Frame, Chunk("sRGB", Bytes{0}));
  EXPECT_EQ(ParseChunks(saved)[2].Frame, Chunk("vpAg", Bytes{1, 2, 3}));
}

TEST(PngLoad, StopsAfterIEndAndReadsNothingBeyond) {
  const Bytes file = grayFile();
  TMemoryStream stream;
  const Bytes withTail = file + bytesOf("trailing bytes");
  stream.WriteBuffer(withTail.data(), static_cast<int>(withTail.size()));
  // Writing leaves the position at the end, so without this rewind the loader would find no bytes.
  stream.SetPosition(0);
  TKWOPNGObject png;
  png.LoadFromStream(&stream);
  // Loading has consumed IEND with its CRC and not one byte of the tail, so a caller can keep its
  // own data behind a picture in the same stream.
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(file.size()));
}

// A second header would ask for a second held image; it is dropped like cHRM.
TEST(PngLoad, DropsASecondHeader) {
  TKWOPNGObject png;
  // If this header were honoured, 60000 x 60000 pixels of 8 bytes would ask for 28.8 GB. The load
  // must succeed and keep the size from the first header.
  Load(png, grayFile({Ihdr(60000, 60000, 16, 6)}));
  EXPECT_EQ(ChunkNames(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(png.Width(), 4);
}

// ---------------------------------------------------------------------------------------------
// The chunk list's rules
// ---------------------------------------------------------------------------------------------

TEST(PngChunkList, RefusesCriticalAndRepeatedChunksAndAddsToInvalidImages) {
  // Colour type 3 gets its PLTE when the picture is created, so adding another one below is
  // already a repeat.
  TKWOPNGObject png(3, 4, 2, 2);
  EXPECT_EQ(ChunkNames(png), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  // The refusals are caught as one base class, so only the message tells a repeated chunk from an
  // invalid picture. An exception of another kind is not caught here and fails the test.
  const auto expectRefused = [&](auto add, int message) {
    try {
      add();
      ADD_FAILURE() << "added";
    } catch (const EKWOPNGError& e) {
      EXPECT_EQ(e.Message(), KWOPNGMessage(message));
    }
  };
  expectRefused([&] { png.Chunks().Add<TKWOPNGChunkIHDR>(); }, KWOPNGText::CriticalChunkExists);
  expectRefused([&] { png.Chunks().Add<TKWOPNGChunkIDAT>(); }, KWOPNGText::CriticalChunkExists);
  expectRefused([&] { png.Chunks().Add<TKWOPNGChunkPLTE>(); }, KWOPNGText::CriticalChunkExists);
  expectRefused([&] { png.Chunks().Add<TKWOPNGChunkIEND>(); }, KWOPNGText::CriticalChunkExists);
  // gAMA is not a critical chunk, yet only one may exist: this first add succeeds and the next is
  // refused with the same message as a second header.
  png.Chunks().Add<TKWOPNGChunkgAMA>();
  expectRefused([&] { png.Chunks().Add<TKWOPNGChunkgAMA>(); }, KWOPNGText::CriticalChunkExists);
  // Must follow the checks for repeated chunks. Once IEND is gone the picture counts as invalid,
  // and adding is refused with the other message.
  png.Chunks().RemoveChunk(png.Chunks().FindChunk<TKWOPNGChunkIEND>());
  expectRefused([&] { png.AddtEXt("Title", "x"); }, KWOPNGText::AddToInvalidImage);
  // Created without arguments and never loaded, so it is refused in the same way as the picture
  // that lost its IEND.
  TKWOPNGObject empty;
  expectRefused([&] { empty.AddtEXt("Title", "x"); }, KWOPNGText::AddToInvalidImage);
}

TEST(PngChunkList, PlacesAddedChunksWhereTheirTypesBelong) {
  TKWOPNGObject palette(3, 8, 2, 2);
  // The order of these calls differs from the expected one on purpose: gAMA is added last but must
  // end up first after the header, and text added first must still come after the image data.
  palette.AddtEXt("Title", "a");
  palette.Chunks().Add<TKWOPNGChunktRNS>();
  palette.Chunks().Add<TKWOPNGChunkpHYs>();
  palette.Chunks().Add<TKWOPNGChunktIME>();
  palette.Chunks().Add<TKWOPNGChunkgAMA>();
  EXPECT_EQ(ChunkNames(palette),
            (std::vector<std::string>{"IHDR", "gAMA", "pHYs", "PLTE", "tRNS", "IDAT", "tEXt", "tIME", "IEND"}));
  TKWOPNGObject gray(0, 8, 2, 2);  // no PLTE: tRNS goes before the image data
  gray.Chunks().Add<TKWOPNGChunktRNS>();
  EXPECT_EQ(ChunkNames(gray), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
}

TEST(PngChunkList, CreateRefusesWhatPngHasNot) {
  // Each row is colour type, bit depth, width, height. The first four pair a real colour type with
  // a depth PNG does not give it, the fifth has an unknown colour type, and the rest have a size
  // of zero, below zero, or one over 65535.
  const int refused[][4] = {{2, 4, 10, 10}, {3, 16, 10, 10}, {4, 4, 10, 10}, {6, 2, 10, 10}, {1, 8, 10, 10},
                            {0, 8, 0, 10},  {0, 8, 10, -1},  {0, 8, 65536, 1}};
  // Creating reports an invalid specification, a different exception from the header errors that
  // the same values raise when they come from a file.
  for (const auto& r : refused) EXPECT_THROW((void)TKWOPNGObject(r[0], r[1], r[2], r[3]), EKWOPNGInvalidSpec);
  TKWOPNGObject gray(0, 2, 10, 10);
  // Two-bit grey is a valid request but is held at 4 bits per pixel, and the header is changed to
  // match.
  EXPECT_EQ(gray.Header()->IHDRData.BitDepth, 4);
  EXPECT_EQ(gray.Header()->BitCount(), 4);
  TKWOPNGObject rgba(6, 8, 1, 1);
  EXPECT_EQ(ChunkNames(rgba), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

// ---------------------------------------------------------------------------------------------
// The chunks written, byte for byte
// ---------------------------------------------------------------------------------------------

TEST(PngSave, WritesEachChunkAsPngDefinesIt) {
  TKWOPNGObject png;
  // Three pixels of 2 bits fit in one byte, and each row starts with a filter byte, so two rows
  // make the 4 zero bytes compressed here.
  Load(png, PngFile({Ihdr(3, 2, 2, 0), Chunk("IDAT", ZlibCompress(Bytes(4, 0))), Chunk("IEND", {})}));
  // The file was read as not interlaced; the 1 at the end of the expected header data can only
  // come from this call.
  png.SetInterlaceMethod(imAdam7);
  // 45455 is 0xB18F (177 * 256 + 143), written most significant byte first, as are the other
  // numbers checked below.
  png.Chunks().Add<TKWOPNGChunkgAMA>()->SetValue(45455);
  auto* phys = png.Chunks().Add<TKWOPNGChunkpHYs>();
  // 2835 is 0x0B13 and 3780 is 0x0EC4; the unit follows them as a single byte, 1 for metres.
  phys->PPUnitX = 2835;
  phys->PPUnitY = 3780;
  phys->UnitType = utMeter;
  auto* time = png.Chunks().Add<TKWOPNGChunktIME>();
  // The year takes two bytes, 2024 = 7 * 256 + 232 = 0x07E8, and the other fields one byte each.
  time->Year = 2024;
  time->Month = 5;
  time->Day = 6;
  time->Hour = 7;
  time->Min = 8;
  time->Sec = 9;
  png.AddtEXt("Title", "Kestrum");
  auto* trns = png.Chunks().Add<TKWOPNGChunktRNS>();
  // Sets how many bytes are written for the chunk. For grey that is one 16-bit sample, here
  // 0x0102.
  trns->ResizeData(2);
  trns->PaletteValues[0] = 0x01;
  trns->PaletteValues[1] = 0x02;

  const Bytes saved = Save(png);
  // Depth 2 is written, and kept, as 4; the interlace byte is the picture's.
  EXPECT_EQ(ParseChunks(saved)[0].Frame, Chunk("IHDR", Be32(3) + Be32(2) + Bytes{4, 0, 0, 0, 1}));
  EXPECT_EQ(png.Header()->IHDRData.BitDepth, 4);
  EXPECT_EQ(ChunkData(saved, "gAMA"), (Bytes{0x00, 0x00, 0xB1, 0x8F}));
  EXPECT_EQ(ChunkData(saved, "pHYs"), (Bytes{0x00, 0x00, 0x0B, 0x13, 0x00, 0x00, 0x0E, 0xC4, 0x01}));
  EXPECT_EQ(ChunkData(saved, "tIME"), (Bytes{0x07, 0xE8, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ChunkData(saved, "tEXt"), bytesOf("Title") + Bytes{0} + bytesOf("Kestrum"));
  EXPECT_EQ(ChunkData(saved, "tRNS"), (Bytes{0x01, 0x02}));
  // IEND has no data, so its twelve bytes, CRC included, are the same in every PNG file.
  EXPECT_EQ(ParseChunks(saved).back().Frame, (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
  // The CRC covers the chunk type and the data but not the length field, which is why only name
  // and data are joined here.
  for (const TRawChunk& c : ParseChunks(saved)) EXPECT_EQ(c.Crc, Crc32(bytesOf(c.Name.c_str()) + c.Data)) << c.Name;
}

TEST(PngSave, WritesZTxtAsKeywordMethodAndDeflatedText) {
  TKWOPNGObject png(0, 8, 1, 1);
  png.AddzTXt("Comment", "сжатый текст, repeated, repeated, repeated"_a);
  png.AddzTXt("Empty", "");
  std::vector<Bytes> texts;
  for (const TRawChunk& c : ParseChunks(Save(png)))
    if (c.Name == "zTXt") texts.push_back(c.Data);
  // ASSERT, because the lines below index both entries.
  ASSERT_EQ(texts.size(), 2u);
  // The keyword is followed by a NUL that ends it and a method byte of 0 for deflate.
  const Bytes head = bytesOf("Comment") + Bytes{0, 0};
  ASSERT_TRUE(std::equal(head.begin(), head.end(), texts[0].begin()));
  // The compressed text starts at byte 9: seven letters of "Comment", the NUL and the method byte.
  // For "Empty" the same sum gives 5 + 2 = 7.
  EXPECT_EQ(ZlibInflate(Bytes(texts[0].begin() + 9, texts[0].end())),
            bytesOf("сжатый текст, repeated, repeated, repeated"_a));
  // An empty text is written as a single space, so the stream still inflates to one byte.
  EXPECT_EQ(ZlibInflate(Bytes(texts[1].begin() + 7, texts[1].end())), bytesOf(" "));
}

// The palette goes out through the inverse gamma table: where the table made two colours one,
// the file gets the last of them.
TEST(PngSave, WritesThePaletteThroughTheInverseGamma) {
  const Bytes plte{1, 64, 254, 128, 200, 0};
  TKWOPNGObject png;
  // gAMA stands before PLTE, as PNG requires, so the gamma table is there when the palette is
  // read. The image data is one row: filter byte 0, then indexes 0 and 1.
  Load(png, PngFile({Ihdr(2, 1, 8, 3), Chunk("gAMA", Be32(100000)), Chunk("PLTE", plte),
                     Chunk("IDAT", ZlibCompress(Bytes{0, 0, 1})), Chunk("IEND", {})}));
  // The held palette has the table already applied: 1 becomes 21, 64 becomes 136 and 254 becomes
  // 255.
  EXPECT_EQ(png.Palette()[0], (TKWOPNGPaletteEntry{21, 136, 255, 0}));
  // The result packs red into the highest of the three colour bytes, then green, then blue. Two
  // entries were read, so index 2 on the next line is out of range.
  EXPECT_EQ(png.Chunks().FindChunk<TKWOPNGChunkPLTE>()->GetPaletteItem(1), 0x00BAE400u);  // 128, 200, 0 -> 186, 228, 0
  EXPECT_THROW(png.Chunks().FindChunk<TKWOPNGChunkPLTE>()->GetPaletteItem(2), EKWOPNGError);
  // 254 and 255 both become 255 on loading, so the way back can give only one of them and 254 is
  // saved as 255. The other five values return unchanged.
  EXPECT_EQ(ChunkData(Save(png), "PLTE"), (Bytes{1, 64, 255, 128, 200, 0}));
}

TEST(PngLoad, AcceptsAnEmptyPalette) {
  TKWOPNGObject png;
  // The one pixel has index 0, though the palette has no entry for it; loading accepts that, and
  // only asking for the entry throws.
  Load(png, PngFile({Ihdr(1, 1, 8, 3), Chunk("PLTE", {}), Chunk("IDAT", ZlibCompress(Bytes{0, 0})),
                     Chunk("IEND", {})}));
  EXPECT_EQ(png.Chunks().FindChunk<TKWOPNGChunkPLTE>()->Count, 0);
  EXPECT_THROW(png.Chunks().FindChunk<TKWOPNGChunkPLTE>()->GetPaletteItem(0), EKWOPNGError);
  EXPECT_EQ(ChunkData(Save(png), "PLTE"), Bytes{});
}

// ---------------------------------------------------------------------------------------------
// Gamma, transparency and the fixed-length chunks on load
// ---------------------------------------------------------------------------------------------

TEST(PngLoad, BuildsTheGammaTablesFromGama) {
  // The expected numbers follow 255 * (i / 255) ^ (1 / (2.2 * gAMA / 100000)), rounded. For 45455
  // the exponent is practically 1, so the table changes nothing; for 100000 it is 1 / 2.2, which
  // turns 128 into 186. A gAMA of 0 has no usable exponent and leaves the table as identity.
  const struct {
    std::uint32_t value;
    std::uint8_t at1, at128, at254;
  } cases[] = {{0, 1, 128, 254}, {45455, 1, 128, 254}, {100000, 21, 186, 255}};
  for (const auto& c : cases) {
    TKWOPNGObject png;
    Load(png, grayFile({Chunk("gAMA", Be32(c.value))}));
    EXPECT_EQ(png.GammaTable()[1], c.at1) << c.value;
    EXPECT_EQ(png.GammaTable()[128], c.at128) << c.value;
    EXPECT_EQ(png.GammaTable()[254], c.at254) << c.value;
    EXPECT_EQ(png.GammaIsIdentity(), c.value != 100000) << c.value;
  }
  // A gAMA of another length than 4 bytes changes nothing.
  TKWOPNGObject png;
  // These are the first three bytes of 100000 (0x000186A0), a value that would change the table if
  // its fourth byte were present.
  Load(png, grayFile({Chunk("gAMA", Bytes{0, 1, 0x86})}));
  EXPECT_TRUE(png.GammaIsIdentity());
}

TEST(PngLoad, ReadsFixedLengthChunksOnlyAtTheirLength) {
  TKWOPNGObject png;
  // The full lengths are 9 bytes for pHYs (4 + 4 + 1) and 7 for tIME (2 for the year, then five
  // single bytes).
  Load(png, grayFile({Chunk("pHYs", Bytes{0, 0, 0, 7, 0, 0, 0, 9, 1}), Chunk("tIME", Bytes{7, 0xE8, 1, 2, 3, 4, 5})}));
  EXPECT_EQ(png.Chunks().FindChunk<TKWOPNGChunkpHYs>()->PPUnitY, 9u);
  EXPECT_EQ(png.Chunks().FindChunk<TKWOPNGChunktIME>()->Year, 2024);
  TKWOPNGObject shortOnes;
  // Each is one byte short. The chunks still join the list, but their fields stay at zero instead
  // of being filled from part of the data.
  Load(shortOnes, grayFile({Chunk("pHYs", Bytes(8, 1)), Chunk("tIME", Bytes(6, 1))}));
  EXPECT_EQ(shortOnes.Chunks().FindChunk<TKWOPNGChunkpHYs>()->PPUnitX, 0u);
  EXPECT_EQ(shortOnes.Chunks().FindChunk<TKWOPNGChunktIME>()->Year, 0);
}

TEST(PngLoad, TellsBitTransparencyFromTRns) {
  // For a palette the flag needs exactly one entry of 0 with the others at 255: {255, 0, 255} and
  // {0} qualify, while two zeros, a value in between, or no zero at all do not. Grey and RGB name
  // their one transparent colour directly, so their chunks set it.
  const struct {
    int colorType;
    Bytes trns;
    bool bit;
  } cases[] = {
      {0, {0, 5}, true},
      {2, {0, 1, 0, 2, 0, 3}, true},
      {3, {255, 0, 255}, true},  // one colour fully transparent: a colour key
      {3, {0}, true},
      // One entry half transparent is drawn with its alpha, not as a colour key that would make
      // the first colour of alpha 0 (or black, when none is 0) vanish and show that entry opaque.
      {3, {255, 128}, false},
      {3, {0, 0}, false},
      {3, {255, 255}, false},
      {3, {}, false},
      {4, {0, 5}, false},  // grey with alpha: not changed
  };
  for (const auto& c : cases) {
    const int depth = 8;
    // Samples per pixel: 3 for RGB, 2 for grey with alpha, otherwise 1. At depth 8 the single row
    // is then the filter byte plus that many bytes.
    const int samples = c.colorType == 2 ? 3 : c.colorType == 4 ? 2 : 1;
    TKWOPNGObject png;
    // The three-entry palette goes into each file, whatever its colour type, so that the longest
    // palette case has an entry for each of its tRNS bytes.
    Load(png, PngFile({Ihdr(1, 1, depth, c.colorType), Chunk("PLTE", Bytes(9, 0)), Chunk("tRNS", c.trns),
                       Chunk("IDAT", ZlibCompress(Bytes(1 + samples, 0))), Chunk("IEND", {})}));
    const auto* trns = png.Chunks().FindChunk<TKWOPNGChunktRNS>();
    EXPECT_EQ(trns->BitTransparency, c.bit) << c.colorType << " " << c.trns.size();
    // The slot just past the bytes read must be 255, so palette entries that tRNS does not mention
    // stay opaque.
    EXPECT_EQ(trns->PaletteValues[c.trns.size()], 255);
  }
}

// ---------------------------------------------------------------------------------------------
// Text chunks
// ---------------------------------------------------------------------------------------------

TEST(PngText, ReadsTextChunksWhateverTheirSeparators) {
  // 9 MiB of one repeated letter compresses to a small chunk, so only the inflated size can trip
  // the limit tested at the end.
  Bytes bomb = bytesOf("Big") + Bytes{0, 0} + ZlibCompress(Bytes(9u << 20, 'a'), 9);
  // A broken text chunk never fails the load in these cases: the keyword is kept where it could be
  // read, and the text is left empty.
  const struct {
    const char* what;
    Bytes chunk;
    const char* keyword;
    std::string text;
  } cases[] = {
      {"tEXt", Chunk("tEXt", bytesOf("Title") + Bytes{0} + bytesOf("Hello")), "Title", "Hello"},
      {"tEXt without separator", Chunk("tEXt", bytesOf("Title")), "Title", ""},
      {"tEXt of 2 bytes", Chunk("tEXt", bytesOf("ab")), "", ""},
      {"zTXt", Chunk("zTXt", bytesOf("Note") + Bytes{0, 0} + ZlibCompress(bytesOf("packed"))), "Note", "packed"},
      {"zTXt with the separator last", Chunk("zTXt", bytesOf("Note") + Bytes{0}), "Note", ""},
      {"zTXt without compressed text", Chunk("zTXt", bytesOf("Note") + Bytes{0, 0}), "Note", ""},
      {"zTXt with bad data", Chunk("zTXt", bytesOf("Note") + Bytes{0, 0, 0x78, 0x9C, 0xFF, 0xFF}), "Note", ""},
      {"zTXt cut short", Chunk("zTXt", bytesOf("Note") + Bytes{0, 0} + [] {
                           Bytes z = ZlibCompress(bytesOf("packed text"));
                           // The last 4 bytes of a zlib stream are its checksum, so cutting 5 also
                           // takes a byte of the compressed data itself.
                           z.resize(z.size() - 5);
                           return z;
                         }()),
       "Note", ""},
      {"zTXt with a dictionary", Chunk("zTXt", bytesOf("Note") + Bytes{0, 0, 0x78, 0x20, 0, 0, 0, 1}), "Note", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TKWOPNGObject png;
    Load(png, grayFile({c.chunk}));
    // Item 1 is the chunk under test, right behind the header. The cast accepts zTXt as well as
    // tEXt and gives null for a chunk of an unrelated class.
    const auto* text = dynamic_cast<TKWOPNGChunkTEXT*>(png.Chunks().GetItem(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Keyword, c.keyword);
    EXPECT_EQ(text->Text.Bytes(), c.text);
  }
  // The zTXt texts of one load share a budget: the second 9 MiB text is past it.
  TKWOPNGObject png;
  // One such text fits the budget and two, 18 MiB together, do not. The load still succeeds and
  // the second chunk stays in the list with an empty text.
  Load(png, grayFile({Chunk("zTXt", bomb), Chunk("zTXt", bomb)}));
  EXPECT_EQ(static_cast<TKWOPNGChunkzTXT*>(png.Chunks().GetItem(1))->Text.Length(), 9 << 20);
  EXPECT_EQ(static_cast<TKWOPNGChunkzTXT*>(png.Chunks().GetItem(2))->Text.Length(), 0);
}

TEST(PngText, WritesOnlyKeywordsPngAllows) {
  // A keyword is written when it has 1 to 79 bytes and no NUL inside. The case with a NUL passes
  // its length of 3 explicitly, since the literal alone would end at "a".
  const struct {
    AnsiString keyword;
    bool written;
  } cases[] = {{"", false},
               {AnsiString::StringOfChar('k', 80), false},
               {AnsiString(std::string("a\0b", 3)), false},
               {AnsiString::StringOfChar('k', 79), true},
               {"Title", true}};
  for (const auto& c : cases) {
    TKWOPNGObject png(0, 8, 1, 1);
    // Adding accepts any of these keywords. The rule applies on saving, where a chunk with a
    // refused keyword is left out and the rest of the file is still written.
    png.AddtEXt(c.keyword, "text");
    png.AddzTXt(c.keyword, "text");
    const std::vector<std::string> names = fileChunkNames(Save(png));
    const bool text = std::find(names.begin(), names.end(), "tEXt") != names.end();
    const bool ztext = std::find(names.begin(), names.end(), "zTXt") != names.end();
    EXPECT_EQ(text, c.written) << c.keyword.Length();
    EXPECT_EQ(ztext, c.written) << c.keyword.Length();
  }
}

// ---------------------------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------------------------

TEST(PngAssign, CopiesEveryChunkAndTheHeldImage) {
  TKWOPNGObject source;
  Load(source, SuiteBytes("tbyn3p08"));
  // Added after loading, so the copy has to carry a chunk made in memory as well as those read
  // from the file.
  source.AddtEXt("Title", "copy");
  TKWOPNGObject copy;
  copy.AssignPNG(&source);
  EXPECT_EQ(ChunkNames(copy), ChunkNames(source));
  EXPECT_EQ(HeldRgba(copy), HeldRgba(source));
  EXPECT_EQ(Save(copy), Save(source));

  // Created on the stack with the picture as its argument but not added to its list, so it is
  // freed at the end of the test. Assigning between different chunk classes must throw, in both
  // directions.
  TKWOPNGChunkPLTE palette(&copy);
  EXPECT_THROW(copy.Header()->Assign(&palette), EKWOPNGError);
  TKWOPNGChunkgAMA gamma(&copy);
  EXPECT_THROW(gamma.Assign(&palette), EKWOPNGError);
  EXPECT_THROW(palette.Assign(&gamma), EKWOPNGError);
}

TEST(PngAssign, AGamaOfAnotherLengthIsCopiedAndSavedAsItWasRead) {
  // Lengths of 3, 0, 5 and 4 bytes. The five-byte one begins with a valid value, which shows that
  // the length decides and not whether four bytes could be read.
  for (const Bytes& data : {Bytes{0, 1, 0x86}, Bytes{}, Bytes{0, 0, 0xB1, 0x8F, 7}, Bytes{0, 0, 0xB1, 0x8F}}) {
    TKWOPNGObject source;
    Load(source, grayFile({Chunk("gAMA", data)}));
    TKWOPNGObject copy;
    copy.AssignPNG(&source);
    const Bytes saved = Save(source);
    EXPECT_EQ(ChunkData(saved, "gAMA"), data);
    EXPECT_EQ(Save(copy), saved) << data.size();
    // Four bytes give 0x0000B18F = 45455; with another length GetValue answers 1, although the
    // original bytes are kept for saving and copying.
    const std::uint32_t value = data.size() == 4 ? 45455 : 1;
    EXPECT_EQ(copy.Chunks().FindChunk<TKWOPNGChunkgAMA>()->GetValue(), value);
    EXPECT_EQ(source.Chunks().FindChunk<TKWOPNGChunkgAMA>()->GetValue(), value);
  }
}

}  // namespace
