// The tab strip's painting: the page border, the strip, each tab in its style (themed tabs are the
// theme's top tabs, flipped or turned off screen for the other edges), texts and images, the focus
// rectangle, and the close and scroll buttons.
#include "components/controls/KWOTabControl.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOLabelRules.h"
#include "components/graphics/KWOBmpWindows.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <numbers>

namespace {

// Parts and states of the tab class.
constexpr int kTabItem = 1;
// Tabs on every edge are drawn with this part and then flipped or turned; kTabItem serves only to
// ask for the strip's fill colour.
constexpr int kTopTabItem = 5;
constexpr int kTabNormal = 1;
constexpr int kTabHot = 2;
constexpr int kTabSelected = 3;

constexpr TKWOBorderSides kAllSides{ebsLeft, ebsRight, ebsTop, ebsBottom};

// Left and top are zero among the DT_ flags, so agTopCenter needs only DT_CENTER. The last return
// catches values outside the enumeration.
std::uint32_t alignmentFlags(TKWOAlignment alignment) {
  switch (alignment) {
    case agTopLeft: return DT_LEFT;
    case agTopCenter: return DT_CENTER;
    case agTopRight: return DT_RIGHT;
    case agCenterLeft: return DT_VCENTER;
    case agCenter: return DT_VCENTER | DT_CENTER;
    case agCenterRight: return DT_VCENTER | DT_RIGHT;
    case agBottomLeft: return DT_BOTTOM;
    case agBottomCenter: return DT_BOTTOM | DT_CENTER;
    case agBottomRight: return DT_BOTTOM | DT_RIGHT;
  }
  return DT_LEFT;
}

// LineTo leaves out its end pixel, so callers give an end point one past the last pixel they want.
// The pen stays at that end point, and some callers go on from there in another colour. The list
// must hold at least one point.
void polyline(TCanvas* canvas, TColor color, std::initializer_list<TPoint> points) {
  canvas->Pen()->SetColor(color);
  auto it = points.begin();
  canvas->MoveTo(it->x, it->y);
  for (++it; it != points.end(); ++it) canvas->LineTo(it->x, it->y);
}

}  // namespace

// The colour behind the tabs, also used as the ground under turned themed tabs and for the button
// frames of net tabs. A theme that answers clNone falls back to the control's own colour, as do
// design time and the themed modes other than native.
TColor TKWOCustomTabControl::GetTabAreaColor() {
  if (IsThemed()) {
    if (!ComponentState().Contains(csDesigning) && UseThemeMode() == ttmNative) {
      const TColor c = KWOThemeServices()->GetThemeColor(ttmNative, teTab, kTabItem, 0, kKWOFillColorProp);
      if (c != clNone) return c;
    }
    return Color();
  }
  return tabStyle_ == tsNetTabs ? KWOIncColor(tabBkColor_, 20, 20, 20) : tabBkColor_;
}

void TKWOCustomTabControl::drawBorder(const TRect& pages) {
  TCanvas* canvas = Canvas();
  if (IsThemed()) {
    KWOThemeServices()->DrawElement(UseThemeMode(), canvas->Handle(), TThemedElementDetails{teTab, kKWOTabPanePart, 0},
                                    pages);
    return;
  }
  FillControl();
  // The button styles stand apart from the page, so they get no frame even when the border option
  // is set.
  if (options_.Contains(toShowBorder) && !buttonStyle())
    KWODrawButtonFrame(canvas->Handle(), pages, true, false, clBtnFace, false, kAllSides);
}

