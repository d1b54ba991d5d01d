// The group box's and button groups' rules.
#include "components/controls/KWOGroupBoxRules.h"

#include <algorithm>

// Turns a caption position and a few sizes into angles, rectangles and clamped numbers by pure
// calculation, with no state kept between calls. The twelve positions are numbered three to a
// side, so dividing by 3 gives the side (gcaLeftCenter is 4, and 4 / 3 is 1, Left); the order of
// both enumerations must therefore stay in step. Band, children's area and button grid all branch
// on that side. The check group functions translate between item states and the bits of an int.
TKWOCaptionSide KWOCaptionSide(TKWOGroupCaptionAlign align) {
  return static_cast<TKWOCaptionSide>(static_cast<int>(align) / 3);
}

int KWOCaptionAngle(TKWOGroupCaptionAlign align) {
  switch (KWOCaptionSide(align)) {
    case TKWOCaptionSide::Left: return 90;
    case TKWOCaptionSide::Right: return 270;
    default: return 0;
  }
}

TKWOAlignment KWOGroupCaptionTextAlign(TKWOGroupCaptionAlign align) {
  // Indexed by the position's number, so the entries must keep the enumeration's order, three per
  // side.
  static constexpr TKWOAlignment kText[12] = {agTopLeft,     agTopCenter, agTopRight,    agBottomLeft,
                                              agCenterLeft,  agTopLeft,   agBottomLeft,  agBottomCenter,
                                              agBottomRight, agTopRight,  agCenterRight, agBottomRight};
  return kText[static_cast<int>(align)];
}

TKWOGroupBoxLayout KWOGroupBoxLayout(TKWOGroupCaptionAlign align, int w, int h, int captionHeight, int offset) {
  // a: the offset from the corner where the side's reading starts; b: from the corner where it ends.
  int a = 0, b = 0;
  switch (align) {
    case gcaTopLeft:
    case gcaLeftBottom:
    case gcaBottomLeft:
    case gcaRightTop: a = offset; break;
    case gcaTopRight:
    case gcaLeftTop:
    case gcaBottomRight:
    case gcaRightBottom: b = offset; break;
    default: break;
  }
  // The frame's edge runs through the caption's middle: a caption 16 high gives d = 7. With offset
  // 8 and height 100, gcaLeftBottom gets the band (0, 0, 16, 92), because text on the left reads
  // upwards and starts at the bottom.
  const int c = captionHeight, d = captionHeight / 2 - 1;
  switch (KWOCaptionSide(align)) {
    case TKWOCaptionSide::Top: return {TRect(a, 0, w - b, c), TRect(0, d, w, h)};
    case TKWOCaptionSide::Left: return {TRect(0, b, c, h - a), TRect(d, 0, w, h)};
    case TKWOCaptionSide::Bottom: return {TRect(a, h - c, w - b, h), TRect(0, 0, w, h - d)};
    case TKWOCaptionSide::Right: return {TRect(w - c, a + 2, w, h - b), TRect(0, 0, w - d, h)};
  }
  return {};
}

TRect KWOGroupChildArea(TKWOGroupCaptionAlign align, const TRect& rect, int captionHeight) {
  TRect r = rect;
  switch (KWOCaptionSide(align)) {
    case TKWOCaptionSide::Top: r.Top += captionHeight; break;
    case TKWOCaptionSide::Left: r.Left += captionHeight; break;
    case TKWOCaptionSide::Bottom: r.Bottom -= captionHeight; break;
    case TKWOCaptionSide::Right: r.Right -= captionHeight; break;
  }
  return r;
}

int KWOClampColumns(int columns) { return std::clamp(columns, kKWOMinColumns, kKWOMaxColumns); }

std::vector<TRect> KWOArrangeButtons(const TKWOButtonGrid& g) {
  std::vector<TRect> placed;
  if (g.Count <= 0) return placed;
  // On the caption's side the larger of bevel and caption counts, not their sum.
  const int e = g.BevelExt, m = std::max(e, g.CaptionHeight), w = g.Width, h = g.Height;
  TRect area;
  switch (KWOCaptionSide(g.Align)) {
    case TKWOCaptionSide::Top: area = TRect(e, m, w - e, h - e); break;
    case TKWOCaptionSide::Left: area = TRect(m, e, w - e, h - e); break;
    case TKWOCaptionSide::Bottom: area = TRect(e, e, w - e, h - m); break;
    case TKWOCaptionSide::Right: area = TRect(e, e, w - m, h - e); break;
  }
  area = TRect(area.Left + 1, area.Top + 1, area.Right - 1, area.Bottom - 1);
  const int columns = KWOClampColumns(g.Columns);
  // Rounded up, so 7 buttons in 3 columns need 3 rows. Count is above 0 here, which keeps the
  // divisions by rows below valid.
  const int rows = (g.Count + columns - 1) / columns;
  const int colWidth = (area.Width() - g.ItemOffset) / columns - 1;
  const int avail = area.Height() - 2;
  const int itemHeight = g.ItemHeight >= 0 ? g.ItemHeight : avail / rows;
  const int firstTop = area.Top + 1 + (itemHeight % rows) / 2;
  placed.reserve(g.Count);
  for (int i = 0; i < g.Count; ++i) {
    // Column by column: with 3 rows, item 4 lands in column 1, row 1.
    const int left = area.Left + g.ItemOffset + (i / rows) * colWidth;
    const int top = firstTop + (i % rows) * itemHeight;
    placed.emplace_back(left, top, left + colWidth, top + itemHeight);
  }
  return placed;
}

bool KWOButtonGroupAutoHeight(const TKWOButtonGrid& g, int& height) {
  if (g.Count <= 0 || g.ItemHeight < 1) return false;
  const int columns = KWOClampColumns(g.Columns);
  const int rows = (g.Count + columns - 1) / columns;
  // Three rows of height 17 with a caption of 13 and a bevel of 2 give 3 * 18 + 15 = 69.
  height = rows * (g.ItemHeight + 1) + (g.CaptionHeight > 0 ? g.CaptionHeight + g.BevelExt : 2 * g.BevelExt);
  return true;
}

bool KWOValueBit(int value, int item) {
  // The item's range is tested before the shift, which would be undefined for a negative or too
  // large count.
  return value >= 0 && item >= 0 && item < kKWOMaxValueItems && ((value >> item) & 1) != 0;
}

int KWOValueOf(const std::vector<bool>& checked) {
  int value = 0;
  // Stopping at 31 items keeps the sign bit clear, so the result is never negative and KWOValueBit
  // can read it back.
  const int n = std::min<int>(static_cast<int>(checked.size()), kKWOMaxValueItems);
  for (int i = 0; i < n; ++i)
    if (checked[i]) value |= 1 << i;
  return value;
}

// An empty group yields -1 for any index; count must not be negative, or the clamp's bounds would
// cross.
int KWOClampItemIndex(int index, int count) { return std::clamp(index, -1, count - 1); }
