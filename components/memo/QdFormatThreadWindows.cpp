// The format thread's client parts over a windowed control and the application object.
#include "components/memo/QdFormatThreadWindows.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"

// The header writes the number as a literal; this ties it to WM_USER, so changing one alone stops
// the build.
static_assert(WM_QDUPDATEBKG == WM_USER + 1);

// Without an application object this is false, so PutToEnd leaves the thread to free itself.
bool TqdControlFormatClient::ApplicationTerminating() const { return Application && Application->Terminated(); }

void TqdControlFormatClient::ProcessMessages() {
  if (Application) Application->ProcessMessages();
}

bool TqdControlFormatClient::WindowExists() const { return control_->HandleAllocated(); }

// Perform bypasses the message queue: the slice is done when this returns.
void TqdControlFormatClient::PerformFormatMessage() { control_->Perform(WM_QDUPDATEBKG, 0, 0); }

// Runs within UpdateChunck's catch block, while the exception is still current.
void TqdControlFormatClient::HandleFormatException() {
  if (Application) Application->HandleException(control_);
}

bool TqdControlFormatClient::Designing() const { return control_->ComponentState().Contains(csDesigning); }
