// The interfaces through which a face controller (KWOFaceController.h) asks a control about itself:
// every control of the library that a face controller may style implements IKWOFaceController,
// buttons that can be down IKWOFaceControllerPressable, edits IKWOFaceControllerEditable. They are
// asked with KWOSupports; a control without one answers false to its questions (and clBackground for
// its back colour).
#pragma once

#include "classlib/core/Colors.h"
#include "components/runtime/KWOObject.h"

class TKWOFaceController;

class IKWOFaceController : public IInterface {
public:
  static constexpr TGUID IID{0x32BE634B, 0x1A6E, 0x4975, {0x99, 0x75, 0x24, 0x18, 0x36, 0x29, 0x3C, 0x61}};
  virtual bool fcGetFocused() = 0;
  virtual bool fcGetMouseAbove() = 0;
  virtual bool fcGetTransparent() = 0;
  // The XP look, of the back and of the border alike.
  virtual bool fcGetCtlXP() = 0;
  virtual bool fcGetBorderCtl3D() = 0;
  virtual bool fcGetEnabled() = 0;
  virtual TColor fcGetBackColor() = 0;
  // Hands the control a face controller (null: none); the control keeps it and registers with it.
  virtual void fcSetFaceController(TKWOFaceController* controller) = 0;

protected:
  ~IKWOFaceController() = default;
};

class IKWOFaceControllerPressable : public IInterface {
public:
  static constexpr TGUID IID{0xDAF1F323, 0x1814, 0x4CF5, {0x97, 0xC9, 0x5B, 0x82, 0xB9, 0x45, 0xD7, 0xE6}};
  // The button is down.
  virtual bool fcGetPressed() = 0;

protected:
  ~IKWOFaceControllerPressable() = default;
};

class IKWOFaceControllerEditable : public IInterface {
public:
  static constexpr TGUID IID{0x4CF92C4B, 0x8694, 0x477D, {0x8E, 0x1E, 0x2F, 0x6A, 0x2E, 0xAA, 0xE9, 0x60}};
  virtual bool fcGetModified() = 0;
  virtual bool fcGetReadOnly() = 0;
  virtual bool fcGetInvalidData() = 0;

protected:
  ~IKWOFaceControllerEditable() = default;
};
