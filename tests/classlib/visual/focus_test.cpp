// Focus and keys: the tab order, DoEnter and DoExit in order, key events with KeyPreview,
// WM_GETDLGCODE, accelerators, shortcuts of menus and of the application.
#include "ControlsTestUtil.h"

#include "classlib/visual/Menus.h"

#include <gtest/gtest.h>

namespace {

// Posts a key to the focused window and handles it as the loop would.
void Key(WPARAM key, UINT msg = WM_KEYDOWN) {
  PostMessageW(GetFocus(), msg, key, 1);
  Pump();
}

// Holds keys down in the thread's key state (for the shift state of posted keys).
class HeldKeys {
public:
  explicit HeldKeys(std::initializer_list<int> keys) {
    GetKeyboardState(saved_);
    BYTE state[256];
    std::copy(std::begin(saved_), std::end(saved_), state);
    for (int k : keys) state[k] |= 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() { SetKeyboardState(saved_); }

private:
  BYTE saved_[256];
};

struct FocusForm {
  TEventLog log;
  TestForm form{400, 200};
  TTestEdit* e1;
  TTestBox* panel;
  TTestEdit* e2;
  TTestEdit* e3;
  TTestEdit* e4;
  FocusForm() {
    e1 = Place<TTestEdit>(form, "E1", Bounds(10, 10, 60, 20), &log);
    panel = Place<TTestBox>(form, "P", Bounds(10, 40, 200, 60), &log);
    e2 = Place<TTestEdit>(panel, "E2", Bounds(5, 5, 60, 20), &log);
    e3 = Place<TTestEdit>(panel, "E3", Bounds(70, 5, 60, 20), &log);
    e4 = Place<TTestEdit>(form, "E4", Bounds(10, 120, 60, 20), &log);
    form->Show();
    Pump();
  }
};

TEST(Focus, TabAndClickCallExitThenEnterOnEveryLevel) {
  FocusForm f;
  // The form's first tab stop got the focus when the form was activated.
  ASSERT_TRUE(f.e1->Focused());
  EXPECT_EQ(f.log.Joined(), "enter:E1");
  EXPECT_EQ(f.form->ActiveControl(), f.e1);
  const struct {
    std::function<void()> action;
    TWinControl* focused;
    const char* events;
  } steps[] = {
      {[] { Key(VK_TAB); }, f.e2, "exit:E1 enter:P enter:E2"},
      {[] { Key(VK_TAB); }, f.e3, "exit:E2 enter:E3"},
      {[] { Key(VK_TAB); }, f.e4, "exit:E3 exit:P enter:E4"},
      {[] { Key(VK_TAB); }, f.e1, "exit:E4 enter:E1"},  // round to the first
      {[&] { SendMessageW(f.form->Handle(), WM_NEXTDLGCTL, 1, 0); }, f.e4, "exit:E1 enter:E4"},  // back
      {[&] {
         SendMouse(f.e3, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
         SendMouse(f.e3, WM_LBUTTONUP, 5, 5);
       },
       f.e3, "exit:E4 enter:P enter:E3"},
      {[&] { f.e1->SetFocus(); }, f.e1, "exit:E3 exit:P enter:E1"},
  };
  int n = 0;
  for (const auto& step : steps) {
    f.log.Clear();
    step.action();
    EXPECT_TRUE(step.focused->Focused()) << "step " << n;
    EXPECT_EQ(f.form->ActiveControl(), step.focused) << "step " << n;
    EXPECT_EQ(f.log.Joined(), step.events) << "step " << n;
    ++n;
  }
  // Tab skips what cannot take the focus, and TabOrder reorders.
  f.e2->SetEnabled(false);
  f.e4->SetTabOrder(0);
  EXPECT_EQ(f.e4->TabOrder(), 0);
  EXPECT_EQ(f.form->FindNextControl(f.e1, true, true, false), f.e3);
  EXPECT_EQ(f.form->FindNextControl(f.e3, true, true, false), f.e4);
  EXPECT_EQ(f.form->FindNextControl(f.e3, false, true, false), f.e1);
}

TEST(Focus, AnOnExitHandlerMayKeepTheFocus) {
  FocusForm f;
  bool valid = false;
  f.e1->OnExit = TNotifyEvent::FromFunction([&](TObject*) {
    if (!valid) f.e1->SetFocus();
  });
  f.log.Clear();
  Key(VK_TAB);
  EXPECT_TRUE(f.e1->Focused());
  EXPECT_EQ(f.form->ActiveControl(), f.e1);
  EXPECT_EQ(f.log.Joined(), "exit:E1");
  valid = true;
  f.log.Clear();
  Key(VK_TAB);
  EXPECT_TRUE(f.e2->Focused());
  EXPECT_EQ(f.log.Joined(), "exit:E1 enter:P enter:E2");
}

TEST(Focus, InvisibleOrDisabledControlsCannotTakeTheFocus) {
  FocusForm f;
  f.e3->SetVisible(false);
  EXPECT_FALSE(f.e3->CanFocus());
  EXPECT_THROW(f.e3->SetFocus(), EInvalidOperation);
  f.e3->SetVisible(true);
  f.panel->SetEnabled(false);
  EXPECT_FALSE(f.e3->CanFocus());
  f.panel->SetEnabled(true);
  EXPECT_TRUE(f.e3->CanFocus());
  // A form not shown keeps its active control for when it is.
  TestForm other;
  auto* edit = Place<TTestEdit>(other, "Edit", Bounds(0, 40, 50, 20));
  Place<TTestEdit>(other, "First", Bounds(0, 0, 50, 20));
  other->SetActiveControl(edit);
  other->Show();
  Pump();
  EXPECT_TRUE(edit->Focused());
}

TEST(Focus, KeyEventsGoToTheFormFirstWithKeyPreview) {
  FocusForm f;
  std::vector<std::string> events;
  f.form->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, std::uint16_t& key, TShiftState) {
    events.push_back("form:" + std::to_string(key));
    if (key == 'X') key = 0;
  });
  f.e1->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, std::uint16_t& key, TShiftState shift) {
    events.push_back("edit:" + std::to_string(key) + (shift.Contains(ssCtrl) ? "+ctrl" : ""));
  });
  f.e1->OnKeyPress = TKeyPressEvent::FromFunction([&](TObject*, char& key) {
    if (key == 'a') key = 'b';
    if (key == '#') key = 0;
  });
  SendMessageW(f.e1->Handle(), WM_KEYDOWN, 'Y', 1);
  EXPECT_EQ(events, std::vector<std::string>{"edit:89"});  // without KeyPreview the form sees nothing
  f.form->SetKeyPreview(true);
  events.clear();
  SendMessageW(f.e1->Handle(), WM_KEYDOWN, 'Y', 1);
  SendMessageW(f.e1->Handle(), WM_KEYDOWN, 'X', 1);  // the form takes it
  {
    HeldKeys ctrl{VK_CONTROL};
    SendMessageW(f.e1->Handle(), WM_KEYDOWN, 'Z', 1);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"form:89", "edit:89", "form:88", "form:90", "edit:90+ctrl"}));
  // Characters: changed, dropped, and one outside Windows-1251 passes as it is.
  for (wchar_t c : {L'a', L'#', L'\u0416', L'\u20AC', L'\u4E2D'}) SendMessageW(f.e1->Handle(), WM_CHAR, c, 1);
  EXPECT_EQ(f.e1->WideText(), UnicodeString(u8"bЖ€中"));
}

