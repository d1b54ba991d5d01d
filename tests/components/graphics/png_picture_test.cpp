// The PNG picture's portable operations: creation, pixels, transparency, alpha, pixel information,
// resizing, rotation, rectangle copies, and the blend core of partial transparency against the
// held RGBA of every PngSuite image.
#include "tests/components/graphics/PngTestSupport.h"

#include "tests/classlib/core/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A w x h RGB-alpha picture whose pixel (x, y) is colour (x, y, 9) with alpha 10 x + y.
TKWOPNGObject* rgbaPicture(int w, int h) {
  auto* png = new TKWOPNGObject(COLOR_RGBALPHA, 8, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      png->SetPixels(x, y, static_cast<TColor>(x | (y << 8) | (9 << 16)));
      png->AlphaScanline(y)[x] = static_cast<std::uint8_t>(10 * x + y);
    }
  return png;
}

TEST(PngPicture, Create) {
  EXPECT_THROW(TKWOPNGObject(2, 4, 10, 10), EKWOPNGInvalidSpec);
  EXPECT_THROW(TKWOPNGObject(6, 8, 0, 10), EKWOPNGInvalidSpec);
  TKWOPNGObject grey(0, 2, 10, 10);
  EXPECT_EQ(grey.Header()->IHDRData.BitDepth, 4);
  TKWOPNGObject rgba(6, 8, 1, 1);
  EXPECT_EQ(ChunkNames(rgba), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(rgba.TransparencyMode(), ptmPartial);
  TKWOPNGObject empty;
  EXPECT_EQ(empty.TransparencyMode(), ptmNone);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Width(), 0);
}

TEST(PngPicture, PixelsOfEachColourType) {
  TKWOPNGObject rgb(COLOR_RGB, 8, 3, 2);
  rgb.SetPixels(1, 1, 0x123456);
  EXPECT_EQ(rgb.GetPixels(1, 1), 0x123456);
  EXPECT_EQ(rgb.GetPixels(-1, 0), 0);
  EXPECT_EQ(rgb.GetPixels(3, 0), 0);
  rgb.SetPixels(3, 0, 0xFFFFFF);  // outside: nothing
  rgb.SetPixels(0, -1, 0xFFFFFF);
  EXPECT_EQ(rgb.GetPixels(0, 0), 0);

  TKWOPNGObject grey(COLOR_GRAYSCALEALPHA, 8, 2, 1);
  grey.SetPixels(0, 0, 0x00FF80);  // the red byte
  EXPECT_EQ(grey.GetPixels(0, 0), 0x808080);

  // Grey below 8 bits: the nearest of the 2^depth greys, widened back to 8 bits.
  TKWOPNGObject bits(COLOR_GRAYSCALE, 2, 4, 1);
  bits.SetPixels(2, 0, 0xA0A0A0);
  EXPECT_EQ(bits.GetPixels(2, 0), 0x999999);  // a 2-bit request makes a 4-bit image
  EXPECT_EQ(bits.GetPixels(1, 0), 0);

  // A palette image: the nearest entry, its index within the sample's bits.
  TKWOPNGObject palette(COLOR_PALETTE, 1, 8, 1);
  palette.SetPalette({{0, 0, 0, 0}, {255, 0, 0, 0}});
  palette.SetPixels(3, 0, 0x0000F0);
  EXPECT_EQ(palette.GetPixels(3, 0), 0x0000FF);
  EXPECT_EQ(palette.Scanline(0)[0], 0x10);
}

// A loaded 2-bit image is held at 4 bits: its pixels are read at the held bit count.
TEST(PngPicture, PixelsOfHeldTwoBitImages) {
  TKWOPNGObject png;
  Load(png, SuiteBytes("basn0g02"));
  const Bytes rgba = HeldRgba(png);
  for (int x = 0; x < png.Width(); ++x) {
    const TColor c = png.GetPixels(x, 5);
    const std::uint8_t* e = &rgba[(5 * png.Width() + x) * 4];
    EXPECT_EQ(c, e[0] | (e[1] << 8) | (e[2] << 16)) << x;
  }
}

// Palette colours carry their gamma from the palette's reading: no second gamma.
TEST(PngPicture, PalettePixelsKeepOneGamma) {
  TKWOPNGObject png;
  Load(png, SuiteBytes("g03n3p04"));
  ASSERT_FALSE(png.GammaIsIdentity());
  const Bytes rgba = HeldRgba(png);
  for (int x = 0; x < png.Width(); ++x) {
    const std::uint8_t* e = &rgba[x * 4];
    EXPECT_EQ(png.GetPixels(x, 0), e[0] | (e[1] << 8) | (e[2] << 16)) << x;
  }
}

