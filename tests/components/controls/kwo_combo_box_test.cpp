// The combo boxes: form data shaped like the program's rows read and chosen from by real input,
// the MRU section, the incremental search on a real timer, the focus hand-over, the flat border,
// validation, the themed colour and list, and the bound label.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOComboBox.h"
#include "components/runtime/KWOApplication.h"

#include <string>
#include <vector>

namespace {

void press(WORD vk) {
  SendKey(vk);
  SendKey(vk, true);
}

// A channel row's two combo boxes as the program's form data places them, with handlers by name.
class TRowForm : public TForm {
  // The form reader finds the class, its fields and its handlers by name. The test registers the
  // class before reading, and Publish supplies the names.
  KESTRUM_CLASS(TRowForm, TForm)

public:
  explicit TRowForm(TComponent* owner) : TForm(owner) {}
  TKWOComboBox* InputRangeKWOComboBox = nullptr;
  TKWOComboBox* ComputationMethodKWOComboBox = nullptr;
  std::vector<std::string> Events;
  void InputRangeKWOComboBoxChange(TObject*) {
    Events.push_back("change " + std::to_string(InputRangeKWOComboBox->ItemIndex()));
  }
  void InputRangeKWOComboBoxSelect(TObject*) { Events.push_back("select"); }
};
// These strings must match the names in kRowForm letter for letter, since the form data refers to
// both handlers and both fields by text. A renamed member needs its new name in both places.
void TRowForm::Publish(TPublisher<TRowForm>& p) {
  p.Handler("InputRangeKWOComboBoxChange", &TRowForm::InputRangeKWOComboBoxChange);
  p.Handler("InputRangeKWOComboBoxSelect", &TRowForm::InputRangeKWOComboBoxSelect);
  p.Field("InputRangeKWOComboBox", &TRowForm::InputRangeKWOComboBox);
  p.Field("ComputationMethodKWOComboBox", &TRowForm::ComputationMethodKWOComboBox);
}

// The item texts are quoted, so their leading and trailing spaces are part of the items; the test
// later expects "  2.5B" with both spaces. The first box gives no ItemIndex and so starts without
// a choice, the second asks for index 2.
const char* const kRowForm =
    "object RowForm: TRowForm\r\n"
    "  Left = 80\r\n  Top = 80\r\n  ClientWidth = 320\r\n  ClientHeight = 80\r\n"
    "  object InputRangeKWOComboBox: TKWOComboBox\r\n"
    "    Left = 8\r\n    Top = 8\r\n    Width = 80\r\n    Height = 24\r\n"
    "    Style = csDropDownList\r\n    DropDownCount = 6\r\n    ItemHeight = 18\r\n"
    "    Items.Strings = (\r\n      ' 10.0B '\r\n      '  2.5B'\r\n      '0.625B'\r\n      '0.156B')\r\n"
    "    TabOrder = 0\r\n    CtlXP = False\r\n"
    "    OnChange = InputRangeKWOComboBoxChange\r\n    OnSelect = InputRangeKWOComboBoxSelect\r\n"
    "  end\r\n"
    "  object ComputationMethodKWOComboBox: TKWOComboBox\r\n"
    "    Left = 100\r\n    Top = 8\r\n    Width = 80\r\n    Height = 24\r\n"
    "    Style = csDropDownList\r\n    DropDownCount = 3\r\n    ItemHeight = 18\r\n"
    "    Items.Strings = (\r\n      'DC'\r\n      'AC'\r\n      'AC+DC')\r\n"
    "    ItemIndex = 2\r\n    TabOrder = 1\r\n"
    "  end\r\n"
    "end\r\n";

// Valid only for the item "one" (by text) or index 1.
class TOneValidator : public TKWOCustomValidator {
public:
  using TKWOCustomValidator::TKWOCustomValidator;

protected:
  // 0 means valid, and the 5 is the error level handed on to the validation event. Accepting both
  // "one" and "1" lets one validator serve the text mode and the index mode, because "one" stands
  // at index 1 in the test's list.
  int PerformValidation(const AnsiString& value) override { return value == "one" || value == "1" ? 0 : 5; }
};

class ComboBoxTest : public ControlsTest {
protected:
  // The default bounds are left, top, right and bottom, which makes a box of 140 by 24. The theme
  // is turned off so that the pixel checks meet plain system drawing, and the form owns the box.
  TKWOComboBox* place(TComboBoxStyle style, std::initializer_list<const char*> items, TRect bounds = {10, 40, 150, 64}) {
    auto* c = new TKWOComboBox(form_);
    c->SetParent(form_);
    c->SetBoundsRect(bounds);
    c->SetThemeMode(ttmNone);
    c->SetStyle(style);
    for (const char* item : items) c->Items()->Add(item);
    return c;
  }
  static std::vector<std::string> texts(TCustomComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->Items()->Count(); ++i) out.push_back(c->Items()->Get(i).c_str());
    return out;
  }
  // The user's choice of item index as the list reports it.
  static void choose(TCustomComboBox* c, int index) {
    // CB_SETCURSEL changes the choice without notifying the parent, so the CBN_SELCHANGE that a
    // user's choice would cause is sent by hand. Both calls are sent rather than posted, so a test
    // can check the result on the next line. The index counts the MRU entries too.
    SendMessageW(c->Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(c->Parent()->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c->Handle()));
  }
};

