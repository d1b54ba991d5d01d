// What the Wine tests of the library's controls share: fixtures that start the graphics library
// (over the real visual-styles binding, or over the recording fake for the themed tables), a form
// shown on the desktop, a provider of a known background, and pixel reads of windows.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOBaseCustomControl.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/graphics/UxthemeWindows.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/components/controls/ControlsGallery.h"
#include "tests/components/graphics/FakeUxtheme.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The classic colours of the project's prefix.
inline constexpr COLORREF kFace = RGB(212, 208, 200);
inline constexpr COLORREF kShadow = RGB(128, 128, 128);
inline constexpr COLORREF kHighlight = RGB(255, 255, 255);
inline constexpr COLORREF kFrame = RGB(0, 0, 0);

// A form on the desktop with the controls library (and the graphics below it) started for the test.
class ControlsTest : public testing::Test {
protected:
  void SetUp() override {
    KWOStartControls();
    form_ = new TForm(nullptr);
    form_->SetBounds(60, 60, 400, 300);
    form_->SetColor(clBtnFace);
  }
  void TearDown() override {
    delete form_;
    Pump();
    KWOEndControls();
  }
  void Show() {
    form_->Show();
    SetForegroundWindow(form_->Handle());
    Pump();
  }
  TForm* form_ = nullptr;
};

// The same over the recording fake of the visual-styles library: every control is themed
// (ttmPlatform) and what it asks the theme to draw is recorded.
class FakeThemedControlsTest : public ControlsTest {
protected:
  void SetUp() override {
    ASSERT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
    ControlsTest::SetUp();
  }
  void TearDown() override {
    ControlsTest::TearDown();
    EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
  }
  TFakeLoader loader_;
};

// The colour of a pixel of a window, (x, y) from its top-left corner, frame included.
inline COLORREF WindowPixel(TWinControl* control, int x, int y) {
  HDC dc = GetWindowDC(control->Handle());
  const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
  ReleaseDC(control->Handle(), dc);
  return c;
}

// The provider of a known background (ControlsGallery.h).
using TTestBackProvider = TGalleryBackProvider;

// An enabled renderer of themed parts (so that ttmNative is in effect) that records what it is asked
// to draw: the elements (with or without a clip rectangle) and the themed edges.
class TRecordingRenderer : public TKWOThemeRenderer {
public:
  struct Edge {
    TThemedElementDetails Details;
    unsigned EdgeKind;
    unsigned Flags;
  };
  std::vector<TThemedElementDetails> Elements;
  std::vector<Edge> Edges;

  bool GetEnabled() override { return true; }
  void SetEnabled(bool) override {}
  void ActivateDefaultTheme(const AnsiString&, bool) override {}
  void DeactivateTheme() override {}
  TRect ContentRect(HDC, const TThemedElementDetails&, const TRect& r) override { return r; }
  bool GetThemeBackgroundExtent(HDC, TThemedElement, int, int, const TRect&, TRect&) override { return false; }
  TColor GetThemeColor(TThemedElement, int, int, int) override { return clNone; }
  bool GetThemeFont(HDC, TThemedElement, int, int, int, LOGFONTW&) override { return false; }
  bool GetThemePartSize(HDC, TThemedElement, int, int, TSize&) override { return false; }
  TColor GetThemeSysColor(TThemedElement, int) override { return clNone; }
  int GetThemeSysSize(TThemedElement, int) override { return 0; }
  bool GetThemeTextExtent(HDC, TThemedElement, int, int, const wchar_t*, int, unsigned, const TRect*, TRect&) override {
    return false;
  }
  using TKWOThemeRenderer::DrawElement;
#define RECORDING_DRAW(Type)                                                                                    \
  void DrawElement(HDC, Type value, const TRect&) override { Elements.push_back(ThemedElementDetails(value)); } \
  void DrawElement(HDC, Type value, const TRect&, const TRect*) override {                                      \
    Elements.push_back(ThemedElementDetails(value));                                                            \
  }
  KESTRUM_RENDERER_ELEMENTS(RECORDING_DRAW)
#undef RECORDING_DRAW
  void DrawElement(HDC, const TThemedElementDetails& details, const TRect&, const TRect*) override {
    Elements.push_back(details);
  }
  void DrawThemeParentBackground(HWND, HDC, const TRect*) override {}
  bool DrawThemeEdge(HDC, TThemedElement element, int part, int state, const TRect&, unsigned edge, unsigned flags,
                     TRect*) override {
    Edges.push_back({TThemedElementDetails{element, part, state}, edge, flags});
    return true;
  }
  void DrawThemeText(HDC, TThemedElement, int, int, const wchar_t*, int, unsigned, unsigned, const TRect&) override {}
};

// The rotated caption of the push and speed buttons (their FontFX): a bitmap font cannot turn,
// so turning it takes a TrueType font; a change of the font itself resets the angle instead.
template <class Button>
void ExpectARotatedCaptionKeepsToTrueTypeFonts(Button* b) {
  b->Font()->SetName("MS Sans Serif");
  b->FontFX()->SetAngle(90);
  EXPECT_EQ(b->Font()->Name(), "Arial");
  EXPECT_EQ(b->FontFX()->Angle(), 90);
  b->FontFX()->SetAngle(0);
  b->Font()->SetName("MS Sans Serif");
  b->FontFX()->BeginUpdate();
  b->FontFX()->SetAngle(45);
  b->FontFX()->EndUpdate(false);
  b->Font()->SetSize(12);
  EXPECT_EQ(b->FontFX()->Angle(), 0);
  EXPECT_EQ(b->Font()->Name(), "MS Sans Serif");
  EXPECT_FALSE(b->ParentFont());
}

// The recording fake with that renderer current: a control in ttmNative draws through it.
class NativeRendererControlsTest : public FakeThemedControlsTest {
protected:
  void SetUp() override {
    FakeThemedControlsTest::SetUp();
    KWOThemeServices()->RegisterThemeRenderer(&renderer_);
    ASSERT_EQ(KWOThemeServices()->UseTheme(ttmNative), ttmNative);
  }
  TRecordingRenderer renderer_;
};
