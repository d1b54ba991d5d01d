// The caption and layout settings objects (KWO3DCaption.h, KWOGlyphTextLayout.h): defaults, which
// changes notify, Assign, the summaries and the form streams.
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOGlyphTextLayout.h"


#include <gtest/gtest.h>

namespace {

// Counts the notifications of a sub-object.
struct TCounter : TObject {
  // Stays at zero until a watched object notifies; the tests compare it after groups of calls, so
  // the expected values are running totals.
  int Count = 0;
  void Changed(TObject*) { ++Count; }
  // Takes the place of any handler the object had. Changes made before this call are not counted.
  void Watch(TKWOObject* object) { object->OnChange = TNotifyEvent(this, &TCounter::Changed); }
};

TEST(KWO3DCaptionTest, DefaultsAndSettersThatCompare) {
  TKWOFxCaption caption(nullptr);
  EXPECT_EQ(caption.DisabledStyle(), dsAuto);
  EXPECT_EQ(caption.LightDepth(), 1);
  EXPECT_EQ(caption.ShadowDepth(), 1);
  EXPECT_EQ(caption.LightColor(), clBtnHighlight);
  EXPECT_EQ(caption.ShadowColor(), clBtnShadow);
  EXPECT_EQ(caption.Style(), tdNone);
  EXPECT_EQ(caption.Orientation(), toTopLeft);
  EXPECT_EQ(caption.Tracing(), 0);
  TCounter counter;
  counter.Watch(&caption);
  caption.SetTracing(0);
  EXPECT_EQ(counter.Count, 0) << "SetTracing(0) at 0 sends nothing";
  caption.SetTracing(3);
  // Index 1 is the shadow and index 0 the light, for depths and colours alike, as the checks below
  // show.
  caption.SetDepth(1, 4);
  caption.SetColor(0, clRed);
  caption.SetColor(0, clRed);
  // Tracing, depth and the first SetColor notify once each; the second SetColor repeats the value
  // and is silent.
  EXPECT_EQ(counter.Count, 3);
  EXPECT_EQ(caption.ShadowDepth(), 4);
  EXPECT_EQ(caption.LightColor(), clRed);
}

TEST(KWO3DCaptionTest, FxAngleAndOffsets) {
  TKWOFxCaption caption(nullptr);
  TCounter counter;
  counter.Watch(&caption);
  // A full turn is reduced to 0, which is the angle already held, so nothing is sent.
  caption.SetAngle(360);
  EXPECT_EQ(caption.Angle(), 0);
  EXPECT_EQ(counter.Count, 0);
  // 450 - 360 = 90 is a real change and brings the count to 1.
  caption.SetAngle(450);
  EXPECT_EQ(caption.Angle(), 90);
  caption.SetPosXY(5, 7);
  EXPECT_EQ(counter.Count, 2) << "both offsets, one notification";
  EXPECT_EQ(caption.PosX(), 5);
  EXPECT_EQ(caption.PosY(), 7);
  caption.SetPosXY(5, 7);
  EXPECT_EQ(counter.Count, 2) << "measuring again writes the same offsets: no notification";
  // Inside an update of the owner's the bracket stays open.
  caption.BeginUpdate();
  // The offsets change inside an open update. That IsUpdating still holds afterwards shows that
  // SetPosXY closes no more than it opened itself.
  caption.SetPosXY(1, 1);
  EXPECT_TRUE(caption.IsUpdating());
  // Passing false closes the update without a notification, so the count stays at 2 although the
  // offsets are new.
  caption.EndUpdate(false);
  EXPECT_EQ(counter.Count, 2);
}

TEST(KWO3DCaptionTest, Summaries) {
  TKWOFxCaption caption(nullptr);
  EXPECT_EQ(caption.GetSetStr(), "{None}");
  caption.SetStyle(tdSunken);
  // The qualified call picks the base class's summary, which here gives the style alone; the Fx
  // summary below adds the rotation.
  EXPECT_EQ(caption.TKWO3DCaption::GetSetStr(), "{Sunken}");
  caption.SetStyle(tdPColorRaised);
  caption.SetAngle(45);
  EXPECT_EQ(caption.GetSetStr(), "{PColorRaised, rot: 45}");
}

TEST(KWO3DCaptionTest, AssignCopiesInOneNotification) {
  TKWOFxCaption source(nullptr), target(nullptr);
  source.SetStyle(tdExtrudeEnh);
  source.SetOrientation(toBottomRight);
  source.SetDepth(0, 3);
  source.SetTracing(-2);
  source.SetDisabledStyle(ds3d);
  source.SetAngle(270);
  source.SetPosXY(2, 9);
  TCounter counter;
  // Watching starts on the target after the source is set up, so the count shows Assign alone.
  counter.Watch(&target);
  target.Assign(&source);
  EXPECT_EQ(counter.Count, 1);
  // The summary holds style and angle, so this one comparison covers both; the other values are
  // checked one by one.
  EXPECT_EQ(target.GetSetStr(), source.GetSetStr());
  EXPECT_EQ(target.Orientation(), toBottomRight);
  EXPECT_EQ(target.LightDepth(), 3);
  EXPECT_EQ(target.Tracing(), -2);
  EXPECT_EQ(target.DisabledStyle(), ds3d);
  EXPECT_EQ(target.PosY(), 9);
  // A plain 3D caption takes the 3D values of an Fx caption.
  TKWO3DCaption plain(nullptr);
  plain.Assign(&source);
  EXPECT_EQ(plain.Style(), tdExtrudeEnh);
  TKWOGlyphTextLayout layout(nullptr);
  // A layout is no caption, and Assign between unrelated classes must throw rather than leave the
  // target silently unchanged.
  EXPECT_THROW(plain.Assign(&layout), EConvertError);
}

TEST(KWOGlyphTextLayoutTest, DefaultsSettersAndAssign) {
  TKWOGlyphTextLayout layout(nullptr);
  EXPECT_EQ(layout.Alignment(), agTopLeft);
  EXPECT_EQ(layout.AlignText2Glyph(), taRight);
  EXPECT_EQ(layout.Spacing(), 2);
  EXPECT_EQ(layout.GetSetStr(), "");
  TKWOButtonLayout button(nullptr);
  EXPECT_EQ(button.Alignment(), agCenter);
  EXPECT_FALSE(button.Arrow());
  EXPECT_EQ(button.ArrowColor(), clBlack);
  EXPECT_EQ(button.ArrowIndent(), 3);
  EXPECT_EQ(button.ArrowPosition(), apRightText);
  EXPECT_EQ(button.ArrowSize(), 3);

  TCounter counter;
  counter.Watch(&button);
  // Index 1 is the vertical offset, which is already 0, and 2 is already the spacing: neither call
  // notifies.
  button.SetOffset(1, 0);
  button.SetSpacing(2);
  EXPECT_EQ(counter.Count, 0);
  button.SetOffset(1, 4);
  button.SetInteger(0, 5);
  button.SetInteger(7, 99);  // any other index only notifies
  // The size is limited to 10, so 40 is stored as 10; this still counts as one change from 3.
  button.SetArrowSize(40);
  // One notification each for the offset, the arrow indent (index 0), the unknown index 7 and the
  // arrow size.
  EXPECT_EQ(counter.Count, 4);
  EXPECT_EQ(button.OffsetY(), 4);
  EXPECT_EQ(button.ArrowIndent(), 5);
  EXPECT_EQ(button.ArrowSize(), 10);

  TKWOButtonLayout copy(nullptr);
  // These two setters notify the button's own counter; the one for the copy is attached later and
  // sees just the Assign.
  button.SetArrow(true);
  button.SetAlignText2Glyph(taBottomLeft);
  TCounter copied;
  copied.Watch(&copy);
  copy.Assign(&button);
  EXPECT_EQ(copied.Count, 1);
  EXPECT_TRUE(copy.Arrow());
  EXPECT_EQ(copy.AlignText2Glyph(), taBottomLeft);
  EXPECT_EQ(copy.OffsetY(), 4);
  EXPECT_EQ(copy.ArrowSize(), 10);
  // A plain layout takes the layout part of a button layout.
  layout.Assign(&button);
  // agCenter is the button layout's default, while a plain layout starts at agTopLeft, so this
  // value can only have come from the Assign.
  EXPECT_EQ(layout.Alignment(), agCenter);
}

TEST(KWO3DCaptionTest, PublishedPropertiesWithTheirDefaults) {
  TKWOFxCaption caption(nullptr);
  // A property at its default is not written to a form stream, so IsStored must be false for each
  // name on a fresh object. This fails if a constructor's value and the published default drift
  // apart.
  for (const char* name : {"DisabledStyle", "LightDepth", "ShadowDepth", "LightColor", "ShadowColor", "Style",
                           "Orientation", "Tracing", "Angle", "PosX", "PosY"})
    EXPECT_FALSE(GetPropInfo(&caption, name)->IsStored(&caption)) << name << " is at its default";
  // Writing by name must reach the same state as the setters, which the typed getters below
  // confirm.
  SetOrdProp(&caption, "Style", tdShadow);
  SetOrdProp(&caption, "ShadowDepth", 6);
  SetOrdProp(&caption, "PosY", 12);
  EXPECT_EQ(caption.Style(), tdShadow);
  EXPECT_EQ(caption.ShadowDepth(), 6);
  EXPECT_EQ(caption.PosY(), 12);
  // An enumeration is given as the name of its value, not as a number.
  EXPECT_EQ(GetPropValueText(&caption, GetPropInfo(&caption, "Style")), "tdShadow");
  EXPECT_TRUE(GetPropInfo(&caption, "ShadowDepth")->IsStored(&caption));
  TKWOButtonLayout layout(nullptr);
  for (const char* name : {"Alignment", "AlignText2Glyph", "OffsetX", "OffsetY", "Spacing", "Arrow", "ArrowColor",
                           "ArrowIndent", "ArrowPosition", "ArrowSize"})
    EXPECT_FALSE(GetPropInfo(&layout, name)->IsStored(&layout)) << name << " is at its default";
  TKWOGlyphTextLayout plain(nullptr);
  // The plain layout stores Alignment even at its initial value, unlike the button layout, whose
  // Alignment passed the loop above as not stored.
  EXPECT_TRUE(GetPropInfo(&plain, "Alignment")->IsStored(&plain)) << "no stream default";
}

}  // namespace
