// The edit's auto-completion: inline completion, the drop-down list and the edit's subclassed
// window procedure while it is open.
#include "components/controls/KWOEditAutoComplete.h"

#include "components/controls/KWOBaseEdit.h"
#include "components/controls/KWOEditAutoCompleteRules.h"
#include "components/graphics/KWOStringList.h"

#include <algorithm>

namespace {

// Completes typed text from one list of a string-list container, inline and through a list box
// shown under the edit. AutoCompleteText starts a round: CompleteText records the typed text,
// looks for the inline match and opens or closes the list, and only then is the edit's text
// changed. While the list is open, hookProc stands in for the edit's window procedure, finds the
// component through the window property named here and hands it messages the edit has already
// handled. CancelPopup undoes the hook and closes the list.
constexpr const wchar_t* kHookProperty = L"KWOEditAutoComplete";

}  // namespace

void TKWOEditAutoComplete::Publish(TPublisher<TKWOEditAutoComplete>& p) {
  using A = TKWOEditAutoComplete;
  p.Property("StringList", &A::StringList, &A::SetStringList);
  p.Property("StringListIndex", &A::StringListIndex, &A::SetStrListIndex).Default(0);
  p.Property("Mode", &A::Mode, &A::SetMode);
  p.Property("AddUnknownOn", &A::AddUnknownOn, &A::SetAddUnknownOn);
  p.Property("CaseSensitive", &A::CaseSensitive, &A::SetCaseSensitive).Default(true);
  p.Property("Enabled", &A::Enabled, &A::SetEnabled).Default(true);
  p.Property("IsExact", &A::IsExact, &A::SetIsExact).Default(false);
  p.Property("OnAdd", &A::OnAdd);
  p.Property("OnSelect", &A::OnSelect);
}

TKWOEditAutoComplete::TKWOEditAutoComplete(TComponent* owner) : TKWOCustomComponent(owner) {}

TKWOEditAutoComplete::~TKWOEditAutoComplete() {
  // Goes first: the edit's window would otherwise still call hookProc for a component that is
  // gone.
  CancelPopup();
  retiredList_.reset();
  popupList_.reset();
}

// The index is left as it is and may lie beyond the new container, so entries() and Add check it
// again at each use.
void TKWOEditAutoComplete::SetStringList(TKWOStringList* value) {
  if (stringList_ == value) return;
  if (stringList_) stringList_->RemoveFreeNotification(this);
  stringList_ = value;
  if (stringList_) stringList_->FreeNotification(this);
}

void TKWOEditAutoComplete::SetStrListIndex(int value) {
  if (!stringList_) return;
  // An empty container gives 0, from max(0 - 1, 0); entries() then lists nothing, as 0 is not
  // below the count.
  stringListIndex_ = std::clamp(value, 0, std::max(stringList_->GetCount() - 1, 0));
}

void TKWOEditAutoComplete::Notification(TComponent* component, TOperation operation) {
  TKWOCustomComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == stringList_) stringList_ = nullptr;
  // The list is a child of the edit: freed with it, it is forgotten here.
  if (popupList_ && component == popupList_.get()) (void)popupList_.release();
  if (retiredList_ && component == retiredList_.get()) (void)retiredList_.release();
  if (popupEdit_ && component == reinterpret_cast<TComponent*>(popupEdit_)) CancelPopup();
}

std::vector<UnicodeString> TKWOEditAutoComplete::entries() const {
  std::vector<UnicodeString> result;
  // An empty container (or an index beyond it) lists nothing.
  if (!stringList_ || stringListIndex_ < 0 || stringListIndex_ >= stringList_->GetCount()) return result;
  TStringList* list = stringList_->GetArrayItem(stringListIndex_)->List();
  for (int i = 0; i < list->Count(); ++i) result.push_back(UnicodeString(list->Strings(i)));
  return result;
}

// ---- completion ----

void TKWOEditAutoComplete::AutoCompleteText(TKWOBaseEdit* edit, const UnicodeString& text) {
  if (!enabled_ || !edit) return;
  // Must come before pSetText: CreatePopup compares a single item with the text the edit still
  // holds.
  const UnicodeString completed = CompleteText(edit, text);
  if (KWOAutoCompleteKey(completed, caseSensitive_) == KWOAutoCompleteKey(text, caseSensitive_)) return;
  edit->pSetText(completed);
  // With "ab" typed and "abcde" found, the two calls pass 3 and 3: the place after the typed text
  // and the number of appended characters.
  edit->SetInteger(5, text.Length() + 1);
  edit->SetInteger(2, completed.Length() - text.Length());
}

