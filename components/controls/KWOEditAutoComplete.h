// TKWOEditAutoComplete completes what the user types into a custom edit (KWOEdit.h) from one list
// of a string-list container: inline (amText: the rest of the first match is appended and
// selected, so typing on replaces it) and/or in a drop-down list under the edit (amPopup), and adds
// new texts to the list when the edit loses the focus or Enter is pressed (AddUnknownOn). One
// component can serve several edits; the forms place none.
//
// While the drop-down list is open, the edit's window procedure is subclassed (once per opening,
// always removed by CancelPopup): Enter or Space takes the highlighted entry, Escape and focus loss
// restore what was typed, Up, Down and the wheel move the highlight. Texts stay 16-bit throughout.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/StdCtrls.h"
#include "components/runtime/KWOObject.h"

#include <memory>
#include <vector>

class TKWOBaseEdit;
class TKWOStringList;

KESTRUM_ENUM(TKWOAutoCompleteSource, asStringList)
using TKWOAutoCompleteSources = TSet<TKWOAutoCompleteSource>;
KESTRUM_ENUM(TKWOAutoCompleteMode, amText, amPopup)
using TKWOAutoCompleteModes = TSet<TKWOAutoCompleteMode>;
KESTRUM_ENUM(TKWOAutoCompleteAddOn, aaControlExit, aaControlReturn)
using TKWOAutoCompleteAddOns = TSet<TKWOAutoCompleteAddOn>;

using TKWOAutoCompleteAddEvent = TClosure<void(TObject* Sender, TKWOBaseEdit* editControl, UnicodeString& addText,
                                               bool& add, TKWOAutoCompleteSource& addTo)>;
using TKWOAutoCompleteSelEvent = TClosure<void(TObject* Sender, TKWOBaseEdit* editControl, const UnicodeString& Text)>;

class TKWOEditAutoComplete : public TKWOCustomComponent {
  KESTRUM_CLASS(TKWOEditAutoComplete, TKWOCustomComponent)

public:
  explicit TKWOEditAutoComplete(TComponent* owner);
  ~TKWOEditAutoComplete() override;

  TKWOStringList* StringList() const { return stringList_; }
  void SetStringList(TKWOStringList* value);
  int StringListIndex() const { return stringListIndex_; }
  // Ignored without StringList; clamped to the container's items.
  void SetStrListIndex(int value);
  TKWOAutoCompleteModes Mode() const { return mode_; }
  void SetMode(TKWOAutoCompleteModes value) { mode_ = value; }
  TKWOAutoCompleteAddOns AddUnknownOn() const { return addUnknownOn_; }
  void SetAddUnknownOn(TKWOAutoCompleteAddOns value) { addUnknownOn_ = value; }
  TKWOAutoCompleteSources Sources() const { return sources_; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value) { caseSensitive_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool IsExact() const { return isExact_; }
  void SetIsExact(bool value) { isExact_ = value; }
  int MaxPopupRows() const { return maxPopupRows_; }
  const UnicodeString& TypedText() const { return typedText_; }
  // The drop-down list while open.
  TListBox* PopupList() const { return popupList_.get(); }
  TKWOBaseEdit* PopupEdit() const { return popupEdit_; }

  // Called by the edit after every replacement of its selection: the completion appended and
  // selected when it differs from text.
  void AutoCompleteText(TKWOBaseEdit* edit, const UnicodeString& text);
  // The inline completion of text (text itself without one); opens or closes the list with amPopup.
  UnicodeString CompleteText(TKWOBaseEdit* edit, const UnicodeString& text);
  // The index of the completing entry of the source list; -1 when none.
  int FindMatch();
  // Adds text to the source list unless it is there (OnAdd may change or veto it).
  void Add(TKWOBaseEdit* edit, const UnicodeString& text);
  void Popup(TKWOBaseEdit* edit, const UnicodeString& text);
  void CreatePopup(TKWOBaseEdit* edit, const std::vector<UnicodeString>& items);
  void CancelPopup();

  TKWOAutoCompleteAddEvent OnAdd;
  TKWOAutoCompleteSelEvent OnSelect;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  // The subclassed edit's messages, after its own procedure.
  virtual void ControlWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void ListBoxMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

private:
  static LRESULT CALLBACK hookProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  // The entries of the source list (none without StringList or a valid index).
  std::vector<UnicodeString> entries() const;
  // The edit takes entry: cursor to the end, all selected.
  void takeText(const UnicodeString& text);
  void moveHighlight(int delta);

  TKWOStringList* stringList_ = nullptr;
  int stringListIndex_ = 0;
  int maxPopupRows_ = 8;
  TKWOAutoCompleteSources sources_{asStringList};
  TKWOAutoCompleteModes mode_;
  TKWOAutoCompleteAddOns addUnknownOn_;
  UnicodeString typedText_;
  TKWOBaseEdit* popupEdit_ = nullptr;
  std::unique_ptr<TListBox> popupList_;
  // A list closed from inside its own event is freed later.
  std::unique_ptr<TListBox> retiredList_;
  WNDPROC oldEditWndProc_ = nullptr;
  HWND hookedWindow_ = nullptr;
  bool caseSensitive_ = true;
  bool enabled_ = true;
  bool isExact_ = false;
  bool inListEvent_ = false;
};