TEST_F(ComboBoxTest, ProgramsRowFormDataIsReadAndChosenFromByRealInput) {
  RegisterClasses({TRowForm::StaticClass()});
  auto* form = new TRowForm(nullptr);
  // The form has no owner, so this guard frees it, also when a failed ASSERT leaves the test
  // early.
  const TScopeExit freeForm([&] { delete form; });
  ReadComponentText(kRowForm, form);
  TKWOComboBox* range = form->InputRangeKWOComboBox;
  TKWOComboBox* method = form->ComputationMethodKWOComboBox;
  ASSERT_TRUE(range && method);
  EXPECT_EQ(range->Style(), csDropDownList);
  EXPECT_EQ(range->Items()->Count(), 4);
  EXPECT_EQ(range->ItemIndex(), -1);
  EXPECT_EQ(range->ThemeMode(), ttmNone) << "CtlXP = False";
  EXPECT_EQ(method->ItemIndex(), 2);
  EXPECT_EQ(method->DropDownCount(), 3);
  EXPECT_TRUE(method->TabStop());

  form->Show();
  // Simulated keys go to the focused control of the foreground window, so the form must be in
  // front and the box focused before the first key.
  SetForegroundWindow(form->Handle());
  range->SetFocus();
  Pump();
  ASSERT_TRUE(range->Focused());
  press(VK_DOWN);
  // Each key is waited for before the next is sent, so the events of the two choices arrive apart
  // and in a known order.
  ASSERT_TRUE(PumpUntil([&] { return range->ItemIndex() == 0; }));
  press(VK_DOWN);
  ASSERT_TRUE(PumpUntil([&] { return range->ItemIndex() == 1; }));
  // OnChange comes before OnSelect for each key, and ItemIndex already holds the new choice when
  // OnChange runs.
  EXPECT_EQ(form->Events, (std::vector<std::string>{"change 0", "select", "change 1", "select"}));
  EXPECT_EQ(range->Text(), AnsiString("  2.5B"));

  // The program's own calls: cleared, filled, set; written back equal.
  range->SetItemIndex(3);
  EXPECT_EQ(range->ItemIndex(), 3);
  range->SetItemIndex(-1);
  const std::string written = WriteComponentText(form);
  auto* again = new TRowForm(nullptr);
  const TScopeExit freeAgain([&] { delete again; });
  ReadComponentText(written, again);
  // The second form is written again and the two texts are compared, so a property lost or altered
  // by either reading or writing shows as a difference.
  EXPECT_EQ(WriteComponentText(again), written);
}

TEST_F(ComboBoxTest, BadFormDataIsRefused) {
  for (const char* bad : {"ValidatedValue = vlvColour", "SubLabel = <item Caption = 'x' end>", "CtlXP = 3",
                          "MRUList = Maybe"}) {
    TForm target(nullptr);
    const std::string data =
        "object F: TForm\r\n  object C: TKWOComboBox\r\n    " + std::string(bad) + "\r\n  end\r\nend\r\n";
    // The refusal must also leave nothing behind: the half-read box is gone from the form, so
    // looking it up by name gives null.
    EXPECT_THROW(ReadComponentText(data, &target), EReadError) << bad;
    EXPECT_EQ(target.FindComponent("C"), nullptr) << bad;
  }
}

