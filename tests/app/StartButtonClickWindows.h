// A click on the main window's START (STOP) button with mouse messages, as a user's click arrives:
// the button is drawn by its panel, which takes the messages. They are posted; pump to deliver them.
// Windows build only.
#pragma once

#include "app/Z83MainForm.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOSpeedButton.h"

inline void PostStartButtonClick() {
  TKWOSpeedButton* button = MainForm->StartMultimeterKWOSpeedButton;
  const LPARAM at = MAKELPARAM(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
  const HWND panel = button->Parent()->Handle();
  PostMessage(panel, WM_MOUSEMOVE, 0, at);
  PostMessage(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessage(panel, WM_LBUTTONUP, 0, at);
}
