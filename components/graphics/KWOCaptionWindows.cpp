// The caption routines over GDI (KWOCaptionWindows.h).
#include "components/graphics/KWOCaptionWindows.h"

#include "classlib/core/ScopeExit.h"
#include "components/graphics/KWOGraphUtilsDetailWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOWideTextWindows.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOProcs.h"
#include "components/runtime/KWOSysInfo.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// No application object counts as AnsiDrawing being clear. The choice is made again at each call,
// so a changed setting takes effect with the next caption.
bool wideCalls() { return KWOSIWindowsNTUp && !(KWOApplication && KWOApplication->AnsiDrawing); }

// The mask drops the top byte, which leaves plain red, green and blue. KWODrawTextExt compares
// such values to see whether the context's colour must change.
COLORREF rgb(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFFu; }

// The text in the form the calls take: UTF-16 for the wide calls, Windows-1251 for the 8-bit ones.
struct TCallText {
  // Ansi is filled only for the 8-bit calls; with wide set it stays empty and must not be read.
  TCallText(const UnicodeString& text, bool wide) : Wide(wide), Unicode(text) {
    if (!wide) Ansi = AnsiString(text);
  }
  bool Wide;
  // A reference, not a copy: the string given to the constructor must outlive this object.
  const UnicodeString& Unicode;
  AnsiString Ansi;
};

// DrawTextEx of the text in r. DT_MODIFYSTRING is dropped, so the call never writes into the text.
int drawTextEx(HDC dc, const TCallText& text, TRect& r, std::uint32_t flags) {
  // The const_casts below hand over the string's own buffer, so a flag that lets DrawTextEx write
  // an ellipsis into it must not get through.
  flags &= ~static_cast<std::uint32_t>(DT_MODIFYSTRING);
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  const int height =
      text.Wide ? DrawTextExW(dc, const_cast<wchar_t*>(text.Unicode.c_bstr()), text.Unicode.Length(), &rc, flags, nullptr)
                : DrawTextExA(dc, const_cast<char*>(text.Ansi.c_str()), text.Ansi.Length(), &rc, flags, nullptr);
  // With DT_CALCRECT the call returns the measured bounds here, which is how KWODrawTextCalcExt
  // gets its size. Callers that draw and still need their rectangle pass a copy.
  r = TRect(rc.left, rc.top, rc.right, rc.bottom);
  return height;
}

// With no options and no rectangle, (x, y) is read by the context's text alignment: the left end,
// centre or right end of the line. The length is passed, so the line needs no terminator.
void extTextOut(HDC dc, bool wide, int x, int y, const std::u16string& line) {
  if (wide) {
    ExtTextOutW(dc, x, y, 0, nullptr, reinterpret_cast<const wchar_t*>(line.data()), static_cast<UINT>(line.size()),
                nullptr);
  } else {
    const AnsiString ansi{UnicodeString(line)};
    ExtTextOutA(dc, x, y, 0, nullptr, ansi.data(), static_cast<UINT>(ansi.Length()), nullptr);
  }
}

// The lines of a text: up to each line feed, a carriage return before it removed.
std::vector<std::u16string> linesOf(const std::u16string& text) {
  // There is at least one line, even for an empty text, and a final line feed adds an empty one:
  // "a\r\nb\n" gives "a", "b" and "".
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(u'\n', start);
    std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::u16string::npos) return lines;
    start = end + 1;
  }
}

// The kind of a caption: 0 a 3D caption, 1 an Fx caption without angle and tracing, 2 an Fx caption
// with one of them.
int kindOf(TKWO3DCaption* caption) {
  // A null caption gives 0 as well, because dynamic_cast of null is null. The angle is compared as
  // it stands, so 360 makes kind 2 although it turns nothing.
  auto* fx = dynamic_cast<TKWOFxCaption*>(caption);
  if (!fx) return 0;
  return fx->Angle() == 0 && fx->Tracing() == 0 ? 1 : 2;
}

