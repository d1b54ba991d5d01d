// The push button.
#include "components/controls/KWOButton.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOButtonRules.h"
#include "components/controls/KWOShadow.h"
#include "components/controls/KWOShadowWindows.h"
#include "components/graphics/KWOButtonBase.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOContainerWindows.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/runtime/KWOUnicode.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <algorithm>

// Paints and runs an owner-drawn push button with a glyph, a caption with font effects, repeated
// clicks and a drop-down menu. Setters store a value and invalidate; the next draw message brings
// CNDrawItem, which fetches a missing standard glyph, and DrawItem, which paints and records the
// drawn state that the mouse handlers read. The glyph comes from a bitmap, an image list, an
// action or a standard kind, and GetIMLChange rebuilds it from the list. A held press starts a
// timer whose ticks go through Click, the same method that opens the menu.
void TKWOCustomButton::Publish(TPublisher<TKWOCustomButton>& p) {
  using B = TKWOCustomButton;
  p.Property("ButtonLayout", &B::ButtonLayout, &B::SetButtonLayout);
  p.Property("ButtonStyle", &B::ButtonStyle, &B::SetExtStyle).Default(ubsWin40);
  p.Property("Color", &B::Color, &B::SetColor).Default(clWindow).Idents(ColorIdents);
  p.Property("FontFX", &B::FontFX, &B::SetFontFX);
  p.Property("Glyph", &B::Glyph, &B::SetGlyph).Stored(&B::isGlyphStored);
  p.Property("GlyphKind", &B::GlyphKind, &B::SetGlyphKind).Default(gkCustom);
  p.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1);
  p.Property("Hint", &B::Hint, &B::SetHint);
  p.Property("HideHint", &B::HideHint, &B::SetHideHint).Default(true);
  p.Property("UseCaption", &B::UseCaption, &B::SetUseCaption).Default(true);
  p.Property("MultiLine", &B::MultiLine, &B::SetMultiLine).Default(false);
  p.Property("ImageList", &B::ImageList, &B::SetImageList);
  // ImageIndex and ListIndex share one pair of accessors, told apart by the last argument: 0 and
  // 1.
  p.Property("ImageIndex", &B::GetIndex, &B::SetIndex, 0).Default(0);
  p.Property("ListIndex", &B::GetIndex, &B::SetIndex, 1).Default(0);
  p.Property("RepeatedClick", &B::RepeatedClick, &B::SetRepeatedClick).Default(false);
  p.Property("RepeatingDelay", &B::RepeatingDelay, &B::SetRepeatingDelay).Default(500);
  p.Property("RepeatingInterval", &B::RepeatingInterval, &B::SetRepeatingInterval).Default(100);
  p.Property("UseGlobalTimer", &B::UseGlobalTimer, &B::SetUseGlobalTimer).Default(false);
  p.Property("DropDownMenu", &B::DropDownMenu, &B::SetDropDownMenu);
  p.Property("DropDownIndent", &B::DropDownIndent, &B::SetDropDownIndent).Default(0);
  p.Property("DropDownRight", &B::DropDownRight, &B::SetDropDownRight).Default(false);
  p.Property("ThemeMode", &B::ThemeMode, &B::SetThemeMode).Default(ttmPlatform);
  p.Property("ThemeGlobalMode", &B::ThemeGlobalMode, &B::SetThemeGlobalMode).Default(false);
  p.Property("OnDropDown", &B::OnDropDown);
  p.Property("OnMouseEnter", &B::OnMouseEnter);
  p.Property("OnMouseExit", &B::OnMouseExit);
}

TKWOCustomButton::TKWOCustomButton(TComponent* owner)
    : TButton(owner), buttonLayout_(std::make_unique<TKWOButtonLayout>(this)), canvas_(std::make_unique<TCanvas>()),
      fontFX_(std::make_unique<TKWOFxCaption>(this)), glyph_(std::make_unique<TKWOGlyph>()),
      imageList_(this, TNotifyEvent(this, &TKWOCustomButton::GetIMLChange)) {
  // A change inside the layout, the font effects or the glyph comes back to GetChange and
  // repaints. The image list reports to GetIMLChange instead, since the glyph has to be built
  // again first.
  buttonLayout_->OnChange = TNotifyEvent(this, &TKWOCustomButton::GetChange);
  fontFX_->OnChange = TNotifyEvent(this, &TKWOCustomButton::GetChange);
  glyph_->OnChange = TNotifyEvent(this, &TKWOCustomButton::GetChange);
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetColor(clWindow);
  SetBounds(Left(), Top(), 75, 25);
}

