// Proves the windows-build harness: a real window under Wine gets a posted message through its
// message pump and paints itself into a DIB section whose pixels the test reads back.
#include "classlib/core/WinApi.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr UINT kProbeMessage = WM_USER + 100;
constexpr int kSize = 16;
int g_probeCount = 0;
HDC g_dibDc = nullptr;  // where the window prints itself when the probe arrives

// The window paints its client area in the colour it was last given. On the posted probe it
// takes the colour from lParam and prints itself into the DIB section's DC.
COLORREF g_colour = RGB(0, 0, 0);

void paintClient(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH brush = CreateSolidBrush(g_colour);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
}

LRESULT CALLBACK ProbeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kProbeMessage:
      ++g_probeCount;
      g_colour = static_cast<COLORREF>(lParam);
      SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(g_dibDc), PRF_CLIENT);
      return 0;
    case WM_PRINTCLIENT:
      paintClient(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paintClient(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// A top-down 32-bit DIB section of kSize x kSize selected into a memory DC.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;

  Dib() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kSize;
    bi.bmiHeader.biHeight = -kSize;  // top-down, so row 0 is y = 0
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    if (bitmap != nullptr) old = SelectObject(dc, bitmap);
  }
  ~Dib() {
    if (old != nullptr) SelectObject(dc, old);
    DeleteDC(dc);
    if (bitmap != nullptr) DeleteObject(bitmap);
  }
  // DIB pixels are 0x00RRGGBB; the alpha byte is masked off.
  std::uint32_t pixel(int x, int y) const {
    GdiFlush();
    return static_cast<const std::uint32_t*>(bits)[y * kSize + x] & 0xFFFFFF;
  }
};

TEST(WineHarness, PostedMessageMakesARealWindowPaintIntoADibSection) {
  Dib dib;
  ASSERT_NE(dib.bitmap, nullptr);
  g_dibDc = dib.dc;
  WNDCLASSW wc{};
  wc.lpfnWndProc = ProbeWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KestrumHarnessProbe";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Проба", WS_POPUP | WS_VISIBLE, 10, 10, kSize, kSize, nullptr,
                              nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, kSize);
  EXPECT_EQ(client.bottom, kSize);

  ASSERT_TRUE(PostMessageW(hwnd, kProbeMessage, 0, RGB(0x20, 0x80, 0xC0)));
  EXPECT_EQ(g_probeCount, 0);  // posted, not sent: nothing happens before the pump
  EXPECT_EQ(dib.pixel(5, 5), 0u);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(g_probeCount, 1);
  EXPECT_EQ(dib.pixel(0, 0), 0x2080C0u);
  EXPECT_EQ(dib.pixel(kSize - 1, kSize - 1), 0x2080C0u);

  DestroyWindow(hwnd);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
  g_dibDc = nullptr;
}

// Without a window (GDI works without a display too): pixels land where GDI says.
TEST(WineHarness, GdiPaintsIntoADibSection) {
  Dib dib;
  ASSERT_NE(dib.bitmap, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, kSize, kSize};
  FillRect(dib.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT inner{4, 4, 8, 8};
  FillRect(dib.dc, &inner, red);
  DeleteObject(red);

  EXPECT_EQ(dib.pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dib.pixel(4, 4), 0xFF0000u);
  EXPECT_EQ(dib.pixel(7, 7), 0xFF0000u);
  EXPECT_EQ(dib.pixel(8, 8), 0xFFFFFFu);  // the right and bottom edges are exclusive
}

}  // namespace
