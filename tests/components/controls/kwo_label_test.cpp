// The label: its switches, twinkling on real timers, the accelerator and the label hint, the font's
// anti-aliasing, auto-size (in a status bar with the bar's gap), where its text is painted, the
// rotation's font rule, a validator's message, and form data.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOLabel.h"
#include "components/controls/KWOStatusBar.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <algorithm>
#include <climits>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class LabelTest : public ControlsTest {
protected:
  // Switch 0 is auto-size. It goes off before the bounds and the caption are set, so the label
  // keeps the rectangle the test asked for instead of shrinking to its text.
  TKWOLabel* place(TRect bounds, const char* caption) {
    auto* l = new TKWOLabel(form_);
    l->SetParent(form_);
    l->SetBool(0, false);
    l->SetBoundsRect(bounds);
    l->SetCaption(caption);
    return l;
  }
  // The bounding box of the dark (text) pixels of a label painted opaque white, in its coordinates.
  TRect inkBox(TKWOLabel* l) {
    // The pixels come from the form's device context, since the label paints on its parent's
    // window. Hence the label's Left and Top are added to the coordinates.
    HDC dc = GetDC(form_->Handle());
    // The box starts inside out, so the first dark pixel sets all four sides. If there is none,
    // Right stays INT_MIN, which callers test for as "no text".
    TRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < l->Height(); ++y)
      for (int x = 0; x < l->Width(); ++x) {
        const COLORREF c = GetPixel(dc, l->Left() + x, l->Top() + y);
        // The channel sum is 765 for white and 0 for black. Pure red sums to 255, so it does not
        // count as ink. GetPixel returns CLR_INVALID outside the clip region, which also sums to
        // 765 and is skipped.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) > 200) continue;
        // Right and Bottom are exclusive: ink in columns 5 to 9 gives Left 5, Right 10 and a width
        // of 5.
        box = TRect(std::min<int>(box.Left, x), std::min<int>(box.Top, y), std::max<int>(box.Right, x + 1),
                    std::max<int>(box.Bottom, y + 1));
      }
    ReleaseDC(form_->Handle(), dc);
    return box;
  }
  // inkBox finds text by darkness alone, so the label needs a light background of its own and
  // black letters. A transparent label would show whatever lies behind it.
  static void makeOpaqueWhite(TKWOLabel* l) {
    l->SetTransparent(false);
    l->SetColor(clWhite);
    l->Font()->SetColor(clBlack);
  }
};

TEST_F(LabelTest, SwitchesStoreOnlyChangesAndTakeEffect) {
  TKWOLabel* l = place(TRect(10, 10, 200, 40), "Label");
  Show();
  // Auto-size takes effect when switched on.
  EXPECT_EQ(l->Width(), 190);
  l->SetBool(0, true);
  EXPECT_LT(l->Width(), 190);
  // Back to off, because the table below expects switch 0 to start as place() left it.
  l->SetBool(0, false);

  struct Case {
    int index;
    bool start;
  };
  // The switches are addressed by index: 0 auto-size, 2 the accelerator, 3 twinkling. Each one is
  // flipped and put back, so a case leaves nothing behind for the next.
  for (const Case& k : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    EXPECT_EQ(l->GetBool(k.index), k.start) << k.index;
    l->SetBool(k.index, !k.start);
    EXPECT_EQ(l->GetBool(k.index), !k.start) << k.index;
    l->SetBool(k.index, k.start);
    EXPECT_EQ(l->GetBool(k.index), k.start) << k.index;
  }
  // The loop has just turned twinkling on and off, so a null timer here shows that switching off
  // removes it.
  EXPECT_EQ(l->TwinkleTimer(), nullptr);
  l->SetBool(3, true);
  EXPECT_NE(l->TwinkleTimer(), nullptr);
  l->SetBool(3, false);
  EXPECT_EQ(l->TwinkleTimer(), nullptr);
  EXPECT_TRUE(l->TwinklePhase());
}

