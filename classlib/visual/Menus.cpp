// Menu items, menus, the main menu and pop-up menus over the system's menus.
#include "classlib/visual/Menus.h"

#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"

#include <algorithm>

using namespace controls_detail;

// ---------------------------------------------------------------------------------------------
// Shortcuts
// ---------------------------------------------------------------------------------------------

namespace {

// Pairs a virtual key code with the text a shortcut shows for it; kKeyNames holds the keys that
// keyName cannot work out from the code itself.
struct KeyName {
  std::uint16_t key;
  const char* name;
};

constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},   {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},   {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},      {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

// Virtual key codes of letters and digits equal their character codes, so those are cast directly;
// function keys are counted from VK_F1, so VK_F1 + 4 gives "F5". An empty result marks a key
// without a name. Both ShortCutToText and TextToShortCut go through here, so a new name is written
// and read alike.
AnsiString keyName(std::uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return AnsiString(static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F24) return "F" + IntToStr(key - VK_F1 + 1);
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return AnsiString();
}

// Numbers run from 1 to 0xEFFF and then start at 1 again: 61438 gives 61439, and 61439 % 61439 + 1
// gives 1. Zero is never handed out, because Popup reads a zero from TrackPopupMenuEx as "nothing
// chosen".
int nextCommand() {
  static int command = 0;
  command = command % 0xEFFF + 1;
  return command;
}

}  // namespace

