// The parent panel's back bitmap: kept only while there is a face to hold, rebuilt when the panel
// outgrows it and not when it shrinks, dropped with its image list; copied by children; and taken
// from a form host when the panel asks for it.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/ExtCtrls.h"
#include "components/controls/KWOParentPanel.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"

namespace {

constexpr COLORREF kImage = RGB(200, 30, 40);

class ParentPanelTest : public ControlsTest {
protected:
  TKWOCustomParentPanel* place(TRect bounds) {
    auto* p = new TKWOCustomParentPanel(form_);
    p->SetParent(form_);
    p->SetBoundsRect(bounds);
    p->Bevel()->SetMode(bmEdge);
    return p;
  }
  // A list of one plain-coloured image.
  TImageList* images() {
    auto* list = new TImageList(form_);
    list->SetSize(16, 16);
    TBitmap image;
    image.SetSize(16, 16);
    image.Canvas()->Brush()->SetColor(TColor(kImage));
    image.Canvas()->FillRect(TRect(0, 0, 16, 16));
    list->Add(&image, nullptr);
    return list;
  }
};

TEST_F(ParentPanelTest, BackBitmapGrowsWithThePanelAndGoesWithTheImageList) {
  TKWOCustomParentPanel* p = place(TRect(10, 10, 110, 60));
  Show();
  EXPECT_EQ(p->OwnBackBitmap(), nullptr) << "no image, nothing to hold";
  EXPECT_FALSE(p->CheckOptimized());

  TImageList* list = images();
  p->SetImageList(list);
  ASSERT_NE(p->OwnBackBitmap(), nullptr);
  EXPECT_EQ(p->OwnBackBitmap()->Width(), 100);
  EXPECT_EQ(p->OwnBackBitmap()->Height(), 50);
  EXPECT_TRUE(p->CheckOptimized());

  p->SetBounds(10, 10, 140, 70);
  EXPECT_EQ(p->OwnBackBitmap()->Width(), 140) << "outgrown: rebuilt";
  EXPECT_EQ(p->OwnBackBitmap()->Height(), 70);
  p->SetBounds(10, 10, 60, 30);
  EXPECT_EQ(p->OwnBackBitmap()->Width(), 140) << "shrunk: kept";
  EXPECT_EQ(p->OwnBackBitmap()->Height(), 70);

  delete list;
  EXPECT_EQ(p->ImageList(), nullptr);
  EXPECT_EQ(p->OwnBackBitmap(), nullptr);
}

TEST_F(ParentPanelTest, FaceAndChildrenShowTheImage) {
  TKWOCustomParentPanel* p = place(TRect(10, 10, 110, 60));
  p->Bevel()->SetMode(bmCustom);
  p->SetImageList(images());
  Show();
  EXPECT_EQ(WindowPixel(p, 4, 4), kImage);

  // A child copies its part of the bitmap: a given rectangle moved by the child's origin, or with
  // an empty one the canvas's clip box at its own corner.
  TBitmap* back = p->OwnBackBitmap();
  back->Canvas()->SetPixels(23, 17, TColor(RGB(1, 2, 3)));
  back->Canvas()->SetPixels(5, 6, TColor(RGB(4, 5, 6)));
  TBitmap target;
  target.SetSize(20, 20);
  ASSERT_TRUE(p->BackDrawArea(target.Canvas(), TRect(0, 0, 20, 20), TPoint(20, 15), 0));
  EXPECT_EQ(target.Canvas()->Pixels(3, 2), TColor(RGB(1, 2, 3)));
  ASSERT_TRUE(p->BackDrawArea(target.Canvas(), TRect(), TPoint(20, 15), 0));
  EXPECT_EQ(target.Canvas()->Pixels(5, 6), TColor(RGB(4, 5, 6)));
}

TEST_F(ParentPanelTest, ATransparentPanelPassingItsEffectsOnHoldsTheBackgroundBehindIt) {
  new TTestBackProvider(form_);  // pixel (x, y) is RGB(x, y, 77)
  TKWOCustomParentPanel* p = place(TRect(30, 20, 130, 80));
  p->SetTransparent(true);
  p->BackFX()->SetSwitch(3, true);
  Show();
  EXPECT_EQ(p->OwnBackBitmap(), nullptr) << "the effects are the panel's own: nothing to hold";
  p->SetPassBackFX(true);
  p->BackUpdate();
  ASSERT_NE(p->OwnBackBitmap(), nullptr);
  EXPECT_EQ(p->OwnBackBitmap()->Width(), 101);
  EXPECT_EQ(p->OwnBackBitmap()->Height(), 61);
  EXPECT_EQ(p->OwnBackBitmap()->Canvas()->Pixels(5, 7), TColor(RGB(35, 27, 77))) << "unaltered, from behind";
  p->BackFX()->SetSwitch(3, false);
  p->BackUpdate();
  EXPECT_EQ(p->OwnBackBitmap(), nullptr) << "no effects to pass on";
}

// A host of forms whose background is a known bitmap.
class TTestFormHost : public TPanel, public IKWOFormHost {
public:
  explicit TTestFormHost(TComponent* owner) : TPanel(owner), back_(new TTestBackProvider(owner)) {}
  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IKWOFormHost::IID) {
      object = static_cast<IKWOFormHost*>(this);
      return true;
    }
    return TPanel::GetInterface(iid, object);
  }
  IKWOBackground* FormHostBackground() override { return back_; }

private:
  TTestBackProvider* back_;
};

TEST_F(ParentPanelTest, FormHostGivesTheBackgroundOnlyWhenAsked) {
  auto* host = new TTestFormHost(form_);
  host->SetParent(form_);
  host->SetBounds(0, 0, 300, 200);
  auto* page = new TPanel(form_);
  page->SetParent(host);
  page->SetBounds(5, 5, 250, 150);
  auto* p = new TKWOCustomParentPanel(form_);
  p->SetParent(page);
  p->SetBounds(10, 20, 100, 50);

  struct Case {
    bool fdSupport, transparent, expected;
  };
  for (const Case& k : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    p->SetFDSupport(k.fdSupport);
    p->SetTransparent(k.transparent);
    EXPECT_EQ(p->FormDispSupport(), k.expected) << k.fdSupport << k.transparent;
  }
  void* object = nullptr;
  ASSERT_TRUE(host->GetInterface(IKWOFormHost::IID, object));
  EXPECT_EQ(p->BackBitmap(), static_cast<IKWOFormHost*>(object)->FormHostBackground()->BackBitmap());
  EXPECT_TRUE(p->BackBitmapCheck());

  // One level up is no host.
  p->SetParent(host);
  EXPECT_FALSE(p->FormDispSupport());
}

}  // namespace
