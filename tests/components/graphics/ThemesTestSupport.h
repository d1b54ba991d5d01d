// What the theme tests share: fixtures that keep the binding's references balanced and put the
// recording fake in place, a form that counts the library's theme-change notices, and a pump.
#pragma once

#include "classlib/visual/Forms.h"
#include "components/graphics/KWOGraphicsUnits.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/graphics/ThemeServicesWindows.h"
#include "components/graphics/UxthemeWindows.h"
#include "components/runtime/KWOApplicationWindows.h"
#include "components/runtime/KWOControlMessages.h"
#include "tests/components/graphics/FakeUxtheme.h"

#include <gtest/gtest.h>

// The binding alone over the fake: no reference is held before or after a test.
class FakeBindingTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(Uxtheme::ThemeLibraryReferences(), 0); }
  void TearDown() override {
    EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
    while (Uxtheme::ThemeLibraryReferences() > 0) Uxtheme::FreeThemeLibrary();
  }
  TFakeLoader loader_;
};

// The graphics library started over the fake (its binding, theme layer and services), ended
// after the test.
class FakeGraphicsTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
    KWOStartGraphics();
  }
  void TearDown() override {
    KWOEndGraphics();
    EXPECT_EQ(Uxtheme::ThemeLibraryReferences(), 0);
  }
  TFakeLoader loader_;
};

// A form that counts the library's theme-change notices (CMKWOThemeChanged).
class TThemeChangeForm : public TForm {
public:
  TThemeChangeForm() : TForm(nullptr) {}
  int Changes = 0;
  // Whether the theme-mode services were passing a change on when the notice came.
  bool InThemeChange = false;

protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == CMKWOThemeChanged) {
      ++Changes;
      InThemeChange = KWOThemeServices()->InThemeChange();
    }
    TForm::WndProc(message);
  }
};

// A plain top-level window of this thread (to hook).
inline HWND MakeWindow() {
  return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}
