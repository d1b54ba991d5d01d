// What the main window and its rows ask of their edits (TKWOEdit), combo boxes (TKWOComboBox),
// page control (TKWOPageControl) and tab sheets (TKWOTabSheet): the operations the window relies
// on, reached through the controls' published properties, so that the window reads and drives
// its form whichever of the library's classes the form file names.
//
// Each call raises EPropertyError when the control publishes no such property.
//
// Windows build only.
#pragma once

#include "classlib/visual/Controls.h"

// ---- Edits ----
// The edit's text.
AnsiString EditText(TControl* edit);
// Replaces the text (when it differs); the caret goes to the start with nothing selected.
void SetEditText(TControl* edit, const AnsiString& text);
// HideSelection, and FocusOnMouseAbove (the edit takes the focus when the mouse comes over it).
void SetEditHideSelection(TControl* edit, bool value);
void SetEditFocusOnMouseAbove(TControl* edit, bool value);
// Selects the whole text; collapses the selection to the caret.
void EditSelectAll(TControl* edit);
void EditCollapseSelection(TControl* edit);

// ---- Combo boxes ----
// The selected item, -1 for none.
int ComboItemIndex(TControl* combo);
void SetComboItemIndex(TControl* combo, int index);

// ---- Events ----
// The control's OnChange.
void SetOnChange(TControl* control, const TNotifyEvent& handler);

// ---- Page control and sheets ----
int ActivePageIndex(TControl* pageControl);
void SetActivePageIndex(TControl* pageControl, int index);
// false hides the sheet's tab; the sheet stays in its page control.
void SetTabVisible(TControl* sheet, bool visible);
