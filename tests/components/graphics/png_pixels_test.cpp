// The PNG pixel pipeline: the held image of every PngSuite file, image data across chunks and
// its ends, the filters written, Adam7, and round trips of every form the codec writes.
#include "tests/components/graphics/PngTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

std::uint8_t rampPlusOne(int x, int y) { return static_cast<std::uint8_t>(x * 40 + y * 7 + 1); }
std::uint8_t noise(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<std::uint8_t>(h >> 24);
}

std::string hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// The CRC-32 of the held image as RGBA, per valid PngSuite file. The native build checks the
// same decoding against libpng pixel by pixel; these values carry that check to the Windows build.
const std::map<std::string, std::uint32_t>& suiteGolden() {
  static const std::map<std::string, std::uint32_t> golden{
#include "tests/components/graphics/pngsuite_golden.inc"
  };
  return golden;
}

TEST(PngDecode, EverySuiteImageHoldsItsKnownPixels) {
  const auto& golden = suiteGolden();
  for (const std::string& name : ValidSuiteNames()) {
    TKWOPNGObject png;
    Load(png, SuiteBytes(name));
    const auto expected = golden.find(name);
    ASSERT_NE(expected, golden.end()) << name;
    EXPECT_EQ(hex(Crc32(HeldRgba(png))), hex(expected->second)) << name;
  }
}

// 2-bit grey is held at 4 bits as sample x 5, interlaced or not, so that the 16-level rampPlusOne shows
// the exact grey; it is written at depth 4 as it is held.
TEST(PngDecode, HoldsTwoBitGreyAsSampleTimesFive) {
  TKWOPNGObject plain, interlaced;
  Load(plain, SuiteBytes("basn0g02"));
  Load(interlaced, SuiteBytes("basi0g02"));
  ASSERT_EQ(plain.Header()->BitCount(), 4);
  std::set<int> nibbles;
  for (int y = 0; y < plain.Height(); ++y) {
    const std::uint8_t* row = plain.Scanline(y);
    EXPECT_TRUE(std::equal(row, row + 16, interlaced.Scanline(y))) << y;
    for (int i = 0; i < 16; ++i) nibbles.insert({row[i] >> 4, row[i] & 15});
  }
  EXPECT_EQ(nibbles, (std::set<int>{0, 5, 10, 15}));
  EXPECT_EQ(plain.Header()->BitmapInfo.bmiColors[15].rgbRed, 255);
  EXPECT_EQ(plain.Header()->BitmapInfo.bmiColors[5].rgbRed, plain.GammaTable()[85]);
  plain.SetFilters({});
  const Bytes saved = Save(plain);
  EXPECT_EQ(ChunkData(saved, "IHDR")[8], 4);
  const Bytes rows = ZlibInflate(ImageData(saved));
  EXPECT_TRUE(std::equal(rows.begin() + 1, rows.begin() + 17, plain.Scanline(0)));
}

TEST(PngDecode, ReadsImageDataAcrossManySmallChunks) {
  const Bytes z = GrayRows(20, 10, noise);
  std::vector<Bytes> chunks{Ihdr(20, 10, 8, 0)};
  for (std::size_t at = 0; at < z.size(); at += 10)
    chunks.push_back(Chunk("IDAT", Bytes(z.begin() + at, z.begin() + std::min(at + 10, z.size()))));
  chunks.push_back(Chunk("IEND", {}));
  TKWOPNGObject pieces, whole;
  Load(pieces, PngFile(chunks));
  Load(whole, PngFile({Ihdr(20, 10, 8, 0), Chunk("IDAT", z), Chunk("IEND", {})}));
  EXPECT_EQ(HeldRgba(pieces), HeldRgba(whole));
  EXPECT_EQ(whole.Scanline(9)[19], noise(19, 9));
}

// A zlib stream that ends before the rows do, followed by more bytes and more IDAT chunks, ends
// decoding (the remaining rows stay 0) and the load goes on to IEND.
TEST(PngDecode, StopsAtTheEndOfTheZlibStreamWhateverFollows) {
  Bytes firstRow{0};
  for (int x = 0; x < 4; ++x) firstRow.push_back(rampPlusOne(x, 0));
  const Bytes z = ZlibCompress(firstRow);
  TKWOPNGObject png;
  Load(png, PngFile({Ihdr(4, 3, 8, 0), Chunk("IDAT", z + Bytes{1, 2, 3, 4, 5}), Chunk("IDAT", Bytes(40, 0xAA)),
                     Chunk("tEXt", Bytes{'k', 0, 'v'}), Chunk("IEND", {})}));
  EXPECT_EQ(png.Scanline(0)[3], rampPlusOne(3, 0));
  EXPECT_EQ(png.Scanline(1)[0], 0);
  EXPECT_EQ(png.Scanline(2)[3], 0);
  EXPECT_NE(png.Chunks().FindChunk<TKWOPNGChunkTEXT>(), nullptr);
}

