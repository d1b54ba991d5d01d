// The controls' action links over the class library's actions, under Wine with real messages: one
// action with caption, hint and image linked to a speed button, a push button, a check box, a radio
// button and a link label in mode 3; the checked state moving the check box and the radio button
// (the radio button without a click); form data naming the action and leaving out what the action
// gives (an edited action is followed on the next read; a grayed box keeps its state, under a checked
// action too); a freed action, image list or action list leaving the controls unlinked; the help
// context in form data.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/visual/ActnList.h"
#include "classlib/visual/ImgList.h"
#include "components/controls/KWOButton.h"
#include "components/controls/KWOButtonGroup.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWORadioButton.h"
#include "components/controls/KWOSimpleLabel.h"
#include "components/controls/KWOSpeedButton.h"

namespace {

class ActionsTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    images_ = new TImageList(form_);
    TBitmap red;
    red.SetSize(16, 16);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    images_->Add(&red, nullptr);
    list_ = new TActionList(form_);
    list_->SetImages(images_);
    action_ = new TAction(form_);
    action_->SetActionList(list_);
    action_->SetCaption("Run");
    action_->SetHint("Runs it");
    action_->SetImageIndex(0);
    action_->SetOnExecute(TNotifyEvent::FromFunction([this](TObject* sender) {
      ++Executed;
      ExecutedBy = action_->ActionComponent();
      EXPECT_EQ(sender, action_);
    }));
    speed_ = place<TKWOSpeedButton>(10, 10, 60, 24);
    push_ = place<TKWOButton>(80, 10, 80, 26);
    box_ = place<TKWOCheckBox>(10, 50, 100, 20);
    radio_ = place<TKWORadioButton>(10, 80, 100, 20);
    label_ = place<TKWOCustomSimpleLabel>(10, 110, 80, 20);
    label_->SetJumpMode(kKWOJumpAction);
  }
  template <class T>
  T* place(int left, int top, int width, int height) {
    auto* c = new T(form_);
    c->SetParent(form_);
    c->SetBounds(left, top, width, height);
    return c;
  }
  std::vector<TControl*> linked() const { return {speed_, push_, box_, radio_, label_}; }
  void linkAll() {
    for (TControl* c : linked()) c->SetAction(action_);
  }
  // A press and release at (5, 5) of the control: its window's, or its parent's over it.
  static void click(TControl* c) {
    auto* win = dynamic_cast<TWinControl*>(c);
    HWND target = win ? win->Handle() : c->Parent()->Handle();
    const int x = win ? 5 : c->Left() + 5;
    const int y = win ? 5 : c->Top() + 5;
    SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
  }

  TImageList* images_ = nullptr;
  TActionList* list_ = nullptr;
  TAction* action_ = nullptr;
  TKWOSpeedButton* speed_ = nullptr;
  TKWOButton* push_ = nullptr;
  TKWOCheckBox* box_ = nullptr;
  TKWORadioButton* radio_ = nullptr;
  TKWOCustomSimpleLabel* label_ = nullptr;
  int Executed = 0;
  TComponent* ExecutedBy = nullptr;
};

