// Bitmaps, masks, transparency and alpha over GDI.
#include "components/graphics/KWOGraphUtilsDetailWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

#include <memory>
#include <optional>

using namespace kwo_graph_detail;

namespace kwo_graph_detail {

bool DirectPixels(HDC dc, TDirectPixels& out) {
  if (!dc || GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE) return false;
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  DIBSECTION dib;
  if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib) return false;
  if (dib.dsBm.bmBitsPixel != 32 || !dib.dsBm.bmBits || dib.dsBmih.biCompression != BI_RGB) return false;
  const int w = dib.dsBm.bmWidth, h = dib.dsBm.bmHeight;
  const std::ptrdiff_t stride = dib.dsBm.bmWidthBytes;
  auto* base = static_cast<std::uint8_t*>(dib.dsBm.bmBits);
  const bool bottomUp = dib.dsBmih.biHeight > 0;
  POINT viewport, window;
  GetViewportOrgEx(dc, &viewport);
  GetWindowOrgEx(dc, &window);
  const TPoint origin(viewport.x - window.x, viewport.y - window.y);
  // What may be drawn: the clip region within the bitmap (in logical units), one rectangle or none.
  RECT box;
  const int kind = GetClipBox(dc, &box);
  if (kind != SIMPLEREGION && kind != NULLREGION) return false;
  TRect clip = FromWinRect(box);
  clip.Offset(origin.x, origin.y);
  GdiFlush();
  out.Pixels = TKWOPixels{bottomUp ? base + stride * (h - 1) : base, bottomUp ? -stride : stride, w, h};
  out.Origin = origin;
  out.Clip = kind == NULLREGION ? TRect() : TRect::Intersect(clip, TRect(0, 0, w, h));
  return true;
}

}  // namespace kwo_graph_detail

namespace {

// A 32-bit top-down DIB section in a memory device context, its pixels in memory.
class TDibDC {
public:
  TDibDC(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc_ && bitmap_) {
      old_ = SelectObject(dc_, bitmap_);
      pixels_ = TKWOPixels{static_cast<std::uint8_t*>(bits), std::ptrdiff_t{width} * 4, width, height};
    }
  }
  ~TDibDC() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  TDibDC(const TDibDC&) = delete;
  TDibDC& operator=(const TDibDC&) = delete;
  HDC dc() const { return dc_; }
  const TKWOPixels& pixels() const { return pixels_; }
  explicit operator bool() const { return old_ != nullptr; }

private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  TKWOPixels pixels_;
};

// Copies source (stretched with COLORONCOLOR when the sizes differ) to (0, 0, w, h) of dest.
void copyPart(HDC dest, int w, int h, HDC source, const TRect& sourceRect, DWORD rop = SRCCOPY) {
  if (sourceRect.Width() == w && sourceRect.Height() == h) {
    BitBlt(dest, 0, 0, w, h, source, sourceRect.Left, sourceRect.Top, rop);
  } else {
    const int oldMode = SetStretchBltMode(dest, COLORONCOLOR);
    StretchBlt(dest, 0, 0, w, h, source, sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height(), rop);
    SetStretchBltMode(dest, oldMode);
  }
}

// The monochrome mask of a part of source into maskDC at (0, 0): 1 where the pixel has the
// transparent colour.
void makeMask(HDC maskDC, HDC source, const TRect& rect, COLORREF transparent) {
  const COLORREF oldBk = SetBkColor(source, transparent);
  BitBlt(maskDC, 0, 0, rect.Width(), rect.Height(), source, rect.Left, rect.Top, SRCCOPY);
  SetBkColor(source, oldBk);
}

// image = the part of source with its transparent pixels black; mask = 1 where transparent.
void makeMasks(HDC imageDC, HDC maskDC, HDC source, const TRect& rect, COLORREF transparent) {
  const int w = rect.Width(), h = rect.Height();
  BitBlt(imageDC, 0, 0, w, h, source, rect.Left, rect.Top, SRCCOPY);
  makeMask(maskDC, source, rect, transparent);
  const COLORREF oldBk = SetBkColor(imageDC, RGB(0, 0, 0));
  const COLORREF oldText = SetTextColor(imageDC, RGB(255, 255, 255));
  BitBlt(imageDC, 0, 0, w, h, maskDC, 0, 0, SRCAND);
  SetTextColor(imageDC, oldText);
  SetBkColor(imageDC, oldBk);
}

