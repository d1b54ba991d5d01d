// The filled panel: a parent panel whose face is a fill (brush, bitmap, image-list bitmap, gradient
// or picture) rendered once into its back bitmap, with a caption in an Fx font at one of nine
// places. The sheets of the sheet and page controls and the button panel derive from it.
//
// The bitmap. An opaque panel keeps one while its fill has something to draw; it is rebuilt when the
// client area outgrows it and, for a gradient (which stretches over the whole panel), on every size
// change. A transparent panel keeps the background behind it only to pass its bitmap effects on
// (PassBackFX), as the parent panel does (the children apply the effects). The effects (GetBackFX) are
// applied to the drawn fill.
//
// A gradient panel's children repaint their backgrounds after each resize (CM_COLORCHANGED), since
// what lies behind them changed with the size.
#pragma once

#include "components/controls/KWOParentPanel.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOFillObjectWindows.h"

#include <memory>

class TKWOCustomPanelFill : public TKWOCustomParentPanel {
  KESTRUM_CLASS(TKWOCustomPanelFill, TKWOCustomParentPanel)

public:
  // Sets its caption; an empty fill (sfNone); the caption centred.
  explicit TKWOCustomPanelFill(TComponent* owner);
  ~TKWOCustomPanelFill() override;

  TKWOAlignment Alignment() const { return alignment_; }
  // On a change, GetChange(Font).
  void SetAlignment(TKWOAlignment value);
  TKWOFxCaption* CaptionFx() const { return captionFx_.get(); }
  void SetCaptionFx(TKWOFxCaption* value) { captionFx_->Assign(value); }
  TKWOFillObject* FillObject() const { return fillObject_.get(); }
  void SetFillObject(TKWOFillObject* value) { fillObject_->Assign(value); }
  // Passed to the bevel's painter: the bevel's strips show what lies behind them.
  bool TransparentBorder() const { return transparentBorder_; }
  void SetTransparentBorder(bool value);

  // The face controller's 3D font / fill when it has one, else CaptionFx / FillObject.
  TKWO3DCaption* GetFont3D() override;
  TKWOFillObject* GetFillObject() override;
  // The parent panel is empty, there is no caption and the fill draws nothing.
  bool GetEmpty() override;
  HPALETTE GetPalette() override;

  // Only with a window. Opaque: dropped for an empty fill, else the fill drawn over the whole panel
  // in Color (without force, and for anything but a gradient, only when the client area outgrew the
  // bitmap), then the effects applied to it. Transparent: the parent panel's.
  void CreateBack(bool force) override;

  // Nothing inside an update bracket. The caption's change: a rotated caption needs a TrueType font
  // ("Arial" replaces another), then BackUpdate. Anything else (not while loading, reading or
  // destroying): the bitmap rebuilt; the bevel's change shown as the parent panel does and the
  // children told of a new colour; otherwise a repaint, and for the fill or the effects BackUpdate.
  void GetChange(TObject* sender) override;

protected:
  void Loaded() override;
  // The face, then the caption inside the bevel (or the client area when Flat shows no frame).
  // Nothing while loading, nor while the panel is not showing on the form that owns it.
  void Paint() override;
  // The caption in rect by alignment; a rotated caption is first aligned as a whole by Alignment.
  virtual void DrawCaption(const TRect& rect, TKWOAlignment alignment);
  // The image list's item becomes the fill's list bitmap (none without an item).
  void GetIMLChange(TObject* sender) override;
  // OnResize; a gradient panel's children then repaint their backgrounds.
  void Resize() override;

  void CMEnabledChanged(TMessage& message) override;
  // The caption's font rule applies.
  void CMFontChanged(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;

private:
  void partChange(TObject* sender) { GetChange(sender); }

  TKWOAlignment alignment_ = agCenter;
  std::unique_ptr<TKWOFxCaption> captionFx_;
  std::unique_ptr<TKWOFillObject> fillObject_;
  bool transparentBorder_ = false;
};