TEST_F(ActionsTest, EachControlShowsTheActionAndAClickRunsItOnce) {
  linkAll();
  Show();
  for (TControl* c : linked()) {
    EXPECT_EQ(c->Caption(), "Run") << c->ClassName().c_str();
    EXPECT_EQ(c->Hint(), "Runs it") << c->ClassName().c_str();
    EXPECT_EQ(c->Action(), action_);
    EXPECT_TRUE(c->ControlStyle().Contains(csActionClient));
  }
  // The buttons' links: the speed button's carries no checked state, the check box's does.
  EXPECT_NE(dynamic_cast<TKWOSpeedButtonActionLink*>(speed_->ActionLink()), nullptr);
  EXPECT_FALSE(static_cast<TActionLink*>(speed_->ActionLink())->IsCheckedLinked());
  EXPECT_NE(dynamic_cast<TKWOButtonActionLink*>(box_->ActionLink()), nullptr);

  // The speed button and the push button (gkCustom) take the action's image as their glyph.
  for (TBitmap* glyph : {speed_->Glyph(), push_->Glyph()}) {
    ASSERT_EQ(glyph->Width(), 16);
    ASSERT_EQ(glyph->Height(), 16);
    EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixels(8, 8)), ColorToRGB(clRed));
  }

  for (TControl* c : linked()) {
    const int before = Executed;
    click(c);
    EXPECT_EQ(Executed, before + 1) << c->ClassName().c_str();
    EXPECT_EQ(ExecutedBy, c) << c->ClassName().c_str();
  }
  EXPECT_EQ(action_->ActionComponent(), nullptr);

  // A change of the action reaches every linked control; a disabled action runs nothing.
  action_->SetCaption("Stop");
  action_->SetEnabled(false);
  for (TControl* c : linked()) {
    EXPECT_EQ(c->Caption(), "Stop") << c->ClassName().c_str();
    EXPECT_FALSE(c->Enabled()) << c->ClassName().c_str();
  }
  speed_->Click();
  EXPECT_EQ(Executed, 5);
}

TEST_F(ActionsTest, AGlyphKindOtherThanCustomKeepsItsStandardGlyph) {
  speed_->SetGlyphKind(gkCheck);
  push_->SetGlyphKind(gkCheck);
  speed_->SetAction(action_);
  push_->SetAction(action_);
  for (TBitmap* glyph : {speed_->Glyph(), push_->Glyph()}) {
    if (glyph->Width() == 16 && glyph->Height() == 16) {
      EXPECT_NE(ColorToRGB(glyph->Canvas()->Pixels(8, 8)), ColorToRGB(clRed));
    }
  }
}

TEST_F(ActionsTest, CheckedMovesTheBoxesAndTheRadioButtonWithoutAClick) {
  linkAll();
  Show();
  TEventLog changes;
  box_->OnChange = TNotifyEvent::FromFunction([&](TObject*) { changes.Add("box"); });
  action_->SetChecked(true);
  EXPECT_TRUE(box_->Checked());
  EXPECT_TRUE(radio_->Checked());
  EXPECT_EQ(changes.Joined(), "box");
  EXPECT_EQ(Executed, 0) << "the radio button checked by its action fires no OnClick";
  EXPECT_FALSE(speed_->Pressed()) << "the speed button's link carries no checked state";

  action_->SetChecked(false);
  EXPECT_FALSE(box_->Checked());
  EXPECT_FALSE(radio_->Checked());
  EXPECT_EQ(Executed, 0);
  // From code, the radio button's check clicks (and so runs the action).
  radio_->SetChecked(true);
  EXPECT_EQ(Executed, 1);
}

TEST_F(ActionsTest, TheLinkLabelTakesTheActionOnlyInModeThree) {
  label_->SetJumpMode(kKWOJumpNone);
  label_->SetCaption("Plain");
  label_->SetAction(action_);
  EXPECT_EQ(label_->Caption(), "Plain");
  // The click still runs the action, as the normal click of a label with an action.
  label_->Click();
  EXPECT_EQ(Executed, 1);
}

TEST_F(ActionsTest, FreedActionImagesAndListLeaveNoLink) {
  linkAll();
  Show();
  delete images_;
  EXPECT_EQ(list_->Images(), nullptr);
  EXPECT_FALSE(action_->HasImage());
  action_->SetHint("again");  // the controls are told; nothing reads the freed list
  delete action_;
  for (TControl* c : linked()) {
    EXPECT_EQ(c->Action(), nullptr) << c->ClassName().c_str();
    EXPECT_EQ(c->ActionLink(), nullptr) << c->ClassName().c_str();
    EXPECT_FALSE(c->ControlStyle().Contains(csActionClient));
  }

  // The list frees its actions, which the controls drop.
  auto* second = new TAction(form_);
  second->SetActionList(list_);
  box_->SetAction(second);
  delete list_;
  EXPECT_EQ(box_->Action(), nullptr);

  // A control freed first unregisters its link.
  auto* third = new TAction(form_);
  auto* extra = place<TKWOCheckBox>(200, 200, 60, 20);
  extra->SetAction(third);
  EXPECT_EQ(third->ClientCount(), 1);
  delete extra;
  EXPECT_EQ(third->ClientCount(), 0);
}

