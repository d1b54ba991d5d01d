// The parent panel: a bevel panel that keeps a bitmap of its own face (its image-list item, or the
// background behind it when it is transparent and passes that on), so that its transparent
// children repaint by copying their part of it. Group boxes, button groups and filled panels
// derive from it.
//
// The bitmap. An opaque panel keeps one only while its image list gives an image; a transparent
// one only while it passes its bitmap effects on (PassBackFX) with effects enabled: then it holds
// the background behind the panel (one pixel larger each way), unaltered, for its children. A sub-object's
// change rebuilds it at once; a resize rebuilds it only when the client area has outgrown it, so a
// panel that shrinks keeps its larger bitmap.
//
// Form hosts. A panel on a form shown inside a form host (a control implementing IKWOFormHost, the
// panel's grandparent) takes its background from the host when FDSupport and Transparent are set
// and the host has a back bitmap.
#pragma once

#include "components/controls/KWOPanel.h"

#include <memory>

// A control that shows whole forms inside itself and offers their transparent panels its
// background.
class IKWOFormHost {
public:
  static constexpr TGUID IID{0x5B0E6C1A, 0x7D42, 0x4F19, {0x9A, 0x3E, 0x61, 0x0C, 0xD4, 0x8B, 0x27, 0xF5}};
  // The host's background provider (its BackBitmap none while it has no bitmap to give).
  virtual IKWOBackground* FormHostBackground() = 0;

protected:
  ~IKWOFormHost() = default;
};

class TKWOCustomParentPanel : public TKWOCustomBevelPanel {
  KESTRUM_CLASS(TKWOCustomParentPanel, TKWOCustomBevelPanel)

public:
  explicit TKWOCustomParentPanel(TComponent* owner);
  ~TKWOCustomParentPanel() override;

  bool FDSupport() const { return fdSupport_; }
  // On a change, BackUpdate (not while loading or designing).
  void SetFDSupport(bool value);
  // FDSupport, Transparent, and the parent's parent is a form host.
  bool FormDispSupport();

  // The panel's own bitmap of its face, or none.
  TBitmap* OwnBackBitmap() const { return back_.get(); }
  // Rebuilds the own bitmap: dropped when there is nothing to hold, else (re)drawn at the panel's
  // size; without force only when the client area no longer fits in the bitmap.
  virtual void CreateBack(bool force);
  // Does nothing: the panel paints its face itself.
  void DrawBack(TCanvas*, const TRect&) {}

  // ---- background provider: the form host's bitmap first, then the own one, then the chain ----
  TBitmap* BackBitmap() override;
  // Transparent: the host's bitmap, else the inherited answer. Opaque: whether the own bitmap exists.
  bool BackBitmapCheck() override;
  // Copies dest (the canvas's clip box when dest is empty, then at the clip box's own corner) from
  // the bitmap at dest moved by point; false while loading.
  bool BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t flags) override;
  TPoint BackMapPoint(const TPoint& point) override;
  // With PassBackFX the bitmap is rebuilt first; then the provider's update.
  void BackUpdate() override;
  // The own bitmap exists, or BackBitmapCheck.
  bool CheckOptimized() override;
  // The bevel panel's GetEmpty and no image-list item.
  bool GetEmpty() override;
  HPALETTE GetPalette() override;

  // Unless loading, reading or destroying: the bitmap rebuilt, then the change shown (a change of
  // the bevel's mode through CMKWOBevelChanged, which makes the window again).
  void GetChange(TObject* sender) override;

  // The client area from the bitmap when CheckOptimized, else the panel's fill.
  void FillControl() override;

protected:
  void Loaded() override;
  // The fill and the bevel (transparent); no flat look and no grip. Nothing while loading.
  void Paint() override;
  void GetIMLChange(TObject* sender) override;
  void DoForwardBackFX() override;
  void WMSize(TWMSize& message) override;
  // With FormDispSupport, BackUpdate; else the control's handling.
  void CMKWOBackChanged(TMessage& message) override;

  // For descendants that draw another face into the own bitmap: made when there is none, or dropped.
  TBitmap* MakeOwnBack();
  void FreeOwnBack() { back_.reset(); }

private:
  // A transparent panel that passes its effects on: the bitmap of what lies behind its client area.
  void createBackBehind();
  IKWOBackground* formHost();
  // The host's background when FormDispSupport and it has a bitmap, else none.
  IKWOBackground* formBack();
  bool quiet() const;

  bool fdSupport_ = false;
  std::unique_ptr<TBitmap> back_;
};
