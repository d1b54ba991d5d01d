// Frames, borders, button faces and arrows over GDI.
#include "components/graphics/KWOGraphUtilsDetailWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/runtime/KWOProcs.h"

using namespace kwo_graph_detail;

namespace {

// All four sides of a rectangle, as BF_ flags for DrawEdge. The frame code ORs BF_SOFT and
// BF_ADJUST onto this, and names the sides one by one where a ring is open or its sides differ.
constexpr UINT kRect = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

// With BF_ADJUST in flags DrawEdge also shrinks r on the sides it drew, so the next call nests
// inside this one. Without it r stays put and the next call paints on the same rectangle.
void edge(HDC dc, RECT& r, UINT edgeKind, UINT flags) { DrawEdge(dc, &r, edgeKind, flags); }

void fill(HDC dc, const TRect& r, COLORREF color) {
  if (r.IsEmpty()) return;
  const RECT wr = WinRect(r);
  TGdiObject<HBRUSH> brush(CreateSolidBrush(color));
  FillRect(dc, &wr, brush.get());
}

// Unlike fill, paints just the one-pixel border inside r with the brush and leaves the interior as
// it was.
void frame(HDC dc, const TRect& r, COLORREF color) {
  if (r.IsEmpty()) return;
  const RECT wr = WinRect(r);
  TGdiObject<HBRUSH> brush(CreateSolidBrush(color));
  FrameRect(dc, &wr, brush.get());
}

// A one-pixel outline in the pen colour (Rectangle with a hollow brush).
void outline(HDC dc, const TRect& r, COLORREF color) {
  TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, color));
  const HGDIOBJ oldPen = SelectObject(dc, pen.get());
  // The hollow brush keeps Rectangle from filling the inside, so a face painted earlier survives.
  // Both old objects go back before pen leaves scope, since GDI cannot delete a pen that is still
  // selected into a DC.
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  // Right and Bottom are exclusive here: for (0,0,10,10) the outline lies on columns and rows 0
  // and 9, the same pixels that frame would cover.
  Rectangle(dc, r.Left, r.Top, r.Right, r.Bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

// Lines through the points with a solid one-pixel pen (the last point not painted).
void polyline(HDC dc, COLORREF color, std::initializer_list<POINT> points) {
  TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, color));
  const HGDIOBJ oldPen = SelectObject(dc, pen.get());
  // The list must hold at least one point, as the first is read before any check.
  auto p = points.begin();
  POINT position;
  // The old current position is kept and put back at the end, so a caller that draws with LineTo
  // itself is not disturbed.
  MoveToEx(dc, p->x, p->y, &position);
  // LineTo leaves out its end point, but the next segment starts there and paints it, so just the
  // very last point of the list stays unpainted. Callers rely on this where two polylines meet at
  // a corner.
  for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
  MoveToEx(dc, position.x, position.y, nullptr);
  SelectObject(dc, oldPen);
}

void cornerPixels(HDC dc, const TRect& r, COLORREF color) {
  SetPixel(dc, r.Left, r.Top, color);
  SetPixel(dc, r.Right - 1, r.Top, color);
  SetPixel(dc, r.Left, r.Bottom - 1, color);
  SetPixel(dc, r.Right - 1, r.Bottom - 1, color);
}

void focusRect(HDC dc, const TRect& r) {
  // The dotted pattern depends on the DC's text and background colours, so black and white are set
  // first and the caller's colours restored after. DrawFocusRect works by XOR: a second call on
  // the same rectangle removes it again.
  const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  const RECT wr = WinRect(r);
  DrawFocusRect(dc, &wr);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
}

// A negative n grows the rectangle, which the themed push button uses. Sizes are not checked:
// (0,0,4,4) shrunk by 3 gives the inverted (3,3,1,1).
TRect shrunk(const TRect& r, int n) { return TRect(r.Left + n, r.Top + n, r.Right - n, r.Bottom - n); }

