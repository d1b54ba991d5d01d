// Bitmaps, masks, transparency and alpha, in pixels of memory bitmaps. (KWOAlphaBlend and
// KWOTransparentBlt with msimg32 bound and absent are the runtime's, tested with it.)
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/runtime/KWOUnits.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"
#include "tests/components/graphics/ClipTestSupport.h"

#include <gtest/gtest.h>

namespace {

class RuntimeEnvironment : public testing::Environment {
public:
  void SetUp() override { KWOStartRuntime(); }
  void TearDown() override { KWOEndRuntime(); }
};
const auto* const environment = testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

constexpr TColor kGreen = 0x00C000;
constexpr TColor kMagenta = 0xFF00FF;


bool HasClip(HDC dc) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const bool has = GetClipRgn(dc, region) == 1;
  DeleteObject(region);
  return has;
}

// w x h: the left half magenta (the transparent colour), the right half red, a blue pixel at (w-1, 0).
void MakeGlyph(TBitmap& b, int w = 4, int h = 4) {
  MakeSurface(b, w, h, kMagenta);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(TRect(w / 2, 0, w, h));
  SetPixelAt(b, w - 1, 0, clBlue);
}

TEST(KWOBitmapsTest, MasksAreWhiteWhereTransparentAndTheImageBlackThere) {
  TBitmap glyph, image, mask;
  MakeGlyph(glyph);
  KWOBmpCreateMasks(&glyph, &image, &mask, kMagenta);
  ASSERT_EQ(image.Width(), 4);
  ASSERT_EQ(mask.Height(), 4);
  EXPECT_TRUE(mask.Monochrome());
  EXPECT_EQ(mask.Canvas()->Pixels(0, 2) & 0xFFFFFF, clWhite);
  EXPECT_EQ(mask.Canvas()->Pixels(3, 2) & 0xFFFFFF, clBlack);
  EXPECT_EQ(image.Canvas()->Pixels(0, 2) & 0xFFFFFF, clBlack);
  EXPECT_EQ(image.Canvas()->Pixels(3, 2) & 0xFFFFFF, clRed);
  EXPECT_EQ(image.Canvas()->Pixels(3, 0) & 0xFFFFFF, clBlue);
  // A part of a canvas.
  KWOBmpCreateMasksExt(glyph.Canvas(), TRect(1, 0, 3, 2), &image, &mask, kMagenta);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(mask.Canvas()->Pixels(0, 0) & 0xFFFFFF, clWhite);
  EXPECT_EQ(image.Canvas()->Pixels(1, 0) & 0xFFFFFF, clRed);
}

TEST(KWOBitmapsTest, TransparentMaskedAndBrushCopyModes) {
  TBitmap glyph, image, mask;
  MakeGlyph(glyph);
  KWOBmpCreateMasks(&glyph, &image, &mask, kMagenta);
  struct Case {
    const char* name;
    unsigned mode;
    TCanvas* source;
    TObject* object;
    TColor left;  // what the transparent half becomes
  };
  const Case cases[] = {
      {"64", kKWOBmpTransparent, glyph.Canvas(), nullptr, kGreen},
      {"256", kKWOBmpMasked, image.Canvas(), mask.Canvas(), kGreen},
      {"128", kKWOBmpBrushCopy, nullptr, &glyph, clYellow},
      {"plain", 0, glyph.Canvas(), nullptr, kMagenta},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap dest;
    MakeSurface(dest, 10, 10, kGreen);
    glyph.SetTransparentColor(kMagenta);
    TRect drawn;
    const TColor color = c.mode == kKWOBmpBrushCopy ? clYellow : kMagenta;
    KWOBmpDrawExt(dest.Canvas(), TRect(2, 2, 8, 8), c.source, TRect(0, 0, 4, 4), c.mode, color, nullptr, c.object,
                  drawn);
    EXPECT_EQ(drawn, TRect(2, 2, 8, 8));
    // Every opaque pixel as it is, the transparent ones showing what was under them; nothing
    // outside the glyph's place.
    EXPECT_EQ(PixelAt(dest, 2, 4), c.left);
    EXPECT_EQ(PixelAt(dest, 3, 5), c.left);
    EXPECT_EQ(PixelAt(dest, 4, 4), clRed);
    EXPECT_EQ(PixelAt(dest, 5, 2), clBlue);
    EXPECT_EQ(PixelAt(dest, 6, 4), kGreen);
    EXPECT_EQ(PixelAt(dest, 2, 6), kGreen);
    EXPECT_EQ(dest.Canvas()->Brush()->Color(), kGreen);  // the brush colour is given back
  }
  // The shorter form with a source bitmap, and a stretched transparent draw.
  TBitmap dest;
  MakeSurface(dest, 10, 10, kGreen);
  KWOBmpDrawExt(dest.Canvas(), TRect(0, 0, 8, 8), &glyph, TRect(0, 0, 4, 4), kKWOBmpTransparent | kKWOBmpStretch,
                kMagenta);
  EXPECT_EQ(PixelAt(dest, 3, 7), kGreen);
  EXPECT_EQ(PixelAt(dest, 4, 7), clRed);
  EXPECT_EQ(PixelAt(dest, 7, 0), clBlue);
  EXPECT_EQ(PixelAt(dest, 6, 1), clBlue);
  EXPECT_EQ(PixelAt(dest, 8, 8), kGreen);
}