// A font like the context's, turned by angle degrees, selected into dc for the scope.
class TTurnedFont {
public:
  // Copies the description of the font now selected, so the canvas's font must already be in dc.
  // If the description or the new font cannot be had, font_ stays null and the text is drawn
  // unturned.
  TTurnedFont(HDC dc, int angle, bool wide) : dc_(dc) {
    const HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    if (wide) {
      LOGFONTW font{};
      if (GetObjectW(current, sizeof font, &font) == 0) return;
      // GDI counts escapement in tenths of a degree, so 90 degrees becomes 900.
      font.lfEscapement = angle * 10;
      font_ = CreateFontIndirectW(&font);
    } else {
      LOGFONTA font{};
      if (GetObjectA(current, sizeof font, &font) == 0) return;
      font.lfEscapement = angle * 10;
      font_ = CreateFontIndirectA(&font);
    }
    if (font_) old_ = SelectObject(dc, font_);
  }
  ~TTurnedFont() {
    if (!font_) return;
    // The old font goes back first: a font must not be deleted while it is selected into a
    // context.
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  // A copy would restore and delete the same font twice.
  TTurnedFont(const TTurnedFont&) = delete;
  TTurnedFont& operator=(const TTurnedFont&) = delete;

private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// One pass of KWODrawTextExt: the text once at r in the current text colour.
struct TPassDrawer {
  HDC dc;
  // Refers to the caller's TCallText, which must live as long as the drawer.
  const TCallText& text;
  std::uint32_t flags;
  bool useDrawText;  // DrawTextEx; otherwise ExtTextOut line by line
  int angle;         // an Fx caption's angle (0 otherwise)
  bool tracing;

  void operator()(const TRect& r) const {
    if (useDrawText) {
      // DrawTextEx writes to the rectangle it is given, and the caller moves r on from pass to
      // pass, so a copy takes the change.
      TRect copy = r;
      drawTextEx(dc, text, copy, flags);
      return;
    }
    // Lines are split from the UTF-16 text for the 8-bit calls too; extTextOut converts each line
    // on its own.
    const std::u16string& all = text.Unicode.Units();
    // With DT_SINGLELINE the text goes out in one call, line feeds included.
    const bool multiLine = !(flags & DT_SINGLELINE) && all.find(u'\n') != std::u16string::npos;
    TPoint ref = r.TopLeft();
    const UINT oldAlign = GetTextAlign(dc);
    const TScopeExit restoreAlign([&] { SetTextAlign(dc, oldAlign); });
    // A turned text of one line without tracing skips this and starts at the reference point
    // whatever its alignment flags say.
    if ((flags & (DT_CENTER | DT_RIGHT)) && (multiLine || tracing)) {
      const bool center = (flags & DT_CENTER) != 0;
      // For a turned caption the longer side of the rectangle stands for the direction the text
      // runs in. Centred at 90 degrees in a 20 x 100 rectangle, w is 10 and h is 50, so the
      // reference point moves by 50 along the text, to (0, -50) from its start.
      const double w = center ? r.Width() / 2.0 : r.Width(), h = center ? r.Height() / 2.0 : r.Height();
      SetTextAlign(dc, (center ? TA_CENTER : TA_RIGHT) | TA_TOP);
      if (angle != 0) {
        const TPoint move = KWORotatedOffset(angle, std::max(w, h));
        ref.x += move.x;
        ref.y += move.y;
      } else {
        // Halves round to the even number in the default rounding mode: a width of 101 gives 50.5
        // and moves the point by 50.
        ref.x += static_cast<int>(std::nearbyint(w));
      }
    }
    const std::vector<std::u16string> lines = multiLine ? linesOf(all) : std::vector<std::u16string>{all};
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Lines advance at right angles to the text. With a height of 16, an unturned caption steps by
    // (0, 16) and one at 90 degrees by (16, 0), so its lines follow each other to the right.
    const TPoint step = angle != 0 ? KWORotatedLineStep(angle, metrics.tmHeight) : TPoint(0, metrics.tmHeight);
    for (const std::u16string& line : lines) {
      extTextOut(dc, text.Wide, ref.x, ref.y, line);
      ref.x += step.x;
      ref.y += step.y;
    }
  }
};

// A context compatible with the screen, as a canvas with a font, for measuring: one for the process,
// made on first use (the fonts measure there as on the screen; asking the screen for a context at
// every measure would cost more than the measuring).
class TMeasureCanvas {
public:
  // Each instance sets the font of the same shared canvas, so a second one made while the first is
  // in use would change the first one's font too. Without a font, a default TFont is measured, not
  // the one left by the previous caller.
  explicit TMeasureCanvas(TFont* font) : canvas_(shared()) {
    static TFont standard;
    canvas_.Font()->Assign(font ? font : &standard);
    // Has the font selected into the handle now, because callers also use the bare context from
    // Dc() with DrawTextEx.
    canvas_.RequiredState(TCanvasState{csHandleValid, csFontValid});
  }
  TMeasureCanvas(const TMeasureCanvas&) = delete;
  TMeasureCanvas& operator=(const TMeasureCanvas&) = delete;
  TCanvas* Canvas() { return &canvas_; }
  HDC Dc() { return canvas_.Handle(); }

private:
  struct TShared {
    TShared() : dc(CreateCompatibleDC(nullptr)) { canvas.SetHandle(dc); }
    ~TShared() {
      // The canvas is destroyed after this body has run, so it must let go of the context before
      // the context is deleted.
      canvas.SetHandle(nullptr);
      DeleteDC(dc);
    }
    HDC dc;
    TCanvas canvas;
  };
  static TCanvas& shared() {
    static TShared measure;
    return measure.canvas;
  }
  TCanvas& canvas_;
};

// Sets the context's extra spacing between characters for the scope (nothing for 0).
class TTracingScope {
public:
  // With a tracing of 0 the context is not touched, at the start or at the end, and old_ has no
  // meaning.
  TTracingScope(HDC dc, int tracing) : dc_(dc), set_(tracing != 0) {
    if (set_) old_ = SetTextCharacterExtra(dc, tracing);
  }
  ~TTracingScope() {
    if (set_) SetTextCharacterExtra(dc_, old_);
  }
  TTracingScope(const TTracingScope&) = delete;
  TTracingScope& operator=(const TTracingScope&) = delete;

private:
  HDC dc_;
  bool set_;
  int old_ = 0;
};

// Line-by-line measuring: with word wrap and a line feed, the widest line (each with a " " added) and
// the sum of the lines' heights; otherwise the whole text's width and height.
TSize measureLines(TCanvas* canvas, const UnicodeString& text, bool wordWrap) {
  // A line feed is needed as well as word wrap: a long line is not broken to a width here but
  // counts in full.
  if (wordWrap && text.Units().find(u'\n') != std::u16string::npos) {
    TSize size;
    for (const std::u16string& line : linesOf(text.Units())) {
      // The added space gives an empty line something to measure, so "a\n\nb" counts three line
      // heights. It also widens each line by one space.
      const UnicodeString measured = UnicodeString(line) + UnicodeString(u" ");
      size.cx = std::max(size.cx, KWOGetTextWidth(canvas, measured));
      size.cy += KWOGetTextHeight(canvas, measured);
    }
    return size;
  }
  return TSize(KWOGetTextWidth(canvas, text), KWOGetTextHeight(canvas, text));
}

}  // namespace

// ---- Typed text ----

namespace {

template <class Draw>
void drawTyped(TCanvas* canvas, const TRect& rect, TKWOTextDrawType type, Draw&& draw) {
  if (!canvas) return;
  canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
  const HDC dc = canvas->Handle();
  const COLORREF fontColor = rgb(canvas->Font()->Color());
  const COLORREF oldColor = GetTextColor(dc);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // Runs on leaving the function, also when a callback throws.
  const TScopeExit restore([&] {
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
  });
  TRect r = rect;
  if (type == tdtShadowed || type == tdtRaised) {
    // From a left edge of 10, the shadow copy is drawn at 12 and the highlight copy at 9; the move
    // is then undone so that the text itself lands at 10.
    const int d = type == tdtShadowed ? 2 : -1;
    r.Offset(d, d);
    SetTextColor(dc, rgb(type == tdtShadowed ? clBtnShadow : clBtnHighlight));
    draw(dc, r);
    r.Offset(-d, -d);
  }
  SetTextColor(dc, fontColor);
  draw(dc, r);
}

}  // namespace

void KWODrawTypedTextW(TCanvas* canvas, const TRect& rect, const UnicodeString& text, std::uint32_t flags,
                       TKWOTextDrawType type) {
  drawTyped(canvas, rect, type, [&](HDC dc, TRect r) { KWODrawText(dc, text, -1, r, flags); });
}

void KWODrawTypedText(TCanvas* canvas, const TRect& rect, const AnsiString& text, std::uint32_t flags,
                      TKWOTextDrawType type) {
  drawTyped(canvas, rect, type, [&](HDC dc, TRect r) {
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    // DrawTextA takes a writable buffer, so it gets a copy of the bytes and the caller's string
    // stays out of reach.
    std::string buffer = text.Bytes();
    DrawTextA(dc, buffer.data(), static_cast<int>(buffer.size()), &rc, flags & ~static_cast<std::uint32_t>(DT_MODIFYSTRING));
  });
}

// ---- 3D captions ----

void KWODrawTextExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                    std::uint32_t flags, TKWODrawTextStyles styles, const TRect* clip) {
  if (!canvas || text.IsEmpty() || rect.IsEmpty()) return;
  // The canvas's brush too: a plain caption takes its background from it, as the canvas's own text does.
  canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
  const HDC dc = canvas->Handle();
  // Must stay alive until the last pass, since the pass drawer keeps a reference to it.
  const TCallText callText(text, wideCalls());
  if (!caption) {
    // This path ends before styles and clip are looked at: dtClip and the disabled look apply only
    // with a caption object.
    TRect r = rect;
    drawTextEx(dc, callText, r, flags);
    return;
  }
  const int kind = kindOf(caption);
  auto* fx = dynamic_cast<TKWOFxCaption*>(caption);
  const int angle = fx ? fx->Angle() : 0;

  // dtClip: within the clip the caller has (the intersection, not the union), which comes back after.
  std::optional<kwo_graph_detail::TNarrowedClip> clipScope;
  if (styles.Contains(dtClip)) {
    const TRect area = clip ? *clip : rect;
    POINT corners[2] = {{area.Left, area.Top}, {area.Right, area.Bottom}};
    LPtoDP(dc, corners, 2);  // clip regions are in device units
    clipScope.emplace(dc, TRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
  }

  // The text colour and the style in effect.
  TKWOThreeDStyle style = caption->Style();
  COLORREF textColor;
  // A disabled caption gets the grey colour here even in the parent-colour styles, as the brush
  // colour is considered only in the next branch. Unless it becomes sunken, it keeps the passes of
  // its own style.
  if (!styles.Contains(dtEnabled) && caption->DisabledStyle() != dsNone) {
    textColor = GetSysColor(COLOR_GRAYTEXT);
    if ((caption->DisabledStyle() == dsAuto && styles.Contains(dt3DDisabled)) || caption->DisabledStyle() == ds3d)
      style = tdSunken;
  } else if (style == tdPColorSunken || style == tdPColorRaised) {
    textColor = rgb(canvas->Brush()->Color());
  } else {
    textColor = rgb(canvas->Font()->Color());
  }

  // Must come before the passes, which take their line height from the font then selected.
  std::optional<TTurnedFont> turned;
  if (kind == 2 && angle != 0) turned.emplace(dc, angle, callText.Wide);
  TRect r = rect;
  // For a turned caption these offsets, set by KWODrawTextCalcExt, move the point from the corner
  // of the bounds to where the text starts.
  if (fx) r.Offset(fx->PosX(), fx->PosY());
  const TTracingScope tracing(dc, caption->Tracing());

  const COLORREF oldColor = GetTextColor(dc);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // Tracks the colour now in the context, so that setColor calls GDI only on a change and the
  // restore below knows whether one took place.
  COLORREF current = oldColor;
  const auto setColor = [&](COLORREF color) {
    if (color != current) SetTextColor(dc, current = color);
  };
  const TScopeExit restore([&] {
    if (current != oldColor) SetTextColor(dc, oldColor);
    if (oldMode != TRANSPARENT) SetBkMode(dc, oldMode);
  });
  // Kind 1 already means no tracing, so the tracing test is there for a plain 3D caption with
  // tracing, which has to go line by line too. The angle is passed on only for kind 2.
  const TPassDrawer drawPass{dc, callText, flags, kind <= 1 && caption->Tracing() == 0, kind == 2 ? angle : 0,
                             caption->Tracing() != 0};
  const TKWOTextPasses passes = KWOTextPasses(style, caption->LightDepth(), caption->ShadowDepth(), caption->Orientation());
  r.Right -= passes.RightLess;
  r.Offset(passes.MoveX, passes.MoveY);
  if (passes.Outline) {
    r.Offset(passes.OutlineOffset, passes.OutlineOffset);
    // The pen must be selected before StrokePath, which draws with the current pen, and deselected
    // before it is deleted.
    const HPEN pen = CreatePen(PS_SOLID, passes.OutlineWidth, textColor);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    setColor(textColor);
    // Between BeginPath and EndPath the text call records the letters' outlines instead of
    // painting them. The transparent background mode set above matters here: in opaque mode the
    // character boxes would join the path.
    BeginPath(dc);
    drawPass(r);
    EndPath(dc);
    StrokePath(dc);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    return;
  }
  // System colours are resolved before the loop, because the gradient is worked out from the parts
  // of real colours.
  const TColor light = ColorToRGB(caption->LightColor()), shadow = ColorToRGB(caption->ShadowColor());
  for (const TKWOTextPass& pass : passes.Passes) {
    // The moves add up, each starting from the last position: (-1, -1), (2, 2), (-1, -1) would
    // draw at -1, +1 and 0. Changing one pass therefore shifts those after it.
    r.Offset(pass.Dx, pass.Dy);
    COLORREF color = textColor;
    switch (pass.Color) {
      case TKWOPassColor::Light: color = static_cast<COLORREF>(light); break;
      case TKWOPassColor::Shadow: color = static_cast<COLORREF>(shadow); break;
      case TKWOPassColor::Gradient:
        color = static_cast<COLORREF>(KWOGradientGetColor(shadow, light, pass.Step, passes.Steps));
        break;
      default: break;
    }
    setColor(color & 0xFFFFFFu);
    drawPass(r);
  }
}

void KWODrawTextExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                    std::uint16_t flags) {
  KWODrawTextExt(canvas, text, caption, rect, flags, TKWODrawTextStyles{dtEnabled}, nullptr);
}

