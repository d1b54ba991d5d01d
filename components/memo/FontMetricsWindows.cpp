// The GDI text measure.
#include "components/memo/FontMetricsWindows.h"

// Measures text on a borrowed device context by selecting one of up to 32 fonts, made on first
// use, into it and then asking GDI. SelectStyle has to come first, since extents and metrics
// describe whichever font the context holds at that moment.
TqdGdiMetrics::TqdGdiMetrics(HDC dc, const LOGFONTW& font, const LOGFONTW& altFont)
    : dc_(dc), font_(font), alt_(altFont) {}

TqdGdiMetrics::~TqdGdiMetrics() {
  // A font must not be deleted while selected into a device context, so the original goes back
  // first.
  if (original_) SelectObject(dc_, original_);
  for (HFONT font : fonts_)
    if (font) DeleteObject(font);
}

void TqdGdiMetrics::SelectStyle(TQuendaFontStyles style) {
  // Folds the style into slots 0-31: bold italic from the alternate font is 1 + 2 + 16 = 19.
  const int key = (style & 0x0F) | ((style & qfsAltFont) ? 16 : 0);
  if (key == selected_) return;
  if (!fonts_[key]) {
    LOGFONTW lf = (key & 16) ? alt_ : font_;
    lf.lfWeight = (key & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (key & 2) ? TRUE : FALSE;
    lf.lfUnderline = (key & 4) ? TRUE : FALSE;
    lf.lfStrikeOut = (key & 8) ? TRUE : FALSE;
    fonts_[key] = CreateFontIndirectW(&lf);
  }
  HGDIOBJ old = SelectObject(dc_, fonts_[key]);
  if (!original_) original_ = old;
  selected_ = key;
}

bool TqdGdiMetrics::TextExtent(const char16_t* text, int count, int& width) {
  SIZE size{};
  if (!GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text), count, &size)) return false;
  width = size.cx;
  return true;
}

int TqdGdiMetrics::Overhang() {
  if (selected_ < 0) return 0;
  if (!overhangKnown_[selected_]) {
    int w1 = 0, w2 = 0;
    // With advance 4 and overhang 1 the extents are 5 and 9, giving 10 - 9 = 1.
    overhangs_[selected_] = TextExtent(u" ", 1, w1) && TextExtent(u"  ", 2, w2) ? 2 * w1 - w2 : 0;
    overhangKnown_[selected_] = true;
  }
  return overhangs_[selected_];
}

TqdTextMetrics TqdGdiMetrics::TextMetrics() {
  TEXTMETRICW tm{};
  TqdTextMetrics m;
  if (!GetTextMetricsW(dc_, &tm)) return m;
  m.Height = tm.tmHeight;
  m.Ascent = tm.tmAscent;
  m.Descent = tm.tmDescent;
  m.InternalLeading = tm.tmInternalLeading;
  m.MaxCharWidth = tm.tmMaxCharWidth;
  m.AveCharWidth = tm.tmAveCharWidth;
  return m;
}