// Only the low byte can hold the key, since the modifier flags are ORed in above it. A larger key
// code yields 0, the value that stands for no shortcut.
TShortCut ShortCut(std::uint16_t key, TShiftState shift) {
  if (key & 0xFF00) return 0;
  TShortCut result = key;
  if (shift.Contains(ssShift)) result |= scShift;
  if (shift.Contains(ssCtrl)) result |= scCtrl;
  if (shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut shortCut, std::uint16_t& key, TShiftState& shift) {
  key = shortCut & 0xFF;
  shift = {};
  if (shortCut & scShift) shift << ssShift;
  if (shortCut & scCtrl) shift << ssCtrl;
  if (shortCut & scAlt) shift << ssAlt;
}

// A key without a name gives empty text even when modifiers are set, so a bare "Ctrl+" is never
// shown.
AnsiString ShortCutToText(TShortCut shortCut) {
  const AnsiString name = keyName(shortCut & 0xFF);
  if (name.IsEmpty()) return AnsiString();
  AnsiString text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}

// Modifier prefixes are peeled off in whatever order they come, ignoring case, and what is left is
// compared with the name of each key code. "Ctrl+Shift+Del" loses five characters, then six, and
// "Del" is found as VK_DELETE, to which both flags are added.
TShortCut TextToShortCut(const AnsiString& text) {
  AnsiString rest = text.Trim();
  TShortCut modifiers = 0;
  for (;;) {
    // The length must exceed the prefix, so at least one character remains as the key name; a lone
    // "Shift+" is not taken apart.
    if (rest.Length() > 6 && SameText(rest.SubString(1, 6), "Shift+")) {
      modifiers |= scShift;
      rest = rest.SubString(7, rest.Length());
    } else if (rest.Length() > 5 && SameText(rest.SubString(1, 5), "Ctrl+")) {
      modifiers |= scCtrl;
      rest = rest.SubString(6, rest.Length());
    } else if (rest.Length() > 4 && SameText(rest.SubString(1, 4), "Alt+")) {
      modifiers |= scAlt;
      rest = rest.SubString(5, rest.Length());
    } else {
      break;
    }
  }
  for (unsigned key = 1; key < 256; ++key)
    if (SameText(keyName(static_cast<std::uint16_t>(key)), rest)) return static_cast<TShortCut>(key | modifiers);
  return 0;
}

// A single ampersand is dropped and the character after it kept; a doubled one becomes one literal
// ampersand. "&File" gives "File" and "Save && Exit" gives "Save & Exit". An ampersand at the very
// end disappears.
AnsiString StripHotkey(const AnsiString& caption) {
  AnsiString result;
  for (int i = 1; i <= caption.Length(); ++i) {
    if (caption[i] == '&') {
      if (i < caption.Length() && caption[i + 1] == '&') result += '&';
      // Steps onto the character after the ampersand, so the second half of a pair is consumed
      // here and not taken as the start of another hotkey.
      ++i;
      if (i <= caption.Length() && caption[i] != '&') result += caption[i];
      continue;
    }
    result += caption[i];
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem
// ---------------------------------------------------------------------------------------------

void TMenuItem::Publish(TPublisher<TMenuItem>& p) {
  p.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  p.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  p.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  p.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
  p.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  p.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  p.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
  p.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  p.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Property("OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(nextCommand()) {}

// Children go first, while this item is still linked to its parent. The item then takes itself out
// of the parent's list, and only afterwards reports the change, so that a rebuilt menu no longer
// contains it.
TMenuItem::~TMenuItem() {
  Destroying();
  Clear();
  if (parent_) {
    TMenuItem* parent = parent_;
    parent->items_.erase(std::remove(parent->items_.begin(), parent->items_.end(), this), parent->items_.end());
    parent_ = nullptr;
    parent->changed();
  }
}

// Every setter that alters what the system menu shows ends here. An item outside a menu has
// nothing to update, and a menu being destroyed is left alone because its items are torn down
// along with it.
void TMenuItem::changed() {
  TMenu* menu = GetParentMenu();
  if (menu && !menu->ComponentState().Contains(csDestroying)) menu->MenuChanged();
}

void TMenuItem::SetCaption(const AnsiString& value) {
  if (caption_ == value) return;
  caption_ = value;
  changed();
}

void TMenuItem::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  // Checking a radio item unchecks its radio siblings of the same group. Their fields are written
  // directly, not through SetChecked, so the menu is told once for the whole switch. Unchecking
  // touches no sibling, so a group may end up with nothing checked.
  if (value && radioItem_ && parent_)
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  changed();
}

void TMenuItem::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  changed();
}

void TMenuItem::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  changed();
}

void TMenuItem::SetDefault(bool value) {
  if (default_ == value) return;
  // A parent has at most one default item: all siblings, this item included, are cleared before
  // the new value is stored.
  if (value && parent_)
    for (TMenuItem* sibling : parent_->items_) sibling->default_ = false;
  default_ = value;
  changed();
}

void TMenuItem::SetRadioItem(bool value) {
  if (radioItem_ == value) return;
  radioItem_ = value;
  changed();
}

void TMenuItem::SetGroupIndex(std::uint8_t value) {
  if (groupIndex_ == value) return;
  groupIndex_ = value;
  changed();
}

void TMenuItem::SetShortCut(TShortCut value) {
  if (shortCut_ == value) return;
  shortCut_ = value;
  changed();
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// A null item is ignored, and an item that already has a parent must be removed from it first. The
// index is clamped, so inserting at 9 into three items appends at 3.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item->parent_) throw EMenuError("Menu inserted twice");
  if (item == this) throw EMenuError("A menu item cannot hold itself");
  // Walks up the ancestors to keep the tree free of cycles; GetParentMenu climbs until there is no
  // parent and would otherwise never end.
  for (TMenuItem* p = parent_; p; p = p->parent_)
    if (p == item) throw EMenuError("A menu item cannot hold itself");
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  changed();
}

// Only detaches the item; the object stays alive and the caller must see to it. Clear, by
// contrast, destroys the items.
void TMenuItem::Delete(int index) {
  TMenuItem* item = Items(index);
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index < 0) throw EMenuError("Sub-menu is not in menu");
  Delete(index);
}

// Each destroyed item erases itself from items_ in its destructor, which is what makes this loop
// end. Taking the last one avoids shifting the others.
void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Looks at direct children only and compares without case or hotkey marks, so "open" finds
// "&Open".
TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  const AnsiString wanted = StripHotkey(caption);
  for (TMenuItem* item : items_)
    if (AnsiSameText(StripHotkey(item->caption_), wanted)) return item;
  return nullptr;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

// The item is taken out before the index is clamped, so the value is its final position. With A,
// B, C, moving A to 2 leaves B, C, and inserting at 2 gives B, C, A.
void TMenuItem::SetMenuIndex(int value) {
  if (!parent_) return;
  TMenuItem* parent = parent_;
  parent->items_.erase(std::remove(parent->items_.begin(), parent->items_.end(), this), parent->items_.end());
  value = std::clamp(value, 0, parent->Count());
  parent->items_.insert(parent->items_.begin() + value, this);
  parent->changed();
}

// Only the invisible root item of a menu has menu_ set, so the search climbs to the top. The
// result is null for a tree that belongs to no menu; an item merged into another main menu still
// reports its own.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->parent_) item = item->parent_;
  return item->menu_;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  // The check mark is toggled before the event, so the OnClick handler already sees the new state.
  if (autoCheck_) SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

// Asking the menu for its handle builds the system menu, and appendTo fills in handle_ on the way.
// An item without children gets no sub-menu and so has no handle of its own.
HMENU TMenuItem::Handle() {
  if (TMenu* menu = GetParentMenu()) menu->Handle();
  return handle_;
}

// The root item is kept out of sight: top-level items name the menu itself as parent.
// SetParentComponent does the reverse, adding to the root when it is given a menu.
TComponent* TMenuItem::GetParentComponent() const {
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  if (parent_) parent_->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent)) item->Add(this);
}

