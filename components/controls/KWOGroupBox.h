// The group box: a parent panel framed on all sides, with its caption set into the frame on one of
// twelve places (KWOGroupBoxRules.h). TKWOGroupBox publishes it; the button groups derive from it.
//
// The caption. Drawn in CaptionFont (the parent's font while CaptionParentFont) with an Fx caption
// copied from CaptionFont3D and turned for its side: 90 degrees on the left, 270 on the right. A
// turned caption needs a TrueType font, so a caption font that is not one becomes "Arial" there.
// The caption's height follows CaptionFont3D, CaptionFont (and the parent's font through it) and the
// side; the children's area loses it on the caption's side, also while the caption is blank.
//
// The frame. Themed in bmWindows the style's group-box element; in another bevel mode the bevel;
// else an inset double line. The frame never crosses the caption's text. In bmWindows the window has
// no border of its own: the group box draws its frame itself.
#pragma once

#include "components/controls/KWOGroupBoxRules.h"
#include "components/controls/KWOParentPanel.h"
#include "components/graphics/KWO3DCaption.h"

#include <memory>

class TKWOCustomGroupBox : public TKWOCustomParentPanel {
  KESTRUM_CLASS(TKWOCustomGroupBox, TKWOCustomParentPanel)

public:
  // 185 x 105, bmWindows, ParentColor, accepts controls; caption at the top left, 8 pixels in.
  explicit TKWOCustomGroupBox(TComponent* owner);
  ~TKWOCustomGroupBox() override;

  TKWOGroupCaptionAlign Alignment() const { return alignment_; }
  void SetAlignment(TKWOGroupCaptionAlign value);
  int CaptionOffset() const { return captionOffset_; }
  void SetCaptionOffset(int value);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetAccelChar(bool value);
  bool CtlXPCaptionColor() const { return ctlXPCaptionColor_; }
  void SetCtlXPCaption(bool value);
  TFont* CaptionFont() const { return captionFont_.get(); }
  void SetCaptionFont(TFont* value) { captionFont_->Assign(value); }
  // On setting, the parent's font is taken again (when there is a parent).
  bool CaptionParentFont() const { return captionParentFont_; }
  void SetCaptionParentFont(bool value);
  TKWO3DCaption* CaptionFont3D() const { return captionFont3D_.get(); }
  void SetFont3D(TKWO3DCaption* value) { captionFont3D_->Assign(value); }
  // The caption's Fx caption as drawn: CaptionFont3D turned for the side.
  TKWOFxCaption* CaptionFx() const { return fx_.get(); }
  int GetCaptionHeight() const { return captionHeight_; }
  // The caption's band and the frame for the present size (KWOGroupBoxLayout).
  TKWOGroupBoxLayout CaptionLayout() const;
  // The caption's text as last painted, in client coordinates (empty without a caption).
  TRect CaptionTextRect() const { return textRect_; }

  // CaptionFont3D: the Fx caption and the height again, then Invalidate. CaptionFont: no longer the
  // parent's font (unless taking it); the height again. Then the parent panel's handling.
  void GetChange(TObject* sender) override;

protected:
  void AlignControls(TControl* control, TRect& rect) override;
  // bmWindows: no client edge and no border.
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  // The frame over rect (themed element, bevel, or inset double line).
  virtual void DrawFrame(const TRect& rect);
  // The accelerator of the caption focuses the first child in tab order.
  void CMDialogChar(TWMKey& message) override;
  void CMEnabledChanged(TMessage& message) override;
  // With CaptionParentFont, CaptionFont takes the (new) font.
  void CMParentFontChanged(TMessage& message) override;
  // Invalidate, then Realign: the caption may appear or vanish.
  void CMTextChanged(TMessage& message) override;
  // The caption's height for the present fonts and side.
  void SetCaptionHeight();

private:
  bool isCaptionFontStored() const { return !captionParentFont_; }
  void captionFontChange(TObject* sender) { GetChange(sender); }
  void font3DChange(TObject* sender) { GetChange(sender); }

  std::unique_ptr<TFont> captionFont_;
  std::unique_ptr<TKWO3DCaption> captionFont3D_;
  std::unique_ptr<TKWOFxCaption> fx_;
  TRect textRect_;
  TKWOGroupCaptionAlign alignment_ = gcaTopLeft;
  int captionOffset_ = 8;
  int captionHeight_ = 0;
  bool showAccelChar_ = true;
  bool captionParentFont_ = true;
  bool ctlXPCaptionColor_ = true;
  // Set while the parent's font is copied into CaptionFont.
  bool takingParentFont_ = false;
};

// The group box of form files: the custom box's members and the dock site's.
class TKWOGroupBox : public TKWOCustomGroupBox {
  KESTRUM_CLASS(TKWOGroupBox, TKWOCustomGroupBox)

public:
  explicit TKWOGroupBox(TComponent* owner) : TKWOCustomGroupBox(owner) {}
};
