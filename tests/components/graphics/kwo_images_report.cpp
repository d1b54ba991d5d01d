// Timed report (not a test): the caption routines, glyph drawing, image lists and the region of a
// bitmap against the platform's calls doing the same drawing, each the best of 25 runs with the ratio
// ours / theirs (TimedReport.h), on a 32-bit bitmap.
//   BM_Text3D_<impl>/<style>    1,000 captions; ours KWODrawTextExt, gdi DrawTextW once per pass the
//                               style draws (tdNone 1, tdRaised 2, tdRaisedShadow 3, tdExtrudeEnh 3)
//   BM_TextRotated_<impl>       1,000 Fx captions at 45 degrees; gdi CreateFontIndirectW and ExtTextOutW
//   BM_TextAndGlyph_<impl>      1,000 16 x 16 transparent glyphs with captions; gdi DrawTextW and
//                               TransparentBlt; BM_GlyphButton_ours/cached: TKWOGlyph's drawing
//   BM_ImageListDraw_<impl>/<style>  10,000 16 x 16 masked images; comctl32 ImageList_Draw
//   BM_CreateRgn_<impl>         the region of a 256 x 256 bitmap; gdi ExtCreateRegion of the same runs
//   wine build/windows/tests/components/graphics/kwo_images_report.exe
#include "components/graphics/KWOBmpWindows.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOGlyphWindows.h"
#include "components/graphics/KWOGraphicsUnits.h"
#include "components/graphics/KWOImageListItemWindows.h"
#include "components/runtime/KWOUtilsWindows.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"
#include "tests/classlib/visual/TimedReport.h"

#include <cmath>
#include <vector>

namespace {

// Times the library's drawing against the platform's calls, one section per kind of drawing. Each
// section builds its objects first and then hands CompareTimes two functions, the library's way
// and the one it is measured against, so setup stays out of the times. All drawing sections share
// one 400 x 300 surface and its device context. The platform halves draw on that context directly,
// so they have to bring its state in line first and put back what they change.
constexpr int kCaptions = 1000;
constexpr int kImages = 10000;

// The number makes every caption of a run different: 7 gives word 7 % 5 = 2 and the text "Диапазон
// 7".
std::vector<UnicodeString> Captions() {
  static const char16_t* const words[] = {u"Канал", u"Channel", u"Диапазон", u"Range", u"Частота"};
  std::vector<UnicodeString> captions;
  for (int i = 0; i < kCaptions; ++i)
    captions.push_back(UnicodeString(words[i % 5]) + UnicodeString(AnsiString(" " + IntToStr(i))));
  return captions;
}

// Spreads the drawing over the surface without random numbers, so both halves hit the same places.
// x stays below 300 and y below 260, which leaves room for a 100 x 20 caption on the 400 x 300
// surface. Index 10 gives (370 % 300, 130) = (70, 130), and the positions repeat only after 3900
// steps.
TPoint At(int i) { return TPoint((i * 37) % 300, (i * 13) % 260); }

void Picture(TBitmap& bitmap) {
  MakeSurface(bitmap, 16, 16, clFuchsia);
  bitmap.Canvas()->Brush()->SetColor(clLime);
  bitmap.Canvas()->Ellipse(TRect(1, 1, 15, 15));
}

}  // namespace

