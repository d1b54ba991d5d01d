// Timed report (not a test) of the memo's painting on a shown window, in Tahoma, with the program's
// keywords and a gutter: keystroke to paint (a posted WM_CHAR to the end of the paint that shows
// it; goals: median 3 ms, 99th percentile 10 ms, no growth from 1k to 100k lines), a full repaint
// of a screenful with a selection against one ExtTextOutW per line on the same window (goals 8 ms
// and 3x, printed as BM_FullRepaint_ours / BM_FullRepaint_exttextout), and the display lines
// painted by a scroll of one line (goal at most 2) and of a page (goal the visible lines + 1).
// Then, without goals: folding and opening a block to the end of the paint at 100,000 lines; a
// paste of 100,000 lines into 1,000 in the background mode to the end of its paint (and until the
// slices have formatted it); with start/stop keys, Ctrl+End right after a load of 100,000 lines and
// the character typed next, each to the end of its paint. And driven by real input (SendInput) on
// the paths a user takes, in the default background mode, at 20,000 and 100,000 lines: the first
// character typed after a file with comments was loaded through the stream, at its end (reached
// with Ctrl+End) and in its middle; a keyboard paste (Ctrl+V) and its redo (Ctrl+Shift+Z) with the
// default scroll time, each to the end of its paint.
//   wine build/windows/tests/components/memo/components_memo_paint_report.exe [part]
// part: keystroke, repaint, scroll, fold, paste, ctrlend, streamkey or keypaste (all without).
#include "classlib/visual/Forms.h"
#include "components/memo/QuendaGutterU.h"
#include "components/memo/QuendaMemoU.h"
#include "components/memo/QuendaMemoUnitWindows.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/components/memo/MemoBenchText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

// A shown form with a gutter and a memo of about 45 lines of 100 columns, formatting at once, with
// the program's keywords and ten words of the text as keywords.
struct TPaintWindow {
  TForm* form;
  TQuendaMemoU* memo;
  TQuendaGutterU* gutter;

  explicit TPaintWindow(int lines, TqdUpdateMode mode = umImmediate, bool startStopKeys = false, bool settle = true) {
    form = new TForm(nullptr);
    form->SetBounds(20, 20, 860, 800);
    gutter = new TQuendaGutterU(form);
    gutter->SetParent(form);
    gutter->SetBounds(8, 8, 40, 740);
    memo = new TQuendaMemoU(form);
    memo->SetParent(form);
    memo->SetBounds(48, 8, 790, 740);
    memo->Font()->SetName("Tahoma");
    memo->Font()->SetHeight(-13);
    memo->SetUpdateMode(mode);
    if (startStopKeys) {
      // Two words of the text as the keys, so that ranges open and close all through it.
      const auto& words = memobench::Vocabulary();
      memo->StartStopKeys()->AddStartStopKey(UnicodeString(words[5]), UnicodeString(words[11]), TWordOptions{},
                                             qfsItalic, 3, 0, -1, clGray, false);
    }
    memo->SetWordWrapR(false);
    memo->Keywords()->AddKeyWord(UnicodeString(u"НОРМА"), TWordOptions{woMatchCase}, qfsBold | qfsUnderline, 1, 0, -1,
                                 clGreen);
    memo->Keywords()->AddKeyWord(UnicodeString(u"!!! ОШИБКА !!!"), TWordOptions{woMatchCase}, 0, 2, 0, -1, clRed);
    const auto& words = memobench::Vocabulary();
    for (int i = 0; i < 10; ++i)
      memo->Keywords()->AddKeyWord(UnicodeString(words[static_cast<std::size_t>(i * 37)]),
                                   TWordOptions{woWholeWordsOnly}, qfsBold, 1, 0, -1, 0x008000);
    gutter->SetQuendaMemoU(memo);
    form->Show();
    memo->SetFocus();
    memo->setTextContent(UnicodeString(memobench::Text(lines).c_str()));
    if (settle) Settle();
  }
  ~TPaintWindow() { form->Free(); }

  // Processes messages until none is waiting and nothing is left to paint.
  void Settle() {
    do Application->ProcessMessages();
    while (GetQueueStatus(QS_ALLINPUT) != 0);
  }
  // Processes messages until the background slices have formatted the text (the guard only stops
  // a hang).
  void SettleFormatting() {
    for (int i = 0; i < 600000 && memo->getFormatCompleted() < 100; ++i) {
      Application->ProcessMessages();
      if (memo->getFormatCompleted() < 100) Sleep(0);
    }
  }
};

double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

