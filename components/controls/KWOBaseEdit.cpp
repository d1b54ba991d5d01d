// The base edit: construction, properties, the engine's hooks, the validator and the emulated
// EDIT messages.
#include "components/controls/KWOBaseEdit.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOControlsStrings.h"
#include "components/controls/KWOShadow.h"
#include "components/graphics/KWOFaceController.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// The engine's hooks
// ---------------------------------------------------------------------------------------------

bool TKWOBaseEditEngine::IsTextUpdating() const { return edit_->IsUpdating(); }
void TKWOBaseEditEngine::BeginTextUpdate() { edit_->BeginUpdate(); }
void TKWOBaseEditEngine::EndTextUpdate(bool repaint) { edit_->EndUpdate(repaint); }
bool TKWOBaseEditEngine::IsTextLoading() const { return edit_->ComponentState().Contains(csLoading); }
void TKWOBaseEditEngine::DrawEditText(int pos) { edit_->DrawEditText(pos); }
void TKWOBaseEditEngine::CursorPosChanged() { edit_->CursorPosChanged(); }
// The hook makes a round trip. The edit's virtual ChangedText by default calls BaseChangedText,
// whose qualified call goes straight to TKWOEditModel::ChangedText. Calling the engine's virtual
// form from the edit instead would come back here and recurse without end.
void TKWOBaseEditEngine::ChangedText(int at) { edit_->ChangedText(at); }
void TKWOBaseEditEngine::TextChangedAt(int at) {
  if (edit_->OnTextChangedAt) edit_->OnTextChangedAt(edit_, at);
}
void TKWOBaseEditEngine::Change() { edit_->Change(); }
// Runs for a change made inside the engine as well as for one through SetBoolean(2). The face
// controller is told here, which is why SetBoolean leaves that out for index 2.
void TKWOBaseEditEngine::ModifiedChanged() {
  if (edit_->OnModified) edit_->OnModified(edit_);
  edit_->faceStateChanged();
}
void TKWOBaseEditEngine::SetNewText() { edit_->SetNewText(); }
UnicodeString TKWOBaseEditEngine::GetEmptyText() { return edit_->GetEmptyText(); }
bool TKWOBaseEditEngine::AllowedOperation(const UnicodeString& s) { return edit_->AllowedOperation(s); }
void TKWOBaseEditEngine::BeforeChangeText() { edit_->BeforeChangeText(); }
void TKWOBaseEditEngine::HandleReplaceText(int pos, const UnicodeString& removed) {
  edit_->HandleReplaceText(pos, removed);
}
void TKWOBaseEditEngine::HandleInsertText(int pos, UnicodeString& s) { edit_->HandleInsertText(pos, s); }
void TKWOBaseEditEngine::FinishedSetSelText() { edit_->FinishedSetSelText(); }
bool TKWOBaseEditEngine::BackOneMore() { return edit_->BackOneMore(); }
bool TKWOBaseEditEngine::AllowCopyPaste() const { return edit_->AllowCopyPaste(); }
bool TKWOBaseEditEngine::OemConvert() const { return edit_->OEMConvert(); }

