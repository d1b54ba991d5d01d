// The button control base of the check box and the radio button.
#include "components/controls/KWOButtonControl.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"

#include <algorithm>

// The Default values repeat the field initializers in the header, such as 13 for glyphSize_, true
// for multiLine_ and clOlive for glyphTransparentColor_. Change the two together, or a new control
// no longer starts at its published default.
void TKWOButtonControl::Publish(TPublisher<TKWOButtonControl>& p) {
  using B = TKWOButtonControl;
  p.Property("Caption", &B::Caption, &B::SetCaption).Stored(&B::IsCaptionStored);
  p.Property("Alignment", &B::Alignment, &B::SetAlignment);
  // The trailing number goes to GetBool and SetBool as their index, so one accessor pair serves
  // three properties. It must match the case labels there.
  p.Property("AutoSize", &B::GetBool, &B::SetBool, 0).Default(false);
  p.Property("GlyphTransparent", &B::GetBool, &B::SetBool, 1).Default(false);
  p.Property("GlyphFlat", &B::GetBool, &B::SetBool, 2).Default(false);
  p.Property("Font3D", &B::Font3D, &B::SetFont3D);
  p.Property("GlyphSize", &B::GlyphSize, &B::SetGlyphSize).Default(13);
  p.Property("GlyphTransparentColor", &B::GlyphTransparentColor, &B::SetGlyphTransparentColor)
      .Default(clOlive)
      .Idents(ColorIdents);
  p.Property("DownGlyph", &B::DownGlyph, &B::SetDownGlyph).Default(false);
  p.Property("FocusStyle", &B::FocusStyle, &B::SetFocusStyle).Default(fcText);
  p.Property("FocusColor", &B::FocusColor, &B::SetFocusColor).Default(clGray).Idents(ColorIdents);
  p.Property("UseFocusColor", &B::UseFocusColor, &B::SetUseFocusColor).Default(false);
  p.Property("MultiLine", &B::MultiLine, &B::SetMultiLine).Default(true);
  p.Property("ReadOnly", &B::ReadOnly, &B::SetReadOnly).Default(false);
  p.Property("UseBitmap", &B::UseBitmap, &B::SetUseBitmap).Default(false);
  p.Property("ParentColor", &B::ParentColor, &B::SetParentColor).Default(true);
  p.Property("Flat", &B::Flat, &B::SetFlat).Default(false);
  p.Property("Transparent", &B::Transparent, &B::SetTransparent).Default(false);
  p.Property("ThemeMode", &B::ThemeMode, &B::SetThemeMode).Default(ttmPlatform);
  p.Property("ThemeGlobalMode", &B::ThemeGlobalMode, &B::SetThemeGlobalMode).Default(false);
  p.Property("ImageList", &B::ImageList, &B::SetImageList);
  p.Property("ImageIndex", &B::GetIndex, &B::SetIndex, 0).Default(0);
  p.Property("ListIndex", &B::GetIndex, &B::SetIndex, 1).Default(0);
  p.Property("OnChange", &B::OnChange);
}

TKWOButtonActionLink::TKWOButtonActionLink(TControl* client)
    : TWinControlActionLink(client), button_(dynamic_cast<TKWOButtonControl*>(client)) {}

// button_ is null when the client is not a TKWOButtonControl; the test before GetChecked guards
// that, and SetChecked relies on this answer before it uses button_.
bool TKWOButtonActionLink::IsCheckedLinked() {
  return TWinControlActionLink::IsCheckedLinked() && button_ && button_->GetChecked() == CustomAction()->Checked();
}

void TKWOButtonActionLink::SetChecked(bool value) {
  // A control whose state has parted from the action's is left alone: with the action unchecked
  // and the box checked, the two are not linked and value is dropped.
  if (IsCheckedLinked()) button_->setCheckedGuarded(value);
}

bool TKWOButtonControl::IsCheckedStored() const {
  auto* link = dynamic_cast<TKWOButtonActionLink*>(ActionLink());
  return !link || !link->IsCheckedLinked();
}

