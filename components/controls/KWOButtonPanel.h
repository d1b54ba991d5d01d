// The button panel: a filled panel holding a collection of special buttons (KWOSBtn.h), laid out in a
// grid of equal ButtonWidth x ButtonHeight cells that the panel sizes itself to. Hidden buttons take
// no cell. A click on a button fires the item's OnClick, then the panel's OnButtonClick with the
// button and its index. With ButtonParentCtlXP the buttons follow the panel's theme mode.
//
// The grid (KWOButtonPanelGrid in KWOButtonPanelRules.h): as many columns as fit the width (one at
// least, no more than there are visible buttons), then rows for the rest; the panel becomes the
// grid plus its bevel on each side, one pixel taller. Cell sizes below 1 are taken as 1.
#pragma once

#include "components/controls/KWOButtonPanelRules.h"
#include "components/controls/KWOPanelFill.h"
#include "components/controls/KWOSBtn.h"

#include <memory>

using TKWOBtnClickEvent = TClosure<void(TObject* Sender, TKWOSpeedButton* Button, int Index)>;

class TKWOButtonPanel : public TKWOCustomPanelFill, public IKWOSpecialButtonsOwner {
  KESTRUM_CLASS(TKWOButtonPanel, TKWOCustomPanelFill)

public:
  // Buttons of 20 x 20 in ubsWin40 following the panel's theme; opaque, takes no controls, no
  // ParentBackground.
  explicit TKWOButtonPanel(TComponent* owner);
  ~TKWOButtonPanel() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  TKWOSpecialButtons* Buttons() const { return buttons_.get(); }
  void SetButtons(TKWOSpecialButtons* value) { buttons_->Assign(value); }
  // Index 0 ButtonHeight, 1 ButtonWidth; a change lays the grid out again (GetChange).
  int GetBtnSize(int index) const { return index == 0 ? buttonHeight_ : buttonWidth_; }
  void SetBtnSize(int index, int value);
  int ButtonHeight() const { return buttonHeight_; }
  int ButtonWidth() const { return buttonWidth_; }
  // Every button takes the style (and, with ButtonParentCtlXP, the panel's theme mode).
  TKWOUserButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetBtnStyle(TKWOUserButtonStyle value);
  bool ButtonParentCtlXP() const { return buttonParentCtlXP_; }
  void SetCustomButtonXP(bool value);
  // Every button takes the theme mode inside its own update bracket.
  void SetCustomButtonsXPMode(TKWOThemeMode mode);

  // A button added (or inserted at index), the buttons' theme and the grid brought up to date; the
  // new item's index.
  int AddButton();
  int InsertButton(int index);

  // The filled panel's, then the grid laid out again.
  void GetChange(TObject* sender) override;
  // No buttons.
  bool GetEmpty() override;
  // Lays the visible buttons out in the grid and sizes the panel to it; not re-entered, not while
  // loading or reading.
  virtual void SetBorders();

  // IKWOSpecialButtonsOwner: a change of the buttons lays them out again; a click fires OnButtonClick.
  void SpecialButtonsChanged(TKWOSpecialButtons* buttons) override;
  void SpecialButtonClick(TKWOSpeedButton* button, int index) override;

  TKWOBtnClickEvent OnButtonClick;

protected:
  virtual void CreateButtons();
  void DoThemeChanged() override;
  void Loaded() override;
  void WMSize(TWMSize& message) override;

private:
  // The collection's OnChange: with ButtonParentCtlXP the buttons take the panel's theme mode.
  void getBtnsChange(TObject* sender);
  void initBtnStyle();
  bool isBusy() const;
  TCollection* buttonsCollection() const { return buttons_.get(); }

  std::unique_ptr<TKWOSpecialButtons> buttons_;
  TKWOUserButtonStyle buttonStyle_ = ubsWin40;
  int buttonWidth_ = 20;
  int buttonHeight_ = 20;
  bool buttonParentCtlXP_ = true;
  bool layingOut_ = false;
};
