// The form display: the active form and its events in order, OnChanging refusing, indexes and forms
// outside the list, removing and moving forms keep the form shown active, the nine placements and
// the client one, Execute, a display destroyed with hooked forms it does not own, and the shown form's
// menu merged into its host's.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/Menus.h"
#include "components/controls/KWOFormDisplay.h"
#include "components/controls/KWOParentPanel.h"

#include <string>
#include <vector>

namespace {

// Puts a form display on the test's form and checks what it does to the forms given to it. The
// display's and the forms' handlers write to one shared log, so a test can compare the exact order
// of events across objects, clearing the log between steps. The forms belong to the test's form
// and not to the display, which lets tests remove, delete or outlive them separately. AddForm's
// second argument decides whether the form is shown at once.
class FormDisplayTest : public ControlsTest {
protected:
  // The base SetUp comes first because it provides form_, and the handlers are attached before
  // Show so that nothing is missed.
  void SetUp() override {
    ControlsTest::SetUp();
    display_ = new TKWOFormDisplay(form_);
    display_->SetParent(form_);
    display_->SetBounds(10, 10, 300, 200);
    // The next form may be null, logged as "none". refuse_ is read at each event, so a test can
    // switch refusal on and off midway.
    display_->OnChanging = TKWOFormChangingEvent::FromFunction([this](TObject*, TCustomForm* next, bool& allow) {
      log_.push_back("changing:" + (next ? std::string(next->Name().c_str()) : "none"));
      allow = !refuse_;
    });
    display_->OnChange = TNotifyEvent::FromFunction([this](TObject*) { log_.push_back("change"); });
    Show();
  }
  // A form owned by the test's form, with its events logged.
  TForm* makeForm(const char* name) {
    // Only the owner is set here; the parent stays unset until the display takes the form.
    auto* f = new TForm(form_);
    f->SetName(name);
    f->SetClientWidth(100);
    f->SetClientHeight(50);
    f->OnActivate = TNotifyEvent::FromFunction([this, f](TObject*) { log_.push_back("activate:" + NameOf(f)); });
    f->OnDeactivate = TNotifyEvent::FromFunction([this, f](TObject*) { log_.push_back("deactivate:" + NameOf(f)); });
    f->OnHide = TNotifyEvent::FromFunction([this, f](TObject*) { log_.push_back("hide:" + NameOf(f)); });
    return f;
  }
  // Owned by form_. A test that deletes it early must also reset the pointer.
  TKWOFormDisplay* display_ = nullptr;
  std::vector<std::string> log_;
  bool refuse_ = false;
};

using Log = std::vector<std::string>;

// The panel reaches the display's bitmap only while its form is shown there, so the same query is
// made before and after AddForm. The expected result is the very same bitmap, not a copy.
TEST_F(FormDisplayTest, ATransparentPanelOfAShownFormTakesTheDisplaysBackground) {
  new TTestBackProvider(form_);
  TForm* a = makeForm("A");
  auto* p = new TKWOCustomParentPanel(a);
  p->SetParent(a);
  p->SetBounds(5, 5, 60, 30);
  p->SetTransparent(true);
  p->SetFDSupport(true);
  EXPECT_FALSE(p->FormDispSupport()) << "not shown in the display yet";
  display_->AddForm(a, true);
  EXPECT_TRUE(p->FormDispSupport());
  ASSERT_NE(display_->BackBitmap(), nullptr);
  EXPECT_EQ(p->BackBitmap(), display_->BackBitmap());
  EXPECT_TRUE(p->BackBitmapCheck());
  display_->RemoveForm(a, true);
}

TEST_F(FormDisplayTest, SwitchingFormsFiresItsEventsInOrderAndCanBeRefused) {
  TForm* a = makeForm("A");
  TForm* b = makeForm("B");
  display_->AddForm(a, true);
  display_->AddForm(b, false);
  // Adding B without showing it leaves no trace in the log; the three entries all come from A.
  EXPECT_EQ(log_, (Log{"changing:A", "activate:A", "change"}));
  EXPECT_EQ(display_->ActiveFormIndex(), 0);
  EXPECT_TRUE(IsWindowVisible(a->Handle()));
  EXPECT_EQ(GetParent(a->Handle()), display_->Handle());
  // Comparing the masked style with the mask itself demands that all of these bits are set, where
  // a plain test for non-zero would accept one.
  EXPECT_EQ(GetWindowLongW(a->Handle(), GWL_STYLE) & 0x46000000, 0x46000000);

  log_.clear();
  display_->SetActiveForm(b);
  // The old form is deactivated and hidden before the new one is activated, and OnChange comes
  // last, when the switch is complete.
  EXPECT_EQ(log_, (Log{"changing:B", "deactivate:A", "hide:A", "activate:B", "change"}));
  EXPECT_FALSE(a->Visible());

  log_.clear();
  refuse_ = true;
  display_->SetActiveForm(a);
  // Refusal ends the switch right after OnChanging: B gets no deactivate or hide and stays active.
  EXPECT_EQ(log_, Log{"changing:A"});
  EXPECT_EQ(display_->GetActiveForm(), b);
  refuse_ = false;

  // Forms and indexes outside the list change nothing.
  log_.clear();
  TForm* stranger = makeForm("Stranger");
  display_->SetActiveForm(stranger);
  // With two forms the valid indexes are 0 and 1, so 2 is just past the end, and -2 lies below the
  // -1 that reports no active form.
  display_->SetActiveFormIndex(2);
  display_->SetActiveFormIndex(-2);
  display_->RemoveForm(stranger, false);
  display_->MoveForm(stranger, 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(display_->GetActiveForm(), b);
  // The search wraps at both ends: forward from the last form gives the first, backward from the
  // first gives the last.
  EXPECT_EQ(display_->FindNextForm(b, true), a);
  EXPECT_EQ(display_->FindNextForm(a, false), b);
}

// The captions of the menu bar of a window.
std::vector<std::string> MenuBar(HWND window) {
  // A window without a menu yields an empty list, as the null handle stops the loop. Captions are
  // narrowed character by character, which suits the ASCII texts used here, and are cut to fit 64
  // characters with the closing zero.
  std::vector<std::string> captions;
  HMENU bar = GetMenu(window);
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(bar, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    captions.emplace_back(text, text + wcslen(text));
  }
  return captions;
}

// Group indexes decide the place: Edit with 1 goes between File, left at its default, and Help
// with 9, while "Help!" with the same 9 takes Help's place instead of standing beside it.
TEST_F(FormDisplayTest, TheShownFormsMenuIsMergedIntoTheHostsMenuByGroup) {
  auto* hostMenu = new TMainMenu(form_);
  auto* file = new TMenuItem(form_);
  file->SetCaption("File");
  hostMenu->Items()->Add(file);
  auto* help = new TMenuItem(form_);
  help->SetCaption("Help");
  help->SetGroupIndex(9);
  hostMenu->Items()->Add(help);
  form_->SetMenu(hostMenu);
  TForm* editing = makeForm("Editing");
  auto* editMenu = new TMainMenu(editing);
  auto* edit = new TMenuItem(editing);
  edit->SetCaption("Edit");
  edit->SetGroupIndex(1);
  int edits = 0;
  edit->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++edits; });
  editMenu->Items()->Add(edit);
  auto* ownHelp = new TMenuItem(editing);
  ownHelp->SetCaption("Help!");
  ownHelp->SetGroupIndex(9);
  editMenu->Items()->Add(ownHelp);
  editing->SetMenu(editMenu);
  TForm* plain = makeForm("Plain");
  display_->AddForm(editing, false);
  display_->AddForm(plain, false);
  EXPECT_EQ(MenuBar(form_->Handle()), (std::vector<std::string>{"File", "Help"}));

