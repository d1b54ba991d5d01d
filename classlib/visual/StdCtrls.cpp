// The standard controls over the system's window classes.
#include "classlib/visual/StdCtrls.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Reinterprets the UnicodeString's 16-bit characters for the wide Windows calls; it copies
// nothing. The pointer belongs to s, so s must live and stay unchanged until the call that takes
// the pointer has returned.
const wchar_t* wptr(const UnicodeString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The height of a line of text in font.
int fontHeight(TFont* font) {
  // The font is measured on the screen's device context, so no window is needed and a control can
  // ask before it has a handle. The previous font is selected back before the context is released,
  // because a shared context must not be given back with a foreign object in it.
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// True while the component's properties are still being read from a form. Measuring code and Click
// events are held back then, since a value may depend on properties that have not arrived yet.
bool loading(const TComponent* c) { return c->ComponentState().Contains(csLoading); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomLabel
// ---------------------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  // csOpaque is also where the label keeps its transparency: with the flag set here a new label is
  // not transparent, and SetTransparent later works on the same flag.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csReplicatable});
  SetBounds(0, 0, 65, 17);
  SetParentColor(true);
}

// Alignment moves the text inside the bounds but does not change its size, so a repaint is enough.
// The same holds for SetLayout, while the setters that change the measured size call AdjustBounds
// as well.
void TCustomLabel::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (layout_ == value) return;
  layout_ = value;
  Invalidate();
}

// Wrapping changes the measured height, so the bounds are fitted again. The explicit Invalidate is
// still needed: AdjustBounds does nothing with AutoSize off, and may arrive at the same size, yet
// the lines break differently.
void TCustomLabel::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (showAccelChar_ == value) return;
  showAccelChar_ = value;
  AdjustBounds();
  Invalidate();
}

// There is no field for this property: transparent means that csOpaque is absent from the control
// style. The flag is changed in a copy of the style, which is then set as a whole, leaving the
// other flags as they are.
void TCustomLabel::SetTransparent(bool value) {
  if (Transparent() == value) return;
  TControlStyle style = ControlStyle();
  if (value) style.Exclude(csOpaque);
  else style.Include(csOpaque);
  SetControlStyle(style);
  Invalidate();
}

// The label does not own the control it points to. It asks to be told when that control is freed,
// and withdraws the request from the old control first, so that just the current one reports to
// Notification.
void TCustomLabel::SetFocusControl(TWinControl* value) {
  if (focusControl_ == value) return;
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = value;
  if (value) value->FreeNotification(this);
}

// Clears the pointer when the linked control goes away. Without this the next accelerator key
// would set the focus to a freed object.
void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

// AdjustBounds returns at once while the form is loading, so the setters called by the reader
// measured nothing. The label is fitted here once, with the caption, font and wrapping all in
// place; the inherited Loaded has to come first.
void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

UnicodeString TCustomLabel::GetLabelText() { return WideText(); }

// The flags shared by measuring and painting. Both must use the same set, or the size found by
// AdjustBounds would not fit what Paint draws; each caller adds its own flags, tfCalcRect or the
// alignment.
TTextFormat TCustomLabel::textFormat() const {
  TTextFormat format{tfExpandTabs};
  if (wordWrap_) format.Include(tfWordBreak);
  if (!showAccelChar_) format.Include(tfNoPrefix);
  if (UseRightToLeftReading()) format.Include(tfRtlReading);
  return format;
}

// Draws the text, or with tfCalcRect changes rect to the size the text needs and draws nothing.
// Paint and AdjustBounds both come through here, so the substitute for an empty text and the
// choice of font are the same in both.
void TCustomLabel::DoDrawText(TCanvas* canvas, TRect& rect, TTextFormat format) {
  UnicodeString text = GetLabelText();
  // An empty text, or one that is only an accelerator mark, still has the height of a line.
  if (text.IsEmpty() || (showAccelChar_ && text == UnicodeString(u"&"))) text += u' ';
  canvas->Font()->Assign(Font());
  canvas->Brush()->SetStyle(bsClear);
  // A measuring call takes this way even for a disabled label. The engraved version below draws
  // twice and would measure twice, the second time for nothing.
  if (format.Contains(tfCalcRect) || Enabled()) {
    canvas->TextRect(rect, text, format);
    return;
  }
  // Disabled: the text engraved, a light copy one pixel down and right under a shadowed one.
  TRect shifted = rect;
  shifted.Offset(1, 1);
  canvas->Font()->SetColor(clBtnHighlight);
  canvas->TextRect(shifted, text, format);
  canvas->Font()->SetColor(clBtnShadow);
  canvas->TextRect(rect, text, format);
}

void TCustomLabel::Paint() {
  // Indexed by alignment_, so the order must follow TAlignment: left, right, centre.
  static constexpr TTextFormats kAlignments[] = {tfLeft, tfRight, tfCenter};
  TCanvas* canvas = Canvas();
  TRect rect = ClientRect();
  if (!Transparent()) {
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  TTextFormat format = textFormat();
  format.Include(kAlignments[alignment_]);
  // The text is placed vertically by moving the top of the rectangle. Measuring overwrites the
  // rectangle it is given, hence the copy. With a client height of 40 and a text 16 high, free is
  // 24: the top becomes 24 for tlBottom and 12 for the centre. A text taller than the label gives
  // a negative free and starts above the top edge.
  if (layout_ != tlTop) {
    TRect measured = rect;
    DoDrawText(canvas, measured, format + TTextFormat{tfCalcRect});
    const int free = rect.Height() - measured.Height();
    rect.Top += layout_ == tlBottom ? free : free / 2;
  }
  DoDrawText(canvas, rect, format);
}

// Fits the label to its text when AutoSize is on. With word wrap the width is given and just the
// height follows; without it both follow the text. The setters, Loaded and the text and font
// messages call this, so it must stay harmless when nothing has changed.
void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || loading(this)) return;
  // Measured on a memory context (the label may have no parent yet).
  TCanvas measure;
  const HDC dc = CreateCompatibleDC(nullptr);
  measure.SetHandle(dc);
  // The width is the limit for breaking lines when wrapping. Without wrapping the rectangle starts
  // at zero width and the measuring widens it to the text.
  TRect rect(0, 0, wordWrap_ ? Width() : 0, 0);
  DoDrawText(&measure, rect, textFormat() + TTextFormat{tfCalcRect});
  // The canvas lets go of the context before it is deleted; otherwise its destruction at the end
  // of the method would deal with a context that no longer exists.
  measure.SetHandle(nullptr);
  DeleteDC(dc);
  int left = Left();
  const int width = wordWrap_ ? Width() : rect.Width();
  // Keeps the edge the text is aligned to where it was. For a label at left 10, 65 wide, whose
  // text now needs 41, the left becomes 10 + 24 = 34 when right-justified, 10 + 12 = 22 when
  // centred, and stays 10 otherwise.
  if (!wordWrap_) {
    if (alignment_ == taRightJustify) left += Width() - width;
    else if (alignment_ == taCenter) left += (Width() - width) / 2;
  }
  SetBounds(left, Top(), width, rect.Height());
}

