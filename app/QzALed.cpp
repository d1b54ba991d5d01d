// TqzALed: the lamp's images, its value and blinking, and its painting.
#include "app/QzALed.h"

#include "classlib/core/Resources.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "classlib/visual/Timers.h"

TqzALed::TqzALed(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 16, 16);
  // The size set above is provisional: this call resizes the control to the image of the initial
  // style.
  CreateLedBitmap();
}

TqzALed::~TqzALed() {
  // The timer's handler is bound to this object, so the timer goes before the images.
  ResetLedTimer();
  FreeLedBitmap();
}

void TqzALed::FreeLedBitmap() {
  lit_.reset();
  dark_.reset();
}

// Both images are loaded afresh on every call instead of being repainted, because the fills look
// for the resource's lime and silver, which an earlier painting has already replaced.
void TqzALed::CreateLedBitmap() {
  FreeLedBitmap();
  lit_ = std::make_unique<TBitmap>();
  dark_ = std::make_unique<TBitmap>();
  const TLedBitmap& image = LedBitmap(style_);
  // Any rebuild, even for a colour change, brings the control back to the image's size at its
  // current position.
  SetBounds(Left(), Top(), image.Width, image.Height);
  const char* name = bordered_ ? image.Bordered : image.Borderless;
  try {
    lit_->LoadFromResourceName(nullptr, name);
    dark_->LoadFromResourceName(nullptr, name);
  } catch (const EResNotFound&) {
    // A program without the images shows an empty lamp.
    lit_ = std::make_unique<TBitmap>();
    dark_ = std::make_unique<TBitmap>();
    // The empty bitmaps have no surface to fill, and Paint skips them.
    return;
  }
  const auto paint = [this](TBitmap* bitmap, TColor face) {
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(face);
    // Replaces the connected lime area around the centre, starting at (8, 8) in a 16 x 16 image,
    // and stops at the first other colour.
    canvas->FloodFill(bitmap->Width() / 2, bitmap->Height() / 2, clLime, fsSurface);
    // A face just painted silver, the default dark colour, is not caught by this second fill,
    // since the outline separates it from the ground.
    if (!bordered_) {
      canvas->Brush()->SetColor(borderColor_);
      canvas->FloodFill(0, 0, clSilver, fsSurface);
    }
  };
  paint(lit_.get(), trueColor_);
  paint(dark_.get(), falseColor_);
}

void TqzALed::drawPhase() {
  if (Parent() != nullptr && Parent()->HandleAllocated()) Repaint();
  else Invalidate();
}

void TqzALed::SetToTrueColor() {
  phase_ = 0;
  drawPhase();
}

void TqzALed::SetToFalseColor() {
  phase_ = 1;
  drawPhase();
}

void TqzALed::SetLedTimer() {
  // A timer that already runs is kept, so its rhythm is not restarted.
  if (timer_ || ComponentState().Contains(csDesigning)) return;
  // Blinking starts lit, so the first tick turns the lamp dark.
  phase_ = 0;
  timer_ = std::make_unique<TTimer>(nullptr);
  timer_->SetInterval(interval_);
  timer_->OnTimer = TNotifyEvent(this, &TqzALed::OnLedTimer);
}

void TqzALed::ResetLedTimer() { timer_.reset(); }

void TqzALed::OnLedTimer(TObject*) {
  phase_ = 1 - phase_;
  drawPhase();
  // Called after the switch, so a handler reading Phase() gets the new phase.
  if (OnTimer) OnTimer(this);
}

void TqzALed::ChangeValue(bool value) {
  if (value_ == value) return;
  value_ = value;
  if (value) {
    SetToTrueColor();
    if (blink_) SetLedTimer();
  } else {
    // The timer stops first; left running, its next tick would light the dark lamp again.
    ResetLedTimer();
    SetToFalseColor();
  }
}

