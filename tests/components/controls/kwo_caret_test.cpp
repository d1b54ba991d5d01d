// The caret: CanEnable, the system-wide blink time kept and given back across two carets and their
// destruction, the thread's caret left to the edit that holds it, positions only while focused,
// the stored words and Assign.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "components/controls/KWOCaret.h"

namespace {

class TCaretHost : public TKWOCustomControl {
public:
  explicit TCaretHost(TComponent* owner) : TKWOCustomControl(owner) { SetTabStop(true); }
};

HWND CaretWindow() {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetCurrentThreadId(), &info) ? info.hwndCaret : nullptr;
}

class CaretTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    blink_ = GetCaretBlinkTime();
    a_ = host(10);
    b_ = host(60);
    Show();
  }
  void TearDown() override {
    SetCaretBlinkTime(blink_);  // the test's own change, whatever happened
    ControlsTest::TearDown();
  }
  TCaretHost* host(int top) {
    auto* h = new TCaretHost(form_);
    h->SetParent(form_);
    h->SetBounds(10, top, 100, 40);
    return h;
  }
  unsigned blink_ = 0;
  TCaretHost* a_ = nullptr;
  TCaretHost* b_ = nullptr;
};

TEST_F(CaretTest, CaretThatCannotBeEnabledShowsNothing) {
  TKWOCaret caret(a_);
  caret.SetCanEnable(false);
  caret.SetBlinkRate(static_cast<std::uint16_t>(blink_ + 30));
  a_->SetFocus();
  caret.Enable();
  EXPECT_FALSE(caret.Shown());
  EXPECT_FALSE(caret.Created());
  EXPECT_EQ(CaretWindow(), nullptr);
  EXPECT_EQ(GetCaretBlinkTime(), blink_);
}

TEST_F(CaretTest, TwoCaretsAndTheirDestructionLeaveTheBlinkTimeAsItWas) {
  const unsigned original = blink_;
  // Edit B has the focus and its caret blinks at 300.
  auto second = std::make_unique<TKWOCaret>(b_);
  second->SetBlinkRate(300);
  b_->SetFocus();
  second->BuildCaret();
  second->Enable();
  EXPECT_EQ(GetCaretBlinkTime(), 300u);
  // The focus goes to A, whose caret blinks at 530: B's gives the time back, A's takes it.
  a_->SetFocus();
  second->DestroyCaret();
  EXPECT_EQ(GetCaretBlinkTime(), original);
  auto first = std::make_unique<TKWOCaret>(a_);
  first->SetBlinkRate(530);
  first->BuildCaret();
  first->Enable();
  EXPECT_EQ(CaretWindow(), a_->Handle());
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  // A caret made while A's blinks at 530 gives back the system's time, not 530.
  auto third = std::make_unique<TKWOCaret>(b_);
  EXPECT_EQ(TKWOCaret::SystemBlinkTime(), original);
  // Freeing B's caret while A has the focus leaves A's caret alone.
  second.reset();
  EXPECT_EQ(CaretWindow(), a_->Handle());
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  // The focus goes back to B, whose new caret came to be while A's blinked.
  b_->SetFocus();
  first->DestroyCaret();
  EXPECT_EQ(GetCaretBlinkTime(), original);
  third->SetBlinkRate(300);
  third->BuildCaret();
  third->Enable();
  EXPECT_EQ(CaretWindow(), b_->Handle());
  third->DestroyCaret();
  EXPECT_EQ(GetCaretBlinkTime(), original);
  EXPECT_EQ(CaretWindow(), nullptr);
  // Destruction after a Disable gives back nothing twice.
  first->Enable();
  first->Disable();
  first.reset();
  third.reset();
  EXPECT_EQ(GetCaretBlinkTime(), original);
}

