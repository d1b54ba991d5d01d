// The radio group: a button group (KWOButtonGroup.h) of radio buttons, one or none checked, its
// value ItemIndex. TKWORadioGroup publishes it; its buttons are TKWORadioGroupButton.
//
// ItemIndex is kept within -1 .. the last item, follows removed items, and fires nothing when set
// from code; a user's click on another button fires the group's OnClick, then OnChange. The focus:
// the group hands it to its checked button, and tabbing backwards out of that button moves on past
// the group.
#pragma once

#include "components/controls/KWOButtonGroup.h"
#include "components/controls/KWORadioButton.h"

class TKWOCustomRadioGroup;

// A button of a radio group: its keys go on to the group, its mouse presses and moves are shown to
// the group first, and a read-only group keeps it as it is.
class TKWORadioGroupButton : public TKWORadioButton {
  KESTRUM_CLASS(TKWORadioGroupButton, TKWORadioButton)

public:
  // Owned by and placed in the group, hidden until the group places it.
  explicit TKWORadioGroupButton(TKWOCustomRadioGroup* group);
  ~TKWORadioGroupButton() override;

  TKWOCustomRadioGroup* Group() const { return group_; }

protected:
  void DblClick() override;
  void WndProc(TMessage& message) override;

private:
  TKWOCustomRadioGroup* group_;
};

class TKWOCustomRadioGroup : public TKWOCustomButtonGroup {
  KESTRUM_CLASS(TKWOCustomRadioGroup, TKWOCustomButtonGroup)

public:
  // No item checked; transparent glyphs of 13 pixels.
  explicit TKWOCustomRadioGroup(TComponent* owner);
  ~TKWOCustomRadioGroup() override;

  int ItemIndex() const { return value_; }
  // Clamped to -1 .. count - 1 (stored as read while the form data is read); fires nothing. A focus
  // on the old button moves to the new one.
  void SetItemIndex(int value);

protected:
  void SetButtonCount(int count) override;
  void UpdateButtons() override;
  int ClickValue(int index, bool& skipClick) override;
  // ItemIndex follows the list's end.
  void ItemsChange(TObject* sender) override;
  void Loaded() override;
  // The accelerator focuses the checked button (or the first one).
  void CMDialogChar(TWMKey& message) override;
  // The checked button takes the focus; coming back from it (Shift+Tab), the focus moves on.
  void WMSetFocus(TWMSetFocus& message) override;

private:
  void buttonClick(TObject* sender) { ButtonClick(sender); }
  friend class TKWORadioGroupButton;
};

KESTRUM_PUBLISHED_CLASS(TKWORadioGroup, TKWOCustomRadioGroup)