TEST_F(ComboBoxTest, MRUSectionKeepsRecentChoices) {
  TKWOComboBox* c = place(csDropDownList, {"a", "b", "c", "d", "e", "f", "g"});
  // Boolean 1 is the switch of the MRU section. Turning it on also changes the style from
  // csDropDownList to csOwnerDrawFixed.
  c->SetBoolean(1, true);
  EXPECT_EQ(c->Style(), csOwnerDrawFixed);
  Show();
  choose(c, 1);  // b
  EXPECT_EQ(c->MRUCount(), 1);
  EXPECT_EQ(c->ItemIndex(), 0);
  // The list is now b a b c d e f g, so index 2 is the regular b. Its text is already an entry, so
  // the selection moves to that entry and no second copy is made.
  choose(c, 2);  // b again, the regular one
  EXPECT_EQ(c->MRUCount(), 1) << "one copy";
  EXPECT_EQ(c->ItemIndex(), 0);
  // The numbers are one-based places among the regular items. With one entry, c is at 1 + 3 - 1 =
  // 3; with two entries, d is at 2 + 4 - 1 = 5. The count is read anew each time because the
  // section grows.
  for (int regular : {3, 4, 5, 6})  // c, d, e, f after the section
    choose(c, c->MRUCount() + regular - 1);
  EXPECT_EQ(c->MRUCount(), 5);
  EXPECT_EQ(texts(c)[0], "f");
  // Here the offset is zero-based: after five entries the regular g stands at 5 + 6 = 11. The
  // section is full at five, so b makes room and the newest entry comes first.
  choose(c, c->MRUCount() + 6);  // g: the oldest entry, b, goes
  EXPECT_EQ(c->MRUCount(), 5);
  const std::vector<std::string> all = texts(c);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 5), (std::vector<std::string>{"g", "f", "e", "d", "c"}));

  // Integer 1 is the limit. Lowering it to 2 cuts the section at once, from its old end: g and f
  // stay, and the seven regular items keep their order.
  c->SetInteger(1, 2);
  EXPECT_EQ(c->MRUCount(), 2);
  EXPECT_EQ(texts(c), (std::vector<std::string>{"g", "f", "a", "b", "c", "d", "e", "f", "g"}));
  c->SetInteger(1, -1);
  EXPECT_EQ(c->MRUMax(), 0);
  EXPECT_EQ(c->MRUCount(), 0);
  // With a limit of 0 there is no section to shift the list, so the chosen index stays 3.
  choose(c, 3);
  EXPECT_EQ(c->MRUCount(), 0) << "a limit of 0 keeps nothing";
  EXPECT_EQ(c->ItemIndex(), 3);
  EXPECT_EQ(c->Items()->Count(), 7);

  c->SetInteger(1, 5);
  choose(c, 0);
  EXPECT_EQ(c->MRUCount(), 1);
  // Switching the section off removes its copies from Items, which brings the count back from 8 to
  // the 7 regular items.
  c->SetBoolean(1, false);
  EXPECT_EQ(c->MRUCount(), 0);
  EXPECT_EQ(c->Items()->Count(), 7);
}