// The steady phase is restored before the timer is decided on: a lit lamp caught in its dark half
// (phase 1) when blinking is switched off returns to phase 0 and stays lit.
void TqzALed::ChangeBlink(bool value) {
  if (blink_ == value) return;
  if (value_) SetToTrueColor();
  else SetToFalseColor();
  blink_ = value;
  if (blink_ && value_) SetLedTimer();
  else ResetLedTimer();
}

void TqzALed::ChangeStyle(TLEDStyle value) {
  if (style_ == value) return;
  style_ = value;
  CreateLedBitmap();
  Invalidate();
}

void TqzALed::ChangeBorder(bool value) {
  if (bordered_ == value) return;
  bordered_ = value;
  CreateLedBitmap();
  Invalidate();
}

namespace {

// Sets a colour with the blinking paused while the images are made anew.
template <class F>
void recolour(TqzALed& led, bool blink, F&& change) {
  // This clears the LED's own flag, so the earlier setting has to arrive by value in blink.
  led.ChangeBlink(false);
  change();
  led.ChangeBlink(blink);
  // With blinking off, both ChangeBlink calls return early and draw nothing, so the new colour
  // needs this.
  led.Invalidate();
}

}  // namespace

void TqzALed::SetTrueColor(TColor value) {
  if (trueColor_ == value) return;
  recolour(*this, blink_, [&] {
    trueColor_ = value;
    CreateLedBitmap();
  });
}

void TqzALed::SetFalseColor(TColor value) {
  if (falseColor_ == value) return;
  recolour(*this, blink_, [&] {
    falseColor_ = value;
    CreateLedBitmap();
  });
}

void TqzALed::SetBordColor(TColor value) {
  if (borderColor_ == value) return;
  recolour(*this, blink_, [&] {
    borderColor_ = value;
    CreateLedBitmap();
  });
}

void TqzALed::SetInterval(unsigned value) {
  // Kept even without a timer, for the next SetLedTimer.
  interval_ = value;
  if (timer_) timer_->SetInterval(value);
}

void TqzALed::Paint() {
  TBitmap* image = phase_ == 0 ? lit_.get() : dark_.get();
  if (image != nullptr && !image->Empty()) Canvas()->StretchDraw(ClientRect(), image);
}

void TqzALed::CMMouseEnter(TMessage& message) {
  TGraphicControl::CMMouseEnter(message);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TqzALed::CMMouseLeave(TMessage& message) {
  TGraphicControl::CMMouseLeave(message);
  if (OnMouseLeave) OnMouseLeave(this);
}

// The defaults repeat the initial values of the class's fields, so the two must change together.
void TqzALed::Publish(TPublisher<TqzALed>& p) {
  p.Property("TrueColor", &TqzALed::TrueColor, &TqzALed::SetTrueColor)
      .Default(clLime)
      .Idents(ColorIdents)
      .TypeName("TColor");
  p.Property("FalseColor", &TqzALed::FalseColor, &TqzALed::SetFalseColor)
      .Default(clSilver)
      .Idents(ColorIdents)
      .TypeName("TColor");
  p.Property("BorderColor", &TqzALed::BorderColor, &TqzALed::SetBordColor)
      .Default(clBtnFace)
      .Idents(ColorIdents)
      .TypeName("TColor");
  // Blink and Value can be set in either order, as each setter checks the other's field before
  // starting the timer.
  p.Property("Blink", &TqzALed::Blink, &TqzALed::ChangeBlink).Default(true);
  p.Property("Bordered", &TqzALed::Bordered, &TqzALed::ChangeBorder).Default(true);
  p.Property("Value", &TqzALed::Value, &TqzALed::ChangeValue).Default(false);
  p.Property("Interval", &TqzALed::Interval, &TqzALed::SetInterval).Default(1000);
  p.Property("LEDStyle", &TqzALed::LEDStyle, &TqzALed::ChangeStyle).Default(LEDSmall);
  p.Property("OnTimer", &TqzALed::OnTimer);
  p.Property("OnMouseEnter", &TqzALed::OnMouseEnter);
  p.Property("OnMouseLeave", &TqzALed::OnMouseLeave);
}
