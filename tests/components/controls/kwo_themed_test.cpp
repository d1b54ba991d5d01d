// The bases' themed pixels, in the prefix with Wine's "Light" visual style (KESTRUM_WINE_STYLE=light):
// ttmPlatform in effect, the themed border drawn as the visual style draws the edit box in the
// control's state, a themed transparent control erased with its parent's background, the hint
// window's frame drawn by the theme while the application's themes are on.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "components/controls/KWOUnicodeControls.h"
#include "components/graphics/ThemeServicesWindows.h"
#include "components/runtime/KWOApplication.h"

#include <vector>

namespace {

class TThemedBox : public TKWOCustomControl {
public:
  explicit TThemedBox(TComponent* owner) : TKWOCustomControl(owner) { SetTabStop(true); }
  using TKWOCustomControl::RestoreBorderFront;

protected:
  // Nothing of its own: the border is what the test reads.
  void Paint() override {}
};

class ThemedTest : public ControlsTest {};

// The pixels of a window's client area.
std::vector<COLORREF> ClientPixels(HWND window, int width, int height) {
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(window);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  ReleaseDC(window, dc);
  return pixels;
}

// What the visual style draws for an element over width x height on white.
std::vector<COLORREF> StylePixels(TThemedEdit element, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT r{0, 0, width, height};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ThemeServices()->DrawElement(dc, ThemedElementDetails(element), TRect(0, 0, width, height));
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

TEST_F(ThemedTest, TheLightStyleIsInEffect) {
  TThemedBox box(nullptr);
  EXPECT_EQ(box.UseThemeMode(), ttmPlatform);
  EXPECT_TRUE(box.IsThemed());
  box.SetThemeMode(ttmNone);
  EXPECT_FALSE(box.IsThemed());
}

TEST_F(ThemedTest, ThemedBorderIsTheEditBoxOfTheStyleInTheControlsState) {
  auto* box = new TThemedBox(form_);
  box->SetParent(form_);
  box->SetBounds(20, 20, 60, 24);
  auto* other = new TThemedBox(form_);
  other->SetParent(form_);
  other->SetBounds(20, 60, 60, 24);
  Show();
  struct Case {
    bool focused, hot;
    TThemedEdit element;
  };
  for (const Case& k : {Case{false, false, teEditTextNormal}, Case{true, false, teEditTextFocused},
                        Case{true, true, teEditTextHot}}) {
    (k.focused ? box : other)->SetFocus();
    if (k.hot) box->ForceMouseAbove();
    Pump();
    // Over white, as the reference is drawn.
    HDC dc = GetDC(box->Handle());
    RECT r{0, 0, 60, 24};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(box->Handle(), dc);
    box->RestoreBorderFront();
    GdiFlush();
    const auto reference = StylePixels(k.element, 60, 24);
    const auto actual = ClientPixels(box->Handle(), 60, 24);
    int different = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) different += reference[i] != actual[i];
    EXPECT_EQ(different, 0) << k.element;
  }
}

TEST_F(ThemedTest, ThemedTransparentControlIsErasedWithItsParentsBackground) {
  auto* panel = new TThemedBox(form_);
  panel->SetParent(form_);
  panel->SetBounds(100, 100, 120, 60);
  panel->SetTransparent(true);
  form_->SetColor(clLime);
  Show();
  HDC dc = GetDC(panel->Handle());
  SetPixel(dc, 10, 10, RGB(1, 2, 3));
  EXPECT_EQ(panel->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 1);
  EXPECT_EQ(GetPixel(dc, 10, 10) & 0xFFFFFF, RGB(0, 255, 0));
  ReleaseDC(panel->Handle(), dc);
}

class HintFrameTest : public NativeRendererControlsTest {};

// The hint window follows the application's theme mode: with themes on (here the renderer's) the theme
// draws its raised edge as the tooltip's; with themes off the system draws it.
TEST_F(HintFrameTest, TheFrameIsTheThemesEdgeWhileThemesAreOn) {
  auto* hint = new TKWOHintWindow(form_);
  hint->ActivateHint(TRect(100, 100, 220, 120), UnicodeString(u"Hint"));
  Pump();
  const TScopeExit restore([] { KWOApplication->SetGlobalThemeMode(ttmPlatform); });
  KWOApplication->SetGlobalThemeMode(ttmNative);
  renderer_.Edges.clear();
  SendMessageW(hint->Handle(), WM_NCPAINT, 1, 0);
  ASSERT_EQ(renderer_.Edges.size(), 1u);
  EXPECT_EQ(renderer_.Edges[0].Details, ThemedElementDetails(tttToolTipRoot));
  EXPECT_EQ(renderer_.Edges[0].EdgeKind, static_cast<unsigned>(BDR_RAISEDOUTER));
  EXPECT_EQ(renderer_.Edges[0].Flags, static_cast<unsigned>(BF_RECT));

  KWOApplication->SetGlobalThemeMode(ttmNone);
  renderer_.Edges.clear();
  SendMessageW(hint->Handle(), WM_NCPAINT, 1, 0);
  EXPECT_TRUE(renderer_.Edges.empty());
  GdiFlush();
  EXPECT_EQ(WindowPixel(hint, 0, 0), GetSysColor(COLOR_3DLIGHT) & 0xFFFFFF);
  EXPECT_EQ(WindowPixel(hint, hint->Width() - 1, hint->Height() - 1), GetSysColor(COLOR_3DDKSHADOW) & 0xFFFFFF);
  hint->ReleaseHandle();
}

}  // namespace
