// The self-drawn edit under Wine: the value road from form data and a worker's Synchronize to the
// screen, the emulated EDIT messages, typed characters and key commands through real messages,
// mouse positions and scrolling, the password character, the cue banner, automatic height, custom
// buttons, the context menu and the input method's result; the labeled edit's bound label.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/Threads.h"
#include "classlib/visual/Clipbrd.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOValidation.h"
#include "components/graphics/KWOCFCSettingObject.h"
#include "components/graphics/KWOFaceController.h"
#include "components/graphics/ThemedElements.h"

#include <atomic>
#include <functional>

namespace {

// Runs a piece of work in the main thread on behalf of a worker thread, as a measuring thread
// would hand a value to the screen. It is created suspended, so that Start decides when it runs.
class TSyncWorker : public TThread {
public:
  explicit TSyncWorker(std::function<void()> work) : TThread(true), work_(std::move(work)) {}

protected:
  // The worker stays in this call until the main thread has done the work, so WaitFor must serve
  // such calls while it waits, or the two threads would wait for each other.
  void Execute() override { Synchronize(TThreadMethod::FromFunction(work_)); }

private:
  std::function<void()> work_;
};

class EditTest : public ControlsTest {
protected:
  // The insert mode belongs to the application and not to one edit, so it is set before each test
  // and again afterwards; otherwise a test that switches to overwriting would change the next one.
  void SetUp() override {
    ControlsTest::SetUp();
    KWOApplication->SetEditMode({emInsert});
  }
  void TearDown() override {
    KWOApplication->SetEditMode({emInsert});
    ControlsTest::TearDown();
  }
  TKWOEdit* place(int left, int top, int width = 120) {
    auto* e = new TKWOEdit(form_);
    e->SetParent(form_);
    e->SetBounds(left, top, width, 21);
    return e;
  }
  // The messages go straight to the window and do not change the system's key state, so modifiers
  // cannot be tested this way; sendKeys does that. The two high bits of the release say that the
  // key was down and is going up.
  static void key(TWinControl* c, int vk) {
    SendMessageW(c->Handle(), WM_KEYDOWN, vk, 0);
    SendMessageW(c->Handle(), WM_KEYUP, vk, 0xC0000000);
  }
  static void type(TWinControl* c, const char16_t* s) {
    // Each UTF-16 unit is sent as a character of its own, without a key press before it.
    for (; *s; ++s) SendMessageW(c->Handle(), WM_CHAR, *s, 0);
  }
  // How many pixels of the window's client area differ from the edit's background colour.
  static int inkPixels(TWinControl* c) {
    HDC dc = GetDC(c->Handle());
    // The pixel at (3, 3) stands for the background, so it must not be covered by text. The loops
    // leave out a rim of two pixels, which keeps the frame out of the count.
    const COLORREF back = GetPixel(dc, 3, 3);
    int n = 0;
    for (int y = 2; y < c->ClientHeight() - 2; ++y)
      for (int x = 2; x < c->ClientWidth() - 2; ++x)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) != (back & 0xFFFFFF)) ++n;
    ReleaseDC(c->Handle(), dc);
    return n;
  }
};

