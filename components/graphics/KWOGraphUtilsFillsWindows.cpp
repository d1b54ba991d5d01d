// Fills, backgrounds and gradients over GDI.
#include "components/graphics/KWOGraphUtilsDetailWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/runtime/KWOProcs.h"

#include <algorithm>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace kwo_graph_detail;

namespace {

// Solid rectangles by an opaque empty text: the same pixels as a solid brush, without making one.
void solid(HDC dc, const TRect& r, COLORREF color) {
  // A band can come out empty, as when a gradient has more colours than pixels, and then the
  // background colour of dc is left alone too.
  if (r.IsEmpty()) return;
  const RECT wr = WinRect(r);
  // The colour stays set in dc afterwards, so the caller has to put the old one back;
  // paintBandsByGdi does that through its TSavedDC.
  SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &wr, L"", 0, nullptr);
}

void paintBandsByGdi(HDC dc, TPoint origin, int width, int height, TKWOGradientStyle style, const TKWOColorList& colors,
                     bool paletteRelative);

// Ellipses and diagonal polygons are left to GDI. A true result lets the caller use
// paintBandsInMemory, which looks at nothing but the bounding rectangle of a band.
bool rectangularBands(TKWOGradientStyle style) {
  return style != gstElliptic && style != gstTopLeftDiagonal && style != gstTopRightDiagonal;
}

// TColor keeps red in the low byte while a 32-bit DIB pixel keeps blue there, so the two swap and
// green stays: 0x112233 becomes 0x332211. The top byte is dropped without being looked at, so the
// colour must already be plain RGB, not a system colour index.
std::uint32_t pixelOf(TColor color) {
  const auto c = static_cast<std::uint32_t>(color);
  return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Sixteen pixels go out per round and the plain loop finishes the rest: a count of 37 takes two
// rounds and then 5 single pixels. A count of zero or less writes nothing. The caller must have
// cut the run to the bitmap, as no bounds are checked here.
void fillPixels(std::uint32_t* p, int count, std::uint32_t pixel) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
  for (; x + 16 <= count; x += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x + 4), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x + 8), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x + 12), v);
  }
#endif
  for (; x < count; ++x) p[x] = pixel;
}

// One row copied to another (the C library's copy may be a plain loop where this runs).
void copyPixels(std::uint32_t* to, const std::uint32_t* from, int count) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 16 <= count; x += 16) {
    // Unaligned loads and stores are needed because a run starts at whatever column the clip
    // begins, not at a 16-byte boundary.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + 8));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 8), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 12), d);
  }
#endif
  for (; x < count; ++x) to[x] = from[x];
}

