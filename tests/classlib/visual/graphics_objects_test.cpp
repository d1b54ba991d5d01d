// Fonts, pens and brushes: descriptions, handles shared by description, change events.
#include "GraphicsTestUtil.h"

#include <gtest/gtest.h>

namespace {

LOGFONTW LogFontOf(HFONT font) {
  LOGFONTW f{};
  GetObjectW(font, sizeof f, &f);
  return f;
}

struct Counter {
  int count = 0;
  TObject* last = nullptr;
  void Handler(TObject* sender) {
    ++count;
    last = sender;
  }
  // The event holds the address of this counter, so a copy of the counter would not receive the
  // calls.
  TNotifyEvent Event() { return TNotifyEvent(this, &Counter::Handler); }
};

}  // namespace

TEST(FontTest, OneDescriptionSharesOneHandleAndAChangeMovesOnlyTheChangedFont) {
  TFont a, b;
  Counter changesA, changesB;
  a.OnChange = changesA.Event();
  b.OnChange = changesB.Event();
  a.SetName("Tahoma");
  b.SetName("Tahoma");
  const HFONT shared = a.Handle();
  EXPECT_EQ(b.Handle(), shared);

  a.SetStyle({fsBold});
  // Two events so far: the name and the style. The other font has had only its name set and stays
  // at 1.
  EXPECT_EQ(changesA.count, 2);
  EXPECT_EQ(changesA.last, &a);
  EXPECT_EQ(changesB.count, 1);
  EXPECT_NE(a.Handle(), shared);
  EXPECT_EQ(b.Handle(), shared);
  EXPECT_EQ(LogFontOf(b.Handle()).lfWeight, FW_NORMAL);

  a.SetStyle({});
  EXPECT_EQ(a.Handle(), shared);  // back to the shared description
  a.SetStyle({});
  EXPECT_EQ(changesA.count, 3);  // no change, no event
}

TEST(FontTest, AFontNobodyHoldsIsKeptAWhileThenDeleted) {
  HFONT handle;
  {
    TFont font;
    font.SetName("Handle Deletion Probe");
    handle = font.Handle();
  }
  // The font object is gone, but its handle is still a valid GDI font because released handles are
  // kept for reuse.
  EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_FONT));
  {
    TFont again;  // the same description finds the kept handle
    again.SetName("Handle Deletion Probe");
    EXPECT_EQ(again.Handle(), handle);
  }
  // Forty different heights, -100 to -139, give forty new descriptions and push the probe out of
  // the kept handles. Calling Handle matters, since it is what requests the GDI font.
  for (int i = 0; i < 40; ++i) {
    TFont other;
    other.SetHeight(-100 - i);
    other.Handle();
  }
  // GetObjectType returns 0 for a handle that is no longer valid.
  EXPECT_EQ(GetObjectType(handle), 0u);
}

TEST(FontTest, DescriptionReachesTheLogicalFont) {
  TFont font;
  EXPECT_EQ(font.Name(), "MS Sans Serif");
  EXPECT_EQ(font.Size(), 8);
  // Height is the negated size in pixels: 8 points * 96 / 72 = 10.67, rounded to 11.
  EXPECT_EQ(font.Height(), -11);  // 96 pixels per inch
  EXPECT_EQ(font.Color(), clWindowText);

  font.SetName(u8"Arial");
  font.SetSize(12);
  font.SetStyle({fsBold, fsItalic, fsUnderline, fsStrikeOut});
  font.SetCharset(204);
  // The angle is in tenths of a degree, so 900 is a quarter turn. Escapement and orientation must
  // both receive it.
  font.SetOrientation(900);
  font.SetQuality(fqNonAntialiased);
  font.SetPitch(fpFixed);
  // 12 * 96 / 72 = 16.
  EXPECT_EQ(font.Height(), -16);
  const LOGFONTW f = LogFontOf(font.Handle());
  EXPECT_STREQ(f.lfFaceName, L"Arial");
  EXPECT_EQ(f.lfHeight, -16);
  EXPECT_EQ(f.lfWeight, FW_BOLD);
  EXPECT_TRUE(f.lfItalic && f.lfUnderline && f.lfStrikeOut);
  EXPECT_EQ(f.lfCharSet, 204);
  EXPECT_EQ(f.lfEscapement, 900);
  EXPECT_EQ(f.lfOrientation, 900);
  EXPECT_EQ(f.lfQuality, NONANTIALIASED_QUALITY);
  // The two lowest bits hold the pitch; the mask drops the font family stored above them.
  EXPECT_EQ(f.lfPitchAndFamily & 3, FIXED_PITCH);
  EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));

  font.SetHeight(-20);
  // The reverse calculation: 20 * 72 / 96 = 15.
  EXPECT_EQ(font.Size(), 15);
  font.SetPixelsPerInch(120);
  font.SetSize(12);
  // At 120 pixels per inch the same 12 points give 12 * 120 / 72 = 20.
  EXPECT_EQ(font.Height(), -20);
}

