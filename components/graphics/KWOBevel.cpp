// The bevel settings, its extents and the layout of its painting (KWOBevel.h); the painting itself is
// in KWOBevelWindows.cpp.
#include "components/graphics/KWOBevel.h"

#include "classlib/core/ScopeExit.h"

#include <algorithm>

namespace {

// What a bevel style of a width takes from the rectangle: the width, and one pixel more for the two
// frame styles; nothing for bvNone.
int styleInset(TKWOBevelStyle style, int width) {
  if (style == bvNone) return 0;
  return width + (style == bvFrameLowered || style == bvFrameRaised ? 1 : 0);
}

// The result is not clamped: (0, 0, 4, 4) shrunk by 3 gives (3, 3, 1, 1), so a rectangle smaller
// than the frame comes out with its right side left of its left side.
TRect shrunk(const TRect& r, int left, int top, int right, int bottom) {
  return TRect(r.Left + left, r.Top + top, r.Right - right, r.Bottom - bottom);
}
TRect shrunk(const TRect& r, int n) { return shrunk(r, n, n, n, n); }

// PaintSteps indexes this by the ordinal of the edge style, so the entries have to stay in the
// order of TKWOEdgeStyle; etEtched, ordinal 5, takes the sixth entry.
constexpr std::uint32_t kEdgeFlags[] = {4, 1, 8, 2, 9, 6, 5, 10};  // BDR_/EDGE_ by TKWOEdgeStyle

}  // namespace

// The defaults repeat the field initialisers of the class, and the two must change together, or
// the declared defaults no longer describe a fresh bevel. Where a getter and setter serve several
// properties, the number after them is the index they receive.
void TKWOBevel::Publish(TPublisher<TKWOBevel>& p) {
  p.Property("StyleInner", &TKWOBevel::StyleInner, &TKWOBevel::SetStyleInner).Default(bvNone);
  p.Property("StyleOuter", &TKWOBevel::StyleOuter, &TKWOBevel::SetStyleOuter).Default(bvNone);
  p.Property("WidthInner", &TKWOBevel::GetWidth, &TKWOBevel::SetWidth, 0).Default(1);
  p.Property("WidthOuter", &TKWOBevel::GetWidth, &TKWOBevel::SetWidth, 1).Default(1);
  p.Property("BorderColor", &TKWOBevel::GetColor, &TKWOBevel::SetColor, 0).Default(clBtnFace).Idents(ColorIdents);
  p.Property("LightColor", &TKWOBevel::GetColor, &TKWOBevel::SetColor, 1).Default(clBtnHighlight).Idents(ColorIdents);
  p.Property("ShadowColor", &TKWOBevel::GetColor, &TKWOBevel::SetColor, 2).Default(clBtnShadow).Idents(ColorIdents);
  p.Property("BorderInnerWidth", &TKWOBevel::BorderInnerWidth, &TKWOBevel::SetBorderSpace).Default(0);
  p.Property("BorderWidth", &TKWOBevel::BorderWidth, &TKWOBevel::SetBorderWidth).Default(0);
  p.Property("BorderSides", &TKWOBevel::BorderSides, &TKWOBevel::SetBorderSides).Default(kKWOAllFrameSides);
  p.Property("EdgeStyle", &TKWOBevel::EdgeStyle, &TKWOBevel::SetEdgeStyle).Default(etEtched);
  p.Property("Mode", &TKWOBevel::Mode, &TKWOBevel::SetMode);
  p.Property("StandardStyle", &TKWOBevel::StandardStyle, &TKWOBevel::SetStyle).Default(lsSingleLowered);
}

// The extents need no computing here: with the initial settings (bmCustom, no styles, no borders)
// both come to 0, which is what the fields start with.
TKWOBevel::TKWOBevel(TPersistent* owner) : TKWOObject(owner) {}

void TKWOBevel::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOBevel*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  const bool outer = IsUpdating();
  BeginUpdate();
  styleInner_ = other->styleInner_;
  styleOuter_ = other->styleOuter_;
  widthInner_ = other->widthInner_;
  widthOuter_ = other->widthOuter_;
  borderColor_ = other->borderColor_;
  lightColor_ = other->lightColor_;
  shadowColor_ = other->shadowColor_;
  borderInnerWidth_ = other->borderInnerWidth_;
  borderWidth_ = other->borderWidth_;
  borderSides_ = other->borderSides_;
  edgeStyle_ = other->edgeStyle_;
  mode_ = other->mode_;
  standardStyle_ = other->standardStyle_;
  noFrame_ = other->noFrame_;
  // The fields above were written without their setters, so nothing has recomputed the extents
  // yet.
  updateExtents();
  if (!outer) EndUpdate(true);
}

void TKWOBevel::Change() {
  // This comes before the notification so that a listener which reads Extent or ClientExtent to
  // lay itself out gets the new values.
  updateExtents();
  TKWOObject::Change();
}

