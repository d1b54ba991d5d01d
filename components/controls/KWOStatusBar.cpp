// The status bar, its panels and their hosted panel controls.
#include "components/controls/KWOStatusBar.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOBaseLabel.h"
#include "components/graphics/KWOCaptionLayout.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"

namespace {

constexpr int kDefaultHeight = 19;
// The children keep clear of the grip by this much; the panel controls and the old style's area by
// the grip's square.
constexpr int kGripRoom = 12;
// Tied to the ridges in drawGrip: their farthest line lies 12 pixels from the corner pixel, so
// they fill a square of 13. More ridges or wider spacing there need a larger value here.
constexpr int kGripSquare = 13;
// The themed grip's pane reaches this far in from the right edge.
constexpr int kThemedGripWidth = 19;

// The text of a panel or of the simple text: one line, tabs expanded, '&' shown as it is.
constexpr std::uint32_t kTextFlags = DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOStatusCustomPanel
// ---------------------------------------------------------------------------------------------

void TKWOStatusCustomPanel::Publish(TPublisher<TKWOStatusCustomPanel>& p) {
  using P = TKWOStatusCustomPanel;
  // Form data leaves out a property that equals its Default, so the defaults here have to agree
  // with what the constructor sets. If one changes alone, forms saved earlier load with a
  // different value.
  p.Property("Color", &P::Color, &P::SetColor).Default(clBtnFace).Idents(ColorIdents).Stored(&P::IsColorStored);
  p.Property("ParentColor", &P::ParentColor, &P::SetParentColor).Default(false);
}

// The base constructor may leave other colour settings behind, so both are set here to match the
// published defaults.
TKWOStatusCustomPanel::TKWOStatusCustomPanel(TComponent* owner) : TKWOCustomPanel(owner) {
  SetColor(clBtnFace);
  SetParentColor(false);
}

// An id of 0 means that no link exists and is not written. The item writes its own id under the
// same name, and the two are matched again in readPanelId.
void TKWOStatusCustomPanel::DefineProperties(TFiler* filer) {
  TKWOCustomPanel::DefineProperties(filer);
  filer->DefineProperty("BarPanelId", TReaderProc(this, &TKWOStatusCustomPanel::readPanelId),
                        TWriterProc(this, &TKWOStatusCustomPanel::writePanelId), panelId_ != 0);
}

void TKWOStatusCustomPanel::writePanelId(TWriter* writer) { writer->WriteInteger(panelId_); }

// Joins a control read from form data to its item. The item must already hold its id and the style
// spPanel, because itemOfId looks for both; during loading SetStyle records the style without
// making a control, which leaves the place free for this one.
void TKWOStatusCustomPanel::readPanelId(TReader* reader) {
  const int id = reader->ReadInteger();
  auto* bar = dynamic_cast<TKWOCustomStatusBar*>(Parent());
  TKWOStatusPanel* item = bar ? bar->itemOfId(id) : nullptr;
  if (!item) reader->Error("BarPanelId " + IntToStr(id) + " names no panel of a status bar");
  // Already linked: going on would reach freePanel, which would delete this very control.
  if (item->panel_ == this) return;
  // A control read with this one would be freed while the reader still holds it.
  if (item->panel_ && item->panel_->ComponentState().Contains(csLoading))
    reader->Error("BarPanelId " + IntToStr(id) + " is used twice");
  panelId_ = id;
  // Frees a control the item may already host, before its pointer is overwritten. Afterwards
  // nothing would hold that pointer, and the bar would have two controls for one panel.
  item->freePanel();
  item->panel_ = this;
  // Asks for the bar's Notification when this control is destroyed, so that the item does not keep
  // a dangling pointer.
  FreeNotification(bar);
}

// ---------------------------------------------------------------------------------------------
// TKWOStatusPanel
// ---------------------------------------------------------------------------------------------

void TKWOStatusPanel::Publish(TPublisher<TKWOStatusPanel>& p) {
  using S = TKWOStatusPanel;
  p.Property("Alignment", &S::Alignment, &S::SetAlignment).Default(agTopLeft);
  p.Property("Bevel", &S::Bevel, &S::SetBevel);
  p.Property("Style", &S::Style, &S::SetStyle).Default(spText);
  p.Property("Text", &S::text, &S::setText);
  // The defaults of Left and Size, 3 and 50, repeat the field initialisers in the class and must
  // change together with them, since a value equal to its default is not stored.
  p.Property("Left", &S::left, &S::setLeft).Default(3);
  p.Property("Tag", &S::Tag, &S::SetTag).Default(0);
  p.Property("Size", &S::size, &S::setSize).Default(50);
  p.Property("Font", &S::Font, &S::SetFont);
  p.Property("Font3D", &S::Font3D, &S::SetFont3D);
}

TKWOStatusPanel::TKWOStatusPanel(TCollection* collection)
    : TCollectionItem(collection), bevel_(std::make_unique<TKWOBevel>(this)), font_(std::make_unique<TFont>()),
      font3D_(std::make_unique<TKWO3DCaption>(this)) {
  // Set before the handlers are attached, so this initial mode does not reach objectChange.
  bevel_->SetMode(bmStandard);
  const TNotifyEvent change(this, &TKWOStatusPanel::objectChange);
  bevel_->OnChange = change;
  font_->OnChange = change;
  font3D_->OnChange = change;
}

// The handlers go first, so that nothing the bevel or the fonts do during destruction calls
// Changed on an item that is being taken apart.
TKWOStatusPanel::~TKWOStatusPanel() {
  bevel_->OnChange = nullptr;
  font_->OnChange = nullptr;
  font3D_->OnChange = nullptr;
  freePanel();
}

// Null when the item sits in a collection of another class. SetStyle then still records the style
// but makes no control.
TKWOCustomStatusBar* TKWOStatusPanel::StatusBar() const {
  auto* panels = dynamic_cast<TKWOStatusPanels*>(Collection());
  return panels ? panels->StatusBar() : nullptr;
}

void TKWOStatusPanel::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOStatusPanel*>(source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  bevel_->Assign(other->bevel_.get());
  // Size and Left are written straight to the fields, leaving the one Changed(true) at the end to
  // announce the new layout. Style goes through its setter instead, because a hosted control has
  // to be made or freed with it. The control and its id are not copied: an item that turns to
  // spPanel here gets its own.
  size_ = other->size_;
  left_ = other->left_;
  SetStyle(other->style_);
  text_ = other->text_;
  alignment_ = other->alignment_;
  font_->Assign(other->font_.get());
  font3D_->Assign(other->font3D_.get());
  Changed(true);
}

void TKWOStatusPanel::SetAlignment(TKWOAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  Changed(false);
}

void TKWOStatusPanel::SetText(const AnsiString& value) {
  if (text_ == value) return;
  text_ = value;
  Changed(false);
}

// Changed(true) reaches the collection's Update without an item, so the whole bar is refreshed.
// Repainting this panel alone would leave the ones to its right at their old places. With Left 3
// and Size 50, raising Size to 70 shifts the next panel by 20.
void TKWOStatusPanel::SetInteger(int index, int value) {
  (index == 0 ? size_ : left_) = value;
  Changed(true);
}

void TKWOStatusPanel::SetTag(int value) {
  tag_ = value;
  Changed(false);
}

// The pointer is cleared before the delete because destroying the control sends the bar a
// Notification. Were the item still pointing at it, that handler would take it for a control freed
// elsewhere and call SetStyle(spText) in the middle of this call.
void TKWOStatusPanel::freePanel() {
  TKWOStatusCustomPanel* panel = panel_;
  panel_ = nullptr;
  delete panel;
}

// The old control is freed while style_ is still spPanel, then the new style is stored. The item
// keeps its panelId_ after leaving spPanel, and entering spPanel again replaces it with a new one.
void TKWOStatusPanel::SetStyle(TKWOStatusPanelStyle value) {
  if (style_ == value) return;
  if (style_ == spPanel) freePanel();
  style_ = value;
  TKWOCustomStatusBar* bar = StatusBar();
  if (style_ == spPanel && bar && !bar->isLoading()) {
    // The unique_ptr owns the control until the last step, so an exception on the way frees it.
    // After release the item holds a plain pointer: freePanel deletes the control, or its owner
    // does so first and Notification clears the pointer.
    auto panel = std::make_unique<TKWOStatusCustomPanel>(bar->Owner());
    // Hidden before it gets a parent, so it does not appear at its initial bounds. paintPanel
    // places it and shows it the first time the panel is painted.
    panel->SetVisible(false);
    panel->SetParent(bar);
    // The new control is already a child of the bar here and is looked at by newPanelId, but its
    // id is still 0 and so takes no number.
    panelId_ = bar->newPanelId();
    panel->panelId_ = panelId_;
    panel->FreeNotification(bar);
    panel_ = panel.release();
  }
  Changed(false);
}

void TKWOStatusPanel::DefineProperties(TFiler* filer) {
  TCollectionItem::DefineProperties(filer);
  filer->DefineProperty("BarPanelId", TReaderProc(this, &TKWOStatusPanel::readPanelId),
                        TWriterProc(this, &TKWOStatusPanel::writePanelId), panelId_ != 0);
}

// Stored ids are kept as they stand.
void TKWOStatusPanel::readPanelId(TReader* reader) { panelId_ = reader->ReadInteger(); }
void TKWOStatusPanel::writePanelId(TWriter* writer) { writer->WriteInteger(panelId_); }

// ---------------------------------------------------------------------------------------------
// TKWOStatusPanels
// ---------------------------------------------------------------------------------------------

TKWOStatusPanels::TKWOStatusPanels(TKWOCustomStatusBar* bar)
    : TOwnedCollection(bar, TCollection::ItemClass<TKWOStatusPanel>()), bar_(bar) {}

// Changed(true) on an item arrives here as null and Changed(false) as the item itself. This is how
// a new Size refreshes the whole bar while a new Text repaints only its own panel.
void TKWOStatusPanels::Update(TCollectionItem* item) {
  if (!item) bar_->GetChange(nullptr);
  else bar_->UpdatePanel(item->Index());
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomStatusBar
// ---------------------------------------------------------------------------------------------

void TKWOCustomStatusBar::Publish(TPublisher<TKWOCustomStatusBar>& p) {
  using B = TKWOCustomStatusBar;
  p.Property("Align", &B::Align, &B::SetAlign).Default(alBottom);
  p.Property("Alignment", &B::Alignment, &B::SetAlignment).Default(agTopLeft);
  p.Property("SimpleText", &B::SimpleText, &B::SetSimpleText);
  // The last argument is the index handed to GetBoolean and SetBoolean, so these three lines and
  // the branches in both methods must keep the same numbering.
  p.Property("SimplePanel", &B::GetBoolean, &B::SetBoolean, 0).Default(false);
  p.Property("OldStyle", &B::GetBoolean, &B::SetBoolean, 1).Default(true);
  p.Property("SizeToLast", &B::GetBoolean, &B::SetBoolean, 2).Default(true);
  p.Property("Font3D", &B::Font3D, &B::SetFont3D);
  // No setter is given: the streaming system fills the existing collection in place, and the bar
  // keeps the object it made in its constructor.
  p.Property("Panels", &B::panelsCollection);
  p.Property("Gap", &B::GetControlGap, &B::SetGap).Default(3);
  p.Property("MessagePanel", &B::MessagePanel, &B::SetMessagePanel).Default(0);
  p.Property("OnDrawPanel", &B::OnDrawPanel);
  p.Property("OnPanelClick", &B::OnPanelClick);
}

TKWOCustomStatusBar::TKWOCustomStatusBar(TComponent* owner)
    : TKWOCustomBevelPanel(owner), font3D_(std::make_unique<TKWO3DCaption>(this)),
      panels_(std::make_unique<TKWOStatusPanels>(this)) {
  TControlStyle style = ControlStyle();
  style << csCaptureMouse << csClickEvents << csDoubleClicks << csOpaque;
  // This keeps the form designer from dropping controls into the bar. Code can still parent one
  // here, as SetStyle does for a hosted panel.
  style >> csAcceptsControls;
  SetControlStyle(style);
  font3D_->OnChange = TNotifyEvent(this, &TKWOCustomStatusBar::font3DChange);
  BeginUpdate();
  SetParentBackground(false);
  EndUpdate(false);
  SetShowGrip(true);
  SetAlign(alBottom);
  SetHeight(kDefaultHeight);
}

TKWOCustomStatusBar::~TKWOCustomStatusBar() {
  // Detached first, since the handler calls GetChange on the bar, which is now being destroyed.
  font3D_->OnChange = nullptr;
  // The items free their panel controls while the bar is still whole.
  panels_->Clear();
}

bool TKWOCustomStatusBar::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOValidatingMsgControl::IID) {
    // The cast matters: the interface is a second base class, so its address can differ from that
    // of the bar, and a bare this stored in a void pointer would then lead the caller to the wrong
    // vtable.
    object = static_cast<IKWOValidatingMsgControl*>(this);
    return true;
  }
  return TKWOCustomBevelPanel::GetInterface(iid, object);
}

