// Timed report (not a test): a form of 500 controls (StandInForm.h) made and first painted, then
// painted again after invalidating it, then freed; each the best of several runs. It also makes
// and frees the form 100 times and prints the process's window and GDI object counts before and
// after.
//   wine build/windows/tests/classlib/visual/classlib_visual_controls_report.exe
#include "ControlsTestUtil.h"
#include "StandInForm.h"

#include <algorithm>
#include <cstdio>

namespace {

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1e3 / double(frequency.QuadPart);
}

// Handles messages until none is left (painting included).
void Settle() {
  Application->ProcessMessages();
  GdiFlush();
}

}  // namespace

int main() {
  constexpr int kRuns = 15;
  Application->Initialize();
  // Once for the window classes, fonts and code paths.
  {
    TForm* form = standin::MakeForm();
    form->Show();
    Settle();
    form->Free();
    Settle();
  }
  double bestCreate = 1e9, bestRepaint = 1e9, bestFree = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double t0 = Now();
    TForm* form = standin::MakeForm();
    form->Show();
    UpdateWindow(form->Handle());
    Settle();
    const double t1 = Now();
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    const double t2 = Now();
    form->Free();
    Settle();
    const double t3 = Now();
    bestCreate = std::min(bestCreate, t1 - t0);
    bestRepaint = std::min(bestRepaint, t2 - t1);
    bestFree = std::min(bestFree, t3 - t2);
  }
  double bestObjects = 1e9, bestWindows = 1e9, bestShow = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double t0 = Now();
    TForm* form = standin::MakeForm();
    const double t1 = Now();
    form->HandleNeeded();
    const double t2 = Now();
    form->Show();
    UpdateWindow(form->Handle());
    Settle();
    const double t3 = Now();
    form->Free();
    Settle();
    bestObjects = std::min(bestObjects, t1 - t0);
    bestWindows = std::min(bestWindows, t2 - t1);
    bestShow = std::min(bestShow, t3 - t2);
  }
  std::printf("  (objects %.2f ms, windows %.2f ms, shown and painted %.2f ms)\n", bestObjects, bestWindows, bestShow);
  std::printf("500 controls (350 windows), best of %d runs:\n", kRuns);
  std::printf("  made, shown and first painted  %8.2f ms\n", bestCreate);
  std::printf("  painted again after Invalidate %8.2f ms\n", bestRepaint);
  std::printf("  freed                          %8.2f ms\n", bestFree);

  const int windowsBefore = CountThreadWindows(), gdiBefore = CountGdiObjects();
  const double start = Now();
  for (int i = 0; i < 100; ++i) {
    TForm* form = standin::MakeForm();
    form->Show();
    Settle();
    form->Free();
    Settle();
  }
  std::printf("100 forms made, painted and freed in %.0f ms: windows %d -> %d, GDI objects %d -> %d\n", Now() - start,
              windowsBefore, CountThreadWindows(), gdiBefore, CountGdiObjects());
  return 0;
}
