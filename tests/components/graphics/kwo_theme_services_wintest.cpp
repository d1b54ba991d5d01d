// The theme-mode services over the recording fake and a recording renderer: mode resolution,
// the dispatch of every operation, the tool-bar substitution, renderer selection, theme changes,
// KWOSetThemeMode and the texts of the abstract bases.
#include "tests/components/graphics/ThemesTestSupport.h"

#include "classlib/core/TypInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A renderer that records which of its slots were asked.
class TMockRenderer : public TKWOThemeRenderer {
public:
  // The name is the key SelectThemeRenderer finds a renderer by, and enabled decides whether
  // ttmNative resolves to this renderer or falls back.
  explicit TMockRenderer(bool enabled = true, const char* name = "Mock") : enabled_(enabled), name_(name) {}
  // Slot numbers in call order. Tests compare the whole vector, so an extra or repeated call fails
  // as surely as a missing one.
  std::vector<int> Slots;
  // Counted apart from Slots: registering the first renderer activates its default theme, and the
  // dispatch tests need Slots still empty after that.
  int DefaultThemes = 0;
  // Written by DrawThemeText alone; shows which element class the services handed over after any
  // substitution.
  TThemedElement LastElement = teButton;

  bool GetEnabled() override { return enabled_; }
  void SetEnabled(bool value) override { enabled_ = value; }
  AnsiString GetThemeRendererName() const override { return name_; }
  void ActivateDefaultTheme(const AnsiString&, bool) override { ++DefaultThemes; }
  void DeactivateTheme() override { Slots.push_back(14); }
  bool ActivateColorScheme(const AnsiString&, bool) override { return slot(11, true); }
  bool ActivateTheme(const AnsiString&, const AnsiString&) override { return slot(12, true); }
  // The answers of the overrides are fixed and ignore the arguments. In native mode the dispatch
  // test looks at the slot number, not at the value.
  TRect ContentRect(HDC, const TThemedElementDetails&, const TRect&) override { return slot(16, TRect(1, 1, 2, 2)); }
  bool GetThemeBackgroundExtent(HDC, TThemedElement, int, int, const TRect&, TRect&) override {
    return slot(17, true);
  }
  TColor GetThemeColor(TThemedElement, int, int, int) override { return slot(18, clRed); }
  bool GetThemeFont(HDC, TThemedElement, int, int, int, LOGFONTW&) override { return slot(19, true); }
  bool GetThemePartSize(HDC, TThemedElement, int, int, TSize&) override { return slot(20, true); }
  TColor GetThemeSysColor(TThemedElement, int) override { return slot(21, clBlue); }
  int GetThemeSysSize(TThemedElement, int) override { return slot(22, 5); }
  bool GetThemeTextExtent(HDC, TThemedElement, int, int, const wchar_t*, int, unsigned, const TRect*,
                          TRect&) override {
    return slot(23, true);
  }
  using TKWOThemeRenderer::DrawElement;
// Each element kind has two overloads with neighbouring numbers: Slot without a clip rectangle,
// Slot + 1 with one. The button's 27 thus covers 27 and 28, and the next kind has to start at 29.
// The sixteen kinds fill 27 to 58, which leaves 59 for the overload taking details.
#define MOCK_DRAW(Type, Slot)                                                                   \
  void DrawElement(HDC, Type, const TRect&) override { Slots.push_back(Slot); }                 \
  void DrawElement(HDC, Type, const TRect&, const TRect*) override { Slots.push_back(Slot + 1); }
  MOCK_DRAW(TThemedButton, 27)
  MOCK_DRAW(TThemedComboBox, 29)
  MOCK_DRAW(TThemedEdit, 31)
  MOCK_DRAW(TThemedExplorerBar, 33)
  MOCK_DRAW(TThemedProgress, 35)
  MOCK_DRAW(TThemedScrollBar, 37)
  MOCK_DRAW(TThemedSpin, 39)
  MOCK_DRAW(TThemedStatus, 41)
  MOCK_DRAW(TThemedTab, 43)
  MOCK_DRAW(TThemedToolBar, 45)
  MOCK_DRAW(TThemedToolTip, 47)
  MOCK_DRAW(TThemedTrackBar, 49)
  MOCK_DRAW(TThemedWindow, 51)
  MOCK_DRAW(TThemedListview, 53)
  MOCK_DRAW(TThemedHeader, 55)
  MOCK_DRAW(TThemedTreeview, 57)
#undef MOCK_DRAW
  void DrawElement(HDC, const TThemedElementDetails&, const TRect&, const TRect*) override { Slots.push_back(59); }
  void DrawThemeParentBackground(HWND, HDC, const TRect*) override { Slots.push_back(60); }
  bool DrawThemeEdge(HDC, TThemedElement, int, int, const TRect&, unsigned, unsigned, TRect*) override {
    return slot(61, true);
  }
  void DrawThemeText(HDC, TThemedElement element, int, int, const wchar_t*, int, unsigned, unsigned,
                     const TRect&) override {
    // Kept before the slot is recorded, since the number 62 alone cannot tell a substituted
    // tool-bar button from a plain one.
    LastElement = element;
    Slots.push_back(62);
  }

private:
  template <class T>
  T slot(int n, T result) {
    // Records the slot and hands the result back, so an override with a return value stays a
    // single expression.
    Slots.push_back(n);
    return result;
  }
  bool enabled_;
  AnsiString name_;
};

