// The library's radio button, TKWORadioButton: a button control (KWOButtonControl.h) with a checked
// flag and a round glyph (four cells drawn by the system, twice in Flat mode, the theme's radio
// element, or an image list item). All radio buttons of one parent exclude each other.
//
// Checking from code fires OnClick (not when the click guard is set: a click that gives the focus,
// an action); receiving the focus checks the button unless ReadOnly; unchecking the focused button
// clears its form's ActiveControl. A button without a parent changes only itself.
#pragma once

#include "components/controls/KWOButtonControl.h"

class TKWORadioButton : public TKWOButtonControl {
  KESTRUM_CLASS(TKWORadioButton, TKWOButtonControl)

public:
  // Double clicks, GlyphSize 13, GlyphTransparent, no tab stop.
  explicit TKWORadioButton(TComponent* owner);

  bool Checked() const { return checked_; }
  bool GetChecked() override { return checked_; }
  void SetChecked(bool value) override;
  // Another radio button (or a descendant) than this one.
  bool isSibling(TControl* control) const;
  int GlyphCell() override;

protected:
  void CreateStandardGlyph() override;
  int ImageListCellCount(int stripWidth) override;
  int ThemedElement(int cell) override;
  // The mark around the text widens by 2 to the left and 1 upward, and shows without a caption.
  bool FocusMarkAround(TRect& rect) override;
  void DoEnter() override;
  void DoFlatChanged() override;
  void CMDialogChar(TWMKey& message) override;

private:
  bool checked_ = false;
};
