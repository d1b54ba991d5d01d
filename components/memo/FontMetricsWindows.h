// TqdGdiMetrics: the memo's text measure over a Windows device context, with a font per style made
// from the memo font and the alternate font.
#pragma once

#include "classlib/core/WinApi.h"
#include "components/memo/FontMetrics.h"

class TqdGdiMetrics : public IqdTextMeasure {
public:
  // Measures on dc (not owned) with fonts made from font (and altFont for style bit 5).
  TqdGdiMetrics(HDC dc, const LOGFONTW& font, const LOGFONTW& altFont);
  // Puts the device context's own font back and deletes the fonts made.
  ~TqdGdiMetrics() override;
  TqdGdiMetrics(const TqdGdiMetrics&) = delete;
  TqdGdiMetrics& operator=(const TqdGdiMetrics&) = delete;

  // The font of bits 0-3 (bold, italic, underline, strike-out) made from the alternate font when
  // bit 5 is set, else from the memo font; made once, then selected again when asked.
  void SelectStyle(TQuendaFontStyles style) override;
  bool TextExtent(const char16_t* text, int count, int& width) override;
  TqdTextMetrics TextMetrics() override;
  // The selected font's overhang, 2 * extent(" ") - extent("  ") (what one extent adds beyond the
  // advances), measured once per font: the painter asks for it at every style change.
  int Overhang();

  HDC Dc() const { return dc_; }

private:
  HDC dc_;
  LOGFONTW font_;
  LOGFONTW alt_;
  HFONT fonts_[32] = {};
  int overhangs_[32] = {};
  bool overhangKnown_[32] = {};
  HGDIOBJ original_ = nullptr;
  int selected_ = -1;
};
