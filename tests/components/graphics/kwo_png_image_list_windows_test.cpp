// The PNG image list: its pictures beside the native list, masks, names, drawing and form data.
#include "components/graphics/KWOPNGImageList.h"

#include "classlib/core/Streaming.h"

#include "tests/components/graphics/PngTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The caller owns the bitmap. Tests often pass a temporary's get() to the list, and that bitmap
// dies at the end of the statement, so the list has to take the pixels during the call.
std::unique_ptr<TBitmap> filled(int w, int h, TColor color, TPixelFormat format = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(color);
  b->Canvas()->FillRect(TRect(0, 0, w, h));
  return b;
}

// Returns a bare pointer because the tests hand it straight to AddPng and never delete it: the
// list becomes its owner.
TKWOPNGObject* solid(TColor color, int size = 16) {
  auto* png = new TKWOPNGObject(COLOR_RGB, 8, size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) png->SetPixels(x, y, color);
  return png;
}

// The colour of native image index at its centre.
TColor nativeColor(TKWOPNGImageList& list, int index) {
  TBitmap b;
  // The qualified name picks the base class's GetBitmap over the PNG list's own, so the colour
  // comes from the native images and not from the pictures kept beside them.
  list.TCustomImageList::GetBitmap(index, &b);
  // The mask drops the top byte, leaving the three colour bytes that compare equal to constants
  // such as clRed.
  return b.Canvas()->Pixels(8, 8) & 0xFFFFFF;
}

TEST(KWOPNGImageList, AddInsertMoveKeepTheNativeListInStep) {
  TKWOPNGImageList list(nullptr);
  // A null picture is refused with -1 and takes no slot, so the red one added next still gets
  // index 0.
  EXPECT_EQ(list.AddPng(nullptr), -1);
  EXPECT_EQ(list.AddPng(solid(clRed)), 0);
  EXPECT_EQ(list.Add(filled(16, 16, clLime).get(), nullptr), 1);
  // A null icon gives 0 here, not -1, and adds nothing: the count below stays at 2.
  EXPECT_EQ(list.AddIcon(nullptr), 0);
  EXPECT_EQ(list.Count(), 2);

  // The order goes from red, lime to blue, red, lime.
  list.Insert(0, filled(16, 16, clBlue).get(), nullptr);
  ASSERT_EQ(list.PngCount(), 3);
  EXPECT_EQ(list.GetPNGs(0)->GetPixels(0, 0), clBlue);
  EXPECT_EQ(nativeColor(list, 0), clBlue);  // the native list follows PNGs' order
  EXPECT_EQ(nativeColor(list, 1), clRed);

  // The target index counts after the removal: blue, red, lime becomes red, lime, blue.
  list.Move(0, 2);
  EXPECT_EQ(list.GetPNGs(2)->GetPixels(0, 0), clBlue);
  EXPECT_EQ(nativeColor(list, 2), clBlue);
  EXPECT_EQ(nativeColor(list, 0), clRed);

  // Leaves lime, blue; the Replace below then turns index 1 yellow in both lists.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(nativeColor(list, 0), clLime);
  list.Replace(1, filled(16, 16, clYellow).get(), nullptr);
  EXPECT_EQ(list.GetPNGs(1)->GetPixels(3, 3), clYellow);
  EXPECT_EQ(nativeColor(list, 1), clYellow);

  // Bad indexes: no action, null, false.
  list.Delete(7);
  list.Move(0, 9);
  EXPECT_EQ(list.GetPNGs(-1), nullptr);
  TKWOPNGObject copy;
  // Two pictures remain, so index 2 is the first one past the end.
  EXPECT_FALSE(list.GetPNG(2, &copy));
  EXPECT_TRUE(list.GetPNG(0, &copy));
  EXPECT_NE(&copy, list.GetPNGs(0));
  TBitmap bitmap;
  EXPECT_TRUE(list.GetBitmap(1, &bitmap));
  EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0) & 0xFFFFFF, clYellow);
  EXPECT_EQ(list.IndexOf(list.GetPNGs(1)), 1);
  // IndexOf goes by object identity: the copy has the pixels of picture 0 and is still not found.
  EXPECT_EQ(list.IndexOf(&copy), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PngCount(), 0);
}