TKWOCustomButton::~TKWOCustomButton() {
  // The helper objects are members and outlive this body, so their handlers are cleared here: a
  // late change would otherwise call into a button already being destroyed.
  freeTimer();
  buttonLayout_->OnChange = nullptr;
  fontFX_->OnChange = nullptr;
  glyph_->OnChange = nullptr;
}

bool TKWOCustomButton::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOBackground::IID) {
    // The cast comes before the store into the untyped pointer, because the interface part of the
    // object can lie at another address than the button itself.
    object = static_cast<IKWOBackground*>(this);
    return true;
  }
  return TButton::GetInterface(iid, object);
}

void TKWOCustomButton::CreateParams(TCreateParams& params) {
  TButton::CreateParams(params);
  // The button type is a number held in the masked bits, not a set of flags, so the old type is
  // cleared before BS_OWNERDRAW is put in. Without that style no draw message would reach
  // CNDrawItem.
  params.Style = (params.Style & ~static_cast<std::uint32_t>(BS_TYPEMASK)) | BS_OWNERDRAW;
}

// The default look is kept in a field and painted by DrawItem. BS_DEFPUSHBUTTON and BS_OWNERDRAW
// are two values of the same type bits, so the window style cannot hold both.
void TKWOCustomButton::SetButtonStyle(bool ADefault) {
  if (defaultLook_ == ADefault) return;
  defaultLook_ = ADefault;
  if (HandleAllocated()) Invalidate();
}

// ---- setters ----

void TKWOCustomButton::SetExtStyle(TKWOUserButtonStyle value) {
  if (buttonStyle_ == value) return;
  glyph_->SetStyle(KWOButtonGlyphStyle(value));
  buttonStyle_ = value;
  Invalidate();
}

bool TKWOCustomButton::isTransparentSet() { return KWOIsTransparentStyle(buttonStyle_) || IsThemed(); }

void TKWOCustomButton::SetGlyph(TBitmap* value) {
  // A bitmap set in code replaces the image list. The list goes first because dropping it runs
  // GetIMLChange, which works on the same glyph and must not come after the new bitmap. While
  // loading, the list is left alone.
  if (!ComponentState().Contains(csLoading) && ImageList()) SetImageList(nullptr);
  glyph_->SetGlyph(value);
  Invalidate();
}

void TKWOCustomButton::SetNumGlyphs(int value) {
  // The count is at least 1: 0 or -3 is stored as 1.
  glyph_->SetNumGlyphs(std::max(value, 1));
  Invalidate();
}

void TKWOCustomButton::SetGlyphKind(TKWOGlyphKind value) {
  if (glyphKind_ == value) return;
  const bool loading = ComponentState().Contains(csLoading);
  // Emptied so that CNDrawItem finds no glyph and asks for the one of the new kind; the cleared
  // asked flag below lets that request through. The new kind must be stored before GetIMLChange,
  // which does nothing unless the kind is gkCustom.
  if (!loading) glyph_->SetGlyph(nullptr);
  glyphKind_ = value;
  defaultGlyphAsked_ = false;
  if (loading) return;
  if (value == gkCustom) GetIMLChange(nullptr);
  else Invalidate();
}

void TKWOCustomButton::RequestDefaultGlyph() {
  // Asked once per kind: a strip that cannot give the cell leaves the button without a glyph.
  if (glyphKind_ == gkCustom || defaultGlyphAsked_) return;
  defaultGlyphAsked_ = true;
  KWOSetStandardGlyph(glyph_.get(), glyphKind_);
}

void TKWOCustomButton::SetMultiLine(bool value) {
  if (multiLine_ == value) return;
  multiLine_ = value;
  GetChange(nullptr);
}