UnicodeString TKWOEditAutoComplete::CompleteText(TKWOBaseEdit* edit, const UnicodeString& text) {
  UnicodeString result = text;
  // Kept without the completion, since FindMatch searches with it and Escape or focus loss puts it
  // back.
  typedText_ = text;
  if (mode_.Contains(amText)) {
    // The search follows the list's own order, while the drop-down list is sorted: for "ab" and
    // the entries "abz", "abc" the inline text is "abz", yet the first row is "abc".
    const int i = FindMatch();
    if (i >= 0) result = entries()[static_cast<std::size_t>(i)];
  }
  if (mode_.Contains(amPopup)) {
    if (!typedText_.IsEmpty()) Popup(edit, typedText_);
    else CancelPopup();
  }
  return result;
}

int TKWOEditAutoComplete::FindMatch() {
  return KWOAutoCompleteFindMatch(entries(), typedText_, caseSensitive_, isExact_);
}

void TKWOEditAutoComplete::Add(TKWOBaseEdit* edit, const UnicodeString& text) {
  if (!enabled_) return;
  // An exact search whatever isExact_ says, so a longer entry that merely starts with text does
  // not block adding.
  if (KWOAutoCompleteFindMatch(entries(), text, caseSensitive_, true) >= 0) return;
  UnicodeString addText = text;
  bool add = true;
  TKWOAutoCompleteSource addTo = asStringList;
  if (OnAdd) OnAdd(this, edit, addText, add, addTo);
  if (!add || addTo != asStringList || !stringList_) return;
  if (stringListIndex_ < 0 || stringListIndex_ >= stringList_->GetCount()) return;
  stringList_->GetArrayItem(stringListIndex_)->List()->Add(AnsiString(addText));
}

// ---- the drop-down list ----

void TKWOEditAutoComplete::Popup(TKWOBaseEdit* edit, const UnicodeString& text) {
  std::vector<UnicodeString> source;
  if (sources_.Contains(asStringList)) source = entries();
  CreatePopup(edit, KWOAutoCompletePopupItems(std::move(source), text, caseSensitive_));
}

void TKWOEditAutoComplete::CreatePopup(TKWOBaseEdit* edit, const std::vector<UnicodeString>& items) {
  // items[0] is measured below, so an empty set has to stop here.
  if (items.empty() || !edit || !edit->HandleAllocated()) return;
  if (items.size() == 1 &&
      KWOAutoCompleteKey(items[0], caseSensitive_) == KWOAutoCompleteKey(edit->GetText(), caseSensitive_)) {
    CancelPopup();
    return;
  }
  retiredList_.reset();
  if (!popupList_) {
    popupList_ = std::make_unique<TListBox>(nullptr);
    popupList_->FreeNotification(this);
    popupList_->SetVisible(false);
  }
  popupList_->SetParent(edit);
  if (popupEdit_ != edit) {
    if (popupEdit_) popupEdit_->RemoveFreeNotification(this);
    popupEdit_ = edit;
    edit->FreeNotification(this);
  }
  HWND window = edit->Handle();
  // Hooked once per opening: a second pass would store hookProc as the old procedure, and it would
  // then call itself without end.
  if (!oldEditWndProc_) {
    // Set before the procedure is exchanged, as hookProc finds the component only through it.
    SetPropW(window, kHookProperty, this);
    oldEditWndProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TKWOEditAutoComplete::hookProc)));
    hookedWindow_ = window;
  }
  // The window moves to the desktop because a child window is clipped to its parent and could not
  // extend below the edit.
  HWND list = popupList_->Handle();
  ::SetParent(list, GetDesktopWindow());
  SetWindowLongPtrW(list, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | WS_BORDER);
  popupList_->OnMouseUp = TMouseEvent(this, &TKWOEditAutoComplete::ListBoxMouseUp);
  popupList_->Items()->Clear();
  for (const UnicodeString& item : items) popupList_->Items()->Add(AnsiString(item));
  popupList_->Canvas()->Font()->Assign(popupList_->Font());
  const int rowHeight = popupList_->Canvas()->TextHeight(AnsiString(items[0]));
  // With 20 items and rows 13 high this is 8 * 13 + 5 = 109; with 3 items, 3 * 13 + 5 = 44.
  const int height = std::min(static_cast<int>(items.size()), maxPopupRows_) * rowHeight + 5;
  POINT corner{0, edit->Height()};
  ClientToScreen(window, &corner);
  // SWP_NOACTIVATE leaves the focus in the edit, so typing goes on while the list is open.
  SetWindowPos(list, HWND_TOPMOST, corner.x, corner.y, edit->Width(), height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TKWOEditAutoComplete::CancelPopup() {
  if (hookedWindow_ && oldEditWndProc_) {
    // The procedure is restored before the property goes; in the reverse order hookProc would pass
    // messages to DefWindowProcW instead of the edit.
    SetWindowLongPtrW(hookedWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldEditWndProc_));
    RemovePropW(hookedWindow_, kHookProperty);
  }
  oldEditWndProc_ = nullptr;
  hookedWindow_ = nullptr;
  if (popupEdit_) popupEdit_->RemoveFreeNotification(this);
  popupEdit_ = nullptr;
  if (!popupList_) return;
  if (inListEvent_) {
    // Closed from the list's own mouse event: hidden now, freed at the next opening or at the end.
    ShowWindow(popupList_->Handle(), SW_HIDE);
    retiredList_ = std::move(popupList_);
  } else {
    popupList_.reset();
  }
}

