// The base edit's input: keys and typed characters, the mouse (selection, repeat timer, text drag,
// triple click), focus, the built-in context menu and the input method.
#include "components/controls/KWOBaseEdit.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOControlsStrings.h"
#include "components/controls/KWOShadow.h"
#include "components/runtime/KWOStrings.h"

#include <cstdlib>
#include <imm.h>

namespace {

// The length query with a null buffer comes first, then the fetch into a buffer of that size. A
// missing context, an empty result and a negative error code all end as an empty string.
UnicodeString readImeResult(void* window) {
  HWND hwnd = static_cast<HWND>(window);
  HIMC context = ImmGetContext(hwnd);
  if (!context) return UnicodeString();
  // The context goes back on each of the return paths below, also when building the string throws.
  const TScopeExit release([&] { ImmReleaseContext(hwnd, context); });
  using GetW = LONG(WINAPI*)(HIMC, DWORD, LPVOID, DWORD);
  HMODULE imm = GetModuleHandleW(L"IMM32");
  auto* getW = imm ? reinterpret_cast<GetW>(reinterpret_cast<void*>(GetProcAddress(imm, "ImmGetCompositionStringW")))
                   : nullptr;
  if (getW) {
    const LONG bytes = getW(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes <= 0) return UnicodeString();
    // The wide call counts bytes too, not characters: a result of 6 bytes gives 3 elements.
    std::u16string text(static_cast<std::size_t>(bytes) / sizeof(char16_t), u'\0');
    getW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
    return UnicodeString(std::move(text));
  }
  const LONG bytes = ImmGetCompositionStringA(context, GCS_RESULTSTR, nullptr, 0);
  if (bytes <= 0) return UnicodeString();
  std::string text(static_cast<std::size_t>(bytes), '\0');
  ImmGetCompositionStringA(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
  return UnicodeString(AnsiString(text.c_str()));
}

// WMIMEComposition reads its text through this pointer. It starts with the built-in reader and
// KWOSetImeResultReader keeps it non-null.
TKWOImeResultReader imeReader = readImeResult;

char16_t caseChar(TEditCharCase charCase, char16_t c) {
  switch (charCase) {
    case ecUpperCase: return KWOWideUpperCaseChar(c);
    case ecLowerCase: return KWOWideLowerCaseChar(c);
    default: return c;
  }
}

}  // namespace

// Null puts the built-in reader back. The previous reader is returned so that a caller can restore
// it later.
TKWOImeResultReader KWOSetImeResultReader(TKWOImeResultReader reader) {
  const TKWOImeResultReader previous = imeReader;
  imeReader = reader ? reader : readImeResult;
  return previous;
}

// ---- keys ----

void TKWOBaseEdit::updateModifiers(TShiftState shift) {
  // Work starts from the current modes so that the ones not tied to Alt, Ctrl or Shift, such as
  // emInsert, survive the update.
  const TKWOEditModes before = engine_->GetEditMode();
  TKWOEditModes modes = before;
  auto put = [&](TKWOEditMode mode, bool on) {
    if (on) modes << mode;
    else modes >> mode;
  };
  put(emAlt, shift.Contains(ssAlt));
  put(emCtrl, shift.Contains(ssCtrl));
  put(emShift, shift.Contains(ssShift));
  if (!(modes == before)) engine_->SetEditMode(modes);
}

// The modes must be current before GetCommandKey, because the engine takes Ctrl and Shift from
// them and not from the argument. The base handler runs first and may zero the key, which then
// skips the command.
void TKWOBaseEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  TKWOCustomBevelPanel::KeyDown(key, shift);
  updateModifiers(shift);
  if (key != 0) GetCommandKey(key, shift);
}

// No command runs here, but the modes must drop a released Shift or the next cursor move would
// still extend the selection.
void TKWOBaseEdit::KeyUp(std::uint16_t& key, TShiftState shift) {
  TKWOCustomBevelPanel::KeyUp(key, shift);
  updateModifiers(shift);
}

void TKWOBaseEdit::GetCommandKey(std::uint16_t& key, TShiftState) {
  if (!Enabled()) return;
  // The engine reports true for Ctrl+A, C, V and X alone, so arrows, Delete and the rest are
  // carried out with the key value left in place.
  if (engine_->CommandKey(key)) key = 0;
}

void TKWOBaseEdit::WMChar(TWMKey& message) {
  if (!AllowKeyEdit()) return;
  TKWOCustomBevelPanel::WMChar(message);
  const char16_t c = message.CharCode;
  // Codes up to 31 are control characters such as Backspace, Enter or Ctrl+A, which key down has
  // already dealt with.
  if (c > 31) engine_->TypeChar(caseChar(charCase_, c));
}

