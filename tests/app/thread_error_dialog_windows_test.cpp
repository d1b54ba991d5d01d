// The thread error dialog shown for real and answered through the modal hook: its caption, text,
// colours, the "Принято" button, width 570 and the geometry formulas, centring over the main
// window, Esc closing it without reaching the window (whose short-cut handler is cleared while it
// shows); and a measurement thread's fault reported in it from inside Synchronize.
#include <gtest/gtest.h>

#include <memory>

#include "app/MainFormRules.h"
#include "app/MainThread.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/StdCtrls.h"
#include "tests/app/RecordingView.h"
#include "tests/app/SimDevice.h"

namespace {

// A main window to centre over, shown.
std::unique_ptr<TForm> MainWindow() {
  auto form = std::make_unique<TForm>(Application);
  form->SetBounds(90, 70, 900, 640);
  form->Show();
  Application->ProcessMessages();
  return form;
}

}  // namespace

TEST(ThreadErrorDialogWindowsTest, TheDialogItsGeometryAndEsc) {
  const std::unique_ptr<TForm> main = MainWindow();
  int windowEscapes = 0;
  Application->OnShortCut = TShortCutEvent::FromFunction([&](TWMKey& key, bool&) {
    if (key.CharCode == VK_ESCAPE) ++windowEscapes;
  });
  AnsiString text;
  for (int i = 0; i < 10; ++i) text += "Не могу получить данные с модуля! "_a;
  const TThreadDialogRequest request = ThreadErrorRequest(MainThreadCaption, text);

  TModalScript script;
  bool shortCutCleared = false;
  script.AnswerWith([&](TModalRequest& shown) {
    EXPECT_EQ(shown.Kind, TModalKind::Form);
    auto* dialog = dynamic_cast<TForm*>(shown.Source);
    if (dialog == nullptr) return static_cast<int>(mrAbort);
    EXPECT_EQ(dialog->Caption(), AnsiString(MainThreadCaption));
    EXPECT_EQ(dialog->Width(), 570);
    EXPECT_EQ(dialog->Font()->Size(), 12);
    EXPECT_EQ(dialog->Font()->Color(), static_cast<TColor>(0xFFFFFF));
    EXPECT_EQ(dialog->Color(), static_cast<TColor>(0x2080FF));
    std::vector<TLabel*> labels;
    std::vector<TButton*> buttons;
    for (int i = 0; i < dialog->ControlCount(); ++i) {
      if (auto* l = dynamic_cast<TLabel*>(dialog->Controls(i))) labels.push_back(l);
      if (auto* b = dynamic_cast<TButton*>(dialog->Controls(i))) buttons.push_back(b);
    }
    EXPECT_EQ(labels.size(), 1u);
    EXPECT_EQ(buttons.size(), 1u);
    if (labels.size() != 1 || buttons.size() != 1) return static_cast<int>(mrAbort);
    const TLabel* label = labels[0];
    const TButton* button = buttons[0];
    EXPECT_EQ(label->Caption(), text);
    EXPECT_TRUE(label->WordWrap());
    EXPECT_GE(label->Height(), 2 * dialog->Canvas()->TextHeight("Ag"));  // wrapped over lines
    EXPECT_LE(label->Left() + label->Width(), dialog->ClientWidth());
    EXPECT_EQ(button->Caption(), "Принято"_a);
    const int width = std::max(dialog->Canvas()->TextWidth("Принято"_a) + 20, 100);
    EXPECT_EQ(button->Width(), width);
    EXPECT_EQ(button->Left(), (570 - width) / 2);
    EXPECT_EQ(button->Top(), label->Top() + label->Height() + 10);
    EXPECT_EQ(dialog->Height(), GetSystemMetrics(SM_CYCAPTION) + button->Top() + button->Height() +
                                    2 * GetSystemMetrics(SM_CYDLGFRAME) + 10);
    const TPoint centre = CentreOver(main->BoundsRect(), TSize(dialog->Width(), dialog->Height()));
    EXPECT_EQ(dialog->Left(), centre.x);
    EXPECT_EQ(dialog->Top(), centre.y);
    shortCutCleared = !Application->OnShortCut;
    // Esc in the dialog: the dialog closes, the window never hears of it.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    return 0;
  });
  EXPECT_EQ(BuildMessageDialog(request, main.get()), mrOk);
  EXPECT_EQ(script.Pending(), 0);
  EXPECT_TRUE(shortCutCleared);
  EXPECT_EQ(windowEscapes, 0);
  // The window's handler is back and hears Esc again.
  EXPECT_TRUE(static_cast<bool>(Application->OnShortCut));
  PostMessageW(main->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  Application->ProcessMessages();
  EXPECT_EQ(windowEscapes, 1);
  Application->OnShortCut = TShortCutEvent();
}

// A measurement thread's first error reaches the real dialog from inside Synchronize, once, while
// the thread waits; START comes back once it is answered.
TEST(ThreadErrorDialogWindowsTest, AThreadsFaultShowsOneDialog) {
  const std::unique_ptr<TForm> main = MainWindow();
  struct TDialogView : TRecordingView {
    TForm* Window = nullptr;
    int ShowMessageDialog(const TThreadDialogRequest& Request) override {
      TRecordingView::ShowMessageDialog(Request);
      return BuildMessageDialog(Request, Window);
    }
  } view;
  view.Window = main.get();
  TSimDevice device("module Z83 Z83-000117\nfail Q717_Recv 3 -11\n");
  view.UseModule(device.Open());
  TModalScript script;
  script.AnswerWith([](TModalRequest& shown) {
    EXPECT_EQ(shown.Caption, AnsiString(MainThreadCaption));
    return static_cast<int>(mrOk);
  });
  auto thread = std::make_unique<TMainThread>(false, 0, view);
  ASSERT_TRUE(PumpUntil([&] { return view.MeasurementIdle == 1 && view.Count("MeasurementEnded()") == 1; }));
  thread->Terminate();
  thread->WaitFor();
  thread.reset();
  ASSERT_EQ(script.Shown().size(), 1u);
  ASSERT_EQ(view.Dialogs.size(), 1u);
  EXPECT_EQ(view.Dialogs[0].Text, "Не могу получить данные с модуля!"_a);
  EXPECT_EQ(view.StartCaption, "С   Т   А   Р   Т"_a);
}
