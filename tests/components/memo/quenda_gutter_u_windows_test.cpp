// The gutter's window side under Wine: its defaults, the shared bookmark icons from the memo's
// bitmap resource (white transparent), and the lines OnDrawItem draws.
#include "components/memo/QuendaGutterU.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Graphics.h"
#include "components/memo/QuendaMemoU.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(QuendaGutterU, Defaults) {
  TestForm form;
  auto* gutter = new TQuendaGutterU(form);
  gutter->SetParent(form);
  EXPECT_EQ(gutter->Width(), 30);
  EXPECT_EQ(gutter->Height(), 50);
  EXPECT_TRUE(gutter->ControlStyle().Contains(csOpaque));
  EXPECT_EQ(gutter->Alignment(), taCenter);
  EXPECT_TRUE(gutter->LineNumbers());
  EXPECT_FALSE(gutter->ParagraphNumbers());
  EXPECT_TRUE(gutter->Bookmarks());
  EXPECT_TRUE(gutter->KeepBookmarks());
  EXPECT_TRUE(gutter->RightBorder());
  EXPECT_EQ(gutter->Color(), clWindow);
  EXPECT_EQ(gutter->QuendaMemoU(), nullptr);
  EXPECT_EQ(FindClass("TQuendaGutterU"), TQuendaGutterU::StaticClass());
}

TEST(QuendaGutterU, BookmarkIconsComeFromTheResource) {
  TCustomImageList* icons = TQuendaGutterU::BookmarkIcons();
  ASSERT_EQ(icons->Count(), 10);
  EXPECT_EQ(icons->Width(), 10);
  EXPECT_EQ(icons->Height(), 10);
  // Icon 3 over red: its corner shows the red (white was the mask), its inside does not.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, 10, 10};
  FillRect(dc, &all, red);
  DeleteObject(red);
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    icons->Draw(&canvas, 0, 0, 3);
    canvas.SetHandle(nullptr);
  }
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// OnDrawItem gives each visible line its text and picture: the text placed by the alignment in
// the number area, the picture at the line's left.
struct TDrawnItems {
  TBitmap Picture;
  TDrawnItems() {
    Picture.SetPixelFormat(pf32bit);
    Picture.SetSize(4, 4);
    Picture.Canvas()->Brush()->SetColor(clRed);
    Picture.Canvas()->FillRect(TRect(0, 0, 4, 4));
  }
  void Draw(TObject*, int, UnicodeString& text, TGraphic*& graphic) {
    text = UnicodeString(u"WW");
    graphic = &Picture;
  }
};

TEST(QuendaGutterU, DrawnItemsTextByAlignmentAndPicture) {
  TDrawnItems items;
  for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter}) {
    TestForm form;
    form->SetColor(clWhite);
    auto* memo = new TQuendaMemoU(form);
    memo->SetParent(form);
    memo->SetBounds(60, 0, 200, 100);
    memo->setTextContent(UnicodeString(u"one\r\ntwo"));
    auto* gutter = new TQuendaGutterU(form);
    gutter->SetParent(form);
    gutter->SetBounds(0, 0, 50, 100);
    gutter->SetColor(clWhite);
    gutter->SetQuendaMemoU(memo);
    gutter->SetAlignment(alignment);
    gutter->SetOnDrawItem(TpgDrawItemEvent(&items, &TDrawnItems::Draw));
    form->Show();
    Pump();
    gutter->Invalidate();
    Pump();
    const int area = 50 - 2;  // less the right border
    const int h = memo->LineHeight();
    HDC dc = GetDC(form->Handle());
    int first = -1, last = -1, red = 0, redTop = h, redBottom = -1;
    for (int x = 0; x < area; ++x)
      for (int y = 0; y < h; ++y) {
        const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
        if (c == RGB(255, 0, 0)) {
          ++red;
          EXPECT_LT(x, 4) << y;
          redTop = std::min(redTop, y);
          redBottom = std::max(redBottom, y);
          continue;
        }
        if (c == RGB(255, 255, 255) || x < 4) continue;
        if (first < 0) first = x;
        last = x;
      }
    ReleaseDC(form->Handle(), dc);
    EXPECT_EQ(red, 16) << alignment;  // the picture, at the first line's top
    EXPECT_EQ(redBottom - redTop, 3) << alignment;
    ASSERT_GE(first, 0) << alignment;
    if (alignment == taLeftJustify) EXPECT_LT(first, 8);
    else if (alignment == taRightJustify) EXPECT_GT(last, area - 5);
    else EXPECT_NEAR((first + last) / 2, area / 2, 3);
  }
}

}  // namespace
