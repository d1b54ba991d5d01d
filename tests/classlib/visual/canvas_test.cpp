// The canvas: objects selected on demand and restored, shapes, text, clipping and copies, with
// the pixels read back from DIB sections.
#include "GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A raw memory DC with a 32-bit DIB section, for watching what the canvas selects into it.
class RawSurface {
public:
  // The negative height makes the bitmap top-down, so row 0 is the top one. At 32 bits a row needs
  // no padding, which lets pixel() index with y * width + x.
  RawSurface(int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    // The DC's first bitmap is kept because it has to be selected again before the section can be
    // deleted.
    old_ = SelectObject(dc_, bitmap_);
    width_ = w;
  }
  // The order matters: a bitmap still selected into a DC cannot be deleted, so the old one goes
  // back first.
  ~RawSurface() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  // Coordinates are not checked, so they must lie inside the surface.
  TColor pixel(int x, int y) const {
    // GDI may still hold drawing calls in its batch; the flush makes them reach the bits before
    // they are read directly.
    GdiFlush();
    const std::uint32_t v = bits_[y * width_ + x];
    // The section stores 0x00RRGGBB and TColor is 0x00BBGGRR, so red and blue change places:
    // 0x00FF0000 becomes 0x000000FF, which is clRed.
    return static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
  }

private:
  HBITMAP bitmap_;
  HDC dc_;
  HGDIOBJ old_;
  std::uint32_t* bits_ = nullptr;
  int width_;
};

}  // namespace

TEST(CanvasTest, ObjectsAreSelectedWhenNeededAndTheOriginalsPutBack) {
  RawSurface surface(20, 20);
  // The objects a new DC starts with, noted before the canvas touches it, to compare with after it
  // lets go.
  const HGDIOBJ font0 = GetCurrentObject(surface.dc(), OBJ_FONT);
  const HGDIOBJ pen0 = GetCurrentObject(surface.dc(), OBJ_PEN);
  const HGDIOBJ brush0 = GetCurrentObject(surface.dc(), OBJ_BRUSH);
  {
    TCanvas canvas;
    canvas.SetHandle(surface.dc());
    canvas.Rectangle(0, 0, 5, 5);
    // The rectangle needs a pen and a brush, so both are now the canvas's own, while the font
    // waits for the first text.
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_PEN), canvas.Pen()->Handle());
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BRUSH), canvas.Brush()->Handle());
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_FONT), font0);  // no text yet
    canvas.TextOut(0, 0, "A");
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_FONT), canvas.Font()->Handle());

    // A change is selected by the next operation that needs it.
    canvas.Pen()->SetColor(clRed);
    canvas.MoveTo(0, 10);
    canvas.LineTo(10, 10);
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_PEN), canvas.Pen()->Handle());
    EXPECT_EQ(surface.pixel(5, 10), clRed);

    // Letting go of the DC must put back all three originals, or the DC would keep objects that
    // belong to the canvas.
    canvas.SetHandle(nullptr);
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_FONT), font0);
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_PEN), pen0);
    EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BRUSH), brush0);
  }
}

TEST(CanvasTest, AHandleChangedWhileSelectedStaysValidUntilReplaced) {
  RawSurface surface(10, 10);
  TCanvas canvas;
  canvas.SetHandle(surface.dc());
  // A handle the brush let go of is still selected: the canvas holds it until it selects the new
  // one, even when many other descriptions come and go meanwhile.
  canvas.Brush()->SetColor(Rgb(1, 2, 3));
  canvas.FillRect(TRect(0, 0, 10, 10));
  const HGDIOBJ old = GetCurrentObject(surface.dc(), OBJ_BRUSH);
  canvas.Brush()->SetColor(clBlue);
  // Forty other colours, each with a real handle made and released, push any store of shared
  // handles to drop the one no brush describes any more.
  for (int i = 0; i < 40; ++i) {
    TBrush other;
    other.SetColor(Rgb(200, 0, i));
    other.Handle();
  }
  // GetObjectType returns 0 for a handle that has been deleted, so this shows that the selected
  // one is still alive.
  EXPECT_EQ(GetObjectType(old), static_cast<DWORD>(OBJ_BRUSH));
  canvas.FillRect(TRect(0, 0, 10, 10));
  EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BRUSH), canvas.Brush()->Handle());
  EXPECT_EQ(surface.pixel(3, 3), clBlue);
  canvas.SetHandle(nullptr);
}