// The masked copy: dest AND mask (mask 1 keeps the destination: background white, text black),
// then OR image (black where transparent).
void maskedCopy(HDC dest, const TRect& to, HDC imageDC, HDC maskDC, const TRect& from) {
  const COLORREF oldBk = SetBkColor(dest, RGB(255, 255, 255));
  const COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0));
  StretchBlt(dest, to.Left, to.Top, to.Width(), to.Height(), maskDC, from.Left, from.Top, from.Width(), from.Height(),
             SRCAND);
  StretchBlt(dest, to.Left, to.Top, to.Width(), to.Height(), imageDC, from.Left, from.Top, from.Width(), from.Height(),
             SRCPAINT);
  SetTextColor(dest, oldText);
  SetBkColor(dest, oldBk);
}

// The masked copy from the source itself: dest XOR source, AND the mask (1 keeps: background white,
// text black), XOR source again. Transparent pixels come back as they were, opaque ones become the
// source's.
void invertedCopy(HDC dest, const TRect& to, HDC source, const TRect& from, HDC maskDC) {
  const COLORREF oldBk = SetBkColor(dest, RGB(255, 255, 255));
  const COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0));
  const int w = to.Width(), h = to.Height(), sw = from.Width(), sh = from.Height();
  StretchBlt(dest, to.Left, to.Top, w, h, source, from.Left, from.Top, sw, sh, SRCINVERT);
  StretchBlt(dest, to.Left, to.Top, w, h, maskDC, 0, 0, sw, sh, SRCAND);
  StretchBlt(dest, to.Left, to.Top, w, h, source, from.Left, from.Top, sw, sh, SRCINVERT);
  SetTextColor(dest, oldText);
  SetBkColor(dest, oldBk);
}

// The four-bitmap transparent copy of a part of source to (x, y) of dest.
void drawTransparent(HDC dest, int x, int y, HDC source, const TRect& rect, COLORREF transparent) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  TMemoryDC mask(dest, w, h, true), inverse(dest, w, h, true), back(dest, w, h), image(dest, w, h);
  if (!mask || !inverse || !back || !image) return;
  makeMask(mask.dc(), source, rect, transparent);
  BitBlt(inverse.dc(), 0, 0, w, h, mask.dc(), 0, 0, NOTSRCCOPY);
  BitBlt(back.dc(), 0, 0, w, h, dest, x, y, SRCCOPY);
  BitBlt(image.dc(), 0, 0, w, h, source, rect.Left, rect.Top, SRCCOPY);
  for (HDC dc : {back.dc(), image.dc()}) {
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
  }
  BitBlt(back.dc(), 0, 0, w, h, mask.dc(), 0, 0, SRCAND);      // the background where transparent
  BitBlt(image.dc(), 0, 0, w, h, inverse.dc(), 0, 0, SRCAND);  // the image where opaque
  BitBlt(back.dc(), 0, 0, w, h, image.dc(), 0, 0, SRCPAINT);
  BitBlt(dest, x, y, w, h, back.dc(), 0, 0, SRCCOPY);
}

// The embossed look from a monochrome copy: the highlight brush at highlightAt, then the shadow brush
// at shadowAt, each painted (DSPDxax) where the copy expands to white under the given text and
// background colours, and left alone where it expands to black.
void emboss(HDC dc, HDC mono, const TRect& highlightAt, const TRect& shadowAt, COLORREF text, COLORREF background) {
  TGdiObject<HBRUSH> highlight(CreateSolidBrush(ColorRef(clBtnHighlight)));
  TGdiObject<HBRUSH> shadow(CreateSolidBrush(ColorRef(clBtnShadow)));
  TSavedDC saved(dc);
  SetTextColor(dc, text);
  SetBkColor(dc, background);
  SelectObject(dc, highlight.get());
  BitBlt(dc, highlightAt.Left, highlightAt.Top, highlightAt.Width(), highlightAt.Height(), mono, 0, 0, 0x00E20746);
  SelectObject(dc, shadow.get());
  BitBlt(dc, shadowAt.Left, shadowAt.Top, shadowAt.Width(), shadowAt.Height(), mono, 0, 0, 0x00E20746);
}