void TKWOCustomTabControl::Paint() {
  if (!Showing()) return;
  // Cleared before any early return, so a strip that is not drawn leaves no old area behind;
  // ShowPageChange takes an empty area as a reason to repaint the whole control.
  tabArea_ = TRect();
  if (!HasVisibleTabs() && options_.Contains(toNoTabIfEmpty)) {
    // The list of laid-out tabs goes as well, so it does not keep tabs that are no longer on
    // screen.
    tabList_.clear();
    drawBorder(ClientRect());
    return;
  }
  if (!showTabs_) {
    tabList_.clear();
    return;
  }
  TRect area = GetTabAreaRect();
  TRect pages = ClientRect();
  // The pages get what the strip leaves: with a client height of 200 and a top strip ending at 24,
  // the border runs from 24 to 200.
  switch (tabPosition_) {
    case tpTop: pages.Top = area.Bottom; break;
    case tpBottom: pages.Bottom = area.Top; break;
    case tpLeft: pages.Left = area.Right; break;
    case tpRight: pages.Right = area.Left; break;
  }
  drawBorder(pages);
  // The strip comes after the border, so a selected tab that reaches over the page's edge stays
  // visible.
  drawTabs(Canvas(), area, false);
  Canvas()->Font()->Assign(Font());
}

// Draws the ground and outline of an unthemed tab. The ground uses the brush colour that DrawTab
// has already set, and the side facing the pages is left open so that the tab seems to join its
// page.
void TKWOCustomTabControl::drawTabEdges(const TRect& r) {
  TCanvas* canvas = Canvas();
  // When BackDrawArea returns true the plain fill is skipped, so it does not paint over that
  // background.
  if (CheckOptimized() && BackDrawArea(canvas, r, TPoint(0, 0), 0)) {
  } else {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
  }
  const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  switch (tabStyle_) {
    case tsTabs:
      switch (tabPosition_) {
        case tpTop:
          // With L and T at 0, R at 60 and B at 20, the light line climbs from (0,19) to (0,2),
          // cuts the corner to (2,0) and stops at pixel 57. The dark line starts at (58,1) and
          // runs down column 59, with the softer shadow just inside it in column 58.
          polyline(canvas, clBtnHighlight, {{L, B - 1}, {L, T + 2}, {L + 2, T}, {R - 2, T}});
          polyline(canvas, cl3DDkShadow, {{R - 2, T + 1}, {R - 1, T + 2}, {R - 1, B}});
          polyline(canvas, clBtnShadow, {{R - 2, T + 2}, {R - 2, B}});
          break;
        case tpBottom:
          polyline(canvas, clBtnHighlight, {{L, T}, {L, B - 3}, {L + 2, B - 1}});
          canvas->Pen()->SetColor(cl3DDkShadow);
          // Goes on from where the light line ended. That end pixel was left out by LineTo, so the
          // dark line paints it and no gap shows.
          canvas->LineTo(R - 3, B - 1);
          canvas->LineTo(R, B - 4);
          polyline(canvas, cl3DDkShadow, {{R - 1, B - 3}, {R - 1, T - 1}});
          polyline(canvas, clBtnShadow, {{L + 2, B - 2}, {R - 2, B - 2}});
          polyline(canvas, clBtnShadow, {{R - 2, B - 3}, {R - 2, T - 1}});
          break;
        case tpLeft:
          polyline(canvas, clBtnHighlight, {{R, T}, {L + 2, T}, {L, T + 2}, {L, B - 2}});
          polyline(canvas, cl3DDkShadow, {{L + 1, B - 2}, {L + 2, B - 1}, {R, B - 1}});
          polyline(canvas, clBtnShadow, {{L + 2, B - 2}, {R, B - 2}});
          break;
        case tpRight:
          polyline(canvas, clBtnHighlight, {{L, T}, {R - 3, T}, {R - 1, T + 2}});
          canvas->Pen()->SetColor(cl3DDkShadow);
          // Continues from (R - 1, T + 2), the end of the light line, in the dark colour.
          canvas->LineTo(R - 1, B - 3);
          canvas->LineTo(R - 3, B - 1);
          canvas->LineTo(L - 1, B - 1);
          polyline(canvas, clBtnShadow, {{R - 2, T + 2}, {R - 2, B - 2}});
          polyline(canvas, clBtnShadow, {{R - 3, B - 2}, {L - 1, B - 2}});
          break;
      }
      break;
    case tsSquareTabs: {
      TKWOBorderSides sides;
      switch (tabPosition_) {
        case tpTop: sides = {ebsLeft, ebsRight, ebsTop}; break;
        case tpBottom: sides = {ebsLeft, ebsRight, ebsBottom}; break;
        case tpLeft: sides = {ebsLeft, ebsTop, ebsBottom}; break;
        case tpRight: sides = {ebsRight, ebsTop, ebsBottom}; break;
      }
      KWODrawButtonFrame(canvas->Handle(), r, true, false, clBtnFace, false, sides);
      break;
    }
    case tsNetTabs: {
      const TColor light = KWOIncColor(clBtnHighlight, 20, 20, 20);
      switch (tabPosition_) {
        case tpTop:
          polyline(canvas, light, {{L, B - 1}, {L, T}, {R, T}});
          polyline(canvas, cl3DDkShadow, {{R - 1, T + 1}, {R - 1, B - 1}});
          break;
        case tpBottom:
          polyline(canvas, light, {{L, T}, {L, B + 1}});
          polyline(canvas, cl3DDkShadow, {{R, T}, {R, B}, {L, B}});
          break;
        case tpLeft:
          polyline(canvas, light, {{R - 1, T}, {L, T}, {L, B + 1}});
          polyline(canvas, cl3DDkShadow, {{L + 1, B}, {R, B}});
          break;
        case tpRight:
          polyline(canvas, light, {{L, T}, {R, T}});
          canvas->Pen()->SetColor(cl3DDkShadow);
          // The pen already stands at (R, T), so this draws the outer side downwards.
          canvas->LineTo(R, B + 1);
          polyline(canvas, cl3DDkShadow, {{L, B}, {R, B}});
          break;
      }
      break;
    }
    default: break;
  }
}