void TCustomLabel::CMTextChanged(TMessage& message) {
  TGraphicControl::CMTextChanged(message);
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& message) {
  TGraphicControl::CMFontChanged(message);
  AdjustBounds();
  Invalidate();
}

// On a match the focus goes to the linked control, since a label cannot take it itself, and Result
// 1 marks the key as used. Otherwise the inherited handler gets the message.
void TCustomLabel::CMDialogChar(TWMKey& message) {
  if (Enabled() && showAccelChar_ && IsCaptionAccel(message, focusControl_)) {
    focusControl_->SetFocus();
    message.Result = 1;
  } else {
    TGraphicControl::CMDialogChar(message);
  }
}

void TCustomLabel::Publish(TPublisher<TCustomLabel>& p) {
  p.Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  p.Property("Caption", &TCustomLabel::Caption, &TCustomLabel::SetCaption);
  p.Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
  p.Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  p.Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  p.Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
  p.Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
  p.Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit
// ---------------------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  // Replaces the whole style set, unlike the label's constructor, which adds to the inherited one.
  SetControlStyle(TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
  AdjustHeight();
}

// Translates the fields into window styles of the EDIT class. These are read when the window is
// made, so a setter that changes one of them calls RecreateWnd. SetReadOnly is the exception: the
// edit control has a message to switch that style on a living window.
void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, L"EDIT");
  params.Style |= ES_AUTOHSCROLL | ES_LEFT;
  if (charCase_ == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (charCase_ == ecLowerCase) params.Style |= ES_LOWERCASE;
  if (!hideSelection_) params.Style |= ES_NOHIDESEL;
  if (readOnly_) params.Style |= ES_READONLY;
  if (passwordChar_ != '\0') params.Style |= ES_PASSWORD;
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

// Gives the new window the state that no creation style carries: length limit, password character,
// modified flag and selection. DestroyWnd saves the last two from the old window, so that they
// survive RecreateWnd.
void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  const HWND h = Handle();
  SendMessageW(h, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  if (passwordChar_ != '\0') {
    const UnicodeString c{AnsiString(passwordChar_)};
    // Strings count from 1, so c[1] is the first character of the converted password character.
    SendMessageW(h, EM_SETPASSWORDCHAR, c[1], 0);
  }
  SendMessageW(h, EM_SETMODIFY, modified_, 0);
  SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(selStart_), static_cast<LPARAM>(selStart_ + selLength_));
}

// The window is the owner of the modified flag and selection while it exists, so they are copied
// to the fields before the inherited call destroys it. The getters return the fields from then on.
void TCustomEdit::DestroyWnd() {
  if (HandleAllocated()) {
    modified_ = Modified();
    selStart_ = SelStart();
    selLength_ = SelLength();
  }
  TWinControl::DestroyWnd();
}

void TCustomEdit::Loaded() {
  TWinControl::Loaded();
  AdjustHeight();
}

void TCustomEdit::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  AdjustHeight();
}

// With a font 13 high and a 3D edge of 2 pixels the height is 13 + 4 + 2 * 2 = 21, the height set
// by the constructor; with a plain border of 1 pixel it is 13 + 4 + 2 * 1 = 19. Nothing happens
// while loading: Loaded calls this again once font and border are known.
void TCustomEdit::AdjustHeight() {
  if (!autoSize_ || loading(this)) return;
  int border = 4;  // one blank pixel row above and below the text, twice over
  if (borderStyle_ == bsSingle) border += Ctl3D() ? 2 * GetSystemMetrics(SM_CYEDGE) : 2 * GetSystemMetrics(SM_CYBORDER);
  SetHeight(fontHeight(Font()) + border);
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  RecreateWnd();
  AdjustHeight();
}

// The edit styles convert characters as they are typed, so the text already present is converted
// here. Going back to ecNormal changes no text, because the former case is not kept. The text goes
// through the wide accessors so that characters outside the ANSI code page are not lost.
void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (charCase_ == value) return;
  charCase_ = value;
  if (value != ecNormal) {
    const UnicodeString text = WideText();  // the window's text may hold more than 1251 has
    SetWideText(value == ecUpperCase ? text.UpperCase() : text.LowerCase());
  }
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool value) {
  if (hideSelection_ == value) return;
  hideSelection_ = value;
  RecreateWnd();
}

// A negative limit is taken as 0, which for EM_LIMITTEXT means no limit beyond the control's own
// maximum. The message restricts what the user enters; it does not shorten a text that is already
// there.
void TCustomEdit::SetMaxLength(int value) {
  maxLength_ = std::max(value, 0);
  if (HandleAllocated()) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetPasswordChar(char value) {
  if (passwordChar_ == value) return;
  // Having a password character at all is a window style, which character it is is a message. From
  // none to '*' or back the window is made again; from '*' to '#' the character is sent and the
  // text repainted, since the message itself does not redraw it.
  const bool styleChanges = (passwordChar_ == '\0') != (value == '\0');
  passwordChar_ = value;
  if (styleChanges) {
    RecreateWnd();
  } else if (HandleAllocated()) {
    const UnicodeString c{AnsiString(value)};
    SendMessageW(Handle(), EM_SETPASSWORDCHAR, c[1], 0);
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, value, 0);
}

// As with the selection, the window answers while it exists and the field stands in for it
// otherwise. Reading modified_ directly would miss what the user has typed since the window was
// made.
bool TCustomEdit::Modified() {
  return HandleAllocated() ? SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0 : modified_;
}

void TCustomEdit::SetModified(bool value) {
  modified_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETMODIFY, value, 0);
}

// Without a window the kept start is limited to the present text, which may have become shorter
// since it was stored. With a window the two ends come back through the pointers, not in the
// packed return value, so long texts do not lose their high bits.
int TCustomEdit::SelStart() {
  if (!HandleAllocated()) return std::min(selStart_, GetTextLen());
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

// The kept length is limited to what follows the start: with 10 characters, a start of 7 and a
// stored length of 5 the answer is 3.
int TCustomEdit::SelLength() {
  if (!HandleAllocated()) return std::clamp(selLength_, 0, std::max(GetTextLen() - SelStart(), 0));
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

// Moves the caret and drops the selection. The fields are set even when a window exists, so that
// they hold a sensible value for code that reads them before the next DestroyWnd.
void TCustomEdit::SetSelStart(int value) {
  selStart_ = std::clamp(value, 0, GetTextLen());
  selLength_ = 0;
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(selStart_), static_cast<LPARAM>(selStart_));
}

// The start is read anew because the user may have moved it in the window; selStart_ could be out
// of date. The length is then cut to the text that follows it.
void TCustomEdit::SetSelLength(int value) {
  selStart_ = SelStart();
  selLength_ = std::clamp(value, 0, std::max(GetTextLen() - selStart_, 0));
  if (HandleAllocated())
    SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(selStart_), static_cast<LPARAM>(selStart_ + selLength_));
}

// Selection positions count from 0 and string positions from 1, hence the + 1 here and in
// SetSelText.
AnsiString TCustomEdit::SelText() { return AnsiString(WideText().SubString(SelStart() + 1, SelLength())); }

