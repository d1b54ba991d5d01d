// The page control and its sheets: the page change as recorded event sequences (order, vetoes, no
// page, hidden pages, removal, freeing, changes asked for from the show events), index errors,
// closing, TabEnabled on the page's controls, the page-less tab control, the main window's page
// control read from form data, a real tab click under a veto, a worker thread reading the active
// page, and docking (a sheet per docked control, its tab following the control, drags out by the
// tab and in by the mouse, undocking, Escape from the focused window, a site freed under a held
// drag, a failed dock and a dock out of the page control that a site refuses, plain sites keeping a
// dropped control's size, the dock events, the dock members of form data).
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/Threads.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOPageControl.h"
#include "components/controls/KWOSimpleLabel.h"
#include "components/controls/KWOSimplePanel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PageControlTest : public ControlsTest {
public:
  void SetUp() override {
    ControlsTest::SetUp();
    pc_ = new TKWOPageControl(form_);
    pc_->SetParent(form_);
    pc_->SetBounds(10, 10, 360, 260);
    for (int i = 0; i < 4; ++i) {
      auto* page = new TKWOTabSheet(form_);
      page->SetName(AnsiString("P") + AnsiString(std::to_string(i + 1).c_str()));
      page->SetCaption(AnsiString("Page ") + AnsiString(std::to_string(i + 1).c_str()));
      page->SetPageControl(pc_);
      page->OnBeforeShowPage = TNotifyEvent(this, &PageControlTest::before);
      page->OnAfterShowPage = TNotifyEvent(this, &PageControlTest::after);
      pages_.push_back(page);
    }
    pc_->OnChange = TNotifyEvent(this, &PageControlTest::changed);
    // Each page joined asking to be active: the last one is.
    EXPECT_EQ(pc_->GetActivePage(), pages_[3]);
    pc_->SetActivePageIndex(0);
    log_.clear();
  }
  std::string name(TObject* o) { return static_cast<TComponent*>(o)->Name().c_str(); }
  void before(TObject* sender) { log_.push_back("before " + name(sender)); }
  void after(TObject* sender) {
    // The new page is already shown when the old one hears it goes.
    std::string shown;
    for (TKWOTabSheet* p : pages_)
      if (p != sender && p->Visible()) shown += " +" + name(p);
    log_.push_back("after " + name(sender) + shown);
  }
  void changed(TObject*) { log_.push_back("change"); }
  void changingEx(TObject*, TKWOTabSheet* page, bool& cancel) {
    log_.push_back("ex " + (page ? name(page) : std::string("none")));
    cancel = veto_;
  }
  void changing(TObject*, bool& allow) {
    log_.push_back("changing");
    allow = !veto_;
  }
  void vetoWithEx() { pc_->OnChangingEx = TKWOPageChangeEvent(this, &PageControlTest::changingEx); }

  TKWOPageControl* pc_ = nullptr;
  std::vector<TKWOTabSheet*> pages_;
  std::vector<std::string> log_;
  bool veto_ = false;
};

using Log = std::vector<std::string>;

TEST_F(PageControlTest, ChangeRunsInOrder) {
  vetoWithEx();
  pc_->SetActivePageIndex(2);
  EXPECT_EQ(log_, (Log{"ex P3", "after P1 +P3", "before P3", "change"}));
  EXPECT_EQ(pc_->GetActivePageIndex(), 2);
  EXPECT_TRUE(pages_[2]->Visible());
  EXPECT_FALSE(pages_[0]->Visible());
  log_.clear();
  pc_->SetActivePageIndex(2);
  pc_->SetActivePage(pages_[2]);
  EXPECT_TRUE(log_.empty()) << "the active page again fires nothing";
}

TEST_F(PageControlTest, VetoKeepsEverything) {
  vetoWithEx();
  pc_->OnChanging = TTabChangingEvent(this, &PageControlTest::changing);
  veto_ = true;
  pc_->SetActivePageIndex(1);
  EXPECT_EQ(log_, (Log{"ex P2"})) << "OnChanging is not asked while OnChangingEx is set";
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]);
  EXPECT_TRUE(pages_[0]->Visible());
  EXPECT_FALSE(pages_[1]->Visible());

  pc_->OnChangingEx = nullptr;
  log_.clear();
  pc_->NextTab();
  EXPECT_EQ(log_, (Log{"changing"}));
  veto_ = false;
  log_.clear();
  EXPECT_TRUE(pc_->NextTab());
  EXPECT_EQ(log_, (Log{"changing", "after P1 +P2", "before P2", "change"}));
}

TEST_F(PageControlTest, NoPageAndIndexErrors) {
  pc_->SetActivePageIndex(-1);
  EXPECT_EQ(log_, (Log{"after P1"}));
  EXPECT_EQ(pc_->GetActivePageIndex(), -1);
  EXPECT_EQ(pc_->GetActivePage(), nullptr);
  EXPECT_FALSE(pages_[0]->Visible());

  pc_->SetActivePageIndex(1);
  log_.clear();
  for (int bad : {4, -2}) {
    try {
      pc_->SetActivePageIndex(bad);
      ADD_FAILURE() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(AnsiString(e.Message()), Format("List index out of bounds (%d)", bad));
    }
    EXPECT_THROW(pc_->GetPage(bad), EListError);
  }
  EXPECT_THROW(pages_[0]->SetPageIndex(9), EListError);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(pc_->GetActivePageIndex(), 1);
  EXPECT_EQ(pages_[0]->GetPageIndex(), 0);
}

