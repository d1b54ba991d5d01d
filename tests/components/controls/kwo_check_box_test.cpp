// The check box and the radio button over their button control base: SetState and its events, the
// click cycles, the event order, ReadOnly, Space and the accelerator, a click that cannot win the
// focus, GlyphNumber, a row's box from form data greyed and repainted, auto size, the focus marks
// and their repaints, the off-screen paint of UseBitmap, an image list's strip with down cells; radio
// buttons excluding each other per parent, checks from code and by focus, and a radio button without
// a parent.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWORadioButton.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

// A window that takes the focus back whenever it loses it.
class TStubbornBox : public TTestBox {
public:
  using TTestBox::TTestBox;

protected:
  // The base handler runs first, so the loss is processed in full before the window claims the
  // focus again. Any SetFocus call on another control therefore ends with this window focused.
  void WMKillFocus(TWMKillFocus& message) override {
    TTestBox::WMKillFocus(message);
    ::SetFocus(Handle());
  }
};

class CheckBoxTest : public ControlsTest {
protected:
  // The new control belongs to form_ even when another parent is passed, so a test needs to delete
  // it only when it wants it gone early. The size is fixed at 120 by 20; tests that measure widths
  // or pixels rely on that or set their own bounds.
  template <class T>
  T* place(int left, int top, const char* caption, TWinControl* parent = nullptr) {
    auto* c = new T(form_);
    c->SetParent(parent ? parent : form_);
    c->SetBounds(left, top, 120, 20);
    c->SetCaption(caption);
    return c;
  }
  // Both messages are sent, not posted, so the box has handled the whole click, events included,
  // when this returns. Reading Handle() needs a control that can have a window, hence a parent.
  // The point (5, 5) lies inside the 120 by 20 bounds given by place.
  static void click(TWinControl* c) {
    SendMessageW(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(c->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
  // The handler keeps a reference to the log and the bare label pointer, so the log must outlive
  // the last event and the label should be a literal.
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
  // The steps run in order on one box that starts unchecked, so each expectation depends on the
  // step before. The second step sets cbChecked again and must leave the log empty; the log is
  // cleared before each step, so it shows that step alone.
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
  // Each pass builds its own box and deletes it at the end, so the second pass starts from the
  // unchecked state and no earlier box lies at the same place.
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
    // Three clicks from unchecked: with grayed allowed they go through grayed and checked and are
    // back at unchecked; without it the state just flips, so the third click ends on checked.
    const std::vector<TCheckBoxState> expected =
        grayed ? std::vector{cbGrayed, cbChecked, cbUnchecked} : std::vector{cbChecked, cbUnchecked, cbChecked};
    EXPECT_EQ(seen, expected) << grayed;
    // Each click adds two entries to the log, so the first two belong to the first click and show
    // the order within it.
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
  // The accelerator counts as handled (result 1) although ReadOnly keeps the state as it was. A
  // result of 0 would mean the box did not recognise its own letter.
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
  // The focus starts elsewhere so that the accelerator has to move it as well as toggle the box.
  other->SetFocus();
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'b'), 1);
  EXPECT_TRUE(box->Focused());
  EXPECT_EQ(box->State(), cbChecked);
  SendMessageW(box->Handle(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_EQ(clicks, 0);
  // No letter of the caption "&Box" is marked as x, so the message is reported as not handled.
  EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'x'), 0);
}

TEST_F(CheckBoxTest, AClickThatCannotWinTheFocusIsDropped) {
  auto* box = place<TKWOCheckBox>(10, 10, "Box");
  auto* stubborn = new TStubbornBox(form_);
  stubborn->SetParent(form_);
  stubborn->SetBounds(10, 60, 40, 20);
  Show();
  // From here on the click's attempt to focus the box is undone at once by the kill-focus handler.
  // The box then finds itself without the focus and must drop both the toggle and OnClick.
  stubborn->SetFocus();
  int clicks = 0;
  box->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  click(box);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(CheckBoxTest, GlyphNumberAndAllowGrayedKeepTheirOwnValues) {
  TKWOCheckBox box(nullptr);
  // Zero is raised to the lowest count, 1, and not stored as given.
  box.SetGlyphNumber(0);
  EXPECT_EQ(box.GlyphNumber(), 1);
  box.SetAllowGrayed(true);
  EXPECT_FALSE(box.GetBool(1)) << "AllowGrayed is not GlyphTransparent";
  // One value is outside the property's range and the other is no name of the enumeration; both
  // must end in EReadError. Each text gets a fresh form, so nothing left from the first failed
  // read can affect the second.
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
  // The rectangle is copied once and both pixel readings use this copy, so they cover the same
  // area and can be compared element by element.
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
  // Measured while the tracing from the form data, 2, is still in force, as the reference for the
  // narrower text after it is set to 0.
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
  // The button is pressed and released in separate messages so that the pressed state can be read
  // in between. The box is read-only at this point and must still report being pressed.
  SendMessageW(box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(pressable->fcGetPressed());
  SendMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(pressable->fcGetPressed());
}

// ---- the button control base: size, focus marks, glyph strips ----

// A check box that counts its paints.
class TCountingBox : public TKWOCheckBox {
public:
  using TKWOCheckBox::TKWOCheckBox;
  // Tests compare two readings of this count and not its absolute value, since showing and
  // focusing the window paint the box too.
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    TKWOCheckBox::Paint();
  }
};

// The pixels of a control's client area, row by row.
std::vector<COLORREF> clientPixels(TWinControl* c) {
  // The pixels come from the window itself, so the control must be visible and painted. Pixel (x,
  // y) ends up at index y * width + x, the layout that changedBox and the dotted frame check rely
  // on.
  HDC dc = GetDC(c->Handle());
  std::vector<COLORREF> pixels;
  for (int y = 0; y < c->ClientHeight(); ++y)
    for (int x = 0; x < c->ClientWidth(); ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  ReleaseDC(c->Handle(), dc);
  return pixels;
}

// The box around the pixels where after differs from before (or, with colour, where after has it).
TRect changedBox(TWinControl* c, const std::vector<COLORREF>& before, const std::vector<COLORREF>& after,
                 std::optional<COLORREF> colour = std::nullopt) {
  // The box starts inside out, so the first matching pixel sets all four sides. If no pixel
  // matches it stays that way, which no expected rectangle comes near.
  TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  const int width = c->ClientWidth();
  for (std::size_t i = 0; i < after.size(); ++i) {
    // With a colour given, the pixels of that colour count and before is not looked at; without
    // one, the pixels that changed count.
    if (colour ? after[i] != *colour : after[i] == before[i]) continue;
    const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
    // Right and bottom are exclusive, hence the + 1: a single match at (5, 2) gives the box (5, 2,
    // 6, 3), one pixel wide and high.
    box = TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1));
  }
  return box;
}

// Within a pixel on every side (a dotted frame may leave out a corner).
void expectAbout(const TRect& actual, const TRect& expected, const char* what) {
  EXPECT_NEAR(actual.Left, expected.Left, 1) << what;
  EXPECT_NEAR(actual.Top, expected.Top, 1) << what;
  EXPECT_NEAR(actual.Right, expected.Right, 1) << what;
  EXPECT_NEAR(actual.Bottom, expected.Bottom, 1) << what;
}

TEST_F(CheckBoxTest, AutoSizeFollowsTheCaptionButNotWhileLoading) {
  auto* box = place<TKWOCheckBox>(10, 10, "Box");
  Show();
  // Boolean 0 is the auto size switch. Turning it on measures the box at once, so the width can be
  // read without pumping messages.
  box->SetBool(0, true);
  const int shortWidth = box->Width();
  EXPECT_LT(shortWidth, 120);
  box->SetCaption("A much longer caption");
  const int longWidth = box->Width();
  EXPECT_GT(longWidth, shortWidth + 40);
  box->SetCaption("Box");
  EXPECT_EQ(box->Width(), shortWidth);

  // Read with its stored width: nothing is measured while the data is read; the box sizes itself
  // once it has its window.
  auto* form = new TForm(nullptr);
  // A failed ASSERT leaves the test function early; the scope exit frees the form on that path
  // too.
  const TScopeExit freeForm([&] { delete form; });
  ReadComponentText(
      "object F: TForm\r\n  object B: TKWOCheckBox\r\n    Left = 10\r\n    Top = 10\r\n"
      "    AutoSize = True\r\n    Caption = 'A much longer caption'\r\n    Width = 300\r\n"
      "    Height = 20\r\n  end\r\nend\r\n",
      form);
  auto* read = dynamic_cast<TKWOCheckBox*>(form->FindComponent("B"));
  ASSERT_NE(read, nullptr);
  // Still the stored 300: measuring during the read would have replaced it. After Show the width
  // must equal longWidth, since the caption is the same as that of the first box.
  EXPECT_EQ(read->Width(), 300);
  form->Show();
  Pump();
  EXPECT_EQ(read->Width(), longWidth);
}

TEST_F(CheckBoxTest, FocusSettingsRepaintOnlyAFocusedBox) {
  auto* box = place<TCountingBox>(10, 10, "Box");
  auto* other = place<TKWOCheckBox>(10, 60, "Other");
  Show();
  other->SetFocus();
  Pump();
  // Read after Pump, so paints still pending from Show and the focus change are already counted
  // and cannot be taken for the effect of the setters below.
  const int paints = box->Paints;
  box->SetFocusStyle(fcControl);
  box->SetFocusColor(clRed);
  box->SetUseFocusColor(true);
  Pump();
  EXPECT_EQ(box->Paints, paints);
  box->SetFocus();
  Pump();
  const int focusedPaints = box->Paints;
  // No Pump follows, so the count can rise only if the setter itself repaints the focused box
  // before it returns.
  box->SetFocusStyle(fcGlyph);
  EXPECT_GT(box->Paints, focusedPaints);
}

TEST_F(CheckBoxTest, TheFocusMarkGoesAroundTextGlyphOrControl) {
  auto* box = place<TKWOCheckBox>(10, 10, "Focus me");
  box->SetBounds(10, 10, 160, 24);
  auto* other = place<TKWOCheckBox>(10, 60, "Other");
  Show();
  struct Case {
    TKWOGlyphTextFocusStyle style;
    bool useColor;
    const char* what;
  };
  const Case cases[] = {{fcText, false, "text"},
                        {fcGlyph, false, "glyph"},
                        {fcControl, false, "control"},
                        {fcText, true, "dotted red around the text"}};
  for (const Case& c : cases) {
    box->SetFocusStyle(c.style);
    box->SetUseFocusColor(c.useColor);
    box->SetFocusColor(clRed);
    // The focus leaves the box in each round, so before shows it without a mark and the difference
    // to after is the mark alone. The style and colour are set earlier for the same reason: their
    // effect must not fall between the two readings.
    other->SetFocus();
    Pump();
    const std::vector<COLORREF> before = clientPixels(box);
    box->SetFocus();
    Pump();
    const std::vector<COLORREF> after = clientPixels(box);
    const TRect expected = c.style == fcText    ? box->TextRect()
                           : c.style == fcGlyph ? box->GlyphRect()
                                                : box->ClientRect();
    ASSERT_FALSE(expected.IsEmpty()) << c.what;
    if (!c.useColor) {
      expectAbout(changedBox(box, before, after), expected, c.what);
      continue;
    }
    expectAbout(changedBox(box, before, after, RGB(255, 0, 0)), expected, c.what);
    // Dotted: along the top edge red and background alternate.
    const int width = box->ClientWidth();
    int red = 0, gaps = 0;
    // The two corner pixels are left out, as a dotted frame may skip them. Each other pixel of the
    // top row is counted as red or as a gap; a solid line would leave gaps at 0 and fail.
    for (int x = expected.Left + 1; x < expected.Right - 1; ++x)
      (after[expected.Top * width + x] == RGB(255, 0, 0) ? red : gaps) += 1;
    EXPECT_GT(red, 2) << c.what;
    EXPECT_GT(gaps, 2) << c.what;
  }
}

// An image list's strip with GlyphNumber 2 and DownGlyph: 8 cells, unchecked and checked (each
// enabled and disabled), then the same held down; the grayed state takes the checked cells.
// A check box that notes the canvas of each painting pass.
class TCanvasNotingBox : public TKWOCheckBox {
public:
  using TKWOCheckBox::TKWOCheckBox;
  // The pointers are kept for comparison with the box's own canvas and are not to be dereferenced:
  // the canvas of an off-screen bitmap may be gone once the paint is over.
  std::vector<TCanvas*> DrawnOn;
  // Calls with paint false draw nothing that should count, so they are passed on without a note;
  // one repaint then leaves one entry.
  TRect DrawItem(TCanvas* canvas, bool paint, int flag) override {
    if (paint) DrawnOn.push_back(canvas);
    return TKWOCheckBox::DrawItem(canvas, paint, flag);
  }
};

// UseBitmap paints the box off screen and copies it in at once: the pixels of the direct path, over
// the box's colour and, transparent, over its parent's back bitmap.
TEST_F(CheckBoxTest, UseBitmapPaintsOffScreenWhatTheDirectPathPaints) {
  new TTestBackProvider(form_);
  auto* box = place<TCanvasNotingBox>(30, 20, "Buffered");
  box->SetState(cbChecked);
  box->SetColor(clYellow);
  auto* other = place<TKWOCheckBox>(10, 80, "Other");
  Show();
  // The box must not hold the focus, or a focus mark would become part of the compared pixels.
  other->SetFocus();
  Pump();
  const int right = box->ClientWidth() - 1, bottom = box->ClientHeight() - 1;
  for (const bool transparent : {false, true}) {
    box->SetTransparent(transparent);
    box->SetUseBitmap(false);
    Pump();
    box->DrawnOn.clear();
    box->Repaint();
    ASSERT_EQ(box->DrawnOn.size(), 1u) << transparent;
    EXPECT_EQ(box->DrawnOn[0], box->Canvas());
    const std::vector<COLORREF> direct = clientPixels(box);
    // The last pixel read is the lower right one. The provider is asked in the parent's
    // coordinates, so the box's position is added: with a 120 by 20 client area at (30, 20) that
    // is (149, 39).
    EXPECT_EQ(direct.back(), transparent ? ProviderPixel(box->Left() + right, box->Top() + bottom) : RGB(255, 255, 0))
        << "the background at the lower right, transparent " << transparent;

    box->SetUseBitmap(true);
    HDC dc = GetDC(box->Handle());
    RECT all{0, 0, box->ClientWidth(), box->ClientHeight()};
    // The window is filled with magenta before the buffered repaint. Without it the pixels of the
    // direct paint would still stand there, and the comparison would pass even if the bitmap were
    // never copied in.
    HBRUSH marker = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, marker);
    DeleteObject(marker);
    ReleaseDC(box->Handle(), dc);
    box->DrawnOn.clear();
    box->Repaint();
    ASSERT_EQ(box->DrawnOn.size(), 1u) << transparent;
    EXPECT_NE(box->DrawnOn[0], box->Canvas()) << "drawn on a bitmap's canvas";
    const std::vector<COLORREF> buffered = clientPixels(box);
    ASSERT_EQ(buffered.size(), direct.size());
    int different = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) different += buffered[i] != direct[i];
    EXPECT_EQ(different, 0) << "transparent " << transparent;
  }
}

