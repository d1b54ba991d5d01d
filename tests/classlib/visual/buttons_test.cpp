// TButton, TCheckBox and TRadioButton over the system's BUTTON class.
#include "StdCtrlsTestUtil.h"

namespace {

using ButtonsTest = ShownFormTest;

// BM_CLICK makes the system's window act out a press and release, so the counter covers the path
// from the real BUTTON window to OnClick. One counter runs through the whole test, and every later
// expectation builds on the clicks before it.
TEST_F(ButtonsTest, ButtonClicksReachOnClickAndTheFormsModalResult) {
  TButton* ok = Make<TButton>(10, 10);
  ok->SetCaption(u8"&Сохранить");
  EXPECT_EQ(WindowTextOf(ok->Handle()), u"&Сохранить");
  // The mask keeps only the bits that hold the button's kind. BS_PUSHBUTTON is 0, so without the
  // mask any other style bit would break the comparison.
  EXPECT_EQ(GetWindowLongW(ok->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  int clicks = 0;
  ok->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  SendMessageW(ok->Handle(), BM_CLICK, 0, 0);  // press and release
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form_->ModalResult(), mrNone);

  // From here a click also hands the button's result to the form. The first click left mrNone
  // there because the button had no result yet.
  ok->SetModalResult(mrOk);
  SendMessageW(ok->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(form_->ModalResult(), mrOk);
  form_->SetModalResult(mrNone);

  // The accelerator, and Esc for the Cancel button.
  EXPECT_EQ(ok->Perform(CM_DIALOGCHAR, L'с'), 1);
  // The caption marks a capital letter and the message carried the small one, so the match ignores
  // case. A handled key returns 1 and counts as a click; an unhandled one returns 0 and leaves the
  // count alone.
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(ok->Perform(CM_DIALOGCHAR, L'x'), 0);
  EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_ESCAPE), 0);
  ok->SetCancel(true);
  EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_ESCAPE), 1);
  EXPECT_EQ(clicks, 4);
  // Disabling must win over Cancel: the same key that gave the fourth click now goes unhandled.
  ok->SetEnabled(false);
  EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_ESCAPE), 0);
  EXPECT_EQ(clicks, 4);
}

TEST_F(ButtonsTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  TButton* ok = Make<TButton>(10, 10);
  TButton* other = Make<TButton>(100, 10);
  TEdit* edit = Make<TEdit>(10, 50);
  ok->SetDefault(true);
  TEventLog log;
  ok->OnClick = LogTo(log, "ok");
  other->OnClick = LogTo(log, "other");
  // Reads the style from the window, so it tests what the system draws and not a field of the
  // button.
  auto looksDefault = [](TButton* b) { return (GetWindowLongW(b->Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; };

  other->SetFocus();
  EXPECT_FALSE(looksDefault(ok));
  EXPECT_TRUE(looksDefault(other));
  // The sum shows that exactly one of the two took Enter, but not which one. The log at the end
  // settles that: "other" while it has the focus, "ok" once the edit has it.
  EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_RETURN) + other->Perform(CM_DIALOGKEY, VK_RETURN), 1);
  edit->SetFocus();
  EXPECT_TRUE(looksDefault(ok));
  EXPECT_FALSE(looksDefault(other));
  EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_RETURN) + other->Perform(CM_DIALOGKEY, VK_RETURN), 1);
  EXPECT_EQ(log.Joined(), "other ok");
}

TEST_F(ButtonsTest, CheckBoxStatesCycleAndFireClick) {
  TCheckBox* box = Make<TCheckBox>(10, 10);
  TEventLog log;
  // Logs the state as a number, seen from inside the event, so the state must already be new when
  // OnClick runs: 0 unchecked, 1 checked, 2 grayed.
  box->OnClick = TNotifyEvent::FromFunction([&](TObject*) { log.Add(std::to_string(box->State())); });
  struct Step {
    bool allowGrayed;
    TCheckBoxState after;
  };
  // Without AllowGrayed a click toggles between two states. With it the cycle is unchecked,
  // grayed, checked, unchecked, which gives the log 1 0 2 1 0.
  const Step clicks[] = {{false, cbChecked}, {false, cbUnchecked}, {true, cbGrayed}, {true, cbChecked},
                         {true, cbUnchecked}};
  for (const Step& s : clicks) {
    box->SetAllowGrayed(s.allowGrayed);
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(box->State(), s.after);
    EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), s.after);
  }
  EXPECT_EQ(log.Joined(), "1 0 2 1 0");

  // From code: OnClick on a change only; the state survives a new window.
  log.Clear();
  box->SetChecked(true);
  box->SetChecked(true);
  EXPECT_EQ(log.Joined(), "1");
  EXPECT_TRUE(box->Checked());
  box->SetAlignment(taLeftJustify);  // a new window
  // The handle is asked for again because the old one died with the old window.
  EXPECT_NE(GetWindowLongW(box->Handle(), GWL_STYLE) & BS_LEFTTEXT, 0);
  EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ButtonsTest, RadioButtonsOfOneParentExcludeEachOther) {
  TRadioButton* a = Make<TRadioButton>(10, 10);
  TRadioButton* b = Make<TRadioButton>(10, 30);
  TPanel* other = Make<TPanel>(150, 10);
  TRadioButton* c = new TRadioButton(form_);
  c->SetParent(other);
  TEventLog log;
  a->OnClick = LogTo(log, "a");
  b->OnClick = LogTo(log, "b");
  c->OnClick = LogTo(log, "c");

  // Checked first, so that the later clicks on a and b would clear it if exclusion reached beyond
  // one parent.
  c->SetChecked(true);
  SendMessageW(a->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(a->Checked());
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(c->Checked());  // another parent
  EXPECT_EQ(SendMessageW(a->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(b->Handle(), BM_CLICK, 0, 0);  // already checked: nothing
  // One entry for each button that became checked. Clearing a when b is clicked adds no second
  // "a".
  EXPECT_EQ(log.Joined(), "c a b");
  // The tab stop moves with the check, so Tab enters the group at the checked button.
  EXPECT_TRUE(b->TabStop());
  EXPECT_FALSE(a->TabStop());

  // A radio button without a parent can be checked.
  TRadioButton loose(nullptr);
  loose.SetChecked(true);
  EXPECT_TRUE(loose.Checked());
}

}  // namespace
