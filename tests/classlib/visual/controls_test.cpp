// Controls: the tree and its destruction, alignment and anchors, windows made again, painting of
// windowless children, the mouse, notifications and reflected messages.
#include "ControlsTestUtil.h"
#include "GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its destructions in a shared log.
class TCounted : public TTestBox {
public:
  // The log is borrowed, not owned, so it has to outlive the box. The tests declare it before the
  // form for that reason: locals are destroyed in reverse order, and the form's destruction still
  // writes to it.
  TCounted(TComponent* owner, TEventLog* log) : TTestBox(owner), log_(log) {}
  // The name can still be read here because the base destructors, which take the component apart,
  // run after this body. For the same reason a parent logs itself before the children that its
  // base classes free.
  ~TCounted() override { log_->Add("free:" + NameOf(this)); }

private:
  TEventLog* log_;
};

TEST(Controls, DestroyingAParentFreesItsChildrenWhoeverOwnsThem) {
  TEventLog log;
  {
    TestForm form;
    auto* panel = new TCounted(form, &log);
    panel->SetName("Panel");
    panel->SetParent(form);
    auto* ownedByForm = new TCounted(form, &log);
    ownedByForm->SetName("Inner");
    ownedByForm->SetParent(panel);
    // With a null owner no component list would ever free this box, so its destruction shows that
    // the parent alone is enough.
    auto* unowned = new TCounted(nullptr, &log);
    unowned->SetName("Orphan");
    unowned->SetParent(panel);
    form->Show();
    Pump();
    ASSERT_TRUE(unowned->HandleAllocated());
    delete panel;  // takes both children, the form's component list follows
    // The panel's own destructor body runs first, then its children go, last first.
    EXPECT_EQ(log.Joined(), "free:Panel free:Orphan free:Inner");
    // The form owned both the panel and Inner. Had either stayed in its component list, the form
    // would delete it a second time at the end of this block.
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->ControlCount(), 0);
    // The list is collected afresh after the deletion, so a freed control still linked below the
    // form would turn up here as a dangling pointer.
    std::vector<TWinControl*> tabOrder;
    form->GetTabOrderList(tabOrder);
    EXPECT_TRUE(tabOrder.empty());
  }
  // A form frees what it owns, children before their parents (last created first).
  log.Clear();
  {
    TestForm form;
    auto* a = new TCounted(form, &log);
    a->SetName("A");
    a->SetParent(form);
    auto* b = new TCounted(form, &log);
    b->SetName("B");
    b->SetParent(a);
    form->Show();
    Pump();
  }
  // Both boxes belong to the form, and B also sits inside A. Freeing A first would take B along
  // and log "free:A free:B", as with the panel above, so this order shows that the form began with
  // B, the one created last.
  EXPECT_EQ(log.Joined(), "free:B free:A");
}

// Once a control's own destructor has run, nothing of it may be called: the messages its window
// gets while the class library destroys it (focus, deactivation, the notifications a system control
// sends its parent) reach neither its event handlers nor a WindowProc of its own.
namespace probe {
// The record and the two flags live outside the classes because they are used when the objects'
// own parts are already destroyed. A member would be gone by the time a late call wanted to note
// itself.
std::vector<std::string> calledAfterDestruction;
bool boxGone = false;
bool formGone = false;

class TProbeEdit : public TTestEdit {
public:
  // The hook is installed as a method of this very object. If the base destructors still sent
  // messages through WindowProc, they would enter a class whose own part no longer exists, which
  // is the call the test looks for.
  explicit TProbeEdit(TComponent* owner) : TTestEdit(owner) { WindowProc = TWndMethod(this, &TProbeEdit::Hooked); }
  // A derived destructor's body runs before those of its bases. The flag is therefore up during
  // all of the base classes' teardown, and whatever Hooked sees from then on counts as a late
  // call.
  ~TProbeEdit() override { boxGone = true; }
  void Hooked(TMessage& m) {
    if (boxGone) calledAfterDestruction.push_back("edit " + std::to_string(m.Msg));
    // Everything is passed on, late or not, so the hook watches the messages without changing how
    // the edit behaves.
    WndProc(m);
  }
};

class TProbeForm : public TForm {
public:
  // The event is bound to a method of the derived class, so firing it during the base destructor
  // would call into a part already destroyed. The flag set in the destructor below tells such a
  // call from an ordinary deactivation.
  TProbeForm() : TForm(nullptr) { OnDeactivate = TNotifyEvent(this, &TProbeForm::Deactivated); }
  ~TProbeForm() override { formGone = true; }
  void Deactivated(TObject*) {
    if (formGone) calledAfterDestruction.push_back("form deactivated");
  }
};
}  // namespace probe

TEST(Controls, AControlBeingDestroyedGetsNoMoreMessages) {
  using namespace probe;
  auto* form = new TProbeForm;
  form->SetBounds(40, 40, 300, 200);
  auto* edit = new TProbeEdit(form);
  edit->SetParent(form);
  form->Show();
  // The form must really be active and the edit really focused. Without that, destroying them
  // would set off no loss of focus and no deactivation, and the empty record at the end would
  // prove nothing; the two ASSERTs below stop the test in that case.
  SetForegroundWindow(form->Handle());
  Pump();
  edit->SetFocus();
  ASSERT_TRUE(edit->Focused());
  ASSERT_TRUE(form->Active());
  delete edit;  // focused: the edit tells its parent it loses the focus as its window goes
  EXPECT_TRUE(boxGone);
  EXPECT_EQ(form->ControlCount(), 0);
  form->Free();  // active: its window is deactivated as it goes
  EXPECT_TRUE(formGone);
  EXPECT_EQ(calledAfterDestruction, std::vector<std::string>{});
}

