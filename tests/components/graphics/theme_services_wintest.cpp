// TThemeServices over the recording fake: the theme state, theme handles, the hook on a window,
// colours, the drawing calls and the themed client edge.
#include "tests/components/graphics/ThemesTestSupport.h"

namespace {

using ThemeServicesTest = FakeBindingTest;

TEST_F(ThemeServicesTest, GetElementDetailsGivesTheTriplesOfTheFourEnumerationsControlsUse) {
  TThemeServices services(nullptr);
  // Each triple is element, part and state. The root value has part 0, which in the visual-styles
  // API means the class as a whole.
  EXPECT_EQ(services.GetElementDetails(tbButtonRoot), (TThemedElementDetails{teButton, 0, 2}));
  EXPECT_EQ(services.GetElementDetails(tcTimeNormal), (TThemedElementDetails{teClock, 1, 1}));
  // The states of a check box run in groups of four, normal, hot, pressed and disabled: unchecked
  // takes 1 to 4 and checked 5 to 8, so checked and hot is 6.
  EXPECT_EQ(services.GetElementDetails(tbCheckBoxCheckedHot), (TThemedElementDetails{teButton, 3, 6}));
  EXPECT_EQ(services.GetElementDetails(teEditTextDisabled), (TThemedElementDetails{teEdit, 1, 4}));
  EXPECT_EQ(services.GetElementDetails(tsDownHorzPressed), (TThemedElementDetails{teSpin, 4, 3}));
  EXPECT_EQ(services.GetElementDetails(twSmallCloseButtonNormal), (TThemedElementDetails{teWindow, 19, 1}));
}

TEST_F(ThemeServicesTest, UpdateThemesReadsTheCommonControlsVersionAndTheApplicationsProperties) {
  struct Row {
    // Major version in the high word, minor in the low one: 0x50051 is 5.81 and 0x6000A is 6.10.
    DWORD Version;
    DWORD Properties;
    BOOL ThemeActive;
    bool ControlsEnabled;
    bool ThemesEnabled;
  };
  // Themed controls need version 6 or later and bit 1 of the properties. Themes count as enabled
  // only if they are also active, so the fifth row has its controls enabled but its themes not.
  const Row rows[] = {
      {0x50051, 3, TRUE, false, false},  // Wine's 5.81: never themed controls
      {0x60000, 3, TRUE, true, true},
      {0x6000A, 2, TRUE, true, true},    // bit 1 (value 2) alone allows the controls
      {0x60000, 1, TRUE, false, false},  // non-client areas only
      {0x60000, 3, FALSE, true, false},  // themes switched off by the user
      {0, 3, TRUE, false, false},        // no common-controls library
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.Version << " " << row.Properties << " " << row.ThemeActive);
    Fake().CommonControlsVersion = row.Version;
    Fake().AppProperties = row.Properties;
    Fake().ThemeActive = row.ThemeActive;
    // Made after the fake is set up, and anew for each row, so that no state is carried over from
    // the row before.
    TThemeServices services(nullptr);
    EXPECT_TRUE(services.ThemesAvailable());
    // Follows the active flag alone: it is true in the first row too, although that version rules
    // out themed controls.
    EXPECT_EQ(services.UseThemes(), row.ThemeActive != FALSE);
    EXPECT_EQ(services.ControlsEnabled(), row.ControlsEnabled);
    EXPECT_EQ(services.GetThemesEnabled(), row.ThemesEnabled);
  }
  // Without the library nothing is available.
  Fake().LoadFails = true;
  TThemeServices services(nullptr);
  EXPECT_FALSE(services.ThemesAvailable());
  EXPECT_FALSE(services.UseThemes());
  EXPECT_FALSE(services.GetThemesEnabled());
  // A missing library gives a null handle here, not an exception.
  EXPECT_EQ(services.GetTheme(teButton), nullptr);
}