// Replaces the selection, or inserts at the caret when nothing is selected. The window does it
// itself, with TRUE making the change undoable. Without a window the text is edited by hand: in
// "abcdef" with start 2 and length 3, replacing by "X" deletes "cde", inserts at position 3 to
// give "abXf", and leaves the caret at 3.
void TCustomEdit::SetSelText(const AnsiString& value) {
  const UnicodeString text(value);
  if (HandleAllocated()) {
    SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wptr(text)));
    return;
  }
  const int start = SelStart();
  UnicodeString all = WideText();
  all.Delete(start + 1, SelLength());
  all.Insert(text, start + 1);
  SetWideText(all);
  // Set after SetWideText, and from the start saved earlier, so that the caret ends behind the
  // inserted text as it does in a window.
  selStart_ = start + text.Length();
  selLength_ = 0;
}

void TCustomEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = GetTextLen();
  // The pair 0 and -1 selects the whole text whatever its length, so the window does not depend on
  // the length counted above.
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection() {
  if (HandleAllocated()) SendMessageW(Handle(), WM_CLEAR, 0, 0);
  else SetSelText(AnsiString());
}

void TCustomEdit::Clear() { SetText(AnsiString()); }

bool TCustomEdit::CanUndo() { return HandleAllocated() && SendMessageW(Handle(), EM_CANUNDO, 0, 0) != 0; }

void TCustomEdit::Undo() {
  if (HandleAllocated()) SendMessageW(Handle(), WM_UNDO, 0, 0);
}

void TCustomEdit::ClearUndo() {
  if (HandleAllocated()) SendMessageW(Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
}

void TCustomEdit::CopyToClipboard() { SendMessageW(Handle(), WM_COPY, 0, 0); }

void TCustomEdit::CutToClipboard() { SendMessageW(Handle(), WM_CUT, 0, 0); }

void TCustomEdit::PasteFromClipboard() { SendMessageW(Handle(), WM_PASTE, 0, 0); }

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// Edit notifications come back from the parent as this message. An EN_CHANGE raised while the
// window is being created comes from putting the stored text into it, not from a change of the
// text, so OnChange is not called for it.
void TCustomEdit::CNCommand(TWMCommand& message) {
  if (message.NotifyCode == EN_CHANGE && !ControlState().Contains(csCreating)) Change();
}

void TCustomEdit::CMTextChanged(TMessage& message) {
  TWinControl::CMTextChanged(message);
  if (!HandleAllocated()) Change();  // a window reports its own change (EN_CHANGE)
}

void TCustomEdit::CMFontChanged(TMessage& message) {
  TWinControl::CMFontChanged(message);
  AdjustHeight();
}

void TCustomEdit::CMCtl3DChanged(TMessage& message) {
  TWinControl::CMCtl3DChanged(message);  // the window is made again with the other border
  AdjustHeight();
}

// Selects everything when the focus arrives by the keyboard or from code. With the left button
// down the user is clicking to place the caret, and selecting all would undo that.
void TCustomEdit::CMEnter(TMessage& message) {
  TWinControl::CMEnter(message);
  if (autoSelect_ && !ControlState().Contains(csLButtonDown)) SelectAll();
}

void TCustomEdit::Publish(TPublisher<TCustomEdit>& p) {
  p.Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
  p.Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize).Default(true);
  p.Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  p.Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  p.Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true);
  p.Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default('\0');
  p.Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
  p.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText);
  p.Property("OnChange", &TCustomEdit::OnChange);
}

// ---------------------------------------------------------------------------------------------
// TControlItems
// ---------------------------------------------------------------------------------------------

bool TControlItems::windowed() const { return control_->HandleAllocated(); }

// The index is checked while it is still an int. The casts to std::size_t in the callers would
// turn -1 into a huge position, so the check has to come before them.
void TControlItems::checkIndex(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

// Items are stored as wide text and converted on the way out. A character without a place in the
// ANSI code page is lost in the result but stays in the item.
AnsiString TControlItems::Get(int index) const {
  checkIndex(index);
  return AnsiString(items_[static_cast<std::size_t>(index)].text);
}

TObject* TControlItems::GetObject(int index) const {
  checkIndex(index);
  return items_[static_cast<std::size_t>(index)].object;
}

// The object is kept in the list and as the window item's data. The list is the source from which
// fillWindow rebuilds the window, so both must be changed together.
void TControlItems::PutObject(int index, TObject* object) {
  checkIndex(index);
  items_[static_cast<std::size_t>(index)].object = object;
  if (windowed())
    SendMessageW(control_->Handle(), messages_.setItemData, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

// The window has no message to change an item's text, so the item is deleted and inserted again.
// Its object and the selection are read beforehand, as Delete loses both. In a sorted list the
// item goes where its new text belongs, which may be another index than the one given; the
// selection is then not restored.
void TControlItems::Put(int index, const AnsiString& s) {
  checkIndex(index);
  TObject* object = GetObject(index);
  const int selected = windowed() ? static_cast<int>(SendMessageW(control_->Handle(), messages_.getCurSel, 0, 0)) : -1;
  Delete(index);
  insertItem(sorted_ ? sortedIndex(UnicodeString(s)) : index, s, object);
  if (selected == index && windowed() && !sorted_)
    SendMessageW(control_->Handle(), messages_.setCurSel, static_cast<WPARAM>(index), 0);
}

int TControlItems::sortedIndex(const UnicodeString& s) const {
  // The order of the list's own sorting: case-insensitive, by the characters' codes.
  const AnsiString key = AnsiString(s);
  // upper_bound finds the place behind the items that compare equal, so a duplicate goes after
  // those already present. With "a", "B", "b", "c" a new "B" gets index 3. The search relies on
  // items_ being sorted already.
  const auto at = std::upper_bound(items_.begin(), items_.end(), key, [](const AnsiString& k, const Item& item) {
    return AnsiCompareText(k, AnsiString(item.text)) < 0;
  });
  return static_cast<int>(at - items_.begin());
}

// The common path of Add, Insert and Put. It takes the index as valid and the order as the
// caller's concern. The list is changed first because the window is given the pointer to the
// stored text; after it, list and window hold the same items at the same positions.
void TControlItems::insertItem(int index, const AnsiString& s, TObject* object) {
  Item item{UnicodeString(s), object};
  items_.insert(items_.begin() + index, item);
  if (!windowed()) return;
  const HWND h = control_->Handle();
  const LRESULT at = SendMessageW(h, messages_.insertString, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(wptr(items_[static_cast<std::size_t>(index)].text)));
  // A negative answer is the window's error code. The item is taken out of the list again before
  // the exception, so that the two do not get out of step and later indexes still mean the same
  // item in both.
  if (at < 0) {
    items_.erase(items_.begin() + index);
    throw EOutOfResources("Insufficient space for the list's items");
  }
  // A new window item starts with zero as its data, so a null object needs no message.
  if (object) SendMessageW(h, messages_.setItemData, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

// A chosen position could break the order that sortedIndex relies on, so a sorted list refuses it.
// Otherwise Count() itself is allowed as an index and appends.
void TControlItems::Insert(int index, const AnsiString& s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  insertItem(index, s, nullptr);
}

// Returns where the item landed: the end of an unsorted list, or the sorted position, which the
// caller cannot foresee.
int TControlItems::Add(const AnsiString& s) {
  const int index = sorted_ ? sortedIndex(UnicodeString(s)) : Count();
  insertItem(index, s, nullptr);
  return index;
}

void TControlItems::Delete(int index) {
  checkIndex(index);
  items_.erase(items_.begin() + index);
  if (windowed()) SendMessageW(control_->Handle(), messages_.deleteString, static_cast<WPARAM>(index), 0);
}

void TControlItems::Clear() {
  items_.clear();
  if (windowed()) SendMessageW(control_->Handle(), messages_.resetContent, 0, 0);
}

// Searches from the front and ignores case, also in a sorted list, and returns the first match or
// -1. The combo box's indexOfText differs: it compares the wide texts exactly.
int TControlItems::IndexOf(const AnsiString& s) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (AnsiCompareText(AnsiString(items_[i].text), s) == 0) return static_cast<int>(i);
  }
  return -1;
}

void TControlItems::Exchange(int index1, int index2) {
  checkIndex(index1);
  checkIndex(index2);
  if (index1 == index2) return;
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
  fillWindow();
}

// Switching sorting on reorders the present items; switching it off leaves their order and just
// lets Insert be used again. Selection is by index in the window, so the selected item has to be
// found again after the sort.
void TControlItems::SetSorted(bool sorted) {
  if (sorted_ == sorted) return;
  sorted_ = sorted;
  if (!sorted) return;
  const int selected = windowed() ? static_cast<int>(SendMessageW(control_->Handle(), messages_.getCurSel, 0, 0)) : -1;
  const Item* selectedItem = selected >= 0 && selected < Count() ? &items_[static_cast<std::size_t>(selected)] : nullptr;
  // A copy, because the sort moves the items and the pointer would then refer to whatever lies at
  // the old position. The pointer serves afterwards merely as a sign that something was selected,
  // which also implies that a window exists.
  const Item keep = selectedItem ? *selectedItem : Item{};
  // Items that compare equal keep their order, which agrees with sortedIndex placing a new
  // duplicate after the old ones.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return AnsiCompareText(AnsiString(a.text), AnsiString(b.text)) < 0;
  });
  fillWindow();
  if (selectedItem) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      // Text and object are both compared, so that of several items with the same text the one
      // with the selected object is found.
      if (items_[i].text == keep.text && items_[i].object == keep.object) {
        SendMessageW(control_->Handle(), messages_.setCurSel, i, 0);
        break;
      }
    }
  }
}

