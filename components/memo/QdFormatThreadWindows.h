// The format thread's client parts that a windowed control supplies: the application's message
// loop, terminating flag and exception handler, the control's window and its format message.
#pragma once

#include "components/memo/QdFormatThread.h"

class TWinControl;

// The private message that asks the memo for one background slice (WM_USER+1), sent through
// Perform with both parameters 0.
inline constexpr unsigned WM_QDUPDATEBKG = 0x0401;

// A control that formats in background slices derives from this beside its control base and
// supplies the memo's part (the update mode and the pending range).
class TqdControlFormatClient : public IqdFormatClient {
public:
  explicit TqdControlFormatClient(TWinControl* control) : control_(control) {}

  // Application->Terminated.
  bool ApplicationTerminating() const override;
  // Application->ProcessMessages.
  void ProcessMessages() override;
  bool WindowExists() const override;
  // Perform of WM_QDUPDATEBKG on the control.
  void PerformFormatMessage() override;
  // Application->HandleException with the control as sender.
  void HandleFormatException() override;
  // csDesigning in the control's state.
  bool Designing() const override;

protected:
  ~TqdControlFormatClient() = default;

private:
  TWinControl* control_;
};
