// The caret of the library's edits.
#include "components/controls/KWOCaret.h"

#include "classlib/core/WinApi.h"
#include "components/controls/KWOBaseCustomControl.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOGraphUtils.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

namespace {

// The carets of ours that have set the system blink time, and the time it had before the first.
struct TBlinkKeeper {
  int holders = 0;
  unsigned saved = 0;
};
// One keeper is shared by all carets, and as a function-local static it is built on the first
// call.
TBlinkKeeper& blinkKeeper() {
  static TBlinkKeeper keeper;
  return keeper;
}

}  // namespace

void TKWOCaret::Publish(TPublisher<TKWOCaret>& p) {
  p.Property("BlinkRate", &TKWOCaret::BlinkRate, &TKWOCaret::SetBlinkRate);
  p.Property("Style", &TKWOCaret::Style, &TKWOCaret::SetStyle).Default(csDefault);
  // The last argument is the index passed to GetWord and SetWord, so it must match the cases of
  // their switches.
  p.Property("Width", &TKWOCaret::GetWord, &TKWOCaret::SetWord, 0).Default(2);
  p.Property("Height", &TKWOCaret::GetWord, &TKWOCaret::SetWord, 1).Default(10);
  p.Property("ImageList", &TKWOCaret::ImageList, &TKWOCaret::SetImageList);
  p.Property("ImageIndex", &TKWOCaret::GetWord, &TKWOCaret::SetWord, 2).Default(0);
  p.Property("ListIndex", &TKWOCaret::GetWord, &TKWOCaret::SetWord, 3).Default(0);
  p.Property("CaretBmpMode", &TKWOCaret::CaretBmpMode, &TKWOCaret::SetCaretBmpMode).Default(cbBmpSize);
  p.Property("Bitmap", &TKWOCaret::Bitmap, &TKWOCaret::SetBitmap);
  p.Property("CanEnable", &TKWOCaret::CanEnable, &TKWOCaret::SetCanEnable).Default(true);
}

TKWOCaret::TKWOCaret(TKWOCustomControl* owner)
    : TKWOObject(owner), owner_(owner), bitmap_(std::make_unique<TBitmap>()), link_(std::make_unique<TChangeLink>()),
      blinkRate_(static_cast<std::uint16_t>(GetCaretBlinkTime())) {
  link_->OnChange = TNotifyEvent(this, &TKWOCaret::GetIMLChange);
}

TKWOCaret::~TKWOCaret() {
  // The link must leave the list before link_ is freed, or the list would keep a pointer to a dead
  // link.
  if (TCustomImageList* list = link_->Sender()) list->UnRegisterChanges(link_.get());
  DestroyCaret();
  // DestroyCaret returns early when the owner has no window, so the blink time is given back here
  // too; blinkSet_ makes a second call do nothing.
  restoreBlinkTime();
}

void TKWOCaret::SetImageList(TCustomImageList* value) {
  TCustomImageList* old = link_->Sender();
  if (old == value) return;
  if (old) old->UnRegisterChanges(link_.get());
  if (value) value->RegisterChanges(link_.get());
  // GetIMLChange reads the list from the link, not from its argument, so it has to follow the
  // registration. With a null list the bitmap keeps its last image.
  GetIMLChange(value);
}

void TKWOCaret::Assign(TPersistent* source) {
  if (source == this) return;
  auto* other = dynamic_cast<TKWOCaret*>(source);
  if (!other) return;
  blinkRate_ = other->blinkRate_;
  width_ = other->width_;
  height_ = other->height_;
  style_ = other->style_;
}

std::uint16_t TKWOCaret::GetWord(int index) const {
  switch (index) {
    case 0: return width_;
    case 1: return height_;
    case 2: return imageIndex_;
    case 3: return listIndex_;
    default: return textHeight_;
  }
}

void TKWOCaret::SetWord(int index, std::uint16_t value) {
  switch (index) {
    case 0: width_ = value; break;
    case 1: height_ = value; break;
    case 2:
    case 3:
      (index == 2 ? imageIndex_ : listIndex_) = value;
      GetIMLChange(ImageList());
      break;
    case 4: textHeight_ = value; break;
    default: break;
  }
}

unsigned TKWOCaret::SystemBlinkTime() {
  const TBlinkKeeper& keeper = blinkKeeper();
  // Once a caret has set its rate, GetCaretBlinkTime reports that rate, so the saved value is the
  // one to return.
  return keeper.holders > 0 ? keeper.saved : GetCaretBlinkTime();
}

