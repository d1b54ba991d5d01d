// What the Wine tests of the library's controls share: fixtures that start the graphics library
// (over the real visual-styles binding, or over the recording fake for the themed tables), a form
// shown on the desktop, a provider of a known background, and pixel reads of windows.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOBaseCustomControl.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/graphics/UxthemeWindows.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/components/controls/ControlsGallery.h"
#include "tests/components/graphics/FakeUxtheme.h"

#include <gtest/gtest.h>

#include <memory>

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