// The rectangular bands written straight into the pixels of a DIB section: what the opaque fills
// would write (the colour, alpha 0). Horizontal bands make one row, copied to every row.
void paintBandsInMemory(const TDirectPixels& target, TPoint origin, int width, int height, TKWOGradientStyle style,
                        const TKWOColorList& colors) {
  const int n = static_cast<int>(colors.size());
  // Gives band i in device coordinates, cut to target.Clip. That cut is what keeps the raw pixel
  // writes inside the bitmap and the clip region, so no band may be written without it.
  auto bandRect = [&](int i) {
    TRect r = KWOGradientBand(style, width, height, n, i).Rect;
    r.Offset(origin.x + target.Origin.x, origin.y + target.Origin.y);
    return TRect::Intersect(r, target.Clip);
  };
  if (style == gstHorizontal || style == gstVertical) {
    const bool horizontal = style == gstHorizontal;
    TRect all(origin.x + target.Origin.x, origin.y + target.Origin.y, 0, 0);
    all.Right = all.Left + width;
    all.Bottom = all.Top + height;
    const TRect cut = TRect::Intersect(all, target.Clip);
    // This has to come before the row pointer is taken, since an empty cut may have a Top that is
    // no row of the bitmap.
    if (cut.IsEmpty()) return;
    // Band i spans MulDiv(i, size, n) .. MulDiv(i + 1, size, n): floor((2 i size + n) / 2n) for these
    // positive values, stepped without a division per band.
    const std::int64_t size = horizontal ? width : height, twoN = 2 * std::int64_t{n};
    // Starting the remainder at n adds the half that rounds to nearest. For size 10 and 4 colours,
    // twoN is 8 and each step adds 2 remainder 4, so the edges run 0, 3, 5, 8, 10. One carry per
    // step is enough because both remainders are below twoN. n must not be 0, which
    // KWOGradientPaintExt ensures by returning early on an empty list.
    std::int64_t quotient = 0, remainder = n;  // for i = 0
    const std::int64_t stepQuotient = 2 * size / twoN, stepRemainder = 2 * size % twoN;
    auto next = [&] {
      quotient += stepQuotient;
      remainder += stepRemainder;
      if (remainder >= twoN) {
        ++quotient;
        remainder -= twoN;
      }
    };
    const int base = horizontal ? all.Left : all.Top;
    const int low = horizontal ? cut.Left : cut.Top, high = horizontal ? cut.Right : cut.Bottom;
    // Points at column 0 of the row, not at the cut, because from and to below are absolute device
    // columns.
    std::uint32_t* first = target.Pixels.Row(cut.Top);
    for (int i = 0; i < n; ++i) {
      // The end of one band and the start of the next come from the same quotient, so there is no
      // gap or overlap. next() must run for every band, even one that is skipped below, or all
      // later edges would shift.
      const int from = std::max(base + static_cast<int>(quotient), low);
      next();
      const int to = std::min(base + static_cast<int>(quotient), high);
      // Bands outside the clip end here, and so do those without a pixel of their own: 6 colours
      // over 3 pixels give the edges 0, 1, 1, 2, 2, 3, 3, leaving every second band empty.
      if (from >= to) continue;
      const std::uint32_t pixel = pixelOf(colors[static_cast<std::size_t>(i)]);
      if (horizontal) {
        fillPixels(first + from, to - from, pixel);
      } else {
        for (int y = from; y < to; ++y) fillPixels(target.Pixels.Row(y) + cut.Left, cut.Width(), pixel);
      }
    }
    // The last edge equals the full width, so by now the first row is filled across the whole cut
    // and can serve as the source for the rows below it.
    if (horizontal) {
      for (int y = cut.Top + 1; y < cut.Bottom; ++y)
        copyPixels(target.Pixels.Row(y) + cut.Left, first + cut.Left, cut.Width());
    }
    return;
  }
  // Going from the last band to the first leaves the lower index on top wherever bands overlap.
  // paintBandsByGdi uses the same order for these styles, and the two must agree for the picture
  // to be the same on both paths.
  for (int i = n - 1; i >= 0; --i) {
    const TRect r = bandRect(i);
    if (r.IsEmpty()) continue;
    const std::uint32_t pixel = pixelOf(colors[static_cast<std::size_t>(i)]);
    for (int y = r.Top; y < r.Bottom; ++y) fillPixels(target.Pixels.Row(y) + r.Left, r.Width(), pixel);
  }
}

// Picks the direct path when the bands are rectangles and dc exposes its pixels, and GDI
// otherwise. paletteRelative matters to GDI alone, as the direct path stores the colour values
// themselves.
void paintBands(HDC dc, TPoint origin, int width, int height, TKWOGradientStyle style, const TKWOColorList& colors,
                bool paletteRelative) {
  TDirectPixels direct;
  if (rectangularBands(style) && DirectPixels(dc, direct)) {
    paintBandsInMemory(direct, origin, width, height, style, colors);
    return;
  }
  paintBandsByGdi(dc, origin, width, height, style, colors, paletteRelative);
}