TEST(Controls, ParentRulesAndInheritedProperties) {
  TestForm form;
  auto* panel = Place<TTestBox>(form, "Panel", Bounds(0, 0, 100, 100));
  // Neither a control itself nor one of its descendants can become its parent. Panel under Inner,
  // which is under Panel, would close the parent chain into a ring, and a walk up to the form
  // would not end.
  EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);
  auto* inner = Place<TTestBox>(panel, "Inner", Bounds(0, 0, 10, 10));
  EXPECT_THROW(panel->SetParent(inner), EInvalidOperation);

  // ParentFont and ParentColor follow the parent until set.
  inner->SetParentColor(true);
  // The form's font passes through the panel, which has set none of its own, and reaches Inner two
  // levels down. The colour starts one level lower, at the panel.
  form->Font()->SetHeight(-20);
  panel->SetColor(clRed);
  EXPECT_EQ(inner->Font()->Height(), -20);
  EXPECT_EQ(inner->Color(), clRed);
  // Setting a value of its own switches ParentFont off as a side effect. The form's later -30 then
  // reaches the panel but stops at Inner, which keeps -9. Colour follows the same rule with
  // ParentColor below.
  inner->Font()->SetHeight(-9);
  EXPECT_FALSE(inner->ParentFont());
  form->Font()->SetHeight(-30);
  EXPECT_EQ(inner->Font()->Height(), -9);
  inner->SetColor(clBlue);
  EXPECT_FALSE(inner->ParentColor());
  // A control moved to another parent takes that parent's font.
  auto* other = Place<TTestBox>(form, "Other", Bounds(0, 0, 10, 10));
  // The panel still follows the form's font, so the height it has to hand on is the form's latest,
  // -30, and not the earlier -20.
  other->SetParent(panel);
  EXPECT_EQ(other->Font()->Height(), -30);
}

// Each property change sends its notification to the control, once.
TEST(Controls, ChangesSendTheirNotifications) {
  TestForm form;
  auto* box = Place<TTestBox>(form, "Box", Bounds(0, 0, 10, 10));
  auto* child = Place<TTestBox>(box, "Child", Bounds(0, 0, 5, 5));
  // One property change: own is the notification the box itself must receive, child the one its
  // child must receive. A child of 0 means that the child's messages are not checked for this
  // change.
  struct Case {
    const char* what;
    std::function<void()> change;
    UINT own;
    UINT child;
  };
  // The changes are made one after another to the same box and are not undone, so from the third
  // case on it is both disabled and hidden. The notifications have to arrive in that state too.
  // Each new case should set a value the box does not have yet.
  const Case cases[] = {
      {"Enabled", [&] { box->SetEnabled(false); }, CM_ENABLEDCHANGED, 0},
      {"Visible", [&] { box->SetVisible(false); }, CM_VISIBLECHANGED, 0},
      {"Font", [&] { box->Font()->SetSize(14); }, CM_FONTCHANGED, CM_PARENTFONTCHANGED},
      {"Color", [&] { box->SetColor(clLime); }, CM_COLORCHANGED, CM_PARENTCOLORCHANGED},
      {"Ctl3D", [&] { box->SetCtl3D(false); }, CM_CTL3DCHANGED, CM_PARENTCTL3DCHANGED},
      {"BiDiMode", [&] { box->SetBiDiMode(bdRightToLeft); }, CM_BIDIMODECHANGED, CM_PARENTBIDIMODECHANGED},
      {"ShowHint", [&] { box->SetShowHint(true); }, CM_SHOWHINTCHANGED, CM_PARENTSHOWHINTCHANGED},
      {"Text", [&] { box->SetText(u8"Текст"); }, CM_TEXTCHANGED, 0},
      {"Cursor", [&] { box->SetCursor(crIBeam); }, CM_CURSORCHANGED, 0},
      {"TabStop", [&] { box->SetTabStop(true); }, CM_TABSTOPCHANGED, 0},
  };
  for (const Case& c : cases) {
    box->Messages.clear();
    child->Messages.clear();
    // Recording is on just for the change itself, so messages from building the form or from an
    // earlier case do not enter the counts. Other messages may be recorded as well, since the
    // checks count one message value and do not compare whole lists.
    box->RecordMessages = child->RecordMessages = true;
    c.change();
    box->RecordMessages = child->RecordMessages = false;
    // Once each: a notification handled twice would paint, recreate or fire events twice.
    EXPECT_EQ(std::count(box->Messages.begin(), box->Messages.end(), c.own), 1) << c.what;
    if (c.child) {
      EXPECT_EQ(std::count(child->Messages.begin(), child->Messages.end(), c.child), 1) << c.what;
    }
  }
  // The message values other libraries rely on.
  EXPECT_EQ(CM_MOUSEENTER, 0xB013u);
  EXPECT_EQ(CM_MOUSELEAVE, 0xB014u);
  EXPECT_EQ(CM_HINTSHOW, 0xB030u);
  EXPECT_EQ(CM_ENABLEDCHANGED, 0xB00Cu);
  EXPECT_EQ(CM_DIALOGCHAR, 0xB006u);
  EXPECT_EQ(CM_SYSCOLORCHANGE, 0xB024u);
}

// ---- alignment and anchors ----

struct AlignCase {
  const char* name;
  std::vector<std::pair<TAlign, TRect>> children;  // align, bounds before
  // expected[i] belongs to children[i], in the order of creation and not of placement. Both lists
  // need the same length, as the test indexes this one by the number of boxes.
  std::vector<TRect> expected;
};