class TActionsForm : public TForm {
  KESTRUM_CLASS(TActionsForm, TForm)

public:
  explicit TActionsForm(TComponent* owner) : TForm(owner) {}
};
void TActionsForm::Publish(TPublisher<TActionsForm>&) {}

const char* const kActionsForm =
    "object F: TActionsForm\r\n"
    "  Left = 0\r\n  Top = 0\r\n  ClientWidth = 300\r\n  ClientHeight = 200\r\n"
    "  object Actions: TActionList\r\n"
    "    object RunAction: TAction\r\n"
    "      Caption = 'Run'\r\n"
    "      Checked = True\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Box: TKWOCheckBox\r\n"
    "    Left = 8\r\n    Top = 8\r\n    Width = 100\r\n    Height = 20\r\n"
    "    HelpContext = 12\r\n"
    "    Action = RunAction\r\n"
    "  end\r\n"
    "  object Combo: TKWOComboBox\r\n"
    "    Left = 8\r\n    Top = 40\r\n    Width = 100\r\n    Height = 21\r\n"
    "    HelpContext = 12\r\n"
    "  end\r\n"
    "end\r\n";

// The text of one object's block in written form data.
std::string objectBlock(const std::string& written, const std::string& header) {
  const std::size_t start = written.find(header);
  if (start == std::string::npos) return {};
  return written.substr(start, written.find("  end", start) - start);
}

TEST_F(ActionsTest, FormDataNamesTheActionAndStoresNoLinkedState) {
  RegisterClasses({TActionsForm::StaticClass(), TActionList::StaticClass(), TAction::StaticClass()});
  std::unique_ptr<TComponent> form(ReadComponentText(kActionsForm, nullptr));
  auto* box = static_cast<TKWOCheckBox*>(form->FindComponent("Box"));
  auto* combo = static_cast<TKWOComboBox*>(form->FindComponent("Combo"));
  auto* action = static_cast<TAction*>(form->FindComponent("RunAction"));
  ASSERT_TRUE(box && combo && action);
  EXPECT_EQ(action->ActionList(), form->FindComponent("Actions"));
  EXPECT_EQ(box->Action(), action);
  EXPECT_EQ(box->Caption(), "Run");
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(box->HelpContext(), 12);
  EXPECT_EQ(combo->HelpContext(), 12);

  const std::string written = WriteComponentText(form.get());
  EXPECT_NE(written.find("    object RunAction: TAction"), std::string::npos) << written;
  const std::string boxBlock = objectBlock(written, "object Box: TKWOCheckBox");
  EXPECT_NE(boxBlock.find("Action = RunAction"), std::string::npos) << boxBlock;
  EXPECT_NE(boxBlock.find("HelpContext = 12"), std::string::npos) << boxBlock;
  EXPECT_EQ(boxBlock.find("Checked ="), std::string::npos) << boxBlock;
  EXPECT_EQ(boxBlock.find("Caption"), std::string::npos) << boxBlock;
  EXPECT_NE(objectBlock(written, "object Combo: TKWOComboBox").find("HelpContext = 12"), std::string::npos);

  std::unique_ptr<TComponent> again(ReadComponentText(written, nullptr));
  EXPECT_EQ(WriteComponentText(again.get()), written);
  EXPECT_TRUE(static_cast<TKWOCheckBox*>(again->FindComponent("Box"))->Checked());

  // A box whose state differs from its action's stores it.
  EXPECT_FALSE(box->IsCheckedStored());
  box->SetChecked(false);
  EXPECT_TRUE(box->IsCheckedStored());
}

