// The rules of button glyphs (portable): how many cells a glyph strip holds, which cell or derived
// image a button state shows, and the slots of the shared glyph lists. The glyph and the process-wide
// glyph cache that keep the images are in KWOGlyphWindows.h.
//
// A strip holds up to five cells in TKWOButtonState's order (Up, DisabledUp, MouseOver, OptionSet,
// Down). A state beyond the strip's cells shows another one: in gsStandard the up cell, in gsExplorer
// the mouse-over cell (the down cell for bsDropDownOpen); the disabled look, the gray up look of
// gsExplorer and the hot and down looks without cells of their own are made from the first cell.
#pragma once

#include "components/graphics/KWOGraphUtils.h"

#include <cstdint>
#include <vector>

KESTRUM_ENUM(TKWOGlyphStyle, gsStandard, gsExplorer)
// Cells of a strip, 0 .. 5 (the glyph keeps at least 1).
using TKWONumGlyphs = std::uint8_t;

// The cells of a width x height strip: width div height when the width is a whole, non-zero multiple
// of the height (1 when that exceeds 5); otherwise current, unchanged.
TKWONumGlyphs KWOGlyphCount(int width, int height, TKWONumGlyphs current);

// The state whose image a state shows: bsDisabledDown shows bsDisabledUp; a state (other than
// bsDisabledUp) beyond the strip's cells shows bsUp in gsStandard, and bsMouseOver (bsDown for
// bsDropDownOpen) in gsExplorer.
TKWOButtonState KWOGlyphState(TKWOButtonState state, int numGlyphs, TKWOGlyphStyle style);

// How the image of a shown state is made.
enum class TKWOGlyphSource {
  Cell,       // its own cell of the strip
  Grayscale,  // gsExplorer's up look: the first cell in four grays
  Disabled,   // the first cell's disabled look
  FirstCell,  // the first cell as it is (hot and down states without cells of their own)
  None,       // no image: the state draws no glyph
};
TKWOGlyphSource KWOGlyphSourceOf(TKWOButtonState shown, int numGlyphs, TKWOGlyphStyle style);

// The slots of a glyph list shared by the glyphs of one cell size. A slot is used by one image of
// one glyph; a freed slot is taken again by the next image. The list holds at most maxImages images;
// each glyph that holds the list is sure of room for all nine of its states' images, so a list that
// cannot promise that to one more glyph is full (the cache then starts another list).
class TKWOGlyphSlots {
public:
  explicit TKWOGlyphSlots(int maxImages) : maxImages_(maxImages) {}

  // The lowest free slot, marked used; append is set when it lies beyond the slots so far (the list
  // must add an image there). -1 when the list has no room left.
  int Allocate(bool& append);
  // Frees a used slot; false for a slot that is not used.
  bool Release(int index);
  bool Used(int index) const { return index >= 0 && index < Size() && used_[static_cast<std::size_t>(index)]; }
  int UsedCount() const { return usedCount_; }
  int Size() const { return static_cast<int>(used_.size()); }

  // The glyphs holding the list.
  void Hold() { ++holders_; }
  // One glyph lets go; true when none holds the list any more (it may then be freed).
  bool Unhold() { return holders_ > 0 && --holders_ == 0; }
  int Holders() const { return holders_; }
  // Whether one more glyph could be promised its nine images.
  bool Full() const { return (holders_ + 1) * 9 > maxImages_; }

private:
  int maxImages_;
  int holders_ = 0;
  int usedCount_ = 0;
  std::vector<bool> used_;
};