// The two extents differ only for a custom bevel with an outer shadow. With WidthInner 1,
// WidthOuter 3 and BorderInnerWidth 2, extent_ is 1 + 2 = 3 and clientExtent_ is 1 + 3 + 2 = 6.
void TKWOBevel::updateExtents() {
  extent_ = GetBevelExtend();
  clientExtent_ = mode_ == bmCustom && styleOuter_ == bvShadow ? widthInner_ + widthOuter_ + borderInnerWidth_ : extent_;
}

AnsiString TKWOBevel::GetSetStr() {
  const AnsiString name = GetEnumName(KestrumEnumTypeInfo(static_cast<TKWOBevelMode*>(nullptr)), mode_);
  // Positions count from 1, so starting at 3 drops the two-letter prefix and bmEdge gives {Edge}.
  // The length asked for is more than what is left; SubString stops at the end of the name.
  return "{" + name.SubString(3, name.Length()) + "}";
}

int TKWOBevel::GetBevelExtend() const {
  switch (mode_) {
    case bmCustom:
      // The outer shadow lies on the right and bottom; the top and left have the inner frame only.
      if (styleOuter_ == bvShadow) return widthInner_ + borderInnerWidth_;
      // With BorderWidth 3, BorderInnerWidth 1, an outer bvFrameRaised of width 2 and no inner
      // style, this is 3 + 1 + (2 + 1) + 0 = 7.
      return borderWidth_ + borderInnerWidth_ + styleInset(styleOuter_, widthOuter_) + styleInset(styleInner_, widthInner_);
    case bmStandard: return KWODrawStdFrameExt(standardStyle_) + borderInnerWidth_;
    // One chosen side is enough to make all four count 2 pixels, because PaintSteps reserves
    // strips of that width for the sides without an edge.
    case bmEdge: return (borderSides_.Empty() ? 0 : 2) + borderInnerWidth_;
    // This is bmWindows. The no-frame flag drops the inner border together with the 2 pixels of
    // the frame.
    default: return noFrame_ ? 0 : borderInnerWidth_ + 2;
  }
}

// Works from the settings and not from the stored extents. It has to give the same rectangle as
// PaintSteps leaves in inner, so a change to one of them needs the same change in the other and in
// GetBevelExtend.
TRect TKWOBevel::ClientRect(const TRect& rect) const {
  if (mode_ == bmCustom && styleOuter_ == bvShadow) {
    const int topLeft = widthInner_ + borderInnerWidth_;
    // With WidthInner 1, BorderInnerWidth 2 and WidthOuter 3, (0, 0, 100, 50) becomes (3, 3, 94,
    // 44).
    return shrunk(rect, topLeft, topLeft, topLeft + widthOuter_, topLeft + widthOuter_);
  }
  return shrunk(rect, GetBevelExtend());
}

std::vector<TKWOBevelStep> TKWOBevel::PaintSteps(const TRect& rect, bool transparent, TRect* inner) const {
  std::vector<TKWOBevelStep> steps;
  TRect r = rect;
  // Set before the early return, so that a frame without room hands back the whole rectangle.
  if (inner) *inner = r;
  const bool shadow = mode_ == bmCustom && styleOuter_ == bvShadow;
  // GetBevelExtend counts the top and left only, so it is 0 for a shadow with WidthInner 0 and no
  // inner border; the second test keeps such a shadow from being skipped.
  if (GetBevelExtend() == 0 && !(shadow && widthOuter_ > 0)) return steps;
  // Border rings: painted unless transparent; either way the rectangle moves in by their count.
  const auto rings = [&](int count) {
    if (count <= 0) return;
    if (!transparent) {
      TKWOBevelStep step;
      step.Kind = TKWOBevelStep::Rings;
      step.Rect = r;
      step.Width = count;
      steps.push_back(step);
    }
    r = shrunk(r, count);
  };
  // A bevel style: painted, and the rectangle moves in by what the extent counts for it (also for
  // bvFlat, bvSpace and an inner bvShadow, which the frame routine leaves where they are).
  const auto frame = [&](TKWOBevelStyle style, int width) {
    if (style == bvNone) return;
    TKWOBevelStep step;
    step.Kind = TKWOBevelStep::Frame3D;
    step.Rect = r;
    step.Style = style;
    step.Width = width;
    steps.push_back(step);
    r = shrunk(r, styleInset(style, width));
  };
  // Moves in by the same KWODrawStdFrameExt that GetBevelExtend counts, which keeps bmStandard's
  // painting and extents equal.
  const auto standard = [&](TKWOBorderStyle style) {
    TKWOBevelStep step;
    step.Kind = TKWOBevelStep::StandardFrame;
    step.Rect = r;
    step.StandardStyle = style;
    steps.push_back(step);
    r = shrunk(r, KWODrawStdFrameExt(style));
  };
  switch (mode_) {
    case bmCustom:
      if (shadow) {
        TKWOBevelStep step;
        step.Kind = TKWOBevelStep::FrameShadow;
        step.Rect = r;
        // For a shadow the two widths change their roles: WidthOuter is the depth of the shadow
        // and WidthInner the width of the frame inside it.
        step.Depth = widthOuter_;
        step.Width = widthInner_;
        steps.push_back(step);
        r = shrunk(r, widthInner_, widthInner_, widthInner_ + widthOuter_, widthInner_ + widthOuter_);
      } else {
        // The order runs from the outside in, as each call starts where the one before left r. On
        // (0, 0, 20, 20) with an outer bvFrameRaised of width 1 and BorderWidth 2, the rings start
        // at (2, 2, 18, 18) and the inner style at (4, 4, 16, 16).
        frame(styleOuter_, widthOuter_);
        rings(borderWidth_);
        frame(styleInner_, widthInner_);
      }
      break;
    case bmStandard:
      standard(standardStyle_);
      break;
    case bmEdge:
      if (!borderSides_.Empty()) {
        TKWOBevelStep step;
        step.Kind = TKWOBevelStep::Edge;
        step.Rect = r;
        // The remainder keeps the index within the table's eight entries.
        step.EdgeFlags = kEdgeFlags[static_cast<std::size_t>(edgeStyle_) % 8];
        step.SideFlags = (borderSides_.Contains(fsLeft) ? 1u : 0u) | (borderSides_.Contains(fsTop) ? 2u : 0u) |
                         (borderSides_.Contains(fsRight) ? 4u : 0u) | (borderSides_.Contains(fsBottom) ? 8u : 0u);
        // The sides without an edge keep a 2-pixel strip of the canvas's brush, so that the frame is
        // 2 pixels on every side, as the extent says.
        if (!transparent) {
          // The strips of two neighbouring sides overlap in their corner. PaintBevel unites them
          // into one region before filling, so the overlap does no harm.
          if (!borderSides_.Contains(fsLeft)) step.Strips.emplace_back(r.Left, r.Top, r.Left + 2, r.Bottom);
          if (!borderSides_.Contains(fsTop)) step.Strips.emplace_back(r.Left, r.Top, r.Right, r.Top + 2);
          if (!borderSides_.Contains(fsRight)) step.Strips.emplace_back(r.Right - 2, r.Top, r.Right, r.Bottom);
          if (!borderSides_.Contains(fsBottom)) step.Strips.emplace_back(r.Left, r.Bottom - 2, r.Right, r.Bottom);
        }
        steps.push_back(step);
        r = shrunk(r, 2);
      }
      break;
    default:
      // Reached for bmWindows only without the no-frame flag, since the flag makes the extent 0
      // and the method has returned by then. The width of lsLoweredExt has to equal the 2 that
      // GetBevelExtend adds.
      standard(lsLoweredExt);
      break;
  }
  rings(borderInnerWidth_);
  if (inner) *inner = r;
  return steps;
}