// Rebuilds the window's items from the list. The windows are created without a sorting style, so
// addString appends and the window keeps the list's order. Resetting drops the selection and, in a
// combo box, the edit text; CreateWnd and SetSorted therefore restore the selection afterwards.
void TControlItems::fillWindow() {
  if (!windowed()) return;
  const HWND h = control_->Handle();
  // Redrawing is held back so that a long list does not flicker or repaint per item; it must be
  // switched on again below, followed by an invalidation, as the window missed its repaints
  // meanwhile.
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SendMessageW(h, messages_.resetContent, 0, 0);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    SendMessageW(h, messages_.addString, 0, reinterpret_cast<LPARAM>(wptr(items_[i].text)));
    if (items_[i].object) SendMessageW(h, messages_.setItemData, i, reinterpret_cast<LPARAM>(items_[i].object));
  }
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

void TControlItems::SetUpdateState(bool updating) {
  if (!windowed()) return;
  SendMessageW(control_->Handle(), WM_SETREDRAW, !updating, 0);
  if (!updating) InvalidateRect(control_->Handle(), nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------------
// TCustomListControl
// ---------------------------------------------------------------------------------------------

TCustomListControl::TCustomListControl(TComponent* owner, const TControlItems::WindowMessages& messages)
    : TWinControl(owner), items_(std::make_unique<TControlItems>(this, messages)),
      itemHeight_(fontHeight(Font())), canvas_(std::make_unique<TControlCanvas>()) {
  // The canvas needs its control before the first drawing; CNDrawItem later lends it the device
  // context for each item.
  canvas_->SetControl(this);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
}

TCustomListControl::~TCustomListControl() = default;

void TCustomListControl::Loaded() {
  TWinControl::Loaded();
  if (itemIndex_ >= 0) SetItemIndex(itemIndex_);  // the items are read by now
}

// The upper bound is checked because the kept index may come from a form whose items have not been
// read yet, or from before items were removed. Such an index reads as -1.
int TCustomListControl::ItemIndex() {
  const int index = HandleAllocated() ? WindowItemIndex() : itemIndex_;
  return index < items_->Count() ? index : -1;
}

// While loading the value is stored unchecked, because the items may still be missing and the
// range check would turn it into -1. Loaded calls this again with the kept value. Later an index
// out of range means no selection, and the change goes to the window or, without one, to
// KeptItemIndexChanged.
void TCustomListControl::SetItemIndex(int value) {
  if (loading(this)) {  // the items may come later in the form file
    itemIndex_ = value;
    return;
  }
  if (value < -1 || value >= items_->Count()) value = -1;
  itemIndex_ = value;
  if (HandleAllocated()) SetWindowItemIndex(value);
  else KeptItemIndexChanged(value);
}

// A handler replaces the default drawing completely, background included. The canvas arrives with
// the control's font and brush; just the colours of a selected item are changed here. The text
// starts 2 pixels in from the left edge.
void TCustomListControl::DrawItem(int index, TRect rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  if (state.Contains(odSelected)) {
    canvas_->Brush()->SetColor(clHighlight);
    canvas_->Font()->SetColor(clHighlightText);
  }
  canvas_->FillRect(rect);
  canvas_->TextRect(rect, rect.Left + 2, rect.Top, items_->Get(index));
}

void TCustomListControl::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomListControl::CNDrawItem(TWMDrawItem& message) {
  const auto* dis = static_cast<const DRAWITEMSTRUCT*>(message.DrawItemStruct);
  // The mask keeps the low 13 bits of the system's state, which are taken over as the bits of the
  // set without translation. TOwnerDrawState must therefore keep its members in the order of the
  // Windows flags.
  const TOwnerDrawState state = TOwnerDrawState::FromBits(dis->itemState & 0x1FFF);
  const TRect rect(dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom);
  TControlCanvas* canvas = canvas_.get();
  {
    // Binds the canvas to the item's device context for this block. Font and brush are assigned
    // anew for each item, since drawing the previous one may have left the highlight colours or a
    // handler's settings in them.
    TControlCanvas::PaintScope painting(canvas, dis->hDC);
    canvas->Font()->Assign(Font());
    canvas->Brush()->Assign(Brush());
    // For an empty selection the system passes an itemID with all bits set, which becomes -1 as an
    // int and falls into the branch that fills the background.
    const int index = static_cast<int>(dis->itemID);
    if (index >= 0 && index < items_->Count()) DrawItem(index, rect, state);
    else canvas->FillRect(rect);  // the edit part of an empty selection
    if (state.Contains(odFocused) && !state.Contains(odNoFocusRect)) canvas->DrawFocusRect(rect);
  }
  message.Result = 1;
}

// The fixed item height is the starting value, and a handler may change it per item when heights
// vary. An itemID that is negative as an int denotes no list item, so no handler is asked. The
// result is at least 1, so that a handler's zero or negative height never reaches the unsigned
// field.
void TCustomListControl::CNMeasureItem(TWMMeasureItem& message) {
  auto* mis = static_cast<MEASUREITEMSTRUCT*>(message.MeasureItemStruct);
  int height = itemHeight_;
  if (VariableHeights() && static_cast<int>(mis->itemID) >= 0) MeasureItem(static_cast<int>(mis->itemID), height);
  mis->itemHeight = static_cast<UINT>(std::max(height, 1));
  message.Result = 1;
}

void TCustomListControl::Publish(TPublisher<TCustomListControl>& p) {
  p.Property("Items", &TCustomListControl::Items, &TCustomListControl::SetItems);
  p.Property("ItemIndex", &TCustomListControl::ItemIndex, &TCustomListControl::SetItemIndex).Default(-1);
  p.Property("Sorted", &TCustomListControl::Sorted, &TCustomListControl::SetSorted).Default(false);
  p.Property("OnDrawItem", &TCustomListControl::OnDrawItem);
  p.Property("OnMeasureItem", &TCustomListControl::OnMeasureItem);
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox
// ---------------------------------------------------------------------------------------------

namespace {

// The messages are listed by position, so their order must match the fields of WindowMessages.
// This table is what lets TControlItems serve both the combo box and the list box.
const TControlItems::WindowMessages kComboMessages{CB_ADDSTRING,  CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                                   CB_SETITEMDATA, CB_GETCURSEL,   CB_SETCURSEL};
constexpr wchar_t kComboProp[] = L"KestrumComboBox";

}  // namespace

// The procedure of a combo box's edit part: its messages go to the combo box's EditWndProc.
struct ComboEditHook {
  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The combo box is found through a window property set by CreateWnd, as a window procedure
    // receives no object. releaseEdit puts the old procedure back before it removes the property,
    // so the null case is a fallback.
    auto* combo = static_cast<TCustomComboBox*>(GetPropW(window, kComboProp));
    if (!combo) return DefWindowProcW(window, msg, wParam, lParam);
    TMessage message(msg, wParam, lParam);
    try {
      // As for every control's window: once the combo box is being destroyed, the edit's own
      // procedure only.
      if (combo->ComponentState().Contains(csDestroying)) combo->CallEditWndProc(message);
      else combo->EditWndProc(message);
    } catch (...) {
      // A C++ exception must not pass through the system code that called this procedure, so it
      // ends here and goes to the application's handler.
      if (Application) Application->HandleException(combo);
    }
    return message.Result;
  }
};

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner, kComboMessages) {
  SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight});
  SetBounds(0, 0, 145, 21);
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, L"COMBOBOX");
  // Indexed by style_, so the order must follow TComboBoxStyle. Both owner-drawn styles are
  // drop-down lists without an edit part.
  static constexpr std::uint32_t kStyles[] = {
      CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
      CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
  params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | kStyles[style_];
  // An owner-drawn box would otherwise keep no strings, and the text pointer passed on insertion
  // would be stored as the item's data, the place used for the objects.
  if (ownerDrawn()) params.Style |= CBS_HASSTRINGS;
  if (style_ != csSimple) params.Height = droppedHeight();
}

