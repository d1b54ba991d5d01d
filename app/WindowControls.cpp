// The window's calls on its edits, combo boxes and pages, through published properties.
#include "app/WindowControls.h"

#include "classlib/core/TypInfo.h"

AnsiString EditText(TControl* edit) { return GetStrProp(edit, "Text"); }

void SetEditText(TControl* edit, const AnsiString& text) {
  if (GetStrProp(edit, "Text") == text) return;
  SetStrProp(edit, "Text", text);
  EditCollapseSelection(edit);
}

void SetEditHideSelection(TControl* edit, bool value) { SetOrdProp(edit, "HideSelection", value); }

void SetEditFocusOnMouseAbove(TControl* edit, bool value) { SetOrdProp(edit, "FocusOnMouseAbove", value); }

void EditSelectAll(TControl* edit) {
  SetOrdProp(edit, "SelStart", 0);
  SetOrdProp(edit, "SelLength", static_cast<std::int64_t>(GetStrProp(edit, "Text").Length()));
}

void EditCollapseSelection(TControl* edit) { SetOrdProp(edit, "SelLength", 0); }

int ComboItemIndex(TControl* combo) { return static_cast<int>(GetOrdProp(combo, "ItemIndex")); }

void SetComboItemIndex(TControl* combo, int index) { SetOrdProp(combo, "ItemIndex", index); }

void SetOnChange(TControl* control, const TNotifyEvent& handler) {
  GetPropInfo(control, "OnChange")->Access->SetMethod(control, TMethodValue(handler));
}

int ActivePageIndex(TControl* pageControl) { return static_cast<int>(GetOrdProp(pageControl, "ActivePageIndex")); }

void SetActivePageIndex(TControl* pageControl, int index) { SetOrdProp(pageControl, "ActivePageIndex", index); }

void SetTabVisible(TControl* sheet, bool visible) { SetOrdProp(sheet, "TabVisible", visible); }
