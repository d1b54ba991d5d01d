// TCanvas: drawing on a device context with the pen, brush and font selected on demand.
#include "classlib/visual/GraphicsInternal.h"

#include <vector>

using namespace graphics_detail;

namespace {

constexpr TCanvasState kHandle{csHandleValid};
constexpr TCanvasState kPenBrush{csHandleValid, csPenValid, csBrushValid};
constexpr TCanvasState kFontBrush{csHandleValid, csFontValid, csBrushValid};
constexpr TCanvasState kBrush{csHandleValid, csBrushValid};

}  // namespace

unsigned TextFormatToDrawTextFlags(TTextFormat format) {
  static constexpr unsigned kFlags[] = {
      DT_BOTTOM, DT_CALCRECT, DT_CENTER, DT_EDITCONTROL, DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_EXPANDTABS,
      DT_EXTERNALLEADING, DT_LEFT, DT_MODIFYSTRING, DT_NOCLIP, DT_NOPREFIX, DT_RIGHT, DT_RTLREADING,
      DT_SINGLELINE, DT_TOP, DT_VCENTER, DT_WORDBREAK, DT_HIDEPREFIX, DT_NOFULLWIDTHCHARBREAK,
      DT_PREFIXONLY, DT_TABSTOP, DT_WORD_ELLIPSIS};
  unsigned flags = 0;
  for (unsigned i = 0; i < sizeof kFlags / sizeof kFlags[0]; ++i) {
    if (format.Contains(static_cast<TTextFormats>(i))) flags |= kFlags[i];
  }
  return flags;
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
  font_->OnChange = TNotifyEvent(this, &TCanvas::fontChanged);
  pen_->OnChange = TNotifyEvent(this, &TCanvas::penChanged);
  brush_->OnChange = TNotifyEvent(this, &TCanvas::brushChanged);
}

TCanvas::~TCanvas() {
  // A derived canvas frees its own context in its destructor; here only the objects go.
  if (handle_) deselectHandles();
}

HDC TCanvas::Handle() {
  RequiredState(kHandle);
  return handle_;
}

void TCanvas::SetHandle(HDC dc) {
  if (dc == handle_) return;
  if (handle_) deselectHandles();
  handle_ = dc;
  penPosPending_ = false;
  state_ = dc ? kHandle : TCanvasState();
}

void TCanvas::CreateHandle() {}

void TCanvas::RequiredState(TCanvasState required) {
  const TCanvasState needed = required - state_;
  if (needed.Empty()) return;
  if (needed.Contains(csHandleValid)) {
    CreateHandle();
    if (!handle_) throw EInvalidOperation("Canvas does not allow drawing");
    state_ << csHandleValid;
  }
  if (needed.Contains(csFontValid)) selectFont();
  if (needed.Contains(csPenValid)) selectPen();
  if (needed.Contains(csBrushValid)) selectBrush();
}

namespace {

// Selects resource into dc unless it is the one selected already; the canvas keeps a reference
// to what it has selected, and the context's own object from the first selection.
void selectInto(HDC dc, Resource* resource, Resource*& selected, void*& original) {
  if (resource == selected) return;
  HGDIOBJ old = SelectObject(dc, HandleOf(resource));
  if (!selected) original = old;
  AddRef(resource);
  Release(selected);
  selected = resource;
}

void deselect(HDC dc, Resource*& selected, void* original) {
  if (!selected) return;
  SelectObject(dc, original);
  Release(selected);
  selected = nullptr;
}

}  // namespace

void TCanvas::selectFont() {
  settlePenPos();  // the text that moved the pen is measured with the font that drew it
  selectInto(handle_, font_->resource_, selectedFont_, originalFont_);
  SetTextColor(handle_, GdiColor(font_->Color()));
  state_ << csFontValid;
}

void TCanvas::selectPen() {
  selectInto(handle_, pen_->resource_, selectedPen_, originalPen_);
  static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,         R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
  SetROP2(handle_, kRop2[pen_->Mode()]);
  state_ << csPenValid;
}

void TCanvas::selectBrush() {
  selectInto(handle_, brush_->resource_, selectedBrush_, originalBrush_);
  // A solid brush is also the opaque background of texts, lines and hatches; any other brush
  // leaves the background alone.
  const COLORREF color = GdiColor(brush_->Color());
  if (brush_->Style() == bsSolid && !brush_->Bitmap()) {
    SetBkColor(handle_, color);
    SetBkMode(handle_, OPAQUE);
  } else {
    SetBkColor(handle_, ~color & 0x00FFFFFF);
    SetBkMode(handle_, TRANSPARENT);
  }
  state_ << csBrushValid;
}

void TCanvas::deselectHandles() {
  settlePenPos();
  deselect(handle_, selectedFont_, originalFont_);
  deselect(handle_, selectedPen_, originalPen_);
  deselect(handle_, selectedBrush_, originalBrush_);
  state_ = state_ - TCanvasState{csFontValid, csPenValid, csBrushValid};
}

