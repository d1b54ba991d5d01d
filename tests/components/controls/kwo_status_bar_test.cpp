// The status bar: presses and the owner-drawn panels against the painted rectangles, the old style,
// the grip over panels and simple text, one changed panel painted alone, a disabled bar's grey texts,
// the bar's own bevel under a face controller, the validator's message and its bounds, and the panel
// controls' ids ("BarPanelId") through new panels, removals and form data.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "components/controls/KWOStatusBar.h"
#include "components/graphics/KWOCFCSettingObject.h"
#include "components/graphics/KWOFaceController.h"

#include <string>

namespace {

class StatusBarTest : public ControlsTest {
protected:
  TKWOStatusBar* place(std::initializer_list<int> sizes) {
    auto* bar = new TKWOStatusBar(form_);
    bar->SetParent(form_);
    for (const int size : sizes) bar->Panels()->Add()->SetInteger(0, size);
    return bar;
  }
  static void press(TWinControl* c, int x, int y) {
    SendMessageW(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(c->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
};

TEST_F(StatusBarTest, PressesAndOwnerDrawnPanelsUseThePaintedRectangles) {
  TKWOStatusBar* bar = place({50, 30, 40});
  bar->SetBoolean(1, false);
  bar->Panels()->Items(1)->SetStyle(spOwnerDraw);
  TEventLog log;
  bar->OnPanelClick = TKWOOnPanelClick::FromFunction([&log](TObject*, int i) { log.Add("click " + std::to_string(i)); });
  TRect drawn;
  bar->OnDrawPanel = TKWOOwnerDrawPanel::FromFunction([&](TObject*, int i, TCanvas*, const TRect& r) {
    log.Add("draw " + std::to_string(i));
    drawn = r;
  });
  Show();
  ASSERT_EQ(bar->Align(), alBottom);
  ASSERT_EQ(bar->Width(), form_->ClientWidth());
  ASSERT_EQ(bar->Top() + bar->Height(), form_->ClientHeight());
  const TRect area = bar->PanelArea();
  const std::vector<TRect> rects = bar->PanelRects();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].Left, area.Left + 3);
  EXPECT_EQ(rects[2].Right, area.Right);  // the last reaches the right end
  EXPECT_NE(log.Joined().find("draw 1"), std::string::npos);
  EXPECT_EQ(drawn, bar->Panels()->Items(1)->Bevel()->ClientRect(rects[1]));

  // The edges of each panel, a gap, the stretched last panel and the grip's corner.
  const int y = area.Top + area.Height() / 2;
  struct Case {
    int x;
    const char* seen;
  };
  const Case cases[] = {
      {rects[0].Left, "click 0"},       {rects[0].Right - 1, "click 0"}, {rects[0].Right, nullptr},
      {rects[1].Left, "click 1"},       {rects[2].Left - 1, nullptr},    {rects[2].Left, "click 2"},
      {rects[2].Right - 20, "click 2"}, {area.Left, nullptr},
  };
  for (const Case& c : cases) {
    log.Clear();
    press(bar, c.x, y);
    EXPECT_EQ(log.Joined(), c.seen ? std::string(c.seen) : std::string()) << "x = " << c.x;
  }

  // The old style reports no press.
  bar->SetBoolean(1, true);
  log.Clear();
  press(bar, rects[0].Left + 5, y);
  EXPECT_EQ(log.Joined(), "");
}

TEST_F(StatusBarTest, ErrorMessagesGoToTheSimpleTextOrAnExistingMessagePanel) {
  TKWOStatusBar* bar = place({50, 50});
  IKWOValidatingMsgControl* target = nullptr;
  ASSERT_TRUE(KWOSupports(bar, target));
  struct Case {
    bool simple;
    int panel;
    const char* shown;  // where the message lands: "simple", "0", "1" or none
  };
  const Case cases[] = {{true, 5, "simple"}, {false, 0, "0"}, {false, 1, "1"}, {false, 2, nullptr}, {false, -1, nullptr}};
  for (const Case& c : cases) {
    bar->SetSimpleText("");
    bar->Panels()->Items(0)->SetText("");
    bar->Panels()->Items(1)->SetText("");
    bar->SetBoolean(0, c.simple);
    bar->SetMessagePanel(c.panel);
    target->SetErrorMessage(u"Value too high", 2);
    const std::string shown = !bar->SimpleText().IsEmpty()                  ? "simple"
                              : !bar->Panels()->Items(0)->Text().IsEmpty() ? "0"
                              : !bar->Panels()->Items(1)->Text().IsEmpty() ? "1"
                                                                            : "";
    EXPECT_EQ(shown, c.shown ? c.shown : "") << "panel " << c.panel;
    EXPECT_EQ(target->GetLastErrorMessage(), c.shown ? UnicodeString(u"Value too high") : UnicodeString())
        << "panel " << c.panel;
  }
}

TEST_F(StatusBarTest, PanelIdsStayUniqueAndRoundTripThroughFormData) {
  TKWOStatusBar* bar = place({40, 40, 40});
  bar->SetName("Bar");
  for (int i = 0; i < 3; ++i) bar->Panels()->Items(i)->SetStyle(spPanel);
  EXPECT_EQ(bar->Panels()->Items(2)->PanelId(), 3);
  // Leaving spPanel frees the control; a control freed elsewhere turns its item back to text.
  bar->Panels()->Items(0)->SetStyle(spText);
  delete bar->Panels()->Items(1)->PanelControl();
  EXPECT_EQ(bar->Panels()->Items(1)->Style(), spText);
  EXPECT_EQ(bar->ControlCount(), 1);
  // One control left (id 3): a new one is 4, not the count of controls + 1 = 2 ... or 3 again.
  bar->Panels()->Add()->SetStyle(spPanel);
  EXPECT_EQ(bar->Panels()->Items(3)->PanelId(), 4);
  for (int i = 0; i < bar->ControlCount(); ++i) bar->Controls(i)->SetName("P" + IntToStr(i));

  const std::string written = WriteComponentText(form_);
  EXPECT_NE(written.find("BarPanelId = 4"), std::string::npos) << written;
  auto* again = new TForm(nullptr);
  const TScopeExit freeAgain([&] { delete again; });
  ReadComponentText(written, again);
  auto* read = dynamic_cast<TKWOStatusBar*>(again->FindComponent("Bar"));
  ASSERT_NE(read, nullptr);
  for (int i : {2, 3}) {
    TKWOStatusPanel* item = read->Panels()->Items(i);
    ASSERT_NE(item->PanelControl(), nullptr) << i;
    EXPECT_EQ(item->PanelControl()->PanelId(), item->PanelId());
    EXPECT_EQ(item->PanelControl()->Parent(), read);
  }
  EXPECT_EQ(WriteComponentText(again), written);

  // Stored ids are kept as they stand, and a new id goes above them.
  const char* stored = "object F: TForm\r\n"
                       "  object B: TKWOStatusBar\r\n"
                       "    Panels = <\r\n"
                       "      item\r\n        Style = spPanel\r\n        BarPanelId = 7\r\n      end\r\n"
                       "      item\r\n        Style = spPanel\r\n        BarPanelId = 5\r\n      end>\r\n"
                       "    object A: TKWOStatusCustomPanel\r\n      BarPanelId = 5\r\n    end\r\n"
                       "  end\r\n"
                       "end\r\n";
  auto* third = new TForm(nullptr);
  const TScopeExit freeThird([&] { delete third; });
  ReadComponentText(stored, third);
  auto* b = dynamic_cast<TKWOStatusBar*>(third->FindComponent("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Panels()->Items(0)->PanelId(), 7);
  EXPECT_EQ(b->Panels()->Items(1)->PanelControl(), third->FindComponent("A"));
  b->Panels()->Add()->SetStyle(spPanel);
  EXPECT_EQ(b->Panels()->Items(2)->PanelId(), 8);
}

// The shadow-coloured pixels of the 13 x 13 square at the lower right of the bar's client area.
int gripShadowPixels(TKWOStatusBar* bar) {
  HDC dc = GetDC(bar->Handle());
  int count = 0;
  const TRect client = bar->ClientRect();
  for (int y = client.Bottom - 13; y < client.Bottom; ++y)
    for (int x = client.Right - 13; x < client.Right; ++x)
      if ((GetPixel(dc, x, y) & 0xFFFFFF) == kShadow) ++count;
  ReleaseDC(bar->Handle(), dc);
  return count;
}

TEST_F(StatusBarTest, TheGripIsDrawnOverPanelsAndSimpleTextButNotOnAMaximisedForm) {
  struct Case {
    bool simple;
    bool maximised;
    int shadow;  // the grip's three ridges of a shadow line 2 pixels wide, or none
  };
  const Case cases[] = {{false, false, 54}, {true, false, 54}, {true, true, 0}};
  for (const Case& c : cases) {
    TKWOStatusBar* bar = place({});
    const TScopeExit freeBar([&] { delete bar; });
    bar->SetBoolean(1, false);
    bar->SetBoolean(0, c.simple);
    bar->SetSimpleText("Ready");
    form_->SetWindowState(c.maximised ? wsMaximized : wsNormal);
    Show();
    bar->Repaint();
    EXPECT_EQ(gripShadowPixels(bar), c.shadow) << "simple " << c.simple << " maximised " << c.maximised;
  }
}

// The pixels of one colour in a rectangle of a window's client area.
int countColour(TWinControl* c, const TRect& r, COLORREF colour) {
  HDC dc = GetDC(c->Handle());
  int count = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) count += (GetPixel(dc, x, y) & 0xFFFFFF) == colour;
  ReleaseDC(c->Handle(), dc);
  return count;
}

// A changed panel is painted again alone (UpdatePanel); a change of the last one, which may reach to
// the grip, repaints the whole bar.
TEST_F(StatusBarTest, AChangedPanelIsPaintedAloneUnlessItIsTheLast) {
  TKWOStatusBar* bar = place({60, 60, 60});
  bar->SetBoolean(1, false);
  Show();
  bar->Repaint();
  const std::vector<TRect> rects = bar->PanelRects();
  ASSERT_EQ(rects.size(), 3u);
  constexpr COLORREF kMarker = RGB(255, 0, 255);
  const auto cover = [&] {
    Pump();
    HDC dc = GetDC(bar->Handle());
    RECT all{0, 0, bar->ClientWidth(), bar->ClientHeight()};
    HBRUSH brush = CreateSolidBrush(kMarker);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(bar->Handle(), dc);
  };
  const auto inside = [&](int i) { return bar->Panels()->Items(i)->Bevel()->ClientRect(rects[i]); };

  cover();
  bar->Panels()->Items(0)->SetText("One");
  EXPECT_EQ(countColour(bar, inside(0), kMarker), 0) << "the changed panel";
  EXPECT_GT(countColour(bar, inside(0), RGB(0, 0, 0)), 0) << "with its text";
  EXPECT_EQ(countColour(bar, rects[1], kMarker), rects[1].Width() * rects[1].Height()) << "not its neighbour";
  EXPECT_EQ(countColour(bar, TRect(0, 0, bar->ClientWidth(), rects[0].Top), kMarker), bar->ClientWidth() * rects[0].Top)
      << "nor the bar's frame";

  cover();
  bar->Panels()->Items(2)->SetText("Three");
  EXPECT_EQ(countColour(bar, bar->ClientRect(), kMarker), 0) << "the last panel's change repaints the bar";
}

// A disabled bar draws its panels' texts and its simple text in the grey-text colour.
TEST_F(StatusBarTest, ADisabledBarGreysItsTexts) {
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFF;
  for (const bool simple : {false, true}) {
    TKWOStatusBar* bar = place({80, 80});
    const TScopeExit freeBar([&] { delete bar; });
    bar->SetBoolean(1, false);
    bar->SetBoolean(0, simple);
    bar->SetSimpleText("Ready");
    bar->Panels()->Items(0)->SetText("Ready");
    Show();
    for (const bool enabled : {true, false}) {
      bar->SetEnabled(enabled);
      bar->Repaint();
      // The text's room, clear of the grip at the right end.
      TRect text = simple ? bar->PanelArea() : bar->Panels()->Items(0)->Bevel()->ClientRect(bar->PanelRects()[0]);
      text.Right = text.Left + 60;
      const int black = countColour(bar, text, RGB(0, 0, 0)), greyed = countColour(bar, text, grey);
      if (enabled) {
        EXPECT_GT(black, 0) << "simple " << simple;
        EXPECT_EQ(greyed, 0) << "simple " << simple;
      } else {
        EXPECT_EQ(black, 0) << "simple " << simple;
        EXPECT_GT(greyed, 0) << "simple " << simple;
      }
    }
  }
}

TEST_F(StatusBarTest, TheBarFramesItselfWithItsOwnBevelUnderAFaceController) {
  TKWOStatusBar* bar = place({50});
  bar->SetBoolean(1, false);
  auto* fc = new TKWOFaceController(form_);
  auto* bevel = static_cast<TKWOBevel*>(fc->Objects()->Items(fc->AddSettingObject(cfcBevel)));
  bevel->SetMode(bmCustom);
  bevel->SetColor(0, clRed);
  bevel->SetBorderSpace(4);
  TKWOCFCStateObject* normal = fc->States()->Add();
  normal->setKind(KWOCFCNormalState);
  normal->Add(bevel, false);
  bar->SetFaceController(fc);
  ASSERT_EQ(bar->GetBevel(), bevel);
  Show();
  bar->Repaint();
  EXPECT_EQ(bar->PanelArea(), bar->Bevel()->ClientRect(bar->ClientRect()));
  EXPECT_NE(WindowPixel(bar, 2, 2), RGB(255, 0, 0));
}

TEST_F(StatusBarTest, BadPanelDataIsRefused) {
  const std::string head = "object F: TForm\r\n  object B: TKWOStatusBar\r\n    Panels = <\r\n      item\r\n";
  const std::string bad[] = {
      // An unknown style.
      head + "        Style = spPicture\r\n      end>\r\n  end\r\nend\r\n",
      // A control whose id names no spPanel item.
      head + "        Style = spPanel\r\n        BarPanelId = 1\r\n      end>\r\n"
             "    object A: TKWOStatusCustomPanel\r\n      BarPanelId = 9\r\n    end\r\n  end\r\nend\r\n",
      // Two controls for one item.
      head + "        Style = spPanel\r\n        BarPanelId = 1\r\n      end>\r\n"
             "    object A: TKWOStatusCustomPanel\r\n      BarPanelId = 1\r\n    end\r\n"
             "    object C: TKWOStatusCustomPanel\r\n      BarPanelId = 1\r\n    end\r\n  end\r\nend\r\n",
  };
  for (const std::string& text : bad) {
    auto* f = new TForm(nullptr);
    const TScopeExit freeF([&] { delete f; });
    EXPECT_THROW(ReadComponentText(text, f), EReadError) << text;
    EXPECT_EQ(f->ComponentCount(), 0);
  }
}

}  // namespace
