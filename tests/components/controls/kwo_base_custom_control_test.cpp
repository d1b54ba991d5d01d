// The windowed control bases: the constructor's values, updates against paint counts, the wide
// hint, the opaque-state matrix with its recreations, own and global theme modes, the library's
// message table, the three ways of erasing, flat frames in the window's frame, focus and after
// events, moving and sizing by hit tests, the themed border's element and state, and the list and tree
// view bases.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "components/controls/KWOPanel.h"
#include "components/graphics/KWOCFCSettingObject.h"
#include "components/graphics/KWOContainerWindows.h"
#include "components/graphics/KWOFaceController.h"
#include "components/graphics/ThemedElements.h"
#include "components/runtime/KWOUnicode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A windowed control that counts its paints, windows and theme notices, with a client edge when
// asked (the frame the flat border draws over).
class TTestControl : public TKWOCustomControl {
public:
  // The clientEdge choice is only stored here; CreateParams reads it when a window is made, so a
  // recreated window gets the same frame.
  explicit TTestControl(TComponent* owner, bool clientEdge = false) : TKWOCustomControl(owner), edge_(clientEdge) {}
  // The counters only grow, except where a test resets them. Tests therefore compare against a
  // value taken after Show rather than expect absolute numbers.
  int Paints = 0;
  int WindowsMade = 0;
  int ThemeChanges = 0;
  int BackChanges = 0;
  bool ReadOnly = false;
  // Not owned. Null turns the focus log off, so only a control given a string writes to it, and
  // two controls can share one string to show their common order.
  std::string* Log = nullptr;
  using TKWOCustomControl::DoThemeChanged;
  using TKWOCustomControl::RestoreBorderBack;
  using TKWOCustomControl::RestoreBorderFront;

