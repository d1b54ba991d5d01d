// Stub components for the style manager and face-controller tests: published properties of every kind
// a style writes, sub-objects, a sub-component, an update bracket that counts, a small hierarchy of
// classes for the class styles, a control that answers a face controller's questions, and a style
// manager that records what it is asked to apply.
#pragma once

#include "classlib/core/Colors.h"
#include "classlib/core/DateTime.h"
#include "components/graphics/KWOFaceController.h"
#include "components/graphics/KWOStyleManager.h"
#include "components/graphics/KWOUpdateBracket.h"
#include "components/runtime/KWOObject.h"

#include <string>
#include <vector>

namespace stylestub {

KESTRUM_ENUM(TStubShape, shRound, shSquare, shFlat)
KESTRUM_ENUM(TStubSide, ssLeft, ssTop, ssRight, ssBottom)
using TStubSides = TSet<TStubSide>;

// A sub-object that is no TKWOObject.
class TStubFont : public TPersistent {
  KESTRUM_CLASS(TStubFont, TPersistent)
public:
  TColor Color = clBlack;
  int Size = 8;
  AnsiString Name = "Tahoma";
};

// A font of another class, with one property more: a plan made on a TStubFont does not fit it.
class TStubBigFont : public TStubFont {
  KESTRUM_CLASS(TStubBigFont, TStubFont)
public:
  int Weight = 400;
};

// A sub-object of the library: its update flag and notifications are watched.
class TStubFrame : public TKWOObject {
  KESTRUM_CLASS(TStubFrame, TKWOObject)
public:
  explicit TStubFrame(TPersistent* owner) : TKWOObject(owner) {}
  int Width() const { return width_; }
  void SetWidth(int value) {
    width_ = value;
    ++Writes;
    Change();
  }
  TColor Color = clNone;
  int Writes = 0;

private:
  int width_ = 1;
};

class TStubControl : public TComponent, public IKWOUpdateBracket {
  KESTRUM_CLASS(TStubControl, TComponent)
public:
  explicit TStubControl(TComponent* owner, bool bigFont = false)
      : TComponent(owner), font_(bigFont ? new TStubBigFont : new TStubFont), frame_(new TStubFrame(this)) {}
  ~TStubControl() override {
    delete font_;
    delete frame_;
  }

  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IKWOUpdateBracket::IID) {
      object = static_cast<IKWOUpdateBracket*>(this);
      return true;
    }
    return TComponent::GetInterface(iid, object);
  }
  void BeginUpdate() override { ++Updates; }
  void EndUpdate() override {
    --Updates;
    ++Closed;
  }

  TStubFont* Font() const { return font_; }
  TStubFrame* Frame() const { return frame_; }
  TColor Color = clBtnFace;
  int Width = 0;
  TStubShape Shape = shRound;
  TStubSides Sides;
  bool Flat = false;
  double Ratio = 0;
  TDateTime When = 0;
  AnsiString Caption;
  UnicodeString Hint;
  char Accel = 0;
  std::int64_t Big = 0;
  TComponent* Buddy = nullptr;  // a component: never walked into

  int Updates = 0;  // open brackets
  int Closed = 0;   // brackets closed

private:
  TStubFont* font_;
  TStubFrame* frame_;
};

class TStubButton : public TStubControl {
  KESTRUM_CLASS(TStubButton, TStubControl)
public:
  using TStubControl::TStubControl;
};

class TStubButtonEx : public TStubButton {
  KESTRUM_CLASS(TStubButtonEx, TStubButton)
public:
  using TStubButton::TStubButton;
};