TEST(CanvasTest, ShapesFollowGdiRules) {
  TBitmap bitmap;
  MakeSurface(bitmap, 30, 30);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clRed);
  // The corners are swapped into (0, 0)-(10, 10). Right and bottom are exclusive, which gives 10 x
  // 10 = 100 pixels and leaves (10, 10) white.
  c->FillRect(TRect(10, 10, 0, 0));  // inverted: normalised
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 30, 30), clRed), 100);
  EXPECT_EQ(PixelAt(bitmap, 0, 0), clRed);
  EXPECT_EQ(PixelAt(bitmap, 10, 10), clWhite);

  c->Pen()->SetStyle(psClear);
  c->Brush()->SetColor(clBlue);
  // The blue covers 10 to 18 in both directions, 9 x 9 = 81 pixels.
  c->Rectangle(10, 10, 20, 20);  // no pen: one pixel less each way
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 30, 30), clBlue), 81);

  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(clLime);
  c->MoveTo(0, 25);
  c->LineTo(10, 25);
  EXPECT_EQ(PixelAt(bitmap, 9, 25), clLime);
  EXPECT_EQ(PixelAt(bitmap, 10, 25), clWhite);  // the end point is not painted
  EXPECT_EQ(c->PenPos(), TPoint(10, 25));

  c->Brush()->SetColor(clBlack);
  // A frame one pixel thick inside the rectangle: 10 x 10 less the inner 8 x 8 leaves 36.
  c->FrameRect(TRect(20, 0, 30, 10));
  EXPECT_EQ(CountColor(bitmap, TRect(20, 0, 30, 10), clBlack), 36);

  EXPECT_EQ(c->Pixels(29, 29), clWhite);
  c->SetPixels(29, 29, clFuchsia);
  EXPECT_EQ(PixelAt(bitmap, 29, 29), clFuchsia);
  EXPECT_EQ(c->Pixels(30, 0), -1);  // outside: CLR_INVALID

  const TColor before = PixelAt(bitmap, 3, 3);
  // The focus rectangle is drawn by XOR, so a second call with the same rectangle takes the first
  // one away. The two checks below rely on the calls coming in a pair.
  c->DrawFocusRect(TRect(0, 0, 8, 8));
  c->DrawFocusRect(TRect(0, 0, 8, 8));
  EXPECT_EQ(PixelAt(bitmap, 3, 3) & 0xFFFFFF, before);
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 10, 10), clRed), 100);
}

TEST(CanvasTest, ClipRectAndClipping) {
  TBitmap bitmap;
  MakeSurface(bitmap, 20, 20);
  TCanvas* c = bitmap.Canvas();
  EXPECT_EQ(c->ClipRect(), TRect(0, 0, 20, 20));
  // The region is set on the DC behind the canvas's back. ClipRect must therefore ask the DC and
  // not remember an earlier answer.
  IntersectClipRect(c->Handle(), 5, 5, 10, 10);
  EXPECT_EQ(c->ClipRect(), TRect(5, 5, 10, 10));
  c->Brush()->SetColor(clRed);
  c->FillRect(TRect(0, 0, 20, 20));
  // Only the 5 x 5 part inside the clip region is painted, although the fill asked for the whole
  // bitmap.
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 20, 20), clRed), 25);

  TBitmap empty;
  // A bitmap without a size gives this fixed rectangle instead of raising.
  EXPECT_EQ(empty.Canvas()->ClipRect(), TRect(-1, -1, -1, -1));
}