// A renderer that overrides nothing.
class TBareRenderer : public TKWOThemeRenderer {};

// Frees the form when the test's scope ends, also when a failed ASSERT leaves the test early.
struct FormHolder {
  TThemeChangeForm* form = new TThemeChangeForm();
  ~FormHolder() { form->Free(); }
  TThemeChangeForm* operator->() const { return form; }
};

using KWOThemeServicesTest = FakeGraphicsTest;

// ---- modes ----

TEST_F(KWOThemeServicesTest, UseThemeAndThemesEnabledFollowModeRendererAndVisualStyles) {
  // none registers no renderer at all; the other two register a mock whose GetEnabled gives that
  // answer.
  enum RendererState { none, disabled, enabled };
  // The first three fields are the input, the last two the expected answers for that input.
  struct Row {
    TKWOThemeMode Mode;
    RendererState Renderer;
    bool UseXPThemes;
    TKWOThemeMode UseTheme;
    bool ThemesEnabled;
  };
  // ttmNone ignores everything and counts as enabled. ttmPlatform depends on the visual styles
  // alone. ttmNative holds with an enabled renderer, whatever the visual styles. Without one
  // UseTheme falls back to ttmPlatform, or to ttmNone when the styles are off too, while
  // ThemesEnabled is false in both cases: {ttmNative, disabled, true} gives ttmPlatform and false.
  const Row rows[] = {
      {ttmNone, none, false, ttmNone, true},          {ttmNone, none, true, ttmNone, true},
      {ttmNone, enabled, true, ttmNone, true},        {ttmPlatform, none, false, ttmNone, false},
      {ttmPlatform, none, true, ttmPlatform, true},   {ttmPlatform, enabled, true, ttmPlatform, true},
      {ttmPlatform, enabled, false, ttmNone, false},  {ttmNative, none, false, ttmNone, false},
      {ttmNative, none, true, ttmPlatform, false},    {ttmNative, disabled, true, ttmPlatform, false},
      {ttmNative, disabled, false, ttmNone, false},   {ttmNative, enabled, false, ttmNative, true},
      {ttmNative, enabled, true, ttmNative, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Mode << " renderer " << row.Renderer << " xp " << row.UseXPThemes);
    Fake().ThemeActive = row.UseXPThemes;
    // Checks that the application sees the fake's setting; otherwise the expectations below would
    // be tested against the wrong input.
    ASSERT_EQ(KWOApplication->GetUseXPThemes(), row.UseXPThemes);
    // A new object for each row, so a renderer registered for one row cannot answer for the next.
    TKWOThemeServices services;
    TMockRenderer renderer(row.Renderer == enabled);
    // Registering is enough here: the first renderer registered becomes the current one.
    if (row.Renderer != none) services.RegisterThemeRenderer(&renderer);
    EXPECT_EQ(services.UseTheme(row.Mode), row.UseTheme);
    EXPECT_EQ(services.ThemesEnabled(row.Mode), row.ThemesEnabled);
  }
}

// ---- dispatch ----

// The mode the operations below are asked in.
TKWOThemeMode currentMode = ttmNone;
// The lambdas in operations() capture nothing and read the mode through this function, so one
// table serves all three modes. Set currentMode before invoking a Call.
TKWOThemeMode mode() { return currentMode; }

// One row of the dispatch table: how to invoke an operation, and what has to be seen in each of
// the three modes.
struct Operation {
  const char* Name;
  // Results of different types become text so that they share one signature; an operation without
  // a result gives the empty string.
  std::function<std::string(TKWOThemeServices&, HDC)> Call;  // the result as text
  // The name the fake records, which may differ from the operation's: ContentRect arrives as
  // GetThemeBackgroundContentRect, and DrawElement as DrawThemeBackground.
  const char* PlatformEntry;
  // The number TMockRenderer records for the same operation in ttmNative.
  int Slot;
  // What ttmNone has to return: clNone for colours, false for booleans, 0 for a size, and for
  // ContentRect the rectangle passed in.
  std::string NoneResult;
};