TEST_F(CheckBoxTest, AnImageListStripWithTwoGlyphsAndDownCells) {
  const COLORREF colours[8] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(255, 255, 0),
                               RGB(255, 0, 255), RGB(0, 255, 255), RGB(128, 0, 0), RGB(0, 128, 0)};
  auto* images = new TImageList(form_);
  // The whole strip is one list item of 64 by 8, not eight items; the box cuts it into cells
  // itself. Two glyphs, each enabled and disabled, each up and down, make 8 cells of 8 pixels.
  images->SetSize(64, 8);
  TBitmap strip;
  strip.SetSize(64, 8);
  for (int i = 0; i < 8; ++i) {
    strip.Canvas()->Brush()->SetColor(static_cast<TColor>(colours[i]));
    strip.Canvas()->FillRect(TRect(8 * i, 0, 8 * i + 8, 8));
  }
  images->Add(&strip, nullptr);
  auto* box = place<TKWOCheckBox>(10, 10, "Strip");
  box->SetImageList(images);
  box->SetGlyphNumber(2);
  box->SetDownGlyph(true);
  auto* other = place<TKWOCheckBox>(10, 60, "Other");
  Show();
  other->SetFocus();
  Pump();
  ASSERT_EQ(box->GlyphRect().Width(), 8);
  // Repaints the box and names the cell shown by the colour at the middle of the glyph, 4 pixels
  // in on an 8 pixel cell. The eight colours differ, so the index is unambiguous; -1 means no cell
  // was recognised.
  const auto cell = [&] {
    box->Repaint();
    const TRect g = box->GlyphRect();
    HDC dc = GetDC(box->Handle());
    const COLORREF c = GetPixel(dc, g.Left + 4, g.Top + 4) & 0xFFFFFF;
    ReleaseDC(box->Handle(), dc);
    for (int i = 0; i < 8; ++i)
      if (c == colours[i]) return i;
    return -1;
  };
  struct Case {
    TCheckBoxState state;
    bool enabled;
    int cell;
  };
  const Case cases[] = {{cbUnchecked, true, 0},
                        {cbUnchecked, false, 1},
                        {cbChecked, true, 2},
                        {cbChecked, false, 3},
                        {cbGrayed, true, 2}};
  for (const Case& c : cases) {
    box->SetEnabled(c.enabled);
    box->SetState(c.state);
    EXPECT_EQ(cell(), c.cell) << c.state << " " << c.enabled;
  }
  // Held down: the down cells.
  box->SetEnabled(true);
  // Checked and enabled is cell 2; held down, the box moves on by the four up cells, 2 + 4 = 6.
  // Letting go completes the click, which unchecks the box and brings back cell 0.
  box->SetState(cbChecked);
  SendMessageW(box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(cell(), 6);
  SendMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_EQ(cell(), 0);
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
  // D, on the panel, is checked first, so the later checks of A and B on the form have the chance
  // to clear it and must not.
  elsewhere->SetChecked(true);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_EQ(clicks, 1) << "a check from code fires OnClick";
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(c->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  // B is checked already, so this changes nothing and OnClick must not fire a second time.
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
  // A read-only button takes the focus but not the check, and since B does not become checked, A
  // keeps its own.
  b->SetFocus();
  Pump();
  EXPECT_FALSE(b->Checked());
  EXPECT_TRUE(a->Checked());
  a->SetFocus();
  Pump();
  a->SetChecked(false);  // the focused one: the form forgets its active control
  EXPECT_EQ(form_->ActiveControl(), nullptr);
  // B is read-only, so focusing it leaves both buttons unchecked. The accelerator then has to move
  // the focus to A, and A's check shows that it did.
  b->SetFocus();
  EXPECT_EQ(a->Perform(CM_DIALOGCHAR, 'a'), 1);
  Pump();
  EXPECT_TRUE(a->Checked());
}

TEST_F(CheckBoxTest, ARadioButtonWithoutAParentChangesOnlyItself) {
  // With no parent there are no siblings to clear and no window to draw in; the check and its
  // OnClick must work without either.
  TKWORadioButton alone(nullptr);
  int clicks = 0;
  alone.OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
  alone.SetChecked(true);
  EXPECT_TRUE(alone.Checked());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
