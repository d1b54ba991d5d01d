// The wide-text primitives over GDI, and the work-alike's device on a context.
#include "components/graphics/KWOWideTextWindows.h"

#include "components/runtime/KWOSysInfo.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kUnknown = INT_MIN;      // an advance not measured yet
constexpr int kPending = INT_MIN + 1;  // an advance being measured

// The context of a canvas with the canvas's font selected: these routines draw on it as the platform's
// canvas hands its context out.
HDC fontHandle(TCanvas* canvas) {
  canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
  return canvas->Handle();
}

int wholeCount(const UnicodeString& text, int count) {
  return count < 0 || count > text.Length() ? text.Length() : count;
}

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The device
// ---------------------------------------------------------------------------------------------

TKWODCTextDevice::TKWODCTextDevice(HDC dc) : dc_(dc) { ascii_.fill(kUnknown); }

TKWODCTextDevice::~TKWODCTextDevice() = default;

bool TKWODCTextDevice::readMetrics() {
  if (!haveMetrics_) {
    if (!GetTextMetricsW(dc_, &metrics_)) return false;
    haveMetrics_ = true;
    height_ = metrics_.tmHeight;
  }
  return true;
}

bool TKWODCTextDevice::Metrics(TKWOTextMetrics& metrics) {
  if (!readMetrics()) return false;
  metrics.Height = metrics_.tmHeight;
  metrics.Ascent = metrics_.tmAscent;
  metrics.ExternalLeading = metrics_.tmExternalLeading;
  return true;
}

// A text extent is as high as the font (tmHeight): a layout that has measured needs no metrics call.
bool TKWODCTextDevice::Height(int& height) {
  if (height_ < 0 && !readMetrics()) return false;
  height = height_;
  return true;
}

bool TKWODCTextDevice::Extent(const char16_t* text, int count, int& width) {
  SIZE size{};
  if (!GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text), count, &size)) return false;
  width = size.cx;
  height_ = size.cy;
  return true;
}

int* TKWODCTextDevice::slotOf(char16_t c) {
  if (c < ascii_.size()) return &ascii_[c];
  if (pages_.empty()) pages_.resize(256);
  std::unique_ptr<int[]>& page = pages_[c >> 8];
  if (!page) {
    page = std::make_unique<int[]>(256);
    std::fill_n(page.get(), 256, kUnknown);
  }
  return &page[c & 0xFF];
}

// The advance of a character is its width alone less the overhang. The characters not measured yet
// are measured together, once each, by GetTextExtentExPointW (128 a call): its partial extents step by
// each character's width (no kerning applies). A width alone may hold the overhang besides (Windows adds it
// to every extent, Wine to none): with an overhang, one character measured alone tells by how much.
// Surrogates are measured alone: together a pair would be one glyph.
bool TKWODCTextDevice::Advances(const char16_t* text, int count, int* advances) {
  if (!readMetrics()) return false;
  const int overhang = metrics_.tmOverhang;
  // The characters waiting to be measured, a batch at a time.
  constexpr int kBatch = 128;
  wchar_t pending[kBatch];
  int extents[kBatch];
  int waiting = 0;
  const auto measure = [&] {
    SIZE size{};
    bool ok = GetTextExtentExPointW(dc_, pending, waiting, 0, nullptr, extents, &size) != 0;
    int alone = 0;  // what a character alone measures beyond its step
    if (ok && overhang != 0) {
      ok = GetTextExtentPoint32W(dc_, pending, 1, &size) != 0;
      alone = size.cx - extents[0];
    }
    for (int i = 0; i < waiting; ++i)
      *slotOf(pending[i]) = ok ? extents[i] - (i > 0 ? extents[i - 1] : 0) + alone - overhang : kUnknown;
    waiting = 0;
    return ok;
  };
  for (int i = 0; i < count; ++i) {
    int* slot = slotOf(text[i]);
    if (*slot != kUnknown) continue;
    if (isSurrogate(text[i])) {
      SIZE size{};
      if (!GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text + i), 1, &size)) {
        for (int j = 0; j < waiting; ++j) *slotOf(pending[j]) = kUnknown;
        return false;
      }
      *slot = size.cx - overhang;
    } else {
      *slot = kPending;
      pending[waiting++] = static_cast<wchar_t>(text[i]);
      if (waiting == kBatch && !measure()) return false;
    }
  }
  if (waiting > 0 && !measure()) return false;
  for (int i = 0; i < count; ++i) advances[i] = *slotOf(text[i]);
  return true;
}