// Selects a palette for the scope (when there is one and it is to be used), realised.
class TSelectedPalette {
public:
  TSelectedPalette(HDC dc, HPALETTE palette) : dc_(dc) {
    if (!palette || !UsePalette(dc)) return;
    old_ = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  ~TSelectedPalette() {
    if (!old_) return;
    SelectPalette(dc_, old_, FALSE);
    RealizePalette(dc_);
  }
  TSelectedPalette(const TSelectedPalette&) = delete;
  TSelectedPalette& operator=(const TSelectedPalette&) = delete;

private:
  HDC dc_;
  HPALETTE old_ = nullptr;
};

TKWOPixels bitmapPixels(TBitmap* bitmap) {
  const int h = bitmap->Height();
  auto* first = static_cast<std::uint8_t*>(bitmap->ScanLine(0));
  const std::ptrdiff_t stride = h > 1 ? static_cast<std::uint8_t*>(bitmap->ScanLine(1)) - first : 0;
  return TKWOPixels{first, stride, bitmap->Width(), h};
}

}  // namespace

// ---- parent background ----

void KWODrawParentBackground(HWND window, HDC dc, const TRect* rect) {
  HWND parent = GetParent(window);
  if (!parent || !dc) return;
  // Where the window's client origin lies in the parent; with a rectangle, where its top-left does.
  // The parent paints moved back by it, so that this point of the parent lands at the device
  // context's origin.
  POINT origin{rect ? rect->Left : 0, rect ? rect->Top : 0};
  MapWindowPoints(window, parent, &origin, 1);
  // A clip region the device context has is narrowed to the buffer the rectangle stands for, where
  // the rectangle's top-left lands: at the logical origin. (Narrowed to the rectangle itself, in the
  // window's coordinates, it would lie beside a buffer of the rectangle's size and nothing would be
  // painted.) Clip regions are in device units: the buffer's area is mapped, so that a context whose
  // origin is moved is narrowed where the pixels land. Without a clip region the whole context is
  // painted.
  std::optional<TNarrowedClip> clip;
  if (rect) {
    TGdiObject<HRGN> current(CreateRectRgn(0, 0, 0, 0));
    if (GetClipRgn(dc, current.get()) == 1) {
      POINT corners[2] = {{0, 0}, {rect->Width(), rect->Height()}};
      LPtoDP(dc, corners, 2);
      clip.emplace(dc, TRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
    }
  }
  POINT oldOrigin;
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &oldOrigin);
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

// ---- alpha ----

void KWOAlphaCopyRect(HDC dest, const TRect& destRect, HDC source, const TRect& sourceRect, std::uint8_t alpha,
                      bool constantAlpha) {
  const int w = destRect.Width(), h = destRect.Height();
  if (w <= 0 || h <= 0 || sourceRect.IsEmpty()) return;
  // Both in memory, unstretched: blended where they lie.
  TDirectPixels to, from;
  if (sourceRect.Width() == w && sourceRect.Height() == h && DirectPixels(dest, to) && DirectPixels(source, from)) {
    TRect s = sourceRect;
    s.Offset(from.Origin.x, from.Origin.y);
    if (s == TRect::Intersect(s, TRect(0, 0, from.Pixels.Width, from.Pixels.Height))) {
      TRect d = destRect;
      d.Offset(to.Origin.x, to.Origin.y);
      const TRect cut = TRect::Intersect(d, to.Clip);
      if (cut.IsEmpty()) return;
      const TKWOPixels target{reinterpret_cast<std::uint8_t*>(to.Pixels.Row(cut.Top) + cut.Left), to.Pixels.Stride,
                              cut.Width(), cut.Height()};
      const TKWOPixels top{
          reinterpret_cast<std::uint8_t*>(from.Pixels.Row(s.Top + cut.Top - d.Top) + s.Left + cut.Left - d.Left),
          from.Pixels.Stride, cut.Width(), cut.Height()};
      KWOAlphaBlendPixels(target, top, alpha, constantAlpha);
      return;
    }
  }
  TDibDC top(w, h), result(w, h);
  if (!top || !result) return;
  copyPart(top.dc(), w, h, source, sourceRect);
  BitBlt(result.dc(), 0, 0, w, h, dest, destRect.Left, destRect.Top, SRCCOPY);
  GdiFlush();
  KWOAlphaBlendPixels(result.pixels(), top.pixels(), alpha, constantAlpha);
  BitBlt(dest, destRect.Left, destRect.Top, w, h, result.dc(), 0, 0, SRCCOPY);
}

void KWOAlphaCopyRect2(HDC dest, const TRect& destRect, HDC source, const TRect& sourceRect, TBitmap* mask,
                       std::uint8_t alpha) {
  const int w = destRect.Width(), h = destRect.Height();
  if (w <= 0 || h <= 0 || sourceRect.IsEmpty() || !mask || mask->Empty()) return;
  TDibDC top(w, h), result(w, h), alphas(w, h);
  if (!top || !result || !alphas) return;
  copyPart(top.dc(), w, h, source, sourceRect);
  copyPart(alphas.dc(), w, h, mask->Canvas()->Handle(), sourceRect);
  BitBlt(result.dc(), 0, 0, w, h, dest, destRect.Left, destRect.Top, SRCCOPY);
  GdiFlush();
  KWOAlphaBlendMaskPixels(result.pixels(), top.pixels(), alphas.pixels(), alpha);
  BitBlt(dest, destRect.Left, destRect.Top, w, h, result.dc(), 0, 0, SRCCOPY);
}

void KWOAlphaFillRect(HDC dc, const TRect& rect, TColor color, std::uint8_t alpha) {
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  TDibDC solid(w + 1, h + 1);
  if (!solid) return;
  KWOFillSolidRect(solid.dc(), TRect(0, 0, w + 1, h + 1), color);
  KWOAlphaCopyRect(dc, rect, solid.dc(), TRect(0, 0, w, h), alpha, true);
}

void KWOAlphaFillRect(TCanvas* canvas, const TRect& rect, TColor color, std::uint8_t alpha) {
  KWOAlphaFillRect(canvas->Handle(), rect, color, alpha);
}

bool KWOIsAlphaEmpty(TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty() || bitmap->PixelFormat() != pf32bit) return true;
  return KWOPixelsAlphaEmpty(bitmapPixels(bitmap));
}