// Passes the text through ANSI and the OEM code page and back, so a character the OEM set lacks
// returns as its substitute. The A forms of both calls may convert in place; an empty buffer skips
// them.
UnicodeString TKWOBaseEditEngine::OemRoundTrip(const UnicodeString& s) {
  AnsiString ansi(s);
  std::string bytes(ansi.c_str(), static_cast<std::size_t>(ansi.Length()));
  if (!bytes.empty()) {
    CharToOemBuffA(bytes.data(), bytes.data(), static_cast<DWORD>(bytes.size()));
    OemToCharBuffA(bytes.data(), bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  return UnicodeString(AnsiString(bytes.c_str()));
}

void TKWOBaseEditEngine::SetClipboardText(const UnicodeString& s) { KWOCopyTextToClipboard(s); }
UnicodeString TKWOBaseEditEngine::GetClipboardText() { return KWOGetTextFromClipBoard(); }

bool TKWOBaseEditEngine::AskWrap(TKWOSearchDirection direction) {
  namespace t = KWOControlsText;
  // The search direction decides which end of the text was reached, and so which question is
  // asked. Any answer but Yes means no wrap.
  return Application->MessageBox(LoadStr(direction == sdUp ? t::SearchAtTop : t::SearchAtBottom),
                                 LoadStr(t::SearchCaption), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

TKWOReplaceAnswer TKWOBaseEditEngine::AskReplace(bool allButton) {
  TMsgDlgButtons buttons{mbYes, mbNo, mbCancel};
  if (allButton) buttons << mbAll;
  switch (MessageDlg(LoadStr(KWOControlsText::ReplacePrompt), mtConfirmation, buttons)) {
    case mrYes: return TKWOReplaceAnswer::Yes;
    case mrNo: return TKWOReplaceAnswer::No;
    case mrAll: return TKWOReplaceAnswer::All;
    // Closing the box without choosing a button ends here too and counts as Cancel.
    default: return TKWOReplaceAnswer::Cancel;
  }
}

void TKWOBaseEditEngine::NextControl() {
  TWinControl* top = edit_;
  while (top->Parent()) top = top->Parent();
  // WM_NEXTDLGCTL belongs to the top window, hence the climb through the parents. Both parameters
  // 0 ask for the next tab stop. The handle test keeps this from creating a window merely to send
  // it a message.
  if (top->HandleAllocated()) SendMessageW(top->Handle(), WM_NEXTDLGCTL, 0, 0);
}

bool TKWOBaseEditEngine::IsEnabledForKeys() const { return edit_->Enabled(); }

// ---------------------------------------------------------------------------------------------
// TKWOBaseEdit
// ---------------------------------------------------------------------------------------------

void TKWOBaseEdit::Publish(TPublisher<TKWOBaseEdit>&) {}

TKWOBaseEdit::TKWOBaseEdit(TComponent* owner)
    : TKWOCustomBevelPanel(owner), TKWOBoundLabelHost(this), engine_(std::make_unique<TKWOBaseEditEngine>(this)),
      font3D_(std::make_unique<TKWO3DCaption>(this)), caret_(std::make_unique<TKWOCaret>(this)) {
  font3D_->OnChange = TNotifyEvent(this, &TKWOBaseEdit::font3DChange);
  caret_->SetPos(1, 1);
  SetBounds(Left(), Top(), Width(), 21);
  SetCursor(crIBeam);
  SetColor(clWindow);
  SetTabStop(true);
  Bevel()->SetMode(bmWindows);
  // The bracket holds back the redraw that the background change could cause, and EndUpdate(false)
  // closes it without drawing the half-built edit.
  BeginUpdate();
  SetParentBackground(false);
  EndUpdate(false);
  TControlStyle style = ControlStyle();
  style << csOpaque;
  // Without csSetCaption a new component name is not copied into the text; without
  // csAcceptsControls the designer drops no children into the edit.
  style >> csAcceptsControls >> csSetCaption;
  SetControlStyle(style);
}

// Cuts the ties that lead back to this object before its members go: the timer, the 3D font's
// handler, which would call GetChange, and the validator's entry for free notification.
TKWOBaseEdit::~TKWOBaseEdit() {
  freeMouseTimer();
  font3D_->OnChange = nullptr;
  if (validator_) validator_->RemoveFreeNotification(this);
}

// Each interface is a base subobject with its own address, so the cast must come before the
// conversion to void*. Storing plain this would hand the caller the wrong vtable. No reference is
// counted; _AddRef and _Release do nothing.
bool TKWOBaseEdit::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOValidatedControl::IID) {
    object = static_cast<IKWOValidatedControl*>(this);
    return true;
  }
  if (iid == IKWOFaceControllerEditable::IID) {
    object = static_cast<IKWOFaceControllerEditable*>(this);
    return true;
  }
  return TKWOCustomBevelPanel::GetInterface(iid, object);
}

bool TKWOBaseEdit::GetBoolean(int index) const {
  switch (index) {
    case 0: return hideSelection_;
    case 1: return engine_->ReadOnly();
    case 2: return engine_->Modified();
    case 4: return autoSelect_;
    case 5: return oemConvert_;
    case 6: return focusOnMouseAbove_;
    default: throw EAssertionFailed("Assertion failure");
  }
}

void TKWOBaseEdit::SetBoolean(int index, bool value) {
  if (index < 0 || index > 6 || index == 3) throw EAssertionFailed("Assertion failure");
  // Writing the current value ends here, so no event, repaint or controller call follows. The
  // index check stands above so that a bad index raises before anything is touched.
  if (GetBoolean(index) == value) return;
  switch (index) {
    case 0: hideSelection_ = value; break;
    case 1:
      engine_->SetReadOnly(value);
      if (IsThemed()) Invalidate();
      break;
    case 2: engine_->SetModified(value); break;
    case 4: autoSelect_ = value; break;
    case 5: oemConvert_ = value; break;
    default: focusOnMouseAbove_ = value; break;
  }
  if (index != 2) faceStateChanged();  // Modified tells through the engine
}

// The controller hears of the new state before GetChange, so it can restyle the edit ahead of the
// repaint. Without a controller these states have no styling to update and nothing is done.
void TKWOBaseEdit::faceStateChanged() {
  if (!FaceController()) return;
  FaceController()->StateChanged(this);
  GetChange(nullptr);
}

void TKWOBaseEdit::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  // The old offset was measured for the previous alignment, so it is dropped before the text is
  // redrawn and the caret placed.
  engine_->SetScrollOffset(0);
  DoAlignmentChange();
  DrawEditText(-1);
  SetCaret();
}

void TKWOBaseEdit::SetOptions(TKWOEditOptions value) {
  engine_->SetOptions(value);
  // The text margin follows eoNarrowHeight.
  SetupRects();
}

// Assign copies the settings, so the edit keeps its own object and value stays with the caller.
// The font message follows because a shadowed style also changes the row height.
void TKWOBaseEdit::SetFont3D(TKWO3DCaption* value) {
  font3D_->Assign(value);
  Perform(CM_FONTCHANGED);
}

void TKWOBaseEdit::SetHighlightText(TColor value) {
  if (highlightText_ == value) return;
  highlightText_ = value;
  DrawEditText(-1);
}

void TKWOBaseEdit::SetHighlightBack(TColor value) {
  if (highlightBack_ == value) return;
  highlightBack_ = value;
  DrawEditText(-1);
}

bool TKWOBaseEdit::AllowCopyPaste() const {
  const TKWOEditOptions options = engine_->Options();
  // Both options are required: with eoAllowCopy alone the answer is false.
  return options.Contains(eoAllowCopy) && options.Contains(eoAllowPaste);
}

bool TKWOBaseEdit::RedrawOnExit() { return IsThemed() && Flat(); }

void TKWOBaseEdit::CursorPosChanged() {
  // The caret is placed first, so a handler finds it at the new position.
  SetCaret();
  if (OnCursorPosChanged) OnCursorPosChanged(this);
}

// OnChange runs before the validator, which therefore judges the text as the handler left it. A
// result above 0 changes nothing here; the error state is set in RespondToError.
void TKWOBaseEdit::Change() {
  if (OnChange) OnChange(this);
  // A validator reports failures only; a text that passes clears the error state.
  if (validator_ && validator_->Validate(this) <= 0) setInvalidData(false);
}

// The state is set before the event, so a handler already reads InvalidData as true. Levels 2 and
// then 3 notify the face controller once but fire OnValidationError twice, since the event does
// not depend on a change of state.
void TKWOBaseEdit::RespondToError(int level) {
  setInvalidData(level > 0);
  if (invalidData_ && OnValidationError) OnValidationError(this, level);
}

void TKWOBaseEdit::setInvalidData(bool value) {
  if (invalidData_ == value) return;
  invalidData_ = value;
  faceStateChanged();
}

// The validator is not owned. The free notification lets Notification clear the pointer when the
// validator is destroyed first, so each registration must be undone before the pointer is
// replaced.
void TKWOBaseEdit::SetValidator(TKWOValidationEntity* validator) {
  if (validator_ == validator) return;
  if (validator_) validator_->RemoveFreeNotification(this);
  validator_ = validator;
  if (validator_) validator_->FreeNotification(this);
}

void TKWOBaseEdit::Notification(TComponent* component, TOperation operation) {
  TKWOCustomBevelPanel::Notification(component, operation);
  if (operation == opRemove && component == validator_) validator_ = nullptr;
  HostNotification(component, operation);
}

void TKWOBaseEdit::Loaded() {
  // Properties arrive one by one from the stream, so the label's place and the rectangles are
  // worked out again once they are all read.
  TKWOCustomBevelPanel::Loaded();
  HostMoved();
  SetupRects();
  if (HandleAllocated()) Paint();  // an edit read into a container without a window yet paints later
}

void TKWOBaseEdit::DestroyWindowHandle() {
  // The timer goes before the window, so that no tick of the mouse selection reaches an edit
  // without a handle.
  freeMouseTimer();
  TKWOCustomBevelPanel::DestroyWindowHandle();
}

void TKWOBaseEdit::SetBounds(int left, int top, int width, int height) {
  TKWOCustomBevelPanel::SetBounds(left, top, width, height);
  HostMoved();
}

// ---- the bound label ----

void TKWOBaseEdit::SetParent(TWinControl* parent) {
  TKWOCustomBevelPanel::SetParent(parent);
  HostParentChanged();
}

void TKWOBaseEdit::SetName(const AnsiString& newName) {
  // Must come before the base call: the label's caption is compared with the old name, which is
  // lost once the new one is stored.
  HostRenaming(newName);
  TKWOCustomBevelPanel::SetName(newName);
}

void TKWOBaseEdit::DefineProperties(TFiler* filer) {
  TKWOCustomBevelPanel::DefineProperties(filer);
  HostDefineProperties(filer);
}

void TKWOBaseEdit::CMVisibleChanged(TMessage& message) {
  TKWOCustomBevelPanel::CMVisibleChanged(message);
  HostVisibleChanged();
}

void TKWOBaseEdit::CMBiDiModeChanged(TMessage& message) {
  TKWOCustomBevelPanel::CMBiDiModeChanged(message);
  HostBiDiModeChanged();
}

void TKWOBaseEdit::CMKWOBoundLabelChange(TMessage&) { HostMoved(); }

void TKWOBaseEdit::EndUpdate(bool repaint) {
  // The base always gets false, leaving the redraw to this class. With two nested brackets the
  // inner EndUpdate(true) draws nothing, as IsUpdating still holds; the outer one decides by its
  // own argument.
  TKWOCustomBevelPanel::EndUpdate(false);
  if (repaint && !IsUpdating()) DrawEditText(-1);
}

void TKWOBaseEdit::GetChange(TObject* sender) {
  if (!ChangesShow()) return;
  TKWOCustomBevelPanel::GetChange(sender);
}

// ---------------------------------------------------------------------------------------------
// Text messages and the emulated EDIT messages
// ---------------------------------------------------------------------------------------------

void TKWOBaseEdit::WMSetText(TMessage& message) {
  TKWOCustomBevelPanel::WMSetText(message);
  // With syncing off only the window's own text, set by the base above, changes; the engine's text
  // stays as it was.
  if (!syncWindowText_) return;
  const auto* text = reinterpret_cast<const char16_t*>(message.LParam);
  pSetText(text ? UnicodeString(text) : UnicodeString());
  GetChange(nullptr);
}

void TKWOBaseEdit::WMGetText(TMessage& message) {
  if (!syncWindowText_) {
    TKWOCustomBevelPanel::WMGetText(message);
    return;
  }
  auto* buffer = reinterpret_cast<char16_t*>(message.LParam);
  const int size = static_cast<int>(message.WParam);
  // Rejected before size - 1 is used as a count, which would be negative for size 0.
  if (!buffer || size <= 0) {
    message.Result = 0;
    return;
  }
  const UnicodeString& text = engine_->Text();
  // The size includes the terminator. For 10 characters and a size of 5, 4 are copied, buffer[4]
  // becomes 0 and the result is 4.
  const int n = std::min(text.Length(), size - 1);
  std::memcpy(buffer, text.c_str(), static_cast<std::size_t>(n) * sizeof(char16_t));
  buffer[n] = 0;
  message.Result = n;
}

// Follows the same switch as WMGetText, so a caller that sizes its buffer by this answer measures
// the text it will then receive. The terminator is not counted.
void TKWOBaseEdit::WMGetTextLength(TMessage& message) {
  if (syncWindowText_) message.Result = engine_->GetLength();
  else TKWOCustomBevelPanel::WMGetTextLength(message);
}

// Claims the background as erased, so Windows does not fill it before the edit paints itself,
// which would flicker.
void TKWOBaseEdit::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }
void TKWOBaseEdit::WMClear(TMessage&) { ClearSelection(); }
void TKWOBaseEdit::WMCopy(TMessage&) { CopyToClipboard(); }
void TKWOBaseEdit::WMCut(TMessage&) { CutToClipboard(); }
void TKWOBaseEdit::WMPaste(TMessage&) {
  if (AllowKeyEdit()) PasteFromClipboard();
}
void TKWOBaseEdit::WMUndo(TMessage& message) {
  Undo();
  message.Result = CanUndo();
}

