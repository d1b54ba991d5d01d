// The measuring interface's shared routine and the deterministic provider.
#include "components/memo/FontMetrics.h"

// Each piece is a separate measuring call in the style already selected, so a per-call overhang
// counts once per piece: with advance 7 and overhang 2, five characters in chunks of 2 give 16 +
// 16 + 9 = 41, against 37 in one call.
int GetTextWidth(IqdTextMeasure& measure, const char16_t* text, int count, int chunk) {
  if (count < 1) return 0;
  if (chunk < 1) chunk = 1;
  int total = 0;
  while (count > 0) {
    const int piece = count < chunk ? count : chunk;
    int width = 0;
    if (measure.TextExtent(text, piece, width)) total += width;
    text += piece;
    count -= piece;
  }
  return total;
}

void TqdFixedMetrics::SelectStyle(TQuendaFontStyles style) {
  selected_ = style;
  ++selectCalls_;
}

bool TqdFixedMetrics::TextExtent(const char16_t*, int count, int& width) {
  // Failed calls count too, and they leave width untouched.
  ++extentCalls_;
  if (failing_) return false;
  const int advance = advance_ + ((selected_ & qfsBold) ? 1 : 0);
  width = count * advance + overhang_;
  return true;
}

TqdTextMetrics TqdFixedMetrics::TextMetrics() {
  TqdTextMetrics m = metrics_;
  const int advance = advance_ + ((selected_ & qfsBold) ? 1 : 0);
  // Widths of 0 or less are filled in on the copy only, so they keep following later changes of
  // advance or bold.
  if (m.MaxCharWidth <= 0) m.MaxCharWidth = advance;
  if (m.AveCharWidth <= 0) m.AveCharWidth = advance;
  return m;
}
