// The shadow settings of the library's controls (TKWOShadow) and the error its docked labels and
// buttons raise when a control gets a second one. The routines that draw standard glyphs are in
// KWOShadowWindows.h.
#pragma once

#include "classlib/core/Colors.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOObject.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TComponent;

KESTRUM_ENUM(TKWOShadowStyle, hssNone, hssSolid, hssTracing)

// A persistent sub-object: each setter stores a changed value and notifies the owner.
class TKWOShadow : public TKWOObject {
  KESTRUM_CLASS(TKWOShadow, TKWOObject)

public:
  // clBtnShadow, 6 pixels, hssSolid.
  explicit TKWOShadow(TPersistent* owner);

  // From another shadow: style, colour and depth with one notification; anything else goes to the
  // base.
  void Assign(TPersistent* source) override;
  // "{" + the style's name without "hss" + (", " + Depth unless hssNone) + "}": "{Solid, 6}", "{None}".
  AnsiString GetSetStr() override;

  TColor Color() const { return color_; }
  void SetColor(TColor value);
  std::uint8_t Depth() const { return depth_; }
  void SetDepth(std::uint8_t value);
  TKWOShadowStyle Style() const { return style_; }
  void SetStyle(TKWOShadowStyle value);

private:
  TColor color_ = clBtnShadow;
  std::uint8_t depth_ = 6;
  TKWOShadowStyle style_ = hssSolid;
};

// Raises Exception: "Component <component's name>:\rA TKWODockLabel- or Button component was already
// attached to the component: <other's name>\rOnly one KWODockXXXX per control is allowed." (a
// missing component gives an empty name).
[[noreturn]] void KWORaiseDockError(TComponent* component, TComponent* other);

// The library's glyph strip as a bitmap resource (a BITMAPINFOHEADER, then 24-bit bottom-up rows):
// 9 cells of 13 x 14 in TKWOGlyphKind's order from gkEllipsis, black on the olive that the strip's
// bottom-left pixel makes transparent. Made once; the bytes live as long as the program.
std::string_view KWOGlyphStripDib();
// Registers the strip under the name "KWOBMPGLYPH" (the controls' start step).
void KWORegisterGlyphStrip();

// The buttons' timers: a slot's timer taken out of the slot first, then stopped and freed, so that
// its own event may be what stops it; and an interval of 0 as the system's shortest.
void KWOStopTimer(std::unique_ptr<TKWOTimer>& slot);
inline TKWOTimerInterval KWOTimerInterval(int ms) { return static_cast<TKWOTimerInterval>(ms < 1 ? 1 : ms); }