void TKWOBaseEdit::EMEdit(TMessage& message) {
  TKWOEditModel& m = *engine_;
  const int length = m.GetLength();
  switch (message.Msg) {
    case EM_CANUNDO: message.Result = m.CanUndo(); break;
    case EM_UNDO:
      Undo();
      message.Result = m.CanUndo();
      break;
    case EM_EMPTYUNDOBUFFER: m.EmptyUndoBuffer(); break;
    case EM_GETMODIFY: message.Result = m.Modified(); break;
    // Only the low byte counts, so 0x100 reads as false. SetBoolean keeps the equality test and
    // the notifications in force.
    case EM_SETMODIFY: SetBoolean(2, (message.WParam & 0xFF) != 0); break;
    case EM_SETREADONLY:
      SetBoolean(1, (message.WParam & 0xFF) != 0);
      message.Result = 1;
      break;
    case EM_GETSEL: {
      // The model counts from 1, the EDIT messages from 0, with the end exclusive: SelStart 3 and
      // SelLength 2 give 2 and 4. The packed result holds 16 bits of each, while the pointers
      // receive the full values.
      const int start = m.SelStart() - 1, end = m.SelStart() + m.SelLength() - 1;
      if (message.WParam) *reinterpret_cast<DWORD*>(message.WParam) = static_cast<DWORD>(start);
      if (message.LParam) *reinterpret_cast<DWORD*>(message.LParam) = static_cast<DWORD>(end);
      message.Result = MAKELRESULT(start, end);
      break;
    }
    case EM_SETSEL: {
      // As a standard edit: -1 as start removes the selection, (0, -1) selects all, a negative end
      // selects to the end, and a reversed range is taken the right way round.
      const int start = static_cast<int>(message.WParam), end = static_cast<int>(message.LParam);
      if (start == -1) {
        SetInteger(2, 0);
      } else if (start == 0 && end == -1) {
        SelectAll();
      } else {
        // With a length of 5, start 4 and end 1 give last 1 and first 4, so the cursor goes to 2
        // and three characters from there are selected. An end of 99 is cut to 5.
        const int last = end < 0 ? length : std::min(end, length);
        const int first = std::min(start, length);
        SetInteger(5, std::min(first, last) + 1);
        m.SetSelRange(std::min(first, last) + 1, std::abs(last - first));
        DrawEditText(-1);
      }
      break;
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const char*>(message.LParam);
      // The text is taken as ANSI here, unlike the 16-bit text of WM_SETTEXT. A null pointer
      // becomes an empty string, which replaces the selection with nothing.
      SetSelTextBuf(text);
      // WParam 0 says the replacement cannot be undone; the whole undo history is dropped, not
      // just this record.
      if (message.WParam == 0) ClearUndo();
      break;
    }
    case EM_LIMITTEXT: SetInteger(0, static_cast<int>(message.WParam)); break;
    case EM_GETLIMITTEXT: message.Result = m.MaxLength(); break;
    case EM_GETLINE: {
      auto* buffer = reinterpret_cast<char*>(message.LParam);
      if (!buffer) break;
      // The caller stores the buffer's capacity in its first 16 bits, so it must be read before
      // the text overwrites it. With room for 4, a 10-character text yields 4 characters and no
      // terminator.
      std::uint16_t room;
      std::memcpy(&room, buffer, sizeof(room));
      const AnsiString ansi(m.Text());
      const int n = std::min<int>(ansi.Length(), room);
      std::memcpy(buffer, ansi.c_str(), static_cast<std::size_t>(n));
      message.Result = n;
      break;
    }
    // There is a single line, so the character index in WParam is not looked at.
    case EM_LINELENGTH: message.Result = length; break;
    case EM_GETLINECOUNT: message.Result = 1; break;
    case EM_GETRECT:
      if (message.LParam) {
        RECT* r = reinterpret_cast<RECT*>(message.LParam);
        *r = RECT{textRect_.Left, textRect_.Top, textRect_.Right, textRect_.Bottom};
      }
      break;
    case EM_CHARFROMPOS: {
      // The casts to short keep the sign: a point left of or above the client area, such as
      // 0xFFFB, becomes -5 instead of 65531.
      const int x = static_cast<short>(LOWORD(message.LParam)), y = static_cast<short>(HIWORD(message.LParam));
      message.Result = MAKELRESULT(CalcMouseCol(x), CalcMouseRow(y));
      break;
    }
    case EM_POSFROMCHAR: {
      // As a standard edit: the character index in WParam, the point in the result.
      const int index = std::clamp(static_cast<int>(message.WParam), 0, length);
      // Measures the characters before the index: index 0 gives an empty string, width 0 and thus
      // the text's left edge. A width of 30, a left edge of 3 and a scroll offset of 10 give x =
      // 23.
      const int x = RowWidth(m.Text().SubString(1, index)) + textRect_.Left - m.ScrollOffset();
      message.Result = MAKELRESULT(x, textRect_.Top);
      break;
    }
    default: message.Result = 0; break;  // the rest of the table: answered 0, nothing done
  }
}
