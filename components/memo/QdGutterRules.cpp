// TqdGutterRules: bookmarks, line numbers and following the memo.
#include "components/memo/QdGutterRules.h"

#include <algorithm>

// Keeps a gutter's bookmarks and line counts in step with the memo it follows. SetMemo subscribes
// to the memo, whose events arrive in Notify. Notify compares the current lines, counts and scroll
// offset with the last known ones and asks the view to repaint or to shift its pixels. Painted
// stores those values, so it has to run with each paint for the comparisons to hold. Bookmarks are
// navigators held in marks_: release deletes them, or, when they are not kept, the memo frees them
// and bookmarkFreed empties the slot.
TqdGutterRules::~TqdGutterRules() { SetMemo(nullptr); }

void TqdGutterRules::SetMemo(TQuendaMemoModel* memo) {
  if (memo == memo_) return;
  // The bookmarks are navigators on the old memo, so they are deleted while it is still the
  // current one.
  freeBookmarks();
  if (memo_) memo_->Unsubscribe(this);
  memo_ = memo;
  if (memo_) {
    memo_->Subscribe(this);
    // Counted at once, so that the first change is compared with this memo's counts and not with
    // the previous memo's.
    lastLines_ = LineCount();
    lastPars_ = ParagraphCount();
  }
  repaint();
}

void TqdGutterRules::MemoGone() {
  // OnFree is emptied before the pointer is forgotten, so the memo's teardown cannot call back
  // into bookmarkFreed.
  for (TQuendaNavigatorU*& nav : marks_)
    if (nav) nav->OnFree = nullptr, nav = nullptr;
  memo_ = nullptr;
}

void TqdGutterRules::freeBookmarks() {
  for (int n = 0; n < BookmarkCount; ++n) release(n);
}

// Frees bookmark number (the memo's navigator) and clears its slot.
void TqdGutterRules::release(int number) {
  TQuendaNavigatorU* nav = marks_[static_cast<std::size_t>(number)];
  if (!nav) return;
  // The slot and OnFree are cleared before the delete, so no callback runs and no dangling pointer
  // stays in marks_.
  marks_[static_cast<std::size_t>(number)] = nullptr;
  nav->OnFree = nullptr;
  delete nav;
}

// A bookmark that is not kept is freed by the memo with its text; the slot then empties.
void TqdGutterRules::attachFree(TQuendaNavigatorU* nav, int) {
  nav->FreeWithText = !keepBookmarks_;
  if (keepBookmarks_) nav->OnFree = nullptr;
  else nav->OnFree = TClosure<void(TQuendaNavigatorU*)>(this, &TqdGutterRules::bookmarkFreed);
}

void TqdGutterRules::bookmarkFreed(TQuendaNavigatorU* nav) {
  // The memo is already freeing nav, so the slot is emptied here without a delete.
  for (TQuendaNavigatorU*& mark : marks_)
    if (mark == nav) mark = nullptr;
  repaint();
}

// Setting the line it is already on drops the offset within that line.
void TqdGutterRules::snap(TQuendaNavigatorU* nav) { nav->SetParLine(nav->GetParLine()); }

void TqdGutterRules::SetKeepBookmarks(bool value) {
  if (value == keepBookmarks_) return;
  keepBookmarks_ = value;
  for (int n = 0; n < BookmarkCount; ++n) {
    TQuendaNavigatorU* nav = marks_[static_cast<std::size_t>(n)];
    if (!nav) continue;
    attachFree(nav, n);
    if (!value) snap(nav);
  }
  repaint();
}

int TqdGutterRules::GetBookmarkFromLine(int line) {
  // Two bookmarks can share a line, because BookmarkPos does not look for others; the lowest
  // number is then found.
  for (int n = 0; n < BookmarkCount; ++n)
    if (TQuendaNavigatorU* nav = marks_[static_cast<std::size_t>(n)]; nav && nav->getVisibleLineNumber() == line) return n;
  return -1;
}

int TqdGutterRules::getBookmarks(int number) {
  TQuendaNavigatorU* nav = getBookmarkList(number);
  return nav ? nav->getVisibleLineNumber() : -1;
}

TQuendaNavigatorU* TqdGutterRules::getBookmarkList(int number) const {
  return number >= 0 && number < BookmarkCount ? marks_[static_cast<std::size_t>(number)] : nullptr;
}

bool TqdGutterRules::BookmarkLine(int line, int number) {
  if (!memo_ || number < 0 || number >= BookmarkCount) return false;
  // With bookmark 2 on the line, number 2 clears it, while number 5 matches neither branch and
  // changes nothing.
  const int held = GetBookmarkFromLine(line);
  bool changed = false;
  if (held == number) {
    bool allow = true;
    // The handler gets the live navigator, so the release has to wait for its answer.
    if (OnClearBookmark) OnClearBookmark(sender_, number, allow, marks_[static_cast<std::size_t>(number)]);
    if (allow) {
      release(number);
      changed = true;
    }
  } else if (held < 0) {
    auto* nav = new TQuendaNavigatorU(memo_);
    nav->SetLineNb(line);
    bool allow = true;
    if (OnSetBookmark) OnSetBookmark(sender_, number, allow, nav);
    if (allow) {
      // The number's earlier place goes only now that the new one is allowed.
      release(number);
      marks_[static_cast<std::size_t>(number)] = nav;
      nav->AtParStart = nav->GetOffset() == 0;
      attachFree(nav, number);
      changed = true;
    } else {
      delete nav;
    }
  }
  if (changed) repaint();
  return changed;
}