void TKWOButtonControl::setCheckedGuarded(bool value) {
  // The former guard value is put back instead of false, so a call made while the guard is already
  // set does not lift it early. The scope exit also restores it when SetChecked throws.
  const bool saved = clickGuard_;
  clickGuard_ = true;
  const TScopeExit restore([&] { clickGuard_ = saved; });
  SetChecked(value);
}

void TKWOButtonControl::ActionChange(TObject* sender, bool checkDefaults) {
  TKWOCustomPanel::ActionChange(sender, checkDefaults);
  // With checkDefaults set, a control that is already checked keeps its state; without it the
  // action's state always wins. A sender that is not a TCustomAction changes nothing.
  if (auto* action = dynamic_cast<TCustomAction*>(sender); action && (!checkDefaults || CheckedIsDefault()))
    setCheckedGuarded(action->Checked());
}

TKWOButtonControl::TKWOButtonControl(TComponent* owner)
    : TKWOCustomPanel(owner), alignment_(std::make_unique<TKWOGlyphTextLayout>(this)),
      font3D_(std::make_unique<TKWO3DCaption>(this)) {
  BeginUpdate();
  TControlStyle style = ControlStyle();
  style << csSetCaption;
  style >> csAcceptsControls >> csDoubleClicks;
  SetControlStyle(style);
  SetParentColor(true);
  SetBounds(Left(), Top(), 105, 17);
  // The spacing is set before OnChange is attached, so this first change does not come back
  // through GetChange.
  alignment_->SetSpacing(4);
  alignment_->OnChange = TNotifyEvent(this, &TKWOButtonControl::GetChange);
  font3D_->OnChange = TNotifyEvent(this, &TKWOButtonControl::GetChange);
  EndUpdate(false);
}

TKWOButtonControl::~TKWOButtonControl() {
  // The handlers are detached first, so that a change raised while the members are torn down
  // cannot call GetChange on a control that is going away.
  alignment_->OnChange = nullptr;
  font3D_->OnChange = nullptr;
}

bool TKWOButtonControl::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOFaceControllerEditable::IID) {
    // Each interface is a separate base subobject with its own address. The cast must come before
    // the pointer is stored as void*, because the caller reads it back as exactly that interface.
    object = static_cast<IKWOFaceControllerEditable*>(this);
    return true;
  }
  if (iid == IKWOFaceControllerPressable::IID) {
    object = static_cast<IKWOFaceControllerPressable*>(this);
    return true;
  }
  return TKWOCustomPanel::GetInterface(iid, object);
}

// ---- settings ----

bool TKWOButtonControl::GetBool(int index) const {
  switch (index) {
    case 0: return autoSize_;
    case 1: return glyphTransparent_;
    default: return glyphFlat_;
  }
}

void TKWOButtonControl::SetBool(int index, bool value) {
  switch (index) {
    case 0:
      // Without a window nothing can be measured yet; CreateHandle does it later. Switching
      // AutoSize off keeps the present size, since CorrectBounds then returns at once.
      autoSize_ = value;
      if (HandleAllocated()) CorrectBounds();
      break;
    case 1:
      glyphTransparent_ = value;
      if (HandleAllocated()) Invalidate();
      break;
    case 2:
      glyphFlat_ = value;
      if (IMLEmpty()) {
        // Made again at the next draw: a control not yet shown makes none.
        RemoveGlyph();
        GetChange(nullptr);
      }
      break;
    default: break;
  }
}

void TKWOButtonControl::SetGlyphSize(int value) {
  // Kept within 1 to 255: 0 becomes 1 and 300 becomes 255, so a system-drawn strip always has a
  // width and a height.
  glyphSize_ = std::clamp(value, 1, 255);
  if (IMLEmpty()) {
    RemoveGlyph();
    GetChange(nullptr);
  }
}

void TKWOButtonControl::SetGlyphTransparentColor(TColor value) {
  glyphTransparentColor_ = value;
  // DrawSystemStrip paints this colour into the strip's background, so a repaint alone would still
  // show the old one; the strip has to be dropped.
  RemoveGlyph();
  GetChange(nullptr);
}