// ---- disabled and gray looks ----

void KWOSetDisabled(TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return;
  const int w = bitmap->Width(), h = bitmap->Height();
  HDC dc = bitmap->Canvas()->Handle();
  // The monochrome copy: 1 (light) where the bitmap is white.
  TMemoryDC mono(dc, w, h, true);
  if (!mono) return;
  {
    const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(mono.dc(), 0, 0, w, h, dc, 0, 0, SRCCOPY);
    SetBkColor(dc, oldBk);
  }
  KWOFillSolidRect(dc, TRect(0, 0, w, h), cl3DDkShadow);
  // Where the copy is dark (0 expands to the white text colour).
  emboss(dc, mono.dc(), TRect(1, 1, w, h), TRect(0, 0, w, h), RGB(255, 255, 255), RGB(0, 0, 0));
  bitmap->SetModified(true);
}

void KWOSetGrayscaleDisabled(TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return;
  bitmap->SetPixelFormat(pf32bit);
  KWOGrayscalePixels(bitmapPixels(bitmap));
  bitmap->SetModified(true);
}

void KWOBmpCreateGrayscale(TBitmap* dest, TBitmap* source) {
  if (!dest || !source) return;
  dest->Assign(source);
  if (dest->Empty()) return;
  const TColor background = ColorToRGB(dest->Canvas()->Pixels(0, 0));
  dest->SetPixelFormat(pf32bit);
  KWOFourLevelGrayPixels(bitmapPixels(dest), background, clWhite, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow),
                         clBlack);
  dest->SetModified(true);
}