// The owner's state counts as well, because items may be filled while the form is still being
// read. A control made at that moment would compete with the one stored in the form data.
bool TKWOCustomStatusBar::isLoading() const {
  const TComponent* owner = Owner();
  return ComponentState().Contains(csLoading) || (owner && owner->ComponentState().Contains(csLoading));
}

bool TKWOCustomStatusBar::GetBoolean(int index) const {
  switch (index) {
    case 0: return simplePanel_;
    case 1: return oldStyle_;
    default: return sizeToLast_;
  }
}

void TKWOCustomStatusBar::SetBoolean(int index, bool value) {
  // Binds to the field itself, so the comparison and the assignment below serve all three flags.
  // An index other than 0 or 1 means sizeToLast_, as in GetBoolean.
  bool& flag = index == 0 ? simplePanel_ : index == 1 ? oldStyle_ : sizeToLast_;
  if (flag == value) return;
  if (index == 1 && value && ComponentState().Contains(csDesigning))
    ShowMessage("Switching to OldStyle is not recommended. It's only implemented for being compatible to our old "
                "KWOStatusBar!");
  flag = value;
  GetChange(nullptr);
}

void TKWOCustomStatusBar::SetSimpleText(const AnsiString& value) {
  if (simpleText_ == value) return;
  simpleText_ = value;
  if (HandleAllocated()) Repaint();
}