TEST(Controls, AlignmentPlacesChildrenInOrder) {
  // The parent's client area is 200 x 100.
  const AlignCase cases[] = {
      {"top", {{alTop, Bounds(5, 50, 30, 20)}}, {Bounds(0, 0, 200, 20)}},
      {"bottom", {{alBottom, Bounds(5, 5, 30, 20)}}, {Bounds(0, 80, 200, 20)}},
      {"left", {{alLeft, Bounds(5, 5, 30, 20)}}, {Bounds(0, 0, 30, 100)}},
      {"right", {{alRight, Bounds(5, 5, 30, 20)}}, {Bounds(170, 0, 30, 100)}},
      {"client", {{alClient, Bounds(5, 5, 30, 20)}}, {Bounds(0, 0, 200, 100)}},
      {"tops keep their order by position",
       {{alTop, Bounds(0, 40, 10, 10)}, {alTop, Bounds(0, 5, 10, 15)}},
       {Bounds(0, 15, 200, 10), Bounds(0, 0, 200, 15)}},
      {"top, bottom, left, right, client",
       {{alClient, Bounds(0, 0, 1, 1)},
        {alTop, Bounds(0, 0, 1, 10)},
        {alBottom, Bounds(0, 0, 1, 20)},
        {alLeft, Bounds(0, 0, 30, 1)},
        {alRight, Bounds(0, 0, 40, 1)}},
       {Bounds(30, 10, 130, 70), Bounds(0, 0, 200, 10), Bounds(0, 80, 200, 20), Bounds(0, 10, 30, 70),
        Bounds(160, 10, 40, 70)}},
      {"no room left", {{alLeft, Bounds(0, 0, 150, 1)}, {alRight, Bounds(0, 0, 150, 1)}},
       {Bounds(0, 0, 150, 100), Bounds(50, 0, 150, 100)}},
  };
  // In the case with all five alignments, top and bottom take 10 and 20 of the height, leaving 70
  // from y = 10. Left and right then take 30 and 40 of the width, so the client box gets 200 - 30
  // - 40 = 130 from x = 30, although it was created first. With no room left, the right box still
  // keeps its width of 150 and starts at 200 - 150 = 50, overlapping the left one.
  for (const AlignCase& c : cases) {
    TestForm form;
    form->SetClientSize(200, 100);
    // Otherwise a box would be moved as soon as its alignment is set, and the starting positions
    // that decide the order would be lost. In the case of two tops, the second box starts at y =
    // 5, above the first at y = 40, so it goes to 0 and the first to 15.
    form->DisableAlign();  // one pass over the positions as given
    std::vector<TTestBox*> boxes;
    for (const auto& [align, bounds] : c.children) {
      auto* box = Place<TTestBox>(form, "", bounds);
      box->SetAlign(align);
      boxes.push_back(box);
    }
    // This call makes up for the alignment held back so far, so the bounds can be read directly
    // afterwards without pumping messages.
    form->EnableAlign();
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->BoundsRect(), c.expected[i]) << c.name << " #" << i;
  }
}

TEST(Controls, AlignmentFollowsTheParentAndSkipsHiddenChildren) {
  TestForm form;
  form->SetClientSize(200, 100);
  auto* top = Place<TTestBox>(form, "Top", Bounds(0, 0, 10, 30));
  top->SetAlign(alTop);
  auto* client = Place<TTestBox>(form, "Client", Bounds(0, 0, 10, 10));
  client->SetAlign(alClient);
  form->Show();
  Pump();
  // The top box keeps its height of 30 and takes the new width. The client box gets what remains,
  // 150 - 30 = 120 from y = 30, and once the top box is hidden below, the whole 150.
  form->SetClientSize(300, 150);
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 300, 30));
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 30, 300, 120));
  top->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 0, 300, 150));
  // Constraints hold inside alignment.
  client->Constraints()->SetMaxHeight(50);
  EXPECT_EQ(client->Height(), 50);
  // Alignment waits while it is disabled.
  form->DisableAlign();
  // Showing the box would normally push the client box down at once. While alignment is disabled
  // both stay at y = 0, one over the other, and EnableAlign then does the postponed work and moves
  // the client box to 30.
  top->SetVisible(true);
  EXPECT_EQ(top->Top(), 0);
  EXPECT_EQ(client->Top(), 0);
  form->EnableAlign();
  EXPECT_EQ(client->Top(), 30);
}

TEST(Controls, AnchorsKeepDistancesWhenTheParentResizes) {
  struct Case {
    TAnchors anchors;
    TRect expected;  // after the parent's client area grows from 200 x 100 to 300 x 150
  };
  // The parent grows by 100 x 50. An edge anchored alone moves the box: right gives x = 10 + 100 =
  // 110, bottom gives y = 10 + 50 = 60. Opposite edges together stretch it to 50 + 100 = 150 wide
  // or 20 + 50 = 70 high. Without anchors the centre (35, 20) is scaled to (52.5, 30); less half
  // the size that is (27.5, 20), and the fraction is dropped.
  const Case cases[] = {
      {TAnchors{akLeft, akTop}, Bounds(10, 10, 50, 20)},
      {TAnchors{akRight, akTop}, Bounds(110, 10, 50, 20)},
      {TAnchors{akLeft, akRight, akTop}, Bounds(10, 10, 150, 20)},
      {TAnchors{akLeft, akBottom}, Bounds(10, 60, 50, 20)},
      {TAnchors{akLeft, akTop, akBottom}, Bounds(10, 10, 50, 70)},
      {TAnchors{akLeft, akTop, akRight, akBottom}, Bounds(10, 10, 150, 70)},
      {TAnchors{}, Bounds(27, 20, 50, 20)},  // the centre keeps its proportion
  };
  // The same results are required before the form has a window and after it is shown, so the
  // anchor arithmetic may not depend on a window being there.
  for (bool withWindow : {false, true}) {
    for (const Case& c : cases) {
      TestForm form;
      form->SetClientSize(200, 100);
      auto* box = Place<TTestBox>(form, "Box", Bounds(10, 10, 50, 20));
      box->SetAnchors(c.anchors);
      if (withWindow) {
        form->Show();
        Pump();
      }
      form->SetClientSize(300, 150);
      EXPECT_EQ(box->BoundsRect(), c.expected) << "anchors " << c.anchors.Bits() << " window " << withWindow;
      // Back to the first size: back to the first place.
      form->SetClientSize(200, 100);
      EXPECT_EQ(box->BoundsRect(), Bounds(10, 10, 50, 20));
    }
  }
}

// ---- windows ----