void TKWOCustomButton::SetUseCaption(bool value) {
  if (useCaption_ == value) return;
  useCaption_ = value;
  GetChange(nullptr);
}

void TKWOCustomButton::SetHint(const UnicodeString& value) {
  hint_ = value;
  TButton::SetHint(KWOConvertPlatformHint(value));
}

void TKWOCustomButton::SetImageList(TCustomImageList* value) {
  if (imageList_.SetList(value)) GetIMLChange(nullptr);
}

void TKWOCustomButton::SetIndex(int index, int value) {
  int& field = index == 0 ? imageIndex_ : listIndex_;
  // A negative index is ignored, not clamped: -1 on an index of 3 leaves 3, so an index cannot be
  // used to switch the image off.
  if (value < 0 || value == field) return;
  field = value;
  if (ImageList()) GetIMLChange(nullptr);
}

void TKWOCustomButton::GetIMLChange(TObject*) {
  // A standard glyph is not overwritten by the list. List and indexes stay stored, and
  // SetGlyphKind calls here again when the kind returns to gkCustom.
  if (glyphKind_ != gkCustom) return;
  KWOSetImageListGlyph(glyph_.get(), ImageList(), listIndex_, imageIndex_);
  Invalidate();
}

void TKWOCustomButton::SetThemeMode(TKWOThemeMode value) {
  if (themeMode_ == value) return;
  themeMode_ = value;
  // With the global mode on, the button's own mode is only stored; it takes effect when
  // SetThemeGlobalMode turns the global mode off.
  if (!themeGlobalMode_) DoThemeChanged();
}

void TKWOCustomButton::SetThemeGlobalMode(bool value) {
  if (themeGlobalMode_ == value) return;
  themeGlobalMode_ = value;
  DoThemeChanged();
}

void TKWOCustomButton::DoThemeChanged() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  Invalidate();
}

void TKWOCustomButton::WMThemeChanged(TMessage& message) {
  DoThemeChanged();
  message.Result = 1;
}

void TKWOCustomButton::SetDropDownMenu(TPopupMenu* value) {
  if (dropDownMenu_ == value) return;
  // The free notification moves along with the pointer, so that a menu owned by another component
  // still reaches Notification when it is freed and no dangling pointer stays here.
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = value;
  if (dropDownMenu_) dropDownMenu_->FreeNotification(this);
}

void TKWOCustomButton::GetChange(TObject* sender) {
  if (ComponentState().Contains(csLoading)) return;
  if (sender == Font() || sender == fontFX_.get()) {
    SetParentFont(false);
    // Rotated text needs a TrueType font, and the newer setting wins. Choosing a raster font at
    // angle 90 sets the angle back to 0; setting angle 90 on a raster font switches the font to
    // Arial, which passes this test on its way back and keeps the angle.
    if (fontFX_->Angle() != 0 && !KWOIsTrueTypeFont(Font())) {
      if (sender == Font()) fontFX_->SetAngle(0);
      else Font()->SetName("Arial");  // comes back through the font's change
    }
  }
  Invalidate();
}

void TKWOCustomButton::CMFontChanged(TMessage& message) {
  TButton::CMFontChanged(message);
  // The font as sender tells GetChange that the font is the newer setting, so the angle gives way.
  GetChange(Font());
}

void TKWOCustomButton::ActionChange(TObject* sender, bool checkDefaults) {
  TButton::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action || glyphKind_ != gkCustom) return;
  // A glyph the button has already stays: the action's image is taken once, not taken and cleared
  // in turn as the action changes.
  if (action->HasImage()) {
    if (glyph_->Glyph()->Empty()) KWOSetActionGlyph(glyph_.get(), action);
  } else if (!ComponentState().Contains(csLoading)) {
    // An action without an image clears the glyph, but not while loading, when the glyph may just
    // have been read from the form.
    glyph_->SetGlyph(nullptr);
  }
}

void TKWOCustomButton::Loaded() {
  TButton::Loaded();
  if (ImageList() && KWOIsCollectionImageList(ImageList())) GetIMLChange(nullptr);
}

