// TqdMemoPainter: the paint pass line by line, its runs and colours, the selection, the marks and
// the background fill.
#include "components/memo/QdMemoPainterWindows.h"

#include "classlib/visual/Graphics.h"
#include "components/memo/QdRoutines.h"
#include "components/memo/QdRoutinesWindows.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr TColor qdNoParColor = 0x1FFFFFFF;
bool hasColor(TColor c) { return c != -1 && c != qdNoParColor; }
COLORREF rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }
int clampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

void fillSolid(HDC dc, const TRect& r, TColor color) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  HBRUSH brush = CreateSolidBrush(rgb(color));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void penLine(HDC dc, int x1, int y1, int x2, int y2, TColor color, int style, int width) {
  HPEN pen = CreatePen(style, std::max(width, 1), rgb(color));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

TqdMemoPainter::TqdMemoPainter(TQuendaMemoModel& memo) : memo_(memo) {
  font_.lfHeight = -13;
  font_.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(font_.lfFaceName, L"Arial");
  altFont_ = font_;
}

TqdMemoPainter::~TqdMemoPainter() {
  fonts_.reset();
  if (lineDc_) {
    SelectObject(lineDc_, oldBitmap_);
    DeleteDC(lineDc_);
  }
  if (lineBitmap_) DeleteObject(lineBitmap_);
  if (brush_) DeleteObject(brush_);
}

void TqdMemoPainter::SetFonts(const LOGFONTW& font, const LOGFONTW& altFont) {
  font_ = font;
  altFont_ = altFont;
  fonts_.reset();
}

void TqdMemoPainter::ensureBitmap(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!lineDc_) {
    HDC screen = GetDC(nullptr);
    lineDc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
  }
  if (lineBitmap_ && width == bitmapWidth_ && height == bitmapHeight_) return;
  fonts_.reset();
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(lineDc_, bitmap);
  if (!oldBitmap_) oldBitmap_ = old;
  if (lineBitmap_) DeleteObject(lineBitmap_);
  lineBitmap_ = bitmap;
  bitmapWidth_ = width;
  bitmapHeight_ = height;
}

void TqdMemoPainter::BackgroundFill(HDC dc, const TRect& rect, HBITMAP tile, int tileWidth, int tileHeight,
                                    int leftOrigin, int topOrigin, TColor color) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  if (!tile || tileWidth < 1 || tileHeight < 1) {
    fillSolid(dc, rect, color);
    return;
  }
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, tile);
  // The tile grid is anchored to the text: the picture scrolls with it.
  auto mod = [](std::int64_t a, int b) { return static_cast<int>(((a % b) + b) % b); };
  const int startX = mod(std::int64_t{leftOrigin} + rect.Left, tileWidth);
  const int startY = mod(std::int64_t{topOrigin} + rect.Top, tileHeight);
  for (int y = rect.Top, sy = startY; y < rect.Bottom; sy = 0) {
    const int h = std::min(tileHeight - sy, rect.Bottom - y);
    for (int x = rect.Left, sx = startX; x < rect.Right; sx = 0) {
      const int w = std::min(tileWidth - sx, rect.Right - x);
      BitBlt(dc, x, y, w, h, source, sx, sy, SRCCOPY);
      x += w;
    }
    y += h;
  }
  SelectObject(source, old);
  DeleteDC(source);
}

void TqdMemoPainter::fill(HDC dc, const TRect& r, TColor color) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  // Every line is filled, mostly in one colour: the brush is kept until another colour is asked.
  const COLORREF value = rgb(color);
  if (!brush_ || value != brushColor_) {
    if (brush_) DeleteObject(brush_);
    brush_ = CreateSolidBrush(value);
    brushColor_ = value;
  }
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  FillRect(dc, &rect, brush_);
}

void TqdMemoPainter::fillLine(HDC dc, const TRect& rect, TColor parBack, const TqdPaintStyle& style, int lineTop) {
  if (hasColor(parBack)) fill(dc, rect, parBack);
  else if (!style.Tile || style.TileWidth < 1 || style.TileHeight < 1) fill(dc, rect, style.Color);
  else BackgroundFill(dc, rect, style.Tile, style.TileWidth, style.TileHeight, memo_.LeftOrigin(), lineTop, style.Color);
}

// ---- The paint pass ----------------------------------------------------------------------------