// Without this overload a bool would be promoted to int and print as 0 or 1, and the "false"
// entries of the table would not match.
std::string text(bool b) { return b ? "true" : "false"; }
std::string text(int n) { return std::to_string(n); }
// The order is left, top, right, bottom, so kRect becomes "2,3,40,30".
std::string text(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// The operations that take element, part and state singly are given the same teButton, 1, 2, so
// one set of checks on class, part and state fits both forms.
const TThemedElementDetails kHot{teButton, 1, 2};
// Lies within the 48 by 40 bitmap of the dispatch test, so drawing into it would show in the
// pixels.
const TRect kRect(2, 3, 40, 30);

// A new operation needs a row here with its platform entry, its mock slot and its ttmNone answer;
// the test below then runs it in all three modes. Only the details form of DrawElement is listed,
// as the typed overloads have a test of their own.
std::vector<Operation> operations() {
  return {
      {"GetThemeColor", [](TKWOThemeServices& s, HDC) { return text(s.GetThemeColor(mode(), teButton, 1, 2, 3803)); },
       "GetThemeColor", 18, text(clNone)},
      {"GetThemeSysColor", [](TKWOThemeServices& s, HDC) { return text(s.GetThemeSysColor(mode(), teButton, 15)); },
       "GetThemeSysColor", 21, text(clNone)},
      {"GetThemeFont",
       [](TKWOThemeServices& s, HDC dc) {
         // Only receives the output. The boolean is what gets compared, as with the extents and
         // the size further down.
         LOGFONTW font{};
         return text(s.GetThemeFont(mode(), dc, teButton, 1, 2, 210, font));
       },
       "GetThemeFont", 19, "false"},
      {"GetThemeTextExtent",
       [](TKWOThemeServices& s, HDC dc) {
         TRect extent;
         return text(s.GetThemeTextExtent(mode(), dc, kHot, L"abc", 3, 0, &kRect, extent));
       },
       "GetThemeTextExtent", 23, "false"},
      {"GetThemeBackgroundExtent",
       [](TKWOThemeServices& s, HDC dc) {
         TRect extent;
         return text(s.GetThemeBackgroundExtent(mode(), dc, kHot, kRect, extent));
       },
       "GetThemeBackgroundExtent", 17, "false"},
      {"GetThemePartSize",
       [](TKWOThemeServices& s, HDC dc) {
         TSize size;
         return text(s.GetThemePartSize(mode(), dc, kHot, size));
       },
       "GetThemePartSize", 20, "false"},
      {"GetThemeSysSize", [](TKWOThemeServices& s, HDC) { return text(s.GetThemeSysSize(mode(), teButton, 2)); },
       "GetThemeSysSize", 22, "0"},
      {"ContentRect", [](TKWOThemeServices& s, HDC dc) { return text(s.ContentRect(mode(), dc, kHot, kRect)); },
       "GetThemeBackgroundContentRect", 16, text(kRect)},
      {"DrawElement(details)",
       [](TKWOThemeServices& s, HDC dc) {
         s.DrawElement(mode(), dc, kHot, kRect);
         return std::string();
       },
       "DrawThemeBackground", 59, ""},
      {"DrawThemeParentBackground",
       [](TKWOThemeServices& s, HDC dc) { return text(s.DrawThemeParentBackground(mode(), nullptr, dc, &kRect)); },
       "DrawThemeParentBackground", 60, "false"},
      {"DrawThemeEdge",
       [](TKWOThemeServices& s, HDC dc) {
         return text(s.DrawThemeEdge(mode(), dc, kHot, kRect, EDGE_SUNKEN, BF_RECT, nullptr));
       },
       "DrawThemeEdge", 61, "false"},
      {"DrawThemeText",
       [](TKWOThemeServices& s, HDC dc) {
         s.DrawThemeText(mode(), dc, kHot, L"abc", 3, 0, 0, kRect);
         return std::string();
       },
       "DrawThemeText", 62, ""},
  };
}

TEST_F(KWOThemeServicesTest, EachOperationReachesItsPlatformCallOrRendererSlotAndTtmNoneDrawsNothing) {
  // The shared services object, not a local one, so what a test changes on it outlasts the test
  // body.
  TKWOThemeServices& services = *KWOThemeServices();
  // Enabled by default, which ttmNative needs: with a disabled renderer the mode would resolve to
  // ttmPlatform and no slot would be asked.
  TMockRenderer renderer;
  services.RegisterThemeRenderer(&renderer);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  // 48 by 40 pixels, one plane, 32 bits each. At 32 bits the rows have no padding, so the pixels
  // can be read as one run of 1920 values.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 48, 40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  // A DIB section exposes its pixels through bits, which lets the test read them directly. That
  // memory belongs to the bitmap and is gone after DeleteObject.
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  // Holds only after the bitmap was filled with black, which makes every pixel 0; any other value
  // means something was drawn.
  auto untouched = [&] {
    for (int i = 0; i < 48 * 40; ++i)
      if (pixels[i] != 0) return false;
    return true;
  };

  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.Name);
    currentMode = ttmPlatform;
    // Forgets the calls of earlier rows, so the count of one below belongs to this operation.
    Fake().Calls.clear();
    op.Call(services, dc);
    const std::vector<TFakeCall> calls = Fake().CallsOf(op.PlatformEntry);
    // Has to be an ASSERT, because calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    // DrawThemeParentBackground (60) takes a window and no theme handle, so there is no class to
    // compare.
    if (op.Slot != 60) {
      EXPECT_EQ(calls[0].Class, "button");
    }
    // The system colour (21) and system size (22) calls take a theme and an index but no part or
    // state, so only their class is checked.
    if (op.Slot != 60 && op.Slot != 21 && op.Slot != 22) {
      EXPECT_EQ(calls[0].Part, 1);
      EXPECT_EQ(calls[0].State, 2);
    }
    EXPECT_TRUE(renderer.Slots.empty());

    currentMode = ttmNative;
    Fake().Calls.clear();
    op.Call(services, dc);
    // Equality with a one-element vector shows that the right slot was asked, once, and no other.
    EXPECT_EQ(renderer.Slots, std::vector<int>{op.Slot});
    EXPECT_TRUE(Fake().CallsOf(op.PlatformEntry).empty());
    renderer.Slots.clear();

    currentMode = ttmNone;
    Fake().Calls.clear();
    const RECT all{0, 0, 48, 40};
    // Repeated for each operation, so that untouched() starts from known zeros.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(op.Call(services, dc), op.NoneResult);
    // Stricter than the native pass, which only rules out the operation's own entry: in ttmNone
    // the fake may record no call of any kind.
    EXPECT_TRUE(Fake().Calls.empty());
    EXPECT_TRUE(renderer.Slots.empty());
    EXPECT_TRUE(untouched());
  }
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a device context.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(KWOThemeServicesTest, ThePlatformsFailureGivesTheNoneDefaultsAndItsPartSizeIsTheTrueSize) {
  TKWOThemeServices& services = *KWOThemeServices();
  EXPECT_EQ(services.GetThemeColor(ttmPlatform, teButton, 1, 1, 3803), static_cast<TColor>(Fake().ThemeColor));
  TSize size;
  // This overload takes element, part and state singly, where the dispatch table uses the one with
  // details.
  EXPECT_TRUE(services.GetThemePartSize(ttmPlatform, nullptr, teButton, 3, 1, size));
  EXPECT_EQ(size, TSize(13, 14));
  const TFakeCall call = Fake().CallsOf("GetThemePartSize").back();
  // The caller gives neither a size kind nor a rectangle; the services have to ask for the true
  // size and pass no rectangle.
  EXPECT_EQ(call.Number, Uxtheme::TS_TRUE);
  EXPECT_FALSE(call.HasRect);
  // From here the fake reports failure, and the results have to equal those of ttmNone in the
  // table above: clNone, false, and the rectangle unchanged.
  Fake().Result = E_FAIL;
  EXPECT_EQ(services.GetThemeColor(ttmPlatform, teButton, 1, 1, 3803), clNone);
  EXPECT_FALSE(services.GetThemePartSize(ttmPlatform, nullptr, teButton, 3, 1, size));
  EXPECT_EQ(services.ContentRect(ttmPlatform, nullptr, kHot, kRect), kRect);
  TRect extent;
  EXPECT_FALSE(services.GetThemeTextExtent(ttmPlatform, nullptr, kHot, L"x", 1, 0, nullptr, extent));
}