// The theme shape is laid out over r, but only themeRect of it reaches the canvas; an empty
// themeRect means all of r.
void TKWOCustomTabControl::drawThemedTab(const TRect& r, const TRect& themeRect, int state) {
  TCanvas* canvas = Canvas();
  const TThemedElementDetails details{teTab, kTopTabItem, state};
  const TKWOThemeMode mode = UseThemeMode();
  const TRect t = themeRect.IsEmpty() ? r : themeRect;
  if (tabPosition_ == tpTop) {
    KWOThemeServices()->DrawElement(mode, canvas->Handle(), details, r, &t);
    return;
  }
  // A top tab drawn aside, then flipped or turned into place.
  const bool sideways = KWOTabsVertical(tabPosition_);
  TBitmap top;
  top.SetPixelFormat(pf32bit);
  // On the left and right edges width and height change places: a tab 24 wide and 80 high is first
  // drawn as a top tab 80 wide and 24 high.
  top.SetSize(sideways ? r.Height() : r.Width(), sideways ? r.Width() : r.Height());
  // Theme parts may leave corners unpainted, so the bitmap is first filled with the strip's
  // colour; otherwise those corners would show whatever the bitmap held.
  top.Canvas()->Brush()->SetColor(GetTabAreaColor());
  top.Canvas()->FillRect(TRect(0, 0, top.Width(), top.Height()));
  KWOThemeServices()->DrawElement(mode, top.Canvas()->Handle(), details, TRect(0, 0, top.Width(), top.Height()));
  TBitmap placed;
  placed.SetPixelFormat(pf32bit);
  placed.SetSize(r.Width(), r.Height());
  if (tabPosition_ == tpBottom) KWOBmpFlipVertical(&top, &placed);
  else KWOBmpRotate(&top, &placed, tabPosition_ == tpLeft ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2);
  // The source offset keeps the picture in step with its clipped target: if t.Top is r.Top + 1,
  // copying starts at row 1 of the bitmap and its first row is left out.
  BitBlt(canvas->Handle(), t.Left, t.Top, t.Width(), t.Height(), placed.Canvas()->Handle(), t.Left - r.Left,
         t.Top - r.Top, SRCCOPY);
}

