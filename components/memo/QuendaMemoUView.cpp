// TQuendaMemoU: the window the model is joined to (its services over the handle, the GDI measure in
// the memo's fonts, the display width), the window handle (styles, creation and destruction with
// the format thread), the scroll-bar, focus, font and format-slice messages, and the window's own
// text.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Clipbrd.h"
#include "classlib/visual/Forms.h"
#include "components/memo/FontMetricsWindows.h"

#include <cstring>

// What the model asks of its window, served over the control's handle. Without a handle every
// request is dropped: the model keeps its values and asks again once the window is there.
class TQuendaMemoU::TWindowServices final : public IqdWindowServices {
public:
  explicit TWindowServices(TQuendaMemoU* memo) : memo_(memo) {}

  bool HandleAllocated() const override { return memo_->HandleAllocated(); }
  bool Focused() const override { return memo_->HandleAllocated() && memo_->Focused(); }
  TRect ClientRect() const override { return memo_->HandleAllocated() ? memo_->ClientRect() : TRect(); }
  void Invalidate() override { memo_->Invalidate(); }
  // The memo paints every pixel of its lines: nothing is erased first.
  void InvalidateRect(const TRect& rect) override {
    if (!memo_->HandleAllocated()) return;
    const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    ::InvalidateRect(memo_->Handle(), &r, FALSE);
  }
  void Update() override { memo_->Update(); }
  void ScrollRect(int dx, int dy, const TRect& rect) override {
    if (!memo_->HandleAllocated()) return;
    const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    ::ScrollWindow(memo_->Handle(), dx, dy, &r, &r);
  }
  // A range that fits its page hides the bar; SIF_DISABLENOSCROLL keeps it, disabled.
  void SetScrollInfo(TqdScrollBar bar, int max, int page, int pos, bool keepVisible) override {
    if (!memo_->HandleAllocated()) return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (keepVisible ? SIF_DISABLENOSCROLL : 0u);
    info.nMin = 0;
    info.nMax = max;
    info.nPage = static_cast<UINT>(std::max(page, 0));
    info.nPos = pos;
    ::SetScrollInfo(memo_->Handle(), bar == qsbHorz ? SB_HORZ : SB_VERT, &info, TRUE);
  }
  void SetScrollPos(TqdScrollBar bar, int pos) override {
    if (memo_->HandleAllocated()) ::SetScrollPos(memo_->Handle(), bar == qsbHorz ? SB_HORZ : SB_VERT, pos, TRUE);
  }
  void CreateCaret(int width, int height) override {
    if (memo_->HandleAllocated()) ::CreateCaret(memo_->Handle(), nullptr, width, height);
  }
  void SetCaretPos(int x, int y) override { ::SetCaretPos(x, y); }
  void ShowCaret() override {
    if (memo_->HandleAllocated()) ::ShowCaret(memo_->Handle());
  }
  void HideCaret() override {
    if (memo_->HandleAllocated()) ::HideCaret(memo_->Handle());
  }
  void DestroyCaret() override { ::DestroyCaret(); }

  void SetClipboardText(const UnicodeString& text) override {
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    const TScopeExit close([&] { clipboard->Close(); });
    clipboard->Clear();
    clipboard->SetAsWideText(text);
  }
  bool GetClipboardText(UnicodeString& text) override {
    TClipboard* clipboard = Clipboard();
    if (!clipboard->HasFormat(CF_UNICODETEXT)) return false;
    text = clipboard->AsWideText();
    return true;
  }
  // The block is another program's data: read no further than its size.
  std::string ClipboardBlockData() override {
    static const UINT format = RegisterClipboardFormatW(L"IDE Block Type");
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    const TScopeExit close([&] { clipboard->Close(); });
    auto* block = static_cast<HGLOBAL>(clipboard->GetAsHandle(format));
    if (!block) return std::string();
    const SIZE_T size = GlobalSize(block);
    const void* bytes = GlobalLock(block);
    if (!bytes) return std::string();
    std::string data(static_cast<const char*>(bytes), size);
    GlobalUnlock(block);
    return data;
  }

  void SignalFormat() override { memo_->formatScheduler_.Wake(); }
  bool ProcessMessages() override {
    if (!Application) return true;
    Application->ProcessMessages();
    return !Application->Terminated();
  }
  std::uint32_t TickCount() override { return GetTickCount(); }

private:
  TQuendaMemoU* memo_;
};

void TQuendaMemoU::TWindowServicesDeleter::operator()(TWindowServices* services) const { delete services; }

void TQuendaMemoU::attachWindow() {
  windowServices_.reset(new TWindowServices(this));
  SetServices(windowServices_.get());
  SetSender(this);
  formatDc_ = CreateCompatibleDC(nullptr);
}

