// The reviewed gallery: a window with the text work-alike (left) and DrawTextW (right) side by side over
// a table of flags, Russian captions included, and ramps of KWOColorLighter, KWOColorDarker and
// KWOHLStoRGB. Its pixels must match tests/components/graphics/kwo_graph_utils_gallery.png within the
// reviewed-image tolerance (ScreenshotPng.h); the image taken is written beside the test program.
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOWideTextWindows.h"
#include "components/runtime/KWOSysInfo.h"

#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The columns follow from these: labels start at x = 8, the left cells at 8 + 150 = 158 and the
// right ones at 158 + 150 + 8 = 316, ending at 466. Changing one moves pixels, so the reviewed
// image has to be taken again.
constexpr int kLabelWidth = 150, kCellWidth = 150, kCellHeight = 30, kTop = 8, kLeft = 8;

// Each row goes through both routines with the same text, flags, font and cell size, so a
// difference between the two columns comes from the routine alone.
void PaintTextTable(TCanvas* canvas) {
  const struct {
    const char* label;
    const wchar_t* text;
    std::uint32_t flags;
  } rows[] = {
      {"0", L"Канал 1: 1.250 В", 0},
      {"CENTER VCENTER SINGLELINE", L"По центру", DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {"RIGHT BOTTOM SINGLELINE", L"Right, bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
      {"WORDBREAK", L"Перенос слов в узкой ячейке", DT_WORDBREAK},
      {"WORDBREAK CENTER", L"The quick brown fox jumps over the dog", DT_WORDBREAK | DT_CENTER},
      {"EXPANDTABS", L"a\tb\tc", DT_EXPANDTABS},
      {"prefixes", L"&Файл, a&&b, &Save", 0},
      {"HIDEPREFIX", L"&Hidden prefix", DT_HIDEPREFIX},
      {"END_ELLIPSIS", L"This text is far too long for the cell", DT_SINGLELINE | DT_END_ELLIPSIS},
      {"PATH_ELLIPSIS", L"C:\\Program Files\\Kestrum\\config.ini", DT_SINGLELINE | DT_PATH_ELLIPSIS},
      {"WORD_ELLIPSIS", L"Измерение напряжения постоянного тока", DT_SINGLELINE | DT_WORD_ELLIPSIS},
      {"NOCLIP SINGLELINE", L"NOCLIP runs out of the cell", DT_NOCLIP | DT_SINGLELINE},
  };
  canvas->Font()->SetColor(clGray);
  canvas->TextOut(kLeft + kLabelWidth, kTop, UnicodeString(u"KWODrawTextW (work-alike)"));
  canvas->TextOut(kLeft + kLabelWidth + kCellWidth + 8, kTop, UnicodeString(u"DrawTextW"));
  canvas->Font()->SetColor(clWindowText);
  canvas->Brush()->SetColor(clSilver);
  int y = kTop + 16;
  for (const auto& row : rows) {
    // The label is drawn with a clear brush so that its background stays unpainted; the brush is
    // solid again before FrameRect, which paints the border with it.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(kLeft, y + 2, AnsiString(row.label));
    canvas->Brush()->SetStyle(bsSolid);
    for (int side = 0; side < 2; ++side) {
      // Side 0 is the work-alike at x = 158, side 1 the platform at x = 316.
      const int x = kLeft + kLabelWidth + side * (kCellWidth + 8);
      // The frame lies one pixel outside the cell, so text clipped to the cell cannot touch it. Of
      // the 8 pixels between the cells, 6 stay free between the two frames.
      canvas->FrameRect(TRect(x - 1, y - 1, x + kCellWidth + 1, y + kCellHeight + 1));
      // The DC with the canvas's font, for the platform's calls; the canvas's own state restored after.
      const HDC dc = canvas->Handle();
      const HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
      // SetTextColor takes an actual RGB value, so the system colour is resolved first.
      const COLORREF oldColor = SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(clWindowText)));
      const int oldMode = SetBkMode(dc, TRANSPARENT);
      // Built anew for each side, because DrawTextW takes a rectangle it may write to; nothing one
      // call leaves there reaches the other. The length -1 in both calls means the text ends at
      // its null.
      TRect cell(x, y, x + kCellWidth, y + kCellHeight);
      if (side == 0)
        KWODrawTextW(dc, row.text, -1, cell, row.flags | kKWODTWorkAlike);
      else
        DrawTextW(dc, row.text, -1, reinterpret_cast<RECT*>(&cell), row.flags);
      // Undone for each side, before the canvas draws the next frame or label with its own
      // settings.
      SetBkMode(dc, oldMode);
      SetTextColor(dc, oldColor);
      SelectObject(dc, oldFont);
    }
    // A pitch of 34 pixels, which PaintGallery repeats to find where the table ends.
    y += kCellHeight + 4;
  }
}