// Draws one tab in the order ground, edges, image and caption. Font and brush are set before the
// owner-draw branch, so an OnDrawTab handler starts with the tab's font and colour. With owner
// drawing on and no handler assigned, nothing is drawn.
void TKWOCustomTabControl::DrawTab(int index, const TRect& rect, bool selected) {
  TCanvas* canvas = Canvas();
  selectTabFont(canvas);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(GetTabColor(index));
  if (ownerDraw_) {
    if (OnDrawTab) OnDrawTab(this, index, rect, selected);
    return;
  }
  const bool themed = IsThemed();
  // A theme overrides the chosen style, so the button styles and net tabs take the ordinary tab
  // path while themed.
  const TKWOTabStyle style = themed ? tsTabs : tabStyle_;
  TRect r = rect;
  const bool lastLaidOut = !tabList_.empty() && tabList_.back().TabIndex == index;
  if (style == tsButtons) {
    // Leaves a 4 pixel gap between the button and the pages.
    if (tabPosition_ == tpTop) r.Bottom -= 4;
    if (tabPosition_ == tpBottom) r.Top += 4;
    KWODrawBtnFace(canvas, false, r, ubsWin40, selected ? bsOptionSet : bsUp, 4, clBtnFace);
    // The rectangle is rebuilt from rect, so the text does not depend on what the face drawing did
    // to r.
    r = rect;
    if (tabPosition_ == tpTop) r.Bottom -= 4;
    if (tabPosition_ == tpBottom) r.Top += 4;
  } else if (style == tsFlatButtons) {
    // The separator belongs between two tabs, so the last one laid out gets none.
    if (!lastLaidOut) {
      RECT edge{r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1};
      DrawEdge(canvas->Handle(), &edge, EDGE_ETCHED, BF_LEFT);
    }
    r.Left += 4;
    r.Right -= 4;
    if (tabPosition_ == tpTop) r.Bottom -= 4;
    if (tabPosition_ == tpBottom) r.Top += 4;
    if (selected) {
      TRect face = r;
      KWODrawBtnFace(canvas, false, face, ubsWin40, bsOptionSet, 4, clBtnFace);
    }
  } else {
    const bool vertical = KWOTabsVertical(tabPosition_);
    if (selected) {
      // The selected tab grows over its neighbours and the page's edge. The limits below keep it
      // inside the control along the strip: a first tab at Left 0 would become -2 and is put back
      // to 0.
      r.Inflate(2, 2);
      if (themed && tabPosition_ == tpBottom) r.Top -= 1;
      if (themed && tabPosition_ == tpRight) r.Left -= 2;
      if (!vertical) {
        r.Left = std::max(r.Left, 0);
        r.Right = std::min(r.Right, ClientWidth() - (themed ? 2 : 0));
      } else {
        r.Top = std::max(r.Top, 0);
        r.Bottom = std::min(r.Bottom, ClientHeight() - (themed ? 1 : 0));
      }
    } else if (themed) {
      if (tabPosition_ == tpBottom) r.Top -= 1;
      if (tabPosition_ == tpRight) r.Left -= 2;
    }
    if (themed) {
      // The shape is drawn over r but cut one pixel short on the page side. For a top tab ending
      // at 24, r ends at 26 and t at 25, so the shape's last row is not shown.
      TRect t = r;
      if (selected) {
        switch (tabPosition_) {
          case tpTop: t.Bottom -= 1; break;
          case tpBottom: t.Top += 1; break;
          case tpLeft: t.Right -= 1; break;
          case tpRight: t.Left += 1; break;
        }
      }
      // Selection wins over hot tracking, so the current tab does not change its look under the
      // pointer.
      const int state = selected ? kTabSelected : (hot_ == tbkTab && hotTab_ == index ? kTabHot : kTabNormal);
      drawThemedTab(r, t, state);
    } else if (style != tsNetTabs || selected) {
      drawTabEdges(r);
    } else if (!lastLaidOut) {
      // An unselected net tab has no outline, only a line that parts it from the next tab and
      // stops 2 pixels short at both ends.
      canvas->Pen()->SetColor(clBtnFace);
      if (!vertical) {
        canvas->MoveTo(r.Right, r.Top + 2);
        canvas->LineTo(r.Right, r.Bottom - 2);
      } else {
        canvas->MoveTo(r.Left + 2, r.Bottom);
        canvas->LineTo(r.Right - 2, r.Bottom);
      }
    }
  }
  TRect text = r;
  text.Inflate(-2, -2);
  drawTabText(index, text, r, selected);
}

