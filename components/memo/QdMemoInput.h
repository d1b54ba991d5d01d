// TqdMemoInput: the memo's keyboard and mouse over its model, without a window: key downs and
// character presses (moves, selections, deletions, hot keys, Enter, tabs, the display-only
// scrolling), mouse presses, moves, releases, double clicks and wheel steps (caret placement,
// selection by characters, words, lines and column blocks, the text drag, context clicks, the
// auto-scroll loop), and the edit command tests. The control turns its messages into these calls;
// what only a window can do (cursors, the context menu, the focus, the key handed back to
// OnKeyDown) it asks of IqdInputHost. Native tests and the fuzzer drive it directly.
//
// Coordinates are client pixels; key codes are the platform's virtual-key numbers (TqdKey).
#pragma once

#include "components/memo/QuendaMemoModel.h"

#include <cstdint>
#include <memory>

// The platform's virtual-key numbers the memo handles.
enum TqdKey : std::uint16_t {
  qvkBack = 0x08,
  qvkTab = 0x09,
  qvkReturn = 0x0D,
  qvkEscape = 0x1B,
  qvkPrior = 0x21,
  qvkNext = 0x22,
  qvkEnd = 0x23,
  qvkHome = 0x24,
  qvkLeft = 0x25,
  qvkUp = 0x26,
  qvkRight = 0x27,
  qvkDown = 0x28,
  qvkInsert = 0x2D,
  qvkDelete = 0x2E,
  qvkApps = 0x5D,
};

// Shift state bits (the order of the class library's shift state).
enum : unsigned {
  qksShift = 1u << 0,
  qksAlt = 1u << 1,
  qksCtrl = 1u << 2,
  qksLeft = 1u << 3,
  qksRight = 1u << 4,
  qksMiddle = 1u << 5,
  qksDouble = 1u << 6,
};
using TqdShift = unsigned;
// Whether shift holds the key or button bit.
inline bool qdHasShift(TqdShift shift, unsigned bit) { return (shift & bit) != 0; }

// OnContext: a click on a highlighted run with a context number, and where the run starts and stops.
using TqdContextEvent = TClosure<void(TObject* Sender, int Context, int StartOffset, int StopOffset)>;

// The cursor the memo wants shown.
enum class TqdCursor { Own, RightArrow, Arrow, Drag, DragCopy, NoDrop, Keyword };

// What the input logic asks of the control's window.
class IqdInputHost {
public:
  // Shows a cursor (Keyword: the keyword's own cursor number); Own restores the control's cursor.
  virtual void ShowCursor(TqdCursor cursor, int keywordCursor) = 0;
  // Opens the context menu (the control's or the built-in one) at a client point.
  virtual void OpenContextMenu(int x, int y) = 0;
  // Takes the focus when the memo lacks it.
  virtual void TakeFocus() = 0;
  // Hands a key the memo could not use back to the OnKeyDown handler once more.
  virtual void KeyNotUsed(std::uint16_t key, TqdShift shift) = 0;
  // The context event (OnContext) with the run's offsets.
  virtual void Context(int context, int startOffset, int stopOffset) = 0;
  // Whether the left mouse button is down now.
  virtual bool LeftButtonDown() const = 0;
  // Waits ms milliseconds for the next step of the auto-scroll loop, processing the application's
  // messages meanwhile; false when the memo was destroyed by one of them or the application ends
  // (the input logic then returns without touching anything).
  virtual bool WaitForScroll(int ms) = 0;

protected:
  ~IqdInputHost() = default;
};

// A host without a window: no cursors, no menu; the button is never down.
class TqdNoInputHost final : public IqdInputHost {
public:
  void ShowCursor(TqdCursor, int) override {}
  void OpenContextMenu(int, int) override {}
  void TakeFocus() override {}
  void KeyNotUsed(std::uint16_t, TqdShift) override {}
  void Context(int, int, int) override {}
  bool LeftButtonDown() const override { return false; }
  bool WaitForScroll(int) override { return true; }
};

// What the keep-block bracket saves of the marked selection across an edit at the caret: its ends
// (registered navigators, so they move with the edit) and, for a column block, its left and right
// columns relative to the columns of its ends.
struct TqdKeptBlock {
  std::unique_ptr<TQuendaNavigatorU> Start;
  std::unique_ptr<TQuendaNavigatorU> Stop;
  bool Column = false;
  int LeftOffset = 0;
  int RightOffset = 0;
  bool Open = false;  // the update bracket is open
};

class TqdMemoInput {
public:
  explicit TqdMemoInput(TQuendaMemoModel& memo, IqdInputHost* host = nullptr);
  virtual ~TqdMemoInput();
  TqdMemoInput(const TqdMemoInput&) = delete;
  TqdMemoInput& operator=(const TqdMemoInput&) = delete;

  TQuendaMemoModel& Memo() const { return memo_; }
  void SetHost(IqdInputHost* host) { host_ = host ? host : &noHost_; }
  // The client height in pixels (pages, the wheel, the auto-scroll edges).
  int ClientHeight() const;

