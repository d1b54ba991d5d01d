// The windowed, self-painted base of the library's check box and radio button,
// TKWOButtonControl: a glyph cell of a glyph strip (drawn by the system, the theme, or taken from an
// image list), the caption laid out beside it by Alignment, a focus mark, AutoSize and ReadOnly.
//
// A click must win the focus first: a press on a control without the focus gives it the focus under
// a guard, and is dropped (no click) when the focused control refuses to let it go; CN_COMMAND is
// dropped while the guard is set.
//
// The glyph cell of a state (KWOButtonRules.h) never passes the end of its strip. AutoSize measures
// caption and glyph without a width bound, so a width never depends on the width it replaces.
#pragma once

#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOButtonRules.h"
#include "components/controls/KWOPanel.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOGlyphTextLayout.h"

#include <memory>

class TKWOButtonControl;

// The action link of check boxes and radio buttons: the checked state follows the action's while
// they are equal, set under the control's click guard (so that it fires no click).
class TKWOButtonActionLink : public TWinControlActionLink {
public:
  explicit TKWOButtonActionLink(TControl* client);
  bool IsCheckedLinked() override;
  void SetChecked(bool value) override;

private:
  TKWOButtonControl* button_;
};

class TKWOButtonControl : public TKWOCustomPanel,
                          public IKWOFaceControllerEditable,
                          public IKWOFaceControllerPressable {
  KESTRUM_CLASS(TKWOButtonControl, TKWOCustomPanel)

public:
  // 105 x 17, ParentColor, no child controls, no double clicks.
  explicit TKWOButtonControl(TComponent* owner);
  ~TKWOButtonControl() override;

  // Index 0 AutoSize (with a window: CorrectBounds), 1 GlyphTransparent (with a window: Invalidate),
  // 2 GlyphFlat (without an image list item: the strip made again, GetChange).
  bool GetBool(int index) const;
  virtual void SetBool(int index, bool value);
  TKWOGlyphTextLayout* Alignment() const { return alignment_.get(); }
  void SetAlignment(TKWOGlyphTextLayout* value) { alignment_->Assign(value); }
  TKWO3DCaption* Font3D() const { return font3D_.get(); }
  void SetFont3D(TKWO3DCaption* value) { font3D_->Assign(value); }
  int GlyphSize() const { return glyphSize_; }
  void SetGlyphSize(int value);
  TColor GlyphTransparentColor() const { return glyphTransparentColor_; }
  void SetGlyphTransparentColor(TColor value);
  bool DownGlyph() const { return downGlyph_; }
  void SetDownGlyph(bool value) {
    downGlyph_ = value;
    RemoveGlyph();
  }
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool UseBitmap() const { return useBitmap_; }
  void SetUseBitmap(bool value) { useBitmap_ = value; }
  TKWOGlyphTextFocusStyle FocusStyle() const { return focusStyle_; }
  void SetFocusStyle(TKWOGlyphTextFocusStyle value);
  TColor FocusColor() const { return focusColor_; }
  void SetFocusColor(TColor value);
  bool UseFocusColor() const { return useFocusColor_; }
  void SetUseFocusColor(bool value);
  // Changes do not repaint while set (button groups bracket their changes with it).
  void UpDateNow(bool value) { updating_ = value; }

  virtual bool GetChecked() { return false; }
  virtual void SetChecked(bool) {}
  // Form files store the checked state unless the action link carries it.
  bool IsCheckedStored() const;
  bool CanModify() const { return !readOnly_; }
  // The face controller's questions (IKWOFaceControllerEditable, IKWOFaceControllerPressable).
  bool GetInterface(const TGUID& iid, void*& object) override;
  bool fcGetModified() override { return false; }
  bool fcGetReadOnly() override { return readOnly_; }
  bool fcGetInvalidData() override { return false; }
  bool fcGetPressed() override { return pressed_; }
  // The root interface of these two answers as the base's does.
  HResult QueryInterface(const TGUID& iid, void** object) override {
    return TKWOCustomPanel::QueryInterface(iid, object);
  }
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }

  // The cell of the strip the state shows (KWOButtonRules.h), and the strip's cell count.
  virtual int GlyphCell() = 0;
  // Where the last paint put the glyph, the text and both.
  TRect GlyphRect() const { return glyphRect_; }
  TRect TextRect() const { return textRect_; }
  // The strip while it exists (null between paints).
  TBitmap* GlyphStrip() const { return glyph_.get(); }
  int GlyphCellWidth() const { return cellWidth_; }

  // Not while loading: CorrectBounds; then, unless UpDateNow, Repaint.
  void GetChange(TObject* sender) override;
  // AutoSize, not while loading, reading, writing or destroying, with a window: the control takes the
  // size of its caption and glyph measured at the top left.
  virtual void CorrectBounds();
  // The strip made anew: released, then an image list item's cells or CreateStandardGlyph.
  virtual void CreateGlyph();
  void RemoveGlyph();
  // Draws the glyph of the state into its rectangle on canvas (null: the control's canvas).
  virtual void DrawGlyph(TCanvas* canvas);
  // Lays out and (paint) draws caption, glyph and focus mark; the used rectangle.
  virtual TRect DrawItem(TCanvas* canvas, bool paint, int flag);
  HPALETTE GetPalette() override;

  TNotifyEvent OnChange;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateHandle() override;
  void Loaded() override;
  void Paint() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseExit() override;
  void DoThemeChanged() override;
  void DoExit() override;
  void GetIMLChange(TObject* sender) override;
  // The class library's handling; then, unless the defaults are kept and the control's state is
  // not its default (CheckedIsDefault), the action's checked state (under the click guard).
  void ActionChange(TObject* sender, bool checkDefaults) override;
  // Whether the checked state is the one a new control has: unchecked.
  virtual bool CheckedIsDefault() { return !GetChecked(); }
  TControlActionLinkClass GetActionLinkClass() override { return &ActionLinkClass<TKWOButtonActionLink>; }

  // The strip drawn by the system or the theme.
  virtual void CreateStandardGlyph() = 0;
  // The cells per strip look (check box 2 x states, radio button 4) and the strip's looks for a list
  // item's strip.
  virtual int ImageListCellCount(int stripWidth) = 0;
  // The theme's element of a cell, -1 for none.
  virtual int ThemedElement(int cell) = 0;
  // The focus mark around the text: the radio button widens it and draws it for an empty caption.
  virtual bool FocusMarkAround(TRect& rect);
  virtual void DoTxtChange() { CorrectBounds(); }
  void DrawFocus(TCanvas* canvas, const TRect& rect);
  // The strip's cells drawn by the system: width cells of GlyphSize, each with its DFCS_ state.
  void DrawSystemStrip(const unsigned* states, int count);
  TKWOGlyphCellInput CellInput(int state, int numGlyphs);
  bool ClickGuard() const { return clickGuard_; }
  void SetClickGuard(bool value) { clickGuard_ = value; }

  void CMEnabledChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;
  void WMSetFocus(TWMSetFocus& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void WMSize(TWMSize& message) override;
  void CNCommand(TWMCommand& message) override;

private:
  friend class TKWOButtonActionLink;
  // SetChecked under the click guard.
  void setCheckedGuarded(bool value);
  void paintToControl(int flag);

  std::unique_ptr<TKWOGlyphTextLayout> alignment_;
  std::unique_ptr<TKWO3DCaption> font3D_;
  std::unique_ptr<TBitmap> glyph_;
  TRect areaRect_;
  TRect textRect_;
  TRect glyphRect_;
  TColor focusColor_ = clGray;
  TColor glyphTransparentColor_ = clOlive;
  TKWOGlyphTextFocusStyle focusStyle_ = fcText;
  int cellWidth_ = 0;
  int glyphSize_ = 13;
  bool downGlyph_ = false;
  bool pressed_ = false;
  // The strip stays between paints: made again only when what it shows changes.
  bool releaseAfterPaint_ = false;
  bool autoSize_ = false;
  bool useBitmap_ = false;
  bool glyphFlat_ = false;
  bool useFocusColor_ = false;
  bool readOnly_ = false;
  bool multiLine_ = true;
  bool updating_ = false;
  bool glyphTransparent_ = false;
  bool clickGuard_ = false;
};
