// Bitmaps: formats, sizes, transparency, masks, files; icons and pictures.
#include "GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Checks bitmaps, icons and pictures by painting images of a few pixels and reading single pixels
// or colour counts back. The format table drives the first two tests, so a format added there is
// covered by both. SaveBytes and LoadBytes take a graphic through its file form in memory; real
// files are used only where the extension matters. CanvasPixel reads through the canvas and so
// suits every pixel format.
struct FormatCase {
  TPixelFormat format;
  int bitCount;
};
// bitCount is what a saved file must state: pf15bit still takes 16 bits a pixel, and a device
// bitmap is expected to be saved with 32.
const FormatCase kFormats[] = {{pf1bit, 1}, {pf4bit, 4},   {pf8bit, 8},   {pf15bit, 16},
                               {pf16bit, 16}, {pf24bit, 24}, {pf32bit, 32}, {pfDevice, 32}};

// The bitmap's colour at (x, y) through its canvas (any pixel format).
TColor CanvasPixel(TBitmap& bitmap, int x, int y) { return bitmap.Canvas()->Pixels(x, y) & 0xFFFFFF; }

std::string SaveBytes(TGraphic& graphic) {
  TStringStream stream;
  graphic.SaveToStream(&stream);
  return stream.DataString().Bytes();
}

void LoadBytes(TGraphic& graphic, const std::string& bytes) {
  // A fresh stream is read from its start; a test that reads back the stream it has just written
  // must set the position to 0 first.
  TStringStream stream{AnsiString(bytes)};
  graphic.LoadFromStream(&stream);
}

std::filesystem::path TempFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("kestrum-graphics-") + name);
}

}  // namespace

TEST(BitmapTest, NewPixelsAreWhiteAndResizingKeepsTheOldOnes) {
  for (const FormatCase& f : kFormats) {
    // Names the format in a failure message, which the loop would otherwise hide.
    SCOPED_TRACE(f.format);
    TBitmap bitmap;
    bitmap.SetPixelFormat(f.format);
    bitmap.SetSize(3, 3);
    EXPECT_EQ(bitmap.PixelFormat(), f.format);
    EXPECT_EQ(CanvasPixel(bitmap, 2, 2), clWhite);
    bitmap.Canvas()->SetPixels(1, 1, clBlack);
    // Growing from 3 x 3 to 5 x 4 keeps (1, 1) from the old area, while (4, 3) lies outside it in
    // both directions and must be white like any new pixel.
    bitmap.SetSize(5, 4);
    EXPECT_EQ(CanvasPixel(bitmap, 1, 1), clBlack);
    EXPECT_EQ(CanvasPixel(bitmap, 4, 3), clWhite);
    EXPECT_EQ(bitmap.HandleType(), f.format == pfDevice ? bmDDB : bmDIB);
  }
}

TEST(BitmapTest, EveryPixelFormatRoundTripsThroughItsFileForm) {
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.format);
    TBitmap bitmap;
    bitmap.SetPixelFormat(f.format);
    // Seven pixels do not fill whole 4-byte units in any format below 32 bits, so row padding is
    // tested too: 24-bit rows hold 21 bytes and take 24.
    bitmap.SetSize(7, 3);
    bitmap.Canvas()->SetPixels(0, 0, clBlack);
    // One bit a pixel has room for two colours only, so red and blue give way to white and black
    // there.
    bitmap.Canvas()->SetPixels(6, 2, f.bitCount == 1 ? clWhite : clRed);
    bitmap.Canvas()->SetPixels(3, 1, f.bitCount == 1 ? clBlack : clBlue);
    const std::string bytes = SaveBytes(bitmap);
    EXPECT_EQ(bytes[0], 'B');
    // Offset 28 is the 14-byte file header plus the 14 bytes of size, width, height and planes
    // that come before the bit count.
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), f.bitCount);  // biBitCount

    TBitmap back;
    LoadBytes(back, bytes);
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(back.Height(), 3);
    // The file records a bit count but not that the bitmap was a device one, so pfDevice comes
    // back as pf32bit.
    EXPECT_EQ(back.PixelFormat(), f.format == pfDevice ? pf32bit : f.format);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 7; ++x) EXPECT_EQ(CanvasPixel(back, x, y), CanvasPixel(bitmap, x, y)) << x << "," << y;
    }
    // The first 54 bytes are the file header (14) and the info header (40), which are left out of
    // the comparison.
    EXPECT_EQ(SaveBytes(back).substr(54), bytes.substr(54));  // the same colour table and bits
  }
}

