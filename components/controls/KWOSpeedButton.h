// The library's speed button: TKWOCustomSpeedButton, the windowless button engine
// (KWOBaseGraphicButton.h) painted in one of the library's button styles, with hot tracking, a
// standard glyph kind and a combo part; TKWOSpeedButton publishes it (Down is Pressed).
//
// Paint: the face (KWODrawBtnFaceExt) in the state, hot in bsMouseOver, themed in the class of the
// style in effect (GetStyle: ttmNative draws every style as a push button); with a combo part the main
// part and the arrow part apart, a small triangle in the arrow part; glyph and caption inside the
// face's bevel, one pixel right and down while pressed or held.
#pragma once

#include "components/controls/KWOBaseGraphicButton.h"
#include "components/graphics/KWOGlyphKind.h"

class TKWOCustomSpeedButton : public TKWOBaseGraphicButton {
  KESTRUM_CLASS(TKWOCustomSpeedButton, TKWOBaseGraphicButton)

public:
  // 23 x 22, ubsWin40, ttmPlatform, hot tracking, the client rectangle as hit test.
  explicit TKWOCustomSpeedButton(TComponent* owner);

  TKWOUserButtonStyle ButtonStyle() const { return buttonStyle_; }
  // The glyph style of the button style; the transparent styles (and every style while themed) make
  // the button transparent, leaving them makes it opaque again.
  void SetButtonStyle(TKWOUserButtonStyle value);
  // ubsWin40Ext under ttmNative, else ButtonStyle.
  TKWOUserButtonStyle GetStyle() const;
  TKWOGlyphKind GlyphKind() const { return glyphKind_; }
  // A standard glyph of the kind instead of the button's own (gkCustom: the own, from the image list).
  void SetGlyphKind(TKWOGlyphKind value);
  bool UnColorMain() const { return GlyphObject()->Style() == gsExplorer; }
  void SetUnColorMain(bool value);
  bool Down() const { return Pressed(); }
  void SetDown(bool value) { SetPressed(value); }
  void DoStateChange(TKWOButtonState state, bool force) { StateChange(state, force); }
  // Whether the glyph is the button's own (gkCustom and no image list item).
  bool IsCustom() override;

protected:
  void DefineProperties(TFiler* filer) override;
  void Paint() override;
  void DoThemeChanged() override;
  void GetIMLChange(TObject* sender) override;
  bool IsHotOptionsetMode() override;
  bool IsHotState() override;
  bool RepaintOnMouse() override;
  void RequestDefaultGlyph() override;
  // The action gives the glyph only to a button of its own glyph (gkCustom).
  bool ActionChangeable() override { return glyphKind_ == gkCustom; }

private:
  void readStyle(TReader* reader);

  TKWOGlyphKind glyphKind_ = gkCustom;
  TKWOUserButtonStyle buttonStyle_ = ubsWin40;
  bool defaultGlyphAsked_ = false;
};

KESTRUM_PUBLISHED_CLASS(TKWOSpeedButton, TKWOCustomSpeedButton)