const char* const kLinkedForm =
    "object F: TActionsForm\r\n"
    "  Left = 0\r\n  Top = 0\r\n  ClientWidth = 300\r\n  ClientHeight = 200\r\n"
    "  object Actions: TActionList\r\n"
    "    object RunAction: TAction\r\n"
    "      Caption = 'Run'\r\n"
    "      Checked = True\r\n"
    "    end\r\n"
    "    object IdleAction: TAction\r\n"
    "      Caption = 'Idle'\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Push: TKWOButton\r\n"
    "    Left = 8\r\n    Top = 8\r\n    Width = 80\r\n    Height = 25\r\n"
    "    Action = RunAction\r\n"
    "  end\r\n"
    "  object Speed: TKWOSpeedButton\r\n"
    "    Left = 100\r\n    Top = 8\r\n    Width = 60\r\n    Height = 24\r\n"
    "    Action = RunAction\r\n"
    "  end\r\n"
    "  object Box: TKWOCheckBox\r\n"
    "    Left = 8\r\n    Top = 40\r\n    Width = 100\r\n    Height = 20\r\n"
    "    Action = RunAction\r\n"
    "  end\r\n"
    "  object Radio: TKWORadioButton\r\n"
    "    Left = 8\r\n    Top = 70\r\n    Width = 100\r\n    Height = 20\r\n"
    "    Action = RunAction\r\n"
    "  end\r\n"
    "  object Gray: TKWOCheckBox\r\n"
    "    Left = 8\r\n    Top = 100\r\n    Width = 100\r\n    Height = 20\r\n"
    "    AllowGrayed = True\r\n"
    "    State = cbGrayed\r\n"
    "    Action = IdleAction\r\n"
    "  end\r\n"
    "  object GrayRun: TKWOCheckBox\r\n"
    "    Left = 8\r\n    Top = 130\r\n    Width = 100\r\n    Height = 20\r\n"
    "    AllowGrayed = True\r\n"
    "    State = cbGrayed\r\n"
    "    Action = RunAction\r\n"
    "  end\r\n"
    "end\r\n";

// The written form with RunAction edited as a form-file author would: captioned 'Go', its Checked
// line removed.
std::string editRunAction(std::string written) {
  const std::size_t start = written.find("object RunAction: TAction");
  const std::size_t end = written.find(" end", start);
  std::string block = written.substr(start, end - start);
  const std::size_t caption = block.find("Caption = 'Run'");
  if (caption != std::string::npos) block.replace(caption, 15, "Caption = 'Go'");
  const std::size_t checked = block.find("Checked = True");
  if (checked != std::string::npos) {
    const std::size_t lineStart = block.rfind('\n', checked) + 1;
    block.erase(lineStart, block.find('\n', checked) + 1 - lineStart);
  }
  return written.replace(start, end - start, block);
}