// A drop-down combo box is created with the height of box and list together. With a height of 21,
// items 13 high, 20 items and a limit of 8, that is 21 + 8 * 13 + 2 = 127; an empty list still
// counts as one row.
int TCustomComboBox::droppedHeight() {
  const int shown = std::clamp(items_->Count(), 1, std::max(dropDownCount_, 1));
  return Height() + shown * ItemHeight() + 2;
}

// Makes the window and brings it to the kept state. The order matters: the text is read before
// creation, the edit part is hooked, item heights are set before the items are added, and
// selection and text come last because filling the list clears both.
void TCustomComboBox::CreateWnd() {
  const UnicodeString text = StoredText();
  TWinControl::CreateWnd();
  const HWND h = Handle();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(h, &info)) {
    listHandle_ = info.hwndList;
    if (hasEdit() && info.hwndItem && info.hwndItem != h) editHandle_ = info.hwndItem;
  }
  if (editHandle_) {
    // The property is set before the procedure is exchanged, so that the hook finds its object
    // with the first message it receives. The former procedure is kept for CallEditWndProc and
    // releaseEdit.
    SetPropW(editHandle_, kComboProp, this);
    editDefProc_ = reinterpret_cast<void*>(
        SetWindowLongPtrW(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditHook::Proc)));
  }
  SendMessageW(h, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  if (style_ == csOwnerDrawFixed) {
    // The index -1 sets the height of the selection field and 0 the height of the list's rows;
    // with fixed heights row 0 stands for all of them.
    SendMessageW(h, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight_);
    SendMessageW(h, CB_SETITEMHEIGHT, 0, itemHeight_);
  }
  items_->fillWindow();
  // Without an edit part the stored text can just mean an item, so it is looked up when no index
  // was kept. With an edit part a text that belongs to no item is put back as typed.
  if (itemIndex_ < 0 && !hasEdit()) itemIndex_ = indexOfText(text);
  if (itemIndex_ >= 0) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
  else if (hasEdit()) SetWindowTextW(h, wptr(text));
}

int TCustomComboBox::indexOfText(const UnicodeString& text) const {
  if (text.IsEmpty()) return -1;
  for (int i = 0; i < items_->Count(); ++i) {
    if (items_->items_[static_cast<std::size_t>(i)].text == text) return i;
  }
  return -1;
}

TCustomComboBox::~TCustomComboBox() {
  // The window goes after this part of the object: its edit part must not call back into it.
  releaseEdit();
}

// Undoes the hook of CreateWnd. The destructor and DestroyWnd both call it; the handles are
// cleared afterwards, so a second call finds nothing to do.
void TCustomComboBox::releaseEdit() {
  if (editHandle_) {
    SetWindowLongPtrW(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editDefProc_));
    RemovePropW(editHandle_, kComboProp);
  }
  editHandle_ = nullptr;
  listHandle_ = nullptr;
  editDefProc_ = nullptr;
}

void TCustomComboBox::DestroyWnd() {
  // The selected index is saved so that CreateWnd can select the item again after RecreateWnd.
  // This comes before the window is gone, and the hook is released while the edit window still
  // exists.
  if (HandleAllocated()) itemIndex_ = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
  releaseEdit();
  TWinControl::DestroyWnd();
}

int TCustomComboBox::WindowItemIndex() { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }

void TCustomComboBox::SetWindowItemIndex(int index) {
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Without a window nobody copies the item's text into the combo box, so it is stored here; Text
// then agrees with the new index, and is empty for -1.
void TCustomComboBox::KeptItemIndexChanged(int index) {
  SetStoredText(index >= 0 ? UnicodeString(items_->Get(index)) : UnicodeString());
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (style_ == value) return;
  style_ = value;
  RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(int value) { dropDownCount_ = std::max(value, 1); }

// The system works out the height for the ordinary styles from the font, so a window is asked
// there. For owner-drawn styles, or before there is a window, the field is the height in force.
int TCustomComboBox::ItemHeight() {
  if (HandleAllocated() && !ownerDrawn()) return static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0));
  return itemHeight_;
}