TEST(PngPicture, TransparencyModes) {
  const struct {
    const char* name;
    TKWOPNGTransparencyMode mode;
  } cases[] = {{"basn2c08", ptmNone}, {"tbrn2c08", ptmBit},     {"tbbn0g04", ptmBit},     {"tp0n3p08", ptmNone},
               {"tbbn3p08", ptmBit},  {"tm3n3p02", ptmPartial}, {"basn6a08", ptmPartial}, {"basn4a08", ptmPartial}};
  for (const auto& c : cases) {
    TKWOPNGObject png;
    Load(png, SuiteBytes(c.name));
    EXPECT_EQ(png.TransparencyMode(), c.mode) << c.name;
  }
}

TEST(PngPicture, TransparentColorGetter) {
  // Grey and RGB keys at every depth, 16 bits included (their held high bytes): the colour of the
  // pixels the held RGBA makes transparent.
  for (const char* name : {"tbwn0g16", "tbbn0g04", "tbrn2c08", "tbbn2c16", "tbgn2c16"}) {
    TKWOPNGObject png;
    Load(png, SuiteBytes(name));
    const Bytes rgba = HeldRgba(png);
    int keyed = 0;
    for (int y = 0; y < png.Height(); ++y)
      for (int x = 0; x < png.Width(); ++x)
        if (rgba[(static_cast<std::size_t>(y) * png.Width() + x) * 4 + 3] == 0) {
          ++keyed;
          ASSERT_EQ(png.GetPixels(x, y), png.TransparentColor()) << name;
        }
    EXPECT_GT(keyed, 0) << name;
  }

  // A tRNS chunk with too little data gives 0, and no read past it.
  TKWOPNGObject rgb(COLOR_RGB, 8, 2, 2);
  auto* trns = rgb.Chunks().Add<TKWOPNGChunktRNS>();
  trns->ResizeData(3);
  EXPECT_EQ(rgb.TransparentColor(), 0);
  rgb.Chunks().RemoveChunk(trns);
  EXPECT_EQ(rgb.TransparentColor(), 0);
  EXPECT_EQ(rgb.TransparencyMode(), ptmNone);
}

TEST(PngPicture, TransparentColorSetter) {
  TKWOPNGObject rgba(COLOR_RGBALPHA, 8, 2, 2);
  EXPECT_THROW(rgba.SetTransparentColor(0xFF), EKWOPNGCannotChangeTransparent);
  TKWOPNGObject empty;
  empty.SetTransparentColor(0xFF);  // no header: nothing
  EXPECT_TRUE(empty.Empty());

  // RGB at 16 bits: the values as v << 8, as the image is written.
  TKWOPNGObject rgb16(COLOR_RGB, 16, 2, 2);
  rgb16.SetTransparentColor(0x0A0B0C);
  const auto* trns = rgb16.Chunks().FindChunk<TKWOPNGChunktRNS>();
  ASSERT_NE(trns, nullptr);
  EXPECT_EQ(Bytes(trns->Data(), trns->Data() + trns->DataSize()), (Bytes{0x0C, 0, 0x0B, 0, 0x0A, 0}));
  EXPECT_EQ(rgb16.TransparentColor(), 0x0A0B0C);
  EXPECT_EQ(rgb16.TransparencyMode(), ptmBit);

  // Grey at 4 bits: the sample of the nearest grey.
  TKWOPNGObject grey(COLOR_GRAYSCALE, 4, 2, 2);
  grey.SetTransparentColor(0x333333);
  trns = grey.Chunks().FindChunk<TKWOPNGChunktRNS>();
  EXPECT_EQ(Bytes(trns->Data(), trns->Data() + 2), (Bytes{0, 3}));
  EXPECT_EQ(grey.TransparentColor(), 0x333333);

  // A palette: the found entry becomes transparent, every entry before it opaque.
  TKWOPNGObject palette(COLOR_PALETTE, 2, 2, 2);
  palette.SetPalette({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 0}});
  palette.SetTransparentColor(0x030303);
  trns = palette.Chunks().FindChunk<TKWOPNGChunktRNS>();
  EXPECT_EQ(Bytes(trns->Data(), trns->Data() + trns->DataSize()), (Bytes{255, 255, 0}));
  EXPECT_EQ(palette.TransparentColor(), 0x030303);
  // No entry of that colour: nothing changes.
  TKWOPNGObject other(COLOR_PALETTE, 1, 2, 2);
  other.SetTransparentColor(0x123456);
  EXPECT_EQ(other.Chunks().FindChunk<TKWOPNGChunktRNS>(), nullptr);
  palette.SetTransparentColor(0x123456);
  EXPECT_EQ(palette.TransparentColor(), 0x030303);

  // Written and read back.
  TKWOPNGObject back;
  Load(back, Save(palette));
  EXPECT_EQ(back.TransparentColor(), 0x030303);
}