void TKWOCustomStatusBar::SetAlignment(TKWOAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  GetChange(nullptr);
}

void TKWOCustomStatusBar::SetPanels(TKWOStatusPanels* value) {
  panels_->Assign(value);
  if (HandleAllocated()) Repaint();
}

void TKWOCustomStatusBar::SetGap(int value) {
  if (gap_ == value) return;
  gap_ = value;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* label = dynamic_cast<TKWOBaseLabel*>(Controls(i)); label && label->GetStatusControl())
      label->GetChange(this);  // sizes itself again, then repaints
  GetChange(nullptr);
}

TKWOStatusPanel* TKWOCustomStatusBar::itemOfId(int id) const {
  // The style test is needed because an item keeps its id after leaving spPanel; by the id alone,
  // a text panel could be given a control.
  for (int i = 0; i < panels_->Count(); ++i)
    if (TKWOStatusPanel* item = panels_->Items(i); item->panelId_ == id && item->style_ == spPanel) return item;
  return nullptr;
}

// Ids are gathered from the items and from the child controls, since either side may carry one the
// other lacks. An item that went back to spText with id 3 still counts, so that number is not
// given out again.
int TKWOCustomStatusBar::newPanelId() const {
  std::vector<int> ids;
  for (int i = 0; i < panels_->Count(); ++i) ids.push_back(panels_->Items(i)->panelId_);
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* panel = dynamic_cast<TKWOStatusCustomPanel*>(Controls(i))) ids.push_back(panel->PanelId());
  return KWONewStatusPanelId(ids);
}

