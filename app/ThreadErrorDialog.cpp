// The request of a thread's error dialog.
#include "app/ThreadErrorDialog.h"

TThreadDialogRequest ThreadErrorRequest(const AnsiString& Caption, const AnsiString& Text) {
  TThreadDialogRequest request;
  request.Caption = Caption;
  request.DlgType = ErrorDialogType;
  request.ButtonCaptions = {u8"Принято"};
  request.Text = Text;
  return request;
}
