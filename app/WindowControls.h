// What the main window and its rows ask of their edits (TKWOEdit): the operations the window
// relies on, reached through the edit's published properties.
//
// Each call raises EPropertyError when the control publishes no such property.
//
// Windows build only.
#pragma once

#include "classlib/visual/Controls.h"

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