  bool GetReadOnly() override { return ReadOnly; }

protected:
  // The base fills the parameters first, and the edge is then added to the style it chose. The
  // edge gives the two-pixel frame that the flat border test reads pixel by pixel.
  void CreateParams(TCreateParams& params) override {
    TKWOCustomControl::CreateParams(params);
    if (edge_) params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  // Runs for the first window and again for each recreation, which is how tests notice that a
  // change of opaque state replaced the window.
  void CreateWnd() override {
    ++WindowsMade;
    TKWOCustomControl::CreateWnd();
  }
  void Paint() override {
    ++Paints;
    TKWOCustomControl::Paint();
  }
  void DoThemeChanged() override {
    ++ThemeChanges;
    TKWOCustomControl::DoThemeChanged();
  }
  void CMKWOBackChanged(TMessage& message) override {
    ++BackChanges;
    TKWOCustomControl::CMKWOBackChanged(message);
  }
  // Logs before calling the base, so the control's own entry stands ahead of anything the base's
  // handling adds to the same string.
  void DoEnter() override {
    add("enter");
    TKWOCustomControl::DoEnter();
  }
  void DoExit() override {
    add("exit");
    TKWOCustomControl::DoExit();
  }

private:
  // Appends entries such as "enter:A " with a trailing space; expected logs must therefore end in
  // a space too.
  void add(const char* what) {
    if (Log) *Log += std::string(what) + ":" + Name().c_str() + " ";
  }
  bool edge_;
};

class BaseCustomControlTest : public ControlsTest {
protected:
  // Makes a control owned by form_, which is why callers keep plain pointers and delete nothing.
  // The parent may be another control than the form, and the bounds are relative to that parent.
  // An empty name leaves the control unnamed.
  TTestControl* place(TWinControl* parent, TRect bounds, bool clientEdge = false, const char* name = "") {
    auto* c = new TTestControl(form_, clientEdge);
    if (*name) c->SetName(name);
    c->SetParent(parent);
    c->SetBoundsRect(bounds);
    return c;
  }
};

// The control has neither owner nor parent here. csOpaque is still out although Transparent is
// false: the constructor does not settle the opaque state, CheckOpaqueState does.
TEST_F(BaseCustomControlTest, ConstructorGivesTheTablesValues) {
  TTestControl c(nullptr);
  EXPECT_EQ(c.Color(), clBtnFace);
  EXPECT_EQ(c.Width(), 100);
  EXPECT_EQ(c.Height(), 40);
  EXPECT_FALSE(c.TabStop());
  EXPECT_FALSE(c.ControlStyle().Contains(csOpaque));
  EXPECT_EQ(c.ThemeMode(), ttmPlatform);
  EXPECT_TRUE(c.CtlXP());
  EXPECT_TRUE(c.ParentBackground());
  EXPECT_FALSE(c.Transparent());
  EXPECT_EQ(c.UpdateCount(), 0);
  EXPECT_EQ(c.SizingBorder(), 4);
  EXPECT_FALSE(c.IsThemed()) << "the project's prefix is classic";
}

TEST_F(BaseCustomControlTest, ChangesInsideAnUpdateRepaintOnceAtItsEnd) {
  TTestControl* c = place(form_, TRect(10, 10, 110, 50));
  auto* images = new TImageList(form_);
  c->SetImageList(images);
  Show();
  Pump(50);
  // The baseline is taken after Show and a pump, so the first paints are already behind it. The
  // later expectations then count on from it: +1 for the bracket, +2 for a single change, +3 for
  // EndUpdate at zero, +4 for the interface's bracket.
  const int before = c->Paints;
  // Each index change tells GetChange; inside the bracket nothing is painted.
  c->BeginUpdate();
  for (int i = 1; i <= 1000; ++i) c->SetIndex(0, i);
  // The pump delivers any waiting paint message; without it an unchanged count could just mean
  // that the paint had not arrived yet.
  Pump();
  EXPECT_EQ(c->Paints, before);
  c->EndUpdate(true);
  Pump();
  EXPECT_EQ(c->Paints, before + 1);
  // Outside a bracket every change shows.
  c->SetIndex(0, 5);
  Pump();
  EXPECT_EQ(c->Paints, before + 2);
  // At 0, EndUpdate(true) still repaints; EndUpdate(false) never does.
  c->EndUpdate(true);
  Pump();
  EXPECT_EQ(c->Paints, before + 3);
  // The change is reported directly to GetChange, so there is something to show; ending the
  // bracket with false still leaves the count at +3.
  c->BeginUpdate();
  c->GetChange(nullptr);
  c->EndUpdate(false);
  Pump();
  EXPECT_EQ(c->Paints, before + 3);
  // EndUpdate was called once more than BeginUpdate above. The count stops at zero: 1, 0, 0 for
  // the extra call, 1, 0. Were it to go negative, it would stand at -1 here and later brackets
  // would be out of step.
  EXPECT_EQ(c->UpdateCount(), 0);
  // The style manager's bracket, asked for as the graphics library asks, shows its changes at its end.
  IKWOUpdateBracket* bracket = nullptr;
  // The bracket is reached through its interface and not through the control's own methods. Its
  // EndUpdate takes no argument and repaints, like EndUpdate(true).
  ASSERT_TRUE(KWOSupports(c, bracket));
  bracket->BeginUpdate();
  c->SetIndex(0, 9);
  Pump();
  EXPECT_EQ(c->Paints, before + 3);
  bracket->EndUpdate();
  Pump();
  EXPECT_EQ(c->Paints, before + 4);
  // The list's end is the reference's end.
  delete images;
  EXPECT_EQ(c->ImageList(), nullptr);
  // Changes an index after the list is gone. Nothing is compared; the call has to get through
  // without reaching for the deleted list.
  c->SetIndex(0, 7);
}

TEST_F(BaseCustomControlTest, TheWideHintKeepsItsPlatformForm) {
  TTestControl c(nullptr);
  c.SetHint(u"Канал \u2116 1|\u03a9");
  EXPECT_EQ(c.Hint(), UnicodeString(u"Канал \u2116 1|\u03a9"));
  // The qualified call reads the hint kept by the class library's base, which the control's own
  // Hint hides. It must be the converted form of the wide text, so both have to change together
  // when a hint is set.
  EXPECT_EQ(c.TControl::Hint(), KWOConvertPlatformHint(c.Hint()));
}

TEST_F(BaseCustomControlTest, TransparencyChangesOfAVisibleControlRecreateItsWindow) {
  TTestControl* c = place(form_, TRect(10, 10, 110, 50));
  Show();
  // Taken before CheckOpaqueState, so the single new window expected below covers both calls:
  // settling the state directly makes none, and the change of transparency makes one.
  const int made = c->WindowsMade;
  // Classic: opaque exactly when not transparent.
  EXPECT_TRUE(c->CheckOpaqueState()) << "the constructor leaves it unsettled";
  EXPECT_TRUE(c->ControlStyle().Contains(csOpaque));
  c->SetTransparent(true);
  EXPECT_TRUE(c->IsNotOpaque());
  EXPECT_EQ(c->WindowsMade, made + 1);
  // ParentBackground does not matter unthemed: no change of state, no window.
  c->SetParentBackground(false);
  EXPECT_EQ(c->WindowsMade, made + 1);
  c->SetTransparent(false);
  EXPECT_EQ(c->WindowsMade, made + 2);
  // A hidden control keeps its window.
  c->SetVisible(false);
  c->SetTransparent(true);
  // The property itself still changes while the control is hidden; only the recreation is left
  // out.
  EXPECT_EQ(c->WindowsMade, made + 2);
}

TEST_F(BaseCustomControlTest, ThemeModeOwnOrGlobal) {
  TTestControl* c = place(form_, TRect(10, 10, 110, 50));
  auto* child = place(c, TRect(0, 0, 10, 10));
  // Placing the controls may already have sent notices, so both counts start again from zero.
  c->ThemeChanges = child->ThemeChanges = 0;
  c->SetThemeMode(ttmNone);
  EXPECT_EQ(c->ThemeChanges, 1);
  EXPECT_EQ(child->ThemeChanges, 1) << "passed on as CMKWOThemeChanged";
  // The control's own mode is ttmNone at this point, so going over to the global mode is a change
  // and is announced.
  c->SetThemeGlobalMode(true);
  EXPECT_EQ(c->ThemeChanges, 2);
  // The own mode really changes here, from ttmNone to ttmPlatform, yet no notice follows while the
  // global mode is in force. The repeated call below changes nothing at all.
  c->SetThemeMode(ttmPlatform);
  EXPECT_EQ(c->ThemeChanges, 2) << "the global mode applies";
  c->SetThemeMode(ttmPlatform);
  EXPECT_EQ(c->ThemeChanges, 2);
  c->Perform(WM_THEMECHANGED);
  c->Perform(CMKWOThemeChanged);
  // Each of the two messages gives one notice, whether it comes from the system or from a parent
  // control: 2 + 2 = 4.
  EXPECT_EQ(c->ThemeChanges, 4);
}

TEST_F(BaseCustomControlTest, TheListViewBasePassesThemeChangesToItsChildren) {
  auto* view = new TKWOBaseListView(form_);
  view->SetParent(form_);
  view->SetBounds(10, 10, 200, 120);
  auto* child = new TTestBox(form_);
  child->SetParent(view);
  Show();
  EXPECT_EQ(view->ThemeMode(), ttmPlatform);
  EXPECT_FALSE(view->ThemeGlobalMode());
  // Recording starts after Show, so messages from the making of the windows are not in the list.
  child->RecordMessages = true;
  // Counts through the whole record every time, so the expected numbers are running totals: 1, 2,
  // 2, 3.
  const auto themeChanges = [&] { return std::count(child->Messages.begin(), child->Messages.end(), 0xB0D6u); };
  view->SetThemeMode(ttmNone);
  EXPECT_EQ(themeChanges(), 1);
  EXPECT_FALSE(view->IsThemed());
  // The same mode again is no change. The total of 2 below has room only for the switch to the
  // global mode, so a notice from this line would make it fail.
  view->SetThemeMode(ttmNone);
  view->SetThemeGlobalMode(true);
  EXPECT_EQ(themeChanges(), 2);
  view->SetThemeMode(ttmPlatform);
  EXPECT_EQ(themeChanges(), 2) << "the global mode applies";
  view->Perform(CMKWOThemeChanged);
  EXPECT_EQ(themeChanges(), 3);
  // A real list-view window: a column goes in.
  LVCOLUMNW column{};
  // The mask tells the list view which fields are filled in; only cx is read.
  column.mask = LVCF_WIDTH;
  column.cx = 50;
  // The message answers with the new column's index, or -1 when it fails, so 0 means that the
  // first column went in.
  EXPECT_EQ(SendMessageW(view->Handle(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
}

TEST_F(BaseCustomControlTest, TheTreeViewBaseIsARealTreeView) {
  auto* tree = new TKWOBaseTreeView(form_);
  tree->SetParent(form_);
  tree->SetBounds(10, 10, 150, 100);
  Show();
  EXPECT_TRUE(tree->TabStop());
  EXPECT_EQ(SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 0);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  // A writable array, since pszText is a pointer to non-const text and a literal may not be handed
  // to it.
  wchar_t text[] = L"Node";
  insert.item.pszText = text;
  // The message answers with the new item's handle, which is null when the insertion fails.
  EXPECT_NE(SendMessageW(tree->Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)), 0);
  EXPECT_EQ(SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 1);
  EXPECT_TRUE(GetWindowLongW(tree->Handle(), GWL_STYLE) & TVS_HASLINES);
}

TEST_F(BaseCustomControlTest, ScrollEventsTellTheChildrenOnlyOverABackBitmap) {
  // The provider is owned by the form and needs no variable; its presence is what gives the
  // transparent control a back bitmap.
  new TTestBackProvider(form_);
  TTestControl* c = place(form_, TRect(10, 10, 110, 50));
  TTestControl* child = place(c, TRect(0, 0, 10, 10));
  c->Perform(CMKWOSCROLLBOXSCROLLEVENT);
  EXPECT_EQ(child->BackChanges, 0);
  c->SetTransparent(true);
  c->Perform(CMKWOSCROLLBOXSCROLLEVENT);
  EXPECT_EQ(child->BackChanges, 1);
}

TEST_F(BaseCustomControlTest, ErasingOverABackBitmapLeavesThePaintToCoverIt) {
  new TTestBackProvider(form_);
  TTestControl* c = place(form_, TRect(10, 10, 110, 50));
  Show();
  HDC dc = GetDC(c->Handle());
  // A marker colour that no erase here would produce: if it is still there afterwards, nothing was
  // drawn over it.
  SetPixel(dc, 3, 3, RGB(1, 2, 3));
  // Opaque and not over a bitmap: the class library's erase in the face colour.
  c->SetColor(clRed);
  EXPECT_EQ(c->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 1);
  EXPECT_EQ(GetPixel(dc, 3, 3) & 0xFFFFFF, RGB(255, 0, 0));
  // Transparent over the provider: nothing erased.
  c->SetTransparent(true);
  ReleaseDC(c->Handle(), dc);
  // A change of transparency can replace a visible control's window, so the context is fetched for
  // the present handle and the marker is set again.
  dc = GetDC(c->Handle());
  SetPixel(dc, 3, 3, RGB(1, 2, 3));
  // The message answers 1 as if the background were erased, but the marker stays. The following
  // paint has to cover the whole area.
  EXPECT_EQ(c->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 1);
  EXPECT_EQ(GetPixel(dc, 3, 3) & 0xFFFFFF, RGB(1, 2, 3));
  ReleaseDC(c->Handle(), dc);
}

TEST_F(BaseCustomControlTest, FlatFrameRestsInTheFaceColourAndShowsTheClientEdgeWhenFocused) {
  TTestControl* c = place(form_, TRect(20, 20, 120, 70), true, "Flat");
  c->SetTabStop(true);
  TTestControl* other = place(form_, TRect(200, 20, 300, 70), false, "Other");
  other->SetTabStop(true);
  c->SetFlat(true);
  Show();
  // The other control takes the focus first, so the flat one is at rest when its frame is read.
  other->SetFocus();
  Pump();
  // At rest: both rings of the two-pixel frame in the face colour.
  for (TPoint p : {TPoint(0, 0), TPoint(1, 1), TPoint(99, 49), TPoint(98, 48), TPoint(50, 0), TPoint(0, 25)})
    EXPECT_EQ(WindowPixel(c, p.x, p.y), kFace) << "rest " << p.x << "," << p.y;
  // Focused: the sunken client edge.
  c->SetFocus();
  Pump();
  // The control is 100 by 50, so its outer ring lies at 0, 99 and 49, the inner ring at 1, 98 and
  // 48. The points in the middle of each side avoid the corners, where two sides meet.
  EXPECT_EQ(WindowPixel(c, 50, 0), kShadow);
  EXPECT_EQ(WindowPixel(c, 0, 25), kShadow);
  EXPECT_EQ(WindowPixel(c, 50, 1), kFrame);
  EXPECT_EQ(WindowPixel(c, 1, 25), kFrame);
  EXPECT_EQ(WindowPixel(c, 50, 49), kHighlight);
  EXPECT_EQ(WindowPixel(c, 99, 25), kHighlight);
  EXPECT_EQ(WindowPixel(c, 50, 48), kFace);
  EXPECT_EQ(WindowPixel(c, 98, 25), kFace);
  // Back at rest once the focus leaves.
  other->SetFocus();
  Pump();
  EXPECT_EQ(WindowPixel(c, 50, 0), kFace);
  EXPECT_EQ(WindowPixel(c, 50, 1), kFace);
  // Without Ctl3D the rest frame is one ring.
  c->SetCtl3D(false);
  // Draws the rest frame directly, without waiting for a change of focus.
  c->RestoreBorderBack();
  EXPECT_EQ(WindowPixel(c, 0, 0), kFace);
}

TEST_F(BaseCustomControlTest, ExitAndEnterComeFirstTheAfterEventsAfterAPump) {
  std::string log;
  TTestControl* a = place(form_, TRect(10, 10, 110, 50), false, "A");
  TTestControl* b = place(form_, TRect(10, 60, 110, 100), false, "B");
  for (TTestControl* c : {a, b}) {
    // Both controls write to the same string, which shows the order between them and not just
    // within each one.
    c->SetTabStop(true);
    c->Log = &log;
    c->OnAfterEnter = TNotifyEvent::FromFunction([&log](TObject* s) { log += "afterenter:" + NameOf(s) + " "; });
    c->OnAfterExit = TNotifyEvent::FromFunction([&log](TObject* s) { log += "afterexit:" + NameOf(s) + " "; });
  }
  Show();
  a->SetFocus();
  Pump();
  // Drops what the first focus change wrote, so only the move from A to B is compared.
  log.clear();
  b->SetFocus();
  // Checked before any pump: the exit and enter calls happen inside SetFocus, while the after
  // events wait for the message loop.
  EXPECT_EQ(log, "exit:A enter:B ");
  Pump();
  EXPECT_EQ(log, "exit:A enter:B afterexit:A afterenter:B ");
}

TEST_F(BaseCustomControlTest, SizingAnswersTheZonesOrTheGripCorner) {
  TTestControl* c = place(form_, TRect(20, 20, 120, 60));
  Show();
  // WM_NCHITTEST carries screen coordinates, so the point is converted first. The control has no
  // frame here, and client points are therefore points of its window.
  auto hit = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(c->Handle(), &p);
    return static_cast<int>(c->Perform(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
  };
  EXPECT_EQ(hit(50, 20), HTCLIENT);
  c->SetAllowSizing(true);
  // With the border of 4, x = 1 lies in the left zone and y = 20 is far from the top and bottom of
  // the 40-pixel height. (98, 38) is within 4 of both the right and the bottom edge, which gives
  // the corner.
  EXPECT_EQ(hit(1, 20), HTLEFT);
  EXPECT_EQ(hit(98, 38), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(50, 20), HTCLIENT);
  // A wider border.
  c->SetSizingBorder(10);
  // The point x = 8 is inside a border of 10 but would be outside the former 4.
  EXPECT_EQ(hit(8, 20), HTLEFT);
  // With the grip, only at or right-below the size rectangle's corner (the base's is the client area).
  c->SetShowGrip(true);
  EXPECT_EQ(hit(1, 20), HTBOTTOMRIGHT);
  // Locked: the platform's answer stands.
  c->SetControlLocked(true);
  // Sizing and the grip are still switched on; the lock goes before both.
  EXPECT_EQ(hit(1, 20), HTCLIENT);
}

TEST_F(BaseCustomControlTest, MovingStartsWithACaptionHitAndEndsWithOnMove) {
  TTestControl* c = place(form_, TRect(20, 20, 120, 60));
  TTestControl* sibling = place(form_, TRect(20, 20, 60, 60));
  auto* dot = new TTestDot(form_);
  dot->SetParent(c);
  // Covers x 60 to 69 and y 10 to 19 of the control, so the point (65, 15) used below falls on it.
  dot->SetBounds(60, 10, 10, 10);
  int moves = 0;
  c->OnMove = TNotifyEvent::FromFunction([&](TObject*) { ++moves; });
  Show();
  auto hit = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(c->Handle(), &p);
    return static_cast<int>(c->Perform(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)));
  };
  EXPECT_EQ(hit(30, 20), HTCLIENT);
  c->SetAllowMoving(true);
  // Must be checked before the hit test, because that raises the control and would hide the
  // starting order.
  ASSERT_NE(GetWindow(form_->Handle(), GW_CHILD), c->Handle()) << "the sibling made later lies above";
  // The hit test does more than answer: it also marks the control as moving and brings it to the
  // front. A call made just to look at the answer starts a move too.
  EXPECT_EQ(hit(30, 20), HTCAPTION);
  EXPECT_TRUE(c->Moving());
  EXPECT_EQ(GetWindow(form_->Handle(), GW_CHILD), c->Handle()) << "raised above its siblings";
  c->SetLeft(30);  // the system's move
  EXPECT_EQ(moves, 1);
  EXPECT_FALSE(c->Moving());
  c->SetLeft(40);
  EXPECT_EQ(moves, 1) << "only the move the hit test started";
  // The free area: a press on the enabled windowless child does not move.
  c->SetFreeArea(true);
  EXPECT_EQ(hit(65, 15), HTCLIENT);
  // A disabled child no longer keeps its spot free, so the same point moves the control again.
  dot->SetEnabled(false);
  EXPECT_EQ(hit(65, 15), HTCAPTION);
  // Aligned: sized, never moved.
  c->SetAlign(alBottom);
  // AllowMoving is still true; the alignment alone turns the caption answer back into the client
  // one.
  EXPECT_EQ(hit(30, 20), HTCLIENT);
  c->SetAllowSizing(true);
  EXPECT_EQ(hit(1, 20), HTLEFT);
  (void)sibling;
}

TEST_F(FakeThemedControlsTest, ThemedBorderAsksForTheEditTextPartInTheControlsState) {
  auto* c = new TTestControl(form_);
  c->SetParent(form_);
  c->SetBounds(10, 10, 100, 40);
  Show();
  ASSERT_TRUE(c->IsThemed());
  struct Case {
    // The rows switch on one more condition at a time and so show which wins: disabled over
    // read-only, read-only over hot, hot over focused. Disabled rows come last, so SetFocus is
    // called while the control is still enabled from the row before.
    bool focused, hot, readOnly, enabled;
    TThemedEdit state;
  };
  const Case cases[] = {
      {false, false, false, true, teEditTextNormal},  {true, false, false, true, teEditTextFocused},
      {true, true, false, true, teEditTextHot},       {true, true, true, true, teEditTextReadOnly},
      {true, true, true, false, teEditTextDisabled},  {false, false, false, false, teEditTextDisabled},
  };
  for (const Case& k : cases) {
    if (k.focused) c->SetFocus();
    else form_->SetFocus();
    if (k.hot) c->ForceMouseAbove();
    else c->ForceMouseNotAbove();
    c->ReadOnly = k.readOnly;
    c->SetEnabled(k.enabled);
    // Cleared after the state is set up, so drawing caused by the focus, hover or enabling changes
    // is not counted, only the direct call below.
    Fake().Calls.clear();
    c->RestoreBorderFront();
    const auto calls = Fake().CallsOf("DrawThemeBackground");
    // An assertion that stops the test, since the lines below index the first call.
    ASSERT_EQ(calls.size(), 1u);
    const TThemedElementDetails expected = ThemedElementDetails(k.state);
    EXPECT_EQ(calls[0].Class, "edit");
    EXPECT_EQ(calls[0].Part, expected.Part);
    EXPECT_EQ(calls[0].State, expected.State) << k.focused << k.hot << k.readOnly << k.enabled;
  }
}

TEST_F(FakeThemedControlsTest, OpaqueStateFollowsTransparencyThemeAndParentBackground) {
  auto* c = new TTestControl(form_);
  c->SetParent(form_);
  Show();
  // Transparent x themed x ParentBackground: opaque only when neither transparent nor themed over
  // the parent's background; each change of state recreates the visible window.
  struct Case {
    bool transparent, themed, parentBackground, opaque;
  };
  // All eight combinations. For example, themed over the parent's background without Transparent
  // is not opaque, but the same row unthemed is: ParentBackground counts only with a theme.
  const Case cases[] = {
      {false, false, false, true}, {false, false, true, true},  {false, true, false, true},
      {false, true, true, false},  {true, false, false, false}, {true, false, true, false},
      {true, true, false, false},  {true, true, true, false},
  };
  for (const Case& k : cases) {
    // The setters run one after another, so a row can pass through other states on its way. The
    // state is therefore settled and compared only after the third.
    c->SetThemeMode(k.themed ? ttmPlatform : ttmNone);
    c->SetTransparent(k.transparent);
    c->SetParentBackground(k.parentBackground);
    c->CheckOpaqueState();
    EXPECT_EQ(c->ControlStyle().Contains(csOpaque), k.opaque) << k.transparent << k.themed << k.parentBackground;
  }
  // A change of ParentBackground that changes the state recreates the window, not inside an update.
  c->SetThemeMode(ttmPlatform);
  c->SetTransparent(false);
  // Themed, not transparent and without the parent's background is the opaque starting point;
  // turning ParentBackground on then flips the state and costs one window.
  c->SetParentBackground(false);
  int made = c->WindowsMade;
  c->SetParentBackground(true);
  EXPECT_EQ(c->WindowsMade, made + 1);
  c->BeginUpdate();
  c->SetParentBackground(false);
  c->EndUpdate(false);
  EXPECT_EQ(c->WindowsMade, made + 1);
}

TEST_F(FakeThemedControlsTest, ThemedTransparentControlErasesWithItsParentsBackground) {
  auto* c = new TTestControl(form_);
  c->SetParent(form_);
  c->SetBounds(30, 20, 100, 40);
  c->SetTransparent(true);
  Show();
  // Over a parent that is not double-buffered: the parent background through the theme.
  Fake().Calls.clear();
  HDC dc = GetDC(c->Handle());
  EXPECT_EQ(c->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 1);
  ASSERT_EQ(Fake().CountOf("DrawThemeParentBackground"), 1);
  // The rectangle spans the control's full width of 100, not just a damaged part.
  EXPECT_EQ(Fake().CallsOf("DrawThemeParentBackground")[0].Rect.right, 100);
  // Over a double-buffered parent: the parent erases into the control's context at its offset.
  form_->SetDoubleBuffered(true);
  form_->SetColor(clLime);
  Fake().Calls.clear();
  SetPixel(dc, 5, 5, RGB(1, 2, 3));
  EXPECT_EQ(c->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 1);
  EXPECT_EQ(Fake().CountOf("DrawThemeParentBackground"), 0);
  // The form's lime has replaced the marker, so the parent really painted into the control's
  // context, with no theme call.
  EXPECT_EQ(GetPixel(dc, 5, 5) & 0xFFFFFF, RGB(0, 255, 0));
  POINT origin;
  GetWindowOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0) << "the origin is put back";
  ReleaseDC(c->Handle(), dc);
}

// ---- face controller ----

// A controller with a back colour for the hot and the disabled states.
class FaceControllerTest : public BaseCustomControlTest {
protected:
  // Each state gets a colour object of its own, so a test can tell from the pixel which state was
  // applied. The form owns the controller unless a test deletes it first.
  TKWOFaceController* controller(TColor hot, TColor disabled) {
    auto* fc = new TKWOFaceController(form_);
    addColour(fc, "Hot", hot);
    addColour(fc, "Disabled", disabled);
    return fc;
  }

private:
  static void addColour(TKWOFaceController* fc, const char* state, TColor colour) {
    // AddSettingObject answers an index, and Items gives the general type. The cast holds because
    // cfcColor was asked for just before; the two must be changed together.
    auto* object = static_cast<TKWOColorObject*>(fc->Objects()->Items(fc->AddSettingObject(cfcColor)));
    object->SetColor(colour);
    TKWOCFCStateObject* entry = fc->States()->Add();
    entry->setKind(KWOCFCGetStateByDescription(state));
    entry->Add(object, false);
  }
};

TEST_F(FaceControllerTest, TheControllersColourFollowsHoverAndEnabling) {
  TTestControl* c = place(form_, TRect(10, 10, 110, 50));
  TKWOFaceController* fc = controller(clRed, clBlue);
  c->SetFaceController(fc);
  ASSERT_EQ(fc->ControlCount(), 1);
  Show();
  // Keeps the real cursor away, so the hover comes from the message sent below and ends with the
  // leave message.
  SetCursorPos(0, 0);
  EXPECT_EQ(WindowPixel(c, 50, 20), kFace);
  // Hovered: the repaint the control makes at once already shows the hot state.
  c->Perform(CM_MOUSEENTER);
  EXPECT_EQ(WindowPixel(c, 50, 20), RGB(255, 0, 0));
  // Left with the cursor elsewhere: the rest colour again.
  c->Perform(CM_MOUSELEAVE);
  Pump();
  EXPECT_EQ(WindowPixel(c, 50, 20), kFace);
  c->SetEnabled(false);
  Pump();
  EXPECT_EQ(WindowPixel(c, 50, 20), RGB(0, 0, 255));
  // The colour in effect comes from the controller, although the control's own colour was never
  // changed.
  EXPECT_EQ(c->GetBackColor(), clBlue);
  // The controller's end leaves the control with its own settings.
  delete fc;
  EXPECT_EQ(c->FaceController(), nullptr);
  // Back to the constructor's own colour, even though the control is still disabled and the
  // controller had a colour for that state.
  EXPECT_EQ(c->GetBackColor(), clBtnFace);
}

TEST_F(FaceControllerTest, ABevelPanelShowsTheFocusedStatesBevelAsItIsEntered) {
  auto* p = new TKWOCustomBevelPanel(form_);
  p->SetParent(form_);
  p->SetBounds(20, 20, 100, 50);
  p->SetTabStop(true);
  auto* fc = new TKWOFaceController(form_);
  auto* bevel = static_cast<TKWOBevel*>(fc->Objects()->Items(fc->AddSettingObject(cfcBevel)));
  bevel->SetStyleOuter(bvRaised);
  TKWOCFCStateObject* focused = fc->States()->Add();
  focused->setKind(KWOCFCGetStateByDescription("Focused"));
  focused->Add(bevel, false);
  p->SetFaceController(fc);
  auto* other = new TKWOCustomBevelPanel(form_);
  other->SetParent(form_);
  other->SetBounds(200, 20, 80, 25);
  other->SetTabStop(true);
  Show();
  // The second panel has no controller and takes the focus first, so the first starts without its
  // focused bevel.
  other->SetFocus();
  Pump();
  EXPECT_EQ(WindowPixel(p, 0, 0), kFace);
  // Entering paints the frame at once, before any paint message.
  p->SetFocus();
  EXPECT_EQ(WindowPixel(p, 0, 0), kHighlight);
  // A raised bevel is light at the top left and dark at the bottom right; (99, 49) is the last
  // pixel of the 100 by 50 panel.
  EXPECT_EQ(WindowPixel(p, 99, 49), kShadow);
}

// ---- form data ----

class TTestPublishedPanel : public TKWOCustomBevelPanel {
  KESTRUM_CLASS(TTestPublishedPanel, TKWOCustomBevelPanel)

public:
  explicit TTestPublishedPanel(TComponent* owner) : TKWOCustomBevelPanel(owner) {}
};
// Adds no property of its own. The ones read and written below, such as ThemeMode, Bevel.Mode and
// Internal, come from the base class.
void TTestPublishedPanel::Publish(TPublisher<TTestPublishedPanel>&) {}

class TTestPublishedGraphic : public TKWOBaseGraphicControl {
  KESTRUM_CLASS(TTestPublishedGraphic, TKWOBaseGraphicControl)

public:
  explicit TTestPublishedGraphic(TComponent* owner) : TKWOBaseGraphicControl(owner) {}
};
void TTestPublishedGraphic::Publish(TPublisher<TTestPublishedGraphic>&) {}

class TTestForm : public TForm {
  KESTRUM_CLASS(TTestForm, TForm)

public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {}
};
void TTestForm::Publish(TPublisher<TTestForm>&) {}

TEST_F(BaseCustomControlTest, OldCtlXPIsReadAsAThemeModeAndNeverWritten) {
  // The text names its classes, so they are registered before it is read.
  RegisterClasses({TTestForm::StaticClass(), TTestPublishedPanel::StaticClass()});
  const char* text =
      "object F: TTestForm\n"
      "  object Old: TTestPublishedPanel\n"
      "    CtlXP = False\n"
      "  end\n"
      "  object New: TTestPublishedPanel\n"
      "    ThemeMode = ttmNone\n"
      "    Bevel.Mode = bmWindows\n"
      "    Hint = #1050#1072#1085#1072#1083\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TComponent> form(ReadComponentText(text, nullptr));
  auto* old = static_cast<TTestPublishedPanel*>(form->FindComponent("Old"));
  ASSERT_TRUE(old);
  // CtlXP = False arrives as ttmNone: the old flag is turned into the mode while reading.
  EXPECT_EQ(old->ThemeMode(), ttmNone);
  auto* now = static_cast<TTestPublishedPanel*>(form->FindComponent("New"));
  // The hint is written as character codes, #1050 for the first letter and so on, and has to come
  // back as the same wide text.
  EXPECT_EQ(now->Hint(), UnicodeString(u"Канал"));
  EXPECT_EQ(now->Bevel()->Mode(), bmWindows);
  const std::string written = WriteComponentText(form.get());
  EXPECT_EQ(written.find("CtlXP"), std::string::npos) << written;
  EXPECT_NE(written.find("ThemeMode = ttmNone"), std::string::npos) << written;
  EXPECT_NE(written.find("Bevel.Mode = bmWindows"), std::string::npos) << written;
}

TEST_F(BaseCustomControlTest, AGlobalListIsNamedByItsIdentifier) {
  RegisterClasses({TTestForm::StaticClass(), TTestPublishedPanel::StaticClass(), TTestPublishedGraphic::StaticClass()});
  const char* text =
      "object F: TTestForm\n"
      "  object P: TTestPublishedPanel\n"
      "    Internal = KWOIML30\n"
      "  end\n"
      "  object G: TTestPublishedGraphic\n"
      "    Internal = KWOBML30\n"
      "  end\n"
      "  object N: TTestPublishedPanel\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TComponent> form(ReadComponentText(text, nullptr));
  auto* panel = static_cast<TTestPublishedPanel*>(form->FindComponent("P"));
  auto* graphic = static_cast<TTestPublishedGraphic*>(form->FindComponent("G"));
  // The container is used through its pointer on the next lines, so the test stops here if there
  // is none.
  ASSERT_TRUE(KWOContainer);
  EXPECT_EQ(panel->ImageList(), KWOContainer->ImageList());
  EXPECT_TRUE(panel->CheckCont());
  EXPECT_FALSE(panel->HasControl());
  // The same property name leads to different lists: the windowed panel got the container's image
  // list, the graphic control its bitmap list.
  EXPECT_EQ(graphic->ImageList(), KWOContainer->BitmapList());
  const std::string written = WriteComponentText(form.get());
  EXPECT_NE(written.find("Internal = KWOIML30"), std::string::npos) << written;
  EXPECT_NE(written.find("Internal = KWOBML30"), std::string::npos) << written;
  EXPECT_EQ(written.find("ImageList"), std::string::npos) << "only the identifier names a global list";
  // N, without a global list, writes none.
  int internals = 0;
  // Searching on from one past the last match counts each occurrence once; P and G give the two
  // expected.
  for (std::size_t at = written.find("Internal"); at != std::string::npos; at = written.find("Internal", at + 1))
    ++internals;
  EXPECT_EQ(internals, 2) << written;
}

TEST_F(BaseCustomControlTest, BadFormDataRaisesNamingTheProperty) {
  RegisterClasses({TTestForm::StaticClass(), TTestPublishedPanel::StaticClass()});
  struct Case {
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"CtlXP = 1", "Error reading F.P.CtlXP (line 3): "},
      {"ThemeMode = ttmFancy", "Error reading F.P.ThemeMode (line 3): "},
      {"Bevel.Mode = bmFancy", "Error reading F.P.Bevel.Mode (line 3): "},
      {"Internal = KWOWVL30", "Error reading F.P.Internal (line 3): "},
  };
  for (const Case& k : cases) {
    const std::string text = std::string("object F: TTestForm\n  object P: TTestPublishedPanel\n    ") + k.value +
                             "\n  end\nend\n";
    try {
      // The read is expected to raise, so the delete only matters when it wrongly succeeds: the
      // form is then freed and the next line reports the case.
      delete ReadComponentText(text, nullptr);
      ADD_FAILURE() << "no error for " << k.value;
    } catch (const EReadError& e) {
      // A search from the end limited to position 0 finds the text only at the very start, so the
      // message must begin with the path and line, while the wording after it is left open.
      EXPECT_EQ(std::string(e.Message().c_str()).rfind(k.message, 0), 0u) << e.Message().c_str();
    }
  }
}

}  // namespace
