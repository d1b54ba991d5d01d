// The group box: defaults, the caption's height and the children's area, the "Arial" rule for
// turned captions, the frame kept off the caption's text, the accelerator, the caption following
// the parent's font, and the caption's tracing switched off as the main window does.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOGroupBox.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/runtime/KWOUtilsWindows.h"

namespace {

// Counts paints on top of the real group box and serves as the box in each test of the fixture.
// place creates it at its default size of 185 x 105, which the expected rectangles rely on, and
// fill adds a child aligned to the client area, whose bounds then reveal the area left for
// children. Layout, font and focus are read through properties, while the frame is checked by
// reading pixels from the window, so those tests call Show first.
class TCountingGroupBox : public TKWOGroupBox {
public:
  explicit TCountingGroupBox(TComponent* owner) : TKWOGroupBox(owner) {}
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    TKWOGroupBox::Paint();
  }
};

class GroupBoxTest : public ControlsTest {
protected:
  TCountingGroupBox* place(const char* caption) {
    auto* g = new TCountingGroupBox(form_);
    g->SetParent(form_);
    g->SetLeft(10);
    g->SetTop(10);
    g->SetCaption(caption);
    return g;
  }
  // A child aligned to the whole client area shows what the children get.
  static TPanel* fill(TKWOGroupBox* g) {
    auto* p = new TPanel(g);
    p->SetParent(g);
    p->SetAlign(alClient);
    return p;
  }
};