// The sixteen element enumerations reach the renderer's with-clip slot of their kind, and the
// platform with their own triple.
TEST_F(KWOThemeServicesTest, ElementValuesReachTheirKindsSlotAndTriple) {
  TKWOThemeServices& services = *KWOThemeServices();
  TMockRenderer renderer;
  services.RegisterThemeRenderer(&renderer);
  struct Row {
    // Takes the mode as an argument, so each row is drawn once through the renderer and once
    // through the platform.
    std::function<void(TKWOThemeMode)> Draw;
    int Slot;
    TThemedElementDetails Details;
  };
  const TRect r(0, 0, 10, 10);
// A macro because the type of value selects the DrawElement overload at compile time. No clip is
// passed here, yet the slots are the even with-clip numbers: the services forward both forms to
// that overload, so tbCheckBoxCheckedHot gives 28 and not 27.
#define ROW(value, slot) {[&](TKWOThemeMode m) { services.DrawElement(m, nullptr, value, r); }, slot, \
                          ThemedElementDetails(value)}
  const Row rows[] = {
      ROW(tbCheckBoxCheckedHot, 28),  ROW(tcDropDownButtonPressed, 30), ROW(teEditTextReadOnly, 32),
      ROW(tebHeaderPinHot, 34),       ROW(tpChunkVert, 36),             ROW(tsbThumbBtnVertHot, 38),
      ROW(tsUpHorzDisabled, 40),      ROW(tsGripperPane, 42),           ROW(ttabTopTabItemFocused, 44),
      ROW(ttSplitButtonChecked, 46),  ROW(tttBalloonLink, 48),          ROW(ttkThumbLeftFocused, 50),
      ROW(twMDIMinButtonInactive, 52), ROW(tlvListItemSelected, 54),    ROW(thHeaderItemRightHot, 56),
      ROW(ttvGlyphOpened, 58),
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Slot);
    renderer.Slots.clear();
    row.Draw(ttmNative);
    EXPECT_EQ(renderer.Slots, std::vector<int>{row.Slot});
    Fake().Calls.clear();
    row.Draw(ttmPlatform);
    const std::vector<TFakeCall> calls = Fake().CallsOf("DrawThemeBackground");
    ASSERT_EQ(calls.size(), 1u);
    // The expected class comes from the theme the platform services open for the element,
    // translated by the fake into its class name.
    EXPECT_EQ(calls[0].Class, FakeThemeClass(ThemeServices()->GetTheme(row.Details.Element)));
    EXPECT_EQ(calls[0].Part, row.Details.Part);
    EXPECT_EQ(calls[0].State, row.Details.State);
  }
}