TEST(Controls, RecreateWndKeepsTextsAndChildren) {
  TestForm form;
  auto* panel = Place<TTestBox>(form, "Panel", Bounds(10, 10, 150, 100));
  panel->SetText(u8"Панель Ж");
  auto* edit = Place<TTestEdit>(panel, "Edit", Bounds(5, 5, 80, 20));
  edit->SetText(u8"Значение");
  auto* dot = Place<TTestDot>(panel, "Dot", Bounds(5, 40, 10, 10));
  form->Show();
  Pump();
  const HWND oldPanel = panel->Handle(), oldEdit = edit->Handle();
  // The text goes straight to the window, past SetText. The newest value is thus in the window
  // that is about to be destroyed, and it has to be read back before that, or the edit would
  // return with the text set earlier.
  SendMessageW(oldEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Typed \u0416"));  // typed by the user
  const int made = panel->WindowsMade;

  panel->RecreateWnd();
  EXPECT_EQ(panel->WindowsMade, made + 1);
  ASSERT_TRUE(panel->HandleAllocated());
  EXPECT_NE(panel->Handle(), oldPanel);
  EXPECT_FALSE(IsWindow(oldPanel));
  // Windows destroys child windows together with their parent, so the edit loses its window
  // although only the panel was recreated. Its control object lives on and has to be given a new
  // window inside the panel's new one.
  EXPECT_FALSE(IsWindow(oldEdit));
  EXPECT_EQ(panel->Caption(), AnsiString(u8"Панель Ж"));
  ASSERT_TRUE(edit->HandleAllocated());
  EXPECT_EQ(GetParent(edit->Handle()), panel->Handle());
  EXPECT_EQ(edit->WideText(), UnicodeString(u8"Typed Ж"));
  EXPECT_EQ(panel->ControlCount(), 2);
  EXPECT_EQ(dot->Parent(), panel);
  EXPECT_EQ(edit->BoundsRect(), Bounds(5, 5, 80, 20));
  // IsWindowVisible also looks at the parent windows, so this holds only if the recreated panel
  // was shown again inside a visible form.
  EXPECT_TRUE(IsWindowVisible(panel->Handle()));
  // The window's text is the W text: Cyrillic survives whatever the system code page.
  wchar_t buffer[64];
  GetWindowTextW(panel->Handle(), buffer, 64);
  EXPECT_EQ(std::wstring(buffer), std::wstring(L"\u041f\u0430\u043d\u0435\u043b\u044c \u0416"));
}

TEST(Controls, WindowsAreMadeWhenShownAndChildrenFollowVisibility) {
  TestForm form;
  auto* shown = Place<TTestBox>(form, "Shown", Bounds(0, 0, 20, 20));
  auto* hidden = Place<TTestBox>(form, "Hidden", Bounds(30, 0, 20, 20));
  hidden->SetVisible(false);
  // Placing controls makes no windows; they come with Show. A hidden child is passed over even
  // then and gets its window when it first becomes visible, which is why its handle is asserted
  // before use below.
  EXPECT_FALSE(form->HandleAllocated());
  form->Show();
  Pump();
  EXPECT_TRUE(shown->HandleAllocated());
  EXPECT_TRUE(shown->Showing());
  EXPECT_FALSE(hidden->HandleAllocated());
  hidden->SetVisible(true);
  ASSERT_TRUE(hidden->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(hidden->Handle()));
  EXPECT_TRUE(hidden->Showing());
  // Z order follows the list: the later child is above the earlier one.
  EXPECT_EQ(GetWindow(hidden->Handle(), GW_HWNDNEXT), shown->Handle());
  shown->BringToFront();
  EXPECT_EQ(GetWindow(shown->Handle(), GW_HWNDNEXT), hidden->Handle());
  EXPECT_EQ(form->Controls(1), shown);
  form->Hide();
  // The child's own Visible was not touched. Showing takes the parents into account, so hiding the
  // form is enough to make it false.
  EXPECT_FALSE(shown->Showing());
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

// ---- painting ----

TEST(Controls, WindowlessChildrenPaintAtTheirPlaceClippedToThemselves) {
  TestForm form;
  form->SetColor(clWhite);
  auto* host = Place<TTestBox>(form, "Host", Bounds(0, 0, 100, 60));
  host->SetColor(clWhite);
  auto* dot = Place<TTestDot>(host, "Dot", Bounds(20, 10, 10, 8));
  dot->SetColor(clRed);
  dot->Overdraw = 5;  // tries to paint outside itself
  auto* hiddenDot = Place<TTestDot>(host, "Hidden", Bounds(50, 10, 10, 10));
  hiddenDot->SetColor(clBlue);
  hiddenDot->SetVisible(false);
  form->Show();
  Pump();
  TBitmap bitmap;
  // The surface starts out black, a colour that neither the host nor the dots use, so red and blue
  // pixels found later can only have come from this painting.
  MakeSurface(bitmap, 100, 60, clBlack);
  host->PaintTo(bitmap.Canvas(), 0, 0);
  // The dot covers 10 x 8 = 80 pixels. The first count shows that it is filled completely; the
  // second, over the whole bitmap, would exceed 80 if the 5 extra pixels of overdraw got past the
  // clipping.
  EXPECT_EQ(CountColor(bitmap, Bounds(20, 10, 10, 8), clRed), 80);
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 100, 60), clRed), 80);  // nothing outside its bounds
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 100, 60), clBlue), 0);
  EXPECT_GT(dot->Paints, 0);
  EXPECT_EQ(hiddenDot->Paints, 0);
  // Its canvas's origin is its own top-left corner.
  EXPECT_EQ(dot->PaintOrigin, TPoint(20, 10));
}

TEST(Controls, CanvasDrawsOutsidePaintingAndEraseFollowsDoubleBuffering) {
  TestForm form;
  auto* box = Place<TTestBox>(form, "Box", Bounds(0, 0, 50, 30));
  form->Show();
  Pump();
  // Outside WM_PAINT the canvas takes the window's DC and gives it back after the message.
  box->Canvas()->Brush()->SetColor(clLime);
  box->Canvas()->FillRect(TRect(0, 0, 5, 5));
  // The mask keeps the three colour bytes of the value, so a set high byte cannot spoil the
  // comparison.
  EXPECT_EQ(box->Canvas()->Pixels(2, 2) & 0xFFFFFF, clLime);
  Pump();
  EXPECT_FALSE(box->Canvas()->HandleAllocated());

  box->SetDoubleBuffered(true);
  TBitmap bitmap;
  MakeSurface(bitmap, 50, 30, clBlack);
  HDC dc = bitmap.Canvas()->Handle();
  // WParam != LParam: the erase is left to the double-buffered paint.
  EXPECT_EQ(box->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_EQ(PixelAt(bitmap, 10, 10), clBlack);
  box->SetColor(clYellow);
  EXPECT_EQ(box->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc)), 1);
  EXPECT_EQ(PixelAt(bitmap, 10, 10), clYellow);
  const int paints = box->Paints;
  // No messages are pumped between this call and the check, so the paint has to happen inside
  // Repaint itself.
  box->Repaint();
  EXPECT_GT(box->Paints, paints);
}

