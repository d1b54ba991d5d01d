// Freeing the windows of controls out of view.
#include "components/controls/KWOResWinControl.h"

void TKWOResWinControl::FreeResources(TWinControl* control) {
  if (!control || !control->HandleAllocated()) return;
  for (int i = 0; i < control->ControlCount(); ++i) {
    if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i))) FreeResources(child);
  }
  // DestroyHandle is protected: reached through a pointer to member named from this class.
  (control->*(&TKWOResWinControl::DestroyHandle))();
}

void KWOFreeResources(TControl* control) { TKWOResWinControl::FreeResources(dynamic_cast<TWinControl*>(control)); }