void TCanvas::Refresh() {
  if (handle_) deselectHandles();
}

void TCanvas::fontChanged(TObject*) { state_ >> csFontValid; }
void TCanvas::penChanged(TObject*) { state_ >> csPenValid; }
void TCanvas::brushChanged(TObject*) { state_ >> csBrushValid; }

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::Lock() {
  lock_.lock();
  ++lockCount_;
}

void TCanvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}

bool TCanvas::TryLock() {
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}

// ---- position and pixels ------------------------------------------------------------------------

void TCanvas::settlePenPos() {
  if (!penPosPending_) return;
  penPosPending_ = false;
  SIZE size{};
  GetTextExtentPoint32W(handle_, W(pendingText_), static_cast<int>(pendingText_.size()), &size);
  MoveToEx(handle_, penPos_.x + size.cx, penPos_.y, nullptr);
}

TPoint TCanvas::PenPos() {
  RequiredState(kHandle);
  settlePenPos();
  POINT p{};
  GetCurrentPositionEx(handle_, &p);
  return TPoint(p.x, p.y);
}

void TCanvas::MoveTo(int x, int y) {
  RequiredState(kHandle);
  penPosPending_ = false;
  MoveToEx(handle_, x, y, nullptr);
}

TColor TCanvas::Pixels(int x, int y) {
  RequiredState(kHandle);
  return static_cast<TColor>(GetPixel(handle_, x, y));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  Changing();
  RequiredState(kPenBrush);
  SetPixel(handle_, x, y, GdiColor(color));
  Changed();
}

TRect TCanvas::ClipRect() {
  RequiredState(kHandle);
  return GetClipRect();
}

TRect TCanvas::GetClipRect() {
  RECT r{};
  GetClipBox(handle_, &r);
  return FromRECT(r);
}

// ---- lines and shapes ---------------------------------------------------------------------------

void TCanvas::LineTo(int x, int y) {
  Changing();
  RequiredState(kPenBrush);
  settlePenPos();
  ::LineTo(handle_, x, y);
  Changed();
}

void TCanvas::Polyline(const TPoint* points, int count) {
  static_assert(sizeof(TPoint) == sizeof(POINT));
  Changing();
  RequiredState(kPenBrush);
  ::Polyline(handle_, reinterpret_cast<const POINT*>(points), count);
  Changed();
}