TEST(CanvasTest, TextUsesTheFontAndTheBrushBackground) {
  TBitmap bitmap;
  MakeSurface(bitmap, 100, 30);
  TCanvas* c = bitmap.Canvas();
  c->Font()->SetName("Tahoma");
  c->Font()->SetColor(clBlue);
  c->Brush()->SetColor(clYellow);
  const TSize size = c->TextExtent("Hello");
  ASSERT_GT(size.cx, 0);
  c->TextOut(2, 2, "Hello");
  // An opaque box of the brush colour exactly the text's size, with blue glyphs in it.
  EXPECT_EQ(PixelAt(bitmap, 2, 2), clYellow);
  EXPECT_EQ(PixelAt(bitmap, 2 + size.cx, 2), clWhite);
  EXPECT_GT(CountColor(bitmap, Bounds(2, 2, size.cx, size.cy), clBlue), 0);
  // Yellow, blue and white together must account for every pixel of the box. A blended shade from
  // smoothed glyph edges would break the sum.
  EXPECT_EQ(CountColor(bitmap, Bounds(2, 2, size.cx, size.cy), clYellow) +
                CountColor(bitmap, Bounds(2, 2, size.cx, size.cy), clBlue),
            size.cx * size.cy - CountColor(bitmap, Bounds(2, 2, size.cx, size.cy), clWhite));
  EXPECT_EQ(c->PenPos(), TPoint(2 + size.cx, 2));  // the pen moves to the text's end

  // The pen's move is the text's width in the font that drew it, even when another font is
  // selected before the position is asked for.
  c->TextOut(2, 2, "Hello");
  c->Font()->SetHeight(-40);
  // Proves that the larger font really is wider. Otherwise the next check would pass even if the
  // position were measured in the wrong font.
  EXPECT_GT(c->TextWidth("Hello"), size.cx);
  EXPECT_EQ(c->PenPos(), TPoint(2 + size.cx, 2));
  c->Font()->SetHeight(-11);

  c->Brush()->SetStyle(bsClear);
  // Row 16 has to lie below the yellow box drawn from row 2, so the text may be at most 14 pixels
  // high; an overlap would count old yellow pixels as background.
  c->TextOut(2, 16, "Hello");
  EXPECT_EQ(CountColor(bitmap, Bounds(2, 16, size.cx, size.cy), clYellow), 0);
  EXPECT_GT(CountColor(bitmap, Bounds(2, 16, size.cx, size.cy), clBlue), 0);
}

TEST(CanvasTest, AnsiTextIsWindows1251) {
  TBitmap bitmap;
  MakeSurface(bitmap, 10, 10);
  TCanvas* c = bitmap.Canvas();
  c->Font()->SetName("Tahoma");
  const AnsiString russian = u8"Привет";
  EXPECT_EQ(c->TextExtent(russian), c->TextExtent(UnicodeString(u8"Привет")));
  // Guards the check above: if the letters had been lost on conversion to bytes, they would
  // measure like six question marks.
  EXPECT_NE(c->TextExtent(russian), c->TextExtent(UnicodeString(u"??????")));
}

