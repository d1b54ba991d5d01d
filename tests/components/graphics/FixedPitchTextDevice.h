// A text device for the work-alike's layout without a platform: every character is Advance pixels
// wide, the font Height high; it records what is drawn. Used by the layout tests and the fuzzer.
#pragma once

#include "components/graphics/KWOWideTextLayout.h"

#include <string>
#include <vector>

class TFixedPitchTextDevice : public TKWOTextDevice {
public:
  struct TDrawn {
    int X;
    int Y;
    std::u16string Text;
    bool Clipped;
    TRect Clip;
    bool RtlReading;
  };
  struct TUnderline {
    int X1;
    int X2;
    int Y;
  };

  int Advance = 8;
  int FontHeight = 16;
  int Ascent = 13;
  int ExternalLeading = 2;
  bool Record = true;  // off: draws are counted only
  // The call that fails: none, or one of the device's calls.
  enum class TFail { None, Metrics, Extent, Advances, DrawLine } Fail = TFail::None;

  std::vector<TDrawn> Lines;
  std::vector<TUnderline> Underlines;
  int DrawCount = 0;

  bool Metrics(TKWOTextMetrics& metrics) override {
    metrics.Height = FontHeight;
    metrics.Ascent = Ascent;
    metrics.ExternalLeading = ExternalLeading;
    return Fail != TFail::Metrics;
  }
  bool Extent(const char16_t*, int count, int& width) override {
    width = Advance * count;
    return Fail != TFail::Extent;
  }
  bool Advances(const char16_t*, int count, int* advances) override {
    for (int i = 0; i < count; ++i) advances[i] = Advance;
    return Fail != TFail::Advances;
  }
  bool DrawLine(int x, int y, const TRect* clip, bool rtlReading, const char16_t* text, int count) override {
    ++DrawCount;
    if (Record)
      Lines.push_back({x, y, std::u16string(text, static_cast<std::size_t>(count)), clip != nullptr,
                       clip ? *clip : TRect(), rtlReading});
    return Fail != TFail::DrawLine;
  }
  void Underline(int x1, int x2, int y) override {
    if (Record) Underlines.push_back({x1, x2, y});
  }

  // The texts drawn, in order.
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const TDrawn& line : Lines) texts.push_back(line.Text);
    return texts;
  }
};
