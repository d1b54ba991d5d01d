// TKWOGradient: defaults, two colours and stops, notifications, streaming of "ColorList",
// painting options and the summary.
#include "classlib/core/Streaming.h"
#include "components/graphics/KWOGradientWindows.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A component with a published gradient, for form files.
class TGradientHolder : public TComponent {
  KESTRUM_CLASS(TGradientHolder, TComponent)

public:
  explicit TGradientHolder(TComponent* owner) : TComponent(owner) {}
  TKWOGradient* Gradient() const { return gradient_.get(); }

private:
  // Made with the holder itself, so the gradient is there before a form file is read into it.
  std::unique_ptr<TKWOGradient> gradient_ = std::make_unique<TKWOGradient>(this);
};

}  // namespace

// The property has a getter and no setter: reading fills the gradient the holder already owns. The
// unnamed namespace is closed around this definition because a member may be defined from the
// enclosing scope.
void TGradientHolder::Publish(TPublisher<TGradientHolder>& p) { p.Property("Gradient", &TGradientHolder::Gradient); }

namespace {

// The event is bound to the address of a counter, which must therefore live as long as the setters
// that may call it.
struct ChangeCounter {
  int Count = 0;
  void Changed(TObject*) { ++Count; }
};

TEST(KWOGradientTest, DefaultsToSixteenColoursFromBlueToBlack) {
  TKWOGradient g(nullptr);
  EXPECT_EQ(g.ColorCount(), 16);
  EXPECT_EQ(g.Style(), gstVertical);
  EXPECT_TRUE(g.TwoColors());
  EXPECT_FALSE(g.PaletteRealize());
  ASSERT_EQ(g.ColorList().size(), 16u);
  EXPECT_EQ(g.ColorList().front(), clBlue);
  EXPECT_EQ(g.ColorList().back(), clBlack);
  // The divisor is ColorCount - 1, so entry 15 lands exactly on the end colour: MulDiv(1, 255, 15)
  // = 17 and 255 - 17 = 238 for this one.
  EXPECT_EQ(g.ColorList()[1], Rgb(0, 0, 238));  // 255 - MulDiv(1, 255, 15)
  EXPECT_EQ(g.GetPalette(), nullptr);
  EXPECT_EQ(g.GetSetStr(), "tVertical, Col: 16, 2 col mode");
}

TEST(KWOGradientTest, SettersRebuildAndNotifyOnChangesOnly) {
  TKWOGradient g(nullptr);
  ChangeCounter counter;
  g.OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
  // Both values equal the defaults, so nothing is rebuilt and no event is sent.
  g.SetColor(clBlue);
  g.SetStyle(gstVertical);
  EXPECT_EQ(counter.Count, 0);
  g.SetColor(clRed);
  g.SetEndColor(clWhite);
  g.SetColorCount(3);
  EXPECT_EQ(counter.Count, 3);
  // The middle entry is half way, and MulDiv rounds 127.5 up, which gives 128 for green and blue
  // while red stays at 255.
  EXPECT_EQ(g.ColorList(), (TKWOColorList{clRed, Rgb(255, 128, 128), clWhite}));
  g.SetColorCount(0);  // below the range
  EXPECT_EQ(g.ColorCount(), 2);
  g.SetStyle(gstElliptic);
  EXPECT_EQ(g.GetSetStr(), "tElliptic, Col: 2, 2 col mode");
  g.SetTwoColors(false);
  EXPECT_EQ(g.GetSetStr(), "tElliptic, Col: 2, mult. col mode");
  EXPECT_TRUE(g.ColorList().empty());  // multi-colour mode without stops
  // Three more events: the count went from 3 to the lower limit 2, then the style and the mode
  // changed. The last one is sent although the list became empty.
  EXPECT_EQ(counter.Count, 6);
}

TEST(KWOGradientTest, StopsMakeSegmentsAndClNoneAHardStep) {
  TKWOGradient g(nullptr);
  g.SetTwoColors(false);
  // One stop: no colours.
  g.SetColors({clRed});
  EXPECT_TRUE(g.ColorList().empty());
  // Red, clNone, green: a two-step run from red to clNone (read as white), then ColorCount div 2
  // colours from clNone to green without their start.
  g.SetColors({clRed, clNone, clLime});
  // The first two entries are the hard step. The call appends to them: 16 div 2 = 8 colours less
  // the start leaves 7, hence the 9 in all.
  TKWOColorList expected{clRed, clWhite};
  KWOGradientCreateColorList(clNone, clLime, 8, false, &expected);
  EXPECT_EQ(g.ColorList(), expected);
  EXPECT_EQ(g.ColorList().size(), 9u);
  EXPECT_EQ(g.ColorList().back(), clLime);
  // Three ordinary stops with 16 colours: 16 div 3 = 5 for the first segment, 16 div 3 for the next.
  g.SetColors({clRed, clLime, clBlue});
  // The second segment leaves out its start, which is already the end of the first, so clLime
  // stands once, at index 4. The total is 9 and not ColorCount.
  EXPECT_EQ(g.ColorList().size(), 5u + 4u);
  EXPECT_EQ(g.ColorList()[4], clLime);
  // Few colours per segment: a count of 1 keeps its start colour, 0 gives nothing.
  g.SetColorCount(3);
  g.SetColors({clRed, clLime});
  EXPECT_EQ(g.ColorList(), TKWOColorList{clRed});
  // 2 div 3 = 0 colours per segment, so code that uses ColorList must cope with an empty list even
  // when stops are set.
  g.SetColorCount(2);
  g.SetColors({clRed, clLime, clBlue});
  EXPECT_TRUE(g.ColorList().empty());
}

TEST(KWOGradientTest, ColorListIsStreamedOnlyWithStops) {
  // The reader creates the component from its class name in the text, so the class must be
  // registered before ReadComponentText; it is taken out again at the end.
  RegisterClasses({TGradientHolder::StaticClass()});
  TGradientHolder holder(nullptr);
  holder.SetName("Holder");
  EXPECT_EQ(WriteComponentText(&holder).find("ColorList"), std::string::npos);
  holder.Gradient()->SetTwoColors(false);
  // The stops mix named colours, clNone and a plain number, since each must survive the trip
  // through text.
  holder.Gradient()->SetColors({clRed, clNone, static_cast<TColor>(0x123456)});
  holder.Gradient()->SetStyle(gstTopRight);
  const std::string text = WriteComponentText(&holder);
  EXPECT_NE(text.find("Gradient.ColorList = (\r\n"), std::string::npos) << text;
  std::unique_ptr<TComponent> read(ReadComponentText(text, nullptr));
  auto* again = dynamic_cast<TGradientHolder*>(read.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Gradient()->Colors(), holder.Gradient()->Colors());
  EXPECT_EQ(again->Gradient()->Style(), gstTopRight);
  EXPECT_FALSE(again->Gradient()->TwoColors());
  // Beyond the stops, the computed colours must agree too: reading has to leave the gradient
  // rebuilt and ready to paint.
  EXPECT_EQ(again->Gradient()->ColorList(), holder.Gradient()->ColorList());
  UnRegisterClass(TGradientHolder::StaticClass());
}

TEST(KWOGradientTest, AssignCopiesEverySettingInOneNotification) {
  TKWOGradient a(nullptr), b(nullptr);
  a.SetColor(clRed);
  a.SetColorCount(40);
  a.SetStyle(gstSquare);
  a.SetTwoColors(false);
  a.SetColors({clRed, clBlue});
  a.SetPaletteRealize(true);
  ChangeCounter counter;
  b.OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
  b.Assign(&a);
  // The settings are taken over together and reported once, not once for each value that differs.
  // The handler of the target stays in place.
  EXPECT_EQ(counter.Count, 1);
  EXPECT_EQ(b.ColorCount(), 40);
  EXPECT_EQ(b.Style(), gstSquare);
  EXPECT_EQ(b.Colors(), a.Colors());
  EXPECT_EQ(b.ColorList(), a.ColorList());
  EXPECT_TRUE(b.PaletteRealize());
  EXPECT_NE(b.GetPalette(), nullptr);
}

TEST(KWOGradientTest, PaletteOptionOnlyWithPaletteRealize) {
  TKWOGradient g(nullptr);
  EXPECT_EQ(g.PaintOptions(), 0);
  g.SetPaletteRealize(true);
  EXPECT_EQ(g.PaintOptions(), kKWOGradientPalette);
  ASSERT_NE(g.GetPalette(), nullptr);
  // With no buffer and a count of 0, GetPaletteEntries returns the number of entries, here one for
  // each of the 16 colours.
  EXPECT_EQ(GetPaletteEntries(g.GetPalette(), 0, 0, nullptr), 16u);
  // Painted alike with and without the palette at 32 bits.
  TBitmap a, b;
  MakeSurface(a, 10, 32);
  MakeSurface(b, 10, 32);
  // The palette is put into the canvas before painting. It is switched off before the second
  // bitmap, so the two differ in that option alone.
  g.SetRealPalette(a.Canvas());
  g.PaintGradient(a.Canvas(), TRect(0, 0, 10, 32));
  g.SetPaletteRealize(false);
  g.PaintGradient(b.Canvas(), TRect(0, 0, 10, 32));
  for (int y = 0; y < 32; ++y) EXPECT_EQ(PixelAt(a, 5, y), PixelAt(b, 5, y)) << y;
  // The vertical style runs from top to bottom, and the outer rows hold the exact start and end
  // colours.
  EXPECT_EQ(PixelAt(b, 5, 0), clBlue);
  EXPECT_EQ(PixelAt(b, 5, 31), clBlack);
}

}  // namespace