void paintBandsByGdi(HDC dc, TPoint origin, int width, int height, TKWOGradientStyle style, const TKWOColorList& colors,
                     bool paletteRelative) {
  const int n = static_cast<int>(colors.size());
  // Undoes the pen chosen next and the background colour that solid changes, once all bands are
  // painted.
  TSavedDC saved(dc);
  // Without this, Ellipse and Polygon would outline each band with whatever pen the caller had
  // selected.
  SelectObject(dc, GetStockObject(NULL_PEN));
  auto paint = [&](int i) {
    // The high byte 2 is the PALETTERGB form of a COLORREF, which makes GDI match the colour
    // against the palette selected in dc. The mask clears that byte first so nothing else gets
    // into it.
    const COLORREF color =
        (static_cast<COLORREF>(colors[static_cast<std::size_t>(i)]) & 0xFFFFFF) | (paletteRelative ? 0x02000000 : 0);
    TKWOGradientBand band = KWOGradientBand(style, width, height, n, i);
    if (band.Shape == TKWOBandShape::Rect) {
      band.Rect.Offset(origin.x, origin.y);
      solid(dc, band.Rect, color);
      return;
    }
    TGdiObject<HBRUSH> brush(CreateSolidBrush(color));
    // The old brush must go back at the end of this call: the new one is deleted when the lambda
    // returns, well before saved restores dc, and GDI does not delete a brush that is still
    // selected.
    const HGDIOBJ old = SelectObject(dc, brush.get());
    if (band.Shape == TKWOBandShape::Ellipse) {
      Ellipse(dc, band.Rect.Left + origin.x, band.Rect.Top + origin.y, band.Rect.Right + origin.x,
              band.Rect.Bottom + origin.y);
    } else {
      POINT points[4];
      for (int k = 0; k < 4; ++k) points[k] = POINT{band.Points[k].x + origin.x, band.Points[k].y + origin.y};
      Polygon(dc, points, 4);
    }
    SelectObject(dc, old);
  };
  if (style == gstHorizontal) {
    for (int i = 0; i < n; ++i) paint(i);
  } else {
    for (int i = n - 1; i >= 0; --i) paint(i);
  }
}

void fillColor(HDC dc, const TRect& r, TColor color) { KWOFillSolidRect(dc, r, color); }

}  // namespace

// ---- gradients ----

HPALETTE KWOGradientCreatePalette(const TKWOColorList* list) {
  // The palette returned belongs to the caller, who frees it with DeleteObject after selecting it
  // out of every device context. A null or empty list gives nullptr.
  if (!list || list->empty()) return nullptr;
  // The entry count is a 16-bit field, so colours past 65535 are left out rather than letting the
  // count wrap.
  const std::size_t n = std::min<std::size_t>(list->size(), 0xFFFF);
  std::vector<std::uint8_t> buffer(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>((*list)[i]);
    // PC_NOCOLLAPSE asks for an unused system palette entry instead of a match with an existing
    // one, so close neighbouring shades are not merged while free entries remain.
    palette->palPalEntry[i] =
        PALETTEENTRY{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), PC_NOCOLLAPSE};
  }
  return CreatePalette(palette);
}

