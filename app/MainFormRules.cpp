// The main window's rules that need no window.
#include "app/MainFormRules.h"

#include <algorithm>

#include "app/ModuleTypes.h"

// The guard is tested first, so Esc on another page closes nothing while controls update. On the
// first page with no measurement running, the action stays empty.
TEscapeAction EscapeAction(int key, const TEscapeState& state) {
  TEscapeAction action;
  if (key != EscapeKey) return action;
  if (state.UpdatingControls || state.InitThreadRunning) {
    action.Handled = true;
    action.ClearGuard = !state.WaitActive;
  } else if (state.ActivePageIndex != 0) {
    action.Handled = true;
    action.CloseWindow = true;
  } else if (!state.MeasurementIdle) {
    action.StopMeasurement = true;
  }
  return action;
}

TPoint KeptOnWorkArea(const TRect& window, const TRect& workArea) {
  // The lower bound is applied last, so it wins for an oversized window: low 0, high 1000, length
  // 1200 and start 50 give -200, then 0.
  const auto kept = [](int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
  };
  return TPoint(kept(window.Left, window.Width(), workArea.Left, workArea.Right),
                kept(window.Top, window.Height(), workArea.Top, workArea.Bottom));
}

TPoint PlaceHint(TPoint position, TSize hint, const TRect& workArea) {
  // A hint that ends exactly on the edge stays. With bottom 1040, a 20-high hint at 1030 moves to
  // 1010.
  if (position.y + hint.cy > workArea.Bottom) position.y = workArea.Bottom - hint.cy - HintMargin;
  if (position.x + hint.cx > workArea.Right) position.x = workArea.Right - hint.cx - HintMargin;
  return position;
}

AnsiString ChannelRowName(int index) { return "Q717AdcChannel" + IntToStr(index) + "Frame"; }

TRect ChannelRowBounds(int index, TSize rowSize) {
  // With 16 rows to a column, index 17 is column 1, row 1; rows of 200 x 25 put it at 201, 27.
  const int column = index / RowsPerColumn, row = index % RowsPerColumn;
  return Bounds(rowSize.cx * column + 1, rowSize.cy * row + 2, rowSize.cx, rowSize.cy);
}

int WindowHeight(int captionHeight, int designMinHeight, int frameHeight, int workAreaHeight) {
  return std::min(captionHeight + designMinHeight + 2 * frameHeight, workAreaHeight);
}

int WindowMinWidth(int designMinWidth, int frameAllowance, int panelWidth, int sheetWidth, int workAreaWidth) {
  // The work area limits the widened result; the plain sum below is returned as it is.
  if (panelWidth > sheetWidth - 20) return std::min(designMinWidth + frameAllowance + 20, workAreaWidth);
  return designMinWidth + frameAllowance;
}

TRect PanelInSheet(TSize panel, TSize sheet) {
  // The height must shrink before centring: 400 in a sheet of 380 becomes 370, with its top at 6.
  if (panel.cy > sheet.cy) panel.cy = sheet.cy - 10;
  return Bounds((sheet.cx - panel.cx) / 2, (sheet.cy - panel.cy) / 2 + 1, panel.cx, panel.cy);
}

std::optional<int> MinWidthForScrollBar(int minWidth, int panelWidth, int frameAllowance, int scrollBarWidth,
                                        int designMinWidth, int topRowShift) {
  // Panel 900, frames 6 and bar 17 need 933; a minimum of 933 already passes.
  if (minWidth >= panelWidth + frameAllowance + scrollBarWidth + 10) return std::nullopt;
  return designMinWidth + frameAllowance + scrollBarWidth - topRowShift;
}

std::optional<AnsiString> CaptionSerial(const AnsiString& caption) {
  const AnsiString marker("(S/N ");
  const int start = caption.Pos(marker);
  if (start == 0) return std::nullopt;
  // Positions count from 1 and 0 means not found. In "X (S/N 42, y)" the marker starts at 3, so
  // the rest starts at 8 and the comma ends "42".
  const AnsiString rest = caption.SubString(start + marker.Length(), caption.Length());
  const int comma = rest.Pos(",");
  if (comma == 0) return std::nullopt;
  return rest.SubString(1, comma - 1);
}

bool ModuleChoiceChanged(const AnsiString& caption, const AnsiString& selectedSerial) {
  const std::optional<AnsiString> shown = CaptionSerial(caption);
  // A caption without a readable serial counts as changed.
  return !shown || *shown != selectedSerial;
}
