// Timed report (not a test): a form of 500 controls (StandInForm.h) made and first painted, then
// painted again after invalidating it, then freed; each the best of several runs, beside the same
// windows made and painted with the system's calls alone. It also makes and frees the form 100
// times and prints the process's window and GDI object counts before and after.
//   wine build/windows/tests/classlib/visual/classlib_visual_controls_report.exe
#include "ControlsTestUtil.h"
#include "StandInForm.h"

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds: ticks times 1000 over ticks per second. Only differences between two calls mean
// anything.
double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) * 1e3 / double(frequency.QuadPart);
}

// Handles messages until none is left (painting included).
void Settle() {
  // The flush belongs to the measured time: without it, drawing still in GDI's batch would be
  // charged to the next phase.
  Application->ProcessMessages();
  GdiFlush();
}

// The same form made with the system's calls alone: the windows, and painting that draws what
// the stand-ins draw (the font and brushes made once).
struct RawForm {
  // Kinds start at 1 because a window's user data is 0 until it is set. Zero therefore means the
  // top window, or a child still being created.
  enum Kind { kPanel = 1, kEdit, kCombo, kCheck };
  static HFONT font() {
    // Made on first use and kept until the process ends, so painting never pays for it after the
    // first run.
    static const HFONT f = CreateFontW(-11, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
    return f;
  }
  static LRESULT CALLBACK proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto kind = static_cast<Kind>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The children skip erasing because their WM_PAINT fills the whole client area. The top window
    // has kind 0 and is erased by DefWindowProc with the class brush.
    if (msg == WM_ERASEBKGND && kind) return 1;
    if (msg != WM_PAINT || !kind) return DefWindowProcW(window, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r;
    GetClientRect(window, &r);
    HGDIOBJ oldFont = SelectObject(dc, font());
    FillRect(dc, &r, GetSysColorBrush(kind == kPanel || kind == kCheck ? COLOR_BTNFACE : COLOR_WINDOW));
    wchar_t text[64];
    const int n = GetWindowTextW(window, text, 64);
    if (kind == kPanel) {
      DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
      SetBkMode(dc, TRANSPARENT);
      // The panel's three labels.
      for (int i = 0; i < 3; ++i) ExtTextOutW(dc, 4 + i * 76, 2, 0, nullptr, L"\u041a\u0430\u043d\u0430\u043b", 5, nullptr);
    } else if (kind == kCheck) {
      RECT box{0, 2, 13, 15};
      DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK);
      SetBkMode(dc, TRANSPARENT);
      ExtTextOutW(dc, 16, 1, 0, nullptr, text, static_cast<UINT>(n), nullptr);
    } else {
      ExtTextOutW(dc, 2, 1, 0, nullptr, text, static_cast<UINT>(n), nullptr);
      if (kind == kCombo) {
        // A 16-pixel-wide drop-down button that ends 4 pixels short of the right edge.
        RECT button{r.right - 20, 0, r.right - 4, r.bottom - 4};
        DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
      }
    }
    // The shared font must leave the DC before EndPaint gives the DC back.
    SelectObject(dc, oldFont);
    EndPaint(window, &ps);
    return 0;
  }
  static HWND make() {
    // The static's initialiser runs on the first call only, so the class is registered once
    // however many forms are made.
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      wc.lpszClassName = L"RawReport";
      return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND top = CreateWindowExW(0, L"RawReport", L"500", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1200, 700,
                               nullptr, nullptr, instance, nullptr);
    auto child = [&](HWND parent, Kind kind, int x, int y, int w, int h, const wchar_t* text, DWORD exStyle) {
      HWND c = CreateWindowExW(exStyle, L"RawReport", text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, w, h, parent,
                               nullptr, instance, nullptr);
      // Set after creation, so messages sent during CreateWindowExW still see kind 0 and take the
      // default path. The top window is not shown yet, so no child has been painted by then.
      SetWindowLongPtrW(c, GWLP_USERDATA, kind);
      return c;
    };
    // Five columns and ten rows: panel 7 lands at x = 2 * 236 + 4 = 476 and y = 1 * 66 + 4 = 70.
    // The 50 panels with 6 children each make 350 windows, and the three labels drawn on each
    // panel bring the count to 500.
    for (int p = 0; p < 50; ++p) {
      HWND panel = child(top, kPanel, (p % 5) * 236 + 4, (p / 5) * 66 + 4, 232, 62, L"", 0);
      for (int i = 0; i < 2; ++i) {
        child(panel, kEdit, 4 + i * 114, 18, 110, 20, L"0.125", WS_EX_CLIENTEDGE);
        child(panel, kCombo, 4 + i * 114, 40, 70, 20, L"10 \u0412", WS_EX_CLIENTEDGE);
        child(panel, kCheck, 78 + i * 114, 40, 40, 20, L"\u0412\u043a\u043b", 0);
      }
    }
    return top;
  }
};

}  // namespace

