// The PNG picture in the Windows build: drawing in its three modes over known backgrounds, the
// canvas on the held image, bitmaps, resources, the clipboard forms and the registration.
#include "tests/components/graphics/PngTestSupport.h"

#include "classlib/core/Resources.h"
#include "classlib/core/WinApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A 32-bit bitmap of w x h filled with colour.
std::unique_ptr<TBitmap> surface(int w, int h, TColor color) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf32bit);
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(color);
  b->Canvas()->FillRect(TRect(0, 0, w, h));
  return b;
}

// Packs one pixel's red, green and blue into a TColor, red in the lowest byte, and drops alpha.
// Rows count from the top: at width 32, pixel (30, 30) starts at byte (30 * 32 + 30) * 4 = 3960.
TColor rgbaColor(const Bytes& rgba, int width, int x, int y) {
  const std::uint8_t* e = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return e[0] | (e[1] << 8) | (e[2] << 16);
}

TEST(PngPictureWindows, DrawsOpaqueImagesAsTheyAre) {
  TKWOPNGObject png;
  Load(png, SuiteBytes("basn3p04"));
  // Stops here if the file has any transparency, since the comparisons below would then not be
  // testing the opaque path.
  ASSERT_EQ(png.TransparencyMode(), ptmNone);
  const Bytes rgba = HeldRgba(png);
  auto target = surface(40, 40, clRed);
  // A 32 x 32 image at (4, 4) on a 40 x 40 surface leaves a red margin of 4 pixels on every side.
  target->Canvas()->Draw(4, 4, &png);
  for (int y = 0; y < 32; y += 3)
    for (int x = 0; x < 32; x += 3)
      ASSERT_EQ(target->Canvas()->Pixels(x + 4, y + 4) & 0xFFFFFF, rgbaColor(rgba, 32, x, y)) << x << "," << y;
  EXPECT_EQ(target->Canvas()->Pixels(2, 2) & 0xFFFFFF, clRed);
  // Stretched: nearest neighbour.
  target->Canvas()->StretchDraw(TRect(0, 0, 16, 16), &png);
  // Halving maps target pixel 15 to source pixel 15 * 32 / 16 = 30, so the result must be exactly
  // that pixel and no mix with its neighbour 31.
  EXPECT_EQ(target->Canvas()->Pixels(15, 15) & 0xFFFFFF, rgbaColor(rgba, 32, 30, 30));
}

TEST(PngPictureWindows, DrawsColourKeysThroughTheirMask) {
  // Counts the pixels expected to show the image. Without it the test would also pass if every
  // pixel were taken as keyed and nothing were drawn.
  int kept = 0;
  for (const char* name : {"tbrn2c08", "tbbn3p08", "tbwn0g16"}) {
    TKWOPNGObject png;
    Load(png, SuiteBytes(name));
    ASSERT_EQ(png.TransparencyMode(), ptmBit) << name;
    const Bytes rgba = HeldRgba(png);
    // A keyed pixel must show whatever lies beneath it, so one background colour would not tell a
    // real mask from a fixed fill.
    for (TColor background : {clBlack, clWhite, TColor(0x123456)}) {
      auto target = surface(32, 32, background);
      png.Draw(target->Canvas(), TRect(0, 0, 32, 32));
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          // The mask is made from the key's colour: pixels of that colour go too (a 16-bit grey
          // image has several held at the key's colour).
          const bool keyed = rgba[(y * 32 + x) * 4 + 3] == 0 || rgbaColor(rgba, 32, x, y) == png.TransparentColor();
          ASSERT_EQ(target->Canvas()->Pixels(x, y) & 0xFFFFFF, keyed ? background : rgbaColor(rgba, 32, x, y))
              << name << " " << x << "," << y;
          kept += !keyed;
        }
    }
  }
  // Nine drawings of 1024 pixels make 9216; more than 4500 of them must have come from the images.
  EXPECT_GT(kept, 3 * 3 * 500);
}