TEST(CanvasTest, TextRectMeasuresClipsAndShortens) {
  TBitmap bitmap;
  MakeSurface(bitmap, 200, 40);
  TCanvas* c = bitmap.Canvas();
  c->Font()->SetName("Tahoma");
  const TSize size = c->TextExtent("Some text");

  TRect r(0, 0, 1000, 1000);
  AnsiString text = "Some text";
  // tfCalcRect draws nothing and shrinks the rectangle from 1000 x 1000 to the size of the text.
  c->TextRect(r, text, {tfCalcRect, tfSingleLine});
  EXPECT_EQ(r, TRect(0, 0, size.cx, size.cy));

  TRect narrow(0, 0, size.cx / 2, size.cy);
  // Half the width cannot hold the text, and tfModifyString writes the shortened form back into
  // the variable.
  c->TextRect(narrow, text, {tfSingleLine, tfEndEllipsis, tfModifyString});
  EXPECT_GT(text.Pos("..."), 0);
  // The full text has 9 characters and the ellipsis 3. A length under 12 means that letters were
  // cut, not just dots added.
  EXPECT_LT(text.Length(), 12);

  // The clipped form paints nothing outside its rectangle.
  c->Brush()->SetColor(clRed);
  // The text starts inside the rectangle and runs past its right edge at 10, so only clipping
  // keeps the red background out of the rest of the row.
  c->TextRect(TRect(0, 20, 10, 40), 0, 20, "Some text");
  EXPECT_EQ(CountColor(bitmap, TRect(10, 20, 200, 40), clRed), 0);
  EXPECT_GT(CountColor(bitmap, TRect(0, 20, 10, 40), clRed), 0);
}

TEST(CanvasTest, CopyRectUsesCopyModeAndStretches) {
  TBitmap source, dest;
  MakeSurface(source, 2, 2);
  SetPixelAt(source, 0, 0, clRed);
  SetPixelAt(source, 1, 1, clBlue);
  MakeSurface(dest, 8, 8, clBlack);
  // Each source pixel becomes a 2 x 2 block, which is why every colour below is counted as 4.
  // Blending while stretching would spoil these counts.
  dest.Canvas()->CopyRect(TRect(0, 0, 4, 4), source.Canvas(), TRect(0, 0, 2, 2));
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 2, 2), clRed), 4);  // 2x, nearest pixel
  EXPECT_EQ(CountColor(dest, TRect(2, 2, 4, 4), clBlue), 4);
  EXPECT_EQ(CountColor(dest, TRect(2, 0, 4, 2), clWhite), 4);

  // The mode now combines source and destination by XOR. The next copy goes to an area that is
  // still black, so the source colours come out unchanged.
  dest.Canvas()->SetCopyMode(cmSrcInvert);
  dest.Canvas()->CopyRect(TRect(4, 4, 6, 6), source.Canvas(), TRect(0, 0, 2, 2));
  EXPECT_EQ(PixelAt(dest, 4, 4), clRed);   // black xor red
  EXPECT_EQ(PixelAt(dest, 5, 4), clWhite);
}

TEST(CanvasTest, BrushCopyReplacesTheColourByTheBrush) {
  TBitmap source, dest;
  MakeSurface(source, 4, 1, clGreen);
  SetPixelAt(source, 1, 0, clRed);
  SetPixelAt(source, 3, 0, clRed);
  MakeSurface(dest, 4, 1, clBlack);
  dest.Canvas()->Brush()->SetColor(clBlue);
  // Red pixels of the source arrive in the brush's blue, and the others keep their green.
  dest.Canvas()->BrushCopy(TRect(0, 0, 4, 1), &source, TRect(0, 0, 4, 1), clRed);
  EXPECT_EQ(PixelAt(dest, 0, 0), clGreen);
  EXPECT_EQ(PixelAt(dest, 1, 0), clBlue);
  EXPECT_EQ(PixelAt(dest, 2, 0), clGreen);
  EXPECT_EQ(PixelAt(dest, 3, 0), clBlue);
  EXPECT_EQ(PixelAt(source, 1, 0), clRed);  // the source is left alone
}