TEST(PngPicture, RemoveTransparencyAndCreateAlpha) {
  TKWOPNGObject rgba(COLOR_RGBALPHA, 8, 2, 2);
  rgba.SetPixels(1, 1, 0x010203);
  rgba.RemoveTransparency();
  EXPECT_EQ(rgba.Header()->IHDRData.ColorType, COLOR_RGB);
  EXPECT_EQ(rgba.AlphaScanline(0), nullptr);
  EXPECT_EQ(rgba.GetPixels(1, 1), 0x010203);
  TKWOPNGObject back;
  Load(back, Save(rgba));
  EXPECT_EQ(back.GetPixels(1, 1), 0x010203);

  rgba.CreateAlpha();
  EXPECT_EQ(rgba.Header()->IHDRData.ColorType, COLOR_RGBALPHA);
  EXPECT_EQ(rgba.AlphaScanline(1)[1], 255);

  // Grey below 8 bits is widened to the 256-level ramp.
  TKWOPNGObject grey(COLOR_GRAYSCALE, 2, 3, 1);
  grey.SetPixels(1, 0, 0xFFFFFF);
  grey.CreateAlpha();
  EXPECT_EQ(grey.Header()->IHDRData.ColorType, COLOR_GRAYSCALEALPHA);
  EXPECT_EQ(grey.Header()->IHDRData.BitDepth, 8);
  EXPECT_EQ(grey.GetPixels(1, 0), 0xFFFFFF);
  EXPECT_EQ(grey.GetPixels(0, 0), 0);
  Load(back, Save(grey));
  EXPECT_EQ(back.GetPixels(1, 0), 0xFFFFFF);

  TKWOPNGObject palette(COLOR_PALETTE, 4, 2, 2);
  palette.CreateAlpha();
  const auto* trns = palette.Chunks().FindChunk<TKWOPNGChunktRNS>();
  ASSERT_NE(trns, nullptr);
  EXPECT_EQ(trns->DataSize(), 16u);
  EXPECT_FALSE(trns->BitTransparency);
  EXPECT_EQ(palette.TransparencyMode(), ptmPartial);
  palette.RemoveTransparency();
  EXPECT_EQ(palette.TransparencyMode(), ptmNone);
}

TEST(PngPicture, PixelInformationSize) {
  TKWOPNGObject png(COLOR_RGB, 8, 100, 50);
  EXPECT_FALSE(png.HasPixelInformation());
  const double screen = 96 / 0.0254;
  EXPECT_EQ(png.PixelInformationSize(screen, screen).cx, 100);
  TKWOPNGChunkpHYs* phys = png.PixelInformation();
  EXPECT_TRUE(png.HasPixelInformation());
  EXPECT_EQ(phys->UnitType, utMeter);
  phys->PPUnitX = static_cast<std::uint32_t>(2 * screen);
  phys->PPUnitY = static_cast<std::uint32_t>(screen / 2);
  const TSize size = png.PixelInformationSize(screen, screen);
  EXPECT_EQ(size.cx, 50);
  EXPECT_EQ(size.cy, 100);
  // A density of 0, or an unknown unit, gives the image's own size.
  phys->PPUnitX = 0;
  EXPECT_EQ(png.PixelInformationSize(screen, screen).cx, 100);
  phys->PPUnitX = 1000;
  phys->UnitType = utUnknown;
  EXPECT_EQ(png.PixelInformationSize(screen, screen).cx, 100);
}

TEST(PngPicture, Resize) {
  std::unique_ptr<TKWOPNGObject> png(rgbaPicture(3, 2));
  EXPECT_THROW(png->Resize(0, 5), EKWOPNGInvalidNewSize);
  EXPECT_THROW(png->Resize(70000, 1), EKWOPNGInvalidNewSize);
  EXPECT_THROW(png->Resize(60000, 60000), EKWOPNGOutMemory);
  EXPECT_EQ(png->GetPixels(2, 1), 0x090102);  // unchanged
  png->Resize(5, 4);
  EXPECT_EQ(png->Width(), 5);
  EXPECT_EQ(png->Height(), 4);
  EXPECT_EQ(png->GetPixels(2, 1), 0x090102);
  EXPECT_EQ(png->AlphaScanline(1)[2], 21);
  EXPECT_EQ(png->GetPixels(4, 3), 0);
  EXPECT_EQ(png->AlphaScanline(3)[4], 255);
  png->Resize(1, 1);
  EXPECT_EQ(png->GetPixels(0, 0), 0x090000);
  TKWOPNGObject back;
  Load(back, Save(*png));
  EXPECT_EQ(back.Width(), 1);

  TKWOPNGObject palette;
  Load(palette, SuiteBytes("basn3p04"));
  const TColor corner = palette.GetPixels(0, 0);
  palette.Resize(40, 8);
  EXPECT_EQ(palette.GetPixels(0, 0), corner);  // the palette kept
}