TEST_F(ThemeServicesTest, GetThemeOpensOncePerKindAndTriesAgainAfterARefusal) {
  TThemeServices services(nullptr);
  Fake().OpenFails = true;
  EXPECT_EQ(services.GetTheme(teButton), nullptr);
  EXPECT_EQ(services.GetTheme(teButton), nullptr);
  // A refusal is not remembered: both calls went to the library.
  EXPECT_EQ(Fake().CountOf("OpenThemeData"), 2);
  Fake().OpenFails = false;
  Uxtheme::HTHEME button = services.GetTheme(teButton);
  EXPECT_EQ(FakeThemeClass(button), "button");
  EXPECT_EQ(services.GetTheme(teButton), button);
  EXPECT_EQ(FakeThemeClass(services.GetTheme(teTreeview)), "treeview");
  // Two refused opens, one for the button and one for the tree view. The repeated button request
  // came from the cache and added none.
  EXPECT_EQ(Fake().CountOf("OpenThemeData"), 4);

  // A theme change closes the cached handles; the next use opens again.
  services.UpdateThemes();
  EXPECT_EQ(Fake().CountOf("CloseThemeData"), 2);
  services.GetTheme(teButton);
  EXPECT_EQ(Fake().CountOf("OpenThemeData"), 5);

  // While themes are off nothing is opened.
  Fake().ThemeActive = FALSE;
  // The object keeps the state it last read, so a change in the fake has no effect until this
  // call.
  services.UpdateThemes();
  EXPECT_EQ(services.GetTheme(teEdit), nullptr);
  EXPECT_EQ(Fake().CountOf("OpenThemeData"), 5);
}

TEST_F(ThemeServicesTest, TheHookedWindowsThemeChangeReReadsTheStateAndWMDestroyUnhooks) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
  // Held by plain pointers because the test deletes the two objects at chosen moments, one before
  // and one after the window is destroyed.
  auto* services = new TThemeServices(window);
  int changes = 0;
  services->OnThemeChange = TNotifyEvent::FromFunction([&](TObject* sender) {
    EXPECT_EQ(sender, services);
    ++changes;
  });
  EXPECT_TRUE(services->Hooked());
  EXPECT_NE(GetWindowLongPtrW(window, GWLP_WNDPROC), original);

  // A second object on the same window: each passes the messages on to what it replaced.
  auto* second = new TThemeServices(window);
  int secondChanges = 0;
  second->OnThemeChange = TNotifyEvent::FromFunction([&](TObject*) { ++secondChanges; });

  services->GetTheme(teButton);
  Fake().ThemeActive = FALSE;
  // SendMessageW returns only after the window procedures have run, so the counters can be checked
  // at once. Exactly one each means that neither hook swallowed the message or handled it twice.
  SendMessageW(window, WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(secondChanges, 1);
  EXPECT_FALSE(services->UseThemes());
  // Only the first object had opened a handle, so there is one to close and not two.
  EXPECT_EQ(Fake().CountOf("CloseThemeData"), 1);
  // The window's own procedure still answers.
  SetWindowTextW(window, L"still a static");
  wchar_t text[32] = {};
  GetWindowTextW(window, text, 32);
  EXPECT_STREQ(text, L"still a static");
  // The hook placed last is removed first, while the first object is still hooked beneath it.
  delete second;

  Fake().ThemeActive = TRUE;
  // Does the work of the message without sending one: the state is read again, so themes are back
  // on, and the event fires.
  services->ApplyThemeChange();
  EXPECT_EQ(changes, 2);
  // Opens a handle, so that there is one which could wrongly be closed below.
  services->GetTheme(teEdit);
  // Clears the record so that the count of zero at the end covers only the destruction of the
  // window and what follows; the close checked above would otherwise be included.
  Fake().Calls.clear();
  DestroyWindow(window);
  EXPECT_FALSE(services->Hooked());
  // With its window gone the object keeps its handles: nothing is closed, then or at the end.
  services->UnloadThemeData();
  delete services;
  EXPECT_EQ(Fake().CountOf("CloseThemeData"), 0);
  EXPECT_EQ(changes, 2);
}

