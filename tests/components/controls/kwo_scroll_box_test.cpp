// The scroll box: throttled repaints of a transparent box by Delta, InstantUpdate and the bar that
// ends a scroll, windows freed out of view and given back in view (the box's own recreation posted,
// never inside its scroll message), KWOFreeResources freeing children first, the client area inside
// each frame, a native renderer's edge as the themed ring, OnScroll only when a bar moved, and
// BorderStyle always bsNone.
#include "tests/components/controls/ControlsTestSupport.h"

#include "components/controls/KWOResWinControl.h"
#include "components/controls/KWOScrollBox.h"

#include <string>
#include <vector>

namespace {

// A windowed child that counts the scroll box's scroll events and records its windows' ends.
class TRow : public TKWOCustomControl {
public:
  TRow(TComponent* owner, std::vector<std::string>* log = nullptr) : TKWOCustomControl(owner), log_(log) {}
  int ScrollEvents = 0;

protected:
  void CMKWOScrollBoxScrollEvent(TMessage&) override { ++ScrollEvents; }
  void DestroyWnd() override {
    if (log_) log_->push_back(Name().c_str());
    TKWOCustomControl::DestroyWnd();
  }

private:
  std::vector<std::string>* log_;
};

class ScrollBoxTest : public ControlsTest {
protected:
  // A box of 200 x 100 with rows of 20 pixels, one under the other, 300 pixels wide.
  TKWOScrollBox* placeBox(int rows) {
    auto* box = new TKWOScrollBox(form_);
    box->SetParent(form_);
    box->SetBounds(10, 10, 200, 100);
    for (int i = 0; i < rows; ++i) {
      auto* row = new TRow(form_);
      row->SetName(("Row" + std::to_string(i)).c_str());
      row->SetParent(box);
      row->SetBounds(0, i * 20, 300, 20);
      rows_.push_back(row);
    }
    return box;
  }
  std::vector<TRow*> rows_;
};

LRESULT Scroll(TWinControl* box, UINT msg, int code, int pos = 0) {
  return SendMessageW(box->Handle(), msg, MAKEWPARAM(code, pos), 0);
}

TEST_F(ScrollBoxTest, ATransparentBoxRepaintsByDeltaAndAtTheEndOfEitherBar) {
  new TTestBackProvider(form_);
  TKWOScrollBox* box = placeBox(12);
  box->SetTransparent(true);
  Show();
  struct Case {
    int delta;
    bool instant;
    UINT bar;
    int expected;  // scroll events after three line steps and the end of the scroll
  };
  for (const Case c : {Case{1, true, WM_VSCROLL, 4}, Case{3, true, WM_VSCROLL, 2}, Case{3, true, WM_HSCROLL, 2},
                       Case{2, true, WM_HSCROLL, 2}, Case{3, false, WM_VSCROLL, 1}, Case{3, false, WM_HSCROLL, 1}}) {
    box->SetDelta(c.delta);
    box->SetInstantUpdate(c.instant);
    const int before = rows_[0]->ScrollEvents;
    for (int i = 0; i < 3; ++i) Scroll(box, c.bar, SB_LINEDOWN);
    Scroll(box, c.bar, SB_ENDSCROLL);
    EXPECT_EQ(rows_[0]->ScrollEvents - before, c.expected)
        << "Delta " << c.delta << (c.instant ? " instant " : " ") << (c.bar == WM_VSCROLL ? "vertical" : "horizontal");
    Scroll(box, c.bar, SB_TOP);
    Scroll(box, c.bar, SB_ENDSCROLL);
  }
  // An opaque box leaves its children alone.
  box->SetTransparent(false);
  const int before = rows_[0]->ScrollEvents;
  Scroll(box, WM_VSCROLL, SB_LINEDOWN);
  Scroll(box, WM_VSCROLL, SB_ENDSCROLL);
  EXPECT_EQ(rows_[0]->ScrollEvents, before);
}

TEST_F(ScrollBoxTest, SaveResourcesFreesWindowsOutOfViewAndGivesThemBackInView) {
  TKWOScrollBox* box = placeBox(32);
  box->SetSaveResources(true);
  Show();
  Pump();
  const auto withWindows = [&] {
    std::string s;
    for (TRow* row : rows_) s += row->HandleAllocated() ? '1' : '0';
    return s;
  };
  const int visibleRows = (box->ClientHeight() + 19) / 20;
  EXPECT_EQ(withWindows(), std::string(visibleRows, '1') + std::string(32 - visibleRows, '0'));

  // Ten rows down: the rows now in view get windows; the box's window is made again only once its
  // scroll message is done.
  const HWND before = box->Handle();
  box->VertScrollBar()->SetIncrement(20);
  for (int i = 0; i < 10; ++i) Scroll(box, WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(box->HandleAllocated() ? box->Handle() : nullptr, before) << "not inside its own scroll message";
  Pump();
  EXPECT_EQ(box->VertScrollBar()->Position(), 200);
  EXPECT_EQ(withWindows(),
            std::string(10, '0') + std::string(visibleRows, '1') + std::string(32 - 10 - visibleRows, '0'));
  EXPECT_EQ(rows_[12]->Top(), 40);
}

TEST_F(ScrollBoxTest, FreeResourcesFreesTheChildrenFirstAndWindowsComeBackWhenNeeded) {
  std::vector<std::string> log;
  auto* outer = new TRow(form_, &log);
  outer->SetName("Outer");
  outer->SetParent(form_);
  auto* inner = new TRow(form_, &log);
  inner->SetName("Inner");
  inner->SetParent(outer);
  auto* innermost = new TRow(form_, &log);
  innermost->SetName("Innermost");
  innermost->SetParent(inner);
  auto* sibling = new TRow(form_, &log);
  sibling->SetName("Sibling");
  sibling->SetParent(outer);
  Show();
  KWOFreeResources(outer);
  EXPECT_EQ(log, (std::vector<std::string>{"Innermost", "Inner", "Sibling", "Outer"}));
  EXPECT_FALSE(outer->HandleAllocated());
  EXPECT_FALSE(innermost->HandleAllocated());
  KWOFreeResources(nullptr);
  KWOFreeResources(outer);  // no window: nothing
  EXPECT_EQ(log.size(), 4u);
  EXPECT_NE(innermost->Handle(), nullptr);
  EXPECT_TRUE(outer->HandleAllocated());
}

TEST_F(ScrollBoxTest, TheClientAreaLiesInsideTheFrame) {
  struct Case {
    TKWOBevelMode mode;
    bool ctl3D;
    int border;  // on each side
  };
  for (const Case c :
       {Case{bmWindows, true, 2}, Case{bmWindows, false, 1}, Case{bmEdge, true, 2}, Case{bmStandard, true, 1}}) {
    TKWOScrollBox* box = placeBox(0);
    box->Bevel()->SetMode(c.mode);
    box->SetCtl3D(c.ctl3D);
    Show();
    EXPECT_EQ(box->ClientWidth(), 200 - 2 * c.border) << c.mode << " " << c.ctl3D;
    EXPECT_EQ(box->ClientHeight(), 100 - 2 * c.border) << c.mode << " " << c.ctl3D;
    delete box;
  }
}

TEST_F(FakeThemedControlsTest, AThemedBoxHasAOnePixelRingOfTheEditBorder) {
  auto* box = new TKWOScrollBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 200, 100);
  Show();
  EXPECT_EQ(box->ClientWidth(), 198);
  box->SetThemeMode(ttmNone);
  Pump();
  EXPECT_EQ(box->ClientWidth(), 196) << "the client edge";
}

TEST_F(NativeRendererControlsTest, UnderANativeRendererTheRingIsTheEditsSunkenEdge) {
  auto* box = new TKWOScrollBox(form_);
  box->SetParent(form_);
  box->SetBounds(10, 10, 200, 100);
  box->SetThemeMode(ttmNative);
  Show();
  EXPECT_EQ(box->ClientWidth(), 198);
  struct Case {
    bool enabled;
    TThemedEdit state;
  };
  for (const Case& c : {Case{true, teEditTextNormal}, Case{false, teEditTextDisabled}}) {
    box->SetEnabled(c.enabled);
    renderer_.Edges.clear();
    renderer_.Elements.clear();
    RedrawWindow(box->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(renderer_.Edges.empty()) << c.enabled;
    EXPECT_EQ(renderer_.Edges.back().Details, ThemedElementDetails(c.state));
    EXPECT_EQ(renderer_.Edges.back().EdgeKind, static_cast<unsigned>(EDGE_SUNKEN));
    EXPECT_EQ(renderer_.Edges.back().Flags, static_cast<unsigned>(BF_RECT));
    for (const TThemedElementDetails& drawn : renderer_.Elements) EXPECT_NE(drawn.Element, teEdit);
  }
}

TEST_F(ScrollBoxTest, OnScrollFiresOnlyWhenABarMoved) {
  TKWOScrollBox* box = placeBox(12);
  int scrolls = 0;
  box->OnScroll = TNotifyEvent::FromFunction([&](TObject*) { ++scrolls; });
  Show();
  Scroll(box, WM_VSCROLL, SB_LINEUP);  // at the top already
  Scroll(box, WM_VSCROLL, SB_ENDSCROLL);
  EXPECT_EQ(scrolls, 0);
  Scroll(box, WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(scrolls, 1);
  Scroll(box, WM_HSCROLL, SB_LINERIGHT);
  EXPECT_EQ(scrolls, 2);
  Scroll(box, WM_HSCROLL, SB_ENDSCROLL);
  EXPECT_EQ(scrolls, 2);
}

TEST_F(ScrollBoxTest, BorderStyleIsAlwaysNone) {
  TKWOScrollBox* box = placeBox(0);
  box->SetBorderStyle(bsSingle);
  EXPECT_EQ(box->BorderStyle(), bsNone);
  SetOrdProp(box, "BorderStyle", bsSingle);
  EXPECT_EQ(GetOrdProp(box, "BorderStyle"), bsNone);
  box->SetDelta(4);
  box->SetDelta(0);
  EXPECT_EQ(box->Delta(), 4) << "Delta 0 changes nothing";
}

}  // namespace
