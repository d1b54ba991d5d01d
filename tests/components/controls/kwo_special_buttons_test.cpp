// Special buttons: each item keeps its speed button on the owner in step, a click reaches the
// item's OnClick with its index and then the owner, changes (the PNG glyph's too) reach the button and
// the owner, and the button is freed once whether the item or the owner goes first.
#include "tests/components/controls/ControlsTestSupport.h"

#include "components/controls/KWOSBtn.h"

namespace {

// An owner of special buttons that records what the collection tells it.
class TButtonsOwner : public TKWOCustomPanel, public IKWOSpecialButtonsOwner {
public:
  explicit TButtonsOwner(TComponent* owner) : TKWOCustomPanel(owner) {}
  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IKWOSpecialButtonsOwner::IID) {
      object = static_cast<IKWOSpecialButtonsOwner*>(this);
      return true;
    }
    return TKWOCustomPanel::GetInterface(iid, object);
  }
  void SpecialButtonsChanged(TKWOSpecialButtons*) override { ++Changes; }
  void SpecialButtonClick(TKWOSpeedButton*, int index) override { Log.Add("owner:" + std::to_string(index)); }
  int Changes = 0;
  TEventLog Log;
};

class SpecialButtonsTest : public ControlsTest {};

TEST_F(SpecialButtonsTest, ItemsKeepTheirButtonsInStepAndClickWithTheirIndex) {
  auto* owner = new TButtonsOwner(form_);
  owner->SetParent(form_);
  owner->SetBounds(10, 10, 200, 60);
  TKWOSpecialButtons buttons(owner, true);
  TKWOSpecialButton* first = buttons.Add();
  TKWOSpecialButton* second = buttons.Add();
  ASSERT_NE(second->Button(), nullptr);
  EXPECT_EQ(second->Button()->Parent(), owner);
  EXPECT_EQ(second->Button()->Owner(), owner);
  EXPECT_EQ(second->Button()->Tag(), 1);
  second->SetString(0, "Go");
  second->SetString(1, "Start it");
  EXPECT_EQ(second->Button()->Caption(), "Go");
  EXPECT_EQ(second->Button()->Hint(), "Start it");
  second->OnClick =
      TKWOOnCustomBtnClick::FromFunction([&](TObject*, int index) { owner->Log.Add("item:" + std::to_string(index)); });
  second->Button()->Click();
  EXPECT_EQ(owner->Log.Joined(), "item:1 owner:1");

  const int changes = owner->Changes;
  second->Layout()->SetSpacing(9);
  EXPECT_EQ(second->Button()->ButtonLayout()->Spacing(), 9);
  EXPECT_GT(owner->Changes, changes);

  TKWOSpecialButton* copy = buttons.Add();
  copy->Assign(second);
  EXPECT_EQ(copy->Button()->Caption(), "Go");
  EXPECT_EQ(copy->Button()->ButtonLayout()->Spacing(), 9);
  (void)first;
}

TEST_F(SpecialButtonsTest, APngGlyphReachesTheButtonWhicheverIsSetFirst) {
  auto* owner = new TButtonsOwner(form_);
  owner->SetParent(form_);
  TKWOSpecialButtons buttons(owner, true);
  TKWOPNGObject png(6, 8, 12, 10);
  // The switch first, the picture after it (the order code and some form data use).
  TKWOSpecialButton* item = buttons.Add();
  item->SetUsePngGlyph(true);
  item->SetPngGlyph(&png);
  EXPECT_TRUE(item->Button()->UsePngGlyph());
  EXPECT_EQ(item->Button()->PngGlyph()->Width(), 12);
  // A change of the item's picture itself reaches the button as well.
  TKWOPNGObject wider(6, 8, 20, 10);
  item->PngGlyph()->Assign(&wider);
  EXPECT_EQ(item->Button()->PngGlyph()->Width(), 20);
  item->PngGlyph()->Assign(nullptr);
  EXPECT_TRUE(item->Button()->PngGlyph()->Empty());
  // The picture first, then the switch.
  TKWOSpecialButton* other = buttons.Add();
  other->SetPngGlyph(&png);
  other->SetUsePngGlyph(true);
  EXPECT_EQ(other->Button()->PngGlyph()->Width(), 12);
  // A copy carries both.
  TKWOSpecialButton* copy = buttons.Add();
  copy->Assign(other);
  EXPECT_TRUE(copy->Button()->UsePngGlyph());
  EXPECT_EQ(copy->Button()->PngGlyph()->Width(), 12);
}

TEST_F(SpecialButtonsTest, DeletingAnItemFreesItsButtonAndAnOwnerGoingFirstIsNoticed) {
  auto* owner = new TButtonsOwner(form_);
  owner->SetParent(form_);
  {
    TKWOSpecialButtons buttons(owner, false);
    buttons.Add();
    const int before = owner->ComponentCount();
    buttons.Delete(0);
    EXPECT_EQ(owner->ComponentCount(), before - 1);
  }
  // The owner goes first: its buttons go with it, and the items forget them.
  auto* buttons = new TKWOSpecialButtons(owner, false);
  TKWOSpecialButton* item = buttons->Add();
  delete owner;
  EXPECT_EQ(item->Button(), nullptr);
  delete buttons;  // frees nothing twice
}

}  // namespace
