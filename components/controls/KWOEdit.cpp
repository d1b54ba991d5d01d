// The custom edit: the published table, text painting, caret and scrolling, mouse positions,
// password character, cue banner, automatic height and custom buttons.
#include "components/controls/KWOEdit.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/controls/KWOEditAutoComplete.h"
#include "components/graphics/KWOButtonBase.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/graphics/KWOWideTextWindows.h"
#include "components/runtime/KWOSysInfo.h"

#include <algorithm>

// Keeps a shown copy of the model's text in displayText_ and draws it aligned and scrolled, with
// custom buttons to its right. ChangedText rebuilds that copy; drawing, caret placement and mouse
// mapping all measure it with prefixWidths, so they work from the same character widths.
// ModifyPaintRect takes the buttons' room off the paint rectangle and places them. SetCaret
// changes the scroll offset when the caret leaves the text rectangle, then has the text drawn
// again before it places the caret.
void TKWOCustomEdit::Publish(TPublisher<TKWOCustomEdit>& p) {
  using E = TKWOCustomEdit;
  p.Property("Text", &E::textProperty, &E::setTextProperty);
  p.Property("Alignment", &E::Alignment, &E::SetAlignment).Default(taLeftJustify);
  p.Property("AutoComplete", &E::AutoComplete, &E::SetAutoComplete);
  // One getter and setter pair serves five properties here; the trailing index (0, 1, 4, 5 or 6)
  // tells them which one is meant, so it must stay paired with its name.
  p.Property("AutoSelect", &E::boolProperty, &E::setBoolProperty, 4).Default(false);
  p.Property("AutoSize", &E::AutoSize, &E::SetAutoSize).Default(false);
  p.Property("Caret", &E::Caret, &E::SetCaretVal);
  p.Property("CharCase", &E::CharCase, &E::SetCharCase).Default(ecNormal);
  p.Property("CueBanner", &E::CueBanner, &E::SetCueBanner);
  p.Property("CustomButtons", &E::customButtonsProperty, &E::setCustomButtonsProperty);
  p.Property("CustomButtonsStyle", &E::CustomButtonsStyle, &E::SetCustomButtonStyle).Default(ubsIntegrated);
  p.Property("CustomButtonWidth", &E::CustomButtonWidth, &E::SetCustomButtonWidth).Default(16);
  p.Property("CustomButtonParentCtlXP", &E::CustomButtonParentCtlXP, &E::SetCustomButtonXP).Default(true);
  p.Property("DraggingAllowed", &E::DraggingAllowed, &E::SetDraggingAllowed).Default(true);
  p.Property("Flat", &E::Flat, &E::SetFlat).Default(false);
  p.Property("FocusOnMouseAbove", &E::boolProperty, &E::setBoolProperty, 6).Default(false);
  p.Property("Font3D", &E::Font3D, &E::SetFont3D);
  p.Property("HideSelection", &E::boolProperty, &E::setBoolProperty, 0).Default(true);
  p.Property("HighlightBack", &E::HighlightBack, &E::SetHighlightBack).Default(clHighlight).Idents(ColorIdents);
  p.Property("HighlightText", &E::HighlightText, &E::SetHighlightText).Default(clHighlightText).Idents(ColorIdents);
  p.Property("MaxLength", &E::maxLengthProperty, &E::setMaxLengthProperty).Default(0);
  p.Property("OEMConvert", &E::boolProperty, &E::setBoolProperty, 5).Default(false);
  p.Property("Options", &E::Options, &E::SetOptions);
  p.Property("PasswordChar", &E::passwordCharProperty, &E::SetPasswordChar);
  p.Property("ReadOnly", &E::boolProperty, &E::setBoolProperty, 1).Default(false);
  p.Property("TabOnEnter", &E::TabOnEnter, &E::SetTabOnEnter).Default(false);
  p.Property("UseGlobalTimer", &E::UseGlobalTimer, &E::SetUseGlobalTimer).Default(false);
  p.Property("Color", &E::Color, &E::SetColor).Default(clWindow).Idents(ColorIdents).Stored(&E::IsColorStored);
  p.Property("TabStop", &E::TabStop, &E::SetTabStop).Default(true);
  p.Property("OnBtnClick", &E::OnBtnClick);
  p.Property("OnChange", &E::OnChange);
  p.Property("OnModified", &E::OnModified);
  p.Property("OnTextChangedAt", &E::OnTextChangedAt);
  p.Property("OnCursorPosChanged", &E::OnCursorPosChanged);
  p.Property("OnValidationError", &E::OnValidationError);
  p.Property("ValidationMsgString", &E::GetValidationMsgString, &E::SetValidationMsgString);
  p.Property("Validator", &E::GetValidator, &E::SetValidator);
}

