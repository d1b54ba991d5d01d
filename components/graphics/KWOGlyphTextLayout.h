// Where a glyph and its caption go inside a rectangle: TKWOGlyphTextLayout (the text's side of the
// glyph, their alignment in the rectangle, an offset and the spacing between them) and
// TKWOButtonLayout (adds a drop-down arrow). Settings only: KWODrawTextAndGlyphExt
// (KWOCaptionWindows.h) places and draws by them.
//
// Sub-objects (TKWOObject): every setter compares, stores a changed value and notifies the owner.
#pragma once

#include "components/graphics/KWOGraph.h"
#include "components/runtime/KWOObject.h"

class TKWOGlyphTextLayout : public TKWOObject {
  KESTRUM_CLASS(TKWOGlyphTextLayout, TKWOObject)

public:
  // agTopLeft, taRight, no offset, spacing 2.
  explicit TKWOGlyphTextLayout(TPersistent* owner);

  // From another layout: the five values, then one notification; anything else goes to TPersistent.
  void Assign(TPersistent* source) override;
  // The layout adds nothing to a control's summary: "".
  AnsiString GetSetStr() override;

  TKWOAlignment Alignment() const { return alignment_; }
  void SetAlignment(TKWOAlignment value);
  TKWOTextArrange AlignText2Glyph() const { return alignText2Glyph_; }
  void SetAlignText2Glyph(TKWOTextArrange value);
  // Index 0 OffsetX, 1 OffsetY: moves the placed block (unless the caller sizes itself to it).
  int GetOffset(int index) const { return index == 0 ? offsetX_ : offsetY_; }
  void SetOffset(int index, int value);
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  // Pixels between glyph and text when both are there.
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);

private:
  TKWOAlignment alignment_ = agTopLeft;
  TKWOTextArrange alignText2Glyph_ = taRight;
  int offsetX_ = 0;
  int offsetY_ = 0;
  int spacing_ = 2;
};

class TKWOButtonLayout : public TKWOGlyphTextLayout {
  KESTRUM_CLASS(TKWOButtonLayout, TKWOGlyphTextLayout)

public:
  // agCenter; no arrow, black, indent 3, right of the text, size 3.
  explicit TKWOButtonLayout(TPersistent* owner);

  // From another button layout: the layout's values through its setters and the arrow's values, in
  // one update with one notification; otherwise the layout's Assign.
  void Assign(TPersistent* source) override;

  bool Arrow() const { return arrow_; }
  void SetArrow(bool value);
  TColor ArrowColor() const { return arrowColor_; }
  void SetArrowColor(TColor value);
  // Index 0 ArrowIndent (pixels between the arrow and what it stands beside); any other index only
  // notifies.
  int GetInteger(int index) const { return index == 0 ? arrowIndent_ : 0; }
  void SetInteger(int index, int value);
  int ArrowIndent() const { return arrowIndent_; }
  TKWOArrowPosition ArrowPosition() const { return arrowPosition_; }
  void SetArrowPosition(TKWOArrowPosition value);
  // 2 .. 10; values beyond are clamped.
  TKWODDArrowSize ArrowSize() const { return arrowSize_; }
  void SetArrowSize(int value);

private:
  bool arrow_ = false;
  TColor arrowColor_ = clBlack;
  int arrowIndent_ = 3;
  TKWOArrowPosition arrowPosition_ = apRightText;
  TKWODDArrowSize arrowSize_ = 3;
};