void KWOGradientPaintExt(HDC dc, const TRect& rect, TKWOGradientStyle style, const TKWOColorList* colors,
                         HPALETTE palette, std::uint16_t options, std::uint32_t clipOffset) {
  if (!dc || !colors || colors->empty() || rect.IsEmpty()) return;
  const int w = rect.Width(), h = rect.Height();
  // This one flag governs both selecting the palette and painting with palette-relative colours,
  // so the two cannot get out of step.
  const bool withPalette = (options & kKWOGradientPalette) && palette && UsePalette(dc);
  // Returns the palette that was selected before, or nullptr when none is in use; restorePalette
  // takes nullptr as nothing to undo. Realizing after each selection is what maps the logical
  // palette to the device.
  auto selectPalette = [&](HDC target) -> HPALETTE {
    if (!withPalette) return nullptr;
    HPALETTE old = SelectPalette(target, palette, FALSE);
    RealizePalette(target);
    return old;
  };
  auto restorePalette = [&](HDC target, HPALETTE old) {
    if (!old) return;
    SelectPalette(target, old, FALSE);
    RealizePalette(target);
  };
  const COLORREF oldBk = GetBkColor(dc);
  const HPALETTE oldPalette = selectPalette(dc);
  // A bitmap in memory needs no second one: painting there is already out of sight.
  TDirectPixels direct;
  // direct is filled in only when this is true, because DirectPixels is not even asked for
  // elliptic and diagonal styles.
  const bool inMemory = rectangularBands(style) && DirectPixels(dc, direct);
  if ((options & kKWOGradientOffscreen) && !inMemory) {
    // The bands are built at (0, 0) in a bitmap the size of rect and reach dc in a single copy, so
    // no half-painted state shows and nothing lands outside rect. If the bitmap cannot be made,
    // nothing is drawn.
    TMemoryDC buffer(dc, w, h);
    if (buffer) {
      // A palette selection belongs to one device context, so the buffer needs its own, and it is
      // given back before the buffer is deleted.
      const HPALETTE bufferPalette = selectPalette(buffer.dc());
      paintBands(buffer.dc(), TPoint(0, 0), w, h, style, *colors, withPalette);
      BitBlt(dc, rect.Left, rect.Top, w, h, buffer.dc(), 0, 0, SRCCOPY);
      restorePalette(buffer.dc(), bufferPalette);
    }
  } else if (inMemory && ((options & kKWOGradientOffscreen) || !(options & kKWOGradientClip))) {
    // In place, cut to the rectangle when a bitmap would have cut it.
    if (options & kKWOGradientOffscreen) {
      // rect is in logical coordinates and direct.Clip in device ones, so rect is moved by Origin
      // before the two are intersected.
      TRect device = rect;
      device.Offset(direct.Origin.x, direct.Origin.y);
      direct.Clip = TRect::Intersect(direct.Clip, device);
    }
    paintBandsInMemory(direct, rect.TopLeft(), w, h, style, *colors);
  } else if (options & kKWOGradientClip) {
    // The clip region is in device coordinates, so clipOffset carries the shift from rect to the
    // device: 0xFFFE0003 means 3 right and 2 up. direct was read before this narrowing and must
    // not be used here; paintBands asks DirectPixels again and gets the narrowed clip.
    TNarrowedClip narrowed(dc, OffsetByPacked(rect, clipOffset));
    paintBands(dc, rect.TopLeft(), w, h, style, *colors, withPalette);
  } else {
    paintBands(dc, rect.TopLeft(), w, h, style, *colors, withPalette);
  }
  // After this the palette is no longer selected in dc, which lets KWOGradientPaint delete it as
  // soon as the call returns.
  restorePalette(dc, oldPalette);
  SetBkColor(dc, oldBk);
}

void KWOGradientPaintExt(TCanvas* canvas, const TRect& rect, TKWOGradientStyle style, const TKWOColorList* colors,
                         HPALETTE palette, std::uint16_t options, std::uint32_t clipOffset) {
  if (canvas) KWOGradientPaintExt(canvas->Handle(), rect, style, colors, palette, options, clipOffset);
}

void KWOGradientPaint(HDC dc, const TRect& rect, TColor start, TColor end, std::uint16_t count, TKWOGradientStyle style,
                      std::uint16_t options, std::uint32_t clipOffset) {
  TKWOColorList colors;
  KWOGradientCreateColorList(start, end, count, true, &colors);
  HPALETTE palette = (options & kKWOGradientPalette) ? KWOGradientCreatePalette(&colors) : nullptr;
  KWOGradientPaintExt(dc, rect, style, &colors, palette, options, clipOffset);
  if (palette) DeleteObject(palette);
}

void KWOGradientPaint(TCanvas* canvas, const TRect& rect, TColor start, TColor end, std::uint16_t count,
                      TKWOGradientStyle style, std::uint16_t options, std::uint32_t clipOffset) {
  if (canvas) KWOGradientPaint(canvas->Handle(), rect, start, end, count, style, options, clipOffset);
}

void KWOSuperGradientPaint(HDC dc, const TRect& rect, const TColor* colors, int colorCount,
                           std::uint16_t countPerSegment, TKWOGradientStyle style, std::uint16_t options,
                           std::uint32_t clipOffset) {
  if (!colors) return;
  TKWOColorList list;
  // One segment is made per neighbouring pair, appended to the same list: three colours give 0 to
  // 1 and 1 to 2. With fewer than two colours the list stays empty and KWOGradientPaintExt draws
  // nothing.
  for (int i = 0; i + 1 < colorCount; ++i)
    KWOGradientCreateColorList(colors[i], colors[i + 1], countPerSegment, i == 0, &list);
  // No palette is passed, so kKWOGradientPalette has no effect on this path.
  KWOGradientPaintExt(dc, rect, style, &list, nullptr, options, clipOffset);
}

