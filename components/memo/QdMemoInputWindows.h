// The window side of the memo's keyboard and mouse: shift states from the class library and the
// keyboard, the dialog code, characters from the input method, the input method's composition
// window (imm32 bound by name), the system's wheel lines, the cursors the input logic asks for,
// and the built-in context menu with its edit commands.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/Menus.h"
#include "components/memo/QdMemoInput.h"

// The input logic's shift state from the class library's.
TqdShift qdShift(TShiftState shift);
// The dialog code of the memo's window: arrows, all keys and characters, and Tab with WantTabs
// unless DisplayOnly.
LRESULT qdDlgCode(bool wantTabs, bool displayOnly);
// The text of a WM_IME_CHAR: the 16-bit character on a Unicode window, else the lead (bits 8-15)
// and trail (bits 0-7) bytes converted from the ANSI code page.
UnicodeString qdImeCharText(WPARAM wParam, bool unicodeWindow);
// Lines per wheel notch from the system (-1 for a whole page).
int qdSystemWheelLines();
// The cursor to show: the control's own one, a keyword's, or one of the memo's.
TCursor qdCursorFor(TqdCursor cursor, TCursor own, int keywordCursor);

// The input method's library, bound by name on first use and kept loaded.
class TqdImm {
public:
  static TqdImm& Instance();
  bool Present() const { return getContext_ != nullptr; }
  // Puts the composition window at a client point (CFS_POINT) in the font's ANSI form (60
  // bytes); false without the library or an input context.
  bool PlaceComposition(HWND window, int x, int y, HFONT font);

private:
  TqdImm();
  using GetContext = HIMC(WINAPI*)(HWND);
  using ReleaseContext = BOOL(WINAPI*)(HWND, HIMC);
  using SetCompositionWindow = BOOL(WINAPI*)(HIMC, LPCOMPOSITIONFORM);
  using SetCompositionFontA = BOOL(WINAPI*)(HIMC, LPLOGFONTA);
  GetContext getContext_ = nullptr;
  ReleaseContext releaseContext_ = nullptr;
  SetCompositionWindow setCompositionWindow_ = nullptr;
  SetCompositionFontA setCompositionFont_ = nullptr;
};

// The memo's built-in context menu: "&Undo" (100), "&Redo" (101), "Cu&t" (102), "&Copy" (103),
// "&Paste" (104), "&Select all" (105), separators between; its items' states follow the memo when
// it opens, and the chosen command runs on the memo.
class TqdMemoMenu {
public:
  // The menu is owned by owner (the memo control); clipboardHasText answers for Paste.
  TqdMemoMenu(TComponent* owner, TqdMemoInput& input);
  TPopupMenu* Menu() const { return menu_; }
  // Called with the menu when it opens (after the states are set).
  TNotifyEvent OnInternalPopup;
  // The menu's OnPopup and its items' OnClick (the sender tells which).
  void PopupClickHandler(TObject* sender);
  // Runs the command of a tag (100 to 105).
  void Run(int tag);

private:
  TPopupMenu* menu_;
  TqdMemoInput& input_;
};