void KWOBmpDrawDisabledState(TBitmap* source, TBitmap* dest, int x, int y) {
  if (!source || !dest || source->Empty() || dest->Empty()) return;
  const int w = source->Width(), h = source->Height();
  HDC src = source->Canvas()->Handle();
  HDC dc = dest->Canvas()->Handle();
  KWOFillSolidRect(dc, x, y, w, h, source->TransparentColor());
  // The monochrome copy: 1 (light) where the source is black, the strokes of a glyph.
  TMemoryDC mono(dc, w, h, true);
  if (!mono) return;
  {
    const COLORREF oldBk = SetBkColor(src, RGB(0, 0, 0));
    BitBlt(mono.dc(), 0, 0, w, h, src, 0, 0, SRCCOPY);
    SetBkColor(src, oldBk);
  }
  // Where the copy is light (1 expands to the white background colour).
  emboss(dc, mono.dc(), TRect(x + 1, y + 1, x + 1 + w, y + 1 + h), TRect(x, y, x + w, y + h), RGB(0, 0, 0),
         RGB(255, 255, 255));
  dest->SetModified(true);
}

// ---- bitmaps and masks ----

void KWOBmpCreateFromRect(TBitmap* bitmap, const TRect& rect, TColor color) {
  if (!bitmap) return;
  bitmap->SetSize(std::max(rect.Width(), 0), std::max(rect.Height(), 0));
  if (color != clNone && !bitmap->Empty())
    KWOFillSolidRect(bitmap->Canvas()->Handle(), TRect(0, 0, bitmap->Width(), bitmap->Height()), color);
}

void KWOBmpCreateMasksExt(TCanvas* source, const TRect& rect, TBitmap* image, TBitmap* mask, TColor transparent) {
  if (!source || !image || !mask) return;
  const int w = std::max(rect.Width(), 0), h = std::max(rect.Height(), 0);
  image->SetSize(w, h);
  mask->SetMonochrome(true);
  mask->SetSize(w, h);
  if (w == 0 || h == 0) return;
  makeMasks(image->Canvas()->Handle(), mask->Canvas()->Handle(), source->Handle(), rect, ColorRef(transparent));
}

void KWOBmpCreateMasks(TBitmap* source, TBitmap* image, TBitmap* mask, TColor transparent) {
  if (!source) return;
  KWOBmpCreateMasksExt(source->Canvas(), TRect(0, 0, source->Width(), source->Height()), image, mask, transparent);
}

void KWOBmpDrawExt(TCanvas* dest, const TRect& destRect, TCanvas* source, const TRect& sourceRect, unsigned mode,
                   TColor color, HPALETTE palette, TObject* object, TRect& drawn) {
  drawn = TRect();
  auto* brushBitmap = (mode & kKWOBmpBrushCopy) ? dynamic_cast<TBitmap*>(object) : nullptr;
  auto* maskCanvas = (mode & kKWOBmpMasked) ? dynamic_cast<TCanvas*>(object) : nullptr;
  if (!dest || (!source && !brushBitmap)) return;
  const int w = sourceRect.Width(), h = sourceRect.Height();
  const TKWOBmpPlacement place = KWOBmpPlace(destRect, w, h, mode);
  if (place.Empty) return;
  drawn = place.Drawn;
  HDC dc = dest->Handle();
  const int oldStretchMode = SetStretchBltMode(dc, COLORONCOLOR);

  // Transparent by a colour: the mask made once for every tile. The masked copy needs no image with
  // black holes: source XOR, mask AND, source XOR gives the same pixels from the source itself. (The
  // palette would have gone to that image; at the depths this program runs at it changes nothing.)
  (void)palette;
  std::unique_ptr<TMemoryDC> mask;
  if (!brushBitmap && !maskCanvas && (mode & kKWOBmpTransparent)) {
    mask = std::make_unique<TMemoryDC>(dc, w, h, true);
    if (!*mask) {
      SetStretchBltMode(dc, oldStretchMode);
      return;
    }
    makeMask(mask->dc(), source->Handle(), sourceRect, ColorRef(color));
  }
  const TColor oldBrush = dest->Brush()->Color();
  auto drawOne = [&](const TRect& to) {
    if (brushBitmap) {
      dest->BrushCopy(to, brushBitmap, sourceRect, brushBitmap->TransparentColor());
    } else if (maskCanvas) {
      maskedCopy(dc, to, source->Handle(), maskCanvas->Handle(), sourceRect);
    } else if (mask) {
      invertedCopy(dc, to, source->Handle(), sourceRect, mask->dc());
    } else {
      StretchBlt(dc, to.Left, to.Top, to.Width(), to.Height(), source->Handle(), sourceRect.Left, sourceRect.Top, w, h,
                 static_cast<DWORD>(dest->CopyMode()));
    }
  };
  if (brushBitmap) dest->Brush()->SetColor(color);
  // Tiles outside the clip box would paint nothing: only those that meet it are drawn.
  const TRect box = ClipBox(dc);
  for (int row = 0; row < place.Rows; ++row) {
    const std::int64_t top = std::int64_t{place.First.Top} + std::int64_t{row} * h;
    if (top >= box.Bottom) break;
    if (top + h <= box.Top) continue;
    for (int col = 0; col < place.Cols; ++col) {
      const std::int64_t left = std::int64_t{place.First.Left} + std::int64_t{col} * w;
      if (left >= box.Right) break;
      if (left + w <= box.Left && place.Cols > 1) continue;
      TRect to = place.First;
      to.Offset(static_cast<int>(left - place.First.Left), static_cast<int>(top - place.First.Top));
      drawOne(to);
    }
  }
  if (brushBitmap) dest->Brush()->SetColor(oldBrush);
  SetStretchBltMode(dc, oldStretchMode);
}

