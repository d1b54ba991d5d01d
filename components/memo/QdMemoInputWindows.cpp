// The window side of the memo's keyboard and mouse.
#include "components/memo/QdMemoInputWindows.h"

#include "classlib/visual/Forms.h"
#include "components/memo/QuendaMemoUnitWindows.h"

// Translates between the window system and the memo's input logic. The free functions are
// stateless conversions of shift flags, messages, system settings and cursors. TqdImm resolves its
// imm32 functions once, and placing the composition window then depends on that result.
// TqdMemoMenu builds a popup whose items carry their command number in Tag; opening it refreshes
// the items' states from the memo, and a click passes the Tag to Run, which calls the memo.
TqdShift qdShift(TShiftState shift) {
  static constexpr std::pair<TShiftStateFlag, unsigned> bits[] = {
      {ssShift, qksShift}, {ssAlt, qksAlt},       {ssCtrl, qksCtrl},    {ssLeft, qksLeft},
      {ssRight, qksRight}, {ssMiddle, qksMiddle}, {ssDouble, qksDouble}};
  TqdShift out = 0;
  for (const auto& [flag, bit] : bits)
    if (shift.Contains(flag)) out |= bit;
  return out;
}

LRESULT qdDlgCode(bool wantTabs, bool displayOnly) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
  // Without DLGC_WANTTAB a dialog keeps Tab for moving the focus, so a display-only memo lets the
  // user tab past it.
  if (wantTabs && !displayOnly) code |= DLGC_WANTTAB;
  return code;
}

UnicodeString qdImeCharText(WPARAM wParam, bool unicodeWindow) {
  if (unicodeWindow) return UnicodeString::StringOfChar(static_cast<char16_t>(wParam & 0xFFFF), 1);
  const char lead = static_cast<char>((wParam >> 8) & 0xFF), trail = static_cast<char>(wParam & 0xFF);
  char bytes[2];
  int count = 0;
  // A zero lead byte means a single-byte character, so only the trail is converted: 0x0041 passes
  // one byte, 0x8140 passes the pair 0x81, 0x40.
  if (lead) bytes[count++] = lead;
  bytes[count++] = trail;
  wchar_t wide[2] = {};
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes, count, wide, 2);
  return n > 0 ? UnicodeString(reinterpret_cast<const char16_t*>(wide), n) : UnicodeString();
}

int qdSystemWheelLines() {
  UINT lines = 3;
  if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 3;
  // WHEEL_PAGESCROLL is the largest UINT, so it is mapped explicitly; a setting of 0 passes
  // through as 0.
  return lines == WHEEL_PAGESCROLL ? -1 : static_cast<int>(lines);
}

TCursor qdCursorFor(TqdCursor cursor, TCursor own, int keywordCursor) {
  switch (cursor) {
    case TqdCursor::RightArrow: return crQdRightArrow;
    case TqdCursor::Arrow: return crArrow;
    case TqdCursor::Drag: return crDrag;
    case TqdCursor::DragCopy: return crQdDragCopy;
    case TqdCursor::NoDrop: return crNoDrop;
    case TqdCursor::Keyword: return keywordCursor;
    default: return own;
  }
}

// ---- The input method --------------------------------------------------------------------------

TqdImm& TqdImm::Instance() {
  static TqdImm imm;
  return imm;
}

TqdImm::TqdImm() {
  HMODULE library = LoadLibraryA("imm32.dll");
  if (!library) return;
  setCompositionWindow_ =
      reinterpret_cast<SetCompositionWindow>(reinterpret_cast<void*>(GetProcAddress(library, "ImmSetCompositionWindow")));
  setCompositionFont_ =
      reinterpret_cast<SetCompositionFontA>(reinterpret_cast<void*>(GetProcAddress(library, "ImmSetCompositionFontA")));
  releaseContext_ =
      reinterpret_cast<ReleaseContext>(reinterpret_cast<void*>(GetProcAddress(library, "ImmReleaseContext")));
  getContext_ = reinterpret_cast<GetContext>(reinterpret_cast<void*>(GetProcAddress(library, "ImmGetContext")));
  // getContext_ doubles as the availability flag: if one of the other functions is missing it is
  // cleared, so a single null test covers all four.
  if (!setCompositionWindow_ || !setCompositionFont_ || !releaseContext_) getContext_ = nullptr;
}

