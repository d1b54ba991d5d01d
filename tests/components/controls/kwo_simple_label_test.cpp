// The link label: its modes, clicks through a test opener, the visit counter, the target's hint
// and menu, and form data.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOSimpleLabel.h"
#include "components/runtime/KWOShell.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <vector>

namespace {

// The click tests open nothing for real: recordOpen takes the opener's place, notes each target
// here and answers with openSucceeds, so a case can also play a failed opening. SetUp resets both
// before each test.
std::vector<UnicodeString> opened;
bool openSucceeds = true;
bool recordOpen(const UnicodeString& target) {
  opened.push_back(target);
  return openSucceeds;
}

class SimpleLabelTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // KWOSetShellOpen hands back the opener it replaces. TearDown must put that one back, or later
    // tests in the same process would still call recordOpen.
    previous_ = KWOSetShellOpen(recordOpen);
    opened.clear();
    openSucceeds = true;
    label_ = new TKWOCustomSimpleLabel(form_);
    label_->SetParent(form_);
    label_->SetBounds(10, 10, 120, 20);
    label_->SetCaption("www.example.org");
  }
  void TearDown() override {
    KWOSetShellOpen(previous_);
    ControlsTest::TearDown();
  }
  bool underlined() const { return label_->Font()->Style().Contains(fsUnderline); }
  TKWOShellOpen previous_ = nullptr;
  TKWOCustomSimpleLabel* label_ = nullptr;
};

TEST_F(SimpleLabelTest, ModesSetCursorColourAndUnderline) {
  EXPECT_EQ(label_->JumpMode(), kKWOJumpNone);
  EXPECT_FALSE(underlined());
  // Each round goes through kKWOJumpNone first, so the cursor, colour and underline come from the
  // mode under test and are not left over from the one before.
  for (int mode : {kKWOJumpURL, kKWOJumpShell, kKWOJumpAction}) {
    label_->SetJumpMode(kKWOJumpNone);
    label_->SetJumpMode(mode);
    EXPECT_EQ(label_->Cursor(), crHandPoint) << mode;
    EXPECT_EQ(label_->Font()->Color(), label_->LinkColor()) << mode;
    EXPECT_TRUE(underlined()) << mode;
  }
  label_->SetJumpMode(kKWOJumpNone);
  EXPECT_EQ(label_->Cursor(), crDefault);
  EXPECT_EQ(label_->Font()->Color(), clBlack);
  EXPECT_FALSE(underlined());
  // A refused mode throws and leaves the stored one alone, so JumpMode still reads kKWOJumpNone
  // after both calls.
  EXPECT_THROW(label_->SetJumpMode(4), ERangeError);
  EXPECT_THROW(label_->SetJumpMode(-1), ERangeError);
  EXPECT_EQ(label_->JumpMode(), kKWOJumpNone);

  // Switching the underline off takes it off a link; a plain label gets none.
  label_->SetJumpMode(kKWOJumpURL);
  label_->SetJumpUnderLine(false);
  EXPECT_FALSE(underlined());
  label_->SetJumpUnderLine(true);
  EXPECT_TRUE(underlined());
  label_->SetJumpMode(kKWOJumpNone);
  label_->SetJumpUnderLine(false);
  label_->SetJumpUnderLine(true);
  EXPECT_FALSE(underlined());
}

TEST_F(SimpleLabelTest, ClicksOpenTheTargetByMode) {
  int clicks = 0;
  label_->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  struct Case {
    int mode;
    const char* target;
    bool succeeds;
    const char16_t* opened;  // null: nothing opened
    bool plainAfter;         // turned into a plain, disabled label
    int clicks;
  };
  const Case cases[] = {
      {kKWOJumpURL, "", true, u"http://www.example.org", false, 0},
      {kKWOJumpURL, "  mail@example.org ", true, u"mailto:mail@example.org", false, 0},
      {kKWOJumpURL, "", false, u"http://www.example.org", true, 0},
      {kKWOJumpURL, "C:\\tools\\setup.exe", true, nullptr, true, 0},
      {kKWOJumpShell, "", true, u"www.example.org", false, 0},
      {kKWOJumpShell, "run.bat", true, nullptr, false, 0},
      {kKWOJumpNone, "", true, nullptr, false, 1},
      {kKWOJumpAction, "", true, nullptr, false, 1},
  };
  for (const Case& k : cases) {
    opened.clear();
    clicks = 0;
    openSucceeds = k.succeeds;
    // The third and fourth rows leave the label plain and disabled, so each row enables it and
    // sets its mode again before the click.
    label_->SetEnabled(true);
    label_->SetJumpMode(k.mode);
    label_->SetJumpTarget(k.target);
    label_->Click();
    if (k.opened) {
      ASSERT_EQ(opened.size(), 1u) << k.mode << k.target;
      EXPECT_EQ(opened[0], UnicodeString(k.opened));
    } else {
      EXPECT_TRUE(opened.empty()) << k.mode << k.target;
    }
    // Both conditions are needed: the kKWOJumpNone row is plain as well, but it stays enabled and
    // so counts as false.
    EXPECT_EQ(label_->JumpMode() == kKWOJumpNone && !label_->Enabled(), k.plainAfter) << k.mode << k.target;
    EXPECT_EQ(clicks, k.clicks) << k.mode << k.target;
  }
}