TEST_F(GroupBoxTest, DefaultsAndTheChildrensAreaOnEachSide) {
  TCountingGroupBox* g = place("Group");
  EXPECT_EQ(g->Width(), 185);
  EXPECT_EQ(g->Height(), 105);
  EXPECT_EQ(g->CaptionOffset(), 8);
  EXPECT_EQ(g->Bevel()->Mode(), bmWindows);
  EXPECT_TRUE(g->ParentColor());
  EXPECT_TRUE(g->ControlStyle().Contains(csAcceptsControls));
  Show();
  const int h = g->GetCaptionHeight();
  EXPECT_EQ(h, KWOGet3DTextHeight(g->CaptionFx(), g->CaptionFont()));
  ASSERT_GT(h, 0);
  const int e = g->BevelExt();
  EXPECT_EQ(e, 2) << "bmWindows keeps its width inside: the window has no border";
  EXPECT_EQ(GetWindowLongW(g->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  TPanel* child = fill(g);
  // A turned caption measures in its own font ("Arial"), so each side takes the height it has.
  for (TKWOGroupCaptionAlign align : {gcaTopLeft, gcaLeftCenter, gcaBottomRight, gcaRightTop}) {
    // The alignment is set before the height is read, because turning the caption can replace its
    // font and so change the height used in the rectangle.
    g->SetAlignment(align);
    const int c = g->GetCaptionHeight();
    // Each side loses the bevel width e, and the caption's side loses c as well. With e = 2 and c
    // = 13, gcaTopLeft would give (2, 15, 183, 103).
    const TRect expected = align == gcaTopLeft       ? TRect(e, e + c, 185 - e, 105 - e)
                           : align == gcaLeftCenter  ? TRect(e + c, e, 185 - e, 105 - e)
                           : align == gcaBottomRight ? TRect(e, e, 185 - e, 105 - e - c)
                                                     : TRect(e, e, 185 - e - c, 105 - e);
    EXPECT_EQ(child->BoundsRect(), expected) << int(align);
  }
  // A blank caption draws no caption but keeps the band.
  g->SetAlignment(gcaTopLeft);
  g->SetCaption("   ");
  EXPECT_EQ(child->Top(), e + g->GetCaptionHeight());
}

TEST_F(GroupBoxTest, ATurnedCaptionNeedsATrueTypeFont) {
  TCountingGroupBox* g = place("Side");
  g->CaptionFont()->SetName("MS Sans Serif");
  // Without a bitmap font at the start the later change to Arial would prove nothing, so the test
  // stops here if the font is already TrueType.
  ASSERT_FALSE(KWOIsTrueTypeFont(g->CaptionFont())) << "the prefix's bitmap font";
  g->SetAlignment(gcaTopCenter);
  EXPECT_EQ(g->CaptionFont()->Name(), AnsiString("MS Sans Serif")) << "unturned: kept";
  // The replacement happens on the change of alignment, when the angle becomes 90; the font was
  // kept while the caption lay flat.
  g->SetAlignment(gcaLeftBottom);
  EXPECT_EQ(g->CaptionFx()->Angle(), 90);
  EXPECT_EQ(g->CaptionFont()->Name(), AnsiString("Arial"));
  g->SetAlignment(gcaRightCenter);
  EXPECT_EQ(g->CaptionFx()->Angle(), 270);
}

TEST_F(GroupBoxTest, TheFrameNeverCrossesTheCaption) {
  TCountingGroupBox* g = place("Caption text");
  Show();
  for (TKWOGroupCaptionAlign align : {gcaTopLeft, gcaTopRight, gcaBottomCenter}) {
    g->SetAlignment(align);
    // Painted before the text rectangle is read and before pixels are taken, so both belong to the
    // new alignment.
    g->Repaint();
    const TRect text = g->CaptionTextRect();
    ASSERT_FALSE(text.IsEmpty()) << int(align);
    const TRect frame = g->CaptionLayout().Frame;
    // The inset frame's outer line: shadow-coloured beside the caption, never inside its text.
    const int y = align == gcaBottomCenter ? frame.Bottom - 2 : frame.Top;
    HDC dc = GetDC(g->Handle());
    int inside = 0, beside = 0;
    // Two pixels are left out at either end to keep the frame's vertical sides out of the count.
    for (int x = 2; x < g->Width() - 2; ++x) {
      // The mask keeps the three colour bytes. The result is added below as 0 or 1.
      const bool shadow = (GetPixel(dc, x, y) & 0xFFFFFF) == kShadow;
      if (x >= text.Left && x < text.Right) inside += shadow;
      else beside += shadow;
    }
    ReleaseDC(g->Handle(), dc);
    EXPECT_EQ(inside, 0) << int(align);
    // Guards the check above: a frame that was not drawn at all would also have no shadow inside
    // the text.
    EXPECT_GT(beside, 20) << int(align);
  }
  // Without a caption the frame closes.
  g->SetCaption("");
  g->SetAlignment(gcaTopLeft);
  g->Repaint();
  EXPECT_TRUE(g->CaptionTextRect().IsEmpty());
  // With no caption the frame's top line moves up to row 0 and runs on through the middle, where
  // the text used to interrupt it.
  EXPECT_EQ(WindowPixel(g, g->Width() / 2, 0), kShadow);
}

TEST_F(GroupBoxTest, TheAcceleratorFocusesTheFirstChild) {
  TCountingGroupBox* g = place("&Group");
  auto* first = new TEdit(g);
  first->SetParent(g);
  first->SetBounds(10, 20, 80, 22);
  auto* second = new TEdit(g);
  second->SetParent(g);
  second->SetBounds(10, 50, 80, 22);
  auto* outside = new TEdit(form_);
  outside->SetParent(form_);
  outside->SetBounds(220, 10, 80, 22);
  Show();
  // Focus starts outside the box, so that a move to the first child can be seen.
  outside->SetFocus();
  // An unmatched letter returns 0 and leaves the focus alone; 'g' matches "&Group" regardless of
  // case and returns 1.
  EXPECT_EQ(g->Perform(CM_DIALOGCHAR, 'x', 0), 0);
  EXPECT_TRUE(outside->Focused());
  EXPECT_EQ(g->Perform(CM_DIALOGCHAR, 'g', 0), 1);
  EXPECT_TRUE(first->Focused());
}

TEST_F(GroupBoxTest, TheCaptionFollowsTheParentsFontUntilGivenItsOwn) {
  TCountingGroupBox* g = place("Group");
  auto* child = fill(g);
  Show();
  const int before = g->GetCaptionHeight();
  form_->Font()->SetSize(16);
  EXPECT_TRUE(g->CaptionParentFont());
  EXPECT_EQ(g->CaptionFont()->Size(), 16);
  EXPECT_GT(g->GetCaptionHeight(), before) << "the height follows the font";
  EXPECT_EQ(child->Top(), g->BevelExt() + g->GetCaptionHeight()) << "and the children's area too";

  // Giving the caption font a size of its own ends the link to the parent, so the form's later
  // change to 20 does not arrive.
  g->CaptionFont()->SetSize(8);
  EXPECT_FALSE(g->CaptionParentFont());
  form_->Font()->SetSize(20);
  EXPECT_EQ(g->CaptionFont()->Size(), 8);
  // Linking again takes the parent's present size, 20, and not the 16 it had when the link was
  // broken.
  g->SetCaptionParentFont(true);
  EXPECT_EQ(g->CaptionFont()->Size(), 20);
}

TEST_F(GroupBoxTest, SwitchingTheCaptionsTracingOffRepaints) {
  TCountingGroupBox* g = place("Traced");
  g->CaptionFont3D()->SetTracing(3);
  Show();
  EXPECT_EQ(g->CaptionFx()->Tracing(), 3);
  // Read after Show, so that the first paint is not mistaken for the repaint.
  const int paints = g->Paints;
  g->CaptionFont3D()->SetTracing(0);
  EXPECT_EQ(g->CaptionFx()->Tracing(), 0);
  // Invalidation only queues the painting; the messages must be handled before the count can rise.
  Pump();
  EXPECT_GT(g->Paints, paints);
}

}  // namespace