TEST(KWOBitmapsTest, DrawExtPlacesByMode) {
  TBitmap glyph;
  MakeGlyph(glyph, 6, 4);
  struct Case {
    unsigned mode;
    TRect dest, drawn;
    TPoint red;  // a pixel that must be red (the right half of the glyph)
    TPoint untouched;
  };
  const Case cases[] = {
      {0, {2, 2, 20, 12}, {2, 2, 20, 12}, {7, 5}, {8, 5}},
      {8, {2, 2, 20, 12}, {8, 5, 14, 9}, {13, 8}, {14, 8}},
      {8, {2, 2, 6, 4}, {1, 1, 7, 5}, {5, 3}, {7, 3}},  // larger than the rectangle: a negative offset
      {16, {2, 2, 14, 10}, {2, 2, 14, 10}, {13, 9}, {14, 9}},
      {16 + 512 + 1024, {0, 0, 12, 12}, {0, 0, 12, 8}, {11, 7}, {11, 8}},
      {16 + 1024, {0, 0, 30, 8}, {0, 0, 12, 8}, {11, 7}, {12, 7}},
      {16 + 512, {0, 0, 12, 30}, {0, 0, 12, 8}, {11, 7}, {11, 8}},
      {32, {1, 1, 14, 9}, {1, 1, 14, 9}, {12, 8}, {19, 8}},  // 3 x 3 tiles of 6 x 4, uncut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TBitmap dest;
    MakeSurface(dest, 24, 16, kGreen);
    TRect drawn;
    KWOBmpDraw(dest.Canvas(), c.dest, &glyph, c.mode, clNone, drawn);
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(PixelAt(dest, c.red.x, c.red.y), clRed);
    EXPECT_EQ(PixelAt(dest, c.untouched.x, c.untouched.y), kGreen);
  }
  // Tiles: every row and column, the last ones beyond the rectangle.
  TBitmap dest;
  MakeSurface(dest, 24, 16, kGreen);
  KWOBmpDraw(dest.Canvas(), TRect(1, 1, 14, 9), &glyph, kKWOBmpTile, clNone);
  EXPECT_EQ(PixelAt(dest, 1 + 6 * 2 + 5, 1 + 4 * 2), clBlue);
  EXPECT_EQ(PixelAt(dest, 1 + 6 * 2 + 5, 1 + 4 * 3), kGreen);
  // Nothing for an empty bitmap or rectangle; drawn is emptied.
  TBitmap empty;
  TRect drawn(1, 2, 3, 4);
  KWOBmpDraw(dest.Canvas(), TRect(0, 0, 10, 10), &empty, kKWOBmpTile, clNone, drawn);
  EXPECT_TRUE(drawn.IsEmpty());
  for (unsigned mode : {0u, 8u, 16u, 16u + 1536u, 32u}) {
    MakeSurface(dest, 10, 10, kGreen);
    KWOBmpDrawExt(dest.Canvas(), TRect(0, 0, 10, 10), glyph.Canvas(), TRect(0, 0, 0, 4), mode, clNone, nullptr, nullptr,
                  drawn);
    KWOBmpDraw(dest.Canvas(), TRect(5, 5, 5, 9), &glyph, mode, clNone, drawn);
    EXPECT_EQ(CountColor(dest, TRect(0, 0, 10, 10), kGreen), 100) << mode;
  }
}

