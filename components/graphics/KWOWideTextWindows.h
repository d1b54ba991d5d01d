// The wide-text primitives of the drawing toolbox: DrawTextW or its work-alike, ExtTextOutW on a canvas,
// measuring, text metrics and the average character size.
//
// The canvas forms use the canvas's context with the canvas's font selected (and its text colour
// set); they leave the background mode and colour as the context has them.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOWideTextLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// DrawTextW on the NT family (KWOSIWindowsNT) without kKWODTWorkAlike (0x10000000); otherwise the
// work-alike (KWOWideTextLayout.h) on the context's current font. count -1: up to the terminating zero.
// With DT_MODIFYSTRING the text must be writable, as for DrawTextW. The height of the text, 0 for a null
// text or when measuring or drawing fails.
int KWODrawTextW(HDC dc, const wchar_t* text, int count, TRect& rect, std::uint32_t flags);
// KWODrawTextW of a string: count -1 (or beyond the string) takes the whole string. The string is not
// modified: DT_MODIFYSTRING is dropped.
int KWODrawText(HDC dc, const UnicodeString& text, int count, TRect& rect, std::uint32_t flags);

// ExtTextOutW of the first count characters (-1 or beyond the string: all) at (x, y) with the canvas's
// font; rect may be null. True on success.
bool KWOExtTextOut(TCanvas* canvas, int x, int y, unsigned options, const TRect* rect, const UnicodeString& text,
                   int count = -1);
// The extent of the whole string with the canvas's font (and its character spacing); (0, 0) on failure.
void KWOGetTextExtent(TCanvas* canvas, const UnicodeString& text, TSize& size);
int KWOGetTextWidth(TCanvas* canvas, const UnicodeString& text);
int KWOGetTextHeight(TCanvas* canvas, const UnicodeString& text);
// The wide text metrics of the context's font: GetTextMetricsW when KWOSIWindowsNTUp is set, otherwise
// GetTextMetricsA with its eleven integer fields copied, its four character fields widened and its five
// trailing bytes copied. False when the platform call fails.
bool KWOGetTextMetrics(HDC dc, TEXTMETRICW& metrics);
// The width of the 52 letters "A".."Z", "a".."z" (GetTextExtentPointA) divided by 52, and their height.
TPoint KWOGetAveCharSize(TCanvas* canvas);

// The work-alike's device on a context: measures with the context's current font and draws with its
// text colour. Character advances are kept for the device's life, so that a text's repeated characters
// are measured once; make one device per call (the font and spacing must not change meanwhile).
class TKWODCTextDevice final : public TKWOTextDevice {
public:
  explicit TKWODCTextDevice(HDC dc);
  ~TKWODCTextDevice() override;

  bool Metrics(TKWOTextMetrics& metrics) override;
  bool Height(int& height) override;
  bool Extent(const char16_t* text, int count, int& width) override;
  bool Advances(const char16_t* text, int count, int* advances) override;
  bool DrawLine(int x, int y, const TRect* clip, bool rtlReading, const char16_t* text, int count) override;
  void Underline(int x1, int x2, int y) override;

private:
  bool readMetrics();
  int* slotOf(char16_t c);

  HDC dc_;
  bool haveMetrics_ = false;
  TEXTMETRICW metrics_{};
  int height_ = -1;  // the font's height, once a measure has given it
  std::array<int, 128> ascii_;
  std::vector<std::unique_ptr<int[]>> pages_;  // the other characters, 256 a page
};
