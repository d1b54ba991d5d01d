// TqdMemoPainter: paints a memo model's display lines on a device context. Each line is drawn into
// an off-screen bitmap one line high (background, style runs, selection, marks) and copied to the
// target with BitBlt, so nothing flickers and memory does not grow with the window; only the lines
// of the painted rectangle are formatted and drawn. The control's WMPaint hands it the window's
// device context and the drawing objects it owns (TqdPaintStyle).
#pragma once

#include "classlib/core/UITypes.h"
#include "classlib/core/WinApi.h"
#include "components/memo/FontMetricsWindows.h"
#include "components/memo/QuendaMemoModel.h"

#include <memory>
#include <vector>

// What the painting reads besides the model: the control's colours, pens and picture.
struct TqdPaintStyle {
  TColor Color = clWindow;            // the background
  TColor FontColor = clWindowText;
  HBITMAP Tile = nullptr;             // the background picture (not owned); used when both sides are >= 1
  int TileWidth = 0;
  int TileHeight = 0;
  TColor EndOfTextColor = clRed;      // -1: no end-of-text mark
  int EndOfTextWidth = 1;
  TColor RightLineColor = clGray;
  int RightLineStyle = PS_DOT;
  int RightLineWidth = 1;
  TColor SpecUnderlineColor = clRed;
  int SpecUnderlineWidth = 1;
  bool Focused = false;
};

// What a paint message onto an outside canvas carries in its LParam: the display lines to draw and
// where the first one goes.
struct TqdPaintLines {
  int First = 0;
  int Last = 0;
  int X = 0;
  int Y = 0;
};

class TqdMemoPainter {
public:
  explicit TqdMemoPainter(TQuendaMemoModel& memo);
  ~TqdMemoPainter();
  TqdMemoPainter(const TqdMemoPainter&) = delete;
  TqdMemoPainter& operator=(const TqdMemoPainter&) = delete;

  // The memo font and the alternate font the runs are drawn with (fonts are made per style).
  void SetFonts(const LOGFONTW& font, const LOGFONTW& altFont);

  // Paints the part rect of the client area (display width = the model's client width) on dc.
  // Nothing is drawn while the model is inside an update bracket or formatting (false returned:
  // the caller validates the window; the change that ends the bracket repaints). Formats the
  // visible unformatted paragraphs it passes and skips hidden ones; the caret is placed again
  // when that formatting touched its paragraph.
  bool Paint(HDC dc, const TRect& rect, const TqdPaintStyle& style);
  // Draws display lines first .. last straight on dc (a printer's or an outside canvas) from x, y,
  // without the line bitmap, the background fill and the guide lines.
  void PaintLines(HDC dc, int first, int last, int x, int y, const TqdPaintStyle& style);

  // Fills rect of dc with color, or with the tile (tileWidth, tileHeight >= 1) anchored to the
  // text: the tile grid moves with the left origin and with the top origin plus verticalOffset.
  static void BackgroundFill(HDC dc, const TRect& rect, HBITMAP tile, int tileWidth, int tileHeight, int leftOrigin,
                             int topOrigin, TColor color);

  // Display lines drawn by the last Paint (the timed report and tests count them).
  int LinesDrawn() const { return linesDrawn_; }

private:
  // Draws one display line on dc with its top at y (the background already filled, the text set
  // up by prepareText), selecting the runs' fonts through fonts (made on dc).
  void drawLine(HDC dc, TqdGdiMetrics& fonts, int line, int y, int originX, const TqdPaintStyle& style);
  void ensureBitmap(int width, int height);
  void fillLine(HDC dc, const TRect& rect, TColor parBack, const TqdPaintStyle& style, int lineTop);
  // Fills rect of dc with color through the kept brush.
  void fill(HDC dc, const TRect& rect, TColor color);
  // The text alignment and background mode drawLine draws with.
  static void prepareText(HDC dc);

  // A piece of a display line drawn in one style and colour: a tab, or text of one font, colour and
  // selection state. X and Width are relative to the line's start.
  struct TqdPaintRun {
    int Start, End;
    int X, Width;
    TQuendaFontStyles Style;
    const DynInfoRec* Attr;
  };

  TQuendaMemoModel& memo_;
  LOGFONTW font_{};
  LOGFONTW altFont_{};
  HDC lineDc_ = nullptr;
  HBITMAP lineBitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  int bitmapWidth_ = 0;
  int bitmapHeight_ = 0;
  std::unique_ptr<TqdGdiMetrics> fonts_;  // the fonts on the line bitmap
  HBRUSH brush_ = nullptr;                // the solid brush of the last fill, of brushColor_
  COLORREF brushColor_ = 0;
  int linesDrawn_ = 0;
  std::vector<TqdPaintRun> runs_;  // the runs of the line being drawn (kept to reuse its storage)
};