// Masks follow the image lists' convention: white is transparent.
TEST(KWOPNGImageList, MaskedPictures) {
  auto image = filled(4, 4, clRed);
  auto mask = filled(4, 4, clBlack);
  mask->Canvas()->Brush()->SetColor(clWhite);
  // Whitens columns 0 and 1 only, so column 0 gets alpha 0 and column 3, still black, gets 255.
  mask->Canvas()->FillRect(TRect(0, 0, 2, 4));
  std::unique_ptr<TKWOPNGObject> png(MaskedPNG(image.get(), mask.get()));
  EXPECT_EQ(png->AlphaScanline(0)[0], 0);
  EXPECT_EQ(png->AlphaScanline(0)[3], 255);

  auto keyed = filled(4, 4, clRed);
  keyed->Canvas()->SetPixels(0, 0, clLime);
  std::unique_ptr<TKWOPNGObject> colored(MaskedColorPNG(keyed.get(), clLime));
  EXPECT_EQ(colored->AlphaScanline(0)[0], 0);
  EXPECT_EQ(colored->AlphaScanline(0)[1], 255);
  EXPECT_EQ(colored->AlphaScanline(3)[3], 255);

  // An 8-bit source takes another path: the key colour is marked as the one transparent colour
  // (ptmBit) instead of being turned into alpha bytes.
  auto palette = filled(4, 4, clRed, pf8bit);
  std::unique_ptr<TKWOPNGObject> indexed(MaskedColorPNG(palette.get(), clRed));
  EXPECT_EQ(indexed->TransparencyMode(), ptmBit);
  EXPECT_EQ(indexed->TransparentColor(), clRed);
}

TEST(KWOPNGImageList, NamesAndCopies) {
  TKWOPNGImageList list(nullptr);
  for (TColor c : {clRed, clLime, clBlue}) {
    TKWOPNGObject* png = solid(c);
    // Red and lime share the name a.png, which makes the lookup by name below ambiguous on
    // purpose.
    png->AddzTXt("File", c == clBlue ? "b.png" : "a.png");
    list.AddPng(png);
  }
  EXPECT_EQ(list.GetPngFileNameByIndex(0), "a.png");
  EXPECT_EQ(list.GetPngFileNameByIndex(5), "");
  EXPECT_EQ(list.GetPngsByName("a.png"), list.GetPNGs(1));  // the later one
  EXPECT_EQ(list.GetPngsByName("c.png"), nullptr);
  // Equal answers false even for the list itself, so a caller can't use it to detect sameness.
  EXPECT_FALSE(list.Equal(&list));

  TKWOPNGImageList copy(nullptr);
  copy.Assign(&list);
  ASSERT_EQ(copy.PngCount(), 3);
  // Assign duplicates the pictures. Sharing the pointers would leave two lists owning one object.
  EXPECT_NE(copy.GetPNGs(0), list.GetPNGs(0));
  EXPECT_EQ(copy.GetPNGs(2)->GetPixels(0, 0), clBlue);
  EXPECT_EQ(copy.AddImage(&list, 1), 3);
  EXPECT_EQ(copy.GetPNGs(3)->GetPixels(0, 0), clLime);
  EXPECT_EQ(copy.AddImage(nullptr, 0), -1);

  // From a plain image list: its images as pictures, in step.
  TImageList plain(nullptr);
  plain.Add(filled(16, 16, clMaroon).get(), nullptr);
  plain.Add(filled(16, 16, clNavy).get(), nullptr);
  // Assign replaces what was there: the four earlier pictures go and two remain.
  copy.Assign(&plain);
  ASSERT_EQ(copy.PngCount(), 2);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetPNGs(1)->GetPixels(5, 5), clNavy);
}