void KWOBmpDrawExt(TCanvas* dest, const TRect& destRect, TBitmap* source, const TRect& sourceRect, unsigned mode,
                   TColor color) {
  if (!source) return;
  TRect drawn;
  if (mode & kKWOBmpBrushCopy) KWOBmpDrawExt(dest, destRect, nullptr, sourceRect, mode, color, nullptr, source, drawn);
  else KWOBmpDrawExt(dest, destRect, source->Canvas(), sourceRect, mode, color, source->Palette(), nullptr, drawn);
}

void KWOBmpDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, unsigned mode, TColor color, TRect& drawn) {
  drawn = TRect();
  if (!canvas || !bitmap || bitmap->Empty()) return;
  TSelectedPalette palette(canvas->Handle(), (mode & kKWOBmpRealizePalette) ? bitmap->Palette() : nullptr);
  const TRect all(0, 0, bitmap->Width(), bitmap->Height());
  if (mode & kKWOBmpBrushCopy) KWOBmpDrawExt(canvas, rect, nullptr, all, mode, color, nullptr, bitmap, drawn);
  else KWOBmpDrawExt(canvas, rect, bitmap->Canvas(), all, mode, color, bitmap->Palette(), nullptr, drawn);
}

void KWOBmpDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, unsigned mode, TColor color) {
  TRect drawn;
  KWOBmpDraw(canvas, rect, bitmap, mode, color, drawn);
}

void KWOBmpStretchDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap) {
  KWOBmpDraw(canvas, rect, bitmap, kKWOBmpStretch | kKWOBmpRealizePalette, clNone);
}

void KWOBmpClipDrawExt(TCanvas* canvas, const TRect& rect, TCanvas* source, const TRect& sourceRect, unsigned mode,
                       std::uint32_t offset, TColor transparent, TObject* bitmap) {
  if (!canvas) return;
  TRect drawn;
  if (!(mode & kKWOBmpClip)) {
    KWOBmpDrawExt(canvas, rect, source, sourceRect, mode, transparent, nullptr, bitmap, drawn);
    return;
  }
  TNarrowedClip clip(canvas->Handle(), OffsetByPacked(rect, offset));
  KWOBmpDrawExt(canvas, rect, source, sourceRect, mode, transparent, nullptr, bitmap, drawn);
}

void KWOBmpClipDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, unsigned mode, std::uint32_t offset,
                    TColor transparent) {
  if (!canvas || !bitmap || bitmap->Empty()) return;
  TSelectedPalette palette(canvas->Handle(), (mode & kKWOBmpRealizePalette) ? bitmap->Palette() : nullptr);
  const TRect all(0, 0, bitmap->Width(), bitmap->Height());
  if (mode & kKWOBmpBrushCopy) KWOBmpClipDrawExt(canvas, rect, nullptr, all, mode, offset, transparent, bitmap);
  else KWOBmpClipDrawExt(canvas, rect, bitmap->Canvas(), all, mode, offset, transparent, nullptr);
}

