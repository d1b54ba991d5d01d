// The dialog in which a worker thread reports the first error of its run: the request the thread
// fills, the dialog's geometry, and (windows build) the routine that shows it.
//
// The dialog is the class library's message dialog (CreateMessageDialog) restyled: 570 pixels
// wide, font size 12, white text on orange for an error, the text wrapped across the width, the
// buttons with the request's captions in a row 10 pixels below the text, the height fitted to
// them, centred over the main window. While it shows, the application's OnShortCut (the main
// window's Esc handler) is cleared, so that Esc in the dialog does not reach the window.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/core/Colors.h"
#include "classlib/core/SysUtils.h"
#include "classlib/core/Types.h"

class TCustomForm;

// The platform's message-dialog type of an error (mtError).
inline constexpr std::uint8_t ErrorDialogType = 1;

struct TThreadDialogRequest {
  AnsiString Caption;
  std::uint8_t DlgType = ErrorDialogType;
  std::vector<AnsiString> ButtonCaptions;  // one button per caption
  AnsiString Text;
};

// The request of a thread's error: the error type, one button "Принято".
TThreadDialogRequest ThreadErrorRequest(const AnsiString& Caption, const AnsiString& Text);

// ---------------------------------------------------------------------------------------------
// Geometry (pixels)
// ---------------------------------------------------------------------------------------------

inline constexpr int ThreadDialogWidth = 570;
inline constexpr int ThreadDialogInitialHeight = 600;
inline constexpr int ThreadDialogFontSize = 12;
inline constexpr TColor ThreadDialogErrorFontColor = 0xFFFFFF;
inline constexpr TColor ThreadDialogErrorColor = 0x2080FF;

// The common width of the buttons: the widest caption's text width + 20, at least 100.
constexpr int ThreadDialogButtonWidth(int widestCaptionWidth) {
  return widestCaptionWidth + 20 > 100 ? widestCaptionWidth + 20 : 100;
}
// The left of button i (from 0) of count buttons of that width in a dialog of that width: the
// gaps between them and the sides equal (integer arithmetic).
constexpr int ThreadDialogButtonLeft(int dialogWidth, int count, int buttonWidth, int i) {
  return (dialogWidth - count * buttonWidth) * (i + 1) / (count + 1) + i * buttonWidth;
}
// The buttons' top: 10 below the text.
constexpr int ThreadDialogButtonTop(int labelTop, int labelHeight) { return labelTop + labelHeight + 10; }
// The dialog's height: the caption bar, down to the last button's bottom, both frames and 10.
constexpr int ThreadDialogHeight(int captionHeight, int lastButtonBottom, int frameHeight) {
  return captionHeight + lastButtonBottom + 2 * frameHeight + 10;
}

// ---------------------------------------------------------------------------------------------
// The dialog (windows build)
// ---------------------------------------------------------------------------------------------

// Shows the request's dialog modally, centred over MainWindow (left where the class library puts
// it when null), and returns its modal result. Through the class library's modal hook when one is
// set (Dialogs.h: a Form request for the dialog shown).
int BuildMessageDialog(const TThreadDialogRequest& Request, TCustomForm* MainWindow);
