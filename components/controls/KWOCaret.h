// TKWOCaret: the caret of the library's edits, over the thread's one system caret. It holds the
// caret's shape (a line, a block, an underline or overline, or a bitmap at its size, tiled or
// stretched), its size and its blink rate.
//
// The blink time is system-wide: while a caret of ours has set it, the time it had before the
// first of them did is kept, and it is put back when the last of them lets go (Disable,
// DestroyCaret, or its destruction), whichever caret was made first. The system caret is destroyed
// only by the caret whose owner holds it, so that freeing an unfocused edit leaves the focused
// edit's caret alone.
//
// With an image list, Bitmap is a copy of its item (ListIndex, ImageIndex), taken again whenever
// the list, an index or the list's images change. The caret follows the list through a change
// link, so a list that is freed leaves it without one (ImageList null) rather than dangling.
#pragma once

#include "classlib/visual/Graphics.h"
#include "classlib/visual/ImgList.h"
#include "components/controls/KWOControlRules.h"
#include "components/runtime/KWOObject.h"

#include <cstdint>
#include <memory>

class TKWOCustomControl;

class TKWOCaret : public TKWOObject {
  KESTRUM_CLASS(TKWOCaret, TKWOObject)

public:
  // Width 2, Height 10, csDefault, cbBmpSize, CanEnable; the blink rate the system's at creation.
  explicit TKWOCaret(TKWOCustomControl* owner);
  // DestroyCaret, the blink time given back, the bitmaps freed.
  ~TKWOCaret() override;

  // From another caret: BlinkRate, Width, Height and Style (the caret is not rebuilt); other
  // sources are ignored.
  void Assign(TPersistent* source) override;

  // Shows the caret (building it the first time) with BlinkRate; nothing at design time or
  // without CanEnable.
  void Enable();
  // Hides it and gives the blink time back.
  void Disable();
  // Makes the system caret of the owner's window in the shape of Style, then sets BlinkRate.
  void BuildCaret();
  // Gives the blink time back and destroys the system caret, when the owner's window holds it.
  void DestroyCaret();
  // Moves the system caret, only while the owner has the focus.
  void SetCaretPos(int x, int y);
  // Bitmap := the item (ListIndex, ImageIndex) of ImageList, when the list has it.
  void GetIMLChange(TObject* sender);

  // Two stored positions, by index 0 and 1.
  int GetPos(int index) const { return pos_[index & 1]; }
  void SetPos(int index, int value) { pos_[index & 1] = value; }
  // 0 Width, 1 Height, 2 ImageIndex, 3 ListIndex, 4 TextHeight; stored only (no rebuild).
  std::uint16_t GetWord(int index) const;
  void SetWord(int index, std::uint16_t value);

  std::uint16_t BlinkRate() const { return blinkRate_; }
  void SetBlinkRate(std::uint16_t value) { blinkRate_ = value; }
  TKWOCaretStyles Style() const { return style_; }
  void SetStyle(TKWOCaretStyles value) { style_ = value; }
  std::uint16_t Width() const { return width_; }
  std::uint16_t Height() const { return height_; }
  std::uint16_t TextHeight() const { return textHeight_; }
  TCustomImageList* ImageList() const { return link_->Sender(); }
  // Follows the list's changes and takes its item into Bitmap; the caret is not rebuilt.
  void SetImageList(TCustomImageList* value);
  TKWOCaretBitmap CaretBmpMode() const { return bmpMode_; }
  void SetCaretBmpMode(TKWOCaretBitmap value) { bmpMode_ = value; }
  TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(TBitmap* value) { bitmap_->Assign(value); }
  // The bitmap built for tiled and stretched carets (none before).
  TBitmap* WorkBitmap() const { return workBitmap_.get(); }
  bool CanEnable() const { return canEnable_; }
  void SetCanEnable(bool value) { canEnable_ = value; }
  bool Created() const { return created_; }
  bool Shown() const { return shown_; }
  TKWOCustomControl* Control() const { return owner_; }

  // The blink time that is given back: the system's before the first caret of ours set it, or the
  // system's now while none has.
  static unsigned SystemBlinkTime();

private:
  // Sets the blink time to BlinkRate, keeping the system's first.
  void setBlinkTime();
  // Gives the blink time back when this was the last caret of ours that had set it.
  void restoreBlinkTime();
  bool ownerHoldsCaret() const;

  TKWOCustomControl* owner_;
  int pos_[2] = {0, 0};
  std::unique_ptr<TBitmap> workBitmap_;
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TChangeLink> link_;  // its sender is the image list
  std::uint16_t textHeight_ = 0;
  std::uint16_t width_ = 2;
  std::uint16_t height_ = 10;
  std::uint16_t imageIndex_ = 0;
  std::uint16_t listIndex_ = 0;
  std::uint16_t blinkRate_;
  TKWOCaretStyles style_ = csDefault;
  bool canEnable_ = true;
  bool created_ = false;
  bool shown_ = false;
  bool blinkSet_ = false;  // this caret has set the system blink time and not given it back
  TKWOCaretBitmap bmpMode_ = cbBmpSize;
};