// Items with an owner other than root are passed over.
void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TMenuItem* item : items_)
    if (item->Owner() == root) proc(item);
}

// Adds this item at the end of the given system menu, building its sub-menu first by recursion. A
// hidden item adds nothing, and its children are not built either.
void TMenuItem::appendTo(HMENU menu) {
  if (!visible_) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
  info.wID = static_cast<UINT>(command_);
  // Must outlive the InsertMenuItemW call, because info.dwTypeData points into it; that is why it
  // is declared outside the branch that fills it.
  std::u16string text;
  if (IsLine()) {
    info.fType = MFT_SEPARATOR;
  } else {
    info.fType = MFT_STRING | (radioItem_ ? MFT_RADIOCHECK : 0);
    info.fMask |= MIIM_STRING;
    text = Wide(caption_);
    // The tab makes the system set the shortcut in a column of its own, as in "Save", tab,
    // "Ctrl+S".
    if (shortCut_) text += u"\t" + Wide(ShortCutToText(shortCut_));
    info.dwTypeData = const_cast<wchar_t*>(W(text));
  }
  info.fState = (checked_ ? MFS_CHECKED : 0) | (enabled_ ? 0 : MFS_DISABLED) | (default_ ? MFS_DEFAULT : 0);
  if (!items_.empty()) {
    handle_ = CreatePopupMenu();
    for (TMenuItem* item : items_) item->appendTo(handle_);
    info.fMask |= MIIM_SUBMENU;
    info.hSubMenu = handle_;
  }
  InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
}

void TMenuItem::destroyHandle() {
  handle_ = nullptr;  // the system menu of the root owns (and destroys) the sub-menus
  for (TMenuItem* item : items_) item->destroyHandle();
}

// ---------------------------------------------------------------------------------------------
// TMenu
// ---------------------------------------------------------------------------------------------

void TMenu::Publish(TPublisher<TMenu>&) {}

// The root item has no owner; the unique_ptr alone keeps it. Its menu_ link is how every item
// below finds this menu.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {
  items_->menu_ = this;
}

TMenu::~TMenu() {
  // Sets csDestroying before the items go, so that their changed() calls no longer reach this
  // menu.
  Destroying();
  DestroyHandle();
}

// Built on first use and kept until a change drops it. The items come from ShownItems, so a merged
// menu's items are included.
HMENU TMenu::Handle() {
  if (handle_) return handle_;
  handle_ = IsPopup() ? CreatePopupMenu() : CreateMenu();
  if (!handle_) throw EOutOfResources("Cannot create a menu");
  for (TMenuItem* item : ShownItems()) item->appendTo(handle_);
  return handle_;
}

