// Timed report (not a test): the benchmark's 100,000 generated lines loaded and formatted at 600
// pixels with the GDI measure and Tahoma, keywords off and on, goal at most 0.2 s per MB; and a
// form holding a memo as the program places it (read-only, StaticFormat, umImmediate, keywords)
// with 2,000 lines, read, formatted and shown, goal at most 50 ms.
//   wine build/windows/tests/components/memo/components_memo_format_report.exe
#include "classlib/core/Streaming.h"
#include "classlib/visual/Forms.h"
#include "components/memo/FontMetricsWindows.h"
#include "components/memo/ParagraphFormat.h"
#include "components/memo/QuendaMemoU.h"
#include "components/memo/QuendaMemoUnitWindows.h"
#include "tests/components/memo/MemoBenchText.h"
#include "tests/components/memo/MemoTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// The form text of a page holding one memo as the program places it, its lines from the
// benchmark's text and ten of its words as keywords.
std::string ProgramsPage(int lines) {
  std::string text =
      "object Page: TForm\r\n  Left = 40\r\n  Top = 40\r\n  Width = 640\r\n  Height = 480\r\n"
      "  object Memo: TQuendaMemoU\r\n    Left = 8\r\n    Top = 8\r\n    Width = 600\r\n    Height = 420\r\n"
      "    ReadOnly = True\r\n    StaticFormat = True\r\n    UpdateMode = umImmediate\r\n"
      "    Keywords.Strings = (\r\n";
  const auto& words = memobench::Vocabulary();
  for (int i = 0; i < 10; ++i)
    text += "      '" + Utf16ToUtf8(words[static_cast<std::size_t>(i * 37)]) + "' 130 3 1 0 -1 33023 0 0 0" +
            (i == 9 ? ")\r\n" : "\r\n");
  text += "    Lines.Strings = (";
  const std::u16string& body = memobench::Text(lines);
  std::size_t from = 0;
  while (from <= body.size()) {
    std::size_t to = body.find(u"\r\n", from);
    if (to == std::u16string::npos) to = body.size();
    text += "\r\n      '" + Utf16ToUtf8(std::u16string_view(body).substr(from, to - from)) + "'";
    from = to + 2;
  }
  return text + ")\r\n  end\r\nend\r\n";
}

// Best of five: the page read from its form text and shown (the form's own window included), and
// for comparison the same form shown empty.
void ReportProgramsPage() {
  QdStartMemoUnit();
  const int lines = 2000;
  const std::string text = ProgramsPage(lines);
  double best = 1e9, empty = 1e9;
  for (int run = 0; run < 5; ++run) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    auto* form = new TForm(nullptr);
    ReadComponentText(text, form);
    form->Show();
    form->Update();
    QueryPerformanceCounter(&end);
    best = std::min(best, Seconds(start, end));
    auto* memo = static_cast<TQuendaMemoU*>(form->FindComponent("Memo"));
    if (run == 0)
      std::printf("the program's page: %d paragraphs, %d lines, %d%% formatted\n", memo->ParCount(),
                  memo->getTotalLineCount(), memo->getFormatCompleted());
    form->Free();
    QueryPerformanceCounter(&start);
    form = new TForm(nullptr);
    form->SetBounds(40, 40, 640, 480);
    form->Show();
    form->Update();
    QueryPerformanceCounter(&end);
    empty = std::min(empty, Seconds(start, end));
    form->Free();
    Application->ProcessMessages();
  }
  std::printf(
      "a form with a memo of %d lines read, formatted and shown: %.1f ms (goal 50; the form shown empty: "
      "%.1f ms)\n",
      lines, best * 1000, empty * 1000);
}

}  // namespace

int main() {
  ReportProgramsPage();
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
