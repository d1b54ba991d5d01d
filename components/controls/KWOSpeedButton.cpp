// The speed button.
#include "components/controls/KWOSpeedButton.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOShadowWindows.h"
#include "components/graphics/KWOButtonBase.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

void TKWOCustomSpeedButton::Publish(TPublisher<TKWOCustomSpeedButton>& p) {
  using S = TKWOCustomSpeedButton;
  p.Property("ButtonStyle", &S::ButtonStyle, &S::SetButtonStyle).Default(ubsWin40);
  p.Property("GlyphKind", &S::GlyphKind, &S::SetGlyphKind).Default(gkCustom);
  p.Property("Down", &S::Down, &S::SetDown).Default(false);
  p.Property("Color", &S::Color, &S::SetColor).Default(clWindow).Idents(ColorIdents);
  p.Property("ThemeMode", &S::ThemeMode, &S::SetThemeMode).Default(ttmPlatform);
  p.Property("ThemeGlobalMode", &S::ThemeGlobalMode, &S::SetThemeGlobalMode).Default(false);
}

TKWOCustomSpeedButton::TKWOCustomSpeedButton(TComponent* owner) : TKWOBaseGraphicButton(owner) {
  SetThemeMode(ttmPlatform);
  SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csReplicatable});
  SetHotTrack(true);
  SetCustomHitTest(false);
  SetColor(clWindow);
  SetBounds(Left(), Top(), 23, 22);
}

// ---- style ----

void TKWOCustomSpeedButton::SetButtonStyle(TKWOUserButtonStyle value) {
  if (buttonStyle_ == value) return;
  GlyphObject()->SetStyle(KWOButtonGlyphStyle(value));
  if (KWOIsTransparentStyle(value) || IsThemed()) {
    SetTransparent(true);
  } else if (KWOIsTransparentStyle(buttonStyle_)) {
    SetTransparent(false);
  }
  buttonStyle_ = value;
  GetChange(nullptr);
}

TKWOUserButtonStyle TKWOCustomSpeedButton::GetStyle() const {
  return KWOSpeedEffectiveStyle(buttonStyle_, UseThemeMode() == ttmNative);
}

bool TKWOCustomSpeedButton::RepaintOnMouse() { return KWOSpeedRepaintOnMouse(GetStyle(), IsThemed()); }

bool TKWOCustomSpeedButton::IsHotOptionsetMode() { return KWOSpeedHotOptionSet(State(), buttonStyle_, IsThemed()); }

bool TKWOCustomSpeedButton::IsHotState() { return GlyphObject()->Style() == gsExplorer || IsThemed(); }

void TKWOCustomSpeedButton::SetUnColorMain(bool value) {
  GlyphObject()->SetStyle(value ? gsExplorer : gsStandard);
  Invalidate();
}

void TKWOCustomSpeedButton::DoThemeChanged() {
  TKWOBaseGraphicButton::DoThemeChanged();
  Invalidate();
}

// ---- glyphs ----

bool TKWOCustomSpeedButton::IsCustom() { return glyphKind_ == gkCustom && IMLEmpty(); }

void TKWOCustomSpeedButton::SetGlyphKind(TKWOGlyphKind value) {
  if (glyphKind_ == value) return;
  const bool loading = ComponentState().Contains(csLoading);
  if (!loading) GlyphObject()->SetGlyph(nullptr);
  glyphKind_ = value;
  defaultGlyphAsked_ = false;
  if (loading) return;
  if (value != gkCustom) Invalidate();
  else GetIMLChange(nullptr);
}

void TKWOCustomSpeedButton::GetIMLChange(TObject* sender) {
  if (glyphKind_ == gkCustom) TKWOBaseGraphicButton::GetIMLChange(sender);
}

void TKWOCustomSpeedButton::RequestDefaultGlyph() {
  // Asked once per kind: a strip that cannot give the cell leaves the button without a glyph.
  if (glyphKind_ == gkCustom || defaultGlyphAsked_) return;
  defaultGlyphAsked_ = true;
  KWOSetStandardGlyph(GlyphObject(), glyphKind_);
}

// ---- form data ----

void TKWOCustomSpeedButton::DefineProperties(TFiler* filer) {
  TKWOBaseGraphicButton::DefineProperties(filer);
  filer->DefineProperty("Style", TReaderProc(this, &TKWOCustomSpeedButton::readStyle), nullptr, false);
}