  // ---- Keyboard ----
  // A key down after OnKeyDown; a key the memo uses is set to 0.
  void KeyDown(std::uint16_t& key, TqdShift shift);
  // A character after OnKeyPress (control characters included).
  void KeyPress(char16_t key);
  void KeyUp(std::uint16_t key, TqdShift shift);
  // A character of 128 or more typed into the window: inserted as it is (not ReadOnly, not
  // DisplayOnly).
  void WideChar(char16_t c);
  // The blanks Tab inserts with qdoSmartTabs: up to the next word start of a paragraph above.
  UnicodeString SmartTabText();
  // The bracket of an edit that must not replace the marked selection (qdoNoOverwriteBlocks).
  // Without qdoPersistentBlocks the selection is dropped and the edit happens at the caret. With
  // it the selection's ends are saved, the selection collapses onto the caret and an update
  // bracket opens; EndKeepBlock marks the saved selection again (moved with the edit), leaves the
  // caret apart where the edit put it and closes the bracket.
  void PrepareKeepBlock(TqdKeptBlock& kept);
  void EndKeepBlock(TqdKeptBlock& kept);
  // Hook of subclasses: a key they want for themselves.
  virtual bool NeedKey(std::uint16_t, TqdShift, const UnicodeString&) { return false; }

  // ---- Mouse ----
  void MouseDown(bool left, TqdShift shift, int x, int y);
  void MouseMove(TqdShift shift, int x, int y);
  void MouseUp(bool left, TqdShift shift, int x, int y);
  void DblClick();
  // Wheel delta in the platform's units (120 a notch); systemLines: the system's lines per
  // notch (-1: a whole page).
  void MouseWheel(int delta, int systemLines = 3);
  // Grows the selection to whole words; extendEnd also moves its end to its word's end.
  void SelectWords(bool extendEnd);

  // ---- State ----
  bool Dragging() const { return dragging_; }
  bool DropRefused() const { return dropRefused_; }
  bool OverSelection() const { return overSelection_; }
  int LineSelectAnchor() const { return lineAnchor_; }
  int AutoScrollDirection() const { return scrollDir_; }
  int Context() const { return context_; }
  // Cleared by an OnContext handler to keep the context menu of a right click closed.
  void SetContext(int value) { context_ = value; }
  // The auto-scroll delay for a speed (distance beyond the edge div 3).
  static int ScrollDelay(int speed);

  // ---- Edit commands ----
  bool CanCut() const;
  bool CanCopy() const;
  bool CanPaste() const;
  bool CanDelete() const { return CanCut(); }
  bool CanSelectAll() const;

private:
  // Keys.
  bool displayOnlyKey(std::uint16_t key, TqdShift shift);
  bool hotKey(std::uint16_t key, TqdShift shift);
  void editKey(std::uint16_t key, TqdShift shift);
  // Runs edit inside the keep-block bracket with qdoNoOverwriteBlocks, else as it is.
  template <typename Edit>
  void keepingBlock(Edit edit);
  void backspace(TqdShift shift);
  void backspaceAtCaret(TqdShift shift);
  int backIndent();
  void deleteKey(TqdShift shift);
  void deleteAtCaret();
  // The character to press (KeyPress without its checks): false for an ignored control character.
  bool pressChar(char16_t key);
  int columnOf(TQuendaNavigatorU& nav) const;
  void moveLeft(TqdShift shift);
  void skipHiddenLeftOf(int from);
  void moveRight(TqdShift shift);
  void moveVertical(int lines, TqdShift shift, bool page);
  void enter();
  void typeChar(char16_t c);
  // The selection after a stream move of the scratch navigator.
  void streamMove(TqdShift shift);
  bool blockMode() const { return memo_.ColumnBlock(); }
  int tabColumns() const;
  int pendingTabWidth();
  void finishKey();

  // Mouse.
  // The pointer's display line (at least 0); mouseNav_ at the text position under the pointer.
  int placeMouseNav(int x, int y);
  void trackHeld(TqdShift shift, int x, int y, bool synthetic);
  int lineStart(int line);
  int lineEnd(int line);
  void extendTo(int pos);
  void selectLines(int from, int to);
  void autoScroll();
  void endDrag(TqdShift shift);
  void contextClick(bool left);

  TQuendaMemoModel& memo_;
  TqdNoInputHost noHost_;
  IqdInputHost* host_;
  std::unique_ptr<TQuendaNavigatorU> nav_;       // scratch (keys)
  std::unique_ptr<TQuendaNavigatorU> mouseNav_;  // under the pointer

  bool altShift_ = false;
  bool keyUpSeen_ = false;
  int blockPar_ = 0;  // where a column block started: its paragraph and column
  int blockCol_ = 0;

  int mouseDownPos_ = 0;
  bool buttonDown_ = false;
  bool wordSelect_ = false;
  int lineAnchor_ = -1;
  bool overSelection_ = false;
  bool dragging_ = false;
  bool dropRefused_ = false;
  bool keywordCursor_ = false;
  int scrollDir_ = 0;
  int scrollSpeed_ = 0;
  bool inScrollLoop_ = false;
  int wheelRemainder_ = 0;
  int context_ = 0;
  int lastX_ = 0;
  int lastY_ = 0;
};
