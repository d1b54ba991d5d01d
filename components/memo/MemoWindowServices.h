// IqdWindowServices: what the memo's model asks of its window (repainting, scrolling pixels, scroll
// bars, the caret, the clipboard, the format thread's wake-up, message processing, focus and the
// clock), and TqdNoWindow, the services of a memo that has no window.
//
// The control implements the services over its window handle; native tests and fuzzers record
// them (tests/components/memo/RecordingServices.h). Every call is a request the window may serve
// later: the model never reads pixels back.
#pragma once

#include "classlib/core/SysUtils.h"
#include "classlib/core/Types.h"

#include <cstdint>
#include <string>

// Scroll bars: the horizontal and the vertical one.
enum TqdScrollBar { qsbHorz, qsbVert };

class IqdWindowServices {
public:
  // Whether the window exists; without it the model only keeps its values.
  virtual bool HandleAllocated() const = 0;
  virtual bool Focused() const = 0;
  // The client area in pixels.
  virtual TRect ClientRect() const = 0;

  // Repainting: the whole client area, or a part of it; Update paints what is invalid now.
  virtual void Invalidate() = 0;
  virtual void InvalidateRect(const TRect& rect) = 0;
  virtual void Update() = 0;
  // Moves the pixels of rect by dx, dy (what is uncovered becomes invalid).
  virtual void ScrollRect(int dx, int dy, const TRect& rect) = 0;

  // A bar's range 0 .. max, page and thumb position. A bar whose range fits its page is hidden, or
  // shown disabled with keepVisible.
  virtual void SetScrollInfo(TqdScrollBar bar, int max, int page, int pos, bool keepVisible) = 0;
  virtual void SetScrollPos(TqdScrollBar bar, int pos) = 0;

  // The caret: created with a size, placed, shown, hidden and destroyed.
  virtual void CreateCaret(int width, int height) = 0;
  virtual void SetCaretPos(int x, int y) = 0;
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;
  virtual void DestroyCaret() = 0;

  // The clipboard. SetClipboardText empties the clipboard, then puts text on it as Unicode text
  // (so no block marker of an earlier copy survives). GetClipboardText: whether text is there.
  // ClipboardBlockData: the bytes of the "IDE Block Type" format, empty when it is absent.
  virtual void SetClipboardText(const UnicodeString& text) = 0;
  virtual bool GetClipboardText(UnicodeString& text) = 0;
  virtual std::string ClipboardBlockData() = 0;

  // Wakes the format thread for the next background slice.
  virtual void SignalFormat() = 0;
  // Handles the pending messages (inside long operations); false when the application ends.
  virtual bool ProcessMessages() = 0;
  // Milliseconds from a fixed start (the memo's tick source).
  virtual std::uint32_t TickCount() = 0;

protected:
  ~IqdWindowServices() = default;
};

// The services of a memo without a window: nothing is shown, the clipboard is empty, the clock is
// the system's.
class TqdNoWindow final : public IqdWindowServices {
public:
  bool HandleAllocated() const override { return false; }
  bool Focused() const override { return false; }
  TRect ClientRect() const override { return TRect(); }
  void Invalidate() override {}
  void InvalidateRect(const TRect&) override {}
  void Update() override {}
  void ScrollRect(int, int, const TRect&) override {}
  void SetScrollInfo(TqdScrollBar, int, int, int, bool) override {}
  void SetScrollPos(TqdScrollBar, int) override {}
  void CreateCaret(int, int) override {}
  void SetCaretPos(int, int) override {}
  void ShowCaret() override {}
  void HideCaret() override {}
  void DestroyCaret() override {}
  void SetClipboardText(const UnicodeString&) override {}
  bool GetClipboardText(UnicodeString&) override { return false; }
  std::string ClipboardBlockData() override { return std::string(); }
  void SignalFormat() override {}
  bool ProcessMessages() override { return true; }
  std::uint32_t TickCount() override;
};
