// Message boxes, message dialogs, pop-up menus and modal forms: answered through the modal hook,
// and the real ones answered by a timer.
#include "ControlsTestUtil.h"

#include "classlib/visual/Dialogs.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/StdCtrls.h"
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
  // Nothing escapes into the system's code, not even a failure to show the error.
  box->OnClick = TNotifyEvent::FromFunction([](TObject*) { throw EInvalidOperation("first"); });
  script.AnswerWith([](TModalRequest&) -> int { throw EOutOfResources("no box"); });
  SendMouse(box, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  EXPECT_EQ(SendMouse(box, WM_LBUTTONUP, 5, 5), 0);
  EXPECT_EQ(script.Pending(), 0);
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

// ---- the message dialog as a form ----

template <class T>
std::vector<T*> ComponentsOf(TComponent* owner) {
  std::vector<T*> found;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<T*>(owner->Components(i))) found.push_back(c);
  return found;
}

TEST(Dialogs, AMessageDialogHoldsItsIconTextAndButtons) {
  std::unique_ptr<TForm> dialog(
      CreateMessageDialog(u8"Заменить файл?", mtConfirmation, TMsgDlgButtons{mbAll, mbCancel, mbYes, mbNo}));
  EXPECT_EQ(dialog->Caption(), AnsiString(u8"Подтверждение"));
  EXPECT_EQ(dialog->BorderStyle(), bsDialog);
  const auto images = ComponentsOf<TImage>(dialog.get());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_FALSE(images[0]->Picture()->Graphic()->Empty());
  const auto labels = ComponentsOf<TLabel>(dialog.get());
  ASSERT_EQ(labels.size(), 1u);
  TLabel* label = labels[0];
  EXPECT_EQ(label->Caption(), AnsiString(u8"Заменить файл?"));
  EXPECT_TRUE(label->AutoSize());
  EXPECT_TRUE(label->WordWrap());
  EXPECT_GE(label->Left(), images[0]->Left() + images[0]->Width());
  // The buttons in the set's order, below the text, inside the form.
  const auto buttons = ComponentsOf<TButton>(dialog.get());
  const struct {
    const char* name;
    TModalResult result;
    bool isDefault, isCancel;
  } expected[] = {{"Yes", mrYes, true, false},
                  {"No", mrNo, false, false},
                  {"Cancel", mrCancel, false, true},
                  {"All", mrAll, false, false}};
  ASSERT_EQ(buttons.size(), std::size(expected));
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->Name(), AnsiString(expected[i].name));
    EXPECT_EQ(buttons[i]->ModalResult(), expected[i].result) << i;
    EXPECT_EQ(buttons[i]->Default(), expected[i].isDefault) << i;
    EXPECT_EQ(buttons[i]->Cancel(), expected[i].isCancel) << i;
    EXPECT_GE(buttons[i]->Top(), label->Top() + label->Height());
    EXPECT_LE(buttons[i]->Left() + buttons[i]->Width(), dialog->ClientWidth());
    EXPECT_LE(buttons[i]->Top() + buttons[i]->Height(), dialog->ClientHeight());
  }
  EXPECT_EQ(dialog->ActiveControl(), buttons[0]);
  // A custom message: no icon, the application's title; OK alone is pressed by Esc too.
  Application->SetTitle(u8"Тест");
  dialog.reset(CreateMessageDialog("&x", mtCustom, TMsgDlgButtons{mbOK}));
  EXPECT_EQ(dialog->Caption(), AnsiString(u8"Тест"));
  EXPECT_TRUE(ComponentsOf<TImage>(dialog.get()).empty());
  EXPECT_TRUE(ComponentsOf<TButton>(dialog.get())[0]->Cancel());
  EXPECT_FALSE(ComponentsOf<TLabel>(dialog.get())[0]->ShowAccelChar());  // the text as it stands
}

// What a program does to report an error: a larger font on a coloured ground, the text wrapped
// in a wider dialog, its own caption on the one button, the button below the text.
TForm* ErrorDialog(const AnsiString& text) {
  TForm* dialog = CreateMessageDialog(text, mtError, TMsgDlgButtons{mbOK});
  dialog->SetCaption(u8"Сообщение");
  const int width0 = dialog->Width();
  dialog->SetWidth(570);
  dialog->SetHeight(600);
  dialog->Font()->SetSize(12);
  dialog->Font()->SetColor(clWhite);
  dialog->SetColor(static_cast<TColor>(0x2080FF));
  TLabel* label = ComponentsOf<TLabel>(dialog)[0];
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetWidth(label->Width() + 570 - width0);
  label->SetAutoSize(true);
  TButton* button = ComponentsOf<TButton>(dialog)[0];
  button->SetCaption(u8"Принято");
  const int width = std::max(dialog->Canvas()->TextWidth(button->Caption()) + 20, 100);
  button->SetBounds((570 - width) / 2, label->Top() + label->Height() + 10, width, button->Height());
  dialog->SetHeight(GetSystemMetrics(SM_CYCAPTION) + button->Top() + button->Height() +
                    2 * GetSystemMetrics(SM_CYDLGFRAME) + 10);
  return dialog;
}

