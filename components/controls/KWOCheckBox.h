// The library's three-state check box: TKWOCustomCheckBox, a button control (KWOButtonControl.h)
// whose box is a cell of a glyph strip: six cells drawn by the system (unchecked, checked, grayed,
// each enabled and disabled; twice in Flat mode), the theme's check box element, or an image list
// item of GlyphNumber states. TKWOCheckBox publishes it.
//
// Events. SetState redraws the box and fires OnChange (not while loading), never OnClick; a user's
// click toggles (unless ReadOnly), then fires OnClick, so OnChange comes first. Space and the
// caption's accelerator toggle without OnClick.
#pragma once

#include "components/controls/KWOButtonControl.h"

class TKWOCustomCheckBox : public TKWOButtonControl {
  KESTRUM_CLASS(TKWOCustomCheckBox, TKWOButtonControl)

public:
  // Tab stop, GlyphSize 13, three states.
  explicit TKWOCustomCheckBox(TComponent* owner);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState value);
  bool Checked() { return GetChecked(); }
  bool GetChecked() override { return state_ == cbChecked; }
  // SetState(cbChecked or cbUnchecked), then CM_CHANGED, when it differs.
  void SetChecked(bool value) override;
  bool AllowGrayed() const { return allowGrayed_; }
  // Its own setter: stores without repainting.
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  int GlyphNumber() const { return glyphNumber_; }
  // 0 is stored as 1; beyond a byte raises EReadError. The strip is made again.
  void SetGlyphNumber(int value);
  // GlyphNumber with an image list item, else the 3 standard states.
  int GetNumGlyphs();
  // unchecked -> grayed (AllowGrayed) or checked; checked -> unchecked; grayed -> checked.
  virtual void Toggle();
  void Click() override;
  int GlyphCell() override;

protected:
  // A grayed box is not unchecked: an action's checked state, resolved as a form loads, leaves it.
  bool CheckedIsDefault() override { return state_ == cbUnchecked; }
  void CreateStandardGlyph() override;
  int ImageListCellCount(int stripWidth) override;
  int ThemedElement(int cell) override;
  void DoEnter() override;
  void DoFlatChanged() override;
  void CMDialogChar(TWMKey& message) override;
  void WMKeyDown(TWMKey& message) override;

private:
  // State carries the checked state as well: a linked action that carries it leaves it out of form
  // data, but a grayed box, which no action's Checked gives, keeps it.
  bool isStateStored() const { return state_ == cbGrayed || IsCheckedStored(); }
  bool getStateChecked() const { return state_ == cbChecked; }
  void setStateChecked(bool value) { SetChecked(value); }

  TCheckBoxState state_ = cbUnchecked;
  int glyphNumber_ = 3;
  bool allowGrayed_ = false;
};

KESTRUM_PUBLISHED_CLASS(TKWOCheckBox, TKWOCustomCheckBox)