// Partial transparency, over a 32-bit DIB (blended in place) and over a clipped device bitmap
// (through a copy), against the formula on the held RGBA.
TEST(PngPictureWindows, DrawsPartialTransparency) {
  for (const char* name : {"basn6a08", "basn4a16", "tm3n3p02"}) {
    TKWOPNGObject png;
    Load(png, SuiteBytes(name));
    ASSERT_EQ(png.TransparencyMode(), ptmPartial) << name;
    const Bytes rgba = HeldRgba(png);
    for (std::uint8_t background : {0, 255}) {
      // Repeats the byte in all three channels, 255 giving 0xFFFFFF, so that one background value
      // serves red, green and blue in the expected blend.
      const TColor fill = background * 0x010101;
      auto dib = surface(34, 34, fill);
      png.Draw(dib->Canvas(), TRect(2, 2, 34, 34));
      auto device = std::make_unique<TBitmap>();
      device->SetPixelFormat(pfDevice);
      device->SetSize(34, 34);
      device->Canvas()->Brush()->SetColor(fill);
      device->Canvas()->FillRect(TRect(0, 0, 34, 34));
      const HDC dc = device->Canvas()->Handle();
      // The clip covers the whole bitmap, so it cuts nothing off and the same pixels are expected
      // as on the DIB.
      IntersectClipRect(dc, 0, 0, 34, 34);
      // The corners are given in reverse. Once ordered, the rectangle is (2, 2, 34, 34), the one
      // used for the DIB, which is why both targets are compared at the same offset.
      png.DrawPartialTrans(dc, TRect(34, 34, 2, 2));  // put in order
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const std::uint8_t* e = &rgba[(y * 32 + x) * 4];
          const TColor expected =
              BlendOver(e[0], e[3], background) | (BlendOver(e[1], e[3], background) << 8) | (BlendOver(e[2], e[3], background) << 16);
          ASSERT_EQ(dib->Canvas()->Pixels(x + 2, y + 2) & 0xFFFFFF, expected) << name << " " << x << "," << y;
          ASSERT_EQ(device->Canvas()->Pixels(x + 2, y + 2) & 0xFFFFFF, expected) << name << " " << x << "," << y;
        }
      // The image starts at (2, 2), so this pixel must keep the fill.
      EXPECT_EQ(dib->Canvas()->Pixels(1, 1) & 0xFFFFFF, fill);
    }
  }
}

TEST(PngPictureWindows, DrawsAtThePixelInformationSize) {
  TKWOPNGObject png(COLOR_RGB, 8, 20, 10);
  png.Canvas()->Brush()->SetColor(clBlue);
  png.Canvas()->FillRect(TRect(0, 0, 20, 10));
  TKWOPNGChunkpHYs* phys = png.PixelInformation();
  // Twice the screen's density, in pixels per metre (an inch is 0.0254 m), rounded to the nearest
  // integer. At 96 pixels per inch that is 192 / 0.0254, or 7559. The image should then appear at
  // half size, 10 x 5.
  phys->PPUnitX = phys->PPUnitY = static_cast<std::uint32_t>(2 * ScreenPixelsPerInch() / 0.0254 + 0.5);
  auto target = surface(30, 30, clWhite);
  png.DrawUsingPixelInformation(target->Canvas(), TPoint(1, 1));
  // Drawn from (1, 1), the 10 x 5 result covers x 1 to 10 and y 1 to 5. This is its last pixel;
  // the next two checks are the first ones outside it.
  EXPECT_EQ(target->Canvas()->Pixels(10, 5) & 0xFFFFFF, clBlue);
  EXPECT_EQ(target->Canvas()->Pixels(11, 5) & 0xFFFFFF, clWhite);
  EXPECT_EQ(target->Canvas()->Pixels(10, 6) & 0xFFFFFF, clWhite);
}

// The canvas draws on the held image, whatever its form.
TEST(PngPictureWindows, CanvasOnTheHeldImage) {
  TKWOPNGObject rgb(COLOR_RGB, 8, 8, 8);
  rgb.Canvas()->Brush()->SetColor(TColor(0x102030));
  rgb.Canvas()->FillRect(TRect(2, 2, 4, 4));
  EXPECT_EQ(rgb.GetPixels(3, 3), 0x102030);
  // FillRect leaves out the right and bottom edges, so only pixels 2 and 3 are filled in each
  // direction and (4, 4) stays black.
  EXPECT_EQ(rgb.GetPixels(4, 4), 0);
  TKWOPNGObject back;
  // Saving and loading shows that the encoder sees what was drawn through the canvas.
  Load(back, Save(rgb));
  EXPECT_EQ(back.GetPixels(2, 2), 0x102030);

  TKWOPNGObject palette(COLOR_PALETTE, 4, 8, 8);
  // The image can hold only palette indices, so both colours drawn below, red and lime, need an
  // entry of their own to come back exactly.
  palette.SetPalette({{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}});
  ASSERT_NE(palette.GetPalette(), nullptr);
  palette.Canvas()->Brush()->SetColor(clLime);
  palette.Canvas()->FillRect(TRect(0, 0, 8, 8));
  EXPECT_EQ(palette.GetPixels(5, 5), clLime);
  // Resizing makes a new held image: the canvas follows it.
  palette.Resize(10, 10);
  palette.Canvas()->Brush()->SetColor(clRed);
  palette.Canvas()->FillRect(TRect(9, 9, 10, 10));
  EXPECT_EQ(palette.GetPixels(9, 9), clRed);
  // Resizing kept the pixels drawn before it.
  EXPECT_EQ(palette.GetPixels(0, 0), clLime);
}