// ---- the mouse ----

TEST(Controls, MouseEnterAndLeaveReachWindowlessChildren) {
  TEventLog log;
  TestForm form;
  auto* panel = Place<TTestBox>(form, "Panel", Bounds(0, 0, 200, 100), &log);
  Place<TTestDot>(panel, "A", Bounds(10, 10, 20, 20), &log);
  auto* b = Place<TTestDot>(panel, "B", Bounds(50, 10, 20, 20), &log);
  b->SetEnabled(false);  // disabled controls are tracked too
  form->Show();
  Pump();
  // The application remembers which control the mouse was last over. Clearing that makes the first
  // step a plain enter, with no leave for a control that an earlier move had found.
  Application->SetMouseControl(nullptr);
  log.Clear();
  const struct {
    int x, y;
    const char* events;
  } steps[] = {
      {15, 15, "enter:A"},
      {20, 20, ""},
      {55, 15, "leave:A enter:B"},
      {150, 80, "leave:B enter:Panel"},
      {12, 12, "leave:Panel enter:A"},
  };
  // Positions are in the panel's client area, since the panel owns the window that gets the
  // messages. A covers 10 to 30 in both directions, so (15,15) and (20,20) are both on it and the
  // second move reports nothing. (55,15) is on B, and (150,80) is on neither, which leaves the
  // panel itself.
  for (const auto& step : steps) {
    log.Clear();
    SendMouse(panel, WM_MOUSEMOVE, step.x, step.y);
    EXPECT_EQ(log.Joined(), step.events) << step.x << "," << step.y;
  }
  // Leaving the window (WM_MOUSELEAVE with the cursor elsewhere) leaves the control too.
  SetCursorPos(0, 0);
  log.Clear();
  SendMessageW(panel->Handle(), WM_MOUSELEAVE, 0, 0);
  // The last step left the mouse over A. One control at a time counts as being under the mouse, so
  // A gets the leave and the panel gets none.
  EXPECT_EQ(log.Joined(), "leave:A");
}