bool TqdMemoPainter::Paint(HDC dc, const TRect& rect, const TqdPaintStyle& style) {
  linesDrawn_ = 0;
  if (memo_.UpdateCount() > 0) return false;
  TParagraphsList* list = memo_.Paragraphs();
  const int height = std::max(memo_.LineHeight(), 1);
  const int width = std::max(memo_.ClientWidth(), 1);
  const int top = memo_.TopOrigin();
  ensureBitmap(width, height);
  if (!fonts_) fonts_ = std::make_unique<TqdGdiMetrics>(lineDc_, font_, altFont_);
  prepareText(lineDc_);

  const int caretPar = memo_.CaretNav()->GetParNb();
  memo_.ParseStartStopNow(caretPar);
  const int first = static_cast<int>(std::max<std::int64_t>((std::int64_t{top} + rect.Top) / height, 0));
  const int last = static_cast<int>(std::max<std::int64_t>((std::int64_t{top} + rect.Bottom - 1) / height, 0));
  // Every paragraph from the one holding the first line to the one holding the last is formatted
  // (formatting may change how many lines the paragraphs above take, so the walk starts again).
  bool caretTouched = false;
  TQuendaNavigatorU nav(nullptr);
  nav.SetMemo(&memo_);
  for (int pass = 0; pass < 4; ++pass) {
    bool formatted = false;
    nav.setVisibleLineNumber(first);
    for (int p = nav.GetParNb(); p < list->Count() && list->ParFirstLine(p) <= last; ++p) {
      if (list->ParAt(p)->States & (qdpFormatted | qdpHidden)) continue;
      memo_.FormatNow(p, p, true);
      formatted = true;
      if (p == caretPar) caretTouched = true;
    }
    if (!formatted) break;
    nav.Invalidate();
  }

  const int lineCount = list->VisibleLineCount();
  if (first == 0 && top < 0) fillLine(dc, TRect(rect.Left, rect.Top, rect.Right, -top), -1, style, top);
  int y = clampToInt(std::int64_t{first} * height - top);
  int line = first;
  for (; line <= last && line < lineCount; ++line, y += height) {
    nav.setVisibleLineNumber(line);
    const TColor parBack = qdsGetParBackgnd(nav.GetPar());
    fillLine(lineDc_, TRect(0, 0, width, height), parBack, style, y);
    drawLine(lineDc_, *fonts_, line, 0, 0, style);
    BitBlt(dc, 0, y, width, height, lineDc_, 0, 0, SRCCOPY);
    ++linesDrawn_;
  }
  if (y < rect.Bottom) fillLine(dc, TRect(rect.Left, std::max(y, rect.Top), rect.Right, rect.Bottom), -1, style, y);

  if (hasColor(style.EndOfTextColor) && last >= lineCount - 1) {
    const int markY = clampToInt(std::int64_t{lineCount} * height - top + style.EndOfTextWidth / 2);
    if (markY >= rect.Top - style.EndOfTextWidth && markY <= rect.Bottom + style.EndOfTextWidth)
      penLine(dc, 0, markY, rect.Right, markY, style.EndOfTextColor, PS_SOLID, style.EndOfTextWidth);
  }
  const int right = memo_.RightLinePos();
  if (right != 0) {
    const std::int64_t x = right > 0 ? std::int64_t{right} * memo_.AveCharWidth() + memo_.LeftMargin() - memo_.LeftOrigin()
                                     : std::int64_t{memo_.LeftMargin()} - memo_.LeftOrigin() - right;
    if (x >= rect.Left - style.RightLineWidth && x <= rect.Right + style.RightLineWidth) {
      const int xi = static_cast<int>(x);
      penLine(dc, xi, rect.Top, xi, rect.Bottom, style.RightLineColor, style.RightLineStyle, style.RightLineWidth);
    }
  }
  if (caretTouched) memo_.UpdateCaret();
  return true;
}

void TqdMemoPainter::PaintLines(HDC dc, int first, int last, int x, int y, const TqdPaintStyle& style) {
  TqdGdiMetrics fonts(dc, font_, altFont_);
  prepareText(dc);
  const int height = std::max(memo_.LineHeight(), 1);
  const int count = memo_.Paragraphs()->VisibleLineCount();
  for (int line = std::max(first, 0); line <= last && line < count; ++line)
    drawLine(dc, fonts, line, y + (line - first) * height, x, style);
}

void TqdMemoPainter::prepareText(HDC dc) {
  // Text and marks go on a background already filled.
  SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  SetBkMode(dc, TRANSPARENT);
}

// ---- One display line --------------------------------------------------------------------------

