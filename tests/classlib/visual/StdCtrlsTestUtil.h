// Helpers of the standard controls' tests: a shown form to put controls on, and message pumping.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/StdCtrls.h"

#include "ControlsTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A form shown at a fixed place, freed by the fixture.
class ShownFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(40, 40, 420, 300);
    form_->Show();
    Pump();
  }
  void TearDown() override {
    delete form_;
    Pump();
  }

  // A control of class T on the form.
  template <class T>
  T* Make(int left, int top, int width = 0, int height = 0) {
    T* control = new T(form_);
    control->SetParent(form_);
    control->SetBounds(left, top, width ? width : control->Width(), height ? height : control->Height());
    return control;
  }

  TForm* form_ = nullptr;
};

// The window's text as the system keeps it (UTF-16).
inline std::u16string WindowTextOf(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

// An event handler that adds name to log.
inline TNotifyEvent LogTo(TEventLog& log, const std::string& name) {
  return TNotifyEvent::FromFunction([&log, name](TObject*) { log.Add(name); });
}

// A control of class T that counts the windows it makes.
template <class T>
class TWindowCounting : public T {
public:
  explicit TWindowCounting(TComponent* owner) : T(owner) {}
  int WindowsMade = 0;

protected:
  void CreateWnd() override {
    ++WindowsMade;
    T::CreateWnd();
  }
};

// Ctl3D off: one new window, without the client edge.
template <class T>
void ExpectCtl3DChangeMakesOneWindow(TWindowCounting<T>* control) {
  control->HandleNeeded();
  const int made = control->WindowsMade;
  control->SetCtl3D(false);
  EXPECT_EQ(control->WindowsMade, made + 1);
  EXPECT_FALSE(GetWindowLongW(control->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}
