// The button groups' base, TKWOCustomButtonGroup: a group box with one button per line of Items,
// laid out in columns inside the frame (KWOArrangeButtons, KWOGroupBoxRules.h). The radio group
// (KWORadioGroup.h) keeps an ItemIndex, the check group (KWOCheckGroup.h) a bit mask Value.
//
// The buttons are the group's own: made and freed with Items, never streamed, no other control can
// be dropped into the group, and every appearance setting of the group is copied into all of them.
// ReadOnly is the buttons' too, so that a read-only group's buttons do not change.
//
// Events. A user's click on a button that changes the group's value fires the group's OnClick, then
// OnChange(group, the button's index); a check group with IgnoreValue fires OnChange alone. Changes
// from code fire nothing; EndUpdate(true) fires OnChange(group, -1).
#pragma once

#include "components/controls/KWOButtonControl.h"
#include "components/controls/KWOGroupBox.h"
#include "components/graphics/KWOGlyphTextLayout.h"

#include <memory>
#include <vector>

KESTRUM_ENUM(TKWOChildHelpContextID, ciDefault, ciSameAsParent, ciAutoNumbered)
using TKWOChildBtnClick = TClosure<void(TObject* Sender, int ButtonIndex)>;

class TKWOCustomButtonGroup : public TKWOCustomGroupBox {
  KESTRUM_CLASS(TKWOCustomButtonGroup, TKWOCustomGroupBox)

public:
  // One column, shared item height, 4 pixels of indent; no controls dropped in.
  explicit TKWOCustomButtonGroup(TComponent* owner);
  ~TKWOCustomButtonGroup() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* value) { items_->Assign(value); }
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TKWOButtonControl* Buttons(int index) const { return buttons_.at(index); }
  int IndexOfButton(TObject* button) const;
  // Buttons call these from their constructor and destructor.
  void RegisterButton(TKWOButtonControl* button);
  void UnRegisterButton(TKWOButtonControl* button);
  // What a button's constructor does to join the group: replicatable, hidden until placed, no
  // parent's hints, transparent, registered, the group's Enabled, placed in the group.
  void AdoptButton(TKWOButtonControl* button);
  // A button's mouse message shown to the group (its mouse events fire), without the group taking a
  // press as its own click or capture.
  void ShowMouseMessage(const TMessage& message);

  int Columns() const { return columns_; }
  // 1 .. 32.
  void SetColumns(int value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value);
  int ItemOffset() const { return itemOffset_; }
  void SetItemOffset(int value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool FlatGlyphs() const { return flatGlyphs_; }
  void SetFlatGlyphs(bool value);
  bool GlyphFlat() const { return glyphFlat_; }
  void SetGlyphFlat(bool value);
  int GlyphSize() const { return glyphSize_; }
  void SetGlyphSize(int value);
  bool UseBitmap() const { return useBitmap_; }
  void SetUseBitmap(bool value);
  TCustomImageList* GlyphImageList() const { return glyphImages_.List(); }
  void SetGlyphImageList(TCustomImageList* value);
  // Index 0 GlyphImageIndex, 1 GlyphListIndex; negative values are ignored.
  int GetGlyphIndex(int index) const { return index == 0 ? glyphImageIndex_ : glyphListIndex_; }
  void SetGlyphIndex(int index, int value);
  bool GlyphTransparent() const { return glyphTransparent_; }
  void SetGlyphTransparent(bool value);
  TColor GlyphTransparentColor() const { return glyphTransparentColor_; }
  void SetGlyphTransparentColor(TColor value);
  TKWOGlyphTextFocusStyle FocusStyle() const { return focusStyle_; }
  void SetFocusStyle(TKWOGlyphTextFocusStyle value);
  TColor FocusColor() const { return focusColor_; }
  void SetFocusColor(TColor value);
  bool UseFocusColor() const { return useFocusColor_; }
  void SetUseFocusColor(bool value);
  TKWOGlyphTextLayout* BtnAlignment() const { return btnAlignment_.get(); }
  void SetBtnAlignment(TKWOGlyphTextLayout* value);
  TKWO3DCaption* Font3D() const { return font3D_.get(); }
  void SetFont3D(TKWO3DCaption* value) { font3D_->Assign(value); }
  // The group's help context (the control's), and how its buttons take theirs from it (each
  // button's own HelpContext).
  void SetHelpContext(int value);
  TKWOChildHelpContextID HelpContextBtn() const { return helpContextBtn_; }
  void SetHelpContextBtn(TKWOChildHelpContextID value);
  // Button i's help context by HelpContextBtn: 0, the group's, or the group's + i + 1.
  int ButtonHelpContext(int index) const;
  int ButtonHelpContext(TObject* button) const { return ButtonHelpContext(IndexOfButton(button)); }
  // With AutoSize, a group of fixed item height takes the height of its rows.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);

  // The group's value: ItemIndex or Value of the descendants.
  virtual int GetFieldValue() { return value_; }
  bool CanModify() const { return !readOnly_; }
  // Places the buttons (KWOArrangeButtons) and shows them; nothing while reading, updating or
  // without buttons.
  void ArrangeButtons();
  // The height of the rows with caption and bevel (KWOButtonGroupAutoHeight).
  bool CanAutoSize(int& newWidth, int& newHeight);
  // A button's click or change: the value again; when it changed, the group's OnClick; then
  // OnChange(group, index). Nothing while the buttons are being brought up to date.
  void ButtonClick(TObject* sender);

  // The base's, then the buttons placed again.
  void GetChange(TObject* sender) override;
  // Without a repaint of its own; with repaint the buttons placed again and OnChange(group, -1).
  void EndUpdate(bool repaint) override;
  using TKWOCustomGroupBox::EndUpdate;

  // The buttons are the group's: none is streamed.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  TKWOChildBtnClick OnChange;

protected:
  // Makes or frees buttons until there are count.
  virtual void SetButtonCount(int count) = 0;
  // The buttons made for Items and given the group's settings and value.
  virtual void UpdateButtons() = 0;
  // The value after a click of button index; skipClick: fire OnChange without OnClick.
  virtual int ClickValue(int index, bool& skipClick) = 0;
  // Items changed (not while reading): the descendant's rule, then (not while loading) UpdateButtons.
  virtual void ItemsChange(TObject* sender);
  // The settings every button takes from the group (the descendants add their own).
  void ApplyCommonSettings(TKWOButtonControl* button, int index);
  // Frees the last button, moving a focus it holds to the group (or the group's parent).
  void FreeLastButton();
  // Set while UpdateButtons runs: button clicks are ignored.
  bool UpdatingButtons() const { return updatingButtons_; }
  void SetUpdatingButtons(bool value) { updatingButtons_ = value; }
  bool ReadingGroup() const { return reading_; }

  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void ReadState(TReader* reader) override;
  void DoThemeChanged() override;
  void CMEnabledChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void WMSize(TWMSize& message) override;
  // Checked after the group's own form data is read.
  virtual void CheckRead() {}
  // The glyph settings changed: the buttons again, then the change shown.
  void GetIMLGlyphChange(TObject* sender);

  int value_ = -1;

private:
  bool isGlyphListStored() const;
  void readGlyphInternal(TReader* reader);
  void writeGlyphInternal(TWriter* writer);
  void glyphListChange(TObject* sender) { GetIMLGlyphChange(sender); }
  void itemsChange(TObject* sender) { ItemsChange(sender); }
  void font3DChange(TObject* sender) { GetIMLGlyphChange(sender); }
  void alignmentChange(TObject*);

  std::unique_ptr<TStringList> items_;
  std::unique_ptr<TKWOGlyphTextLayout> btnAlignment_;
  std::unique_ptr<TKWO3DCaption> font3D_;
  TKWOImageListRef glyphImages_;
  std::vector<TKWOButtonControl*> buttons_;
  TColor focusColor_ = clGray;
  TColor glyphTransparentColor_ = clOlive;
  TKWOGlyphTextFocusStyle focusStyle_ = fcText;
  TKWOChildHelpContextID helpContextBtn_ = ciDefault;
  int itemHeight_ = -1;
  int itemOffset_ = 4;
  int columns_ = 1;
  int glyphSize_ = 13;
  int glyphImageIndex_ = 0;
  int glyphListIndex_ = 0;
  bool flatGlyphs_ = false;
  bool glyphFlat_ = false;
  bool useBitmap_ = false;
  bool useFocusColor_ = false;
  bool readOnly_ = false;
  bool multiLine_ = true;
  bool glyphTransparent_ = false;
  bool autoSize_ = false;
  bool updatingButtons_ = false;
  bool reading_ = false;
  bool arranging_ = false;
};
