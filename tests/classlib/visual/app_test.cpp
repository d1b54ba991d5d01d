// A small program's form run by the application's loop (Run), driven like a user would: clicks,
// typing, Tab, a hint, the pop-up menu, a message box from the menu, then closing, which ends the
// loop. Its own program: closing the main form ends the application.
#include "ControlsTestUtil.h"

#include "classlib/visual/Menus.h"
#include "classlib/visual/Timers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TExampleForm : public TForm {
public:
  explicit TExampleForm(TComponent* owner) : TForm(owner) {
    SetBounds(100, 100, 360, 200);
    SetCaption(u8"Пример");
    SetPosition(poScreenCenter);
    Name = Place<TTestEdit>(this, "NameEdit", Bounds(10, 10, 120, 22), &Log);
    Value = Place<TTestEdit>(this, "ValueEdit", Bounds(10, 40, 120, 22), &Log);
    Button = Place<TTestBox>(this, "Button", Bounds(150, 10, 100, 40), &Log);
    Button->SetHint(u8"Нажмите");
    Button->SetShowHint(true);
    Button->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++Clicks; });
    Menu = new TPopupMenu(this);
    auto* say = new TMenuItem(this);
    say->SetCaption(u8"&Сообщение");
    say->OnClick = TNotifyEvent::FromFunction([this](TObject*) {
      Answer = Application->MessageBox(u8"Сообщение из меню", u8"Пример", MB_OKCANCEL);
    });
    Menu->Items()->Add(say);
    Button->SetPopupMenu(Menu);
    OnClose = TCloseEvent::FromFunction([this](TObject*, TCloseAction&) { Log.Add("close"); });
  }
  TEventLog Log;
  TTestEdit* Name;
  TTestEdit* Value;
  TTestBox* Button;
  TPopupMenu* Menu;
  int Clicks = 0;
  int Answer = 0;
};

void Type(const wchar_t* text) {
  for (const wchar_t* c = text; *c; ++c) SendChar(*c);
}

// Moves the real mouse (the application tracks it when idle).
void MoveMouse(TPoint screen) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

void Press(WORD key) {
  keybd_event(static_cast<BYTE>(key), 0, 0, 0);
  keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
}

TEST(Application, AnExampleFormRunsUntilItIsClosed) {
  SetCursorPos(0, 0);
  Application->Initialize();
  Application->SetTitle(u8"Пример");
  Application->SetHintPause(20);

  TExampleForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  THintWindow* hint = nullptr;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* h = dynamic_cast<THintWindow*>(Application->Components(i))) hint = h;
  ASSERT_NE(hint, nullptr);

  // The script: each step runs on a timer tick (inside whatever modal loop runs) until it is done.
  bool hintShown = false;
  UnicodeString typed;
  std::vector<std::function<bool()>> steps = {
      [&] { return form->Showing() && form->Name->Focused(); },
      [&] {
        Type(L"Ж1");
        return true;
      },
      [&] {
        typed = form->Name->WideText();
        Press(VK_TAB);
        return true;
      },
      [&] { return form->Value->Focused(); },
      [&] {
        SendMouse(form->Button, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
        SendMouse(form->Button, WM_LBUTTONUP, 10, 10);
        MoveMouse(form->Button->ClientToScreen(TPoint(12, 12)));
        return true;
      },
      [&] { return hintShown = hint->HintVisible(); },
      [&] {
        const TPoint at = form->Button->ClientToScreen(TPoint(20, 20));
        PostMessageW(form->Button->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Button->Handle()),
                     MAKELPARAM(at.x, at.y));
        return true;
      },
      [&] {  // in the menu's loop
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return false;
        Press(VK_DOWN);
        Press(VK_RETURN);
        return true;
      },
      [&] {  // in the message box's loop, opened by the menu item
        HWND box = FindWindowW(L"#32770", L"\u041f\u0440\u0438\u043c\u0435\u0440");
        if (!box) return false;
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        return true;
      },
      [&] { return form->Answer != 0; },
      [&] {
        form->Close();
        return true;
      },
  };
  std::size_t step = 0;
  const DWORD start = GetTickCount();
  TTimer script(nullptr);
  script.SetInterval(30);
  script.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
    if (GetTickCount() - start > 15000) {  // a step that never comes: give up
      Application->Terminate();
      return;
    }
    if (step < steps.size() && steps[step]()) ++step;
  });
  Application->Run();
  script.SetEnabled(false);

  EXPECT_EQ(step, steps.size());
  EXPECT_EQ(typed, UnicodeString(u8"Ж1"));
  EXPECT_EQ(form->Clicks, 1);
  EXPECT_TRUE(hintShown);
  EXPECT_EQ(hint->Caption(), AnsiString(u8"Нажмите"));
  EXPECT_EQ(form->Answer, IDOK);
  EXPECT_EQ(form->Log.Joined(), "enter:NameEdit exit:NameEdit enter:ValueEdit enter:Button close");
  EXPECT_TRUE(Application->Terminated());
  form->Free();
  Application->ProcessMessages();
  EXPECT_EQ(Application->MainForm(), nullptr);

  // Such a form, shown with its hint and menu and freed again, leaves nothing behind.
  const int windows = CountThreadWindows(), gdi = CountGdiObjects();
  auto* again = new TExampleForm(nullptr);
  again->Show();
  Pump();
  again->Menu->Handle();
  Application->ActivateHint(again->Button->ClientToScreen(TPoint(5, 5)));
  EXPECT_TRUE(hint->HintVisible());
  again->Free();
  Pump();
  EXPECT_FALSE(hint->HintVisible());
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
}

}  // namespace