void TKWOCustomSpeedButton::readStyle(TReader* reader) {
  TKWOUserButtonStyle style = buttonStyle_;
  bool themed = CtlXP();
  KWOButtonReadExtStyle(reader, style, themed);
  SetButtonStyle(style);
  if (themed != CtlXP()) SetCtlXP(themed);
}

// ---- painting ----

void TKWOCustomSpeedButton::Paint() {
  const TComponentState cs = ComponentState();
  const bool designing = cs.Contains(csDesigning);
  if (cs.Contains(csLoading) || (!Visible() && !designing)) return;
  TCanvas* canvas = Canvas();
  const TKWOButtonState state = State();
  const int bevel = KWOGetButtonBevel(buttonStyle_, state);
  const TRect client = ClientRect();

  if (!Transparent()) {
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(client);
  } else if (CheckOptimized()) {
    BackDrawArea(canvas, client, TPoint(0, 0), 0);
  }

  const bool themed = IsThemed();
  const TKWOThemeMode mode = UseThemeMode();
  TRect main = client;
  TRect arrow;
  if (HasComboPart()) {
    arrow = TRect(client.Right - DropDownComboWidth(), client.Top, client.Right, client.Bottom);
    main.Right = arrow.Left + (bevel > 1 ? 1 : 0);
  }
  // The theme's class follows the style in effect (GetStyle: under ttmNative the push button's);
  // the classic face keeps ButtonStyle.
  const TKWOUserButtonStyle faceStyle = themed ? GetStyle() : buttonStyle_;
  const std::uint16_t flags = KWOSpeedFaceFlags(state, themed);
  const TKWOButtonState faceState = designing ? bsMouseOver : state;
  bool hot = MouseOver();
  if (IsHotOptionsetMode() && Parent()) {
    POINT cursor;
    GetCursorPos(&cursor);
    hot = Parent()->ControlAtPos(Parent()->ScreenToClient(TPoint(cursor.x, cursor.y)), false) == this;
  }
  TRect face = main;
  if (!HasComboPart()) {
    KWODrawBtnFaceExt(Parent(), canvas, hot, face, faceStyle, faceState, flags, Color(), mode);
  } else {
    const bool tool = KWOIsXPToolButton(faceStyle);
    const TKWOButtonState mainState = faceState == bsDropDownOpen ? (tool ? bsMouseOver : bsUp) : faceState;
    const TKWOButtonState arrowState = faceState == bsDown ? (tool ? bsMouseOver : bsUp) : faceState;
    KWODrawBtnFaceExt(Parent(), canvas, hot, face, faceStyle, mainState, flags | kKWOFaceSplit, Color(), mode);
    TRect arrowFace = arrow;
    KWODrawBtnFaceExt(Parent(), canvas, hot, arrowFace, faceStyle, arrowState,
                      flags | kKWOFaceSplit | kKWOFaceSplitDropDown, Color(), mode);
    if (buttonStyle_ != ubsCombo && !(themed && tool))
      KWODrawTriangle(canvas, arrow.Left + (DropDownComboWidth() - 3) / 2, (Height() - 3) / 2, 3, clBlack,
                      TKWOTriangleKind::Down, Enabled() ? TKWOTriangleState::Enabled : TKWOTriangleState::Disabled);
  }

  TRect content(main.Left + bevel, main.Top + bevel, main.Right - bevel, main.Bottom - bevel);
  if (KWOSpeedContentMoves(state, HasComboPart()))
    content = TRect(content.Left + 1, content.Top + 1, content.Right + 1, content.Bottom + 1);
  if (buttonStyle_ == ubsCombo) {
    if (themed) return;
    TKWOButtonLayout layout(nullptr);
    layout.SetArrow(true);
    layout.SetArrowSize(4);
    layout.SetInteger(0, -1);
    KWODrawTextAndGlyph(canvas, UnicodeString(), nullptr, content, nullptr, nullptr, &layout, false, false, false,
                        Enabled() ? TKWODrawTextStyles{dtEnabled} : TKWODrawTextStyles{dtDisabled}, 0);
    return;
  }
  DrawGlyphAndText(canvas, content);
}