// Places the image at the end where the caption starts, takes its room from text, and draws the
// caption in what is left. The frame is the whole tab and serves as the clip and as the base of
// the focus rectangle.
void TKWOCustomTabControl::drawTabText(int index, TRect text, const TRect& frame, bool selected) {
  TCanvas* canvas = Canvas();
  const int spacing = imageSpacing_;
  // The tab's own image, when the list has one for it.
  if (!IMLEmpty() && KWOIMLCount(ImageList(), ListIndex()) > index) {
    TBitmap image;
    KWOIMLItemBitmap(ImageList(), ListIndex(), index, &image);
    image.SetTransparent(true);
    // Spacing goes on both sides of the image: 16 wide with a spacing of 4 takes 24 from the text.
    const int advance = imageWidth_ + 2 * spacing;
    switch (tabPosition_) {
      case tpTop:
      case tpBottom:
        canvas->Draw(text.Left + spacing, text.Top + (text.Height() - imageHeight_) / 2, &image);
        text.Left += advance;
        break;
      case tpLeft:
        // On the left edge the caption reads upwards, so its start, and with it the image, is at
        // the bottom.
        canvas->Draw(text.Left + (text.Width() - imageHeight_) / 2, text.Bottom - spacing - imageWidth_, &image);
        text.Bottom -= advance;
        break;
      case tpRight:
        canvas->Draw(text.Left + (text.Width() - imageHeight_) / 2, text.Top + spacing, &image);
        text.Top += advance;
        break;
    }
  } else {
    switch (tabPosition_) {
      case tpTop:
      case tpBottom: text.Left += 3; break;
      case tpLeft: text.Bottom -= 3; break;
      case tpRight: text.Top += 3; break;
    }
  }
  std::uint32_t flags = DrawTextBiDiModeFlags(DT_SINGLELINE) | alignmentFlags(tabAlignment_);
  // The text colour.
  const bool hotTab = hot_ == tbkTab && hotTab_ == index;
  // Later choices override earlier ones: the control's font colour, then the theme's text colour
  // if it has one, then hotColor_ for a hot tab. Under the native theme the last step is left out,
  // and the theme's own hot colour stands.
  TColor color = Font()->Color();
  if (IsThemed() && !ComponentState().Contains(csDesigning)) {
    const int state = selected ? kTabSelected : (hotTab ? kTabHot : kTabNormal);
    const TColor themeColor = KWOThemeServices()->GetThemeColor(UseThemeMode(), teTab, kTopTabItem, state, kKWOTextColorProp);
    if (themeColor != clNone) color = themeColor;
  }
  if (hotTab && UseThemeMode() != ttmNative) color = hotColor_;
  canvas->Font()->SetColor(color);
  canvas->Brush()->SetStyle(bsClear);
  const AnsiString caption = GetTabText(index);
  const bool accel = options_.Contains(toShowAccelChar);
  TKWODrawTextStyles styles{GetTabEnabled(index) ? dtEnabled : dtDisabled, dt3DDisabled, dtClip};
  const TNotifyEvent change = tabCaption_->OnChange;
  // The caption object is turned and moved only for this drawing, so its change handler is
  // detached meanwhile. The scope guard resets the angle and position before putting the handler
  // back, and does so on an exception too.
  tabCaption_->OnChange = nullptr;
  const TScopeExit restore([&] {
    tabCaption_->SetPosXY(0, 0);
    tabCaption_->SetAngle(0);
    tabCaption_->OnChange = change;
    canvas->Font()->Assign(Font());
  });
  if (!KWOTabsVertical(tabPosition_)) {
    // With accelerators off, an "&" in a caption is drawn as an ordinary character.
    if (!accel) flags |= DT_NOPREFIX;
    tabCaption_->SetAngle(0);
    KWODrawTextExt(canvas, UnicodeString(caption), tabCaption_.get(), text, flags, styles, &frame);
  } else {
    tabCaption_->SetPosXY(0, 0);
    tabCaption_->SetAngle(tabPosition_ == tpLeft ? 90 : 270);
    TRect aligned;
    // The caption is aligned to the end where it begins: the bottom on the left edge, the top on
    // the right edge.
    KWOAlignTextRect(tabPosition_ == tpLeft ? agBottomCenter : agTopCenter, caption, tabCaption_.get(), text,
                     canvas->Font(), false, accel, flags, aligned);
    if (accel) drawTurnedAccelText(caption, aligned, flags, styles, frame);
    else KWODrawTextExt(canvas, UnicodeString(caption), tabCaption_.get(), aligned, flags, styles, &frame);
  }
  // The focus rectangle around the selected tab of a focused strip.
  if (selected && options_.Contains(toShowFocusRect) && TabStop() && Focused()) {
    TRect focus = frame;
    const int inset = buttonStyle() ? 1 : 3;
    focus.Inflate(-inset, -inset);
    canvas->Brush()->SetStyle(bsSolid);
    // The dotted rectangle takes its pattern from the device context's colours, so the text colour
    // is set to black instead of whatever the caption left there.
    SetTextColor(canvas->Handle(), 0);
    canvas->DrawFocusRect(focus);
  }
}

