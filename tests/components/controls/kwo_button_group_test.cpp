// The button groups: the grid of buttons, Columns, OnChange(-1) after an update, help contexts; the
// radio group's ItemIndex (clamped, following removed items, silent from code), its clicks and a
// read-only group; the check group's Value, IgnoreValue, item checks and the 31-item limit; and form
// data shaped like the main window's, read, clicked and written back.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/controls/KWOCheckGroup.h"
#include "components/controls/KWOLabel.h"
#include "components/controls/KWORadioGroup.h"
#include "components/controls/KWOSimplePanel.h"

#include <string>

namespace {

// Builds a radio or check group on a form, sends mouse messages to its buttons and checks what the
// group, its buttons and its events show afterwards. A test places the group, attaches a log with
// record and then clicks or sets properties; the log is compared as one joined string, so the
// order and number of events are checked along with their indexes. The last test reads its groups
// from form text instead, and clicks them in the same way.
class ButtonGroupTest : public ControlsTest {
protected:
  // The items are added one by one after the parent and bounds are set, so the group must rebuild
  // its buttons for each Add. An empty list gives a group without buttons.
  template <class G>
  G* place(std::initializer_list<const char*> items) {
    auto* g = new G(form_);
    g->SetParent(form_);
    g->SetBounds(10, 10, 200, 120);
    g->SetCaption("Group");
    for (const char* item : items) g->Items()->Add(item);
    return g;
  }
  // SendMessageW returns only after the window has handled the message, so a test can check the
  // result at once without pumping. The point is in the button's own client coordinates and is the
  // same for press and release.
  static void click(TWinControl* c) {
    SendMessageW(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(c->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
  // Logs "click" and "change <index>" of a group.
  template <class G>
  static void record(G* g, TEventLog& log) {
    // Both handlers hold the log by reference, so the log has to outlive any event they may still
    // receive. One event adds one entry, and Joined separates entries with a space.
    g->OnClick = TNotifyEvent::FromFunction([&log](TObject*) { log.Add("click"); });
    g->OnChange =
        TKWOChildBtnClick::FromFunction([&log](TObject*, int index) { log.Add("change " + std::to_string(index)); });
  }
};

TEST_F(ButtonGroupTest, ButtonsFillColumnsTopDownInsideTheFrame) {
  auto* g = place<TKWORadioGroup>({"a", "b", "c", "d", "e"});
  g->SetColumns(2);
  Show();
  ASSERT_EQ(g->ButtonCount(), 5);
  // The expected cells come from the same arranging rule, fed with the size that place sets and
  // the group's own bevel and caption height. What is tested is that the group applies the rule to
  // its buttons, not the rule's numbers.
  TKWOButtonGrid grid;
  grid.Width = 200;
  grid.Height = 120;
  grid.BevelExt = g->BevelExt();
  grid.CaptionHeight = g->GetCaptionHeight();
  grid.Columns = 2;
  grid.Count = 5;
  const std::vector<TRect> expected = KWOArrangeButtons(grid);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g->Buttons(i)->BoundsRect(), expected[i]) << i;
    EXPECT_TRUE(g->Buttons(i)->Visible()) << i;
    EXPECT_EQ(g->Buttons(i)->Caption(), g->Items()->Strings(i));
  }
  // Five items in two columns need three rows: items 0 to 2 fill the first column, 3 and 4 the
  // second.
  EXPECT_EQ(g->Buttons(3)->Top(), g->Buttons(0)->Top()) << "item 3 starts the second column";
  // Columns is kept from 1 to 32: 0 becomes 1 and 40 becomes 32.
  g->SetColumns(0);
  EXPECT_EQ(g->Columns(), 1);
  g->SetColumns(40);
  EXPECT_EQ(g->Columns(), 32);

  // The buttons are the group's: never streamed.
  int children = 0;
  g->GetChildren(TComponent::TGetChildProc::FromFunction([&](TComponent*) { ++children; }), form_);
  EXPECT_EQ(children, 0);
}

TEST_F(ButtonGroupTest, EndUpdateWithRepaintReportsMinusOneAndHelpContextsNumber) {
  auto* g = place<TKWOCheckGroup>({"a", "b", "c"});
  TEventLog log;
  record(g, log);
  // A property set inside the update raises no event when the update ends with false. Ending with
  // true reports even though nothing was set in between, and the index is -1 because no single
  // item changed.
  g->BeginUpdate();
  g->SetItemOffset(10);
  g->EndUpdate(false);
  EXPECT_EQ(log.Joined(), "");
  g->BeginUpdate();
  g->EndUpdate(true);
  EXPECT_EQ(log.Joined(), "change -1");

  g->SetHelpContext(100);
  auto* b = static_cast<TKWOCheckGroupButton*>(g->Buttons(2));
  // Until a mode is chosen the buttons have no help context of their own. With the parent's 100,
  // the third button then gets 100 as it is, or 100 + 2 + 1 = 103 when numbered, so the first
  // button would be 101.
  EXPECT_EQ(b->HelpContext(), 0);
  g->SetHelpContextBtn(ciSameAsParent);
  EXPECT_EQ(b->HelpContext(), 100);
  g->SetHelpContextBtn(ciAutoNumbered);
  EXPECT_EQ(b->HelpContext(), 103);
}

TEST_F(ButtonGroupTest, RadioItemIndexIsClampedAndSilentFromCode) {
  auto* g = place<TKWORadioGroup>({"a", "b", "c"});
  Show();
  TEventLog log;
  record(g, log);
  EXPECT_EQ(g->ItemIndex(), -1);
  // An index past the end falls on the last item, here 2 of three items, while one below -1
  // becomes -1, no choice.
  g->SetItemIndex(10);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_TRUE(g->Buttons(2)->GetChecked());
  g->SetItemIndex(0);
  EXPECT_TRUE(g->Buttons(0)->GetChecked());
  EXPECT_FALSE(g->Buttons(2)->GetChecked());
  g->SetItemIndex(-5);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_FALSE(g->Buttons(0)->GetChecked());
  EXPECT_EQ(log.Joined(), "") << "no events from code";

  // Removing items keeps the index on the list.
  g->SetItemIndex(2);
  // The chosen item itself is removed, and the choice moves to the new last item instead of being
  // dropped. Only an empty list brings the index back to -1. Neither step may raise an event.
  g->Items()->Delete(2);
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_EQ(g->ButtonCount(), 2);
  EXPECT_TRUE(g->Buttons(1)->GetChecked());
  g->Items()->Clear();
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_EQ(g->ButtonCount(), 0);
  EXPECT_EQ(log.Joined(), "");
}

TEST_F(ButtonGroupTest, RadioClicksReportTheNewIndexOnceAndReadOnlyKeepsIt) {
  auto* g = place<TKWORadioGroup>({"a", "b", "c"});
  Show();
  TEventLog log;
  record(g, log);
  click(g->Buttons(1));
  EXPECT_EQ(g->ItemIndex(), 1);
  // By the time the click returns, both events have fired, OnClick before OnChange.
  EXPECT_EQ(log.Joined(), "click change 1");
  log.Clear();
  click(g->Buttons(1));
  EXPECT_EQ(log.Joined(), "") << "the checked button again: nothing";
  click(g->Buttons(2));
  EXPECT_EQ(log.Joined(), "click change 2");
  EXPECT_FALSE(g->Buttons(1)->GetChecked());

  log.Clear();
  g->SetReadOnly(true);
  // The keyboard and the mouse are both tried, since each could change the choice. Focusing the
  // button must not choose it either, so the index stays at 2 from the last click.
  g->Buttons(0)->SetFocus();
  SendMessageW(g->Buttons(0)->Handle(), WM_CHAR, VK_SPACE, 0);
  click(g->Buttons(0));
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_EQ(log.Joined(), "");
}

TEST_F(ButtonGroupTest, TheFocusMovesOffAFreedButton) {
  auto* g = place<TKWORadioGroup>({"a", "b"});
  g->SetTabStop(true);
  Show();
  g->Buttons(1)->SetFocus();
  // Without the focus on the button that is about to go, the check at the end would prove nothing.
  ASSERT_TRUE(g->Buttons(1)->Focused());
  g->Items()->Delete(1);
  EXPECT_EQ(g->ButtonCount(), 1);
  // Destroying a window takes the keyboard focus from it, so GetFocus would be null here if the
  // group had not passed the focus on.
  EXPECT_NE(GetFocus(), nullptr);
}

TEST_F(ButtonGroupTest, CheckValueChecksItsBitsSilently) {
  auto* g = place<TKWOCheckGroup>({"a", "b", "c", "d"});
  Show();
  TEventLog log;
  record(g, log);
  // 5 is binary 101, so items 0 and 2 are checked. Indexes outside the list, -1 and 4, answer
  // false and do not throw.
  g->SetValue(5);
  EXPECT_TRUE(g->GetItemCheck(0));
  EXPECT_FALSE(g->GetItemCheck(1));
  EXPECT_TRUE(g->GetItemCheck(2));
  EXPECT_FALSE(g->GetItemCheck(-1));
  EXPECT_FALSE(g->GetItemCheck(4));
  EXPECT_EQ(log.Joined(), "");
  // As a bit pattern -1 would check every box; here it is a value of its own that checks none and
  // reads back unchanged.
  g->SetValue(-1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(g->GetItemCheck(i)) << i;
  EXPECT_EQ(g->Value(), -1) << "read as set until a click counts again";

  click(g->Buttons(3));
  // The click counts from no boxes, not from the bits of -1: item 3 alone gives 1 << 3 = 8.
  EXPECT_EQ(g->Value(), 8);
  EXPECT_EQ(log.Joined(), "click change 3");
  log.Clear();
  // Unlike SetValue, checking one item from code raises both events, as a click does. The value
  // goes from 8 to 8 + 1 = 9.
  g->SetItemCheck(0, true);
  EXPECT_EQ(g->Value(), 9);
  EXPECT_EQ(log.Joined(), "click change 0");

  // Independent boxes: Value stays 0, a click reports the change alone.
  log.Clear();
  g->SetIgnoreValue(true);
  EXPECT_EQ(g->Value(), 0);
  click(g->Buttons(1));
  EXPECT_TRUE(g->GetItemCheck(1));
  EXPECT_EQ(g->Value(), 0);
  EXPECT_EQ(log.Joined(), "change 1");
}

// Value is signed, since -1 reads back as -1, so items 0 to 30 use the bits below the sign and a
// 32nd item would need the sign bit itself.
TEST_F(ButtonGroupTest, OnlyThirtyOneItemsHaveBits) {
  auto* g = place<TKWOCheckGroup>({});
  for (int i = 0; i < 31; ++i) g->Items()->Add("item");
  EXPECT_EQ(g->ButtonCount(), 31);
  try {
    // The exception comes out of Add after the list has taken the item, so list and buttons
    // differ, 32 against 31, until a later change rebuilds the buttons.
    g->Items()->Add("32nd");
    FAIL() << "a 32nd item is refused";
  } catch (const EListError& e) {
    EXPECT_EQ(AnsiString(e.what()), AnsiString("List count out of bounds (32)"));
  }
  EXPECT_EQ(g->Items()->Count(), 32) << "the list keeps the item";
  EXPECT_EQ(g->ButtonCount(), 31) << "the buttons are not rebuilt";
  // Without a value there is no bit limit, and the next Add makes buttons for all 33 items.
  // Switching back is refused while there are too many, and the property keeps its old setting.
  g->SetIgnoreValue(true);
  g->Items()->Add("33rd");
  EXPECT_EQ(g->ButtonCount(), 33);
  EXPECT_THROW(g->SetIgnoreValue(false), EListError);
  EXPECT_TRUE(g->IgnoreValue());

  // From form data too.
  std::string text = "object F: TForm\r\n  object C: TKWOCheckGroup\r\n    Items.Strings = (";
  for (int i = 0; i < 32; ++i) text += "\r\n      'x'";
  text += ")\r\n  end\r\nend\r\n";
  TForm other(nullptr);
  // While reading, the refusal arrives as the reader's EReadError, not as the list's own
  // EListError.
  EXPECT_THROW(ReadComponentText(text, &other), EReadError);
}

// ---- form data shaped like the main window's ----

class TGroupsForm : public TForm {
  KESTRUM_CLASS(TGroupsForm, TForm)

public:
  explicit TGroupsForm(TComponent* owner) : TForm(owner) {}
  // Both fields start null and are filled by the reader from the published names, which is why the
  // test asserts them before use.
  TKWORadioGroup* ModeRadioGroup = nullptr;
  TKWOCheckGroup* ChannelsCheckGroup = nullptr;
  TEventLog Log;
  void ModeRadioGroupChange(TObject*, int index) { Log.Add("mode " + std::to_string(index)); }
  void ChannelsCheckGroupChange(TObject*, int index) { Log.Add("channels " + std::to_string(index)); }
};

// These strings have to match the object names and the OnChange values in the form text exactly;
// they are the only link between the text and the members.
void TGroupsForm::Publish(TPublisher<TGroupsForm>& p) {
  p.Field("ModeRadioGroup", &TGroupsForm::ModeRadioGroup);
  p.Field("ChannelsCheckGroup", &TGroupsForm::ChannelsCheckGroup);
  p.Handler("ModeRadioGroupChange", &TGroupsForm::ModeRadioGroupChange);
  p.Handler("ChannelsCheckGroupChange", &TGroupsForm::ChannelsCheckGroupChange);
}

// The groups sit inside a panel, so the form's fields must also be filled for nested objects.
// ItemIndex = 1 comes before Items.Strings, so the index has to survive being read while the list
// is still empty.
constexpr const char* kGroupsForm =
    "object GroupsForm: TGroupsForm\r\n"
    "  Left = 80\r\n  Top = 80\r\n  Width = 420\r\n  Height = 320\r\n"
    "  object RowPanel: TKWOSimplePanel\r\n"
    "    Left = 0\r\n    Top = 0\r\n    Width = 400\r\n    Height = 280\r\n"
    "    Bevel.Mode = bmEdge\r\n    Bevel.StyleInner = bvFrameRaised\r\n"
    "    object RateLabel: TKWOLabel\r\n"
    "      Left = 8\r\n      Top = 8\r\n      Width = 80\r\n      Height = 16\r\n"
    "      AutoSize = False\r\n      Caption = 'Rate'\r\n    end\r\n"
    "    object InputGroupBox: TKWOGroupBox\r\n"
    "      Left = 8\r\n      Top = 30\r\n      Width = 180\r\n      Height = 60\r\n"
    "      Caption = 'Input'\r\n      CaptionFont3D.Tracing = 1\r\n    end\r\n"
    "    object ModeRadioGroup: TKWORadioGroup\r\n"
    "      Left = 8\r\n      Top = 100\r\n      Width = 240\r\n      Height = 70\r\n"
    "      Caption = 'Mode'\r\n      Columns = 2\r\n      GlyphSize = 12\r\n"
    "      ItemHeight = 24\r\n      ItemIndex = 1\r\n      ItemOffset = 15\r\n"
    "      Items.Strings = (\r\n        'Single'\r\n        'Continuous'\r\n        'Triggered')\r\n"
    "      OnChange = ModeRadioGroupChange\r\n    end\r\n"
    "    object ChannelsCheckGroup: TKWOCheckGroup\r\n"
    "      Left = 8\r\n      Top = 180\r\n      Width = 240\r\n      Height = 90\r\n"
    "      Caption = 'Channels'\r\n      ItemOffset = 10\r\n"
    "      Items.Strings = (\r\n        '1'\r\n        '2'\r\n        '3'\r\n        '4')\r\n"
    "      Value = -1\r\n      OnChange = ChannelsCheckGroupChange\r\n    end\r\n"
    "  end\r\n"
    "end\r\n";

TEST_F(ButtonGroupTest, FormDataLikeTheMainWindowsReadsClicksAndWritesBack) {
  auto* form = new TGroupsForm(nullptr);
  // The guard also frees the form when an ASSERT leaves the test early.
  const TScopeExit freeForm([&] { delete form; });
  ReadComponentText(kGroupsForm, form);
  TKWORadioGroup* mode = form->ModeRadioGroup;
  TKWOCheckGroup* channels = form->ChannelsCheckGroup;
  ASSERT_NE(mode, nullptr);
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(mode->ItemIndex(), 1);
  ASSERT_EQ(mode->ButtonCount(), 3);
  EXPECT_TRUE(mode->Buttons(1)->GetChecked());
  EXPECT_EQ(mode->Buttons(0)->GlyphSize(), 12);
  EXPECT_EQ(mode->Buttons(1)->Height(), 24);
  // Three items in two columns make two rows, so item 2 starts right where the first column's
  // width ends.
  EXPECT_EQ(mode->Buttons(2)->Left(), mode->Buttons(0)->Left() + mode->Buttons(0)->Width())
      << "the third item starts the second column";
  EXPECT_EQ(channels->Value(), -1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(channels->GetItemCheck(i)) << i;

  // The main window switches the captions' tracing off, finding the groups by class.
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* box = dynamic_cast<TKWOCustomGroupBox*>(form->Components(i))) box->CaptionFont3D()->SetTracing(0);
  // The text is taken before the clicks, so it holds ItemIndex 1 and Value -1 although the live
  // form moves on to 2 and 2.
  const std::string written = WriteComponentText(form);

  form->Show();
  SetForegroundWindow(form->Handle());
  Pump();
  click(mode->Buttons(2));
  click(channels->Buttons(1));
  EXPECT_EQ(form->Log.Joined(), "mode 2 channels 1");
  // The first click on a group read with -1 starts from no boxes: item 1 gives 1 << 1 = 2.
  EXPECT_EQ(channels->Value(), 2);

  auto* again = new TGroupsForm(nullptr);
  const TScopeExit freeAgain([&] { delete again; });
  ReadComponentText(written, again);
  // Writing what was just read must give the same text, so a property lost or altered in either
  // direction shows up here.
  EXPECT_EQ(WriteComponentText(again), written);
  EXPECT_EQ(again->ModeRadioGroup->ItemIndex(), 1);
  EXPECT_EQ(again->ChannelsCheckGroup->Value(), -1);
  EXPECT_EQ(written.find("object TKWORadioGroupButton"), std::string::npos);

  // Bad form data fails to read: an unknown caption place, a "GlyphInternal" naming no global list.
  for (const char* bad : {"Alignment = gcaNowhere", "GlyphInternal = Bogus"}) {
    TForm other(nullptr);
    EXPECT_THROW(ReadComponentText(std::string("object F: TForm\r\n  object R: TKWORadioGroup\r\n    ") + bad +
                                       "\r\n  end\r\nend\r\n",
                                   &other),
                 EReadError)
        << bad;
  }
}

}  // namespace