// A control with a face: its answers to the face controller are its fields.
class TFaceStub : public TStubButton,
                  public IKWOFaceController,
                  public IKWOFaceControllerPressable,
                  public IKWOFaceControllerEditable {
  KESTRUM_CLASS(TFaceStub, TStubButton)
public:
  using TStubButton::TStubButton;
  bool Focused = false, MouseAbove = false, Transparent = false, CtlXP = false, Ctl3D = false, Enabled = true;
  bool Pressed = false, Modified = false, ReadOnly = false, InvalidData = false;
  TColor BackColor = clWindow;
  TKWOFaceController* Controller = nullptr;

  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IInterface::IID || iid == IKWOFaceController::IID) object = static_cast<IKWOFaceController*>(this);
    else if (iid == IKWOFaceControllerPressable::IID) object = static_cast<IKWOFaceControllerPressable*>(this);
    else if (iid == IKWOFaceControllerEditable::IID) object = static_cast<IKWOFaceControllerEditable*>(this);
    else return TStubButton::GetInterface(iid, object);
    return true;
  }
  HResult QueryInterface(const TGUID& iid, void** object) override {
    void* p = nullptr;
    if (!GetInterface(iid, p)) return KWO_E_NOINTERFACE;
    *object = p;
    return KWO_S_OK;
  }
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }
  bool fcGetFocused() override { return Focused; }
  bool fcGetMouseAbove() override { return MouseAbove; }
  bool fcGetTransparent() override { return Transparent; }
  bool fcGetCtlXP() override { return CtlXP; }
  bool fcGetBorderCtl3D() override { return Ctl3D; }
  bool fcGetEnabled() override { return Enabled; }
  TColor fcGetBackColor() override { return BackColor; }
  void fcSetFaceController(TKWOFaceController* controller) override {
    Controller = controller;
    if (controller) controller->RegisterControl(this);
  }
  bool fcGetPressed() override { return Pressed; }
  bool fcGetModified() override { return Modified; }
  bool fcGetReadOnly() override { return ReadOnly; }
  bool fcGetInvalidData() override { return InvalidData; }
};

// What ApplyStyle was asked: "target style inherit prefix" per call (the target by its Caption).
class TRecordingStyleManager : public TKWOStyleManager {
public:
  using TKWOStyleManager::TKWOStyleManager;
  void ApplyStyle(TPersistent* target, const AnsiString& styleName, bool inherit, const AnsiString& prefix) override {
    auto* control = dynamic_cast<TStubControl*>(target);
    Calls.push_back((control ? control->Caption : target->ClassName()).Bytes() + " " + styleName.Bytes() + " " +
                    (inherit ? "1" : "0") + " " + prefix.Bytes());
    TKWOStyleManager::ApplyStyle(target, styleName, inherit, prefix);
  }
  std::vector<std::string> Calls;
};

inline void TStubFont::Publish(TPublisher<TStubFont>& p) {
  p.Property("Color", &TStubFont::Color).TypeName("TColor");
  p.Property("Size", &TStubFont::Size);
  p.Property("Name", &TStubFont::Name);
}
inline void TStubBigFont::Publish(TPublisher<TStubBigFont>& p) { p.Property("Weight", &TStubBigFont::Weight); }
inline void TStubFrame::Publish(TPublisher<TStubFrame>& p) {
  p.Property("Width", &TStubFrame::Width, &TStubFrame::SetWidth);
  p.Property("Color", &TStubFrame::Color).TypeName("TColor");
}
inline void TStubControl::Publish(TPublisher<TStubControl>& p) {
  p.Property("Color", &TStubControl::Color).TypeName("TColor");
  p.Property("Width", &TStubControl::Width);
  p.Property("Shape", &TStubControl::Shape);
  p.Property("Sides", &TStubControl::Sides).TypeName("TStubSides");
  p.Property("Flat", &TStubControl::Flat);
  p.Property("Ratio", &TStubControl::Ratio);
  p.Property("When", &TStubControl::When).TypeName("TDateTime");
  p.Property("Caption", &TStubControl::Caption);
  p.Property("Hint", &TStubControl::Hint);
  p.Property("Accel", &TStubControl::Accel);
  p.Property("Big", &TStubControl::Big);
  p.Property("Font", &TStubControl::Font);
  p.Property("Frame", &TStubControl::Frame);
  p.Property("Buddy", &TStubControl::Buddy);
}
inline void TStubButton::Publish(TPublisher<TStubButton>&) {}
inline void TStubButtonEx::Publish(TPublisher<TStubButtonEx>&) {}
inline void TFaceStub::Publish(TPublisher<TFaceStub>&) {}

}  // namespace stylestub