TEST(KWOPNGImageList, DrawAndDrawExt) {
  TKWOPNGImageList list(nullptr);
  TKWOPNGObject* png = new TKWOPNGObject;
  Load(*png, SuiteBytes("basn6a08"));
  list.SetSize(32, 32);
  list.AddPng(png);
  list.AddPng(new TKWOPNGObject);  // empty: draws nothing
  auto target = filled(100, 100, clWhite, pf32bit);
  // The 32 x 32 picture covers 10 to 41 both ways, so (9, 9) lies just outside and (40, 40) is its
  // pixel (30, 30).
  list.Draw(target->Canvas(), 10, 10, 0);
  EXPECT_EQ(target->Canvas()->Pixels(9, 9) & 0xFFFFFF, clWhite);
  EXPECT_NE(target->Canvas()->Pixels(40, 40) & 0xFFFFFF, clWhite);

  const TRect stretched = list.DrawExt(target->Canvas(), TRect(0, 0, 64, 40), 0, kKWODrawExtStretch);
  EXPECT_EQ(stretched.Right, 64);
  EXPECT_EQ(stretched.Bottom, 40);
  // Picture 1 is empty and index 9 below doesn't exist; both report a rectangle of no width
  // instead of raising.
  const TRect none = list.DrawExt(target->Canvas(), TRect(0, 0, 64, 40), 1, kKWODrawExtStretch);
  EXPECT_EQ(none.Right - none.Left, 0);
  const TRect bad = list.DrawExt(target->Canvas(), TRect(0, 0, 64, 40), 9, 0);
  EXPECT_EQ(bad.Right - bad.Left, 0);

  // Tiles fill the rectangle and stay inside it.
  auto tiles = filled(100, 100, clBlack, pf32bit);
  list.DrawExt(tiles->Canvas(), TRect(5, 5, 75, 50), 0, kKWODrawExtTile);
  // Tiles start at 5 and repeat every 32 pixels, so the second begins at x = 37 and (38, 6) must
  // match (6, 6).
  EXPECT_EQ(tiles->Canvas()->Pixels(5 + 32 + 1, 5 + 1), tiles->Canvas()->Pixels(5 + 1, 5 + 1));
  // The third tile would span x 69 to 100 and the second row y 37 to 68. Clipping at 75 and 50 is
  // what keeps this point and the next one black.
  EXPECT_EQ(tiles->Canvas()->Pixels(80, 20) & 0xFFFFFF, clBlack);
  EXPECT_EQ(tiles->Canvas()->Pixels(20, 52) & 0xFFFFFF, clBlack);
}

// "Left", "Top" and "Bitmap" through a form file.
class Holder : public TComponent {
  KESTRUM_CLASS(Holder, TComponent)
public:
  using TComponent::TComponent;
};
void Holder::Publish(TPublisher<Holder>&) {}

TEST(KWOPNGImageList, FormData) {
  // Reading the form text creates objects by class name, so both classes must be registered before
  // ReadComponentText runs.
  RegisterClasses({Holder::StaticClass(), TKWOPNGImageList::StaticClass()});
  Holder holder(nullptr);
  holder.SetName("Holder1");
  auto* list = new TKWOPNGImageList(&holder);
  list->SetName("Images");
  // The high word holds the top and the low word the left, hence Top = 20 and Left = 30 in the
  // text.
  list->SetDesignInfo(static_cast<std::int32_t>((20u << 16) | 30u));
  list->AddPng(solid(clRed));
  list->AddPng(solid(clBlue));
  const std::string text = WriteComponentText(&holder);
  EXPECT_NE(text.find("Left = 30"), std::string::npos) << text;
  EXPECT_NE(text.find("Top = 20"), std::string::npos);
  EXPECT_NE(text.find("FBFFFFFF02000000"), std::string::npos) << text.substr(0, 400);

  Holder back(nullptr);
  ReadComponentText(text, &back);
  auto* read = static_cast<TKWOPNGImageList*>(back.FindComponent("Images"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->PngCount(), 2);
  EXPECT_EQ(read->Count(), 2);
  EXPECT_EQ(read->GetPNGs(1)->GetPixels(0, 0), clBlue);
  EXPECT_EQ(read->DesignLeft(), 30);
  EXPECT_EQ(read->DesignTop(), 20);

  // An empty list writes no "Bitmap".
  list->Clear();
  EXPECT_EQ(WriteComponentText(&holder).find("Bitmap"), std::string::npos);
}

}  // namespace