TEST(CanvasTest, FloodFillFillsASurfaceOrUpToABorder) {
  // A white ring of black around a white centre, on white.
  TBitmap bitmap;
  MakeSurface(bitmap, 12, 12, clWhite);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clBlack);
  // The ring's outside is 8 x 8 = 64 and its inside 6 x 6 = 36, so the ring itself has 28 pixels.
  // The counts below are built from these three numbers.
  c->FrameRect(TRect(2, 2, 10, 10));
  c->Brush()->SetColor(clLime);
  // fsSurface spreads over pixels of the given colour and stops at the first other one, here the
  // ring.
  c->FloodFill(5, 5, clWhite, fsSurface);
  EXPECT_EQ(CountColor(bitmap, TRect(3, 3, 9, 9), clLime), 36);  // the centre only
  EXPECT_EQ(PixelAt(bitmap, 0, 0), clWhite);
  c->Brush()->SetColor(clRed);
  c->FloodFill(0, 0, clBlack, fsSurface);  // (0, 0) is not black: nothing
  EXPECT_EQ(PixelAt(bitmap, 0, 0), clWhite);
  // fsBorder reads the colour the other way round: the fill crosses everything until it meets
  // black. It starts outside the ring, so the lime centre stays.
  c->FloodFill(0, 0, clBlack, fsBorder);  // everything up to the ring
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 12, 12), clRed), 144 - 64);
  EXPECT_EQ(CountColor(bitmap, TRect(0, 0, 12, 12), clBlack), 28);
}

TEST(CanvasTest, PatternBrushTilesFromTheOrigin) {
  TBitmap pattern;
  MakeSurface(pattern, 2, 2, clWhite);
  SetPixelAt(pattern, 0, 0, clRed);
  TBitmap dest;
  MakeSurface(dest, 6, 6, clBlack);
  dest.Canvas()->Brush()->SetBitmap(&pattern);
  // The fill starts at (1, 1), but the tiles are aligned to (0, 0), so red falls where both
  // coordinates are even. Tiles counted from the rectangle's corner would put white at (2, 2).
  dest.Canvas()->FillRect(TRect(1, 1, 6, 6));
  EXPECT_EQ(PixelAt(dest, 2, 2), clRed);
  EXPECT_EQ(PixelAt(dest, 3, 2), clWhite);
  EXPECT_EQ(PixelAt(dest, 4, 4), clRed);
  EXPECT_EQ(PixelAt(dest, 0, 0), clBlack);
}

TEST(CanvasTest, ChangeEventsSurroundEachDrawing) {
  TBitmap bitmap;
  MakeSurface(bitmap, 5, 5);
  int changing = 0, changed = 0;
  bitmap.Canvas()->OnChanging = TNotifyEvent::FromFunction([&](TObject*) { ++changing; });
  bitmap.Canvas()->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changed; });
  int bitmapChanged = 0;
  bitmap.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++bitmapChanged; });
  bitmap.Canvas()->FillRect(TRect(0, 0, 2, 2));
  bitmap.Canvas()->LineTo(3, 3);
  bitmap.Canvas()->TextExtent("x");  // measuring is not drawing
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  // The bitmap's own OnChange follows the canvas's, once for each of the two drawings and not for
  // the measuring.
  EXPECT_EQ(bitmapChanged, 2);
}

TEST(CanvasTest, LockKeepsOtherThreadsOut) {
  TCanvas canvas;
  canvas.Lock();
  // The owning thread may lock again, and each Lock needs its own Unlock.
  canvas.Lock();
  EXPECT_EQ(canvas.LockCount(), 2);
  // Starts as true, so a false afterwards can only come from the thread.
  std::atomic<bool> got{true};
  // The attempt needs another thread, since this one owns the lock and would get it again. The
  // join ends the attempt before the result is read.
  std::thread([&] { got = canvas.TryLock(); }).join();
  EXPECT_FALSE(got);
  canvas.Unlock();
  canvas.Unlock();
  std::thread([&] {
    got = canvas.TryLock();
    // Unlocked on the thread that took it, and only if it did, so that the count is 0 again at the
    // end.
    if (got) canvas.Unlock();
  }).join();
  EXPECT_TRUE(got);
  EXPECT_EQ(canvas.LockCount(), 0);
}

TEST(CanvasTest, DrawingWithoutAHandleRaises) {
  // A canvas of its own, with no bitmap or DC behind it, has nothing to draw on.
  TCanvas canvas;
  EXPECT_THROW(canvas.FillRect(TRect(0, 0, 1, 1)), EInvalidOperation);
}
