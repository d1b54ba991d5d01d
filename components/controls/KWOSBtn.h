// Special buttons: buttons described as items of a collection (TKWOSpecialButtons). Each item
// (TKWOSpecialButton) owns a speed button that it makes on the collection's owner control and keeps
// in step with its own settings; a click on it fires the item's OnClick with the item's index, then
// tells the owner. The owners (the edit with embedded buttons, the button panel) implement
// IKWOSpecialButtonsOwner, through which the collection tells them of clicks and changes.
//
// The speed button belongs to the owner control, which may free it first (when the owner goes
// before the collection): the item learns of it by free notification and never frees it twice.
#pragma once

#include "components/controls/KWOSpeedButton.h"

#include <memory>

class TKWOSpecialButton;
class TKWOSpecialButtons;
class TKWOSpeedButtonWatch;

// What the owner of special buttons answers.
class IKWOSpecialButtonsOwner {
public:
  static constexpr TGUID IID{0x5B0F2A31, 0x7C44, 0x4E2B, {0x9A, 0x61, 0x0D, 0x3E, 0x55, 0x21, 0xB7, 0x48}};
  // An item or the collection changed (with the collection's NotifyOwner): the owner lays its
  // buttons out again.
  virtual void SpecialButtonsChanged(TKWOSpecialButtons* buttons) = 0;
  // The button of the item at index was clicked (after the item's OnClick).
  virtual void SpecialButtonClick(TKWOSpeedButton* button, int index) = 0;

protected:
  ~IKWOSpecialButtonsOwner() = default;
};

using TKWOOnCustomBtnClick = TClosure<void(TObject* Sender, int Index)>;

class TKWOSpecialButton : public TCollectionItem {
  KESTRUM_CLASS(TKWOSpecialButton, TCollectionItem)

public:
  // Makes the owned objects and the button (CreateButtonControl) on the collection's owner.
  explicit TKWOSpecialButton(TCollection* collection);
  // Frees the button unless its owner already did.
  ~TKWOSpecialButton() override;

  // From another special button: every setting (also into the button); else the base.
  void Assign(TPersistent* source) override;

  // The button (null once its owner freed it).
  TKWOSpeedButton* Button() const { return button_; }
  // Index 0 Caption, 1 Hint; each also the button's.
  const AnsiString& GetString(int index) const { return index == 0 ? caption_ : hint_; }
  void SetString(int index, const AnsiString& value);
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  TKWOThemeMode ThemeMode() const { return themeMode_; }
  void SetThemeMode(TKWOThemeMode value);
  TKWOButtonLayout* Layout() const { return layout_.get(); }
  void SetLayout(TKWOButtonLayout* value) { layout_->Assign(value); }
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  TKWOFxCaption* FontFX() const { return fontFX_.get(); }
  void SetFontFX(TKWOFxCaption* value) { fontFX_->Assign(value); }
  // The PNG glyph; any change of it (an assignment, a load) reaches the button (GetChange).
  TKWOPNGObject* PngGlyph() const { return pngGlyph_.get(); }
  void SetPngGlyph(TKWOPNGObject* value) { pngGlyph_->Assign(value); }
  bool UsePngGlyph() const { return usePngGlyph_; }
  void SetUsePngGlyph(bool value);
  // Kept by the button itself.
  bool AllowAllUp() const;
  void SetAllowAllUp(bool value);
  bool Pressed() const;
  void SetPressed(bool value);
  TCustomImageList* ImageList() const;
  void SetImageList(TCustomImageList* value);
  // ImageIndex (index 0) and ListIndex (index 1); the collection item's SetIndex(position) stays
  // callable beside the setter.
  int GetIndex(int index) const;
  void SetIndex(int index, int value);
  using TCollectionItem::SetIndex;

  // Copies glyph, layout, FX caption, font and PNG glyph into the button; tells the collection.
  void GetChange(TObject* sender);
  // OnClick(item, index), then the owner's SpecialButtonClick.
  void DoOnClick(TObject* sender);
  void DoClick() { DoOnClick(nullptr); }

  TKWOOnCustomBtnClick OnClick;

protected:
  virtual void CreateButtonControl();
  void DefineProperties(TFiler* filer) override;

private:
  friend class TKWOSpeedButtonWatch;
  void buttonFreed() { button_ = nullptr; }
  void readCtlXP(TReader* reader);
  AnsiString caption() const { return caption_; }
  void setCaption(AnsiString value) { SetString(0, value); }
  AnsiString hint() const { return hint_; }
  void setHint(AnsiString value) { SetString(1, value); }

  std::unique_ptr<TBitmap> glyph_;
  std::unique_ptr<TKWOButtonLayout> layout_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TKWOFxCaption> fontFX_;
  std::unique_ptr<TKWOPNGObject> pngGlyph_;
  std::unique_ptr<TKWOSpeedButtonWatch> watch_;
  TKWOSpeedButton* button_ = nullptr;
  AnsiString caption_;
  AnsiString hint_;
  TCursor cursor_ = crArrow;
  int groupIndex_ = 0;
  TKWOThemeMode themeMode_ = ttmNone;
  bool parentFont_ = true;
  bool enabled_ = true;
  bool usePngGlyph_ = false;
};

class TKWOSpecialButtons : public TOwnedCollection {
public:
  // owner: the control the buttons stand on; notifyOwner: tell it of every change.
  TKWOSpecialButtons(TWinControl* owner, bool notifyOwner);

  TWinControl* OwnerControl() const { return owner_; }
  TKWOSpecialButton* Add() { return static_cast<TKWOSpecialButton*>(TCollection::Add()); }
  TKWOSpecialButton* Items(int index) const { return static_cast<TKWOSpecialButton*>(TCollection::Items(index)); }
  // The owner's interface, or null when it has none.
  IKWOSpecialButtonsOwner* OwnerInterface() const;

  TNotifyEvent OnChange;

protected:
  // OnChange; with NotifyOwner, the owner's SpecialButtonsChanged.
  void Update(TCollectionItem* item) override;

private:
  TWinControl* owner_;
  bool notifyOwner_;
};
