// The pixel routines on the class library's bitmaps (KWOBmpWindows.h).
#include "components/graphics/KWOBmpWindows.h"

#include <vector>

namespace {

// Connects bitmap objects to the pixel routines that work on plain row views. Each bitmap is
// reduced to a first-row pointer, a stride and a depth, and the overload taking such views does
// the work. The grayscale, invert, brightness and flip routines pass through prepare, which
// matches the target's format and ends the operation early for unsuitable sources, while the blend
// throws instead. Rotation runs on a DIB image copied out of the target, and the region builder
// turns runs of opaque pixels into one window region. Views hold raw pointers, so format changes
// must come before the views are taken.
bool isDirect(TBitmap* bitmap) {
  const TPixelFormat format = bitmap->PixelFormat();
  return format == pf24bit || format == pf32bit;
}

// The target takes the source's format; false (the source assigned to the target) when the source
// is not direct.
bool prepare(TBitmap* source, TBitmap* target) {
  if (!source || !target) return false;
  // When source and target are the same bitmap there is nothing to copy, and an indirect bitmap is
  // left as it was.
  if (!isDirect(source)) {
    if (source != target) target->Assign(source);
    return false;
  }
  // This must happen before the callers build their row views, because a view taken earlier would
  // describe the old depth and stride. Only the format is matched here; no new size is set.
  if (target->PixelFormat() != source->PixelFormat()) target->SetPixelFormat(source->PixelFormat());
  return true;
}

// System colours are resolved first, then the top byte is dropped, so the result can serve as a
// 24-bit comparison key.
std::uint32_t rgbOf(TColor color) { return static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFFu; }

}  // namespace

TKWOBmpRows KWOBmpRowsOf(TBitmap* bitmap) {
  TKWOBmpRows rows;
  if (!bitmap || bitmap->Empty()) return rows;
  rows.Width = bitmap->Width();
  rows.Height = bitmap->Height();
  // The first scan line is fetched before the format is read, so that the depth below belongs to
  // the DIB rows that Bits points into.
  rows.Bits = static_cast<std::uint8_t*>(bitmap->ScanLine(0));
  rows.BitCount = PixelFormatBits(bitmap->PixelFormat());
  // The stride is the measured distance from row 0 to row 1, so it carries a sign: rows of 16
  // bytes stored bottom-up give -16. A bitmap of one row has no second row to measure, so the
  // computed row size is used.
  rows.Stride = rows.Height > 1 ? static_cast<std::uint8_t*>(bitmap->ScanLine(1)) - rows.Bits
                                : TDibImage::StrideOf(rows.Width, rows.BitCount);
  return rows;
}

void KWOBmpAlphaBlend(TBitmap* source1, TBitmap* source2, const TRect& rect, TPoint targetPoint, TBitmap* target,
                      float alpha, TPoint source2Point) {
  // The order of this table decides which bitmap an error names: if Source 1 and Target are both
  // unsuitable, the message speaks of Source 1. A null bitmap is reported like a wrong format.
  const struct {
    TBitmap* bitmap;
    const char* name;
  } checks[] = {{source1, "Source 1"}, {source2, "Source 2"}, {target, "Target"}};
  for (const auto& check : checks)
    if (!check.bitmap || !isDirect(check.bitmap))
      throw EKWOWrongPixelFormat(AnsiString("Wrong PixelFormat in ") + check.name + " bitmap!");
  if (target->PixelFormat() != source1->PixelFormat()) target->SetPixelFormat(source1->PixelFormat());
  KWOBmpAlphaBlend(KWOBmpRowsOf(source1), KWOBmpRowsOf(source2), rect, targetPoint, KWOBmpRowsOf(target), alpha,
                   source2Point);
}

void KWOBmpGrayScale(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint) {
  if (prepare(source, target)) KWOBmpGrayScale(KWOBmpRowsOf(source), rect, KWOBmpRowsOf(target), targetPoint);
}

void KWOBmpInvert(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint) {
  if (prepare(source, target)) KWOBmpInvert(KWOBmpRowsOf(source), rect, KWOBmpRowsOf(target), targetPoint);
}

void KWOBMPBrightness(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint, int brightness) {
  if (prepare(source, target))
    KWOBMPBrightness(KWOBmpRowsOf(source), rect, KWOBmpRowsOf(target), targetPoint, brightness);
}