TEST_F(EditTest, TheValueRoadFromFormDataAndAWorkerToTheScreen) {
  ReadComponentText(
      "object F: TForm\r\n  object Value1KWOEdit: TKWOEdit\r\n    Left = 10\r\n    Top = 10\r\n"
      "    Width = 120\r\n    Height = 21\r\n    ReadOnly = True\r\n    Caret.BlinkRate = 530\r\n"
      "    Caret.CanEnable = False\r\n    TabStop = False\r\n  end\r\nend\r\n",
      form_);
  auto* edit = dynamic_cast<TKWOEdit*>(form_->FindComponent("Value1KWOEdit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_EQ(edit->Caret()->BlinkRate(), 530);
  EXPECT_FALSE(edit->Caret()->CanEnable());
  Show();
  // The count before any text is the base to compare with, so marks that an empty edit already
  // shows do not count as digits.
  const int blank = inkPixels(edit);
  TEventLog events;
  edit->OnCursorPosChanged = TNotifyEvent::FromFunction([&](TObject*) { events.Add("cursor"); });
  // The position is one-based, and an empty text that becomes "-12.345" differs from its first
  // character on, hence "at1".
  edit->OnTextChangedAt =
      TKWOTextChangeEvent::FromFunction([&](TObject*, int at) { events.Add(at == 1 ? "at1" : "at?"); });
  edit->OnChange = TNotifyEvent::FromFunction([&](TObject*) { events.Add("change"); });
  {
    // The edit is changed from within the worker's Synchronize call. The inner block destroys the
    // thread before the results are checked.
    TSyncWorker worker([&] {
      edit->pSetText(UnicodeString(u"-12.345"));
      edit->SetInteger(2, 0);
      edit->SetBoolean(6, true);
    });
    worker.Start();
    worker.WaitFor();
  }
  // One assignment reports the cursor first, then the place of the change, then the change itself.
  // The edit is read-only, which stops typing but not pSetText.
  EXPECT_EQ(events.Joined(), "cursor at1 change");
  EXPECT_TRUE(edit->GetText() == UnicodeString(u"-12.345"));
  EXPECT_EQ(edit->Text(), AnsiString("-12.345"));
  EXPECT_FALSE(edit->Modified());
  EXPECT_TRUE(edit->FocusOnMouseAbove());
  // A text set by the program is no user's edit: it leaves Modified off and nothing to undo.
  EXPECT_EQ(edit->Model()->UndoCount(), 0);
  const int shown = inkPixels(edit);
  // No messages are pumped between the worker's end and this count, so the text must have been
  // painted during the call itself.
  EXPECT_GT(shown, blank + 20) << "the digits are on the screen at once";
  events.Clear();
  edit->pSetText(UnicodeString(u"-12.345"));
  // Setting the text it already has fires no event at all.
  EXPECT_EQ(events.Joined(), "");
  // Inside an update bracket: stored, nothing fired.
  edit->BeginUpdate();
  edit->pSetText(UnicodeString(u"1"));
  EXPECT_EQ(events.Joined(), "");
  edit->EndUpdate(true);
  EXPECT_TRUE(edit->GetText() == UnicodeString(u"1"));
}

// Enabling or disabling repaints the edit, and its text is drawn once, in the new state.
TEST_F(EditTest, DisablingDrawsTheTextOnce) {
  // The override counts the calls and then draws as usual, so the pixels can be checked along with
  // the number of draws.
  struct TCountingEdit : TKWOEdit {
    using TKWOEdit::TKWOEdit;
    void DrawEditText(int pos) override {
      ++draws;
      TKWOEdit::DrawEditText(pos);
    }
    int draws = 0;
  };
  auto* e = new TCountingEdit(form_);
  e->SetParent(form_);
  e->SetBounds(10, 10, 120, 21);
  e->pSetText(UnicodeString(u"-12.345"));
  Show();
  const int ink = inkPixels(e);
  // The draws made while showing the form are dropped. After that, disabling and the messages it
  // causes must lead to a single one.
  e->draws = 0;
  e->SetEnabled(false);
  Pump();
  EXPECT_EQ(e->draws, 1);
  HDC dc = GetDC(e->Handle());
  const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
  int grayInk = 0;
  for (int y = 0; y < e->ClientHeight(); ++y)
    for (int x = 0; x < e->ClientWidth(); ++x) grayInk += (GetPixel(dc, x, y) & 0xFFFFFF) == gray;
  ReleaseDC(e->Handle(), dc);
  // The count of gray pixels must equal that of the enabled text. A text drawn over the old one in
  // a second colour, or just in part, would give another number.
  EXPECT_EQ(grayInk, ink) << "the whole text is drawn in the disabled colour";
}

TEST_F(EditTest, BadFormDataIsRefused) {
  // Each row breaks a different kind of value: a set element, three enumerations and a character
  // given as two. A fresh form for each row keeps one refusal from affecting the next.
  for (const char* bad : {"Options = [eoBogus]", "CharCase = ecTitle", "Caret.Style = csRound",
                          "CustomButtonStyle = ubsNoSuch", "PasswordChar = '**'"}) {
    TForm form(nullptr);
    EXPECT_THROW(
        ReadComponentText(std::string("object F: TForm\r\n  object E: TKWOEdit\r\n    ") + bad + "\r\n  end\r\nend\r\n",
                          &form),
        EReadError)
        << bad;
  }
  TForm form(nullptr);
  ReadComponentText(
      "object F: TForm\r\n  object E: TKWOEdit\r\n    CustomButtonStyle = ubsWinXP\r\n"
      "    Options = [eoNarrowHeight, eoAllowCopy]\r\n    PasswordChar = '*'\r\n  end\r\nend\r\n",
      &form);
  auto* e = dynamic_cast<TKWOEdit*>(form.FindComponent("E"));
  ASSERT_NE(e, nullptr);
  // ubsWinXP is accepted when read, but the edit then reports ubsWin40.
  EXPECT_EQ(e->CustomButtonsStyle(), ubsWin40);
  EXPECT_EQ(e->PasswordChar(), '*');
  EXPECT_TRUE(e->Options().Contains(eoNarrowHeight));
}

TEST_F(EditTest, TheEmulatedEditMessages) {
  auto* e = place(10, 10);
  Show();
  EXPECT_EQ(SendMessageW(e->Handle(), EM_CANUNDO, 0, 0), 1) << "a new edit answers 1";
  SendMessageW(e->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abcdef"));
  EXPECT_EQ(SendMessageW(e->Handle(), WM_GETTEXTLENGTH, 0, 0), 6);
  wchar_t buffer[4];
  // The size of 4 includes the terminating zero, so three characters are copied and the result, 3,
  // leaves the zero out.
  EXPECT_EQ(SendMessageW(e->Handle(), WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(std::wstring(buffer), L"abc");
  const struct {
    int start, end, selStart, selLength;
  } sels[] = {{0, -1, 1, 6}, {2, 4, 3, 2}, {4, 2, 3, 2}, {3, -1, 4, 3}, {-1, 0, 4, 0}, {20, 30, 7, 0}};
  // The message counts from 0 and SelStart from 1. Reversed ends are swapped, so 4,2 gives the
  // same as 2,4; an end of -1 means the end of the text; 20,30 is cut to 7, behind the six
  // characters. The rows build on each other: a start of -1 just drops the selection and leaves
  // the 4 of the row before.
  for (const auto& k : sels) {
    SendMessageW(e->Handle(), EM_SETSEL, static_cast<WPARAM>(k.start), k.end);
    EXPECT_EQ(e->SelStart(), k.selStart) << k.start << "," << k.end;
    EXPECT_EQ(e->SelLength(), k.selLength) << k.start << "," << k.end;
  }
  SendMessageW(e->Handle(), EM_SETSEL, 0, -1);
  // Both start at 9, a value the message cannot give for six characters, so a variable that was
  // not written would show.
  DWORD from = 9, to = 9;
  const LRESULT sel =
      SendMessageW(e->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 6);
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 6u);
  EXPECT_EQ(SendMessageW(e->Handle(), EM_GETSEL, 0, 0), MAKELRESULT(0, 6)) << "null pointers are skipped";
  // The point of a character comes back in the result, as from a standard edit.
  const LRESULT p0 = SendMessageW(e->Handle(), EM_POSFROMCHAR, 0, 0);
  const LRESULT p3 = SendMessageW(e->Handle(), EM_POSFROMCHAR, 3, 0);
  // The low word is the horizontal place, so character 3 must lie to the right of character 0.
  EXPECT_GT(LOWORD(p3), LOWORD(p0));
  EXPECT_EQ(SendMessageW(e->Handle(), EM_GETLINE, 0, 0), 0);
  // The buffer's first word tells the edit how many characters fit. The answer is written over it
  // without a terminating zero, so the string below is built with its length.
  char line[8];
  *reinterpret_cast<std::uint16_t*>(line) = 4;
  EXPECT_EQ(SendMessageW(e->Handle(), EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 4);
  EXPECT_EQ(std::string(line, 4), "abcd");
  // The text is passed as bytes here, although the message is sent with the wide call. The
  // selection is still the whole text from the message before, so "xy" replaces all of it.
  SendMessageW(e->Handle(), EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("xy"));
  EXPECT_TRUE(e->GetText() == UnicodeString(u"xy"));
  EXPECT_EQ(SendMessageW(e->Handle(), EM_GETMODIFY, 0, 0), 1);
  SendMessageW(e->Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
  // A new edit answered 1, so the 0 shows that emptying the buffer really changed the state.
  EXPECT_EQ(SendMessageW(e->Handle(), EM_CANUNDO, 0, 0), 0);
  SendMessageW(e->Handle(), EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(e->Handle(), EM_GETLIMITTEXT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(e->Handle(), EM_SETREADONLY, 1, 0), 1);
  EXPECT_TRUE(e->ReadOnly());
  // The numbered properties check their index: number 3 refuses to be set and number 7 to be read,
  // both by an assertion.
  EXPECT_THROW(e->SetBoolean(3, true), EAssertionFailed);
  EXPECT_THROW(e->GetBoolean(7), EAssertionFailed);
}

TEST_F(EditTest, TypedCharactersAndKeyCommands) {
  auto* e = place(10, 10);
  auto* other = place(10, 40);
  Show();
  e->SetFocus();
  Pump();
  // The two control characters between b and Ж are dropped. The escape ends there because Ж is no
  // hexadecimal digit; a c right behind \x01 would be taken into it.
  type(e, u"ab\x7f\x01Жc");
  EXPECT_TRUE(e->GetText() == UnicodeString(u"abЖc")) << e->GetText().ToUtf8();
  // The case applies to characters as they are typed. The text already there keeps its mixed case,
  // so the result ends in Жё.
  e->SetCharCase(ecUpperCase);
  type(e, u"ж");
  e->SetCharCase(ecLowerCase);
  type(e, u"Ё");
  EXPECT_TRUE(e->GetText() == UnicodeString(u"abЖcЖё")) << e->GetText().ToUtf8();
  key(e, VK_HOME);
  EXPECT_EQ(e->CursorPos(), 1);
  // Insert switches overwrite for every edit at once.
  key(e, VK_INSERT);
  // The key was pressed in the first edit, but the second must overwrite too: 9 typed at the start
  // of 123 gives 923.
  EXPECT_FALSE(KWOApplication->EditMode().Contains(emInsert));
  other->pSetText(UnicodeString(u"123"));
  other->SetFocus();
  Pump();
  SendMessageW(other->Handle(), WM_KEYDOWN, VK_HOME, 0);
  type(other, u"9");
  EXPECT_TRUE(other->GetText() == UnicodeString(u"923"));
  // Insert is pressed again to leave the overwrite mode before the keys that follow.
  key(other, VK_INSERT);
  // Up and Down are Left and Right.
  key(other, VK_DOWN);
  // After the 9 the cursor stands at 2. Down works as Right and gives 3, then Up works as Left and
  // goes back to 2.
  EXPECT_EQ(other->CursorPos(), 3);
  key(other, VK_UP);
  EXPECT_EQ(other->CursorPos(), 2);
  // Enter with TabOnEnter moves on.
  other->SetTabOnEnter(true);
  key(other, VK_RETURN);
  Pump();
  EXPECT_FALSE(other->Focused());
  // With these two flags the edit keeps the arrow keys and characters for itself, where a dialog
  // would use them to move the focus.
  EXPECT_EQ(SendMessageW(e->Handle(), WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTCHARS),
            DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(EditTest, ClipboardWithCyrillicAndThePasswordGuard) {
  auto* e = place(10, 10);
  Show();
  e->SetFocus();
  Pump();
  e->pSetText(UnicodeString(u"Привет"));
  e->SelectAll();
  SendMessageW(e->Handle(), WM_COPY, 0, 0);
  EXPECT_TRUE(KWOGetTextFromClipBoard() == UnicodeString(u"Привет"));
  // Integer 5 is the cursor, and 7 is the place behind the six letters. Moving it there ends the
  // selection, so the paste adds to the text and does not replace it.
  e->SetInteger(5, 7);
  SendMessageW(e->Handle(), WM_PASTE, 0, 0);
  EXPECT_TRUE(e->GetText() == UnicodeString(u"ПриветПривет"));
  // A password's clear text reaches the clipboard on no path.
  e->SetPasswordChar('*');
  EXPECT_TRUE(e->DisplayText() == UnicodeString(u"************"));
  // A known text is put on the clipboard first, so any path that lets the password out would
  // replace it.
  KWOCopyTextToClipboard(UnicodeString(u"keep"));
  e->SelectAll();
  SendMessageW(e->Handle(), WM_COPY, 0, 0);
  SendMessageW(e->Handle(), WM_CUT, 0, 0);
  // The model takes Ctrl from the application's edit mode, so setting emCtrl is enough for Ctrl+C
  // and Ctrl+Insert without real keys. The mode is put back before the checks.
  KWOApplication->SetEditMode({emInsert, emCtrl});
  e->Model()->CommandKey('C');
  e->Model()->CommandKey(VK_INSERT);
  KWOApplication->SetEditMode({emInsert});
  EXPECT_TRUE(KWOGetTextFromClipBoard() == UnicodeString(u"keep"));
  // Cutting must not delete what it refuses to copy, so all twelve characters are still there.
  EXPECT_EQ(e->GetLength(), 12);
  EXPECT_EQ(SendMessageW(e->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(EditTest, MousePositionsByCharacterMiddlesAndScrolling) {
  auto* e = place(10, 10, 80);
  Show();
  e->pSetText(UnicodeString(u"WWWW"));
  e->SetFocus();
  Pump();
  const int left = e->TextRect().Left;
  // The canvas gets the edit's font before measuring, or the width of W would belong to another
  // font and the expected places would be off.
  e->Canvas()->Font()->Assign(e->Font());
  const int w = e->Canvas()->TextWidth("W");
  // A point before the middle of the first W gives the place in front of it, 1, and a point just
  // behind the middle gives 2. Far to the right, the result stops at 5, behind the fourth
  // character.
  EXPECT_EQ(e->CalcMousePos(TPoint(left + w / 2 - 1, 5)), 1);
  EXPECT_EQ(e->CalcMousePos(TPoint(left + w / 2 + 2, 5)), 2);
  EXPECT_EQ(e->CalcMousePos(TPoint(200, 5)), 5);
  // A click puts the cursor there; a drag selects.
  SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left + w + 2, 5));
  // The press falls just inside the second W and gives 2, the move just inside the fourth and
  // gives 4. The selection runs between them: from 2, two characters long.
  SendMessageW(e->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left + 3 * w + 2, 5));
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(left + 3 * w + 2, 5));
  EXPECT_EQ(e->CursorPos(), 4);
  EXPECT_EQ(e->SelStart(), 2);
  EXPECT_EQ(e->SelLength(), 2);
  // A long text scrolls with the cursor and back to the left edge.
  std::u16string longText(100000, u'8');
  e->pSetText(UnicodeString(longText));
  KWOApplication->SetEditMode({emInsert});
  key(e, VK_END);
  // The text is far wider than the edit, so End must scroll. Home must then undo the scrolling
  // completely, and the caret must not be left outside the text area.
  EXPECT_GT(e->ScrollOffset(), 0);
  key(e, VK_HOME);
  EXPECT_EQ(e->ScrollOffset(), 0);
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_GE(caret.x, e->TextRect().Left - 1);
}

TEST_F(EditTest, CueBannerPasswordAutoSizeAndCustomButtons) {
  auto* e = place(10, 10);
  auto* other = place(10, 40);
  e->SetCueBanner(UnicodeString(u"search"));
  Show();
  other->SetFocus();
  Pump();
  // The count with the banner alone, and with the focus elsewhere, is kept to compare with below.
  const int withBanner = inkPixels(e);
  EXPECT_GT(withBanner, 10);
  e->SetFocus();
  Pump();
  EXPECT_TRUE(e->Focused());
  EXPECT_LT(inkPixels(e), withBanner) << "focusing removes the banner";
  // Cleared while unfocused: the old text does not stay under the banner.
  e->pSetText(UnicodeString(u"WWWWWWWWWWWW"));
  other->SetFocus();
  Pump();
  e->pSetText(UnicodeString());
  // The count must be exactly that of the banner alone; a remainder of the old text would raise
  // it.
  EXPECT_EQ(inkPixels(e), withBanner);
  // AutoSize: 5/4 of the text height plus 5 for the window's frame.
  e->SetAutoSize(true);
  e->Font()->SetHeight(-20);
  Pump();
  e->Canvas()->Font()->Assign(e->Font());
  // The division drops the fraction: a text height of 21 gives 105 / 4 = 26, and 26 + 5 = 31.
  EXPECT_EQ(e->Height(), e->Canvas()->TextHeight("Qp") * 5 / 4 + 5);
  // Two custom buttons of 16 take 32 pixels off the text area (33 with a drawn frame).
  auto* b = place(10, 80, 120);
  const int full = b->PaintRect().Width();
  b->CustomButtons()->Add();
  b->CustomButtons()->Add();
  Pump();
  EXPECT_EQ(full - b->PaintRect().Width(), 32);
  // With a drawn frame the width is compared with FullPaintRect, since the frame takes its own
  // share of the window. The buttons then cost 33 instead of 32.
  b->Bevel()->SetMode(bmStandard);
  Pump();
  EXPECT_EQ(b->FullPaintRect().Width() - b->PaintRect().Width(), 33);
  int clicked = -1;
  b->OnBtnClick = TKWOOnBtnClick::FromFunction([&](TObject*, TObject*, int index) { clicked = index; });
  // The index is zero-based, so 1 is the second button. The -1 above would show that the event did
  // not come.
  b->BtnClick(1);
  EXPECT_EQ(clicked, 1);
}

TEST_F(EditTest, TheContextMenuFollowsTheTable) {
  auto* e = place(10, 10);
  Show();
  e->pSetText(UnicodeString(u"abc"));
  std::vector<std::string> items;
  TModalScript script;
  // The script takes the menu's place: it writes down each item with + for enabled and - for
  // disabled, and picks "Select all" as the user's choice, so the test does not stop at an open
  // menu.
  script.AnswerWith([&](TModalRequest& request) {
    auto* menu = static_cast<TPopupMenu*>(request.Source);
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      TMenuItem* item = menu->Items()->Items(i);
      items.push_back(std::string(item->Caption().c_str()) + (item->Enabled() ? "+" : "-"));
      if (item->Caption() == "Select all") request.MenuChoice = item;
    }
    return 0;
  });
  SendMessageW(e->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e->Handle()), MAKELPARAM(100, 80));
  // Nothing is selected, so Cut, Copy and Delete are off. The two entries "-+" are separators,
  // whose caption is a single dash.
  EXPECT_EQ(items,
            (std::vector<std::string>{"&Undo+", "-+", "&Cut-", "&Copy-", "&Paste+", "&Delete-", "-+", "Select all+"}));
  // The choice made in the script is carried out: all three characters are selected.
  EXPECT_EQ(e->SelLength(), 3);
  // A handler that handles the menu itself: no menu; one that does not: the menu.
  std::vector<TPoint> asked;
  bool handled = true;
  e->OnContextPopup = TContextPopupEvent::FromFunction([&](TObject*, TPoint point, bool& h) {
    asked.push_back(point);
    // The handler decides by this flag whether the edit still shows its own menu, and the test
    // switches it between the two calls.
    h = handled;
  });
  const std::size_t menus = script.Shown().size();
  SendMessageW(e->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e->Handle()), MAKELPARAM(100, 80));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(script.Shown().size(), menus) << "handled";
  handled = false;
  SendMessageW(e->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e->Handle()), MAKELPARAM(100, 80));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(script.Shown().size(), menus + 1) << "not handled";
  e->OnContextPopup = nullptr;
  items.clear();
  e->SetOptions({eoSuppressDefaultMenu});
  SendMessageW(e->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e->Handle()), MAKELPARAM(100, 80));
  // The list was emptied before, and the script would have filled it again if a menu had opened.
  EXPECT_TRUE(items.empty());
}

TEST_F(EditTest, SearchAndReplacePromptThroughTheModalHook) {
  auto* e = place(10, 10);
  Show();
  e->pSetText(UnicodeString(u"ab cd ab"));
  // The cursor goes behind the eight characters, so a search downward from it finds nothing and
  // has to ask whether to start again from the top.
  e->SetInteger(5, 9);
  std::vector<std::string> asked;
  {
    TModalScript script;
    script.AnswerWith([&](TModalRequest& r) {
      asked.push_back(std::string(r.Caption.c_str()) + "|" + r.Text.c_str());
      return IDYES;
    });
    EXPECT_TRUE(e->Search(UnicodeString(u"ab"), stCursor, true, false, sdDown));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Search|At bottom ... restart from top?"}));
  // The answer IDYES let the search go on from the top, where the first "ab" stands at 1.
  EXPECT_EQ(e->FoundAtPos(), 1);
  // "All" goes on to every hit, this one kept; from then on the prompt has no "All".
  {
    TModalScript script;
    script.AnswerWith([&](TModalRequest& r) {
      asked.push_back(r.Text.c_str());
      EXPECT_TRUE(r.Buttons.Contains(mbAll));
      return mrAll;
    });
    // The second question comes for the a at 7, the one that is answered with yes. The a at 1
    // stays small, hence "ab cd Ab".
    script.AnswerWith([&](TModalRequest& r) {
      EXPECT_FALSE(r.Buttons.Contains(mbAll));
      return mrYes;
    });
    script.Answer(IDNO);  // no wrap at the bottom
    EXPECT_TRUE(
        e->SearchAndReplace(UnicodeString(u"a"), UnicodeString(u"A"), stTop, false, true, false, false, sdDown));
  }
  EXPECT_EQ(asked.back(), "Replace?");
  EXPECT_TRUE(e->GetText() == UnicodeString(u"ab cd Ab")) << e->GetText().ToUtf8();
  e->SetInteger(5, 1);
  TModalScript noWrap;
  noWrap.Answer(IDNO);
  // The cursor is at 1 and the direction is up, yet the hit at the very start is still found and
  // replaced. The script answers no to going on from the other end.
  EXPECT_TRUE(e->SearchAndReplace(UnicodeString(u"a"), UnicodeString(u"A"), stTop, true, false, false, false, sdUp));
  EXPECT_TRUE(e->GetText() == UnicodeString(u"Ab cd Ab"));
}

TEST_F(EditTest, DoubleAndTripleClicksAndTheTimerBeyondTheEdge) {
  auto* e = place(10, 10, 80);
  Show();
  e->pSetText(UnicodeString(u"one two three"));
  e->SetFocus();
  Pump();
  const LPARAM at = MAKELPARAM(30, 5);
  SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, at);
  // A double click reaches the window as down, up, double click, up; the two presses sent before
  // it are part of the picture. It selects the word under the point.
  SendMessageW(e->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(e->GetSelText() == UnicodeString(u"two")) << e->GetSelText().ToUtf8();
  // The third press must follow at once, because it counts as a triple click by its time and
  // place. It selects all 13 characters.
  SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(e->SelLength(), 13) << "the third press selects all";
  // A drag beyond the right edge keeps moving the cursor on the 200 ms timer.
  e->pSetText(UnicodeString(std::u16string(60, u'8')));
  SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 5));
  const int anchor = e->CursorPos();
  SendMessageW(e->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 5));
  // The place after the move message is kept. No further mouse message is sent, so any step beyond
  // it must come from the timer.
  const int first = e->CursorPos();
  const int firstOffset = e->ScrollOffset();
  EXPECT_TRUE(PumpUntil([&] { return e->CursorPos() > first && e->ScrollOffset() > firstOffset; }))
      << "the timer never moved the cursor";
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
  EXPECT_GT(e->CursorPos(), first);
  EXPECT_GT(e->ScrollOffset(), firstOffset);
  EXPECT_EQ(e->SelStart(), anchor);
  // The selection stays fixed at the place of the press and grows with the cursor while the text
  // scrolls.
  EXPECT_EQ(e->SelLength(), e->CursorPos() - anchor);
}

TEST_F(EditTest, ADraggedTextIsInsertedInOverwriteMode) {
  auto* e = place(10, 10, 200);
  Show();
  e->pSetText(UnicodeString(u"abc def"));
  e->SetFocus();
  Pump();
  // An empty set means overwriting, the mode in which a dropped text might replace what it lands
  // on.
  KWOApplication->SetEditMode({});
  e->Model()->SetSelRange(1, 3);
  // The point lies just behind the a, inside the selected abc. A press there picks the text up,
  // where a press elsewhere would begin a new selection.
  const int x = e->TextRect().Left + e->RowWidth(UnicodeString(u"a")) + 2;
  SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
  EXPECT_TRUE(e->Model()->TextDragging());
  SendMessageW(e->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(190, 5));
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(190, 5));
  // The abc is taken from the front and put behind the last character: "abc def" becomes " defabc"
  // with no character lost.
  EXPECT_TRUE(e->GetText() == UnicodeString(u" defabc")) << e->GetText().ToUtf8();
  // The drag must also put the application's mouse pointer back.
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// Keys as the system delivers them: the modifiers reach the global edit mode from the key state.
void sendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
  std::vector<INPUT> inputs;
  for (const auto& [vk, up] : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(in);
  }
  // All keys go in one call, so no other input can come between them, and a modifier stays down
  // around the keys listed inside it.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST_F(EditTest, RealKeysSelectByShiftAndMoveByWordWithCtrl) {
  auto* e = place(10, 10, 200);
  Show();
  e->pSetText(UnicodeString(u"one two three"));
  e->SetFocus();
  Pump();
  e->SetInteger(5, 1);
  sendKeys({{VK_CONTROL, false}, {VK_RIGHT, false}, {VK_RIGHT, true}, {VK_CONTROL, true}});
  // The keys arrive through the message queue, so the test waits until the cursor has left 1.
  // Ctrl+Right takes it to 4, just behind "one".
  PumpUntil([&] { return e->CursorPos() != 1; });
  EXPECT_EQ(e->CursorPos(), 4);
  sendKeys(
      {{VK_SHIFT, false}, {VK_RIGHT, false}, {VK_RIGHT, true}, {VK_RIGHT, false}, {VK_RIGHT, true}, {VK_SHIFT, true}});
  // The release of Shift comes last, so the wait also covers the edit mode; without that the check
  // below could run while Shift still counts as down.
  PumpUntil([&] { return e->SelLength() == 2 && !KWOApplication->EditMode().Contains(emShift); });
  EXPECT_EQ(e->SelStart(), 4);
  EXPECT_EQ(e->SelLength(), 2);
  EXPECT_FALSE(KWOApplication->EditMode().Contains(emShift));
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  // For Unicode input the scan code field carries the character and the virtual key stays 0, so no
  // keyboard layout with this letter is needed.
  in[0].ki.wScan = in[1].ki.wScan = 0x0416;  // Ж
  in[0].ki.dwFlags = KEYEVENTF_UNICODE;
  in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
  PumpUntil([&] { return e->GetText().Pos(UnicodeString(u"Ж")) > 0; });
  EXPECT_GT(e->GetText().Pos(UnicodeString(u"Ж")), 0) << e->GetText().ToUtf8();
}

