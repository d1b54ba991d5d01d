// Timed report (not a test): drawing through the canvas against the same GDI calls made directly.
// 10,000 short texts and 10,000 filled rectangles on a 32-bit bitmap, each the best of several
// runs; the ratio ours / gdi is the canvas's overhead.
//   wine build/windows/tests/classlib/visual/classlib_visual_canvas_report.exe
#include "GraphicsTestUtil.h"
#include "TimedReport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 10000;

void Compare(const char* name, const std::function<void()>& ours, const std::function<void()>& gdi) {
  CompareTimes(name, "gdi", "", ours, gdi);
}

}  // namespace

int main() {
  TBitmap bitmap;
  MakeSurface(bitmap, 400, 300);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetName("Tahoma");
  canvas->Font()->SetColor(clNavy);
  canvas->Brush()->SetColor(clInfoBk);
  HDC dc = canvas->Handle();

  std::vector<UnicodeString> wide;
  std::vector<AnsiString> ansi;
  for (int i = 0; i < 100; ++i) {
    ansi.push_back(Format("%d.%02d V", i, (i * 37) % 100));
    wide.push_back(UnicodeString(ansi.back()));
  }
  auto at = [](int i) { return TPoint((i * 37) % 340, (i * 13) % 280); };

  // The direct calls draw with the canvas's own objects, selected once, as the canvas leaves them.
  canvas->TextOut(0, 0, wide[0]);
  canvas->FillRect(TRect(0, 0, 1, 1));
  HBRUSH brush = canvas->Brush()->Handle();

  const auto textGdi = [&] {
    for (int i = 0; i < kCount; ++i) {
      const UnicodeString& s = wide[i % 100];
      ExtTextOutW(dc, at(i).x, at(i).y, 0, nullptr, s.c_bstr(), static_cast<UINT>(s.Length()), nullptr);
    }
  };
  Compare("CanvasText", [&] { for (int i = 0; i < kCount; ++i) canvas->TextOut(at(i).x, at(i).y, wide[i % 100]); },
          textGdi);
  Compare("CanvasAnsiText",
          [&] { for (int i = 0; i < kCount; ++i) canvas->TextOut(at(i).x, at(i).y, ansi[i % 100]); }, textGdi);
  Compare("CanvasFillRect", [&] { for (int i = 0; i < kCount; ++i) canvas->FillRect(Bounds(at(i).x, at(i).y, 40, 12)); },
          [&] {
            for (int i = 0; i < kCount; ++i) {
              const RECT r{at(i).x, at(i).y, at(i).x + 40, at(i).y + 12};
              FillRect(dc, &r, brush);
            }
          });

  // Two brush colours in turn: the canvas finds the shared handle of each description.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  Compare(
      "CanvasFillRectTwoColours",
      [&] {
        for (int i = 0; i < kCount; ++i) {
          canvas->Brush()->SetColor(i % 2 ? clRed : clBlue);
          canvas->FillRect(Bounds(at(i).x, at(i).y, 40, 12));
        }
      },
      [&] {
        for (int i = 0; i < kCount; ++i) {
          const RECT r{at(i).x, at(i).y, at(i).x + 40, at(i).y + 12};
          SelectObject(dc, i % 2 ? red : blue);
          SetBkColor(dc, i % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
          FillRect(dc, &r, i % 2 ? red : blue);
        }
      });
  canvas->Refresh();
  DeleteObject(red);
  DeleteObject(blue);
  return 0;
}