TEST_F(PageControlTest, HidingPages) {
  pc_->SetActivePageIndex(1);
  log_.clear();
  pages_[3]->SetTabVisible(false);
  EXPECT_TRUE(log_.empty()) << "an inactive page hides quietly";

  vetoWithEx();
  pages_[1]->SetTabVisible(false);
  EXPECT_EQ(log_, (Log{"ex P3", "after P2 +P3", "before P3", "change"})) << "the next shown page after it";
  log_.clear();
  pages_[2]->SetTabVisible(false);
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]) << "none after it is shown: the one before";
  veto_ = true;
  pages_[3]->SetTabVisible(true);
  pages_[0]->SetTabVisible(false);
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]) << "a vetoed successor leaves the hidden page active";
  EXPECT_TRUE(pages_[0]->Visible());
  pages_[3]->SetTabVisible(false);
  pages_[0]->SetTabVisible(true);
  pages_[0]->SetTabVisible(false);
  EXPECT_EQ(pc_->GetActivePage(), nullptr) << "no shown page left to take over";
  EXPECT_FALSE(pages_[0]->Visible());

  // A hidden page may still be activated by index; next and previous skip hidden pages, no wrap.
  veto_ = false;
  pages_[0]->SetTabVisible(true);
  pc_->SetActivePageIndex(3);
  EXPECT_EQ(pc_->GetActivePage(), pages_[3]);
  pc_->PrevPage();
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]);
  pc_->PrevPage();
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]);
  pc_->NextPage();
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]) << "no shown page after the first";
}

TEST_F(PageControlTest, NextPageMayBeHandledByThePage) {
  struct Handler {
    bool handled = true;
    int calls = 0;
    void next(TObject*, bool& h) {
      ++calls;
      h = handled;
    }
  } handler;
  pages_[0]->OnNextPage = TKWONextPageEvent(&handler, &Handler::next);
  pc_->NextPage();
  EXPECT_EQ(handler.calls, 1);
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]);
  handler.handled = false;
  pc_->NextPage();
  EXPECT_EQ(pc_->GetActivePage(), pages_[1]);
}