// Fixed heights can be changed by message. With variable heights the system asks for each item's
// height when the item is inserted, so the window is made again to have them all asked anew.
void TCustomComboBox::SetItemHeight(int value) {
  if (value <= 0 || value == itemHeight_) return;
  itemHeight_ = value;
  if (HandleAllocated() && style_ == csOwnerDrawFixed) {
    SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), value);
    SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, value);
  } else if (style_ == csOwnerDrawVariable) {
    RecreateWnd();
  }
}

void TCustomComboBox::SetMaxLength(int value) {
  maxLength_ = std::max(value, 0);
  if (HandleAllocated()) SendMessageW(Handle(), CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

bool TCustomComboBox::DroppedDown() {
  return HandleAllocated() && SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value) { SendMessageW(Handle(), CB_SHOWDROPDOWN, value, 0); }

// The edit part's selection is not kept across windows, unlike that of TCustomEdit, so without a
// window the answer is 0.
int TCustomComboBox::SelStart() {
  if (!HandleAllocated()) return 0;
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int TCustomComboBox::SelLength() {
  if (!HandleAllocated()) return 0;
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void TCustomComboBox::SetSelStart(int value) {
  SendMessageW(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(value, value));
}

void TCustomComboBox::SetSelLength(int value) {
  const int start = SelStart();
  // CB_SETEDITSEL packs both ends into one parameter of 16 bits each. The second is an end
  // position, not a length: start 4 and value 3 give 4 and 7.
  SendMessageW(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(start, start + std::max(value, 0)));
}

AnsiString TCustomComboBox::SelText() { return AnsiString(WideText().SubString(SelStart() + 1, SelLength())); }

void TCustomComboBox::SetSelText(const AnsiString& value) {
  if (!editHandle_) return;
  const UnicodeString text(value);
  SendMessageW(editHandle_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wptr(text)));
}

void TCustomComboBox::SelectAll() {
  // An end of -1 selects to the end of the text.
  if (HandleAllocated()) SendMessageW(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void TCustomComboBox::Clear() {
  SetText(AnsiString());
  items_->Clear();
  itemIndex_ = -1;
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::CallEditWndProc(TMessage& message) {
  message.Result = CallWindowProcW(reinterpret_cast<WNDPROC>(editDefProc_), editHandle_, message.Msg, message.WParam,
                                   message.LParam);
}

// Gives the edit part the focus and key handling of a control, since the focus is in this inner
// window and not in the combo box itself. A return before the end withholds the message from the
// edit's own procedure; what is not handled goes on to it.
void TCustomComboBox::EditWndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS:
      if (TCustomForm* form = GetParentForm()) {
        if (!form->SetFocusedControl(this)) return;  // a handler moved the focus elsewhere
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // TMessage is read as the key message laid over the same fields, so a handler that changes
      // the character changes what the edit part receives. A true result means the key is used up.
      if (DoKeyDown(reinterpret_cast<TWMKey&>(message))) return;
      break;
    case WM_CHAR:
      if (DoKeyPress(reinterpret_cast<TWMKey&>(message))) return;
      break;
    default:
      break;
  }
  CallEditWndProc(message);
}

void TCustomComboBox::notification(unsigned code) {
  switch (code) {
    case CBN_SELCHANGE: {
      // The edit part takes the item's text only after this notification: give it now, so that
      // the handlers see the new Text.
      const int index = ItemIndex();
      itemIndex_ = index;
      if (editHandle_ && index >= 0) {
        const UnicodeString text(items_->Get(index));
        // Setting the text can make the edit part report CBN_EDITCHANGE at once. The flag
        // suppresses that report, so that one choice gives one Change, made below after Click.
        selecting_ = true;
        SendMessageW(editHandle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wptr(text)));
        selecting_ = false;
      }
      Click();
      Change();
      break;
    }
    case CBN_EDITCHANGE:
      if (!selecting_) Change();
      break;
    case CBN_DROPDOWN:
      DropDown();
      // Once it is shown, the list is fitted to DropDownCount items.
      PostMessageW(Handle(), AdjustListMessage(), 0, 0);
      break;
    case CBN_CLOSEUP: CloseUp(); break;
    case CBN_DBLCLK: DblClick(); break;
    default: break;
  }
}

// The number is registered by name, so it does not collide with other messages sent to the window,
// and it is asked for once per process.
UINT TCustomComboBox::AdjustListMessage() {
  static const UINT message = RegisterWindowMessageW(L"KestrumComboBoxAdjustList");
  return message;
}

void TCustomComboBox::CNCommand(TWMCommand& message) { notification(message.NotifyCode); }

void TCustomComboBox::WMSetText(TMessage& message) {
  if (hasEdit()) {
    TCustomListControl::WMSetText(message);
    return;
  }
  // Without an edit part the text is an item's: the item of that text is selected.
  const UnicodeString text(reinterpret_cast<const char16_t*>(message.LParam));
  itemIndex_ = indexOfText(text);
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
  // Success also covers an empty text, which clears the selection. For a text that matches no item
  // the selection is cleared too, but the caller gets CB_ERR.
  message.Result = itemIndex_ >= 0 || text.IsEmpty() ? TRUE : CB_ERR;
}

void TCustomComboBox::WMCtlColor(TWMCtlColor& message) {
  switch (message.Msg) {
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // The edit part and the list take the combo box's colours.
      SetTextColor(message.ChildDC, ColorToRGB(Font()->Color()));
      SetBkColor(message.ChildDC, ColorToRGB(Brush()->Color()));
      // The system paints the background with the brush returned here. It stays the property of
      // the control and is not deleted by the receiver.
      message.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
      break;
    default:
      TCustomListControl::WMCtlColor(message);
  }
}

// Gives the open list the height of its items, at most dropDownCount_ rows. Heights are summed row
// by row because they differ in the owner-drawn variable style. It does nothing while the list is
// closed, or for csSimple, whose list is a permanent part of the control.
void TCustomComboBox::fitList() {
  if (!listHandle_ || !DroppedDown() || style_ == csSimple) return;
  const int rows = std::clamp(items_->Count(), 1, std::max(dropDownCount_, 1));
  int height = 0;
  for (int i = 0; i < rows; ++i) {
    height += i < items_->Count() ? static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0))
                                  : ItemHeight();
  }
  RECT window, client, combo;
  GetWindowRect(listHandle_, &window);
  ::GetClientRect(listHandle_, &client);
  GetWindowRect(Handle(), &combo);
  // The outer height less the client height is what the border takes. Three rows of 13 in a window
  // 100 high with a client height of 98 give 39 + 2 = 41.
  height += (window.bottom - window.top) - client.bottom;  // the list's border
  if (height == window.bottom - window.top) return;
  // A list dropped above the combo box keeps its bottom there.
  const int top = window.top < combo.top ? combo.top - height : window.top;
  SetWindowPos(listHandle_, nullptr, window.left, top, window.right - window.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomComboBox::Publish(TPublisher<TCustomComboBox>& p) {
  p.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  p.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  p.Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight);
  p.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  p.Property("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
  p.Property("OnChange", &TCustomComboBox::OnChange);
  p.Property("OnDropDown", &TCustomComboBox::OnDropDown);
  p.Property("OnCloseUp", &TCustomComboBox::OnCloseUp);
}

// ---------------------------------------------------------------------------------------------
// TCustomListBox
// ---------------------------------------------------------------------------------------------

namespace {

// The list box counterpart of kComboMessages, in the same order of fields.
const TControlItems::WindowMessages kListMessages{LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                                  LB_SETITEMDATA, LB_GETCURSEL,   LB_SETCURSEL};

}  // namespace

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner, kListMessages) {
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
  SetBounds(0, 0, 121, 97);
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, L"LISTBOX");
  params.Style |= WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY;
  // As in the combo box, the strings flag makes an owner-drawn list keep the texts, leaving the
  // item data free for the objects.
  if (style_ == lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  if (style_ == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;
  if (multiSelect_) params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!integralHeight_) params.Style |= LBS_NOINTEGRALHEIGHT;
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

// Items first, then selection, then scroll position. Selecting an item can scroll it into view, so
// the kept top index is set last or it would be lost.
void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  const HWND h = Handle();
  if (style_ == lbOwnerDrawFixed) SendMessageW(h, LB_SETITEMHEIGHT, 0, itemHeight_);
  items_->fillWindow();
  if (multiSelect_) {
    // A multiple selection is restored item by item; the caret, which is the ItemIndex there, is
    // separate from what is selected.
    for (int i : selectedKept_) SendMessageW(h, LB_SETSEL, TRUE, i);
    if (itemIndex_ >= 0) SendMessageW(h, LB_SETCARETINDEX, static_cast<WPARAM>(itemIndex_), FALSE);
  } else {
    SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
  }
  SendMessageW(h, LB_SETTOPINDEX, static_cast<WPARAM>(topIndexKept_), 0);
}

// Saves index, scroll position and selected items while the window can still be asked. The list of
// selected indexes is cleared first, so that nothing from an earlier window remains in it.
void TCustomListBox::DestroyWnd() {
  if (HandleAllocated()) {
    itemIndex_ = ItemIndex();
    topIndexKept_ = TopIndex();
    selectedKept_.clear();
    if (multiSelect_) {
      for (int i = 0; i < items_->Count(); ++i) {
        if (Selected(i)) selectedKept_.push_back(i);
      }
    }
  }
  TWinControl::DestroyWnd();
}

// In a multiple-selection list ItemIndex is the item with the caret, whether selected or not; in a
// single-selection list it is the selected one.
int TCustomListBox::WindowItemIndex() {
  return static_cast<int>(SendMessageW(Handle(), multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetWindowItemIndex(int index) {
  if (multiSelect_) SendMessageW(Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  else SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (style_ == value) return;
  style_ = value;
  RecreateWnd();
}

int TCustomListBox::ItemHeight() {
  if (HandleAllocated() && style_ == lbStandard) return static_cast<int>(SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0));
  return itemHeight_;
}

void TCustomListBox::SetItemHeight(int value) {
  if (value <= 0 || value == itemHeight_) return;
  itemHeight_ = value;
  if (HandleAllocated() && style_ == lbOwnerDrawFixed) {
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, value);
    Invalidate();
  } else if (style_ == lbOwnerDrawVariable) {
    RecreateWnd();
  }
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (multiSelect_ == value) return;
  multiSelect_ = value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool value) {
  if (extendedSelect_ == value) return;
  extendedSelect_ = value;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool value) {
  if (integralHeight_ == value) return;
  integralHeight_ = value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  RecreateWnd();
}

bool TCustomListBox::Selected(int index) {
  items_->checkIndex(index);
  if (!HandleAllocated()) {
    return multiSelect_ ? std::find(selectedKept_.begin(), selectedKept_.end(), index) != selectedKept_.end()
                        : index == itemIndex_;
  }
  // The window answers a positive number for a selected item, 0 for an unselected one and a
  // negative one for an error, so the comparison takes an error as not selected.
  return SendMessageW(Handle(), LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

// With single selection this works through ItemIndex, and deselecting an item that is not the
// selected one leaves the selection alone.
void TCustomListBox::SetSelected(int index, bool value) {
  items_->checkIndex(index);
  if (!multiSelect_) {
    if (value) SetItemIndex(index);
    else if (ItemIndex() == index) SetItemIndex(-1);
    return;
  }
  if (HandleAllocated()) {
    SendMessageW(Handle(), LB_SETSEL, value, index);
  } else {
    // The index is removed before it is added, so it cannot be stored twice and SelCount, which
    // returns the size of the list, stays right.
    std::erase(selectedKept_, index);
    if (value) selectedKept_.push_back(index);
  }
}

int TCustomListBox::SelCount() {
  if (!multiSelect_) return ItemIndex() >= 0 ? 1 : 0;
  if (!HandleAllocated()) return static_cast<int>(selectedKept_.size());
  return static_cast<int>(SendMessageW(Handle(), LB_GETSELCOUNT, 0, 0));
}

int TCustomListBox::TopIndex() {
  return HandleAllocated() ? static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)) : topIndexKept_;
}

void TCustomListBox::SetTopIndex(int value) {
  topIndexKept_ = std::max(value, 0);
  if (HandleAllocated()) SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(topIndexKept_), 0);
}

// Also accepts the index just behind the last item: if the last row spans 26 to 39, the answer is
// 39 to 52, and in an empty list the first row of the client area. An index beyond that gives an
// empty rectangle.
TRect TCustomListBox::ItemRect(int index) {
  RECT r{};
  const int count = items_->Count();
  if (index >= 0 && index < count) {
    SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  } else if (index == count) {  // where a next item would go
    if (count > 0) {
      SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&r));
      OffsetRect(&r, 0, r.bottom - r.top);
    } else {
      r = RECT{0, 0, ClientWidth(), ItemHeight()};
    }
  }
  return TRect(r.left, r.top, r.right, r.bottom);
}

// Tests the rows from the first visible one downwards and stops at the first row below the client
// area, so long lists are not walked to their end. Where no item lies, the result is -1 with
// existing and otherwise Count(), the index for an append.
int TCustomListBox::ItemAtPos(TPoint pos, bool existing) {
  const int count = items_->Count();
  const TRect client = ClientRect();
  if (client.Contains(pos)) {
    for (int i = std::max(TopIndex(), 0); i < count; ++i) {
      const TRect r = ItemRect(i);
      if (r.Top >= client.Bottom) break;
      if (r.Contains(pos)) return i;
    }
  }
  return existing ? -1 : count;
}

void TCustomListBox::Clear() {
  items_->Clear();
  itemIndex_ = -1;
  selectedKept_.clear();
}

// The list box reports a choice by the user here. The kept index is brought up to date before
// Click, so that code run from it finds the new value.
void TCustomListBox::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode) {
    case LBN_SELCHANGE:
      itemIndex_ = ItemIndex();
      Click();
      break;
    case LBN_DBLCLK:
      DblClick();
      break;
    default:
      break;
  }
}