void TKWOCustomTabControl::drawTurnedAccelText(const AnsiString& caption, const TRect& place, std::uint32_t flags,
                                               TKWODrawTextStyles styles, const TRect& clip) {
  // A turned font is drawn without the platform's prefix handling, which would show the "&": the
  // text is drawn level on a key-coloured bitmap, turned, and copied in without the key colour.
  TCanvas* canvas = Canvas();
  if (place.IsEmpty()) return;
  // The key colour must differ from the text colour, or the transparent copy would drop the
  // letters too; fuchsia text therefore gets another key.
  const TColor key = ColorToRGB(canvas->Font()->Color()) == ColorToRGB(clFuchsia) ? TColor(0x80) : clFuchsia;
  TBitmap level;
  level.SetPixelFormat(pf24bit);
  // The level bitmap has the sides of place exchanged: a place 20 wide and 100 high needs a bitmap
  // 100 wide and 20 high, which fits the place again once turned.
  level.SetSize(place.Height(), place.Width());
  level.Canvas()->Brush()->SetColor(key);
  level.Canvas()->FillRect(TRect(0, 0, level.Width(), level.Height()));
  level.Canvas()->Font()->Assign(canvas->Font());
  level.Canvas()->Brush()->SetStyle(bsClear);
  // Level, from the bitmap's corner (the turned measure moved the caption's reference point).
  tabCaption_->SetAngle(0);
  tabCaption_->SetPosXY(0, 0);
  // The bitmap bounds the text here, and the real clipping to the tab happens below. Styles came
  // by value, so the caller's set keeps dtClip.
  styles >> dtClip;
  KWODrawTextExt(level.Canvas(), UnicodeString(caption), tabCaption_.get(), TRect(0, 0, level.Width(), level.Height()),
                 flags, styles, nullptr);
  TBitmap turned;
  turned.SetPixelFormat(pf24bit);
  KWOBmpRotate(&level, &turned, tabPosition_ == tpLeft ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2);
  turned.SetTransparentColor(key);
  turned.SetTransparent(true);
  HDC dc = canvas->Handle();
  // Saving the context lets RestoreDC take the clip away again; otherwise later drawing on this
  // canvas would stay confined to this tab.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  canvas->Draw(place.Left, place.Top, &turned);
  RestoreDC(dc, saved);
}

