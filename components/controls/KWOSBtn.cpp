// Special buttons.
#include "components/controls/KWOSBtn.h"

#include "classlib/core/Streaming.h"

// The item's ear for its button: the button belongs to the owner control, which may free it first.
class TKWOSpeedButtonWatch : public TComponent {
public:
  // The watch has no owner component: the item's unique_ptr alone holds it, so nothing else frees
  // it.
  explicit TKWOSpeedButtonWatch(TKWOSpecialButton* item) : TComponent(nullptr), item_(item) {}

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // A removal notice can concern another component, so only the item's current button counts.
    // Once the item has cleared button_ for its own delete, the comparison fails and nothing
    // happens here.
    if (operation == opRemove && component == item_->Button()) item_->buttonFreed();
  }

private:
  TKWOSpecialButton* item_;
};

void TKWOSpecialButton::Publish(TPublisher<TKWOSpecialButton>& p) {
  using S = TKWOSpecialButton;
  p.Property("AllowAllUp", &S::AllowAllUp, &S::SetAllowAllUp).Default(false);
  p.Property("Caption", &S::caption, &S::setCaption);
  p.Property("Cursor", &S::Cursor, &S::SetCursor).Default(crArrow).Idents(CursorIdents);
  p.Property("Hint", &S::hint, &S::setHint);
  p.Property("Glyph", &S::Glyph, &S::SetGlyph);
  p.Property("Enabled", &S::Enabled, &S::SetEnabled).Default(true);
  p.Property("Layout", &S::Layout, &S::SetLayout);
  p.Property("ParentFont", &S::ParentFont, &S::SetParentFont).Default(true);
  p.Property("PngGlyph", &S::PngGlyph, &S::SetPngGlyph);
  p.Property("Font", &S::Font, &S::SetFont);
  p.Property("FontFX", &S::FontFX, &S::SetFontFX);
  p.Property("GroupIndex", &S::GroupIndex, &S::SetGroupIndex).Default(0);
  p.Property("ThemeMode", &S::ThemeMode, &S::SetThemeMode).Default(ttmNone);
  p.Property("ImageList", &S::ImageList, &S::SetImageList);
  // TCollectionItem's one-argument SetIndex is visible beside the two-argument one, so the cast is
  // needed to pick the overload that takes a selector and a value.
  constexpr auto setIndex = static_cast<void (S::*)(int, int)>(&S::SetIndex);
  p.Property("ImageIndex", &S::GetIndex, setIndex, 0).Default(0);
  p.Property("ListIndex", &S::GetIndex, setIndex, 1).Default(0);
  p.Property("OnClick", &S::OnClick);
  p.Property("UsePngGlyph", &S::UsePngGlyph, &S::SetUsePngGlyph).Default(false);
}

// The watch and the setting objects must exist before CreateButtonControl runs, because it
// registers the watch with the new button.
TKWOSpecialButton::TKWOSpecialButton(TCollection* collection)
    : TCollectionItem(collection), glyph_(std::make_unique<TBitmap>()),
      layout_(std::make_unique<TKWOButtonLayout>(this)), font_(std::make_unique<TFont>()),
      fontFX_(std::make_unique<TKWOFxCaption>(this)), pngGlyph_(std::make_unique<TKWOPNGObject>()),
      watch_(std::make_unique<TKWOSpeedButtonWatch>(this)) {
  // One handler serves all five objects: a change inside any of them, such as a new font size,
  // makes GetChange push the whole set to the button.
  const TNotifyEvent change(this, &TKWOSpecialButton::GetChange);
  glyph_->OnChange = change;
  layout_->OnChange = change;
  font_->OnChange = change;
  fontFX_->OnChange = change;
  pngGlyph_->OnChange = change;
  // A virtual call from a constructor runs this class's version; an override in a derived class is
  // not reached from here.
  CreateButtonControl();
}

