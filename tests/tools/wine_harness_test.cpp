// Proves the windows-build harness: a real window under Wine gets a posted message, and
// GDI paints into a DIB section whose pixels the test reads back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr UINT kProbeMessage = WM_USER + 100;
int g_probeCount = 0;
LPARAM g_probeParam = 0;

LRESULT CALLBACK ProbeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kProbeMessage) {
    ++g_probeCount;
    g_probeParam = lParam;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(WineHarness, PostedMessageReachesAWindowThroughThePump) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ProbeWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KestrumHarnessProbe";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Проба", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(PostMessageW(hwnd, kProbeMessage, 1, 1124));
  EXPECT_EQ(g_probeCount, 0);  // posted, not sent: nothing happens before the pump
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(g_probeCount, 1);
  EXPECT_EQ(g_probeParam, 1124);
  DestroyWindow(hwnd);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST(WineHarness, GdiPaintsIntoADibSection) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 16;
  bi.bmiHeader.biHeight = -16;  // top-down, so row 0 is y = 0
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bmp, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);

  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 16, 16};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT inner{4, 4, 8, 8};
  FillRect(dc, &inner, red);
  GdiFlush();

  auto pixel = [&](int x, int y) { return static_cast<const std::uint32_t*>(bits)[y * 16 + x] & 0xFFFFFF; };
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(4, 4), 0xFF0000u);  // DIB pixels are 0x00RRGGBB
  EXPECT_EQ(pixel(7, 7), 0xFF0000u);
  EXPECT_EQ(pixel(8, 8), 0xFFFFFFu);  // the right and bottom edges are exclusive

  SelectObject(dc, old);
  DeleteObject(red);
  DeleteDC(dc);
  DeleteObject(bmp);
}

}  // namespace