TEST_F(KWOThemeServicesTest, ADisabledToolBarButtonsTextIsDrawnWithTheButtonClassWhileSubstituting) {
  FormHolder form;
  TKWOThemeServices& services = *KWOThemeServices();
  TMockRenderer renderer;
  services.RegisterThemeRenderer(&renderer);
  // State 4 is the one substituted; the same part with state 3 serves as the counterexample below.
  const TThemedElementDetails disabled{teToolBar, 1, 4};
  const TRect r(0, 0, 30, 12);
  EXPECT_TRUE(services.SubstToolBarToButton());
  services.DrawThemeText(ttmPlatform, nullptr, disabled, L"Tool", 4, 0, 0, r);
  EXPECT_EQ(Fake().CallsOf("DrawThemeText").back().Class, "button");
  services.DrawThemeText(ttmNative, nullptr, disabled, L"Tool", 4, 0, 0, r);
  // The renderer is given the button class as well, so the substitution applies to both modes and
  // not just to the platform call.
  EXPECT_EQ(renderer.LastElement, teButton);
  // Other tool-bar states keep their class.
  services.DrawThemeText(ttmPlatform, nullptr, {teToolBar, 1, 3}, L"Tool", 4, 0, 0, r);
  EXPECT_EQ(Fake().CallsOf("DrawThemeText").back().Class, "toolbar");

  // Taken as a base, since registering the renderer above may already have notified the form.
  const int changes = form->Changes;
  services.SetSubstToolBarToButton(false);
  EXPECT_EQ(form->Changes, changes + 1);
  services.SetSubstToolBarToButton(false);  // no change, no notice
  EXPECT_EQ(form->Changes, changes + 1);
  services.DrawThemeText(ttmPlatform, nullptr, disabled, L"Tool", 4, 0, 0, r);
  EXPECT_EQ(Fake().CallsOf("DrawThemeText").back().Class, "toolbar");
  services.DrawThemeText(ttmNative, nullptr, disabled, L"Tool", 4, 0, 0, r);
  EXPECT_EQ(renderer.LastElement, teToolBar);
  // Puts the shared services back to the setting the test found at its start.
  services.SetSubstToolBarToButton(true);
}

// ---- renderers ----

TEST_F(KWOThemeServicesTest, SelectingARendererActivatesItAndTellsEveryFormButAWrongChoiceChangesNothing) {
  FormHolder form;
  TKWOThemeServices& services = *KWOThemeServices();
  TMockRenderer first(true, "First"), second(true, "Second");
  services.RegisterThemeRenderer(&first);
  // The first renderer registered is selected by itself: its default theme is activated once and
  // the form hears of it once.
  EXPECT_EQ(services.CurrentRenderer(), &first);
  EXPECT_EQ(first.DefaultThemes, 1);
  EXPECT_EQ(form->Changes, 1);
  services.RegisterThemeRenderer(&second);  // not current: nothing happens
  EXPECT_EQ(services.CurrentRenderer(), &first);
  EXPECT_EQ(form->Changes, 1);
  // An entry with a name but no renderer. It takes index 2, after First at 0 and Second at 1,
  // which makes 3 the first index past the end.
  services.Renderers()->AddObject("Empty", nullptr);

  // Four wrong choices: an unknown name, an index just past the end, a negative index and an entry
  // without a renderer. Each has to leave the current renderer as it was and send no notice.
  services.SelectThemeRenderer("Unknown");
  services.SelectThemeRenderer(3);
  services.SelectThemeRenderer(-1);
  services.SelectThemeRenderer("Empty");
  EXPECT_EQ(services.CurrentRenderer(), &first);
  // The sum covers both renderers, so neither of them may have been activated again.
  EXPECT_EQ(first.DefaultThemes + second.DefaultThemes, 1);
  EXPECT_EQ(form->Changes, 1);

  services.SelectThemeRenderer(1);
  EXPECT_EQ(services.CurrentRenderer(), &second);
  EXPECT_EQ(second.DefaultThemes, 1);
  EXPECT_EQ(form->Changes, 2);
  // Going back to a renderer that was current before counts as a new selection and sends another
  // notice.
  services.SelectThemeRenderer("First");
  EXPECT_EQ(services.CurrentRenderer(), &first);
  EXPECT_EQ(form->Changes, 3);

  EXPECT_TRUE(services.ActivateColorScheme("Blue"));
  EXPECT_TRUE(services.ActivateTheme("Silver", "Blue"));
  services.DeactivateTheme();
  EXPECT_EQ(first.Slots, (std::vector<int>{11, 12, 14}));
  // The three calls above reach three slots but add just one notice between them, from 3 to 4.
  EXPECT_EQ(form->Changes, 4);

  // With no renderer there is nothing to activate: the answers are false, and the form gets no
  // notice.
  TKWOThemeServices alone;
  EXPECT_FALSE(alone.ActivateColorScheme("Blue"));
  EXPECT_FALSE(alone.ActivateTheme("Silver", "Blue"));
  alone.DeactivateTheme();
  EXPECT_EQ(form->Changes, 4);
}