// The handlers are cleared first, so that nothing the members do while they are destroyed can call
// GetChange on a half-destroyed item.
TKWOSpecialButton::~TKWOSpecialButton() {
  glyph_->OnChange = nullptr;
  layout_->OnChange = nullptr;
  font_->OnChange = nullptr;
  fontFX_->OnChange = nullptr;
  pngGlyph_->OnChange = nullptr;
  if (TKWOSpeedButton* button = button_) {
    // button_ is cleared and the watch withdrawn before the delete, so the button's destruction
    // cannot come back to this item through either the notification or a click.
    button_ = nullptr;
    button->RemoveFreeNotification(watch_.get());
    button->OnClick = nullptr;
    delete button;
  }
}

void TKWOSpecialButton::CreateButtonControl() {
  auto* buttons = dynamic_cast<TKWOSpecialButtons*>(Collection());
  // In a collection of another type the owner is null: the button is then made without owner or
  // parent, and only the item's destructor frees it.
  TWinControl* owner = buttons ? buttons->OwnerControl() : nullptr;
  button_ = new TKWOSpeedButton(owner);
  // Without this registration the item would keep a dangling button_ when the owner control frees
  // the button first.
  button_->FreeNotification(watch_.get());
  button_->SetThemeMode(themeMode_);
  button_->SetParent(owner);
  button_->OnClick = TNotifyEvent(this, &TKWOSpecialButton::DoOnClick);
  button_->SetEnabled(true);
  button_->SetColor(clBtnFace);
  button_->SetCursor(crArrow);
  // The tag is the position at creation. Clicks do not depend on it: DoOnClick asks for Index()
  // each time.
  button_->SetTag(Index());
  button_->SetHideHint(false);
}

// ---- settings ----

void TKWOSpecialButton::SetString(int index, const AnsiString& value) {
  // Every index other than 0 means the hint. The text is stored even when the button is gone.
  if (index == 0) {
    caption_ = value;
    if (button_) button_->SetCaption(value);
  } else {
    hint_ = value;
    if (button_) button_->SetHint(value);
  }
}

void TKWOSpecialButton::SetGlyph(TBitmap* value) {
  glyph_->Assign(value);
  // Needed for an empty bitmap: GetChange skips an empty glyph, so clearing the glyph reaches the
  // button only through this call.
  if (button_) button_->SetGlyph(glyph_.get());
}

void TKWOSpecialButton::SetEnabled(bool value) {
  enabled_ = value;
  if (button_) button_->SetEnabled(value);
}

void TKWOSpecialButton::SetCursor(TCursor value) {
  cursor_ = value;
  if (button_) button_->SetCursor(value);
}

void TKWOSpecialButton::SetGroupIndex(int value) {
  groupIndex_ = value;
  if (button_) button_->SetGroupIndex(value);
}

void TKWOSpecialButton::SetParentFont(bool value) {
  parentFont_ = value;
  if (button_) button_->SetParentFont(value);
}

void TKWOSpecialButton::SetThemeMode(TKWOThemeMode value) {
  themeMode_ = value;
  if (button_) button_->SetThemeMode(value);
}

void TKWOSpecialButton::SetUsePngGlyph(bool value) {
  usePngGlyph_ = value;
  // Called directly because a plain bool has no OnChange of its own; it also reports the change to
  // the collection.
  GetChange(nullptr);
}

// AllowAllUp, Pressed, ImageList and the two image indexes have no copy in the item. Once the
// button is gone they read as false, null or 0, and setting them does nothing.
bool TKWOSpecialButton::AllowAllUp() const { return button_ && button_->AllowAllUp(); }
void TKWOSpecialButton::SetAllowAllUp(bool value) {
  if (button_) button_->SetAllowAllUp(value);
}
bool TKWOSpecialButton::Pressed() const { return button_ && button_->Pressed(); }
void TKWOSpecialButton::SetPressed(bool value) {
  if (button_) button_->SetPressed(value);
}
TCustomImageList* TKWOSpecialButton::ImageList() const { return button_ ? button_->ImageList() : nullptr; }
void TKWOSpecialButton::SetImageList(TCustomImageList* value) {
  if (button_) button_->SetImageList(value);
}
int TKWOSpecialButton::GetIndex(int index) const { return button_ ? button_->GetIndex(index) : 0; }
void TKWOSpecialButton::SetIndex(int index, int value) {
  if (button_) button_->SetIndex(index, value);
}

