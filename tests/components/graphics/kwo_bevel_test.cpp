// The bevel settings (KWOBevel.h): the extents per mode and style, ClientRect, the steps of its
// painting, which always end on ClientRect, and its notifications.
#include "components/graphics/KWOBevel.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

struct TBevelCounter : TObject {
  int Count = 0;
  bool SawModeChanging = false;
  TKWOBevel* Bevel = nullptr;
  void Changed(TObject*) {
    ++Count;
    if (Bevel && Bevel->ModeChanging()) SawModeChanging = true;
  }
};

// A bevel set up by a function, and what it must report.
struct TCase {
  const char* name;
  std::function<void(TKWOBevel&)> setUp;
  int extent, clientExtent;
};

const TCase kCases[] = {
    {"default", [](TKWOBevel&) {}, 0, 0},
    {"raised 2, frame lowered 1, border 1",
     [](TKWOBevel& b) {
       b.SetStyleOuter(bvRaised);
       b.SetWidth(1, 2);
       b.SetStyleInner(bvFrameLowered);
       b.SetBorderWidth(1);
     },
     5, 5},
    {"flat and space count their widths",
     [](TKWOBevel& b) {
       b.SetStyleOuter(bvFlat);
       b.SetWidth(1, 3);
       b.SetStyleInner(bvSpace);
       b.SetWidth(0, 2);
       b.SetBorderSpace(1);
     },
     6, 6},
    {"inner shadow counts its width",
     [](TKWOBevel& b) {
       b.SetStyleInner(bvShadow);
       b.SetWidth(0, 4);
     },
     4, 4},
    {"outer shadow lies right and bottom",
     [](TKWOBevel& b) {
       b.SetStyleOuter(bvShadow);
       b.SetWidth(1, 3);
       b.SetWidth(0, 2);
       b.SetBorderSpace(1);
       b.SetBorderWidth(7);  // not used with an outer shadow
     },
     3, 6},
    {"outer shadow without inner frame",
     [](TKWOBevel& b) {
       b.SetStyleOuter(bvShadow);
       b.SetWidth(1, 4);
       b.SetWidth(0, 0);
     },
     0, 4},
    {"frame styles of width 0 take one pixel",
     [](TKWOBevel& b) {
       b.SetStyleOuter(bvFrameRaised);
       b.SetWidth(1, 0);
     },
     1, 1},
    {"standard single", [](TKWOBevel& b) { b.SetMode(bmStandard); b.SetStyle(lsSingle); }, 1, 1},
    {"standard raised with inner border",
     [](TKWOBevel& b) {
       b.SetMode(bmStandard);
       b.SetStyle(lsRaised);
       b.SetBorderSpace(3);
     },
     5, 5},
    {"edge on all sides", [](TKWOBevel& b) { b.SetMode(bmEdge); }, 2, 2},
    {"edge on top and bottom",
     [](TKWOBevel& b) {
       b.SetMode(bmEdge);
       b.SetBorderSides({fsTop, fsBottom});
       b.SetBorderSpace(1);
     },
     3, 3},
    {"edge on no side", [](TKWOBevel& b) { b.SetMode(bmEdge); b.SetBorderSides({}); b.SetBorderSpace(2); }, 2, 2},
    {"windows", [](TKWOBevel& b) { b.SetMode(bmWindows); b.SetBorderSpace(1); }, 3, 3},
    {"windows with the window's border", [](TKWOBevel& b) { b.SetMode(bmWindows); b.SetBorderSpace(1); b.SetNoFrame(true); }, 0, 0},
};

TEST(KWOBevelTest, ExtentsClientRectAndPaintingAgree) {
  const TRect rect(10, 20, 110, 90);
  for (const TCase& c : kCases) {
    TKWOBevel bevel(nullptr);
    c.setUp(bevel);
    EXPECT_EQ(bevel.GetBevelExtend(), c.extent) << c.name;
    EXPECT_EQ(bevel.Extent(), c.extent) << c.name;
    EXPECT_EQ(bevel.ClientExtent(), c.clientExtent) << c.name;
    const TRect client = bevel.ClientRect(rect);
    EXPECT_EQ(client, TRect(10 + c.extent, 20 + c.extent, 110 - c.clientExtent, 90 - c.clientExtent)) << c.name;
    for (bool transparent : {false, true}) {
      TRect inner;
      const auto steps = bevel.PaintSteps(rect, transparent, &inner);
      EXPECT_EQ(inner, client) << c.name << (transparent ? " transparent" : "");
      if (c.extent == 0 && c.clientExtent == 0) {
        EXPECT_TRUE(steps.empty()) << c.name << ": no room, no painting";
      }
    }
  }
}