TEST_F(ComboBoxTest, MRUItemsAreTallerAndTheEditPartReportsClicks) {
  TKWOComboBox* c = place(csDropDown, {"a", "b"});
  int clicks = 0;
  c->OnEditClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  Show();
  ASSERT_NE(c->EditHandle(), nullptr);
  // The messages go straight to the child edit window inside the combo box, and the box still has
  // to report them. A press and its release count as one click.
  SendMessageW(c->EditHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(c->EditHandle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(clicks, 1);

  c->SetItemHeight(16);
  c->SetBoolean(1, true);
  // The window is made sure of before it is asked for its item height, since the settings before
  // may have done away with the earlier one.
  c->HandleNeeded();
  EXPECT_EQ(SendMessageW(c->Handle(), CB_GETITEMHEIGHT, 0, 0), 20) << "4 more with the MRU section";

  // Two lines part the section from the list, under its last entry, in the dropped list only.
  choose(c, 1);
  ASSERT_EQ(c->MRUCount(), 1);
  c->SetDroppedDown(true);
  // The open list needs time to paint before its pixels are read.
  Pump(50);
  HWND list = c->ListHandle();
  RECT item;
  // Item 0 is also the last MRU entry, because the section holds one. The rectangle's bottom is
  // exclusive: for an item from 0 to 20 the lines lie in rows 19 and 17, with row 18 as the gap
  // between them.
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  HDC dc = GetDC(list);
  // The middle of the row is well to the right of the one-letter text, so the pixels show the
  // lines and not a glyph.
  const int x = (item.left + item.right) / 2;
  const COLORREF lower = GetPixel(dc, x, item.bottom - 1), upper = GetPixel(dc, x, item.bottom - 3),
                 between = GetPixel(dc, x, item.bottom - 2);
  ReleaseDC(list, dc);
  c->SetDroppedDown(false);
  EXPECT_EQ(lower, RGB(0, 0, 0));
  EXPECT_EQ(upper, RGB(0, 0, 0));
  EXPECT_NE(between, RGB(0, 0, 0));
}

TEST_F(ComboBoxTest, RenamingAtDesignTimeRenamesAnUnchangedLabelCaption) {
  auto* c = new TKWOLabeledComboBox(form_);
  c->SetName("Range");
  c->SetDesigning(true);
  // The caption counts as unchanged when it equals the old name without regard to case, so it
  // follows the rename to "Mode". A caption of its own, as "Own" below, is left alone.
  c->EditLabel()->SetCaption("range");  // the old name, in another case
  c->SetName("Mode");
  EXPECT_EQ(c->EditLabel()->Caption(), AnsiString("Mode"));
  c->EditLabel()->SetCaption("Own");
  c->SetName("Other");
  EXPECT_EQ(c->EditLabel()->Caption(), AnsiString("Own"));
  c->SetDesigning(false);
}

TEST_F(ComboBoxTest, SearchCompletesTypedTextOnItsTimer) {
  TKWOComboBox* c = place(csDropDown, {"abd", "abc", "xyz"});
  // Turning the search on sorts the list, so abc comes before abd and the typed "ab" completes to
  // abc, although abd was added first.
  c->SetSearch(true);
  EXPECT_TRUE(c->Sorted());
  c->SetInterval(60);
  Show();
  c->SetFocus();
  Pump();
  press('A');
  press('B');
  ASSERT_TRUE(PumpUntil([&] { return c->ItemIndex() >= 0; }));
  EXPECT_EQ(c->Text(), AnsiString("abc"));
  // The position is zero-based here: the two typed letters stay in front and just the c is
  // selected, so that the next typed letter replaces it.
  EXPECT_EQ(c->SelStart(), 2);
  EXPECT_EQ(c->SelLength(), 1) << "the completed part is selected";
  EXPECT_EQ(c->SearchTimer()->Interval(), 60);
  press(VK_BACK);
  // The wait for a deletion is the interval plus 1000, here 60 + 1000 = 1060. It is read from the
  // timer itself, while Interval() gives the value set by the user.
  EXPECT_TRUE(PumpUntil([&] { return c->SearchTimer()->Interval() == 1060; })) << "a deletion waits a second more";

  // An empty text names nothing; the interval stays within the timer's 16 bits with the second.
  c->SetItemIndex(-1);
  c->SetText("");
  c->SetInterval(100000);
  // The cap leaves room for the extra second: 65535 - 1000 = 64535. At the lower end 0 becomes 1.
  EXPECT_EQ(c->Interval(), 64535);
  c->SetInterval(0);
  EXPECT_EQ(c->Interval(), 1);
  c->SetInterval(40);
  press(VK_BACK);
  // A missing timer and a disabled one both count as an ended search, so the test does not depend
  // on which of them the box leaves behind.
  EXPECT_TRUE(PumpUntil([&] { return !c->SearchTimer() || !c->SearchTimer()->Enabled(); })) << "the search ends";
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_EQ(c->Text(), AnsiString(""));
}

TEST_F(ComboBoxTest, FocusIsHandedOverAfterAChoice) {
  TKWOComboBox* c = place(csDropDownList, {"one", "two"});
  auto* next = new TEdit(form_);
  next->SetParent(form_);
  next->SetBounds(10, 100, 100, 24);
  c->SetFocusControl(next);
  Show();
  c->SetFocus();
  Pump();
  // The target is in the same form, so the focus moves within the sent notification and can be
  // checked without pumping messages.
  choose(c, 1);
  EXPECT_TRUE(next->Focused()) << "in its own window at once";

  // In another window: activated and focused once posted, not by a bare WM_SETFOCUS.
  auto* other = new TForm(nullptr);
  const TScopeExit freeOther([&] { delete other; });
  other->SetBounds(500, 60, 200, 120);
  auto* distant = new TEdit(other);
  distant->SetParent(other);
  distant->SetBounds(10, 10, 100, 24);
  other->Show();
  // The first form is brought back in front, so that the later check of the foreground window
  // proves that the choice activated the other form.
  SetForegroundWindow(form_->Handle());
  c->SetFocus();
  Pump();
  c->SetFocusControl(distant);
  choose(c, 0);
  // The hand-over to another form is posted, so messages must be pumped before it can be seen.
  ASSERT_TRUE(PumpUntil([&] { return distant->Focused(); }));
  EXPECT_EQ(GetFocus(), distant->Handle());
  EXPECT_EQ(GetForegroundWindow(), other->Handle());

  // A navigation key keeps the focus; a freed target is forgotten.
  delete distant;
  // The box must drop its pointer when the target is freed, or the next choice would reach for a
  // deleted control.
  EXPECT_EQ(c->FocusControl(), nullptr);
}

TEST_F(ComboBoxTest, ValidationByTextOrIndex) {
  TKWOComboBox* c = place(csDropDownList, {"zero", "one", "two"});
  auto* validator = new TOneValidator(form_);
  c->SetValidator(validator);
  std::vector<int> errors;
  // The handler collects the levels, so an empty list means that no error was reported.
  c->OnValidationError = TKWOValidationErrorEvent::FromFunction([&](TObject*, int level) { errors.push_back(level); });
  Show();
  c->SetValidatedValue(vlvIndex);
  // With nothing chosen the index mode validates the text "-1", not an empty text.
  EXPECT_EQ(c->GetValueToValidate(), UnicodeString(u"-1"));
  // Index 2 is validated as "2", which the validator refuses with 5. Index 1 then passes as "1"
  // and ends the invalid state.
  choose(c, 2);
  EXPECT_TRUE(c->ValidationInvalid());
  EXPECT_FALSE(errors.empty());
  choose(c, 1);
  EXPECT_FALSE(c->ValidationInvalid());
  c->SetValidatedValue(vlvText);
  EXPECT_EQ(c->GetValueToValidate(), UnicodeString(u"one"));
  void* object = nullptr;
  EXPECT_TRUE(c->GetInterface(IKWOValidatedControl::IID, object));
  delete validator;
  // The validator is freed before the box, which must then hold no pointer to it.
  EXPECT_EQ(c->GetValidator(), nullptr);
}

TEST_F(ComboBoxTest, FlatBorderIsIdleUntilHot) {
  // Away from where other tests press their controls: the real cursor goes over it.
  TKWOComboBox* c = place(csDropDownList, {"one"}, TRect(230, 200, 370, 224));
  c->SetBoolean(0, true);
  auto* other = new TEdit(form_);
  other->SetParent(form_);
  other->SetBounds(10, 100, 100, 24);
  Show();
  // The focus goes elsewhere first, because the idle border is to be seen without a focused box.
  other->SetFocus();
  Pump();
  // The sample is on the left edge at half the height, so it hits the border and not the item's
  // text.
  auto corner = [&] { return WindowPixel(c, 0, c->Height() / 2); };
  // The leave message clears a hot state that the real cursor may have caused. Enter and leave are
  // then sent directly, so the test does not depend on where the cursor is.
  c->Perform(CM_MOUSELEAVE, 0, 0);
  ASSERT_FALSE(c->Focused());
  ASSERT_FALSE(c->FocusFlag());
  EXPECT_TRUE(PumpUntil([&] { return corner() == kFace; })) << "idle: the face colour";
  c->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return corner() == kShadow; })) << "hot: sunken";
  c->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return corner() == kFace; }));
}

