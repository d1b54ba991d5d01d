// Freeing the windows of a windowed control and its children, for controls out of view: the
// windows are made again when next needed (Handle, or the control shown again).
#pragma once

#include "classlib/visual/Controls.h"

// Destroys the windows of control's windowed children (each child's children before the child),
// then control's own; nothing for null, a windowless control or one without a window.
void KWOFreeResources(TControl* control);

// The access to a windowed control's window that KWOFreeResources uses.
class TKWOResWinControl : public TWinControl {
public:
  explicit TKWOResWinControl(TComponent* owner) : TWinControl(owner) {}
  // KWOFreeResources of control.
  static void FreeResources(TWinControl* control);
};
