// The base edit's layout rectangles, back buffer, background, frame and caret height.
#include "components/controls/KWOBaseEdit.h"

#include "classlib/core/ScopeExit.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/graphics/KWOWideTextWindows.h"

#include <cstdlib>

namespace {

// Lays out a single-line edit and paints everything around its text. SetupRects works inward from
// the client area, from inner to paint to text rectangle, passing each through a Modify hook, and
// the measuring and painting code reads the results. Paint fills the control, draws or restores
// the border and places the caret, while CreateBack keeps a window-sized background bitmap that
// RepaintBack fills. Layout and painting are skipped while the control is updating, loading or
// being destroyed.
bool busy(const TComponent* c) {
  const TComponentState state = c->ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying);
}

}  // namespace

int TKWOBaseEdit::RowHeight(const UnicodeString& s) {
  int h;
  // During an update, or without a window, the canvas is left alone and the font's nominal height
  // stands in. Font heights may be negative, hence the absolute value.
  if (IsUpdating() || !HandleAllocated()) {
    h = std::abs(Font()->Height());
  } else {
    Canvas()->Font()->Assign(Font());
    h = KWOGetTextHeight(Canvas(), s);
  }
  const TKWOThreeDStyle style = font3D_->Style();
  if (style == tdSunkenShadow || style == tdRaisedShadow || style == tdShadow) h += font3D_->ShadowDepth();
  return h;
}

int TKWOBaseEdit::RowWidth(const UnicodeString& s) {
  if (s.IsEmpty()) return 0;
  TRect r = textRect_;
  KWODrawTextCalcExt(HandleAllocated() ? Canvas() : nullptr, s, font3D_.get(), r, Font(), false, false,
                     TKWOTextMargin(-1), DT_SINGLELINE | DT_NOPREFIX);
  return r.Width();
}

// The order matters: each rectangle starts as a copy of the one before it, after that one's hook
// has run, so a change made by a hook carries into the later rectangles.
void TKWOBaseEdit::SetupRects() {
  if (IsUpdating() || busy(this)) return;
  innerRect_ = ClientRect();
  ModifyInnerRect(innerRect_);
  paintRect_ = innerRect_;
  ModifyPaintRect(paintRect_);
  textMarginY_ = Options().Contains(eoNarrowHeight) ? 0 : 1;
  textRect_ = paintRect_;
  textRect_.Left += 1;
  textRect_.Right -= 1;
  textRect_.Top += textMarginY_;
  textRect_.Bottom -= textMarginY_;
  ModifyTextRect(textRect_);
}

void TKWOBaseEdit::ModifyInnerRect(TRect& r) {
  if (IsThemed() && GetBevel()->Mode() == bmWindows && HandleAllocated()) {
    // Later tests override earlier ones: disabled beats read-only, which beats focused or hovered.
    TThemedEdit state = teEditTextNormal;
    if (Focused() || MouseAbove()) state = teEditTextFocused;
    if (engine_->ReadOnly()) state = teEditTextReadOnly;
    if (!Enabled()) state = teEditTextDisabled;
    r = KWOThemeServices()->ContentRect(UseThemeMode(), Canvas()->Handle(), ThemedElementDetails(state), r);
    return;
  }
  const int w = GetBevel()->Extent();
  r.Left += w;
  r.Top += w;
  r.Right -= GetBevel()->ClientExtent();
  r.Bottom -= GetBevel()->ClientExtent();
}

void TKWOBaseEdit::ModifyTextRect(TRect& r) {
  if (!IsThemed()) return;
  r.Left += 1;
  r.Top += 1;
}

void TKWOBaseEdit::CreateBack() {
  if (!HandleAllocated()) return;
  if (!backBitmap_) backBitmap_ = std::make_unique<TBitmap>();
  backBitmap_->SetSize(Width(), Height());
  RepaintBack(ClientRect());
  SetupRects();
}

void TKWOBaseEdit::RepaintBack(const TRect& r) {
  TCanvas* canvas = backBitmap_ ? backBitmap_->Canvas() : Canvas();
  if (CheckOptimized() && BackDrawArea(canvas, r, TPoint(0, 0), 0)) return;
  if (IsThemed()) {
    HDC dc = canvas->Handle();
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(dc, saved) == 1;
    // Runs at the end of the themed block, on the early return too, so the fill below is not
    // clipped to r by this block. SelectClipRgn works on a copy, so the region can be deleted at
    // once.
    const TScopeExit restore([&] {
      SelectClipRgn(dc, hadClip ? saved : nullptr);
      DeleteObject(saved);
    });
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    DrawThemeBevel(UseThemeMode(), canvas, ClientRect());
    if (!KWOApplication || !KWOApplication->ThemeUseColorProperty()) return;
  }
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(GetBackColor());
  canvas->FillRect(r);
}

void TKWOBaseEdit::Paint() {
  if (IsUpdating() || busy(this)) return;
  // A negative left edge marks rectangles that have not been laid out yet.
  if (paintRect_.Left < 0) SetupRects();
  FillControl();
  if (!Focused() && Flat() && !ComponentState().Contains(csDesigning) && !IsThemed()) {
    RestoreBorderBack();
    SetCaret();
    return;
  }
  if (IsThemed() && GetBevel()->Mode() == bmWindows) DrawThemeBevel(UseThemeMode(), Canvas(), ClientRect());
  else GetBevel()->PaintBevel(Canvas(), ClientRect(), Transparent());
  SetCaret();
}

void TKWOBaseEdit::RestoreBorderFront() {
  if (IsThemed() && GetBevel()->Mode() == bmWindows) {
    if (Transparent()) Invalidate();
    else if (Flat()) DrawEditText(-1);
    return;
  }
  TKWOCustomBevelPanel::RestoreBorderFront();
}

void TKWOBaseEdit::RestoreBorderBack() {
  if (!IsThemed()) {
    TKWOCustomBevelPanel::RestoreBorderBack();
    return;
  }
  if (Transparent()) Invalidate();
  else if (Flat()) DrawEditText(-1);
}

void TKWOBaseEdit::DoThemeChanged() {
  TKWOCustomBevelPanel::DoThemeChanged();
  if (HandleAllocated()) Perform(CM_RECREATEWND);
}

// The underline styles move the caret from the top of the row to its bottom, measured with a tall
// letter and a descender. With y 4 and a text height of 16, csUnder gives 4 + 16 - 3 = 17, and
// csUnderBlock with a caret height of 3 gives 4 + 16 - 3 - 2 = 15.
void TKWOBaseEdit::SetKWOCaretPos(int x, int y) {
  int yy = y;
  if (caret_->Style() == csUnder || caret_->Style() == csUnderBlock) {
    Canvas()->Font()->Assign(Font());
    const int h = KWOGetTextHeight(Canvas(), UnicodeString(u"Qp"));
    yy = caret_->Style() == csUnder ? y + h - 3 : y + h - caret_->Height() - 2;
  }
  caret_->SetCaretPos(x, yy);
}
