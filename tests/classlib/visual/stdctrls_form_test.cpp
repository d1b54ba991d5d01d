// The standard controls in a form file, their use of system resources, and a reviewed screenshot.
#include "classlib/core/Streaming.h"
#include "classlib/visual/Timers.h"

#include "ScreenshotPng.h"
#include "StdCtrlsTestUtil.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The target of the form text below: names in kForm such as EditChange and NameEdit reach this
// class through the table in Publish. The handlers only count their calls, so the tests can tell
// that an event fired and how often.
class TControlsForm : public TForm {
  KESTRUM_CLASS(TControlsForm, TForm)

public:
  explicit TControlsForm(TComponent* owner) : TForm(owner) {}
  void EditChange(TObject*) { ++changes; }
  void OkClick(TObject*) { ++clicks; }

  // Null until the form is read; a still-null pointer means the name in the text was not matched
  // to the published field.
  TEdit* NameEdit = nullptr;
  TComboBox* RangeCombo = nullptr;
  int changes = 0;
  int clicks = 0;
};

// The strings must match the spelling in kForm, as the text refers to handlers and components by
// name alone. A renamed member needs its string and the form text changed together.
void TControlsForm::Publish(TPublisher<TControlsForm>& p) {
  p.Handler("EditChange", &TControlsForm::EditChange);
  p.Handler("OkClick", &TControlsForm::OkClick);
  p.Field("NameEdit", &TControlsForm::NameEdit);
  p.Field("RangeCombo", &TControlsForm::RangeCombo);
}

// Reading a form creates its components from class names in the text, so each class used in kForm
// has to be listed here before ReadComponentText runs.
void RegisterStdControls() {
  RegisterClasses({TControlsForm::StaticClass(), TLabel::StaticClass(), TEdit::StaticClass(),
                   TComboBox::StaticClass(), TListBox::StaticClass(), TButton::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TPanel::StaticClass(),
                   TImage::StaticClass(), TScrollBox::StaticClass()});
}

// The order of entries is part of the test. NameLabel refers to NameEdit before that object
// appears, and RangeCombo gets its ItemIndex before its Items, while Units has them the other way
// round.
constexpr char kForm[] = R"(object ControlsForm: TControlsForm
  Left = 60
  Top = 60
  Width = 360
  Height = 260
  Caption = 'Каналы'
  object NameLabel: TLabel
    Left = 8
    Top = 12
    Caption = '&Имя:'
    FocusControl = NameEdit
  end
  object NameEdit: TEdit
    Left = 60
    Top = 8
    Width = 150
    MaxLength = 12
    Text = 'Канал 1'
    OnChange = EditChange
  end
  object RangeCombo: TComboBox
    Left = 60
    Top = 40
    Width = 150
    Style = csDropDownList
    ItemIndex = 1
    Items.Strings = (
      '±10 В'
      '±2.5 В'
      '±0.625 В')
  end
  object Panel1: TPanel
    Left = 8
    Top = 72
    Width = 330
    Height = 100
    BevelOuter = bvLowered
    Caption = ''
    object AutoCheck: TCheckBox
      Left = 8
      Top = 8
      Caption = 'Авто'
      Checked = True
    end
    object ModeRadio: TRadioButton
      Left = 8
      Top = 32
      Caption = 'Режим'
      Checked = True
    end
    object Units: TListBox
      Left = 150
      Top = 8
      Width = 100
      Height = 80
      Items.Strings = (
        'мВ'
        'код')
      ItemIndex = 0
    end
  end
  object OkButton: TButton
    Left = 250
    Top = 190
    Caption = 'OK'
    Default = True
    ModalResult = 1
    OnClick = OkClick
  end
end
)";