TEST(Controls, ClicksCaptureAndDoubleClicks) {
  TestForm form;
  auto* panel = Place<TTestBox>(form, "Panel", Bounds(0, 0, 200, 100));
  auto* dot = Place<TTestDot>(panel, "Dot", Bounds(10, 10, 20, 20));
  std::vector<std::string> events;
  dot->OnClick = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("click"); });
  dot->OnDblClick = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("dblclick"); });
  // Entries are the button's number, a "d" if the press belongs to a double click, and the
  // position: "down0d@5,5" is the second press of the left button at (5,5).
  dot->OnMouseDown = TMouseEvent::FromFunction([&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    events.push_back("down" + std::to_string(b) + (s.Contains(ssDouble) ? "d" : "") + "@" + std::to_string(x) + "," +
                     std::to_string(y));
  });
  dot->OnMouseUp = TMouseEvent::FromFunction([&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    events.push_back("up" + std::to_string(b) + "@" + std::to_string(x) + "," + std::to_string(y));
  });
  form->Show();
  Pump();

  // Press and release inside: a click, in the dot's own coordinates.
  SendMouse(panel, WM_LBUTTONDOWN, 15, 16, MK_LBUTTON);
  EXPECT_TRUE(dot->MouseCapture());
  SendMouse(panel, WM_LBUTTONUP, 16, 17);
  EXPECT_FALSE(dot->MouseCapture());
  EXPECT_EQ(events, (std::vector<std::string>{"down0@5,6", "click", "up0@6,7"}));
  // Released outside: the captured dot gets the release, without a click.
  events.clear();
  SendMouse(panel, WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  // The capture taken on the press sends the release to the dot although the mouse is far outside
  // it. Its coordinates are still counted from the dot's corner, 150 - 10 = 140 and 80 - 10 = 70,
  // and being outside suppresses the click.
  SendMouse(panel, WM_LBUTTONUP, 150, 80);
  EXPECT_EQ(events, (std::vector<std::string>{"down0@5,5", "up0@140,70"}));
  // A double click, and without csDoubleClicks a second press instead.
  events.clear();
  SendMouse(panel, WM_LBUTTONDBLCLK, 15, 15, MK_LBUTTON);
  SendMouse(panel, WM_LBUTTONUP, 15, 15);
  // Without this style the same WM_LBUTTONDBLCLK has to be treated as a plain press: no
  // OnDblClick, and no ssDouble in the shift state.
  dot->SetControlStyle(dot->ControlStyle() - TControlStyle{csDoubleClicks});
  SendMouse(panel, WM_LBUTTONDBLCLK, 15, 15, MK_LBUTTON);
  SendMouse(panel, WM_LBUTTONUP, 15, 15);
  EXPECT_EQ(events, (std::vector<std::string>{"dblclick", "down0d@5,5", "click", "up0@5,5", "down0@5,5", "click",
                                              "up0@5,5"}));
  // Disabled: the press goes to the parent.
  events.clear();
  // Unlike the tracking of enter and leave, which includes disabled controls, finding the target
  // of a press passes over them.
  dot->SetEnabled(false);
  SendMouse(panel, WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  SendMouse(panel, WM_LBUTTONUP, 15, 15);
  EXPECT_TRUE(events.empty());
}

TEST(Controls, TheWheelGoesUpToTheFirstControlThatTakesIt) {
  TestForm form;
  auto* panel = Place<TTestBox>(form, "Panel", Bounds(0, 0, 200, 100));
  auto* edit = Place<TTestEdit>(panel, "Edit", Bounds(5, 5, 80, 20));
  std::vector<std::string> events;
  form->OnMouseWheelDown = TMouseWheelUpDownEvent::FromFunction([&](TObject*, TShiftState, TPoint, bool& handled) {
    events.push_back("form down");
    handled = true;
  });
  form->Show();
  Pump();
  // WM_MOUSEWHEEL carries its position in screen coordinates, unlike the other mouse messages, so
  // the point is converted first.
  const TPoint at = edit->ClientToScreen(TPoint(5, 5));
  // The signed high word holds the turn, here one notch down. Neither the edit nor the panel has a
  // handler yet, so it climbs to the form.
  SendMessageW(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(events, std::vector<std::string>{"form down"});
  // The panel is nearer to the edit than the form is, so it is asked first. By setting handled it
  // ends the climb, and the form's handler adds no second "form down".
  panel->OnMouseWheel = TMouseWheelEvent::FromFunction([&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
    events.push_back("panel " + std::to_string(delta));
    handled = true;
  });
  SendMessageW(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(events, (std::vector<std::string>{"form down", "panel -120"}));
  // Taken by nobody, the turn is offered once to each control up to the form.
  events.clear();
  // These handlers leave handled alone, so the turn travels on. The name is captured by value
  // because the parameter is gone once note returns, while events is captured by reference to be
  // filled. Windows' default processing also hands an unhandled wheel message to the parent
  // window, so a control that is offered the turn twice would show up as a repeated entry.
  auto note = [&](const char* name) {
    return TMouseWheelEvent::FromFunction([&events, name](TObject*, TShiftState, int, TPoint, bool&) { events.push_back(name); });
  };
  panel->OnMouseWheel = note("panel");
  form->OnMouseWheel = note("form");
  form->OnMouseWheelDown = nullptr;
  SendMessageW(edit->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(events, (std::vector<std::string>{"panel", "form"}));
}

// ---- reflected notifications ----

// A button drawn by its owner: the parent's WM_DRAWITEM comes back to it as CN_DRAWITEM.
class TOwnerDrawButton : public TWinControl {
public:
  using TWinControl::TWinControl;
  int Drawn = 0;
  int Clicked = 0;
  RECT DrawRect{};
  TColor ColorAsked = clNone;

protected:
  // The inherited version runs first because it fills in the parameters that the next lines amend;
  // the style is added with |= to keep the bits already set. BS_OWNERDRAW is what makes Windows
  // send WM_DRAWITEM to the parent.
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"BUTTON");
    params.Style |= BS_OWNERDRAW;
  }
  // The item structure belongs to the sender and is valid during the message alone, so the
  // rectangle is copied out. The stock brush is shared by the system and is not deleted.
  void CNDrawItem(TWMDrawItem& message) override {
    const auto* item = static_cast<const DRAWITEMSTRUCT*>(message.DrawItemStruct);
    ++Drawn;
    DrawRect = item->rcItem;
    FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    message.Result = 1;
  }
  void CNCommand(TWMCommand& message) override {
    // A button's WM_COMMAND can carry other notifications too, such as changes of focus, so the
    // code is checked before counting.
    if (message.NotifyCode == BN_CLICKED) ++Clicked;
  }
};

// A list box whose items are measured by the control: WM_MEASUREITEM, sent while the list box is
// made, comes back to it as CN_MEASUREITEM.
class TMeasuredList : public TWinControl {
public:
  using TWinControl::TWinControl;
  int Measured = 0;

protected:
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"LISTBOX");
    // With a fixed item height the list box asks for it while it is being created. The reflection
    // therefore has to find the control before creation of its window has finished.
    params.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  }
  void CNMeasureItem(TWMMeasureItem& message) override {
    ++Measured;
    static_cast<MEASUREITEMSTRUCT*>(message.MeasureItemStruct)->itemHeight = 23;
    message.Result = 1;
  }
};

TEST(Controls, NotificationsAreReflectedToTheChild) {
  {
    TestForm form;
    auto* list = new TMeasuredList(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 100, 100);
    form->Show();
    Pump();
    EXPECT_GE(list->Measured, 1);
    // Asking the list box itself shows that the height written into the structure got back to
    // Windows, and not merely that the handler ran.
    EXPECT_EQ(SendMessageW(list->Handle(), LB_GETITEMHEIGHT, 0, 0), 23);
  }
  TestForm form;
  auto* button = new TOwnerDrawButton(form);
  button->SetParent(form);
  button->SetBounds(10, 10, 60, 25);
  form->Show();
  Pump();
  UpdateWindow(button->Handle());
  EXPECT_GE(button->Drawn, 1);
  // The rectangle is in the button's own client area, so right and bottom are its size, 60 and 25,
  // without the offset of 10 at which it stands in the form.
  EXPECT_EQ(button->DrawRect.right, 60);
  EXPECT_EQ(button->DrawRect.bottom, 25);
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(button->Clicked, 1);
  // WM_CTLCOLOR*: the child answers with its brush, text and background colours.
  button->SetColor(clAqua);
  HDC dc = GetDC(button->Handle());
  // The message is sent to the form, as Windows would do, with the button's handle naming the
  // child. The form has to pass it on and return the child's brush, and the child's background
  // colour has to end up in the DC.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(form->Handle(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button->Handle())));
  EXPECT_EQ(brush, button->Brush()->Handle());
  EXPECT_EQ(GetBkColor(dc), static_cast<COLORREF>(clAqua));
  ReleaseDC(button->Handle(), dc);
}

// A control that records which of its handlers each message reached.
class TRoutedBox : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::vector<std::string> Reached;

