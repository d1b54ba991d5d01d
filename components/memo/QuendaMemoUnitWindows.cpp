// The memo library's start-up under Windows.
#include "components/memo/QuendaMemoUnitWindows.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/memo/QuendaGutterU.h"
#include "components/memo/QuendaMemoU.h"

// Registers the memo and gutter classes, then hands the cursors to the screen; the flag is set
// first, so a run without a Screen still counts as the one run and later calls do not load the
// cursors.
void QdStartMemoUnit() {
  static bool started = false;
  if (started) return;
  started = true;
  TQuendaMemoU::RegisterMemoClasses();
  TQuendaGutterU::RegisterGutterClass();
  if (!Screen) return;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const struct {
    TCursor index;
    const wchar_t* name;
  } cursors[] = {{crQdRightArrow, L"QDURIGHTARROW"}, {crQdDragCopy, L"QDEMOUDRAGCOPY"}};
  for (const auto& c : cursors)
    if (HCURSOR cursor = LoadCursorW(instance, c.name)) Screen->SetCursors(c.index, cursor);
}
