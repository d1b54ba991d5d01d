// The shape fill and the fill object: their settings and the painting of every style and tile mode.
#include "components/graphics/KWOFillObjectWindows.h"

#include "classlib/core/ScopeExit.h"
#include "components/graphics/KWOCaptionLayout.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/runtime/KWOSysInfo.h"

#include <algorithm>
#include <deque>
#include <optional>

// ---- TKWOShapeFill ----

void TKWOShapeFill::Publish(TPublisher<TKWOShapeFill>& p) {
  p.Property("Bitmap", &TKWOShapeFill::Bitmap, &TKWOShapeFill::SetBitmap);
  p.Property("Png", &TKWOShapeFill::Png, &TKWOShapeFill::SetPng);
  p.Property("Gradient", &TKWOShapeFill::Gradient, &TKWOShapeFill::SetGradient);
  p.Property("Style", &TKWOShapeFill::Style, &TKWOShapeFill::SetStyle).Default(sfBrush);
  p.Property("TileMode", &TKWOShapeFill::TileMode, &TKWOShapeFill::SetTileMode).Default(tmTile);
}

TKWOShapeFill::TKWOShapeFill(TPersistent* owner)
    : TKWOObject(owner), bitmap_(std::make_unique<TBitmap>()), png_(std::make_unique<TKWOPNGObject>()),
      gradient_(std::make_unique<TKWOGradient>(this)), listBitmap_(std::make_unique<TBitmap>()) {
  const TNotifyEvent changed(this, &TKWOShapeFill::partChanged);
  bitmap_->OnChange = changed;
  png_->OnChange = changed;
  gradient_->OnChange = changed;
}

TKWOShapeFill::~TKWOShapeFill() {
  // The parts go without telling: the owner is being destroyed, or leaves this object.
  bitmap_->OnChange = nullptr;
  png_->OnChange = nullptr;
  gradient_->OnChange = nullptr;
}

void TKWOShapeFill::partChanged(TObject*) { Change(); }

void TKWOShapeFill::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOShapeFill*>(source);
  if (!other) {
    TKWOObject::Assign(source);
    return;
  }
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(true); });
  assignShape(other);
}

void TKWOShapeFill::assignShape(TKWOShapeFill* other) {
  bitmap_->Assign(other->Bitmap());
  png_->Assign(other->Png());
  gradient_->Assign(other->Gradient());
  listBitmap_->Assign(other->ListBitmap());
  SetStyle(other->Style());
  SetTileMode(other->TileMode());
}

AnsiString TKWOShapeFill::GetSetStr() {
  const AnsiString name = GetEnumName(KestrumEnumTypeInfo(static_cast<TKWOFillStyle*>(nullptr)), style_);
  return "{" + name.SubString(3, name.Length()) + "}";
}

void TKWOShapeFill::SetPng(TKWOPNGObject* value) { png_->Assign(value); }

void TKWOShapeFill::SetListBitmap(TBitmap* value) {
  listBitmap_->Assign(value);
  if (style_ == sfBitmapList) Change();
}

void TKWOShapeFill::SetStyle(TKWOFillStyle value) {
  if (value == style_) return;
  style_ = value;
  Change();
}

void TKWOShapeFill::SetTileMode(TKWOTileMode value) {
  if (value == tileMode_) return;
  tileMode_ = value;
  Change();
}

TBitmap* TKWOShapeFill::GetBitmap() const {
  switch (style_) {
    case sfBitmap: return bitmap_.get();
    case sfBitmapList: return listBitmap_.get();
    default: return nullptr;
  }
}

bool TKWOShapeFill::GetEmpty() const {
  switch (style_) {
    case sfNone: return true;
    case sfBitmap:
    case sfBitmapList: return GetBitmap()->Empty();
    default: return false;
  }
}

bool TKWOShapeFill::GetMustRedraw() const {
  switch (style_) {
    case sfBrushBitmap:
    case sfBrush: return false;
    case sfBitmap:
    case sfBitmapList: return tileMode_ != tmTile;
    default: return true;
  }
}

