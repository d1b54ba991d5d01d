// The alpha object and the bitmap-effect object in pixels: the overlay and its strength, the image
// list it follows, the bitmap formats it keeps, the order of the effects on an asymmetric bitmap, the
// buffer, the rectangle forms, the stored strength and the summaries.
#include "components/graphics/KWOBitmapEffectObjectWindows.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/graphics/KWOContainerWindows.h"
#include "components/graphics/KWOGraphicsUnits.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// 2 x 2: red, blue / green, white.
void MakeQuad(TBitmap& b, TPixelFormat format = pf32bit) {
  MakeSurface(b, 2, 2);
  SetPixelAt(b, 0, 0, clRed);
  SetPixelAt(b, 1, 0, clBlue);
  SetPixelAt(b, 0, 1, clLime);
  SetPixelAt(b, 1, 1, clWhite);
  if (format != pf32bit) b.SetPixelFormat(format);
}

std::string Pixels(TBitmap& b) {
  TBitmap copy;
  copy.Assign(&b);
  copy.SetPixelFormat(pf32bit);
  std::string s;
  for (int y = 0; y < copy.Height(); ++y)
    for (int x = 0; x < copy.Width(); ++x) s += Format("%06X ", static_cast<unsigned>(PixelAt(copy, x, y))).Bytes();
  return s;
}

TEST(AlphaObjectTest, OverlayStrengthFormatsAndAlphaBytes) {
  TKWOAlphaObject alpha(nullptr);
  EXPECT_FALSE(alpha.Enabled());
  EXPECT_EQ(alpha.GetSetStr(), "{Disabled}");
  TBitmap b;
  MakeQuad(b);
  alpha.AlphaBlend(&b);  // no fill style: nothing
  EXPECT_EQ(PixelAt(b, 0, 0), clRed);

  alpha.FillObject()->SetStyle(sfBrush);
  alpha.FillObject()->Brush()->SetColor(clBlack);
  alpha.SetStrength(0.5f);
  EXPECT_TRUE(alpha.Enabled());
  EXPECT_EQ(alpha.GetSetStr(), "{Enabled (brush), strength: 0.500}");
  // t = bitmap + Round((fill - bitmap) x strength): red 255 + Round(-127.5) = 255 - 128 (to even).
  static_cast<std::uint32_t*>(b.ScanLine(0))[0] |= 0x7F000000;  // an alpha byte to keep
  alpha.AlphaBlend(&b);
  EXPECT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_EQ(PixelAt(b, 0, 0), Rgb(127, 0, 0));
  EXPECT_EQ(PixelAt(b, 1, 1), Rgb(127, 127, 127));
  EXPECT_EQ(static_cast<std::uint32_t*>(b.ScanLine(0))[0] >> 24, 0x7Fu);

  TBitmap b24;
  MakeQuad(b24, pf24bit);
  alpha.AlphaBlend(&b24);
  EXPECT_EQ(b24.PixelFormat(), pf24bit);
  TBitmap b8;
  MakeQuad(b8, pf8bit);
  alpha.AlphaBlend(&b8);
  EXPECT_EQ(b8.PixelFormat(), pf24bit);

  alpha.SetStrength(1.0f);
  EXPECT_FALSE(alpha.Enabled());
  alpha.FillObject()->SetStyle(sfGradient);
  EXPECT_EQ(alpha.GetSetStr(), "{Enabled (grad), strength: 1.000}");
  alpha.FillObject()->SetStyle(sfBitmapList);
  EXPECT_EQ(alpha.GetSetStr(), "{Enabled (bmp), strength: 1.000}");
  alpha.FillObject()->SetStyle(sfPng);
  EXPECT_EQ(alpha.GetSetStr(), "{Enabled (), strength: 1.000}");
}