bool TqdImm::PlaceComposition(HWND window, int x, int y, HFONT font) {
  if (!getContext_) return false;
  HIMC context = getContext_(window);
  if (!context) return false;
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = POINT{x, y};
  setCompositionWindow_(context, &form);
  LOGFONTA logFont{};
  // GetObjectA returns the number of bytes stored, so the font is set only from a completely
  // filled LOGFONTA; otherwise the position still applies and the result is still true.
  if (font && GetObjectA(font, sizeof logFont, &logFont) == sizeof logFont) setCompositionFont_(context, &logFont);
  // A context obtained with ImmGetContext has to be given back for the same window.
  releaseContext_(window, context);
  return true;
}

// ---- The built-in menu -------------------------------------------------------------------------

TqdMemoMenu::TqdMemoMenu(TComponent* owner, TqdMemoInput& input) : menu_(new TPopupMenu(owner)), input_(input) {
  static const struct {
    int Tag;
    const char* Caption;
  } items[] = {{100, "&Undo"}, {101, "&Redo"},  {0, "-"},          {102, "Cu&t"},
               {103, "&Copy"}, {104, "&Paste"}, {0, "-"},          {105, "&Select all"}};
  for (const auto& i : items) {
    auto* item = new TMenuItem(menu_);
    item->SetCaption(AnsiString(i.Caption));
    item->SetTag(i.Tag);
    // Separators have Tag 0 and get no click handler.
    if (i.Tag) item->OnClick = TNotifyEvent(this, &TqdMemoMenu::PopupClickHandler);
    menu_->Items()->Add(item);
  }
  menu_->OnPopup = TNotifyEvent(this, &TqdMemoMenu::PopupClickHandler);
}

void TqdMemoMenu::PopupClickHandler(TObject* sender) {
  if (sender == menu_) {
    TQuendaMemoModel& memo = input_.Memo();
    const bool editable = !memo.ReadOnly() && !memo.DisplayOnly();
    const bool selected = memo.getSelLength() != 0;
    for (int i = 0; i < menu_->Items()->Count(); ++i) {
      TMenuItem* item = menu_->Items()->Items(i);
      switch (item->Tag()) {
        case 100: item->SetEnabled(memo.CanUndo()); break;
        case 101: item->SetEnabled(memo.CanRedo()); break;
        case 102: item->SetEnabled(selected && editable); break;
        case 103: item->SetEnabled(selected); break;
        // Windows synthesizes CF_TEXT from Unicode text, so this test also accepts text copied as
        // Unicode.
        case 104: item->SetEnabled(editable && IsClipboardFormatAvailable(CF_TEXT)); break;
        default: break;
      }
    }
    // Called last, so a listener can override the states just set.
    if (OnInternalPopup) OnInternalPopup(menu_);
    return;
  }
  if (auto* item = dynamic_cast<TMenuItem*>(sender)) Run(static_cast<int>(item->Tag()));
}

// Commands that break out of the switch end by scrolling the caret into view; Copy and Select all
// return early and leave the view where it is. An unknown tag does nothing.
void TqdMemoMenu::Run(int tag) {
  TQuendaMemoModel& memo = input_.Memo();
  switch (tag) {
    case 100: memo.Undo(); break;
    case 101: memo.Redo(); break;
    case 102: memo.CutToClipboard(); break;
    case 103: memo.CopyToClipboard(); return;
    case 104: memo.PasteFromClipboard(); break;
    case 105: memo.SelectAll(); memo.Services()->Invalidate(); return;
    default: return;
  }
  memo.ScrollInView();
}
