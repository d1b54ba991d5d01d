// TKWOGradient: settings, the colour list from two colours or from stops, streaming, painting.
#include "components/graphics/KWOGradientWindows.h"

#include "classlib/core/Streaming.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

// Turns gradient settings into a ready list of colours, and paints from that list. Every setter
// that changes something ends in Change, which rebuilds colorList_ and the optional palette_
// through InitPalette before the owner is notified, so painting does no colour work of its own.
// colors_ holds the stops as given, while colorList_ is derived and can be rebuilt at any time.
// Scalar settings stream as published properties; the stops travel separately as a list of
// integers.
void TKWOGradient::Publish(TPublisher<TKWOGradient>& p) {
  p.Property("ColorCount", &TKWOGradient::ColorCount, &TKWOGradient::SetColorCount).Default(16);
  p.Property("Color", &TKWOGradient::Color, &TKWOGradient::SetColor).Default(clBlue).Idents(ColorIdents);
  p.Property("EndColor", &TKWOGradient::EndColor, &TKWOGradient::SetEndColor).Default(clBlack).Idents(ColorIdents);
  p.Property("PaletteRealize", &TKWOGradient::PaletteRealize, &TKWOGradient::SetPaletteRealize).Default(false);
  p.Property("Style", &TKWOGradient::Style, &TKWOGradient::SetStyle).Default(gstVertical);
  p.Property("TwoColors", &TKWOGradient::TwoColors, &TKWOGradient::SetTwoColors).Default(true);
}

// Builds the default colours at once, so a new gradient can paint before any setter runs.
// InitPalette is called directly and not Change, so the owner is not notified during construction.
TKWOGradient::TKWOGradient(TPersistent* owner) : TKWOObject(owner) { InitPalette(); }

TKWOGradient::~TKWOGradient() { destroyPalette(); }

void TKWOGradient::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOGradient*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  // Fields are written directly, since each setter would rebuild the colours. colorList_ and
  // palette_ are left out: they are derived, and a copied palette handle would be deleted by both
  // objects.
  BeginUpdate();
  colorCount_ = other->colorCount_;
  color_ = other->color_;
  style_ = other->style_;
  endColor_ = other->endColor_;
  paletteRealize_ = other->paletteRealize_;
  twoColors_ = other->twoColors_;
  colors_ = other->colors_;
  EndUpdate(true);
}

void TKWOGradient::SetColorCount(TKWOColorCount value) {
  // Raised before the comparison, so setting 1 while the count is 2 changes nothing.
  if (value < 2) value = 2;
  if (value == colorCount_) return;
  colorCount_ = value;
  Change();
}

void TKWOGradient::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  Change();
}

void TKWOGradient::SetEndColor(TColor value) {
  if (value == endColor_) return;
  endColor_ = value;
  Change();
}

void TKWOGradient::SetPaletteRealize(bool value) {
  if (value == paletteRealize_) return;
  paletteRealize_ = value;
  Change();
}

void TKWOGradient::SetStyle(TKWOGradientStyle value) {
  if (value == style_) return;
  style_ = value;
  Change();
}

void TKWOGradient::SetTwoColors(bool value) {
  if (value == twoColors_) return;
  twoColors_ = value;
  Change();
}

// Does not compare, so passing the same stops still rebuilds and notifies.
void TKWOGradient::SetColors(const TKWOColorList& colors) {
  colors_ = colors;
  Change();
}

void TKWOGradient::Change() {
  // Must precede the notification, because an owner that repaints in response reads the new list.
  InitPalette();
  TKWOObject::Change();
}

void TKWOGradient::destroyPalette() {
  if (palette_) DeleteObject(palette_);
  palette_ = nullptr;
  colorList_.clear();
}

// Works from stops to segments. With stops A, B, clNone, C, D and a count of 16, n is 5 and m is
// 4: A to B asks for 16 / 5 = 3 colours, the step from B to clNone is skipped, the clNone stop to
// C asks for 2, and C to D asks for 16 / 4 = 4. Only the first segment clears the list; the others
// append.
void TKWOGradient::InitPalette() {
  destroyPalette();
  if (twoColors_) {
    KWOGradientCreateColorList(color_, endColor_, colorCount_, true, &colorList_);
  } else if (colors_.size() >= 2) {
    const int n = static_cast<int>(colors_.size());
    int m = 0;
    for (TColor c : colors_) m += c != clNone;
    auto segment = [&](int from, int count, bool clear) {
      KWOGradientCreateColorList(colors_[static_cast<std::size_t>(from)], colors_[static_cast<std::size_t>(from) + 1],
                                 static_cast<std::uint16_t>(count), clear, &colorList_);
    };
    segment(0, colors_[1] != clNone ? colorCount_ / n : 2, true);
    for (int i = 1; i <= n - 2; ++i) {
      if (colors_[static_cast<std::size_t>(i) + 1] != clNone) {
        segment(i, colorCount_ / m, false);  // m >= 1: stop i + 1 counts
      } else {
        ++i;
        // A clNone in last place has no stop after it, so nothing is added.
        if (i + 1 < n) segment(i, 2, false);
      }
    }
  }
  // Comes last because the palette is made from the finished list.
  if (paletteRealize_) palette_ = KWOGradientCreatePalette(&colorList_);
}

void TKWOGradient::PaintGradient(TCanvas* canvas, const TRect& rect) {
  KWOGradientPaintExt(canvas, rect, style_, &colorList_, palette_, PaintOptions(), 0);
}

void TKWOGradient::SetRealPalette(TCanvas* canvas) {
  if (!paletteRealize_ || !palette_ || !canvas) return;
  HDC dc = canvas->Handle();
  // RealizePalette acts on the palette currently selected in the device context, so selecting
  // comes first. The gradient still owns the handle.
  SelectPalette(dc, palette_, FALSE);
  RealizePalette(dc);
}

AnsiString TKWOGradient::GetSetStr() {
  const AnsiString name = GetEnumName(typinfo_detail::TypeOf<TKWOGradientStyle>(), style_);
  return name.SubString(3, name.Length()) + ", Col: " + IntToStr(colorCount_) +
         (twoColors_ ? ", 2 col mode" : ", mult. col mode");
}

void TKWOGradient::DefineProperties(TFiler* filer) {
  TKWOObject::DefineProperties(filer);
  // The last argument leaves out an empty list, so reading such a stream does not touch the stops
  // already present.
  filer->DefineProperty("ColorList", TReaderProc(this, &TKWOGradient::readColorArray),
                        TWriterProc(this, &TKWOGradient::writeColorArray), !colors_.empty());
}

void TKWOGradient::readColorArray(TReader* reader) {
  // Collected in a local list and handed over once: one rebuild for the whole list, and the old
  // stops remain if reading raises.
  TKWOColorList stops;
  reader->ReadListBegin();
  while (!reader->EndOfList()) stops.push_back(static_cast<TColor>(reader->ReadInteger()));
  reader->ReadListEnd();
  SetColors(stops);
}

void TKWOGradient::writeColorArray(TWriter* writer) {
  // The list marks are what readColorArray's loop stops at, as no count is written.
  writer->WriteListBegin();
  for (TColor c : colors_) writer->WriteInteger(static_cast<std::int32_t>(c));
  writer->WriteListEnd();
}