TEST_F(CaretTest, TiledAndStretchedCaretsAreBuiltFromTheBitmapAndLeaveIt) {
  // A 2 x 2 bitmap: red, green above blue, white.
  TKWOCaret caret(a_);
  TBitmap source;
  source.SetPixelFormat(pf24bit);
  source.SetSize(2, 2);
  source.Canvas()->SetPixels(0, 0, clRed);
  source.Canvas()->SetPixels(1, 0, clLime);
  source.Canvas()->SetPixels(0, 1, clBlue);
  source.Canvas()->SetPixels(1, 1, clWhite);
  caret.SetBitmap(&source);
  caret.SetStyle(csBitmap);
  caret.SetWord(0, 4);
  caret.SetWord(1, 6);
  a_->SetFocus();
  struct Case {
    TKWOCaretBitmap mode;
    TPoint probe;
    TColor expected;
  };
  // Tiled, (2, 2) repeats (0, 0); stretched, (3, 5) lies in the white quarter.
  for (const Case& k : {Case{cbTile, TPoint(2, 2), clRed}, Case{cbTile, TPoint(3, 2), clLime},
                        Case{cbStretch, TPoint(3, 5), clWhite}, Case{cbStretch, TPoint(0, 5), clBlue}}) {
    caret.SetCaretBmpMode(k.mode);
    caret.BuildCaret();
    ASSERT_TRUE(caret.WorkBitmap());
    EXPECT_EQ(caret.WorkBitmap()->Width(), 4);
    EXPECT_EQ(caret.WorkBitmap()->Height(), 6);
    EXPECT_EQ(caret.WorkBitmap()->Canvas()->Pixels(k.probe.x, k.probe.y), k.expected) << k.mode;
    EXPECT_EQ(CaretWindow(), a_->Handle());
    // The caret's own bitmap is left as it was.
    EXPECT_EQ(caret.Bitmap()->Width(), 2);
    EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(1, 1), clWhite);
  }
  caret.DestroyCaret();
}

TEST_F(CaretTest, PositionsFollowOnlyWhileTheOwnerIsFocused) {
  TKWOCaret caret(a_);
  a_->SetFocus();
  caret.BuildCaret();
  caret.Enable();
  caret.SetCaretPos(5, 7);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 7);
  b_->SetFocus();
  caret.SetCaretPos(9, 9);
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 5);
  caret.DestroyCaret();
}

TEST_F(CaretTest, WordsAreStoredByIndexAndAssignCopiesFourValues) {
  TKWOCaret caret(a_);
  EXPECT_EQ(caret.Width(), 2);
  EXPECT_EQ(caret.Height(), 10);
  EXPECT_EQ(caret.Style(), csDefault);
  EXPECT_EQ(caret.CaretBmpMode(), cbBmpSize);
  EXPECT_TRUE(caret.CanEnable());
  for (int i = 0; i < 5; ++i) caret.SetWord(i, static_cast<std::uint16_t>(10 + i));
  EXPECT_EQ(caret.Width(), 10);
  EXPECT_EQ(caret.Height(), 11);
  EXPECT_EQ(caret.GetWord(2), 12);
  EXPECT_EQ(caret.GetWord(3), 13);
  EXPECT_EQ(caret.TextHeight(), 14);
  EXPECT_FALSE(caret.Created()) << "storing builds nothing";

  TKWOCaret other(b_);
  other.SetBlinkRate(530);
  other.SetStyle(csUnder);
  other.SetCanEnable(false);
  other.SetWord(2, 99);
  caret.Assign(&other);
  EXPECT_EQ(caret.BlinkRate(), 530);
  EXPECT_EQ(caret.Style(), csUnder);
  EXPECT_EQ(caret.Width(), 2);
  EXPECT_EQ(caret.Height(), 10);
  EXPECT_TRUE(caret.CanEnable());
  EXPECT_EQ(caret.GetWord(2), 12);
  caret.Assign(&caret);
  caret.Assign(nullptr);
  EXPECT_EQ(caret.BlinkRate(), 530);
}

// With an image list the bitmap is the list's item, and follows the indexes and the list's changes;
// a freed list leaves the caret without one.
TEST_F(CaretTest, BitmapComesFromTheImageListAndFollowsIt) {
  auto image = [](TColor colour) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(8, 8);
    b->Canvas()->Brush()->SetColor(colour);
    b->Canvas()->FillRect(TRect(0, 0, 8, 8));
    return b;
  };
  auto* list = new TCustomImageList(form_, 8, 8);
  list->Add(image(clRed).get(), nullptr);
  list->Add(image(clBlue).get(), nullptr);
  TKWOCaret caret(a_);
  caret.SetStyle(csBitmap);
  caret.SetImageList(list);
  EXPECT_EQ(caret.ImageList(), list);
  ASSERT_EQ(caret.Bitmap()->Width(), 8);
  EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(4, 4), clRed);
  caret.SetWord(2, 1);
  EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(4, 4), clBlue);
  list->Replace(1, image(clLime).get(), nullptr);
  EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(4, 4), clLime) << "the list's change reaches the caret";
  caret.SetWord(2, 7);
  EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(4, 4), clLime) << "no such item: the bitmap stays";
  a_->SetFocus();
  caret.SetWord(2, 0);
  caret.BuildCaret();
  EXPECT_EQ(CaretWindow(), a_->Handle());
  caret.DestroyCaret();
  delete list;
  EXPECT_EQ(caret.ImageList(), nullptr);
  caret.SetWord(2, 1);
  EXPECT_EQ(caret.Bitmap()->Canvas()->Pixels(4, 4), clRed) << "the copy outlives the list";
}

}  // namespace