// The rows end inside an IDAT chunk longer than one input piece whose zlib stream is followed by
// bytes that look like chunks: loading goes on after that chunk's CRC, not from those bytes.
TEST(PngDecode, GoesOnAfterTheChunkWhereTheImageEnded) {
  const Bytes z = GrayRows(300, 300, noise);
  ASSERT_GT(z.size(), 65535u);
  const Bytes decoy = Be32(0) + Bytes{'I', 'E', 'N', 'D'} + Be32(0xAE426082);
  TKWOPNGObject png;
  Load(png, PngFile({Ihdr(300, 300, 8, 0), Chunk("IDAT", z + decoy + decoy), Chunk("tEXt", Bytes{'k', 0, 'v'}),
                     Chunk("IEND", {})}));
  ASSERT_NE(png.Chunks().FindChunk<TKWOPNGChunkTEXT>(), nullptr);
  EXPECT_EQ(png.Chunks().FindChunk<TKWOPNGChunkTEXT>()->Text, "v");
  EXPECT_EQ(png.Scanline(299)[299], noise(299, 299));
}

// A file that ends inside its image data keeps the rows decoded and raises EKWOPNGUnexpectedEnd.
TEST(PngDecode, KeepsTheRowsOfAFileCutInsideItsImageData) {
  const Bytes whole = PngFile({Ihdr(300, 300, 8, 0), Chunk("IDAT", GrayRows(300, 300, noise)), Chunk("IEND", {})});
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  TKWOPNGObject png;
  EXPECT_THROW(Load(png, cut), EKWOPNGUnexpectedEnd);
  EXPECT_EQ(png.Scanline(0)[7], noise(7, 0));
  EXPECT_EQ(png.Scanline(299)[7], 0);
}