TEST(BitmapTest, BadFilesRaiseAndLeaveTheBitmapAsItWas) {
  TBitmap bitmap;
  MakeSurface(bitmap, 4, 4, clRed);
  std::string bytes = SaveBytes(bitmap);
  // The headers stay whole but the pixel data ends 3 bytes early; the second bad input has the
  // right signature and is shorter than a file header. Both are loaded into the bitmap that
  // already holds an image, so a load may replace it only after it has succeeded.
  bytes.resize(bytes.size() - 3);
  EXPECT_THROW(LoadBytes(bitmap, bytes), EInvalidGraphic);
  EXPECT_THROW(LoadBytes(bitmap, "BMxxxx"), EInvalidGraphic);
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(PixelAt(bitmap, 3, 3), clRed);
}

TEST(BitmapTest, PixelFormatConversionsKeepColours) {
  TBitmap bitmap;
  MakeSurface(bitmap, 4, 1);
  SetPixelAt(bitmap, 0, 0, clRed);
  SetPixelAt(bitmap, 1, 0, clBlack);
  SetPixelAt(bitmap, 2, 0, clBlue);
  bitmap.SetPixelFormat(pf8bit);  // the halftone palette has the pure colours
  EXPECT_EQ(CanvasPixel(bitmap, 0, 0), clRed);
  EXPECT_EQ(CanvasPixel(bitmap, 2, 0), clBlue);
  EXPECT_NE(bitmap.Palette(), nullptr);
  bitmap.SetPixelFormat(pf24bit);
  EXPECT_EQ(bitmap.Palette(), nullptr);
  EXPECT_EQ(CanvasPixel(bitmap, 0, 0), clRed);
  // Only black and white have an exact match in one bit, so just those two pixels are checked.
  // Pixel 3 was never set and still has the surface's own colour.
  bitmap.SetMonochrome(true);
  EXPECT_TRUE(bitmap.Monochrome());
  EXPECT_EQ(CanvasPixel(bitmap, 1, 0), clBlack);
  EXPECT_EQ(CanvasPixel(bitmap, 3, 0), clWhite);
  EXPECT_THROW(bitmap.SetPixelFormat(pfCustom), EInvalidGraphicOperation);
}

TEST(BitmapTest, ScanLineRowsFromTheTop) {
  TBitmap bitmap;
  MakeSurface(bitmap, 2, 3);
  bitmap.Canvas()->SetPixels(1, 0, clRed);
  // A TColor keeps red in its low byte, but a 32-bit row read as integers has it in bits 16 to 23,
  // hence 0xFF0000 for clRed. The mask drops the top byte, which is not part of the colour.
  EXPECT_EQ(static_cast<std::uint32_t*>(bitmap.ScanLine(0))[1] & 0xFFFFFF, 0xFF0000u);  // BGRA: red
  EXPECT_THROW(bitmap.ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphicOperation);

  TBitmap device;
  device.SetSize(2, 2);
  EXPECT_EQ(device.HandleType(), bmDDB);
  // A device bitmap has no pixel memory to point to, so asking for a row turns it into a DIB, and
  // it stays one.
  device.ScanLine(0);
  EXPECT_EQ(device.HandleType(), bmDIB);
}

TEST(BitmapTest, TransparentDrawLeavesTheBottomLeftColourOut) {
  TBitmap sprite;
  MakeSurface(sprite, 4, 4, clFuchsia);  // the bottom-left pixel is the transparent colour
  sprite.Canvas()->Brush()->SetColor(clRed);
  // The right and bottom edges are excluded, so this paints 2 x 2 = 4 red pixels; drawn at (2, 2),
  // the first of them lands on (3, 3).
  sprite.Canvas()->FillRect(TRect(1, 1, 3, 3));
  EXPECT_EQ(sprite.TransparentMode(), tmAuto);
  EXPECT_EQ(sprite.TransparentColor() & 0xFFFFFF, clFuchsia);
  sprite.SetTransparent(true);

  TBitmap dest;
  MakeSurface(dest, 8, 8, clWhite);
  dest.Canvas()->Draw(2, 2, &sprite);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 8, 8), clRed), 4);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 8, 8), clFuchsia), 0);
  EXPECT_EQ(PixelAt(dest, 3, 3), clRed);

  // Stretched, and with a fixed colour.
  dest.Canvas()->FillRect(TRect(0, 0, 8, 8));
  // Setting a colour also switches the mode from tmAuto to tmFixed; now red is left out and
  // fuchsia is drawn.
  sprite.SetTransparentColor(clRed);
  EXPECT_EQ(sprite.TransparentMode(), tmFixed);
  dest.Canvas()->StretchDraw(TRect(0, 0, 8, 8), &sprite);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 8, 8), clRed), 0);
  // Doubling the size makes each source pixel 2 x 2: the 16 - 4 = 12 fuchsia pixels become 48.
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 8, 8), clFuchsia), 48);

  sprite.SetTransparent(false);
  dest.Canvas()->Draw(0, 0, &sprite);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 4, 4), clRed), 4);
}

