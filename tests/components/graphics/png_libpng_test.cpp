// The PNG codec against libpng: every valid PngSuite image decodes to the colours libpng gives
// (expanded to 8-bit RGBA, 16-bit samples cut to their high byte, and the picture's gamma table
// applied to libpng's colours), and every file the codec writes reads back in libpng as the
// image the codec holds.
#include "tests/components/graphics/PngTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

namespace {

struct Reader {
  const Bytes* file;
  std::size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->at + count > r->file->size()) png_error(png, "read past the end");
  std::memcpy(out, r->file->data() + r->at, count);
  r->at += count;
}

void quietWarning(png_structp, png_const_charp) {}

struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  Bytes rgba;
  std::string error;
};

// The C library unwinds with longjmp: nothing with a destructor lives between setjmp and it.
bool decodeInto(const Bytes& file, Decoded& d, png_structp png, png_infop info, Reader& reader,
                std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  const int colorType = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(d.width) * 4) png_error(png, "not RGBA");
  d.rgba.resize(static_cast<std::size_t>(d.width) * d.height * 4);
  rows.resize(static_cast<std::size_t>(d.height));
  for (int y = 0; y < d.height; ++y) rows[static_cast<std::size_t>(y)] = &d.rgba[static_cast<std::size_t>(y) * d.width * 4];
  png_read_image(png, rows.data());
  (void)file;
  return true;
}

void errorToText(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

Decoded libpngDecode(const Bytes& file) {
  Decoded d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d.error, errorToText, quietWarning);
  png_infop info = png_create_info_struct(png);
  Reader reader{&file, 0};
  std::vector<png_bytep> rows;
  d.ok = decodeInto(file, d, png, info, reader, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

// libpng's colours through the picture's gamma table, which the codec applies on load.
Bytes withGamma(Bytes rgba, const std::uint8_t* gamma) {
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) rgba[i + c] = gamma[rgba[i + c]];
  return rgba;
}

std::string firstDifference(const Bytes& ours, const Bytes& theirs, int width) {
  int count = 0;
  std::string first;
  for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
    if (ours[i] == theirs[i]) continue;
    if (count++ == 0) {
      const std::size_t pixel = i / 4;
      first = "pixel (" + std::to_string(pixel % width) + "," + std::to_string(pixel / width) + ") channel " +
              std::to_string(i % 4) + ": ours " + std::to_string(ours[i]) + ", libpng " + std::to_string(theirs[i]);
    }
  }
  return count ? std::to_string(count) + " bytes differ, first at " + first : "";
}

TEST(PngLibpng, EveryValidSuiteImageDecodesAsLibpngDecodesIt) {
  for (const std::string& name : ValidSuiteNames()) {
    SCOPED_TRACE(name);
    const Bytes file = SuiteBytes(name);
    TKWOPNGObject png;
    Load(png, file);
    const Decoded reference = libpngDecode(file);
    ASSERT_TRUE(reference.ok) << reference.error;
    ASSERT_EQ(png.Width(), reference.width);
    ASSERT_EQ(png.Height(), reference.height);
    Bytes expected = withGamma(reference.rgba, png.GammaTable());
    // An RGB image holds its colours through the gamma table, and its transparent colour is a
    // key on them: where the table makes two colours one, both are transparent.
    const auto* trns = png.Chunks().FindChunk<TKWOPNGChunktRNS>();
    if (trns && png.Header()->ImageColorType() == COLOR_RGB) {
      const std::uint8_t* d = trns->Data();
      const int hi = png.Header()->ImageBitDepth() == 16 ? 0 : 1;
      const std::uint8_t* gamma = png.GammaTable();
      for (std::size_t i = 0; i < expected.size(); i += 4)
        if (expected[i] == gamma[d[hi]] && expected[i + 1] == gamma[d[2 + hi]] && expected[i + 2] == gamma[d[4 + hi]])
          expected[i + 3] = 0;
    }
    EXPECT_EQ(firstDifference(HeldRgba(png), expected, reference.width), "");
  }
}

// The two files whose only fault is a CRC load here (CRCs are not compared), and libpng refuses
// them; every other corrupt file is refused by both.
TEST(PngLibpng, CorruptSuiteFilesAreRefusedAsLibpngRefusesThemButForTheCrcs) {
  for (const TPngSuiteFile& f : PngSuiteFiles()) {
    if (f.Name[0] != 'x') continue;
    SCOPED_TRACE(f.Name);
    const Bytes file = SuiteBytes(f.Name);
    TKWOPNGObject png;
    bool loaded = true;
    try {
      Load(png, file);
    } catch (const Exception&) {
      loaded = false;
    }
    const bool crcOnly = std::string(f.Name) == "xhdn0g08" || std::string(f.Name) == "xcsn0g01";
    EXPECT_EQ(loaded, crcOnly);
    EXPECT_FALSE(libpngDecode(file).ok);
  }
}

// Every form the codec writes, interlaced or not, with every filter set, reads back in libpng.
TEST(PngLibpng, WrittenFilesReadBackInLibpng) {
  const struct {
    int colorType, depth;
  } forms[] = {{0, 1}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  const TFilters filterSets[] = {TFilters{pfSub}, TFilters{pfNone, pfSub, pfUp, pfAverage, pfPaeth}, TFilters{},
                                 TFilters{pfUp, pfPaeth}};
  for (const auto& form : forms) {
    for (TInterlaceMethod interlace : {imNone, imAdam7}) {
      for (const TFilters& filters : filterSets) {
        SCOPED_TRACE("colour type " + std::to_string(form.colorType) + " depth " + std::to_string(form.depth) +
                     (interlace == imAdam7 ? " Adam7" : "") + " filters " + std::to_string(filters.Bits()));
        TKWOPNGObject png(form.colorType, form.depth, 13, 11);
        if (form.colorType == COLOR_PALETTE) {
          TKWOPNGPalette palette(static_cast<std::size_t>(1) << form.depth);
          for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = TKWOPNGPaletteEntry{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3), 0};
          png.SetPalette(palette);
        }
        FillPattern(png, static_cast<unsigned>(form.colorType * 100 + form.depth));
        png.SetInterlaceMethod(interlace);
        png.SetFilters(filters);
        const Decoded reference = libpngDecode(Save(png));
        ASSERT_TRUE(reference.ok) << reference.error;
        EXPECT_EQ(firstDifference(HeldRgba(png), reference.rgba, reference.width), "");
      }
    }
  }
}

}  // namespace