void TqdGutterRules::BookmarkPos(int pos, int number) {
  if (!memo_ || number < 0 || number >= BookmarkCount) return;
  // A reference, so that the assignment below fills marks_ itself.
  TQuendaNavigatorU*& slot = marks_[static_cast<std::size_t>(number)];
  if (!slot) {
    auto* nav = new TQuendaNavigatorU(memo_);
    nav->SetPos(std::clamp(pos, 0, memo_->CharCount()));
    bool allow = true;
    if (OnSetBookmark) OnSetBookmark(sender_, number, allow, nav);
    if (!allow) {
      delete nav;
      return;
    }
    slot = nav;
    attachFree(nav, number);
  }
  // For a bookmark already set this is the whole move, and no event is raised for it.
  slot->SetPos(std::clamp(pos, 0, memo_->CharCount()));
  if (!keepBookmarks_) snap(slot);
  slot->AtParStart = slot->GetOffset() == 0;
  repaint();
}

void TqdGutterRules::ClearBookmarks() {
  // Upward order matters on a shared line: GetBookmarkFromLine reports the lowest number, so 2
  // must be gone before 5 can be toggled off.
  for (int n = 0; n < BookmarkCount; ++n)
    if (marks_[static_cast<std::size_t>(n)]) BookmarkLine(getBookmarks(n), n);
}

void TqdGutterRules::JumpToBookmark(int number) {
  TQuendaNavigatorU* nav = getBookmarkList(number);
  if (!memo_ || !nav) return;
  memo_->setSelStart(nav->Pos());
  memo_->UpdateCaret();
  memo_->ScrollInView();
}

void TqdGutterRules::MemoKeyDown(std::uint16_t key, bool shift, bool ctrl, bool alt) {
  // Refusing Alt also leaves out AltGr, which Windows reports as Ctrl+Alt.
  if (!memo_ || !bookmarks_ || key < '0' || key > '9' || !ctrl || alt) return;
  const int number = key - '0';
  if (shift) BookmarkPos(memo_->getSelStart(), number);
  else JumpToBookmark(number);
}

void TqdGutterRules::MemoPainted() {
  if (!memo_) return;
  if (memo_->WordWrap() == lastWrap_ && memo_->TopOrigin() == lastTop_ && LineCount() == lastLines_) return;
  repaint();
}

int TqdGutterRules::LineCount() const {
  if (!memo_) return 0;
  TParagraphsList* list = memo_->Paragraphs();
  int count = list->VisibleLineCount();
  if (ignoreLastLineIfEmpty_ && count > 0 && GetParLength(list->ParAt(list->Count() - 1)) == 0) --count;
  return count;
}

int TqdGutterRules::ParagraphCount() const {
  if (!memo_) return 0;
  TParagraphsList* list = memo_->Paragraphs();
  int count = list->Count();
  // A text ending in a line break has an empty last paragraph: "a" and a break count as 2, or as 1
  // here.
  if (ignoreLastLineIfEmpty_ && count > 0 && GetParLength(list->ParAt(count - 1)) == 0) --count;
  return count;
}

UnicodeString TqdGutterRules::LineText(int line) {
  if (!memo_ || line < 0 || line >= LineCount()) return UnicodeString();
  // Paragraph numbers come first and are shown even when lineNumbers_ is off.
  if (paragraphNumbers_) {
    TQuendaNavigatorU nav(nullptr);
    nav.SetMemo(memo_);
    nav.setVisibleLineNumber(line);
    if (nav.GetParLine() != 0) return UnicodeString();
    return UnicodeString(AnsiString(std::to_string(nav.GetParNb() + 1).c_str()));
  }
  if (!lineNumbers_) return UnicodeString();
  return UnicodeString(AnsiString(std::to_string(line + 1).c_str()));
}

void TqdGutterRules::Painted() {
  if (!memo_) return;
  lastTop_ = memo_->TopOrigin();
  lastLines_ = LineCount();
  lastPars_ = ParagraphCount();
  lastWrap_ = memo_->WordWrap();
  // The lines where the bookmarks were just drawn, -1 when unset; Notify finds moved ones by them.
  for (int n = 0; n < BookmarkCount; ++n) markLines_[static_cast<std::size_t>(n)] = getBookmarks(n);
}

void TqdGutterRules::Notify(TObject*, TqdEvents events) {
  if (!memo_) return;
  if (events.Contains(qdeFontChanged)) repaint();
  if (events.Contains(qdeChange)) {
    bool moved = false;
    for (int n = 0; n < BookmarkCount; ++n) {
      TQuendaNavigatorU* nav = marks_[static_cast<std::size_t>(n)];
      if (!nav) continue;
      nav->AtParStart = nav->GetOffset() == 0;
      if (!keepBookmarks_) snap(nav);
      moved = moved || nav->getVisibleLineNumber() != markLines_[static_cast<std::size_t>(n)];
    }
    const int lines = LineCount(), pars = ParagraphCount();
    if (moved || lines != lastLines_ || pars != lastPars_) {
      // Stored before the paint, so a further change is measured from these counts.
      lastLines_ = lines;
      lastPars_ = pars;
      repaint();
    }
  }
  if (events.Contains(qdeVScroll)) {
    const int top = memo_->TopOrigin();
    if (LineCount() == lastLines_ && ParagraphCount() == lastPars_) {
      // From 100 to 130 the pixels move by -30, that is up. lastTop_ follows at once, so the next
      // scroll adds only its own distance.
      if (view_ && top != lastTop_) view_->ScrollPixels(lastTop_ - top);
      lastTop_ = top;
    } else {
      repaint();
    }
  }
}