TKWOCustomEdit::TKWOCustomEdit(TComponent* owner)
    : TKWOBaseEdit(owner), customButtons_(std::make_unique<TKWOSpecialButtons>(this, true)) {
  Model()->SetSelectAllToEnd(true);
  customButtonParentCtlXP_ = IsThemed();
}

// Frees the buttons while the edit's other members are still alive. As the first declared member
// the collection would otherwise go last, although it holds this edit as its owner.
TKWOCustomEdit::~TKWOCustomEdit() { customButtons_.reset(); }

bool TKWOCustomEdit::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOSpecialButtonsOwner::IID) {
    // The cast selects the interface's own base subobject. A void* made straight from this would
    // point to the start of the edit, which need not be the same address.
    object = static_cast<IKWOSpecialButtonsOwner*>(this);
    return true;
  }
  return TKWOBaseEdit::GetInterface(iid, object);
}

void TKWOCustomEdit::DefineProperties(TFiler* filer) {
  TKWOBaseEdit::DefineProperties(filer);
  // Read but not written: there is no writer and the last argument is false. The name lacks the
  // "s" of the published CustomButtonsStyle, so forms that hold either name load.
  filer->DefineProperty("CustomButtonStyle", TReaderProc(this, &TKWOCustomEdit::readCustomButtonStyle), nullptr, false);
}

void TKWOCustomEdit::readCustomButtonStyle(TReader* reader) {
  // Starts from the current style, so a value the reader leaves untouched changes nothing. The
  // second result, xp, affects just the first button, and that one must already exist.
  TKWOUserButtonStyle style = customButtonsStyle_;
  bool xp = false;
  KWOButtonReadExtStyle(reader, style, xp);
  SetCustomButtonStyle(style);
  if (xp && customButtons_->Count() > 0) customButtons_->Items(0)->SetThemeMode(ttmPlatform);
}

void TKWOCustomEdit::Loaded() {
  TKWOBaseEdit::Loaded();
  CorrectBounds();
  UpdateCustomButtonsThemeMode();
}

void TKWOCustomEdit::Notification(TComponent* component, TOperation operation) {
  TKWOBaseEdit::Notification(component, operation);
  // SetAutoComplete asked for this notice through FreeNotification; without it autoComplete_ would
  // point to a destroyed component.
  if (operation == opRemove && component == autoComplete_) autoComplete_ = nullptr;
}

void TKWOCustomEdit::SetAutoComplete(TKWOEditAutoComplete* value) {
  if (autoComplete_ == value) return;
  // The old component is released before the pointer is overwritten, since afterwards it could no
  // longer be reached.
  if (autoComplete_) autoComplete_->RemoveFreeNotification(this);
  autoComplete_ = value;
  if (autoComplete_) autoComplete_->FreeNotification(this);
}

// ---- settings ----

void TKWOCustomEdit::SetPasswordChar(char value) {
  if (passwordChar_ == value) return;
  passwordChar_ = value;
  ChangedText(1);
}

void TKWOCustomEdit::SetAutoSize(bool value) {
  autoSize_ = value;
  // There is no test for an equal value, so setting true again measures again. Setting false keeps
  // the present size, as CorrectBounds then returns before SetBounds.
  if (HandleAllocated()) CorrectBounds();
}

void TKWOCustomEdit::SetCueBanner(const UnicodeString& value) {
  if (cueBanner_ == value) return;
  cueBanner_ = value;
  Invalidate();
}

// The flag is not a test of the text. While it is set, drawText leaves out dtEnabled, so the text
// is drawn as in a disabled edit; the next ChangedText clears it.
void TKWOCustomEdit::SetIsEmpty(bool value) {
  if (isEmpty_ == value) return;
  BeginUpdate();
  isEmpty_ = value;
  EndUpdate(true);
}

void TKWOCustomEdit::SetCustomButtonWidth(int value) {
  if (customButtonWidth_ == value) return;
  customButtonWidth_ = value;
  // A new button width does not resize the window by itself, so a size message is sent by hand to
  // have the layout done again.
  if (Parent()) Perform(WM_SIZE, 0, 0);
}

