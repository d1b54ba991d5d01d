// The GDI text measure under Wine: each style's font measures as GetTextExtentPoint32W does with
// that font, and the memo core takes its measures from it.
#include "components/memo/FontMetricsWindows.h"
#include "components/memo/QuendaMemoCore.h"

#include <gtest/gtest.h>

namespace {

LOGFONTW Tahoma(int height) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lstrcpyW(lf.lfFaceName, L"Tahoma");
  return lf;
}

int Direct(HDC dc, LOGFONTW lf, const wchar_t* text) {
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  return size.cx;
}

}  // namespace

TEST(TqdGdiMetrics, AgreesWithGetTextExtentPoint32) {
  HDC dc = CreateCompatibleDC(nullptr);
  const LOGFONTW font = Tahoma(-13);
  const LOGFONTW alt = Tahoma(-20);
  {
    TqdGdiMetrics metrics(dc, font, alt);
    const char16_t* text = u"НОРМА and !!! ОШИБКА !!!";
    const int n = 24;
    struct Case {
      TQuendaFontStyles style;
      LONG weight;
      BYTE italic;
      LONG height;
    };
    for (const Case& c :
         {Case{0, FW_NORMAL, FALSE, -13}, Case{qfsBold, FW_BOLD, FALSE, -13},
          Case{qfsItalic | qfsUnderline, FW_NORMAL, TRUE, -13}, Case{qfsAltFont, FW_NORMAL, FALSE, -20}}) {
      metrics.SelectStyle(c.style);
      int width = 0;
      ASSERT_TRUE(metrics.TextExtent(text, n, width));
      LOGFONTW lf = Tahoma(c.height);
      lf.lfWeight = c.weight;
      lf.lfItalic = c.italic;
      lf.lfUnderline = (c.style & qfsUnderline) ? TRUE : FALSE;
      EXPECT_EQ(width, Direct(dc, lf, reinterpret_cast<const wchar_t*>(text))) << int(c.style);
    }
    metrics.SelectStyle(0);
    const TqdTextMetrics m = metrics.TextMetrics();
    EXPECT_GT(m.Height, 0);
    EXPECT_GT(m.MaxCharWidth, 0);
    // The memo core's measures: the width of a blank, the chunk from the widest character.
    TQuendaMemoCore memo;
    memo.SetMeasure(&metrics);
    memo.UpdateFontMeasures();
    EXPECT_EQ(memo.AveCharWidth(), Direct(dc, font, L" "));
    EXPECT_EQ(memo.MeasureChunk(), 16384 / m.MaxCharWidth);
  }
  DeleteDC(dc);
}
