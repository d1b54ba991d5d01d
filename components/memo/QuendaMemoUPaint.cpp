// TQuendaMemoU: painting over the painter (the screen, or an outside canvas while one is set), the
// erase swallowed, and the drawing objects handed to the painter.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/memo/QdMemoPainterWindows.h"

#include <cstring>

TqdPaintStyle TQuendaMemoU::paintStyle() {
  TqdPaintStyle style;
  style.Color = Color();
  style.FontColor = Font()->Color();
  if (auto* bitmap = dynamic_cast<TBitmap*>(backgroundBmp_->Graphic());
      bitmap && bitmap->Width() >= 1 && bitmap->Height() >= 1) {
    style.Tile = bitmap->Handle();
    style.TileWidth = bitmap->Width();
    style.TileHeight = bitmap->Height();
  }
  style.EndOfTextColor = endOfTextMark_->Style() == psClear ? TColor(-1) : endOfTextMark_->Color();
  style.EndOfTextWidth = endOfTextMark_->Width();
  style.RightLineColor = rightLinePen_->Color();
  style.RightLineStyle = static_cast<int>(rightLinePen_->Style());  // the pen styles are the platform's order
  style.RightLineWidth = rightLinePen_->Width();
  style.SpecUnderlineColor = specUnderline_->Color();
  style.SpecUnderlineWidth = specUnderline_->Width();
  style.Focused = Focused();
  // The painter draws in the memo's fonts as they are now.
  LOGFONTW font{}, alt{};
  GetObjectW(Font()->Handle(), sizeof font, &font);
  GetObjectW(altFont_->Handle(), sizeof alt, &alt);
  if (std::memcmp(&font, &paintedFont_, sizeof font) != 0 || std::memcmp(&alt, &paintedAltFont_, sizeof alt) != 0) {
    paintedFont_ = font;
    paintedAltFont_ = alt;
    painter_->SetFonts(font, alt);
  }
  return style;
}

void TQuendaMemoU::Paint() {
  TWMPaint message{};
  message.Msg = WM_PAINT;
  WMPaint(message);
}

void TQuendaMemoU::DrawLines(TCanvas* canvas, int first, int last, int x, int y) {
  if (!canvas) return;
  TqdPaintLines lines{first, last, x, y};
  TCanvas* const previous = outsideCanvas_;
  outsideCanvas_ = canvas;
  TScopeExit restore([&] { outsideCanvas_ = previous; });
  TWMPaint message{};
  message.Msg = WM_PAINT;
  message.Unused = reinterpret_cast<LPARAM>(&lines);
  WMPaint(message);
}

void TQuendaMemoU::WMPaint(TWMPaint& message) {
  const TqdPaintStyle style = paintStyle();
  if (outsideCanvas_ && message.Unused) {
    // Lines onto the outside canvas: the record in LParam says which and where.
    const auto* lines = reinterpret_cast<const TqdPaintLines*>(message.Unused);
    painter_->PaintLines(outsideCanvas_->Handle(), lines->First, lines->Last, lines->X, lines->Y, style);
    return;
  }
  if (message.DC) {
    painter_->Paint(message.DC, TRect(0, 0, TQuendaMemoModel::ClientWidth(), ClientHeight()), style);
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  painter_->Paint(dc, TRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom), style);
  EndPaint(Handle(), &ps);
}

void TQuendaMemoU::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }
