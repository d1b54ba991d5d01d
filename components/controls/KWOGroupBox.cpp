// The group box.
#include "components/controls/KWOGroupBox.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/runtime/KWOUtilsWindows.h"

namespace {

// The visual style's group-box part, its states and its text colour.
constexpr int kGroupBoxPart = 4;
constexpr int kGroupBoxNormal = 1;
constexpr int kGroupBoxDisabled = 2;
constexpr int kTextColorProperty = 3803;

// Turned captions are drawn with this TrueType face when the caption font is not one.
constexpr const char* kTurnableFont = "Arial";

}  // namespace

// The defaults given here repeat the start values set by the field initialisers and the
// constructor, such as 8 for CaptionOffset and true for ParentColor. Change both places together.
void TKWOCustomGroupBox::Publish(TPublisher<TKWOCustomGroupBox>& p) {
  using G = TKWOCustomGroupBox;
  p.Property("Alignment", &G::Alignment, &G::SetAlignment).Default(gcaTopLeft);
  p.Property("CaptionOffset", &G::CaptionOffset, &G::SetCaptionOffset).Default(8);
  // Stored only while CaptionParentFont is false; a font taken from the parent is not the box's
  // own setting.
  p.Property("CaptionFont", &G::CaptionFont, &G::SetCaptionFont).Stored(&G::isCaptionFontStored);
  p.Property("CaptionFont3D", &G::CaptionFont3D, &G::SetFont3D);
  p.Property("CaptionParentFont", &G::CaptionParentFont, &G::SetCaptionParentFont).Default(true);
  p.Property("ShowAccelChar", &G::ShowAccelChar, &G::SetAccelChar).Default(true);
  p.Property("CtlXPCaptionColor", &G::CtlXPCaptionColor, &G::SetCtlXPCaption).Default(true);
  p.Property("Caption", &G::Caption, &G::SetCaption);
  p.Property("ParentColor", &G::ParentColor, &G::SetParentColor).Default(true);
}

void TKWOGroupBox::Publish(TPublisher<TKWOGroupBox>& p) {
  using G = TKWOGroupBox;
  p.Property("DockSite", &G::DockSite, &G::SetDockSite).Default(false);
  p.Property("OnDockDrop", &G::OnDockDrop);
  p.Property("OnDockOver", &G::OnDockOver);
  p.Property("OnGetSiteInfo", &G::OnGetSiteInfo);
  p.Property("OnUnDock", &G::OnUnDock);
}

TKWOCustomGroupBox::TKWOCustomGroupBox(TComponent* owner)
    : TKWOCustomParentPanel(owner), captionFont_(std::make_unique<TFont>()),
      captionFont3D_(std::make_unique<TKWO3DCaption>(this)), fx_(std::make_unique<TKWOFxCaption>(this)) {
  // The handlers below are attached once all three caption objects exist, because GetChange and
  // SetCaptionHeight use them together.
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls, csSetCaption});
  captionFont3D_->OnChange = TNotifyEvent(this, &TKWOCustomGroupBox::font3DChange);
  captionFont_->OnChange = TNotifyEvent(this, &TKWOCustomGroupBox::captionFontChange);
  // The group box draws its frame itself: in bmWindows the bevel keeps its width inside.
  BeginUpdate();
  Bevel()->SetNoFrame(false);
  Bevel()->SetMode(bmWindows);
  EndUpdate(false);
  // The first measurement: captionHeight_ is still 0 here, which keeps SetCaptionHeight from
  // realigning during construction.
  SetCaptionHeight();
  SetParentColor(true);
  SetBounds(Left(), Top(), 185, 105);
}

TKWOCustomGroupBox::~TKWOCustomGroupBox() {
  // Detached first, so that no change notice reaches GetChange while the members are being
  // destroyed.
  captionFont_->OnChange = nullptr;
  captionFont3D_->OnChange = nullptr;
}

void TKWOCustomGroupBox::SetAlignment(TKWOGroupCaptionAlign value) {
  if (alignment_ == value) return;
  alignment_ = value;
  // Passing the 3D caption as sender picks the branch of GetChange that measures again, and that
  // measurement also sets the angle for the new side. Realign is still needed afterwards: a move
  // from top to bottom can leave the height equal, and SetCaptionHeight realigns only when it
  // differs.
  GetChange(captionFont3D_.get());
  Realign();
}

