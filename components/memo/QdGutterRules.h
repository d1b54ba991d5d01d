// TqdGutterRules: what the memo's gutter knows without a window: the ten bookmarks (set, toggled,
// vetoed, kept at their position or snapped to their line and freed with their text), the number
// shown beside each display line, the bookmark hot keys typed into the memo, and how the gutter
// follows the memo (repaint, or scroll its pixels when only the view moved). TQuendaGutterU paints
// and owns it; native tests drive it over a model.
#pragma once

#include "components/memo/QuendaMemoModel.h"

#include <array>
#include <cstdint>

// What the rules ask of the gutter's window.
class IqdGutterView {
public:
  virtual void Repaint() = 0;
  // Moves the gutter's pixels by dy (the memo's view moved by whole lines, the counts unchanged).
  virtual void ScrollPixels(int dy) = 0;

protected:
  ~IqdGutterView() = default;
};

// OnSetBookmark and OnClearBookmark: Allow (true at first) may veto; Navigator is the bookmark's.
using TpgBookmarkEvent = TClosure<void(TObject* Sender, int Number, bool& Allow, TQuendaNavigatorU* Navigator)>;

class TqdGutterRules final : public IqdsNotify {
public:
  static constexpr int BookmarkCount = 10;

  explicit TqdGutterRules(IqdGutterView* view, TObject* sender = nullptr) : view_(view), sender_(sender) {}
  // Leaves the memo (its bookmarks freed).
  ~TqdGutterRules();
  TqdGutterRules(const TqdGutterRules&) = delete;
  TqdGutterRules& operator=(const TqdGutterRules&) = delete;

  TQuendaMemoModel* Memo() const { return memo_; }
  // Frees the bookmarks, leaves the old memo's notifications and joins the new memo's (null: none).
  void SetMemo(TQuendaMemoModel* memo);
  // The memo is being destroyed: its navigators go with it, so the bookmarks are only forgotten.
  void MemoGone();

  TpgBookmarkEvent OnSetBookmark;
  TpgBookmarkEvent OnClearBookmark;

  bool LineNumbers() const { return lineNumbers_; }
  void SetLineNumbers(bool value) { setShown(lineNumbers_, value); }
  bool ParagraphNumbers() const { return paragraphNumbers_; }
  void SetParagraphNumbers(bool value) { setShown(paragraphNumbers_, value); }
  bool IgnoreLastLineIfEmpty() const { return ignoreLastLineIfEmpty_; }
  void SetIgnoreLastLineIfEmpty(bool value) { setShown(ignoreLastLineIfEmpty_, value); }
  bool Bookmarks() const { return bookmarks_; }
  void SetBookmarks(bool value) { bookmarks_ = value; }
  bool KeepBookmarks() const { return keepBookmarks_; }
  // Not keeping: each bookmark moves to the start of its line and is freed with its text.
  void SetKeepBookmarks(bool value);

  // Toggles bookmark number on display line line: clears it when the line holds that number (the
  // clear event may veto), sets it when the line holds none (an earlier place of that number
  // released only once the set event allowed it); true when something changed.
  bool BookmarkLine(int line, int number);
  // Puts bookmark number at a text position (made when unset; the set event may veto that).
  void BookmarkPos(int pos, int number);
  // The first bookmark on a display line, -1 when none.
  int GetBookmarkFromLine(int line);
  // A bookmark's display line (-1 when unset) and its navigator (null when unset).
  int getBookmarks(int number);
  TQuendaNavigatorU* getBookmarkList(int number) const;
  void ClearBookmarks();
  // The caret goes to the bookmark (when set) and into view.
  void JumpToBookmark(int number);

  // A key down the memo handled: Ctrl+Shift+digit sets that bookmark at the caret, Ctrl+digit
  // jumps to it.
  void MemoKeyDown(std::uint16_t key, bool shift, bool ctrl, bool alt);
  // The memo painted: the gutter repaints unless word wrap, scroll offset and line count are as
  // at its last paint.
  void MemoPainted();

  // The lines and paragraphs numbered (an empty last one left out with IgnoreLastLineIfEmpty).
  int LineCount() const;
  int ParagraphCount() const;
  // The number shown beside display line line ("" on a paragraph's later lines with paragraph
  // numbers, or with numbers off).
  UnicodeString LineText(int line);
  // The values of this paint, which the following ones compare with.
  void Painted();

  void Notify(TObject* sender, TqdEvents events) override;

private:
  void freeBookmarks();
  void release(int number);
  void attachFree(TQuendaNavigatorU* nav, int number);
  void bookmarkFreed(TQuendaNavigatorU* nav);
  void snap(TQuendaNavigatorU* nav);
  void repaint() {
    if (view_) view_->Repaint();
  }
  void setShown(bool& field, bool value) {
    if (field == value) return;
    field = value;
    repaint();
  }

  IqdGutterView* view_;
  TObject* sender_;
  TQuendaMemoModel* memo_ = nullptr;
  std::array<TQuendaNavigatorU*, BookmarkCount> marks_{};
  std::array<int, BookmarkCount> markLines_{};
  bool lineNumbers_ = true;
  bool paragraphNumbers_ = false;
  bool ignoreLastLineIfEmpty_ = false;
  bool bookmarks_ = true;
  bool keepBookmarks_ = true;
  int lastTop_ = 0;
  int lastLines_ = -1;
  int lastPars_ = -1;
  bool lastWrap_ = false;
};
