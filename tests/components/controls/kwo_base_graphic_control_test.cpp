// The windowless control base and the routines shared with the windowed one: defaults, bounds
// notifications, index floors, updates against paint counts, transparency, theme notices, mouse
// events, back bitmaps from a form-level and a parent provider, and control locking.
#include "tests/components/controls/ControlsTestSupport.h"

#include "components/controls/KWOPanel.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOImageListItemWindows.h"

#include <string>
#include <vector>

namespace {

// A windowless control that paints the background behind it when transparent, else its Color, and
// counts its paints.
class TTestGraphic : public TKWOBaseGraphicControl {
public:
  explicit TTestGraphic(TComponent* owner) : TKWOBaseGraphicControl(owner) {}
  // Counts real Paint calls. Comparing it before and after Pump tells whether a change was painted
  // at once, later or not at all.
  int Paints = 0;
  int ThemeChanges = 0;
  // One entry for each notification, in order, so a test can tell one combined change from two
  // separate ones.
  std::vector<TKWOBoundsChangeStates> Bounds;
  using TKWOBaseGraphicControl::DoThemeChanged;

protected:
  void Paint() override {
    ++Paints;
    // The background is copied only if the check passes and the drawing succeeds. If either says
    // no, the control fills itself, so it is never left unpainted.
    if (!CheckOptimized() || !BackDrawArea(Canvas(), ClientRect(), TPoint(0, 0), 0)) FillControl();
  }
  void DoThemeChanged() override {
    ++ThemeChanges;
    TKWOBaseGraphicControl::DoThemeChanged();
  }
  void BoundsChange(TKWOBoundsChangeStates state) override {
    Bounds.push_back(state);
    TKWOBaseGraphicControl::BoundsChange(state);
  }
};

// A panel that provides its background to its children.
class TTestPanel : public TKWOCustomPanel {
public:
  explicit TTestPanel(TComponent* owner) : TKWOCustomPanel(owner) {}
};

class BaseGraphicControlTest : public ControlsTest {
protected:
  // The form owns the control whichever parent it gets, so the tests need not delete it. Parent
  // and owner differ on purpose, since some routines under test go by one and some by the other.
  TTestGraphic* place(TWinControl* parent, TRect bounds) {
    auto* c = new TTestGraphic(form_);
    c->SetParent(parent);
    c->SetBoundsRect(bounds);
    return c;
  }
};

TEST_F(BaseGraphicControlTest, DefaultsAreTransparentUnthemedAndThirtyPixelsSquare) {
  TTestGraphic c(nullptr);
  EXPECT_EQ(c.Width(), 30);
  EXPECT_EQ(c.Height(), 30);
  EXPECT_TRUE(c.Transparent());
  EXPECT_FALSE(c.ControlStyle().Contains(csOpaque));
  EXPECT_TRUE(c.ControlStyle().Contains(csReplicatable));
  EXPECT_EQ(c.ThemeMode(), ttmNone);
  EXPECT_FALSE(c.IsThemed());
  EXPECT_FALSE(c.CtlXP());
}

TEST_F(BaseGraphicControlTest, BoundsChangesTellWhatChanged) {
  TTestGraphic* c = place(form_, TRect(10, 10, 40, 40));
  // Placing the control has already recorded a move; it is dropped so that the entries below count
  // from zero.
  c->Bounds.clear();
  c->SetBounds(10, 10, 30, 30);
  EXPECT_TRUE(c->Bounds.empty()) << "the same rectangle tells nothing";
  c->SetLeft(11);
  c->SetWidth(31);
  // Position and size change in one call, and one notification carries both flags.
  c->SetBounds(0, 0, 5, 5);
  ASSERT_EQ(c->Bounds.size(), 3u);
  EXPECT_EQ(c->Bounds[0], TKWOBoundsChangeStates{bcPos});
  EXPECT_EQ(c->Bounds[1], TKWOBoundsChangeStates{bcSize});
  EXPECT_EQ(c->Bounds[2], (TKWOBoundsChangeStates{bcPos, bcSize}));
}

TEST_F(BaseGraphicControlTest, IndexesBelowTheirFloorChangeNothing) {
  TTestGraphic c(nullptr);
  // Index 0 is the image index with a floor of -1, index 1 the list index with a floor of 0. A
  // value below the floor leaves the old one in place.
  c.SetIndex(0, -1);
  EXPECT_EQ(c.ImageIndex(), -1);
  c.SetIndex(0, -2);
  EXPECT_EQ(c.ImageIndex(), -1);
  c.SetIndex(1, -1);
  EXPECT_EQ(c.ListIndex(), 0);
  c.SetIndex(1, 3);
  EXPECT_EQ(c.ListIndex(), 3);
  // Without an image list there is no image, whatever the indexes say.
  EXPECT_TRUE(c.IMLEmpty());
}

TEST_F(BaseGraphicControlTest, AnItemOfAStoresLaterListIsAnImage) {
  TKWOImageList store(nullptr);
  store.Add(nullptr);
  store.Add(nullptr);
  TBitmap image;
  image.SetSize(16, 16);
  // Two lists are added and just the second gets an image, so list 1 with image 0 is the one pair
  // that exists. Image 1 of that list, the empty list 0 and a list index of 2 past the end all
  // count as empty.
  store.GetArrayItem(1)->Add(&image, nullptr);
  TTestGraphic c(nullptr);
  c.SetImageList(&store);
  const struct {
    int listIndex, imageIndex;
    bool empty;
  } cases[] = {{1, 0, false}, {1, 1, true}, {0, 0, true}, {2, 0, true}};
  for (const auto& k : cases) {
    c.SetIndex(1, k.listIndex);
    c.SetIndex(0, k.imageIndex);
    EXPECT_EQ(c.IMLEmpty(), k.empty) << k.listIndex << ", " << k.imageIndex;
  }
  c.SetImageList(nullptr);
}

TEST_F(BaseGraphicControlTest, ChangesInsideAnUpdateRepaintOnceAtItsEnd) {
  TTestGraphic* c = place(form_, TRect(10, 10, 40, 40));
  Show();
  // Read after Show, so the first paint of the window is not counted.
  const int before = c->Paints;
  c->BeginUpdate();
  c->BeginUpdate();
  // A hundred changes inside the bracket lead to a single paint at its end.
  for (int i = 0; i < 100; ++i) c->GetChange(nullptr);
  // Brackets nest: this closes the inner one and leaves the depth at 1, so even asking for a
  // repaint does nothing yet.
  c->EndUpdate(true);
  Pump();
  EXPECT_EQ(c->Paints, before) << "still inside the outer bracket";
  c->EndUpdate(true);
  Pump();
  EXPECT_EQ(c->Paints, before + 1);
  // EndUpdate(false) does not repaint; EndUpdate(true) at 0 does.
  c->BeginUpdate();
  c->EndUpdate(false);
  Pump();
  EXPECT_EQ(c->Paints, before + 1);
  c->EndUpdate(true);
  Pump();
  EXPECT_EQ(c->Paints, before + 2);
  // The style manager's bracket, asked for as the graphics library asks, shows its changes at its end.
  IKWOUpdateBracket* bracket = nullptr;
  // The pointer is used right below, so a failed lookup has to end the test here.
  ASSERT_TRUE(KWOSupports(c, bracket));
  bracket->BeginUpdate();
  c->GetChange(nullptr);
  Pump();
  EXPECT_EQ(c->Paints, before + 2);
  // This EndUpdate takes no argument, and closing the bracket repaints as EndUpdate(true) does.
  bracket->EndUpdate();
  Pump();
  EXPECT_EQ(c->Paints, before + 3);
}

TEST_F(BaseGraphicControlTest, AnOpaqueControlIsPaintedAtOnceATransparentOneLater) {
  TTestGraphic* c = place(form_, TRect(10, 10, 40, 40));
  Show();
  c->SetTransparent(false);  // CMTRANSPARENTCHANGED: painted now
  EXPECT_TRUE(c->ControlStyle().Contains(csOpaque));
  // No messages have been pumped since the change, so a count above 0 means that the paint
  // happened inside the call.
  const int opaque = c->Paints;
  EXPECT_GT(opaque, 0);
  c->InvalidateControl();
  EXPECT_EQ(c->Paints, opaque + 1);
  c->SetTransparent(true);
  EXPECT_FALSE(c->ControlStyle().Contains(csOpaque));
  const int transparent = c->Paints;
  // For a transparent control the same call only queues the paint: the count stands still until
  // Pump and then rises by one.
  c->InvalidateControl();
  EXPECT_EQ(c->Paints, transparent);
  Pump();
  EXPECT_EQ(c->Paints, transparent + 1);
  // Switching transparency off this way also brings csOpaque back, so the property and the style
  // agree.
  c->DisableTransMode();
  EXPECT_FALSE(c->Transparent());
  EXPECT_TRUE(c->ControlStyle().Contains(csOpaque));
}

TEST_F(BaseGraphicControlTest, ThemeNoticesReachDoThemeChanged) {
  TTestGraphic* c = place(form_, TRect(10, 10, 40, 40));
  Show();
  // The system's theme message is answered with 1, and the library's own message below takes the
  // same path to DoThemeChanged.
  EXPECT_EQ(c->Perform(WM_THEMECHANGED), 1);
  c->Perform(CMKWOThemeChanged);
  EXPECT_EQ(c->ThemeChanges, 2);
  // A change of the mode reaches it, unless the global mode applies.
  c->SetThemeMode(ttmPlatform);
  EXPECT_EQ(c->ThemeChanges, 3);
  c->SetThemeGlobalMode(true);
  EXPECT_EQ(c->ThemeChanges, 4);
  // While the global mode is on, the control's own mode has no say, so changing it gives no notice
  // and the count stays at 4.
  c->SetThemeMode(ttmNone);
  EXPECT_EQ(c->ThemeChanges, 4);
}

TEST_F(BaseGraphicControlTest, MouseEventsFireOnlyWhileEnabled) {
  TTestGraphic* c = place(form_, TRect(10, 10, 40, 40));
  std::string log;
  c->OnMouseEnter = TNotifyEvent::FromFunction([&](TObject*) { log += "enter "; });
  c->OnMouseExit = TNotifyEvent::FromFunction([&](TObject*) { log += "exit "; });
  c->Perform(CM_MOUSEENTER);
  c->Perform(CM_MOUSELEAVE);
  // The messages still arrive at the disabled control, but neither handler is called, so the log
  // keeps its first two words.
  c->SetEnabled(false);
  c->Perform(CM_MOUSEENTER);
  c->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(log, "enter exit ");
}

TEST_F(BaseGraphicControlTest, TransparentControlOnAFormCopiesTheFormLevelProvidersBitmap) {
  TTestGraphic* c = place(form_, TRect(10, 20, 40, 50));
  // No provider yet: it paints by itself.
  EXPECT_FALSE(KWOBackBitmapCheck(c));
  EXPECT_EQ(KWOBackBitmap(c), nullptr);
  EXPECT_EQ(KWOBackMapPoint(c, TPoint(1, 2)), TPoint(1, 2));
  // A control that provides is passed over; the first non-control provider counts.
  auto* panel = new TTestPanel(form_);
  // Two providers are created so that the order matters: the form's earlier one is used and the
  // later one ignored.
  auto* provider = new TTestBackProvider(form_);
  auto* second = new TTestBackProvider(form_);
  EXPECT_TRUE(KWOBackBitmapCheck(c));
  EXPECT_EQ(KWOBackBitmap(c), provider->BackBitmap());
  EXPECT_NE(KWOBackBitmap(c), second->BackBitmap());
  // The point is mapped to the form by adding the control's origin: 1, 2 plus 10, 20 gives 11, 22.
  // Without a provider the point came back unchanged.
  EXPECT_EQ(KWOBackMapPoint(c, TPoint(1, 2)), TPoint(11, 22));
  // On a form the provider's check counts, not the control's own transparency.
  c->SetTransparent(false);
  EXPECT_TRUE(KWOBackBitmapCheck(c));
  c->SetTransparent(true);
  provider->Check = false;
  EXPECT_FALSE(KWOBackBitmapCheck(c));
  provider->Check = true;

  Show();
  HWND window = form_->Handle();
  HDC dc = GetDC(window);
  // The right and bottom edges are exclusive, so 39, 49 is the last pixel of the control. With the
  // first pixel and one inside, this would show a copy that is shifted or cut short.
  for (TPoint p : {TPoint(10, 20), TPoint(39, 49), TPoint(25, 33)})
    EXPECT_EQ(GetPixel(dc, p.x, p.y) & 0xFFFFFF, ProviderPixel(p.x, p.y)) << p.x << "," << p.y;
  ReleaseDC(window, dc);
  delete panel;
}

TEST_F(BaseGraphicControlTest, TransparentChildOfAPanelCopiesItsPartOfThePanelsBackground) {
  new TTestBackProvider(form_);
  auto* panel = new TTestPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(50, 40, 200, 150);
  panel->SetTransparent(true);
  // The child is at 5, 6 in a panel at 50, 40. Its point 1, 1 therefore lies at 50 + 5 + 1 = 56
  // and 40 + 6 + 1 = 47 on the form.
  TTestGraphic* c = place(panel, TRect(5, 6, 35, 36));
  EXPECT_TRUE(KWOBackBitmapCheck(c));
  // The panel has no border: the child's origin lies at the panel's origin plus its own.
  EXPECT_EQ(KWOBackMapPoint(c, TPoint(1, 1)), TPoint(56, 47));
  // Without the child's transparency, the parent path says no.
  c->SetTransparent(false);
  EXPECT_FALSE(KWOBackBitmapCheck(c));
  // Transparency has to be back before the window is shown, because the pixels read below are
  // those copied from the background.
  c->SetTransparent(true);

  Show();
  HDC dc = GetDC(panel->Handle());
  // The points are in the panel's coordinates, so the expected pixel adds the panel's 50, 40. The
  // first two are the child's corners and the last two the panel's, which shows that both copy the
  // provider's bitmap without a seam.
  for (TPoint p : {TPoint(5, 6), TPoint(34, 35), TPoint(0, 0), TPoint(199, 149)})
    EXPECT_EQ(GetPixel(dc, p.x, p.y) & 0xFFFFFF, ProviderPixel(50 + p.x, 40 + p.y)) << p.x << "," << p.y;
  ReleaseDC(panel->Handle(), dc);
}

TEST_F(BaseGraphicControlTest, WithoutAParentThereIsNoBackBitmap) {
  TTestGraphic c(nullptr);
  EXPECT_FALSE(KWOBackBitmapCheck(&c));
  EXPECT_EQ(KWOBackBitmap(&c), nullptr);
  EXPECT_EQ(KWOBackBitmapPalette(&c), nullptr);
  EXPECT_FALSE(c.CheckOptimized());
  // A null control is accepted and has no background to copy.
  EXPECT_FALSE(KWOBackBitmapCheck(nullptr));
}

TEST_F(BaseGraphicControlTest, BackUpdateReachesTheProvidingChildrenButNotTheCaller) {
  auto* panel = new TTestPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(0, 0, 200, 100);
  auto* inner = new TTestPanel(form_);
  inner->SetParent(panel);
  inner->SetBounds(50, 50, 20, 20);
  TTestGraphic* c = place(panel, TRect(0, 0, 10, 10));
  new TTestBackProvider(form_);
  panel->SetTransparent(true);
  Show();
  const int before = c->Paints;
  // Called with the panel alone, this repaints the transparent control inside it once.
  KWOBackUpdate(panel);
  Pump();
  EXPECT_EQ(c->Paints, before + 1);
  // The control passed as the component is left out.
  const int again = c->Paints;
  // Here the control itself is the component and the panel the parent whose children are updated.
  // Leaving the caller out keeps a control from setting off its own repaint.
  KWOBackUpdate(c, panel);
  Pump();
  EXPECT_EQ(c->Paints, again);
}

TEST_F(BaseGraphicControlTest, ControlsAreLockedOnAFormAndAmongAControlsChildren) {
  auto* a = new TTestPanel(form_);
  a->SetParent(form_);
  auto* b = new TTestPanel(form_);
  b->SetParent(a);
  auto* c = new TTestPanel(nullptr);  // not owned by the form
  c->SetParent(a);
  // The form's version goes by ownership and not by parent: b is reached although it sits inside
  // a, while c sits beside it and stays unlocked because the form does not own it.
  KWOSetCtlLocked(form_, true);
  EXPECT_TRUE(a->ControlLocked());
  EXPECT_TRUE(b->ControlLocked());
  EXPECT_FALSE(c->ControlLocked());
  // The cast picks the version for a control's children. It unlocks b and leaves the lock on a
  // itself as it was.
  KWOSetCtlLocked(static_cast<TWinControl*>(a), false);
  EXPECT_TRUE(a->ControlLocked()) << "the control's own children only";
  EXPECT_FALSE(b->ControlLocked());
  EXPECT_FALSE(c->ControlLocked());
  // A bare null would not say which version is meant, so both are cast; each accepts null and does
  // nothing.
  KWOSetCtlLocked(static_cast<TCustomForm*>(nullptr), true);
  KWOSetCtlLocked(static_cast<TWinControl*>(nullptr), true);
  delete c;
}

}  // namespace