void TKWOCaret::setBlinkTime() {
  if (!blinkSet_) {
    TBlinkKeeper& keeper = blinkKeeper();
    // Only the first holder saves, and it does so before the rate is changed below. With a system
    // time of 530, carets setting 300 and then 500 leave 530 saved, and it returns when both have
    // let go.
    if (keeper.holders++ == 0) keeper.saved = GetCaretBlinkTime();
    blinkSet_ = true;
  }
  // Outside the test, so that a BlinkRate changed since the last call still takes effect for a
  // caret that is already a holder.
  SetCaretBlinkTime(blinkRate_);
}

void TKWOCaret::restoreBlinkTime() {
  if (!blinkSet_) return;
  blinkSet_ = false;
  TBlinkKeeper& keeper = blinkKeeper();
  if (--keeper.holders == 0) SetCaretBlinkTime(keeper.saved);
}

bool TKWOCaret::ownerHoldsCaret() const {
  if (!owner_ || !owner_->HandleAllocated()) return false;
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless cbSize holds the size of the structure.
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetCurrentThreadId(), &info) && info.hwndCaret == owner_->Handle();
}

void TKWOCaret::Enable() {
  if (!owner_ || owner_->ComponentState().Contains(csDesigning) || !canEnable_) return;
  shown_ = true;
  if (!created_) {
    created_ = true;
    BuildCaret();
  }
  setBlinkTime();
  // CreateCaret leaves a new caret hidden, and Windows adds up HideCaret calls, so a second
  // Disable in a row needs a second Enable before the caret shows.
  ShowCaret(owner_->Handle());
}

void TKWOCaret::Disable() {
  shown_ = false;
  if (owner_ && owner_->HandleAllocated()) HideCaret(owner_->Handle());
  restoreBlinkTime();
}

void TKWOCaret::BuildCaret() {
  if (!owner_) return;
  HWND window = owner_->Handle();
  const TKWOCaretShape shape = KWOCaretShape(style_, bmpMode_, width_, height_, textHeight_);
  switch (shape.Kind) {
    case TKWOCaretShape::Solid: CreateCaret(window, nullptr, shape.Width, shape.Height); break;
    // With a bitmap Windows takes the size from it and ignores the two zeros.
    case TKWOCaretShape::Bitmap: CreateCaret(window, bitmap_->Handle(), 0, 0); break;
    case TKWOCaretShape::TiledBitmap:
    case TKWOCaretShape::StretchedBitmap: {
      // The live caret may still be using the old work bitmap, so it goes before that bitmap is
      // replaced. The unqualified name is the method, which also gives the blink time back;
      // setBlinkTime at the end takes it again.
      DestroyCaret();
      workBitmap_ = std::make_unique<TBitmap>();
      workBitmap_->SetSize(shape.Width, shape.Height);
      const unsigned mode = shape.Kind == TKWOCaretShape::TiledBitmap ? kKWOBmpTile : kKWOBmpStretch;
      KWOBmpDraw(workBitmap_->Canvas(), TRect(0, 0, shape.Width, shape.Height), bitmap_.get(), mode, 0);
      CreateCaret(window, workBitmap_->Handle(), 0, 0);
      break;
    }
  }
  setBlinkTime();
}

void TKWOCaret::DestroyCaret() {
  if (!owner_ || !owner_->HandleAllocated()) return;
  // Runs before the ownership test, so the blink time is given back even when another window has
  // the caret.
  restoreBlinkTime();
  if (ownerHoldsCaret()) ::DestroyCaret();
}

void TKWOCaret::SetCaretPos(int x, int y) {
  // The system call moves the thread's caret whichever window has it, so without the focus test
  // this would shift another edit's caret.
  if (owner_ && owner_->Focused()) ::SetCaretPos(x, y);
}

void TKWOCaret::GetIMLChange(TObject*) {
  TCustomImageList* list = ImageList();
  // An index pair the list does not have leaves the bitmap as it was, so ListIndex and ImageIndex
  // can be set one after the other.
  if (list && KWOIMLIsValidItem(list, listIndex_, imageIndex_))
    KWOIMLItemBitmap(list, listIndex_, imageIndex_, bitmap_.get());
}
