// Timed report (not a test): the benchmark's 100,000 generated lines loaded and formatted at 600
// pixels with the GDI measure and Tahoma, keywords off and on; goal at most 0.2 s per MB.
//   wine build/windows/tests/components/memo/components_memo_format_report.exe
#include "components/memo/FontMetricsWindows.h"
#include "components/memo/ParagraphFormat.h"
#include "tests/components/memo/MemoBenchText.h"
#include "tests/components/memo/MemoTestSupport.h"

#include <algorithm>
#include <cstdio>

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int main() {
  const int lines = 100000;
  const double mb = memobench::Megabytes(lines);
  const std::u16string& text = memobench::Text(lines);
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -13;
  lstrcpyW(lf.lfFaceName, L"Tahoma");
  for (bool keywords : {false, true}) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      TqdGdiMetrics metrics(dc, lf, lf);
      TQuendaMemoCore memo;
      memo.SetMeasure(&metrics);
      memo.UpdateFontMeasures();
      memo.SetClientWidth(600);
      if (keywords) {
        const auto& words = memobench::Vocabulary();
        for (int i = 0; i < 50; ++i)
          memo.Keywords()->AddKeyWord(UnicodeString(words[static_cast<std::size_t>(i * 37)]),
                                      TWordOptions{woWholeWordsOnly}, qfsBold, 1, 0, -1, 0x008000);
      }
      LARGE_INTEGER start, end;
      QueryPerformanceCounter(&start);
      LoadText(memo, text);
      FormatParsP(&memo, 0, memo.ParCount() - 1, true);
      QueryPerformanceCounter(&end);
      best = std::min(best, Seconds(start, end));
      if (run == 0)
        std::printf("%d paragraphs, %d lines, widest %d pixels\n", memo.ParCount(), memo.Paragraphs()->LineCount(),
                    memo.WidestWidth());
    }
    std::printf("load and format with GDI and Tahoma%s: %.3f s for %.2f MB, %.3f s per MB (goal 0.2)\n",
                keywords ? ", 50 keywords" : "", best, mb, best / mb);
  }
  DeleteDC(dc);
  return 0;
}