// The text on the clipboard as Unicode text.
void PutOnClipboard(HWND owner, const std::u16string& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* units = static_cast<char16_t*>(GlobalLock(memory));
  std::copy(text.begin(), text.end(), units);
  units[text.size()] = 0;
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// A block folded and opened again in the middle of 100,000 lines, on screen, each to the end of
// its paint.
void ReportFolding(TqdUpdateMode mode) {
  TPaintWindow w(100000, mode);
  w.SettleFormatting();
  const int first = 50000;
  w.memo->MakeCollapsibleBlock(first, first + 10);
  w.memo->setTopLine(first - 10);
  w.Settle();
  std::vector<double> fold, open;
  for (int i = 0; i < 15; ++i) {
    LARGE_INTEGER start = Now();
    w.memo->CollapseBlock(first, 1);
    UpdateWindow(w.memo->Handle());
    fold.push_back(Milliseconds(start, Now()));
    w.Settle();
    start = Now();
    w.memo->ExpandBlock(first, 1);
    UpdateWindow(w.memo->Handle());
    open.push_back(Milliseconds(start, Now()));
    w.Settle();
  }
  std::printf("fold a block of 11 at 100,000 lines (%s): median %.2f ms; open it: median %.2f ms\n",
              mode == umImmediate ? "umImmediate" : "umBackground", Median(fold), Median(open));
}

// 100,000 lines pasted into the middle of 1,000 in the background mode: to the end of the paste's
// paint, and until the slices have formatted the rest.
void ReportPaste(bool wrap) {
  const std::u16string& text = memobench::Text(100000);
  std::vector<double> paint, whole;
  for (int run = 0; run < 5; ++run) {
    TPaintWindow w(1000, umBackground);
    w.memo->SetWordWrapR(wrap);
    w.SettleFormatting();
    w.memo->setSelStart(w.memo->Paragraphs()->ParStartPos(20));
    w.Settle();
    PutOnClipboard(w.memo->Handle(), text);
    const LARGE_INTEGER start = Now();
    w.memo->PasteFromClipboard();
    UpdateWindow(w.memo->Handle());
    paint.push_back(Milliseconds(start, Now()));
    w.SettleFormatting();
    whole.push_back(Milliseconds(start, Now()));
    if (run == 0)
      std::printf("paste: %d paragraphs after it, %d%% formatted\n", w.memo->ParCount(), w.memo->getFormatCompleted());
  }
  std::printf(
      "Ctrl+V of 100,000 lines into 1,000 (umBackground, word wrap %s): median %.1f ms to its paint, %.1f ms "
      "until formatted\n",
      wrap ? "on" : "off", Median(paint), Median(whole));
}

// Right after a load of 100,000 lines (the slices not yet run), Ctrl+End and then a typed
// character, each to the end of its paint, with and without start/stop keys.
void ReportCtrlEndAfterALoad(bool startStopKeys) {
  std::vector<double> end, typed;
  for (int run = 0; run < 5; ++run) {
    TPaintWindow w(100000, umBackground, startStopKeys, false);
    LARGE_INTEGER start = Now();
    std::uint16_t key = qvkEnd;
    w.memo->Input()->KeyDown(key, qksCtrl);
    UpdateWindow(w.memo->Handle());
    end.push_back(Milliseconds(start, Now()));
    start = Now();
    SendMessageW(w.memo->Handle(), WM_CHAR, L'x', 1);
    UpdateWindow(w.memo->Handle());
    typed.push_back(Milliseconds(start, Now()));
    w.SettleFormatting();
  }
  std::printf("Ctrl+End right after a load of 100,000 lines%s: median %.1f ms; the next character: median %.1f ms\n",
              startStopKeys ? " with start/stop keys" : "", Median(end), Median(typed));
}

// ---- Real input -------------------------------------------------------------------------------

// Messages processed until done() holds (the guard only stops a hang), then the memo painted: the
// milliseconds from start to the end of that paint.
template <class Done>
double UntilPainted(TPaintWindow& w, LARGE_INTEGER start, Done done) {
  for (int i = 0; i < 2000000 && !done(); ++i) {
    Application->ProcessMessages();
    if (!done()) Sleep(0);
  }
  if (!done()) std::printf("  (the input was not handled)\n");
  UpdateWindow(w.memo->Handle());
  GdiFlush();
  return Milliseconds(start, Now());
}

// The window in front with the memo focused, so that real keys reach it.
void Focus(TPaintWindow& w) {
  SetForegroundWindow(w.form->Handle());
  w.memo->SetFocus();
  w.Settle();
}

// The text loaded through the stream, as a file of 16-bit characters brings it.
void LoadThroughTheStream(TQuendaMemoU* memo, const std::u16string& text) {
  TMemoryStream stream;
  stream.Write(text.data(), static_cast<int>(text.size() * sizeof(char16_t)));
  stream.Seek(0, soBeginning);
  memo->LoadFromStream(&stream);
}

// A memo of the default background mode and word wrap with "/*" "*/" as start/stop keys, the
// commented text of that many lines loaded through the stream and formatted by the slices; then,
// by real keys, the caret to the text's end (Ctrl+End) or into its middle, and two characters typed
// there, each to the end of its paint.
void ReportFirstKeyAfterAStreamLoad(int lines) {
  for (bool middle : {false, true}) {
    std::vector<double> first, next;
    for (int run = 0; run < 5; ++run) {
      TPaintWindow w(0, umBackground);
      w.memo->SetWordWrapR(true);
      w.memo->StartStopKeys()->AddStartStopKey(UnicodeString(u"/*"), UnicodeString(u"*/"), TWordOptions{}, qfsItalic, 3,
                                               0, -1, clGray, false);
      Focus(w);
      LoadThroughTheStream(w.memo, memobench::CommentedText(lines));
      w.Settle();
      if (middle) {
        w.memo->setSelStart(w.memo->Paragraphs()->ParStartPos(lines / 2) + 5);
        w.memo->ScrollInView();
      } else {
        SendChord({VK_CONTROL}, VK_END);
        UntilPainted(w, Now(), [&] { return w.memo->getSelStart() == w.memo->CharCount(); });
      }
      w.SettleFormatting();
      w.Settle();
      for (std::vector<double>* times : {&first, &next}) {
        const int count = w.memo->CharCount();
        const LARGE_INTEGER start = Now();
        SendChar(L'x');
        times->push_back(UntilPainted(w, start, [&] { return w.memo->CharCount() > count; }));
        w.Settle();
      }
    }
    std::printf(
        "the first key after a stream load of %d lines with comments (umBackground, word wrap on), %s: median %.1f ms "
        "(runs %.1f .. %.1f); the next key: median %.1f ms\n",
        lines, middle ? "in its middle" : "at its end after Ctrl+End", Median(first),
        *std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()), Median(next));
  }
}