TEST(Focus, ArrowsMoveTheFocusUnlessTheControlAsksForThem) {
  TEventLog log;
  TestForm form;
  auto* a = Place<TTestBox>(form, "A", Bounds(0, 0, 30, 20), &log);
  auto* b = Place<TTestBox>(form, "B", Bounds(40, 0, 30, 20), &log);
  a->SetTabStop(true);
  b->SetTabStop(true);
  form->Show();
  Pump();
  a->SetFocus();
  Key(VK_RIGHT);
  EXPECT_TRUE(b->Focused());
  Key(VK_LEFT);
  EXPECT_TRUE(a->Focused());
  a->DlgCode = DLGC_WANTARROWS;
  Key(VK_RIGHT);
  EXPECT_TRUE(a->Focused());
  // Tab too stays with a control that asks for it.
  a->DlgCode = DLGC_WANTTAB;
  Key(VK_TAB);
  EXPECT_TRUE(a->Focused());
  // A press on another control tells the active one to cancel what it has open.
  a->RecordMessages = true;
  SendMouse(a, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
  SendMouse(a, WM_LBUTTONUP, 2, 2);
  EXPECT_EQ(std::count(a->Messages.begin(), a->Messages.end(), CM_CANCELMODE), 0);
  SendMouse(b, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
  SendMouse(b, WM_LBUTTONUP, 2, 2);
  EXPECT_EQ(std::count(a->Messages.begin(), a->Messages.end(), CM_CANCELMODE), 1);
}

TEST(Focus, AcceleratorsAndShortcuts) {
  FocusForm f;
  auto* label = Place<TTestDot>(f.panel, "Label", Bounds(150, 40, 10, 10), &f.log);
  label->SetCaption(u8"&Сохранить");
  f.e4->SetFocus();
  Pump();
  // Alt+С (WM_SYSCHAR) is offered to the controls; an edit keeps plain characters.
  f.log.Clear();
  SendMessageW(f.e4->Handle(), WM_SYSCHAR, L'\u0441', 1 << 29);
  EXPECT_EQ(f.log.Joined(), "accel:Label");
  f.log.Clear();
  SendMessageW(f.e4->Handle(), WM_CHAR, L'\u0441', 1);
  EXPECT_EQ(f.log.Joined(), "");
  EXPECT_EQ(f.e4->WideText(), UnicodeString(u8"с"));
  // A control that does not want characters passes them on as accelerators.
  f.panel->SetTabStop(true);
  f.panel->SetFocus();
  f.log.Clear();
  Key(L'\u0421', WM_CHAR);
  EXPECT_EQ(f.log.Joined(), "accel:Label");
  EXPECT_FALSE(IsAccel(L'x', u8"&&x"));
  EXPECT_TRUE(IsAccel(L's', "&Save"));
  EXPECT_TRUE(IsAccel(L'a', "Save &as"));

  // Shortcuts of the form's pop-up menu work though it never shows (AutoPopup off).
  auto* menu = new TPopupMenu(f.form);
  menu->SetAutoPopup(false);
  f.form->SetPopupMenu(menu);
  auto* quit = new TMenuItem(f.form);
  quit->SetCaption(u8"Выход");
  quit->SetShortCut(ShortCut('Q', TShiftState{ssCtrl}));
  menu->Items()->Add(quit);
  auto* off = new TMenuItem(f.form);
  off->SetShortCut(ShortCut('R', TShiftState{ssCtrl}));
  off->SetEnabled(false);
  menu->Items()->Add(off);
  auto* hidden = new TMenuItem(f.form);
  hidden->SetShortCut(ShortCut('H', TShiftState{ssCtrl}));
  hidden->SetVisible(false);
  menu->Items()->Add(hidden);
  int quits = 0, offs = 0;
  quit->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++quits; });
  off->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++offs; });
  hidden->OnClick = off->OnClick;
  f.e2->SetFocus();
  {
    HeldKeys ctrl{VK_CONTROL};
    Key('Q');
    Key('R');
    Key('H');
  }
  Key('Q');  // without Ctrl: no shortcut
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(offs, 0);

  // The application's OnShortCut sees every key first.
  std::vector<int> seen;
  Application->OnShortCut = TShortCutEvent::FromFunction([&](TWMKey& key, bool& handled) {
    seen.push_back(key.CharCode);
    handled = key.CharCode == VK_TAB;
  });
  Key(VK_TAB);
  Key(VK_ESCAPE);
  Application->OnShortCut = nullptr;
  EXPECT_EQ(seen, (std::vector<int>{VK_TAB, VK_ESCAPE}));
  EXPECT_TRUE(f.e2->Focused());  // Tab was taken by the handler
}

}  // namespace
