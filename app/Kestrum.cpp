// Kestrum's entry: the application object, the screen check, the main window and its message
// loop.
#include "app/DeviceApi.h"
#include "app/MainFormRules.h"
#include "app/Z83MainForm.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOControlsUnits.h"

#include <exception>

namespace {

int run() {
  Application->Initialize();
  Application->SetTitle(ApplicationTitle);
  // Hints are on before the window is made, so that the application makes its hint window now.
  Application->SetShowHint(true);
  if (!ScreenLargeEnough(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
    Application->MessageBox(AnsiString(ScreenTooSmallText), AnsiString(ScreenTooSmallCaption), MB_OK);
    return 0;
  }
  KWOStartControls();
  RegisterProgramClasses();
  SetDeviceApi(&ImportedDeviceApi());
  Application->CreateForm(MainForm);
  Application->Run();
  KWOEndControls();
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    return run();
  } catch (Exception& e) {
    Application->ShowException(&e);
  } catch (const std::exception& e) {
    Exception wrapped(e.what());
    Application->ShowException(&wrapped);
  }
  return 0;
}