TEST(BitmapTest, MasksAreWhereTheColourIs) {
  TBitmap bitmap;
  MakeSurface(bitmap, 3, 1, clGreen);
  SetPixelAt(bitmap, 1, 0, clRed);
  bitmap.SetTransparentColor(clRed);
  HBITMAP mask = bitmap.MaskHandle();
  ASSERT_NE(mask, nullptr);
  BITMAP bm{};
  GetObjectW(mask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);

  // Unlike MaskHandle, Mask changes the bitmap itself: pixels of the given colour turn white and
  // the others black.
  bitmap.Mask(clRed);
  EXPECT_TRUE(bitmap.Monochrome());
  EXPECT_EQ(CanvasPixel(bitmap, 0, 0), clBlack);
  EXPECT_EQ(CanvasPixel(bitmap, 1, 0), clWhite);
}

TEST(BitmapTest, AssignCopiesTheImageAndTheTransparency) {
  TBitmap a;
  MakeSurface(a, 3, 3, clBlue);
  a.SetTransparentColor(clBlue);
  a.SetTransparent(true);
  TBitmap b;
  b.Assign(&a);
  EXPECT_EQ(PixelAt(b, 1, 1), clBlue);
  EXPECT_TRUE(b.Transparent());
  EXPECT_EQ(b.TransparentColor(), clBlue);
  b.Canvas()->SetPixels(1, 1, clRed);
  EXPECT_EQ(PixelAt(a, 1, 1), clBlue);  // a copy, not a share

  TBitmap device;
  device.SetSize(2, 2);
  device.Canvas()->SetPixels(0, 0, clRed);
  b.Assign(&device);
  EXPECT_EQ(b.PixelFormat(), pfDevice);
  EXPECT_EQ(CanvasPixel(b, 0, 0), clRed);
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
}

TEST(BitmapTest, DormantReleaseAndOwnership) {
  TBitmap bitmap;
  MakeSurface(bitmap, 3, 3, clLime);
  bitmap.Dormant();
  // This has to be checked before PixelAt, which needs the handle and so brings it back.
  EXPECT_FALSE(bitmap.HandleAllocated());
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(PixelAt(bitmap, 2, 2), clLime);  // made again on demand
  EXPECT_TRUE(bitmap.HandleAllocated());
  bitmap.Dormant();
  bitmap.FreeImage();
  // Dormant had dropped the handle, so FreeImage must have made it again for the image to survive.
  EXPECT_TRUE(bitmap.HandleAllocated());
  EXPECT_EQ(PixelAt(bitmap, 0, 0), clLime);

  // The caller owns the handle from here on: the bitmap is empty but the GDI object lives, until
  // SetHandle passes it to the new owner.
  HBITMAP handle = bitmap.ReleaseHandle();
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_BITMAP));
  TBitmap owner;
  owner.SetHandle(handle);
  EXPECT_EQ(owner.PixelFormat(), pf32bit);
  EXPECT_EQ(PixelAt(owner, 0, 0), clLime);
}

TEST(BitmapTest, ManyBitmapCanvasesShareALimitedPoolOfContexts) {
  std::vector<std::unique_ptr<TBitmap>> bitmaps;
  // Twice as many live bitmaps as contexts, so at least half must have given theirs up. Each has
  // its own colour, so a lost or swapped image would show.
  for (int i = 0; i < kMaxBitmapCanvasContexts * 2; ++i) {
    bitmaps.push_back(std::make_unique<TBitmap>());
    MakeSurface(*bitmaps.back(), 2, 2, static_cast<TColor>(i));
  }
  // Counted before the pixels are read, since reading may give a canvas its context back.
  int withContext = 0;
  for (auto& b : bitmaps) withContext += b->Canvas()->HandleAllocated();
  EXPECT_LE(withContext, kMaxBitmapCanvasContexts);
  for (int i = 0; i < kMaxBitmapCanvasContexts * 2; ++i) EXPECT_EQ(PixelAt(*bitmaps[i], 1, 1), static_cast<TColor>(i));
}

// ---- icons and pictures -------------------------------------------------------------------------