TEST(KWOBevelTest, CustomStepsInOrder) {
  TKWOBevel bevel(nullptr);
  bevel.SetStyleOuter(bvRaised);
  bevel.SetWidth(1, 2);
  bevel.SetStyleInner(bvFrameLowered);
  bevel.SetBorderWidth(1);
  bevel.SetBorderSpace(2);
  const auto steps = bevel.PaintSteps(TRect(0, 0, 50, 40), false);
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].Kind, TKWOBevelStep::Frame3D);
  EXPECT_EQ(steps[0].Style, bvRaised);
  EXPECT_EQ(steps[0].Rect, TRect(0, 0, 50, 40));
  EXPECT_EQ(steps[1].Kind, TKWOBevelStep::Rings);
  EXPECT_EQ(steps[1].Rect, TRect(2, 2, 48, 38));
  EXPECT_EQ(steps[1].Width, 1);
  EXPECT_EQ(steps[2].Style, bvFrameLowered);
  EXPECT_EQ(steps[2].Rect, TRect(3, 3, 47, 37));
  EXPECT_EQ(steps[3].Kind, TKWOBevelStep::Rings);
  EXPECT_EQ(steps[3].Rect, TRect(5, 5, 45, 35));
  EXPECT_EQ(steps[3].Width, 2);
  // Transparent: the rings are skipped over, not painted.
  EXPECT_EQ(bevel.PaintSteps(TRect(0, 0, 50, 40), true).size(), 2u);
}

TEST(KWOBevelTest, EdgeOnSomeSidesFillsTheOthersStrips) {
  TKWOBevel bevel(nullptr);
  bevel.SetMode(bmEdge);
  bevel.SetBorderSides({fsTop, fsBottom});
  bevel.SetEdgeStyle(etSunken);
  auto steps = bevel.PaintSteps(TRect(0, 0, 30, 20), false);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].EdgeFlags, 10u);       // EDGE_SUNKEN
  EXPECT_EQ(steps[0].SideFlags, 2u | 8u);  // BF_TOP | BF_BOTTOM
  const std::vector<TRect> strips{TRect(0, 0, 2, 20), TRect(28, 0, 30, 20)};
  EXPECT_EQ(steps[0].Strips, strips);
  steps = bevel.PaintSteps(TRect(0, 0, 30, 20), true);
  EXPECT_TRUE(steps[0].Strips.empty());
  const struct {
    TKWOEdgeStyle style;
    std::uint32_t flags;
  } edges[] = {{etRaisedInner, 4}, {etRaisedOuter, 1}, {etSunkenInner, 8}, {etSunkenOuter, 2},
               {etBump, 9},        {etEtched, 6},      {etRaised, 5},      {etSunken, 10}};
  bevel.SetBorderSides(kKWOAllFrameSides);
  for (const auto& e : edges) {
    bevel.SetEdgeStyle(e.style);
    steps = bevel.PaintSteps(TRect(0, 0, 30, 20), false);
    EXPECT_EQ(steps[0].EdgeFlags, e.flags);
    EXPECT_EQ(steps[0].SideFlags, 15u);
    EXPECT_TRUE(steps[0].Strips.empty());
  }
}

TEST(KWOBevelTest, NotificationsModeChangingAndSummary) {
  TKWOBevel bevel(nullptr);
  TBevelCounter counter;
  counter.Bevel = &bevel;
  bevel.OnChange = TNotifyEvent(&counter, &TBevelCounter::Changed);
  EXPECT_EQ(bevel.GetSetStr(), "{Custom}");
  bevel.SetStyle(lsRaised);
  EXPECT_EQ(counter.Count, 0) << "the standard style notifies only in bmStandard";
  bevel.SetMode(bmStandard);
  EXPECT_EQ(counter.Count, 1);
  EXPECT_TRUE(counter.SawModeChanging);
  EXPECT_FALSE(bevel.ModeChanging());
  EXPECT_EQ(bevel.Extent(), 2);
  EXPECT_EQ(bevel.GetSetStr(), "{Standard}");
  bevel.SetStyle(lsSingle);
  bevel.SetWidth(0, 80);
  EXPECT_EQ(bevel.WidthInner(), 50);
  bevel.SetColor(2, clBlack);
  bevel.SetColor(2, clBlack);
  EXPECT_EQ(counter.Count, 4);

  TKWOBevel copy(nullptr);
  TBevelCounter copied;
  copy.OnChange = TNotifyEvent(&copied, &TBevelCounter::Changed);
  copy.Assign(&bevel);
  EXPECT_EQ(copied.Count, 1);
  EXPECT_EQ(copy.Mode(), bmStandard);
  EXPECT_EQ(copy.StandardStyle(), lsSingle);
  EXPECT_EQ(copy.ShadowColor(), clBlack);
  EXPECT_EQ(copy.Extent(), 1);
  for (const char* name : {"StyleInner", "StyleOuter", "WidthInner", "WidthOuter", "BorderColor", "LightColor",
                           "ShadowColor", "BorderInnerWidth", "BorderWidth", "BorderSides", "EdgeStyle", "StandardStyle"}) {
    TKWOBevel fresh(nullptr);
    EXPECT_FALSE(GetPropInfo(&fresh, name)->IsStored(&fresh)) << name;
  }
  TKWOBevel fresh(nullptr);
  EXPECT_TRUE(GetPropInfo(&fresh, "Mode")->IsStored(&fresh)) << "Mode has no stream default";
}

}  // namespace