TEST(PngPictureWindows, BitmapsBothWays) {
  // RGB-alpha to a 32-bit bitmap with the alpha as fourth byte, and back.
  TKWOPNGObject rgba;
  Load(rgba, SuiteBytes("basn6a08"));
  TBitmap bitmap;
  bitmap.Assign(&rgba);
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  const TDibImage dib = bitmap.ToDib();
  const Bytes held = HeldRgba(rgba);
  // The DIB's rows run from the bottom up, so row 31 of 32 is the top row of the image.
  EXPECT_EQ(dib.Row(31)[3], held[3]);  // top-left pixel's alpha
  TKWOPNGObject back;
  back.Assign(&bitmap);
  EXPECT_EQ(back.Header()->IHDRData.ColorType, COLOR_RGBALPHA);
  EXPECT_EQ(HeldRgba(back), held);

  // A 32-bit bitmap whose fourth bytes are all 0 is opaque.
  auto opaque = surface(4, 4, clBlue);
  back.Assign(opaque.get());
  // Without this rule a bitmap drawn by plain GDI calls, which leave the fourth byte at 0, would
  // become fully invisible.
  EXPECT_EQ(back.AlphaScanline(2)[2], 255);
  EXPECT_EQ(back.GetPixels(2, 2), clBlue);

  // 24 bits: RGB; 8 bits: a palette image with the bitmap's colours.
  auto rgb = surface(4, 4, TColor(0x336699));
  rgb->SetPixelFormat(pf24bit);
  back.Assign(rgb.get());
  EXPECT_EQ(back.Header()->IHDRData.ColorType, COLOR_RGB);
  EXPECT_EQ(back.GetPixels(3, 3), 0x336699);
  rgb->SetPixelFormat(pf8bit);
  back.Assign(rgb.get());
  EXPECT_EQ(back.Header()->IHDRData.ColorType, COLOR_PALETTE);
  // Reducing to 8 bits may replace the colour by a near one from the bitmap's palette, so the
  // expected value is read from the bitmap and is not 0x336699.
  EXPECT_EQ(back.GetPixels(1, 1), rgb->Canvas()->Pixels(1, 1) & 0xFFFFFF);

  // A transparent bitmap gives a colour key.
  auto keyed = surface(4, 4, clLime);
  keyed->SetPixelFormat(pf24bit);
  keyed->SetTransparentColor(clLime);
  keyed->SetTransparent(true);
  back.Assign(keyed.get());
  EXPECT_EQ(back.TransparencyMode(), ptmBit);
  EXPECT_EQ(back.TransparentColor(), clLime);
  TBitmap again;
  again.Assign(&back);
  EXPECT_TRUE(again.Transparent());
  EXPECT_EQ(again.TransparentColor() & 0xFFFFFF, clLime);
}

TEST(PngPictureWindows, Resources) {
  // The registration receives only a view of these bytes; being static, they outlive the test.
  static const Bytes bytes = SuiteBytes("basn2c08");
  RegisterResource(TResourceType::RCData, "PNGPICTURETEST",
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  TKWOPNGObject png;
  png.LoadFromResourceName(nullptr, "PNGPICTURETEST");
  EXPECT_EQ(png.Width(), 32);
  EXPECT_THROW(png.LoadFromResourceName(nullptr, "NOSUCHPNG"), EKWOPNGCouldNotLoadResource);
  EXPECT_THROW(png.LoadFromResourceID(nullptr, 4711), EKWOPNGCouldNotLoadResource);
}

TEST(PngPictureWindows, ClipboardForms) {
  TKWOPNGObject png;
  Load(png, SuiteBytes("basn2c08"));
  unsigned format = 0;
  THandle data = 0;
  HPALETTE palette = nullptr;
  png.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, unsigned{CF_BITMAP});
  ASSERT_NE(data, 0);
  TKWOPNGObject back;
  back.LoadFromClipboardFormat(format, data, palette);
  EXPECT_EQ(HeldRgba(back), HeldRgba(png));
  // The handle is a GDI bitmap that was never handed to the real clipboard, so the test has to
  // delete it.
  DeleteObject(reinterpret_cast<HGDIOBJ>(data));
  EXPECT_THROW(back.LoadFromClipboardFormat(CF_TEXT, 0, nullptr), EInvalidGraphic);
}

TEST(PngPictureWindows, RegisteredForPng) {
  KWOPNGRegisterPicture();
  TGraphicClass cls = TPicture::FileFormatClass("png");
  ASSERT_NE(cls, nullptr);
  // The registered class is a factory function: calling it makes a new graphic, which the caller
  // owns.
  std::unique_ptr<TGraphic> graphic(cls());
  EXPECT_NE(dynamic_cast<TKWOPNGObject*>(graphic.get()), nullptr);
  TPicture picture;
  TKWOPNGObject png;
  Load(png, SuiteBytes("basn6a08"));
  picture.SetGraphic(&png);
  EXPECT_EQ(picture.Width(), 32);
  // The registration is shared by the whole process, so it is undone here, and the lookup must
  // then find nothing.
  KWOPNGUnregisterPicture();
  EXPECT_EQ(TPicture::FileFormatClass("png"), nullptr);
}

}  // namespace