TEST_F(PageControlTest, ChangeInsideAnUpdateIsIgnored) {
  pc_->BeginUpdate();
  pc_->SetActivePageIndex(2);
  pc_->EndUpdate(false);
  EXPECT_EQ(pc_->GetActivePageIndex(), 0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(PageControlTest, RemovingAndFreeingPages) {
  pc_->SetActivePageIndex(2);
  log_.clear();
  pc_->TKWOCustomSheetControl::RemovePage(pages_[0]);
  EXPECT_TRUE(log_.empty()) << "an inactive page leaves quietly";
  EXPECT_EQ(pc_->GetActivePage(), pages_[2]);
  EXPECT_EQ(pc_->GetActivePageIndex(), 1) << "the index follows the list";
  pages_[0]->SetPageControl(pc_);
  EXPECT_EQ(pc_->GetActivePage(), pages_[0]) << "a page that joins asks to be active";
  pc_->SetActivePage(pages_[2]);

  // A vetoed successor: the freed active page must not stay active.
  vetoWithEx();
  veto_ = true;
  pc_->FreePage(pages_[2]);
  pages_.erase(pages_.begin() + 2);  // the show events look at the pages left
  EXPECT_EQ(pc_->GetActivePage(), nullptr);
  EXPECT_EQ(pc_->GetActivePageIndex(), -1);
  veto_ = false;
  pc_->SetActivePageIndex(2);
  ASSERT_EQ(pc_->GetActivePage(), pages_[0]);

  // Freeing all with a later page active leaves nothing behind.
  pages_.clear();
  pc_->FreePages();
  EXPECT_EQ(pc_->GetCount(), 0);
  EXPECT_EQ(pc_->GetActivePage(), nullptr);
  EXPECT_EQ(pc_->GetActivePageIndex(), -1);
  pc_->Repaint();
}

TEST_F(PageControlTest, OnlyPageRemovedLeavesNone) {
  for (int i = 3; i >= 1; --i) pc_->RemovePage(i);
  ASSERT_EQ(pc_->GetCount(), 1);
  log_.clear();
  pc_->TKWOCustomSheetControl::RemovePage(pages_[0]);
  EXPECT_EQ(pc_->GetActivePage(), nullptr);
  EXPECT_EQ(log_, (Log{"after P1"}));
  EXPECT_FALSE(pages_[0]->Visible());
}

TEST_F(PageControlTest, ChangeAskedFromAShowEventFollows) {
  struct Redirect {
    TKWOPageControl* pc;
    void go(TObject*) { pc->SetActivePageIndex(3); }
  } redirect{pc_};
  pages_[2]->OnBeforeShowPage = TNotifyEvent(&redirect, &Redirect::go);
  pc_->SetActivePageIndex(2);
  EXPECT_EQ(log_, (Log{"after P1 +P3", "change", "after P3 +P4", "before P4", "change"}));
  EXPECT_EQ(pc_->GetActivePage(), pages_[3]);
}

TEST_F(PageControlTest, AlignmentComesBackWhenAHandlerRaises) {
  struct Raise {
    void go(TObject*) { throw Exception("stop"); }
  } raise;
  pages_[1]->OnBeforeShowPage = TNotifyEvent(&raise, &Raise::go);
  EXPECT_THROW(pc_->SetActivePageIndex(1), Exception);
  EXPECT_FALSE(pages_[1]->AlignDisabled());
  pages_[1]->OnBeforeShowPage = nullptr;
  pc_->SetActivePageIndex(2);
  EXPECT_EQ(pc_->GetActivePage(), pages_[2]) << "changes still run";
}

TEST_F(PageControlTest, ClosingPages) {
  Show();
  struct Close {
    bool cancel = false;
    void go(TObject*, TKWOTabSheet*, bool& c) { c = cancel; }
  } close;
  pc_->OnPageClose = TKWOPageCloseEvent(&close, &Close::go);
  pc_->SetFreeClosedPages(false);
  pc_->DoPageClose(0);
  EXPECT_EQ(pc_->GetCount(), 4);
  EXPECT_FALSE(pages_[0]->TabVisible());
  EXPECT_EQ(pc_->GetActivePage(), pages_[1]);
  close.cancel = true;
  pc_->DoPageClose(1);
  EXPECT_TRUE(pages_[1]->TabVisible());
  close.cancel = false;
  pc_->SetFreeClosedPages(true);
  for (int i = 3; i >= 1; --i) pc_->DoPageClose(pc_->GetActivePageIndex());
  EXPECT_EQ(pc_->GetCount(), 1) << "the hidden first page stays";
  EXPECT_EQ(pc_->GetActivePage(), nullptr) << "the last shown page closed";
  Pump();
}

TEST_F(PageControlTest, PagesFillTheDisplayRectangle) {
  pc_->SetThemeMode(ttmNone);
  Show();
  const TRect display = pc_->GetDisplayRect();
  EXPECT_EQ(display.Left, 2);
  EXPECT_EQ(display.Top, pc_->GetTabAreaRect().Bottom + 2);
  EXPECT_EQ(pages_[0]->BoundsRect(), display);
  // Tabs laid out by the paint, hit-tested from it.
  pc_->Repaint();
  ASSERT_EQ(pc_->TabItems().size(), 4u);
  const TRect tab = pc_->TabRect(2);
  EXPECT_EQ(pc_->PageAt(tab.Left + 3, tab.Top + 3), pages_[2]);
  EXPECT_EQ(pc_->PageAt(tab.Left + 3, display.Top + 10), nullptr);
  EXPECT_EQ(pc_->GetHitTestInfoAt(tab.Left + 3, tab.Top + 3), THitTests{htOnItem});
}

TEST_F(PageControlTest, TabEnabledSwitchesEveryControlOnThePage) {
  TKWOTabSheet* page = pages_[1];
  auto* button = new TButton(form_);
  button->SetParent(page);
  auto* panel = new TKWOCustomPanel(form_);
  panel->SetParent(page);
  auto* inner = new TButton(form_);
  inner->SetParent(panel);
  auto* label = new TLabel(form_);
  label->SetParent(panel);
  const std::vector<TControl*> controls{button, panel, inner, label};
  page->SetTabEnabled(false);
  EXPECT_FALSE(pc_->GetTabEnabled(1));
  for (std::size_t i = 0; i < controls.size(); ++i) EXPECT_FALSE(controls[i]->Enabled()) << i;
  EXPECT_TRUE(page->Enabled()) << "the page itself stays enabled";
  EXPECT_TRUE(pages_[0]->TabEnabled());
  page->SetTabEnabled(true);
  for (std::size_t i = 0; i < controls.size(); ++i) EXPECT_TRUE(controls[i]->Enabled()) << i;
}

TEST_F(PageControlTest, ButtonStylesStayOffTheSides) {
  pc_->SetTabStyle(tsButtons);
  try {
    pc_->SetTabPosition(tpLeft);
    ADD_FAILURE();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(AnsiString(e.Message()), AnsiString("Tab position incompatible with current tab style"));
  }
  EXPECT_EQ(pc_->TabPosition(), tpTop);
  pc_->SetTabStyle(tsSquareTabs);
  pc_->SetTabPosition(tpLeft);
  EXPECT_THROW(pc_->SetTabStyle(tsFlatButtons), EInvalidOperation);
  EXPECT_EQ(pc_->TabStyle(), tsSquareTabs);
  pc_->SetDimensions(0, -5);
  EXPECT_EQ(pc_->TabWidth(), 0) << "negative sizes are 0";
}

// ---- the page-less tab control ----

// The centre of the tab of page, in the page control's client coordinates.
TPoint TabCentre(TKWOPageControl* pc, TKWOTabSheet* page) {
  int left = -1, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < pc->Width(); ++x)
      if (pc->PageAt(x, y) == page) {
        if (left < 0 || x < left) left = x;
        if (x > right) right = x;
        if (top < 0) top = y;
        bottom = y;
      }
  return TPoint((left + right) / 2, (top + bottom) / 2);
}

TEST_F(PageControlTest, AControlDockedGetsASheetOfItsOwnAndLeavesIt) {
  pc_->SetDockSite(true);
  Show();
  auto* tools = new TPanel(form_);
  tools->SetName("Tools");
  tools->SetParent(form_);
  tools->SetBounds(10, 275, 80, 20);
  tools->SetDragKind(dkDock);
  tools->ManualDock(pc_);
  ASSERT_EQ(pc_->PageCount(), 5);
  TKWOTabSheet* sheet = pc_->GetPage(4);
  EXPECT_EQ(sheet->Owner(), pc_);
  EXPECT_EQ(pc_->GetActivePage(), sheet);
  EXPECT_EQ(sheet->Caption(), "Tools");
  EXPECT_EQ(tools->Parent(), sheet);
  EXPECT_EQ(tools->Align(), alClient);
  EXPECT_EQ(tools->HostDockSite(), pc_);
  ASSERT_EQ(pc_->DockClientCount(), 1);
  EXPECT_EQ(pc_->DockClients(0), tools);
  EXPECT_EQ(pc_->DockedClientOf(sheet), tools);
  // Docking into the same site again changes nothing.
  tools->ManualDock(pc_);
  EXPECT_EQ(pc_->PageCount(), 5);

  // The tab follows the control's text (its first line) and visibility.
  tools->SetText("a\r\nb");
  EXPECT_EQ(sheet->Caption(), "a");
  tools->SetVisible(false);
  EXPECT_FALSE(sheet->TabVisible());
  tools->SetVisible(true);
  EXPECT_TRUE(sheet->TabVisible());

  // A press on its tab and a move of 5 pixels drag the control; Escape ends the drag, nothing moves.
  pc_->SetActivePage(sheet);
  Pump();
  const TPoint tab = TabCentre(pc_, sheet);
  ASSERT_EQ(pc_->PageAt(tab.x, tab.y), sheet);
  const HWND strip = pc_->Handle();
  SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.x, tab.y));
  SendMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(tab.x + 2, tab.y + 2));
  EXPECT_FALSE(tools->Dragging()) << "3 pixels";
  SendMessageW(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(tab.x + 3, tab.y + 4));
  EXPECT_TRUE(tools->Dragging());
  SendMessageW(tools->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(tools->Dragging());
  EXPECT_EQ(tools->HostDockSite(), pc_);
  SendMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(tab.x + 3, tab.y + 4));

  // Undocking the sheet after the active one: the active page stays, the sheet goes.
  pc_->SetActivePageIndex(3);
  tools->ManualDock(nullptr);
  EXPECT_EQ(pc_->PageCount(), 4);
  EXPECT_EQ(pc_->GetActivePage(), pages_[3]);
  EXPECT_EQ(tools->Parent(), nullptr);
  EXPECT_EQ(tools->HostDockSite(), nullptr);
  EXPECT_EQ(tools->Align(), alNone);
  EXPECT_EQ(pc_->DockClientCount(), 0);
  // Undocking the active last sheet hands over to the page before it.
  tools->ManualDock(pc_);
  EXPECT_EQ(pc_->GetActivePageIndex(), 4);
  tools->ManualDock(nullptr);
  EXPECT_EQ(pc_->GetActivePage(), pages_[3]);
  // Undocking the only sheet leaves no page active.
  for (TKWOTabSheet* p : pages_) pc_->RemovePage(p);
  pages_.clear();
  tools->ManualDock(pc_);
  ASSERT_EQ(pc_->PageCount(), 1);
  tools->ManualDock(nullptr);
  EXPECT_EQ(pc_->PageCount(), 0);
  EXPECT_EQ(pc_->GetActivePage(), nullptr);
  EXPECT_EQ(pc_->GetActivePageIndex(), -1);
  // A docked control that is freed leaves the site's clients; its sheet stays, empty.
  tools->ManualDock(pc_);
  delete tools;
  EXPECT_EQ(pc_->DockClientCount(), 0);
  ASSERT_EQ(pc_->PageCount(), 1);
  EXPECT_EQ(pc_->DockedClientOf(pc_->GetPage(0)), nullptr);
}

