// The button panel.
#include "components/controls/KWOButtonPanel.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"

#include <algorithm>

// Lays out its visible buttons in a grid of equal cells and sizes itself to fit that grid. Changes
// of cell size, panel size or the button collection end in SetBorders, which does nothing while
// the panel is loading, being destroyed or already laying out. With ButtonParentCtlXP on, the
// panel's theme mode is also copied into the buttons. A click arrives from the collection through
// SpecialButtonClick and is passed on as OnButtonClick.
void TKWOButtonPanel::Publish(TPublisher<TKWOButtonPanel>& p) {
  using B = TKWOButtonPanel;
  p.Property("Buttons", &B::buttonsCollection);
  p.Property("ButtonHeight", &B::GetBtnSize, &B::SetBtnSize, 0).Default(20);
  p.Property("ButtonWidth", &B::GetBtnSize, &B::SetBtnSize, 1).Default(20);
  p.Property("ButtonStyle", &B::ButtonStyle, &B::SetBtnStyle).Default(ubsWin40);
  p.Property("ButtonParentCtlXP", &B::ButtonParentCtlXP, &B::SetCustomButtonXP).Default(true);
  p.Property("FillObject", &B::FillObject, &B::SetFillObject);
  p.Property("ParentBackground", &B::ParentBackground, &B::SetParentBackground).Default(false);
  p.Property("OnButtonClick", &B::OnButtonClick);
  p.Property("UseDockManager", &B::UseDockManager, &B::SetUseDockManager).Default(false);
  p.Property("DockSite", &B::DockSite, &B::SetDockSite).Default(false);
  p.Property("OnDockDrop", &B::OnDockDrop);
  p.Property("OnDockOver", &B::OnDockOver);
  p.Property("OnGetSiteInfo", &B::OnGetSiteInfo);
  p.Property("OnUnDock", &B::OnUnDock);
}

TKWOButtonPanel::TKWOButtonPanel(TComponent* owner) : TKWOCustomPanelFill(owner) {
  TControlStyle style = ControlStyle();
  style << csOpaque;
  style >> csAcceptsControls >> csSetCaption >> csReplicatable;
  SetControlStyle(style);
  BeginUpdate();
  SetParentBackground(false);
  EndUpdate(false);
  CreateButtons();
}

TKWOButtonPanel::~TKWOButtonPanel() {
  // The buttons belong to the panel: the items let go of them before the panel frees them.
  buttons_->OnChange = nullptr;
  // Set for good, so that notifications sent by Clear cannot start a layout in SetBorders while
  // the items go.
  layingOut_ = true;
  buttons_->Clear();
}

void TKWOButtonPanel::CreateButtons() {
  buttons_ = std::make_unique<TKWOSpecialButtons>(this, true);
  buttons_->OnChange = TNotifyEvent(this, &TKWOButtonPanel::getBtnsChange);
}

bool TKWOButtonPanel::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOSpecialButtonsOwner::IID) {
    // The cast is needed because object is a void pointer: it selects the interface's part of the
    // panel, which may lie at another address than this.
    object = static_cast<IKWOSpecialButtonsOwner*>(this);
    return true;
  }
  return TKWOCustomPanelFill::GetInterface(iid, object);
}

bool TKWOButtonPanel::isBusy() const {
  const TComponentState state = ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying);
}

void TKWOButtonPanel::SetBtnSize(int index, int value) {
  // A cell narrower or lower than a pixel would leave the grid nothing to divide by.
  value = std::max(value, 1);
  // Index 0 is the height and any other the width, as in Publish. A value of 0 has become 1 by
  // now.
  int& size = index == 0 ? buttonHeight_ : buttonWidth_;
  if (size == value) return;
  size = value;
  GetChange(nullptr);
}

void TKWOButtonPanel::initBtnStyle() {
  for (int i = 0; i < buttons_->Count(); ++i) {
    TKWOSpeedButton* button = buttons_->Items(i)->Button();
    // An item may have no button, so each loop tests for it.
    if (!button) continue;
    button->SetButtonStyle(buttonStyle_);
    if (buttonParentCtlXP_) button->SetThemeMode(ThemeMode());
    button->SetHideHint(false);
  }
}

void TKWOButtonPanel::SetBtnStyle(TKWOUserButtonStyle value) {
  buttonStyle_ = value;
  initBtnStyle();
}

void TKWOButtonPanel::SetCustomButtonXP(bool value) {
  buttonParentCtlXP_ = value;
  // Switching this off leaves the buttons with the theme mode they last received.
  if (value) SetCustomButtonsXPMode(ThemeMode());
}