  display_->SetActiveForm(editing);
  EXPECT_EQ(MenuBar(form_->Handle()), (std::vector<std::string>{"File", "Edit", "Help!"}));
  // The merged item is chosen through the host's window.
  SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(edit->Command(), 0), 0);
  EXPECT_EQ(edits, 1);

  // The plain form has no menu of its own, so showing it must undo the earlier merge.
  display_->SetActiveForm(plain);
  EXPECT_EQ(MenuBar(form_->Handle()), (std::vector<std::string>{"File", "Help"}));
  EXPECT_EQ(hostMenu->Merged(), nullptr);

  // A merged form that is freed leaves the host's menu as it was.
  display_->SetActiveForm(editing);
  EXPECT_EQ(hostMenu->Merged(), editMenu);
  // Deleted while shown and merged, the hardest moment: the host must drop the merged menu before
  // its items are gone.
  delete editing;
  EXPECT_EQ(hostMenu->Merged(), nullptr);
  EXPECT_EQ(MenuBar(form_->Handle()), (std::vector<std::string>{"File", "Help"}));
  // File has no handler, so nothing is checked afterwards; the command only has to pass through
  // the restored menu.
  SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(file->Command(), 0), 0);
}

// The active form is tracked as a form and not as a position: C starts at index 2, drops to 1 when
// A leaves and to 0 when moved to the front, without ceasing to be shown.
TEST_F(FormDisplayTest, RemovingAndMovingFormsKeepsTheFormShownActive) {
  TForm* a = makeForm("A");
  TForm* b = makeForm("B");
  TForm* c = makeForm("C");
  display_->AddForm(a, false);
  display_->AddForm(b, false);
  display_->AddForm(c, true);
  display_->RemoveForm(a, false);
  EXPECT_EQ(display_->GetActiveForm(), c);
  EXPECT_EQ(display_->ActiveFormIndex(), 1);
  display_->MoveForm(c, 0);
  EXPECT_EQ(display_->GetActiveForm(), c);
  EXPECT_EQ(display_->ActiveFormIndex(), 0);
  EXPECT_TRUE(c->Visible());
  display_->RemoveForm(c, true);  // the active one, freed
  // No neighbour takes over when the active form is removed: B is still in the list, but the index
  // is -1.
  EXPECT_EQ(display_->ActiveFormIndex(), -1);
  EXPECT_EQ(display_->GetCount(), 1);
  delete b;  // a form destroyed elsewhere leaves the list
  EXPECT_EQ(display_->GetCount(), 0);
}