TEST_F(LabelTest, TwinklePhasesAlternateWithTheirOwnLengths) {
  TKWOLabel* l = place(TRect(10, 10, 200, 40), "Blink");
  makeOpaqueWhite(l);
  // Integer 0 is the length of the visible phase and 1 that of the invisible one. They differ so
  // that the interval checks can tell which phase the timer is running.
  l->SetInteger(0, 40);
  l->SetInteger(1, 60);
  Show();
  l->SetBool(3, true);
  ASSERT_TRUE(PumpUntil([&] { return !l->TwinklePhase(); }));
  EXPECT_EQ(l->TwinkleTimer()->Interval(), 60) << "the invisible phase's length";
  // The phase flips in the timer event, but the pixels change only once the paint message has been
  // handled.
  Pump();
  EXPECT_EQ(inkBox(l).Right, INT_MIN) << "no colour for the invisible phase: no text";
  ASSERT_TRUE(PumpUntil([&] { return l->TwinklePhase(); }));
  EXPECT_EQ(l->TwinkleTimer()->Interval(), 40);

  l->SetTwinkleColor(clRed);
  // Twinkling is switched off during the invisible phase, otherwise the label would be in its
  // visible phase already and the check would prove nothing.
  ASSERT_TRUE(PumpUntil([&] { return !l->TwinklePhase(); }));
  l->SetBool(3, false);
  EXPECT_TRUE(l->TwinklePhase()) << "switched off: shown at once";
  Pump();
  // Text left in the red twinkle colour would not count as ink, so this also shows that the font's
  // own black is back.
  EXPECT_NE(inkBox(l).Right, INT_MIN);

  // Lengths stay within what the timer runs.
  const struct {
    int given, kept;
  } lengths[] = {{70000, 65535}, {0, 1}, {-5, 1}, {700, 700}};
  for (const auto& k : lengths) {
    l->SetInteger(1, k.given);
    EXPECT_EQ(l->GetInteger(1), k.kept) << k.given;
  }
}

TEST_F(LabelTest, AcceleratorFocusesTheFocusControl) {
  TKWOLabel* l = place(TRect(10, 10, 100, 30), "&Name");
  auto* edit = new TEdit(form_);
  edit->SetParent(form_);
  edit->SetBounds(10, 40, 100, 24);
  auto* other = new TEdit(form_);
  other->SetParent(form_);
  other->SetBounds(10, 70, 100, 24);
  l->SetControl(edit);
  Show();
  struct Case {
    bool showAccel, enabled;
    char key;
    bool taken;
  };
  for (const Case& k : {Case{true, true, 'n', true}, Case{true, true, 'x', false}, Case{false, true, 'n', false},
                        Case{true, false, 'n', false}}) {
    // Focus moves away before each case, so an edit focused by the first case cannot pass for a
    // later one.
    other->SetFocus();
    l->SetBool(2, k.showAccel);
    l->SetEnabled(k.enabled);
    EXPECT_EQ(l->Perform(CM_DIALOGCHAR, k.key, 0), k.taken ? 1 : 0) << k.key << k.showAccel << k.enabled;
    EXPECT_EQ(edit->Focused(), k.taken) << k.key << k.showAccel << k.enabled;
  }
  // Freeing the focus control must clear the label's pointer to it, or the next accelerator press
  // would reach a deleted edit.
  delete edit;
  EXPECT_EQ(l->FocusControl(), nullptr);
}

TEST_F(LabelTest, LabelHintIsTheTextOnlyWithoutAHintOfItsOwn) {
  TKWOLabel* l = place(TRect(10, 10, 100, 30), "Caption text");
  struct Case {
    bool option;
    const char* hint;
    const char* shown;
  };
  for (const Case& k : {Case{true, "", "Caption text"}, Case{true, "Own", "Own"}, Case{false, "", ""}}) {
    l->SetOptions(k.option ? TKWOLabelOptions{loShowLabelHint} : TKWOLabelOptions{});
    l->SetHint(k.hint);
    // The record starts with the label's own hint, and the label may replace HintStr while
    // handling the message. With the option on and an empty hint it becomes the caption; "Own"
    // stays as it is.
    THintInfo info;
    info.HintControl = l;
    info.HintStr = l->Hint();
    l->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintStr, AnsiString(k.shown)) << k.option << k.hint;
  }
}