int main() {
  constexpr int kRuns = 15;
  Application->Initialize();
  // Once for the window classes, fonts and code paths.
  {
    // An unmeasured pass, so that one-time costs do not land in the first run.
    TForm* form = standin::MakeForm();
    form->Show();
    Settle();
    form->Free();
    Settle();
  }
  // Larger than any real time, so the first run always replaces it.
  double bestCreate = 1e9, bestRepaint = 1e9, bestFree = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double t0 = Now();
    TForm* form = standin::MakeForm();
    form->Show();
    // UpdateWindow paints the form at once, which puts its first painting inside this phase
    // instead of leaving it to the message queue.
    UpdateWindow(form->Handle());
    Settle();
    const double t1 = Now();
    // Invalidates the form with all its children and repaints before returning, so t2 is taken
    // after the work and not after the request.
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    const double t2 = Now();
    form->Free();
    Settle();
    const double t3 = Now();
    // Each phase keeps its own minimum, so the three numbers may come from different runs.
    bestCreate = std::min(bestCreate, t1 - t0);
    bestRepaint = std::min(bestRepaint, t2 - t1);
    bestFree = std::min(bestFree, t3 - t2);
  }
  // A second set of runs splits creation into its parts. These are separate measurements, so the
  // parts need not add up to bestCreate.
  double bestObjects = 1e9, bestWindows = 1e9, bestShow = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const double t0 = Now();
    TForm* form = standin::MakeForm();
    const double t1 = Now();
    // Asks for the window handles before Show, so that their cost is timed apart from showing and
    // painting.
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
  double rawCreate = 1e9, rawRepaint = 1e9, rawFree = 1e9;
  // One run more than for our form, because run 0 is thrown away; both sides then have 15 measured
  // runs.
  for (int run = 0; run < kRuns + 1; ++run) {
    const double t0 = Now();
    HWND top = RawForm::make();
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    Settle();
    const double t1 = Now();
    // The same flags and the same Settle as for our form, or the ratio would compare different
    // work.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    const double t2 = Now();
    DestroyWindow(top);
    Settle();
    const double t3 = Now();
    if (run == 0) continue;  // the first for the class and the font
    rawCreate = std::min(rawCreate, t1 - t0);
    rawRepaint = std::min(rawRepaint, t2 - t1);
    rawFree = std::min(rawFree, t3 - t2);
  }
  // The ratio is our time over the system's, so 1.00 means no overhead and 2.00 twice the time.
  std::printf("500 controls (350 windows), best of %d runs         ours   system calls alone   ratio\n", kRuns);
  std::printf("  made, shown and first painted  %8.2f ms  %8.2f ms  %6.2f\n", bestCreate, rawCreate, bestCreate / rawCreate);
  std::printf("  painted again after Invalidate %8.2f ms  %8.2f ms  %6.2f\n", bestRepaint, rawRepaint,
              bestRepaint / rawRepaint);
  std::printf("  freed                          %8.2f ms  %8.2f ms  %6.2f\n", bestFree, rawFree, bestFree / rawFree);

  // Counted after all the runs above, when objects made once and kept already exist. A growing
  // count afterwards then points to something left behind by the 100 forms.
  const int windowsBefore = CountThreadWindows(), gdiBefore = CountGdiObjects();
  const double start = Now();
  for (int i = 0; i < 100; ++i) {
    TForm* form = standin::MakeForm();
    form->Show();
    Settle();
    form->Free();
    // Messages still queued after Free are handled before the next form and before the final
    // count.
    Settle();
  }
  std::printf("100 forms made, painted and freed in %.0f ms: windows %d -> %d, GDI objects %d -> %d\n", Now() - start,
              windowsBefore, CountThreadWindows(), gdiBefore, CountGdiObjects());
  return 0;
}
