// Timed report (not a test) of the memo's painting on a shown window, in Tahoma, with the program's
// keywords and a gutter: keystroke to paint (a posted WM_CHAR to the end of the paint that shows
// it; goals: median 3 ms, 99th percentile 10 ms, no growth from 1k to 100k lines), a full repaint
// of a screenful with a selection against one ExtTextOutW per line on the same window (goals 8 ms
// and 3x, printed as BM_FullRepaint_ours / BM_FullRepaint_exttextout), and the display lines
// painted by a scroll of one line (goal at most 2) and of a page (goal the visible lines + 1).
//   wine build/windows/tests/components/memo/components_memo_paint_report.exe
#include "classlib/visual/Forms.h"
#include "components/memo/QuendaGutterU.h"
#include "components/memo/QuendaMemoU.h"
#include "components/memo/QuendaMemoUnitWindows.h"
#include "tests/components/memo/MemoBenchText.h"

#include <algorithm>
#include <cstdio>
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

  explicit TPaintWindow(int lines) {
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
    memo->SetUpdateMode(umImmediate);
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
    Settle();
  }
  ~TPaintWindow() { form->Free(); }

  // Processes messages until none is waiting and nothing is left to paint.
  void Settle() {
    do Application->ProcessMessages();
    while (GetQueueStatus(QS_ALLINPUT) != 0);
  }
};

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

int main() {
  QdStartMemoUnit();
  for (int lines : {1000, 10000, 100000}) ReportKeystroke(lines);
  ReportFullRepaint();
  ReportScrollLines();
  return 0;
}