int main() {
  KWOStartGraphics();
  TBitmap surface;
  MakeSurface(surface, 400, 300);
  TCanvas* canvas = surface.Canvas();
  canvas->Font()->SetName("Tahoma");
  canvas->Font()->SetHeight(-11);
  // Fetched once and used by the platform halves of all the sections, next to the canvas that
  // draws on the same context.
  const HDC dc = canvas->Handle();
  const std::vector<UnicodeString> captions = Captions();

  // ---- 3D captions ----
  const struct {
    // The number of passes tells the platform half how often to draw each text, so both sides do a
    // comparable amount of work for the style.
    TKWOThreeDStyle style;
    int passes;
    const char* name;
  } styles[] = {{tdNone, 1, "/tdNone"}, {tdRaised, 2, "/tdRaised"}, {tdRaisedShadow, 3, "/tdRaisedShadow"},
                {tdExtrudeEnh, 3, "/tdExtrudeEnh"}};
  for (const auto& s : styles) {
    TKWO3DCaption caption(nullptr);
    caption.SetStyle(s.style);
    caption.SetDepth(1, 2);
    CompareTimes(
        "Text3D", "gdi", s.name,
        [&] {
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            KWODrawTextExt(canvas, captions[i], &caption, TRect(p.x, p.y, p.x + 100, p.y + 20),
                           DT_SINGLELINE, TKWODrawTextStyles{dtEnabled}, nullptr);
          }
        },
        [&] {
          // DrawTextW uses whatever font is selected in the context, so the canvas must first
          // select its own there.
          canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
          const int oldMode = SetBkMode(dc, TRANSPARENT);
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            for (int pass = 0; pass < s.passes; ++pass) {
              // Each pass moves one pixel right and down. With three passes the first two are gray
              // and the last, at an offset of 2, is black on top.
              RECT r{p.x + pass, p.y + pass, p.x + 100, p.y + 20};
              SetTextColor(dc, pass == s.passes - 1 ? 0 : 0x808080);
              DrawTextW(dc, captions[i].c_bstr(), captions[i].Length(), &r, DT_SINGLELINE);
            }
          }
          // The library's half draws on the same context, so the background mode must not stay
          // changed.
          SetBkMode(dc, oldMode);
        });
  }

  // ---- A turned caption ----
  {
    TKWOFxCaption caption(nullptr);
    caption.SetAngle(45);
    CompareTimes(
        "TextRotated", "gdi", "",
        [&] {
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            // Turned text climbs to the right from its starting point, so both halves start 40
            // pixels lower to keep more of it on the surface.
            KWODrawTextExt(canvas, captions[i], &caption, TRect(p.x, p.y + 40, p.x + 100, p.y + 60), DT_SINGLELINE,
                           TKWODrawTextStyles{dtEnabled}, nullptr);
          }
        },
        [&] {
          canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
          const int oldMode = SetBkMode(dc, TRANSPARENT);
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            LOGFONTW font{};
            // Starting from the selected font keeps face and height equal to the canvas font; only
            // the escapement changes, counted in tenths of a degree, so 450 is 45 degrees.
            GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font);
            font.lfEscapement = 450;
            const HFONT turned = CreateFontIndirectW(&font);
            const HGDIOBJ old = SelectObject(dc, turned);
            ExtTextOutW(dc, p.x, p.y + 40, 0, nullptr, captions[i].c_bstr(), static_cast<UINT>(captions[i].Length()),
                        nullptr);
            // A font must not be deleted while it is selected in a context, so the old one goes
            // back first. Creating and deleting a font per caption is part of the measured time.
            SelectObject(dc, old);
            DeleteObject(turned);
          }
          SetBkMode(dc, oldMode);
        });
  }

  // ---- Glyph and caption ----
  {
    TBitmap glyph;
    Picture(glyph);
    TKWOGlyphTextLayout layout(nullptr);
    // Stays clear for both comparisons of this block and is made solid again at its end.
    canvas->Brush()->SetStyle(bsClear);
    CompareTimes(
        "TextAndGlyph", "gdi", "",
        [&] {
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            KWODrawTextAndGlyph(canvas, captions[i], nullptr, TRect(p.x, p.y, p.x + 100, p.y + 20), &glyph, nullptr,
                                &layout, false, true, true, TKWODrawTextStyles{dtEnabled}, DT_SINGLELINE);
          }
        },
        [&] {
          canvas->RequiredState(TCanvasState{csHandleValid, csFontValid});
          const HDC glyphDC = glyph.Canvas()->Handle();
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            // The text starts 18 pixels in: 16 for the glyph and a gap of 2.
            RECT r{p.x + 18, p.y, p.x + 100, p.y + 20};
            DrawTextW(dc, captions[i].c_bstr(), captions[i].Length(), &r, DT_SINGLELINE);
            KWOTransparentBlt(dc, p.x, p.y, 16, 16, glyphDC, 0, 0, 16, 16, RGB(255, 0, 255));
          }
        });
    TKWOGlyph button;
    button.SetGlyph(&glyph);
    // Asking for the state once before timing keeps the cost of building its images out of the
    // first run.
    button.GetButtonGlyph(bsUp);  // the images cached
    // Both halves are the library's own here: the first draws through the button glyph, the second
    // passes the plain bitmap to the drawing routine. The first also pays for converting each
    // caption to AnsiString.
    CompareTimes(
        "GlyphButton", "ours", "/cached",
        [&] {
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            button.DrawButtonGlyphAndText(canvas, AnsiString(captions[i]), nullptr, TRect(p.x, p.y, p.x + 100, p.y + 20),
                                          bsUp, &layout, TKWODrawTextStyles{dtEnabled}, false, DT_SINGLELINE);
          }
        },
        [&] {
          for (int i = 0; i < kCaptions; ++i) {
            const TPoint p = At(i);
            KWODrawTextAndGlyph(canvas, captions[i], nullptr, TRect(p.x, p.y, p.x + 100, p.y + 20), &glyph, nullptr,
                                &layout, false, true, true, TKWODrawTextStyles{dtEnabled}, DT_SINGLELINE);
          }
        });
    canvas->Brush()->SetStyle(bsSolid);
  }

  // ---- Image lists ----
  {
    TBitmap picture;
    Picture(picture);
    TKWOImageListItem item(nullptr);
    item.SetMaskedState(true);
    item.SetBlendColor(clBlue);
    item.AddMasked(&picture, clFuchsia);
    // The native list gets the same picture, mask colour and blend colour, so that both sides draw
    // the same image.
    TImageList native(nullptr);
    native.SetBlendColor(clBlue);
    native.AddMasked(&picture, clFuchsia);
    const HIMAGELIST handle = native.Handle();
    const struct {
      TKWODrawingStyle style;
      UINT flags;
      const char* name;
    } looks[] = {{dsTransparent, ILD_TRANSPARENT, "/dsTransparent"}, {dsSelected, ILD_SELECTED, "/dsSelected"}};
    for (const auto& look : looks) {
      // The item keeps its style between draws, so it is set once outside the timing, while the
      // native call takes its flags every time.
      item.SetDrawingStyle(look.style);
      CompareTimes(
          "ImageListDraw", "comctl32", look.name,
          [&] {
            for (int i = 0; i < kImages; ++i) {
              const TPoint p = At(i);
              item.Draw(canvas, p.x, p.y, 0);
            }
          },
          [&] {
            for (int i = 0; i < kImages; ++i) {
              const TPoint p = At(i);
              ImageList_Draw(handle, 0, dc, p.x, p.y, look.flags);
            }
          });
    }
  }

  // ---- Region of a bitmap ----
  {
    TBitmap bitmap;
    MakeSurface(bitmap, 256, 256, clFuchsia);
    bitmap.Canvas()->Brush()->SetColor(clNavy);
    // The corners stay below 200 and the discs are 56 wide, so none passes 255. Disc 5 covers (65,
    // 155) to (121, 211).
    for (int i = 0; i < 40; ++i) bitmap.Canvas()->Ellipse(TRect((i * 53) % 200, (i * 31) % 200, (i * 53) % 200 + 56, (i * 31) % 200 + 56));
    std::vector<TRect> runs;
    // The runs are found before timing. The platform half therefore measures only the building of
    // the region, while the library's half also scans the bitmap.
    KWOBmpOpaqueRuns(KWOBmpRowsOf(&bitmap), 0xFF00FF, runs);
    // ExtCreateRegion wants the header and the rectangles in one block: 32 bytes and then 16 per
    // run, so 100 runs take 1632 bytes.
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = static_cast<DWORD>(runs.size());
    header->nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
    header->rcBound = RECT{0, 0, 256, 256};
    auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
    for (std::size_t i = 0; i < runs.size(); ++i) rects[i] = RECT{runs[i].Left, runs[i].Top, runs[i].Right, runs[i].Bottom};
    std::printf("(%zu runs)\n", runs.size());
    CompareTimes(
        "CreateRgn", "gdi", "",
        [&] { DeleteObject(KWOBmpCreateRgn(&bitmap, clFuchsia)); },
        [&] {
          DeleteObject(ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data())));
        });
  }
  KWOEndGraphics();
  return 0;
}
