// Timed report (not a test): the drawing toolbox's text work-alike and colour routines against the
// platform's, each the best of 25 runs with the ratio ours / platform (TimedReport.h).
//   BM_DrawTextCalc_<impl>/single   1,000 captions measured (DT_CALCRECT | DT_SINGLELINE)
//   BM_DrawTextCalc_<impl>/wrapped  1,000 paragraphs measured in 150 pixels (DT_CALCRECT | DT_WORDBREAK)
//   BM_DrawText_<impl>/single       1,000 captions drawn centred in their cells
//   impl: ours (KWODrawTextW with the work-alike forced), gdi (DrawTextW)
//   BM_RgbHls_<impl>                2^20 colours to HLS and back; impl: ours (KWORGBtoHLS,
//                                   KWOHLStoRGB), shlwapi (ColorRGBToHLS, ColorHLSToRGB)
//   wine build/windows/tests/components/graphics/kwo_graph_utils_report.exe
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOWideTextWindows.h"
#include "tests/classlib/visual/TimedReport.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A 32-bit bitmap with Tahoma 11 selected into its (locked) canvas's context.
struct TSurface {
  TSurface() {
    bitmap.SetPixelFormat(pf32bit);
    // Exactly the grid that the drawing run fills: 4 cells of 160 pixels across and 24 of 20 down.
    bitmap.SetSize(640, 480);
    bitmap.Canvas()->Lock();
    dc = bitmap.Canvas()->Handle();
    // Zeroed first, so every field but the height and face name asks for the default.
    LOGFONTW logFont{};
    logFont.lfHeight = -11;
    wcscpy(logFont.lfFaceName, L"Tahoma");
    font = CreateFontIndirectW(&logFont);
    // The earlier font is kept because a font must be out of the context before it is deleted; the
    // destructor puts it back first.
    oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  // The body runs before the members are destroyed, so the bitmap and its context still exist
  // while the font is taken out and the lock released.
  ~TSurface() {
    SelectObject(dc, oldFont);
    DeleteObject(font);
    bitmap.Canvas()->Unlock();
  }
  TBitmap bitmap;
  HDC dc;
  HFONT font;
  HGDIOBJ oldFont;
};

// The texts depend on the index alone, so each run measures the same work. Index 1 gives "Channel
// 1: 1.037 В", index 8 "&Settings 8: 8.296 В"; the latter makes the routines handle a prefix
// character.
std::vector<std::wstring> Captions() {
  static const wchar_t* const kWords[] = {L"Канал", L"Channel", L"Диапазон",  L"Range",     L"Частота",
                                          L"AC",    L"DC",      L"Frequency", L"&Settings", L"Напряжение"};
  std::vector<std::wstring> captions;
  for (int i = 0; i < 1000; ++i) {
    wchar_t value[32];
    std::swprintf(value, 32, L" %d: %d.%03d", i % 32, i % 10, (i * 37) % 1000);
    captions.push_back(kWords[i % 10] + std::wstring(value) + (i % 3 ? L" В" : L" Hz"));
  }
  return captions;
}

// Paragraphs have 8 to 20 words, by i % 13. Stepping by 3 through 16 entries visits every entry
// before one repeats: index 0 starts "the каждый by reports of frequency", mixing both alphabets
// in a line.
std::vector<std::wstring> Paragraphs() {
  static const wchar_t* const kWords[] = {L"the", L"module", L"measures", L"каждый",   L"канал",   L"block",
                                          L"by",  L"block",  L"and",      L"reports",  L"среднее", L"value",
                                          L"of",  L"signal", L"with",     L"frequency"};
  std::vector<std::wstring> paragraphs;
  for (int i = 0; i < 1000; ++i) {
    std::wstring text;
    const int words = 8 + i % 13;
    for (int w = 0; w < words; ++w) text += std::wstring(w ? L" " : L"") + kWords[(i * 7 + w * 3) % 16];
    paragraphs.push_back(text);
  }
  return paragraphs;
}

}  // namespace

