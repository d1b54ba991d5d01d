// Fonts, pens, brushes, pictures and image lists in form files.
#include "classlib/core/Streaming.h"
#include "classlib/visual/ImgList.h"

#include "GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A component with the graphic sub-objects controls publish.
class TPainted : public TComponent {
  KESTRUM_CLASS(TPainted, TComponent)

public:
  explicit TPainted(TComponent* owner) : TComponent(owner) {}
  // The getters hand out plain pointers; the component keeps ownership, so callers must not delete
  // what they get.
  TFont* Font() const { return font_.get(); }
  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  TPicture* Picture() const { return picture_.get(); }
  TBitmap* Glyph() const { return glyph_.get(); }

private:
  // Created with the component, so the getters have an object to return from the start and the
  // reader has something to fill.
  std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
  std::unique_ptr<TPen> pen_ = std::make_unique<TPen>();
  std::unique_ptr<TBrush> brush_ = std::make_unique<TBrush>();
  std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
  std::unique_ptr<TBitmap> glyph_ = std::make_unique<TBitmap>();
};

// Only getters are given: the reader sets the parts of the existing object, as in "Font.Height",
// and never replaces the object itself.
void TPainted::Publish(TPublisher<TPainted>& p) {
  p.Property("Font", &TPainted::Font);
  p.Property("Pen", &TPainted::Pen);
  p.Property("Brush", &TPainted::Brush);
  p.Property("Picture", &TPainted::Picture);
  p.Property("Glyph", &TPainted::Glyph);
}

}  // namespace

TEST(GraphicsFormsTest, GraphicObjectsPicturesAndImageListsRoundTrip) {
  RegisterClasses({TPainted::StaticClass(), TImageList::StaticClass()});
  TPainted root(nullptr);
  root.SetName("Root");
  root.Font()->SetName("Tahoma");
  root.Font()->SetHeight(-13);
  root.Font()->SetColor(clRed);
  root.Font()->SetStyle({fsBold});
  root.Font()->SetCharset(204);
  root.Pen()->SetMode(pmXor);
  root.Brush()->SetColor(clBtnFace);
  MakeSurface(*root.Picture()->Bitmap(), 3, 2, clBlue);
  MakeSurface(*root.Glyph(), 2, 2, clLime);
  // Owned by root, which both frees it and causes it to be written as a nested component. Its name
  // is what FindComponent looks for after reading.
  auto* list = new TImageList(&root);
  list->SetName("Images");
  list->SetSize(4, 4);
  TBitmap cell;
  MakeSurface(cell, 4, 4, clFuchsia);
  SetPixelAt(cell, 1, 1, clRed);
  // Fuchsia is the mask colour, so the only opaque pixel of the image is the red one at (1, 1).
  list->AddMasked(&cell, clFuchsia);

  const std::string text = WriteComponentText(&root);
  for (const char* line : {"Font.Charset = RUSSIAN_CHARSET", "Font.Color = clRed", "Font.Height = -13",
                           "Font.Name = 'Tahoma'", "Font.Style = [fsBold]", "Pen.Mode = pmXor",
                           "Brush.Color = clBtnFace", "Picture.Data = {", "Glyph.Data = {", "Width = 4",
                           "Bitmap = {"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  // Size follows from Height, so only Height is written and the two cannot disagree in the text.
  EXPECT_EQ(text.find("Font.Size"), std::string::npos);
  EXPECT_EQ(text.find("Pen.Color"), std::string::npos);  // defaults are not written

  TPainted back(nullptr);
  // The new root has no components of its own; the image list is created by the reader, which is
  // why its class was registered above.
  ReadComponentText(text, &back);
  EXPECT_EQ(back.Font()->Name(), "Tahoma");
  EXPECT_EQ(back.Font()->Handle(), root.Font()->Handle());  // the same description: one handle
  EXPECT_EQ(back.Font()->Color(), clRed);
  EXPECT_EQ(back.Pen()->Mode(), pmXor);
  EXPECT_EQ(back.Brush()->Color(), clBtnFace);
  ASSERT_NE(dynamic_cast<TBitmap*>(back.Picture()->Graphic()), nullptr);
  // The last pixel of the 3 by 2 picture, so a wrong size or row order is likely to show.
  EXPECT_EQ(PixelAt(*back.Picture()->Bitmap(), 2, 1), clBlue);
  EXPECT_EQ(PixelAt(*back.Glyph(), 1, 1), clLime);
  auto* images = dynamic_cast<TImageList*>(back.FindComponent("Images"));
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->Count(), 1);
  TBitmap dest;
  MakeSurface(dest, 4, 4, clWhite);
  // Drawn over white to test the mask as well as the image: red must appear at (1, 1), while the
  // masked corner leaves the white background.
  images->Draw(dest.Canvas(), 0, 0, 0);
  EXPECT_EQ(PixelAt(dest, 1, 1), clRed);
  EXPECT_EQ(PixelAt(dest, 0, 0), clWhite);
  // Writing the copy must give the same text, which also covers properties not checked one by one.
  EXPECT_EQ(WriteComponentText(&back), text);
}

TEST(GraphicsFormsTest, DamagedGraphicDataIsAReadError) {
  TPainted root(nullptr);
  const char* text =
      "object Root: TPainted\r\n"
      "  Glyph.Data = {0A000000424D0000}\r\n"
      "end\r\n";
  // Bad picture bytes must surface as the reader's own error type, and the glyph must stay empty
  // instead of keeping a half-read image.
  EXPECT_THROW(ReadComponentText(text, &root), EReadError);
  EXPECT_TRUE(root.Glyph()->Empty());
}
