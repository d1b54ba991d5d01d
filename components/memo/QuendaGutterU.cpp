// TQuendaGutterU: properties, painting, the bookmark icons and following the memo's window.
#include "components/memo/QuendaGutterU.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/memo/QuendaMemoUnitWindows.h"

#include <algorithm>

namespace {

// The memo control is its model.
TQuendaMemoModel* modelOf(TQuendaMemoU* memo) { return memo; }

// One icon list serves all gutters. The function's static is created on the first call.
std::unique_ptr<TCustomImageList>& iconsSlot() {
  static std::unique_ptr<TCustomImageList> icons;
  return icons;
}

}  // namespace

void TQuendaGutterU::Publish(TPublisher<TQuendaGutterU>& p) {
  using G = TQuendaGutterU;
  p.Property("Color", &G::Color, &G::SetColor).Default(clWindow).Idents(ColorIdents).TypeName("TColor");
  p.Property("Alignment", &G::Alignment, &G::SetAlignment).Default(taCenter);
  p.Property("Bookmarks", &G::Bookmarks, &G::SetBookmarks).Default(true);
  p.Property("IgnoreLastLineIfEmpty", &G::IgnoreLastLineIfEmpty, &G::SetIgnoreLastLineIfEmpty).Default(false);
  p.Property("KeepBookmarks", &G::KeepBookmarks, &G::SetKeepBookmarks).Default(true);
  p.Property("LineNumbers", &G::LineNumbers, &G::SetLineNumbers).Default(true);
  p.Property("ParagraphNumbers", &G::ParagraphNumbers, &G::SetParagraphNumbers).Default(false);
  p.Property("QuendaMemoU", &G::QuendaMemoU, &G::SetQuendaMemoU);
  p.Property("RightBorder", &G::RightBorder, &G::SetRightBorder).Default(true);
  p.Property("OnDrawItem", &G::OnDrawItem);
  p.Property("OnSetBookmark", &G::OnSetBookmark);
  p.Property("OnClearBookmark", &G::OnClearBookmark);
}

TQuendaGutterU::TQuendaGutterU(TComponent* owner) : TGraphicControl(owner), rules_(this, this) {
  // The rules report to the gutter's own forwarding methods, which look up the application's
  // handlers at the time of the call. Handlers can therefore be assigned or changed at any time.
  rules_.OnSetBookmark = TpgBookmarkEvent(this, &TQuendaGutterU::setBookmark);
  rules_.OnClearBookmark = TpgBookmarkEvent(this, &TQuendaGutterU::clearBookmark);
  // Paint fills its whole clip area before drawing, so nothing behind the gutter has to show
  // through.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetBounds(Left(), Top(), 30, 50);
  SetColor(clWindow);
  QdStartMemoUnit();
  BookmarkIcons();
}

// Detaches through the setter, so that the memo keeps no subscription or free notification for a
// gutter that is gone.
TQuendaGutterU::~TQuendaGutterU() { SetQuendaMemoU(nullptr); }

void TQuendaGutterU::RegisterGutterClass() { RegisterClasses({TQuendaGutterU::StaticClass()}); }

TCustomImageList* TQuendaGutterU::BookmarkIcons() {
  std::unique_ptr<TCustomImageList>& icons = iconsSlot();
  if (!icons) {
    // Paint places the icons by the same 10 by 10 size. The list is stored before the resource is
    // loaded, so a failed load leaves an empty list and is not tried again.
    icons = std::make_unique<TCustomImageList>(nullptr, 10, 10);
    icons->SetDrawingStyle(dsTransparent);
    TBitmap strip;
    try {
      strip.LoadFromResourceName(GetModuleHandleW(nullptr), "QGU_BOOKMARKICONS1");
      // White pixels of the strip become the transparent part of the icons.
      icons->AddMasked(&strip, static_cast<TColor>(0xFFFFFF));
    } catch (const Exception&) {
      // A program without the memo's resources shows no icons.
    }
  }
  return icons.get();
}