// The kind of frame a style draws (0: none).
int faceKind(TKWOUserButtonStyle style, std::uint16_t options) {
  // The numbers mean nothing outside this file: they must match the case labels in KWODrawBtnFace.
  // The two Office styles yield 0, which draws no frame there but still gets the face fill, the
  // focus rectangle and the content inset.
  switch (style) {
    case ubsWin31: return 1;
    case ubsWin40: return (options & kKWOFace3D) ? 2 : 3;
    case ubsStudio: return 5;
    case ubsStudioFlat:
    case ubsFlat:
    case ubsFlatUnColored:
    case ubsNavigator:
    case ubsExplorer:
    case ubsExplorerColored: return 4;
    case ubsIntegrated:
    case ubsCombo: return 10;
    case ubsWin40Ext: return 14;
    case ubsOffice:
    case ubsOfficeTransp: return 0;
  }
  return 0;
}

bool isExplorer(TKWOUserButtonStyle style) { return style == ubsExplorer || style == ubsExplorerColored; }

void fillFace(HDC dc, const TRect& r, bool hot, TKWOUserButtonStyle style, TKWOButtonState state, COLORREF face) {
  // The explorer styles get no fill, so whatever is already on the canvas shows through the
  // button.
  if (isExplorer(style)) return;
  TBitmap* checker = nullptr;
  // A set option gets the checkered brush, except on a flat style under the mouse. Without an
  // application object, or if it returns no bitmap, the face is filled solid instead.
  if (state == bsOptionSet && !(KWODrawBtnIsFlat(style) && hot) && KWOApplication)
    checker = KWOApplication->GetBrushBitmap(static_cast<TColor>(face));
  if (!checker) {
    KWOFillSolidRect(dc, r, static_cast<TColor>(face));
    return;
  }
  const RECT wr = WinRect(r);
  TGdiObject<HBRUSH> brush(CreatePatternBrush(checker->Handle()));
  POINT oldOrigin;
  // Anchors the pattern at the DC's origin and not at the button, so the checkers of neighbouring
  // buttons line up. It must come before FillRect, and the old origin is put back afterwards.
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  FillRect(dc, &wr, brush.get());
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

}  // namespace

// ---- standard frames ----