void TKWOEditAutoComplete::takeText(const UnicodeString& text) {
  TKWOBaseEdit* edit = popupEdit_;
  if (!edit) return;
  edit->pSetText(text);
  edit->SetInteger(5, edit->GetLength() + 1);
  edit->SelectAll();
}

void TKWOEditAutoComplete::moveHighlight(int delta) {
  if (!popupList_) return;
  const int count = popupList_->Items()->Count();
  if (count == 0) return;
  // Stops at both ends. Without a highlight ItemIndex is -1, so Down gives 0 and Up gives -2,
  // clamped to 0.
  const int index = std::clamp(popupList_->ItemIndex() + delta, 0, count - 1);
  popupList_->SetItemIndex(index);
  takeText(UnicodeString(popupList_->Items()->Strings(index)));
}

LRESULT CALLBACK TKWOEditAutoComplete::hookProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<TKWOEditAutoComplete*>(GetPropW(window, kHookProperty));
  if (!self || !self->oldEditWndProc_) return DefWindowProcW(window, msg, wParam, lParam);
  // The edit's own result is returned unchanged. Afterwards the property is compared before self
  // is read, so a component destroyed meanwhile, whose CancelPopup removed the property, is not
  // touched.
  const LRESULT result = CallWindowProcW(self->oldEditWndProc_, window, msg, wParam, lParam);
  // The edit's own handling may have closed the list (and removed this procedure).
  if (GetPropW(window, kHookProperty) == self && self->popupList_) self->ControlWndProc(window, msg, wParam, lParam);
  return result;
}

void TKWOEditAutoComplete::ControlWndProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (!popupList_ || !popupEdit_) return;
  switch (msg) {
    case WM_CHAR:
      // WM_CHAR carries character codes; for Enter, Space and Escape they equal the virtual key
      // codes (13, 32, 27).
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        const int index = popupList_->ItemIndex();
        if (index >= 0) takeText(UnicodeString(popupList_->Items()->Strings(index)));
        if (OnSelect && popupEdit_) OnSelect(this, popupEdit_, popupEdit_->GetText());
        CancelPopup();
      } else if (wParam == VK_ESCAPE) {
        takeText(typedText_);
        CancelPopup();
      }
      break;
    // Sent once per release, so holding an arrow key down moves the highlight by one row.
    case WM_KEYUP:
      if (wParam == VK_UP) moveHighlight(-1);
      else if (wParam == VK_DOWN) moveHighlight(1);
      break;
    // The cast keeps the sign: a turn of -120 arrives as 65416 in HIWORD and would otherwise count
    // as upward.
    case WM_MOUSEWHEEL: moveHighlight(static_cast<short>(HIWORD(wParam)) > 0 ? -1 : 1); break;
    // Clicking a row focuses the list before ListBoxMouseUp runs; closing here would lose that
    // click.
    case WM_KILLFOCUS:
      // The focus going to the list itself keeps it open.
      if (reinterpret_cast<HWND>(wParam) == popupList_->Handle()) break;
      takeText(typedText_);
      CancelPopup();
      break;
    case WM_CANCELMODE:
      takeText(typedText_);
      CancelPopup();
      break;
    default: break;
  }
}

void TKWOEditAutoComplete::ListBoxMouseUp(TObject*, TMouseButton, TShiftState, int x, int y) {
  if (!popupList_) return;
  // Makes CancelPopup set the list aside instead of deleting it while its own event is still
  // running.
  inListEvent_ = true;
  const int index = popupList_->ItemAtPos(TPoint(x, y), true);
  popupList_->SetItemIndex(index);
  // A click below the last row gives -1 and leaves the list open.
  if (index >= 0) {
    takeText(UnicodeString(popupList_->Items()->Strings(index)));
    if (OnSelect && popupEdit_) OnSelect(this, popupEdit_, popupEdit_->GetText());
    CancelPopup();
  }
  inListEvent_ = false;
}