TEST(StdCtrlsFormTest, FormFileSetsTheControlsUp) {
  RegisterStdControls();
  auto* form = new TControlsForm(nullptr);
  ReadComponentText(kForm, form);
  form->Show();
  Pump();

  ASSERT_NE(form->NameEdit, nullptr);
  EXPECT_EQ(WindowTextOf(form->NameEdit->Handle()), u"Канал 1");
  EXPECT_EQ(form->NameEdit->MaxLength(), 12);
  EXPECT_EQ(form->changes, 0);  // reading is no change
  // Setting the text from code does count as a change, and as exactly one.
  form->NameEdit->SetText("x");
  EXPECT_EQ(form->changes, 1);

  ASSERT_NE(form->RangeCombo, nullptr);
  EXPECT_EQ(form->RangeCombo->Items()->Count(), 3);
  EXPECT_EQ(form->RangeCombo->ItemIndex(), 1);  // set before its items in the file
  EXPECT_EQ(form->RangeCombo->Text(), AnsiString(u8"±2.5 В"));
  EXPECT_EQ(form->RangeCombo->Style(), csDropDownList);

  // NameLabel and the others below have no published field, so they are looked up by name. Each
  // cast relies on the class that kForm gives for that name.
  auto* label = static_cast<TLabel*>(form->FindComponent("NameLabel"));
  EXPECT_EQ(label->FocusControl(), form->NameEdit);
  // kForm gives the label no Width, so this one has to come from the control itself.
  EXPECT_GT(label->Width(), 0);
  auto* check = static_cast<TCheckBox*>(form->FindComponent("AutoCheck"));
  // Asks the window rather than the property, to show that Checked reached the native control.
  EXPECT_EQ(SendMessageW(check->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  auto* radio = static_cast<TRadioButton*>(form->FindComponent("ModeRadio"));
  EXPECT_TRUE(radio->Checked());
  auto* units = static_cast<TListBox*>(form->FindComponent("Units"));
  EXPECT_EQ(units->ItemIndex(), 0);
  // The form finds Units by name although the list box sits inside Panel1: the lookup goes by
  // owner, the parent follows the nesting in the text.
  EXPECT_EQ(units->Parent(), form->FindComponent("Panel1"));

  auto* ok = static_cast<TButton*>(form->FindComponent("OkButton"));
  EXPECT_TRUE(ok->Default());
  // BM_CLICK is sent, not posted, so OnClick has run by the time the count is checked.
  SendMessageW(ok->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form->clicks, 1);
  EXPECT_EQ(form->ModalResult(), mrOk);

  // Written back, the form reads the same.
  const std::string text = WriteComponentText(form);
  EXPECT_NE(text.find("Style = csDropDownList"), std::string::npos) << text;
  // Units is written with index 0, so this match comes from RangeCombo.
  EXPECT_NE(text.find("ItemIndex = 1"), std::string::npos) << text;
  // Equal first and last positions rule out a second copy of the line.
  EXPECT_EQ(text.find("OnChange = EditChange"), text.rfind("OnChange = EditChange"));
  delete form;
  auto* again = new TControlsForm(nullptr);
  ReadComponentText(text, again);
  EXPECT_EQ(again->RangeCombo->ItemIndex(), 1);
  // The text was "x" when the form was written, not the 'Канал 1' of kForm, so current state is
  // what travels.
  EXPECT_EQ(again->NameEdit->Text(), AnsiString("x"));
  delete again;
}

// ---------------------------------------------------------------------------------------------
// System resources
// ---------------------------------------------------------------------------------------------

TEST(StdCtrlsResourcesTest, ControlsGiveBackTheirWindowsAndGdiObjects) {
  auto* form = new TForm(nullptr);
  form->SetBounds(10, 10, 500, 400);
  form->Show();
  // The form owns everything made here, so DestroyComponents ends each round with only the form
  // left. The round number serves just as the label's caption.
  auto makeAll = [form](int round) {
    for (int i = 0; i < 10; ++i) {
      const int y = (i % 10) * 30;
      auto* edit = new TEdit(form);
      edit->SetParent(form);
      edit->SetText(u8"текст");
      auto* combo = new TComboBox(form);
      combo->SetStyle(i % 2 ? csOwnerDrawFixed : csDropDown);
      combo->Items()->SetCommaText("a,b,c");
      combo->SetParent(form);
      combo->SetTop(y);
      combo->SetDroppedDown(i == 0);
      combo->SetDroppedDown(false);
      auto* list = new TListBox(form);
      list->Items()->SetCommaText("a,b");
      list->SetParent(form);
      auto* button = new TButton(form);
      button->SetParent(form);
      auto* check = new TCheckBox(form);
      check->SetParent(form);
      check->SetChecked(true);
      auto* radio = new TRadioButton(form);
      radio->SetParent(form);
      auto* label = new TLabel(form);
      label->SetParent(form);
      label->SetCaption(IntToStr(round));
      auto* panel = new TPanel(form);
      panel->SetParent(form);
      auto* image = new TImage(form);
      image->SetParent(form);
      image->Canvas()->FillRect(TRect(0, 0, 5, 5));
      // Making the windows again adds a second create and destroy per control, where a handle or
      // font could be left behind.
      edit->RecreateWnd();
      combo->RecreateWnd();
    }
    // Pending messages are handled while the controls still exist; the second Pump clears what
    // their destruction leaves before anything is counted.
    Pump();
    form->DestroyComponents();
    Pump();
  };
  makeAll(0);  // classes registered, caches filled
  const int gdi = CountGdiObjects();
  const int windows = CountThreadWindows();
  const int timers = TTimer::RunningCount();
  // With a counter stuck at zero, 0 <= 2 would pass below, so a positive baseline is required
  // first.
  ASSERT_GT(gdi, 0);
  // Rounds enough that a handle lost per round shows beyond the caches' spare handles.
  for (int round = 1; round <= 3; ++round) makeAll(round);
  EXPECT_EQ(CountThreadWindows(), windows);
  // One object lost per round would give gdi + 3 after three rounds, just over this limit.
  EXPECT_LE(CountGdiObjects(), gdi + 2);  // the graphics caches keep a few spare handles
  EXPECT_EQ(TTimer::RunningCount(), timers);
  delete form;
}

// ---------------------------------------------------------------------------------------------
// The reviewed screenshot
// ---------------------------------------------------------------------------------------------

// The screen's pixels of a window (it must be on top and painted).
RgbImage Capture(HWND window) {
  // Screen coordinates of the whole window, title bar and border included.
  RECT r;
  GetWindowRect(window, &r);
  return CaptureScreen(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

TEST(StdCtrlsScreenshotTest, SmallFormMatchesTheReviewedImage) {
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(u8"Настройка");
  form->SetBounds(100, 100, 300, 200);
  form->Font()->SetName("Tahoma");
  // A negative height asks for the character height without internal leading, here 11 pixels, and
  // fixes the text size in the image.
  form->Font()->SetHeight(-11);
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(200, 130, 75, 25);
  button->SetCaption(u8"Пуск");
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 120, 21);
  edit->SetText(u8"Канал 1: 1.250");
  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  combo->SetStyle(csDropDownList);
  combo->SetBounds(140, 10, 135, 21);
  // The inner quotes keep each range one item, since comma text also splits at spaces.
  combo->Items()->SetCommaText(u8"\"±10 В\",\"±2.5 В\"");
  combo->SetItemIndex(0);
  auto* box = new TScrollBox(form);
  box->SetParent(form);
  box->SetBounds(10, 45, 180, 110);
  // Rows start at 5, 45, 85 and 125; the last lies below the 110-pixel box, so there is something
  // to scroll. Rows 1 and 3 are checked.
  for (int i = 0; i < 4; ++i) {
    auto* row = new TCheckBox(form);
    row->SetParent(box);
    row->SetBounds(5, 5 + i * 40, 120, 17);
    row->SetCaption(u8"Канал " + IntToStr(i + 1));
    row->SetChecked(i % 2 == 0);
  }
  form->Show();
  SetForegroundWindow(form->Handle());
  // With the focus on the button, no blinking caret in the edit can alter the captured pixels.
  form->SetActiveControl(button);
  Pump(200);
  const RgbImage actual = Capture(form->Handle());
  delete form;

  // The comparison answers with text, and an empty answer means a match; otherwise EXPECT_EQ
  // prints it.
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/classlib/visual/stdctrls_form.png",
                                     BesideTheProgram("stdctrls_form.actual.png")),
            "");
}

}  // namespace