// Rows of swatches: each base colour lighter and darker by 0, 10 .. 100 percent, and the HLS hue
// circle at three lightnesses.
void PaintRamps(TCanvas* canvas, int top) {
  const struct {
    TColor color;
    const char* name;
  } bases[] = {{clRed, "clRed"}, {clBtnFace, "clBtnFace"}, {KWOGetColor(0, 128, 128), "0, 128, 128"},
               {KWOGetColor(40, 80, 200), "40, 80, 200"}};
  // Eleven swatches of 14 pixels take 154, so starting the darker ramp at 168 leaves a gap one
  // swatch wide.
  constexpr int kSwatch = 14, kDarker = 12 * kSwatch;
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clGray);
  canvas->TextOut(kLeft, top, UnicodeString(u"KWOColorLighter 0..100 %"));
  canvas->TextOut(kLeft + kDarker, top, UnicodeString(u"KWOColorDarker 0..100 %"));
  canvas->Font()->SetColor(clWindowText);
  int y = top + 16;
  for (const auto& base : bases) {
    // Both ends are included: step 0 shows the base colour at 0 percent and step 10 the full 100
    // percent, eleven swatches in all.
    for (int step = 0; step <= 10; ++step) {
      const auto percent = static_cast<std::uint8_t>(step * 10);
      const int x = kLeft + step * kSwatch;
      canvas->Brush()->SetColor(KWOColorLighter(base.color, percent));
      canvas->FillRect(TRect(x, y, x + kSwatch, y + kSwatch));
      canvas->Brush()->SetColor(KWOColorDarker(base.color, percent));
      canvas->FillRect(TRect(x + kDarker, y, x + kDarker + kSwatch, y + kSwatch));
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(kLeft + kDarker + 11 * kSwatch + 8, y, AnsiString(base.name));
    y += kSwatch + 2;
  }
  for (const int lightness : {63, 126, 189}) {
    // The hue stops short of kKWOHLSMax because the circle closes there. Each step of 6 takes 7
    // pixels: hue 0 is at x = 8, hue 6 at 15, hue 12 at 22. KWOGetColor only packs the three
    // values here, as hue, lightness and full saturation.
    for (int hue = 0; hue < kKWOHLSMax; hue += 6) {
      const int x = kLeft + hue / 6 * 7;
      canvas->Brush()->SetColor(KWOHLStoRGB(
          KWOGetColor(static_cast<std::uint8_t>(hue), static_cast<std::uint8_t>(lightness), kKWOHLSMax)));
      canvas->FillRect(TRect(x, y, x + 7, y + kSwatch));
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(kLeft + kDarker + 11 * kSwatch + 8, y, "KWOHLStoRGB, L " + IntToStr(lightness));
    y += kSwatch + 2;
  }
}

void PaintGallery(TCanvas* canvas) {
  PaintTextTable(canvas);
  // The table's heading takes 16 pixels and its 12 rows 34 each, so the ramps start at 8 + 16 +
  // 408 + 8 = 440. The 12 is the number of entries in PaintTextTable's rows and must change with
  // it, or the ramps overlap the table or drift away from it.
  PaintRamps(canvas, kTop + 16 + 12 * (kCellHeight + 4) + 8);
}

TEST(KWOGraphUtilsGalleryTest, MatchesTheReviewedImage) {
  TKWOOSVersion version;
  KWOGetOSVersionInfoEx(version);
  // Applied before the form exists, so that the classification is in place by the first paint.
  KWOSIApplyClassification(KWOClassifySystem(version));
  // Created without an owner, so the test deletes it itself once the image is taken.
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(u8"Текст и цвета");
  form->SetBounds(40, 40, 490, 640);
  form->SetColor(clWindow);
  form->Font()->SetName("Tahoma");
  // A negative height asks for the character height in pixels rather than the cell height, so the
  // size does not come from a point size and the screen's resolution.
  form->Font()->SetHeight(-11);
  // Set before Show so that the first paint already draws the gallery; later repaints draw it
  // again in full. The captured pointer is valid because the form goes only after the capture.
  form->OnPaint = TNotifyEvent::FromFunction([form](TObject*) { PaintGallery(form->Canvas()); });
  form->Show();
  // Brought to the front and given time to handle its messages, painting among them, before its
  // client area is captured.
  SetForegroundWindow(form->Handle());
  Pump(200);
  const RgbImage actual = CaptureClientOnceShown(form->Handle());
  delete form;

  EXPECT_EQ(CompareWithReviewedImage(actual,
                                     std::string(KESTRUM_TOP) + "/tests/components/graphics/kwo_graph_utils_gallery.png",
                                     BesideTheProgram("kwo_graph_utils_gallery.actual.png")),
            "");
}

}  // namespace