TEST_F(LabelTest, AntialiasingSetsTheFontsQuality) {
  TKWOLabel* l = place(TRect(10, 10, 100, 30), "Smooth");
  // Reads the quality back from the GDI font itself. The handle is fetched on every call because
  // changing the font can create a new one.
  auto quality = [&] {
    LOGFONTW lf{};
    ::GetObjectW(l->Font()->Handle(), sizeof lf, &lf);
    return lf.lfQuality;
  };
  l->SetAntialised(true);
  EXPECT_EQ(quality(), ANTIALIASED_QUALITY);
  // A new font keeps the label's choice.
  l->Font()->SetSize(14);
  EXPECT_EQ(quality(), ANTIALIASED_QUALITY);
  l->SetAntialised(false);
  EXPECT_EQ(quality(), DEFAULT_QUALITY);
}

TEST_F(LabelTest, AutoSizeFitsTheTextAndTheBevel) {
  TKWOLabel* l = place(TRect(10, 10, 300, 60), "Measured");
  HDC dc = GetDC(nullptr);
  // The expected size is measured with the label's own font. The previous font is selected back
  // before the context is released.
  HGDIOBJ old = SelectObject(dc, l->Font()->Handle());
  SIZE size{};
  GetTextExtentPoint32W(dc, L"Measured", 8, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  l->SetBool(0, true);
  EXPECT_EQ(l->Width(), size.cx);
  EXPECT_EQ(l->Height(), size.cy);
  l->Bevel()->SetStyleOuter(bvRaised);
  const int extent = l->Bevel()->Extent();
  // With an extent of 0 the next two checks would pass even if the bevel were ignored. The extent
  // counts on both sides: 2 pixels would make the label 4 wider and 4 higher.
  ASSERT_GT(extent, 0);
  EXPECT_EQ(l->Width(), size.cx + 2 * extent);
  EXPECT_EQ(l->Height(), size.cy + 2 * extent);
  l->SetCaption("Measured and longer");
  EXPECT_GT(l->Width(), size.cx + 2 * extent);
}

TEST_F(LabelTest, InAStatusBarTheTextKeepsTheBarsGapAndTheSizeCountsIt) {
  TKWOLabel* alone = place(TRect(10, 10, 300, 60), "Hello");
  alone->SetBool(0, true);
  auto* bar = new TKWOStatusBar(form_);
  bar->SetParent(form_);
  // Built without place(), which would switch auto-size off; the width checks below depend on it.
  auto* l = new TKWOLabel(form_);
  l->SetParent(bar);
  l->SetLeft(0);
  l->SetCaption("Hello");
  makeOpaqueWhite(l);
  bar->SetGap(20);
  Show();
  EXPECT_EQ(l->Width(), alone->Width() + 20);
  EXPECT_EQ(l->Height(), alone->Height());
  // The text starts at the gap: the bar's window shows the label's colour there, and ink only past it.
  l->Repaint();
  HDC dc = GetDC(bar->Handle());
  // If no ink is found this stays INT_MAX and the upper bound below fails, so a blank label cannot
  // pass.
  int firstInk = INT_MAX;
  for (int y = l->Top(); y < l->Top() + l->Height(); ++y)
    for (int x = l->Left(); x < l->Left() + l->Width(); ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) <= 200) firstInk = std::min(firstInk, x - l->Left());
    }
  ReleaseDC(bar->Handle(), dc);
  EXPECT_GE(firstInk, 20);
  // The first letter may start a few pixels after its origin, so columns 20 to 23 are accepted.
  EXPECT_LT(firstInk, 24);
  // A new gap sizes the label again.
  bar->SetGap(3);
  EXPECT_EQ(l->Width(), alone->Width() + 3);
}

TEST_F(LabelTest, TextIsPlacedByItsAlignment) {
  // A label away from the parent's origin with a bevel: the text is clipped to the bevel's inside
  // in the label's own place.
  TKWOLabel* l = place(TRect(60, 50, 220, 110), "Mid");
  makeOpaqueWhite(l);
  l->Bevel()->SetStyleOuter(bvLowered);
  Show();
  struct Case {
    TKWOAlignment alignment;
    int column, row;  // -1 left or top, 0 middle, 1 right or bottom
  };
  for (const Case& k : {Case{agTopLeft, -1, -1}, Case{agCenter, 0, 0}, Case{agBottomRight, 1, 1},
                        Case{agCenterLeft, -1, 0}, Case{agTopRight, 1, -1}}) {
    l->SetAlignment(k.alignment);
    Pump();
    const TRect ink = inkBox(l);
    // Stops here when nothing was painted, because the widths of an inside-out box would overflow.
    ASSERT_NE(ink.Right, INT_MIN) << int(k.alignment);
    const int slackX = l->Width() - ink.Width(), slackY = l->Height() - ink.Height();
    const int left = ink.Left, right = l->Width() - ink.Right, top = ink.Top, bottom = l->Height() - ink.Bottom;
    // A side counts as touched when its margin is under a quarter of the free space. With 140 free
    // pixels the limit is 35: a left margin of 2 gives -1, margins of 70 and 70 give 0.
    auto side = [](int before, int after, int slack) { return before < slack / 4 ? -1 : after < slack / 4 ? 1 : 0; };
    EXPECT_EQ(side(left, right, slackX), k.column) << int(k.alignment) << " " << left << " " << right;
    EXPECT_EQ(side(top, bottom, slackY), k.row) << int(k.alignment) << " " << top << " " << bottom;
  }
}