HPALETTE TKWOShapeFill::GetPalette() const {
  switch (style_) {
    case sfBrushBitmap:
    case sfBitmap: return bitmap_->Palette();
    case sfBitmapList: return listBitmap_->Palette();
    case sfGradient: return gradient_->GetPalette();
    default: return nullptr;
  }
}

// ---- TKWOFillObject ----

void TKWOFillObject::Publish(TPublisher<TKWOFillObject>& p) {
  p.Property("Style", &TKWOFillObject::Style, &TKWOFillObject::SetStyle).Default(sfNone);
  p.Property("Alignment", &TKWOFillObject::Alignment, &TKWOFillObject::SetAlignment).Default(agTopLeft);
  p.Property("OffsetX", &TKWOFillObject::GetOffset, &TKWOFillObject::SetOffset, 0).Default(0);
  p.Property("OffsetY", &TKWOFillObject::GetOffset, &TKWOFillObject::SetOffset, 1).Default(0);
  p.Property("Brush", &TKWOFillObject::Brush, &TKWOFillObject::SetBrush);
  p.Property("Options", &TKWOFillObject::Options, &TKWOFillObject::SetOptions)
      .Default(TKWOFillOptions{foFillInner, foGrUseBitmap})
      .TypeName("TKWOFillOptions");
  p.Property("AlphaLevel", &TKWOFillObject::AlphaLevel, &TKWOFillObject::SetAlphaLevel).Default(255);
}

TKWOFillObject::TKWOFillObject(TPersistent* owner) : TKWOShapeFill(owner), brush_(std::make_unique<TBrush>()) {
  SetStyle(sfNone);
  brush_->OnChange = TNotifyEvent(static_cast<TKWOObject*>(this), &TKWOObject::GetChange);
}

TKWOFillObject::~TKWOFillObject() { brush_->OnChange = nullptr; }

void TKWOFillObject::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOFillObject*>(source);
  if (!other) {
    TKWOShapeFill::Assign(source);
    return;
  }
  BeginUpdate();
  const TScopeExit endUpdate([&] { EndUpdate(true); });
  assignShape(other);
  alignment_ = other->alignment_;
  offsetX_ = other->offsetX_;
  offsetY_ = other->offsetY_;
  brush_->Assign(other->Brush());
  options_ = other->options_;
  alphaLevel_ = other->alphaLevel_;
}

void TKWOFillObject::SetAlignment(TKWOAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  if (placementMatters()) Change();
}

void TKWOFillObject::SetOffset(int index, int value) {
  int& offset = index == 0 ? offsetX_ : offsetY_;
  if (value == offset) return;
  offset = value;
  if (placementMatters()) Change();
}

void TKWOFillObject::SetOptions(TKWOFillOptions value) {
  if (value == options_) return;
  options_ = value;
  Change();
}

void TKWOFillObject::SetAlphaLevel(std::uint8_t value) {
  if (value == alphaLevel_) return;
  alphaLevel_ = value;
  Change();
}

bool TKWOFillObject::GetTransparent() const {
  switch (Style()) {
    case sfNone: return true;
    case sfBrush: return brush_->Style() != bsSolid && !options_.Contains(foFillInner);
    case sfBitmap:
    case sfBitmapList: return (TileMode() == tmNone || TileMode() == tmCenter) && !options_.Contains(foFillInner);
    default: return false;
  }
}