void KWOSuperGradientPaint(TCanvas* canvas, const TRect& rect, const TColor* colors, int colorCount,
                           std::uint16_t countPerSegment, TKWOGradientStyle style, std::uint16_t options,
                           std::uint32_t clipOffset) {
  if (canvas)
    KWOSuperGradientPaint(canvas->Handle(), rect, colors, colorCount, countPerSegment, style, options, clipOffset);
}

// ---- backgrounds ----

namespace {

// The stretched, centred and top-left backgrounds (a bitmap that is not empty), cut to clip.
void placedBackground(HDC dc, const TRect& target, const TRect& clip, DWORD rop, TColor color, TBitmap* bitmap,
                      TKWOBackgroundType type) {
  HDC source = bitmap->Canvas()->Handle();
  const int bw = bitmap->Width(), bh = bitmap->Height();
  if (type == bgtStretchBitmap) {
    const int w = target.Width(), h = target.Height();
    // The whole image is scaled to the full target first and only then cut, so a pixel looks the
    // same whichever part of the target is being repainted. It also lets rop apply to the finished
    // image in one copy.
    TMemoryDC stretched(dc, w, h);
    if (!stretched) return;
    SetStretchBltMode(stretched.dc(), COLORONCOLOR);
    StretchBlt(stretched.dc(), 0, 0, w, h, source, 0, 0, bw, bh, SRCCOPY);
    const TRect c = TRect::Intersect(target, clip);
    if (!c.IsEmpty())
      BitBlt(dc, c.Left, c.Top, c.Width(), c.Height(), stretched.dc(), c.Left - target.Left, c.Top - target.Top, rop);
    return;
  }
  // The bitmap may leave part of the target bare, so the colour goes down first, over the whole
  // target and not just clip. With SRCINVERT the image is then combined with this colour.
  fillColor(dc, target, color);
  TRect placed;
  if (type == bgtCenterBitmap) {
    KWOCenterRects(bw, target.Width(), bh, target.Height(), placed);
    placed.Offset(target.Left, target.Top);
  } else {
    placed = TRect(target.Left, target.Top, target.Left + bw, target.Top + bh);
  }
  // The source start moves along with the cut: if placed begins at 20 and clip at 25, copying
  // starts at column 5 of the bitmap.
  const TRect c = TRect::Intersect(placed, clip);
  if (!c.IsEmpty())
    BitBlt(dc, c.Left, c.Top, c.Width(), c.Height(), source, c.Left - placed.Left, c.Top - placed.Top, rop);
}

// These types need an image. Both background functions fall back to a plain colour fill for them
// when the bitmap is null or empty, so the drawing code after that check can use it directly.
bool isBitmapType(TKWOBackgroundType type) {
  return type == bgtTileBitmap || type == bgtStretchBitmap || type == bgtCenterBitmap || type == bgtTopLeftBitmap;
}

}  // namespace

void KWOExtDrawBkgnd(HDC dc, const TRect& offset, const TRect& target, const TRect& placement, const TRect& clip,
                     bool invert, TColor color, TColor color2, TBitmap* bitmap, TKWOBackgroundType type) {
  (void)placement;
  (void)color2;
  if (!dc || KWOBackgroundIsGradient(type)) return;
  const bool empty = !bitmap || bitmap->Empty();
  if (type == bgtColorFill || (isBitmapType(type) && empty)) {
    fillColor(dc, target, color);
    return;
  }
  const DWORD rop = invert ? SRCINVERT : SRCCOPY;
  if (type == bgtTileBitmap) {
    // The tiles as one pattern brush aligned to the tiling's start: the same pixels as a copy per
    // tile (PATCOPY for SRCCOPY, PATINVERT for SRCINVERT), in one call.
    HDC source = bitmap->Canvas()->Handle();
    const TRect area = TRect::Intersect(target, clip);
    if (area.IsEmpty()) return;
    TGdiObject<HBRUSH> pattern(CreatePatternBrush(static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP))));
    if (!pattern) return;
    // Brush origins are in device coordinates, so the tiling's start is converted before use.
    POINT anchor{target.Left + offset.Left, target.Top + offset.Top};
    LPtoDP(dc, &anchor, 1);
    const int w = bitmap->Width(), h = bitmap->Height();
    POINT oldOrigin;
    // The double modulo brings the origin into 0 to w - 1 even for a negative anchor: -3 with a
    // width of 8 gives 5. The origin is set before the brush is selected, since GDI applies it to
    // a brush at selection.
    SetBrushOrgEx(dc, static_cast<int>(((anchor.x % w) + w) % w), static_cast<int>(((anchor.y % h) + h) % h),
                  &oldOrigin);
    const HGDIOBJ oldBrush = SelectObject(dc, pattern.get());
    PatBlt(dc, area.Left, area.Top, area.Width(), area.Height(), invert ? PATINVERT : PATCOPY);
    // The pattern brush has to be out of dc before its owner deletes it at the end of this block.
    SelectObject(dc, oldBrush);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    return;
  }
  placedBackground(dc, target, clip, rop, color, bitmap, type);
}