TEST(IconTest, LoadsDrawsAndSaves) {
  // A 16 x 16 icon: a transparent left half (AND mask set, colour black), a red right half.
  TIconImage image;
  image.Color.Width = image.Color.Height = 16;
  image.Color.BitCount = 24;
  image.Color.Bits.assign(16 * 48, 0);
  // Pixels are stored blue, green, red, so offset 2 is red; i % 16 is the column. A row takes 16 *
  // 3 = 48 bytes and needs no padding.
  for (int i = 0; i < 16 * 16; ++i) image.Color.Bits[3 * i + 2] = i % 16 >= 8 ? 0xFF : 0;
  image.Mask.Width = image.Mask.Height = 16;
  image.Mask.BitCount = 1;
  image.Mask.Colors = {0, 0xFFFFFF};
  // A mask row needs 2 bytes for its 16 pixels but is padded to 4.
  image.Mask.Bits.assign(16 * 4, 0);
  for (int y = 0; y < 16; ++y) image.Mask.Bits[4 * y] = 0xFF;  // x 0..7 transparent
  TStringStream file;
  WriteIco(&file, {image});

  TIcon icon;
  file.SetPosition(0);
  icon.LoadFromStream(&file);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_TRUE(icon.Transparent());
  TBitmap dest;
  MakeSurface(dest, 16, 16, clBlue);
  dest.Canvas()->Draw(0, 0, &icon);
  EXPECT_EQ(PixelAt(dest, 3, 3), clBlue);
  EXPECT_EQ(PixelAt(dest, 12, 3), clRed);
  // An icon's size comes from its image and cannot be set.
  EXPECT_THROW(icon.SetWidth(8), EInvalidGraphicOperation);

  TIcon back;
  LoadBytes(back, SaveBytes(icon));
  MakeSurface(dest, 16, 16, clBlue);
  dest.Canvas()->Draw(0, 0, &back);
  EXPECT_EQ(PixelAt(dest, 3, 3), clBlue);
  EXPECT_EQ(PixelAt(dest, 12, 3), clRed);
}

namespace {

// A graphic class registered later, as the image formats of the component library are.
class TTestGraphic : public TBitmap {};

}  // namespace

TEST(PictureTest, ClassesByFileExtension) {
  const std::filesystem::path bmp = TempFile("picture.bmp");
  const std::filesystem::path other = TempFile("picture.tst");
  TBitmap bitmap;
  MakeSurface(bitmap, 2, 2, clRed);
  bitmap.SaveToFile(AnsiString::FromUtf8(bmp.string()));

  TPicture picture;
  int changes = 0;
  picture.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  picture.LoadFromFile(AnsiString::FromUtf8(bmp.string()));
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 2);
  EXPECT_EQ(changes, 1);
  picture.Bitmap()->Canvas()->SetPixels(0, 0, clBlue);  // the graphic's changes reach the picture
  EXPECT_EQ(changes, 2);

  // The content is the same valid bitmap under an extension nobody has registered, so the failure
  // shows that the extension chooses the class.
  std::filesystem::copy_file(bmp, other, std::filesystem::copy_options::overwrite_existing);
  EXPECT_THROW(picture.LoadFromFile(AnsiString::FromUtf8(other.string())), EInvalidGraphic);
  TPicture::RegisterFileFormat("tst", "Test pictures", &GraphicClassOf<TTestGraphic>);
  picture.LoadFromFile(AnsiString::FromUtf8(other.string()));
  // A plain TBitmap would fail this cast, so the registered class was really the one created.
  EXPECT_NE(dynamic_cast<TTestGraphic*>(picture.Graphic()), nullptr);
  // The registry is shared by all pictures, so the test takes its class out again. The built-in
  // one must stay, and is found without a dot and in capitals.
  TPicture::UnregisterGraphicClass(&GraphicClassOf<TTestGraphic>);
  EXPECT_EQ(TPicture::FileFormatClass(".tst"), nullptr);
  EXPECT_EQ(TPicture::FileFormatClass("BMP"), &GraphicClassOf<TBitmap>);

  std::filesystem::remove(bmp);
  std::filesystem::remove(other);
}

TEST(PictureTest, FormDataNamesTheClass) {
  TPicture picture;
  MakeSurface(*picture.Bitmap(), 3, 2, clGreen);
  TStringStream data;
  picture.WriteData(&data);
  // The data opens with the class name behind a length byte: 7, then the seven letters, 8
  // characters in all. SubString counts from 1.
  EXPECT_EQ(data.DataString().SubString(1, 8), AnsiString("\x07TBitmap"));

  TPicture back;
  data.SetPosition(0);
  back.ReadData(&data);
  ASSERT_NE(dynamic_cast<TBitmap*>(back.Graphic()), nullptr);
  EXPECT_EQ(PixelAt(*back.Bitmap(), 2, 1), clGreen);

  // Well formed, with a length of 5 and five letters, but it names no known class.
  TStringStream unknown{AnsiString("\x05TNone")};
  EXPECT_THROW(back.ReadData(&unknown), EReadError);

  // Asking for an icon replaces the bitmap; assigning copies.
  TPicture copy;
  copy.Assign(&back);
  EXPECT_NE(copy.Graphic(), back.Graphic());
  EXPECT_EQ(copy.Height(), 2);
  // The picture holds one graphic at a time, so this call drops the bitmap for a new, empty icon.
  back.Icon();
  EXPECT_TRUE(back.Graphic()->Empty());
}