void TCustomListBox::Publish(TPublisher<TCustomListBox>& p) {
  p.Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
  p.Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(true);
  p.Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(false);
  p.Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight);
  p.Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
  p.Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
}

// ---------------------------------------------------------------------------------------------
// TButtonControl and TButton
// ---------------------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  // The system's button captures the mouse and reports the click itself (BN_CLICKED).
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
  SetTabStop(true);
  SetParentColor(true);  // a check box's background is its parent's
}

void TButtonControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, L"BUTTON");
  if (wordWrap_) params.Style |= BS_MULTILINE;
}

void TButtonControl::SetWordWrap(bool value) {
  if (wordWrap_ == value) return;
  wordWrap_ = value;
  RecreateWnd();
}

void TButtonControl::Publish(TPublisher<TButtonControl>& p) {
  p.Property("Caption", &TButtonControl::Caption, &TButtonControl::SetCaption).Stored(&TButtonControl::IsCaptionStored);
  p.Property("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Default(false);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

// The window has just been made with the style that default_ asks for, so active_, which records
// the look shown, starts equal to it.
void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  active_ = default_;
}

// Changes the look and, through active_, which button answers Enter. It leaves default_ alone, so
// the property can be shown again once the focus has left the other button.
void TButton::SetButtonStyle(bool ADefault) {
  if (!HandleAllocated() || ADefault == active_) return;
  active_ = ADefault;
  SendMessageW(Handle(), BM_SETSTYLE, ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::SetDefault(bool value) {
  if (default_ == value) return;
  default_ = value;
  if (!HandleAllocated()) return;
  // The button looks like the default one unless another button has the focus.
  TCustomForm* form = GetParentForm();
  TWinControl* focused = form ? form->ActiveControl() : nullptr;
  if (dynamic_cast<TButton*>(focused) && focused != this) return;
  SetButtonStyle(value || focused == this);
}

// Goes through the form's controls at all depths. With a focused button that one alone becomes
// active; with null each button returns to its own Default property. The visitor is a
// std::function because it has to call itself for nested containers.
void TButton::showDefaultButtons(TButton* focused) {
  std::function<void(TWinControl*)> visit = [&](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* control = parent->Controls(i);
      if (auto* button = dynamic_cast<TButton*>(control)) button->SetButtonStyle(focused ? button == focused : button->default_);
      if (auto* windowed = dynamic_cast<TWinControl*>(control)) visit(windowed);
    }
  };
  if (TCustomForm* form = GetParentForm()) visit(form);
}

void TButton::Click() {
  // The form's result is set before the inherited Click, so that code run from there already sees
  // it and can change it again.
  if (TCustomForm* form = GetParentForm(); form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::CNCommand(TWMCommand& message) {
  if (message.NotifyCode == BN_CLICKED) Click();
}

// Enter goes to the active button, which is the focused one if a button has the focus; Escape goes
// to a button with Cancel set, whatever its look. A key pressed with Shift, Ctrl or Alt, or a
// button that cannot take the focus, leaves the message to the inherited handler.
void TButton::CMDialogKey(TWMKey& message) {
  const auto key = message.CharCode;
  if (((key == VK_RETURN && active_) || (key == VK_ESCAPE && cancel_)) &&
      KeyDataToShiftState(message.KeyData).Empty() && CanFocus()) {
    Click();
    message.Result = 1;
  } else {
    TButtonControl::CMDialogKey(message);
  }
}

// The accelerator presses the button without moving the focus to it, unlike the check box and
// radio button below.
void TButton::CMDialogChar(TWMKey& message) {
  if (IsCaptionAccel(message, this)) {
    Click();
    message.Result = 1;
  } else {
    TButtonControl::CMDialogChar(message);
  }
}

void TButton::CMEnter(TMessage& message) {
  // The focused button is the one Enter presses; the form's other buttons give up the look.
  TButtonControl::CMEnter(message);
  showDefaultButtons(this);
}

void TButton::CMExit(TMessage& message) {
  // Until another button takes the focus, the Default buttons have the look again.
  TButtonControl::CMExit(message);
  showDefaultButtons(nullptr);
}

void TButton::Publish(TPublisher<TButton>& p) {
  p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone);
}

// ---------------------------------------------------------------------------------------------
// TCustomCheckBox and TRadioButton
// ---------------------------------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= BS_3STATE;  // the state is the control's: a click asks Toggle
  if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // The state is sent as its number, so TCheckBoxState must keep the values of BST_UNCHECKED,
  // BST_CHECKED and BST_INDETERMINATE.
  SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCustomCheckBox::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  RecreateWnd();
}

// The single place where the state changes, for the user's clicks and for code alike, so Click
// runs in both cases. It runs after field and window are updated, not at all when the value is the
// same, and not while loading.
void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (state_ == value) return;
  state_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(value), 0);
  if (!loading(this)) Click();
}