TEST(Dialogs, AMessageDialogRestyledByTheProgramThroughTheHook) {
  AnsiString text;
  for (int i = 0; i < 12; ++i) text += u8"Не могу получить данные с модуля! ";
  std::unique_ptr<TForm> dialog(ErrorDialog(text));
  TLabel* label = ComponentsOf<TLabel>(dialog.get())[0];
  TButton* button = ComponentsOf<TButton>(dialog.get())[0];
  EXPECT_EQ(dialog->Canvas()->Font()->Size(), 12);  // the canvas measures in the form's font
  EXPECT_EQ(label->Font()->Size(), 12);  // the dialog's font, white
  EXPECT_EQ(label->Font()->Color(), clWhite);
  EXPECT_EQ(label->Color(), static_cast<TColor>(0x2080FF));
  EXPECT_GE(label->Height(), 3 * dialog->Canvas()->TextHeight("Ag"));  // wrapped over lines
  EXPECT_LE(label->Left() + label->Width(), dialog->ClientWidth());
  EXPECT_EQ(button->Top(), label->Top() + label->Height() + 10);
  EXPECT_EQ(button->Width(), std::max(dialog->Canvas()->TextWidth(AnsiString(u8"Принято")) + 20, 100));
  TModalScript script;
  script.AnswerWith([&](TModalRequest& request) {
    EXPECT_EQ(request.Kind, TModalKind::Form);
    EXPECT_EQ(request.Source, dialog.get());
    EXPECT_EQ(request.Caption, AnsiString(u8"Сообщение"));
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);  // pressed for real
    return 0;
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(script.Pending(), 0);
}

TEST(Dialogs, AMessageDialogAnsweredByKeys) {
  // Enter presses the first button; Esc the last No.
  for (const auto& [key, result] : {std::pair{VK_RETURN, mrYes}, std::pair{VK_ESCAPE, mrNo}}) {
    std::unique_ptr<TForm> dialog(CreateMessageDialog(u8"Продолжить?", mtWarning, TMsgDlgButtons{mbYes, mbNo}));
    Later press([&, key = key] {
      if (GetActiveWindow() != dialog->Handle()) return false;
      PostMessageW(GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
      return true;
    });
    EXPECT_EQ(dialog->ShowModal(), result);
  }
  // The program's error dialog: Esc closes it.
  std::unique_ptr<TForm> dialog(ErrorDialog(u8"Ошибка"));
  Later escape([&] {
    if (GetActiveWindow() != dialog->Handle()) return false;
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    return true;
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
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
    // A form the script has no answer for is cancelled and recorded, not left waiting.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(script.Shown().size(), 2u);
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

TEST(Dialogs, AnExceptionOfAMouseEnterHandlerLeavesTheModalLoopRunning) {
  TestForm dialog(200, 100);
  auto* dot = Place<TTestDot>(dialog, "Dot", Bounds(150, 40, 10, 10));
  dot->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
    if (m.Msg == CM_MOUSEENTER) throw EInvalidOperation("enter");
    dot->WndProc(m);
  });
  std::vector<std::string> caught;
  Application->OnException =
      TExceptionEvent::FromFunction([&](TObject*, Exception* e) { caught.push_back(e->Message().c_str()); });
  // The mouse rests over the form; the windowless dot comes under it, which the loop sees as it
  // idles; the loop goes on after the error.
  int step = 0;
  Later steps([&] {
    if (!IsWindowVisible(dialog->Handle())) return false;
    if (step++ == 0) {
      const TPoint at = dialog->ClientToScreen(TPoint(10, 10));
      SetCursorPos(at.x, at.y);
      return false;
    }
    if (step == 5) dot->SetBounds(5, 5, 20, 20);
    if (caught.empty()) return step > 100;
    dialog->SetModalResult(mrOk);
    return true;
  });
  const TModalResult result = dialog->ShowModal();
  Application->OnException = nullptr;
  dot->ResetWindowProc();
  SetCursorPos(0, 0);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(caught, std::vector<std::string>{"enter"});
}

TEST(Dialogs, AModalFormReleasedWhileShownEndsItsLoopBeforeItGoes) {
  static bool freed;
  struct TReleased : TForm {
    TReleased() : TForm(nullptr) { freed = false; }
    ~TReleased() override { freed = true; }
  };
  auto* dialog = new TReleased;
  dialog->SetBounds(60, 60, 200, 100);
  Later release([&] {
    dialog->Release();
    return true;
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_FALSE(freed);  // ShowModal's caller still has the form
  Pump();
  EXPECT_TRUE(freed);
}

}  // namespace
