// No control leaks a window, a GDI object or a timer: a form of 500 controls made, painted, drawn
// on outside painting, given a hint and a timer, and freed, and a message dialog shown and freed,
// leave the process's counts where they were. (The timed report makes and frees it 100 times.)
#include "ControlsTestUtil.h"
#include "StandInForm.h"

#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/Timers.h"

#include <gtest/gtest.h>

namespace {

void MakeUseAndFree() {
  TForm* form = standin::MakeForm();
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  item->SetCaption(u8"Пункт");
  menu->Items()->Add(item);
  menu->Handle();
  form->SetPopupMenu(menu);
  auto* timer = new TTimer(form);
  timer->SetInterval(10);
  form->Show();
  Pump();
  // Drawing outside painting takes device contexts; a recreated window takes new handles.
  auto* panel = static_cast<TCustomControl*>(form->Controls(0));
  panel->Canvas()->TextOut(1, 1, "x");
  static_cast<TWinControl*>(panel->Controls(3))->RecreateWnd();
  panel->SetDoubleBuffered(true);
  panel->Repaint();
  form->Free();
  // A message dialog: its font, its icon, its windows.
  TForm* dialog = CreateMessageDialog(u8"Сообщение", mtError, mbOKCancel);
  dialog->Show();
  Pump();
  delete dialog;
  Pump();
}

TEST(Leaks, FormsOfFiveHundredControlsLeaveNoWindowsOrGdiObjects) {
  MakeUseAndFree();  // the first run makes what stays (window classes, cached fonts and brushes)
  const int windows = CountThreadWindows(), gdi = CountGdiObjects(), timers = TTimer::RunningCount();
  ASSERT_GT(gdi, 0);
  for (int i = 0; i < 5; ++i) MakeUseAndFree();
  EXPECT_EQ(CountThreadWindows(), windows);
  EXPECT_EQ(CountGdiObjects(), gdi);
  EXPECT_EQ(TTimer::RunningCount(), timers);
}

}  // namespace