TEST_F(ThemeServicesTest, ColorToRGBResolvesSystemColoursThroughTheElementsTheme) {
  TThemeServices services(nullptr);
  const TThemedElementDetails details{teButton, 1, 1};
  // A plain RGB value comes back unchanged even with details, and a system colour without details
  // stays unresolved. Neither may reach the library.
  EXPECT_EQ(services.ColorToRGB(0x00123456, &details), 0x00123456);
  EXPECT_EQ(services.ColorToRGB(clBtnFace, nullptr), clBtnFace);
  EXPECT_TRUE(Fake().CallsOf("GetThemeSysColor").empty());
  EXPECT_EQ(services.ColorToRGB(clBtnFace, &details), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
  const std::vector<TFakeCall> calls = Fake().CallsOf("GetThemeSysColor");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Class, "button");
  // The library gets the bare system colour index, without the flag bits that mark a TColor as a
  // system colour.
  EXPECT_EQ(calls[0].Number, COLOR_BTNFACE);
}

TEST_F(ThemeServicesTest, TheDrawingCallsPassTheTripleAndThePlatformsResult) {
  TThemeServices services(nullptr);
  const TThemedElementDetails push = services.GetElementDetails(tbPushButtonHot);
  const TRect r(1, 2, 31, 22);
  EXPECT_EQ(services.DrawElement(nullptr, push, r), S_OK);
  TFakeCall call = Fake().CallsOf("DrawThemeBackground").back();
  EXPECT_EQ(call.Class, "button");
  EXPECT_EQ(call.Part, 1);
  EXPECT_EQ(call.State, 2);
  EXPECT_FALSE(call.HasClip);
  EXPECT_EQ(call.Rect.right, 31);

  // The fake shrinks the rectangle by 3 on each side: 1 + 3, 2 + 3, 31 - 3 and 22 - 3.
  EXPECT_EQ(services.ContentRect(nullptr, push, r), TRect(4, 5, 28, 19));
  Fake().Result = E_FAIL;
  EXPECT_EQ(services.ContentRect(nullptr, push, r), r);  // the platform gave none
  // The failure code is handed back to the caller, but the call was still made and its text
  // recorded.
  EXPECT_EQ(services.DrawText(nullptr, push, u"Пуск", r, 0, 0), E_FAIL);
  EXPECT_EQ(Fake().CallsOf("DrawThemeText").back().Text, L"Пуск");
  // Has to be reset, because the fake would go on failing the calls below.
  Fake().Result = S_OK;

  TRect content;
  EXPECT_EQ(services.DrawEdge(nullptr, push, r, EDGE_RAISED, BF_RECT, &content), S_OK);
  // For an edge the fake takes 1 from each side, so (1, 2, 31, 22) becomes (2, 3, 30, 21).
  EXPECT_EQ(content, TRect(2, 3, 30, 21));
  EXPECT_EQ(services.DrawIcon(nullptr, push, r, nullptr, 4), S_OK);
  EXPECT_EQ(Fake().CallsOf("DrawThemeIcon").back().Number, 4);

  // The parent's background: always, or only behind a part with transparent pixels.
  Fake().PartiallyTransparent = FALSE;
  // With the flag set, an opaque part hides its parent's background completely, so nothing is
  // drawn and S_FALSE reports the skip.
  EXPECT_EQ(services.DrawParentBackground(nullptr, nullptr, &push, true, &r), S_FALSE);
  EXPECT_EQ(Fake().CountOf("DrawThemeParentBackground"), 0);
  EXPECT_FALSE(services.HasTransparentParts(push));
  EXPECT_EQ(services.DrawParentBackground(nullptr, nullptr, &push, false, &r), S_OK);
  // Without details there is no part to ask about, so the background is drawn even with the flag
  // set.
  EXPECT_EQ(services.DrawParentBackground(nullptr, nullptr, nullptr, true, nullptr), S_OK);
  Fake().PartiallyTransparent = TRUE;
  EXPECT_EQ(services.DrawParentBackground(nullptr, nullptr, &push, true, &r), S_OK);
  // Of the four calls, only the first, for the opaque part, was skipped.
  EXPECT_EQ(Fake().CountOf("DrawThemeParentBackground"), 3);
}

// ---- PaintBorder ----

