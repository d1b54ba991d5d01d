// The reviewed gallery of the PNG picture: PngSuite images of each transparency mode over a checker
// (at their size and stretched), the PNG image list's DrawExt modes, and a bitmap list read from a
// list file. Its pixels must match tests/components/graphics/png_picture_gallery.png within the
// reviewed-image tolerance (ScreenshotPng.h); the image taken is written beside the test program.
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOBitmapListItem.h"
#include "components/graphics/KWOCustomContainer.h"
#include "components/graphics/KWOPNGImageList.h"

#include "tests/classlib/core/TempDir.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/ScreenshotPng.h"
#include "tests/components/graphics/PngTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLeft = 8, kTop = 8;

// Squares are counted from the rectangle's own corner, so the top left one is white wherever the
// rectangle lies. The min calls cut the last row and column at its edge when a side is not a
// multiple of 8.
void checker(TCanvas* canvas, const TRect& r) {
  for (int y = r.Top; y < r.Bottom; y += 8)
    for (int x = r.Left; x < r.Right; x += 8) {
      canvas->Brush()->SetColor(((x - r.Left) / 8 + (y - r.Top) / 8) % 2 ? TColor(0xC0C0C0) : clWhite);
      canvas->FillRect(TRect(x, y, std::min(x + 8, r.Right), std::min(y + 8, r.Bottom)));
    }
}

// The clear brush keeps the text from filling a box behind itself. The style goes back to solid
// because the fills that follow share this canvas brush.
void caption(TCanvas* canvas, int x, int y, const char* text) {
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clWindowText);
  canvas->TextOut(x, y, AnsiString(text));
  canvas->Brush()->SetStyle(bsSolid);
}

// A bitmap-list container read from a list file of four PngSuite images.
class BitmapContainer : public TKWOCustomContainer {
public:
  explicit BitmapContainer(TComponent* owner) : TKWOCustomContainer(owner) {
    // The casts of GetItem to TKWOBitmapListItem below rest on this item class, which the written
    // and the read container share.
    SetItemClass(TKWOBitmapListItem::StaticClass(), icBitmap);
  }
};

// The constructor does all loading and Paint only draws, so repeated paint messages give the same
// picture.
struct TGallery {
  std::vector<std::unique_ptr<TKWOPNGObject>> suite;
  TKWOPNGImageList list{nullptr};
  BitmapContainer bitmaps{nullptr};

  TGallery() {
    for (const char* name : {"basn3p08", "basn2c08", "tbrn2c08", "tbbn3p08", "tm3n3p02", "basn6a08", "basn4a16",
                             "bgai4a08", "tp1n3p08", "g04n2c08"}) {
      suite.push_back(std::make_unique<TKWOPNGObject>());
      Load(*suite.back(), SuiteBytes(name));
    }
    auto* icon = new TKWOPNGObject;
    Load(*icon, SuiteBytes("basn6a08"));
    list.SetSize(32, 32);
    list.AddPng(icon);

    // The bitmaps go out through one container and come back through another, so what Paint shows
    // has passed through the list file. Saving and loading both happen while dir is alive.
    TempDir dir;
    BitmapContainer source(nullptr);
    for (const char* name : {"basn2c08", "basn3p04", "tbgn3p08", "basn0g08"}) {
      TKWOPNGObject png;
      Load(png, SuiteBytes(name));
      TBitmap bitmap;
      bitmap.Assign(&png);
      auto* item = static_cast<TKWOBitmapListItem*>(source.GetItem(source.Add()));
      item->SetBitmap(&bitmap);
      // Format and compression are set on each item before SaveToFile, so the file holds the 8-bit
      // compressed form named in the caption.
      item->SetPixelFormat(spf8bit);
      item->SetCompressed(true);
    }
    source.SaveToFile(dir.File("suite.bml"));
    bitmaps.LoadFromFile(dir.File("suite.bml"));
  }

  void Paint(TCanvas* canvas) {
    caption(canvas, kLeft, kTop, "PngSuite at its size and stretched x 2, over a checker");
    int x = kLeft, y = kTop + 18;
    for (std::size_t i = 0; i < suite.size(); ++i) {
      checker(canvas, TRect(x, y, x + 32, y + 32));
      suite[i]->Draw(canvas, TRect(x, y, x + 32, y + 32));
      checker(canvas, TRect(x, y + 40, x + 64, y + 104));
      suite[i]->Draw(canvas, TRect(x, y + 40, x + 64, y + 104));
      x += 72;
      // Five images make a row. The next one starts 112 lower: 32 for the plain size, 8 of gap, 64
      // for the stretched one and 8 below.
      if (i == 4) x = kLeft, y += 112;
    }

    // y is now 138, the top of the second row, which ends at 242; the caption lands at 258.
    y += 120;
    caption(canvas, kLeft, y, "DrawExt: own size, centre, stretch, keep proportions, width, height, tile");
    y += 18;
    // The order follows the caption: keeping proportions is stretch with both fit flags, and one
    // fit flag alone follows that side.
    const unsigned modes[] = {0,
                              kKWODrawExtCenter,
                              kKWODrawExtStretch,
                              kKWODrawExtStretch | kKWODrawExtFitWidth | kKWODrawExtFitHeight,
                              kKWODrawExtStretch | kKWODrawExtFitWidth,
                              kKWODrawExtStretch | kKWODrawExtFitHeight,
                              kKWODrawExtTile};
    // The fit modes may draw past the rectangle (to its width, or to its height): the cells have room.
    x = kLeft;
    for (unsigned mode : modes) {
      // The cell is taller than wide so that the modes differ: a square picture fitted to the
      // width is 40 x 40, to the height 64 x 64.
      const TRect r(x, y, x + 40, y + 64);
      checker(canvas, r);
      list.DrawExt(canvas, r, 0, mode);
      canvas->Brush()->SetColor(clGray);
      // The frame lies one pixel outside the cell, so it hides none of the picture within it.
      canvas->FrameRect(TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1));
      x += 64;
    }

    y += 96;
    caption(canvas, kLeft, y, "A bitmap list read from a list file (KWOBML30, 8 bits, LZRW)");
    y += 18;
    x = kLeft;
    for (int i = 0; i < bitmaps.GetCount(); ++i) {
      auto* item = static_cast<TKWOBitmapListItem*>(bitmaps.GetItem(i));
      canvas->Draw(x, y, item->Bitmap());
      x += 40;
    }
  }
};

TEST(PngPictureGallery, MatchesTheReviewedImage) {
  // The paint handler holds a reference to the gallery, so the gallery is declared first and the
  // form is deleted before it goes.
  TGallery gallery;
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetCaption("PNG");
  form->SetBounds(40, 40, 480, 470);
  form->SetColor(clWindow);
  form->Font()->SetName("Tahoma");
  form->Font()->SetHeight(-11);
  form->OnPaint = TNotifyEvent::FromFunction([form, &gallery](TObject*) { gallery.Paint(form->Canvas()); });
  form->Show();
  SetForegroundWindow(form->Handle());
  Pump(200);
  const RgbImage actual = CaptureClientOnceShown(form->Handle());
  delete form;
  // An empty string means a match; otherwise the returned text appears in the failure message.
  EXPECT_EQ(
      CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/graphics/png_picture_gallery.png",
                               BesideTheProgram("png_picture_gallery.actual.png")),
      "");
}

}  // namespace
