// TQuendaMemoU: the window handle (styles, creation and destruction with the format thread) and the
// window's own text.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/WinApi.h"

void TQuendaMemoU::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (HorzBar()) params.Style |= WS_HSCROLL;
  if (VertBar()) params.Style |= WS_VSCROLL;
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) {
      params.Style &= ~static_cast<std::uint32_t>(WS_BORDER);
      params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      params.Style |= WS_BORDER;
    }
  }
}

void TQuendaMemoU::CreateHandle() {
  TCustomControl::CreateHandle();
  formatScheduler_.WindowCreated();
}

void TQuendaMemoU::DestroyWindowHandle() {
  formatScheduler_.EndThread();
  TCustomControl::DestroyWindowHandle();
}

void TQuendaMemoU::WMGetText(TMessage& message) {
  if (message.WParam > 0 && message.LParam) *reinterpret_cast<wchar_t*>(message.LParam) = L'\0';
  message.Result = 0;
}

void TQuendaMemoU::WMGetTextLength(TMessage& message) { message.Result = 0; }

void TQuendaMemoU::WMSetText(TMessage& message) { message.Result = 1; }
