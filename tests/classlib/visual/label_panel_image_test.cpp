// TLabel, TPanel and TImage.
#include "GraphicsTestUtil.h"
#include "StdCtrlsTestUtil.h"

namespace {

// The extent of text in font, measured by the system.
TSize Extent(TFont* font, const wchar_t* text) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font->Handle());
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return TSize(r.right, r.bottom);
}

using LabelTest = ShownFormTest;

TEST_F(LabelTest, AutoSizeTakesTheTextsExtentInTheFont) {
  TLabel* label = Make<TLabel>(100, 20);
  label->Font()->SetName("Tahoma");
  label->Font()->SetHeight(-16);
  label->SetCaption(u8"Частота, кГц");
  const TSize size = Extent(label->Font(), L"\u0427\u0430\u0441\u0442\u043e\u0442\u0430, \u043a\u0413\u0446");
  EXPECT_EQ(label->Width(), size.cx);
  EXPECT_EQ(label->Height(), size.cy);
  EXPECT_GT(size.cx, 50);

  // A right-aligned label keeps its right edge; the accelerator mark takes no room.
  label->SetAlignment(taRightJustify);
  const int right = label->Left() + label->Width();
  label->SetCaption(u8"&Частота");
  EXPECT_EQ(label->Width(), Extent(label->Font(), L"\u0427\u0430\u0441\u0442\u043e\u0442\u0430").cx);
  EXPECT_EQ(label->Left() + label->Width(), right);

  // Word wrap keeps the width and grows downward.
  label->SetAlignment(taLeftJustify);
  label->SetWordWrap(true);
  label->SetWidth(40);
  label->SetCaption("one two three four");
  EXPECT_EQ(label->Width(), 40);
  EXPECT_GE(label->Height(), 3 * size.cy);

  // Without AutoSize the size stays.
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 10, 10);
  label->SetCaption("a much longer caption than before");
  EXPECT_EQ(label->Width(), 10);
}

TEST_F(LabelTest, AcceleratorFocusesTheFocusControl) {
  TEdit* edit = Make<TEdit>(100, 100);
  TLabel* label = Make<TLabel>(10, 100);
  label->SetCaption(u8"&Имя");
  label->SetFocusControl(edit);
  EXPECT_EQ(label->Perform(CM_DIALOGCHAR, L'и'), 1);
  Pump();
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(label->Perform(CM_DIALOGCHAR, L'м'), 0);
  delete edit;  // the label forgets it
  EXPECT_EQ(label->FocusControl(), nullptr);
  EXPECT_EQ(label->Perform(CM_DIALOGCHAR, L'и'), 0);
}

using PanelTest = ShownFormTest;

using SplitterTest = ShownFormTest;

// A drag of the bar by real mouse messages to its parent window, (dx, dy) from a press at its middle.
void DragSplitter(TSplitter* splitter, int dx, int dy) {
  const int x = splitter->Left() + splitter->Width() / 2;
  const int y = splitter->Top() + splitter->Height() / 2;
  const HWND window = splitter->Parent()->Handle();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx / 2, y + dy / 2));
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y + dy));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x + dx, y + dy));
}

TEST_F(SplitterTest, ADragSizesTheControlBesideItWithinItsLimits) {
  struct Case {
    TAlign align;
    int dx, dy;
    int expected;
  };
  // The form's client area is about 400 x 260; the bar is 3 pixels; MinSize 30.
  const Case cases[] = {{alLeft, 40, 0, 140}, {alLeft, -200, 0, 30},   {alRight, 40, 0, 60},
                        {alTop, 0, 25, 125},  {alBottom, 0, -20, 120}, {alLeft, 0, 0, 100}};
  for (const Case& c : cases) {
    auto* sized = Make<TPanel>(0, 0, 100, 100);
    sized->SetAlign(c.align);
    auto* splitter = Make<TSplitter>(0, 0);
    splitter->SetAlign(c.align);
    // 3 pixels thick, placed after the sized control, on its inner side.
    if (c.align == alLeft) splitter->SetBounds(200, 0, 3, 3);
    if (c.align == alTop) splitter->SetBounds(0, 200, 3, 3);
    if (c.align == alRight) splitter->SetBounds(0, 0, 3, 3);
    if (c.align == alBottom) splitter->SetBounds(0, 0, 3, 3);
    auto* rest = Make<TPanel>(0, 0, 50, 50);
    rest->SetAlign(alClient);
    Pump();
    ASSERT_EQ(splitter->FindControl(), sized) << c.align;
    EXPECT_EQ(splitter->Cursor(), c.align == alLeft || c.align == alRight ? crHSplit : crVSplit);
    int moved = 0;
    splitter->OnMoved = TNotifyEvent::FromFunction([&](TObject*) { ++moved; });
    DragSplitter(splitter, c.dx, c.dy);
    const bool across = c.align == alLeft || c.align == alRight;
    EXPECT_EQ(across ? sized->Width() : sized->Height(), c.expected) << c.align << " " << c.dx << " " << c.dy;
    EXPECT_EQ(moved, c.expected == 100 ? 0 : 1) << "once per drag that changed the size";
    delete rest;
    delete splitter;
    delete sized;
  }
  // A bar with nothing aligned beside it sizes nothing.
  auto* lone = Make<TSplitter>(0, 0);
  lone->SetAlign(alTop);
  EXPECT_EQ(lone->FindControl(), nullptr);
  DragSplitter(lone, 0, 30);
}