void TKWOCustomEdit::SetCustomButtonStyle(TKWOUserButtonStyle value) {
  if (customButtonsStyle_ == value) return;
  customButtonsStyle_ = value;
  // While loading or updating, the style is just stored; setBorders hands it to the buttons at the
  // next layout.
  if (!ComponentState().Contains(csLoading) && !IsUpdating()) Perform(WM_SIZE, 0, 0);
}

void TKWOCustomEdit::SetCustomButtonXP(bool value) {
  if (customButtonParentCtlXP_ == value) return;
  customButtonParentCtlXP_ = value;
  if (value) UpdateCustomButtonsThemeMode();
  DoThemeChanged();
}

void TKWOCustomEdit::UpdateCustomButtonsThemeMode() {
  for (int i = 0; i < customButtons_->Count(); ++i) {
    TKWOSpecialButton* item = customButtons_->Items(i);
    // Buttons either take over the edit's theme mode or keep their own and are merely told that
    // the theme changed. In the second case an item without a button is passed over.
    if (customButtonParentCtlXP_) item->SetThemeMode(ThemeMode());
    else if (TKWOSpeedButton* button = item->Button()) button->Perform(WM_THEMECHANGED);
  }
}

void TKWOCustomEdit::DoThemeChanged() {
  TKWOBaseEdit::DoThemeChanged();
  UpdateCustomButtonsThemeMode();
}

void TKWOCustomEdit::GetIMLChange(TObject* sender) {
  TKWOBaseEdit::GetIMLChange(sender);
  for (int i = 0; i < customButtons_->Count(); ++i) {
    TKWOSpecialButton* item = customButtons_->Items(i);
    // Image indexes are checked against the new list before the list is handed over. With 3 images
    // index 2 stays and index 3 becomes -1; without a list the index is kept.
    if (ImageList() && item->GetIndex(0) >= ImageList()->Count()) item->SetIndex(0, -1);
    item->SetImageList(ImageList());
  }
}

void TKWOCustomEdit::BtnClick(int index) {
  if (index >= 0 && index < customButtons_->Count()) customButtons_->Items(index)->DoClick();
}

void TKWOCustomEdit::DoAClick(TObject* button, int index) {
  if (OnBtnClick) OnBtnClick(this, button, index);
}

void TKWOCustomEdit::SpecialButtonsChanged(TKWOSpecialButtons*) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  // The number of buttons decides how much width is left for the text, so the rectangles are set
  // up before the repaint.
  SetupRects();
  Invalidate();
}

void TKWOCustomEdit::SpecialButtonClick(TKWOSpeedButton* button, int index) { DoAClick(button, index); }

// ---- the engine's hooks ----

void TKWOCustomEdit::CreateSpecialText(UnicodeString& s) {
  if (passwordChar_ != 0) {
    // The character goes through an ANSI string so that a byte above 127 is converted to its
    // Unicode character; if nothing comes out, '*' is used. The result has as many characters as
    // the model's text, so caret and selection positions fit both: "abc" is shown as "***".
    const UnicodeString one(AnsiString(std::string(1, passwordChar_).c_str()));
    s = UnicodeString::StringOfChar(one.IsEmpty() ? u'*' : one[1], GetLength());
  } else {
    s = Model()->Text();
  }
}

void TKWOCustomEdit::ChangedText(int at) {
  isEmpty_ = false;
  // Rebuilt before the base handler runs, so that drawing started from there already shows the new
  // text.
  CreateSpecialText(displayText_);
  TKWOBaseEdit::ChangedText(at);
}

void TKWOCustomEdit::SetNewText() {
  SetInteger(2, 0);
  ChangedText(1);
  // The caret comes after ChangedText because SetCaret measures displayText_.
  if (Focused()) SetCaret();
}

bool TKWOCustomEdit::AllowCopyPaste() const { return passwordChar_ == 0 && TKWOBaseEdit::AllowCopyPaste(); }

// drawText shows the cue banner just while the edit has no focus, so with a banner set, leaving
// the field changes the picture.
bool TKWOCustomEdit::RedrawOnExit() { return (IsThemed() && Flat()) || !cueBanner_.IsEmpty(); }

