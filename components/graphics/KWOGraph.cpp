// The conversions of the drawing vocabulary (KWOGraph.h).
#include "components/graphics/KWOGraph.h"

#include "components/graphics/KWOColorUtils.h"

#include <algorithm>

// Converts between the enumerations of captions and shapes and the flags, bytes, colours and pixel
// sizes used for them. The functions are independent and keep no state. Corner cuts and frame
// sides each have a pair that packs to a byte and unpacks again; the bit layouts of a pair must
// change together. Values outside an enumeration are turned into a neutral one or leave the output
// alone.
TKWODrawTextStyles KWOConvertFocusStyle(TKWOGlyphTextFocusStyle style) {
  switch (style) {
    case fcText: return {dtRectText};
    case fcGlyph: return {dtRectGlyph};
    case fcGlyphText: return {dtRectGlyphText};
    default: return {};
  }
}

namespace {

// A stored cut byte names a cut type only up to ctRound; a field of 3 (or a value out of range)
// would make an enumeration value that does not exist.
TKWOCutType cutOf(unsigned field) { return field <= ctRound ? static_cast<TKWOCutType>(field) : ctNone; }
// Passing through cutOf keeps a bad value inside its two bits: a 5 in byte 1 would otherwise add
// 80 and set a bit of byte 0's field.
unsigned fieldOf(TKWOCutType cut) { return static_cast<unsigned>(cutOf(static_cast<unsigned>(cut))); }

}  // namespace

// The swap makes a to d follow the packed byte from its high bits to its low bits.
TKWOCornerCut KWOCornerCut(TKWOCutType a, TKWOCutType b, TKWOCutType c, TKWOCutType d) { return {a, b, d, c}; }

TKWOCornerCut KWOByteToCornerCut(std::uint8_t value) {
  // 0x1B holds the fields 0, 1, 2, 3 from the top and gives ctNone, ctLine, ctNone, ctRound.
  // Packing that again yields 0x18, because the invalid 3 is lost.
  return {cutOf(value >> 6 & 3u), cutOf(value >> 4 & 3u), cutOf(value & 3u), cutOf(value >> 2 & 3u)};
}

std::uint8_t KWOCornerCutToByte(const TKWOCornerCut& cut) {
  return static_cast<std::uint8_t>(fieldOf(cut[0]) * 64 + fieldOf(cut[1]) * 16 + fieldOf(cut[3]) * 4 +
                                   fieldOf(cut[2]));
}

TKWOFrameSides KWOByteToFrameSides(std::uint8_t value) {
  // Mapped one by one because the bit order differs from the enumeration's: fsBottom comes first
  // there but is bit 3 here. A value of 5 means left and right.
  TKWOFrameSides sides;
  if (value & 1) sides << fsLeft;
  if (value & 2) sides << fsTop;
  if (value & 4) sides << fsRight;
  if (value & 8) sides << fsBottom;
  return sides;
}

std::uint8_t KWOFrameSidesToByte(TKWOFrameSides sides) {
  return static_cast<std::uint8_t>((sides.Contains(fsLeft) ? 1 : 0) | (sides.Contains(fsTop) ? 2 : 0) |
                                   (sides.Contains(fsRight) ? 4 : 0) | (sides.Contains(fsBottom) ? 8 : 0));
}

void KWOGetLightColors(TKWOLightColor kind, TColor& light, TColor& dark) {
  static constexpr TColor kPairs[][2] = {
      {clBtnFace, clBtnFace}, {0xFF0000, 0x800000}, {0x0000FF, 0x000080}, {0x00FF00, 0x008000},
      {0x00FFFF, 0x008080},   {0xFFFF00, 0x808000}, {0xFF00FF, 0x800080},
  };
  // Unsigned, so a negative kind also fails the range test. The rows must stay in the order of
  // TKWOLightColor; TColor keeps blue in the high byte, so 0xFF0000 is blue.
  const auto index = static_cast<unsigned>(kind);
  if (index >= sizeof kPairs / sizeof kPairs[0]) return;
  light = kPairs[index][0];
  dark = kPairs[index][1];
}

void KWOCalcCutValues(int& x, int& y, int xValue, int yValue, TKWOValueType xType, TKWOValueType yType,
                      TKWOCutValueUsage usage, const TRect& rect) {
  // Percentages become pixels before usage is applied, so mixed types compare in one unit. In a
  // 200 x 50 rectangle, 10 percent each gives 20 and 5; cvuMin then makes both 5 and cvuAverage
  // both 12.
  x = xType == vtPercent ? KWOMulDiv(rect.Width(), xValue, 100) : xValue;
  y = yType == vtPercent ? KWOMulDiv(rect.Height(), yValue, 100) : yValue;
  switch (usage) {
    case cvuXOnly: y = x; break;
    case cvuYOnly: x = y; break;
    case cvuMin: x = y = std::min(x, y); break;
    case cvuMax: x = y = std::max(x, y); break;
    // Added in 64 bits so that two large values cannot overflow.
    case cvuAverage: x = y = static_cast<int>((std::int64_t{x} + y) / 2); break;
    default: break;
  }
}
