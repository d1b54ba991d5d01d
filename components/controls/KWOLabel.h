// The full windowless label: the label base with a bevel around its text and an Fx caption (3D
// styles, tracing, rotation). TKWOLabel publishes it.
//
// A label that does not size itself draws into its text's rectangle aligned in the client area
// (inside the bevel) when text flags cannot place it: rotated or traced captions, and the middle and
// bottom alignments (KWOLabelAlignsTextRect). A rotated caption needs a TrueType font: rotating a
// label whose font is not one switches it to "Arial"; choosing such a font for a rotated label
// cancels the rotation.
//
// On a status bar the text starts the bar's gap (GetControlGap) from the label's left edge, and an
// auto-sized label is that much wider.
#pragma once

#include "components/controls/KWOBaseLabel.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOBevel.h"

#include <memory>

class TKWOCustomLabel : public TKWOBaseLabel {
  KESTRUM_CLASS(TKWOCustomLabel, TKWOBaseLabel)

public:
  // Window colour, the parent's colour; a bevel of no width.
  explicit TKWOCustomLabel(TComponent* owner);
  ~TKWOCustomLabel() override;

  TKWOBevel* Bevel() const { return bevel_.get(); }
  void SetBevel(TKWOBevel* value) { bevel_->Assign(value); }
  TKWOFxCaption* FontFX() const { return fontFX_.get(); }
  void SetFontFX(TKWOFxCaption* value) { fontFX_->Assign(value); }

  bool GetStatusControl() override { return true; }

protected:
  void Paint() override;
  // Transparent, without text and without a bevel.
  bool GetEmpty() override;
  // The rotation's font rule, then GetChange. Not while loading.
  void FontChange(TObject* sender) override;
  // With AutoSize (and no Align, not loading): the size of the text with its caption and bevel.
  void CorrectBounds() override;

private:
  void fontFXChange(TObject* sender) { FontChange(sender); }
  // The gap a status bar parent keeps before its labels' text, else 0.
  int statusBarGap();

  std::unique_ptr<TKWOBevel> bevel_;
  std::unique_ptr<TKWOFxCaption> fontFX_;
};

KESTRUM_PUBLISHED_CLASS(TKWOLabel, TKWOCustomLabel)