// A part of a bitmap overlaid and drawn into a rectangle of a canvas: red under a blue brush at 0.5
// is (127, 0, 128) inside the rectangle; the canvas keeps its pixels outside it.
TEST(AlphaObjectTest, ControlBlendOverlaysThePartIntoTheRectangle) {
  TKWOAlphaObject alpha(nullptr);
  alpha.FillObject()->SetStyle(sfBrush);
  alpha.FillObject()->Brush()->SetColor(clBlue);
  alpha.SetStrength(0.5f);
  TBitmap source, target;
  MakeSurface(source, 10, 10, clRed);
  MakeSurface(target, 20, 20, clLime);
  alpha.ControlBlend(&source, TRect(2, 2, 6, 6), TRect(0, 0, 4, 4), target.Canvas(), TRect(5, 5, 9, 9));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 5 && y < 9;
      EXPECT_EQ(PixelAt(target, x, y), inside ? Rgb(127, 0, 128) : clLime) << x << "," << y;
    }
}

TEST(AlphaObjectTest, StrengthIsStoredOnlyAwayFromItsDefault) {
  auto written = [&](float strength) {
    TKWOAlphaObject alpha(nullptr);
    alpha.SetStrength(strength);
    TWriter writer;
    writer.WritePropertyList(&alpha);
    return writer.Text();
  };
  EXPECT_EQ(written(0.6f).find("Strength"), std::string::npos);
  EXPECT_NE(written(0.5f).find("Strength = 0.5"), std::string::npos);
  EXPECT_NE(written(0.0f).find("Strength = 0"), std::string::npos);
}

// The global container's lists are stored by their identifiers, any other list by its name.
TEST(AlphaObjectTest, AGlobalListIsStoredByItsIdentifier) {
  KWOStartGraphics();
  const TScopeExit end([] { KWOEndGraphics(); });
  ASSERT_NE(KWOContainer, nullptr);
  TImageList ownList(nullptr, 2, 2);

  auto written = [](TCustomImageList* list) {
    TKWOAlphaObject alpha(nullptr);
    alpha.SetImageList(list);
    TWriter writer;
    writer.WritePropertyList(&alpha);
    return writer.Text();
  };
  const struct {
    TCustomImageList* list;
    const char* internal;
  } globals[] = {{KWOContainer->ImageList(), "Internal = KWOIML30"},
                 {KWOContainer->BitmapList(), "Internal = KWOBML30"}};
  for (const auto& g : globals) {
    const std::string text = written(g.list);
    EXPECT_NE(text.find(g.internal), std::string::npos) << text;
    EXPECT_EQ(text.find("ImageList"), std::string::npos) << text;
  }
  EXPECT_EQ(written(&ownList).find("Internal"), std::string::npos);

  // Read back: the identifier names the global list; another one gives no list.
  for (const auto& [text, expected] :
       {std::pair<const char*, TCustomImageList*>{"<item Internal = KWOIML30 end>", KWOContainer->ImageList()},
        {"<item Internal = KWOBML30 end>", KWOContainer->BitmapList()},
        {"<item Internal = KWOWVL30 end>", nullptr}}) {
    TKWOAlphaObject alpha(nullptr);
    alpha.SetImageList(&ownList);
    TReader reader(text);
    reader.ReadPropertyList(&alpha);
    EXPECT_EQ(alpha.ImageList(), expected) << text;
  }
}