// With AllowGrayed the order is unchecked, grayed, checked, unchecked. Without it grayed is
// skipped, but a box that was set to grayed by code still leaves that state for checked.
void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::CNCommand(TWMCommand& message) {
  if (message.NotifyCode == BN_CLICKED) Toggle();
}

void TCustomCheckBox::CMDialogChar(TWMKey& message) {
  if (IsCaptionAccel(message, this)) {
    SetFocus();
    // The focus may not arrive, for example when leaving the former control moves it elsewhere.
    // The state is then left alone, though the key still counts as used.
    if (Focused()) Toggle();
    message.Result = 1;
  } else {
    TButtonControl::CMDialogChar(message);
  }
}

void TCustomCheckBox::Publish(TPublisher<TCustomCheckBox>& p) {
  p.Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Default(taRightJustify);
  p.Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
  p.Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
  p.Property("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Stored(false);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 113, 17);
  SetTabStop(false);  // a radio button is a tab stop while it is checked
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  // Not the automatic style: the system neither checks the button nor clears the others,
  // SetChecked does both.
  params.Style |= BS_RADIOBUTTON;
  if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  RecreateWnd();
}

// Checking one button unchecks the other radio buttons of the same parent, so a parent forms one
// group. The recursion ends at once, as a call with false returns before the loop. Click runs for
// the button that becomes checked, after the siblings are cleared, and not for those that lose the
// mark.
void TRadioButton::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  // The tab stop follows the mark, so the Tab key reaches the group at its checked button.
  SetTabStop(value);
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
      if (sibling && sibling != this) sibling->SetChecked(false);
    }
  }
  if (!loading(this)) Click();
}

void TRadioButton::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode) {
    // Clicking a button that is already checked has no effect, since SetChecked returns early for
    // an unchanged value.
    case BN_CLICKED: SetChecked(true); break;
    case BN_DOUBLECLICKED: DblClick(); break;
    default: break;
  }
}

void TRadioButton::CMDialogChar(TWMKey& message) {
  if (IsCaptionAccel(message, this)) {
    SetFocus();
    if (Focused()) SetChecked(true);
    message.Result = 1;
  } else {
    TButtonControl::CMDialogChar(message);
  }
}

void TRadioButton::Publish(TPublisher<TRadioButton>& p) {
  p.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
  p.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}