// The length is given, so the zero in the middle and the x behind it are part of the string. The
// edit must take the text up to the zero.
UnicodeString fakeIme(void*) { return UnicodeString(u"ЖЁ\0x", 4); }

TEST_F(EditTest, InputMethodResultThroughTheReplaceableReader) {
  auto* e = place(10, 10);
  Show();
  e->SetFocus();
  Pump();
  // The reader is shared by all edits, so the previous one is kept and put back before the check.
  const TKWOImeResultReader previous = KWOSetImeResultReader(fakeIme);
  e->SetCharCase(ecLowerCase);
  SendMessageW(e->Handle(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  KWOSetImeResultReader(previous);
  // The result goes the same way as typed characters: the lower-case setting applies, and what
  // follows the zero is left out.
  EXPECT_TRUE(e->GetText() == UnicodeString(u"жё")) << e->GetText().ToUtf8();
}

// ---- the labeled edit ----

TEST_F(EditTest, BoundLabelPlacementTableWithAndWithoutSync) {
  auto* e = new TKWOLabeledEdit(form_);
  e->SetParent(form_);
  e->SetBounds(100, 60, 120, 21);  // right 220, bottom 81
  TKWOBoundLabel* l = e->EditLabel();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->FocusControl(), e);
  EXPECT_TRUE(l->AutoSize());
  // A caption set before the edit has a window: the label, sized to it, is placed again.
  ASSERT_FALSE(e->HandleAllocated());
  e->SetLabelPosition(lpLeft);
  // The label sizes itself to the new caption, and its right edge must still end 3 before the edit
  // at 100, though no window exists yet.
  l->SetCaption("Frequency");
  EXPECT_GT(l->Width(), 20);
  EXPECT_EQ(l->Left() + l->Width() + 3, 100);
  e->SetLabelSync(true);
  EXPECT_FALSE(l->AutoSize()) << "sync turns the label's AutoSize off";
  // The expected places follow from the label's 40 by 13 and the spacing of 3. Above, the top is
  // 60 - 3 - 13 = 44; left, it begins at 100 - 3 - 40 = 57; right, at 220 + 3 = 223. With sync the
  // label takes the edit's width of 120 above and below, and its height of 21 at the sides.
  const struct {
    TLabelPosition position;
    bool sync;
    TRect bounds;
  } cases[] = {
      {lpAbove, false, TRect(100, 44, 140, 57)}, {lpBelow, false, TRect(100, 84, 140, 97)},
      {lpLeft, false, TRect(57, 60, 97, 73)},    {lpRight, false, TRect(223, 60, 263, 73)},
      {lpAbove, true, TRect(100, 44, 220, 57)},  {lpBelow, true, TRect(100, 84, 220, 97)},
      {lpLeft, true, TRect(57, 60, 97, 81)},     {lpRight, true, TRect(223, 60, 263, 81)},
  };
  for (const auto& k : cases) {
    // Sync goes off before the label is sized, so each row starts from 40 by 13 and not from the
    // size the row before had stretched it to.
    e->SetLabelSync(false);
    l->SetBounds(0, 0, 40, 13);  // a label set to a size is placed again at once
    e->SetLabelPosition(k.position);
    e->SetLabelSync(k.sync);
    EXPECT_EQ(l->BoundsRect(), k.bounds) << int(k.position) << " sync " << k.sync;
  }
  // Moving the edit moves the label; spacing re-places it.
  e->SetLeft(150);
  // The last row left the label on the right at 223, and it moves by the same 50 as the edit: 150
  // + 120 + 3 = 273.
  EXPECT_EQ(l->Left(), 223 + 50);
  e->SetLabelSpacing(10);
  EXPECT_EQ(l->Left(), 150 + 120 + 10);
}

TEST_F(EditTest, BoundLabelFollowsParentVisibilityEnablingAndDirection) {
  auto* e = new TKWOLabeledEdit(form_);
  auto* panel = new TPanel(form_);
  panel->SetParent(form_);
  e->SetParent(form_);
  TKWOBoundLabel* l = e->EditLabel();
  EXPECT_EQ(l->Parent(), form_);
  // The label is hidden on its own here, to show that a change of parent makes it visible again.
  l->SetVisible(false);
  e->SetParent(panel);
  EXPECT_EQ(l->Parent(), panel);
  EXPECT_TRUE(l->Visible()) << "made visible with its new parent";
  e->SetVisible(false);
  EXPECT_FALSE(l->Visible());
  e->SetVisible(true);
  EXPECT_TRUE(l->Visible());
  e->SetEnabled(false);
  EXPECT_FALSE(l->Enabled());
  e->SetEnabled(true);
  EXPECT_TRUE(l->Enabled());
  e->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(l->BiDiMode(), bdRightToLeft);
  // A label freed on its own is forgotten; a plain edit has none to follow.
  delete l;
  // The edit must forget a label that was freed from outside, and can then make a new one, which
  // starts in the edit's present parent.
  EXPECT_EQ(e->EditLabel(), nullptr);
  e->SetHasLabel(true);
  EXPECT_EQ(e->EditLabel()->Parent(), panel);
  e->SetHasLabel(false);
  EXPECT_EQ(e->EditLabel(), nullptr);
  EXPECT_EQ(place(10, 10)->EditLabel(), nullptr);
}

TEST_F(EditTest, SubLabelRoundTripAndBadData) {
  const AnsiString caption(UnicodeString(u"Частота, Гц"));
  TForm first(nullptr);
  auto* e = new TKWOLabeledEdit(&first);
  e->SetName("Rate");
  e->SetParent(&first);
  e->SetBounds(100, 40, 80, 21);
  e->EditLabel()->SetCaption(caption);
  e->SetLabelSync(true);
  e->SetLabelPosition(lpLeft);
  // The spacing of 6 differs from the 3 seen in the other tests, so the sum after loading proves
  // that it was streamed.
  e->SetLabelSpacing(6);
  const std::string written = WriteComponentText(&first);
  EXPECT_NE(written.find("SubLabel = <"), std::string::npos) << written;
  TForm second(nullptr);
  ReadComponentText(written, &second);
  auto* read = dynamic_cast<TKWOLabeledEdit*>(second.FindComponent("Rate"));
  ASSERT_NE(read, nullptr);
  TKWOBoundLabel* l = read->EditLabel();
  EXPECT_EQ(l->Caption(), caption);
  EXPECT_FALSE(l->AutoSize());
  // Reading fills the label that the edit made for itself; a second label made by the reader would
  // have another owner.
  EXPECT_EQ(l->Owner(), read) << "read into the label the edit has";
  EXPECT_EQ(read->LabelPosition(), lpLeft);
  EXPECT_EQ(l->Left() + l->Width() + 6, 100) << "placed once loaded";
  EXPECT_EQ(l->Height(), 21);
  EXPECT_EQ(WriteComponentText(&second), written);

  // The rows cover a value that is no item, an unknown property inside the item, an item without
  // its end, an unknown position, and a SubLabel on the plain edit, which has none.
  for (const char* bad :
       {"TKWOLabeledEdit\r\n    SubLabel = 3", "TKWOLabeledEdit\r\n    SubLabel = <item Bogus = 1 end>",
        "TKWOLabeledEdit\r\n    SubLabel = <item Caption = 'x'>", "TKWOLabeledEdit\r\n    LabelPosition = lpInside",
        "TKWOEdit\r\n    SubLabel = <item Caption = 'x' end>"}) {
    TForm target(nullptr);
    EXPECT_THROW(
        ReadComponentText(std::string("object F: TForm\r\n  object E: ") + bad + "\r\n  end\r\nend\r\n", &target),
        EReadError)
        << bad;
    EXPECT_EQ(target.FindComponent("E"), nullptr) << bad;
  }
}

// ---- the edit's states: face controller and validator ----

// A validator whose level the test sets.
struct TLevelValidator : TKWOCustomValidator {
  using TKWOCustomValidator::TKWOCustomValidator;
  int Level = 0;

protected:
  // The text plays no part, so a test sets Level first and then assigns a text, which is what
  // makes the edit ask again.
  int PerformValidation(const AnsiString&) override { return Level; }
};

// A face controller with a back colour for some states.
TKWOFaceController* ColourController(TComponent* owner, std::initializer_list<std::pair<const char*, TColor>> states) {
  // Each pair becomes a colour object and a state entry that refers to it. The state is found by
  // its description, so the names passed in must be those the face controller knows.
  auto* fc = new TKWOFaceController(owner);
  for (const auto& [state, colour] : states) {
    // AddSettingObject returns the new object's index. The cast fits because the object was asked
    // for with the kind cfcColor.
    auto* object = static_cast<TKWOColorObject*>(fc->Objects()->Items(fc->AddSettingObject(cfcColor)));
    object->SetColor(colour);
    TKWOCFCStateObject* entry = fc->States()->Add();
    entry->setKind(KWOCFCGetStateByDescription(state));
    entry->Add(object, false);
  }
  return fc;
}

// A read-only and a modified edit show the face controller's colour of that state, and the rest
// colour again once the state is over.
TEST_F(EditTest, TheFaceControllerSeesReadOnlyAndModified) {
  auto* e = place(10, 10);
  e->SetFaceController(ColourController(form_, {{"ReadOnly", clRed}, {"Modified", clYellow}}));
  TKWOEdit* other = place(10, 60);  // holds the focus: a focused edit shows the focused state
  Show();
  other->SetFocus();
  Pump();
  const COLORREF window = ColorToRGB(clWindow);
  // The point lies in the empty part of the edit, so it shows the back colour and no text.
  EXPECT_EQ(WindowPixel(e, 100, 10), window);
  e->SetBoolean(1, true);
  // GetBackColor answers with the new state at once, while the pixel needs the repaint that Pump
  // brings.
  EXPECT_EQ(e->GetBackColor(), clRed);
  Pump();
  EXPECT_EQ(WindowPixel(e, 100, 10), RGB(255, 0, 0)) << "read-only";
  e->SetBoolean(1, false);
  Pump();
  EXPECT_EQ(WindowPixel(e, 100, 10), window);
  e->SetBoolean(2, true);
  Pump();
  EXPECT_EQ(WindowPixel(e, 100, 10), RGB(255, 255, 0)) << "modified";
}

// A text the validator refuses marks the edit invalid (the face controller's error colour); a text
// it passes ends that.
TEST_F(EditTest, AnErrorStateEndsWhenTheTextPasses) {
  auto* e = place(10, 10);
  auto* validator = new TLevelValidator(form_);
  e->SetValidator(validator);
  e->SetFaceController(ColourController(form_, {{"Error", clBlue}}));
  TKWOEdit* other = place(10, 60);
  Show();
  other->SetFocus();
  Pump();
  int errors = 0;
  // The levels are summed, so 4 means one report of level 4. It must still be 4 after the text
  // that passes, because passing reports nothing.
  e->OnValidationError = TKWOValidationErrorEvent::FromFunction([&](TObject*, int level) { errors += level; });
  validator->Level = 4;
  e->pSetText(UnicodeString(u"x"));
  EXPECT_TRUE(e->InvalidData());
  EXPECT_EQ(errors, 4);
  Pump();
  EXPECT_EQ(WindowPixel(e, 100, 10), RGB(0, 0, 255)) << "invalid data";
  validator->Level = 0;
  e->pSetText(UnicodeString(u"1"));
  EXPECT_FALSE(e->InvalidData()) << "the error state ends when the text passes";
  EXPECT_EQ(errors, 4);
  Pump();
  EXPECT_EQ(WindowPixel(e, 100, 10), ColorToRGB(clWindow));
}

TEST_F(EditTest, ValidatorFromFormData) {
  ReadComponentText(
      "object F: TForm\r\n  object V: TKWOValidationGroup\r\n  end\r\n  object E: TKWOEdit\r\n"
      "    Validator = V\r\n  end\r\nend\r\n",
      form_);
  auto* e = dynamic_cast<TKWOEdit*>(form_->FindComponent("E"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetValidator(), form_->FindComponent("V"));
  EXPECT_NE(WriteComponentText(form_).find("Validator = V"), std::string::npos);
  // The edit got its validator by name from the form data, and must let go of it when the
  // component is freed.
  delete form_->FindComponent("V");
  EXPECT_EQ(e->GetValidator(), nullptr);
}

// ---- focus and the selection, the caret's place ----

// How many pixels of the edit's window are in its selection colour.
int SelectionPixels(TKWOEdit* e) {
  // The colour is turned into a plain RGB value first, because a system colour would not equal any
  // pixel read from the window.
  const COLORREF selection = ColorToRGB(e->HighlightBack());
  int n = 0;
  for (int y = 0; y < e->Height(); ++y)
    for (int x = 0; x < e->Width(); ++x) n += WindowPixel(e, x, y) == selection;
  return n;
}

// With HideSelection the selection goes when the focus leaves and comes back with it; without, it
// stays. AutoSelect selects everything when the focus comes by the keyboard, not by a click.
TEST_F(EditTest, HideSelectionAndAutoSelectFollowTheFocus) {
  auto* e = place(10, 10, 200);
  auto* other = place(10, 60, 200);
  e->pSetText(UnicodeString(u"12345"));
  Show();
  e->SetFocus();
  Pump();
  // Integer 1 is the start of the selection and integer 2 its length: 2 and 3 select "234".
  e->SetInteger(1, 2);
  e->SetInteger(2, 3);
  e->Repaint();
  Pump();
  EXPECT_GT(SelectionPixels(e), 20);
  other->SetFocus();
  Pump();
  // Hiding changes just the drawing. After the focus returns, start and length are still 2 and 3.
  EXPECT_TRUE(e->SelectionHidden());
  EXPECT_EQ(SelectionPixels(e), 0);
  e->SetFocus();
  Pump();
  EXPECT_FALSE(e->SelectionHidden());
  EXPECT_GT(SelectionPixels(e), 20);  // the caret blinks over a part of it
  EXPECT_EQ(e->SelStart(), 2);
  EXPECT_EQ(e->SelLength(), 3);
  // Boolean 0 is HideSelection. With it off, the colour must stay visible while the other edit has
  // the focus.
  e->SetBoolean(0, false);
  other->SetFocus();
  Pump();
  EXPECT_FALSE(e->SelectionHidden());
  EXPECT_GT(SelectionPixels(e), 20) << "kept without HideSelection";

  // Boolean 4 is AutoSelect. The old selection is cleared as well, so the five selected characters
  // below can come from the Tab key alone.
  e->SetBoolean(4, true);
  e->SetInteger(2, 0);
  e->SetInteger(5, 1);
  // Real input goes where the display has it: the form in front (a display just started may
  // bring it there late), the focus in the other edit.
  const auto inFront = [this] {
    if (GetForegroundWindow() != form_->Handle()) SetForegroundWindow(form_->Handle());
    return GetForegroundWindow() == form_->Handle();
  };
  ASSERT_TRUE(PumpUntil([&] { return inFront() && GetFocus() == other->Handle(); }));
  // Tab from the other edit (the next in the tab order, round to the first).
  sendKeys({{VK_TAB, false}, {VK_TAB, true}});
  ASSERT_TRUE(PumpUntil([&] { return e->Focused(); }));
  Pump(20);
  EXPECT_EQ(e->SelLength(), 5) << "by the keyboard: all selected";
  other->SetFocus();
  Pump();
  e->SetInteger(2, 0);
  const TPoint at = e->ClientToScreen(TPoint(150, 8));
  // The click lands on the edit only once the display shows it there.
  ASSERT_TRUE(PumpUntil([&] {
    return inFront() && GetFocus() == other->Handle() && WindowFromPoint(POINT{at.x, at.y}) == e->Handle();
  }));
  INPUT click[3]{};
  for (INPUT& in : click) {
    in.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the screen. On a screen 1024 wide, x = 500
    // becomes 500 * 65535 / 1023 = 32030.
    in.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  }
  click[0].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  click[1].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  click[2].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  SendInput(3, click, sizeof(INPUT));
  // GetKeyState is negative while the button is down, so the wait ends after the release and not
  // in the middle of the click.
  ASSERT_TRUE(PumpUntil([&] { return e->Focused() && GetKeyState(VK_LBUTTON) >= 0; }));
  Pump(20);
  EXPECT_EQ(e->SelLength(), 0) << "by a click: nothing selected";
}

// The underline carets stand lower than the text's top: csUnder by the height of "Qp" less 3,
// csUnderBlock by that height less the caret's height and 2; the others at the top.
TEST_F(EditTest, UnderlineCaretsStandBelowTheText) {
  auto* e = place(10, 10, 200);
  Show();
  e->SetFocus();
  Pump();
  e->Canvas()->Font()->Assign(e->Font());
  const int qp = e->Canvas()->TextHeight("Qp");
  ASSERT_GT(qp, 5);
  // Word 1 is the caret's height. With a text height of 13 and a top of 7, csUnder stands at 7 +
  // 13 - 3 = 17 and csUnderBlock at 7 + 13 - 4 - 2 = 14.
  e->Caret()->SetWord(1, 4);
  for (const auto& [style, y] : {std::pair{csDefault, 7}, std::pair{csBlock, 7}, std::pair{csUnder, 7 + qp - 3},
                                 std::pair{csUnderBlock, 7 + qp - 4 - 2}}) {
    e->Caret()->SetStyle(style);
    e->SetKWOCaretPos(5, 7);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 5) << style;
    EXPECT_EQ(p.y, y) << style;
  }
}

// Themed, the text's room is the content rectangle of the edit element in the edit's state: a
// read-only edit asks for the read-only state, a disabled one (read-only or not) for the disabled.
TEST_F(FakeThemedControlsTest, EditContentRectangleInTheReadOnlyAndDisabledStates) {
  auto* e = new TKWOEdit(form_);
  e->SetParent(form_);
  e->SetBounds(10, 10, 120, 21);
  Show();
  ASSERT_TRUE(e->IsThemed());
  const struct {
    bool readOnly, enabled;
    TThemedEdit state;
  } cases[] = {{true, true, teEditTextReadOnly}, {true, false, teEditTextDisabled}, {false, false, teEditTextDisabled}};
  for (const auto& k : cases) {
    e->SetBoolean(1, k.readOnly);
    e->SetEnabled(k.enabled);
    // The calls caused by changing the state are dropped, so the last one in the record comes from
    // SetupRects below.
    Fake().Calls.clear();
    e->SetupRects();
    const auto calls = Fake().CallsOf("GetThemeBackgroundContentRect");
    ASSERT_FALSE(calls.empty()) << k.readOnly << k.enabled;
    const TThemedElementDetails expected = ThemedElementDetails(k.state);
    EXPECT_EQ(calls.back().Class, "edit");
    EXPECT_EQ(calls.back().Part, expected.Part);
    EXPECT_EQ(calls.back().State, expected.State) << k.readOnly << k.enabled;
  }
}

}  // namespace
