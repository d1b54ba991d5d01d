// The windowless button engine of the component library, TKWOBaseGraphicButton: the face state
// machine (up, mouse over, held down, option set, drop-down open, disabled), option groups among the
// siblings with the same GroupIndex, the repeated click while the left button is held, the drop-down
// menu with an optional combo part at the right edge, and the drawing of glyph and caption for a
// descendant's Paint (the speed button, KWOSpeedButton.h).
//
// Option groups. A button with a GroupIndex is an option button: a click presses it (Pressed,
// bsOptionSet) and releases the pressed sibling of the same group on the same parent, without any
// event (CM_BUTTONPRESSED with the group in WParam and the button in LParam); AllowAllUp is shared
// by the group. SetPressed changes the state from code and fires nothing; a pressed button of a
// group without AllowAllUp cannot be released by it.
//
// Timers. Slot 0 checks every 100 ms that the mouse is still over a hot button (the leave
// notification may come late or not at all); slot 1 repeats the click (RepeatingDelay to the first
// repetition, RepeatingInterval after it, the system's shortest interval for 0). A timer is taken
// out of its slot before it is stopped, so an event that stops or frees its own timer is safe. A
// repeated click ends on the release, on capture loss (WM_CANCELMODE, a modal window opened by
// OnClick), when the button is disabled or hidden, and it never re-enters a click still running.
//
// AutoSize. The width follows the caption, glyph and layout measured without a width bound, once
// per change of any of them (so a width never depends on the width it replaces).
#pragma once

#include "classlib/visual/Menus.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/controls/KWOButtonRules.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOGlyphTextLayout.h"
#include "components/graphics/KWOGlyphWindows.h"
#include "components/graphics/Png.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <array>
#include <memory>

// The action link of the library's windowless buttons: caption, hint, enabled, visible and the click
// follow the action as for any control; the checked state and the image index are not linked.
class TKWOSpeedButtonActionLink : public TControlActionLink {
public:
  using TControlActionLink::TControlActionLink;
  bool IsCheckedLinked() override { return false; }
  bool IsImageIndexLinked() override { return false; }
};

class TKWOBaseGraphicButton : public TKWOBaseGraphicControl {
  KESTRUM_CLASS(TKWOBaseGraphicButton, TKWOBaseGraphicControl)

public:
  // 25 x 25, opaque, captures the mouse, double clicks, no caption from the name.
  explicit TKWOBaseGraphicButton(TComponent* owner);
  ~TKWOBaseGraphicButton() override;

  // ---- state ----
  TKWOButtonState State() const { return state_; }
  bool Pressed() const { return pressed_; }
  // See the top of this file; no event.
  void SetPressed(bool value);
  bool MouseOver() const { return state_ == bsMouseOver; }
  bool DroppedDown() const { return state_ == bsDropDownOpen; }
  bool Tracking() const { return tracking_; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  // Broadcasts CM_BUTTONPRESSED to the parent's controls (with a group and a parent).
  void InformOptionSet();

  // ---- repeated click ----
  bool RepeatedClick() const { return repeatedClick_; }
  void SetRepeatedClick(bool value) { repeatedClick_ = value; }
  int RepeatingDelay() const { return repeatingDelay_; }
  void SetRepeatingDelay(int value) { repeatingDelay_ = static_cast<std::uint16_t>(value); }
  int RepeatingInterval() const { return repeatingInterval_; }
  void SetRepeatingInterval(int value) { repeatingInterval_ = static_cast<std::uint16_t>(value); }
  bool UseGlobalTimer() const { return useGlobalTimer_; }
  void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
  // Whether timer slot 0 (mouse-over check) or 1 (repeat) runs.
  bool TimerRunning(int index) const { return index >= 0 && index < 2 && timers_[static_cast<std::size_t>(index)]; }
  // The repeat timer (slot 1) while it runs, else null.
  TKWOTimer* RepeatTimer() const { return timers_[1].get(); }

  // ---- drop-down ----
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* value);
  bool DropDownCombo() const { return dropDownCombo_; }
  // Widens (narrows) the button by DropDownComboWidth, not while loading.
  void SetDropDownCombo(bool value);
  int DropDownComboWidth() const { return dropDownComboWidth_; }
  void SetDropDownComboWidth(int value);
  int DropDownIndent() const { return dropDownIndent_; }
  void SetDropDownIndent(int value);
  bool DropDownRight() const { return dropDownRight_; }
  void SetDropDownRight(bool value);
  // A menu and DropDownCombo: the rightmost DropDownComboWidth pixels open the menu.
  bool HasComboPart() const { return hasCombo_; }
  // Opens DropDownMenu (not while open): bsDropDownOpen, OnDropDown, the menu at the bottom-left
  // corner moved right by DropDownIndent (DropDownRight: the top-right corner moved down); then the
  // pending mouse messages are dropped, the capture holder gets WM_CANCELMODE, and bsMouseOver.
  void DropDown();

