// The face controller over the class library's controls and graphics: redrawing and invalidating
// windows, which components are controls, the getters of the classes only the windows build has, and
// those classes in the table of setting kinds.
#include "classlib/core/WinApi.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOFaceController.h"
#include "components/graphics/KWOFillObjectWindows.h"

void KWOFaceControllerSetRedraw(TComponent* control, bool redraw) {
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (!windowed || !windowed->HandleAllocated()) return;
  SendMessageW(windowed->Handle(), WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  if (redraw) windowed->Invalidate();
}

void KWOFaceControllerInvalidate(TComponent* control) {
  if (auto* c = dynamic_cast<TControl*>(control)) c->Invalidate();
}

bool KWOFaceControllerIsControl(TComponent* component) { return dynamic_cast<TControl*>(component) != nullptr; }

TFont* TKWOFaceController::GetFont(TComponent* control) {
  return static_cast<TFont*>(GetStateObject(control, TFont::StaticClass()));
}

TKWOFillObject* TKWOFaceController::GetFillObject(TComponent* control) {
  return static_cast<TKWOFillObject*>(GetStateObject(control, TKWOFillObject::StaticClass()));
}

TKWOBitmapEffectObject* TKWOFaceController::GetBackFX(TComponent* control) {
  return static_cast<TKWOBitmapEffectObject*>(GetStateObject(control, TKWOBitmapEffectObject::StaticClass()));
}

void KWOCFCRegisterPlatformSettingsClasses() {
  KWOCFCRegisterSettingsClass(cfcFont, TFont::StaticClass(), []() -> TPersistent* { return new TFont; });
  KWOCFCRegisterSettingsClass(cfcFillObject, TKWOFillObject::StaticClass(),
                              []() -> TPersistent* { return new TKWOFillObject(nullptr); });
  KWOCFCRegisterSettingsClass(cfcBitmapEffect, TKWOBitmapEffectObject::StaticClass(),
                              []() -> TPersistent* { return new TKWOBitmapEffectObject(nullptr); });
}