void KWOExtDrawBkgnd2(HDC dc, const TRect& target, const TRect& clip, TPoint origin, TColor color, TBitmap* bitmap,
                      TKWOBackgroundType type) {
  if (!dc || KWOBackgroundIsGradient(type)) return;
  const bool empty = !bitmap || bitmap->Empty();
  if (type == bgtColorFill || (isBitmapType(type) && empty)) {
    fillColor(dc, target, color);
    return;
  }
  // Matters for tiles alone: when clip does not contain the whole target, the colour is laid under
  // them first.
  const bool covered =
      clip.Left <= target.Left && clip.Top <= target.Top && clip.Right >= target.Right && clip.Bottom >= target.Bottom;
  if (type != bgtTileBitmap) {
    placedBackground(dc, target, clip, SRCCOPY, color, bitmap, type);
    return;
  }
  if (!covered) fillColor(dc, target, color);
  // The content scrolled by origin: its grid, anchored at content 0, lies at -origin on the device.
  HDC source = bitmap->Canvas()->Handle();
  // Limiting the area to the clip box of dc spares a BitBlt for tiles that could not be seen.
  const TRect area = TRect::Intersect(target, ClipBox(dc));
  // With origin.x at 30 and tiles 20 wide, the grid lines fall at -30, -10 and 10, so a target
  // starting at 0 begins with column 10 of the bitmap.
  KWOForEachTile(area, TPoint(-origin.x, -origin.y), bitmap->Width(), bitmap->Height(), [&](const TKWOTile& t) {
    BitBlt(dc, t.Dest.Left, t.Dest.Top, t.Dest.Width(), t.Dest.Height(), source, t.SourceX, t.SourceY, SRCCOPY);
  });
}

void KWOFillPattern(HDC dc, const TRect& rect, TBitmap* bitmap) {
  if (!dc || !bitmap || bitmap->Empty() || rect.IsEmpty()) return;
  TGdiObject<HBRUSH> pattern(CreatePatternBrush(bitmap->Handle()));
  // Declared after pattern so that it is destroyed first: dc gets its old brush back, and only
  // then is the pattern brush deleted.
  TSavedDC saved(dc);
  SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, pattern.get());
  // White pattern pixels leave the destination as it is and black ones turn it black, so the
  // pattern darkens what is already drawn instead of replacing it.
  PatBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), 0x00A000C9);  // destination AND pattern
}

void KWOFillTexture(HDC dc, const TRect& rect, TBitmap* bitmap, TPoint offset) {
  if (!dc || !bitmap || bitmap->Empty() || offset.x < 0 || offset.y < 0) return;
  const int w = bitmap->Width(), h = bitmap->Height();
  HDC source = bitmap->Canvas()->Handle();
  // Offsets are not negative here, so the anchor lies at or before the corner of rect and the
  // first tile reaches it. With rect.Left 100, offset.x 50 and a width of 32, the anchor is 82 and
  // the fill starts at column 18 of the bitmap.
  const TPoint anchor(rect.Left - offset.x % w, rect.Top - offset.y % h);
  KWOForEachTile(TRect::Intersect(rect, ClipBox(dc)), anchor, w, h, [&](const TKWOTile& t) {
    BitBlt(dc, t.Dest.Left, t.Dest.Top, t.Dest.Width(), t.Dest.Height(), source, t.SourceX, t.SourceY, SRCCOPY);
  });
}