bool KWODrawStdFrame(HDC dc, TRect& rect, TKWOBorderStyle style, std::uint16_t flags) {
  // Works on a copy that the BF_ADJUST calls shrink ring by ring; what is left goes back through
  // rect as the inner area. The caller's flags are merged into most DrawEdge calls as extra BF_
  // bits. The result is true even for lsNone, which changes nothing.
  RECT r = WinRect(rect);
  const UINT e = flags;
  switch (style) {
    case lsNone: break;
    case lsSingle:
      edge(dc, r, BDR_SUNKENOUTER, e | BF_LEFT | BF_TOP | BF_SOFT | BF_ADJUST);
      // No BF_ADJUST here, so right and bottom are drawn but not taken off the result: with flags
      // 0, (0,0,10,10) comes back as (1,1,10,10).
      edge(dc, r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
      break;
    case lsLowered: edge(dc, r, EDGE_SUNKEN, e | kRect | BF_SOFT | BF_ADJUST); break;
    case lsRaised: edge(dc, r, EDGE_RAISED, e | kRect | BF_SOFT | BF_ADJUST); break;
    case lsRaisedspb:
    case lsRaisedExt:
      edge(dc, r, BDR_RAISEDOUTER, e | kRect | BF_SOFT | BF_ADJUST);
      edge(dc, r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
      // The raised pair differ in the returned area alone. With flags 0, (0,0,20,20) becomes
      // (1,1,19,19) after the first edge and (1,1,18,18) after the second; lsRaisedExt then evens
      // it out to (2,2,18,18).
      if (style == lsRaisedExt) {
        ++r.left;
        ++r.top;
      }
      break;
    case lsLoweredspb:
      edge(dc, r, BDR_SUNKENOUTER, e | kRect | BF_ADJUST);
      edge(dc, r, BDR_SUNKENINNER, e | BF_LEFT | BF_TOP | BF_ADJUST);
      break;
    case lsLoweredExt:
      edge(dc, r, BDR_SUNKENOUTER, e | kRect | BF_ADJUST);
      edge(dc, r, BDR_SUNKENINNER, BF_LEFT | BF_TOP | BF_ADJUST);
      // The second edge took off left and top alone, giving (2,2,19,19) from (0,0,20,20) with
      // flags 0. This step makes the inset two pixels on each side.
      --r.right;
      --r.bottom;
      break;
    case lsFrameInset: edge(dc, r, EDGE_ETCHED, e | kRect | BF_ADJUST); break;
    case lsFrameOffset:
      edge(dc, r, BDR_RAISEDINNER, e | kRect | BF_ADJUST);
      edge(dc, r, BDR_SUNKENOUTER, e | kRect | BF_ADJUST);
      break;
    case lsWindowBorder:
      edge(dc, r, BDR_RAISEDOUTER, e | BF_RIGHT | BF_BOTTOM | BF_ADJUST);
      // With flags 0 the first edge drew and removed right and bottom only, so left and top are
      // moved in by hand. The second ring then sits one pixel in on all sides.
      ++r.left;
      ++r.top;
      edge(dc, r, BDR_RAISEDINNER, e | kRect | BF_ADJUST);
      break;
    case lsSingleRaised: edge(dc, r, BDR_RAISEDINNER, e | kRect | BF_ADJUST); break;
    case lsSingleLowered: edge(dc, r, BDR_SUNKENOUTER, e | kRect | BF_ADJUST); break;
    case lsDoubleRaised:
      edge(dc, r, BDR_RAISEDINNER, e | kRect | BF_ADJUST);
      edge(dc, r, BDR_RAISEDINNER, e | kRect | BF_ADJUST);
      break;
    case lsDoubleLowered:
      edge(dc, r, BDR_SUNKENOUTER, e | kRect | BF_ADJUST);
      edge(dc, r, BDR_SUNKENOUTER, e | kRect | BF_ADJUST);
      break;
  }
  rect = FromWinRect(r);
  return true;
}

bool KWODrawStdFrame(TCanvas* canvas, TRect& rect, TKWOBorderStyle style, std::uint16_t flags) {
  return KWODrawStdFrame(canvas->Handle(), rect, style, flags);
}

// ---- bevels, shadows, borders ----

bool KWODrawFrame3D(TCanvas* canvas, TRect& rect, TKWOBevelStyle style, TColor first, TColor second, int width) {
  // A true result means that a bevel was drawn and rect now holds the area inside it. On false
  // rect is unchanged, though bvFlat has still painted a one-pixel frame in the first colour,
  // whatever the width.
  if (width <= 0 || style == bvNone || style == bvShadow || style == bvSpace) return false;
  HDC dc = canvas->Handle();
  const COLORREF a = ColorRef(first), b = ColorRef(second);
  if (style == bvFlat) {
    frame(dc, rect, a);
    return false;
  }
  // The first colour is the light one: a raised bevel is light on its left and top (the inner
  // colour) and dark on its right and bottom (the outer colour); a lowered one the other way round.
  COLORREF outer = b, inner = a;
  if (style == bvLowered || style == bvFrameLowered) std::swap(outer, inner);
  // bvNormal ignores both colours and draws the bevel in black.
  if (style == bvNormal) outer = inner = RGB(0, 0, 0);
  const TRect r = rect;
  if (style == bvFrameLowered || style == bvFrameRaised) {
    for (int i = 0; i < width; ++i) {
      // Each pass draws the outer frame shifted right and down, then the inner one over it. For
      // (0,0,10,10) and width 1 these are (1,1,10,10) and (0,0,9,9), two pixels thick together,
      // hence the inset of width + 1 below.
      frame(dc, TRect(r.Left + i + 1, r.Top + i + 1, r.Right, r.Bottom), outer);
      frame(dc, TRect(r.Left, r.Top, r.Right - i - 1, r.Bottom - i - 1), inner);
    }
    rect = shrunk(r, width + 1);
    return true;
  }
  if (width == 1) {
    // The two lines share their corners without overlap. For (0,0,10,10) the first starts on (0,9)
    // and stops short of (9,0); the second paints (9,0) and stops short of (0,9). So the top-right
    // pixel takes the outer colour and the bottom-left one the inner colour.
    polyline(dc, inner, {{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
    polyline(dc, outer, {{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}});
  } else {
    const int w = width;
    // Each band is an L of thickness w, cut diagonally at the bottom-left and top-right corners,
    // so the two colours meet there in a mitre.
    const POINT bottomRight[6] = {{r.Right, r.Top},           {r.Right, r.Bottom},         {r.Left, r.Bottom},
                                  {r.Left + w, r.Bottom - w}, {r.Right - w, r.Bottom - w}, {r.Right - w, r.Top + w}};
    const POINT topLeft[6] = {{r.Left, r.Bottom},       {r.Left, r.Top},         {r.Right, r.Top},
                              {r.Right - w, r.Top + w}, {r.Left + w, r.Top + w}, {r.Left + w, r.Bottom - w}};
    TSavedDC saved(dc);
    // Without a pen Polygon adds no outline, and the bands consist of brush colour alone.
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (int band = 0; band < 2; ++band) {
      TGdiObject<HBRUSH> brush(CreateSolidBrush(band == 0 ? outer : inner));
      const HGDIOBJ old = SelectObject(dc, brush.get());
      Polygon(dc, band == 0 ? bottomRight : topLeft, 6);
      // The brush must be deselected within the pass, because it goes out of scope before the next
      // band creates its own.
      SelectObject(dc, old);
    }
  }
  rect = shrunk(r, width);
  return true;
}

// Reserves depth pixels at the right and bottom for the shadow, draws frameWidth nested frames in
// what remains, and returns the inside in rect. With (0,0,100,50), depth 4 and width 1, the frame
// is drawn on (0,0,96,46) and rect ends as (1,1,95,45). Depth 0 draws the frames alone.
bool KWODrawFrameShadow(TCanvas* canvas, TRect& rect, TColor frameColor, TColor shadow, TColor background,
                        std::uint8_t depth, std::uint8_t frameWidth, bool transparent, std::uint16_t) {
  HDC dc = canvas->Handle();
  const TRect r = rect;
  const int d = depth;
  if (d > 0) {
    const COLORREF s = ColorRef(shadow);
    // The strips start d pixels down and d pixels in, which makes the shadow look offset from the
    // frame.
    fill(dc, TRect(r.Right - d, r.Top + d, r.Right, r.Bottom), s);
    fill(dc, TRect(r.Left + d, r.Bottom - d, r.Right, r.Bottom), s);
    // The offset leaves two d by d squares uncovered, at the top right and bottom left. They get
    // the background colour, or keep the old pixels when transparent.
    if (!transparent) {
      const COLORREF bg = ColorRef(background);
      fill(dc, TRect(r.Right - d, r.Top, r.Right, r.Top + d), bg);
      fill(dc, TRect(r.Left, r.Bottom - d, r.Left + d, r.Bottom), bg);
    }
  }
  rect.Right -= d;
  rect.Bottom -= d;
  const COLORREF f = ColorRef(frameColor);
  for (int i = 0; i < frameWidth; ++i) {
    frame(dc, rect, f);
    rect = shrunk(rect, 1);
  }
  return true;
}

// Draws the same two lines as a one-pixel bevel in KWODrawFrame3D, but takes the colours as given
// and does not shrink r.
void KWODrawBorder(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
  HDC dc = canvas->Handle();
  polyline(dc, ColorRef(topLeft), {{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right - 1, r.Top}});
  polyline(dc, ColorRef(bottomRight), {{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}});
}

// ---- button frames ----

void KWODrawButtonFrame(HDC dc, const TRect& rect, bool raised, bool pressed, TColor, bool single, TColor highlight,
                        TColor darkShadow, TColor face, TColor shadow, TKWOBorderSides sides) {
  // [ring][top-left, bottom-right]
  const TColor rings[2][2] = {{pressed ? shadow : highlight, pressed  ? highlight
                                                             : raised ? darkShadow
                                                                      : shadow},
                              {pressed ? darkShadow : face, pressed  ? face
                                                            : raised ? shadow
                                                                     : face}};
  const bool left = sides.Contains(ebsLeft), top = sides.Contains(ebsTop);
  const bool right = sides.Contains(ebsRight), bottom = sides.Contains(ebsBottom);
  TRect r = rect;
  // Ring 0 is the outer one and single leaves out ring 1. In the colour table pressed is tested
  // before raised, so a pressed frame looks the same whatever raised says.
  for (int ring = 0; ring < (single ? 1 : 2); ++ring) {
    const int x = r.Left, y = r.Top, w = r.Width(), h = r.Height();
    const TColor tl = rings[ring][0], br = rings[ring][1];
    // The top and left strips stop one pixel short where they meet a right or bottom side, which
    // leaves those corners to the bottom-right colour. If that side is absent, the strip runs to
    // the end.
    if (top) KWOFillSolidRect(dc, x, y, w - (right ? 1 : 0), 1, tl);
    if (left) KWOFillSolidRect(dc, x, y, 1, h - (bottom ? 1 : 0), tl);
    if (right) KWOFillSolidRect(dc, x + w - 1, y, 1, h, br);
    if (bottom) KWOFillSolidRect(dc, x, y + h - 1, w, 1, br);
    // Moves in just the sides that were drawn, so the second ring still reaches the edge where a
    // side is left out.
    r = TRect(r.Left + (left ? 1 : 0), r.Top + (top ? 1 : 0), r.Right - (right ? 1 : 0), r.Bottom - (bottom ? 1 : 0));
  }
}

// flat cancels the 3D look: a bsSingle border is 2 pixels wide if ctl3D is set and flat is not,
// otherwise 1.
std::uint8_t KWOGetCtrlBorderWidth(bool ctl3D, TFormBorderStyle style, bool flat) {
  if (style != bsSingle) return 0;
  return ctl3D && !flat ? 2 : 1;
}

// ---- button faces ----

bool KWODrawBtnFace(TCanvas* canvas, bool hot, TRect& rect, TKWOUserButtonStyle style, TKWOButtonState state,
                    std::uint16_t options, TColor faceColor) {
  HDC dc = canvas->Handle();
  const COLORREF face = ColorRef(faceColor);
  const COLORREF btnFace = ColorRef(clBtnFace);
  const int kind = faceKind(style, options);
  const bool down = KWOBtnStateIsDown(state);
  // The face goes first because the outline, edges and focus rectangle are painted over it. On
  // return rect is the area for the caption or glyph.
  fillFace(dc, rect, hot, style, state, face);
  // The focus or default outline takes one pixel off each side, and all later steps work inside
  // it. A button that is down skips it, so its frame keeps the full size.
  if (!down && (options & (kKWOFaceFocused | kKWOFaceDefault))) {
    outline(dc, rect, ColorRef(clWindowFrame));
    if (style == ubsWin31 && (options & kKWOFaceCornerMarks)) {
      cornerPixels(dc, rect, btnFace);
      // The marks have just been painted on the outer outline; clearing the bit keeps case 1 from
      // painting them again on the smaller rectangle.
      options &= static_cast<std::uint16_t>(~kKWOFaceCornerMarks);
    }
    rect = shrunk(rect, 1);
  }
  TRect save = rect;
  RECT r = WinRect(rect);
  const COLORREF black = RGB(0, 0, 0), grey = RGB(128, 128, 128), white = RGB(255, 255, 255);
  switch (kind) {
    case 1:
      edge(dc, r, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_SOFT);
      edge(dc, r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
      if (options & kKWOFaceCornerMarks) cornerPixels(dc, rect, btnFace);
      // The outline edges above did not adjust r, so the inner bevel is placed one pixel in by
      // hand.
      r = WinRect(shrunk(rect, 1));
      if (!down) {
        edge(dc, r, BDR_RAISEDINNER, kRect | BF_ADJUST);
        edge(dc, r, BDR_RAISEDINNER, kRect | BF_ADJUST);
      } else {
        edge(dc, r, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
      }
      // This kind has an extra outline, so the focus and content rectangles move in one more
      // pixel.
      save = shrunk(save, 1);
      break;
    case 2:
      if (!down) {
        // KWODrawStdFrame shrinks its argument, so it gets a copy, here and in the other cases.
        TRect t = rect;
        KWODrawStdFrame(dc, t, lsRaisedspb, kRect);
      } else if (!(options & kKWOFaceSunken)) {
        TRect t = rect;
        KWODrawStdFrame(dc, t, lsLowered, 0);
      } else {
        edge(dc, r, EDGE_SUNKEN, kRect);
      }
      break;
    case 3:
      if (down) {
        outline(dc, rect, black);
        outline(dc, shrunk(rect, 1), grey);
      } else if (!(options & kKWOFaceFocused)) {
        TRect t = rect;
        KWODrawStdFrame(dc, t, lsRaisedspb, 0);
      } else {
        // These are the same two edges that lsRaisedspb draws with flags 0, so a change to one
        // branch should be matched in the other.
        edge(dc, r, BDR_RAISEDOUTER, kRect | BF_SOFT | BF_ADJUST);
        edge(dc, r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
      }
      break;
    case 4: {
      const bool isHot = hot || (options & kKWOFaceHot);
      // These two styles get an outline in the canvas pen's current colour when hot or down, which
      // pushes the edge below one pixel in.
      if ((style == ubsStudioFlat || style == ubsNavigator) && (down || isHot)) {
        outline(dc, rect, ColorRef(canvas->Pen()->Color()));
        r = WinRect(shrunk(rect, 1));
      }
      // Down wins over hot. At rest the border is painted in the face colour, except for the
      // explorer styles, which stay untouched.
      if (down) edge(dc, r, BDR_SUNKENOUTER, kRect | BF_ADJUST);
      else if (isHot) edge(dc, r, BDR_RAISEDINNER, kRect | BF_ADJUST);
      else if (!isExplorer(style)) frame(dc, FromWinRect(r), face);
      break;
    }
    case 5:
      outline(dc, rect, black);
      if (down) {
        polyline(dc, grey,
                 {{rect.Left + 1, rect.Bottom - 1}, {rect.Left + 1, rect.Top + 1}, {rect.Right - 1, rect.Top + 1}});
      } else {
        r = WinRect(shrunk(rect, 1));
        edge(dc, r, BDR_RAISEDINNER, kRect | BF_ADJUST);
      }
      break;
    case 10:
      if (down) {
        outline(dc, rect, grey);
      } else {
        // Built in layers, each partly covering the one before: black all round, face colour over
        // the top and left, a white ring inside, then grey over that ring's right and bottom. In a
        // 10 by 10 button columns 8 and 9 thus end grey and black.
        outline(dc, rect, black);
        polyline(dc, btnFace, {{rect.Right - 2, rect.Top}, {rect.Left, rect.Top}, {rect.Left, rect.Bottom - 1}});
        outline(dc, shrunk(rect, 1), white);
        polyline(dc, grey,
                 {{rect.Right - 2, rect.Top + 1}, {rect.Right - 2, rect.Bottom - 2}, {rect.Left, rect.Bottom - 2}});
      }
      break;
    case 14:
      if (down) edge(dc, r, EDGE_SUNKEN, kRect);
      else if (hot || (options & kKWOFaceHot)) {
        TRect t = rect;
        KWODrawStdFrame(dc, t, lsRaisedspb, 0);
      } else {
        edge(dc, r, BDR_RAISEDINNER, kRect | BF_ADJUST);
      }
      break;
    default: break;
  }
  // Measured from save, which no frame call has altered. For a save of (0,0,75,25) the focus
  // rectangle is (3,3,72,22), or (4,4,71,21) when down.
  if (options & kKWOFaceFocused) focusRect(dc, shrunk(save, down ? 4 : 3));
  rect = shrunk(save, 3);
  // Shifts the content right and down by a pixel while pressed, so it appears to move with the
  // button.
  if (down) rect.Offset(1, 1);
  return true;
}

// Takes one of three paths: theme parts, the Office look, or KWODrawBtnFace. Just the last one
// shrinks rect to the content area; the other two leave it as passed. The result is false for the
// Office path alone.
bool KWODrawBtnFaceExt(TControl*, TCanvas* canvas, bool hot, TRect& rect, TKWOUserButtonStyle style,
                       TKWOButtonState state, std::uint16_t options, TColor faceColor, TKWOThemeMode mode) {
  const bool down = KWOBtnStateIsDown(state);
  const bool isHot = hot || (options & kKWOFaceHot);
  const bool disabled = state == bsDisabledUp || state == bsDisabledDown;
  if ((options & kKWOFaceThemed) && KWOThemeServices()->UseTheme(mode) != ttmNone) {
    HDC dc = canvas->Handle();
    switch (style) {
      case ubsWin31:
      case ubsWin40:
      case ubsStudio:
      case ubsIntegrated:
      case ubsWin40Ext: {
        TThemedButton element = tbPushButtonNormal;
        // Later tests override earlier ones, so disabled beats pressed, pressed beats hot and hot
        // beats defaulted. The combo box part below keeps the same order.
        if (options & kKWOFaceDefault) element = tbPushButtonDefaulted;
        if (isHot) element = tbPushButtonHot;
        if (down) element = tbPushButtonPressed;
        if (disabled) element = tbPushButtonDisabled;
        // Grows the rectangle by one pixel on each side: (0,0,75,25) is drawn as (-1,-1,76,26).
        KWOThemeServices()->DrawElement(mode, dc, element, shrunk(rect, -1));
        break;
      }
      case ubsCombo: {
        TThemedComboBox element = tcDropDownButtonNormal;
        if (isHot) element = tcDropDownButtonHot;
        if (down) element = tcDropDownButtonPressed;
        if (disabled) element = tcDropDownButtonDisabled;
        KWOThemeServices()->DrawElement(mode, dc, element, rect);
        break;
      }
      default: {
        int base = ttButtonNormal;
        if (options & kKWOFaceSplit)
          base = (options & kKWOFaceSplitDropDown) ? ttSplitButtonDropDownNormal : ttSplitButtonNormal;
        // The offset is added to the Normal element, so the six states of each toolbar part must
        // stay consecutive: normal, hot, pressed, disabled, checked, hot checked. A set option
        // under the mouse gives 5; pressed replaces that with 2, and disabled replaces any of them
        // with 3.
        int offset = 0;
        if (isHot) offset = state == bsOptionSet ? 5 : 1;
        else if (state == bsOptionSet) offset = 4;
        if (state == bsDown || state == bsDropDownOpen || state == bsDisabledDown) offset = 2;
        if (disabled) offset = 3;
        KWOThemeServices()->DrawElement(mode, dc, static_cast<TThemedToolBar>(base + offset), rect);
        break;
      }
    }
    if (options & kKWOFaceFocused) focusRect(dc, shrunk(rect, 3));
    return true;
  }
  if (style == ubsOffice || style == ubsOfficeTransp) {
    HDC dc = canvas->Handle();
    const COLORREF face = ColorRef(faceColor);
    COLORREF color = face;
    if (down) color = RGB(214, 223, 247);
    if (isHot) color = state == bsOptionSet ? RGB(141, 168, 224) : RGB(198, 211, 239);
    // A colour that still equals the face means no highlight. ubsOfficeTransp then paints nothing,
    // while ubsOffice fills with the face and uses it for the border too.
    if (color != face || style == ubsOffice) {
      TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, color != face ? RGB(49, 105, 198) : face));
      TGdiObject<HBRUSH> brush(CreateSolidBrush(color));
      TSavedDC saved(dc);
      SelectObject(dc, pen.get());
      SelectObject(dc, brush.get());
      Rectangle(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
    }
    if (options & kKWOFaceFocused) focusRect(dc, shrunk(rect, 3));
    return false;
  }
  return KWODrawBtnFace(canvas, hot, rect, style, state, options, faceColor);
}

// ---- arrows and fills ----

void KWODrawArrow(TCanvas* canvas, TKWOArrowDir direction, const TRect& rect, TColor color, bool enabled) {
  const bool horizontal = direction == eadLeft || direction == eadRight;
  const int w = horizontal ? 4 : 7, h = horizontal ? 7 : 4;
  // The arrow is 4 x 7: a smaller rectangle could not hold it.
  if (rect.Width() < w || rect.Height() < h) return;
  TRect box;
  KWOCenterRects(w, rect.Width(), h, rect.Height(), box);
  // KWOCenterRects gets sizes alone, so its box is relative to zero and has to be moved to the
  // rectangle's corner.
  box.Offset(rect.Left, rect.Top);
  HDC dc = canvas->Handle();
  auto draw = [&](COLORREF c, int dx, int dy) {
    const int x0 = box.Left + dx, y0 = box.Top + dy;
    for (int i = 0; i < 4; ++i) {
      // The arrow is a stack of four lines of 7, 5, 3 and 1 pixels. For eadDown, row 0 covers x0
      // to x0 + 6 and row 3 just x0 + 3. Left and up count back from 3 so that the tip comes
      // first. The unpainted end point of polyline makes length the exact pixel count.
      const int length = 7 - 2 * i;
      switch (direction) {
        case eadLeft: polyline(dc, c, {{x0 + 3 - i, y0 + i}, {x0 + 3 - i, y0 + i + length}}); break;
        case eadRight: polyline(dc, c, {{x0 + i, y0 + i}, {x0 + i, y0 + i + length}}); break;
        case eadUp: polyline(dc, c, {{x0 + i, y0 + 3 - i}, {x0 + i + length, y0 + 3 - i}}); break;
        case eadDown: polyline(dc, c, {{x0 + i, y0 + i}, {x0 + i + length, y0 + i}}); break;
      }
    }
  };
  if (enabled) {
    draw(ColorRef(color), 0, 0);
  } else {
    // The highlight copy goes first, one pixel right and down, so the shadow-coloured arrow covers
    // it and leaves an engraved rim.
    draw(ColorRef(clBtnHighlight), 1, 1);
    draw(ColorRef(clBtnShadow), 0, 0);
  }
}

void KWOFillSolidRect(HDC dc, const TRect& rect, TColor color) {
  if (rect.IsEmpty()) return;
  const RECT r = WinRect(rect);
  const COLORREF old = SetBkColor(dc, ColorRef(color));
  // The text length is 0, so ETO_OPAQUE just paints r in the background colour. This needs no
  // brush, but the DC's background colour has to be set before and restored after.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
  SetBkColor(dc, old);
}

void KWOFillSolidRect(HDC dc, int x, int y, int cx, int cy, TColor color) {
  KWOFillSolidRect(dc, TRect(x, y, x + cx, y + cy), color);
}
