// The page control of the main window in the prefix with Wine's "Light" visual style: the worked
// example of its size (1205 x 831, a 20-pixel Arial font) with the measured height of "Wq", and the
// themed pane and tabs drawn.
#include "tests/components/controls/ControlsTestSupport.h"

#include "components/controls/KWOPageControl.h"

namespace {

class PagesThemedTest : public ControlsTest {};

TEST_F(PagesThemedTest, MainWindowSizes) {
  ASSERT_NE(KWOUseThemeMode(false, ttmPlatform), ttmNone) << "the Light style is in use";
  form_->SetBounds(0, 0, 1240, 900);
  auto* pc = new TKWOPageControl(form_);
  pc->SetParent(form_);
  pc->SetTabStyle(tsNetTabs);
  pc->Font()->SetName("Arial");
  pc->Font()->SetHeight(-20);
  pc->SetBounds(0, 0, 1205, 831);
  auto* page = new TKWOTabSheet(form_);
  page->SetCaption("Page");
  page->SetPageControl(pc);
  Show();
  TBitmap measure;
  measure.Canvas()->Font()->Assign(pc->Font());
  const int wq = measure.Canvas()->TextHeight("Wq");
  EXPECT_EQ(pc->GetIntTabHeight(), 8 + wq);
  EXPECT_EQ(pc->GetTabAreaRect(), TRect(0, 0, 1205, 8 + wq + 2));
  const TRect display(4, 8 + wq + 2 + 4, 1201, 827);
  EXPECT_EQ(pc->GetDisplayRect(), display);
  EXPECT_EQ(page->BoundsRect(), display);
  pc->Repaint();
  ASSERT_EQ(pc->TabItems().size(), 1u);
  // The pane's frame lies between the tabs and the page, not the classic grey face.
  const TRect tab = pc->TabRect(0);
  EXPECT_NE(WindowPixel(pc, tab.Left + 10, tab.Top + 3), kFace);
}

}  // namespace