TEST(KWOBitmapsTest, ClipDrawStaysInsideTheRectangle) {
  TBitmap glyph;
  MakeGlyph(glyph, 6, 4);
  TBitmap dest;
  MakeSurface(dest, 20, 20, kGreen);
  KWOBmpClipDraw(dest.Canvas(), TRect(1, 1, 8, 7), &glyph, kKWOBmpTile | kKWOBmpClip, 0, clNone);
  EXPECT_EQ(PixelAt(dest, 6, 6), clRed);
  EXPECT_EQ(PixelAt(dest, 8, 6), kGreen);
  EXPECT_EQ(PixelAt(dest, 6, 7), kGreen);
  // The clip moved by a packed offset of (2, -1); the canvas's own clip comes back.
  MakeSurface(dest, 20, 20, kGreen);
  KWOBmpClipDraw(dest.Canvas(), TRect(1, 1, 8, 7), &glyph, kKWOBmpTile | kKWOBmpClip, 0xFFFF0002u, clNone);
  EXPECT_EQ(PixelAt(dest, 2, 3), kGreen);
  EXPECT_EQ(PixelAt(dest, 6, 4), clRed);
  EXPECT_EQ(PixelAt(dest, 6, 6), kGreen);
  EXPECT_FALSE(HasClip(dest.Canvas()->Handle()));
}

TEST(KWOBitmapsTest, FourBitmapTransparentCopies) {
  TBitmap glyph;
  MakeGlyph(glyph);
  TBitmap dest;
  MakeSurface(dest, 10, 10, kGreen);
  KWOBmpDrawTransparent(dest.Canvas(), 3, 3, &glyph, kMagenta);
  EXPECT_EQ(PixelAt(dest, 3, 5), kGreen);
  EXPECT_EQ(PixelAt(dest, 5, 5), clRed);
  EXPECT_EQ(PixelAt(dest, 6, 3), clBlue);
  EXPECT_EQ(PixelAt(glyph, 0, 0), kMagenta);  // the source is left as it was
  MakeSurface(dest, 10, 10, kGreen);
  KWODrawTransparentBitmapEx(dest.Canvas()->Handle(), &glyph, 0, 0, TRect(1, 0, 4, 2), kMagenta);
  EXPECT_EQ(PixelAt(dest, 0, 1), kGreen);
  EXPECT_EQ(PixelAt(dest, 1, 1), clRed);
  EXPECT_EQ(PixelAt(dest, 2, 0), clBlue);
  EXPECT_EQ(PixelAt(dest, 3, 0), kGreen);
}

TEST(KWOBitmapsTest, MaskBmpDrawDrawsThroughTheMaskThenTheMaskTransparent) {
  // The picture: all red. The mask bitmap: white (the colour that lets the picture through), a black
  // frame pixel, and yellow (transparent in the second colour) elsewhere.
  TBitmap picture, mask, dest;
  MakeSurface(picture, 4, 4, clRed);
  MakeSurface(mask, 4, 4, clWhite);
  mask.Canvas()->Brush()->SetColor(clYellow);
  mask.Canvas()->FillRect(TRect(2, 0, 4, 4));
  SetPixelAt(mask, 3, 3, clBlack);
  MakeSurface(dest, 4, 4, kGreen);
  KWOMaskBmpDraw(dest.Canvas(), TRect(0, 0, 4, 4), &picture, &mask, clWhite, clYellow);
  // Where the mask bitmap is neither colour its own pixels are drawn on top; where it is the
  // second colour the picture shows; where it is the first the mask bitmap's pixel again.
  EXPECT_EQ(PixelAt(dest, 3, 0), clRed);
  EXPECT_EQ(PixelAt(dest, 3, 3), clBlack);
  EXPECT_EQ(PixelAt(dest, 0, 0), clWhite);
}

