// Message boxes, message dialogs, pop-up menus and modal forms: answered through the modal hook,
// and the real ones answered by a timer.
#include "ControlsTestUtil.h"

#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/Timers.h"

#include <gtest/gtest.h>

namespace {

// Runs action on the user-interface thread once the modal loop about to start runs.
class Later {
public:
  explicit Later(std::function<bool()> action, int intervalMs = 20) : timer_(nullptr), action_(std::move(action)) {
    timer_.SetInterval(intervalMs);
    timer_.OnTimer = TNotifyEvent::FromFunction([this](TObject*) {
      if (action_()) timer_.SetEnabled(false);
    });
  }

private:
  TTimer timer_;
  std::function<bool()> action_;
};

// The button of the active dialog whose text is text (an ID of the system's message box, or our
// dialog's caption), clicked.
bool ClickButton(const wchar_t* text) {
  HWND dialog = GetActiveWindow();
  if (!dialog) return false;
  struct Find {
    const wchar_t* text;
    HWND found;
  } find{text, nullptr};
  EnumChildWindows(
      dialog,
      [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        wchar_t buffer[64];
        GetWindowTextW(w, buffer, 64);
        if (wcscmp(buffer, f->text) == 0) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  if (!find.found) return false;
  SendMessageW(find.found, BM_CLICK, 0, 0);
  return true;
}

TEST(Dialogs, MessageBoxesGoThroughTheHook) {
  Application->SetTitle(u8"Тест");
  TModalScript script;
  script.Answer(IDNO);
  script.Answer(mrAll);
  EXPECT_EQ(Application->MessageBox(u8"Сохранить?", u8"Вопрос", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageDlg(u8"Заменить?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll}), mrAll);
  ShowMessage(u8"Готово");  // no answer left: cancelled
  ASSERT_EQ(script.Shown().size(), 3u);
  const TModalRequest& box = script.Shown()[0];
  EXPECT_EQ(box.Kind, TModalKind::MessageBox);
  EXPECT_EQ(box.Caption, AnsiString(u8"Вопрос"));
  EXPECT_EQ(box.Text, AnsiString(u8"Сохранить?"));
  EXPECT_EQ(box.Flags, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
  const TModalRequest& dialog = script.Shown()[1];
  EXPECT_EQ(dialog.Kind, TModalKind::MessageDialog);
  EXPECT_EQ(dialog.DlgType, mtConfirmation);
  EXPECT_EQ(dialog.Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll}));
  EXPECT_EQ(script.Shown()[2].Caption, AnsiString(u8"Тест"));
  EXPECT_EQ(script.Shown()[2].Buttons, TMsgDlgButtons{mbOK});
}

TEST(Dialogs, AnExceptionWithoutOnExceptionIsShownAndTheLoopGoesOn) {
  TModalScript script;
  TestForm form;
  auto* box = Place<TTestBox>(form, "Box", Bounds(0, 0, 50, 20));
  box->OnClick = TNotifyEvent::FromFunction([](TObject*) { throw EInvalidOperation(u8"Ошибка обработчика"); });
  form->Show();
  Pump();
  PostMessageW(box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PostMessageW(box->Handle(), WM_USER, 0, 0);
  Pump();
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text, AnsiString(u8"Ошибка обработчика."));
  EXPECT_TRUE(script.Shown()[0].Flags & MB_ICONSTOP);
  // EAbort is silent.
  box->OnClick = TNotifyEvent::FromFunction([](TObject*) { Abort(); });
  SendMouse(box, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  SendMouse(box, WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(script.Shown().size(), 1u);
}

TEST(Dialogs, RealMessageBoxAndDialogAnsweredByATimer) {
  Later yes([] { return ClickButton(L"Да") || ClickButton(L"&Yes") || ClickButton(L"&Да"); });
  EXPECT_EQ(Application->MessageBox(u8"Настоящий вопрос", u8"Вопрос", MB_YESNO), IDYES);
  // A set of buttons no message box has: the class library's own dialog.
  Later all([] { return ClickButton(L"&\u0412\u0441\u0435"); });
  EXPECT_EQ(MessageDlg(u8"Заменить «a»?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll}), mrAll);
  Later escape([] {
    HWND dialog = GetActiveWindow();
    if (!dialog || !TWinControl::FindControl(dialog)) return false;
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    return true;
  });
  EXPECT_EQ(MessageDlg(u8"Выбор", mtWarning, TMsgDlgButtons{mbYesToAll, mbNoToAll, mbCancel}), mrCancel);
}

TEST(Dialogs, PopupMenusThroughTheHookAndForReal) {
  TestForm form;
  auto* panel = Place<TTestBox>(form, "Panel", Bounds(0, 0, 200, 100));
  auto* dot = Place<TTestDot>(panel, "Dot", Bounds(10, 10, 20, 20));
  auto* menu = new TPopupMenu(form);
  auto* first = new TMenuItem(form);
  first->SetCaption(u8"&Первый");
  menu->Items()->Add(first);
  auto* sub = new TMenuItem(form);
  sub->SetCaption(u8"Ещё");
  menu->Items()->Add(sub);
  auto* nested = new TMenuItem(form);
  nested->SetCaption(u8"Вложенный");
  sub->Add(nested);
  std::vector<std::string> events;
  menu->OnPopup = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("popup"); });
  first->OnClick = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("first"); });
  nested->OnClick = TNotifyEvent::FromFunction([&](TObject*) { events.push_back("nested"); });
  dot->SetPopupMenu(menu);
  form->Show();
  Pump();
  {
    TModalScript script;
    script.ChooseMenuItem(nested);
    // A right click over the windowless child: the window's WM_CONTEXTMENU finds it.
    const TPoint at = panel->ClientToScreen(TPoint(15, 15));
    SendMouse(panel, WM_RBUTTONDOWN, 15, 15, MK_RBUTTON);
    SendMouse(panel, WM_RBUTTONUP, 15, 15);
    Pump();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Kind, TModalKind::PopupMenu);
    EXPECT_EQ(script.Shown()[0].Source, menu);
    EXPECT_EQ(script.Shown()[0].Point, at);
    EXPECT_EQ(menu->PopupComponent(), dot);
    EXPECT_EQ(events, (std::vector<std::string>{"popup", "nested"}));
    // Nothing over the panel itself (no menu of its own), and AutoPopup off shows nothing.
    SendMessageW(panel->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel->Handle()),
                 MAKELPARAM(panel->ClientToScreen(TPoint(150, 80)).x, panel->ClientToScreen(TPoint(150, 80)).y));
    menu->SetAutoPopup(false);
    SendMouse(panel, WM_RBUTTONUP, 15, 15);
    Pump();
    EXPECT_EQ(script.Shown().size(), 1u);
    menu->SetAutoPopup(true);
  }
  // The real menu, chosen with the keyboard (first item) by a timer.
  events.clear();
  Later choose([] {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return false;
    keybd_event(VK_DOWN, 0, 0, 0);
    keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    return true;
  });
  menu->Popup(100, 100);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"popup", "first"}));
}

TEST(Dialogs, ShowModalEndsWithTheModalResult) {
  TestForm owner;
  owner->Show();
  Pump();
  TestForm dialog(200, 100);
  auto* box = Place<TTestBox>(dialog, "Box", Bounds(0, 0, 20, 20));
  {
    TModalScript script;
    script.AnswerWith([&](TModalRequest& request) {
      // Shown, with its controls, when the hook is asked.
      EXPECT_EQ(request.Source, dialog.form);
      EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
      EXPECT_TRUE(box->Showing());
      EXPECT_FALSE(IsWindowEnabled(owner->Handle()));
      return mrOk;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
  }
  EXPECT_FALSE(dialog->Visible());
  EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
  // Close sets mrCancel; OnCloseQuery can refuse; a visible form cannot be modal.
  int asked = 0;
  dialog->OnCloseQuery = TCloseQueryEvent::FromFunction([&](TObject*, bool& canClose) { canClose = ++asked > 1; });
  Later close([&] {
    dialog->Close();
    return asked > 1;
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
  dialog->Show();
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
}

}  // namespace