TEST_F(PageControlTest, AnAutomaticDockDragByTheMouseDocksIntoThePageControl) {
  pc_->SetDockSite(true);
  Show();
  auto* tools = new TPanel(form_);
  tools->SetName("Dragged");
  tools->SetParent(form_);
  tools->SetBounds(10, 275, 80, 20);
  tools->SetDragKind(dkDock);
  tools->SetDragMode(dmAutomatic);
  std::vector<std::string> overs;
  pc_->OnDockOver =
      TDockOverEvent::FromFunction([&](TObject*, TDragDockObject* source, int, int, TDragState state, bool& accept) {
        overs.push_back(state == dsDragEnter ? "enter" : state == dsDragMove ? "move" : "leave");
        accept = source->Control() == tools;
      });
  int drops = 0;
  pc_->OnDockDrop = TDockDropEvent::FromFunction([&](TObject*, TDragDockObject*, int, int) { ++drops; });
  Pump();
  const TPoint press = tools->ClientToScreen(TPoint(5, 5));
  SetCursorPos(press.x, press.y);
  SendMessageW(tools->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(tools->Dragging());
  // The moves and the release carry their points, in the dragged panel's client coordinates.
  const TPoint over = tools->ScreenToClient(pc_->ClientToScreen(TPoint(180, 150)));
  SendMessageW(tools->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
  SendMessageW(tools->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x + 4, over.y));
  SendMessageW(tools->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(over.x + 4, over.y));
  EXPECT_FALSE(tools->Dragging());
  EXPECT_EQ((std::vector<std::string>{"enter", "move"}), overs);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(tools->HostDockSite(), pc_);
  EXPECT_EQ(pc_->GetActivePage()->Caption(), "Dragged");
  // The page control goes with its docked control: nothing points at it afterwards.
  delete pc_;
  pc_ = nullptr;
  pages_.clear();
  EXPECT_EQ(form_->FindComponent("Dragged"), nullptr);
}

// Real input, as a user gives it (SendInput): the mouse at a screen point, a key pressed.
void dockTestMouse(TPoint screen, DWORD buttons) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons;
  SendInput(1, &in, sizeof in);
}
void dockTestKey(WORD vk) {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

// A larger form, a dock site itself, and a panel that docks.
class DockDragTest : public PageControlTest {
public:
  void SetUp() override {
    PageControlTest::SetUp();
    form_->SetBounds(60, 60, 640, 420);
    pc_->SetDockSite(true);
    tools_ = new TPanel(form_);
    tools_->SetName("Tools");
    tools_->SetParent(form_);
    tools_->SetBounds(400, 40, 80, 20);
    tools_->SetDragKind(dkDock);
    tools_->SetDragMode(dmAutomatic);
    Show();
  }
  // The states the site hears while the mouse is over it.
  void logDockOver(TWinControl* site) {
    site->OnDockOver =
        TDockOverEvent::FromFunction([this](TObject*, TDragDockObject*, int, int, TDragState state, bool&) {
          overs_.push_back(state == dsDragEnter ? "enter" : state == dsDragMove ? "move" : "leave");
        });
  }
  bool heard(const char* state) { return std::find(overs_.begin(), overs_.end(), state) != overs_.end(); }
  // Out of the page control by the tab of sheet, dropped at the screen point drop (over the site whose
  // states logDockOver records).
  void dragOutByTab(TKWOTabSheet* sheet, TPoint drop) {
    const TPoint tab = pc_->ClientToScreen(TabCentre(pc_, sheet));
    dockTestMouse(tab, MOUSEEVENTF_LEFTDOWN);
    dockTestMouse(TPoint(tab.x + 6, tab.y), 0);
    ASSERT_TRUE(PumpUntil([&] { return tools_->Dragging(); }));
    dockTestMouse(drop, 0);
    ASSERT_TRUE(PumpUntil([&] { return heard("enter"); }));
    dockTestMouse(drop, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return !tools_->Dragging(); }));
  }
  TPanel* tools_ = nullptr;
  std::vector<std::string> overs_;
};

