// TQuendaMemoU: the keyboard, input methods, mouse, wheel, cursors, the context menu and the edit
// messages, turned into calls of the input logic (TqdMemoInput); what that logic asks of the
// window the memo's input host does.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/memo/QdMemoInputWindows.h"
#include "components/memo/QuendaMemoUnitWindows.h"

// ---- The input host ----------------------------------------------------------------------------

class TQuendaMemoU::TInputHost final : public IqdInputHost {
public:
  explicit TInputHost(TQuendaMemoU& memo) : memo_(memo) {}

  // The drag cursors go on the whole screen, because a drag may leave the window; the others
  // replace the memo's own cursor. Own undoes both: the screen goes back to crDefault and the memo
  // to the cursor saved before the first change.
  void ShowCursor(TqdCursor cursor, int keywordCursor) override {
    const TCursor shown = qdCursorFor(cursor, savedCursor_, keywordCursor);
    switch (cursor) {
      case TqdCursor::Drag:
      case TqdCursor::DragCopy:
      case TqdCursor::NoDrop:
        if (Screen) Screen->SetCursor(shown);
        return;
      case TqdCursor::Own:
        if (Screen) Screen->SetCursor(crDefault);
        if (changed_) memo_.SetCursor(savedCursor_);
        changed_ = false;
        return;
      default:
        // Saved at the first change only. If a second cursor follows before Own, saving again
        // would keep the temporary one and the memo would never get its real cursor back.
        if (!changed_) savedCursor_ = memo_.Cursor();
        changed_ = true;
        memo_.SetCursor(shown);
        return;
    }
  }
  void OpenContextMenu(int x, int y) override {
    // x and y are client coordinates, while Popup wants screen ones.
    const TPoint at = memo_.ClientToScreen(TPoint(x, y));
    // A menu assigned to the memo wins over the built-in one, and qdoNoDefaultPopup holds back
    // only the built-in one.
    if (TPopupMenu* menu = memo_.PopupMenu()) {
      menu->SetPopupComponent(&memo_);
      menu->Popup(at.x, at.y);
    } else if (!memo_.HasOption(qdoNoDefaultPopup)) {
      memo_.builtInMenu()->Menu()->Popup(at.x, at.y);
    }
  }
  void TakeFocus() override {
    if (!memo_.Focused() && memo_.CanFocus()) memo_.SetFocus();
  }
  // Raises OnKeyDown for a key the input logic leaves. The key is a copy here, so what a handler
  // writes into it goes nowhere.
  void KeyNotUsed(std::uint16_t key, TqdShift shift) override {
    if (!memo_.OnKeyDown) return;
    TShiftState state;
    if (shift & qksShift) state << ssShift;
    if (shift & qksAlt) state << ssAlt;
    if (shift & qksCtrl) state << ssCtrl;
    memo_.OnKeyDown(&memo_, key, state);
  }
  void Context(int context, int start, int stop) override {
    if (memo_.OnContext) memo_.OnContext(&memo_, context, start, stop);
  }
  bool LeftButtonDown() const override {
    // GetAsyncKeyState reads the physical buttons, so with swapped buttons the logical left one is
    // VK_RBUTTON. The top bit means "down now" and makes the result negative.
    return GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) < 0;
  }
  // Handles messages for about ms milliseconds, at least once even for 0. False means the memo is
  // destroyed or the application is ending, and the caller must then stop without using the memo.
  bool WaitForScroll(int ms) override {
    // The wait stands as a message frame of the memo: its destruction meanwhile sets the flag.
    bool destroyed = false;
    memo_.messageFrames_.push_back(&destroyed);
    const DWORD start = GetTickCount();
    do {
      Application->ProcessMessages();
      if (destroyed || Application->Terminated()) break;
      // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
      // 32 ms. Sleep keeps the wait from taking a whole processor.
      if (GetTickCount() - start < static_cast<DWORD>(ms)) Sleep(1);
    } while (GetTickCount() - start < static_cast<DWORD>(ms));
    // This test comes before any use of memo_: the memo owns this host, so both are gone once the
    // flag is set.
    if (destroyed) return false;
    // The flag is a local variable, so its address must leave the list before the return, or the
    // memo's destructor would later write to a dead stack frame.
    std::erase(memo_.messageFrames_, &destroyed);
    return !Application->Terminated();
  }

private:
  TQuendaMemoU& memo_;
  TCursor savedCursor_ = crIBeam;
  bool changed_ = false;
};

// Defined here because TInputHost is an incomplete type in the header, where the unique_ptr is
// declared.
void TQuendaMemoU::TInputHostDeleter::operator()(TInputHost* host) const { delete host; }

void TQuendaMemoU::makeInput() {
  // The host is made first, as the input logic receives its bare pointer. It is also declared
  // before input_, so it is destroyed after it.
  inputHost_.reset(new TInputHost(*this));
  input_ = std::make_unique<TqdMemoInput>(*this, inputHost_.get());
  painter_ = std::make_unique<TqdMemoPainter>(*this);
}