TEST_F(ComboBoxTest, BoundLabelIsPlacedAndStreamed) {
  auto* c = new TKWOLabeledComboBox(form_);
  c->SetName("Range");
  c->SetParent(form_);
  c->SetBounds(100, 60, 120, 24);
  TKWOBoundLabel* l = c->EditLabel();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Name(), AnsiString("SubLabel"));
  EXPECT_EQ(l->Parent(), form_);
  EXPECT_EQ(l->FocusControl(), c);
  EXPECT_EQ(l->Alignment(), agCenterLeft);
  // The label's bottom plus the spacing of 3 must meet the box's top at 60. To the left, the same
  // sum is made with its right edge and the box's left.
  EXPECT_EQ(l->Top() + l->Height() + 3, 60) << "above at the spacing";
  EXPECT_EQ(l->Left(), 100);
  c->SetLabelPosition(lpLeft);
  EXPECT_EQ(l->Left() + l->Width() + 3, 100);
  c->SetLeft(150);
  EXPECT_EQ(l->Left() + l->Width() + 3, 150) << "the label follows";
  c->SetLabelSync(true);
  EXPECT_FALSE(l->AutoSize());
  EXPECT_EQ(l->Height(), c->Height());
  l->SetWidth(70);
  // Widening the label to 70 must move its left edge, since its right edge stays 3 away from the
  // box: 150 - 70 - 3 = 77.
  EXPECT_EQ(l->Left(), 150 - 73) << "a resized label is placed again";
  c->SetVisible(false);
  EXPECT_FALSE(l->Visible());
  c->SetVisible(true);
  c->SetEnabled(false);
  EXPECT_FALSE(l->Enabled());
  c->SetEnabled(true);

  // Streamed as "SubLabel" and read back into the existing label.
  const AnsiString caption(UnicodeString(u"Диапазон"));
  // Both forms are on the stack and own their boxes, so the boxes are freed with them at the end
  // of the test.
  TForm first(nullptr);
  auto* copy = new TKWOLabeledComboBox(&first);
  copy->SetName("Range");
  copy->SetParent(&first);
  copy->EditLabel()->SetCaption(caption);
  copy->EditLabel()->SetBool(0, false);
  copy->EditLabel()->SetJumpMode(kKWOJumpAction);
  copy->SetLabelPosition(lpRight);
  const std::string written = WriteComponentText(&first);
  EXPECT_NE(written.find("SubLabel = <"), std::string::npos) << written;
  TForm second(nullptr);
  ReadComponentText(written, &second);
  auto* read = dynamic_cast<TKWOLabeledComboBox*>(second.FindComponent("Range"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->EditLabel()->Caption(), caption);
  EXPECT_FALSE(read->EditLabel()->AutoSize());
  EXPECT_EQ(read->EditLabel()->JumpMode(), kKWOJumpAction);
  EXPECT_EQ(read->LabelPosition(), lpRight);
  // The place is worked out again after loading, from the box's bounds, the position and the
  // spacing of 3.
  EXPECT_EQ(read->EditLabel()->Left(), read->Left() + read->Width() + 3);
  EXPECT_EQ(WriteComponentText(&second), written);

  c->SetHasLabel(false);
  EXPECT_EQ(c->EditLabel(), nullptr);
  c->SetLabelPosition(lpBelow);
  // The position set while there was a label, lpLeft, still stands; lpBelow was ignored and not
  // stored for a later label.
  EXPECT_EQ(c->LabelPosition(), lpLeft) << "without a label nothing is kept";
}

}  // namespace

