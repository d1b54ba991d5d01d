// Menus: items (captions with '&' accelerators, "-" separators, shortcuts, sub-menus), the
// form's main menu and pop-up menus. The system menu handles are made from the items when first
// needed and made again after a change.
//
// In form files the items nest in their menu:
//   object PopupMenu: TPopupMenu
//     object ApplicationExit: TMenuItem
//       Caption = 'Выход'
//       ShortCut = 16465                     (Ctrl+Q)
//       OnClick = ApplicationExitClick
//     end
//   end
#pragma once

#include "classlib/visual/Controls.h"

#include <memory>
#include <vector>

class TMenu;

// A shortcut: the virtual key in the low byte with scShift, scCtrl and scAlt.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(std::uint16_t key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, std::uint16_t& key, TShiftState& shift);
// "Ctrl+Q", "Shift+F10", "Del"; and back (an unknown text gives 0).
AnsiString ShortCutToText(TShortCut shortCut);
TShortCut TextToShortCut(const AnsiString& text);
// The caption without its '&' marks ("&&" stands for one '&').
AnsiString StripHotkey(const AnsiString& caption);

class TMenuItem : public TComponent {
  KESTRUM_CLASS(TMenuItem, TComponent)

public:
  explicit TMenuItem(TComponent* owner);
  // Frees its sub-items and leaves its parent item.
  ~TMenuItem() override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& value);
  // A separator: the caption "-".
  bool IsLine() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // Shown in bold; Enter chooses it.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool value);
  // Checking a radio item unchecks the others of its group.
  std::uint8_t GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(std::uint8_t value);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool value) { autoCheck_ = value; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& value) { hint_ = value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }

  // ---- sub-items ----
  int Count() const { return static_cast<int>(items_.size()); }
  // A bad index raises EMenuError ("Menu index out of range").
  TMenuItem* Items(int index) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Removes the sub-item (it is not freed).
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Frees the sub-items.
  void Clear();
  int IndexOf(TMenuItem* item) const;
  TMenuItem* Find(const AnsiString& caption) const;  // by caption without '&'
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;
  void SetMenuIndex(int value);
  TMenu* GetParentMenu() const;

  // Fires OnClick (AutoCheck toggles Checked first). Nothing when disabled.
  virtual void Click();
  // The command identifier of the item in its menu's handle.
  int Command() const { return command_; }
  // The system menu of the sub-items (made by the menu).
  HMENU Handle();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  TNotifyEvent OnClick;

private:
  friend class TMenu;
  void changed();
  void appendTo(HMENU menu);
  void destroyHandle();

  AnsiString caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
  bool radioItem_ = false;
  bool autoCheck_ = false;
  std::uint8_t groupIndex_ = 0;
  TShortCut shortCut_ = 0;
  AnsiString hint_;
  int imageIndex_ = -1;
  int command_;
  HMENU handle_ = nullptr;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // the menu whose root this item is
  std::vector<TMenuItem*> items_;
};

KESTRUM_EXCEPTION_CLASS(EMenuError, Exception);

class TMenu : public TComponent {
  KESTRUM_CLASS(TMenu, TComponent)

public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  // The root item, whose sub-items are the menu's items.
  TMenuItem* Items() const { return items_.get(); }
  // The system menu made from the items (again after a change).
  HMENU Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // The item with that command identifier or shortcut, or null.
  TMenuItem* FindItem(int command) const;
  TMenuItem* FindShortCut(TShortCut shortCut) const;
  // The item of the key's shortcut, clicked: whether there was one (enabled and visible, up its
  // parents).
  bool IsShortCut(TWMKey& message);
  // Clicks the item of the command identifier.
  bool DispatchCommand(int command);

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildParent() override { return this; }

protected:
  friend class TMenuItem;
  // The items changed: the handle is made again when next needed.
  virtual void MenuChanged();
  virtual bool IsPopup() const { return true; }
  void DestroyHandle();
  // The items the menu shows, in order (its own; a main menu's with a merged menu's).
  virtual std::vector<TMenuItem*> ShownItems() const;
  // The item (and its sub-items) no longer stands in a system menu.
  static void ForgetHandle(TMenuItem* item) { item->destroyHandle(); }

private:
  std::unique_ptr<TMenuItem> items_;
  HMENU handle_ = nullptr;
};

// The menu bar of a form (TCustomForm::Menu).
//
// Merging. Merge(menu) shows the items of another main menu (a child form's) among this one's by
// group index: an item of the merged menu takes the place of this menu's items of its GroupIndex,
// and an item of a group this menu lacks stands after the last item of a lower or equal group.
// Unmerge(menu) shows this menu's own items again. One menu is merged at a time (merging another
// replaces it); a merged menu that changes shows its change here, and one that is freed is unmerged.
class TMainMenu : public TMenu {
  KESTRUM_CLASS(TMainMenu, TMenu)

public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  ~TMainMenu() override;

  void Merge(TMainMenu* menu);
  // Nothing unless menu is the merged one.
  void Unmerge(TMainMenu* menu);
  TMainMenu* Merged() const { return merged_; }

protected:
  void MenuChanged() override;
  bool IsPopup() const override { return false; }
  std::vector<TMenuItem*> ShownItems() const override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  TMainMenu* merged_ = nullptr;      // the menu shown among this one's items
  TMainMenu* mergedInto_ = nullptr;  // the menu this one is shown in
};

KESTRUM_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

// A menu shown at a point: by Popup, or by a right click (the context-menu key) on a control
// whose PopupMenu it is, when AutoPopup is set. Its shortcuts work whether it shows or not.
class TPopupMenu : public TMenu {
  KESTRUM_CLASS(TPopupMenu, TMenu)

public:
  explicit TPopupMenu(TComponent* owner);

  // Fires OnPopup, shows the menu at the screen point and clicks the item chosen (the modal hook
  // answers instead when one is set, Dialogs.h).
  virtual void Popup(int x, int y);
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool value) { autoPopup_ = value; }
  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment value) { alignment_ = value; }
  // The control the menu was last shown for.
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* value);
  TPoint PopupPoint() const { return popupPoint_; }

  TNotifyEvent OnPopup;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  virtual void DoPopup(TObject* sender);

private:
  bool autoPopup_ = true;
  TPopupAlignment alignment_ = paLeft;
  TComponent* popupComponent_ = nullptr;
  TPoint popupPoint_;
};