// Rotation writes into a picture of the rotated bounds: nothing outside it.
TEST(PngPicture, Rotate) {
  std::unique_ptr<TKWOPNGObject> png(rgbaPicture(7, 3));
  TPoint centre;
  png->Rotate(std::numbers::pi / 2, TPoint(3, 1), centre);
  EXPECT_EQ(png->Width(), 3);
  EXPECT_EQ(png->Height(), 7);
  png->Rotate(std::numbers::pi / 4, TPoint(1, 3), centre);
  EXPECT_EQ(png->Width(), 7);
  EXPECT_EQ(png->Height(), 7);
  // A corner outside the rotated image is black and transparent.
  EXPECT_EQ(png->GetPixels(0, 0), 0);
  EXPECT_EQ(png->AlphaScanline(0)[0], 0);
  // Other colour types are left alone.
  TKWOPNGObject rgb(COLOR_RGB, 8, 7, 3);
  rgb.Rotate(std::numbers::pi / 2, TPoint(3, 1), centre);
  EXPECT_EQ(rgb.Width(), 7);
}

TEST(PngPicture, CopyRect) {
  std::unique_ptr<TKWOPNGObject> from(rgbaPicture(6, 4));
  TKWOPNGObject to(COLOR_RGBALPHA, 8, 5, 5);
  from->CopyRect(TRect(1, 1, 4, 3), &to, TRect(2, 3, 5, 5));
  EXPECT_EQ(to.GetPixels(2, 3), from->GetPixels(1, 1));
  EXPECT_EQ(to.GetPixels(4, 4), from->GetPixels(3, 2));
  EXPECT_EQ(to.AlphaScanline(4)[4], from->AlphaScanline(2)[3]);
  EXPECT_EQ(to.GetPixels(1, 3), 0);
  // Checked: both rectangles, left edges included, and the held bit counts.
  EXPECT_THROW(from->CopyRect(TRect(-1, 0, 2, 2), &to, TRect(0, 0, 3, 2)), EKWOPNGInvalidSourceSize);
  EXPECT_THROW(from->CopyRect(TRect(0, 0, 6, 4), &to, TRect(0, 0, 6, 4)), EKWOPNGInvalidSourceSize);
  EXPECT_THROW(from->CopyRect(TRect(0, 0, 3, 3), &to, TRect(3, 0, 6, 3)), EKWOPNGInvalidSourceSize);
  TKWOPNGObject grey(COLOR_GRAYSCALE, 8, 6, 4);
  EXPECT_THROW(from->CopyRect(TRect(0, 0, 2, 2), &grey, TRect(0, 0, 2, 2)), EKWOPNGDifferentBitDepth);
  // 24-bit RGB and RGB-alpha share a bit count: the colours go, no alpha plane is touched.
  TKWOPNGObject rgb(COLOR_RGB, 8, 6, 4);
  from->CopyRect(TRect(0, 0, 6, 4), &rgb, TRect(0, 0, 6, 4));
  EXPECT_EQ(rgb.GetPixels(5, 3), from->GetPixels(5, 3));
  // Packed samples keep their places whatever the left edges.
  TKWOPNGObject a(COLOR_PALETTE, 1, 16, 1), b(COLOR_PALETTE, 1, 16, 1);
  a.Scanline(0)[0] = 0xA5;
  a.CopyRect(TRect(1, 0, 7, 1), &b, TRect(3, 0, 9, 1));
  EXPECT_EQ(b.Scanline(0)[0], 0x09);
  EXPECT_EQ(b.Scanline(0)[1], 0x00);
}