TEST_F(FormDisplayTest, FormsArePlacedByPositionInsideTheFrame) {
  TForm* f = makeForm("F");
  display_->SetPosition(fdpTopLeft);
  display_->AddForm(f, true);
  // Measured after AddForm, since being placed in the display takes the form's border away and
  // changes its outer size.
  const int fw = f->Width(), fh = f->Height();  // the form's own client rectangle, now borderless
  ASSERT_EQ(f->ClientWidth(), fw);
  // The space left over on each axis. With a client area of 300 x 200 and a form of 100 x 50 it
  // would be 200 and 150, putting the centred form at (100, 75).
  const int w = display_->ClientWidth() - fw, h = display_->ClientHeight() - fh;
  struct Case {
    TKWOFormDisplayPosition position;
    int left, top;
  };
  for (const Case c : {Case{fdpTopLeft, 0, 0}, Case{fdpTopCenter, w / 2, 0}, Case{fdpTopRight, w, 0},
                       Case{fdpCenterLeft, 0, h / 2}, Case{fdpCenter, w / 2, h / 2}, Case{fdpCenterRight, w, h / 2},
                       Case{fdpBottomLeft, 0, h}, Case{fdpBottomCenter, w / 2, h}, Case{fdpBottomRight, w, h}}) {
    display_->SetPosition(c.position);
    EXPECT_EQ(f->BoundsRect(), Bounds(c.left, c.top, fw, fh)) << c.position;
  }
  // The loop ended with fdpBottomRight, so the form must move with that corner.
  display_->SetBounds(10, 10, 400, 300);  // follows the display's size
  EXPECT_EQ(f->BoundsRect(), Bounds(display_->ClientWidth() - fw, display_->ClientHeight() - fh, fw, fh));
  display_->SetPosition(fdpClient);
  EXPECT_EQ(f->BoundsRect(), display_->ClientRect());
}

TEST_F(FormDisplayTest, ExecuteShowsOneFormOutsideTheList) {
  try {
    // A null form is reported by an exception; the failure below is reached only when none is
    // thrown.
    display_->Execute(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), AnsiString("TKWOFormDisplay: Form not instanced!"));
  }
  auto* first = new TForm(nullptr);
  first->SetName("First");
  bool firstGone = false;
  first->OnDestroy = TNotifyEvent::FromFunction([&](TObject*) { firstGone = true; });
  EXPECT_TRUE(display_->Execute(first));
  EXPECT_EQ(display_->Form(), first);
  EXPECT_EQ(display_->FormName(), AnsiString("First"));
  EXPECT_EQ(GetParent(first->Handle()), display_->Handle());
  auto* second = new TForm(form_);
  EXPECT_TRUE(display_->Execute(second));
  EXPECT_TRUE(firstGone) << "the form replaced is destroyed";
  // Hide lets go of the form without destroying it, as second is still read below, unlike
  // replacing a form or clearing the name.
  display_->Hide();
  EXPECT_EQ(display_->Form(), nullptr);
  EXPECT_FALSE(second->Visible());

  // By name among the application's forms; an empty name unloads it.
  auto* named = new TForm(nullptr);
  named->SetName("Named");
  bool namedGone = false;
  named->OnDestroy = TNotifyEvent::FromFunction([&](TObject*) { namedGone = true; });
  // Lower case on purpose: the lookup ignores case.
  display_->SetFormName("named");
  EXPECT_EQ(display_->Form(), named);
  display_->SetFormName("");
  EXPECT_TRUE(namedGone);
  EXPECT_EQ(display_->Form(), nullptr);
}

TEST_F(FormDisplayTest, ADisplayGoingGivesBackHookedFormsItDoesNotOwn) {
  TForm* a = makeForm("A");
  TForm* b = makeForm("B");
  int messages = 0;
  // Set before the forms are added, so that the hook is in place from the first one shown.
  display_->SetHookWindowProc(true);
  display_->OnMessage = TKWOFormMessageEvent::FromFunction([&](TCustomForm*, TMessage&) { ++messages; });
  display_->AddForm(a, true);
  display_->AddForm(b, false);
  a->Perform(WM_NULL);
  // No exact count, because showing the form may send messages of its own through the hook.
  EXPECT_GT(messages, 0);
  display_->SetActiveForm(b);
  // Taken after the switch, which itself may produce messages; from here on A must add none.
  const int afterSwitch = messages;
  a->Perform(WM_NULL);
  EXPECT_EQ(messages, afterSwitch) << "the old form is given back its routine";

  delete display_;
  display_ = nullptr;
  const int afterDelete = messages;
  b->Perform(WM_NULL);
  a->Perform(WM_NULL);
  EXPECT_EQ(messages, afterDelete);
  // A parent left in place would point at the deleted display.
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_FALSE(b->Visible());
  // Lets messages still queued be handled with the display already gone.
  Pump();
}

}  // namespace
