// A memo window for native tests, fuzzers and benchmarks: it records what the memo model asks
// (repaints, pixel scrolls, scroll bars, caret, format wake-ups), keeps an in-process clipboard
// with the column-block format, and runs a clock the test moves; and TTestModel, a model on it
// with the fixed-advance font.
#pragma once

#include "tests/components/memo/MemoTestSupport.h"

#include "components/memo/MemoWindowServices.h"
#include "components/memo/QuendaMemoModel.h"
#include "components/memo/QuendaMemoUStrings.h"

#include <string>
#include <vector>

class TRecordingServices final : public IqdWindowServices {
public:
  struct Scroll {
    int Dx, Dy;
    TRect Rect;
  };
  struct Bar {
    int Max = 0, Page = 0, Pos = 0;
    bool KeepVisible = false;
    // As the window shows it: hidden when the range fits the page, unless kept visible.
    bool Shown() const { return KeepVisible || Max >= Page; }
  };

  bool Window = true;
  bool Focus = false;
  TRect Client{0, 0, 600, 400};
  int Invalidates = 0;
  std::vector<TRect> InvalidRects;
  std::vector<Scroll> Scrolls;
  Bar Bars[2];
  // SetScrollInfo calls: how often the bars were refitted.
  int ScrollInfos = 0;
  int Signals = 0;
  // Where the system caret was placed last.
  TPoint CaretPos{-1, -1};
  std::uint32_t Now = 1000;
  // Milliseconds the clock moves on each reading (time passing while the model works).
  std::uint32_t Step = 0;

  // The clipboard: Unicode text and the block format's bytes (a copy empties both first).
  bool HasText = false;
  UnicodeString ClipText;
  std::string BlockData;

  void Reset() {
    Invalidates = 0;
    InvalidRects.clear();
    Scrolls.clear();
    ScrollInfos = 0;
    Signals = 0;
  }

  bool HandleAllocated() const override { return Window; }
  bool Focused() const override { return Focus; }
  TRect ClientRect() const override { return Window ? Client : TRect(); }
  void Invalidate() override { ++Invalidates; }
  void InvalidateRect(const TRect& rect) override { InvalidRects.push_back(rect); }
  void Update() override {}
  void ScrollRect(int dx, int dy, const TRect& rect) override { Scrolls.push_back({dx, dy, rect}); }
  void SetScrollInfo(TqdScrollBar bar, int max, int page, int pos, bool keepVisible) override {
    Bars[bar] = {max, page, pos, keepVisible};
    ++ScrollInfos;
  }
  void SetScrollPos(TqdScrollBar bar, int pos) override { Bars[bar].Pos = pos; }
  void CreateCaret(int, int) override {}
  void SetCaretPos(int x, int y) override { CaretPos = TPoint(x, y); }
  void ShowCaret() override {}
  void HideCaret() override {}
  void DestroyCaret() override {}
  void SetClipboardText(const UnicodeString& text) override {
    BlockData.clear();
    ClipText = text;
    HasText = true;
  }
  bool GetClipboardText(UnicodeString& text) override {
    if (HasText) text = ClipText;
    return HasText;
  }
  std::string ClipboardBlockData() override { return BlockData; }
  void SignalFormat() override { ++Signals; }
  bool ProcessMessages() override { return true; }
  std::uint32_t TickCount() override {
    const std::uint32_t now = Now;
    Now += Step;
    return now;
  }
};

// A model 600 pixels wide on the fixed-advance font (7 pixels, 8 in bold), lines 16 pixels high,
// formatting at once, on a recording window.
struct TTestModel {
  TqdFixedMetrics Metrics{7, 0};
  TRecordingServices Window;
  TQuendaMemoModel Memo;

  explicit TTestModel(TqdUpdateMode mode = umImmediate) {
    Memo.SetServices(&Window);
    Memo.SetMeasure(&Metrics);
    Memo.UpdateFontMeasures();
    Memo.SetClientWidth(600);
    Memo.SetFontLineHeight(16);
    Memo.SetUpdateMode(mode);
  }
  TParagraphsList* List() { return Memo.Paragraphs(); }
  std::u16string Text() { return Memo.GetTextContent().Units(); }
  // Loads text as a stream brings it.
  void Load(std::u16string_view text) {
    TStringStream stream(AnsiString(Utf16Bytes(text)));
    Memo.LoadFromStream(&stream);
  }
};

// The text after the memo's form property "Strings" was written and read into a fresh model.
inline std::u16string StringsRoundTrip(TQuendaMemoModel& memo) {
  TQuendaParaStrings strings(&memo);
  TWriter writer;
  strings.WriteData(&writer);
  TTestModel read;
  TQuendaParaStrings into(&read.Memo);
  TReader reader(writer.Text());
  into.ReadData(&reader);
  if (!StoreFault(*read.List()).empty()) return u"(a broken store)";
  return read.Text();
}