  // ---- look ----
  TKWOButtonLayout* ButtonLayout() const { return buttonLayout_.get(); }
  void SetButtonLayout(TKWOButtonLayout* value) { buttonLayout_->Assign(value); }
  TKWOFxCaption* FontFX() const { return fontFX_.get(); }
  void SetFontFX(TKWOFxCaption* value) { fontFX_->Assign(value); }
  TKWOGlyph* GlyphObject() const { return glyph_.get(); }
  TBitmap* Glyph() const { return glyph_->Glyph(); }
  // Clears the image list first (not while loading); invalidates.
  virtual void SetGlyph(TBitmap* value);
  int NumGlyphs() const { return glyph_->NumGlyphs(); }
  // 0 counts as 1.
  void SetNumGlyphs(int value);
  TKWOPNGObject* PngGlyph() const { return pngGlyph_.get(); }
  void SetPngGlyph(TKWOPNGObject* value);
  bool UsePngGlyph() const { return usePngGlyph_; }
  void SetUsePngGlyph(bool value);
  TColor EnterColor() const { return enterColor_; }
  void SetEnterColor(TColor value);
  bool EnterColorChange() const { return enterColorChange_; }
  void SetEnterColorChange(bool value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool value);
  bool UseCaption() const { return useCaption_; }
  void SetUseCaption(bool value);
  bool HideHint() const { return hideHint_; }
  void SetHideHint(bool value) { hideHint_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool HotTrack() const { return hotTrack_; }
  // The drawn text: Caption with UseCaption, else empty.
  AnsiString GetCaption() const;
  // Where the last drawing placed the glyph and the text.
  TRect GlyphRect() const { return glyphRect_; }
  TRect TextRect() const { return textRect_; }
  // The caption, glyph and layout measured without a width bound.
  TRect GetNeededSizeRect();
  HPALETTE GetPalette() override;

  // The only way the mouse and keyboard change State (see the transition table of the state machine).
  void StateChange(TKWOButtonState newState, bool force = false);

  TNotifyEvent OnDropDown;

protected:
  // ---- rules descendants answer ----
  virtual bool IsCustom() { return ImageList() != nullptr; }
  virtual bool IsHotOptionsetMode() { return false; }
  virtual bool IsHotState() { return glyph_->Style() == gsExplorer; }
  virtual bool RepaintOnMouse() { return false; }
  virtual bool ButtonColorChange() { return false; }
  virtual bool VerifyTransparency(int x, int y) { return x >= 0 && x <= Width() && y >= 0 && y <= Height(); }
  // One click of a repetition: the repeat timer's interval becomes RepeatingInterval, then Click.
  virtual void DoRepeatedClick();
  // Glyph and caption into rect of canvas (the descendant's Paint calls it with the content rectangle).
  virtual void DrawGlyphAndText(TCanvas* canvas, const TRect& rect);
  // The descendant's standard glyph when its own is wanted and empty.
  virtual void RequestDefaultGlyph() {}
  // Whether the action gives the glyph (ActionChange).
  virtual bool ActionChangeable() { return true; }
  // The class library's handling; then, when ActionChangeable, the action's image becomes the
  // glyph, or (not while loading) the glyph is cleared when the action has none.
  void ActionChange(TObject* sender, bool checkDefaults) override;
  TControlActionLinkClass GetActionLinkClass() override { return &ActionLinkClass<TKWOSpeedButtonActionLink>; }

  void SetHotTrack(bool value) { hotTrack_ = value; }
  void SetCustomHitTest(bool value) { customHitTest_ = value; }
  // The hit test of mouse moves (the right and bottom edges inside) or releases (the right edge out).
  bool Inside(int x, int y, bool release);

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void GetIMLChange(TObject* sender) override;
  void GetChange(TObject* sender) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseExit() override;

  void CMButtonPressed(TMessage& message) override;
  void CMDialogChar(TWMKey& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMVisibleChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;
  void WMCancelMode(TMessage& message) override;
  // A double click on a pressed button fires DblClick.
  void WMMouseButton(TWMMouse& message) override;

  // The FX caption or the font changed.
  void FontChange(TObject* sender);

private:
  bool isCustomGlyph() const { return const_cast<TKWOBaseGraphicButton*>(this)->IsCustom(); }
  void activateTimer(int index, int interval, void (TKWOBaseGraphicButton::*event)(TObject*));
  void deactivateTimer(int index);
  void verifyMouseOver(TObject* sender);
  void executeRepeatedClick(TObject* sender);
  // Ends a press: tracking off, the repeat timer stopped.
  void endTracking();
  void recomputeCombo();
  void paintNow();
  void releaseSilently();

  std::unique_ptr<TKWOButtonLayout> buttonLayout_;
  std::unique_ptr<TKWOFxCaption> fontFX_;
  std::unique_ptr<TKWOGlyph> glyph_;
  std::unique_ptr<TKWOPNGObject> pngGlyph_;
  std::array<std::unique_ptr<TKWOTimer>, 2> timers_;
  TPopupMenu* dropDownMenu_ = nullptr;
  TRect glyphRect_;
  TRect textRect_;
  TColor enterColor_ = clCaptionText;
  int dropDownComboWidth_ = 12;
  int dropDownIndent_ = 0;
  int groupIndex_ = 0;
  std::uint16_t repeatingDelay_ = 500;
  std::uint16_t repeatingInterval_ = 100;
  TKWOButtonState state_ = bsUp;
  TKWOButtonState prevState_ = bsUp;
  int cursorRecheck_ = 0;
  bool repeatedClick_ = false;
  bool hotTrack_ = false;
  bool dropDownCombo_ = false;
  bool hideHint_ = true;
  bool useCaption_ = true;
  bool dropDownRight_ = false;
  bool enterColorChange_ = false;
  bool multiLine_ = false;
  bool pressed_ = false;
  bool tracking_ = false;
  bool useGlobalTimer_ = false;
  bool autoSize_ = false;
  bool autoSizePending_ = false;
  bool allowAllUp_ = false;
  bool customHitTest_ = true;
  bool hasCombo_ = false;
  bool usePngGlyph_ = false;
  bool clicking_ = false;
};
