// The button panel: the worked example (five buttons in 45 pixels give 2 x 3 cells and a 40 x 61
// panel), an empty panel, hidden buttons taking no cell, cell sizes below a pixel, and the click with
// its button and index.
#include "tests/components/controls/ControlsTestSupport.h"

#include "components/controls/KWOButtonPanel.h"

#include <string>

namespace {

class ButtonPanelTest : public ControlsTest {
protected:
  TKWOButtonPanel* place(int buttons) {
    auto* panel = new TKWOButtonPanel(form_);
    panel->SetParent(form_);
    panel->Bevel()->SetMode(bmCustom);
    panel->Bevel()->SetStyleOuter(bvNone);
    panel->Bevel()->SetStyleInner(bvNone);
    for (int i = 0; i < buttons; ++i) panel->AddButton();
    // Each button added sizes the panel to its grid; the example's 45 pixels come last, through the
    // window's WM_SIZE.
    Show();
    panel->SetBounds(10, 10, 45, 20);
    return panel;
  }
  static TRect boundsOf(TControl* c) { return TRect(c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()); }
};

TEST_F(ButtonPanelTest, FiveButtonsIn45PixelsMakeTwoColumnsOfThreeRows) {
  TKWOButtonPanel* panel = place(5);
  ASSERT_EQ(panel->Bevel()->Extent(), 0);
  EXPECT_EQ(panel->Width(), 40);
  EXPECT_EQ(panel->Height(), 61);
  const TRect cells[] = {{0, 0, 20, 20}, {20, 0, 40, 20}, {0, 20, 20, 40}, {20, 20, 40, 40}, {0, 40, 20, 60}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(boundsOf(panel->Buttons()->Items(i)->Button()), cells[i]) << i;

  // A hidden button takes no cell: the fourth moves into the second's place.
  panel->Buttons()->Items(1)->Button()->SetVisible(false);
  panel->SetBorders();
  EXPECT_EQ(panel->Height(), 41);
  EXPECT_EQ(boundsOf(panel->Buttons()->Items(2)->Button()), TRect(20, 0, 40, 20));
  EXPECT_EQ(boundsOf(panel->Buttons()->Items(4)->Button()), TRect(20, 20, 40, 40));
}

TEST_F(ButtonPanelTest, AnEmptyPanelIsOneCellAndCellsAreNeverBelowAPixel) {
  TKWOButtonPanel* panel = place(0);
  EXPECT_TRUE(panel->GetEmpty());
  EXPECT_EQ(panel->Width(), 20);
  EXPECT_EQ(panel->Height(), 21);
  panel->SetBtnSize(1, 0);
  panel->SetBtnSize(0, -3);
  EXPECT_EQ(panel->ButtonWidth(), 1);
  EXPECT_EQ(panel->ButtonHeight(), 1);
  panel->AddButton();
  EXPECT_EQ(panel->Width(), 1);
  EXPECT_EQ(panel->Height(), 2);
}

TEST_F(ButtonPanelTest, AClickReportsItsButtonAndIndexAfterTheItemsOwnClick) {
  TKWOButtonPanel* panel = place(3);
  TEventLog log;
  panel->Buttons()->Items(2)->OnClick =
      TKWOOnCustomBtnClick::FromFunction([&log](TObject*, int index) { log.Add("item " + std::to_string(index)); });
  TKWOSpeedButton* clicked = nullptr;
  panel->OnButtonClick = TKWOBtnClickEvent::FromFunction([&](TObject* sender, TKWOSpeedButton* button, int index) {
    EXPECT_EQ(sender, panel);
    clicked = button;
    log.Add("panel " + std::to_string(index));
  });
  // The third cell: the first column of the second row.
  SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 25));
  SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 25));
  EXPECT_EQ(log.Joined(), "item 2 panel 2");
  EXPECT_EQ(clicked, panel->Buttons()->Items(2)->Button());
}

}  // namespace