TEST_F(ActionsTest, FormDataLeavesEveryLinkedValueToTheAction) {
  RegisterClasses({TActionsForm::StaticClass(), TActionList::StaticClass(), TAction::StaticClass()});
  std::unique_ptr<TComponent> form(ReadComponentText(kLinkedForm, nullptr));
  auto find = [](TComponent* f, const char* name) { return f->FindComponent(name); };
  auto* push = static_cast<TKWOButton*>(find(form.get(), "Push"));
  auto* speed = static_cast<TKWOSpeedButton*>(find(form.get(), "Speed"));
  auto* box = static_cast<TKWOCheckBox*>(find(form.get(), "Box"));
  auto* radio = static_cast<TKWORadioButton*>(find(form.get(), "Radio"));
  ASSERT_TRUE(push && speed && box && radio);
  for (TControl* c : std::initializer_list<TControl*>{push, speed, box, radio})
    EXPECT_EQ(c->Caption(), "Run") << c->Name().c_str();
  EXPECT_EQ(box->State(), cbChecked);
  EXPECT_TRUE(radio->Checked());
  // A grayed box is not at its default: the checked action, resolved as the form loads, leaves it grayed.
  auto* grayRun = static_cast<TKWOCheckBox*>(find(form.get(), "GrayRun"));
  ASSERT_TRUE(grayRun);
  EXPECT_EQ(grayRun->State(), cbGrayed);
  EXPECT_EQ(grayRun->Caption(), "Run");

  const std::string written = WriteComponentText(form.get());
  for (const char* header : {"object Push: TKWOButton", "object Speed: TKWOSpeedButton", "object Box: TKWOCheckBox",
                             "object Radio: TKWORadioButton"}) {
    const std::string block = objectBlock(written, header);
    EXPECT_EQ(block.find("Caption"), std::string::npos) << block;
    EXPECT_EQ(block.find("State"), std::string::npos) << block;
    EXPECT_EQ(block.find("Checked"), std::string::npos) << block;
  }

  // The author recaptions the action and clears its check: every control follows it.
  const std::string edited = editRunAction(written);
  const std::string actionBlock = objectBlock(edited, "object RunAction: TAction");
  ASSERT_NE(actionBlock.find("Caption = 'Go'"), std::string::npos) << actionBlock;
  ASSERT_EQ(actionBlock.find("Checked"), std::string::npos) << actionBlock;
  std::unique_ptr<TComponent> again(ReadComponentText(edited, nullptr));
  auto* action = static_cast<TAction*>(find(again.get(), "RunAction"));
  ASSERT_TRUE(action);
  EXPECT_FALSE(action->Checked());
  for (const char* name : {"Push", "Speed", "Box", "Radio"})
    EXPECT_EQ(static_cast<TControl*>(find(again.get(), name))->Caption(), "Go") << name;
  EXPECT_EQ(static_cast<TKWOCheckBox*>(find(again.get(), "Box"))->State(), cbUnchecked);
  EXPECT_FALSE(static_cast<TKWORadioButton*>(find(again.get(), "Radio"))->Checked());
  EXPECT_FALSE(static_cast<TKWOSpeedButton*>(find(again.get(), "Speed"))->Pressed());

  // A grayed box shows what no action's Checked gives: it keeps its State through a write and a read.
  auto* gray = static_cast<TKWOCheckBox*>(find(again.get(), "Gray"));
  ASSERT_TRUE(gray);
  EXPECT_EQ(gray->State(), cbGrayed);
  EXPECT_EQ(gray->Caption(), "Idle");
  const std::string grayBlock = objectBlock(WriteComponentText(again.get()), "object Gray: TKWOCheckBox");
  EXPECT_NE(grayBlock.find("State = cbGrayed"), std::string::npos) << grayBlock;
  std::unique_ptr<TComponent> third(ReadComponentText(WriteComponentText(again.get()), nullptr));
  EXPECT_EQ(static_cast<TKWOCheckBox*>(find(third.get(), "Gray"))->State(), cbGrayed);
  // So does the one linked to the checked action, read back from what was written.
  std::unique_ptr<TComponent> fourth(ReadComponentText(written, nullptr));
  EXPECT_EQ(static_cast<TKWOCheckBox*>(find(fourth.get(), "GrayRun"))->State(), cbGrayed);
  EXPECT_NE(objectBlock(written, "object GrayRun: TKWOCheckBox").find("State = cbGrayed"), std::string::npos);
  // Linked at run time, the box takes the action's state: grayed is no default kept there.
  grayRun->SetAction(nullptr);
  grayRun->SetAction(static_cast<TAction*>(find(form.get(), "RunAction")));
  EXPECT_EQ(grayRun->State(), cbChecked);
}

}  // namespace
