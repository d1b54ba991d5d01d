// The panels of the component library: TKWOCustomPanel, the windowed container that provides the
// background behind its transparent children (the parent's background behind the panel, with the
// panel's bitmap effects applied), and TKWOCustomBevelPanel, which frames itself with a bevel.
// Group boxes, parent panels, simple panels, edits, button controls, sheets and the status bar
// derive from them.
#pragma once

#include "components/controls/KWOBaseCustomControl.h"

// ---------------------------------------------------------------------------------------------
// TKWOCustomPanel
// ---------------------------------------------------------------------------------------------

class TKWOCustomPanel : public TKWOCustomControl {
  KESTRUM_CLASS(TKWOCustomPanel, TKWOCustomControl)

public:
  // Accepts controls, replicatable.
  explicit TKWOCustomPanel(TComponent* owner);

  // The parent's back bitmap while BackBitmapCheck (24 bits a pixel when effects apply to it).
  TBitmap* BackBitmap() override;
  bool BackBitmapCheck() override;
  // Copies the part dest of a child whose origin lies at point in the panel from the panel's
  // background (through the effects unless PassBackFX). False while loading or destroying, or
  // without a back bitmap.
  bool BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t flags) override;
  // While BackBitmapCheck: the point in the provider's bitmap, moved by half the window's border
  // (the difference of Width and ClientWidth, and of the heights, halved and truncated).
  TPoint BackMapPoint(const TPoint& point) override;

protected:
  void WMSize(TWMSize& message) override;
  // The base handling, then BackUpdate when CheckOptimized.
  void WMMove(TWMMove& message) override;
};
