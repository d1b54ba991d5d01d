// The filled panel: its back bitmap follows the fill (dropped when empty, rebuilt at every size for a
// gradient, kept on shrinking otherwise), its children hear of a gradient's new size, its face and
// caption reach the screen, and a freed image list takes its image out of the fill.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/ImgList.h"
#include "components/controls/KWOPanelFill.h"

#include <vector>

namespace {

constexpr COLORREF kFill = RGB(30, 160, 60);

// Counts the colour changes a child hears of.
class TColourProbe : public TKWOCustomPanel {
public:
  using TKWOCustomPanel::TKWOCustomPanel;
  int changes = 0;

protected:
  void CMColorChanged(TMessage& message) override {
    ++changes;
    TKWOCustomPanel::CMColorChanged(message);
  }
};

class PanelFillTest : public ControlsTest {
protected:
  TKWOCustomPanelFill* place() {
    auto* p = new TKWOCustomPanelFill(form_);
    p->SetParent(form_);
    p->SetBounds(10, 10, 120, 80);
    return p;
  }
};

TEST_F(PanelFillTest, BackBitmapFollowsTheFill) {
  TKWOCustomPanelFill* p = place();
  Show();
  EXPECT_EQ(p->OwnBackBitmap(), nullptr) << "an empty fill holds nothing";

  p->FillObject()->Brush()->SetColor(TColor(kFill));
  p->FillObject()->SetStyle(sfBrush);
  ASSERT_NE(p->OwnBackBitmap(), nullptr);
  EXPECT_EQ(p->OwnBackBitmap()->Width(), 120);
  p->SetBounds(10, 10, 90, 60);
  EXPECT_EQ(p->OwnBackBitmap()->Width(), 120) << "a brush keeps its larger bitmap";

  p->FillObject()->SetStyle(sfGradient);
  p->SetBounds(10, 10, 70, 50);
  EXPECT_EQ(p->OwnBackBitmap()->Width(), 70) << "a gradient is drawn again when the panel shrinks";
  EXPECT_EQ(p->OwnBackBitmap()->Height(), 50);
  EXPECT_EQ(p->OwnBackBitmap()->PixelFormat(), pf24bit);

  p->FillObject()->SetStyle(sfNone);
  EXPECT_EQ(p->OwnBackBitmap(), nullptr);
}

// The fill's image from an image list goes with the list when the list is freed.
TEST_F(PanelFillTest, AFreedImageListTakesItsImageOutOfTheFill) {
  TKWOCustomPanelFill* p = place();
  auto* images = new TImageList(form_);
  TBitmap image;
  image.SetSize(16, 16);
  images->Add(&image, nullptr);
  p->SetImageList(images);
  ASSERT_EQ(p->FillObject()->ListBitmap()->Width(), 16);
  delete images;
  EXPECT_TRUE(p->FillObject()->ListBitmap()->Empty());
}

TEST_F(PanelFillTest, GradientResizeTellsTheChildren) {
  TKWOCustomPanelFill* p = place();
  auto* child = new TColourProbe(form_);
  child->SetParent(p);
  Show();
  p->SetBounds(10, 10, 100, 70);
  EXPECT_EQ(child->changes, 0) << "not for a brush";
  p->FillObject()->SetStyle(sfGradient);
  child->changes = 0;
  p->SetBounds(10, 10, 110, 75);
  EXPECT_GE(child->changes, 1);
}

TEST_F(PanelFillTest, FaceAndCaptionArePainted) {
  TKWOCustomPanelFill* p = place();
  p->Bevel()->SetMode(bmCustom);
  p->FillObject()->Brush()->SetColor(TColor(kFill));
  p->FillObject()->SetStyle(sfBrush);
  p->Font()->SetColor(clBlack);
  p->SetAlignment(agTopLeft);
  p->SetCaption("WWWW");
  Show();
  p->Repaint();
  EXPECT_EQ(WindowPixel(p, 100, 70), kFill);
  // Some pixel of the caption's top-left corner is the text's colour.
  bool text = false;
  for (int y = 0; y < 14 && !text; ++y)
    for (int x = 0; x < 30 && !text; ++x) text = WindowPixel(p, x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(text);
  EXPECT_FALSE(p->GetEmpty());
  p->SetCaption("");
  p->FillObject()->SetStyle(sfNone);
  EXPECT_TRUE(p->GetEmpty());
}

}  // namespace