// ---- layout ----

TRect TKWOCustomStatusBar::PanelArea() {
  // These steps mirror the ones Paint applies to its own rectangle and must change with them. In
  // the old style with a grip, an inner right edge of 300 becomes 287 and then 286.
  TRect r = Bevel()->ClientRect(ClientRect());
  if (oldStyle_) {
    if (SizeGrip()) r.Right -= kGripSquare;
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  return r;
}

std::vector<TRect> TKWOCustomStatusBar::PanelRects() {
  std::vector<TKWOStatusPanelSpan> spans;
  spans.reserve(panels_->Count());
  // The span is filled by position, the gap before the panel first and its width second.
  for (int i = 0; i < panels_->Count(); ++i) spans.push_back({panels_->Items(i)->left_, panels_->Items(i)->size_});
  return KWOStatusPanelRects(PanelArea(), spans, sizeToLast_);
}

int TKWOCustomStatusBar::PanelAt(const TPoint& point) {
  // Both modes leave the panels unpainted, so no point may hit one, although PanelRects would
  // still return rectangles.
  if (oldStyle_ || simplePanel_) return -1;
  const std::vector<TRect> rects = PanelRects();
  return KWOStatusPanelAt(rects, point);
}

void TKWOCustomStatusBar::AlignControls(TControl* control, TRect& rect) {
  // Narrowed before the base aligns the children, so a child aligned to the right or to the client
  // area stops short of the grip.
  if (SizeGrip()) rect.Right -= kGripRoom;
  TKWOCustomBevelPanel::AlignControls(control, rect);
}

void TKWOCustomStatusBar::CreateParams(TCreateParams& params) {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  // Registers the platform's status-bar class, which has to exist before CreateSubClass builds on
  // it.
  InitCommonControlsEx(&init);
  TKWOCustomBevelPanel::CreateParams(params);
  CreateSubClass(params, STATUSCLASSNAMEW);
  if (SizeGrip()) {
    params.Style |= SBARS_SIZEGRIP;
    // Without CS_HREDRAW the system no longer invalidates the whole window when its width changes;
    // WMSize repaints the bar itself.
    params.WindowClass.style &= ~CS_HREDRAW;
  } else {
    params.Style |= CCS_TOP;
  }
}

void TKWOCustomStatusBar::WMSize(TWMSize& message) {
  TKWOCustomBevelPanel::WMSize(message);
  if (ComponentState().Contains(csLoading)) return;
  Realign();
  // The last panel may stretch to the right end and the grip sits in the corner, so a new size
  // affects more than the newly exposed strip.
  Repaint();
}

void TKWOCustomStatusBar::WMMouseButton(TWMMouse& message) {
  TKWOCustomBevelPanel::WMMouseButton(message);
  // Releases and the other buttons end here after the base has handled them, so OnPanelClick fires
  // on the press, not on the release.
  if (message.Msg != WM_LBUTTONDOWN || oldStyle_) return;
  const int index = PanelAt(TPoint(message.XPos, message.YPos));
  if (index >= 0 && OnPanelClick) OnPanelClick(this, index);
}

void TKWOCustomStatusBar::Notification(TComponent* component, TOperation operation) {
  TKWOCustomBevelPanel::Notification(component, operation);
  if (operation != opRemove || !panels_) return;
  // The control may be down to its TComponent part by now: compared by address only.
  for (int i = 0; i < panels_->Count(); ++i) {
    TKWOStatusPanel* item = panels_->Items(i);
    if (!item->panel_ || static_cast<TComponent*>(item->panel_) != component) continue;
    // Cleared before SetStyle, which would otherwise delete through freePanel a control that is
    // already being destroyed.
    item->panel_ = nullptr;
    item->SetStyle(spText);
  }
}

// ---- validator's messages ----

void TKWOCustomStatusBar::SetErrorMessage(const UnicodeString& text, int) {
  // The level is ignored. The text goes through the ordinary setters, so an unchanged message
  // causes no repaint.
  if (simplePanel_) {
    SetSimpleText(AnsiString(text));
  } else if (messagePanel_ >= 0 && messagePanel_ < panels_->Count()) {
    panels_->Items(messagePanel_)->SetText(AnsiString(text));
  }
}

// Reads back the text on show rather than a separate copy, so a text the application has set there
// since is returned as the message.
UnicodeString TKWOCustomStatusBar::GetLastErrorMessage() {
  if (simplePanel_) return UnicodeString(simpleText_);
  if (messagePanel_ >= 0 && messagePanel_ < panels_->Count())
    return UnicodeString(panels_->Items(messagePanel_)->Text());
  return UnicodeString();
}

// ---- painting ----

void TKWOCustomStatusBar::paintPanel(int index, const TRect& rect, bool last) {
  TKWOStatusPanel* item = panels_->Items(index);
  TCanvas* canvas = Canvas();
  const TRect r = item->bevel_->PaintBevel(canvas, rect, false);
  canvas->Font()->Assign(item->font_.get());
  switch (item->style_) {
    case spText: {
      // The solid fill wipes the previous text. UpdatePanel calls this method directly, without
      // the background fill that Paint does first.
      canvas->Brush()->SetColor(Color());
      canvas->Brush()->SetStyle(bsSolid);
      canvas->FillRect(r);
      const TKWODrawTextStyles styles{Enabled() ? dtEnabled : dtDisabled, dtClip};
      KWODrawTextExt(canvas, UnicodeString(item->text_), item->font3D_.get(), r,
                     KWOAlignmentTextFormat(item->alignment_) | kTextFlags, styles, &r);
      break;
    }
    case spOwnerDraw:
      // The canvas already carries the item's own font here, and the rectangle passed on is the
      // one inside the panel's bevel.
      if (OnDrawPanel) OnDrawPanel(this, index, canvas, r);
      break;
    case spPanel:
      if (TKWOStatusCustomPanel* panel = item->panel_) {
        // The control is a window of its own and would cover the grip, so in the last panel it
        // ends 13 pixels early: a right edge of 400 becomes 387. It gets the outer rectangle, and
        // so lies over the panel's bevel too.
        const int right = last && SizeGrip() ? rect.Right - kGripSquare : rect.Right;
        panel->SetBounds(rect.Left, rect.Top, right - rect.Left, rect.Height());
        panel->SetVisible(true);
      }
      break;
  }
}

void TKWOCustomStatusBar::UpdatePanel(int index) {
  if (oldStyle_ || simplePanel_ || !HandleAllocated() || !ChangesShow()) return;
  if (index < 0 || index >= panels_->Count()) return;
  // The last panel can lie under the grip, which only a full Paint draws again on top.
  if (index == panels_->Count() - 1) {
    Repaint();
    return;
  }
  const std::vector<TRect> rects = PanelRects();
  paintPanel(index, rects[index], false);
}

void TKWOCustomStatusBar::Paint() {
  if (ComponentState().Contains(csLoading)) return;
  FillControl();
  TCanvas* canvas = Canvas();
  // The bar's own bevel, also under a face controller: the panels are laid out inside it.
  TRect r = Bevel()->PaintBevel(canvas, ClientRect(), CheckOptimized());
  if (oldStyle_) {
    if (SizeGrip()) {
      drawGrip();
      r.Right -= kGripSquare;
    }
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  panelArea_ = r;
  const TKWOThemeMode mode = UseThemeMode();
  if (simplePanel_) {
    canvas->Font()->Assign(Font());
    if (mode != ttmNone) KWOThemeServices()->DrawElement(mode, canvas->Handle(), tsPane, r);
    const TKWODrawTextStyles styles{Enabled() ? dtEnabled : dtDisabled, dtClip};
    KWODrawTextExt(canvas, UnicodeString(simpleText_), font3D_.get(), r,
                   KWOAlignmentTextFormat(alignment_) | kTextFlags, styles, &r);
  } else if (!oldStyle_) {
    const std::vector<TRect> rects = PanelRects();
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
      if (mode != ttmNone) KWOThemeServices()->DrawElement(mode, canvas->Handle(), tsPane, rects[i]);
      paintPanel(i, rects[i], i + 1 == static_cast<int>(rects.size()));
    }
  }
  // The grip comes last, over the simple text as over the panels (the old style drew it first).
  if (oldStyle_ || !SizeGrip()) return;
  // A bar whose parent is not a form fails the cast and gets no grip here. The old style, which
  // returned above, drew its grip without looking at the parent.
  auto* form = dynamic_cast<TCustomForm*>(Parent());
  if (form && form->WindowState() != wsMaximized) drawGrip();
}

void TKWOCustomStatusBar::drawGrip() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  const TKWOThemeMode mode = UseThemeMode();
  if (mode != ttmNone) {
    const TRect r(client.Right - kThemedGripWidth, client.Top, client.Right, client.Bottom);
    KWOThemeServices()->DrawElement(mode, canvas->Handle(), tsGripperPane, r);
    KWOThemeServices()->DrawElement(mode, canvas->Handle(), tsGripper, r);
    return;
  }
  const int right = client.Right - 1, bottom = client.Bottom - 1;
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  // Clears the whole square first, because the panels or the simple text may already have been
  // painted there.
  canvas->FillRect(TRect(client.Right - kGripSquare, client.Bottom - kGripSquare, client.Right, client.Bottom));
  // Three ridges 4 pixels apart, each a shadow line 2 wide with a light line above it and the face
  // colour above that.
  struct Stroke {
    TColor color;
    int width;
    int offset;
  };
  const Stroke strokes[] = {{clBtnShadow, 2, 1}, {clWhite, 1, 3}, {Color(), 1, 4}};
  for (int ridge = 0; ridge < 3; ++ridge) {
    for (const Stroke& s : strokes) {
      // The distances from the corner run 1, 3, 4 for the first ridge, 5, 7, 8 for the second and
      // 9, 11, 12 for the third. Each line runs diagonally from the right edge to the bottom edge
      // at that distance.
      const int d = 4 * ridge + s.offset;
      canvas->Pen()->SetColor(s.color);
      canvas->Pen()->SetWidth(s.width);
      canvas->MoveTo(right, bottom - d);
      canvas->LineTo(right - d, bottom);
    }
  }
  canvas->Pen()->SetWidth(1);
  // With a bevel, its lines in this corner are painted over in the face colour along the right and
  // bottom edges. LineTo leaves out its end point, hence the extra 1 in the last call, which lets
  // the line cover the square's full width.
  if (Bevel()->Extent() > 0) {
    canvas->Pen()->SetColor(clBtnFace);
    canvas->MoveTo(right, client.Bottom - kGripSquare);
    canvas->LineTo(right, bottom);
    canvas->LineTo(client.Right - kGripSquare - 1, bottom);
  }
}