int main() {
  TSurface surface;
  const HDC dc = surface.dc;
  const std::vector<std::wstring> captions = Captions(), paragraphs = Paragraphs();

  // Returns the job to be timed rather than running it. The job holds the texts by reference, so
  // the vectors in main must outlive it; the context and options are copied.
  const auto measure = [dc](const std::vector<std::wstring>& texts, UINT flags, int width, bool ours) {
    return [&texts, dc, flags, width, ours] {
      for (const std::wstring& text : texts) {
        // Needed afresh for each text: DT_CALCRECT writes the measured size back, and a reused
        // rectangle would give the next paragraph another wrapping width.
        TRect rect(0, 0, width, 0);
        if (ours)
          KWODrawTextW(dc, text.c_str(), static_cast<int>(text.size()), rect, flags | kKWODTWorkAlike);
        else
          DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<RECT*>(&rect), flags);
      }
    };
  };
  // Width 0 serves here because a single line is not wrapped; the paragraphs below need the real
  // 150.
  CompareTimes("DrawTextCalc", "gdi", "/single", measure(captions, DT_CALCRECT | DT_SINGLELINE, 0, true),
          measure(captions, DT_CALCRECT | DT_SINGLELINE, 0, false));
  CompareTimes("DrawTextCalc", "gdi", "/wrapped", measure(paragraphs, DT_CALCRECT | DT_WORDBREAK, 150, true),
          measure(paragraphs, DT_CALCRECT | DT_WORDBREAK, 150, false));

  const auto draw = [dc, &captions](bool ours) {
    return [&captions, dc, ours] {
      for (std::size_t i = 0; i < captions.size(); ++i) {
        // Index 5 lands at (160, 20) and index 95 in the last cell, (480, 460); index 96 starts
        // again at (0, 0). Later captions are drawn over earlier ones, and no cell leaves the
        // bitmap.
        const int x = static_cast<int>(i % 4) * 160, y = static_cast<int>(i / 4 % 24) * 20;
        TRect rect(x, y, x + 160, y + 20);
        const std::wstring& text = captions[i];
        const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (ours)
          KWODrawTextW(dc, text.c_str(), static_cast<int>(text.size()), rect, flags | kKWODTWorkAlike);
        else
          DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<RECT*>(&rect), flags);
      }
    };
  };
  CompareTimes("DrawText", "gdi", "/single", draw(true), draw(false));

  std::vector<TColor> colours;
  // The 20 bits of i are shared out: the low six give red and the next six green, both in steps of
  // 4, and the top eight give blue. For i = 4161 that is (4, 4, 1). No colour occurs twice, and
  // the list is built before timing starts.
  for (int i = 0; i < 1 << 20; ++i)
    colours.push_back(KWOGetColor(static_cast<std::uint8_t>((i & 0x3F) << 2),
                                  static_cast<std::uint8_t>((i >> 6 & 0x3F) << 2), static_cast<std::uint8_t>(i >> 12)));
  // Each run adds its sum to this volatile, so the compiler cannot drop the conversions as unused.
  // It is touched once a run, which keeps its cost out of the loops.
  volatile std::uint32_t sink = 0;
  CompareTimes("RgbHls", "shlwapi", "",
      [&] {
        std::uint32_t sum = 0;
        for (const TColor c : colours) sum += static_cast<std::uint32_t>(KWOHLStoRGB(KWORGBtoHLS(c)));
        sink = sink + sum;
      },
      [&] {
        // The same list and the same unsigned sum as in the other job, so that the two differ only
        // in the conversions.
        std::uint32_t sum = 0;
        for (const TColor c : colours) {
          WORD h, l, s;
          ColorRGBToHLS(static_cast<COLORREF>(c), &h, &l, &s);
          sum += ColorHLSToRGB(h, l, s);
        }
        sink = sink + sum;
      });
  // The ratios do not affect the exit code.
  return 0;
}