void TKWOCustomButton::Notification(TComponent* component, TOperation operation) {
  TButton::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == dropDownMenu_) dropDownMenu_ = nullptr;
  // A list freed leaves the control as a list set to none would.
  if (imageList_.Removed(component) && !ComponentState().Contains(csDestroying)) GetIMLChange(nullptr);
}

// ---- form data of older versions ----

void TKWOCustomButton::DefineProperties(TFiler* filer) {
  TButton::DefineProperties(filer);
  // These three names have a reader but no writer: old form data still loads, and saving the form
  // leaves them out.
  filer->DefineProperty("Style", TReaderProc(this, &TKWOCustomButton::readStyle), nullptr, false);
  filer->DefineProperty("ExtStyle", TReaderProc(this, &TKWOCustomButton::readExtStyle), nullptr, false);
  filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOCustomButton::readCtlXP), nullptr, false);
  // The library's global image list is named by its identifier, since the form does not own it.
  auto* list = dynamic_cast<TKWOCustomImageList*>(ImageList());
  filer->DefineProperty("Internal", TReaderProc(this, &TKWOCustomButton::readInternal),
                        TWriterProc(this, &TKWOCustomButton::writeInternal), list && KWOIsGlobalIdent(list));
}

void TKWOCustomButton::readInternal(TReader* reader) { SetImageList(KWOReadInternalImageList(reader)); }

void TKWOCustomButton::writeInternal(TWriter* writer) {
  KWOWriteGlobalIdent(writer, dynamic_cast<TKWOCustomImageList*>(ImageList()));
}

void TKWOCustomButton::readStyle(TReader* reader) {
  // The old normal-button style passes its ordinal on as a user style.
  const AnsiString name = reader->ReadIdent();
  // nbsWin40 becomes ubsStudio and the enumeration's other names become ubsWin40; a name outside
  // it gives a negative value and ends in a reader error.
  const int value = GetEnumValue(KestrumEnumTypeInfo(static_cast<TKWONormalButtonStyle*>(nullptr)), name);
  if (value < 0) reader->Error("Invalid property value");
  SetExtStyle(value == nbsWin40 ? ubsStudio : ubsWin40);
}

void TKWOCustomButton::readExtStyle(TReader* reader) {
  // Both values start from the current state, so whatever the reading leaves untouched causes no
  // change: SetExtStyle returns on an equal style, and SetCtlXP is called only on a difference.
  TKWOUserButtonStyle style = buttonStyle_;
  bool themed = CtlXP();
  KWOButtonReadExtStyle(reader, style, themed);
  SetExtStyle(style);
  if (themed != CtlXP()) SetCtlXP(themed);
}

void TKWOCustomButton::readCtlXP(TReader* reader) { SetCtlXP(reader->ReadBoolean()); }

// ---- painting ----

void TKWOCustomButton::CNDrawItem(TWMDrawItem& message) {
  // A standard glyph is fetched at the first paint that needs it, not when the kind is set. It has
  // to be there before DrawItem, which draws whatever the glyph holds.
  if (glyphKind_ != gkCustom && glyph_->Glyph()->Empty()) RequestDefaultGlyph();
  DrawItem(message.DrawItemStruct);
  message.Result = 1;
}

