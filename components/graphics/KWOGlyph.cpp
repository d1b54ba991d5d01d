// The rules of button glyphs (KWOGlyph.h).
#include "components/graphics/KWOGlyph.h"

// Turns a strip's proportions into a cell count, uses that count to pick the state a button shows,
// and from the shown state tells whether its image is a cell or is derived from the first one. The
// slots separately track which images of a shared list are taken.
TKWONumGlyphs KWOGlyphCount(int width, int height, TKWONumGlyphs current) {
  // A strip without width would give no cells: the count stays, so that no cell is ever 0 wide.
  if (width <= 0 || height <= 0 || width % height != 0) return current;
  const int cells = width / height;
  // 80 x 16 gives 5 cells; 96 x 16 gives 6 and so counts as 1.
  return static_cast<TKWONumGlyphs>(cells > 5 ? 1 : cells);
}

TKWOButtonState KWOGlyphState(TKWOButtonState state, int numGlyphs, TKWOGlyphStyle style) {
  if (state == bsDisabledDown) return bsDisabledUp;
  if (state == bsDisabledUp || static_cast<int>(state) < numGlyphs) return state;
  if (style == gsStandard) return bsUp;
  return state == bsDropDownOpen ? bsDown : bsMouseOver;
}

TKWOGlyphSource KWOGlyphSourceOf(TKWOButtonState shown, int numGlyphs, TKWOGlyphStyle style) {
  if (static_cast<int>(shown) < numGlyphs && !(style == gsExplorer && shown == bsUp)) return TKWOGlyphSource::Cell;
  switch (shown) {
    case bsUp: return style == gsExplorer ? TKWOGlyphSource::Grayscale : TKWOGlyphSource::None;
    case bsDisabledUp: return TKWOGlyphSource::Disabled;
    case bsMouseOver:
    case bsOptionSet:
    case bsDown: return TKWOGlyphSource::FirstCell;
    default: return TKWOGlyphSource::None;
  }
}

int TKWOGlyphSlots::Allocate(bool& append) {
  int index = 0;
  while (index < Size() && used_[static_cast<std::size_t>(index)]) ++index;
  append = index == Size();
  if (append) {
    if (index >= maxImages_) return -1;
    used_.push_back(false);
  }
  used_[static_cast<std::size_t>(index)] = true;
  ++usedCount_;
  return index;
}

bool TKWOGlyphSlots::Release(int index) {
  if (!Used(index)) return false;
  // The vector keeps its length, so other indexes stay valid: after Release(1) with slots 0 .. 2
  // used, Allocate returns 1 with append false.
  used_[static_cast<std::size_t>(index)] = false;
  --usedCount_;
  return true;
}