void TMenu::DestroyHandle() {
  if (!handle_) return;
  DestroyMenu(handle_);
  handle_ = nullptr;
  for (TMenuItem* item : ShownItems()) item->destroyHandle();
}

std::vector<TMenuItem*> TMenu::ShownItems() const { return items_->items_; }

// A menu that is not on show is simply dropped and made again at the next Handle() call.
void TMenu::MenuChanged() {
  if (!IsPopup()) {
    // A menu bar shown on a form is replaced there by the new one.
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (form && form->Menu() == this && form->HandleAllocated() && handle_) {
      // The old menu is kept until the form has the new one, since SetMenu does not destroy the
      // menu it replaces and the window must not hold a destroyed one. Clearing handle_ first
      // makes Handle() build afresh.
      HMENU old = handle_;
      handle_ = nullptr;
      for (TMenuItem* item : ShownItems()) item->destroyHandle();
      ::SetMenu(form->Handle(), Handle());
      DrawMenuBar(form->Handle());
      DestroyMenu(old);
      return;
    }
  }
  DestroyHandle();
}

void TMainMenu::Publish(TPublisher<TMainMenu>&) {}

// Cuts the link in both directions, so neither partner is left pointing at a destroyed menu.
TMainMenu::~TMainMenu() {
  if (mergedInto_) mergedInto_->Unmerge(this);
  if (merged_) Unmerge(merged_);
}

void TMainMenu::MenuChanged() {
  TMenu::MenuChanged();
  // The menu this one is merged into shows these items too, so it has to be rebuilt as well.
  if (mergedInto_ && !mergedInto_->ComponentState().Contains(csDestroying)) mergedInto_->MenuChanged();
}

// One menu can be merged in at a time, and a menu can be merged into only one other; earlier links
// are undone first. Null just unmerges the current one.
void TMainMenu::Merge(TMainMenu* menu) {
  if (menu == merged_ || menu == this) return;
  if (merged_) Unmerge(merged_);
  if (!menu) return;
  if (menu->mergedInto_) menu->mergedInto_->Unmerge(menu);
  merged_ = menu;
  menu->mergedInto_ = this;
  menu->FreeNotification(this);
  MenuChanged();
}

void TMainMenu::Unmerge(TMainMenu* menu) {
  if (!menu || menu != merged_) return;
  // Both links are cleared before MenuChanged, so the rebuild calls ShownItems without the merged
  // items.
  merged_ = nullptr;
  menu->mergedInto_ = nullptr;
  menu->RemoveFreeNotification(this);
  if (!ComponentState().Contains(csDestroying)) MenuChanged();
  // The items stood in this menu's system menu, which is gone or made again without them.
  for (TMenuItem* item : menu->TMenu::ShownItems()) ForgetHandle(item);
}

// Merged items replace all own items that share a GroupIndex with one of them, and the rest are
// ordered by that index. Own File (0), Edit (1), Help (9) with merged Edit (1), Tools (5) gives
// File, the merged Edit, Tools, Help.
std::vector<TMenuItem*> TMainMenu::ShownItems() const {
  std::vector<TMenuItem*> shown = TMenu::ShownItems();
  if (!merged_) return shown;
  const std::vector<TMenuItem*> added = merged_->TMenu::ShownItems();
  std::erase_if(shown, [&](TMenuItem* own) {
    return std::any_of(added.begin(), added.end(),
                       [own](TMenuItem* item) { return item->GroupIndex() == own->GroupIndex(); });
  });
  for (TMenuItem* item : added) {
    auto at = shown.begin();
    // Finds the place after the last item whose index is not greater, so merged items of equal
    // index keep their order; without such an item it goes to the front. The position is searched
    // anew each time because insert invalidates iterators.
    for (auto it = shown.begin(); it != shown.end(); ++it)
      if ((*it)->GroupIndex() <= item->GroupIndex()) at = it + 1;
    shown.insert(at, item);
  }
  return shown;
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == merged_) Unmerge(merged_);
}