// ---- Measuring ----

void KWODrawTextCalcExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, TRect& rect, TFont* font,
                        bool wordWrap, bool accelerators, TKWOTextMargin margin, std::uint32_t flags) {
  // The font argument wins over the canvas's; with neither, TMeasureCanvas uses its default font.
  TMeasureCanvas measure(font ? font : canvas ? canvas->Font() : nullptr);
  const HDC dc = measure.Dc();
  auto* fx = dynamic_cast<TKWOFxCaption*>(caption);
  const int angle = fx ? fx->Angle() : 0;
  // Not the same as kindOf: only an angle makes kind 2 here. An unturned Fx caption with tracing
  // is kind 1, so its offsets are cleared, and the tracing test below sends it to the line
  // measuring.
  const int kind = fx ? (angle != 0 ? 2 : 1) : 0;
  if (kind == 1) fx->SetPosXY(0, 0);
  const UnicodeString measured = text.IsEmpty() || (accelerators && text == u"&") ? UnicodeString(u" ") : text;
  const int tracing = caption ? caption->Tracing() : 0;
  if (kind <= 1) {
    // With DT_WORDBREAK the width of the incoming rect is the width to wrap in, so the caller must
    // set rect first. The other branches ignore its old value and start again at (0, 0).
    flags |= DT_CALCRECT | DT_EXPANDTABS;
    if (wordWrap) flags |= DT_WORDBREAK;
    if (!accelerators) flags |= DT_NOPREFIX;
    if (tracing == 0) {
      drawTextEx(dc, TCallText(measured, wideCalls()), rect, flags);
    } else {
      const TTracingScope spacing(dc, tracing);
      const TSize size = measureLines(measure.Canvas(), measured, wordWrap);
      rect = TRect(0, 0, size.cx, size.cy);
    }
  } else {
    // The size is taken from the unturned font and turned by arithmetic afterwards.
    const TTracingScope spacing(dc, tracing);
    const TSize size = measureLines(measure.Canvas(), measured, wordWrap);
    rect = TRect(0, 0, size.cx, size.cy);
    if (angle % 360 != 0) {
      KWOCalcRotRect(rect, angle);
      // Uses the unturned size, since rect already holds the turned bounds. A text of 80 x 16 at
      // 90 degrees has its origin at (0, 80): KWODrawTextExt then starts 80 pixels down and the
      // text runs upward.
      const TPoint origin = KWORotatedTextOrigin(angle, size);
      // The offsets are stored unsigned in 16 bits, where -1 would become 65535, so values below 0
      // are raised to 0 first.
      fx->SetPosXY(static_cast<std::uint16_t>(std::max(origin.x, 0)), static_cast<std::uint16_t>(std::max(origin.y, 0)));
    }
  }
  if (caption) {
    // Added after the rotation, equally to width and height, because the style's passes move along
    // the screen's axes and not along the turned text.
    const int extra = KWO3DCalcExtra(caption->Style(), caption->LightDepth(), caption->ShadowDepth());
    rect.Right += extra;
    rect.Bottom += extra;
  }
  // A margin of -1 adds 0, 0 adds 2 and 3 adds 8.
  rect.Right += (margin.Value + 1) * 2;
  rect.Bottom += (margin.Value + 1) * 2;
}

