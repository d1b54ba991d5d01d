// The library's push button: TKWOCustomButton, the class library's TButton made owner-drawn and
// painted with the library's button faces, glyphs and FX captions, with hot tracking, a drop-down
// menu and the repeated click; TKWOButton publishes it.
//
// Painting. Every paint comes as CN_DRAWITEM: the drawn state (disabled, held, hot or up) and the
// face flags (the default frame for the default look, the focus look for the focus, hot, themed)
// follow the item's state; the face, then glyph and caption. A standard glyph kind is made once from
// the library's strip: a glyph still empty after that draws without one.
//
// Repeated click. While the left button is held over the button, Click repeats (RepeatingDelay to
// the first, RepeatingInterval after it; 0 runs at the system's shortest interval), and the release
// clicks once more. It ends on the release, on capture loss (WM_CANCELMODE, a modal window opened by
// OnClick), when the button is disabled or hidden, and never re-enters a click still running.
#pragma once

#include "classlib/visual/Menus.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOGlyphKind.h"
#include "components/graphics/KWOGlyphTextLayout.h"
#include "components/graphics/KWOGlyphWindows.h"
#include "components/runtime/KWOApplication.h"

#include <memory>

class TKWOCustomButton : public TButton, public IKWOBackground {
  KESTRUM_CLASS(TKWOCustomButton, TButton)

public:
  // 75 x 25, ubsWin40, ttmPlatform, owner-drawn.
  explicit TKWOCustomButton(TComponent* owner);
  ~TKWOCustomButton() override;

  bool GetInterface(const TGUID& iid, void*& object) override;
  // Without a menu, or while it is open: the class library's click (OnClick, ModalResult). With a
  // menu: OnClick, then DropDown.
  void Click() override;
  // Opens DropDownMenu (not while open): the button takes the focus unless it has the default look,
  // shows pushed, OnDropDown, the menu at the bottom-left corner moved right by DropDownIndent
  // (DropDownRight: top-right moved down); then the pending mouse messages are dropped, the capture
  // holder gets WM_CANCELMODE, and the button comes up.
  void DropDown();
  // Clears the hot state and stops a repeated click before hiding.
  void SetVisible(bool value) override;

  // ---- look ----
  TKWOUserButtonStyle ButtonStyle() const { return buttonStyle_; }
  // The glyph style of the button style; invalidates.
  void SetExtStyle(TKWOUserButtonStyle value);
  TKWOButtonState DrawnState() const { return drawnState_; }
  bool DefaultLook() const { return defaultLook_; }
  bool MouseOver() const { return mouseOver_; }
  bool Dropped() const { return dropped_; }
  TKWOButtonLayout* ButtonLayout() const { return buttonLayout_.get(); }
  void SetButtonLayout(TKWOButtonLayout* value) { buttonLayout_->Assign(value); }
  TKWOFxCaption* FontFX() const { return fontFX_.get(); }
  void SetFontFX(TKWOFxCaption* value) { fontFX_->Assign(value); }
  TKWOGlyph* GlyphObject() const { return glyph_.get(); }
  TBitmap* Glyph() const { return glyph_->Glyph(); }
  // Clears the image list first (not while loading); invalidates.
  void SetGlyph(TBitmap* value);
  int NumGlyphs() const { return glyph_->NumGlyphs(); }
  void SetNumGlyphs(int value);
  TKWOGlyphKind GlyphKind() const { return glyphKind_; }
  void SetGlyphKind(TKWOGlyphKind value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool value);
  bool UseCaption() const { return useCaption_; }
  void SetUseCaption(bool value);
  AnsiString GetCaption() const { return useCaption_ ? Caption() : AnsiString(); }
  bool HideHint() const { return hideHint_; }
  void SetHideHint(bool value) { hideHint_ = value; }
  const UnicodeString& Hint() const { return hint_; }
  // Keeps the wide hint; the class library's hint gets its platform form.
  void SetHint(const UnicodeString& value);

  // ---- image list ----
  TCustomImageList* ImageList() const { return imageList_.List(); }
  void SetImageList(TCustomImageList* value);
  // Index 0 ImageIndex, 1 ListIndex; negative and equal values are ignored.
  int GetIndex(int index) const { return index == 0 ? imageIndex_ : listIndex_; }
  void SetIndex(int index, int value);

  // ---- theme ----
  TKWOThemeMode ThemeMode() const { return themeMode_; }
  void SetThemeMode(TKWOThemeMode value);
  bool ThemeGlobalMode() const { return themeGlobalMode_; }
  void SetThemeGlobalMode(bool value);
  bool CtlXP() const { return themeMode_ == ttmPlatform; }
  void SetCtlXP(bool value) { SetThemeMode(KWOThemeModeOfCtlXP(value)); }
  TKWOThemeMode UseThemeMode() const { return KWOUseThemeMode(themeGlobalMode_, themeMode_); }
  bool IsThemed() const { return UseThemeMode() != ttmNone; }

