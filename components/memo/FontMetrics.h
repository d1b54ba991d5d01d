// How the memo measures text: a narrow interface (select the font of a style, measure a run,
// read the font's metrics) with a deterministic provider for tests and benchmarks. The GDI
// provider over a device context is TqdGdiMetrics (FontMetricsWindows.h).
#pragma once

#include "components/memo/QuendaTypes.h"

// The metrics of the selected font, in pixels.
struct TqdTextMetrics {
  int Height = 0;
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;
  int MaxCharWidth = 0;
  int AveCharWidth = 0;
};

class IqdTextMeasure {
public:
  virtual ~IqdTextMeasure() = default;
  // Selects the font of an effective style (AttrToExtFontStyles): the alternate font when bit 5 is
  // set, else the memo font, with the font styles of bits 0-3.
  virtual void SelectStyle(TQuendaFontStyles style) = 0;
  // The extent of count (>= 1) characters in the selected font, in one measuring call; false when
  // the measurement failed.
  virtual bool TextExtent(const char16_t* text, int count, int& width) = 0;
  // The metrics of the selected font.
  virtual TqdTextMetrics TextMetrics() = 0;
};

// The width of count characters measured in pieces of at most chunk characters (chunk below 1
// counts as 1); 0 for a count below 1. A failed piece adds nothing.
int GetTextWidth(IqdTextMeasure& measure, const char16_t* text, int count, int chunk);

// A deterministic font: every character advances by Advance pixels, one more in bold; every
// extent adds Overhang once (as a slanted font's does). It counts its calls, so that tests can
// check how text is measured.
class TqdFixedMetrics : public IqdTextMeasure {
public:
  explicit TqdFixedMetrics(int advance = 7, int overhang = 0) : advance_(advance), overhang_(overhang) {}

  void SelectStyle(TQuendaFontStyles style) override;
  bool TextExtent(const char16_t* text, int count, int& width) override;
  TqdTextMetrics TextMetrics() override;

  int Advance() const { return advance_; }
  void SetAdvance(int advance) { advance_ = advance; }
  int Overhang() const { return overhang_; }
  void SetOverhang(int overhang) { overhang_ = overhang; }
  // Metrics reported by TextMetrics (the height, descent and leading the line height comes from).
  void SetMetrics(const TqdTextMetrics& metrics) { metrics_ = metrics; }
  // Makes TextExtent fail, as a device context without a font may.
  void SetFailing(bool failing) { failing_ = failing; }

  TQuendaFontStyles Selected() const { return selected_; }
  int ExtentCalls() const { return extentCalls_; }
  int SelectCalls() const { return selectCalls_; }
  void ResetCounts() { extentCalls_ = selectCalls_ = 0; }

private:
  int advance_;
  int overhang_;
  TqdTextMetrics metrics_{16, 13, 3, 2, 0, 0};
  bool failing_ = false;
  TQuendaFontStyles selected_ = 0;
  int extentCalls_ = 0;
  int selectCalls_ = 0;
};
