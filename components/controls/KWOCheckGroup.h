// The check group: a button group (KWOButtonGroup.h) of check boxes, its value Value a bit mask
// with bit i set while item i is checked (KWOValueBit, KWOGroupBoxRules.h). TKWOCheckGroup publishes
// it; its buttons are TKWOCheckGroupButton.
//
// Only 31 items have bits: without IgnoreValue a 32nd item is refused ("List count out of bounds"),
// from code, from form data (EReadError) and by switching IgnoreValue off. With IgnoreValue the
// items are independent check boxes and Value stays 0. Value set from code checks the boxes and
// fires nothing; a negative Value checks nothing (and reads as set until a click counts it again).
#pragma once

#include "components/controls/KWOButtonGroup.h"
#include "components/controls/KWOCheckBox.h"

class TKWOCustomCheckGroup;

// A button of a check group: its mouse messages are shown to the group first, its keys go on to
// the group, and a read-only group keeps it as it is.
class TKWOCheckGroupButton : public TKWOCustomCheckBox {
  KESTRUM_CLASS(TKWOCheckGroupButton, TKWOCustomCheckBox)

public:
  // Owned by and placed in the group, hidden until the group places it.
  explicit TKWOCheckGroupButton(TKWOCustomCheckGroup* group);
  ~TKWOCheckGroupButton() override;

  TKWOCustomCheckGroup* Group() const { return group_; }

protected:
  void WndProc(TMessage& message) override;

private:
  TKWOCustomCheckGroup* group_;
};

class TKWOCustomCheckGroup : public TKWOCustomButtonGroup {
  KESTRUM_CLASS(TKWOCustomCheckGroup, TKWOCustomButtonGroup)

public:
  // Value 0; glyphs of 13 pixels, not transparent, three states.
  explicit TKWOCustomCheckGroup(TComponent* owner);
  ~TKWOCustomCheckGroup() override;

  int Value() const { return value_; }
  // 0 with IgnoreValue; checks the boxes (not while the form data is read), firing nothing.
  void SetValue(int value);
  bool IgnoreValue() const { return ignoreValue_; }
  // Set: Value 0. Cleared with more than 31 items: refused with EListError.
  void SetIgnoreValue(bool value);
  int GlyphNumber() const { return glyphNumber_; }
  void SetNumGlyphs(int value);
  // Checks or clears box index (nothing outside the items); a change reaches OnClick and OnChange.
  void SetItemCheck(int index, bool checked);
  // False outside the items.
  bool GetItemCheck(int index) const;
  // Each box checked by its bit of Value (none for a negative Value), firing nothing.
  void UpdateValue();

protected:
  void SetButtonCount(int count) override;
  void UpdateButtons() override;
  int ClickValue(int index, bool& skipClick) override;
  // More than 31 items without IgnoreValue raise EListError; the list keeps them.
  void ItemsChange(TObject* sender) override;
  // Form data with more than 31 items without IgnoreValue: EReadError.
  void CheckRead() override;
  // The first button takes the focus; tabbing backwards into the group, the focus moves on.
  void WMSetFocus(TWMSetFocus& message) override;

private:
  void buttonChange(TObject* sender) { ButtonClick(sender); }
  friend class TKWOCheckGroupButton;

  int glyphNumber_ = 3;
  bool ignoreValue_ = false;
};

KESTRUM_PUBLISHED_CLASS(TKWOCheckGroup, TKWOCustomCheckGroup)