void TKWOCustomButton::DrawItem(const void* drawItemStruct) {
  const auto* item = static_cast<const DRAWITEMSTRUCT*>(drawItemStruct);
  canvas_->SetHandle(item->hDC);
  // The device context belongs to the message, so the canvas gives it up on every way out, the
  // early return of the combo style included.
  const TScopeExit release([&] { canvas_->SetHandle(nullptr); });
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const bool focused = (item->itemState & ODS_FOCUS) != 0;
  // Kept beyond the painting: CMMouseEnter uses the last drawn state to decide whether to raise
  // its event.
  drawnState_ = KWOPushButtonState(Enabled(), selected, mouseOver_);
  const std::uint16_t flags = KWOPushButtonFaceFlags(Enabled(), defaultLook_, focused, mouseOver_, IsThemed());
  TRect rect = ClientRect();
  // WMEraseBkgnd erases nothing for a transparent or themed button, so the ground is laid here:
  // the background bitmap if there is one, else the button's colour.
  if (isTransparentSet() && !BackDrawArea(canvas_.get(), rect, TPoint(0, 0), 0)) {
    canvas_->Brush()->SetColor(Color());
    canvas_->FillRect(rect);
  }
  KWODrawBtnFaceExt(this, canvas_.get(), mouseOver_, rect, buttonStyle_, drawnState_, flags, Color(), UseThemeMode());
  const TKWODrawTextStyles styles = Enabled() ? TKWODrawTextStyles{dtEnabled} : TKWODrawTextStyles{dtDisabled};
  // An unthemed combo button shows just an arrow, drawn through a temporary layout that has no
  // owner and leaves the button's own layout as it is. Caption and glyph are skipped.
  if (buttonStyle_ == ubsCombo && !IsThemed()) {
    TKWOButtonLayout arrow(nullptr);
    arrow.SetArrow(true);
    arrow.SetArrowSize(4);
    arrow.SetInteger(0, -1);
    if (drawnState_ == bsMouseOver) arrow.SetArrowColor(clHighlight);
    KWODrawTextAndGlyph(canvas_.get(), UnicodeString(), nullptr, rect, nullptr, nullptr, &arrow, false, false, false,
                        styles, 0);
    return;
  }
  canvas_->SetFont(Font());
  glyph_->DrawButtonGlyphAndText(canvas_.get(), GetCaption(), fontFX_.get(), rect, drawnState_, buttonLayout_.get(),
                                 styles, multiLine_, 0);
}

void TKWOCustomButton::CNMeasureItem(TWMMeasureItem& message) {
  auto* item = static_cast<MEASUREITEMSTRUCT*>(message.MeasureItemStruct);
  item->itemWidth = static_cast<UINT>(Width());
  item->itemHeight = static_cast<UINT>(Height());
  message.Result = 1;
}

void TKWOCustomButton::WMEraseBkgnd(TWMEraseBkgnd& message) {
  if (isTransparentSet()) {
    // Reported as erased without painting, which avoids a flash of plain colour before DrawItem
    // covers the client area.
    message.Result = 1;
    return;
  }
  TButton::WMEraseBkgnd(message);
}

bool TKWOCustomButton::BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t) {
  TBitmap* back = KWOBackBitmapCheck(this) ? KWOBackBitmap(this) : nullptr;
  // False tells the caller that nothing was drawn and that it must fill the area itself.
  if (!back) return false;
  KWOCopyBackRect(canvas, dest, back, KWOBackMapPoint(this, point));
  return true;
}

// ---- mouse ----

void TKWOCustomButton::hotRepaint() {
  // Invalidate leaves the painting to the next paint message, while Repaint does it at once.
  if (isTransparentSet()) Invalidate();
  else Repaint();
}

void TKWOCustomButton::CMMouseEnter(TMessage& message) {
  TButton::CMMouseEnter(message);
  if (ComponentState().Contains(csDesigning)) return;
  // Raised only if the button was last drawn up, and before the hot look is painted.
  if (drawnState_ == bsUp && OnMouseEnter) OnMouseEnter(this);
  if (mouseOver_) return;
  mouseOver_ = true;
  hotRepaint();
}

void TKWOCustomButton::CMMouseLeave(TMessage& message) {
  TButton::CMMouseLeave(message);
  if (ComponentState().Contains(csDesigning)) return;
  if (OnMouseExit) OnMouseExit(this);
  if (mouseOver_) {
    mouseOver_ = false;
    // Set without waiting for the repaint, which may still be pending, so that the next entry
    // finds bsUp and raises OnMouseEnter.
    drawnState_ = bsUp;
    hotRepaint();
  }
  if (hideHint_ && Application) Application->CancelHint();
}