TEST(PngDecode, TakesFilterTypesAboveFourAsNoFilter) {
  Bytes raw;
  for (int y = 0; y < 2; ++y) {
    raw.push_back(static_cast<std::uint8_t>(5 + y * 200));
    for (int x = 0; x < 3; ++x) raw.push_back(rampPlusOne(x, y));
  }
  TKWOPNGObject png;
  Load(png, PngFile({Ihdr(3, 2, 8, 0), Chunk("IDAT", ZlibCompress(raw)), Chunk("IEND", {})}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(png.Scanline(y)[x], rampPlusOne(x, y));
}

// Adam7 at every size from 1 x 1 to 9 x 9 in both directions: only the passes with pixels carry
// rows, and the image comes back.
TEST(PngDecode, InterlacesEverySmallSize) {
  for (int w = 1; w <= 9; ++w) {
    for (int h = 1; h <= 9; ++h) {
      TKWOPNGObject png(2, 8, w, h);
      FillPattern(png, static_cast<unsigned>(w * 10 + h));
      png.SetInterlaceMethod(imAdam7);
      const Bytes saved = Save(png);
      std::size_t rows = 0;
      const int passes[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
      for (const auto& p : passes)
        if (w > p[1] && h > p[0]) rows += static_cast<std::size_t>((h - p[0] + p[2] - 1) / p[2]);
      EXPECT_EQ(FilterBytes(saved).size(), rows) << w << "x" << h;
      TKWOPNGObject back;
      Load(back, saved);
      EXPECT_EQ(HeldRgba(back), HeldRgba(png)) << w << "x" << h;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

struct Form {
  int colorType, depth;
};
constexpr Form kForms[] = {{0, 1},  {0, 4}, {0, 8}, {0, 16}, {2, 8},  {2, 16}, {3, 1},
                           {3, 4},  {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

// Every form, interlaced or not, with every kind of filter set: read back, the image is the one
// held, and the rows carry the filter types the set allows.
TEST(PngEncode, RoundTripsEveryFormWithEveryFilterSet) {
  const struct {
    TFilters filters;
    std::set<int> allowed;
  } sets[] = {{TFilters{pfSub}, {1}},
              {TFilters{}, {0}},
              {TFilters{pfNone}, {0}},
              {TFilters{pfUp, pfPaeth}, {0, 2, 4}},
              {TFilters{pfNone, pfSub, pfUp, pfAverage, pfPaeth}, {0, 1, 2, 3, 4}}};
  for (const Form& form : kForms) {
    for (TInterlaceMethod interlace : {imNone, imAdam7}) {
      for (const auto& set : sets) {
        SCOPED_TRACE("colour type " + std::to_string(form.colorType) + " depth " + std::to_string(form.depth) +
                     (interlace ? " Adam7" : "") + " filters " + std::to_string(set.filters.Bits()));
        TKWOPNGObject png(form.colorType, form.depth, 21, 17);
        FillPattern(png, static_cast<unsigned>(form.colorType * 100 + form.depth));
        png.SetInterlaceMethod(interlace);
        png.SetFilters(set.filters);
        const Bytes saved = Save(png);
        TKWOPNGObject back;
        Load(back, saved);
        EXPECT_EQ(back.Header()->IHDRData.InterlaceMethod, interlace);
        EXPECT_EQ(HeldRgba(back), HeldRgba(png));
        for (int y = 0; y < png.Height(); ++y) {
          const int bytes = (png.Width() * png.Header()->BitCount() + 7) / 8;
          ASSERT_TRUE(std::equal(png.Scanline(y), png.Scanline(y) + bytes, back.Scanline(y))) << y;
        }
        std::set<int> used;
        for (int f : FilterBytes(saved)) used.insert(f);
        EXPECT_TRUE(std::includes(set.allowed.begin(), set.allowed.end(), used.begin(), used.end()));
        if (set.allowed.size() == 5 && form.depth >= 8) {
          EXPECT_GE(used.size(), 2u);
        }
      }
    }
  }
}

// The encoder's choice among several filters: a row of equal bytes scores the same under every
// filter and goes out unfiltered; rows shorter than 3 bytes score nothing and go out unfiltered.
TEST(PngEncode, ChoosesNoFilterWhereNoCandidateScoresMore) {
  TKWOPNGObject flat(0, 8, 40, 3);
  for (int y = 0; y < 3; ++y) std::fill(flat.Scanline(y), flat.Scanline(y) + 40, std::uint8_t(90));
  flat.SetFilters({pfNone, pfSub, pfUp, pfAverage, pfPaeth});
  EXPECT_EQ(FilterBytes(Save(flat)), (std::vector<int>{0, 0, 0}));

  TKWOPNGObject narrow(0, 8, 2, 4);
  FillPattern(narrow, 3);
  narrow.SetFilters({pfSub, pfUp});
  EXPECT_EQ(FilterBytes(Save(narrow)), (std::vector<int>{0, 0, 0, 0}));
}

// Incompressible pixels fill IDAT chunks of exactly MaxIdatSize bytes, then one shorter chunk.
TEST(PngEncode, CutsTheImageDataIntoChunksOfMaxIdatSize) {
  TKWOPNGObject png(2, 8, 300, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 900; ++x) png.Scanline(y)[x] = noise(x, y * 3 + x % 3);
  png.SetMaxIdatSize(100);
  EXPECT_EQ(png.MaxIdatSize(), 65535u);
  for (std::uint32_t size : {65535u, 100000u}) {
    png.SetMaxIdatSize(size);
    std::vector<std::size_t> sizes;
    for (const TRawChunk& c : ParseChunks(Save(png)))
      if (c.Name == "IDAT") sizes.push_back(c.Data.size());
    ASSERT_GE(sizes.size(), 2u) << size;
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], size);
    EXPECT_LT(sizes.back(), size);
    EXPECT_GT(sizes.back(), 0u);
  }
}

// 16-bit samples go out as the held byte high and 0 low.
TEST(PngEncode, WritesSixteenBitSamplesWithALowByteOfZero) {
  TKWOPNGObject png;
  Load(png, SuiteBytes("basn6a16"));
  png.SetFilters({});
  const Bytes rows = ZlibInflate(ImageData(Save(png)));
  const std::size_t rowBytes = 1 + 32 * 8;
  ASSERT_EQ(rows.size(), rowBytes * 32);
  for (std::size_t y = 0; y < 32; ++y) {
    const std::uint8_t* row = &rows[y * rowBytes + 1];
    for (int x = 0; x < 32; ++x) {
      for (int s = 0; s < 4; ++s) EXPECT_EQ(row[8 * x + 2 * s + 1], 0);
      EXPECT_EQ(row[8 * x + 6], png.AlphaScanline(static_cast<int>(y))[x]);
    }
  }
}

// Colours go out through the inverse gamma table: saved and loaded again, a gamma image keeps
// its held colours wherever the table keeps them apart.
TEST(PngEncode, WritesColoursThroughTheInverseGamma) {
  TKWOPNGObject png;
  Load(png, SuiteBytes("g10n2c08"));
  ASSERT_FALSE(png.GammaIsIdentity());
  TKWOPNGObject back;
  Load(back, Save(png));
  EXPECT_EQ(HeldRgba(back), HeldRgba(png));
}

}  // namespace
