// The simple panel: the plain opaque container of the library's forms, a bevel panel that ignores
// its parent's background. In bmWindows under a visual style its frame is a one-pixel themed ring
// in the non-client area (the client area one pixel smaller on every side), drawn again whenever
// the panel is resized. With a size grip, bottom-aligned children keep 16 pixels clear for it.
#pragma once

#include "components/controls/KWOPanel.h"

class TKWOSimplePanel : public TKWOCustomBevelPanel {
  KESTRUM_CLASS(TKWOSimplePanel, TKWOCustomBevelPanel)

public:
  // Opaque; ParentBackground off.
  explicit TKWOSimplePanel(TComponent* owner);

  // Room the size grip keeps below the aligned children.
  static constexpr int GripRoom = 16;

protected:
  void AlignControls(TControl* control, TRect& rect) override;
  // With new-style controls in bmWindows the window is made again; else the bevel panel's.
  void CMCtl3DChanged(TMessage& message) override;
  void WMNCCalcSize(TWMNCCalcSize& message) override;
  void WMNCPaint(TMessage& message) override;
  void WMSize(TWMSize& message) override;

private:
  // bmWindows and themed: the ring in the non-client area.
  bool themedRing() { return GetBevel()->Mode() == bmWindows && IsThemed(); }
};