void TKWOBaseEdit::WMGetDlgCode(TMessage& message) {
  TKWOCustomBevelPanel::WMGetDlgCode(message);
  // In a dialog the arrow keys would otherwise move the focus between controls and not reach the
  // edit.
  message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// ---- mouse ----

void TKWOBaseEdit::freeMouseTimer() { KWOStopTimer(mouseTimer_); }

// Shared by the press and the repeat timer. A point strictly inside the selection starts a text
// drag: with start 3 and length 4 that means positions 4 to 6, while the edges 3 and 7 just place
// the cursor. The check for a running drag keeps crDrag from being saved as the cursor to restore.
void TKWOBaseEdit::DoLeftMouseBtn() {
  const int oldLength = SelLength();
  const int p = CalcMousePos(mousePoint_);
  if (draggingAllowed_ && !engine_->TextDragging() && p > SelStart() && p < SelStart() + SelLength()) {
    savedCursor_ = Screen->Cursor();
    engine_->SetTextDragging(true);
    Screen->SetCursor(crDrag);
  }
  // The drag flag has to be set before this move, since SetSelection leaves the selection alone
  // while text is dragged and would otherwise collapse it.
  SetInteger(5, p);
  if (SelLength() != oldLength) DrawEditText(CursorPos());
}

void TKWOBaseEdit::DoOnTimer(TObject*) {
  if (!HandleAllocated()) {
    freeMouseTimer();
    return;
  }
  // With a selection present the tick extends it. Without this flag each tick would set the cursor
  // as a plain click does and drop the selection.
  engine_->SetMouseSelecting(SelLength() != 0);
  const TScopeExit done([&] { engine_->SetMouseSelecting(false); });
  DoLeftMouseBtn();
}

void TKWOBaseEdit::endTextDrag() {
  Screen->SetCursor(savedCursor_);
  engine_->FinishTextDrag();
}

// The third press lands in the word selected by the double click and so may just have begun a
// drag. It is cancelled here, or the button release would finish it as a drop.
void TKWOBaseEdit::TriggerTripleClick() {
  if (engine_->TextDragging()) {
    Screen->SetCursor(savedCursor_);
    engine_->SetTextDragging(false);
  }
  SelectAll();
}

// Single and double click messages both come here, because Windows reports a triple click as down,
// double click, down. Distance is measured from the first click of the run, time from the latest
// one.
void TKWOBaseEdit::countClick(const TPoint& point) {
  const unsigned tick = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 gives 16.
  const bool continues = clickCount_ > 0 && tick - lastClickTick_ <= GetDoubleClickTime() &&
                         std::abs(point.x - clickPoint_.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                         std::abs(point.y - clickPoint_.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  if (continues) {
    ++clickCount_;
  } else {
    clickCount_ = 1;
    clickPoint_ = point;
  }
  lastClickTick_ = tick;
  if (clickCount_ >= 3) {
    // Starting over from zero makes a fourth quick click the first of a new run.
    clickCount_ = 0;
    lastClickTick_ = 0;
    TriggerTripleClick();
  }
}

void TKWOBaseEdit::WMMouseButton(TWMMouse& message) {
  TKWOCustomBevelPanel::WMMouseButton(message);
  const TPoint point(message.XPos, message.YPos);
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
      if (Enabled()) {
        mouseDown_ = true;
        mousePoint_ = point;
        // Focus comes first so that WMSetFocus has built the caret before the press places it.
        if (!Focused() && CanFocus()) SetFocus();
        DoLeftMouseBtn();
        if (!mouseTimer_)
          mouseTimer_ = std::make_unique<TKWOTimer>(KWOTimerInterval(200), TNotifyEvent(this, &TKWOBaseEdit::DoOnTimer),
                                                    true, useGlobalTimer_ ? tmGlobalTimer : tmNormal);
      }
      countClick(point);
      break;
    case WM_LBUTTONDBLCLK:
      if (Enabled() && engine_->AllowMouseSelect()) {
        BeginUpdate();
        SelectCurrentWord();
        EndUpdate(true);
        DrawEditText(CursorPos());
      }
      countClick(point);
      break;
    case WM_LBUTTONUP:
      // Stopping the timer and clearing the flag do not depend on Enabled, so a control disabled
      // during a press still ends it.
      freeMouseTimer();
      mouseDown_ = false;
      if (engine_->TextDragging()) endTextDrag();
      break;
    default: break;
  }
}

void TKWOBaseEdit::WMMouseMove(TWMMouse& message) {
  TKWOCustomBevelPanel::WMMouseMove(message);
  if (!Enabled()) return;
  // Stored before the button test, because the repeat timer works from this point and not from a
  // fresh query.
  mousePoint_ = TPoint(message.XPos, message.YPos);
  // The comparison is exact: with Shift, Ctrl or a second button held as well, the move selects
  // nothing.
  if (message.Keys != MK_LBUTTON) return;
  const int before = CursorPos();
  engine_->SetMouseSelecting(engine_->AllowMouseSelect());
  const TScopeExit done([&] { engine_->SetMouseSelecting(false); });
  SetInteger(5, CalcMousePos(mousePoint_));
  if (CursorPos() != before) DrawEditText(CursorPos());
}

void TKWOBaseEdit::CMMouseEnter(TMessage& message) {
  TKWOCustomBevelPanel::CMMouseEnter(message);
  if (ComponentState().Contains(csDesigning)) return;
  if (focusOnMouseAbove_ && Enabled()) {
    if (!Focused() && CanFocus()) SetFocus();
  } else if (IsThemed() && Flat()) {
    Invalidate();
  }
}

void TKWOBaseEdit::CMMouseLeave(TMessage& message) {
  TKWOCustomBevelPanel::CMMouseLeave(message);
  if (ComponentState().Contains(csDesigning)) return;
  if (IsThemed() && Flat()) DrawEditText(-1);
}

void TKWOBaseEdit::CMEnabledChanged(TMessage& message) {
  TKWOCustomBevelPanel::CMEnabledChanged(message);  // invalidates: the next paint draws the text in its new state
  HostEnabledChanged();
}

void TKWOBaseEdit::CMFontChanged(TMessage& message) {
  TKWOCustomBevelPanel::CMFontChanged(message);
  // The caret's height follows the font, so a visible caret is rebuilt. Without focus this can
  // wait, as WMSetFocus builds it anew.
  if (HandleAllocated() && Focused()) {
    UpdateCaret();
    caret_->Enable();
  }
}

void TKWOBaseEdit::UpdateCaret() {
  // The canvas needs the new font before RowHeight measures. The sample has a capital and a
  // descender, so the caret spans both.
  Canvas()->Font()->Assign(Font());
  caret_->SetWord(4, static_cast<std::uint16_t>(RowHeight(UnicodeString(u"Qp"))));
  caret_->BuildCaret();
}

void TKWOBaseEdit::WMSize(TWMSize& message) {
  TKWOCustomBevelPanel::WMSize(message);
  if (Focused()) CreateBack();
  else SetupRects();
}

// ---- focus ----

void TKWOBaseEdit::WMSetFocus(TWMSetFocus& message) {
  TKWOCustomBevelPanel::WMSetFocus(message);
  CreateBack();
  if (caret_->Style() == csDefault) {
    Canvas()->Font()->Assign(Font());
    caret_->SetWord(4, static_cast<std::uint16_t>(RowHeight(UnicodeString(u"Qp"))));
  }
  caret_->BuildCaret();
  caret_->Enable();
  if (RedrawOnEnter()) DrawEditText(-1);
  if (Flat()) {
    RestoreBorderFront();
    if (IsThemed()) DrawEditText(-1);
  }
  if (!GetListMode()) {
    // Clears what WMKillFocus set, before the drawing below, so that the selection shows again.
    selectionHidden_ = false;
    // GetKeyState is negative while the button is down, so a value of zero or more means the focus
    // came some other way, for example by Tab.
    if (hideSelection_ || autoSelect_) {
      // Not when the focus came by a click.
      if (autoSelect_ && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
      if (SelLength() > 0) DrawEditText(-1);
    }
  }
  SetCaret();
}

void TKWOBaseEdit::WMKillFocus(TWMKillFocus& message) {
  if (hideSelection_ && SelLength() >= 1 && !GetListMode()) {
    selectionHidden_ = true;
    DrawEditText(-1);
  }
  TKWOCustomBevelPanel::WMKillFocus(message);
  if (RedrawOnExit()) DrawEditText(-1);
  // Windows has one caret per message queue, so it has to be given up for the next control with
  // focus.
  caret_->DestroyCaret();
  if (freeBackOnExit_) backBitmap_.reset();
}

// ---- context menu ----

void TKWOBaseEdit::WMContextMenu(TWMContextMenu& message) {
  if (message.Result) return;
  if (!Enabled() || PopupMenu()) {
    TKWOCustomBevelPanel::WMContextMenu(message);
    return;
  }
  // The menu key and Shift+F10 send -1, -1. The menu then opens at the middle of the control: for
  // 200 by 24 at client point 100, 12.
  const bool fromKeyboard = message.XPos == -1 && message.YPos == -1;
  const TPoint screen = fromKeyboard ? ClientToScreen(TPoint(Width() / 2, Height() / 2))
                                     : TPoint(message.XPos, message.YPos);
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, ScreenToClient(screen), handled);
  // Set before the early return, so that a popup handled by the event or suppressed by the option
  // also counts as answered.
  message.Result = 1;
  if (handled || Options().Contains(eoSuppressDefaultMenu)) return;
  showContextMenu(screen);
}

void TKWOBaseEdit::showContextMenu(const TPoint& screen) {
  namespace t = KWOControlsText;
  auto menu = std::make_unique<TPopupMenu>(this);
  const TKWOEditOptions options = Options();
  const bool hasClipboardText =
      IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT);
  // An item that is not present is left out, a disabled one is shown grey. Tag 0 marks a
  // separator, which gets no click handler.
  auto add = [&](const AnsiString& caption, bool present, bool enabled, int tag) {
    if (!present) return;
    auto* item = new TMenuItem(menu.get());
    item->SetCaption(caption);
    item->SetEnabled(enabled);
    item->SetTag(tag);
    if (tag > 0) item->OnClick = TNotifyEvent(this, &TKWOBaseEdit::contextMenuClick);
    menu->Items()->Add(item);
  };
  const bool selected = SelLength() > 0;
  add(LoadStr(t::EditUndo), true, CanUndo(), 1);
  add("-", true, true, 0);
  add(LoadStr(t::EditCut), options.Contains(eoAllowCut), selected && !ReadOnly(), 2);
  add(LoadStr(t::EditCopy), options.Contains(eoAllowCopy), selected, 3);
  add(LoadStr(t::EditPaste), options.Contains(eoAllowPaste), hasClipboardText && !ReadOnly(), 4);
  add(LoadStr(t::EditDelete), true, selected, 5);
  add("-", true, true, 0);
  add(LoadStr(t::EditSelectAll), true, GetLength() > 0, 6);
  menu->Popup(screen.x, screen.y);
  // The chosen item's click can still be queued when Popup returns. It has to be dispatched before
  // the menu is destroyed at the end of this method.
  if (Application) Application->ProcessMessages();
}

void TKWOBaseEdit::contextMenuClick(TObject* sender) {
  // The numbers are the tags given in showContextMenu, and both lists must change together.
  switch (static_cast<TMenuItem*>(sender)->Tag()) {
    case 1: Undo(); break;
    case 2: CutToClipboard(); break;
    case 3: CopyToClipboard(); break;
    case 4: PasteFromClipboard(); break;
    case 5: ClearSelection(); break;
    case 6: SelectAll(); break;
    default: break;
  }
}

// ---- input method ----

void TKWOBaseEdit::WMIMEStartComposition(TMessage& message) {
  HWND hwnd = Handle();
  if (HIMC context = ImmGetContext(hwnd)) {
    LOGFONTW font{};
    GetObjectW(Canvas()->Font()->Handle(), sizeof(font), &font);
    ImmSetCompositionFontW(context, &font);
    POINT caret{};
    // The caret position is in client coordinates, as the composition form expects. Composition
    // starts there and stays within the text rectangle.
    GetCaretPos(&caret);
    COMPOSITIONFORM form{};
    form.dwStyle = CFS_RECT;
    form.ptCurrentPos = caret;
    form.rcArea = RECT{textRect_.Left, textRect_.Top, textRect_.Right, textRect_.Bottom};
    ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(hwnd, context);
  }
  TKWOCustomBevelPanel::WMIMEStartComposition(message);
}

void TKWOBaseEdit::WMIMEComposition(TMessage& message) {
  if (!AllowKeyEdit()) return;
  // Unfinished composition goes to the base. A finished result does not, since default processing
  // would send it again as characters and the text would arrive twice.
  if (!(message.LParam & GCS_RESULTSTR)) {
    TKWOCustomBevelPanel::WMIMEComposition(message);
    return;
  }
  HWND hwnd = Handle();
  HIMC context = ImmGetContext(hwnd);
  if (!context) return;
  ImmReleaseContext(hwnd, context);
  if (ReadOnly()) return;
  UnicodeString s = imeReader(hwnd);
  // Pos counts from 1: a zero found at 4 keeps the first 3 characters, and 0 means there is none.
  const int zero = s.Pos(UnicodeString(std::u16string(1, u'\0')));
  if (zero > 0) s.SetLength(zero - 1);
  HandleInsertText(CursorPos(), s);
  std::u16string converted(s.View());
  // The same case rule as for typed characters. The string is then inserted as one replacement.
  for (char16_t& c : converted) c = caseChar(charCase_, c);
  SetSelText(UnicodeString(std::move(converted)));
}