void TKWOCustomEdit::GetCommandKey(std::uint16_t& key, TShiftState shift) {
  // The text is a single line, so Up and Down are turned into Left and Right before the base
  // handles the key.
  if (key == kwo_edit_keys::Up) key = kwo_edit_keys::Left;
  else if (key == kwo_edit_keys::Down) key = kwo_edit_keys::Right;
  TKWOBaseEdit::GetCommandKey(key, shift);
  // The key is tested after the base call, which gets it by reference: an Enter that the base
  // replaced or cleared adds nothing to the list.
  if (key == kwo_edit_keys::Enter && autoComplete_ && autoComplete_->AddUnknownOn().Contains(aaControlReturn))
    autoComplete_->Add(this, GetText());
}

void TKWOCustomEdit::EMEdit(TMessage& message) {
  switch (message.Msg) {
    // Goes through unsigned char so that a byte above 127 is reported as a positive number, 0x95
    // as 149, where char is signed.
    case EM_GETPASSWORDCHAR: message.Result = static_cast<unsigned char>(passwordChar_); break;
    // Just the low byte is taken: 0x0141 sets the character 0x41.
    case EM_SETPASSWORDCHAR: SetPasswordChar(static_cast<char>(message.WParam & 0xFF)); break;
    case EM_GETLINE:
      // A password's clear text is not handed out.
      if (passwordChar_ != 0) message.Result = 0;
      else TKWOBaseEdit::EMEdit(message);
      break;
    default: TKWOBaseEdit::EMEdit(message); break;
  }
}

void TKWOCustomEdit::WMKillFocus(TWMKillFocus& message) {
  TKWOBaseEdit::WMKillFocus(message);
  if (autoComplete_ && autoComplete_->AddUnknownOn().Contains(aaControlExit)) autoComplete_->Add(this, GetText());
}

void TKWOCustomEdit::CMFontChanged(TMessage& message) {
  TKWOBaseEdit::CMFontChanged(message);
  // The automatic height is measured from the font, so it is worked out again once the base has
  // handled the change.
  CorrectBounds();
}

void TKWOCustomEdit::CMKWOBevelChanged(TMessage& message) {
  TKWOBaseEdit::CMKWOBevelChanged(message);
  // The bevel's mode and extent are part of the automatic height.
  CorrectBounds();
}

// ---- layout ----

void TKWOCustomEdit::ModifyPaintRect(TRect& r) {
  // Kept before the buttons' room is taken off. drawText covers this full rectangle during Paint,
  // and the narrowed one when it is called outside Paint.
  fullPaintRect_ = r;
  const int n = customButtons_->Count();
  if (n > 0) {
    // Two buttons of 16 take a right edge of 200 to 168, and to 167 where a bevel or theme draws
    // the frame, which leaves one pixel between text and buttons.
    r.Right -= n * customButtonWidth_;
    if (!(GetBevel()->Mode() == bmWindows && !IsThemed())) r.Right -= 1;
  }
  setBorders(r);
}

void TKWOCustomEdit::setBorders(const TRect& r) {
  const bool framed = GetBevel()->Mode() != bmWindows || IsThemed();
  for (int i = 0; i < customButtons_->Count(); ++i) {
    TKWOSpeedButton* button = customButtons_->Items(i)->Button();
    if (!button) continue;
    button->SetButtonStyle(customButtonsStyle_);
    // Button 0 stands leftmost, at the right edge of the narrowed rectangle. With a frame, an r
    // from 2 to 22 gives top 3 and height 18, one pixel clear above and below. An item without a
    // button still keeps its slot, as the offset counts items.
    button->SetBounds(r.Right + i * customButtonWidth_, framed ? r.Top + 1 : 0, customButtonWidth_,
                      r.Height() - (framed ? 2 : 0));
  }
}

void TKWOCustomEdit::CorrectBounds() {
  if (!HandleAllocated()) return;
  // The canvas needs the edit's font before RowHeight measures with it; it gets the font even when
  // AutoSize is off.
  Canvas()->Font()->Assign(Font());
  if (!autoSize_) return;
  // Integer arithmetic, rounded down: a row of 16 gives 20, then 25 with bmWindows, or 24 with a
  // bevel extent of 2.
  int h = RowHeight(UnicodeString(u"Qp")) * 5 / 4;
  h += GetBevel()->Mode() == bmWindows ? 5 : 2 * GetBevel()->Extent();
  // The width can grow here but not shrink: two buttons of 16 ask for at least 62, and a wider
  // edit stays as it is.
  const int w = std::max(Width(), customButtons_->Count() * customButtonWidth_ + 30);
  SetBounds(Left(), Top(), w, h);
}

