// The edit's auto-completion under Wine: inline completion while typing, Backspace over a
// completion, the drop-down list (placement, keys, Escape, a single exact match, a click), adding
// texts with the OnAdd veto, and an empty container.
#include "tests/components/controls/ControlsTestSupport.h"

#include "components/controls/KWOEdit.h"
#include "components/controls/KWOEditAutoComplete.h"
#include "components/graphics/KWOStringList.h"

namespace {

class AutoCompleteTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    KWOApplication->SetEditMode({emInsert});
    strings_ = new TKWOStringList(form_);
    strings_->Add();
    TStringList* list = strings_->GetArrayItem(0)->List();
    for (const char* s : {"Cabbage", "carrot", "cat", "dog"}) list->Add(s);
    complete_ = new TKWOEditAutoComplete(form_);
    complete_->SetStringList(strings_);
    edit_ = new TKWOEdit(form_);
    edit_->SetParent(form_);
    edit_->SetBounds(10, 10, 150, 21);
    edit_->SetAutoComplete(complete_);
    Show();
    edit_->SetFocus();
    Pump();
  }
  void type(const char16_t* s) {
    for (; *s; ++s) SendMessageW(edit_->Handle(), WM_CHAR, *s, 0);
  }
  TKWOStringList* strings_ = nullptr;
  TKWOEditAutoComplete* complete_ = nullptr;
  TKWOEdit* edit_ = nullptr;
};

TEST_F(AutoCompleteTest, InlineCompletionSelectsTheRest) {
  complete_->SetMode({amText});
  complete_->SetCaseSensitive(false);
  type(u"C");
  EXPECT_TRUE(edit_->GetText() == UnicodeString(u"Cabbage")) << edit_->GetText().ToUtf8();
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->SelLength(), 6);
  type(u"ar");
  EXPECT_TRUE(edit_->GetText() == UnicodeString(u"carrot")) << edit_->GetText().ToUtf8();
  // Backspace takes the completion and the character before it, then completes again.
  SendMessageW(edit_->Handle(), WM_KEYDOWN, VK_BACK, 0);
  EXPECT_TRUE(edit_->GetText() == UnicodeString(u"Cabbage")) << edit_->GetText().ToUtf8();
  EXPECT_EQ(edit_->SelStart(), 3);
  // With IsExact a prefix completes nothing.
  edit_->pSetText(UnicodeString());
  complete_->SetIsExact(true);
  type(u"ca");
  EXPECT_TRUE(edit_->GetText() == UnicodeString(u"ca"));
}

TEST_F(AutoCompleteTest, TheDropDownListUnderTheEdit) {
  complete_->SetMode({amPopup});
  type(u"ca");
  TListBox* list = complete_->PopupList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Items()->Count(), 2);  // "carrot", "cat" (case-sensitive)
  RECT r;
  GetWindowRect(list->Handle(), &r);
  POINT corner{0, edit_->Height()};
  ClientToScreen(edit_->Handle(), &corner);
  EXPECT_EQ(r.left, corner.x);
  EXPECT_EQ(r.top, corner.y);
  EXPECT_TRUE(GetWindowLongPtrW(list->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetFocus(), edit_->Handle()) << "the list does not take the focus";
  // Down highlights and takes an entry; Escape restores exactly what was typed.
  SendMessageW(edit_->Handle(), WM_KEYUP, VK_DOWN, 0);
  EXPECT_TRUE(edit_->GetText() == UnicodeString(u"carrot"));
  SendMessageW(edit_->Handle(), WM_CHAR, VK_ESCAPE, 0);
  EXPECT_TRUE(edit_->GetText() == UnicodeString(u"ca"));
  EXPECT_EQ(complete_->PopupList(), nullptr);
  // The edit's window procedure is its own again.
  type(u"t");
  EXPECT_EQ(complete_->PopupList(), nullptr) << "a single exact match closes the list";
  // A click in the list takes its entry.
  edit_->pSetText(UnicodeString());
  UnicodeString picked;
  complete_->OnSelect = TKWOAutoCompleteSelEvent::FromFunction(
      [&](TObject*, TKWOBaseEdit*, const UnicodeString& text) { picked = text; });
  type(u"c");
  ASSERT_NE(complete_->PopupList(), nullptr);
  SendMessageW(complete_->PopupList()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  if (complete_->PopupList())
    SendMessageW(complete_->PopupList()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
  Pump();
  EXPECT_TRUE(picked == UnicodeString(u"carrot")) << picked.ToUtf8();
  EXPECT_EQ(complete_->PopupList(), nullptr);
}

TEST_F(AutoCompleteTest, AddingTextsAndAnEmptyContainer) {
  complete_->SetAddUnknownOn({aaControlReturn});
  int asked = 0;
  complete_->OnAdd = TKWOAutoCompleteAddEvent::FromFunction(
      [&](TObject*, TKWOBaseEdit*, UnicodeString& text, bool& add, TKWOAutoCompleteSource&) {
        ++asked;
        add = !(text == UnicodeString(u"veto"));
      });
  TStringList* list = strings_->GetArrayItem(0)->List();
  for (const char16_t* text : {u"cat", u"CAT", u"veto", u"mouse"}) {
    edit_->pSetText(UnicodeString(text));
    SendMessageW(edit_->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  }
  EXPECT_EQ(asked, 3) << "a text already listed is not offered";
  EXPECT_EQ(list->Count(), 6);  // CAT (case-sensitive) and mouse added
  EXPECT_EQ(list->IndexOf("mouse"), 5);
  // An empty container completes and lists nothing.
  strings_->Clear();
  complete_->SetStrListIndex(-1);
  complete_->SetMode({amText, amPopup});
  edit_->pSetText(UnicodeString());
  type(u"c");
  EXPECT_TRUE(edit_->GetText() == UnicodeString(u"c"));
  EXPECT_EQ(complete_->PopupList(), nullptr);
  complete_->Add(edit_, UnicodeString(u"x"));
}

}  // namespace