bool TKWODCTextDevice::DrawLine(int x, int y, const TRect* clip, bool rtlReading, const char16_t* text, int count) {
  const UINT options = (clip ? ETO_CLIPPED : 0) | (rtlReading ? ETO_RTLREADING : 0);
  return ExtTextOutW(dc_, x, y, options, reinterpret_cast<const RECT*>(clip), reinterpret_cast<const wchar_t*>(text),
                     static_cast<UINT>(count), nullptr) != 0;
}

void TKWODCTextDevice::Underline(int x1, int x2, int y) {
  const HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc_));
  const HGDIOBJ oldPen = SelectObject(dc_, pen);
  POINT oldPos{};
  MoveToEx(dc_, x1, y, &oldPos);
  LineTo(dc_, x2, y);
  MoveToEx(dc_, oldPos.x, oldPos.y, nullptr);
  SelectObject(dc_, oldPen);
  DeleteObject(pen);
}

// ---------------------------------------------------------------------------------------------
// The routines
// ---------------------------------------------------------------------------------------------

int KWODrawTextW(HDC dc, const wchar_t* text, int count, TRect& rect, std::uint32_t flags) {
  if (!text) return 0;
  if (KWOSIWindowsNT && !(flags & kKWODTWorkAlike))
    return DrawTextW(dc, text, count, reinterpret_cast<RECT*>(&rect), flags);
  TKWODCTextDevice device(dc);
  const auto* chars = reinterpret_cast<const char16_t*>(text);
  return KWODrawTextLayout(device, chars, count, rect, flags,
                           flags & DT_MODIFYSTRING ? const_cast<char16_t*>(chars) : nullptr);
}

int KWODrawText(HDC dc, const UnicodeString& text, int count, TRect& rect, std::uint32_t flags) {
  return KWODrawTextW(dc, text.c_bstr(), wholeCount(text, count), rect,
                      flags & ~static_cast<std::uint32_t>(DT_MODIFYSTRING));
}

bool KWOExtTextOut(TCanvas* canvas, int x, int y, unsigned options, const TRect* rect, const UnicodeString& text,
                   int count) {
  return ExtTextOutW(fontHandle(canvas), x, y, options, reinterpret_cast<const RECT*>(rect),
                     text.c_bstr(), static_cast<UINT>(wholeCount(text, count)), nullptr) != 0;
}

void KWOGetTextExtent(TCanvas* canvas, const UnicodeString& text, TSize& size) {
  SIZE s{};
  if (!GetTextExtentPoint32W(fontHandle(canvas), text.c_bstr(), text.Length(), &s)) s = SIZE{};
  size = TSize(s.cx, s.cy);
}

int KWOGetTextWidth(TCanvas* canvas, const UnicodeString& text) {
  TSize size;
  KWOGetTextExtent(canvas, text, size);
  return size.cx;
}

int KWOGetTextHeight(TCanvas* canvas, const UnicodeString& text) {
  TSize size;
  KWOGetTextExtent(canvas, text, size);
  return size.cy;
}

bool KWOGetTextMetrics(HDC dc, TEXTMETRICW& metrics) {
  if (KWOSIWindowsNTUp) return GetTextMetricsW(dc, &metrics) != 0;
  TEXTMETRICA narrow{};
  if (!GetTextMetricsA(dc, &narrow)) return false;
  metrics.tmHeight = narrow.tmHeight;
  metrics.tmAscent = narrow.tmAscent;
  metrics.tmDescent = narrow.tmDescent;
  metrics.tmInternalLeading = narrow.tmInternalLeading;
  metrics.tmExternalLeading = narrow.tmExternalLeading;
  metrics.tmAveCharWidth = narrow.tmAveCharWidth;
  metrics.tmMaxCharWidth = narrow.tmMaxCharWidth;
  metrics.tmWeight = narrow.tmWeight;
  metrics.tmOverhang = narrow.tmOverhang;
  metrics.tmDigitizedAspectX = narrow.tmDigitizedAspectX;
  metrics.tmDigitizedAspectY = narrow.tmDigitizedAspectY;
  metrics.tmFirstChar = narrow.tmFirstChar;
  metrics.tmLastChar = narrow.tmLastChar;
  metrics.tmDefaultChar = narrow.tmDefaultChar;
  metrics.tmBreakChar = narrow.tmBreakChar;
  metrics.tmItalic = narrow.tmItalic;
  metrics.tmUnderlined = narrow.tmUnderlined;
  metrics.tmStruckOut = narrow.tmStruckOut;
  metrics.tmPitchAndFamily = narrow.tmPitchAndFamily;
  metrics.tmCharSet = narrow.tmCharSet;
  return true;
}

TPoint KWOGetAveCharSize(TCanvas* canvas) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPointA(fontHandle(canvas), kLetters, 52, &size);
  return TPoint(size.cx / 52, size.cy);
}