void TKWOCustomTabControl::DrawButton(TKWOTabButtonKind kind) {
  if (kind != tbkClose && kind != tbkScrollBack && kind != tbkScrollForward) return;
  TCanvas* canvas = Canvas();
  const TRect r = GetButtonRect(kind);
  bool enabled = false;
  switch (kind) {
    case tbkClose: enabled = GetTabIndex() != -1; break;
    case tbkScrollBack: enabled = CanScroll(tbkScrollBack); break;
    default: enabled = CanScroll(tbkScrollForward); break;
  }
  // The mouse handlers read this flag, so each painting also decides whether the button reacts to
  // hovering and pressing.
  buttonEnabled_[kind] = enabled;
  const bool pressed = enabled && pressed_ == kind;
  const bool hot = enabled && hot_ == kind;
  const bool vertical = KWOTabsVertical(tabPosition_);
  // Net tabs are tested before the theme, so their buttons keep the flat look even in a themed
  // control, with a frame only while hot or pressed.
  if (tabStyle_ == tsNetTabs) {
    if (pressed || hot) KWODrawButtonFrame(canvas->Handle(), r, false, pressed, GetTabAreaColor(), false, kAllSides);
    if (kind == tbkClose) {
      canvas->Draw(r.Left + 2, r.Top + 2, closeGlyph_.get());
    } else {
      const TKWOArrowDir dir = kind == tbkScrollBack ? (vertical ? eadUp : eadLeft) : (vertical ? eadDown : eadRight);
      KWODrawArrow(canvas, dir, r, clBtnText, enabled);
    }
    return;
  }
  if (IsThemed()) {
    int state = 0;
    if (hot) state = 1;
    // Pressed overrides hot, and a disabled button can be neither, since both flags require
    // enabled.
    if (pressed) state = 2;
    if (!enabled) state = 3;
    TThemedElementDetails details;
    // Each base begins a run of four in the order normal, hot, pressed, disabled. A pressed back
    // button on a horizontal strip gives 14 + 2 = 16.
    if (kind == tbkClose) details = KWOThemeServices()->GetDetails(teWindow, 62 + state);
    else if (kind == tbkScrollBack) details = KWOThemeServices()->GetDetails(teSpin, (vertical ? 2 : 14) + state);
    else details = KWOThemeServices()->GetDetails(teSpin, (vertical ? 6 : 10) + state);
    KWOThemeServices()->DrawElement(UseThemeMode(), canvas->Handle(), details, r);
    return;
  }
  unsigned state = enabled ? 0 : DFCS_INACTIVE;
  // Plain assignment loses nothing, because a pressed or hot button is enabled and its state was
  // 0.
  if (pressed) state = DFCS_PUSHED;
  if (hot && !pressed) state = DFCS_HOT;
  RECT box{r.Left, r.Top, r.Right, r.Bottom};
  if (kind == tbkClose) {
    DrawFrameControl(canvas->Handle(), &box, DFC_CAPTION, DFCS_CAPTIONCLOSE | state);
  } else {
    unsigned glyph = kind == tbkScrollBack ? (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT)
                                           : (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    DrawFrameControl(canvas->Handle(), &box, DFC_SCROLL, glyph | state);
  }
}
