// TKWOGradient: the persistent description of a colour gradient that a fill or a control carries
// (two colours, or a list of stops; a number of colour steps; a style; an optional palette), which
// it turns into a list of colours and paints through KWOGradientPaintExt.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOGraphUtils.h"
#include "components/runtime/KWOObject.h"

// Colour steps of a whole gradient, 2 .. 65535.
using TKWOColorCount = std::uint16_t;

class TKWOGradient : public TKWOObject {
  KESTRUM_CLASS(TKWOGradient, TKWOObject)

public:
  // 16 colours from clBlue to black, gstVertical, two-colour mode, no palette.
  explicit TKWOGradient(TPersistent* owner);
  ~TKWOGradient() override;
  TKWOGradient(const TKWOGradient&) = delete;
  TKWOGradient& operator=(const TKWOGradient&) = delete;

  // From another gradient: every setting and the stops, in one update; anything else as TPersistent.
  void Assign(TPersistent* source) override;

  // The setters store a changed value and Change (rebuild, then notify).
  TKWOColorCount ColorCount() const { return colorCount_; }
  void SetColorCount(TKWOColorCount value);  // values below 2 become 2
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TColor EndColor() const { return endColor_; }
  void SetEndColor(TColor value);
  bool PaletteRealize() const { return paletteRealize_; }
  void SetPaletteRealize(bool value);
  TKWOGradientStyle Style() const { return style_; }
  void SetStyle(TKWOGradientStyle value);
  bool TwoColors() const { return twoColors_; }
  void SetTwoColors(bool value);
  // The stops of multi-colour mode (clNone: a hard two-step transition to the next stop).
  const TKWOColorList& Colors() const { return colors_; }
  // Copies the stops (cleared first), then Change.
  void SetColors(const TKWOColorList& colors);

  // The colours painted.
  const TKWOColorList& ColorList() const { return colorList_; }
  // The palette of the colours while PaletteRealize, else null.
  HPALETTE GetPalette() const { return paletteRealize_ ? palette_ : nullptr; }
  // The option bits PaintGradient passes: kKWOGradientPalette while PaletteRealize, else 0.
  std::uint16_t PaintOptions() const { return paletteRealize_ ? kKWOGradientPalette : 0; }
  void PaintGradient(TCanvas* canvas, const TRect& rect);
  // While PaletteRealize, selects the palette into the canvas (foreground) and realises it.
  void SetRealPalette(TCanvas* canvas);

  // Rebuilds the colours (InitPalette), then notifies.
  void Change() override;
  // The colour list (and the palette) from the settings. Two-colour mode: ColorCount colours from
  // Color to EndColor. Multi-colour mode with n >= 2 stops, m of them not clNone: segments of
  // ColorCount div n (the first) and ColorCount div m colours between neighbouring stops; a clNone
  // stop gives two-step segments instead. Fewer than two stops: no colours.
  void InitPalette();
  // "tVertical, Col: 16, 2 col mode": the style's name from its third character, the count, the mode.
  AnsiString GetSetStr() override;

  // "ColorList": the stops as a list of integers, written only when there is a stop.
  void DefineProperties(TFiler* filer) override;

private:
  void destroyPalette();
  void readColorArray(TReader* reader);
  void writeColorArray(TWriter* writer);

  TKWOColorCount colorCount_ = 16;
  TColor color_ = clBlue;
  TKWOColorList colorList_;
  TColor endColor_ = clBlack;
  bool paletteRealize_ = false;
  HPALETTE palette_ = nullptr;
  TKWOGradientStyle style_ = gstVertical;
  TKWOColorList colors_;
  bool twoColors_ = true;
};