TEST(KWOBitmapsTest, TiledPaintCutsTheLastTiles) {
  TBitmap glyph, dest;
  MakeGlyph(glyph, 6, 4);
  MakeSurface(dest, 20, 20, kGreen);
  KWOTiledPaint(dest.Canvas(), &glyph, TRect(1, 2, 15, 11));
  EXPECT_EQ(PixelAt(dest, 6, 2), clBlue);
  EXPECT_EQ(PixelAt(dest, 12, 10), clBlue);    // the third row starts the bitmap again
  EXPECT_EQ(PixelAt(dest, 13, 10), kMagenta);  // the third column, cut to 2 wide
  EXPECT_EQ(PixelAt(dest, 14, 10), kMagenta);
  EXPECT_EQ(PixelAt(dest, 15, 10), kGreen);
  EXPECT_EQ(PixelAt(dest, 14, 11), kGreen);
  EXPECT_EQ(PixelAt(dest, 0, 2), kGreen);
  // An empty bitmap: nothing, and no endless loop.
  TBitmap empty;
  KWOTiledPaint(dest.Canvas(), &empty, TRect(0, 0, 20, 20));
  KWOTiledPaint(dest.Canvas(), &glyph, TRect(10, 10, 0, 0));
  EXPECT_EQ(PixelAt(dest, 0, 0), kGreen);
}

// A 32-bit bitmap from memory-order pixels (B, G, R, A).
void FillRaw(TBitmap& b, int w, int h, std::uint32_t pixel) {
  b.SetPixelFormat(pf32bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<std::uint32_t*>(b.ScanLine(y))[x] = pixel;
}

TEST(KWOBitmapsTest, AlphaCopiesAndFills) {
  TBitmap source, dest;
  struct Case {
    std::uint8_t alpha;
    bool constant;
    std::uint32_t sourcePixel;
    TColor expected;
  };
  // White over black: (255 a + (256 - a) 0) >> 8.
  const Case cases[] = {
      {0, true, 0x00FFFFFF, clBlack},
      {128, true, 0x00FFFFFF, Rgb(127, 127, 127)},
      {255, true, 0x00FFFFFF, Rgb(254, 254, 254)},
      {255, false, 0x80FFFFFF, Rgb(127, 127, 127)},  // the source's own alpha
      {255, false, 0x00FFFFFF, clBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.alpha) << c.constant);
    FillRaw(source, 4, 4, c.sourcePixel);
    MakeSurface(dest, 6, 6, clBlack);
    KWOAlphaCopyRect(dest.Canvas()->Handle(), TRect(1, 1, 5, 5), source.Canvas()->Handle(), TRect(0, 0, 4, 4), c.alpha,
                     c.constant);
    EXPECT_EQ(PixelAt(dest, 2, 2), c.expected);
    EXPECT_EQ(PixelAt(dest, 0, 0), clBlack);
    EXPECT_EQ(PixelAt(dest, 5, 5), clBlack);
  }
  // Stretched: a 2 x 2 source over 4 x 4.
  FillRaw(source, 2, 2, 0x000000FF);  // blue
  MakeSurface(dest, 4, 4, clBlack);
  KWOAlphaCopyRect(dest.Canvas()->Handle(), TRect(0, 0, 4, 4), source.Canvas()->Handle(), TRect(0, 0, 2, 2), 128, true);
  EXPECT_EQ(PixelAt(dest, 3, 3), Rgb(0, 0, 127));

  // Through a mask's blue channel scaled by alpha + 1.
  TBitmap mask;
  FillRaw(source, 2, 1, 0x00FF0000);  // red
  FillRaw(mask, 2, 1, 0x000000FF);
  static_cast<std::uint32_t*>(mask.ScanLine(0))[1] = 0;
  MakeSurface(dest, 2, 1, clBlue);
  KWOAlphaCopyRect2(dest.Canvas()->Handle(), TRect(0, 0, 2, 1), source.Canvas()->Handle(), TRect(0, 0, 2, 1), &mask,
                    255);
  EXPECT_EQ(PixelAt(dest, 0, 0), clRed);
  EXPECT_EQ(PixelAt(dest, 1, 0), clBlue);

  // A solid colour.
  MakeSurface(dest, 6, 6, clWhite);
  KWOAlphaFillRect(dest.Canvas(), TRect(1, 1, 3, 3), clBlack, 128);
  EXPECT_EQ(PixelAt(dest, 1, 1), Rgb(127, 127, 127));
  EXPECT_EQ(PixelAt(dest, 3, 3), clWhite);
}