TEST_F(PanelTest, ChildrenAlignInsideTheBevelsAndBorder) {
  TPanel* panel = Make<TPanel>(10, 10, 200, 100);
  panel->SetBevelWidth(2);
  panel->SetBorderWidth(3);
  panel->SetBevelInner(TBevelCut::bvLowered);
  TButton* child = new TButton(form_);
  child->SetParent(panel);
  child->SetAlign(alClient);
  EXPECT_EQ(child->BoundsRect(), TRect(7, 7, 193, 93));

  // The outer bevel is raised: light at the top left, shadow at the bottom right.
  child->SetVisible(false);
  UpdateWindow(panel->Handle());
  TBitmap shot;
  MakeSurface(shot, 200, 100);
  const HDC dc = GetDC(panel->Handle());
  BitBlt(shot.Canvas()->Handle(), 0, 0, 200, 100, dc, 0, 0, SRCCOPY);
  ReleaseDC(panel->Handle(), dc);
  EXPECT_EQ(PixelAt(shot, 0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(shot, 199, 99), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(shot, 5, 5), ColorToRGB(clBtnShadow));  // the lowered inner bevel
  EXPECT_EQ(PixelAt(shot, 100, 50), ColorToRGB(clBtnFace));
}

TEST_F(PanelTest, Ctl3DMakesOneNewWindowWithTheOtherBorder) {
  auto* panel = Make<TWindowCounting<TPanel>>(10, 10);
  panel->SetBorderStyle(bsSingle);
  ExpectCtl3DChangeMakesOneWindow(panel);
}

using ImageTest = ShownFormTest;

TEST_F(ImageTest, PicturePlacement) {
  TImage* image = Make<TImage>(10, 10, 100, 50);
  MakeSurface(*image->Picture()->Bitmap(), 40, 20, clRed);
  struct Case {
    bool stretch, proportional, center;
    TRect dest;
  };
  const Case cases[] = {
      {false, false, false, TRect(0, 0, 40, 20)},  {false, false, true, TRect(30, 15, 70, 35)},
      {true, false, false, TRect(0, 0, 100, 50)},  {true, true, false, TRect(0, 0, 100, 50)},
      {true, true, true, TRect(0, 0, 100, 50)},
  };
  for (const Case& c : cases) {
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    image->SetCenter(c.center);
    EXPECT_EQ(image->DestRect(), c.dest);
  }
  image->SetBounds(10, 10, 100, 100);
  image->SetProportional(true);
  image->SetCenter(true);
  EXPECT_EQ(image->DestRect(), TRect(0, 25, 100, 75));  // fitted, proportions kept

  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 40);
  EXPECT_EQ(image->Height(), 20);

  // Drawing on the canvas of an empty image makes a bitmap of its size.
  TImage* blank = Make<TImage>(200, 10, 30, 16);
  blank->Canvas()->Pixels(0, 0);
  ASSERT_NE(blank->Picture()->Graphic(), nullptr);
  EXPECT_EQ(blank->Picture()->Width(), 30);
  blank->Picture()->SetGraphic(nullptr);
  TIcon icon;
  blank->Picture()->SetIcon(&icon);
  EXPECT_THROW(blank->Canvas(), EInvalidOperation);
}

}  // namespace