void TKWOCustomEdit::CorrectWidth() {
  SetBounds(Left(), Top(), RowWidth(Model()->Text()) + RowWidth(UnicodeString(u"Q")), Height());
}

// ---- painting ----

void TKWOCustomEdit::Paint() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading) || IsUpdating()) return;
  // Makes drawText cover the full rectangle. The scope guard resets the flag on every way out, an
  // exception included.
  painting_ = true;
  const TScopeExit done([&] { painting_ = false; });
  // Covers text that is in the model before ChangedText has built the shown copy.
  if (displayText_.IsEmpty() && GetLength() > 0) CreateSpecialText(displayText_);
  TKWOBaseEdit::Paint();
  DrawEditText(-1);
}

// The position argument is not used: each call draws the whole text again.
void TKWOCustomEdit::DrawEditText(int) {
  const TComponentState state = ComponentState();
  if (IsUpdating() || state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying) ||
      !HandleAllocated())
    return;
  // A negative left edge is taken to mean that the rectangles have not been set up yet.
  if (PaintRect().Left < 0) SetupRects();
  drawText(displayText_);
}

std::vector<int> TKWOCustomEdit::prefixWidths(TCanvas* canvas, const UnicodeString& s) const {
  // One entry more than there are characters, with a leading 0. Three characters 7 wide give {0,
  // 7, 14, 21}, so the caret at 1-based position p belongs at widths[p - 1].
  std::vector<int> widths(static_cast<std::size_t>(s.Length()) + 1, 0);
  if (s.IsEmpty()) return widths;
  // The font must be selected into the device context before measuring, or the widths would belong
  // to another font.
  canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
  HDC dc = canvas->Handle();
  // The tracing widens each character in the measurement as well. The former value is put back
  // below because the context is shared with other drawing.
  const int extra = SetTextCharacterExtra(dc, Font3D()->Tracing());
  SIZE size;
  INT fit = 0;
  // The huge maximum extent means that no character is cut off, so an entry is filled for each of
  // them, starting at index 1.
  GetTextExtentExPointW(dc, s.c_bstr(), s.Length(), 0x7FFFFFFF, &fit, widths.data() + 1, &size);
  SetTextCharacterExtra(dc, extra);
  return widths;
}

int TKWOCustomEdit::textOrigin(int width) const {
  const TRect& t = TextRect();
  switch (Alignment()) {
    case taRightJustify: return t.Right - width;
    // A rectangle from 4 to 104 with text 40 wide starts at 34. The scroll offset is not included;
    // the callers subtract it.
    case taCenter: return t.Left + (t.Right - t.Left - width) / 2;
    default: return t.Left;
  }
}

int TKWOCustomEdit::depthShift() const {
  switch (Font3D()->Style()) {
    case tdSunken:
    case tdSunkenShadow: return Font3D()->ShadowDepth();
    case tdRaised:
    case tdRaisedShadow: return Font3D()->LightDepth();
    // The extruded styles shift by orientation as well, so SetCaret handles them itself.
    default: return 0;
  }
}

void TKWOCustomEdit::PaintCueBanner(TCanvas* canvas) {
  canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
  HDC dc = canvas->Handle();
  const int mode = SetBkMode(dc, TRANSPARENT);
  const TRect& t = TextRect();
  if (IsThemed() && KWOSIWindowsVistaUp) {
    // The edit element's text in its cue-banner state.
    TThemedElementDetails details;
    details.Element = teEdit;
    details.Part = 1;
    details.State = 8;
    KWOThemeServices()->DrawThemeText(UseThemeMode(), dc, details, cueBanner_.c_bstr(), cueBanner_.Length(),
                                      DT_SINGLELINE | DT_NOPREFIX, 0, t);
  } else {
    // The canvas font is changed for the banner, so its colour is remembered and put back after
    // the output.
    const TColor color = canvas->Font()->Color();
    canvas->Font()->SetColor(TColor(0x808080));
    KWOExtTextOut(canvas, t.Left, t.Top, ETO_CLIPPED, &t, cueBanner_);
    canvas->Font()->SetColor(color);
  }
  SetBkMode(dc, mode);
}