TEST_F(DockDragTest, EscapeEndsADragOfTheRealMouseWhileAnotherControlHasTheFocus) {
  pc_->SetFocus();
  Pump();
  ASSERT_EQ(GetFocus(), pc_->Handle());
  logDockOver(pc_);
  dockTestMouse(tools_->ClientToScreen(TPoint(5, 5)), MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return tools_->Dragging(); }));
  const TPoint over = pc_->ClientToScreen(TPoint(180, 150));
  dockTestMouse(over, 0);
  ASSERT_TRUE(PumpUntil([&] { return heard("enter"); }));
  dockTestMouse(TPoint(over.x + 4, over.y), 0);
  ASSERT_TRUE(PumpUntil([&] { return heard("move"); }));
  ASSERT_EQ(GetFocus(), pc_->Handle()) << "keys go to the page control";
  // Escape, then the release over the page control: the release must find the drag gone.
  dockTestKey(VK_ESCAPE);
  dockTestMouse(TPoint(over.x + 4, over.y), MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !tools_->Dragging(); }));
  Pump();
  EXPECT_EQ(overs_.back(), "leave");
  EXPECT_EQ(tools_->HostDockSite(), nullptr);
  EXPECT_EQ(tools_->Parent(), form_);
  EXPECT_EQ(pc_->PageCount(), 4);
  EXPECT_EQ(pc_->DockClientCount(), 0);
}

TEST_F(DockDragTest, AControlDraggedOutByItsTabKeepsItsSizeAtTheDropPointAndGoesBack) {
  form_->SetDockSite(true);
  tools_->ManualDock(pc_);
  ASSERT_EQ(pc_->PageCount(), 5);
  TKWOTabSheet* sheet = pc_->GetPage(4);
  Pump();
  const int width = tools_->Width();
  const int height = tools_->Height();
  ASSERT_GT(width, 80) << "it fills its sheet";
  // Out by the tab onto the form, beside the page control.
  logDockOver(form_);
  ASSERT_NO_FATAL_FAILURE(dragOutByTab(sheet, form_->ClientToScreen(TPoint(390, 30))));
  EXPECT_EQ(tools_->HostDockSite(), form_);
  EXPECT_EQ(tools_->Parent(), form_);
  EXPECT_EQ(form_->DockClientCount(), 1);
  EXPECT_EQ(pc_->DockClientCount(), 0);
  EXPECT_EQ(pc_->PageCount(), 4);
  EXPECT_EQ(tools_->Align(), alNone);
  EXPECT_EQ(tools_->BoundsRect(), TRect(390, 30, 390 + width, 30 + height));
  Pump();
  // Back onto the page control: a press on the panel, a move over the page control, the release.
  dockTestMouse(tools_->ClientToScreen(TPoint(5, 5)), MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return tools_->Dragging(); }));
  overs_.clear();
  logDockOver(pc_);
  const TPoint over = pc_->ClientToScreen(TPoint(180, 150));
  dockTestMouse(over, 0);
  ASSERT_TRUE(PumpUntil([&] { return heard("enter"); }));
  dockTestMouse(TPoint(over.x + 4, over.y), 0);
  ASSERT_TRUE(PumpUntil([&] { return heard("move"); }));
  dockTestMouse(TPoint(over.x + 4, over.y), MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !tools_->Dragging(); }));
  EXPECT_EQ(tools_->HostDockSite(), pc_);
  EXPECT_EQ(form_->DockClientCount(), 0);
  ASSERT_EQ(pc_->PageCount(), 5);
  EXPECT_EQ(tools_->Parent(), pc_->GetPage(4));
  EXPECT_EQ(pc_->GetActivePage(), pc_->GetPage(4));
}