protected:
// The override records its own name, turned into a string by #, and does not call the inherited
// handler. Messages such as WM_DESTROY or WM_CLOSE can thus be sent without their effects. Since
// override is checked, Record must be the parameter type the base class declares for that handler.
#define KESTRUM_RECORDING(Handler, Record) \
  void Handler(Record&) override { Reached.push_back(#Handler); }
  KESTRUM_RECORDING(WMPaint, TWMPaint)
  KESTRUM_RECORDING(WMSetText, TMessage)
  KESTRUM_RECORDING(WMGetText, TMessage)
  KESTRUM_RECORDING(WMGetTextLength, TMessage)
  KESTRUM_RECORDING(WMThemeChanged, TMessage)
  KESTRUM_RECORDING(WMPrint, TMessage)
  KESTRUM_RECORDING(WMNCPaint, TMessage)
  KESTRUM_RECORDING(WMNCCalcSize, TWMNCCalcSize)
  KESTRUM_RECORDING(WMNCHitTest, TWMNCHitTest)
  KESTRUM_RECORDING(WMGetDlgCode, TMessage)
  KESTRUM_RECORDING(WMIMEStartComposition, TMessage)
  KESTRUM_RECORDING(WMIMEComposition, TMessage)
  KESTRUM_RECORDING(WMIMEChar, TMessage)
  KESTRUM_RECORDING(WMCut, TMessage)
  KESTRUM_RECORDING(WMCopy, TMessage)
  KESTRUM_RECORDING(WMPaste, TMessage)
  KESTRUM_RECORDING(WMClear, TMessage)
  KESTRUM_RECORDING(WMUndo, TMessage)
  KESTRUM_RECORDING(WMMouseActivate, TMessage)
  KESTRUM_RECORDING(WMMouseLeave, TMessage)
  KESTRUM_RECORDING(WMTimer, TWMTimer)
  KESTRUM_RECORDING(WMDestroy, TMessage)
  KESTRUM_RECORDING(WMActivate, TMessage)
  KESTRUM_RECORDING(WMActivateApp, TMessage)
  KESTRUM_RECORDING(WMClose, TMessage)
  KESTRUM_RECORDING(WMQueryEndSession, TMessage)
  KESTRUM_RECORDING(WMGetMinMaxInfo, TMessage)
  KESTRUM_RECORDING(WMSysCommand, TMessage)
  KESTRUM_RECORDING(WMDeleteItem, TMessage)
  KESTRUM_RECORDING(WMCompareItem, TMessage)
  KESTRUM_RECORDING(WMVKeyToItem, TMessage)
  KESTRUM_RECORDING(WMCharToItem, TMessage)
  KESTRUM_RECORDING(WMHScroll, TWMScroll)
  KESTRUM_RECORDING(WMVScroll, TWMScroll)
  KESTRUM_RECORDING(CNCommand, TWMCommand)
  KESTRUM_RECORDING(CNNotify, TWMNotify)
  KESTRUM_RECORDING(CNDrawItem, TWMDrawItem)
  KESTRUM_RECORDING(CNMeasureItem, TWMMeasureItem)
  KESTRUM_RECORDING(CMDialogChar, TWMKey)
  KESTRUM_RECORDING(CMDialogKey, TWMKey)
  KESTRUM_RECORDING(CMCtl3DChanged, TMessage)
  KESTRUM_RECORDING(CMBiDiModeChanged, TMessage)
  KESTRUM_RECORDING(CMShowHintChanged, TMessage)
  KESTRUM_RECORDING(CMCursorChanged, TMessage)
  KESTRUM_RECORDING(CMSysColorChange, TMessage)
  KESTRUM_RECORDING(CMHintShow, TCMHintShow)
  KESTRUM_RECORDING(CMButtonPressed, TMessage)
  KESTRUM_RECORDING(CMChanged, TMessage)
  KESTRUM_RECORDING(CMCancelMode, TMessage)
  KESTRUM_RECORDING(CMActivate, TMessage)
  KESTRUM_RECORDING(CMDeactivate, TMessage)
  KESTRUM_RECORDING(CMRelease, TMessage)
#undef KESTRUM_RECORDING
};

// Every message the controls take reaches, once, the handler named after it: a control
// overrides the handler and never routes the message itself.
TEST(Controls, EachMessageReachesTheHandlerNamedAfterIt) {
  // Each entry needs a matching KESTRUM_RECORDING line in the class above, with the handler
  // spelled the same way, because the strings are compared.
  const std::pair<UINT, const char*> cases[] = {
      {WM_PAINT, "WMPaint"}, {WM_SETTEXT, "WMSetText"}, {WM_GETTEXT, "WMGetText"},
      {WM_GETTEXTLENGTH, "WMGetTextLength"}, {WM_THEMECHANGED, "WMThemeChanged"}, {WM_PRINT, "WMPrint"},
      {WM_NCPAINT, "WMNCPaint"}, {WM_NCCALCSIZE, "WMNCCalcSize"}, {WM_NCHITTEST, "WMNCHitTest"},
      {WM_GETDLGCODE, "WMGetDlgCode"}, {WM_IME_STARTCOMPOSITION, "WMIMEStartComposition"},
      {WM_IME_COMPOSITION, "WMIMEComposition"}, {WM_IME_CHAR, "WMIMEChar"}, {WM_CUT, "WMCut"},
      {WM_COPY, "WMCopy"}, {WM_PASTE, "WMPaste"}, {WM_CLEAR, "WMClear"}, {WM_UNDO, "WMUndo"},
      {WM_MOUSEACTIVATE, "WMMouseActivate"}, {WM_MOUSELEAVE, "WMMouseLeave"}, {WM_TIMER, "WMTimer"},
      {WM_DESTROY, "WMDestroy"}, {WM_ACTIVATE, "WMActivate"}, {WM_ACTIVATEAPP, "WMActivateApp"},
      {WM_CLOSE, "WMClose"}, {WM_QUERYENDSESSION, "WMQueryEndSession"}, {WM_GETMINMAXINFO, "WMGetMinMaxInfo"},
      {WM_SYSCOMMAND, "WMSysCommand"}, {WM_DELETEITEM, "WMDeleteItem"}, {WM_COMPAREITEM, "WMCompareItem"},
      {WM_VKEYTOITEM, "WMVKeyToItem"}, {WM_CHARTOITEM, "WMCharToItem"}, {WM_HSCROLL, "WMHScroll"},
      {WM_VSCROLL, "WMVScroll"}, {CN_COMMAND, "CNCommand"}, {CN_NOTIFY, "CNNotify"},
      {CN_DRAWITEM, "CNDrawItem"}, {CN_MEASUREITEM, "CNMeasureItem"}, {CM_DIALOGCHAR, "CMDialogChar"},
      {CM_DIALOGKEY, "CMDialogKey"}, {CM_CTL3DCHANGED, "CMCtl3DChanged"}, {CM_BIDIMODECHANGED, "CMBiDiModeChanged"},
      {CM_SHOWHINTCHANGED, "CMShowHintChanged"}, {CM_CURSORCHANGED, "CMCursorChanged"},
      {CM_SYSCOLORCHANGE, "CMSysColorChange"}, {CM_HINTSHOW, "CMHintShow"}, {CM_BUTTONPRESSED, "CMButtonPressed"},
      {CM_CHANGED, "CMChanged"}, {CM_CANCELMODE, "CMCancelMode"}, {CM_ACTIVATE, "CMActivate"},
      {CM_DEACTIVATE, "CMDeactivate"}, {CM_RELEASE, "CMRelease"}};
  // The box gets neither parent nor window; Perform hands it the messages directly, without
  // parameters, which is enough because the recording handlers do not look at them.
  TRoutedBox box(nullptr);
  for (const auto& [msg, handler] : cases) {
    box.Reached.clear();
    box.Perform(msg);
    // Comparing the whole list checks two things at once: the right handler ran, and neither it
    // nor another one ran in addition.
    EXPECT_EQ(box.Reached, std::vector<std::string>{handler}) << handler;
  }
}

// A class routes the messages it introduces through its message map; its descendants override
// the handlers and add maps of their own.
constexpr UINT kIntroduced = WM_USER + 50;
constexpr UINT kIntroducedLater = WM_USER + 51;

class TMappedBox : public TCustomControl {
  // The entry points to a virtual method, and a call through such a pointer picks the override of
  // the actual class. A descendant that changes the handling therefore does not repeat the entry.
  KESTRUM_MESSAGE_MAP(TMappedBox, TCustomControl, {kIntroduced, &TMappedBox::WMIntroduced})

public:
  using TCustomControl::TCustomControl;
  std::vector<std::string> Reached;

protected:
  virtual void WMIntroduced(TMessage& message) {
    Reached.push_back("base");
    message.Result = 1;
  }
};

class TDerivedMappedBox : public TMappedBox {
  // This map lists just the message that the class adds. TMappedBox is named as the base so that
  // kIntroduced still finds its way through the map there.
  KESTRUM_MESSAGE_MAP(TDerivedMappedBox, TMappedBox, {kIntroducedLater, &TDerivedMappedBox::WMIntroducedLater})

public:
  using TMappedBox::TMappedBox;

protected:
  // Calling the inherited handler first gives the order "base", "derived". It also sets the
  // result, which is why Perform returns 1 for the derived class as well.
  void WMIntroduced(TMessage& message) override {
    TMappedBox::WMIntroduced(message);
    Reached.push_back("derived");
  }
  void WMIntroducedLater(TMessage& message) {
    Reached.push_back("later");
    message.Result = 2;
  }
};

TEST(Controls, AClassRoutesTheMessagesItIntroducesThroughItsMessageMap) {
  TMappedBox base(nullptr);
  EXPECT_EQ(base.Perform(kIntroduced), 1);
  EXPECT_EQ(base.Reached, std::vector<std::string>{"base"});
  // The base class knows nothing of its descendant's message, so the result stays 0 and the record
  // does not grow.
  EXPECT_EQ(base.Perform(kIntroducedLater), 0);  // not its message: the default handling
  EXPECT_EQ(base.Reached.size(), 1u);

  TDerivedMappedBox derived(nullptr);
  EXPECT_EQ(derived.Perform(kIntroduced), 1);
  EXPECT_EQ(derived.Perform(kIntroducedLater), 2);
  EXPECT_EQ(derived.Reached, (std::vector<std::string>{"base", "derived", "later"}));
}

// Messages sent to a control's window and by Perform take the same path; WindowProc can be
// replaced and the exception of a handler goes to the application.
TEST(Controls, WindowProcIsReplaceableAndExceptionsReachTheApplication) {
  TestForm form;
  auto* box = Place<TTestBox>(form, "Box", Bounds(0, 0, 20, 20));
  form->Show();
  Pump();
  int seen = 0;
  // The replacement sees the messages ahead of the control's own handling. It answers one of them
  // and returns; the others must be handed to WndProc, or the box would stop painting and reacting
  // to the mouse.
  box->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
    if (m.Msg == WM_USER + 7) {
      ++seen;
      m.Result = 42;
      return;
    }
    box->WndProc(m);
  });
  EXPECT_EQ(box->Perform(WM_USER + 7), 42);
  // One message comes through Perform and one through the real window. Both have to return 42 and
  // together raise the counter to 2, which shows that neither route goes round WindowProc.
  EXPECT_EQ(SendMessageW(box->Handle(), WM_USER + 7, 0, 0), 42);
  EXPECT_EQ(seen, 2);
  // The function refers to locals that are destroyed before the form is, so it is removed here and
  // cannot be called while the form goes. The clicks below then take the ordinary way.
  box->ResetWindowProc();

  std::vector<std::string> caught;
  // Application outlives this test and the handler writes to a local vector, so it is taken off
  // again once the click is done.
  Application->OnException = TExceptionEvent::FromFunction(
      [&](TObject* sender, Exception* e) { caught.push_back(NameOf(sender) + ":" + e->Message().c_str()); });
  box->OnClick = TNotifyEvent::FromFunction([](TObject*) { throw EConvertError("bad value"); });
  SendMouse(box, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  // The click fires on the release, so the exception is thrown inside this call. It must be caught
  // before it leaves the window procedure and be reported with the box as sender, giving "Box:bad
  // value"; the box keeps its window.
  SendMouse(box, WM_LBUTTONUP, 5, 5);
  Application->OnException = nullptr;
  EXPECT_EQ(caught, (std::vector<std::string>{"Box:bad value"}));
  EXPECT_TRUE(IsWindow(box->Handle()));
}

}  // namespace