TEST(PngPicture, MaskRect) {
  std::unique_ptr<TKWOPNGObject> from(rgbaPicture(6, 4));
  TKWOPNGObject mask(COLOR_GRAYSCALEALPHA, 8, 3, 2);
  from->MaskRect(TRect(2, 0, 5, 2), &mask);
  EXPECT_EQ(mask.AlphaScanline(1)[0], from->AlphaScanline(1)[2]);
  EXPECT_THROW(from->MaskRect(TRect(4, 0, 7, 2), &mask), EKWOPNGInvalidSourceSize);
  EXPECT_THROW(from->MaskRect(TRect(-1, 0, 2, 2), &mask), EKWOPNGInvalidSourceSize);
  TKWOPNGObject rgb(COLOR_RGB, 8, 3, 2);
  EXPECT_THROW(from->MaskRect(TRect(0, 0, 3, 2), &rgb), EKWOPNGDifferentBitDepth);
  TKWOPNGObject big(COLOR_RGBALPHA, 8, 7, 2);
  EXPECT_THROW(from->MaskRect(TRect(0, 0, 7, 2), &big), EKWOPNGInvalidSourceSize);
  // A picture without alpha gives no alpha rows.
  TKWOPNGObject opaque(COLOR_RGB, 8, 6, 4);
  mask.AlphaScanline(0)[0] = 7;
  opaque.MaskRect(TRect(0, 0, 3, 2), &mask);
  EXPECT_EQ(mask.AlphaScanline(0)[0], 7);
}

TEST(PngPicture, Files) {
  TempDir dir;
  std::unique_ptr<TKWOPNGObject> png(rgbaPicture(4, 3));
  png->SaveToFile(UnicodeString(dir.File("p.png")));
  TKWOPNGObject back;
  back.LoadFromFile(UnicodeString(dir.File("p.png")));
  EXPECT_EQ(HeldRgba(back), HeldRgba(*png));
  EXPECT_THROW(back.LoadFromFile(UnicodeString(dir.File("missing.png"))), EFOpenError);
}

// ---- The blend core ----

TEST(PngBlend, AlphaHalfOverBlack) {
  TKWOPNGObject png(COLOR_RGBALPHA, 8, 1, 1);
  png.SetPixels(0, 0, 0xFFFFFF);
  png.AlphaScanline(0)[0] = 128;
  std::uint8_t pixel[4] = {0, 0, 0, 0};
  png.BlendPartial(pixel, 4, 1, 1);
  EXPECT_EQ(pixel[0], 128);
  EXPECT_EQ(pixel[2], 128);
  EXPECT_EQ(pixel[3], 128);  // 255 - (127 x 255 + 255) / 256
}

// Every PngSuite image that draws with partial transparency, over black and over white, against
// the held RGBA the codec tests check.
TEST(PngBlend, SuiteOverBlackAndWhite) {
  int drawn = 0;
  for (const std::string& name : ValidSuiteNames()) {
    TKWOPNGObject png;
    Load(png, SuiteBytes(name));
    if (png.TransparencyMode() != ptmPartial) continue;
    ++drawn;
    const Bytes rgba = HeldRgba(png);
    const int w = png.Width(), h = png.Height();
    for (std::uint8_t background : {0, 255}) {
      std::vector<std::uint8_t> buffer(static_cast<std::size_t>(w) * h * 4, background);
      png.BlendPartial(buffer.data(), 4 * w, w, h);
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
        const std::uint8_t* e = &rgba[4 * i];
        const std::uint8_t* d = &buffer[4 * i];
        ASSERT_EQ(d[2], BlendOver(e[0], e[3], background)) << name << " pixel " << i;
        ASSERT_EQ(d[1], BlendOver(e[1], e[3], background)) << name << " pixel " << i;
        ASSERT_EQ(d[0], BlendOver(e[2], e[3], background)) << name << " pixel " << i;
      }
    }
  }
  EXPECT_GT(drawn, 10);
}

// Stretching takes source pixel (x W / width, y H / height); a reversed or empty size draws nothing.
TEST(PngBlend, Stretch) {
  std::unique_ptr<TKWOPNGObject> png(rgbaPicture(2, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) png->AlphaScanline(y)[x] = 255;
  std::vector<std::uint8_t> buffer(5 * 3 * 4, 0);
  png->BlendPartial(buffer.data(), 5 * 4, 5, 3);
  const auto red = [&](int x, int y) { return buffer[(y * 5 + x) * 4 + 2]; };
  const auto green = [&](int x, int y) { return buffer[(y * 5 + x) * 4 + 1]; };
  EXPECT_EQ(red(2, 0), 0);    // 2 x 2 / 5 = 0
  EXPECT_EQ(red(3, 0), 1);    // 3 x 2 / 5 = 1
  EXPECT_EQ(green(0, 1), 0);  // 1 x 2 / 3 = 0
  EXPECT_EQ(green(0, 2), 1);
  png->BlendPartial(buffer.data(), 0, 0, 3);
  png->BlendPartial(nullptr, 4, 1, 1);
}

}  // namespace