TEST_F(DockDragTest, DockEventsRunInOrderAroundADragOutOfAPanel) {
  form_->SetDockSite(true);
  auto* site = new TKWOSimplePanel(form_);
  site->SetParent(form_);
  site->SetBounds(380, 100, 200, 150);
  site->SetDockSite(true);
  tools_->ManualDock(site);
  // A plain site keeps the control's size, at its client origin.
  EXPECT_EQ(tools_->Parent(), site);
  EXPECT_EQ(tools_->BoundsRect(), TRect(0, 0, 80, 20));
  Pump();
  std::vector<std::string> log;
  bool allow = false;
  auto siteName = [&](TObject* o) -> std::string {
    return o == form_ ? "form" : o == site ? "site" : o ? o->ClassName().c_str() : "none";
  };
  tools_->OnStartDock = TStartDockEvent::FromFunction([&](TObject* sender, TDragDockObject*& source) {
    log.push_back(std::string("start") + (sender == tools_ && source && source->Control() == tools_ ? "" : " ?"));
  });
  site->OnUnDock = TUnDockEvent::FromFunction([&](TObject*, TControl* client, TWinControl* target, bool& ok) {
    log.push_back("undock " + name(client) + " for " + siteName(target));
    ok = allow;
  });
  tools_->OnEndDock = TEndDragEvent::FromFunction([&](TObject*, TObject* target, int x, int y) {
    log.push_back("end " + siteName(target) + " " + std::to_string(x) + "," + std::to_string(y));
  });
  auto dragOut = [&] {
    SendMessageW(tools_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    const TPoint drop = tools_->ScreenToClient(form_->ClientToScreen(TPoint(30, 300)));
    SendMessageW(tools_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
    SendMessageW(tools_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
    EXPECT_FALSE(tools_->Dragging());
  };
  // The site keeps its client: the drag ends docked nowhere new.
  dragOut();
  EXPECT_EQ(log, (Log{"start", "undock Tools for form", "end none 0,0"}));
  EXPECT_EQ(tools_->HostDockSite(), site);
  EXPECT_EQ(site->DockClientCount(), 1);
  // Let go: it lands on the form at the drop point.
  log.clear();
  allow = true;
  dragOut();
  EXPECT_EQ(log, (Log{"start", "undock Tools for form", "end form 30,300"}));
  EXPECT_EQ(tools_->HostDockSite(), form_);
  EXPECT_EQ(site->DockClientCount(), 0);
  EXPECT_EQ(tools_->BoundsRect(), TRect(30, 300, 110, 320));
  // A right press cancels: a start and an end with no site.
  log.clear();
  SendMessageW(tools_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(tools_->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(log, (Log{"start", "end none 0,0"}));
}

// A dock site freed while a drag is held over it (as a timer or a short-cut closing a pane would
// free it): the drag forgets it. Moved on and released, or released where it was, the drag ends
// docked nowhere and the panel stays where it was.
TEST_F(DockDragTest, ASiteFreedUnderAHeldDragLeavesTheDragNothingOfIt) {
  std::vector<std::string> ends;
  tools_->OnEndDock = TEndDragEvent::FromFunction([&](TObject*, TObject* target, int, int) {
    ends.push_back(target ? static_cast<TComponent*>(target)->ClassName().c_str() : "none");
  });
  for (const bool moveOn : {true, false}) {
    SCOPED_TRACE(moveOn ? "moved on, then released" : "released where it was");
    auto* site = new TKWOSimplePanel(form_);
    site->SetParent(form_);
    site->SetBounds(380, 100, 200, 150);
    site->SetDockSite(true);
    overs_.clear();
    ends.clear();
    logDockOver(site);
    Pump();
    // Pressed apart from the last press: not a double click.
    dockTestMouse(tools_->ClientToScreen(TPoint(moveOn ? 5 : 60, 5)), MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([&] { return tools_->Dragging(); }));
    const TPoint over = site->ClientToScreen(TPoint(100, 75));
    dockTestMouse(over, 0);
    ASSERT_TRUE(PumpUntil([&] { return heard("enter"); }));
    delete site;
    Pump();
    const TPoint release = moveOn ? TPoint(over.x + 20, over.y + 10) : over;
    if (moveOn) dockTestMouse(release, 0);
    dockTestMouse(release, MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return !tools_->Dragging(); }));
    EXPECT_EQ(ends, (Log{"none"}));
    EXPECT_EQ(tools_->HostDockSite(), nullptr);
    EXPECT_EQ(tools_->Parent(), form_);
    EXPECT_EQ(tools_->BoundsRect(), TRect(400, 40, 480, 60));
  }
}

// A site that takes nothing dropped on it: its drop does not dock.
class TDecliningSite : public TPanel {
public:
  explicit TDecliningSite(TComponent* owner) : TPanel(owner) { SetDockSite(true); }
  void DockDrop(TDragDockObject*, int, int) override {}
};

// A control leaving the page control for a site that refuses it, by a drop the site declines or by a
// dock that raises (the site stands inside the control): the page control takes it back as it was,
// on its sheet, filling it, with no undock sheet left marked. A second docked client leaving through
// Dock then frees nothing of the first.
TEST_F(PageControlTest, AFailedDockOutOfThePageControlGivesTheControlBack) {
  pc_->SetDockSite(true);
  Show();
  auto docked = [&](const char* name, int left) {
    auto* panel = new TPanel(form_);
    panel->SetName(name);
    panel->SetParent(form_);
    panel->SetBounds(left, 275, 80, 20);
    panel->ManualDock(pc_);
    return panel;
  };
  TPanel* first = docked("First", 10);
  ASSERT_EQ(pc_->PageCount(), 5);
  TKWOTabSheet* sheet = pc_->GetPage(4);
  auto* declining = new TDecliningSite(form_);
  declining->SetParent(form_);
  declining->SetBounds(375, 10, 20, 20);
  auto* inner = new TKWOSimplePanel(form_);
  inner->SetParent(first);
  inner->SetDockSite(true);
  for (TWinControl* site : std::initializer_list<TWinControl*>{declining, inner}) {
    SCOPED_TRACE(site == inner ? "a site inside it" : "a site that declines the drop");
    if (site == inner) EXPECT_THROW(first->ManualDock(site), EInvalidOperation);
    else first->ManualDock(site);
    EXPECT_EQ(first->HostDockSite(), pc_);
    EXPECT_EQ(first->Parent(), sheet);
    EXPECT_EQ(first->Align(), alClient);
    EXPECT_EQ(pc_->PageCount(), 5);
    // It still fills its sheet when the page control grows.
    pc_->SetBounds(10, 10, 420, 280);
    EXPECT_EQ(first->BoundsRect(), sheet->ClientRect());
    pc_->SetBounds(10, 10, 360, 260);
  }
  TPanel* second = docked("Second", 100);
  ASSERT_EQ(pc_->PageCount(), 6);
  second->Dock(form_, TRect(100, 275, 180, 295));
  ASSERT_NE(form_->FindComponent("First"), nullptr) << "the first panel was freed";
  EXPECT_EQ(first->Parent(), sheet);
  EXPECT_EQ(pc_->DockedClientOf(sheet), first);
  EXPECT_EQ(second->Parent(), form_);
  // Undone: the first panel leaves for good, and its sheet goes.
  first->ManualDock(nullptr);
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_EQ(first->Align(), alNone);
  EXPECT_EQ(pc_->PageCount(), 5);
  EXPECT_EQ(pc_->DockClientCount(), 0);
}

// The same by the mouse: dragged out by its tab and dropped on a site that declines it.
TEST_F(DockDragTest, ADropDeclinedOutOfThePageControlLeavesTheControlOnItsSheet) {
  auto* declining = new TDecliningSite(form_);
  declining->SetParent(form_);
  declining->SetBounds(400, 100, 200, 150);
  tools_->ManualDock(pc_);
  ASSERT_EQ(pc_->PageCount(), 5);
  TKWOTabSheet* sheet = pc_->GetPage(4);
  Pump();
  const TRect filled = tools_->BoundsRect();
  logDockOver(declining);
  ASSERT_NO_FATAL_FAILURE(dragOutByTab(sheet, declining->ClientToScreen(TPoint(50, 50))));
  EXPECT_EQ(tools_->HostDockSite(), pc_);
  EXPECT_EQ(tools_->Parent(), sheet);
  EXPECT_EQ(tools_->Align(), alClient);
  EXPECT_EQ(tools_->BoundsRect(), filled);
  EXPECT_EQ(pc_->PageCount(), 5);
}

TEST_F(PageControlTest, AFailedDockLeavesTheControlWhereItWas) {
  Show();
  // A panel holding the page control cannot go into it.
  auto* outer = new TPanel(form_);
  outer->SetName("Outer");
  outer->SetParent(form_);
  outer->SetBounds(0, 0, 390, 280);
  pc_->SetParent(outer);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      outer->ManualDock(pc_);
      ADD_FAILURE() << "docked inside itself";
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "A control cannot be placed inside itself");
    }
    EXPECT_EQ(pc_->PageCount(), 4) << "the new sheet is gone";
    EXPECT_EQ(outer->HostDockSite(), nullptr);
    EXPECT_EQ(pc_->DockClientCount(), 0);
    EXPECT_EQ(outer->Parent(), form_);
  }
  // Once the page control stands outside it, the panel docks.
  pc_->SetParent(form_);
  outer->ManualDock(pc_);
  EXPECT_EQ(outer->HostDockSite(), pc_);
  ASSERT_EQ(pc_->PageCount(), 5);
  EXPECT_EQ(outer->Parent(), pc_->GetPage(4));
  EXPECT_EQ(pc_->DockClientCount(), 1);
}