namespace {

// The bitmap a translucent fill is painted in before it is blended: one for every fill object (all
// paint on the user-interface thread), kept between calls and grown to the largest area asked for, so
// that a control's every paint does not make a bitmap of its size. A fill painted while the shared one
// is in use (none of the styles paints another fill, but a caller's handler might) gets its own, and
// so does one larger than a large screen.
class TAsideBitmap {
public:
  TBitmap* Take(int width, int height) {
    // An area beyond a large screen's gets a bitmap of its own, which goes when the fill is done.
    const bool large = static_cast<long long>(width) * height > kLargest;
    TBitmap* bitmap = busy_ || large ? &own_.emplace_back() : &shared_;
    if (bitmap == &shared_) busy_ = true;
    if (bitmap->PixelFormat() != pf32bit) bitmap->SetPixelFormat(pf32bit);
    if (bitmap->Width() < width || bitmap->Height() < height)
      bitmap->SetSize(std::max(width, bitmap->Width()), std::max(height, bitmap->Height()));
    return bitmap;
  }
  void Give(TBitmap* bitmap) {
    if (bitmap == &shared_) busy_ = false;
    else own_.pop_back();
  }

private:
  static constexpr long long kLargest = 2560LL * 1600;
  TBitmap shared_;
  std::deque<TBitmap> own_;
  bool busy_ = false;
};

// Runs paint with dc clipped to rect (logical units) within the caller's clip, which comes back
// afterwards whatever paint does.
template <class Paint>
auto withinClip(HDC dc, const TRect& rect, Paint&& paint) {
  POINT corners[2] = {{rect.Left, rect.Top}, {rect.Right, rect.Bottom}};
  LPtoDP(dc, corners, 2);
  HRGN callers = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, callers) == 1;
  const TScopeExit restore([&] {
    SelectClipRgn(dc, hadClip ? callers : nullptr);
    DeleteObject(callers);
  });
  HRGN region = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  ExtSelectClipRgn(dc, region, RGN_AND);
  DeleteObject(region);
  return paint();
}

TAsideBitmap& asideBitmap() {
  static TAsideBitmap* aside = new TAsideBitmap;  // lives as long as the program
  return *aside;
}

}  // namespace

bool TKWOFillObject::FillCanvas(TCanvas* canvas, const TRect& rect, TColor background) {
  const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  if (alphaLevel_ == 255 || width <= 0 || height <= 0) return paint(canvas, rect, background);
  // Painted aside (32 bits, which the blend reads and writes where the pixels lie), then blended over
  // the canvas. What a transparent fill leaves unpainted keeps the canvas's own pixels, so that the
  // blend leaves them as they were.
  TBitmap* aside = asideBitmap().Take(width, height);
  const TScopeExit give([&] { asideBitmap().Give(aside); });
  const TRect part(0, 0, width, height);
  // A picture with transparent pixels shows the canvas through them too.
  if (GetTransparent() || (Style() == sfPng && Png()->Transparent()))
    BitBlt(aside->Canvas()->Handle(), 0, 0, width, height, canvas->Handle(), rect.Left, rect.Top, SRCCOPY);
  if (!paint(aside->Canvas(), part, background)) return false;
  KWOAlphaCopyRect(canvas->Handle(), rect, aside->Canvas()->Handle(), part, alphaLevel_, true);
  return true;
}