class TBorderBox : public TCustomControl {
public:
  TBorderBox(TComponent* owner, bool clientEdge) : TCustomControl(owner), clientEdge_(clientEdge) {}

protected:
  void CreateParams(TCreateParams& params) override {
    // The base class fills in the parameters first; the bits added before it ran could be
    // overwritten.
    TCustomControl::CreateParams(params);
    if (clientEdge_) params.ExStyle |= WS_EX_CLIENTEDGE;
    // Both scroll bars are needed, as only together do they leave a corner between them.
    params.Style |= WS_HSCROLL | WS_VSCROLL;
  }

private:
  bool clientEdge_;
};

TEST_F(ThemeServicesTest, PaintBorderDrawsTheEditBackgroundOverTheBorderAndFillsTheCorner) {
  TThemeServices services(nullptr);
  TForm* form = new TForm(nullptr);
  form->SetBounds(20, 20, 200, 150);
  auto* box = new TBorderBox(form, true);
  box->SetParent(form);
  box->SetBounds(10, 10, 80, 60);
  auto* plain = new TBorderBox(form, false);
  plain->SetParent(form);
  plain->SetBounds(100, 10, 80, 60);
  form->Show();
  // Lets the pending paint messages run now, so that none of them paints over the pixels set and
  // read below.
  Application->ProcessMessages();

  const COLORREF black = RGB(0, 0, 0);
  auto paintBlack = [&](HWND window) {
    // A window DC also covers the border and scroll bars, with (0, 0) at the window's outer
    // corner. A client DC could not reach the ring.
    HDC dc = GetWindowDC(window);
    RECT all{0, 0, 80, 60};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
  };
  auto pixel = [&](HWND window, int x, int y) {
    HDC dc = GetWindowDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
  };
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);

  paintBlack(box->Handle());
  services.PaintBorder(box, true);
  const TFakeCall call = Fake().CallsOf("DrawThemeBackground").back();
  EXPECT_EQ(call.Class, "edit");
  EXPECT_EQ(call.Part, 1);
  EXPECT_EQ(call.State, 1);
  EXPECT_EQ(call.Rect.left, 0);
  // The rectangle passed is the whole 80 x 60 window; the black pixels checked below show that the
  // inside is nevertheless left out of the drawing.
  EXPECT_EQ(call.Rect.right, 80);
  EXPECT_EQ(call.Rect.bottom, 60);
  HWND h = box->Handle();
  // The 2-pixel ring takes the themed background; the inside stays as it was.
  for (auto [x, y] : {std::pair{0, 0}, {1, 30}, {79, 59}, {40, 58}, {78, 1}}) EXPECT_EQ(pixel(h, x, y), Fake().Fill);
  EXPECT_EQ(pixel(h, 2, 2), black);
  EXPECT_EQ(pixel(h, 40, 30), black);
  // The corner between the scroll bars, inside the ring, takes the button face.
  EXPECT_EQ(pixel(h, 77, 57), GetSysColor(COLOR_BTNFACE));
  // The corner is cx by cy and ends at (77, 57). With bars of 17 pixels it starts at (61, 41), and
  // (60, 40) is the first pixel outside it.
  EXPECT_EQ(pixel(h, 78 - cx, 58 - cy), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pixel(h, 77 - cx, 57 - cy), black);

  // Without eraseLRCorner the corner is left alone.
  paintBlack(h);
  services.PaintBorder(box, false);
  EXPECT_EQ(pixel(h, 77, 57), black);
  EXPECT_EQ(pixel(h, 0, 0), Fake().Fill);

  // A control without a client edge gets nothing.
  const int drawn = Fake().CountOf("DrawThemeBackground");
  paintBlack(plain->Handle());
  services.PaintBorder(plain, true);
  EXPECT_EQ(Fake().CountOf("DrawThemeBackground"), drawn);
  EXPECT_EQ(pixel(plain->Handle(), 0, 0), black);
  EXPECT_EQ(pixel(plain->Handle(), 77, 57), black);
  // The form owns both boxes, so freeing it frees them too.
  form->Free();
}

}  // namespace