void TKWOCustomEdit::drawText(const UnicodeString& s) {
  // Tests the length of the real text, and just without focus: the banner disappears as soon as
  // the user enters the field.
  if (!Focused() && GetLength() == 0 && !cueBanner_.IsEmpty()) {
    // The old text goes first: the banner is drawn without a background.
    RepaintBack(painting_ ? fullPaintRect_ : PaintRect());
    Canvas()->Font()->Assign(GetFont());
    PaintCueBanner(Canvas());
    return;
  }
  const bool caretShown = Caret()->Shown();
  // The caret is hidden while the pixels under it change, and enabled again at the end if it was
  // shown.
  if (caretShown) Caret()->Disable();
  TCanvas* c = EditBackBitmap() ? EditBackBitmap()->Canvas() : Canvas();
  // The bitmap's context stays while the text is drawn into it.
  c->Lock();
  const TScopeExit unlock([&] { c->Unlock(); });
  c->Font()->Assign(GetFont());
  const TRect r = painting_ ? fullPaintRect_ : PaintRect();
  RepaintBack(r);
  DrawSpecialTextBackground(c, r);
  TRect t = TextRect();
  HDC dc = c->Handle();
  const int offset = ScrollOffset();
  // Only the clip is restored afterwards: restoring the whole context would also take back the
  // font and colours the canvas selects while drawing, which it then takes as still selected (the
  // next text would come out in the context's own font).
  HRGN savedClip = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 when the context has a clip region. If it has none, savedClip holds
  // nothing useful, and the null region passed at the end removes the clip.
  const bool hadClip = GetClipRgn(dc, savedClip) == 1;
  // Clips to the unscrolled text rectangle, so this must come before t.Left is moved; scrolled
  // text would otherwise run over the frame and the buttons.
  IntersectClipRect(dc, t.Left, t.Top, t.Right, t.Bottom);
  t.Left -= offset;
  const std::vector<int> widths = prefixWidths(c, s);
  const int width = widths.back();
  if (Alignment() == taRightJustify) t.Left = t.Right - width;
  else if (Alignment() == taCenter) t.Left += (t.Right - t.Left - width) / 2;
  const TKWODrawTextStyles styles = Enabled() && !isEmpty_ ? TKWODrawTextStyles{dtEnabled} : TKWODrawTextStyles{};
  const int selStart = SelStart(), selLength = SelLength();
  // Positions are 1-based: 3 characters from position 2 need a text of at least 4. The test keeps
  // the index into widths within range when the selection does not fit the shown text.
  const bool showSelection = selLength > 0 && !SelectionHidden() && selStart + selLength - 1 <= s.Length();
  // a and b fit the highlight to the depth of the 3D style. With tdSunkenShadow, shadow 2 and
  // light 1, the highlight starts 2 pixels further right and becomes 3 higher.
  int a = 0, b = 0, selLeft = 0;
  if (showSelection) {
    const int light = Font3D()->LightDepth(), shadow = Font3D()->ShadowDepth();
    switch (Font3D()->Style()) {
      case tdSunken: b = light; break;
      case tdRaised: a = light; break;
      case tdSunkenShadow:
        a = shadow;
        b = light;
        break;
      case tdRaisedShadow:
      case tdExtrudeEnh:
        a = light;
        b = shadow;
        break;
      case tdExtrude: a = shadow; break;
      default: break;
    }
    // With characters 7 wide, 2 characters selected from position 3 span 14 to 28 from the text's
    // left edge.
    selLeft = std::min(t.Left + widths[static_cast<std::size_t>(selStart - 1)], t.Right);
    const int selRight = t.Left + widths[static_cast<std::size_t>(selStart + selLength - 1)];
    int right = selRight + a;
    const TKWOThreeDOrientation o = Font3D()->Orientation();
    if (Font3D()->Style() == tdExtrudeEnh && o != toBottomRight && o != toTopRight) right += b;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(HighlightBack());
    c->FillRect(TRect(selLeft + a, t.Top, right, std::min(t.Top + RowHeight(s) + a + b, t.Bottom)));
  }
  c->Font()->SetColor(GetFont()->Color());
  c->Brush()->SetStyle(bsClear);
  // The whole text is drawn first, over the highlight; the selected part is then drawn again on
  // top in the highlight's text colour.
  KWODrawTextExt(c, s, Font3D(), t, DT_SINGLELINE | DT_NOPREFIX, styles, nullptr);
  if (showSelection) {
    c->Font()->SetColor(HighlightText());
    TRect selected = t;
    selected.Left = selLeft + a + b;
    KWODrawTextExt(c, s.SubString(selStart, selLength), Font3D(), selected, DT_SINGLELINE | DT_NOPREFIX, styles,
                   nullptr);
  }
  SelectClipRgn(dc, hadClip ? savedClip : nullptr);
  DeleteObject(savedClip);
  c->Brush()->SetStyle(bsSolid);
  // With a back bitmap the finished picture reaches the screen in one copy; without one, c is the
  // edit's own canvas and already shows it.
  if (c != Canvas()) Canvas()->CopyRect(r, c, r);
  if (caretShown) Caret()->Enable();
}