void TqdMemoPainter::drawLine(HDC dc, TqdGdiMetrics& fonts, int lineNumber, int y, int originX,
                              const TqdPaintStyle& style) {
  TParagraphsList* list = memo_.Paragraphs();
  TQuendaNavigatorU nav(nullptr);
  nav.SetMemo(&memo_);
  nav.setVisibleLineNumber(lineNumber);
  const int p = nav.GetParNb();
  const ParInfo* par = nav.GetPar();
  const int parLine = nav.GetParLine();
  LineInfo scratch;
  const LineInfo line = GetParLine(par, parLine, scratch);
  const int length = GetParLength(par);
  const char16_t* text = par->Text ? par->Text : u"";
  const bool lastLine = parLine >= GetLineCount(par) - 1;
  const bool lastPar = p >= list->Count() - 1;
  const int height = std::max(memo_.LineHeight(), 1);
  const int width = std::max(memo_.ClientWidth(), 1);
  const TqdNonPrintChars shown = memo_.ShowNonPrintChars();
  int end = lastLine ? length : std::min(line.Stop, length);
  int drawEnd = end;
  if (lastLine && !lastPar && !shown.Contains(qdNPSpace))
    while (drawEnd > line.Start && (text[drawEnd - 1] == u' ')) --drawEnd;

  // Where the line starts: its alignment, or the left margin for a justified line.
  const int textLeft = memo_.LeftMargin() - memo_.LeftOrigin() + originX;
  const int textRight = width - memo_.RightMargin() - memo_.LeftOrigin() + originX;
  const bool justified = memo_.Justified() && line.SpaceCount > 0;
  int x0 = textLeft;
  if (!justified) {
    if (memo_.Alignment() == taRightJustify) x0 = textRight - line.Width;
    else if (memo_.Alignment() == taCenter) x0 = textLeft + (textRight - textLeft - line.Width) / 2;
  }

  // The selection on this line, as paragraph offsets.
  const int parStart = list->ParStartPos(p);
  const bool showSel = memo_.getSelLength() != 0 && (style.Focused || !memo_.HideSelection());
  const bool block = memo_.ColumnBlock();
  const bool selColors = memo_.HasOption(qdoWindowsSelColors);
  int selA = INT_MAX, selB = INT_MIN;
  bool selPastLine = false;
  if (showSel && !block) {
    const int sf = memo_.SelFrom() - parStart, st = memo_.SelTo() - parStart;
    if (sf <= end && st > line.Start) {
      selA = std::max(sf, line.Start);
      selB = std::min(st, end);
      selPastLine = st > end;
      if (selA == selB && !selPastLine) selA = INT_MAX, selB = INT_MIN;
    }
  }
  int blockXA = 0, blockXB = 0;
  bool blockRow = false;
  if (showSel && block) {
    const TRect b = memo_.GetColumnBlockXY();
    if (p >= b.Top && p <= b.Bottom) {
      blockRow = true;
      const int ave = memo_.AveCharWidth();
      blockXA = clampToInt(std::int64_t{b.Left} * ave - memo_.LeftOrigin() + memo_.LeftMargin() + originX);
      blockXB = clampToInt(std::int64_t{b.Right} * ave - memo_.LeftOrigin() + memo_.LeftMargin() + originX);
      if (selColors) {
        const int tabs = memo_.TabStops() > 0 ? memo_.TabStops() : 0;
        selA = std::max(ColToOffset(par, b.Left, tabs, memo_.StaticFormat()), line.Start);
        selB = std::min(ColToOffset(par, b.Right, tabs, memo_.StaticFormat()), end);
      }
    }
  }

  // The walk: the formatter's widths (overhang taken off each run, tabs on the grid from the
  // line's start, justified blanks widened), so the text stands where the caret expects it.
  const bool codes = memo_.StaticFormat();
  TQuendaFontStyles codeStyle =
      codes ? ((par->States & qdpFormatted) ? line.Style
                                            : ApplyStyleCodes(GetStartAttrib(par), text, std::min(line.Start, length)))
            : 0;
  const DynInfoRec* dyns = GetDynArray(par);
  const int dynCount = GetDynCount(par);
  int next = 0;
  while (next < dynCount && dyns[next].Offset <= line.Start) ++next;
  const DynInfoRec* attr = next > 0 ? &dyns[next - 1] : GetStartDynAttrib(par);
  const int step = memo_.TabStepPixels();
  const int chunk = memo_.MeasureChunk();
  int each = 0, rest = 0, error = 0, spaces = 0;
  if (justified) {
    const std::int64_t free = std::max<std::int64_t>(0, std::int64_t{textRight} - textLeft - line.Width);
    each = clampToInt(free / line.SpaceCount);
    rest = static_cast<int>(free % line.SpaceCount);
    error = rest / 2;
  }
  int selected = -1;
  auto select = [&] {
    const TQuendaFontStyles effective = memo_.AttrToExtFontStyles(codeStyle, *attr);
    if (selected == effective) return;
    selected = effective;
    fonts.SelectStyle(effective);
  };
  auto runWidth = [&](const char16_t* s, int n) { return GetTextWidth(fonts, s, n, chunk) - fonts.Overhang(); };
  select();
  const TColor parFore = qdsGetParForegnd(par);
  const TColor parBack = qdsGetParBackgnd(par);
  const bool keepParBack = memo_.HasOption(qdoKeepParBackgnd) && hasColor(parBack);

  // How a run is drawn: its wavy underline gathered, its colours by precedence (the paragraph's,
  // the highlight, the attribute's, the selection's), its background, its text.
  const int baseline = memo_.Baseline() > 0 ? memo_.Baseline() : height * 3 / 4;
  bool haveRange = false;  // a selection range on this line (known once the line is measured)
  const bool fillsSelection = selColors && (blockRow || selA != INT_MAX);
  bool textColorSet = false;
  TColor textColor = 0;
  auto setTextColor = [&](TColor color) {
    if (textColorSet && color == textColor) return;
    SetTextColor(dc, rgb(color));
    textColor = color;
    textColorSet = true;
  };
  int waveFrom = INT_MIN;
  auto flushWave = [&](int at) {
    if (waveFrom == INT_MIN) return;
    HPEN pen = CreatePen(PS_SOLID, std::max(style.SpecUnderlineWidth, 1), rgb(style.SpecUnderlineColor));
    HGDIOBJ old = SelectObject(dc, pen);
    WavyLine(dc, x0 + waveFrom, x0 + at, y + memo_.SpecUnderlineOffset(), std::max(memo_.WaveHeight(), 1));
    SelectObject(dc, old);
    DeleteObject(pen);
    waveFrom = INT_MIN;
  };
  const bool dots = shown.Contains(qdNPSpace);
  auto drawRun = [&](const TqdPaintRun& run) {
    const bool wavy = (run.Style & 0x80) != 0;
    if (wavy && waveFrom == INT_MIN) waveFrom = run.X;
    if (!wavy) flushWave(run.X);
    fonts.SelectStyle(run.Style);
    const int i = run.Start;
    const int left = x0 + run.X;
    if (text[i] == u'\t') {
      if (shown.Contains(qdNPTab) && run.Width > 0) {
        setTextColor(style.FontColor);
        ExtTextOutW(dc, left, y + baseline, 0, nullptr, L"\x2192", 1, nullptr);
      }
      return;
    }
    const bool inSel = fillsSelection && (blockRow || haveRange) && i >= selA && i < selB;
    TColor fg = hasColor(parFore) ? parFore : style.FontColor;
    TColor bg = -1;
    if (run.Style & qfsHighlight) fg = memo_.HighlightColor(), bg = memo_.HighlightBackgnd();
    if (DynIsActive(*run.Attr)) {
      if (hasColor(run.Attr->Foregnd)) fg = run.Attr->Foregnd;
      if (hasColor(run.Attr->Backgnd)) bg = run.Attr->Backgnd;
    }
    if (keepParBack && bg == -1) bg = parBack;
    if (inSel) fg = memo_.SelTextColor(), bg = -1;
    setTextColor(fg);
    if (bg != -1) fill(dc, TRect(left, y, left + run.Width, y + height), bg);
    const int count = run.End - run.Start;
    if (!dots && count <= chunk && left > -16384 && left < INT_MAX / 2) {
      // A run of one measuring piece on the screen: one call, as PutText would make it.
      ExtTextOutW(dc, left, y + baseline, 0, nullptr, reinterpret_cast<const wchar_t*>(text + i),
                  static_cast<UINT>(count), nullptr);
    } else {
      // Visible blanks are dots advancing by a blank's width, so the text stays where it is.
      PutText(dc, TPoint(left, y + baseline), text + i, dots ? runWidth(u" ", 1) : 0, dots, INT_MAX / 2, chunk,
              count);
    }
  };

  // One walk to the line's end cuts it into runs, at style codes, attribute starts, tabs,
  // selection edges, justified blanks and the end of the drawn text, and measures each run once,
  // so the selection's ends and the text's end are run edges. Measuring runs, not characters,
  // keeps the measuring calls to one a run: a run's extent less the overhang is the sum of its
  // characters'. Each run is drawn as soon as it is measured, in the font just selected, unless
  // the selection is filled in colour under the text: then the runs are drawn after that fill.
  runs_.clear();
  const bool endMarked = selA != INT_MAX || (lastLine && shown.Contains(qdNPReturn) && !lastPar);
  int x = 0;
  int xSelA = INT_MIN, xSelB = INT_MIN;
  int xDrawEnd = 0;
  TQuendaFontStyles drawEndStyle = static_cast<TQuendaFontStyles>(selected);
  auto addRun = [&](int from, int to, int w) {
    runs_.push_back({from, to, x, w, static_cast<TQuendaFontStyles>(selected), attr});
    if (!fillsSelection && from < drawEnd) drawRun(runs_.back());
    x += w;
  };
  for (int i = line.Start;;) {
    if (i == selA) xSelA = x;
    if (i == selB) xSelB = x;
    if (i == drawEnd) xDrawEnd = x, drawEndStyle = static_cast<TQuendaFontStyles>(selected);
    if (i >= end) break;
    while (next < dynCount && dyns[next].Offset <= i) attr = &dyns[next++], select();
    const char16_t c = text[i];
    if (codes && IsStyleCode(c)) {
      XORStyleCode(codeStyle, c);
      select();
      ++i;
      continue;
    }
    if (c == u'\t') {
      addRun(i, i + 1, step > 0 ? (x / step + 1) * step - x : 0);
      ++i;
      continue;
    }
    int j = i + 1;
    const int nextAttr = next < dynCount ? dyns[next].Offset : INT_MAX;
    while (j < end && j != drawEnd && j != nextAttr && j != selA && j != selB && text[j] != u'\t' &&
           !(codes && IsStyleCode(text[j])) && !(justified && text[j] == u' ' && j >= line.JustifyFrom))
      ++j;
    if (justified && c == u' ' && i >= line.JustifyFrom) j = i + 1;
    // The line's last run is measured only when something stands at or after its end: the
    // selection, the paragraph mark, or its own background or wavy line. Most lines end in
    // plain text, and their last (often only) run then costs no measuring call.
    const bool unmeasured = j >= end && !endMarked && !(selected & qfsHighlight) && !DynIsActive(*attr) && !keepParBack;
    int w = unmeasured ? 0 : runWidth(text + i, j - i);
    if (justified && c == u' ' && i >= line.JustifyFrom && spaces < line.SpaceCount) {
      ++spaces;
      w += each;
      error += rest;
      if (error >= line.SpaceCount) ++w, error -= line.SpaceCount;
    }
    addRun(i, j, w);
    i = j;
  }
  const int textEndX = x0 + x;
  int rangeLeft = 0, rangeRight = 0;
  if (blockRow) {
    rangeLeft = blockXA, rangeRight = blockXB, haveRange = blockXB > blockXA;
  } else if (selA != INT_MAX) {
    rangeLeft = x0 + xSelA;
    rangeRight = x0 + (xSelB == INT_MIN ? x : xSelB);
    if (selPastLine) {
      if (memo_.HasOption(qdoFullLineSelect)) rangeRight = width + originX;
      else if (lastLine && shown.Contains(qdNPReturn)) rangeRight = textEndX + memo_.AveCharWidth();
    }
    haveRange = rangeRight > rangeLeft;
  }
  if (fillsSelection) {
    if (haveRange) fill(dc, TRect(rangeLeft, y, rangeRight, y + height), memo_.SelBackColor());
    for (const TqdPaintRun& run : runs_) {
      if (run.Start >= drawEnd) break;
      drawRun(run);
    }
  }
  flushWave(xDrawEnd);
  if (lastLine && shown.Contains(qdNPReturn) && !lastPar) {
    fonts.SelectStyle(drawEndStyle);
    setTextColor(style.FontColor);
    ExtTextOutW(dc, textEndX, y + baseline, 0, nullptr, L"\x00B6", 1, nullptr);
  }
  if (haveRange && !selColors) {
    const RECT r{rangeLeft, y, rangeRight, y + height};
    InvertRect(dc, &r);
  }
  // A selected paragraph break: a small box after the text.
  if (showSel && !block && memo_.ShowEndParSelected() && !memo_.HasOption(qdoFullLineSelect) && lastLine &&
      !lastPar && selPastLine && !shown.Contains(qdNPReturn)) {
    const RECT r{textEndX, y + height / 3, textEndX + memo_.AveCharWidth() / 2 + 1, y + 2 * (height / 3)};
    if (selColors) fill(dc, TRect(r.left, r.top, r.right, r.bottom), memo_.SelBackColor());
    else InvertRect(dc, &r);
  }
}