// That many lines on the clipboard, pasted by Ctrl+V into a memo of 1,000 (the default background
// mode, word wrap and scroll time), then undone by Ctrl+Z and redone by Ctrl+Shift+Z, the paste and
// the redo each to the end of its paint.
void ReportKeyboardPaste(int lines) {
  const std::u16string& text = memobench::Text(lines);
  std::vector<double> paste, redo;
  for (int run = 0; run < 5; ++run) {
    TPaintWindow w(1000, umBackground);
    w.memo->SetWordWrapR(true);
    w.SettleFormatting();
    w.memo->setSelStart(w.memo->Paragraphs()->ParStartPos(20));
    Focus(w);
    PutOnClipboard(w.memo->Handle(), text);
    const int before = w.memo->ParCount();
    LARGE_INTEGER start = Now();
    SendChord({VK_CONTROL}, 'V');
    paste.push_back(UntilPainted(w, start, [&] { return w.memo->ParCount() > before; }));
    w.SettleFormatting();
    w.Settle();
    SendChord({VK_CONTROL}, 'Z');
    UntilPainted(w, Now(), [&] { return w.memo->ParCount() == before; });
    w.SettleFormatting();
    w.Settle();
    start = Now();
    SendChord({VK_CONTROL, VK_SHIFT}, 'Z');
    redo.push_back(UntilPainted(w, start, [&] { return w.memo->ParCount() > before; }));
    w.SettleFormatting();
  }
  std::printf(
      "Ctrl+V of %d lines into 1,000 (umBackground, word wrap on, ScrollTime 300): median %.1f ms (runs %.1f .. %.1f); "
      "Ctrl+Shift+Z redoing it: median %.1f ms (runs %.1f .. %.1f)\n",
      lines, Median(paste), *std::min_element(paste.begin(), paste.end()),
      *std::max_element(paste.begin(), paste.end()), Median(redo), *std::min_element(redo.begin(), redo.end()),
      *std::max_element(redo.begin(), redo.end()));
}

// Keystroke to paint at a text length: the caret in the middle of the text on a line shown mid-screen.
void ReportKeystroke(int lines) {
  TPaintWindow w(lines);
  w.memo->setSelStart(w.memo->Paragraphs()->ParStartPos(lines / 2) + 10);
  w.memo->ScrollInView();
  w.Settle();
  std::vector<double> times;
  for (int i = 0; i < 300; ++i) {
    const LARGE_INTEGER start = Now();
    PostMessageW(w.memo->Handle(), WM_CHAR, i % 2 ? L'a' : L'в', 1);
    w.Settle();
    times.push_back(Milliseconds(start, Now()));
  }
  std::printf("keystroke to paint at %6d lines: median %.2f ms, 99th percentile %.2f ms (goals 3 and 10)\n", lines,
              Percentile(times, 0.5), Percentile(times, 0.99));
}