void TKWOCustomEdit::SetCaret() {
  if (!HandleAllocated() || !Focused() || !Caret()->Shown()) return;
  TCanvas* c = Canvas();
  c->Font()->Assign(GetFont());
  const TRect& t = TextRect();
  const std::vector<int> widths = prefixWidths(c, displayText_);
  const int width = widths.back();
  // Called twice: first to see whether the caret lies outside the text rectangle, then to place it
  // with the offset that may have changed in between. For empty text the first call uses the plain
  // alignment edge, because the -1 in x0 would count as left of the rectangle.
  auto caretX = [&](bool emptyGivesOrigin) {
    const int x0 = textOrigin(width) + depthShift() - 1;
    int x;
    if (displayText_.IsEmpty() && !emptyGivesOrigin) {
      x = Alignment() == taRightJustify ? t.Right : Alignment() == taCenter ? t.Left + (t.Right - t.Left) / 2 : t.Left;
    } else {
      // The clamp keeps the index inside widths if the cursor position runs past the shown text.
      const int pos = std::clamp(CursorPos() - 1, 0, displayText_.Length());
      x = x0 + widths[static_cast<std::size_t>(pos)] - ScrollOffset();
    }
    const TKWOThreeDStyle style = Font3D()->Style();
    const TKWOThreeDOrientation o = Font3D()->Orientation();
    // An extrusion towards the left pushes the face of the text to the right by the shadow depth,
    // and the caret follows it.
    if ((style == tdExtrude || style == tdExtrudeEnh) && (o == toBottomLeft || o == toTopLeft))
      x += Font3D()->ShadowDepth();
    return x;
  };
  const int x = caretX(false);
  if (x > t.Right) {
    // With a rectangle from 2 to 102, offset 0 and x = 110, the new offset is 12, which brings the
    // caret back to 98, a little inside the right edge.
    Model()->SetScrollOffset(ScrollOffset() + (x - t.Right + t.Left) + 2);
    DrawEditText(-1);
  } else if (x < t.Left && ScrollOffset() != 0) {
    // Back to the left edge, never beyond it.
    Model()->SetScrollOffset(ScrollOffset() - (t.Left - x) - 2);
    DrawEditText(-1);
  }
  // The + 1 makes up for the -1 in x0.
  SetKWOCaretPos(caretX(true) + 1, t.Top);
}

int TKWOCustomEdit::CalcMousePos(const TPoint& point) {
  if (!HandleAllocated()) return 1;
  TCanvas* c = Canvas();
  c->Font()->Assign(GetFont());
  const std::vector<int> widths = prefixWidths(c, displayText_);
  const int x0 = textOrigin(widths.back());
  const int n = displayText_.Length();
  // With characters 10 wide from 0, x = 14 gives position 2, since the second character's middle
  // is 15, and x = 16 goes on to 3. Empty text skips the loop and gives 1.
  for (int i = 1; i <= n; ++i) {
    const int right = widths[static_cast<std::size_t>(i)];
    const int half = (right - widths[static_cast<std::size_t>(i - 1)]) / 2;
    if (x0 + right - ScrollOffset() - half >= point.x) return i;
  }
  return n + 1;
}

// ---- the auto-complete link (KWOEditAutoComplete.h) ----

bool TKWOCustomEdit::BackOneMore() {
  return autoComplete_ && autoComplete_->Enabled() && autoComplete_->Mode().Contains(amText);
}

void TKWOCustomEdit::FinishedSetSelText() {
  if (autoComplete_) autoComplete_->AutoCompleteText(this, GetText());
}

// ---------------------------------------------------------------------------------------------
// TKWOLabeledEdit
// ---------------------------------------------------------------------------------------------

void TKWOLabeledEdit::Publish(TPublisher<TKWOLabeledEdit>& p) { KWOPublishBoundLabel(p); }

TKWOLabeledEdit::TKWOLabeledEdit(TComponent* owner) : TKWOEdit(owner) { SetHasLabel(true); }