void TCanvas::Polygon(const TPoint* points, int count) {
  Changing();
  RequiredState(kPenBrush);
  ::Polygon(handle_, reinterpret_cast<const POINT*>(points), count);
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState(kPenBrush);
  ::Rectangle(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
  Changing();
  RequiredState(kPenBrush);
  ::RoundRect(handle_, x1, y1, x2, y2, cornerWidth, cornerHeight);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState(kPenBrush);
  ::Ellipse(handle_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  Changing();
  RequiredState(kBrush);
  const RECT r = ToRECT(rect.Normalized());
  ::FillRect(handle_, &r, static_cast<HBRUSH>(HandleOf(selectedBrush_)));
  Changed();
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle fillStyle) {
  Changing();
  RequiredState(kBrush);
  ExtFloodFill(handle_, x, y, GdiColor(color), fillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  Changing();
  RequiredState(kBrush);
  const RECT r = ToRECT(rect);
  ::FrameRect(handle_, &r, static_cast<HBRUSH>(HandleOf(selectedBrush_)));
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  Changing();
  RequiredState(kBrush);
  const RECT r = ToRECT(rect);
  ::DrawFocusRect(handle_, &r);
  Changed();
}

// ---- text ---------------------------------------------------------------------------------------

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  ToWide(text, wide_);
  textOut(x, y, wide_.data(), static_cast<int>(wide_.size()));
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text) { textOut(x, y, text.c_str(), text.Length()); }

void TCanvas::textOut(int x, int y, const char16_t* text, int length) {
  Changing();
  RequiredState(kFontBrush);
  ExtTextOutW(handle_, x, y, static_cast<UINT>(textFlags_), nullptr, reinterpret_cast<const wchar_t*>(text),
              static_cast<UINT>(length), nullptr);
  penPos_ = TPoint(x, y);
  pendingText_.assign(text, static_cast<std::size_t>(length));
  penPosPending_ = true;
  Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text) {
  ToWide(text, wide_);
  textRect(rect, x, y, wide_.data(), static_cast<int>(wide_.size()));
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const UnicodeString& text) {
  textRect(rect, x, y, text.c_str(), text.Length());
}

void TCanvas::textRect(const TRect& rect, int x, int y, const char16_t* text, int length) {
  Changing();
  RequiredState(kFontBrush);
  UINT options = static_cast<UINT>(textFlags_) | ETO_CLIPPED;
  if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
  const RECT r = ToRECT(rect);
  ExtTextOutW(handle_, x, y, options, &r, reinterpret_cast<const wchar_t*>(text), static_cast<UINT>(length), nullptr);
  Changed();
}

void TCanvas::TextRect(TRect& rect, AnsiString& text, TTextFormat format) {
  UnicodeString wide(text);
  TextRect(rect, wide, format);
  if (format.Contains(tfModifyString)) text = AnsiString(wide);
}

void TCanvas::TextRect(TRect& rect, UnicodeString& text, TTextFormat format) {
  const unsigned flags = TextFormatToDrawTextFlags(format);
  const bool drawing = !format.Contains(tfCalcRect);
  if (drawing) Changing();
  RequiredState(kFontBrush);
  RECT r = ToRECT(rect);
  // DT_MODIFYSTRING may write up to four more characters and the terminating zero.
  std::u16string buffer = text.Units();
  buffer.resize(buffer.size() + 5, u'\0');
  DrawTextW(handle_, reinterpret_cast<wchar_t*>(buffer.data()), text.Length(), &r, flags);
  if (format.Contains(tfModifyString)) text = UnicodeString(buffer.c_str());
  if (format.Contains(tfCalcRect)) rect = FromRECT(r);
  if (drawing) Changed();
}

TSize TCanvas::TextExtent(const AnsiString& text) {
  ToWide(text, wide_);
  return textExtent(wide_.data(), static_cast<int>(wide_.size()));
}

TSize TCanvas::TextExtent(const UnicodeString& text) { return textExtent(text.c_str(), text.Length()); }

TSize TCanvas::textExtent(const char16_t* text, int length) {
  RequiredState(TCanvasState{csHandleValid, csFontValid});
  SIZE size{};
  GetTextExtentPoint32W(handle_, reinterpret_cast<const wchar_t*>(text), length, &size);
  return TSize(size.cx, size.cy);
}

// ---- graphics and copies ------------------------------------------------------------------------

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  StretchDraw(Bounds(x, y, graphic->Width(), graphic->Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  CanvasLock lock(this);
  Changing();
  RequiredState(kHandle);
  graphic->Draw(this, rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  CanvasLock lockThis(this);
  CanvasLock lockSource(canvas);
  Changing();
  RequiredState(kFontBrush);
  canvas->RequiredState(kFontBrush);
  HDC src = canvas->handle_;
  if (dest.Width() == source.Width() && dest.Height() == source.Height()) {
    BitBlt(handle_, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top,
           static_cast<DWORD>(copyMode_));
  } else {
    StretchBlt(handle_, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top,
               source.Width(), source.Height(), static_cast<DWORD>(copyMode_));
  }
  Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  if (!bitmap || bitmap->Empty()) return;
  const int w = dest.Width();
  const int h = dest.Height();
  if (w <= 0 || h <= 0) return;
  CanvasLock lockThis(this);
  TCanvas* sourceCanvas = bitmap->Canvas();
  CanvasLock lockSource(sourceCanvas);
  Changing();
  RequiredState(kBrush);
  HDC src = sourceCanvas->Handle();

  // The source at the destination's size, and its mask: 1 where the pixel has the colour.
  struct Bitmaps {
    HBITMAP image, mask;
    ~Bitmaps() {
      if (image) DeleteObject(image);
      if (mask) DeleteObject(mask);
    }
  } made{CreateCompatibleBitmap(handle_, w, h), CreateBitmap(w, h, 1, 1, nullptr)};
  if (!made.image || !made.mask) throw EOutOfResources("Out of system resources");
  {
    MemoryDC imageDC(made.image);
    MemoryDC maskDC(made.mask);
    SetStretchBltMode(imageDC.dc(), COLORONCOLOR);
    SetStretchBltMode(maskDC.dc(), COLORONCOLOR);
    StretchBlt(imageDC.dc(), 0, 0, w, h, src, source.Left, source.Top, source.Width(), source.Height(), SRCCOPY);
    const COLORREF oldBk = SetBkColor(src, GdiColor(color) & 0x00FFFFFF);
    StretchBlt(maskDC.dc(), 0, 0, w, h, src, source.Left, source.Top, source.Width(), source.Height(), SRCCOPY);
    SetBkColor(src, oldBk);
    // Where the mask is set, the brush; elsewhere the image (DSPDxax with the mask expanded to
    // all ones by a white background and black text).
    HGDIOBJ oldBrush = SelectObject(imageDC.dc(), HandleOf(selectedBrush_));
    SetBkColor(imageDC.dc(), RGB(255, 255, 255));
    SetTextColor(imageDC.dc(), RGB(0, 0, 0));
    BitBlt(imageDC.dc(), 0, 0, w, h, maskDC.dc(), 0, 0, 0x00E20746);
    SelectObject(imageDC.dc(), oldBrush);
    BitBlt(handle_, dest.Left, dest.Top, w, h, imageDC.dc(), 0, 0, SRCCOPY);
  }
  Changed();
}