  // ---- drop-down and repeated click ----
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* value);
  int DropDownIndent() const { return dropDownIndent_; }
  void SetDropDownIndent(int value) { dropDownIndent_ = value; }
  bool DropDownRight() const { return dropDownRight_; }
  void SetDropDownRight(bool value) { dropDownRight_ = value; }
  bool RepeatedClick() const { return repeatedClick_; }
  void SetRepeatedClick(bool value) { repeatedClick_ = value; }
  int RepeatingDelay() const { return repeatingDelay_; }
  void SetRepeatingDelay(int value) { repeatingDelay_ = static_cast<std::uint16_t>(value); }
  int RepeatingInterval() const { return repeatingInterval_; }
  void SetRepeatingInterval(int value) { repeatingInterval_ = static_cast<std::uint16_t>(value); }
  bool UseGlobalTimer() const { return useGlobalTimer_; }
  void SetUseGlobalTimer(bool value) { useGlobalTimer_ = value; }
  bool Repeating() const { return repeatTimer_ != nullptr; }

  // ---- IKWOBackground ----
  TBitmap* BackBitmap() override { return KWOBackBitmap(this); }
  bool BackBitmapCheck() override { return KWOBackBitmapCheck(this); }
  // Copies the parent's back bitmap behind the rectangle; false without one.
  bool BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t flags) override;
  // The transparent styles (ubsExplorer, ubsExplorerColored, ubsOfficeTransp), or themed.
  bool isTransparentSet() override;
  TPoint BackMapPoint(const TPoint& point) override { return KWOBackMapPoint(this, point); }
  HPALETTE BackBitmapPalette() override { return KWOBackBitmapPalette(this); }
  void BackUpdate() override { Invalidate(); }
  TControl* BackControl(int) override { return nullptr; }
  int BackControlCount() override { return 0; }

  TNotifyEvent OnDropDown;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;

protected:
  void CreateParams(TCreateParams& params) override;
  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  // The class library's handling; then, with gkCustom, an empty glyph takes the action's image, and
  // (not while loading) the glyph is cleared when the action has no image.
  void ActionChange(TObject* sender, bool checkDefaults) override;
  void Notification(TComponent* component, TOperation operation) override;
  // The default (or focused) look, as the class library tells it: stored, repainted.
  void SetButtonStyle(bool ADefault) override;
  virtual void DoThemeChanged();
  virtual void GetIMLChange(TObject* sender);
  // Font, FX caption or layout changed.
  virtual void GetChange(TObject* sender);
  virtual void DoRepeatedClick();
  virtual void DrawItem(const void* drawItemStruct);
  // The standard glyph of GlyphKind (once per kind).
  void RequestDefaultGlyph();

  void CNDrawItem(TWMDrawItem& message) override;
  void CNMeasureItem(TWMMeasureItem& message) override;
  void WMEraseBkgnd(TWMEraseBkgnd& message) override;
  void WMMouseButton(TWMMouse& message) override;
  void WMCancelMode(TMessage& message) override;
  void WMThemeChanged(TMessage& message) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;

private:
  void executeRepeatedClick(TObject* sender);
  void freeTimer();
  void hotRepaint();
  void readStyle(TReader* reader);
  void readExtStyle(TReader* reader);
  void readCtlXP(TReader* reader);
  void readInternal(TReader* reader);
  void writeInternal(TWriter* writer);
  // Form data keeps the glyph unless it comes from the image list (an image list with gkCustom).
  bool isGlyphStored() const { return !ImageList() || glyphKind_ != gkCustom; }

  std::unique_ptr<TKWOButtonLayout> buttonLayout_;
  std::unique_ptr<TCanvas> canvas_;
  std::unique_ptr<TKWOFxCaption> fontFX_;
  std::unique_ptr<TKWOGlyph> glyph_;
  std::unique_ptr<TKWOTimer> repeatTimer_;
  TKWOImageListRef imageList_;
  TPopupMenu* dropDownMenu_ = nullptr;
  UnicodeString hint_;
  int dropDownIndent_ = 0;
  int imageIndex_ = 0;
  int listIndex_ = 0;
  std::uint16_t repeatingDelay_ = 500;
  std::uint16_t repeatingInterval_ = 100;
  TKWOButtonState drawnState_ = bsUp;
  TKWOUserButtonStyle buttonStyle_ = ubsWin40;
  TKWOThemeMode themeMode_ = ttmPlatform;
  TKWOGlyphKind glyphKind_ = gkCustom;
  bool dropDownRight_ = false;
  bool dropped_ = false;
  bool defaultLook_ = false;
  bool mouseOver_ = false;
  bool multiLine_ = false;
  bool repeatedClick_ = false;
  bool hideHint_ = true;
  bool useCaption_ = true;
  bool useGlobalTimer_ = false;
  bool themeGlobalMode_ = false;
  bool defaultGlyphAsked_ = false;
  bool clicking_ = false;
};

KESTRUM_PUBLISHED_CLASS(TKWOButton, TKWOCustomButton)