void KWOBmpBrightnessEC(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint, int brightness,
                        TColor exceptColor) {
  if (prepare(source, target))
    KWOBmpBrightnessEC(KWOBmpRowsOf(source), rect, KWOBmpRowsOf(target), targetPoint, brightness, rgbOf(exceptColor));
}

void KWOBmpFlipVertical(TBitmap* source, TBitmap* target) {
  // The size is read from the source to build the rectangle, so null must be caught here, before
  // prepare gets to check it.
  if (!source) return;
  KWOBmpFlipVertical(source, TRect(0, 0, source->Width(), source->Height() + 1), target, TPoint(0, 0));
}

void KWOBmpFlipVertical(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint) {
  if (prepare(source, target)) KWOBmpFlipVertical(KWOBmpRowsOf(source), rect, KWOBmpRowsOf(target), targetPoint);
}

void KWOBmpFlipHorizontal(TBitmap* source, TBitmap* target) {
  if (!source) return;
  KWOBmpFlipHorizontal(source, TRect(0, 0, source->Width(), source->Height()), target, TPoint(0, 0));
}

void KWOBmpFlipHorizontal(TBitmap* source, const TRect& rect, TBitmap* target, TPoint targetPoint) {
  if (prepare(source, target)) KWOBmpFlipHorizontal(KWOBmpRowsOf(source), rect, KWOBmpRowsOf(target), targetPoint);
}

void KWOBmpRotate(TBitmap* source, TBitmap* target, double angle, TPoint origin, TPoint& newOrigin) {
  if (!source || !target) return;
  // From here on only the target is read and written, which is why turning a bitmap into itself
  // needs no separate path.
  if (source != target) target->Assign(source);
  if (target->Empty()) {
    // newOrigin is set even when there is nothing to turn, computed from a size of 0 by 0.
    newOrigin = KWOBmpRotatedOrigin(0, 0, TSize(), angle, origin);
    return;
  }
  // A device bitmap takes the screen's depth; 1- and 4-bit images become 8-bit (KWOBmpRotate of the
  // image does that).
  if (target->PixelFormat() == pfDevice) {
    const HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    // The depth is rounded up to the next format offered here: 15 or 16 bits give pf16bit, 24
    // gives pf24bit and 32 gives pf32bit.
    target->SetPixelFormat(bits <= 8 ? pf8bit : bits <= 16 ? pf16bit : bits <= 24 ? pf24bit : pf32bit);
  }
  const TDibImage image = target->ToDib();
  TDibImage turned;
  KWOBmpRotate(image, turned, angle, origin, newOrigin);
  // The target already holds a copy of the source, so the result is written back only if the turn
  // counts as one or the depth changed. A 4-bit image with a tiny angle is still written back,
  // because it has become 8-bit.
  if (KWOBmpRotates(image.Width, image.Height, angle) || image.BitCount != turned.BitCount) target->FromDib(turned);
}

void KWOBmpRotate(TBitmap* source, TBitmap* target, double angle) {
  TPoint unused;
  KWOBmpRotate(source, target, angle, TPoint(0, 0), unused);
}

HRGN KWOBmpCreateRgn(TBitmap* bitmap, TColor transparentColor) {
  if (!bitmap || bitmap->Empty()) return nullptr;
  const std::uint32_t key = rgbOf(transparentColor);
  std::vector<TRect> runs;
  if (isDirect(bitmap)) {
    KWOBmpOpaqueRuns(KWOBmpRowsOf(bitmap), key, runs);
  } else {
    // Other formats are compared in 24 bits, against the colour itself.
    TBitmap copy;
    // The conversion is made on a local copy, so the caller's bitmap keeps its format.
    copy.Assign(bitmap);
    copy.SetPixelFormat(pf24bit);
    KWOBmpOpaqueRuns(KWOBmpRowsOf(&copy), key, runs);
  }
  if (runs.empty()) return nullptr;
  // One region of all the runs at once: the same region as joining them one by one, at the cost of
  // one call.
  std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  // The buffer holds the header followed directly by the rectangles, the layout ExtCreateRegion
  // expects. With 3 runs that is 32 + 3 x 16 = 80 bytes.
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(runs.size());
  header->nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  // The bounds are those of the whole bitmap, which enclose every run without a pass to find the
  // tightest box.
  header->rcBound = RECT{0, 0, bitmap->Width(), bitmap->Height()};
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t i = 0; i < runs.size(); ++i) rects[i] = RECT{runs[i].Left, runs[i].Top, runs[i].Right, runs[i].Bottom};
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}
