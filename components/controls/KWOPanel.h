// The panels of the component library: TKWOCustomPanel, the windowed container that provides the
// background behind its transparent children (the parent's background behind the panel, with the
// panel's bitmap effects applied), and TKWOCustomBevelPanel, which frames itself with a bevel.
// Group boxes, parent panels, simple panels, edits, button controls, sheets and the status bar
// derive from them.
#pragma once

#include "components/controls/KWOBaseCustomControl.h"
#include "components/graphics/KWOBevel.h"

#include <memory>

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
  // The design-time outline of an empty panel: a dashed frame round the client area in the pen's colour.
  void PaintDesignFrame();
  void WMSize(TWMSize& message) override;
  // The base handling, then BackUpdate when CheckOptimized.
  void WMMove(TWMMove& message) override;
};

// ---------------------------------------------------------------------------------------------
// TKWOCustomBevelPanel
// ---------------------------------------------------------------------------------------------

// A panel framed by its bevel (its own, or the face controller's for the control's state). The
// bevel narrows the client area the children are aligned in; in bmWindows the window's own border
// (a client edge with new-style controls and Ctl3D, else a plain border; none when themed) is the
// frame. A change of the bevel repaints the panel; a change of its mode recreates the window (not
// with NoHandleUpdate), so that the border follows. Inside an update bracket both wait for its end.
//
// Flat, the panel shows no frame at rest: the bevel's strips are painted with the background; the
// frame shows while the panel is focused or the mouse is above it.
class TKWOCustomBevelPanel : public TKWOCustomPanel {
  KESTRUM_CLASS(TKWOCustomBevelPanel, TKWOCustomPanel)
  KESTRUM_MESSAGE_MAP(TKWOCustomBevelPanel, TKWOCustomPanel,
                      {::CMKWOBevelChanged, &TKWOCustomBevelPanel::CMKWOBevelChanged})

public:
  // The bevel (bmCustom) with the window's border standing for its frame in bmWindows.
  explicit TKWOCustomBevelPanel(TComponent* owner);
  ~TKWOCustomBevelPanel() override;

  TKWOBevel* Bevel() const { return bevel_.get(); }
  void SetBevel(TKWOBevel* value) { bevel_->Assign(value); }
  bool NoHandleUpdate() const { return noHandleUpdate_; }
  void SetNoHandleUpdate(bool value) { noHandleUpdate_ = value; }

  // The face controller's bevel when there is one, else the own bevel.
  TKWOBevel* GetBevel() override;
  // The bevel's extent on the top and left, and twice that.
  int BevelExt();
  int DblBevelExt() { return 2 * BevelExt(); }
  // The client rectangle inside the bevel.
  TRect BeveledRect();
  // The grip square in the lower right corner of BeveledRect (the scroll bars' sizes).
  TRect GetSizeRect() override;
  // No frame: extent 0 in a mode other than bmWindows.
  bool GetEmpty() override;

  // The own bevel: a change of its mode recreates the window (unless NoHandleUpdate), any other
  // change repaints. Nothing while updating (the bracket's end does it), loading, reading or
  // destroying.
  void GetChange(TObject* sender) override;
  // The base's, then a recreation held back by the bracket.
  void EndUpdate(bool repaint) override;
  // The style manager's EndUpdate() stays callable beside it.
  using TKWOCustomPanel::EndUpdate;

protected:
  // Makes the own bevel.
  virtual void CreateBevel();
  // r narrowed by the bevel, then the base alignment.
  void AlignControls(TControl* control, TRect& rect) override;
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void MouseEnter() override;
  // Unless loading or reading: WM_THEMECHANGED to every child, then the window made again.
  void DoThemeChanged() override;
  void DoEnter() override;
  // The bevel, or in bmWindows the window's border.
  void RestoreBorderFront() override;
  // The flat rest: the bevel's strips painted with the background, or in bmWindows the border.
  void RestoreBorderBack() override;

  // With new-style controls, bmWindows and not themed, recreates the window; then the platform's.
  void CMCtl3DChanged(TMessage& message) override;
  // Recreates the window when the bevel's frame is the window's border.
  virtual void CMKWOBevelChanged(TMessage& message);

private:
  void recreate();
  // The face controller's bevel for the control's state, or none.
  TKWOBevel* controllerBevel() { return TKWOCustomPanel::GetBevel(); }

  std::unique_ptr<TKWOBevel> bevel_;
  bool noHandleUpdate_ = false;
  bool recreatePending_ = false;
};