namespace {

using ThemedComboBoxTest = FakeThemedControlsTest;

// The coordinates are relative to the client area, not to the whole window. The mask leaves just
// the red, green and blue bytes for the comparison.
COLORREF clientPixel(TWinControl* control, int x, int y) {
  HDC dc = GetDC(control->Handle());
  const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
  ReleaseDC(control->Handle(), dc);
  return c;
}

TEST_F(ThemedComboBoxTest, StyleDrawsFrameAndButtonAndTheUsersColourComesBack) {
  auto* c = new TKWOComboBox(form_);
  c->SetParent(form_);
  c->SetBounds(10, 10, 150, 24);
  c->SetStyle(csDropDownList);
  c->Items()->Add("one");
  c->SetColor(clYellow);
  Show();
  ASSERT_TRUE(c->IsThemed());
  // The calls made while the window was shown are dropped, and Update paints at once, so the
  // record holds one repaint.
  Fake().Calls.clear();
  c->Invalidate();
  c->Update();
  const auto calls = Fake().CallsOf("DrawThemeBackground");
  ASSERT_EQ(calls.size(), 2u) << "the frame, then the button";
  EXPECT_EQ(calls[0].Class, "combobox");
  EXPECT_EQ(calls[1].Part, ThemedElementDetails(tcDropDownButtonNormal).Part);
  // While themed, Color() itself changes to the style's fill, and SavedColor holds the yellow that
  // was set before.
  EXPECT_EQ(c->Color(), static_cast<TColor>(Fake().ThemeColor)) << "the style's fill colour";
  EXPECT_EQ(c->SavedColor(), clYellow);

  // The button is the style's: the buffered picture is copied only inside it.
  const TRect button = c->GetBtnRect();
  // The first sample lies in the button, two pixels from its top. The second is in the text part
  // at the left, which must not carry the style's fill, or the whole buffer was copied.
  EXPECT_EQ(clientPixel(c, button.Left + button.Width() / 2, button.Top + 2), Fake().Fill);
  EXPECT_NE(clientPixel(c, 4, c->ClientHeight() / 2), Fake().Fill);

  // Between two theme modes the user's colour stays kept; without a theme it comes back.
  c->SetThemeMode(ttmNative);
  c->Invalidate();
  c->Update();
  c->SetThemeMode(ttmPlatform);
  c->Invalidate();
  c->Update();
  // If the switch between the two theme modes saved the current colour again, the style's fill
  // would take the yellow's place here.
  EXPECT_EQ(c->SavedColor(), clYellow);
  c->SetThemeMode(ttmNone);
  EXPECT_EQ(c->Color(), clYellow);
  // A colour set while not themed is the user's.
  c->SetColor(clAqua);
  c->SetThemeMode(ttmPlatform);
  c->Invalidate();
  c->Update();
  c->SetThemeMode(ttmNone);
  // Aqua was set with the theme off, so it replaces yellow as the colour to save, and comes back
  // after the next themed spell.
  EXPECT_EQ(c->Color(), clAqua);
}

TEST_F(ThemedComboBoxTest, ListIsSubclassedOnceErasedOnceAndGivenBack) {
  auto* c = new TKWOComboBox(form_);
  c->SetParent(form_);
  c->SetBounds(10, 10, 150, 24);
  c->SetStyle(csDropDownList);
  for (const char* s : {"one", "two"}) c->Items()->Add(s);
  c->SetColor(clYellow);
  Show();
  ASSERT_NE(c->ListHandle(), nullptr);
  EXPECT_EQ(c->SubclassedList(), c->ListHandle());
  // Native is tried twice, so the step back from the platform mode is covered too. After each
  // switch the subclassed window must be the current list, not one that went with the old window.
  for (TKWOThemeMode mode : {ttmNative, ttmPlatform, ttmNative}) {
    c->SetThemeMode(mode);
    EXPECT_EQ(c->SubclassedList(), c->ListHandle()) << "the new window's list, once";
  }
  c->SetThemeMode(ttmPlatform);
  c->RecreateWnd();
  c->HandleNeeded();
  EXPECT_EQ(c->SubclassedList(), c->ListHandle());

  // The fresh window owes its list one erase. The first paint of the dropped list settles that,
  // and closing the list does not set the flag again.
  EXPECT_TRUE(c->EraseList());
  c->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return !c->EraseList(); })) << "the list's first paint";
  c->SetDroppedDown(false);
  Pump();
  EXPECT_FALSE(c->EraseList()) << "once";

  c->SetThemeMode(ttmNone);
  EXPECT_EQ(c->SubclassedList(), nullptr);
  // The list is opened once more after the subclass is taken off, to show that it still works with
  // its own window procedure.
  c->SetDroppedDown(true);
  Pump();
  c->SetDroppedDown(false);
}

}  // namespace