namespace {

// Depth first, a parent before its children; the first match wins. Hidden and disabled items are
// searched too, so callers check those states themselves where they matter.
TMenuItem* findItem(const std::vector<TMenuItem*>& items, const std::function<bool(TMenuItem*)>& match) {
  for (TMenuItem* item : items) {
    if (match(item)) return item;
    std::vector<TMenuItem*> children;
    for (int i = 0; i < item->Count(); ++i) children.push_back(item->Items(i));
    if (TMenuItem* found = findItem(children, match)) return found;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindItem(int command) const {
  return findItem(ShownItems(), [command](TMenuItem* item) { return item->Command() == command; });
}

TMenuItem* TMenu::FindShortCut(TShortCut shortCut) const {
  // Zero means no shortcut and would otherwise match the first item that has none.
  if (shortCut == 0) return nullptr;
  return findItem(ShownItems(), [shortCut](TMenuItem* item) { return item->ShortCut() == shortCut; });
}

bool TMenu::IsShortCut(TWMKey& message) {
  TMenuItem* item = FindShortCut(::ShortCut(message.CharCode, KeyDataToShiftState(message.KeyData)));
  if (!item) return false;
  // A disabled or hidden parent blocks the shortcut as much as the item's own state does.
  for (TMenuItem* i = item; i && i != items_.get(); i = i->Parent())
    if (!i->Enabled() || !i->Visible()) return false;
  item->Click();
  return true;
}

// True means that the command belongs to this menu, even if the item is disabled and Click does
// nothing.
bool TMenu::DispatchCommand(int command) {
  TMenuItem* item = FindItem(command);
  if (!item) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { items_->GetChildren(proc, root); }

// ---------------------------------------------------------------------------------------------
// TPopupMenu
// ---------------------------------------------------------------------------------------------

void TPopupMenu::Publish(TPublisher<TPopupMenu>& p) {
  p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  p.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  p.Property("OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

// The free notification lets Notification clear the pointer when the component is destroyed first.
void TPopupMenu::SetPopupComponent(TComponent* value) {
  if (popupComponent_ == value) return;
  if (popupComponent_) popupComponent_->RemoveFreeNotification(this);
  popupComponent_ = value;
  if (value) value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::DoPopup(TObject* sender) {
  if (OnPopup) OnPopup(sender);
}

void TPopupMenu::Popup(int x, int y) {
  // Runs before the handle is made, so an OnPopup handler can still change the items that will be
  // shown.
  DoPopup(this);
  popupPoint_ = TPoint(x, y);
  TModalRequest request;
  request.Kind = TModalKind::PopupMenu;
  request.Source = this;
  request.Point = popupPoint_;
  int answer = 0;
  // When the hook answers, no system menu appears. Its choice is clicked only if FindItem finds
  // that same item in this menu.
  if (CallModalHook(request, answer)) {
    if (request.MenuChoice && FindItem(request.MenuChoice->Command()) == request.MenuChoice) request.MenuChoice->Click();
    return;
  }
  HMENU menu = Handle();
  HWND owner = Application ? Application->ActiveWindowHandle() : nullptr;
  // TPM_RETURNCMD makes the call return the chosen command instead of sending WM_COMMAND to the
  // owner window.
  UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
  if (alignment_ == paRight) flags |= TPM_RIGHTALIGN;
  else if (alignment_ == paCenter) flags |= TPM_CENTERALIGN;
  else flags |= TPM_LEFTALIGN;
  if (Application) Application->ModalStarted();
  const int command = static_cast<int>(TrackPopupMenuEx(menu, flags, x, y, owner, nullptr));
  if (Application) Application->ModalFinished();
  // An empty message gets the owner's message loop moving after the menu closes, a customary step
  // with TrackPopupMenuEx.
  if (owner) PostMessageW(owner, WM_NULL, 0, 0);
  // Dispatched after ModalFinished, so the item's handler runs outside the modal bracket.
  if (command) DispatchCommand(command);
}
