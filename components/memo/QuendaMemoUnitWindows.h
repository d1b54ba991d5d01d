// The memo library's start-up under Windows: its classes registered for form files and its two
// cursors loaded into Screen->Cursors.
#pragma once

#include "classlib/core/UITypes.h"

// The memo's cursors in Screen->Cursors: the arrow pointing up and right over the line-selection
// margin, and the arrow with a plus box while a text drag copies.
inline constexpr TCursor crQdRightArrow = 20;
inline constexpr TCursor crQdDragCopy = 21;

// Registers the memo's classes for form files and loads the cursor resources "QDURIGHTARROW" and
// "QDEMOUDRAGCOPY", which every program linking the memo carries, into Screen->Cursors; once per
// process (later calls do nothing). A program calls it before reading forms that hold memos; the
// first memo made calls it too. The screen owns the cursors and destroys them when the program
// ends. A cursor the program lacks leaves its number showing the standard arrow.
void QdStartMemoUnit();