bool TKWOFillObject::paint(TCanvas* canvas, const TRect& rect, TColor background) {
  HDC dc = canvas->Handle();
  auto fillBackground = [&] {
    if (options_.Contains(foFillInner)) KWOFillSolidRect(dc, rect, background);
  };
  // The brushes: the canvas's brush and the context's background colour as they were, afterwards.
  std::optional<TBrush> savedBrush;
  COLORREF savedBack = 0;
  const TScopeExit restore([&] {
    if (!savedBrush) return;
    canvas->Brush()->Assign(&*savedBrush);
    SetBkColor(canvas->Handle(), savedBack);
  });
  if (Style() == sfBrush || Style() == sfBrushBitmap) {
    savedBrush.emplace();
    savedBrush->Assign(canvas->Brush());
    savedBack = GetBkColor(dc);
  }

  switch (Style()) {
    case sfNone: return false;

    case sfBrushBitmap: {
      if (Bitmap()->Empty()) return false;
      // Before the NT family a pattern brush takes only 8 x 8 pixels.
      TBitmap pattern;
      TBitmap* source = Bitmap();
      if (!KWOSIWindowsNT) {
        pattern.SetSize(8, 8);
        pattern.Canvas()->CopyRect(TRect(0, 0, 8, 8), Bitmap()->Canvas(), TRect(0, 0, 8, 8));
        source = &pattern;
      }
      canvas->Brush()->SetBitmap(source);
      canvas->FillRect(rect);
      canvas->Brush()->SetBitmap(nullptr);
      return true;
    }

    case sfBrush:
      // A hatch is drawn over the background colour (foFillInner), or over what is there.
      if (brush_->Style() != bsSolid) {
        fillBackground();
        SetBkColor(dc, ColorToRGB(background));
      }
      canvas->Brush()->Assign(brush_.get());
      canvas->FillRect(rect);
      return true;

    case sfBitmap:
    case sfBitmapList: {
      TBitmap* bitmap = GetBitmap();
      if (bitmap->Empty()) {
        fillBackground();
        return false;
      }
      const unsigned quality = options_.Contains(foQuickDraw) ? 0 : kKWOBmpRealizePalette;
      const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
      // The drawing routine places whole images: tiles past the area's right and bottom, a bitmap
      // larger than the area or moved by the offsets beyond it. The fill keeps to its area, so those
      // are drawn within a clip to it.
      bool beyond = false;
      TRect placed;
      auto draw = [&] {
        switch (TileMode()) {
          case tmNone: KWOBmpDraw(canvas, placed, bitmap, quality, 0); break;
          case tmCenter: KWOBmpDraw(canvas, rect, bitmap, quality | kKWOBmpCenter, 0); break;
          case tmStretch: KWOBmpDraw(canvas, rect, bitmap, quality | kKWOBmpStretch, 0); break;
          case tmTile: KWOBmpDraw(canvas, rect, bitmap, quality | kKWOBmpTile, 0); break;
          case tmVerticalTile:
          case tmHorizontalTile: {
            // Stretched across the area one way, then tiled the other.
            TBitmap stretched;
            const bool vertical = TileMode() == tmVerticalTile;
            stretched.SetSize(vertical ? width : bitmap->Width(), vertical ? bitmap->Height() : height);
            stretched.Canvas()->StretchDraw(TRect(0, 0, stretched.Width(), stretched.Height()), bitmap);
            KWOBmpDraw(canvas, rect, &stretched, quality | kKWOBmpTile, 0);
            break;
          }
        }
      };
      switch (TileMode()) {
        case tmNone:
          fillBackground();
          KWOAlignRect(alignment_, TRect(0, 0, bitmap->Width(), bitmap->Height()), rect, placed);
          placed.Offset(offsetX_, offsetY_);
          beyond = placed.Left < rect.Left || placed.Top < rect.Top || placed.Right > rect.Right ||
                   placed.Bottom > rect.Bottom;
          break;
        case tmCenter:
          fillBackground();
          beyond = bitmap->Width() > width || bitmap->Height() > height;
          break;
        case tmStretch: break;
        default: beyond = true; break;
      }
      if (beyond) withinClip(dc, rect, draw);
      else draw();
      return true;
    }

    case sfGradient: {
      TKWOGradient* gradient = Gradient();
      std::uint16_t flags = options_.Contains(foGrUseBitmap) ? kKWOGradientOffscreen : 0;
      if (gradient->PaletteRealize()) flags |= kKWOGradientPalette;
      KWOGradientPaintExt(canvas, rect, gradient->Style(), &gradient->ColorList(), gradient->GetPalette(), flags, 0);
      return true;
    }

    case sfPng:
      if (Png()->Empty() || (TileMode() != tmNone && TileMode() != tmStretch)) return false;
      Png()->Draw(canvas, rect);
      return true;
  }
  return false;
}

bool TKWOFillObject::ClipFill(TCanvas* canvas, const TRect& rect, TColor background, std::uint32_t offset) {
  if (Style() == sfGradient && options_.Contains(foGrUseBitmap)) return FillCanvas(canvas, rect, background);
  TRect clip = rect;
  if (offset != 0) clip.Offset(static_cast<std::int16_t>(offset & 0xFFFF), static_cast<std::int16_t>(offset >> 16));
  return withinClip(canvas->Handle(), clip, [&] { return FillCanvas(canvas, rect, background); });
}
