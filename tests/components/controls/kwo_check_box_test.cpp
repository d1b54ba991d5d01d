// The check box and the radio button over their button control base: SetState and its events, the
// click cycles, the event order, ReadOnly, Space and the accelerator, a click that cannot win the
// focus, GlyphNumber, a row's box from form data greyed and repainted; radio buttons excluding each
// other per parent, checks from code and by focus, and a radio button without a parent.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWORadioButton.h"

namespace {

// A window that takes the focus back whenever it loses it.
class TStubbornBox : public TTestBox {
public:
  using TTestBox::TTestBox;

protected:
  void WMKillFocus(TWMKillFocus& message) override {
    TTestBox::WMKillFocus(message);
    ::SetFocus(Handle());
  }
};

class CheckBoxTest : public ControlsTest {
protected:
  template <class T>
  T* place(int left, int top, const char* caption, TWinControl* parent = nullptr) {
    auto* c = new T(form_);
    c->SetParent(parent ? parent : form_);
    c->SetBounds(left, top, 120, 20);
    c->SetCaption(caption);
    return c;
  }
  static void click(TWinControl* c) {
    SendMessageW(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(c->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
  static TNotifyEvent log(TEventLog& l, const char* what) {
    return TNotifyEvent::FromFunction([&l, what](TObject*) { l.Add(what); });
  }
};

TEST_F(CheckBoxTest, SetStateFiresOnChangeOnceAndNeverOnClick) {
  auto* box = place<TKWOCheckBox>(10, 10, "Box");
  Show();
  TEventLog events;
  box->OnChange = log(events, "change");
  box->OnClick = log(events, "click");
  struct Step {
    TCheckBoxState to;
    const char* events;
  };
  const Step steps[] = {{cbChecked, "change"}, {cbChecked, ""}, {cbGrayed, "change"}, {cbUnchecked, "change"}};
  for (const Step& s : steps) {
    events.Clear();
    box->SetState(s.to);
    EXPECT_EQ(events.Joined(), s.events) << s.to;
    EXPECT_EQ(box->State(), s.to);
  }
  EXPECT_FALSE(box->Checked());
  box->SetChecked(true);
  EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(CheckBoxTest, ClicksCycleTheStatesWithOnChangeBeforeOnClick) {
  for (bool grayed : {false, true}) {
    auto* box = place<TKWOCheckBox>(10, 10, "Box");
    box->SetAllowGrayed(grayed);
    Show();
    TEventLog events;
    box->OnChange = log(events, "change");
    box->OnClick = log(events, "click");
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
      click(box);
      seen.push_back(box->State());
    }
    const std::vector<TCheckBoxState> expected =
        grayed ? std::vector{cbGrayed, cbChecked, cbUnchecked} : std::vector{cbChecked, cbUnchecked, cbChecked};
    EXPECT_EQ(seen, expected) << grayed;
    EXPECT_EQ(events.events[0], "change");
    EXPECT_EQ(events.events[1], "click");
    delete box;
  }
}

TEST_F(CheckBoxTest, ReadOnlyIgnoresTheUserButNotSetState) {
  auto* box = place<TKWOCheckBox>(10, 10, "&Box");
  box->SetReadOnly(true);
  Show();
  int clicks = 0;
  box->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  click(box);
  EXPECT_EQ(clicks, 1) << "the click still reaches OnClick";
  box->Perform(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'b'), 1);
  EXPECT_EQ(box->State(), cbUnchecked);
  box->SetState(cbChecked);
  EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(CheckBoxTest, SpaceAndTheAcceleratorToggleWithoutOnClick) {
  auto* box = place<TKWOCheckBox>(10, 10, "&Box");
  auto* other = place<TKWOCheckBox>(10, 40, "Other");
  Show();
  int clicks = 0;
  box->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  other->SetFocus();
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'b'), 1);
  EXPECT_TRUE(box->Focused());
  EXPECT_EQ(box->State(), cbChecked);
  SendMessageW(box->Handle(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'x'), 0);
}

TEST_F(CheckBoxTest, AClickThatCannotWinTheFocusIsDropped) {
  auto* box = place<TKWOCheckBox>(10, 10, "Box");
  auto* stubborn = new TStubbornBox(form_);
  stubborn->SetParent(form_);
  stubborn->SetBounds(10, 60, 40, 20);
  Show();
  stubborn->SetFocus();
  int clicks = 0;
  box->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  click(box);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(CheckBoxTest, GlyphNumberAndAllowGrayedKeepTheirOwnValues) {
  TKWOCheckBox box(nullptr);
  box.SetGlyphNumber(0);
  EXPECT_EQ(box.GlyphNumber(), 1);
  box.SetAllowGrayed(true);
  EXPECT_FALSE(box.GetBool(1)) << "AllowGrayed is not GlyphTransparent";
  for (const char* bad : {"GlyphNumber = 300", "State = cbHalf"}) {
    TForm form(nullptr);
    EXPECT_THROW(
        ReadComponentText(
            std::string("object F: TForm\r\n  object B: TKWOCheckBox\r\n    ") + bad + "\r\n  end\r\nend\r\n", &form),
        EReadError)
        << bad;
  }
}

TEST_F(CheckBoxTest, ARowsBoxFromFormDataGreysAndRepaints) {
  ReadComponentText(
      "object F: TForm\r\n  object ChannelNumberKWOCheckBox: TKWOCheckBox\r\n    Left = 10\r\n"
      "    Top = 10\r\n    Width = 120\r\n    Height = 20\r\n    Caption = 'Channel 01'\r\n"
      "    GlyphFlat = True\r\n    GlyphSize = 15\r\n    Alignment.AlignText2Glyph = taLeft\r\n"
      "    Alignment.Alignment = agCenterLeft\r\n    Alignment.Spacing = 4\r\n"
      "    Font3D.Tracing = 2\r\n  end\r\nend\r\n",
      form_);
  auto* box = dynamic_cast<TKWOCheckBox*>(form_->FindComponent("ChannelNumberKWOCheckBox"));
  ASSERT_NE(box, nullptr);
  Show();
  Pump();
  EXPECT_EQ(box->GlyphSize(), 15);
  EXPECT_GT(box->GlyphRect().Left, box->TextRect().Left) << "the text stands left of the box";
  EXPECT_EQ(box->GlyphRect().Width(), 15);
  const TRect glyph = box->GlyphRect();
  const auto boxPixels = [&] {
    std::vector<COLORREF> pixels;
    for (int y = glyph.Top; y < glyph.Bottom; ++y)
      for (int x = glyph.Left; x < glyph.Right; ++x) pixels.push_back(WindowPixel(box, x, y));
    return pixels;
  };
  const std::vector<COLORREF> unchecked = boxPixels();
  box->SetState(cbGrayed);  // drawn at once, without a paint message
  EXPECT_NE(boxPixels(), unchecked);
  const TRect text = box->TextRect();
  box->Font3D()->SetTracing(0);
  Pump();
  EXPECT_LT(box->TextRect().Width(), text.Width()) << "repainted without the tracing";
}

TEST_F(CheckBoxTest, TheFaceControllerLearnsReadOnlyAndPressed) {
  auto* box = place<TKWOCheckBox>(10, 10, "Box");
  Show();
  IKWOFaceControllerEditable* editable = nullptr;
  IKWOFaceControllerPressable* pressable = nullptr;
  ASSERT_TRUE(KWOSupports(box, editable));
  ASSERT_TRUE(KWOSupports(box, pressable));
  box->SetReadOnly(true);
  EXPECT_TRUE(editable->fcGetReadOnly());
  EXPECT_FALSE(editable->fcGetModified());
  SendMessageW(box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(pressable->fcGetPressed());
  SendMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(pressable->fcGetPressed());
}

// ---- radio buttons ----

TEST_F(CheckBoxTest, RadioButtonsExcludeEachOtherPerParent) {
  auto* panel = new TKWOCustomPanel(form_);
  panel->SetParent(form_);
  panel->SetBounds(150, 10, 200, 100);
  auto* a = place<TKWORadioButton>(10, 10, "A");
  auto* b = place<TKWORadioButton>(10, 40, "B");
  auto* c = place<TKWORadioButton>(10, 70, "C");
  auto* elsewhere = place<TKWORadioButton>(10, 10, "D", panel);
  Show();
  int clicks = 0;
  b->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  elsewhere->SetChecked(true);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_EQ(clicks, 1) << "a check from code fires OnClick";
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(c->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  b->SetChecked(true);
  EXPECT_EQ(clicks, 1);
}

TEST_F(CheckBoxTest, RadioButtonFocusChecksItUnlessReadOnly) {
  auto* a = place<TKWORadioButton>(10, 10, "&A");
  auto* b = place<TKWORadioButton>(10, 40, "B");
  Show();
  a->SetFocus();
  Pump();
  EXPECT_TRUE(a->Checked());
  b->SetReadOnly(true);
  b->SetFocus();
  Pump();
  EXPECT_FALSE(b->Checked());
  EXPECT_TRUE(a->Checked());
  a->SetFocus();
  Pump();
  a->SetChecked(false);  // the focused one: the form forgets its active control
  EXPECT_EQ(form_->ActiveControl(), nullptr);
  b->SetFocus();
  EXPECT_EQ(a->Perform(CM_DIALOGCHAR, 'a'), 1);
  Pump();
  EXPECT_TRUE(a->Checked());
}

TEST_F(CheckBoxTest, ARadioButtonWithoutAParentChangesOnlyItself) {
  TKWORadioButton alone(nullptr);
  int clicks = 0;
  alone.OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  alone.SetChecked(true);
  EXPECT_TRUE(alone.Checked());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