TEST(FontTest, AssignCopiesTheDescriptionAndTheColourAndSharesTheHandle) {
  TFont a, b;
  a.SetName("Courier New");
  a.SetColor(clRed);
  Counter changes;
  b.OnChange = changes.Event();
  b.Assign(&a);
  // Name and colour both differ, yet Assign reports them as one change. Repeating it below changes
  // nothing and raises no event.
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(b.Name(), "Courier New");
  EXPECT_EQ(b.Color(), clRed);
  EXPECT_EQ(b.Handle(), a.Handle());
  b.Assign(&a);
  EXPECT_EQ(changes.count, 1);
}

TEST(FontTest, SetHandleTakesOverAForeignFont) {
  LOGFONTW f{};
  f.lfHeight = -13;
  wcscpy(f.lfFaceName, L"Tahoma");
  HFONT handle = CreateFontIndirectW(&f);
  {
    TFont font;
    font.SetHandle(handle);
    // The very handle passed in is used, and the description is read back from it, so Name and
    // Height match the foreign font.
    EXPECT_EQ(font.Handle(), handle);
    EXPECT_EQ(font.Name(), "Tahoma");
    EXPECT_EQ(font.Height(), -13);
  }
  EXPECT_EQ(GetObjectType(handle), 0u);  // owned, so deleted with the font
}

TEST(PenBrushTest, SharedHandlesAndDescriptions) {
  TPen p1, p2;
  p1.SetColor(clRed);
  p1.SetWidth(3);
  p2.SetColor(clRed);
  p2.SetWidth(3);
  EXPECT_EQ(p1.Handle(), p2.Handle());
  LOGPEN lp{};
  GetObjectW(p1.Handle(), sizeof lp, &lp);
  EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  p2.SetWidth(0);
  // A width of 0 is raised to 1, so the pen no longer matches the description of the other and
  // gets a different handle.
  EXPECT_EQ(p2.Width(), 1);
  EXPECT_NE(p1.Handle(), p2.Handle());

  TBrush b1, b2;
  b1.SetColor(clBtnFace);  // a system colour is resolved when the handle is made
  b2.SetColor(clBtnFace);
  EXPECT_EQ(b1.Handle(), b2.Handle());
  LOGBRUSH lb{};
  GetObjectW(b1.Handle(), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
  b2.SetStyle(bsDiagCross);
  GetObjectW(b2.Handle(), sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_DIAGCROSS));
  b2.SetStyle(bsClear);
  // The order matters: the colour is set after bsClear, and it is this call that turns the style
  // back to solid.
  b2.SetColor(clRed);
  EXPECT_EQ(b2.Style(), bsSolid);  // a colour makes a clear brush solid
}

TEST(ColorTest, ColorToRGBResolvesSystemColoursOnly) {
  EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColorToRGB(clHighlight), static_cast<TColor>(GetSysColor(COLOR_HIGHLIGHT)));
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // clNone is not a system colour index and comes back unchanged.
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  // The palette-relative mark is the high byte 0x02, and it is kept: 0x123456 gives 0x02123456.
  EXPECT_EQ(ColorToRGB(PaletteRelative(0x123456)), 0x02123456);
}