void KWODrawTextCalc(const UnicodeString& text, TKWO3DCaption* caption, TRect& rect, TFont* font, bool wordWrap,
                     bool accelerators, TKWOTextMargin margin, std::uint32_t flags) {
  KWODrawTextCalcExt(nullptr, text, caption, rect, font, wordWrap, accelerators, margin, flags);
}

int KWOGet3DTextWidth(const AnsiString& text, TKWO3DCaption* caption, TFont* font) {
  if (!caption) return 0;
  TMeasureCanvas measure(font);
  // The named object keeps the spacing in force while the return expression measures, and puts it
  // back only after the sum is formed.
  const TTracingScope spacing(measure.Dc(), caption->Tracing());
  return KWOGetTextWidth(measure.Canvas(), UnicodeString(text)) +
         KWO3DTextExtra(caption->Style(), caption->LightDepth(), caption->ShadowDepth());
}

int KWOGet3DTextHeight(TKWO3DCaption* caption, TFont* font) {
  TMeasureCanvas measure(font);
  const int height = KWOGetTextHeight(measure.Canvas(), UnicodeString(u"W"));
  return caption ? height + KWO3DTextExtra(caption->Style(), caption->LightDepth(), caption->ShadowDepth()) : height;
}

void KWOAlignTextRect(TKWOAlignment alignment, const AnsiString& text, TKWO3DCaption* caption, const TRect& rect,
                      TFont* font, bool wordWrap, bool accelerators, std::uint32_t flags, TRect& result) {
  TRect measured = rect;
  // A rect 100 wide offers 99 for wrapping; the size found is then aligned in the full 100.
  measured.Right -= 1;
  KWODrawTextCalc(UnicodeString(text), caption, measured, font, wordWrap, accelerators, TKWOTextMargin(-1), flags);
  KWOAlignRect(alignment, measured, rect, result);
}