void TQuendaGutterU::SetQuendaMemoU(TQuendaMemoU* memo) {
  // Setting the same memo again ends here, which avoids subscribing to it twice.
  if (memo == memoControl_) return;
  if (memoControl_) {
    memoControl_->UnsubscribeMessages(this);
    memoControl_->RemoveFreeNotification(this);
  }
  // The old memo has been let go and the new one is not yet subscribed, so no message of either
  // memo reaches the gutter through its subscription while the rules change over.
  rules_.SetMemo(memo ? modelOf(memo) : nullptr);
  memoControl_ = memo;
  if (memo) {
    memo->SubscribeMessages(this);
    memo->FreeNotification(this);
  }
  Invalidate();
}

void TQuendaGutterU::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // The memo is being destroyed: the references are only dropped, without the unsubscribing calls
  // SetQuendaMemoU would make on it.
  if (operation == opRemove && component == memoControl_) {
    rules_.MemoGone();
    memoControl_ = nullptr;
  }
}

void TQuendaGutterU::setBookmark(TObject*, int number, bool& allow, TQuendaNavigatorU* navigator) {
  // The handler sees this gutter as the sender. allow is passed on by reference; without a handler
  // it keeps the value the rules gave it.
  if (OnSetBookmark) OnSetBookmark(this, number, allow, navigator);
}

void TQuendaGutterU::clearBookmark(TObject*, int number, bool& allow, TQuendaNavigatorU* navigator) {
  if (OnClearBookmark) OnClearBookmark(this, number, allow, navigator);
}

void TQuendaGutterU::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Invalidate();
}

void TQuendaGutterU::SetRightBorder(bool value) {
  if (value == rightBorder_) return;
  rightBorder_ = value;
  Invalidate();
}

void TQuendaGutterU::SetOnDrawItem(TpgDrawItemEvent value) {
  OnDrawItem = value;
  Invalidate();
}

// The distance in pixels from the top of the memo's client area to the top of the gutter. With the
// memo at screen y 100 and the gutter at 98 it is -2. Paint uses it to keep line numbers level
// with the memo's lines, and it is 0 while either window is missing.
int TQuendaGutterU::memoOffset() const {
  if (!memoControl_ || !memoControl_->HandleAllocated() || !Parent() || !Parent()->HandleAllocated()) return 0;
  // The gutter has no window of its own. Its Left and Top are relative to the parent, so the
  // parent's window converts them to screen coordinates.
  POINT memoOrigin{0, 0}, ours{Left(), Top()};
  ::ClientToScreen(memoControl_->Handle(), &memoOrigin);
  ::ClientToScreen(Parent()->Handle(), &ours);
  return ours.y - memoOrigin.y;
}

void TQuendaGutterU::ScrollPixels(int dy) {
  if (!Parent() || !Parent()->HandleAllocated()) return;
  const RECT area{Left(), Top(), Left() + Width(), Top() + Height()};
  // The same rectangle serves as scroll area and clip, so the parent's other contents do not move.
  // Windows invalidates the strip laid bare, which then gets painted.
  ScrollWindow(Parent()->Handle(), 0, dy, &area, &area);
}

void TQuendaGutterU::Notify(TObject*, TqdEvents events) {
  // Acts only once the memo has handled the message, so the rules see the memo's state after it.
  if (!events.Contains(qdeAfterMessage) || !memoControl_) return;
  const TMessage& message = memoControl_->CurrentMessage();
  if (message.Msg == WM_PAINT) {
    rules_.MemoPainted();
  } else if (message.Msg == WM_KEYDOWN) {
    // GetKeyState returns a negative value while a key is down. The flags go in the order Shift,
    // Ctrl, Alt.
    rules_.MemoKeyDown(static_cast<std::uint16_t>(message.WParam), GetKeyState(VK_SHIFT) < 0,
                       GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0);
  }
}