TEST_F(LabelTest, RotationNeedsATrueTypeFont) {
  TKWOLabel* l = place(TRect(10, 10, 100, 100), "Turned");
  l->Font()->SetName("MS Sans Serif");
  ASSERT_FALSE(KWOIsTrueTypeFont(l->Font())) << "the prefix's bitmap font";
  // The order decides the outcome: turning a label that has a bitmap font swaps the font, while
  // giving a bitmap font to a turned label, as below, drops the angle.
  l->FontFX()->SetAngle(90);
  EXPECT_EQ(l->Font()->Name(), AnsiString("Arial"));
  EXPECT_EQ(l->FontFX()->Angle(), 90);
  l->Font()->SetName("MS Sans Serif");
  EXPECT_EQ(l->FontFX()->Angle(), 0) << "a font that cannot turn cancels the rotation";
}

TEST_F(LabelTest, ValidatorMessageReplacesTheCaption) {
  TKWOLabel* l = place(TRect(10, 10, 100, 30), "Before");
  void* object = nullptr;
  ASSERT_TRUE(l->GetInterface(IKWOValidatingMsgControl::IID, object));
  auto* sink = static_cast<IKWOValidatingMsgControl*>(object);
  sink->SetErrorMessage(u"Значение вне диапазона", 7);
  // Caption is an AnsiString, so the expected text goes through the same conversion. The message
  // read back from the interface stays Unicode.
  EXPECT_EQ(l->Caption(), AnsiString(UnicodeString(u"Значение вне диапазона")));
  EXPECT_EQ(sink->GetLastErrorMessage(), UnicodeString(u"Значение вне диапазона"));
}

TEST_F(LabelTest, FormDataRoundTrip) {
  const std::string text =
      "object F: TForm\r\n"
      "  object L: TKWOLabel\r\n"
      "    Left = 8\r\n    Top = 8\r\n    Width = 120\r\n    Height = 20\r\n"
      "    Alignment = agCenterLeft\r\n    AutoSize = False\r\n"
      "    Bevel.Mode = bmCustom\r\n    Bevel.StyleOuter = bvLowered\r\n"
      "    Caption = 'Channel'\r\n    Options = [loEndEllipsis]\r\n    TwinkleVisible = 300\r\n"
      "  end\r\nend\r\n";
  TForm first(nullptr);
  ReadComponentText(text, &first);
  auto* l = dynamic_cast<TKWOLabel*>(first.FindComponent("L"));
  ASSERT_NE(l, nullptr);
  EXPECT_FALSE(l->AutoSize());
  EXPECT_EQ(l->Width(), 120) << "no auto-size after loading";
  EXPECT_EQ(l->Alignment(), agCenterLeft);
  EXPECT_EQ(l->Bevel()->StyleOuter(), bvLowered);
  EXPECT_EQ(l->Options(), TKWOLabelOptions{loEndEllipsis});
  EXPECT_EQ(l->GetInteger(0), 300);
  const std::string written = WriteComponentText(&first);
  TForm second(nullptr);
  ReadComponentText(written, &second);
  // Two written texts are compared, not the text above, so the writer's own order and layout do
  // not matter.
  EXPECT_EQ(WriteComponentText(&second), written);
  // An unknown name in a set raises an error instead of being skipped.
  EXPECT_THROW(ReadComponentText("object F: TForm\r\n  object L: TKWOLabel\r\n    Options = [loBlink]\r\n  end\r\nend\r\n",
                                 &second),
               EReadError);
}

}  // namespace
