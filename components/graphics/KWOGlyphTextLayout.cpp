// The glyph-and-text layout settings (KWOGlyphTextLayout.h).
#include "components/graphics/KWOGlyphTextLayout.h"

#include <algorithm>

// ---- TKWOGlyphTextLayout ----

void TKWOGlyphTextLayout::Publish(TPublisher<TKWOGlyphTextLayout>& p) {
  p.Property("Alignment", &TKWOGlyphTextLayout::Alignment, &TKWOGlyphTextLayout::SetAlignment);
  p.Property("AlignText2Glyph", &TKWOGlyphTextLayout::AlignText2Glyph, &TKWOGlyphTextLayout::SetAlignText2Glyph)
      .Default(taRight);
  // The last argument is the index handed to the shared accessors: 0 reaches offsetX_, 1 reaches
  // offsetY_.
  p.Property("OffsetX", &TKWOGlyphTextLayout::GetOffset, &TKWOGlyphTextLayout::SetOffset, 0).Default(0);
  p.Property("OffsetY", &TKWOGlyphTextLayout::GetOffset, &TKWOGlyphTextLayout::SetOffset, 1).Default(0);
  p.Property("Spacing", &TKWOGlyphTextLayout::Spacing, &TKWOGlyphTextLayout::SetSpacing).Default(2);
}

TKWOGlyphTextLayout::TKWOGlyphTextLayout(TPersistent* owner) : TKWOObject(owner) {}

void TKWOGlyphTextLayout::Assign(TPersistent* source) {
  // A button layout matches this cast too; only the five values shared by both classes are then
  // taken from it.
  auto* other = dynamic_cast<TKWOGlyphTextLayout*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  alignment_ = other->alignment_;
  alignText2Glyph_ = other->alignText2Glyph_;
  offsetX_ = other->offsetX_;
  offsetY_ = other->offsetY_;
  spacing_ = other->spacing_;
  // The fields are written directly, past the setters, so that one Change covers all five; it is
  // called even when no value differs.
  Change();
}

AnsiString TKWOGlyphTextLayout::GetSetStr() { return AnsiString(); }

void TKWOGlyphTextLayout::SetAlignment(TKWOAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Change();
}

void TKWOGlyphTextLayout::SetAlignText2Glyph(TKWOTextArrange value) {
  if (value == alignText2Glyph_) return;
  alignText2Glyph_ = value;
  Change();
}

void TKWOGlyphTextLayout::SetOffset(int index, int value) {
  // Bound by reference, so that one comparison and one store serve both axes; an index other than
  // 0 means the vertical offset.
  int& offset = index == 0 ? offsetX_ : offsetY_;
  if (value == offset) return;
  offset = value;
  Change();
}

void TKWOGlyphTextLayout::SetSpacing(int value) {
  if (value == spacing_) return;
  spacing_ = value;
  Change();
}

// ---- TKWOButtonLayout ----

void TKWOButtonLayout::Publish(TPublisher<TKWOButtonLayout>& p) {
  // Published again for buttons with a default that must agree with the alignment set in the
  // constructor; change the two together.
  p.Property("Alignment", &TKWOButtonLayout::Alignment, &TKWOButtonLayout::SetAlignment).Default(agCenter);
  p.Property("Arrow", &TKWOButtonLayout::Arrow, &TKWOButtonLayout::SetArrow).Default(false);
  p.Property("ArrowColor", &TKWOButtonLayout::ArrowColor, &TKWOButtonLayout::SetArrowColor)
      .Default(clBlack)
      .Idents(ColorIdents);
  p.Property("ArrowIndent", &TKWOButtonLayout::GetInteger, &TKWOButtonLayout::SetInteger, 0).Default(3);
  p.Property("ArrowPosition", &TKWOButtonLayout::ArrowPosition, &TKWOButtonLayout::SetArrowPosition)
      .Default(apRightText);
  p.Property("ArrowSize", &TKWOButtonLayout::ArrowSize, &TKWOButtonLayout::SetArrowSize).Default(3);
}

TKWOButtonLayout::TKWOButtonLayout(TPersistent* owner) : TKWOGlyphTextLayout(owner) {
  SetAlignment(agCenter);  // nobody listens yet
}

void TKWOButtonLayout::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOButtonLayout*>(source);
  if (!other) {
    // A plain glyph-text layout ends up here as well: the inherited method copies its five values
    // and the arrow settings stay as they are.
    TKWOGlyphTextLayout::Assign(source);
    return;
  }
  // Read before BeginUpdate, because it must tell of an update the caller had open and not of the
  // one opened on the next line.
  const bool outer = IsUpdating();
  BeginUpdate();
  // The inherited values go through their setters, which call Change for each one that differs;
  // the update opened above must therefore come first.
  SetAlignment(other->Alignment());
  SetAlignText2Glyph(other->AlignText2Glyph());
  SetOffset(0, other->OffsetX());
  SetOffset(1, other->OffsetY());
  SetSpacing(other->Spacing());
  // The arrow fields are stored without a comparison or a Change of their own. The size is not
  // clamped again, since SetArrowSize limits it in the source.
  arrow_ = other->arrow_;
  arrowIndent_ = other->arrowIndent_;
  arrowPosition_ = other->arrowPosition_;
  arrowColor_ = other->arrowColor_;
  arrowSize_ = other->arrowSize_;
  if (!outer) EndUpdate(true);
}

void TKWOButtonLayout::SetArrow(bool value) {
  if (value == arrow_) return;
  arrow_ = value;
  Change();
}

void TKWOButtonLayout::SetArrowColor(TColor value) {
  if (value == arrowColor_) return;
  arrowColor_ = value;
  Change();
}

void TKWOButtonLayout::SetInteger(int index, int value) {
  if (index == 0) {
    if (value == arrowIndent_) return;
    arrowIndent_ = value;
  }
  Change();
}

void TKWOButtonLayout::SetArrowPosition(TKWOArrowPosition value) {
  if (value == arrowPosition_) return;
  arrowPosition_ = value;
  Change();
}

void TKWOButtonLayout::SetArrowSize(int value) {
  // The limit is applied before the comparison: 15 is stored as 10, and setting 15 again finds 10
  // already there and notifies nobody. Likewise 0 becomes 2.
  const auto size = static_cast<TKWODDArrowSize>(std::clamp(value, 2, 10));
  if (size == arrowSize_) return;
  arrowSize_ = size;
  Change();
}