void TQuendaGutterU::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  TRect clip = canvas->ClipRect();
  clip = TRect(std::max(clip.Left, client.Left), std::max(clip.Top, client.Top), std::min(clip.Right, client.Right),
               std::min(clip.Bottom, client.Bottom));
  // The right border takes the last two pixel columns, one highlight and one shadow line. Text and
  // icons are aligned within what remains.
  const int area = client.Right - (rightBorder_ ? 2 : 0);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(clip);
  if (rightBorder_ && clip.Right > area) {
    canvas->Pen()->SetColor(clBtnHighlight);
    canvas->MoveTo(area, clip.Top);
    canvas->LineTo(area, clip.Bottom);
    canvas->Pen()->SetColor(clBtnShadow);
    canvas->MoveTo(area + 1, clip.Top);
    canvas->LineTo(area + 1, clip.Bottom);
  }
  TQuendaMemoModel* memo = rules_.Memo();
  if (!memo || !memoControl_ || !memoControl_->HandleAllocated()) return;
  // At least 1, because the height divides below.
  const int height = std::max(memo->LineHeight(), 1);
  const int offset = memoOffset();
  const int top = memo->TopOrigin();
  const int count = rules_.LineCount();
  int line = static_cast<int>(std::max<std::int64_t>((std::int64_t{clip.Top} + offset + top) / height, 0));
  const bool text = LineNumbers() || ParagraphNumbers() || OnDrawItem;
  int digit = 0;
  if (text) {
    canvas->SetFont(Font());
    // Text is drawn without a background of its own, over the fill made above.
    canvas->Brush()->SetStyle(bsClear);
    // Left-aligned labels start at 0 and need no width, so the measurement is skipped for them.
    if (alignment_ != taLeftJustify) digit = canvas->TextWidth("0");
  }
  HDC dc = canvas->Handle();
  // The y given to ExtTextOutW is now the baseline, so labels sit on the memo's baseline even when
  // the gutter's font differs.
  SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  const int baseline = memo->Baseline();
  // The x of a label of the given width. With area 28 and width 12 it is 0 on the left, 16 on the
  // right and 8 in the centre.
  auto place = [&](int width) {
    return alignment_ == taLeftJustify ? 0 : alignment_ == taRightJustify ? area - width : (area - width) / 2;
  };
  for (; line < count; ++line) {
    // The inverse of the line computation above, also in 64 bits. The cast below is exact, since y
    // lies less than one line above the clip area and before its bottom.
    const std::int64_t y = std::int64_t{line} * height - top - offset;
    if (y >= clip.Bottom) break;
    const int lineTop = static_cast<int>(y);
    const int mark = rules_.GetBookmarkFromLine(line);
    // A handler takes over the whole line: the bookmark icon is not drawn then. The label is
    // measured only after the call, so a text the handler changed is placed by its new width.
    if (OnDrawItem) {
      UnicodeString label = rules_.LineText(line);
      TGraphic* graphic = nullptr;
      OnDrawItem(this, line, label, graphic);
      SIZE size{};
      GetTextExtentPoint32W(dc, label.c_bstr(), label.Length(), &size);
      ExtTextOutW(dc, place(size.cx), lineTop + baseline, 0, nullptr, label.c_bstr(), label.Length(), nullptr);
      if (graphic) canvas->Draw(0, lineTop, graphic);
    } else if (mark >= 0 && BookmarkIcons()->Count() > mark) {
      const int x = alignment_ == taLeftJustify ? 2 : alignment_ == taRightJustify ? area - 10 : (area - 10) / 2;
      // Centres the icon in the line, but never lets its bottom edge end above the baseline. With
      // height 20 and baseline 16 centring gives 5 and the baseline gives 6, so 6 is used.
      const int iconY = std::max(lineTop + (height - 10) / 2, lineTop + baseline - 10);
      BookmarkIcons()->Draw(canvas, x, iconY, mark);
    } else if (text) {
      const UnicodeString label = rules_.LineText(line);
      // The width is estimated as the label's length times the width of "0", which spares a
      // measurement per line. It fits labels made of digits of equal width.
      ExtTextOutW(dc, place(label.Length() * digit), lineTop + baseline, 0, nullptr, label.c_bstr(), label.Length(),
                  nullptr);
    }
  }
  // Reached only after the lines were drawn; the early return for a missing memo or window skips
  // it.
  rules_.Painted();
}
