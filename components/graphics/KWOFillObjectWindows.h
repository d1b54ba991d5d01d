// How a control's area is filled: TKWOShapeFill (a brush pattern, a brush, a bitmap or a bitmap of an
// image list in one of six tile modes, a gradient, a PNG picture) and TKWOFillObject, which adds the
// bitmap's alignment and offset, the brush, options and an alpha level, and paints.
//
// Both are sub-objects (TKWOObject): every setter compares, stores a changed value and notifies the
// owner; the owned bitmap, PNG picture, gradient and brush notify through them. A fill object's
// alignment and offsets only notify where they matter: a bitmap style in tile mode tmNone.
//
// Painting (FillCanvas) by style and tile mode:
//   sfNone            nothing (false)
//   sfBrushBitmap     the bitmap as the brush's pattern (its top-left 8 x 8 before the NT family)
//   sfBrush           Brush; a hatch over the background (below), or over what is there
//   sfBitmap,         tmNone: the background, then the bitmap aligned and moved by the offsets;
//   sfBitmapList      tmCenter: the background, then the bitmap centred; tmStretch: stretched;
//                     tmTile: tiled; tmVerticalTile / tmHorizontalTile: stretched to the area's width /
//                     height, then tiled. An empty bitmap: the background and false.
//   sfGradient        the gradient's colours (KWOGradientPaintExt), through a bitmap with foGrUseBitmap
//   sfPng             the picture stretched over the area (its transparent pixels show what is
//                     there) in tmNone and tmStretch; in the other tile modes, or for an empty
//                     picture, nothing and false, so that the caller fills by other means
// "The background" is a solid fill of the background colour when foFillInner is set. With an alpha
// level below 255 the fill is painted aside and blended over what the canvas shows. Nothing is painted
// outside the area: tiles, and a bitmap larger than the area or moved beyond it, are cut at its edges.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "components/graphics/KWOGradientWindows.h"
#include "components/graphics/KWOGraph.h"
#include "components/graphics/Png.h"
#include "components/runtime/KWOObject.h"

#include <cstdint>
#include <memory>

KESTRUM_ENUM(TKWOFillStyle, sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient, sfPng)
KESTRUM_ENUM(TKWOTileMode, tmNone, tmCenter, tmStretch, tmTile, tmVerticalTile, tmHorizontalTile)
KESTRUM_ENUM(TKWOFillOption, foFillInner, foQuickDraw, foGrUseBitmap)
using TKWOFillOptions = TSet<TKWOFillOption>;

class TKWOShapeFill : public TKWOObject {
  KESTRUM_CLASS(TKWOShapeFill, TKWOObject)

public:
  // sfBrush, tmTile, an empty bitmap, PNG picture and list bitmap, a default gradient.
  explicit TKWOShapeFill(TPersistent* owner);
  ~TKWOShapeFill() override;

  // From a shape fill: every value and the owned objects' contents, in one update.
  void Assign(TPersistent* source) override;
  // "{" + the style's name from its third character + "}": "{Gradient}".
  AnsiString GetSetStr() override;

  TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(TBitmap* value) { bitmap_->Assign(value); }
  // The picture of sfPng (kept in form files as its PNG data).
  TKWOPNGObject* Png() const { return png_.get(); }
  void SetPng(TKWOPNGObject* value);
  TKWOGradient* Gradient() const { return gradient_.get(); }
  void SetGradient(TKWOGradient* value) { gradient_->Assign(value); }
  // The bitmap of sfBitmapList, taken from an image list (by the alpha object).
  TBitmap* ListBitmap() const { return listBitmap_.get(); }
  void SetListBitmap(TBitmap* value);
  TKWOFillStyle Style() const { return style_; }
  void SetStyle(TKWOFillStyle value);
  TKWOTileMode TileMode() const { return tileMode_; }
  void SetTileMode(TKWOTileMode value);

  // The bitmap of the bitmap styles (Bitmap, or the list bitmap), otherwise null.
  TBitmap* GetBitmap() const;
  // sfNone, or a bitmap style with an empty bitmap.
  bool GetEmpty() const;
  // Whether the whole area must be painted again when it changes size: not for the brushes, nor for a
  // tiled bitmap.
  bool GetMustRedraw() const;
  // The palette of the bitmap (sfBrushBitmap, sfBitmap), the list bitmap or the gradient; otherwise
  // null.
  HPALETTE GetPalette() const;

protected:
  // Copies the shape's values and parts (inside the caller's update bracket).
  void assignShape(TKWOShapeFill* other);

private:
  void partChanged(TObject* sender);

  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TKWOPNGObject> png_;
  std::unique_ptr<TKWOGradient> gradient_;
  TKWOFillStyle style_ = sfBrush;
  TKWOTileMode tileMode_ = tmTile;
  std::unique_ptr<TBitmap> listBitmap_;
};

class TKWOFillObject : public TKWOShapeFill {
  KESTRUM_CLASS(TKWOFillObject, TKWOShapeFill)

public:
  // sfNone; agTopLeft, offsets 0, a white solid brush, {foFillInner, foGrUseBitmap}, alpha 255.
  explicit TKWOFillObject(TPersistent* owner);
  ~TKWOFillObject() override;

  void Assign(TPersistent* source) override;

  TKWOAlignment Alignment() const { return alignment_; }
  void SetAlignment(TKWOAlignment value);
  // Index 0 OffsetX, 1 OffsetY.
  int GetOffset(int index) const { return index == 0 ? offsetX_ : offsetY_; }
  void SetOffset(int index, int value);
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  TKWOFillOptions Options() const { return options_; }
  void SetOptions(TKWOFillOptions value);
  // 255 opaque.
  std::uint8_t AlphaLevel() const { return alphaLevel_; }
  void SetAlphaLevel(std::uint8_t value);

  // Fills rect (see the top of this file); false when nothing of the style was painted. The canvas's
  // brush, background colour and clip are as they were afterwards.
  bool FillCanvas(TCanvas* canvas, const TRect& rect, TColor background);
  // FillCanvas clipped to rect, moved by offset (packed: x in the low 16 bits, y in the high 16, each
  // signed) when it is not 0, inside the caller's clip, which is restored. A gradient painted through
  // a bitmap (foGrUseBitmap) keeps to its area by itself and is painted directly.
  bool ClipFill(TCanvas* canvas, const TRect& rect, TColor background, std::uint32_t offset);
  // Whether what lies under the area shows through: sfNone; a brush that is not solid without
  // foFillInner; a bitmap not tiled over the area (tmNone, tmCenter) without foFillInner.
  bool GetTransparent() const;

private:
  bool paint(TCanvas* canvas, const TRect& rect, TColor background);
  // An alignment or offset matters only for an untiled bitmap.
  bool placementMatters() const { return (Style() == sfBitmap || Style() == sfBitmapList) && TileMode() == tmNone; }

  TKWOAlignment alignment_ = agTopLeft;
  int offsetX_ = 0;
  int offsetY_ = 0;
  std::unique_ptr<TBrush> brush_;
  TKWOFillOptions options_{foFillInner, foGrUseBitmap};
  std::uint8_t alphaLevel_ = 255;
};
