// TQuendaGutterU: a narrow strip beside a memo that shows its line or paragraph numbers aligned
// with the memo's lines and up to ten numbered bookmarks, follows the memo (repainting, or moving
// its pixels when the memo scrolled by whole lines) and takes the bookmark hot keys typed into the
// memo. Its rules live in TqdGutterRules (portable); this is its window side: the properties,
// painting and the bookmark icons, one image list of 10 x 10 images shared by every gutter.
#pragma once

#include "classlib/visual/Controls.h"
#include "classlib/visual/Graphics.h"
#include "classlib/visual/ImgList.h"
#include "components/memo/QdGutterRules.h"
#include "components/memo/QuendaMemoU.h"

#include <memory>

// OnDrawItem: custom text and picture for a visible line.
using TpgDrawItemEvent = TClosure<void(TObject* Sender, int Line, UnicodeString& Text, TGraphic*& Graphic)>;

class TQuendaGutterU : public TGraphicControl, private IqdGutterView, private IqdsNotify {
  KESTRUM_CLASS(TQuendaGutterU, TGraphicControl)

public:
  // Opaque, 30 x 50, line numbers, bookmarks kept, a right border, centred.
  explicit TQuendaGutterU(TComponent* owner);
  // Leaves the memo first (the bookmarks freed).
  ~TQuendaGutterU() override;

  TQuendaMemoU* QuendaMemoU() const { return memoControl_; }
  // Frees the bookmarks, leaves the old memo's notifications and joins the new memo's.
  void SetQuendaMemoU(TQuendaMemoU* memo);
  TqdGutterRules* Rules() { return &rules_; }

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool RightBorder() const { return rightBorder_; }
  void SetRightBorder(bool value);
  bool LineNumbers() const { return rules_.LineNumbers(); }
  void SetLineNumbers(bool value) { rules_.SetLineNumbers(value); }
  bool ParagraphNumbers() const { return rules_.ParagraphNumbers(); }
  void SetParagraphNumbers(bool value) { rules_.SetParagraphNumbers(value); }
  bool IgnoreLastLineIfEmpty() const { return rules_.IgnoreLastLineIfEmpty(); }
  void SetIgnoreLastLineIfEmpty(bool value) { rules_.SetIgnoreLastLineIfEmpty(value); }
  bool Bookmarks() const { return rules_.Bookmarks(); }
  void SetBookmarks(bool value) { rules_.SetBookmarks(value); }
  bool KeepBookmarks() const { return rules_.KeepBookmarks(); }
  void SetKeepBookmarks(bool value) { rules_.SetKeepBookmarks(value); }

  TpgDrawItemEvent OnDrawItem;
  void SetOnDrawItem(TpgDrawItemEvent value);
  // May veto setting or clearing a bookmark.
  TpgBookmarkEvent OnSetBookmark;
  TpgBookmarkEvent OnClearBookmark;

  // The bookmark operations (TqdGutterRules).
  virtual bool BookmarkLine(int line, int number) { return rules_.BookmarkLine(line, number); }
  virtual void BookmarkPos(int pos, int number) { rules_.BookmarkPos(pos, number); }
  int GetBookmarkFromLine(int line) { return rules_.GetBookmarkFromLine(line); }
  int getBookmarks(int number) { return rules_.getBookmarks(number); }
  TQuendaNavigatorU* getBookmarkList(int number) const { return rules_.getBookmarkList(number); }
  void ClearBookmarks() { rules_.ClearBookmarks(); }
  void JumpToBookmark(int number) { rules_.JumpToBookmark(number); }

  // The icons of bookmarks 0 to 9 from the bitmap "QGU_BOOKMARKICONS1" (white is transparent).
  static TCustomImageList* BookmarkIcons();
  static void RegisterGutterClass();

protected:
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void Repaint() override { Invalidate(); }
  void ScrollPixels(int dy) override;
  // The memo's window messages (after the memo handled them).
  void Notify(TObject* sender, TqdEvents events) override;
  // The memo's vertical distance from the gutter's top, in the memo's client coordinates.
  int memoOffset() const;
  void setBookmark(TObject* sender, int number, bool& allow, TQuendaNavigatorU* navigator);
  void clearBookmark(TObject* sender, int number, bool& allow, TQuendaNavigatorU* navigator);

  TQuendaMemoU* memoControl_ = nullptr;
  TqdGutterRules rules_;
  TAlignment alignment_ = taCenter;
  bool rightBorder_ = true;
};