TEST(KWOBitmapsTest, AlphaEmptyLooksAtThirtyTwoBitPixelsOnly) {
  TBitmap b;
  EXPECT_TRUE(KWOIsAlphaEmpty(nullptr));
  EXPECT_TRUE(KWOIsAlphaEmpty(&b));
  b.SetPixelFormat(pf24bit);
  b.SetSize(3, 3);
  EXPECT_TRUE(KWOIsAlphaEmpty(&b));
  FillRaw(b, 3, 3, 0x00FFFFFF);
  EXPECT_TRUE(KWOIsAlphaEmpty(&b));
  static_cast<std::uint32_t*>(b.ScanLine(2))[2] = 0x01000000;
  EXPECT_FALSE(KWOIsAlphaEmpty(&b));
}

TEST(KWOBitmapsTest, GrayLooks) {
  TBitmap b;
  FillRaw(b, 4, 1, 0);
  auto* row = static_cast<std::uint32_t*>(b.ScanLine(0));
  row[0] = 0x09FFFFFF;  // white, alpha 9
  row[1] = 0xC84D4D4D;  // grey 77, alpha 200
  row[2] = 0x01FF0000;  // red
  row[3] = 0x00000000;
  KWOSetGrayscaleDisabled(&b);
  row = static_cast<std::uint32_t*>(b.ScanLine(0));
  EXPECT_EQ(row[0], 0x09FFFFFFu);
  EXPECT_EQ(row[1], 0xC84D4D4Du);
  EXPECT_EQ(row[2], 0x014C4C4Cu);  // 76.5 -> 76
  EXPECT_EQ(row[3], 0u);

  // Four levels around the mean of the non-background pixels.
  TBitmap source, gray;
  MakeSurface(source, 4, 1, kMagenta);
  SetPixelAt(source, 1, 0, Rgb(50, 50, 50));
  SetPixelAt(source, 2, 0, Rgb(150, 150, 150));
  SetPixelAt(source, 3, 0, Rgb(250, 250, 250));
  KWOBmpCreateGrayscale(&gray, &source);
  EXPECT_EQ(PixelAt(gray, 0, 0), kMagenta);
  EXPECT_EQ(PixelAt(gray, 1, 0), clBlack);
  EXPECT_EQ(PixelAt(gray, 2, 0), SysColorAt(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelAt(gray, 3, 0), SysColorAt(COLOR_BTNHIGHLIGHT));
}

TEST(KWOBitmapsTest, EmbossedLooks) {
  // A white bitmap with a black pixel: the dark-shadow ground, the pixel in shadow, its highlight
  // copy one pixel right and down.
  TBitmap b;
  MakeSurface(b, 4, 4, clWhite);
  SetPixelAt(b, 1, 1, clBlack);
  KWOSetDisabled(&b);
  EXPECT_EQ(PixelAt(b, 0, 0), SysColorAt(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelAt(b, 1, 1), SysColorAt(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelAt(b, 2, 2), SysColorAt(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelAt(b, 3, 3), SysColorAt(COLOR_3DDKSHADOW));

  // The disabled state of a glyph: its transparent colour under the black strokes' emboss.
  TBitmap glyph, dest;
  MakeSurface(glyph, 4, 4, kMagenta);
  SetPixelAt(glyph, 1, 1, clBlack);
  glyph.SetTransparentColor(kMagenta);
  MakeSurface(dest, 8, 8, kGreen);
  KWOBmpDrawDisabledState(&glyph, &dest, 2, 2);
  EXPECT_EQ(PixelAt(dest, 2, 2), kMagenta);
  EXPECT_EQ(PixelAt(dest, 3, 3), SysColorAt(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelAt(dest, 4, 4), SysColorAt(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelAt(dest, 1, 1), kGreen);
}

TEST(KWOBitmapsTest, CreateFromRectAndCopySize) {
  TBitmap b, c;
  KWOBmpCreateFromRect(&b, TRect(5, 5, 12, 9), clRed);
  EXPECT_EQ(b.Width(), 7);
  EXPECT_EQ(b.Height(), 4);
  EXPECT_EQ(b.Canvas()->Pixels(6, 3) & 0xFFFFFF, clRed);
  KWOBmpCreateFromRect(&c, TRect(0, 0, 3, 2), clNone);  // only sized
  EXPECT_EQ(c.Width(), 3);
  EXPECT_EQ(c.Canvas()->Pixels(1, 1) & 0xFFFFFF, clWhite);
  KWOCopyBmpSize(&b, &c);
  EXPECT_EQ(c.Width(), 7);
  EXPECT_EQ(c.Height(), 4);
}

TEST(KWOBitmapsTest, IconsAndBitmaps) {
  // A 16 x 16 icon: red, transparent where the mask is set (the left half).
  TBitmap color, mask;
  MakeSurface(color, 16, 16, clRed);
  color.Canvas()->Brush()->SetColor(clBlack);
  color.Canvas()->FillRect(TRect(0, 0, 8, 16));
  mask.SetMonochrome(true);
  mask.SetSize(16, 16);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(TRect(0, 0, 16, 16));
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(TRect(0, 0, 8, 16));
  ICONINFO info{TRUE, 0, 0, mask.Handle(), color.Handle()};
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&info));
  TBitmap b;
  KWOIcon2Bitmap(&icon, &b, clBlue);
  ASSERT_EQ(b.Width(), 16);
  EXPECT_EQ(b.Canvas()->Pixels(2, 5) & 0xFFFFFF, clBlue);
  EXPECT_EQ(b.Canvas()->Pixels(12, 5) & 0xFFFFFF, clRed);
  KWOIcon2Bitmap(nullptr, &b, clBlue);  // nothing
  // Back to an icon, transparent in blue; drawn on green.
  TIcon back;
  KWOBitmap2Icon(&b, &back, clBlue);
  ASSERT_FALSE(back.Empty());
  EXPECT_EQ(b.Canvas()->Pixels(2, 5) & 0xFFFFFF, clBlue);  // the bitmap is left as it was
  TBitmap again;
  KWOIcon2Bitmap(&back, &again, kGreen);
  EXPECT_EQ(again.Canvas()->Pixels(2, 5) & 0xFFFFFF, kGreen);
  EXPECT_EQ(again.Canvas()->Pixels(12, 5) & 0xFFFFFF, clRed);
}

// ---- windows: the parent's background and the desktop ----

// Red (its background), with a blue square at (50, 50)-(60, 60) (its client area).
LRESULT CALLBACK PaintingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: KWOFillSolidRect(reinterpret_cast<HDC>(wParam), TRect(0, 0, 200, 200), clRed); return 1;
    case WM_PRINTCLIENT: KWOFillSolidRect(reinterpret_cast<HDC>(wParam), TRect(50, 50, 60, 60), clBlue); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      KWOFillSolidRect(dc, TRect(0, 0, 200, 200), clRed);
      KWOFillSolidRect(dc, TRect(50, 50, 60, 60), clBlue);
      EndPaint(window, &ps);
      return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND MakeParent(int x, int y, int w, int h) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = PaintingParentProc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"KestrumPaintingParent";
  RegisterClassW(&cls);
  return CreateWindowExW(0, L"KestrumPaintingParent", L"", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(KWOBitmapsTest, TheParentPaintsItsBackgroundUnderTheChild) {
  HWND parent = MakeParent(0, 0, 200, 200);
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 40, 45, 30, 30, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(child);
  TBitmap b;
  MakeSurface(b, 30, 30, kGreen);
  HDC dc = b.Canvas()->Handle();
  KWODrawParentBackground(child, dc, nullptr);
  EXPECT_EQ(PixelAt(b, 0, 0), clRed);
  EXPECT_EQ(PixelAt(b, 10, 5), clBlue);   // the parent's (50, 50)
  EXPECT_EQ(PixelAt(b, 19, 14), clBlue);  // (59, 59)
  EXPECT_EQ(PixelAt(b, 20, 15), clRed);
  POINT origin;
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_FALSE(HasClip(dc));
  // A rectangle: a buffer of its size receives the parent's pixels under it, the child's (5, 5) at
  // (0, 0); the parent's blue square begins at the child's (10, 5). A clip region of the buffer's own
  // (here the whole buffer) is narrowed in the buffer's coordinates, so it changes nothing.
  const TRect part(5, 5, 15, 10);
  for (const bool clipped : {false, true}) {
    TBitmap buffer;
    MakeSurface(buffer, 10, 5, kGreen);
    HDC bufferDc = buffer.Canvas()->Handle();
    HRGN whole = CreateRectRgn(0, 0, 10, 5);
    if (clipped) SelectClipRgn(bufferDc, whole);
    KWODrawParentBackground(child, bufferDc, &part);
    std::string rows;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 10; ++x) {
        const TColor c = PixelAt(buffer, x, y);
        rows += c == clRed ? 'R' : c == clBlue ? 'B' : '.';
      }
      rows += y < 4 ? "|" : "";
    }
    EXPECT_EQ(rows, "RRRRRBBBBB|RRRRRBBBBB|RRRRRBBBBB|RRRRRBBBBB|RRRRRBBBBB") << "clipped " << clipped;
    if (clipped) {
      ASSERT_NO_FATAL_FAILURE(ExpectCallersClipBack(bufferDc, whole));  // frees the region
    } else {
      EXPECT_FALSE(HasClip(bufferDc));
      DeleteObject(whole);
    }
  }
  // A larger context with a clip region of its own: the buffer's area at its origin, cut by that
  // region, for the call; the region restored after it.
  MakeSurface(b, 30, 30, kGreen);
  dc = b.Canvas()->Handle();
  HRGN callers = CreateRectRgn(0, 0, 8, 30);
  SelectClipRgn(dc, callers);
  KWODrawParentBackground(child, dc, &part);
  EXPECT_EQ(PixelAt(b, 4, 2), clRed) << "the parent's (49, 52)";
  EXPECT_EQ(PixelAt(b, 6, 2), clBlue) << "the parent's (51, 52)";
  EXPECT_EQ(PixelAt(b, 9, 2), kGreen) << "outside the caller's clip";
  EXPECT_EQ(PixelAt(b, 6, 6), kGreen) << "below the buffer's area";
  ASSERT_NO_FATAL_FAILURE(ExpectCallersClipBack(dc, callers));
  // Its logical origin moved to the device's (10, 10), by the viewport or by the window origin, and a
  // clip region over the whole context: the buffer's area is narrowed where the logical origin lies,
  // where the parent's pixels land; the origin and the region are given back.
  for (const bool viewport : {true, false}) {
    MakeSurface(b, 30, 30, kGreen);
    dc = b.Canvas()->Handle();
    HRGN all = CreateRectRgn(0, 0, 30, 30);
    SelectClipRgn(dc, all);
    if (viewport) SetViewportOrgEx(dc, 10, 10, nullptr);
    else SetWindowOrgEx(dc, -10, -10, nullptr);
    KWODrawParentBackground(child, dc, &part);
    std::string rows;
    for (int y = 9; y <= 15; ++y) {
      for (int x = 9; x <= 20; ++x) {
        const TColor c = PixelAt(b, x, y);
        rows += c == clRed ? 'R' : c == clBlue ? 'B' : '.';
      }
      rows += y < 15 ? "|" : "";
    }
    EXPECT_EQ(rows, "............|.RRRRRBBBBB.|.RRRRRBBBBB.|.RRRRRBBBBB.|.RRRRRBBBBB.|.RRRRRBBBBB.|............")
        << (viewport ? "viewport" : "window origin");
    POINT moved;
    if (viewport) GetViewportOrgEx(dc, &moved);
    else GetWindowOrgEx(dc, &moved);
    EXPECT_EQ(moved.x, viewport ? 10 : -10);
    EXPECT_EQ(moved.y, viewport ? 10 : -10);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectCallersClipBack(dc, all));
  }
  DestroyWindow(parent);
}

TEST(KWOBitmapsTest, DesktopCopyOfAKnownWindow) {
  HWND window = MakeParent(100, 100, 80, 80);
  ASSERT_TRUE(window);
  UpdateWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  for (int i = 0; i < 5; ++i) {
    Pump();
    Sleep(10);
  }
  TBitmap b;
  KWOBmpFromDesktop(&b, TRect(150, 150, 170, 170));
  ASSERT_EQ(b.Width(), 20);
  EXPECT_EQ(b.Canvas()->Pixels(0, 0) & 0xFFFFFF, clBlue);   // the window's (50, 50)
  EXPECT_EQ(b.Canvas()->Pixels(19, 19) & 0xFFFFFF, clRed);  // (69, 69)
  TBitmap untouched;
  KWOBmpFromDesktop(&untouched, TRect(5, 5, 5, 10));
  EXPECT_TRUE(untouched.Empty());
  DestroyWindow(window);
}

}  // namespace