// Pushes everything whichever object changed, so the sender is not looked at.
void TKWOSpecialButton::GetChange(TObject*) {
  if (button_) {
    if (!glyph_->Empty()) button_->SetGlyph(glyph_.get());
    button_->SetButtonLayout(layout_.get());
    button_->SetFontFX(fontFX_.get());
    // The item's font is copied only when ParentFont is off; otherwise it would displace the font
    // the button takes from its parent.
    if (!parentFont_) button_->Font()->Assign(font_.get());
    button_->SetPngGlyph(pngGlyph_.get());
    button_->SetUsePngGlyph(usePngGlyph_);
  }
  // Reported even without a button; the collection's Update passes it on to OnChange and the
  // owner.
  Changed(false);
}

void TKWOSpecialButton::DoOnClick(TObject*) {
  // Read once before the handler runs, so OnClick and the owner get the same index even if the
  // handler moves the item. The item must outlive its own handler, since its collection and button
  // are read afterwards.
  const int index = Index();
  if (OnClick) OnClick(this, index);
  if (auto* buttons = dynamic_cast<TKWOSpecialButtons*>(Collection()))
    if (IKWOSpecialButtonsOwner* owner = buttons->OwnerInterface()) owner->SpecialButtonClick(button_, index);
}

void TKWOSpecialButton::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TKWOSpecialButton*>(source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  SetString(0, other->caption_);
  SetString(1, other->hint_);
  SetGlyph(other->glyph_.get());
  SetEnabled(other->enabled_);
  SetCursor(other->cursor_);
  SetGroupIndex(other->groupIndex_);
  SetLayout(other->layout_.get());
  SetFont(other->font_.get());
  SetFontFX(other->fontFX_.get());
  // Follows SetFont, whose change may still have seen the old ParentFont; the change set off by
  // SetPngGlyph below then copies the font under the new setting.
  SetParentFont(other->parentFont_);
  OnClick = other->OnClick;
  usePngGlyph_ = other->usePngGlyph_;
  SetPngGlyph(other->pngGlyph_.get());  // its change brings UsePngGlyph to the button too
  // The image list and both indexes are read from the other item's button, so they come over as
  // null and 0 when that button has been freed.
  SetImageList(other->ImageList());
  SetIndex(0, other->GetIndex(0));
  SetIndex(1, other->GetIndex(1));
}

void TKWOSpecialButton::DefineProperties(TFiler* filer) {
  TCollectionItem::DefineProperties(filer);
  // There is a reader but no writer, so the old CtlXP value is accepted from form data and turned
  // into a ThemeMode, but never written again.
  filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOSpecialButton::readCtlXP), nullptr, false);
}

void TKWOSpecialButton::readCtlXP(TReader* reader) { SetThemeMode(KWOThemeModeOfCtlXP(reader->ReadBoolean())); }

// ---------------------------------------------------------------------------------------------
// TKWOSpecialButtons
// ---------------------------------------------------------------------------------------------

TKWOSpecialButtons::TKWOSpecialButtons(TWinControl* owner, bool notifyOwner)
    : TOwnedCollection(owner, ItemClass<TKWOSpecialButton>()), owner_(owner), notifyOwner_(notifyOwner) {}

IKWOSpecialButtonsOwner* TKWOSpecialButtons::OwnerInterface() const {
  IKWOSpecialButtonsOwner* owner = nullptr;
  // A null owner and an owner without the interface both give null, so callers need a single test.
  return owner_ && KWOSupports(owner_, owner) ? owner : nullptr;
}

void TKWOSpecialButtons::Update(TCollectionItem* item) {
  TOwnedCollection::Update(item);
  if (OnChange) OnChange(this);
  // NotifyOwner silences only this change report. OnChange has already fired, and clicks reach the
  // owner regardless of it.
  if (!notifyOwner_) return;
  if (IKWOSpecialButtonsOwner* owner = OwnerInterface()) owner->SpecialButtonsChanged(this);
}