void TKWOButtonPanel::SetCustomButtonsXPMode(TKWOThemeMode mode) {
  for (int i = 0; i < buttons_->Count(); ++i) {
    TKWOSpeedButton* button = buttons_->Items(i)->Button();
    if (!button) continue;
    button->BeginUpdate();
    button->SetThemeMode(mode);
    // Passes on whether the panel is showing, so that a hidden panel asks for no repaint.
    button->EndUpdate(Showing());
  }
}

void TKWOButtonPanel::getBtnsChange(TObject*) {
  if (isBusy()) return;
  if (buttonParentCtlXP_) SetCustomButtonsXPMode(ThemeMode());
}

int TKWOButtonPanel::InsertButton(int index) {
  const TNotifyEvent change = buttons_->OnChange;
  // Detached so that the insertion does not run getBtnsChange through the event; it is called once
  // below, when the item is complete. The scope guard reconnects the handler even if Insert
  // throws.
  buttons_->OnChange = nullptr;
  const TScopeExit reattach([&] { buttons_->OnChange = change; });
  const int added = buttons_->Insert(index)->Index();
  getBtnsChange(nullptr);
  SetBorders();
  return added;
}

int TKWOButtonPanel::AddButton() { return InsertButton(buttons_->Count()); }

void TKWOButtonPanel::GetChange(TObject* sender) {
  TKWOCustomPanelFill::GetChange(sender);
  SetBorders();
}

// Hidden buttons count too, unlike in the layout.
bool TKWOButtonPanel::GetEmpty() { return buttons_->Count() == 0; }

void TKWOButtonPanel::DoThemeChanged() {
  TKWOCustomPanelFill::DoThemeChanged();
  if (buttonParentCtlXP_) SetCustomButtonsXPMode(ThemeMode());
}

void TKWOButtonPanel::Loaded() {
  // Must come before SetBorders, which returns early as long as csLoading is set.
  TKWOCustomPanelFill::Loaded();
  if (buttonParentCtlXP_) SetCustomButtonsXPMode(ThemeMode());
  SetBorders();
}

void TKWOButtonPanel::WMSize(TWMSize& message) {
  TKWOCustomPanelFill::WMSize(message);
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) SetBorders();
}

void TKWOButtonPanel::SpecialButtonsChanged(TKWOSpecialButtons*) { SetBorders(); }

void TKWOButtonPanel::SpecialButtonClick(TKWOSpeedButton* button, int index) {
  if (OnButtonClick) OnButtonClick(this, button, index);
}

void TKWOButtonPanel::SetBorders() {
  // SetBounds below can lead back here through WMSize, and layingOut_ stops that. The test of
  // buttons_ covers calls made during construction, before CreateButtons has run.
  if (layingOut_ || !buttons_ || isBusy()) return;
  layingOut_ = true;
  const TScopeExit done([&] { layingOut_ = false; });
  TKWOBevel* bevel = GetBevel();
  const int ext = bevel->Mode() == bmWindows ? 0 : bevel->Extent();
  TRect area = ClientRect();
  area = TRect(area.Left + ext, area.Top + ext, area.Right - ext, area.Bottom - ext);
  int visible = 0;
  for (int i = 0; i < buttons_->Count(); ++i)
    if (TKWOSpeedButton* button = buttons_->Items(i)->Button(); button && button->Visible()) ++visible;
  // With a width of 104 and a bevel of 2 the area is 100 wide. If the grid comes back with 3
  // columns of 20, the new width is 60 + 104 - 100 = 64. The height works the same way with one
  // pixel added.
  const TKWOButtonPanelGrid grid = KWOButtonPanelGrid(area.Width(), area.Height(), buttonWidth_, buttonHeight_, visible);
  // The grid plus what lies around the area: the bevel, or in bmWindows the window's border.
  SetBounds(Left(), Top(), grid.Columns * buttonWidth_ + Width() - area.Width(),
            grid.Rows * buttonHeight_ + Height() - area.Height() + 1);
  int k = 0;
  for (int i = 0; i < buttons_->Count(); ++i) {
    TKWOSpeedButton* button = buttons_->Items(i)->Button();
    if (!button) break;
    // A hidden button does not advance k, so the next visible one takes its cell and no gap is
    // left.
    if (!button->Visible()) continue;
    // Cells fill row by row: in a grid of 3 by 3, k = 7 gives column 1, row 2. Columns and Rows
    // must not be 0 here; without a visible button the division is not reached.
    const int column = k % grid.Columns, row = (k / grid.Columns) % grid.Rows;
    // The area was measured before the resize, but its left and top depend only on the bevel, so
    // they still hold.
    button->SetBounds(area.Left + column * buttonWidth_, area.Top + row * buttonHeight_, buttonWidth_, buttonHeight_);
    ++k;
  }
}