void TKWOCustomButton::WMMouseButton(TWMMouse& message) {
  // The second press of a double click is a press.
  if (message.Msg == WM_LBUTTONDBLCLK) message.Msg = WM_LBUTTONDOWN;
  if (message.Msg == WM_LBUTTONUP) freeTimer();
  TButton::WMMouseButton(message);
  // Started after the inherited handling, in which the button takes the mouse capture that
  // executeRepeatedClick checks. The first wait is RepeatingDelay, and DoRepeatedClick then
  // switches to RepeatingInterval: with the published defaults 500 and 100, clicks come at about
  // 500, 600 and 700 ms.
  if (message.Msg == WM_LBUTTONDOWN && repeatedClick_ && !repeatTimer_ && Enabled())
    repeatTimer_ = std::make_unique<TKWOTimer>(KWOTimerInterval(repeatingDelay_),
                                               TNotifyEvent(this, &TKWOCustomButton::executeRepeatedClick), true,
                                               useGlobalTimer_ ? tmGlobalTimer : tmNormal);
}

void TKWOCustomButton::WMCancelMode(TMessage& message) {
  freeTimer();
  TButton::WMCancelMode(message);
}

void TKWOCustomButton::executeRepeatedClick(TObject*) {
  // The press ended without a release here: a modal window or WM_CANCELMODE took the capture.
  if (!HandleAllocated() || GetCapture() != Handle()) {
    freeTimer();
    return;
  }
  // With the pointer dragged off the button the timer keeps running without clicking, and the
  // clicks resume when it returns. A tick during a running click, such as one whose handler shows
  // a dialog, is dropped.
  if (mouseOver_ && !clicking_) DoRepeatedClick();
}

void TKWOCustomButton::DoRepeatedClick() {
  if (clicking_) return;
  // Set before Click, because the handler may disable or hide the button and so free the timer.
  if (repeatTimer_) repeatTimer_->SetInterval(KWOTimerInterval(repeatingInterval_));
  clicking_ = true;
  const TScopeExit done([&] { clicking_ = false; });
  Click();
}

// Can run inside the timer's own event: executeRepeatedClick calls it, and so does a click handler
// that disables or hides the button.
void TKWOCustomButton::freeTimer() { KWOStopTimer(repeatTimer_); }

void TKWOCustomButton::CMEnabledChanged(TMessage& message) {
  TButton::CMEnabledChanged(message);
  // Enabling the button again does not resume the repetition; that takes a new press.
  if (!Enabled()) freeTimer();
  Invalidate();
}

void TKWOCustomButton::SetVisible(bool value) {
  if (!value) {
    // A hidden button may get no leave message, and would otherwise still look hot when shown
    // again.
    mouseOver_ = false;
    freeTimer();
  }
  TButton::SetVisible(value);
}

// ---- click and drop-down ----

void TKWOCustomButton::Click() {
  // With a menu, OnClick runs and then the menu opens, and the inherited Click is not called.
  // While the menu is already dropped, a click takes the inherited way and opens no second one.
  if (!dropDownMenu_ || dropped_) {
    TButton::Click();
    return;
  }
  if (OnClick) OnClick(this);
  DropDown();
}

void TKWOCustomButton::DropDown() {
  if (!dropDownMenu_ || dropped_) return;
  if (!defaultLook_ && CanFocus()) SetFocus();
  // Keeps the button pressed while its menu is open, even when the click came from code or the
  // keyboard.
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETSTATE, 1, 0);
  // Set before OnDropDown, so that a Click or DropDown from the handler does not open the menu a
  // second time.
  dropped_ = true;
  if (OnDropDown) OnDropDown(this);
  // The indent runs down the right edge or along the bottom edge: a 75 by 25 button with indent 4
  // opens its menu at (75, 4) with DropDownRight, else at (4, 25).
  const TPoint corner = dropDownRight_ ? TPoint(Width(), dropDownIndent_) : TPoint(dropDownIndent_, Height());
  const TPoint at = ClientToScreen(corner);
  dropDownMenu_->SetPopupComponent(this);
  {
    // Popup returns when the menu closes, and this then releases the button, also after an
    // exception. The handle is checked again because a menu command may have destroyed the window.
    const TScopeExit up([&] {
      KWOEndDropDownMenu();
      dropped_ = false;
      drawnState_ = bsUp;
      if (HandleAllocated()) SendMessageW(Handle(), BM_SETSTATE, 0, 0);
    });
    dropDownMenu_->Popup(at.x, at.y);
  }
}