TEST(AlphaObjectTest, TheListBitmapFollowsTheImageList) {
  TImageList list(nullptr, 2, 2);
  TBitmap red, blue;
  MakeSurface(red, 2, 2, clRed);
  MakeSurface(blue, 2, 2, clBlue);
  list.Add(&red, nullptr);

  TKWOAlphaObject alpha(nullptr);
  int changes = 0;
  alpha.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  alpha.FillObject()->SetStyle(sfBitmapList);
  EXPECT_TRUE(alpha.IMLEmpty());
  changes = 0;
  alpha.SetImageList(&list);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(alpha.IMLEmpty());
  TBitmap* shown = alpha.FillObject()->ListBitmap();
  ASSERT_FALSE(shown->Empty());
  EXPECT_EQ(Pixels(*shown).substr(0, 7), "0000FF ");  // red

  alpha.SetIndex(0, 1);  // no second image yet: nothing to show
  EXPECT_TRUE(alpha.FillObject()->ListBitmap()->Empty());
  list.Add(&blue, nullptr);  // the list tells: the image is there now
  EXPECT_EQ(Pixels(*alpha.FillObject()->ListBitmap()).substr(0, 7), "FF0000 ");
  EXPECT_GE(changes, 2);
  // A class-library list is one list: its images are counted, whatever the list index.
  alpha.SetIndex(0, 2);
  EXPECT_TRUE(alpha.IMLEmpty());
  EXPECT_TRUE(alpha.FillObject()->ListBitmap()->Empty());
  alpha.SetIndex(0, 1);
  alpha.SetIndex(1, 5);
  EXPECT_FALSE(alpha.IMLEmpty());
  EXPECT_FALSE(alpha.FillObject()->ListBitmap()->Empty());
  alpha.SetIndex(1, 0);

  {
    TImageList gone(nullptr);
    alpha.SetImageList(&gone);
  }
  EXPECT_EQ(alpha.ImageList(), nullptr);  // a list that goes leaves the object
}

TEST(BitmapEffectTest, EffectsRunInChainOrder) {
  TKWOBitmapEffectObject fx(nullptr);
  EXPECT_FALSE(fx.Enabled());
  EXPECT_EQ(fx.GetSetStr(), "{Disabled}");
  TBitmap b;

  // Each on its own.
  const struct {
    int index;
    const char* pixels;
  } single[] = {
      {0, "00FF00 FFFFFF 0000FF FF0000 "},  // flip vertical
      {1, "FF0000 0000FF FFFFFF 00FF00 "},  // flip horizontal
      {3, "FFFF00 00FFFF FF00FF 000000 "},  // invert
  };
  for (const auto& c : single) {
    TKWOBitmapEffectObject one(nullptr);
    one.SetSwitch(c.index, true);
    MakeQuad(b);
    one.Draw(&b);
    EXPECT_EQ(Pixels(b), c.pixels) << c.index;
  }
  // Flip vertical before horizontal, then invert, then brightness: red at the top left ends at the
  // bottom right, inverted to cyan, then darkened.
  fx.SetSwitch(0, true);
  fx.SetSwitch(1, true);
  fx.SetSwitch(3, true);
  fx.SetBrightness(-16);
  MakeQuad(b);
  fx.Draw(&b);
  EXPECT_EQ(Pixels(b), "000000 EF00EF 00EFEF EFEF00 ");
  EXPECT_TRUE(fx.Enabled());
  EXPECT_EQ(fx.GetSetStr(), "{FV,FH,INV,B}");
  // Gray scale, with the alpha overlay last: gray of red 76, then half way to black: 38.
  TKWOBitmapEffectObject gray(nullptr);
  gray.SetSwitch(2, true);
  gray.AlphaBlend()->FillObject()->SetStyle(sfBrush);
  gray.AlphaBlend()->FillObject()->Brush()->SetColor(clBlack);
  gray.AlphaBlend()->SetStrength(0.5f);
  MakeQuad(b);
  gray.Draw(&b);
  EXPECT_EQ(PixelAt(b, 0, 0), Rgb(38, 38, 38));
  EXPECT_EQ(gray.GetSetStr(), "{alpha,GS}");
  fx.SetBrightness(1000);
  EXPECT_EQ(fx.Brightness(), 255);

  // A bitmap of another format keeps it.
  TBitmap device;
  MakeQuad(device);
  device.SetPixelFormat(pfDevice);
  TKWOBitmapEffectObject invert(nullptr);
  invert.SetSwitch(3, true);
  invert.Draw(&device);
  EXPECT_EQ(device.PixelFormat(), pfDevice);
  EXPECT_EQ(Pixels(device), "FFFF00 00FFFF FF00FF 000000 ");
}