// A full repaint of the screenful (memo and gutter) with a three-line selection against the same
// lines drawn with one ExtTextOutW each on the memo's window.
void ReportFullRepaint() {
  TPaintWindow w(10000);
  w.memo->setTopLine(100);
  const int first = w.memo->getTopLine();
  w.memo->Select(w.memo->Paragraphs()->ParStartPos(first + 10) + 5, w.memo->Paragraphs()->ParStartPos(first + 13) + 20);
  w.Settle();
  const int visible = w.memo->VisibleLines();
  std::vector<double> ours, memoAlone, baseline;
  int drawn = 0;
  for (int run = 0; run < 60; ++run) {
    LARGE_INTEGER start = Now();
    RedrawWindow(w.form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    ours.push_back(Milliseconds(start, Now()));
    drawn = w.memo->Painter()->LinesDrawn();
    start = Now();
    RedrawWindow(w.memo->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GdiFlush();
    memoAlone.push_back(Milliseconds(start, Now()));
    start = Now();
    HDC dc = GetDC(w.memo->Handle());
    HGDIOBJ old = SelectObject(dc, w.memo->Font()->Handle());
    const int height = w.memo->LineHeight();
    const int width = w.memo->ClientWidth();
    for (int i = 0; i < visible; ++i) {
      const UnicodeString text = w.memo->getLineString(first + i);
      const RECT r{0, i * height, width, (i + 1) * height};
      ExtTextOutW(dc, 0, r.top, ETO_OPAQUE, &r, reinterpret_cast<const wchar_t*>(text.c_str()),
                  static_cast<UINT>(text.Length()), nullptr);
    }
    SelectObject(dc, old);
    ReleaseDC(w.memo->Handle(), dc);
    GdiFlush();
    baseline.push_back(Milliseconds(start, Now()));
  }
  const double a = Percentile(ours, 0.5), b = Percentile(baseline, 0.5);
  std::printf("BM_FullRepaint_ours/%d        %8.3f ms (median of %zu; %d memo lines drawn; goal 8 ms)\n", visible, a,
              ours.size(), drawn);
  std::printf("  of which the memo alone      %8.3f ms\n", Percentile(memoAlone, 0.5));
  std::printf("BM_FullRepaint_exttextout/%d  %8.3f ms (one ExtTextOutW a line)\n", visible, b);
  std::printf("ratio ours / exttextout: %.2f, the memo alone %.2f (goal at most 3)\n", b > 0 ? a / b : 0.0,
              b > 0 ? Percentile(memoAlone, 0.5) / b : 0.0);
}

// Display lines painted by scrolls of one line and of a page (WM_VSCROLL, then the paint).
void ReportScrollLines() {
  TPaintWindow w(10000);
  w.memo->setTopLine(100);
  w.Settle();
  const int visible = w.memo->VisibleLines();
  for (const auto& [code, name] : {std::pair{SB_LINEDOWN, "one line down"}, std::pair{SB_LINEUP, "one line up"},
                                   std::pair{SB_PAGEDOWN, "a page down"}, std::pair{SB_PAGEUP, "a page up"}}) {
    int most = 0;
    for (int i = 0; i < 20; ++i) {
      SendMessageW(w.memo->Handle(), WM_VSCROLL, static_cast<WPARAM>(code), 0);
      UpdateWindow(w.memo->Handle());
      most = std::max(most, w.memo->Painter()->LinesDrawn());
      w.Settle();
    }
    std::printf("scroll %-14s paints at most %2d lines (visible %d; goal %d)\n", name, most, visible,
                code == SB_LINEDOWN || code == SB_LINEUP ? 2 : visible + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QdStartMemoUnit();
  const char* part = argc > 1 ? argv[1] : nullptr;
  auto runs = [part](const char* name) { return !part || std::strcmp(part, name) == 0; };
  if (runs("keystroke"))
    for (int lines : {1000, 10000, 100000}) ReportKeystroke(lines);
  if (runs("repaint")) ReportFullRepaint();
  if (runs("scroll")) ReportScrollLines();
  if (runs("fold")) {
    ReportFolding(umImmediate);
    ReportFolding(umBackground);
  }
  if (runs("paste")) {
    ReportPaste(false);
    ReportPaste(true);
  }
  if (runs("ctrlend")) {
    ReportCtrlEndAfterALoad(true);
    ReportCtrlEndAfterALoad(false);
  }
  if (runs("streamkey"))
    for (int lines : {20000, 100000}) ReportFirstKeyAfterAStreamLoad(lines);
  if (runs("keypaste"))
    for (int lines : {20000, 100000}) ReportKeyboardPaste(lines);
  return 0;
}