void TKWOButtonControl::SetMultiLine(bool value) {
  multiLine_ = value;
  GetChange(nullptr);
}

void TKWOButtonControl::SetFocusStyle(TKWOGlyphTextFocusStyle value) {
  focusStyle_ = value;
  // The focus mark is drawn only on the focused control, so without the focus the new value waits
  // for the next paint. The two colour setters below do the same.
  if (Focused()) GetChange(nullptr);
}

void TKWOButtonControl::SetFocusColor(TColor value) {
  focusColor_ = value;
  if (Focused()) GetChange(nullptr);
}

void TKWOButtonControl::SetUseFocusColor(bool value) {
  useFocusColor_ = value;
  if (Focused()) GetChange(nullptr);
}

HPALETTE TKWOButtonControl::GetPalette() { return IMLEmpty() ? nullptr : KWOIMLPalette(ImageList(), ListIndex()); }

void TKWOButtonControl::GetChange(TObject*) {
  if (ComponentState().Contains(csLoading)) return;
  // The size is corrected even while UpDateNow(true) holds; only the repaint is held back. It
  // comes first so that the repaint uses the new bounds.
  CorrectBounds();
  if (!updating_ && HandleAllocated()) Repaint();
}

void TKWOButtonControl::GetIMLChange(TObject*) {
  // The strip is rebuilt even while loading, because only GetChange tests for that.
  CreateGlyph();
  GetChange(nullptr);
}

// ---- size ----

void TKWOButtonControl::CorrectBounds() {
  const TComponentState state = ComponentState();
  if (!autoSize_ || state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csWriting) ||
      state.Contains(csDestroying) || !HandleAllocated())
    return;
  // SetAlignment would fire OnChange, and GetChange would call CorrectBounds again without end, so
  // the handler is taken off first. The scope exit puts the alignment back before the handler for
  // the same reason.
  const TNotifyEvent handler = alignment_->OnChange;
  const TKWOAlignment alignment = alignment_->Alignment();
  alignment_->OnChange = nullptr;
  alignment_->SetAlignment(agTopLeft);
  const TScopeExit restore([&] {
    alignment_->SetAlignment(alignment);
    alignment_->OnChange = handler;
  });
  // Measuring also overwrites textRect_, glyphRect_ and areaRect_ with top-left positions. They
  // are right for the screen again only after the next painting DrawItem.
  const TRect used = DrawItem(Canvas(), false, 0);
  // The layout starts at 0,0, so the right and bottom edges are the size: a used rectangle of (0,
  // 0, 77, 16) gives a control of 77 x 16. An empty result keeps the old bounds.
  if (used.Right > 0 && used.Bottom > 0) SetBounds(Left(), Top(), used.Right, used.Bottom);
}