// ---- dock members in form data ----

class TDockForm : public TForm {
  KESTRUM_CLASS(TDockForm, TForm)

public:
  explicit TDockForm(TComponent* owner) : TForm(owner) {}
  void CStartDock(TObject*, TDragDockObject*&) {}
  void CEndDock(TObject*, TObject*, int, int) {}
  void CDockDrop(TObject*, TDragDockObject*, int, int) {}
  void CDockOver(TObject*, TDragDockObject*, int, int, TDragState, bool&) {}
  void CGetSiteInfo(TObject*, TControl*, TRect&, TPoint, bool&) {}
  void CUnDock(TObject*, TControl*, TWinControl*, bool&) {}
};

void TDockForm::Publish(TPublisher<TDockForm>& p) {
  p.Handler("CStartDock", &TDockForm::CStartDock);
  p.Handler("CEndDock", &TDockForm::CEndDock);
  p.Handler("CDockDrop", &TDockForm::CDockDrop);
  p.Handler("CDockOver", &TDockForm::CDockOver);
  p.Handler("CGetSiteInfo", &TDockForm::CGetSiteInfo);
  p.Handler("CUnDock", &TDockForm::CUnDock);
}

TEST_F(ControlsTest, DockMembersOfFormDataAreReadAndWrittenBack) {
  RegisterClasses({TKWOCustomSimpleLabel::StaticClass()});
  const std::string startEnd = "OnStartDock = CStartDock\nOnEndDock = CEndDock\n";
  const std::string site =
      "DockSite = True\nOnDockDrop = CDockDrop\nOnDockOver = CDockOver\nOnGetSiteInfo = CGetSiteInfo\n"
      "OnUnDock = CUnDock\n";
  struct Case {
    const char* className;
    std::string members;
  };
  const Case cases[] = {
      {"TKWOEdit", startEnd},
      {"TKWOCheckBox", startEnd},
      {"TKWOSpeedButton", startEnd},
      {"TKWOButtonPanel", startEnd + site + "UseDockManager = True\n"},
      {"TKWOGroupBox", startEnd + site},
      {"TKWOSimplePanel", startEnd + site + "UseDockManager = True\n"},
      {"TKWOLabel", startEnd},
      {"TKWOCustomSimpleLabel", startEnd},
      {"TKWOComboBox", startEnd},
      {"TKWOPageControl", startEnd + "DockSite = True\nOnDockDrop = CDockDrop\nOnDockOver = CDockOver\n"
                                     "OnGetSiteInfo = CGetSiteInfo\n"},
      {"TKWOTabSheet", startEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    std::vector<std::string> lines;
    std::string body;
    for (std::size_t at = 0, end; (end = c.members.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(c.members.substr(at, end - at));
      body += "    " + lines.back() + "\r\n";
    }
    const bool sheet = std::string(c.className) == "TKWOTabSheet";
    std::string text = "object DockForm: TDockForm\r\n";
    if (sheet) text += "  object Pages: TKWOPageControl\r\n";
    text += std::string("  object C: ") + c.className + "\r\n" + body + "  end\r\n";
    if (sheet) text += "  end\r\n";
    text += "end\r\n";
    TDockForm form(nullptr);
    ASSERT_NO_THROW(ReadComponentText(text, &form));
    auto* control = dynamic_cast<TControl*>(form.FindComponent("C"));
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(static_cast<bool>(control->OnStartDock));
    EXPECT_TRUE(static_cast<bool>(control->OnEndDock));
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
      EXPECT_EQ(windowed->DockSite(), c.members.find("DockSite") != std::string::npos);
      EXPECT_EQ(windowed->UseDockManager(), c.members.find("UseDockManager") != std::string::npos);
    }
    const std::string written = WriteComponentText(&form);
    for (const std::string& line : lines) EXPECT_NE(written.find(line + "\r\n"), std::string::npos) << line;
    // And read again: the same text.
    TDockForm second(nullptr);
    ReadComponentText(written, &second);
    EXPECT_EQ(WriteComponentText(&second), written);
  }
}

TEST_F(ControlsTest, TabControlKeepsItsIndexInRange) {
  auto* tc = new TKWOTabControl(form_);
  tc->SetParent(form_);
  tc->SetBounds(10, 10, 300, 100);
  EXPECT_EQ(tc->TabIndex(), -1);
  EXPECT_FALSE(tc->NextTab()) << "no tabs";
  tc->Tabs()->Add("One");
  tc->Tabs()->Add("Two");
  int changes = 0;
  struct Count {
    int* n;
    void go(TObject*) { ++*n; }
  } count{&changes};
  tc->OnChange = TNotifyEvent(&count, &Count::go);
  tc->SetTabIndex(-7);
  EXPECT_EQ(tc->TabIndex(), -1);
  tc->SetTabIndex(9);
  EXPECT_EQ(tc->TabIndex(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(tc->NextTab()) << "at the last tab";
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(tc->PrevTab());
  tc->DoPageClose(0);
  EXPECT_EQ(tc->Tabs()->Count(), 1);
  EXPECT_EQ(tc->TabIndex(), 0);
  tc->DoPageClose(0);
  EXPECT_EQ(tc->TabIndex(), -1);
}

// ---- the main window's page control ----

class TPagesForm : public TForm {
  KESTRUM_CLASS(TPagesForm, TForm)

public:
  explicit TPagesForm(TComponent* owner) : TForm(owner) {}
  std::vector<std::string> log;
  bool configured = false;

  void PagesChange(TObject*) { log.push_back("change"); }
  void PagesChanging(TObject*, bool&) { log.push_back("changing"); }
  void PagesChangingEx(TObject*, TKWOTabSheet*, bool& cancel) {
    log.push_back("ex");
    cancel = !configured;
  }
};

void TPagesForm::Publish(TPublisher<TPagesForm>& p) {
  p.Handler("PagesChange", &TPagesForm::PagesChange);
  p.Handler("PagesChanging", &TPagesForm::PagesChanging);
  p.Handler("PagesChangingEx", &TPagesForm::PagesChangingEx);
}

std::string pagesText(const char* extra = "") {
  std::string text =
      "object F: TPagesForm\r\n"
      "  Left = 60\r\n  Top = 60\r\n  ClientWidth = 520\r\n  ClientHeight = 300\r\n"
      "  object Pages: TKWOPageControl\r\n"
      "    Left = 0\r\n    Top = 0\r\n    Width = 520\r\n    Height = 300\r\n"
      "    ActivePage = Sheet3\r\n"
      "    Align = alClient\r\n"
      "    Options = [toNoTabIfEmpty, toShowBorder, toShowFocusRect]\r\n"
      "    StartFirstPage = False\r\n"
      "    TabStyle = tsNetTabs\r\n"
      "    FreeClosedPages = False\r\n"
      "    OnChange = PagesChange\r\n"
      "    OnChanging = PagesChanging\r\n"
      "    OnChangingEx = PagesChangingEx\r\n";
  text += extra;
  const char* captions[] = {"Мультиметр", "Осциллограф", "Спектр", "Настройки"};
  for (int i = 0; i < 4; ++i) {
    text += "    object Sheet" + std::to_string(i + 1) + ": TKWOTabSheet\r\n";
    text += std::string("      Caption = '") + captions[i] + "'\r\n";
    text += "      object Box" + std::to_string(i + 1) + ": TKWOPageControl\r\n        Width = 50\r\n        Height = 40\r\n      end\r\n";
    text += "    end\r\n";
  }
  text += "  end\r\nend\r\n";
  return text;
}

TEST_F(ControlsTest, MainWindowPagesFromFormData) {
  TPagesForm form(nullptr);
  ReadComponentText(pagesText(), &form);
  auto* pages = dynamic_cast<TKWOPageControl*>(form.FindComponent("Pages"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->PageCount(), 4);
  EXPECT_EQ(pages->GetPage(2)->Name(), AnsiString("Sheet3"));
  EXPECT_EQ(pages->GetActivePageIndex(), 2) << "the stored page stays active";
  EXPECT_TRUE(form.log.empty()) << "no veto and no change while loading";
  EXPECT_EQ(pages->TabStyle(), tsNetTabs);
  EXPECT_FALSE(pages->FreeClosedPages());
  EXPECT_FALSE(pages->StartFirstPage());
  EXPECT_EQ(pages->Options(), (TKWOTabOptions{toNoTabIfEmpty, toShowBorder, toShowFocusRect}));

  form.Show();
  Pump();
  EXPECT_TRUE(pages->TabShowing(2)) << "its tab in view";
  // A real click on the first tab while no module is configured: nothing changes.
  const TRect tab = pages->TabRect(0);
  ASSERT_FALSE(tab.IsEmpty());
  const LPARAM at = MAKELPARAM(tab.Left + tab.Width() / 2, tab.Top + tab.Height() / 2);
  SendMessage(pages->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessage(pages->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(form.log, (std::vector<std::string>{"ex"}));
  EXPECT_EQ(pages->GetActivePageIndex(), 2);
  form.log.clear();
  form.configured = true;
  SendMessage(pages->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessage(pages->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(form.log, (std::vector<std::string>{"ex", "change"}));
  EXPECT_EQ(pages->GetActivePage(), pages->GetPage(0));
  EXPECT_TRUE(pages->GetPage(0)->Visible());
  EXPECT_FALSE(pages->GetPage(2)->Visible());

  // Written back, read again: the same.
  const std::string written = WriteComponentText(&form);
  TPagesForm second(nullptr);
  ReadComponentText(written, &second);
  EXPECT_EQ(WriteComponentText(&second), written);
}

TEST_F(ControlsTest, PageFormDataErrors) {
  for (const char* bad : {"    TabPosition = tpLeft\r\n    TabStyle = tsButtons\r\n", "    TabStyle = tsRound\r\n",
                          "    TabPosition = tpMiddle\r\n", "    Options = [toShowClock]\r\n"}) {
    TPagesForm form(nullptr);
    EXPECT_THROW(ReadComponentText(pagesText(bad), &form), EReadError) << bad;
  }
  // The filled panel under the sheet: its caption's place.
  TPagesForm form(nullptr);
  EXPECT_THROW(ReadComponentText("object F: TPagesForm\r\n  object P: TKWOPageControl\r\n"
                                 "    object S: TKWOTabSheet\r\n      Alignment = agMiddle\r\n    end\r\n"
                                 "  end\r\nend\r\n",
                                 &form),
               EReadError);
  EXPECT_EQ(form.ComponentCount(), 0) << "nothing half-made stays";
}

// A worker reads the active page directly and switches pages through Synchronize.
class TPageWorker : public TThread {
public:
  explicit TPageWorker(TKWOPageControl* pages) : TThread(true), pages_(pages) {}
  int seen = -2;

protected:
  void Execute() override {
    seen = pages_->GetActivePageIndex();
    Synchronize(TThreadMethod(this, &TPageWorker::switchPage));
  }
  void switchPage() { pages_->SetActivePageIndex(3); }

private:
  TKWOPageControl* pages_;
};

TEST_F(PageControlTest, WorkerReadsAndSwitchesPages) {
  pc_->SetActivePageIndex(1);
  TPageWorker worker(pc_);
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(worker.seen, 1);
  EXPECT_EQ(pc_->GetActivePageIndex(), 3);
}

}  // namespace