TEST_F(KWOThemeServicesTest, GetDetailsGivesTheTripleOfAnElementsOrdinal) {
  TKWOThemeServices& services = *KWOThemeServices();
  // The ordinal is the position in the element's own enumeration. GetDetailOrd below goes the
  // other way, so {teTab, 10, 1} has to lead back to 43.
  EXPECT_EQ(services.GetDetails(teButton, 2), (TThemedElementDetails{teButton, 1, 1}));
  EXPECT_EQ(services.GetDetails(teTab, 43), (TThemedElementDetails{teTab, 10, 1}));
  EXPECT_EQ(services.GetDetailOrd({teButton, 1, 1}), 2);
  EXPECT_EQ(services.GetDetailOrd({teTab, 10, 1}), 43);
  // An element value made by a cast gives default details instead of a lookup.
  EXPECT_EQ(services.GetDetails(static_cast<TThemedElement>(24), 2), TThemedElementDetails());
}

// ---- theme changes ----

TEST_F(KWOThemeServicesTest, WMThemeChangedIsPassedOnOnlyWhileVisualStylesAreUsed) {
  FormHolder form;
  TKWOThemeServices& services = *KWOThemeServices();
  int platformChanges = 0;
  // Counts what reaches the platform's theme services, apart from what reaches the form.
  ThemeServices()->OnThemeChange = TNotifyEvent::FromFunction([&](TObject*) { ++platformChanges; });
  // With visual styles off the message has to stop at the window: neither counter moves.
  Fake().ThemeActive = FALSE;
  SendMessageW(services.Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(form->Changes, 0);
  EXPECT_EQ(platformChanges, 0);

  Fake().ThemeActive = TRUE;
  SendMessageW(services.Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(platformChanges, 1);
  EXPECT_EQ(form->Changes, 1);
  EXPECT_TRUE(form->InThemeChange);
  // SendMessageW returns after the message has been handled, so the services' own flag has to be
  // down again by now.
  EXPECT_FALSE(services.InThemeChange());
  // Other messages go to the default procedure.
  EXPECT_EQ(SendMessageW(services.Handle(), WM_GETTEXTLENGTH, 0, 0), 0);
}

// ---- KWOSetThemeMode ----

class TThemedThing : public TComponent {
  KESTRUM_CLASS(TThemedThing, TComponent)

public:
  explicit TThemedThing(TComponent* owner) : TComponent(owner) {}
  // Starts at the published default, so any other value seen later was set by KWOSetThemeMode.
  TKWOThemeMode ThemeMode = ttmPlatform;
  TKWOThemeMode GetThemeMode() const { return ThemeMode; }
  void SetThemeMode(TKWOThemeMode mode) { ThemeMode = mode; }
};
// Publishes the accessors under the name ThemeMode. A component without that property, such as the
// plain TComponent in the test below, is left alone.
void TThemedThing::Publish(TPublisher<TThemedThing>& p) {
  p.Property("ThemeMode", &TThemedThing::GetThemeMode, &TThemedThing::SetThemeMode).Default(ttmPlatform);
}

// A windowed counterpart of TThemedThing: it can have a parent and own components, and so can be
// passed to the TWinControl overload.
class TThemedBox : public TCustomControl {
  KESTRUM_CLASS(TThemedBox, TCustomControl)

public:
  explicit TThemedBox(TComponent* owner) : TCustomControl(owner) {}
  TKWOThemeMode ThemeMode = ttmPlatform;
  TKWOThemeMode GetThemeMode() const { return ThemeMode; }
  void SetThemeMode(TKWOThemeMode mode) { ThemeMode = mode; }
};
void TThemedBox::Publish(TPublisher<TThemedBox>& p) {
  p.Property("ThemeMode", &TThemedBox::GetThemeMode, &TThemedBox::SetThemeMode).Default(ttmPlatform);
}

TEST_F(KWOThemeServicesTest, SetThemeModeSetsOwnedComponentsAndSkipsChildControls) {
  FormHolder form;
  // Owned by the form and released with it, hence no delete at the end; only child needs one.
  auto* owned = new TThemedThing(form.form);
  auto* ownedBox = new TThemedBox(form.form);
  ownedBox->SetParent(form.form);
  new TComponent(form.form);  // no ThemeMode: left alone
  auto* child = new TThemedBox(nullptr);  // a child control the form does not own
  child->SetParent(form.form);
  auto* inner = new TThemedThing(ownedBox);  // owned by the box, not by the form

  // The walk follows ownership and goes one level deep: owned and ownedBox change, while child is
  // merely parented and inner belongs to the box.
  KWOSetThemeMode(form.form, ttmNone);
  EXPECT_EQ(owned->ThemeMode, ttmNone);
  EXPECT_EQ(ownedBox->ThemeMode, ttmNone);
  EXPECT_EQ(child->ThemeMode, ttmPlatform);
  EXPECT_EQ(inner->ThemeMode, ttmPlatform);

  // The cast selects the overload for controls, which walks the components the box owns and does
  // not reach its siblings on the form.
  KWOSetThemeMode(static_cast<TWinControl*>(ownedBox), ttmNative);
  EXPECT_EQ(inner->ThemeMode, ttmNative);
  EXPECT_EQ(owned->ThemeMode, ttmNone);

  // A null form or control has to be accepted quietly. The casts are needed because a bare nullptr
  // would fit both overloads.
  KWOSetThemeMode(static_cast<TCustomForm*>(nullptr), ttmNative);
  KWOSetThemeMode(static_cast<TWinControl*>(nullptr), ttmNative);
  // Taken off the form before it is deleted by hand, as it has no owner to do that.
  child->SetParent(nullptr);
  delete child;
}

// ---- the abstract bases ----

TEST_F(KWOThemeServicesTest, TheRenderersBaseRaisesForItsAbstractSlotsAndAnswersTheRest) {
  TBareRenderer bare;
  TKWOThemeRenderer& r = bare;
  HDC dc = nullptr;
  TRect rect;
  TSize size;
  LOGFONTW font{};
  // One lambda per slot, since a raised error ends the call it happens in; the index in the trace
  // tells which slot failed.
  const std::vector<std::function<void()>> abstractSlots = {
      [&] { r.GetEnabled(); },
      [&] { r.SetEnabled(true); },
      [&] { r.GetActiveThemeName(); },
      [&] { r.GetActiveColorSchemeName(); },
      [&] { r.ActivateColorScheme("a", true); },
      [&] { r.ActivateTheme("a", "b"); },
      [&] { r.ActivateDefaultTheme("", true); },
      [&] { r.DeactivateTheme(); },
      [&] { r.ContentRect(dc, kHot, rect); },
      [&] { r.GetThemeBackgroundExtent(dc, teButton, 1, 1, rect, rect); },
      [&] { r.GetThemeColor(teButton, 1, 1, 3803); },
      [&] { r.GetThemeFont(dc, teButton, 1, 1, 210, font); },
      [&] { r.GetThemePartSize(dc, teButton, 1, 1, size); },
      [&] { r.GetThemeSysColor(teButton, 15); },
      [&] { r.GetThemeSysSize(teButton, 2); },
      [&] { r.GetThemeTextExtent(dc, teButton, 1, 1, L"a", 1, 0, nullptr, rect); },
      [&] { r.GetCurrentThemeHandle(); },  // asks GetEnabled
      [&] { r.DrawElement(dc, tbPushButtonNormal, rect); },
      [&] { r.DrawElement(dc, tbPushButtonNormal, rect, nullptr); },
      [&] { r.DrawElement(dc, ttvBranch, rect); },
      [&] { r.DrawElement(dc, ttvBranch, rect, &rect); },
      [&] { r.DrawElement(dc, kHot, rect, nullptr); },
      [&] { r.DrawThemeParentBackground(nullptr, dc, nullptr); },
      [&] { r.DrawThemeEdge(dc, teButton, 1, 1, rect, 0, 0, nullptr); },
      [&] { r.DrawThemeText(dc, teButton, 1, 1, L"a", 1, 0, 0, rect); },
  };
  for (std::size_t i = 0; i < abstractSlots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(abstractSlots[i](), EAbstractError);
  }
  // Written out instead of EXPECT_THROW because the text is compared too, its spelling of the
  // class name included. ADD_FAILURE is reached only when nothing was raised.
  try {
    r.Controller();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TKWOThemesRenderer.Controller method is not implemented!");
  }
  try {
    r.Init();
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TKWOThemesRenderer.Init method is not implemented!");
  }
  EXPECT_EQ(r.GetThemeRendererName(), "");
  EXPECT_TRUE(r.GetFormThemeProviderOptions().Empty());
  EXPECT_FALSE(r.GetFormThemeProvidersEnabled());
  r.SetFormThemeProviderOptions({ftpShowSysButton});
  // The base accepts the value without keeping it, so the getter still answers false.
  r.SetFormThemeProvidersEnabled(true);
  EXPECT_FALSE(r.GetFormThemeProvidersEnabled());
  r.RegisterFormThemeProvider(nullptr);
  r.UnregisterFormThemeProvider(nullptr);

  TMockRenderer on(true), off(false);
  // The base derives the handle from GetEnabled, 1 or 0, which is why the bare renderer raises for
  // it above.
  EXPECT_EQ(on.GetCurrentThemeHandle(), 1);
  EXPECT_EQ(off.GetCurrentThemeHandle(), 0);
}

// A controller that supplies a renderer and counts its registrations.
class TTestController : public TKWOThemesControllerBase {
public:
  // The renderer is borrowed: the test passes the address of a local that outlives the controller.
  explicit TTestController(TComponent* owner, TKWOThemeRenderer* renderer)
      : TKWOThemesControllerBase(owner), renderer_(renderer) {}
  int Registered = 0;
  int Unregistered = 0;
  void RegisterController() override { ++Registered; }
  void UnregisterController() override { ++Unregistered; }
  TKWOThemeRenderer* GetThemeRenderer() override { return renderer_; }

private:
  TKWOThemeRenderer* renderer_;
};

TEST_F(KWOThemeServicesTest, TheControllersBaseRaisesItsTextsAndAControllerSelectsItsRenderer) {
  // Has no owner on purpose. Insertion into an owner calls RegisterController, which raises in
  // this base.
  TKWOThemesControllerBase base(nullptr);
  EXPECT_TRUE(base.Enabled());
  // Returns the text of the raised exception, or a marker that matches no expected text, so a call
  // that raises nothing shows up plainly in the failure.
  auto message = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const Exception& e) {
      return std::string(e.Message().c_str());
    }
    return std::string("(nothing raised)");
  };
  EXPECT_EQ(message([&] { base.RegisterController(); }),
            "TKWOThemesControllerBase.RegisterController method undefined!");
  EXPECT_EQ(message([&] { base.UnregisterController(); }),
            "TKWOThemesControllerBase.UnregisterController method undefined!");
  EXPECT_EQ(message([&] { base.GetThemeRenderer(); }),
            "TKWOThemesControllerBase.GetThemeRenderer method is not implemented!");
  // Unlike the renderer's base, this one keeps both values.
  base.SetFormThemeProvidersEnabled(true);
  base.SetFormThemeProviderOptions({ftpThemedNCArea});
  EXPECT_TRUE(base.GetFormThemeProvidersEnabled());
  EXPECT_TRUE(base.GetFormThemeProviderOptions().Contains(ftpThemedNCArea));
  EXPECT_EQ(GetOrdProp(&base, "Enabled"), 1);

  // Disabled at first, and not current once Other is selected, so both effects of SetEnabled(true)
  // can be seen below.
  TMockRenderer renderer(false, "Mock");
  KWOThemeServices()->RegisterThemeRenderer(&renderer);
  TMockRenderer other(true, "Other");
  KWOThemeServices()->RegisterThemeRenderer(&other);
  KWOThemeServices()->SelectThemeRenderer("Other");
  TComponent owner(nullptr);
  // Inserted after construction and not through the constructor: while a base constructor runs,
  // virtual calls do not reach TTestController's RegisterController.
  auto* controller = new TTestController(nullptr, &renderer);
  owner.InsertComponent(controller);
  EXPECT_EQ(controller->Registered, 1);
  new TComponent(&owner);  // any insertion registers again
  EXPECT_EQ(controller->Registered, 2);

  controller->SetEnabled(true);
  EXPECT_TRUE(renderer.GetEnabled());
  EXPECT_EQ(KWOThemeServices()->CurrentRenderer(), &renderer);
  // Disabling switches the renderer off but leaves it the current one; Other is not selected
  // again.
  controller->SetEnabled(false);
  EXPECT_FALSE(renderer.GetEnabled());
  EXPECT_EQ(KWOThemeServices()->CurrentRenderer(), &renderer);

  // Removal triggers the one unregistration and leaves the controller without an owner, so it is
  // deleted by hand after the count has been read.
  owner.RemoveComponent(controller);
  EXPECT_EQ(controller->Unregistered, 1);
  delete controller;
}

}  // namespace