void KWOBmpDrawTransparent(TCanvas* canvas, int x, int y, TBitmap* bitmap, TColor transparent) {
  if (!canvas || !bitmap || bitmap->Empty()) return;
  drawTransparent(canvas->Handle(), x, y, bitmap->Canvas()->Handle(), TRect(0, 0, bitmap->Width(), bitmap->Height()),
                  ColorRef(transparent));
}

void KWODrawTransparentBitmapEx(HDC dc, TBitmap* bitmap, int x, int y, const TRect& sourceRect, TColor transparent) {
  if (!dc || !bitmap || bitmap->Empty()) return;
  drawTransparent(dc, x, y, bitmap->Canvas()->Handle(), sourceRect, ColorRef(transparent));
}

void KWOMaskBmpDraw(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, TBitmap* mask, TColor color, TColor color2) {
  if (!canvas || !bitmap || !mask || bitmap->Empty() || mask->Empty()) return;
  color = ColorToRGB(color);
  color2 = ColorToRGB(color2);
  TBitmap image, monoMask;
  KWOBmpCreateMasks(mask, &image, &monoMask, color);
  TRect drawn;
  KWOBmpDrawExt(canvas, rect, bitmap->Canvas(), TRect(0, 0, bitmap->Width(), bitmap->Height()), kKWOBmpMasked, clNone,
                nullptr, monoMask.Canvas(), drawn);
  KWOBmpDraw(canvas, rect, mask, kKWOBmpTransparent | kKWOBmpRealizePalette, color2);
}

void KWOTiledPaint(HDC dc, TBitmap* bitmap, const TRect& rect) {
  if (!dc || !bitmap || bitmap->Empty()) return;
  HDC source = bitmap->Canvas()->Handle();
  const TRect area = TRect::Intersect(rect, ClipBox(dc));
  KWOForEachTile(area, rect.TopLeft(), bitmap->Width(), bitmap->Height(), [&](const TKWOTile& t) {
    BitBlt(dc, t.Dest.Left, t.Dest.Top, t.Dest.Width(), t.Dest.Height(), source, t.SourceX, t.SourceY, SRCCOPY);
  });
}

void KWOTiledPaint(TCanvas* canvas, TBitmap* bitmap, const TRect& rect) {
  if (canvas) KWOTiledPaint(canvas->Handle(), bitmap, rect);
}

void KWOCopyBmpSize(TBitmap* source, TBitmap* dest) {
  if (source && dest) dest->SetSize(source->Width(), source->Height());
}

// ---- icons and the desktop ----

void KWOIcon2Bitmap(TIcon* icon, TBitmap* bitmap, TColor background) {
  if (!icon || !bitmap || icon->Empty()) return;
  const int w = icon->Width(), h = icon->Height();
  bitmap->SetSize(w, h);
  HDC dc = bitmap->Canvas()->Handle();
  KWOFillSolidRect(dc, TRect(0, 0, w, h), background);
  DrawIconEx(dc, 0, 0, icon->Handle(), w, h, 0, nullptr, DI_NORMAL);
}

void KWOBitmap2Icon(TBitmap* bitmap, TIcon* icon, TColor transparent) {
  if (!bitmap || !icon || bitmap->Empty()) return;
  const int w = bitmap->Width(), h = bitmap->Height();
  HIMAGELIST list = ImageList_Create(w, h, ILC_COLORDDB | ILC_MASK, 1, 0);
  if (!list) return;
  // The list blackens the transparent pixels of what it is given: it takes a copy.
  TBitmap copy;
  copy.Assign(bitmap);
  copy.SetHandleType(bmDDB);
  ImageList_AddMasked(list, copy.Handle(), ColorRef(transparent));
  HICON handle = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ImageList_Destroy(list);
  if (handle) icon->SetHandle(handle);
}

void KWOBmpFromDesktop(TBitmap* bitmap, const TRect& rect) {
  if (!bitmap || rect.IsEmpty()) return;
  bitmap->SetSize(rect.Width(), rect.Height());
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  BitBlt(bitmap->Canvas()->Handle(), 0, 0, rect.Width(), rect.Height(), screen, rect.Left, rect.Top, SRCCOPY);
  ReleaseDC(nullptr, screen);
}
