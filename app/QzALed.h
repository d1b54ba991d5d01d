// TqzALed: a small lamp, lit or dark, that blinks while lit. Its six shapes are the program's
// bitmap resources (ProgramImages.h), whose lime face and silver ground it paints with its lit or
// dark colour and its border colour.
//
//   Led->SetTrueColor(clGreen);
//   Led->ChangeValue(true);    // lit; with Blink, lit and dark in turn every Interval ms
//   Led->ChangeValue(false);   // dark, no timer
//
// Windows build only.
#pragma once

#include <memory>

#include "app/ProgramImages.h"
#include "classlib/visual/Controls.h"

class TBitmap;
class TTimer;

KESTRUM_ENUM_NAMES(TLEDStyle, "LEDSmall", "LEDLarge", "LEDSqSmall", "LEDSqLarge", "LEDVertical", "LEDHorizontal")

class TqzALed : public TGraphicControl {
  KESTRUM_CLASS(TqzALed, TGraphicControl)

public:
  // 16 x 16, dark.
  explicit TqzALed(TComponent* owner);
  ~TqzALed() override;

  TColor TrueColor() const { return trueColor_; }
  TColor FalseColor() const { return falseColor_; }
  TColor BorderColor() const { return borderColor_; }
  // A colour change pauses the blinking while the images are made anew, then resumes it.
  void SetTrueColor(TColor value);
  void SetFalseColor(TColor value);
  void SetBordColor(TColor value);
  bool Blink() const { return blink_; }
  void ChangeBlink(bool value);
  bool Bordered() const { return bordered_; }
  void ChangeBorder(bool value);
  bool Value() const { return value_; }
  // Lit (and blinking with Blink) or dark.
  void ChangeValue(bool value);
  unsigned Interval() const { return interval_; }
  // A running timer takes the new interval.
  void SetInterval(unsigned value);
  TLEDStyle LEDStyle() const { return style_; }
  void ChangeStyle(TLEDStyle value);

  // 0: the lit image shows, 1: the dark one.
  int Phase() const { return phase_; }
  // The blink timer, present only while blinking.
  TTimer* LedTimer() const { return timer_.get(); }

  TNotifyEvent OnTimer;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

protected:
  void Paint() override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;

  // The two images of the style, painted in the colours.
  void CreateLedBitmap();
  void FreeLedBitmap();
  void OnLedTimer(TObject* sender);
  void SetToTrueColor();
  void SetToFalseColor();
  void SetLedTimer();
  void ResetLedTimer();

private:
  void drawPhase();

  TColor trueColor_ = clLime;
  TColor falseColor_ = clSilver;
  TColor borderColor_ = clBtnFace;
  bool blink_ = true;
  bool bordered_ = true;
  bool value_ = false;
  unsigned interval_ = 1000;
  TLEDStyle style_ = LEDSmall;
  std::unique_ptr<TBitmap> lit_;
  std::unique_ptr<TBitmap> dark_;
  std::unique_ptr<TTimer> timer_;
  int phase_ = 1;
};