TEST(BitmapEffectTest, ABufferedResultIsCopiedUntilAPropertyChanges) {
  TKWOBitmapEffectObject fx(nullptr);
  fx.SetSwitch(3, true);
  fx.SetSwitch(4, true);
  ASSERT_NE(fx.Buffer(), nullptr);
  TBitmap b;
  MakeQuad(b);
  fx.Draw(&b);
  EXPECT_TRUE(fx.BufferValid());
  const std::string inverted = Pixels(b);
  // The source changes; the buffer is copied as it is (callers call DestroyBuffer).
  MakeSurface(b, 2, 2, clBlack);
  fx.Draw(&b);
  EXPECT_EQ(Pixels(b), inverted);
  fx.SetBrightness(10);  // a change: the chain runs again
  EXPECT_FALSE(fx.BufferValid());
  MakeSurface(b, 2, 2, clBlack);
  fx.Draw(&b);
  EXPECT_EQ(PixelAt(b, 0, 0), Rgb(255, 255, 255));
  fx.DestroyBuffer();
  MakeSurface(b, 2, 2, clWhite);
  fx.Draw(&b);
  EXPECT_EQ(PixelAt(b, 0, 0), Rgb(10, 10, 10));
  fx.AlphaBlend()->SetStrength(0.1f);  // the alpha object counts too
  EXPECT_FALSE(fx.BufferValid());
  fx.SetSwitch(4, false);
  EXPECT_EQ(fx.Buffer(), nullptr);
}

TEST(BitmapEffectTest, RectangleFormsWorkWithinTheirRectangle) {
  TKWOBitmapEffectObject fx(nullptr);
  fx.SetSwitch(3, true);
  TBitmap source, dest;
  MakeSurface(source, 4, 4, clRed);
  MakeSurface(dest, 4, 4, clWhite);
  fx.DrawCopyRect(&source, TRect(1, 1, 3, 3), &dest);
  EXPECT_EQ(PixelAt(dest, 1, 1), Rgb(0, 255, 255));
  EXPECT_EQ(PixelAt(dest, 0, 0), clWhite);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 4, 4), Rgb(0, 255, 255)), 4);

  fx.DrawCutRect(&source, TRect(1, 0, 4, 2), &dest);
  EXPECT_EQ(dest.Width(), 3);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 3, 2), Rgb(0, 255, 255)), 6);

  // DrawCutRect2: the source rectangle to the destination's origin, the chain within destRect only.
  MakeSurface(dest, 4, 4, clWhite);
  fx.SetSwitch(4, true);
  fx.DrawCutRect2(&source, TRect(0, 0, 4, 4), &dest, TRect(0, 0, 2, 4));
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 2, 4), Rgb(0, 255, 255)), 8);
  EXPECT_EQ(CountColor(dest, TRect(2, 0, 4, 4), clRed), 8);
  // Buffered: the next call only draws the buffer.
  MakeSurface(dest, 4, 4, clBlack);
  fx.DrawCutRect2(&source, TRect(0, 0, 4, 4), &dest, TRect(0, 0, 4, 4));
  EXPECT_EQ(CountColor(dest, TRect(2, 0, 4, 4), clRed), 8);

  // The overlay within a rectangle.
  TKWOBitmapEffectObject overlay(nullptr);
  overlay.AlphaBlend()->FillObject()->SetStyle(sfBrush);
  overlay.AlphaBlend()->FillObject()->Brush()->SetColor(clBlack);
  overlay.AlphaBlend()->SetStrength(0.5f);
  MakeSurface(dest, 4, 4, clWhite);
  overlay.DrawCopyRect(&dest, TRect(2, 2, 4, 4), &dest);
  EXPECT_EQ(CountColor(dest, TRect(2, 2, 4, 4), Rgb(127, 127, 127)), 4);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 4, 4), clWhite), 12);
}

}  // namespace
