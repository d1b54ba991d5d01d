// How a control draws its text: TKWO3DCaption (one of eleven 3D styles, the depths and colours of its
// light and shadow copies, their direction, the spacing between characters, the disabled look) and
// TKWOFxCaption (adds a rotation and an offset). Settings only: the caption routines
// (KWOCaptionWindows.h) draw and measure with them.
//
// Both are sub-objects (TKWOObject): every setter compares, stores a changed value and notifies the
// owner, so that setting a value a caption already has, as measuring does for the offsets, notifies
// nothing.
#pragma once

#include "components/graphics/KWOGraph.h"
#include "components/runtime/KWOObject.h"

#include <cstdint>

class TKWO3DCaption : public TKWOObject {
  KESTRUM_CLASS(TKWO3DCaption, TKWOObject)

public:
  explicit TKWO3DCaption(TPersistent* owner);

  // From a 3D caption (or an Fx caption, which is one): every published value, in one update with
  // one notification; anything else goes to TPersistent.
  void Assign(TPersistent* source) override;
  // "{" + the style's name from its third character + "}": "{Sunken}" for tdSunken.
  AnsiString GetSetStr() override;

  TKWODisabledStyle DisabledStyle() const { return disabledStyle_; }
  void SetDisabledStyle(TKWODisabledStyle value);
  // Index 0 LightDepth, 1 ShadowDepth.
  std::uint8_t GetDepth(int index) const { return index == 0 ? lightDepth_ : shadowDepth_; }
  void SetDepth(int index, std::uint8_t value);
  std::uint8_t LightDepth() const { return lightDepth_; }
  std::uint8_t ShadowDepth() const { return shadowDepth_; }
  // Index 0 LightColor, 1 ShadowColor.
  TColor GetColor(int index) const { return index == 0 ? lightColor_ : shadowColor_; }
  void SetColor(int index, TColor value);
  TColor LightColor() const { return lightColor_; }
  TColor ShadowColor() const { return shadowColor_; }
  TKWOThreeDStyle Style() const { return style_; }
  void SetStyle(TKWOThreeDStyle value);
  TKWOThreeDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TKWOThreeDOrientation value);
  // Extra pixels between characters (SetTextCharacterExtra while drawing, when not 0).
  int Tracing() const { return tracing_; }
  void SetTracing(int value);

protected:
  // Copies the 3D values without notifying.
  void copyFrom(const TKWO3DCaption& other);

private:
  TKWODisabledStyle disabledStyle_ = dsAuto;
  std::uint8_t lightDepth_ = 1;
  std::uint8_t shadowDepth_ = 1;
  TColor lightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  TKWOThreeDStyle style_ = tdNone;
  TKWOThreeDOrientation orientation_ = toTopLeft;
  int tracing_ = 0;
};

// Degrees, 0 .. 359 (360 is stored as 0).
using TKWOAngle = std::uint16_t;

class TKWOFxCaption : public TKWO3DCaption {
  KESTRUM_CLASS(TKWOFxCaption, TKWO3DCaption)

public:
  explicit TKWOFxCaption(TPersistent* owner);

  // The 3D caption's values and, from an Fx caption, Angle, PosX and PosY, in one update with one
  // notification.
  void Assign(TPersistent* source) override;
  // The 3D caption's text; with an angle its closing "}" becomes "," and " rot: <angle>}" follows.
  AnsiString GetSetStr() override;

  // The text's rotation, counter-clockwise; a value of 360 or more is taken modulo 360.
  TKWOAngle Angle() const { return angle_; }
  void SetAngle(int value);
  // Index 0 PosX, 1 PosY: an offset added to where the text is drawn.
  std::uint16_t GetPos(int index) const { return index == 0 ? posX_ : posY_; }
  void SetPos(int index, std::uint16_t value);
  std::uint16_t PosX() const { return posX_; }
  std::uint16_t PosY() const { return posY_; }
  // Both offsets with one notification (none when neither changes).
  void SetPosXY(std::uint16_t x, std::uint16_t y);

private:
  TKWOAngle angle_ = 0;
  std::uint16_t posX_ = 0;
  std::uint16_t posY_ = 0;
};
