// The gutter's window side under Wine: its defaults and the shared bookmark icons from the memo's
// bitmap resource (white transparent).
#include "components/memo/QuendaGutterU.h"

#include "classlib/core/WinApi.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

#include <gtest/gtest.h>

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

}  // namespace
