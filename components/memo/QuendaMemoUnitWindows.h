// The memo library's start-up under Windows: its two cursors, loaded into Screen->Cursors.
#pragma once

#include "classlib/core/UITypes.h"

// The memo's cursors in Screen->Cursors: the arrow pointing up and right over the line-selection
// margin, and the arrow with a plus box while a text drag copies.
inline constexpr TCursor crQdRightArrow = 20;
inline constexpr TCursor crQdDragCopy = 21;

// Loads the cursor resources "QDURIGHTARROW" and "QDEMOUDRAGCOPY", which every program linking the
// memo carries, into Screen->Cursors; once per process (later calls do nothing). The screen owns
// them from then on and destroys them when the program ends. A cursor the program lacks leaves its
// number showing the standard arrow.
void QdStartMemoUnit();