void TKWOCustomGroupBox::SetCaptionOffset(int value) {
  if (captionOffset_ == value) return;
  captionOffset_ = value;
  // The offset does not enter the caption's height, so a null sender skips the measuring and goes
  // straight to the parent panel's handling.
  GetChange(nullptr);
}

void TKWOCustomGroupBox::SetAccelChar(bool value) {
  if (showAccelChar_ == value) return;
  showAccelChar_ = value;
  GetChange(nullptr);
}

void TKWOCustomGroupBox::SetCtlXPCaption(bool value) {
  if (ctlXPCaptionColor_ == value) return;
  ctlXPCaptionColor_ = value;
  Invalidate();
}

void TKWOCustomGroupBox::SetCaptionParentFont(bool value) {
  // There is no test for an unchanged value, so setting true again copies the font again. The
  // message goes out with WParam 0, which makes CMParentFontChanged use Font(); with false that
  // handler returns before copying and the caption font stays as it is.
  captionParentFont_ = value;
  if (Parent()) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TKWOCustomGroupBox::SetCaptionHeight() {
  const int before = captionHeight_;
  // The angle must be set before the font test and the measurement, since both depend on it.
  fx_->SetAngle(KWOCaptionAngle(alignment_));
  if (fx_->Angle() != 0 && !KWOIsTrueTypeFont(captionFont_.get())) {
    // Not a change of the user's: the caption keeps following the parent's font.
    const TNotifyEvent keep = captionFont_->OnChange;
    // With the handler attached, the new name would also lead back into this method through
    // GetChange.
    captionFont_->OnChange = nullptr;
    captionFont_->SetName(kTurnableFont);
    captionFont_->OnChange = keep;
  }
  captionHeight_ = KWOGet3DTextHeight(fx_.get(), captionFont_.get());
  // The children's area follows the caption's height.
  if (before != captionHeight_ && before != 0 && !ComponentState().Contains(csLoading)) Realign();
}

TKWOGroupBoxLayout TKWOCustomGroupBox::CaptionLayout() const {
  return KWOGroupBoxLayout(alignment_, Width(), Height(), captionHeight_, captionOffset_);
}

void TKWOCustomGroupBox::GetChange(TObject* sender) {
  if (sender == captionFont3D_.get()) {
    // The Fx caption keeps its own angle (the side's), the rest comes from the 3D caption.
    const TNotifyEvent keep = fx_->OnChange;
    fx_->OnChange = nullptr;
    fx_->TKWO3DCaption::Assign(captionFont3D_.get());
    fx_->OnChange = keep;
    SetCaptionHeight();
    if (!ComponentState().Contains(csLoading)) Invalidate();
    // The parent panel's GetChange is not called for this sender; the Invalidate above stands in
    // for it.
    return;
  }
  if (sender == captionFont_.get()) {
    // Any change to the caption font from outside CMParentFontChanged, such as a new size, ends
    // the link to the parent's font, and from then on the font is stored.
    if (!takingParentFont_) captionParentFont_ = false;
    SetCaptionHeight();
  }
  TKWOCustomParentPanel::GetChange(sender);
}

void TKWOCustomGroupBox::AlignControls(TControl* control, TRect& rect) {
  rect = KWOGroupChildArea(alignment_, rect, captionHeight_);
  TKWOCustomParentPanel::AlignControls(control, rect);
}

void TKWOCustomGroupBox::CreateParams(TCreateParams& params) {
  TKWOCustomParentPanel::CreateParams(params);
  // The bits are cleared after the inherited call, which may have set them. Left in, they would
  // add a window border around the frame that DrawFrame paints.
  if (GetBevel()->Mode() == bmWindows) {
    params.ExStyle &= ~static_cast<std::uint32_t>(WS_EX_CLIENTEDGE);
    params.Style &= ~static_cast<std::uint32_t>(WS_BORDER);
  }
}

void TKWOCustomGroupBox::DrawFrame(const TRect& rect) {
  Bevel()->SetNoFrame(false);
  TCanvas* canvas = Canvas();
  const TKWOThemeMode mode = UseThemeMode();
  TKWOBevel* bevel = GetBevel();
  // The themed element needs bmWindows as well, so a bevel in another mode is painted as a bevel
  // even with themes on.
  if (mode != ttmNone && bevel->Mode() == bmWindows) {
    KWOThemeServices()->DrawElement(mode, canvas->Handle(), Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled, rect);
  } else if (bevel->Mode() != bmWindows) {
    bevel->PaintBevel(canvas, rect, true);
  } else {
    TRect r = rect;
    KWODrawStdFrame(canvas, r, lsFrameInset, 0);
  }
}

void TKWOCustomGroupBox::Paint() {
  if (ComponentState().Contains(csLoading) || !HandleAllocated()) return;
  FillControl();
  TCanvas* canvas = Canvas();
  // Trimmed only for the test: a caption of blanks gets an unbroken frame over the whole client
  // area, while any other caption is measured and drawn untrimmed.
  const AnsiString caption = Caption().Trim();
  textRect_ = TRect();
  if (caption.IsEmpty()) {
    DrawFrame(ClientRect());
    return;
  }
  const TKWOGroupBoxLayout layout = CaptionLayout();
  const TKWOAlignment textAlign = KWOGroupCaptionTextAlign(alignment_);
  std::uint32_t flags = DrawTextBiDiModeFlags(0);
  KWOAlignTextRect(textAlign, Caption(), fx_.get(), layout.Band, captionFont_.get(), false, showAccelChar_, flags,
                   textRect_);
  flags |= KWOAlignmentTextFormat(textAlign) | DT_SINGLELINE | DT_EXPANDTABS;
  if (!showAccelChar_) flags |= DT_NOPREFIX;

  // The frame around the caption's text, never through it.
  HDC dc = canvas->Handle();
  ExcludeClipRect(dc, textRect_.Left, textRect_.Top, textRect_.Right, textRect_.Bottom);
  DrawFrame(layout.Frame);
  // The text lies inside the excluded rectangle, so the clipping must go before the text is drawn.
  SelectClipRgn(dc, nullptr);

  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->Assign(captionFont_.get());
  const TKWOThemeMode mode = UseThemeMode();
  if (mode != ttmNone && ctlXPCaptionColor_) {
    const TColor themed = KWOThemeServices()->GetThemeColor(
        mode, teButton, kGroupBoxPart, Enabled() ? kGroupBoxNormal : kGroupBoxDisabled, kTextColorProperty);
    // Only the canvas font is recoloured, so CaptionFont keeps its own colour, which also serves
    // when the theme answers clNone.
    if (themed != clNone) canvas->Font()->SetColor(themed);
  }
  KWODrawTextExt(canvas, UnicodeString(Caption()), fx_.get(), textRect_, flags,
                 TKWODrawTextStyles{Enabled() ? dtEnabled : dtDisabled}, nullptr);
  canvas->Font()->Assign(Font());
}

void TKWOCustomGroupBox::CMDialogChar(TWMKey& message) {
  if (!IsCaptionAccel(message, this) || !CanFocus()) {
    TKWOCustomParentPanel::CMDialogChar(message);
    return;
  }
  // Result 1 reports the key as handled; a key that is not the accelerator, or a box that cannot
  // take focus, goes to the inherited handler instead.
  SelectFirst();
  message.Result = 1;
}

void TKWOCustomGroupBox::CMEnabledChanged(TMessage& message) {
  TKWOCustomParentPanel::CMEnabledChanged(message);
  // Both the frame and the caption are drawn differently when disabled.
  if (HandleAllocated()) Repaint();
}

void TKWOCustomGroupBox::CMParentFontChanged(TMessage& message) {
  TKWOCustomParentPanel::CMParentFontChanged(message);
  if (!captionParentFont_) return;
  // The Assign below fires captionFontChange, and GetChange would clear captionParentFont_ without
  // this flag. The scope guard resets it even if Assign throws.
  takingParentFont_ = true;
  const TScopeExit done([&] { takingParentFont_ = false; });
  // A nonzero WParam means that LParam carries the font; otherwise the box's own font is used,
  // read after the inherited handler has run.
  TFont* font = message.WParam ? reinterpret_cast<TFont*>(message.LParam) : Font();
  captionFont_->Assign(font);
}

void TKWOCustomGroupBox::CMTextChanged(TMessage& message) {
  TKWOCustomParentPanel::CMTextChanged(message);
  Invalidate();
  Realign();
}