TqdMemoMenu* TQuendaMemoU::builtInMenu() {
  if (!menu_) {
    menu_ = std::make_unique<TqdMemoMenu>(this, *input_);
    menu_->OnInternalPopup = TNotifyEvent(this, &TQuendaMemoU::internalPopup);
  }
  return menu_.get();
}

void TQuendaMemoU::internalPopup(TObject* sender) {
  if (OnInternalPopup) OnInternalPopup(sender);
}

// ---- Keys and characters -----------------------------------------------------------------------

void TQuendaMemoU::KeyDown(std::uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  // An OnKeyDown handler called by the base may set key to 0 to use it up; the input logic then
  // does not see it.
  if (key != 0) input_->KeyDown(key, qdShift(shift));
}

void TQuendaMemoU::KeyUp(std::uint16_t& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  input_->KeyUp(key, qdShift(shift));
}

void TQuendaMemoU::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // The step through unsigned char prevents sign extension: with a signed char, 0xE9 is -23 and
  // would become 0xFFE9 instead of 0x00E9.
  if (key != 0) input_->KeyPress(static_cast<char16_t>(static_cast<unsigned char>(key)));
}

// KeyPress carries an 8-bit char, which cannot hold U+0416, so codes from 128 up skip the base
// handler and reach the input logic whole.
void TQuendaMemoU::WMChar(TWMKey& message) {
  // A character beyond ASCII goes in as it is (the window is a Unicode window).
  if (message.CharCode >= 128 && !ReadOnly() && !DisplayOnly()) {
    input_->WideChar(static_cast<char16_t>(message.CharCode));
    message.Result = 0;
    return;
  }
  TCustomControl::WMChar(message);
}

void TQuendaMemoU::WMIMEChar(TMessage& message) {
  const UnicodeString text = qdImeCharText(message.WParam, IsWindowUnicode(Handle()));
  if (!ReadOnly() && !DisplayOnly() && text.Length() > 0) {
    SetSelTextBuf(text.c_str());
    ScrollInView();
  }
  // The base is not called: the platform's default handling turns WM_IME_CHAR into WM_CHAR, which
  // would insert the character twice.
  message.Result = 0;
}

void TQuendaMemoU::WMIMEStartComposition(TMessage& message) {
  // Placed before the base handling, so that the composition window opens at the caret.
  TqdImm::Instance().PlaceComposition(Handle(), CaretX(), CaretY(), Font()->Handle());
  TCustomControl::WMIMEStartComposition(message);
}

void TQuendaMemoU::WMGetDlgCode(TMessage& message) { message.Result = qdDlgCode(WantTabs(), DisplayOnly()); }

// ---- The mouse ---------------------------------------------------------------------------------

void TQuendaMemoU::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  input_->MouseDown(button == mbLeft, qdShift(shift), x, y);
  // Raised last, so a handler finds the caret and selection as the press left them.
  if (OnAfterMouseDown) OnAfterMouseDown(this, button, shift, x, y);
}

void TQuendaMemoU::MouseMove(TShiftState shift, int x, int y) {
  input_->MouseMove(qdShift(shift), x, y);
  TCustomControl::MouseMove(shift, x, y);
}

void TQuendaMemoU::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  input_->MouseUp(button == mbLeft, qdShift(shift), x, y);
}

void TQuendaMemoU::DblClick() {
  input_->DblClick();
  TCustomControl::DblClick();
}

bool TQuendaMemoU::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  input_->MouseWheel(wheelDelta, qdSystemWheelLines());
  TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos);
  // Reported as handled whatever the base answers, since the memo has already passed the wheel to
  // its input logic.
  return true;
}

void TQuendaMemoU::WMSetCursor(TWMSetCursor& message) {
  // An anchor of 0 or more means a line selection is under way. Other windows and the non-client
  // area keep the base handling.
  if (message.CursorWnd == Handle() && message.HitTest == HTCLIENT && input_->LineSelectAnchor() >= 0 && Screen) {
    ::SetCursor(Screen->Cursors(crQdRightArrow));
    message.Result = 1;
    return;
  }
  TCustomControl::WMSetCursor(message);
}

// ---- Edit messages -----------------------------------------------------------------------------

void TQuendaMemoU::WMCut(TMessage& message) {
  CutToClipboard();
  ScrollInView();
  message.Result = 0;
}

void TQuendaMemoU::WMCopy(TMessage& message) {
  CopyToClipboard();
  message.Result = 0;
}

void TQuendaMemoU::WMPaste(TMessage& message) {
  PasteFromClipboard();
  ScrollInView();
  message.Result = 0;
}

void TQuendaMemoU::WMUndo(TMessage& message) {
  Undo();
  message.Result = 0;
}

// getSelText would also return an ordinary selection, hence the test for a column block.
UnicodeString TQuendaMemoU::SelectedBlockText() { return ColumnBlock() ? getSelText() : UnicodeString(); }