TEST_F(SimpleLabelTest, VisitsAreCountedAndColoured) {
  label_->SetJumpMode(kKWOJumpAction);
  Show();
  // The visit is counted on the press and not on the release: Counter is already 1 before
  // WM_LBUTTONUP is sent.
  label_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(label_->Counter(), 1);
  EXPECT_EQ(label_->Font()->Color(), label_->VisitedColor());
  label_->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  label_->Execute();
  EXPECT_EQ(label_->Counter(), 2);
  label_->ResetCounter();
  EXPECT_EQ(label_->Counter(), 0);
  EXPECT_EQ(label_->Font()->Color(), label_->LinkColor());
  // A plain label counts nothing; the right button neither.
  label_->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  label_->Perform(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  // The label turns plain only now. The right click above was made on a link, so the button alone
  // is what kept the count at 0.
  label_->SetJumpMode(kKWOJumpNone);
  label_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  label_->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(label_->Counter(), 0);
}

TEST_F(SimpleLabelTest, TargetHintAndMenu) {
  label_->SetJumpTarget("www.example.org/help");
  label_->SetShowTargetHint(true);
  label_->SetShowTargetMenu(true);
  // Plays the part of the application's hint code: it offers the label's own Hint in HintStr and
  // returns what the label made of it.
  auto hint = [&] {
    THintInfo info;
    info.HintControl = label_;
    info.HintStr = label_->Hint();
    label_->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    return info.HintStr;
  };
  EXPECT_EQ(hint(), AnsiString()) << "only a link of mode 0";
  label_->SetJumpMode(kKWOJumpURL);
  EXPECT_EQ(hint(), AnsiString("www.example.org/help"));
  label_->SetHint("Own");
  EXPECT_EQ(hint(), AnsiString("Own"));
  Show();

  // The menu is made once; Copy puts the target on the clipboard, Open opens it; the menu stays.
  TModalScript script;
  // The script answers in the user's place, so the popup does not wait for a choice. MenuChoice
  // names the picked item, here Copy at index 1; a request from anything but a popup menu picks
  // nothing.
  script.AnswerWith([&](TModalRequest& request) {
    auto* menu = dynamic_cast<TPopupMenu*>(request.Source);
    if (!menu) return 0;
    EXPECT_EQ(menu->Items()->Count(), 2);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), AnsiString("&Open URL"));
    EXPECT_EQ(menu->Items()->Items(1)->Caption(), AnsiString("&Copy URL"));
    request.MenuChoice = menu->Items()->Items(1);
    return 0;
  });
  auto contextMenu = [&] {
    // WM_CONTEXTMENU carries screen coordinates, unlike the button messages, so the point has to
    // be converted first.
    const TPoint p = label_->ClientToScreen(TPoint(5, 5));
    label_->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(p.x, p.y));
  };
  contextMenu();
  ASSERT_NE(label_->TargetMenu(), nullptr);
  TPopupMenu* first = label_->TargetMenu();
  EXPECT_EQ(KWOGetTextFromClipBoard(), UnicodeString(u"www.example.org/help"));
  script.AnswerWith([&](TModalRequest& request) {
    request.MenuChoice = dynamic_cast<TPopupMenu*>(request.Source)->Items()->Items(0);
    return 0;
  });
  contextMenu();
  EXPECT_EQ(label_->TargetMenu(), first);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], UnicodeString(u"http://www.example.org/help"));
  EXPECT_EQ(script.Shown().size(), 2u);
}

TEST_F(SimpleLabelTest, FormData) {
  // No published descendant exists: the custom class stands in for one here.
  RegisterClasses({TKWOCustomSimpleLabel::StaticClass()});
  // The text has UseAsJump but no JumpMode. Reading must turn that into mode 0, and writing then
  // names JumpMode itself.
  const std::string text =
      "object F: TForm\r\n"
      "  object L: TKWOCustomSimpleLabel\r\n"
      "    Left = 8\r\n    Top = 8\r\n    Caption = 'www.example.org'\r\n"
      "    LinkColor = clGreen\r\n    UseAsJump = True\r\n"
      "  end\r\nend\r\n";
  TForm first(nullptr);
  ReadComponentText(text, &first);
  auto* l = dynamic_cast<TKWOCustomSimpleLabel*>(first.FindComponent("L"));
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->UseAsJump());
  EXPECT_EQ(l->JumpMode(), kKWOJumpURL) << "an old link is a link of mode 0";
  EXPECT_EQ(l->Font()->Color(), clGreen);
  const std::string written = WriteComponentText(&first);
  EXPECT_NE(written.find("JumpMode = 0"), std::string::npos);
  TForm second(nullptr);
  ReadComponentText(written, &second);
  // What was written is read into a second form and written again; a property lost or changed on
  // the way would make the two texts differ.
  EXPECT_EQ(WriteComponentText(&second), written);

  // A bad value must stop the reading and also leave no half-read label behind on the form.
  for (const char* bad : {"JumpMode = 7", "UseAsJump = 5", "JumpMode = -1"}) {
    TForm third(nullptr);
    const std::string data = "object F: TForm\r\n  object L: TKWOCustomSimpleLabel\r\n    " + std::string(bad) +
                             "\r\n  end\r\nend\r\n";
    EXPECT_THROW(ReadComponentText(data, &third), EReadError) << bad;
    EXPECT_EQ(third.FindComponent("L"), nullptr) << bad;
  }
}

}  // namespace
