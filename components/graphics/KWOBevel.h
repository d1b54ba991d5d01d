// TKWOBevel: how a control frames itself. In one of four modes (a custom pair of bevels with border
// rings, a standard frame, an edge on chosen sides, or the window border's look) with an inner border
// of the border colour, it reports the frame's width on each side (the extents), the rectangle left
// inside it (ClientRect) and paints it (PaintBevel) with the drawing toolbox's frames
// (KWOGraphUtilsWindows.h).
//
// The extents, ClientRect and what PaintBevel paints and returns always agree: PaintSteps lays out the
// painting portably, each step moving the rectangle in by exactly what the extents count, and
// PaintBevel runs those steps.
//
// A sub-object (TKWOObject): every setter compares, stores a changed value and notifies (Change), and
// Change first brings the extents up to date.
#pragma once

#include "components/graphics/KWOGraph.h"
#include "components/graphics/KWOGraphUtils.h"
#include "components/runtime/KWOObject.h"

#include <cstdint>
#include <vector>

class TCanvas;

KESTRUM_ENUM(TKWOEdgeStyle, etRaisedInner, etRaisedOuter, etSunkenInner, etSunkenOuter, etBump, etEtched, etRaised,
             etSunken)
KESTRUM_ENUM(TKWOBevelMode, bmCustom, bmStandard, bmEdge, bmWindows)
// 0 .. 50; larger values are clamped.
using TKWOBevelWidth = std::uint8_t;
// 0 .. 255.
using TKWOBorderWidth = std::uint8_t;

// One step of painting a bevel: the frame routine to call on Rect (which it paints inward from).
struct TKWOBevelStep {
  enum TKind { FrameShadow, Frame3D, StandardFrame, Edge, Rings };
  TKind Kind = Frame3D;
  TRect Rect;
  TKWOBevelStyle Style = bvNone;                // Frame3D
  TKWOBorderStyle StandardStyle = lsNone;       // StandardFrame
  int Width = 0;                                // Frame3D and FrameShadow: the width; Rings: their count
  int Depth = 0;                                // FrameShadow: the shadow's depth
  std::uint32_t EdgeFlags = 0, SideFlags = 0;   // Edge: the BDR_/EDGE_ and BF_ flags of DrawEdge
  std::vector<TRect> Strips;                    // Edge: the 2-pixel strips of the sides not drawn
};

class TKWOBevel : public TKWOObject {
  KESTRUM_CLASS(TKWOBevel, TKWOObject)

public:
  // bmCustom, no styles, widths 1, no borders, all sides, etEtched, lsSingleLowered.
  explicit TKWOBevel(TPersistent* owner);

  // From another bevel: every published value and the no-frame flag, in one update with one
  // notification; anything else goes to TPersistent.
  void Assign(TPersistent* source) override;
  // Brings the extents up to date, then notifies.
  void Change() override;
  // "{" + the mode's name from its third character + "}": "{Custom}".
  AnsiString GetSetStr() override;

  // The frame's width on the top and left sides (and on every side, but for an outer shadow):
  // bmCustom with StyleOuter bvShadow: WidthInner + BorderInnerWidth; otherwise BorderWidth +
  // BorderInnerWidth plus, for each style that is not bvNone, its width, and 1 more for the frame
  // styles. bmStandard: the standard frame's width + BorderInnerWidth. bmEdge: 2 (with a side) +
  // BorderInnerWidth. bmWindows: 0 with the no-frame flag, else BorderInnerWidth + 2.
  int GetBevelExtend() const;
  // The last extents computed by Change: top and left, and right and bottom (an outer shadow adds
  // WidthOuter on the right and bottom).
  int Extent() const { return extent_; }
  int ClientExtent() const { return clientExtent_; }
  // rect without the frame.
  TRect ClientRect(const TRect& rect) const;
  // The steps PaintBevel takes, in order, and (inner) the rectangle left inside them; none when the
  // frame takes no room (not transparent: the border rings and the edge's strips are painted;
  // transparent: only skipped over).
  std::vector<TKWOBevelStep> PaintSteps(const TRect& rect, bool transparent, TRect* inner = nullptr) const;
  // Paints the bevel on canvas around rect and returns the rectangle inside it (ClientRect(rect)).
  virtual TRect PaintBevel(TCanvas* canvas, const TRect& rect, bool transparent);

  TKWOBevelStyle StyleInner() const { return styleInner_; }
  void SetStyleInner(TKWOBevelStyle value);
  TKWOBevelStyle StyleOuter() const { return styleOuter_; }
  void SetStyleOuter(TKWOBevelStyle value);
  // Index 0 WidthInner, 1 WidthOuter.
  TKWOBevelWidth GetWidth(int index) const { return index == 0 ? widthInner_ : widthOuter_; }
  void SetWidth(int index, int value);
  TKWOBevelWidth WidthInner() const { return widthInner_; }
  TKWOBevelWidth WidthOuter() const { return widthOuter_; }
  // Index 0 BorderColor, 1 LightColor, 2 ShadowColor.
  TColor GetColor(int index) const;
  void SetColor(int index, TColor value);
  TColor BorderColor() const { return borderColor_; }
  TColor LightColor() const { return lightColor_; }
  TColor ShadowColor() const { return shadowColor_; }
  // BorderInnerWidth: rings of the border colour inside the frame, in every mode.
  TKWOBorderWidth BorderInnerWidth() const { return borderInnerWidth_; }
  void SetBorderSpace(TKWOBorderWidth value);
  // BorderWidth: rings of the border colour between a custom bevel's outer and inner style.
  TKWOBorderWidth BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(TKWOBorderWidth value);
  TKWOFrameSides BorderSides() const { return borderSides_; }
  void SetBorderSides(TKWOFrameSides value);
  TKWOEdgeStyle EdgeStyle() const { return edgeStyle_; }
  void SetEdgeStyle(TKWOEdgeStyle value);
  TKWOBevelMode Mode() const { return mode_; }
  // ModeChanging is true while the change notification of a new mode runs.
  void SetMode(TKWOBevelMode value);
  bool ModeChanging() const { return modeChanging_; }
  TKWOBorderStyle StandardStyle() const { return standardStyle_; }
  // Stores a changed value; notifies only in bmStandard.
  void SetStyle(TKWOBorderStyle value);
  // The window's own border stands for the frame: bmWindows then takes no room.
  bool NoFrame() const { return noFrame_; }
  void SetNoFrame(bool value);

private:
  void updateExtents();

  TKWOBevelStyle styleInner_ = bvNone;
  TKWOBevelStyle styleOuter_ = bvNone;
  TKWOBevelWidth widthInner_ = 1;
  TKWOBevelWidth widthOuter_ = 1;
  TColor borderColor_ = clBtnFace;
  TColor lightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  TKWOBorderWidth borderInnerWidth_ = 0;
  TKWOBorderWidth borderWidth_ = 0;
  TKWOFrameSides borderSides_ = kKWOAllFrameSides;
  TKWOEdgeStyle edgeStyle_ = etEtched;
  int extent_ = 0;
  int clientExtent_ = 0;
  TKWOBevelMode mode_ = bmCustom;
  TKWOBorderStyle standardStyle_ = lsSingleLowered;
  bool noFrame_ = false;
  bool modeChanging_ = false;
};