// ---- Glyph and text ----

void KWODrawTextAndGlyphExt(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                            TCanvas* glyphCanvas, TRect& glyphRect, TCanvas* maskCanvas, TColor transparentColor,
                            TKWOGlyphTextLayout* layout, bool wordWrap, bool accelerators, bool transparentGlyph,
                            TKWODrawTextStyles styles, std::uint32_t flags, TKWOTextGlyphRects& result) {
  for (int i = 1; i < 4; ++i) result.Rects[i] = TRect();
  // Stands in for a missing layout and must live to the end of the function, since l may point to
  // it.
  const TKWOGlyphTextLayout defaults(nullptr);
  const TKWOGlyphTextLayout* l = layout ? layout : &defaults;
  // Null for a layout that is not a button layout, which then has no arrow.
  auto* button = dynamic_cast<const TKWOButtonLayout*>(l);

  TKWOGlyphTextItems items;
  items.Rect = rect;
  // dtGhostGlyph keeps the glyph's room without a glyph canvas; the drawing step at the end then
  // leaves that room blank.
  items.HasGlyph = (glyphCanvas || styles.Contains(dtGhostGlyph)) && !glyphRect.IsEmpty();
  items.Glyph = items.HasGlyph ? TSize(glyphRect.Width(), glyphRect.Height()) : TSize();
  items.HasText = !text.IsEmpty();
  items.Arrange = l->AlignText2Glyph();
  items.Alignment = l->Alignment();
  items.OffsetX = l->OffsetX();
  items.OffsetY = l->OffsetY();
  items.Spacing = l->Spacing();
  items.Styles = styles;
  if (button && button->Arrow()) {
    items.Arrow = true;
    items.ArrowSize = button->ArrowSize();
    items.ArrowIndent = button->ArrowIndent();
    items.ArrowPosition = button->ArrowPosition();
  }
  // The caption measured in the width the glyph and the spacing leave.
  const int spacing = KWOGlyphTextSpacing(items.HasGlyph, items.HasText, items.Spacing);
  // In a rect 100 wide, a glyph of 16 and a spacing of 4 leave 80 for the caption, also when the
  // two are stacked. A glyph wider than the rect leaves 0, not a negative width.
  TRect measured(0, 0, std::max(rect.Width() - spacing - items.Glyph.cx, 0), rect.Height());
  // Measuring has to come before drawing: for a turned Fx caption it also sets the PosX and PosY
  // that KWODrawTextExt uses below.
  KWODrawTextCalc(text, caption, measured, canvas ? canvas->Font() : nullptr, wordWrap, accelerators,
                  TKWOTextMargin(-1), flags);
  items.Text = TSize(measured.Width(), measured.Height());
  const TKWOGlyphTextPlaces places = KWOPlaceGlyphAndText(items);

  // glyphRect is both input and output, so the source area is saved before the focus rectangle
  // replaces it.
  const TRect source = glyphRect;
  glyphRect = places.FocusRect;
  result.Rects[1] = places.TextRect;
  result.Rects[2] = places.GlyphRect;
  // The rectangles are all reported by now, so measuring without a canvas gives full results.
  if (styles.Contains(dtCalculate) || !canvas) return;

  std::uint32_t textFlags = flags | DT_EXPANDTABS;
  // The alignment flags are needed only for wrapped text, to align its lines within the text
  // rectangle; the rectangle itself has already been placed by the layout's alignment.
  if (wordWrap) textFlags |= DT_WORDBREAK | KWOAlignmentTextFormat(items.Alignment);
  if (!accelerators) textFlags |= DT_NOPREFIX;
  KWODrawTextExt(canvas, text, caption, places.TextRect, textFlags, styles, nullptr);
  // items.Arrow is set only when button is not null, so button can be used here without a test.
  if (items.Arrow)
    KWODrawTriangle(canvas, places.ArrowRect.Left, places.ArrowRect.Top, items.ArrowSize, button->ArrowColor(),
                    TKWOTriangleKind::Down,
                    styles.Contains(dtEnabled) ? TKWOTriangleState::Enabled : TKWOTriangleState::Disabled);
  // The canvas is tested again because HasGlyph is also true for a ghost glyph that has none.
  if (items.HasGlyph && glyphCanvas) {
    TRect drawn;
    if (!transparentGlyph)
      KWOBmpDrawExt(canvas, places.GlyphRect, glyphCanvas, source, 0, transparentColor, nullptr, nullptr, drawn);
    else if (maskCanvas)
      KWOBmpDrawExt(canvas, places.GlyphRect, glyphCanvas, source, kKWOBmpMasked, transparentColor, nullptr, maskCanvas,
                    drawn);
    else
      KWOBmpDrawExt(canvas, places.GlyphRect, glyphCanvas, source, kKWOBmpTransparent, transparentColor, nullptr,
                    nullptr, drawn);
  }
}

TRect KWODrawTextAndGlyph(TCanvas* canvas, const UnicodeString& text, TKWO3DCaption* caption, const TRect& rect,
                          TBitmap* glyph, TBitmap* mask, TKWOGlyphTextLayout* layout, bool wordWrap, bool accelerators,
                          bool transparentGlyph, TKWODrawTextStyles styles, std::uint32_t flags) {
  const bool hasGlyph = glyph && !glyph->Empty();
  // Goes in as the whole bitmap and comes back as the focus rectangle. Without a glyph it is
  // empty, so not even dtGhostGlyph reserves room for one.
  TRect glyphRect = hasGlyph ? TRect(0, 0, glyph->Width(), glyph->Height()) : TRect();
  TKWOTextGlyphRects result;
  KWODrawTextAndGlyphExt(canvas, text, caption, rect, hasGlyph ? glyph->Canvas() : nullptr, glyphRect,
                         mask && !mask->Empty() ? mask->Canvas() : nullptr,
                         hasGlyph ? glyph->TransparentColor() : clNone, layout, wordWrap, accelerators,
                         transparentGlyph, styles, flags, result);
  return glyphRect;
}