void TQuendaMemoU::detachWindow() {
  SetServices(nullptr);
  SetMeasure(nullptr);
  metrics_.reset();
  if (formatDc_) DeleteDC(formatDc_);
  formatDc_ = nullptr;
}

namespace {

LOGFONTW fontDescription(TFont* font) {
  LOGFONTW description{};
  GetObjectW(font->Handle(), sizeof(description), &description);
  return description;
}

}  // namespace

void TQuendaMemoU::makeMeasure() {
  SetMeasure(nullptr);
  metrics_.reset();
  metrics_ = std::make_unique<TqdGdiMetrics>(outsideCanvas_ ? outsideCanvas_->Handle() : formatDc_,
                                             fontDescription(Font()), fontDescription(altFont_.get()));
  SetMeasure(metrics_.get());
}

void TQuendaMemoU::measureFonts() {
  if (!formatDc_) return;
  makeMeasure();
  const TFontStyles styles = Font()->Style();
  SetFontStyles(static_cast<TQuendaFontStyles>(
      (styles.Contains(fsBold) ? qfsBold : 0) | (styles.Contains(fsItalic) ? qfsItalic : 0) |
      (styles.Contains(fsUnderline) ? qfsUnderline : 0) | (styles.Contains(fsStrikeOut) ? qfsStrikeOut : 0)));
  FontChanged();
}

void TQuendaMemoU::FormatText(TCanvas* canvas, int width) {
  if (!canvas && !HandleAllocated()) return;
  outsideCanvas_ = canvas;
  SetOutsideFormat(canvas != nullptr);
  TQuendaMemoModel::SetClientWidth(canvas ? width : ClientWidth());
  makeMeasure();
  UpdateFontDependantFields();
  Reformat();
}

// With a window the display width is the client width, kept by the scroll-bar refit; before the
// window exists the text is formatted for the control's width, so that a memo read from a form is
// formatted once more at most when its window comes.
void TQuendaMemoU::followWidth() {
  if (!HandleAllocated() && Width() != TQuendaMemoModel::ClientWidth()) TQuendaMemoModel::SetClientWidth(Width());
}

bool TQuendaMemoU::FormatPending() const { return Paragraphs()->UnformattedFrom() < ParCount(); }

void TQuendaMemoU::FormatPendingNow() {
  if (!FormatPending()) return;
  FormatNow(0, ParCount() - 1, false);
  if (Paragraphs()->UnformattedFrom() >= ParCount()) Paragraphs()->SetUnformattedTo(-1);
}

void TQuendaMemoU::QDUpdateBkg(TMessage& message) {
  FormatSlice();
  message.Result = 0;
}

void TQuendaMemoU::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (HorzBar()) params.Style |= WS_HSCROLL;
  if (VertBar()) params.Style |= WS_VSCROLL;
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) {
      params.Style &= ~static_cast<std::uint32_t>(WS_BORDER);
      params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      params.Style |= WS_BORDER;
    }
  }
}

void TQuendaMemoU::CreateHandle() {
  TCustomControl::CreateHandle();
  // The bars and the display width of the new window (formatting again when the width is new);
  // text that waited for the window is formatted by the update mode; the caret's place in it.
  setHScrollParams();
  if (!setVScrollParams() && FormatPending()) Reformat();
  UpdateCaret();
  formatScheduler_.WindowCreated();
}

void TQuendaMemoU::DestroyWindowHandle() {
  formatScheduler_.EndThread();
  if (Focused()) ::DestroyCaret();
  TCustomControl::DestroyWindowHandle();
}

void TQuendaMemoU::WMVScroll(TWMScroll& message) {
  VScroll(message.ScrollCode, message.Pos);
  message.Result = 0;
}

void TQuendaMemoU::WMHScroll(TWMScroll& message) {
  HScroll(message.ScrollCode, message.Pos);
  message.Result = 0;
}

void TQuendaMemoU::WMSetFocus(TWMSetFocus& message) {
  TCustomControl::WMSetFocus(message);
  FocusChanged(true);
}

void TQuendaMemoU::WMKillFocus(TWMKillFocus& message) {
  TCustomControl::WMKillFocus(message);
  FocusChanged(false);
}

void TQuendaMemoU::CMFontChanged(TMessage& message) {
  TCustomControl::CMFontChanged(message);
  measureFonts();
}

void TQuendaMemoU::WMGetText(TMessage& message) {
  if (message.WParam > 0 && message.LParam) *reinterpret_cast<wchar_t*>(message.LParam) = L'\0';
  message.Result = 0;
}

void TQuendaMemoU::WMGetTextLength(TMessage& message) { message.Result = 0; }

void TQuendaMemoU::WMSetText(TMessage& message) { message.Result = 1; }
