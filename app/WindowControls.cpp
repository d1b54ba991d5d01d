// The window's calls on its edits, through published properties.
#include "app/WindowControls.h"

#include "classlib/core/TypInfo.h"

// Reaches the edits by property name through run-time type information, so no edit class is needed
// here; selection is expressed as SelStart and SelLength.
AnsiString EditText(TControl* edit) { return GetStrProp(edit, "Text"); }

void SetEditText(TControl* edit, const AnsiString& text) {
  // Equal text returns early, leaving the caret and selection untouched.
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