void TKWOButtonControl::CreateParams(TCreateParams& params) {
  TKWOCustomPanel::CreateParams(params);
  // Without these class styles Windows does not redraw the whole window on a resize; WMSize
  // invalidates it instead.
  params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

void TKWOButtonControl::CreateHandle() {
  TKWOCustomPanel::CreateHandle();
  // Catches up on an AutoSize set before the window existed. During loading this still does
  // nothing, and Loaded makes the call again.
  if (autoSize_) CorrectBounds();
}

void TKWOButtonControl::Loaded() {
  TKWOCustomPanel::Loaded();
  Canvas()->SetFont(Font());
  CorrectBounds();
}

// ---- the glyph strip ----

void TKWOButtonControl::RemoveGlyph() {
  glyph_.reset();
  // The cell width belongs to the strip and goes with it; DrawGlyph draws no cell while it is 0.
  cellWidth_ = 0;
}

void TKWOButtonControl::CreateGlyph() {
  RemoveGlyph();
  // The empty bitmap must exist before CreateStandardGlyph, as DrawSystemStrip draws into glyph_.
  // A themed control takes the standard glyph even when an image list is set.
  glyph_ = std::make_unique<TBitmap>();
  if (IsThemed() || IMLEmpty()) {
    CreateStandardGlyph();
    return;
  }
  // A plain image list holds one list: its item ImageIndex of list 0.
  TCustomImageList* list = ImageList();
  const int listIndex = KWOIsSingleItemImageList(list) ? 0 : ListIndex();
  KWOIMLItemBitmap(list, listIndex, ImageIndex(), glyph_.get());
  // A strip 52 pixels wide with 4 cells gives cells of 13; one of 54 also gives 13 and leaves 2
  // pixels unused. The lower bound of 1 prevents a division by zero.
  cellWidth_ = glyph_->Width() / std::max(ImageListCellCount(glyph_->Width()), 1);
}

void TKWOButtonControl::DrawSystemStrip(const unsigned* states, int count) {
  const int size = glyphSize_;
  // A flat control gets a second run of cells with the same frames. With size 13 and 4 states the
  // strip is 104 wide, and state 2 of the second look is cell 6, at x = 78.
  const int looks = Flat() ? 2 : 1;
  glyph_->SetSize(size * count * looks, size);
  TCanvas* canvas = glyph_->Canvas();
  canvas->Brush()->SetColor(glyphTransparentColor_);
  // Whatever the frames leave uncovered keeps the transparent colour, which DrawGlyph masks out
  // when GlyphTransparent is set.
  canvas->FillRect(TRect(0, 0, glyph_->Width(), size));
  for (int look = 0; look < looks; ++look)
    for (int i = 0; i < count; ++i) {
      const int x = (look * count + i) * size;
      RECT r{x, 0, x + size, size};
      DrawFrameControl(canvas->Handle(), &r, DFC_BUTTON, states[i] | (glyphFlat_ ? DFCS_FLAT : 0));
    }
  cellWidth_ = size;
}

TKWOGlyphCellInput TKWOButtonControl::CellInput(int state, int numGlyphs) {
  TKWOGlyphCellInput in;
  in.State = state;
  in.NumGlyphs = numGlyphs;
  in.Enabled = Enabled();
  in.MouseDown = pressed_;
  // Follows the choice made in CreateGlyph: a themed control counts as having no image list, even
  // when one is assigned.
  in.ImageList = !IsThemed() && !IMLEmpty();
  in.DownGlyph = downGlyph_;
  in.Themed = IsThemed();
  in.Flat = Flat();
  in.MouseOver = MouseAbove();
  in.Focused = Focused();
  return in;
}

// ---- drawing ----

void TKWOButtonControl::DrawGlyph(TCanvas* canvas) {
  if (!canvas) canvas = Canvas();
  if (!glyph_) CreateGlyph();
  // The place comes from the last DrawItem, so the mouse handlers can redraw the glyph alone
  // without a new layout. Before any layout it is empty and nothing is drawn.
  const TRect r = glyphRect_;
  if (r.IsEmpty()) return;
  // The old glyph is covered first, with the parent's background if it can be copied, otherwise
  // with the back colour. A themed control that is not opaque gets no fill, so what lies behind it
  // stays visible.
  if (!CheckOptimized() || !BackDrawArea(canvas, r, TPoint(r.Left, r.Top), 0)) {
    if (!(IsThemed() && IsNotOpaque())) {
      canvas->Brush()->SetColor(GetBackColor());
      canvas->FillRect(r);
    }
  }
  const int cell = GlyphCell();
  if (IsThemed()) {
    const int element = ThemedElement(cell);
    if (element >= 0)
      KWOThemeServices()->DrawElement(UseThemeMode(), canvas->Handle(), static_cast<TThemedButton>(element), r);
  } else if (glyph_ && cellWidth_ > 0) {
    // Cell 3 of a strip with 13-pixel cells is taken from x = 39 up to 52.
    const TRect source(cell * cellWidth_, 0, (cell + 1) * cellWidth_, glyph_->Height());
    KWOBmpDrawExt(canvas, r, glyph_.get(), source, glyphTransparent_ ? kKWOBmpTransparent : 0, glyphTransparentColor_);
  }
  // Drawn here and not in DrawItem, because a redraw of the glyph alone has just covered the mark.
  if (focusStyle_ == fcGlyph && Focused()) DrawFocus(canvas, r);
  if (releaseAfterPaint_) RemoveGlyph();
}

TRect TKWOButtonControl::DrawItem(TCanvas* canvas, bool paint, int) {
  canvas->Brush()->SetColor(Color());
  canvas->SetFont(Font());
  if (!glyph_) CreateGlyph();
  // A themed glyph is a square of GlyphSize; otherwise the strip decides, with its cell width and
  // its full height.
  const int glyphWidth = IsThemed() ? glyphSize_ : cellWidth_;
  const int glyphHeight = IsThemed() ? glyphSize_ : (glyph_ ? glyph_->Height() : 0);
  TRect glyph(0, 0, glyphWidth, glyphHeight);
  TKWODrawTextStyles styles{dtGhostGlyph};
  styles << (Enabled() ? dtEnabled : dtDisabled);
  if (paint) styles = styles + KWOConvertFocusStyle(focusStyle_);
  else styles << dtCalculate;
  // Measured without a width bound; painted in the client area.
  const TRect area = paint ? ClientRect() : TRect(0, 0, 32767, std::max(Height(), 1));
  TKWOTextGlyphRects rects;
  KWODrawTextAndGlyphExt(canvas, UnicodeString(Caption()), font3D_.get(), area, nullptr, glyph, nullptr,
                         glyphTransparentColor_, alignment_.get(), multiLine_, true, glyphTransparent_, styles, 0,
                         rects);
  textRect_ = rects.Rects[1];
  glyphRect_ = rects.Rects[2];
  TRect used = glyphRect_;
  if (!textRect_.IsEmpty()) {
    // An empty rectangle is left out so that its coordinates do not stretch the result. Glyph (0,
    // 2, 13, 15) and text (17, 0, 77, 16) give (0, 0, 77, 16).
    used = used.IsEmpty() ? textRect_
                          : TRect(std::min(used.Left, textRect_.Left), std::min(used.Top, textRect_.Top),
                                  std::max(used.Right, textRect_.Right), std::max(used.Bottom, textRect_.Bottom));
  }
  areaRect_ = used;
  if (!paint) return used;
  const bool keep = releaseAfterPaint_;
  // DrawGlyph would otherwise release the strip itself; the flag is held off during the call and
  // the release is left to the end of this method.
  releaseAfterPaint_ = false;
  DrawGlyph(canvas);
  releaseAfterPaint_ = keep;
  if (Focused() && focusStyle_ != fcNone && focusStyle_ != fcGlyph) {
    if (focusStyle_ == fcControl) {
      used = ClientRect();
      DrawFocus(canvas, used);
    } else {
      // A copy, because FocusMarkAround takes it by reference and an override may widen it;
      // textRect_ and the returned rectangle stay as laid out.
      TRect mark = focusStyle_ == fcText ? textRect_ : used;
      if (FocusMarkAround(mark)) DrawFocus(canvas, mark);
    }
  }
  if (releaseAfterPaint_) RemoveGlyph();
  return used;
}

bool TKWOButtonControl::FocusMarkAround(TRect& rect) {
  return focusStyle_ != fcText || (!Caption().IsEmpty() && !rect.IsEmpty());
}

void TKWOButtonControl::DrawFocus(TCanvas* canvas, const TRect& rect) {
  if (!useFocusColor_) {
    canvas->DrawFocusRect(rect);
    return;
  }
  // Rectangle fills its inside with the brush, so the brush is cleared to keep the caption
  // visible.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetColor(focusColor_);
  canvas->Pen()->SetStyle(psDot);
  // Windows draws dotted pens only at width 1; a wider one comes out solid.
  canvas->Pen()->SetWidth(1);
  canvas->Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
  canvas->Pen()->SetStyle(psSolid);
}

void TKWOButtonControl::Paint() {
  if (Showing() && HandleAllocated()) paintToControl(0);
}

void TKWOButtonControl::paintToControl(int flag) {
  // The off-screen bitmap needs a background of its own, so a themed control that is not opaque
  // draws straight to its canvas. Otherwise one copy at the end shows the finished picture without
  // flicker.
  if (useBitmap_ && !(IsThemed() && IsNotOpaque())) {
    TBitmap off;
    off.SetSize(Width(), Height());
    if (!CheckOptimized() || !BackDrawArea(off.Canvas(), ClientRect(), TPoint(0, 0), 0)) {
      off.Canvas()->Brush()->SetColor(GetBackColor());
      off.Canvas()->FillRect(ClientRect());
    }
    DrawItem(off.Canvas(), true, flag);
    Canvas()->Draw(0, 0, &off);
    return;
  }
  if (!(IsThemed() && ParentBackground())) FillControl();
  DrawItem(Canvas(), true, flag);
}

// ---- input and focus ----

void TKWOButtonControl::WndProc(TMessage& message) {
  // The second press of a quick pair can arrive as WM_LBUTTONDBLCLK, so it counts as a press too.
  const bool press = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK;
  if (press && !ComponentState().Contains(csDesigning) && HandleAllocated() && !Focused()) {
    clickGuard_ = true;
    {
      // The inner block ends the guard before the base handles the press; were it still set there,
      // CNCommand would drop the click itself.
      const TScopeExit clear([&] { clickGuard_ = false; });
      ::SetFocus(Handle());
    }
    if (!Focused()) return;  // the focused control would not let the focus go: no click
  }
  TKWOCustomPanel::WndProc(message);
}

void TKWOButtonControl::CNCommand(TWMCommand& message) {
  if (clickGuard_) return;
  TKWOCustomPanel::CNCommand(message);
}

void TKWOButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKWOCustomPanel::MouseDown(button, shift, x, y);
  // Set after the base has run, so handlers called from there still see the former state. Pressing
  // another button while the left one is held clears it.
  pressed_ = button == mbLeft;
  if (IsThemed() && HandleAllocated()) DrawGlyph(nullptr);
}

void TKWOButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TKWOCustomPanel::MouseUp(button, shift, x, y);
  pressed_ = false;
  if (IsThemed() && HandleAllocated()) DrawGlyph(nullptr);
}

void TKWOButtonControl::MouseEnter() {
  TKWOCustomPanel::MouseEnter();
  SetMouseAbove();
  // An unthemed control that has the focus is skipped, as is one that is not flat: for them
  // hovering causes no redraw here.
  if (!ComponentState().Contains(csDesigning) && Flat() && !(Focused() && !IsThemed()) && HandleAllocated())
    DrawGlyph(nullptr);
}

void TKWOButtonControl::MouseExit() {
  TKWOCustomPanel::MouseExit();
  ForceMouseNotAbove();
  if (!ComponentState().Contains(csDesigning) && Flat() && !(Focused() && !IsThemed()) && HandleAllocated())
    DrawGlyph(nullptr);
}

void TKWOButtonControl::DoThemeChanged() {
  TKWOCustomPanel::DoThemeChanged();
  // CreateGlyph chooses between the standard glyph and the image list by IsThemed, so a strip made
  // under the former theme setting cannot be kept.
  RemoveGlyph();
  Invalidate();
}

void TKWOButtonControl::DoExit() {
  TKWOCustomPanel::DoExit();
  if (HandleAllocated()) Repaint();
}

void TKWOButtonControl::CMEnabledChanged(TMessage& message) {
  TKWOCustomPanel::CMEnabledChanged(message);
  Invalidate();
}

void TKWOButtonControl::CMFontChanged(TMessage& message) {
  TKWOCustomPanel::CMFontChanged(message);
  GetChange(nullptr);
}

void TKWOButtonControl::CMTextChanged(TMessage& message) {
  TKWOCustomPanel::CMTextChanged(message);
  // The size is settled first, so that the invalidated area is that of the new bounds.
  DoTxtChange();
  Invalidate();
}

void TKWOButtonControl::WMSetFocus(TWMSetFocus& message) {
  TKWOCustomPanel::WMSetFocus(message);
  Invalidate();
}

void TKWOButtonControl::WMKillFocus(TWMKillFocus& message) {
  TKWOCustomPanel::WMKillFocus(message);
  Invalidate();
}

void TKWOButtonControl::WMSize(TWMSize& message) {
  TKWOCustomPanel::WMSize(message);
  Invalidate();
}