TColor TKWOBevel::GetColor(int index) const {
  return index == 0 ? borderColor_ : index == 1 ? lightColor_ : shadowColor_;
}

void TKWOBevel::SetStyleInner(TKWOBevelStyle value) {
  if (value == styleInner_) return;
  styleInner_ = value;
  Change();
}

void TKWOBevel::SetStyleOuter(TKWOBevelStyle value) {
  if (value == styleOuter_) return;
  styleOuter_ = value;
  Change();
}

void TKWOBevel::SetWidth(int index, int value) {
  // Clamped while still an int: 300 becomes 50, whereas a plain cast to the 8-bit type would make
  // it 44. The comparison below uses the clamped value, so setting 60 over 50 notifies nobody.
  const auto width = static_cast<TKWOBevelWidth>(std::clamp(value, 0, 50));
  TKWOBevelWidth& field = index == 0 ? widthInner_ : widthOuter_;
  if (width == field) return;
  field = width;
  Change();
}

void TKWOBevel::SetColor(int index, TColor value) {
  TColor& field = index == 0 ? borderColor_ : index == 1 ? lightColor_ : shadowColor_;
  if (value == field) return;
  field = value;
  Change();
}

void TKWOBevel::SetBorderSpace(TKWOBorderWidth value) {
  if (value == borderInnerWidth_) return;
  borderInnerWidth_ = value;
  Change();
}

void TKWOBevel::SetBorderWidth(TKWOBorderWidth value) {
  if (value == borderWidth_) return;
  borderWidth_ = value;
  Change();
}

void TKWOBevel::SetBorderSides(TKWOFrameSides value) {
  if (value == borderSides_) return;
  borderSides_ = value;
  Change();
}

void TKWOBevel::SetEdgeStyle(TKWOEdgeStyle value) {
  if (value == edgeStyle_) return;
  edgeStyle_ = value;
  Change();
}

void TKWOBevel::SetMode(TKWOBevelMode value) {
  if (value == mode_) return;
  mode_ = value;
  modeChanging_ = true;
  // Lowers the flag also when a listener throws out of Change.
  const TScopeExit done([&] { modeChanging_ = false; });
  Change();
}

void TKWOBevel::SetStyle(TKWOBorderStyle value) {
  if (value == standardStyle_) return;
  standardStyle_ = value;
  // In the other modes the standard style has no part in the frame, so there is nothing to
  // repaint.
  if (mode_ == bmStandard)
    Change();
  else
    updateExtents();
}

void TKWOBevel::SetNoFrame(bool value) {
  if (value == noFrame_) return;
  noFrame_ = value;
  Change();
}
