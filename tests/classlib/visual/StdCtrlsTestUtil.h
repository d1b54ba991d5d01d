// Helpers of the standard controls' tests: a shown form to put controls on, and message pumping.
#pragma once

#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/StdCtrls.h"

#include <windows.h>
#undef GetObject
#undef TextOut
#undef MessageBox

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Puts control on parent (through TControl, where SetParent is public).
inline void SetParentOf(TControl* control, TWinControl* parent) { control->SetParent(parent); }

// Handles the waiting messages (painting included).
inline void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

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
    SetParentOf(control, form_);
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

// An event handler that records its calls as text.
struct EventLog {
  std::vector<std::string> lines;
  TNotifyEvent Notify(const std::string& name) {
    return TNotifyEvent::FromFunction([this, name](TObject*) { lines.push_back(name); });
  }
  std::string Joined() const {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "" : " ") + l;
    return s;
  }
};
